/*
 * Checks that transforming an entity changes the coordinates it holds and keeps its derived values
 * in step: a swap of x and y also exchanges the two radii of ellipses and arcs, while negating x
 * leaves an ellipse's radius alone.
 */
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXTransformEntity.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(TransformEntity, EveryHeldCoordinateMovesAndRadiiFollowTheSwap)
{
    CMXVertex vertex(1, 2, 3);
    // Action 4 returns 0 and leaves the vertex alone; otherwise the swap after it wouldn't give
    // (2, 1).
    EXPECT_EQ(MXTransformVertex(vertex, 4), 0);
    EXPECT_EQ(MXTransformVertex(vertex, MX_COORD_SWAP_XY), 1);
    EXPECT_DOUBLE_EQ(vertex.x, 2);
    EXPECT_DOUBLE_EQ(vertex.y, 1);

    CMXPolygon polygon;
    // Two rings show that the transform goes beyond the first. The second ring's vertex (30, 41)
    // becomes (41, 30), and its 41 is also the new right edge of the rectangle.
    for (int ring = 0; ring < 2; ++ring) {
        auto list = std::make_unique<CMXVertexList>();
        list->AddVertex(CMXVertex(10 + ring, 20, 0));
        list->AddVertex(CMXVertex(30, 40 + ring, 0));
        polygon.m_ringList.push_back(std::move(list));
    }
    CMXEllipse ellipse;
    ellipse.m_vtCentre = CMXVertex(5, 6, 0);
    ellipse.m_dRadiusX = 2;
    ellipse.m_dRadiusY = 1;
    CMXArc arc;
    arc.m_vtCentre = CMXVertex(5, 6, 0);
    arc.m_dRadiusX = 4;
    arc.m_dRadiusY = 3;
    CMXText text;
    text.m_vtInsertion = CMXVertex(7, 8, 0);
    CMXSymbolEntity symbol;
    symbol.m_vtInsertion = CMXVertex(9, 10, 0);
    CMXCircle circle;
    circle.m_vtCentre = CMXVertex(11, 12, 0);
    circle.m_dRadius = 1;
    CMXUserStyleLine styled;
    // A styled line holds this point apart from its vertices, so both must be transformed.
    styled.m_vtPoint = CMXVertex(13, 14, 0);
    styled.m_mxVertices.AddVertex(CMXVertex(15, 16, 0));

    CMXEntity* entities[] = {&polygon, &ellipse, &arc, &text, &symbol, &circle, &styled};
    for (CMXEntity* entity : entities)
        MXTransformEntity(*entity, MX_COORD_SWAP_XY);
    EXPECT_DOUBLE_EQ(polygon.GetRing(1)->m_arrVertex[1].x, 41);
    EXPECT_DOUBLE_EQ(polygon.m_mxMBR.m_vtMax.x, 41); // the rectangle is recomputed
    EXPECT_DOUBLE_EQ(ellipse.m_vtCentre.x, 6);
    EXPECT_DOUBLE_EQ(ellipse.m_dRadiusX, 1);
    EXPECT_DOUBLE_EQ(arc.m_dRadiusY, 4);
    EXPECT_DOUBLE_EQ(text.m_vtInsertion.x, 8);
    EXPECT_DOUBLE_EQ(symbol.m_vtInsertion.y, 9);
    EXPECT_DOUBLE_EQ(circle.m_vtCentre.x, 12);
    EXPECT_DOUBLE_EQ(styled.m_vtPoint.x, 14);
    EXPECT_DOUBLE_EQ(styled.m_mxVertices.m_arrVertex[0].y, 15);

    // Negating leaves the radii alone.
    MXTransformEntity(ellipse, MX_COORD_NEGATE_X);
    // The centre x was 5 and became 6 by the swap, so negating it gives -6.
    EXPECT_DOUBLE_EQ(ellipse.m_vtCentre.x, -6);
    EXPECT_DOUBLE_EQ(ellipse.m_dRadiusX, 1);
}

} // namespace
