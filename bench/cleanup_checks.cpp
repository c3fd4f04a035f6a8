// The clean-up checks over a sheet: polygon making from 20,000 lines (a block of 100 x 100
// parcels whose sides are single lines), beside GEOS's polygonizer on the same lines; and
// the duplicate check over a layer of 50,000 points and 20,000 lines (every tenth one a
// repeat, lines repeated reversed), whose candidates come from a grid of the entities'
// rectangles, beside the pairwise walk of the layer on a tenth of the sheet. Time and the
// peak memory the run added.
#include "BenchMemory.h"
#include "BenchPairs.h"

#include "Platform/FrameServices.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"
#include "Utility/MXDuplicateCheck.h"
#include "Utility/MXMakePolygonTool.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kCells = 100; // 2 * 100 * 101 = 20,200 lines

// A data set with two system layers under one user layer, registered as the active one of a map
// file set that the undo manager points to. The benchmarks build a new sheet for every iteration,
// so no run sees what an earlier one added.
struct Sheet
{
    Sheet()
    {
        pDataSet = new CMXVectorEngine;
        auto* group = new CMXUserLayer;
        group->SetName("parcel");
        pDataSet->AddUserLayer(group);
        for (const char* name : {"lines", "target"}) {
            auto* layer = new CMXSystemLayer;
            layer->m_nUserLayerId = group->m_nLayerId;
            layer->SetName(name);
            pDataSet->AddSystemLayer(layer);
            layers.push_back(layer);
        }
        // The set must hold the data set before its id is made the active one, and the undo
        // manager is given the set last, when it is ready for use.
        sets.Add(pDataSet);
        sets.m_nActiveId = pDataSet->m_nDataSetId;
        undo.m_pMapFileSet = &sets;
    }
    // The destructor body runs before any member is destroyed, so the undo records are cleared
    // while the map file set and its data set still exist.
    ~Sheet() { undo.Clear(); }
    // Fills in vertices, layer id and bounding rectangle before handing the line to the data set.
    // The rectangle has to be computed after the last vertex, since it is derived from them. The
    // line goes to the first layer, the one the polygon tool and GEOS read.
    CMXLine* AddLine(std::initializer_list<CMXVertex> vertices)
    {
        auto* line = new CMXLine;
        for (const CMXVertex& v : vertices)
            line->m_mxVertices.AddXYZ(v.x, v.y, v.z);
        line->m_nLayerId = layers[0]->m_nLayerId;
        line->UpdateMBR();
        pDataSet->AddEntity(line);
        return line;
    }
    CMXMapFileSet sets;
    CMXUndoManager undo;
    CMXVectorEngine* pDataSet = nullptr;
    // The order matters to the callers: index 0 is "lines", the source, and index 1 is "target",
    // where the polygon tool is told to put its result.
    std::vector<CMXSystemLayer*> layers;
};

// The parcel sides of a block of kCells x kCells parcels of 10 units, each side a line
// with a middle vertex.
void AddParcelLines(Sheet& sheet)
{
    // The outer loop runs to kCells inclusive because 100 parcels in a row need 101 boundaries.
    // Each pass adds a vertical side and its mirror image: i = 3, j = 7 gives (30, 70) to (30, 80)
    // and (70, 30) to (80, 30). A side between two parcels is added once and shared by both.
    for (int i = 0; i <= kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const double a = i * 10.0, b = j * 10.0;
            sheet.AddLine({{a, b, 0}, {a, b + 5, 0}, {a, b + 10, 0}});
            sheet.AddLine({{b, a, 0}, {b + 5, a, 0}, {b + 10, a, 0}});
        }
}

// Gives the polygon tool fixed answers in place of a dialog, so the command runs without a user:
// whole layers instead of a selection, source lines kept, layer 0 in and layer 1 out. It refers to
// the sheet without owning it, so the sheet must live as long as these answers are asked for.
class CBenchOptions : public IMXMakePolygonOptions
{
public:
    explicit CBenchOptions(Sheet& sheet) : m_sheet(sheet) {}
    bool IsFromSelection() override { return false; }
    bool IsInSymbol() override { return false; }
    bool IsDeleteSource() override { return false; }
    std::string GetSymbolLayerName() override { return {}; }
    std::string GetErrorLayerName() override { return "MakePolygonErr"; }
    std::vector<CMXSystemLayer*> GetChosenLayers() override { return {m_sheet.layers[0]}; }
    CMXSystemLayer* GetTargetLayer() override { return m_sheet.layers[1]; }
    // Answering true lets the run go on if free ends are reported. In the parcel grid every line
    // end meets at least one other line.
    bool ContinueWithFreeEnds(int) override { return true; }
    IMXOperationProgress* GetProgress() override { return &m_progress; }

private:
    Sheet& m_sheet;
    CMXNoProgress m_progress;
};

void MakePolygonFromLines(benchmark::State& state)
{
    CMXFrameServicesRecorder frame;
    CMXScriptedPrompts prompts;
    int nPolygons = 0;
    double dPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Built with the clock paused, so that only the command itself is timed.
        auto sheet = std::make_unique<Sheet>();
        AddParcelLines(*sheet);
        CBenchOptions options(*sheet);
        CMXMakePolygonTool tool;
        tool.Init(sheet->pDataSet, &sheet->undo);
        tool.m_pDialog = &options;
        // The resident size is read and the peak reset after the sheet is built. The difference
        // taken later is then the memory the command added, without the sheet or the building of
        // it.
        const double dBefore = bench::StatusMegabytes("VmRSS");
        bench::ResetPeak();
        state.ResumeTiming();
        tool.Run();
        state.PauseTiming();
        // Overwritten in each iteration, so the counter shows the last run and not the largest.
        dPeak = bench::StatusMegabytes("VmHWM") - dBefore;
        nPolygons = tool.m_nPolygonCount;
        // The sheet is torn down before the clock resumes, which keeps freeing some 20,000 lines
        // out of the measured time.
        sheet.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = 2 * kCells * (kCells + 1);
    state.counters["polygons"] = nPolygons;
    state.counters["peak_MB"] = dPeak;
}
BENCHMARK(MakePolygonFromLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: GEOS polygonizes the same lines (a geometry of each, as a caller would make).
void GeosPolygonizeLines(benchmark::State& state)
{
    GEOSContextHandle_t context = GEOS_init_r();
    int nPolygons = 0;
    double dPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        AddParcelLines(*sheet);
        const double dBefore = bench::StatusMegabytes("VmRSS");
        bench::ResetPeak();
        state.ResumeTiming();
        // The conversion to GEOS geometries is inside the timed part, and so is freeing them
        // below: a caller holding map lines would have to pay for both.
        std::vector<GEOSGeometry*> lines;
        for (const CMXEntity* entity : sheet->layers[0]->m_mxEntityList) {
            // The cast is valid because AddParcelLines puts nothing but CMXLine objects into this
            // layer.
            const CMXVertexList& vertices = static_cast<const CMXLine*>(entity)->m_mxVertices;
            GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, vertices.m_nCount, 2);
            for (int i = 0; i < vertices.m_nCount; ++i)
                GEOSCoordSeq_setXY_r(context, sequence, i, vertices.m_arrVertex[i].x, vertices.m_arrVertex[i].y);
            // The line string takes ownership of the coordinate sequence, so the sequence is not
            // destroyed separately.
            lines.push_back(GEOSGeom_createLineString_r(context, sequence));
        }
        // Polygonizing only reads the input lines and returns a new collection. Both the
        // collection and the lines remain the caller's to destroy.
        GEOSGeometry* faces = GEOSPolygonize_r(context, lines.data(), static_cast<unsigned>(lines.size()));
        nPolygons = GEOSGetNumGeometries_r(context, faces);
        GEOSGeom_destroy_r(context, faces);
        for (GEOSGeometry* line : lines)
            GEOSGeom_destroy_r(context, line);
        state.PauseTiming();
        dPeak = bench::StatusMegabytes("VmHWM") - dBefore;
        sheet.reset();
        state.ResumeTiming();
    }
    // The context is shared by all iterations and may go only after every geometry made with it
    // has been destroyed.
    GEOS_finish_r(context);
    state.counters["polygons"] = nPolygons;
    state.counters["peak_MB"] = dPeak;
}
BENCHMARK(GeosPolygonizeLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ours beside the peer in the same run: each of five runs builds the sheet, lets GEOS
// polygonize its lines (geometries made from the lines' vertex arrays in one copy each,
// as a caller that knows the layout would make them) and then runs the whole command
// on the same sheet. Medians of the runs; make_over_polygonize is the goal's ratio.
void MakePolygonBesideGeosPolygonize(benchmark::State& state)
{
    // The buffer copy below reads each vertex as three consecutive doubles. A further member or
    // padding in CMXVertex would shift every point after the first, so such a change has to stop
    // the build here.
    static_assert(sizeof(CMXVertex) == 3 * sizeof(double), "vertex arrays are x, y, z triples");
    CMXFrameServicesRecorder frame;
    CMXScriptedPrompts prompts;
    GEOSContextHandle_t context = GEOS_init_r();
    bench::CPairedTimes times;
    int nOurs = 0, nPeer = 0;
    for (auto _ : state) {
        auto sheet = std::make_unique<Sheet>();
        AddParcelLines(*sheet);
        // GEOS goes first, so it reads the lines before the command has had a chance to change the
        // sheet.
        const double dPeerMs = bench::TimeMs([&] {
            std::vector<GEOSGeometry*> lines;
            lines.reserve(static_cast<std::size_t>(sheet->layers[0]->m_mxEntityList.GetCount()));
            for (const CMXEntity* entity : sheet->layers[0]->m_mxEntityList) {
                const CMXVertexList& vertices = static_cast<const CMXLine*>(entity)->m_mxVertices;
                // The flags 1 and 0 say that the buffer has z and no m, which matches the x, y, z
                // triples asserted above.
                GEOSCoordSequence* sequence = GEOSCoordSeq_copyFromBuffer_r(
                    context, &vertices.m_arrVertex[0].x, static_cast<unsigned>(vertices.m_nCount), 1, 0);
                lines.push_back(GEOSGeom_createLineString_r(context, sequence));
            }
            GEOSGeometry* faces = GEOSPolygonize_r(context, lines.data(), static_cast<unsigned>(lines.size()));
            nPeer = GEOSGetNumGeometries_r(context, faces);
            GEOSGeom_destroy_r(context, faces);
            for (GEOSGeometry* line : lines)
                GEOSGeom_destroy_r(context, line);
        });
        // Options and tool are set up outside the timed lambda, so the figure covers Run alone.
        CBenchOptions options(*sheet);
        CMXMakePolygonTool tool;
        tool.Init(sheet->pDataSet, &sheet->undo);
        tool.m_pDialog = &options;
        const double dOursMs = bench::TimeMs([&] { tool.Run(); });
        nOurs = tool.m_nPolygonCount;
        times.Add(state, dOursMs, dPeerMs);
        sheet.reset();
    }
    GEOS_finish_r(context);
    times.Report(state, "make", "polygonize");
    state.counters["lines"] = 2 * kCells * (kCells + 1);
    // Both counts are reported so that the times can be seen to stand for the same work; the grid
    // encloses 100 * 100 = 10,000 parcels.
    state.counters["polygons"] = nOurs;
    state.counters["geos_polygons"] = nPeer;
}
// With manual time the benchmark does not use its own clock, so building and freeing the sheet
// inside the loop needs no pausing.
BENCHMARK(MakePolygonBesideGeosPolygonize)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Points and lines scattered over 10 km, every tenth a repeat of an earlier one.
void AddScatter(Sheet& sheet, int nPoints, int nLines)
{
    // The fixed seed gives the same scatter on every call with the same counts, so iterations can
    // be compared and the grid check and the pairwise walk work on equal sheets.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(0.0, 10000.0);
    std::vector<CMXVertex> points;
    for (int i = 0; i < nPoints; ++i) {
        // The first repeat comes at i = 9, when nine points are already stored, so the modulus is
        // not zero. Repeats are stored too and can be drawn again, which gives groups of three or
        // more equal points.
        const CMXVertex v = i % 10 == 9 ? points[static_cast<std::size_t>(random() % points.size())]
                                        : CMXVertex(place(random), place(random), 0.0);
        points.push_back(v);
        auto* point = new CMXPoint;
        point->m_vtPoint = v;
        point->m_nLayerId = sheet.layers[0]->m_nLayerId;
        point->UpdateMBR();
        sheet.pDataSet->AddEntity(point);
    }
    std::vector<std::vector<CMXVertex>> lines;
    for (int i = 0; i < nLines; ++i) {
        std::vector<CMXVertex> vertices;
        if (i % 10 == 9) {
            vertices = lines[static_cast<std::size_t>(random() % lines.size())];
            // A repeat runs in the opposite direction to the line it was drawn from, so the check
            // has to recognise equal lines regardless of direction. A repeat of a repeat is turned
            // back to the first direction.
            std::reverse(vertices.begin(), vertices.end());
        } else {
            const double x = place(random), y = place(random);
            // A zigzag of five vertices, 12 units long and 2 high: small against the 10,000 unit
            // field, so rectangles seldom overlap by chance.
            for (int k = 0; k < 5; ++k)
                vertices.emplace_back(x + k * 3.0, y + (k % 2) * 2.0, 0.0);
        }
        lines.push_back(vertices);
        auto* line = new CMXLine;
        for (const CMXVertex& v : vertices)
            line->m_mxVertices.AddXYZ(v.x, v.y, v.z);
        line->m_nLayerId = sheet.layers[0]->m_nLayerId;
        line->UpdateMBR();
        sheet.pDataSet->AddEntity(line);
    }
}

void DuplicateCheck(benchmark::State& state)
{
    CMXFrameServicesRecorder frame;
    CMXScriptedPrompts prompts;
    // The two arguments of each registered Args are the number of points and the number of lines.
    const int nPoints = static_cast<int>(state.range(0)), nLines = static_cast<int>(state.range(1));
    int nFound = 0;
    double dPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        AddScatter(*sheet, nPoints, nLines);
        CMXNoProgress progress;
        CMXDuplicateCheck check;
        const double dBefore = bench::StatusMegabytes("VmRSS");
        bench::ResetPeak();
        state.ResumeTiming();
        check.Check(*sheet->pDataSet, &sheet->undo, progress);
        state.PauseTiming();
        dPeak = bench::StatusMegabytes("VmHWM") - dBefore;
        // Read while the sheet still exists, before its entities are freed.
        nFound = check.m_listDuplicate.GetCount();
        sheet.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = nPoints + nLines;
    // The planted repeats are one in ten of each kind: 5,000 points and 2,000 lines for the large
    // sheet, 500 and 200 for the small one.
    state.counters["duplicates"] = nFound;
    state.counters["peak_MB"] = dPeak;
}
BENCHMARK(DuplicateCheck)->Args({50000, 20000})->Args({5000, 2000})->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: every entity compared with every later one of the layer, as a walk of the
// layer without an index does.
void DuplicatePairwise(benchmark::State& state)
{
    const int nPoints = static_cast<int>(state.range(0)), nLines = static_cast<int>(state.range(1));
    int nFound = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        AddScatter(*sheet, nPoints, nLines);
        const CMXSystemLayer& layer = *sheet->layers[0];
        // Copying the layer's list into a vector gives access by index for the double loop. It is
        // done before the clock resumes, so the copy is not charged to the walk.
        const std::vector<CMXEntity*> entities(layer.m_mxEntityList.begin(), layer.m_mxEntityList.end());
        state.ResumeTiming();
        // Marks entities already counted as a repeat, so each is counted once. With three equal
        // entities the first marks the other two, and both are then skipped as a starting point:
        // two duplicates, not three.
        std::vector<bool> listed(entities.size(), false);
        nFound = 0;
        for (std::size_t i = 0; i < entities.size(); ++i) {
            if (listed[i])
                continue;
            // Starting at i + 1 compares each pair once and no entity with itself. For 7,000
            // entities that is at most 7,000 * 6,999 / 2 = 24,496,500 comparisons, fewer by those
            // the marks skip.
            for (std::size_t j = i + 1; j < entities.size(); ++j)
                if (!listed[j] && CMXDuplicateCheck::IsDuplicate(layer, *entities[i], *entities[j])) {
                    listed[j] = true;
                    ++nFound;
                }
        }
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = nPoints + nLines;
    state.counters["duplicates"] = nFound;
}
// Only the small sheet is walked: the number of pairs grows with the square of the entities, so
// the sheet of 70,000 would take about a hundred times as many comparisons.
BENCHMARK(DuplicatePairwise)->Args({5000, 2000})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
