// Every row survives every command and every save. Each cell of the table below is one run
// of the program: a map of six lines opened from a shapefile (its .dbf the store) or from a
// ZRM map (its .zra tables), one editing command driven as the operator drives it (the
// tool's clicks on the map view, the join dialog's buttons), Save, the files read back
// from outside (GDAL for the .dbf, the ZRM reader for the .zra), then the map opened again
// in a new run of the program. The rows must be exactly the operator's: every untouched
// row value for value, none flagged deleted that was kept, every entity a command made
// from another with its source's values.
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Dialog/MXReferenceDlg.h"
#include "Platform/Encoding.h"
#include "Platform/MXPathUtil.h"
#include "ProgramTestSupport.h"
#include "app/MXFrameLayout.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr int kLineInput = 30404;
constexpr int kCopy = 30102;
constexpr int kParallelCopy = 30103;
constexpr int kMirrorCopy = 30105;
constexpr int kMove = 30107;
constexpr int kDelete = 30111;
constexpr int kExtend = 30501;
constexpr int kTrim = 30502;
constexpr int kJoin = 30503;
constexpr int kBreak = 30504;
constexpr int kExplode = 30505;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;
constexpr int kPointShape = 32990;
constexpr int kRectangleShape = 32991;
constexpr int kJoinDialog = 239;

// The six lines of both maps and their rows: a first field `name` (no id), Korean text,
// numbers without a value. alpha and beta meet end to end with rows that differ; the two
// gamma lines meet with rows that agree; delta zigzags across the straight line epsilon.
struct SourceLine
{
    std::vector<std::pair<double, double>> vertices;
    std::vector<std::string> row; // name, kor, num, cnt ("" no value)
};

const std::vector<SourceLine>& SourceLines()
{
    static const std::vector<SourceLine> lines = {
        {{{10, 10}, {50, 10}}, {"alpha", "가", "1.5", "3"}},
        {{{50, 10}, {90, 10}}, {"beta", "나나", "", ""}},
        {{{110, 10}, {110, 40}}, {"gamma", "다", "2.25", "4"}},
        {{{110, 40}, {110, 60}}, {"gamma", "다", "2.25", "4"}},
        {{{10, 70}, {30, 80}, {50, 70}, {70, 80}, {90, 70}}, {"delta", "라마바", "", "7"}},
        {{{0, 75}, {120, 75}}, {"epsilon", "사", "-3.75", ""}},
    };
    return lines;
}

const std::vector<std::string>& RowNamed(const std::string& name)
{
    static const std::vector<std::string> blank = {"", "", "", ""};
    for (const SourceLine& line : SourceLines())
        if (line.row[0] == name)
            return line.row;
    return blank;
}

// The UFID each line carries when the maps are written with a UFID field.
std::string UfidOf(const std::string& name)
{
    for (std::size_t i = 0; i < SourceLines().size(); ++i)
        if (SourceLines()[i].row[0] == name)
            return "UFID" + std::to_string(i);
    return std::string();
}

// bUfid: a fifth field UFID, wide enough for an identifier, holding each line's UfidOf.
bool WriteShapefileMap(const std::string& path, bool bUfid = false)
{
    GDALAllRegister();
    GDALDatasetH file = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!file)
        return false;
    char** options = CSLSetNameValue(nullptr, "ENCODING", "CP949");
    OGRLayerH layer = GDALDatasetCreateLayer(file, "lines", nullptr, wkbLineString, options);
    CSLDestroy(options);
    const OgrFieldDefinition fields[] = {
        {"name", OFTString, 10, 0}, {"kor", OFTString, 10, 0}, {"num", OFTReal, 10, 2}, {"cnt", OFTInteger, 9, 0}};
    std::vector<OgrFieldDefinition> wantedFields(std::begin(fields), std::end(fields));
    if (bUfid)
        wantedFields.push_back({"UFID", OFTString, 34, 0});
    for (const OgrFieldDefinition& wanted : wantedFields) {
        OGRFieldDefnH field = OGR_Fld_Create(wanted.name.c_str(), wanted.type);
        OGR_Fld_SetWidth(field, wanted.width);
        OGR_Fld_SetPrecision(field, wanted.precision);
        OGR_L_CreateField(layer, field, TRUE);
        OGR_Fld_Destroy(field);
    }
    for (const SourceLine& line : SourceLines()) {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        for (int i = 0; i < 4; ++i)
            if (!line.row[std::size_t(i)].empty())
                OGR_F_SetFieldString(feature, i, line.row[std::size_t(i)].c_str());
        if (bUfid)
            OGR_F_SetFieldString(feature, 4, UfidOf(line.row[0]).c_str());
        OGRGeometryH geometry = OGR_G_CreateGeometry(wkbLineString);
        for (const auto& [x, y] : line.vertices)
            OGR_G_AddPoint_2D(geometry, x, y);
        OGR_F_SetGeometryDirectly(feature, geometry);
        EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
    return true;
}

// The same map as a ZRM text pair: records 1 to 6, NAME first (no id field).
void WriteZrmMap(const std::string& path, bool bUfid = false)
{
    std::string map = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"LINES\"\n$END\n<HEADER>\n"
                      "$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n";
    std::string attributes = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"LINES\"\n$END\n<HEADER>\n"
                             "$ASPATIAL_FIELD_DEF\nATTRIB(\"NAME\",STRING, 10, 0, TRUE)\n"
                             "ATTRIB(\"KOR\",STRING, 10, 0, TRUE)\nATTRIB(\"NUM\",NUMERIC, 10, 2, TRUE)\n"
                             "ATTRIB(\"CNT\",NUMERIC, 9, 0, TRUE)\n" +
                             std::string(bUfid ? "ATTRIB(\"UFID\",STRING, 34, 0, TRUE)\n" : "") +
                             "$END\n<END>\n<DATA>\n";
    int nRecord = 1;
    for (const SourceLine& line : SourceLines()) {
        map += "$RECORD " + std::to_string(nRecord) + "\nLINESTRING\n" + std::to_string(line.vertices.size()) + "\n";
        for (const auto& [x, y] : line.vertices)
            map += std::to_string(int(x)) + " " + std::to_string(int(y)) + "\n";
        const std::vector<std::string>& row = line.row;
        char number[32] = "";
        if (!row[2].empty())
            std::snprintf(number, sizeof number, "%.2f", std::strtod(row[2].c_str(), nullptr));
        attributes += "$RECORD " + std::to_string(nRecord) + "\n\"" + row[0] + "\", \"" + row[1] + "\", " + number +
                      ", " + row[3] + (bUfid ? ", \"" + UfidOf(row[0]) + "\"" : std::string()) + "\n";
        ++nRecord;
    }
    map += "<END>\n<LAYER_END>\n";
    attributes += "<END>\n<LAYER_END>\n";
    std::ofstream(path, std::ios::binary) << map;
    std::ofstream(MXReplaceExtension(path, "zra"), std::ios::binary) << CMXEncoding::ToCp949(attributes);
}

std::vector<std::string> NormalisedRow(std::vector<std::string> row)
{
    for (std::string& value : row)
        value = NormalisedValue(value);
    return row;
}

// An entity's shape as a key, and the rows of a map as (shape, row) pairs.
using MapRows = std::vector<std::pair<std::string, std::vector<std::string>>>;

std::string ShapeKey(const CMXEntity& entity)
{
    if (entity.GetType() != MX_ENTITY_LINE)
        return "type " + std::to_string(entity.GetType());
    const CMXVertexList& vertices = static_cast<const CMXLine&>(entity).m_mxVertices;
    std::string key;
    for (int i = 0; i < vertices.m_nCount; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%.6g %.6g", i ? "," : "", vertices.m_arrVertex[i].x,
                      vertices.m_arrVertex[i].y);
        key += text;
    }
    return key;
}

MapRows RowsOf(const CMXVectorEngine& dataSet, CMXDBEngine& engine)
{
    MapRows rows;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList) {
                const std::string& table = group->m_pszName;
                const std::unique_ptr<MXStringArray> values =
                    engine.GetRecordValues(table, entity->m_nId, engine.GetFieldCount(table));
                std::vector<std::string> row = values ? *values : std::vector<std::string>{"<no table>"};
                // The entity id in a table's own first field is no value of the operator's.
                if (!row.empty() && engine.HasKeyField(table))
                    row.erase(row.begin());
                rows.emplace_back(ShapeKey(*entity), NormalisedRow(row));
            }
    return rows;
}

// A shapefile as GDAL reads it, as (shape, row) pairs; the shape is the WKT.
MapRows RowsOf(const OgrTable& table)
{
    MapRows rows;
    for (const std::vector<std::string>& feature : table.features)
        rows.emplace_back(feature[0], NormalisedRow(std::vector<std::string>(feature.begin() + 1, feature.end())));
    return rows;
}

// The rows are exactly the expected ones, every row whose shape the source has is the
// source's row of that shape, and as many shapes as expected are new (the edit took place).
void ExpectRows(const MapRows& actual, const MapRows& source, std::vector<std::vector<std::string>> expected,
                int nNewShapes, const std::string& where)
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& [shape, row] : actual)
        rows.push_back(row);
    for (std::vector<std::string>& row : expected)
        row = NormalisedRow(row);
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected) << where;
    const std::map<std::string, std::vector<std::string>> bySourceShape(source.begin(), source.end());
    int nNew = 0;
    for (const auto& [shape, row] : actual)
        if (const auto it = bySourceShape.find(shape); it != bySourceShape.end())
            EXPECT_EQ(row, it->second) << where << ": the untouched line " << shape;
        else
            ++nNew;
    if (nNewShapes >= 0) {
        EXPECT_EQ(nNew, nNewShapes) << where << ": lines the edit made or changed";
    }
}

// Whether a .dbf record is flagged deleted.
std::vector<int> DeletedRecords(const std::string& dbf)
{
    std::vector<int> deleted;
    DBFHandle handle = DBFOpen(dbf.c_str(), "rb");
    if (!handle)
        return {-1};
    for (int i = 0; i < DBFGetRecordCount(handle); ++i)
        if (DBFIsRecordDeleted(handle, i))
            deleted.push_back(i);
    DBFClose(handle);
    return deleted;
}

class EditedMapRows : public ProgramTest
{
public:
    // Clicks as the operator makes them on the map view, with or without Ctrl.
    void ClickAt(double x, double y) { Click(x, y); }
    void CtrlClickAt(double x, double y)
    {
        QTest::mouseClick(View(), Qt::LeftButton, Qt::ControlModifier, Device(x, y));
    }
    void RightClickAt(double x, double y) { Click(x, y, Qt::RightButton); }
    void Command(int id) { Choose(id); }
    QWidget* Dialog(int id) const { return m_pFrame->ModelessDialog(id); }
    // The References dialog (shown) and its buttons.
    CMXReferenceDlg* References()
    {
        auto* dialog = dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
        if (!dialog || !dialog->isVisible())
            Choose(32970);
        return dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
    }
    void ReferenceButton(int nButton)
    {
        MXFindControl<QPushButton>(References(), nButton)->click();
        QCoreApplication::processEvents();
    }
    void AddReference(const std::string& path)
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(path);
        ReferenceButton(CMXReferenceDlg::IDC_ADD);
    }
    void SetActive(const std::string& path)
    {
        auto* list = MXFindControl<QTreeWidget>(References(), CMXReferenceDlg::IDC_LIST);
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdString() == path)
                list->topLevelItem(i)->setSelected(true);
        ReferenceButton(CMXReferenceDlg::IDC_SET_ACTIVE);
        ASSERT_EQ(Active()->m_pszFilePath, path);
    }
    // A rectangle pick from corner to corner (and, for a tool that then waits for it, a
    // click that runs the command on what it took), then back to point picks.
    void Rectangle(double x1, double y1, double x2, double y2, bool bRun = false)
    {
        Choose(kRectangleShape);
        Click(x1, y1);
        Click(x2, y2);
        if (bRun)
            Click(60, 45);
        Choose(kPointShape);
    }
    // The join dialog: the base (its radio), a rectangle around the lines, 병합.
    void Join(int nBaseRadio, double x1, double y1, double x2, double y2)
    {
        Choose(kJoin);
        QWidget* dialog = m_pFrame->ModelessDialog(kJoinDialog);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QRadioButton*>(QString::number(nBaseRadio))->click();
        Rectangle(x1, y1, x2, y2);
        QPushButton* merge = dialog->findChild<QPushButton*>(QStringLiteral("1198"));
        ASSERT_TRUE(merge->isEnabled());
        merge->click();
        QCoreApplication::processEvents();
    }

protected:
    struct Cell
    {
        const char* what;
        std::function<void(EditedMapRows&)> edit;
        // The rows by name after the edit and Save ("" a row without values).
        std::vector<std::string> rows;
        // How many of the saved lines the source does not have.
        int nNewShapes = 0;
        // What the operator is told, when anything.
        std::vector<std::string> told = {};
        // The command that saves.
        int nSave = MX_ID_FILE_SAVE;
    };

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
    // Save As and Export as the operator runs them, typing the name in the file dialog.
    void SaveAs(const std::string& path)
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(path);
        Choose(MX_ID_FILE_SAVE_AS);
    }
    void ExportTo(const std::string& path)
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(path);
        Choose(MX_ID_FILE_EXPORT);
    }
    // The rows of a map file as read from outside: GDAL for a shapefile, the ZRM reader
    // (a program of its own) for a ZRM map.
    static MapRows ReadBack(const std::string& path)
    {
        if (MXPathExtension(path) == "shp")
            return RowsOf(ReadOgrTable(path));
        CMXVectorEngine read;
        CMXDBEngine engine;
        EXPECT_EQ(read.OpenByExtension(path, &engine), MX_RESULT_SUCCESS) << path;
        return RowsOf(read, engine);
    }
    // The bytes of every file of a map, by extension.
    static std::map<std::string, std::string> FilesOf(const std::string& path)
    {
        std::map<std::string, std::string> files;
        for (const char* extension : {"shp", "shx", "dbf", "cpg", "prj", "zrm", "zra"})
            if (fs::exists(MXReplaceExtension(path, extension)))
                files[extension] = ReadFile(MXReplaceExtension(path, extension));
        return files;
    }

    // One program run per cell, and one more to open the saved map again.
    void RunCells(const std::string& extension, const std::vector<Cell>& cells)
    {
        int nCell = 0;
        for (const Cell& cell : cells) {
            SCOPED_TRACE(extension + ": " + cell.what);
            const fs::path folder = m_dir / (extension + std::to_string(nCell++));
            fs::create_directories(folder);
            const std::string path = (folder / ("lines." + extension)).string();
            if (extension == "shp")
                ASSERT_TRUE(WriteShapefileMap(path));
            else
                WriteZrmMap(path);
            const MapRows sourceFile = extension == "shp" ? RowsOf(ReadOgrTable(path)) : MapRows();

            ASSERT_NE(Start({}), nullptr);
            ASSERT_NE(Open(path), nullptr);
            ASSERT_NE(Engine(), nullptr);
            const MapRows source = RowsOf(*Active(), *Engine());
            ASSERT_EQ(source.size(), SourceLines().size());
            m_prompts.Clear();
            cell.edit(*this);
            EXPECT_EQ(m_prompts.ShownTexts(), cell.told);
            m_prompts.Clear();
            Choose(cell.nSave);
            EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>()) << "Save";

            std::vector<std::vector<std::string>> expected;
            for (const std::string& name : cell.rows)
                expected.push_back(RowNamed(name));
            if (extension == "shp") {
                ExpectRows(RowsOf(ReadOgrTable(path)), sourceFile, expected, cell.nNewShapes, "GDAL after Save");
                EXPECT_EQ(DeletedRecords(MXReplaceExtension(path, "dbf")), std::vector<int>()) << "after Save";
            } else {
                CMXVectorEngine read;
                CMXDBEngine engine;
                ASSERT_EQ(read.OpenByExtension(path, &engine), MX_RESULT_SUCCESS);
                ExpectRows(RowsOf(read, engine), source, expected, cell.nNewShapes, "ZRM reader after Save");
            }
            ASSERT_NE(Start({}), nullptr);
            ASSERT_NE(Open(path), nullptr);
            ASSERT_NE(Engine(), nullptr);
            ExpectRows(RowsOf(*Active(), *Engine()), source, expected, cell.nNewShapes, "opened again");
            Stop();
        }
    }

    static std::vector<Cell> Cells()
    {
        using T = EditedMapRows;
        const std::vector<std::string> all = {"alpha", "beta", "gamma", "gamma", "delta", "epsilon"};
        const auto without = [&all](std::initializer_list<std::string> gone) {
            std::vector<std::string> rows = all;
            for (const std::string& name : gone)
                rows.erase(std::find(rows.begin(), rows.end(), name));
            return rows;
        };
        const auto with = [&all](std::initializer_list<std::string> made) {
            std::vector<std::string> rows = all;
            rows.insert(rows.end(), made);
            return rows;
        };
        const auto deleteAt = [](double x, double y) {
            return [x, y](T& t) {
                t.Command(kDelete);
                t.ClickAt(x, y);
                t.ClickAt(60, 45);
            };
        };
        return {
            {"delete the first", deleteAt(30, 10), without({"alpha"}), 0},
            {"delete a middle one", deleteAt(110, 25), without({"gamma"}), 0},
            {"delete the last", deleteAt(100, 75), without({"epsilon"}), 0},
            {"delete several at once",
             [](T& t) {
                 t.Command(kDelete);
                 t.Rectangle(5, 5, 95, 15, true);
             },
             without({"alpha", "beta"}), 0},
            {"join by layer",
             [](T& t) { t.Join(1123, 5, 5, 95, 15); },
             without({"beta"}),
             1,
             {"Join을 완료하였습니다!"}},
            {"join by attributes joins only the lines whose rows agree",
             [](T& t) { t.Join(1074, 5, 5, 115, 65); },
             without({"gamma"}),
             1,
             {"Join을 완료하였습니다!"}},
            {"break",
             [](T& t) {
                 t.Command(kBreak);
                 t.ClickAt(30, 10);
                 t.ClickAt(20, 10);
                 t.ClickAt(40, 10);
             },
             with({"alpha"}), 2},
            {"explode",
             [](T& t) {
                 t.Command(kExplode);
                 t.ClickAt(15, 72.5);
                 t.ClickAt(60, 45);
             },
             with({"delta", "delta", "delta"}), 4},
            {"trim into two pieces",
             [](T& t) {
                 t.Command(kTrim);
                 t.ClickAt(100, 75);
                 t.ClickAt(28, 79);
                 t.ClickAt(60, 45);
             },
             with({"delta"}), 2},
            {"extend",
             [](T& t) {
                 t.Command(kExtend);
                 t.ClickAt(100, 75);
                 t.ClickAt(110, 50);
                 t.ClickAt(60, 45);
             },
             all, 1},
            {"copy",
             [](T& t) {
                 t.Command(kCopy);
                 t.ClickAt(30, 10);
                 t.ClickAt(30, 25);
             },
             with({"alpha"}), 1},
            {"mirror copy",
             [](T& t) {
                 t.Command(kMirrorCopy);
                 t.ClickAt(30, 10);
                 t.ClickAt(100, 75);
                 t.ClickAt(60, 45);
             },
             with({"alpha"}), 1},
            {"parallel copy",
             [](T& t) {
                 t.Command(kParallelCopy);
                 t.ClickAt(30, 10);
                 t.ClickAt(30, 20);
             },
             with({"alpha"}), 1},
            {"move",
             [](T& t) {
                 t.Command(kMove);
                 t.ClickAt(15, 72.5);
                 t.ClickAt(15, 90);
             },
             all, 1},
            {"a new line, then delete the first",
             [](T& t) {
                 t.Command(kLineInput);
                 t.ClickAt(60, 30);
                 t.ClickAt(80, 30);
                 t.RightClickAt(80, 30);
                 t.Command(kDelete);
                 t.ClickAt(30, 10);
                 t.ClickAt(60, 45);
             },
             {"beta", "gamma", "gamma", "delta", "epsilon", ""},
             1},
            {"a move, then delete the first",
             [](T& t) {
                 t.Command(kMove);
                 t.ClickAt(15, 72.5);
                 t.ClickAt(15, 90);
                 t.Command(kDelete);
                 t.ClickAt(30, 10);
                 t.ClickAt(60, 45);
             },
             without({"alpha"}), 1},
            {"copy and delete, saved with Save All",
             [](T& t) {
                 t.Command(kCopy);
                 t.ClickAt(30, 10);
                 t.ClickAt(30, 25);
                 t.Command(kDelete);
                 t.ClickAt(110, 25);
                 t.ClickAt(60, 45);
             },
             {"alpha", "alpha", "beta", "gamma", "delta", "epsilon"},
             1,
             {},
             MX_ID_FILE_SAVE_ALL},
            {"undo of a delete",
             [](T& t) {
                 t.Command(kDelete);
                 t.ClickAt(110, 25);
                 t.ClickAt(60, 45);
                 EXPECT_EQ(t.Active()->GetEntityCount(), 5) << "deleted before the undo";
                 t.Command(kUndo);
             },
             all, 0},
            {"two saves in a row",
             [](T& t) {
                 t.Command(kDelete);
                 t.ClickAt(30, 10);
                 t.ClickAt(60, 45);
                 t.Command(MX_ID_FILE_SAVE);
                 t.Command(kDelete);
                 t.ClickAt(110, 50);
                 t.ClickAt(60, 45);
             },
             without({"alpha", "gamma"}), 0},
        };
    }
};

} // namespace

TEST_F(EditedMapRows, EveryCommandOnAShapefileMapKeepsEachRowWithItsEntity)
{
    RunCells("shp", Cells());
}

TEST_F(EditedMapRows, EveryCommandOnAZrmMapKeepsEachRowWithItsEntity)
{
    RunCells("zrm", Cells());
}

TEST_F(EditedMapRows, AnExportToZrmTakesTheMapAndItsStoreAlongAndLeavesTheShapefileAsItWas)
{
    const std::string path = Path("lines.shp");
    ASSERT_TRUE(WriteShapefileMap(path));
    std::map<std::string, std::string> before;
    for (const char* extension : {"shp", "shx", "dbf", "cpg"})
        before[extension] = ReadFile(MXReplaceExtension(path, extension));
    ASSERT_NE(Start({}), nullptr);
    ASSERT_NE(Open(path), nullptr);
    const MapRows source = RowsOf(*Active(), *Engine());

    // A copy of alpha waits for its row; the export writes it with alpha's values.
    Choose(kCopy);
    Click(30, 10);
    Click(30, 25);
    CMXScriptedFileChooser chooser;
    const std::string exported = Path("moved.zrm");
    chooser.PushPath(exported);
    Choose(MX_ID_FILE_EXPORT);
    ASSERT_TRUE(fs::exists(exported));
    // The map is the exported one now, its rows in the tables of the exported .zra.
    EXPECT_EQ(Active()->m_pszFilePath, exported);
    ASSERT_NE(Engine(), nullptr);
    EXPECT_EQ(Engine()->m_nKind, MX_DBKIND_ZRA);
    EXPECT_EQ(Engine()->m_strPath, MXReplaceExtension(exported, "zra"));
    EXPECT_NE(m_pFrame->windowTitle().toStdString().find("moved.zra"), std::string::npos)
        << m_pFrame->windowTitle().toStdString();
    std::vector<std::vector<std::string>> expected;
    for (const char* name : {"alpha", "alpha", "beta", "gamma", "gamma", "delta", "epsilon"})
        expected.push_back(RowNamed(name));
    {
        CMXVectorEngine read;
        CMXDBEngine engine;
        ASSERT_EQ(read.OpenByExtension(exported, &engine), MX_RESULT_SUCCESS);
        ExpectRows(RowsOf(read, engine), source, expected, 1, "the exported map");
    }

    // An attribute edit afterwards belongs to the exported map.
    Choose(30703);
    Click(110, 25);
    auto* dialog = qobject_cast<QDialog*>(m_pFrame->ModelessDialog(273));
    ASSERT_NE(dialog, nullptr);
    auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("1364"));
    ASSERT_NE(grid, nullptr);
    int nNameRow = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == QStringLiteral("NAME"))
            nNameRow = r;
    ASSERT_GE(nNameRow, 0);
    grid->item(nNameRow, 1)->setText(QStringLiteral("omega"));
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    QCoreApplication::processEvents();
    Choose(MX_ID_FILE_SAVE);
    for (const auto& [extension, bytes] : before)
        EXPECT_EQ(ReadFile(MXReplaceExtension(path, extension)), bytes) << extension << " of the shapefile";
    expected[3] = {"omega", "다", "2.25", "4"};
    CMXVectorEngine read;
    CMXDBEngine engine;
    ASSERT_EQ(read.OpenByExtension(exported, &engine), MX_RESULT_SUCCESS);
    MapRows rows = RowsOf(read, engine);
    ExpectRows(rows, {}, expected, -1, "the exported map after the edit and Save");
}

// Save As into the other format, then an edit and Save: each entity keeps its own row in
// the file written under the new name, read from outside after each step and after the map
// is opened again.
TEST_F(EditedMapRows, SaveAsIntoTheOtherFormatKeepsEachRowThroughTheNextEditAndSave)
{
    const std::vector<std::string> all = {"alpha", "beta", "gamma", "gamma", "delta", "epsilon"};
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"zrm", "shp"}, {"shp", "zrm"}}) {
        SCOPED_TRACE(from + " -> " + to);
        const fs::path folder = m_dir / (from + "to" + to);
        fs::create_directories(folder);
        const std::string path = (folder / ("lines." + from)).string();
        if (from == "shp")
            ASSERT_TRUE(WriteShapefileMap(path));
        else
            WriteZrmMap(path);
        const std::map<std::string, std::string> before = FilesOf(path);
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(path), nullptr);
        const std::string moved = (folder / ("moved." + to)).string();
        m_prompts.Clear();
        // The Save As dialog offers the map's own format only: the file set's Save As is
        // called as the command calls it, with the name in the other format.
        ASSERT_EQ(Document()->GetMapFileSet().SaveActiveAs(moved, &Document()->GetDBEngines(), MX_SEED_VERSION_CURRENT),
                  MX_RESULT_SUCCESS);
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>()) << "Save As";
        ASSERT_EQ(Active()->m_pszFilePath, moved);
        ASSERT_NE(Engine(), nullptr);
        EXPECT_EQ(Engine()->m_nKind, to == "shp" ? MX_DBKIND_DBASE : MX_DBKIND_ZRA);
        EXPECT_FALSE(Document()->IsModified()) << "the map is what the new file holds";
        std::vector<std::vector<std::string>> expected;
        for (const std::string& name : all)
            expected.push_back(RowNamed(name));
        const MapRows written = ReadBack(moved);
        ExpectRows(written, {}, expected, -1, "after Save As");
        ExpectRows(RowsOf(*Active(), *Engine()), {}, expected, -1, "the map after Save As");

        // The middle line goes; every other row stays with its own line.
        Choose(kDelete);
        Click(110, 25);
        Click(60, 45);
        m_prompts.Clear();
        Choose(MX_ID_FILE_SAVE);
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>()) << "Save";
        expected.erase(expected.begin() + 2);
        ExpectRows(ReadBack(moved), written, expected, 0, "after the edit and Save");
        if (to == "shp") {
            EXPECT_EQ(DeletedRecords(MXReplaceExtension(moved, "dbf")), std::vector<int>());
        }
        EXPECT_EQ(FilesOf(path), before) << "the map's old files";
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(moved), nullptr);
        ASSERT_NE(Engine(), nullptr);
        ExpectRows(RowsOf(*Active(), *Engine()), {}, expected, -1, "opened again");
        Stop();
    }
}

// A record the .dbf has flagged deleted stays deleted beside its shape on every save that
// rewrites the file (an edited Save, Save As under another name): GDAL, which passes over
// it, reads the same rows as before, and no row comes back blank.
TEST_F(EditedMapRows, ARecordFlaggedDeletedStaysDeletedOnAnEditedSaveAndOnSaveAs)
{
    const std::string path = Path("lines.shp");
    ASSERT_TRUE(WriteShapefileMap(path));
    {
        DBFHandle handle = DBFOpen(MXReplaceExtension(path, "dbf").c_str(), "rb+");
        ASSERT_NE(handle, nullptr);
        DBFMarkRecordDeleted(handle, 1, 1);
        DBFClose(handle);
    }
    const MapRows source = ReadBack(path);
    ASSERT_EQ(source.size(), 5u) << "GDAL passes over the deleted record";
    ASSERT_NE(Start({}), nullptr);
    ASSERT_NE(Open(path), nullptr);
    Choose(kDelete);
    Click(110, 25);
    Click(60, 45);
    Choose(MX_ID_FILE_SAVE);
    const std::vector<std::vector<std::string>> expected = {RowNamed("alpha"), RowNamed("gamma"), RowNamed("delta"),
                                                            RowNamed("epsilon")};
    ExpectRows(ReadBack(path), source, expected, 0, "after the edited Save");
    EXPECT_EQ(DeletedRecords(MXReplaceExtension(path, "dbf")), std::vector<int>({1}));
    const std::string other = Path("other.shp");
    SaveAs(other);
    ExpectRows(ReadBack(other), source, expected, 0, "after Save As");
    EXPECT_EQ(DeletedRecords(MXReplaceExtension(other, "dbf")), std::vector<int>({1}));
}

// A .dbf with one record more than its .shp (as another program may leave it) is named at
// the open and the map counts as read in part: an unedited Save writes nothing, an edited
// Save asks before the record goes, and No keeps every file as it was.
TEST_F(EditedMapRows, ADbfWithMoreRecordsThanItsShapesIsNamedAtTheOpenAndSaveAsksFirst)
{
    const std::string path = Path("lines.shp");
    ASSERT_TRUE(WriteShapefileMap(path));
    {
        DBFHandle handle = DBFOpen(MXReplaceExtension(path, "dbf").c_str(), "rb+");
        ASSERT_NE(handle, nullptr);
        DBFWriteStringAttribute(handle, 6, 0, "orphan");
        DBFClose(handle);
    }
    const std::map<std::string, std::string> before = FilesOf(path);
    ASSERT_NE(Start({}), nullptr);
    m_prompts.Clear();
    ASSERT_NE(Open(path), nullptr);
    const std::vector<std::string> told = m_prompts.ShownTexts();
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.front().find("lines.dbf"), std::string::npos) << told.front();
    EXPECT_NE(told.front().find("1개 많습니다"), std::string::npos) << told.front();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(FilesOf(path), before) << "an unedited Save";
    Choose(kDelete);
    Click(110, 25);
    Click(60, 45);
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::No);
    Choose(MX_ID_FILE_SAVE);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts().front().find("도형이 없는 속성 레코드 1개"), std::string::npos)
        << m_prompts.ShownTexts().front();
    EXPECT_EQ(FilesOf(path), before) << "declined";
}

// A shapefile map read without its .dbf saves with a new one, whose records pair with
// the shapes.
TEST_F(EditedMapRows, AShapefileMapWithoutItsDbfSavesWithANewOne)
{
    const std::string path = Path("lines.shp");
    ASSERT_TRUE(WriteShapefileMap(path));
    fs::remove(MXReplaceExtension(path, "dbf"));
    fs::remove(MXReplaceExtension(path, "cpg"));
    ASSERT_NE(Start({}), nullptr);
    ASSERT_NE(Open(path), nullptr);
    Choose(kDelete);
    Click(110, 25);
    Click(60, 45);
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>()) << "Save";
    EXPECT_FALSE(Document()->IsModified());
    const OgrTable table = ReadOgrTable(path);
    EXPECT_EQ(table.features.size(), 5u);
    ASSERT_TRUE(fs::exists(MXReplaceExtension(path, "dbf")));
    DBFHandle handle = DBFOpen(MXReplaceExtension(path, "dbf").c_str(), "rb");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(DBFGetRecordCount(handle), 5);
    DBFClose(handle);
}

// File > Export to ZRM while a tool is at work on the shapefile map: the tool goes on with
// the store the map now names (nothing freed under it), what it does reaches the exported
// map, and the shapefile's files keep their bytes. The export leaves the map unedited.
TEST_F(EditedMapRows, AnExportToZrmWhileAToolIsAtWorkLeavesTheToolTheExportedStore)
{
    using T = EditedMapRows;
    constexpr int kAttributeInput = 30703;
    constexpr int kAttributeCopy = 33107;
    const struct
    {
        const char* what;
        std::function<void(T&)> start;
        std::function<void(T&)> finish;
        std::vector<std::string> rows;
        std::vector<std::vector<std::string>> changed;
    } cells[] = {
        {"the attribute input dialog open",
         [](T& t) {
             t.Command(kAttributeInput);
             t.ClickAt(110, 25);
         },
         [](T& t) {
             auto* dialog = qobject_cast<QDialog*>(t.Dialog(273));
             ASSERT_NE(dialog, nullptr);
             auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("1364"));
             ASSERT_NE(grid, nullptr);
             for (int r = 0; r < grid->rowCount(); ++r)
                 if (grid->item(r, 0) &&
                     grid->item(r, 0)->text().compare(QStringLiteral("name"), Qt::CaseInsensitive) == 0)
                     grid->item(r, 1)->setText(QStringLiteral("omega"));
             dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
             QCoreApplication::processEvents();
         },
         {"alpha", "beta", "gamma", "delta", "epsilon"},
         {{"omega", "다", "2.25", "4"}}},
        {"the attribute copy tool",
         [](T& t) {
             t.Command(kAttributeCopy);
             t.ClickAt(30, 10);
         },
         [](T& t) { t.ClickAt(110, 25); },
         {"alpha", "alpha", "beta", "gamma", "delta", "epsilon"},
         {}},
        {"the copy tool",
         [](T& t) {
             t.Command(kCopy);
             t.ClickAt(30, 10);
         },
         [](T& t) { t.ClickAt(30, 25); },
         {"alpha", "alpha", "beta", "gamma", "gamma", "delta", "epsilon"},
         {}},
        {"the delete tool",
         [](T& t) {
             t.Command(kDelete);
             t.ClickAt(110, 25);
         },
         [](T& t) { t.ClickAt(60, 45); },
         {"alpha", "beta", "gamma", "delta", "epsilon"},
         {}},
        {"the line input",
         [](T& t) {
             t.Command(kLineInput);
             t.ClickAt(60, 30);
         },
         [](T& t) {
             t.ClickAt(80, 30);
             t.RightClickAt(80, 30);
         },
         {"alpha", "beta", "gamma", "gamma", "delta", "epsilon", ""},
         {}},
    };
    std::vector<std::vector<std::string>> original;
    for (const char* name : {"alpha", "beta", "gamma", "gamma", "delta", "epsilon"})
        original.push_back(RowNamed(name));
    int nCell = 0;
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.what);
        const fs::path folder = m_dir / ("export" + std::to_string(nCell++));
        fs::create_directories(folder);
        const std::string path = (folder / "lines.shp").string();
        ASSERT_TRUE(WriteShapefileMap(path));
        const std::map<std::string, std::string> before = FilesOf(path);
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(path), nullptr);
        cell.start(*this);
        const std::string exported = (folder / "moved.zrm").string();
        ExportTo(exported);
        ASSERT_TRUE(fs::exists(exported));
        EXPECT_EQ(Active()->m_pszFilePath, exported);
        EXPECT_FALSE(Document()->IsModified()) << "the export holds the map as it is";
        cell.finish(*this);
        // Undo takes back what the tool did in the exported map's store, and Redo does it
        // again there.
        Choose(kUndo);
        ExpectRows(RowsOf(*Active(), *Engine()), {}, original, -1, "after Undo");
        Choose(kRedo);
        m_prompts.Clear();
        Choose(MX_ID_FILE_SAVE);
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>()) << "Save";
        std::vector<std::vector<std::string>> expected;
        for (const std::string& name : cell.rows)
            expected.push_back(RowNamed(name));
        for (const std::vector<std::string>& row : cell.changed)
            expected.push_back(row);
        ExpectRows(ReadBack(exported), {}, expected, -1, "the exported map after the tool and Save");
        EXPECT_EQ(FilesOf(path), before) << "the shapefile's files";
        Stop();
    }
}

// An entity made from another takes its source's row as it is made: one field written
// into the copy afterwards (UFID 생성, 자동 입력, 속성 복사) changes that field only, and an
// edit of the source after the copy does not reach the copy. Both stores, Save, read back
// from outside.
TEST_F(EditedMapRows, ACopyKeepsItsSourcesRowWhenOneFieldIsWrittenBeforeTheSave)
{
    using T = EditedMapRows;
    constexpr int kAutoInsert = 33022;
    constexpr int kAttributeCopy = 33107;
    constexpr int kUfidCreate = 33108;
    const auto press = [](QWidget* dialog, int nId) {
        auto* button = dialog->findChild<QAbstractButton*>(QString::number(nId));
        ASSERT_NE(button, nullptr) << nId;
        button->click();
    };
    const auto copyAlpha = [](T& t) {
        t.Command(kCopy);
        t.ClickAt(30, 10);
        t.ClickAt(30, 25);
    };
    const auto attributeCopy = [](T& t, double fromX, double fromY, double toX, double toY) {
        t.Command(kAttributeCopy);
        t.ClickAt(fromX, fromY);
        t.ClickAt(toX, toY);
    };
    // A row as expected: the line's values, a field replaced, the UFID of a line.
    const auto row = [](const std::string& name, const std::string& ufidOf, int nField = -1,
                        const std::string& value = std::string()) {
        std::vector<std::string> values = RowNamed(name);
        if (nField >= 0)
            values[std::size_t(nField)] = value;
        values.push_back(UfidOf(ufidOf));
        return values;
    };
    const struct
    {
        const char* what;
        std::function<void(T&, const std::string&)> edit;
        // Expected rows; the UFIDs are not compared when the command made new ones.
        std::vector<std::vector<std::string>> rows;
        bool bNewUfids = false;
    } cells[] = {
        {"UFID 생성 on every line, the copy too",
         [&](T& t, const std::string&) {
             copyAlpha(t);
             CModalDialogCloser closer;
             closer.Answer([&](QWidget* dialog) { press(dialog, 1); });
             m_prompts.Push(MXPromptAnswer::Ok);
             t.Command(kUfidCreate);
             QCoreApplication::processEvents();
         },
         {row("alpha", "alpha"), row("alpha", "alpha"), row("beta", "beta"), row("gamma", "gamma"),
          row("gamma", "gamma"), row("delta", "delta"), row("epsilon", "epsilon")},
         true},
        {"자동 입력 of one field into every line",
         [&](T& t, const std::string& table) {
             copyAlpha(t);
             CModalDialogCloser closer;
             closer.Answer([&](QWidget* dialog) {
                 press(dialog, 1482);
                 CMXScriptedFileChooser files;
                 files.PushPath(table);
                 press(dialog, 1144);
                 press(dialog, 1142);
                 press(dialog, 2);
             });
             t.Command(kAutoInsert);
             QCoreApplication::processEvents();
         },
         {row("alpha", "alpha", 1, "하"), row("alpha", "alpha", 1, "하"), row("beta", "beta", 1, "하"),
          row("gamma", "gamma", 1, "하"), row("gamma", "gamma", 1, "하"), row("delta", "delta", 1, "하"),
          row("epsilon", "epsilon", 1, "하")}},
        {"속성 복사 onto the copy",
         [&](T& t, const std::string&) {
             copyAlpha(t);
             attributeCopy(t, 70, 10, 30, 25);
         },
         {row("alpha", "alpha"), row("beta", "alpha"), row("beta", "beta"), row("gamma", "gamma"),
          row("gamma", "gamma"), row("delta", "delta"), row("epsilon", "epsilon")}},
        {"속성 복사 onto the source after the copy",
         [&](T& t, const std::string&) {
             copyAlpha(t);
             attributeCopy(t, 70, 10, 30, 10);
         },
         {row("beta", "alpha"), row("alpha", "alpha"), row("beta", "beta"), row("gamma", "gamma"),
          row("gamma", "gamma"), row("delta", "delta"), row("epsilon", "epsilon")}},
    };
    int nCell = 0;
    for (const char* extension : {"shp", "zrm"})
        for (const auto& cell : cells) {
            SCOPED_TRACE(std::string(extension) + ": " + cell.what);
            const fs::path folder = m_dir / ("made" + std::to_string(nCell++));
            fs::create_directories(folder);
            const std::string path = (folder / (std::string("lines.") + extension)).string();
            if (MXPathExtension(path) == "shp")
                ASSERT_TRUE(WriteShapefileMap(path, true));
            else
                WriteZrmMap(path, true);
            ASSERT_NE(Start({}), nullptr);
            ASSERT_NE(Open(path), nullptr);
            const CMXUserLayer* group = Active()->m_mxUserLayerList.GetAt(0);
            ASSERT_NE(group, nullptr);
            const std::string table = (folder / "define.tbl").string();
            std::ofstream(table, std::ios::binary) << CMXEncoding::ToCp949(
                "Attribute Define Table\r\n" + group->m_pszName + " " + group->m_mxSystemLayerList.GetAt(0)->m_pszName +
                " " + (MXPathExtension(path) == "shp" ? "kor" : "KOR") + " FIXED 하\r\n");
            cell.edit(*this, table);
            Choose(MX_ID_FILE_SAVE);
            MapRows rows = ReadBack(path);
            std::vector<std::vector<std::string>> expected = cell.rows;
            if (cell.bNewUfids) {
                for (auto& [shape, values] : rows) {
                    ASSERT_EQ(values.size(), 5u);
                    EXPECT_EQ(values[4].size(), 34u) << "an identifier of its own";
                    values.pop_back();
                }
                for (std::vector<std::string>& values : expected)
                    values.pop_back();
            }
            ExpectRows(rows, {}, expected, -1, "after Save");
            Stop();
        }
}

// A copy made in a shapefile added as a reference (made active to be edited) is saved
// with its source's row, by Save and by Save All; the other map's files stay as they were.
TEST_F(EditedMapRows, ACopyInAReferenceMapKeepsItsSourcesRowBySaveAndBySaveAll)
{
    std::vector<std::vector<std::string>> expected;
    for (const char* name : {"alpha", "alpha", "beta", "gamma", "gamma", "delta", "epsilon"})
        expected.push_back(RowNamed(name));
    for (const int nSave : {int(MX_ID_FILE_SAVE), int(MX_ID_FILE_SAVE_ALL)}) {
        SCOPED_TRACE(nSave == MX_ID_FILE_SAVE ? "Save" : "Save All");
        const fs::path folder = m_dir / ("reference" + std::to_string(nSave));
        fs::create_directories(folder);
        const std::string main = (folder / "main.shp").string();
        const std::string reference = (folder / "ref.shp").string();
        ASSERT_TRUE(WriteShapefileMap(main));
        ASSERT_TRUE(WriteShapefileMap(reference));
        const std::map<std::string, std::string> mainBefore = FilesOf(main);
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(main), nullptr);
        m_pFrame->show();
        AddReference(reference);
        ASSERT_EQ(Document()->GetMapFileSet().GetCount(), 2);
        SetActive(reference);
        Choose(kCopy);
        Click(30, 10);
        Click(30, 25);
        ASSERT_EQ(Active()->GetEntityCount(), 7);
        m_prompts.Clear();
        Choose(nSave);
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>());
        ExpectRows(ReadBack(reference), {}, expected, -1, "the reference after the save");
        EXPECT_EQ(DeletedRecords(MXReplaceExtension(reference, "dbf")), std::vector<int>());
        EXPECT_EQ(FilesOf(main), mainBefore) << "the map not edited";
        Stop();
    }
}

// Save All that cannot save a later map (its folder is gone) has saved the map before it
// whole, its edits gone from the history with the save; the map that failed keeps its edits
// to undo. No Undo afterwards gives the saved map an entity reading another's row.
TEST_F(EditedMapRows, SaveAllThatFailsOnALaterMapSavesEachMapWholeOrLeavesItWithItsHistory)
{
    const std::string main = Path("main.shp");
    fs::create_directories(m_dir / "gone");
    const std::string reference = (m_dir / "gone" / "ref.shp").string();
    ASSERT_TRUE(WriteShapefileMap(main));
    ASSERT_TRUE(WriteShapefileMap(reference));
    ASSERT_NE(Start({}), nullptr);
    ASSERT_NE(Open(main), nullptr);
    m_pFrame->show();
    AddReference(reference);
    // The reference loses alpha, the map the middle gamma.
    SetActive(reference);
    Choose(kDelete);
    Click(30, 10);
    Click(60, 45);
    SetActive(main);
    Choose(kDelete);
    Click(110, 25);
    Click(60, 45);
    fs::remove_all(m_dir / "gone");
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE_ALL);
    // The writer names the file it could not make, then Save All names the map it could not
    // save.
    ASSERT_FALSE(m_prompts.ShownTexts().empty());
    EXPECT_NE(m_prompts.ShownTexts().front().find("ref.dbf"), std::string::npos) << m_prompts.ShownTexts().front();
    EXPECT_EQ(m_prompts.ShownTexts().back().rfind(reference + " 파일을 저장하지 못했습니다.", 0), 0u)
        << m_prompts.ShownTexts().back();
    std::vector<std::vector<std::string>> expected;
    for (const char* name : {"alpha", "beta", "gamma", "delta", "epsilon"})
        expected.push_back(RowNamed(name));
    const MapRows saved = ReadBack(main);
    ExpectRows(saved, {}, expected, -1, "the map Save All saved");
    EXPECT_FALSE(Active()->m_bModified);
    // The reference's delete is still there to undo; the saved map's is not.
    CMXVectorEngine* referenceSet = Document()->GetMapFileSet().FindByPath(reference);
    ASSERT_NE(referenceSet, nullptr);
    EXPECT_EQ(referenceSet->GetEntityCount(), 5);
    Choose(kUndo);
    EXPECT_EQ(referenceSet->GetEntityCount(), 6);
    EXPECT_EQ(Active()->GetEntityCount(), 5);
    m_pFrame->UpdateCommandUI();
    EXPECT_FALSE(m_pFrame->CommandAction(kUndo)->isEnabled()) << "the saved map's edit left the history";
    Choose(MX_ID_FILE_SAVE);
    ExpectRows(ReadBack(main), saved, expected, 0, "the map saved again");
    EXPECT_EQ(DeletedRecords(MXReplaceExtension(main, "dbf")), std::vector<int>());
}

// Between two saves nothing writes the map's files: a value applied in 속성 입력 (to a
// line and to a copy made since), a ZRM map imported, then Close and No leave every file
// byte for byte as it was. Opened again, the map is what its files held.
TEST_F(EditedMapRows, CloseWithoutSavingAfterApplyAndImportLeavesEveryFileAsItWas)
{
    constexpr int kAttributeInput = 30703;
    constexpr int kImport = 30003;
    const std::string path = Path("map/lines.shp");
    fs::create_directories(m_dir / "map");
    ASSERT_TRUE(WriteShapefileMap(path));
    fs::create_directories(m_dir / "other");
    const std::string other = Path("other/more.zrm");
    WriteZrmMap(other);
    const std::map<std::string, std::string> before = FilesOf(path);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir / "map"))
        names.push_back(entry.path().filename().string());
    ASSERT_NE(Start({}), nullptr);
    ASSERT_NE(Open(path), nullptr);
    const auto apply = [&](double x, double y, const char* value) {
        Choose(kAttributeInput);
        Click(x, y);
        auto* dialog = qobject_cast<QDialog*>(m_pFrame->ModelessDialog(273));
        ASSERT_NE(dialog, nullptr);
        auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("1364"));
        ASSERT_NE(grid, nullptr);
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0) && grid->item(r, 0)->text() == QStringLiteral("name"))
                grid->item(r, 1)->setText(QString::fromUtf8(value));
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
        QCoreApplication::processEvents();
    };
    apply(110, 25, "omega");
    Choose(kCopy);
    Click(30, 10);
    Click(30, 25);
    apply(30, 25, "copied");
    {
        CMXScriptedFileChooser files;
        files.PushPath(other);
        Choose(kImport);
    }
    EXPECT_GT(Active()->GetEntityCount(), 7) << "imported";
    EXPECT_EQ(FilesOf(path), before) << "before the close";
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::No);
    Choose(MX_ID_FILE_CLOSE);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>({path + " 파일을 저장하시겠습니까?"}));
    EXPECT_EQ(FilesOf(path), before) << "after Close and No";
    std::vector<std::string> after;
    for (const auto& entry : fs::directory_iterator(m_dir / "map"))
        after.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, names) << "no file made beside the map";
    ASSERT_NE(Start({}), nullptr);
    ASSERT_NE(Open(path), nullptr);
    EXPECT_EQ(Active()->GetEntityCount(), 6);
    std::vector<std::vector<std::string>> expected;
    for (const char* name : {"alpha", "beta", "gamma", "gamma", "delta", "epsilon"})
        expected.push_back(RowNamed(name));
    ExpectRows(RowsOf(*Active(), *Engine()), {}, expected, -1, "opened again");
}

// File > Import of a ZRM map with its .zra into a map that has no store: a seed map gets
// its database, which the next save writes, so the imported rows come back with the map; a
// shapefile map without its .dbf refuses the import before anything is merged, and says
// why.
TEST_F(EditedMapRows, AnImportIntoAMapWithoutAStoreGivesItOneOrIsRefusedFirst)
{
    constexpr int kImport = 30003;
    fs::create_directories(m_dir / "other");
    const std::string other = Path("other/more.zrm");
    WriteZrmMap(other);
    std::vector<std::vector<std::string>> expected;
    for (const char* name : {"alpha", "beta", "gamma", "gamma", "delta", "epsilon"})
        expected.push_back(RowNamed(name));
    {
        SCOPED_TRACE("a seed map exported without a store");
        const std::string shapefile = Path("seed/lines.shp");
        fs::create_directories(m_dir / "seed");
        ASSERT_TRUE(WriteShapefileMap(shapefile));
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(shapefile), nullptr);
        const std::string seed = Path("seed/drawing.kvs");
        ExportTo(seed);
        ASSERT_TRUE(fs::exists(seed));
        ASSERT_FALSE(fs::exists(MXReplaceExtension(seed, "mdb")));
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(seed), nullptr);
        ASSERT_EQ(Engine(), nullptr);
        const int nBefore = Active()->GetEntityCount();
        CMXScriptedFileChooser files;
        files.PushPath(other);
        Choose(kImport);
        ASSERT_EQ(Active()->GetEntityCount(), nBefore + 6);
        ASSERT_NE(Engine(), nullptr);

        m_prompts.Clear();
        Choose(MX_ID_FILE_SAVE);
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>()) << "Save";
        ASSERT_TRUE(fs::exists(MXReplaceExtension(seed, "mdb")));
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(seed), nullptr);
        ASSERT_NE(Engine(), nullptr);
        // The map's own lines came without rows; the imported ones with theirs.
        MapRows rows;
        for (auto& [shape, values] : RowsOf(*Active(), *Engine()))
            if (!values.empty())
                rows.emplace_back(shape, values);
        ExpectRows(rows, {}, expected, -1, "the imported rows, opened again");
        Stop();
    }
    {
        SCOPED_TRACE("a shapefile map without its .dbf");
        const std::string shapefile = Path("bare/lines.shp");
        fs::create_directories(m_dir / "bare");
        ASSERT_TRUE(WriteShapefileMap(shapefile));
        fs::remove(MXReplaceExtension(shapefile, "dbf"));
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(shapefile), nullptr);
        m_prompts.Clear();
        CMXScriptedFileChooser files;
        files.PushPath(other);
        Choose(kImport);
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        EXPECT_NE(m_prompts.ShownTexts().front().find("lines.dbf"), std::string::npos)
            << m_prompts.ShownTexts().front();
        EXPECT_NE(m_prompts.ShownTexts().front().find("가져오기를 하지 않았습니다"), std::string::npos);
        EXPECT_EQ(Active()->GetEntityCount(), 6) << "nothing merged";
        EXPECT_FALSE(Document()->IsModified());
    }
}

// 속성 입력 widens a field of a ZRM map's row; File > Import then adds a row to the same
// table (the merge records no step); Undo takes back the value typed: every field of the
// row as it was (CNT '7' too), the imported row as imported, read back after a Save.
TEST_F(EditedMapRows, UndoOfAWideningAttributeWriteAfterAnImportGivesTheRowItsValuesBack)
{
    const std::string path = Path("lines.zrm");
    WriteZrmMap(path);
    // A map with one more line on the layer, its row as the target's fields lay it out.
    const std::string imported = Path("more.zrm");
    std::ofstream(imported, std::ios::binary)
        << "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"LINES\"\n$END\n<HEADER>\n"
           "$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n"
           "$RECORD 1\nLINESTRING\n2\n130 10\n130 60\n<END>\n<LAYER_END>\n";
    std::ofstream(MXReplaceExtension(imported, "zra"), std::ios::binary)
        << CMXEncoding::ToCp949("<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"LINES\"\n$END\n<HEADER>\n"
                                "$ASPATIAL_FIELD_DEF\nATTRIB(\"NAME\",STRING, 10, 0, TRUE)\n"
                                "ATTRIB(\"KOR\",STRING, 10, 0, TRUE)\nATTRIB(\"NUM\",NUMERIC, 10, 2, TRUE)\n"
                                "ATTRIB(\"CNT\",NUMERIC, 9, 0, TRUE)\n$END\n<END>\n<DATA>\n"
                                "$RECORD 1\n\"zeta\", \"자\", 1.25, 9\n<END>\n<LAYER_END>\n");
    ASSERT_NE(Start({}), nullptr);
    ASSERT_NE(Open(path), nullptr);
    const MapRows source = RowsOf(*Active(), *Engine());

    // 속성 입력 on delta: a name wider than its field of 10.
    Choose(30703);
    Click(50, 70);
    auto* dialog = qobject_cast<QDialog*>(m_pFrame->ModelessDialog(273));
    ASSERT_NE(dialog, nullptr);
    auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("1364"));
    ASSERT_NE(grid, nullptr);
    int nNameRow = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == QStringLiteral("NAME"))
            nNameRow = r;
    ASSERT_GE(nNameRow, 0);
    ASSERT_EQ(grid->item(nNameRow, 1)->text(), QStringLiteral("delta"));
    grid->item(nNameRow, 1)->setText(QStringLiteral("a name wider than ten"));
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    QCoreApplication::processEvents();
    std::vector<std::vector<std::string>> written;
    for (const char* name : {"alpha", "beta", "gamma", "gamma", "epsilon"})
        written.push_back(RowNamed(name));
    written.push_back({"a name wider than ten", "라마바", "", "7"});
    ExpectRows(RowsOf(*Active(), *Engine()), {}, written, -1, "after 속성 입력");

    CMXScriptedFileChooser chooser;
    chooser.PushPath(imported);
    Choose(30003);
    ASSERT_EQ(Active()->GetEntityCount(), 7) << "the imported line";

    m_prompts.Clear();
    Choose(kUndo);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>()) << "Undo";
    std::vector<std::vector<std::string>> expected;
    for (const char* name : {"alpha", "beta", "gamma", "gamma", "delta", "epsilon"})
        expected.push_back(RowNamed(name));
    expected.push_back({"zeta", "자", "1.25", "9"});
    ExpectRows(RowsOf(*Active(), *Engine()), source, expected, 1, "after Undo");
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>()) << "Save";
    CMXVectorEngine read;
    CMXDBEngine engine;
    ASSERT_EQ(read.OpenByExtension(path, &engine), MX_RESULT_SUCCESS);
    ExpectRows(RowsOf(read, engine), source, expected, 1, "ZRM reader after Save");
}
