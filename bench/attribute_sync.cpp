// Bringing the attribute table of 100,000 features in line with an edit history
// before a save: 50,000 copies (each copying its source's record), 10,000 new points
// (empty records) and 10,000 deletions, applied to a ZRA store. Prints the time of
// the synchronisation alone.
#include "Database/MXDBEngine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXDataSetDirectory.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The index arithmetic in Scene depends on these sizes. Copy j takes feature j * 2 and deletion i
// takes feature i * 7 + 1, so the highest indexes are 99,998 and 69,994, both below FEATURES.
// COPIES also has to stay a multiple of 100, the batch size.
constexpr int FEATURES = 100000;
constexpr int COPIES = 50000;
constexpr int CREATED = 10000;
constexpr int DELETED = 10000;

// Lets the undo manager find the scene's data set: it knows id 0 alone and answers null for other
// ids. The pointer is borrowed, so the data set has to outlive this object.
class OneDataSet : public IMXDataSetDirectory
{
public:
    explicit OneDataSet(CMXVectorEngine* data) : m_pData(data) {}
    short GetActiveId() const override { return 0; }
    CMXVectorEngine* FindById(short nId) override { return nId == 0 ? m_pData : nullptr; }
    CMXVectorEngine* m_pData;
};

CMXEntity* NewPoint(CMXVectorEngine& data, short nLayer, double x)
{
    auto* point = new CMXPoint;
    point->m_nLayerId = nLayer;
    point->m_vtPoint = CMXVertex(x, 0.0, 0.0);
    point->UpdateMBR();
    data.AddEntity(point);
    return point;
}

// A data set of FEATURES points with their records and the edit history above.
struct Scene
{
    Scene() : sets(&data)
    {
        auto* group = new CMXUserLayer;
        group->SetName("ROAD");
        data.AddUserLayer(group);
        auto* layer = new CMXSystemLayer;
        layer->m_nUserLayerId = group->m_nLayerId;
        layer->SetName("r");
        data.AddSystemLayer(layer);
        nLayer = layer->m_nLayerId;

        undo.m_pMapFileSet = &sets;
        engine.m_nKind = MX_DBKIND_ZRA;
        engine.m_pVectorEngine = &data;
        engine.m_pUndoManager = &undo;
        engine.CreateTable("ROAD", {"ID", "NAME", "CODE", "WIDTH"}, {"long", "string", "long", "double"});

        std::vector<CMXEntity*> features;
        for (int i = 0; i < FEATURES; ++i) {
            CMXEntity* feature = NewPoint(data, nLayer, i);
            engine.InsertRecord("ROAD", feature->m_nId, {"", "road " + std::to_string(i), "1000", "7.5"});
            features.push_back(feature);
        }
        // Each batch of 100 copies goes into one AddRecord call, 500 in all. Both lists are filled
        // in step, so a copy and its source share a position. No attribute record is inserted for
        // the copies here; that is left to ApplyEditHistory.
        for (int i = 0; i < COPIES; i += 100) {
            CMXCursorList made, sources;
            for (int j = i; j < i + 100; ++j) {
                made.AddTail(NewPoint(data, nLayer, j));
                sources.AddTail(features[static_cast<std::size_t>(j * 2)]);
            }
            undo.AddRecord(MX_UNDO_ADDED, &made, 0x1030, &sources);
        }
        for (int i = 0; i < CREATED; ++i) {
            CMXCursorList made;
            made.AddTail(NewPoint(data, nLayer, i));
            undo.AddRecord(MX_UNDO_ADDED, &made, 15);
        }
        for (int i = 0; i < DELETED; ++i) {
            // A stride of 7 picks no feature twice but does reach copied ones: i = 1 deletes
            // feature 8, the source of copy 4.
            CMXEntity* feature = features[static_cast<std::size_t>(i * 7 + 1)];
            data.RemoveEntity(feature);
            CMXCursorList removed;
            removed.AddTail(feature);
            undo.AddRecord(MX_UNDO_DELETED, &removed, 54);
        }
    }

    // Members are destroyed in reverse order, so engine and undo go before the sets and data they
    // point to.
    CMXVectorEngine data;
    OneDataSet sets;
    CMXUndoManager undo;
    CMXDBEngine engine;
    short nLayer = 0;
};

void BM_ApplyEditHistory(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Applying the history changes the table, so each iteration gets a new scene, built and
        // destroyed with the clock stopped.
        auto scene = std::make_unique<Scene>();
        state.ResumeTiming();
        scene->engine.ApplyEditHistory();
        state.PauseTiming();
        // The sum is 150,000. A run that applied nothing would leave 100,000 and be reported as an
        // error, not as a fast time.
        if (scene->engine.GetRecordCount("ROAD") != FEATURES + COPIES + CREATED - DELETED)
            state.SkipWithError("wrong record count");
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["features"] = FEATURES;
}

} // namespace

BENCHMARK(BM_ApplyEditHistory)->Unit(benchmark::kMillisecond)->Iterations(3);
