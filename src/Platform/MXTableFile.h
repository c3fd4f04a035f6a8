#pragma once
// The common envelope of the program's text table files: six "##" header lines
// (family tag, version "1.0", last-modified date, table type, full name and a
// reserved value or a column description) followed by rows of fields, each field
// ended by a separator character. "//" starts a comment that runs to the end of its
// line. The functions work on stdio streams of single-byte text as the files hold it
// (CP949): every byte from 0x00 to 0x20 counts as blank, bytes from 0x80 up are text.
// They report by result only; the caller decides what to tell the operator.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The table types the header writer knows.
enum MXTableKind : std::int16_t
{
    MX_TABLE_COLORTABLE = 1,
    MX_TABLE_LEGENDTABLE = 2,
    MX_TABLE_MORPHREFTABLE = 3,
    MX_TABLE_MORPHCODETABLE = 4,
    MX_TABLE_PROJECTIONTABLE = 5,
    MX_TABLE_WXGEXPORTFILE = 6,
    MX_TABLE_WXCEXPORTFILE = 7,
    MX_TABLE_DXF2WXVLAYERTABLE = 8,
    MX_TABLE_DXF2WXVLTYPETABLE = 9,
    MX_TABLE_DXF2WXVSTYLETABLE = 10
};

// The largest token or field in bytes; a longer one makes the header or row invalid.
constexpr std::size_t MX_TABLE_FIELD_MAX = 254;

struct MXTableHeader
{
    char szFamily[30] = {};
    char szVersion[10] = {};
    std::int16_t nYear = 0;
    std::int16_t nMonth = 0;
    std::int16_t nDay = 0;
    std::int16_t nKind = 0;
    char szFullName[256] = {};
    char szReserved[30] = {};
};

// Stores a text in a fixed header field, cut to fit with its terminating NUL.
template <std::size_t N> void MXSetHeaderField(char (&field)[N], const std::string& text)
{
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, n);
    field[n] = '\0';
}

// The type tag of a kind ("LEGENDTABLE" for 2), empty outside 1..10.
std::string MXTableTypeTag(int nKind);

// Writes the six header lines and stamps the header with today's date (UTC).
// 1, or 0 when the kind is not 1 to 10 (nothing written).
int MXWriteTableHeader(std::FILE* pFile, MXTableHeader& header);
// Reads and checks the six header lines: the version must be "1.0" and the type tag
// that of the expected kind (1 or 2). 1 when valid; on 0 the header may be partly filled.
int MXReadTableHeader(std::FILE* pFile, int nExpectedKind, MXTableHeader& header);
// Reads the token of the next "##" line; 1 on success.
int MXReadHeaderToken(std::FILE* pFile, std::string& token);

enum MXTableRowResult
{
    MX_ROW_READ = 0,
    MX_ROW_BAD = 1,
    MX_ROW_END = 2
};
// Reads one row of n fields into fields. An unfinished first or last field at the end
// of the file is the end of the table (that row is not delivered); an end inside any
// other field, or a field longer than 254 bytes, is a bad row. n of 0 returns 0 at once.
int MXReadTableRow(std::FILE* pFile, std::vector<std::string>& fields, int n, char cSeparator);
// Writes the first n fields, each followed by the separator and a tab, the last by the
// separator and a newline. 0 when n is 0.
int MXWriteTableRow(std::FILE* pFile, const std::vector<std::string>& fields, int n, char cSeparator);

// True when the text is empty or made of spaces only.
bool MXIsBlank(const std::string& text);
std::string MXTrimLeftSpaces(const std::string& text);
std::string MXTrimRightSpaces(const std::string& text);

// The text after (before) the first (last) occurrence of the character, line feeds
// removed first. "error" when the character does not occur.
std::string MXTextAfterFirst(const std::string& text, char ch);
std::string MXTextAfterLast(const std::string& text, char ch);
std::string MXTextBeforeFirst(const std::string& text, char ch);
std::string MXTextBeforeLast(const std::string& text, char ch);
