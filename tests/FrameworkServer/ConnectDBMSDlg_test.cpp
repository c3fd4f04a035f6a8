/*
 * Drives the database connection dialog without showing it: the tests fill its widgets, found by
 * object names such as "1570", and call its handlers directly. The prompts it raised, the state of
 * the shared connection and the server setting it stored are then compared with what is expected.
 * Three things outlive a dialog object: the connection behind CMXSpatialDB and
 * CMXFrameworkSession, the stored MXFrameworkServer setting, and environment variables such as
 * PGHOST, PGPORT and PGHOSTADDR. Steps inside a test therefore depend on the ones before them, and
 * tests that change the setting or the environment put them back at the end.
 */
#include "FrameworkServerTest.h"
#include "LoopbackServers.h"

#include "Control/MXDialogUtil.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "FrameworkData/ui/MXConnectDBMSDlg.h"
#include "Platform/Profile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <unistd.h>

using namespace FrameworkServerTest;

namespace {

// Adds a private database list and a one-shot dialog driver to the database fixture. The base
// class supplies the two test databases, m_polygonDb and m_hpolygonDb, and the prompt recorder
// m_prompts.
class ConnectDBMSDlgTest : public CFrameworkDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base must run first, because the list file written below contains the database names
        // it provides.
        CFrameworkDatabaseTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's folder.
        m_listDir = std::filesystem::temp_directory_path() / ("kartovia_ordblist_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_listDir);
        // Four lines that must yield two entries: a name followed by a description, an empty line,
        // a line of blanks and a bare name. The temporary stream is closed at the end of this
        // statement, so the file is complete before a dialog reads it.
        std::ofstream(m_listDir / "ordblist.txt") << m_polygonDb << " second database\n\n   \n" << m_hpolygonDb << "\n";
        ::setenv("ZEUSX_DATABASES", m_listDir.c_str(), 1);
        // The connected name is static state, so one left by an earlier test would change what the
        // dialog offers first.
        CMXSpatialDB::SetConnectedDatabaseName("");
    }
    void TearDown() override
    {
        ::unsetenv("ZEUSX_DATABASES");
        // The variable is unset before its folder goes, and the base is torn down last, in reverse
        // order of SetUp.
        std::filesystem::remove_all(m_listDir);
        CMXSpatialDB::SetConnectedDatabaseName("");
        CFrameworkDatabaseTest::TearDown();
    }

    // One OK of a freshly opened dialog; true when it closed.
    struct Outcome
    {
        // True for a dialog result of Accepted. A QDialog's result starts as Rejected, so a dialog
        // that stays open reads as false.
        bool closed;
        // IsConnected() after OK: the state of the connection, not whether this press made it.
        // Declining a switch still gives 1.
        int connected;
        std::vector<std::string> messages;
    };
    // Mode 0 connects and mode 1 disconnects. The dialog is destroyed on return, so whatever the
    // next call sees has to come from shared state. Answers for questions are pushed before the
    // call.
    Outcome Press(int mode, const std::string& database, const std::string& password = ClientPassword())
    {
        CMXConnectDBMSDlg dialog;
        dialog.OnInitDialog();
        // Read before anything is typed, so it is the dialog's own proposal; disconnect mode may
        // change the text and is therefore read again below.
        m_shownDatabase = dialog.findChild<QComboBox*>("1570")->currentText().toStdString();
        if (mode == 1) {
            dialog.OnDisconnectMode();
            m_shownDatabase = dialog.findChild<QComboBox*>("1570")->currentText().toStdString();
        }
        // Connect mode types even an empty name, while disconnect mode with an empty name leaves
        // the database that the dialog itself selected.
        if (mode == 0 || !database.empty())
            dialog.findChild<QComboBox*>("1570")->setEditText(QString::fromStdString(database));
        dialog.findChild<QLineEdit*>("1003")->setText(kClientUser);
        dialog.findChild<QLineEdit*>("1004")->setText(QString::fromStdString(password));
        // Leaves only the messages of this OK in the record. The callers push their answers before
        // Press, so they rely on this call not discarding queued answers.
        m_prompts.Clear();
        dialog.OnOK();
        // Every message, a failure as much as a success, has its caption.
        for (const auto& shown : m_prompts.Shown())
            EXPECT_FALSE(shown.caption.empty()) << shown.text;
        // Read after OnOK, to show whether a failed switch put the previous name back.
        m_comboAfter = dialog.findChild<QComboBox*>("1570")->currentText().toStdString();
        return {dialog.result() == QDialog::Accepted, dialog.IsConnected(), m_prompts.ShownTexts()};
    }

    // Folder that ZEUSX_DATABASES points to during a test; it holds ordblist.txt.
    std::filesystem::path m_listDir;
    // Database shown before Press typed one, in the mode being tested.
    std::string m_shownDatabase;
    // Database shown once OnOK has returned.
    std::string m_comboAfter;
};

// Walks one connection through its states in order: none, failed login, connected, same database
// again, switch declined, switch failed, switched, disconnected. Each step starts from the
// connection the previous one left, so the steps cannot be reordered or run alone.
TEST_F(ConnectDBMSDlgTest, StateTable)
{
    const std::string connected = "데이터베이스 서버에 접속 하였습니다..\n";
    const std::string failed = "데이터베이스 서버에 접속 실패 하였습니다. 데이터 베이스 연결을 확인하시기 바랍니다.\n";
    const std::string question =
        "'" + m_polygonDb + "'가(이) 이미 접속되어 있습니다. 접속을 해제하고 연결 하시겠습니까?";

    // Nothing to disconnect: the client is not called, the dialog closes with 0.
    Outcome out = Press(1, "");
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.connected, 0);
    EXPECT_EQ(out.messages, (std::vector<std::string>{"접속 해제할 데이터베이스가 존재하지 않습니다..\n"}));

    // A wrong password: the server's text, then the failure; the dialog stays open.
    out = Press(0, m_polygonDb, "wrong");
    EXPECT_FALSE(out.closed);
    EXPECT_EQ(out.connected, 0);
    // ASSERT rather than EXPECT, because the lines below index into the vector.
    ASSERT_EQ(out.messages.size(), 2u);
    EXPECT_NE(out.messages[0].find("password authentication failed"), std::string::npos);
    EXPECT_EQ(out.messages[1], failed);

    out = Press(0, m_polygonDb);
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.connected, 1);
    EXPECT_EQ(out.messages, (std::vector<std::string>{connected}));
    EXPECT_EQ(CMXSpatialDB::GetConnectedDatabaseName(), m_polygonDb);
    // The failure of the attempt before is not this connection's.
    EXPECT_EQ(CMXSpatialDB::LastError(), "");

    // Opening again shows the connected database; the same one again stays open.
    out = Press(0, m_polygonDb);
    EXPECT_EQ(m_shownDatabase, m_polygonDb);
    EXPECT_FALSE(out.closed);
    EXPECT_EQ(out.connected, 1);
    EXPECT_EQ(out.messages, (std::vector<std::string>{"이미 접속되어 있는 서버입니다..\n"}));

    // Another database: Cancel closes and keeps the connection.
    m_prompts.Push(MXPromptAnswer::Cancel);
    // The earlier connection to m_polygonDb is still open, so naming another database raises the
    // question. Cancel counts as a finished dialog: it is accepted with connected still 1.
    out = Press(0, m_hpolygonDb);
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.connected, 1);
    EXPECT_EQ(out.messages, (std::vector<std::string>{question}));
    // Tells the two databases apart by their store type: false here means m_polygonDb is still the
    // one in use, and after the switch below it must be true.
    EXPECT_FALSE(CMXSpatialDB::IsHPolygonStore());

    // A switch that fails keeps the previous connection and puts its name back.
    m_prompts.Push(MXPromptAnswer::Ok);
    out = Press(0, "no_such_database");
    EXPECT_FALSE(out.closed);
    EXPECT_EQ(out.connected, 1);
    EXPECT_EQ(m_comboAfter, m_polygonDb);
    // One more than the wrong password gave, since the question about the open connection comes
    // first. The server's own wording is left unchecked; only the last text is compared.
    ASSERT_EQ(out.messages.size(), 3u);
    EXPECT_EQ(out.messages.back(), failed);
    EXPECT_TRUE(CMXSpatialDB::IsConnected());
    EXPECT_EQ(CMXSpatialDB::GetConnectedDatabaseName(), m_polygonDb);

    m_prompts.Push(MXPromptAnswer::Ok);
    out = Press(0, m_hpolygonDb);
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.connected, 1);
    EXPECT_EQ(out.messages, (std::vector<std::string>{question, connected}));
    EXPECT_TRUE(CMXSpatialDB::IsHPolygonStore());

    // Disconnect shows the connected database and closes the connection.
    out = Press(1, "");
    EXPECT_EQ(m_shownDatabase, m_hpolygonDb);
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.connected, 0);
    EXPECT_EQ(out.messages, (std::vector<std::string>{"데이터베이스 서버 접속을 해제 하였습니다..\n"}));
    EXPECT_FALSE(CMXSpatialDB::IsConnected());
    EXPECT_EQ(CMXSpatialDB::GetConnectedDatabaseName(), "");
}

// Checks the list read from the file, the masked password field and which fields each mode
// enables.
TEST_F(ConnectDBMSDlgTest, DatabaseListAndHiddenPassword)
{
    CMXConnectDBMSDlg dialog;
    dialog.OnInitDialog();
    auto* combo = dialog.findChild<QComboBox*>("1570");
    ASSERT_EQ(combo->count(), 2);
    QStringList expected{QString::fromStdString(m_polygonDb), QString::fromStdString(m_hpolygonDb)};
    // The file lists m_polygonDb first, but the combo box is expected in sorted order, so the
    // expectation is sorted too instead of relying on how the two names compare.
    expected.sort();
    EXPECT_EQ(combo->itemText(0), expected[0]);
    EXPECT_EQ(combo->itemText(1), expected[1]);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1004")->echoMode(), QLineEdit::Password);
    dialog.OnDisconnectMode();
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("1004")->isEnabled());
    dialog.OnConnectMode();
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("1003")->isEnabled());

    ::unsetenv("ZEUSX_DATABASES");
    // A second dialog is needed because the list is checked as filled by OnInitDialog; without the
    // variable it must be empty rather than an error.
    CMXConnectDBMSDlg without;
    without.OnInitDialog();
    EXPECT_EQ(without.findChild<QComboBox*>("1570")->count(), 0);
}

// Host and port travel from the dialog to the profile and back into the next dialog. With PGHOST
// and PGPORT unset, a successful connection shows that the typed or stored values were used.
TEST_F(ConnectDBMSDlgTest, HostAndPortAreKeptThePasswordNeverAndADeadConnectionIsOpenedAnew)
{
    // The server only as the dialog names it: no PGHOST, no PGPORT.
    ::unsetenv("PGHOST");
    ::unsetenv("PGPORT");
    // Like Press, but it also fills in the server. The host "(as shown)" is a marker that leaves
    // both fields as OnInitDialog filled them, and the port argument is then ignored.
    const auto press = [&](const std::string& host, const std::string& port) {
        CMXConnectDBMSDlg dialog;
        dialog.OnInitDialog();
        if (host != "(as shown)") {
            dialog.findChild<QLineEdit*>("1571")->setText(QString::fromStdString(host));
            dialog.findChild<QLineEdit*>("1572")->setText(QString::fromStdString(port));
        }
        dialog.findChild<QComboBox*>("1570")->setEditText(QString::fromStdString(m_hpolygonDb));
        dialog.findChild<QLineEdit*>("1003")->setText(kClientUser);
        dialog.findChild<QLineEdit*>("1004")->setText(QString::fromStdString(ClientPassword()));
        m_prompts.Clear();
        dialog.OnOK();
        return std::pair{dialog.result() == QDialog::Accepted, m_prompts.ShownTexts()};
    };
    const std::string connected = "데이터베이스 서버에 접속 하였습니다..\n";

    // 70000 is above 65535, the highest port number. The attempt must end with one message about
    // the port, without the two messages a failed login gives.
    auto [closed, messages] = press(KARTOVIA_FRAMEWORK_SERVER_DIR, "70000");
    EXPECT_FALSE(closed);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("포트 번호"), std::string::npos);
    EXPECT_FALSE(CMXSpatialDB::IsConnected());

    // The host is a folder: libpq looks there for a Unix socket, and the port becomes part of the
    // socket's file name.
    std::tie(closed, messages) = press(KARTOVIA_FRAMEWORK_SERVER_DIR, "5432");
    EXPECT_TRUE(closed);
    EXPECT_EQ(messages, std::vector<std::string>{connected});
    // The file is read directly below, so pending values have to be written out first.
    MXProfile::Flush();
    std::ifstream in(MXProfile::StoragePath());
    const std::string profile((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(profile.find(KARTOVIA_FRAMEWORK_SERVER_DIR), std::string::npos) << profile;
    EXPECT_NE(profile.find("5432"), std::string::npos) << profile;
    EXPECT_EQ(profile.find(ClientPassword()), std::string::npos);
    EXPECT_EQ(profile.find("select 1;--"), std::string::npos);

    // The next dialog shows the server kept; the server ends the connection meanwhile, and
    // choosing the same database again connects anew.
    CMXConnectDBMSDlg shown;
    shown.OnInitDialog();
    EXPECT_EQ(shown.findChild<QLineEdit*>("1571")->text().toStdString(), KARTOVIA_FRAMEWORK_SERVER_DIR);
    EXPECT_EQ(shown.findChild<QLineEdit*>("1572")->text().toStdString(), "5432");
    // The environment is put back for ending the session from outside, then cleared again so that
    // the reconnect depends on the stored server alone.
    UseTestServer();
    ASSERT_TRUE(TerminateClientSession(m_hpolygonDb));
    EXPECT_FALSE(CMXSpatialDB::IsConnected());
    ::unsetenv("PGHOST");
    ::unsetenv("PGPORT");
    // The same database is chosen again. A live connection would answer "already connected" and
    // stay open; the dead one must be noticed and replaced, with the success text as the only
    // message.
    std::tie(closed, messages) = press("(as shown)", "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(messages, std::vector<std::string>{connected});
    EXPECT_TRUE(CMXSpatialDB::IsConnected());

    // The stored server would otherwise carry over into later tests, as the fixture's own TearDown
    // does not reset it.
    MXSetFrameworkServerSetting({});
    UseTestServer();
}

// First part: a password typed in an attempt that opens no new connection must not replace the
// login in the session. Second part: the TLS mode is offered, explained and stored.
TEST_F(ConnectDBMSDlgTest, TheOpenConnectionKeepsItsLoginAndTheDialogItsSslMode)
{
    ASSERT_EQ(Press(0, m_polygonDb).connected, 1);
    CMXFrameworkSession& session = CMXFrameworkSession::Instance();
    // Another password typed where no new connection is made: "already connected", a
    // switch the operator declines, a switch that fails. The open connection's login stays.
    const struct
    {
        std::string database;
        MXPromptAnswer answer;
    } cases[] = {
        {m_polygonDb, MXPromptAnswer::Ok},
        {m_hpolygonDb, MXPromptAnswer::Cancel},
        {"no_such_database", MXPromptAnswer::Ok},
    };
    for (const auto& c : cases) {
        m_prompts.Push(c.answer);
        // The password is wrong on purpose. If it reached the session, the checks of m_password
        // and the reconnect after the loop would both fail.
        const Outcome outcome = Press(0, c.database, "typed but not used");
        EXPECT_EQ(outcome.connected, 1) << c.database;
        EXPECT_EQ(session.m_user, kClientUser) << c.database;
        EXPECT_EQ(session.m_password, ClientPassword()) << c.database;
        EXPECT_EQ(CMXSpatialDB::GetConnectedDatabaseName(), m_polygonDb);
    }
    // So a connection the server ended opens anew with it.
    ASSERT_TRUE(TerminateClientSession(m_polygonDb));
    // Connect receives only the database name, so user and password come from the session. That is
    // why the login must survive the three cases above.
    EXPECT_TRUE(session.Connect(m_polygonDb)) << CMXSpatialDB::LastError();

    // The TLS mode is offered, TLS required by default, what each choice means said under
    // it, the choice kept with the server and shown again.
    {
        // The block ends this dialog's life before another one is opened, so the mode shown there
        // comes from the stored setting.
        CMXConnectDBMSDlg dialog;
        dialog.OnInitDialog();
        auto* modes = dialog.findChild<QComboBox*>("1573");
        auto* meaning = dialog.findChild<QLabel*>("1574");
        ASSERT_NE(modes, nullptr);
        ASSERT_NE(meaning, nullptr);
        EXPECT_EQ(modes->currentText().toStdString(), "require");
        std::vector<std::string> offered;
        for (int i = 0; i < modes->count(); ++i)
            offered.push_back(modes->itemText(i).toStdString());
        EXPECT_EQ(offered, (std::vector<std::string>{"require", "verify-full", "prefer"}));
        EXPECT_GE(meaning->text().indexOf("평문으로 전송되지 않습니다"), 0) << meaning->text().toStdString();
        modes->setCurrentText("prefer");
        EXPECT_GE(meaning->text().indexOf("평문(clear text)으로 네트워크에 전송"), 0) << meaning->text().toStdString();
        modes->setCurrentText("verify-full");
        dialog.findChild<QComboBox*>("1570")->setEditText(QString::fromStdString(m_hpolygonDb));
        dialog.findChild<QLineEdit*>("1003")->setText(kClientUser);
        dialog.findChild<QLineEdit*>("1004")->setText(QString::fromStdString(ClientPassword()));
        // m_polygonDb is connected again by now, so choosing m_hpolygonDb asks whether to switch.
        m_prompts.Push(MXPromptAnswer::Ok);
        dialog.OnOK();
    }
    EXPECT_EQ(MXFrameworkServerSetting().sslMode, "verify-full");
    CMXConnectDBMSDlg again;
    again.OnInitDialog();
    EXPECT_EQ(again.findChild<QComboBox*>("1573")->currentText().toStdString(), "verify-full");
    MXSetFrameworkServerSetting({});
}

// A table of stored mode and operator's edit. The choice of prefer, which allows an unencrypted
// connection, is tied to one host and port: naming another server in the dialog must drop back to
// require before OK is pressed.
TEST_F(ConnectDBMSDlgTest, AWeakerTlsChoiceHoldsOnlyForTheServerItWasChosenFor)
{
    const std::string password = "Secret-Pw-4711";
    // Edits of the operator before OK: the server the connection then goes to is one of
    // two fake servers that ask for the password in clear text (A or B), or A through the
    // environment (host and port left empty).
    enum class Edit
    {
        None,
        PortToB,
        HostToLocalhost,
        LeftToTheEnvironment,
        // The mode is chosen after the port was typed, so the choice belongs to B.
        PortToBThenPreferChosen,
    };
    const struct
    {
        const char* what;
        bool bPreferStored; // prefer kept for A (else the default)
        Edit edit;
        // Mode expected in the combo box after the edit, at the start of the explanation, and as
        // the effective mode of the stored setting.
        const char* shown;
        // Also decides whether the server key is kept: a password sent in clear text goes with a
        // stored key, and none sent with an empty one.
        bool bSent; // the fake server the connection went to got the password
    } cases[] = {
        {"prefer for A, nothing edited", true, Edit::None, "prefer", true},
        {"prefer for A, another port typed", true, Edit::PortToB, "require", false},
        {"prefer for A, another host name typed", true, Edit::HostToLocalhost, "require", false},
        {"prefer for A, host and port left to the environment", true, Edit::LeftToTheEnvironment, "require", false},
        {"prefer for A, another port typed and prefer chosen for it", true, Edit::PortToBThenPreferChosen, "prefer",
         true},
        {"the default, nothing edited", false, Edit::None, "require", false},
        {"the default, another port typed", false, Edit::PortToB, "require", false},
        {"the default, another port typed and prefer chosen for it", false, Edit::PortToBThenPreferChosen, "prefer",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Listening and closing at once yields a port number with no listener behind it. It serves
        // as A in the cases that move to B.
        std::string portA;
        ::close(ListenOnLoopback(portA));
        // Only one fake server listens in a case. When the edit leads to B the fake is B and the
        // stored port is portA; otherwise the fake is A itself.
        const bool bToB = c.edit == Edit::PortToB || c.edit == Edit::PortToBThenPreferChosen;
        CClearTextAsker fake;
        MXFrameworkServer stored{.host = "127.0.0.1", .port = bToB ? portA : fake.Port(), .clearTextHost = {}};
        if (c.bPreferStored) {
            stored.sslMode = "prefer";
            stored.clearTextHost = MXFrameworkServerKey(stored);
        }
        MXSetFrameworkServerSetting(stored);
        ::setenv("PGHOST", "127.0.0.1", 1);
        ::setenv("PGPORT", stored.port.c_str(), 1);

        CMXConnectDBMSDlg dialog;
        dialog.OnInitDialog();
        auto* host = dialog.findChild<QLineEdit*>("1571");
        auto* port = dialog.findChild<QLineEdit*>("1572");
        auto* mode = dialog.findChild<QComboBox*>("1573");
        auto* meaning = dialog.findChild<QLabel*>("1574");
        EXPECT_EQ(mode->currentText().toStdString(), c.bPreferStored ? "prefer" : "require");
        switch (c.edit) {
        case Edit::None:
            break;
        case Edit::PortToB:
        case Edit::PortToBThenPreferChosen:
            // In Qt, setText emits textChanged but not textEdited, so a handler tied to textEdited
            // alone would miss this edit and leave the old mode standing.
            port->setText(QString::fromStdString(fake.Port()));
            break;
        case Edit::HostToLocalhost:
            // localhost usually means the same machine, yet a different host name must count as a
            // different server.
            host->setText("localhost");
            break;
        case Edit::LeftToTheEnvironment:
            // PGHOST and PGPORT still lead to A, but a server the dialog does not name must not
            // inherit the choice made for A.
            host->clear();
            port->clear();
            break;
        }
        if (c.edit == Edit::PortToBThenPreferChosen)
            mode->setCurrentText("prefer");
        EXPECT_EQ(mode->currentText().toStdString(), c.shown);
        // rfind with position 0 tests for a prefix: the explanation must begin with the mode and a
        // colon, such as "require:".
        EXPECT_EQ(meaning->text().toStdString().rfind(std::string(c.shown) + ":", 0), 0u)
            << meaning->text().toStdString();
        dialog.findChild<QComboBox*>("1570")->setEditText("fw");
        dialog.findChild<QLineEdit*>("1003")->setText("someone");
        dialog.findChild<QLineEdit*>("1004")->setText(QString::fromStdString(password));
        m_prompts.Clear();
        dialog.OnOK();
        const std::string received = fake.Received();
        // The bytes that reached the fake server are the real proof, whatever the dialog
        // displayed. Under require, libpq gives up when TLS is unavailable, so the password
        // request is not reached.
        EXPECT_EQ(received.find(password) != std::string::npos, c.bSent) << received.size();
        EXPECT_EQ(fake.AskedForPassword(), c.bSent);
        // The weaker mode is kept for the server it was chosen for, and only for it.
        const MXFrameworkServer kept = MXFrameworkServerSetting();
        EXPECT_EQ(MXFrameworkEffectiveSslMode(kept), c.shown);
        // With prefer in force the key must name the server actually used: in the cases that move
        // to B it holds B's port, not portA.
        EXPECT_EQ(kept.clearTextHost, c.bSent ? "127.0.0.1:" + fake.Port() : std::string());
    }
    MXSetFrameworkServerSetting({});
    UseTestServer();
}

// A socket folder would normally mean a local connection, but in libpq a host address takes
// precedence over the host name. The dialog has to judge the real target, not the text in the host
// field.
TEST_F(ConnectDBMSDlgTest, AnAddressFromTheEnvironmentKeepsTlsForASocketFolderTyped)
{
    // libpq would take the address of PGHOSTADDR for the socket folder typed: the
    // connection goes over TCP there, so prefer cannot be chosen for it.
    const std::string password = "Secret-Pw-4711";
    const std::string socket = "/tmp/kartovia-no-server-here";
    // Listens on the loopback address that PGHOSTADDR names. Its port is typed below, so a
    // connection sent over TCP would arrive here.
    CClearTextAsker fake;
    ::setenv("PGHOSTADDR", "127.0.0.1", 1);
    // The destructor clears the variable however the test body is left, so it cannot redirect
    // connections in later tests.
    struct Unset
    {
        ~Unset() { ::unsetenv("PGHOSTADDR"); }
    } unset;
    CMXConnectDBMSDlg dialog;
    dialog.OnInitDialog();
    dialog.findChild<QLineEdit*>("1571")->setText(QString::fromStdString(socket));
    dialog.findChild<QLineEdit*>("1572")->setText(QString::fromStdString(fake.Port()));
    auto* mode = dialog.findChild<QComboBox*>("1573");
    mode->setCurrentText("prefer");
    // The attempt to choose prefer must leave require in place, and the explanation must name both
    // the variable and the address that cause it.
    EXPECT_EQ(mode->currentText().toStdString(), "require");
    const std::string meaning = dialog.findChild<QLabel*>("1574")->text().toStdString();
    EXPECT_NE(meaning.find("PGHOSTADDR"), std::string::npos) << meaning;
    EXPECT_NE(meaning.find("127.0.0.1"), std::string::npos) << meaning;
    dialog.findChild<QComboBox*>("1570")->setEditText("fw");
    dialog.findChild<QLineEdit*>("1003")->setText("someone");
    dialog.findChild<QLineEdit*>("1004")->setText(QString::fromStdString(password));
    m_prompts.Clear();
    dialog.OnOK();
    const std::string received = fake.Received();
    // Repeats the check on the wire: even with the fake server reachable, the password must not
    // arrive and no password request may be made.
    EXPECT_EQ(received.find(password), std::string::npos) << received.size();
    EXPECT_FALSE(fake.AskedForPassword());
    const MXFrameworkServer kept = MXFrameworkServerSetting();
    // No key is stored either, so the refused choice cannot take effect when the setting is next
    // used.
    EXPECT_EQ(kept.clearTextHost, "");
    EXPECT_EQ(MXFrameworkEffectiveSslMode(kept), "require");
    MXSetFrameworkServerSetting({});
}

} // namespace
