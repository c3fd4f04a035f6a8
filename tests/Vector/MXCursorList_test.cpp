/*
 * Checks the lists of entities, numbers, number flags and selection records, above all the cursor
 * that each list carries itself: MoveFirst sets it, GetNext gives an item and steps on, and the
 * end shows as null or, for numbers, -1. Since there is one cursor per list, Walk and Numbers
 * leave it at the end, and some later checks build on that. Entity lists hold plain pointers,
 * often to objects on the stack, and only the delete calls destroy what they point at; a counter
 * in the destructor makes that visible. Unlinking by kept place is compared with a plain vector
 * through random operations.
 */
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// Shared by all CountedPoint objects, so a test that reads it sets it to zero first.
int g_nDestroyed = 0;

// A point that counts its destruction, so the tests see what the list destroyed.
struct CountedPoint : CMXPoint
{
    explicit CountedPoint(int nId) { m_nId = nId; }
    // Runs even when the point is destroyed through a base pointer, because the base destructor is
    // virtual.
    ~CountedPoint() override { ++g_nDestroyed; }
};

// An entity whose type code names no class: lists unlink it but never destroy it.
struct ForeignEntity : CMXEntity
{
    ForeignEntity() : CMXEntity(12) {}
};

// Goes by the count and not by a null result, since a list may hold null items. The cursor is at
// the end afterwards.
std::vector<CMXEntity*> Walk(CMXCursorList& list)
{
    std::vector<CMXEntity*> items;
    const int n = list.GetCount();
    list.MoveFirst();
    for (int i = 0; i < n; ++i)
        items.push_back(list.GetNext());
    return items;
}

// Stops at the first -1, so it suits only lists that do not hold -1 as a number.
std::vector<short> Numbers(CMXNumberList& list)
{
    std::vector<short> numbers;
    list.MoveFirst();
    for (short n = list.GetNext(); n != -1; n = list.GetNext())
        numbers.push_back(n);
    return numbers;
}

} // namespace

// The points are declared before the lists and outlive them; a list that destroyed its items would
// fail here.
TEST(CursorList, SharedCursorEndsWithNullAndAppendListMovesTheOtherCursor)
{
    CMXPoint a, b, c;
    a.m_nId = 1;
    b.m_nId = 2;
    c.m_nId = 3;
    CMXCursorList list;
    EXPECT_EQ(list.GetNext(), nullptr); // never moved: nothing to give
    list.AddTail(&a);
    list.AddTail(&b);
    list.MoveFirst();
    EXPECT_EQ(list.GetNext(), &a);
    EXPECT_EQ(list.GetNext(), &b);
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(list.GetNext(), nullptr);

    CMXCursorList other;
    other.AddTail(&c);
    other.AddTail(&a);
    // Puts the other cursor at its start, so the null further down can only come from AppendList
    // having moved it.
    other.MoveFirst();
    ASSERT_EQ(list.AppendList(other), MX_RESULT_SUCCESS);
    // Appending links the same entities a second time: a is now in the list twice, and the other
    // list keeps its two.
    EXPECT_EQ(Walk(list), (std::vector<CMXEntity*>{&a, &b, &c, &a}));
    EXPECT_EQ(other.GetCount(), 2);
    EXPECT_EQ(other.GetNext(), nullptr); // the other list's cursor stands at its end
    other.MoveFirst();
    EXPECT_EQ(other.GetNext(), &c);

    // Removing the item under the cursor moves the cursor on; the walk continues.
    list.MoveFirst();
    // GetNext has already stepped past a, so the item under the cursor is b, the one removed next.
    EXPECT_EQ(list.GetNext(), &a);
    list.Remove(&b);
    EXPECT_EQ(list.GetNext(), &c);
}

TEST(CursorList, LookupAndRemoval)
{
    CMXPoint a, b, sameId;
    a.m_nId = 1;
    b.m_nId = 2;
    sameId.m_nId = 1;
    a.m_strUFID = "UF-abc";
    sameId.m_strUFID = "uf-ABC";
    b.m_strUFID = "UF-xyz";

    CMXCursorList list;
    list.AddUniqueId(&a);
    list.AddUniqueId(&sameId);   // another entity with the same id is not added
    list.AddUniqueUFID(&sameId); // differs only in letter case
    list.AddUniqueUFID(&b);
    // sameId was turned away twice, first for its number 1 and then for its UFID, so only a and b
    // are in.
    EXPECT_EQ(Walk(list), (std::vector<CMXEntity*>{&a, &b}));

    EXPECT_EQ(list.GetAt(1), &b);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    // SetAt gives back the entity it replaced, or null for an index outside the list, which is
    // then left as it was.
    EXPECT_EQ(list.SetAt(2, &sameId), nullptr);
    EXPECT_EQ(list.SetAt(1, &sameId), &b);
    // Both a and sameId now have number 1; the lookup gives the first in list order.
    EXPECT_EQ(list.FindById(1), &a);
    EXPECT_EQ(list.FindById(9), nullptr);

    EXPECT_EQ(list.RemoveById(9), MX_RESULT_FAILURE);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.RemoveById(1), MX_RESULT_SUCCESS); // the first with the id only
    EXPECT_EQ(Walk(list), (std::vector<CMXEntity*>{&sameId}));

    // Makes the list sameId, a, sameId, so the removal has to take out the first and the last item
    // and keep the middle one.
    list.AddTail(&a);
    list.AddTail(&sameId);
    EXPECT_EQ(list.Remove(&sameId), MX_RESULT_SUCCESS); // every occurrence
    EXPECT_EQ(Walk(list), (std::vector<CMXEntity*>{&a}));
}

// A list that keeps places (a layer's) unlinks an entity where it holds it, without a
// walk. Whatever the list went through - appends, inserts, replacements, unlinking,
// splices in and out, emptying, and the same entity in two keeping lists or twice in
// one - an unlinking at the place takes out exactly one occurrence of that entity and
// leaves the rest in order, or refuses and changes nothing. Random operations are
// checked against a plain vector.
TEST(CursorList, KeptPlacesUnlinkTheEntityItselfAfterAnyChange)
{
    std::vector<std::unique_ptr<CMXPoint>> points;
    for (int i = 0; i < 12; ++i) {
        points.push_back(std::make_unique<CMXPoint>());
        // Twelve points share nine numbers: 0 and 9 both have 0, 1 and 10 have 1, 2 and 11 have 2.
        // Unlinking by number instead of by entity would take out the wrong one.
        points.back()->m_nId = i % 9; // some share an id
    }
    // The fixed seed gives the same numbers on each run, so a failure can be repeated from its
    // round and step.
    std::mt19937 random(97);
    const auto any = [&] { return points[random() % points.size()].get(); };
    // Unlinks in the real list first and then brings the model into line, because with repeated
    // entities the test does not prescribe which occurrence goes.
    const auto unlinkAtPlace = [](CMXCursorList& list, std::vector<CMXEntity*>& model, CMXEntity* p) {
        const std::size_t nBefore = model.size();
        const bool bUnlinked = list.UnlinkAtPlace(p);
        const std::vector<CMXEntity*> now(list.begin(), list.end());
        // A refusal is accepted here as long as nothing changed; that entities are really found is
        // demanded at the end of the test.
        if (!bUnlinked) {
            EXPECT_EQ(now, model);
            return;
        }
        // One occurrence of p has gone, the others stay in order.
        ASSERT_EQ(now.size() + 1, nBefore);
        std::size_t i = 0;
        // The first difference marks the gap. With a, b, a, c before and a, b, c now, it is index
        // 2, where the model holds a. If the last item went, i stops at now.size(), still a valid
        // index of the longer model.
        while (i < now.size() && now[i] == model[i])
            ++i;
        ASSERT_EQ(model[i], p);
        model.erase(model.begin() + std::ptrdiff_t(i));
        EXPECT_EQ(now, model);
    };
    for (int round = 0; round < 300; ++round) {
        CMXCursorList first;
        CMXCursorList second;
        first.KeepPlaces();
        // In odd rounds both lists keep places, in even rounds only the first, so splices run
        // between keeping lists as well as into and out of one that keeps none.
        if (round % 2)
            second.KeepPlaces();
        std::vector<CMXEntity*> model;
        std::vector<CMXEntity*> secondModel;
        for (int step = 0; step < 30; ++step) {
            switch (random() % 9) {
            case 0:
            case 1: {
                CMXEntity* p = any();
                first.AddTail(p);
                model.push_back(p);
                break;
            }
            case 2: {
                CMXEntity* p = any();
                // Reaches one past the append position: with three items the index runs from 0 to
                // 4, and 4 must append just as 3 does, which the model copies by clamping.
                const int nIndex = int(random() % (model.size() + 2));
                first.InsertItemAt(nIndex, p);
                model.insert(model.begin() + std::min<std::size_t>(nIndex, model.size()), p);
                break;
            }
            case 3:
                // An empty list has no index to replace, and the remainder by zero below would be
                // undefined.
                if (!model.empty()) {
                    const int nIndex = int(random() % model.size());
                    CMXEntity* p = any();
                    first.SetAt(nIndex, p);
                    model[nIndex] = p;
                }
                break;
            case 4: {
                CMXEntity* p = any();
                first.UnlinkItem(p);
                // UnlinkItem takes out the first occurrence, or nothing if the entity is not
                // linked.
                const auto it = std::find(model.begin(), model.end(), p);
                if (it != model.end())
                    model.erase(it);
                break;
            }
            case 5: {
                CMXEntity* p = any();
                // The second list is not compared directly; its content is checked once a splice
                // brings it into the first.
                second.AddTail(p);
                secondModel.push_back(p);
                break;
            }
            case 6:
                if (random() % 2) {
                    // A splice moves all items and leaves the source empty, so the source model is
                    // cleared too.
                    first.SpliceTail(second);
                    model.insert(model.end(), secondModel.begin(), secondModel.end());
                    secondModel.clear();
                } else {
                    second.SpliceTail(first);
                    secondModel.insert(secondModel.end(), model.begin(), model.end());
                    model.clear();
                }
                break;
            case 7:
                // Empties the list in only one of four draws, so that it has a chance to grow in
                // between.
                if (random() % 4 == 0) {
                    first.RemoveAll();
                    model.clear();
                }
                break;
            case 8:
                unlinkAtPlace(first, model, any());
                break;
            }
            ASSERT_EQ(std::vector<CMXEntity*>(first.begin(), first.end()), model) << round << " " << step;
        }
        // Tries all twelve points, including those no longer linked, for which the list has to
        // refuse.
        for (const auto& point : points)
            unlinkAtPlace(first, model, point.get());
    }

    // Entities linked once each, however they came in, are all found at their places.
    CMXCursorList layer;
    CMXCursorList incoming;
    for (int i = 0; i < 4; ++i)
        incoming.AddTail(points[i].get());
    layer.AddTail(points[4].get());
    // Point 4 is linked before places are kept, and the next four come from a list that keeps
    // none.
    layer.KeepPlaces();
    layer.SpliceTail(incoming);
    layer.InsertItemAt(2, points[5].get());
    layer.AddTail(points[6].get());
    // The list is now 7, 0, 5, 1, 2, 3, 6; point 4 has been replaced and is not looked for below.
    layer.SetAt(0, points[7].get());
    for (int i : {7, 6, 0, 5, 2, 1, 3}) {
        EXPECT_TRUE(layer.UnlinkAtPlace(points[i].get())) << i;
        // The place must be forgotten with the unlinking, or a second call would act on a link
        // that is gone.
        EXPECT_FALSE(layer.UnlinkAtPlace(points[i].get())) << i;
    }
    EXPECT_EQ(layer.GetCount(), 0);
    EXPECT_FALSE(incoming.UnlinkAtPlace(points[0].get())); // a list that keeps none
}

TEST(CursorList, DeletesByTypeCodeSkippingNullAndUnknownCodes)
{
    g_nDestroyed = 0;
    ForeignEntity foreign;
    foreign.m_nId = 40;
    CMXCursorList list;
    list.AddTail(new CountedPoint(1));
    list.AddTail(nullptr);
    list.AddTail(&foreign);
    list.AddTail(new CountedPoint(2));
    auto* line = new CMXLine;
    line->m_nId = 3;
    line->AddVertex(1, 1, 0);
    list.AddTail(line);
    list.AddTail(new CMXPolygon);

    // The search passes the null item and the foreign entity before it reaches number 2.
    EXPECT_EQ(list.DeleteEntityById(2), MX_RESULT_SUCCESS);
    EXPECT_EQ(g_nDestroyed, 1);
    EXPECT_EQ(list.DeleteEntityById(2), MX_RESULT_FAILURE);
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.DeleteEntityById(40), MX_RESULT_SUCCESS); // unlinked, not destroyed
    EXPECT_EQ(list.GetCount(), 4);
    // Linked again so that DeleteAllEntities also meets a type code it cannot destroy.
    list.AddTail(&foreign);

    // Puts the cursor on an item about to be destroyed; the GetNext afterwards must give null and
    // not that item.
    list.MoveFirst();
    list.DeleteAllEntities();
    EXPECT_EQ(g_nDestroyed, 2);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(foreign.GetType(), 12); // still alive: the sanitizer would report a use after free
    EXPECT_FALSE(MXDestroyEntity(nullptr));
    EXPECT_FALSE(MXDestroyEntity(&foreign));
}

TEST(NumberList, RemoveDuplicatesKeepsTheLastOccurrence)
{
    CMXNumberList list;
    list.RemoveDuplicates();
    EXPECT_EQ(list.GetCount(), 0);
    for (short n : {3, 5, 3, 7, 5})
        list.AddTail(n);
    list.RemoveDuplicates();
    // From 3, 5, 3, 7, 5 the first 3 and the first 5 go, which leaves 3, 7, 5; keeping first
    // occurrences would give 3, 5, 7.
    EXPECT_EQ(Numbers(list), (std::vector<short>{3, 7, 5}));
    EXPECT_EQ(list.GetNext(), -1);

    list.AddHead(9);
    // The list is 9, 3, 7, 5, and GetPrev gives the item under the cursor before stepping back,
    // ending with -1 like GetNext.
    list.MoveLast();
    EXPECT_EQ(list.GetPrev(), 5);
    EXPECT_EQ(list.GetPrev(), 7);
    EXPECT_EQ(list.GetPrev(), 3);
    EXPECT_EQ(list.GetPrev(), 9);
    EXPECT_EQ(list.GetPrev(), -1);
}

TEST(NumberList, MovesANumberOnePlaceOrToAnEnd)
{
    struct Case
    {
        int (CMXNumberList::*move)(int);
        int nIndex;
        int nResult;
        std::vector<short> after;
    };
    // Moves past an end wrap round: MoveUp at index 0 sends 1 to the back, and MoveDown at index 3
    // brings 4 to the front. An index outside the list fails and leaves the order alone.
    const Case cases[] = {
        {&CMXNumberList::MoveUp, 2, MX_RESULT_SUCCESS, {1, 3, 2, 4}},
        {&CMXNumberList::MoveUp, 0, MX_RESULT_SUCCESS, {2, 3, 4, 1}},
        {&CMXNumberList::MoveDown, 1, MX_RESULT_SUCCESS, {1, 3, 2, 4}},
        {&CMXNumberList::MoveDown, 3, MX_RESULT_SUCCESS, {4, 1, 2, 3}},
        {&CMXNumberList::MoveToFront, 2, MX_RESULT_SUCCESS, {3, 1, 2, 4}},
        {&CMXNumberList::MoveToBack, 1, MX_RESULT_SUCCESS, {1, 3, 4, 2}},
        {&CMXNumberList::MoveUp, 4, MX_RESULT_FAILURE, {1, 2, 3, 4}},
        {&CMXNumberList::MoveToBack, -1, MX_RESULT_FAILURE, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nIndex);
        CMXNumberList list;
        for (short n : {1, 2, 3, 4})
            list.AddTail(n);
        EXPECT_EQ((list.*c.move)(c.nIndex), c.nResult);
        EXPECT_EQ(Numbers(list), c.after);
    }

    // Every occurrence of the number moves together.
    CMXNumberList repeated;
    for (short n : {1, 2, 1, 3})
        repeated.AddTail(n);
    EXPECT_EQ(repeated.MoveToBack(0), MX_RESULT_SUCCESS);
    // Index 0 picks the number 1; both its occurrences go and a single one is put at the back, so
    // four items become three.
    EXPECT_EQ(Numbers(repeated), (std::vector<short>{2, 3, 1}));
}

TEST(NumberFlagList, AddsWalksAndRemovesByNumber)
{
    CMXNumberFlagList list;
    EXPECT_EQ(list.Add(4, 1), MX_RESULT_SUCCESS);
    list.AddTail(CMXNumberFlag{6, 0});
    // A number may be listed twice; the flags 1 and 2 tell the two entries for 4 apart below.
    list.Add(4, 2);
    list.MoveFirst();
    CMXNumberFlag* first = list.GetNext();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_byFlag, 1);
    EXPECT_EQ(list.RemoveByNumber(6), MX_RESULT_SUCCESS); // the item under the cursor
    CMXNumberFlag* next = list.GetNext();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_byFlag, 2);
    EXPECT_EQ(list.GetNext(), nullptr);
    // Removing a number that is not listed still succeeds, unlike RemoveById of the entity list.
    EXPECT_EQ(list.RemoveByNumber(99), MX_RESULT_SUCCESS);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(MXSelectionList, AddsRecordsInOrderBehindTheSharedCursor)
{
    CMXSelectionList list;
    // Made-up addresses with no record behind them: the list may store and return them but must
    // neither read nor free them.
    auto* first = reinterpret_cast<CMXSelectionRecord*>(0x10);
    auto* second = reinterpret_cast<CMXSelectionRecord*>(0x20);
    EXPECT_EQ(list.Add(first), 1);
    EXPECT_EQ(list.Add(second), 1);
    ASSERT_EQ(list.GetCount(), 2);
    list.MoveFirst();
    EXPECT_EQ(list.GetNext(), first);
    EXPECT_EQ(list.GetNext(), second);
    EXPECT_EQ(list.GetNext(), nullptr);
}
