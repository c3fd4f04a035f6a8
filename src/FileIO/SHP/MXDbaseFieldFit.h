#pragma once
// What a .dbf field of a shapefile export holds of a value or a name, shared by every
// export: field names made to fit dBase's ten bytes without a duplicate or a cut
// character, numbers written from their own digits, and the one question that names,
// before anything is written, what the file cannot hold whole.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The CP949 text cut to at most nMax bytes without splitting a character.
std::string MXCutCp949(std::string_view bytes, std::size_t nMax);

// The names (CP949) the fields are written with, in order. A name of at most ten bytes
// that no taken name nor earlier field has (dBase names compare ignoring ASCII case)
// keeps it; any other is cut at a whole character and, where that is taken too, ends in
// "_1", "_2", ... so that no two fields of the file share a name.
std::vector<std::string> MXDbaseFieldNames(const std::vector<std::string>& names,
                                           const std::vector<std::string>& taken);

// The note naming a field of the table written under another name (CP949 `written`);
// empty when it keeps its own.
std::string MXFieldNameNote(const std::string& table, const std::string& name, const std::string& written);

// The number text a numeric field of `nDecimals` decimals holds of a value: "-12.50",
// "7", read from the value's own digits (a plain decimal, or a number in exponent form
// in its shortest fixed form) and rounded half away from zero where it has more
// decimals; bRounded says so. Empty for a text that is no number.
std::string MXDbaseNumberText(std::string_view value, int nDecimals, bool& bRounded);

// Asks, when the notes name what the file at the path cannot hold whole, whether to
// write it all the same; true without notes.
bool MXConfirmValuesNotHeld(const std::string& path, const std::vector<std::string>& notes);
