/*
 * Offers the symbols of one data set in a sorted list and hands the chosen number, angle and
 * scales to the input tool through getters. The rows carry only ids, so each lookup goes through
 * the data set pointer stored by the last fill; a new fill must replace it before that data set
 * goes. The number edits are parsed when a getter runs, and between reads the members hold the
 * last accepted values. Both ways of closing send the same message.
 */
#include "Dialog/MXSymbolInputDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"
#include "Control/MXSymbolPreview.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

CMXSymbolInputDlg::CMXSymbolInputDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("기호 입력"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    auto* group = new QGroupBox(this);
    m_wndList = MXSetControlId(new QListWidget(group), IDC_LIST);
    m_wndList->setSortingEnabled(true);
    m_wndList->setMinimumSize(MXDialogUnitsToPixels(this, 58, 120));
    auto makeNumber = [group](int id) {
        auto* edit = MXSetControlId(new QLineEdit(group), id);
        edit->setAlignment(Qt::AlignRight);
        return edit;
    };
    m_wndScaleX = makeNumber(IDC_SCALE_X);
    m_wndScaleY = makeNumber(IDC_SCALE_Y);
    m_wndAngle = makeNumber(IDC_ANGLE);
    m_wndSpin = MXCreateAngleSpin(group, IDC_SPIN, [this](int nStep) { OnAngleSpin(nStep); });
    m_wndPreview = MXSetControlId(new CMXSymbolPreview(group), IDC_PREVIEW);
    m_wndPreview->setMinimumSize(MXDialogUnitsToPixels(this, 76, 76));
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("X-축척"), group), 0, 0, Qt::AlignCenter);
    fields->addWidget(m_wndScaleX, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Y-축척"), group), 1, 0, Qt::AlignCenter);
    fields->addWidget(m_wndScaleY, 1, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Active Angle"), group), 2, 0, Qt::AlignCenter);
    fields->addWidget(m_wndAngle, 2, 1);
    fields->addWidget(m_wndSpin, 2, 2);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(m_wndPreview, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Symbol"), group), 0, Qt::AlignCenter);
    left->addWidget(m_wndList, 1);
    auto* row = new QHBoxLayout(group);
    row->addLayout(left);
    row->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    // The edits start from the members' defaults, angle 0 and both scales 1, so a getter called
    // before any typing finds readable numbers.
    CMXNumberField::Show(m_wndAngle, m_dAngle);
    CMXNumberField::Show(m_wndScaleX, m_dScaleX);
    CMXNumberField::Show(m_wndScaleY, m_dScaleY);
    connect(m_wndList, &QListWidget::currentRowChanged, this, [this] { OnSymbolSelChange(); });
    MXKeepDialogPlace(this);
}

CMXSymbolInputDlg::~CMXSymbolInputDlg() {}

void CMXSymbolInputDlg::FillSymbolList(CMXVectorEngine* pDataSet)
{
    m_pDataSet = pDataSet;
    {
        // Clearing and selecting would otherwise emit currentRowChanged, and OnSymbolSelChange
        // would send a feedback reset for a mere refill. The preview is therefore set by hand
        // after the block.
        const QSignalBlocker blocker(m_wndList);
        m_wndList->clear();
        if (pDataSet)
            for (CMXSymbol* symbol : pDataSet->m_mxSymbolList) {
                auto* item = new QListWidgetItem(QString::fromStdString(symbol->m_pszName));
                // The cast keeps stored ids within 0 to 65535: an id of -1 is stored as 65535 and
                // cannot be mistaken for the -1 that GetSelectedSymbol returns for no selection.
                item->setData(Qt::UserRole, int(std::uint16_t(symbol->m_nSymbolId)));
                m_wndList->addItem(item);
            }
        // Sorting is on, so row 0 is the first name in order, not the first symbol of the data
        // set.
        if (m_wndList->count() > 0)
            m_wndList->setCurrentRow(0);
    }
    m_wndPreview->SetSymbol(SelectedSymbol());
}

const CMXSymbol* CMXSymbolInputDlg::SelectedSymbol() const
{
    const QListWidgetItem* item = m_wndList->currentItem();
    if (!item || !m_pDataSet)
        return nullptr;
    return m_pDataSet->FindSymbolById(std::uint16_t(item->data(Qt::UserRole).toInt()));
}

void CMXSymbolInputDlg::OnSymbolSelChange()
{
    m_fnSend(UWM_MX_RESET_INPUT_FEEDBACK, 0, 0);
    m_wndPreview->SetSymbol(SelectedSymbol());
}

void CMXSymbolInputDlg::OnAngleSpin(int nStep)
{
    // The member is stepped first and the edit then shows it, so the two agree afterwards.
    m_dAngle = MXStepInputAngle(m_dAngle, nStep);
    CMXNumberField::Show(m_wndAngle, m_dAngle);
}

// The order is angle, X, Y. If the X scale is refused, the new angle is already stored while both
// scales keep their earlier values.
void CMXSymbolInputDlg::ReadControls()
{
    // A refused field keeps its value and the fields after it are not read.
    if (m_angleField.Read(m_wndAngle, m_dAngle, true, 0, 360) && m_scaleXField.Read(m_wndScaleX, m_dScaleX))
        m_scaleYField.Read(m_wndScaleY, m_dScaleY);
}

int CMXSymbolInputDlg::GetSelectedSymbol()
{
    const QListWidgetItem* item = m_wndList->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

double CMXSymbolInputDlg::GetAngle()
{
    // All three fields are read, whichever getter is called, so text typed since the last call
    // counts without a separate apply step.
    ReadControls();
    return m_dAngle;
}

double CMXSymbolInputDlg::GetScaleX()
{
    ReadControls();
    return m_dScaleX;
}

double CMXSymbolInputDlg::GetScaleY()
{
    ReadControls();
    return m_dScaleY;
}

void CMXSymbolInputDlg::accept()
{
    // Sent before QDialog hides the dialog, and the same as in reject, so the receiver is not told
    // which way it closed.
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::accept();
}

void CMXSymbolInputDlg::keyPressEvent(QKeyEvent* event)
{
    // QDialog answers Enter by clicking a default button, and there is none here. Esc still goes
    // to QDialog, which calls reject.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        accept();
    else
        QDialog::keyPressEvent(event);
}

void CMXSymbolInputDlg::reject()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

void MXInstallSymbolInputDialog()
{
    MXRegisterModelessDialog(CMXSymbolInputDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXSymbolInputDlg(pParent);
    });
}
