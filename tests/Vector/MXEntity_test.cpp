/*
 * Checks the defaults, copying, measuring and moving of entities, then the point lists that
 * approximate circles, ellipses and arcs. UpdateMBR called through CMXEntity picks the work by
 * type and also brings a line's length or a polygon's area up to date, while a line's own
 * UpdateMBR touches only the rectangle, so the casts to the base class matter. The tolerance tests
 * work out the curve separately, sample it between neighbouring outline points and compare the
 * largest distance from the chord with MX_CHORD_TOLERANCE.
 */
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// Adds the points as given at z 0 and does not close the ring, so callers repeat the first point
// at the end.
std::unique_ptr<CMXVertexList> Ring(std::initializer_list<std::pair<double, double>> points)
{
    auto ring = std::make_unique<CMXVertexList>();
    for (const auto& [x, y] : points)
        ring->AddXYZ(x, y, 0.0);
    return ring;
}

// Requires z to be exactly 0 on both corners, so it does not fit a rectangle that has been moved
// in z.
void ExpectMBR(const CMXMBR& mbr, double x1, double y1, double x2, double y2)
{
    EXPECT_NEAR(mbr.m_vtMin.x, x1, 1e-9);
    EXPECT_NEAR(mbr.m_vtMin.y, y1, 1e-9);
    EXPECT_NEAR(mbr.m_vtMax.x, x2, 1e-9);
    EXPECT_NEAR(mbr.m_vtMax.y, y2, 1e-9);
    EXPECT_EQ(mbr.m_vtMin.z, 0.0);
    EXPECT_EQ(mbr.m_vtMax.z, 0.0);
}

} // namespace

TEST(Entity, NewEntityDefaultsAndCopiesWithoutTheId)
{
    CMXLine line;
    EXPECT_EQ(line.GetType(), MX_ENTITY_LINE);
    EXPECT_TRUE(line.IsByLayer());
    EXPECT_EQ(line.m_crLineColor, 255u);
    EXPECT_EQ(line.m_nLineType, 0);
    EXPECT_EQ(line.m_nLineWidth, 1);
    EXPECT_EQ(line.m_pSystemLayer, nullptr);
    EXPECT_TRUE(line.m_strUFID.empty());
    EXPECT_EQ(line.m_mxMBR.GetRelation(CMXMBR()), MX_MBR_EQUAL);
    // SetByLayer returns the entity, which allows the chained check, and leaves the flag false so
    // that the copy below is tested with a value other than the default.
    EXPECT_FALSE(line.SetByLayer(false).IsByLayer());

    line.m_nId = 42;
    line.m_nLayerId = 7;
    line.m_nLineWidth = 4;
    line.m_strUFID = "UF0001";
    line.AddVertex(1, 2, 3);
    line.AddVertex(4, 6, 3);
    // Needed because adding vertices leaves the length alone; (1, 2) to (4, 6) is 3 by 4 and gives
    // 5.
    line.ComputeLength();

    const std::unique_ptr<CMXEntity> copy = line.Clone();
    ASSERT_EQ(copy->GetType(), MX_ENTITY_LINE);
    const auto& copied = static_cast<const CMXLine&>(*copy);
    EXPECT_NE(copied.m_nId, 42);
    EXPECT_EQ(copied.m_nLayerId, 7);
    EXPECT_EQ(copied.m_nLineWidth, 4);
    EXPECT_FALSE(copied.IsByLayer());
    EXPECT_EQ(copied.m_strUFID, "UF0001");
    EXPECT_EQ(copied.m_mxVertices.m_nCount, 2);
    // Different arrays mean the copy has its own vertices, so changing those of one line does not
    // alter the other.
    EXPECT_NE(copied.m_mxVertices.m_arrVertex, line.m_mxVertices.m_arrVertex);
    EXPECT_EQ(copied.m_dLength, 5.0);
    EXPECT_EQ(copied.m_mxMBR.GetRelation(line.m_mxMBR), MX_MBR_EQUAL);
}

TEST(Entity, LineLengthFollowsTheDispatchNotAddVertex)
{
    CMXLine line;
    line.UpdateMBR();
    EXPECT_EQ(line.m_mxMBR.GetRelation(CMXMBR()), MX_MBR_EQUAL); // no vertices: empty
    EXPECT_EQ(line.GetLastVertex(), nullptr);

    line.AddVertex(2, 3, 0);
    static_cast<CMXEntity&>(line).UpdateMBR();
    EXPECT_EQ(line.m_dLength, 0.0);
    ExpectMBR(line.m_mxMBR, 2, 3, 2, 3);

    // The vertices are 3, 4 and 9 apart in x, y and z, so a length that included z would be about
    // 10.3 instead of the 5 expected at the end.
    line.AddVertex(5, 7, 9);
    ExpectMBR(line.m_mxMBR, 2, 3, 5, 7);
    EXPECT_EQ(line.m_dLength, 0.0); // until the length is computed
    line.UpdateMBR();
    EXPECT_EQ(line.m_dLength, 0.0); // the line's own update leaves the length alone
    static_cast<CMXEntity&>(line).UpdateMBR();
    EXPECT_EQ(line.m_dLength, 5.0); // z is ignored
    EXPECT_EQ(line.GetLastVertex()->z, 9.0);
}

TEST(Entity, PolygonAreaSubtractsHolesAndAddsOutsideParts)
{
    struct Case
    {
        const char* name;
        // A function pointer instead of a list, since the rings are held by unique_ptr and could
        // not be moved out of a const row. The call builds them fresh.
        std::vector<std::unique_ptr<CMXVertexList>> (*rings)();
        double area;
    };
    const Case cases[] = {
        {"outer only",
         [] {
             std::vector<std::unique_ptr<CMXVertexList>> r;
             r.push_back(Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
             return r;
         },
         100.0},
        {"hole inside",
         [] {
             std::vector<std::unique_ptr<CMXVertexList>> r;
             r.push_back(Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
             // A 2 by 2 hole: 100 - 4 = 96.
             r.push_back(Ring({{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}));
             return r;
         },
         96.0},
        {"part outside",
         [] {
             std::vector<std::unique_ptr<CMXVertexList>> r;
             r.push_back(Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
             r.push_back(Ring({{20, 20}, {23, 20}, {23, 23}, {20, 23}, {20, 20}}));
             return r;
         },
         109.0},
        {"hole touching the outer boundary counts as a part",
         [] {
             std::vector<std::unique_ptr<CMXVertexList>> r;
             r.push_back(Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
             // The first point lies on the outer edge x = 0, so the ring is not taken as inside
             // and its area of 3 is added.
             r.push_back(Ring({{0, 5}, {2, 5}, {2, 7}, {1, 7}, {0, 5}}));
             return r;
         },
         103.0},
        {"hole and part together",
         [] {
             std::vector<std::unique_ptr<CMXVertexList>> r;
             r.push_back(Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
             r.push_back(Ring({{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}));
             // 100 - 64 for the hole + 4 for the outside part = 40.
             r.push_back(Ring({{20, 20}, {22, 20}, {22, 22}, {20, 22}, {20, 20}}));
             return r;
         },
         40.0},
        {"holes larger than the outer ring give 0",
         [] {
             std::vector<std::unique_ptr<CMXVertexList>> r;
             r.push_back(Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
             // Two holes of 64 would give 100 - 128 = -28, and the area is held at 0.
             for (int i = 0; i < 2; ++i)
                 r.push_back(Ring({{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}));
             return r;
         },
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXPolygon polygon;
        polygon.m_ringList = c.rings();
        static_cast<CMXEntity&>(polygon).UpdateMBR();
        EXPECT_DOUBLE_EQ(polygon.m_dArea, c.area);
    }

    // Without rings the area and the rectangle stay as they were.
    CMXPolygon empty;
    empty.m_dArea = 12.5;
    empty.m_mxMBR = CMXMBR(1, 1, 2, 2);
    static_cast<CMXEntity&>(empty).UpdateMBR();
    EXPECT_EQ(empty.m_dArea, 12.5);
    ExpectMBR(empty.m_mxMBR, 1, 1, 2, 2);
    EXPECT_EQ(empty.GetRing(0), nullptr);
}

TEST(Entity, MovingAnyTypeMovesGeometryAndRectangleWithZ)
{
    CMXPoint point;
    point.m_vtPoint = CMXVertex(1, 1, 0);
    point.UpdateMBR();
    CMXLine line;
    line.AddVertex(1, 1, 0);
    CMXPolygon polygon;
    polygon.m_ringList.push_back(Ring({{1, 1}, {2, 1}, {1, 2}, {1, 1}}));
    polygon.UpdateMBR();
    CMXCircle circle;
    circle.m_dRadius = 1;
    circle.m_vtCentre = CMXVertex(1, 1, 0);
    circle.UpdateMBR();
    CMXEllipse ellipse;
    ellipse.m_vtCentre = CMXVertex(1, 1, 0);
    CMXArc arc;
    arc.m_vtCentre = CMXVertex(1, 1, 0);

    // The ellipse and the arc still have the rectangle they were constructed with. That is enough,
    // because the loop compares each rectangle with its own earlier state.
    CMXEntity* entities[] = {&point, &line, &polygon, &circle, &ellipse, &arc};
    for (CMXEntity* entity : entities) {
        SCOPED_TRACE(entity->GetType());
        const CMXMBR before = entity->m_mxMBR;
        entity->OffsetByVertex(CMXVertex(1, 2, 3));
        EXPECT_EQ(entity->m_mxMBR.m_vtMin.x, before.m_vtMin.x + 1);
        EXPECT_EQ(entity->m_mxMBR.m_vtMax.y, before.m_vtMax.y + 2);
        EXPECT_EQ(entity->m_mxMBR.m_vtMin.z, 3.0);
        EXPECT_EQ(entity->m_mxMBR.m_vtMax.z, 3.0);
    }
    EXPECT_EQ(point.m_vtPoint, CMXVertex(2, 3, 3));
    EXPECT_EQ(line.m_mxVertices.m_arrVertex[0], CMXVertex(2, 3, 3));
    EXPECT_EQ(polygon.GetRing(0)->m_arrVertex[2], CMXVertex(2, 4, 3));
    EXPECT_EQ(circle.m_vtCentre, CMXVertex(2, 3, 3));
    EXPECT_EQ(ellipse.m_vtCentre, CMXVertex(2, 3, 3));
    EXPECT_EQ(arc.m_vtCentre, CMXVertex(2, 3, 3));

    // An entity of no type has nothing to move.
    CMXEntity none;
    none.m_mxMBR = CMXMBR(0, 0, 1, 1);
    none.OffsetByVertex(CMXVertex(5, 5, 5));
    ExpectMBR(none.m_mxMBR, 0, 0, 1, 1);
}

// A turn in 3-degree steps has 120 steps and 121 points, as the first point is repeated to close
// the outline. Index 30 is therefore 30 * 3 = 90 degrees, straight above the centre, and z is
// taken from the centre.
TEST(CurveOutline, CircleAndEllipseHave121PointsAndAgreeForEqualAxes)
{
    CMXCircle circle;
    circle.m_dRadius = 5;
    circle.m_vtCentre = CMXVertex(10, 20, 2);
    CMXEllipse ellipse;
    ellipse.m_dRadiusX = 5;
    ellipse.m_dRadiusY = 5;
    ellipse.m_nRotation = 0;
    ellipse.m_vtCentre = circle.m_vtCentre;

    CMXVertexList circleOutline;
    circleOutline.AddXYZ(99, 99, 99); // replaced, not appended to
    MXVertexListSetCircle(circleOutline, circle);
    CMXVertexList ellipseOutline;
    MXVertexListSetEllipse(ellipseOutline, ellipse);
    ASSERT_EQ(circleOutline.m_nCount, 121);
    ASSERT_EQ(ellipseOutline.m_nCount, 121);
    for (int i = 0; i < 121; ++i) {
        EXPECT_NEAR(circleOutline.m_arrVertex[i].x, ellipseOutline.m_arrVertex[i].x, 1e-9) << i;
        EXPECT_NEAR(circleOutline.m_arrVertex[i].y, ellipseOutline.m_arrVertex[i].y, 1e-9) << i;
        EXPECT_NEAR(circleOutline.m_arrVertex[i].Distance2D(circle.m_vtCentre), 5.0, 1e-9);
    }
    EXPECT_NEAR(circleOutline.m_arrVertex[0].Distance2D(circleOutline.m_arrVertex[120]), 0.0, 1e-9);
    EXPECT_EQ(circleOutline.m_arrVertex[30], CMXVertex(10, 25, 2)); // 90 degrees, exact for the ellipse too
}

TEST(CurveOutline, ArcRunsCounterClockwiseAndWrapsThroughZero)
{
    struct Case
    {
        int nStart;
        int nEnd;
        std::vector<int> angles; // empty: the whole ellipse
    };
    // Points come every 3 degrees from the start, with a shorter last step onto the end angle
    // where needed. A run through zero stops on 360 and continues with 3, so that point appears
    // once. Angles are reduced by whole turns: -370 becomes 350 and 730 becomes 10.
    const Case cases[] = {
        {350, 10, {350, 353, 356, 359, 360, 3, 6, 9, 10}}, // through angle 0 once, ending on the end angle
        {0, 10, {0, 3, 6, 9, 10}},
        {30, 36, {30, 33, 36}},
        {10, 12, {10, 12}}, // under one step: both ends
        {50, 100, {50, 53, 56, 59, 62, 65, 68, 71, 74, 77, 80, 83, 86, 89, 92, 95, 98, 100}},
        {357, 0, {357, 360}},
        {90, 90, {}},
        {-370, 730, {350, 353, 356, 359, 360, 3, 6, 9, 10}}, // angles outside one turn are brought into it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nStart << " to " << c.nEnd);
        CMXArc arc;
        arc.m_dRadiusX = 4;
        arc.m_dRadiusY = 4;
        arc.m_nStartAngle = c.nStart;
        arc.m_nEndAngle = c.nEnd;
        arc.m_vtCentre = CMXVertex(1, 1, 0);
        CMXVertexList outline;
        MXVertexListAddArc(outline, arc);
        if (c.angles.empty()) {
            EXPECT_EQ(outline.m_nCount, 121);
            continue;
        }
        ASSERT_EQ(outline.m_nCount, static_cast<int>(c.angles.size()));
        for (int i = 0; i < outline.m_nCount; ++i) {
            // 4 * atan(1) is pi. With equal radii the polar angle and the ellipse parameter agree,
            // so plain cosine and sine give the expected point.
            const double t = c.angles[static_cast<std::size_t>(i)] * 4.0 * std::atan(1.0) / 180.0;
            EXPECT_NEAR(outline.m_arrVertex[i].x, 1 + 4 * std::cos(t), 1e-9) << i;
            EXPECT_NEAR(outline.m_arrVertex[i].y, 1 + 4 * std::sin(t), 1e-9) << i;
        }
    }
}

// However large the radius, no chord of an arc's outline strays from the curve by more
// than the chord tolerance the drawing import keeps curves within, and both ends are on
// the curve at their angles.
TEST(CurveOutline, ArcChordsStayWithinTheChordToleranceAtAnyRadius)
{
    const double dDegree = 4.0 * std::atan(1.0) / 180.0;
    struct Case
    {
        double a, b;
        int nStart, nEnd, nRotation;
    } cases[] = {
        {5000, 5000, 10, 12, 0},   // one 3-degree step would be 0.76 off
        {5000, 5000, 359, 1, 0},   // through angle 0
        {100000, 100000, 7, 7, 0}, // the whole circle
        {8000, 2000, 30, 100, 25}, // elliptical, turned
        {40000, 40000, 0, 90, 0},  // ends on an axis point
        {1e7, 0.5, 0, 180, 0},     // all but flat: bounded
        {0.2, 0.2, 10, 12, 0},     // smaller than the tolerance: ends only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b << ", " << c.nStart << " to " << c.nEnd);
        CMXArc arc;
        arc.m_dRadiusX = c.a;
        arc.m_dRadiusY = c.b;
        arc.m_nStartAngle = c.nStart;
        arc.m_nEndAngle = c.nEnd;
        arc.m_nRotation = c.nRotation;
        arc.m_vtCentre = CMXVertex(300000, 500000, 0);
        CMXVertexList outline;
        MXVertexListAddArc(outline, arc);
        ASSERT_GE(outline.m_nCount, 2);
        EXPECT_LE(outline.m_nCount, 2 * 120 * 1000 + 1);
        // Point of the ideal curve at a polar angle in degrees, measured in the ellipse's own
        // frame before the rotation, then moved to the centre.
        const auto onCurve = [&](double t) {
            CMXVertex p = MXEllipsePointAtAngle(c.a, c.b, c.nRotation, t);
            p.Offset(arc.m_vtCentre.x, arc.m_vtCentre.y, 0.0);
            return p;
        };
        // Equal angles mean the whole ellipse, which starts at 0 and not at the given angle: 7 to
        // 7 is checked as 0 to 360.
        const int nFirst = c.nStart == c.nEnd ? 0 : c.nStart;
        const int nLast = c.nStart == c.nEnd ? 360 : c.nEnd;
        EXPECT_NEAR(outline.m_arrVertex[0].Distance2D(onCurve(nFirst)), 0.0, 1e-6);
        EXPECT_NEAR(outline.m_arrVertex[outline.m_nCount - 1].Distance2D(onCurve(nLast)), 0.0, 1e-6);
        // The flat and the tiny ellipse are checked for point count and ends, but not for the
        // distance between curve and chords.
        if (c.b < 1.0)
            continue;
        // The curve between two neighbours, sampled densely, against their chord.
        double dWorst = 0.0;
        double dFrom = nFirst;
        // Adding 360 before the remainder handles a run through 0: 359 to 1 gives 1 - 359 + 360 =
        // 2 degrees. A remainder of 0 stands for a full turn.
        const double dSweep = (nLast - nFirst + 360) % 360 == 0 ? 360.0 : (nLast - nFirst + 360) % 360;
        for (int i = 1; i < outline.m_nCount; ++i) {
            const CMXVertex& p = outline.m_arrVertex[i - 1];
            const CMXVertex& q = outline.m_arrVertex[i];
            const double dPolar = [&] {
                // The polar angle of q in the ellipse's own frame, past dFrom.
                const double r = c.nRotation * dDegree;
                const double x = (q.x - arc.m_vtCentre.x) * std::cos(r) + (q.y - arc.m_vtCentre.y) * std::sin(r);
                const double y = (q.y - arc.m_vtCentre.y) * std::cos(r) - (q.x - arc.m_vtCentre.x) * std::sin(r);
                double t = std::atan2(y, x) / dDegree;
                // atan2 gives -180 to 180, so whole turns are added until the angle no longer lies
                // behind the previous one: after 359 a point at 1 becomes 361. The slack of 1e-9
                // keeps rounding from adding a full extra turn.
                while (t < dFrom - 1e-9)
                    t += 360.0;
                return t;
            }();
            for (int k = 1; k < 20; ++k) {
                const CMXVertex s = onCurve(std::fmod(dFrom + (dPolar - dFrom) * k / 20.0, 360.0));
                const double dx = q.x - p.x;
                const double dy = q.y - p.y;
                // u is the position along the chord of the foot of the perpendicular from s.
                // Dividing by the squared chord length needs neighbouring points to be distinct.
                const double u = ((s.x - p.x) * dx + (s.y - p.y) * dy) / (dx * dx + dy * dy);
                const CMXVertex foot(p.x + u * dx, p.y + u * dy, 0.0);
                dWorst = std::max(dWorst, s.Distance2D(foot));
            }
            dFrom = dPolar;
        }
        // The summed steps must equal the sweep, so an outline that stops short or goes round
        // twice fails even if its chords are tight.
        EXPECT_NEAR(dFrom - nFirst, dSweep, 1e-6);
        EXPECT_LE(dWorst, MX_CHORD_TOLERANCE);
    }
}

// Whole circles and ellipses are outlined within the chord tolerance arcs keep: the curve
// between two neighbouring points, sampled densely, never lies farther from their chord.
TEST(CurveOutline, CircleAndEllipseChordsStayWithinTheChordTolerance)
{
    const double dDegree = 4.0 * std::atan(1.0) / 180.0;
    struct Case
    {
        bool bCircle;
        double a, b;
        int nRotation;
        // The minimums are multiples of the 120 basic steps plus the closing point: 241 is 2 * 120
        // + 1 and 1441 is 12 * 120 + 1. With 3-degree steps a radius of 5000 would bow out by 5000
        // * (1 - cos 1.5 degrees), about 1.7, so that row asks for finer steps.
        int nMinPoints; // the outline has at least this many points
    } cases[] = {
        {true, 5, 5, 0, 121},          {true, 763, 763, 0, 121},
        {true, 5000, 5000, 0, 241},    {true, 100000, 100000, 0, 1441},
        {false, 5000, 5000, 0, 241},   {false, 5000, 1000, 30, 121},
        {false, 1000, 5000, 0, 121},   {false, 20000, 8000, 45, 121},
        {false, 3000, 2999, 170, 121}, {false, 1e7, 0.5, 0, 121}, // all but flat: bounded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bCircle ? "circle " : "ellipse ") << c.a << " x " << c.b);
        const CMXVertex centre(300000, 500000, 0);
        CMXVertexList outline;
        if (c.bCircle) {
            CMXCircle circle;
            circle.m_dRadius = c.a;
            circle.m_vtCentre = centre;
            MXVertexListSetCircle(outline, circle);
        } else {
            CMXEllipse ellipse;
            ellipse.m_dRadiusX = c.a;
            ellipse.m_dRadiusY = c.b;
            ellipse.m_nRotation = c.nRotation;
            ellipse.m_vtCentre = centre;
            MXVertexListSetEllipse(outline, ellipse);
        }
        ASSERT_GE(outline.m_nCount, c.nMinPoints);
        EXPECT_LE(outline.m_nCount, 120 * 1000 + 1);
        EXPECT_EQ((outline.m_nCount - 1) % 120, 0);
        EXPECT_NEAR(outline.m_arrVertex[0].Distance2D(outline.m_arrVertex[outline.m_nCount - 1]), 0.0, 1e-6);
        if (c.b < 1.0)
            continue;
        // In the ellipse's own frame a point is (a cos u, b sin u); the curve between two
        // neighbours runs over the parameters between theirs.
        const double q = c.nRotation * dDegree;
        // Subtracts the centre and turns back by the rotation, so that the formulas below work
        // along the ellipse's own axes.
        const auto own = [&](const CMXVertex& p) {
            const double x = (p.x - centre.x) * std::cos(q) + (p.y - centre.y) * std::sin(q);
            const double y = (p.y - centre.y) * std::cos(q) - (p.x - centre.x) * std::sin(q);
            return std::pair<double, double>(x, y);
        };
        double dWorst = 0.0;
        double dTurned = 0.0;
        for (int i = 1; i < outline.m_nCount; ++i) {
            const auto [px, py] = own(outline.m_arrVertex[i - 1]);
            const auto [qx, qy] = own(outline.m_arrVertex[i]);
            // Dividing by the radii turns the ellipse into a unit circle, where atan2 gives the
            // parameter u and not the polar angle; the two differ when a and b differ.
            const double uFrom = std::atan2(py / c.b, px / c.a);
            double uTo = std::atan2(qy / c.b, qx / c.a);
            // Keeps the parameter rising across the jump of atan2 from pi to -pi: 3.1 followed by
            // -3.1 is taken as about 3.18.
            while (uTo < uFrom - 1e-12)
                uTo += 2.0 * std::acos(-1.0);
            // A clockwise step would have been pushed on by almost a full turn above, so the total
            // of 2 pi checked below also fixes the direction.
            dTurned += uTo - uFrom;
            const double dx = qx - px;
            const double dy = qy - py;
            const double dLength = std::hypot(dx, dy);
            for (int k = 1; k < 16; ++k) {
                const double u = uFrom + (uTo - uFrom) * k / 16.0;
                const double sx = c.a * std::cos(u) - px;
                const double sy = c.b * std::sin(u) - py;
                // The cross product divided by the chord length is the perpendicular distance of
                // the sample from the chord.
                dWorst = std::max(dWorst, std::fabs(sx * dy - sy * dx) / dLength);
            }
        }
        EXPECT_NEAR(dTurned, 2.0 * std::acos(-1.0), 1e-6); // once round, counter-clockwise
        EXPECT_LE(dWorst, MX_CHORD_TOLERANCE);
    }
}

TEST(CurveOutline, ArcFromDamagedAnglesStaysWithinTwoTurns)
{
    CMXArc arc;
    // The smallest int, written as a subtraction because 2147483648 does not fit an int. End minus
    // start would overflow here, so the angles have to be reduced before they are compared; by
    // whole turns they become 232 and 127.
    arc.m_nStartAngle = -2147483647 - 1;
    arc.m_nEndAngle = 2147483647;
    CMXVertexList outline;
    MXVertexListAddArc(outline, arc);
    EXPECT_GT(outline.m_nCount, 0);
    EXPECT_LE(outline.m_nCount, 2 * 121);
}

TEST(CurveOutline, RectanglesComeFromTheSampledOutline)
{
    CMXCircle circle;
    circle.m_dRadius = 0;
    circle.m_vtCentre = CMXVertex(3, 4, 5);
    // With radius 0 the outline points fall on the centre, so the rectangle is a single point; the
    // centre's z of 5 does not show in it.
    static_cast<CMXEntity&>(circle).UpdateMBR();
    ExpectMBR(circle.m_mxMBR, 3, 4, 3, 4);
    circle.m_dRadius = 2;
    circle.UpdateMBR();
    ExpectMBR(circle.m_mxMBR, 1, 2, 5, 6);

    CMXEllipse ellipse;
    ellipse.m_dRadiusX = 10;
    ellipse.m_dRadiusY = 5;
    // A quarter turn swaps the axes: the radius 10 now lies along y and 5 along x, giving x from
    // 95 to 105 and y from 190 to 210.
    ellipse.m_nRotation = 90;
    ellipse.m_vtCentre = CMXVertex(100, 200, 0);
    static_cast<CMXEntity&>(ellipse).UpdateMBR();
    ExpectMBR(ellipse.m_mxMBR, 95, 190, 105, 210);

    // An arc through 0 degrees covers its sampled points, its end angle among them.
    CMXArc arc;
    arc.m_dRadiusX = 10;
    arc.m_dRadiusY = 10;
    arc.m_nStartAngle = 350;
    arc.m_nEndAngle = 10;
    arc.m_vtCentre = CMXVertex(0, 0, 0);
    static_cast<CMXEntity&>(arc).UpdateMBR();
    const double dDegree = 4.0 * std::atan(1.0) / 180.0;
    // The right side is 10 because 360 degrees is itself a sampled point; from 359 alone it would
    // be about 9.998. The left side is 10 * cos 10 degrees, about 9.848.
    ExpectMBR(arc.m_mxMBR, 10 * std::cos(350 * dDegree), 10 * std::sin(350 * dDegree), 10, 10 * std::sin(10 * dDegree));

    // Equal angles: the whole ellipse.
    arc.m_nStartAngle = 90;
    arc.m_nEndAngle = 90;
    arc.UpdateMBR();
    ExpectMBR(arc.m_mxMBR, -10, -10, 10, 10);

    // An offset moves z as well, although an update would set it back to 0.
    arc.Offset(0, 0, 7);
    // The update above left z at 0, so 7 is the offset alone.
    EXPECT_EQ(arc.m_mxMBR.m_vtMin.z, 7.0);
    EXPECT_EQ(arc.m_mxMBR.m_vtMax.z, 7.0);
}
