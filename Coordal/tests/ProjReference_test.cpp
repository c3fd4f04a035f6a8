// The projections and datum shifts checked against PROJ, an independent
// implementation, at points spread over the Korean territory.
#include "CoordalTestSupport.h"
#include "MXTransformation.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <proj.h>
#include <string>
#include <vector>

namespace {

// Runs a set of Korean points through CMXTransformation and through PROJ and requires the two to
// agree to a millimetre or two. Helpers turn the same MXSideSetup and MXShiftSetup values that
// configure the library into PROJ definition strings, so both sides work from identical
// parameters. MXProjPipeline wraps one PROJ object, and Pipeline() caches such objects by
// definition because the point loops ask for the same ones repeatedly. The tests cover projections
// alone, a datum shift alone, then both chained; the last one checks the PROJ chain itself against
// known numbers.
constexpr double TOLERANCE_METRES = 0.001;
// UTM-K is one zone for the whole country: 4.4 degrees east of its meridian (Dokdo) the
// inverse series itself parts from PROJ's exact projection by up to 2 mm.
constexpr double UTMK_INVERSE_TOLERANCE_METRES = 0.002;
// Approximate length of one degree of latitude; it only turns small angular differences into
// metres, so 0.001 m corresponds to about 9e-9 degrees.
constexpr double METRES_PER_DEGREE = 111320.0;

struct MXPoint
{
    double latitude;
    double longitude;
};

// From Marado and Jeju in the south to the armistice line, and from the western
// islands to Ulleungdo and Dokdo in the east.
std::vector<MXPoint> KoreanPoints()
{
    std::vector<MXPoint> points;
    // The bound sits 0.01 above the last latitude, 38.6, so that rounding in the repeated addition
    // of 0.6 cannot drop that row.
    for (double latitude = 33.2; latitude <= 38.61; latitude += 0.6)
        for (double longitude = 124.7; longitude <= 130.91; longitude += 0.69)
            points.push_back({latitude, longitude});
    // Dokdo lies east of the regular grid, so it is added by hand; it is the point furthest from
    // the UTM-K meridian.
    points.push_back({37.24, 131.87});
    return points;
}

// Origin of the TM belt that serves the longitude.
double BeltOrigin(double longitude)
{
    // Belts are two degrees wide and centred on their origin. A longitude on a boundary goes to
    // the eastern belt: 126 gives 127, not 125. The outer belts are open-ended, so 124.7 still
    // gives 125 and 131.87 gives 131.
    if (longitude < 126)
        return 125;
    if (longitude < 128)
        return 127;
    if (longitude < 130)
        return 129;
    return 131;
}

// Zones are six degrees wide and numbered from 1 at 180° W. For 127.46 the quotient is 51.24, so
// the zone is 52; 124.7 gives 50.78 and zone 51.
int UtmZoneOf(double longitude)
{
    return static_cast<int>(std::floor((longitude + 180) / 6)) + 1;
}

// Owns one PROJ context and the transformation created in it. A definition that PROJ rejects
// leaves m_pj null, so callers check IsValid() before they call Forward().
class MXProjPipeline
{
public:
    explicit MXProjPipeline(const std::string& definition)
    {
        m_context = proj_context_create();
        m_pj = proj_create(m_context, definition.c_str());
    }
    ~MXProjPipeline()
    {
        // The transformation was created in the context, so it is destroyed first.
        proj_destroy(m_pj);
        proj_context_destroy(m_context);
    }
    bool IsValid() const { return m_pj != nullptr; }
    // Angles in degrees; geographic coordinates in and out as (longitude, latitude).
    PJ_COORD Forward(double a, double b, double c, bool angularIn, bool angularOut) const
    {
        // PROJ takes and returns radians for these definitions, while the tests work in degrees.
        // Only the first two components are scaled; the third is a height in metres and passes
        // through unchanged.
        const double f = angularIn ? M_PI / 180 : 1.0;
        PJ_COORD result = proj_trans(m_pj, PJ_FWD, proj_coord(a * f, b * f, c, 0));
        if (angularOut) {
            result.v[0] *= 180 / M_PI;
            result.v[1] *= 180 / M_PI;
        }
        return result;
    }

private:
    PJ_CONTEXT* m_context = nullptr;
    PJ* m_pj = nullptr;
};

// Pipelines by definition, built once per test program.
const MXProjPipeline& Pipeline(const std::string& definition)
{
    static std::map<std::string, std::unique_ptr<MXProjPipeline>> pipelines;
    // Indexing inserts an empty pointer for a new definition, which the next lines fill. The
    // objects live on the heap, so a returned reference stays valid when later definitions are
    // added. A rejected definition is cached too and keeps reporting IsValid() as false.
    auto& pipeline = pipelines[definition];
    if (!pipeline)
        pipeline = std::make_unique<MXProjPipeline>(definition);
    return *pipeline;
}

// Maps the library's ellipsoid codes to PROJ names. Every code other than 1 and 2 gives GRS80; the
// tests here use 4 for it.
std::string Ellps(int code)
{
    return code == 1 ? "bessel" : code == 2 ? "WGS84" : "GRS80";
}

// Seventeen significant digits carry a double through text without loss, so PROJ receives exactly
// the origin, scale and offsets that the library is configured with.
std::string Tmerc(const MXSideSetup& side)
{
    char text[256];
    std::snprintf(text, sizeof text, "+proj=tmerc +lat_0=%.17g +lon_0=%.17g +k=%.17g +x_0=%.17g +y_0=%.17g +ellps=%s",
                  side.dOriginLatitude, side.dOriginLongitude, side.dScale, side.dAddX, side.dAddY,
                  Ellps(side.nEllipsoid).c_str());
    return text;
}

// Rotations are passed on unchanged, in the arc seconds PROJ expects, and the coordinate_frame
// convention fixes their sign. The scale is stored as a factor but PROJ wants parts per million:
// 1.000005 becomes 5. The centre text is appended as it stands, which lets the same function
// supply "+exact" for a plain shift or the +px, +py, +pz of a rotation centre.
std::string Helmert(const char* method, const MXShiftSetup& s, const char* centre)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "+proj=%s +x=%.17g +y=%.17g +z=%.17g +rx=%.17g +ry=%.17g +rz=%.17g +s=%.17g %s "
                  "+convention=coordinate_frame",
                  method, s.dX, s.dY, s.dZ, s.rX, s.rY, s.rZ, (s.s - 1) * 1e6, centre);
    return text;
}

// A degree of longitude shrinks with the cosine of the latitude: at 37.24° it is about 88.6 km
// against 111.32 km for latitude. Without that factor, east-west errors would be overstated.
double DistanceMetres(double dLatitude, double dLongitude, double latitude)
{
    return std::hypot(dLatitude * METRES_PER_DEGREE, dLongitude * METRES_PER_DEGREE * std::cos(latitude * M_PI / 180));
}

// Geographic to projected and back, on one ellipsoid, for the three kinds of
// projected coordinates.
TEST(CoordalAgainstProj, ProjectionsForwardAndInverse)
{
    CMXTransformation forward;
    CMXTransformation inverse;
    for (int ellipsoid : {1, 4}) {
        for (const MXPoint& p : KoreanPoints()) {
            // Each point is tested in its own TM belt and UTM zone, but UTM-K serves every point,
            // which is why only that one needs the wider inverse tolerance.
            const MXSideSetup projected[] = {Belt(ellipsoid, BeltOrigin(p.longitude)),
                                             UtmZone(ellipsoid, UtmZoneOf(p.longitude)), UtmK(ellipsoid)};
            for (const MXSideSetup& side : projected) {
                const MXProjPipeline& proj = Pipeline(Tmerc(side));
                ASSERT_TRUE(proj.IsValid());
                const PJ_COORD reference = proj.Forward(p.longitude, p.latitude, 0, true, false);

                ASSERT_EQ(Configure(forward, Geographic(ellipsoid), side, NO_SHIFT, 1), S_OK);
                double x = 0, y = 0;
                ASSERT_EQ(forward.Transformation2D(p.longitude, p.latitude, &x, &y), S_OK);
                EXPECT_NEAR(x, reference.enu.e, TOLERANCE_METRES) << Tmerc(side) << " at " << p.latitude;
                EXPECT_NEAR(y, reference.enu.n, TOLERANCE_METRES) << Tmerc(side) << " at " << p.latitude;

                // The inverse starts from PROJ's projected coordinates, not from the library's own
                // forward result, so equal and opposite errors in the two directions cannot cancel
                // out.
                ASSERT_EQ(Configure(inverse, side, Geographic(ellipsoid), NO_SHIFT, 1), S_OK);
                double longitude = 0, latitude = 0;
                ASSERT_EQ(inverse.Transformation2D(reference.enu.e, reference.enu.n, &longitude, &latitude), S_OK);
                const double tolerance =
                    side.nCoord == MX_COORD_UTMK ? UTMK_INVERSE_TOLERANCE_METRES : TOLERANCE_METRES;
                EXPECT_LT(DistanceMetres(latitude - p.latitude, longitude - p.longitude, p.latitude), tolerance)
                    << Tmerc(side) << " at " << p.latitude << ", " << p.longitude;
            }
        }
    }
}

// A plain seven-parameter shift between geographic coordinates, heights included.
TEST(CoordalAgainstProj, SevenParameterShiftBetweenGeographicCoordinates)
{
    const struct
    {
        int from, to;
        MXShiftSetup shift;
    } pairs[] = {{1, 4, BESSEL_TO_GRS80}, {4, 1, GRS80_TO_BESSEL}, {1, 2, BESSEL_TO_WGS84}};
    for (const auto& pair : pairs) {
        // Geographic to geocentric on the source ellipsoid, the shift in geocentric space, then
        // back to geographic on the target ellipsoid.
        const std::string pipeline = "+proj=pipeline +step +proj=cart +ellps=" + Ellps(pair.from) + " +step " +
                                     Helmert("helmert", pair.shift, "+exact") +
                                     " +step +inv +proj=cart +ellps=" + Ellps(pair.to);
        MXProjPipeline proj(pipeline);
        ASSERT_TRUE(proj.IsValid()) << pipeline;
        CMXTransformation t;
        ASSERT_EQ(Configure(t, Geographic(pair.from), Geographic(pair.to), pair.shift, 1), S_OK);
        for (const MXPoint& p : KoreanPoints()) {
            // The 50 m height goes into both sides, so the comparison also covers how height
            // enters the geocentric step and comes out of it.
            const PJ_COORD reference = proj.Forward(p.longitude, p.latitude, 50, true, true);
            double longitude = 0, latitude = 0, height = 0;
            ASSERT_EQ(t.Transformation3D(p.longitude, p.latitude, 50, &longitude, &latitude, &height), S_OK);
            EXPECT_LT(DistanceMetres(latitude - reference.lpz.phi, longitude - reference.lpz.lam, p.latitude),
                      TOLERANCE_METRES)
                << pipeline << " at " << p.latitude << ", " << p.longitude;
            EXPECT_NEAR(height, reference.lpz.z, TOLERANCE_METRES);
        }
    }
}

// Model 4 between the TM belts: a shift about the fixed rotation centres
// (Molodensky-Badekas), the Bessel belts counted from a meridian 10.405" further east.
TEST(CoordalAgainstProj, OneToFiveThousandModelBetweenTmBelts)
{
    const struct
    {
        int from, to;
        MXShiftSetup shift;
        // Rotation centre in the geocentric coordinates of the source datum, so it changes with
        // the direction: the second is the first moved by (-145.55, 504.38, 685.80) m.
        const char* centre;
        double besselMeridianSeconds;
    } directions[] = {
        {1, 4, BESSEL_TO_GRS80, "+px=-3159521.31 +py=4068151.32 +pz=3748113.85", 10.405},
        {4, 1, GRS80_TO_BESSEL, "+px=-3159666.86 +py=4068655.7 +pz=3748799.65", 10.405},
    };
    CMXTransformation t;
    for (const auto& d : directions) {
        for (const MXPoint& p : KoreanPoints()) {
            const double origin = BeltOrigin(p.longitude);
            const MXSideSetup from = Belt(d.from, origin);
            const MXSideSetup to = Belt(d.to, origin);
            // Only the copies given to PROJ have their Bessel meridian moved, by 10.405 / 3600 =
            // 0.00289 degrees. The library gets the nominal belts and has to account for the
            // offset itself under MX_MODEL_5000.
            MXSideSetup projFrom = from;
            MXSideSetup projTo = to;
            (d.from == 1 ? projFrom : projTo).dOriginLongitude += d.besselMeridianSeconds / 3600;
            const std::string pipeline = "+proj=pipeline +step +inv " + Tmerc(projFrom) +
                                         " +step +proj=cart +ellps=" + Ellps(d.from) + " +step " +
                                         Helmert("molobadekas", d.shift, d.centre) +
                                         " +step +inv +proj=cart +ellps=" + Ellps(d.to) + " +step " + Tmerc(projTo);
            const MXProjPipeline& proj = Pipeline(pipeline);
            ASSERT_TRUE(proj.IsValid()) << pipeline;

            // Start from the point's coordinates in the input belt.
            const PJ_COORD start = Pipeline(Tmerc(from)).Forward(p.longitude, p.latitude, 0, true, false);
            // The shift can leave a non-zero height at the end of the chain, but only easting and
            // northing are compared, as in the library's 2D call.
            const PJ_COORD reference = proj.Forward(start.enu.e, start.enu.n, 0, false, false);

            ASSERT_EQ(Configure(t, from, to, d.shift, MX_MODEL_5000), S_OK);
            double x = 0, y = 0;
            ASSERT_EQ(t.Transformation2D(start.enu.e, start.enu.n, &x, &y), S_OK);
            EXPECT_NEAR(x, reference.enu.e, TOLERANCE_METRES)
                << pipeline << " at " << p.latitude << ", " << p.longitude;
            EXPECT_NEAR(y, reference.enu.n, TOLERANCE_METRES) << pipeline;
        }
    }
}

// The same pipeline gives the worked example of the 1/5,000 model to the millimetre.
TEST(CoordalAgainstProj, ReproducesTheWorkedExample)
{
    // Only PROJ runs here. If this fails, the reference chain or its constants are wrong, and
    // disagreements in the belt test above say little about the library.
    MXSideSetup bessel = Belt(1, 127);
    bessel.dOriginLongitude += 10.405 / 3600;
    MXProjPipeline proj("+proj=pipeline +step +inv " + Tmerc(bessel) + " +step +proj=cart +ellps=bessel +step " +
                        Helmert("molobadekas", BESSEL_TO_GRS80, "+px=-3159521.31 +py=4068151.32 +pz=3748113.85") +
                        " +step +inv +proj=cart +ellps=GRS80 +step " + Tmerc(Belt(4, 127)));
    ASSERT_TRUE(proj.IsValid());
    const PJ_COORD reference = proj.Forward(200000, 500000, 0, false, false);
    EXPECT_NEAR(reference.enu.e, 200068.818, 0.001);
    EXPECT_NEAR(reference.enu.n, 500304.799, 0.001);
}

} // namespace
