// The legend editor with its range list, Add and Color Select dialogs, driven through
// their controls as the operator does.
#include "../TempFolderTest.h"

#include "Control/MXColorChooser.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXInPlaceEdit.h"
#include "Control/MXRangeListCtrl.h"
#include "Dialog/MXAddRangeDlg.h"
#include "Dialog/MXColorSelectDlg.h"
#include "Dialog/MXLegendEditorDlg.h"
#include "ImageEngine/MXLegendTable.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Bounds = std::vector<std::pair<double, double>>;

// Acts on the next modal dialog once it runs.
void WhenModal(std::function<void(QWidget*)> act)
{
    // The zero timer fires on the next turn of the event loop, which is the nested loop of the
    // dialog that the following press opens. So WhenModal has to be armed before that press. If no
    // modal widget is up yet, it arms itself again. The act must end by closing the dialog,
    // otherwise the press that opened it does not return.
    QTimer::singleShot(0, [act = std::move(act)] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            act(dialog);
        else
            WhenModal(act);
    });
}

// Fixture for the editor tests: Open fills m_table and shows the dialog, the helpers press its
// buttons and read its ranges back. The dialog works on m_table through a pointer, so the table
// has to outlive it. Prompts and colour choices are scripted, so no test waits for an operator.
class MXLegendEditorTest : public CTempFolderTest
{
protected:
    MXLegendEditorTest() : CTempFolderTest("kartovia_legend_editor_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        // Profile values go to a file in the test's own folder, so one test's settings do not
        // reach another.
        MXProfile::SetStoragePath((m_dir / "profile.ini").string());
    }
    void TearDown() override
    {
        // The dialog goes first, while the profile path and the folder are still in place for
        // anything it does on closing.
        m_dialog.reset();
        MXProfile::SetStoragePath(std::string());
        CTempFolderTest::TearDown();
    }

    // Adds to m_table without emptying it, so a second Open in the same test needs RemoveAll
    // before it. Colours missing from the list become 0x10 times the index: three bounds without
    // colours give 0x0, 0x10 and 0x20. Descriptions are left empty, and the editor then shows
    // labels made from the bounds.
    void Open(const Bounds& bounds, std::vector<std::uint32_t> colors = {})
    {
        for (std::size_t i = 0; i < bounds.size(); ++i)
            m_table.Add(CMXLegendItem(bounds[i].first, bounds[i].second, "", i < colors.size() ? colors[i] : 0x10 * i));
        m_dialog = std::make_unique<CMXLegendEditorDlg>();
        m_dialog->SetTable(&m_table);
        m_dialog->resize(600, 400);
        m_dialog->show();
        // The dialog is shown without DoModal here, so the list is filled by hand.
        m_dialog->FillFromTable();
        QApplication::setActiveWindow(m_dialog.get());
        // In-place edits depend on the focus, which needs an active window. A failed assertion
        // leaves Open alone, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
    }
    QString Field(int id) const { return MXFindControl<QLineEdit>(m_dialog.get(), id)->text(); }
    void SetField(int id, const QString& text) { MXFindControl<QLineEdit>(m_dialog.get(), id)->setText(text); }
    void Press(int id) { MXFindControl<QPushButton>(m_dialog.get(), id)->click(); }
    CMXRangeListCtrl* List() const { return m_dialog->ClassList(); }
    // Reads the ranges and not the cell texts, so the bounds come back unrounded.
    Bounds BoundsShown() const
    {
        Bounds bounds;
        for (const CMXRangeItem& item : m_dialog->RangeList())
            bounds.emplace_back(item.GetMin(), item.GetMax());
        return bounds;
    }
    std::vector<std::string> Descriptions() const
    {
        std::vector<std::string> texts;
        for (const CMXRangeItem& item : m_dialog->RangeList())
            texts.push_back(item.GetDescription());
        return texts;
    }
    std::vector<std::uint32_t> Colors() const
    {
        std::vector<std::uint32_t> colors;
        for (const CMXRangeItem& item : m_dialog->RangeList())
            colors.push_back(item.GetColor());
        return colors;
    }
    // The position is in viewport coordinates, so mouse events made from it go to
    // List()->viewport().
    QPoint CellCenter(int row, int column) const
    {
        return List()->visualRect(List()->model()->index(row, column)).center();
    }
    void Click(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, CellCenter(row, column));
    }
    // Focuses the row, opens an edit over the cell, types the text and ends with the key.
    void EditCell(int row, int column, const QString& text, Qt::Key end = Qt::Key_Return)
    {
        // The first click gives the row the focus and the second opens the edit, since a click on
        // a row without the focus opens none.
        Click(row, 0);
        Click(row, column);
        CMXInPlaceEdit* edit = List()->ActiveEdit();
        ASSERT_NE(edit, nullptr);
        // Selecting everything makes the insert replace the old text instead of adding to it.
        edit->selectAll();
        edit->insert(text);
        QTest::keyClick(edit, end);
        // Lets events queued by the end of the edit run before the caller reads the ranges.
        QApplication::processEvents();
    }
    // Selects through the selection model, without mouse events, so no in-place edit can open on
    // the way.
    void SelectRows(std::initializer_list<int> rows)
    {
        List()->clearSelection();
        for (int row : rows)
            List()->selectionModel()->select(List()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    CMXScriptedPrompts m_prompts;
    CMXScriptedColorChooser m_colors;
    CMXLegendTable m_table;
    std::unique_ptr<CMXLegendEditorDlg> m_dialog;
};

TEST_F(MXLegendEditorTest, OpensWithTheFieldsOfTheClassesAndApplyRegeneratesThem)
{
    Open({{0, 100}, {100, 200}, {200, 300}}, {0xA, 0xB, 0xC});
    // The four fields are minimum 10090, maximum 10093, interval 10091 and class count 10092. The
    // interval is the whole span over the count: (300 - 0) / 3 = 100.
    EXPECT_EQ(Field(10090), "0.00");
    EXPECT_EQ(Field(10093), "300.00");
    EXPECT_EQ(Field(10091), "100.00");
    EXPECT_EQ(Field(10092), "3");
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"0.00 ~ 100.00", "100.00 ~ 200.00", "200.00 ~ 300.00"}));
    EXPECT_EQ(List()->topLevelItemCount(), 3);
    EXPECT_EQ(List()->topLevelItem(1)->text(1), "100.00");

    // With the fields untouched, Apply has to rebuild the same classes in the same colours and ask
    // nothing.
    Press(10094);
    EXPECT_EQ(BoundsShown(), (Bounds{{0, 100}, {100, 200}, {200, 300}}));
    EXPECT_EQ(Colors(), (std::vector<std::uint32_t>{0xA, 0xB, 0xC}));
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(MXLegendEditorTest, ApplyCutsTheIntervalToHundredthsAndCyclesTheColours)
{
    Open({{0, 10}, {10, 20}, {20, 100}});
    // The exact interval is 100 / 3 = 33.333..., but Apply works from the two decimals in the
    // field. Three steps of 33.33 therefore end at 99.99, short of the maximum of 100.
    EXPECT_EQ(Field(10091), "33.33");
    Press(10094);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"0.00 ~ 33.33", "33.33 ~ 66.66", "66.66 ~ 99.99"}));
    const Bounds bounds = BoundsShown();
    ASSERT_EQ(bounds.size(), 3u);
    EXPECT_DOUBLE_EQ(bounds[2].second, 99.99);

    // Open appends, so without this the three classes from above would stay in the table.
    m_table.RemoveAll();
    Open({{0, 10}, {10, 20}}, {0x1, 0x2});
    SetField(10092, "5");
    SetField(10091, "2");
    Press(10094);
    // Five classes from two colours: the index wraps round, so classes 0, 2 and 4 take 0x1 and
    // classes 1 and 3 take 0x2. Count and interval decide where the classes end, 5 * 2 = 10,
    // although the maximum field still holds 20.
    EXPECT_EQ(Colors(), (std::vector<std::uint32_t>{0x1, 0x2, 0x1, 0x2, 0x1}));
    EXPECT_EQ(BoundsShown().back(), std::make_pair(8.0, 10.0));
}

TEST_F(MXLegendEditorTest, ApplyRefusesBadFields)
{
    Open({{0, 10}, {10, 20}});
    // Equal minimum and maximum are refused without a prompt, while a zero count and a zero
    // interval each bring their own message. A refused Apply must leave the two classes as they
    // were.
    struct Case
    {
        const char *minimum, *maximum, *interval, *count;
        std::vector<std::string> shown;
    } cases[] = {
        {"5", "5", "1", "3", {}},
        {"0", "10", "1", "0", {"Level Count must be greater than 0"}},
        {"0", "10", "0", "3", {"Interval must be grater than 0"}},
    };
    // Each case writes all four fields, so nothing carries over from the case before.
    for (const Case& c : cases) {
        m_prompts.Clear();
        SetField(10090, c.minimum);
        SetField(10093, c.maximum);
        SetField(10091, c.interval);
        SetField(10092, c.count);
        Press(10094);
        EXPECT_EQ(m_prompts.ShownTexts(), c.shown);
        EXPECT_EQ(BoundsShown(), (Bounds{{0, 10}, {10, 20}}));
    }
}

TEST_F(MXLegendEditorTest, EmptyTableShowsZerosAndApplyGivesWhiteClasses)
{
    Open({});
    EXPECT_EQ(Field(10091), "0.00");
    EXPECT_EQ(Field(10092), "0");
    // Delete on an empty list must be harmless.
    Press(10104);
    SetField(10093, "3");
    SetField(10091, "1");
    SetField(10092, "3");
    Press(10094);
    EXPECT_EQ(BoundsShown(), (Bounds{{0, 1}, {1, 2}, {2, 3}}));
    // There are no earlier colours to cycle through, so the new classes are white.
    EXPECT_EQ(Colors(), (std::vector<std::uint32_t>(3, 0xFFFFFF)));
    // Deleting every class leaves zeros, not a division by zero.
    SelectRows({0, 1, 2});
    Press(10104);
    EXPECT_TRUE(BoundsShown().empty());
    EXPECT_EQ(Field(10091), "0.00");
}

TEST_F(MXLegendEditorTest, AddProposesTheNextLowerBoundAndRefusesAnEmptyRange)
{
    Open({{0, 100}, {100, 200}, {200, 300}});
    WhenModal([](QWidget* widget) {
        auto* add = qobject_cast<CMXAddRangeDlg*>(widget);
        ASSERT_NE(add, nullptr);
        QTest::keyClicks(MXFindControl<QLineEdit>(add, 1020), "150");
        // The read-only field follows the typed value: it shows the nearest class bound at or
        // above it, here 200 for 150.
        EXPECT_EQ(MXFindControl<QLineEdit>(add, 10106)->text(), "200.000000");
        EXPECT_TRUE(MXFindControl<QLineEdit>(add, 10106)->isReadOnly());
        MXFindControl<QPushButton>(add, 1)->click();
    });
    Press(10096);
    // The new range 150 to 200 falls inside the class 100 to 200, which is cut back to 100 to 150,
    // so the list has no overlap.
    EXPECT_EQ(BoundsShown(), (Bounds{{0, 100}, {100, 150}, {150, 200}, {200, 300}}));
    EXPECT_EQ(Descriptions()[1], "100.00 ~ 150.00");
    EXPECT_EQ(Field(10092), "4");
    // Four classes now share the span of 300, so the interval field drops from 100.00 to 75.00.
    EXPECT_EQ(Field(10091), "75.00");

    WhenModal([this](QWidget* widget) {
        // 100 is already a bound, so the proposed end is 100 as well and the range would be empty.
        QTest::keyClicks(MXFindControl<QLineEdit>(widget, 1020), "100");
        EXPECT_EQ(MXFindControl<QLineEdit>(widget, 10106)->text(), "100.000000");
        MXFindControl<QPushButton>(widget, 1)->click();
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Error : Min Max Value"});
        EXPECT_TRUE(widget->isVisible());
        // The refused OK leaves the dialog open, so the act has to cancel it for the press of Add
        // to return.
        MXFindControl<QPushButton>(widget, 2)->click();
    });
    Press(10096);
    EXPECT_EQ(BoundsShown().size(), 4u);
}

TEST_F(MXLegendEditorTest, AddTakesTheColourChosenByADoubleClick)
{
    Open({{0, 10}});
    // The answer is queued before the dialog opens, because the double click asks for it at once.
    m_colors.Push(0x123456);
    WhenModal([](QWidget* widget) {
        QTest::keyClicks(MXFindControl<QLineEdit>(widget, 1020), "20");
        // The double click goes to the dialog itself, not to one of its controls.
        QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        MXFindControl<QPushButton>(widget, 1)->click();
    });
    Press(10096);
    // The chooser is offered colour 0 as its starting value.
    EXPECT_EQ(m_colors.Asked(), std::vector<std::uint32_t>{0});
    // The class before grows up to the new one.
    EXPECT_EQ(BoundsShown(), (Bounds{{0, 20}, {20, 21}}));
    // No bound lies above 20, so the added class is one unit wide, 20 to 21, and carries the
    // chosen colour.
    EXPECT_EQ(Colors()[1], 0x123456u);
}

TEST_F(MXLegendEditorTest, DeleteRemovesTheChosenRowsWithNeighbourAdjustment)
{
    // A deleted class leaves its span to the class before it: without 100 to 200, the first class
    // grows to 0 to 200. Deleting the first row has no class before it, so the list then starts at
    // 100. Two neighbouring rows both go to the class before them, giving 0 to 300.
    struct Case
    {
        Bounds start;
        std::vector<int> rows;
        Bounds expected;
    } cases[] = {
        {{{0, 100}, {100, 200}, {200, 300}}, {1}, {{0, 200}, {200, 300}}},
        {{{0, 100}, {100, 200}, {200, 300}}, {0}, {{100, 200}, {200, 300}}},
        {{{0, 100}, {100, 200}, {200, 300}, {300, 400}}, {1, 2}, {{0, 300}, {300, 400}}},
        // Rows whose two-decimal texts match another row: the chosen one goes.
        {{{0, 10.001}, {10.001, 10.004}, {10.004, 20}}, {1}, {{0, 10.004}, {10.004, 20}}},
    };
    for (const Case& c : cases) {
        m_table.RemoveAll();
        Open(c.start);
        List()->clearSelection();
        for (int row : c.rows)
            List()->selectionModel()->select(List()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Press(10104);
        EXPECT_EQ(BoundsShown(), c.expected);
    }
}

TEST_F(MXLegendEditorTest, InPlaceEditsKeepTheListFreeOfGaps)
{
    // Column 1 is the lower bound and column 2 the upper. Neighbours follow the edited bound, and
    // classes it passes over disappear: raising 20 to 35 removes 20 to 30 and lets the last class
    // start at 35. "abc" turns the lower bound 20 into 0, so both classes below it go. Escape
    // keeps the typed value, just as Return and Tab do.
    struct Case
    {
        const char* name;
        int row, column;
        const char* text;
        Qt::Key end;
        Bounds expected;
    } cases[] = {
        {"upper bound 20 to 25", 1, 2, "25", Qt::Key_Return, {{0, 10}, {10, 25}, {25, 30}, {30, 40}}},
        {"upper bound swallows the next", 1, 2, "35", Qt::Key_Tab, {{0, 10}, {10, 35}, {35, 40}}},
        {"lower bound 10 to 5, ended by Esc", 1, 1, "5", Qt::Key_Escape, {{0, 5}, {5, 20}, {20, 30}, {30, 40}}},
        {"not a number reads as 0", 2, 1, "abc", Qt::Key_Return, {{0, 30}, {30, 40}}},
    };
    for (const Case& c : cases) {
        m_table.RemoveAll();
        Open({{0, 10}, {10, 20}, {20, 30}, {30, 40}});
        EditCell(c.row, c.column, c.text, c.end);
        EXPECT_EQ(BoundsShown(), c.expected) << c.name;
        EXPECT_EQ(List()->topLevelItemCount(), static_cast<int>(c.expected.size())) << c.name;
    }
}

TEST_F(MXLegendEditorTest, DescriptionEditKeepsOtherDescriptionsAndOnlyBoundCellsOpenEdits)
{
    Open({{0, 10}, {10, 20}});
    EditCell(0, 3, "low");
    EditCell(1, 3, "high");
    // Editing the second description must not reset the first to its generated label.
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"low", "high"}));

    // The number and colour columns never open an edit, nor does a row without the focus.
    Click(0, 0);
    // The row has the focus after the first click, so this second one would open an edit if the
    // column allowed it.
    Click(0, 0);
    EXPECT_EQ(List()->ActiveEdit(), nullptr);
    Click(0, 4);
    EXPECT_EQ(List()->ActiveEdit(), nullptr);
    // Row 0 still has the focus, so this click on a bound cell merely moves the focus to row 1.
    Click(1, 2);
    EXPECT_EQ(List()->ActiveEdit(), nullptr);

    // A bound edit relabels every class.
    EditCell(1, 2, "30");
    // Both typed descriptions are lost, even "low", whose class kept its bounds.
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"0.00 ~ 10.00", "10.00 ~ 30.00"}));
}

TEST_F(MXLegendEditorTest, DoubleClickOnAColourCellAsksForTheColour)
{
    Open({{0, 10}, {10, 20}}, {0x11, 0x22});
    // Answers are used in the order they are queued: the first double click is cancelled, the
    // second gets the colour.
    m_colors.PushCancel();
    m_colors.Push(0xABCDEF);
    Click(1, 0);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(1, 4));
    EXPECT_EQ(Colors(), (std::vector<std::uint32_t>{0x11, 0x22}));
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(1, 4));
    EXPECT_EQ(Colors(), (std::vector<std::uint32_t>{0x11, 0xABCDEF}));
    // Both requests start from 0x22, because the cancelled one left the class colour alone.
    EXPECT_EQ(m_colors.Asked(), (std::vector<std::uint32_t>{0x22, 0x22}));
}

TEST_F(MXLegendEditorTest, SetColorColoursAllClassesOrTheSelectedRows)
{
    Open({{0, 10}, {10, 20}, {20, 30}}, {1, 2, 3});
    // One row selected: as many levels as classes, one pick each.
    SelectRows({1});
    WhenModal([](QWidget* widget) {
        auto* select = qobject_cast<CMXColorSelectDlg*>(widget);
        ASSERT_NE(select, nullptr);
        MXFindControl<QAbstractButton>(select, 1199)->click();
        // The counter reads picks made over levels wanted. It shows three levels although one row
        // is selected, so a single selected row counts as colouring every class.
        EXPECT_EQ(MXFindControl<QWidget>(select, 1458)->property("text").toString(), "0/3");
        select->Pick(0, 0);
        select->Pick(255, 0);
        select->Pick(0, 179);
        // In this mode the dialog is complete once there is one pick for each level.
        EXPECT_EQ(select->m_nComplete, 1);
        MXFindControl<QPushButton>(select, 1)->click();
    });
    Press(10101);
    // Picks go to the classes from the top down in the order they were made.
    EXPECT_EQ(Colors(),
              (std::vector<std::uint32_t>{CMXColorSelectDlg::FieldColor(0, 0), CMXColorSelectDlg::FieldColor(255, 0),
                                          CMXColorSelectDlg::FieldColor(0, 179)}));

    // Two rows selected: only they change, graded between two picks.
    SelectRows({0, 2});
    WhenModal([](QWidget* widget) {
        auto* select = static_cast<CMXColorSelectDlg*>(widget);
        select->Pick(10, 20);
        select->Pick(10, 100);
        MXFindControl<QPushButton>(select, 1)->click();
    });
    // Row 1 is not selected, so its colour is kept here to check that it stays.
    const std::uint32_t middle = Colors()[1];
    Press(10101);
    EXPECT_EQ(Colors(), (std::vector<std::uint32_t>{CMXColorSelectDlg::FieldColor(10, 20), middle,
                                                    CMXColorSelectDlg::FieldColor(10, 100)}));

    // Too few picks change nothing.
    const std::vector<std::uint32_t> before = Colors();
    // One pick is too few for a gradient, which needs two ends. OK still closes the dialog, and
    // the classes keep their colours.
    WhenModal([](QWidget* widget) {
        static_cast<CMXColorSelectDlg*>(widget)->Pick(1, 1);
        MXFindControl<QPushButton>(widget, 1)->click();
    });
    Press(10101);
    EXPECT_EQ(Colors(), before);
}

TEST_F(MXLegendEditorTest, SaveAsWritesAFileThatLoadsAndOkReplacesTheClasses)
{
    Open({{0, 100}, {100, 200}}, {0x1, 0x2});
    EditCell(0, 3, "낮은 곳");
    const std::string path = (m_dir / "saved.tbl").string();
    {
        // The scripted file chooser lives for this block, which covers the one request made by
        // Save As.
        CMXScriptedFileChooser files;
        files.PushPath(path);
        Press(10037);
        ASSERT_EQ(files.Asked().size(), 1u);
        EXPECT_EQ(files.Asked()[0].kind, MXFileRequest::SaveFile);
    }
    EXPECT_EQ(m_table.GetPath(), path);
    EXPECT_FALSE(m_table.HasOpenFile());
    // Reading the file into a second table shows that it holds the edited classes, including the
    // Korean description.
    CMXLegendTable loaded;
    ASSERT_EQ(loaded.Load(path), 1);
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetDescription(0), "낮은 곳");
    EXPECT_EQ(loaded.GetColor(1), 0x2u);

    // Cancel keeps the written file; OK hands the edited classes to the table.
    Press(10104); // nothing selected: nothing happens
    EditCell(1, 2, "250");
    Press(1);
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    ASSERT_EQ(m_table.GetCount(), 2);
    // The edit came after saving, so 250 can reach the table through OK alone.
    EXPECT_EQ(m_table.GetMax(1), 250);
    EXPECT_EQ(m_table.GetDescription(1), "100.00 ~ 250.00");
}

TEST_F(MXLegendEditorTest, RunsModallyAndCancelLeavesTheTableAlone)
{
    m_table.Add(CMXLegendItem(0, 10, "low", 0x1));
    m_table.Add(CMXLegendItem(10, 20, "", 0x2));
    CMXLegendEditorDlg dialog;
    dialog.SetTable(&m_table);
    // Armed before DoModal, which fills the list itself and returns when the act presses Cancel.
    WhenModal([](QWidget* widget) {
        auto* list = static_cast<CMXLegendEditorDlg*>(widget)->ClassList();
        EXPECT_EQ(list->topLevelItemCount(), 2);
        EXPECT_GT(list->columnWidth(3), list->columnWidth(1));
        EXPECT_GT(list->columnWidth(1), 20);
        MXFindControl<QPushButton>(widget, 10104)->click();
        MXFindControl<QPushButton>(widget, 2)->click();
    });
    EXPECT_EQ(dialog.DoModal(), MX_IDCANCEL);
    ASSERT_EQ(m_table.GetCount(), 2);
    EXPECT_EQ(m_table.GetDescription(0), "low");
    // The description is still empty: a label the editor made for display is not written back on
    // Cancel.
    EXPECT_EQ(m_table.GetDescription(1), "");
}

TEST(MXColorSelectDlg, ColourModelAndGradient)
{
    struct Case
    {
        int h, s, v, r, g, b;
    } cases[] = {
        {0, 255, 255, 255, 0, 0},   {120, 255, 255, 0, 255, 0}, {240, 255, 255, 0, 0, 255},
        {360, 255, 255, 255, 0, 0}, {0, 0, 77, 77, 77, 77},     {60, 255, 255, 255, 255, 0},
    };
    for (const Case& c : cases) {
        // The starting value of -1 lies outside the results, so an output left unset would show.
        int r = -1, g = -1, b = -1;
        CMXColorSelectDlg::HSVToRGB(c.h, c.s, c.v, r, g, b);
        EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{c.r, c.g, c.b})) << c.h << "," << c.s << "," << c.v;
        int h = -1, s = -1, v = -1;
        CMXColorSelectDlg::RGBToHSV(c.r, c.g, c.b, h, s, v);
        EXPECT_EQ(v, c.v);
        EXPECT_EQ(s, c.s);
        // Hue 360 comes back as 0, the same red, and a grey without saturation has hue 0.
        EXPECT_EQ(h, c.s ? c.h % 360 : 0);
    }
    EXPECT_EQ(CMXColorSelectDlg::FieldColor(0, 0), 0xFFFFFFu);   // no saturation, full value
    EXPECT_EQ(CMXColorSelectDlg::FieldColor(128, 0), 0x0000FFu); // full red
    // Down the field the hue rises by two degrees a step, so y = 60 is green at 120. Past x = 128
    // the value falls by two a step: 255 - 2 * 127 = 1. Colours keep red in the lowest byte, so
    // green 1 reads 0x000100.
    EXPECT_EQ(CMXColorSelectDlg::FieldColor(255, 60), 0x000100u);

    // Red to blue over five levels runs through the hues in between.
    const std::vector<std::uint32_t> colors = CMXColorSelectDlg::BuildGradient(0x0000FF, 0xFF0000, 5, false);
    // Red is hue 0 and blue hue 240, so four steps of 60 give 0, 60, 120, 180 and 240.
    ASSERT_EQ(colors.size(), 5u);
    EXPECT_EQ(colors.front(), 0x0000FFu);
    EXPECT_EQ(colors[2], 0x00FF00u); // hue 120
    EXPECT_EQ(colors.back(), 0xFF0000u);
    const std::vector<std::uint32_t> grey = CMXColorSelectDlg::BuildGradient(0x0000FF, 0xFF0000, 3, true);
    // Grey keeps the value and drops hue and saturation. Both ends have value 255, so every level
    // is white.
    EXPECT_EQ(grey, (std::vector<std::uint32_t>{0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
    // A gradient has both its ends even when one level is asked for.
    EXPECT_EQ(CMXColorSelectDlg::BuildGradient(0x1, 0x2, 1, false).size(), 2u);
}

TEST(MXColorSelectDlg, PicksBackAndModeChanges)
{
    CMXColorSelectDlg dialog;
    dialog.SetLevelCount(3);
    dialog.show();
    MXFindControl<QAbstractButton>(&dialog, 1199)->click();
    auto* back = MXFindControl<QPushButton>(&dialog, 1023);
    EXPECT_FALSE(back->isEnabled());
    // A real click on the field, whose local position becomes the pick.
    QTest::mouseClick(MXFindControl<QWidget>(&dialog, 1366), Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    dialog.Pick(300, 10); // outside the field
    dialog.Pick(7, 8);
    // The point at x = 300 was not kept, leaving (5, 6) and (7, 8).
    EXPECT_EQ(dialog.Picks().size(), 2u);
    EXPECT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(dialog.Picks(), std::vector<QPoint>{QPoint(5, 6)});
    dialog.Pick(1, 1);
    dialog.Pick(2, 2);
    dialog.Pick(3, 3); // beyond the level count
    EXPECT_EQ(dialog.m_nComplete, 1);
    // Back left one pick, two more filled the three levels, and the fourth was ignored.
    EXPECT_EQ(dialog.m_arrRed.size(), 3u);
    back->click();
    // Taking back a pick also takes back the completion.
    EXPECT_EQ(dialog.m_nComplete, 0);

    // Another mode starts over.
    MXFindControl<QAbstractButton>(&dialog, 1185)->click();
    EXPECT_TRUE(dialog.Picks().empty());
    EXPECT_TRUE(dialog.m_arrRed.empty());
    dialog.Pick(0, 0);
    dialog.Pick(128, 0);
    // In this mode two picks are enough for any level count, and the three results are graded from
    // white to full red.
    EXPECT_EQ(dialog.m_nComplete, 1);
    EXPECT_EQ(dialog.Results(), CMXColorSelectDlg::BuildGradient(0xFFFFFF, 0x0000FF, 3, false));
    MXFindControl<QPushButton>(&dialog, 1368)->click();
    EXPECT_TRUE(dialog.Picks().empty());
    EXPECT_EQ(dialog.m_nComplete, 0);
}

TEST(MXColorSelectDlg, GrayScaleTurnsTheResultsGreyWithoutNewPicks)
{
    CMXColorSelectDlg dialog;
    dialog.SetLevelCount(3);
    dialog.Pick(200, 0);   // red at value 111
    dialog.Pick(128, 120); // full blue
    const std::vector<std::uint32_t> colours = dialog.Results();
    auto* grey = MXFindControl<QAbstractButton>(&dialog, 1419);
    grey->click();
    EXPECT_EQ(dialog.Picks().size(), 2u);
    // Value 111 is 0x6F and blue has 255, so the middle level is (111 + 255) / 2 = 183, or 0xB7.
    EXPECT_EQ(dialog.Results(), (std::vector<std::uint32_t>{0x6F6F6F, 0xB7B7B7, 0xFFFFFF}));
    EXPECT_EQ(dialog.m_nComplete, 1);
    grey->click();
    // The picks were kept, so switching grey off brings back the very same colours.
    EXPECT_EQ(dialog.Results(), colours);
}

} // namespace

TEST_F(MXLegendEditorTest, EveryBoundAndDescriptionIsShownWholeInItsColumn)
{
    const Bounds cases[] = {
        {{0, 10}, {10, 20}},
        {{-500, 0}, {0, 20}, {20, 3000}},
        {{-123456.5, 0}, {0, 9876543.25}},
    };
    for (const Bounds& bounds : cases) {
        // Names the failing case by its last upper bound.
        SCOPED_TRACE(bounds.back().second);
        m_table.RemoveAll();
        for (const auto& [low, high] : bounds)
            m_table.Add(CMXLegendItem(low, high, "", 0x10));
        CMXLegendEditorDlg dialog;
        dialog.SetTable(&m_table);
        // The act fills this by reference while the dialog runs, and it is checked after DoModal
        // has returned.
        std::vector<std::string> cut;
        WhenModal([&cut](QWidget* widget) {
            auto* editor = static_cast<CMXLegendEditorDlg*>(widget);
            CMXRangeListCtrl* list = editor->ClassList();
            const QFontMetrics metrics = list->fontMetrics();
            // The text and the room the cell leaves on both sides of it.
            const auto fits = [&](int column, const QString& text) {
                if (list->columnWidth(column) < metrics.horizontalAdvance(text) + 6)
                    cut.push_back(text.toStdString());
            };
            for (const CMXRangeItem& item : editor->RangeList()) {
                // Six decimals need more room than the two the cells show: -123456.5 is measured
                // as "-123456.500000".
                fits(CMXRangeListCtrl::ColumnMin, QString::asprintf("%f", item.GetMin()));
                fits(CMXRangeListCtrl::ColumnMax, QString::asprintf("%f", item.GetMax()));
                fits(CMXRangeListCtrl::ColumnDescription, QString::fromStdString(item.GetDescription()));
            }
            MXFindControl<QPushButton>(widget, 2)->click();
        });
        EXPECT_EQ(dialog.DoModal(), MX_IDCANCEL);
        // The streamed text is evaluated on failure alone, so front() is not called on an empty
        // list.
        EXPECT_TRUE(cut.empty()) << cut.front();
    }
}
