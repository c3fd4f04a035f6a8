#pragma once
// What an edit's operation code means for the tables that follow the edit history: the
// undo manager (which source entities a record keeps), the attribute engine and the
// framework-data client all classify a code through this one table.
#include <cstdint>

// Change flags of an operation code.
constexpr std::uint16_t CT_SOURCE_GROUPS = 0x01; // 'before' and 'after' hold null-closed groups
constexpr std::uint16_t CT_CREATE = 0x02;        // new entities were made
constexpr std::uint16_t CT_DELETE = 0x04;        // entities were deleted
constexpr std::uint16_t CT_UPDATE = 0x08;        // entities were changed in place
constexpr std::uint16_t CT_USE_ATTRIBUTE = 0x10; // new entities take over their source's attributes

// The change flags of an operation code (the view mode code of the tool that recorded
// the edit).
std::uint16_t MXFWDGetChangeKind(std::uint16_t nOperation);
