/*
 * Runs a code conversion from a dialog: the loaded table ends up in m_arrCodePairs, the chosen
 * files in m_setFiles, and OnOK hands copies of both to a worker thread. The dialog keeps owning
 * the converter while the worker uses it through a plain pointer, so the thread has to be waited
 * for before either goes. TryBeginRun claims the right to run; OnRunFinished, reject and the
 * destructor give it back with EndRun when they drop the thread. A null m_pThread tells that the
 * run is wound up, so that it is not done twice.
 */
#include "conversion/ui/MXCodeConvertDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

QTreeWidget* MakeList(QWidget* parent, int id, const QStringList& columns)
{
    auto* list = MXSetControlId(new QTreeWidget(parent), id);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(columns);
    list->header()->setDefaultAlignment(Qt::AlignCenter);
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows alternate white and the table colour (red 255, green 235, blue 90).
    list->setStyleSheet(QStringLiteral("QTreeView { background: white; alternate-background-color: rgb(255, 235, 90); "
                                       "color: black; }"));
    return list;
}

// The data string goes into a hidden role of the first column. File rows carry their full path
// there, which OnDeleteFiles reads back; table rows leave it empty.
void AddRow(QTreeWidget* list, const QStringList& texts, const QString& data = QString())
{
    auto* item = new QTreeWidgetItem(texts);
    for (int i = 0; i < texts.size(); ++i)
        item->setTextAlignment(i, Qt::AlignCenter);
    item->setData(0, Qt::UserRole, data);
    list->addTopLevelItem(item);
}

} // namespace

// The default path is joined without a separator, so it relies on GetProgramFolder ending in one.
// OnLoadTable writes the profile value after a table was read.
std::string CMXCodeConvertDlg::TableFolder()
{
    return MXProfile::GetProfileString("Application", "CodeConvertTableDir",
                                       CMXCommonUtil::GetProgramFolder() + "Table/표준코드변환");
}

CMXCodeConvertDlg::CMXCodeConvertDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle(QStringLiteral("코드변환 대화상자"));
    auto* layout = new QVBoxLayout(this);

    auto* tableGroup = new QGroupBox(QStringLiteral("테이블 리스트"), this);
    auto* tableLayout = new QHBoxLayout(tableGroup);
    m_listTable = MakeList(tableGroup, IDC_TABLE_LIST, {"연번", "검색레이어", "변경레이어"});
    tableLayout->addWidget(m_listTable, 1);
    auto* load = MXSetControlId(new QPushButton(QStringLiteral("불러오기"), tableGroup), IDC_LOAD_TABLE);
    tableLayout->addWidget(load, 0, Qt::AlignTop);
    layout->addWidget(tableGroup);

    auto* fileGroup = new QGroupBox(QStringLiteral("파일 리스트"), this);
    auto* fileLayout = new QHBoxLayout(fileGroup);
    m_listFiles = MakeList(fileGroup, IDC_FILE_LIST, {"연번", "파일경로", "파일명"});
    fileLayout->addWidget(m_listFiles, 1);
    auto* fileButtons = new QVBoxLayout;
    auto* add = MXSetControlId(new QPushButton(QStringLiteral("추가"), fileGroup), IDC_ADD_FILES);
    auto* remove = MXSetControlId(new QPushButton(QStringLiteral("삭제"), fileGroup), IDC_DELETE_FILES);
    fileButtons->addWidget(add);
    fileButtons->addWidget(remove);
    fileButtons->addStretch();
    fileLayout->addLayout(fileButtons);
    layout->addWidget(fileGroup);

    m_progress = MXSetControlId(new QProgressBar(this), IDC_PROGRESS);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    m_wndStatus = MXSetControlId(new QLabel(QStringLiteral("코드변환 대기중..."), this), IDC_STATUS);
    layout->addWidget(m_wndStatus);

    auto* box = new QDialogButtonBox(this);
    auto* run = MXSetControlId(box->addButton(QStringLiteral("실행"), QDialogButtonBox::ActionRole), IDC_RUN);
    run->setDefault(true);
    auto* cancel = MXSetControlId(box->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole), IDC_CANCEL);
    layout->addWidget(box);

    connect(load, &QPushButton::clicked, this, [this] { OnLoadTable(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAddFiles(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDeleteFiles(); });
    connect(run, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    // The operator loads a table first.
    add->setEnabled(false);
    remove->setEnabled(false);
    resize(MXDialogUnitsToPixels(this, 300, 280));
    for (QTreeWidget* list : {m_listTable, m_listFiles}) {
        // A tenth of the width goes to the number column and 44.7 percent to each of the other
        // two, multiplied before dividing so the fraction is not lost. A width of 600 gives 60,
        // 268 and 268, together 596; below 400 the list counts as 400 wide.
        const int unit = std::max(list->width(), 400) / 10;
        list->setColumnWidth(0, unit);
        list->setColumnWidth(1, unit * 447 / 100);
        list->setColumnWidth(2, unit * 447 / 100);
    }
}

// The worker calls m_onFile, which captures this dialog, and runs on the converter that
// m_pConverter owns, so the destructor blocks until it has returned. No summary is shown on this
// path.
CMXCodeConvertDlg::~CMXCodeConvertDlg()
{
    if (m_pThread) {
        m_pConverter->m_bCancel = true;
        m_pThread->wait();
        delete m_pThread;
        CMXCodeConverter::EndRun();
    }
}

int CMXCodeConvertDlg::DoModal()
{
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

bool CMXCodeConvertDlg::ReadTableFile(const std::string& path)
{
    // Pairs of an earlier table go first, so that a failed read cannot leave them for the next
    // run.
    m_arrCodePairs.clear();
    if (!MXReadCodeTable(path, m_arrCodePairs)) {
        MXMessageBox("Table 파일 열기를 실패하였습니다.\n" + path, std::string(), MXPromptIcon::Warning);
        return false;
    }
    return true;
}

void CMXCodeConvertDlg::OnLoadTable()
{
    CMXFileDialog dialog(true, "tbl", m_strTablePath.c_str(), MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         "Table File(*.tbl)|*.tbl|", this);
    dialog.SetInitialDir(TableFolder().c_str(), false);
    if (dialog.DoModal() == MX_IDOK) {
        m_strTablePath = dialog.GetPathName();
        if (ReadTableFile(m_strTablePath)) {
            // The folder is remembered once the table has been read, so a file that fails does not
            // move the place where the dialog opens next time.
            MXProfile::WriteProfileString("Application", "CodeConvertTableDir",
                                          fs::path(m_strTablePath).parent_path().string());
            FillTableList();
        }
    }
    EnableEditing(true);
}

// m_setFiles is a set, so a path picked twice stays one entry, and the files are listed and handed
// to the converter in path order, not in the order they were picked.
void CMXCodeConvertDlg::OnAddFiles()
{
    CMXFileDialog dialog(true, "dxf", nullptr, MX_OFN_ALLOWMULTISELECT | MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         "DXF File(*.dxf)|*.dxf|ZRM File(*.zrm)|*.zrm|", this);
    if (dialog.DoModal() == MX_IDOK)
        for (MXSelectionPosition pos = dialog.GetStartPosition(); pos != 0;)
            m_setFiles.insert(dialog.GetNextPathName(pos));
    FillFileList();
}

void CMXCodeConvertDlg::OnDeleteFiles()
{
    const QList<QTreeWidgetItem*> selected = m_listFiles->selectedItems();
    if (selected.isEmpty()) {
        MXMessageBox("선택된 행이 없습니다.", std::string(), MXPromptIcon::Warning);
        return;
    }
    if (MXPromptKeeping("선택된 행을 삭제하시겠습니까?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel,
                        MXPromptAnswer::Cancel, "Delete", MXPromptIcon::Information) != MXPromptAnswer::Ok)
        return;
    // Each row stands for its full path: two files of one name in different folders
    // stay apart.
    for (const QTreeWidgetItem* item : selected)
        m_setFiles.erase(item->data(0, Qt::UserRole).toString().toStdString());
    FillFileList();
}

void CMXCodeConvertDlg::FillFileList()
{
    m_listFiles->clear();
    int nIndex = 0;
    for (const std::string& path : m_setFiles) {
        const fs::path file(path);
        // The folder is shown with a closing slash: /data/a.dxf gives /data/ and a.dxf. The parent
        // of /a.dxf is / already and gets no second one, and a bare file name leaves the column
        // empty.
        std::string folder = file.parent_path().string();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        AddRow(m_listFiles, {QString::number(++nIndex), Q(folder), Q(file.filename().string())}, Q(path));
    }
}

void CMXCodeConvertDlg::FillTableList()
{
    m_listTable->clear();
    int nIndex = 0;
    for (const MXCodePair& pair : m_arrCodePairs)
        AddRow(m_listTable, {QString::number(++nIndex), Q(pair.strSearch), Q(pair.strNew)});
}

// The run button is not among these: pressed during a run it is turned away by TryBeginRun.
void CMXCodeConvertDlg::EnableEditing(bool bEnable)
{
    for (int id : {IDC_ADD_FILES, IDC_DELETE_FILES, IDC_LOAD_TABLE})
        MXFindControl<QPushButton>(this, id)->setEnabled(bEnable);
}

void CMXCodeConvertDlg::OnOK()
{
    // Both checks come before TryBeginRun, because a return after it would have to call EndRun.
    if (m_setFiles.empty()) {
        MXMessageBox("코드변환을 하게 될 파일이 존재하지 않습니다.", std::string(), MXPromptIcon::Warning);
        return;
    }
    if (m_arrCodePairs.empty()) {
        MXMessageBox("테이블 파일이 존재하지 않습니다.", std::string(), MXPromptIcon::Warning);
        return;
    }
    if (!CMXCodeConverter::TryBeginRun()) {
        MXMessageBox("이미 작업이 진행중입니다.", std::string(), MXPromptIcon::Warning);
        return;
    }
    EnableEditing(false);
    const std::vector<std::string> files(m_setFiles.begin(), m_setFiles.end());
    m_progress->setRange(0, static_cast<int>(files.size()));
    m_progress->setValue(0);
    // A fresh converter starts with its own counters and cancel flag. The one from the last run is
    // kept until here because OnRunFinished reads its results.
    m_pConverter = std::make_unique<CMXCodeConverter>();
    m_pConverter->m_onFile = [this](int nIndex, int nCount, const std::string& name) {
        // Runs on the worker: the dialog is reached through its own event queue only.
        QMetaObject::invokeMethod(
            this,
            [this, nIndex, nCount, name] {
                m_progress->setValue(nIndex);
                m_wndStatus->setText(QStringLiteral("[File : %1/%2] [Name : %3]").arg(nIndex).arg(nCount).arg(Q(name)));
            },
            Qt::QueuedConnection);
    };
    CMXCodeConverter* converter = m_pConverter.get();
    m_pThread = QThread::create([converter, files, pairs = m_arrCodePairs] { converter->Run(files, pairs); });
    // The signal is emitted from the worker thread, so the queued connection is what brings
    // OnRunFinished to the dialog's thread.
    connect(
        m_pThread, &QThread::finished, this, [this] { OnRunFinished(); }, Qt::QueuedConnection);
    m_pThread->start();
}

void CMXCodeConvertDlg::WaitForRun()
{
    if (!m_pThread)
        return;
    // The blocked event loop cannot deliver the queued finished call, so the clean-up is called
    // here directly; the queued call later finds m_pThread null and returns.
    m_pThread->wait();
    OnRunFinished();
}

void CMXCodeConvertDlg::OnRunFinished()
{
    if (!m_pThread)
        return;
    // QThread emits finished shortly before the thread has really ended, and deleting a running
    // QThread aborts the program.
    m_pThread->wait();
    delete m_pThread;
    m_pThread = nullptr;
    CMXCodeConverter::EndRun();
    m_progress->setValue(m_progress->maximum());
    m_wndStatus->setText(QStringLiteral("코드변환 대기중..."));
    const int nTotal = static_cast<int>(m_setFiles.size());
    MXMessageBox("[ 전체:" + std::to_string(nTotal) + " / 성공:" + std::to_string(m_pConverter->m_nSuccess) +
                     " / 실패:" + std::to_string(m_pConverter->m_nFailure) + " ] 코드변환을 하였습니다." +
                     (m_pConverter->m_bCancelled ? "\n(작업이 중지되었습니다.)" : ""),
                 std::string(), MXPromptIcon::Information);
    EnableEditing(true);
    // Both lists start empty again, so a further run needs its table and files chosen anew.
    m_listFiles->clear();
    m_listTable->clear();
    m_setFiles.clear();
    m_arrCodePairs.clear();
}

// Escape and the window's close button arrive here as well as the cancel button. Declining the
// question leaves the dialog open and the run going.
void CMXCodeConvertDlg::reject()
{
    if (m_pThread) {
        if (MXPrompt("작업을 종료 하시겠습니까?", MXPromptButtons::YesNo, MXPromptAnswer::Yes, std::string(),
                     MXPromptIcon::Question) != MXPromptAnswer::Yes)
            return;
        // The file under way is finished or its partial output removed; no more start.
        m_pConverter->m_bCancel = true;
        m_pThread->wait();
        delete m_pThread;
        // With the pointer null, a finished call still in the queue does nothing, so EndRun is not
        // called twice and no summary follows.
        m_pThread = nullptr;
        CMXCodeConverter::EndRun();
    }
    QDialog::reject();
}
