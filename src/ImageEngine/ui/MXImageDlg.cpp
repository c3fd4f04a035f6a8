/*
 * Lists the images held by the engine and lets the operator load, show, hide, save, unload,
 * recolour and activate them. Each row carries the address of its image, so a handler goes from
 * the selected rows through ImageOfRow to the image, changes it and asks the views to redraw.
 * Because those addresses are raw, FillList has to run again whenever the engine's set of images
 * changes. While code rather than the operator writes to the rows, m_bFilling keeps OnItemChanged
 * quiet.
 */
#include "ImageEngine/ui/MXImageDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "ImageEngine/MXImgEngine.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

constexpr char kSaveQuestion[] = "변경된 이미지 데이터를 저장하시겠습니까? ";
constexpr char kSaveFailed[] = "저장중 오류가 발생하였습니다. Image 파일이 읽기 전용인지 확인하여 주시기 바랍니다. ";
constexpr char kSelectFirst[] = "항목을 선택한 후에 다시 시도해주세요.";

// The last three characters are swapped by count, without looking for a dot: "map.tif" becomes
// "map.tfw". The size test keeps the subtraction from wrapping around on a path shorter than three
// characters.
std::string WorldFilePathOf(const std::string& imagePath)
{
    return imagePath.size() < 3 ? imagePath + "tfw" : imagePath.substr(0, imagePath.size() - 3) + "tfw";
}

// A directory of that name counts as absent, since only a regular file passes.
bool FileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// Returns true only when six tokens were found; anything after the sixth is ignored. A file with
// four tokens returns false with values[4] and values[5] unwritten, so the array may be used only
// after true.
bool MXReadWorldFileNumbers(const std::string& imagePath, double values[6])
{
    std::ifstream in(WorldFilePathOf(imagePath), std::ios::binary);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    // Numbers between blanks, carriage returns and line feeds, as the C library reads them.
    std::string token;
    int n = 0;
    while (n < 6 && text >> token) {
        char* end = nullptr;
        values[n++] = std::strtod(token.c_str(), &end);
    }
    return n == 6;
}

CMXImageDlg::CMXImageDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Images"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    m_wndList = MXSetControlId(new QTreeWidget(this), IDC_LIST);
    m_wndList->setRootIsDecorated(false);
    // Several rows can be selected, but only Switch Color works on all of them; Save, Unload and
    // Set Active take the first selected row.
    m_wndList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_wndList->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Active")});
    m_wndList->setColumnWidth(0, 300);
    m_wndList->setColumnWidth(1, 80);
    auto* load = MXSetControlId(new QPushButton(QStringLiteral("Image &Load"), this), IDC_LOAD);
    auto* save = MXSetControlId(new QPushButton(QStringLiteral("Image Save"), this), IDC_SAVE);
    auto* unload = MXSetControlId(new QPushButton(QStringLiteral("&Unload"), this), IDC_UNLOAD);
    m_btnSwitchColor = MXSetControlId(new QPushButton(QStringLiteral("Switch Color"), this), IDC_SWITCH_COLOR);
    auto* setActive = MXSetControlId(new QPushButton(QStringLiteral("Set Active"), this), IDC_SET_ACTIVE);
    auto* close = MXSetControlId(new QPushButton(QStringLiteral("Close"), this), IDC_CLOSE);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {load, save, unload, m_btnSwitchColor, setActive}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    close->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_wndList, 1);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 279, 161));
    connect(load, &QPushButton::clicked, this, &CMXImageDlg::OnImageLoad);
    connect(save, &QPushButton::clicked, this, &CMXImageDlg::OnImageSave);
    connect(unload, &QPushButton::clicked, this, &CMXImageDlg::OnImageUnload);
    connect(m_btnSwitchColor, &QPushButton::clicked, this, &CMXImageDlg::OnSwitchColor);
    connect(setActive, &QPushButton::clicked, this, &CMXImageDlg::OnSetActive);
    connect(close, &QPushButton::clicked, this, &CMXImageDlg::reject);
    // Qt emits itemChanged for changes made by code as well as by the operator, which is why the
    // slot tests m_bFilling.
    connect(m_wndList, &QTreeWidget::itemChanged, this, &CMXImageDlg::OnItemChanged);
    connect(m_wndList, &QTreeWidget::itemSelectionChanged, this, &CMXImageDlg::OnSelectionChanged);
}

CMXImageDlg::~CMXImageDlg() = default;

// Null is accepted and leaves the list empty. As the list is refilled here, a row exists only
// while there is an engine, which the handlers rely on once they have a selected row.
void CMXImageDlg::SetImgEngine(CMXImgEngine* pEngine)
{
    m_pImgEngine = pEngine;
    FillList();
}

// The engine's images may have changed while the dialog was hidden, so the rows are rebuilt before
// it appears.
void CMXImageDlg::showEvent(QShowEvent* event)
{
    FillList();
    QDialog::showEvent(event);
}

void CMXImageDlg::FillList()
{
    m_bFilling = true;
    m_wndList->clear();
    for (int i = 0; m_pImgEngine && i < m_pImgEngine->GetImageCount(); ++i) {
        CMXImage* image = m_pImgEngine->GetImage(i);
        // The item joins the tree at once, so each setter below already emits itemChanged.
        auto* item = new QTreeWidgetItem(m_wndList);
        item->setText(0, QString::fromStdString(image->GetPath()));
        item->setText(1, image->m_bActive ? QStringLiteral("Active") : QString());
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(image)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, image->IsShown() ? Qt::Checked : Qt::Unchecked);
    }
    m_bFilling = false;
    // The new rows are unselected, so this call turns Switch Color off.
    OnSelectionChanged();
}

// Gives null for a row outside the list, including -1, because topLevelItem does.
CMXImage* CMXImageDlg::ImageOfRow(int nRow) const
{
    const QTreeWidgetItem* item = m_wndList->topLevelItem(nRow);
    return item ? reinterpret_cast<CMXImage*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

std::vector<int> CMXImageDlg::SelectedRows() const
{
    return MXSelectedRows(m_wndList);
}

void CMXImageDlg::SendRedraw()
{
    m_fnSend(UWM_MX_REDRAW_VIEW, 1, 0);
    // The index bar fits the images' extents too.
    m_fnSend(UWM_MX_REDRAW_INDEX, 0, 0);
}

void CMXImageDlg::OnImageLoad()
{
    CMXFileDialog dialog(true, "tif", nullptr, MX_OFN_ALLOWMULTISELECT | MX_OFN_HIDEREADONLY,
                         "TIFF Files(*.tif)|*.tif||", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    std::vector<std::string> paths;
    // The loop has no step of its own: GetNextPathName moves pos on, and a null position ends it.
    for (MXSelectionPosition pos = dialog.GetStartPosition(); pos;)
        paths.push_back(dialog.GetNextPathName(pos));
    LoadFiles(paths);
}

void CMXImageDlg::LoadFiles(const std::vector<std::string>& paths)
{
    if (!m_pImgEngine)
        return;
    // Taken before anything is added, so that an existing active image keeps its place. Two files
    // loaded into an empty list make row 0 active; the same two added to a list of one change
    // nothing there.
    const bool bWasEmpty = m_pImgEngine->GetImageCount() == 0;
    for (const std::string& path : paths) {
        if (!m_pImgEngine->AddImage(path)) {
            MXMessageBox(path + " 파일을 표시할 수 없습니다!");
            // One file that fails does not stop the others.
            continue;
        }
        if (FileExists(WorldFilePathOf(path)))
            ApplyWorldFile(path);
    }
    // Has to come before SetActiveItem, which finds the image through its row.
    FillList();
    if (bWasEmpty && m_pImgEngine->GetImageCount() > 0)
        SetActiveItem(0);
    SendRedraw();
}

bool CMXImageDlg::ApplyWorldFile(const std::string& path)
{
    CMXImage* image = m_pImgEngine ? m_pImgEngine->FindImage(path) : nullptr;
    if (!image) {
        MXMessageBox("TFW 파일이 존재 하지 않습니다.");
        return false;
    }
    // The numbers only prove that the file is complete; their values are not used here.
    double values[6];
    if (!MXReadWorldFileNumbers(path, values)) {
        MXMessageBox(WorldFilePathOf(path) + " : World 파일에 여섯 개의 숫자가 없어 영상의 위치를 정하지 못했습니다.");
        return false;
    }
    // The engine places the image by the world file itself, pixel for pixel (rotated
    // ones too): nothing needs to be resampled or written.
    image->ReadExtent();
    SendRedraw();
    return true;
}

void CMXImageDlg::OnImageUnload()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        MXMessageBox("선택된 파일이 없습니다.");
        return;
    }
    CMXImage* image = ImageOfRow(rows.front());
    // Read before the unload, after which the image pointer is no longer touched.
    const bool bActive = image && image->m_bActive;
    if (!m_pImgEngine->UnloadImage(image))
        return;
    // Drops the row that still holds the unloaded image's address before any other row is looked
    // up.
    FillList();
    if (bActive && m_pImgEngine->GetImageCount() > 0)
        SetActiveItem(0);
    SendRedraw();
}

void CMXImageDlg::OnImageSave()
{
    const std::vector<int> rows = SelectedRows();
    CMXImage* image = rows.empty() ? nullptr : ImageOfRow(rows.front());
    // Without a temporary copy there is nothing to commit, so the command ends silently.
    if (!image || !image->m_bTempCopy)
        return;
    if (MXPrompt(kSaveQuestion, MXPromptButtons::YesNo, MXPromptAnswer::No) != MXPromptAnswer::Yes)
        return;
    if (!m_pImgEngine->CommitTempCopy(image)) {
        MXMessageBox(kSaveFailed + std::string("\n") + image->GetPath());
        return;
    }
    image->ReadExtent();
    SendRedraw();
}

void CMXImageDlg::OnSwitchColor()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        MXMessageBox(kSelectFirst);
        return;
    }
    // Each image is toggled on its own, so a mixed selection stays mixed, with the states
    // exchanged.
    for (int row : rows)
        if (CMXImage* image = ImageOfRow(row))
            image->SetColorSwitched(!image->IsColorSwitched());
    SendRedraw();
    // The click moved the focus to the button; giving it back lets the operator go on in the list
    // by keyboard.
    m_wndList->setFocus();
}

void CMXImageDlg::OnSetActive()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        MXMessageBox(kSelectFirst);
        return;
    }
    SetActiveItem(rows.front());
}

// Rewrites the labels in place instead of refilling, which keeps the selection. Every other row's
// label is cleared, so just one reads Active.
void CMXImageDlg::SetActiveItem(int nRow)
{
    CMXImage* image = ImageOfRow(nRow);
    if (!image || !m_pImgEngine)
        return;
    m_bFilling = true;
    for (int i = 0; i < m_wndList->topLevelItemCount(); ++i)
        m_wndList->topLevelItem(i)->setText(1, i == nRow ? QStringLiteral("Active") : QString());
    m_bFilling = false;
    m_pImgEngine->SetActiveImage(image);
}

void CMXImageDlg::OnItemChanged(QTreeWidgetItem* item, int nColumn)
{
    if (m_bFilling || nColumn != 0)
        return;
    CMXImage* image = ImageOfRow(m_wndList->indexOfTopLevelItem(item));
    if (!image)
        return;
    const bool bShow = item->checkState(0) == Qt::Checked;
    // Column 0 also reports changes other than the check box; comparing with the image's state
    // avoids a needless redraw.
    if (bShow == image->IsShown())
        return;
    image->SetShown(bShow);
    SendRedraw();
}

// The first selected row alone decides: Switch Color is enabled when its image has one bit per
// sample.
void CMXImageDlg::OnSelectionChanged()
{
    const std::vector<int> rows = SelectedRows();
    const CMXImage* image = rows.empty() ? nullptr : ImageOfRow(rows.front());
    m_btnSwitchColor->setEnabled(image && image->m_nBitsPerSample == 1);
}
