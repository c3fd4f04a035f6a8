/*
 * Lets the operator set up a check of line ends and runs it. The settings live in m_check: the
 * constructor shows its starting values, and each press of the check button writes the controls
 * back into it before anything runs. The caller sets m_pVectorEngine and then calls OnInitDialog,
 * because the constructor leaves the layer list empty. A run goes from the chosen layers to
 * candidates, then to the check under a progress window, and last to the marks drawn on the error
 * layer.
 */
#include "Utility/ui/MXUnderOverCheckDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXLayerChoiceList.h"
#include "Control/MXMainWindowMessage.h"
#include "Control/MXOperationProgressDlg.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr const char* kNoKind = "OverShoot 이나 UnderShoot 중 하나를 선택하여 주십시요!";
constexpr const char* kNoLayer = "검사할 Layer를 선택하여 주십시오.";
constexpr const char* kBadLimit = "유효한 숫자를 입력하여 주십시요!";
constexpr const char* kNoErrorLayer = "오류를 표시할 레이어의 이름을 입력하여 주십시오.";
constexpr const char* kChecking = "기준선 오류 검사 중...";

} // namespace

CMXUnderOverCheckDlg::CMXUnderOverCheckDlg(QWidget* pParent) : QDialog(pParent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("기준선 오류 검사"));

    auto* kinds = new QGroupBox(QStringLiteral("검사 유형"), this);
    m_wndOverShoot = MXSetControlId(new QCheckBox(QStringLiteral("Over Shoot"), kinds), IDC_OVER_SHOOT);
    m_wndUnderShoot = MXSetControlId(new QCheckBox(QStringLiteral("Under Shoot"), kinds), IDC_UNDER_SHOOT);
    m_wndOverShoot->setChecked(m_check.m_bOverShoot != 0);
    m_wndUnderShoot->setChecked(m_check.m_bUnderShoot != 0);
    auto* kindLayout = new QHBoxLayout(kinds);
    kindLayout->addWidget(m_wndOverShoot);
    kindLayout->addWidget(m_wndUnderShoot);

    m_wndLayers = new CMXLayerChoiceList(this, IDC_LAYERS, 80, 110);
    // QString::number writes at most six significant digits, and ReadControls reads this very text
    // back, so a longer starting limit would come back rounded.
    m_wndLimit = MXSetControlId(new QLineEdit(QString::number(m_check.m_dLimit), this), IDC_LIMIT);
    m_wndErrorLayer =
        MXSetControlId(new QLineEdit(QString::fromStdString(m_check.m_strErrorLayer), this), IDC_ERROR_LAYER);
    auto* check = MXSetControlId(new QPushButton(QStringLiteral("검사"), this), IDC_CHECK);
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in the
    // limit or layer name field would press one of them.
    check->setAutoDefault(false);
    auto* close = MXSetControlId(new QPushButton(QStringLiteral("닫기"), this), IDC_CLOSE);
    close->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(kinds, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("레이어 선택"), this), 1, 0, 1, 2);
    layout->addWidget(m_wndLayers, 2, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("한계값 :"), this), 3, 0);
    layout->addWidget(m_wndLimit, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("오류 생성 레이어 :"), this), 4, 0);
    layout->addWidget(m_wndErrorLayer, 4, 1);
    layout->addWidget(check, 5, 0);
    layout->addWidget(close, 5, 1);

    // OnCheck does not close the dialog, so the operator can run again with other settings.
    connect(check, &QPushButton::clicked, this, [this] { OnCheck(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

CMXUnderOverCheckDlg::~CMXUnderOverCheckDlg() = default;

void CMXUnderOverCheckDlg::OnInitDialog()
{
    m_wndLayers->Fill(m_pVectorEngine ? &m_pVectorEngine->m_mxUserLayerList : nullptr);
    MXKeepDialogPlace(this);
}

void CMXUnderOverCheckDlg::done(int nResult)
{
    QDialog::done(nResult);
}

// The kinds and the error layer are stored before the limit is tested, so after a refusal m_check
// holds those new values beside the old limit.
bool CMXUnderOverCheckDlg::ReadControls()
{
    m_check.m_bOverShoot = m_wndOverShoot->isChecked() ? 1 : 0;
    m_check.m_bUnderShoot = m_wndUnderShoot->isChecked() ? 1 : 0;
    m_check.m_strErrorLayer = m_wndErrorLayer->text().trimmed().toStdString();
    bool bNumber = false;
    const double dLimit = m_wndLimit->text().trimmed().toDouble(&bNumber);
    if (!bNumber || !(dLimit > 0.0)) {
        MXMessageBox(kBadLimit);
        return false;
    }
    m_check.m_dLimit = dLimit;
    return true;
}

// Tests run one at a time and the first failure ends the run with its message: limit, kind,
// layers, then error layer name. A null engine ends it silently.
void CMXUnderOverCheckDlg::OnCheck()
{
    const std::vector<CMXSystemLayer*> layers = m_wndLayers->SelectedLayers();
    if (!ReadControls())
        return;
    if (!m_check.m_bOverShoot && !m_check.m_bUnderShoot) {
        MXMessageBox(kNoKind);
        return;
    }
    if (layers.empty()) {
        MXMessageBox(kNoLayer);
        return;
    }
    if (m_check.m_strErrorLayer.empty()) {
        MXMessageBox(kNoErrorLayer);
        return;
    }
    if (!m_pVectorEngine)
        return;
    // Must come before the progress window is set up, whose upper bound is the count of candidates
    // gathered here.
    m_check.TakeLayers(layers);
    CMXOperationProgressDlg progress(this);
    MXBeginProgress(progress, kChecking, 0, m_check.m_listCandidate.GetCount());
    m_check.CheckEnds(*m_pVectorEngine, progress);
    progress.DestroyWindow();
    if (m_pSelect)
        m_pSelect->Reset();
    bool bLayerMade = false;
    m_check.MarkErrors(*m_pVectorEngine, &bLayerMade);
    // The main window is told only when marking had to make a layer; the message carries the
    // address of the engine's layer list as an integer.
    if (bLayerMade)
        MXSendToMainWindow(UWM_MX_UPDATE_LAYER_CONTROLS,
                           reinterpret_cast<std::uintptr_t>(&m_pVectorEngine->m_mxUserLayerList), 0);
}
