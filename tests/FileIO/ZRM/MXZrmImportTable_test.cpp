/*
 * Writes small .tbl files, reads them through ReadImportTable and checks the rows that end up in
 * the bridge's m_ImportTable. The first line that is not blank must hold the header; the text
 * after it is cut into tokens, six to a row. Reading appends to the table the bridge already
 * holds, so a test either takes a new bridge for each file or counts on the rows left from earlier
 * reads.
 */
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/Encoding.h"
#include "Platform/Prompt.h"
#include "ZrmTextTestSupport.h"

#include <string>
#include <vector>

namespace {

using MXZrmImportTableTest = ZrmTextTest;

const char* const WRONG_TABLE = "올바른 Table File이 아닙니다!.";

// Absent columns are skipped, so a short row comes back as a shorter vector rather than one padded
// with empty strings.
std::vector<std::vector<std::string>> Rows(const CMXZrmImportTable& table)
{
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < table.GetCount(); ++i) {
        std::vector<std::string> row;
        for (const auto& column : table.GetAt(i)->m_arrColumn)
            if (column)
                row.push_back(*column);
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST_F(MXZrmImportTableTest, RowsAreEverySixTokensWhateverTheLineBreaks)
{
    const std::vector<std::vector<std::string>> expected = {{"A001", "1", "KIND", "A0011", "OFF", "ON"},
                                                            {"A001", "2", "KIND", "A0012", "ON", "ON"}};
    // Between them the texts cover CRLF, LF and a lone CR, blank lines before the header, extra
    // text on the header line (the "v1" must not become a token) and a last row with no line
    // break.
    const char* files[] = {
        "## ZRM Import Table ##\r\nA001 1 KIND A0011 OFF ON\r\nA001 2 KIND A0012 ON ON\r\n",
        "\r\n\nZRM Import Table v1\nA001 1 KIND A0011 OFF ON A001 2 KIND A0012 ON ON",
        "ZRM Import Table\nA001\n1\r\nKIND   A0011\n\n OFF ON A001 2\rKIND A0012 ON\nON\n",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        WriteFile(Base() + ".tbl", text);
        CMXImportExportZRM bridge;
        EXPECT_EQ(bridge.ReadImportTable(Base() + ".tbl"), 1);
        EXPECT_EQ(Rows(bridge.m_ImportTable), expected);
    }
}

TEST_F(MXZrmImportTableTest, ColumnsKeepTabsShortRowsAndExactSwitches)
{
    // The tab joins two columns into one token, so the first line gives only five
    // columns and its row takes its sixth from the next line.
    WriteFile(Base() + ".tbl",
              CMXEncoding::ToCp949("ZRM Import Table\n등고선 100 HEIGHT\t계곡선 on ON\nON B 1 K B1 On ON\nC 9\n"));
    CMXImportExportZRM bridge;
    ASSERT_EQ(bridge.ReadImportTable(Base() + ".tbl"), 1);
    const CMXZrmImportTable& table = bridge.m_ImportTable;
    // Fourteen tokens: two full rows and a last one of two.
    ASSERT_EQ(table.GetCount(), 3u);
    const CMXZrmImportTableRow& first = *table.GetAt(0);
    EXPECT_EQ(first.ZrmLayerName(), "등고선");
    EXPECT_EQ(first.AttributeValue(), "100");
    EXPECT_EQ(first.FieldName(), "HEIGHT\t계곡선");
    EXPECT_EQ(first.SystemLayerName(), "on");
    // The switch is the fifth token, "ON"; the lowercase "on" before it is the system layer name.
    EXPECT_TRUE(first.IsFillOn());
    EXPECT_TRUE(first.IsByLayerOn());
    EXPECT_TRUE(first.IsComplete());
    const CMXZrmImportTableRow& second = *table.GetAt(1);
    EXPECT_EQ(Rows(table)[1], (std::vector<std::string>{"B", "1", "K", "B1", "On", "ON"}));
    // The fifth token here is "On", which does not count as on because case matters.
    EXPECT_FALSE(second.IsFillOn());
    EXPECT_TRUE(second.IsByLayerOn());
    // The short last row keeps the columns the file gave; the others are absent.
    const CMXZrmImportTableRow& last = *table.GetAt(2);
    EXPECT_FALSE(last.IsComplete());
    EXPECT_EQ(Rows(table)[2], (std::vector<std::string>{"C", "9"}));
    EXPECT_FALSE(last.m_arrColumn[2].has_value());
    // An absent column reads as empty text through its accessor, and an absent switch as off.
    EXPECT_EQ(last.SystemLayerName(), "");
    EXPECT_FALSE(last.IsFillOn());
    EXPECT_EQ(table.GetAt(3), nullptr);
}

TEST_F(MXZrmImportTableTest, HeaderDecidesWhetherTheFileIsRead)
{
    CMXScriptedPrompts prompts;
    CMXImportExportZRM bridge;
    WriteFile(Base() + ".tbl", "ZRM Import Table\nL 1 F S ON OFF\n");
    // This one row is the baseline: a refused file must leave it, and a file with only the header
    // adds nothing, so the count stays 1 through all the cases.
    ASSERT_EQ(bridge.ReadImportTable(Base() + ".tbl"), 1);

    struct Case
    {
        const char* name;
        const char* text; // nullptr: no file
        int result;
        bool message;
    } cases[] = {
        {"missing file", nullptr, 0, false},
        {"wrong header", "zrm import table\nL 2 F S ON OFF\n", 0, true},
        {"header on the second line", "Table\nZRM Import Table\n", 0, true},
        {"empty file", "", 0, true},
        {"header only", "ZRM Import Table", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own path, so the missing file cannot pick up one written earlier.
        const std::string path = Base(c.name) + ".tbl";
        if (c.text)
            WriteFile(path, c.text);
        prompts.Clear();
        EXPECT_EQ(bridge.ReadImportTable(path), c.result);
        EXPECT_EQ(prompts.ShownTexts(), c.message ? std::vector<std::string>{WRONG_TABLE} : std::vector<std::string>{});
        EXPECT_EQ(bridge.m_ImportTable.GetCount(), 1u);
    }

    // Reading again without RemoveAll appends the rows a second time.
    EXPECT_EQ(bridge.ReadImportTable(Base() + ".tbl"), 1);
    EXPECT_EQ(bridge.m_ImportTable.GetCount(), 2u);
    bridge.m_ImportTable.RemoveAll();
    EXPECT_EQ(bridge.m_ImportTable.GetCount(), 0u);
}
