/*
 * Exercises the symbol dialog on a small data set with one layer and three symbols. The fixture
 * links data set, undo history, selection and main frame, and a test hands the data set to the
 * dialog before using it. Tests then select rows by name, call a handler or click its button, and
 * check the data set along with two separate channels: prompts, which the user must answer or
 * dismiss, and command texts, which are merely recorded. Symbol ids follow the order of adding,
 * while the list is sorted by name.
 */
#include "../Vector/EngineTestSupport.h"
#include "Control/MXSymbolPreview.h"
#include "Dialog/MXSymbolSettingDlg.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "StyleDialogTestSupport.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Draw/MXViewCodes.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SymbolSettingDlgTest : public ::testing::Test
{
protected:
    SymbolSettingDlgTest()
    {
        m_pLayer = AddLayer(m_dataSet, *AddGroup(m_dataSet, "group"), "layer");
        // Added out of alphabetical order on purpose: tree gets id 0, bridge 1 and well 2, so list
        // position and id differ and a mix-up of the two shows.
        for (const char* name : {"tree", "bridge", "well"}) {
            auto* symbol = new CMXSymbol;
            symbol->SetName(name);
            auto* line = new CMXLine;
            line->AddVertex(0, 0, 0);
            line->AddVertex(2, 1, 0);
            symbol->AddEntity(line);
            m_dataSet.AddSymbol(symbol);
        }
        // The history does not point at the data set itself but at the directory, whose slot 0
        // holds it. The frame gets plain pointers to the same objects, so dialog, history and test
        // all work on one data set.
        m_directory.m_dataSets[0] = &m_dataSet;
        m_history.m_pMapFileSet = &m_directory;
        m_frame.m_pDataSet = &m_dataSet;
        m_frame.m_pHistory = &m_history;
        m_frame.m_pSelect = &m_select;
    }

    // Returns the names in the order of the rows, so comparing the result checks sorting as well
    // as content.
    QStringList Names() const
    {
        QStringList names;
        auto* list = MXFindControl<QTreeWidget>(&m_dialog, CMXSymbolSettingDlg::IDC_LIST);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(0);
        return names;
    }

    // Sets the state of every row, so the call replaces the earlier selection instead of adding to
    // it. An empty list clears it, and a name without a row is ignored.
    void Select(const QStringList& names)
    {
        auto* list = MXFindControl<QTreeWidget>(&m_dialog, CMXSymbolSettingDlg::IDC_LIST);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(names.contains(list->topLevelItem(i)->text(0)));
    }

    // Places a symbol on the test layer and records that as an edit, as if the user had drawn it.
    // Place(1) puts down a bridge, which makes that symbol one in use.
    CMXSymbolEntity* Place(std::int16_t nSymbolId)
    {
        auto* placed = new CMXSymbolEntity;
        placed->m_nLayerId = m_pLayer->m_nLayerId;
        placed->m_nSymbolId = nSymbolId;
        placed->m_vtInsertion = CMXVertex(1, 1, 0);
        EXPECT_EQ(m_dataSet.AddEntity(placed), MX_RESULT_SUCCESS);
        CMXCursorList added;
        added.AddTail(placed);
        // This record is the earlier history entry that the removal tests expect to find again.
        m_history.AddRecord(MX_UNDO_ADDED, &added, 13);
        return placed;
    }

    CMXVectorEngine m_dataSet;
    CMXSystemLayer* m_pLayer = nullptr;
    TestDataSetDirectory m_directory;
    CMXUndoManager m_history;
    CMXSelect m_select;
    TestMainWindow m_frame;
    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    // Declared last, so it is destroyed first, while the data set, the history and the recorders
    // it works with still exist.
    CMXSymbolSettingDlg m_dialog;
};

} // namespace

TEST_F(SymbolSettingDlgTest, ListsTheSymbolsSortedAndTheHeaderFlipsTheOrder)
{
    m_dialog.SetVectorEngine(&m_dataSet);
    EXPECT_EQ(Names(), QStringList({"bridge", "tree", "well"}));
    EXPECT_EQ(MXFindControl<QLineEdit>(&m_dialog, CMXSymbolSettingDlg::IDC_NAME)->text(), "bridge");
    // The first row is shown without a click. It is bridge, whose id is 1, not 0.
    EXPECT_EQ(m_dialog.Preview()->GetSymbol(), m_dataSet.FindSymbolById(1));

    auto* header = MXFindControl<QTreeWidget>(&m_dialog, CMXSymbolSettingDlg::IDC_LIST)->header();
    // The signal is emitted directly, so no visible header is needed. One click reverses the order
    // and the next restores it.
    emit header->sectionClicked(0);
    EXPECT_EQ(Names(), QStringList({"well", "tree", "bridge"}));
    emit header->sectionClicked(0);
    EXPECT_EQ(Names(), QStringList({"bridge", "tree", "well"}));

    // Closing the document leaves nothing shown.
    m_dialog.OnMapFileSetChanged(nullptr);
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_EQ(m_dialog.Preview()->GetSymbol(), nullptr);
    EXPECT_EQ(m_dialog.GetVectorEngine(), nullptr);
}

TEST_F(SymbolSettingDlgTest, CreatesASymbolFromThePickedEntitiesAtThePickPoint)
{
    m_dialog.SetVectorEngine(&m_dataSet);
    auto* line = new CMXLine;
    line->m_nLayerId = m_pLayer->m_nLayerId;
    line->AddVertex(100, 200, 0);
    line->AddVertex(110, 200, 0);
    line->UpdateMBR();
    ASSERT_EQ(m_dataSet.AddEntity(line), MX_RESULT_SUCCESS);
    // A point is picked along with the line to show that it does not become part of the symbol.
    CMXPoint* point = MakePoint(m_pLayer->m_nLayerId, 105, 205);
    ASSERT_EQ(m_dataSet.AddEntity(point), MX_RESULT_SUCCESS);
    CMXCursorList picked;
    picked.AddTail(point);
    picked.AddTail(line);

    // Starts as true so that the check below fails if the name dialog never opens and the handler
    // never runs.
    bool bOkEnabledWhenEmpty = true;
    // Must be set up before CreateSymbol, which opens the name dialog as a modal one and does not
    // return until it is closed.
    OnNextModal([&](QWidget* nameDialog) {
        auto* ok = MXFindControl<QPushButton>(nameDialog, MX_IDOK);
        // Read before a name is typed, while the field is still empty.
        bOkEnabledWhenEmpty = ok->isEnabled();
        MXFindControl<QLineEdit>(nameDialog, CMXSymbolNameDlg::IDC_NAME)->setText("교량");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(m_dialog.CreateSymbol(100, 200, picked), MX_TOOL_CHANGED);

    EXPECT_FALSE(bOkEnabledWhenEmpty) << "a symbol needs a name";
    ASSERT_EQ(m_dataSet.m_mxSymbolList.GetCount(), 4);
    std::string name = "교량";
    const CMXSymbol* symbol = m_dataSet.FindSymbolByName(name);
    ASSERT_NE(symbol, nullptr);
    // Ids 0 to 2 are taken, so the new symbol gets 3.
    EXPECT_EQ(symbol->m_nSymbolId, 3);
    ASSERT_EQ(symbol->m_mxEntityList.GetCount(), 1) << "the point is left out";
    // The cast is unchecked. It holds because the single entity left must be the line.
    const auto& copy = static_cast<const CMXLine&>(*symbol->m_mxEntityList.GetAt(0));
    // Vertices are stored relative to the pick point (100, 200): the line from (100, 200) to (110,
    // 200) becomes (0, 0) to (10, 0).
    EXPECT_EQ(copy.m_mxVertices.m_arrVertex[0].x, 0.0);
    EXPECT_EQ(copy.m_mxVertices.m_arrVertex[1].x, 10.0);
    EXPECT_EQ(copy.m_mxVertices.m_arrVertex[1].y, 0.0);
    EXPECT_TRUE(Names().contains("교량"));
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"새 Symbol 이  생성되었습니다!"});

    m_prompts.Clear();
    // Escape cancels the naming. The tool result is the same as after a success, so the unchanged
    // count of 4 and the message are what tell the two apart.
    OnNextModal([](QWidget* nameDialog) { QTest::keyClick(nameDialog, Qt::Key_Escape); });
    EXPECT_EQ(m_dialog.CreateSymbol(0, 0, picked), MX_TOOL_CHANGED);
    EXPECT_EQ(m_dataSet.m_mxSymbolList.GetCount(), 4);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"새 Symbol 생성이 취소되었습니다!"});
}

TEST_F(SymbolSettingDlgTest, AddHidesTheDialogAndStartsThePicking)
{
    m_dialog.SetVectorEngine(&m_dataSet);
    m_dialog.show();
    // Adding does not create a symbol yet. It starts the picking in the main frame, and the symbol
    // is made later from the picked entities through CreateSymbol.
    QTest::mouseClick(MXFindControl<QPushButton>(&m_dialog, CMXSymbolSettingDlg::IDC_ADD), Qt::LeftButton);
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(m_frame.m_nPickStarts, 1);
    ASSERT_EQ(m_services.m_arrCommand.size(), 1u);
    EXPECT_EQ(m_services.m_arrCommand[0].text,
              "Symbol을 구성할 개체를 CTRL Key를 누른상태에서 Mouse로 선택하여 주십시요.");
}

TEST_F(SymbolSettingDlgTest, ChangeSetsNameAndOriginOfExactlyOneSymbol)
{
    m_dialog.SetVectorEngine(&m_dataSet);
    // The dialog shows the first symbol as soon as it has a data set, so having nothing selected
    // must be set explicitly.
    Select({});
    m_dialog.OnChange();
    Select({"tree", "well"});
    m_dialog.OnChange();
    // Neither refusal opens a prompt: both go to the command texts, and the prompt list further
    // down holds the success message alone.
    ASSERT_EQ(m_services.m_arrCommand.size(), 2u);
    EXPECT_EQ(m_services.m_arrCommand[0].text, "변경할 심볼을 선택하여 주십시요.");
    EXPECT_EQ(m_services.m_arrCommand[1].text, "변경할 심볼을 1개만 선택하여 주십시요.");

    Select({"tree"});
    MXFindControl<QLineEdit>(&m_dialog, CMXSymbolSettingDlg::IDC_NAME)->setText("Tree");
    MXFindControl<QLineEdit>(&m_dialog, CMXSymbolSettingDlg::IDC_X)->setText("1.5");
    MXFindControl<QLineEdit>(&m_dialog, CMXSymbolSettingDlg::IDC_Y)->setText("-2");
    MXFindControl<QLineEdit>(&m_dialog, CMXSymbolSettingDlg::IDC_Z)->setText("3");
    m_dialog.OnChange();
    // Looked up by id, because the name is what has just changed. The id stays 0.
    const CMXSymbol* tree = m_dataSet.FindSymbolById(0);
    EXPECT_EQ(tree->m_pszName, "Tree");
    EXPECT_EQ(tree->m_vtOrigin.x, 1.5);
    EXPECT_EQ(tree->m_vtOrigin.y, -2.0);
    EXPECT_EQ(tree->m_vtOrigin.z, 3.0);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Symbol의 정보를 변경하였습니다."});
    EXPECT_EQ(Names(), QStringList({"Tree", "bridge", "well"})) << "code order, capitals first";

    // The check box locks the origin edits.
    auto* check = MXFindControl<QAbstractButton>(&m_dialog, CMXSymbolSettingDlg::IDC_USE_ORIGIN);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_FALSE(MXFindControl<QLineEdit>(&m_dialog, CMXSymbolSettingDlg::IDC_X)->isEnabled());
}

TEST_F(SymbolSettingDlgTest, RemovingSymbolsInUseAsksOnceAndCancelKeepsBoth)
{
    // Only bridge is in use and well is not, yet one question covers the whole selection.
    Place(1); // bridge
    m_dialog.SetVectorEngine(&m_dataSet);
    Select({"bridge", "well"});
    // The answer has to be queued before OnRemove, which asks its question during the call.
    m_prompts.Push(MXPromptAnswer::Cancel);
    m_dialog.OnRemove();
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(m_prompts.Shown()[0].buttons, MXPromptButtons::OkCancel);
    EXPECT_EQ(m_dataSet.m_mxSymbolList.GetCount(), 3);
    // Cancelling spares the placed entity as well as the symbols. The undo step still available is
    // the one recorded by Place.
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 1);
    EXPECT_TRUE(m_history.CanUndo());
}

TEST_F(SymbolSettingDlgTest, RemovingSymbolsWithTheirUsersIsOneStepUndoBringsBack)
{
    CMXSymbolEntity* placed = Place(1);
    // Also selected, so the removal has to take it out of the selection, which would otherwise
    // refer to an entity no longer on the layer.
    m_select.m_listSelected.AddTail(placed);
    m_dialog.SetVectorEngine(&m_dataSet);
    Select({"bridge", "well"});
    CMXSymbol* bridge = m_dataSet.FindSymbolById(1);
    const int nSymbols = m_dataSet.m_mxSymbolList.GetCount();
    m_prompts.Push(MXPromptAnswer::Ok);
    m_dialog.OnRemove();

    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 0);
    EXPECT_EQ(m_select.m_listSelected.GetCount(), 0);
    // Three symbols less the two selected leaves one. Well goes too, although nothing used it.
    EXPECT_EQ(m_dataSet.m_mxSymbolList.GetCount(), 1);
    EXPECT_EQ(Names(), QStringList({"tree"}));
    EXPECT_EQ(bridge->m_pszName, "bridge") << "kept alive by the data set";
    // The question no longer says the deletion cannot be undone: it can.
    EXPECT_EQ(m_prompts.ShownTexts().front(),
              "선택된 심볼을 사용한 개체가 있습니다!\n\n해당개체를 삭제하고 선택된 심볼을 삭제하시겠습니까?");
    // The prompts come in order: the question is first and the notice of success last.
    EXPECT_EQ(m_prompts.ShownTexts().back(), "선택한 심볼을 삭제하였습니다!");
    EXPECT_GE(m_frame.m_nRedraws, 1);
    // The earlier edit stays in the history under the removal's one step.
    ASSERT_EQ(m_history.GetUndoList().size(), 2u);
    m_history.Undo();
    EXPECT_EQ(m_dataSet.m_mxSymbolList.GetCount(), nSymbols);
    // Undo puts back the same object under its old id, not a copy, so placed entities that refer
    // to id 1 find their symbol again.
    EXPECT_EQ(m_dataSet.FindSymbolById(1), bridge);
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 1);

    // With nothing selected there is no question, just a hint among the command texts.
    Select({});
    m_dialog.OnRemove();
    EXPECT_EQ(m_services.m_arrCommand.back().text, "삭제할 심볼을 선택하여 주십시요.");
}
