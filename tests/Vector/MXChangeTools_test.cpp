// The change-height, change-entity-information and change-text tools without a view:
// what each changes on the copies that replace the selected entities, the flag rules of
// the entity-information dialog, and the one undo step each apply records.
#include "PickTestSupport.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXChangeEntityInfo.h"
#include "Vector/Edit/MXChangeHeight.h"
#include "Vector/Edit/MXChangeOptions.h"
#include "Vector/Edit/MXChangeText.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Plays the height field of the dialog. Clearing m_bValid is how a test makes the field refuse its
// content.
struct HeightOptions : IMXChangeHeightOptions
{
    // The height is written even when the field is refused, so a tool that ignored the return
    // value would apply it and fail the refusal checks.
    bool GetHeight(double& dHeight) override
    {
        dHeight = m_dHeight;
        return m_bValid;
    }
    double m_dHeight = 12.5;
    bool m_bValid = true;
};

// Gives colour 0x00FF00, line type 3 and width 5 whatever the flags say. The matrix test expects
// type 0 and width 1 on an unstyled line, so a value taken over without its flag shows up.
struct EntityInfoOptions : IMXChangeEntityInfoOptions
{
    int GetChangeFlags() override { return m_nFlags; }
    int GetByLayerChoice() override { return m_nChoice; }
    short GetLayerNumber() override { return m_nLayer; }
    std::uint32_t GetColor() override { return 0x00FF00; }
    int GetLineType() override { return 3; }
    int GetWidth() override { return 5; }
    // Keeps the whole sequence of calls, not just the last state, so the tests can tell a button
    // that was enabled and then disabled from one that was never touched.
    void EnableApply(bool bEnable) override { m_enabled.push_back(bEnable); }
    int m_nFlags = 0;
    int m_nChoice = MX_BYLAYER_SET;
    short m_nLayer = 0;
    std::vector<bool> m_enabled;
};

struct TextOptions : IMXChangeTextOptions
{
    bool GetChangeFlags(int& nFlags) override
    {
        nFlags = m_nFlags;
        return true;
    }
    short GetTextStyleNumber() override { return m_nStyle; }
    std::uint8_t GetAlignment() override { return m_byAlignment; }
    double GetAngle() override { return m_dAngle; }
    std::string GetText() override { return m_strText; }
    void EnableApply(bool bEnable) override { m_enabled.push_back(bEnable); }
    int m_nFlags = 0;
    short m_nStyle = -1;
    std::uint8_t m_byAlignment = 0;
    double m_dAngle = 0;
    std::string m_strText;
    std::vector<bool> m_enabled;
};

// Builds a map with one active data set and two system layers, and ties the undo manager to it.
// m_undo is declared after m_set, so it is destroyed while the set it points at still exists.
class ChangeTools : public ::testing::Test
{
public:
    ChangeTools()
    {
        m_pDataSet = AddDataSet(m_set);
        // The undo manager is given the set and not the data set itself, so the data set's number
        // is made the active one here, before a test applies or undoes anything.
        m_set.m_nActiveId = m_pDataSet->m_nDataSetId;
        m_undo.m_pMapFileSet = &m_set;
        m_nLayer = FirstLayerId(*m_pDataSet);
        // The second layer hangs under the same user layer as the first. It is the target of the
        // layer moves.
        m_pOther = AddLayer(*m_pDataSet, **m_pDataSet->m_mxUserLayerList.begin(), "other");
    }
    // Width and height are both dSize, so styles of different size give text boxes that can be
    // told apart. The style goes into the data set before AddText reads its number.
    CMXTextStyle* AddStyle(const char* pszName, double dSize)
    {
        auto* style = new CMXTextStyle;
        style->m_pszStyleName = pszName;
        style->m_pszFontName = "굴림체";
        style->m_dWidth = style->m_dHeight = dSize;
        m_pDataSet->AddTextStyle(style);
        return style;
    }
    // The text refers to its style by number. The angle of 30 is there to be seen unchanged in the
    // cases that do not check the angle.
    CMXText* AddText(const CMXTextStyle& style, const char* pszText)
    {
        auto* text = new CMXText;
        text->m_nTextStyleId = style.m_nTextStyleId;
        text->m_pszText = pszText;
        text->m_vtInsertion = CMXVertex(10, 10, 0);
        text->m_nAngle = 30;
        text->m_nLayerId = m_nLayer;
        m_pDataSet->AddEntity(text);
        return text;
    }
    // Refills the selection with raw pointers. After a change these still point at the replaced
    // entities, so a test that goes on with the changed ones has to select again.
    void Select(std::initializer_list<CMXEntity*> entities)
    {
        m_selected.RemoveAll();
        for (CMXEntity* e : entities)
            m_selected.AddTail(e);
    }
    // Looks up whatever now stands in the map under the entity's number. A change puts a copy with
    // the same number in place of the original, so a different pointer means replaced, and the
    // same pointer means left alone or brought back by undo.
    CMXEntity* Current(const CMXEntity* entity) { return m_pDataSet->FindEntityById(entity->m_nId); }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CMXMapFileSet m_set;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pOther = nullptr;
    short m_nLayer = 0;
    CMXUndoManager m_undo;
    CMXCursorList m_selected;
};

// Every vertex and point of the entity, rings and all.
std::vector<CMXVertex> PointsOf(const CMXEntity& entity)
{
    std::vector<CMXVertex> points;
    // Takes the vertices straight from the array and its count, without moving any cursor or
    // changing the entity.
    auto add = [&](const CMXVertexList& list) {
        points.insert(points.end(), list.m_arrVertex, list.m_arrVertex + list.m_nCount);
    };
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        points.push_back(static_cast<const CMXPoint&>(entity).m_vtPoint);
        break;
    case MX_ENTITY_LINE:
        add(static_cast<const CMXLine&>(entity).m_mxVertices);
        break;
    case MX_ENTITY_POLYGON:
        for (const auto& ring : static_cast<const CMXPolygon&>(entity).m_ringList)
            add(*ring);
        break;
    case MX_ENTITY_TEXT:
        points.push_back(static_cast<const CMXText&>(entity).m_vtInsertion);
        break;
    case MX_ENTITY_CIRCLE:
        // Only the centre is collected; a changed radius would not be noticed here.
        points.push_back(static_cast<const CMXCircle&>(entity).m_vtCentre);
        break;
    case MX_ENTITY_USER_STYLE_LINE:
        add(static_cast<const CMXUserStyleLine&>(entity).m_mxVertices);
        break;
    // A type without a case gives an empty list, which the height test reports as a failure
    // instead of passing with nothing compared.
    default:
        break;
    }
    return points;
}

// Applies one height to six entity types at once and checks that z alone changes, in a single undo
// step. The starting heights include 3, -4 and 8, so a tool that added the height, or set only the
// first vertex, would fail.
TEST_F(ChangeTools, HeightGoesToEveryPointOfEveryTypeWithOrWithoutZ)
{
    std::vector<CMXEntity*> entities = {
        AddPointAt(*m_pDataSet, 1, 2),
        AddLineThrough(*m_pDataSet, {{0, 0, 3}, {10, 0, -4}}),
        AddPolygonOf(*m_pDataSet, {Square(0, 0, 100, 100), Square(40, 40, 60, 60)}),
        AddCircleAt(*m_pDataSet, 5, 5, 2),
        AddText(*AddStyle("A", 2), "t"),
    };
    auto* styled = new CMXUserStyleLine;
    styled->m_mxVertices = ListOf({{0, 0, 8}, {3, 4, 8}});
    entities.push_back(AddToDataSet(*m_pDataSet, styled, m_nLayer));
    HeightOptions dialog;
    CMXChangeHeight tool;
    tool.Init(m_pDataSet, nullptr, &m_undo);
    tool.m_pHeightDlg = &dialog;
    m_selected.RemoveAll();
    for (CMXEntity* e : entities)
        m_selected.AddTail(e);
    // The first click only takes over the selection and moves the tool to step 1; the height is
    // read and applied by the next click.
    EXPECT_EQ(tool.OnLButtonDown(0, 0, &m_selected), MX_TOOL_DONE);
    // A refused height field keeps the tool armed and changes nothing.
    dialog.m_bValid = false;
    EXPECT_EQ(tool.OnLButtonDown(0, 0, &m_selected), MX_TOOL_DONE);
    // Still in step 1, so the next click can apply without a new pick.
    EXPECT_EQ(tool.m_nStep, 1);
    EXPECT_TRUE(m_undo.GetUndoList().empty());
    dialog.m_bValid = true;
    EXPECT_EQ(tool.OnLButtonDown(0, 0, &m_selected), MX_TOOL_CHANGED);
    for (CMXEntity* entity : entities) {
        SCOPED_TRACE(entity->GetType());
        CMXEntity* changed = Current(entity);
        // The copy has the original's number but must be another object: the undo step hands back
        // the original, which therefore has to keep its old heights.
        ASSERT_NE(changed, entity);
        const std::vector<CMXVertex> before = PointsOf(*entity);
        const std::vector<CMXVertex> after = PointsOf(*changed);
        // Equal sizes are asserted before the loop because it reads both lists with the same
        // index.
        ASSERT_EQ(after.size(), before.size());
        ASSERT_FALSE(after.empty());
        for (std::size_t i = 0; i < after.size(); ++i) {
            // Compared exactly, since x and y are to be carried over and not computed anew.
            EXPECT_EQ(after[i].x, before[i].x);
            EXPECT_EQ(after[i].y, before[i].y);
            EXPECT_EQ(after[i].z, 12.5);
        }
    }
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList().back()->m_nOperation, MX_MODE_CHANGE_HEIGHT);
    // One undo has to bring back all six originals as the same objects, not as equal copies.
    m_undo.Undo();
    for (CMXEntity* entity : entities)
        EXPECT_EQ(Current(entity), entity);
}

// An entity already at the height is left as it is: nothing of it is replaced or recorded,
// and a click that would change nothing at all leaves the map unmodified and says so.
TEST_F(ChangeTools, HeightAlreadyGivenChangesNothing)
{
    CMXEntity* atHeight = AddLineThrough(*m_pDataSet, {{0, 0, 12.5}, {10, 0, 12.5}});
    CMXEntity* below = AddPointAt(*m_pDataSet, 1, 2);
    HeightOptions dialog;
    CMXChangeHeight tool;
    tool.Init(m_pDataSet, nullptr, &m_undo);
    tool.m_pHeightDlg = &dialog;
    Select({atHeight, below});
    tool.OnLButtonDown(0, 0, &m_selected);
    EXPECT_EQ(tool.OnLButtonDown(0, 0, &m_selected), MX_TOOL_CHANGED);
    EXPECT_EQ(Current(atHeight), atHeight);
    EXPECT_NE(Current(below), below);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    // Only the point is recorded; the line at 12.5 was in the selection but is not part of the
    // step.
    EXPECT_EQ(m_undo.GetUndoList().back()->m_mxBeforeList.GetCount(), 1);

    // The first apply is over, so clearing the flag here makes the later check speak for the
    // second pass alone.
    m_pDataSet->m_bModified = 0;
    // The point's copy is now at 12.5 as well. The old pointer would stand for the replaced
    // entity, which is still at its former height.
    Select({atHeight, Current(below)});
    tool.OnLButtonDown(0, 0, &m_selected);
    tool.OnLButtonDown(0, 0, &m_selected);
    EXPECT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_pDataSet->m_bModified, 0);
    ASSERT_FALSE(m_services.m_arrCommand.empty());
    EXPECT_EQ(m_services.m_arrCommand.back().text, "선택한 객체는 모두 이미 그 높이여서 바뀐 객체가 없습니다.");
}

TEST_F(ChangeTools, EntityInfoFlagMatrix)
{
    struct Case
    {
        const char* name;
        int nFlags;
        int nChoice;
        bool bByLayer;
        bool bMoved;
        bool bStyled; // colour, type and width changed
    };
    // The layer number counts only with both the by-layer and the layer check: the last two cases
    // give one each and keep the layer. Choosing by layer also outweighs the style checks, so the
    // third case moves the line but leaves its colour and width.
    const Case cases[] = {
        {"explicit style alone", MX_CHANGE_COLOR | MX_CHANGE_LINE_TYPE | MX_CHANGE_WIDTH, MX_BYLAYER_SET, true, false,
         true},
        {"own style clears by-layer and styles in one step",
         MX_CHANGE_BYLAYER | MX_CHANGE_COLOR | MX_CHANGE_LINE_TYPE | MX_CHANGE_WIDTH, MX_BYLAYER_CLEAR, false, false,
         true},
        {"by layer with a layer move ignores the style",
         MX_CHANGE_BYLAYER | MX_CHANGE_LAYER | MX_CHANGE_COLOR | MX_CHANGE_WIDTH, MX_BYLAYER_SET, true, true, false},
        {"by layer without the layer check stays", MX_CHANGE_BYLAYER, MX_BYLAYER_SET, true, false, false},
        {"the layer check alone moves nothing", MX_CHANGE_LAYER, MX_BYLAYER_SET, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}});
        line->SetByLayer(c.nChoice == MX_BYLAYER_SET);
        // Dialog and tool are new for each case, so m_enabled starts empty. The undo manager is
        // shared, which is why its last step is looked at and not its count.
        EntityInfoOptions dialog;
        dialog.m_nFlags = c.nFlags;
        dialog.m_nChoice = c.nChoice;
        dialog.m_nLayer = m_pOther->m_nLayerId;
        CMXChangeEntityInfo tool;
        tool.Init(m_pDataSet, &m_undo);
        tool.m_pInfoDlg = &dialog;
        Select({line});
        EXPECT_EQ(tool.OnLButtonDown(0, 0, &m_selected), MX_TOOL_DONE);
        // The last two cases alter nothing visible and still expect a replaced entity and an undo
        // step, unlike the height tool, which skips entities that already match.
        EXPECT_EQ(tool.Apply(), MX_TOOL_CHANGED);
        // Exactly two calls: the pick enables the apply button and the apply disables it again.
        EXPECT_EQ(dialog.m_enabled, (std::vector<bool>{true, false}));
        CMXEntity* changed = Current(line);
        ASSERT_NE(changed, line);
        EXPECT_EQ(changed->IsByLayer(), c.bByLayer);
        EXPECT_EQ(changed->m_nLayerId, c.bMoved ? m_pOther->m_nLayerId : m_nLayer);
        // The layer pointer has to follow the layer number; a copy with only the number changed
        // would still refer to its old layer.
        EXPECT_EQ(changed->m_pSystemLayer->m_nLayerId, changed->m_nLayerId);
        EXPECT_EQ(changed->m_crLineColor, c.bStyled ? 0x00FF00u : line->m_crLineColor);
        EXPECT_EQ(changed->m_nLineType, c.bStyled ? 3 : 0);
        EXPECT_EQ(changed->m_nLineWidth, c.bStyled ? 5 : 1);
        EXPECT_EQ(m_undo.GetUndoList().back()->m_nOperation, MX_MODE_CHANGE_ENTITY);
        m_undo.Undo();
        EXPECT_EQ(Current(line), line);
        // Also asks the layer's own list, because a move takes the entity out of it and undo must
        // put it back there, not just make it findable by number.
        EXPECT_EQ(m_pDataSet->FindSystemLayerById(m_nLayer)->m_mxEntityList.FindById(line->m_nId), line);
    }
}

TEST_F(ChangeTools, EntityInfoKeepsTheEntityWhenItsNewLayerIsGoneAndAsksForAPickFirst)
{
    EntityInfoOptions dialog;
    CMXChangeEntityInfo tool;
    tool.Init(m_pDataSet, &m_undo);
    tool.m_pInfoDlg = &dialog;
    // Without a pick, apply must refuse before it looks at the flags, and tell the user through a
    // prompt.
    EXPECT_EQ(tool.Apply(), MX_TOOL_NONE);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Entity를 선택하여 주십시오"});
    CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}});
    dialog.m_nFlags = MX_CHANGE_BYLAYER | MX_CHANGE_LAYER;
    // No layer of the data set has this number, so the move has no target.
    dialog.m_nLayer = 999;
    Select({line});
    tool.OnLButtonDown(0, 0, &m_selected);
    EXPECT_EQ(tool.Apply(), MX_TOOL_NONE);
    EXPECT_EQ(Current(line), line);
    EXPECT_TRUE(m_undo.GetUndoList().empty());
    // The missing layer is reported once as an error of the frame, whereas the missing pick went
    // to a prompt.
    EXPECT_EQ(m_services.Errors().size(), 1u);
}

TEST_F(ChangeTools, TextFlagsChangeOnlyWhatIsCheckedInOneStep)
{
    CMXTextStyle* small = AddStyle("small", 2);
    CMXTextStyle* large = AddStyle("large", 8);
    // Each case sets one flag, and its check runs on both changed texts.
    struct Case
    {
        const char* name;
        int nFlags;
        std::function<void(const CMXText&)> check;
    };
    const Case cases[] = {
        {"angle truncated to whole degrees", MX_CHANGE_ANGLE,
         [&](const CMXText& t) {
             // The dialog gives 45.7; the fraction is cut off, where rounding would give 46.
             EXPECT_EQ(t.m_nAngle, 45);
             EXPECT_EQ(t.m_pszText, "길");
             EXPECT_EQ(t.m_nTextStyleId, small->m_nTextStyleId);
         }},
        {"alignment byte", MX_CHANGE_ALIGNMENT,
         [&](const CMXText& t) {
             EXPECT_EQ(t.GetAlignment(), 0x42);
             EXPECT_EQ(t.m_nAngle, 30);
         }},
        {"style by number with its box", MX_CHANGE_TEXT_STYLE,
         [&](const CMXText& t) {
             EXPECT_EQ(t.m_nTextStyleId, large->m_nTextStyleId);
             EXPECT_EQ(t.m_pTextStyle, large);
             // The large style is 8 high and the small one 2, so a box higher than 7 shows that it
             // was worked out again with the new style.
             EXPECT_GT(t.m_mxMBR.GetHeight(), 7.0);
         }},
        {"string", MX_CHANGE_STRING, [&](const CMXText& t) { EXPECT_EQ(t.m_pszText, "강"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXText* first = AddText(*small, "길");
        CMXText* second = AddText(*small, "길");
        CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}});
        TextOptions dialog;
        // The dialog offers a new angle, alignment, style and string in each case; the flag alone
        // decides which of them may reach the text.
        dialog.m_nFlags = c.nFlags;
        dialog.m_dAngle = 45.7;
        dialog.m_byAlignment = 0x40 | 0x02;
        dialog.m_nStyle = large->m_nTextStyleId;
        dialog.m_strText = "강";
        CMXChangeText tool;
        tool.Init(m_pDataSet, &m_undo);
        tool.m_pTextInfoDlg = &dialog;
        // The line stands between the two texts, so the tool has to pass over it and still reach
        // the second one.
        Select({first, line, second});
        tool.OnLButtonDown(0, 0, &m_selected);
        EXPECT_EQ(dialog.m_enabled, std::vector<bool>{true});
        EXPECT_EQ(tool.Apply(), MX_TOOL_CHANGED);
        for (CMXText* text : {first, second}) {
            auto* changed = dynamic_cast<CMXText*>(Current(text));
            // Covers both a lookup that found nothing and a replacement that is no longer a text.
            ASSERT_NE(changed, nullptr);
            ASSERT_NE(changed, text);
            c.check(*changed);
        }
        EXPECT_EQ(Current(line), line);
        // Two of the three selected entities are recorded, in one step.
        ASSERT_EQ(m_undo.GetUndoList().back()->m_mxAfterList.GetCount(), 2);
        EXPECT_EQ(m_undo.GetUndoList().back()->m_nOperation, MX_MODE_CHANGE_TEXT);
        m_undo.Undo();
        EXPECT_EQ(Current(first), first);
        EXPECT_EQ(Current(second), second);
    }
}

TEST_F(ChangeTools, TextApplyNeedsAPickAndAStyleThatIsThere)
{
    CMXTextStyle* style = AddStyle("s", 2);
    TextOptions dialog;
    CMXChangeText tool;
    tool.Init(m_pDataSet, &m_undo);
    tool.m_pTextInfoDlg = &dialog;
    EXPECT_EQ(tool.Apply(), MX_TOOL_NONE);
    // Apply without a pick also disables the button, and this is the only call so far.
    EXPECT_EQ(dialog.m_enabled, std::vector<bool>{false});
    CMXText* text = AddText(*style, "a");
    Select({text});
    tool.OnLButtonDown(0, 0, &m_selected);
    dialog.m_nFlags = MX_CHANGE_TEXT_STYLE;
    dialog.m_nStyle = 77; // a style deleted after the list was filled
    // The style number is checked before anything is replaced, so the text keeps its identity and
    // no empty undo step is left behind.
    EXPECT_EQ(tool.Apply(), MX_TOOL_NONE);
    EXPECT_EQ(Current(text), text);
    EXPECT_TRUE(m_undo.GetUndoList().empty());
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{"Text를 선택하여 주십시오", "선택한 글꼴이 지도에 없습니다."}));
    // The right button takes back the enabled apply button.
    tool.OnLButtonDown(0, 0, &m_selected);
    EXPECT_EQ(tool.OnRButtonDown(), MX_TOOL_CHANGED);
    // With nothing left to take back, the second right click reports the tool as done.
    EXPECT_EQ(tool.OnRButtonDown(), MX_TOOL_DONE);
}

} // namespace
