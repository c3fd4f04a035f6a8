/*
 * Loads and saves layer-rule tables as CP949 text files and takes single rows apart. A file starts
 * with a header line that tells its kind, followed by one rule per line. The mode number picks an
 * entry of kKinds, which supplies the header for saving, the word checked on loading and the
 * caption. An unknown mode has no entry, so its lookups give null, saving fails and a file that
 * opens loads as WrongKind.
 */
#include "general/MXLayerRuleTable.h"

#include "Platform/Encoding.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// pszHeader is written and pszWord is searched for, so each word must occur in its own header, or
// a saved table could not be loaded again.
struct RuleTableKind
{
    short nMode;
    const char* pszHeader;
    const char* pszWord;
    const char* pszCaption;
};

// The classification word also accepts the older header of the conversion tables.
constexpr RuleTableKind kKinds[] = {
    {MX_RULE_TABLE_CF, "## Kartovia v1.0 CF Table ##", "CF Table", "Classification"},
    {MX_RULE_TABLE_FILTER, "## Kartovia v1.0 Gener Filter Table ##", "Gener Filter Table", "Filtering (Layer 삭제)"},
    {MX_RULE_TABLE_DELETE_LINE, "## Kartovia v1.0 Utility Delete Line Type ##", "Utility Delete Line Type",
     "Delete Line Entity Tpye"},
};

const RuleTableKind* FindKind(short nMode)
{
    for (const RuleTableKind& kind : kKinds)
        if (kind.nMode == nMode)
            return &kind;
    return nullptr;
}

} // namespace

// Empty lines are dropped, which also swallows the gap between CR and LF: "A\r\n\r\nB" gives A and
// B. Splitting before decoding works because no trail byte of a CP949 character is CR or LF.
std::vector<std::string> MXSplitTableLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            lines.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return lines;
}

const char* MXRuleTableHeader(short nMode)
{
    const RuleTableKind* kind = FindKind(nMode);
    return kind ? kind->pszHeader : nullptr;
}

const char* MXRuleTableWord(short nMode)
{
    const RuleTableKind* kind = FindKind(nMode);
    return kind ? kind->pszWord : nullptr;
}

const char* MXRuleTableCaption(short nMode)
{
    const RuleTableKind* kind = FindKind(nMode);
    return kind ? kind->pszCaption : nullptr;
}

// The rows are cleared first, so a failed load leaves them empty.
MXRuleTableLoad MXLoadRuleTable(const std::string& path, short nMode, std::vector<std::string>& rows)
{
    rows.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return MXRuleTableLoad::CannotOpen;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<std::string> lines = MXSplitTableLines(bytes);
    const char* pszWord = MXRuleTableWord(nMode);
    if (lines.empty() || !pszWord || lines.front().find(pszWord) == std::string::npos)
        return MXRuleTableLoad::WrongKind;
    // The blank line written after the header is already gone, so index 1 is the first rule.
    for (std::size_t i = 1; i < lines.size(); ++i)
        rows.push_back(CMXEncoding::FromCp949(lines[i]));
    return MXRuleTableLoad::Loaded;
}

bool MXSaveRuleTable(const std::string& path, short nMode, const std::vector<std::string>& rows)
{
    const char* pszHeader = MXRuleTableHeader(nMode);
    if (!pszHeader || path.empty())
        return false;
    std::string text = std::string(pszHeader) + "\r\n\r\n";
    for (const std::string& row : rows)
        text += CMXEncoding::ToCp949(row) + "\r\n";
    const std::string working = path + ".tmp";
    {
        // The block closes the stream before the rename, and the flush brings out write errors
        // while the old table is still untouched.
        std::ofstream file(working, std::ios::binary | std::ios::trunc);
        if (!file || !file.write(text.data(), static_cast<std::streamsize>(text.size())).flush()) {
            file.close();
            std::remove(working.c_str());
            return false;
        }
    }
    if (std::rename(working.c_str(), path.c_str()) != 0) {
        std::remove(working.c_str());
        return false;
    }
    return true;
}

// Cuts at the last semicolon, so a name may contain others: "A;B;d" gives "A;B".
std::string MXRuleRowName(const std::string& row)
{
    const std::size_t semicolon = row.rfind(';');
    return semicolon == std::string::npos ? std::string() : row.substr(0, semicolon);
}

// The kind is the last byte in upper case, 'D' for "A;B;d". The cast is needed because toupper is
// undefined for negative char values.
char MXRuleRowKind(const std::string& row)
{
    return row.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(row.back())));
}
