// Writes and reads a ZRD file of 1,000,000 line records of 10 vertices each and
// reports MB/s each way (bytes of the file per second; the file goes to the
// temporary folder and is not synced, so the figures are page-cache bandwidth).
#include "Folium/ZRD.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLines = 1000000;
constexpr int kVertices = 10;
constexpr int64_t kFileBytes = int64_t{kLines} * (4 + kVertices * 24);

std::string FilePath()
{
    return (std::filesystem::temp_directory_path() / "bench_zrd_file.zrd").string();
}

bool WriteFile(const std::string& path)
{
    std::vector<ZRDPoint> points(kVertices);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    bool ok = true;
    for (int line = 0; line < kLines && ok; ++line) {
        for (int v = 0; v < kVertices; ++v)
            points[v] = ZRDCreatePoint(200000.0 + line * 0.5 + v, 450000.0 - v * 0.25, v);
        ok = ZRDWriteLine(file, ZRDCreateLine(kVertices, points.data())) == 1;
    }
    return close(file) == 0 && ok;
}

void BM_WriteLines(benchmark::State& state)
{
    const std::string path = FilePath();
    for (auto _ : state) {
        if (!WriteFile(path)) {
            state.SkipWithError("writing the file failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    std::filesystem::remove(path);
}

void BM_ReadLines(benchmark::State& state)
{
    const std::string path = FilePath();
    if (!WriteFile(path)) {
        state.SkipWithError("writing the file failed");
        return;
    }
    for (auto _ : state) {
        ZRDReader reader;
        if (!ZRDOpen(&reader, path.c_str())) {
            state.SkipWithError("opening the file failed");
            break;
        }
        double sum = 0;
        for (int line = 0; line < kLines; ++line) {
            ZRDLine read = ZRDReadLine(&reader);
            for (int32_t v = 0; v < read.pointCount; ++v)
                sum += read.points[v].x;
            ZRDFreeLine(read);
        }
        benchmark::DoNotOptimize(sum);
        bool ok = ZRDGetStatus(&reader) == ZRD_STATUS_OK;
        ZRDClose(&reader);
        if (!ok) {
            state.SkipWithError("reading the file failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(BM_WriteLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
