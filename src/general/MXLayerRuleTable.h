#pragma once
// Layer-rule tables: short lists of rows "layer;K", K 'U' for a layer group (user layer)
// or 'S' for a single layer (system layer). Classification, filtering and the line-type
// delete check each keep their own kind of table file, told apart by its first line.
//
// A table file is the header line, an empty line and one row per line, every line
// ending CR LF, in CP949. Reading is lenient: any run of CR and LF separates lines, so
// empty lines and LF-only or CR-only files read the same; the header is accepted when it
// contains the kind's word. Rows are kept exactly as written (no trimming, case kept);
// each tool splits them itself.
#include <string>
#include <vector>

enum MXRuleTableMode : short
{
    MX_RULE_TABLE_CF = 1,
    MX_RULE_TABLE_FILTER = 2,
    MX_RULE_TABLE_DELETE_LINE = 3,
};

enum class MXRuleTableLoad
{
    Loaded,
    CannotOpen,
    WrongKind,
};

// The header line written for the mode, the word a read header must contain and the
// caption of the table dialog; null for a mode that is none of the three.
const char* MXRuleTableHeader(short nMode);
const char* MXRuleTableWord(short nMode);
const char* MXRuleTableCaption(short nMode);

// Reads the rows of a table file of the mode into rows (emptied first). A file of
// another kind gives WrongKind and no rows.
MXRuleTableLoad MXLoadRuleTable(const std::string& path, short nMode, std::vector<std::string>& rows);
// Writes the table beside the path and renames it over the path; false, with any file
// at the path as it was, when it cannot be written.
bool MXSaveRuleTable(const std::string& path, short nMode, const std::vector<std::string>& rows);

// The pieces of the text between runs of CR and LF: empty lines vanish and every
// line-end convention reads the same.
std::vector<std::string> MXSplitTableLines(const std::string& text);

// The text before the row's last ';' (empty when it has none) and the row's last
// character upper-cased (0 for an empty row): what the table dialog lists.
std::string MXRuleRowName(const std::string& row);
char MXRuleRowKind(const std::string& row);
