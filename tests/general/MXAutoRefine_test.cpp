// Auto Refine: reading the token stream of a table, and restyling layers with it,
// including the undoable replacement of lines and polygons by user-style lines.
#include "../Vector/PickTestSupport.h"

#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXUndoManager.h"
#include "general/MXAutoRefine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The parser wants this exact text on the first line that is not blank, so the tables that must
// load start with it.
const std::string kHeader = std::string(MX_AUTO_REFINE_HEADER) + "\r\n";

// Keeps a field that was given apart from one the row never reached: a given field is quoted, even
// when empty, and a missing one shows as a bare dash.
std::string Optional(const std::optional<std::string>& text)
{
    return text ? "'" + *text + "'" : "-";
}

// A row as one line: name|view|fill|fill colour|line colour|line type|line width.
std::string Describe(const CMXAutoRefineRow& row)
{
    char colours[32];
    // Six hex digits per colour show the byte order: red sits in the lowest byte, so the
    // components 1 2 3 print as 030201 and 255 0 0 as 0000FF.
    std::snprintf(colours, sizeof colours, "%06X|%06X", row.m_crFill, row.m_crLine);
    return row.m_strLayerName + "|" + Optional(row.m_strView) + "|" + Optional(row.m_strFill) + "|" + colours + "|" +
           Optional(row.m_strLineType) + "|" + Optional(row.m_strLineWidth);
}

// Each call parses into a fresh list, so no rows carry over between cases. Pass pbRead to learn
// whether the header was accepted, since an empty result alone also fits a table that has only its
// header.
std::vector<std::string> Parse(const std::string& text, bool* pbRead = nullptr)
{
    CMXAutoRefineRowList rows;
    const bool bRead = MXParseAutoRefineTable(text, rows);
    if (pbRead)
        *pbRead = bRead;
    std::vector<std::string> described;
    for (int i = 0; i < rows.GetCount(); ++i)
        described.push_back(Describe(*rows.GetAt(i)));
    return described;
}

// A row takes eleven tokens: name, view, fill, three fill components, three line components, line
// type and width. Line ends separate tokens just as spaces do, so a row may span several lines or
// share one.
TEST(AutoRefineTable, ReadsTokensInGroupsOfElevenWhateverTheLineBreaks)
{
    const std::vector<std::string> kRoadAndRiver = {"road|'ON'|'off'|030201|060504|'DASH'|'3'",
                                                    "river|'on'|'ON'|0000FF|FF0000|'Rail'|'12'"};
    // In the tab case "road\tON" is one token, so "off" becomes the view, 1 the fill, 2 3 4 the
    // fill colour and 5 6 DASH the line colour. DASH reads as 0, which gives 000605. The 3 lands
    // in the line type and nothing is left for the width. In the component case 256 wraps to 00,
    // -1 to FF, and 12abc stops at 12, which is 0C.
    const struct
    {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
    } cases[] = {
        {"one row per line", kHeader + "road ON off 1 2 3 4 5 6 DASH 3\r\nriver on ON 255 0 0 0 0 255 Rail 12\r\n",
         kRoadAndRiver},
        {"rows split over lines",
         kHeader + "road ON\noff 1 2\r\n3 4 5 6\rDASH\n\n3 river on ON 255\n0 0 0 0 255 Rail   12", kRoadAndRiver},
        {"both rows on one line, LF only",
         "\n\n" + std::string(MX_AUTO_REFINE_HEADER) +
             "\nroad ON off 1 2 3 4 5 6 DASH 3 river on ON 255 0 0 0 0 255 Rail 12",
         kRoadAndRiver},
        // A tab joins its neighbours into one token, so the fields slide by one.
        {"tabs are not separators",
         kHeader + "road\tON off 1 2 3 4 5 6 DASH 3",
         {"road\tON|'off'|'1'|040302|000605|'3'|-"}},
        // Components keep their lowest 8 bits, read as atoi reads them.
        {"colour components", kHeader + "a x y 256 -1 12abc +7 x 1e3 SOLID 2", {"a|'x'|'y'|0CFF00|010007|'SOLID'|'2'"}},
        {"an incomplete last row keeps its fields",
         kHeader + "road ON off 1 2 3 4 5 6 DASH 3 lake ON on 9 9",
         {"road|'ON'|'off'|030201|060504|'DASH'|'3'", "lake|'ON'|'on'|000000|000000|-|-"}},
        {"header alone", kHeader, {}},
    };
    // The incomplete "lake" row has only two fill components, 9 and 9. Its colour stays 000000,
    // because the parser takes a colour only when all three components are there.
    for (const auto& each : cases) {
        // Starts as the opposite of the expected result, so the check below fails unless the
        // parser reports success.
        bool bRead = false;
        EXPECT_EQ(Parse(each.text, &bRead), each.rows) << each.name;
        EXPECT_TRUE(bRead) << each.name;
    }
}

// The header comparison is exact: a trailing space, another title or lower-case letters refuse the
// whole table, as does text without any line that is not blank. Rows after a refused header are
// not read.
TEST(AutoRefineTable, RefusesAnotherFirstLineWithoutRows)
{
    for (const std::string& text :
         {std::string(""), std::string("\r\n\r\n"), std::string(MX_AUTO_REFINE_HEADER) + " \r\nroad ON",
          std::string("## Mirox V2.0 Symbol Table ##\nroad ON"),
          std::string("## mirox v2.0 auto refine table ##\nx")}) {
        bool bRead = true;
        EXPECT_TRUE(Parse(text, &bRead).empty()) << text;
        EXPECT_FALSE(bRead) << text;
    }
}

TEST(AutoRefineTable, LoadsAFileAndTellsAMissingOneApart)
{
    const std::string path = ::testing::TempDir() + "autorefine_load.tbl";
    {
        // Binary mode keeps the "\r\n" of the table as written; text mode on Windows would turn it
        // into "\r\r\n".
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string text = kHeader + "road ON off 1 2 3 4 5 6 DASH 3\r\n";
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    CMXAutoRefineRowList rows;
    EXPECT_EQ(MXLoadAutoRefineTable(path, rows), MXRuleTableLoad::Loaded);
    EXPECT_EQ(rows.GetCount(), 1);
    EXPECT_EQ(MXLoadAutoRefineTable(path + ".none", rows), MXRuleTableLoad::CannotOpen);
    // A failed open leaves the caller's list as it was: the row from the first load is still
    // there.
    EXPECT_EQ(rows.GetCount(), 1);
    std::remove(path.c_str());
}

// One data set whose single prepared layer, "Road", starts with known colours and the by-layer
// flag set, plus a user line style "Rail". The tables write the layer name in other cases, so they
// also show that layer names match whatever their case.
class AutoRefineApply : public ::testing::Test
{
protected:
    AutoRefineApply()
    {
        m_pDataSet = AddDataSet(m_sets);
        m_pRoad = m_pDataSet->FindSystemLayerById(FirstLayerId(*m_pDataSet));
        m_pRoad->SetName("Road");
        m_pRoad->m_crFillColor = 0x00AA00;
        m_pRoad->m_crLineColor = 0x0000AA;
        m_pRoad->SetByLayer(true);
        auto* rail = new CMXUserLineStyle;
        rail->m_pszName = "Rail";
        m_pDataSet->AddUserLineStyle(rail);
        // The id is read only after the style has been added to the data set; the tests compare
        // against it rather than a fixed number.
        m_nRail = rail->m_nLineStyleId;
        m_undo.m_pMapFileSet = &m_sets;
    }
    // The body runs before any member is destroyed, so the history is emptied while the map file
    // set it points to still exists.
    ~AutoRefineApply() override { m_undo.Clear(); }

    // Puts the header in front of the rows, so callers pass rows only. The result is 1 for a row
    // that names the layer and 0 for one that names an unknown layer.
    int Apply(const std::string& table)
    {
        CMXAutoRefineRowList rows;
        EXPECT_TRUE(MXParseAutoRefineTable(kHeader + table, rows));
        return MXApplyAutoRefine(*m_pDataSet, rows, &m_undo);
    }
    std::vector<CMXEntity*> Entities() const { return Items(m_pRoad->m_mxEntityList); }
    // Clears the by-layer flag, so that a test can tell when applying a table has set it.
    static CMXEntity* Plain(CMXEntity* entity)
    {
        entity->SetByLayer(false);
        return entity;
    }

    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pRoad = nullptr;
    std::int16_t m_nRail = 0;
    CMXUndoManager m_undo;
};

TEST_F(AutoRefineApply, SetsTheLayerFromItsRowAndSkipsUnknownLayers)
{
    const struct
    {
        const char* view;
        int bOn;
    } cases[] = {{"ON", 1}, {"on", 1}, {"On", 1}, {"oN", 1}, {"ONE", 0}, {"off", 0}, {"1", 0}};
    for (const auto& each : cases) {
        // Starts from the opposite state, so a row that left the layer alone would fail the check.
        // The same word serves as view and fill: only "on" in any case switches them on, while
        // "ONE" and "1" switch them off.
        m_pRoad->m_bOn = 1 - each.bOn;
        EXPECT_EQ(Apply(std::string("road ") + each.view + " " + each.view + " 1 2 3 4 5 6 dash_dot 7"), 1);
        EXPECT_EQ(m_pRoad->m_bOn, each.bOn) << each.view;
        EXPECT_EQ(m_pRoad->IsFillPolygon(), each.bOn == 1) << each.view;
    }
    EXPECT_EQ(m_pRoad->m_crFillColor, 0x030201u);
    EXPECT_EQ(m_pRoad->m_crLineColor, 0x060504u);
    EXPECT_EQ(m_pRoad->m_nLineType, 3);
    EXPECT_EQ(m_pRoad->m_nLineWidth, 7);
    EXPECT_FALSE(m_pRoad->IsByLayer());

    // Black counts as not given; a short row changes only what it has.
    EXPECT_EQ(Apply("ROAD x x 0 0 0 0 0 0"), 1);
    EXPECT_EQ(m_pRoad->m_crFillColor, 0x030201u);
    EXPECT_EQ(m_pRoad->m_crLineColor, 0x060504u);
    EXPECT_EQ(m_pRoad->m_nLineType, 3);
    EXPECT_EQ(m_pRoad->m_nLineWidth, 7);

    // A table that names no layer of the map changes nothing and leaves no step.
    m_pDataSet->m_bModified = 0;
    // The rows applied above have already left steps, so the count is compared with this one and
    // not with zero.
    const std::size_t nSteps = m_undo.GetUndoList().size();
    EXPECT_EQ(Apply("street ON ON 1 1 1 1 1 1 SOLID 1"), 0);
    EXPECT_EQ(m_pDataSet->m_bModified, 0);
    EXPECT_EQ(m_undo.GetUndoList().size(), nSteps);
}

// Here -1 stands for the id of "Rail", which is known only at run time. A name that matches
// nothing gives 0, the same number as SOLID; that includes "rail" and "RAIL", because user styles
// match only in their exact case.
TEST_F(AutoRefineApply, NamesLineTypesBuiltInIgnoringCaseAndUserStylesExactly)
{
    const struct
    {
        const char* text;
        int nNumber;
    } cases[] = {{"SOLID", 0}, {"dash", 1}, {"Dot", 2},  {"dash_dot", 3}, {"DASH_DOT_DOT", 4},
                 {"Rail", -1}, {"rail", 0}, {"RAIL", 0}, {"DASHED", 0},   {"", 0}};
    for (const auto& each : cases)
        EXPECT_EQ(MXAutoRefineLineTypeNumber(*m_pDataSet, each.text), each.nNumber < 0 ? m_nRail : each.nNumber)
            << each.text;
}

TEST_F(AutoRefineApply, BuiltInLineTypeKeepsTheEntitiesAndSetsTheirByLayerFlag)
{
    CMXEntity* line = Plain(AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}}));
    CMXEntity* polygon = Plain(AddPolygonOf(*m_pDataSet, {Square(0, 0, 5, 5)}));
    Apply("road ON ON 1 2 3 4 5 6 DASH 2");
    // The same pointers in the same order: with a built-in line type the entities stay in place
    // and only their flag changes.
    EXPECT_EQ(Entities(), (std::vector<CMXEntity*>{line, polygon}));
    EXPECT_TRUE(line->IsByLayer());
    EXPECT_TRUE(polygon->IsByLayer());
    // The settings alone are a step of the history.
    EXPECT_TRUE(m_undo.CanUndo());
}

// Runs both ways of applying a row: DASH keeps the line and sets its flag, while Rail takes it out
// and puts a new entity in its place. Undo has to reverse either one in a single step.
TEST_F(AutoRefineApply, UndoBringsBackTheLayerSettingsAndTheEntitiesFlagsAndRedoAppliesThemAgain)
{
    for (const char* lineType : {"DASH", "Rail"}) {
        SCOPED_TRACE(lineType);
        // The layer is set again for each line type, because the round before ends with the redone
        // settings. These starting values differ from those in the row, so each setting has
        // something to undo.
        m_undo.Clear();
        m_pRoad->m_bOn = 0;
        m_pRoad->SetFillPolygon(false);
        m_pRoad->m_crFillColor = 0x00AA00;
        m_pRoad->m_crLineColor = 0x0000AA;
        m_pRoad->m_nLineType = 2;
        m_pRoad->m_nLineWidth = 3;
        m_pRoad->SetByLayer(true);
        CMXEntity* point = Plain(AddPointAt(*m_pDataSet, 3, 3));
        CMXEntity* line = Plain(AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}}));
        // Gathers the layer's settings into one list, so that a single comparison covers them all
        // and a failure prints both sides.
        const auto settings = [this] {
            return std::vector<long long>{m_pRoad->m_bOn,         m_pRoad->IsFillPolygon(), m_pRoad->m_crFillColor,
                                          m_pRoad->m_crLineColor, m_pRoad->m_nLineType,     m_pRoad->m_nLineWidth,
                                          m_pRoad->IsByLayer()};
        };
        const std::vector<long long> before = settings();

        Apply(std::string("road ON ON 1 2 3 4 5 6 ") + lineType + " 7");
        const std::vector<long long> applied = settings();
        // Guards the checks below: had the row changed nothing, undo would seem to work without
        // doing anything.
        EXPECT_NE(applied, before);
        EXPECT_TRUE(point->IsByLayer());
        ASSERT_EQ(m_undo.GetUndoList().size(), 1u);

        m_undo.Undo();
        EXPECT_EQ(settings(), before);
        EXPECT_FALSE(point->IsByLayer());
        // In the Rail round the line had left the data set, so finding its id again shows that
        // undo put it back.
        EXPECT_NE(m_pDataSet->FindEntityById(line->m_nId), nullptr);
        EXPECT_FALSE(line->IsByLayer());

        m_undo.Redo();
        EXPECT_EQ(settings(), applied);
        EXPECT_TRUE(point->IsByLayer());
        // The next case starts from an empty layer.
        m_undo.Clear();
        // Entities() returns a copy, so taking entities out of the layer does not disturb the
        // loop. Each one is unlinked before it is destroyed, so the layer never holds a freed
        // pointer.
        for (CMXEntity* entity : Entities()) {
            m_pDataSet->RemoveEntity(entity);
            MXDestroyEntity(entity);
        }
    }
}

// Mixes lines, a point and a polygon with a hole, to show which entities are replaced, in what
// order the new ones are added and what they inherit.
TEST_F(AutoRefineApply, UserStyleTurnsEveryLineAndRingIntoUserStyleLinesAsOneUndoableStep)
{
    CMXEntity* first = Plain(AddLineThrough(*m_pDataSet, {{0, 0, 7}, {10, 0, 8}}));
    CMXEntity* point = Plain(AddPointAt(*m_pDataSet, 3, 3));
    CMXEntity* second = Plain(AddLineThrough(*m_pDataSet, {{0, 5, 1}, {10, 5, 1}, {10, 9, 1}}));
    CMXEntity* holed = Plain(AddPolygonOf(*m_pDataSet, {Square(0, 0, 50, 50), Square(10, 10, 20, 20)}));
    CMXEntity* third = Plain(AddLineThrough(*m_pDataSet, {{1, 1, 0}, {2, 2, 0}}));
    const std::vector<CMXEntity*> before = Entities();

    Apply("road ON ON 0 0 0 0 0 0 Rail 4");

    // Every line is replaced, also those that follow a replaced one.
    const std::vector<CMXEntity*> after = Entities();
    // One point, three lines and two polygon rings make six. The point now comes first because the
    // replaced entities left the list and the new ones were added at its end, in the order of
    // their sources.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[0], point);
    EXPECT_TRUE(point->IsByLayer());
    // A ring of -1 marks a line as the source. Lines made from lines carry
    // MX_FIRST_USER_LINE_STYLE as line type and those made from rings carry the style's own id,
    // yet both name "Rail" in m_nLineStyleId.
    const struct
    {
        CMXEntity* source;
        int nRing;
        int nLineType;
    } expected[] = {{first, -1, MX_FIRST_USER_LINE_STYLE},
                    {second, -1, MX_FIRST_USER_LINE_STYLE},
                    {holed, 0, m_nRail},
                    {holed, 1, m_nRail},
                    {third, -1, MX_FIRST_USER_LINE_STYLE}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        // Must stop the test on a wrong type, because the cast below relies on it.
        ASSERT_EQ(after[i + 1]->GetType(), MX_ENTITY_USER_STYLE_LINE);
        const auto* made = static_cast<const CMXUserStyleLine*>(after[i + 1]);
        std::vector<CMXVertex> vertices;
        // A replaced line hands on its vertices with their z, such as 7 and 8 in the first one,
        // while a line made from a ring has z 0 throughout.
        if (expected[i].nRing < 0) {
            vertices = Contents(static_cast<CMXLine*>(expected[i].source)->m_mxVertices);
        } else {
            vertices = Contents(*static_cast<CMXPolygon*>(expected[i].source)->GetRing(expected[i].nRing));
            for (CMXVertex& v : vertices)
                v.z = 0.0;
        }
        EXPECT_EQ(Contents(made->m_mxVertices), vertices);
        EXPECT_EQ(made->m_nLineStyleId, m_nRail);
        EXPECT_EQ(made->m_nLineType, expected[i].nLineType);
        // This is the layer's fill colour from the fixture, not its line colour 0x0000AA. The row
        // gives black, which counts as not given, so the layer's colour was still in force.
        EXPECT_EQ(made->m_crLineColor, 0x00AA00u);
        EXPECT_EQ(made->m_nLineWidth, 4);
        EXPECT_EQ(made->m_nLayerId, m_pRoad->m_nLayerId);
        EXPECT_TRUE(made->IsByLayer());
        // The replaced entity is kept unchanged for undo.
        EXPECT_FALSE(expected[i].source->IsByLayer());
    }
    EXPECT_EQ(m_pRoad->m_nLineType, m_nRail);
    EXPECT_EQ(m_pRoad->m_nLineWidth, 4);

    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    const CMXUndoRecord& record = *m_undo.GetUndoList().front();
    EXPECT_EQ(record.m_nKind, MX_UNDO_MODIFIED);
    // The polygon is listed once although its two rings became two lines, and the point is absent
    // because it was not replaced.
    EXPECT_EQ(Items(record.m_mxBeforeList), (std::vector<CMXEntity*>{first, second, holed, third}));
    EXPECT_EQ(Items(record.m_mxAfterList), std::vector<CMXEntity*>(after.begin() + 1, after.end()));

    m_undo.Undo();
    std::vector<CMXEntity*> restored = Entities();
    // Undo need not restore the old order within the layer, so both lists are sorted by pointer.
    // Equal lists mean the very same objects came back, not copies.
    std::sort(restored.begin(), restored.end());
    std::vector<CMXEntity*> original = before;
    std::sort(original.begin(), original.end());
    EXPECT_EQ(restored, original);
    m_undo.Redo();
    EXPECT_EQ(Entities().size(), 6u);
    // Redo takes the original line out again, so its id no longer finds anything.
    EXPECT_EQ(m_pDataSet->FindEntityById(first->m_nId), nullptr);
}

TEST_F(AutoRefineApply, WithoutAHistoryTheReplacedEntitiesAreFreed)
{
    AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}});
    CMXAutoRefineRowList rows;
    ASSERT_TRUE(MXParseAutoRefineTable(kHeader + "road ON ON 1 1 1 1 1 1 Rail", rows));
    // Passing null for the history is allowed: the row is still applied and counted, and the line
    // is still replaced.
    EXPECT_EQ(MXApplyAutoRefine(*m_pDataSet, rows, nullptr), 1);
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Entities()[0]->GetType(), MX_ENTITY_USER_STYLE_LINE);
    // No width in the row: the new line and the layer keep what they have.
    EXPECT_EQ(Entities()[0]->m_nLineWidth, 0);
    EXPECT_EQ(m_pRoad->m_nLineWidth, 1);
}

} // namespace
