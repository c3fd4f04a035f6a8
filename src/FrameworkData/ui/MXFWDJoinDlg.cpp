/*
 * Keeps a list of sheet edges, each a pair of points held as text, and runs the join or the
 * extraction on it. The rows in m_rows come from a table file or from the open map, and FillList
 * mirrors them in the tree after each change. SetMode decides which controls are usable: the sheet
 * mode works on the rows, the inner mode needs none. OnExtract uses the selected rows to load
 * features into the open map, while OnBatchJoin hands all rows to a CMXFWDJoin object of its own.
 */
#include "FrameworkData/ui/MXFWDJoinDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "FrameworkData/ui/MXFWDProgressWindow.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

QPushButton* AddButton(QWidget* parent, int id, const char* text)
{
    return MXSetControlId(new QPushButton(QString::fromUtf8(text), parent), id);
}

} // namespace

CMXFWDJoinDlg::CMXFWDJoinDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle("Framework Join");
    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    auto* sheet = MXSetControlId(new QRadioButton("도곽조인", this), 1511);
    auto* inner = MXSetControlId(new QRadioButton("내부조인", this), 1510);
    modes->addWidget(sheet);
    modes->addWidget(inner);
    modes->addStretch();
    layout->addLayout(modes);

    auto* tableRow = new QHBoxLayout;
    m_pTablePath = MXSetControlId(new QLineEdit(this), 1429);
    tableRow->addWidget(m_pTablePath, 1);
    auto* browseTable = AddButton(this, 1428, "...");
    tableRow->addWidget(browseTable);
    layout->addLayout(tableRow);

    m_pList = MXSetControlId(new QTreeWidget(this), 1034);
    m_pList->setHeaderLabels({"X1", "Y1", "X2", "Y2"});
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->header()->setDefaultAlignment(Qt::AlignCenter);
    layout->addWidget(m_pList, 1);

    auto* coordRow = new QHBoxLayout;
    auto* extractCoord = AddButton(this, 1035, "Extract Coord");
    auto* saveCoord = AddButton(this, 1036, "Save Coord");
    coordRow->addWidget(extractCoord);
    coordRow->addWidget(saveCoord);
    coordRow->addStretch();
    layout->addLayout(coordRow);

    auto* logRow = new QHBoxLayout;
    logRow->addWidget(new QLabel("Log File :", this));
    m_pLogPath = MXSetControlId(new QLineEdit(this), 1431);
    logRow->addWidget(m_pLogPath, 1);
    auto* browseLog = AddButton(this, 1430, "...");
    logRow->addWidget(browseLog);
    layout->addLayout(logRow);

    auto* buttons = new QHBoxLayout;
    auto* batch = AddButton(this, 1030, "Batch Join");
    auto* extract = AddButton(this, 1033, "Extract");
    auto* close = AddButton(this, 2, "Close");
    buttons->addWidget(batch);
    buttons->addWidget(extract);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(sheet, &QRadioButton::clicked, this, [this] { OnSheetJoin(); });
    connect(inner, &QRadioButton::clicked, this, [this] { OnInnerJoin(); });
    connect(browseTable, &QPushButton::clicked, this, [this] { OnBrowseTable(); });
    connect(browseLog, &QPushButton::clicked, this, [this] { OnBrowseLog(); });
    connect(extractCoord, &QPushButton::clicked, this, [this] { OnExtractCoord(); });
    connect(saveCoord, &QPushButton::clicked, this, [this] { OnSaveCoord(); });
    connect(extract, &QPushButton::clicked, this, [this] { OnExtract(); });
    connect(batch, &QPushButton::clicked, this, [this] { OnBatchJoin(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CMXFWDJoinDlg::OnInitDialog()
{
    // Both path fields are display only. The methods work from m_strTablePath and m_strLogPath, so
    // text typed into a field would have no effect.
    m_pTablePath->setEnabled(false);
    m_pLogPath->setEnabled(false);
    // A log path set by the caller wins. Otherwise it is derived from the map's path by swapping
    // the last ".kvs", so "/data/a.kvs" gives "/data/a.log".
    if (m_pDataSet && m_strLogPath.empty()) {
        m_strLogPath = m_pDataSet->m_pszFilePath;
        const std::size_t at = m_strLogPath.rfind(".kvs");
        if (at != std::string::npos)
            m_strLogPath.replace(at, 4, ".log");
    }
    m_pLogPath->setText(QString::fromStdString(m_strLogPath));
    m_pTablePath->setText(QString::fromStdString(m_strTablePath));
    // setChecked does not emit clicked, so the handlers of the radio buttons do not run and
    // SetMode has to be called here. It gets the current mode and therefore enables or disables
    // controls without dropping the rows.
    MXFindControl<QRadioButton>(this, m_nMode == CMXFWDJoin::SheetJoin ? 1511 : 1510)->setChecked(true);
    SetMode(m_nMode);
}

int CMXFWDJoinDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// A real change of mode empties the rows, since they belong to the sheet mode. The comparison
// needs the old value, so m_nMode is assigned after it; clicking the button that is already chosen
// keeps the rows.
void CMXFWDJoinDlg::SetMode(int nMode)
{
    if (nMode != m_nMode) {
        m_rows.clear();
        FillList();
    }
    m_nMode = nMode;
    // These are the table browse button, the list, "Extract Coord", "Save Coord" and "Extract".
    // The log file and "Batch Join" stay usable in both modes.
    for (const int id : {1428, 1034, 1035, 1036, 1033})
        MXFindControl(this, id)->setEnabled(nMode == CMXFWDJoin::SheetJoin);
}

void CMXFWDJoinDlg::OnSheetJoin()
{
    SetMode(CMXFWDJoin::SheetJoin);
}

void CMXFWDJoinDlg::OnInnerJoin()
{
    SetMode(CMXFWDJoin::InnerJoin);
}

// Item i of the tree has to stand for m_rows[i], because OnExtract uses the item's position as an
// index into m_rows. Call this after each change of m_rows, and do not let the tree sort itself.
void CMXFWDJoinDlg::FillList()
{
    m_pList->clear();
    for (const MXFWDJoinRow& row : m_rows)
        m_pList->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::fromStdString(row.x1), QString::fromStdString(row.y1),
                                            QString::fromStdString(row.x2), QString::fromStdString(row.y2)}));
}

void CMXFWDJoinDlg::OnBrowseTable()
{
    CMXFileDialog dialog(true, "tbl", m_strTablePath.c_str(), 0, "Table File(*.tbl)|*.tbl|", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_strTablePath = dialog.GetPathName();
    m_pTablePath->setText(QString::fromStdString(m_strTablePath));
    // LoadTable leaves the rows alone when it fails, so they are emptied first; otherwise the
    // edges of the previous table would stay listed under the new path.
    m_rows.clear();
    FillList();
    LoadTable(m_strTablePath);
}

bool CMXFWDJoinDlg::LoadTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsing goes into a local vector, and m_rows is replaced only after the whole text was
    // accepted. A file that cannot be opened returns false without a message; a refused one is
    // reported.
    std::vector<MXFWDJoinRow> rows;
    if (!MXFWDParseJoinTable(text, rows)) {
        MXMessageBox("올바른 Table File이 아닙니다!.", "Warning!!", MXPromptIcon::Information);
        return false;
    }
    m_rows = std::move(rows);
    FillList();
    return true;
}

void CMXFWDJoinDlg::OnBrowseLog()
{
    CMXFileDialog dialog(true, "log", "", 0, "Table File(*.log)|*.log|", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_strLogPath = dialog.GetPathName();
    m_pLogPath->setText(QString::fromStdString(m_strLogPath));
}

void CMXFWDJoinDlg::OnExtractCoord()
{
    std::vector<MXFWDJoinRow> rows;
    CMXFWDProgressWindow window("Framework Database Coordinate Extract");
    // A dialog without a data set gives the same message as a map in which no frame is found. In
    // both cases the rows listed so far are kept.
    if (!m_pDataSet || !MXFWDExtractJoinRows(*m_pDataSet, rows, &window)) {
        MXMessageBox("도곽을 찾을 수 없습니다.");
        return;
    }
    m_rows = std::move(rows);
    FillList();
}

void CMXFWDJoinDlg::OnSaveCoord()
{
    if (m_rows.empty()) {
        MXMessageBox("입력된 값이 없습니다.");
        return;
    }
    CMXFileDialog dialog(false, "tbl", nullptr, MX_OFN_OVERWRITEPROMPT, "Table File(*.tbl)|*.tbl|", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    const std::string path = dialog.GetPathName();
    // Written beside the file and renamed over it, so an old table survives a failure.
    const std::string temporary = path + ".part";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << MXFWDFormatJoinTable(m_rows);
    // Closing flushes the buffer, so a failure of the last write shows in the stream state tested
    // next. The test comes before the rename, which keeps an incomplete file from replacing the
    // old table.
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        MXMessageBox("파일에 쓸 수 없습니다.");
    }
}

bool CMXFWDJoinDlg::OnExtract()
{
    std::vector<int> selected;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        if (m_pList->topLevelItem(i)->isSelected())
            selected.push_back(i);
    if (selected.empty()) {
        MXMessageBox("선택된 행이 없습니다.");
        return false;
    }
    if (!m_pDataSet)
        return false;
    // The read report is shared by all users of CMXSpatialDB, so it is cleared here to make the
    // summary below cover this extraction only.
    CMXSpatialDB::ResetReadReport();
    CMXFWDProgressWindow window("Framework Database Extract");
    MXBeginProgress(window, std::string(), 0, static_cast<int>(selected.size()));
    for (const int i : selected) {
        // Cancelling stops before the next row. What was loaded up to then stays, the summary is
        // still shown and the method returns true.
        if (window.CheckCancelButton())
            break;
        const MXFWDJoinRow& row = m_rows[std::size_t(i)];
        const double x1 = std::strtod(row.x1.c_str(), nullptr);
        const double y1 = std::strtod(row.y1.c_str(), nullptr);
        const double x2 = std::strtod(row.x2.c_str(), nullptr);
        const double y2 = std::strtod(row.y2.c_str(), nullptr);
        CMXMBR rect;
        // The end points may come in any order, and a horizontal or vertical edge spans no area,
        // so the corners are sorted and moved out by 0.1. An edge from (200, 50) to (100, 50)
        // gives the rectangle (99.9, 49.9) to (200.1, 50.1).
        rect.m_vtMin = CMXVertex(std::min(x1, x2) - 0.1, std::min(y1, y2) - 0.1, 0);
        rect.m_vtMax = CMXVertex(std::max(x1, x2) + 0.1, std::max(y1, y2) + 0.1, 0);
        m_db.SelectAreasInRectangle(m_pDataSet, rect);
        // Lines are selected with the edge's exact end points, not with the widened rectangle used
        // for the areas.
        m_db.SelectLinesCrossingLineUnion(m_pDataSet, x1, y1, x2, y2);
        window.OffsetPos(1);
    }
    window.DestroyWindow();
    const MXFrameworkReadReport& report = CMXSpatialDB::GetReadReport();
    const bool bTrouble = report.SkippedCount() > 0 || !report.errors.empty();
    MXMessageBox(report.Summary(), "Framework Join", bTrouble ? MXPromptIcon::Warning : MXPromptIcon::Information);
    return true;
}

void CMXFWDJoinDlg::OnBatchJoin()
{
    // Only the sheet mode needs rows; BatchInnerJoin below is called without them.
    if (m_nMode == CMXFWDJoin::SheetJoin && m_rows.empty()) {
        MXMessageBox("Join을 수행할 좌표가 존재하지 않습니다.");
        return;
    }
    CMXFWDJoin join;
    join.m_strLogPath = m_strLogPath;
    CMXFWDProgressWindow window("Framework Database Join");
    // With a progress object from the caller the local window is never created, and its
    // DestroyWindow calls below do nothing.
    IMXOperationProgress* progress = m_pProgress ? m_pProgress : &window;
    if (m_nMode == CMXFWDJoin::SheetJoin) {
        join.BatchSheetJoin(m_rows, progress);
        window.DestroyWindow();
        MXMessageBox("도곽 조인을 완료하였습니다");
    } else {
        join.BatchInnerJoin(progress);
        window.DestroyWindow();
        MXMessageBox("내부 조인을 완료하였습니다");
    }
}
