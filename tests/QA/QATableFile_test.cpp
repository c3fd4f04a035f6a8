/*
 * Checks the readers and writers of the attribute, graphic, layer miss, command and index tables
 * against exact file bytes. A test fills a list and saves it, or writes raw bytes through the
 * fixture, then loads the file and compares the rows. The files are CP949 with CR LF line ends
 * while the records hold UTF-8, so the expected bytes are spelled out. Messages to the operator
 * land in the fixture's m_prompts, and the tests count and search them to see which lines were
 * refused. Loading appends to the list it is given, so the cases start from new lists.
 */
#include "../TempFolderTest.h"

#include "Platform/Prompt.h"
#include "QA/QARecords.h"
#include "QA/QATableFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// CP949 bytes of the Korean names the tables below carry.
const std::string kRoadCp949 = "\xB5\xB5\xB7\xCE";  // 도로
const std::string kRiverCp949 = "\xC7\xCF\xC3\xB5"; // 하천
// A syllable whose second CP949 byte is the letter 'a'.
const std::string kLowTrailCp949 = "\x81\x61";

// googletest builds a new fixture for each test, so files and recorded messages do not carry over
// from one test to the next. Inside one test the messages pile up until m_prompts.Clear().
class QATableFileTest : public CTempFolderTest
{
protected:
    QATableFileTest() : CTempFolderTest("kartovia_qa_table_") {}

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // Writes the bytes as given, so a caller must supply the CR LF line ends and the CP949 names
    // itself. Returning the path lets the call stand directly inside a load call.
    std::string Table(const std::string& name, const std::string& bytes) const
    {
        const std::string path = Path(name);
        WriteFile(path, bytes);
        return path;
    }

    CMXScriptedPrompts m_prompts;
};

// The optional keeps two states apart: std::nullopt is a row without values, while a vector holds
// the values in order, empty ones included. Both must survive a save and a load.
CQAAttributeRecord* AddAttribute(CQAAttributeList& list, const std::string& table, const std::string& field,
                                 short nKind, std::optional<std::vector<std::string>> values)
{
    auto record = std::make_unique<CQAAttributeRecord>();
    record->m_strTable = table;
    record->m_strField = field;
    record->m_nKind = nKind;
    record->m_values = std::move(values);
    return list.Add(std::move(record));
}

// The name goes in unchanged, so a test can also add rows the writers have to refuse, such as
// "A=B".
void AddGraphic(CQAGraphicList& list, const std::string& name, short nClass)
{
    auto record = std::make_unique<CQAGraphicRecord>();
    record->m_strLayerName = name;
    record->m_nClass = nClass;
    list.Add(std::move(record));
}

// Flattens the records to pairs so that one EXPECT_EQ covers the count, the order and both fields,
// and prints the whole list when it fails.
std::vector<std::pair<std::string, short>> Rows(const CQAGraphicList& list)
{
    std::vector<std::pair<std::string, short>> rows;
    for (const auto& record : list)
        rows.emplace_back(record->m_strLayerName, record->m_nClass);
    return rows;
}

// ---------------------------------------------------------------- attribute table

TEST_F(QATableFileTest, AttributeTableWritesCp949WithCrLfAndReadsBackTheSameRows)
{
    CQAAttributeList list;
    AddAttribute(list, "도로", "종류", QA_ATTRIBUTE_FIX, std::vector<std::string>{"고속국도", "일반국도"});
    // The empty middle value must keep its place: it is written as "1;;3" and read back as three
    // values, not two.
    AddAttribute(list, "ROAD", "KIND", QA_ATTRIBUTE_CON, std::vector<std::string>{"1", "", "3"});
    AddAttribute(list, "하천", "NAME", QA_ATTRIBUTE_ADMIN, std::nullopt);
    AddAttribute(list, "A", "B", QA_ATTRIBUTE_NONE, std::nullopt);
    const std::string path = Path("attribute.tbl");
    ASSERT_TRUE(QASaveAttributeTable(path, list));

    // Compared byte by byte: title line, empty line, then one row per line. A row without values
    // still ends in a separator after its kind, as in "A;B;*;", where "*" stands for
    // QA_ATTRIBUTE_NONE.
    EXPECT_EQ(ReadFile(path), "## Kartovia v1.0 Q/A Attribute Table ##\r\n\r\n" + kRoadCp949 +
                                  ";\xC1\xBE\xB7\xF9;FIX;\xB0\xED\xBC\xD3\xB1\xB9\xB5\xB5;\xC0\xCF\xB9\xDD\xB1\xB9"
                                  "\xB5\xB5\r\nROAD;KIND;CON;1;;3\r\n" +
                                  kRiverCp949 + ";NAME;ADMIN;\r\nA;B;*;\r\n");

    CQAAttributeList read;
    ASSERT_TRUE(QALoadAttributeTable(path, read));
    ASSERT_EQ(read.GetCount(), list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(read.GetAt(i)->m_strTable, list.GetAt(i)->m_strTable);
        EXPECT_EQ(read.GetAt(i)->m_strField, list.GetAt(i)->m_strField);
        EXPECT_EQ(read.GetAt(i)->m_nKind, list.GetAt(i)->m_nKind);
        // Both sides are optionals, so a row without values that came back as an empty vector
        // would fail here.
        EXPECT_EQ(read.GetAt(i)->m_values, list.GetAt(i)->m_values) << i;
    }
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(QATableFileTest, AttributeLinesGiveKindAndValuesAsWritten)
{
    struct Case
    {
        const char* line;
        short nKind;
        std::optional<std::vector<std::string>> values;
    };
    // The kind is case-sensitive: "fix" becomes QA_ATTRIBUTE_NONE, yet its value "A" is kept. What
    // follows the kind's separator decides the values: nothing at all, as in "FIX" or "*;", gives
    // std::nullopt, whereas "ADMIN;;" leaves one more separator and so two empty values.
    const Case cases[] = {
        {"ROAD;KIND;CON;1;2;3", QA_ATTRIBUTE_CON, std::vector<std::string>{"1", "2", "3"}},
        {"ROAD;KIND;FIX", QA_ATTRIBUTE_FIX, std::nullopt},
        {"ROAD;KIND;fix;A", QA_ATTRIBUTE_NONE, std::vector<std::string>{"A"}},
        {"ROAD;KIND;*;", QA_ATTRIBUTE_NONE, std::nullopt},
        {"ROAD;KIND;ADMIN;;", QA_ATTRIBUTE_ADMIN, std::vector<std::string>{"", ""}},
    };
    for (const Case& c : cases) {
        CQAAttributeList list;
        // The title needs only to occur somewhere in the first line, hence the "x" on both sides.
        // The row is the last line and has no line end, which must not lose it.
        ASSERT_TRUE(QALoadAttributeTable(Table("a.tbl", std::string("x Q/A Attribute Table x\r\n\r\n") + c.line), list))
            << c.line;
        ASSERT_EQ(list.GetCount(), 1) << c.line;
        EXPECT_EQ(list.GetAt(0)->m_strTable, "ROAD");
        EXPECT_EQ(list.GetAt(0)->m_nKind, c.nKind) << c.line;
        EXPECT_EQ(list.GetAt(0)->m_values, c.values) << c.line;
    }
}

TEST_F(QATableFileTest, AttributeReaderPassesOverUnreadableLinesAndNamesThem)
{
    const std::string path = Table("attr.tbl", "## Kartovia v1.0 Q/A Attribute Table ##\r\n\r\nROAD;KIND;FIX\r\n"
                                               "ROAD\r\nROAD;KIND\r\n;KIND;FIX\r\nRIVER;NAME;CON;A\r\n");
    CQAAttributeList list;
    ASSERT_TRUE(QALoadAttributeTable(path, list));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(1)->m_strTable, "RIVER");
    // The three bad lines share one message, and the load still succeeds with the readable rows.
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    const std::string& warning = m_prompts.Shown()[0].text;
    EXPECT_NE(warning.find(path), std::string::npos);
    for (const char* place : {"줄 4:", "줄 5:", "줄 6:"})
        EXPECT_NE(warning.find(place), std::string::npos) << warning;
    EXPECT_EQ(warning.find("줄 3:"), std::string::npos);
}

// ---------------------------------------------------------------- graphic and layer miss tables

TEST_F(QATableFileTest, GraphicAndLayerMissTablesRoundTripWithTheirOwnLetters)
{
    struct Case
    {
        bool (*save)(const std::string&, const CQAGraphicList&);
        // The header test has to be passed explicitly in calls through this pointer, because
        // default arguments are not part of a function pointer's type.
        bool (*load)(const std::string&, CQAGraphicList&, QAHeaderTest);
        const char* header;
        // Classes of ROAD, 도로, RIVER, the class without a letter and the unchecked class.
        short classes[5];
        const char* letters;
        // A class that has no letter cannot survive the file; this is what its row holds after the
        // load.
        short nWithoutLetterReadBack;
    };
    // The two tables give the same letter different classes: "B" is 39 in the graphic table and 2
    // in the layer miss table. Class 3 has no graphic letter and is written as "-", class 32 has
    // no layer miss letter and is written as "*", and both come back as QA_CLASS_NONE. In the
    // layer miss table "*" is also how 255 is written, so there the two cannot be told apart after
    // saving.
    const Case cases[] = {
        {QASaveGraphicTable,
         QALoadGraphicTable,
         "## Kartovia v1.0 Q/A Graphic Table ##",
         {1, 39, 53, 3, 254},
         "LB#-*",
         QA_CLASS_NONE},
        {QASaveLayerMissTable,
         QALoadLayerMissTable,
         "## Kartovia v1.0 Q/A Layer Miss Table ##",
         {1, 2, 26, 32, 255},
         "LB#**",
         QA_CLASS_NONE},
    };
    for (const Case& c : cases) {
        CQAGraphicList list;
        const char* names[] = {"ROAD", "도로", "RIVER", "NOLETTER", "SKIP"};
        for (int i = 0; i < 5; ++i)
            AddGraphic(list, names[i], c.classes[i]);
        const std::string path = Path("graphic.tbl");
        ASSERT_TRUE(c.save(path, list));
        // Checking the bytes as well as the reload matters: a writer and a reader that shared the
        // same mistake would still agree with each other.
        EXPECT_EQ(ReadFile(path), std::string(c.header) + "\r\n\r\nROAD=" + c.letters[0] + "\r\n" + kRoadCp949 + "=" +
                                      c.letters[1] + "\r\nRIVER=" + c.letters[2] + "\r\nNOLETTER=" + c.letters[3] +
                                      "\r\nSKIP=" + c.letters[4] + "\r\n");
        CQAGraphicList read;
        ASSERT_TRUE(c.load(path, read, QAHeaderTest::Test));
        EXPECT_EQ(Rows(read), (std::vector<std::pair<std::string, short>>{{"ROAD", c.classes[0]},
                                                                          {"도로", c.classes[1]},
                                                                          {"RIVER", c.classes[2]},
                                                                          {"NOLETTER", c.nWithoutLetterReadBack},
                                                                          {"SKIP", c.classes[4]}}))
            << c.header;
    }
}

TEST_F(QATableFileTest, GraphicReaderUpperCasesLettersOnlyAndReadsTheFirstClassCharacter)
{
    // The names are upper-cased but the class letters are not, so "road=l" becomes ROAD without a
    // class. In "build==B" the second "=" is passed over and B gives 39. An empty class and a line
    // without "=" still make rows, with QA_CLASS_NONE, while the empty line makes none.
    // Upper-casing must skip the second byte of a CP949 pair: turning the 0x61 of kLowTrailCp949
    // into 0x41 would change the syllable, while the single "x" after it does become "X".
    const std::string path =
        Table("g.tbl", "## Kartovia v1.0 Q/A Graphic Table ##\r\n\r\nroad=l\r\nbuild==B\r\nlake=\r\n\r\n" +
                           kLowTrailCp949 + "x=Z\r\nedge=*\r\nlast");
    CQAGraphicList list;
    ASSERT_TRUE(QALoadGraphicTable(path, list));
    EXPECT_EQ(Rows(list), (std::vector<std::pair<std::string, short>>{{"ROAD", QA_CLASS_NONE},
                                                                      {"BUILD", 39},
                                                                      {"LAKE", QA_CLASS_NONE},
                                                                      {"\xEA\xB0\xB5X", 11},
                                                                      {"EDGE", QA_CLASS_NOT_CHECKED},
                                                                      {"LAST", QA_CLASS_NONE}}));
    // The letter Z gave this layer class 11, the sheet frame class, so the lookup finds it under
    // its converted name.
    EXPECT_EQ(list.GetSheetFrameLayerName(), "\xEA\xB0\xB5X");
}

TEST_F(QATableFileTest, DuplicateLayerStopsTheReadingAndKeepsTheRowsBefore)
{
    for (auto load : {QALoadGraphicTable, QALoadLayerMissTable}) {
        m_prompts.Clear();
        const std::string path =
            Table("dup.tbl", "x Q/A Graphic Table Q/A Layer Miss Table\r\n\r\nROAD=L\r\nRIVER=W\r\n"
                             "road=G\r\nLAKE=A\r\n");
        CQAGraphicList list;
        EXPECT_FALSE(load(path, list, QAHeaderTest::Test));
        EXPECT_EQ(list.GetCount(), 2);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        const std::string& text = m_prompts.Shown()[0].text;
        // rfind with position 0 finds the text only at the very start, which makes this a "begins
        // with" check.
        EXPECT_EQ(text.rfind("'road' 레이어의 중복 선언이 발견되었습니다.\n중복을 제거하고 다시 시도해주십시오.", 0),
                  0u)
            << text;
        EXPECT_NE(text.find(path + " (줄 5)"), std::string::npos) << text;
    }
}

TEST_F(QATableFileTest, HeadersAreTestedByContainsOrByEquals)
{
    struct Case
    {
        std::string firstLine;
        bool bGraphic;
        bool bCommand;
        bool bIndex;
    };
    // The graphic title may have other text around it but must match in case. The command and
    // index titles must be the entire first line: one trailing blank or one leading "x" is enough
    // to refuse the file.
    const Case cases[] = {
        {"## Kartovia v1.0 Q/A Graphic Table ##", true, false, false},
        {"old Q/A Graphic Table file", true, false, false},
        {"## Kartovia v1.0 q/a graphic table ##", false, false, false},
        {"## Mirox V2.0 Q/A Command Table ##", false, true, false},
        {"## Mirox V2.0 Q/A Command Table ## ", false, false, false},
        {"## Mirox V2.0 Q/A Index Table ##", false, false, true},
        {"x## Mirox V2.0 Q/A Index Table ##", false, false, false},
    };
    for (const Case& c : cases) {
        // With a header and nothing else, the result rests on the header test alone: a table
        // without rows is still a good table.
        const std::string path = Table("h.tbl", c.firstLine + "\r\n\r\n");
        CQAGraphicList graphic;
        CQACommandList command;
        CQAIndexList index;
        EXPECT_EQ(QALoadGraphicTable(path, graphic), c.bGraphic) << c.firstLine;
        EXPECT_EQ(QALoadCommandTable(path, command, QACommandFiles::SeedAndMapFiles), c.bCommand) << c.firstLine;
        EXPECT_EQ(QALoadIndexTable(path, index), c.bIndex) << c.firstLine;
    }
    // The refusals in the loop above left messages behind; without this the count of one below
    // would not hold.
    m_prompts.Clear();
    CQAGraphicList kept;
    AddGraphic(kept, "ROAD", 1);
    const std::string wrong = Table("wrong.tbl", "nothing\r\n\r\nRIVER=L\r\n");
    EXPECT_FALSE(QALoadGraphicTable(wrong, kept));
    // The refused file holds a readable RIVER row, so a count of 1 shows that the header is tested
    // before rows reach the list.
    EXPECT_EQ(kept.GetCount(), 1);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(m_prompts.Shown()[0].text, "올바른 Table File이 아닙니다!.\n" + wrong);
    EXPECT_EQ(m_prompts.Shown()[0].caption, "Warning!!");
    // The run dialog reads the rows whatever the first line holds.
    EXPECT_TRUE(QALoadGraphicTable(wrong, kept, QAHeaderTest::Skip));
    // RIVER was added after the ROAD already there: loading does not empty the list first. A
    // caller that reloads has to clear it.
    EXPECT_EQ(kept.GetCount(), 2);
    EXPECT_FALSE(QALoadGraphicTable(Path("missing.tbl"), kept));
}

TEST(QAClassLetters, MapBothWaysByTheirTable)
{
    // A letter means nothing without its table: 'Y' is 50 in one and 31 in the other. Lower case
    // is not folded, so 'l' has no class.
    EXPECT_EQ(QAClassOfLetter(QALetterTable::Graphic, 'Y'), 50);
    EXPECT_EQ(QAClassOfLetter(QALetterTable::LayerMiss, 'Y'), 31);
    EXPECT_EQ(QAClassOfLetter(QALetterTable::Graphic, '|'), 54);
    EXPECT_EQ(QAClassOfLetter(QALetterTable::Graphic, 'l'), QA_CLASS_NONE);
    EXPECT_EQ(QAClassOfLetter(QALetterTable::LayerMiss, '*'), QA_CLASS_NONE);
    // Going from letter to class and back must return the same letter in both tables. If two of
    // these letters shared a class, one of them would come back as the other.
    for (auto table : {QALetterTable::Graphic, QALetterTable::LayerMiss})
        for (const char c : std::string("LBPGCDTWHSZMKQAEFIJORNUVX#Y|@%$"))
            EXPECT_EQ(QALetterOfClass(table, QAClassOfLetter(table, c)), c) << c;
    EXPECT_EQ(QALetterOfClass(QALetterTable::Graphic, 200), '-');
    EXPECT_EQ(QALetterOfClass(QALetterTable::LayerMiss, 200), '*');
}

// ---------------------------------------------------------------- command table

TEST_F(QATableFileTest, CommandTableRoundTripsWithBlankPathsKoreanNamesAndMissingReferences)
{
    CQACommandList list;
    auto row = std::make_unique<CQACommandRecord>();
    row->m_strTarget = "/maps/도엽 1.zrm";
    row->m_nIndex = 17;
    // The fields are separated by blanks, yet the target has a blank in its own name and must come
    // back whole. The empty third reference is written as "*", because an empty field between two
    // blanks would shift the paths behind it.
    row->m_arrReference = {"*", "/maps/A002.ZRM", "", "/maps/하천.kvs"};
    list.Add(std::move(row));
    auto second = std::make_unique<CQACommandRecord>();
    second->m_strTarget = "/maps/B.kvs";
    second->m_nIndex = -3;
    list.Add(std::move(second));
    const std::string path = Path("command.tbl");
    ASSERT_TRUE(QASaveCommandTable(path, list));
    EXPECT_EQ(ReadFile(path), "## Mirox V2.0 Q/A Command Table ##\r\n\r\n/maps/\xB5\xB5\xBF\xB1 1.zrm 17 * "
                              "/maps/A002.ZRM * /maps/" +
                                  kRiverCp949 + ".kvs\r\n/maps/B.kvs -3 * * * *\r\n");

    CQACommandList read;
    ASSERT_TRUE(QALoadCommandTable(path, read, QACommandFiles::SeedAndMapFiles));
    ASSERT_EQ(read.GetCount(), 2);
    const CQACommandRecord& first = *read.GetAt(0);
    EXPECT_EQ(first.m_strTarget, "/maps/도엽 1.zrm");
    EXPECT_EQ(first.m_nIndex, 17);
    // The reference saved as "" returns as "*". The text differs, but HasReference gives false for
    // both.
    EXPECT_EQ(first.m_arrReference, (std::array<std::string, 4>{"*", "/maps/A002.ZRM", "*", "/maps/하천.kvs"}));
    EXPECT_TRUE(first.HasReference(CQACommandRecord::Right));
    EXPECT_FALSE(first.HasReference(CQACommandRecord::Above));
    EXPECT_EQ(read.GetAt(1)->m_nIndex, -3);
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(QATableFileTest, CommandReaderAcceptsTheExtensionsOfItsDialog)
{
    const std::string path =
        Table("c.tbl", "## Mirox V2.0 Q/A Command Table ##\r\n\r\nC:\\Maps\\A 1.zrm 5 * * C:\\Maps\\B.KVS *\r\n"
                       "C:\\Maps\\C.kvs 6 * * * *\r\nC:\\Maps\\D.dxf 7 * * * *\r\nC:\\Maps\\E.kvs 8 *\r\n");
    CQACommandList both;
    ASSERT_TRUE(QALoadCommandTable(path, both, QACommandFiles::SeedAndMapFiles));
    ASSERT_EQ(both.GetCount(), 3);
    EXPECT_EQ(both.GetAt(0)->m_strTarget, "C:\\Maps\\A 1.zrm");
    EXPECT_EQ(both.GetAt(0)->m_nIndex, 5);
    EXPECT_EQ(both.GetAt(0)->m_arrReference, (std::array<std::string, 4>{"*", "*", "C:\\Maps\\B.KVS", "*"}));
    // The row that ends early keeps what it has; the rest stays unset.
    EXPECT_EQ(both.GetAt(2)->m_arrReference, (std::array<std::string, 4>{"*", "", "", ""}));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("줄 5:"), std::string::npos);
    EXPECT_NE(m_prompts.Shown()[0].text.find("줄 6:"), std::string::npos);

    m_prompts.Clear();
    CQACommandList seeds;
    ASSERT_TRUE(QALoadCommandTable(path, seeds, QACommandFiles::SeedFiles));
    ASSERT_EQ(seeds.GetCount(), 2);
    EXPECT_EQ(seeds.GetAt(0)->m_strTarget, "C:\\Maps\\C.kvs");
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("줄 3:"), std::string::npos);
}

// ---------------------------------------------------------------- index table

TEST_F(QATableFileTest, IndexTableCountsValuesNotLines)
{
    // A record is nine numbers: the sheet number, then x and y of four corners. For sheet 17 the
    // corners are (0, 0), (100.5, 0), (100.5, 80) and (0, 80).
    const std::string oneRowPerLine = "## Mirox V2.0 Q/A Index Table ##\r\n\r\n17 0 0 100.5 0 100.5 80 0 80\r\n"
                                      "18 -1e3 2 3 4 5 6 7 8\r\n";
    // The same 18 numbers, broken across lines with doubled and trailing blanks, an empty line
    // between the records and no final line end. A reader that took one line as one record would
    // fail here.
    const std::string split = "## Mirox V2.0 Q/A Index Table ##\r\n\r\n17 0  0\r\n100.5 0 100.5\r\n80 0 80 \r\n"
                              "\r\n18\r\n-1e3 2 3 4 5 6 7 8";
    // A file without the empty second line loses no row.
    const std::string noEmptyLine = "## Mirox V2.0 Q/A Index Table ##\r\n17 0 0 100.5 0 100.5 80 0 80\r\n"
                                    "18 -1e3 2 3 4 5 6 7 8\r\n";
    for (const std::string& text : {oneRowPerLine, split, noEmptyLine}) {
        CQAIndexList list;
        ASSERT_TRUE(QALoadIndexTable(Table("i.tbl", text), list)) << text;
        ASSERT_EQ(list.GetCount(), 2) << text;
        const CQAIndexRecord* first = list.FindByNumber(17);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_arrX, (std::array<double, 4>{0, 100.5, 100.5, 0}));
        EXPECT_EQ(first->m_arrY, (std::array<double, 4>{0, 0, 80, 80}));
        EXPECT_EQ(list.FindByNumber(18)->m_arrX[0], -1000.0);
    }
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(QATableFileTest, DamagedIndexTableIsRefusedWholeNamingTheLine)
{
    struct Case
    {
        const char* rows;
        const char* place;
    };
    const Case cases[] = {
        {"17 0 0 1 0 1 1 0 1\r\n18 0 0 1 x 1 1 0 1\r\n", "줄 4:"},
        {"17 0 0 1 0 1 1 0 1\r\n18.5 0 0 1 0 1 1 0 1\r\n", "줄 4:"},
        {"17 0 0 1 0 1 1 0 1\r\n18 0 0\r\n1 0 1\r\n", "줄 4:"},
        {"17 0 0 1 0 nan 1 0 1\r\n", "줄 3:"},
    };
    for (const Case& c : cases) {
        m_prompts.Clear();
        CQAIndexList list;
        const std::string path = Table("i.tbl", std::string("## Mirox V2.0 Q/A Index Table ##\r\n\r\n") + c.rows);
        EXPECT_FALSE(QALoadIndexTable(path, list)) << c.rows;
        // Sheet 17 was complete in the first three cases, yet nothing is handed over. Since values
        // are counted across lines, one wrong value would shift the records after it.
        EXPECT_EQ(list.GetCount(), 0) << c.rows;
        ASSERT_EQ(m_prompts.Shown().size(), 1u) << c.rows;
        EXPECT_NE(m_prompts.Shown()[0].text.find(path), std::string::npos);
        EXPECT_NE(m_prompts.Shown()[0].text.find(c.place), std::string::npos) << m_prompts.Shown()[0].text;
    }
}

// ---------------------------------------------------------------- writers

TEST_F(QATableFileTest, WritersRefuseRowsThatWouldNotReadBack)
{
    const std::string path = Path("keep.tbl");
    // The old contents show later whether a refused save touched the file.
    WriteFile(path, "earlier");
    CQAGraphicList graphic;
    AddGraphic(graphic, "ROAD", 1);
    // The name contains the "=" that separates name from class, so a reader would cut it at "A".
    // This is the second row, which the first message must say.
    AddGraphic(graphic, "A=B", 1);
    CQAAttributeList attribute;
    AddAttribute(attribute, "ROAD", "", QA_ATTRIBUTE_FIX, std::nullopt);
    CQACommandList command;
    command.Add(std::make_unique<CQACommandRecord>());
    CQACommandList notAMap;
    auto dxf = std::make_unique<CQACommandRecord>();
    dxf->m_strTarget = "/maps/A.dxf";
    notAMap.Add(std::move(dxf));
    CQACommandList endsTwice;
    auto twice = std::make_unique<CQACommandRecord>();
    // The path holds an accepted extension twice, so the end of the path would be ambiguous in a
    // line that separates its fields by blanks.
    twice->m_strTarget = "/maps/old.zrm/A.zrm";
    endsTwice.Add(std::move(twice));
    CQAGraphicList unconvertible;
    // This four-byte UTF-8 character has no CP949 code, so the row cannot be written in the file's
    // encoding.
    AddGraphic(unconvertible, "\xF0\x9F\x98\x80", 1);

    EXPECT_FALSE(QASaveGraphicTable(path, graphic));
    EXPECT_FALSE(QASaveAttributeTable(path, attribute));
    EXPECT_FALSE(QASaveCommandTable(path, command));
    EXPECT_FALSE(QASaveCommandTable(path, notAMap));
    EXPECT_FALSE(QASaveCommandTable(path, endsTwice));
    EXPECT_FALSE(QASaveLayerMissTable(path, unconvertible));
    // After six refusals the earlier file is still whole: a save must not empty or replace it
    // before the rows are known to be good.
    EXPECT_EQ(ReadFile(path), "earlier");
    ASSERT_EQ(m_prompts.Shown().size(), 6u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("2번째 행"), std::string::npos) << m_prompts.Shown()[0].text;
    for (const auto& shown : m_prompts.Shown())
        EXPECT_EQ(shown.text.rfind(path + " 파일을 저장할 수 없습니다.\n", 0), 0u) << shown.text;
}

TEST_F(QATableFileTest, FailedWriteNamesTheFileAndWhy)
{
    CQAGraphicList list;
    AddGraphic(list, "ROAD", 1);
    // The writer does not create folders; a missing one is a failure whose reason the message
    // gives on its second line.
    const std::string path = (m_dir / "no-such-folder" / "g.tbl").string();
    EXPECT_FALSE(QASaveGraphicTable(path, list));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(m_prompts.Shown()[0].text, path + " 파일을 저장할 수 없습니다.\n폴더가 존재하지 않습니다.");
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
