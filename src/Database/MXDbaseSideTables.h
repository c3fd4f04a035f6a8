#pragma once
// A dBase store (kind 2) holds one table: its file. The rows of any other table (an
// imported shapefile's, another layer's) are kept beside it in memory and never go into
// the file: they reach a file only through a save or an export that writes attributes.
#include <string>

class CMXDBEngine;

// Whether the engine is a dBase store keeping the table in memory beside its file.
bool MXDbaseHasSideTable(const CMXDBEngine& engine, const std::string& table);
// Whether the table text names the dBase store's own file: its path or its title.
bool MXDbaseIsOwnTable(const CMXDBEngine& engine, const std::string& table);
// A dBase store's own table: the field's dBase letter, width and decimals as the file
// declares them. False for every other kind and table, and for a missing field.
bool MXDbaseFieldInfo(const CMXDBEngine& engine, const std::string& table, const std::string& field, char& type,
                      int& width, int& decimals);
