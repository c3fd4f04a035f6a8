/*
 * Moves values between the edit fields and the public members in both directions through
 * UpdateValues, keeping the texts beside the parsed numbers. DoModal fills the fields from what
 * the caller put in the members, an edit of Min runs OnMinChanged, and accept reads the fields a
 * last time and closes the dialog only when Max is above Min. OnMinChanged writes the members
 * while the dialog is open, so they can differ from the caller's values even after Cancel.
 */
#include "Dialog/MXAddRangeDlg.h"

#include "Control/MXColorChooser.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXNumericEdit.h"
#include "Platform/Prompt.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

constexpr double kBoundLimit = 2147483647.0;

} // namespace

CMXAddRangeDlg::CMXAddRangeDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Add");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pMinEdit = MXSetControlId(new CMXNumericEdit(this), 1020);
    m_pMaxEdit = MXSetControlId(new CMXNumericEdit(this), 10106);
    m_pDescEdit = MXSetControlId(new CMXNumericEdit(MX_INPUT_TEXT, 255, 0, 0, this), 1058);
    m_pSwatch = MXSetControlId(new QFrame(this), 1171);
    m_pSwatch->setFrameShape(QFrame::Box);
    m_pSwatch->setMinimumHeight(18);
    m_pSwatch->setAutoFillBackground(true);
    grid->addWidget(new QLabel("Min", this), 0, 0);
    grid->addWidget(m_pMinEdit, 0, 1);
    grid->addWidget(new QLabel("Max", this), 1, 0);
    grid->addWidget(m_pMaxEdit, 1, 1);
    grid->addWidget(new QLabel("Desc.", this), 2, 0);
    grid->addWidget(m_pDescEdit, 2, 1);
    grid->addWidget(new QLabel("Color", this), 3, 0);
    grid->addWidget(m_pSwatch, 3, 1);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = MXSetControlId(buttons->addButton("OK", QDialogButtonBox::AcceptRole), 1);
    MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMXAddRangeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_pMinEdit, &QLineEdit::textChanged, this, &CMXAddRangeDlg::OnMinChanged);
}

int CMXAddRangeDlg::DoModal()
{
    InitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXAddRangeDlg::InitDialog()
{
    UpdateValues(false);
    // Read-only stops typing but not setText, so a proposed bound still appears in the locked
    // field.
    m_pMaxEdit->setReadOnly(m_nPropose != 0);
    m_pMinEdit->SetInputRule(MX_INPUT_REAL, 255, -kBoundLimit, kBoundLimit);
    m_pMaxEdit->SetInputRule(MX_INPUT_REAL, 255, -kBoundLimit, kBoundLimit);
    UpdateValues(false);
    ShowColor();
}

void CMXAddRangeDlg::UpdateValues(bool bSave)
{
    if (bSave) {
        m_strLower = m_pMinEdit->text();
        m_strUpper = m_pMaxEdit->text();
        m_strDescription = m_pDescEdit->text();
        // atof gives 0.0 for an empty or non-numeric text, so two empty fields reach accept as 0
        // and 0 and are refused.
        m_dUpper = std::atof(m_strUpper.toStdString().c_str());
        m_dLower = std::atof(m_strLower.toStdString().c_str());
        return;
    }
    // setText on Min emits textChanged; without this flag OnMinChanged would read the not yet
    // refreshed Max and Desc. fields back over the values being shown.
    m_bShowing = true;
    // While the user types in Min the text already matches, and setting it again would move the
    // cursor to the end.
    if (m_pMinEdit->text() != m_strLower)
        m_pMinEdit->setText(m_strLower);
    m_pMaxEdit->setText(m_strUpper);
    m_pDescEdit->setText(m_strDescription);
    m_bShowing = false;
}

void CMXAddRangeDlg::OnMinChanged()
{
    if (m_bShowing)
        return;
    UpdateValues(true);
    // The proposal closes the gap up to the next range at or above the new lower bound.
    bool found = false;
    // The first match ends the search, so the list has to be in ascending order for it to be the
    // nearest. With lower bounds 0, 10 and 20, a Min of 5 proposes 10, while 25 finds none and
    // proposes 26.
    if (m_pRangeList) {
        for (const CMXRangeItem& item : *m_pRangeList) {
            if (item.GetMin() >= m_dLower) {
                m_dUpper = item.GetMin();
                found = true;
                break;
            }
        }
    }
    if (!found)
        m_dUpper = m_dLower + 1.0;
    m_strUpper = QString::asprintf("%lf", m_dUpper);
    UpdateValues(false);
}

void CMXAddRangeDlg::accept()
{
    UpdateValues(true);
    if (m_dUpper > m_dLower) {
        QDialog::accept();
        return;
    }
    MXMessageBox("Error : Min Max Value");
}

void CMXAddRangeDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    QDialog::mouseDoubleClickEvent(event);
    if (const std::optional<std::uint32_t> color = MXChooseColor(0x000000, this)) {
        m_crColor = *color;
        ShowColor();
    }
}

void CMXAddRangeDlg::ShowColor()
{
    QPalette palette = m_pSwatch->palette();
    // Red sits in the lowest byte: 0x00C0FF gives red 255, green 192 and blue 0.
    palette.setColor(QPalette::Window, QColor(m_crColor & 0xFF, (m_crColor >> 8) & 0xFF, (m_crColor >> 16) & 0xFF));
    m_pSwatch->setPalette(palette);
    m_pSwatch->update();
}
