/*
 * Shows the counts of a finished classification as a summary text and a sortable table. ShowResult
 * copies the counts out of the run, fills both controls and shows the window without keeping the
 * focus. Later header clicks reorder that copy and rebuild the table from it, so the run is not
 * needed any more. The window itself is created through the factory registered at the end.
 */
#include "general/ui/MXClassifyResultDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

CMXClassifyResultDlg::CMXClassifyResultDlg(QWidget* pParent) : QDialog(pParent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("분류 결과"));
    m_wndText = MXSetControlId(new QPlainTextEdit(this), IDC_RESULT_TEXT);
    m_wndText->setReadOnly(true);
    m_wndText->setMaximumHeight(70);
    m_wndList = MXSetControlId(new QTableWidget(0, 4, this), IDC_RESULT_LIST);
    m_wndList->setHorizontalHeaderLabels({QStringLiteral("레이어"), QStringLiteral("레이어 그룹"),
                                          QStringLiteral("Src Count"), QStringLiteral("Dst Count")});
    const int widths[] = {80, 80, 50, 50};
    for (int i = 0; i < 4; ++i)
        m_wndList->setColumnWidth(i, widths[i]);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_wndList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_wndList->setShowGrid(true);
    m_wndList->verticalHeader()->hide();
    // Sorting is done on m_arrCounts in OnColumnClick, not by the table widget, so the table
    // always follows the order of the vector.
    connect(m_wndList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int nColumn) { OnColumnClick(nColumn); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndText);
    layout->addWidget(m_wndList);
    resize(300, 260);
}

std::string CMXClassifyResultDlg::ResultText(const CMXGenerClassification& run)
{
    // The total adds up the written counts of the layers: two layers with 3 and 5 written entities
    // are reported as 2 layers and 8 entities.
    int nWritten = 0;
    for (const MXClassifyLayerCount& count : run.m_arrLayerCounts)
        nWritten += count.nWrittenCount;
    std::string text = run.m_strWrittenPath + " 파일에 " + std::to_string(run.m_arrLayerCounts.size()) + "개 레이어, " +
                       std::to_string(nWritten) + "개 객체를 저장하였습니다.";
    // The line about entities that could not be moved appears only when there are some.
    if (run.m_nSkipped > 0)
        text += "\n옮기지 못한 객체: " + std::to_string(run.m_nSkipped) + "개";
    return text;
}

void CMXClassifyResultDlg::ShowResult(const CMXGenerClassification& run)
{
    m_arrCounts = run.m_arrLayerCounts;
    // OnColumnClick flips the flag before it sorts, so starting from true makes the first click on
    // either column descending for each new result.
    m_bAscending[0] = m_bAscending[1] = true;
    m_wndText->setPlainText(QString::fromStdString(ResultText(run)));
    FillList();
    // The result is read beside the map while the operator goes on with the map: the window
    // opens in front of the main window without taking the keys from the map, and gets them
    // when the operator clicks into it to sort its list.
    QWidget* working = QApplication::activeWindow();
    // The active window was noted before show, which might change it, and the attribute has to be
    // set before show to take effect. The window gets the focus back below, unless there was none
    // or it was this dialog.
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    raise();
    if (working && working != this)
        working->activateWindow();
}

void CMXClassifyResultDlg::OnColumnClick(int nColumn)
{
    // Only the layer and group columns sort. With fewer than two rows the click returns before the
    // flag flips, so it does not use up a direction.
    if (nColumn < 0 || nColumn > 1 || m_arrCounts.size() < 2)
        return;
    m_bAscending[nColumn] = !m_bAscending[nColumn];
    const bool bAscending = m_bAscending[nColumn];
    const auto key = [nColumn](const MXClassifyLayerCount& count) -> const std::string& {
        return nColumn == 0 ? count.layer : count.group;
    };
    // Being stable, the sort keeps the former order among equal keys: sorting by layer and then by
    // group leaves the layers ordered within each group. Descending swaps the operands instead of
    // negating the result, since equal keys must compare false both ways.
    std::stable_sort(m_arrCounts.begin(), m_arrCounts.end(),
                     [&](const MXClassifyLayerCount& a, const MXClassifyLayerCount& b) {
                         return bAscending ? key(a) < key(b) : key(b) < key(a);
                     });
    FillList();
}

void CMXClassifyResultDlg::FillList()
{
    m_wndList->setRowCount(static_cast<int>(m_arrCounts.size()));
    for (int nRow = 0; nRow < static_cast<int>(m_arrCounts.size()); ++nRow) {
        const MXClassifyLayerCount& count = m_arrCounts[std::size_t(nRow)];
        const QString cells[] = {QString::fromStdString(count.layer), QString::fromStdString(count.group),
                                 QString::number(count.nSourceCount), QString::number(count.nWrittenCount)};
        // The table owns its items, and setItem deletes the one it replaces, so refilling needs no
        // cleanup.
        for (int nColumn = 0; nColumn < 4; ++nColumn)
            m_wndList->setItem(nRow, nColumn, new QTableWidgetItem(cells[nColumn]));
    }
}

void MXInstallClassifyResultDialog()
{
    // The factory only creates the window; the parent passed in owns it.
    MXRegisterModelessDialog(CMXClassifyResultDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXClassifyResultDlg(pParent);
    });
}
