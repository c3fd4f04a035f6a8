// Writing and reading a binary ZRM pair of 1,000,000 records: lines of 10 vertices
// in the .zrb, 10 attribute fields per record in the .zrn. Prints the throughput
// (bytes_per_second over both files) and the process's peak resident memory.
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int32_t RECORDS = 1000000;
constexpr int VERTICES = 10;
constexpr int FIELDS = 10;

// The process id in the name keeps two runs at the same time from writing each other's files. Both
// benchmarks of one run get the same two paths, so each removes its files when it ends.
std::string TempPath(const char* extension)
{
    return (std::filesystem::temp_directory_path() / ("kartovia_bench_" + std::to_string(getpid()) + extension))
        .string();
}

// Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is a high-water mark that
// never falls, so the figure also holds the map built by Map() and whatever ran earlier in the
// process.
double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The map is built once: five STRING fields of 12 bytes and five NUMERIC fields of
// width 10 with 2 decimals.
struct CMap
{
    CZrmSpatialFile spatial;
    CZrmAttributeFile attributes;

    CMap()
    {
        CZrmSpatialLayer* layer = spatial.AddLayer("ROAD", 1);
        layer->m_nKindMask = 0x02;
        layer->AddLineRepresent(1, "SOLID", 1, 0);
        CZrmAttributeTable* table = attributes.AddTable("ROAD", 1);
        ZrmFieldDef field;
        for (int f = 0; f < FIELDS; ++f) {
            // Even fields are text and odd ones numbers: F0 is STRING 12, F1 is NUMERIC 10 with 2
            // decimals.
            const bool text = f % 2 == 0;
            field.Set(std::string(1, 'F').append(std::to_string(f)), text ? ZRM_FIELD_STRING : ZRM_FIELD_NUMERIC,
                      text ? 12 : 10, text ? 0 : 2, 1);
            table->AddField(field);
        }
        std::vector<ZrmVertex2D> line(VERTICES);
        for (std::int32_t id = 0; id < RECORDS; ++id) {
            for (int v = 0; v < VERTICES; ++v)
                line[static_cast<std::size_t>(v)] = {200000.0 + id * 0.5 + v, 450000.0 + v * 1.25};
            ZrmSpatialRecord* record = layer->AddRecord(id);
            record->m_geometry = ZrmMakeLineString2D(line);
            record->m_nGraphicAttribute = 1;
            ZrmAttributeRecord* row = table->AddRecord(id);
            // Values are placed by running offset, each field starting where the widths before it
            // end: F0 at 0, F1 at 12, F2 at 22, up to 110 for the row.
            std::int32_t offset = 0;
            for (int f = 0; f < FIELDS; ++f) {
                const ZrmFieldDef& def = *table->GetField(f);
                // The values fit their fields at the last id: "ROAD-999999" takes 11 of 12 bytes,
                // and 999999 * 0.25 + 9 = 250008.75 takes 9 of 10.
                if (def.m_nType == ZRM_FIELD_STRING)
                    row->SetText(offset, def, std::string("ROAD-").append(std::to_string(id)));
                else
                    row->SetDouble(offset, def, id * 0.25 + f);
                offset += def.m_nWidth;
            }
        }
        // Comes after the loop because each geometry is set only after its record was added.
        layer->ComputeBounds();
    }
};

// Built on the first call and kept until exit; both benchmarks make that call before their timed
// loop.
CMap& Map()
{
    static CMap map;
    return map;
}

template <typename File> bool Write(File& file, const std::string& path)
{
    file.SetMode(ZRM_MODE_WRITE);
    bool ok = file.Open(path) == ZrmResult::Done && file.WriteHeader(false) == ZrmResult::Done &&
              file.WriteAll() == ZrmResult::Done;
    // CloseStream stands first so that it runs even when an earlier step failed; a failed close
    // fails the write too.
    return file.CloseStream() == ZrmResult::Done && ok;
}

template <typename File> bool Read(File& file, const std::string& path)
{
    file.SetMode(ZRM_MODE_READ);
    const bool ok =
        file.Open(path) == ZrmResult::Done && file.ReadHeader() == ZrmResult::Done && file.ReadAll() == ZrmResult::Done;
    file.CloseStream();
    return ok;
}

std::int64_t PairBytes(const std::string& zrb, const std::string& zrn)
{
    return static_cast<std::int64_t>(std::filesystem::file_size(zrb) + std::filesystem::file_size(zrn));
}

void BM_WriteZrbZrn(benchmark::State& state)
{
    CMap& map = Map();
    const std::string zrb = TempPath(".zrb");
    const std::string zrn = TempPath(".zrn");
    for (auto _ : state) {
        if (!Write(map.spatial, zrb) || !Write(map.attributes, zrn))
            state.SkipWithError("write failed");
    }
    // The sizes must be taken before the files are removed, since file_size throws on a missing
    // file.
    state.SetBytesProcessed(state.iterations() * PairBytes(zrb, zrn));
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
    std::remove(zrb.c_str());
    std::remove(zrn.c_str());
}

void BM_ReadZrbZrn(benchmark::State& state)
{
    const std::string zrb = TempPath(".zrb");
    const std::string zrn = TempPath(".zrn");
    // The pair is written once, outside the timing.
    if (!Write(Map().spatial, zrb) || !Write(Map().attributes, zrn)) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        // Fresh objects for each pass, so records do not pile up; freeing them is part of the
        // time.
        CZrmSpatialFile spatial;
        CZrmAttributeFile attributes;
        // The counts are looked at only once both reads succeeded, as || stops at the first
        // failure.
        if (!Read(spatial, zrb) || !Read(attributes, zrn) || spatial.GetLayer(0)->GetRecordCount() != RECORDS ||
            attributes.GetTable(0)->GetRecordCount() != RECORDS)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(state.iterations() * PairBytes(zrb, zrn));
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
    std::remove(zrb.c_str());
    std::remove(zrn.c_str());
}

} // namespace

BENCHMARK(BM_WriteZrbZrn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadZrbZrn)->Unit(benchmark::kMillisecond)->Iterations(3);
