// The layer-rule table dialog driven through its controls: loading by kind, Append's
// checks, Change and Delete by selection, Save and the button states.
#include "../../TempFolderTest.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Platform/Prompt.h"
#include "general/MXLayerRuleTable.h"
#include "general/ui/MXLayerRuleTableDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Types the text into the next Layer Name dialog and closes it with OK.
void TypeLayerName(const char* text)
{
    // The Layer Name dialog is modal and blocks its caller, so this must be called before the
    // action that opens it; the timer then fires inside the dialog's own event loop. Only the
    // pointer is captured, so the text must outlive the timer, as the string literals used here
    // do.
    QTimer::singleShot(0, [text] {
        QWidget* dialog = QApplication::activeModalWidget();
        // If the timer fires before the dialog is up, the helper queues itself again instead of
        // losing the text.
        if (!dialog) {
            TypeLayerName(text);
            return;
        }
        MXFindControl<QLineEdit>(dialog, 1318)->setText(QString::fromUtf8(text));
        MXFindControl<QPushButton>(dialog, 1)->click();
    });
}

class LayerRuleTableDlg : public CTempFolderTest
{
protected:
    LayerRuleTableDlg() : CTempFolderTest("kartovia_ruledlg_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        // The mode must be set before OnInitDialog, which sets the dialog up for that kind of
        // table, its title included.
        m_dialog.m_nMode = MX_RULE_TABLE_CF;
        m_dialog.OnInitDialog();
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    QTreeWidget* List() { return MXFindControl<QTreeWidget>(&m_dialog, 9104); }
    // Gives the rows as the operator sees them, name and kind joined by "|". This can differ from
    // m_listRows, which keeps the text as typed.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> items;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            items.push_back(List()->topLevelItem(i)->text(0).toStdString() + "|" +
                            List()->topLevelItem(i)->text(1).toStdString());
        return items;
    }
    bool Enabled(int id) { return MXFindControl<QPushButton>(&m_dialog, id)->isEnabled(); }
    void SelectItems(std::initializer_list<int> rows)
    {
        // The old selection is cleared first, so exactly the given rows are selected. The row
        // numbers must exist, since topLevelItem returns null outside the list.
        List()->clearSelection();
        for (int row : rows)
            List()->topLevelItem(row)->setSelected(true);
    }

    CMXLayerRuleTableDlg m_dialog;
    CMXScriptedPrompts m_prompts;
    CMXScriptedFileChooser m_files;
};

TEST_F(LayerRuleTableDlg, BrowseLoadsOnlyItsKindAndListsNameAndKind)
{
    EXPECT_EQ(m_dialog.windowTitle(), "Classification");
    // The three buttons are off while the list is empty and come on once rows are loaded.
    for (int id : {9109, 9110, 9111})
        EXPECT_FALSE(Enabled(id)) << id;
    // The file has plain line feeds and a header worded differently from the one Save writes, and
    // is still accepted as a CF table. Blank lines are skipped. The name ends at the last
    // semicolon, so "A;B;s" shows as "A;B" with kind S, and a line with no semicolon is kept with
    // an empty name.
    WriteFile(Path("cf.tbl"), "## Mirox V2.0 CF Table ##\n\nRoad;u\n\nnosemicolon\nA;B;s\n");
    m_files.PushPath(Path("cf.tbl"));
    MXFindControl<QPushButton>(&m_dialog, 9106)->click();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Road|U", "|N", "A;B|S"}));
    EXPECT_EQ(MXFindControl<QLineEdit>(&m_dialog, 9105)->text().toStdString(), Path("cf.tbl"));
    for (int id : {9109, 9110, 9111})
        EXPECT_TRUE(Enabled(id)) << id;

    // Another kind is refused and the rows shown before are gone.
    WriteFile(Path("filter.tbl"), "## Kartovia v1.0 Gener Filter Table ##\r\n\r\nRoad;U\r\n");
    m_files.PushPath(Path("filter.tbl"));
    MXFindControl<QPushButton>(&m_dialog, 9106)->click();
    EXPECT_TRUE(Shown().empty());
    // The path is forgotten together with the rows, so the refused file does not count as the open
    // table.
    EXPECT_TRUE(m_dialog.m_strTablePath.empty());
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"올바른 Table File이 아닙니다!."}));
    EXPECT_EQ(m_prompts.Shown()[0].caption, "Warning!!");
    EXPECT_FALSE(Enabled(9111));
}

TEST_F(LayerRuleTableDlg, AppendChecksTheFormChangeAndDeleteWorkOnTheSelection)
{
    // Each call serves one dialog, so it is paired with the OnAppend that follows it.
    TypeLayerName("A001;u");
    m_dialog.OnAppend();
    TypeLayerName("NoSeparator");
    m_dialog.OnAppend();
    TypeLayerName("B;x");
    m_dialog.OnAppend();
    TypeLayerName("B;S");
    m_dialog.OnAppend();
    // Only the two valid entries were added. The row keeps the lower-case "u" as typed, while the
    // list shows it as U.
    EXPECT_EQ(m_dialog.m_listRows, (std::vector<std::string>{"A001;u", "B;S"}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A001|U", "B|S"}));
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"표기형식에 맞지않습니다.", "U 또는 S로 표기하세요."}));

    m_prompts.Clear();
    List()->clearSelection();
    m_dialog.OnChange();
    m_dialog.OnDelete();
    SelectItems({0, 1});
    m_dialog.OnChange();
    // Change and Delete each report the empty selection, and Change refuses two rows because it
    // edits one at a time.
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{" 선택된 행이 없습니다.", " 선택된 행이 없습니다.",
                                                                "하나의 행만이 수정 가능합니다."}));
    SelectItems({1});
    TypeLayerName("unchecked"); // Change takes any text
    m_dialog.OnChange();
    EXPECT_EQ(m_dialog.m_listRows, (std::vector<std::string>{"A001;u", "unchecked"}));

    m_prompts.Clear();
    SelectItems({0});
    // The answer is queued before OnDelete because the question is asked inside the call. Cancel
    // leaves both rows in place.
    m_prompts.Push(MXPromptAnswer::Cancel);
    m_dialog.OnDelete();
    EXPECT_EQ(m_dialog.m_listRows.size(), 2u);
    // Deleting several rows in one go must remove the right ones even though the positions shift
    // as rows disappear.
    SelectItems({0, 1});
    m_prompts.Push(MXPromptAnswer::Ok);
    m_dialog.OnDelete();
    EXPECT_TRUE(m_dialog.m_listRows.empty());
    EXPECT_EQ(m_prompts.Shown()[0].caption, "Delete");
    EXPECT_FALSE(Enabled(9110));
}

TEST_F(LayerRuleTableDlg, SaveWritesTheTableOfTheModeAndReportsAFailure)
{
    m_dialog.m_listRows = {"Road;U"};
    // The rows were put in directly, so FillList is needed to bring the list on screen in line
    // with them.
    m_dialog.FillList();
    m_files.PushPath(Path("saved.tbl"));
    m_dialog.OnSave();
    // The saved file is the header of the dialog's mode, a blank line and then the rows, each line
    // ending in CR LF.
    EXPECT_EQ(ReadFile(Path("saved.tbl")), "## Kartovia v1.0 CF Table ##\r\n\r\nRoad;U\r\n");
    EXPECT_EQ(MXFindControl<QLineEdit>(&m_dialog, 9105)->text().toStdString(), Path("saved.tbl"));
    EXPECT_TRUE(m_prompts.Shown().empty());

    // The folder does not exist, so the file cannot be opened; SaveTable returns false and its
    // message names the full path.
    EXPECT_FALSE(m_dialog.SaveTable(Path("missing/dir/t.tbl")));
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{Path("missing/dir/t.tbl") + " 파일을 저장할 수 없습니다."}));

    // A second dialog is used because the mode takes effect when the dialog is initialised.
    CMXLayerRuleTableDlg filter;
    filter.m_nMode = MX_RULE_TABLE_FILTER;
    filter.OnInitDialog();
    EXPECT_EQ(filter.windowTitle(), "Filtering (Layer 삭제)");
}

} // namespace
