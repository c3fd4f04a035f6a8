// The coordinate rule, and the text readers that apply it to what they read: a record with
// a coordinate that is not wholly a finite number within the limit is refused and named by
// its line with what was wrong; the records around it read.
#include "EngineTestSupport.h"
#include "GPS/MXGpsLog.h"
#include "GeoProcess/MXDelaunay.h"
#include "ImageEngine/MXTableWarp.h"
#include "Utility/MXPointTable.h"
#include "Vector/Data/MXCoordinateRule.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Coordinates as damaged files hold them: numbers cut short, letters inside, values that
// are no place on a map.
const struct
{
    const char* text;
    MXCoordinateFault fault;
} kDamaged[] = {
    {"46x7521.21000", MXCoordinateFault::NotANumber}, // letters inside: once read as 46
    {"4652a", MXCoordinateFault::NotANumber},
    {"12e", MXCoordinateFault::NotANumber}, // cut in the exponent
    {"7.5e+", MXCoordinateFault::NotANumber},
    {"-", MXCoordinateFault::NotANumber}, // cut after the sign
    {".", MXCoordinateFault::NotANumber},
    {"1.5.2", MXCoordinateFault::NotANumber},
    {"0x1A", MXCoordinateFault::NotANumber},
    {"nan", MXCoordinateFault::NotFinite},
    {"inf", MXCoordinateFault::NotFinite},
    {"-Infinity", MXCoordinateFault::NotFinite},
    {"1e300", MXCoordinateFault::OutOfRange},
    {"-2e12", MXCoordinateFault::OutOfRange},
    {"1e400", MXCoordinateFault::OutOfRange},
    {"123456789012345678901234567890", MXCoordinateFault::OutOfRange},
};

TEST(MXCoordinateRule, ReadsWholeNumbersOnly)
{
    const struct
    {
        const char* text;
        MXCoordinateFault fault;
        double value;
    } sound[] = {
        {"450123.45", MXCoordinateFault::None, 450123.45},
        {" -12.5\t", MXCoordinateFault::None, -12.5},
        {"+5", MXCoordinateFault::None, 5.0},
        {"4652.", MXCoordinateFault::None, 4652.0},
        {".5", MXCoordinateFault::None, 0.5},
        {"1.5E3", MXCoordinateFault::None, 1500.0},
        {"1e12", MXCoordinateFault::None, 1e12},
        {"-1e12", MXCoordinateFault::None, -1e12},
        {"1e-400", MXCoordinateFault::None, 0.0}, // nearer to zero than a double holds
        {"0.000000000000000000000000000001e-380", MXCoordinateFault::None, 0.0},
        {"", MXCoordinateFault::Empty, 0.0},
        {"  ", MXCoordinateFault::Empty, 0.0},
        {"+-5", MXCoordinateFault::NotANumber, 0.0},
        {"1e12000000000000000000", MXCoordinateFault::OutOfRange, std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : sound) {
        SCOPED_TRACE(c.text);
        double value = -1;
        EXPECT_EQ(MXParseCoordinate(c.text, value), c.fault);
        EXPECT_EQ(value, c.value);
    }
    for (const auto& c : kDamaged) {
        SCOPED_TRACE(c.text);
        double value = -1;
        EXPECT_EQ(MXParseCoordinate(c.text, value), c.fault);
        // Text that is no number gives no value at all, never its leading digits.
        if (c.fault == MXCoordinateFault::NotANumber)
            EXPECT_EQ(value, 0.0);
        else
            EXPECT_FALSE(MXIsUsableCoordinate(value));
    }
    EXPECT_EQ(MXDescribeCoordinateFault(MXCoordinateFault::NotANumber, "46x7521.21000"),
              "좌표 \"46x7521.21000\"은(는) 숫자가 아닙니다");
    EXPECT_EQ(MXDescribeCoordinateFault(MXCoordinateFault::OutOfRange, 1e300),
              "좌표 \"1e+300\"은(는) 허용 범위(±1e12)를 벗어났습니다");
    // What cannot be shown stays out of the message.
    EXPECT_EQ(MXDescribeCoordinateFault(MXCoordinateFault::NotANumber, std::string("1\xb0\n") + std::string(40, '9')),
              "좌표 \"1??" + std::string(29, '9') + "...\"은(는) 숫자가 아닙니다");
}

TEST(MXCoordinateRule, GpsLogRefusesTheRecordAndReadsOn)
{
    for (const auto& c : kDamaged) {
        SCOPED_TRACE(c.text);
        CMXVectorEngine dataSet;
        AddLayer(dataSet, *AddGroup(dataSet, "g"), "gps");
        // A point, a line with the damaged vertex (refused whole), a point.
        std::istringstream log(std::string("gps\tpoint\t1\t1\t0\n"
                                           "gps\tlinestart\t0\t0\t0\n") +
                               "gps\tlineend\t" + c.text + "\t5\t0\n" + "gps\tpoint\t2\t2\t0\n");
        std::vector<std::string> refused;
        EXPECT_EQ(MXReadGpsLog(log, dataSet, &refused), 0);
        EXPECT_EQ(dataSet.GetEntityCount(), 2);
        EXPECT_EQ(refused, std::vector<std::string>{"줄 3: " + MXDescribeCoordinateFault(c.fault, c.text)});
    }
}

TEST(MXCoordinateRule, PointTablesRefuseThePointAndReadOn)
{
    for (const auto& c : kDamaged) {
        SCOPED_TRACE(c.text);
        std::vector<MXTablePoint> points;
        std::vector<std::string> refused;
        ASSERT_EQ(
            MXPointTable::Parse(std::string("Transformation Table\r\nName X Y\r\nA 1 2\r\nB 3 ") + c.text + "\r\nC 5 6",
                                points, &refused),
            MXPointTable::ReadResult::Ok);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[1].name, "C");
        EXPECT_EQ(refused, std::vector<std::string>{"줄 4, 측점 B: " + MXDescribeCoordinateFault(c.fault, c.text)});
    }
}

TEST(MXCoordinateRule, WarpingTablesRefuseThePairAndReadOn)
{
    for (const auto& c : kDamaged) {
        SCOPED_TRACE(c.text);
        CMXDelaunayVertexSet vertices;
        std::vector<std::string> refused;
        EXPECT_EQ(MXParseWarpingTable(std::string("0, 0, 10, 10\n100, ") + c.text + ", 110, 10\n0, 100, 10, 110\n",
                                      vertices, &refused),
                  3);
        EXPECT_EQ(vertices.size(), 2u);
        EXPECT_EQ(refused, std::vector<std::string>{"줄 2: " + MXDescribeCoordinateFault(c.fault, c.text)});
    }
}

} // namespace
