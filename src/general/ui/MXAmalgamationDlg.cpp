/*
 * Gathers two layer groups, a small-road layer name and a width, and hands them to one
 * CMXAmalgamation run. DoModal fills the controls from the data set and the members. OnOK carries
 * them the other way, checks them, runs and closes. The data set and undo manager must therefore
 * be set before DoModal. Width and layer name live in members, so a second DoModal on the same
 * object shows the last values read.
 */
#include "general/ui/MXAmalgamationDlg.h"

#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXAmalgamation.h"
#include "general/ui/MXGenerProgressWindow.h"
#include "general/ui/MXLayerGroupCombo.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr char kNone[] = "<None>";

} // namespace

CMXAmalgamationDlg::CMXAmalgamationDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Amalgamation");
    auto* group = new QGroupBox("Width Option Set ", this);
    m_pRoadArea = MXSetControlId(new QComboBox(group), IDC_ROAD_AREA);
    m_pCentreLine = MXSetControlId(new QComboBox(group), IDC_CENTRE_LINE);
    m_pSmallRoad = MXSetControlId(new QLineEdit(group), IDC_SMALL_ROAD);
    m_pWidth = MXSetControlId(new QLineEdit(group), IDC_WIDTH);
    m_pWidth->setAlignment(Qt::AlignRight);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QString::fromUtf8("도로면 :"), group), 0, 0);
    grid->addWidget(m_pRoadArea, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("도로중심선 :"), group), 1, 0);
    grid->addWidget(m_pCentreLine, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("소로 Layer :"), group), 2, 0);
    grid->addWidget(m_pSmallRoad, 2, 1, 1, 2);
    grid->addWidget(new QLabel("Width :", group), 3, 0);
    grid->addWidget(m_pWidth, 3, 1);
    grid->addWidget(new QLabel("m", group), 3, 2);
    auto* buttons = new QDialogButtonBox(this);
    MXSetControlId(buttons->addButton("OK", QDialogButtonBox::AcceptRole), MX_IDOK);
    MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), MX_IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

int CMXAmalgamationDlg::DoModal()
{
    // Called by hand before exec, so the layer groups are listed afresh from the current data set
    // at each opening.
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXAmalgamationDlg::ShowValues()
{
    m_pSmallRoad->setText(QString::fromStdString(m_strSmallRoadLayer));
    CMXNumberField::Show(m_pWidth, m_dWidth);
}

void CMXAmalgamationDlg::OnInitDialog()
{
    // With no data set each combo holds just the placeholder, and the null check in OnOK keeps the
    // run from starting.
    if (!m_pDataSet) {
        m_pRoadArea->clear();
        m_pCentreLine->clear();
        m_pRoadArea->addItem(kNone);
        m_pCentreLine->addItem(kNone);
    } else {
        MXFillLayerGroupCombo(m_pRoadArea, m_pDataSet);
        MXFillLayerGroupCombo(m_pCentreLine, m_pDataSet);
        // Selecting by prefix needs the items, so it follows the fill. It is a default the
        // operator can change.
        MXSelectLayerGroupByPrefix(m_pRoadArea, "A001");
        MXSelectLayerGroupByPrefix(m_pCentreLine, "A002");
    }
    ShowValues();
}

void CMXAmalgamationDlg::OnOK()
{
    // Read works on a copy, so m_dWidth changes only after the text has been accepted.
    double dWidth = m_dWidth;
    if (!m_number.Read(m_pWidth, dWidth))
        return;
    m_dWidth = dWidth;
    m_strSmallRoadLayer = m_pSmallRoad->text().toStdString();
    CMXAmalgamation amalgamation;
    amalgamation.m_pDataSet = m_pDataSet;
    amalgamation.m_pRoadAreaLayer = MXLayerGroupOfCombo(m_pRoadArea);
    amalgamation.m_pCentreLineLayer = MXLayerGroupOfCombo(m_pCentreLine);
    amalgamation.m_dWidth = m_dWidth;
    // A data set without layer groups leaves nothing to choose: OK cannot run then.
    if (!m_pDataSet || !amalgamation.m_pRoadAreaLayer || !amalgamation.m_pCentreLineLayer) {
        MXMessageBox("도로면과 도로중심선 레이어를 선택하여 주십시오.");
        return;
    }
    // The lookup dereferences m_pDataSet, so it must stay below the null check.
    amalgamation.m_pSmallRoadLayer = m_pDataSet->FindSystemLayerByName(m_strSmallRoadLayer.c_str());
    // A missing small-road layer does not end the run by itself: on Yes it goes on with a null
    // m_pSmallRoadLayer, on any other answer the dialog stays open.
    if (!amalgamation.m_pSmallRoadLayer &&
        MXPrompt("소로 Layer를 찾을수 없습니다. 계속 진행하시겠습니까?", MXPromptButtons::YesNo, MXPromptAnswer::No,
                 "Amalgamation Error") != MXPromptAnswer::Yes)
        return;
    {
        // The block limits the life of the progress window, which is gone before the dialog
        // closes. Run comes first because MoveListed moves what the run has listed.
        CMXGenerProgressWindow progress("Amalgamation", "Amalgamation을 수행중입니다.");
        amalgamation.Run(&progress);
        m_bLayerMade = amalgamation.MoveListed(m_pUndoManager);
    }
    ShowValues();
    accept();
}
