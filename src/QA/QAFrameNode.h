#pragma once
// The points where a sheet's lines and polygons touch its sheet frame, kept sorted along
// each side so that line ends can be tested against the frame and the edges matched with
// the neighbouring sheets. Both Q/A engines hold these lists.
//
// Lists 0 to 3 belong to the frame sides bottom, right, top and left (the order of the
// frame polygon's edges): 0 and 2 sorted by ascending x, 1 and 3 by ascending y. List 4
// holds the nodes of the neighbouring sheet being matched, sorted by x when the matched
// side (1-based: 1 bottom, 2 right, 3 top, 4 left) is 1 or 3 and by y otherwise. The
// lists own their nodes; the entities the nodes name are borrowed.
#include "Vector/Data/MXVertex.h"

#include <array>
#include <list>
#include <map>
#include <memory>

class CMXEntity;

class CQAFrameNode
{
public:
    CQAFrameNode() = default;
    CQAFrameNode(CMXEntity* entity, const CMXVertex& point, int nVertexIndex)
        : m_pEntity(entity), m_vtPoint(point), m_nVertexIndex(nVertexIndex)
    {}

    // The entity the point belongs to (not owned).
    CMXEntity* m_pEntity = nullptr;
    CMXVertex m_vtPoint;
    // Index of the point among the entity's vertices.
    int m_nVertexIndex = 0;
};

class CQAFrameNodeLists
{
public:
    using NodeList = std::list<std::unique_ptr<CQAFrameNode>>;
    using Position = NodeList::const_iterator;
    // The list of the neighbouring sheet's nodes.
    static constexpr short kReferenceList = 4;

    CQAFrameNodeLists() = default;
    CQAFrameNodeLists(const CQAFrameNodeLists&) = delete;
    CQAFrameNodeLists& operator=(const CQAFrameNodeLists&) = delete;

    // Puts the node into list nSide (0 to 3) before the first node whose key (x on sides
    // 0 and 2, y on 1 and 3) is not below the node's, so an equal key goes in front. The
    // node inserted; null, with the node deleted, for a side outside 0 to 3.
    CQAFrameNode* InsertFrameNode(int nSide, std::unique_ptr<CQAFrameNode> node);
    // The same into list 4, keyed by x when the 1-based side is 1 or 3, else by y.
    CQAFrameNode* InsertReferenceNode(int nSide, std::unique_ptr<CQAFrameNode> node);

    // Some node of lists 0 to 3 lies at the point (x, y and z within 1e-6).
    bool IsFrameNode(const CMXVertex& v) const;
    // Some node of lists 0 to 3 belongs to the entity.
    bool IsFrameNodeEntity(const CMXEntity* entity) const;
    // The first node of list nList (0 to 4) at the point in x and y (within 1e-6),
    // searching lists 0 to 3 from `from` itself and list 4 from the node after `from`;
    // the list's end when there is none (and for a list outside 0 to 4).
    Position FindFrameNode(Position from, short nList, const CMXVertex& v) const;

    // List nList (0 to 4); an empty list for any other number.
    const NodeList& GetNodeList(short nList) const;
    // Deletes the nodes of lists 0 to 4.
    void RemoveAllFrameNodes();
    // Deletes the nodes of list 4 (after one neighbouring sheet is matched).
    void RemoveReferenceNodes();

private:
    // The nodes of a list by their key, in list order: where a node goes and which
    // nodes may lie at a point are found without walking the list.
    using KeyIndex = std::multimap<double, NodeList::iterator>;

    CQAFrameNode* InsertSorted(short nList, bool bByX, std::unique_ptr<CQAFrameNode> node);

    std::array<NodeList, 5> m_lists;
    std::array<KeyIndex, 5> m_keys;
    // Whether list n is keyed by x (else by y).
    std::array<bool, 5> m_byX{};
};
