/*
 * Checks a growable vertex array through its public m_arrVertex and m_nCount. Most tests build a
 * list with ListOf, change it and compare it with Contents, so one comparison covers the number,
 * values and order of the vertices. The cases centre on the edges: indexes just outside the list,
 * ties for the nearest vertex, empty or self-referring sources, and an array that a caller fills
 * directly before the list grows further.
 */
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVertexList.h"

#include "VertexTestSupport.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
const CMXVertex A(1, 1, 1), B(2, 2, 2), C(3, 3, 3), X(9, 9, 9);
} // namespace

TEST(MXVertexList, InsertAndRemoveRespectBounds)
{
    struct Case
    {
        const char* what;
        bool insert; // else remove
        int index;
        bool expected;
        std::vector<CMXVertex> after;
    } cases[] = {
        {"insert before the start", true, -1, false, {A, B, C}},
        {"insert at 0", true, 0, true, {X, A, B, C}},
        {"insert in the middle", true, 2, true, {A, B, X, C}},
        {"insert at count appends", true, 3, true, {A, B, C, X}},
        {"insert past count", true, 4, false, {A, B, C}},
        {"remove before the start", false, -1, false, {A, B, C}},
        {"remove first", false, 0, true, {B, C}},
        {"remove last", false, 2, true, {A, B}},
        {"remove at count", false, 3, false, {A, B, C}},
    };
    // Each case gets a fresh list, so no case depends on an earlier one. The contents are compared
    // after refusals too: a call that returns false must leave A, B, C untouched.
    for (const Case& c : cases) {
        CMXVertexList list = ListOf({A, B, C});
        const bool ok = c.insert ? list.InsertAt(c.index, X) : list.RemoveAt(c.index);
        EXPECT_EQ(ok, c.expected) << c.what;
        EXPECT_EQ(Contents(list), c.after) << c.what;
    }
}

TEST(MXVertexList, MoveVertexRespectsBounds)
{
    CMXVertexList list = ListOf({A, B});
    EXPECT_FALSE(list.MoveVertex(2, 1, 1, 1));
    EXPECT_FALSE(list.MoveVertexByVertex(-1, A));
    // MoveVertex adds offsets rather than setting a position: (2, 2, 2) plus (1, 0, -2) gives (3,
    // 2, 0).
    EXPECT_TRUE(list.MoveVertex(1, 1, 0, -2));
    EXPECT_EQ(Contents(list), (std::vector<CMXVertex>{A, CMXVertex(3, 2, 0)}));
    // Move shifts the whole list: A becomes (2, 2, 2), which equals B, and (3, 2, 0) becomes (4,
    // 3, 1).
    list.Move(1, 1, 1);
    EXPECT_EQ(Contents(list), (std::vector<CMXVertex>{B, CMXVertex(4, 3, 1)}));
}

TEST(MXVertexList, PopNearestVertex)
{
    CMXVertexList empty;
    EXPECT_EQ(empty.PopNearestVertex(A), CMXVertex(-1, -1, -1));
    EXPECT_EQ(empty.m_nCount, 0);

    // (0, 5) and (0, -5) are equally near the origin: the lower index goes.
    CMXVertexList list = ListOf({{10, 0, 0}, {0, 5, 1}, {0, -5, 2}, {0, 6, 3}});
    // Only x and y decide which is nearest. With z counted from 100, (0, 6, 3) would win at about
    // 97.2 against 99.1 for (0, 5, 1).
    EXPECT_EQ(list.PopNearestVertex(CMXVertex(0, 0, 100)), CMXVertex(0, 5, 1));
    EXPECT_EQ(Contents(list), (std::vector<CMXVertex>{{10, 0, 0}, {0, -5, 2}, {0, 6, 3}}));

    CMXVertexList single = ListOf({A});
    EXPECT_EQ(single.PopNearestVertex(X), A);
    EXPECT_EQ(single.m_nCount, 0);
    // Popping the last vertex must also leave a null array, not just a zero count.
    EXPECT_EQ(single.m_arrVertex, nullptr);
}

TEST(MXVertexList, AppendAndAssignEmptyLists)
{
    CMXVertexList a, b;
    a.Append(b);
    EXPECT_EQ(a.m_arrVertex, nullptr);
    EXPECT_EQ(a.m_nCount, 0);

    b = ListOf({A, B});
    a.Append(b);
    EXPECT_EQ(Contents(a), (std::vector<CMXVertex>{A, B}));
    EXPECT_EQ(Contents(b), (std::vector<CMXVertex>{A, B})); // the source stays as it was
    a.Append(CMXVertexList());
    EXPECT_EQ(a.m_nCount, 2);
    // Growing the array must not lose the source vertices, because here they lie in the very array
    // being grown.
    a.Append(a); // the list itself may be the source
    EXPECT_EQ(Contents(a), (std::vector<CMXVertex>{A, B, A, B}));

    a = CMXVertexList();
    EXPECT_EQ(a.m_arrVertex, nullptr);
    EXPECT_EQ(a.m_nCount, 0);
}

TEST(MXVertexList, CopiesAreIndependent)
{
    CMXVertexList original = ListOf({A, B, C});
    CMXVertexList copy(original);
    // Writing through the copy's own array would show up in the original if the two shared
    // storage.
    copy.m_arrVertex[0] = X;
    copy.AddVertex(X);
    EXPECT_EQ(Contents(original), (std::vector<CMXVertex>{A, B, C}));
    original = copy;
    EXPECT_EQ(Contents(original), (std::vector<CMXVertex>{X, B, C, X}));
    CMXVertexList& same = original;
    original = same;
    EXPECT_EQ(original.m_nCount, 4);

    CMXVertexList negative = ListOf({A});
    negative.m_nCount = -3; // a count that makes no sense copies as empty
    const CMXVertexList fromNegative(negative);
    EXPECT_EQ(fromNegative.m_arrVertex, nullptr);
    EXPECT_EQ(fromNegative.m_nCount, 0);
}

TEST(MXVertexList, ReaderFillsAllocatedArrayThenListGrows)
{
    CMXVertexList list = ListOf({X});
    // The count is set by hand before the allocation, the order a reader uses when it knows the
    // count first.
    list.m_nCount = 3;
    list.AllocVertices(list.m_nCount);
    ASSERT_EQ(list.m_nCount, 3);
    EXPECT_EQ(list.m_arrVertex[2], CMXVertex()); // unset until read
    list.m_arrVertex[0] = A;
    list.m_arrVertex[1] = B;
    list.m_arrVertex[2] = C;
    for (int i = 0; i < 100; ++i)
        list.AddXYZ(i, 0, 0);
    // 3 + 100 = 103, so the last vertex added sits at index 102 with x = 99.
    ASSERT_EQ(list.m_nCount, 103);
    EXPECT_EQ(list.m_arrVertex[2], C);
    EXPECT_EQ(list.m_arrVertex[102], CMXVertex(99, 0, 0));

    list.AllocVertices(0);
    EXPECT_EQ(list.m_arrVertex, nullptr);
    list.m_nCount = 0;
    list.RemoveAll();
    EXPECT_EQ(list.m_nCount, 0);
}

TEST(MXVertexList, SetRectangleReplacesContents)
{
    CMXVertexList list = ListOf({X, X, X, X, X, X, X});
    // The corners are given larger first, yet the ring starts at the minimum (1, 2) and closes
    // there with a fifth vertex. The z of 7 is not carried over.
    CMXMBR rect(4, 3, 1, 2);
    rect.m_vtMax.z = 7;
    list.SetRectangle(rect);
    EXPECT_EQ(Contents(list), (std::vector<CMXVertex>{{1, 2, 0}, {4, 2, 0}, {4, 3, 0}, {1, 3, 0}, {1, 2, 0}}));
}
