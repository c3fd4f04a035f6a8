#pragma once
// Enhancement of symbols: symbol definitions of the data set take the drawing of
// definitions of a seed file, as a symbol table pairs them. Placed symbols refer to their
// definition by number, so every placed symbol of a changed definition shows the new
// drawing.
//
// A symbol table file is the header line "## Mirox V2.0 Symbol Table ##" and one row per
// line, "target;source": a definition of the data set, the last ';', a definition of the
// seed file. Text is CP949 in the file.
#include "general/MXLayerRuleTable.h"

#include <string>
#include <vector>

class CMXVectorEngine;

constexpr char MX_SYMBOL_TABLE_HEADER[] = "## Mirox V2.0 Symbol Table ##";

// Appends the rows of the table file to rows (those there stay). CannotOpen, or
// WrongKind when the first line is not exactly the header, add nothing.
MXRuleTableLoad MXLoadSymbolTable(const std::string& path, std::vector<std::string>& rows);

// For each row in order whose target is found in the data set and whose source is found
// in the seed (names ignoring case): the target takes the source's origin and a copy of
// its drawing in place of its own; its number, name and description stay. Rows without
// ';' or naming a missing definition change nothing. Marks the data set modified when a
// definition changed; returns the number of definitions changed.
int MXApplySymbolTable(CMXVectorEngine& target, const CMXVectorEngine& seed, const std::vector<std::string>& rows);
