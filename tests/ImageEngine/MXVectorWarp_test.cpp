/*
 * Moves the geometry of a small data set through a mapping function and checks what has to follow
 * from it. The fixture builds five entities of different kinds in two layers, and each test warps
 * them by a plain formula or a fitted projective mapping. The results are read back through the
 * entity pointers, then from the boxes of entities, layers and data set, and from the record left
 * in the history. Undo and redo are compared with coordinate lists taken before and after the
 * warp.
 */
#include "ImageEngine/MXVectorWarp.h"

#include "../Vector/EngineTestSupport.h"
#include "GeoProcess/MXWarping.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXChangeKind.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXUndoSnapshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One data set (number 3) with two system layers under one user layer, and the
// document's history on it.
class VectorWarpTest : public ::testing::Test
{
protected:
    VectorWarpTest()
    {
        // The same 3 is the data set's id, its key in the directory and the active id, so that a
        // lookup by any of them leads to this engine.
        m_engine.m_nDataSetId = 3;
        CMXUserLayer* group = AddGroup(m_engine, "g");
        m_pRoads = AddLayer(m_engine, *group, "roads");
        m_pNames = AddLayer(m_engine, *group, "names");
        m_sets.m_dataSets[3] = &m_engine;
        m_sets.m_nActiveId = 3;
        m_undo.m_pMapFileSet = &m_sets;

        m_pLine = new CMXLine;
        m_pLine->m_nLayerId = m_pRoads->m_nLayerId;
        // Each vertex has its own z, so a height that was lost or swapped would show.
        m_pLine->AddVertex(0, 0, 5);
        m_pLine->AddVertex(10, 0, 6);
        m_pLine->AddVertex(10, 20, 7);
        m_pLine->UpdateMBR();
        m_engine.AddEntity(m_pLine);
        m_pCircle = new CMXCircle;
        m_pCircle->m_nLayerId = m_pRoads->m_nLayerId;
        m_pCircle->m_vtCentre = CMXVertex(100, 100, 0);
        m_pCircle->m_dRadius = 4;
        m_pCircle->UpdateMBR();
        m_engine.AddEntity(m_pCircle);
        // The text refers to its style by id, so the style enters the engine before the text does.
        auto* style = new CMXTextStyle;
        style->m_dWidth = 2;
        style->m_dHeight = 5;
        m_engine.AddTextStyle(style);
        m_pText = new CMXText;
        m_pText->m_nLayerId = m_pNames->m_nLayerId;
        m_pText->m_nTextStyleId = style->m_nTextStyleId;
        m_pText->SetText("ROAD");
        m_pText->m_vtInsertion = CMXVertex(50, 50, 0);
        m_pText->m_nAngle = 30;
        m_engine.AddEntity(m_pText);
        // Kept as the reference for later boxes, which saves the tests from knowing text metrics.
        // The insertion point goes from x 50 to 100 under DoubleXShiftY, so the expected box is
        // this one moved by 50, not one of double width.
        m_textBox = m_pText->m_mxMBR;
        m_pPoint = MakePoint(m_pNames->m_nLayerId, 1, 1);
        m_engine.AddEntity(m_pPoint);
        m_pStyled = new CMXUserStyleLine;
        m_pStyled->m_nLayerId = m_pNames->m_nLayerId;
        m_pStyled->AddVertex(2, 3, 0);
        m_pStyled->AddVertex(4, 3, 0);
        m_engine.AddEntity(m_pStyled);
        m_engine.m_bModified = 0;
    }

    // Every coordinate of the data set, in walk order.
    std::vector<double> Coordinates() const
    {
        // One flat list lets a whole state be compared with a single ==. The z values and the
        // radius are in it as well, so a change to them counts as a difference.
        std::vector<double> all;
        for (int i = 0; i < m_pLine->m_mxVertices.m_nCount; ++i) {
            const CMXVertex& v = m_pLine->m_mxVertices.m_arrVertex[i];
            all.insert(all.end(), {v.x, v.y, v.z});
        }
        // Reads the circle through its pointer, so this must not be called once a test has deleted
        // the circle.
        all.insert(all.end(), {m_pCircle->m_vtCentre.x, m_pCircle->m_vtCentre.y, m_pCircle->m_dRadius,
                               m_pText->m_vtInsertion.x, m_pText->m_vtInsertion.y, m_pPoint->m_vtPoint.x,
                               m_pPoint->m_vtPoint.y, m_pStyled->m_mxVertices.m_arrVertex[1].x});
        return all;
    }

    CMXVectorEngine m_engine;
    TestDataSetDirectory m_sets;
    CMXSystemLayer* m_pRoads = nullptr;
    CMXSystemLayer* m_pNames = nullptr;
    CMXLine* m_pLine = nullptr;
    CMXCircle* m_pCircle = nullptr;
    CMXText* m_pText = nullptr;
    CMXPoint* m_pPoint = nullptr;
    CMXUserStyleLine* m_pStyled = nullptr;
    CMXMBR m_textBox;
    // Declared last and so destroyed first, while the directory and the engine it reaches through
    // m_pMapFileSet still exist.
    CMXUndoManager m_undo;
};

// Treats the axes differently, so that mixing them up would show: (10, 20) becomes (20, 1020).
CMXPoint2D DoubleXShiftY(const CMXPoint2D& p)
{
    return CMXPoint2D(2 * p.x, p.y + 1000);
}

// EXPECT_DOUBLE_EQ allows for rounding in the last few bits, but for no real shift.
void ExpectBox(const CMXMBR& box, double x1, double y1, double x2, double y2)
{
    EXPECT_DOUBLE_EQ(box.m_vtMin.x, x1);
    EXPECT_DOUBLE_EQ(box.m_vtMin.y, y1);
    EXPECT_DOUBLE_EQ(box.m_vtMax.x, x2);
    EXPECT_DOUBLE_EQ(box.m_vtMax.y, y2);
}

} // namespace

TEST_F(VectorWarpTest, OnlyPositionsMoveAndEveryExtentFollows)
{
    // The result counts moved positions, not entities: three line vertices, one position each for
    // circle, text and point, and two vertices of the styled line, 8 in all.
    EXPECT_EQ(MXWarpVectorData(m_engine, DoubleXShiftY, &m_undo, MX_MODE_WARPING), 3 + 1 + 1 + 1 + 2);

    // Vertices move, their z stays.
    const CMXVertex* v = m_pLine->m_mxVertices.m_arrVertex;
    EXPECT_DOUBLE_EQ(v[1].x, 20);
    EXPECT_DOUBLE_EQ(v[1].y, 1000);
    EXPECT_DOUBLE_EQ(v[2].z, 7);
    ExpectBox(m_pLine->m_mxMBR, 0, 1000, 20, 1020);
    // The circle's centre moves; its radius does not scale.
    EXPECT_DOUBLE_EQ(m_pCircle->m_dRadius, 4);
    // The centre goes from (100, 100) to (200, 1100), and the unchanged radius of 4 is laid around
    // it.
    ExpectBox(m_pCircle->m_mxMBR, 196, 1096, 204, 1104);
    // A text's box is built anew at its new insertion point, its angle kept.
    ExpectBox(m_pText->m_mxMBR, m_textBox.m_vtMin.x + 50, m_textBox.m_vtMin.y + 1000, m_textBox.m_vtMax.x + 50,
              m_textBox.m_vtMax.y + 1000);
    EXPECT_EQ(m_pText->m_nAngle, 30);
    // A point's rectangle and a user-style line follow too.
    ExpectBox(m_pPoint->m_mxMBR, 2, 1001, 2, 1001);
    EXPECT_DOUBLE_EQ(m_pStyled->m_mxVertices.m_arrVertex[1].x, 8);
    // Layers, the user layer and the data set are up to date.
    ExpectBox(m_pRoads->m_mxMBR, 0, 1000, 204, 1104);
    // The point gives the lower corner and the text the upper one.
    ExpectBox(m_pNames->m_mxMBR, 2, 1001, m_textBox.m_vtMax.x + 50, m_textBox.m_vtMax.y + 1000);
    // The names layer lies within the box of the roads layer, so the data set and the user layer
    // have the same box as the roads.
    ExpectBox(m_engine.m_mxMBR, 0, 1000, 204, 1104);
    ExpectBox((*m_engine.m_mxUserLayerList.begin())->m_mxMBR, 0, 1000, 204, 1104);
    EXPECT_EQ(m_engine.m_bModified, 1);
    // The whole warp makes one record, so a single undo takes back all five entities.
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    const CMXUndoRecord& record = *m_undo.GetUndoList().back();
    EXPECT_EQ(record.m_nKind, MX_UNDO_COORDINATES);
    // The record names every moved entity as changed in place, so that the attribute
    // tables and the framework database send the new geometry on.
    const std::vector<CMXEntity*> named(record.m_mxAfterList.begin(), record.m_mxAfterList.end());
    EXPECT_EQ(named.size(), 5u);
    for (CMXEntity* moved : std::initializer_list<CMXEntity*>{m_pLine, m_pCircle, m_pText, m_pPoint, m_pStyled})
        EXPECT_NE(std::find(named.begin(), named.end(), moved), named.end());
    // Nothing was replaced or deleted, so there is no earlier entity to list.
    EXPECT_TRUE(record.m_mxBeforeList.GetCount() == 0);
    // The record's operation code has to translate to an update, or the moved entities would be
    // taken for another kind of change.
    EXPECT_EQ(MXFWDGetChangeKind(static_cast<std::uint16_t>(record.m_nOperation)), CT_UPDATE);
}

TEST_F(VectorWarpTest, UndoRestoresTheCoordinatesExactlyAndRedoWarpsAgain)
{
    // Coordinates a projective warp cannot give back by its own inverse.
    CMXWarping warping;
    warping.m_nModel = MX_WARP_PROJECTIVE;
    // Each row is source x, y and target x, y. A projective mapping has 8 free coefficients and
    // seven pairs give 14 equations, so the mapping is fitted to the points rather than fixed by
    // four of them.
    const double pairs[][4] = {{0, 0, 0.3, 0.1},   {100, 0, 101, 7},     {0, 100, 3, 99},     {100, 100, 98, 103},
                               {50, 20, 51.1, 19}, {20, 70, 21.7, 70.2}, {70, 40, 70.5, 44.1}};
    for (const auto& p : pairs) {
        warping.m_arrSource.emplace_back(p[0], p[1]);
        warping.m_arrTarget.emplace_back(p[2], p[3]);
    }
    ASSERT_EQ(warping.Fit(), 1);
    const std::vector<double> before = Coordinates();
    const CMXMBR extentBefore = m_engine.m_mxMBR;
    MXWarpVectorData(
        m_engine, [&](const CMXPoint2D& p) { return warping.TransformPoint(p); }, &m_undo, MX_MODE_WARPING);
    const std::vector<double> after = Coordinates();
    // Without a real change the comparisons after undo and redo would prove nothing.
    ASSERT_NE(after, before);

    m_undo.Undo();
    EXPECT_EQ(Coordinates(), before); // exact, not through an inverse mapping
    ExpectBox(m_engine.m_mxMBR, extentBefore.m_vtMin.x, extentBefore.m_vtMin.y, extentBefore.m_vtMax.x,
              extentBefore.m_vtMax.y);
    // The text's box is derived from its insertion point, so it has to come back along with the
    // coordinates.
    ExpectBox(m_pText->m_mxMBR, m_textBox.m_vtMin.x, m_textBox.m_vtMin.y, m_textBox.m_vtMax.x, m_textBox.m_vtMax.y);
    // The entities stay where they were in their layers.
    EXPECT_EQ(*m_pRoads->m_mxEntityList.begin(), m_pLine);
    m_undo.Redo();
    // Redo has to reach the very same doubles as the first warp.
    EXPECT_EQ(Coordinates(), after);
}

TEST_F(VectorWarpTest, AnEntityRemovedSinceIsLeftAloneByUndo)
{
    MXWarpVectorData(m_engine, DoubleXShiftY, &m_undo, MX_MODE_WARPING);
    // An edit outside the history takes the circle out (and frees it).
    m_pRoads->m_mxEntityList.Remove(m_pCircle);
    // The record named the circle, so undo now meets a pointer to a freed entity. It has to leave
    // out what is no longer in a layer without reading through that pointer.
    delete m_pCircle;
    m_undo.Undo();
    EXPECT_DOUBLE_EQ(m_pLine->m_mxVertices.m_arrVertex[1].x, 10);
    // Only the line is left in the layer, so the box is the line's own and no longer reaches the
    // circle's 104.
    ExpectBox(m_pRoads->m_mxMBR, 0, 0, 10, 20);
}

// With no entities the warp returns 0 and leaves no empty step to undo. The history needs no data
// set directory here, as it has nothing to record.
TEST(VectorWarp, AnEmptyDataSetRecordsNothing)
{
    CMXVectorEngine engine;
    CMXUndoManager undo;
    EXPECT_EQ(MXWarpVectorData(engine, DoubleXShiftY, &undo, MX_MODE_WARPING), 0);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(engine.m_bModified, 0);
}
