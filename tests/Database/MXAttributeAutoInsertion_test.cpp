/*
 * Tests the filling of attribute tables from a map's own entities, from fixed values, from define
 * table files and from workbooks, and the copying of river names between layers. The fixtures wire
 * a CMXDBAttributeAutoInsertion to a data set and a table engine, draw entities at chosen
 * coordinates, run one operation and then read back the records, the log lines, the error file and
 * the messages shown. For single fields the order matters: ParseInsertType sets the kind of value
 * that the following InsertFieldValues calls write. User layers and tables are paired by name.
 */
#include "AttributeBatchTestSupport.h"
#include "DatabaseTestSupport.h"

#include "Database/MXAttributeAutoInsertion.h"
#include "Database/MXDBEngine.h"
#include "Platform/Encoding.h"
#include "Platform/Prompt.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>
#include <shapefil.h>
#include <sstream>
#include <tuple>

namespace {

// Binary mode keeps the line ends as given, which the define table cases with CRLF and LF depend
// on. The temporary stream closes at the end of the statement, so the file is complete when the
// reader opens it.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that does not exist reads as an empty string, so a log that was never written fails the
// comparisons below rather than stopping the test.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The folder part must keep its case, or the path would name another folder on a case-sensitive
// file system. Both kinds of separator end the folder part, and the workbook's extension gives
// .xerr where the map's gives .err.
TEST(AttributeDefineTable, ErrorFileLowerCasesOnlyTheFileName)
{
    EXPECT_EQ(MXErrorFilePath("C:\\Data\\Sheet.ZRM"), "C:\\Data\\sheet.err");
    EXPECT_EQ(MXErrorFilePath("/Maps/North/Sheet.ZRM"), "/Maps/North/sheet.err");
    EXPECT_EQ(MXErrorFilePath("Book.XLSX"), "book.xerr");
}

// An unknown word and the word NONE give the same result, so a misspelt type makes a line do
// nothing instead of failing.
TEST(AttributeDefineTable, InsertTypesAreCaseSensitive)
{
    EXPECT_EQ(MXParseInsertType("OTHER_TEXT"), MX_INSERT_OTHER_TEXT);
    EXPECT_EQ(MXParseInsertType("OTHER_SYMBOL"), MX_INSERT_OTHER_SYMBOL);
    EXPECT_EQ(MXParseInsertType("SELF"), MX_INSERT_SELF);
    EXPECT_EQ(MXParseInsertType("FIXED"), MX_INSERT_FIXED);
    EXPECT_EQ(MXParseInsertType("fixed"), MX_INSERT_NONE);
    EXPECT_EQ(MXParseInsertType("NONE"), MX_INSERT_NONE);
}

class AttributeDefineTableFile : public DatabaseFileTest
{
};

TEST_F(AttributeDefineTableFile, ReadsRowsOfFiveTokens)
{
    using Rows = std::vector<std::vector<std::string>>;
    // After the header, four tokens are split at blanks or line breaks and the fifth is the rest
    // of its line, trimmed. Thus "A 1", "F FIXED" and "  v  " on three lines make one row. Quotes
    // are taken off only when they enclose the whole value: "a" b keeps them.
    const struct
    {
        const char* name;
        std::string text;
        int nResult;
        Rows rows;
    } cases[] = {
        {"crlf",
         "Attribute Define Table\r\nA001 2111 NAME FIXED river\r\nA001 2111 AREA SELF MX_AREA\r\n",
         1,
         {{"A001", "2111", "NAME", "FIXED", "river"}, {"A001", "2111", "AREA", "SELF", "MX_AREA"}}},
        {"lf, words around the header, empty lines first",
         "\n\n# Kartovia Attribute Define Table v1\nA 1 F FIXED v\n",
         1,
         {{"A", "1", "F", "FIXED", "v"}}},
        {"line breaks only separate",
         "Attribute Define Table\nA 1\nF FIXED\n  v  \n",
         1,
         {{"A", "1", "F", "FIXED", "v"}}},
        {"a value is the rest of its line, blanks inside kept",
         "Attribute Define Table\na a kor FIXED ab cd\r\nB 2 G NONE x \n",
         1,
         {{"a", "a", "kor", "FIXED", "ab cd"}, {"B", "2", "G", "NONE", "x"}}},
        {"a quoted value keeps the blanks at its ends; \"\" is an empty value",
         "Attribute Define Table\nA 1 F FIXED \"  big river \"\nA 1 G FIXED \"\"\nA 1 H FIXED \"a\" b\n",
         1,
         {{"A", "1", "F", "FIXED", "  big river "}, {"A", "1", "G", "FIXED", ""}, {"A", "1", "H", "FIXED", "\"a\" b"}}},
        {"no header", "Define Table\nA 1 F FIXED v\n", -1, {}},
        {"empty file", "", -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("define.tbl");
        // The same file is overwritten for each case, so no text of an earlier case is left
        // behind.
        WriteBytes(path, c.text);
        std::vector<MXDefineTableRow> rows;
        EXPECT_EQ(MXReadDefineTable(path, rows), c.nResult);
        Rows read;
        for (const MXDefineTableRow& row : rows)
            read.push_back({row.m_strGroup, row.m_strLayer, row.m_strField, row.m_strType, row.m_strValue});
        EXPECT_EQ(read, c.rows);
    }
    std::vector<MXDefineTableRow> rows;
    // A file that cannot be opened gives 0, which callers can tell from the -1 of a file without
    // the header.
    EXPECT_EQ(MXReadDefineTable(Path("missing.tbl"), rows), 0);
}

// User layer A001 (layers 2111 polygons, 2112 texts, 2113 symbols) with table A001 (ID,
// NAME, AREA, KIND), and user layer ROAD (layer 3111) for road widths.
class AttributeAutoInsertionTest : public DatabaseFileTest
{
protected:
    // ROAD gets a user layer but no table here. The define table test relies on that to provoke
    // its "DB Table Not Found" line, and WorkbookImportTest adds the table for its own purposes.
    AttributeAutoInsertionTest()
    {
        CMXUserLayer* group = AddGroup(m_data, "A001");
        m_nTarget = AddLayer(m_data, *group, "2111")->m_nLayerId;
        m_nTexts = AddLayer(m_data, *group, "2112")->m_nLayerId;
        m_nSymbols = AddLayer(m_data, *group, "2113")->m_nLayerId;
        m_nRoads = AddLayer(m_data, *AddGroup(m_data, "ROAD"), "3111")->m_nLayerId;
        AddTextStyle(m_data);
        m_engine.m_nKind = MX_DBKIND_ZRA;
        m_engine.CreateTable("A001", {"ID", "NAME", "AREA", "KIND"}, {"long", "string", "string", "string"});
        m_insert.m_pDBEngine = &m_engine;
        m_insert.m_pVectorEngine = &m_data;
    }
    void SetUp() override
    {
        DatabaseFileTest::SetUp();
        // No map is written there; the path matters because the error file's folder and name,
        // sheet.err, are derived from it.
        m_data.m_pszFilePath = Path("Sheet.ZRM");
    }

    std::string Value(int nId, const char* pszField)
    {
        std::int16_t nFound = 0;
        const std::string value = m_engine.GetValueByName(nFound, "A001", nId, pszField);
        return nFound ? value : "<none>";
    }
    CMXSystemLayer* Layer(short nId) { return m_data.FindSystemLayerById(nId); }

    CMXScriptedPrompts m_prompts;
    CMXVectorEngine m_data;
    CMXDBEngine m_engine;
    // Holds pointers to m_data and m_engine. Being declared after them, it is destroyed before
    // them.
    CMXDBAttributeAutoInsertion m_insert;
    short m_nTarget = 0, m_nTexts = 0, m_nSymbols = 0, m_nRoads = 0;
};

// The rule differs by entity type. A symbol takes points less than 0.5 away on each axis, not by
// distance: (10.4, 9.6) is about 0.57 from (10, 10) and still counts. A polygon takes its inside
// and its edge. A line takes points close to a vertex that also lie in its bounding box; the
// middle of a segment does not count. A point entity takes nothing.
TEST_F(AttributeAutoInsertionTest, PointOnEntityTolerances)
{
    const CMXSymbol* symbol = AddSymbolDefinition(m_data, "well");
    const CMXEntity* placed = AddPlacedSymbol(m_data, m_nSymbols, *symbol, 10.0, 10.0);
    const CMXEntity* polygon = AddBox(m_data, m_nTarget, 0, 0, 20, 20);
    // A horizontal line has a box of no height, so (0, 50.005) falls outside it although the
    // vertex is just 0.005 away.
    const CMXEntity* line = AddLine(m_data, m_nTarget, {{0, 50}, {100, 50}});
    const CMXEntity* point = MakePoint(m_nTarget, 5.0, 5.0);
    const struct
    {
        const char* name;
        const CMXEntity* entity;
        double x, y;
        bool bOn;
    } cases[] = {
        {"0.4 from a symbol", placed, 10.4, 9.6, true},
        {"0.5 from a symbol", placed, 10.5, 10.0, false},
        {"on a polygon's edge", polygon, 20.0, 7.0, true},
        {"inside a polygon", polygon, 3.0, 3.0, true},
        {"outside a polygon's box", polygon, 20.001, 7.0, false},
        {"0.005 from a line's vertex", line, 0.005, 50.0, true},
        {"0.02 from a line's vertex", line, 0.02, 50.0, false},
        {"near a vertex but outside the line's box", line, 0.0, 50.005, false},
        {"middle of a long segment", line, 50.0, 50.0, false},
        {"a point entity", point, 5.0, 5.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_insert.IsPointOnEntity(*c.entity, CMXVertex(c.x, c.y, 0.0)), c.bOn);
    }
    // This point was never added to the data set, so the test still owns it.
    delete point;
}

// Numbers come out with two decimals. A keyword that does not suit the entity's type, or is
// written in the wrong case, gives an empty string rather than a zero, so the two can be told
// apart in the table.
TEST_F(AttributeAutoInsertionTest, KeywordValuesAndFormats)
{
    const CMXSymbol* symbol = AddSymbolDefinition(m_data, "well");
    auto* placed = AddPlacedSymbol(m_data, m_nSymbols, *symbol, 1.0, 2.0, 31.456);
    placed->m_nRotation = 45;
    CMXText* text = AddText(m_data, m_nTexts, "x", 0, 0);
    text->m_nAngle = 7;
    const CMXEntity* polygon = AddBox(m_data, m_nTarget, 0, 0, 10, 4.5);
    // The first segment is 5 long (3 by 4) and the second about 46.55 (7.126 by 46), together
    // 51.55. The end point's x of 110.126 shows the rounding to 110.13.
    auto* line = AddLine(m_data, m_nTarget, {{100, 200}, {103, 204}, {110.126, 250}});
    // Just the first vertex is raised, so the contour line's value of 12.50 has to come from
    // there.
    line->m_mxVertices.m_arrVertex[0].z = 12.5;
    CMXEntity* point = MakePoint(m_nTarget, 1, 1);
    m_data.AddEntity(point);
    // MX_WIDTH gives -1.00 in this table, as the test names no road layer.
    const struct
    {
        const CMXEntity* entity;
        const char* keyword;
        const char* value;
    } cases[] = {
        {placed, "MX_ANGLE", "45.00"},
        {text, "MX_ANGLE", "7.00"},
        {polygon, "MX_AREA", "45.00"},
        {line, "MX_LENGTH", "51.55"},
        {line, "MX_ZVALUE(contourLine)", "12.50"},
        {placed, "MX_ZVALUE(symbol)", "31.46"},
        {line, "MX_ROAD(startPoint)", "100.00, 200.00"},
        {line, "MX_ROAD(endPoint)", "110.13, 250.00"},
        {polygon, "MX_LAYERCODE", "2111"},
        {line, "MX_AREA", ""},
        {polygon, "MX_LENGTH", ""},
        {point, "MX_ANGLE", ""},
        {polygon, "mx_area", ""},
        {line, "MX_WIDTH", "-1.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(m_insert.ComputeSelfValue(*c.entity, c.keyword), c.value);
    }
}

// The width is measured across the road at the line, between the two polygon edges hit. Widths
// below 2.5, and lines for which no clear pair of edges is found, give 2.5. A line of one vertex
// has no direction to measure across and gives -1.
TEST_F(AttributeAutoInsertionTest, RoadWidthMeasuresAcrossTheRoadWithATwoAndAHalfMinimum)
{
    // Written in lower case while the layer is called ROAD: the lookup ignores case.
    m_insert.m_strRoadUserLayer = "road";
    AddBox(m_data, m_nRoads, 0, 0, 100, 8);
    // 2 wide, which is under the minimum, so the case below expects 2.5.
    AddBox(m_data, m_nRoads, 0, 100, 100, 102);
    // A polygon the probe leaves through three edges: a notch on the far side.
    AddPolygon(m_data, m_nRoads, {{0, 200}, {100, 200}, {100, 210}, {60, 210}, {50, 205}, {40, 210}, {0, 210}});
    // In the "three edges" case the line's middle is x = 50, exactly below the notch's tip at (50,
    // 205). A probe there meets the near edge and both edges of the notch, so the result is 2.5
    // and not the 5 between y 200 and y 205.
    const struct
    {
        const char* name;
        CMXLine* line;
        double dWidth;
    } cases[] = {
        {"8 m road", AddLine(m_data, m_nTarget, {{10, 4}, {90, 4}}), 8.0},
        {"8 m road, vertical probe of a sloped line", AddLine(m_data, m_nTarget, {{10, 3}, {90, 5}}), 8.0},
        {"2 m road", AddLine(m_data, m_nTarget, {{10, 101}, {90, 101}}), 2.5},
        {"three edges", AddLine(m_data, m_nTarget, {{10, 202}, {90, 202}}), 2.5},
        {"touches no road", AddLine(m_data, m_nTarget, {{10, 500}, {90, 500}}), 2.5},
        {"one vertex", AddLine(m_data, m_nTarget, {{10, 4}}), -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(m_insert.ComputeRoadWidth(*c.line), c.dWidth, 0.05);
    }
    // The same measurement reached through the keyword, now as text with two decimals.
    EXPECT_EQ(m_insert.ComputeSelfValue(*cases[0].line, "MX_WIDTH"), "8.00");
}

TEST_F(AttributeAutoInsertionTest, MissingRoadLayerIsLoggedAndLeavesTheFields)
{
    const CMXEntity* line = AddLine(m_data, m_nTarget, {{10, 4}, {90, 4}});
    // The record starts with a value in AREA, so the test can see whether a failed width, such as
    // -1.00, gets written over it.
    m_engine.InsertRecord("A001", line->m_nId, {std::to_string(line->m_nId), "", "7", ""});
    m_insert.m_strRoadUserLayer = "GONE";
    m_insert.ParseInsertType("SELF");
    m_insert.InsertFieldValues("MX_WIDTH", "AREA", Layer(m_nTarget));
    EXPECT_EQ(Value(line->m_nId, "AREA"), "7");
    EXPECT_EQ(m_insert.m_log, std::vector<std::string>{"Road Layer Not found: GONE"});
}

// The texts' order in their layer decides, not their distance or position. Entities without a
// record get one, with the entity's id in ID, as soon as there is a value to store; an entity
// without a text keeps what it had.
TEST_F(AttributeAutoInsertionTest, OtherTextTakesTheFirstNonEmptyTextOnTheEntityAndMakesMissingRecords)
{
    const CMXEntity* first = AddBox(m_data, m_nTarget, 0, 0, 10, 10);
    const CMXEntity* second = AddBox(m_data, m_nTarget, 20, 0, 30, 10);
    const CMXEntity* bare = AddBox(m_data, m_nTarget, 40, 0, 50, 10);
    m_engine.InsertRecord("A001", bare->m_nId, {std::to_string(bare->m_nId), "kept", "", ""});
    // An empty text lies first on the entity and must be passed over in favour of "Han River".
    AddText(m_data, m_nTexts, "", 5, 5);
    AddText(m_data, m_nTexts, "Han River", 6, 6);
    AddText(m_data, m_nTexts, "Second", 4, 4);
    // Lies exactly on the right edge of the second box, so the edge has to count as part of the
    // polygon.
    AddText(m_data, m_nTexts, "Edge", 30, 5);
    // Many texts on one entity, over several cells of the search: the first of them in
    // the layer's order decides, though it lies where the search looks last.
    const CMXEntity* wide = AddBox(m_data, m_nTarget, 100, 0, 200, 100);
    // Added before the 49 others but placed beyond them: their grid ends at (177, 77), this one is
    // at (195, 95). Taking the first hit of a search by area would return one of the "t" texts
    // instead.
    AddText(m_data, m_nTexts, "Corner", 195, 95);
    for (int k = 0; k < 49; ++k)
        AddText(m_data, m_nTexts, ("t" + std::to_string(k)).c_str(), 105 + (k % 7) * 12, 5 + (k / 7) * 12);
    // Turns "Han River" into "HanRiver" on its way to the table.
    m_insert.m_bRemoveBlanks = true;
    m_insert.ParseInsertType("OTHER_TEXT");
    m_insert.InsertFieldValues("2112", "NAME", Layer(m_nTarget));
    EXPECT_EQ(Value(wide->m_nId, "NAME"), "Corner");
    EXPECT_EQ(Value(first->m_nId, "NAME"), "HanRiver");
    EXPECT_EQ(Value(first->m_nId, "ID"), std::to_string(first->m_nId));
    EXPECT_EQ(Value(second->m_nId, "NAME"), "Edge");
    EXPECT_EQ(Value(bare->m_nId, "NAME"), "kept");
    EXPECT_TRUE(m_insert.m_log.empty());

    // An unknown source layer costs one log line and does not touch the records. The log was empty
    // just before, so the exact comparison holds.
    m_insert.InsertFieldValues("NOSUCH", "NAME", Layer(m_nTarget));
    EXPECT_EQ(m_insert.m_log, std::vector<std::string>{"Layer Not found: NOSUCH"});
}

// Three runs fill three fields of the same records. A later run must add to the row an earlier one
// made, and an entity without a source value ends with an empty field, not without a record.
TEST_F(AttributeAutoInsertionTest, OtherSymbolFixedAndSelfFillEveryEntity)
{
    const CMXSymbol* well = AddSymbolDefinition(m_data, "well");
    const CMXEntity* line = AddLine(m_data, m_nTarget, {{0, 0}, {10, 0}});
    const CMXEntity* polygon = AddBox(m_data, m_nTarget, 20, 0, 30, 10);
    // 0.005 short of the line's end at (10, 0), hence close to a vertex and still inside the
    // line's box. The value stored is the name of the symbol's definition, "well".
    AddPlacedSymbol(m_data, m_nSymbols, *well, 9.995, 0.0);
    m_insert.ParseInsertType("OTHER_SYMBOL");
    m_insert.InsertFieldValues("2113", "KIND", Layer(m_nTarget));
    m_insert.ParseInsertType("SELF");
    m_insert.InsertFieldValues("MX_AREA", "AREA", Layer(m_nTarget));
    m_insert.m_bRemoveBlanks = true;
    m_insert.ParseInsertType("FIXED");
    m_insert.InsertFieldValues("A B", "NAME", Layer(m_nTarget));
    EXPECT_EQ(Value(line->m_nId, "KIND"), "well");
    EXPECT_EQ(Value(polygon->m_nId, "KIND"), "");
    EXPECT_EQ(Value(line->m_nId, "AREA"), "");
    EXPECT_EQ(Value(polygon->m_nId, "AREA"), "100.00");
    EXPECT_EQ(Value(polygon->m_nId, "NAME"), "AB");
}

TEST_F(AttributeAutoInsertionTest, DefineTableRunLogsToTheErrorFileOfTheMap)
{
    const CMXEntity* polygon = AddBox(m_data, m_nTarget, 0, 0, 10, 10);
    // Gives the ROAD row an object to write, so its missing table shows up in the message as one
    // object not recorded.
    AddBox(m_data, m_nRoads, 0, 0, 10, 10);
    // One row succeeds and three do not: 9999 is an unknown layer, "fixed" in lower case is no
    // known type and is dropped without a log line, and ROAD has a layer but no table.
    const std::vector<MXDefineTableRow> rows = {
        {"A001", "2111", "NAME", "FIXED", "river"},
        {"A001", "9999", "NAME", "FIXED", "x"},
        {"A001", "2111", "KIND", "fixed", "ignored"},
        {"ROAD", "3111", "NAME", "FIXED", "x"},
    };
    int nSteps = 0;
    // Progress is reported once for each row, failing rows included, with the number of rows as
    // the total.
    m_insert.RunDefineTable(rows, [&](int, int total) {
        ++nSteps;
        EXPECT_EQ(total, 4);
    });
    EXPECT_EQ(nSteps, 4);
    EXPECT_EQ(Value(polygon->m_nId, "NAME"), "river");
    EXPECT_EQ(Value(polygon->m_nId, "KIND"), "");
    // The comparison is exact, so it also fixes the CRLF line ends, the order of the rows and the
    // silence about the row of unknown type.
    EXPECT_EQ(ReadBytes(Path("sheet.err")), "Layer not Found : 9999\r\nDB Table Not Found : ROAD\r\n");
    // The ROAD row was not stored (its table is missing): the run is not complete.
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    const std::string told = m_prompts.ShownTexts()[0];
    EXPECT_NE(told.find("1개 객체의 속성을 기록했고, 1개 객체는 기록하지 않았습니다."), std::string::npos) << told;
    EXPECT_NE(told.find("테이블 'ROAD'이(가) 없습니다."), std::string::npos) << told;
    // The word for completion must not appear when an object was left out.
    EXPECT_EQ(told.find("완료"), std::string::npos) << told;
    EXPECT_TRUE(m_data.m_bModified);
}

// A define table's lines for one layer fill each entity's row together: a value with a
// blank is stored whole, a row takes every line's value or none (a value its field
// refuses refuses the row), and the closing line counts objects, not field writes.
TEST_F(AttributeAutoInsertionTest, DefineTableLinesOfOneLayerWriteEachRowWholeAndCountObjects)
{
    // Uses a user layer and table of its own, with a number field CNT that can refuse a value.
    const short nParcels = AddLayer(m_data, *AddGroup(m_data, "B002"), "4111")->m_nLayerId;
    ASSERT_EQ(m_engine.CreateTable("B002", {"ID", "NAME", "CNT", "KIND"}, {"long", "string", "long", "string"}), 1);
    std::vector<const CMXEntity*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(AddBox(m_data, nParcels, 20.0 * i, 0, 20.0 * i + 10, 10));
    // Strips leading blanks so that a padded number compares equal. For a value of blanks alone
    // find_first_not_of returns npos, and min brings that down to the size, which substr accepts.
    const auto value = [&](const CMXEntity* box, const char* field) {
        std::int16_t nFound = 0;
        const std::string text = m_engine.GetValueByName(nFound, "B002", box->m_nId, field);
        return nFound ? text.substr(std::min(text.find_first_not_of(' '), text.size())) : "<none>";
    };
    // The literals here are UTF-8, so the text is converted to CP949 before it is written as a
    // define table. Messages are cleared before the run, and anything but exactly one message
    // comes back as "<no message>", which fails the checks that follow.
    const auto run = [&](const std::string& lines) {
        WriteBytes(Path("define.tbl"), CMXEncoding::ToCp949("Attribute Define Table\r\n" + lines));
        std::vector<MXDefineTableRow> rows;
        EXPECT_EQ(MXReadDefineTable(Path("define.tbl"), rows), 1);
        m_prompts.Clear();
        m_insert.RunDefineTable(rows);
        return m_prompts.ShownTexts().size() == 1 ? m_prompts.ShownTexts()[0] : std::string("<no message>");
    };

    // The second line's value is no number for its field: no row takes the first line's
    // value either.
    std::string told = run("B002 4111 NAME FIXED 큰 필지\r\nB002 4111 CNT FIXED many\r\n");
    // "many" is refused by CNT, so NAME must not be stored on its own: the row is written in one
    // piece or not at all.
    for (const CMXEntity* box : boxes) {
        EXPECT_EQ(value(box, "NAME"), "<none>") << "no half-written row";
        EXPECT_EQ(value(box, "CNT"), "<none>");
    }
    EXPECT_NE(told.find("0개 객체의 속성을 기록했고, 5개 객체는 기록하지 않았습니다."), std::string::npos) << told;
    EXPECT_NE(told.find("'CNT'"), std::string::npos) << told;
    EXPECT_EQ(told.find("완료"), std::string::npos) << told;

    told = run("B002 4111 NAME FIXED 큰 필지\r\nB002 4111 CNT FIXED 12\r\nB002 4111 KIND FIXED \" x \"\r\n"
               "B002 4111 CNT FIXED 3\r\n");
    EXPECT_EQ(told, "속성입력을 완료하였습니다!");
    // Four lines over five boxes are twenty assignments, yet the count is 5. The five refusals of
    // the run before do not carry over either.
    EXPECT_EQ(m_insert.m_nStored, 5) << "one row per object";
    EXPECT_EQ(m_insert.m_nRefused, 0);
    for (const CMXEntity* box : boxes) {
        EXPECT_EQ(value(box, "NAME"), "큰 필지");
        EXPECT_EQ(value(box, "CNT"), "3") << "the later line for a field wins";
        // Asks the engine directly, because the value helper above would strip the leading blank
        // this check is about.
        std::int16_t nFound = 0;
        EXPECT_EQ(m_engine.GetValueByName(nFound, "B002", box->m_nId, "KIND"), " x ") << "its blanks kept";
    }
}

// Unlike a define table run, this one leaves its complaints in m_log, writes no file and shows no
// message. The NONE entry is skipped without a line in the log.
TEST_F(AttributeAutoInsertionTest, UserDefinedRunWritesNoErrorFile)
{
    m_insert.RunUserDefined(Layer(m_nTarget), {{"NAME", "OTHER_TEXT", "NOSUCH"}, {"KIND", "NONE", ""}});
    EXPECT_EQ(m_insert.m_log, std::vector<std::string>{"Layer Not found: NOSUCH"});
    EXPECT_FALSE(std::filesystem::exists(Path("sheet.err")));
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
}

// ---- Workbook import ------------------------------------------------------------------------

struct SheetColumn
{
    const char* name;
    OGRFieldType type;
};

// Writes a workbook with GDAL's own writer: one sheet per entry, the first row naming
// the columns.
void WriteWorkbook(
    const std::string& path,
    const std::vector<std::tuple<std::string, std::vector<SheetColumn>, std::vector<MXStringArray>>>& sheets)
{
    // The drivers have to be registered before one can be looked up by name. The ASSERTs here end
    // this function alone; the calling test goes on and fails at its own checks.
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("XLSX");
    ASSERT_NE(driver, nullptr);
    // The zero sizes and the unknown data type ask for a dataset without raster bands, since it
    // will hold just tables.
    GDALDatasetH book = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(book, nullptr);
    for (const auto& [name, columns, rows] : sheets) {
        OGRLayerH sheet = GDALDatasetCreateLayer(book, name.c_str(), nullptr, wkbNone, nullptr);
        for (const SheetColumn& column : columns) {
            OGRFieldDefnH field = OGR_Fld_Create(column.name, column.type);
            OGR_L_CreateField(sheet, field, 1);
            // The layer keeps its own copy of the definition, so this one is freed right after
            // use.
            OGR_Fld_Destroy(field);
        }
        for (const MXStringArray& row : rows) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(sheet));
            // Values are set as text whatever the column's type; GDAL converts them, so "12.5" in
            // an OFTReal column becomes a number cell.
            for (std::size_t i = 0; i < row.size(); ++i)
                OGR_F_SetFieldString(feature, int(i), row[i].c_str());
            EXPECT_EQ(OGR_L_CreateFeature(sheet, feature), OGRERR_NONE);
            OGR_F_Destroy(feature);
        }
    }
    // Closing writes out what is still buffered. Without it the workbook could not be relied on to
    // be complete when RunExcel opens it.
    GDALClose(book);
}

// Adds what a workbook run needs: a label layer named after the user layer with "_A" behind it,
// whose texts give the key of the sheet's row. ROAD has a table but no such layer, and B002 has a
// layer and a table for which the tests write no sheet, so each of them has a reason to be
// skipped.
class WorkbookImportTest : public AttributeAutoInsertionTest
{
protected:
    WorkbookImportTest()
    {
        // The base class's constructor has already made this group, so it can be looked up here.
        CMXUserLayer* group = m_data.FindUserLayerByName("A001");
        m_nLabels = AddLayer(m_data, *group, "A001_A")->m_nLayerId;
        m_engine.CreateTable("ROAD", {"ID", "NAME"}, {"long", "string"});
        m_engine.CreateTable("B002", {"ID", "NAME"}, {"long", "string"});
        CMXUserLayer* other = AddGroup(m_data, "B002");
        AddLayer(m_data, *other, "4111");
    }
    void SetUp() override
    {
        AttributeAutoInsertionTest::SetUp();
        m_book = Path("Book.xlsx");
    }
    short m_nLabels = 0;
    std::string m_book;
};

// A label finds its row by number when it is one, and otherwise by its exact text: "017" meets the
// row of 17, while "P-017" does not meet "P-17". Each way of finding no match leaves its own line
// in the log.
TEST_F(WorkbookImportTest, RowsJoinEntitiesByLabelAsTextOrNumber)
{
    WriteWorkbook(m_book, {{"A001",
                            {{"ID", OFTString}, {"NAME", OFTString}, {"AREA", OFTReal}},
                            {{"17", "Han", "12.5"}, {"P-17", "Nak", "3"}, {"18", "Geum", "4"}}},
                           {"ROAD", {{"ID", OFTInteger}, {"NAME", OFTString}}, {{"1", "x"}}}});
    const CMXEntity* numbered = AddBox(m_data, m_nTarget, 0, 0, 10, 10);
    const CMXEntity* lettered = AddBox(m_data, m_nTarget, 20, 0, 30, 10);
    const CMXEntity* unknown = AddBox(m_data, m_nTarget, 40, 0, 50, 10);
    const CMXEntity* unlabelled = AddBox(m_data, m_nTarget, 60, 0, 70, 10);
    // A label at the same place does not help a point entity, since a point contains nothing; it
    // is logged as having no label.
    CMXEntity* point = MakePoint(m_nTarget, 5, 5);
    m_data.AddEntity(point);
    // This record exists beforehand with a value in KIND, a field the sheet has no column for, to
    // show that the row is updated and not replaced.
    m_engine.InsertRecord("A001", lettered->m_nId, {std::to_string(lettered->m_nId), "", "", "keep"});
    AddText(m_data, m_nLabels, "017", 5, 5); // a number: matches the row of 17
    AddText(m_data, m_nLabels, "18", 6, 6);  // second in the polygon: not taken
    AddText(m_data, m_nLabels, "P-17", 25, 5);
    AddText(m_data, m_nLabels, "P-017", 45, 5);

    ASSERT_EQ(m_insert.RunExcel(m_book), 1);
    EXPECT_EQ(Value(numbered->m_nId, "NAME"), "Han");
    EXPECT_EQ(Value(numbered->m_nId, "AREA"), "12.5");
    // ID stays the entity's own number; the sheet's ID of 17 serves only to find the row.
    EXPECT_EQ(Value(numbered->m_nId, "ID"), std::to_string(numbered->m_nId));
    EXPECT_EQ(Value(lettered->m_nId, "NAME"), "Nak");
    // A field without a column keeps its value.
    EXPECT_EQ(Value(lettered->m_nId, "KIND"), "keep");
    EXPECT_EQ(Value(unknown->m_nId, "NAME"), "<none>");
    const std::string log = ReadBytes(Path("book.xerr"));
    // The sheet appears in the log with a "$" behind its name.
    EXPECT_NE(log.find("Get Excel Record Failed! Excel Sheet : A001$ , Excel ID : P-017\r\n"), std::string::npos);
    EXPECT_NE(log.find("Label Entity Not Found : " + std::to_string(unlabelled->m_nId) + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("Label Entity Not Found : " + std::to_string(point->m_nId) + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("ROAD_A System Layer Not Found!\r\n"), std::string::npos);
    EXPECT_NE(log.find("B002 Sheet Not Found!\r\n"), std::string::npos);
    // The label without a row of the sheet left its entity's row unwritten: not "완료".
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    const std::string told = m_prompts.ShownTexts()[0];
    // The two unlabelled entities are logged but not counted here. Just the entity whose label has
    // no row is reported as not recorded.
    EXPECT_NE(told.find("2개 객체의 속성을 기록했고, 1개 객체는 기록하지 않았습니다."), std::string::npos) << told;
    EXPECT_NE(told.find("'P-017'"), std::string::npos) << told;
    EXPECT_EQ(told.find("완료"), std::string::npos) << told;
}

// A sheet whose cells are all text (the header row looks like data) still has its first
// row as the column names: its rows are stored.
TEST_F(WorkbookImportTest, ASheetOfTextCellsOnlyReadsItsFirstRowAsTheHeader)
{
    WriteWorkbook(m_book, {{"A001",
                            {{"ID", OFTString}, {"NAME", OFTString}, {"KIND", OFTString}},
                            {{"17", "Han", "river"}, {"18", "Geum", "stream"}}}});
    const CMXEntity* first = AddBox(m_data, m_nTarget, 0, 0, 10, 10);
    const CMXEntity* second = AddBox(m_data, m_nTarget, 20, 0, 30, 10);
    AddText(m_data, m_nLabels, "17", 5, 5);
    AddText(m_data, m_nLabels, "18", 25, 5);
    ASSERT_EQ(m_insert.RunExcel(m_book), 1);
    EXPECT_EQ(Value(first->m_nId, "NAME"), "Han");
    EXPECT_EQ(Value(first->m_nId, "KIND"), "river");
    EXPECT_EQ(Value(second->m_nId, "NAME"), "Geum");
    // ROAD and B002 have no sheet in this workbook, and that alone does not keep the run from
    // being reported as complete.
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"속성입력을 완료하였습니다!"});
}

TEST_F(WorkbookImportTest, NumberKeyColumnAndMissingWorkbook)
{
    // The key cells are numbers here and the label is text, so "17" must match by value. The row
    // of 5 comes first to show that the match is not simply the first row.
    WriteWorkbook(m_book, {{"A001", {{"ID", OFTInteger}, {"NAME", OFTString}}, {{"5", "five"}, {"17", "seventeen"}}}});
    const CMXEntity* polygon = AddBox(m_data, m_nTarget, 0, 0, 10, 10);
    AddText(m_data, m_nLabels, "17", 5, 5);
    ASSERT_EQ(m_insert.RunExcel(m_book), 1);
    EXPECT_EQ(Value(polygon->m_nId, "NAME"), "seventeen");

    // Drops the message of the first run, so that the comparison below sees the failure alone.
    m_prompts.Clear();
    EXPECT_EQ(m_insert.RunExcel(Path("none.xlsx")), 0);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Excel 파일연결을 실패하였습니다."});
    // A workbook that cannot be opened leaves no error file behind.
    EXPECT_FALSE(std::filesystem::exists(Path("none.xerr")));
}

// A shapefile map's CP949 .dbf: a value with a character CP949 has no code for (an
// emoji, 丨) is refused by the user-defined run, the define table (a fixed value or a text
// lying on the entity) and the workbook alike, with the message naming the layer, the
// field and the character; the file keeps its bytes.
TEST_F(WorkbookImportTest, CharactersACp949DbfLacksAreRefusedByEveryRunAndTheFileStays)
{
    const CMXEntity* box = AddBox(m_data, m_nTarget, 0, 0, 10, 10);
    const std::string dbf = Path("A001.dbf");
    DBFHandle h = DBFCreate(dbf.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "NAME", FTString, 20, 0);
    // Runs up to and including the box's id, because a record of this store is found by the
    // entity's id. With one row fewer the box would have no record to refuse a value for.
    for (int r = 0; r <= box->m_nId; ++r)
        DBFWriteStringAttribute(h, r, 0, "old");
    DBFClose(h);
    CMXDBEngine dbase;
    dbase.m_nKind = MX_DBKIND_DBASE;
    dbase.m_strPath = dbf;
    // From here the runs write to the .dbf instead of the fixture's table engine.
    m_insert.m_pDBEngine = &dbase;
    // The literal is split because "b" is a hex digit: written together, \x80b would be read as a
    // single escape.
    const std::string emoji = "a\xF0\x9F\x98\x80"
                              "b";
    const std::string line = "\xE4\xB8\xA8";
    AddText(m_data, m_nTexts, emoji.c_str(), 5, 5);
    AddText(m_data, m_nLabels, "17", 5, 5);
    WriteWorkbook(m_book, {{"A001", {{"ID", OFTString}, {"NAME", OFTString}}, {{"17", emoji}}}});
    // Taken after the preparations and before the first run, so any difference later comes from
    // the runs.
    const std::string before = ReadBytes(dbf);
    // The four ways a value can reach the table. The expected code is that of the refused
    // character: the bytes F0 9F 98 80 are U+1F600 and E4 B8 A8 are U+4E28.
    const struct
    {
        const char* what;
        std::function<void()> run;
        const char* code;
    } runs[] = {
        {"user defined, fixed",
         [&] {
             m_insert.RunUserDefined(Layer(m_nTarget), {{"NAME", "FIXED", emoji}});
         },
         "U+1F600"},
        {"user defined, a text on the entity",
         [&] {
             m_insert.RunUserDefined(Layer(m_nTarget), {{"NAME", "OTHER_TEXT", "2112"}});
         },
         "U+1F600"},
        {"define table",
         [&] {
             m_insert.RunDefineTable({{"A001", "2111", "NAME", "FIXED", line}});
         },
         "U+4E28"},
        {"workbook", [&] { m_insert.RunExcel(m_book); }, "U+1F600"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        m_prompts.Clear();
        r.run();
        ASSERT_FALSE(m_prompts.ShownTexts().empty());
        const std::string told = m_prompts.ShownTexts().back();
        for (const std::string part : {"레이어 'A001'", "'NAME'", r.code, "기록하지 않았습니다"})
            EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
        // Checked after each run, so a refusal that came too late, after part of the file was
        // written, would be caught with the run that caused it.
        EXPECT_EQ(ReadBytes(dbf), before) << "the file as it was";
    }
    std::int16_t nFound = 0;
    // Reads through the engine as well as from the file, so a refused value held in memory would
    // be noticed too.
    EXPECT_EQ(dbase.GetValueByName(nFound, dbf, box->m_nId, "NAME"), "old");
}

// ---- River attributes ---------------------------------------------------------------------

// User layers E001 and E003 (river polygons), E002 (centre lines, layer 2115) and E010
// (flow lines), each with a table holding 이름, 별칭 and 하천코드.
class RiverAttributeCopyTest : public DatabaseFileTest
{
protected:
    // The table E010 is left out on purpose: one test makes it complete through CreateFlowTable,
    // another makes it without one of the fields.
    RiverAttributeCopyTest()
    {
        m_nE001 = AddLayer(m_data, *AddGroup(m_data, "E001"), "1111")->m_nLayerId;
        m_nE003 = AddLayer(m_data, *AddGroup(m_data, "E003"), "1113")->m_nLayerId;
        m_nCentre = AddLayer(m_data, *AddGroup(m_data, "E002"), "2115")->m_nLayerId;
        m_nFlow = AddLayer(m_data, *AddGroup(m_data, "E010"), "3110")->m_nLayerId;
        m_engine.m_nKind = MX_DBKIND_ZRA;
        for (const char* table : {"E001", "E002", "E003"})
            m_engine.CreateTable(table, {"ID", "이름", "별칭", "하천코드", "UFID"},
                                 {"long", "string", "string", "string", "string"});
        m_insert.m_pDBEngine = &m_engine;
        m_insert.m_pVectorEngine = &m_data;
    }
    void SetUp() override
    {
        DatabaseFileTest::SetUp();
        m_data.m_pszFilePath = Path("river.zrm");
    }
    void CreateFlowTable()
    {
        m_engine.CreateTable("E010", {"ID", "이름", "별칭", "하천코드", "UFID"},
                             {"long", "string", "string", "string", "string"});
    }
    // The record's alias and code are the same for each line, so the tests tell their sources
    // apart by the name alone.
    CMXLine* CentreLine(const char* pszName, std::initializer_list<XY> points)
    {
        CMXLine* line = AddLine(m_data, m_nCentre, points);
        m_engine.InsertRecord("E002", line->m_nId, {std::to_string(line->m_nId), pszName, "alias", "R1", ""});
        return line;
    }
    // The value "U1" in UFID is never copied from a centre line. If it is still there after a
    // copy, the record was updated in place.
    template <class E> E* WithRecord(const char* table, E* entity)
    {
        m_engine.InsertRecord(table, entity->m_nId, {std::to_string(entity->m_nId), "", "", "", "U1"});
        return entity;
    }
    std::string Value(const char* table, int nId, const char* field)
    {
        std::int16_t nFound = 0;
        return m_engine.GetValueByName(nFound, table, nId, field);
    }
    // Compares whole lines, so the spacing and punctuation of a message count as well.
    bool Logged(const std::string& line) const
    {
        return std::find(m_insert.m_log.begin(), m_insert.m_log.end(), line) != m_insert.m_log.end();
    }

    CMXScriptedPrompts m_prompts;
    CMXVectorEngine m_data;
    CMXDBEngine m_engine;
    CMXDBAttributeAutoInsertion m_insert;
    short m_nE001 = 0, m_nE003 = 0, m_nCentre = 0, m_nFlow = 0;
};

// The number of centre lines found in a polygon decides. One gives its name. Of three, a name that
// occurs twice wins, as with A, B, B; with A, B, C the field stays empty and two lines are logged.
// Four leave an E001 polygon empty, while an E003 polygon takes the first. The groups lie 100
// apart so that they cannot mix.
TEST_F(RiverAttributeCopyTest, NamesFollowTheCandidateRules)
{
    CentreLine("Han", {{5, 5}, {50, 50}}); // one vertex inside polygon one
    auto* one = WithRecord("E001", AddBox(m_data, m_nE001, 0, 0, 10, 10));
    CentreLine("A", {{105, 5}, {106, 5}});
    auto* b = CentreLine("B", {{105, 6}, {106, 6}});
    CentreLine("B", {{105, 7}, {106, 7}});
    auto* abb = WithRecord("E001", AddBox(m_data, m_nE001, 100, 0, 110, 10));
    CentreLine("A", {{205, 5}, {206, 5}});
    CentreLine("B", {{205, 6}, {206, 6}});
    CentreLine("C", {{205, 7}, {206, 7}});
    auto* abc = WithRecord("E001", AddBox(m_data, m_nE001, 200, 0, 210, 10));
    auto* firstOfFour = CentreLine("W", {{305, 5}, {306, 5}});
    // Three lines named X outnumber the one named W, yet E003 is expected to take W: with four
    // candidates the order decides, not the majority.
    for (int i = 6; i < 9; ++i)
        CentreLine("X", {{305, double(i)}, {306, double(i)}});
    auto* fourIn1 = WithRecord("E001", AddBox(m_data, m_nE001, 300, 0, 310, 10));
    auto* fourIn3 = WithRecord("E003", AddBox(m_data, m_nE003, 300, 0, 310, 10));
    auto* none = WithRecord("E001", AddBox(m_data, m_nE001, 900, 900, 910, 910));
    // Covers the same ground as the first polygon and so contains "Han", but has no record to
    // write it to; the missing record is logged instead.
    auto* noRecord = AddBox(m_data, m_nE001, 0, 0, 10, 10);
    const CMXEntity* notPolygon = AddLine(m_data, m_nE001, {{0, 0}, {1, 1}});

    m_insert.OnCopyRiverNames();
    EXPECT_EQ(Value("E001", one->m_nId, "이름"), "Han");
    // Updated in place: the other fields are kept.
    EXPECT_EQ(Value("E001", one->m_nId, "UFID"), "U1");
    EXPECT_EQ(Value("E001", abb->m_nId, "이름"), "B");
    EXPECT_EQ(Value("E001", abc->m_nId, "이름"), "");
    EXPECT_EQ(Value("E001", fourIn1->m_nId, "이름"), "");
    EXPECT_EQ(Value("E003", fourIn3->m_nId, "이름"), "W");
    (void)b;
    (void)firstOfFour;
    const std::string abcPrefix = "Entity ID = " + std::to_string(abc->m_nId);
    EXPECT_TRUE(Logged(abcPrefix + " 같은게 없다.-0-"));
    EXPECT_TRUE(Logged(abcPrefix + " 복사할 엔티티가 존재 하지 않습니다."));
    EXPECT_TRUE(Logged("Entity ID = " + std::to_string(none->m_nId) + " E002를 포함 하고 있지 않다"));
    EXPECT_TRUE(Logged("Entity ID = " + std::to_string(noRecord->m_nId) + "DB RECORD가 존재 하지 않습니다."));
    EXPECT_TRUE(Logged("Entity ID = " + std::to_string(notPolygon->m_nId) + " 하천 경계가 폴리곤이 아닙니다"));
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"속성 복사 완료"});
    EXPECT_TRUE(std::filesystem::exists(Path("river.err")));
}

// A flow line takes the name, alias and code of the one centre line it matches, whichever way it
// was drawn. No match and more than one match both leave the fields as they were, each with its
// own log line.
TEST_F(RiverAttributeCopyTest, FlowLinesMatchEndToEndAndCopyThreeFields)
{
    CreateFlowTable();
    CentreLine("Han", {{0, 0}, {10, 0}, {20, 5}});
    // Two equal lines with equal names: the match is still ambiguous, so nothing is copied even
    // though either would give the same values.
    CentreLine("Twin", {{100, 0}, {110, 0}});
    CentreLine("Twin", {{100, 0}, {110, 0}});
    auto* reversed = WithRecord("E010", AddLine(m_data, m_nFlow, {{20.000001, 5}, {10, 0}, {0, 0}}));
    // Shares the first two vertices with "Han" and then ends elsewhere, at (15, 9), and is still
    // expected to match.
    auto* partial = WithRecord("E010", AddLine(m_data, m_nFlow, {{0, 0}, {10, 0}, {15, 9}}));
    auto* twice = WithRecord("E010", AddLine(m_data, m_nFlow, {{100, 0}, {110, 0}}));
    // Its far end meets "Han" at (20, 5), but its start is 0.00001 off, and one common end is not
    // enough.
    auto* close = WithRecord("E010", AddLine(m_data, m_nFlow, {{0.00001, 0}, {20, 5}}));
    m_insert.OnCopyFlow();
    for (const CMXEntity* flow : {(const CMXEntity*)reversed, (const CMXEntity*)partial}) {
        EXPECT_EQ(Value("E010", flow->m_nId, "이름"), "Han");
        EXPECT_EQ(Value("E010", flow->m_nId, "별칭"), "alias");
        EXPECT_EQ(Value("E010", flow->m_nId, "하천코드"), "R1");
        EXPECT_EQ(Value("E010", flow->m_nId, "UFID"), "U1");
    }
    EXPECT_EQ(Value("E010", twice->m_nId, "이름"), "");
    EXPECT_EQ(Value("E010", close->m_nId, "이름"), "");
    EXPECT_TRUE(Logged("Entity ID = " + std::to_string(twice->m_nId) +
                       " 하천 중심선과 흐름 데이터가 맞지 않아 처리 하지 못함"));
    EXPECT_TRUE(Logged("Entity ID = " + std::to_string(close->m_nId) + "일치하는 데이터 없음"));
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"흐름 속성 복사 완료"});
}

TEST_F(RiverAttributeCopyTest, MissingFieldIsReportedAndTheOthersCopied)
{
    // The table lacks 별칭, one of the three copied fields. The copy must go on with the other two
    // and name the absent field in the log.
    m_engine.CreateTable("E010", {"ID", "이름", "하천코드"}, {"long", "string", "string"});
    CentreLine("Han", {{0, 0}, {10, 0}});
    auto* flow = AddLine(m_data, m_nFlow, {{0, 0}, {10, 0}});
    m_engine.InsertRecord("E010", flow->m_nId, {std::to_string(flow->m_nId), "", ""});
    m_insert.OnCopyFlow();
    EXPECT_EQ(Value("E010", flow->m_nId, "이름"), "Han");
    EXPECT_EQ(Value("E010", flow->m_nId, "하천코드"), "R1");
    EXPECT_TRUE(Logged("Entity ID = " + std::to_string(flow->m_nId) + " DB에 필드 명이 존재 하지 않습니다. (별칭)"));
}

TEST_F(RiverAttributeCopyTest, MissingLayersStopTheCopy)
{
    CMXVectorEngine empty;
    // The tables are still in place; just the layers are gone. Each of the two calls must stop
    // with its own message, before it looks for any entity.
    m_insert.m_pVectorEngine = &empty;
    m_insert.OnCopyRiverNames();
    m_insert.OnCopyFlow();
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"대상이나 원본 레이어가 존재 하지 않습니다",
                                                                "대상이나 원본 레이어가 존재 하지 않습니다"}));
}

} // namespace
