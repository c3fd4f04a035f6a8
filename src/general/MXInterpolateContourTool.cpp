/*
 * Builds new contour lines between neighbouring lines of the selection and adds them to the data
 * set. A left click leads to Run, which takes the selection pair by pair, gets the vertex lists
 * from IntermediateLines and wraps each in a line with the data set's current colour, type, width
 * and active layer. Lines the data set accepts are gathered in m_listNew, which feeds the single
 * undo record at the end and is then emptied. Init has to bind the data set first, or every new
 * line is dropped with an error message.
 */
#include "general/MXInterpolateContourTool.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <memory>

namespace {

constexpr short kInterpolationOperation = 2;

// Each vertex of the source projected onto the target's vertex list as it grows, and
// inserted after the start of the segment it fell on.
void InsertProjections(CMXVertexList& target, const CMXVertexList& source)
{
    // Inserting at segment + 1 keeps the target in order along its course, and later projections
    // also see the feet already inserted. A negative segment means no foot was found, and that
    // vertex is skipped.
    for (int i = 0; i < source.GetCount(); ++i) {
        CMXVertex foot;
        const int segment =
            MXClosestPointOnVertexList(&foot, &target, source.m_arrVertex[i].x, source.m_arrVertex[i].y);
        if (segment >= 0)
            target.InsertAt(segment + 1, foot);
    }
}

} // namespace

int CMXInterpolateContourTool::Init(CMXVectorEngine* pVectorEngine, CMXDraw* pDraw, CMXUndoManager* pUndoManager)
{
    m_pVectorEngine = pVectorEngine;
    m_pDraw = pDraw;
    m_pUndoManager = pUndoManager;
    return 1;
}

short CMXInterpolateContourTool::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t)
{
    return Run(vtPoint.x, vtPoint.y, &select.m_listSelected);
}

short CMXInterpolateContourTool::OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t)
{
    return OnRightClick(vtPoint.x, vtPoint.y, &select.m_listSelected);
}

short CMXInterpolateContourTool::OnRightClick(double, double, CMXCursorList*)
{
    return MX_TOOL_NONE;
}

std::vector<CMXVertexList> CMXInterpolateContourTool::IntermediateLines(const CMXVertexList& first,
                                                                        const CMXVertexList& second, int nCount,
                                                                        double dInterval)
{
    CMXVertexList a = first;
    CMXVertexList b = second;
    // Both calls project the original lines, not the enriched copies, so no projected vertex is
    // projected back. If every projection succeeds, both copies end up equally long: lines of 3
    // and 5 vertices give 8 each, which is what allows pairing by index.
    InsertProjections(b, first);
    InsertProjections(a, second);
    const int n = std::min(a.GetCount(), b.GetCount());
    std::vector<CMXVertexList> lines(std::size_t(std::max(0, nCount)));
    if (n == 0)
        return lines;
    const CMXVertex& a0 = a.m_arrVertex[0];
    // The second line is read backwards when its far end is strictly nearer to the first line's
    // start; on a tie the stored order stands.
    const bool bReversed = MXDistance2D(a0.x, a0.y, b.m_arrVertex[0].x, b.m_arrVertex[0].y) >
                           MXDistance2D(a0.x, a0.y, b.m_arrVertex[n - 1].x, b.m_arrVertex[n - 1].y);
    for (int j = 0; j < n; ++j) {
        const CMXVertex& p = a.m_arrVertex[j];
        const CMXVertex& q = b.m_arrVertex[bReversed ? n - 1 - j : j];
        // The interval is taken as entered: a step of 2.5 stays 2.5.
        const double step = p.z > q.z ? -dInterval : dInterval;
        // Position is shared out between p and q, but elevation comes from the interval alone.
        // With 3 lines, an interval of 5 and p.z = 100 below q.z = 120, the shares are 0.25, 0.5
        // and 0.75 and the elevations 105, 110 and 115. Equal elevations step upwards.
        for (int k = 1; k <= nCount; ++k) {
            const double share = double(k) / double(nCount + 1);
            lines[std::size_t(k - 1)].AddXYZ(p.x + share * (q.x - p.x), p.y + share * (q.y - p.y), p.z + k * step);
        }
    }
    return lines;
}

short CMXInterpolateContourTool::Run(double, double, CMXCursorList* pSelected)
{
    if (m_pDraw)
        m_pDraw->SetXorMode(false);
    if (!pSelected || pSelected->GetCount() < 2) {
        MXMessageBox("두개 이상의 등고선 객체를 선택하여 주십시오");
        return MX_TOOL_NONE;
    }
    const int nCount = m_pAutoDlg ? m_pAutoDlg->GetCount() : kDefaultCount;
    const double dInterval = m_pAutoDlg ? m_pAutoDlg->GetInterval() : kDefaultInterval;
    m_listNew.RemoveAll();
    bool bRefused = false;
    const std::vector<CMXEntity*> selected(pSelected->begin(), pSelected->end());
    // Pairs overlap: lines A, B, C give A-B and B-C. An entity of another type between two lines
    // breaks the chain, as the lines on either side of it are not paired with each other.
    for (std::size_t i = 0; i + 1 < selected.size(); ++i) {
        if (selected[i]->GetType() != MX_ENTITY_LINE || selected[i + 1]->GetType() != MX_ENTITY_LINE)
            continue;
        const auto& first = static_cast<const CMXLine&>(*selected[i]);
        const auto& second = static_cast<const CMXLine&>(*selected[i + 1]);
        for (const CMXVertexList& vertices :
             IntermediateLines(first.m_mxVertices, second.m_mxVertices, nCount, dInterval)) {
            auto line = std::make_unique<CMXLine>();
            line->m_mxVertices = vertices;
            if (m_pVectorEngine) {
                line->m_crLineColor = m_pVectorEngine->m_crLineColor;
                line->m_nLineType = m_pVectorEngine->m_nLineType;
                line->m_nLineWidth = m_pVectorEngine->m_nLineWidth;
                line->m_nLayerId = m_pVectorEngine->m_nActiveLayerId;
            }
            line->UpdateMBR();
            // A line the data set refuses is deleted here and stays out of the undo step.
            if (!m_pVectorEngine || m_pVectorEngine->AddEntity(line.get()) != MX_RESULT_SUCCESS) {
                bRefused = true;
                continue;
            }
            // The data set has accepted the line and owns it from here, so the unique_ptr must let
            // go; the list only borrows it.
            m_listNew.AddTail(line.release());
        }
    }
    if (bRefused)
        MXFrameServices().AddCommandMessage("활성 레이어가 없어 객체를 추가할 수 없습니다.", MX_COMMAND_ERROR);
    // A run that made nothing leaves no empty step in the undo history.
    if (m_listNew.GetCount() > 0 && m_pUndoManager)
        m_pUndoManager->AddRecord(MX_UNDO_ADDED, &m_listNew, kInterpolationOperation);
    // Emptied so that no borrowed pointers outlast the run.
    m_listNew.RemoveAll();
    return MX_TOOL_CHANGED;
}
