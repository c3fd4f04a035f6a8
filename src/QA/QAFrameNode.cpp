#include "QA/QAFrameNode.h"

#include "GeoProcess/MXGeometry.h"

namespace {

constexpr double kSamePoint = 1e-6;

} // namespace

CQAFrameNode* CQAFrameNodeLists::InsertSorted(NodeList& list, bool bByX, std::unique_ptr<CQAFrameNode> node)
{
    const auto key = [bByX](const CQAFrameNode& n) { return bByX ? n.m_vtPoint.x : n.m_vtPoint.y; };
    const double dKey = key(*node);
    auto it = list.begin();
    while (it != list.end() && key(**it) < dKey)
        ++it;
    return list.insert(it, std::move(node))->get();
}

CQAFrameNode* CQAFrameNodeLists::InsertFrameNode(int nSide, std::unique_ptr<CQAFrameNode> node)
{
    if (!node || nSide < 0 || nSide > 3)
        return nullptr;
    return InsertSorted(m_lists[static_cast<std::size_t>(nSide)], nSide == 0 || nSide == 2, std::move(node));
}

CQAFrameNode* CQAFrameNodeLists::InsertReferenceNode(int nSide, std::unique_ptr<CQAFrameNode> node)
{
    if (!node)
        return nullptr;
    return InsertSorted(m_lists[kReferenceList], nSide == 1 || nSide == 3, std::move(node));
}

bool CQAFrameNodeLists::IsFrameNode(const CMXVertex& v) const
{
    for (short n = 0; n < kReferenceList; ++n)
        for (const auto& node : m_lists[static_cast<std::size_t>(n)])
            if (MXVertexEqual3D(node->m_vtPoint, v))
                return true;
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
    if (from == list.end())
        return list.end();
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
    static const NodeList none;
    if (nList < 0 || nList > kReferenceList)
        return none;
    return m_lists[static_cast<std::size_t>(nList)];
}

void CQAFrameNodeLists::RemoveAllFrameNodes()
{
    for (NodeList& list : m_lists)
        list.clear();
}
