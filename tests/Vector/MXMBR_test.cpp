/*
 * Checks how rectangles are compared, grown, measured and laid out in memory. Relations look at x
 * and y only and allow corners a tiny difference, while the test for a point inside allows none.
 * An empty rectangle is a valid operand throughout, and its z of 0 still counts in a union.
 */
#include "Vector/Data/MXMBR.h"

#include "VertexTestSupport.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {
const CMXMBR kEmpty;
// The corners may come in either order: Rect(10, 10, 0, 0) equals Rect(0, 0, 10, 10).
CMXMBR Rect(double x1, double y1, double x2, double y2)
{
    return CMXMBR(x1, y1, x2, y2);
}
} // namespace

// Within and contains need a gap on all sides; one shared border makes the relation an
// intersection. The tolerance for equal corners lies between 5e-7 and 2e-6.
TEST(MXMBR, RelationCodes)
{
    struct Case
    {
        const char* what;
        CMXMBR a;
        CMXMBR b;
        MXMBRRelation expected;
    } cases[] = {
        {"two empty rectangles", kEmpty, kEmpty, MX_MBR_EQUAL},
        {"empty against non-empty", kEmpty, Rect(0, 0, 10, 10), MX_MBR_WITHIN},
        {"non-empty against empty", Rect(0, 0, 10, 10), kEmpty, MX_MBR_CONTAINS},
        {"same rectangle", Rect(0, 0, 10, 10), Rect(10, 10, 0, 0), MX_MBR_EQUAL},
        {"corners 5e-7 apart in x", Rect(0, 0, 10, 10), Rect(5e-7, 0, 10 + 5e-7, 10), MX_MBR_EQUAL},
        {"corners 2e-6 apart in x", Rect(0, 0, 10, 10), Rect(2e-6, 0, 10, 10), MX_MBR_INTERSECT},
        {"strictly inside", Rect(2, 2, 8, 8), Rect(0, 0, 10, 10), MX_MBR_WITHIN},
        {"strictly contains", Rect(0, 0, 10, 10), Rect(2, 2, 8, 8), MX_MBR_CONTAINS},
        {"shared edge", Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), MX_MBR_INTERSECT},
        {"shared corner", Rect(0, 0, 10, 10), Rect(10, 10, 20, 20), MX_MBR_INTERSECT},
        {"inside sharing a border", Rect(0, 0, 5, 10), Rect(0, 0, 10, 10), MX_MBR_INTERSECT},
        {"containing sharing a border", Rect(0, 0, 10, 10), Rect(2, 0, 8, 8), MX_MBR_INTERSECT},
        {"overlap", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), MX_MBR_INTERSECT},
        {"apart in x", Rect(0, 0, 10, 10), Rect(10.5, 0, 20, 10), MX_MBR_DISJOINT},
        {"apart in y", Rect(0, 20, 10, 30), Rect(0, 0, 10, 10), MX_MBR_DISJOINT},
    };
    for (const Case& c : cases) {
        const MXMBRRelation code = c.a.GetRelation(c.b);
        EXPECT_EQ(code, c.expected) << c.what;
        // Equal, within and contains count as intersecting too, not just the overlap code.
        EXPECT_EQ(CMXMBR::IsIntersectRelation(code), c.expected != MX_MBR_DISJOINT) << c.what;
    }
}

TEST(MXMBR, RelationIgnoresZ)
{
    CMXMBR a = Rect(0, 0, 10, 10);
    a.m_vtMin.z = -50;
    a.m_vtMax.z = 50;
    EXPECT_EQ(a.GetRelation(Rect(0, 0, 10, 10)), MX_MBR_EQUAL);
}

TEST(MXMBR, ExtendAndUnionHandleZAsStated)
{
    CMXMBR box;
    box.Extend(CMXVertex(3, 4, 99));
    EXPECT_EQ(box.m_vtMin, CMXVertex(3, 4, 0)); // the first point sets both corners
    EXPECT_EQ(box.m_vtMax, CMXVertex(3, 4, 0)); // and z never changes
    // Grows each axis by itself: x from 3 down to -1, y from 4 up to 7.
    box.ExtendXY(-1, 7);
    EXPECT_EQ(box.m_vtMin, CMXVertex(-1, 4, 0));
    EXPECT_EQ(box.m_vtMax, CMXVertex(3, 7, 0));

    CMXMBR tall = Rect(0, 0, 1, 1);
    tall.m_vtMin.z = 5;
    tall.m_vtMax.z = 10;
    CMXMBR joined;
    // In z the minimum of 0 and 5 is 0 and the maximum of 0 and 10 is 10, whereas x and y come
    // from the added rectangle alone.
    joined.Union(tall);
    EXPECT_EQ(joined.m_vtMin, CMXVertex(0, 0, 0)); // the empty rectangle's z 0 takes part
    EXPECT_EQ(joined.m_vtMax, CMXVertex(1, 1, 10));
}

TEST(MXMBR, OrdersCornersAndMeasures)
{
    CMXMBR r;
    r.SetFromVertices(CMXVertex(10, 2, 0), CMXVertex(4, 8, 0));
    EXPECT_EQ(r.m_vtMin, CMXVertex(4, 2, 0));
    EXPECT_EQ(r.m_vtMax, CMXVertex(10, 8, 0));
    EXPECT_DOUBLE_EQ(r.GetWidth(), 6);
    EXPECT_DOUBLE_EQ(r.GetHeight(), 6);
    EXPECT_EQ(r.GetCentre(), CMXVertex(7, 5, 0));
    EXPECT_TRUE(r.ContainsVertex(CMXVertex(10, 8, 0)));
    // The border itself is inside, but 1e-9 beyond it is not.
    EXPECT_FALSE(r.ContainsVertex(CMXVertex(10 + 1e-9, 8, 0)));
    r.SetEmpty();
    EXPECT_EQ(r.GetRelation(kEmpty), MX_MBR_EQUAL);
}

TEST(MXMBR, MemoryIsSixDoublesInRecordOrder)
{
    CMXMBR r = Rect(1, 2, 4, 5);
    r.m_vtMin.z = 3;
    r.m_vtMax.z = 6;
    double raw[6];
    // Copying the raw bytes works only while the class holds nothing but the two corners, minimum
    // first, with no virtual functions or padding.
    std::memcpy(raw, &r, sizeof raw);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(raw[i], i + 1.0);
}
