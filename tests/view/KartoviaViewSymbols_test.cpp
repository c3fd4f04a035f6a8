/*
 * Takes the view through one round of symbol making against a recording host, checking the mode,
 * the selection and the host calls after each step. The command shows the library, a user message
 * switches to picking, and a click with a finished selection calls CreateSymbol, after which the
 * view is back in library mode. All steps share one view and the document's selection object, so
 * each depends on the state left by the one before.
 */
#include "../Vector/EngineTestSupport.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Draw/MXViewCodes.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <gtest/gtest.h>

namespace {

// Records what the view asks of the symbol library.
class SymbolLibraryHost : public IMXViewHost
{
public:
    void ShowSymbolLibrary(CMXVectorEngine* pDataSet) override { m_shown.push_back(pDataSet); }
    short CreateSymbol(const CMXVertex& point, CMXCursorList& entities) override
    {
        m_vtCreatedAt = point;
        // The count is taken during the call because the selection list is expected to be empty
        // once the click has been handled.
        m_nEntities = entities.GetCount();
        return MX_TOOL_CHANGED;
    }
    void ToolDialog(MXToolDialog dialog, MXDialogAction) override { m_ended.push_back(dialog); }

    std::vector<CMXVectorEngine*> m_shown;
    std::vector<MXToolDialog> m_ended;
    CMXVertex m_vtCreatedAt;
    // No real count is -1, so the test can tell "never called" from "called with an empty list".
    int m_nEntities = -1;
};

} // namespace

TEST(KartoviaViewSymbols, TheLibraryCommandPickingAndTheNewSymbolFollowTheModes)
{
    CKartoviaDoc doc;
    auto* dataSet = new CMXVectorEngine;
    CMXSystemLayer* layer = AddLayer(*dataSet, *AddGroup(*dataSet, "g"), "l");
    auto* line = new CMXLine;
    line->m_nLayerId = layer->m_nLayerId;
    line->AddVertex(0, 0, 0);
    line->AddVertex(10, 0, 0);
    // The bounding box follows from the vertices, so it is updated after the last one is added.
    line->UpdateMBR();
    dataSet->AddEntity(line);
    doc.GetMapFileSet().Add(dataSet);
    SymbolLibraryHost host;
    CKartoviaView view(&doc, &host);
    view.resize(100, 100);

    ASSERT_TRUE(view.OnCommand(MX_ID_SYMBOL_SETTING));
    EXPECT_EQ(view.m_nMode, MX_MODE_SYMBOL_LIBRARY);
    ASSERT_EQ(host.m_shown.size(), 1u);
    EXPECT_EQ(host.m_shown[0], dataSet);

    // The dialog's Add: point picking on the active data set only.
    CMXSelect& select = doc.GetSelect();
    // Switched on first so that the zero checked below proves the message turned it off.
    select.SetAllFiles(true);
    EXPECT_EQ(view.HandleUserMessage(UWM_MX_START_SYMBOL_PICK, 0, 0), 1);
    EXPECT_EQ(view.m_nMode, MX_MODE_SYMBOL_PICK);
    EXPECT_EQ(select.m_nSelectState, MX_SELECT_PICKING);
    EXPECT_EQ(select.m_nShape, 1);
    EXPECT_EQ(select.m_bAllFiles, 0);

    // While nothing is picked a click only picks.
    select.m_nSelectState = MX_SELECT_IDLE;
    view.DispatchClick(CMXVertex(50, 50, 0), false, true);
    EXPECT_EQ(host.m_nEntities, -1);
    // With the entities picked the click builds the symbol at its point.
    select.m_nSelectState = MX_SELECT_DONE;
    // State and list are set by hand in place of real picking. The click at (3, 4) lies off the
    // line, which runs along y = 0, so the symbol point is the click itself.
    select.m_listSelected.AddTail(line);
    view.DispatchClick(CMXVertex(3, 4, 0), false, true);
    EXPECT_EQ(host.m_nEntities, 1);
    EXPECT_EQ(host.m_vtCreatedAt.x, 3.0);
    EXPECT_EQ(host.m_vtCreatedAt.y, 4.0);
    EXPECT_EQ(view.m_nMode, MX_MODE_SYMBOL_LIBRARY);
    ASSERT_EQ(host.m_shown.size(), 2u);
    EXPECT_EQ(host.m_shown[1], nullptr) << "shown again without being handed the data set anew";
    EXPECT_EQ(select.m_nSelectState, MX_SELECT_IDLE);
    EXPECT_EQ(select.m_listSelected.GetCount(), 0);

    // Ending the mode hides the library.
    view.EndCurrentTool();
    // Comparing the whole list also proves that the earlier mode changes sent the host no
    // ToolDialog call.
    EXPECT_EQ(host.m_ended, std::vector<MXToolDialog>{MXToolDialog::SymbolLibrary});
}
