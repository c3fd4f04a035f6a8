// Writes and reads a ZRD file of 1,000,000 line records of 10 vertices each and
// reports MB/s each way (bytes of the file per second; the file goes to the
// temporary folder and is not synced, so the figures are page-cache bandwidth).
//
// Beside the writers, their peer: the same bytes laid out by hand and written in blocks
// of 1 MB. The plain writers take a bare file descriptor and keep nothing between calls,
// so each record costs one write(); the buffered writer gathers records in the caller's
// ZRDBufferedWriter. The peer's and the buffered writer's files are compared with the
// plain writer's, byte for byte, before anything is timed.
#include "Folium/ZRD.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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

bool WriteFile(const std::string& path, bool bBuffered = false)
{
    std::vector<ZRDPoint> points(kVertices);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    auto writer = std::make_unique<ZRDBufferedWriter>();
    ZRDBufferStart(writer.get(), file);
    bool ok = true;
    for (int line = 0; line < kLines && ok; ++line) {
        for (int v = 0; v < kVertices; ++v)
            points[v] = ZRDCreatePoint(200000.0 + line * 0.5 + v, 450000.0 - v * 0.25, v);
        const ZRDLine record = ZRDCreateLine(kVertices, points.data());
        ok = (bBuffered ? ZRDBufferLine(writer.get(), record) : ZRDWriteLine(file, record)) == 1;
    }
    ok = ZRDBufferFinish(writer.get()) == 1 && ok;
    return close(file) == 0 && ok;
}

// The writer's file written by hand: each record's little-endian fields in a 1 MB
// block, the block written whenever it is full.
bool WriteFileInBlocks(const std::string& path)
{
    static_assert(std::endian::native == std::endian::little);
    constexpr std::size_t kBlock = 1 << 20;
    std::vector<unsigned char> block(kBlock);
    std::size_t used = 0;
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    bool ok = true;
    const auto flush = [&] {
        std::size_t done = 0;
        while (ok && done < used) {
            const ssize_t n = write(file, block.data() + done, used - done);
            ok = n > 0;
            done += ok ? std::size_t(n) : 0;
        }
        used = 0;
    };
    for (int line = 0; line < kLines && ok; ++line) {
        if (used + 4 + kVertices * 24 > kBlock)
            flush();
        const int32_t count = kVertices;
        std::memcpy(block.data() + used, &count, 4);
        used += 4;
        for (int v = 0; v < kVertices; ++v) {
            const double xyz[3] = {200000.0 + line * 0.5 + v, 450000.0 - v * 0.25, double(v)};
            std::memcpy(block.data() + used, xyz, sizeof xyz);
            used += sizeof xyz;
        }
    }
    flush();
    return close(file) == 0 && ok;
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_WriteLinesInBlocks(benchmark::State& state)
{
    const std::string path = FilePath() + ".blocks";
    const std::string buffered = FilePath() + ".buffered";
    if (!WriteFile(FilePath()) || !WriteFileInBlocks(path) || !WriteFile(buffered, true) ||
        Contents(path) != Contents(FilePath()) || Contents(buffered) != Contents(FilePath())) {
        state.SkipWithError("the files written in blocks, by the writer and by the buffered writer differ");
        return;
    }
    std::filesystem::remove(FilePath());
    std::filesystem::remove(buffered);
    for (auto _ : state) {
        if (!WriteFileInBlocks(path)) {
            state.SkipWithError("writing the file failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    std::filesystem::remove(path);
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

void BM_WriteLinesBuffered(benchmark::State& state)
{
    const std::string path = FilePath() + ".buffered";
    for (auto _ : state) {
        if (!WriteFile(path, true)) {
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
BENCHMARK(BM_WriteLinesInBlocks)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_WriteLinesBuffered)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
