/*
 * Builds chains of lines joined end to end and checks the order, direction and neighbours of their
 * links. Add attaches a line at the chain's start or end if they lie within a tolerance, and
 * otherwise keeps it as a loose link; Connect later tries to join a loose link where ends are
 * equal. A link refers to its line by address, so the lines here are declared to outlive the
 * chain's use of them.
 */
#include "../Vector/VertexTestSupport.h"

#include "GeoProcess/MXGeometry.h"
#include "QA/QAChain.h"
#include "Vector/Data/MXLine.h"

#include <gtest/gtest.h>

namespace {

CMXLine Line(const std::vector<CMXVertex>& vertices)
{
    CMXLine line;
    line.m_mxVertices = ListOf(vertices);
    return line;
}

// Takes the raw pointer before the link is moved into the chain, which owns it from then on. The
// line is held by address, so a temporary must not be passed.
CQAChainLink* AddTo(CQAChain& chain, const CMXLine& line, double dTolerance)
{
    auto link = std::make_unique<CQAChainLink>(&line);
    CQAChainLink* added = link.get();
    chain.Add(std::move(link), dTolerance);
    return added;
}

} // namespace

// Line a runs from x = 0 to 10. A line beginning at 10.003 is 0.003 from its end, inside 0.005,
// and follows as it is. One running from 20 to 10.001 meets that end with its own end, so it is
// turned and the chain's end becomes 20. At the start it is the other way round: a line that
// begins there is turned.
TEST(QAChain, AttachesByEndsWithinTheToleranceTurningLinesThatRunAgainstIt)
{
    const CMXLine a = Line({{0, 0, 0}, {10, 0, 0}});
    struct Case
    {
        const char* name;
        CMXLine b;
        bool bReverse;
        bool bInFront;
        CMXVertex chainStart;
        CMXVertex chainEnd;
    };
    const Case cases[] = {
        {"continues at the end", Line({{10.003, 0, 0}, {20, 0, 0}}), false, false, {0, 0, 0}, {20, 0, 0}},
        {"runs back to the end", Line({{20, 0, 0}, {10.001, 0, 0}}), true, false, {0, 0, 0}, {20, 0, 0}},
        {"starts at the start", Line({{0.004, 0, 0}, {-10, 0, 0}}), true, true, {-10, 0, 0}, {10, 0, 0}},
        {"ends at the start", Line({{-10, 0, 0}, {0, 0.004, 0}}), false, true, {-10, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        CQAChain chain;
        CQAChainLink* first = AddTo(chain, a, 0.005);
        CQAChainLink* second = AddTo(chain, c.b, 0.005);
        EXPECT_EQ(second->m_bReverse, c.bReverse) << c.name;
        EXPECT_EQ(chain.m_bReversed, c.bReverse) << c.name;
        EXPECT_EQ(second->m_bConnect, 1) << c.name;
        EXPECT_EQ(chain.GetHead(), c.bInFront ? second : first) << c.name;
        EXPECT_EQ(chain.GetTail(), c.bInFront ? first : second) << c.name;
        // A link put in front has the first link as its next; one put behind has it as its
        // previous.
        EXPECT_EQ(c.bInFront ? second->m_pNext : second->m_pPrev, first) << c.name;
        EXPECT_TRUE(MXVertexEqual3D(*chain.GetStartPoint(), c.chainStart)) << c.name;
        EXPECT_TRUE(MXVertexEqual3D(*chain.GetEndPoint(), c.chainEnd)) << c.name;
    }

    // A start 0.004 away is taken in front whatever the tolerance above it.
    CQAChain wide;
    AddTo(wide, a, 1.0);
    const CMXLine near = Line({{0.004, 0, 0}, {-5, 0, 0}});
    CQAChainLink* front = AddTo(wide, near, 1.0);
    EXPECT_EQ(front, wide.GetHead());
    EXPECT_EQ(wide.GetHead()->m_bReverse, 1);

    // With no end in reach the line still counts among the links, hence 2, but it has no
    // neighbours and the tail stays a.
    CQAChain apart;
    AddTo(apart, a, 0.005);
    const CMXLine far = Line({{50, 50, 0}, {60, 50, 0}});
    CQAChainLink* loose = AddTo(apart, far, 0.005);
    EXPECT_EQ(loose->m_bConnect, 0);
    EXPECT_EQ(loose->m_pPrev, nullptr);
    EXPECT_EQ(loose->m_pNext, nullptr);
    EXPECT_EQ(apart.GetLinks().size(), 2u);
    EXPECT_EQ(apart.GetTail()->m_pLine, &a);
}

// The result of Connect does not say whether the link was joined; m_bConnect and the neighbour
// pointers do. It is false when the link met is neither head nor tail or its end is taken, and
// true when nothing is met at all.
TEST(QAChain, ConnectLinksLooseLinksAtEqualEndsAndSaysWhetherTheChainEndWasMet)
{
    // Head A (0..10), B (10..20), tail C (20..30); loose links are added without tolerance.
    const CMXLine a = Line({{0, 0, 0}, {10, 0, 0}});
    const CMXLine b = Line({{10, 0, 0}, {20, 0, 0}});
    const CMXLine c = Line({{20, 0, 0}, {30, 0, 0}});
    const CMXLine intoMiddle = Line({{10, 5, 0}, {10, 0, 0}});
    const CMXLine afterTail = Line({{30, 0, 0}, {40, 0, 0}});
    const CMXLine backFromTail = Line({{40, 0, 0}, {30, 0, 0}});

    const auto build = [&](CQAChain& chain) {
        AddTo(chain, a, 0.005);
        AddTo(chain, b, 0.005);
        AddTo(chain, c, 0.005);
    };
    {
        CQAChain chain;
        build(chain);
        // A's end already has B after it: the end is taken, nothing is linked.
        CQAChainLink* loose = AddTo(chain, intoMiddle, 0.0);
        const CMXVertex* meet = nullptr;
        EXPECT_FALSE(chain.Connect(loose, &meet));
        ASSERT_NE(meet, nullptr);
        EXPECT_TRUE(MXVertexEqual3D(*meet, CMXVertex(10, 0, 0)));
        EXPECT_EQ(loose->m_bConnect, 0);
    }
    {
        // X is linked in front of the head without becoming the head; Y then meets X.
        CQAChain chain;
        AddTo(chain, a, 0.005);
        const CMXLine x = Line({{-10, 0, 0}, {0, 0, 0}});
        const CMXLine y = Line({{-20, 0, 0}, {-10, 0, 0}});
        // A tolerance of 0.0 leaves X loose although its end equals A's start exactly, so the
        // joining is left to Connect.
        CQAChainLink* before = AddTo(chain, x, 0.0);
        CQAChainLink* further = AddTo(chain, y, 0.0);
        const CMXVertex* meet = nullptr;
        EXPECT_TRUE(chain.Connect(before, &meet));
        EXPECT_FALSE(chain.Connect(further, &meet)) << "a middle link is neither head nor tail";
        EXPECT_EQ(before->m_pPrev, further);
        EXPECT_EQ(further->m_pNext, before);
        EXPECT_EQ(further->m_bConnect, 1);
        EXPECT_EQ(further->m_bReverse, 0);
        EXPECT_EQ(chain.GetHead()->m_pLine, &a);
    }
    for (const CMXLine* line : {&afterTail, &backFromTail}) {
        CQAChain chain;
        build(chain);
        // Read before Connect, so the pointers are checked against the link of C.
        CQAChainLink* tail = chain.GetTail();
        CQAChainLink* loose = AddTo(chain, *line, 0.0);
        const CMXVertex* meet = nullptr;
        EXPECT_TRUE(chain.Connect(loose, &meet));
        EXPECT_EQ(tail->m_pNext, loose);
        EXPECT_EQ(loose->m_pPrev, tail);
        // The line from 40 to 30 touches the tail with its own end, so it is turned and the chain
        // is marked as reversed.
        EXPECT_EQ(loose->m_bReverse, line == &backFromTail);
        EXPECT_EQ(chain.m_bReversed, line == &backFromTail);
    }
    {
        CQAChain chain;
        build(chain);
        const CMXLine nowhere = Line({{0, 9, 0}, {1, 9, 0}});
        CQAChainLink* loose = AddTo(chain, nowhere, 0.0);
        const CMXVertex* meet = nullptr;
        // Meeting nothing also gives true, so only m_bConnect shows that the link is still loose.
        EXPECT_TRUE(chain.Connect(loose, &meet));
        EXPECT_EQ(loose->m_bConnect, 0);
    }
}
