/*
 * Tests the text style dialog and its edit dialog against a real data set with two styles, one
 * layer and an undo history. The fixture wires the data set, history and main window together and
 * hands the data set to the dialog; each test then calls OnInitDialog, if it uses that dialog,
 * before the command handlers. Commands that open the edit dialog block, so the action on it is
 * queued beforehand with OnNextModal. Styles are found in two ways that must not be mixed up: by
 * an id that stays with the style, and by a position in the sorted combo box.
 */
#include "../Vector/EngineTestSupport.h"
#include "Control/MXFontComboBox.h"
#include "Dialog/MXTextStyleDlg.h"
#include "Platform/Prompt.h"
#include "StyleDialogTestSupport.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Members are destroyed in reverse order, so the dialog goes first, while the data set, history
// and window it works with still exist. Keep m_dialog last.
class TextStyleDlgTest : public ::testing::Test
{
protected:
    TextStyleDlgTest()
    {
        m_pLayer = AddLayer(m_dataSet, *AddGroup(m_dataSet, "group"), "layer");
        // Ids follow the order of adding: "title" gets 0 and "label" gets 1, although "label"
        // comes first in the sorted combo box.
        AddStyle("title", "Gulim", 3.0, 4.0);
        AddStyle("label", "Batang", 1.5, 2.0);
        m_directory.m_dataSets[0] = &m_dataSet;
        m_history.m_pMapFileSet = &m_directory;
        m_frame.m_pDataSet = &m_dataSet;
        m_frame.m_pHistory = &m_history;
        m_dialog.SetVectorEngine(&m_dataSet);
    }

    // The style is created on the heap and its pointer handed to the data set; it is not deleted
    // here.
    void AddStyle(const char* name, const char* font, double width, double height)
    {
        auto* style = new CMXTextStyle;
        style->SetStyleName(name);
        style->SetFontName(font);
        style->m_dWidth = width;
        style->m_dHeight = height;
        m_dataSet.AddTextStyle(style);
    }

    QString Field(int id) const { return MXFindControl<QLineEdit>(&m_dialog, id)->text(); }
    QComboBox* Combo() const { return MXFindControl<QComboBox>(&m_dialog, CMXTextStyleDlg::IDC_STYLE); }

    CMXVectorEngine m_dataSet;
    CMXSystemLayer* m_pLayer = nullptr;
    TestDataSetDirectory m_directory;
    CMXUndoManager m_history;
    TestMainWindow m_frame;
    CMXScriptedPrompts m_prompts;
    CMXTextStyleDlg m_dialog;
};

} // namespace

TEST_F(TextStyleDlgTest, ShowsTheFirstSortedStyle)
{
    m_dialog.OnInitDialog();
    ASSERT_EQ(Combo()->count(), 2);
    EXPECT_EQ(Combo()->itemText(0), "label");
    EXPECT_EQ(Field(CMXTextStyleDlg::IDC_FONT), "Batang");
    EXPECT_EQ(Field(CMXTextStyleDlg::IDC_WIDTH), "1.5");
    EXPECT_EQ(Field(CMXTextStyleDlg::IDC_HEIGHT), "2");
    EXPECT_FALSE(MXFindControl<QLineEdit>(&m_dialog, CMXTextStyleDlg::IDC_FONT)->isEnabled());
}

TEST_F(TextStyleDlgTest, TheEditorRefusesABlankNameAndAMissingFont)
{
    CMXTextStyleEditDlg edit;
    // A name of blanks counts as empty. The name is checked before the font, so this attempt
    // yields the name message and the next one the font message.
    MXFindControl<QLineEdit>(&edit, CMXTextStyleEditDlg::IDC_STYLE)->setText("   ");
    EXPECT_FALSE(edit.OnOK());
    MXFindControl<QLineEdit>(&edit, CMXTextStyleEditDlg::IDC_STYLE)->setText("  road  ");
    EXPECT_FALSE(edit.OnOK());
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{"Style의 이름을 입력하여 주십시요.", "Font를 선택하여 주십시요."}));
    auto* font = MXFindControl<CMXFontComboBox>(&edit, CMXTextStyleEditDlg::IDC_FONT);
    // OnInitDialog was not run on this dialog, so the font list is filled by hand. The test needs
    // at least one font on the platform.
    font->FillFontList();
    ASSERT_GT(font->count(), 0);
    font->SetFace(font->itemText(0));
    MXFindControl<QLineEdit>(&edit, CMXTextStyleEditDlg::IDC_WIDTH)->setText("2.5");
    EXPECT_TRUE(edit.OnOK());
    // The blanks around "  road  " are cut off before the name is stored.
    EXPECT_EQ(edit.m_strStyleName, "road");
    EXPECT_EQ(edit.m_dWidth, 2.5);
}

TEST_F(TextStyleDlgTest, AddTakesADuplicateNameAndChangeReselectsThePosition)
{
    m_dialog.OnInitDialog();
    OnNextModal([](QWidget* edit) {
        // "title" exists already; the name is accepted and a third style is added.
        MXFindControl<QLineEdit>(edit, CMXTextStyleEditDlg::IDC_STYLE)->setText("title");
        auto* font = MXFindControl<CMXFontComboBox>(edit, CMXTextStyleEditDlg::IDC_FONT);
        font->SetFace(font->itemText(0));
        QTest::mouseClick(MXFindControl<QPushButton>(edit, MX_IDOK), Qt::LeftButton);
    });
    m_dialog.OnAdd();
    EXPECT_EQ(m_dataSet.m_mxTextStyleList.GetCount(), 3);
    EXPECT_EQ(m_dataSet.m_mxTextStyleList.GetAt(2)->m_nTextStyleId, 2);
    // The list is now label, title, title, and the selection stays on position 0.
    EXPECT_EQ(Combo()->currentIndex(), 0);

    // Renaming "label" (position 0) to "zebra" re-sorts; position 0 is then another style.
    OnNextModal([](QWidget* edit) {
        MXFindControl<QLineEdit>(edit, CMXTextStyleEditDlg::IDC_STYLE)->setText("zebra");
        MXFindControl<QLineEdit>(edit, CMXTextStyleEditDlg::IDC_HEIGHT)->setText("9");
        QTest::mouseClick(MXFindControl<QPushButton>(edit, MX_IDOK), Qt::LeftButton);
    });
    m_dialog.OnChange();
    // The id still finds the renamed style, while position 0 now belongs to a "title": the order
    // is title, title, zebra.
    const CMXTextStyle* renamed = m_dataSet.FindTextStyleById(1);
    EXPECT_EQ(renamed->m_pszStyleName, "zebra");
    EXPECT_EQ(renamed->m_dHeight, 9.0);
    EXPECT_EQ(renamed->m_pszFontName, "Batang");
    EXPECT_EQ(Combo()->currentIndex(), 0);
    EXPECT_EQ(Combo()->currentText(), "title");
    // The add and the change together cause a single redraw.
    EXPECT_EQ(m_frame.m_nRedraws, 1);
}

TEST_F(TextStyleDlgTest, RemovingTheLastStylesWithTheirTextsIsUndoableAndLeavesNothingDangling)
{
    auto* text = new CMXText;
    text->m_nLayerId = m_pLayer->m_nLayerId;
    // Id 1 is "label", the style selected when the dialog opens, so removing it touches this text.
    text->m_nTextStyleId = 1;
    text->m_vtInsertion = CMXVertex(1, 1, 0);
    ASSERT_EQ(m_dataSet.AddEntity(text), MX_RESULT_SUCCESS);
    CMXCursorList added;
    added.AddTail(text);
    m_history.AddRecord(MX_UNDO_ADDED, &added, 14);
    m_dialog.OnInitDialog();

    // "label" is used: Cancel keeps everything.
    m_prompts.Push(MXPromptAnswer::Cancel);
    m_dialog.OnRemove();
    EXPECT_EQ(m_prompts.ShownTexts().back(), "Style 삭제를 취소하였습니다.");
    EXPECT_EQ(m_dataSet.m_mxTextStyleList.GetCount(), 2);

    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Ok);
    m_dialog.OnRemove();
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 0);
    EXPECT_EQ(m_dataSet.m_mxTextStyleList.GetCount(), 1);
    // One step of the history: Undo brings the style and its text back, Redo takes them again.
    ASSERT_EQ(m_history.GetUndoList().size(), 2u);
    m_history.Undo();
    EXPECT_EQ(m_dataSet.m_mxTextStyleList.GetCount(), 2);
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 1);
    m_history.Redo();
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 0);
    // "title" is the last style and no text uses it, so no answer needs to be pushed.
    m_dialog.OnRemove();
    EXPECT_EQ(m_dataSet.m_mxTextStyleList.GetCount(), 0);
    const std::vector<std::string> shown = m_prompts.ShownTexts();
    // Since the Clear: the question about the used style, one message for each of the two
    // removals, and the notice that no style is left.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1], "선택한 Style을 삭제하였습니다!");
    EXPECT_EQ(shown[2], "선택한 Style을 삭제하였습니다!");
    EXPECT_EQ(shown[3], "모든 Style이 삭제 되었습니다.");
    EXPECT_EQ(Field(CMXTextStyleDlg::IDC_WIDTH), "0");
    EXPECT_EQ(Field(CMXTextStyleDlg::IDC_HEIGHT), "0");
    EXPECT_EQ(Field(CMXTextStyleDlg::IDC_FONT), "");

    m_dialog.OnChange();
    EXPECT_EQ(m_prompts.ShownTexts().back(), "선택된 Style이 없거나, 정의된 Style이 없습니다.");
}
