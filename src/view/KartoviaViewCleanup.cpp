// The view's clean-up checks: polygon making from line work, the duplicate check and the
// polygon filter, the short-line check, the layer composition and the crossing entities.
#include "Control/MXOperationProgressDlg.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/Prompt.h"
#include "Utility/MXCrossEntities.h"
#include "Utility/MXMakePolygonTool.h"
#include "Utility/ui/MXCleanupDlgs.h"
#include "Vector/Edit/MXHeldEntities.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Edit/MXSnap.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXLinkedEntities.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

// Runs the clean-up commands and keeps the view's picks valid when entities leave the map. Most
// commands are modal and finish inside OnCleanupCommand; polygon making keeps a tool and a mode,
// and OnRunMakePolygon does its work later. The second half guards against held pointers to
// entities that are gone: m_nLeavingSeen remembers the last count of leaving objects,
// RecheckHeldEntities compares it with the current one, and OnDataSetLeaving handles a whole data
// set at once. Both drop picks through DropUnlinkedPicks.
constexpr int MX_ID_SHORT_LINES = 30806;
constexpr int MX_ID_MAKE_POLYGON = 30807;
constexpr int MX_ID_DUPLICATE_CHECK = 30808;
constexpr int MX_ID_LAYER_COMPOSITION = 30811;
constexpr int MX_ID_POLYGON_FILTER = 33102;
constexpr int MX_ID_CROSS_ENTITY = 33144;
constexpr int MX_ID_INTERSECT_ENTITY = 33156;

// The modal dialogs on the active data set and the document's history.
template <class Dialog> bool RunDataSetDialog(CKartoviaView& view, CKartoviaDoc* pDoc)
{
    view.EndCurrentTool();
    CMXVectorEngine* active = pDoc ? pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return false;
    Dialog dialog(&view);
    dialog.m_pDataSet = active;
    dialog.m_pUndoManager = &pDoc->GetUndoManager();
    dialog.exec();
    // True means that the dialog was shown, not that it changed something; callers that redraw on
    // it do so after a cancel too.
    return true;
}

} // namespace

bool CKartoviaView::OnCleanupCommand(int id)
{
    switch (id) {
    case MX_ID_MAKE_POLYGON:
        OnMakePolygon();
        return true;
    case MX_ID_DUPLICATE_CHECK:
        RunDataSetDialog<CMXDuplicateCheckDlg>(*this, m_pDoc);
        return true;
    case MX_ID_POLYGON_FILTER:
        if (RunDataSetDialog<CMXPolygonFilterDlg>(*this, m_pDoc)) {
            MarkStale();
            Invalidate();
        }
        return true;
    case MX_ID_SHORT_LINES:
        if (RunDataSetDialog<CMXShortestDlg>(*this, m_pDoc)) {
            MarkStale();
            Invalidate();
        }
        return true;
    case MX_ID_LAYER_COMPOSITION: {
        EndCurrentTool();
        CMXLayerCompositionDlg dialog(this);
        dialog.Fill(m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr);
        dialog.exec();
        return true;
    }
    case MX_ID_CROSS_ENTITY:
    case MX_ID_INTERSECT_ENTITY:
        OnCrossEntity(id == MX_ID_CROSS_ENTITY);
        return true;
    default:
        // Ids not handled here go on to the network commands, whose answer becomes this method's
        // answer; the update method passes them on in the same way.
        return OnNetworkCommand(id);
    }
}

bool CKartoviaView::OnUpdateCleanupCommand(int id, bool& bEnabled, bool& bChecked)
{
    switch (id) {
    case MX_ID_MAKE_POLYGON:
    case MX_ID_DUPLICATE_CHECK:
    case MX_ID_POLYGON_FILTER:
    case MX_ID_SHORT_LINES:
    case MX_ID_LAYER_COMPOSITION:
    case MX_ID_CROSS_ENTITY:
    case MX_ID_INTERSECT_ENTITY:
        bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
        // Only polygon making keeps a mode of its own, so it alone can show as checked; the other
        // commands here are over when their dialog closes.
        bChecked = id == MX_ID_MAKE_POLYGON && m_nMode == MX_MODE_MAKE_POLYGON;
        return true;
    default:
        return OnUpdateNetworkCommand(id, bEnabled, bChecked);
    }
}

void CKartoviaView::OnMakePolygon()
{
    EndCurrentTool();
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return;
    auto tool = std::make_unique<CMXMakePolygonTool>();
    tool->Init(active, &m_pDoc->GetUndoManager());
    tool->m_pDialog = Host().ShowMakePolygon(active, &m_pDoc->GetUndoManager());
    // Leaving before SetTool lets the local pointer free the tool, and neither mode nor selection
    // has been changed yet.
    if (!tool->m_pDialog)
        return;
    SetTool(MXToolSlot::MakePolygon, std::move(tool));
    m_nMode = MX_MODE_MAKE_POLYGON;
    CMXSelect& select = m_pDoc->GetSelect();
    select.SetAllFiles(false);
    select.m_nSelectState = MX_SELECT_PICKING;
    UpdateCursor();
}

std::intptr_t CKartoviaView::OnRunMakePolygon()
{
    auto* tool = dynamic_cast<CMXMakePolygonTool*>(Tool(MXToolSlot::MakePolygon));
    if (!tool || m_nMode != MX_MODE_MAKE_POLYGON || !m_pDoc)
        return MX_TOOL_DONE;
    const short nResult = tool->Run();
    // Looked at apart from the result, so the layer controls learn of a new layer even when Run
    // does not report a change.
    if (tool->m_bLayerMade)
        Host().UpdateLayerControls(m_pDoc->GetActiveVectorEngine());
    if (nResult == MX_TOOL_CHANGED)
        MarkStale();
    m_pDoc->GetSelect().Restart();
    Invalidate();
    return nResult;
}

void CKartoviaView::OnCrossEntity(bool bMake)
{
    EndCurrentTool();
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return;
    CMXMakeCrossEntityDlg dialog(this);
    dialog.SetVectorEngine(active);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Counting only reads the chosen layers and ends here; the target layer and the edit history
    // are used only when entities are made.
    if (!bMake) {
        char text[64];
        std::snprintf(text, sizeof text, "Intersected Polygon Count = %d",
                      MXCountIntersectedPolygons(dialog.m_arrSources, dialog.m_arrReferences));
        MXMessageBox(text);
        return;
    }
    CMXOperationProgressDlg progress(this);
    if (MXMakeCrossEntities(*active, &m_pDoc->GetUndoManager(), dialog.m_nEntityType, dialog.m_arrSources,
                            dialog.m_arrReferences, *dialog.m_pTarget, MXAppSettings().Setting_DecimalPlace,
                            progress) > 0) {
        MarkStale();
        Invalidate();
    }
}

void CKartoviaView::RecheckHeldEntities()
{
    // Not while a tool or a dialog's run is at work: a prompt it shows lets the view
    // paint, and its own half-done step must stay as it is.
    const unsigned nLeaving = MXObjectsLeavingCount();
    // The count is not stored when a tool call blocks the check, so nothing is lost: with 4 seen
    // and 6 now, the first call after the tool returns still finds a difference and does the work.
    if (nLeaving == m_nLeavingSeen || !m_pDoc || m_nToolCalls > 0)
        return;
    // Stored before the test for held picks: with nothing held, these departures need no later
    // look.
    m_nLeavingSeen = nLeaving;
    if (!HoldsPicks())
        return;
    // The linked set costs a walk over the map: only when something is held.
    DropUnlinkedPicks(CMXLinkedEntities(m_pDoc->GetMapFileSet()));
}

std::vector<IMXHeldEntities*> CKartoviaView::PickHolders() const
{
    std::vector<IMXHeldEntities*> holders;
    auto collect = [&holders](CMXTool* tool) {
        if (auto* holder = dynamic_cast<IMXHeldEntities*>(tool))
            holders.push_back(holder);
    };
    // Empty slots are harmless, as dynamic_cast turns a null pointer into null and collect skips
    // it. The returned pointers are borrowed and must not be kept beyond the tools' life.
    for (const std::unique_ptr<CMXTool>& tool : m_tools)
        collect(tool.get());
    collect(Host().DialogTool(m_nMode));
    return holders;
}

bool CKartoviaView::HoldsPicks() const
{
    const CMXSelect& select = m_pDoc->GetSelect();
    const CMXSnap& snap = m_pDoc->GetSnap();
    // A tool that can hold entities counts as holding, whether or not it has some at the moment.
    return !PickHolders().empty() || select.m_listSelected.GetCount() > 0 || select.m_listCandidate.GetCount() > 0 ||
           snap.m_listCurrent.GetCount() > 0 || snap.m_listCandidate.GetCount() > 0;
}

void CKartoviaView::DropUnlinkedPicks(const CMXLinkedEntities& linked)
{
    CMXSnap& snap = m_pDoc->GetSnap();
    // One missing entity clears the whole snap. This alone does not set bDropped, so the selection
    // is not restarted for it.
    if (!linked.HasAll(snap.m_listCurrent) || !linked.HasAll(snap.m_listCandidate))
        snap.Clear();
    CMXSelect& select = m_pDoc->GetSelect();
    bool bDropped = !linked.HasAll(select.m_listSelected) || !linked.HasAll(select.m_listCandidate);
    // DropUnlinked stands left of the || so that each holder is called. The other way round, the
    // first true would skip the remaining holders and leave them with pointers to entities that
    // are gone.
    for (IMXHeldEntities* holder : PickHolders())
        bDropped = holder->DropUnlinked(linked) || bDropped;
    if (!bDropped)
        return;
    // What was picked is partly gone: the operator picks again.
    if (select.m_nSelectState == MX_SELECT_IDLE)
        select.Reset();
    else
        select.Restart();
    Invalidate();
}

void CKartoviaView::OnDataSetLeaving(CMXVectorEngine& dataSet)
{
    if (!m_pDoc)
        return;
    const bool bToolsData = m_nMode != MX_MODE_NONE && m_pToolDataSet == &dataSet;
    const std::string file = CMXCommonUtil::GetPathPart(dataSet.m_pszFilePath, MX_PATH_FILENAME | MX_PATH_EXTENSION);
    if (bToolsData && m_nToolCalls > 0) {
        // A tool call is under way (a question it asked lets events run): the tool ends
        // once the call has returned, and takes nothing of the data set meanwhile.
        m_pToolDataSet = nullptr;
        // The mode and the file name are captured by value: the data set may be gone when the
        // timer fires, and a tool of another mode started by then must not be ended.
        const short nMode = m_nMode;
        QTimer::singleShot(0, this, [this, nMode, file] {
            if (m_nMode == nMode)
                EndToolOfLeavingDataSet(file);
        });
    } else if (bToolsData) {
        EndToolOfLeavingDataSet(file);
    }
    // Picks of its entities, in a tool that goes on with another data set or in the
    // selection, are dropped now, while the data set can still tell which they are.
    if (m_nToolCalls == 0) {
        // Marking the count as seen spares RecheckHeldEntities a second walk for the same
        // departure. During a tool call this block is skipped and the count stays behind, so the
        // recheck catches up afterwards.
        m_nLeavingSeen = MXObjectsLeavingCount();
        if (HoldsPicks())
            DropUnlinkedPicks(CMXLinkedEntities(m_pDoc->GetMapFileSet(), &dataSet));
    }
    // The network info points into the data set's own layer list, so it is emptied and unhooked
    // before that list goes away.
    if (m_networkInfo.m_pUserLayerList == &dataSet.m_mxUserLayerList) {
        m_networkInfo.Clear();
        m_networkInfo.m_arrCandidates.clear();
        m_networkInfo.m_pUserLayerList = nullptr;
    }
    MarkStale();
    Invalidate();
}

void CKartoviaView::EndToolOfLeavingDataSet(const std::string& file)
{
    // The name is taken while the tool still runs, since the message is written after it has
    // ended.
    const std::string name = RunningToolName();
    EndCurrentTool();
    MXFrameServices().AddCommandMessage(file + " 파일이 닫혀 " + name + " 명령을 끝냅니다.", MX_COMMAND_INFO);
}

void CKartoviaView::NoteToolChanges()
{
    // Departures up to now count as handled, so RecheckHeldEntities acts only when the count moves
    // again.
    m_nLeavingSeen = MXObjectsLeavingCount();
}
