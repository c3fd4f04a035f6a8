/*
 * Checks placed symbols, texts and user-style lines in four respects: their record bytes, their
 * bounding rectangles, moving them and copying them. One table of golden entities feeds the record
 * tests and the copy test, so a new row is covered by the round trip, the truncation loop and the
 * clone comparison at once. The rectangle tests set the fields first and then call UpdateMBR with
 * the style or symbol it depends on. The UpdateMBR without arguments, reached through the base
 * class, has neither at hand and is tested separately.
 */
#include "EngineTestSupport.h"
#include "RecordTestUtil.h"

#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Box height per unit of style height for the font 굴림체: a height of 3 gives 3 * 1.2356 = 3.7068.
constexpr double kGulimche = 1.2356;

// The two scales and the three coordinates all differ from their neighbours, so fields written in
// the wrong order change the bytes.
std::unique_ptr<CMXEntity> GoldenSymbolEntity()
{
    auto entity = std::make_unique<CMXSymbolEntity>();
    entity->m_nSymbolId = 0x0102;
    entity->m_dScaleX = 2.0;
    entity->m_dScaleY = 0.5;
    entity->m_nRotation = 30;
    entity->m_vtInsertion = CMXVertex(1.0, 2.0, 0.5);
    return entity;
}

// The text mixes a Hangul syllable with a Latin letter, which makes three bytes in CP949 although
// it has two characters. A length counted in characters would not match the golden body.
std::unique_ptr<CMXEntity> GoldenText()
{
    auto text = std::make_unique<CMXText>();
    text->m_nAngle = -1;
    text->m_byAlignment = 0x44;
    text->m_nTextStyleId = 3;
    text->m_vtInsertion = CMXVertex(1.0, 2.0, 0.5);
    text->SetText("가A");
    return text;
}

std::unique_ptr<CMXEntity> GoldenStyledLine()
{
    auto line = std::make_unique<CMXUserStyleLine>();
    line->m_nLineStyleId = 5;
    line->AddVertex(0.0, 0.0, 0.0);
    line->AddVertex(3.0, 4.0, 0.0);
    // A stored length that the vertices do not give: reading must keep it.
    line->m_dLength = 99.0;
    return line;
}

// One row of the golden table. typeHex is compared with the first four bytes of the record and
// bodyHex with everything after the common header; the spaces in bodyHex only group the fields and
// are dealt with by Packed. A change to a make function needs the same change in its bodyHex.
struct GoldenBody
{
    const char* name;
    std::function<std::unique_ptr<CMXEntity>()> make;
    const char* typeHex;
    const char* bodyHex;
};

const GoldenBody kGoldenBodies[] = {
    {"placed symbol", GoldenSymbolEntity, "04000000",
     "0201 0000000000000040 000000000000E03F 1E000000"
     "000000000000F03F 0000000000000040 000000000000E03F"},
    {"text", GoldenText, "05000000",
     "FFFFFFFF 44 0300 000000000000F03F 0000000000000040 000000000000E03F"
     "03000000 B0A141 00"},
    {"user-style line", GoldenStyledLine, "09000000",
     "0500 FFFFFFFFFFFFEFFF FFFFFFFFFFFFEFFF 0000000000000000"
     "02000000 0000000000000000 0000000000000000 0000000000000000"
     "0000000000000840 0000000000001040 0000000000000000 0000000000C05840"},
};

} // namespace

TEST(StyledEntityRecord, BodiesWriteTheirGoldenBytesAndReadBackByteForByte)
{
    for (const GoldenBody& golden : kGoldenBodies) {
        SCOPED_TRACE(golden.name);
        const std::string bytes = RecordBytes(*golden.make());
        ASSERT_EQ(Hex(bytes.substr(0, 4)), golden.typeHex);
        // The header fields between the type and the body are not compared with golden text; only
        // the rewrite at the end of the loop covers them.
        ASSERT_EQ(Hex(bytes.substr(MX_ENTITY_HEADER_SIZE)), Packed(golden.bodyHex));

        CMXRecordReader reader;
        reader.AttachBuffer(bytes.data(), bytes.size());
        std::unique_ptr<CMXEntity> read;
        ASSERT_EQ(MXReadEntity(reader, read), MX_RESULT_SUCCESS);
        // Reading must use up the record exactly, since bytes left over would be taken for the
        // start of the next one.
        EXPECT_EQ(reader.GetRemains(), 0u);
        EXPECT_EQ(Hex(RecordBytes(*read)), Hex(bytes));
    }
}

TEST(StyledEntityRecord, ReadKeepsStoredLengthAndUnsetExtraPoint)
{
    const std::string bytes = RecordBytes(*GoldenStyledLine());
    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    CMXUserStyleLine line;
    // Read gets the record from its very first byte, type included, just as MXReadEntity does.
    ASSERT_EQ(line.Read(reader), MX_RESULT_SUCCESS);
    // The vertices (0, 0) and (3, 4) would give 5, so 99 shows that reading does not recompute the
    // length. The extra point was never set by the maker and must come back equal to a default
    // vertex.
    EXPECT_EQ(line.m_dLength, 99.0);
    EXPECT_EQ(line.m_vtPoint, CMXVertex());
    EXPECT_EQ(line.m_mxVertices.m_nCount, 2);
}

TEST(StyledEntityRecord, TruncatedOrDamagedRecordsFailAndChangeNothing)
{
    for (const GoldenBody& golden : kGoldenBodies) {
        SCOPED_TRACE(golden.name);
        const std::string bytes = RecordBytes(*golden.make());
        // Tries every proper prefix of the record, from no bytes at all to one byte short. Each
        // must fail, yield no entity and put the reader back at offset 0, so a caller never sees a
        // half-read record.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            const std::string cut = bytes.substr(0, size);
            CMXRecordReader reader;
            reader.AttachBuffer(cut.data(), cut.size());
            std::unique_ptr<CMXEntity> read;
            ASSERT_EQ(MXReadEntity(reader, read), MX_RESULT_FAILURE) << size;
            EXPECT_EQ(read, nullptr);
            EXPECT_EQ(reader.GetOffset(), 0u);
        }
    }
    // A text whose length is negative, or claims more bytes than there are.
    for (std::int32_t length : {-1, 4}) {
        std::string bytes = RecordBytes(*GoldenText());
        // The record ends with the four-byte text length, the three text bytes and one more byte,
        // so the length starts 8 bytes before the end. A length of 4 would swallow that last byte
        // and leave nothing to read after the text.
        const std::size_t at = bytes.size() - 8;
        // Writes the length with the lowest byte first. The cast to unsigned makes the shifts of
        // -1 well defined and gives four bytes of 0xFF.
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(static_cast<std::uint32_t>(length) >> (8 * i));
        CMXRecordReader reader;
        reader.AttachBuffer(bytes.data(), bytes.size());
        CMXText text;
        // Old content makes it visible that a failed Read leaves the text as it was.
        text.SetText("kept");
        EXPECT_EQ(text.Read(reader), MX_RESULT_FAILURE) << length;
        EXPECT_EQ(text.m_pszText, "kept");
        EXPECT_EQ(reader.GetOffset(), 0u);
    }
}

TEST(TextBox, FollowsFontAlignmentRotationAndCp949Bytes)
{
    struct Case
    {
        const char* name;
        const char* font;
        const char* text;
        std::uint8_t alignment;
        int angle;
        std::uint8_t flag;
        double minX, minY, maxX, maxY;
    };
    const double f = kGulimche;
    // With style width 2 and height 3 each CP949 byte is 1 wide, half the style width, and the box
    // is 3 times the font's factor high. "ABCD" with 0x88 therefore runs from 100 to 104 and
    // upwards from 200, 0x44 centres the box on the insertion point, and 0x22 puts it to the left
    // and below. The flag adds 0.3 of the box height to the width, 3 * 0.3 * 1.2356 = 1.11204.
    // Font names must match in full, otherwise the factor is 1.24.
    const Case cases[] = {
        {"left bottom", "굴림체", "ABCD", 0x88, 0, 0, 100, 200, 104, 200 + 3 * f},
        {"centre centre", "굴림체", "ABCD", 0x44, 0, 0, 98, 200 - 1.5 * f, 102, 200 + 1.5 * f},
        {"right top", "굴림체", "ABCD", 0x22, 0, 0, 96, 200 - 3 * f, 100, 200},
        {"no bits is right bottom", "굴림체", "ABCD", 0x00, 0, 0, 96, 200, 100, 200 + 3 * f},
        {"turned 90", "굴림체", "ABCD", 0x88, 90, 0, 100 - 3 * f, 200, 100, 204},
        {"turned 180", "굴림체", "ABCD", 0x88, 180, 0, 96, 200 - 3 * f, 100, 200},
        {"Hangul counts two bytes", "굴림체", "가나", 0x88, 0, 0, 100, 200, 104, 200 + 3 * f},
        {"mixed text", "굴림체", "가A", 0x88, 0, 0, 100, 200, 103, 200 + 3 * f},
        {"dotumche", "돋움체", "ABCD", 0x88, 0, 0, 100, 200, 104, 200 + 3 * 1.17975},
        {"batangche", "바탕체", "ABCD", 0x88, 0, 0, 100, 200, 104, 200 + 3 * 1.0814},
        {"other font", "Arial", "ABCD", 0x88, 0, 0, 100, 200, 104, 200 + 3 * 1.24},
        {"gulim is not gulimche", "굴림", "ABCD", 0x88, 0, 0, 100, 200, 104, 200 + 3 * 1.24},
        {"flag widens", "굴림체", "ABCD", 0x88, 0, 1, 100, 200, 104 + 3 * 0.3 * f, 200 + 3 * f},
        {"empty text", "굴림체", "", 0x88, 0, 0, 100, 200, 100, 200 + 3 * f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXTextStyle style;
        style.m_dWidth = 2.0;
        style.m_dHeight = 3.0;
        style.m_byFlag = c.flag;
        style.SetFontName(c.font);
        CMXText text;
        text.SetText(c.text);
        text.SetAlignment(c.alignment).m_nAngle = c.angle;
        text.m_vtInsertion = CMXVertex(100.0, 200.0, 7.0);
        text.UpdateMBR(&style);
        EXPECT_NEAR(text.m_mxMBR.m_vtMin.x, c.minX, 1e-9);
        EXPECT_NEAR(text.m_mxMBR.m_vtMin.y, c.minY, 1e-9);
        EXPECT_NEAR(text.m_mxMBR.m_vtMax.x, c.maxX, 1e-9);
        EXPECT_NEAR(text.m_mxMBR.m_vtMax.y, c.maxY, 1e-9);
        // The rectangle is flat: both corners take the z of the insertion point.
        EXPECT_EQ(text.m_mxMBR.m_vtMin.z, 7.0);
        EXPECT_EQ(text.m_mxMBR.m_vtMax.z, 7.0);
    }
}

TEST(TextBox, WithoutStyleKeepsTheRectangleAndDispatchOnlyExtends)
{
    CMXText text;
    text.m_mxMBR = CMXMBR(0.0, 0.0, 1.0, 1.0);
    text.m_vtInsertion = CMXVertex(5.0, 6.0, 0.0);
    // Without a style there is nothing to measure with, so the old rectangle stays, even though it
    // does not contain the insertion point.
    text.UpdateMBR(nullptr);
    EXPECT_EQ(text.m_mxMBR.GetRelation(CMXMBR(0.0, 0.0, 1.0, 1.0)), MX_MBR_EQUAL);
    // The base-class call merges the insertion point (5, 6) into the old rectangle 0..1 and never
    // shrinks it.
    static_cast<CMXEntity&>(text).UpdateMBR();
    EXPECT_EQ(text.m_mxMBR.GetRelation(CMXMBR(0.0, 0.0, 5.0, 6.0)), MX_MBR_EQUAL);
}

namespace {

// Origin (10, 10); a line (0, 0)-(20, 5) on layer 1 with its own style and a point (15, 15).
void BuildSymbol(CMXSymbol& symbol)
{
    symbol.m_vtOrigin = CMXVertex(10.0, 10.0, 0.0);
    auto* line = new CMXLine;
    line->m_nLayerId = 1;
    line->m_crLineColor = 12;
    line->m_nLineType = 3;
    line->m_nLineWidth = 4;
    // The line starts with its own layer, colour and style, so the explode test can tell which of
    // them are replaced by those of the placed symbol.
    line->SetByLayer(false);
    line->AddVertex(0.0, 0.0, 0.0);
    line->AddVertex(20.0, 5.0, 0.0);
    symbol.AddEntity(line);
    auto* point = new CMXPoint;
    point->m_vtPoint = CMXVertex(15.0, 15.0, 0.0);
    symbol.AddEntity(point);
}

} // namespace

TEST(PlacedSymbol, RectangleFollowsScaleAndRotationAsDrawn)
{
    // The definition spans (0, 0)-(20, 15) about its origin (10, 10): relative to the
    // insertion point x runs -10..10 and y -10..5 before scaling.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // Each result is the span scaled, turned and then moved to (110, 210). Stretched by 2 and 3 it
    // becomes -20..20 by -30..15, hence 90..130 and 180..225. A quarter turn maps x to -y, giving
    // -5..10 by -10..10. Without an origin the centre (10, 7.5) is the reference, so the height of
    // 15 is split into 7.5 on either side of 210. Negative scales count by their size only.
    const struct
    {
        const char* name;
        double dScaleX, dScaleY;
        int nRotation;
        bool bOrigin;
        CMXMBR expected;
    } cases[] = {
        {"as defined", 1, 1, 0, true, CMXMBR(100, 200, 120, 215)},
        {"stretched", 2, 3, 0, true, CMXMBR(90, 180, 130, 225)},
        {"negative scales do not mirror", -2, -3, 0, true, CMXMBR(90, 180, 130, 225)},
        {"quarter turn", 1, 1, 90, true, CMXMBR(105, 200, 120, 220)},
        // Scale 4, turned 30 degrees: the box of the turned corners (+-40, -40..20).
        {"scale 4 turned 30", 4, 4, 30, true,
         CMXMBR(110 - 40 * c - 20 * s, 210 - 40 * s - 40 * c, 110 + 40 * c + 40 * s, 210 + 40 * s + 20 * c)},
        // No origin ever set: the centre of the drawing goes on the insertion point.
        {"without an origin", 1, 1, 0, false, CMXMBR(100, 202.5, 120, 217.5)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CMXSymbol symbol;
        BuildSymbol(symbol);
        // A default vertex stands for an origin that was never set.
        if (!k.bOrigin)
            symbol.m_vtOrigin = CMXVertex();
        CMXSymbolEntity placed;
        placed.m_vtInsertion = CMXVertex(110.0, 210.0, 3.0);
        placed.m_dScaleX = k.dScaleX;
        placed.m_dScaleY = k.dScaleY;
        placed.m_nRotation = k.nRotation;
        placed.UpdateMBR(symbol);
        EXPECT_NEAR(placed.m_mxMBR.m_vtMin.x, k.expected.m_vtMin.x, 1e-9);
        EXPECT_NEAR(placed.m_mxMBR.m_vtMin.y, k.expected.m_vtMin.y, 1e-9);
        EXPECT_NEAR(placed.m_mxMBR.m_vtMax.x, k.expected.m_vtMax.x, 1e-9);
        EXPECT_NEAR(placed.m_mxMBR.m_vtMax.y, k.expected.m_vtMax.y, 1e-9);
    }

    // A symbol without a drawing (known by name only, drawn as a dot) covers its
    // insertion point, and nothing while that is unset.
    CMXSymbol empty;
    empty.m_vtOrigin = CMXVertex(0.0, 0.0, 0.0);
    CMXSymbolEntity placed;
    placed.UpdateMBR(empty);
    EXPECT_EQ(placed.m_mxMBR.GetRelation(CMXMBR()), MX_MBR_EQUAL);
    placed.m_vtInsertion = CMXVertex(110.0, 210.0, 3.0);
    placed.UpdateMBR(empty);
    EXPECT_EQ(placed.m_mxMBR.GetRelation(CMXMBR(110.0, 210.0, 110.0, 210.0)), MX_MBR_EQUAL);

    // The type dispatch has no symbol at hand: it only grows the old rectangle.
    placed.m_mxMBR = CMXMBR(0.0, 0.0, 1.0, 1.0);
    static_cast<CMXEntity&>(placed).UpdateMBR();
    EXPECT_EQ(placed.m_mxMBR.GetRelation(CMXMBR(0.0, 0.0, 110.0, 210.0)), MX_MBR_EQUAL);
}

TEST(PlacedSymbol, ASymbolWithoutAnOriginLeavesTheDataSetsExtentFinite)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayer(dataSet, *AddGroup(dataSet, "g"), "s");
    auto* symbol = new CMXSymbol;
    BuildSymbol(*symbol);
    symbol->m_vtOrigin = CMXVertex();
    symbol->SetName("loose");
    // The symbol goes in before the entity that refers to it: AddEntity works out the placed
    // rectangle itself and needs the drawing found under m_nSymbolId.
    dataSet.AddSymbol(symbol);
    auto* placed = new CMXSymbolEntity;
    placed->m_nLayerId = layer->m_nLayerId;
    placed->m_nSymbolId = symbol->m_nSymbolId;
    placed->m_vtInsertion = CMXVertex(500.0, 600.0, 0.0);
    ASSERT_EQ(dataSet.AddEntity(placed), MX_RESULT_SUCCESS);
    // The placed symbol is the only entity, so its layer and the data set must have the same
    // extent. An unset origin used as a real coordinate would spoil all three; the drawing's
    // centre gives 500 +- 10 and 600 +- 7.5.
    for (const CMXMBR* mbr : {&placed->m_mxMBR, &layer->m_mxMBR, &dataSet.m_mxMBR}) {
        EXPECT_TRUE(std::isfinite(mbr->GetWidth()) && std::isfinite(mbr->GetHeight()));
        EXPECT_EQ(mbr->GetRelation(CMXMBR(490, 592.5, 510, 607.5)), MX_MBR_EQUAL);
    }
}

TEST(PlacedSymbol, ExplodeGivesMovedCopiesOnThePlacedSymbolsLayerAndColour)
{
    CMXSymbol symbol;
    BuildSymbol(symbol);
    CMXSymbolEntity placed;
    placed.m_nLayerId = 7;
    placed.m_crLineColor = 255;
    placed.m_byFlags = MX_ENTITY_FLAG_BYLAYER;
    // The scale of 2 is set to show that Explode does not apply it. The copies are only moved by
    // insertion point minus origin, (100, 200, 3), so (20, 5) ends at (120, 205) and not at a
    // stretched position.
    placed.m_dScaleX = placed.m_dScaleY = 2.0;
    placed.m_vtInsertion = CMXVertex(110.0, 210.0, 3.0);

    CMXCursorList out;
    placed.Explode(symbol, out);
    ASSERT_EQ(out.GetCount(), 2);
    // The type is asserted before the cast, because a static_cast to the wrong class would be
    // undefined behaviour.
    ASSERT_EQ(out.GetAt(0)->GetType(), MX_ENTITY_LINE);
    const auto& line = static_cast<const CMXLine&>(*out.GetAt(0));
    EXPECT_EQ(line.m_nLayerId, 7);
    EXPECT_EQ(line.m_crLineColor, 255u);
    EXPECT_TRUE(line.IsByLayer());
    // Line type and width still come from the symbol's line; only layer, colour and the by-layer
    // flag are taken from the placed symbol.
    EXPECT_EQ(line.m_nLineType, 3);
    EXPECT_EQ(line.m_nLineWidth, 4);
    EXPECT_EQ(line.m_mxVertices.m_arrVertex[0], CMXVertex(100.0, 200.0, 3.0));
    EXPECT_EQ(line.m_mxVertices.m_arrVertex[1], CMXVertex(120.0, 205.0, 3.0));
    ASSERT_EQ(out.GetAt(1)->GetType(), MX_ENTITY_POINT);
    EXPECT_EQ(static_cast<const CMXPoint&>(*out.GetAt(1)).m_vtPoint, CMXVertex(115.0, 215.0, 3.0));
    // The symbol's own entities are untouched.
    EXPECT_EQ(static_cast<const CMXLine&>(*symbol.m_mxEntityList.GetAt(0)).m_nLayerId, 1);
    // The copies belong to the caller, who frees them through the list.
    out.DeleteAllEntities();
}

TEST(StyledEntities, OffsetMovesEveryCoordinateAndTheRectangle)
{
    const CMXVertex offset(1.0, 2.0, 3.0);
    const CMXMBR moved(1.0, 2.0, 2.0, 3.0);
    // The rectangle is preset here, after the caller has set the coordinates, so it is known
    // before the move. z is checked on its own, next to the comparison of the rectangle.
    auto check = [&](CMXEntity& entity) {
        entity.m_mxMBR = CMXMBR(0.0, 0.0, 1.0, 1.0);
        entity.OffsetByVertex(offset);
        EXPECT_EQ(entity.m_mxMBR.GetRelation(moved), MX_MBR_EQUAL);
        EXPECT_EQ(entity.m_mxMBR.m_vtMin.z, 3.0);
    };
    CMXSymbolEntity placed;
    placed.m_vtInsertion = CMXVertex(0.0, 0.0, 0.0);
    check(placed);
    EXPECT_EQ(placed.m_vtInsertion, offset);
    CMXText text;
    text.m_vtInsertion = CMXVertex(0.0, 0.0, 0.0);
    check(text);
    EXPECT_EQ(text.m_vtInsertion, offset);
    CMXUserStyleLine line;
    line.m_vtPoint = CMXVertex(0.0, 0.0, 0.0);
    // Added straight to the vertex array; (1, 1, 1) moved by (1, 2, 3) gives (2, 3, 4).
    line.m_mxVertices.AddXYZ(1.0, 1.0, 1.0);
    check(line);
    EXPECT_EQ(line.m_vtPoint, offset);
    EXPECT_EQ(line.m_mxVertices.m_arrVertex[0], CMXVertex(2.0, 3.0, 4.0));
}

TEST(StyledEntities, UserStyleLineLengthFollowsOnlyTheDispatch)
{
    CMXUserStyleLine line;
    line.AddVertex(0.0, 0.0, 0.0);
    line.AddVertex(3.0, 4.0, 9.0);
    // AddVertex extends the rectangle at once but leaves the length alone; the base-class
    // UpdateMBR computes it. The length is measured in the plane: 3 and 4 give 5, and the z
    // difference of 9 is ignored.
    EXPECT_EQ(line.m_dLength, 0.0);
    EXPECT_EQ(line.m_mxMBR.GetRelation(CMXMBR(0.0, 0.0, 3.0, 4.0)), MX_MBR_EQUAL);
    static_cast<CMXEntity&>(line).UpdateMBR();
    EXPECT_EQ(line.m_dLength, 5.0);
}

TEST(StyledEntities, CopiesKeepTheirMembersButNotTheId)
{
    CMXTextStyle style;
    auto text = GoldenText();
    text->m_nId = 42;
    static_cast<CMXText&>(*text).m_pTextStyle = &style;
    const auto copy = text->Clone();
    EXPECT_EQ(copy->m_nId, 0);
    // The style is shared and not copied, so it must outlive both the text and its clone.
    EXPECT_EQ(static_cast<CMXText&>(*copy).m_pTextStyle, &style);
    // The ids differ, so the comparison skips the first eight bytes of the records. The golden
    // entities below are never given an id, and their clones must match in full.
    EXPECT_EQ(RecordBytes(*copy).substr(8), RecordBytes(*text).substr(8));
    for (const GoldenBody& golden : kGoldenBodies) {
        const auto entity = golden.make();
        EXPECT_EQ(Hex(RecordBytes(*entity->Clone())), Hex(RecordBytes(*entity))) << golden.name;
        // release() gives up ownership before MXDestroyEntity takes the pointer; otherwise the
        // clone would be deleted twice.
        EXPECT_TRUE(MXDestroyEntity(entity->Clone().release())) << golden.name;
    }
}
