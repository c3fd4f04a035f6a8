/*
 * Checks line style records by building styles in memory, writing them through CMXRecordWriter and
 * comparing the bytes with hand-made ones, then reading them back with CMXRecordReader. Stroke
 * entries exist in two widths: ReadOld takes 16-bit entries and Read takes doubles, while Write
 * puts out the 16-bit form. The later tests leave the records and check the lengths and rectangles
 * worked out for elements, then how the element list and the style list find, replace, remove and
 * delete what they hold. Elements are created with new and handed to a list, so the tests also
 * show who deletes them.
 */
#include "RecordTestUtil.h"

#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXUserLineStyle.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

const CMXMBR kUnitBox(0.0, 0.0, 1.0, 1.0);
// The same box as kUnitBox in its stored form: six little-endian doubles, minimum x, y, z and then
// maximum x, y, z, where 1.0 is 000000000000F03F.
const char* const kUnitBoxHex = "0000000000000000 0000000000000000 0000000000000000"
                                "000000000000F03F 000000000000F03F 0000000000000000";

std::string StyleBytes(const CMXUserLineStyle& style)
{
    CMXRecordWriter writer;
    style.Write(writer);
    return writer.Bytes();
}

// The length and rectangle are set by hand so that the written bytes are known; nothing here
// derives them from the entries.
CMXLineStyleDash* NewStroke(std::vector<double> entries, double dLength)
{
    auto* stroke = new CMXLineStyleDash;
    stroke->m_pdDashes = std::move(entries);
    stroke->m_dLength = dLength;
    stroke->m_mxMBR = kUnitBox;
    return stroke;
}

// Style 5 "L" with a stroke (ids 0), a symbol element (1) and a text element (2); the
// elements are appended as they are, without recomputing their rectangles.
void BuildStyle(CMXUserLineStyle& style)
{
    style.m_nLineStyleId = 5;
    style.m_vtOrigin = CMXVertex(0.0, 0.0, 0.0);
    style.SetName("L");
    // Add gives the ids 0, 1 and 2 in the order of the calls. The fractions in the entries are
    // there to show what the 16-bit form drops.
    style.m_mxElementList.Add(NewStroke({5.7, -2.2, 3.0}, 10.0));
    auto* symbol = new CMXLineStyleSymbol;
    symbol->m_dOffsetX = 1.0;
    symbol->SetName("s");
    symbol->m_mxMBR = kUnitBox;
    symbol->m_nSymbolId = 3;
    symbol->m_dScaleY = 2.0;
    symbol->m_nRotation = 90;
    symbol->m_vtPoint = CMXVertex(1.0, 2.0, 0.0);
    style.m_mxElementList.Add(symbol);
    auto* text = new CMXLineStyleText;
    text->m_mxMBR = kUnitBox;
    text->m_vtPoint = CMXVertex(1.0, 2.0, 0.0);
    text->m_dHeight = 2.0;
    text->m_dWidth = 1.0;
    text->SetFontName("굴림체");
    text->SetText("AB");
    style.m_mxElementList.Add(text);
}

std::string GoldenStyleHex()
{
    const std::string box = kUnitBoxHex;
    // Numbers are little-endian. The head holds number 5, the origin, pattern length 10.0 (a new
    // style's value), the name, the description and an element count of 3. A name is a 16-bit
    // length, its bytes and a closing zero that the length leaves out; an empty one is the bare
    // zero length. The text element's font name and text have 32-bit lengths instead, and the
    // three Korean letters of the font take six bytes.
    return Packed("0500 0000000000000000 0000000000000000 0000000000000000 0000000000002440"
                  "0100 4C00 0000 03000000"
                  // stroke: kind, offsets, id, rectangle, no name, 16-bit entries, length
                  "0100 0000000000000000 0000000000000000 00000000" +
                  box +
                  "0000 0300 0500 FEFF 0300 0000000000002440"
                  // symbol element
                  "0200 000000000000F03F 0000000000000000 01000000" +
                  box +
                  "0100 7300 0300 000000000000F03F 0000000000000040 5A000000"
                  "000000000000F03F 0000000000000040 0000000000000000"
                  // text element
                  "0300 0000000000000000 0000000000000000 02000000" +
                  box +
                  "0000 44 000000000000F03F 0000000000000040 0000000000000000"
                  "0000000000000040 00000000 000000000000F03F 06000000 B1BCB8B2C3BC 00 02000000 4142 00");
}

// A style record holding one stroke element with the entries in the double form (or the
// 16-bit form) and the stored pattern length 3.
std::string StrokeStyleBytes(const std::vector<double>& entries, bool bDoubleForm)
{
    // Put together field by field because Write cannot produce the double form.
    CMXRecordWriter writer;
    writer.WriteInt16(6);
    writer.WriteVertex(CMXVertex(0.0, 0.0, 0.0));
    // Deliberately not the 10 that the entries of the test below add up to, so that a kept pattern
    // length can be told from a recomputed one.
    writer.WriteDouble(3.0);
    writer.WriteUInt16(0);
    writer.WriteUInt16(0);
    writer.WriteInt32(1);
    writer.WriteInt16(MX_ELEMENT_STROKE);
    writer.WriteDouble(0.0);
    writer.WriteDouble(0.0);
    writer.WriteInt32(0);
    writer.WriteMBR(kUnitBox);
    writer.WriteUInt16(0);
    writer.WriteUInt16(static_cast<std::uint16_t>(entries.size()));
    for (double entry : entries) {
        // Only the width of the entries differs between the forms. The record carries no mark of
        // it, so the caller has to pick the matching reader.
        if (bDoubleForm)
            writer.WriteDouble(entry);
        else
            writer.WriteInt16(static_cast<std::int16_t>(entry));
    }
    writer.WriteDouble(0.0);
    return writer.Bytes();
}

} // namespace

TEST(UserLineStyleRecord, WritesGoldenBytesInThe16BitFormAndReadsBack)
{
    CMXUserLineStyle style;
    BuildStyle(style);
    const std::string bytes = StyleBytes(style);
    ASSERT_EQ(Hex(bytes), GoldenStyleHex());

    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    CMXUserLineStyle read;
    ASSERT_EQ(read.ReadOld(reader), MX_RESULT_SUCCESS);
    EXPECT_EQ(reader.GetRemains(), 0u);
    // The fractions were already lost in the first writing, so a second writing must give
    // identical bytes.
    EXPECT_EQ(Hex(StyleBytes(read)), Hex(bytes));
    const auto* stroke = static_cast<const CMXLineStyleDash*>(read.m_mxElementList.GetAt(0));
    // Entries are cut toward zero, not rounded: 5.7 becomes 5 and -2.2 becomes -2.
    EXPECT_EQ(stroke->m_pdDashes, (std::vector<double>{5.0, -2.0, 3.0}));
    const auto* text = static_cast<const CMXLineStyleText*>(read.m_mxElementList.GetAt(2));
    EXPECT_EQ(text->m_pszFontName, "굴림체");
    EXPECT_EQ(text->m_pszText, "AB");
}

TEST(UserLineStyleRecord, BothStrokeFormsAndThePatternLength)
{
    // Whole numbers, so both forms hold them exactly. Gaps count by their size: 4 + 1 + 4 + 1 =
    // 10.
    const std::vector<double> entries = {4.0, -1.0, 4.0, -1.0};
    struct Case
    {
        const char* name;
        bool doubleForm;
        double patternLength;
    };
    // The double-form reader takes the pattern length from the stroke; the 16-bit one keeps it.
    const Case cases[] = {{"double form", true, 10.0}, {"16-bit form", false, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = StrokeStyleBytes(entries, c.doubleForm);
        CMXRecordReader reader;
        reader.AttachBuffer(bytes.data(), bytes.size());
        CMXUserLineStyle style;
        ASSERT_EQ(c.doubleForm ? style.Read(reader) : style.ReadOld(reader), MX_RESULT_SUCCESS);
        EXPECT_EQ(reader.GetRemains(), 0u);
        EXPECT_EQ(style.m_dPatternLength, c.patternLength);
        EXPECT_EQ(static_cast<const CMXLineStyleDash*>(style.m_mxElementList.GetAt(0))->m_pdDashes, entries);
        // Written back, the stroke is always in the 16-bit form.
        style.m_dPatternLength = 3.0;
        // The pattern length is put back to 3.0 first because the double-form reader replaced it
        // with 10, and the expected record stores 3.
        EXPECT_EQ(Hex(StyleBytes(style)), Hex(StrokeStyleBytes(entries, false)));
    }
}

TEST(UserLineStyleRecord, TruncationOrAnUnknownKindFailsAndChangesNothing)
{
    CMXUserLineStyle golden;
    BuildStyle(golden);
    const std::string bytes = StyleBytes(golden);
    std::vector<std::string> damaged;
    // Every proper prefix is tried, from no bytes to all but the last, so the record breaks off
    // both between fields and inside them.
    for (std::size_t size = 0; size < bytes.size(); ++size)
        damaged.push_back(bytes.substr(0, size));
    // The kind of the first element (after number, origin, length, name "L", no
    // description and the count) becomes 4, which has no known body.
    std::string unknownKind = bytes;
    // The sum is 44: the name takes 4 bytes (length, letter, closing zero) and the empty
    // description 2. The byte there is the low half of the 16-bit kind.
    unknownKind[2 + 24 + 8 + 4 + 2 + 4] = 4;
    damaged.push_back(unknownKind);

    for (const std::string& record : damaged) {
        for (bool bDoubleForm : {false, true}) {
            CMXRecordReader reader;
            reader.AttachBuffer(record.data(), record.size());
            CMXUserLineStyle read;
            // A name set beforehand shows whether a failed read overwrites a style that was
            // already filled.
            read.SetName("kept");
            const int nResult = bDoubleForm ? read.Read(reader) : read.ReadOld(reader);
            ASSERT_EQ(nResult, MX_RESULT_FAILURE) << record.size();
            EXPECT_EQ(read.m_pszName, "kept");
            EXPECT_EQ(read.m_mxElementList.GetCount(), 0);
            EXPECT_EQ(read.m_dPatternLength, 10.0);
            // A failed read also puts the reader back to where the record began.
            EXPECT_EQ(reader.GetOffset(), 0u);
        }
    }
}

TEST(UserLineStyleRecord, AbsentOrEmptyNamesTakeTwoZeroLengths)
{
    CMXUserLineStyle style;
    style.SetName("");
    const std::string bytes = StyleBytes(style);
    // The eight zero bytes after the number, origin and pattern length are two 16-bit name lengths
    // and the 32-bit element count.
    EXPECT_EQ(Hex(bytes.substr(2 + 24 + 8)), "0000000000000000");
    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    CMXUserLineStyle read;
    ASSERT_EQ(read.ReadOld(reader), MX_RESULT_SUCCESS);
    EXPECT_TRUE(read.m_pszName.empty());
    EXPECT_TRUE(read.m_pszDescription.empty());
}

TEST(UserLineStyleRecord, ReadKeepsElementIdsAndTheNextIdFollowsThem)
{
    CMXUserLineStyle style;
    for (int id : {0, 3, 7}) {
        auto* stroke = NewStroke({1.0}, 1.0);
        style.m_mxElementList.Add(stroke);
        // Set after Add, which gives the element an id of its own. The gaps in 0, 3, 7 tell kept
        // ids from ones numbered anew.
        stroke->m_nElementId = id;
    }
    const std::string bytes = StyleBytes(style);
    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    CMXUserLineStyle read;
    ASSERT_EQ(read.ReadOld(reader), MX_RESULT_SUCCESS);
    EXPECT_EQ(read.m_mxElementList.GetAt(1)->m_nElementId, 3);
    // One past the id 7, not the element count 3, so an element added later cannot repeat an id
    // that was read.
    EXPECT_EQ(read.m_mxElementList.m_nNextElementId, 8);
    auto* added = new CMXLineStyleText;
    read.AddElement(added);
    EXPECT_EQ(added->m_nElementId, 8);
}

TEST(LineStyleStroke, DashTotalAndThe16BitForm)
{
    struct Case
    {
        std::vector<double> entries;
        // Sum of the sizes of the entries once their fractions are cut: 5 + 2 + 3 = 10 for the
        // first case. It is not held to the 16-bit range.
        double total;
        // What the record keeps: values beyond the 16-bit range stop at its ends, so 40000 becomes
        // 32767, and NaN becomes 0.
        std::vector<std::int16_t> stored;
    };
    const Case cases[] = {
        {{5.7, -2.2, 3.0}, 10.0, {5, -2, 3}},
        // The total of long patterns does not wrap to a negative length.
        {{30000.0, -30000.0}, 60000.0, {30000, -30000}},
        {{40000.0, -40000.0, -0.9}, 80000.0, {32767, -32768, 0}},
        {{std::nan(""), 2.0}, 2.0, {0, 2}},
        {{}, 0.0, {}},
    };
    for (const Case& c : cases) {
        CMXLineStyleDash stroke;
        stroke.m_pdDashes = c.entries;
        EXPECT_EQ(stroke.GetDashTotal(), c.total);
        CMXRecordWriter writer;
        stroke.Write(writer);
        const std::string& bytes = writer.Bytes();
        // Kind, two offsets, id, rectangle, empty name length and entry count, 74 bytes in all;
        // the 8 bytes after the entries are the stroke's length.
        const std::size_t entriesAt = 2 + 8 + 8 + 4 + 48 + 2 + 2;
        ASSERT_EQ(bytes.size(), entriesAt + 2 * c.stored.size() + 8);
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            // Through unsigned char, since a negative char would spread its sign over the other
            // byte. FE and FF then join to FFFE, which is -2 as a 16-bit number.
            const auto low = static_cast<unsigned char>(bytes[entriesAt + 2 * i]);
            const auto high = static_cast<unsigned char>(bytes[entriesAt + 2 * i + 1]);
            EXPECT_EQ(static_cast<std::int16_t>(low | (high << 8)), c.stored[i]);
        }
    }
}

TEST(LineStyleElement, AddElementRecomputesRectangles)
{
    CMXUserLineStyle style;
    auto* bare = NewStroke({1.0}, 7.0);
    style.AddElement(bare);
    // AddElement, unlike the list's own Add, recomputes: a stroke without vertices loses the 7.0
    // set by hand and gets the default rectangle.
    EXPECT_EQ(bare->m_dLength, 0.0);
    EXPECT_EQ(bare->m_mxMBR.GetRelation(CMXMBR()), MX_MBR_EQUAL);

    auto* traced = new CMXLineStyleDash;
    traced->AddVertex(0.0, 0.0, 0.0);
    traced->AddVertex(3.0, 4.0, 0.0);
    style.AddElement(traced);
    // The length is measured along the vertices: from (0, 0) to (3, 4) is 5.
    EXPECT_EQ(traced->m_dLength, 5.0);
    EXPECT_EQ(traced->m_mxMBR.GetRelation(CMXMBR(0.0, 0.0, 3.0, 4.0)), MX_MBR_EQUAL);

    auto* symbol = new CMXLineStyleSymbol;
    symbol->m_vtPoint = CMXVertex(2.0, 3.0, 0.0);
    style.AddElement(symbol);
    // No symbol is passed to AddElement, so the rectangle is just the insertion point.
    EXPECT_EQ(symbol->m_mxMBR.GetRelation(CMXMBR(2.0, 3.0, 2.0, 3.0)), MX_MBR_EQUAL);
    EXPECT_EQ(style.m_mxElementList.GetCount(), 3);
    EXPECT_EQ(symbol->m_nElementId, 2);
}

TEST(LineStyleElement, TextBoxCountsBytesAndTurnsAllFourCorners)
{
    CMXLineStyleText text;
    text.SetText("AB");
    text.m_dHeight = 2.0;
    text.m_vtPoint = CMXVertex(10.0, 10.0, 0.0);
    text.UpdateMBR();
    // The box is centred on the point. Two bytes at 0.65 of the height 2.0 are 2.6 wide, so it
    // reaches 1.3 to each side and 1.0 up and down.
    EXPECT_NEAR(text.m_mxMBR.m_vtMin.x, 8.7, 1e-9);
    EXPECT_NEAR(text.m_mxMBR.m_vtMin.y, 9.0, 1e-9);
    EXPECT_NEAR(text.m_mxMBR.m_vtMax.x, 11.3, 1e-9);
    EXPECT_NEAR(text.m_mxMBR.m_vtMax.y, 11.0, 1e-9);

    // Turned by 45 degrees the box must hold the whole turned text.
    text.m_nRotation = 45;
    text.UpdateMBR();
    // The farthest corner, (1.3, 1.0) from the centre, lands on an axis side at (1.3 + 1.0) *
    // sqrt(0.5), about 1.63.
    const double reach = (1.3 + 1.0) * std::sqrt(0.5);
    EXPECT_NEAR(text.m_mxMBR.m_vtMin.x, 10.0 - reach, 1e-9);
    EXPECT_NEAR(text.m_mxMBR.m_vtMax.y, 10.0 + reach, 1e-9);

    text.SetText("가나");
    text.m_nRotation = 0;
    text.UpdateMBR();
    // Two Korean letters count as four bytes, which makes the width 5.2.
    EXPECT_NEAR(text.m_mxMBR.GetWidth(), 4 * 2.0 * 0.65, 1e-9);
}

TEST(LineStyleElement, SymbolRectangleScalesTheSymbolExtentAboutItsOrigin)
{
    CMXSymbol symbol;
    symbol.m_vtOrigin = CMXVertex(10.0, 10.0, 0.0);
    auto* line = new CMXLine;
    line->m_mxVertices.AddXYZ(0.0, 0.0, 0.0);
    line->m_mxVertices.AddXYZ(20.0, 5.0, 0.0);
    symbol.m_mxEntityList.AddTail(line);
    CMXLineStyleSymbol element;
    element.m_vtPoint = CMXVertex(100.0, 100.0, 0.0);
    element.m_dScaleX = 2.0;
    element.m_dScaleY = 3.0;
    element.UpdateMBR(symbol);
    // Relative to the origin the line spans -10 to 10 and -10 to -5. Scaled by 2 and 3 that is -20
    // to 20 and -30 to -15, then moved by 100.
    EXPECT_EQ(element.m_mxMBR.GetRelation(CMXMBR(80.0, 70.0, 120.0, 85.0)), MX_MBR_EQUAL);

    CMXSymbol empty;
    element.UpdateMBR(empty);
    // A symbol without entities resets the rectangle to the default one instead of leaving the
    // earlier result.
    EXPECT_EQ(element.m_mxMBR.GetRelation(CMXMBR()), MX_MBR_EQUAL);
}

TEST(LineStyleElementList, PositionsIdsAndRemoval)
{
    CMXLineStyleElementList list;
    auto* a = new CMXLineStyleDash;
    auto* b = new CMXLineStyleText;
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.ReplaceAt(2, a), nullptr);
    auto* c = new CMXLineStyleSymbol;
    // The replaced element comes back to the caller, who must delete it, as is done with b below.
    // A position past the end gives nullptr and replaces nothing.
    EXPECT_EQ(list.ReplaceAt(1, c), b);
    EXPECT_EQ(list.GetAt(1), c);
    delete b;

    CMXLineStyleElementList other;
    other.AppendFrom(list);
    EXPECT_EQ(other.GetCount(), 2);
    // AppendFrom leaves list holding its elements too. They are taken out of other before list
    // deletes them, so that other is not left with deleted elements.
    other.Remove(a);
    other.Remove(c);

    EXPECT_EQ(list.RemoveById(5), MX_RESULT_FAILURE);
    list.DeleteById(a->m_nElementId);
    EXPECT_EQ(list.GetCount(), 1);
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(UserLineStyleList, FindsByNameAndNumberAndDeletes)
{
    CMXUserLineStyleList list;
    auto* unnamed = new CMXUserLineStyle;
    unnamed->m_nLineStyleId = 5;
    auto* first = new CMXUserLineStyle;
    first->m_nLineStyleId = 6;
    first->SetName("Fence");
    auto* second = new CMXUserLineStyle;
    second->m_nLineStyleId = 7;
    second->SetName("Fence");
    second->AddElement(new CMXLineStyleDash);
    list.AddTail(unnamed);
    list.AddTail(first);
    list.AddTail(second);
    EXPECT_EQ(list.m_nNextLineStyleId, 5);

    // Of two styles with the same name the earlier in the list is found, and case matters.
    EXPECT_EQ(list.FindByName("Fence"), first);
    EXPECT_EQ(list.FindByName("fence"), nullptr);
    // An empty name does not match the unnamed style, and a null name finds nothing.
    EXPECT_EQ(list.FindByName(""), nullptr);
    EXPECT_EQ(list.FindByName(nullptr), nullptr);
    EXPECT_EQ(list.FindByNumber(7), second);
    EXPECT_EQ(list.FindByNumber(8), nullptr);

    EXPECT_EQ(list.RemoveByNumber(6), MX_RESULT_SUCCESS);
    // RemoveByNumber only takes the style out of the list, so deleting it is left to the caller;
    // DeleteByNumber does both.
    delete first;
    EXPECT_EQ(list.DeleteByNumber(7), MX_RESULT_SUCCESS);
    // Deleting a number that is already gone still counts as success.
    EXPECT_EQ(list.DeleteByNumber(7), MX_RESULT_SUCCESS);
    EXPECT_EQ(list.GetCount(), 1);
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}
