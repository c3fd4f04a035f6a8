// Edge matching with a neighbouring sheet: where lines and polygons reach the common
// sheet edge, each piece on this sheet must continue on the other at the same place, on
// the same layer, with the same attribute values, and river lines in the same direction.
#include "GeoProcess/MXGeometry.h"
#include "QA/QA20Main.h"
#include "QA/QAErrorCode.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXUserLayer.h"

#include <algorithm>
#include <iterator>

namespace {

using Position = CQAFrameNodeLists::Position;

bool Contains(const CQAAttributeCache::Strings* names, const std::string& field)
{
    return names && std::any_of(names->begin(), names->end(),
                                [&](const std::string& name) { return MXSameTextIgnoringCase(name, field); });
}

bool IsLine(const CMXEntity* entity)
{
    return entity && entity->GetType() == MX_ENTITY_LINE;
}

// The cast and the index are not checked: the caller tests IsLine first, and the line must have at
// least one vertex. LastOf asks the same, since an empty line would index -1.
const CMXVertex& FirstOf(const CMXEntity* line)
{
    return static_cast<const CMXLine*>(line)->m_mxVertices.m_arrVertex[0];
}

const CMXVertex& LastOf(const CMXEntity* line)
{
    const CMXVertexList& v = static_cast<const CMXLine*>(line)->m_mxVertices;
    return v.m_arrVertex[v.m_nCount - 1];
}

} // namespace

// Returns 1 when the two entities agree and 0 at the first field that differs. The fields come
// from the attribute list's rows for the checked entity's user layer, and both sides are read from
// the table of that name. With no list, or no row for the table, there is nothing to compare and
// the answer is 1; otherwise at least one compared field must have agreed.
short CQA20Main::CompareReferenceAttributes(CQAAttributeCache& reference, const CMXEntity* checked,
                                            const CMXEntity* referenceEntity)
{
    if (!m_pAttributeList)
        return 1;
    const std::string table = UserLayerName(checked);
    int nRows = 0;
    int nAgreed = 0;
    for (const auto& row : *m_pAttributeList) {
        if (!MXSameTextIgnoringCase(row->m_strTable, table))
            continue;
        ++nRows;
        // Neighbouring sheets have different sheet numbers, so this field would fail the join. It
        // is passed over before nAgreed is raised and does not count as an agreement either.
        if (MXSameTextIgnoringCase(row->m_strField, "도엽번호"))
            continue;
        // A field absent from either table, or a value that cannot be read on either side, counts
        // as disagreement rather than being skipped.
        if (!Contains(m_attributes.FieldNames(table), row->m_strField) ||
            !Contains(reference.FieldNames(table), row->m_strField))
            return 0;
        std::string mine;
        std::string theirs;
        if (m_attributes.Read(table, row->m_strField, checked->m_nId, mine) != QAAttributeRead::Found ||
            reference.Read(table, row->m_strField, referenceEntity->m_nId, theirs) != QAAttributeRead::Found ||
            !MXSameTextIgnoringCase(mine, theirs))
            return 0;
        ++nAgreed;
    }
    return nRows == 0 || nAgreed > 0 ? 1 : 0;
}

// Walks two node lists in step, as in a merge: list nSide - 1 holds this sheet's nodes on that
// side, kReferenceList the neighbour's. Both must be filled beforehand and run the same way along
// the edge. Where the two heads lie within the join tolerance, the groups at that place are
// matched as a whole.
void CQA20Main::CheckReferenceFile(short nSide, CQAAttributeCache& reference)
{
    if (nSide < 1 || nSide > 4)
        return;
    const short nList = static_cast<short>(nSide - 1);
    const NodeList& checked = GetNodeList(nList);
    const NodeList& others = GetNodeList(kReferenceList);
    const double dTolerance = JoinTolerance();
    const auto close = [&](const CMXVertex& p, const CMXVertex& q) {
        return MXPointsWithinDistance(p.x, p.y, q.x, q.y, dTolerance);
    };
    // The last node of the group that starts at `head`: the following nodes close to it.
    const auto groupEnd = [&](Position head, const NodeList& list) {
        Position last = head;
        // Closeness is measured to the head, not to the node before, so a group cannot creep along
        // the edge. With a tolerance of 0.1, nodes at 0, 0.08 and 0.16 give a group of the first
        // two; the third starts the next.
        for (Position next = std::next(head); next != list.end() && close((*next)->m_vtPoint, (*head)->m_vtPoint);
             ++next)
            last = next;
        return last;
    };

    Progress().SetStatus("Q/A - Reference File");
    Progress().SetRange(0, static_cast<int>(checked.size()));
    Progress().SetStep(1);
    Position a = checked.begin();
    Position b = others.begin();
    // Noted now because a has moved on by the time it is needed: with no checked node on this side
    // at the start, the neighbour's nodes are not reported after the loop.
    const bool bAnyChecked = a != checked.end();
    while (a != checked.end()) {
        if (IsCancelled())
            return;
        if (b == others.end()) {
            for (; a != checked.end(); ++a) {
                AddErrorAt(QA_ERR_EDGE_MATCH_MISS, (*a)->m_pEntity, (*a)->m_vtPoint);
                StepProgress();
            }
            break;
        }
        const Position aLast = groupEnd(a, checked);
        const Position bLast = groupEnd(b, others);
        const CQAFrameNode& checkedHead = **a;
        const CQAFrameNode& otherHead = **b;
        if (!close(checkedHead.m_vtPoint, otherHead.m_vtPoint)) {
            // Out of step: skip over the nodes that have no partner on the other side.
            const Position otherMatch = FindFrameNode(b, kReferenceList, checkedHead.m_vtPoint);
            if (otherMatch != others.end()) {
                for (; b != otherMatch; ++b)
                    AddErrorAt(QA_ERR_EDGE_MATCH_MISS, nullptr, (*b)->m_vtPoint);
                continue;
            }
            const Position checkedMatch = FindFrameNode(a, nList, otherHead.m_vtPoint);
            // The test against a keeps the walk moving: a match at a itself would continue without
            // advancing either position.
            if (checkedMatch != checked.end() && checkedMatch != a) {
                for (; a != checkedMatch; ++a)
                    AddErrorAt(QA_ERR_EDGE_MATCH_MISS, (*a)->m_pEntity, (*a)->m_vtPoint);
                continue;
            }
            AddErrorAt(QA_ERR_EDGE_MATCH_MISS, checkedHead.m_pEntity, checkedHead.m_vtPoint);
            ++a;
            ++b;
            StepProgress();
            continue;
        }

        std::vector<Position> group;
        for (Position r = b;; ++r) {
            group.push_back(r);
            if (r == bLast)
                break;
        }
        // Shared by the MatchNode calls of this group, so a neighbour's node claimed for one
        // checked node is not offered to the next.
        std::vector<bool> taken(group.size(), false);
        for (Position n = a;; ++n) {
            MatchNode(**n, group, taken, reference);
            if (n == aLast)
                break;
        }
        for (std::size_t r = 0; r < group.size(); ++r)
            if (!taken[r])
                AddErrorAt(QA_ERR_EDGE_MATCH_MISS, nullptr, (*group[r])->m_vtPoint);
        a = std::next(aLast);
        b = std::next(bLast);
        StepProgress();
    }
    if (bAnyChecked)
        for (; b != others.end(); ++b)
            AddErrorAt(QA_ERR_EDGE_MATCH_MISS, nullptr, (*b)->m_vtPoint);
    Progress().SetStatus("Q/A");
}

// Claims free nodes of the group that lie on the same system layer, until one has agreeing
// attributes. The claims go back to the caller through taken, which must be as long as group.
void CQA20Main::MatchNode(const CQAFrameNode& node, const std::vector<Position>& group, std::vector<bool>& taken,
                          CQAAttributeCache& reference)
{
    CMXEntity* checked = node.m_pEntity;
    const CMXSystemLayer* layer = checked ? checked->m_pSystemLayer : nullptr;
    if (!layer)
        return;
    const std::string group1 = layer->m_pUserLayer ? layer->m_pUserLayer->m_pszName : std::string();
    bool bCandidate = false;
    for (std::size_t r = 0; r < group.size(); ++r) {
        if (taken[r])
            continue;
        const CQAFrameNode& other = **group[r];
        CMXEntity* theirs = other.m_pEntity;
        if (!theirs || !theirs->m_pSystemLayer || theirs->m_pSystemLayer->m_pszName != layer->m_pszName)
            continue;
        bool bRefused = false;
        if (group1 == "G001") {
            std::string mine;
            std::string their;
            m_attributes.Read(group1, "구분", checked->m_nId, mine);
            bRefused = reference.Read(group1, "구분", theirs->m_nId, their) != QAAttributeRead::Found ||
                       !MXSameTextIgnoringCase(mine, their);
        }
        // Polygons that continue each other share a stretch of the edge, so two coincident
        // vertices are needed; a count of 1, a mere touch, is refused.
        if (!bRefused && checked->GetType() == MX_ENTITY_POLYGON && theirs->GetType() == MX_ENTITY_POLYGON)
            bRefused = CountCoincidentVertices(static_cast<const CMXPolygon*>(checked),
                                               static_cast<const CMXPolygon*>(theirs)) < 2;
        if (layer->m_pszName == "2119") {
            if (!IsLine(checked))
                AddErrorAt(QA_ERR_LAYER_MISS, checked, node.m_vtPoint);
            // The neighbour's entity is not in the checked map: the error stands on the
            // checked entity it was matched with, at the neighbour's node.
            if (!IsLine(theirs))
                AddErrorAt(QA_ERR_LAYER_MISS, checked, other.m_vtPoint);
            // Two lines that run on across the edge meet end to start. If the checked line ends at
            // (100, 50) and the neighbour's starts there, the flow goes on; if both end there, or
            // both start there, they run against each other.
            if (IsLine(checked) && IsLine(theirs) &&
                (MXVertexEqual3D(FirstOf(checked), FirstOf(theirs)) ||
                 MXVertexEqual3D(LastOf(checked), LastOf(theirs))))
                AddErrorAt(QA_ERR_REF_RIVER_FLOW_MISS, checked, node.m_vtPoint);
        }
        if (bRefused)
            continue;
        bCandidate = true;
        // Claimed before the attributes are compared, so a node with differing values is reported
        // for those values and not once more as having no partner. The search then goes on to the
        // next free node.
        taken[r] = true;
        if (CompareReferenceAttributes(reference, checked, theirs))
            return;
        AddError(QA_ERR_REF_ATTRIBUTE_MISS, checked, node.m_nVertexIndex);
    }
    // A node of the layer that a rule refused is no partner either: the checked entity is
    // reported, not only the neighbour's node left free.
    if (!bCandidate)
        AddError(QA_ERR_REF_LAYER_MISS, checked, node.m_nVertexIndex);
}
