/*
 * Drives the feature extraction dialog against a real test database and checks which rows end up
 * as entities in a vector data set. The fixture stores a handful of features, connects the client
 * and hands the dialog a data set. Each test then picks a mode, fills controls by their numeric
 * ID, calls OnOK and looks at the dialog result, the recorded prompts and the layers. OnOK blocks
 * until the extraction ends, so whatever has to happen in a window opened meanwhile is queued on a
 * Qt timer beforehand.
 */
#include "FrameworkServerTest.h"

#include "Control/MXDialogUtil.h"
#include "FrameworkData/ui/MXFWDExtractFeaturesDlg.h"
#include "Platform/Profile.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

using namespace FrameworkServerTest;

namespace {

// Acts on the Extract Image dialog once it runs (the progress window is up as well).
void WhenImageDialog(std::function<void(QWidget*)> act)
{
    // The zero-delay timer fires from whichever event loop is running, so this has to be called
    // before the OnOK that opens the window. If the window is not up yet, the function queues
    // itself again with its own copy of act. The title is compared because other top-level windows
    // may be visible at the same moment.
    QTimer::singleShot(0, [act] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == "Extract Image...") {
                act(window);
                return;
            }
        WhenImageDialog(act);
    });
}

// A layer that does not exist gives an empty set, the same as a layer without entities, so tests
// that care about the layer itself look it up separately. Repeated UFIDs collapse in a set, which
// is why GetEntityCount is checked as well.
std::set<std::string> EntitiesOn(const CMXVectorEngine& dataSet, const char* layerName)
{
    std::set<std::string> ufids;
    if (const CMXSystemLayer* layer = dataSet.FindSystemLayerByName(layerName))
        for (const CMXEntity* entity : layer->m_mxEntityList)
            ufids.insert(entity->m_strUFID);
    return ufids;
}

// The features are placed so that each filter splits them: three lie near the origin with UFIDs
// ending in -IN, and A-FAR lies around (1000, 1000). Only the two areas have attribute rows, so
// SQL on 도로경계 can find A-IN and A-FAR.
class ExtractFeaturesDlgTest : public CFrameworkDatabaseTest
{
protected:
    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        CAdminConnection admin(m_hpolygonDb);
        const char* rows[] = {
            "INSERT INTO \"면객체\" VALUES (1, 'A-IN', '도로경계', "
            "ST_GeomFromText('POLYGON((10 10,20 10,20 20,10 20,10 10))'))",
            "INSERT INTO \"면객체\" VALUES (2, 'A-FAR', '도로경계', "
            "ST_GeomFromText('POLYGON((1000 1000,1010 1000,1010 1010,1000 1010,1000 1000))'))",
            "INSERT INTO \"선객체\" VALUES (3, 'L-IN', '도로중심선', ST_GeomFromText('LINESTRING(10 50,20 50)'))",
            "INSERT INTO \"점객체\" VALUES (4, 'P-IN', '기준점', ST_GeomFromText('POINT(5 5)'))",
            "INSERT INTO \"도로경계\" (setof_ugid, ufid, name, kind) VALUES (1, 'A-IN', 'a', '1'), (2, 'A-FAR', "
            "'b', '2')",
        };
        for (const char* row : rows) {
            // A successful INSERT returns no rows, so anything in the result is taken as the error
            // text and printed.
            const auto result = admin.Query(row);
            ASSERT_TRUE(result.empty()) << result.front();
        }
        ASSERT_TRUE(Connect(m_hpolygonDb));
        m_dataSet.EnsureDefaultLayer();
        m_dialog = std::make_unique<CMXFWDExtractFeaturesDlg>(nullptr);
        m_dialog->SetDataSet(&m_dataSet);
        m_dialog->OnInitDialog();
    }

    // Replaces the earlier selection instead of adding to it. A name that is not in the list is
    // passed over silently, so a misspelt category shows up only as an empty selection.
    void Choose(std::initializer_list<const char*> categories)
    {
        auto* list = MXFindControl<QTreeWidget>(m_dialog.get(), 1315);
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            for (const char* category : categories)
                if (list->topLevelItem(i)->text(0) == QString::fromUtf8(category))
                    list->topLevelItem(i)->setSelected(true);
    }
    // The same helper serves plain edits and editable combo boxes: the lookup as QLineEdit yields
    // null for a combo box, and the second branch then sets its edit text, which need not be one
    // of the listed items.
    void Type(int id, const char* text)
    {
        if (auto* edit = MXFindControl<QLineEdit>(m_dialog.get(), id))
            edit->setText(QString::fromUtf8(text));
        else
            MXFindControl<QComboBox>(m_dialog.get(), id)->setEditText(QString::fromUtf8(text));
    }
    // The result survives from one OnOK to the next, so a test that runs the dialog again calls
    // setResult(0) first; otherwise an earlier acceptance would satisfy this check.
    bool Closed() const { return m_dialog->result() == QDialog::Accepted; }

    // Declared before the dialog so that it is destroyed after it, since the dialog is given its
    // address.
    CMXVectorEngine m_dataSet;
    std::unique_ptr<CMXFWDExtractFeaturesDlg> m_dialog;
};

TEST_F(ExtractFeaturesDlgTest, ChosenCategoriesBecomeLayers)
{
    m_dialog->OnMode(1);
    EXPECT_TRUE(MXFindControl(m_dialog.get(), 1315)->isEnabled());
    EXPECT_FALSE(MXFindControl(m_dialog.get(), 1344)->isEnabled());
    // With nothing selected the dialog asks for a selection but still closes as accepted, and no
    // entity is read.
    m_dialog->OnOK();
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"Extract할 항목을 선택하여 주십시오."}));
    EXPECT_TRUE(Closed());
    EXPECT_EQ(m_dataSet.GetEntityCount(), 0);

    m_dialog->setResult(0);
    // The expected three are A-IN, A-FAR and L-IN, all in classes of 교통. P-IN has the class 기준점,
    // which 측량기준점 does not bring in.
    Choose({"교통", "측량기준점"});
    m_prompts.Clear();
    m_dialog->OnOK();
    EXPECT_TRUE(Closed());
    // The operator is told what was read.
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"객체 3개를 읽었습니다."}));
    const CMXUserLayer* traffic = m_dataSet.FindUserLayerByName("교통");
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(EntitiesOn(m_dataSet, "도로경계"), (std::set<std::string>{"A-IN", "A-FAR"}));
    EXPECT_EQ(EntitiesOn(m_dataSet, "도로중심선"), (std::set<std::string>{"L-IN"}));
    EXPECT_EQ(m_dataSet.FindSystemLayerByName("도로경계")->m_pUserLayer, traffic);
    EXPECT_TRUE(m_dataSet.FindSystemLayerByName("도로경계")->IsFillPolygon());
    // A category without classes is its own class.
    EXPECT_NE(m_dataSet.FindSystemLayerByName("측량기준점"), nullptr);
    m_dialog->setResult(0);
    Choose({"행정"});
    m_dialog->OnOK();
    // A category that yields no entities still gets its layer, and the three entities of the
    // previous run stay in the data set.
    EXPECT_NE(m_dataSet.FindSystemLayerByName("행정"), nullptr);
    EXPECT_EQ(m_dataSet.GetEntityCount(), 3);
}

TEST_F(ExtractFeaturesDlgTest, MapNumberAndLocation)
{
    m_dialog->OnMode(2);
    Type(1003, "-IN");
    m_dialog->OnOK();
    EXPECT_TRUE(Closed());
    // The text is matched inside the UFID, not from its start: -IN finds A-IN, L-IN and P-IN,
    // which makes three, and leaves out A-FAR.
    EXPECT_EQ(EntitiesOn(m_dataSet, "도로경계"), (std::set<std::string>{"A-IN"}));
    EXPECT_EQ(m_dataSet.GetEntityCount(), 3);

    // A fresh data set keeps the three entities read above out of the counts that follow.
    CMXVectorEngine second;
    second.EnsureDefaultLayer();
    m_dialog->SetDataSet(&second);
    m_dialog->OnMode(3);
    EXPECT_TRUE(MXFindControl(m_dialog.get(), 1007)->isEnabled());
    Type(1007, "900");
    Type(1008, "900");
    Type(1009, "2000");
    Type(1010, "not a number"); // counts as 0: nothing above y 900 then
    m_dialog->OnOK();
    EXPECT_EQ(second.GetEntityCount(), 0);
    Type(1010, "2000");
    m_dialog->OnOK();
    // A-FAR spans 1000 to 1010 on both axes and so lies within 900 to 2000. The -IN still typed in
    // 1003 would exclude it, which shows that this mode ignores the map number.
    EXPECT_EQ(EntitiesOn(second, "도로경계"), (std::set<std::string>{"A-FAR"}));
}

TEST_F(ExtractFeaturesDlgTest, EasyAndTypedSql)
{
    m_dialog->OnMode(4);
    EXPECT_TRUE(MXFindControl(m_dialog.get(), 1226)->isEnabled());
    Type(1226, "도로경계");
    Type(1227, "name");
    Type(1228, "=");
    Type(1006, "a");
    m_dialog->OnOK();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(m_dialog->m_strSQL, "select * from 도로경계 where name = 'a'");
    EXPECT_EQ(EntitiesOn(m_dataSet, "도로경계"), (std::set<std::string>{"A-IN"}));

    // A quote in the value stays inside the literal.
    m_dialog->setResult(0);
    Type(1006, "x' or 'y' = 'y");
    m_dialog->OnOK();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(m_dialog->m_strSQL, "select * from 도로경계 where name = 'x'' or ''y'' = ''y'");
    // With its quotes doubled the whole value is one literal that equals no name, so nothing is
    // added and only A-IN from the first query remains. Had the quote ended the literal, the
    // condition would have been true for both rows.
    EXPECT_EQ(m_dataSet.GetEntityCount(), 1);

    // Statements that fail or are no query: the message, and the dialog stays open.
    m_dialog->OnMode(5);
    // The server's reason follows, when there is one.
    const std::pair<const char*, const char*> failing[] = {
        {"select * from 도로경계 where nosuchcolumn = 1", "Invalid SQL statement\nERROR:  column \"nosuchcolumn\""},
        {"delete from 도로경계 where name = 'a'", "Invalid SQL statement"},
        {"select * from 없는표 where 1 = 1", "Invalid SQL statement\nno such class: 없는표"},
    };
    for (const auto& [typed, message] : failing) {
        SCOPED_TRACE(typed);
        m_prompts.Clear();
        m_dialog->setResult(0);
        Type(1344, typed);
        m_dialog->OnOK();
        EXPECT_FALSE(Closed());
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        // Only the start of the message is compared, because the rest of the server's error text
        // follows it.
        EXPECT_EQ(m_prompts.ShownTexts()[0].rfind(message, 0), 0u) << m_prompts.ShownTexts()[0];
    }
    EXPECT_EQ(m_dataSet.GetEntityCount(), 1);
    CAdminConnection admin(m_hpolygonDb);
    // The typed DELETE must not have reached the table: both attribute rows are still there.
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"도로경계\""), "2");

    // The typed query, limited by the corners still filled in from Location.
    m_dialog->OnMode(3);
    Type(1007, "900");
    Type(1008, "900");
    Type(1009, "2000");
    Type(1010, "2000");
    m_dialog->OnMode(5);
    Type(1344, "select * from 도로경계 where kind <> ''");
    m_dialog->setResult(0);
    m_dialog->OnOK();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(EntitiesOn(m_dataSet, "도로경계"), (std::set<std::string>{"A-IN", "A-FAR"}));
    // Both rows have a non-empty kind, but the corners let only A-FAR through. A-IN is still there
    // from the first query, so the total is 1 + 1 = 2.
    EXPECT_EQ(m_dataSet.GetEntityCount(), 2);
}

TEST_F(ExtractFeaturesDlgTest, ImagesAreOfferedForExport)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kartovia_extract_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The length is given because the text holds a zero byte; without it the string would end
    // after the first three characters instead of holding all nine.
    std::ofstream(dir / "in.tif", std::ios::binary) << std::string("II*\0image", 9);
    CMXSpatialDB db;
    ASSERT_TRUE(db.InsertImage("위성및항공영상", "photo", 0, (dir / "in.tif").string()));
    ASSERT_TRUE(db.CommitTransaction());
    const std::vector<std::string> ufids = db.GetUFIDs("위성및항공영상");
    ASSERT_EQ(ufids.size(), 1u);

    // Starts at -1 so that a callback that never ran can be told from a window that listed no
    // images.
    int rows = -1;
    // Capturing by reference works because OnOK returns only after the image window has closed,
    // while these locals still exist. The path edit 1002 stays disabled until the check box is
    // clicked, so the click comes first.
    WhenImageDialog([&](QWidget* images) {
        rows = MXFindControl<QTreeWidget>(images, 1342)->topLevelItemCount();
        EXPECT_FALSE(MXFindControl(images, 1002)->isEnabled());
        MXFindControl<QCheckBox>(images, 1075)->click();
        EXPECT_TRUE(MXFindControl(images, 1002)->isEnabled());
        MXFindControl<QLineEdit>(images, 1002)->setText(QString::fromStdString((dir / "out").string()));
        MXFindControl<QPushButton>(images, 1)->click();
    });
    m_dialog->OnMode(1);
    Choose({"위성및항공영상"});
    m_dialog->OnOK();
    EXPECT_EQ(rows, 1);
    // The typed path has no extension; the export appends _0.tif for the single image.
    EXPECT_TRUE(std::filesystem::exists(dir / "out_0.tif"));
    EXPECT_NE(m_dataSet.FindUserLayerByName("위성및항공영상"), nullptr);
    EXPECT_EQ(m_dataSet.GetEntityCount(), 0);
    std::filesystem::remove_all(dir);
}

TEST_F(ExtractFeaturesDlgTest, SkippedRowsAndTheServersRefusalAreReported)
{
    CAdminConnection admin(m_hpolygonDb);
    // The column is first loosened to any geometry and to NULL so that the odd rows can be stored
    // beside the polygons. Revoking SELECT on the point table makes one read fail while the others
    // go on.
    for (const char* sql :
         {"ALTER TABLE \"면객체\" ALTER COLUMN boundary TYPE geometry, ALTER COLUMN boundary DROP NOT NULL",
          "INSERT INTO \"면객체\" VALUES (10, 'A-EMPTY', '도로경계', 'POLYGON EMPTY'), (11, 'A-NULL', '도로경계', "
          "NULL), (12, 'A-MULTI', '도로경계', 'MULTIPOLYGON(((1 1,2 1,2 2,1 1)))')",
          "REVOKE SELECT ON \"점객체\" FROM fwd_operator"})
        ASSERT_EQ(admin.Query(sql), std::vector<std::string>{}) << sql;
    // Mode 0 takes in the image category too, so the image window opens and has to be dismissed,
    // or OnOK would not return.
    WhenImageDialog([](QWidget* images) { MXFindControl<QPushButton>(images, 2)->click(); });
    m_dialog->OnMode(0);
    m_dialog->OnOK();
    EXPECT_TRUE(Closed());
    // What could be read was read; the rest is counted by reason, the refusal named.
    EXPECT_EQ(EntitiesOn(m_dataSet, "도로경계"), (std::set<std::string>{"A-IN", "A-FAR"}));
    ASSERT_FALSE(m_prompts.Shown().empty());
    const auto& report = m_prompts.Shown().back();
    EXPECT_EQ(report.caption, "Extract Features");
    // Read are A-IN, A-FAR and L-IN; P-IN is in the table the server refuses. The three added rows
    // are skipped for one reason each.
    EXPECT_EQ(report.text.rfind("객체 3개를 읽었습니다.\n건너뛴 행 3개: 도형 없음(NULL) 1개, 빈 도형(EMPTY) 1개, "
                                "다중 도형(MULTI) 1개\n서버 오류: ERROR:  permission denied for table 점객체",
                                0),
              0u)
        << report.text;
}

TEST_F(ExtractFeaturesDlgTest, AMapNumberOrLocationExtractionTheServerHoldsUpEndsOnCancel)
{
    // Long enough that only Cancel ends the wait for the lock.
    MXProfile::WriteProfileInt("Framework", "LockTimeout", 120);
    struct Restore
    {
        // A destructor does this because a failing ASSERT returns from the test at once, and the
        // long timeout would otherwise stay in the profile for later tests.
        ~Restore() { MXProfile::RemoveProfileValue("Framework", "LockTimeout"); }
    } restore;
    const struct
    {
        const char* what;
        int nMode;
        bool bStopBackend;
        // Points are read before lines and lines before areas. With the line table locked P-IN has
        // already arrived; with the backend stopped nothing has.
        std::set<std::string> read; // what was read before the held-up table
    } cases[] = {
        {"map number, the line table locked by another operator", 2, false, {"P-IN"}},
        {"location, the backend stopped", 3, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts on a new connection, so the process ID looked up next belongs to the
        // backend that will serve this round.
        ASSERT_TRUE(Connect(m_hpolygonDb));
        const std::string pid =
            CAdminConnection("postgres")
                .Value("SELECT pid FROM pg_stat_activity WHERE datname = $1 AND application_name = 'Kartovia 2.2'",
                       {m_hpolygonDb});
        // Value gives this text when the query finds no row, and std::stoi below needs digits.
        ASSERT_NE(pid, "(no row)");
        CAdminConnection other(m_hpolygonDb);
        if (c.bStopBackend) {
            // A stopped process cannot act on a cancel request either, so the client has to give
            // up the wait by itself. The signal reaches the backend only when the server runs on
            // the same machine.
            ASSERT_EQ(::kill(std::stoi(pid), SIGSTOP), 0);
        } else {
            other.Query("BEGIN");
            // This lock mode conflicts even with a plain SELECT, and it is held until the ROLLBACK
            // below because the transaction stays open.
            other.Query("LOCK TABLE \"선객체\" IN ACCESS EXCLUSIVE MODE");
        }
        CMXVectorEngine dataSet;
        dataSet.EnsureDefaultLayer();
        m_dialog->SetDataSet(&dataSet);
        m_dialog->setResult(0);
        m_dialog->OnMode(c.nMode);
        // The controls of both modes are filled in every round. All three -IN features lie within
        // 0 to 100, so only the hold-up can keep them out.
        Type(1003, "-IN");
        for (const int id : {1007, 1008})
            Type(id, "0");
        for (const int id : {1009, 1010})
            Type(id, "100");
        // The operator presses Cancel on the progress window while the server holds the read.
        bool bWindowShown = false;
        // The shot can fire during OnOK only if the wait keeps processing events, so the flag also
        // proves that the window stays responsive.
        QTimer::singleShot(1500, [&bWindowShown] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowTitle() == "Extract Features") {
                    bWindowShown = true;
                    MXFindControl<QPushButton>(window, 2)->click();
                }
        });
        m_prompts.Clear();
        const auto start = std::chrono::steady_clock::now();
        m_dialog->OnOK();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The backend or the lock is released before the checks, so that a failing ASSERT cannot
        // leave the server held up.
        if (c.bStopBackend)
            ::kill(std::stoi(pid), SIGCONT);
        else
            other.Query("ROLLBACK");
        EXPECT_TRUE(bWindowShown);
        // Far below the lock timeout of 120 set above, so a wait that ended by timeout would fail
        // here.
        EXPECT_LT(seconds, 10.0);
        EXPECT_EQ(EntitiesOn(dataSet, "기준점"), c.read);
        EXPECT_TRUE(EntitiesOn(dataSet, "도로중심선").empty());
        EXPECT_TRUE(EntitiesOn(dataSet, "도로경계").empty());
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        EXPECT_NE(m_prompts.ShownTexts()[0].find("취소"), std::string::npos) << m_prompts.ShownTexts()[0];
        // The dialog holds the address of this round's data set, which ends with the loop body, so
        // it is pointed back at the fixture's.
        m_dialog->SetDataSet(&m_dataSet);
    }
    // Once the server answers again, the same extraction reads all three tables.
    ASSERT_TRUE(Connect(m_hpolygonDb));
    m_dialog->OnMode(2);
    m_dialog->OnOK();
    // The -IN typed in the loop is still in 1003, so A-IN, L-IN and P-IN are read. The cancelled
    // rounds wrote to their own data sets and add nothing here.
    EXPECT_EQ(m_dataSet.GetEntityCount(), 3);
}

} // namespace
