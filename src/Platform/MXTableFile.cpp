/*
 * Writes and reads table files as text: a header of six "##" lines, then rows whose fields each
 * end with a separator character. Control rests on the position in the open file: each header
 * token read leaves it at the start of the next line, so the header must be read whole, in order,
 * before the rows. "//" starts a comment in both parts. The writer knows every kind in the table
 * below, while the header reader accepts only color and legend tables. The functions at the end
 * cut and trim single texts.
 */
#include "Platform/MXTableFile.h"

#include <array>
#include <cstdlib>
#include <ctime>

namespace {

// The tag is what MXReadTableHeader compares to recognise a kind, so changing one makes existing
// files of that kind unreadable; the comment is skipped on reading.
struct TableKindText
{
    const char* tag;
    const char* comment;
};

constexpr const char* kTableComment = "// Represents Tessaly table file";

// Indexed by kind - 1.
constexpr std::array<TableKindText, 10> kKinds = {{
    {"COLORTABLE", kTableComment},
    {"LEGENDTABLE", kTableComment},
    {"MORPHREFTABLE", kTableComment},
    {"MORPHCODETABLE", kTableComment},
    {"PROJECTIONTABLE", kTableComment},
    {"WXGEXPORTFILE", "// Tessaly/Geo Map Export file"},
    {"WXCEXPORTFILE", "// Tessaly/Geo Map Export file"},
    {"DXF2WXVLAYERTABLE", "// Tessaly/Geo DXF2WXV Layer Converte File"},
    {"DXF2WXVLTYPETABLE", "// Tessaly/Geo DXF2WXV Linetype Converte File"},
    {"DXF2WXVSTYLETABLE", "// Tessaly/Geo DXF2WXV Style Converte File"},
}};

constexpr const char* kImageExportColumns =
    "// Index;Description;Image FileName;Map Scale;Min x;Min y;Max x;Max y;Projection Name;Warping Left Bottom "
    "point x;Warping Left Bottom point y;Warping Right Bottom point x;Warping Right Bottom point y;Warping Right "
    "top point x;Warping Right top point y;Warping Left top point x;Warping Left top point y";
constexpr const char* kRawExportColumns =
    "// Index;Description;Raw FileName;Map Scale;Order of Byte;order of Write;unit;Byte Size;Base Point x;Base "
    "Point y;Width;Height;Count x;count y;Min x;Min y;Max x; Max y;ProjectionName;Warping Left Bottom point "
    "x;Warping Left Bottom point y;Warping Right Bottom point x;Warping Right Bottom point y;Warping Right top "
    "point x;Warping Right top point y;Warping Left top point x;Warping Left top point y";

bool IsBlankByte(int c)
{
    // EOF is negative and so not a blank, and bytes from 0x80 up count as text, which lets
    // multi-byte characters through.
    return c >= 0 && c <= 0x20;
}

// Skips the rest of the current line, its newline included.
void SkipLine(std::FILE* pFile)
{
    int c;
    while ((c = std::getc(pFile)) != EOF && c != '\n') {
    }
}

// The number in a part of a token, as atoi reads it; 0 when the part is missing.
int NumberAt(const std::string& token, std::size_t pos, std::size_t count)
{
    // substr throws when it starts past the end, so a short token must be caught first.
    if (pos >= token.size())
        return 0;
    return std::atoi(token.substr(pos, count).c_str());
}

std::string WithoutLineFeeds(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != '\n')
            result += c;
    return result;
}

} // namespace

std::string MXTableTypeTag(int nKind)
{
    // Kinds count from 1 and the array from 0: kind 1 takes entry 0, while 0 or 11 gives an empty
    // tag.
    if (nKind < 1 || nKind > static_cast<int>(kKinds.size()))
        return std::string();
    return kKinds[nKind - 1].tag;
}

// Stamps the header with today's date in UTC, changing the caller's copy too. An unknown kind
// returns 0 before anything is written.
int MXWriteTableHeader(std::FILE* pFile, MXTableHeader& header)
{
    const int kind = header.nKind;
    if (kind < 1 || kind > static_cast<int>(kKinds.size()))
        return 0;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    header.nYear = static_cast<std::int16_t>(utc.tm_year + 1900);
    header.nMonth = static_cast<std::int16_t>(utc.tm_mon + 1);
    header.nDay = static_cast<std::int16_t>(utc.tm_mday);

    const TableKindText& text = kKinds[kind - 1];
    std::fprintf(pFile, "## %-30s\t%s\n", header.szFamily, text.comment);
    std::fprintf(pFile, "## %-30s\t%s\n", header.szVersion, "// Table file version");
    // The date's 10 characters and 20 of padding make the 30 columns of the other lines, so the
    // comments line up.
    std::fprintf(pFile, "## %04d/%02d/%02d%-20s\t%s\n", header.nYear, header.nMonth, header.nDay, "",
                 "// Last modified date");
    std::fprintf(pFile, "## %-30s\t%s\n", text.tag, "// Table type");

    // The full name must read back as one token: the file name alone, blanks as '_'.
    std::string name = header.szFullName;
    // Folders are cut at a backslash: "C:\maps\my town.tbl" is written as "my_town.tbl".
    const std::size_t slash = name.find_last_of('\\');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    for (char& c : name)
        if (c == ' ')
            c = '_';
    std::fprintf(pFile, "## %s\t%s\n", name.c_str(), "// Table full name");

    // The two export kinds use the sixth line to list their columns instead of the reserved field.
    // Either way an empty line follows, which the row reader skips as leading blanks.
    if (kind == MX_TABLE_WXGEXPORTFILE || kind == MX_TABLE_WXCEXPORTFILE)
        std::fprintf(
            pFile, "## %s\n\n",
            (std::string("Format\t\t") + (kind == MX_TABLE_WXGEXPORTFILE ? kImageExportColumns : kRawExportColumns))
                .c_str());
    else
        std::fprintf(pFile, "## %-30s\t%s\n\n", header.szReserved, "// Reserved field for later use");
    return 1;
}

// Returns 1 with the file just past the token's line, or 0 at the end of the file or on a
// malformed line, when the token may be partly filled. "## 1.0", blanks and a comment give "1.0".
int MXReadHeaderToken(std::FILE* pFile, std::string& token)
{
    token.clear();
    // Find the line's "##", passing comment lines and anything else.
    for (;;) {
        const int c = std::getc(pFile);
        if (c == EOF)
            return 0;
        // Outside a "##" line, a slash or a hash must come doubled; a single one makes the header
        // invalid.
        if (c == '/') {
            if (std::getc(pFile) != '/')
                return 0;
            SkipLine(pFile);
        } else if (c == '#') {
            if (std::getc(pFile) != '#')
                return 0;
            break;
        }
    }
    int c;
    do {
        c = std::getc(pFile);
    } while (c != EOF && IsBlankByte(c));

    // The token runs to a blank; "//" ends it with a comment.
    for (;;) {
        if (c == EOF)
            return 0;
        if (IsBlankByte(c))
            break;
        // A single slash is part of the token, taken together with the byte after it, so
        // "2024/03/07" comes through whole.
        if (c == '/') {
            const int next = std::getc(pFile);
            if (next == EOF)
                return 0;
            // An empty field lands here at once, its comment being the first thing after the
            // blanks; it counts as read, with an empty token.
            if (next == '/') {
                SkipLine(pFile);
                return 1;
            }
            token += '/';
            // A control byte after the slash ends the token; it is handed on in c because it may
            // be the newline the loop below looks for.
            if (next < 0x20) {
                c = next;
                break;
            }
            token += static_cast<char>(next);
        } else {
            token += static_cast<char>(c);
        }
        if (token.size() > MX_TABLE_FIELD_MAX)
            return 0;
        c = std::getc(pFile);
    }
    // Only blanks and a comment may follow on the line.
    for (;;) {
        // c still holds the blank that ended the token. Testing it before reading on keeps the
        // next line's "##" for the next call.
        if (c == '\n')
            return 1;
        if (c == EOF)
            return 0;
        if (c == '/') {
            if (std::getc(pFile) != '/')
                return 0;
            SkipLine(pFile);
            return 1;
        }
        if (!IsBlankByte(c))
            return 0;
        c = std::getc(pFile);
    }
}

// Takes the six lines in the order MXWriteTableHeader writes them. Fields are stored as they are
// read, so after a 0 the header may hold the first few.
int MXReadTableHeader(std::FILE* pFile, int nExpectedKind, MXTableHeader& header)
{
    if (nExpectedKind != MX_TABLE_COLORTABLE && nExpectedKind != MX_TABLE_LEGENDTABLE)
        return 0;
    std::string token;
    if (!MXReadHeaderToken(pFile, token))
        return 0;
    MXSetHeaderField(header.szFamily, token);

    if (!MXReadHeaderToken(pFile, token) || token != "1.0")
        return 0;
    MXSetHeaderField(header.szVersion, token);

    if (!MXReadHeaderToken(pFile, token))
        return 0;
    // Fixed positions in "2024/03/07": the year at 0, the month at 5, the day at 8. A part that is
    // missing becomes 0 and is not refused.
    header.nYear = static_cast<std::int16_t>(NumberAt(token, 0, 4));
    header.nMonth = static_cast<std::int16_t>(NumberAt(token, 5, 2));
    header.nDay = static_cast<std::int16_t>(NumberAt(token, 8, 2));

    // The tag must match exactly, so a color table is refused where a legend table is expected.
    if (!MXReadHeaderToken(pFile, token) || token != MXTableTypeTag(nExpectedKind))
        return 0;
    header.nKind = static_cast<std::int16_t>(nExpectedKind);

    if (!MXReadHeaderToken(pFile, token))
        return 0;
    MXSetHeaderField(header.szFullName, token);
    if (!MXReadHeaderToken(pFile, token))
        return 0;
    MXSetHeaderField(header.szReserved, token);
    return 1;
}

// Fields end at the separator, not at the line's end. With ';' and n = 2, "1;", a tab and "Red;"
// give "1" and "Red"; the newline stays unread and is dropped as a leading blank of the next row.
int MXReadTableRow(std::FILE* pFile, std::vector<std::string>& fields, int n, char cSeparator)
{
    if (n <= 0)
        return MX_ROW_READ;
    fields.assign(static_cast<std::size_t>(n), std::string());
    for (int k = 0; k < n; ++k) {
        std::string& field = fields[static_cast<std::size_t>(k)];
        bool started = false;
        for (;;) {
            const int c = std::getc(pFile);
            // After the last row's newline the file ends in the first field, which is the normal
            // end of the table. The last field is treated the same; with n = 3, only an end in the
            // second field makes a bad row.
            if (c == EOF)
                return (k == 0 || k == n - 1) ? MX_ROW_END : MX_ROW_BAD;
            // Tested before comments and blanks, so a tab can serve as separator without being
            // skipped.
            if (c == cSeparator)
                break;
            if (c == '/') {
                const int next = std::getc(pFile);
                if (next == '/') {
                    // The comment takes its newline with it, and the same field goes on with the
                    // next line.
                    SkipLine(pFile);
                    continue;
                }
                // After a lone slash the next byte goes back, because it may be the separator:
                // "a/;" gives "a/".
                if (next != EOF)
                    std::ungetc(next, pFile);
            }
            // Only blanks before the text are dropped; those inside or after it stay, so " Dark
            // red ;" keeps its last space.
            if (!started && IsBlankByte(c))
                continue;
            started = true;
            field += static_cast<char>(c);
            if (field.size() > MX_TABLE_FIELD_MAX)
                return MX_ROW_BAD;
        }
    }
    return MX_ROW_READ;
}

// The last field gets its separator too, since MXReadTableRow needs one to finish it. Fields are
// written as they are: one that holds the separator or "//" does not read back the same.
int MXWriteTableRow(std::FILE* pFile, const std::vector<std::string>& fields, int n, char cSeparator)
{
    if (n <= 0 || static_cast<std::size_t>(n) > fields.size())
        return 0;
    for (int k = 0; k < n; ++k)
        std::fprintf(pFile, "%s%c%c", fields[static_cast<std::size_t>(k)].c_str(), cSeparator, k + 1 < n ? '\t' : '\n');
    return 1;
}

bool MXIsBlank(const std::string& text)
{
    // Only the space counts: an empty text is blank, one with a tab is not.
    return text.find_first_not_of(' ') == std::string::npos;
}

std::string MXTrimLeftSpaces(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string MXTrimRightSpaces(const std::string& text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string MXTextAfterFirst(const std::string& text, char ch)
{
    // Line feeds go first, so a line read with its newline gives a clean part. "a=b=c" cut at '='
    // gives "b=c" here and "c" in MXTextAfterLast; without the character the result is the word
    // "error".
    const std::string line = WithoutLineFeeds(text);
    const std::size_t pos = line.find(ch);
    if (pos == std::string::npos)
        return "error";
    return pos == 0 ? std::string() : line.substr(pos + 1);
}

std::string MXTextAfterLast(const std::string& text, char ch)
{
    const std::string line = WithoutLineFeeds(text);
    const std::size_t pos = line.rfind(ch);
    if (pos == std::string::npos)
        return "error";
    return pos == 0 ? std::string() : line.substr(pos + 1);
}

std::string MXTextBeforeFirst(const std::string& text, char ch)
{
    const std::string line = WithoutLineFeeds(text);
    const std::size_t pos = line.find(ch);
    // "a=b=c" gives "a" here and "a=b" in MXTextBeforeLast; a text that starts with the character
    // gives an empty one.
    return pos == std::string::npos ? std::string("error") : line.substr(0, pos);
}

std::string MXTextBeforeLast(const std::string& text, char ch)
{
    const std::string line = WithoutLineFeeds(text);
    const std::size_t pos = line.rfind(ch);
    return pos == std::string::npos ? std::string("error") : line.substr(0, pos);
}
