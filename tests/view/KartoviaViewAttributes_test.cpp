// The view's attribute tool commands: attribute input, search, copy and UFID creation
// on a document with a ZRA store, clicked as the operator clicks.
#include "../Vector/EngineTestSupport.h"

#include "Database/MXCopyAttribute.h"
#include "Database/MXDBEngine.h"
#include "Database/MXInputAttribute.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Edit/MXSelect.h"
#include "app/KartoviaDoc.h"
#include "app/MXCommandsNotBuilt.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <gtest/gtest.h>

namespace {

// Lends the view a real input form whose fields the tests can read and fill, and records what the
// search command passes on instead of opening a window.
class FormHost : public IMXViewHost
{
public:
    CMXAttributeInputForm* AttributeInputForm() override { return &m_form; }
    bool ShowAttributeSearch(CMXMapFileSet* pMapFileSet, CMXDBEngineArray* pEngines) override
    {
        m_pSearchFiles = pMapFileSet;
        m_pSearchEngines = pEngines;
        return true;
    }
    CMXAttributeInputForm m_form;
    // Stays null until a search is requested, so null also proves that the host was not called.
    CMXMapFileSet* m_pSearchFiles = nullptr;
    CMXDBEngineArray* m_pSearchEngines = nullptr;
};

// Data set with user layer ROAD holding two points on top of each other at (50, 50) and
// one at (150, 50), in a view of 200 x 100 pixels showing (0, 0)-(200, 100).
class ViewAttributeTest : public ::testing::Test
{
protected:
    ViewAttributeTest() : m_view(&m_doc, &m_host)
    {
        m_pDataSet = new CMXVectorEngine;
        m_pDataSet->m_pszFilePath = "/nowhere/Map12345678.zrm";
        const short nLayer = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "ROAD"), "ROAD")->m_nLayerId;
        for (double x : {50.0, 50.0, 150.0}) {
            CMXPoint* point = MakePoint(nLayer, x, 50.0);
            m_pDataSet->AddEntity(point);
            m_points.push_back(point);
        }
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        m_view.resize(200, 100);
    }
    // Drops the selection while the entities it may refer to still exist.
    ~ViewAttributeTest() override { m_doc.GetSelect().Reset(); }

    // Each name contains the entity's id, so all three differ and a copied name can be recognised.
    // UFID starts empty.
    CMXDBEngine& Connect()
    {
        auto* engine = new CMXDBEngine;
        engine->m_nKind = MX_DBKIND_ZRA;
        engine->m_nDataSetId = m_pDataSet->m_nDataSetId;
        engine->CreateTable("ROAD", {"ID", "NAME", "UFID"}, {"long", "string", "string"});
        for (CMXEntity* point : m_points)
            engine->InsertRecord("ROAD", point->m_nId, {"", "road " + std::to_string(point->m_nId), ""});
        m_doc.GetDBEngines().Add(engine);
        return *engine;
    }
    // Column 1 is NAME. Whether a record was found is ignored, so callers compare only the text.
    std::string Name(CMXDBEngine& engine, CMXEntity* entity)
    {
        std::int16_t nFound = 0;
        return engine.GetValueByIndex(nFound, "ROAD", entity->m_nId, 1);
    }

    CMXScriptedPrompts m_prompts;
    CKartoviaDoc m_doc;
    FormHost m_host;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    std::vector<CMXEntity*> m_points;
};

TEST_F(ViewAttributeTest, CommandsAreBuiltAndNeedAStore)
{
    // The order matters: the messages are compared in sequence, and the last command, 33108, has a
    // wording of its own.
    for (int id : {30703, 30709, 33107, 33108}) {
        EXPECT_FALSE(MXIsCommandNotBuilt(id)) << id;
        bool bEnabled = false;
        bool bChecked = true;
        EXPECT_TRUE(m_view.OnUpdateCommand(id, bEnabled, bChecked));
        EXPECT_TRUE(bEnabled);
        EXPECT_TRUE(m_view.OnCommand(id));
    }
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{"First, Connect Database...", "First, Connect Database...",
                                        "First, Connect Database...", "Database에 연결하신 후에 다시 시도하십시오."}));
    // A refused command leaves no tool behind and does not reach the host.
    EXPECT_EQ(m_view.Tool(MXToolSlot::AttributeInput), nullptr);
    EXPECT_EQ(m_host.m_pSearchEngines, nullptr);
}

TEST_F(ViewAttributeTest, InputClickLoadsTheFirstHitRightClicksStepAndApplyWrites)
{
    CMXDBEngine& engine = Connect();
    // Setting up the data set may have marked it as changed. The flag is reset so that the check
    // after picking covers the tool alone.
    m_pDataSet->m_bModified = 0;
    m_view.OnCommand(30703);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_ATTRIBUTE_INPUT);
    ASSERT_NE(m_view.Tool(MXToolSlot::AttributeInput), nullptr);
    m_view.DispatchClick(CMXVertex(50, 50, 0), false, false);
    CMXAttributeInputForm& form = m_host.m_form;
    // Two points lie under this click and the test does not assume which is hit first. It
    // remembers the id and only requires the right click to show another.
    const std::string first = form.m_strId;
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKING) << "restarted after the pick";
    m_view.OnRButtonDown(Qt::NoModifier, QPoint(50, 50), Qt::RightButton);
    EXPECT_NE(form.m_strId, first) << "the other entity under the click";
    // Asks the tool which entity is shown now, so the store can be checked for the right record.
    CMXEntity* shown = m_view.Tool(MXToolSlot::AttributeInput)->GetHeldEntity();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(m_pDataSet->m_bModified) << "starting the tool and picking change nothing";

    // Fills the form directly in place of typing. Index 1 is the NAME column, the one that Name()
    // reads back.
    form.m_arrValue[1] = "고속도로";
    // Read from the store before applying, as this is the value that Undo has to restore.
    const std::string before = Name(engine, shown);
    m_pDataSet->m_bModified = 0;
    EXPECT_EQ(m_view.HandleUserMessage(UWM_MX_APPLY_ATTRIBUTES, 0, 0), 1);
    EXPECT_EQ(Name(engine, shown), "고속도로");
    EXPECT_TRUE(m_pDataSet->m_bModified) << "the row reaches its store with the next save";
    // Undo and Redo of the view step the written row back and forward.
    EXPECT_TRUE(m_view.OnCommand(57643));
    EXPECT_EQ(Name(engine, shown), before);
    EXPECT_TRUE(m_view.OnCommand(57644));
    EXPECT_EQ(Name(engine, shown), "고속도로");

    // Another window opens the tool on an entity.
    m_view.EndCurrentTool();
    // The entity travels as an integer in the last argument, and intptr_t is wide enough to hold
    // the pointer unchanged.
    EXPECT_EQ(m_view.HandleUserMessage(UWM_MX_EDIT_ENTITY_ATTRIBUTES, 0, reinterpret_cast<std::intptr_t>(m_points[2])),
              1);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_ATTRIBUTE_INPUT);
    EXPECT_EQ(form.m_strId, std::to_string(m_points[2]->m_nId));
    // The result is 1 here as well, so the return value does not tell whether the form was loaded.
    EXPECT_EQ(m_view.HandleUserMessage(UWM_MX_EDIT_ENTITY_ATTRIBUTES, 1, reinterpret_cast<std::intptr_t>(m_points[0])),
              1);
    EXPECT_EQ(form.m_strId, std::to_string(m_points[2]->m_nId)) << "wParam 1 does nothing";
}

TEST_F(ViewAttributeTest, CopyTakesASourceThenCopiesOntoPickedTargets)
{
    CMXDBEngine& engine = Connect();
    // A recognisable UFID on the source would give itself away if it were copied along with the
    // other values.
    engine.UpdateValue("ROAD", "UFID", "SOURCE", m_points[2]->m_nId);
    m_view.OnCommand(33107);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_ATTRIBUTE_COPY);
    m_view.DispatchClick(CMXVertex(150, 50, 0), false, false);
    EXPECT_EQ(m_view.Tool(MXToolSlot::AttributeCopy)->GetHeldEntity(), m_points[2]);
    // Each possible target gets its own UFID before the copying click, so the one that was hit can
    // be checked for keeping it.
    engine.UpdateValue("ROAD", "UFID", "OWN0", m_points[0]->m_nId);
    engine.UpdateValue("ROAD", "UFID", "OWN1", m_points[1]->m_nId);
    m_view.DispatchClick(CMXVertex(50, 50, 0), false, false);
    // The first entity under the click is the target; it keeps its own UFID.
    int nCopied = 0;
    // Either of the two coincident points may be the target. The one whose name now equals the
    // source's was copied onto, and the count below requires exactly one.
    for (int i : {0, 1}) {
        if (Name(engine, m_points[std::size_t(i)]) != Name(engine, m_points[2]))
            continue;
        ++nCopied;
        std::int16_t nFound = 0;
        EXPECT_EQ(engine.GetValueByIndex(nFound, "ROAD", m_points[std::size_t(i)]->m_nId, 2),
                  "OWN" + std::to_string(i));
    }
    EXPECT_EQ(nCopied, 1);
}

TEST_F(ViewAttributeTest, SearchHandsTheDialogTheDocumentAndUfidAsksToSaveFirst)
{
    CMXDBEngine& engine = Connect();
    m_view.OnCommand(30709);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_ATTRIBUTE_SEARCH);
    // The addresses are compared: the search works on the document's own stores and map files, not
    // on copies.
    EXPECT_EQ(m_host.m_pSearchEngines, &m_doc.GetDBEngines());
    EXPECT_EQ(m_host.m_pSearchFiles, &m_doc.GetMapFileSet());

    // Queued for the question whether to save. Cancel leads to the second message, and the command
    // stops there.
    m_prompts.Push(MXPromptAnswer::Cancel);
    m_view.OnCommand(33108);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"작업중인 파일이 저장됩니다. 진행하시겠습니까?",
                                                                "작업중인 파일을 저장하신 후에 다시 시도하십시오."}));
    std::int16_t nFound = 0;
    // The UFID is still empty, so nothing was created without the save.
    EXPECT_EQ(engine.GetValueByIndex(nFound, "ROAD", m_points[0]->m_nId, 2), "");
}

} // namespace
