// Reading text maps whose attribute files declare many fields or wide ones, as File >
// Open reads them (the map and its .zra through the ZRM reader with the map's store):
// ManyDeclaredFields, a table of 40,000 fields (about 1.5 MB) and three rows: the time of
// a read (median of three); WideDeclaredFields, 10,000 text fields each declared 32,767
// bytes wide (about 0.4 MB of file) and two rows of short values: the time and the peak
// memory the read adds (peak_added_MB). What a read costs should follow what the file
// holds: linear in the fields, and nothing near the 327 MB the widths declare per row.
//
// Opening a ZRM map's attribute file (.zra, about 2.1 MB: one table of 7,500 rows) whose
// values outgrow their declared fields row after row (a text growing by a byte every
// sixteen rows, a number gaining digits and decimals), beside the same rows in a file
// whose fields are declared wide enough. Each of five paired runs opens both through the
// attribute engine, one after the other; the figures are the medians of the two times
// and of their ratio. Fields are widened once, when a table's rows have been read, so
// the two files should cost about the same.
#include "BenchMemory.h"
#include "BenchPairs.h"
#include "Database/MXDBEngine.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRows = 7500;

class CAttributeFiles
{
public:
    CAttributeFiles()
    {
        m_dir = std::filesystem::temp_directory_path() / ("kartovia_bench_zra_widths_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        m_bOk = Write("narrow", 4, 3, 6, 2) && Write("wide", 480, 9, 24, 15);
    }
    ~CAttributeFiles() { std::filesystem::remove_all(m_dir); }
    CAttributeFiles(const CAttributeFiles&) = delete;
    CAttributeFiles& operator=(const CAttributeFiles&) = delete;

    bool IsOk() const { return m_bOk; }
    std::string Zra(const char* name) const { return (m_dir / (std::string(name) + ".zra")).string(); }
    std::uintmax_t Bytes(const char* name) const { return std::filesystem::file_size(Zra(name)); }

private:
    // The table with its fields declared as given, and the same rows in both files: row i
    // holds a name of 1 + i / 16 letters, the code i and an area of 1 + i / 600 decimals
    // (at most 469 letters, 4 digits and 13 decimals: the wide file declares room for all).
    bool Write(const char* name, int nNameWidth, int nCodeWidth, int nAreaWidth, int nAreaDecimals) const
    {
        // The map the attribute file belongs to; the store reads its tables beside it.
        std::FILE* map = std::fopen((m_dir / (std::string(name) + ".zrm")).string().c_str(), "wb");
        if (map == nullptr)
            return false;
        std::fclose(map);
        std::FILE* zra = std::fopen(Zra(name).c_str(), "wb");
        if (zra == nullptr)
            return false;
        std::fprintf(zra, "<LAYER_START>\r\n$LAYER_ID\r\n1\r\n$END\r\n$LAYER_NAME\r\n\"PARCEL\"\r\n$END\r\n"
                          "<HEADER>\r\n$VERSION\r\n1\r\n$END\r\n$ASPATIAL_FIELD_DEF\r\n");
        std::fprintf(zra, "ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)\r\n");
        std::fprintf(zra, "ATTRIB(\"NAME\",STRING, %d, 0, TRUE)\r\n", nNameWidth);
        std::fprintf(zra, "ATTRIB(\"CODE\",NUMERIC, %d, 0, TRUE)\r\n", nCodeWidth);
        std::fprintf(zra, "ATTRIB(\"AREA\",NUMERIC, %d, %d, TRUE)\r\n", nAreaWidth, nAreaDecimals);
        std::fprintf(zra, "$END\r\n<END>\r\n<DATA>\r\n");
        for (int i = 0; i < kRows; ++i) {
            const std::string text(static_cast<std::size_t>(1 + i / 16), static_cast<char>('a' + i % 26));
            const std::string decimals(static_cast<std::size_t>(1 + i / 600), static_cast<char>('1' + i % 9));
            std::fprintf(zra, "$RECORD %d\r\n%d, \"%s\", %d, %d.%s\r\n", i, i, text.c_str(), i, i % 1000,
                         decimals.c_str());
        }
        std::fprintf(zra, "<END>\r\n<LAYER_END>\r\n");
        return std::fclose(zra) == 0;
    }

    std::filesystem::path m_dir;
    bool m_bOk = false;
};

// Opens the store and gives its row count; -1 when it did not open.
int Open(const std::string& path)
{
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    if (engine.Open(path, MX_DRIVER_ZRA, false) != 1)
        return -1;
    const CZrmAttributeTable* table = engine.m_zraFile.FindTable("PARCEL");
    return table ? table->GetRecordCount() : 0;
}

void OutgrowingFieldsBesideWideFields(benchmark::State& state)
{
    // The lines said of the widened fields go nowhere.
    CMXFrameServicesRecorder frame;
    CMXScriptedPrompts prompts;
    static const CAttributeFiles files;
    if (!files.IsOk()) {
        state.SkipWithError("the attribute files could not be written");
        return;
    }
    bench::CPairedTimes times;
    int nNarrow = 0;
    int nWide = 0;
    for (auto _ : state) {
        const double dNarrowMs = bench::TimeMs([&] { nNarrow = Open(files.Zra("narrow")); });
        const double dWideMs = bench::TimeMs([&] { nWide = Open(files.Zra("wide")); });
        times.Add(state, dNarrowMs, dWideMs);
    }
    if (nNarrow != kRows || nWide != kRows)
        state.SkipWithError("not every row was read");
    times.Report(state, "outgrowing", "wide");
    state.counters["outgrowing_MB"] = static_cast<double>(files.Bytes("narrow")) / 1e6;
    state.counters["wide_MB"] = static_cast<double>(files.Bytes("wide")) / 1e6;
}
BENCHMARK(OutgrowingFieldsBesideWideFields)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Two maps of one point (record 1, layer T), each with its attribute file: table T of
// text fields of one width, and rows of short values (keys 1 and on). "many": 40,000
// fields of 10 bytes, three rows; "wide": 10,000 fields of 32,767 bytes, two rows.
class CDeclaredFieldMaps
{
public:
    CDeclaredFieldMaps()
    {
        m_dir = std::filesystem::temp_directory_path() / ("kartovia_bench_zra_fields_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        m_bOk = Write("many", 40000, 10, 3) && Write("wide", 10000, 32767, 2);
    }
    ~CDeclaredFieldMaps() { std::filesystem::remove_all(m_dir); }
    CDeclaredFieldMaps(const CDeclaredFieldMaps&) = delete;
    CDeclaredFieldMaps& operator=(const CDeclaredFieldMaps&) = delete;

    bool IsOk() const { return m_bOk; }
    std::string Map(const char* name) const { return (m_dir / (std::string(name) + ".zrm")).string(); }
    double ZraMegabytes(const char* name) const
    {
        return static_cast<double>(std::filesystem::file_size(m_dir / (std::string(name) + ".zra"))) / 1e6;
    }

private:
    bool Write(const char* name, int fields, int width, int rows) const
    {
        const std::string base = (m_dir / name).string();
        std::FILE* map = std::fopen((base + ".zrm").c_str(), "wb");
        if (map == nullptr)
            return false;
        std::fprintf(map, "<LAYER_START>\r\n$LAYER_ID\r\n1\r\n$END\r\n$LAYER_NAME\r\n\"T\"\r\n$END\r\n<HEADER>\r\n"
                          "$GEOMETRIC_METADATA\r\nMASK(POINT)\r\nDIM(2)\r\n$END\r\n<END>\r\n<DATA>\r\n$RECORD 1\r\n"
                          "POINT\r\n1.0 2.0\r\nSYMBOLGATTR(1)\r\n<END>\r\n<LAYER_END>\r\n");
        std::fclose(map);
        std::FILE* zra = std::fopen((base + ".zra").c_str(), "wb");
        if (zra == nullptr)
            return false;
        std::fprintf(zra, "<LAYER_START>\r\n$LAYER_ID\r\n1\r\n$END\r\n$LAYER_NAME\r\n\"T\"\r\n$END\r\n<HEADER>\r\n"
                          "$VERSION\r\n1\r\n$END\r\n$ASPATIAL_FIELD_DEF\r\n");
        for (int i = 0; i < fields; ++i)
            std::fprintf(zra, "ATTRIB(\"F%05d\",STRING, %d, 0, TRUE)\r\n", i, width);
        std::fprintf(zra, "$END\r\n<END>\r\n<DATA>\r\n");
        for (int r = 1; r <= rows; ++r) {
            std::fprintf(zra, "$RECORD %d\r\n", r);
            for (int i = 0; i < fields; ++i)
                std::fprintf(zra, i == 0 ? "\"%c\"" : ", \"%c\"", 'a' + (i + r) % 26);
            std::fprintf(zra, "\r\n");
        }
        std::fprintf(zra, "<END>\r\n<LAYER_END>\r\n");
        return std::fclose(zra) == 0;
    }

    std::filesystem::path m_dir;
    bool m_bOk = false;
};

const CDeclaredFieldMaps& DeclaredFieldMaps()
{
    static const CDeclaredFieldMaps maps;
    return maps;
}

// Reads the map with its attribute file as File > Open does; the rows of table T, -1 when
// the map was not read.
int ReadMap(const std::string& path)
{
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    engine.m_strPath = path.substr(0, path.size() - 4) + ".zra";
    engine.m_strDriver = MX_DRIVER_ZRA;
    engine.m_pVectorEngine = &dataSet;
    CMXImportExportZRM reader;
    reader.m_pVectorEngine = &dataSet;
    reader.m_pDBEngine = &engine;
    if (!reader.ReadZrm(path) || !engine.IsOpen())
        return -1;
    const CZrmAttributeTable* table = engine.m_zraFile.FindTable("T");
    return table ? table->GetRecordCount() : 0;
}

void ManyDeclaredFields(benchmark::State& state)
{
    CMXFrameServicesRecorder frame;
    CMXScriptedPrompts prompts;
    const CDeclaredFieldMaps& maps = DeclaredFieldMaps();
    if (!maps.IsOk()) {
        state.SkipWithError("the maps could not be written");
        return;
    }
    const std::string path = maps.Map("many");
    std::vector<double> times;
    int nRows = 0;
    for (auto _ : state) {
        const double dMs = bench::TimeMs([&] { nRows = ReadMap(path); });
        times.push_back(dMs);
        state.SetIterationTime(dMs / 1e3);
    }
    if (nRows != 3)
        state.SkipWithError("not every row was read");
    state.counters["read_ms"] = bench::Median(times);
    state.counters["zra_MB"] = maps.ZraMegabytes("many");
}
BENCHMARK(ManyDeclaredFields)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void WideDeclaredFields(benchmark::State& state)
{
    CMXFrameServicesRecorder frame;
    CMXScriptedPrompts prompts;
    const CDeclaredFieldMaps& maps = DeclaredFieldMaps();
    if (!maps.IsOk()) {
        state.SkipWithError("the maps could not be written");
        return;
    }
    const std::string path = maps.Map("wide");
    double dPeakAdded = 0;
    double dMs = 0;
    int nRows = 0;
    for (auto _ : state) {
        bench::ResetPeak();
        const double dBefore = bench::StatusMegabytes("VmRSS");
        dMs = bench::TimeMs([&] { nRows = ReadMap(path); });
        dPeakAdded = bench::StatusMegabytes("VmHWM") - dBefore;
        state.SetIterationTime(dMs / 1e3);
    }
    if (nRows != 2)
        state.SkipWithError("not every row was read");
    state.counters["read_ms"] = dMs;
    state.counters["peak_added_MB"] = dPeakAdded;
    state.counters["zra_MB"] = maps.ZraMegabytes("wide");
}
BENCHMARK(WideDeclaredFields)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
