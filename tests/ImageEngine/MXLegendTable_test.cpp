/*
 * Checks the legend table, an ordered list of value classes that each carry a description and a
 * colour. Lookups are compared with a plain walk over the classes. Loading and saving are checked
 * against text written by hand, down to the prompts shown and what the table holds after a
 * failure. The file tests share a fixture that keeps the profile in the temporary folder and
 * records prompts; the lookup tests need neither.
 */
#include "ImageEngine/MXLegendTable.h"

#include "../TempFolderTest.h"
#include "Platform/Encoding.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Six lines marked ## and an empty one come before the rows. The fourth names the kind of table,
// and Load refuses a file whose kind is another.
const char* const kHeader = "## Tessaly\t// Represents Tessaly table file\n"
                            "## 1.0\t// Table file version\n"
                            "## 2024/03/05                    \t// Last modified date\n"
                            "## LEGENDTABLE\t// Table type\n"
                            "## Legend.tbl\t// Table full name\n"
                            "## None\t// Reserved field for later use\n\n";

class MXLegendTableTest : public CTempFolderTest
{
protected:
    MXLegendTableTest() : CTempFolderTest("kartovia_legend_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        // The profile is kept in the test's own folder, so the values written by a test never
        // reach the user's settings.
        MXProfile::SetStoragePath(Path("profile.ini"));
    }
    void TearDown() override
    {
        MXProfile::SetStoragePath(std::string());
        CTempFolderTest::TearDown();
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    std::string WriteTable(const char* name, const std::string& rows)
    {
        const std::string path = Path(name);
        WriteFile(path, kHeader + rows);
        return path;
    }

    // A member, so it is in place before the test body starts and catches each prompt of the test.
    CMXScriptedPrompts m_prompts;
};

CMXLegendTable TableOf(std::initializer_list<CMXLegendItem> items)
{
    // Items are added in the order given, and that position is the index the lookups return.
    CMXLegendTable table;
    for (const CMXLegendItem& item : items)
        table.Add(item);
    return table;
}

// The lookup as a walk over the classes, the way the table defines it.
int FirstMatch(const CMXLegendTable& table, double value)
{
    // NaN fails both comparisons, and a class whose minimum is not below its maximum can hold no
    // value, so either ends in -1 without a special case.
    for (int i = 0; i < table.GetCount(); ++i)
        if (table.GetMin(i) <= value && value < table.GetMax(i))
            return i;
    return -1;
}

TEST(MXLegendLookup, HalfOpenFirstMatchAndWhiteForNoMatch)
{
    // Unsorted, overlapping, with a gap and an empty class.
    const CMXLegendTable table = TableOf({{100, 200, "b", 0x0000FF},
                                          {0, 100, "a", 0x00FF00},
                                          {150, 300, "c", 0xFF0000},
                                          {400, 500, "d", 0x123456},
                                          {600, 600, "empty", 0x654321}});
    struct Case
    {
        double value;
        int index;
    } cases[] = {{-0.5, -1},      {0, 1},
                 {99.999, 1},     {100, 0},
                 {150, 0},        {199.99, 0},
                 {200, 2},        {299.9, 2},
                 {300, -1},       {350, -1},
                 {400, 3},        {500, -1},
                 {600, -1},       {std::numeric_limits<double>::quiet_NaN(), -1},
                 {-INFINITY, -1}, {INFINITY, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(table.FindIndex(c.value), c.index) << c.value;
        // No match is drawn white, the same colour an index out of range gives.
        EXPECT_EQ(table.ColorOf(c.value), c.index < 0 ? 0xFFFFFFu : table.GetColor(c.index)) << c.value;
    }
    EXPECT_EQ(table.FindIndex(150), 0);
    // Narrow integer samples must find the same class as a double, negative ones included.
    EXPECT_EQ(table.FindIndex(static_cast<short>(450)), 3);
    EXPECT_EQ(table.FindIndex(static_cast<signed char>(-3)), -1);
    EXPECT_EQ(table.GetColor(-1), 0xFFFFFFu);
    EXPECT_EQ(table.GetColor(table.GetCount()), 0xFFFFFFu);
    EXPECT_EQ(table.GetDescription(-1), "Error");
}

TEST(MXLegendLookup, AgreesWithTheWalkOverTheClassesAfterEveryChange)
{
    // A fixed seed, so a failing round comes up again on the next run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> bound(-20, 20);
    for (int round = 0; round < 200; ++round) {
        CMXLegendTable table;
        // One to twelve classes. Bounds run from -10 to 10 in steps of a half, and some come out
        // with the minimum above the maximum, which must simply never match.
        const int count = 1 + round % 12;
        for (int i = 0; i < count; ++i)
            table.Add(CMXLegendItem(bound(random) * 0.5, bound(random) * 0.5, "", static_cast<std::uint32_t>(i)));
        if (round % 3 == 0)
            table.SetAt(0, CMXLegendItem(-3, 3, "", 99));
        // In round 0 the only class is removed, so looking up in an empty table is covered as
        // well.
        if (round % 5 == 0)
            table.RemoveAt(table.GetCount() / 2);
        // Quarter steps land on every bound, between bounds and beyond both ends. They are exact
        // in binary, so adding them up does not drift away from the bounds.
        for (double value = -11; value <= 11; value += 0.25)
            ASSERT_EQ(table.FindIndex(value), FirstMatch(table, value)) << "round " << round << " value " << value;
    }
}

TEST_F(MXLegendTableTest, LoadReadsRowsAndCutsColourComponents)
{
    // Descriptions are CP949 in the file.
    const std::string path = WriteTable("a.tbl", "0.000000;\t100.000000;\t" + CMXEncoding::ToCp949("낮은 곳") +
                                                     ";\t255;\t0;\t0;\n"
                                                     "// a comment line\n"
                                                     "100; 200 ; high ground;256;257;1;  300;400;x;1;2;3;\n");
    CMXLegendTable table;
    ASSERT_EQ(table.Load(path), 1);
    EXPECT_TRUE(m_prompts.Shown().empty());
    ASSERT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.GetDescription(0), "낮은 곳");
    // The fields run red, green, blue, and red goes into the low byte.
    EXPECT_EQ(table.GetColor(0), 0x0000FFu);
    EXPECT_EQ(table.GetMin(1), 100);
    EXPECT_EQ(table.GetMax(1), 200);
    EXPECT_EQ(table.GetDescription(1), "high ground");
    EXPECT_EQ(table.GetColor(1), 0x010100u); // 256 -> 0, 257 -> 1
    EXPECT_EQ(table.GetColor(2), 0x030201u);
    EXPECT_EQ(table.GetPath(), path);

    // A second load appends.
    ASSERT_EQ(table.Load(path), 1);
    // Load does not empty the table first; a caller who wants only the file's classes has to clear
    // it.
    EXPECT_EQ(table.GetCount(), 6);
}

TEST_F(MXLegendTableTest, LoadFailuresReportAndKeepWhatWasRead)
{
    struct Case
    {
        const char* name;
        std::string bytes; // null path: empty
        bool write;
        int result;
        int count;
        const char* message;
    } cases[] = {
        {"last row without its final separator", std::string(kHeader) + "0;1;a;1;2;3;\n1;2;b;1;2;3", true, 1, 1,
         nullptr},
        {"row breaking off in a middle field", std::string(kHeader) + "0;1;a;1;2;3;\n1;2;b;1;", true, 0, 1,
         "잘못된 테이블 파일입니다."},
        {"field too long", std::string(kHeader) + "0;1;" + std::string(255, 'x') + ";1;2;3;", true, 0, 0,
         "잘못된 테이블 파일입니다."},
        {"colour table header", "## T\n## 1.0\n## 2024/03/05\n## COLORTABLE\n## n\n## r\n\n0;1;a;1;2;3;\n", true, 0, 0,
         "잘못된 테이블 파일입니다."},
        {"missing file", "", false, 0, 0, "테이블 파일을 열수 없습니다."},
    };
    for (const Case& c : cases) {
        m_prompts.Clear();
        const std::string path = Path("case.tbl");
        // The cases share one file name, so the file of the case before must go or the
        // missing-file case would find it.
        std::filesystem::remove(path);
        if (c.write)
            WriteFile(path, c.bytes);
        CMXLegendTable table;
        EXPECT_EQ(table.Load(path), c.result) << c.name;
        EXPECT_EQ(table.GetCount(), c.count) << c.name;
        // The path is kept even when the load fails.
        EXPECT_EQ(table.GetPath(), path) << c.name;
        if (c.message) {
            ASSERT_EQ(m_prompts.Shown().size(), 1u) << c.name;
            EXPECT_EQ(m_prompts.Shown()[0].text, c.message) << c.name;
            EXPECT_EQ(m_prompts.Shown()[0].caption, "Legend Error") << c.name;
        } else {
            EXPECT_TRUE(m_prompts.Shown().empty()) << c.name;
        }
    }
    m_prompts.Clear();
    CMXLegendTable table;
    EXPECT_EQ(table.Load(""), 0);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"테이블 파일이 설정되어 있지 않습니다."});
    EXPECT_EQ(table.GetPath(), "");
}

TEST_F(MXLegendTableTest, SaveThenLoadGivesTheSameClasses)
{
    // The colour 0x0102FF must be written as 255, 2, 1, since red is the low byte. One description
    // is empty and one needs CP949, so both have to survive the round trip.
    CMXLegendTable table = TableOf(
        {{0, 12.3456789, "0.00 ~ 12.35", 0x0102FF}, {12.3456789, 200, "높은 곳", 0x00FF00}, {-5, -1, "", 0xABCDEF}});
    const std::string path = Path("saved.tbl");
    ASSERT_EQ(table.Save(path), 1);
    // Saving does not make the target the table's own path.
    EXPECT_EQ(table.GetPath(), "");
    const std::string bytes = ReadFile(path);
    EXPECT_NE(bytes.find("## LEGENDTABLE"), std::string::npos);
    EXPECT_NE(bytes.find("0.000000;\t12.345679;\t0.00 ~ 12.35;\t255;\t2;\t1;\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(CMXEncoding::ToCp949("높은 곳")), std::string::npos);

    CMXLegendTable loaded;
    ASSERT_EQ(loaded.Load(path), 1);
    ASSERT_EQ(loaded.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Bounds are written with six decimals, so they come back to within half of the last one:
        // 12.3456789 becomes 12.345679.
        EXPECT_NEAR(loaded.GetMin(i), table.GetMin(i), 5e-7);
        EXPECT_NEAR(loaded.GetMax(i), table.GetMax(i), 5e-7);
        EXPECT_EQ(loaded.GetDescription(i), table.GetDescription(i));
        EXPECT_EQ(loaded.GetColor(i), table.GetColor(i));
    }
    EXPECT_EQ(loaded.GetMax(0), 12.345679);

    // Saving the loaded table keeps its header's family and name.
    ASSERT_EQ(loaded.Save(path), 1);
    CMXLegendTable again;
    ASSERT_EQ(again.Load(path), 1);
    EXPECT_EQ(again.GetCount(), 3);
}

TEST_F(MXLegendTableTest, SaveThatCannotWriteReportsAndKeepsNothing)
{
    CMXLegendTable table = TableOf({{0, 1, "a", 1}});
    EXPECT_EQ(table.Save(Path("no such folder/x.tbl")), 0);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Table Open Error"});
    // Save must not create the folder that is missing.
    EXPECT_FALSE(std::filesystem::exists(Path("no such folder")));
}

TEST_F(MXLegendTableTest, OpenFileCopiesTheDefaultTableOnlyWhereNoFileIs)
{
    std::filesystem::create_directories(Path("dem"));
    WriteTable("dem/ReferenceTable.tbl", "0;10;ref;1;2;3;\n");
    // This profile value names the folder in which the default table, ReferenceTable.tbl, is
    // looked for.
    MXProfile::WriteProfileString("DEM", "Legend", Path("dem"));

    CMXLegendTable table;
    const std::string fresh = Path("fresh.tbl");
    EXPECT_EQ(table.OpenFile(fresh), 1);
    EXPECT_TRUE(table.HasOpenFile());
    EXPECT_EQ(table.GetPath(), fresh);
    // The default is copied whole, header included, to the path that was asked for.
    EXPECT_EQ(ReadFile(fresh), ReadFile(Path("dem/ReferenceTable.tbl")));
    EXPECT_EQ(table.CloseFile(), 1);
    // Closing again is harmless and gives 0, as no file is open any more.
    EXPECT_EQ(table.CloseFile(), 0);

    const std::string own = WriteTable("own.tbl", "5;6;own;1;1;1;\n");
    EXPECT_EQ(table.OpenFile(own), 1);
    // A file that exists is opened as it is; the default must not overwrite the user's own
    // classes.
    EXPECT_EQ(ReadFile(own), kHeader + std::string("5;6;own;1;1;1;\n"));
    EXPECT_EQ(table.RemoveAll(), 1);

    // Neither the file nor a default table: still 1, nothing held.
    MXProfile::RemoveProfileValue("DEM", "Legend");
    // The result does not tell whether a file was opened; HasOpenFile does.
    EXPECT_EQ(table.OpenFile(Path("nowhere/x.tbl")), 1);
    EXPECT_FALSE(table.HasOpenFile());
    EXPECT_EQ(table.GetPath(), Path("nowhere/x.tbl"));
}

TEST(MXLegendTableExtras, CopySearchAndFixedColumns)
{
    CMXLegendTable table = TableOf({{0, 10, "Low Land", 0x11}, {10, 20, "Hill", 0x22}});
    const CMXLegendTable copy(table);
    // Emptying the source shows that the copy has its own classes and can still look them up.
    table.RemoveAll();
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.FindIndex(15), 1);
    // The colour search accepts part of a description and gives 255 when nothing fits. The search
    // for a minimum ignores case but wants the whole description, so "Hil" gives -1.
    EXPECT_EQ(copy.FindColorByText("Land"), 0x11u);
    EXPECT_EQ(copy.FindColorByText("Sea"), 255u);
    EXPECT_EQ(copy.FindMinByDescription("hILL"), 10);
    EXPECT_EQ(copy.FindMinByDescription("Hil"), -1.0);

    // Columns 1-10, 16-25, 31-70, 76-78, 80-82 and 84-86.
    std::string line(86, ' ');
    line.replace(0, 10, "    -12.50");
    line.replace(15, 10, "    100.25");
    line.replace(30, 12, "Valley floor");
    line.replace(75, 3, " 10");
    line.replace(79, 3, " 20");
    line.replace(83, 3, "300");
    EXPECT_EQ(table.ParseFixedRow(line), 1);
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetMin(0), -12.5);
    EXPECT_EQ(table.GetMax(0), 100.25);
    // Components are cut to one byte here as in Load: 300 & 0xFF = 44, which makes the colour
    // 0x2C140A.
    EXPECT_EQ(table.GetColor(0), (10u | 20u << 8 | (300u & 0xFF) << 16));
}

} // namespace
