/*
 * Pins down the conversion between packed colours and AutoCAD colour indexes in both directions.
 * From colour to index it is an exact table lookup that answers red for whatever the table lacks;
 * from index to colour the same table is read backwards. The import has a fuller table, which also
 * answers for indexes left out of the first because another index already has their colour.
 */
#include "FileIO/CAD/MXAciColor.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr std::uint32_t kRed = 0x0000FF;

// The 254 indexes less the six named here leave the 248 entries counted below.
bool HasEntry(unsigned int index)
{
    return index >= 1 && index <= 254 && index != 10 && index != 50 && index != 90 && index != 130 && index != 131 &&
           index != 210;
}

} // namespace

TEST(MXAciColor, RgbToIndexIsAnExactLookupWithRedForEveryOtherColour)
{
    const struct
    {
        unsigned int r, g, b;
        int index;
    } cases[] = {
        {255, 0, 0, 1},
        {0, 0, 255, 5},
        {255, 255, 255, 7},
        {0, 0, 0, 1},
        {128, 128, 128, 8},
        {255, 127, 127, 11},
        {255, 159, 127, 21},
        {0, 204, 51, 102},
        {76, 38, 47, 249},
        {214, 214, 214, 254},
        // The table's own values and the standard values they replace.
        {0, 0, 225, 170},
        {127, 255, 255, 121},
        {127, 255, 223, 1},
        {204, 127, 102, 1},
        {204, 107, 102, 23},
        {127, 225, 159, 101},
        {38, 76, 62, 119},
        {63, 0, 225, 180},
        {30, 0, 127, 186},
        {76, 38, 68, 229},
        {31, 0, 127, 1},
        // Only the low byte of each component counts.
        {0x1FF, 0x100, 0x100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        EXPECT_EQ(MXRgbToAci(c.r, c.g, c.b), c.index);
    }
    // Plain blue is index 5. With the top byte set the packed value equals no entry and falls back
    // to red, so callers have to pass 24-bit colours.
    EXPECT_EQ(MXColorToAci(0x01000000u | MXMakeRgb(0, 0, 255)), 1); // top byte set
}

TEST(MXAciColor, EveryEntryRoundTripsAndIsUnique)
{
    std::set<std::uint32_t> seen;
    int nEntries = 0;
    // Runs from 0 to 300 to take in the indexes on both sides of the table.
    for (unsigned int index = 0; index <= 300; ++index) {
        SCOPED_TRACE(index);
        const std::uint32_t color = MXAciToColor(index);
        if (!HasEntry(index)) {
            // Red already belongs to index 1, so a missing index must skip the uniqueness check
            // below.
            EXPECT_EQ(color, kRed);
            continue;
        }
        ++nEntries;
        EXPECT_TRUE(seen.insert(color).second);
        EXPECT_EQ(MXColorToAci(color), static_cast<int>(index));
        std::uint8_t r = 0, g = 0, b = 0;
        MXAciToRgb(index, r, g, b);
        EXPECT_EQ(MXMakeRgb(r, g, b), color);
    }
    EXPECT_EQ(nEntries, 248);
    EXPECT_EQ(MXAciToColor(170), MXMakeRgb(0, 0, 225));
    EXPECT_EQ(MXAciToColor(249), MXMakeRgb(76, 38, 47));
    EXPECT_EQ(MXAciToColor(252), MXMakeRgb(132, 132, 132));
}

// Index 131 shows the difference: the two-way table lacks it, since (127, 255, 255) is index 121
// there, while the import still gives it that colour.
TEST(MXAciColor, ImportTableAddsTheRepeatedIndexes)
{
    const struct
    {
        int index;
        std::uint32_t color;
    } cases[] = {
        {50, MXMakeRgb(255, 255, 0)},
        {90, MXMakeRgb(0, 255, 0)},
        {130, MXMakeRgb(0, 255, 255)},
        {131, MXMakeRgb(127, 255, 255)},
        {210, MXMakeRgb(255, 0, 255)},
        {255, MXMakeRgb(255, 255, 255)},
        {23, MXMakeRgb(204, 107, 102)},
        {-3, kRed},
        {0, kRed},
        {10, kRed},
        {256, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(MXImportAciToColor(c.index), c.color);
    }
}
