/*
 * Tests the dialogs that build user-defined line styles, from a single stroke or symbol element up
 * to the list of styles and its link to the toolbar. Most tests set the element or style pointer,
 * call OnInitDialog to fill the controls, change them and call OnOK, which writes back to the same
 * object. The style editor is different: new elements go into the style at once, while name,
 * description and origin wait for OK. Dialogs opened from other dialogs are served by actions
 * queued before the call that opens them.
 */
#include "Control/MXSymbolPreview.h"
#include "Dialog/MXLineStyleElementDlg.h"
#include "Dialog/MXUserLineStyleDlg.h"
#include "Platform/Prompt.h"
#include "StyleDialogTestSupport.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "app/XTPActiveLayerToolBar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns a heap element that the callers pass on to AddElement. Just the dashes and the name are
// set; the pattern length is expected to come out of the dashes later.
CMXLineStyleDash* MakeStroke(std::vector<double> dashes, const char* name)
{
    auto* dash = new CMXLineStyleDash;
    dash->m_pdDashes = std::move(dashes);
    dash->SetName(name);
    return dash;
}

// Fills each pattern field, with an empty text beyond the given values, so nothing from an earlier
// pattern remains. Values beyond the number of fields are ignored.
void SetPattern(QWidget* dialog, const std::vector<const char*>& fields)
{
    for (std::size_t i = 0; i < CMXLineStyleStrokeDlg::kPatternIds.size(); ++i)
        MXFindControl<QLineEdit>(dialog, CMXLineStyleStrokeDlg::kPatternIds[i])
            ->setText(i < fields.size() ? fields[i] : "");
}

// Reads one column from the top-level rows in display order. In the element list column 0 is the
// kind, such as SYMBOL, and column 1 the name.
QStringList Rows(const QWidget* dialog, int id, int column)
{
    QStringList rows;
    auto* list = MXFindControl<QTreeWidget>(dialog, id);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(column);
    return rows;
}

} // namespace

TEST(MXLineStyleStrokeDlg, ReadsThePatternAndShowsItAgain)
{
    CMXLineStyleDash dash;
    dash.m_dOffsetX = 4;
    dash.m_dOffsetY = 2;
    CMXLineStyleStrokeDlg dialog;
    // The element must be set before OnInitDialog, and it has to outlive the dialog, which writes
    // to it in OnOK.
    dialog.m_pElement = &dash;
    dialog.OnInitDialog();
    // The zero ends the pattern: 10 and -5 are kept and the 7 behind it is dropped. The length
    // adds up absolute values, 10 + 5 = 15.
    SetPattern(&dialog, {"10", "-5", "0", "7"});
    MXFindControl<QLineEdit>(&dialog, CMXLineStyleStrokeDlg::IDC_NAME)->setText("dash");
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(dash.m_pdDashes, (std::vector<double>{10, -5}));
    EXPECT_EQ(dash.m_dLength, 15.0);
    // OK resets the X offset from 4 to 0, while the Y offset of 2 is kept.
    EXPECT_EQ(dash.m_dOffsetX, 0.0);
    EXPECT_EQ(dash.m_dOffsetY, 2.0);
    EXPECT_EQ(dash.m_pszName, "dash");
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1467)->maxLength(), 4);

    CMXLineStyleStrokeDlg again;
    again.m_nMode = MX_ELEMENT_DIALOG_MODIFY;
    again.m_pElement = &dash;
    again.OnInitDialog();
    EXPECT_EQ(MXFindControl<QLineEdit>(&again, 1467)->text(), "10");
    EXPECT_EQ(MXFindControl<QLineEdit>(&again, 1003)->text(), "-5");
    // The pattern has two values, so the third field stays empty instead of showing 0.
    EXPECT_EQ(MXFindControl<QLineEdit>(&again, 1005)->text(), "");
    EXPECT_EQ(MXFindControl<QLineEdit>(&again, CMXLineStyleStrokeDlg::IDC_OFFSET_Y)->text(), "2");
    EXPECT_FALSE(MXFindControl<QLineEdit>(&again, CMXLineStyleStrokeDlg::IDC_OFFSET_Y)->isEnabled());
}

TEST(MXLineStyleSymbolDlg, AngleSpinWrapsAndOkNeedsASymbol)
{
    CMXScriptedPrompts prompts;
    CMXSymbolList symbols;
    CMXLineStyleSymbol element;
    CMXLineStyleSymbolDlg dialog;
    dialog.m_pElement = &element;
    dialog.m_pSymbolList = &symbols;
    dialog.OnInitDialog();
    // The symbol list is empty, so nothing can be selected and OK must refuse.
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"심볼을 선택하여 주십시요"});

    auto* spin = MXFindControl<QSpinBox>(&dialog, CMXLineStyleSymbolDlg::IDC_ANGLE_SPIN);
    auto* angle = MXFindControl<QLineEdit>(&dialog, CMXLineStyleSymbolDlg::IDC_ANGLE);
    // The range reaches past a full turn on both sides, which leaves room to step over the end
    // before the value is wrapped.
    EXPECT_EQ(spin->minimum(), -360);
    EXPECT_EQ(spin->maximum(), 360);
    // From 0 a step down gives -1, shown as 359; a step up from 359 gives 360, shown as 0.
    spin->stepDown();
    EXPECT_EQ(angle->text(), "359");
    spin->stepUp();
    EXPECT_EQ(angle->text(), "0");
    // Typing must move the spin box too. If it still stood at 0, the next step up would show 1
    // instead of 0.
    angle->setText("359");
    spin->stepUp();
    EXPECT_EQ(angle->text(), "0");
}

TEST(MXLineStyleSymbolDlg, ModifyShowsTheElementsSymbolAndWritesTheFields)
{
    CMXSymbolList symbols;
    // The ids follow the order of adding, "dot" 0 and "arrow" 1, and the combo box keeps that
    // order without sorting.
    for (const char* name : {"dot", "arrow"}) {
        auto* symbol = new CMXSymbol;
        symbol->SetName(name);
        symbols.Add(symbol, true);
    }
    CMXLineStyleSymbol element;
    element.m_nSymbolId = 1;
    element.m_nRotation = 45;
    element.m_dScaleX = 2;
    CMXLineStyleSymbolDlg dialog;
    dialog.m_nMode = MX_ELEMENT_DIALOG_MODIFY;
    dialog.m_pElement = &element;
    dialog.m_pSymbolList = &symbols;
    dialog.OnInitDialog();
    auto* combo = MXFindControl<QComboBox>(&dialog, CMXLineStyleSymbolDlg::IDC_SYMBOL_LIST);
    EXPECT_EQ(combo->currentText(), "arrow");
    EXPECT_EQ(MXFindControl<CMXSymbolPreview>(&dialog, CMXLineStyleSymbolDlg::IDC_PREVIEW)->GetSymbol(),
              symbols.GetAt(1));
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, CMXLineStyleSymbolDlg::IDC_WIDTH)->text(), "2");
    // Changing the selection must update the preview at once, but the element takes the new symbol
    // id with OK.
    combo->setCurrentIndex(0);
    EXPECT_EQ(MXFindControl<CMXSymbolPreview>(&dialog, CMXLineStyleSymbolDlg::IDC_PREVIEW)->GetSymbol(),
              symbols.GetAt(0));
    MXFindControl<QLineEdit>(&dialog, CMXLineStyleSymbolDlg::IDC_HEIGHT)->setText("3");
    MXFindControl<QLineEdit>(&dialog, CMXLineStyleSymbolDlg::IDC_BASE_X)->setText("-1");
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(element.m_nSymbolId, 0);
    EXPECT_EQ(element.m_dScaleY, 3.0);
    // Width and rotation were not edited and must come back from their fields unchanged.
    EXPECT_EQ(element.m_dScaleX, 2.0);
    EXPECT_EQ(element.m_vtPoint.x, -1.0);
    EXPECT_EQ(element.m_nRotation, 45);
    symbols.DeleteAll();
}

TEST(MXUserLineStyleEditDlg, CancelInModifyModeKeepsTheOldStyleAndTheNewElement)
{
    CMXUserLineStyle style;
    style.SetName("fence");
    style.SetDescription("old");
    style.m_vtOrigin = CMXVertex(1, 2, 0);
    auto* symbolElement = new CMXLineStyleSymbol;
    symbolElement->SetName("post");
    style.AddElement(symbolElement);
    CMXUserLineStyleEditDlg editor;
    editor.m_nMode = 2;
    editor.m_pLineStyle = &style;
    editor.OnInitDialog();
    EXPECT_EQ(Rows(&editor, CMXUserLineStyleEditDlg::IDC_ELEMENTS, 0), QStringList({"SYMBOL"}));
    EXPECT_EQ(style.m_dPatternLength, 10.0) << "symbols alone keep the default length";
    EXPECT_EQ(MXFindControl<QLineEdit>(&editor, CMXUserLineStyleEditDlg::IDC_BASE_Y)->text(), "2");

    // Two dialogs open one after the other. The action for the stroke dialog is queued inside the
    // first one, before its OK is clicked, because that click leads on to the second dialog.
    OnNextModal([](QWidget* chooser) {
        MXFindControl<QRadioButton>(chooser, CMXLineStyleElementTypeDlg::IDC_STROKE)->setChecked(true);
        OnNextModal([](QWidget* stroke) {
            SetPattern(stroke, {"4", "-2"});
            MXFindControl<QLineEdit>(stroke, CMXLineStyleStrokeDlg::IDC_NAME)->setText("wire");
            QTest::mouseClick(MXFindControl<QPushButton>(stroke, MX_IDOK), Qt::LeftButton);
        });
        QTest::mouseClick(MXFindControl<QPushButton>(chooser, MX_IDOK), Qt::LeftButton);
    });
    editor.OnAddElement();
    EXPECT_EQ(Rows(&editor, CMXUserLineStyleEditDlg::IDC_ELEMENTS, 1), QStringList({"post", "wire"}));
    // With a stroke present its dashes set the length, 4 + 2 = 6, in place of the default 10.
    EXPECT_EQ(style.m_dPatternLength, 6.0);

    MXFindControl<QLineEdit>(&editor, CMXUserLineStyleEditDlg::IDC_NAME)->setText("wall");
    MXFindControl<QLineEdit>(&editor, CMXUserLineStyleEditDlg::IDC_BASE_X)->setText("9");
    // Cancel discards the name "wall" and the base point 9, which stand in the fields alone. The
    // stroke is already part of the style and stays, hence two elements below.
    editor.reject();
    EXPECT_EQ(style.m_pszName, "fence");
    EXPECT_EQ(style.m_pszDescription, "old");
    EXPECT_EQ(style.m_vtOrigin.x, 1.0);
    EXPECT_EQ(style.m_mxElementList.GetCount(), 2);
}

TEST(MXUserLineStyleEditDlg, OkNeedsAnElementAndAName)
{
    CMXScriptedPrompts prompts;
    CMXUserLineStyle style;
    CMXUserLineStyleEditDlg editor;
    editor.m_pLineStyle = &style;
    editor.OnInitDialog();
    // Elements are checked before the name: both are lacking here, yet just the message about
    // elements appears.
    EXPECT_FALSE(editor.OnOK());
    style.AddElement(MakeStroke({3, -1}, "s"));
    // The element was added behind the editor's back, so the editor is initialised again to take
    // it in.
    editor.m_nMode = 2;
    editor.OnInitDialog();
    EXPECT_FALSE(editor.OnOK());
    EXPECT_EQ(prompts.ShownTexts(),
              (std::vector<std::string>{"User Defined Line을 구성하는 Element가 하나이상 존재하여야합니다.",
                                        "Line Type의 이름을 입력하여 주십시요"}));
    MXFindControl<QLineEdit>(&editor, CMXUserLineStyleEditDlg::IDC_NAME)->setText("rail");
    MXFindControl<QLineEdit>(&editor, CMXUserLineStyleEditDlg::IDC_BASE_X)->setText("5");
    EXPECT_TRUE(editor.OnOK());
    EXPECT_EQ(style.m_pszName, "rail");
    EXPECT_EQ(style.m_pszDescription, "");
    EXPECT_EQ(style.m_vtOrigin.x, 5.0);
    // The length follows from the dashes 3 and -1, as 3 + 1.
    EXPECT_EQ(style.m_dPatternLength, 4.0);
}

TEST(MXUserLineStyleDlg, ListsDeletesAndHandsTypesToTheToolBar)
{
    CMXScriptedPrompts prompts;
    CMXVectorEngine dataSet;
    for (const char* name : {"fence", "rail"}) {
        auto* style = new CMXUserLineStyle;
        style->SetName(name);
        style->AddElement(MakeStroke({2, -2}, "dash"));
        dataSet.AddUserLineStyle(style);
    }
    CXTPActiveLayerToolBar toolBar(nullptr);
    QWidget bar;
    toolBar.CreateLineStyleCombo(&bar);
    CMXUserLineStyleDlg dialog;
    dialog.SetVectorEngine(&dataSet);
    dialog.SetToolBar(&toolBar);
    dialog.OnInitDialog();
    EXPECT_EQ(Rows(&dialog, CMXUserLineStyleDlg::IDC_LINE_STYLES, 0), QStringList({"fence", "rail"}));

    // Nothing is selected yet, which gives the first of the three messages checked below.
    dialog.OnActive();
    auto* list = MXFindControl<QTreeWidget>(&dialog, CMXUserLineStyleDlg::IDC_LINE_STYLES);
    list->topLevelItem(1)->setSelected(true);
    dialog.OnLineStyleClicked();
    EXPECT_EQ(Rows(&dialog, CMXUserLineStyleDlg::IDC_ELEMENTS, 0), QStringList({"STROKE"}));
    dialog.OnActive();
    // The row is selected again before the command, so the test does not depend on the selection
    // surviving the previous one.
    list->topLevelItem(1)->setSelected(true);
    dialog.OnActive();
    EXPECT_EQ(prompts.ShownTexts(),
              (std::vector<std::string>{"선택되지 않았거나 User Defined Line이 존재하지 않습니다.",
                                        "Line ToolBar에 해당 Line이 추가되었습니다.",
                                        "이미 Line ToolBar에 해당 Line이 존재합니다."}));

    // The pointer is fetched before the deletion, because afterwards the id no longer finds the
    // style. It remains usable since the toolbar took the style over earlier.
    CMXUserLineStyle* rail = dataSet.FindUserLineStyleById(6);
    list->topLevelItem(1)->setSelected(true);
    prompts.Push(MXPromptAnswer::Ok);
    dialog.OnDelete();
    EXPECT_EQ(Rows(&dialog, CMXUserLineStyleDlg::IDC_LINE_STYLES, 0), QStringList({"fence"}));
    EXPECT_EQ(dataSet.FindUserLineStyleById(6), nullptr);
    EXPECT_EQ(rail->m_pszName, "rail") << "kept alive for the toolbar's items";

    // No row is selected after the deletion, so the command ends with a message and no modal
    // action has to be queued.
    dialog.OnModify();
    EXPECT_EQ(prompts.ShownTexts().back(), "Line Type이 선택되지 않았습니다.");
}
