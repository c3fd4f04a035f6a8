// The attribute commands that write values on the operator's behalf, driven through their
// dialogs and tools on a map opened from a shapefile (its .dbf is the store, edited through
// the store's own copy of it and written by Save) and on a ZRM map (its .zra tables, written
// by Save): the auto insertion with a
// define table and with a workbook, the river flow copy, the attribute copy tool, UFID
// creation and the table-field dialog. For each: what the file holds after the command,
// after Undo and after Save (GDAL for the .dbf, the .zra text), and what the operator was
// told. A value is stored whole (a ZRA field widened) or its row refused, never cut.
#include "../Database/AttributeBatchTestSupport.h"
#include "../Database/DbaseEditsTestSupport.h"
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "AttributeFilesTestSupport.h"
#include "Control/MXFileDialog.h"
#include "Database/MXAttributeAutoInsertion.h"
#include "Database/MXDBEngine.h"
#include "Platform/Encoding.h"
#include "ProgramTestSupport.h"
#include "app/MXFrameLayout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <map>

// A named namespace: the file shares its compile with its neighbours.
namespace attribute_commands {

constexpr int kAutoInsert = 33022;
constexpr int kAttributeCopy = 33107;
constexpr int kUfidCreate = 33108;
constexpr int kTableField = 32979;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;

enum class Store
{
    Shapefile,
    Zrm
};

// The fields every case reads, as the shapefile names them; the ZRM map's .zra names
// them upper-cased.
const std::vector<std::string> kFields = {"name", "kor", "amount", "ratio", "UFID"};

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Three squares 10 wide at x 5, 35 and 65: the features of both maps.
constexpr double kSquareX[] = {5, 35, 65};

// edits.shp in CP949, as other software writes it: polygons with the first field `name`
// (no id), Korean text in C(10), N(10,2), N(24,15) and a UFID of the width given; the
// second feature has no value at all.
bool WriteShapefile(const std::string& path, int nUfidWidth)
{
    GDALAllRegister();
    GDALDatasetH file = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!file)
        return false;
    char** options = CSLSetNameValue(nullptr, "ENCODING", "CP949");
    OGRLayerH layer = GDALDatasetCreateLayer(file, "edits", nullptr, wkbPolygon, options);
    CSLDestroy(options);
    const OgrFieldDefinition fields[] = {{"name", OFTString, 12, 0},
                                         {"kor", OFTString, 10, 0},
                                         {"amount", OFTReal, 10, 2},
                                         {"ratio", OFTReal, 24, 15},
                                         {"UFID", OFTString, nUfidWidth, 0}};
    for (const OgrFieldDefinition& wanted : fields) {
        OGRFieldDefnH field = OGR_Fld_Create(wanted.name.c_str(), wanted.type);
        OGR_Fld_SetWidth(field, wanted.width);
        OGR_Fld_SetPrecision(field, wanted.precision);
        OGR_L_CreateField(layer, field, TRUE);
        OGR_Fld_Destroy(field);
    }
    for (int i = 0; i < 3; ++i) {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        if (i != 1) {
            OGR_F_SetFieldString(feature, 0, i == 0 ? "alpha" : "gamma");
            OGR_F_SetFieldString(feature, 1, i == 0 ? "가나" : "다");
            OGR_F_SetFieldDouble(feature, 2, i == 0 ? 1.5 : 2.25);
            OGR_F_SetFieldDouble(feature, 3, i == 0 ? 0.25 : 1.234567890123);
            OGR_F_SetFieldString(feature, 4, i == 0 ? "OLD0" : "OLD2");
        }
        const double x = kSquareX[i];
        const std::string wkt = "POLYGON ((" + std::to_string(x) + " 5," + std::to_string(x + 10) + " 5," +
                                std::to_string(x + 10) + " 15," + std::to_string(x) + " 15," + std::to_string(x) +
                                " 5))";
        OGRGeometryH polygon = nullptr;
        char* text = const_cast<char*>(wkt.c_str());
        OGR_G_CreateFromWkt(&text, nullptr, &polygon);
        OGR_F_SetGeometryDirectly(feature, polygon);
        EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
    return true;
}

// sheet.zrm: the same squares as records 7, 8 and 9 of layer "edits", and its .zra with the
// same fields (NAME first, no id field).
std::string ZrmSquares()
{
    std::string map = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"edits\"\n$END\n"
                      "<HEADER>\n$GEOMETRIC_METADATA\nMASK(POLYGON)\nDIM(2)\n$END\n<END>\n<DATA>\n";
    for (int i = 0; i < 3; ++i) {
        const std::string x0 = std::to_string(kSquareX[i]);
        const std::string x1 = std::to_string(kSquareX[i] + 10);
        map += "$RECORD " + std::to_string(7 + i) + "\nPOLYGON\nNUMPARTS 1\n4\n" + x0 + " 5\n" + x1 + " 5\n" + x1 +
               " 15\n" + x0 + " 15\n";
    }
    return map + "<END>\n<LAYER_END>\n";
}

std::string ZraFields(int nUfidWidth)
{
    return "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"edits\"\n$END\n<HEADER>\n$ASPATIAL_FIELD_DEF\n"
           "ATTRIB(\"NAME\",STRING, 12, 0, TRUE)\nATTRIB(\"KOR\",STRING, 10, 0, TRUE)\n"
           "ATTRIB(\"AMOUNT\",NUMERIC, 10, 2, TRUE)\nATTRIB(\"RATIO\",NUMERIC, 24, 15, TRUE)\n"
           "ATTRIB(\"UFID\",STRING, " +
           std::to_string(nUfidWidth) +
           ", 0, TRUE)\n$END\n<END>\n<DATA>\n"
           "$RECORD 7\n\"alpha\", \"가나\", 1.50, 0.250000000000000, \"OLD0\"\n"
           "$RECORD 8\n\"\", \"\", , , \"\"\n"
           "$RECORD 9\n\"gamma\", \"다\", 2.25, 1.234567890123000, \"OLD2\"\n<END>\n<LAYER_END>\n";
}

// One row of the map's table as every case reads it: its values by the fields of kFields.
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

const Rows kRowsAsWritten = {
    {"alpha", "가나", "1.5", "0.25", "OLD0"}, {"", "", "", "", ""}, {"gamma", "다", "2.25", "1.234567890123", "OLD2"}};

class AttributeCommands : public ProgramTest, public ::testing::WithParamInterface<Store>
{
protected:
    AttributeCommands() { EXPECT_NE(Start({}), nullptr); }

    bool IsShapefile() const { return GetParam() == Store::Shapefile; }
    std::string MapPath() const { return Path(IsShapefile() ? "edits.shp" : "sheet.zrm"); }
    std::string StorePath() const { return Path(IsShapefile() ? "edits.dbf" : "sheet.zra"); }
    std::string Field(const std::string& field) const { return IsShapefile() ? field : Upper(field); }
    int IdOf(int nFeature) const { return IsShapefile() ? nFeature : 7 + nFeature; }

    // Writes the map of the store and opens it.
    void OpenMap(int nUfidWidth = 20)
    {
        if (IsShapefile()) {
            ASSERT_TRUE(WriteShapefile(MapPath(), nUfidWidth));
        } else {
            std::ofstream(MapPath(), std::ios::binary) << ZrmSquares();
            std::ofstream(StorePath(), std::ios::binary) << CMXEncoding::ToCp949(ZraFields(nUfidWidth));
        }
        m_pFrame->m_nOpenMode = 2;
        ASSERT_TRUE(m_pFrame->OpenDocumentFile(MapPath()));
        ASSERT_NE(Engine(), nullptr);
        ASSERT_EQ(Engine()->m_nKind, IsShapefile() ? MX_DBKIND_DBASE : MX_DBKIND_ZRA);
        ExpectRows(ReadRows(), kRowsAsWritten, "as read");
        // An unedited Save leaves the map's files as they were written here: the cases
        // compare what a Save writes, so the files are first brought to the form this
        // program writes them in.
        if (!IsShapefile()) {
            Active()->m_bModified = 1;
            Save();
            ExpectRows(SavedZraRows(), kRowsAsWritten, "as saved");
        }
    }
    CMXDBEngine* Engine() const { return Document()->GetDBEngines().FindByDataSetId(Active()->m_nDataSetId); }
    // The file the store keeps its rows in until a save: a shapefile map's own copy of its
    // .dbf (the operator's file changes only with Save), a ZRM map's .zra.
    std::string WorkingFile() const { return IsShapefile() ? Engine()->DbaseFile() : StorePath(); }

    // The rows as the store holds them now: read from the .dbf through GDAL, or the
    // ZRM map's table in memory.
    Rows ReadRows() const
    {
        Rows rows;
        if (IsShapefile()) {
            const OgrTable table = ReadOgrStoreTable(WorkingFile());
            for (const auto& feature : table.features) {
                Row row;
                for (const std::string& field : kFields)
                    for (std::size_t i = 0; i < table.fields.size(); ++i)
                        if (table.fields[i].name == field)
                            row.push_back(feature[i + 1]);
                rows.push_back(row);
            }
            return rows;
        }
        for (int i = 0; i < 3; ++i) {
            Row row;
            for (const std::string& field : kFields) {
                std::int16_t nFound = 0;
                std::string value = Engine()->GetValueByName(nFound, "edits", IdOf(i), Upper(field));
                value.erase(0, value.find_first_not_of(' '));
                row.push_back(value);
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The rows of the .zra text the last Save wrote.
    Rows SavedZraRows() const
    {
        const std::string zra = CMXEncoding::FromCp949(ReadFile(StorePath()));
        std::string text = zra;
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        Rows rows;
        std::vector<std::string> upper;
        for (const std::string& field : kFields)
            upper.push_back(Upper(field));
        for (int i = 0; i < 3; ++i)
            rows.push_back(ZraRecord(text, "EDITS", IdOf(i), upper));
        return rows;
    }
    static void ExpectRows(const Rows& actual, const Rows& expected, const std::string& where)
    {
        ASSERT_EQ(actual.size(), expected.size()) << where;
        for (std::size_t i = 0; i < expected.size(); ++i)
            ExpectSameValues(actual[i], expected[i], where + ", row " + std::to_string(i));
    }

    // Saves the map: what its store file (by default the map's) holds after it.
    std::string Save(const std::string& storePath = std::string())
    {
        m_prompts.Clear();
        Choose(MX_ID_FILE_SAVE);
        // The one thing a Save says here: a shapefile map's other layers went into files
        // beside it.
        for (const std::string& told : m_prompts.ShownTexts())
            EXPECT_NE(told.find("다른 레이어는 옆의 파일에 저장했습니다"), std::string::npos) << told;
        return ReadFile(storePath.empty() ? StorePath() : storePath);
    }

    // A command ran: the rows are as expected and the operator was told the parts. Then
    // Undo gives back what the store held before (the .dbf's bytes at once; a ZRM map's
    // .zra, fields' widths included, at the next Save), Redo and Save give the rows again.
    // The command is run again by `again` for a ZRM map, whose Save ended the history.
    void ExpectCommandUndoneAndSaved(const std::string& before, const Rows& expected, bool bChanged,
                                     const std::function<void()>& again)
    {
        ExpectRows(ReadRows(), expected, "after the command");
        m_pFrame->UpdateCommandUI();
        EXPECT_EQ(m_pFrame->CommandAction(kUndo)->isEnabled(), bChanged) << "Undo is offered for what was written";
        if (!bChanged) {
            EXPECT_EQ(IsShapefile() ? StoreFileBytes(WorkingFile()) : Save(), before) << "nothing written";
            return;
        }
        Choose(kUndo);
        if (IsShapefile()) {
            EXPECT_EQ(StoreFileBytes(WorkingFile()), before) << "after Undo: the file's bytes as they were";
            Choose(kRedo);
            ExpectRows(ReadRows(), expected, "after Redo");
            Save();
            ExpectRows(ReadRows(), expected, "after Save");
            return;
        }
        EXPECT_EQ(Save(), before) << "Save after Undo: the .zra as it was, byte for byte";
        again();
        Save();
        ExpectRows(SavedZraRows(), expected, "after Save");
    }

    // The ZRM map's .zra as a Save writes it before the command (the shapefile's .dbf as
    // it is).
    std::string Baseline() { return IsShapefile() ? StoreFileBytes(WorkingFile()) : Save(); }

    // Runs the modal dialog of the command, acting on it as the operator does.
    void RunDialog(int nCommand, std::function<void(QWidget*)> act)
    {
        CModalDialogCloser closer;
        closer.Answer(std::move(act));
        m_prompts.Clear();
        Choose(nCommand);
        QCoreApplication::processEvents();
    }
    static void Press(QWidget* dialog, int nId)
    {
        auto* button = dialog->findChild<QAbstractButton*>(QString::number(nId));
        ASSERT_NE(button, nullptr) << nId;
        button->click();
    }
    // The auto insertion run from a define table: loads it and presses 입력, then 닫기.
    void RunDefineTable(const std::string& table)
    {
        RunDialog(kAutoInsert, [&](QWidget* dialog) {
            Press(dialog, 1482);
            CMXScriptedFileChooser files;
            files.PushPath(table);
            Press(dialog, 1144);
            Press(dialog, 1142);
            Press(dialog, 2);
        });
    }
    // Texts of a layer "edits_A" of the map's group: labels 1, 2 and 3 inside the squares.
    void AddLabels()
    {
        CMXVectorEngine& map = *Active();
        CMXUserLayer* group = map.FindUserLayerByName("edits");
        ASSERT_NE(group, nullptr);
        if (map.m_mxTextStyleList.GetCount() == 0)
            AddTextStyle(map);
        const short nLabels = AddLayer(map, *group, "edits_A")->m_nLayerId;
        for (int i = 0; i < 3; ++i)
            AddText(map, nLabels, std::to_string(i + 1).c_str(), kSquareX[i] + 5, 10);
    }
};

std::string WriteDefineTable(const std::string& path, const std::string& row)
{
    std::ofstream(path, std::ios::binary) << CMXEncoding::ToCp949("Attribute Define Table\r\n" + row + "\r\n");
    return path;
}

// 속성 자동 입력 with a define table, one FIXED (or SELF) value into one field of every
// feature: the first field too, Korean text that fits or not, numbers too wide, a value
// of fifteen decimals, an empty computed value (a NULL source).
TEST_P(AttributeCommands, DefineTableValuesAreStoredWholeOrRefused)
{
    OpenMap();
    const bool bDbf = IsShapefile();
    const struct
    {
        const char* what;
        std::string field;
        std::string type;
        std::string value;
        bool bStoredInDbf;             // a ZRM map widens its field and stores every value
        std::vector<std::string> told; // parts of the closing line when the .dbf refused
        std::size_t nColumn;
        std::string stored;
    } cases[] = {
        {"the first field", "name", "FIXED", "omega", true, {}, 0, "omega"},
        {"Korean text that fits", "kor", "FIXED", "가나다라마", true, {}, 1, "가나다라마"},
        {"Korean text too long",
         "kor",
         "FIXED",
         "a가나다라마",
         false,
         {"'kor'", "10", "a가나다라마"},
         1,
         "a가나다라마"},
        {"number too wide",
         "amount",
         "FIXED",
         "-12345678.25",
         false,
         {"'amount'", "10", "-12345678.25"},
         2,
         "-12345678.25"},
        {"fifteen decimals", "ratio", "FIXED", "-0.123456789012345", true, {}, 3, "-0.123456789012345"},
        {"an empty computed value", "amount", "SELF", "MX_LENGTH", true, {}, 2, ""},
    };
    Rows expected = kRowsAsWritten;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Baseline();
        const std::string table =
            WriteDefineTable(Path("define.tbl"), "edits edits " + Field(c.field) + " " + c.type + " " + c.value);
        RunDefineTable(table);
        const bool bStored = c.bStoredInDbf || !bDbf;
        if (bStored) {
            ExpectTold(m_prompts.ShownTexts(), {"속성입력을 완료하였습니다!"});
            for (Row& row : expected)
                row[c.nColumn] = c.stored;
        } else {
            std::vector<std::string> parts = c.told;
            parts.push_back("0개 객체의 속성을 기록했고, 3개 객체는 기록하지 않았습니다.");
            parts.push_back("'edits'");
            parts.push_back(MXErrorFilePath(MapPath()));
            ExpectTold(m_prompts.ShownTexts(), parts);
            EXPECT_EQ(m_prompts.ShownTexts()[0].find("완료"), std::string::npos);
            // The error file names each refused row.
            const std::string log = CMXEncoding::FromCp949(ReadFile(MXErrorFilePath(MapPath())));
            for (int i = 0; i < 3; ++i)
                EXPECT_NE(log.find("Entity ID = " + std::to_string(IdOf(i)) + " : "), std::string::npos) << log;
        }
        ExpectCommandUndoneAndSaved(before, expected, bStored, [&] { RunDefineTable(table); });
    }
    if (!bDbf) {
        const std::string zra = CMXEncoding::FromCp949(ReadFile(StorePath()));
        EXPECT_EQ(ZraFieldWidth(zra, "KOR"), 11) << "widened to the value's bytes";
        EXPECT_GE(ZraFieldWidth(zra, "AMOUNT"), 11);
    }
}

// The workbook import: each square's label keys a row of the sheet named after the
// group, whose columns are named like the fields. A row is stored whole or refused whole:
// on the .dbf the too long text and the too wide number refuse their rows; a ZRM map widens.
TEST_P(AttributeCommands, WorkbookRowsAreStoredWholeOrRefusedWhole)
{
    OpenMap();
    AddLabels();
    const std::string workbook = Path("rows.xlsx");
    {
        GDALAllRegister();
        GDALDatasetH file = GDALCreate(GDALGetDriverByName("XLSX"), workbook.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(file, nullptr);
        OGRLayerH sheet = GDALDatasetCreateLayer(file, "edits", nullptr, wkbNone, nullptr);
        const OgrFieldDefinition columns[] = {{"ID", OFTInteger, 0, 0},
                                              {Field("name"), OFTString, 0, 0},
                                              {Field("kor"), OFTString, 0, 0},
                                              {Field("amount"), OFTReal, 0, 0},
                                              {Field("ratio"), OFTReal, 0, 0}};
        for (const OgrFieldDefinition& column : columns) {
            OGRFieldDefnH field = OGR_Fld_Create(column.name.c_str(), column.type);
            OGR_L_CreateField(sheet, field, TRUE);
            OGR_Fld_Destroy(field);
        }
        // 1: values that fit, no ratio (a NULL source); 2: Korean text too long for C(10);
        // 3: a number too wide for N(10,2).
        const struct
        {
            int id;
            const char* name;
            const char* kor;
            const char* amount;
            const char* ratio;
        } rows[] = {{1, "omega", "가나다라마", "12345.5", nullptr},
                    {2, "beta", "a가나다라마", "3", "0.5"},
                    {3, "delta", "라", "-12345678.25", "0.75"}};
        for (const auto& row : rows) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(sheet));
            OGR_F_SetFieldInteger(feature, 0, row.id);
            OGR_F_SetFieldString(feature, 1, row.name);
            OGR_F_SetFieldString(feature, 2, row.kor);
            OGR_F_SetFieldDouble(feature, 3, std::atof(row.amount));
            if (row.ratio)
                OGR_F_SetFieldDouble(feature, 4, std::atof(row.ratio));
            EXPECT_EQ(OGR_L_CreateFeature(sheet, feature), OGRERR_NONE);
            OGR_F_Destroy(feature);
        }
        GDALClose(file);
    }
    const auto run = [&] {
        RunDialog(kAutoInsert, [&](QWidget* dialog) {
            Press(dialog, 1096);
            CMXScriptedFileChooser files;
            files.PushPath(workbook);
            Press(dialog, 1143);
            Press(dialog, 1142);
            Press(dialog, 2);
        });
    };
    const std::string before = Baseline();
    run();
    Rows expected = kRowsAsWritten;
    expected[0] = {"omega", "가나다라마", "12345.5", "", "OLD0"};
    if (IsShapefile()) {
        ExpectTold(m_prompts.ShownTexts(),
                   {"1개 객체의 속성을 기록했고, 2개 객체는 기록하지 않았습니다.", "Entity ID = 1 : ", "'kor'",
                    "a가나다라마", "Entity ID = 2 : ", "'amount'", "-12345678.25", MXErrorFilePath(workbook)});
    } else {
        ExpectTold(m_prompts.ShownTexts(), {"속성입력을 완료하였습니다!"});
        expected[1] = {"beta", "a가나다라마", "3", "0.5", ""};
        expected[2] = {"delta", "라", "-12345678.25", "0.75", "OLD2"};
    }
    ExpectCommandUndoneAndSaved(before, expected, true, run);
}

// The river flow copy (the hidden "E010" button): each flow line takes name, alias and
// river code of the centre line (layer 2115, table E002) it matches end to end, all three
// or none: a code too wide for the .dbf's N(5) refuses the row, so no row mixes two rivers.
TEST_P(AttributeCommands, RiverFlowCopyStoresTheRowWholeOrNotAtAll)
{
    const std::vector<std::string> fields = {"이름", "별칭", "하천코드"};
    const double ys[] = {0, 20, 40};
    if (IsShapefile()) {
        GDALAllRegister();
        GDALDatasetH file =
            GDALCreate(GDALGetDriverByName("ESRI Shapefile"), Path("E010.shp").c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(file, nullptr);
        char** options = CSLSetNameValue(nullptr, "ENCODING", "CP949");
        OGRLayerH layer = GDALDatasetCreateLayer(file, "E010", nullptr, wkbLineString, options);
        CSLDestroy(options);
        const OgrFieldDefinition definitions[] = {
            {"이름", OFTString, 10, 0}, {"별칭", OFTString, 10, 0}, {"하천코드", OFTInteger, 5, 0}};
        for (const OgrFieldDefinition& wanted : definitions) {
            OGRFieldDefnH field = OGR_Fld_Create(wanted.name.c_str(), wanted.type);
            OGR_Fld_SetWidth(field, wanted.width);
            OGR_L_CreateField(layer, field, TRUE);
            OGR_Fld_Destroy(field);
        }
        for (const double y : ys) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGR_F_SetFieldString(feature, 0, "옛이름");
            OGR_F_SetFieldString(feature, 1, "old");
            OGR_F_SetFieldInteger(feature, 2, 11);
            OGRGeometryH line = OGR_G_CreateGeometry(wkbLineString);
            OGR_G_AddPoint_2D(line, 0, y);
            OGR_G_AddPoint_2D(line, 10, y + 5);
            OGR_F_SetGeometryDirectly(feature, line);
            EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
            OGR_F_Destroy(feature);
        }
        GDALClose(file);
    } else {
        std::string map = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"E010\"\n$END\n"
                          "<HEADER>\n$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n";
        std::string zra =
            "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"E010\"\n$END\n<HEADER>\n"
            "$ASPATIAL_FIELD_DEF\nATTRIB(\"이름\",STRING, 10, 0, TRUE)\nATTRIB(\"별칭\",STRING, 10, 0, TRUE)\n"
            "ATTRIB(\"하천코드\",NUMERIC, 5, 0, TRUE)\n$END\n<END>\n<DATA>\n";
        for (int i = 0; i < 3; ++i) {
            const std::string y = std::to_string(ys[i]);
            map +=
                "$RECORD " + std::to_string(i) + "\nLINESTRING\n2\n0 " + y + "\n10 " + std::to_string(ys[i] + 5) + "\n";
            zra += "$RECORD " + std::to_string(i) + "\n\"옛이름\", \"old\", 11\n";
        }
        std::ofstream(Path("E010.zrm"), std::ios::binary) << map + "<END>\n<LAYER_END>\n";
        std::ofstream(Path("E010.zra"), std::ios::binary) << CMXEncoding::ToCp949(zra + "<END>\n<LAYER_END>\n");
    }
    const std::string mapPath = Path(IsShapefile() ? "E010.shp" : "E010.zrm");
    const std::string storePath = Path(IsShapefile() ? "E010.dbf" : "E010.zra");
    m_pFrame->m_nOpenMode = 2;
    ASSERT_TRUE(m_pFrame->OpenDocumentFile(mapPath));
    // The centre lines, each over one flow line, and their table E002 (kept beside the
    // .dbf in memory on the shapefile map): the second's code is too wide for N(5), the
    // third has none.
    CMXVectorEngine& data = *Active();
    CMXDBEngine& engine = *Engine();
    const short nCentre = AddLayer(data, *AddGroup(data, "E002"), "2115")->m_nLayerId;
    ASSERT_EQ(engine.CreateTable("E002", fields, {"string", "string", "long(9)"}), 1);
    const std::vector<std::vector<std::string>> sources = {
        {"한강", "Han", "123"}, {"낙동강", "Nak", "1234567"}, {"금강", "", ""}};
    for (int i = 0; i < 3; ++i) {
        CMXLine* line = AddLine(data, nCentre, {{0, ys[i]}, {10, ys[i] + 5}});
        ASSERT_EQ(engine.InsertRecord("E002", line->m_nId, sources[std::size_t(i)]), 1);
    }
    const auto read = [&] {
        Rows rows;
        if (IsShapefile()) {
            const OgrTable table = ReadOgrStoreTable(engine.DbaseFile());
            for (const auto& feature : table.features)
                rows.push_back(Row(feature.begin() + 1, feature.end()));
            return rows;
        }
        for (int i = 0; i < 3; ++i) {
            Row row;
            for (const std::string& field : fields) {
                std::int16_t nFound = 0;
                std::string value = engine.GetValueByName(nFound, "E010", i, field);
                value.erase(0, value.find_first_not_of(' '));
                row.push_back(value);
            }
            rows.push_back(row);
        }
        return rows;
    };
    const auto run = [&] {
        RunDialog(kAutoInsert, [&](QWidget* dialog) {
            Press(dialog, 1543);
            Press(dialog, 2);
        });
    };
    const std::string before = IsShapefile() ? StoreFileBytes(engine.DbaseFile()) : Save(storePath);
    run();
    Rows expected = {{"한강", "Han", "123"}, {"옛이름", "old", "11"}, {"금강", "", ""}};
    if (IsShapefile()) {
        ExpectTold(m_prompts.ShownTexts(), {"2개 객체의 속성을 기록했고, 1개 객체는 기록하지 않았습니다.",
                                            "Entity ID = 1 : ", "'하천코드'", "5", "1234567"});
    } else {
        ExpectTold(m_prompts.ShownTexts(), {"흐름 속성 복사 완료"});
        expected[1] = {"낙동강", "Nak", "1234567"};
    }
    ExpectRows(read(), expected, "after the copy");
    Choose(kUndo);
    if (IsShapefile()) {
        EXPECT_EQ(StoreFileBytes(engine.DbaseFile()), before) << "after Undo";
        Choose(kRedo);
        ExpectRows(read(), expected, "after Redo");
        Save();
        ExpectRows(read(), expected, "after Save");
    } else {
        EXPECT_EQ(Save(storePath), before) << "Save after Undo: the .zra as it was";
        run();
        const std::string zra = CMXEncoding::FromCp949(Save(storePath));
        std::string text = zra;
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        for (int i = 0; i < 3; ++i)
            ExpectSameValues(ZraRecord(text, "E010", i, fields), expected[std::size_t(i)], "saved");
        EXPECT_GE(ZraFieldWidth(text, "하천코드"), 7);
    }
}

// The attribute copy tool: every field but UFID goes over, the first field of the .dbf
// too; a source without values gives its target none (never 0). Undo gives the row back.
TEST_P(AttributeCommands, AttributeCopyCopiesEveryFieldButTheUfid)
{
    OpenMap();
    const auto copy = [&](int nSource, int nTarget) {
        Choose(kAttributeCopy);
        m_prompts.Clear();
        Click(kSquareX[nSource] + 5, 5);
        Click(kSquareX[nTarget] + 5, 5);
    };
    Rows expected = kRowsAsWritten;
    const struct
    {
        const char* what;
        int nSource;
        int nTarget;
    } cases[] = {{"a source without values", 1, 2}, {"a source with values onto a row without", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Baseline();
        copy(c.nSource, c.nTarget);
        EXPECT_TRUE(m_prompts.ShownTexts().empty());
        const std::string ufid = expected[std::size_t(c.nTarget)][4];
        expected[std::size_t(c.nTarget)] = expected[std::size_t(c.nSource)];
        expected[std::size_t(c.nTarget)][4] = ufid;
        ExpectCommandUndoneAndSaved(before, expected, true, [&] { copy(c.nSource, c.nTarget); });
    }
}

// UFID 생성 into the existing UFID C(20): the .dbf cannot widen it, so the run is refused
// before anything is written; a ZRM map widens it and every row gets its identifier. The
// closing line counts what was written.
TEST_P(AttributeCommands, UfidsAreWrittenWholeOrTheRunIsRefused)
{
    OpenMap();
    const auto run = [&] {
        m_prompts.Push(MXPromptAnswer::Ok);
        RunDialog(kUfidCreate, [](QWidget* dialog) { Press(dialog, 1); });
    };
    Rows expected = kRowsAsWritten;
    // The command saves the map first: what the store holds then is what Undo gives back.
    Save();
    const std::string before = ReadFile(StorePath());
    run();
    const std::vector<std::string> told = m_prompts.ShownTexts();
    ASSERT_FALSE(told.empty());
    if (IsShapefile()) {
        ExpectTold({told.back()}, {"'UFID'", "20", "34", "UFID를 기록하지 않았습니다."});
        ExpectRows(ReadRows(), expected, "nothing written");
        EXPECT_EQ(ReadFile(StorePath()), before);
        m_pFrame->UpdateCommandUI();
        EXPECT_FALSE(m_pFrame->CommandAction(kUndo)->isEnabled());
        return;
    }
    ExpectTold({told.back()}, {"3개 객체에 UFID를 기록했습니다."});
    for (int i = 0; i < 3; ++i) {
        expected[std::size_t(i)][4] = ReadRows()[std::size_t(i)][4];
        EXPECT_EQ(expected[std::size_t(i)][4].size(), 34u) << "whole, and each its own";
        // The map number is the file's name, its first 9 characters; the layer code the
        // group's (a ZRM map's layer names are upper case).
        EXPECT_EQ(expected[std::size_t(i)][4].substr(0, 18), "1000sheet.zrmEDIT1");
    }
    EXPECT_NE(expected[0][4], expected[1][4]);
    Choose(kUndo);
    EXPECT_EQ(Save(), before) << "Save after Undo: the .zra as the command's own Save wrote it";
    run();
    Save();
    ExpectRows(SavedZraRows(), expected, "after Save");
    EXPECT_EQ(ZraFieldWidth(CMXEncoding::FromCp949(ReadFile(StorePath())), "UFID"), 34);
}

// The same command on a .dbf whose UFID field holds the identifiers: all written, Undo
// gives the file back byte for byte.
class WideUfidField : public ProgramTest
{
};

TEST_F(WideUfidField, UfidsGoIntoAWideEnoughDbaseFieldAndUndoGivesTheFileBack)
{
    ASSERT_NE(Start({}), nullptr);
    ASSERT_TRUE(WriteShapefile(Path("edits.shp"), 40));
    m_pFrame->m_nOpenMode = 2;
    ASSERT_TRUE(m_pFrame->OpenDocumentFile(Path("edits.shp")));
    const CMXDBEngine* engine = Document()->GetDBEngines().FindByDataSetId(Active()->m_nDataSetId);
    ASSERT_NE(engine, nullptr);
    // The store works on its own copy of the .dbf; the operator's file waits for a Save.
    const std::string working = engine->DbaseFile();
    const std::string file = ReadFile(Path("edits.dbf"));
    const std::string before = StoreFileBytes(working);
    CModalDialogCloser closer;
    closer.Answer([](QWidget* dialog) { dialog->findChild<QAbstractButton*>(QStringLiteral("1"))->click(); });
    m_prompts.Push(MXPromptAnswer::Ok);
    Choose(kUfidCreate);
    QCoreApplication::processEvents();
    ASSERT_FALSE(m_prompts.ShownTexts().empty());
    EXPECT_EQ(m_prompts.ShownTexts().back(), "3개 객체에 UFID를 기록했습니다.");
    const OgrTable written = ReadOgrStoreTable(working);
    ASSERT_EQ(written.features.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(written.features[std::size_t(i)][5].substr(0, 18), "1000edits.shpedit1") << i;
    EXPECT_NE(written.features[0][5], written.features[1][5]);
    Choose(kUndo);
    EXPECT_EQ(StoreFileBytes(working), before);
    EXPECT_EQ(ReadFile(Path("edits.dbf")), file) << "nothing written before a Save";
}

// 테이블 필드 추가: every type the dialog offers is added or refused with the reason
// before anything changes (a name too long for the store); an added field is a step Undo
// takes back, and a dialog that changed nothing leaves the map unedited.
TEST_P(AttributeCommands, FieldAddAddsEveryOfferedTypeOrRefusesBeforeAnyChange)
{
    OpenMap();
    const std::string tooLong = IsShapefile() ? "abcdefghijklm" : std::string(128, 'x');
    const struct
    {
        const char* what;
        std::string name;
        std::string type;
        bool bAdded;
        std::vector<std::string> told;
    } cases[] = {
        {"the default type", "lanes", "short", true, {}},
        {"a name too long", tooLong, "string", false, {std::to_string(tooLong.size()), tooLong.substr(0, 10)}},
        {"a Korean name too long for the .dbf", "한글필드이름", "long", !IsShapefile(), {"12"}},
        {"a Korean name that fits", "한글필드이", "double", true, {}},
        {"text", "note", "string", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Baseline();
        const std::int16_t nFields = Engine()->GetFieldCount("edits");
        Active()->m_bModified = 0;
        const auto add = [&] {
            RunDialog(kTableField, [&](QWidget* dialog) {
                dialog->findChild<QLineEdit*>(QStringLiteral("1120"))->setText(QString::fromStdString(c.name));
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("1015"));
                types->setCurrentIndex(types->findText(QString::fromStdString(c.type)));
                Press(dialog, 1012);
                Press(dialog, 1);
                // A refused field keeps the dialog open: the operator cancels.
                if (dialog->isVisible())
                    Press(dialog, 2);
            });
        };
        add();
        if (!c.bAdded) {
            std::vector<std::string> parts = c.told;
            parts.push_back("아무것도 바꾸지 않았습니다.");
            ExpectTold(m_prompts.ShownTexts(), parts);
            EXPECT_EQ(Engine()->GetFieldCount("edits"), nFields);
            EXPECT_EQ(Active()->m_bModified, 0) << "the map is not marked edited";
            EXPECT_EQ(IsShapefile() ? StoreFileBytes(WorkingFile()) : Save(), before);
            continue;
        }
        EXPECT_TRUE(m_prompts.ShownTexts().empty());
        ASSERT_EQ(Engine()->GetFieldCount("edits"), nFields + 1);
        EXPECT_NE(Active()->m_bModified, 0);
        if (IsShapefile()) {
            const OgrTable table = ReadOgrStoreTable(WorkingFile());
            ASSERT_EQ(table.fields.size(), std::size_t(nFields + 1));
            EXPECT_EQ(table.fields.back().name, c.name);
            ExpectRows(ReadRows(), kRowsAsWritten, "the rows keep their values");
            Choose(kUndo);
            EXPECT_EQ(StoreFileBytes(WorkingFile()), before) << "after Undo: the file's bytes as they were";
            Choose(kRedo);
            EXPECT_EQ(ReadOgrStoreTable(WorkingFile()).fields.size(), std::size_t(nFields + 1));
            Save();
            EXPECT_EQ(ReadOgrTable(MapPath()).fields.back().name, c.name);
        } else {
            Choose(kUndo);
            EXPECT_EQ(Engine()->GetFieldCount("edits"), nFields);
            EXPECT_EQ(Save(), before) << "Save after Undo: the .zra as it was";
            add();
            Save();
            const std::string zra = CMXEncoding::FromCp949(ReadFile(StorePath()));
            EXPECT_NE(zra.find("ATTRIB(\"" + Upper(c.name) + "\""), std::string::npos);
        }
    }
    // OK without a change: nothing changes, the map stays unedited.
    Active()->m_bModified = 0;
    RunDialog(kTableField, [](QWidget* dialog) { Press(dialog, 1); });
    EXPECT_EQ(Active()->m_bModified, 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, AttributeCommands, ::testing::Values(Store::Shapefile, Store::Zrm),
                         [](const auto& info) { return info.param == Store::Shapefile ? "Shapefile" : "Zrm"; });

} // namespace attribute_commands
