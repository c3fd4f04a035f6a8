/*
 * Builds small graphs from segments and checks how segment ends become nodes, how links are kept
 * and how dangling ends are pruned. Ids start at 1 in order of creation while indexes start at 0,
 * and links hold ids. The order in which segments are added therefore fixes the order in which
 * pruning visits the nodes.
 */
#include "GeoProcess/MXNodeGraph.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<int> LinksOf(const CMXGraphNode* node)
{
    std::vector<int> links;
    for (int i = 0; i < node->m_nLinkCount; ++i)
        links.push_back(node->GetLink(i));
    return links;
}

struct Segment
{
    char from;
    char to;
};

// Corners a..e of a tail a-b-c on a triangle c-d-e.
const std::map<char, std::pair<double, double>> kPlaces = {
    {'a', {0, 0}}, {'b', {10, 0}}, {'c', {20, 0}}, {'d', {30, 0}}, {'e', {25, 10}}};

// The order of the segments decides the node ids. The places lie far beyond the merging tolerance,
// so each letter stays a node of its own.
void AddSegments(CMXNodeGraph& graph, const std::vector<Segment>& segments)
{
    for (const Segment& s : segments) {
        const auto [x1, y1] = kPlaces.at(s.from);
        const auto [x2, y2] = kPlaces.at(s.to);
        graph.AddEdge(x1, y1, 0, x2, y2, 0);
    }
}

// Link counts by place after the pass.
std::string LinkCounts(const CMXNodeGraph& graph)
{
    std::string counts;
    // The map runs in letter order, giving one digit per place. FindNode must succeed for all
    // five, so a pruned node has to remain in the graph with no links.
    for (const auto& [name, place] : kPlaces)
        counts += std::to_string(graph.FindNode(place.first, place.second)->m_nLinkCount);
    return counts;
}

} // namespace

TEST(MXNodeGraph, EndsWithinToleranceMergeAndKeepTheFirstPosition)
{
    CMXNodeGraph graph;
    EXPECT_EQ(graph.AddEdge(0, 0, 1, 10, 0, 2), 1);
    // The offsets 0.0005 and 0.0009 each stay within 0.001, though the straight distance is about
    // 0.00103: the tolerance holds per axis. Height plays no part in the match, and the 7 is
    // dropped.
    graph.AddEdge(10.0005, 0.0009, 7, 10, 10, 3);
    ASSERT_EQ(graph.GetNodeCount(), 3);
    const CMXGraphNode* corner = graph.GetNodeById(2);
    EXPECT_EQ(corner->m_dX, 10.0);
    EXPECT_EQ(corner->m_dZ, 2.0);
    EXPECT_EQ(LinksOf(corner), (std::vector<int>{1, 3}));
    EXPECT_EQ(graph.GetNodeById(3)->m_dZ, 3.0);
    EXPECT_EQ(graph.GetMaxId(), 3);

    // Just beyond 0.001 is another node; a segment inside one node is nothing;
    // a repeated segment adds no second link.
    graph.AddEdge(10.0011, 0, 0, 20, 0, 0);
    EXPECT_EQ(graph.GetNodeCount(), 5);
    graph.AddEdge(0, 0, 0, 0.0004, -0.0004, 0);
    // The repeat runs in the opposite direction, so a link is recognised whichever end comes
    // first.
    graph.AddEdge(10, 10, 0, 10, 0, 0);
    EXPECT_EQ(graph.GetNodeCount(), 5);
    EXPECT_EQ(LinksOf(graph.GetNodeById(1)), std::vector<int>{2});
    EXPECT_EQ(LinksOf(corner), (std::vector<int>{1, 3}));

    // The first node by index wins among several within the tolerance.
    CMXNodeGraph close;
    close.AddEdge(0, 0, 0, 0.0015, 0, 0);
    // 0.0008 lies nearer to the second node (0.0007 away) but within reach of both, so index order
    // decides and not distance.
    EXPECT_EQ(close.FindNode(0.0008, 0)->m_nId, 1);
    EXPECT_EQ(close.FindNode(0.0012, 0)->m_nId, 2);
    EXPECT_EQ(close.FindNode(0.5, 0), nullptr);
}

TEST(MXNodeGraph, PruneDanglesIsOnePassInIndexOrder)
{
    struct Case
    {
        std::vector<Segment> segments;
        std::string countsAfterOnePass; // a, b, c, d, e
        std::string countsAfterTwoPasses;
    };
    // In the first case a is visited before b: cutting a leaves b with one link just before its
    // turn, so the whole tail goes in one pass. In the second, b is visited while it still has two
    // links and only then is a cut, leaving b for the next pass.
    const Case cases[] = {
        {{{'a', 'b'}, {'b', 'c'}, {'c', 'd'}, {'d', 'e'}, {'e', 'c'}}, "00222", "00222"},
        {{{'c', 'd'}, {'d', 'e'}, {'e', 'c'}, {'b', 'c'}, {'a', 'b'}}, "01322", "00222"},
    };
    for (const Case& c : cases) {
        CMXNodeGraph graph;
        AddSegments(graph, c.segments);
        // The result matches the number of nodes, not of links cut: at most two go here.
        EXPECT_EQ(graph.PruneDangles(), 5);
        EXPECT_EQ(LinkCounts(graph), c.countsAfterOnePass);
        graph.PruneDangles();
        EXPECT_EQ(LinkCounts(graph), c.countsAfterTwoPasses);
    }
}

TEST(MXNodeGraph, LookupsByIndexAndId)
{
    CMXNodeGraph graph;
    graph.AddEdge(0, 0, 0, 5, 5, 0);
    graph.AddEdge(5, 5, 0, 9, 0, 0);
    EXPECT_EQ(graph.GetNodeById(0), nullptr);
    EXPECT_EQ(graph.GetNodeById(-1), nullptr);
    EXPECT_EQ(graph.GetNodeById(4), nullptr);
    EXPECT_EQ(graph.GetNode(3), nullptr);
    EXPECT_EQ(graph.GetNode(-1), nullptr);
    EXPECT_EQ(graph.GetLinkedNode(1)->m_nId, 1);

    // A moved node is found at its new place only.
    EXPECT_EQ(graph.SetNodeAt(2, 100, 100, 0), 1);
    EXPECT_EQ(graph.SetNodeAt(3, 0, 0, 0), 0);
    EXPECT_EQ(graph.FindNode(9, 0), nullptr);
    EXPECT_EQ(graph.FindNode(100, 100)->m_nId, 3);

    CMXGraphNode lonely(7);
    EXPECT_EQ(lonely.GetLink(0), -1);
    // Neither 0, which is no valid id, nor the node's own id is taken. Adding 3 again still
    // reports 1 but stores nothing new.
    EXPECT_EQ(lonely.AddLink(0), 0);
    EXPECT_EQ(lonely.AddLink(7), 0);
    EXPECT_EQ(lonely.AddLink(3), 1);
    EXPECT_EQ(lonely.AddLink(3), 1);
    EXPECT_EQ(lonely.m_nLinkCount, 1);
    EXPECT_EQ(lonely.RemoveLinkAt(1), 0);
    EXPECT_EQ(lonely.RemoveLink(4), 0);
    EXPECT_EQ(lonely.RemoveLink(3), 1);
    EXPECT_EQ(lonely.m_nLinkCount, 0);
}
