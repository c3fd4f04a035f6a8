/*
 * Runs the modal dialog that connects the client to a database server or disconnects it, with a
 * TLS mode tied to the server typed. DoModal fills the controls from the stored setting and the
 * present connection; OnOK then copies them into members through UpdateData and shuts the
 * connection down or starts a new one. m_weakFor holds the key of the server for which a mode
 * permitting unencrypted connections was picked. The edit handlers drop back to require once it no
 * longer fits, and OnOK tests it again before storing the setting. m_nConnected records the
 * connection state found or reached.
 */
#include "FrameworkData/ui/MXConnectDBMSDlg.h"

#include "Control/MXDialogUtil.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "Platform/Prompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdlib>
#include <fstream>

namespace {

constexpr char kCaption[] = "Connect / Disconnect DBMS";
constexpr char MSG_NOTHING_TO_DISCONNECT[] = "접속 해제할 데이터베이스가 존재하지 않습니다..\n";
constexpr char MSG_DISCONNECTED[] = "데이터베이스 서버 접속을 해제 하였습니다..\n";
constexpr char MSG_DISCONNECT_FAILED[] = "데이터베이스 서버 접속 해제를 실패 하였습니다..\n";
constexpr char MSG_BAD_USER[] = "사용자 정보가 잘못되었습니다.\n";
constexpr char MSG_CONNECTED[] = "데이터베이스 서버에 접속 하였습니다..\n";
constexpr char MSG_CONNECT_FAILED[] =
    "데이터베이스 서버에 접속 실패 하였습니다. 데이터 베이스 연결을 확인하시기 바랍니다.\n";
constexpr char MSG_ALREADY[] = "이미 접속되어 있는 서버입니다..\n";
constexpr char MSG_BAD_PORT[] = "포트 번호는 1에서 65535 사이의 숫자로 입력하십시오. 비워 두면 기본 포트를 씁니다.";
// Ids of the server's host and port edits.
constexpr int kHostId = 1571;
constexpr int kPortId = 1572;
constexpr int kSslModeId = 1573;
constexpr int kSslMeaningId = 1574;

// What the TLS mode means for the password, shown under the choice.
QString SslModeMeaning(const std::string& mode)
{
    // The order of the tests matters: a mode that is neither verify-full nor one allowing clear
    // text ends at the last return and is described as require.
    if (mode == "verify-full")
        return QString::fromUtf8("verify-full: TLS로 암호화하고 서버 인증서와 호스트 이름까지 확인합니다. 비밀번호는 "
                                 "평문으로 전송되지 않습니다.");
    if (MXFrameworkSslModeAllowsClearText(mode))
        return QString::fromUtf8("%1: 서버가 TLS를 제공하지 않으면 암호화하지 않고 접속합니다. 서버가 요구하면 "
                                 "비밀번호가 평문(clear text)으로 네트워크에 전송되어 엿보일 수 있습니다. 이 선택은 "
                                 "지금 입력한 서버(호스트와 포트)에만 적용됩니다.")
            .arg(QString::fromStdString(mode));
    return QString::fromUtf8("require: TLS로 암호화된 연결로만 접속합니다(기본값). 서버가 TLS를 제공하지 않으면 "
                             "접속하지 않으며, 비밀번호는 평문으로 전송되지 않습니다. 로컬 소켓 연결에는 TLS가 "
                             "쓰이지 않습니다.");
}

// Empty, or a TCP port number.
bool IsPortText(const std::string& text)
{
    // Blank is valid because it leaves the port to the environment or the default.
    if (text.empty())
        return true;
    // Limiting the text to five digits first keeps std::stoi from throwing on letters or overflow.
    // "70000" passes this test and is turned down by the range below, while "00080" is accepted as
    // 80.
    if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// Takes the first word of each line and ignores the rest, so a line "  SALES main" yields "SALES".
// Blank lines add nothing, and a file that can't be opened gives an empty list. Order and
// duplicates are kept as read.
std::vector<std::string> MXReadDatabaseList(const std::string& path)
{
    std::vector<std::string> names;
    std::ifstream in(path);
    std::string line;
    while (in && std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos)
            continue;
        const size_t end = line.find_first_of(" \t\r", start);
        names.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    return names;
}

CMXConnectDBMSDlg::CMXConnectDBMSDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    m_pConnect = MXSetControlId(new QRadioButton("Connect DBMS", this), 1096);
    m_pDisconnect = MXSetControlId(new QRadioButton("Disconnect DBMS", this), 1097);
    m_pConnect->setChecked(true);
    layout->addWidget(m_pConnect);
    layout->addWidget(m_pDisconnect);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Server Host", this), 0, 0);
    m_pHost = MXSetControlId(new QLineEdit(this), kHostId);
    m_pHost->setPlaceholderText("PGHOST");
    m_pHost->setToolTip("데이터베이스 서버의 주소(이름, IP 주소 또는 소켓 폴더). 비워 두면 PGHOST 환경 변수를 씁니다.");
    grid->addWidget(m_pHost, 0, 1);
    grid->addWidget(new QLabel("Server Port", this), 1, 0);
    m_pPort = MXSetControlId(new QLineEdit(this), kPortId);
    m_pPort->setPlaceholderText("5432");
    m_pPort->setToolTip("데이터베이스 서버의 포트 번호. 비워 두면 PGPORT 환경 변수나 5432를 씁니다.");
    grid->addWidget(m_pPort, 1, 1);
    grid->addWidget(new QLabel("SSL Mode", this), 2, 0);
    m_pSslMode = MXSetControlId(new QComboBox(this), kSslModeId);
    for (const std::string& mode : MXFrameworkSslModes())
        m_pSslMode->addItem(Q(mode));
    m_pSslMode->setToolTip("암호화(TLS) 사용 방식. require: 암호화 없이는 접속하지 않음, verify-full: 암호화하고 "
                           "서버 인증서와 주소까지 확인, prefer: 서버가 지원하지 않으면 암호화 없이 접속(비밀번호가 "
                           "평문으로 전송될 수 있음).");
    grid->addWidget(m_pSslMode, 2, 1);
    m_pSslMeaning = MXSetControlId(new QLabel(this), kSslMeaningId);
    m_pSslMeaning->setWordWrap(true);
    grid->addWidget(m_pSslMeaning, 3, 0, 1, 2);
    grid->addWidget(new QLabel("Database Name", this), 4, 0);
    m_pDatabase = MXSetControlId(new QComboBox(this), 1570);
    m_pDatabase->setEditable(true);
    // A name typed by hand can be used without being added to the list.
    m_pDatabase->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(m_pDatabase, 4, 1);
    grid->addWidget(new QLabel("User Name", this), 5, 0);
    m_pUserName = MXSetControlId(new QLineEdit(this), 1003);
    grid->addWidget(m_pUserName, 5, 1);
    grid->addWidget(new QLabel("Password", this), 6, 0);
    m_pPassword = MXSetControlId(new QLineEdit(this), 1004);
    // The password is never shown on the screen.
    m_pPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_pPassword, 6, 1);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = MXSetControlId(buttons->addButton("OK", QDialogButtonBox::AcceptRole), 1);
    auto* cancel = MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    layout->addWidget(buttons);
    setMinimumSize(MXDialogUnitsToPixels(this, 187, 119));

    // The signals are connected after the combo is filled, because the first addItem already
    // changes the current text and would call OnSslModeChosen on a half-built dialog.
    connect(m_pSslMode, &QComboBox::currentTextChanged, this, [this](const QString& mode) { OnSslModeChosen(mode); });
    connect(m_pHost, &QLineEdit::textChanged, this, [this] { OnServerEdited(); });
    connect(m_pPort, &QLineEdit::textChanged, this, [this] { OnServerEdited(); });
    // The radio buttons use clicked, which setChecked doesn't emit. UpdateData and the two mode
    // methods can therefore set the buttons without starting a mode change again.
    connect(m_pConnect, &QRadioButton::clicked, this, [this] { OnConnectMode(); });
    connect(m_pDisconnect, &QRadioButton::clicked, this, [this] { OnDisconnectMode(); });
    // OK goes to OnOK rather than straight to accept, so that wrong input or a failed connection
    // can leave the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CMXConnectDBMSDlg::~CMXConnectDBMSDlg()
{
    // Some paths leave the password in the member, such as a disconnect, where OnOK reads it
    // through UpdateData and returns; this covers them.
    MXWipeText(m_strPassword);
}

void CMXConnectDBMSDlg::OnInitDialog()
{
    setWindowTitle(kCaption);
    // The result starts as the real state, so that closing without a change keeps it.
    m_nConnected = CMXSpatialDB::IsConnected() ? 1 : 0;
    const MXFrameworkServer server = MXFrameworkServerSetting();
    m_strHost = server.host;
    m_strPort = server.port;
    // The mode a connection to this server is made with: a weaker one chosen for another
    // server does not hold here.
    m_strSslMode = MXFrameworkEffectiveSslMode(server);
    // Setting the texts below emits the same signals as typing does. Without this flag the
    // handlers would run while m_weakFor isn't yet set and could turn a stored weaker mode back to
    // require.
    m_bLoading = true;
    m_pHost->setText(Q(m_strHost));
    m_pPort->setText(Q(m_strPort));
    // The combo isn't editable, so setCurrentText does nothing for a text that isn't among its
    // items; a mode absent from the list has to be added first.
    if (m_pSslMode->findText(Q(m_strSslMode)) < 0)
        m_pSslMode->addItem(Q(m_strSslMode));
    m_pSslMode->setCurrentText(Q(m_strSslMode));
    m_bLoading = false;
    // OnSslModeChosen was held off by the flag, so the explanation is set here.
    m_pSslMeaning->setText(SslModeMeaning(m_strSslMode));
    // The weaker mode shown holds for the very server it was chosen for, and no other.
    m_weakFor = MXFrameworkSslModeAllowsClearText(m_strSslMode) ? server.clearTextHost : std::string();
    if (m_weakFor != MXFrameworkServerKey(server))
        m_weakFor.clear();
    m_pDatabase->clear();
    // Without the variable, or with it empty, the list stays empty and the name can still be
    // typed.
    if (const char* folder = std::getenv("ZEUSX_DATABASES"); folder && *folder) {
        QStringList names;
        for (const std::string& name : MXReadDatabaseList(std::string(folder) + "/ordblist.txt"))
            names << Q(name);
        names.sort();
        m_pDatabase->addItems(names);
    }
    // Adding items to an empty combo selects the first one; clearing the text keeps that database
    // from looking chosen.
    m_pDatabase->setEditText(QString());
    const std::string remembered = CMXSpatialDB::GetConnectedDatabaseName();
    if (!remembered.empty()) {
        m_strDatabase = remembered;
        UpdateData(false);
        SelectDatabase(remembered);
    }
}

// The stored state is loaded here and not in the constructor, so OnInitDialog has to run before
// exec. MX_IDOK means that OnOK closed the dialog, not that a connection was made: a failed
// disconnect or a declined switch also ends in accept.
int CMXConnectDBMSDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// Selects the first item that begins with the name, ignoring case, then shows m_strDatabase
// whatever was selected. With "sales" the item "SALES_OLD" may become current, yet the text still
// reads "sales" if that is what m_strDatabase holds. An empty name matches the first item.
void CMXConnectDBMSDlg::SelectDatabase(const std::string& name)
{
    for (int i = 0; i < m_pDatabase->count(); ++i)
        if (m_pDatabase->itemText(i).startsWith(Q(name), Qt::CaseInsensitive)) {
            m_pDatabase->setCurrentIndex(i);
            break;
        }
    // This has to follow the selection, since setCurrentIndex replaces the edit text with the
    // item's.
    m_pDatabase->setEditText(Q(m_strDatabase));
}

// Fills in host and port only. They are trimmed as in UpdateData, so a key made here equals the
// one OnOK makes from the members for the same input.
MXFrameworkServer CMXConnectDBMSDlg::TypedServer() const
{
    MXFrameworkServer server;
    server.host = m_pHost->text().trimmed().toStdString();
    server.port = m_pPort->text().trimmed().toStdString();
    return server;
}

// Withdraws the weaker mode and shows the reason below the explanation of require. It relies on
// "require" being an item of the combo, as setCurrentText would otherwise change nothing.
void CMXConnectDBMSDlg::FallBackToRequire(const char* why)
{
    m_weakFor.clear();
    {
        // Blocking the signal keeps OnSslModeChosen from being entered again from within itself.
        const QSignalBlocker blocker(m_pSslMode);
        m_pSslMode->setCurrentText("require");
    }
    m_pSslMeaning->setText(SslModeMeaning("require") + "\n" + QString::fromUtf8(why));
}

// Returns true when the fallback has already been made, so callers just return. An empty address
// means that the environment doesn't redirect the connection.
bool CMXConnectDBMSDlg::RefusedForEnvironment(const MXFrameworkServer& typed)
{
    const std::string address = MXFrameworkAddressFromEnvironment(typed);
    if (address.empty())
        return false;
    FallBackToRequire(("환경 변수 PGHOSTADDR(또는 서비스 파일의 hostaddr)가 접속을 소켓 대신 TCP 주소 " + address +
                       "(으)로 보내므로 암호화 없는 접속은 고를 수 없습니다. require를 씁니다.")
                          .c_str());
    return true;
}

void CMXConnectDBMSDlg::OnSslModeChosen(const QString& mode)
{
    if (m_bLoading)
        return;
    const std::string chosen = mode.toStdString();
    m_pSslMeaning->setText(SslModeMeaning(chosen));
    if (!MXFrameworkSslModeAllowsClearText(chosen)) {
        m_weakFor.clear();
        return;
    }
    const MXFrameworkServer typed = TypedServer();
    // The key is stored before the checks; if one of them refuses the mode, FallBackToRequire
    // clears it again.
    m_weakFor = MXFrameworkServerKey(typed);
    // This comes before the local socket test because a host that looks like a socket may still be
    // sent to a TCP address by the environment.
    if (RefusedForEnvironment(typed))
        return;
    // Over the local socket no password crosses the network: any mode will do.
    if (!m_weakFor.empty() || MXFrameworkGoesOverLocalSocket(typed))
        return;
    FallBackToRequire("암호화 없는 접속은 서버의 호스트와 포트를 모두 입력했을 때 그 서버에만 고를 수 있습니다. "
                      "비워 둔 호스트나 포트는 환경 변수(PGHOST, PGPORT)를 따르므로 require를 씁니다.");
}

// Runs at every change of the text, not when editing ends. Changing port 5432 to 5433 passes
// through "543", which already gives another server and reverts the mode. Typing the old port
// again doesn't bring the choice back.
void CMXConnectDBMSDlg::OnServerEdited()
{
    if (m_bLoading || !MXFrameworkSslModeAllowsClearText(m_pSslMode->currentText().toStdString()))
        return;
    const MXFrameworkServer typed = TypedServer();
    if (RefusedForEnvironment(typed) || MXFrameworkGoesOverLocalSocket(typed))
        return;
    const std::string key = MXFrameworkServerKey(typed);
    if (!key.empty() && key == m_weakFor)
        return;
    FallBackToRequire(key.empty() ? "호스트나 포트를 비워 두어(환경 변수 PGHOST, PGPORT를 따름) 암호화 없는 접속 "
                                    "선택을 되돌렸습니다."
                                  : "서버(호스트 또는 포트)가 바뀌어 암호화 없는 접속 선택을 되돌렸습니다. 이 서버에도 "
                                    "허용하려면 SSL Mode를 다시 고르십시오.");
}

void CMXConnectDBMSDlg::OnConnectMode()
{
    m_nMode = 0;
    m_pConnect->setChecked(true);
    m_pPassword->setEnabled(true);
    m_pUserName->setEnabled(true);
    m_pHost->setEnabled(true);
    m_pPort->setEnabled(true);
    m_pSslMode->setEnabled(true);
}

// The database field stays enabled and shows the connected database.
void CMXConnectDBMSDlg::OnDisconnectMode()
{
    // Saves the typed user name first, because UpdateData(false) below writes m_strUserName back
    // into its edit and would otherwise replace it with an older value. m_nMode is set afterwards
    // since this call reads it from the buttons.
    UpdateData(true);
    m_nMode = 1;
    m_pDisconnect->setChecked(true);
    m_pPassword->setEnabled(false);
    m_pUserName->setEnabled(false);
    m_pHost->setEnabled(false);
    m_pPort->setEnabled(false);
    m_pSslMode->setEnabled(false);
    // The database the client is connected to, if any.
    m_strDatabase = CMXSpatialDB::IsConnected() ? CMXSpatialDB::GetConnectedDatabaseName() : std::string();
    UpdateData(false);
    SelectDatabase(m_strDatabase);
}

// True copies the controls into the members, false the members into the controls. The way back
// leaves out password, host, port and TLS mode, so those edits keep what was typed.
void CMXConnectDBMSDlg::UpdateData(bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        // Wiped before the assignment, which may release the old buffer with its characters still
        // in it.
        MXWipeText(m_strPassword);
        m_strPassword = m_pPassword->text().toStdString();
        m_strUserName = m_pUserName->text().toStdString();
        m_strDatabase = m_pDatabase->currentText().toStdString();
        m_strHost = m_pHost->text().trimmed().toStdString();
        m_strPort = m_pPort->text().trimmed().toStdString();
        m_strSslMode = m_pSslMode->currentText().toStdString();
        m_nMode = m_pDisconnect->isChecked() ? 1 : 0;
    } else {
        m_pDatabase->setEditText(Q(m_strDatabase));
        m_pUserName->setText(Q(m_strUserName));
        m_pConnect->setChecked(m_nMode == 0);
        m_pDisconnect->setChecked(m_nMode == 1);
    }
}

void CMXConnectDBMSDlg::OnOK()
{
    UpdateData(true);
    if (m_nMode == 1) {
        // The name is tested only for being empty. Shutdown takes no name, so editing the text
        // doesn't select another connection to close.
        if (m_strDatabase.empty()) {
            MXMessageBox(MSG_NOTHING_TO_DISCONNECT, kCaption, MXPromptIcon::Warning);
        } else if (m_db.Shutdown()) {
            m_strDatabase.clear();
            CMXSpatialDB::SetConnectedDatabaseName(std::string());
            UpdateData(false);
            MXMessageBox(MSG_DISCONNECTED, kCaption, MXPromptIcon::Information);
        } else {
            MXMessageBox(MSG_DISCONNECT_FAILED, kCaption, MXPromptIcon::Warning);
        }
        // Read back from the real state, so a failed shutdown isn't reported as disconnected. The
        // dialog closes in all three cases.
        m_nConnected = CMXSpatialDB::IsConnected() ? 1 : 0;
        accept();
        return;
    }

    if (!IsPortText(m_strPort)) {
        // Only the member is wiped. The edit keeps its text, so the user can correct the port and
        // press OK again, when UpdateData reads the password anew.
        MXWipeText(m_strPassword);
        MXMessageBox(MSG_BAD_PORT, kCaption, MXPromptIcon::Warning);
        return;
    }
    if (m_strUserName.empty()) {
        MXWipeText(m_strPassword);
        MXMessageBox(MSG_BAD_USER, kCaption, MXPromptIcon::Warning);
        return;
    }
    // A connection the server has ended counts as none: choosing its database again
    // connects anew.
    const std::string remembered = CMXSpatialDB::IsConnected() ? CMXSpatialDB::GetConnectedDatabaseName() : "";
    const MXFrameworkServer connectedServer = CMXFrameworkSession::Instance().m_connectedServer;
    // Host, port and mode are compared as text: a blank port and "5432" count as different
    // servers, and a change of mode alone calls for a new connection. The user name isn't
    // compared, so another user on the same database gets the "already connected" answer.
    const bool bSameServer = connectedServer.host == m_strHost && connectedServer.port == m_strPort &&
                             connectedServer.sslMode == m_strSslMode;
    // The login of the open connection stays until a new connection is really made: the
    // "already connected" answer, a refused switch and a failed one all keep it.
    if (!remembered.empty() && m_strDatabase == remembered && bSameServer) {
        MXWipeText(m_strPassword);
        m_nConnected = 1;
        MXMessageBox(MSG_ALREADY, kCaption, MXPromptIcon::Information);
        return;
    }
    if (!remembered.empty()) {
        const std::string question =
            "'" + remembered + "'가(이) 이미 접속되어 있습니다. 접속을 해제하고 연결 하시겠습니까?";
        if (MXPrompt(question, MXPromptButtons::OkCancel, MXPromptAnswer::Cancel, "Kartovia") != MXPromptAnswer::Ok) {
            MXWipeText(m_strPassword);
            // Declining the switch leaves the open connection alone but still closes the dialog.
            m_nConnected = CMXSpatialDB::IsConnected() ? 1 : 0;
            accept();
            return;
        }
    }
    CMXFrameworkSession& session = CMXFrameworkSession::Instance();
    // Copied by value before Login, so that the failure path below can put the earlier login back.
    std::string keptUser = session.m_user;
    std::string keptPassword = session.m_password;
    m_db.Login(m_strUserName, m_strPassword);
    MXWipeText(m_strPassword);
    // Restart replaces the open connection only when the new one is made, so a failed
    // switch leaves the previous database connected. The server typed is kept for the
    // next time, whatever the outcome.
    MXFrameworkServer server = MXFrameworkServerSetting();
    server.host = m_strHost;
    server.port = m_strPort;
    server.sslMode = m_strSslMode;
    // A mode that lets the password go in clear holds only for the server it was chosen
    // for, and only when that is the server typed now.
    const std::string key = MXFrameworkServerKey(server);
    const bool bWeak = MXFrameworkSslModeAllowsClearText(m_strSslMode);
    // Repeats the handlers' rule on the values about to be stored: a weaker mode whose key is
    // empty or differs from m_weakFor becomes require, except over the local socket.
    if (bWeak && !MXFrameworkGoesOverLocalSocket(server) && (key.empty() || key != m_weakFor))
        server.sslMode = "require";
    // The key is stored beside the mode so that OnInitDialog can tell next time whether the choice
    // belongs to the server shown. It stays empty for the stricter modes.
    server.clearTextHost = bWeak && !key.empty() && key == m_weakFor ? key : "";
    // Restart is given just the database name, so login and server setting have to be in place
    // before it is called.
    MXSetFrameworkServerSetting(server);
    if (m_db.Restart(m_strDatabase)) {
        MXWipeText(keptPassword);
        CMXSpatialDB::SetConnectedDatabaseName(m_strDatabase);
        m_nConnected = 1;
        MXMessageBox(MSG_CONNECTED, kCaption, MXPromptIcon::Information);
        accept();
        return;
    }
    // The connection still open keeps the login it was made with.
    if (!remembered.empty() && CMXSpatialDB::IsConnected())
        m_db.Login(keptUser, keptPassword);
    MXWipeText(keptPassword);
    // Shows the earlier database again in place of the one that failed. There is no accept on this
    // path, so the dialog stays open for another try.
    if (!remembered.empty()) {
        m_strDatabase = remembered;
        UpdateData(false);
    }
    m_nConnected = CMXSpatialDB::IsConnected() ? 1 : 0;
    MXMessageBox(MSG_CONNECT_FAILED, kCaption, MXPromptIcon::Warning);
}
