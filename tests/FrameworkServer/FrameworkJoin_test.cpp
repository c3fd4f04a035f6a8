#include "FrameworkServerTest.h"

#include "../Vector/EngineTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "FrameworkData/ui/MXFWDJoinDlg.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXVertex.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace FrameworkServerTest;

TEST(FrameworkJoinTable, EdgesAreNormalisedKeyedAndRoundTrip)
{
    struct Case
    {
        CMXVertex a, b;
        const char* row;
    };
    const Case cases[] = {
        {{10, 5, 0}, {3, 5, 0}, "3.000000 5.000000 10.000000 5.000000"},
        {{3, 5, 0}, {10, 5, 0}, "3.000000 5.000000 10.000000 5.000000"},
        // A vertical edge runs from its second vertex to its first.
        {{4, 0, 0}, {4, 9, 0}, "4.000000 9.000000 4.000000 0.000000"},
        // Equal after formatting: a difference in the seventh decimal is gone.
        {{1.0000001, 0, 0}, {1, 7, 0}, "1.000000 7.000000 1.000000 0.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MXFWDMakeJoinRow(c.a, c.b).Text(), c.row);

    // Rows that differ only after the tenth character of each text are one edge.
    const MXFWDJoinRow first{"123456.123456", "5.000000", "123457.000000", "5.000000"};
    const MXFWDJoinRow second{"123456.123999", "5.000000", "123457.000999", "5.000000"};
    EXPECT_EQ(first.Key(), second.Key());
    EXPECT_NE(first.Key(), (MXFWDJoinRow{"123456.1", "5.000000", "123457.000000", "5.000000"}.Key()));

    const std::vector<MXFWDJoinRow> rows{first, MXFWDMakeJoinRow({4, 0, 0}, {4, 9, 0})};
    const std::string text = MXFWDFormatJoinTable(rows);
    EXPECT_EQ(text, "## Mirox FRAMEWORK JOIN Table ##\r\n\r\n123456.123456 5.000000 123457.000000 5.000000\r\n"
                    "4.000000 9.000000 4.000000 0.000000\r\n");
    std::vector<MXFWDJoinRow> read;
    ASSERT_TRUE(MXFWDParseJoinTable(text, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Text(), rows[0].Text());
    EXPECT_EQ(read[1].Text(), rows[1].Text());
    // Empty lines ahead of the header are skipped; the layout of the numbers is free.
    ASSERT_TRUE(MXFWDParseJoinTable("\r\n\r\n## Mirox FRAMEWORK JOIN Table ##\n1 2\n3 4 5 6 7 8", read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].Text(), "5 6 7 8");
    // A header with a trailing blank is no header; the rows stay as they were.
    EXPECT_FALSE(MXFWDParseJoinTable("## Mirox FRAMEWORK JOIN Table ## \r\n1 2 3 4", read));
    EXPECT_EQ(read.size(), 2u);

    // Two frames side by side share a vertical edge, which each walks the other way.
    CMXVectorEngine map;
    map.EnsureDefaultLayer();
    const short nLayer = AddLayer(map, *AddGroup(map, "도곽"), "H001")->m_nLayerId;
    for (const double x : {0.0, 100.0}) {
        auto* frame = new CMXLine;
        frame->m_nLayerId = nLayer;
        for (const auto& [dx, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})
            frame->AddVertex(x + dx, y, 0);
        frame->UpdateMBR();
        ASSERT_EQ(map.AddEntity(frame), MX_RESULT_SUCCESS);
    }
    std::vector<MXFWDJoinRow> edges;
    ASSERT_TRUE(MXFWDExtractJoinRows(map, edges));
    EXPECT_EQ(edges.size(), 7u);
    EXPECT_EQ(edges[1].Text(), "100.000000 100.000000 100.000000 0.000000");

    EXPECT_EQ(MXFWDJoinLogEntry(3, 0.5, 1, 2, 3, false),
              "Index :      3 \t Range : (0.500000,1.000000) - (2.000000,3.000000)\r\n\r\n");
    EXPECT_EQ(MXFWDJoinLogEntry(123456789, 0, 0, 0, 0, true),
              "Error Index : 123456789 \t Range : (0.000000,0.000000) - (0.000000,0.000000)\r\n\r\n");
}

namespace {

// UFIDs of 34 characters: organisation, sheet, class, "1", serial, check digit.
std::string Ufid(const char* sheet, const char* serial)
{
    std::string ufid = std::string("1000") + sheet + "A0021" + serial;
    ufid += "0";
    return ufid;
}

// The operator's map: two sheet frames on top of each other, (0,0)-(100,100) and
// (0,100)-(100,200), on layer 7334, and a line of its own. The database: a road cut at
// the common edge into a lower piece (50,20)-(50,100) and an upper one (50,100)-(50,180),
// each with its attribute row, and a boundary line already crossing the edge.
class FrameworkJoinTest : public CFrameworkDatabaseTest
{
protected:
    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        m_savedTolerance = MXAppSettings().Join_Tol;
        MXAppSettings().Join_Tol = 0.5;
        CAdminConnection admin(m_hpolygonDb);
        const std::vector<std::pair<std::string, std::vector<std::string>>> rows{
            {"INSERT INTO \"선객체\" VALUES (1, $1, '도로중심선', ST_GeomFromText('LINESTRING(50 20,50 100)')), "
             "(2, $2, '도로중심선', ST_GeomFromText('LINESTRING(50 100,50 180)')), "
             "(3, $3, '도로경계', ST_GeomFromText('LINESTRING(80 50,80 150)'))",
             {kLower, kUpper, kAcross}},
            {"INSERT INTO \"도로중심선\" (setof_ugid, ufid, name, kind) VALUES (1, $1, 'lower', 'a'), "
             "(2, $2, 'upper', 'b')",
             {kLower, kUpper}},
            {"INSERT INTO \"도로경계\" (setof_ugid, ufid, name) VALUES (3, $1, 'edge')", {kAcross}},
        };
        for (const auto& [row, params] : rows) {
            const auto result = admin.Query(row, params);
            ASSERT_TRUE(result.empty()) << result.front();
        }
        admin.Query("UPDATE framework_info SET soid = 3");
        ASSERT_TRUE(Connect(m_hpolygonDb));

        m_map.m_pszFilePath = "/nowhere/sheets.kvs";
        m_map.EnsureDefaultLayer();
        CMXUserLayer* group = AddGroup(m_map, "도곽");
        const short nFrames = AddLayer(m_map, *group, "7334")->m_nLayerId;
        for (const double y : {0.0, 100.0}) {
            auto* frame = new CMXPolygon;
            frame->m_nLayerId = nFrames;
            auto ring = std::make_unique<CMXVertexList>();
            for (const auto& [x, dy] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})
                ring->AddXYZ(x, y + dy, 0.0);
            frame->m_ringList.push_back(std::move(ring));
            frame->UpdateMBR();
            ASSERT_EQ(m_map.AddEntity(frame), MX_RESULT_SUCCESS);
        }
        m_folder = std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "join";
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_dialog.SetDataSet(&m_map);
        m_dialog.OnInitDialog();
    }

    void TearDown() override
    {
        MXAppSettings().Join_Tol = m_savedTolerance;
        CFrameworkDatabaseTest::TearDown();
    }

    void Click(int id) { MXFindControl<QPushButton>(&m_dialog, id)->click(); }
    int ListedRows() { return MXFindControl<QTreeWidget>(&m_dialog, 1034)->topLevelItemCount(); }

    const std::string kLower = Ufid("376080001", "00000000000000A");
    const std::string kUpper = Ufid("376080002", "00000000000000B");
    const std::string kAcross = Ufid("376080002", "00000000000000C");
    double m_savedTolerance = 0.0;
    std::filesystem::path m_folder;
    CMXVectorEngine m_map;
    CMXScriptedFileChooser m_files;
    CMXFWDJoinDlg m_dialog{nullptr};
};

TEST_F(FrameworkJoinTest, TheRoadAcrossTheSheetEdgeBecomesOneFeature)
{
    // The log file's default is the map's name with ".log".
    EXPECT_EQ(m_dialog.m_strLogPath, "/nowhere/sheets.log");
    const std::string log = (m_folder / "join.log").string();
    m_files.PushPath(log);
    Click(1430);
    EXPECT_EQ(m_dialog.m_strLogPath, log);

    // The edge the two frames share is listed once; saved and loaded back.
    Click(1035);
    ASSERT_EQ(ListedRows(), 7);
    const std::string table = (m_folder / "edges.tbl").string();
    m_files.PushPath(table);
    Click(1036);
    m_files.PushPath(table);
    Click(1428);
    ASSERT_EQ(ListedRows(), 7);

    const int nMapEntities = m_map.GetEntityCount();
    Click(1030);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"도곽 조인을 완료하였습니다"});

    CAdminConnection admin(m_hpolygonDb);
    // One road from end to end, named by the upper piece (the first one loaded) and
    // carrying its attributes; both pieces gone.
    EXPECT_EQ(admin.Query("SELECT ST_AsText(path) FROM \"선객체\" WHERE class_name = '도로중심선'"),
              std::vector<std::string>{"LINESTRING(50 20,50 100,50 180)"});
    const std::string ufid = admin.Value("SELECT ufid FROM \"선객체\" WHERE class_name = '도로중심선'");
    EXPECT_EQ(ufid.size(), 34u);
    EXPECT_EQ(ufid.substr(0, 18), kUpper.substr(0, 18));
    EXPECT_EQ(
        admin.Query("SELECT name || ' ' || kind || ' ' || setof_ugid FROM \"도로중심선\" WHERE ufid = $1", {ufid}),
        std::vector<std::string>{"upper b 4"});
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"도로중심선\""), "1");
    // The line that crossed the edge already is left alone.
    EXPECT_EQ(admin.Query("SELECT ufid FROM \"선객체\" WHERE class_name = '도로경계'"),
              std::vector<std::string>{kAcross});

    // Seven log entries, none an error.
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t nEntries = 0;
    for (std::size_t at = text.find("Index : "); at != std::string::npos; at = text.find("Index : ", at + 1))
        ++nEntries;
    EXPECT_EQ(nEntries, 7u);
    EXPECT_EQ(text.find("Error"), std::string::npos);
    EXPECT_NE(text.find("Index :      0 \t Range : "), std::string::npos);

    // The operator's map is as it was: the frames and nothing else.
    EXPECT_EQ(m_map.GetEntityCount(), nMapEntities);
    EXPECT_EQ(m_map.m_mxUserLayerList.GetCount(), 2);
}

TEST_F(FrameworkJoinTest, ExtractLoadsTheEdgeForViewingAndRefusesNoSelection)
{
    Click(1035);
    Click(1033);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"선택된 행이 없습니다."});
    auto* list = MXFindControl<QTreeWidget>(&m_dialog, 1034);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == "100.000000" && list->topLevelItem(i)->text(3) == "100.000000")
            list->topLevelItem(i)->setSelected(true);
    const int nBefore = m_map.GetEntityCount();
    EXPECT_TRUE(m_dialog.OnExtract());
    // The boundary line crosses the edge; the road pieces only end on it.
    EXPECT_EQ(m_map.GetEntityCount(), nBefore + 1);
    // Nothing was changed in the database.
    CAdminConnection admin(m_hpolygonDb);
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"선객체\""), "3");
}

TEST_F(FrameworkJoinTest, TheInnerJoinJoinsPiecesOfOneSheetOnly)
{
    CAdminConnection admin(m_hpolygonDb);
    const std::string bend = Ufid("376080001", "00000000000000D");
    ASSERT_TRUE(admin
                    .Query("INSERT INTO \"선객체\" VALUES (4, $1, '도로중심선', "
                           "ST_GeomFromText('LINESTRING(20 20,50 20)'))",
                           {bend})
                    .empty());
    ASSERT_TRUE(
        admin.Query("INSERT INTO \"도로중심선\" (setof_ugid, ufid, name) VALUES (4, $1, 'bend')", {bend}).empty());
    admin.Query("UPDATE framework_info SET soid = 4");
    const std::string log = (m_folder / "inner.log").string();
    m_dialog.m_strLogPath = log;
    Click(1035);
    MXFindControl<QRadioButton>(&m_dialog, 1510)->click();
    // The edges belong to the sheet join: the list empties and its buttons are off.
    EXPECT_EQ(ListedRows(), 0);
    EXPECT_FALSE(MXFindControl(&m_dialog, 1035)->isEnabled());
    Click(1030);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"내부 조인을 완료하였습니다"});

    // In sheet 376080001 the bend and the lower piece become one line; the upper piece
    // of the next sheet stays apart.
    EXPECT_EQ(admin.Query("SELECT ST_AsText(path) FROM \"선객체\" WHERE class_name = '도로중심선' ORDER BY ugid"),
              (std::vector<std::string>{"LINESTRING(50 100,50 180)", "LINESTRING(20 20,50 20,50 100)"}));
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, MXFWDJoinLogEntry(376080001, 0, 0, 0, 0, false) + MXFWDJoinLogEntry(376080002, 0, 0, 0, 0, false));
}

} // namespace
