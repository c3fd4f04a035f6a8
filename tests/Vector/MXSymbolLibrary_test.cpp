/*
 * Exercises turning picked entities into a symbol, setting line style dashes, framing a preview,
 * and removing symbol and text style definitions together with the entities that use them. A
 * removal runs in a fixed order: collect the users by definition number, open a CMXRemovalStep,
 * remove the users through it, then the definitions. The fixture's data set, directory and history
 * are linked so that the undo manager can find the data set again when it steps. With a history
 * the removed users stay alive for undo; without one the step frees them.
 */
#include "EngineTestSupport.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXRemovalStep.h"
#include "Vector/Engine/MXSymbolLibrary.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A data set with one layer, a symbol (number 0) and a text style (number 0).
class StyleDataSet : public ::testing::Test
{
protected:
    // The symbol and the text style are the first of their lists and so get number 0, which the
    // tests use as a literal. The data set takes over the objects made with new here. The history
    // reaches the data set only through the directory, so both links must be set before a test
    // undoes anything.
    StyleDataSet()
    {
        m_pLayer = AddLayer(m_dataSet, *AddGroup(m_dataSet, "group"), "layer");
        auto* symbol = new CMXSymbol;
        symbol->SetName("tree");
        auto* line = new CMXLine;
        line->AddVertex(0, 0, 0);
        line->AddVertex(1, 1, 0);
        symbol->AddEntity(line);
        m_dataSet.AddSymbol(symbol);
        auto* style = new CMXTextStyle;
        style->SetStyleName("label");
        style->SetFontName("Gulim");
        style->m_dWidth = style->m_dHeight = 2.0;
        m_dataSet.AddTextStyle(style);
        m_directory.m_dataSets[0] = &m_dataSet;
        m_history.m_pMapFileSet = &m_directory;
    }

    // The data set owns the entity after AddEntity; the returned pointer is only for looking at
    // it. The check is EXPECT and not ASSERT because a fatal gtest assertion can't be used in a
    // function that returns a value.
    CMXSymbolEntity* PlaceSymbol(std::int16_t nSymbolId, double x, double y)
    {
        auto* placed = new CMXSymbolEntity;
        placed->m_nLayerId = m_pLayer->m_nLayerId;
        placed->m_nSymbolId = nSymbolId;
        placed->m_vtInsertion = CMXVertex(x, y, 0);
        placed->UpdateMBR();
        EXPECT_EQ(m_dataSet.AddEntity(placed), MX_RESULT_SUCCESS);
        return placed;
    }

    // AddEntity also connects the text to the style with this number: a test below expects
    // m_pTextStyle to be the style itself, though only m_nTextStyleId is set here.
    CMXText* PlaceText(std::int16_t nStyleId)
    {
        auto* text = new CMXText;
        text->m_nLayerId = m_pLayer->m_nLayerId;
        text->m_nTextStyleId = nStyleId;
        text->m_vtInsertion = CMXVertex(5, 5, 0);
        text->SetText("A");
        EXPECT_EQ(m_dataSet.AddEntity(text), MX_RESULT_SUCCESS);
        return text;
    }

    // Records the entity as added by an editing tool, as the undo history would hold it.
    void RecordAdded(CMXEntity* entity)
    {
        CMXCursorList added;
        added.AddTail(entity);
        m_history.AddRecord(MX_UNDO_ADDED, &added, 1);
    }

    // Members are destroyed in reverse order, so the history, declared last, goes while the data
    // set and the directory it points to still exist. Keep this order.
    CMXVectorEngine m_dataSet;
    CMXSystemLayer* m_pLayer = nullptr;
    TestDataSetDirectory m_directory;
    CMXUndoManager m_history;
};

TEST(MXSymbolLibrary, BuildsTheSymbolFromTypesTwoToNineMovedToThePickPoint)
{
    // The picked entities never enter a data set, so this vector frees them; the cursor list below
    // only refers to them.
    std::vector<std::unique_ptr<CMXEntity>> owned;
    auto keep = [&owned](CMXEntity* entity) {
        entity->UpdateMBR();
        owned.emplace_back(entity);
        return entity;
    };
    auto* line = new CMXLine;
    line->AddVertex(100, 200, 0);
    line->AddVertex(110, 200, 0);
    auto* polygon = new CMXPolygon;
    auto ring = std::make_unique<CMXVertexList>();
    // The last vertex repeats the first, which closes the ring.
    for (const auto& [x, y] : {std::pair{100.0, 200.0}, {104.0, 200.0}, {104.0, 204.0}, {100.0, 200.0}})
        ring->AddXYZ(x, y, 0);
    polygon->m_ringList.push_back(std::move(ring));
    auto* placed = new CMXSymbolEntity;
    placed->m_vtInsertion = CMXVertex(101, 201, 0);
    auto* text = new CMXText;
    text->m_vtInsertion = CMXVertex(102, 202, 0);
    auto* circle = new CMXCircle;
    circle->m_vtCentre = CMXVertex(103, 203, 0);
    circle->m_dRadius = 1;
    auto* ellipse = new CMXEllipse;
    ellipse->m_vtCentre = CMXVertex(104, 204, 0);
    auto* arc = new CMXArc;
    arc->m_vtCentre = CMXVertex(105, 205, 0);
    auto* styled = new CMXUserStyleLine;
    styled->AddVertex(106, 206, 0);
    styled->AddVertex(107, 207, 0);
    CMXCursorList picked;
    // The point goes in first and must be left out of the symbol. That is why a copy at index i is
    // compared with the picked entity at i + 1.
    picked.AddTail(keep(MakePoint(0, 100, 200)));
    // The entities stand in ascending order of their type numbers, so the loop below can expect
    // MX_ENTITY_LINE + i at index i. Reordering this list breaks that check.
    for (CMXEntity* entity :
         std::initializer_list<CMXEntity*>{line, polygon, placed, text, circle, ellipse, arc, styled})
        picked.AddTail(keep(entity));

    // The pick point is subtracted from the coordinates: the line from (100, 200) to (110, 200)
    // becomes (0, 0) to (10, 0), and the circle centre x of 103 becomes 3.
    const std::unique_ptr<CMXSymbol> symbol = MXBuildSymbol(picked, 100, 200, "표지");

    // Nine entities were picked and eight are built, the point being dropped.
    ASSERT_EQ(symbol->m_mxEntityList.GetCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const CMXEntity* copy = symbol->m_mxEntityList.GetAt(i);
        EXPECT_EQ(copy->GetType(), MX_ENTITY_LINE + i);
        EXPECT_NE(copy, picked.GetAt(i + 1)) << "a copy, not the picked entity";
        EXPECT_EQ(copy->m_pSystemLayer, nullptr);
    }
    const auto& copiedLine = static_cast<const CMXLine&>(*symbol->m_mxEntityList.GetAt(0));
    EXPECT_EQ(copiedLine.m_mxVertices.m_arrVertex[0].x, 0.0);
    EXPECT_EQ(copiedLine.m_mxVertices.m_arrVertex[0].y, 0.0);
    EXPECT_EQ(copiedLine.m_mxVertices.m_arrVertex[1].x, 10.0);
    EXPECT_EQ(copiedLine.m_mxVertices.m_arrVertex[1].y, 0.0);
    EXPECT_EQ(static_cast<const CMXSymbolEntity&>(*symbol->m_mxEntityList.GetAt(2)).m_vtInsertion.x, 1.0);
    EXPECT_EQ(static_cast<const CMXText&>(*symbol->m_mxEntityList.GetAt(3)).m_vtInsertion.y, 2.0);
    EXPECT_EQ(static_cast<const CMXCircle&>(*symbol->m_mxEntityList.GetAt(4)).m_vtCentre.x, 3.0);
    EXPECT_EQ(static_cast<const CMXArc&>(*symbol->m_mxEntityList.GetAt(6)).m_vtCentre.y, 5.0);
    EXPECT_EQ(static_cast<const CMXUserStyleLine&>(*symbol->m_mxEntityList.GetAt(7)).m_mxVertices.m_arrVertex[1].x,
              7.0);
    // The picked entities stay where they were.
    EXPECT_EQ(line->m_mxVertices.m_arrVertex[0].x, 100.0);
    // The one name passed in fills both the name and the description.
    EXPECT_EQ(symbol->m_pszName, "표지");
    EXPECT_EQ(symbol->m_pszDescription, "표지");
    // The drawing is already relative to the pick point, so the origin stays at zero.
    EXPECT_EQ(symbol->m_vtOrigin.x, 0.0);
    EXPECT_EQ(symbol->m_vtOrigin.y, 0.0);
}

// The dash length is the sum of the absolute values of the fields before the first zero; the sign
// is kept in the dash list.
TEST(MXSymbolLibrary, StrokePatternStopsAtTheFirstZero)
{
    struct Case
    {
        MXStrokePattern fields;
        std::vector<double> dashes;
        double dLength;
    };
    // In the first case 10 and -5 give 15, and the 7 behind the zero is ignored. Fields left out
    // are zero, so {-3, -3, 2} ends after three dashes with length 8. The second case fills ten
    // fields without a zero, so the end of the array must stop the reading too.
    const Case cases[] = {
        {{10, -5, 0, 7}, {10, -5}, 15},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 10},
        {{0, 4, 4}, {}, 0},
        {{-3, -3, 2}, {-3, -3, 2}, 8},
        {{9999, -9999, 1, 2, 3, 4, 5, 6, 7, 0}, {9999, -9999, 1, 2, 3, 4, 5, 6, 7}, 20026},
    };
    for (const Case& c : cases) {
        CMXLineStyleDash dash;
        // Stale dashes and a stale length show that the call replaces the old pattern and doesn't
        // append to it. The case that begins with zero must leave an empty list and length 0.
        dash.m_pdDashes = {42, 42, 42};
        dash.m_dLength = 126;
        MXSetStrokePattern(dash, c.fields);
        EXPECT_EQ(dash.m_pdDashes, c.dashes) << c.fields[0];
        EXPECT_EQ(dash.m_dLength, c.dLength) << c.fields[0];
        EXPECT_EQ(dash.GetDashTotal(), c.dLength) << c.fields[0];
    }
}

TEST(MXSymbolLibrary, PatternFieldsReadAsWholeNumbers)
{
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // no digit, so "7x" gives 7 and "3.9" gives 3. Text without a leading number gives 0, which as
    // a stroke field ends the pattern.
    const std::pair<const char*, int> cases[] = {{"", 0},    {"12", 12}, {" -5", -5}, {"+7", 7},
                                                 {"abc", 0}, {"7x", 7},  {"-", 0},    {"3.9", 3}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(MXReadPatternField(text), value) << text;
}

// Both examples fit a margin of ten pixels per side, scaled separately for each axis: 100 units
// over 200 pixels give 5 units, 100 units over 100 pixels give 10. The side that is then too short
// for the control's proportions grows about the centre.
TEST(MXSymbolLibrary, PreviewWindowPadsAndFitsTheBox)
{
    // 100 by 50 units in 200 by 200 pixels: 5 and 2.5 units of padding, then grown to a square.
    const CMXMBR window = MXSymbolPreviewWindow(CMXMBR(0, 0, 100, 50), 200, 200);
    // The padded box is 110 by 55. Its height grows to 110 for the square control, while the
    // centre stays at y = 25.
    EXPECT_DOUBLE_EQ(window.m_vtMin.x, -5.0);
    EXPECT_DOUBLE_EQ(window.m_vtMax.x, 105.0);
    EXPECT_DOUBLE_EQ(window.GetWidth(), 110.0);
    EXPECT_DOUBLE_EQ(window.GetHeight(), 110.0);
    EXPECT_DOUBLE_EQ(window.GetCentre().y, 25.0);

    // A tall box in a wide control: padded to 11 by 120, then grown in width.
    const CMXMBR tall = MXSymbolPreviewWindow(CMXMBR(0, 0, 10, 100), 200, 100);
    // The control is twice as wide as high, so a height of 120 needs a width of 240, spread evenly
    // around x = 5.
    EXPECT_DOUBLE_EQ(tall.GetHeight(), 120.0);
    EXPECT_DOUBLE_EQ(tall.GetWidth(), 240.0);
    EXPECT_DOUBLE_EQ(tall.GetCentre().x, 5.0);
}

TEST(MXSymbolLibrary, PreviewWindowOfADegenerateBoxIsFinite)
{
    // A single point, a line without height and a default box have no usable extent in at least
    // one direction. The window must still be positive in size and keep the control's ratio.
    for (const CMXMBR& box : {CMXMBR(5, 5, 5, 5), CMXMBR(0, 3, 10, 3), CMXMBR()}) {
        const CMXMBR window = MXSymbolPreviewWindow(box, 120, 80);
        EXPECT_TRUE(std::isfinite(window.GetWidth()) && std::isfinite(window.GetHeight()));
        EXPECT_GT(window.GetWidth(), 0.0);
        EXPECT_NEAR(window.GetHeight() / window.GetWidth(), 80.0 / 120.0, 1e-12);
    }
    // A control of zero pixels gives no scale to pad or fit with, so the width of the box comes
    // back unchanged.
    const CMXMBR box(0, 0, 4, 2);
    const CMXMBR none = MXSymbolPreviewWindow(box, 0, 0);
    EXPECT_EQ(none.GetWidth(), 4.0);
}

// Covers a whole cycle with two records: the addition of the placed symbol, then one removal that
// takes two users and two definitions.
TEST_F(StyleDataSet, RemovingDefinitionsWithTheirUsersIsOneStepThatUndoBringsBack)
{
    CMXSymbolEntity* placed = PlaceSymbol(0, 10, 10);
    CMXText* text = PlaceText(0);
    RecordAdded(placed);
    // This symbol gets number 1 and stays in the list. It shows that undo puts the removed symbol
    // back at its old index instead of appending it.
    auto* second = new CMXSymbol;
    second->SetName("rock");
    m_dataSet.AddSymbol(second);
    CMXSymbol* symbol = m_dataSet.FindSymbolById(0);
    CMXTextStyle* style = m_dataSet.FindTextStyleById(0);
    ASSERT_EQ(text->m_pTextStyle, style);

    {
        // Both collect calls add to the same list without clearing it, hence a count of 2. The
        // block destroys the removal step before the history is examined.
        CMXCursorList users;
        MXCollectSymbolUsers(m_dataSet, 0, users);
        MXCollectTextStyleUsers(m_dataSet, 0, users);
        ASSERT_EQ(users.GetCount(), 2);
        CMXRemovalStep removal(m_dataSet, &m_history);
        removal.RemoveEntities(users);
        EXPECT_EQ(removal.RemoveSymbol(symbol), MX_RESULT_SUCCESS);
        EXPECT_EQ(removal.RemoveTextStyle(style), MX_RESULT_SUCCESS);
    }
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 0);
    EXPECT_EQ(m_dataSet.FindSymbolById(0), nullptr);
    EXPECT_EQ(m_dataSet.m_mxTextStyleList.GetCount(), 0);
    // The definitions stay readable for whatever still shows them.
    EXPECT_EQ(symbol->m_pszName, "tree");
    EXPECT_EQ(style->m_pszStyleName, "label");
    ASSERT_EQ(m_history.GetUndoList().size(), 2u);

    // Undo: the symbol back in its place before the second, the style and both users.
    m_history.Undo();
    // Undo brings back the same objects, not copies, so the pointers taken before the removal are
    // compared directly.
    EXPECT_EQ(m_dataSet.m_mxSymbolList.GetAt(0), symbol);
    EXPECT_EQ(m_dataSet.m_mxSymbolList.GetAt(1), second);
    EXPECT_EQ(m_dataSet.FindTextStyleById(0), style);
    EXPECT_EQ(m_dataSet.FindEntityById(placed->m_nId), placed);
    EXPECT_EQ(m_dataSet.FindEntityById(text->m_nId), text);
    // The addition before it still undoes and redoes.
    m_history.Undo();
    EXPECT_EQ(m_dataSet.FindEntityById(placed->m_nId), nullptr);
    // The first redo puts the placed symbol back, the second applies the removal again, so the
    // layer ends up empty.
    m_history.Redo();
    m_history.Redo();
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 0);
    EXPECT_EQ(m_dataSet.FindSymbolById(0), nullptr);
    // The step frees the users it holds with the history; the definitions stay with the data set.
    m_history.Clear();
    EXPECT_EQ(symbol->m_pszName, "tree");
}

// Without a history nobody can bring the users back, so the step frees them. The users list
// outlives the block and still holds the old pointer, so it must not be read afterwards.
TEST_F(StyleDataSet, RemovingADefinitionWithoutAHistoryFreesItsUsers)
{
    PlaceSymbol(0, 10, 10);
    CMXCursorList users;
    MXCollectSymbolUsers(m_dataSet, 0, users);
    {
        CMXRemovalStep removal(m_dataSet, nullptr);
        removal.RemoveEntities(users);
        EXPECT_EQ(removal.RemoveSymbol(m_dataSet.FindSymbolById(0)), MX_RESULT_SUCCESS);
        // A null symbol is reported as a failure, so the result of a lookup that found nothing can
        // be passed in directly.
        EXPECT_EQ(removal.RemoveSymbol(nullptr), MX_RESULT_FAILURE);
    }
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 0);
    EXPECT_FALSE(m_history.CanUndo());
}

// The search covers the layers of both groups and compares the symbol number alone.
TEST_F(StyleDataSet, UsersAreFoundInEveryLayerByNumberOnly)
{
    CMXSystemLayer* second = AddLayer(m_dataSet, *AddGroup(m_dataSet, "other"), "second");
    PlaceSymbol(0, 1, 1);
    auto* elsewhere = new CMXSymbolEntity;
    elsewhere->m_nLayerId = second->m_nLayerId;
    elsewhere->m_nSymbolId = 0;
    elsewhere->m_vtInsertion = CMXVertex(2, 2, 0);
    ASSERT_EQ(m_dataSet.AddEntity(elsewhere), MX_RESULT_SUCCESS);
    // This text carries number 0 as well, but as a text style number, so it must not be counted
    // among the users of symbol 0.
    PlaceText(0);

    CMXCursorList users;
    MXCollectSymbolUsers(m_dataSet, 0, users);
    EXPECT_EQ(users.GetCount(), 2);
    CMXCursorList none;
    MXCollectSymbolUsers(m_dataSet, 3, none);
    EXPECT_EQ(none.GetCount(), 0);
}

} // namespace
