/*
 * Closes open lines by replacing each with a copy that ends in its first vertex. The lines come
 * from a selection through OnSelect or, when Run is called with mode 0, from the layers chosen in
 * the dialog; both ways fill m_listLine. Run hands the lines one by one to CloseLine, which
 * exchanges them in the data set and notes the old and new versions. Run then records these pairs
 * as one undo step and empties the list. Init has to come first, as it sets the data set that Run
 * needs.
 */
#include "Utility/MXLineCloseTool.h"

#include "Platform/Prompt.h"
#include "Vector/Engine/MXLinkedEntities.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>

namespace {

constexpr const char* kNothingToClose = "실행할 개체가 없습니다!.";
constexpr const char* kNoResult = "결과값이 존재하지 않습니다!";
constexpr const char* kComplete = "Line Close Complete";

bool IsLine(const CMXEntity* entity)
{
    return entity && entity->GetType() == MX_ENTITY_LINE;
}

} // namespace

// The dialog pointer is reset here, so a dialog has to be attached after Init.
int CMXLineCloseTool::Init(CMXVectorEngine* pDataSet, CMXDraw* pDraw, CMXUndoManager* pUndoManager)
{
    m_pDataSet = pDataSet;
    m_pDraw = pDraw;
    m_pUndoManager = pUndoManager;
    m_pDialog = nullptr;
    m_listLine.RemoveAll();
    m_nMode = MX_MODE_LINE_CLOSING;
    return 1;
}

void CMXLineCloseTool::ClearList()
{
    m_listLine.RemoveAll();
}

short CMXLineCloseTool::OnSelect(const CMXCursorList& selected)
{
    // The minimum of two counts all selected entities, before the other types are filtered out. A
    // smaller selection leaves the earlier list as it was.
    if (selected.GetCount() < 2)
        return MX_TOOL_NONE;
    m_listLine.RemoveAll();
    for (CMXEntity* entity : selected)
        if (IsLine(entity))
            m_listLine.AddTail(entity);
    return MX_TOOL_DONE;
}

short CMXLineCloseTool::OnLButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t)
{
    if (select.m_nSelectState != MX_SELECT_DONE)
        return MX_TOOL_NONE;
    return OnSelect(select.m_listSelected);
}

short CMXLineCloseTool::Run(int nSelectionMode)
{
    m_nSelectionMode = nSelectionMode;
    // Mode 0 discards the selected lines and collects those of the dialog's layers; without a
    // dialog the list stays empty and the run ends below.
    if (!m_nSelectionMode) {
        m_listLine.RemoveAll();
        if (m_pDialog)
            for (CMXSystemLayer* layer : m_pDialog->GetChosenLayers())
                for (CMXEntity* entity : layer->m_mxEntityList)
                    if (IsLine(entity))
                        m_listLine.AddTail(entity);
    }
    // The list may stem from an earlier selection, so it is matched with the data set before the
    // loop below reads its entities.
    if (m_pDataSet)
        MXKeepLinkedEntities(*m_pDataSet, m_listLine);
    if (m_listLine.GetCount() == 0 || !m_pDataSet) {
        MXMessageBox(kNothingToClose);
        m_listLine.RemoveAll();
        return 0;
    }
    CMXCursorList before;
    CMXCursorList after;
    int nRefused = 0;
    // A line listed twice is closed once.
    std::unordered_set<const CMXEntity*> seen;
    // The loop walks the tool's own list, so CloseLine may insert into and remove from the layer
    // lists meanwhile.
    for (CMXEntity* entity : m_listLine) {
        if (!IsLine(entity) || !seen.insert(entity).second)
            continue;
        if (CloseLine(static_cast<CMXLine&>(*entity), before, after) == Outcome::Refused)
            ++nRefused;
    }
    if (after.GetCount() > 0 && m_pUndoManager)
        m_pUndoManager->AddModifyRecord(&before, &after, kOperation);
    if (nRefused > 0)
        MXMessageBox(std::to_string(nRefused) + "개의 선은 데이터에 넣을 수 없어 폐합하지 못했습니다.");
    else if (after.GetCount() == 0)
        MXMessageBox(kNoResult);
    m_listLine.RemoveAll();
    MXMessageBox(std::string(kComplete) + "\n선 " + std::to_string(after.GetCount()) + "개를 폐합하였습니다.",
                 std::string(), MXPromptIcon::Information);
    return 1;
}

CMXLineCloseTool::Outcome CMXLineCloseTool::CloseLine(CMXLine& line, CMXCursorList& before, CMXCursorList& after)
{
    const CMXVertexList& vertices = line.m_mxVertices;
    // With two vertices, the added segment would only run back over the line.
    if (vertices.m_nCount < 3)
        return Outcome::LeftAlone;
    const CMXVertex first = vertices.m_arrVertex[0];
    const CMXVertex& last = vertices.m_arrVertex[vertices.m_nCount - 1];
    // Both x and y must lie within the tolerance for the line to count as closed; z is not
    // compared.
    if (std::fabs(first.x - last.x) < kClosedTolerance && std::fabs(first.y - last.y) < kClosedTolerance)
        return Outcome::LeftAlone;
    // Only a line of this data set, linked in its own layer, is replaced in it.
    CMXSystemLayer* layer = m_pDataSet->FindSystemLayerById(line.m_nLayerId);
    if (!layer || line.m_pSystemLayer != layer)
        return Outcome::Refused;
    auto closed = std::make_unique<CMXLine>(line);
    // The length is computed after the vertex is added, so it includes the closing segment. A line
    // (0,0), (10,0), (10,10) becomes four vertices long, and its length grows from 20 to about
    // 34.14.
    closed->AddVertex(first.x, first.y, first.z);
    closed->ComputeLength();
    closed->m_nId = line.m_nId;
    // Inserting comes before removing, so a refusal leaves the original in place, and the
    // unique_ptr frees the copy.
    if (m_pDataSet->InsertEntity(closed.get()) != MX_RESULT_SUCCESS)
        return Outcome::Refused;
    // The closed copy stands behind the line in the layer, so the line is the first with
    // their id and is the one unlinked (it is not freed: the undo step keeps it).
    CMXLine* pClosed = closed.release();
    m_pDataSet->RemoveEntity(&line);
    before.AddTail(&line);
    after.AddTail(pClosed);
    return Outcome::Closed;
}
