// Every row survives every command and every save. Each cell of the table below is one run
// of the program: a map of six lines opened from a shapefile (its .dbf the store) or from a
// ZRM map (its .zra tables), one editing command driven as the operator drives it (the
// tool's clicks on the map view, the join dialog's buttons), Save, the files read back
// from outside (GDAL for the .dbf, the ZRM reader for the .zra), then the map opened again
// in a new run of the program. The rows must be exactly the operator's: every untouched
// row value for value, none flagged deleted that was kept, every entity a command made
// from another with its source's values.
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Platform/Encoding.h"
#include "Platform/MXPathUtil.h"
#include "ProgramTestSupport.h"
#include "app/MXFrameLayout.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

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
        {"name", OFTString, 10, 0}, {"kor", OFTString, 10, 0}, {"num", OFTReal, 10, 2}, {"cnt", OFTInteger, 9, 0}};
    for (const OgrFieldDefinition& wanted : fields) {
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
        OGRGeometryH geometry = OGR_G_CreateGeometry(wkbLineString);
        for (const auto& [x, y] : line.vertices)
            OGR_G_AddPoint_2D(geometry, x, y);
        OGR_F_SetGeometryDirectly(feature, geometry);
        OGR_L_CreateFeature(layer, feature);
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
    return true;
}

// The same map as a ZRM text pair: records 1 to 6, NAME first (no id field).
void WriteZrmMap(const std::string& path)
{
    std::string map = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"LINES\"\n$END\n<HEADER>\n"
                      "$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n";
    std::string attributes = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"LINES\"\n$END\n<HEADER>\n"
                             "$ASPATIAL_FIELD_DEF\nATTRIB(\"NAME\",STRING, 10, 0, TRUE)\n"
                             "ATTRIB(\"KOR\",STRING, 10, 0, TRUE)\nATTRIB(\"NUM\",NUMERIC, 10, 2, TRUE)\n"
                             "ATTRIB(\"CNT\",NUMERIC, 9, 0, TRUE)\n$END\n<END>\n<DATA>\n";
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
                      ", " + row[3] + "\n";
        ++nRecord;
    }
    map += "<END>\n<LAYER_END>\n";
    attributes += "<END>\n<LAYER_END>\n";
    std::ofstream(path, std::ios::binary) << map;
    std::ofstream(MXReplaceExtension(path, "zra"), std::ios::binary) << CMXEncoding::ToCp949(attributes);
}

// A value as the operator reads it: blanks around it dropped, a number by its value.
std::string Normalised(std::string value)
{
    const std::size_t first = value.find_first_not_of(' ');
    value = first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(' ') - first + 1);
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (!value.empty() && end && *end == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%.10g", number);
        return text;
    }
    return value;
}

std::vector<std::string> Normalised(std::vector<std::string> row)
{
    for (std::string& value : row)
        value = Normalised(value);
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
                rows.emplace_back(ShapeKey(*entity), Normalised(row));
            }
    return rows;
}

// A shapefile as GDAL reads it, as (shape, row) pairs; the shape is the WKT.
MapRows RowsOf(const OgrTable& table)
{
    MapRows rows;
    for (const std::vector<std::string>& feature : table.features)
        rows.emplace_back(feature[0], Normalised(std::vector<std::string>(feature.begin() + 1, feature.end())));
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
        row = Normalised(row);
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
    if (nNewShapes >= 0)
        EXPECT_EQ(nNew, nNewShapes) << where << ": lines the edit made or changed";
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
    for (const std::string& name : {"alpha", "alpha", "beta", "gamma", "gamma", "delta", "epsilon"})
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
    for (const std::string& name : {"alpha", "beta", "gamma", "gamma", "epsilon"})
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
    for (const std::string& name : {"alpha", "beta", "gamma", "gamma", "delta", "epsilon"})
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
