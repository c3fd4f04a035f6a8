/*
 * Compares the byte form of entity records with hand-written hex and reads the bytes back. A
 * record is a 4-byte type code, the other header fields and a body that depends on the type, with
 * numbers stored low byte first. One table pairs builders with their hex; its entities are
 * written, read through CMXRecordReader and MXReadEntity, and written again. The failure tests cut
 * or patch such bytes and expect no entity and a reader still at offset 0.
 */
#include "RecordTestUtil.h"

#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Header fields shared by every golden record below: id 0x01020304, layer 0x0506,
// by-layer flag, colour 0x00FF8040, line type 2, width 3, rectangle (1, 2)-(3, 4).
void SetHeaderFields(CMXEntity& entity)
{
    // The bytes within the id, the layer and the colour differ, so a swapped byte order shows in
    // the hex: the id becomes 04030201 and the colour 4080FF00.
    entity.m_nId = 0x01020304;
    entity.m_nLayerId = 0x0506;
    entity.m_crLineColor = 0x00FF8040;
    entity.m_nLineType = 2;
    entity.m_nLineWidth = 3;
    entity.m_mxMBR = CMXMBR(1.0, 2.0, 3.0, 4.0);
}

// Header after the type code: 4 bytes id, 2 layer, 1 flag, 4 each for colour, line type and width,
// then six doubles for the rectangle, 67 in all and 71 with the type. The flag byte 08 comes from
// the default of a new entity, as no builder sets it. A double of 1.0 appears as 000000000000F03F.
const char* const kHeaderTail = "04030201 0605 08 4080FF00 02000000 03000000"
                                "000000000000F03F 0000000000000040 0000000000000000"
                                "0000000000000840 0000000000001040 0000000000000000";

std::unique_ptr<CMXEntity> GoldenPoint()
{
    auto point = std::make_unique<CMXPoint>();
    SetHeaderFields(*point);
    point->m_vtPoint = CMXVertex(1.0, 2.0, 0.5);
    return point;
}

// The vertices go straight into the list, because AddVertex would also recompute the rectangle
// that the header hex fixes at (1, 2)-(3, 4).
std::unique_ptr<CMXEntity> GoldenLine()
{
    auto line = std::make_unique<CMXLine>();
    SetHeaderFields(*line);
    line->m_mxVertices.AddXYZ(0.0, 0.0, 0.0);
    line->m_mxVertices.AddXYZ(3.0, 4.0, 0.0);
    line->m_dLength = 5.0;
    return line;
}

// The rings hold one and two vertices, so the counts stored per ring differ. The body is the ring
// count, then each ring as its count and vertices, then the stored area.
std::unique_ptr<CMXEntity> GoldenPolygon()
{
    auto polygon = std::make_unique<CMXPolygon>();
    SetHeaderFields(*polygon);
    auto ring = std::make_unique<CMXVertexList>();
    ring->AddXYZ(1.0, 2.0, 0.0);
    polygon->m_ringList.push_back(std::move(ring));
    auto second = std::make_unique<CMXVertexList>();
    second->AddXYZ(3.0, 4.0, 0.5);
    second->AddXYZ(0.0, 0.0, 0.0);
    polygon->m_ringList.push_back(std::move(second));
    polygon->m_dArea = 2.0;
    return polygon;
}

std::unique_ptr<CMXEntity> GoldenCircle()
{
    auto circle = std::make_unique<CMXCircle>();
    SetHeaderFields(*circle);
    circle->m_dRadius = 2.0;
    circle->m_vtCentre = CMXVertex(1.0, 2.0, 0.0);
    return circle;
}

std::unique_ptr<CMXEntity> GoldenEllipse()
{
    auto ellipse = std::make_unique<CMXEllipse>();
    SetHeaderFields(*ellipse);
    ellipse->m_dRadiusX = 2.0;
    ellipse->m_dRadiusY = 1.0;
    ellipse->m_nRotation = 30;
    ellipse->m_vtCentre = CMXVertex(1.0, 2.0, 0.0);
    return ellipse;
}

// The rotation of -1 becomes FFFFFFFF, so negative angles keep their sign in 4 bytes, and 350
// becomes 5E010000 (0x15E).
std::unique_ptr<CMXEntity> GoldenArc()
{
    auto arc = std::make_unique<CMXArc>();
    SetHeaderFields(*arc);
    arc->m_dRadiusX = 2.0;
    arc->m_dRadiusY = 1.0;
    arc->m_nRotation = -1;
    arc->m_nStartAngle = 350;
    arc->m_nEndAngle = 10;
    arc->m_vtCentre = CMXVertex(1.0, 2.0, 0.0);
    return arc;
}

struct GoldenRecord
{
    const char* name;
    std::function<std::unique_ptr<CMXEntity>()> make;
    const char* typeHex;
    const char* bodyHex;
};

// The order matters: a later test takes the polygon by its index 2.
const GoldenRecord kGoldenRecords[] = {
    {"point", GoldenPoint, "01000000", "000000000000F03F 0000000000000040 000000000000E03F"},
    {"line", GoldenLine, "02000000",
     "02000000 0000000000000000 0000000000000000 0000000000000000"
     "0000000000000840 0000000000001040 0000000000000000 0000000000001440"},
    {"polygon", GoldenPolygon, "03000000",
     "02000000 01000000 000000000000F03F 0000000000000040 0000000000000000"
     "02000000 0000000000000840 0000000000001040 000000000000E03F"
     "0000000000000000 0000000000000000 0000000000000000 0000000000000040"},
    {"circle", GoldenCircle, "06000000", "0000000000000040 000000000000F03F 0000000000000040 0000000000000000"},
    {"ellipse", GoldenEllipse, "07000000",
     "0000000000000040 000000000000F03F 1E000000 000000000000F03F 0000000000000040 0000000000000000"},
    {"arc", GoldenArc, "08000000",
     "0000000000000040 000000000000F03F FFFFFFFF 5E010000 0A000000"
     "000000000000F03F 0000000000000040 0000000000000000"},
};

std::string GoldenHex(const GoldenRecord& record)
{
    return Packed(std::string(record.typeHex) + kHeaderTail + record.bodyHex);
}

} // namespace

TEST(EntityRecord, EveryTypeWritesItsGoldenBytesAndReadsBackEqual)
{
    for (const GoldenRecord& record : kGoldenRecords) {
        SCOPED_TRACE(record.name);
        const auto entity = record.make();
        const std::string bytes = RecordBytes(*entity);
        ASSERT_EQ(Hex(bytes), GoldenHex(record));

        CMXRecordReader reader;
        reader.AttachBuffer(bytes.data(), bytes.size());
        std::unique_ptr<CMXEntity> read;
        ASSERT_EQ(MXReadEntity(reader, read), MX_RESULT_SUCCESS);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetType(), entity->GetType());
        EXPECT_EQ(reader.GetRemains(), 0u);
        // Every stored field came back: the read entity writes the same bytes.
        EXPECT_EQ(Hex(RecordBytes(*read)), Hex(bytes));
        EXPECT_EQ(read->m_nId, 0x01020304);
        EXPECT_EQ(read->m_nLayerId, 0x0506);
        EXPECT_TRUE(read->IsByLayer());
    }
}

// A plain base entity has type code 0 and no body, so its record is just the 71 header bytes.
TEST(EntityRecord, EntityOfNoTypeWritesTheHeaderAlone)
{
    CMXEntity entity;
    SetHeaderFields(entity);
    const std::string bytes = RecordBytes(entity);
    EXPECT_EQ(bytes.size(), MX_ENTITY_HEADER_SIZE);
    EXPECT_EQ(Hex(bytes), Packed(std::string("00000000") + kHeaderTail));
}

TEST(EntityRecord, PeekThenReadHeaderReadsTheTypeTwice)
{
    const std::string bytes = RecordBytes(*GoldenPoint());
    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    // Peeking leaves the position at 0, which ReadHeader relies on: it reads the type code again
    // as the first field and ends 71 bytes on.
    ASSERT_EQ(MXPeekEntityType(reader), MX_ENTITY_POINT);
    EXPECT_EQ(reader.GetOffset(), 0u);
    CMXPoint point;
    ASSERT_EQ(point.ReadHeader(reader), MX_RESULT_SUCCESS);
    EXPECT_EQ(reader.GetOffset(), MX_ENTITY_HEADER_SIZE);
    EXPECT_EQ(point.m_nLineWidth, 3);

    // A record of another type is refused: the class and its type code always agree.
    reader.Seek(0);
    CMXLine line;
    // The record holds a point, so a line refuses it before taking anything over: the position
    // stays at 0 and the width keeps its default of 1 instead of becoming 3.
    EXPECT_EQ(line.ReadHeader(reader), MX_RESULT_FAILURE);
    EXPECT_EQ(line.Read(reader), MX_RESULT_FAILURE);
    EXPECT_EQ(reader.GetOffset(), 0u);
    EXPECT_EQ(line.m_nLineWidth, 1);
}

TEST(EntityRecord, PolygonDropsEmptyRingsAndKeepsTheStoredArea)
{
    auto polygon = GoldenPolygon();
    auto& typed = static_cast<CMXPolygon&>(*polygon);
    // Puts an empty ring between the two real ones, so the reader has to skip it and still find
    // the ring behind it.
    typed.m_ringList.insert(typed.m_ringList.begin() + 1, std::make_unique<CMXVertexList>());
    const std::string bytes = RecordBytes(typed);
    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    CMXPolygon read;
    ASSERT_EQ(read.Read(reader), MX_RESULT_SUCCESS);
    EXPECT_EQ(read.GetRingCount(), 2);
    // Rings of one and two vertices enclose nothing, so 2.0 must come from the record and not from
    // a fresh calculation.
    EXPECT_EQ(read.m_dArea, 2.0);
    // The next write has one ring fewer: it matches the record without the empty ring.
    EXPECT_EQ(Hex(RecordBytes(read)), GoldenHex(kGoldenRecords[2]));
}

TEST(EntityRecord, EveryTruncationFailsCleanlyAndBuildsNothing)
{
    for (const GoldenRecord& record : kGoldenRecords) {
        SCOPED_TRACE(record.name);
        const std::string bytes = RecordBytes(*record.make());
        // Stops one byte short of the full record, which would be valid. The point record, for
        // example, has 71 + 24 = 95 bytes and is tried at sizes 0 to 94.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            // A fresh copy of exactly the prefix, so reading one byte too many is caught.
            const std::string prefix = bytes.substr(0, size);
            CMXRecordReader reader;
            reader.AttachBuffer(prefix.data(), prefix.size());
            std::unique_ptr<CMXEntity> read;
            ASSERT_EQ(MXReadEntity(reader, read), MX_RESULT_FAILURE) << "at " << size;
            EXPECT_EQ(read, nullptr);
            EXPECT_EQ(reader.GetOffset(), 0u);
        }
    }
}

TEST(EntityRecord, DamagedCountsAndTypesFailAndLeaveTheEntityAsItWas)
{
    const std::size_t body = MX_ENTITY_HEADER_SIZE;
    auto patch = [](std::string bytes, std::size_t offset, const std::string& value) {
        return bytes.replace(offset, value.size(), value);
    };
    const std::string line = RecordBytes(*GoldenLine());
    const std::string polygon = RecordBytes(*GoldenPolygon());
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The explicit length 4 keeps the zero bytes that would otherwise end the literal. A line
    // count of 3 needs 72 bytes of vertices where 56 remain. The second ring's count lies past the
    // ring count, the first ring's count and its one vertex, 4 + 4 + 24 = 32 bytes into the body.
    const Case cases[] = {
        {"line vertex count above what is there", patch(line, body, std::string("\x03\x00\x00\x00", 4))},
        {"line vertex count negative", patch(line, body, std::string("\x00\x00\x00\x80", 4))},
        {"polygon ring count huge", patch(polygon, body, std::string("\xFF\xFF\xFF\x7F", 4))},
        {"polygon ring count negative", patch(polygon, body, std::string("\xFF\xFF\xFF\xFF", 4))},
        {"polygon second ring count huge", patch(polygon, body + 4 + 4 + 24, std::string("\x00\x00\x00\x40", 4))},
        {"unknown type code", patch(line, 0, std::string("\x0C\x00\x00\x00", 4))},
        {"type without a class yet", patch(line, 0, std::string("\x05\x00\x00\x00", 4))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXRecordReader reader;
        reader.AttachBuffer(c.bytes.data(), c.bytes.size());
        std::unique_ptr<CMXEntity> read;
        EXPECT_EQ(MXReadEntity(reader, read), MX_RESULT_FAILURE);
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(reader.GetOffset(), 0u);
    }

    // Reading into an existing entity: a failed read changes neither header nor body.
    CMXLine existing;
    existing.m_nId = 77;
    existing.AddVertex(9.0, 9.0, 9.0);
    CMXRecordReader reader;
    // The header of this case is intact and only the vertex count is wrong, so the checks below
    // show that header fields are not taken over when the body fails.
    reader.AttachBuffer(cases[0].bytes.data(), cases[0].bytes.size());
    EXPECT_EQ(existing.Read(reader), MX_RESULT_FAILURE);
    EXPECT_EQ(existing.m_nId, 77);
    EXPECT_EQ(existing.m_mxVertices.m_nCount, 1);
    EXPECT_EQ(existing.m_nLayerId, 0);
}

// Records carry no overall length, so each read has to stop exactly at its own end for the next
// one to start at the right byte.
TEST(EntityRecord, RecordsFollowOneAnotherWithoutFraming)
{
    CMXRecordWriter writer;
    for (const GoldenRecord& record : kGoldenRecords)
        record.make()->Write(writer);
    CMXRecordReader reader;
    reader.AttachBuffer(writer.Bytes().data(), writer.Bytes().size());
    for (const GoldenRecord& record : kGoldenRecords) {
        std::unique_ptr<CMXEntity> read;
        ASSERT_EQ(MXReadEntity(reader, read), MX_RESULT_SUCCESS) << record.name;
        EXPECT_EQ(Hex(RecordBytes(*read)), GoldenHex(record));
    }
    EXPECT_EQ(reader.GetRemains(), 0u);
}
