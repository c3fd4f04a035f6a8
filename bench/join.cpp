// The join on a sheet: 10,000 touching lines (100 roads of 100 pieces, every other
// piece drawn backwards) joined into 100 lines, 2,000 adjacent squares (100 blocks of
// 4 x 5) unioned into 100 polygons, and the sheet-edge join of two sets of 5,000 lines
// and of 5,000 squares that meet at the edge. Each run is the whole join: the pass,
// the commit with its undo step, the reset.
#include "Platform/MXAppSettings.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXJoin.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// Measures joining of lines and polygons on small generated sheets. Sheet ties together a data set
// with one layer, the undo manager and the join working on them; Line and Square put a feature
// into the data set and return it, and the benchmarks append it to the join's A or B list. The
// timed part then follows a fixed order: set the mode, run the pass that fills the chains, create
// the joined entities, reset. Committing alters the data set, so each iteration builds a new Sheet
// with the clock paused.
struct Sheet
{
    Sheet()
    {
        // Ids are read only after their owner has been added: the group's before the layer refers
        // to it, the data set's before it becomes the active one.
        auto* dataSet = new CMXVectorEngine;
        auto* group = new CMXUserLayer;
        group->SetName("road");
        dataSet->AddUserLayer(group);
        auto* layer = new CMXSystemLayer;
        layer->m_nUserLayerId = group->m_nLayerId;
        layer->SetName("main");
        dataSet->AddSystemLayer(layer);
        pLayer = layer;
        sets.Add(dataSet);
        sets.m_nActiveId = dataSet->m_nDataSetId;
        undo.m_pMapFileSet = &sets;
        pDataSet = dataSet;
        join.SetTarget(pDataSet, nullptr, &undo);
        // This goes into the application's settings, not into the sheet, so it outlasts the sheet.
        // The generated ends meet at identical coordinates, so a small tolerance is enough.
        MXAppSettings().Join_Tol = 0.01;
    }
    ~Sheet()
    {
        // The join and the undo list are emptied here while the data set and the map file set
        // still exist, since both were given pointers to them.
        join.Reset();
        undo.Clear();
    }

    CMXLine* Line(double x1, double y1, double x2, double y2)
    {
        auto* line = new CMXLine;
        line->m_nLayerId = pLayer->m_nLayerId;
        line->m_mxVertices.AddXYZ(x1, y1, 0);
        // The middle vertex is lifted by 0.3 so that the piece is not straight: (0, 0) to (10, 0)
        // passes through (5, 0.3). Swapping the ends gives the same middle point.
        line->m_mxVertices.AddXYZ((x1 + x2) / 2, (y1 + y2) / 2 + 0.3, 0);
        line->m_mxVertices.AddXYZ(x2, y2, 0);
        line->ComputeLength();
        pDataSet->AddEntity(line);
        return line;
    }
    CMXPolygon* Square(double x, double y, double size)
    {
        auto* polygon = new CMXPolygon;
        polygon->m_nLayerId = pLayer->m_nLayerId;
        auto ring = std::make_unique<CMXVertexList>();
        // The first corner is repeated as the fifth vertex to close the ring.
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}, {0.0, 0.0}})
            ring->AddXYZ(x + dx, y + dy, 0);
        polygon->m_ringList.push_back(std::move(ring));
        polygon->UpdateArea();
        pDataSet->AddEntity(polygon);
        return polygon;
    }

    // Members are destroyed in reverse order, so the join and the undo manager go before the map
    // file set they refer to. Keep sets declared ahead of them.
    CMXMapFileSet sets;
    CMXUndoManager undo;
    CMXVectorEngine* pDataSet = nullptr;
    CMXSystemLayer* pLayer = nullptr;
    CMXJoin join;
};

void BM_JoinTouchingLines(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        for (int road = 0; road < 100; ++road)
            for (int piece = 0; piece < 100; ++piece) {
                // Piece 0 runs from x = 0 to 10, piece 1 from 20 back to 10 and piece 2 from 20 to
                // 30, so neighbours meet end to end or start to start, never end to start. Roads
                // lie 20 apart and do not touch each other.
                const double y = road * 20.0;
                const double x = piece * 10.0;
                sheet->join.m_listLineA.AddTail(piece % 2 ? sheet->Line(x + 10, y, x, y)
                                                          : sheet->Line(x, y, x + 10, y));
            }
        state.ResumeTiming();
        sheet->join.SetMode(MX_JOIN_BY_TERRAIN, 1, 0, sheet->pLayer);
        sheet->join.JoinLines();
        // The chains are looked at between the pass and the reset, while they still hold its
        // result.
        benchmark::DoNotOptimize(sheet->join.m_arrChains.size());
        sheet->join.CreateJoinedEntities();
        sheet->join.Reset();
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_JoinTouchingLines)->Unit(benchmark::kMillisecond);

void BM_JoinAdjacentPolygons(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        // Blocks stand 100 apart in a 10 x 10 grid and cover only 40 x 50 each, so squares touch
        // only within their block. Block 23 with k = 6 gives x = 300 + 20 and y = 200 + 10.
        for (int block = 0; block < 100; ++block)
            for (int k = 0; k < 20; ++k)
                sheet->join.m_listPolygonA.AddTail(
                    sheet->Square((block % 10) * 100.0 + (k % 4) * 10.0, (block / 10) * 100.0 + (k / 4) * 10.0, 10));
        state.ResumeTiming();
        sheet->join.SetMode(MX_JOIN_BY_TERRAIN, 1, 0, sheet->pLayer);
        sheet->join.JoinPolygons();
        benchmark::DoNotOptimize(sheet->join.m_arrChains.size());
        sheet->join.CreateJoinedEntities();
        sheet->join.Reset();
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2'000);
}
BENCHMARK(BM_JoinAdjacentPolygons)->Unit(benchmark::kMillisecond);

// Set A left of the sheet edge x = 0, set B right of it; each feature of A meets one of B.
void BM_SheetEdgeJoin(benchmark::State& state)
{
    const bool bPolygons = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        for (int k = 0; k < 5'000; ++k) {
            // A spacing of 20 keeps the pairs apart. Squares of a pair share the side on x = 0
            // from y to y + 10. Lines of a pair meet at (0, y), and the right one climbs by 3, so
            // for k = 1 it runs from (0, 20) to (50, 23).
            const double y = k * 20.0;
            if (bPolygons) {
                sheet->join.m_listPolygonA.AddTail(sheet->Square(-10, y, 10));
                sheet->join.m_listPolygonB.AddTail(sheet->Square(0, y, 10));
            } else {
                sheet->join.m_listLineA.AddTail(sheet->Line(-50, y, 0, y));
                sheet->join.m_listLineB.AddTail(sheet->Line(0, y, 50, y + 3));
            }
        }
        state.ResumeTiming();
        sheet->join.SetMode(MX_JOIN_BY_TERRAIN, 1, 0, sheet->pLayer);
        CMXCursorList handedBack;
        if (bPolygons)
            sheet->join.CrossJoinPolygons(handedBack);
        else
            sheet->join.CrossJoinLines(handedBack);
        benchmark::DoNotOptimize(sheet->join.m_arrChains.size());
        sheet->join.CreateJoinedEntities();
        sheet->join.Reset();
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
    }
    // Counts the input features of both sets, 2 x 5,000, not the joined results.
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_SheetEdgeJoin)->Arg(0)->Arg(1)->ArgNames({"polygons"})->Unit(benchmark::kMillisecond);

} // namespace
