// Layer-rule table files: the byte layout written, the lenient reading and the header
// rule of each kind.
#include "../TempFolderTest.h"

#include "general/MXLayerRuleTable.h"

namespace {

// Saves tables into a temporary folder and compares raw bytes, then loads hand-written bytes and
// compares result code and rows. Both directions are checked against literals, so a matching error
// in saving and loading cannot cancel out.
class LayerRuleTable : public CTempFolderTest
{
protected:
    LayerRuleTable() : CTempFolderTest("kartovia_ruletable_") {}
    std::string Path(const char* name) const { return (m_dir / name).string(); }
};

TEST_F(LayerRuleTable, SavesHeaderEmptyLineAndRowsWithCrLfAndReadsThemBack)
{
    const std::vector<std::string> rows = {"도로;U", "A001;u", "건물 ;S"};
    for (short nMode : {MX_RULE_TABLE_CF, MX_RULE_TABLE_FILTER, MX_RULE_TABLE_DELETE_LINE}) {
        SCOPED_TRACE(nMode);
        // Each kind saves to this same path, so a save has to replace the former content in full
        // for the byte comparison to hold.
        const std::string path = Path("t.tbl");
        ASSERT_TRUE(MXSaveRuleTable(path, nMode, rows));
        const std::string bytes = ReadFile(path);
        // The Hangul names are expected as code page 949, two bytes a syllable, while the
        // lower-case u and the space before the semicolon go out unchanged.
        EXPECT_EQ(bytes, std::string(MXRuleTableHeader(nMode)) +
                             "\r\n\r\n\xB5\xB5\xB7\xCE;U\r\nA001;u\r\n\xB0\xC7\xB9\xB0 ;S\r\n");
        std::vector<std::string> back;
        EXPECT_EQ(MXLoadRuleTable(path, nMode, back), MXRuleTableLoad::Loaded);
        EXPECT_EQ(back, rows);
    }
    // Without rows the header and its empty line are still written.
    ASSERT_TRUE(MXSaveRuleTable(Path("empty.tbl"), MX_RULE_TABLE_FILTER, {}));
    EXPECT_EQ(ReadFile(Path("empty.tbl")), "## Kartovia v1.0 Gener Filter Table ##\r\n\r\n");
}

TEST_F(LayerRuleTable, ReadsAnyLineEndsAndChecksTheHeaderWordOfItsKind)
{
    struct Case
    {
        const char* bytes;
        short nMode;
        MXRuleTableLoad result;
        std::vector<std::string> rows;
    };
    // Empty lines never become rows: the second case splits into header, A;U, an empty line and
    // B;s, whose missing line end does not matter. Spaces around a row stay.
    const Case cases[] = {
        {"## Kartovia v1.0 CF Table ##\n\nA;U\n\n\nB;s\n", MX_RULE_TABLE_CF, MXRuleTableLoad::Loaded, {"A;U", "B;s"}},
        {"## Kartovia v1.0 CF Table ##\rA;U\r\r\nB;s", MX_RULE_TABLE_CF, MXRuleTableLoad::Loaded, {"A;U", "B;s"}},
        // The older header of the conversion tables holds the word as well.
        {"## Mirox V2.0 CF Table ##\r\n\r\n x;u \r\n", MX_RULE_TABLE_CF, MXRuleTableLoad::Loaded, {" x;u "}},
        {"## Kartovia v1.0 Gener Filter Table ##\r\n", MX_RULE_TABLE_CF, MXRuleTableLoad::WrongKind, {}},
        {"## Kartovia v1.0 CF Table ##\r\n\r\nA;U\r\n", MX_RULE_TABLE_FILTER, MXRuleTableLoad::WrongKind, {}},
        {"## Kartovia v1.0 Gener Filter Table ##", MX_RULE_TABLE_FILTER, MXRuleTableLoad::Loaded, {}},
        {"xx Utility Delete Line Type\nno separator",
         MX_RULE_TABLE_DELETE_LINE,
         MXRuleTableLoad::Loaded,
         {"no separator"}},
        {"cf table\r\nA;U", MX_RULE_TABLE_CF, MXRuleTableLoad::WrongKind, {}}, // the word is case-sensitive
        {"", MX_RULE_TABLE_CF, MXRuleTableLoad::WrongKind, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        WriteFile(Path("in.tbl"), c.bytes);
        // The stale row shows that loading empties the list, even when the header is of the wrong
        // kind.
        std::vector<std::string> rows = {"left over"};
        EXPECT_EQ(MXLoadRuleTable(Path("in.tbl"), c.nMode, rows), c.result);
        EXPECT_EQ(rows, c.rows);
    }
    std::vector<std::string> rows;
    EXPECT_EQ(MXLoadRuleTable(Path("missing.tbl"), MX_RULE_TABLE_CF, rows), MXRuleTableLoad::CannotOpen);
}

TEST_F(LayerRuleTable, RowColumnsAndAFailedSaveKeepingTheOldFile)
{
    // The last semicolon divides the row, so a name may hold semicolons itself; the kind comes
    // back in upper case. Without a semicolon the name is empty and the kind is the row's first
    // letter, here N.
    EXPECT_EQ(MXRuleRowName("A;B;u"), "A;B");
    EXPECT_EQ(MXRuleRowKind("A;B;u"), 'U');
    EXPECT_EQ(MXRuleRowName("nosemicolon"), "");
    EXPECT_EQ(MXRuleRowKind("nosemicolon"), 'N');
    EXPECT_EQ(MXRuleRowKind(""), '\0');
    EXPECT_FALSE(MXSaveRuleTable(Path("no/such/folder/t.tbl"), MX_RULE_TABLE_CF, {"A;U"}));
    // 9 is none of the table kinds, and refusing it must not leave a file behind.
    EXPECT_FALSE(MXSaveRuleTable(Path("t.tbl"), 9, {"A;U"}));
    EXPECT_FALSE(std::filesystem::exists(Path("t.tbl")));
}

} // namespace
