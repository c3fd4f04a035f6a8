#pragma once
// Names of ZRM tables, layers, fields and styles. Text is UTF-8 in memory; the
// files hold CP949, so every byte limit counts CP949 bytes, and a name is only ever
// cut between characters.
#include <cstddef>
#include <string>
#include <string_view>

// Longest table, layer, field and reference name (a 128-byte field with its zero).
constexpr std::size_t ZRM_NAME_MAX = 127;
// Longest symbol, line type and pattern name of a representation entry.
constexpr std::size_t ZRM_STYLE_NAME_MAX = 19;
// Longest font name of a text representation.
constexpr std::size_t ZRM_FONT_NAME_MAX = 49;

// ASCII letters upper-cased; every other character is kept as it is.
std::string ZrmUpperName(std::string_view utf8);

// The longest leading part of the text whose CP949 form takes at most maxBytes.
std::string ZrmCutText(std::string_view utf8, std::size_t maxBytes);

// Length of the longest leading part of CP949 bytes, at most maxBytes long, that
// does not end inside a double-byte character.
std::size_t ZrmCp949CutLength(std::string_view cp949, std::size_t maxBytes);

// A table, layer or field name as it is stored and searched: cut to 127 CP949
// bytes, then upper-cased.
inline std::string ZrmElementName(std::string_view utf8)
{
    return ZrmUpperName(ZrmCutText(utf8, ZRM_NAME_MAX));
}
