// The grid must give, for every rectangle, every other rectangle that the exact relation
// calls related, in ascending order and each once, so that a loop over its candidates
// visits the same pairs in the same order as a loop over all pairs.
#include "GeoProcess/MXBoxGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Every j whose relation to box i is not disjoint, as the all-pairs loop finds them.
std::vector<int> RelatedByAllPairs(const std::vector<CMXMBR>& boxes, const CMXMBR& box)
{
    std::vector<int> related;
    for (std::size_t j = 0; j < boxes.size(); ++j)
        if (box.GetRelation(boxes[j]) != MX_MBR_DISJOINT)
            related.push_back(static_cast<int>(j));
    return related;
}

CMXMBR Box(double x0, double y0, double x1, double y1)
{
    CMXMBR box;
    box.m_vtMin = CMXVertex(x0, y0, 0);
    box.m_vtMax = CMXVertex(x1, y1, 0);
    return box;
}

void ExpectCandidatesCoverTheRelatedInOrder(const std::vector<CMXMBR>& boxes)
{
    const CMXBoxGrid grid(boxes);
    std::vector<int> candidates;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        grid.Query(boxes[i], candidates);
        EXPECT_TRUE(std::is_sorted(candidates.begin(), candidates.end()));
        EXPECT_EQ(std::adjacent_find(candidates.begin(), candidates.end()), candidates.end());
        for (int j : RelatedByAllPairs(boxes, boxes[i]))
            EXPECT_TRUE(std::binary_search(candidates.begin(), candidates.end(), j)) << "missing " << j;
    }
}

} // namespace

TEST(MXBoxGrid, GivesEveryRelatedRectangleOfAnAwkwardSetAscendingAndOnce)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<CMXMBR> boxes = {
        Box(0, 0, 10, 10),
        Box(10, 10, 20, 20),                     // touches the first at a corner
        Box(20, 0, 30, 10),                      // touches the second along x = 20
        Box(5, 5, 5, 5),                         // a point
        Box(40, 0, 40, 50),                      // zero width
        Box(40 + 5e-7, 0, 40 + 5e-7, 50 + 5e-7), // apart from the one before, yet "equal"
        Box(-1000, -1000, 1000, 1000),           // covers everything
        CMXMBR(),                                // empty: "within" everything
        Box(nan, 0, 1, 1),                       // not finite
        Box(3, 3, 2, 2),                         // inverted
    };
    ExpectCandidatesCoverTheRelatedInOrder(boxes);
    // Extents too wide to divide into cells.
    boxes.push_back(Box(1e300, 1e300, 1e300, 1e300));
    boxes.push_back(Box(-DBL_MAX, 0, DBL_MAX, 1));
    ExpectCandidatesCoverTheRelatedInOrder(boxes);
}

TEST(MXBoxGrid, GivesEveryRelatedRectangleOfManyShortRoadsAndSparesMostPairs)
{
    // Short segments' boxes on a 1000 x 1000 sheet, many sharing their ends exactly.
    std::mt19937 random(55);
    std::uniform_real_distribution<double> place(0.0, 1000.0);
    std::uniform_real_distribution<double> step(-15.0, 15.0);
    std::vector<CMXMBR> boxes;
    CMXVertex end(500, 500, 0);
    for (int i = 0; i < 3000; ++i) {
        const CMXVertex start = i % 3 == 0 ? CMXVertex(place(random), place(random), 0) : end;
        end = CMXVertex(start.x + step(random), start.y + step(random), 0);
        CMXMBR box;
        box.ExtendXY(start.x, start.y);
        box.ExtendXY(end.x, end.y);
        boxes.push_back(box);
    }
    ExpectCandidatesCoverTheRelatedInOrder(boxes);

    const CMXBoxGrid grid(boxes);
    std::size_t nCandidates = 0;
    std::vector<int> candidates;
    for (const CMXMBR& box : boxes) {
        grid.Query(box, candidates);
        nCandidates += candidates.size();
    }
    EXPECT_LT(nCandidates, boxes.size() * boxes.size() / 50);
}
