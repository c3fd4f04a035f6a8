/*
 * Drives CMXSelect through whole picking sequences and checks what it leaves behind: the selected,
 * candidate and clip lists, the pick points, the select state and the drawn primitives. A test
 * fills a data set with entities, calls StartPicking to choose the shape and fence mode, then
 * feeds picks. Point picks go straight to SelectAtPoint, while fences are built up by AddPickPoint
 * until a click completes them or FinishShapeSelection ends them. Fence modes 1 to 4 fill
 * m_listSelected, whereas 5 and 6 leave it empty and fill m_listClip with cut pieces.
 */
#include "PickTestSupport.h"

#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/MXRecordingDC.h"
#include "Vector/Edit/MXSelect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A map with one data set, a selection bound to it and a drawing context that records
// what the selection draws; one map unit is one pixel, y pointing up.
struct SelectWorld
{
    // The addresses stored here are those of this object's own members, so a SelectWorld has to be
    // used where it was built; a copy would still point into the first one.
    SelectWorld()
    {
        m_pDataSet = AddDataSet(m_set);
        m_select.m_pMapFileSet = &m_set;
        m_draw.m_pDC = &m_dc;
        // Equal viewport and window sizes let pixel tolerances be written as map distances. Only y
        // changes on the way to the device: map (0, 50) is drawn at pixel (0, 950).
        m_draw.SetViewport(0, 0, 1000, 1000);
        m_draw.SetWorldWindow(CMXMBR(0, 0, 1000, 1000));
    }

    // What a Select Mode command and a tool command do before picking starts.
    void StartPicking(int nShape, int nFenceMode = 1)
    {
        // Shapes as the tests use them: 1 is a point pick, 2 a rectangle, 3 a line string and 4 a
        // polygon. The fence mode matters for the area shapes and decides which side of the fence
        // is taken.
        m_select.Restart();
        m_select.SetShape(&m_draw, nShape);
        m_select.m_nFenceMode = nFenceMode;
    }

    // Feeds the points as successive clicks; z is dropped. The last click may itself finish the
    // selection, as the second corner of a rectangle does, so the lists can be checked straight
    // after this call.
    void Click(const std::vector<CMXVertex>& points)
    {
        for (const CMXVertex& p : points)
            m_select.AddPickPoint(p.x, p.y);
    }

    // The named entities of the selected list, in its order ('?' for an unnamed one).
    std::string SelectedNames(const std::vector<CMXEntity*>& named) const
    {
        // The letter comes from the entity's position in named, so the third one gives 'C'.
        // Comparing the string therefore checks the contents and the order of the selected list
        // together.
        std::string names;
        for (CMXEntity* entity : m_select.m_listSelected) {
            const auto it = std::find(named.begin(), named.end(), entity);
            names += it == named.end() ? '?' : static_cast<char>('A' + (it - named.begin()));
        }
        return names;
    }

    std::vector<CMXClipRecord*> ClipRecords() const
    {
        // The records still belong to m_listClip, so these pointers must not be used after
        // Restart. A record of another type would appear here as null.
        std::vector<CMXClipRecord*> records;
        for (CMXSelectionRecord* record : m_select.m_listClip)
            records.push_back(dynamic_cast<CMXClipRecord*>(record));
        return records;
    }

    // Declared first and so destroyed last, because m_select keeps a pointer to it.
    CMXMapFileSet m_set;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSelect m_select;
    // Has to come before m_draw, which points to it.
    CMXRecordingDC m_dc;
    CMXDraw m_draw;
};

// The recorder keeps everything drawn since it was last cleared, so this is a running total.
// Drawing a band and erasing it each add one, since an XOR band is removed by drawing it again.
int CountXorPrimitives(const CMXRecordingDC& dc)
{
    int n = 0;
    for (const CMXRecordedPrimitive& p : dc.m_primitives)
        n += p.rop != MXRasterOp::Copy ? 1 : 0;
    return n;
}

} // namespace

// Each case runs in a fresh world, so no entity or state carries over. The pick box reaches 4
// units to each side of its centre: around (100, 100) it spans 96 to 104, border included.
TEST(SelectPoint, HitTestFollowsEachEntityType)
{
    // The hole does not stop a normal pick at (100, 100). With edge picking on, only the rings
    // count: that point is 50 away from the nearest one, while a box around x = 52 spans 48 to 56
    // and straddles the ring at 50.
    const auto holed = [](CMXVectorEngine& ds) {
        AddPolygonOf(ds, {Square(0, 0, 200, 200), Square(50, 50, 150, 150)});
    };
    // Only the circumference can be hit. Half the diagonal of the pick box is about 5.66, so a
    // pick at x = 157, 7 beyond the edge at 150, misses.
    const auto circle = [](CMXVectorEngine& ds) { AddCircleAt(ds, 100, 100, 50); };
    // A square drawing (-6, 0)-(6, 12) about its origin, placed at (100, 100) at scale 4
    // and turned 30 degrees: its drawn outline's centre lies near (88, 120.8), well
    // outside the definition's own box at the insertion point.
    const auto symbol = [](CMXVectorEngine& ds) {
        auto* definition = new CMXSymbol;
        definition->SetName("square");
        definition->m_vtOrigin = CMXVertex(0, 0, 0);
        auto* square = new CMXPolygon;
        square->m_ringList.push_back(std::make_unique<CMXVertexList>(ListOf(Square(-6, 0, 6, 12))));
        definition->AddEntity(square);
        ds.AddSymbol(definition);
        // The drawn square spans x from about 55 to 121, so a pick at x = 160 misses. An unscaled,
        // unturned box would span only (94, 100) to (106, 112) and would wrongly miss the pick at
        // (88, 120.8).
        auto* placed = new CMXSymbolEntity;
        placed->m_nLayerId = FirstLayerId(ds);
        placed->m_nSymbolId = definition->m_nSymbolId;
        placed->m_vtInsertion = CMXVertex(100, 100, 0);
        placed->m_dScaleX = placed->m_dScaleY = 4;
        placed->m_nRotation = 30;
        ds.AddEntity(placed);
    };
    // build fills the data set, x and y are the centre of the pick box, and bHit sets the expected
    // return value, list length and state alike.
    struct Case
    {
        const char* name;
        std::function<void(CMXVectorEngine&)> build;
        double x, y;
        bool bEdgeOnly;
        bool bHit;
    };
    const Case cases[] = {
        {"point on the pick border", [](CMXVectorEngine& ds) { AddPointAt(ds, 104, 100); }, 100, 100, false, true},
        {"point just outside", [](CMXVectorEngine& ds) { AddPointAt(ds, 104.5, 100); }, 100, 100, false, false},
        {"short line inside the pick",
         [](CMXVectorEngine& ds) {
             // Both ends lie within the box, so the line never crosses its border and has to be
             // found by containment.
             AddLineThrough(ds, {{99, 99, 0}, {101, 101, 0}});
         },
         100, 100, false, true},
        {"line through the pick",
         [](CMXVectorEngine& ds) {
             // The opposite situation: neither end is in the box, so only the crossing gives the
             // hit.
             AddLineThrough(ds, {{0, 100, 0}, {200, 100, 0}});
         },
         100, 102, false, true},
        {"line beside the pick",
         [](CMXVectorEngine& ds) {
             AddLineThrough(ds, {{0, 110, 0}, {200, 110, 0}});
         },
         100, 100, false, false},
        {"segment exactly as wide as the pick, far above it",
         [](CMXVectorEngine& ds) {
             // The line's bounding box, (96, 50) to (110, 300), overlaps the pick, so a bounds
             // test alone would accept it. The first segment stays above y = 200, and the second
             // passes y = 100 at x = 108.8, right of the box edge at 104.
             AddLineThrough(ds, {{96, 200, 0}, {104, 300, 0}, {110, 50, 0}});
         },
         100, 100, false, false},
        {"inside the outer ring", holed, 25, 100, false, true},
        {"inside the hole", holed, 100, 100, false, true},
        {"inside the hole, edge picking", holed, 100, 100, true, false},
        {"near the hole's ring, edge picking", holed, 52, 100, true, true},
        {"circle centre", circle, 100, 100, false, false},
        {"on the circumference", circle, 150, 100, false, true},
        {"beyond half the pick diagonal", circle, 157, 100, false, false},
        {"inside a scaled, turned symbol's drawing", symbol, 88, 120.8, false, true},
        {"outside a scaled, turned symbol's drawing", symbol, 160, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectWorld world;
        c.build(*world.m_pDataSet);
        world.StartPicking(1);
        world.m_select.m_bEdgePickOnly = c.bEdgeOnly ? 1 : 0;
        EXPECT_EQ(world.m_select.SelectAtPoint(PickAround(c.x, c.y)), c.bHit);
        EXPECT_EQ(world.m_select.m_listSelected.GetCount(), c.bHit ? 1 : 0);
        EXPECT_EQ(world.m_select.m_nSelectState, c.bHit ? MX_SELECT_PICKED : MX_SELECT_PICKING);
        // The box is kept as a closed ring, four corners plus the first one repeated, whether or
        // not anything was hit.
        EXPECT_EQ(world.m_select.m_listPick.m_nCount, 5);
    }
}

// One pick collects all the candidates but selects just the first; NextCandidate then swaps the
// selection for the next in the list. The line was added first, so finding the point ahead of it
// shows that layer priority outranks creation order.
TEST(SelectPoint, RightClicksStepThroughCandidatesInPriorityOrderThenRestart)
{
    SelectWorld world;
    CMXVectorEngine& ds = *world.m_pDataSet;
    CMXEntity* line = AddLineThrough(ds, {{0, 100, 0}, {200, 100, 0}});
    // A layer added later comes first in the priority list.
    CMXSystemLayer* top = AddLayer(ds, **ds.m_mxUserLayerList.begin(), "top");
    CMXEntity* point = AddPointAt(ds, 100, 100, top->m_nLayerId);

    world.StartPicking(1);
    ASSERT_TRUE(world.m_select.SelectAtPoint(PickAround(100, 100)));
    EXPECT_EQ(Items(world.m_select.m_listSelected), std::vector<CMXEntity*>({point}));
    EXPECT_EQ(Items(world.m_select.m_listCandidate), std::vector<CMXEntity*>({point, line}));

    world.m_select.NextCandidate();
    EXPECT_EQ(Items(world.m_select.m_listSelected), std::vector<CMXEntity*>({line}));
    EXPECT_EQ(world.m_select.m_nSelectState, MX_SELECT_PICKED);

    // Stepping past the last candidate does not wrap round to the first: both lists are emptied
    // and picking starts again.
    world.m_select.NextCandidate();
    EXPECT_EQ(world.m_select.m_listSelected.GetCount(), 0);
    EXPECT_EQ(world.m_select.m_listCandidate.GetCount(), 0);
    EXPECT_EQ(world.m_select.m_nSelectState, MX_SELECT_PICKING);

    // Entities on a layer that is switched off are not candidates. The new pick rebuilds the list,
    // so nothing of the earlier one remains.
    top->m_bOn = 0;
    ASSERT_TRUE(world.m_select.SelectAtPoint(PickAround(100, 100)));
    EXPECT_EQ(Items(world.m_select.m_listCandidate), std::vector<CMXEntity*>({line}));
}

TEST(SelectPoint, CtrlPicksCollectEachEntityOnce)
{
    SelectWorld world;
    CMXEntity* a = AddPointAt(*world.m_pDataSet, 100, 100);
    CMXEntity* b = AddPointAt(*world.m_pDataSet, 200, 100);
    CMXEntity* c = AddPointAt(*world.m_pDataSet, 300, 100);
    world.StartPicking(1);
    // With multiple picking on, a hit adds to the selection and leaves the state at
    // MX_SELECT_DONE, not at MX_SELECT_PICKED as a single pick does.
    world.m_select.SetMultiPick(true);
    for (double x : {100.0, 200.0, 300.0})
        world.m_select.SelectAtPoint(PickAround(x, 100));
    EXPECT_EQ(world.m_select.m_nSelectState, MX_SELECT_DONE);
    EXPECT_EQ(Items(world.m_select.m_listSelected), std::vector<CMXEntity*>({a, b, c}));

    // Picking a selected entity again keeps it once, as the latest pick.
    world.m_select.SelectAtPoint(PickAround(100, 100));
    EXPECT_EQ(Items(world.m_select.m_listSelected), std::vector<CMXEntity*>({b, c, a}));
    // A miss changes nothing.
    EXPECT_FALSE(world.m_select.SelectAtPoint(PickAround(500, 500)));
    EXPECT_EQ(world.m_select.m_listSelected.GetCount(), 3);
    EXPECT_EQ(world.m_select.m_nSelectState, MX_SELECT_DONE);
}

TEST(SelectPoint, SearchesOnlyTheActiveDataSetUnlessAllFiles)
{
    SelectWorld world;
    CMXVectorEngine* reference = AddDataSet(world.m_set);
    CMXEntity* mine = AddPointAt(*world.m_pDataSet, 100, 100);
    // At x = 101 this point is well within the pick box, so its absence from the first result can
    // only come from its data set.
    CMXEntity* theirs = AddPointAt(*reference, 101, 100);
    world.StartPicking(1);
    world.m_select.SelectAtPoint(PickAround(100, 100));
    EXPECT_EQ(Items(world.m_select.m_listCandidate), std::vector<CMXEntity*>({mine}));

    world.m_select.SetAllFiles(true);
    world.m_select.SelectAtPoint(PickAround(100, 100));
    EXPECT_EQ(Items(world.m_select.m_listCandidate), std::vector<CMXEntity*>({mine, theirs}));

    // Visibility still applies when all files are searched: a hidden data set adds no candidates.
    reference->m_bVisible = 0;
    world.m_select.SelectAtPoint(PickAround(100, 100));
    EXPECT_EQ(Items(world.m_select.m_listCandidate), std::vector<CMXEntity*>({mine}));
}

TEST(SelectFence, RectangleModesDecideByBoundsAndOutlines)
{
    // Fence: the rectangle (10, 10) - (90, 90).
    const auto build = [](CMXVectorEngine& ds) {
        // Braced initialisers run from left to right, so the entities enter the data set in letter
        // order. The expected strings rely on this, as the selected list comes out in that order.
        return std::vector<CMXEntity*>{
            AddLineThrough(ds, {{20, 20, 0}, {40, 40, 0}}),     // A inside
            AddLineThrough(ds, {{50, 50, 0}, {150, 50, 0}}),    // B crossing the border
            AddLineThrough(ds, {{200, 200, 0}, {300, 300, 0}}), // C outside
            AddPolygonOf(ds, {Square(0, 0, 100, 100)}),         // D around the fence
            AddPointAt(ds, 90, 50),                             // E on the border
            AddCircleAt(ds, 60, 70, 5),                         // F inside
            AddLineThrough(ds, {{10, 30, 0}, {30, 30, 0}}),     // G inside, touching the border
            AddCircleAt(ds, 50, 50, 80),                        // H around the fence
        };
    };
    // Mode 1 takes what lies in or touches the fence, and mode 2 only what is wholly inside
    // without touching the border, which drops E and G. Mode 3 is the complement of 2, and mode 4
    // of 1. D and H enclose the fence without their outlines meeting it, so they count as outside;
    // H's radius of 80 exceeds the 56.6 from its centre to a fence corner.
    const struct
    {
        int nMode;
        const char* expected;
    } cases[] = {{1, "ABEFG"}, {2, "AF"}, {3, "BCDEGH"}, {4, "CDH"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        SelectWorld world;
        const std::vector<CMXEntity*> named = build(*world.m_pDataSet);
        world.StartPicking(2, c.nMode);
        world.Click({{10, 10, 0}, {90, 90, 0}});
        EXPECT_EQ(world.SelectedNames(named), c.expected);
        EXPECT_EQ(world.m_select.m_nSelectState, MX_SELECT_DONE);
        // The second corner completes the rectangle, and finishing empties the pick points.
        EXPECT_EQ(world.m_select.m_listPick.m_nCount, 0);
    }
}

TEST(SelectFence, ClipFencesCutAtTheRectangleAndKeepTheAttributes)
{
    // Mode 5 selects the part inside the fence and mode 6 the part outside. The line from x = 0 to
    // 100 is cut at 10 and 90, giving one inner piece and two outer ones, which swap between
    // selected part and remainder with the mode.
    const struct
    {
        int nMode;
        int nRecords;
        int nThroughSelected;
        int nThroughRemainder;
    } cases[] = {{5, 2, 1, 2}, {6, 2, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        SelectWorld world;
        CMXEntity* through = AddLineThrough(*world.m_pDataSet, {{0, 50, 0}, {100, 50, 0}});
        through->m_byFlags = 0;
        through->m_crLineColor = 0x123456;
        through->m_nLineType = 2;
        through->m_nLineWidth = 3;
        CMXEntity* inside = AddLineThrough(*world.m_pDataSet, {{20, 20, 0}, {40, 40, 0}});
        CMXEntity* outside = AddLineThrough(*world.m_pDataSet, {{200, 200, 0}, {300, 300, 0}});

        world.StartPicking(2, c.nMode);
        world.Click({{10, 10, 0}, {90, 90, 0}});
        EXPECT_EQ(world.m_select.m_listSelected.GetCount(), 0);
        EXPECT_EQ(world.m_select.m_nSelectState, MX_SELECT_DONE);
        const std::vector<CMXClipRecord*> records = world.ClipRecords();
        ASSERT_EQ(static_cast<int>(records.size()), c.nRecords);
        EXPECT_EQ(records[0]->m_pEntity, through);
        // An entity lying wholly on the wanted side still gets a record, with one selected piece
        // and no remainder. One wholly on the other side gets none.
        EXPECT_EQ(records[1]->m_pEntity, c.nMode == 5 ? inside : outside);
        EXPECT_EQ(records[1]->m_listSelectedPart.GetCount(), 1);
        EXPECT_EQ(records[1]->m_listRemainder.GetCount(), 0);

        EXPECT_EQ(records[0]->m_listSelectedPart.GetCount(), c.nThroughSelected);
        EXPECT_EQ(records[0]->m_listRemainder.GetCount(), c.nThroughRemainder);
        for (CMXEntity* piece : records[0]->m_listRemainder) {
            EXPECT_EQ(piece->m_crLineColor, 0x123456u);
            EXPECT_EQ(piece->m_nLineType, 2);
            EXPECT_EQ(piece->m_nLineWidth, 3);
            EXPECT_EQ(piece->m_byFlags, 0);
            EXPECT_EQ(piece->m_nLayerId, through->m_nLayerId);
        }
        double dLength = 0.0;
        for (CMXEntity* piece : records[0]->m_listSelectedPart) {
            EXPECT_EQ(piece->m_pSystemLayer, through->m_pSystemLayer);
            // The pieces are horizontal, so the width of their bounds is their length: 90 - 10 =
            // 80 inside, and 10 + 10 = 20 outside.
            dLength += piece->m_mxMBR.GetWidth();
        }
        EXPECT_DOUBLE_EQ(dLength, c.nMode == 5 ? 80.0 : 20.0);
        // Restarting frees the records with their pieces (the leak checker watches).
        world.m_select.Restart();
        EXPECT_EQ(world.m_select.m_listClip.GetCount(), 0);
    }
}

TEST(SelectFence, PolygonModesTestVerticesAndCrossings)
{
    const auto build = [](CMXVectorEngine& ds) {
        return std::vector<CMXEntity*>{
            AddPointAt(ds, 50, 50),                             // A inside
            AddLineThrough(ds, {{0, 50, 0}, {100, 50, 0}}),     // B crossing, no vertex inside
            AddLineThrough(ds, {{20, 20, 0}, {40, 40, 0}}),     // C inside
            AddLineThrough(ds, {{200, 200, 0}, {300, 300, 0}}), // D outside
            AddPolygonOf(ds, {Square(0, 0, 100, 100)}),         // E around the fence
        };
    };
    // B has no vertex in the fence, so mode 1 finds it by its crossings alone. Modes 3 and 4 are
    // again the complements of 2 and 1. When clipping, the surrounding polygon E has area on both
    // sides of the fence and so appears under 5 and 6 alike.
    const struct
    {
        int nMode;
        const char* expectedSelected;
        const char* expectedClipped;
    } cases[] = {{1, "ABC", ""}, {2, "AC", ""}, {3, "BDE", ""}, {4, "DE", ""}, {5, "", "ABCE"}, {6, "", "BDE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        SelectWorld world;
        const std::vector<CMXEntity*> named = build(*world.m_pDataSet);
        world.StartPicking(4, c.nMode);
        // The fifth click is 5 units from the first in x and y, near enough to close the polygon
        // and finish the selection.
        world.Click({{10, 10, 0}, {90, 10, 0}, {90, 90, 0}, {10, 90, 0}, {15, 15, 0}});
        EXPECT_EQ(world.SelectedNames(named), c.expectedSelected);
        std::string clipped;
        for (CMXClipRecord* record : world.ClipRecords())
            clipped +=
                static_cast<char>('A' + (std::find(named.begin(), named.end(), record->m_pEntity) - named.begin()));
        EXPECT_EQ(clipped, c.expectedClipped);
        EXPECT_EQ(world.m_select.m_nSelectState, MX_SELECT_DONE);
    }
}

TEST(SelectFence, PolygonClosesWithinNinePixelsOfItsStart)
{
    // The offset applies to both x and y, so the closing click at (19, 19) is about 12.7 from the
    // start in a straight line: the nine pixels are measured along each axis.
    const struct
    {
        double dOffset;
        bool bCloses;
    } cases[] = {{9, true}, {10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dOffset);
        SelectWorld world;
        AddPointAt(*world.m_pDataSet, 50, 50);
        world.StartPicking(4);
        world.Click({{10, 10, 0}, {90, 10, 0}, {90, 90, 0}});
        const CMXVertex near(10 + c.dOffset, 10 + c.dOffset, 0);

        // The band shows the closing segment exactly when the click would close.
        world.m_select.DrawRubberBand(near);
        EXPECT_EQ(world.m_select.m_vtMoving == CMXVertex(10, 10, 0), c.bCloses);

        world.m_select.AddPickPoint(near.x, near.y);
        // A click that closes finishes the fence and clears its points; otherwise it is stored as
        // the fourth vertex and picking goes on.
        EXPECT_EQ(world.m_select.m_listPick.m_nCount, c.bCloses ? 0 : 4);
        EXPECT_EQ(world.m_select.m_nSelectState, c.bCloses ? MX_SELECT_DONE : MX_SELECT_PICKING);
    }
}

TEST(SelectFence, RubberBandIsNotErasedAfterARepaint)
{
    SelectWorld world;
    AddPointAt(*world.m_pDataSet, 50, 50);
    world.StartPicking(2);
    world.m_select.AddPickPoint(10, 10);
    world.m_select.DrawRubberBand(CMXVertex(40, 40, 0)); // draws
    EXPECT_EQ(CountXorPrimitives(world.m_dc), 1);
    world.m_select.DrawRubberBand(CMXVertex(60, 60, 0)); // erases, draws
    EXPECT_EQ(CountXorPrimitives(world.m_dc), 3);
    // State 0 means a band is on the screen and the next call must erase it first; 1 means there
    // is nothing to erase. Erasing a band that a repaint has already wiped would draw it again.
    EXPECT_EQ(world.m_select.m_nBandState, 0);

    world.m_select.DrawPickShape(); // the repaint wiped the band
    EXPECT_EQ(world.m_select.m_nBandState, 1);
    world.m_select.DrawRubberBand(CMXVertex(70, 70, 0)); // draws only
    EXPECT_EQ(CountXorPrimitives(world.m_dc), 4);

    world.m_select.DrawPickShape();
    // Cleared so that just the primitives drawn by the final click are counted.
    world.m_dc.m_primitives.clear();
    world.m_select.AddPickPoint(90, 90); // nothing to erase: only the finished outline
    ASSERT_EQ(world.m_dc.m_primitives.size(), 1u);
    EXPECT_EQ(world.m_dc.m_primitives[0].rop, MXRasterOp::Copy);
    // The finished rectangle is drawn as a closed outline, its first corner repeated.
    EXPECT_EQ(world.m_dc.m_primitives[0].rings[0].size(), 5u);
    EXPECT_EQ(world.m_select.m_nSelectState, MX_SELECT_DONE);
}

TEST(SelectFence, LineStringSelectsWhatItCrossesButNeverPoints)
{
    SelectWorld world;
    CMXVectorEngine& ds = *world.m_pDataSet;
    CMXEntity* line = AddLineThrough(ds, {{50, 0, 0}, {50, 100, 0}});
    // This point lies exactly on the string drawn along y = 50, yet it must not be selected. The
    // line along y = 70 runs parallel to the string and is left out for want of a crossing.
    AddPointAt(ds, 30, 50);
    CMXEntity* polygon = AddPolygonOf(ds, {Square(60, 40, 80, 60)});
    AddLineThrough(ds, {{0, 70, 0}, {100, 70, 0}});

    world.StartPicking(3);
    world.m_select.AddPickPoint(0, 50);
    world.m_select.FinishShapeSelection();
    EXPECT_EQ(world.m_select.m_nSelectState, MX_SELECT_PICKING); // one vertex: picking restarts
    EXPECT_EQ(world.m_select.m_listPick.m_nCount, 0);

    world.Click({{0, 50, 0}, {100, 50, 0}});
    world.m_select.DrawPickShape();
    // The string is drawn open, with just its two vertices and no return to the start.
    EXPECT_EQ(world.m_dc.m_primitives.back().rings[0], std::vector<QPoint>({QPoint(0, 950), QPoint(100, 950)}));
    world.m_select.FinishShapeSelection();
    EXPECT_EQ(Items(world.m_select.m_listSelected), std::vector<CMXEntity*>({line, polygon}));
    EXPECT_EQ(world.m_select.m_nSelectState, MX_SELECT_DONE);
}

// ClipByRing is called directly on an entity and a ring, with no map, shape or picking state set
// up. Its first argument chooses the selected side: true for inside, false for outside.
TEST(SelectFence, ClipByRingWalksTheVerticesAndFlipsSidesAtCrossings)
{
    CMXMapFileSet set;
    CMXVectorEngine* ds = AddDataSet(set);
    CMXEntity* line = AddLineThrough(*ds, {{0, 50, 0}, {50, 50, 0}, {100, 50, 0}});
    CMXEntity* circle = AddCircleAt(*ds, 50, 50, 10);
    const CMXVertexList ring = ListOf(Square(10, 10, 90, 90));
    const auto xs = [](const CMXCursorList& pieces) {
        std::vector<std::vector<double>> result;
        for (CMXEntity* piece : pieces) {
            // The cast holds only for pieces cut from a line, so this helper must not be given
            // pieces of another type.
            const CMXVertexList& v = static_cast<CMXLine*>(piece)->m_mxVertices;
            result.emplace_back();
            for (int i = 0; i < v.m_nCount; ++i)
                result.back().push_back(v.m_arrVertex[i].x);
        }
        return result;
    };
    using Pieces = std::vector<std::vector<double>>;

    CMXSelect select;
    ASSERT_EQ(select.ClipByRing(false, line, ring), 1);
    ASSERT_EQ(select.ClipByRing(true, line, ring), 1);
    // A circle is not cut here: the call returns 5 and adds no record, so the list still holds
    // just the two made from the line.
    EXPECT_EQ(select.ClipByRing(true, circle, ring), 5);
    ASSERT_EQ(select.m_listClip.GetCount(), 2);
    auto it = select.m_listClip.begin();
    const auto* outside = dynamic_cast<CMXClipRecord*>(*it++);
    const auto* inside = dynamic_cast<CMXClipRecord*>(*it);
    // The walk starts outside at x = 0, changes side at 10, keeps the vertex at 50 and changes
    // back at 90. Each crossing point ends one piece and begins the next, so no gap is left
    // between them.
    EXPECT_EQ(xs(outside->m_listSelectedPart), Pieces({{0, 10}, {90, 100}}));
    EXPECT_EQ(xs(outside->m_listRemainder), Pieces({{10, 50, 90}}));
    EXPECT_EQ(xs(inside->m_listSelectedPart), Pieces({{10, 50, 90}}));
    EXPECT_EQ(xs(inside->m_listRemainder), Pieces({{0, 10}, {90, 100}}));
    // Remainder pieces carry the id of the entity they were cut from.
    for (CMXEntity* piece : outside->m_listRemainder)
        EXPECT_EQ(piece->m_nId, line->m_nId);
}

// Closing adds the diagonal from (90, 90) back to (10, 10), making a triangle that covers y up to
// x. The point (60, 30) is inside; (20, 80) is within the triangle's bounds but beyond the
// diagonal, so it shows that the added edge is really tested.
TEST(SelectFence, PolygonFenceFinishedWithoutItsClosingClickIsClosed)
{
    SelectWorld world;
    CMXEntity* inside = AddPointAt(*world.m_pDataSet, 60, 30);
    AddPointAt(*world.m_pDataSet, 20, 80);
    world.StartPicking(4);
    world.Click({{10, 10, 0}, {90, 10, 0}, {90, 90, 0}});
    world.m_select.FinishShapeSelection();
    EXPECT_EQ(Items(world.m_select.m_listSelected), std::vector<CMXEntity*>({inside}));
}
