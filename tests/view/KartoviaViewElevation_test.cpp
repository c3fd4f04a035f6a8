#include "../TempFolderTest.h"
#include "../Vector/EngineTestSupport.h"
#include "Control/EstProgressCtrl.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXProgressDlg.h"
#include "ImageEngine/MXLegendTable.h"
#include "ImageEngine/SDM.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXSelect.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MX3DViewDlg.h"
#include "view/MXViewHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class ElevationHost : public IMXViewHost
{
public:
    CSDM* ElevationModel() override { return &m_model; }
    const CMXLegendTable* ElevationLegend() override { return &m_legend; }
    CSDM m_model;
    CMXLegendTable m_legend;
};

// Contour lines of heights 50 .. 10 m from south to north crossing a 100 m square in the layer "ZD001",
// the square's outline with them, and a building without heights.
CMXVectorEngine* ContourDataSet()
{
    auto* dataSet = new CMXVectorEngine;
    CMXUserLayer* group = AddGroup(*dataSet, "g");
    CMXSystemLayer* contours = AddLayer(*dataSet, *group, "ZD001");
    CMXSystemLayer* buildings = AddLayer(*dataSet, *group, "B001");
    for (int k = 0; k <= 4; ++k) {
        auto* line = new CMXLine;
        line->m_nLayerId = contours->m_nLayerId;
        line->AddVertex(0, k * 25.0, 50.0 - 10 * k);
        line->AddVertex(100, k * 25.0, 50.0 - 10 * k);
        line->UpdateMBR();
        dataSet->AddEntity(line);
    }
    auto* building = new CMXLine;
    building->m_nLayerId = buildings->m_nLayerId;
    building->AddVertex(40, 30, 0);
    building->AddVertex(60, 45, 0);
    building->UpdateMBR();
    dataSet->AddEntity(building);
    dataSet->m_pszFilePath.clear();
    return dataSet;
}

} // namespace

TEST(KartoviaViewElevation, TheDEMCommandBuildsTheModelThatPaintingDrawsUnderTheMap)
{
    CKartoviaDoc doc;
    CMXVectorEngine* dataSet = ContourDataSet();
    doc.GetMapFileSet().Add(dataSet);
    dataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
    ElevationHost host;
    CKartoviaView view(&doc, &host);
    view.resize(200, 100);
    MXAppSettings().m_nDEMViewType = 0;
    MXAppSettings().m_bWhiteBackground = 1;

    ASSERT_TRUE(view.OnCommand(MX_ID_MAKE_DEM));
    EXPECT_EQ(view.m_nMode, MX_MODE_MAKE_DEM);
    ASSERT_EQ(host.m_model.m_bLoaded, 1) << host.m_model.GetLastError();
    // The model's extent is the contours' (the layer "ZD001"), to its edges: its cells tile
    // it with a node at the centre of each.
    const CMXMBR extent = host.m_model.GetMBR();
    EXPECT_EQ(extent.m_vtMin, CMXVertex(0, 0, 0));
    EXPECT_EQ(extent.m_vtMax, CMXVertex(100, 100, 0));
    EXPECT_DOUBLE_EQ(host.m_model.m_dOriginX, 0.5 * host.m_model.m_dCellSizeX);
    // The plane between the contours: 50 m at the south edge, 2 m lower every 5 m north.
    double z = 0.0;
    ASSERT_TRUE(CMXDEMRenderer::InterpolateHeight(host.m_model, 50, 50, z));
    EXPECT_NEAR(z, 30.0, 1e-6);

    view.OnDraw();
    const QImage& relief = view.m_dibBack.GetImage();
    // The slope falls to the north, away from the light: one grey, darker than flat, to
    // the contours' edges (pixels 0..99 across and down) and no further.
    const QRgb inside = relief.pixel(30, 70);
    EXPECT_EQ(qRed(inside), qGreen(inside));
    EXPECT_GT(qRed(inside), 76);
    EXPECT_LT(qRed(inside), 243);
    // (Contours run along rows 0, 25, 50 and 75.)
    for (const QPoint edge : {QPoint(0, 40), QPoint(99, 40), QPoint(30, 1), QPoint(30, 99), QPoint(99, 1)})
        EXPECT_EQ(relief.pixel(edge), inside) << edge.x() << ", " << edge.y();
    EXPECT_EQ(relief.pixel(100, 40), qRgb(255, 255, 255)) << "east of the grid: the white background";
    EXPECT_EQ(relief.pixel(150, 50), qRgb(255, 255, 255));

    // Legend colours, node by node: about one node per contour vertex (cells of 25 m, the
    // nodes 12.5 m in from the edges), and the nodes of its second row (35 m, at y 37.5)
    // fall in the one class; each node's cell reaches half a cell to either side.
    EXPECT_EQ(host.m_model.m_nRows, 4);
    host.m_legend.Add(CMXLegendItem(30, 40, "", 0x00FF00));
    MXAppSettings().m_nDEMViewType = 1;
    view.MarkStale();
    view.OnDraw();
    EXPECT_EQ(view.m_dibBack.GetImage().pixel(30, 65), qRgb(0, 255, 0));
    EXPECT_EQ(view.m_dibBack.GetImage().pixel(30, 95), qRgb(255, 255, 255)); // 45 m: no class
    MXAppSettings().m_nDEMViewType = 0;
}

namespace {

class DEMCreate : public CTempFolderTest
{
protected:
    DEMCreate() : CTempFolderTest("kv_demcreate_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        CMXVectorEngine* dataSet = ContourDataSet();
        dataSet->m_pszFilePath = (m_dir / "map.zrm").string();
        m_doc.GetMapFileSet().Add(dataSet);
        MXAppSettings().m_nDEMViewType = 0;
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const auto& line : m_recorder.m_arrCommand)
            lines.push_back(line.text);
        return lines;
    }

    CMXFrameServicesRecorder m_recorder;
    CMXScriptedPrompts m_prompts;
    CKartoviaDoc m_doc;
    ElevationHost m_host;
};

const char* const kStarted = "DEM 생성 - 레이어 ZD001의 범위에서 높이값 10개로 DEM을 만들고 있습니다. "
                             "진행 창의 Cancel로 멈출 수 있습니다.";

} // namespace

// The operator presses Cancel as soon as the progress window shows: nothing is built,
// no file is written, and the result window says so.
TEST_F(DEMCreate, CancelAtTheFirstStepLeavesNoModelAndNoFile)
{
    CKartoviaView view(&m_doc, &m_host);
    view.resize(200, 100);
    int nPosAtCancel = -1;
    QTimer clicker;
    clicker.setInterval(0);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<CMXProgressDlg*>(window); dialog && dialog->isVisible()) {
                nPosAtCancel = dialog->ProgressCtrl()->GetPos();
                QTest::mouseClick(MXFindControl<QPushButton>(dialog, MX_IDCANCEL), Qt::LeftButton);
                clicker.stop();
            }
    });
    clicker.start();
    ASSERT_TRUE(view.OnCommand(MX_ID_MAKE_DEM));
    clicker.stop();
    EXPECT_EQ(nPosAtCancel, 0);
    EXPECT_EQ(m_host.m_model.m_bLoaded, 0);
    EXPECT_EQ(m_host.m_model.m_pHeights, nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "map.sdm"));
    EXPECT_FALSE(CMXProgressDlg::IsAnyRunning());
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{kStarted, "DEM 생성 - 취소하였습니다. DEM도 .sdm 파일도 만들지 않았습니다."}));
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << "Cancel needs no message box";
}

// Built to the end, the closing line names the file and the model's size, and the file
// holds that model.
TEST_F(DEMCreate, TheClosingLineNamesTheFileAndTheModelsSize)
{
    CKartoviaView view(&m_doc, &m_host);
    view.resize(200, 100);
    ASSERT_TRUE(view.OnCommand(MX_ID_MAKE_DEM));
    ASSERT_EQ(m_host.m_model.m_bLoaded, 1) << m_host.m_model.GetLastError();
    const std::string path = (m_dir / "map.sdm").string();
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{kStarted, "DEM 생성 - 격자 4 x 4 (셀 25.00 x 25.00 m)의 DEM을 만들어 " + path +
                                                      " 파일에 저장하였습니다."}));
    CSDM saved;
    ASSERT_EQ(saved.SDMOpen(path.c_str()), MX_SDM_OK) << saved.GetLastError();
    EXPECT_EQ(saved.m_nColumns, 4);
    EXPECT_EQ(saved.m_nRows, 4);
    EXPECT_EQ(saved.GetMBR().m_vtMax, CMXVertex(100, 100, 0));

    // A map never saved has no place for the file: the model is built all the same.
    m_doc.GetActiveVectorEngine()->m_pszFilePath.clear();
    m_recorder.m_arrCommand.clear();
    ASSERT_TRUE(view.OnCommand(MX_ID_MAKE_DEM));
    EXPECT_EQ(m_host.m_model.m_bLoaded, 1);
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[1], "DEM 생성 - 격자 4 x 4 (셀 25.00 x 25.00 m)의 DEM을 만들었습니다. "
                          "작업중인 파일이 저장된 적이 없어 .sdm 파일은 만들지 않았습니다.");
}

// A map without heights enough for a model is refused before the build starts: no
// progress window, no "만들고 있습니다" line, the reason in the result window and a box.
TEST_F(DEMCreate, TooFewHeightsAreRefusedBeforeTheBuildStarts)
{
    const struct
    {
        const char* name;
        int nContoursKept; // contour lines that keep their heights (2 vertices each)
        std::string told;
    } cases[] = {
        // The heights taken away stay away for the next case.
        {"two heights", 1,
         "레이어 ZD001의 범위에 높이값이 2개뿐이라 DEM을 만들지 않았습니다. 높이값이 3개 이상 있어야 합니다."},
        {"no heights", 0, "레이어 ZD001의 범위에 높이값을 가진 점이나 선이 없어 DEM을 만들지 않았습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int nKept = 0;
        for (CMXEntity* entity : m_doc.GetActiveVectorEngine()->FindSystemLayerByName("ZD001")->m_mxEntityList) {
            CMXVertexList& vertices = static_cast<CMXLine*>(entity)->m_mxVertices;
            if (nKept++ < c.nContoursKept)
                continue;
            for (int i = 0; i < vertices.m_nCount; ++i)
                vertices.m_arrVertex[i].z = 0.0;
        }
        m_recorder.m_arrCommand.clear();
        m_prompts.Clear();
        CKartoviaView view(&m_doc, &m_host);
        view.resize(200, 100);
        bool bProgressShown = false;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] { bProgressShown |= CMXProgressDlg::IsAnyRunning(); });
        watcher.start();
        ASSERT_TRUE(view.OnCommand(MX_ID_MAKE_DEM));
        watcher.stop();
        EXPECT_FALSE(bProgressShown);
        EXPECT_EQ(Lines(), std::vector<std::string>{"DEM 생성 - " + c.told});
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{c.told});
        EXPECT_EQ(m_host.m_model.m_bLoaded, 0);
        EXPECT_FALSE(std::filesystem::exists(m_dir / "map.sdm"));
        EXPECT_EQ(view.m_nMode, MX_MODE_NONE);
    }
}

// A map opened by a path relative to the program's folder: the closing line names the
// model's file by its whole path.
TEST_F(DEMCreate, TheClosingLineNamesTheWholePathOfAMapOpenedByARelativePath)
{
    const std::filesystem::path relative =
        std::filesystem::relative(m_dir / "map.zrm", std::filesystem::current_path());
    ASSERT_TRUE(relative.is_relative());
    m_doc.GetActiveVectorEngine()->m_pszFilePath = relative.string();
    CKartoviaView view(&m_doc, &m_host);
    view.resize(200, 100);
    ASSERT_TRUE(view.OnCommand(MX_ID_MAKE_DEM));
    ASSERT_EQ(m_host.m_model.m_bLoaded, 1) << m_host.m_model.GetLastError();
    const std::string whole = (m_dir / "map.sdm").lexically_normal().string();
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[1],
              "DEM 생성 - 격자 4 x 4 (셀 25.00 x 25.00 m)의 DEM을 만들어 " + whole + " 파일에 저장하였습니다.");
    EXPECT_TRUE(std::filesystem::exists(whole));
}

TEST(KartoviaViewElevation, TheThreeDViewOpensOnTheSecondCornerWithTheEntitiesInside)
{
    CKartoviaDoc doc;
    doc.GetMapFileSet().Add(ContourDataSet());
    doc.GetActiveVectorEngine()->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
    ElevationHost host;
    CKartoviaView view(&doc, &host);
    view.resize(200, 100);

    ASSERT_TRUE(view.OnCommand(MX_ID_VIEW_3D));
    EXPECT_EQ(view.m_nMode, MX_MODE_VIEW_3D_RECTANGLE);
    view.DispatchClick(CMXVertex(-10, 20, 0), false, false);
    int nEntities = -1;
    CMXMBR extent;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CMX3DViewDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        nEntities = dialog->m_pSelect ? dialog->m_pSelect->m_listSelected.GetCount() : -1;
        extent = dialog->m_mbrExtent;
        dialog->reject();
    });
    view.DispatchClick(CMXVertex(110, 55, 0), false, false);
    EXPECT_EQ(nEntities, 3); // the contours at 25 and 50 m and the building
    EXPECT_EQ(extent.m_vtMin, CMXVertex(-10, 20, 0));
    EXPECT_EQ(extent.m_vtMax, CMXVertex(110, 55, 0));
    EXPECT_EQ(view.m_nMode, MX_MODE_VIEW_3D_RECTANGLE); // the next two clicks open it again
}
