#pragma once
// The token syntax shared by the conversion tables (DXF layer names, DGN levels,
// shapefile types): the whole file cut at every ';' and every LF, runs of separators
// counting as one, so that no token is empty. A CR is not a separator: with CR LF line
// ends the last token of each line keeps a trailing CR, which each table deals with.
#include <string>
#include <vector>

// Reads the file (CP949) and gives its tokens in UTF-8, in file order; false, with the
// tokens untouched, when the file cannot be opened or read.
bool MXReadTableTokens(const std::string& path, std::vector<std::string>& tokens);

// The text without one trailing CR.
std::string MXWithoutTrailingCr(const std::string& text);
