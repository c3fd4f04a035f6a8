/*
 * Checks two static helpers with small cases: RoundToDecimalPlace, which changes its argument in
 * place and returns 0, and GetPathPart, which puts together the parts of a path chosen by a bit
 * mask. The calls need no set-up and no order.
 */
#include "Platform/MXCommonUtil.h"

#include <cfloat>
#include <gtest/gtest.h>

TEST(CommonUtil, RoundsHalfAwayFromZero)
{
    struct Case
    {
        double value;
        int places;
        double expected;
    } cases[] = {
        {1.25, 1, 1.3},
        {2.5, 0, 3.0},
        {2.345, 2, 2.35},
        {-1.26, 1, -1.3},
        {-1.25, 1, -1.3},
        {-2.5, 0, -3.0},
        {-0.04, 1, -0.0},
        {123456.123456789, 5, 123456.12346},
        {0.0, 10, 0.0},
        {7.123, -3, 7.0},                  // places below 0 are taken as 0
        {1.00000000006, 12, 1.0000000001}, // places above 10 are taken as 10
    };
    for (const Case& c : cases) {
        double v = c.value;
        EXPECT_EQ(CMXCommonUtil::RoundToDecimalPlace(v, c.places), 0);
        EXPECT_DOUBLE_EQ(v, c.expected) << c.value << " at " << c.places;
    }
}

TEST(CommonUtil, HugeAndNonFiniteValuesAreLeftUnchanged)
{
    // Scaled by 10 to the power 10 this would pass the largest double, about 1.8e308, so the value
    // has to stay as it is.
    double big = 1e300;
    CMXCommonUtil::RoundToDecimalPlace(big, 10);
    EXPECT_EQ(big, 1e300);
    double unset = -DBL_MAX;
    CMXCommonUtil::RoundToDecimalPlace(unset, 5);
    EXPECT_EQ(unset, -DBL_MAX);
}

TEST(CommonUtil, CutsPathsIntoParts)
{
    // 0x0001 selects the extension with its dot, 0x0010 the name before it and 0x1100 the folder
    // with its last separator, so 0x1110 is the path without extension. The last dot of the file
    // name counts; the one in maps.v2 does not.
    struct Case
    {
        const char* path;
        short parts;
        const char* expected;
    } cases[] = {
        {"C:\\maps\\a.b.zrm", 0x0011, "a.b.zrm"},
        {"C:\\maps\\a.b.zrm", 0x0001, ".zrm"},
        {"C:\\maps\\a.b.zrm", 0x1100, "C:\\maps\\"},
        {"C:\\maps\\a.b.zrm", 0x1110, "C:\\maps\\a.b"},
        {"a.zrm", 0x1100, ""},
        {"/home/op/maps/도엽.kvs", 0x0010, "도엽"},
        {"/home/op/maps/도엽.kvs", 0x1110, "/home/op/maps/도엽"},
        {"/home/op/maps.v2/plain", 0x0011, "plain"},
        {"/home/op/maps.v2/plain", 0x0001, ""},
        {"relative/dir/file.zrb", 0x0100, "relative/dir/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMXCommonUtil::GetPathPart(c.path, c.parts), c.expected) << c.path << " " << c.parts;
}
