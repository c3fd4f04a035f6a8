// Exports a generated map of 500,000 entities (200,000 points, 150,000 lines of ten
// vertices, 50,000 polygons, 50,000 texts, 25,000 circles and 25,000 placed symbols
// over 20 layers) as a DXF R12 file and reports MB/s over the bytes written, the
// file's size, and the process's peak resident memory before and after the export
// (the difference is what the writer itself takes).
#include "FileIO/CAD/MXDxfWriter.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds one map in memory and times writing it to disk, keeping the map for the life of the
// process. BM_ExportDxf obtains the map before it takes the first memory reading, so the cost of
// building it falls in the baseline and not in the writer's share. Each timed pass uses a new
// writer on the same map and the same temporary path, and the folder is deleted before the
// counters are set.
constexpr int kLayers = 20;

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so 512,000 becomes 500. It is a high-water mark and does
    // not fall when memory is freed.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::unique_ptr<CMXVectorEngine> MakeMap()
{
    auto dataSet = std::make_unique<CMXVectorEngine>();
    auto* group = new CMXUserLayer;
    group->SetName("bench");
    dataSet->AddUserLayer(group);
    std::vector<short> layers;
    for (int i = 0; i < kLayers; ++i) {
        auto* layer = new CMXSystemLayer;
        // The id is read only after AddUserLayer has taken the group. The system layers, the style
        // and the symbol are likewise added before their ids are used.
        layer->m_nUserLayerId = group->m_nLayerId;
        layer->SetName(("도로 " + std::to_string(i)).c_str());
        // Moves the 0xFF byte through three positions: layer 4 shifts by 4 % 3 * 8 = 8 bits and
        // gets 0x00FF00.
        layer->m_crLineColor = static_cast<std::uint32_t>(0x0000FF << (i % 3 * 8));
        dataSet->AddSystemLayer(layer);
        layers.push_back(layer->m_nLayerId);
    }
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림");
    style->m_dHeight = 2.5;
    dataSet->AddTextStyle(style);
    auto* symbol = new CMXSymbol;
    symbol->SetName("tree");
    auto* mark = new CMXCircle;
    mark->m_dRadius = 1.0;
    mark->m_vtCentre = CMXVertex(0, 0, 0);
    symbol->AddEntity(mark);
    dataSet->AddSymbol(symbol);

    for (int i = 0; i < 500000; ++i) {
        // The entities sit on a grid of 1,000 columns and 500 rows: i = 1234 is column 234 of row
        // 1, at x = 222726.8873, y = 400031.54321.
        const double x = 200000.0 + (i % 1000) * 97.12345;
        const double y = 400000.0 + (i / 1000) * 31.54321;
        const short layer = layers[static_cast<std::size_t>(i % kLayers)];
        // As kLayers is also 20, the layer index equals the kind and each layer holds a single
        // type of entity. Each kind stands for 25,000 entities, so the widths of the ranges below
        // set the mix.
        const int kind = i % 20;
        CMXEntity* entity = nullptr;
        if (kind < 8) {
            auto* point = new CMXPoint;
            point->m_vtPoint = CMXVertex(x, y, 12.5);
            entity = point;
        } else if (kind < 14) {
            auto* line = new CMXLine;
            for (int v = 0; v < 10; ++v)
                line->AddVertex(x + v * 1.25, y + (v % 3) * 0.5, 0);
            entity = line;
        } else if (kind < 16) {
            auto* polygon = new CMXPolygon;
            auto ring = std::make_unique<CMXVertexList>();
            for (int v = 0; v < 8; ++v)
                ring->AddVertex(CMXVertex(x + (v % 4) * 3.0, y + (v / 4) * 3.0, 0));
            // Repeats the first vertex to close the ring, which makes nine vertices in all.
            ring->AddVertex(CMXVertex(x, y, 0));
            polygon->m_ringList.push_back(std::move(ring));
            entity = polygon;
        } else if (kind < 18) {
            auto* text = new CMXText;
            text->m_nTextStyleId = style->m_nTextStyleId;
            text->m_vtInsertion = CMXVertex(x, y, 0);
            // Only kinds 16 and 17 get here; i % 4 is 0 for the first and 1 for the second, so
            // each string goes to 25,000 texts.
            text->SetText(i % 4 == 0 ? "서울특별시 도로" : "ROAD 12");
            text->m_nAngle = i % 90;
            entity = text;
        } else if (kind == 18) {
            auto* circle = new CMXCircle;
            circle->m_vtCentre = CMXVertex(x, y, 0);
            circle->m_dRadius = 4.0;
            entity = circle;
        } else {
            auto* insert = new CMXSymbolEntity;
            insert->m_nSymbolId = symbol->m_nSymbolId;
            insert->m_vtInsertion = CMXVertex(x, y, 0);
            entity = insert;
        }
        entity->m_nLayerId = layer;
        dataSet->AddEntity(entity);
    }
    return dataSet;
}

void BM_ExportDxf(benchmark::State& state)
{
    static const std::unique_ptr<CMXVectorEngine> map = MakeMap();
    const double dBefore = PeakResidentMegabytes();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kartovia_bench_dxf_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "map.dxf").string();
    std::int64_t nBytes = 0;
    for (auto _ : state) {
        CMXDxfWriter writer;
        writer.m_pVectorEngine = map.get();
        if (writer.Write(path) != MX_RESULT_SUCCESS) {
            // Leaving by break and not by return lets the folder still be removed below.
            state.SkipWithError("export failed");
            break;
        }
        nBytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    }
    std::filesystem::remove_all(dir);
    // Counts the last file size once per pass: three passes of 60,000,000 bytes give 180,000,000.
    state.SetBytesProcessed(nBytes * state.iterations());
    state.counters["file_MB"] = static_cast<double>(nBytes) / 1e6;
    state.counters["entities"] = map->GetEntityCount();
    state.counters["peak_RSS_before_MB"] = dBefore;
    state.counters["peak_RSS_MB"] = PeakResidentMegabytes();
}

} // namespace

BENCHMARK(BM_ExportDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
