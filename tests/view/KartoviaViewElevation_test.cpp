#include "../Vector/EngineTestSupport.h"
#include "ImageEngine/MXLegendTable.h"
#include "ImageEngine/SDM.h"
#include "Platform/MXAppSettings.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXSelect.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MX3DViewDlg.h"
#include "view/MXViewHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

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
    // The first node at the area's corner; the extent is the cells around the nodes.
    EXPECT_DOUBLE_EQ(host.m_model.m_dOriginX, 0.0);
    EXPECT_DOUBLE_EQ(host.m_model.GetMBR().m_vtMin.x, -0.5 * host.m_model.m_dCellSizeX);
    // The plane between the contours: 50 m at the south edge, 2 m lower every 5 m north.
    double z = 0.0;
    ASSERT_TRUE(CMXDEMRenderer::InterpolateHeight(host.m_model, 50, 50, z));
    EXPECT_NEAR(z, 30.0, 1e-6);

    view.OnDraw();
    const QImage& relief = view.m_dibBack.GetImage();
    // The slope falls to the north, away from the light: one grey, darker than flat.
    const QRgb inside = relief.pixel(30, 70);
    EXPECT_EQ(qRed(inside), qGreen(inside));
    EXPECT_GT(qRed(inside), 76);
    EXPECT_LT(qRed(inside), 243);
    EXPECT_EQ(relief.pixel(150, 50), qRgb(255, 255, 255)) << "east of the grid: the white background";

    // Legend colours, node by node: the built grid has about one node per contour vertex
    // (cells of 31.6 m), and the nodes of its second row (37.4 m, at y 31.6) fall in the one
    // class; each node's cell reaches half a cell to either side (y 35 is on that row).
    EXPECT_EQ(host.m_model.m_nRows, 4);
    host.m_legend.Add(CMXLegendItem(35, 40, "", 0x00FF00));
    MXAppSettings().m_nDEMViewType = 1;
    view.MarkStale();
    view.OnDraw();
    EXPECT_EQ(view.m_dibBack.GetImage().pixel(30, 65), qRgb(0, 255, 0));
    EXPECT_EQ(view.m_dibBack.GetImage().pixel(30, 95), qRgb(255, 255, 255)); // 50 m: no class
    MXAppSettings().m_nDEMViewType = 0;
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
