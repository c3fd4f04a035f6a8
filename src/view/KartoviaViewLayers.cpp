// The view's layer command: the layer configuration dialog.
#include "Control/MXDialogUtil.h"
#include "Dialog/SettingLayer.h"
#include "Platform/UserMessages.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "view/KartoviaView.h"

// Runs the layer dialog on the document's map files, then brings the frame's layer controls and
// the view up to date, whether or not the dialog was confirmed.
void CKartoviaView::OnLayerSetting()
{
    EndCurrentTool();
    if (!m_pDoc)
        return;
    CMXMapFileSet& fileSet = m_pDoc->GetMapFileSet();
    auto* frame = dynamic_cast<IMXUserMessageTarget*>(MXMainWindow());
    CSettingLayer dialog(this);
    dialog.m_pMapFileSet = &fileSet;
    dialog.m_pFrame = frame;
    dialog.m_pUndoManager = &m_pDoc->GetUndoManager();
    dialog.m_pDBEngines = &m_pDoc->GetDBEngines();
    dialog.DoModal();
    // The active data set is read after the dialog closes, so the message carries the layer list
    // of the one active by then.
    if (CMXVectorEngine* active = fileSet.GetActive()) {
        if (frame) {
            frame->HandleUserMessage(UWM_MX_UPDATE_LAYER_CONTROLS,
                                     reinterpret_cast<std::uintptr_t>(&active->m_mxUserLayerList), 0);
            if (dialog.m_bActiveLayerChanged)
                frame->HandleUserMessage(UWM_MX_SYNC_ACTIVE_LAYER, 0, 0);
        }
    }
    MarkStale();
    Invalidate();
}
