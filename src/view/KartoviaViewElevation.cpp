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

namespace {

// The boundary of the model: the line entities of the first of these layers that holds
// entities.
constexpr const char* kBoundaryLayers[] = {"ZD001", "7334", "H001"};

CMXMBR ModelArea(const CMXVectorEngine& dataSet)
{
    for (const char* name : kBoundaryLayers) {
        const CMXSystemLayer* layer = dataSet.FindSystemLayerByName(name);
        if (!layer || layer->m_mxEntityList.GetCount() == 0)
            continue;
        CMXMBR area;
        for (const CMXEntity* entity : layer->m_mxEntityList)
            if (entity && entity->GetType() == MX_ENTITY_LINE)
                area.Union(entity->m_mxMBR);
        return area;
    }
    return dataSet.m_mxMBR;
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
    std::string path = dataSet->m_pszFilePath;
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    model->SetDEMPath(path.empty() ? nullptr : (path + ".sdm").c_str());
    for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                model->EntityAdd(entity);
    if (model->SetValues(ModelArea(*dataSet)) == MX_SDM_FAILED) {
        m_nMode = MX_MODE_NONE;
        MXMessageBox(model->GetLastError());
        return;
    }
    CMXOperationProgressDlg progress(this);
    progress.SetCaption("DEM");
    if (model->MakeDEMData(&progress) != MX_SDM_OK)
        MXMessageBox(model->GetLastError());
    if (model->m_bLoaded) {
        MarkStale();
        Invalidate();
        Host().RedrawIndex();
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
    if (!model || !model->m_pHeights)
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
