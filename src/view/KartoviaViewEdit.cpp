// The view's edit commands: copy, move (normal, parallel, mirror), rotate, delete and
// resize of selected entities through the entity edit tool, with its option dialogs;
// extend, trim, break and explode through the modify tool.
#include "Database/MXDBEngine.h"
#include "Vector/Edit/MXEditEntity.h"
#include "Vector/Edit/MXModifyEntity.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

namespace {

struct EditCommand
{
    int id;
    short nMode;
};

// The rotate command starts rotation in place or about a point by the rotate dialog.
constexpr EditCommand kEditCommands[] = {
    {30102, MX_MODE_COPY},   {30103, MX_MODE_COPY_PARALLEL}, {30105, MX_MODE_COPY_MIRROR},
    {30107, MX_MODE_MOVE},   {30108, MX_MODE_MOVE_PARALLEL}, {30109, MX_MODE_MOVE_MIRROR},
    {30110, MX_MODE_ROTATE}, {30111, MX_MODE_DELETE},        {30112, MX_MODE_RESIZE},
};

// The modify tool's commands.
constexpr EditCommand kModifyCommands[] = {
    {30501, MX_MODE_EXTEND},
    {30502, MX_MODE_TRIM},
    {30504, MX_MODE_BREAK},
    {30505, MX_MODE_EXPLODE},
};

// The modes that pick their entity with a single point.
bool PicksByPoint(short nMode)
{
    return nMode == MX_MODE_COPY_PARALLEL || nMode == MX_MODE_MOVE_PARALLEL || nMode == MX_MODE_COPY_MIRROR ||
           nMode == MX_MODE_MOVE_MIRROR || nMode == MX_MODE_ROTATE || nMode == MX_MODE_ROTATE_ABOUT ||
           nMode == MX_MODE_RESIZE;
}

// The modes that write attribute records (or may, for the mirror) and so get the engine.
bool BindsAttributes(short nMode)
{
    return nMode == MX_MODE_COPY || nMode == MX_MODE_COPY_PARALLEL || nMode == MX_MODE_COPY_MIRROR ||
           nMode == MX_MODE_MOVE_MIRROR || nMode == MX_MODE_DELETE;
}

} // namespace

short CKartoviaView::EditModeOfCommand(int id)
{
    for (const EditCommand& command : kEditCommands)
        if (command.id == id)
            return command.nMode;
    for (const EditCommand& command : kModifyCommands)
        if (command.id == id)
            return command.nMode;
    return 0;
}

void CKartoviaView::OnModifyCommand(short nMode)
{
    CMXVectorEngine* active = m_pDoc->GetActiveVectorEngine();
    auto tool = std::make_unique<CMXModifyEntity>();
    tool->Init(active, &m_draw, &m_pDoc->GetUndoManager(), nMode);
    tool->m_bWhiteBackground = MXIsWhiteBackground();
    tool->m_fnShowPrompt = [this](int nPrompt) { ShowPrompt(nPrompt); };
    // Extend keeps every line's id, so its attribute records need nothing.
    if (nMode != MX_MODE_EXTEND)
        tool->m_pDBEngine = m_pDoc->GetDBEngines().FindByDataSetId(active->m_nDataSetId);
    SetTool(MXToolSlot::Modify, std::move(tool));
    m_nMode = nMode;
    CMXSelect& select = m_pDoc->GetSelect();
    select.SetAllFiles(false);
    select.SetShape(&m_draw, 1);
    select.Restart();
    if (nMode != MX_MODE_EXPLODE)
        ShowPrompt(MX_PROMPT_MODIFY_PICK_BASE);
    UpdateCursor();
}

void CKartoviaView::OnEditCommand(int id)
{
    EndCurrentTool();
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return;
    short nMode = EditModeOfCommand(id);
    if (nMode >= MX_MODE_EXTEND && nMode <= MX_MODE_EXPLODE) {
        OnModifyCommand(nMode);
        return;
    }
    auto tool = std::make_unique<CMXEditEntity>();
    IMXRotateOptions* rotate = nullptr;
    if (nMode == MX_MODE_ROTATE) {
        rotate = Host().ShowRotate();
        if (rotate && rotate->GetRotateKind() == MX_ROTATE_ABOUT_POINT)
            nMode = MX_MODE_ROTATE_ABOUT;
    }
    tool->Init(&m_pDoc->GetMapFileSet(), &m_draw, &m_pDoc->GetUndoManager(), nMode);
    tool->m_pRotateDlg = rotate;
    tool->m_fnShowPrompt = [this](int nPrompt) { ShowPrompt(nPrompt); };
    if (BindsAttributes(nMode))
        tool->m_pDBEngine = m_pDoc->GetDBEngines().FindByDataSetId(active->m_nDataSetId);
    if (nMode == MX_MODE_COPY_PARALLEL || nMode == MX_MODE_MOVE_PARALLEL)
        tool->m_pDistanceDlg = Host().ShowDistanceSetting(nMode == MX_MODE_COPY_PARALLEL);
    if (nMode == MX_MODE_RESIZE)
        tool->m_pResizeDlg = Host().ShowResize();
    SetTool(MXToolSlot::Edit, std::move(tool));
    m_nMode = nMode;
    CMXSelect& select = m_pDoc->GetSelect();
    select.SetAllFiles(false);
    if (PicksByPoint(nMode))
        select.SetShape(&m_draw, 1);
    select.Restart();
    ShowPrompt(MX_PROMPT_PICK_SOURCE);
    UpdateCursor();
}

void CKartoviaView::OnJoinCommand()
{
    EndCurrentTool();
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return;
    CMXDBEngine* engine = m_pDoc->GetDBEngines().FindByDataSetId(active->m_nDataSetId);
    if (!Host().ShowJoinDialog(active, engine, &m_pDoc->GetUndoManager()))
        return;
    m_nMode = MX_MODE_JOIN;
    // The selection shape stays the operator's: points with Ctrl, or a fence.
    CMXSelect& select = m_pDoc->GetSelect();
    select.SetAllFiles(false);
    select.Restart();
    UpdateCursor();
}

void CKartoviaView::SetRotateKind(std::intptr_t nKind)
{
    auto* edit = dynamic_cast<CMXEditEntity*>(Tool(MXToolSlot::Edit));
    if (!edit || !m_pDoc || (m_nMode != MX_MODE_ROTATE && m_nMode != MX_MODE_ROTATE_ABOUT))
        return;
    IMXRotateOptions* rotate = edit->m_pRotateDlg;
    if (nKind == MX_ROTATE_IN_PLACE || nKind == MX_ROTATE_ABOUT_POINT) {
        m_nMode = nKind == MX_ROTATE_ABOUT_POINT ? MX_MODE_ROTATE_ABOUT : MX_MODE_ROTATE;
        edit->Init(&m_pDoc->GetMapFileSet(), &m_draw, &m_pDoc->GetUndoManager(), m_nMode);
        ShowPrompt(MX_PROMPT_PICK_SOURCE);
        Invalidate();
        UpdateCursor();
    }
    edit->m_pRotateDlg = rotate;
}
