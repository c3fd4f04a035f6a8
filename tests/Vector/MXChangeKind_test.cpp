#include "Vector/Engine/MXChangeKind.h"

#include <gtest/gtest.h>

#include <map>

// Every 16-bit code against the table: the listed codes and their flags, everything
// else an in-place update.
TEST(MXChangeKind, ClassifiesEveryCode)
{
    const std::map<std::uint16_t, std::uint16_t> listed = {
        {1, 0x02},  {2, 0x02},  {3, 0x02},  {4, 0x02},    {5, 0x02},    {6, 0x02},    {7, 0x02},
        {15, 0x02}, {54, 0x04}, {58, 0x17}, {81, 0x17},   {82, 0x17},   {83, 0x17},   {84, 0x17},
        {96, 0x17}, {98, 0x17}, {91, 0x13}, {4144, 0x12}, {4145, 0x12}, {4146, 0x12},
    };
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        const auto it = listed.find(static_cast<std::uint16_t>(code));
        const std::uint16_t expected = it != listed.end() ? it->second : CT_UPDATE;
        ASSERT_EQ(MXFWDGetChangeKind(static_cast<std::uint16_t>(code)), expected) << "code " << code;
    }
}
