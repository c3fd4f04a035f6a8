// Opening a ZRM map's attribute file (.zra, about 2.1 MB: one table of 7,500 rows) whose
// values outgrow their declared fields row after row (a text growing by a byte every
// sixteen rows, a number gaining digits and decimals), beside the same rows in a file
// whose fields are declared wide enough. Each of five paired runs opens both through the
// attribute engine, one after the other; the figures are the medians of the two times
// and of their ratio. Fields are widened once, when a table's rows have been read, so
// the two files should cost about the same.
#include "BenchPairs.h"
#include "Database/MXDBEngine.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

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

} // namespace
