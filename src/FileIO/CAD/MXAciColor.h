#pragma once
// Conversion between the program's RGB colours (red in the lowest byte, then green,
// then blue, top byte 0) and AutoCAD colour indexes (1 to 255) at the exchange
// boundary. The RGB to index direction is an exact lookup, not a nearest-colour
// search: a colour that is not one of the table's values becomes 1 (red).
#include <cstdint>

std::uint32_t MXMakeRgb(unsigned int red, unsigned int green, unsigned int blue);

// The index whose table entry equals the colour in all 32 bits; 1 when none does.
int MXColorToAci(std::uint32_t color);
// The low byte of each component makes the colour; then MXColorToAci.
int MXRgbToAci(unsigned int red, unsigned int green, unsigned int blue);
// The table's colour of the index; red for an index without an entry (0, 10, 50, 90,
// 130, 131, 210, 255 and everything above).
std::uint32_t MXAciToColor(unsigned int index);
void MXAciToRgb(unsigned int index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);
// The drawing import's table: the same with 50, 90, 130, 131, 210 and 255 added, so
// that every index a drawing can hold gets its colour. Red for any other index
// (negative ones, the indexes of layers that are off, included).
std::uint32_t MXImportAciToColor(int index);
