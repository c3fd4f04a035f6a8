// The measuring tools on known shapes, with a view of one map unit per pixel.
#include "Platform/Prompt.h"
#include "Utility/MXMeasureTools.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Edit/MXSelect.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

// Sends clicks, right clicks and mouse moves to the angle, distance and area tools and checks how
// they answer. A fixture sets up the view and turns lists of points into left clicks, while a
// recorder takes the place of the result dialogs and keeps what it is sent. A tool gets its view
// through Begin and, where results are checked, its recorder through SetDialog before the first
// click. Return codes, recorded values, prompts and the points still held are then compared with
// shapes worked out by hand.
class CResults : public IMXAngleResult, public IMXDistanceResult, public IMXAreaResult
{
public:
    // Angles and areas both arrive here. Appending instead of overwriting lets a test see how
    // often a value was sent, not just the last one.
    void SetValue(double dValue) override { m_values.push_back(dValue); }
    void AddDistance(double dDistance) override { m_rows.push_back(dDistance); }
    void SetCurrent(double dDistance) override { m_dCurrent = dDistance; }
    void SetTotal(double dTotal) override { m_dTotal = dTotal; }
    void Clear() override
    {
        // Nothing else empties the rows, so an empty list after a right click shows that the tool
        // called Clear.
        m_rows.clear();
        m_dCurrent = m_dTotal = 0;
    }
    int GetKind() override { return 0; }

    std::vector<double> m_values;
    std::vector<double> m_rows;
    // No length is -1, so a 0 here means that a tool really sent or cleared it.
    double m_dCurrent = -1, m_dTotal = -1;
};

class MeasureTools : public ::testing::Test
{
protected:
    MeasureTools()
    {
        m_draw.SetViewport(0, 0, 1000, 1000);
        // 1000 units over 1000 pixels let the closing tolerance be written straight into the
        // coordinates.
        m_draw.SetWorldWindow(CMXMBR(-500, -500, 500, 500));
    }
    // The result codes of clicks at the points, in order.
    std::vector<short> Clicks(CMXMeasureTool& tool, std::initializer_list<std::pair<double, double>> points)
    {
        std::vector<short> results;
        for (const auto& [x, y] : points)
            results.push_back(tool.OnLButtonDown(CMXVertex(x, y, 0), m_select, 0));
        return results;
    }

    CMXDraw m_draw;
    CMXSelect m_select;
    CResults m_results;
    CMXScriptedPrompts m_prompts;
};

// In these tests DONE answers a click that only adds a point to an angle or area; CHANGED answers
// one that finishes or drops it, and each distance click.
constexpr short DONE = MX_TOOL_DONE;
constexpr short CHANGED = MX_TOOL_CHANGED;

TEST_F(MeasureTools, AngleAtTheSecondOfThreeClicks)
{
    CMXAngleTool tool;
    tool.Begin(&m_draw);
    tool.SetDialog(&m_results);
    EXPECT_EQ(Clicks(tool, {{10, 0}, {0, 0}, {0, 10}}), (std::vector<short>{DONE, DONE, CHANGED}));
    EXPECT_EQ(Clicks(tool, {{10, 0}, {0, 0}, {-10, 0}}), (std::vector<short>{DONE, DONE, CHANGED}));
    // The arms lie 53.13 degrees above and below the x axis, giving 106.26. This angle turns
    // clockwise and the right angle counterclockwise, so the direction must not matter.
    EXPECT_EQ(Clicks(tool, {{3, 4}, {0, 0}, {3, -4}}), (std::vector<short>{DONE, DONE, CHANGED}));
    ASSERT_EQ(m_results.m_values.size(), 3u);
    EXPECT_DOUBLE_EQ(m_results.m_values[0], 90.0);
    EXPECT_DOUBLE_EQ(m_results.m_values[1], 180.0);
    EXPECT_NEAR(m_results.m_values[2], 2 * std::atan2(4.0, 3.0) * 180 / M_PI, 1e-9);
    // A fourth click starts a new angle; a right click drops it and clears the value.
    Clicks(tool, {{1, 1}});
    EXPECT_EQ(tool.Points().GetCount(), 1);
    EXPECT_EQ(tool.OnRButtonDown(CMXVertex(), m_select, 0), CHANGED);
    EXPECT_EQ(tool.Points().GetCount(), 0);
    // The right click sends a 0 of its own; otherwise 106.26 would still be last.
    EXPECT_EQ(m_results.m_values.back(), 0.0);
}

TEST_F(MeasureTools, DistanceAddsEachSegmentToTheTotal)
{
    CMXDistanceTool tool;
    tool.Begin(&m_draw);
    tool.SetDialog(&m_results);
    EXPECT_EQ(Clicks(tool, {{0, 0}, {3, 4}, {3, 10}}), (std::vector<short>{CHANGED, CHANGED, CHANGED}));
    // Three clicks give two rows, 5 from the 3-4-5 triangle and 6 from 10 - 4; the first click has
    // no segment.
    EXPECT_EQ(m_results.m_rows, (std::vector<double>{5, 6}));
    EXPECT_EQ(m_results.m_dCurrent, 6);
    EXPECT_EQ(m_results.m_dTotal, 11);
    tool.OnRButtonDown(CMXVertex(), m_select, 0);
    EXPECT_TRUE(m_results.m_rows.empty());
    EXPECT_EQ(m_results.m_dTotal, 0);
    // The next chain starts from nothing.
    Clicks(tool, {{1, 1}, {1, 3}});
    // A total that was not reset would give 13, and a kept point (3, 10) would add a segment to
    // (1, 1).
    EXPECT_EQ(m_results.m_dTotal, 2);
}

// The tolerance applies to each axis: (9, -9) is about 12.7 pixels away and still closes, while
// (3, 10) does not. The closing click is no vertex. With (10, 50) added, the cross products are
// 10000 and -1000, and half their sum is 4500.
TEST_F(MeasureTools, AreaOfRectanglesAndPolygons)
{
    struct Case
    {
        short nMode;
        // The list does not own its points; they live as long as the array, so a copied Case must
        // not outlast it.
        std::initializer_list<std::pair<double, double>> clicks;
        std::vector<short> results;
        double dArea; // -1: nothing shown
        int nPointsLeft;
    } cases[] = {
        // Either order of the corners.
        {MX_MODE_AREA_RECTANGLE, {{0, 0}, {-4, 5}}, {DONE, CHANGED}, 20, 0},
        {MX_MODE_AREA_RECTANGLE, {{-4, 5}, {0, 0}}, {DONE, CHANGED}, 20, 0},
        // A click within 9 pixels of the first point closes the triangle.
        {MX_MODE_AREA_POLYGON, {{0, 0}, {100, 0}, {0, 100}, {9, -9}}, {DONE, DONE, DONE, CHANGED}, 5000, 0},
        // 10 pixels away in x is a further vertex; the next near click closes.
        {MX_MODE_AREA_POLYGON,
         {{0, 0}, {100, 0}, {0, 100}, {10, 50}, {-9, 9}},
         {DONE, DONE, DONE, DONE, CHANGED},
         4500,
         0},
        {MX_MODE_AREA_POLYGON, {{0, 0}, {100, 0}, {0, 100}, {3, 10}}, {DONE, DONE, DONE, DONE}, -1, 4},
        // Below three points a click near the first is a vertex too.
        {MX_MODE_AREA_POLYGON, {{0, 0}, {100, 0}, {2, 2}}, {DONE, DONE, DONE}, -1, 3},
    };
    for (const Case& c : cases) {
        CResults results;
        CMXAreaTool tool;
        tool.Begin(&m_draw, c.nMode);
        tool.SetDialog(&results);
        EXPECT_EQ(Clicks(tool, c.clicks), c.results) << c.nMode << " " << c.clicks.size();
        // Comparing the whole list also catches an area sent twice.
        EXPECT_EQ(results.m_values, c.dArea < 0 ? std::vector<double>{} : std::vector<double>{c.dArea});
        EXPECT_EQ(tool.Points().GetCount(), c.nPointsLeft);
    }
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(MeasureTools, ABowTieIsRefusedAndKeepsTheShownArea)
{
    CMXAreaTool tool;
    tool.Begin(&m_draw, MX_MODE_AREA_POLYGON);
    tool.SetDialog(&m_results);
    // The first and third edges cross at (50, 50), and the two halves cancel to a signed area of
    // 0. The closing click still drops the points, but shows a message instead of sending a value.
    Clicks(tool, {{0, 0}, {100, 100}, {100, 0}, {0, 100}});
    EXPECT_EQ(Clicks(tool, {{1, 1}}), std::vector<short>{CHANGED});
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"면적을 계산할수 없습니다."});
    EXPECT_TRUE(m_results.m_values.empty());
    EXPECT_EQ(tool.Points().GetCount(), 0);
}

TEST_F(MeasureTools, RubberLineSnapsToTheFirstPolygonPoint)
{
    CMXAreaTool tool;
    tool.Begin(&m_draw, MX_MODE_AREA_POLYGON);
    tool.OnMouseMove(CMXVertex(5, 5, 0));
    EXPECT_FALSE(tool.NeedsFullRedraw()); // nothing clicked: no rubber line
    // Two points are enough for the rubber line to snap, although closing by a click takes three.
    Clicks(tool, {{0, 0}, {100, 0}});
    const struct
    {
        double x, y;
        CMXVertex expected;
    } moves[] = {{9, -9, {0, 0, 0}}, {10, 0, {10, 0, 0}}, {50, 50, {50, 50, 0}}, {-3, 9, {0, 0, 0}}};
    for (const auto& m : moves) {
        tool.OnMouseMove(CMXVertex(m.x, m.y, 0));
        EXPECT_TRUE(tool.NeedsFullRedraw());
        EXPECT_EQ(tool.RubberPoint(), m.expected) << m.x << "," << m.y;
    }
    // The rectangle's rubber corner follows the cursor wherever it is.
    tool.Begin(&m_draw, MX_MODE_AREA_RECTANGLE);
    Clicks(tool, {{0, 0}});
    tool.OnMouseMove(CMXVertex(2, 2, 0));
    EXPECT_EQ(tool.RubberPoint(), CMXVertex(2, 2, 0));
}

} // namespace
