/*
 * Collects the codes for a UFID run, checks their combined length and starts the run on the data
 * set given by SetDataSet. Values move between members and controls through UpdateData, in both
 * directions: OnInitDialog shows the members, and OnOK reads the controls back. Values the caller
 * puts in the members before DoModal therefore appear as defaults. The result stays in m_outcome
 * for the caller after the dialog closes.
 */
#include "Database/ui/MXUFIDCreateDlg.h"

#include "Control/MXDialogUtil.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr char MSG_INVALID_CODES[] = "Invalid Value. Review the Management Op. Code or Map Number.";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

CMXUFIDCreateDlg::CMXUFIDCreateDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QString::fromUtf8("UFID 생성"));
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    auto* codes = new QGridLayout;
    m_pOperationCode = MXSetControlId(new QLineEdit(this), IDC_OPERATION_CODE);
    m_pMapNumber = MXSetControlId(new QLineEdit(this), IDC_MAP_NUMBER);
    codes->addWidget(new QLabel(QString::fromUtf8("관리 기관 코드 (Management Op. Code) [4]"), this), 0, 0);
    codes->addWidget(m_pOperationCode, 0, 1);
    codes->addWidget(new QLabel(QString::fromUtf8("도엽 번호 코드 (Map Number Code) [9]"), this), 1, 0);
    codes->addWidget(m_pMapNumber, 1, 1);
    auto* condition = new QGroupBox(QString::fromUtf8("결정 조건 코드 (Condition Code) [1]"), this);
    // Both radio buttons have the group box as parent, which makes them exclude each other.
    m_pEntityId =
        MXSetControlId(new QRadioButton(QString::fromUtf8("도엽내 일련번호 (Entity ID)"), condition), IDC_ENTITY_ID);
    m_pInternalId = MXSetControlId(
        new QRadioButton(QString::fromUtf8("사용자 기관 고유 번호 (Internal ID)"), condition), IDC_INTERNAL_ID);
    auto* conditionLayout = new QVBoxLayout(condition);
    conditionLayout->addWidget(m_pEntityId);
    conditionLayout->addWidget(m_pInternalId);
    m_pCreateField = MXSetControlId(new QCheckBox(QStringLiteral("Create Field \"UFID\""), this), IDC_CREATE_FIELD);
    auto* buttons = new QDialogButtonBox(this);
    MXSetControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), MX_IDOK);
    MXSetControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), MX_IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMXUFIDCreateDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(codes);
    layout->addWidget(condition);
    layout->addWidget(m_pCreateField);
    layout->addWidget(buttons);
}

// True copies the controls into the members, false copies the members into the controls. The check
// box and the condition are kept as 0 or 1.
void CMXUFIDCreateDlg::UpdateData(bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        m_strManagementCode = m_pOperationCode->text().toStdString();
        m_strMapNumber = m_pMapNumber->text().toStdString();
        m_bCreateField = m_pCreateField->isChecked() ? 1 : 0;
        // Internal ID gives 1; anything else, including no choice, gives 0 and so means Entity ID.
        m_nCondition = m_pInternalId->isChecked() ? 1 : 0;
        return;
    }
    m_pOperationCode->setText(Q(m_strManagementCode));
    m_pMapNumber->setText(Q(m_strMapNumber));
    m_pCreateField->setChecked(m_bCreateField != 0);
    m_pEntityId->setChecked(m_nCondition == 0);
    m_pInternalId->setChecked(m_nCondition == 1);
}

void CMXUFIDCreateDlg::OnInitDialog()
{
    m_strUFID.clear();
    UpdateData(false);
}

int CMXUFIDCreateDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// Reached from the OK button and from accept(), which is overridden to call it. Closing therefore
// has to go through QDialog::accept by its qualified name; a plain accept() would call this method
// again without end.
void CMXUFIDCreateDlg::OnOK()
{
    UpdateData(true);
    m_strMapNumber = MXPadUfidMapNumber(m_strMapNumber);
    // Shows the padded map number, so the operator sees the value that is checked and used, even
    // if the check below fails.
    UpdateData(false);
    // The sum is 4 for the operation code plus 9 for the map number, as the labels state. It is
    // measured in CP949, where a Hangul syllable takes two bytes. A wrong length leaves the dialog
    // open for correction.
    if (CMXEncoding::Cp949Length(m_strManagementCode + m_strMapNumber) != 13) {
        MXMessageBox(MSG_INVALID_CODES, "Warning", MXPromptIcon::Warning);
        return;
    }
    // Without both engines no run takes place: the dialog closes as accepted with the codes in its
    // members, and m_outcome is left untouched.
    if (!m_pEngine || !m_pVectorEngine) {
        QDialog::accept();
        return;
    }
    MXUfidRun run;
    run.m_strOperationCode = m_strManagementCode;
    run.m_strMapNumber = m_strMapNumber;
    // The condition becomes a character: member value 0 (Entity ID) gives '1' and 1 (Internal ID)
    // gives '2'.
    run.m_chCondition = m_nCondition == 1 ? '2' : '1';
    run.m_bCreateField = m_bCreateField != 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    IMXFrameServices& frame = MXFrameServices();
    m_outcome = MXCreateUfids(
        *m_pEngine, *m_pVectorEngine, run,
        [&frame](int nDone, int nTotal) {
            frame.SetProgressRange(0, nTotal);
            frame.SetProgressPos(nDone);
            return true;
        },
        m_pEngines, m_pHistory);
    frame.SetProgressPos(0);
    // Undoes the wait cursor set before the run; override cursors stack in Qt, so each set needs
    // its restore. It comes before the message box so that the operator answers with the normal
    // cursor.
    QApplication::restoreOverrideCursor();
    MXMessageBox(MXDescribeUfidOutcome(m_outcome), windowTitle().toStdString(),
                 MXUfidRunComplete(m_outcome) ? MXPromptIcon::Information : MXPromptIcon::Warning);
    // An incomplete run also closes the dialog as accepted; it differs in the warning icon, and
    // the caller can tell from m_outcome.
    QDialog::accept();
}
