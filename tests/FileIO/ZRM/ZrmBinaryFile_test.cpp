/*
 * Checks the binary reader and writer for map files against two reference files, one holding
 * layers of geometry (.zrb) and one holding attribute tables (.zrn). A small map is built in
 * memory, written and compared byte for byte, then the reference files are read back, rewritten
 * and compared again. Fixed offsets into those files let other tests check the layout directly, or
 * patch one value and expect a particular result code. The remaining tests cover truncated files,
 * refused writes, dropped records, headers rewritten in place and streams that never opened. Reads
 * and writes mostly go through two helpers that keep the required order: mode, open, header,
 * contents, close.
 */
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXReadReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& path)
{
    // A path that cannot be opened gives an empty vector, not an error, so callers that index at
    // fixed offsets check the size first.
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the first length bytes of the buffer, which must not be more than it holds. Truncation
// matters because tests reuse one name for contents of different lengths, and a leftover tail
// would spoil the next read.
void WriteBytes(const fs::path& path, const Bytes& bytes, std::size_t length)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(length));
}

void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    WriteBytes(path, bytes, bytes.size());
}

// Overwrites four bytes in place and never grows the buffer, so offset + 4 must lie within it.
void PutInt32(Bytes& bytes, std::size_t offset, std::int32_t value)
{
    ZrmBytes::PutInt32(bytes.data() + offset, value);
}

// These two paths are also compared and passed by address: the test tables point at them to say
// which file a case starts from.
const fs::path GOLDEN_ZRB = fs::path(KARTOVIA_TEST_DATA_DIR) / "zrm" / "two_layers.zrb";
const fs::path GOLDEN_ZRN = fs::path(KARTOVIA_TEST_DATA_DIR) / "zrm" / "two_layers.zrn";

// Offsets in the golden .zrb (44-byte header, then the ROAD layer).
constexpr std::size_t ROAD_RECORD_COUNT = 44 + 136;
// The layer header takes 140 bytes after the 44-byte file header: id 4, name 128, data size 4,
// record count 4. That puts the mask at 44 + 140 = 184.
constexpr std::size_t ROAD_MASK = 184;
// A 2-byte value with no padding after it: the four bounds doubles start at 190 and end at 222,
// where the point representation count follows.
constexpr std::size_t ROAD_DIMENSION = 188;
constexpr std::size_t ROAD_POINT_COUNT = 222;
// Skips the 4-byte point count and the single 36-byte point representation, giving 262. Adding a
// point representation to the road layer in BuildMap would move this offset and those built on it.
constexpr std::size_t ROAD_LINE_COUNT = 222 + 4 + 36;
// Past the line count come two 30-byte line representations, then two more 4-byte counts that are
// zero for this layer: 262 + 4 + 60 + 4 + 4 = 334.
constexpr std::size_t ROAD_NAMES = ROAD_LINE_COUNT + 4 + 2 * 30 + 4 + 4;
constexpr std::size_t ROAD_FIRST_RECORD = ROAD_NAMES + 384;
// The three road records take 66, 106 and 30 bytes. The multiline, for example, is 14 bytes of
// size, id, kind and part count, then 4 + 2 * 16 and 4 + 3 * 16 for its parts, then a 4-byte
// graphic attribute.
constexpr std::size_t BUILDING_LAYER = ROAD_FIRST_RECORD + 66 + 106 + 30;
// Offsets in the golden .zrn (44-byte header, then the ROAD table).
constexpr std::size_t ROAD_FIELD_COUNT = 44 + 140;
constexpr std::size_t ROAD_FIRST_FIELD = ROAD_FIELD_COUNT + 4;
// Three field definitions of 136 bytes each follow the field count, so the first record starts at
// 188 + 408 = 596.
constexpr std::size_t ROAD_FIRST_ATTRIBUTE_RECORD = ROAD_FIRST_FIELD + 3 * 136;

// Gives the four corners of a square counter-clockwise from its lower left. The first corner is
// not repeated at the end.
std::vector<ZrmVertex2D> Ring(double x, double y, double size)
{
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

// A small map: roads (lines, a multiline, a point) and buildings (a polygon with a
// hole, a multipolygon, a text), each layer with its attribute table.
void BuildMap(CZrmSpatialFile& spatial, CZrmAttributeFile& attributes)
{
    // The name goes in as "Road" but is stored and read back as "ROAD".
    CZrmSpatialLayer* road = spatial.AddLayer("Road", 1);
    road->m_nKindMask = 0x02 | 0x10;
    road->AddPointRepresent(1, "GM_0", 0.0, 255);
    // An id of 0 asks for the next free number: the two line representations become 1 and 2, and
    // the tests look them up by those ids.
    road->AddLineRepresent(0, "SOLID", 1, 0xFF0000);
    road->AddLineRepresent(0, "DASH", 2, 0x00FF00);
    road->m_strNodeName = "ROAD_NODE";
    ZrmSpatialRecord* record = road->AddRecord(10);
    record->m_geometry = ZrmMakeLineString2D(std::vector<ZrmVertex2D>{{100.5, 200.25}, {110, 210}, {120.125, 190}});
    record->m_nGraphicAttribute = 1;
    const ZrmGeometry parts[] = {ZrmMakeVertexList2D(std::vector<ZrmVertex2D>{{0, 0}, {5, 5}}),
                                 ZrmMakeVertexList2D(std::vector<ZrmVertex2D>{{6, 6}, {7, 9}, {8, 6}})};
    record = road->AddRecord(11);
    record->m_geometry = ZrmMakeMultiLineString2D(parts);
    record->m_nGraphicAttribute = 2;
    record = road->AddRecord(12);
    record->m_geometry = ZrmMakePoint2D(-3.5, 4.75);
    record->m_nGraphicAttribute = 1;
    road->ComputeBounds();

    CZrmSpatialLayer* building = spatial.AddLayer("건물", 2);
    building->m_nKindMask = 0x04 | 0x20 | 0x40;
    building->AddPointRepresent(1, "GM_0", 0.0, 255);
    building->AddRegionRepresent(0, "SOLID", 1, 0, "SOLID100", 0xC0C0C0, 0xC0C0C0);
    building->AddTextRepresent(0, "굴림", 2.5, 0, 30.0, 0x84);
    // The first ring spans 0 to 20 and the second 5 to 10 on both axes, so the second lies wholly
    // inside the first.
    const ZrmGeometry rings[] = {ZrmMakeVertexList2D(Ring(0, 0, 20)), ZrmMakeVertexList2D(Ring(5, 5, 5))};
    record = building->AddRecord(20);
    record->m_geometry = ZrmMakePolygon2D(rings);
    record->m_nGraphicAttribute = 1;
    const ZrmGeometry first[] = {ZrmMakeVertexList2D(Ring(30, 0, 4))};
    // This square reaches x = 40 + 3 = 43, the largest x in the layer, which the read-back test
    // expects as the upper bound.
    const ZrmGeometry second[] = {ZrmMakeVertexList2D(Ring(40, 0, 3))};
    const ZrmGeometry polygons[] = {ZrmMakeRingSet2D(first), ZrmMakeRingSet2D(second)};
    record = building->AddRecord(21);
    record->m_geometry = ZrmMakeMultiPolygon2D(polygons);
    record->m_nGraphicAttribute = 1;
    record = building->AddRecord(22);
    record->m_geometry = ZrmMakeText2D(10, 25, "정문");
    record->m_nGraphicAttribute = 1;
    building->ComputeBounds();

    // One object is refilled for every column of both tables, so the map only comes out right if
    // AddField keeps the values it has at the time of the call.
    ZrmFieldDef field;
    CZrmAttributeTable* roads = attributes.AddTable("Road", 1);
    field.Set("NAME", ZRM_FIELD_STRING, 20, 0, 1);
    roads->AddField(field);
    field.Set("LANES", ZRM_FIELD_NUMERIC, 3, 0, 1);
    roads->AddField(field);
    field.Set("LENGTH", ZRM_FIELD_NUMERIC, 9, 2, 1);
    roads->AddField(field);
    struct Road
    {
        std::int32_t key;
        const char* name;
        std::int32_t lanes;
        double length;
    } roadRows[] = {{10, "Main St", 4, 1234.5}, {11, "강변로", 2, 87.25}};
    for (const Road& row : roadRows) {
        ZrmAttributeRecord* r = roads->AddRecord(row.key);
        // The first argument is the byte offset of the field within the record, the sum of the
        // widths before it: 0, then 20, then 20 + 3 = 23. With the last width of 9 the record is
        // 32 bytes long. Changing a width means changing the offsets after it.
        r->SetText(0, *roads->GetField(0), row.name);
        r->SetInt(20, *roads->GetField(1), row.lanes);
        r->SetDouble(23, *roads->GetField(2), row.length);
    }
    // No field is set, so the reference file also pins down how an untouched record is stored.
    roads->AddRecord(12); // blank

    CZrmAttributeTable* buildings = attributes.AddTable("건물", 2);
    field.Set("USE", ZRM_FIELD_STRING, 10, 0, 1);
    buildings->AddField(field);
    field.Set("FLOORS", ZRM_FIELD_NUMERIC, 4, 0, 1);
    buildings->AddField(field);
    field.Set("BUILT", ZRM_FIELD_DATE, 8, 0, 0);
    buildings->AddField(field);
    struct Building
    {
        std::int32_t key;
        const char* use;
        const char* floors;
        const char* built;
    } buildingRows[] = {{20, "주택", "3", "19990101"}, {21, "School", "12", "20050315"}, {22, "정문", "", ""}};
    for (const Building& row : buildingRows) {
        ZrmAttributeRecord* r = buildings->AddRecord(row.key);
        r->SetText(0, *buildings->GetField(0), row.use);
        // The numeric and date fields are set from text here, which lets the last row leave both
        // empty. The offsets 10 and 14 come from the widths 10 and 4.
        r->SetText(10, *buildings->GetField(1), row.floors);
        r->SetText(14, *buildings->GetField(2), row.built);
    }
}

// Works for both file classes because they share these calls. A failed step skips the later ones
// and its code is what the caller gets.
template <typename File> ZrmResult WriteFile(File& file, const fs::path& path)
{
    file.SetMode(ZRM_MODE_WRITE);
    ZrmResult result = file.Open(path.string());
    if (result == ZrmResult::Done)
        result = file.WriteHeader(false);
    if (result == ZrmResult::Done)
        result = file.WriteAll();
    // Closing happens even after a failure, so the stream is not left open. Its own result counts
    // only when everything before it succeeded, otherwise the earlier and more telling code would
    // be lost.
    const ZrmResult closed = file.CloseStream();
    return result == ZrmResult::Done ? closed : result;
}

// Reads header and contents into the given object, which keeps whatever was read before a failure;
// the truncation test inspects that partial content.
template <typename File> ZrmResult ReadFile(File& file, const fs::path& path)
{
    file.SetMode(ZRM_MODE_READ);
    ZrmResult result = file.Open(path.string());
    if (result == ZrmResult::Done)
        result = file.ReadHeader();
    if (result == ZrmResult::Done)
        result = file.ReadAll();
    // The close result is dropped on purpose of the return value: callers see the outcome of the
    // read itself.
    file.CloseStream();
    return result;
}

class ZrmBinaryFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name together keep tests that run at the same time in
        // separate directories.
        m_dir = fs::temp_directory_path() / ("kartovia_zrm_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Path(const char* name) const { return m_dir / name; }

    fs::path m_dir;
    // Records the messages the file code shows, so tests can check them. Each test has its own
    // fixture and starts with none; a test that loops over cases has to clear it between them.
    CMXScriptedPrompts m_prompts;
};

TEST_F(ZrmBinaryFileTest, SmallMapMatchesGoldenFilesAndRewritesByteForByte)
{
    CZrmSpatialFile spatial;
    CZrmAttributeFile attributes;
    BuildMap(spatial, attributes);
    ASSERT_EQ(WriteFile(spatial, Path("map.zrb")), ZrmResult::Done);
    ASSERT_EQ(WriteFile(attributes, Path("map.zrn")), ZrmResult::Done);
    EXPECT_EQ(ReadBytes(Path("map.zrb")), ReadBytes(GOLDEN_ZRB));
    EXPECT_EQ(ReadBytes(Path("map.zrn")), ReadBytes(GOLDEN_ZRN));
    // Output goes through a working file beside the target, and after a successful close nothing
    // of it may remain.
    EXPECT_FALSE(fs::exists(CZrmBinaryStream::WorkingPath(Path("map.zrb").string())));

    // The second half starts from the reference files, not from the fresh output, so reader and
    // writer are checked against fixed bytes and cannot agree on a shared mistake.
    CZrmSpatialFile readSpatial;
    CZrmAttributeFile readAttributes;
    ASSERT_EQ(ReadFile(readSpatial, GOLDEN_ZRB), ZrmResult::Done);
    ASSERT_EQ(ReadFile(readAttributes, GOLDEN_ZRN), ZrmResult::Done);
    EXPECT_TRUE(m_prompts.Shown().empty());
    ASSERT_EQ(WriteFile(readSpatial, Path("again.zrb")), ZrmResult::Done);
    ASSERT_EQ(WriteFile(readAttributes, Path("again.zrn")), ZrmResult::Done);
    EXPECT_EQ(ReadBytes(Path("again.zrb")), ReadBytes(GOLDEN_ZRB));
    EXPECT_EQ(ReadBytes(Path("again.zrn")), ReadBytes(GOLDEN_ZRN));

    // What was read is the map that was written.
    ASSERT_EQ(readSpatial.GetLayerCount(), 2);
    CZrmSpatialLayer* building = readSpatial.FindLayer("건물");
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->GetId(), 2);
    EXPECT_EQ(building->m_nKindMask, 0x64);
    EXPECT_EQ(building->FindTextRepresent(1)->m_strFontName, "굴림");
    EXPECT_EQ(building->FindTextRepresent(1)->m_nAlignment, 0x84);
    EXPECT_EQ(building->FindRegionRepresent(1)->m_strPatternName, "SOLID100");
    EXPECT_EQ(ZrmGeometryText2D(building->GetRecord(2)->m_geometry), "정문");
    EXPECT_EQ(building->m_bounds.maxX, 43);
    CZrmSpatialLayer* road = readSpatial.GetLayer(0);
    EXPECT_EQ(road->GetName(), "ROAD");
    EXPECT_EQ(road->m_strNodeName, "ROAD_NODE");
    EXPECT_EQ(road->FindLineRepresent(2)->m_nWidth, 2);
    // The argument is a byte offset into the geometry block, not a vertex index. A line string
    // starts with a 2-byte kind and a 4-byte count, so its first vertex, (100.5, 200.25), sits at
    // 6.
    EXPECT_EQ(road->GetRecord(0)->m_geometry.Vertex2DAt(6).y, 200.25);
    EXPECT_EQ(road->GetRecord(2)->m_geometry.Kind(), ZRM_KIND_POINT);

    // The stored name is matched without regard to case.
    CZrmAttributeTable* roads = readAttributes.FindTable("road");
    ASSERT_NE(roads, nullptr);
    ASSERT_EQ(roads->GetRecordCount(), 3);
    std::string text;
    roads->FindRecord(11)->GetText(0, *roads->GetField(0), text, 2047);
    EXPECT_EQ(text, "강변로");
    roads->FindRecord(10)->GetText(23, *roads->GetField(2), text, 2047);
    // Ten characters from a field of width 9: the file holds the digits without a decimal point
    // and reading inserts it before the last two.
    EXPECT_EQ(text, "   1234.50");
    CZrmAttributeTable* buildings = readAttributes.GetTable(1);
    EXPECT_EQ(buildings->GetField(2)->m_nType, ZRM_FIELD_DATE);
    EXPECT_EQ(buildings->GetField(2)->m_nFlag, 0);
    buildings->FindRecord(21)->GetText(14, *buildings->GetField(2), text, 2047);
    EXPECT_EQ(text, "20050315");
}

TEST_F(ZrmBinaryFileTest, GoldenFilesFollowTheByteLayout)
{
    const Bytes zrb = ReadBytes(GOLDEN_ZRB);
    const Bytes zrn = ReadBytes(GOLDEN_ZRN);
    // The checks below index at fixed offsets, so a missing or short file has to stop the test
    // here.
    ASSERT_GT(zrb.size(), BUILDING_LAYER + 140);
    ASSERT_GT(zrn.size(), ROAD_FIRST_ATTRIBUTE_RECORD + 36);
    EXPECT_EQ(std::string(zrb.begin(), zrb.begin() + 12), "ZRM_BINARY_S");
    EXPECT_EQ(std::string(zrn.begin(), zrn.begin() + 12), "ZRM_BINARY_A");
    // Values are assembled from bytes because many offsets, such as 222 and 262, are not multiples
    // of four and could not be read through an int pointer portably.
    auto int32At = [](const Bytes& b, std::size_t at) { return ZrmBytes::GetInt32(b.data() + at); };
    auto int16At = [](const Bytes& b, std::size_t at) { return ZrmBytes::GetInt16(b.data() + at); };
    EXPECT_EQ(int32At(zrb, 12), 1);
    EXPECT_EQ(int32At(zrb, 16), 1);
    EXPECT_EQ(int32At(zrb, 20), 2);
    EXPECT_EQ(int32At(zrb, 44), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(zrb.data() + 48)), "ROAD");
    EXPECT_EQ(int32At(zrb, 44 + 132), 66 + 106 + 30) << "data size: the sum of the record sizes";
    EXPECT_EQ(int32At(zrb, ROAD_RECORD_COUNT), 3);
    EXPECT_EQ(int32At(zrb, ROAD_MASK), 0x12);
    EXPECT_EQ(int16At(zrb, ROAD_DIMENSION), 2);
    // The smallest x of the layer comes from its point record at (-3.5, 4.75). The offset is the
    // 4-byte mask plus the 2-byte dimension.
    EXPECT_EQ(ZrmBytes::GetDouble(zrb.data() + ROAD_MASK + 6), -3.5) << "min x";
    EXPECT_EQ(int32At(zrb, ROAD_POINT_COUNT), 1);
    EXPECT_EQ(int32At(zrb, ROAD_LINE_COUNT), 2);
    // Steps over the count, the first 30-byte line representation and the 4-byte id of the second
    // to reach its name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(zrb.data() + ROAD_LINE_COUNT + 4 + 30 + 4)), "DASH");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(zrb.data() + ROAD_NAMES)), "ROAD_NODE");
    EXPECT_EQ(int32At(zrb, ROAD_FIRST_RECORD), 66);
    EXPECT_EQ(int32At(zrb, ROAD_FIRST_RECORD + 4), 10);
    EXPECT_EQ(int16At(zrb, ROAD_FIRST_RECORD + 8), ZRM_KIND_LINESTRING);
    EXPECT_EQ(int32At(zrb, ROAD_FIRST_RECORD + 10), 3);
    // The graphic attribute closes the record: 4 size + 4 id + 2 kind + 4 count + 3 * 16
    // coordinates = 62.
    EXPECT_EQ(int32At(zrb, ROAD_FIRST_RECORD + 62), 1) << "graphic attribute";
    EXPECT_EQ(int32At(zrb, BUILDING_LAYER), 2);
    // The layer name is CP949: 건 = B0 C7.
    EXPECT_EQ(zrb[BUILDING_LAYER + 4], 0xB0);
    EXPECT_EQ(zrb[BUILDING_LAYER + 5], 0xC7);

    EXPECT_EQ(int32At(zrn, 20), 2);
    // Each record is a 4-byte key plus 32 bytes of fields, and the stored size includes the keys:
    // 36 * 3 = 108.
    EXPECT_EQ(int32At(zrn, 44 + 132), (32 + 4) * 3);
    EXPECT_EQ(int32At(zrn, ROAD_FIELD_COUNT), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(zrn.data() + ROAD_FIRST_FIELD)), "NAME");
    // Third field, LENGTH. Within its 136 bytes the name takes 128, then type, width and decimals
    // follow as 2-byte values.
    EXPECT_EQ(int16At(zrn, ROAD_FIRST_FIELD + 2 * 136 + 128), ZRM_FIELD_NUMERIC);
    EXPECT_EQ(int16At(zrn, ROAD_FIRST_FIELD + 2 * 136 + 130), 9);
    EXPECT_EQ(int16At(zrn, ROAD_FIRST_FIELD + 2 * 136 + 132), 2);
    EXPECT_EQ(int32At(zrn, ROAD_FIRST_ATTRIBUTE_RECORD), 10);
    // The 4-byte key precedes the fields and LENGTH starts at 23. The value 1234.5 with two
    // decimals is stored as 123450, padded on the left to nine characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(zrn.data() + ROAD_FIRST_ATTRIBUTE_RECORD + 4 + 23), 9),
              "   123450");
}

TEST_F(ZrmBinaryFileTest, MalformedFilesGiveTheirCodesWithoutCrashing)
{
    // Each row damages one value of a valid file. Oversized counts and sizes expect Short, because
    // the file ends before they are satisfied, while negative or inconsistent ones expect BadSize.
    // A vertex count of 1000, for example, needs 16000 bytes inside a 66-byte block.
    struct Case
    {
        const char* name;
        bool spatial;
        const fs::path* source;
        // A plain function pointer, so the lambdas cannot capture and may use only constants such
        // as the offsets above. The value 0x01000000 is what a 1 written in big-endian order looks
        // like to a little-endian reader.
        void (*patch)(Bytes&);
        ZrmResult expected;
        // Null means the failure must be reported by its code alone, with no message shown.
        const char* message;
    } cases[] = {
        {"attribute file read as spatial", true, &GOLDEN_ZRN, [](Bytes&) {}, ZrmResult::NotZrmBinary,
         "this file is not ZRM Binary file!!!"},
        {"spatial file read as attributes", false, &GOLDEN_ZRB, [](Bytes&) {}, ZrmResult::NotZrmBinary,
         "this file is not ZRM Binary file!!!"},
        {"big-endian version", true, &GOLDEN_ZRB, [](Bytes& b) { PutInt32(b, 12, 0x01000000); }, ZrmResult::BadVersion,
         "zrm version is not mismatch !!!"},
        {"big-endian version of a .zrn", false, &GOLDEN_ZRN, [](Bytes& b) { PutInt32(b, 12, 0x01000000); },
         ZrmResult::BadVersion, "zrn version is not mismatch !!!"},
        {"big-endian byte-order mark", true, &GOLDEN_ZRB, [](Bytes& b) { PutInt32(b, 16, 0x01000000); },
         ZrmResult::BigEndian, "this translator do not support BIG_ENDIAN !!!"},
        {"dimension 3", true, &GOLDEN_ZRB, [](Bytes& b) { ZrmBytes::PutInt16(b.data() + ROAD_DIMENSION, 3); },
         ZrmResult::BadDimension, "this translator do not support 3-dimension (only 2-dim)"},
        {"record size 15", true, &GOLDEN_ZRB, [](Bytes& b) { PutInt32(b, ROAD_FIRST_RECORD, 15); }, ZrmResult::BadSize,
         nullptr},
        {"block smaller than its header", true, &GOLDEN_ZRB, [](Bytes& b) { PutInt32(b, ROAD_FIRST_RECORD, 16); },
         ZrmResult::BadSize, nullptr},
        {"vertex count beyond the block", true, &GOLDEN_ZRB,
         [](Bytes& b) { PutInt32(b, ROAD_FIRST_RECORD + 10, 1000); }, ZrmResult::BadSize, nullptr},
        {"record size beyond the file", true, &GOLDEN_ZRB, [](Bytes& b) { PutInt32(b, ROAD_FIRST_RECORD, 0x7FFFFFFF); },
         ZrmResult::Short, nullptr},
        {"unknown kind", true, &GOLDEN_ZRB, [](Bytes& b) { ZrmBytes::PutInt16(b.data() + ROAD_FIRST_RECORD + 8, 7); },
         ZrmResult::BadKind, nullptr},
        {"kind outside the mask", true, &GOLDEN_ZRB, [](Bytes& b) { PutInt32(b, ROAD_MASK, 0x01); },
         ZrmResult::KindNotInMask, nullptr},
        {"negative representation count", true, &GOLDEN_ZRB, [](Bytes& b) { PutInt32(b, ROAD_POINT_COUNT, -1); },
         ZrmResult::BadSize, nullptr},
        {"huge representation count", true, &GOLDEN_ZRB, [](Bytes& b) { PutInt32(b, ROAD_LINE_COUNT, 0x7FFFFFFF); },
         ZrmResult::Short, nullptr},
        {"negative record count", true, &GOLDEN_ZRB, [](Bytes& b) { PutInt32(b, ROAD_RECORD_COUNT, -1); },
         ZrmResult::BadSize, nullptr},
        {"more layers than the file holds", true, &GOLDEN_ZRB, [](Bytes& b) { PutInt32(b, 20, 3); }, ZrmResult::Short,
         nullptr},
        {"negative layer count", true, &GOLDEN_ZRB, [](Bytes& b) { PutInt32(b, 20, -1); }, ZrmResult::BadSize, nullptr},
        {"negative field count", false, &GOLDEN_ZRN, [](Bytes& b) { PutInt32(b, ROAD_FIELD_COUNT, -2); },
         ZrmResult::BadSize, nullptr},
        {"huge field count", false, &GOLDEN_ZRN, [](Bytes& b) { PutInt32(b, ROAD_FIELD_COUNT, 0x7FFFFFFF); },
         ZrmResult::Short, nullptr},
        {"negative field width", false, &GOLDEN_ZRN,
         [](Bytes& b) { ZrmBytes::PutInt16(b.data() + ROAD_FIRST_FIELD + 130, -5); }, ZrmResult::BadSize, nullptr},
        {"decimals wider than the field", false, &GOLDEN_ZRN,
         [](Bytes& b) { ZrmBytes::PutInt16(b.data() + ROAD_FIRST_FIELD + 2 * 136 + 132, 10); }, ZrmResult::BadSize,
         nullptr},
        {"unknown field type", false, &GOLDEN_ZRN,
         [](Bytes& b) { ZrmBytes::PutInt16(b.data() + ROAD_FIRST_FIELD + 128, 9); }, ZrmResult::BadSize, nullptr},
        {"more records than the file holds", false, &GOLDEN_ZRN, [](Bytes& b) { PutInt32(b, 44 + 136, 0x7FFFFFFF); },
         ZrmResult::Short, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case so that patches do not add up.
        Bytes bytes = ReadBytes(*c.source);
        c.patch(bytes);
        WriteBytes(Path("bad"), bytes);
        m_prompts.Clear();
        CZrmSpatialFile spatial;
        CZrmAttributeFile attributes;
        const ZrmResult result = c.spatial ? ReadFile(spatial, Path("bad")) : ReadFile(attributes, Path("bad"));
        EXPECT_EQ(result, c.expected);
        if (c.message == nullptr) {
            EXPECT_TRUE(m_prompts.Shown().empty());
            continue;
        }
        // Must be an assertion that stops the test, since the next lines index the first message.
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_EQ(m_prompts.Shown()[0].text, c.message);
        EXPECT_EQ(m_prompts.Shown()[0].caption, "ERROR");
        EXPECT_EQ(m_prompts.Shown()[0].icon, MXPromptIcon::Error);
    }
}

TEST_F(ZrmBinaryFileTest, FilesCutShortAtEveryLengthGiveShortReads)
{
    for (const fs::path* golden : {&GOLDEN_ZRB, &GOLDEN_ZRN}) {
        const Bytes bytes = ReadBytes(*golden);
        // Starts at 0, so an empty file and a cut inside the signature also count as short, not as
        // a wrong file type. The full length is left out because that read succeeds.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            WriteBytes(Path("cut"), bytes, length);
            CZrmSpatialFile spatial;
            CZrmAttributeFile attributes;
            const ZrmResult result =
                golden == &GOLDEN_ZRB ? ReadFile(spatial, Path("cut")) : ReadFile(attributes, Path("cut"));
            ASSERT_EQ(result, ZrmResult::Short) << golden->filename() << " cut at " << length;
        }
    }
    // A cut inside the second layer keeps the first one whole.
    WriteBytes(Path("cut"), ReadBytes(GOLDEN_ZRB), BUILDING_LAYER + 150);
    // The cut falls 150 bytes into the second layer, after its 140-byte header, mask and
    // dimension, and inside its bounds. The layer is already listed by then, which is why two are
    // counted below.
    CZrmSpatialFile spatial;
    EXPECT_EQ(ReadFile(spatial, Path("cut")), ZrmResult::Short);
    ASSERT_EQ(spatial.GetLayerCount(), 2);
    EXPECT_EQ(spatial.GetLayer(0)->GetRecordCount(), 3);
    // Nothing cleared the messages earlier, so this covers all the cuts in the loop as well.
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(ZrmBinaryFileTest, TablesWithoutFieldsAndEmptyFiles)
{
    CZrmAttributeFile empty;
    ASSERT_EQ(WriteFile(empty, Path("empty.zrn")), ZrmResult::Done);
    // An empty file is just the 44-byte file header.
    EXPECT_EQ(fs::file_size(Path("empty.zrn")), 44u);
    CZrmAttributeFile readEmpty;
    EXPECT_EQ(ReadFile(readEmpty, Path("empty.zrn")), ZrmResult::Done);
    EXPECT_EQ(readEmpty.GetTableCount(), 0);

    // A table without fields announces records: it cannot take them.
    CZrmAttributeFile noFields;
    noFields.AddTable("bare", 1);
    ASSERT_EQ(WriteFile(noFields, Path("bare.zrn")), ZrmResult::Done);
    Bytes bytes = ReadBytes(Path("bare.zrn"));
    // File header, 140-byte table header and a field count of zero.
    ASSERT_EQ(bytes.size(), 44u + 140 + 4);
    // Claims two records. The 8 bytes added next are room for their two 4-byte keys, so the read
    // fails because the table has a record length of 0 and not because the file ends.
    PutInt32(bytes, 44 + 136, 2);
    bytes.resize(bytes.size() + 8, 0);
    WriteBytes(Path("bare.zrn"), bytes);
    CZrmAttributeFile readBare;
    EXPECT_EQ(ReadFile(readBare, Path("bare.zrn")), ZrmResult::NoMemory);
    ASSERT_EQ(readBare.GetTableCount(), 1);
    EXPECT_EQ(readBare.GetTable(0)->GetRecordLength(), 0);
}

TEST_F(ZrmBinaryFileTest, LayersTheReaderWouldRefuseAreNotWrittenAndTheOldFileStays)
{
    const Bytes old = {'o', 'l', 'd'};
    // Each row spoils a valid layer in one way. The last member tells whether the writer also
    // shows a message, which here only the dimension case does.
    struct Case
    {
        const char* name;
        void (*spoil)(CZrmSpatialLayer&);
        ZrmResult expected;
        bool message;
    } cases[] = {
        {"dimension 3", [](CZrmSpatialLayer& l) { l.SetDimension(3); }, ZrmResult::BadDimension, true},
        {"line in a point layer", [](CZrmSpatialLayer& l) { l.m_nKindMask = 0x01; }, ZrmResult::KindNotInMask, false},
        {"record without geometry", [](CZrmSpatialLayer& l) { l.AddRecord(99); }, ZrmResult::BadKind, false},
        {"3D block in a 2D layer", [](CZrmSpatialLayer& l) { l.AddRecord(99)->m_geometry = ZrmMakePoint3D(1, 2, 3); },
         ZrmResult::BadSize, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path("map.zrb"), old);
        m_prompts.Clear();
        CZrmSpatialFile spatial;
        CZrmAttributeFile attributes;
        BuildMap(spatial, attributes);
        // The second layer is spoiled while the first stays valid, so a file holding only the good
        // part must not replace the old one either.
        c.spoil(*spatial.GetLayer(1));
        EXPECT_EQ(WriteFile(spatial, Path("map.zrb")), c.expected);
        // The old contents must survive a failed write, and the working file must be gone too.
        EXPECT_EQ(ReadBytes(Path("map.zrb")), old);
        EXPECT_FALSE(fs::exists(CZrmBinaryStream::WorkingPath(Path("map.zrb").string())));
        ASSERT_EQ(m_prompts.Shown().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(m_prompts.Shown()[0].text, "this translator do not support 3-dimension (only 2-dim)");
        }
    }
}

TEST_F(ZrmBinaryFileTest, RecordsWithUnusableCoordinatesAreDroppedByPlaceAndIdAndTheRestReads)
{
    const double kInf = std::numeric_limits<double>::infinity();
    // Covers values that are not finite as well as finite ones too large to accept, on both sides
    // of zero.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e300, -2e12}) {
        SCOPED_TRACE(bad);
        CZrmSpatialFile spatial;
        CZrmAttributeFile attributes;
        BuildMap(spatial, attributes);
        // The second record of the first layer gets the bad coordinate in its second part.
        const ZrmGeometry parts[] = {ZrmMakeVertexList2D(std::vector<ZrmVertex2D>{{0, 0}, {5, 5}}),
                                     ZrmMakeVertexList2D(std::vector<ZrmVertex2D>{{6, 6}, {7, bad}})};
        spatial.GetLayer(0)->GetRecord(1)->m_geometry = ZrmMakeMultiLineString2D(parts);
        // The writer accepts such coordinates; it is the reader that drops the record.
        ASSERT_EQ(WriteFile(spatial, Path("map.zrb")), ZrmResult::Done);

        CZrmSpatialFile back;
        // Created before the read so that it collects what the read drops, and anew in each round
        // so that reports do not add up.
        CMXReadReportScope scope;
        ASSERT_EQ(ReadFile(back, Path("map.zrb")), ZrmResult::Done);
        ASSERT_EQ(back.GetLayer(0)->GetRecordCount(), 2);
        // The records after the dropped one move up: id 12 was third and is now at index 1.
        EXPECT_EQ(back.GetLayer(0)->GetRecord(1)->m_nId, 12);
        EXPECT_EQ(back.GetLayer(1)->GetRecordCount(), 3);
        // Places are counted from 1, so the record at index 1 is reported as 2. The assertion also
        // guards the index on the next line.
        ASSERT_EQ(scope.Report().DroppedAt(), std::vector<std::int64_t>{2});
        EXPECT_EQ(scope.Report().DroppedWhy()[0], "ID 11: " + MXDescribeCoordinateFault(MXCheckCoordinate(bad), bad));
    }
}

TEST_F(ZrmBinaryFileTest, HeadersRewrittenAfterStreamedRecordsMatchAWholeWrite)
{
    // Needed only because BuildMap fills both kinds of file.
    CZrmSpatialFile unusedSpatial;
    CZrmAttributeFile source;
    BuildMap(unusedSpatial, source);
    ASSERT_EQ(WriteFile(source, Path("whole.zrn")), ZrmResult::Done);

    // Tables are written with a provisional header, their records one at a time,
    // then the headers are written again in place.
    CZrmAttributeFile streamed;
    streamed.SetMode(ZRM_MODE_WRITE);
    ASSERT_EQ(streamed.Open(Path("streamed.zrn").string()), ZrmResult::Done);
    // No table exists yet, so this header merely reserves its place and carries a count that is
    // corrected at the end.
    ASSERT_EQ(streamed.WriteHeader(false), ZrmResult::Done);
    for (std::int32_t t = 0; t < source.GetTableCount(); ++t) {
        const CZrmAttributeTable* from = source.GetTable(t);
        CZrmAttributeTable* table = streamed.AddTable(from->GetName(), from->GetId());
        for (std::int32_t f = 0; f < from->GetFieldCount(); ++f)
            table->AddField(*from->GetField(f));
        // Written before any record is added, so its record count and data size are provisional.
        ASSERT_EQ(table->WriteHeader(streamed.GetStream(), false), ZrmResult::Done);
        ASSERT_EQ(table->WriteFields(streamed.GetStream()), ZrmResult::Done);
        for (std::int32_t r = 0; r < from->GetRecordCount(); ++r) {
            ZrmAttributeRecord* record = table->AddRecord(from->GetRecord(r)->m_nKey);
            // The offset grows by the width of the current field before f moves on, giving 0, 20
            // and 23 for the road table. Swapping the two steps would add the wrong width and read
            // past the last field.
            for (std::int32_t f = 0, offset = 0; f < from->GetFieldCount();
                 offset += from->GetField(f)->m_nWidth, ++f) {
                std::string value;
                from->GetRecord(r)->GetText(offset, *from->GetField(f), value, 2047);
                // The text passes through its displayed form, so "   1234.50" has to be stored
                // again as "   123450" for the files to match.
                record->SetText(offset, *from->GetField(f), value);
            }
            ASSERT_EQ(record->Write(streamed.GetStream(), table->GetRecordLength()), ZrmResult::Done);
        }
        // The whole table is in memory here, so its own count and size are right.
        table->UpdateDataSize();
        // Rewrites the header in place. Writing has to continue at the end of the file afterwards,
        // because the next table follows there.
        ASSERT_EQ(table->WriteHeader(streamed.GetStream(), true), ZrmResult::Done);
        // Records may go only after the header is rewritten, since their count and size are taken
        // from memory. The table itself stays, as the file header still has to count it.
        while (table->GetRecordCount() > 0) {
            ASSERT_TRUE(table->RemoveRecordAt(0));
        }
    }
    // Comes after the last table so that the final table count replaces the provisional one.
    ASSERT_EQ(streamed.WriteHeader(true), ZrmResult::Done);
    ASSERT_EQ(streamed.CloseStream(), ZrmResult::Done);
    EXPECT_EQ(ReadBytes(Path("streamed.zrn")), ReadBytes(Path("whole.zrn")));
}

TEST_F(ZrmBinaryFileTest, StreamsThatAreNotOpen)
{
    CZrmSpatialFile spatial;
    EXPECT_EQ(spatial.CloseStream(), ZrmResult::NoStream);
    EXPECT_EQ(spatial.WriteAll(), ZrmResult::NoStream);
    EXPECT_EQ(spatial.ReadHeader(), ZrmResult::NoStream);
    EXPECT_EQ(spatial.ReadAll(), ZrmResult::NoStream);
    // The call asks for write mode but returns read mode, so the result is not the mode being set.
    EXPECT_EQ(spatial.SetMode(ZRM_MODE_WRITE), ZRM_MODE_READ);
    // Write mode does not create missing directories, so opening fails.
    EXPECT_EQ(spatial.Open((m_dir / "no" / "such" / "dir.zrb").string()), ZrmResult::NoStream);
    spatial.SetMode(ZRM_MODE_READ);
    EXPECT_EQ(spatial.Open(Path("missing.zrb").string()), ZrmResult::NoStream);
    // The path is kept even though opening failed.
    EXPECT_EQ(spatial.GetPath(), Path("missing.zrb").string());
}

} // namespace
