/*
 * Exercises the code that places a decorative surround around a map sheet. The first tests check
 * pure helpers: neighbour keys, spaced names, degree texts and corner order. The file tests then
 * follow the whole path in a temporary folder: a text table beside the map fills an MXSheetData,
 * and loading the frame file centres it on the sheet, writes labels from that data and adds it to
 * the file set. The sheet number has to be set before the table is read, because it picks the
 * sheet's own row. Failed loads must leave the set and the open files as they were.
 */
#include "Utility/MXSheetFrame.h"

#include "../TempFolderTest.h"
#include "Platform/Encoding.h"
#include "SheetFrameFixtures.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXText.h"
#include "Vector/Engine/MXFileLock.h"
#include "Vector/Engine/MXMapFileSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// The eight keys run row by row from north-west to south-east with the sheet itself left out, so
// index 1 is north, 3 is west, 4 is east and 6 is south. From 127-07-30, one step of 1'30" gives
// 127-06-00 to the west and 127-09-00 to the east.
TEST(MXSheetFrame, NeighbourKeysStepOneMinuteThirtyEachWay)
{
    const std::array<MXNeighbourKey, 8> keys = MXCalcNeighbourKeys("127-07-30", "37-30-00");
    const MXNeighbourKey expected[8] = {
        {"127-06-00", "37-31-30"}, {"127-07-30", "37-31-30"}, {"127-09-00", "37-31-30"}, {"127-06-00", "37-30-00"},
        {"127-09-00", "37-30-00"}, {"127-06-00", "37-28-30"}, {"127-07-30", "37-28-30"}, {"127-09-00", "37-28-30"},
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(keys[std::size_t(i)].strLongitude, expected[i].strLongitude) << i;
        EXPECT_EQ(keys[std::size_t(i)].strLatitude, expected[i].strLatitude) << i;
    }

    // Steps across whole degrees, seconds other than 30 taken as 0, keys written back
    // with two-digit minutes and seconds; unreadable corners give no keys.
    const struct
    {
        const char* lon;
        const char* lat;
        const char* east;
        // In the fifth row 127-07-15 counts as 127-07-00, hence 127-08-30 and 127-05-30. The last
        // row has a good longitude but an unreadable latitude, and still both longitudes come back
        // empty: one bad half voids the whole key.
        const char* west;
    } cases[] = {
        {"126-59-00", "37-0-0", "127-00-30", "126-57-30"},
        {"127-00-00", "37-0-0", "127-01-30", "126-58-30"},
        {"126-58-30", "37-0-0", "127-00-00", "126-57-00"},
        {"127-7-30", "37-0-0", "127-09-00", "127-06-00"},
        {"127-07-15", "37-0-0", "127-08-30", "127-05-30"},
        {"127-07", "37-0-0", "", ""},
        {"127-07-3x", "37-0-0", "", ""},
        {"127-07-30", "north", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lon);
        const std::array<MXNeighbourKey, 8> k = MXCalcNeighbourKeys(c.lon, c.lat);
        EXPECT_EQ(k[4].strLongitude, c.east);
        EXPECT_EQ(k[3].strLongitude, c.west);
    }
    EXPECT_EQ(MXCalcNeighbourKeys("127-07-30", "37-0-0")[1].strLatitude, "37-01-30");
}

// Spacing depends on the number of characters, not bytes: two get a double space between them,
// three get single spaces, and the five-character name is spaced after its first two only. One
// character or none stays as it is.
TEST(MXSheetFrame, NamesAndCornerTextsAreFormattedForTheSurround)
{
    const std::pair<const char*, const char*> names[] = {
        {"서울", "서  울"}, {"대전시", "대 전 시"}, {"서울특별시", "서 울 특별시"}, {"강", "강"},
        {"", ""},           {"AB", "A  B"},
    };
    for (const auto& [name, spaced] : names)
        EXPECT_EQ(MXSpaceSheetName(name), spaced) << name;
    // A corner text needs exactly three non-empty parts, otherwise the result is empty. Digits are
    // copied without padding, so 37-5-0 keeps 5'0". The literals are split after \x9A because a
    // hex escape would otherwise swallow the digits that follow.
    const std::pair<const char*, const char*> corners[] = {
        {"127-07-30", "127\xCB\x9A"
                      "07'30\""},
        {"37-5-0", "37\xCB\x9A"
                   "5'0\""},
        {"127-07", ""},
        {"127--30", ""},
        {"", ""},
        {"1-2-3-4", ""},
    };
    for (const auto& [field, text] : corners)
        EXPECT_EQ(MXFormatDms(field), text) << field;
}

TEST(MXSheetFrame, CornersAreSortedUpperLeftLowerLeftUpperRightLowerRight)
{
    const CMXVertex ul(0, 10, 0), ll(0, 0, 0), ur(20, 10, 0), lr(20, 0, 0);
    // The same rectangle is given in three different orders; the result may depend only on the
    // coordinates, not on where the outline starts or which way it runs.
    const std::array<CMXVertex, 4> orders[] = {{ll, lr, ur, ul}, {ur, ul, lr, ll}, {lr, ll, ul, ur}};
    for (const std::array<CMXVertex, 4>& order : orders) {
        const std::array<CMXVertex, 4> sorted = MXSortSheetCorners(order.data());
        EXPECT_EQ(sorted[0].y, 10);
        EXPECT_EQ(sorted[0].x, 0);
        EXPECT_EQ(sorted[1].y, 0);
        EXPECT_EQ(sorted[1].x, 0);
        EXPECT_EQ(sorted[2].x, 20);
        EXPECT_EQ(sorted[2].y, 10);
        EXPECT_EQ(sorted[3].x, 20);
        EXPECT_EQ(sorted[3].y, 0);
    }
    // A slanted sheet: the two western corners by x, the upper first.
    const CMXVertex slanted[4] = {{5, 0, 0}, {0, 10, 0}, {25, 12, 0}, {20, 1, 0}};
    // The western pair has x 0 and 5, the eastern pair 20 and 25; within each pair the larger y
    // comes first. Sorting by y first would wrongly start with (25, 12).
    const std::array<CMXVertex, 4> sorted = MXSortSheetCorners(slanted);
    EXPECT_EQ(sorted[0].x, 0);
    EXPECT_EQ(sorted[1].x, 5);
    EXPECT_EQ(sorted[2].x, 25);
    EXPECT_EQ(sorted[3].x, 20);
}

// Gives each file test a temporary folder and the helpers that fill it with a sheet map, a frame
// file and a sheet table.
class MXSheetFrameFiles : public CTempFolderTest
{
protected:
    MXSheetFrameFiles() : CTempFolderTest("kartovia_sheetframe_") {}

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // The map's path lies in the temporary folder, which matters because the path of the sheet
    // table is derived from it. Passing false gives a sheet on which no frame can be placed.
    std::unique_ptr<CMXVectorEngine> MakeSheet(bool bBoundary = true)
    {
        return MakeSheetMap(Path("37612013.kvs"), bBoundary);
    }
    // A failed ASSERT inside a helper leaves only the helper; the calling test is marked as failed
    // but runs on.
    void WriteFrameFile(const std::string& path) { ASSERT_TRUE(WriteSheetFrameFile(path)); }

    // The sheet table in CP949: the sheet's own row with long fields, neighbours, rows
    // of other sheets, a blank line, a row with more than 16 fields and, after a short
    // row, a row that is never read.
    void WriteSheetTable()
    {
        const std::string longName = "서울특별시종로구청운효자동사직동삼청동부암동평창동";
        const std::string longNumber = "37612013-제1판-도엽번호가-스무-바이트를-넘는-경우";
        // A row holds 16 fields: sheet number, name, code, four longitude and latitude pairs, the
        // printed number and four years. Neighbours are recognised by the first pair, so the
        // remaining fields of those rows can be filler. The 37612009 row is separated by spaces
        // and ends in a bare line feed, to show that both separators and both line ends are read.
        const std::string table =
            "37612001\t다른도엽\tNJ52-01\t127-00-00\t37-45-00\t127-01-30\t37-45-00\t127-00-00\t"
            "37-43-30\t127-01-30\t37-43-30\t37612001\t1999\t-\t-\t-\r\n"
            "\r\n"
            "37612013\t" +
            longName +
            "\tNJ52-13-05-가나다\t127-07-30\t37-30-00\t127-09-00\t37-30-00\t127-07-30\t"
            "37-28-30\t127-09-00\t37-28-30\t" +
            longNumber +
            "\t1998\t-\t1997\t2001\r\n"
            "37612009 북쪽도엽 N-09 127-07-30 37-31-30 x x x x x x 37612009 - - - - extra fields\n"
            "37612012\t서쪽\tW-12\t127-06-00\t37-30-00\ta\tb\tc\td\te\tf\tg\th\ti\tj\tk\r\n"
            "37612018\t남동쪽\tSE-18\t127-09-00\t37-28-30\ta\tb\tc\td\te\tf\tg\th\ti\tj\tk\r\n"
            "37612099\t먼도엽\tFAR\t128-00-00\t36-00-00\ta\tb\tc\td\te\tf\tg\th\ti\tj\tk\r\n"
            "short row\r\n"
            "37612010\t북동쪽\tNE-10\t127-09-00\t37-31-30\ta\tb\tc\td\te\tf\tg\th\ti\tj\tk\r\n";
        // The table goes to disk in CP949 while the tests compare UTF-8 strings, so the reader has
        // to convert.
        WriteFile(Path("도엽번호.txt"), CMXEncoding::ToCp949(table));
    }

    // Open files other than the holds on maps a file set keeps while they are in it.
    static int OpenFileCount()
    {
        int n = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            if (!CMXFileLock::IsLockFile(fs::read_symlink(entry.path(), error).string()))
                ++n;
        }
        return n;
    }
};

TEST_F(MXSheetFrameFiles, SheetDataReadsTheSheetsRowAndItsNeighboursWithLongKoreanFields)
{
    WriteSheetTable();
    MXSheetData data;
    data.strSheetNumber = "37612013";
    // A value set beforehand shows the difference between a place that was never reached and one
    // that was cleared.
    data.names[MX_SHEET_NE] = {"earlier", "value"};
    ASSERT_EQ(MXSheetDataFilePath(Path("37612013.kvs")), Path("도엽번호.txt"));
    ASSERT_TRUE(MXReadSheetData(Path("도엽번호.txt"), data));
    EXPECT_EQ(data.names[MX_SHEET_OWN].strName, "서울특별시종로구청운효자동사직동삼청동부암동평창동");
    EXPECT_EQ(data.names[MX_SHEET_OWN].strCode, "NJ52-13-05-가나다");
    EXPECT_EQ(data.strSheetNumberText, "37612013-제1판-도엽번호가-스무-바이트를-넘는-경우");
    EXPECT_EQ(data.strEditionYear, "1998");
    EXPECT_EQ(data.strAerialYear, "-");
    EXPECT_EQ(data.strSurveyYear, "1997");
    EXPECT_EQ(data.strRevisionYear, "2001");
    // The eight corner fields are longitude and latitude in turn, for upper left, upper right,
    // lower left and lower right. This is not the order MXSortSheetCorners returns, which puts
    // lower left second.
    EXPECT_EQ(data.corners[0], "127-07-30");
    EXPECT_EQ(data.corners[7], "37-28-30");
    const std::map<int, std::pair<std::string, std::string>> expected = {
        {MX_SHEET_N, {"북쪽도엽", "N-09"}},
        {MX_SHEET_W, {"서쪽", "W-12"}},
        {MX_SHEET_SE, {"남동쪽", "SE-18"}},
        // After the short row nothing is read: the earlier value stays.
        {MX_SHEET_NE, {"earlier", "value"}},
        {MX_SHEET_OWN, {data.names[MX_SHEET_OWN].strName, data.names[MX_SHEET_OWN].strCode}},
    };
    // Places absent from the map must be empty, so a row put in the wrong place fails here as
    // well.
    for (int place = 0; place < MX_SHEET_PLACES; ++place) {
        const auto it = expected.find(place);
        EXPECT_EQ(data.names[std::size_t(place)].strName, it == expected.end() ? "" : it->second.first) << place;
        EXPECT_EQ(data.names[std::size_t(place)].strCode, it == expected.end() ? "" : it->second.second) << place;
    }

    // A missing file changes nothing; a UTF-8 file marked as such is read as UTF-8.
    const MXSheetData before = data;
    EXPECT_FALSE(MXReadSheetData(Path("없음.txt"), data));
    EXPECT_EQ(data.names[MX_SHEET_OWN].strName, before.names[MX_SHEET_OWN].strName);
    // The first three bytes are the UTF-8 byte order mark, which switches the reader away from
    // CP949. The literal is split so that the digits of the sheet number do not join the last hex
    // escape.
    WriteFile(Path("utf8.txt"), "\xEF\xBB\xBF"
                                "37612013\t부산\tB\t1-0-0\t2-0-0\ta\tb\tc\td\te\tf\tg\th\ti\tj\tk\n");
    ASSERT_TRUE(MXReadSheetData(Path("utf8.txt"), data));
    EXPECT_EQ(data.names[MX_SHEET_OWN].strName, "부산");
}

TEST_F(MXSheetFrameFiles, FrameIsCentredOnTheSheetWithItsLabels)
{
    WriteSheetTable();
    WriteFrameFile(Path("frame.kvs"));
    CMXMapFileSet fileSet;
    std::unique_ptr<CMXVectorEngine> owned = MakeSheet();
    // The plain pointer is taken before release(), which leaves the unique_ptr null.
    CMXVectorEngine* sheet = owned.get();
    fileSet.Add(owned.release());
    MXSheetData data;
    data.strSheetNumber = "37612013";
    ASSERT_TRUE(MXReadSheetData(MXSheetDataFilePath(sheet->m_pszFilePath), data));

    // Counted after the sheet is in the set and the table has been read, so a difference can come
    // only from loading the frame.
    const int nFiles = OpenFileCount();
    ASSERT_EQ(MXLoadFrameFile(fileSet, *sheet, Path("frame.kvs"), data), MXFrameLoadResult::Loaded);
    EXPECT_EQ(OpenFileCount(), nFiles);
    ASSERT_EQ(fileSet.GetCount(), 2);
    CMXVectorEngine* frame = fileSet.GetAt(1);
    EXPECT_EQ(frame->m_pszFilePath, Path("frame.kvs"));
    // Moving the frame and adding labels does not count as an edit, and the sheet stays the active
    // map.
    EXPECT_EQ(frame->m_bModified, 0);
    EXPECT_EQ(fileSet.GetActiveId(), sheet->m_nDataSetId);

    // The surround's centre (600, 700) goes to the sheet's centre (1500, 2500), 366 lower.
    const CMXSystemLayer* layer = frame->FindSystemLayerByName("F");
    ASSERT_NE(layer, nullptr);
    std::vector<const CMXText*> texts;
    const CMXLine* rectangle = nullptr;
    // Texts are gathered in the order of the layer's list, so the expected table below also fixes
    // the order in which labels are made.
    for (const CMXEntity* entity : layer->m_mxEntityList) {
        if (entity->GetType() == MX_ENTITY_TEXT)
            texts.push_back(static_cast<const CMXText*>(entity));
        else if (entity->GetType() == MX_ENTITY_LINE)
            rectangle = static_cast<const CMXLine*>(entity);
    }
    ASSERT_NE(rectangle, nullptr);
    // The shift is 1500 - 600 = 900 in x and 2500 - 366 - 700 = 1434 in y; the rectangle's first
    // vertex lands on exactly these values.
    EXPECT_EQ(rectangle->m_mxVertices.m_arrVertex[0].x, 900);
    EXPECT_EQ(rectangle->m_mxVertices.m_arrVertex[0].y, 1434);

    // Every label: its style (each its own), text, place and alignment. The map's
    // extent runs from (900, 1900) to (2100, 3100); the index sits below the lower-right
    // corner (2000, 2000).
    struct Label
    {
        const char* style;
        double height;
        std::string text;
        double x;
        double y;
        int alignment;
    };
    const std::string deg = "\xCB\x9A";
    // The title uses the spaced form of the name, while the sheet's entry in the neighbour index
    // keeps it unspaced.
    const std::string own = "서 울 특별시종로구청운효자동사직동삼청동부암동평창동 (NJ52-13-05-가나다)";
    // Only places with a name get index labels: four places with name and code make eight texts,
    // each code 28 below its name. The aerial year is "-", so no label is made for it, and the
    // date styles skip from 2 to 4. Each sheet corner carries two texts at the same point,
    // longitude first, kept apart by alignment alone.
    const Label expected[] = {
        {"도엽제목", 60, own, 1490, 3210, 0x44},
        {"도엽번호", 25, "도엽번호  37612013-제1판-도엽번호가-스무-바이트를-넘는-경우", 1850, 3150, 0x44},
        {"레퍼런스", 15, "북쪽도엽", 1570, 1790, 0x82},
        {"레퍼런스", 15, "(N-09)", 1570, 1762, 0x82},
        {"레퍼런스", 15, "서쪽", 1520, 1734, 0x82},
        {"레퍼런스", 15, "(W-12)", 1520, 1706, 0x82},
        {"레퍼런스", 15, "서울특별시종로구청운효자동사직동삼청동부암동평창동", 1570, 1734, 0x82},
        {"레퍼런스", 15, "(NJ52-13-05-가나다)", 1570, 1706, 0x82},
        {"레퍼런스", 15, "남동쪽", 1620, 1676, 0x82},
        {"레퍼런스", 15, "(SE-18)", 1620, 1648, 0x82},
        {"도엽날짜1", 25, "1998 年  編集", 860, 1830, 0x84},
        {"도엽날짜2", 25, "2001 年  修正", 1110, 1830, 0x84},
        {"도엽날짜4", 20, "現地調査 : 1997年", 1180, 1790, 0x84},
        {"도엽좌표", 8, "127" + deg + "07'30\"", 1000, 3000, 0x48},
        {"도엽좌표", 8, "37" + deg + "30'00\"", 1000, 3000, 0x22},
        {"도엽좌표", 8, "127" + deg + "09'00\"", 2000, 3000, 0x48},
        {"도엽좌표", 8, "37" + deg + "30'00\"", 2000, 3000, 0x82},
        {"도엽좌표", 8, "127" + deg + "07'30\"", 1000, 2000, 0x42},
        {"도엽좌표", 8, "37" + deg + "28'30\"", 1000, 2000, 0x28},
        {"도엽좌표", 8, "127" + deg + "09'00\"", 2000, 2000, 0x42},
        {"도엽좌표", 8, "37" + deg + "28'30\"", 2000, 2000, 0x88},
    };
    // Has to stop the test on a mismatch, because the loop indexes the expected table by text
    // number.
    ASSERT_EQ(texts.size(), std::size(expected));
    std::set<short> styles;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        const CMXText& text = *texts[i];
        const CMXTextStyle* style = frame->FindTextStyleById(text.m_nTextStyleId);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->m_pszStyleName, expected[i].style);
        EXPECT_EQ(style->m_dHeight, expected[i].height);
        EXPECT_EQ(style->m_dWidth, expected[i].height);
        EXPECT_EQ(text.m_pszText, expected[i].text);
        EXPECT_EQ(text.m_vtInsertion.x, expected[i].x);
        EXPECT_EQ(text.m_vtInsertion.y, expected[i].y);
        EXPECT_EQ(text.GetAlignment(), expected[i].alignment);
        EXPECT_TRUE(text.IsByLayer());
        styles.insert(text.m_nTextStyleId);
    }
    // Style names repeat, as with the eight index labels, but every text must have a style id of
    // its own.
    EXPECT_EQ(styles.size(), texts.size());

    // The same file again (any case of its name) is not added twice.
    EXPECT_EQ(MXLoadFrameFile(fileSet, *sheet, Path("FRAME.KVS"), data), MXFrameLoadResult::AlreadyLoaded);
    EXPECT_EQ(fileSet.GetCount(), 2);
}

TEST_F(MXSheetFrameFiles, FramesThatCannotBePlacedLeaveTheDocumentAndNoFileOpen)
{
    WriteFrameFile(Path("frame.kvs"));
    WriteFile(Path("text.kvs"), "## not a seed file ##\n");
    // The first 100 bytes of a good frame file: it starts like a seed file and then breaks off, so
    // reading fails part of the way through.
    WriteFile(Path("cut.kvs"), ReadFile(Path("frame.kvs")).substr(0, 100));
    const struct
    {
        const char* name;
        std::string path;
        bool bBoundary;
        MXFrameLoadResult result;
    } cases[] = {
        {"text file", Path("text.kvs"), true, MXFrameLoadResult::NotReadable},
        {"truncated seed file", Path("cut.kvs"), true, MXFrameLoadResult::NotReadable},
        {"missing file", Path("none.kvs"), true, MXFrameLoadResult::NotReadable},
        {"folder", m_dir.string(), true, MXFrameLoadResult::NotReadable},
        {"sheet without boundary", Path("frame.kvs"), false, MXFrameLoadResult::NoSheetBoundary},
    };
    // Each case starts with a new file set holding only the sheet, so a count of 1 afterwards
    // means the frame was not added. In the last case the frame file itself is good and the
    // refusal comes from the sheet.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMXMapFileSet fileSet;
        std::unique_ptr<CMXVectorEngine> owned = MakeSheet(c.bBoundary);
        CMXVectorEngine* sheet = owned.get();
        fileSet.Add(owned.release());
        const int nFiles = OpenFileCount();
        EXPECT_EQ(MXLoadFrameFile(fileSet, *sheet, c.path, MXSheetData()), c.result);
        EXPECT_EQ(OpenFileCount(), nFiles);
        EXPECT_EQ(fileSet.GetCount(), 1);
    }
}

} // namespace
