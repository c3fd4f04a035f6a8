// Raster line tracing as the operator drives it: the command over a generated 1-bit scan,
// a click on a line, the step bar's answers, and the traced line in the map with its undo.
#include "../ImageEngine/RasterFixtures.h"
#include "../TempFolderTest.h"
#include "../Vector/EngineTestSupport.h"
#include "ImageEngine/MXImgEngine.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXVectorizeBar.h"
#include "view/MXVectorizeTool.h"
#include "view/MXViewHost.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ImageHost : public IMXViewHost
{
public:
    CMXImgEngine* ImageEngine() override { return &m_engine; }
    CMXImgEngine m_engine;
};

int Count(const _T_POINT_* p)
{
    int n = 0;
    for (; p; p = p->next)
        ++n;
    return n;
}

const _T_POINT_* Tail(const _T_POINT_* p)
{
    while (p && p->next)
        p = p->next;
    return p;
}

// A 200 x 100 scan of map (1000, 1950)-(1100, 2000), half a map unit a pixel, white but for
// a black line five pixels wide along rows 48 to 52 from column 20 to 179.
class ViewVectorize : public CTempFolderTest
{
public:
    ViewVectorize() : CTempFolderTest("vectorize_"), m_view(&m_doc, &m_host)
    {
        MXSetWhiteBackground(true);
        m_pDataSet = new CMXVectorEngine;
        CMXUserLayer* group = AddGroup(*m_pDataSet, "g");
        m_pLayer = AddLayer(*m_pDataSet, *group, "traced");
        m_pDataSet->m_nActiveLayerId = m_pLayer->m_nLayerId;
        m_pDataSet->m_crLineColor = 0x123456;
        m_pDataSet->m_nLineWidth = 3;
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(1000, 1950, 1100, 2000);
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
        m_view.OnDraw();
    }
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        RasterFixture f;
        f.nWidth = 200;
        f.nHeight = 100;
        f.nBits = 1;
        f.bNorthUp = true;
        f.aTransform = {1000, 0.5, 0, 2000, 0, -0.5};
        f.pixel = [](int, int x, int y) { return (x >= 20 && x < 180 && y >= 48 && y <= 52) ? 0 : 1; };
        const std::string path = (m_dir / "scan.tif").string();
        ASSERT_TRUE(WriteRasterFixture(path, f));
        ASSERT_EQ(m_host.m_engine.AddImage(path), 1);
    }
    void TearDown() override
    {
        m_view.EndCurrentTool();
        CTempFolderTest::TearDown();
    }
    void Click(double x, double y)
    {
        m_view.OnDraw();
        m_view.OnLButtonDown({}, m_view.m_draw.WorldToDevice(CMXVertex(x, y, 0)), Qt::LeftButton);
    }
    CMXVectorizeTool* Tool() const { return dynamic_cast<CMXVectorizeTool*>(m_view.Tool(MXToolSlot::Vectorizer)); }
    QPushButton* Button(int id) const { return Tool()->ExistingBar()->findChild<QPushButton*>(QString::number(id)); }
    // Lets the pause notice arrive; true when the bar then waits for an answer.
    bool Paused()
    {
        QCoreApplication::processEvents();
        return Tool() && Button(CMXVectorizeBar::IDC_END)->isEnabled();
    }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    ImageHost m_host;
    CKartoviaDoc m_doc;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
};

} // namespace

TEST_F(ViewVectorize, CommandNeedsAnImageAndEndsWithTheScreenCopyReleased)
{
    bool bEnabled = false;
    bool bChecked = true;
    ASSERT_TRUE(m_view.OnUpdateCommand(33082, bEnabled, bChecked));
    EXPECT_TRUE(bEnabled);
    EXPECT_FALSE(bChecked);
    ASSERT_TRUE(m_view.OnCommand(33082));
    EXPECT_EQ(m_view.m_nMode, MX_MODE_VECTORIZE);
    ASSERT_NE(Tool(), nullptr);
    ASSERT_NE(Tool()->ExistingBar(), nullptr);
    EXPECT_FALSE(Button(CMXVectorizeBar::IDC_PROCEED)->isEnabled());
    EXPECT_EQ(m_host.m_engine.GetScreenCopy().nWidth, 200);
    EXPECT_EQ(Tool()->Vectorizer().m_nImageWidth, 200);
    EXPECT_DOUBLE_EQ(Tool()->Vectorizer().m_dImageMaxY, 2000);

    // A click far from any line asks again and traces nothing.
    Click(1050, 1990);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"다시 지정하여 주십시오"});

    m_view.EndCurrentTool();
    EXPECT_EQ(Tool(), nullptr);
    EXPECT_EQ(m_host.m_engine.GetScreenCopy().nWidth, 0);

    m_host.m_engine.Clear();
    ASSERT_TRUE(m_view.OnUpdateCommand(33082, bEnabled, bChecked));
    EXPECT_FALSE(bEnabled);
    m_view.OnCommand(33082);
    EXPECT_EQ(Tool(), nullptr);
}

TEST_F(ViewVectorize, FinishedTraceBecomesOneLineWithOneUndoStep)
{
    ASSERT_TRUE(m_view.OnCommand(33082));
    Click(1050, 1975);
    // Each end of the line pauses the trace; "끝" ends it there.
    int nAnswers = 0;
    while (m_pDataSet->GetEntityCount() == 0 && nAnswers < 10) {
        ASSERT_TRUE(Paused());
        Button(CMXVectorizeBar::IDC_END)->click();
        ++nAnswers;
        EXPECT_FALSE(Button(CMXVectorizeBar::IDC_END)->isEnabled());
    }
    ASSERT_EQ(m_pDataSet->GetEntityCount(), 1);
    ASSERT_EQ(m_pLayer->m_mxEntityList.GetCount(), 1);
    auto* line = static_cast<CMXLine*>(*m_pLayer->m_mxEntityList.begin());
    ASSERT_EQ(line->GetType(), MX_ENTITY_LINE);
    EXPECT_EQ(line->m_crLineColor, 0x123456u);
    EXPECT_EQ(line->m_nLineWidth, 3);
    EXPECT_FALSE(line->IsByLayer());

    // The vertices are the traced pixels in map units: x = x0 + (x1 - x0) px / W,
    // y = y1 - (y1 - y0) py / H, z 0.
    const _TK_ARC_* arc = Tool()->Vectorizer().m_pCurrentArc;
    ASSERT_NE(arc, nullptr);
    ASSERT_EQ(line->m_mxVertices.GetCount(), Count(arc->points));
    ASSERT_GE(line->m_mxVertices.GetCount(), 2);
    int i = 0;
    for (const _T_POINT_* p = arc->points; p; p = p->next, ++i) {
        const CMXVertex& v = line->m_mxVertices.m_arrVertex[i];
        EXPECT_DOUBLE_EQ(v.x, 1000 + 100.0 * p->x / 200);
        EXPECT_DOUBLE_EQ(v.y, 2000 - 50.0 * p->y / 100);
        EXPECT_EQ(v.z, 0.0);
        EXPECT_NEAR(v.y, 1975, 1.5);
    }
    EXPECT_LT(line->m_mxVertices.m_arrVertex[0].x, 1015);
    EXPECT_GT(line->m_mxVertices.m_arrVertex[i - 1].x, 1085);
    EXPECT_NE(m_services.m_arrCommand.size(), 0u);

    // Further answers after the trace was filed add nothing.
    m_view.HandleUserMessage(UWM_MX_VECTORIZE_END, 0, 0);
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 1);

    CMXUndoManager& undo = m_doc.GetUndoManager();
    ASSERT_EQ(undo.GetUndoList().size(), 1u);
    EXPECT_EQ(undo.GetUndoList()[0]->m_nOperation, MX_MODE_VECTORIZE);
    undo.Undo();
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 0);
    undo.Redo();
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 1);
}

TEST_F(ViewVectorize, StepBackRemovesTheNewestPointButNeverTheLast)
{
    ASSERT_TRUE(m_view.OnCommand(33082));
    Click(1050, 1975);
    ASSERT_TRUE(Paused());
    CVectorizing& v = Tool()->Vectorizer();
    ASSERT_EQ(v.m_pBackList, nullptr);
    int nPoints = Count(v.m_pFrontList);
    ASSERT_GE(nPoints, 3);
    while (nPoints > 1) {
        Button(CMXVectorizeBar::IDC_BACK)->click();
        ASSERT_EQ(Count(v.m_pFrontList), --nPoints);
        const _T_POINT_* tail = Tail(v.m_pFrontList);
        EXPECT_EQ(v.m_ptLast.x, tail->x);
        EXPECT_EQ(v.m_ptLast.y, tail->y);
    }
    Button(CMXVectorizeBar::IDC_BACK)->click();
    EXPECT_EQ(Count(v.m_pFrontList), 1);

    // Each step back centres the view on the point the trace stands at, for every data set
    // alike, without a history entry.
    const CMXVertex centre = m_pDataSet->m_mxPriorityList.m_mxViewWindow.GetCentre();
    const CMXVertex expected = Tool()->PixelToWorld(v.m_ptLast.x, v.m_ptLast.y);
    EXPECT_DOUBLE_EQ(centre.x, expected.x);
    EXPECT_DOUBLE_EQ(centre.y, expected.y);
    EXPECT_EQ(m_view.m_viewHistory.GetCount(), 0);

    // A guide click while waiting extends the side being traced.
    Click(1060, 1975);
    EXPECT_EQ(Count(v.m_pFrontList), 2);
}

TEST_F(ViewVectorize, BackgroundListFlipsOnlyOnAChangedChoice)
{
    ASSERT_TRUE(m_view.OnCommand(33082));
    auto* list = Tool()->ExistingBar()->findChild<QComboBox*>(QString::number(CMXVectorizeBar::IDC_BACKGROUND));
    ASSERT_NE(list, nullptr);
    CVectorizing& v = Tool()->Vectorizer();
    EXPECT_EQ(v.m_crBackground, 0xFFFFFFu);
    list->setCurrentIndex(1);
    EXPECT_EQ(v.m_crBackground, 0u);
    list->setCurrentIndex(1);
    EXPECT_EQ(v.m_crBackground, 0u);
    list->setCurrentIndex(0);
    EXPECT_EQ(v.m_crBackground, 0xFFFFFFu);
}
