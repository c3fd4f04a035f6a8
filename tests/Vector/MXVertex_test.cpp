/*
 * Checks vertex defaults, operators, indexing and distances, then the vector type's length and
 * scaling. Results are compared exactly, except distances and lengths, which go through
 * EXPECT_DOUBLE_EQ.
 */
#include "Vector/Data/MXVertex.h"
#include "Vector/Data/MXVertexVector.h"

#include "VertexTestSupport.h"
#include <cfloat>
#include <gtest/gtest.h>

TEST(MXVertex, UnsetValueAndArithmetic)
{
    EXPECT_EQ(CMXVertex(), CMXVertex(-DBL_MAX, -DBL_MAX, 0));

    CMXVertex v(1, 2, 3);
    v += CMXVertex(1, 1, 1);
    EXPECT_EQ(v, CMXVertex(2, 3, 4));
    v -= CMXVertex(2, 3, 4);
    EXPECT_EQ(v, CMXVertex(0, 0, 0));
    EXPECT_EQ(CMXVertex(1, 2, 3) * 2, CMXVertex(2, 4, 6));
    EXPECT_EQ(CMXVertex(1, 2, 3) - CMXVertex(1, 1, 1) + CMXVertex(0, 0, 5), CMXVertex(0, 1, 7));

    CMXVertex w(7, 8, 9);
    // Index 0 is x and 2 is z, so y keeps its 8.
    w[0] = 1;
    w[2] = 3;
    EXPECT_EQ(w, CMXVertex(1, 8, 3));
    EXPECT_FALSE(CMXVertex(0, 0, 0) == CMXVertex(0, 0, 1e-300)); // exact, no tolerance
}

TEST(MXVertex, DistancesAndVectors)
{
    const CMXVertex a(0, 0, 0), b(3, 4, 12);
    // 9 + 16 = 25 gives 5 in the plane; adding 144 gives 169, hence 13.
    EXPECT_DOUBLE_EQ(a.Distance2D(b), 5);
    EXPECT_DOUBLE_EQ(a.Distance3D(b), 13);

    CMXVertexVector u(3, 4, 12);
    EXPECT_DOUBLE_EQ(u.Length(), 13);
    u /= 13;
    EXPECT_DOUBLE_EQ(u.Length(), 1);
    EXPECT_EQ(CMXVertex(CMXVertexVector(1, 2, 3) * 2), CMXVertex(2, 4, 6));
}
