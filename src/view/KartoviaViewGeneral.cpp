// The view's generalisation commands: each makes its command object the active tool and
// puts the selection into picking; the left-click dispatch then runs it.
#include "Vector/Edit/MXSelect.h"
#include "app/KartoviaDoc.h"
#include "general/MXAcreEdit.h"
#include "general/MXGenerAggregation.h"
#include "general/MXGenerReduce.h"
#include "general/MXGenerSeparate.h"
#include "general/MXGenerSimplification.h"
#include "general/MXGenerSmooth.h"
#include "general/ui/MXAmalgamationDlg.h"
#include "general/ui/MXPolygonToLineDlg.h"
#include "general/ui/MXRefineAcreDlg.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <functional>
#include <memory>

namespace {

// Turns a command id into either a modal dialog or a picking tool. OnGeneralisationCommand first
// offers the id to the refinement and restyle handlers, then runs the three layer dialogs
// directly, and otherwise looks the id up in kCommands or recognises the acre edit. A tool is set
// up completely before StartGeneralisationTool stores it, sets m_nMode and restarts the selection
// with the shape the tool picks with. OnUpdateGeneralisationCommand reads the same m_nMode to show
// the acre edit as checked.
constexpr int MX_ID_GENER_REDUCE = 33060;
constexpr int MX_ID_GENER_SEPARATE = 33061;
constexpr int MX_ID_GENER_AGGREGATION = 33068;
constexpr int MX_ID_GENER_SIMPLIFICATION = 33070;
constexpr int MX_ID_GENER_SMOOTHING = 33071;
constexpr int MX_ID_GENER_ACRE_EDIT = 33106;
constexpr int MX_ID_GENER_AMALGAMATION = 33109;
constexpr int MX_ID_POLYGON_TO_LINE = 33126;
constexpr int MX_ID_REFINE_ACRE = 33128;

// A command, the mode word of its tool and the selection shape it picks with.
struct GeneralisationCommand
{
    int id;
    short nMode;
    int nShape;
    // A factory rather than an instance, so each start gets a new tool with no state left from an
    // earlier run.
    std::function<std::unique_ptr<CMXGenerCommand>()> make;
};

const GeneralisationCommand kCommands[] = {
    {MX_ID_GENER_REDUCE, MX_MODE_REDUCE, 1, [] { return std::make_unique<CMXGenerReduce>(); }},
    {MX_ID_GENER_SEPARATE, MX_MODE_SEPARATE, 2, [] { return std::make_unique<CMXGenerSeparate>(); }},
    {MX_ID_GENER_AGGREGATION, MX_MODE_AGGREGATION, 4, [] { return std::make_unique<CMXGenerAggregation>(); }},
    {MX_ID_GENER_SIMPLIFICATION, MX_MODE_SIMPLIFICATION, 2, [] { return std::make_unique<CMXGenerSimplification>(); }},
    {MX_ID_GENER_SMOOTHING, MX_MODE_SMOOTHING, 1, [] { return std::make_unique<CMXGenerSmooth>(); }},
};

// Returns a pointer into kCommands, which lives as long as the program, so the caller must not
// free it. Null means the id is not in the table.
const GeneralisationCommand* FindCommand(int id)
{
    for (const GeneralisationCommand& command : kCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

} // namespace

// The caller must have checked m_pDoc, which is used here without a test, and have ended the
// running tool. The slot is derived from nMode, so the tool is stored in the slot that belongs to
// its mode.
void CKartoviaView::StartGeneralisationTool(short nMode, int nShape, std::unique_ptr<CMXTool> tool)
{
    SetTool(SlotOfMode(nMode), std::move(tool));
    m_nMode = nMode;
    CMXSelect& select = m_pDoc->GetSelect();
    select.SetAllFiles(false);
    select.Restart();
    TakeSelectShape(nShape);
    Invalidate();
    UpdateCursor();
}

void CKartoviaView::TakeSelectShape(int nShape)
{
    CMXSelect& select = m_pDoc->GetSelect();
    // Only the first call stores the shape. If the selection had shape 4 and one tool takes 2,
    // then 4 is kept; a second call with 1 while 4 is still held does not overwrite it with 2.
    if (!m_nShapeToGiveBack)
        m_nShapeToGiveBack = select.m_nShape;
    select.SetShape(&m_draw, nShape);
}

bool CKartoviaView::OnGeneralisationCommand(int id)
{
    if (OnRefinementCommand(id) || OnRestyleCommand(id))
        return true;
    if (id == MX_ID_GENER_AMALGAMATION || id == MX_ID_POLYGON_TO_LINE || id == MX_ID_REFINE_ACRE) {
        // The dialogs that change layer groups of the active data set at once.
        EndCurrentTool();
        CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
        if (!dataSet)
            return true;
        if (id == MX_ID_GENER_AMALGAMATION) {
            CMXAmalgamationDlg dialog;
            dialog.m_pDataSet = dataSet;
            dialog.m_pUndoManager = &m_pDoc->GetUndoManager();
            dialog.DoModal();
            // The layer controls are refreshed only if the dialog reports that it made a layer.
            if (dialog.m_bLayerMade)
                Host().UpdateLayerControls(dataSet);
        } else if (id == MX_ID_POLYGON_TO_LINE) {
            m_nMode = MX_MODE_DIALOG_SHOWN;
            CMXPolygonToLineDlg dialog;
            dialog.m_pDataSet = dataSet;
            dialog.m_pUndoManager = &m_pDoc->GetUndoManager();
            dialog.DoModal();
        } else {
            CMXRefineAcreDlg dialog;
            dialog.m_pDataSet = dataSet;
            dialog.m_pUndoManager = &m_pDoc->GetUndoManager();
            dialog.DoModal();
        }
        // Runs after any of the three dialogs, however it was closed.
        MarkStale();
        Invalidate();
        return true;
    }
    const GeneralisationCommand* command = FindCommand(id);
    // Unknown ids leave before EndCurrentTool, so a command meant for another handler does not
    // stop the running tool here. The acre edit is let through by name because it is not in
    // kCommands: it is given its data set and undo manager directly instead of through Init.
    if (!command && id != MX_ID_GENER_ACRE_EDIT)
        return false;
    EndCurrentTool();
    if (!m_pDoc)
        return true;
    if (command) {
        std::unique_ptr<CMXGenerCommand> tool = command->make();
        // Init has to come before the move into StartGeneralisationTool, which leaves the local
        // pointer null.
        tool->Init(&m_pDoc->GetMapFileSet(), &m_draw, &m_pDoc->GetUndoManager());
        StartGeneralisationTool(command->nMode, command->nShape, std::move(tool));
        return true;
    }
    auto acreEdit = std::make_unique<CMXAcreEdit>();
    acreEdit->Reset();
    acreEdit->m_pDataSet = m_pDoc->GetActiveVectorEngine();
    acreEdit->m_pUndoManager = &m_pDoc->GetUndoManager();
    StartGeneralisationTool(MX_MODE_ACRE_EDIT, 1, std::move(acreEdit));
    return true;
}

bool CKartoviaView::OnUpdateGeneralisationCommand(int id, bool& bEnabled, bool& bChecked)
{
    // The other commands are enabled as every map command is and carry no check mark.
    if (id != MX_ID_GENER_ACRE_EDIT)
        return false;
    bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
    bChecked = m_nMode == MX_MODE_ACRE_EDIT;
    return true;
}
