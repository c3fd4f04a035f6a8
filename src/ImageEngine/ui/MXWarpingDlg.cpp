/*
 * Collects control points clicked in the map view, fits a warp to them and applies it to the
 * active raster image or to a vector data set. The two point vectors hold the state: each change
 * goes into them first, and FillList then rebuilds the list, whose row i stands for pair i. This
 * works because there are never more targets than sources, a rule that adding and deleting both
 * keep. OnWarp copies the vectors into m_warping and must fit it before WarpImage or WarpVectors
 * uses it. Undo and Redo are open only while the record remembered from the last vector warp is at
 * the end of the matching history list.
 */
#include "ImageEngine/ui/MXWarpingDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"
#include "Control/MXProgressDlg.h"
#include "Control/MXWaitCursor.h"
#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/MXVectorWarp.h"
#include "ImageEngine/ui/MXImageDlg.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rounds to four decimals for display, so 1.23456 becomes "1.2346". OnModify also fills the
// coordinate dialog with these texts, so an edited side is stored from the rounded values.
QString Format(double dValue)
{
    return QString::asprintf("%.4f", dValue);
}

// The models in the order of their radios: Affine, Projective, Conformal, Pseudoaffine.
constexpr int kModels[4] = {MX_WARP_AFFINE, MX_WARP_PROJECTIVE, MX_WARP_CONFORMAL, MX_WARP_PSEUDO_AFFINE};

} // namespace

CMXWarpPointDlg::CMXWarpPointDlg(const QString texts[4], bool bSourceSide, QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("와핑 좌표 수정"));
    const int ids[4] = {IDC_SOURCE_X, IDC_SOURCE_Y, IDC_TARGET_X, IDC_TARGET_Y};
    auto* layout = new QVBoxLayout(this);
    for (int side = 0; side < 2; ++side) {
        auto* group = new QGroupBox(side == 0 ? QStringLiteral("원점") : QStringLiteral("목표점"), this);
        auto* grid = new QGridLayout(group);
        for (int axis = 0; axis < 2; ++axis) {
            // Counts source X, source Y, target X, target Y as 0 to 3, the order shared by texts,
            // ids and m_edits; the target's Y has side 1 and axis 1, hence 3. OnModify reads the
            // edits back by the same numbers.
            const int i = side * 2 + axis;
            m_edits[i] = MXSetControlId(new QLineEdit(texts[i], group), ids[i]);
            // Opens exactly one side: with bSourceSide false, side 0 compares true with false and
            // is disabled, while side 1 compares false with false and is enabled.
            m_edits[i]->setEnabled((side == 0) == bSourceSide);
            grid->addWidget(new QLabel(axis == 0 ? QStringLiteral("X") : QStringLiteral("Y"), group), axis, 0);
            grid->addWidget(m_edits[i], axis, 1);
        }
        layout->addWidget(group);
    }
    auto* buttons = new QDialogButtonBox(this);
    MXSetControlId(buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole), 1);
    MXSetControlId(buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CMXWarpingDlg::CMXWarpingDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    m_nMode = MX_MODE_WARPING;
    m_fnRunPointDialog = [](CMXWarpPointDlg& dialog) { return dialog.exec() == QDialog::Accepted; };
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Warping"));
    setModal(false);

    auto* kindBox = new QGroupBox(QStringLiteral("Select Warping"), this);
    m_rdoImage = MXSetControlId(new QRadioButton(QStringLiteral("Image Warping"), kindBox), IDC_IMAGE);
    m_rdoVector = MXSetControlId(new QRadioButton(QStringLiteral("Vector Warping"), kindBox), IDC_VECTOR);
    m_rdoImage->setChecked(true);
    auto* kindLayout = new QHBoxLayout(kindBox);
    kindLayout->addWidget(m_rdoImage);
    kindLayout->addWidget(m_rdoVector);

    m_wndList = MXSetControlId(new QTreeWidget(this), IDC_LIST);
    m_wndList->setRootIsDecorated(false);
    // Several rows may be selected for OnDelete; OnModify turns down more than one.
    m_wndList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_wndList->setHeaderLabels(
        {QStringLiteral("원점 X"), QStringLiteral("원점 Y"), QStringLiteral("목표점 X"), QStringLiteral("목표점 Y")});
    m_wndList->header()->setSectionResizeMode(QHeaderView::Stretch);

    auto* typeBox = new QGroupBox(QStringLiteral("Warp Type"), this);
    auto* typeLayout = new QGridLayout(typeBox);
    const char* names[4] = {"Affine", "Projective", "Conformal", "Pseudoaffine"};
    const int modelIds[4] = {IDC_AFFINE, IDC_PROJECTIVE, IDC_CONFORMAL, IDC_PSEUDO_AFFINE};
    for (int i = 0; i < 4; ++i) {
        m_rdoModels[i] = MXSetControlId(new QRadioButton(QString::fromLatin1(names[i]), typeBox), modelIds[i]);
        // Image warping is already checked and its toggled signal is not connected yet, so the
        // models have to be disabled by hand here. The handler connected further down opens them
        // when vector warping is chosen.
        m_rdoModels[i]->setEnabled(false);
        typeLayout->addWidget(m_rdoModels[i], i / 2, i % 2);
    }
    m_rdoModels[0]->setChecked(true);
    m_btnUndo = MXSetControlId(new QPushButton(QStringLiteral("Undo"), typeBox), IDC_UNDO);
    m_btnRedo = MXSetControlId(new QPushButton(QStringLiteral("Redo"), typeBox), IDC_REDO);
    m_btnUndo->setEnabled(false);
    m_btnRedo->setEnabled(false);
    typeLayout->addWidget(m_btnUndo, 2, 0);
    typeLayout->addWidget(m_btnRedo, 2, 1);

    // Radio buttons exclude each other within one parent, so the edit mode pair needs a parent
    // widget apart from the warp kind and model groups.
    auto* editBox = new QWidget(this);
    m_rdoEditSource = MXSetControlId(new QRadioButton(QStringLiteral("원점 편집"), editBox), IDC_EDIT_SOURCE);
    m_rdoEditTarget = MXSetControlId(new QRadioButton(QStringLiteral("목표점 편집"), editBox), IDC_EDIT_TARGET);
    m_rdoEditSource->setChecked(true);
    m_btnDelete = MXSetControlId(new QPushButton(QStringLiteral("삭제"), editBox), IDC_DELETE);
    m_btnModify = MXSetControlId(new QPushButton(QStringLiteral("수정"), editBox), IDC_MODIFY);
    auto* warp = MXSetControlId(new QPushButton(QStringLiteral("와핑"), this), IDC_WARP);
    auto* close = MXSetControlId(new QPushButton(QStringLiteral("닫기"), this), IDC_CLOSE);
    auto* editLayout = new QHBoxLayout(editBox);
    editLayout->addWidget(m_rdoEditSource);
    editLayout->addWidget(m_rdoEditTarget);
    editLayout->addWidget(m_btnDelete);
    editLayout->addWidget(m_btnModify);
    // Push buttons in a QDialog are auto-default, which would let the Enter key press one of them,
    // for instance starting a warp or deleting a pair.
    for (QPushButton* button : {m_btnUndo, m_btnRedo, m_btnDelete, m_btnModify, warp, close})
        button->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(warp);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kindBox);
    layout->addWidget(m_wndList, 1);
    layout->addWidget(editBox);
    layout->addWidget(typeBox);
    layout->addLayout(bottom);
    resize(420, 380);

    // One connection is enough: checking the vector radio unchecks this one, so toggled fires in
    // both directions.
    connect(m_rdoImage, &QRadioButton::toggled, this, [this](bool bImage) {
        for (QRadioButton* radio : m_rdoModels)
            radio->setEnabled(!bImage);
    });
    // The radios drive m_nEditMode. The buttons are checked again because the selected row may
    // have a source point but no target yet.
    connect(m_rdoEditSource, &QRadioButton::toggled, this, [this](bool bSource) {
        m_nEditMode = bSource ? 0 : 1;
        UpdateButtons();
    });
    connect(m_wndList, &QTreeWidget::itemSelectionChanged, this, &CMXWarpingDlg::UpdateButtons);
    connect(m_btnDelete, &QPushButton::clicked, this, &CMXWarpingDlg::OnDelete);
    connect(m_btnModify, &QPushButton::clicked, this, &CMXWarpingDlg::OnModify);
    connect(warp, &QPushButton::clicked, this, &CMXWarpingDlg::OnWarp);
    connect(m_btnUndo, &QPushButton::clicked, this, &CMXWarpingDlg::OnUndo);
    connect(m_btnRedo, &QPushButton::clicked, this, &CMXWarpingDlg::OnRedo);
    connect(close, &QPushButton::clicked, this, &CMXWarpingDlg::OnClose);
    m_warping.m_nModel = MX_WARP_AFFINE;
    // Nothing is selected yet, so this leaves Delete and Modify enabled, as Qt creates them.
    UpdateButtons();
}

CMXWarpingDlg::~CMXWarpingDlg() = default;

void CMXWarpingDlg::SetUndoManager(CMXUndoManager* pUndoManager)
{
    // The remembered record belongs to the history being replaced and means nothing in the new
    // one. Setting the same manager again keeps it.
    if (pUndoManager != m_pUndoManager)
        m_pWarpRecord = nullptr;
    m_pUndoManager = pUndoManager;
    UpdateUndoButtons();
}

bool CMXWarpingDlg::AddSourcePoint(double x, double y)
{
    m_arrSource.emplace_back(x, y);
    FillList();
    return true;
}

bool CMXWarpingDlg::AddTargetPoint(double x, double y)
{
    if (m_arrSource.empty()) {
        MXMessageBox("목표점을 추가하기 전에 원점을 추가해주세요.");
        return false;
    }
    // Keeps the targets from outnumbering the sources: with 3 sources a third target is accepted
    // and a fourth refused until another source is added.
    if (m_arrTarget.size() >= m_arrSource.size()) {
        MXMessageBox("원점보다 많은 목표점을 추가할 수 없습니다.");
        return false;
    }
    m_arrTarget.emplace_back(x, y);
    FillList();
    return true;
}

// Only checks the other radio; the exclusive pair then unchecks its partner and the toggled
// handler changes m_nEditMode.
void CMXWarpingDlg::ToggleEditMode()
{
    (m_nEditMode == 0 ? m_rdoEditTarget : m_rdoEditSource)->setChecked(true);
}

void CMXWarpingDlg::ClearPoints()
{
    m_arrSource.clear();
    m_arrTarget.clear();
    m_rdoEditSource->setChecked(true);
    // setChecked emits nothing when the radio was already checked, so the mode is also set
    // directly.
    m_nEditMode = 0;
    FillList();
}

void CMXWarpingDlg::ClearPointsAndRedraw()
{
    ClearPoints();
    SendRedraw();
}

void CMXWarpingDlg::SendRedraw()
{
    m_fnSend(UWM_MX_REDRAW_VIEW, 1, 0);
}

// Must run after every change to the point vectors. One row is made per source, and the target
// columns stay blank where the pair has no target yet. Rebuilding the items also drops the
// selection.
void CMXWarpingDlg::FillList()
{
    m_wndList->clear();
    for (std::size_t i = 0; i < m_arrSource.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_wndList);
        item->setText(0, Format(m_arrSource[i].x));
        item->setText(1, Format(m_arrSource[i].y));
        if (i < m_arrTarget.size()) {
            item->setText(2, Format(m_arrTarget[i].x));
            item->setText(3, Format(m_arrTarget[i].y));
        }
    }
    m_nSelectedRow = -1;
    UpdateButtons();
}

// Returns the rows in ascending order, which the index arithmetic in OnDelete depends on.
std::vector<int> CMXWarpingDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_wndList->topLevelItemCount(); ++i)
        if (m_wndList->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void CMXWarpingDlg::UpdateButtons()
{
    const std::vector<int> rows = SelectedRows();
    m_nSelectedRow = rows.empty() ? -1 : rows.front();
    // Without a selection the buttons stay as they are; pressed, they say what is missing.
    if (rows.empty())
        return;
    // Only the side being edited counts, and the topmost selected row decides. With 3 sources and
    // 2 targets, row 2 enables both buttons in source mode (2 < 3) and disables them in target
    // mode (2 < 2 fails).
    const std::size_t nPoints = m_nEditMode == 0 ? m_arrSource.size() : m_arrTarget.size();
    const bool bHasPoint = m_nSelectedRow >= 0 && std::size_t(m_nSelectedRow) < nPoints;
    m_btnDelete->setEnabled(bHasPoint);
    m_btnModify->setEnabled(bHasPoint);
}

void CMXWarpingDlg::UpdateUndoButtons()
{
    // The record is only compared by address, never read through. Without a manager or a record
    // both buttons close.
    const bool bUndo = m_pUndoManager && m_pWarpRecord && !m_pUndoManager->GetUndoList().empty() &&
                       m_pUndoManager->GetUndoList().back().get() == m_pWarpRecord;
    const bool bRedo = m_pUndoManager && m_pWarpRecord && !m_pUndoManager->GetRedoList().empty() &&
                       m_pUndoManager->GetRedoList().back().get() == m_pWarpRecord;
    m_btnUndo->setEnabled(bUndo);
    m_btnRedo->setEnabled(bRedo);
}

void CMXWarpingDlg::OnDelete()
{
    int k = 0;
    for (int row : SelectedRows()) {
        // Each earlier pass has moved the later points up by one. With rows 1 and 3 selected, the
        // second pass erases index 3 - 1 = 2, where the old row 3 now sits.
        const std::size_t index = std::size_t(row - k);
        if (m_nEditMode == 0) {
            if (index < m_arrSource.size())
                m_arrSource.erase(m_arrSource.begin() + std::ptrdiff_t(index));
            // The target goes with its source, otherwise every later target would slip to the
            // wrong source.
            if (index < m_arrTarget.size())
                m_arrTarget.erase(m_arrTarget.begin() + std::ptrdiff_t(index));
        } else if (index < m_arrTarget.size()) {
            // Removing a target alone moves the following targets up one row, so they pair with
            // the preceding sources from then on.
            m_arrTarget.erase(m_arrTarget.begin() + std::ptrdiff_t(index));
        }
        // Counts rows without a target too. As the rows ascend, row - k never falls, so once it is
        // past the last target the remaining rows erase nothing.
        ++k;
    }
    FillList();
    SendRedraw();
}

void CMXWarpingDlg::OnModify()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() >= 2) {
        MXMessageBox("한 좌표만 선택하십시오.");
        return;
    }
    if (rows.empty()) {
        MXMessageBox("수정할 좌표를 선택하십시오.");
        return;
    }
    const std::size_t row = std::size_t(rows.front());
    // A missing target is shown as 0.0000 in the dialog.
    const bool bHasSource = row < m_arrSource.size();
    const bool bHasTarget = row < m_arrTarget.size();
    const QString texts[4] = {
        Format(bHasSource ? m_arrSource[row].x : 0.0), Format(bHasSource ? m_arrSource[row].y : 0.0),
        Format(bHasTarget ? m_arrTarget[row].x : 0.0), Format(bHasTarget ? m_arrTarget[row].y : 0.0)};
    const bool bSourceSide = m_nEditMode == 0;
    CMXWarpPointDlg dialog(texts, bSourceSide, this);
    if (!m_fnRunPointDialog(dialog))
        return;
    // Only the side that was open for editing changes: the other keeps its full
    // precision rather than the four decimals the list shows.
    auto read = [&](int i) { return dialog.Edit(i)->text().trimmed().toDouble(); };
    if (bSourceSide && bHasSource)
        m_arrSource[row] = CMXPoint2D(read(0), read(1));
    // A row without a target stays without one: modifying changes points but does not add them.
    if (!bSourceSide && bHasTarget)
        m_arrTarget[row] = CMXPoint2D(read(2), read(3));
    FillList();
    SendRedraw();
}

int CMXWarpingDlg::ChosenModel() const
{
    for (int i = 0; i < 4; ++i)
        if (m_rdoModels[i]->isChecked())
            return kModels[i];
    return MX_WARP_AFFINE;
}

// Reads the copies in m_warping, so OnWarp must have filled them. The order of the tests picks the
// message: if a model needs 4 pairs, 3 sources give the first, 5 sources with 4 targets the
// second, and 5 with 5 the last, which leaves the position of the points as the cause.
std::string CMXWarpingDlg::FitRefusal() const
{
    const std::size_t nSources = m_warping.m_arrSource.size();
    const std::size_t nTargets = m_warping.m_arrTarget.size();
    const std::size_t nNeeded = CMXWarping::PairsNeeded(m_warping.m_nModel);
    std::string model = "Affine";
    for (int i = 0; i < 4; ++i)
        if (kModels[i] == m_warping.m_nModel)
            model = m_rdoModels[i]->text().toStdString();
    if (nSources < nNeeded)
        return model + " 와핑에는 원점과 목표점이 " + std::to_string(nNeeded) + "쌍 이상 필요합니다. 지금은 원점 " +
               std::to_string(nSources) + "개, 목표점 " + std::to_string(nTargets) + "개입니다.";
    if (nTargets < nSources)
        return "원점 " + std::to_string(nSources) + "개 중 " + std::to_string(nTargets) +
               "개에만 목표점이 있습니다. 원점마다 목표점을 추가해주세요.";
    return "이 원점과 목표점으로는 " + model +
           " 와핑을 정할 수 없습니다. 점들이 한 직선 위에 있거나 같은 자리에 겹쳐 있지 않은지 확인해주세요.";
}

void CMXWarpingDlg::OnWarp()
{
    CMXWaitCursor wait;
    const bool bImage = m_rdoImage->isChecked();
    m_warping.m_arrSource = m_arrSource;
    m_warping.m_arrTarget = m_arrTarget;
    // The model radios keep their check mark while disabled, so an image warp must not ask them;
    // it is affine whatever they show.
    m_warping.m_nModel = bImage ? MX_WARP_AFFINE : ChosenModel();
    if (!m_warping.Fit()) {
        MXMessageBox(FitRefusal());
        return;
    }
    if (bImage)
        WarpImage();
    else
        WarpVectors();
}

void CMXWarpingDlg::WarpImage()
{
    CMXImage* image = m_pImgEngine ? m_pImgEngine->GetActiveImage() : nullptr;
    if (!image) {
        MXMessageBox("Active된 Image가 존재하지 않습니다.");
        return;
    }
    image->ReadExtent();
    CMXProgressDlg progress;
    progress.Create(this);
    progress.setWindowTitle(QStringLiteral("Image Warping"));
    progress.SetStatus("Image Warping을 진행하고 있습니다.");
    progress.show();
    // Returning false reports that the cancel button was pressed. The callback refers to the local
    // progress window but is stored in a member, so it has to be cleared before this method ends.
    m_imageWarp.m_fnProgress = [&progress](int nDone, int nTotal) {
        progress.SetRange(0, nTotal);
        progress.SetPos(nDone);
        return !progress.CheckCancelButton();
    };
    int nResult = 0;
    std::string target;
    // The first warp reads the original file and writes the temporary copy; later ones change that
    // copy in place, so successive warps add up.
    if (!image->m_bTempCopy) {
        target = CMXImage::TempCopyPathOf(image->GetPath());
        nResult = m_imageWarp.WarpImage(target, image->GetPath(), m_warping, image->GetPixelTransform());
        // The image switches to the copy only after success. After a failed or cancelled first
        // warp the next attempt starts from the original again.
        if (nResult == MX_IMAGE_WARP_DONE) {
            image->SetTempPath(target);
            image->m_bTempCopy = 1;
        }
    } else {
        target = image->GetTempPath();
        nResult = m_imageWarp.WarpInPlace(target, m_warping, image->GetPixelTransform());
    }
    m_imageWarp.m_fnProgress = nullptr;
    progress.DestroyWindow();
    // On failure the points stay, so the warp can be tried again; only success clears them.
    if (nResult != MX_IMAGE_WARP_DONE) {
        MXMessageBox(CMXImageWarp::DescribeFailure(nResult, image->GetPath()));
        return;
    }
    image->ReadExtent();
    ClearPointsAndRedraw();
}

void CMXWarpingDlg::WarpVectors()
{
    if (!m_pDataSet) {
        MXMessageBox("와핑할 지도 파일이 닫혔습니다. Warping 명령을 다시 실행하여 주십시요.");
        return;
    }
    const CMXWarping& warping = m_warping;
    const int nMapped = MXWarpVectorData(
        *m_pDataSet, [&warping](const CMXPoint2D& p) { return warping.TransformPoint(p); }, m_pUndoManager,
        MX_MODE_WARPING);
    // The newest undo entry is taken as this warp's record, so it must be fetched right after the
    // call. If nothing was mapped, that entry may be some other edit, and the earlier record is
    // kept.
    if (nMapped > 0 && m_pUndoManager && !m_pUndoManager->GetUndoList().empty())
        m_pWarpRecord = m_pUndoManager->GetUndoList().back().get();
    UpdateUndoButtons();
    // Unlike an image warp, a vector warp leaves the control points in place.
    SendRedraw();
}

void CMXWarpingDlg::OnUndo()
{
    // The history may have changed since the buttons were last set, so their state is refreshed
    // and then used as the test. An enabled button also implies that m_pUndoManager is not null.
    UpdateUndoButtons();
    if (!m_btnUndo->isEnabled())
        return;
    CMXWaitCursor wait;
    m_pUndoManager->Undo();
    UpdateUndoButtons();
    SendRedraw();
}

void CMXWarpingDlg::OnRedo()
{
    UpdateUndoButtons();
    if (!m_btnRedo->isEnabled())
        return;
    CMXWaitCursor wait;
    m_pUndoManager->Redo();
    UpdateUndoButtons();
    SendRedraw();
}

// Also reached through reject(), so Escape and the window's close button end here. The dialog is
// only hidden, not destroyed.
void CMXWarpingDlg::OnClose()
{
    m_arrSource.clear();
    m_arrTarget.clear();
    FillList();
    hide();
    // The view leaves the warping mode and goes back to selecting.
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
}

short CMXWarpingDlg::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect&, std::uint8_t)
{
    if (m_nEditMode == 1)
        AddTargetPoint(vtPoint.x, vtPoint.y);
    else
        AddSourcePoint(vtPoint.x, vtPoint.y);
    // The click counts as handled even when AddTargetPoint refused it, since that has already
    // shown its message.
    return MX_TOOL_DONE;
}

short CMXWarpingDlg::OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t)
{
    if (isVisible())
        ToggleEditMode();
    return MX_TOOL_DONE;
}

void CMXWarpingDlg::DrawFeedback()
{
    auto* dc = m_pDraw ? dynamic_cast<CMXPainterDC*>(m_pDraw->m_pDC) : nullptr;
    if (!dc)
        return;
    QPainter& painter = dc->Painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    auto crosses = [&](const std::vector<CMXPoint2D>& points, const QColor& colour) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Converting to device coordinates first keeps the crosses the same size at any zoom.
            // A point at (100, 50) gets strokes between (90, 40) and (110, 60) and between (110,
            // 40) and (90, 60), with its number in the box from (110, 40) to (130, 60).
            const QPoint p = m_pDraw->WorldToDevice(CMXVertex(points[i].x, points[i].y, 0.0));
            painter.setPen(QPen(colour, 1));
            painter.drawLine(p + QPoint(-10, -10), p + QPoint(10, 10));
            painter.drawLine(p + QPoint(10, -10), p + QPoint(-10, 10));
            painter.setPen(QColor(255, 0, 0));
            painter.drawText(QRect(p + QPoint(10, -10), p + QPoint(30, 10)), Qt::AlignCenter,
                             QString::number(int(i) + 1));
        }
    };
    crosses(m_arrSource, QColor(255, 0, 0));
    crosses(m_arrTarget, QColor(0, 255, 0));
    painter.restore();
}

void CMXWarpingDlg::OnDataSetLeaving(CMXVectorEngine* pDataSet)
{
    // The null test is needed because m_pDataSet may be null as well, and the two would then
    // compare equal.
    if (!pDataSet || pDataSet != m_pDataSet)
        return;
    m_pDataSet = nullptr;
    m_pWarpRecord = nullptr;
    UpdateUndoButtons();
}

// Ends the same way for every action. Unlike OnClose it sends no message that the dialog was
// closed, only the redraw.
void CMXWarpingDlg::OnToolEnded(MXDialogAction)
{
    hide();
    ClearPointsAndRedraw();
}

void MXInstallImageDialogs()
{
    MXRegisterModelessDialog(CMXImageDlg::IDD, [](IMXDialogFrame& frame, QWidget* pParent) -> QWidget* {
        auto* dialog = new CMXImageDlg(pParent);
        dialog->SetImgEngine(&frame.ImgEngine());
        return dialog;
    });
    // Only the image engine is set here. Until SetDataSet and SetUndoManager are called, a vector
    // warp stops at its message and Undo and Redo stay disabled.
    MXRegisterModelessDialog(CMXWarpingDlg::IDD, [](IMXDialogFrame& frame, QWidget* pParent) -> QWidget* {
        auto* dialog = new CMXWarpingDlg(pParent);
        dialog->SetImgEngine(&frame.ImgEngine());
        return dialog;
    });
}
