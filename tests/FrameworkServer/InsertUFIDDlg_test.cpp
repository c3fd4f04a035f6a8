#include "FrameworkServerTest.h"

#include "../Vector/EngineTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "FrameworkData/ui/MXFWDInsertUFIDDlg.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

using namespace FrameworkServerTest;

TEST(InsertUFIDComposition, FieldsArePaddedAndWidePartsRefused)
{
    struct Case
    {
        const char* organisation;
        const char* sheet;
        const char* className;
        int nUGID;
        const char* expected; // empty: refused
    };
    // Check digits by hand: the digit values (letters as their code - 48) are summed and
    // the first two digits of the sum added until one is left (39 -> 12 -> 3).
    const Case cases[] = {
        {"12", "371", "도로경계", 42, "0012000000371A00110000000000000423"},
        {"1000", "376082437", "아무것", 7, "1000376082437000010000000000000074"},
        {"1000", "3760824371", "도로경계", 7, ""},
        {"12345", "371", "도로경계", 7, ""},
        {"1000", "371", "기준점", -1, ""},
    };
    for (const Case& c : cases) {
        const auto ufid = MXFWDComposeIndexUFID(c.organisation, c.sheet, MXFWDIndexClassCode(c.className), c.nUGID);
        EXPECT_EQ(ufid.value_or(""), c.expected) << c.sheet << " " << c.className;
    }
    EXPECT_EQ(MXFWDIndexClassCode("건물"), "B001");
    EXPECT_EQ(MXFWDIndexClassCode("지적"), "P001");
}

namespace {

// Map: user layer "sheets" with the frame layer "index5000" holding two frames, the
// first (0,0)-(100,100) with the sheet code 371 in the attribute table "sheets", the
// second (200,0)-(300,100) without one. Database: a road area overlapping the first
// frame, a road line inside it, a river line crossing its edge, a building area inside
// it (class 건물경계, no code of its own), a control point inside, each with its
// attribute row; a road line inside the second frame.
class InsertUFIDDlgTest : public CFrameworkDatabaseTest
{
protected:
    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        CAdminConnection admin(m_hpolygonDb);
        const char* rows[] = {
            "INSERT INTO \"면객체\" VALUES (42, 'OLD42', '도로경계', "
            "ST_GeomFromText('POLYGON((90 10,110 10,110 20,90 20,90 10))')), (9, 'OLD9', '건물경계', "
            "ST_GeomFromText('POLYGON((10 10,20 10,20 20,10 20,10 10))'))",
            "INSERT INTO \"선객체\" VALUES (7, 'OLD7', '도로중심선', ST_GeomFromText('LINESTRING(10 50,20 50)')), "
            "(8, 'OLD8', '하천중심선', ST_GeomFromText('LINESTRING(50 50,150 50)')), "
            "(11, 'OLD11', '도로중심선', ST_GeomFromText('LINESTRING(210 50,220 50)'))",
            "INSERT INTO \"점객체\" VALUES (5, 'OLD5', '기준점', ST_GeomFromText('POINT(100 100)'))",
            "INSERT INTO \"도로경계\" (setof_ugid, ufid) VALUES (42, 'OLD42')",
            "INSERT INTO \"건물경계\" (setof_ugid, ufid) VALUES (9, 'OLD9')",
            "INSERT INTO \"도로중심선\" (setof_ugid, ufid) VALUES (7, 'OLD7'), (11, 'OLD11')",
            "INSERT INTO \"기준점\" (setof_ugid, ufid) VALUES (5, 'OLD5')",
        };
        for (const char* row : rows) {
            const auto result = admin.Query(row);
            ASSERT_TRUE(result.empty()) << result.front();
        }
        ASSERT_TRUE(Connect(m_hpolygonDb));

        CMXUserLayer* group = AddGroup(m_data, "sheets");
        const short nLayer = AddLayer(m_data, *group, "index5000")->m_nLayerId;
        for (const double x : {0.0, 200.0}) {
            auto* frame = new CMXLine;
            frame->m_nLayerId = nLayer;
            for (const auto& [dx, dy] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})
                frame->AddVertex(x + dx, dy, 0);
            frame->UpdateMBR();
            ASSERT_EQ(m_data.AddEntity(frame), MX_RESULT_SUCCESS);
            m_frames.push_back(frame->m_nId);
        }
        m_folder = std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "ufid";
        std::filesystem::create_directories(m_folder);
        const std::string store = (m_folder / "sheets.mdb").string();
        std::filesystem::remove(store);
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(store));
        m_engine.m_nKind = MX_DBKIND_ACCESS;
        ASSERT_EQ(m_engine.Open(store, MX_DRIVER_ACCESS, false), 1);
        ASSERT_EQ(m_engine.CreateTable("sheets", {"ID", "도엽코드"}, {"long", "string"}), 1);
        ASSERT_EQ(m_engine.InsertEmptyRecord("sheets", m_frames[0]), 1);
        ASSERT_EQ(m_engine.UpdateValue("sheets", "도엽코드", "371", m_frames[0]), 1);

        m_dialog.SetDataSet(&m_data);
        m_dialog.SetAttributeEngine(&m_engine);
        m_dialog.OnInitDialog();
    }

    void TearDown() override
    {
        m_engine.Close();
        CFrameworkDatabaseTest::TearDown();
    }

    void Execute(const char* organisation, const char* layer)
    {
        MXFindControl<QLineEdit>(&m_dialog, 1490)->setText(organisation);
        MXFindControl<QLineEdit>(&m_dialog, 1003)->setText(layer);
        MXFindControl<QPushButton>(&m_dialog, 1)->click();
    }

    // The UFIDs of the geometry row and of the attribute row of the class.
    std::string Ufids(const char* geometry, const char* className, int nUGID)
    {
        CAdminConnection admin(m_hpolygonDb);
        const std::string id = std::to_string(nUGID);
        return admin.Value(std::string("SELECT ufid FROM \"") + geometry + "\" WHERE ugid = $1", {id}) + " " +
               admin.Value(std::string("SELECT ufid FROM \"") + className + "\" WHERE setof_ugid = $1", {id});
    }

    std::filesystem::path m_folder;
    CMXVectorEngine m_data;
    CMXDBEngine m_engine;
    std::vector<int> m_frames;
    CMXFWDInsertUFIDDlg m_dialog{nullptr};
};

TEST_F(InsertUFIDDlgTest, FeaturesInsideAFrameGetTheirUFIDInBothRows)
{
    Execute("12", "INDEX5000");
    const auto expect = [](const char* code, int nUGID) {
        const std::string ufid = MXFWDComposeIndexUFID("12", "371", code, nUGID).value();
        return ufid + " " + ufid;
    };
    EXPECT_EQ(Ufids("면객체", "도로경계", 42), expect("A001", 42));
    // The building's own class gets its UFID although no code is listed for it.
    EXPECT_EQ(Ufids("면객체", "건물경계", 9), expect("", 9));
    EXPECT_EQ(Ufids("선객체", "도로중심선", 7), expect("A002", 7));
    EXPECT_EQ(Ufids("점객체", "기준점", 5), expect("H002", 5));
    // Only lines wholly inside a frame; nothing of the frame without a sheet code.
    CAdminConnection admin(m_hpolygonDb);
    EXPECT_EQ(admin.Value("SELECT ufid FROM \"선객체\" WHERE ugid = 8"), "OLD8");
    EXPECT_EQ(Ufids("선객체", "도로중심선", 11), "OLD11 OLD11");
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Entity ID : " + std::to_string(m_frames[1]) +
                                                               " 의 도곽에 대해서 도엽코드 속성이 존재하지 않습니다."});
    EXPECT_EQ(m_dialog.m_nUpdated, 4);
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
}

TEST_F(InsertUFIDDlgTest, AMissingLayerOrAWideSheetCodeChangesNothing)
{
    Execute("12", "index");
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"입력하신 SystemLayer가 존재하지 않습니다!"});
    EXPECT_NE(m_dialog.result(), QDialog::Accepted);

    m_prompts.Clear();
    ASSERT_EQ(m_engine.UpdateValue("sheets", "도엽코드", "3710000001", m_frames[0]), 1);
    Execute("12", "index5000");
    ASSERT_EQ(m_prompts.ShownTexts().size(), 2u);
    EXPECT_EQ(m_prompts.ShownTexts()[0],
              "Entity ID : " + std::to_string(m_frames[0]) +
                  " 의 도곽의 도엽코드 \"3710000001\"가 9자를 넘어 UFID를 만들 수 없습니다.");
    EXPECT_EQ(Ufids("면객체", "도로경계", 42), "OLD42 OLD42");
}

} // namespace
