// The classification result dialog: what a finished run shows, and sorting by a
// column's header.
#include "Control/MXDialogUtil.h"
#include "general/MXGenerClassification.h"
#include "general/ui/MXClassifyResultDlg.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The test fills a classification run by hand, shows it in the dialog and reads the text box and
// table back through their control ids. Rows turns the table into one string per row, cells joined
// by a space as in "road B 5 5", so that content and order are compared together; each cell must
// hold an item. The same dialog then takes header clicks and a second run, so each check builds on
// the state the previous one left.
std::vector<std::string> Rows(QTableWidget& list)
{
    std::vector<std::string> rows;
    for (int nRow = 0; nRow < list.rowCount(); ++nRow) {
        std::string row;
        for (int nColumn = 0; nColumn < list.columnCount(); ++nColumn)
            row += (nColumn ? " " : "") + list.item(nRow, nColumn)->text().toStdString();
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(ClassifyResultDlg, ShowsTheFileAndEachLayersCountsAndSortsByLayerOrGroup)
{
    CMXGenerClassification run;
    run.m_strWrittenPath = "/maps/out.zrm";
    run.m_nSkipped = 1;
    run.m_arrLayerCounts = {{"road", "B", 5, 5}, {"bank", "C", 7, 2}, {"wall", "A", 3, 1}};
    CMXClassifyResultDlg dialog;
    EXPECT_EQ(dialog.objectName(), "386");
    EXPECT_EQ(dialog.windowTitle(), "분류 결과");
    EXPECT_FALSE(dialog.isVisible());
    dialog.ShowResult(run);
    EXPECT_TRUE(dialog.isVisible());

    auto* text = MXFindControl<QPlainTextEdit>(&dialog, CMXClassifyResultDlg::IDC_RESULT_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // The object total adds up the last count of each layer, 5 + 2 + 1 = 8, not the source counts,
    // which would give 15. The second line reports m_nSkipped.
    EXPECT_EQ(text->toPlainText().toStdString(),
              "/maps/out.zrm 파일에 3개 레이어, 8개 객체를 저장하였습니다.\n옮기지 못한 객체: 1개");
    auto* list = MXFindControl<QTableWidget>(&dialog, CMXClassifyResultDlg::IDC_RESULT_LIST);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columnCount(), 4);
    std::vector<std::string> headers;
    for (int i = 0; i < 4; ++i)
        headers.push_back(list->horizontalHeaderItem(i)->text().toStdString());
    EXPECT_EQ(headers, (std::vector<std::string>{"레이어", "레이어 그룹", "Src Count", "Dst Count"}));
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"road B 5 5", "bank C 7 2", "wall A 3 1"}));

    // Header clicks as the operator makes them: the first sorts descending, the next
    // ascending; a count column leaves the order.
    const struct
    {
        int nColumn;
        std::vector<std::string> rows;
    } clicks[] = {
        {0, {"wall A 3 1", "road B 5 5", "bank C 7 2"}}, {0, {"bank C 7 2", "road B 5 5", "wall A 3 1"}},
        {2, {"bank C 7 2", "road B 5 5", "wall A 3 1"}}, {1, {"bank C 7 2", "road B 5 5", "wall A 3 1"}},
        {1, {"wall A 3 1", "road B 5 5", "bank C 7 2"}},
    };
    // The clicks act on one table in turn, so each expected order depends on those before it. The
    // first click on column 1 gives the order already shown, C, B, A; the second one reverses it.
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.nColumn);
        // Emitting the header's signal runs the dialog's sorting without needing a mouse position.
        emit list->horizontalHeader()->sectionClicked(click.nColumn);
        EXPECT_EQ(Rows(*list), click.rows);
    }

    // A later run shows its own result, sorting afresh.
    run.m_nSkipped = 0;
    run.m_arrLayerCounts = {{"pond", "W", 1, 1}};
    dialog.ShowResult(run);
    // With nothing skipped the second line is left out altogether, and the earlier three rows are
    // replaced rather than added to.
    EXPECT_EQ(text->toPlainText().toStdString(), "/maps/out.zrm 파일에 1개 레이어, 1개 객체를 저장하였습니다.");
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"pond W 1 1"}));
}
