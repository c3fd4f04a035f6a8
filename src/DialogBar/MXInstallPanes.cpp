/*
 * Supplies the frame with its index and entity-information panes and with the layer docking bar,
 * and wires each to the frame through callbacks. The panes are built later, by factories the frame
 * calls with itself as argument, while the layer bar is built at once inside a dock. Requests from
 * the bars go to the frame itself or are passed on to the view of each map window. The callbacks
 * hold the frame by reference, so the frame must outlive the bars.
 */
#include "DialogBar/MXInstallPanes.h"

#include "Dialog/MXIndexLayerViewDlg.h"
#include "DialogBar/MXIndexDlgBar.h"
#include "DialogBar/MXLayerDlgBar.h"
#include "Platform/UserMessages.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Xtreme/XTPEntityInfoDlg.h"
#include "app/ChildFrame.h"
#include "app/KartoviaDoc.h"
#include "app/MXFrameLayout.h"
#include "app/MainFrame.h"

#include <QDockWidget>

namespace {

// Every map window's view draws its map again: they all show the data sets' windows.
void SendToViews(CMainFrame& frame, int id, std::uintptr_t wParam, std::intptr_t lParam)
{
    for (CChildFrame* child : frame.ChildFrames())
        if (auto* view = dynamic_cast<IMXUserMessageTarget*>(child->View()))
            view->HandleUserMessage(id, wParam, lParam);
}

} // namespace

void MXInstallInformationPanes()
{
    CMXIndexDlgBar::SetLayerViewDialog([](QWidget* parent, CMXMapFileSet& fileSet) {
        CMXIndexLayerViewDlg dialog(parent);
        dialog.m_pMapFileSet = &fileSet;
        dialog.DoModal();
    });
    CMainFrame::SetPaneFactory(MX_PANE_INDEX, [](CMainFrame& frame) -> QWidget* {
        auto* bar = new CMXIndexDlgBar;
        // The capture refers to the frame object itself, so it stays valid after the factory has
        // returned.
        bar->m_fnIsDocumentOpen = [&frame] { return frame.GetOpenDocument() != nullptr; };
        bar->m_fnRefreshView = [&frame] { SendToViews(frame, UWM_MX_REFRESH_VIEW, 1, 0); };
        bar->SetMapFileSet(frame.GetMapFileSet());
        bar->SetElevationModel(&frame.ElevationModel());
        bar->SetImageEngine(&frame.ImgEngine());
        return bar;
    });
    CMainFrame::SetPaneFactory(MX_PANE_ENTITY_INFO, [](CMainFrame& frame) -> QWidget* {
        auto* pane = new CXTPEntityInfoDlg;
        pane->OnMapFileSetChanged(frame.GetMapFileSet());
        return pane;
    });
}

void MXAttachLayerDlgBar(CMainFrame& frame)
{
    // The dock belongs to the frame and the bar to the dock, so Qt deletes both with the frame.
    auto* dock = new QDockWidget("Layer Bar", &frame);
    dock->setObjectName("LayerBar");
    auto* bar = new CMXLayerDlgBar(dock);
    dock->setWidget(bar);
    frame.addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->hide();
    bar->m_fnRedrawMap = [&frame] { frame.HandleUserMessage(UWM_MX_REDRAW_VIEW, 1, 0); };
    bar->m_fnActiveLayerChanged = [&frame](CMXSystemLayer* layer) {
        frame.HandleUserMessage(UWM_MX_SET_DRAW_ATTRIBUTE, 15, reinterpret_cast<std::intptr_t>(layer));
    };
    bar->m_fnLayersChanged = [&frame](CMXVectorEngine* dataSet) {
        frame.UpdateLayerControls(&dataSet->m_mxUserLayerList, 0);
    };
    bar->m_fnDataSetActivated = [&frame](CMXVectorEngine* dataSet) {
        frame.UpdateSymbolDialogs(dataSet);
        frame.OnDataSetActivated(dataSet);
        SendToViews(frame, UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    };
    bar->m_fnRestartSelection = [&frame] { SendToViews(frame, UWM_MX_CLEAR_SELECTION, 0, 0); };
    // The stores are looked up at each call, because their addresses belong to whichever document
    // is open then; without a document the result is a default-constructed set.
    bar->m_fnStores = [&frame] {
        CKartoviaDoc* document = frame.GetOpenDocument();
        return document ? MXLayerModifyStores{&document->GetDBEngines(), &document->GetUndoManager()}
                        : MXLayerModifyStores();
    };
    // Fills the bar at once if a file set already exists; with null it runs Reset and stays empty.
    bar->OnMapFileSetChanged(frame.GetMapFileSet());
}
