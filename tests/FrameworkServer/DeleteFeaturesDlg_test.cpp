#include "FrameworkServerTest.h"

#include "Control/MXDialogUtil.h"
#include "FrameworkData/ui/MXFWDDeleteFeaturesDlg.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

using namespace FrameworkServerTest;

namespace {

// Stops the deletion at its first chance.
class CCancelAtOnce : public CMXNoProgress
{
public:
    bool CheckCancelButton() override { return true; }
};

// Three features of 교통 (UGIDs 1-3), one of 기준점 (UGID 4), two images with their files,
// and a counter left at 10, above every UGID: its fall is not the number deleted.
class DeleteFeaturesDlgTest : public CFrameworkDatabaseTest
{
protected:
    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        CAdminConnection admin(m_hpolygonDb);
        const char* rows[] = {
            "INSERT INTO \"선객체\" VALUES (1, 'R1', '도로경계', ST_GeomFromText('LINESTRING(0 0,1 1)')), "
            "(2, 'R2', '도로중심선', ST_GeomFromText('LINESTRING(0 0,2 1)'))",
            "INSERT INTO \"면객체\" VALUES (3, 'R3', '도로경계', "
            "ST_GeomFromText('POLYGON((0 0,4 0,4 4,0 4,0 0))'))",
            "INSERT INTO \"점객체\" VALUES (4, 'S4', '기준점', ST_GeomFromText('POINT(5 5)'))",
            "INSERT INTO \"도로경계\" (setof_ugid, ufid, name) VALUES (1, 'R1', 'a'), (3, 'R3', 'c')",
            "INSERT INTO \"도로중심선\" (setof_ugid, ufid, name) VALUES (2, 'R2', 'b')",
            "INSERT INTO \"기준점\" (setof_ugid, ufid, name) VALUES (4, 'S4', 'd')",
            "UPDATE framework_info SET soid = 10",
        };
        for (const char* row : rows) {
            const auto result = admin.Query(row);
            ASSERT_TRUE(result.empty()) << result.front();
        }
        ASSERT_TRUE(Connect(m_hpolygonDb));
        const std::filesystem::path image = std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "delete.tif";
        std::ofstream(image, std::ios::binary) << "II*";
        CMXSpatialDB db;
        ASSERT_TRUE(db.InsertImage("위성및항공영상", "one", 0, image.string()));
        ASSERT_TRUE(db.InsertImage("위성및항공영상", "two", 1, image.string()));
        ASSERT_TRUE(db.CommitTransaction());
        m_dialog.OnInitDialog();
    }

    // Presses "Delete" with the choice and (for the second one) the selected rows.
    void Delete(int nChoice, std::initializer_list<const char*> selected = {})
    {
        MXFindControl<QRadioButton>(&m_dialog, nChoice == 0 ? 1311 : 1312)->click();
        auto* list = MXFindControl<QTreeWidget>(&m_dialog, 1313);
        EXPECT_EQ(list->isEnabled(), nChoice == 1);
        for (const char* name : selected)
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0) == QString::fromUtf8(name))
                    list->topLevelItem(i)->setSelected(true);
        MXFindControl<QPushButton>(&m_dialog, 1)->click();
    }

    std::string Counts()
    {
        CAdminConnection admin(m_hpolygonDb);
        return admin.Value("SELECT concat((SELECT count(*) FROM \"선객체\"), (SELECT count(*) FROM \"면객체\"), "
                           "(SELECT count(*) FROM \"점객체\"), (SELECT count(*) FROM \"교통\"), "
                           "(SELECT count(*) FROM \"기준점\"), (SELECT count(*) FROM \"위성및항공영상\"), "
                           "(SELECT count(*) FROM pg_largeobject_metadata))");
    }

    CMXFWDDeleteFeaturesDlg m_dialog{nullptr};
};

TEST_F(DeleteFeaturesDlgTest, CommitsAndReportsTheRowsDropped)
{
    const auto list = MXFindControl<QTreeWidget>(&m_dialog, 1313);
    ASSERT_EQ(list->topLevelItemCount(), 8);
    // The image category is the one the images are stored under.
    EXPECT_EQ(list->topLevelItem(7)->text(0).toStdString(), "위성및항공영상");

    // Lines, areas, points, 교통 rows, 기준점 rows, images, image files.
    EXPECT_EQ(Counts(), "2113122");
    Delete(1, {"교통"});
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"총 3 개의 데이터를 삭제하였습니다."});
    EXPECT_EQ(Counts(), "0010122");
    CAdminConnection admin(m_hpolygonDb);
    EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), "4");

    // Every category: 기준점 belongs to 측량, which is not offered; the images go with
    // their files.
    m_prompts.Clear();
    Delete(0);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"총 2 개의 데이터를 삭제하였습니다."});
    EXPECT_EQ(Counts(), "0010100");
}

TEST_F(DeleteFeaturesDlgTest, CancelAbortsEverything)
{
    CCancelAtOnce cancel;
    m_dialog.m_pProgress = &cancel;
    Delete(0);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"삭제를 취소하였습니다."});
    EXPECT_EQ(Counts(), "2113122");
    CAdminConnection admin(m_hpolygonDb);
    EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), "10");

    // Selecting no class deletes nothing and says so.
    m_dialog.m_pProgress = nullptr;
    m_prompts.Clear();
    Delete(1);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"총 0 개의 데이터를 삭제하였습니다."});
    EXPECT_EQ(Counts(), "2113122");

    // A counter at 0 means an empty database: nothing is tried.
    admin.Query("UPDATE framework_info SET soid = 0");
    m_prompts.Clear();
    Delete(0);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"데이터가 없습니다..."});
    EXPECT_EQ(Counts(), "2113122");
}

} // namespace
