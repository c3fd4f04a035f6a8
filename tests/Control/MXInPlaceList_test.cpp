/*
 * Exercises the drop-down list that a grid opens over a cell: which value it preselects, which
 * keys move within it or end it, what it reports and how large it is. A test opens the list
 * through FieldTypeGrid::Open, the grid calls FillListItems for the values, and the end of the
 * edit arrives as a CellEditEnded record in the ended vector. A list that has ended is hidden at
 * once but destroyed only by deferred deletion, so loops flush those events before they open the
 * next one.
 */
#include "Control/MXInPlaceList.h"

#include "Control/GridCtrl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A schema grid whose type column offers the field types.
class FieldTypeGrid : public CGridCtrl
{
public:
    FieldTypeGrid()
    {
        setRowCount(3);
        setColumnCount(2);
        resize(300, 300);
        // EXPECT and not ASSERT, since a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(SetColumnEditorType(1, MX_GRID_EDITOR_LIST));
        EXPECT_TRUE(SetColumnEditorType(0, MX_GRID_EDITOR_TEXT));
        connect(this, &CGridCtrl::CellEditEnded,
                [this](int row, int column, const QString& text, const QVariant& data) {
                    ended.push_back({row, column, text, data});
                });
    }
    void FillListItems(int nColumn, QListWidget* pList) override
    {
        // Counted before the column is checked, so a fill requested for any column shows up in the
        // tests.
        ++fillCalls;
        if (nColumn != 1)
            return;
        // Codes follow the order of the values vector and not the sorted display: "double" carries
        // 4 although it is shown first.
        int code = 1;
        for (const char* name : values) {
            auto* value = new QListWidgetItem(QString::fromUtf8(name));
            value->setData(Qt::UserRole, code++);
            pList->addItem(value);
        }
    }
    // Opens the list over cell (row, 1) showing the given text.
    CMXInPlaceList* Open(const QString& cellText, int row = 1)
    {
        // setItem hands the new item to the table, which deletes the one it replaces, so the cell
        // may be set again for each case.
        setItem(row, 1, new QTableWidgetItem(cellText));
        EXPECT_TRUE(edit(model()->index(row, 1), AllEditTriggers, nullptr));
        return ActiveListEditor();
    }

    std::vector<const char*> values{"string", "long", "short", "double"};
    std::vector<MXGridEditEnd> ended;
    int fillCalls = 0;
};

class MXInPlaceListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_grid.show();
        QApplication::setActiveWindow(&m_grid);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_grid));
    }
    QString Cell(int row) const { return m_grid.item(row, 1)->text(); }
    // An empty string stands for no selection.
    QString Selected(CMXInPlaceList* list) const
    {
        const auto items = list->selectedItems();
        return items.isEmpty() ? QString() : items.front()->text();
    }

    FieldTypeGrid m_grid;
};

// Matching ignores case and follows the sorted order double, long, short, string: "s" therefore
// finds "short", although "string" comes first in the values vector. Empty text would be a prefix
// of every value, yet it must select nothing.
TEST_F(MXInPlaceListTest, PreselectsTheFirstValueBeginningWithTheCellText)
{
    struct Case
    {
        const char* cell;
        const char* selected;
    } cases[] = {{"lo", "long"}, {"LO", "long"}, {"s", "short"}, {"double", "double"}, {"x", ""}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        CMXInPlaceList* list = m_grid.Open(c.cell);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Selected(list), c.selected);
        EXPECT_EQ(list->count(), 4);
        EXPECT_EQ(list->item(0)->text(), "double"); // sorted
        EXPECT_TRUE(list->hasFocus());
        // Ended at once: the preselected value, or the cell's own text.
        QTest::keyClick(list, Qt::Key_Return);
        // An empty expected selection means that Enter leaves the cell as it was: "x" stays "x",
        // while "lo" becomes "long".
        EXPECT_EQ(Cell(1), *c.selected ? c.selected : c.cell);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the editor frees itself
        EXPECT_EQ(m_grid.ActiveListEditor(), nullptr);
    }
}

// Each case opens on "lo", which preselects "long"; Down then moves to "short". With Ctrl the same
// arrow ends the edit instead, so "long" is reported. Escape drops the move and gives back "lo",
// the cell's text and not the preselected value.
TEST_F(MXInPlaceListTest, KeysMoveWithinTheListOrEndTheEdit)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        const char* reported;
        int lastKey;
    } cases[] = {
        {"arrow then Enter",
         {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}},
         "short",
         Qt::Key_Return},
        {"arrow then Tab", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Tab, Qt::NoModifier}}, "short", Qt::Key_Tab},
        {"Ctrl+arrow ends", {{Qt::Key_Down, Qt::ControlModifier}}, "long", Qt::Key_Down},
        {"Escape reports the cell text",
         {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier}},
         "lo",
         Qt::Key_Escape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_grid.ended.clear();
        QPointer<CMXInPlaceList> list = m_grid.Open("lo");
        ASSERT_TRUE(list);
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            ASSERT_TRUE(list) << "ended early";
            EXPECT_TRUE(m_grid.ended.empty());
            // Only the last key of a case may end the edit; after each earlier one the record must
            // still be empty.
            if (i + 1 == c.keys.size()) {
                QTest::keyClick(list.data(), c.keys[i].first, c.keys[i].second);
            } else {
                QTest::keyClick(list.data(), c.keys[i].first, c.keys[i].second);
                EXPECT_TRUE(m_grid.ended.empty()) << "moving ended the edit";
            }
        }
        ASSERT_EQ(m_grid.ended.size(), 1u);
        EXPECT_EQ(m_grid.ended[0].strText, c.reported);
        EXPECT_EQ(Cell(1), c.reported);
        // The edit has ended but the list object still exists until the deferred deletion runs, so
        // its last key can be read here.
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetLastKey(), c.lastKey);
        EXPECT_FALSE(list->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(list);
    }
}

TEST_F(MXInPlaceListTest, ClickReportsTheValueWithItsData)
{
    // An empty cell preselects nothing, so the value reported below can only come from the click.
    CMXInPlaceList* list = m_grid.Open("");
    QListWidgetItem* doubleItem = list->findItems("double", Qt::MatchExactly).front();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(doubleItem).center());
    ASSERT_EQ(m_grid.ended.size(), 1u);
    EXPECT_EQ(m_grid.ended[0].nRow, 1);
    EXPECT_EQ(m_grid.ended[0].nColumn, 1);
    EXPECT_EQ(m_grid.ended[0].strText, "double");
    // The code FillListItems stored under Qt::UserRole travels with the text; "double" is the
    // fourth value, hence 4.
    EXPECT_EQ(m_grid.ended[0].data, QVariant(4));
    EXPECT_EQ(Cell(1), "double");
}

// No value begins with "unknown", so nothing is selected when the focus goes. The cell's text is
// reported, and the data stays an invalid QVariant because no item supplied any.
TEST_F(MXInPlaceListTest, LosingTheFocusEndsWithTheCellTextWhenNothingIsChosen)
{
    CMXInPlaceList* list = m_grid.Open("unknown");
    m_grid.setFocus();
    ASSERT_EQ(m_grid.ended.size(), 1u);
    EXPECT_EQ(m_grid.ended[0].strText, "unknown");
    EXPECT_FALSE(m_grid.ended[0].data.isValid());
    EXPECT_FALSE(list->isVisible());
}

TEST_F(MXInPlaceListTest, ShowsFiveRowsBelowTheCell)
{
    // Two values would fit without scrolling and forty would not, yet the same size is expected
    // for both: the height does not depend on the number of values.
    for (const int values : {2, 40}) {
        SCOPED_TRACE(values);
        m_grid.values.assign(values, "v");
        CMXInPlaceList* list = m_grid.Open("", 0);
        const QRect cell = m_grid.visualRect(m_grid.model()->index(0, 1));
        // The list starts at the cell's own corner and covers it, so its height is one row for the
        // cell, five below it and a scroll bar's extent. With rows of 20 pixels and an extent of
        // 14 that makes 134.
        EXPECT_EQ(list->geometry().topLeft(), cell.topLeft());
        EXPECT_EQ(list->geometry().width(), cell.width());
        EXPECT_EQ(list->geometry().height(),
                  cell.height() * 6 + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        QTest::keyClick(list, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MXInPlaceListTest, ColumnEditorTypes)
{
    // The grid has columns 0 and 1, so 2 and -1 are refused, as is the type -1. A refused call
    // must leave column 0 with the text type set in the constructor, and asking about a column out
    // of range gives the type for no editor.
    EXPECT_FALSE(m_grid.SetColumnEditorType(2, MX_GRID_EDITOR_LIST));
    EXPECT_FALSE(m_grid.SetColumnEditorType(-1, MX_GRID_EDITOR_LIST));
    EXPECT_FALSE(m_grid.SetColumnEditorType(0, -1));
    EXPECT_EQ(m_grid.GetColumnEditorType(0), MX_GRID_EDITOR_TEXT);
    EXPECT_EQ(m_grid.GetColumnEditorType(5), MX_GRID_EDITOR_NONE);

    // The text column gets the grid's own editor, a column without an editor none.
    const auto doubleClick = [this](int row, int column) {
        const QPoint centre = m_grid.visualRect(m_grid.model()->index(row, column)).center();
        QTest::mouseClick(m_grid.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(m_grid.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    };
    m_grid.setItem(0, 0, new QTableWidgetItem("a"));
    doubleClick(0, 0);
    EXPECT_EQ(m_grid.ActiveListEditor(), nullptr);
    // ActiveListEditor reports only the drop-down list, so the grid's own text editor is found as
    // the widget holding the focus.
    auto* textEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(textEditor, nullptr);
    // Closes the text editor so that it is not still open when the disabled column is tried.
    QTest::keyClick(textEditor, Qt::Key_Escape);

    ASSERT_TRUE(m_grid.SetColumnEditorType(1, MX_GRID_EDITOR_DISABLED));
    m_grid.setItem(0, 1, new QTableWidgetItem("b"));
    doubleClick(0, 1);
    EXPECT_EQ(m_grid.ActiveListEditor(), nullptr);
    // Neither the text column nor the disabled one may ask for list values, so the first fill is
    // the one counted at the end.
    EXPECT_EQ(m_grid.fillCalls, 0);

    // The operator opens a list column's editor by double-clicking the cell.
    ASSERT_TRUE(m_grid.SetColumnEditorType(1, MX_GRID_EDITOR_LIST));
    doubleClick(2, 1);
    ASSERT_NE(m_grid.ActiveListEditor(), nullptr);
    EXPECT_EQ(m_grid.fillCalls, 1);
}

} // namespace
