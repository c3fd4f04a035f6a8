// The map view's coordinate commands: the whole map transformed into a new file (by the
// transformation's own parameter dialog, or between the national systems) and the GPS
// receiver, whose stored positions the view adds to the map.
#include "Control/MXDialogUtil.h"
#include "GPS/MXGpsTarget.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Utility/MXMapTransformRun.h"
#include "Utility/MXTransformationClient.h"
#include "Utility/ui/MXGpsReceiverDlg.h"
#include "Utility/ui/MXMapTransformDlg.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

namespace {

constexpr int MX_ID_TRANSFORM_MAP = 33149;
constexpr int MX_ID_RECEIVE_GPS = 33153;
constexpr int MX_ID_NATIONAL_TRANSFORM = 33207;

} // namespace

bool CKartoviaView::OnTransformCommand(int id)
{
    switch (id) {
    case MX_ID_TRANSFORM_MAP:
        OnTransformMap();
        return true;
    case MX_ID_NATIONAL_TRANSFORM: {
        if (!m_pDoc)
            return true;
        CMXMapTransformDlg dialog(MXMainWindow());
        dialog.SetDocument(&m_pDoc->GetMapFileSet(), &m_pDoc->GetDBEngines());
        dialog.DoModal();
        return true;
    }
    case MX_ID_RECEIVE_GPS:
        OnReceiveGps();
        return true;
    default:
        return false;
    }
}

void CKartoviaView::OnTransformMap()
{
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active) {
        MXMessageBox("작업중인 파일이 존재하지 않습니다.");
        return;
    }
    CMXTransformationClient transformation;
    if (!transformation.CreateInstance()) {
        MXMessageBox("프로그램 실행에 필요한 요소를 초기화 할 수 없습니다.", std::string(), MXPromptIcon::Warning);
        return;
    }
    if (transformation.SetParameterDialog() != S_OK)
        return;
    // The new map is offered in the format of the open one where a transformed map is
    // written in it, else as a ZRM map.
    std::string extension = MXPathExtension(active->m_pszFilePath);
    if (!MXIsMapTransformFormat(extension))
        extension = "zrm";
    const std::string name = CMXCommonUtil::GetPathPart(active->m_pszFilePath, MX_PATH_FILENAME);
    const std::string filter = "Map Files(*." + extension + ")|*." + extension + "|";
    MXSaveTransformedMap(MXMainWindow(), *transformation.Get(), m_pDoc->GetMapFileSet(), m_pDoc->GetDBEngines(),
                         extension.c_str(), name.empty() ? std::string() : name + "." + extension, filter);
}

void CKartoviaView::OnReceiveGps()
{
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!m_pGpsDlg) {
        m_pGpsDlg = new CMXGpsReceiverDlg(this);
        m_pGpsDlg->setWindowFlag(Qt::Dialog);
        m_pGpsDlg->SetStoreHandler([this](int nId, double x, double y) { StoreGpsPosition(nId, x, y); });
    }
    // The layers and the text style the positions go to are made with the first stored
    // position: opening the receiver and closing it again leaves the map as it was.
    if (active)
        m_nGpsDataSetId = active->m_nDataSetId;
    ShowBesideTarget(m_pGpsDlg);
}

void CKartoviaView::StoreGpsPosition(int nId, double x, double y)
{
    if (!HoldOutsideInput([this, nId, x, y] { AddGpsPosition(nId, x, y); }))
        AddGpsPosition(nId, x, y);
}

void CKartoviaView::AddGpsPosition(int nId, double x, double y)
{
    if (!m_pDoc)
        return;
    // The data set the command was given for, or the active one when that has gone.
    CMXVectorEngine* dataSet = m_pDoc->GetMapFileSet().FindById(m_nGpsDataSetId);
    if (!dataSet)
        dataSet = m_pDoc->GetActiveVectorEngine();
    if (!dataSet)
        return;
    const bool bMade = MXEnsureGpsTarget(*dataSet);
    if (MXAddGpsPosition(*dataSet, nId, x, y) == 0)
        return;
    if (bMade)
        Host().UpdateLayerControls(dataSet);
    Host().UpdateModifiedMark();
    MarkStale();
    Invalidate();
}
