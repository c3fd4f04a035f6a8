// A map's store as the operator unbinds it, saves it again and again, and moves it with
// the map: each case is a run of the program driven through its menus, dialogs and the
// map view, the files read back from outside (GDAL for a .dbf, the text of a .zra, the
// .mdb through its own database) and the map opened again in a new run.
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "CommandWindowLines.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Dialog/MXReferenceDlg.h"
#include "Platform/Encoding.h"
#include "Platform/MXPathUtil.h"
#include "ProgramTestSupport.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <map>

namespace map_store_moves {
namespace {

constexpr int kAttributeInput = 30703;
constexpr int kCircleInput = 30409;

// Three lines, each with its row: NAME, KOR, NUM, CNT ("" no value). The names are as a ZRM
// map writes them, so that a move into a ZRM map asks nothing about them.
struct StoreLine
{
    double y;
    std::vector<std::string> row;
};

const std::vector<StoreLine>& Lines()
{
    static const std::vector<StoreLine> lines = {
        {10, {"alpha", "가", "1.5", "3"}},
        {50, {"beta", "나나", "", ""}},
        {90, {"gamma", "다", "-2.25", "4"}},
    };
    return lines;
}

std::vector<std::string> Names(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> SourceNames()
{
    std::vector<std::string> names;
    for (const StoreLine& line : Lines())
        names.push_back(line.row[0]);
    return Names(names);
}

bool WriteShapefileMap(const std::string& path)
{
    GDALAllRegister();
    GDALDatasetH file = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!file)
        return false;
    char** options = CSLSetNameValue(nullptr, "ENCODING", "CP949");
    OGRLayerH layer = GDALDatasetCreateLayer(file, "lines", nullptr, wkbLineString, options);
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
    for (const StoreLine& line : Lines()) {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        for (int i = 0; i < 4; ++i)
            if (!line.row[std::size_t(i)].empty())
                OGR_F_SetFieldString(feature, i, line.row[std::size_t(i)].c_str());
        OGRGeometryH geometry = OGR_G_CreateGeometry(wkbLineString);
        OGR_G_AddPoint_2D(geometry, 10, line.y);
        OGR_G_AddPoint_2D(geometry, 90, line.y);
        OGR_F_SetGeometryDirectly(feature, geometry);
        EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
    return true;
}

// The text pair: layer LINES, records 1 to 3.
void WriteZrmMap(const std::string& path)
{
    std::string map = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"LINES\"\n$END\n<HEADER>\n"
                      "$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n";
    std::string attributes = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"LINES\"\n$END\n<HEADER>\n"
                             "$ASPATIAL_FIELD_DEF\nATTRIB(\"NAME\",STRING, 10, 0, TRUE)\n"
                             "ATTRIB(\"KOR\",STRING, 10, 0, TRUE)\nATTRIB(\"NUM\",NUMERIC, 10, 2, TRUE)\n"
                             "ATTRIB(\"CNT\",NUMERIC, 9, 0, TRUE)\n$END\n<END>\n<DATA>\n";
    int nRecord = 1;
    for (const StoreLine& line : Lines()) {
        const std::string y = std::to_string(int(line.y));
        map += "$RECORD " + std::to_string(nRecord) + "\nLINESTRING\n2\n10 " + y + "\n90 " + y + "\n";
        attributes += "$RECORD " + std::to_string(nRecord) + "\n\"" + line.row[0] + "\", \"" + line.row[1] + "\", " +
                      line.row[2] + ", " + line.row[3] + "\n";
        ++nRecord;
    }
    map += "<END>\n<LAYER_END>\n";
    attributes += "<END>\n<LAYER_END>\n";
    std::ofstream(path, std::ios::binary) << map;
    std::ofstream(MXReplaceExtension(path, "zra"), std::ios::binary) << CMXEncoding::ToCp949(attributes);
}

// A seed map (group LINES) and its store beside it: table LINES keyed by the entity id.
void WriteSeedMap(const std::string& path)
{
    auto* dataSet = new CMXVectorEngine;
    CMXUserLayer* group = AddGroup(*dataSet, "LINES");
    CMXSystemLayer* layer = AddLayer(*dataSet, *group, "L");
    std::vector<int> ids;
    for (const StoreLine& line : Lines()) {
        auto* entity = new CMXLine;
        entity->m_nLayerId = layer->m_nLayerId;
        entity->m_mxVertices.AddXYZ(10, line.y, 0);
        entity->m_mxVertices.AddXYZ(90, line.y, 0);
        entity->UpdateMBR();
        dataSet->AddEntity(entity);
        ids.push_back(entity->m_nId);
    }
    dataSet->m_nActiveLayerId = layer->m_nLayerId;
    dataSet->m_pszFilePath = path;
    ASSERT_TRUE(WriteSeedFile({dataSet}));
    const std::string store = MXReplaceExtension(path, "mdb");
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(store));
    CMXOdbcStore rows;
    ASSERT_EQ(rows.Open(store), 1) << rows.GetLastError();
    ASSERT_EQ(
        rows.CreateTable("LINES", {"ID", "NAME", "KOR", "NUM", "CNT"}, {"long", "string", "string", "double", "long"}),
        1);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::vector<std::string> values = {""};
        values.insert(values.end(), Lines()[i].row.begin(), Lines()[i].row.end());
        ASSERT_EQ(rows.InsertRecord("LINES", ids[i], values), 1) << rows.GetLastError();
    }
}

void WriteMap(const std::string& path)
{
    const std::string extension = MXPathExtension(path);
    if (extension == "shp")
        ASSERT_TRUE(WriteShapefileMap(path));
    else if (extension == "zrm")
        WriteZrmMap(path);
    else
        WriteSeedMap(path);
}

// The files that hold a map's rows.
std::vector<std::string> AttributeFiles(const std::string& path)
{
    const std::string extension = MXPathExtension(path);
    if (extension == "shp")
        return {MXReplaceExtension(path, "dbf"), MXReplaceExtension(path, "cpg")};
    if (extension == "zrm")
        return {MXReplaceExtension(path, "zra")};
    return {MXReplaceExtension(path, "mdb")};
}

std::map<std::string, std::string> BytesOf(const std::vector<std::string>& files)
{
    std::map<std::string, std::string> bytes;
    for (const std::string& file : files)
        bytes[file] = fs::exists(file) ? ReadFile(file) : std::string("<missing>");
    return bytes;
}

std::string Trimmed(const std::string& value)
{
    const std::size_t first = value.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(' ') - first + 1);
}

// The value of the field (named in any case) of the entity's row in the store.
std::string StoredValue(CMXDBEngine& engine, const std::string& table, int nId, const std::string& field)
{
    const std::unique_ptr<MXStringArray> names = engine.GetFieldNames(table);
    if (!names)
        return "<no table>";
    for (std::size_t i = 0; i < names->size(); ++i)
        if (QString::fromStdString((*names)[i]).compare(QString::fromStdString(field), Qt::CaseInsensitive) == 0) {
            std::int16_t nFound = 0;
            const std::string value = engine.GetValueByIndex(nFound, table, nId, std::int16_t(i));
            return nFound ? Trimmed(value) : std::string("<no row>");
        }
    return "<no field>";
}

// The names the rows of the map's entities hold, as the map's store gives them.
std::vector<std::string> NamesOf(const CMXVectorEngine& dataSet, CMXDBEngine& engine)
{
    std::vector<std::string> names;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                names.push_back(StoredValue(engine, group->m_pszName, entity->m_nId, "NAME"));
    return Names(names);
}

// The names a seed map's store holds, read from the file through its own database.
std::vector<std::string> NamesInStore(const std::string& store)
{
    std::vector<std::string> names;
    CMXOdbcStore rows;
    if (!rows.Open(store))
        return {"<closed>"};
    const std::unique_ptr<MXStringArray> tables = rows.GetTableNames();
    for (const std::string& table : tables ? *tables : MXStringArray())
        rows.ReadRows(table, [&names](const std::vector<CMXOdbcStore::RowValue>& row) {
            if (row.size() > 1)
                names.push_back(Trimmed(CMXOdbcStore::FormatValue(row[1], false)));
        });
    return Names(names);
}

class MapStoreMoves : public ProgramTest
{
protected:
    CKartoviaDoc* Open(const std::string& path)
    {
        m_pFrame->m_nOpenMode = 2;
        EXPECT_TRUE(m_pFrame->OpenDocumentFile(path)) << path;
        return Document();
    }
    CMXDBEngine* EngineOf(const CMXVectorEngine* dataSet) const
    {
        return dataSet ? Document()->GetDBEngines().FindByDataSetId(dataSet->m_nDataSetId) : nullptr;
    }
    CMXVectorEngine* DataSetAt(const std::string& path) const
    {
        return Document() ? Document()->GetMapFileSet().FindByPath(path) : nullptr;
    }
    CMXReferenceDlg* References()
    {
        auto* dialog = dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
        if (!dialog || !dialog->isVisible())
            Choose(32970);
        return dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
    }
    void AddReference(const std::string& path)
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(path);
        MXFindControl<QPushButton>(References(), CMXReferenceDlg::IDC_ADD)->click();
        QCoreApplication::processEvents();
    }
    // 데이터베이스 끊기 on the row of the map.
    void Disconnect(const std::string& path)
    {
        CModalDialogCloser closer;
        bool bPressed = false;
        closer.Answer([&](QWidget* dialog) {
            auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("1178"));
            for (int i = 0; list && i < list->topLevelItemCount(); ++i)
                list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(1).toStdString() == path);
            dialog->findChild<QPushButton*>(QStringLiteral("1199"))->click();
            bPressed = true;
            dialog->findChild<QPushButton*>(QStringLiteral("2"))->click();
        });
        Choose(MX_ID_DB_DISCONNECT);
        QCoreApplication::processEvents();
        ASSERT_TRUE(bPressed);
    }
    // 속성 입력 on the line at the height: the field takes the value in the dialog's grid,
    // applied or only typed.
    QDialog* TypeValue(double y, const std::string& field, const std::string& value, bool bApply)
    {
        Choose(kAttributeInput);
        Click(50, y);
        auto* dialog = qobject_cast<QDialog*>(m_pFrame->ModelessDialog(273));
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("1364"));
        bool bTyped = false;
        for (int r = 0; grid && r < grid->rowCount(); ++r)
            if (grid->item(r, 0) &&
                grid->item(r, 0)->text().compare(QString::fromStdString(field), Qt::CaseInsensitive) == 0) {
                grid->item(r, 1)->setText(QString::fromStdString(value));
                bTyped = true;
            }
        EXPECT_TRUE(bTyped) << field;
        if (bApply) {
            dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
            QCoreApplication::processEvents();
        }
        return dialog;
    }
    // What the operator was told: the questions and messages, and the command window.
    std::string Told() const
    {
        std::string told;
        for (const std::string& text : m_prompts.ShownTexts())
            told += text + "\n";
        return told + PrintedCommandLines(*m_pFrame).toStdString();
    }
    // The names the map holds when opened again in a new run of the program.
    std::vector<std::string> NamesWhenOpenedAgain(const std::string& path)
    {
        if (!Start({}) || !Open(path) || !EngineOf(Active()))
            return {"<not opened with its store>"};
        std::vector<std::string> names = NamesOf(*Active(), *EngineOf(Active()));
        Stop();
        return names;
    }
};

} // namespace

// 데이터베이스 끊기, then Save, Close -> 예 or Save All (the map a reference): the operator's
// attribute files keep every byte, the operator hears so, and the map opened again finds
// its rows. A shapefile map is not written over its own .dbf without a store: Save offers a
// new name instead, and nothing is written unless the operator takes it.
TEST_F(MapStoreMoves, ADisconnectedStoreKeepsItsFileBySaveCloseAndSaveAll)
{
    enum class Way
    {
        Save,
        CloseYes,
        SaveAllAsReference
    };
    const struct
    {
        const char* extension;
        Way way;
    } cells[] = {
        {"shp", Way::Save}, {"shp", Way::CloseYes}, {"shp", Way::SaveAllAsReference},
        {"zrm", Way::Save}, {"zrm", Way::CloseYes}, {"zrm", Way::SaveAllAsReference},
        {"kvs", Way::Save}, {"kvs", Way::CloseYes}, {"kvs", Way::SaveAllAsReference},
    };
    int nCell = 0;
    for (const auto& cell : cells) {
        const char* ways[] = {"Save", "Close, 예", "Save All of a reference"};
        SCOPED_TRACE(std::string(cell.extension) + ": " + ways[int(cell.way)]);
        const fs::path folder = m_dir / ("disconnect" + std::to_string(nCell++));
        fs::create_directories(folder);
        const std::string path = (folder / (std::string("lines.") + cell.extension)).string();
        WriteMap(path);
        const std::vector<std::string> files = AttributeFiles(path);
        const std::map<std::string, std::string> before = BytesOf(files);
        const bool bShapefile = MXPathExtension(path) == "shp";
        const OgrTable rowsBefore = bShapefile ? ReadOgrTable(path) : OgrTable();
        ASSERT_NE(Start({}), nullptr);
        m_pFrame->show();
        if (cell.way == Way::SaveAllAsReference) {
            const std::string main = (folder / "main.kvs").string();
            ASSERT_TRUE(WriteSeedFile({MakeRoads(main, {{50, 30}})}));
            ASSERT_NE(Open(main), nullptr);
            AddReference(path);
        } else {
            ASSERT_NE(Open(path), nullptr);
        }
        ASSERT_NE(DataSetAt(path), nullptr);
        ASSERT_NE(EngineOf(DataSetAt(path)), nullptr);
        Disconnect(path);
        EXPECT_EQ(EngineOf(DataSetAt(path)), nullptr) << "disconnected";
        m_prompts.Clear();
        switch (cell.way) {
        case Way::Save:
            Choose(MX_ID_FILE_SAVE);
            break;
        case Way::CloseYes:
            m_prompts.Push(MXPromptAnswer::Yes);
            Choose(MX_ID_FILE_CLOSE);
            break;
        case Way::SaveAllAsReference:
            Choose(MX_ID_FILE_SAVE_ALL);
            break;
        }
        EXPECT_EQ(BytesOf(files), before) << "the attribute files";
        if (bShapefile) {
            ASSERT_EQ(rowsBefore.features.size(), Lines().size());
            EXPECT_EQ(ReadOgrTable(path).features, rowsBefore.features) << "GDAL";
        }
        const std::string told = Told();
        EXPECT_NE(told.find(files[0]), std::string::npos) << told;
        EXPECT_NE(told.find("그대로"), std::string::npos) << told;
        Stop();
        EXPECT_EQ(NamesWhenOpenedAgain(path), SourceNames());
    }
}

// A seed map's store takes every Save of a session: two 속성 입력 and Save pairs (by Save,
// by Save All, and after Save As has moved the store with the map), the .mdb read through
// its database after each, and both values there when the map is opened again.
TEST_F(MapStoreMoves, EverySaveOfASeedMapReachesItsStore)
{
    const struct
    {
        const char* what;
        int nSave;
        bool bSaveAsFirst;
    } cells[] = {
        {"Save", MX_ID_FILE_SAVE, false},
        {"Save All", MX_ID_FILE_SAVE_ALL, false},
        {"Save As, then Save", MX_ID_FILE_SAVE, true},
    };
    int nCell = 0;
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.what);
        const fs::path folder = m_dir / ("seed" + std::to_string(nCell++));
        fs::create_directories(folder);
        const std::string original = (folder / "lines.kvs").string();
        WriteSeedMap(original);
        const std::string originalStore = ReadFile(MXReplaceExtension(original, "mdb"));
        std::string path = original;
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(path), nullptr);
        if (cell.bSaveAsFirst) {
            path = (folder / "moved.kvs").string();
            CMXScriptedFileChooser chooser;
            chooser.PushPath(path);
            Choose(MX_ID_FILE_SAVE_AS);
            ASSERT_EQ(Active()->m_pszFilePath, path);
        }
        const std::string store = MXReplaceExtension(path, "mdb");
        TypeValue(10, "NAME", "first", true);
        EXPECT_TRUE(Document()->IsModified());
        Choose(cell.nSave);
        EXPECT_EQ(NamesInStore(store), Names({"first", "beta", "gamma"})) << "after the first save";
        TypeValue(50, "NAME", "second", true);
        EXPECT_TRUE(Document()->IsModified()) << "the second value is an edit too";
        Choose(cell.nSave);
        EXPECT_FALSE(Document()->IsModified());
        EXPECT_EQ(NamesInStore(store), Names({"first", "second", "gamma"})) << "after the second save";
        Stop();
        EXPECT_EQ(NamesWhenOpenedAgain(path), Names({"first", "second", "gamma"}));
        if (cell.bSaveAsFirst) {
            EXPECT_EQ(ReadFile(MXReplaceExtension(original, "mdb")), originalStore) << "the store left behind";
        }
    }
}

// Save of a ZRM map holding what ZRM cannot keep (a circle), answered 예 (the seed form):
// the .kvs is written with every row in its store beside it, the frame names that store,
// and the .kvs opened again has its rows (the circle, which has none in any form, none);
// a .kvs of that name already there is replaced only when the operator says so.
TEST_F(MapStoreMoves, TheSeedFormOfAZrmMapTakesEveryRowIntoTheSeedsStore)
{
    const std::string path = Path("lines.zrm");
    WriteZrmMap(path);
    const std::string seed = Path("lines.kvs");
    const std::string store = Path("lines.mdb");
    // The map opened, a circle drawn, Save answered with the answers.
    const auto drawAndSave = [&](std::initializer_list<MXPromptAnswer> answers) {
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(path), nullptr);
        Choose(kCircleInput);
        Click(50, 30);
        Click(55, 30);
        m_prompts.Clear();
        for (MXPromptAnswer answer : answers)
            m_prompts.Push(answer);
        Choose(MX_ID_FILE_SAVE);
    };
    drawAndSave({MXPromptAnswer::Yes});
    ASSERT_FALSE(m_prompts.ShownTexts().empty());
    EXPECT_NE(m_prompts.ShownTexts()[0].find("Seed 파일(.kvs)로 저장"), std::string::npos);
    ASSERT_TRUE(fs::exists(seed));
    EXPECT_EQ(Active()->m_pszFilePath, seed);
    EXPECT_FALSE(Document()->IsModified());
    const std::string title = m_pFrame->windowTitle().toStdString();
    EXPECT_NE(title.find("lines.mdb"), std::string::npos) << title;
    EXPECT_EQ(title.find("lines.zra"), std::string::npos) << title;
    EXPECT_EQ(NamesInStore(store), SourceNames()) << "the seed's store";
    // The map goes on with the seed's store: a value typed now reaches it with Save.
    TypeValue(90, "NAME", "omega", true);
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(NamesInStore(store), Names({"alpha", "beta", "omega"}));
    Stop();
    EXPECT_EQ(NamesWhenOpenedAgain(seed), Names({"<no row>", "alpha", "beta", "omega"}));

    // Once more from the ZRM map, the .kvs now there: 아니요 to replacing it writes nothing.
    const std::string seedBytes = ReadFile(seed);
    const std::string storeBytes = ReadFile(store);
    drawAndSave({MXPromptAnswer::Yes, MXPromptAnswer::No});
    ASSERT_EQ(m_prompts.ShownTexts().size(), 2u);
    EXPECT_NE(m_prompts.ShownTexts()[1].find(seed), std::string::npos) << m_prompts.ShownTexts()[1];
    EXPECT_EQ(m_prompts.Shown()[1].batchAnswer, MXPromptAnswer::No);
    EXPECT_EQ(m_prompts.Shown()[1].defaultButton, MXPromptAnswer::No);
    EXPECT_EQ(ReadFile(seed), seedBytes);
    EXPECT_EQ(ReadFile(store), storeBytes);
    EXPECT_EQ(Active()->m_pszFilePath, path);
    EXPECT_TRUE(Document()->IsModified());
}

// A value typed into the open 속성 입력 dialog, not applied, when the store moves with the
// map (Export to ZRM, Save As of a seed map): the operator is asked before the store
// moves; 예 applies it there first, so the moved store holds it; 아니요 keeps it typed in
// the dialog, where Apply then writes it into the moved store.
TEST_F(MapStoreMoves, AValueTypedBeforeTheStoreMovesIsAppliedOrAskedAbout)
{
    const struct
    {
        const char* what;
        const char* extension;
        const char* target;
        int nCommand;
        MXPromptAnswer answer;
    } cells[] = {
        {"Export to ZRM, 예", "shp", "moved.zrm", MX_ID_FILE_EXPORT, MXPromptAnswer::Yes},
        {"Export to ZRM, 아니요", "shp", "moved.zrm", MX_ID_FILE_EXPORT, MXPromptAnswer::No},
        {"Save As of a seed map, 예", "kvs", "moved.kvs", MX_ID_FILE_SAVE_AS, MXPromptAnswer::Yes},
    };
    int nCell = 0;
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.what);
        const fs::path folder = m_dir / ("typed" + std::to_string(nCell++));
        fs::create_directories(folder);
        const std::string path = (folder / (std::string("lines.") + cell.extension)).string();
        WriteMap(path);
        const std::string moved = (folder / cell.target).string();
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(path), nullptr);
        QDialog* dialog = TypeValue(50, "NAME", "typed", false);
        ASSERT_NE(dialog, nullptr);
        m_prompts.Clear();
        m_prompts.Push(cell.answer);
        {
            CMXScriptedFileChooser chooser;
            chooser.PushPath(moved);
            Choose(cell.nCommand);
        }
        ASSERT_EQ(Active()->m_pszFilePath, moved);
        ASSERT_FALSE(m_prompts.ShownTexts().empty()) << "nothing asked";
        EXPECT_NE(m_prompts.ShownTexts()[0].find("typed"), std::string::npos) << m_prompts.ShownTexts()[0];
        if (cell.answer == MXPromptAnswer::No) {
            auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("1364"));
            bool bStillTyped = false;
            for (int r = 0; r < grid->rowCount(); ++r)
                bStillTyped = bStillTyped || (grid->item(r, 1) && grid->item(r, 1)->text() == "typed");
            EXPECT_TRUE(bStillTyped) << "kept in the dialog";
            dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
            QCoreApplication::processEvents();
        }
        Choose(MX_ID_FILE_SAVE);
        Stop();
        EXPECT_EQ(NamesWhenOpenedAgain(moved), Names({"alpha", "typed", "gamma"}));
    }
}

// A ZRM map added to a seed map through the References dialog is an edit of the seed map
// (its file names its references): the map is marked modified, and the .kvs saved reads
// back with the reference and the reference's rows.
TEST_F(MapStoreMoves, AZrmReferenceAddedToASeedMapIsSavedAndReadBack)
{
    const std::string path = Path("lines.kvs");
    WriteSeedMap(path);
    const std::string reference = Path("ref.zrm");
    WriteZrmMap(reference);
    ASSERT_NE(Start({}), nullptr);
    m_pFrame->show();
    ASSERT_NE(Open(path), nullptr);
    AddReference(reference);
    ASSERT_EQ(Document()->GetMapFileSet().GetCount(), 2);
    EXPECT_TRUE(Active()->m_bModified) << "the seed map names a new reference";
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>());
    Stop();

    ASSERT_NE(Start({}), nullptr);
    ASSERT_NE(Open(path), nullptr);
    EXPECT_EQ(PrintedCommandLines(*m_pFrame).toStdString().find("Seed"), std::string::npos)
        << PrintedCommandLines(*m_pFrame).toStdString();
    ASSERT_EQ(Document()->GetMapFileSet().GetCount(), 2);
    EXPECT_EQ(Active()->m_pszFilePath, path);
    CMXVectorEngine* read = DataSetAt(reference);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetEntityCount(), 3);
    ASSERT_NE(EngineOf(read), nullptr) << "the reference's rows";
    EXPECT_EQ(NamesOf(*read, *EngineOf(read)), SourceNames());
    EXPECT_EQ(NamesOf(*Active(), *EngineOf(Active())), SourceNames());
}

} // namespace map_store_moves
