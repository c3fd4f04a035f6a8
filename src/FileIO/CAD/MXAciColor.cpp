/*
 * Builds two constant 256-entry colour tables and translates between packed colours and drawing
 * colour indexes with them. The import table starts as a copy of the export table and gets the
 * left-out indexes back, so a change to the export table reaches both. Each is made on the first
 * call that needs it, so callers have no set-up to do. Going from colour to index scans the export
 * table for an equal value; going the other way reads one entry and gives red where there is none.
 */
#include "FileIO/CAD/MXAciColor.h"

#include <array>

namespace {

constexpr int kIndexCount = 256;

// The standard palette's colour of an index of the hue range 10 to 249.
std::uint32_t HueRangeColor(int index)
{
    // Tens pick the hue, units the shade. Index 34: hue 2, shade 4, so v = 153 and m = 0; sextant
    // 0, step 2, up = 153 * 2 / 4 = 76, and the colour is (153, 76, 0). Odd shades raise m to half
    // of v, which makes the colour paler.
    const int hue = (index - 10) / 10;
    const int shade = (index - 10) % 10;
    constexpr int kBrightness[] = {255, 204, 153, 127, 76};
    const int v = kBrightness[shade / 2];
    const int m = shade % 2 == 0 ? 0 : v / 2;
    const int sextant = hue / 4;
    const int step = hue % 4;
    const int up = m + (v - m) * step / 4;
    const int down = m + (v - m) * (4 - step) / 4;
    switch (sextant) {
    case 0:
        return MXMakeRgb(v, up, m);
    case 1:
        return MXMakeRgb(down, v, m);
    case 2:
        return MXMakeRgb(m, v, up);
    case 3:
        return MXMakeRgb(m, down, v);
    case 4:
        return MXMakeRgb(up, m, v);
    default:
        return MXMakeRgb(v, m, down);
    }
}

struct Palette
{
    // An entry never filled holds 0, which is also black, so only present tells whether an entry
    // counts: without it black would match index 255 of the export table.
    std::array<std::uint32_t, kIndexCount> color{};
    std::array<bool, kIndexCount> present{};
};

// The program's table: indexes whose standard colour repeats a lower one (10, 50, 90,
// 130, 210, 255) and 131 (the colour the table gives 121) are left out, so that every
// colour in it names one index; eight entries keep values of their own.
Palette MakeExportPalette()
{
    Palette palette;
    const std::uint32_t kLow[] = {MXMakeRgb(255, 0, 0),     MXMakeRgb(255, 255, 0),   MXMakeRgb(0, 255, 0),
                                  MXMakeRgb(0, 255, 255),   MXMakeRgb(0, 0, 255),     MXMakeRgb(255, 0, 255),
                                  MXMakeRgb(255, 255, 255), MXMakeRgb(128, 128, 128), MXMakeRgb(192, 192, 192)};
    for (int index = 1; index <= 9; ++index) {
        palette.color[index] = kLow[index - 1];
        palette.present[index] = true;
    }
    for (int index = 10; index <= 249; ++index) {
        palette.color[index] = HueRangeColor(index);
        palette.present[index] = true;
    }
    const int kGrey[] = {51, 91, 132, 173, 214};
    for (int index = 250; index <= 254; ++index) {
        const int grey = kGrey[index - 250];
        palette.color[index] = MXMakeRgb(grey, grey, grey);
        palette.present[index] = true;
    }
    // Has to follow the loop above, which marks the whole hue range as present. 255 is not listed
    // because no loop fills it.
    for (int index : {10, 50, 90, 130, 131, 210})
        palette.present[index] = false;
    const struct
    {
        int index;
        std::uint32_t color;
    } kOwnValues[] = {
        {23, MXMakeRgb(204, 107, 102)},  {101, MXMakeRgb(127, 225, 159)}, {119, MXMakeRgb(38, 76, 62)},
        {121, MXMakeRgb(127, 255, 255)}, {170, MXMakeRgb(0, 0, 225)},     {180, MXMakeRgb(63, 0, 225)},
        {186, MXMakeRgb(30, 0, 127)},    {229, MXMakeRgb(76, 38, 68)},
    };
    for (const auto& entry : kOwnValues)
        palette.color[entry.index] = entry.color;
    return palette;
}

Palette MakeImportPalette()
{
    Palette palette = MakeExportPalette();
    const struct
    {
        int index;
        std::uint32_t color;
    } kAdded[] = {
        {50, MXMakeRgb(255, 255, 0)},    {90, MXMakeRgb(0, 255, 0)},    {130, MXMakeRgb(0, 255, 255)},
        {131, MXMakeRgb(127, 255, 255)}, {210, MXMakeRgb(255, 0, 255)}, {255, MXMakeRgb(255, 255, 255)},
    };
    for (const auto& entry : kAdded) {
        palette.color[entry.index] = entry.color;
        palette.present[entry.index] = true;
    }
    return palette;
}

const Palette& ExportPalette()
{
    static const Palette palette = MakeExportPalette();
    return palette;
}

const Palette& ImportPalette()
{
    static const Palette palette = MakeImportPalette();
    return palette;
}

constexpr std::uint32_t kRed = 0x0000FF;

} // namespace

std::uint32_t MXMakeRgb(unsigned int red, unsigned int green, unsigned int blue)
{
    // (204, 107, 102) packs to 0x666BCC. The masks keep a component above 255 from spilling into
    // its neighbour.
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}

int MXColorToAci(std::uint32_t color)
{
    const Palette& palette = ExportPalette();
    // Runs upwards from 1, so 0 is never returned and the lowest index would win among equal
    // colours.
    for (int index = 1; index < kIndexCount; ++index)
        if (palette.present[index] && palette.color[index] == color)
            return index;
    return 1;
}

int MXRgbToAci(unsigned int red, unsigned int green, unsigned int blue)
{
    return MXColorToAci(MXMakeRgb(red, green, blue));
}

std::uint32_t MXAciToColor(unsigned int index)
{
    const Palette& palette = ExportPalette();
    return index < kIndexCount && palette.present[index] ? palette.color[index] : kRed;
}

void MXAciToRgb(unsigned int index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue)
{
    const std::uint32_t color = MXAciToColor(index);
    red = static_cast<std::uint8_t>(color & 0xFF);
    green = static_cast<std::uint8_t>((color >> 8) & 0xFF);
    blue = static_cast<std::uint8_t>((color >> 16) & 0xFF);
}

std::uint32_t MXImportAciToColor(int index)
{
    const Palette& palette = ImportPalette();
    // The index is signed here, so the lower bound needs a test of its own before the arrays are
    // read.
    return index >= 0 && index < kIndexCount && palette.present[index] ? palette.color[index] : kRed;
}
