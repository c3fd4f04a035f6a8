/*
 * Runs CMXTransformation through whole conversions and checks coordinates, return codes and
 * reported messages. A test first sets the object up with Configure or ConfigureWithUserGrid,
 * naming an input side, an output side and a datum shift, and then converts points in 2D or 3D.
 * Expected values come from a worked example, from a second conversion without a grid, or from
 * converting back. The fixture points each object under test at a private folder for the national
 * grid file and gathers messages in a static list that is emptied before each test.
 */
#include "CoordalTestSupport.h"
#include "MXCorrectionGrid.h"
#include "MXTransformation.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The message handler is a plain function with no context argument, so what it records has to live
// in static storage rather than in the fixture.
std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

void RecordMessage(const char* text, const char* caption)
{
    Messages().push_back(std::string(caption) + ": " + text);
}

// A temporary folder that may hold a national grid file.
class GeocorFolder
{
public:
    GeocorFolder()
    {
        // mkdtemp fills in the X characters in place, hence a writable array.
        char pattern[] = "/tmp/coordal_geocor_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~GeocorFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

    // Every cell holds the same corrections.
    void WriteUniformGrid(double north, double east, std::size_t size = CMXNationalGrid::FILE_SIZE) const
    {
        // Opening the file this way discards earlier content, so a test can write grids of
        // different sizes one after another in the same folder.
        std::ofstream file(m_path + "/geocor.dat", std::ios::binary);
        // The first half of the file holds the north corrections and the second half the east
        // ones. The split stays at half of FILE_SIZE even when another size is asked for, so a
        // mis-sized file differs from a good one just at its end.
        const std::size_t half = CMXNationalGrid::FILE_SIZE / 2;
        for (std::size_t offset = 0; offset + 8 <= size; offset += 8) {
            const double value = offset < half ? north : east;
            std::uint64_t bits;
            // Copying the bits into an integer lets the loop below write the lowest byte first by
            // shifting, which gives the same little-endian file on a host of either byte order.
            std::memcpy(&bits, &value, 8);
            for (int i = 0; i < 8; ++i)
                file.put(static_cast<char>(bits >> (8 * i)));
        }
    }

private:
    std::string m_path;
};

class TransformationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Messages().clear();
        CoordalSetMessageHandler(&RecordMessage);
        // The folder has to be known before a set-up that asks for the national grid, since that
        // set-up already fails when the file is missing.
        m_t.SetGeocorFolder(m_folder.Path());
    }
    void TearDown() override { CoordalSetMessageHandler(nullptr); }

    CMXTransformation m_t;
    GeocorFolder m_folder;
};

TEST_F(TransformationTest, WorkedExampleBesselTmToGrs80Tm)
{
    ASSERT_EQ(Configure(m_t, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, MX_MODEL_5000), S_OK);
    double x = 0, y = 0;
    ASSERT_EQ(m_t.Transformation2D(200000, 500000, &x, &y), S_OK);
    // The point is the false origin of the Bessel belt; the change of datum moves it by about 69 m
    // in x and 305 m in y.
    EXPECT_NEAR(x, 200068.818, 0.001);
    EXPECT_NEAR(y, 500304.799, 0.001);
    // Projected outputs carry five decimals.
    EXPECT_EQ(x, std::round(x * 1e5) / 1e5);
    EXPECT_EQ(y, std::round(y * 1e5) / 1e5);

    // And back with the reverse presets, to well within the model's centimetre.
    ASSERT_EQ(Configure(m_t, Belt(4, 127), Belt(1, 127), GRS80_TO_BESSEL, MX_MODEL_5000), S_OK);
    double xBack = 0, yBack = 0;
    ASSERT_EQ(m_t.Transformation2D(x, y, &xBack, &yBack), S_OK);
    EXPECT_NEAR(xBack, 200000, 0.01);
    EXPECT_NEAR(yBack, 500000, 0.01);
}

// A successful set-up does not promise a conversion: when both sides are equal, Configure returns
// S_OK, yet Transformation2D answers S_FALSE and hands the input back.
TEST_F(TransformationTest, SetUpsThatChangeNothingLeaveTheObjectUnready)
{
    MXSideSetup scaled = Belt(1, 127);
    // The test point lies 10000 m from the false easting, so a scale of 0.9999 brings it about 1 m
    // closer.
    scaled.dScale = 0.9999;
    const struct
    {
        MXSideSetup in, out;
        HRESULT setup;
        bool transforms;
    } cases[] = {
        {Belt(1, 127), Belt(1, 127), S_OK, false},
        {Geographic(4), Geographic(4), S_OK, false},
        // Differing only in scale changes every coordinate: not an identity.
        {Belt(1, 127), scaled, S_OK, true},
        {Belt(1, 127), Belt(1, 129), S_OK, true},
        // No known ellipsoid on either side.
        {{3, MX_COORD_TM, 127, 38, 200000, 500000, 1}, {5, MX_COORD_TM, 129, 38, 200000, 500000, 1}, S_FALSE, false},
    };
    for (const auto& c : cases) {
        CMXTransformation t;
        EXPECT_EQ(Configure(t, c.in, c.out, NO_SHIFT, 1), c.setup);
        double x = 0, y = 0;
        // The outputs start at 0, so finding 210000 and 510000 in them after S_FALSE proves that
        // the input was copied over.
        EXPECT_EQ(t.Transformation2D(210000, 510000, &x, &y), c.transforms ? S_OK : S_FALSE);
        if (c.transforms) {
            EXPECT_NE(x, 210000);
        } else {
            EXPECT_EQ(x, 210000);
            EXPECT_EQ(y, 510000);
        }
    }
}

// A refused set-up must disable the object completely. Each case therefore starts from a working
// set-up, replaces it with a bad one, expects both conversions to refuse, and ends with a good
// set-up to show that the refusal is not permanent.
TEST_F(TransformationTest, BadSetUpsAreRefusedAndLeaveNoStaleParameters)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    MXSideSetup zeroScale = Belt(4, 127);
    zeroScale.dScale = 0;
    MXSideSetup nanOrigin = Belt(4, 127);
    nanOrigin.dOriginLatitude = nan;
    MXSideSetup infFalseEasting = Belt(1, 127);
    infFalseEasting.dAddX = inf;
    MXShiftSetup zeroShiftScale = BESSEL_TO_GRS80;
    zeroShiftScale.s = 0;
    MXShiftSetup nanRotation = BESSEL_TO_GRS80;
    nanRotation.rY = nan;
    const struct
    {
        const char* name;
        MXSideSetup in, out;
        MXShiftSetup shift;
    } cases[] = {
        {"zero output scale", Belt(1, 127), zeroScale, BESSEL_TO_GRS80},
        {"zero input scale", zeroScale, Belt(1, 127), GRS80_TO_BESSEL},
        {"NaN origin", Belt(1, 127), nanOrigin, BESSEL_TO_GRS80},
        {"infinite false easting", infFalseEasting, Belt(4, 127), BESSEL_TO_GRS80},
        {"zero shift scale", Belt(1, 127), Belt(4, 127), zeroShiftScale},
        {"NaN rotation", Belt(1, 127), Belt(4, 127), nanRotation},
        {"unknown input ellipsoid", {3, MX_COORD_TM, 127, 38, 200000, 500000, 1}, Belt(4, 127), BESSEL_TO_GRS80},
        {"unknown output ellipsoid", Belt(1, 127), {7, MX_COORD_TM, 127, 38, 200000, 500000, 1}, BESSEL_TO_GRS80},
        {"unknown coordinate system", Belt(1, 127), {4, 259, 127, 38, 200000, 500000, 1}, BESSEL_TO_GRS80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An object already set up must not go on converting with its earlier set-up.
        CMXTransformation t;
        // This set-up uses the 129 belt, which no case below uses. If its parameters survived the
        // refusal, the conversions that follow would return S_OK.
        ASSERT_EQ(Configure(t, Belt(1, 127), Belt(4, 129), BESSEL_TO_GRS80, 1), S_OK);
        EXPECT_EQ(Configure(t, c.in, c.out, c.shift, 1), S_FALSE);
        double x = 0, y = 0, z = 0;
        EXPECT_EQ(t.Transformation2D(210000, 510000, &x, &y), S_FALSE);
        EXPECT_EQ(x, 210000);
        EXPECT_EQ(y, 510000);
        EXPECT_EQ(t.Transformation3D(210000, 510000, 12, &x, &y, &z), S_FALSE);
        // The height is handed back as well, not just x and y.
        EXPECT_EQ(z, 12);
        // A valid set-up after the refused one works.
        ASSERT_EQ(Configure(t, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, MX_MODEL_5000), S_OK);
        ASSERT_EQ(t.Transformation2D(200000, 500000, &x, &y), S_OK);
        EXPECT_NEAR(x, 200068.818, 0.001);
    }
}

// Here the set-ups are valid and the points are what overflows, so the refusal has to come from
// the conversion itself and must not spoil the object for later points.
TEST_F(TransformationTest, ResultsThatAreNotFiniteAreRefusedWithTheInputKept)
{
    const struct
    {
        const char* name;
        MXSideSetup in, out;
        MXShiftSetup shift;
        double x, y, z;
        bool b3D;
    } cases[] = {
        {"huge easting", Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, 1e52, 500000, 0, false},
        {"huge UTM-K easting", UtmK(4), Geographic(4), NO_SHIFT, 1e52, 2000000, 0, false},
        {"huge projected input in 3D", Belt(4, 127), UtmK(4), NO_SHIFT, 1e300, 1e300, 0, true},
        {"huge height", Geographic(1), Geographic(4), BESSEL_TO_GRS80, 127, 37, 1e300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMXTransformation t;
        ASSERT_EQ(Configure(t, c.in, c.out, c.shift, 1), S_OK);
        // No case has 1 as an input, so an output left untouched cannot pass for the input copied
        // back.
        double x = 1, y = 1, z = 1;
        const HRESULT result =
            c.b3D ? t.Transformation3D(c.x, c.y, c.z, &x, &y, &z) : t.Transformation2D(c.x, c.y, &x, &y);
        EXPECT_EQ(result, S_FALSE);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        if (c.b3D) {
            EXPECT_EQ(z, c.z);
        }
        // The same object goes on converting ordinary points.
        EXPECT_EQ(c.b3D ? t.Transformation3D(c.in.dAddX + 10, c.in.dAddY + 37, 5, &x, &y, &z)
                        : t.Transformation2D(c.in.dAddX + 127, c.in.dAddY + 37, &x, &y),
                  S_OK);
    }
}

TEST_F(TransformationTest, GeographicInputOutsideTheRangeIsRefusedIn2DOnly)
{
    ASSERT_EQ(Configure(m_t, Geographic(1), Belt(4, 127), BESSEL_TO_GRS80, 1), S_OK);
    const struct
    {
        // Both ends of the longitude range are probed: 360 itself is already refused, as is
        // anything negative here. The last product overflows a double and becomes infinity.
        double x, y;
    } refused[] = {{360, 37}, {127, -0.1}, {-0.5, 37}, {127, 1e308 * 10}};
    for (const auto& p : refused) {
        double x = 1, y = 1;
        EXPECT_EQ(m_t.Transformation2D(p.x, p.y, &x, &y), S_FALSE) << p.x << " " << p.y;
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
    }
    double x = 0, y = 0, z = 0;
    // The same negative latitude that 2D refuses converts in 3D, which does not apply this range
    // check.
    EXPECT_EQ(m_t.Transformation3D(127, -0.1, 0, &x, &y, &z), S_OK);
}

TEST_F(TransformationTest, TokyoMeridianCorrectionFollowsTheEllipsoidPair)
{
    // Bessel TM to GRS80 geographic: 2D adds 10.405" before the shift, 3D only
    // between two TM systems, so the two differ by about that much.
    ASSERT_EQ(Configure(m_t, Belt(1, 127), Geographic(4), BESSEL_TO_GRS80, 1), S_OK);
    double lon2 = 0, lat2 = 0, lon3 = 0, lat3 = 0, h = 0;
    ASSERT_EQ(m_t.Transformation2D(200000, 500000, &lon2, &lat2), S_OK);
    ASSERT_EQ(m_t.Transformation3D(200000, 500000, 0, &lon3, &lat3, &h), S_OK);
    // The longitudes are in degrees; multiplying by 3600 turns the difference into arc seconds.
    // The small tolerance is there because 2D adds the correction before the shift, so it does not
    // come through unchanged.
    EXPECT_NEAR((lon2 - lon3) * 3600, 10.405, 0.01);
    // Geographic output is not rounded.
    EXPECT_NE(lon2, std::round(lon2 * 1e5) / 1e5);

    // Bessel to WGS84: no correction in either method.
    ASSERT_EQ(Configure(m_t, Belt(1, 127), Geographic(2), BESSEL_TO_WGS84, 1), S_OK);
    ASSERT_EQ(m_t.Transformation2D(200000, 500000, &lon2, &lat2), S_OK);
    ASSERT_EQ(m_t.Transformation3D(200000, 500000, 0, &lon3, &lat3, &h), S_OK);
    // Exact equality is meant: without the correction, 2D and 3D must agree to the last bit for
    // this pair at height 0.
    EXPECT_EQ(lon2, lon3);
    EXPECT_EQ(lat2, lat3);
}

TEST_F(TransformationTest, ParameterKindCodesArePlainSevenParameterShifts)
{
    double x1 = 0, y1 = 0;
    ASSERT_EQ(Configure(m_t, Geographic(1), Geographic(4), BESSEL_TO_GRS80, MX_MODEL_USER_DEFINE), S_OK);
    ASSERT_EQ(m_t.Transformation2D(127.3, 37.4, &x1, &y1), S_OK);
    for (int code : {257, 258, 259, 264}) {
        double x = 0, y = 0;
        ASSERT_EQ(Configure(m_t, Geographic(1), Geographic(4), BESSEL_TO_GRS80, code), S_OK);
        ASSERT_EQ(m_t.Transformation2D(127.3, 37.4, &x, &y), S_OK);
        // Compared exactly, since a code that added any step of its own would show even in the
        // last digits.
        EXPECT_EQ(x, x1);
        EXPECT_EQ(y, y1);
    }
}

TEST_F(TransformationTest, HeightFollowsTheDatumShiftIn3D)
{
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(Configure(m_t, Geographic(4), UtmK(4), NO_SHIFT, 1), S_OK);
    ASSERT_EQ(m_t.Transformation3D(127.5, 38, 123.25, &x, &y, &z), S_OK);
    EXPECT_EQ(z, 123.25); // same ellipsoid: the height is passed through
    // Longitude 127.5 and latitude 38 are the origin of UTM-K, so the result is its false origin.
    EXPECT_NEAR(x, 1000000, 1e-5);
    EXPECT_NEAR(y, 2000000, 1e-5);

    // The 3D UTM-K projection works on angles rounded to 1e-7 radians (up to about
    // 0.3 m on the ground), the 2D one on the angles as they are.
    double x2 = 0, y2 = 0;
    ASSERT_EQ(m_t.Transformation2D(128.1234567, 36.7654321, &x2, &y2), S_OK);
    ASSERT_EQ(m_t.Transformation3D(128.1234567, 36.7654321, 0, &x, &y, &z), S_OK);
    // The lower bound proves that the two paths really differ. The upper one follows from the
    // rounding: a step of 1e-7 radians is about 0.64 m on the ground, so each angle is off by at
    // most half of that.
    EXPECT_GT(std::hypot(x - x2, y - y2), 0.001);
    EXPECT_LT(std::hypot(x - x2, y - y2), 1.0);

    ASSERT_EQ(Configure(m_t, Geographic(1), Geographic(4), BESSEL_TO_GRS80, 1), S_OK);
    ASSERT_EQ(m_t.Transformation3D(127, 37, 100, &x, &y, &z), S_OK);
    EXPECT_GT(std::fabs(z - 100), 1.0);
    // The height output is required: a null pointer is refused.
    EXPECT_EQ(m_t.Transformation3D(127, 37, 100, &x, &y, nullptr), S_FALSE);
}

TEST_F(TransformationTest, TransTypeInfoReportsTheStoredCodes)
{
    ASSERT_EQ(Configure(m_t, Belt(1, 127), UtmK(4), BESSEL_TO_GRS80, 1), S_OK);
    int inE = 0, inC = 0, outE = 0, outC = 0;
    ASSERT_EQ(m_t.TransTypeInfo(&inE, &inC, &outE, &outC), S_OK);
    EXPECT_EQ(inE, 1);
    EXPECT_EQ(inC, MX_COORD_TM);
    EXPECT_EQ(outE, 4);
    EXPECT_EQ(outC, MX_COORD_UTMK);
}

TEST_F(TransformationTest, NationalGridCorrectsBesselToGrs80Tm)
{
    // The baseline is taken before any grid file exists, with the same shift and model, so the
    // later difference is the grid's contribution alone.
    double plainX = 0, plainY = 0;
    ASSERT_EQ(Configure(m_t, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, MX_MODEL_5000), S_OK);
    ASSERT_EQ(m_t.Transformation2D(210000, 480000, &plainX, &plainY), S_OK);

    m_folder.WriteUniformGrid(0.5, -0.25);
    ASSERT_EQ(Configure(m_t, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, MX_MODEL_5000, 0, 1), S_OK);
    double x = 0, y = 0;
    ASSERT_EQ(m_t.Transformation2D(210000, 480000, &x, &y), S_OK);
    // The north correction goes to y and the east one to x. Both fit in five decimals, so rounding
    // the output does not disturb the differences.
    EXPECT_NEAR(y - plainY, 0.5, 1e-9);
    EXPECT_NEAR(x - plainX, -0.25, 1e-9);
    EXPECT_TRUE(Messages().empty());

    // The reverse direction takes the correction off before the shift.
    double backX = 0, backY = 0;
    // The last two arguments swap from 0, 1 to 1, 0 when GRS80 becomes the input side.
    ASSERT_EQ(Configure(m_t, Belt(4, 127), Belt(1, 127), GRS80_TO_BESSEL, MX_MODEL_5000, 1, 0), S_OK);
    ASSERT_EQ(m_t.Transformation2D(x, y, &backX, &backY), S_OK);
    EXPECT_NEAR(backX, 210000, 0.01);
    EXPECT_NEAR(backY, 480000, 0.01);

    // Outside the grid (off the east coast) no correction applies.
    double farX = 0, farY = 0, farPlainX = 0, farPlainY = 0;
    // The set-up still succeeds with the grid requested; being outside it is a matter for each
    // point, not an error.
    ASSERT_EQ(Configure(m_t, Belt(1, 131), Belt(4, 131), BESSEL_TO_GRS80, MX_MODEL_5000, 0, 1), S_OK);
    ASSERT_EQ(m_t.Transformation2D(200000, 500000, &farX, &farY), S_OK);
    ASSERT_EQ(Configure(m_t, Belt(1, 131), Belt(4, 131), BESSEL_TO_GRS80, MX_MODEL_5000), S_OK);
    ASSERT_EQ(m_t.Transformation2D(200000, 500000, &farPlainX, &farPlainY), S_OK);
    EXPECT_EQ(farX, farPlainX);
    EXPECT_EQ(farY, farPlainY);
}

TEST_F(TransformationTest, MissingOrMisSizedNationalGridIsRefusedWithAMessage)
{
    // Size 0 stands for no file at all and must come first, while the folder is still empty. The
    // other two miss the right size by a single double.
    const std::size_t sizes[] = {0, CMXNationalGrid::FILE_SIZE - 8, CMXNationalGrid::FILE_SIZE + 8};
    for (std::size_t size : sizes) {
        Messages().clear();
        if (size != 0)
            m_folder.WriteUniformGrid(0.5, 0.5, size);
        EXPECT_EQ(Configure(m_t, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, MX_MODEL_5000, 0, 1), S_FALSE) << size;
        // Asserted rather than expected, because the next check reads element 0.
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], "Kartovia: 프로그램 실행에 필요한 요소를 찾을 수 없습니다.");
    }
}

class UserGridTest : public TransformationTest
{
protected:
    // 10 × 10 cells of 0.1° from 38.5° north and 126.5° east; X corrections 0.2 m,
    // Y corrections -0.1 m.
    HRESULT SetUserGrid(int model, std::int64_t xCount = MX_USER_GRID_VALUES, std::int64_t yCount = MX_USER_GRID_VALUES,
                        int rows = 10, const double* yValues = nullptr)
    {
        // The counts are passed on as claimed lengths, separate from the real vectors, so a test
        // can declare an array too short. A null yValues means the default m_y, so a missing array
        // has to be tested by calling ConfigureWithUserGrid directly.
        return ConfigureWithUserGrid(m_t, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, model, rows, 10, 38.5, 126.5,
                                     0.1, m_x.data(), xCount, yValues ? yValues : m_y.data(), yCount);
    }
    double PlainX()
    {
        // A separate object that has never seen a grid, because m_t keeps its user grid across
        // later set-ups. The result is valid for the point 200000, 480000, which callers have to
        // convert too.
        CMXTransformation plain;
        Configure(plain, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, 1);
        double x = 0, y = 0;
        plain.Transformation2D(200000, 480000, &x, &y);
        return x;
    }
    // The parentheses matter: braces around the same two arguments would make a vector of two
    // elements instead of a full grid.
    std::vector<double> m_x = std::vector<double>(MX_USER_GRID_VALUES, 0.2);
    std::vector<double> m_y = std::vector<double>(MX_USER_GRID_VALUES, -0.1);
};

TEST_F(UserGridTest, AppliesTheCellCorrectionAndStaysInForce)
{
    ASSERT_EQ(SetUserGrid(MX_MODEL_1000), S_OK);
    double x = 0, y = 0;
    ASSERT_EQ(m_t.Transformation2D(200000, 480000, &x, &y), S_OK);
    EXPECT_NEAR(x - PlainX(), 0.2, 1e-9);

    // A later SetParameter does not switch the grid off.
    ASSERT_EQ(Configure(m_t, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, 1), S_OK);
    ASSERT_EQ(m_t.Transformation2D(200000, 480000, &x, &y), S_OK);
    EXPECT_NEAR(x - PlainX(), 0.2, 1e-9);

    // From GRS80 to Bessel the corrections are taken off.
    double plainX = 0, plainY = 0;
    CMXTransformation plain;
    ASSERT_EQ(Configure(plain, Belt(4, 127), Belt(1, 127), GRS80_TO_BESSEL, 1), S_OK);
    ASSERT_EQ(plain.Transformation2D(200000, 480000, &plainX, &plainY), S_OK);
    ASSERT_EQ(ConfigureWithUserGrid(m_t, Belt(4, 127), Belt(1, 127), GRS80_TO_BESSEL, MX_MODEL_USER_DEFINE, 10, 10,
                                    38.5, 126.5, 0.1, m_x.data(), MX_USER_GRID_VALUES, m_y.data(), MX_USER_GRID_VALUES),
              S_OK);
    ASSERT_EQ(m_t.Transformation2D(200000, 480000, &x, &y), S_OK);
    // Both signs turn round: the 0.2 m that was added to x is now subtracted, and the -0.1 m in y
    // becomes +0.1.
    EXPECT_NEAR(x - plainX, -0.2, 1e-9);
    EXPECT_NEAR(y - plainY, 0.1, 1e-9);
}

TEST_F(UserGridTest, ShortArraysAndOversizedGridsAreRefused)
{
    // One hundred values would cover the 10 × 10 cells in use, but the arrays must have the full
    // MX_USER_GRID_VALUES length whatever the grid's size.
    const std::vector<double> shortY(100, 1.0);
    const struct
    {
        std::int64_t xCount, yCount;
        int rows;
        const double* y;
    } refused[] = {
        {MX_USER_GRID_VALUES - 1, MX_USER_GRID_VALUES, 10, nullptr},
        {MX_USER_GRID_VALUES, 100, 10, shortY.data()},
        {MX_USER_GRID_VALUES, MX_USER_GRID_VALUES, 201, nullptr},
        {MX_USER_GRID_VALUES, MX_USER_GRID_VALUES, 0, nullptr},
    };
    for (const auto& r : refused) {
        // A good grid is put in force before each refusal, so the check below also shows that the
        // refused call drops the earlier grid. Unlike a refused plain set-up, the object goes on
        // converting, just without corrections.
        ASSERT_EQ(SetUserGrid(MX_MODEL_1000), S_OK);
        EXPECT_EQ(SetUserGrid(MX_MODEL_1000, r.xCount, r.yCount, r.rows, r.y), S_FALSE);
        double x = 0, y = 0;
        ASSERT_EQ(m_t.Transformation2D(200000, 480000, &x, &y), S_OK);
        EXPECT_EQ(x, PlainX()) << "the refused grid must not apply";
    }
    // A missing array is refused the same way.
    EXPECT_EQ(ConfigureWithUserGrid(m_t, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, MX_MODEL_1000, 10, 10, 38.5,
                                    126.5, 0.1, m_x.data(), MX_USER_GRID_VALUES, nullptr, 0),
              S_FALSE);
}

TEST_F(UserGridTest, SetUpThatChangesNothingTakesNoGrid)
{
    // Without any change the grid arguments are not looked at, even missing ones.
    EXPECT_EQ(ConfigureWithUserGrid(m_t, Belt(4, 127), Belt(4, 127), NO_SHIFT, MX_MODEL_1000, 10, 10, 38.5, 126.5, 0.1,
                                    nullptr, 0, nullptr, 0),
              S_OK);
    // Nor does an earlier unchanged set-up excuse a later real one from its grid.
    EXPECT_EQ(ConfigureWithUserGrid(m_t, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, MX_MODEL_1000, 10, 10, 38.5,
                                    126.5, 0.1, nullptr, 0, nullptr, 0),
              S_FALSE);
}

} // namespace
