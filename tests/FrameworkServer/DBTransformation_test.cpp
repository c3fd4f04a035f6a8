#include "FrameworkServerTest.h"

#include "Control/MXDialogUtil.h"
#include "FrameworkData/ui/MXFWDTransDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace FrameworkServerTest;

namespace {

const std::string kHeader = MX_FWD_TRANS_TABLE_HEADER;

std::string Describe(const std::vector<CMXFWDTransTable>& tables)
{
    std::string text;
    for (const CMXFWDTransTable& table : tables) {
        text += table.m_strName + ":";
        for (const MXFWDTransColumn& column : table.m_ColumnList)
            text += " " + column.name + "=" + std::to_string(column.nType);
        text += ";";
    }
    return text;
}

TEST(TransformationTable, TokensFromTheFortyNinthByteAndFaultyTablesRejected)
{
    struct Case
    {
        std::string text;
        bool bRead;
        const char* tables;
    };
    const Case cases[] = {
        {kHeader + "\r\n면객체,2\r\nugid:integer\r\nboundary:HPolygon\r\n점객체 1 location\tpoint", true,
         "면객체: ugid=1 boundary=2048;점객체: location=256;"},
        // Reading starts at the 49th byte: a token right after the header loses its first
        // character.
        {kHeader + "Xt,1,a:double,b", false, ""},
        {kHeader + "Xt,1,a:double", true, "t: a=2;"},
        {kHeader + "\nt,3,a:string,b:polyline,c:polygon", true, "t: a=4 b=512 c=1024;"},
        {kHeader + "\nt,0", false, ""},
        {kHeader + "\nt", false, ""},
        {kHeader + "\nt,1,a:text", false, ""},
        {"## Mirox Framework Data Insert Table ##\nt,1,a:string", false, ""},
    };
    for (const Case& c : cases) {
        std::vector<CMXFWDTransTable> tables;
        EXPECT_EQ(MXFWDParseTransTable(c.text, tables), c.bRead) << c.text;
        EXPECT_EQ(Describe(tables), c.tables) << c.text;
    }
}

// A column count is compared with the column pairs left without any arithmetic that can
// wrap: a count near the largest number, or of more digits than any number holds, is
// refused with the line it stands on and why, and the tables of earlier loads are kept
// by the parser (the dialog forgets them).
TEST(TransformationTable, CountsAreCheckedWithoutOverflowAndRefusalsNameLineAndCause)
{
    struct Case
    {
        std::string text;
        int nLine;
        const char* reason;
    };
    const Case cases[] = {
        {kHeader + "\nt,9223372036854775807\n", 2,
         "테이블 t의 열 개수 9223372036854775807만큼 열 정의가 없습니다 (남은 정의 0개)."},
        {kHeader + "\nt,18446744073709551617\na:string\n", 2,
         "테이블 t의 열 개수 18446744073709551617만큼 열 정의가 없습니다 (남은 정의 1개)."},
        {kHeader + "\nt,000000000000000000000000002\na:string\nb:double\nu,2\nc:point\n", 5,
         "테이블 u의 열 개수 2만큼 열 정의가 없습니다 (남은 정의 1개)."},
        {kHeader + "\nt,4611686018427387904,a:string,b:double", 2, "테이블 t의 열 개수 4611686018427387904만큼"},
        {kHeader + "\nt,-1,a:string", 2, "테이블 t의 열 개수 \"-1\"이(가) 1 이상의 수가 아닙니다."},
        {kHeader + "\nt,0", 2, "테이블 t의 열 개수 \"0\"이(가) 1 이상의 수가 아닙니다."},
        {kHeader + "\nt,2x", 2, "테이블 t의 열 개수 \"2x\"이(가) 1 이상의 수가 아닙니다."},
        {kHeader + "\r\n\r\nt,1\r\na:text", 4, "열 a의 형식 \"text\"을(를) 알 수 없습니다."},
        {kHeader + "\nt", 2, "테이블 t의 열 개수가 없습니다."},
        {"## Mirox Framework Data Insert Table ##\nt,1,a:string", 1, "첫 줄이 \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<CMXFWDTransTable> tables(1);
        tables[0].m_strName = "earlier";
        MXFWDTransTableError error;
        EXPECT_FALSE(MXFWDParseTransTable(c.text, tables, &error));
        EXPECT_EQ(Describe(tables), "earlier:;");
        EXPECT_EQ(error.nLine, c.nLine);
        EXPECT_EQ(error.reason.rfind(c.reason, 0), 0u) << error.reason;
    }

    // The dialog's message names the file, the line and the cause.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kartovia_tbl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "crash.tbl").string();
    std::ofstream(path, std::ios::binary) << cases[0].text;
    ASSERT_EQ(std::filesystem::file_size(path), 70u);
    CMXFWDTransDlg dialog(nullptr);
    std::string why;
    EXPECT_FALSE(dialog.LoadTable(path, &why));
    EXPECT_EQ(why, path + " 2번째 줄: " + cases[0].reason);
    EXPECT_TRUE(dialog.m_tables.empty());
    std::filesystem::remove_all(folder);
}

// Input: the hpolygon template with an area with a hole (UGID 7), a line (8) and a point
// (9), and attribute rows of 도로경계 with a NULL and an empty text. Output: another
// database whose counter stands at 500 and which already holds UGID 509, so the line's
// copy is refused. The transformation is a TM to TM shift by (100, 100000).
class DBTransformationTest : public CFrameworkDatabaseTest
{
protected:
    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        {
            CAdminConnection admin("postgres");
            m_outputDb = NewDatabase(admin, "framework_hpolygon");
        }
        CAdminConnection input(m_hpolygonDb);
        for (const char* row : {
                 "INSERT INTO \"면객체\" VALUES (7, 'A7', '도로경계', ST_GeomFromText('POLYGON((200000 500000,"
                 "200010 500000,200010 500010,200000 500010,200000 500000),(200002 500002,200003 500002,200003 "
                 "500003,200002 500002))'))",
                 "INSERT INTO \"선객체\" VALUES (8, 'L8', '도로중심선', ST_GeomFromText('LINESTRING(200000.004 "
                 "500000,200001 500001)'))",
                 "INSERT INTO \"점객체\" VALUES (9, 'P9', '기준점', ST_GeomFromText('POINT(200005 500005)'))",
                 "INSERT INTO \"도로경계\" (setof_ugid, ufid, name, kind) VALUES (7, 'A7', NULL, ''), (3, 'X3', "
                 "'it''s', 'k')",
             }) {
            const auto result = input.Query(row);
            ASSERT_TRUE(result.empty()) << result.front();
        }
        CAdminConnection output(m_outputDb);
        output.Query("UPDATE framework_info SET soid = 500");
        ASSERT_TRUE(output
                        .Query("INSERT INTO \"선객체\" VALUES (509, 'TAKEN', '도로중심선', "
                               "ST_GeomFromText('LINESTRING(0 0,1 1)'))")
                        .empty());

        m_folder = std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "transform";
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        ASSERT_TRUE(m_shift.CreateInstance(COORDAL_LIBRARY_PATH, CLSID_Transformation)) << m_shift.ErrorText();
        ASSERT_EQ(m_shift->SetParameter(4, MX_COORD_TM, 127, 38, 200000, 500000, 1, 0, 4, MX_COORD_TM, 127, 38, 200100,
                                        600000, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0),
                  S_OK);
        const std::string table = kHeader + "\r\n면객체,4\r\nugid:integer\r\nufid:string\r\nclass_name:string\r\n"
                                            "boundary:hpolygon\r\n선객체,4\r\nUGID:integer\r\nufid:string\r\n"
                                            "class_name:string\r\npath:polyline\r\n점객체,4\r\nugid:integer\r\n"
                                            "ufid:string\r\nclass_name:string\r\nlocation:point\r\n도로경계,4\r\n"
                                            "setof_ugid:integer\r\nufid:string\r\nname:string\r\nkind:string\r\n";
        m_tablePath = (m_folder / "copy.tbl").string();
        std::ofstream(m_tablePath, std::ios::binary) << table;
    }

    std::string m_outputDb;
    std::filesystem::path m_folder;
    std::string m_tablePath;
    CMXTransformationClient m_shift;
};

TEST_F(DBTransformationTest, TheDialogCopiesShiftedRowsAndLogsTheRefusedOne)
{
    CMXFWDTransDlg dialog(nullptr);
    dialog.m_strErrorFolder = m_folder.string();
    dialog.OnInitDialog();
    EXPECT_FALSE(MXFindControl(&dialog, 1)->isEnabled());
    ASSERT_TRUE(dialog.LoadTable(m_tablePath));
    dialog.SetTransformation(std::move(m_shift));
    EXPECT_TRUE(MXFindControl(&dialog, 1)->isEnabled());
    const auto type = [&](int id, const std::string& text) {
        MXFindControl<QLineEdit>(&dialog, id)->setText(QString::fromStdString(text));
    };
    type(1501, m_hpolygonDb);
    type(1506, kClientUser);
    type(1507, ClientPassword());
    type(1500, m_outputDb);
    type(1006, kClientUser);
    type(1005, ClientPassword());
    MXFindControl<QPushButton>(&dialog, 1)->click();
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(m_prompts.ShownTexts()[0], "1 개의 레코드를 입력하지 못하였습니다. 오류 내용은 다음 파일에 있습니다.\n" +
                                             (m_folder / "선객체.err").string());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    CAdminConnection output(m_outputDb);
    // Shifted, rounded to two places; the hole kept; UGIDs moved past the counter.
    EXPECT_EQ(output.Query("SELECT ugid || ' ' || ufid || ' ' || ST_AsText(boundary) FROM \"면객체\""),
              std::vector<std::string>{"508 A7 POLYGON((200100 600000,200110 600000,200110 600010,200100 "
                                       "600010,200100 600000),(200102 600002,200103 600002,200103 600003,200102 "
                                       "600002))"});
    EXPECT_EQ(output.Query("SELECT ugid || ' ' || ST_AsText(location) FROM \"점객체\""),
              std::vector<std::string>{"510 POINT(200105 600005)"});
    EXPECT_EQ(output.Query("SELECT ufid FROM \"선객체\""), std::vector<std::string>{"TAKEN"});
    // NULL stays NULL and an empty text becomes NULL; quotes go through as they are.
    EXPECT_EQ(output.Query("SELECT concat_ws(' ', setof_ugid, ufid, coalesce(name, 'null'), coalesce(kind, 'null')) "
                           "FROM \"도로경계\" ORDER BY setof_ugid"),
              (std::vector<std::string>{"504 X3 it's k", "508 A7 null null"}));
    // The counter covers every UGID the output now holds.
    EXPECT_EQ(output.Value("SELECT soid FROM framework_info"), "510");

    std::ifstream in(m_folder / "선객체.err", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("duplicate key"), std::string::npos) << log;
    EXPECT_NE(log.find(" - Error at charactor 0 in query : INSERT INTO \"선객체\""), std::string::npos) << log;
    EXPECT_NE(log.find("'509'"), std::string::npos) << log;
    EXPECT_NE(log.find("LINESTRING(200100.00 600000.00,200101.00 600001.00)"), std::string::npos) << log;
    EXPECT_EQ(log.find(ClientPassword()), std::string::npos);
}

TEST_F(DBTransformationTest, WrongLoginsAndEmptyServersStopBeforeCopying)
{
    CMXFWDTransDlg dialog(nullptr);
    dialog.OnInitDialog();
    ASSERT_TRUE(dialog.LoadTable(m_tablePath));
    dialog.SetTransformation(std::move(m_shift));
    const auto run = [&](const std::string& input, const std::string& output, const std::string& outputPassword) {
        m_prompts.Clear();
        MXFindControl<QLineEdit>(&dialog, 1501)->setText(QString::fromStdString(input));
        MXFindControl<QLineEdit>(&dialog, 1506)->setText(kClientUser);
        MXFindControl<QLineEdit>(&dialog, 1507)->setText(QString::fromStdString(ClientPassword()));
        MXFindControl<QLineEdit>(&dialog, 1500)->setText(QString::fromStdString(output));
        MXFindControl<QLineEdit>(&dialog, 1006)->setText(kClientUser);
        MXFindControl<QLineEdit>(&dialog, 1005)->setText(QString::fromStdString(outputPassword));
        MXFindControl<QPushButton>(&dialog, 1)->click();
        const auto shown = m_prompts.ShownTexts();
        return shown.empty() ? std::string() : shown[0].substr(0, shown[0].find('\n'));
    };
    EXPECT_EQ(run("", m_outputDb, ClientPassword()), "원본 데이터베이스 서버를 입력하지 않았습니다.");
    EXPECT_EQ(run(m_hpolygonDb, "(null)", ClientPassword()), "대상 데이터베이스 서버를 입력하지 않았습니다.");
    // Each database checks its own login.
    EXPECT_EQ(run(m_hpolygonDb, m_outputDb, "wrong"), "Target Database Connect Error");
    EXPECT_EQ(run("no_such_database", m_outputDb, ClientPassword()), "원본 데이터베이스를 열 수 없습니다.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    CAdminConnection output(m_outputDb);
    EXPECT_EQ(output.Value("SELECT count(*) FROM \"면객체\""), "0");
}

// Presses Cancel once the copy has asked a given number of times.
class CCancelAfter : public CMXNoProgress
{
public:
    explicit CCancelAfter(int nChecks) : m_nLeft(nChecks) {}
    bool CheckCancelButton() override { return --m_nLeft < 0; }

private:
    int m_nLeft;
};

// Presses Cancel once the copy has stepped past a given number of rows (questions asked
// while a statement waits do not count).
class CCancelAfterRows : public CMXNoProgress
{
public:
    explicit CCancelAfterRows(int nRows) : m_nRows(nRows) {}
    void OffsetPos(int nDelta) override { m_nDone += nDelta; }
    bool CheckCancelButton() override { return m_nDone >= m_nRows; }

private:
    int m_nRows;
    int m_nDone = 0;
};

TEST_F(DBTransformationTest, ARunCutShortAndRunAgainCopiesEachRowOnceWithOneUGIDPerFeature)
{
    CAdminConnection output(m_outputDb);
    output.Query("DELETE FROM \"선객체\"");
    std::vector<CMXFWDTransTable> tables;
    std::ifstream in(m_tablePath, std::ios::binary);
    ASSERT_TRUE(MXFWDParseTransTable(std::string((std::istreambuf_iterator<char>(in)), {}), tables));
    const MXFWDTransServer input{m_hpolygonDb, kClientUser, ClientPassword()};
    const MXFWDTransServer target{m_outputDb, kClientUser, ClientPassword()};
    // The first run commits each row and is cancelled after two; the counter moves on.
    CMXFWDTransCopy first;
    first.m_nBatchRows = 1;
    first.m_strErrorFolder = m_folder.string();
    CCancelAfterRows cancel(2);
    ASSERT_EQ(first.Run(input, target, tables, *m_shift.Get(), &cancel), CMXFWDTransCopy::Cancelled);
    EXPECT_EQ(first.m_report.nWritten, 2);
    output.Query("UPDATE framework_info SET soid = soid + 40");

    CMXFWDTransCopy again;
    again.m_strErrorFolder = m_folder.string();
    ASSERT_EQ(again.Run(input, target, tables, *m_shift.Get()), CMXFWDTransCopy::Done) << again.m_strError;
    EXPECT_EQ(again.m_report.nSkipped, 2);
    EXPECT_EQ(again.m_report.nWritten, 3);
    // Each feature once, its geometry row and attribute row under one UGID.
    EXPECT_EQ(output.Query("SELECT ufid || ' ' || ugid FROM (SELECT ufid, ugid FROM \"면객체\" UNION ALL SELECT ufid, "
                           "ugid FROM \"선객체\" UNION ALL SELECT ufid, ugid FROM \"점객체\") AS g ORDER BY ufid"),
              (std::vector<std::string>{"A7 508", "L8 509", "P9 510"}));
    EXPECT_EQ(output.Query("SELECT ufid || ' ' || setof_ugid FROM \"도로경계\" ORDER BY ufid"),
              (std::vector<std::string>{"A7 508", "X3 504"}));
}

// Asks fn at its first question, then never cancels.
class CAtFirstQuestion : public CMXNoProgress
{
public:
    explicit CAtFirstQuestion(std::function<void()> fn) : m_fn(std::move(fn)) {}
    bool CheckCancelButton() override
    {
        if (m_fn)
            std::exchange(m_fn, nullptr)();
        return false;
    }

private:
    std::function<void()> m_fn;
};

TEST_F(DBTransformationTest, TheTargetsCounterIsTakenLockedAndAWaitForItIsCancelled)
{
    std::vector<CMXFWDTransTable> tables;
    std::ifstream in(m_tablePath, std::ios::binary);
    ASSERT_TRUE(MXFWDParseTransTable(std::string((std::istreambuf_iterator<char>(in)), {}), tables));
    const MXFWDTransServer input{m_hpolygonDb, kClientUser, ClientPassword()};
    const MXFWDTransServer target{m_outputDb, kClientUser, ClientPassword()};
    CAdminConnection output(m_outputDb);
    output.Query("DELETE FROM \"선객체\"");

    // Another operator holds the counter: the copy waits for it, and Cancel ends the wait.
    {
        CAdminConnection holder(m_outputDb);
        holder.Query("BEGIN");
        holder.Query("SELECT soid FROM framework_info FOR UPDATE");
        CMXFWDTransCopy copy;
        copy.m_strErrorFolder = m_folder.string();
        CCancelAfter cancel(5);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(copy.Run(input, target, tables, *m_shift.Get(), &cancel), CMXFWDTransCopy::Cancelled);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
        holder.Query("ROLLBACK");
        EXPECT_EQ(output.Value("SELECT count(*) FROM \"면객체\""), "0");
        EXPECT_EQ(output.Value("SELECT soid FROM framework_info"), "500");
    }

    // An operator who creates ten features on the target while the copy runs takes UGIDs
    // above every copied one. The operator is another client: the first question may come
    // while the copy still holds the counter (a wait on the server asks too), so the
    // operator's update goes from a thread of its own and waits its turn.
    std::string senderLast;
    std::thread senderThread;
    CAtFirstQuestion sender([&] {
        senderThread = std::thread([&] {
            senderLast =
                CAdminConnection(m_outputDb).Value("UPDATE framework_info SET soid = soid + 10 RETURNING soid");
        });
    });
    CMXFWDTransCopy copy;
    copy.m_strErrorFolder = m_folder.string();
    const auto result = copy.Run(input, target, tables, *m_shift.Get(), &sender);
    if (senderThread.joinable())
        senderThread.join();
    ASSERT_EQ(result, CMXFWDTransCopy::Done) << copy.m_strError;
    ASSERT_NE(senderLast, "");
    const long nSenderFirst = std::stol(senderLast) - 9;
    EXPECT_EQ(output.Value("SELECT max(ugid) FROM (SELECT ugid FROM \"면객체\" UNION ALL SELECT ugid FROM \"선객체\" "
                           "UNION ALL SELECT ugid FROM \"점객체\" UNION ALL SELECT setof_ugid FROM \"도로경계\") AS u"),
              "510");
    EXPECT_GT(nSenderFirst, 510);
    EXPECT_EQ(output.Value("SELECT soid FROM framework_info"), senderLast);
}

} // namespace
