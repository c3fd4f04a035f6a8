// The view's elevation commands: the elevation model built from the active data set,
// the 3D view of a rectangle of the map, the 3D Viewer of the active layer, and the model
// drawn under the vectors.
#include "Control/MXOperationProgressDlg.h"
#include "ImageEngine/SDM.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Utility/ui/MXOpenGLWnd.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MX3DViewDlg.h"
#include "view/MXViewHost.h"
#include "view/MXViewer3DDlg.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The boundary of the model: the line entities of the first of these layers that holds
// entities.
constexpr const char* kBoundaryLayers[] = {"ZD001", "7334", "H001"};

// The model's area and, for the result window, what it is.
CMXMBR ModelArea(const CMXVectorEngine& dataSet, std::string& description)
{
    for (const char* name : kBoundaryLayers) {
        const CMXSystemLayer* layer = dataSet.FindSystemLayerByName(name);
        if (!layer || layer->m_mxEntityList.GetCount() == 0)
            continue;
        CMXMBR area;
        for (const CMXEntity* entity : layer->m_mxEntityList)
            if (entity && entity->GetType() == MX_ENTITY_LINE)
                area.Union(entity->m_mxMBR);
        description = std::string("레이어 ") + name + "의 범위";
        return area;
    }
    description = "작업중인 파일 전체";
    return dataSet.m_mxMBR;
}

// The model's file: the data set's path with its extension replaced; empty for a data
// set that has never been saved.
std::string ModelPathOf(const CMXVectorEngine& dataSet)
{
    std::error_code error;
    // Whole, so that the closing line names the file wherever the program was started.
    const std::filesystem::path whole = std::filesystem::absolute(dataSet.m_pszFilePath, error);
    std::string path =
        dataSet.m_pszFilePath.empty() || error ? dataSet.m_pszFilePath : whole.lexically_normal().string();
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    return path.empty() ? path : path + ".sdm";
}

// "격자 500 x 400 (셀 2.00 x 2.00 m)".
std::string GridSizeText(const CSDM& model)
{
    char cells[64];
    std::snprintf(cells, sizeof cells, "%.2f x %.2f", model.m_dCellSizeX, model.m_dCellSizeY);
    return "격자 " + std::to_string(model.m_nColumns) + " x " + std::to_string(model.m_nRows) + " (셀 " + cells + " m)";
}

} // namespace

void CKartoviaView::OnMakeDEM()
{
    EndCurrentTool();
    m_nMode = MX_MODE_MAKE_DEM;
    CSDM* model = Host().ElevationModel();
    CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!model || !dataSet)
        return;
    model->Init();
    // The model that was shown is gone whatever the build does.
    MarkStale();
    Invalidate();
    Host().RedrawIndex();
    const std::string path = ModelPathOf(*dataSet);
    model->SetDEMPath(path.empty() ? nullptr : path.c_str());
    for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                model->EntityAdd(entity);
    std::string areaText;
    const std::string name = "DEM 생성 - ";
    if (model->SetValues(ModelArea(*dataSet, areaText)) == MX_SDM_FAILED) {
        m_nMode = MX_MODE_NONE;
        SayCommandLine(name + "DEM을 만들 영역(" + areaText + ")이 비어 있어 DEM을 만들지 않았습니다.", true);
        MXMessageBox(model->GetLastError());
        return;
    }
    // A build that cannot give a model is refused before it starts.
    if (const std::size_t nHeights = model->GetInputCountInArea(); nHeights < 3) {
        m_nMode = MX_MODE_NONE;
        const std::string why = nHeights == 0
                                    ? areaText + "에 높이값을 가진 점이나 선이 없어 DEM을 만들지 않았습니다."
                                    : areaText + "에 높이값이 " + std::to_string(nHeights) +
                                          "개뿐이라 DEM을 만들지 않았습니다. 높이값이 3개 이상 있어야 합니다.";
        model->Init();
        SayCommandLine(name + why, true);
        MXMessageBox(why);
        return;
    }
    SayCommandLine(name + areaText + "에서 높이값 " + std::to_string(model->GetInputCount()) +
                   "개로 DEM을 만들고 있습니다. 진행 창의 Cancel로 멈출 수 있습니다.");
    CMXOperationProgressDlg progress(this);
    progress.SetCaption("DEM");
    const short nResult = model->MakeDEMData(&progress);
    if (model->m_bLoaded) {
        // The model is the data set's: it goes when the data set leaves the map.
        model->m_pBuiltFrom = dataSet;
        // A model made here is coloured by the same legend as one opened from a grid file.
        Host().LoadElevationLegend();
    }
    MarkStale();
    Invalidate();
    Host().RedrawIndex();
    if (nResult == MX_SDM_OK && !path.empty()) {
        SayCommandLine(name + GridSizeText(*model) + "의 DEM을 만들어 " + path + " 파일에 저장하였습니다.");
    } else if (nResult == MX_SDM_OK) {
        SayCommandLine(name + GridSizeText(*model) +
                       "의 DEM을 만들었습니다. 작업중인 파일이 저장된 적이 없어 .sdm 파일은 만들지 않았습니다.");
    } else if (model->WasCancelled()) {
        SayCommandLine(name + "취소하였습니다. DEM도 .sdm 파일도 만들지 않았습니다.");
    } else if (model->m_bLoaded) {
        SayCommandLine(name + GridSizeText(*model) + "의 DEM을 만들었으나 " + path + " 파일에 저장하지 못했습니다.",
                       true);
        MXMessageBox(model->GetLastError());
    } else {
        SayCommandLine(name + "DEM을 만들지 못했습니다. " + model->GetLastError(), true);
        MXMessageBox(model->GetLastError());
    }
}

void CKartoviaView::On3DView()
{
    EndCurrentTool();
    m_nMode = MX_MODE_VIEW_3D_RECTANGLE;
    m_nBoxClicks = 0;
    UpdateCursor();
}

void CKartoviaView::View3DClick(const CMXVertex& point)
{
    if (++m_nBoxClicks == 1) {
        m_vtBoxFirst = m_vtClick = m_vtRubber = point;
        return;
    }
    m_nBoxClicks = 0;
    if (!m_pDoc)
        return;
    CMXSelect select;
    select.m_pMapFileSet = &m_pDoc->GetMapFileSet();
    select.SetAllFiles(true);
    select.m_nSelectState = MX_SELECT_PICKING;
    select.SetShape(&m_draw, 2);
    CMXMBR rectangle;
    rectangle.SetFromVertices(m_vtBoxFirst, point);
    rectangle.m_vtMin.z = rectangle.m_vtMax.z = 0.0;
    select.SelectByRectangle(rectangle, m_pDoc->GetActiveVectorEngine());
    CMX3DViewDlg dialog(this);
    dialog.m_pSelect = &select;
    dialog.m_mbrExtent = rectangle;
    MarkStale();
    Invalidate();
    dialog.DoModal();
}

void CKartoviaView::DrawElevation(QImage& image, const QRect& area)
{
    CSDM* model = Host().ElevationModel();
    // A model being built (the progress window lets the view repaint) is not drawn half made.
    if (!model || !model->m_bLoaded || !model->m_pHeights)
        return;
    m_demRenderer.m_pDEM = model;
    if (MXAppSettings().m_nDEMViewType == 1) {
        if (const CMXLegendTable* legend = Host().ElevationLegend())
            m_demRenderer.DrawLegendCells(image, m_draw, area, *legend);
    } else {
        m_demRenderer.DrawRelief(image, m_draw, area);
    }
}

CMXSystemLayer* CKartoviaView::ActiveLayer() const
{
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    return active ? active->FindSystemLayerById(active->m_nActiveLayerId) : nullptr;
}

void CKartoviaView::OnViewer3D()
{
    CMXSystemLayer* layer = ActiveLayer();
    if (!layer)
        return;
    if (!CMXOpenGLWnd::IsAvailable()) {
        MXMessageBox("OpenGL을 사용할 수 없어 3D Viewer를 열 수 없습니다.");
        return;
    }
    // The viewer starts from the part of the map the view shows.
    SyncTransform();
    CMXViewer3DDlg dialog(this);
    dialog.SetLayer(layer, m_draw.m_mbrWorld);
    dialog.SetBackgroundColor(MXIsWhiteBackground() ? 0xFFFFFFu : 0x000000u);
    dialog.DoModal();
}
