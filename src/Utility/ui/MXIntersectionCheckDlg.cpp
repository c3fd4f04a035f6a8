/*
 * Looks for intersections among lines and polygons, and either inserts the crossing points or
 * splits the lines. The source entities come from the map selection, through OnSelect, or from the
 * chosen layers, which PrepareSource gathers at each run. Both buttons go through ReadControls and
 * PrepareSource before m_utility does the work, and then ask for the selection to restart.
 * m_utility holds pointers to entities of the data set, so its list has to be emptied when that
 * set leaves or the tool ends.
 */
#include "Utility/ui/MXIntersectionCheckDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXLayerChoiceList.h"
#include "Control/MXOperationProgressDlg.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXLinkedEntities.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>

namespace {

constexpr const char* kBadTolerance = "유효한 숫자를 입력하여 주십시요!";
constexpr const char* kNothingToExamine = "명령을 수행할 개체가 존재하지 않습니다. 개체를 선택한 후에 다시 눌러주세요.";
constexpr const char* kComplete = "Intersection Complete";
constexpr const char* kValidating = "유효성 검사 중...";

bool TakesPart(const CMXEntity* entity)
{
    // A null entity is passed over; entities other than lines and polygons take no part.
    return entity && (entity->GetType() == MX_ENTITY_LINE || entity->GetType() == MX_ENTITY_POLYGON);
}

QPushButton* Button(QWidget* parent, const QString& text, int nId)
{
    auto* button = MXSetControlId(new QPushButton(text, parent), nId);
    button->setAutoDefault(false);
    return button;
}

} // namespace

CMXIntersectionCheckDlg::CMXIntersectionCheckDlg(QWidget* pParent)
    : QDialog(pParent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("교차점 검사"));
    setModal(false);
    m_nMode = MX_MODE_INTERSECTION_CHECK;

    m_wndLayerBox = new CMXLayerChooserBox(this, QStringLiteral("레이어 단위"),
                                           {IDC_LAYERS, IDC_CHOSEN, IDC_ADD, IDC_REMOVE}, false);
    m_wndSelectionMode = MXSetControlId(new QCheckBox(QStringLiteral("선택 객체 수행"), this), IDC_SELECTION_MODE);
    // The signal is connected further down, so this does not reach OnSelectionMode; OnInitDialog
    // applies the state.
    m_wndSelectionMode->setChecked(true);
    m_wndTolerance = MXSetControlId(new QLineEdit(QString::number(m_fTolerance), this), IDC_TOLERANCE);
    m_wndInsert = MXSetControlId(new QRadioButton(QStringLiteral("교차점을 객체로 생성"), this), IDC_INSERT_VERTICES);
    m_wndSplit = MXSetControlId(new QRadioButton(QStringLiteral("교차하는 객체 나누기"), this), IDC_SPLIT_LINES);
    m_wndInsert->setChecked(true);
    auto* run = Button(this, QStringLiteral("실 행"), IDC_RUN);
    auto* validate = Button(this, QStringLiteral("유효성 검사"), IDC_VALIDATE);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_wndSelectionMode, 0, 0, 1, 3);
    layout->addWidget(m_wndLayerBox, 1, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("한계값 :"), this), 2, 0);
    layout->addWidget(m_wndTolerance, 2, 1, 1, 2);
    layout->addWidget(m_wndInsert, 3, 0, 1, 3);
    layout->addWidget(m_wndSplit, 4, 0, 1, 3);
    layout->addWidget(validate, 5, 1);
    layout->addWidget(run, 5, 2);

    connect(m_wndSelectionMode, &QCheckBox::toggled, this, [this] { OnSelectionMode(); });
    connect(run, &QPushButton::clicked, this, [this] { OnExecute(); });
    connect(validate, &QPushButton::clicked, this, [this] { OnValidate(); });
}

CMXIntersectionCheckDlg::~CMXIntersectionCheckDlg() = default;

void CMXIntersectionCheckDlg::SetContext(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager,
                                         CMXDBEngine* pDBEngine)
{
    // The pointers are only stored. The layer list is not refilled here but in OnInitDialog.
    m_pDataSet = pDataSet;
    m_pUndoManager = pUndoManager;
    m_pAttributeEngine = pDBEngine;
}

void CMXIntersectionCheckDlg::OnDataSetLeaving(CMXVectorEngine* pDataSet)
{
    // Another data set may leave while this dialog works on its own.
    if (!pDataSet || pDataSet != m_pDataSet)
        return;
    // The source list points to entities of the leaving set and would dangle.
    m_utility.Clear();
    m_pDataSet = nullptr;
    m_pAttributeEngine = nullptr;
    // Comes after m_pDataSet is cleared, so the layer list is filled from nothing and ends up
    // empty.
    FillLayerList();
}

void CMXIntersectionCheckDlg::OnInitDialog()
{
    OnSelectionMode();
    FillLayerList();
    MXKeepDialogPlace(this);
}

void CMXIntersectionCheckDlg::FillLayerList()
{
    // The chosen layers may belong to a former data set, so the choice starts afresh.
    m_wndLayerBox->Chosen().clear();
    m_wndLayerBox->Layers().Fill(m_pDataSet ? &m_pDataSet->m_mxUserLayerList : nullptr);
}

void CMXIntersectionCheckDlg::OnSelectionMode()
{
    m_bSelectionMode = m_wndSelectionMode->isChecked() ? 1 : 0;
    // Layers can be chosen only when the selection is not the source.
    m_wndLayerBox->SetChoosing(!m_bSelectionMode);
}

short CMXIntersectionCheckDlg::OnSelect(const CMXCursorList& selected)
{
    // The count covers the whole selection, before the filter: one line and one text pass and
    // leave one line in the list, while a single line is refused and keeps the previous list.
    if (selected.GetCount() < 2)
        return MX_TOOL_NONE;
    // A new selection replaces the earlier one and is not added to it.
    m_utility.m_SourceEntityList.RemoveAll();
    for (CMXEntity* entity : selected)
        if (TakesPart(entity))
            m_utility.m_SourceEntityList.AddTail(entity);
    return MX_TOOL_DONE;
}

short CMXIntersectionCheckDlg::OnRightClick()
{
    // The right button drops the entities gathered so far.
    m_utility.m_SourceEntityList.RemoveAll();
    return MX_TOOL_DONE;
}

short CMXIntersectionCheckDlg::OnLButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t)
{
    // The list is taken only when the selection step is complete, not at a click in the middle of
    // it.
    if (select.m_nSelectState != MX_SELECT_DONE)
        return MX_TOOL_NONE;
    return OnSelect(select.m_listSelected);
}

short CMXIntersectionCheckDlg::OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t)
{
    return OnRightClick();
}

bool CMXIntersectionCheckDlg::ReadControls()
{
    m_bSelectionMode = m_wndSelectionMode->isChecked() ? 1 : 0;
    m_nResultKind = m_wndSplit->isChecked() ? CMXUtilityIntersection::kSplitMode : 0;
    bool bNumber = false;
    const float fTolerance = m_wndTolerance->text().trimmed().toFloat(&bNumber);
    // The comparison is negated so that NaN is refused as well, which a test for less than zero
    // would let through. 0 is accepted, -1 is not.
    if (!bNumber || !(fTolerance >= 0.0f)) {
        MXMessageBox(kBadTolerance);
        return false;
    }
    // Stored only after the check, so a bad entry leaves the previous tolerance in force.
    m_fTolerance = fTolerance;
    return true;
}

bool CMXIntersectionCheckDlg::PrepareSource()
{
    if (!m_bSelectionMode) {
        // In layer mode the list is built anew at each run, otherwise entities of the last run
        // would be listed twice. In selection mode the list from OnSelect is used as it stands.
        m_utility.Clear();
        for (CMXSystemLayer* layer :
             m_wndLayerBox->Chosen().LayersStillIn(m_pDataSet ? &m_pDataSet->m_mxUserLayerList : nullptr))
            for (CMXEntity* entity : layer->m_mxEntityList)
                if (TakesPart(entity))
                    m_utility.m_SourceEntityList.AddTail(entity);
    }
    if (m_pDataSet)
        MXKeepLinkedEntities(*m_pDataSet, m_utility.m_SourceEntityList);
    if (m_utility.m_SourceEntityList.GetCount() == 0 || !m_pDataSet) {
        MXMessageBox(kNothingToExamine);
        return false;
    }
    // Comes last, once there is a data set and at least one entity, and passes on the tolerance
    // just read.
    m_utility.Init(m_pDataSet, m_pUndoManager, m_pAttributeEngine, m_fTolerance);
    return true;
}

void CMXIntersectionCheckDlg::OnExecute()
{
    // A bad tolerance stops here, before the source list is touched.
    if (!ReadControls() || !PrepareSource())
        return;
    CMXOperationProgressDlg progress(this);
    // The progress window is a local object, so the pointer to it must be cleared again before
    // this method returns.
    m_utility.m_pProgress = &progress;
    const short nResult = m_utility.Run(static_cast<short>(m_nResultKind));
    m_utility.m_pProgress = nullptr;
    // A result of 0 shows no message. When splitting, 3 replaced lines and 7 resulting ones are
    // reported as 3 divided into 7; otherwise only the number of changed lines is given.
    if (nResult != 0)
        MXMessageBox(std::string(kComplete) + "\n" +
                         (m_nResultKind == CMXUtilityIntersection::kSplitMode
                              ? "선 " + std::to_string(m_utility.m_nReplacedLines) + "개를 " +
                                    std::to_string(m_utility.m_nResultLines) + "개로 나누었습니다."
                              : "선 " + std::to_string(m_utility.m_nReplacedLines) + "개에 교차점을 넣었습니다."),
                     std::string(), MXPromptIcon::Information);
    // Sent whatever the result, so that the operator can select again.
    m_fnSend(UWM_MX_RESTART_SELECTION, 0, 0);
}

void CMXIntersectionCheckDlg::OnValidate()
{
    if (!ReadControls() || !PrepareSource())
        return;
    CMXOperationProgressDlg progress(this);
    m_utility.m_pProgress = &progress;
    // The window is opened and closed here, around the check.
    progress.Create(kValidating);
    m_utility.ValidateSourceEntities();
    progress.DestroyWindow();
    m_utility.m_pProgress = nullptr;
    // The entities are let go, but m_nInvalidCount is read just below, so Clear must leave that
    // count alone.
    m_utility.Clear();
    // The count is reported even when it is 0. The layer controls are updated only for a count
    // above 0, with m_pDataSet known to be set because PrepareSource succeeded.
    MXFrameServices().AddCommandMessage("NotValid 발생개수 : " + std::to_string(m_utility.m_nInvalidCount),
                                        MX_COMMAND_INFO);
    // The error layer may be new: the layer pane and the layer lists show it.
    if (m_utility.m_nInvalidCount > 0)
        m_fnSend(UWM_MX_UPDATE_LAYER_CONTROLS, reinterpret_cast<std::uintptr_t>(&m_pDataSet->m_mxUserLayerList), 0);
    m_fnSend(UWM_MX_RESTART_SELECTION, 0, 0);
}

void CMXIntersectionCheckDlg::OnToolEnded(MXDialogAction)
{
    // The data set may change once the tool is no longer active, so no entity pointers are kept.
    m_utility.Clear();
}

void CMXIntersectionCheckDlg::reject()
{
    // The base class hides the dialog while it still exists; no member may be used after the
    // message that follows.
    QDialog::reject();
    // Last: ending the tool destroys this dialog.
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
}
