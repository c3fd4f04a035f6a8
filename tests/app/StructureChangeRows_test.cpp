// A map's rows follow its structure: a layer group or layer renamed in 레이어 구성, an
// entity moved to a layer of another group by 객체 정보 변경, a layer moved to another
// group by 그룹 변경. Each case is a run of the program driven through its dialogs and the
// map view, saved, the files read back from outside (the text of a ZRM map, GDAL for a
// .dbf, the .mdb through its own database) and the map opened again in a new run.
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXLayerSettingList.h"
#include "Database/MXDBEngine.h"
#include "Database/MXGroupTables.h"
#include "Database/MXOdbcStore.h"
#include "Dialog/MXChangeEntityInfoDlg.h"
#include "Dialog/SettingLayer.h"
#include "Platform/Encoding.h"
#include "Platform/MXPathUtil.h"
#include "ProgramTestSupport.h"
#include "app/MXFrameLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace structure_change_rows {
namespace {

constexpr int kLayerSetting = 30902;
constexpr int kChangeEntity = 30506;
constexpr int kUndo = 57643;

// Three lines: two of group ROAD, one of RIVER; their rows NAME, KOR, NUM, CNT.
struct MapLine
{
    const char* group;
    double y;
    std::vector<std::string> row;
};

const std::vector<MapLine>& Lines()
{
    static const std::vector<MapLine> lines = {
        {"ROAD", 10, {"alpha", "가", "1.5", "3"}},
        {"ROAD", 30, {"beta", "나나", "0.75", "8"}},
        {"RIVER", 70, {"gamma", "다", "-2.25", "4"}},
    };
    return lines;
}

// A value as every store gives it back: trimmed, a number in its shortest form.
std::string Normal(std::string value)
{
    const std::size_t first = value.find_first_not_of(" \"");
    value = first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(" \"") - first + 1);
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (!value.empty() && end && *end == '\0') {
        std::ostringstream out;
        out << number;
        return out.str();
    }
    return value;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "GROUP|NAME|KOR|NUM|CNT" per row, sorted; the group left out ("") where the store keeps
// no groups apart.
using Rows = std::vector<std::string>;

std::string RowText(const std::string& group, const std::vector<std::string>& values)
{
    std::string text = Upper(group);
    for (const std::string& value : values)
        text += "|" + Normal(value);
    return text;
}

Rows Sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The text pair: layers ROAD and RIVER, records 1 to 3, tables of the same fields.
void WriteZrmMap(const std::string& path)
{
    std::string map;
    std::string attributes;
    int nLayer = 1;
    for (const char* group : {"ROAD", "RIVER"}) {
        const std::string head = "<LAYER_START>\n$LAYER_ID\n" + std::to_string(nLayer++) + "\n$END\n$LAYER_NAME\n\"" +
                                 group + "\"\n$END\n<HEADER>\n";
        map += head + "$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n";
        attributes += head + "$ASPATIAL_FIELD_DEF\nATTRIB(\"NAME\",STRING, 10, 0, TRUE)\n"
                             "ATTRIB(\"KOR\",STRING, 10, 0, TRUE)\nATTRIB(\"NUM\",NUMERIC, 10, 2, TRUE)\n"
                             "ATTRIB(\"CNT\",NUMERIC, 9, 0, TRUE)\n$END\n<END>\n<DATA>\n";
        int nRecord = 1;
        for (const MapLine& line : Lines()) {
            if (std::string(line.group) == group) {
                const std::string y = std::to_string(int(line.y));
                map += "$RECORD " + std::to_string(nRecord) + "\nLINESTRING\n2\n10 " + y + "\n90 " + y + "\n";
                attributes += "$RECORD " + std::to_string(nRecord) + "\n\"" + line.row[0] + "\", \"" + line.row[1] +
                              "\", " + line.row[2] + ", " + line.row[3] + "\n";
            }
            ++nRecord;
        }
        map += "<END>\n<LAYER_END>\n";
        attributes += "<END>\n<LAYER_END>\n";
    }
    std::ofstream(path, std::ios::binary) << map;
    std::ofstream(MXReplaceExtension(path, "zra"), std::ios::binary) << CMXEncoding::ToCp949(attributes);
}

// A seed map (groups ROAD and RIVER, each with its one layer of the same name) and its
// store beside it: tables ROAD and RIVER keyed by the entity id.
void WriteSeedMap(const std::string& path)
{
    auto* dataSet = new CMXVectorEngine;
    std::map<std::string, CMXSystemLayer*> layers;
    for (const char* name : {"ROAD", "RIVER"})
        layers[name] = AddLayer(*dataSet, *AddGroup(*dataSet, name), name);
    std::vector<int> ids;
    for (const MapLine& line : Lines()) {
        auto* entity = new CMXLine;
        entity->m_nLayerId = layers[line.group]->m_nLayerId;
        entity->m_mxVertices.AddXYZ(10, line.y, 0);
        entity->m_mxVertices.AddXYZ(90, line.y, 0);
        entity->UpdateMBR();
        dataSet->AddEntity(entity);
        ids.push_back(entity->m_nId);
    }
    dataSet->m_nActiveLayerId = layers["RIVER"]->m_nLayerId;
    dataSet->m_pszFilePath = path;
    ASSERT_TRUE(WriteSeedFile({dataSet}));
    const std::string store = MXReplaceExtension(path, "mdb");
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(store));
    CMXOdbcStore rows;
    ASSERT_EQ(rows.Open(store), 1) << rows.GetLastError();
    for (const char* table : {"ROAD", "RIVER"})
        ASSERT_EQ(rows.CreateTable(table, {"ID", "NAME", "KOR", "NUM", "CNT"},
                                   {"long", "string", "string", "double", "long"}),
                  1);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::vector<std::string> values = {""};
        values.insert(values.end(), Lines()[i].row.begin(), Lines()[i].row.end());
        ASSERT_EQ(rows.InsertRecord(Lines()[i].group, ids[i], values), 1) << rows.GetLastError();
    }
}

// A shapefile map of the lines of ROAD: one group, the .dbf its store.
void WriteShapefileMap(const std::string& path)
{
    GDALAllRegister();
    GDALDatasetH file = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(file, nullptr);
    char** options = CSLSetNameValue(nullptr, "ENCODING", "CP949");
    OGRLayerH layer = GDALDatasetCreateLayer(file, "road", nullptr, wkbLineString, options);
    CSLDestroy(options);
    const OgrFieldDefinition fields[] = {
        {"NAME", OFTString, 10, 0}, {"KOR", OFTString, 10, 0}, {"NUM", OFTReal, 10, 2}, {"CNT", OFTInteger, 9, 0}};
    for (const OgrFieldDefinition& wanted : fields) {
        OGRFieldDefnH field = OGR_Fld_Create(wanted.name.c_str(), wanted.type);
        OGR_Fld_SetWidth(field, wanted.width);
        OGR_Fld_SetPrecision(field, wanted.precision);
        OGR_L_CreateField(layer, field, TRUE);
        OGR_Fld_Destroy(field);
    }
    for (const MapLine& line : Lines()) {
        if (std::string(line.group) != "ROAD")
            continue;
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        for (int i = 0; i < 4; ++i)
            OGR_F_SetFieldString(feature, i, line.row[std::size_t(i)].c_str());
        OGRGeometryH geometry = OGR_G_CreateGeometry(wkbLineString);
        OGR_G_AddPoint_2D(geometry, 10, line.y);
        OGR_G_AddPoint_2D(geometry, 90, line.y);
        OGR_F_SetGeometryDirectly(feature, geometry);
        EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
}

// The rows of a ZRM text map, read from its two files: each record's layer in the .zrm,
// its values in the .zra table of that layer's name.
Rows ZrmRows(const std::string& path)
{
    const auto records = [](const std::string& text) {
        // layer -> record -> the line after "$RECORD n"
        std::map<std::string, std::map<int, std::string>> found;
        std::istringstream in(text);
        std::string line;
        std::string layer;
        const auto next = [&in](std::string& read) {
            if (!std::getline(in, read))
                return false;
            if (!read.empty() && read.back() == '\r')
                read.pop_back();
            return true;
        };
        while (next(line)) {
            if (line == "$LAYER_NAME" && next(line))
                layer = Normal(line);
            else if (line.rfind("$RECORD ", 0) == 0) {
                const int nRecord = std::atoi(line.c_str() + 8);
                std::string values;
                next(values);
                found[layer][nRecord] = values;
            }
        }
        return found;
    };
    const auto layers = records(ReadFile(path));
    const auto tables = records(CMXEncoding::FromCp949(ReadFile(MXReplaceExtension(path, "zra"))));
    Rows rows;
    for (const auto& [layer, inLayer] : layers)
        for (const auto& [nRecord, geometry] : inLayer) {
            std::vector<std::string> values = {"<no row>"};
            if (const auto table = tables.find(layer); table != tables.end())
                if (const auto row = table->second.find(nRecord); row != table->second.end()) {
                    values.clear();
                    std::istringstream fields(row->second);
                    std::string value;
                    while (std::getline(fields, value, ','))
                        values.push_back(value);
                }
            rows.push_back(RowText(layer, values));
        }
    return Sorted(rows);
}

// The rows of a seed map's store, read through its own database: the table is the group.
Rows StoreRows(const std::string& store)
{
    Rows rows;
    CMXOdbcStore database;
    if (!database.Open(store))
        return {"<closed>"};
    const std::unique_ptr<MXStringArray> tables = database.GetTableNames();
    for (const std::string& table : tables ? *tables : MXStringArray())
        database.ReadRows(table, [&](const std::vector<CMXOdbcStore::RowValue>& row) {
            std::vector<std::string> values;
            for (std::size_t i = 1; i < row.size(); ++i)
                values.push_back(CMXOdbcStore::FormatValue(row[i], false));
            rows.push_back(RowText(table, values));
        });
    return Sorted(rows);
}

// The rows of a shapefile map's .dbf, read by GDAL (no group: the file is one table).
Rows DbaseRows(const std::string& path)
{
    Rows rows;
    for (const std::vector<std::string>& feature : ReadOgrTable(path).features)
        rows.push_back(RowText("", std::vector<std::string>(feature.begin() + 1, feature.end())));
    return Sorted(rows);
}

enum class Change
{
    RenameGroup,
    RenameLayer,
    MoveEntity,
    MoveLayer
};

const char* NameOf(Change change)
{
    static const char* names[] = {"rename group", "rename layer", "객체 정보 변경", "그룹 변경"};
    return names[int(change)];
}

// The rows every store should hold after the change: each line's row in its group now.
Rows Expected(Change change, bool bGroups, bool bRoadOnly)
{
    Rows rows;
    for (std::size_t i = 0; i < Lines().size(); ++i) {
        const MapLine& line = Lines()[i];
        if (bRoadOnly && std::string(line.group) != "ROAD")
            continue;
        std::string group = line.group;
        if (group == "ROAD" && (change == Change::RenameGroup || change == Change::RenameLayer))
            group = "HIGHWAY";
        if (group == "ROAD" && (change == Change::MoveLayer || (change == Change::MoveEntity && i == 0)))
            group = "RIVER";
        rows.push_back(RowText(bGroups ? group : "", line.row));
    }
    return Sorted(rows);
}

class StructureChangeRows : public ProgramTest
{
protected:
    CKartoviaDoc* Open(const std::string& path)
    {
        m_pFrame->m_nOpenMode = 2;
        EXPECT_TRUE(m_pFrame->OpenDocumentFile(path)) << path;
        return Document();
    }
    CMXDBEngine* Engine() const
    {
        return Active() ? Document()->GetDBEngines().FindByDataSetId(Active()->m_nDataSetId) : nullptr;
    }
    // A click on the row of the name in a list of the layer configuration dialog.
    static void ClickRow(QTreeWidget* list, const std::string& name)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
                list->scrollToItem(list->topLevelItem(i));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->topLevelItem(i)).center());
                return;
            }
        ADD_FAILURE() << "no row " << name;
    }
    // 레이어 구성 (Ctrl+L): the operator's steps inside it, then Close.
    void InLayerSetting(std::function<void(CSettingLayer&)> steps, std::function<void(QWidget*)> nested = {})
    {
        CModalDialogCloser closer;
        bool bDone = false;
        closer.Answer([&](QWidget* window) {
            auto* dialog = qobject_cast<CSettingLayer*>(window);
            ASSERT_NE(dialog, nullptr);
            steps(*dialog);
            bDone = true;
            dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
        if (nested)
            closer.Answer(nested);
        Choose(kLayerSetting);
        QCoreApplication::processEvents();
        ASSERT_TRUE(bDone);
    }
    static void TypeNameAndOk(QWidget* dialog, const std::string& name)
    {
        MXFindControl<QLineEdit>(dialog, 1381)->setText(QString::fromStdString(name));
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    }
    void Make(Change change, const std::string& group, const std::string& layer)
    {
        switch (change) {
        case Change::RenameGroup:
            InLayerSetting(
                [&](CSettingLayer& dialog) {
                    ClickRow(&dialog.GroupList(), group);
                    dialog.findChild<QPushButton*>(QStringLiteral("1031"))->click();
                },
                [](QWidget* d) { TypeNameAndOk(d, "HIGHWAY"); });
            break;
        case Change::RenameLayer:
            InLayerSetting(
                [&](CSettingLayer& dialog) {
                    ClickRow(&dialog.GroupList(), group);
                    ClickRow(&dialog.LayerList(), layer);
                    dialog.findChild<QPushButton*>(QStringLiteral("1035"))->click();
                },
                [](QWidget* d) { TypeNameAndOk(d, "HIGHWAY"); });
            break;
        case Change::MoveLayer:
            InLayerSetting(
                [&](CSettingLayer& dialog) {
                    ClickRow(&dialog.GroupList(), group);
                    ClickRow(&dialog.LayerList(), layer);
                    dialog.findChild<QPushButton*>(QStringLiteral("1037"))->click();
                },
                [](QWidget* d) {
                    auto* list = d->findChild<QTreeWidget*>(QStringLiteral("1008"));
                    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
                        if (list->topLevelItem(i)->text(0) == "RIVER")
                            list->setCurrentItem(list->topLevelItem(i));
                    d->findChild<QPushButton*>(QStringLiteral("1"))->click();
                });
            break;
        case Change::MoveEntity: {
            Choose(kChangeEntity);
            Click(50, 10);
            auto* dialog = qobject_cast<QDialog*>(m_pFrame->ModelessDialog(CMXChangeEntityInfoDlg::IDD));
            ASSERT_NE(dialog, nullptr);
            MXFindControl<QCheckBox>(dialog, CMXChangeEntityInfoDlg::IDC_BYLAYER_CHANGE)->click();
            MXFindControl<QCheckBox>(dialog, CMXChangeEntityInfoDlg::IDC_LAYER)->click();
            auto* layers = MXFindControl<QComboBox>(dialog, CMXChangeEntityInfoDlg::IDC_LAYER_LIST);
            const int nRiver = layers->findText(QStringLiteral("RIVER"));
            ASSERT_GE(nRiver, 0);
            layers->setCurrentIndex(nRiver);
            MXFindControl<QPushButton>(dialog, CMXChangeEntityInfoDlg::IDC_APPLY)->click();
            QCoreApplication::processEvents();
            break;
        }
        }
    }
    // The rows the program finds for its entities, each in its group's table.
    Rows ProgramRows(bool bGroups)
    {
        Rows rows;
        CMXDBEngine* engine = Engine();
        if (!Active() || !engine)
            return {"<no store>"};
        for (const CMXUserLayer* group : Active()->m_mxUserLayerList) {
            const std::string table = CMXGroupTables::TableOf(engine, group->m_pszName);
            const std::unique_ptr<MXStringArray> names = engine->GetFieldNames(table);
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                for (const CMXEntity* entity : layer->m_mxEntityList) {
                    std::vector<std::string> values;
                    for (const char* field : {"NAME", "KOR", "NUM", "CNT"}) {
                        std::int16_t nFound = 0;
                        std::string value = "<no field>";
                        for (std::size_t i = 0; names && i < names->size(); ++i)
                            if (Upper((*names)[i]) == field)
                                value = engine->GetValueByIndex(nFound, table, entity->m_nId, std::int16_t(i));
                        values.push_back(nFound || value == "<no field>" ? value : "<no row>");
                    }
                    rows.push_back(RowText(bGroups ? group->m_pszName : "", values));
                }
        }
        return Sorted(rows);
    }
};

struct Store
{
    const char* extension;
    bool bGroups;   // the store keeps each group's rows apart
    bool bRoadOnly; // the map holds the ROAD lines only
};

Rows RowsOutside(const Store& store, const std::string& path)
{
    const std::string extension = store.extension;
    if (extension == "zrm")
        return ZrmRows(path);
    if (extension == "shp")
        return DbaseRows(path);
    return StoreRows(MXReplaceExtension(path, "mdb"));
}

} // namespace

// Every change of the map's structure x store, then Save: the files read back from outside
// hold every row value for value in the table of its group now, the program opening the
// map again finds each entity's row, and Undo before the save gives back what was there.
TEST_F(StructureChangeRows, EveryRowFollowsItsEntityThroughAStructureChangeAndSave)
{
    const Store zrm{"zrm", true, false};
    const Store seed{"kvs", true, false};
    const Store shapefile{"shp", false, true};
    enum class Way
    {
        Save,
        CloseYes,
        SaveAll
    };
    const struct
    {
        Store store;
        Change change;
        Way way;
    } cells[] = {
        {zrm, Change::RenameGroup, Way::Save},       {zrm, Change::RenameGroup, Way::CloseYes},
        {zrm, Change::RenameGroup, Way::SaveAll},    {zrm, Change::RenameLayer, Way::Save},
        {zrm, Change::MoveEntity, Way::Save},        {zrm, Change::MoveLayer, Way::Save},
        {seed, Change::RenameGroup, Way::Save},      {seed, Change::RenameGroup, Way::CloseYes},
        {seed, Change::RenameGroup, Way::SaveAll},   {seed, Change::RenameLayer, Way::Save},
        {seed, Change::MoveEntity, Way::Save},       {seed, Change::MoveLayer, Way::Save},
        {shapefile, Change::RenameGroup, Way::Save}, {shapefile, Change::RenameLayer, Way::Save},
    };
    int nCell = 0;
    for (const auto& cell : cells) {
        const char* ways[] = {"Save", "Close, 예", "Save All"};
        SCOPED_TRACE(std::string(cell.store.extension) + ": " + NameOf(cell.change) + ", " + ways[int(cell.way)]);
        const fs::path folder = m_dir / ("cell" + std::to_string(nCell++));
        fs::create_directories(folder);
        const std::string path = (folder / (std::string("road.") + cell.store.extension)).string();
        if (std::string(cell.store.extension) == "zrm")
            WriteZrmMap(path);
        else if (std::string(cell.store.extension) == "kvs")
            WriteSeedMap(path);
        else
            WriteShapefileMap(path);
        const Rows expected = Expected(cell.change, cell.store.bGroups, cell.store.bRoadOnly);
        ASSERT_NE(Start({}), nullptr);
        m_pFrame->show();
        ASSERT_NE(Open(path), nullptr);
        const std::string group = (*Active()->m_mxUserLayerList.begin())->m_pszName;
        const Rows before = ProgramRows(cell.store.bGroups);
        Make(cell.change, group, group);
        EXPECT_TRUE(Document()->IsModified());
        EXPECT_EQ(ProgramRows(cell.store.bGroups), expected) << "in the program";
        if (cell.way == Way::Save && cell.store.bGroups) {
            // Undo gives the rows back where they were, Redo takes them again.
            Choose(kUndo);
            EXPECT_EQ(ProgramRows(true), before) << "after Undo";
            Choose(kUndo + 1);
            EXPECT_EQ(ProgramRows(true), expected) << "after Redo";
        }
        m_prompts.Clear();
        switch (cell.way) {
        case Way::Save:
            Choose(MX_ID_FILE_SAVE);
            break;
        case Way::CloseYes:
            m_prompts.Push(MXPromptAnswer::Yes);
            Choose(MX_ID_FILE_CLOSE);
            break;
        case Way::SaveAll:
            Choose(MX_ID_FILE_SAVE_ALL);
            break;
        }
        EXPECT_EQ(m_prompts.ShownTexts().size(), cell.way == Way::CloseYes ? 1u : 0u);
        EXPECT_EQ(RowsOutside(cell.store, path), expected) << "read from outside";
        Stop();
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(path), nullptr);
        EXPECT_EQ(ProgramRows(cell.store.bGroups), expected) << "opened again";
        Stop();
    }
}

// A ZRM map whose group description and line colour were changed in 레이어 구성: Save names
// both and offers the seed form; 취소 (the keeping answer, offered to Enter) writes nothing.
TEST_F(StructureChangeRows, AZrmSaveNamesTheGroupSettingsItCannotHold)
{
    const std::string path = Path("road.zrm");
    WriteZrmMap(path);
    const std::string map = ReadFile(path);
    const std::string attributes = ReadFile(MXReplaceExtension(path, "zra"));
    ASSERT_NE(Start({}), nullptr);
    m_pFrame->show();
    ASSERT_NE(Open(path), nullptr);
    InLayerSetting(
        [&](CSettingLayer& dialog) {
            ClickRow(&dialog.GroupList(), "ROAD");
            dialog.findChild<QPushButton*>(QStringLiteral("1031"))->click();
        },
        [](QWidget* d) {
            MXFindControl<QLineEdit>(d, 1003)->setText(QStringLiteral("ROADX"));
            MXFindControl<QLineEdit>(d, 1006)->setText(QStringLiteral("12"));
            d->findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
    EXPECT_TRUE(Document()->IsModified());
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Cancel);
    Choose(MX_ID_FILE_SAVE);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    const std::string asked = m_prompts.ShownTexts()[0];
    EXPECT_NE(asked.find("레이어 그룹 ROAD"), std::string::npos) << asked;
    EXPECT_NE(asked.find("ROADX"), std::string::npos) << asked;
    EXPECT_NE(asked.find("선 색상"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Seed 파일(.kvs)로 저장"), std::string::npos) << asked;
    EXPECT_EQ(m_prompts.Shown()[0].defaultButton, MXPromptAnswer::Cancel);
    EXPECT_EQ(ReadFile(path), map);
    EXPECT_EQ(ReadFile(MXReplaceExtension(path, "zra")), attributes);
    EXPECT_TRUE(Document()->IsModified());
}

} // namespace structure_change_rows
