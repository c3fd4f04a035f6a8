/*
 * Checks the table file functions by writing to and reading from temporary streams, so no named
 * file is left behind. Header tests run a write, a rewind and a read on the same stream, or feed
 * hand-written text to the reader. Row tests do the same for delimited fields and pin down the
 * result codes at the end of the stream. The larger tests are tables of cases, where the case's
 * name is printed on failure. The last test covers the small string helpers, which need no stream.
 */
#include "Platform/MXTableFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// unique_ptr skips its deleter when it holds null, so fclose gets a real stream here even if
// tmpfile failed.
struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A stream over the bytes, read from the start.
FilePtr StreamOf(const std::string& bytes)
{
    // tmpfile opens in binary update mode, so newlines and other bytes are stored as given, and
    // the file disappears when the stream is closed.
    FilePtr file(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    // C requires a reposition or flush between writing and reading the same stream; this one also
    // puts the reader at the first byte.
    std::rewind(file.get());
    return file;
}

// Rewinds first, so it can be called straight after a write. It leaves the stream at its end, and
// a caller that wants to read the content again must rewind once more.
std::string ContentOf(std::FILE* file)
{
    std::rewind(file);
    std::string bytes;
    // An int, because getc returns EOF outside the range of byte values; in a char, a 0xFF byte
    // could pass for the end.
    int c;
    while ((c = std::getc(file)) != EOF)
        bytes += static_cast<char>(c);
    return bytes;
}

// A complete header with padded tokens, trailing comments and a closing blank line. The reader's
// cases use it both as an accepted legend header and, with another expected kind, as a rejected
// one.
const char* const kLegendHeader = "## Tessaly                        \t// Represents Tessaly table file\n"
                                  "## 1.0                            \t// Table file version\n"
                                  "## 2024/03/05                    \t// Last modified date\n"
                                  "## LEGENDTABLE                    \t// Table type\n"
                                  "## DEM_Legend.tbl\t// Table full name\n"
                                  "## None                           \t// Reserved field for later use\n\n";

// The path loses its directories and its blank becomes an underscore, since a blank would end the
// token on reading: the name goes in as "DEM Legend.tbl" and comes back as "DEM_Legend.tbl". The
// test sets no date in the header, so the one found must come from the writer.
TEST(MXTableFile, HeaderRoundTripStampsTodayAndMakesTheFullNameOneToken)
{
    MXTableHeader header;
    MXSetHeaderField(header.szFamily, "Tessaly");
    MXSetHeaderField(header.szVersion, "1.0");
    MXSetHeaderField(header.szFullName, "C:\\Tables\\DEM Legend.tbl");
    MXSetHeaderField(header.szReserved, "None");
    header.nKind = MX_TABLE_LEGENDTABLE;
    FilePtr file(std::tmpfile());
    ASSERT_EQ(MXWriteTableHeader(file.get(), header), 1);

    const std::time_t now = std::time(nullptr);
    // The stamp is compared in UTC, so the result does not depend on the time zone of the machine.
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[96];
    // The date takes 10 characters and the empty string is padded to 20, which gives the same
    // 30-column token field as "%-30s" below. tm_year counts from 1900 and tm_mon from 0, hence
    // the two corrections.
    std::snprintf(date, sizeof date, "## %04d/%02d/%02d%20s\t// Last modified date\n", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, "");
    const std::string written = ContentOf(file.get());
    EXPECT_NE(written.find(date), std::string::npos) << written;
    EXPECT_NE(written.find("## DEM_Legend.tbl\t// Table full name\n"), std::string::npos) << written;
    char type[64];
    std::snprintf(type, sizeof type, "## %-30s\t// Table type\n", "LEGENDTABLE");
    EXPECT_NE(written.find(type), std::string::npos) << written;
    // One newline ends the last header line and the second makes the blank line that separates the
    // header from the rows.
    EXPECT_EQ(written.substr(written.size() - 2), "\n\n");

    // ContentOf left the stream at its end, so without this the reader would find nothing.
    std::rewind(file.get());
    MXTableHeader read;
    ASSERT_EQ(MXReadTableHeader(file.get(), MX_TABLE_LEGENDTABLE, read), 1);
    EXPECT_STREQ(read.szFamily, "Tessaly");
    EXPECT_STREQ(read.szVersion, "1.0");
    EXPECT_STREQ(read.szFullName, "DEM_Legend.tbl");
    EXPECT_STREQ(read.szReserved, "None");
    EXPECT_EQ(read.nYear, utc.tm_year + 1900);
    EXPECT_EQ(read.nMonth, utc.tm_mon + 1);
    EXPECT_EQ(read.nDay, utc.tm_mday);
    EXPECT_EQ(read.nKind, MX_TABLE_LEGENDTABLE);
}

TEST(MXTableFile, WriterKnowsTenKindsAndTheExportColumnLines)
{
    // Runs one step past both ends of the known range: 0 and 11 must be refused, and a refused
    // kind must leave the stream empty rather than with half a header.
    for (int kind = 0; kind <= 11; ++kind) {
        MXTableHeader header;
        header.nKind = static_cast<std::int16_t>(kind);
        FilePtr file(std::tmpfile());
        const bool known = kind >= 1 && kind <= 10;
        EXPECT_EQ(MXWriteTableHeader(file.get(), header), known ? 1 : 0) << kind;
        const std::string written = ContentOf(file.get());
        EXPECT_EQ(written.empty(), !known) << kind;
        if (known) {
            EXPECT_NE(written.find(MXTableTypeTag(kind)), std::string::npos) << kind;
        }
    }
    // This kind gets an extra line that names its columns, on top of the usual header lines.
    MXTableHeader header;
    header.nKind = MX_TABLE_WXGEXPORTFILE;
    FilePtr file(std::tmpfile());
    MXWriteTableHeader(file.get(), header);
    EXPECT_NE(ContentOf(file.get()).find("## Format\t\t// Index;Description;Image FileName;"), std::string::npos);
}

// The version and type are matched as exact text: "1.00" and "1.0a" fail although "1.0" passes.
// Comments and blank lines may stand between header lines, but other text after a token, a single
// hash or a single slash rejects the header. The sixth line needs its newline: "## r//\n" passes
// while "## r" at the end of the stream fails.
TEST(MXTableFile, HeaderReaderAcceptsCommentsAndRejectsBadHeaders)
{
    const std::string good = kLegendHeader;
    struct Case
    {
        const char* name;
        std::string text;
        int kind;
        int expected;
    } cases[] = {
        {"plain", good, MX_TABLE_LEGENDTABLE, 1},
        {"comments and blank lines around",
         "// a comment line\n\n## T\n// between\n\n## 1.0 // v\n## 2024/03/05\n## LEGENDTABLE\n## n\n## r\n// after\n",
         MX_TABLE_LEGENDTABLE, 1},
        {"version 1.00", "## T\n## 1.00\n## 2024/03/05\n## LEGENDTABLE\n## n\n## r\n", MX_TABLE_LEGENDTABLE, 0},
        {"version 1.0a", "## T\n## 1.0a\n## 2024/03/05\n## LEGENDTABLE\n## n\n## r\n", MX_TABLE_LEGENDTABLE, 0},
        {"colour table read as legend", "## T\n## 1.0\n## 2024/03/05\n## COLORTABLE\n## n\n## r\n",
         MX_TABLE_LEGENDTABLE, 0},
        {"legend read as colour table", good, MX_TABLE_COLORTABLE, 0},
        {"colour table", "## T\n## 1.0\n## 2024/03/05\n## COLORTABLE\n## n\n## r\n", MX_TABLE_COLORTABLE, 1},
        {"text after the token", "## T\n## 1.0 extra\n## 2024/03/05\n## LEGENDTABLE\n## n\n## r\n",
         MX_TABLE_LEGENDTABLE, 0},
        {"single hash", "# T\n## 1.0\n## 2024/03/05\n## LEGENDTABLE\n## n\n## r\n", MX_TABLE_LEGENDTABLE, 0},
        {"single slash before the line", "/ x\n## T\n## 1.0\n## 2024/03/05\n## LEGENDTABLE\n## n\n## r\n",
         MX_TABLE_LEGENDTABLE, 0},
        {"ends before the sixth line", "## T\n## 1.0\n## 2024/03/05\n## LEGENDTABLE\n## n\n", MX_TABLE_LEGENDTABLE, 0},
        {"last line without its newline", "## T\n## 1.0\n## 2024/03/05\n## LEGENDTABLE\n## n\n## r",
         MX_TABLE_LEGENDTABLE, 0},
        {"comment glued to the token", "## T// c\n## 1.0\n## 2024/03/05\n## LEGENDTABLE\n## n\n## r//\n",
         MX_TABLE_LEGENDTABLE, 1},
        {"expected kind other than 1 or 2", good, MX_TABLE_MORPHREFTABLE, 0},
        {"token of 255 bytes", "## " + std::string(255, 'x') + "\n## 1.0\n## 2024/03/05\n## LEGENDTABLE\n## n\n## r\n",
         MX_TABLE_LEGENDTABLE, 0},
    };
    // Each case gets its own stream and header, so a rejected header cannot leave values or a read
    // position for the next one.
    for (const Case& c : cases) {
        FilePtr file = StreamOf(c.text);
        MXTableHeader header;
        EXPECT_EQ(MXReadTableHeader(file.get(), c.kind, header), c.expected) << c.name;
    }
}

// A slash that starts no comment is kept together with the byte after it. In "a/b/ c" the second
// slash takes the blank along, so that blank does not end the token and "c" still belongs to it.
TEST(MXTableFile, HeaderTokenKeepsASlashWithItsNextByte)
{
    FilePtr file = StreamOf("## a/b/ c\n## x/\n");
    std::string token;
    ASSERT_EQ(MXReadHeaderToken(file.get(), token), 1);
    EXPECT_EQ(token, "a/b/ c");
    // Here the byte after the slash is the newline, which ends the token and is not part of it.
    ASSERT_EQ(MXReadHeaderToken(file.get(), token), 1);
    EXPECT_EQ(token, "x/");
}

// A call gives 0 for a row read. The stream's end gives 2 in the first or the last field, and 1 in
// a field between them: with three fields, "a" and "a;b;c" give 2 but "a;b" gives 1. Line breaks
// do not end a row; only the count of fields does, so twelve fields on one line make two rows of
// six. Leading white space of a field is skipped, trailing blanks stay.
TEST(MXTableFile, RowReaderRules)
{
    struct Case
    {
        const char* name;
        const char* text;
        int n;
        std::vector<int> results;                   // one per call
        std::vector<std::vector<std::string>> rows; // the rows read
    } cases[] = {
        {"written row", "1.0;\t2.0;\tab;\t255;\t0;\t7;\n", 6, {0, 2}, {{"1.0", "2.0", "ab", "255", "0", "7"}}},
        {"twelve fields on one line",
         "a;b;c;d;e;f;g;h;i;j;k;l;",
         6,
         {0, 0, 2},
         {{"a", "b", "c", "d", "e", "f"}, {"g", "h", "i", "j", "k", "l"}}},
        {"a row over several lines", "a;\n  b;\n\tc d ;", 3, {0, 2}, {{"a", "b", "c d "}}},
        {"single slash kept", "ab/cd;x;", 2, {0, 2}, {{"ab/cd", "x"}}},
        {"comment inside a field", "ab//cd\nef;x;", 2, {0, 2}, {{"abef", "x"}}},
        {"comment lines before a row", "// note\n  // more\na;b;", 2, {0, 2}, {{"a", "b"}}},
        {"end inside the last field", "a;b;c", 3, {2}, {}},
        {"end inside a middle field", "a;b", 3, {1}, {}},
        {"end in the first field", "a", 3, {2}, {}},
        {"empty stream", "", 3, {2}, {}},
        {"empty field", " ;x;", 2, {0}, {{"", "x"}}},
        {"zero fields", "a;b;", 0, {0}, {}},
    };
    for (const Case& c : cases) {
        FilePtr file = StreamOf(c.text);
        std::size_t row = 0;
        // The calls share one stream, so each goes on where the one before it stopped.
        for (int expected : c.results) {
            std::vector<std::string> fields;
            const int result = MXReadTableRow(file.get(), fields, c.n, ';');
            EXPECT_EQ(result, expected) << c.name;
            // A request for zero fields also reports a row read but has no fields to compare, so
            // it is left out of the row count.
            if (result == MX_ROW_READ && c.n > 0) {
                // Stops the test before the index below can run past the expected rows.
                ASSERT_LT(row, c.rows.size()) << c.name;
                EXPECT_EQ(fields, c.rows[row]) << c.name;
                ++row;
            }
        }
        // Catches the opposite error, fewer rows read than the case lists.
        EXPECT_EQ(row, c.rows.size()) << c.name;
    }
}

// The limit counts the field's own bytes without the delimiter: 254 bytes pass and 255 make the
// row bad.
TEST(MXTableFile, RowFieldsAreLimitedTo254Bytes)
{
    std::vector<std::string> fields;
    FilePtr fits = StreamOf(std::string(254, 'x') + ";");
    EXPECT_EQ(MXReadTableRow(fits.get(), fields, 1, ';'), MX_ROW_READ);
    FilePtr tooLong = StreamOf(std::string(255, 'x') + ";");
    EXPECT_EQ(MXReadTableRow(tooLong.get(), fields, 1, ';'), MX_ROW_BAD);
}

// Every field gets its delimiter, the last one too, and tabs stand only between fields. A count of
// zero returns 0 and writes nothing, not even a newline, which is why the content holds just the
// first row.
TEST(MXTableFile, RowWriterSeparatesWithTabsAndEndsTheLine)
{
    FilePtr file(std::tmpfile());
    EXPECT_EQ(MXWriteTableRow(file.get(), {"a", "b", "c"}, 3, ';'), 1);
    EXPECT_EQ(MXWriteTableRow(file.get(), {"a"}, 0, ';'), 0);
    EXPECT_EQ(ContentOf(file.get()), "a;\tb;\tc;\n");
}

TEST(MXTableFile, TextHelpers)
{
    EXPECT_TRUE(MXIsBlank(""));
    EXPECT_TRUE(MXIsBlank("   "));
    EXPECT_FALSE(MXIsBlank(" a "));
    EXPECT_EQ(MXTrimLeftSpaces("  a b "), "a b ");
    EXPECT_EQ(MXTrimRightSpaces("  a b  "), "  a b");
    EXPECT_EQ(MXTrimLeftSpaces("   "), "");
    EXPECT_EQ(MXTrimRightSpaces("   "), "");

    // A separator at the edge gives an empty string, whereas a missing separator gives the text
    // "error". Callers have to compare with that word to notice the failure.
    EXPECT_EQ(MXTextAfterFirst("=abc", '='), "");
    EXPECT_EQ(MXTextAfterFirst("abc", '='), "error");
    // The newline is dropped from the result, while the blanks around the separator stay.
    EXPECT_EQ(MXTextAfterFirst("k = v = w\n", '='), " v = w");
    EXPECT_EQ(MXTextAfterLast("k = v = w", '='), " w");
    EXPECT_EQ(MXTextBeforeFirst("k = v = w", '='), "k ");
    // The cut is at the last separator, and the newline before it is removed although it lies
    // inside the text.
    EXPECT_EQ(MXTextBeforeLast("k = v\n = w", '='), "k = v ");
    EXPECT_EQ(MXTextBeforeLast("abc", '='), "error");
}

} // namespace
