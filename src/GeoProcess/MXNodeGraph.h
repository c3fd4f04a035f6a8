#pragma once
// The planar graph that polygon building makes from line work: each segment is an edge
// between two nodes, and segment ends within 0.001 of a node in x and in y are that
// node. The polygon builder walks the graph through the public node members.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CMXGraphNode
{
public:
    CMXGraphNode() = default;
    explicit CMXGraphNode(int nId) : m_nId(nId) {}
    virtual ~CMXGraphNode() = default;

    // Position 0, no links.
    void Reset();
    // Reset and not visited.
    void Clear();
    // 0 for id 0 or the node's own id; 1 otherwise, appending the id unless already linked.
    int AddLink(int nId);
    // Removes the first link to the id: 1, or 0 when not linked.
    int RemoveLink(int nId);
    // 1, or 0 when the index is not below the number of links.
    int RemoveLinkAt(int nIndex);
    // The linked id at the index; -1 when the index is not below the number of links.
    int GetLink(int nIndex) const;

    int m_nId = 0;
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dZ = 0.0;
    // Always the number of entries of m_arrLinks.
    int m_nLinkCount = 0;
    int m_bVisited = 0;
    // Linked node ids in the order the links were made.
    std::vector<unsigned> m_arrLinks;
};

std::unique_ptr<CMXGraphNode> MXNewGraphNode();
std::unique_ptr<CMXGraphNode> MXNewGraphNode(double dX, double dY, double dZ, int nId);

class CMXNodeGraph
{
public:
    CMXNodeGraph() = default;
    CMXNodeGraph(const CMXNodeGraph&) = delete;
    CMXNodeGraph& operator=(const CMXNodeGraph&) = delete;
    virtual ~CMXNodeGraph();

    // Links the nodes at the two ends, making the missing ones (ids count up from 1);
    // returns 1. Ends that fall on one node change nothing.
    int AddEdge(double dX1, double dY1, double dZ1, double dX2, double dY2, double dZ2);
    // The first node in index order within 0.001 of the point in x and in y (z not
    // compared); null when there is none.
    CMXGraphNode* FindNode(double dX, double dY) const;
    int GetNodeCount() const { return static_cast<int>(m_arrNodes.size()); }
    // Null outside 0 .. count - 1.
    CMXGraphNode* GetNode(int nIndex) const;
    // The node with id k sits at index k - 1; null when there is none.
    CMXGraphNode* GetNodeById(int nId) const;
    // The node that the first link of the node at the index names; null without a link.
    CMXGraphNode* GetLinkedNode(int nIndex) const;
    // Moves the node at the index: 1, or 0 outside 0 .. count - 1. Node positions change
    // only through here, so that FindNode's index stays right.
    int SetNodeAt(int nIndex, double dX, double dY, double dZ);
    // 0 for an empty graph.
    int GetMaxId() const;
    // One pass in index order: a node with exactly one link at its turn is unlinked from
    // its neighbour. Nodes are never deleted. Returns the node count.
    int PruneDangles();
    void RemoveAllNodes();

    std::vector<std::unique_ptr<CMXGraphNode>> m_arrNodes;

private:
    using CellKey = std::uint64_t;
    // Appends the node and enters it in the index.
    CMXGraphNode* AppendNode(std::unique_ptr<CMXGraphNode> node);
    static bool CellOf(double dX, double dY, std::int64_t& nColumn, std::int64_t& nRow);
    static CellKey KeyOf(std::int64_t nColumn, std::int64_t nRow);
    void IndexNode(int nIndex);
    void UnindexNode(int nIndex);

    // Node indexes by cell of twice the tolerance: a matching node is in the point's
    // cell or a neighbouring one. Nodes at non-finite positions match nothing.
    std::unordered_map<CellKey, std::vector<int>> m_cells;
};
