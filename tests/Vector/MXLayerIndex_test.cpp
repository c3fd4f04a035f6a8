// The drawing grid of a layer answers exactly what a walk over the layer would, in the
// layer's order.
#include "EngineTestSupport.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Draw/MXLayerIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

bool Meets(const CMXMBR& a, const CMXMBR& w)
{
    return !(a.m_vtMax.x < w.m_vtMin.x || w.m_vtMax.x < a.m_vtMin.x || a.m_vtMax.y < w.m_vtMin.y ||
             w.m_vtMax.y < a.m_vtMin.y);
}

CMXLine* MakeLine(short nLayerId, std::initializer_list<std::pair<double, double>> points)
{
    auto* line = new CMXLine;
    line->m_nLayerId = nLayerId;
    for (auto [x, y] : points)
        line->AddVertex(x, y, 0);
    line->UpdateMBR();
    return line;
}

} // namespace

// Short lines all over, points, lines across the whole layer (listed apart from the
// cells), a line without vertices (an empty rectangle, met by no window) and many lines
// on one spot; windows small and large, on cell edges, of no width, and outside.
TEST(LayerIndex, QueryGivesEveryEntityThatMeetsTheWindowInListOrder)
{
    CMXVectorEngine engine;
    CMXUserLayer* group = AddGroup(engine, "group");
    CMXSystemLayer* layer = AddLayer(engine, *group, "roads");
    const short id = layer->m_nLayerId;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(0, 1000), step(-8, 8);
    for (int i = 0; i < 3000; ++i) {
        const double x = at(rng), y = at(rng);
        switch (i % 50) {
        case 7:
            engine.AddEntity(MakePoint(id, x, y));
            break;
        case 13:
            engine.AddEntity(MakeLine(id, {{0, y}, {1000, 1000 - y}}));
            break;
        case 21:
            engine.AddEntity(MakeLine(id, {}));
            break;
        case 33:
            engine.AddEntity(MakeLine(id, {{500, 500}, {500.5, 500.5}}));
            break;
        default:
            engine.AddEntity(MakeLine(id, {{x, y}, {x + step(rng), y + step(rng)}, {x + step(rng), y + step(rng)}}));
        }
    }
    CMXLayerIndex index;
    // As a first frame builds it: its memory taken first, on another thread than the build.
    index.Reserve(*layer);
    std::thread([&] { index.Build(*layer); }).join();
    ASSERT_TRUE(index.IsBuiltFrom(*layer));

    std::vector<CMXMBR> windows = {CMXMBR(-10, -10, 1010, 1010), CMXMBR(0, 0, 1000, 1000), CMXMBR(500, 500, 500, 500),
                                   CMXMBR(250, 250, 260, 255),   CMXMBR(-50, -50, -1, -1), CMXMBR(999, 0, 2000, 1000),
                                   CMXMBR(0, 480, 1000, 520),    CMXMBR(490, 0, 510, 1000)};
    for (int i = 0; i < 200; ++i) {
        const double x = at(rng), y = at(rng), w = at(rng) / (1 + i % 20), h = at(rng) / (1 + i % 13);
        windows.emplace_back(x, y, x + w, y + h);
    }
    for (const CMXMBR& window : windows) {
        SCOPED_TRACE(std::to_string(window.m_vtMin.x) + "," + std::to_string(window.m_vtMin.y) + " " +
                     std::to_string(window.m_vtMax.x) + "," + std::to_string(window.m_vtMax.y));
        std::vector<CMXEntity*> expected;
        for (CMXEntity* e : layer->m_mxEntityList)
            if (e->m_mxMBR.m_vtMin.x <= e->m_mxMBR.m_vtMax.x && Meets(e->m_mxMBR, window))
                expected.push_back(e);
        std::vector<CMXEntity*> found;
        index.Query(window, found);
        EXPECT_EQ(found, expected);
    }

    // A changed layer is built again before it is asked.
    engine.AddEntity(MakePoint(id, 2, 2));
    EXPECT_FALSE(index.IsBuiltFrom(*layer));
    index.Build(*layer);
    std::vector<CMXEntity*> found;
    index.Query(CMXMBR(1, 1, 3, 3), found);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.back(), layer->m_mxEntityList.GetAt(layer->m_mxEntityList.GetCount() - 1));
}

// The grid trusts only the list it was built from, with no item linked or unlinked since
// but those it was told of: an entity swapped for another without a word (the same count,
// the same rectangle) makes it build again, and so does one among changes it followed.
TEST(LayerIndex, AnEntitySwappedWithoutTheIndexToldIsNeverAnsweredAgain)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "group"), "roads");
    const short id = layer->m_nLayerId;
    for (int i = 0; i < 400; ++i)
        engine.AddEntity(MakeLine(id, {{double(i % 20) * 10, double(i / 20) * 10}, {double(i % 20) * 10 + 5, 5}}));
    CMXLayerIndex index;
    index.Build(*layer);
    ASSERT_TRUE(index.IsBuiltFrom(*layer));

    // Swapped unseen: the count and the rectangle stay.
    CMXEntity* old = layer->m_mxEntityList.GetAt(7);
    CMXEntity* swapped = old->Clone().release();
    layer->m_mxEntityList.Remove(old);
    layer->m_mxEntityList.AddTail(swapped);
    EXPECT_FALSE(index.IsBuiltFrom(*layer));
    EXPECT_FALSE(index.CatchUp(*layer));
    index.Build(*layer);
    ASSERT_TRUE(index.IsBuiltFrom(*layer));

    // A change not told (an entity swapped for its copy), then one told (the swapped one
    // back for the old one): the told one is the last of the list all the same.
    CMXEntity* other = layer->m_mxEntityList.GetAt(3);
    CMXEntity* otherCopy = other->Clone().release();
    layer->m_mxEntityList.Remove(other);
    layer->m_mxEntityList.AddTail(otherCopy);
    layer->m_mxEntityList.Remove(swapped);
    layer->m_mxEntityList.AddTail(old);
    EXPECT_TRUE(index.Remove(swapped, swapped->m_mxMBR));
    EXPECT_TRUE(index.Append(old));
    EXPECT_FALSE(index.CatchUp(*layer));
    delete other;
    // The told ones alone are caught up with.
    index.Build(*layer);
    layer->m_mxEntityList.Remove(old);
    layer->m_mxEntityList.AddTail(swapped);
    EXPECT_TRUE(index.Remove(old, old->m_mxMBR));
    EXPECT_TRUE(index.Append(swapped));
    EXPECT_TRUE(index.CatchUp(*layer));
    std::vector<CMXEntity*> found;
    index.Query(CMXMBR(-100, -100, 1000, 1000), found);
    EXPECT_EQ(std::count(found.begin(), found.end(), old), 0);
    EXPECT_EQ(found.back(), swapped);
    delete old;
}
