/*
 * Checks the packed byte blocks that hold one geometry each, and the layer and store that keep
 * them. The ZrmMake functions build blocks from small known shapes, which are then measured,
 * validated, walked by byte offset and bounded, with the results held against numbers worked out
 * by hand. The layer tests cover how representation ids are given out, how record pointers last
 * and how bounds are gathered over the records. The last test follows who owns a block's bytes
 * while blocks, layers and stores are copied, moved and cleared, so the order of its steps
 * matters.
 */
#include "FileIO/ZRM/Translator/ZrmGeometry.h"
#include "FileIO/ZRM/Translator/ZrmSpatialLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Four corners starting at (x, y), without the first one repeated at the end; a caller that wants
// a closed ring adds it. Square(2, 2, 3) gives (2,2), (5,2), (5,5), (2,5).
std::vector<ZrmVertex2D> Square(double x, double y, double size)
{
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

// A polygon of two rings (5 and 4 vertices).
ZrmGeometry TwoRingPolygon()
{
    std::vector<ZrmVertex2D> outer = Square(0, 0, 10);
    outer.push_back({0, 0});
    const ZrmGeometry parts[] = {ZrmMakeVertexList2D(outer), ZrmMakeVertexList2D(Square(2, 2, 3))};
    return ZrmMakePolygon2D(parts);
}

// A polygon of one ring, then one of two rings, the second ring lying inside the first. The bounds
// test counts on their extent: x from 0 to 7, y from -3 to 1.
ZrmGeometry TwoPolygons()
{
    const ZrmGeometry first[] = {ZrmMakeVertexList2D(Square(0, 0, 1))};
    const ZrmGeometry second[] = {ZrmMakeVertexList2D(Square(5, -3, 2)), ZrmMakeVertexList2D(Square(5.5, -2.5, 1))};
    const ZrmGeometry ringSets[] = {ZrmMakeRingSet2D(first), ZrmMakeRingSet2D(second)};
    return ZrmMakeMultiPolygon2D(ringSets);
}

} // namespace

// The kind takes 2 bytes and a count 4, which makes the 6 bytes ahead of a list; a vertex takes 16
// bytes in 2D and 24 in 3D, and each part has a count of its own. The polygon is 6 + (4 + 5 * 16)
// + (4 + 4 * 16) = 158.
TEST(ZrmGeometry, BlockSizesFollowTheKindLayouts)
{
    const std::vector<ZrmVertex2D> line = {{0, 0}, {1, 1}, {2, 0}};
    const std::vector<ZrmVertex3D> line3 = {{0, 0, 1}, {1, 1, 2}};
    const ZrmGeometry lineParts[] = {ZrmMakeVertexList2D(line), ZrmMakeVertexList2D(Square(0, 0, 1))};
    struct Case
    {
        const char* name;
        ZrmGeometry block;
        // A size of 0 marks the dimension a case does not belong to. The loop picks the size
        // function and the vertex width by it, so a case sets exactly one of the two.
        std::size_t size2D;
        std::size_t size3D;
    } cases[] = {
        {"point", ZrmMakePoint2D(1, 2), 18, 0},
        {"point 3D", ZrmMakePoint3D(1, 2, 3), 0, 26},
        {"linestring", ZrmMakeLineString2D(line), 6 + 48, 0},
        {"linestring 3D", ZrmMakeLineString3D(line3), 0, 6 + 48},
        {"multipoint", ZrmMakeMultiPoint2D(line), 6 + 48, 0},
        {"polygon of 5 and 4 vertices", TwoRingPolygon(), 158, 0},
        {"multilinestring", ZrmMakeMultiLineString2D(lineParts), 6 + (4 + 48) + (4 + 64), 0},
        {"multipolygon", TwoPolygons(), 6 + (4 + 4 + 64) + (4 + 4 + 64 + 4 + 64), 0},
        // Two syllables and the terminating zero: L = 5.
        {"text", ZrmMakeText2D(1, 2, "정문"), 22 + 5, 0},
        {"text 3D", ZrmMakeText3D(1, 2, 3, ""), 0, 30 + 1},
        {"network chain", ZrmMakeNetworkChain2D(4, 9, line), 14 + 48, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.size2D != 0) {
            EXPECT_EQ(ZrmGeometrySize2D(c.block), c.size2D);
            EXPECT_EQ(c.block.Size(), c.size2D);
            EXPECT_TRUE(ZrmIsWellFormedGeometry(c.block.Bytes().data(), c.block.Size(), 16));
        } else {
            EXPECT_EQ(ZrmGeometrySize3D(c.block), c.size3D);
            EXPECT_EQ(c.block.Size(), c.size3D);
            EXPECT_TRUE(ZrmIsWellFormedGeometry(c.block.Bytes().data(), c.block.Size(), 24));
        }
    }
    // An empty block has no kind to look up, yet asking for its size is allowed and gives 0.
    EXPECT_EQ(ZrmGeometrySize2D(ZrmGeometry()), 0u);
}

TEST(ZrmGeometry, BlocksWhoseCountsDoNotFitTheirBytesAreNotWellFormed)
{
    const ZrmGeometry line = ZrmMakeLineString2D(std::vector<ZrmVertex2D>{{0, 0}, {1, 1}});
    std::vector<std::uint8_t> bytes = line.Bytes();
    auto check = [](std::vector<std::uint8_t> b) { return ZrmIsWellFormedGeometry(b.data(), b.size(), 16); };
    EXPECT_TRUE(check(bytes));
    EXPECT_FALSE(check(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1))) << "cut short";
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(check(longer)) << "trailing bytes";
    std::vector<std::uint8_t> huge = bytes;
    // Bytes 2 to 5 hold the count, low byte first, so this makes it 0x7FFFFFFF. That many vertices
    // of 16 bytes would overflow a 32-bit size, which a check that multiplies first could miss.
    huge[2] = huge[3] = huge[4] = 0xFF;
    huge[5] = 0x7F;
    EXPECT_FALSE(check(huge)) << "count beyond the block";
    EXPECT_FALSE(check({2, 0, 0, 0, 0, 0})) << "zero vertices";
    EXPECT_FALSE(check({7, 0, 0, 0})) << "kind 7";
    // A polygon with a huge part count over a few bytes ends at once.
    EXPECT_FALSE(check({3, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}));
    // A 3D point is not a 2D point.
    const ZrmGeometry point3 = ZrmMakePoint3D(1, 2, 3);
    // The block has 26 bytes, where a 2D point with its 16-byte vertex has 18.
    EXPECT_FALSE(ZrmIsWellFormedGeometry(point3.Bytes().data(), point3.Size(), 16));
}

TEST(ZrmGeometry, WalkingPartsRingsAndPolygonsVisitsEveryVertex)
{
    const ZrmGeometry polygon = TwoRingPolygon();
    EXPECT_EQ(polygon.Int32At(2), 2);
    // Offset 0 asks for the first part, and the offset of a part asks for the one after it, so
    // parts are reached in order.
    const std::size_t first = ZrmNextPart2D(polygon, 0);
    const std::size_t second = ZrmNextPart2D(polygon, first);
    EXPECT_EQ(ZrmPartVertexCount(polygon, first), 5);
    EXPECT_EQ(ZrmPartVertexCount(polygon, second), 4);
    EXPECT_EQ(ZrmPartVertex2D(polygon, second, 2).x, 5.0);
    EXPECT_EQ(ZrmPartVertex2D(polygon, second, 2).y, 5.0);

    const ZrmGeometry multi = TwoPolygons();
    const std::size_t polygon1 = ZrmNextPolygon2D(multi, 0);
    const std::size_t polygon2 = ZrmNextPolygon2D(multi, polygon1);
    EXPECT_EQ(multi.Int32At(polygon2), 2);
    // The inner call finds the polygon's first ring, the outer call the ring after it.
    const std::size_t hole = ZrmNextRing2D(multi, polygon2, ZrmNextRing2D(multi, polygon2, 0));
    EXPECT_EQ(ZrmPartVertex2D(multi, hole, 0).x, 5.5);
    EXPECT_EQ(ZrmPartVertex2D(multi, hole, 0).y, -2.5);
    // Reads past the block give 0 instead of reading outside it.
    EXPECT_EQ(ZrmPartVertexCount(multi, multi.Size() + 100), 0);

    const ZrmGeometry text = ZrmMakeText2D(3, 4, "정문 \"A\"");
    EXPECT_EQ(ZrmGeometryText2D(text), "정문 \"A\"");
    EXPECT_EQ(text.Vertex2DAt(2).y, 4.0);
}

TEST(ZrmGeometry, BoundsCoverEveryVertexButNotNodeIds)
{
    ZrmBounds bounds;
    ZrmGeometryBounds2D(TwoPolygons(), bounds);
    EXPECT_EQ(bounds.minX, 0);
    EXPECT_EQ(bounds.minY, -3);
    EXPECT_EQ(bounds.maxX, 7);
    EXPECT_EQ(bounds.maxY, 1);
    EXPECT_EQ(bounds.maxZ, 0);

    // The bounds still hold the last result, so a minX of 2 shows that a call starts afresh
    // instead of widening the old 0 to 7. Node ids read as coordinates would show up as 1000 or
    // -1000.
    ZrmGeometryBounds2D(ZrmMakeNetworkChain2D(1000, -1000, std::vector<ZrmVertex2D>{{2, 3}, {4, 1}}), bounds);
    EXPECT_EQ(bounds.minX, 2);
    EXPECT_EQ(bounds.maxY, 3);

    ZrmGeometryBounds3D(ZrmMakeLineString3D(std::vector<ZrmVertex3D>{{1, 1, 5}, {0, 2, -1}}), bounds);
    EXPECT_EQ(bounds.minZ, -1);
    EXPECT_EQ(bounds.maxZ, 5);

    ZrmGeometryBounds2D(ZrmGeometry({7, 0, 1, 2, 3, 4}), bounds);
    EXPECT_EQ(bounds.maxX, 0) << "a code that is not a kind gives zeros";
}

TEST(ZrmSpatialLayer, RepresentationIdsAndBounds)
{
    CZrmSpatialLayer layer;
    EXPECT_EQ(layer.GetDimension(), 2);
    for (int i = 0; i < 3; ++i)
        layer.AddPointRepresent(0, "GM_0", 0, 255);
    // Id 0 asks for the next number: three were given out before, so this is 4. An id other than 0
    // is kept as passed, and 5 stays unused.
    EXPECT_EQ(layer.AddPointRepresent(0, "SYM", 1.5, 0), 4);
    EXPECT_EQ(layer.AddPointRepresent(7, "SYM", 1.5, 0), 7);
    EXPECT_EQ(layer.FindPointRepresent(7)->m_dSize, 1.5);
    EXPECT_EQ(layer.FindPointRepresent(5), nullptr);
    // Line styles are numbered apart from point styles, so the first one is 1 again. The type name
    // is cut to 19 characters.
    EXPECT_EQ(layer.AddLineRepresent(0, "A_VERY_LONG_LINE_TYPE_NAME", 2, 0), 1);
    EXPECT_EQ(layer.FindLineRepresent(1)->m_strLineTypeName, "A_VERY_LONG_LINE_TY");
    EXPECT_EQ(layer.AddTextRepresent(0, "굴림체", 2.5, 0, 45, 0x84), 1);
    EXPECT_EQ(layer.AddRegionRepresent(3, "SOLID", 1, 0, "SOLID100", 1, 2), 3);

    // Filled with ones so that the zeros below show that the bounds are written even when there is
    // nothing to cover and the call returns false.
    ZrmBounds bounds{1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(layer.ComputeBounds(&bounds));
    EXPECT_EQ(bounds.minX, 0);
    EXPECT_EQ(bounds.maxY, 0);

    layer.AddRecord(1)->m_geometry = ZrmMakePoint2D(5, 5);
    layer.AddRecord(2); // no geometry yet: left out
    layer.AddRecord(3)->m_geometry = ZrmMakeLineString2D(std::vector<ZrmVertex2D>{{-1, 8}, {3, 2}});
    EXPECT_TRUE(layer.ComputeBounds(&bounds));
    EXPECT_EQ(bounds.minX, -1);
    EXPECT_EQ(bounds.minY, 2);
    EXPECT_EQ(bounds.maxX, 5);
    EXPECT_EQ(bounds.maxY, 8);
    // GetRecord takes a position counted from 0, not an id: position 1 is the record with id 2,
    // and with three records position 3 is past the end.
    EXPECT_EQ(layer.GetRecord(1)->m_nGraphicAttribute, 0);
    EXPECT_EQ(layer.GetRecord(3), nullptr);
}

TEST(ZrmSpatialLayer, RecordPointersStayValidWhileRecordsAreAdded)
{
    CZrmSpatialLayer layer;
    ZrmSpatialRecord* first = layer.AddRecord(1);
    first->m_geometry = ZrmMakePoint2D(1, 2);
    for (std::int32_t id = 2; id <= 5000; ++id)
        layer.AddRecord(id);
    // The same address after 4,999 more records: code may hold on to what AddRecord returned,
    // which storage that moves its elements while growing would break.
    EXPECT_EQ(layer.GetRecord(0), first);
    EXPECT_EQ(first->m_nId, 1);
    EXPECT_EQ(first->m_geometry.Vertex2DAt(2).y, 2.0);
    EXPECT_EQ(layer.GetRecordCount(), 5000);
}

// Blocks kept in a store: small ones follow each other in shared chunks, one larger
// than half a chunk takes a chunk of its own and the next small one goes on where the
// last stopped; every block reads back its own bytes. A copy owns its bytes (it outlives
// the store, as a copied layer's records do); a moved block still refers to the store, and a moved store takes its
// chunks along.
TEST(ZrmBlockStore, BlocksShareChunksAndCopiesOwnTheirBytes)
{
    constexpr std::size_t CHUNK = ZrmBlockStore::CHUNK_BYTES;
    ZrmBlockStore store;
    EXPECT_TRUE(store.Keep(nullptr, 0).IsNull());
    EXPECT_EQ(store.ChunkCount(), 0u);
    std::vector<std::vector<std::uint8_t>> sources;
    std::vector<ZrmGeometry> blocks;
    const auto keep = [&](std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        // The pattern starts from the block's number, so neighbouring blocks differ and a block
        // read from the wrong place is noticed. It uses sources.size() before this block's bytes
        // are added.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(sources.size() * 31 + i * 7);
        // The vector moves its elements when it grows. If they were copied instead, they would own
        // their bytes and the address checks below would fail.
        blocks.push_back(store.Keep(bytes.data(), bytes.size()));
        sources.push_back(std::move(bytes));
    };
    // 3,000 blocks of 400 to 1,399 bytes (about 2.7 chunks), two large ones among them.
    for (std::size_t i = 0; i < 3000; ++i) {
        // 7919 and 1000 share no factor, so each size from 400 to 1,399 comes up three times,
        // 2,698,500 bytes in all.
        keep(400 + (i * 7919) % 1000);
        if (i == 1000 || i == 2000)
            keep(i == 1000 ? CHUNK / 2 + 1 : 3 * CHUNK);
    }
    // Three chunks shared by the small blocks and one for each of the two large ones.
    EXPECT_EQ(store.ChunkCount(), 5u);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(blocks[i].Bytes(), ZrmBlockBytes(sources[i])) << "block " << i;
    EXPECT_EQ(blocks[1].Data(), blocks[0].Data() + sources[0].size());
    // Block 1001 is the first large one, added right after block 1000, so 1002 is the next small
    // block and must follow 1000 directly.
    EXPECT_EQ(blocks[1002].Data(), blocks[1000].Data() + sources[1000].size()) << "after a large block";

    const ZrmGeometry copy = blocks[1];
    ZrmGeometry assigned;
    assigned = blocks[2];
    const std::uint8_t* const referred = blocks[3].Data();
    const ZrmGeometry moved = std::move(blocks[3]);
    EXPECT_TRUE(blocks[3].IsNull());
    EXPECT_EQ(moved.Data(), referred);
    CZrmSpatialLayer layer;
    layer.AddRecord(9)->m_geometry = layer.KeepBlock(sources[4].data(), sources[4].size());
    const CZrmSpatialLayer copiedLayer = layer;
    layer.Free();
    // From here on only copies may be read: moved and what is left in blocks still refer to the
    // chunks given up here.
    store.Clear();
    EXPECT_EQ(store.ChunkCount(), 0u);
    EXPECT_EQ(copy.Bytes(), ZrmBlockBytes(sources[1]));
    EXPECT_EQ(assigned.Bytes(), ZrmBlockBytes(sources[2]));
    EXPECT_EQ(std::vector<std::uint8_t>(copiedLayer.GetRecord(0)->m_geometry.Bytes()), sources[4]);

    // A moved store keeps its blocks; the one moved from starts a chunk of its own
    // instead of writing over the chunk it gave away.
    ZrmBlockStore first;
    const ZrmGeometry kept = first.Keep(sources[5].data(), sources[5].size());
    ZrmBlockStore second = std::move(first);
    const ZrmGeometry after = first.Keep(sources[6].data(), sources[6].size());
    EXPECT_EQ(first.ChunkCount(), 1u);
    EXPECT_EQ(second.ChunkCount(), 1u);
    EXPECT_EQ(kept.Bytes(), ZrmBlockBytes(sources[5]));
    EXPECT_EQ(after.Bytes(), ZrmBlockBytes(sources[6]));
}
