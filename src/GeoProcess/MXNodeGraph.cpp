/*
 * Builds a planar graph from segments: ends that match an existing node within the tolerance reuse
 * it, and the two nodes of an edge store each other's id. AddEdge looks both ends up through
 * FindNode, which searches a hash of grid cells instead of the whole node array. The cells hold
 * indexes into that array, so nodes, positions and cells have to change together. Links are
 * followed by id, which relies on each id being its node's index plus one.
 */
#include "GeoProcess/MXNodeGraph.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kNodeTolerance = 0.001;
constexpr double kCellSize = 2 * kNodeTolerance;
// Beyond this a cell number no longer fits the key; such nodes are not indexed and, with
// coordinates of that size, no two ends can be 0.001 apart anyway.
constexpr double kLargestCell = 2.0e9;
} // namespace

// ---- CMXGraphNode -------------------------------------------------------------------------------

void CMXGraphNode::Reset()
{
    m_dX = 0.0;
    m_dY = 0.0;
    m_nLinkCount = 0;
    m_arrLinks.clear();
}

void CMXGraphNode::Clear()
{
    Reset();
    m_bVisited = 0;
}

int CMXGraphNode::AddLink(int nId)
{
    if (nId == 0 || nId == m_nId)
        return 0;
    const auto id = static_cast<unsigned>(nId);
    if (std::find(m_arrLinks.begin(), m_arrLinks.end(), id) == m_arrLinks.end())
        m_arrLinks.push_back(id);
    // The count is a separate public member that PruneDangles reads, so each change of the links
    // has to refresh it.
    m_nLinkCount = static_cast<int>(m_arrLinks.size());
    return 1;
}

int CMXGraphNode::RemoveLink(int nId)
{
    const auto it = std::find(m_arrLinks.begin(), m_arrLinks.end(), static_cast<unsigned>(nId));
    if (it == m_arrLinks.end())
        return 0;
    m_arrLinks.erase(it);
    m_nLinkCount = static_cast<int>(m_arrLinks.size());
    return 1;
}

int CMXGraphNode::RemoveLinkAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_arrLinks.size()))
        return 0;
    m_arrLinks.erase(m_arrLinks.begin() + nIndex);
    m_nLinkCount = static_cast<int>(m_arrLinks.size());
    return 1;
}

int CMXGraphNode::GetLink(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_arrLinks.size()))
        return -1;
    return static_cast<int>(m_arrLinks[nIndex]);
}

std::unique_ptr<CMXGraphNode> MXNewGraphNode()
{
    return std::make_unique<CMXGraphNode>();
}

std::unique_ptr<CMXGraphNode> MXNewGraphNode(double dX, double dY, double dZ, int nId)
{
    auto node = std::make_unique<CMXGraphNode>(nId);
    node->m_dX = dX;
    node->m_dY = dY;
    node->m_dZ = dZ;
    return node;
}

// ---- CMXNodeGraph -------------------------------------------------------------------------------

CMXNodeGraph::~CMXNodeGraph()
{
    RemoveAllNodes();
}

bool CMXNodeGraph::CellOf(double dX, double dY, std::int64_t& nColumn, std::int64_t& nRow)
{
    // Rounding down rather than towards zero keeps the cells around 0 as wide as the others:
    // -0.001 falls in cell -1, 0.001 in cell 0.
    const double dColumn = std::floor(dX / kCellSize), dRow = std::floor(dY / kCellSize);
    // Written as a negated comparison so that NaN fails too. The test has to come before the
    // casts, because converting a double that does not fit the integer type is undefined.
    if (!(std::fabs(dColumn) < kLargestCell && std::fabs(dRow) < kLargestCell))
        return false;
    nColumn = static_cast<std::int64_t>(dColumn);
    nRow = static_cast<std::int64_t>(dRow);
    return true;
}

CMXNodeGraph::CellKey CMXNodeGraph::KeyOf(std::int64_t nColumn, std::int64_t nRow)
{
    // Column in the high half, row in the low half. Negative numbers wrap to 32 bits, yet keys
    // stay distinct because cell numbers, even one past the limit of CellOf, fit a signed 32-bit
    // integer.
    return (static_cast<CellKey>(static_cast<std::uint32_t>(nColumn)) << 32) | static_cast<std::uint32_t>(nRow);
}

// The node must already be in the array at this index with its final position, since the cell is
// worked out from the stored coordinates.
void CMXNodeGraph::IndexNode(int nIndex)
{
    const CMXGraphNode& node = *m_arrNodes[nIndex];
    std::int64_t nColumn, nRow;
    if (CellOf(node.m_dX, node.m_dY, nColumn, nRow))
        m_cells[KeyOf(nColumn, nRow)].push_back(nIndex);
}

void CMXNodeGraph::UnindexNode(int nIndex)
{
    // The cell is found from the node's current position, so this has to run before the
    // coordinates change.
    const CMXGraphNode& node = *m_arrNodes[nIndex];
    std::int64_t nColumn, nRow;
    if (!CellOf(node.m_dX, node.m_dY, nColumn, nRow))
        return;
    const auto it = m_cells.find(KeyOf(nColumn, nRow));
    if (it == m_cells.end())
        return;
    std::erase(it->second, nIndex);
    if (it->second.empty())
        m_cells.erase(it);
}

CMXGraphNode* CMXNodeGraph::AppendNode(std::unique_ptr<CMXGraphNode> node)
{
    m_arrNodes.push_back(std::move(node));
    IndexNode(GetNodeCount() - 1);
    return m_arrNodes.back().get();
}

CMXGraphNode* CMXNodeGraph::FindNode(double dX, double dY) const
{
    std::int64_t nColumn, nRow;
    if (!CellOf(dX, dY, nColumn, nRow))
        return nullptr;
    // A match can lie across a cell border, hence the nine cells: x = 0.0019 is in cell 0 and a
    // node at 0.0021 in cell 1, though they are only 0.0002 apart.
    int nFirst = -1;
    for (std::int64_t c = nColumn - 1; c <= nColumn + 1; ++c)
        for (std::int64_t r = nRow - 1; r <= nRow + 1; ++r) {
            const auto it = m_cells.find(KeyOf(c, r));
            if (it == m_cells.end())
                continue;
            for (int nIndex : it->second) {
                const CMXGraphNode& node = *m_arrNodes[nIndex];
                // Cells are visited by position, not by node age, so the lowest matching index is
                // kept across all nine. Differences must be strictly below the tolerance.
                if ((nFirst < 0 || nIndex < nFirst) && std::fabs(dX - node.m_dX) < kNodeTolerance &&
                    std::fabs(dY - node.m_dY) < kNodeTolerance)
                    nFirst = nIndex;
            }
        }
    return nFirst < 0 ? nullptr : m_arrNodes[nFirst].get();
}

int CMXNodeGraph::AddEdge(double dX1, double dY1, double dZ1, double dX2, double dY2, double dZ2)
{
    CMXGraphNode* r = FindNode(dX1, dY1);
    CMXGraphNode* s = FindNode(dX2, dY2);
    // Read before anything is appended, so two new nodes get m + 1 and m + 2. The node pointers
    // stay valid while the array grows, because it holds owning pointers and not the nodes
    // themselves.
    const int m = GetMaxId();
    if (!r && !s) {
        CMXGraphNode* n1 = AppendNode(MXNewGraphNode(dX1, dY1, dZ1, m + 1));
        CMXGraphNode* n2 = AppendNode(MXNewGraphNode(dX2, dY2, dZ2, m + 2));
        n1->AddLink(n2->m_nId);
        n2->AddLink(n1->m_nId);
    } else if (!r) {
        CMXGraphNode* n1 = AppendNode(MXNewGraphNode(dX1, dY1, dZ1, m + 1));
        n1->AddLink(s->m_nId);
        s->AddLink(n1->m_nId);
    } else if (!s) {
        CMXGraphNode* n2 = AppendNode(MXNewGraphNode(dX2, dY2, dZ2, m + 1));
        n2->AddLink(r->m_nId);
        r->AddLink(n2->m_nId);
    } else {
        // When both ends found the same node, AddLink refuses the node's own id and no loop
        // arises.
        r->AddLink(s->m_nId);
        s->AddLink(r->m_nId);
    }
    return 1;
}

CMXGraphNode* CMXNodeGraph::GetNode(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetNodeCount())
        return nullptr;
    return m_arrNodes[nIndex].get();
}

CMXGraphNode* CMXNodeGraph::GetNodeById(int nId) const
{
    return nId <= 0 ? nullptr : GetNode(nId - 1);
}

CMXGraphNode* CMXNodeGraph::GetLinkedNode(int nIndex) const
{
    const CMXGraphNode* node = GetNode(nIndex);
    if (!node || node->m_arrLinks.empty())
        return nullptr;
    return GetNodeById(node->GetLink(0));
}

int CMXNodeGraph::SetNodeAt(int nIndex, double dX, double dY, double dZ)
{
    CMXGraphNode* node = GetNode(nIndex);
    if (!node)
        return 0;
    // The old cell entry goes while the old position is still stored; the new one is made after
    // the move.
    UnindexNode(nIndex);
    node->m_dX = dX;
    node->m_dY = dY;
    node->m_dZ = dZ;
    IndexNode(nIndex);
    return 1;
}

int CMXNodeGraph::GetMaxId() const
{
    // Nodes are appended with ids counting up, so the last one has the largest.
    return m_arrNodes.empty() ? 0 : m_arrNodes.back()->m_nId;
}

int CMXNodeGraph::PruneDangles()
{
    for (const std::unique_ptr<CMXGraphNode>& node : m_arrNodes) {
        // Pruning one node can leave a later one with a single link, which this same pass then
        // prunes: in a chain 1-2-3, node 1 lets go of 2, then 2 of 3, and 3 ends without links.
        if (node->m_nLinkCount != 1 || node->m_arrLinks.empty())
            continue;
        // The neighbour's id is saved before the links are cleared, as it is needed to remove the
        // link back.
        const int nOther = static_cast<int>(node->m_arrLinks[0]);
        node->m_arrLinks.clear();
        node->m_nLinkCount = 0;
        if (CMXGraphNode* other = GetNodeById(nOther))
            other->RemoveLink(node->m_nId);
    }
    return GetNodeCount();
}

void CMXNodeGraph::RemoveAllNodes()
{
    for (std::unique_ptr<CMXGraphNode>& node : m_arrNodes)
        node->Reset();
    m_arrNodes.clear();
    // The cells must be emptied with the array, or their indexes would refer to nodes that are
    // gone.
    m_cells.clear();
}
