/*
 * Gathers what is to be inserted into the framework database, runs the insertion under a progress
 * window and reports the outcome. Input comes either from m_arrRow, which holds chosen user layers
 * and raster files, or from a separate list of map files; OnInsert prefers the files when there
 * are some. Handlers that change m_arrRow call RefreshClassList afterwards, so that row i of the
 * class list stands for element i, which removal by row number depends on. CMXFWDInsertFeatures
 * does the inserting and returns a report, which ShowReport turns into the closing message.
 */
#include "FrameworkData/ui/MXFWDInsertFeaturesDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXOperationProgressDlg.h"
#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/SDM.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Section and entry under which the path of the last table that loaded is remembered:
// OnBrowseTable writes it and OnInitDialog reads it back.
constexpr char kSection[] = "Framework Data";
constexpr char kEntry[] = "Insert Table";
constexpr char kImageCaption[] = "위성및항공영상";
constexpr char kElevationCaption[] = "지형(DEM)";
// Stored in place of a layer id on image and DEM rows of the layer list. FillLayerList sets it and
// OnAddLayers tests for it, so both must use the same value.
constexpr int kNoLayer = -1;
// Failures listed in the closing message; the rest are counted.
constexpr std::size_t kListedFailures = 15;

// Lets the insertion code drive a progress dialog through the CMXProgressDlgWindow interface, and
// ties the wait cursor to the time the window is up.
class CProgressWindow : public CMXProgressDlgWindow
{
public:
    // Keeps the pointer, not a copy, so the title must outlive this object; the callers pass
    // string literals.
    explicit CProgressWindow(const char* title) : m_title(title) {}
    void Create(const std::string& status) override
    {
        m_dialog.Create(nullptr);
        m_dialog.setWindowTitle(QString::fromUtf8(m_title));
        m_dialog.show();
        m_dialog.SetStatus(status);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Qt stacks override cursors, and each one set needs one restore. The flag records that a
        // restore is owed.
        m_bCursor = true;
    }
    void SetRange(int nLower, int nUpper) override
    {
        m_dialog.SetRange(nLower, nUpper);
        // Each new range starts the bar again from zero.
        m_dialog.SetPos(0);
    }
    void DestroyWindow() override
    {
        m_dialog.DestroyWindow();
        // This runs at least twice when a caller closes the window itself, since the destructor
        // calls it again. The flag stops the second pass from removing an override cursor set by
        // someone else.
        if (m_bCursor)
            QApplication::restoreOverrideCursor();
        m_bCursor = false;
    }
    // Covers the paths where the caller never reaches its own DestroyWindow, such as an exception
    // during the insertion; without it the wait cursor would stay.
    ~CProgressWindow() override { DestroyWindow(); }

private:
    const char* m_title;
    bool m_bCursor = false;
};

QTreeWidget* MakeList(QWidget* parent, int id, const QStringList& columns)
{
    auto* list = MXSetControlId(new QTreeWidget(parent), id);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    // Several rows can be picked at once, so the handlers work on the list of rows from
    // MXSelectedRows, not on a single current row.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    return list;
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Buttons appear in the order of the calls, since each is appended to the layout.
QPushButton* AddButton(QWidget* parent, QLayout* layout, int id, const char* text)
{
    auto* button = MXSetControlId(new QPushButton(QString::fromUtf8(text), parent), id);
    layout->addWidget(button);
    return button;
}

} // namespace

// Without a parent the dialog attaches to the main window, so it still has an owner to stay in
// front of.
CMXFWDInsertFeaturesDlg::CMXFWDInsertFeaturesDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle("Insert Features");
    auto* layout = new QVBoxLayout(this);

    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(new QLabel("분류테이블 :", this));
    m_pTablePath = MXSetControlId(new QLineEdit(this), 1016);
    // The path cannot be typed; it changes only after LoadInsertTable has accepted the file.
    m_pTablePath->setReadOnly(true);
    tableRow->addWidget(m_pTablePath, 1);
    auto* browse = AddButton(this, tableRow, 1542, "...");
    layout->addLayout(tableRow);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel("수치지도 Layer", this), 0, 0);
    lists->addWidget(new QLabel("Framework Data Classes", this), 0, 2);
    m_pLayerList = MakeList(this, 1008, {"Name", "Desc."});
    m_pClassList = MakeList(this, 1009, {"Class", "Layer"});
    lists->addWidget(m_pLayerList, 1, 0);
    auto* moves = new QVBoxLayout;
    auto* add = AddButton(this, moves, 1141, ">>");
    auto* remove = AddButton(this, moves, 1030, "<<");
    moves->addStretch();
    lists->addLayout(moves, 1, 1);
    lists->addWidget(m_pClassList, 1, 2);
    layout->addLayout(lists, 1);

    auto* rasterRow = new QHBoxLayout;
    rasterRow->addStretch();
    rasterRow->addWidget(new QLabel("Load Image, DEM Files", this));
    auto* raster = AddButton(this, rasterRow, 1029, "...");
    layout->addLayout(rasterRow);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);
    m_pFileList = MakeList(this, 1562, {"File Name"});
    layout->addWidget(m_pFileList, 1);

    auto* buttons = new QHBoxLayout;
    auto* fileAdd = AddButton(this, buttons, 1200, "File Add");
    auto* fileDelete = AddButton(this, buttons, 1048, "File Delete");
    buttons->addStretch();
    auto* insert = AddButton(this, buttons, 1142, "Insert");
    auto* close = AddButton(this, buttons, 1, "Close");
    // Enter then leads to Close, not to Insert, unless another button has the focus.
    close->setDefault(true);
    layout->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, [this] { OnBrowseTable(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAddLayers(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemoveLayers(); });
    connect(raster, &QPushButton::clicked, this, [this] { OnLoadRasterFiles(); });
    connect(fileAdd, &QPushButton::clicked, this, [this] { OnFileAdd(); });
    connect(fileDelete, &QPushButton::clicked, this, [this] { OnFileDelete(); });
    connect(insert, &QPushButton::clicked, this, [this] { OnInsert(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void CMXFWDInsertFeaturesDlg::OnInitDialog()
{
    FillLayerList();
    RefreshClassList();
    const std::string stored = MXProfile::GetProfileString(kSection, kEntry, std::string());
    // A remembered table that does not load is passed over without a message; the path field stays
    // as it was and the operator can browse for another.
    if (LoadInsertTable(stored.c_str())) {
        m_strTablePath = stored;
        m_pTablePath->setText(Q(stored));
    }
}

int CMXFWDInsertFeaturesDlg::DoModal()
{
    // Runs before exec, so the data set, image engine and elevation model must be set before
    // DoModal for their rows to appear.
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// Lists user layers, then images, then the DEM. Each source may be absent, and its null pointer
// just leaves its rows out.
void CMXFWDInsertFeaturesDlg::FillLayerList()
{
    m_pLayerList->clear();
    if (m_pDataSet)
        for (CMXUserLayer* layer : m_pDataSet->m_mxUserLayerList) {
            if (!layer)
                continue;
            auto* item = new QTreeWidgetItem(QStringList{Q(layer->m_pszName), Q(layer->m_pszDescription)});
            // The row carries the layer's id, not its pointer. OnAddLayers looks the id up again,
            // so a layer that has gone by then is skipped instead of being reached through a stale
            // pointer.
            item->setData(0, Qt::UserRole, static_cast<int>(layer->m_nLayerId));
            m_pLayerList->addTopLevelItem(item);
        }
    if (m_pImageEngine)
        for (int i = 0; i < m_pImageEngine->GetImageCount(); ++i)
            if (const CMXImage* image = m_pImageEngine->GetImage(i)) {
                auto* item = new QTreeWidgetItem(QStringList{Q(kImageCaption), Q(image->GetPath())});
                item->setData(0, Qt::UserRole, kNoLayer);
                m_pLayerList->addTopLevelItem(item);
            }
    if (m_pElevationModel && m_pElevationModel->GetDEMPath()) {
        auto* item = new QTreeWidgetItem(QStringList{"DEM", QString::fromUtf8(m_pElevationModel->GetDEMPath())});
        item->setData(0, Qt::UserRole, kNoLayer);
        m_pLayerList->addTopLevelItem(item);
    }
}

// Rebuilds the whole list from m_arrRow instead of patching it, which keeps row numbers and
// element numbers equal.
void CMXFWDInsertFeaturesDlg::RefreshClassList()
{
    m_pClassList->clear();
    for (const MXFWDInsertRow& row : m_arrRow)
        m_pClassList->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(row.caption), Q(row.layerOrPath)}));
}

void CMXFWDInsertFeaturesDlg::OnBrowseTable()
{
    CMXFileDialog dialog(true, "tbl", nullptr, 0, "Mirox Table Files(*.tbl)|*.tbl||", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    const std::string path = dialog.GetPathName();
    // Loading comes before anything is stored, so a rejected file changes neither the shown path
    // nor the remembered one.
    if (!LoadInsertTable(path.c_str())) {
        MXMessageBox("올바른 기본지리정보 분류 테이블 파일이 아닙니다.");
        return;
    }
    m_strTablePath = path;
    m_pTablePath->setText(Q(path));
    MXProfile::WriteProfileString(kSection, kEntry, path);
}

void CMXFWDInsertFeaturesDlg::OnAddLayers()
{
    const std::vector<int> selected = MXSelectedRows(m_pLayerList);
    if (selected.empty() || !m_pDataSet)
        return;
    // Each selected row is judged alone: a refused one gives its message and the loop goes on.
    // With three rows selected and the second already listed, the first and third are still added.
    for (const int index : selected) {
        const int nLayerId = m_pLayerList->topLevelItem(index)->data(0, Qt::UserRole).toInt();
        // Image and elevation rows stand for no layer group: "Load Image, DEM Files"
        // brings those files into the list.
        if (nLayerId == kNoLayer)
            continue;
        CMXUserLayer* layer = m_pDataSet->FindUserLayerById(static_cast<short>(nLayerId));
        if (!layer)
            continue;
        // Compares layer pointers, not names, so two layers with the same name can both be listed.
        // Raster rows hold a null layer and are left out by their kind.
        if (std::any_of(m_arrRow.begin(), m_arrRow.end(), [&](const MXFWDInsertRow& row) {
                return row.kind == MXFWDInsertRowKind::Layer && row.pLayer == layer;
            })) {
            MXMessageBox("선택 리스트에 Layer가 존재합니다.");
            continue;
        }
        std::string caption;
        std::string ambiguity;
        // An empty result means no class was settled on. If ambiguity was filled in, that text
        // tells the operator why; otherwise the general refusal is shown.
        if (FindClassForLayer(layer, caption, &ambiguity).empty()) {
            MXMessageBox(ambiguity.empty() ? std::string("Framework DBMS에 Insert될 Layer가 아닙니다.") : ambiguity);
            continue;
        }
        // The row borrows the layer from the data set, so it is usable only as long as that layer
        // exists.
        m_arrRow.push_back({MXFWDInsertRowKind::Layer, caption, layer->m_pszName, layer});
    }
    RefreshClassList();
}

void CMXFWDInsertFeaturesDlg::OnRemoveLayers()
{
    const std::vector<int> selected = MXSelectedRows(m_pClassList);
    if (selected.empty()) {
        MXMessageBox("제거할 Layer를 선택하여 주십시오.");
        return;
    }
    // Erases from the back so the remaining numbers stay right: for rows 1 and 3, erasing 3 first
    // leaves 1 in place, while erasing 1 first would move 3 to 2. This relies on MXSelectedRows
    // giving ascending rows.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        m_arrRow.erase(m_arrRow.begin() + *it);
    RefreshClassList();
}

void CMXFWDInsertFeaturesDlg::OnLoadRasterFiles()
{
    CMXFileDialog dialog(true, "tif", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_ALLOWMULTISELECT,
                         "TIFF Files(*.tif)|*.tif|DEM Files(*.dem)|*.dem|SDM Files(*.sdm)|*.sdm||", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    for (MXSelectionPosition pos = dialog.GetStartPosition(); pos;) {
        const std::string path = dialog.GetNextPathName(pos);
        // The last three characters decide the kind: "a.tif" gives "tif" and an image row, "a.dem"
        // gives "dem" and an elevation row. A path shorter than three is taken whole, because
        // size() - 3 would wrap round and make substr throw.
        const std::string tail = path.size() >= 3 ? path.substr(path.size() - 3) : path;
        if (tail == "TIF" || tail == "tif")
            m_arrRow.push_back({MXFWDInsertRowKind::Image, kImageCaption, path, nullptr});
        else
            m_arrRow.push_back({MXFWDInsertRowKind::Elevation, kElevationCaption, path, nullptr});
    }
    RefreshClassList();
}

void CMXFWDInsertFeaturesDlg::OnFileAdd()
{
    CMXFileDialog dialog(true, "zrm", nullptr, MX_OFN_OVERWRITEPROMPT | MX_OFN_HIDEREADONLY | MX_OFN_ALLOWMULTISELECT,
                         "ZRM Files(*.zrm)|*.zrm|", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    // Only the paths are listed here. A file that cannot be read comes to light during the
    // insertion, in the report's skippedFiles.
    for (MXSelectionPosition pos = dialog.GetStartPosition(); pos;)
        m_pFileList->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(dialog.GetNextPathName(pos))}));
}

void CMXFWDInsertFeaturesDlg::OnFileDelete()
{
    const std::vector<int> selected = MXSelectedRows(m_pFileList);
    if (selected.empty()) {
        MXMessageBox(" 선택된 행이 없습니다.");
        return;
    }
    // Cancel is the preset answer, and anything but Ok leaves the list untouched.
    if (MXPromptKeeping("선택된 행을 삭제하시겠습니까?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel,
                        MXPromptAnswer::Cancel, "Delete", MXPromptIcon::Information) != MXPromptAnswer::Ok)
        return;
    // Goes from the back for the same reason as in OnRemoveLayers. takeTopLevelItem hands the item
    // over to the caller, hence the delete.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        delete m_pFileList->takeTopLevelItem(*it);
}

// The two sources are never combined in one run: a single entry in the file list is enough to
// choose InsertFiles, and the list must be emptied to insert the data set.
void CMXFWDInsertFeaturesDlg::OnInsert()
{
    if (m_pFileList->topLevelItemCount() == 0)
        InsertDataSet();
    else
        InsertFiles();
}

// Starts from the caller's summary and adds a line for each skipped or partly read file, then the
// failures.
void CMXFWDInsertFeaturesDlg::ShowReport(const MXFWDInsertReport& report, const std::string& done)
{
    std::string text = done;
    for (const std::string& path : report.skippedFiles)
        text += "\n" + path + ": 지도 파일을 읽을 수 없어 건너뛰었습니다.";
    for (const auto& [path, leftOut] : report.partlyReadFiles)
        text += "\n" + path + ": 일부만 읽은 파일이므로 입력하지 않았습니다 (읽지 못한 내용: " + leftOut + ").";
    if (!report.failures.empty()) {
        // Counted in features, as the written ones are: a refused layer's features share
        // one line of the list.
        text += report.nNotWritten > 0 ? "\n입력하지 못한 개체 " + std::to_string(report.nNotWritten) + "개:"
                                       : std::string("\n입력하지 못하였습니다:");
        // With 20 failures, the first 15 are listed and "..." stands for the other five; with
        // exactly 15 no dots are added.
        for (std::size_t i = 0; i < report.failures.size() && i < kListedFailures; ++i)
            text += "\n" + report.failures[i];
        if (report.failures.size() > kListedFailures)
            text += "\n...";
    }
    // Only failures turn the icon into a warning; skipped or partly read files alone keep the
    // information icon.
    MXMessageBox(text, std::string(), report.failures.empty() ? MXPromptIcon::Information : MXPromptIcon::Warning);
}

void CMXFWDInsertFeaturesDlg::InsertDataSet()
{
    CProgressWindow progress("Insert Feature");
    const MXFWDInsertReport report = CMXFWDInsertFeatures::InsertDataSet(&progress);
    // Closed before any message box opens, so that neither the progress window nor the wait cursor
    // lingers while the operator reads.
    progress.DestroyWindow();
    // A stopped run ends here with no closing message, unlike a cancelled one, which still reports
    // how many features were written.
    if (report.bStopped)
        return;
    // Both Korean texts with the longest int need about 80 bytes in UTF-8, so 160 leaves room;
    // snprintf would cut a longer text short instead of overrunning the buffer.
    char text[160];
    std::snprintf(text, sizeof text,
                  report.bCancelled ? "%d 개체가 입력되었습니다. 이후 작업을 취소합니다."
                                    : "%d 개체가 입력완료되었습니다.",
                  report.nWritten);
    ShowReport(report, text);
}

void CMXFWDInsertFeaturesDlg::InsertFiles()
{
    std::vector<std::string> files;
    // The list widget is the only store of these paths; toStdString reverses the UTF-8 conversion
    // made when they were added.
    for (int i = 0; i < m_pFileList->topLevelItemCount(); ++i)
        files.push_back(m_pFileList->topLevelItem(i)->text(0).toStdString());
    // OnInsert calls this only with a filled list, so the check matters for a direct call.
    if (files.empty()) {
        MXMessageBox("작업할 파일을 추가하여 주십시오.");
        return;
    }
    CProgressWindow progress("Multi Insert");
    const MXFWDInsertReport report = CMXFWDInsertFeatures::InsertFiles(files, &progress);
    progress.DestroyWindow();
    // A stopped run stays silent only when it has no written, skipped or partly read files to tell
    // of. If it stopped after writing 30 features, the report still appears, because those 30 were
    // inserted.
    if (report.bStopped && report.nWritten == 0 && report.skippedFiles.empty() && report.partlyReadFiles.empty())
        return;
    ShowReport(report, "작업을 완료하였습니다.\n" + std::to_string(report.nWritten) + " 개체가 입력되었습니다.");
}
