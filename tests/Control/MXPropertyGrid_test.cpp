/*
 * Runs a property grid whose rows hold text, colours, choices, flags and numbers under categories.
 * Values change in two ways: silently from the program, or as operator edits, which are checked
 * and then announced by itemValueChanged. The tests open the real in-place editors, confirm with
 * Return and let the event loop run before looking at the result. Others cover refused edits, a
 * slot that rebuilds the grid, sorting and the parsing of colour text.
 */
#include "Control/MXPropertyGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The number is the stored value, not the position in the list, though here the two agree.
const CMXPropertyGrid::Choices kLineTypes = {{"SOLID", 0}, {"DASH", 1}, {"DOT", 2}};

// A grid with one category, one text row below it and four value rows below that, plus a record of
// the signals. The connected lambda holds this object's address, so a Grid must not be copied or
// moved.
struct Grid
{
    CMXPropertyGrid grid;
    QTreeWidgetItem* category = nullptr;
    QTreeWidgetItem* text = nullptr;
    QTreeWidgetItem* color = nullptr;
    QTreeWidgetItem* list = nullptr;
    QTreeWidgetItem* flag = nullptr;
    QTreeWidgetItem* number = nullptr;
    // Rows in the order their signals came; a row changed twice appears twice.
    std::vector<QTreeWidgetItem*> changed;

    Grid()
    {
        grid.resize(400, 300);
        category = grid.AddCategory("roads.kvs", "/data/roads.kvs");
        text = grid.AddTextItem(category, "Road", "On");
        // Red is the low byte: 0x0A, 0x14 and 0x1E read as 10, 20, 30.
        color = grid.AddColorItem(text, "선 색상", 0x1E140A);
        list = grid.AddEnumItem(text, "선 유형", kLineTypes, 2);
        flag = grid.AddBoolItem(text, "By-LAYER", true);
        number = grid.AddNumberItem(text, "Width", 3, 0, 7);
        QObject::connect(&grid, &CMXPropertyGrid::itemValueChanged,
                         [this](QTreeWidgetItem* item) { changed.push_back(item); });
        grid.show();
        grid.expandAll();
    }
};

// The editor commits from the event loop and the grid applies the value after that.
void Flush()
{
    // A single pass could stop between the commit and the applying of the value.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Opens the row's in-place editor as a double click on its value would.
template <typename Editor> Editor* OpenEditor(CMXPropertyGrid& grid, QTreeWidgetItem* item)
{
    grid.setCurrentItem(item, 1);
    grid.editItem(item, 1);
    // Null when the row refused to open an editor. The search takes the first match in the
    // viewport, so an earlier editor of the same type should be closed, with Flush, before the
    // next one is opened.
    return grid.viewport()->findChild<Editor*>();
}

TEST(MXPropertyGrid, ShowsEachKindsValueAsText)
{
    Grid g;
    EXPECT_TRUE(CMXPropertyGrid::IsCategory(g.category));
    EXPECT_EQ(CMXPropertyGrid::CategoryOf(g.number), g.category);
    EXPECT_EQ(CMXPropertyGrid::ValueText(g.text), "On");
    EXPECT_EQ(CMXPropertyGrid::ValueText(g.color), "10, 20, 30");
    EXPECT_EQ(CMXPropertyGrid::ValueText(g.list), "DOT");
    EXPECT_EQ(CMXPropertyGrid::ValueText(g.flag), "True");
    EXPECT_EQ(CMXPropertyGrid::ValueText(g.number), "3");
    // An unknown value is accepted and shows as empty text; it is not replaced by a valid choice.
    g.grid.SetValue(g.list, 7); // no choice carries 7
    EXPECT_EQ(CMXPropertyGrid::ValueText(g.list), "");
    EXPECT_TRUE(g.changed.empty()) << "silent changes emit nothing";
}

TEST(MXPropertyGrid, OperatorEditsReachTheSignalThroughTheEditors)
{
    Grid g;
    auto* combo = OpenEditor<QComboBox>(g.grid, g.list);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findText("DASH"));
    QTest::keyClick(combo, Qt::Key_Return);
    Flush();
    ASSERT_EQ(g.changed.size(), 1u);
    EXPECT_EQ(g.changed[0], g.list);
    EXPECT_EQ(CMXPropertyGrid::Value(g.list), 1);

    auto* colorText = OpenEditor<QLineEdit>(g.grid, g.color);
    ASSERT_NE(colorText, nullptr);
    EXPECT_EQ(colorText->text(), "10, 20, 30");
    colorText->setText("255, 0, 128");
    QTest::keyClick(colorText, Qt::Key_Return);
    Flush();
    ASSERT_EQ(g.changed.size(), 2u);
    // Red 255 is the low byte, green is 0 and blue 128 is 0x80 in the third byte, giving 0x8000FF.
    EXPECT_EQ(CMXPropertyGrid::Value(g.color), 0x8000FF);

    // A colour text that is not three components 0..255 changes nothing.
    colorText = OpenEditor<QLineEdit>(g.grid, g.color);
    ASSERT_NE(colorText, nullptr);
    colorText->setText("300, 0, 0");
    QTest::keyClick(colorText, Qt::Key_Return);
    Flush();
    EXPECT_EQ(g.changed.size(), 2u);
    EXPECT_EQ(CMXPropertyGrid::Value(g.color), 0x8000FF);

    auto* spin = OpenEditor<QSpinBox>(g.grid, g.number);
    ASSERT_NE(spin, nullptr);
    // The upper bound given to AddNumberItem reaches the editor.
    EXPECT_EQ(spin->maximum(), 7);
    spin->setValue(5);
    QTest::keyClick(spin, Qt::Key_Return);
    Flush();
    ASSERT_EQ(g.changed.size(), 3u);
    EXPECT_EQ(CMXPropertyGrid::Value(g.number), 5);
}

// ApplyOperatorValue returns true only when the value really changed. A read-only row, a category,
// a text row and an unchanged value all give false, and none of them adds a signal.
TEST(MXPropertyGrid, ReadOnlyRowsAndCategoriesRefuseEdits)
{
    Grid g;
    g.grid.SetReadOnly(g.list, true);
    EXPECT_EQ(OpenEditor<QComboBox>(g.grid, g.list), nullptr);
    EXPECT_FALSE(g.grid.ApplyOperatorValue(g.list, 1));
    EXPECT_FALSE(g.grid.ApplyOperatorValue(g.category, 1));
    EXPECT_FALSE(g.grid.ApplyOperatorValue(g.text, 1));
    EXPECT_TRUE(g.changed.empty());
    g.grid.SetReadOnly(g.list, false);
    EXPECT_TRUE(g.grid.ApplyOperatorValue(g.list, 0));
    EXPECT_FALSE(g.grid.ApplyOperatorValue(g.list, 0)) << "the same value again is no change";
    EXPECT_EQ(g.changed.size(), 1u);
}

// The slot deletes the very row whose signal is being delivered, so the grid must not touch that
// row or its editor's state afterwards. The row pointers in g dangle from then on, which is why
// the checks ask the grid itself.
TEST(MXPropertyGrid, ASlotMayRebuildTheGridWhileTheEditorCloses)
{
    Grid g;
    QObject::connect(&g.grid, &CMXPropertyGrid::itemValueChanged, [&g] {
        g.grid.Clear();
        g.grid.AddCategory("rebuilt");
    });
    auto* combo = OpenEditor<QComboBox>(g.grid, g.list);
    ASSERT_NE(combo, nullptr);
    // The row starts at DOT, so SOLID is a real change and the signal fires.
    combo->setCurrentIndex(0);
    QTest::keyClick(combo, Qt::Key_Return);
    Flush();
    ASSERT_EQ(g.grid.topLevelItemCount(), 1);
    EXPECT_EQ(CMXPropertyGrid::Caption(g.grid.topLevelItem(0)), "rebuilt");
}

// Sorting ignores case, since by character code C would come before a. The order of adding has to
// survive the sort in order to be restored.
TEST(MXPropertyGrid, AlphabeticalOrderAndBackToTheOrderOfAdding)
{
    CMXPropertyGrid grid;
    for (const char* name : {"b", "C", "a"})
        grid.AddCategory(name);
    auto captions = [&grid] {
        QStringList list;
        for (int i = 0; i < grid.topLevelItemCount(); ++i)
            list << CMXPropertyGrid::Caption(grid.topLevelItem(i));
        return list.join(' ');
    };
    grid.SetAlphabetical(true);
    EXPECT_EQ(captions(), "a b C");
    grid.SetAlphabetical(false);
    EXPECT_EQ(captions(), "b C a");
}

// Commas, semicolons and blanks all separate components, and the first becomes the low byte: 1, 2,
// 3 gives 0x030201. A component above 255, a missing one or a letter fails the parse, and the
// value is then not compared.
TEST(MXPropertyGrid, ColorTextReadsThreeComponents)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::uint32_t value;
    } cases[] = {
        {"1, 2, 3", true, 0x030201}, {"255;255;255", true, 0xFFFFFF}, {" 0 0 0 ", true, 0}, {"256, 0, 0", false, 0},
        {"1, 2", false, 0},          {"a, b, c", false, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t value = 0;
        EXPECT_EQ(CMXPropertyGrid::ParseColorText(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace
