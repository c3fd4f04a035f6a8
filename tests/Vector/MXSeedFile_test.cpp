/*
 * Checks reading and writing of seed files by comparing what an engine holds and writes with bytes
 * the tests put together themselves. SeedFixture holds one small data set, WriteGolden turns it
 * into the bytes of a chosen version, and ReadSeedBytes and WriteSeedBytes pass bytes through an
 * engine in memory. BuildEveryKind makes a larger data set for comparing reading in blocks with
 * reading record by record, and BlockReadingScope switches between the two. Refused input must
 * leave an engine unchanged, so those tests write it out before and after. The SeedFolder tests
 * work on real files: templates, saves, expected memory and refusal messages.
 */
#include "EngineTestSupport.h"
#include "RecordTestUtil.h"

#include "Platform/Encoding.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXReplacingFile.h"
#include "Vector/Engine/MXSeedEntityBlocks.h"
#include "Vector/Engine/MXSeedReadFault.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Offset of the visibility field in a system layer record (absent before version 2.1).
constexpr std::size_t kVisibilityOffset = 2 + 2 + 16 + 1 + 48;

// The objects of one data set, written into seed files of every version by the test's
// own writer below:
//   user layer 0 "default": system layers 0 "0" (point id 0, line id 7, text id 3) and
//                           3 "road" (switched off; placed symbol id 2)
//   user layer 2 "water":   system layer 1 "river" (polygon id 5)
//   symbol 4 "well"; text styles 0 "Title" and 6 "Small"; user line style 5 "dash".
struct SeedFixture
{
    // Sets ids, layer numbers and rectangles by hand, because no engine is involved that could
    // assign them. The rectangles come last: they depend on the vertices, the text style and the
    // symbol being complete.
    SeedFixture()
    {
        group0.m_nLayerId = 0;
        group0.SetName("default");
        group2.m_nLayerId = 2;
        group2.SetName("water");
        // The polygon in this group's layer reaches to (8, 6), so this rectangle is not the union
        // of what the group holds. It differs from the default one, which lets the template test
        // see that LoadSeedFile resets it.
        group2.m_mxMBR = CMXMBR(0.0, 0.0, 1.0, 1.0);
        SetLayer(layer0, 0, 0, "0");
        SetLayer(road, 3, 0, "road");
        road.m_bOn = 0;
        SetLayer(river, 1, 2, "river");

        symbol.m_nSymbolId = 4;
        symbol.SetName("well");
        symbol.m_vtOrigin = CMXVertex(0.0, 0.0, 0.0);
        auto* mark = new CMXPoint;
        mark->m_vtPoint = CMXVertex(1.0, 1.0, 0.0);
        symbol.AddEntity(mark);

        SetStyle(title, 0, "Title", "굴림", 2.0, 3.0);
        SetStyle(small, 6, "Small", "돋움체", 1.0, 1.0);

        dash.m_nLineStyleId = 5;
        dash.SetName("dash");
        auto* stroke = new CMXLineStyleDash;
        stroke->m_pdDashes = {4.0, -2.0};
        dash.AddElement(stroke);

        // Id 0 is a valid entity id here, and the ids 0, 7, 3, 2 and 5 are out of order over the
        // layers. The highest is 7, from which the golden test expects the next id to be 8.
        point.m_nId = 0;
        point.m_vtPoint = CMXVertex(10.0, 20.0, 0.0);
        line.m_nId = 7;
        line.AddVertex(0.0, 0.0, 0.0);
        line.AddVertex(30.0, 40.0, 0.0);
        line.m_nLineType = 3;
        text.m_nId = 3;
        text.m_nTextStyleId = 0;
        text.SetText("KR");
        text.m_vtInsertion = CMXVertex(5.0, 5.0, 0.0);
        placed.m_nId = 2;
        placed.m_nLayerId = 3;
        placed.m_nSymbolId = 4;
        placed.m_vtInsertion = CMXVertex(50.0, 50.0, 0.0);
        polygon.m_nId = 5;
        polygon.m_nLayerId = 1;
        auto ring = std::make_unique<CMXVertexList>();
        // The ring is closed: its fourth vertex repeats the first, so the outline is a triangle
        // with the corners (0, 0), (8, 0) and (8, 6).
        for (auto [x, y] : {std::pair{0.0, 0.0}, {8.0, 0.0}, {8.0, 6.0}, {0.0, 0.0}})
            ring->AddXYZ(x, y, 0.0);
        polygon.m_ringList.push_back(std::move(ring));

        // Rectangles as a reader computes them, so that a read-back data set writes the
        // same bytes.
        for (CMXEntity* entity :
             {static_cast<CMXEntity*>(&point), static_cast<CMXEntity*>(&line), static_cast<CMXEntity*>(&polygon)})
            entity->UpdateMBR();
        // A text needs its style and a placed symbol its symbol to work out a rectangle, so these
        // two are updated apart from the loop above. Both must be done before the layer rectangles
        // are put together from them.
        text.UpdateMBR(&title);
        placed.UpdateMBR(symbol);
        for (CMXEntity* entity : Entities(layer0))
            layer0.m_mxMBR.Union(entity->m_mxMBR);
        // This layer and the next hold one entity each, so the entity's rectangle is already that
        // of the layer and no union is needed.
        road.m_mxMBR = placed.m_mxMBR;
        river.m_mxMBR = polygon.m_mxMBR;
    }

    // Ties the layer to its user layer by number only. The pointer m_pUserLayer is not set here;
    // the golden test checks that reading sets it from the number.
    static void SetLayer(CMXSystemLayer& layer, short nId, short nGroup, const char* pszName)
    {
        layer.m_nLayerId = nId;
        layer.m_nUserLayerId = nGroup;
        layer.SetName(pszName);
    }
    static void SetStyle(CMXTextStyle& style, short nId, const char* pszName, const char* pszFont, double dWidth,
                         double dHeight)
    {
        style.m_nTextStyleId = nId;
        style.SetStyleName(pszName);
        style.SetFontName(pszFont);
        style.m_dWidth = dWidth;
        style.m_dHeight = dHeight;
    }
    // Tells the layers apart by address, so it must be given the fixture's own layer0, road or
    // river. A copy of one of them would fall through to the polygon. The pointers lead into the
    // fixture and last no longer than it does, and their order is the order in which WriteGolden
    // writes the entities.
    std::vector<CMXEntity*> Entities(const CMXSystemLayer& layer)
    {
        if (&layer == &layer0)
            return {&point, &line, &text};
        if (&layer == &road)
            return {&placed};
        return {&polygon};
    }

    CMXUserLayer group0, group2;
    CMXSystemLayer layer0, road, river;
    CMXSymbol symbol;
    CMXTextStyle title, small;
    CMXUserLineStyle dash;
    CMXPoint point;
    CMXLine line;
    CMXText text;
    CMXSymbolEntity placed;
    CMXPolygon polygon;
};

// The offsets belong to these bytes alone. Versions differ in the length of the layer, text style
// and line style records, so the entity section starts elsewhere in each of them.
struct GoldenSeed
{
    std::string bytes;
    std::size_t nUserLayerCount = 0; // offset of the user layer count
    std::size_t nEntities = 0;       // offset of the entity section
};

// The index is the minor version, so nMinor must be from 0 to 5. Entry 4 is only a gap filler:
// WriteGolden copies 19 bytes from the text, which the other five entries have and the empty one
// has not.
const char* IdentifierOf(int nMinor)
{
    static const char* const kTexts[] = {
        "Mirox v2.0 KVS File", "Mirox v2.1 KVS File", "Mirox v2.2 KVS File", "Mirox v2.3 KVS File", "",
        "Pelinor v2.5 ZRD___"};
    return kTexts[nMinor];
}

// The seed file of the fixture in the version 2.<minor>, field by field. Version 2.5
// holds the flagged text style layout and strokes as doubles.
GoldenSeed WriteGolden(SeedFixture& f, int nMinor)
{
    // Sections are laid out here by hand, but layers, symbols, entities and most styles go through
    // their own Write methods. A change to one of those methods therefore changes the golden bytes
    // as well, while a change to the order of sections has to be made here.
    CMXRecordWriter w;
    GoldenSeed golden;
    w.WriteBytes(IdentifierOf(nMinor), 19);
    // The zero after the 19 characters brings the identifier to 20 bytes. The header record
    // follows at offset 20, the offset the refusal test looks for when a file is cut in the
    // header.
    w.WriteByte(0);

    w.WriteMBR(CMXMBR(0.0, 0.0, 100.0, 50.0));
    w.WriteUInt32(0xFF);
    w.WriteInt16(3); // active layer
    w.WriteInt32(2); // line type
    w.WriteInt32(4); // line width
    w.WriteInt16(7); // reserved
    w.WriteOptionalCountedString("store.mdb;Driver");

    // Writes the layer into a writer of its own first, so that kVisibilityOffset counts from the
    // start of the record and not of the file. For version 2.0 the four bytes at offset 69 are
    // then cut out, which is why the road layer, switched off in the fixture, reads back as
    // switched on.
    auto writeLayer = [&](const CMXSystemLayer& layer) {
        CMXRecordWriter record;
        layer.Write(record);
        std::string bytes = record.Bytes();
        if (nMinor == 0)
            bytes.erase(kVisibilityOffset, 4);
        w.WriteBytes(bytes.data(), bytes.size());
    };
    // Taken before the count is written, so the offset points at the count itself and a test can
    // overwrite exactly those four bytes.
    golden.nUserLayerCount = w.Bytes().size();
    w.WriteInt32(2);
    f.group0.Write(w);
    // Each user layer record is followed at once by the number of its system layers and by their
    // records: two for the first group, one for the second. The number must match the writeLayer
    // calls below it, or the reader gets out of step.
    w.WriteInt32(2);
    writeLayer(f.layer0);
    writeLayer(f.road);
    f.group2.Write(w);
    w.WriteInt32(1);
    writeLayer(f.river);

    w.WriteInt32(1);
    f.symbol.Write(w);

    w.WriteInt32(2);
    // Three layouts of the same style: WriteOld up to 2.2, Write for 2.3, and the fields by hand
    // for 2.5. The last puts a flag byte between the height and the names, and the tests expect it
    // back as m_byFlag 1.
    for (const CMXTextStyle* style : {&f.title, &f.small}) {
        if (nMinor <= 2) {
            style->WriteOld(w);
        } else if (nMinor == 3) {
            style->Write(w);
        } else {
            w.WriteInt16(style->m_nTextStyleId);
            w.WriteDouble(style->m_dWidth);
            w.WriteDouble(style->m_dHeight);
            w.WriteByte(1); // flag: wider text boxes
            w.WriteCountedString(style->m_pszStyleName);
            w.WriteCountedString(style->m_pszFontName);
        }
    }

    // Versions 2.0 and 2.1 have no section for user line styles at all, not even a count of zero.
    // Writing a count there would shift the entity section by four bytes.
    if (nMinor >= 2) {
        w.WriteInt32(1);
        if (nMinor == 5) {
            w.WriteInt16(5);
            w.WriteVertex(CMXVertex(0.0, 0.0, 0.0));
            w.WriteDouble(10.0);
            w.WriteOptionalCountedString("dash");
            w.WriteOptionalCountedString("");
            w.WriteInt32(1);
            w.WriteInt16(MX_ELEMENT_STROKE);
            w.WriteDouble(0.0);
            w.WriteDouble(0.0);
            w.WriteInt32(0);
            w.WriteMBR(CMXMBR());
            w.WriteOptionalCountedString("");
            w.WriteUInt16(2);
            // The first stroke is 4.5 here but 4.0 in the fixture, so the tests can tell that this
            // hand-written record was read as doubles. The count above covers 4.5 and -2.0 only;
            // the 0.0 after them belongs to the record but is not a stroke.
            w.WriteDouble(4.5);
            w.WriteDouble(-2.0);
            w.WriteDouble(0.0);
        } else {
            f.dash.Write(w);
        }
    }

    // Entities come after all the other sections, as one count and its records for each system
    // layer. No layer number is written beside a count, so this loop must follow the order of the
    // layer records above: layer0, road, river.
    golden.nEntities = w.Bytes().size();
    for (const CMXSystemLayer* layer : {&f.layer0, &f.road, &f.river}) {
        const std::vector<CMXEntity*> entities = f.Entities(*layer);
        w.WriteInt32(static_cast<std::int32_t>(entities.size()));
        for (const CMXEntity* entity : entities)
            entity->Write(w);
    }
    golden.bytes = w.Bytes();
    return golden;
}

// Returns the engine's result and, when the read succeeded, also checks that no byte was left
// over. A reader that skipped or misjudged a section would otherwise pass unnoticed. After a
// failure the position is not looked at, so tests of damaged input can use this too.
int ReadSeedBytes(CMXVectorEngine& engine, const std::string& bytes)
{
    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    const int nResult = engine.ReadSeed(reader);
    if (nResult == MX_RESULT_SUCCESS) {
        EXPECT_EQ(reader.GetRemains(), 0u);
    }
    return nResult;
}

// Writing is not without effect on the engine: it clears m_bModified, and with MX_SEED_VERSION_OLD
// it resets line types the old version cannot hold. A test that needs the earlier state must look
// at it before calling this.
std::string WriteSeedBytes(CMXVectorEngine& engine, short nSelector)
{
    CMXRecordWriter writer;
    EXPECT_EQ(engine.WriteSeed(writer, nSelector), MX_RESULT_SUCCESS);
    return writer.Bytes();
}

// Reads in binary and to the end. A file that cannot be opened gives an empty string, so a
// comparison with known contents fails and nothing is thrown.
std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream is a temporary that ends with the statement, so it
// is closed before the function returns and the bytes can be read back at once.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for each test, removed afterwards.
class SeedFolder : public ::testing::Test
{
protected:
    // The process id and the test name keep tests that run side by side in separate folders. The
    // folder is removed before it is created, because an earlier process with the same id may have
    // left one behind.
    SeedFolder()
    {
        m_dir =
            fs::temp_directory_path() / ("kartovia_seed_" + std::to_string(::getpid()) + "_" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~SeedFolder() override { fs::remove_all(m_dir); }
    // Gives bare file names in the order of the directory iterator, which is unspecified. A
    // comparison with a fixed list is therefore only sound for a single file, or after sorting.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path m_dir;
};

// Takes the steps of a save in order: open, write the seed, commit. If opening or writing fails it
// returns before Commit, and the tests expect the file at the path to keep its old contents in
// that case.
bool SaveSeed(CMXVectorEngine& engine, const fs::path& path, short nSelector)
{
    CMXReplacingFile file;
    if (!file.Open(path.string()) || engine.WriteSeed(file.Writer(), nSelector) != MX_RESULT_SUCCESS)
        return false;
    return file.Commit();
}

// The trailer's part of a whole seed file: references, data-set count, active path and
// the priority record.
std::string TrailerBytes(const std::vector<std::int32_t>& priority)
{
    // Numbers go in unchecked and in the given order, so a test can store duplicates and layers
    // that do not exist. For {1, 1, 9} the record is the count 3 followed by 1, 1 and 9.
    CMXRecordWriter w;
    w.WriteInt32(1);
    w.WriteCountedString("other.kvs");
    w.WriteByte(1);
    w.WriteInt32(2);
    w.WriteCountedString("main.kvs");
    w.WriteInt32(static_cast<std::int32_t>(priority.size()));
    for (std::int32_t n : priority)
        w.WriteInt32(n);
    return w.Bytes();
}

std::vector<short> Priority(const CMXVectorEngine& engine)
{
    return {engine.m_mxPriorityList.begin(), engine.m_mxPriorityList.end()};
}

// Entity sections read with these settings until the scope ends.
class BlockReadingScope
{
public:
    // The old settings are saved in the initializer list, before the body replaces them. With
    // nSmallestSection left at 0 even a tiny section is read in blocks; the largest std::size_t
    // turns block reading off for the sections used here.
    BlockReadingScope(std::size_t nBlockBytes, int nThreads, std::size_t nSmallestSection = 0)
        : m_saved(MXGetSeedBlockReading())
    {
        MXSeedBlockReading settings;
        settings.nBlockBytes = nBlockBytes;
        settings.nThreads = nThreads;
        settings.nSmallestSection = nSmallestSection;
        MXSetSeedBlockReading(settings);
    }
    ~BlockReadingScope() { MXSetSeedBlockReading(m_saved); }
    // A copy would put the saved settings back when it ended, while the original scope was still
    // meant to hold.
    BlockReadingScope(const BlockReadingScope&) = delete;
    BlockReadingScope& operator=(const BlockReadingScope&) = delete;

private:
    MXSeedBlockReading m_saved;
};

// A data set with entities of every type over four system layers (one of them empty),
// in records from 50 bytes to about 11 KB. Among them are placed symbols whose symbol
// is missing, texts whose style is missing and polygons without rings.
void BuildEveryKind(CMXVectorEngine& engine)
{
    // The symbol and the styles are added to the engine first, because the entities below take
    // over their numbers. Those numbers are read only after the Add calls.
    auto* symbol = new CMXSymbol;
    symbol->SetName("well");
    auto* mark = new CMXPoint;
    mark->m_vtPoint = CMXVertex(1.0, 2.0, 0.0);
    mark->UpdateMBR();
    symbol->AddEntity(mark);
    engine.AddSymbol(symbol);
    auto* style = new CMXTextStyle;
    style->SetStyleName("Title");
    style->SetFontName("굴림체");
    style->m_dWidth = 2.0;
    style->m_dHeight = 3.0;
    engine.AddTextStyle(style);
    auto* lineStyle = new CMXUserLineStyle;
    lineStyle->SetName("dash");
    engine.AddUserLineStyle(lineStyle);

    CMXUserLayer* first = AddGroup(engine, "g0");
    CMXUserLayer* second = AddGroup(engine, "g1");
    CMXSystemLayer* layers[] = {AddLayer(engine, *first, "a"), AddLayer(engine, *first, "b"),
                                AddLayer(engine, *second, "c")};
    // This layer stays out of the array above, so no entity is ever put in it and the entity
    // section gets a count of 0 at its end.
    AddLayer(engine, *second, "empty");
    // Appends nCount vertices whose place depends on nSeed, so that different entities get
    // different coordinates. Vertices 0, 3, 6 and so on lie at height 12.5 and the others at 0.
    const auto vertices = [](CMXVertexList& list, int nCount, int nSeed) {
        for (int v = 0; v < nCount; ++v)
            list.AddXYZ(1000.0 + nSeed * 3.5 + v, 2000.0 - v * 0.75 + nSeed, v % 3 ? 0.0 : 12.5);
    };
    // The remainder by 9 picks the type, which gives 20 entities of each. The values derived from
    // i are fixed, so every run builds the same data set and the counts expected in the tests can
    // be worked out by hand.
    for (int i = 0; i < 180; ++i) {
        std::unique_ptr<CMXEntity> entity;
        const double x = 500.0 + i * 7.25;
        const double y = 900.0 - i * 1.5;
        switch (i % 9) {
        case 0: {
            auto point = std::make_unique<CMXPoint>();
            point->m_vtPoint = CMXVertex(x, y, i);
            entity = std::move(point);
            break;
        }
        case 1: {
            auto line = std::make_unique<CMXLine>();
            // Entity 37 is the long one: 450 vertices of three doubles are 10800 bytes, more than
            // twice the 4096-byte block used in the tests. The other lines have between 1 vertex
            // (entity 163, as 1141 % 60 = 1) and 58.
            vertices(line->m_mxVertices, i == 37 ? 450 : (i * 7) % 60, i);
            line->m_dLength = 1.5 * i; // recomputed on reading
            entity = std::move(line);
            break;
        }
        case 2: {
            auto polygon = std::make_unique<CMXPolygon>();
            // The number of rings is i % 4, so the polygons 20, 56, 92, 128 and 164 get none.
            // These are the 5 ringless ones that a read drops.
            for (int r = 0; r < i % 4; ++r) {
                auto ring = std::make_unique<CMXVertexList>();
                vertices(*ring, i == 74 ? 120 : 4 + (i + r) % 30, i + r);
                polygon->m_ringList.push_back(std::move(ring));
            }
            entity = std::move(polygon);
            break;
        }
        case 3: {
            auto placed = std::make_unique<CMXSymbolEntity>();
            // An even i gets symbol 99, which does not exist. Of the 20 placed symbols these are
            // 12, 30, 48 and so on up to 174, the 10 that a read drops.
            placed->m_nSymbolId = i % 2 ? symbol->m_nSymbolId : 99;
            placed->m_vtInsertion = CMXVertex(x, y, 0.0);
            placed->m_dScaleX = 1.0 + i % 3;
            entity = std::move(placed);
            break;
        }
        case 4: {
            auto text = std::make_unique<CMXText>();
            // An even i gets the missing style 55. Unlike a placed symbol without its symbol, such
            // a text is kept by the read, so it does not lower the expected entity count.
            text->m_nTextStyleId = static_cast<std::int16_t>(i % 2 ? style->m_nTextStyleId : 55);
            text->m_vtInsertion = CMXVertex(x, y, 0.0);
            text->m_nAngle = i;
            std::string words;
            for (int w = 0; w < i % 6; ++w)
                words += "지도 ";
            text->SetText(words.c_str());
            text->m_mxMBR = CMXMBR(x, y, x + 1.0, y + 1.0); // kept when the style is missing
            entity = std::move(text);
            break;
        }
        case 5: {
            auto circle = std::make_unique<CMXCircle>();
            circle->m_dRadius = 2.0 + i;
            circle->m_vtCentre = CMXVertex(x, y, 0.0);
            entity = std::move(circle);
            break;
        }
        case 6: {
            auto ellipse = std::make_unique<CMXEllipse>();
            ellipse->m_dRadiusX = 3.0;
            ellipse->m_dRadiusY = 1.0 + i % 5;
            ellipse->m_nRotation = i;
            ellipse->m_vtCentre = CMXVertex(x, y, 0.0);
            entity = std::move(ellipse);
            break;
        }
        case 7: {
            auto arc = std::make_unique<CMXArc>();
            arc->m_dRadiusX = 4.0;
            arc->m_dRadiusY = 2.0;
            arc->m_nStartAngle = i;
            // The end angle falls as the start angle rises: entity 7 runs from 7 to 263, entity
            // 178 from 178 to 92. Both orders of the two angles are thus among the arcs.
            arc->m_nEndAngle = 270 - i;
            arc->m_vtCentre = CMXVertex(x, y, 0.0);
            entity = std::move(arc);
            break;
        }
        default: {
            auto styled = std::make_unique<CMXUserStyleLine>();
            styled->m_nLineStyleId = lineStyle->m_nLineStyleId;
            styled->m_vtPoint = CMXVertex(x, y, 0.0);
            vertices(styled->m_mxVertices, 2 + i % 40, i);
            entity = std::move(styled);
            break;
        }
        }
        // Five entities in a row go to the same layer, then the next layer takes over: 0 to 4 to
        // the first, 5 to 9 to the second, 10 to 14 to the third, 15 to 19 to the first again.
        CMXSystemLayer* layer = layers[(i / 5) % 3];
        // Since 37 and 500 have no common factor, the 180 ids are distinct, but they do not rise
        // steadily: entity 13 gets 1481 and entity 14 gets 1018. A read that relied on ascending
        // ids would show up.
        entity->m_nId = 1000 + (i * 37) % 500;
        entity->m_nLayerId = layer->m_nLayerId;
        entity->m_crLineColor = static_cast<std::uint32_t>(i * 0x010203);
        entity->m_strUFID = "UF" + std::to_string(i);
        // The entity is linked into the layer's list directly and not through engine.AddEntity,
        // which keeps the id chosen above. release() gives up the pointer, because the unique_ptr
        // would otherwise delete an entity that is still in the list.
        layer->m_mxEntityList.AddTail(entity.release());
    }
}

// What a read makes of the data set beyond the bytes it writes: the layers' rectangles
// as the read computed them, and where each entity belongs.
std::string ReadState(const CMXVectorEngine& engine)
{
    // Begins with the id counter, then adds a line for each system layer with its name, entity
    // count and rectangle. Two reads are compared by comparing these strings; std::to_string gives
    // six decimals, so finer differences in a rectangle do not show.
    std::string state = "next " + std::to_string(engine.m_nNextEntityId) + "\n";
    for (const CMXUserLayer* userLayer : engine.m_mxUserLayerList) {
        for (const CMXSystemLayer* layer : userLayer->m_mxSystemLayerList) {
            const CMXMBR& box = layer->m_mxMBR;
            state += layer->m_pszName + " " + std::to_string(layer->m_mxEntityList.GetCount());
            for (double value :
                 {box.m_vtMin.x, box.m_vtMin.y, box.m_vtMin.z, box.m_vtMax.x, box.m_vtMax.y, box.m_vtMax.z})
                state += " " + std::to_string(value);
            state += "\n";
            for (const CMXEntity* entity : layer->m_mxEntityList) {
                // Pointers differ from one engine to the next and so cannot go into the string.
                // They are checked here against the engine itself: the layer that lists the entity
                // and, for a text, the style its number finds.
                EXPECT_EQ(entity->m_pSystemLayer, layer);
                if (entity->GetType() == MX_ENTITY_TEXT) {
                    const auto* text = static_cast<const CMXText*>(entity);
                    EXPECT_EQ(text->m_pTextStyle, engine.FindTextStyleById(text->m_nTextStyleId));
                }
            }
        }
    }
    return state;
}

// Reads the fixture's data set from each known version into a fresh engine. What is expected
// depends on the version in a few places only: visibility, style flag, line styles and stroke
// values.
TEST(SeedFile, GoldenFileOfEveryVersionReads)
{
    for (int nMinor : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(nMinor);
        SeedFixture fixture;
        const GoldenSeed golden = WriteGolden(fixture, nMinor);
        CMXVectorEngine engine;
        ASSERT_EQ(ReadSeedBytes(engine, golden.bytes), MX_RESULT_SUCCESS);

        EXPECT_EQ(engine.m_nVersionMajor, 2);
        EXPECT_EQ(engine.m_nVersionMinor, nMinor);
        EXPECT_EQ(engine.m_nActiveLayerId, 3);
        EXPECT_EQ(engine.m_nLineWidth, 4);
        EXPECT_EQ(engine.m_nReserved, 7);
        EXPECT_EQ(engine.m_pszDescription, "store.mdb;Driver");
        EXPECT_EQ(engine.m_crFillColor, 0x7D7D7Du); // not stored
        EXPECT_EQ(engine.m_mxMBR.GetRelation(CMXMBR(0.0, 0.0, 100.0, 50.0)), MX_MBR_EQUAL);

        ASSERT_EQ(engine.m_mxUserLayerList.GetCount(), 2);
        const CMXSystemLayer* road = engine.FindSystemLayerById(3);
        ASSERT_NE(road, nullptr);
        EXPECT_EQ(road->m_pUserLayer, engine.FindUserLayerById(0));
        EXPECT_EQ(road->m_bOn, nMinor == 0 ? 1 : 0); // 2.0 has no visibility field
        EXPECT_TRUE(engine.m_mxPriorityList.GetCount() == 0);

        ASSERT_EQ(engine.m_mxTextStyleList.GetCount(), 2);
        const CMXTextStyle* title = engine.FindTextStyleById(0);
        EXPECT_EQ(title->m_pszFontName, "굴림");
        EXPECT_EQ(title->m_dHeight, 3.0);
        EXPECT_EQ(title->m_byFlag, nMinor == 5 ? 1 : 0);

        EXPECT_EQ(engine.m_mxUserLineStyleList.GetCount(), nMinor >= 2 ? 1 : 0);
        if (nMinor >= 2) {
            const auto* stroke =
                static_cast<const CMXLineStyleDash*>(engine.FindUserLineStyleById(5)->m_mxElementList.GetAt(0));
            EXPECT_EQ(stroke->m_pdDashes, (std::vector<double>{nMinor == 5 ? 4.5 : 4.0, -2.0}));
        }

        EXPECT_EQ(engine.GetEntityCount(), 5);
        const auto* text = static_cast<const CMXText*>(engine.FindEntityById(3));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->m_pTextStyle, title);
        EXPECT_EQ(engine.FindEntityById(5)->m_pSystemLayer, engine.FindSystemLayerById(1));

        // Counters: one above the highest number read.
        EXPECT_EQ(engine.m_nNextEntityId, 8u);
        // The user layers are 0 and 2, so the next number is 3 and not the count of layers, which
        // would give 2 and clash with an existing layer. The other counters follow the same rule.
        EXPECT_EQ(engine.m_nNextUserLayerId, 3);
        EXPECT_EQ(engine.m_nNextSystemLayerId, 4);
        EXPECT_EQ(engine.m_nNextSymbolId, 5);
        EXPECT_EQ(engine.m_nNextTextStyleId, 7);
        // Line style 5 in the file moves the counter to 6. Before version 2.2 there is no style to
        // read, and the counter keeps the 5 that it has in a new engine.
        EXPECT_EQ(engine.m_nNextLineStyleId, nMinor >= 2 ? 6 : 5);
    }
}

TEST(SeedFile, WriterProducesTheGoldenBytesOfBothVersions)
{
    // Only 2.3 and 2.1 are written, each chosen by a selector and not by its version number. The
    // modified flag is set before writing so that the check after it proves that WriteSeed cleared
    // it.
    for (auto [nMinor, nSelector] : {std::pair{3, MX_SEED_VERSION_CURRENT}, {1, MX_SEED_VERSION_OLD}}) {
        SCOPED_TRACE(nMinor);
        SeedFixture fixture;
        const std::string golden = WriteGolden(fixture, nMinor).bytes;
        CMXVectorEngine engine;
        ASSERT_EQ(ReadSeedBytes(engine, golden), MX_RESULT_SUCCESS);
        engine.m_bModified = 1;
        EXPECT_EQ(Hex(WriteSeedBytes(engine, static_cast<short>(nSelector))), Hex(golden));
        EXPECT_EQ(engine.m_bModified, 0);
    }
}

// Names and texts whose bytes do not convert from the code page are read and saved
// byte for byte.
TEST(SeedFile, BytesThatDoNotConvertSurviveAReadAndASave)
{
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"0x80", "a\x80z"},
        {"a lead byte without its trail", "\xB0\xA1\xB5"},
        {"FF FE", "\xFF\xFE"},
        {"UTF-8 bytes", "\xEA\xB0\x80\xEB\x8F\x84"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeedFixture fixture;
        // The converted text must keep enough of bytes that have no character to bring them back
        // on writing. The suffixes 1, 2 and 3 tell the four places apart where the text is used:
        // user layer, system layer, symbol and text entity.
        const std::string text = CMXEncoding::FromCp949(c.bytes);
        fixture.group2.SetName(text.c_str());
        fixture.river.SetName((text + "1").c_str());
        fixture.symbol.SetName((text + "2").c_str());
        fixture.text.SetText((text + "3").c_str());
        // The rectangles as a reader computes them for the new text.
        fixture.text.UpdateMBR(&fixture.title);
        // The rectangle has to start out empty again. Union only makes it larger, so the extent of
        // the former text would stay in it and the golden bytes would differ from those a reader's
        // computed rectangle gives.
        fixture.layer0.m_mxMBR = CMXMBR();
        for (CMXEntity* entity : fixture.Entities(fixture.layer0))
            fixture.layer0.m_mxMBR.Union(entity->m_mxMBR);
        // The golden bytes are searched for the raw bytes before they are used. Without that check
        // the final comparison could succeed even if the conversion had replaced the bytes on both
        // sides.
        const std::string golden = WriteGolden(fixture, 3).bytes;
        for (const char* suffix : {"", "1", "2", "3"})
            EXPECT_NE(golden.find(c.bytes + suffix), std::string::npos) << suffix;
        CMXVectorEngine engine;
        ASSERT_EQ(ReadSeedBytes(engine, golden), MX_RESULT_SUCCESS);
        EXPECT_EQ(Hex(WriteSeedBytes(engine, MX_SEED_VERSION_CURRENT)), Hex(golden));
    }
}

TEST(SeedFile, OldVersionDropsUserLineTypes)
{
    SeedFixture fixture;
    CMXVectorEngine engine;
    ASSERT_EQ(ReadSeedBytes(engine, WriteGolden(fixture, 3).bytes), MX_RESULT_SUCCESS);
    // Type 5 must become 0 in the old version, while type 4 may stay. The reset happens in the
    // engine that is being written as well as in the file, as the two checks after the write show.
    engine.FindEntityById(7)->m_nLineType = 5;
    engine.FindEntityById(0)->m_nLineType = 4;
    const std::string bytes = WriteSeedBytes(engine, MX_SEED_VERSION_OLD);
    EXPECT_EQ(engine.FindEntityById(7)->m_nLineType, 0);
    EXPECT_EQ(engine.FindEntityById(0)->m_nLineType, 4);

    CMXVectorEngine back;
    ASSERT_EQ(ReadSeedBytes(back, bytes), MX_RESULT_SUCCESS);
    EXPECT_EQ(back.FindEntityById(7)->m_nLineType, 0);
    EXPECT_EQ(back.m_mxUserLineStyleList.GetCount(), 0);
    // Write, read and write again gives the same bytes.
    EXPECT_EQ(Hex(WriteSeedBytes(back, MX_SEED_VERSION_OLD)), Hex(bytes));

    // Neither selector constant is 2. An unknown selector must fail before the first byte goes to
    // the writer, so that a caller cannot end up with part of a file.
    CMXRecordWriter unused;
    EXPECT_EQ(engine.WriteSeed(unused, 2), MX_RESULT_FAILURE);
    EXPECT_TRUE(unused.Bytes().empty());
}

TEST(SeedFile, CountersOnlyGrow)
{
    SeedFixture fixture;
    CMXVectorEngine engine;
    // The counters start above every number in the file. Reading takes the higher of the counter
    // and the highest number read and goes one beyond it, once for each counter: 100 against
    // entity id 7 gives 101, and 10 against user layer 2 gives 11.
    engine.m_nNextEntityId = 100;
    engine.m_nNextUserLayerId = 10;
    engine.m_nNextLineStyleId = 50;
    ASSERT_EQ(ReadSeedBytes(engine, WriteGolden(fixture, 3).bytes), MX_RESULT_SUCCESS);
    EXPECT_EQ(engine.m_nNextEntityId, 101u);
    EXPECT_EQ(engine.m_nNextUserLayerId, 11);
    EXPECT_EQ(engine.m_nNextLineStyleId, 51);

    // A file without layers or entities leaves the counters where they are.
    CMXVectorEngine empty;
    CMXVectorEngine target;
    target.m_nNextSystemLayerId = 4;
    ASSERT_EQ(ReadSeedBytes(target, WriteSeedBytes(empty, MX_SEED_VERSION_CURRENT)), MX_RESULT_SUCCESS);
    EXPECT_EQ(target.m_nNextSystemLayerId, 4);
    EXPECT_EQ(target.m_nNextUserLayerId, 0);
    EXPECT_EQ(target.m_nNextEntityId, 0u);
}

TEST(SeedFile, SaveAndReopenKeepEveryEntityIdWithItsGapsAndTheNextId)
{
    // Ids as edits leave them: one deleted, one added after it, the attribute rows keyed
    // by them in the store beside the file.
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "a");
    std::vector<CMXEntity*> points;
    for (int i = 0; i < 4; ++i) {
        points.push_back(MakePoint(layer->m_nLayerId, i, i));
        ASSERT_EQ(engine.AddEntity(points.back()), MX_RESULT_SUCCESS);
    }
    ASSERT_EQ(engine.RemoveEntity(points[1]), MX_RESULT_SUCCESS);
    // RemoveEntity only unlinks the point, so the test has to delete it. The point added next gets
    // id 4 and not the free id 1; reusing it would tie the new point to rows kept under the
    // deleted one.
    delete points[1];
    ASSERT_EQ(engine.AddEntity(MakePoint(layer->m_nLayerId, 9, 9)), MX_RESULT_SUCCESS);
    const auto ids = [](const CMXVectorEngine& dataSet) {
        std::vector<std::pair<int, double>> all;
        for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
            for (const CMXSystemLayer* each : group->m_mxSystemLayerList)
                for (const CMXEntity* entity : each->m_mxEntityList)
                    all.emplace_back(entity->m_nId, static_cast<const CMXPoint*>(entity)->m_vtPoint.x);
        return all;
    };
    ASSERT_EQ(ids(engine), (std::vector<std::pair<int, double>>{{0, 0}, {2, 2}, {3, 3}, {4, 9}}));

    CMXVectorEngine back;
    ASSERT_EQ(ReadSeedBytes(back, WriteSeedBytes(engine, MX_SEED_VERSION_CURRENT)), MX_RESULT_SUCCESS);
    EXPECT_EQ(ids(back), ids(engine));
    EXPECT_EQ(back.m_nNextEntityId, engine.m_nNextEntityId);
}

TEST(SeedFile, PlacedSymbolWithoutSymbolAndPolygonWithoutRingsAreDropped)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "a");
    auto* orphan = new CMXSymbolEntity;
    orphan->m_nId = 40;
    orphan->m_nSymbolId = 9;
    // Far away from the point at (1, 1), so the layer's rectangle would show it if a dropped
    // entity were still counted in. The check at the end expects the rectangle of the point alone.
    orphan->m_vtInsertion = CMXVertex(500.0, 500.0, 0.0);
    auto* hollow = new CMXPolygon;
    hollow->m_nId = 41;
    layer->m_mxEntityList.AddTail(orphan);
    layer->m_mxEntityList.AddTail(hollow);
    layer->m_mxEntityList.AddTail(MakePoint(layer->m_nLayerId, 1.0, 1.0));

    CMXVectorEngine back;
    ASSERT_EQ(ReadSeedBytes(back, WriteSeedBytes(engine, MX_SEED_VERSION_CURRENT)), MX_RESULT_SUCCESS);
    EXPECT_EQ(back.GetEntityCount(), 1);
    EXPECT_EQ(back.m_nNextEntityId, 1u); // the dropped ids do not count
    EXPECT_EQ(back.FindSystemLayerById(0)->m_mxMBR.GetRelation(CMXMBR(1.0, 1.0, 1.0, 1.0)), MX_MBR_EQUAL);
}

// A symbol record that stops at an entity of a type no reader knows keeps the entities
// before it; the file reads on from that record (here the next symbol, numbered 12).
TEST(SeedFile, SymbolStoppedByAnUnknownEntityTypeKeepsTheEntitiesBeforeIt)
{
    SeedFixture fixture;
    std::string bytes = WriteGolden(fixture, 3).bytes;
    CMXRecordWriter well;
    fixture.symbol.Write(well);
    CMXSymbol twelve;
    twelve.m_nSymbolId = 12;
    twelve.SetName("twelve");
    twelve.AddEntity(MakePoint(0, 2.0, 2.0));
    CMXRecordWriter twelveRecord;
    twelve.Write(twelveRecord);
    // The section holds two symbols; "well" claims one entity more than it holds.
    std::string section = std::string("\x01\0\0\0", 4) + well.Bytes();
    const std::size_t sectionAt = bytes.find(section);
    ASSERT_NE(sectionAt, std::string::npos);
    std::string patched = well.Bytes();
    // The record of "well" ends with its entity count of 4 bytes and one point, which is the
    // entity header plus three doubles, 24 bytes. Counting back from the end finds the count
    // without knowing the fields before it; the next check confirms that a 1 stands there.
    const std::size_t countAt = patched.size() - (MX_ENTITY_HEADER_SIZE + 24) - 4;
    ASSERT_EQ(patched[countAt], 1);
    patched[countAt] = 2;
    bytes.replace(sectionAt, section.size(), std::string("\x02\0\0\0", 4) + patched + twelveRecord.Bytes());

    CMXVectorEngine engine;
    ASSERT_EQ(ReadSeedBytes(engine, bytes), MX_RESULT_SUCCESS);
    ASSERT_NE(engine.FindSymbolById(4), nullptr);
    EXPECT_EQ(engine.FindSymbolById(4)->m_mxEntityList.GetCount(), 1);
    ASSERT_NE(engine.FindSymbolById(12), nullptr);
    EXPECT_EQ(engine.FindSymbolById(12)->m_pszName, "twelve");
    // All five entities of the layers are still there, so the reader was back in step after the
    // damaged symbol and found the sections behind it.
    EXPECT_EQ(engine.GetEntityCount(), 5);
}

TEST(SeedFile, AnEntityAtACoordinateNoMapCanHoldIsDroppedByItsRecordAndTheRestReads)
{
    // A sound point, then the damaged entity, then another sound point.
    const auto withEntity = [](CMXEntity* entity) {
        CMXVectorEngine engine;
        CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "a");
        for (CMXEntity* each : {static_cast<CMXEntity*>(MakePoint(layer->m_nLayerId, 1, 1)), entity,
                                static_cast<CMXEntity*>(MakePoint(layer->m_nLayerId, 2, 2))}) {
            each->m_nLayerId = layer->m_nLayerId;
            // The list holds 0, 1 and 2 entities as the loop goes on, so the ids are 10, 11 and
            // 12. The entity under test is the second record and has id 11, which are the numbers
            // the report must give.
            each->m_nId = layer->m_mxEntityList.GetCount() + 10;
            each->UpdateMBR();
            layer->m_mxEntityList.AddTail(each);
        }
        return WriteSeedBytes(engine, MX_SEED_VERSION_CURRENT);
    };
    const auto point = [](double x, double z) {
        auto* entity = new CMXPoint;
        entity->m_vtPoint = CMXVertex(x, 10.0, z);
        return entity;
    };
    const auto line = [](double y) {
        auto* entity = new CMXLine;
        entity->m_mxVertices.AddXYZ(0.0, 0.0, 0.0);
        entity->m_mxVertices.AddXYZ(5.0, y, 0.0);
        return entity;
    };
    const auto text = [](double x) {
        auto* entity = new CMXText;
        entity->m_vtInsertion = CMXVertex(x, 1.0, 0.0);
        entity->m_pszText = "t";
        return entity;
    };
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    // Each value is tried in four places: the x and the height of a point, the second vertex of a
    // line and the insertion of a text. The value 2e12 is just a little over the limit, as 1e12
    // still reads below.
    for (const double bad : {kNaN, kInf, -kInf, 2e12, -1e300}) {
        for (const std::string& bytes :
             {withEntity(point(bad, 0.0)), withEntity(point(1.0, bad)), withEntity(line(bad)), withEntity(text(bad))}) {
            SCOPED_TRACE(bad);
            CMXVectorEngine back;
            // The scope has to be open before the read starts, since it collects what that read
            // drops. The read itself still succeeds, so the report is the only sign that an entity
            // is gone.
            CMXReadReportScope scope;
            ASSERT_EQ(ReadSeedBytes(back, bytes), MX_RESULT_SUCCESS);
            EXPECT_EQ(back.GetEntityCount(), 2);
            EXPECT_EQ(back.FindEntityById(11), nullptr);
            ASSERT_EQ(scope.Report().DroppedAt(), std::vector<std::int64_t>{2});
            EXPECT_EQ(scope.Report().DroppedWhy()[0],
                      "개체 ID 11: " + MXDescribeCoordinateFault(MXCheckCoordinate(bad), bad));
            EXPECT_NE(scope.Report().Summary().find("레코드 2"), std::string::npos);
        }
    }
    // The unset height and coordinates at the limit still read.
    for (const std::string& bytes : {withEntity(point(1e12, -std::numeric_limits<double>::max())),
                                     withEntity(line(-1e12)), withEntity(text(0.0))}) {
        // A height of -1e300 was refused above, yet the lowest double passes as a height. That one
        // value stands for an unset height and is an exception to the limit, not a wider range for
        // heights.
        CMXVectorEngine back;
        CMXReadReportScope scope;
        EXPECT_EQ(ReadSeedBytes(back, bytes), MX_RESULT_SUCCESS);
        EXPECT_EQ(back.GetEntityCount(), 3);
        EXPECT_FALSE(scope.Report().IsDamaged());
    }
}

TEST(SeedFile, DamagedFileIsRefusedAndLeavesTheDataSetAsItWas)
{
    SeedFixture fixture;
    const GoldenSeed golden = WriteGolden(fixture, 3);
    CMXVectorEngine engine;
    ASSERT_TRUE(engine.EnsureDefaultLayer());
    engine.SetDescription("kept");
    // The engine is given a default layer and a description first, so that the comparison would
    // notice a failed read that emptied it as well as one that added to it.
    const std::string before = WriteSeedBytes(engine, MX_SEED_VERSION_CURRENT);
    const auto expectUnchanged = [&] {
        EXPECT_EQ(engine.m_nVersionMinor, 0);
        EXPECT_EQ(engine.m_nNextUserLayerId, 1);
        EXPECT_EQ(Hex(WriteSeedBytes(engine, MX_SEED_VERSION_CURRENT)), Hex(before));
    };

    // Every truncation.
    for (std::size_t nLength = 0; nLength < golden.bytes.size(); ++nLength) {
        // Each shorter length has to fail, including 0. Comparing the whole data set each time
        // would be slow, so it is done at every 97th length and once more after the loop, which
        // would still reveal a change left by an earlier failure.
        ASSERT_EQ(ReadSeedBytes(engine, golden.bytes.substr(0, nLength)), MX_RESULT_FAILURE) << nLength;
        if (nLength % 97 == 0)
            expectUnchanged();
    }
    expectUnchanged();

    // Damaged counts and type codes.
    struct Damage
    {
        std::size_t nOffset;
        std::int32_t nValue;
    } damages[] = {
        {golden.nUserLayerCount, 0x7FFFFFFF},
        {golden.nUserLayerCount, -1},
        {golden.nEntities, 1000000},
        {golden.nEntities, -5},
        {golden.nEntities + 4, 77}, // type code of the first entity
        {0, 0x6F72694D},            // identifier "Miro" -> not a seed file
    };
    for (const Damage& damage : damages) {
        std::string bytes = golden.bytes;
        // Writes the value with its lowest byte first, the byte order of the file: 1000000 is
        // 0x000F4240 and goes in as 40 42 0F 00.
        for (int i = 0; i < 4; ++i)
            bytes[damage.nOffset + static_cast<std::size_t>(i)] = static_cast<char>(damage.nValue >> (8 * i));
        // The four bytes written at offset 0 are the ones that were there already. It is the
        // capital X in place of the small x behind them that spoils the identifier.
        if (damage.nOffset == 0)
            bytes[4] = 'X';
        EXPECT_EQ(ReadSeedBytes(engine, bytes), MX_RESULT_FAILURE) << damage.nOffset;
        expectUnchanged();
    }

    // An identifier of the same pattern but another version is not a seed file.
    std::string future = golden.bytes;
    future[8] = '4';
    EXPECT_EQ(ReadSeedBytes(engine, future), MX_RESULT_FAILURE);
    expectUnchanged();
}

TEST_F(SeedFolder, TemplateKeepsLayersStylesAndPriorityWithoutEntities)
{
    SeedFixture fixture;
    const fs::path path = m_dir / "seed.kvs";
    // LoadSeedFile reads the whole file including the trailer, so the trailer has to be added
    // here. ReadSeed, used in the tests above, stops at the end of the entity section.
    WriteFile(path, WriteGolden(fixture, 3).bytes + TrailerBytes({1, 1, 9}));

    CMXVectorEngine engine;
    ASSERT_EQ(engine.LoadSeedFile(path.string()), MX_RESULT_SUCCESS);
    EXPECT_EQ(engine.GetEntityCount(), 0);
    // The file holds ids up to 7, but a template takes over no entities, so the numbering starts
    // from 0.
    EXPECT_EQ(engine.m_nNextEntityId, 0u);
    EXPECT_EQ(engine.m_mxUserLayerList.GetCount(), 2);
    EXPECT_NE(engine.FindSystemLayerByName("river"), nullptr);
    EXPECT_EQ(engine.m_mxTextStyleList.GetCount(), 2);
    EXPECT_NE(engine.FindSymbolById(4), nullptr);
    EXPECT_EQ(engine.m_mxMBR.GetRelation(CMXMBR()), MX_MBR_EQUAL);
    EXPECT_EQ(engine.FindUserLayerById(2)->m_mxMBR.GetRelation(CMXMBR()), MX_MBR_EQUAL);
    EXPECT_EQ(engine.FindSystemLayerById(0)->m_mxMBR.GetRelation(CMXMBR()), MX_MBR_EQUAL);
    // The stored list was 1, 1, 9. The second 1 is a duplicate and 9 is no layer, so both go; the
    // layers not named, 0 and 3, follow in file order. With an empty list, as in the second file,
    // the result is file order alone: 0, 3, 1.
    EXPECT_EQ(Priority(engine), (std::vector<short>{1, 0, 3}));

    // Version 2.5 is read in the same forms as by ReadSeed: flagged styles, double strokes.
    const fs::path newer = m_dir / "seed25.kvs";
    WriteFile(newer, WriteGolden(fixture, 5).bytes + TrailerBytes({}));
    CMXVectorEngine fromNewer;
    ASSERT_EQ(fromNewer.LoadSeedFile(newer.string()), MX_RESULT_SUCCESS);
    EXPECT_EQ(fromNewer.FindTextStyleById(6)->m_byFlag, 1);
    const auto* stroke =
        static_cast<const CMXLineStyleDash*>(fromNewer.FindUserLineStyleById(5)->m_mxElementList.GetAt(0));
    EXPECT_EQ(stroke->m_pdDashes, (std::vector<double>{4.5, -2.0}));
    EXPECT_EQ(Priority(fromNewer), (std::vector<short>{0, 3, 1}));
}

TEST_F(SeedFolder, TemplateLoaderRefusals)
{
    SeedFixture fixture;
    const std::string golden = WriteGolden(fixture, 3).bytes;
    const std::string whole = golden + TrailerBytes({0});
    WriteFile(m_dir / "text.kvs", "this is not a seed file at all");
    // Two bytes are missing from the last priority number, so everything before it is whole. The
    // empty lists checked at the end show that nothing is taken over until the trailer has been
    // read too.
    WriteFile(m_dir / "short.kvs", whole.substr(0, whole.size() - 2));
    WriteFile(m_dir / "nolayers.kvs", golden.substr(0, 200));

    CMXVectorEngine engine;
    // A file with a foreign identifier has a result code of its own. A missing file and a seed
    // file that breaks off both give the general failure.
    EXPECT_EQ(engine.LoadSeedFile((m_dir / "text.kvs").string()), MX_RESULT_NOT_SEED_FILE);
    EXPECT_EQ(engine.LoadSeedFile((m_dir / "missing.kvs").string()), MX_RESULT_FAILURE);
    EXPECT_EQ(engine.LoadSeedFile((m_dir / "short.kvs").string()), MX_RESULT_FAILURE);
    EXPECT_EQ(engine.LoadSeedFile((m_dir / "nolayers.kvs").string()), MX_RESULT_FAILURE);
    EXPECT_EQ(engine.m_mxUserLayerList.GetCount(), 0);
    EXPECT_EQ(engine.m_mxPriorityList.GetCount(), 0);
    EXPECT_EQ(engine.m_nVersionMinor, 0);
}

TEST_F(SeedFolder, SaveReplacesTheFileOnlyWhenWhollyWritten)
{
    SeedFixture fixture;
    const fs::path path = m_dir / "map.kvs";
    WriteFile(path, "old contents");

    CMXVectorEngine engine;
    ASSERT_EQ(ReadSeedBytes(engine, WriteGolden(fixture, 3).bytes), MX_RESULT_SUCCESS);
    EXPECT_FALSE(SaveSeed(engine, path, 9)); // an unknown version writes nothing
    EXPECT_EQ(FileBytes(path), "old contents");

    ASSERT_TRUE(SaveSeed(engine, path, MX_SEED_VERSION_CURRENT));
    const std::string saved = FileBytes(path);
    EXPECT_EQ(Hex(saved), Hex(WriteSeedBytes(engine, MX_SEED_VERSION_CURRENT)));

    // The file system refuses writes beyond 200 bytes: the save fails and the file
    // written before is left byte for byte.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards without special rights.
    limited.rlim_cur = 200;
    // From here on a write beyond 200 bytes fails with an error. That works only because SIGXFSZ
    // is ignored by now; its default action would end the whole test process.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked later, because the limit holds for every file this process
    // writes, including test output sent to a file. The limit is lifted before the signal handler
    // is restored, so no write can meet the limit with the default action in force.
    const bool saved2 = SaveSeed(engine, path, MX_SEED_VERSION_OLD);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved2);
    EXPECT_EQ(Hex(FileBytes(path)), Hex(saved));
    // The failed save must not leave a partly written file beside the map.
    EXPECT_EQ(Names(), (std::vector<std::string>{"map.kvs"}));
}

TEST_F(SeedFolder, SectionReadInBlocksGivesTheSameDataSet)
{
    CMXVectorEngine source;
    BuildEveryKind(source);
    const std::string bytes = WriteSeedBytes(source, MX_SEED_VERSION_CURRENT);
    ASSERT_GT(bytes.size(), 40000u);

    // One record after another, as small files are always read.
    CMXVectorEngine expected;
    {
        // The largest possible smallest section means that no section qualifies for blocks. The
        // counter is compared with its value before the read, because it keeps counting across the
        // tests of one process.
        BlockReadingScope oneByOne(4096, 1, std::numeric_limits<std::size_t>::max());
        const std::size_t nBefore = MXSeedSectionsReadInBlocks();
        ASSERT_EQ(ReadSeedBytes(expected, bytes), MX_RESULT_SUCCESS);
        EXPECT_EQ(MXSeedSectionsReadInBlocks(), nBefore);
    }
    // Taken from the engine that was read and not from the source. The source still holds the 15
    // entities that a read drops, so its bytes could not be matched.
    const std::string expectedBytes = WriteSeedBytes(expected, MX_SEED_VERSION_CURRENT);
    const std::string expectedState = ReadState(expected);
    EXPECT_EQ(expected.GetEntityCount(), 180 - 10 - 5); // missing symbols and ringless polygons dropped

    const std::string path = (m_dir / "every.kvs").string();
    WriteFile(path, bytes);
    // Blocks smaller than one record, blocks that split records anywhere, and one
    // block for all; one thread or several.
    const struct
    {
        std::size_t nBlockBytes;
        int nThreads;
        bool bFromFile;
    } cases[] = {{60, 1, false},   {100, 3, false}, {997, 2, true},
                 {4096, 8, false}, {4096, 3, true}, {1 << 20, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nBlockBytes << " bytes, " << c.nThreads << " threads");
        BlockReadingScope blocks(c.nBlockBytes, c.nThreads);
        const std::size_t nBefore = MXSeedSectionsReadInBlocks();
        CMXVectorEngine back;
        if (c.bFromFile) {
            CMXRecordReader reader;
            ASSERT_EQ(reader.Open(path), MX_RESULT_SUCCESS);
            ASSERT_EQ(back.ReadSeed(reader), MX_RESULT_SUCCESS);
            EXPECT_EQ(reader.GetRemains(), 0u);
        } else {
            ASSERT_EQ(ReadSeedBytes(back, bytes), MX_RESULT_SUCCESS);
        }
        // The counter rises by one for the read although there are four layers, so it counts
        // entity sections as a whole. Without this check the test would also pass if the settings
        // were ignored and the records read one by one.
        EXPECT_EQ(MXSeedSectionsReadInBlocks(), nBefore + 1);
        // Compared inside EXPECT_TRUE, so a failure reports just that and does not print two
        // strings of more than 40000 bytes.
        EXPECT_TRUE(WriteSeedBytes(back, MX_SEED_VERSION_CURRENT) == expectedBytes);
        EXPECT_EQ(ReadState(back), expectedState);
    }
}

TEST(SeedFile, SectionReadInBlocksTakesAndRefusesWhatTheRecordReadersDo)
{
    CMXVectorEngine source;
    BuildEveryKind(source);
    const std::string bytes = WriteSeedBytes(source, MX_SEED_VERSION_CURRENT);
    CMXVectorEngine target;
    ASSERT_TRUE(target.EnsureDefaultLayer());
    const std::string before = WriteSeedBytes(target, MX_SEED_VERSION_CURRENT);
    // The outcome of one read: failure, or what the data set then writes. One thread:
    // what threads change is the other test's matter, and starting them is slow here.
    const auto outcome = [&](const std::string& damaged, bool bInBlocks) {
        // Both ways use the same block size and one thread; the smallest section alone decides
        // between them, 0 for blocks and the largest number for record by record.
        BlockReadingScope scope(4096, 1, bInBlocks ? 0 : std::numeric_limits<std::size_t>::max());
        CMXVectorEngine engine;
        EXPECT_TRUE(engine.EnsureDefaultLayer());
        if (ReadSeedBytes(engine, damaged) != MX_RESULT_SUCCESS) {
            EXPECT_TRUE(WriteSeedBytes(engine, MX_SEED_VERSION_CURRENT) == before); // left as it was
            return std::string("failed");
        }
        // The written bytes show what was read, and ReadState adds what is derived from it, such
        // as the next id and the links. Together they let one string comparison cover the whole
        // outcome.
        return WriteSeedBytes(engine, MX_SEED_VERSION_CURRENT) + ReadState(engine);
    };

    // Cut anywhere.
    for (std::size_t nLength = 0; nLength < bytes.size(); nLength += 421) {
        SCOPED_TRACE(nLength);
        EXPECT_EQ(outcome(bytes.substr(0, nLength), true), "failed");
    }
    // Four bytes overwritten anywhere (counts, type codes, lengths, coordinates): read in
    // blocks, the outcome is the same as one record after another.
    int nFailed = 0;
    int nRead = 0;
    // The step of 389 bytes is odd, so the offsets fall on different places within the fields and
    // records. Each offset is tried with three values, and memcpy is used because the offset need
    // not be aligned for an integer.
    for (std::size_t nOffset = 0; nOffset + 4 <= bytes.size(); nOffset += 389) {
        for (const std::int32_t nValue : {-1, 0x00010000, 9}) {
            SCOPED_TRACE(testing::Message() << nOffset << " " << nValue);
            std::string damaged = bytes;
            std::memcpy(damaged.data() + nOffset, &nValue, 4);
            const std::string inBlocks = outcome(damaged, true);
            EXPECT_TRUE(inBlocks == outcome(damaged, false));
            // The conditional expression names one of the two counters, and the increment applies
            // to that one. The limits checked at the end make sure that both outcomes really
            // occurred; a test in which every read failed would prove little.
            ++(inBlocks == "failed" ? nFailed : nRead);
        }
    }
    // A coordinate overwritten drops its record only, so fewer damages fail the read.
    EXPECT_GT(nFailed, 20);
    EXPECT_GT(nRead, 50);
}

// A seed named on the command line has its memory taken in while the window is built;
// only seeds large enough to be worth it, and only seeds, are sized.
TEST_F(SeedFolder, OpenMemoryIsExpectedForLargeSeedsOnly)
{
    // This is 100 MiB, or 104857600 bytes. The expected memory is a quarter of it times seven,
    // 183500800 bytes, which is 1.75 times the file. A seed of 1 MiB gets 0, and the ending is
    // compared without regard to case.
    constexpr std::uintmax_t kLarge = std::uintmax_t(100) << 20;
    const struct
    {
        const char* name;
        std::uintmax_t size;
        std::size_t expected;
    } cases[] = {
        {"sheet.kvs", kLarge, std::size_t(kLarge / 4 * 7)},
        {"SHEET.ZRD", kLarge, std::size_t(kLarge / 4 * 7)},
        {"small.kvs", std::uintmax_t(1) << 20, 0},
        {"map.zrm", kLarge, 0},
        {"nothing", kLarge, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = m_dir / c.name;
        // Sparse: the size is what is sized, not the bytes.
        std::ofstream(path).close();
        // resize_file needs a file that exists, so an empty one is created just before.
        fs::resize_file(path, c.size);
        EXPECT_EQ(CMXVectorEngine::ExpectedOpenMemory(path.string()), c.expected);
    }
    EXPECT_EQ(CMXVectorEngine::ExpectedOpenMemory((m_dir / "missing.kvs").string()), 0u);
    // A folder is no seed, whatever its name.
    fs::create_directories(m_dir / "folder.kvs");
    EXPECT_EQ(CMXVectorEngine::ExpectedOpenMemory((m_dir / "folder.kvs").string()), 0u);
}

// A seed file that is cut, has a flipped byte or is random bytes is refused with a message
// that names the file, what is wrong and where: the record and its byte offset. The
// entity section is refused alike whether it is read record by record or in blocks.
TEST_F(SeedFolder, RefusalNamesTheFileTheCauseAndThePlace)
{
    SeedFixture fixture;
    const GoldenSeed golden = WriteGolden(fixture, 3);
    const std::string whole = golden.bytes + TrailerBytes({0});
    // The messages give byte offsets as decimal text. The layer's count stands at the start of the
    // entity section and the first entity record four bytes after it, so a bad count and a bad
    // type code are reported at different places.
    const std::string atEntities = std::to_string(golden.nEntities);
    const std::string atFirstEntity = std::to_string(golden.nEntities + 4);
    // Works on a copy of the whole file, so the damages do not add up. The value goes in lowest
    // byte first: -5 becomes FB FF FF FF.
    const auto flipped = [&](std::size_t nOffset, std::int32_t nValue) {
        std::string bytes = whole;
        for (int i = 0; i < 4; ++i)
            bytes[nOffset + static_cast<std::size_t>(i)] = static_cast<char>(nValue >> (8 * i));
        return bytes;
    };
    // A fixed seed makes the noise the same in every run. std::mt19937 has a prescribed sequence,
    // so it does not depend on the standard library either.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // Bytes that are no text are quoted as bytes, in hex.
    std::string noiseBytes = "처음 20바이트:";
    for (std::size_t i = 0; i < 20; ++i) {
        // Room for exactly a space, two hex digits and the closing zero. The cast to unsigned char
        // below is needed because a negative char would be widened to an int and printed with
        // eight digits.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(noise[i]));
        noiseBytes += hex;
    }
    // Most expected numbers follow from where the file is cut. "Cut in the entities" keeps 10
    // bytes of the section: the count takes 4 of them, and the message must speak of the 6 that
    // are left.
    const struct
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> told; // each is part of the message
    } cases[] = {
        {"cut in the identifier", whole.substr(0, 10), {"식별자: 파일이 10바이트뿐이라", "(오프셋 0바이트)"}},
        {"cut in the header", whole.substr(0, golden.nUserLayerCount - 5), {"머리 레코드: ", "(오프셋 20바이트)"}},
        // The first layer's count says more records than the bytes left can hold.
        {"cut in the entities",
         whole.substr(0, golden.nEntities + 10),
         {"레이어 \"0\"의 개체 개수: 개수 3만큼의 레코드가 남은 6바이트에 들어가지 않습니다",
          "(오프셋 " + atEntities + "바이트)"}},
        {"cut in half", whole.substr(0, whole.size() / 2), {"바이트)"}},
        {"flipped user layer count",
         flipped(golden.nUserLayerCount, 0x7FFFFFFF),
         {"사용자 레이어 개수: 개수 2147483647만큼의 레코드가 남은",
          "(오프셋 " + std::to_string(golden.nUserLayerCount) + "바이트)"}},
        {"flipped entity count",
         flipped(golden.nEntities, -5),
         {"레이어 \"0\"의 개체 개수: 개수 -5은(는) 음수입니다", "(오프셋 " + atEntities + "바이트)"}},
        {"flipped entity type",
         flipped(golden.nEntities + 4, 77),
         {"레이어 \"0\"의 개체 레코드 1번째", "값이 맞지 않거나", "(오프셋 " + atFirstEntity + "바이트)"}},
        {"flipped identifier", flipped(0, 0x6F72694E), {"식별자: Seed 파일이 아닙니다 (\"Niro", "(오프셋 0바이트)"}},
        {"random bytes",
         noise,
         {"식별자: Seed 파일이 아닙니다 (" + noiseBytes + ", 알려진 판이 아닙니다)", "(오프셋 0바이트)"}},
        {"identifier of another version",
         std::string("Mirox v9.9 KVS File", 20) + whole.substr(20),
         {"식별자: Seed 파일이 아닙니다 (\"Mirox v9.9 KVS File\", 알려진 판이 아닙니다)"}},
        {"random after the identifier", whole.substr(0, 20) + noise, {"바이트)"}},
    };
    for (const bool bBlocks : {false, true}) {
        const BlockReadingScope reading(64, bBlocks ? 2 : 0);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bBlocks ? ", in blocks" : ""));
            const std::string path = (m_dir / "damaged.kvs").string();
            WriteFile(path, c.bytes);
            // Must exist before OpenFile runs, since it records the texts that would otherwise be
            // shown to a user.
            CMXScriptedPrompts prompts;
            CMXMapFileSet set;
            EXPECT_EQ(set.OpenFile(path, nullptr, true), 0);
            EXPECT_EQ(set.GetCount(), 0);
            const std::vector<std::string> shown = prompts.ShownTexts();
            // Exactly one message is expected for one refused file. ASSERT ends the test here if
            // there is none, because the next line takes the first element.
            ASSERT_EQ(shown.size(), 1u);
            const std::string& text = shown[0];
            // rfind with position 0 can only match at the very start, so this checks that the text
            // begins with the path and the general sentence.
            EXPECT_EQ(text.rfind(path + " 파일을 읽는데 실패하였습니다.\n", 0), 0u) << text;
            for (const std::string& part : c.told)
                EXPECT_NE(text.find(part), std::string::npos) << text << "\nwants: " << part;

            // The template loader says the same of the same bytes.
            CMXVectorEngine engine;
            EXPECT_NE(engine.LoadSeedFile(path), MX_RESULT_SUCCESS);
            // The first line names the file; everything after its line break must equal the fault
            // kept by the reader. The fault is fetched after LoadSeedFile, so it is the one from
            // that second read, and both ways of opening must agree word for word.
            EXPECT_EQ(text.substr(text.find('\n') + 1), MXSeedReadFault());
        }
    }
}

} // namespace
