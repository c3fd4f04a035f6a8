/*
 * Drives the editable list with real mouse and key events inside a live dialog and checks when a
 * cell edit opens, how it ends and how it is sized. The fixture records each LabelEditEnded report
 * and each end of the dialog, so a test can tell a key the edit consumed from one that leaked out.
 * Edits are freed through deferred deletion, so tests that open several in a row flush those
 * events before the next one.
 */
#include "Control/MXEditListCtrl.h"

#include "Control/MXInPlaceEdit.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class MXEditListCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&m_dialog);
        m_list = new CMXEditListCtrl(&m_dialog);
        m_list->setColumnCount(3);
        m_list->setHeaderLabels({"Name", "Value", "Note"});
        for (int row = 0; row < 4; ++row)
            m_list->addTopLevelItem(new QTreeWidgetItem(
                {QStringLiteral("r%1").arg(row), QStringLiteral("v%1").arg(row), QStringLiteral("n%1").arg(row)}));
        // Editing is switched on for all tests; the second-click test turns it off again at its
        // end.
        m_list->SetEditLabels(true);
        auto* ok = new QPushButton("OK", &m_dialog);
        // As the default button, OK would accept the dialog if an Enter escaped from the edit, and
        // m_dialogEnded would show it.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &m_dialog, &QDialog::accept);
        layout->addWidget(m_list);
        layout->addWidget(ok);
        QObject::connect(&m_dialog, &QDialog::finished, [this] { ++m_dialogEnded; });
        QObject::connect(m_list, &CMXEditListCtrl::LabelEditEnded,
                         [this](int row, int column, const QString& text, bool changed) {
                             m_ended.push_back({row, column, text, changed});
                         });
        m_dialog.resize(400, 300);
        m_dialog.show();
        QApplication::setActiveWindow(&m_dialog);
        // Focus changes are delivered only in an active window, so without this wait the
        // focus-loss cases could not be relied on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog));
    }
    void Click(int row, int column)
    {
        // visualRect gives viewport coordinates, so the click must go to the viewport and not to
        // the list widget.
        const QRect cell = m_list->visualRect(m_list->model()->index(row, column));
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    QString Cell(int row, int column) const { return m_list->topLevelItem(row)->text(column); }

    struct Ended
    {
        int row, column;
        QString text;
        bool changed;
    };
    // Declared before the dialog, which reports to them while it closes.
    std::vector<Ended> m_ended;
    int m_dialogEnded = 0;
    QDialog m_dialog;
    CMXEditListCtrl* m_list = nullptr;
};

TEST_F(MXEditListCtrlTest, SecondClickOnTheFocusedRowEditsTheCell)
{
    // Neighbouring cases use different rows (1, 2, 1, 0), so the first click of each moves the
    // focus. With the same row twice running, that click would already count as the second one.
    // Column 0 and row 0 are expected to refuse an edit even on a focused row.
    struct Case
    {
        const char* name;
        int row, column;
        bool editable;
    } cases[] = {
        {"value cell", 1, 1, true},
        {"note cell", 2, 2, true},
        {"first column", 1, 0, false},
        {"first row", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(c.row, c.column); // focuses the row
        EXPECT_EQ(m_list->ActiveEdit(), nullptr);
        EXPECT_EQ(m_list->currentIndex().row(), c.row);
        Click(c.row, c.column);
        CMXInPlaceEdit* edit = m_list->ActiveEdit();
        EXPECT_EQ(edit != nullptr, c.editable);
        if (!edit)
            continue;
        EXPECT_EQ(edit->objectName(), "61448");
        EXPECT_EQ(edit->text(), Cell(c.row, c.column));
        // The whole text starts out selected, so typing replaces it.
        EXPECT_EQ(edit->selectedText(), edit->text());
        QTest::keyClick(edit, Qt::Key_Escape);
        // Destroys the escaped edit now, so that it cannot linger into the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SCOPED_TRACE("without edit-labels");
    m_list->SetEditLabels(false);
    Click(3, 1);
    Click(3, 1);
    EXPECT_EQ(m_list->ActiveEdit(), nullptr);
}

TEST_F(MXEditListCtrlTest, EnterKeepsTheTextEscapeAndFocusLossDecide)
{
    struct Case
    {
        const char* name;
        Qt::Key key; // Qt::Key_unknown: the focus moves away
        const char* cell;
        bool changed;
    } cases[] = {
        {"Enter", Qt::Key_Return, "new", true},
        {"Escape", Qt::Key_Escape, "v2", false},
        {"focus loss", Qt::Key_unknown, "new", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list->topLevelItem(2)->setText(1, "v2");
        m_ended.clear();
        // The QPointer turns null when the edit is destroyed, which the last check of the loop
        // relies on.
        QPointer<CMXInPlaceEdit> edit = m_list->EditSubLabel(2, 1);
        ASSERT_TRUE(edit);
        // Replaces the selected "v2", which is why the cell is expected to read "new" and not
        // "v2new".
        QTest::keyClicks(edit.data(), "new");
        if (c.key == Qt::Key_unknown)
            m_dialog.findChild<QPushButton*>()->setFocus();
        else
            QTest::keyClick(edit.data(), c.key);
        // Exactly one report: the focus an edit loses while it closes after Enter or Escape must
        // not produce a second.
        ASSERT_EQ(m_ended.size(), 1u);
        EXPECT_EQ(m_ended[0].changed, c.changed);
        EXPECT_EQ(Cell(2, 1), c.cell);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(edit);
    }
    // Enter and Escape stayed with the edit: the dialog is still open.
    EXPECT_EQ(m_dialogEnded, 0);
    EXPECT_TRUE(m_dialog.isVisible());
}

TEST_F(MXEditListCtrlTest, EditWidensWithItsTextWithinTheList)
{
    m_list->setColumnWidth(1, 40);
    CMXInPlaceEdit* edit = m_list->EditSubLabel(1, 1);
    ASSERT_NE(edit, nullptr);
    // The edit is 3 pixels narrower than its column, so a column of 40 gives 37, the width that
    // the typing below must exceed.
    EXPECT_EQ(edit->width(), 40 - 3);
    // Eighty wide letters need far more room than the 400-pixel dialog has, so the growth must
    // stop at the edge of the viewport.
    QTest::keyClicks(edit, QString(80, QLatin1Char('W')));
    EXPECT_GT(edit->width(), 37);
    EXPECT_LE(edit->geometry().right(), m_list->viewport()->rect().right() + 1);
    // The list has columns 0 to 2, so column 7 yields no edit.
    EXPECT_EQ(m_list->EditSubLabel(1, 7), nullptr);
}

TEST_F(MXEditListCtrlTest, HitTestFindsRowAndColumn)
{
    // Starts at an impossible column, so the 1 checked below can only have come from the call.
    int column = -1;
    const QRect cell = m_list->visualRect(m_list->model()->index(2, 1));
    EXPECT_EQ(m_list->HitTestEx(cell.center(), &column), 2);
    EXPECT_EQ(column, 1);
    // Two pixels above the bottom of the viewport lies below the last of the four rows, so no row
    // is hit.
    EXPECT_EQ(m_list->HitTestEx(QPoint(5, m_list->viewport()->height() - 2), &column), -1);
}

} // namespace
