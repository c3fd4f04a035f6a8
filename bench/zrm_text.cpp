// Reads a generated text ZRM map of about 100 MB of graphics (.zrm: points, lines,
// polygons and texts in one layer) with its attributes (.zra: ten fields per
// record) and reports MB/s over the bytes of both files (timed reads, and the first
// read of the process, which also takes the records' memory from the system), and
// the peak resident memory of the process (which holds the records read). The
// files are written to a temporary folder once and are in the page cache while
// they are read.
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "FileIO/ZRM/Translator/ZrmTextFile.h"
#include "FileIO/ZRM/Translator/ZrmTextReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kTargetGraphicBytes = 100LL * 1000 * 1000;

// Keep freed memory in the process between iterations: otherwise every iteration
// takes its records' memory fresh from the system and the figures measure page
// faults (which a virtual machine makes dear) rather than the reader.
const bool kAllocatorKeepsMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

class CGeneratedMap
{
public:
    CGeneratedMap()
    {
        m_dir = std::filesystem::temp_directory_path() / ("kartovia_bench_zrm_text_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        m_strBase = (m_dir / "map").string();
        m_bOk = Generate();
    }
    ~CGeneratedMap() { std::filesystem::remove_all(m_dir); }

    bool IsOk() const { return m_bOk; }
    const std::string& Base() const { return m_strBase; }
    std::int64_t GraphicBytes() const
    {
        return static_cast<std::int64_t>(std::filesystem::file_size(m_strBase + ".zrm"));
    }
    std::int64_t AttributeBytes() const
    {
        return static_cast<std::int64_t>(std::filesystem::file_size(m_strBase + ".zra"));
    }
    std::int32_t Records() const { return m_nRecords; }

private:
    static void Line(std::FILE* f, const char* text) { std::fprintf(f, "%s\r\n", text); }

    static void Vertex(std::FILE* f, double x, double y) { std::fprintf(f, "%.5f %.5f\r\n", x, y); }

    static void LayerStart(std::FILE* f)
    {
        for (const char* line : {"<LAYER_START>", "$LAYER_ID", "1", "$END", "$LAYER_NAME", "\"BENCH\"", "$END",
                                 "<HEADER>", "$VERSION", "1", "$END"})
            Line(f, line);
    }

    bool Generate()
    {
        std::FILE* zrm = std::fopen((m_strBase + ".zrm").c_str(), "wb");
        std::FILE* zra = std::fopen((m_strBase + ".zra").c_str(), "wb");
        if (zrm == nullptr || zra == nullptr) {
            if (zrm)
                std::fclose(zrm);
            if (zra)
                std::fclose(zra);
            return false;
        }
        LayerStart(zrm);
        for (const char* line :
             {"$GEOMETRIC_METADATA", "MASK(POINT,LINESTRING,POLYGON,TEXT,POINT)", "DIM(2)",
              "BOUND(200000.000000, 400000.000000, 300000.000000, 500000.000000)", "$END", "$POINT_REPRESENT",
              "1 SYMBOL(STAR, 2.500000, 255)", "$END", "$LINE_REPRESENT", "1 LINEATTR(SOLID, 1, 0)", "$END",
              "$REGION_REPRESENT", "1 REGIONATTR(SOLID, 1, 0, NONE, 65280, 0)", "$END", "$TEXT_REPRESENT",
              "1 FONT(\"GULIM\", 10.000000, 0, 0.00, 132)", "$END", "<END>", "<DATA>"})
            Line(zrm, line);
        LayerStart(zra);
        Line(zra, "$ASPATIAL_FIELD_DEF");
        const char* fields[] = {"ATTRIB(\"NAME\",STRING, 30, 0, TRUE)",   "ATTRIB(\"CODE\",STRING, 8, 0, TRUE)",
                                "ATTRIB(\"KIND\",NUMERIC, 4, 0, TRUE)",   "ATTRIB(\"AREA\",NUMERIC, 12, 3, TRUE)",
                                "ATTRIB(\"HEIGHT\",NUMERIC, 9, 2, TRUE)", "ATTRIB(\"BUILT\",DATE, 8, 0, TRUE)",
                                "ATTRIB(\"OWNER\",STRING, 20, 0, TRUE)",  "ATTRIB(\"NOTE\",STRING, 40, 0, TRUE)",
                                "ATTRIB(\"LANES\",NUMERIC, 3, 0, TRUE)",  "ATTRIB(\"WIDTH\",NUMERIC, 7, 2, TRUE)"};
        for (const char* field : fields)
            Line(zra, field);
        for (const char* line : {"$END", "<END>", "<DATA>"})
            Line(zra, line);

        std::int32_t id = 0;
        while (std::ftell(zrm) < kTargetGraphicBytes) {
            ++id;
            const double x = 200000.0 + (id % 1000) * 97.12345;
            const double y = 400000.0 + (id / 1000) * 31.54321;
            std::fprintf(zrm, "$RECORD %d\r\n", id);
            switch (id % 4) {
            case 0:
                Line(zrm, "POINT");
                Vertex(zrm, x, y);
                Line(zrm, "SYMBOLGATTR(1)");
                break;
            case 1:
                Line(zrm, "LINESTRING");
                Line(zrm, "20");
                for (int v = 0; v < 20; ++v)
                    Vertex(zrm, x + v * 1.25, y + (v % 3) * 0.5);
                Line(zrm, "LINEGATTR(1)");
                break;
            case 2:
                Line(zrm, "POLYGON");
                Line(zrm, "NUMPARTS 2");
                Line(zrm, "25");
                for (int v = 0; v < 24; ++v)
                    Vertex(zrm, x + (v % 6) * 3.5, y + (v / 6) * 2.25);
                Vertex(zrm, x, y);
                Line(zrm, "5");
                for (int v = 0; v < 4; ++v)
                    Vertex(zrm, x + 1 + (v % 2), y + 1 + (v / 2));
                Vertex(zrm, x + 1, y + 1);
                Line(zrm, "REGIONGATTR(1)");
                break;
            default:
                std::fprintf(zrm, "TEXT(\"Label %d \"\"north\"\"\")\r\n", id);
                Vertex(zrm, x, y);
                Line(zrm, "TEXTGATTR(1)");
                break;
            }
            std::fprintf(zra, "$RECORD %d\r\n", id);
            std::fprintf(zra,
                         "\"Road segment number %d\", \"C%06d\", %4d, %12.3f, %9.2f, \"20240131\", \"Public works\", "
                         "\"Checked in the field, \"\"ok\"\"\", %3d, %7.2f\r\n",
                         id, id % 1000000, id % 17, id * 1.375, (id % 500) * 0.25, id % 6, 3.5 + (id % 4));
        }
        Line(zrm, "<END>");
        Line(zrm, "<LAYER_END>");
        Line(zra, "<END>");
        Line(zra, "<LAYER_END>");
        m_nRecords = id;
        const bool ok = std::ferror(zrm) == 0 && std::ferror(zra) == 0;
        return (std::fclose(zrm) == 0) & (std::fclose(zra) == 0) && ok;
    }

    std::filesystem::path m_dir;
    std::string m_strBase;
    std::int32_t m_nRecords = 0;
    bool m_bOk = false;
};

CGeneratedMap& Map()
{
    static CGeneratedMap map;
    return map;
}

// Reads the map's layer blocks as the map readers do; the number of records read.
std::int64_t ReadMap(const std::string& base, bool withAttributes)
{
    CZrmSpatialFile spatial;
    CZrmAttributeFile attributes;
    CZrmTextFile file;
    if (!file.Open(base, ZRM_TEXT_READ, withAttributes))
        return -1;
    std::int32_t id = 0;
    std::string name;
    std::int64_t records = 0;
    while (ZrmReadLayerHeader(file, id, name, ZRM_TEXT_GRAPHIC)) {
        CZrmSpatialLayer* layer = spatial.AddLayer(name, id);
        CZrmAttributeTable* table = nullptr;
        if (withAttributes) {
            if (!ZrmReadLayerHeader(file, id, name, ZRM_TEXT_ATTRIBUTE))
                return -1;
            table = attributes.AddTable(name, id);
        }
        if (!ZrmReadHeader(file, layer, nullptr) || (table && !ZrmReadHeader(file, nullptr, table)) ||
            !ZrmReadData(file, layer, table))
            return -1;
        file.ReadToken(ZRM_TEXT_GRAPHIC);
        file.ReadToken(ZRM_TEXT_ATTRIBUTE);
        layer->ComputeDataSize();
        layer->ComputeBounds();
        if (table) {
            table->UpdateDataSize();
            if (table->GetRecordCount() != layer->GetRecordCount())
                return -1;
        }
        records += layer->GetRecordCount();
    }
    return records;
}

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ReadZrmText(benchmark::State& state)
{
    const bool withAttributes = state.range(0) != 0;
    CGeneratedMap& map = Map();
    if (!map.IsOk()) {
        state.SkipWithError("generating the map failed");
        return;
    }
    const std::int64_t bytes = map.GraphicBytes() + (withAttributes ? map.AttributeBytes() : 0);
    // The first read takes the records' memory from the system; its time is given
    // apart, and the timed reads that follow reuse that memory.
    const auto coldStart = std::chrono::steady_clock::now();
    if (ReadMap(map.Base(), withAttributes) != map.Records()) {
        state.SkipWithError("the map did not read back whole");
        return;
    }
    const std::chrono::duration<double> cold = std::chrono::steady_clock::now() - coldStart;
    for (auto _ : state) {
        const std::int64_t records = ReadMap(map.Base(), withAttributes);
        if (records != map.Records()) {
            state.SkipWithError("the map did not read back whole");
            break;
        }
    }
    state.counters["cold_read_MB/s"] = static_cast<double>(bytes) / 1e6 / cold.count();
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["input_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["records"] = map.Records();
    state.counters["peak_RSS_MB"] = PeakResidentMegabytes();
}

} // namespace

// Arg 0: the .zrm alone; arg 1: the .zrm with its .zra.
BENCHMARK(BM_ReadZrmText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
