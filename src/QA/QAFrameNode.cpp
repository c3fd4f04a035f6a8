/*
 * Keeps five sorted lists of frame nodes and, beside each, an index from sort key to list
 * position. Every insertion goes through InsertSorted, which updates list and index together, and
 * the removals clear both. The index stores list iterators, which relies on std::list keeping them
 * valid while other nodes are inserted.
 */
#include "QA/QAFrameNode.h"

#include "GeoProcess/MXGeometry.h"

namespace {

// IsFrameNode's key window must not be narrower than the tolerance of MXVertexEqual3D, or matching
// nodes would be passed over.
constexpr double kSamePoint = 1e-6;

} // namespace

CQAFrameNode* CQAFrameNodeLists::InsertSorted(short nList, bool bByX, std::unique_ptr<CQAFrameNode> node)
{
    // Neither the list number nor the node is checked here; both callers do that or pass a fixed
    // number.
    NodeList& list = m_lists[static_cast<std::size_t>(nList)];
    KeyIndex& keys = m_keys[static_cast<std::size_t>(nList)];
    // The reference list changes its key with the side it is filled for.
    if (list.empty())
        m_byX[static_cast<std::size_t>(nList)] = bByX;
    const double dKey = bByX ? node->m_vtPoint.x : node->m_vtPoint.y;
    // Before the first node whose key is not below the node's, so an equal key goes in front.
    const auto next = keys.lower_bound(dKey);
    // With keys 10, 20, 30 a new 20 goes between 10 and the old 20.
    const auto placed = list.insert(next == keys.end() ? list.end() : next->second, std::move(node));
    // The hint puts an equal key directly before `next`, as in the list; a plain emplace would put
    // it after its equals and the two orders would part.
    keys.emplace_hint(next, dKey, placed);
    return placed->get();
}

CQAFrameNode* CQAFrameNodeLists::InsertFrameNode(int nSide, std::unique_ptr<CQAFrameNode> node)
{
    if (!node || nSide < 0 || nSide > 3)
        return nullptr;
    // Sides count from 0 here but from 1 in InsertReferenceNode, so bottom is 0 here and 1 there,
    // keyed by x in both.
    return InsertSorted(static_cast<short>(nSide), nSide == 0 || nSide == 2, std::move(node));
}

CQAFrameNode* CQAFrameNodeLists::InsertReferenceNode(int nSide, std::unique_ptr<CQAFrameNode> node)
{
    if (!node)
        return nullptr;
    return InsertSorted(kReferenceList, nSide == 1 || nSide == 3, std::move(node));
}

bool CQAFrameNodeLists::IsFrameNode(const CMXVertex& v) const
{
    for (std::size_t n = 0; n < kReferenceList; ++n) {
        const double dKey = m_byX[n] ? v.x : v.y;
        const KeyIndex& keys = m_keys[n];
        // The index narrows the search by one coordinate; the full comparison then settles the
        // other two.
        for (auto it = keys.lower_bound(dKey - kSamePoint); it != keys.end() && it->first <= dKey + kSamePoint; ++it)
            if (MXVertexEqual3D((*it->second)->m_vtPoint, v))
                return true;
    }
    return false;
}

bool CQAFrameNodeLists::IsFrameNodeEntity(const CMXEntity* entity) const
{
    for (short n = 0; n < kReferenceList; ++n)
        for (const auto& node : m_lists[static_cast<std::size_t>(n)])
            if (node->m_pEntity == entity)
                return true;
    return false;
}

CQAFrameNodeLists::Position CQAFrameNodeLists::FindFrameNode(Position from, short nList, const CMXVertex& v) const
{
    const NodeList& list = GetNodeList(nList);
    // `from` has to be a position in list nList itself, since iterators of different lists cannot
    // be compared.
    if (from == list.end())
        return list.end();
    // Passing the last hit in list 4 therefore continues the search behind it.
    if (nList == kReferenceList)
        ++from;
    for (; from != list.end(); ++from)
        if (MXNearlyEqual((*from)->m_vtPoint.x, v.x, kSamePoint) &&
            MXNearlyEqual((*from)->m_vtPoint.y, v.y, kSamePoint))
            return from;
    return list.end();
}

const CQAFrameNodeLists::NodeList& CQAFrameNodeLists::GetNodeList(short nList) const
{
    // Static because a reference to it is returned.
    static const NodeList none;
    if (nList < 0 || nList > kReferenceList)
        return none;
    return m_lists[static_cast<std::size_t>(nList)];
}

void CQAFrameNodeLists::RemoveAllFrameNodes()
{
    for (NodeList& list : m_lists)
        list.clear();
    // The keys hold iterators into the lists just emptied, so they must go as well.
    for (KeyIndex& keys : m_keys)
        keys.clear();
}

void CQAFrameNodeLists::RemoveReferenceNodes()
{
    m_lists[kReferenceList].clear();
    m_keys[kReferenceList].clear();
}
