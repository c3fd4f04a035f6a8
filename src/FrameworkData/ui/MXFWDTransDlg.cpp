/*
 * Collects two database logins, a table list and a coordinate transformation, and passes them to
 * CMXFWDTransCopy for the copy. LoadTable fills m_tables, while OnOption or SetTransformation
 * supplies m_transformation, and the OK button follows whether one is held. When the framework
 * client is connected, OnInitDialog fixes the input to that database and OnOK takes the login from
 * the session instead of the fields. OnOK turns the outcome of the copy into a message and closes
 * the dialog only when the copy ran to its end.
 */
#include "FrameworkData/ui/MXFWDTransDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "FrameworkData/MXSpatialDB.h"
#include "FrameworkData/ui/MXFWDProgressWindow.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Builds one titled group of three labelled fields. The control ids are the only link to them
// afterwards: OnInitDialog and OnOK find the fields by id through Edit, so the ids given here must
// match those used there.
QGroupBox* ServerBox(QWidget* parent, const char* title, int serverId, int userId, int passwordId)
{
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    const std::pair<const char*, int> rows[] = {
        {"Server Name", serverId}, {"User Name", userId}, {"Password", passwordId}};
    int r = 0;
    for (const auto& [label, id] : rows) {
        grid->addWidget(new QLabel(label, box), r, 0);
        auto* edit = MXSetControlId(new QLineEdit(box), id);
        // The rows are told apart by id, so only the password field hides what is typed.
        if (id == passwordId)
            edit->setEchoMode(QLineEdit::Password);
        grid->addWidget(edit, r++, 1);
    }
    return box;
}

std::string Text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

} // namespace

CMXFWDTransDlg::CMXFWDTransDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle("DB Transformation");
    auto* layout = new QVBoxLayout(this);
    auto* servers = new QHBoxLayout;
    servers->addWidget(ServerBox(this, " Input DB ", 1501, 1506, 1507));
    servers->addWidget(ServerBox(this, " Output DB ", 1500, 1006, 1005));
    layout->addLayout(servers);
    layout->addWidget(new QLabel("Transformation Table :", this));
    auto* tableRow = new QHBoxLayout;
    auto* path = MXSetControlId(new QLineEdit(this), 1016);
    path->setReadOnly(true);
    tableRow->addWidget(path, 1);
    auto* browse = MXSetControlId(new QPushButton("...", this), 1542);
    tableRow->addWidget(browse);
    layout->addLayout(tableRow);
    auto* buttons = new QHBoxLayout;
    auto* option = MXSetControlId(new QPushButton("Option...", this), 1495);
    m_pOK = MXSetControlId(new QPushButton("OK", this), 1);
    m_pOK->setDefault(true);
    // Stays disabled until SetTransformation receives a usable transformation.
    m_pOK->setEnabled(false);
    auto* cancel = MXSetControlId(new QPushButton("Cancel", this), 2);
    buttons->addWidget(option);
    buttons->addStretch();
    buttons->addWidget(m_pOK);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowseTable(); });
    connect(option, &QPushButton::clicked, this, [this] { OnOption(); });
    connect(m_pOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CMXFWDTransDlg::~CMXFWDTransDlg() = default;

QLineEdit* CMXFWDTransDlg::Edit(int id) const
{
    return MXFindControl<QLineEdit>(this, id);
}

void CMXFWDTransDlg::OnInitDialog()
{
    const std::string connected = CMXSpatialDB::GetConnectedDatabaseName();
    // Both conditions are needed: a connection whose database name is empty leaves the input
    // fields open for typing.
    m_bInputFromConnection = CMXSpatialDB::IsConnected() && !connected.empty();
    if (m_bInputFromConnection) {
        // The input is the framework connection's database, opened with its login.
        Edit(1501)->setText(QString::fromStdString(connected));
        // All three input fields are locked, but only the user name and the password are emptied;
        // the database name was just filled in above and is read back by OnOK.
        for (const int id : {1501, 1506, 1507}) {
            if (id != 1501)
                Edit(id)->clear();
            Edit(id)->setEnabled(false);
        }
    }
    Edit(1016)->setText(QString::fromStdString(m_strTablePath));
}

int CMXFWDTransDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

bool CMXFWDTransDlg::LoadTable(const std::string& path, std::string* pWhy)
{
    // Puts the reason into *pWhy when the caller asked for one and returns false, so each failing
    // path can end in a single return statement.
    const auto refuse = [&](const std::string& why) {
        if (pWhy)
            *pWhy = why;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return refuse(path + ": 파일을 열 수 없습니다.");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MXFWDTransTableError error;
    // Compares only as many bytes as the header has, so whatever follows it does not matter; a
    // file shorter than the header counts as different. Such a file is still parsed, but only to
    // fill in the line and reason for the message, and it is refused whatever the parser returns.
    if (bytes.compare(0, std::char_traits<char>::length(MX_FWD_TRANS_TABLE_HEADER), MX_FWD_TRANS_TABLE_HEADER) != 0) {
        MXFWDParseTransTable(bytes, m_tables, &error);
    } else if (!MXFWDParseTransTable(bytes, m_tables, &error)) {
        // A faulty table forgets the tables of earlier loads as well.
        m_tables.clear();
    } else {
        return true;
    }
    return refuse(path + " " + std::to_string(error.nLine) + "번째 줄: " + error.reason);
}

void CMXFWDTransDlg::OnBrowseTable()
{
    CMXFileDialog dialog(true, "tbl", nullptr, 0, "Transformation Table(*.tbl)|*.tbl||", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    const std::string path = dialog.GetPathName();
    std::string why;
    if (!LoadTable(path, &why)) {
        MXMessageBox("다른 용도의 테이블 파일이거나 오류가 있는 테이블 파일입니다.\n" + why);
        return;
    }
    // The path, its field and the profile entry change only after the file was accepted, so a
    // refused file is not remembered.
    m_strTablePath = path;
    Edit(1016)->setText(QString::fromStdString(path));
    MXProfile::WriteProfileString("Framework Data", "Transformation Table", path);
}

void CMXFWDTransDlg::OnOption()
{
    // The old transformation is given up before the new one is set up. If the interface cannot be
    // created or the parameter dialog does not return S_OK, none is held and OK stays disabled.
    m_transformation.ReleaseInstance();
    m_pOK->setEnabled(false);
    CMXTransformationClient client;
    if (!client.CreateInstance()) {
        MXMessageBox("인터페이스 초기화 실패");
        return;
    }
    // The client is local until this point and is moved into the member only on S_OK, so a
    // half-configured one never reaches OnOK.
    if (client.SetParameterDialog() == S_OK)
        SetTransformation(std::move(client));
}

void CMXFWDTransDlg::SetTransformation(CMXTransformationClient transformation)
{
    m_transformation = std::move(transformation);
    m_pOK->setEnabled(static_cast<bool>(m_transformation));
}

void CMXFWDTransDlg::OnOK()
{
    // The fields are read in the order database, user, password, matching the ids that the
    // constructor gave to each box.
    MXFWDTransServer input{Text(Edit(1501)), Text(Edit(1506)), Text(Edit(1507))};
    MXFWDTransServer output{Text(Edit(1500)), Text(Edit(1006)), Text(Edit(1005))};
    // The literal text "(null)" counts as no name, just like an empty field.
    if (input.database.empty() || input.database == "(null)") {
        MXMessageBox("원본 데이터베이스 서버를 입력하지 않았습니다.");
        return;
    }
    if (output.database.empty() || output.database == "(null)") {
        MXMessageBox("대상 데이터베이스 서버를 입력하지 않았습니다.");
        return;
    }
    if (!m_transformation)
        return;
    // The user and password fields were emptied and locked by OnInitDialog, so the login has to
    // come from the session.
    if (m_bInputFromConnection) {
        const CMXFrameworkSession& session = CMXFrameworkSession::Instance();
        input.user = session.m_user;
        input.password = session.m_password;
    }
    CMXFWDTransCopy copy;
    copy.m_strErrorFolder = m_strErrorFolder;
    CMXFWDProgressWindow window("DB Transmformation & Copy");
    const CMXFWDTransCopy::Result result =
        copy.Run(input, output, m_tables, *m_transformation.Get(), m_pProgress ? m_pProgress : &window);
    window.DestroyWindow();
    // Wiped before the switch, because most of its cases return and would skip a wipe placed after
    // it.
    MXWipeText(input.password);
    MXWipeText(output.password);
    char text[512];
    // Each case except Done returns without accept(), so the dialog stays open with its tables and
    // transformation and OK can be pressed again.
    switch (result) {
    case CMXFWDTransCopy::TargetConnectError:
        MXMessageBox("Target Database Connect Error\n" + copy.m_strError);
        return;
    case CMXFWDTransCopy::SourceOpenError:
        MXMessageBox("원본 데이터베이스를 열 수 없습니다.\n" + copy.m_strError);
        return;
    case CMXFWDTransCopy::NoRecords:
        MXMessageBox("변환할 레코드가 없습니다.");
        return;
    case CMXFWDTransCopy::ReadError:
        std::snprintf(text, sizeof text, "%s DB에서 데이터 추출및 변환 중 오류 발생", input.database.c_str());
        // The table name and the error text are appended as strings, outside the fixed buffer, so
        // their length is not limited by its 512 bytes.
        MXMessageBox(text + std::string("\n") + copy.m_strTable + ": " + copy.m_strError);
        return;
    case CMXFWDTransCopy::WriteError:
        std::snprintf(text, sizeof text, "%s DB에 데이터 입력 중 오류 발생", output.database.c_str());
        MXMessageBox(text + std::string("\n") + copy.m_strError);
        return;
    case CMXFWDTransCopy::Cancelled:
        std::snprintf(text, sizeof text,
                      "변환을 취소하였습니다. %ld 개의 레코드가 입력되었습니다. 다시 실행하면 입력된 레코드는 "
                      "건너뛰고 나머지를 입력합니다.",
                      copy.m_report.nWritten);
        MXMessageBox(text);
        return;
    case CMXFWDTransCopy::Done:
        break;
    }
    // A finished copy can still have skipped or failed records. The two are reported separately,
    // so both messages may appear, and the dialog closes in either case.
    if (copy.m_report.nSkipped > 0) {
        std::snprintf(text, sizeof text,
                      "%ld 개의 레코드는 대상 데이터베이스에 이미 있어(같은 UFID) 건너뛰었습니다. %ld 개의 레코드를 "
                      "입력하였습니다.",
                      copy.m_report.nSkipped, copy.m_report.nWritten);
        MXMessageBox(text);
    }
    if (copy.m_report.nFailed > 0) {
        std::string files;
        for (const std::string& file : copy.m_report.errorFiles)
            files += "\n" + file;
        std::snprintf(text, sizeof text, "%ld 개의 레코드를 입력하지 못하였습니다. 오류 내용은 다음 파일에 있습니다.",
                      copy.m_report.nFailed);
        MXMessageBox(text + files);
    }
    m_transformation.ReleaseInstance();
    accept();
}
