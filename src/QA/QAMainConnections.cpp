// How the lines of the underground runs connect: pipe and cable ends, distance labels,
// symbols along pipes and pipes crossing each other. Every search for a partner goes
// through a box index over the candidates, in the order of their list.
#include "GeoProcess/MXGeometry.h"
#include "QA/QAEntityGrid.h"
#include "QA/QAErrorCode.h"
#include "QA/QAMain.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"

#include <cmath>
#include <unordered_set>

namespace {

// An angle off the right angle by more than this many whole degrees is not square.
constexpr int kSquareTolerance = 3;
// A distance label end closer than this to a line stands on it.
constexpr double kOnLine = 0.01;

// Compares x and y only, so points at different heights still meet. CheckPipeLineConnection turns
// to the 3D comparison where the height has to match too.
bool Meets(const CMXVertex& a, const CMXVertex& b)
{
    return MXVertexEqual2D(a, b);
}

// The place point is dereferenced without a test, so callers must pass entities that have one, as
// symbols do.
const CMXVertex& PlaceOf(const CMXEntity& entity)
{
    return *MXEntityPlacePoint(entity);
}

// The first symbol of the grid whose insertion point meets the point; -1 when none.
int SymbolAt(const CQAEntityGrid& symbols, const CMXVertex& point)
{
    // The grid only narrows the search by box, so each candidate still needs the exact point test.
    // The index returned is a position in the list the grid was built from, which lets callers use
    // it on their own vectors.
    for (const int i : symbols.Near(point))
        if (Meets(PlaceOf(*symbols.GetAt(i)), point))
            return i;
    return -1;
}

bool IsInsideOrOverlapping(const CMXEntity& line, const CMXEntity& other)
{
    // The relation is read from line towards other, so the arguments can't be swapped: a line
    // whose box lies inside the other's is accepted, one whose box encloses the other's is not.
    const int nRelation = line.m_mxMBR.GetRelation(other.m_mxMBR);
    return nRelation == MX_MBR_WITHIN || nRelation == MX_MBR_INTERSECT;
}

bool AnyVertexMeets(const CMXVertexList& list, const CMXVertex& point)
{
    // Inner vertices count as well as the ends, but a point on a segment between two vertices does
    // not.
    for (int i = 0; i < list.m_nCount; ++i)
        if (Meets(list.m_arrVertex[i], point))
            return true;
    return false;
}

bool EndMeets(const CMXVertexList& list, const CMXVertex& point)
{
    // The count is tested first because an empty list would turn the last index into -1.
    return list.m_nCount > 0 &&
           (Meets(list.m_arrVertex[0], point) || Meets(list.m_arrVertex[list.m_nCount - 1], point));
}

CMXMBR SegmentBox(const CMXVertex& a, const CMXVertex& b)
{
    CMXMBR box;
    box.SetFromVertices(a, b);
    return box;
}

} // namespace

std::vector<int> CQAMain::EndsOf(const CMXVertexList& list)
{
    if (list.m_nCount < 1)
        return {};
    // A lone vertex is both ends at once; listing it once keeps the callers from reporting it
    // twice.
    if (list.m_nCount == 1)
        return {0};
    return {0, list.m_nCount - 1};
}

// An end passes on a frame node or a symbol, and pipes of a skip layer get a further try against
// other pipes. Each end is judged alone, so one pipe can give two errors.
void CQAMain::CheckPipeConnection(const std::vector<CMXEntity*>& symbols, const std::vector<CMXLine*>& pipes)
{
    const CQAEntityGrid symbolGrid(symbols);
    const CQAEntityGrid pipeGrid(pipes);
    for (const CMXLine* pipe : pipes) {
        if (!PollCancel())
            return;
        // Stays 0 without a skip layer table or a system layer on the pipe. Only a positive code
        // opens the pipe to pipe search below.
        const short nSkipClass =
            m_pSkipLayers && pipe->m_pSystemLayer ? m_pSkipLayers->GetCodeByName(pipe->m_pSystemLayer->m_pszName) : 0;
        const CMXVertexList& list = pipe->m_mxVertices;
        for (const int nEnd : EndsOf(list)) {
            const CMXVertex& end = list.m_arrVertex[nEnd];
            bool bConnected = IsFrameNode(end) || SymbolAt(symbolGrid, end) >= 0;
            // A pipe of a skip layer may end on any vertex of a pipe whose box holds or overlaps its own.
            if (!bConnected && nSkipClass > 0)
                for (const int i : pipeGrid.Near(end)) {
                    const auto* other = static_cast<const CMXLine*>(pipeGrid.GetAt(i));
                    // The grid holds the pipe itself, whose own end would match at once, so it has
                    // to be passed over.
                    if (other != pipe && IsInsideOrOverlapping(*pipe, *other) &&
                        AnyVertexMeets(other->m_mxVertices, end)) {
                        bConnected = true;
                        break;
                    }
                }
            if (!bConnected)
                AddError(QA_ERR_PIPE_CON_MISS, pipe, nEnd);
        }
    }
}

// Works in two passes: cable ends are checked and mark the symbols they hit, then unmarked symbols
// of class B are reported. The second pass relies on the first having visited all cables.
void CQAMain::CheckElectronicConnection(const std::vector<CMXEntity*>& symbols, const std::vector<CMXLine*>& cables)
{
    const CQAEntityGrid symbolGrid(symbols);
    const CQAEntityGrid cableGrid(cables);
    // Runs parallel to symbols, so the position returned by SymbolAt indexes it directly.
    std::vector<bool> reached(symbols.size(), false);
    for (const CMXLine* cable : cables) {
        // Leaving here skips the symbol pass too; with cables still unvisited it would report
        // symbols that are in fact reached.
        if (!PollCancel())
            return;
        const CMXVertexList& list = cable->m_mxVertices;
        for (const int nEnd : EndsOf(list)) {
            const CMXVertex& end = list.m_arrVertex[nEnd];
            bool bConnected = IsFrameNode(end);
            if (!bConnected) {
                const int nSymbol = SymbolAt(symbolGrid, end);
                bConnected = nSymbol >= 0;
                if (bConnected)
                    reached[static_cast<std::size_t>(nSymbol)] = true;
            }
            if (!bConnected)
                for (const int i : cableGrid.Near(end)) {
                    const auto* other = static_cast<const CMXLine*>(cableGrid.GetAt(i));
                    // Cables join end to end whatever their layer, but an inner vertex of the
                    // other cable is not enough, unlike in CheckPipeConnection.
                    if (other != cable && IsInsideOrOverlapping(*cable, *other) && EndMeets(other->m_mxVertices, end)) {
                        bConnected = true;
                        break;
                    }
                }
            if (!bConnected)
                AddError(QA_ERR_PIPE_CON_MISS, cable, nEnd);
        }
    }
    // Symbols of class B must be reached by a cable; facility symbols (Q) need not be.
    for (std::size_t i = 0; i < symbols.size(); ++i)
        if (!reached[i] && ClassOf(*symbols[i]) == QA_LM_B)
            AddError(QA_ERR_PIPE_CON_MISS, symbols[i], 0);
}

// Finds the first candidate line that either end of the label stands on and judges the angle
// there. Later lines are not looked at, so a label gets at most one error.
void CQAMain::CheckDistanceLabels(const std::vector<CMXLine*>& labels, const std::vector<CMXLine*>& lines)
{
    const CQAEntityGrid lineGrid(lines);
    for (const CMXLine* label : labels) {
        if (!PollCancel())
            return;
        const CMXVertexList& list = label->m_mxVertices;
        const int n = list.m_nCount;
        // The angle test needs the vertex next to the touching end, so a label with fewer than two
        // vertices is reported and left.
        if (n < 2) {
            AddError(QA_ERR_DIST_LABEL, label, 1);
            continue;
        }
        const CMXVertex& first = list.m_arrVertex[0];
        const CMXVertex& last = list.m_arrVertex[n - 1];
        // The label leaves the line it stands on square: the angle at its end between the
        // line's segment start and the label's next vertex.
        const auto standsSquare = [](const CMXVertexList& line, int nSegment, const CMXVertex& end,
                                     const CMXVertex& next) {
            // The cast drops the fraction before the comparison, so the limit is wider than 3
            // degrees: 93.9 gives 3 and passes, 94.0 gives 4 and fails. Angles strictly between 86
            // and 94 count as square.
            const double dAngle = MXAngleAtVertexV(line.m_arrVertex[nSegment], end, next);
            return std::abs(static_cast<int>(dAngle - 90.0)) <= kSquareTolerance;
        };
        bool bTouched = false;
        for (const int i : lineGrid.Near(label->m_mxMBR)) {
            const auto* line = static_cast<const CMXLine*>(lineGrid.GetAt(i));
            const int nRelation = line->m_mxMBR.GetRelation(label->m_mxMBR);
            if (nRelation != MX_MBR_INTERSECT && nRelation != MX_MBR_WITHIN && nRelation != MX_MBR_CONTAINS)
                continue;
            double d = 0.0;
            int nSegment = MXNearestSegmentWithDistance(&line->m_mxVertices, first.x, first.y, &d);
            // A negative segment index must not reach standsSquare, which reads the vertex array
            // with it.
            if (nSegment >= 0 && d < kOnLine) {
                if (!standsSquare(line->m_mxVertices, nSegment, first, list.m_arrVertex[1]))
                    AddError(QA_ERR_DIST_LABEL, label, 1);
                bTouched = true;
                break;
            }
            // The last vertex is tried only when the first does not stand on this line. Its
            // neighbour is n - 2, which in a label of two vertices is vertex 0.
            nSegment = MXNearestSegmentWithDistance(&line->m_mxVertices, last.x, last.y, &d);
            if (nSegment >= 0 && d < kOnLine) {
                if (!standsSquare(line->m_mxVertices, nSegment, last, list.m_arrVertex[n - 2]))
                    AddError(QA_ERR_DIST_LABEL, label, n - 1);
                bTouched = true;
                break;
            }
        }
        if (!bTouched)
            AddError(QA_ERR_DIST_LABEL, label, 1);
    }
}

// Runs three progress stages: pipe ends, then line symbols, then crossings through
// CheckPipeCrossings. A cancel in either of the first two returns at once, so the later stages do
// not run.
void CQAMain::CheckPipeLineConnection(const std::vector<CMXLine*>& pipes,
                                      const std::vector<CMXEntity*>& facilitySymbols,
                                      const std::vector<CMXEntity*>& lineSymbols)
{
    const CQAEntityGrid facilityGrid(facilitySymbols);
    const CQAEntityGrid lineSymbolGrid(lineSymbols);
    const CQAEntityGrid pipeGrid(pipes);
    BeginStage("Q/A - Pipe Line Connection Miss(1/3)", static_cast<int>(pipes.size()));
    for (const CMXLine* pipe : pipes) {
        if (!StepProgress())
            return;
        // Pipes of class K meet other pipes only at their ends, the others anywhere.
        const bool bEndsOnly = ClassOf(*pipe) == QA_LM_K;
        const CMXVertexList& list = pipe->m_mxVertices;
        for (const int nEnd : EndsOf(list)) {
            const CMXVertex& end = list.m_arrVertex[nEnd];
            bool bConnected =
                IsFrameNode(end) || SymbolAt(facilityGrid, end) >= 0 || SymbolAt(lineSymbolGrid, end) >= 0;
            if (!bConnected)
                for (const int i : pipeGrid.Near(end)) {
                    const auto* other = static_cast<const CMXLine*>(pipeGrid.GetAt(i));
                    if (other == pipe)
                        continue;
                    const CMXVertexList& vertices = other->m_mxVertices;
                    for (int v = 0; v < vertices.m_nCount && !bConnected; ++v) {
                        // The class of the pipe being checked decides this, not the class of the
                        // other pipe.
                        if (bEndsOnly && v != 0 && v != vertices.m_nCount - 1)
                            continue;
                        // Pipe to pipe contact needs equal heights as well, whereas the symbol
                        // lookups above ignore height.
                        bConnected = MXVertexEqual3D(vertices.m_arrVertex[v], end);
                    }
                    if (bConnected)
                        break;
                }
            if (!bConnected)
                AddError(QA_ERR_PIPE_CON_MISS, pipe, nEnd);
        }
    }

    BeginStage("Q/A - Pipe Line Connection Miss(2/3)", static_cast<int>(lineSymbols.size()));
    for (const CMXEntity* symbol : lineSymbols) {
        if (!StepProgress())
            return;
        // The symbol sits on a pipe vertex near one of the pipe's ends.
        const CMXVertex& place = PlaceOf(*symbol);
        bool bPlaced = false;
        for (const int i : pipeGrid.Near(place)) {
            const CMXVertexList& vertices = static_cast<const CMXLine*>(pipeGrid.GetAt(i))->m_mxVertices;
            // Without this, the last vertex below would be read at index -1.
            if (vertices.m_nCount == 0)
                continue;
            const CMXVertex& first = vertices.m_arrVertex[0];
            const CMXVertex& last = vertices.m_arrVertex[vertices.m_nCount - 1];
            for (int v = 0; v < vertices.m_nCount && !bPlaced; ++v) {
                const CMXVertex& p = vertices.m_arrVertex[v];
                // The vertex must match the symbol in 3D, then lie within m_dDistTol of an end,
                // measured straight in 2D and not along the pipe. A vertex offset by (3, 4) from
                // the first one is 5 away and needs a tolerance above 5.
                bPlaced = MXVertexEqual3D(p, place) && (MXDistance2D(p.x, p.y, first.x, first.y) < m_dDistTol ||
                                                        MXDistance2D(p.x, p.y, last.x, last.y) < m_dDistTol);
            }
            if (bPlaced)
                break;
        }
        if (!bPlaced)
            AddError(QA_ERR_PIPE_CON_MISS, symbol, 0);
    }

    CheckPipeCrossings(pipes);
}

// Compares inner segments pair by pair. The pipe is among its own candidates, so it is also tested
// against itself, and since each pipe takes the outer role in turn, one crossing can be reported
// for both pipes.
void CQAMain::CheckPipeCrossings(const std::vector<CMXLine*>& pipes)
{
    const CQAEntityGrid pipeGrid(pipes);
    BeginStage("Q/A - Pipe Line Connection Miss(3/3)", static_cast<int>(pipes.size()));
    for (const CMXLine* pipe : pipes) {
        if (!StepProgress())
            return;
        const CMXVertexList& a = pipe->m_mxVertices;
        // The first and last segments of each pipe end at its connections: left out.
        for (const int j : pipeGrid.Near(CQAEntityGrid::PlacingBox(*pipe))) {
            const auto* other = static_cast<const CMXLine*>(pipeGrid.GetAt(j));
            const CMXVertexList& b = other->m_mxVertices;
            // With 5 vertices i takes 1 and 2, the two middle segments of four. Pipes of three
            // vertices or fewer have no inner segment and are not tested.
            for (int i = 1; i <= a.m_nCount - 3; ++i) {
                const CMXVertex& s = a.m_arrVertex[i];
                const CMXVertex& t = a.m_arrVertex[i + 1];
                const CMXMBR segment = SegmentBox(s, t);
                // One box test against the whole other pipe saves the walk over its segments.
                if (segment.GetRelation(other->m_mxMBR) == MX_MBR_DISJOINT)
                    continue;
                for (int k = 1; k <= b.m_nCount - 3; ++k) {
                    const CMXVertex& e = b.m_arrVertex[k];
                    const CMXVertex& f = b.m_arrVertex[k + 1];
                    // Segments that share a vertex are joined there, not crossing. This also drops
                    // a segment paired with itself or its neighbour when the pipe meets itself.
                    if (e == s || e == t || Meets(e, s) || Meets(f, s) || Meets(e, t) || Meets(f, t))
                        continue;
                    CMXVertex crossing = s;
                    // The boxes are compared first to spare the intersection, and only a result of
                    // 1 counts as a crossing. The error is placed at the computed point instead of
                    // a vertex index.
                    if (segment.GetRelation(SegmentBox(e, f)) != MX_MBR_DISJOINT &&
                        MXSegmentIntersectionPointV(&crossing, s, t, e, f) == 1)
                        AddErrorAt(QA_ERR_CON_INTERSECTED, pipe, crossing);
                }
            }
        }
    }
}
