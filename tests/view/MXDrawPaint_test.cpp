// Paint order and culling of the data-set loops, on the recording device context.
#include "DrawTestSupport.h"

#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXText.h"

#include <string>

namespace {

// Each layer gets one line whose colour is the layer's tag, so that the recorded
// polylines tell the drawing order.
struct TaggedSet
{
    CMXVectorEngine engine;
    CMXUserLayer* group = nullptr;
    std::vector<CMXSystemLayer*> layers;

    TaggedSet(std::initializer_list<const char*> names, std::uint32_t crFirstTag)
    {
        group = AddGroup(engine, "group");
        std::uint32_t tag = crFirstTag;
        for (const char* name : names) {
            CMXSystemLayer* layer = AddLayer(engine, *group, name);
            AddLineTo(engine, *layer, {{10, 10}, {20, 20}}, tag++);
            layers.push_back(layer);
        }
    }
};

std::vector<std::uint32_t> LineColours(const CMXRecordingDC& dc)
{
    std::vector<std::uint32_t> colours;
    for (const auto& p : dc.m_primitives)
        if (p.kind == CMXRecordedPrimitive::Polyline)
            colours.push_back(p.pen.crColor);
    return colours;
}

void SetPriority(CMXVectorEngine& engine, std::initializer_list<const CMXSystemLayer*> layers)
{
    engine.m_mxPriorityList.RemoveAll();
    for (const CMXSystemLayer* layer : layers)
        engine.m_mxPriorityList.AddTail(layer->m_nLayerId);
}

} // namespace

TEST_F(DrawFixture, ActiveDataSetDrawsThePriorityListBackwardsFirstLayerOnTop)
{
    TaggedSet set({"A", "B", "C"}, 0x10);
    SetPriority(set.engine, {set.layers[1], set.layers[2], set.layers[0]});
    m_draw.DrawDataSets({&set.engine}, &set.engine);
    EXPECT_EQ(LineColours(m_dc), (std::vector<std::uint32_t>{0x10, 0x12, 0x11}));
    EXPECT_EQ(m_draw.m_pCurrentEngine, &set.engine);
    EXPECT_EQ(m_dc.m_crBackground, 0xFFFFFFu);
}

TEST_F(DrawFixture, EmptyPriorityListIsFilledInLayerOrderOnFirstPaint)
{
    TaggedSet set({"A", "B", "C"}, 0x10);
    set.engine.m_mxPriorityList.RemoveAll();
    m_draw.DrawDataSets({&set.engine}, &set.engine);
    EXPECT_EQ(std::vector<short>(set.engine.m_mxPriorityList.begin(), set.engine.m_mxPriorityList.end()),
              (std::vector<short>{set.layers[0]->m_nLayerId, set.layers[1]->m_nLayerId, set.layers[2]->m_nLayerId}));
    EXPECT_EQ(LineColours(m_dc), (std::vector<std::uint32_t>{0x12, 0x11, 0x10}));
}

TEST_F(DrawFixture, ReferenceSetIsStackedInTheActivePriorityOrderWithItsOwnLayersOnTop)
{
    TaggedSet active({"b", "a", "only-active"}, 0x10);
    SetPriority(active.engine, {active.layers[0], active.layers[1], active.layers[2]}); // b, a on top
    TaggedSet reference({"A", "B", "X", "Y"}, 0x20);                                    // names match ignoring case
    SetPriority(reference.engine, {reference.layers[3], reference.layers[2]});          // its own list is not used
    m_draw.DrawDataSets({&reference.engine, &active.engine}, &active.engine);
    // Reference: A, B (active order, b on top), then Y, X (its unmatched layers, first last).
    // Then the active set: only-active, a, b.
    EXPECT_EQ(LineColours(m_dc), (std::vector<std::uint32_t>{0x20, 0x21, 0x23, 0x22, 0x12, 0x11, 0x10}));
    EXPECT_EQ(m_draw.m_pCurrentEngine, &active.engine);
}

TEST_F(DrawFixture, HiddenDataSetsLayersAndEntitiesOutsideTheWindowAreNotDrawn)
{
    TaggedSet set({"A", "B", "C"}, 0x10);
    set.layers[1]->m_bOn = 0;
    AddLineTo(set.engine, *set.layers[2], {{300, 300}, {400, 400}}, 0x99); // outside the window
    CMXSystemLayer* far = AddLayer(set.engine, *set.group, "far");
    AddLineTo(set.engine, *far, {{500, 500}, {600, 600}}, 0x98);
    TaggedSet invisible({"A"}, 0x30);
    invisible.engine.m_bVisible = 0;
    TaggedSet outside({"A"}, 0x40);
    outside.engine.m_mxMBR = CMXMBR(1000, 1000, 2000, 2000);
    m_draw.DrawDataSets({&set.engine, &invisible.engine, nullptr, &outside.engine}, &set.engine);
    EXPECT_EQ(LineColours(m_dc), (std::vector<std::uint32_t>{0x10, 0x12}));

    // Touching the window counts as meeting it.
    m_dc.m_primitives.clear();
    m_draw.SetWorldWindow(CMXMBR(20, 20, 300, 300));
    m_draw.DrawDataSets({&set.engine}, &set.engine);
    EXPECT_EQ(LineColours(m_dc), (std::vector<std::uint32_t>{0x10, 0x12, 0x99}));
}

TEST_F(DrawFixture, OverviewDrawsIndexLayersWithoutAreasSymbolsTextsOrWindowTest)
{
    TaggedSet set({"A", "B"}, 0x10);
    set.layers[0]->m_bOn = 0;                                              // the on flag is not consulted
    set.layers[1]->m_bIndexView = 0;                                       // but the index-view flag is
    AddLineTo(set.engine, *set.layers[0], {{900, 900}, {950, 950}}, 0x11); // outside: still drawn
    auto* polygon = new CMXPolygon;
    polygon->m_nLayerId = set.layers[0]->m_nLayerId;
    polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(MakeRing({{0, 0}, {5, 0}, {5, 5}, {0, 0}})));
    polygon->UpdateMBR();
    ASSERT_EQ(set.engine.AddEntity(polygon), 1);
    auto* point = new CMXPoint;
    point->m_nLayerId = set.layers[0]->m_nLayerId;
    point->m_vtPoint = CMXVertex(3, 3, 0);
    point->UpdateMBR();
    ASSERT_EQ(set.engine.AddEntity(point), 1);
    TaggedSet invisible({"A"}, 0x30);
    invisible.engine.m_bVisible = 0; // the visible flag is not consulted either
    m_draw.DrawOverviewDataSets({&set.engine, &invisible.engine}, &set.engine);
    EXPECT_EQ(LineColours(m_dc), (std::vector<std::uint32_t>{0x10, 0x11, 0x30}));
    EXPECT_TRUE(Kind(CMXRecordedPrimitive::Polygon).empty());
    EXPECT_TRUE(Kind(CMXRecordedPrimitive::PaintRings).empty());
    EXPECT_EQ(Kind(CMXRecordedPrimitive::Ellipse).size(), 1u); // the point's dot
}

TEST_F(DrawFixture, SpatialIndexDrawsExactlyWhatTheScanDraws)
{
    CMXVectorEngine engine;
    CMXUserLayer* group = AddGroup(engine, "g");
    CMXSystemLayer* layer = AddLayer(engine, *group, "L");
    // A grid of short lines, long lines crossing everything, in a mixed list order.
    std::uint32_t tag = 1;
    for (int i = 0; i < 40; ++i)
        for (int k = 0; k < 40; ++k)
            AddLineTo(engine, *layer, {{i * 25.0, k * 25.0}, {i * 25.0 + 3, k * 25.0 + 3}}, tag++);
    AddLineTo(engine, *layer, {{-10, 500}, {1010, 505}}, tag++);
    AddLineTo(engine, *layer, {{500, -10}, {505, 1010}}, tag++);
    for (int i = 0; i < 40; ++i)
        AddLineTo(engine, *layer, {{i * 25.0 + 10, 990.0 - i * 25}, {i * 25.0 + 12, 991.0 - i * 25}}, tag++);

    const CMXMBR windows[] = {CMXMBR(0, 0, 1000, 1000), CMXMBR(100, 100, 160, 130), CMXMBR(503, 498, 510, 502),
                              CMXMBR(-500, -500, -400, -400), CMXMBR(75, 75, 75, 75)};
    for (const CMXMBR& window : windows) {
        m_draw.SetWorldWindow(window);
        m_dc.m_primitives.clear();
        m_draw.SetSpatialIndexEnabled(false);
        m_draw.DrawDataSets({&engine}, &engine);
        const auto scanned = LineColours(m_dc);
        m_dc.m_primitives.clear();
        m_draw.SetSpatialIndexEnabled(true);
        m_draw.DrawDataSets({&engine}, &engine);
        EXPECT_EQ(LineColours(m_dc), scanned) << window.m_vtMin.x << "," << window.m_vtMin.y;
    }
    // An entity added afterwards is seen: the index notices the layer has changed.
    m_draw.SetWorldWindow(CMXMBR(100, 100, 160, 130));
    AddLineTo(engine, *layer, {{120, 120}, {121, 121}}, 0xABCDEF);
    m_dc.m_primitives.clear();
    m_draw.DrawDataSets({&engine}, &engine);
    EXPECT_EQ(LineColours(m_dc).back(), 0xABCDEFu);
}
