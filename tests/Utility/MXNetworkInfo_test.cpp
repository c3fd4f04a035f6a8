// The line network of a user layer: which lines touch each line's start and end, the
// rebuild, and the display that marks them without touching any entity's style.
#include "../Vector/PickTestSupport.h"

#include "Platform/Prompt.h"
#include "Utility/MXNetworkInfo.h"
#include "Utility/MXNetworkViewTool.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ids = std::vector<std::string>;

// Checks how the lines of one user layer are linked where their ends meet, and two displays that
// use those links. The fixture draws lines into a group, Build turns them into records, and each
// record names its neighbours by entity id written as text, the form made here. The highlight
// display lists the neighbours of a picked line as marks. The order tool writes letters at the
// line ends in a layer of its own and reverses a line on a second click. Lines are drawn before
// Build, which makes the records.
std::string IdOf(const CMXEntity* entity)
{
    return std::to_string(entity->m_nId);
}

class Network : public ::testing::Test
{
protected:
    Network()
    {
        m_pDataSet = AddDataSet(m_sets);
        m_pRoads = AddGroup(*m_pDataSet, "road");
        m_pLayer = AddLayer(*m_pDataSet, *m_pRoads, "centre");
        // This points at the data set's own list, so a group added later, such as "river", is
        // found by the next Build without setting it again.
        m_info.m_pUserLayerList = &m_pDataSet->m_mxUserLayerList;
    }
    CMXEntity* Line(const std::vector<CMXVertex>& vertices)
    {
        // The layer id puts the line into the network; tests that want a line outside it call
        // AddLineThrough without one.
        return AddLineThrough(*m_pDataSet, vertices, m_pLayer->m_nLayerId);
    }

    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUserLayer* m_pRoads = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
    CMXNetworkInfo m_info;
    CMXScriptedPrompts m_prompts;
};

} // namespace

TEST_F(Network, LinksAtStartAndEnd)
{
    // a, b, c meet at (10, 10) within 0.01; d starts 0.02 away from it; e is closed and
    // a line f touches its start.
    CMXEntity* a = Line({{0, 0, 0}, {10, 10, 0}});
    // Each pair has to meet on its own: a and b are about 0.0057 apart, a and c 0.004, b and c
    // about 0.0089.
    CMXEntity* b = Line({{20, 0, 0}, {10.004, 10.004, 0}});
    CMXEntity* c = Line({{10, 9.996, 0}, {10, 20, 0}});
    CMXEntity* d = Line({{10.02, 10, 0}, {30, 30, 0}});
    CMXEntity* e = Line({{50, 50, 0}, {60, 50, 0}, {50, 60, 0}, {50, 50, 0}});
    CMXEntity* f = Line({{50, 50, 0}, {40, 40, 0}});
    // The point sits exactly on the start of a, yet it must give neither a link nor a seventh
    // record.
    AddPointAt(*m_pDataSet, 0, 0, m_pLayer->m_nLayerId);
    // Another group's line at the meeting point is not part of the network.
    AddLineThrough(*m_pDataSet, {{10, 10, 0}, {0, 20, 0}});

    // The layer name is the text before "(" without its trailing blank, and "ROAD" finds the group
    // "road", so case does not matter.
    EXPECT_EQ(m_info.Build("ROAD ( 도로 )"), 0);
    EXPECT_EQ(m_info.GetLayerName(), "ROAD");
    ASSERT_EQ(m_info.GetRecordCount(), 6);
    // The closed line e does not list itself, and f names e once although both ends of e touch it.
    const struct Case
    {
        const CMXEntity* line;
        Ids start;
        Ids end;
    } cases[] = {
        {a, {}, {IdOf(b), IdOf(c)}}, {b, {}, {IdOf(a), IdOf(c)}}, {c, {IdOf(a), IdOf(b)}, {}}, {d, {}, {}},
        {e, {IdOf(f)}, {IdOf(f)}},   {f, {IdOf(e)}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(IdOf(k.line));
        const CMXNetworkRecord* record = m_info.FindRecordById(IdOf(k.line));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_arrStartLinks, k.start);
        EXPECT_EQ(record->m_arrEndLinks, k.end);
    }
    int which = 0;
    // The point is 0.005 from the end of d at (30, 30), inside the tolerance; 2 reports that the
    // end was hit.
    EXPECT_EQ(m_info.FindRecordByEndPoint(30, 30.005, which), m_info.FindRecordById(IdOf(d)));
    EXPECT_EQ(which, 2);

    // Rebuilding with another layer replaces every record; a text without "(" finds none.
    CMXUserLayer* river = AddGroup(*m_pDataSet, "river");
    CMXEntity* g = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {1, 0, 0}}, AddLayer(*m_pDataSet, *river, "r")->m_nLayerId);
    m_info.Clear();
    m_info.Build("river ( 하천 )");
    ASSERT_EQ(m_info.GetRecordCount(), 1);
    EXPECT_NE(m_info.FindRecordById(IdOf(g)), nullptr);
    EXPECT_EQ(m_info.FindRecordById(IdOf(a)), nullptr);
    m_info.Clear();
    m_info.Build("road");
    EXPECT_EQ(m_info.GetRecordCount(), 0);
}

TEST_F(Network, HighlightMarksIdsAndLeavesStylesAlone)
{
    CMXEntity* a = Line({{0, 0, 0}, {10, 0, 0}});
    CMXEntity* b = Line({{10, 0, 0}, {20, 0, 0}});
    CMXEntity* c = Line({{0, 0, 0}, {0, 10, 0}});
    // This line is in no layer of the "road" group, so it gets no record and the highlight further
    // down fails with a message.
    CMXEntity* lone = AddLineThrough(*m_pDataSet, {{100, 100, 0}, {101, 100, 0}});
    // b has its own colour and c follows its layer, so a highlight that switched either flag would
    // be noticed.
    b->m_crLineColor = 0x010203;
    b->SetByLayer(false);
    c->SetByLayer(true);
    m_info.Build("road ( x )");

    CMXNetworkDisplay display;
    display.Attach(m_pDataSet, &m_info, nullptr);
    CMXCursorList picked;
    picked.AddTail(a);
    EXPECT_TRUE(display.Highlight(picked, 3));
    // Neighbours at the start come before those at the end: c touches a at (0, 0), b touches it at
    // (10, 0). The picked line itself gets no mark.
    ASSERT_EQ(display.GetMarks().size(), 2u);
    EXPECT_EQ(display.GetMarks()[0].nId, c->m_nId);
    EXPECT_EQ(display.GetMarks()[0].crColor, CMXNetworkDisplay::kStartColor);
    EXPECT_EQ(display.GetMarks()[1].nId, b->m_nId);
    EXPECT_EQ(display.GetMarks()[1].crColor, CMXNetworkDisplay::kEndColor);
    EXPECT_EQ(b->m_crLineColor, 0x010203u);
    EXPECT_FALSE(b->IsByLayer());
    EXPECT_TRUE(c->IsByLayer());
    display.Reset();
    EXPECT_TRUE(display.GetMarks().empty());
    EXPECT_FALSE(b->IsByLayer());

    picked.RemoveAll();
    picked.AddTail(lone);
    EXPECT_FALSE(display.Highlight(picked, 3));
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Network 정보를 가지고 있지 않습니다!"});
}

TEST_F(Network, OrderToolShowsDirectionsAndReversesKeepingIdAndUfid)
{
    CMXEntity* a = Line({{0, 0, 0}, {10, 0, 0}});
    Line({{10, 0, 0}, {20, 0, 0}});
    Line({{10, 0, 0}, {10, 10, 0}});
    a->m_strUFID = "UFID-A";
    a->m_crLineColor = 0x0000FF;
    auto* style = new CMXTextStyle;
    style->SetStyleName("s");
    m_pDataSet->AddTextStyle(style);
    m_info.Build("road ( x )");
    CMXUndoManager undo;
    undo.m_pMapFileSet = &m_sets;

    CMXNetworkViewTool tool;
    ASSERT_EQ(tool.Init(m_pDataSet, &m_info, &undo), 1);
    CMXSystemLayer* layer = tool.GetLayer();
    ASSERT_NE(layer, nullptr);
    // The tool puts its layer into the group that the network was built from.
    EXPECT_EQ(layer->m_nUserLayerId, m_pRoads->m_nLayerId);
    EXPECT_STREQ(layer->m_pszName.c_str(), "NETWORK");
    auto texts = [&] {
        std::vector<std::string> all;
        // The cast holds only while the layer contains nothing but texts.
        for (const CMXEntity* entity : layer->m_mxEntityList)
            all.push_back(static_cast<const CMXText*>(entity)->m_pszText);
        return all;
    };
    // Each of the three lines gives one pair; the marks of a clicked line use capitals, which
    // keeps them apart from these.
    EXPECT_EQ(texts(), (std::vector<std::string>{"s", "e", "s", "e", "s", "e"}));
    const auto* firstStart = static_cast<const CMXText*>(layer->m_mxEntityList.GetAt(0));
    EXPECT_EQ(firstStart->m_crLineColor, CMXNetworkViewTool::kStartColor);
    EXPECT_EQ(firstStart->m_byAlignment, 0x80);
    EXPECT_FALSE(firstStart->IsByLayer());

    // First click marks the ends, a second click on a marked line reverses it.
    CMXCursorList picked;
    picked.AddTail(a);
    EXPECT_TRUE(tool.OnClick(picked));
    EXPECT_EQ(tool.GetMarkState(), 1);
    const auto* start = static_cast<const CMXText*>(m_pDataSet->FindEntityById(tool.GetStartMarkId()));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->m_pszText, "S");
    EXPECT_EQ(start->m_vtInsertion.x, 0);
    // The id is kept because the reversal puts a new entity in the place of a; from then on only
    // the id leads to the current line.
    const int nId = a->m_nId;
    EXPECT_TRUE(tool.OnClick(picked));
    const auto* reversed = static_cast<const CMXLine*>(m_pDataSet->FindEntityById(nId));
    ASSERT_NE(reversed, nullptr);
    EXPECT_NE(reversed, a);
    EXPECT_EQ(Contents(reversed->m_mxVertices), (std::vector<CMXVertex>{{10, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(reversed->m_strUFID, "UFID-A");
    EXPECT_EQ(reversed->m_crLineColor, 0x0000FFu);
    EXPECT_EQ(reversed->m_nLayerId, m_pLayer->m_nLayerId);
    // The start mark now stands on the new first vertex, x = 10. It is still in the data set
    // although the state is back to 0, so the state, not the letters, decides what a right click
    // does.
    EXPECT_EQ(static_cast<const CMXText*>(m_pDataSet->FindEntityById(tool.GetStartMarkId()))->m_vtInsertion.x, 10);
    EXPECT_EQ(tool.GetMarkState(), 0);
    // The replaced line lives on in the history.
    ASSERT_EQ(undo.GetUndoList().size(), 1u);

    // Right click with nothing marked does nothing; after marking it takes the marks.
    EXPECT_FALSE(tool.OnRightClick());
    // The list still holds a, which is no longer the data set's line, so the current one has to be
    // fetched by id.
    picked.RemoveAll();
    picked.AddTail(m_pDataSet->FindEntityById(nId));
    tool.OnClick(picked);
    // Counted after the click, so the two texts that go are the marks at both ends and the
    // direction letters stay.
    const int nMarks = layer->m_mxEntityList.GetCount();
    EXPECT_TRUE(tool.OnRightClick());
    EXPECT_EQ(layer->m_mxEntityList.GetCount(), nMarks - 2);

    // Ending the tool takes the layer away; undo gives the line its old direction.
    EXPECT_TRUE(tool.RemoveLayer());
    EXPECT_EQ(m_pDataSet->FindSystemLayerByName("NETWORK"), nullptr);
    undo.Undo();
    // Undo brings back the same object, not a copy, and works although the tool's layer is already
    // gone.
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), a);
    undo.Clear();

    // A network whose user layer is gone draws nothing.
    CMXNetworkInfo other;
    // The name is set by hand without a Build; it matches no group, so Init returns 0 instead of
    // 1.
    other.m_strLayerName = "gone";
    CMXNetworkViewTool none;
    EXPECT_EQ(none.Init(m_pDataSet, &other, &undo), 0);
}
