/*
 * Lets the operator pick a direction, a kind and a list of rows, then converts the rows on a
 * worker thread and reports the outcome. The selected kind decides how rows are added and whether
 * the layer options are shown; those are edited straight in Options().m_arrRows, and the list on
 * screen is rebuilt from that array after a change. During a run the worker writes into a locked
 * ConversionReport, while the window thread polls it, answers forwarded questions and passes
 * Cancel on. Afterwards the result vectors of m_convert, matched to the rows by index, make up the
 * closing message.
 */
#include "conversion/ui/MXMultiConvertDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXProgressDlg.h"
#include "Dialog/MXLayerNameDlg.h"
#include "Platform/FrameServices.h"
#include "Platform/HeldPrompts.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCancel.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The text is what the kind list shows; the code travels as the item's data and comes back through
// SelectedKind. The first entry of a table is the one selected after a change of direction.
struct KindEntry
{
    const char* text;
    int nKind;
};
constexpr KindEntry kImportKinds[] = {{"DXF", MX_CONVERT_IMPORT_DXF},
                                      {"DGN", MX_CONVERT_IMPORT_DGN},
                                      {"SHP", MX_CONVERT_IMPORT_SHP},
                                      {"KVS", MX_CONVERT_IMPORT_KVS}};
constexpr KindEntry kExportKinds[] = {{"DXF", MX_CONVERT_EXPORT_DXF},
                                      {"ZRB", MX_CONVERT_EXPORT_ZRB},
                                      {"DGN", MX_CONVERT_EXPORT_DGN},
                                      {"TIF", MX_CONVERT_EXPORT_TIF},
                                      {"SHP(수치지도)", MX_CONVERT_EXPORT_SHP},
                                      {"SHP(기본지리정보)", MX_CONVERT_EXPORT_FRAMEWORK_SHP},
                                      {"KVS", MX_CONVERT_EXPORT_KVS}};

constexpr char kWorkingFolderSection[] = "Application";
constexpr char kWorkingFolderKey[] = "WorkingDIR";
constexpr char kNoSelection[] = " 선택된 행이 없습니다.";
constexpr char kTableFilter[] = "Table File(*.tbl)|*.tbl|";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The kinds for which ShowOptionArea shows the table and layer rows. Hiding the area clears
// nothing, so loaded rows are there again when the operator comes back to such a kind.
bool AppliesLayerOptions(int nKind)
{
    return nKind == MX_CONVERT_IMPORT_KVS || nKind == MX_CONVERT_IMPORT_DXF || nKind == MX_CONVERT_EXPORT_ZRB;
}

// Entries of a folder in name order, so that rows come in the same order on every system.
std::vector<fs::directory_entry> SortedEntries(const std::string& folder)
{
    std::vector<fs::directory_entry> entries;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

} // namespace

CMXMultiConvertDlg::CMXMultiConvertDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle(QStringLiteral("다중 포맷 변환"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* kindGroup = new QGroupBox(QStringLiteral("변환 타입"), this);
    auto* kindLayout = new QVBoxLayout(kindGroup);
    m_wndImport = MXSetControlId(new QRadioButton(QStringLiteral("xxx >> ZRM"), kindGroup), IDC_IMPORT);
    m_wndExport = MXSetControlId(new QRadioButton(QStringLiteral("ZRM >> xxx"), kindGroup), IDC_EXPORT);
    m_wndKind = MXSetControlId(new QComboBox(kindGroup), IDC_KIND);
    kindLayout->addWidget(m_wndImport);
    kindLayout->addWidget(m_wndExport);
    kindLayout->addWidget(m_wndKind);
    top->addWidget(kindGroup);
    auto* classify = MXSetControlId(new QPushButton(QStringLiteral("Classify"), this), IDC_CLASSIFY);
    classify->hide();

    m_wndFiles = MXSetControlId(new QTreeWidget(this), IDC_FILES);
    m_wndFiles->setColumnCount(1);
    m_wndFiles->setHeaderLabels({QStringLiteral("File Name")});
    m_wndFiles->header()->setDefaultAlignment(Qt::AlignCenter);
    m_wndFiles->setRootIsDecorated(false);
    m_wndFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    top->addWidget(m_wndFiles, 1);
    auto* buttons = new QVBoxLayout;
    for (const auto& [id, text] : {std::pair{IDC_ADD, "추가"}, {IDC_REMOVE, "제거"}, {IDC_CONVERT, "변경"}}) {
        auto* button = MXSetControlId(new QPushButton(QString::fromUtf8(text), this), id);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, id = id] {
            if (id == IDC_ADD)
                OnAddFiles();
            else if (id == IDC_REMOVE)
                OnRemoveFiles();
            else
                OnConvert();
        });
    }
    buttons->addWidget(new QLabel(QStringLiteral("오류 검사 레벨"), this));
    m_wndLevel = MXSetControlId(new QComboBox(this), IDC_LEVEL);
    for (int i = 0; i <= 3; ++i)
        m_wndLevel->addItem(QString::number(i), i);
    buttons->addWidget(m_wndLevel);
    m_wndViewErrors = MXSetControlId(new QPushButton(QStringLiteral("오류 보기"), this), IDC_VIEW_ERRORS);
    buttons->addWidget(m_wndViewErrors);
    buttons->addStretch();
    top->addLayout(buttons);
    layout->addLayout(top);

    m_wndStatus = MXSetControlId(new QPlainTextEdit(this), IDC_STATUS);
    m_wndStatus->setReadOnly(true);
    layout->addWidget(m_wndStatus);

    auto* separator = MXSetControlId(new QFrame(this), IDC_SEPARATOR);
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);
    m_wndOptionArea = new QWidget(this);
    auto* options = new QGridLayout(m_wndOptionArea);
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(new QLabel(QStringLiteral("Table 파일 선택"), m_wndOptionArea), 0, 0);
    m_wndTablePath = MXSetControlId(new QLineEdit(m_wndOptionArea), IDC_TABLE_PATH);
    options->addWidget(m_wndTablePath, 0, 1);
    auto* browse = MXSetControlId(new QPushButton(QStringLiteral("..."), m_wndOptionArea), IDC_BROWSE_TABLE);
    options->addWidget(browse, 0, 2);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowseTable(); });
    options->addWidget(new QLabel(QStringLiteral("레이어 옵션 설정"), m_wndOptionArea), 1, 0);
    m_wndOptions = MXSetControlId(new QTreeWidget(m_wndOptionArea), IDC_OPTIONS);
    m_wndOptions->setColumnCount(2);
    m_wndOptions->setHeaderLabels({QStringLiteral("Layer Name"), QStringLiteral("Layer")});
    m_wndOptions->header()->setDefaultAlignment(Qt::AlignCenter);
    m_wndOptions->setColumnWidth(0, 200);
    m_wndOptions->setColumnWidth(1, 68);
    m_wndOptions->setRootIsDecorated(false);
    m_wndOptions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    options->addWidget(m_wndOptions, 2, 0, 1, 2);
    auto* optionButtons = new QVBoxLayout;
    const std::pair<int, const char*> optionIds[] = {
        {IDC_ADD_OPTION, "추가"}, {IDC_CHANGE_OPTION, "변경"}, {IDC_DELETE_OPTION, "삭제"}, {IDC_SAVE_TABLE, "저장"}};
    for (const auto& [id, text] : optionIds) {
        auto* button = MXSetControlId(new QPushButton(QString::fromUtf8(text), m_wndOptionArea), id);
        optionButtons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, id = id] {
            switch (id) {
            case IDC_ADD_OPTION:
                OnAddOption();
                break;
            case IDC_CHANGE_OPTION:
                OnChangeOption();
                break;
            case IDC_DELETE_OPTION:
                OnDeleteOption();
                break;
            default:
                OnSaveTable();
                break;
            }
        });
    }
    optionButtons->addStretch();
    options->addLayout(optionButtons, 2, 2);
    layout->addWidget(m_wndOptionArea);

    // clicked and activated are sent for the operator's actions, not for changes made by code,
    // which is why the start-up below fills the kind list and sets the option area itself.
    connect(m_wndImport, &QRadioButton::clicked, this, [this] { OnImportDirection(); });
    connect(m_wndExport, &QRadioButton::clicked, this, [this] { OnExportDirection(); });
    connect(m_wndKind, &QComboBox::activated, this, [this] { OnKindChange(); });
    connect(m_wndLevel, &QComboBox::activated, this, [this] { OnLevelChange(); });
    connect(m_wndViewErrors, &QPushButton::clicked, this, [this] { OnViewErrors(); });

    // The state of a fresh dialog.
    m_wndImport->setChecked(true);
    FillKindList();
    m_wndLevel->setCurrentIndex(0);
    AppendStatus("Ready.\r\n");
    m_wndViewErrors->setEnabled(false);
    RefreshOptionList();
    ShowOptionArea();
    resize(MXDialogUnitsToPixels(this, 330, 260));
}

CMXMultiConvertDlg::~CMXMultiConvertDlg() = default;

int CMXMultiConvertDlg::DoModal()
{
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

int CMXMultiConvertDlg::SelectedKind() const
{
    return m_wndKind->currentData().toInt();
}

// The text of a row is its path, and the order here is the order of conversion. OnConvert relies
// on it to match results to rows by index.
std::vector<std::string> CMXMultiConvertDlg::Rows() const
{
    std::vector<std::string> rows;
    for (int i = 0; i < m_wndFiles->topLevelItemCount(); ++i)
        rows.push_back(m_wndFiles->topLevelItem(i)->text(0).toStdString());
    return rows;
}

// Paths are not compared with those already listed, so adding the same file twice makes two rows.
void CMXMultiConvertDlg::AddRow(const std::string& row)
{
    m_wndFiles->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(row)}));
}

bool CMXMultiConvertDlg::IsOptionAreaShown() const
{
    // isVisible would answer false as long as the dialog itself is not on screen; isHidden
    // reflects the area's own setting.
    return !m_wndOptionArea->isHidden();
}

// The whole text is kept with its CR LF pairs and converted anew on each call, so a pair split
// between two calls is still seen as one break.
void CMXMultiConvertDlg::AppendStatus(const std::string& text)
{
    m_strStatus += Q(text);
    // The box shows CR LF pairs as one line break.
    QString shown = m_strStatus;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_wndStatus->setPlainText(shown);
    // setPlainText puts the view back at the top, so the box is scrolled to the newest line
    // afterwards.
    m_wndStatus->verticalScrollBar()->setValue(m_wndStatus->verticalScrollBar()->maximum());
}

void CMXMultiConvertDlg::FillKindList()
{
    m_wndKind->clear();
    if (IsExport())
        for (const KindEntry& entry : kExportKinds)
            m_wndKind->addItem(QString::fromUtf8(entry.text), entry.nKind);
    else
        for (const KindEntry& entry : kImportKinds)
            m_wndKind->addItem(QString::fromUtf8(entry.text), entry.nKind);
    m_wndKind->setCurrentIndex(0);
}

void CMXMultiConvertDlg::ShowOptionArea()
{
    m_wndOptionArea->setVisible(AppliesLayerOptions(SelectedKind()));
}

// The rows in the file list stay when the direction changes. The new kind list comes first, since
// ShowOptionArea judges by the kind it selects; the warnings of OnKindChange are not given here.
void CMXMultiConvertDlg::OnImportDirection()
{
    m_nDirection = 0;
    FillKindList();
    ShowOptionArea();
}

void CMXMultiConvertDlg::OnExportDirection()
{
    m_nDirection = 1;
    FillKindList();
    ShowOptionArea();
}

void CMXMultiConvertDlg::OnKindChange()
{
    switch (SelectedKind()) {
    // Each direction names what it really leaves out: texts and cells convert both ways.
    case MX_CONVERT_IMPORT_DGN:
        AppendStatus("DGN 포맷 변환시 곡선, B-spline 요소, 텍스트 노드와 복합 체인 안의 호는 가져오지 않습니다.\r\n"
                     "일부 데이터가 손실될 가능성이 있습니다.\r\n");
        break;
    case MX_CONVERT_EXPORT_DGN:
        AppendStatus("DGN 포맷 변환시 면(폴리곤)은 테두리마다 닫힌 선으로 저장되고 사용자 선형 객체는 저장되지 "
                     "않습니다.\r\n일부 데이터가 손실될 가능성이 있습니다.\r\n");
        break;
    case MX_CONVERT_EXPORT_DXF:
        AppendStatus("DXF 포맷 변환시 일부 색상 정보가 손실될 가능성이 있습니다.\r\n");
        break;
    default:
        break;
    }
    ShowOptionArea();
}

void CMXMultiConvertDlg::OnLevelChange()
{
    m_convert.m_nLevel = m_wndLevel->currentData().toInt();
}

// Adds the folders below the given one, parents ahead of their children; the caller adds the
// folder itself. With a, a/a1 and b below it, the rows come in exactly that order.
void CMXMultiConvertDlg::AddSubfolders(const std::string& folder)
{
    for (const auto& entry : SortedEntries(folder)) {
        if (!entry.is_directory())
            continue;
        AddRow(entry.path().string());
        AddSubfolders(entry.path().string());
    }
}

// Files and folders are taken in one name order, and a folder is descended into even when its own
// name ends in .zrm, so it does not become a row here.
void CMXMultiConvertDlg::AddZrmFilesBelow(const std::string& folder)
{
    for (const auto& entry : SortedEntries(folder)) {
        const std::string path = entry.path().string();
        if (entry.is_directory()) {
            AddZrmFilesBelow(path);
            continue;
        }
        // The last four characters are compared in upper case, so map.zrm and MAP.ZRM both match.
        // A shorter path gives an empty string, as size() - 4 would wrap around.
        std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (extension == ".ZRM")
            AddRow(path);
    }
}

// Two kinds work on folders and use the folder browser; the others pick files. For a shapefile
// import the subfolders become rows, for the framework export the ZRM files found below, in both
// cases after the chosen folder itself.
void CMXMultiConvertDlg::OnAddFiles()
{
    const int nKind = SelectedKind();
    if (nKind == MX_CONVERT_IMPORT_SHP || nKind == MX_CONVERT_EXPORT_FRAMEWORK_SHP) {
        const std::string start = MXProfile::GetProfileString(kWorkingFolderSection, kWorkingFolderKey, "");
        CMXFileDialog dialog;
        if (dialog.BrowseFolder("Select the folder to import shape files", start.empty() ? nullptr : start.c_str(), 0,
                                this) != MX_IDOK)
            return;
        const std::string folder = dialog.GetFolderPath();
        MXProfile::WriteProfileString(kWorkingFolderSection, kWorkingFolderKey, folder);
        AddRow(folder);
        if (nKind == MX_CONVERT_IMPORT_SHP)
            AddSubfolders(folder);
        else
            AddZrmFilesBelow(folder);
        return;
    }
    const char* extension = "zrm";
    const char* filter = "ZRM Files(*.zrm)|*.zrm|";
    if (nKind == MX_CONVERT_IMPORT_DXF) {
        extension = "dxf";
        filter = "DXF Files(*.dxf)|*.dxf||";
    } else if (nKind == MX_CONVERT_IMPORT_DGN) {
        extension = "dgn";
        filter = "DGN Files(*.dgn)|*.dgn|";
    } else if (nKind == MX_CONVERT_IMPORT_KVS) {
        extension = "kvs";
        filter = "KVS Files(*.kvs)|*.kvs|";
    }
    CMXFileDialog dialog(true, extension, nullptr,
                         MX_OFN_ALLOWMULTISELECT | MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, filter, this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    for (MXSelectionPosition pos = dialog.GetStartPosition(); pos != 0;)
        AddRow(dialog.GetNextPathName(pos));
}

void CMXMultiConvertDlg::OnRemoveFiles()
{
    const QList<QTreeWidgetItem*> selected = m_wndFiles->selectedItems();
    if (selected.isEmpty()) {
        MXMessageBox(kNoSelection, std::string(), MXPromptIcon::Warning);
        return;
    }
    // A QTreeWidgetItem takes itself out of its tree when deleted, and selectedItems gave a
    // separate list, so nothing more has to be removed.
    qDeleteAll(selected);
}

namespace {

// What the conversion's worker tells the window, taken by the window thread between its
// looks at the worker.
class ConversionReport
{
public:
    void AddStatus(const std::string& text)
    {
        Locked([&] { m_status += text; });
    }
    // The step's starting point goes back with the bar, so the first step of the new row has a
    // full half to fill. Clearing m_step lets the row begin with a step of the same name as the
    // last one, which SetStep would otherwise take for a repeat.
    void StartRow(const std::string& text)
    {
        Locked([&] {
            m_row = text;
            m_step.clear();
            m_nPercent = 0;
            m_nStepFrom = 0;
        });
    }
    // The count and the bar change under one lock. With one row done and the second at 75 the
    // total is 175 and becomes 200; seen halfway it would jump to 275 and fall back.
    void FinishRow()
    {
        Locked([&] {
            ++m_nRowsDone;
            m_nPercent = 0;
        });
    }
    // A step of the row (reading, writing, checking) takes half of what is left of the
    // row's bar: the bar reaches the row's end only once the row is done, with its file
    // written and checked.
    void SetStep(const std::string& text)
    {
        Locked([&] {
            // A repeated text is the same step; starting again from the present bar would shrink
            // its share with each call.
            if (text == m_step)
                return;
            m_step = text;
            m_nStepFrom = m_nPercent;
        });
    }
    // The step's own bar (0 to 100) within its share; a reader or writer that sets its bar
    // back once done has not gone back.
    void SetPercent(int nPercent)
    {
        Locked([&] {
            // From 0 the share is 50, so a finished first step leaves the bar at 50. The next step
            // starts there with a share of 25 and at 40 percent shows 50 + 40 * 25 / 100 = 60. A
            // third one starting at 75 gets (100 - 75) / 2 = 12 and ends at 87, short of the full
            // row.
            const int nShare = (100 - m_nStepFrom) / 2;
            m_nPercent = std::max(m_nPercent, m_nStepFrom + std::clamp(nPercent, 0, 100) * nShare / 100);
        });
    }
    // The status text not taken yet.
    std::string TakeStatus()
    {
        std::string text;
        // Swapping under the lock empties the store in the same move, so a piece of text is shown
        // once and what comes later waits for the next look.
        Locked([&] { text.swap(m_status); });
        return text;
    }
    // The file and its step, and how far the run is in hundredths of a row.
    std::string Shown(int& nProgress) const
    {
        std::string text;
        Locked([&] {
            text = m_row + (m_step.empty() ? std::string() : "\n" + m_step);
            // Two rows done and the third at 60 give 260, on the scale of the range that OnConvert
            // sets.
            nProgress = m_nRowsDone * 100 + m_nPercent;
        });
        return text;
    }

private:
    // Runs the action under the lock. std::mutex is not recursive, so an action must not call
    // another public method of this class.
    template <typename Action> void Locked(Action action) const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        action();
    }

    mutable std::mutex m_lock;
    std::string m_status;
    std::string m_row;
    std::string m_step;
    int m_nRowsDone = 0;
    // m_nPercent is the row's own bar from 0 to 100, and m_nStepFrom the point of it at which the
    // present step began.
    int m_nPercent = 0;
    int m_nStepFrom = 0;
};

} // namespace

// Runs the rows on a worker and stays in a polling loop until it is done, then sums up. The worker
// uses this function's locals by reference, so it has to be joined before they go out of scope.
void CMXMultiConvertDlg::OnConvert()
{
    const std::vector<std::string> rows = Rows();
    if (rows.empty()) {
        MXMessageBox("작업할 파일을 추가하여 주십시오.", std::string(), MXPromptIcon::Warning);
        return;
    }
    // Takes the level from the box again, since activated does not tell of a selection made by
    // code.
    OnLevelChange();
    const CMXAppSettings& settings = MXAppSettings();
    m_convert.m_strSeedFilePath = settings.SeedFilePath.value_or(std::string());
    m_convert.m_strDgnTablePath = settings.DGNTablePath;
    m_convert.m_strDgnSeedPath = CMXCommonUtil::GetProgramFolder() + "seed.dgn";
    const std::string shapeTable = CMXCommonUtil::GetProgramFolder() + "ShpExport.tbl";
    std::error_code error;
    // The table is optional: its path is passed on when the file exists, and an empty one stands
    // for none. The error code keeps exists from throwing.
    m_convert.m_strShapeTypeTablePath = fs::exists(shapeTable, error) ? shapeTable : std::string();

    // The bar runs over every row, each in hundredths as its reading and writing go on.
    CMXProgressDlg progress;
    progress.Create(this);
    progress.setWindowTitle(QStringLiteral("Multi Import/Export"));
    progress.show();
    progress.SetPos(0);
    progress.SetRange(0, static_cast<int>(rows.size()) * 100);
    progress.SetStep(1);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // The conversion runs on a worker while this thread keeps the windows alive: Cancel
    // reaches it inside a file, and what it says and asks comes here to be shown.
    ConversionReport report;
    CMXForwardedPrompts prompts;
    std::atomic<bool> bCancel{false};
    std::atomic<bool> bDone{false};
    // Cancel reaches the worker at once, whatever this thread is doing.
    connect(&progress, &QDialog::rejected, this, [&bCancel] { bCancel = true; });
    // The status and row callbacks run on the worker, so they write to the locked report and leave
    // the widgets alone.
    m_convert.m_onStatusText = [&report](const std::string& text) { report.AddStatus(text); };
    m_convert.m_onRowStart = [&report](const std::string& text) { report.StartRow(text); };
    m_convert.m_onRowDone = [&report, &bCancel] {
        report.FinishRow();
        return bCancel.load();
    };
    // Called on the worker as well; the prompt scope opened there hands the box to the loop below,
    // which shows it.
    m_convert.m_onMessage = [](const std::string& text) { MXMessageBox(text, std::string(), MXPromptIcon::Warning); };
    const bool bExport = IsExport();
    // The kind comes from a widget, so it is read here on the window thread before the worker
    // starts.
    const int nKind = SelectedKind();
    CMXWorkerFrameServices services([&report](const std::string& text) { report.SetStep(text); },
                                    [&report](int nPercent) { report.SetPercent(nPercent); });
    std::thread worker([&] {
        // The scopes are opened inside the worker so that they cover its own work: steps and
        // percentages go to the report, questions to prompts, and bCancel is what the conversion
        // sees as the request to stop.
        const CMXThreadFrameServicesScope frame(services);
        const CMXForwardedPrompts::Scope asked(prompts);
        const CMXCancelScope cancel([&bCancel] { return bCancel.load(); });
        m_convert.Run(bExport, nKind, rows, std::time(nullptr));
        // Set while the scopes are still open; join waits until they have closed, so services and
        // prompts outlive them.
        bDone = true;
    });
    const auto showReport = [&] {
        if (const std::string text = report.TakeStatus(); !text.empty())
            AppendStatus(text);
        int nProgress = 0;
        progress.SetStatus(report.Shown(nProgress));
        progress.SetPos(nProgress);
    };
    while (!bDone) {
        showReport();
        // A question of the worker is asked with the arrow cursor, in its turn after the
        // lines that came before it.
        if (prompts.IsPending()) {
            QApplication::restoreOverrideCursor();
            prompts.AnswerPending();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        // The window's events run here; its Cancel reaches the worker through the signal.
        progress.CheckCancelButton();
        // Without the pause the loop would keep a processor busy; 20 milliseconds still give up to
        // 50 looks a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    // The worker may have reported between the last look and bDone, so the rest is fetched once
    // more.
    showReport();
    services.Replay();
    // m_convert outlives this function while the callbacks hold references to its locals, so they
    // are dropped before it returns.
    m_convert.m_onStatusText = nullptr;
    m_convert.m_onRowStart = nullptr;
    m_convert.m_onRowDone = nullptr;
    m_convert.m_onMessage = nullptr;
    QApplication::restoreOverrideCursor();

    const std::vector<bool>& succeeded = m_convert.m_arrRowSucceeded;
    const std::vector<bool>& notHeld = m_convert.m_arrRowValuesNotHeld;
    // The closing loop below runs over the full list of rows, so an index past the end of this
    // vector has to give false.
    const auto isNotHeld = [&notHeld](std::size_t i) { return i < notHeld.size() && notHeld[i]; };
    const auto nNotHeld = std::count(notHeld.begin(), notHeld.end(), true);
    // A row whose values were not held counts as unsuccessful too and is taken out again. Of five
    // rows with two marked false, one of them not held, one failed and four were converted.
    const auto failed = std::count(succeeded.begin(), succeeded.end(), false) - nNotHeld;
    const auto converted = static_cast<std::ptrdiff_t>(succeeded.size()) - failed;
    if (m_convert.m_bCancelled) {
        AppendStatus("\r\n[ 작업을 취소하였습니다. 변환한 행 : " + std::to_string(converted) + " / " +
                     std::to_string(rows.size()) + " ]\r\n");
    } else if (failed > 0) {
        AppendStatus("\r\n[ 실패한 행 : " + std::to_string(failed) + " / " + std::to_string(rows.size()) + " ]\r\n");
    }
    if (nNotHeld > 0)
        AppendStatus("\r\n[ 값이나 필드 이름을 그대로 담지 못한 행 : " + std::to_string(nNotHeld) + " / " +
                     std::to_string(rows.size()) + " ]\r\n");
    // The closing box says the work is done only when every row was converted whole;
    // otherwise it names the files that were not converted, and those converted with
    // values or names the output does not hold as they were (in the log).
    std::string closing = "작업을 완료하였습니다.";
    if (m_convert.m_bCancelled) {
        closing = "작업을 취소하였습니다.";
    } else if (failed > 0 || nNotHeld > 0) {
        closing = "작업을 마쳤습니다. 변환한 파일 : " + std::to_string(converted) + " / " + std::to_string(rows.size());
        if (failed > 0)
            closing += "\n변환하지 못한 파일 :";
        for (std::size_t i = 0; failed > 0 && i < succeeded.size() && i < rows.size(); ++i)
            if (!succeeded[i] && !isNotHeld(i))
                closing += "\n- " + rows[i];
        if (nNotHeld > 0)
            closing += "\n값이나 필드 이름을 그대로 담지 못하고 변환한 파일 (오류 로그 참조) :";
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (isNotHeld(i))
                closing += "\n- " + rows[i];
    }
    // The work has ended: its window, and the Cancel that could no longer stop anything,
    // go before the closing box.
    progress.DestroyWindow();
    MXMessageBox(closing, std::string(),
                 (failed > 0 || nNotHeld > 0) && !m_convert.m_bCancelled ? MXPromptIcon::Warning
                                                                         : MXPromptIcon::Information);
    if (!m_convert.m_strErrorLogPath.empty())
        m_wndViewErrors->setEnabled(true);
}

void CMXMultiConvertDlg::OnViewErrors()
{
    if (!m_convert.m_strErrorLogPath.empty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(Q(m_convert.m_strErrorLogPath)));
}

// ---- Layer options ----

std::optional<QString> CMXMultiConvertDlg::AskLayerName(const QString& text)
{
    CMXLayerNameDlg dialog(this);
    dialog.m_strName = text;
    // An empty optional means the dialog was cancelled, which is not the same as an accepted empty
    // text.
    if (dialog.DoModal() != MX_IDOK)
        return std::nullopt;
    return dialog.m_strName;
}

// The list mirrors m_arrRows and is rebuilt after a change, because the index stored with an item
// is stale as soon as a row before it goes.
void CMXMultiConvertDlg::RefreshOptionList()
{
    m_wndOptions->clear();
    const auto& rows = Options().m_arrRows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const char kind = CMXLayerOptions::KindOf(rows[i]);
        auto* item = new QTreeWidgetItem(
            QStringList{Q(CMXLayerOptions::LayerNameOf(rows[i])), kind ? QString(QChar(kind)) : QString()});
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setTextAlignment(1, Qt::AlignCenter);
        m_wndOptions->addTopLevelItem(item);
    }
    const bool bRows = !rows.empty();
    for (int id : {IDC_CHANGE_OPTION, IDC_DELETE_OPTION, IDC_SAVE_TABLE})
        MXFindControl<QPushButton>(this, id)->setEnabled(bRows);
}

// Gives indices into m_arrRows, not screen positions. selectedItems promises no order, so they are
// sorted; OnDeleteOption depends on that.
std::vector<int> CMXMultiConvertDlg::SelectedOptionRows() const
{
    std::vector<int> rows;
    for (const QTreeWidgetItem* item : m_wndOptions->selectedItems())
        rows.push_back(item->data(0, Qt::UserRole).toInt());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CMXMultiConvertDlg::OnBrowseTable()
{
    CMXFileDialog dialog(true, "tbl", "", MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, kTableFilter, this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    const std::string path = dialog.GetPathName();
    m_wndTablePath->setText(Q(path));
    // The old rows go before the load, so the table replaces them instead of being added to them.
    Options().m_arrRows.clear();
    bool bWrongHeader = false;
    if (!Options().LoadOptionTable(path, &bWrongHeader)) {
        if (bWrongHeader) {
            MXMessageBox("올바른 Table File이 아닙니다!.", "Warning!!", MXPromptIcon::Information);
            m_wndTablePath->clear();
        } else {
            MXMessageBox("Table 파일을 열 수 없습니다.\n" + path, "Warning", MXPromptIcon::Warning);
        }
    }
    RefreshOptionList();
}

void CMXMultiConvertDlg::OnAddOption()
{
    const std::optional<QString> text = AskLayerName(QString());
    if (!text)
        return;
    // A row needs a semicolon and a final U or S in either case: A001;u passes, A001 is refused
    // here and A001;X below. Empty text has no semicolon and goes no further either.
    if (!text->contains(';')) {
        MXMessageBox("표기형식에 맞지않습니다.", std::string(), MXPromptIcon::Warning);
        return;
    }
    const QChar kind = text->isEmpty() ? QChar() : text->back().toUpper();
    if (kind != 'U' && kind != 'S') {
        MXMessageBox("U 또는 S로 표기하세요.", std::string(), MXPromptIcon::Warning);
        return;
    }
    Options().m_arrRows.push_back(text->toStdString());
    RefreshOptionList();
}

void CMXMultiConvertDlg::OnChangeOption()
{
    const std::vector<int> selected = SelectedOptionRows();
    if (selected.empty()) {
        MXMessageBox(kNoSelection, std::string(), MXPromptIcon::Warning);
        return;
    }
    if (selected.size() > 1) {
        MXMessageBox("하나의 행만이 수정 가능합니다.", std::string(), MXPromptIcon::Warning);
        return;
    }
    // A reference into the array, written after the name dialog has closed, so the array must not
    // change size while that is open.
    std::string& row = Options().m_arrRows[static_cast<std::size_t>(selected.front())];
    const std::optional<QString> text = AskLayerName(Q(row));
    if (!text)
        return;
    row = text->toStdString();
    RefreshOptionList();
}

void CMXMultiConvertDlg::OnDeleteOption()
{
    const std::vector<int> selected = SelectedOptionRows();
    if (selected.empty()) {
        MXMessageBox(kNoSelection, std::string(), MXPromptIcon::Warning);
        return;
    }
    if (MXPromptKeeping("선택된 행을 삭제하시겠습니까?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel,
                        MXPromptAnswer::Cancel, "Delete", MXPromptIcon::Information) != MXPromptAnswer::Ok)
        return;
    auto& rows = Options().m_arrRows;
    // Erasing from the back keeps the remaining indices right. With 1 and 3 selected, 3 goes
    // first; the other way round, row 3 would have moved to 2 and its neighbour would be lost.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        rows.erase(rows.begin() + *it);
    RefreshOptionList();
}

void CMXMultiConvertDlg::OnSaveTable()
{
    const std::string current = m_wndTablePath->text().toStdString();
    // The path in the box is offered as the starting name, so a table that was browsed for can be
    // saved back under its own name.
    CMXFileDialog dialog(false, "tbl", current.c_str(), MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, kTableFilter,
                         this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    const std::string path = dialog.GetPathName();
    m_wndTablePath->setText(Q(path));
    if (!Options().SaveOptionTable(path))
        MXMessageBox("Table 파일을 저장할 수 없습니다.\n" + path, "Warning", MXPromptIcon::Warning);
}
