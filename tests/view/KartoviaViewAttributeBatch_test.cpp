// The view's attribute auto output (33021) and auto insertion (33022) commands on a
// document with a ZRA store, clicked as the operator clicks.
#include "../Vector/EngineTestSupport.h"

#include "Control/MXDialogUtil.h"
#include "Database/MXDBEngine.h"
#include "Database/ui/MXAttributeAutoOutputDlg.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "app/KartoviaDoc.h"
#include "app/MXCommandsNotBuilt.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Overrides nothing, so these commands have to work with the default behaviour of the view host.
class BatchHost : public IMXViewHost
{
};

// User layer ROAD holding points at (50, 50) and (150, 50), in a view of 200 x 100
// pixels showing (0, 0)-(200, 100).
class ViewAttributeBatchTest : public ::testing::Test
{
protected:
    // The view takes the addresses of the document and the host, which are declared before it and
    // so are built before and destroyed after it.
    ViewAttributeBatchTest() : m_view(&m_doc, &m_host)
    {
        m_pDataSet = new CMXVectorEngine;
        m_pDataSet->m_pszFilePath = "/nowhere/Map12345678.zrm";
        const short nLayer = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "ROAD"), "ROAD")->m_nLayerId;
        for (double x : {50.0, 150.0}) {
            CMXPoint* point = MakePoint(nLayer, x, 50.0);
            m_pDataSet->AddEntity(point);
            m_points.push_back(point);
        }
        auto* style = new CMXTextStyle;
        style->SetStyleName("label");
        style->m_dWidth = style->m_dHeight = 1.0;
        m_pDataSet->AddTextStyle(style);
        m_doc.GetMapFileSet().Add(m_pDataSet);
        // 200 x 100 units on 200 x 100 pixels makes one unit one pixel, which keeps click
        // tolerances easy to reason about.
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        m_view.resize(200, 100);
    }
    ~ViewAttributeBatchTest() override
    {
        // Ends the tool, and with it its dialog, while the view and the document still exist.
        m_view.EndCurrentTool();
        m_doc.GetSelect().Reset();
    }

    // A test that does not call this has no store. The table bears the layer's name and each
    // record is keyed by the entity's id, which is how a picked point leads to its row.
    CMXDBEngine& Connect()
    {
        auto* engine = new CMXDBEngine;
        engine->m_nKind = MX_DBKIND_ZRA;
        engine->m_nDataSetId = m_pDataSet->m_nDataSetId;
        engine->CreateTable("ROAD", {"ID", "NAME", "WIDTH"}, {"long", "string", "string"});
        for (CMXEntity* point : m_points)
            engine->InsertRecord("ROAD", point->m_nId, {"", "road " + std::to_string(point->m_nId), "12.345"});
        m_doc.GetDBEngines().Add(engine);
        return *engine;
    }
    // Gives an empty list while the layer ROAD_T does not exist. The cast relies on that layer
    // holding nothing but texts.
    std::vector<const CMXText*> Outputs() const
    {
        std::vector<const CMXText*> texts;
        if (const CMXSystemLayer* layer = m_pDataSet->FindSystemLayerByName("ROAD_T"))
            for (const CMXEntity* entity : layer->m_mxEntityList)
                texts.push_back(static_cast<const CMXText*>(entity));
        return texts;
    }

    CMXScriptedPrompts m_prompts;
    CKartoviaDoc m_doc;
    BatchHost m_host;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    std::vector<CMXEntity*> m_points;
};

TEST_F(ViewAttributeBatchTest, CommandsAreBuiltAndNeedAStore)
{
    for (int id : {33021, 33022}) {
        EXPECT_FALSE(MXIsCommandNotBuilt(id)) << id;
        // Both flags start at the opposite of what is expected, so the test passes only if the
        // update really sets them.
        bool bEnabled = false;
        bool bChecked = true;
        EXPECT_TRUE(m_view.OnUpdateCommand(id, bEnabled, bChecked));
        EXPECT_TRUE(bEnabled);
        EXPECT_FALSE(bChecked);
        // The command counts as handled even though it only shows the message.
        EXPECT_TRUE(m_view.OnCommand(id));
    }
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{"First, Connect Database...", "First, Connect Database..."}));
    EXPECT_EQ(m_view.AttributeAutoOutputDialog(), nullptr);
    EXPECT_NE(m_view.m_nMode, MX_MODE_ATTRIBUTE_AUTO_OUTPUT);
}

TEST_F(ViewAttributeBatchTest, AutoOutputPicksThenPlacesTheValuesWhereClicked)
{
    Connect();
    m_view.OnCommand(33021);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_ATTRIBUTE_AUTO_OUTPUT);
    CMXAttributeAutoOutputDlg* dialog = m_view.AttributeAutoOutputDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    auto* fields = MXFindControl<CMXSymbolCheckListCtrl>(dialog, CMXAttributeAutoOutputDlg::IDC_FIELDS);
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->topLevelItemCount(), 3);
    // The rows follow the table's columns, so 1 and 2 tick NAME and WIDTH and leave ID out.
    fields->SetChecked(1, true);
    fields->SetChecked(2, true);
    // The fixture makes only the layer ROAD, so the output has to create this one.
    MXFindControl<QLineEdit>(dialog, CMXAttributeAutoOutputDlg::IDC_OUTPUT_LAYER)->setText("ROAD_T");

    // The first click picks the entity and the second places the text. The click step tells which
    // of the two comes next.
    m_view.DispatchClick(CMXVertex(150, 50, 0), false, false);
    EXPECT_EQ(dialog->GetClickStep(), 1);
    // A right click forgets the pick.
    m_view.OnRButtonDown(Qt::NoModifier, QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(dialog->GetClickStep(), 0);
    m_view.DispatchClick(CMXVertex(150, 50, 0), false, false);
    m_view.DispatchClick(CMXVertex(120, 80, 0), false, false);
    EXPECT_EQ(dialog->GetClickStep(), 0);
    EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKING);
    const std::vector<const CMXText*> texts = Outputs();
    ASSERT_EQ(texts.size(), 1u);
    // The ticked values are joined in column order with no separator, and 12.345 appears as 12.3.
    // An entity with id 7 would give "road 712.3".
    EXPECT_EQ(texts[0]->m_pszText, "road " + std::to_string(m_points[1]->m_nId) + "12.3");
    // The text stands at the second click, x = 120, and not at the picked point, x = 150.
    EXPECT_DOUBLE_EQ(texts[0]->m_vtInsertion.x, 120.0);
    ASSERT_TRUE(m_doc.GetUndoManager().CanUndo());
    // The newest step is at the back of the list and carries the tool's mode as its operation.
    EXPECT_EQ(m_doc.GetUndoManager().GetUndoList().back()->m_nOperation, MX_MODE_ATTRIBUTE_AUTO_OUTPUT);

    // Another command ends the tool and its dialog.
    m_view.EndCurrentTool();
    EXPECT_EQ(m_view.AttributeAutoOutputDialog(), nullptr);
}

} // namespace
