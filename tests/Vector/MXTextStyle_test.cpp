/*
 * Checks the three record layouts of a text style and the list that owns the styles. A table pairs
 * each layout's bytes with its read method and expected values, so one loop covers reading,
 * leftover bytes and truncated input. Sizes are whole numbers in the older layout and doubles in
 * the other two, and the flag is stored only in the flagged one.
 */
#include "RecordTestUtil.h"

#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The width of 2.5 tells the layouts apart: the older one keeps only 2, the others keep the
// fraction. The font name's three characters take six bytes in the record.
CMXTextStyle GoldenStyle()
{
    CMXTextStyle style;
    style.m_nTextStyleId = 1;
    style.m_dWidth = 2.5;
    style.m_dHeight = 4.0;
    style.SetStyleName("S");
    style.SetFontName("굴림체");
    return style;
}

// Takes the write call as a function, so the same helper serves Write and WriteOld.
std::string Bytes(const std::function<void(CMXRecordWriter&)>& write)
{
    CMXRecordWriter writer;
    write(writer);
    return writer.Bytes();
}

// Takes the digits in pairs, so they must be even in number once packed. "B1" becomes 177, stored
// as the char with the same bits.
std::string FromHex(const std::string& spaced)
{
    const std::string hex = Packed(spaced);
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

using ReadFunction = int (CMXTextStyle::*)(CMXRecordReader&);

// The tests also pick table rows by index, 0 for older, 1 for current and 2 for flagged, so the
// order of the rows matters.
struct Layout
{
    const char* name;
    ReadFunction read;
    const char* hex;
    double width;
    double height;
    std::uint8_t flag;
};

// The golden style in each layout (the older one holds whole numbers).
const Layout kLayouts[] = {
    {"older", &CMXTextStyle::ReadOld, "0100 02000000 04000000 0100 5300 0600 B1BCB8B2C3BC 00", 2.0, 4.0, 0},
    {"current", &CMXTextStyle::Read, "0100 0000000000000440 0000000000001040 0100 5300 0600 B1BCB8B2C3BC 00", 2.5, 4.0,
     0},
    {"flagged", &CMXTextStyle::ReadWithFlag, "0100 0000000000000440 0000000000001040 01 0100 5300 0600 B1BCB8B2C3BC 00",
     2.5, 4.0, 1},
};

} // namespace

TEST(TextStyleRecord, EveryLayoutHasItsGoldenBytesAndReadsBack)
{
    const CMXTextStyle style = GoldenStyle();
    EXPECT_EQ(Hex(Bytes([&](CMXRecordWriter& w) { style.WriteOld(w); })), Packed(kLayouts[0].hex));
    EXPECT_EQ(Hex(Bytes([&](CMXRecordWriter& w) { style.Write(w); })), Packed(kLayouts[1].hex));

    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes = FromHex(layout.hex);
        CMXRecordReader reader;
        reader.AttachBuffer(bytes.data(), bytes.size());
        CMXTextStyle read;
        // The value 9 shows that a layout without a flag sets it to 0 and doesn't leave the old
        // value in place.
        read.m_byFlag = 9;
        ASSERT_EQ((read.*layout.read)(reader), MX_RESULT_SUCCESS);
        EXPECT_EQ(reader.GetRemains(), 0u);
        EXPECT_EQ(read.m_nTextStyleId, 1);
        EXPECT_EQ(read.m_dWidth, layout.width);
        EXPECT_EQ(read.m_dHeight, layout.height);
        EXPECT_EQ(read.m_byFlag, layout.flag);
        EXPECT_EQ(read.m_pszStyleName, "S");
        EXPECT_EQ(read.m_pszFontName, "굴림체");

        // Every incomplete prefix must fail, keep the style's earlier values and leave the reader
        // at its start.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            CMXRecordReader cut;
            cut.AttachBuffer(bytes.data(), size);
            CMXTextStyle untouched = GoldenStyle();
            ASSERT_EQ((untouched.*layout.read)(cut), MX_RESULT_FAILURE) << size;
            EXPECT_EQ(untouched.m_dWidth, 2.5);
            EXPECT_EQ(untouched.m_pszFontName, "굴림체");
            EXPECT_EQ(cut.GetOffset(), 0u);
        }
    }
}

TEST(TextStyleRecord, OlderLayoutWritesWholeSizesOfAtLeastOne)
{
    struct Case
    {
        double value;
        std::int32_t stored;
    };
    // The fraction is cut off, so 2.9 gives 2. Results below 1 and a NaN become 1, and 1e12 is
    // held at the largest 32-bit integer, since converting such doubles directly would be
    // undefined.
    const Case cases[] = {{0.4, 1}, {-3.0, 1}, {2.9, 2}, {1.0, 1}, {1e12, 2147483647}, {std::nan(""), 1}};
    for (const Case& c : cases) {
        CMXTextStyle style;
        style.m_dWidth = c.value;
        style.m_dHeight = c.value;
        const std::string bytes = Bytes([&](CMXRecordWriter& w) { style.WriteOld(w); });
        CMXRecordReader reader;
        reader.AttachBuffer(bytes.data(), bytes.size());
        CMXTextStyle read;
        ASSERT_EQ(read.ReadOld(reader), MX_RESULT_SUCCESS);
        EXPECT_EQ(read.m_dWidth, static_cast<double>(c.stored)) << c.value;
        EXPECT_EQ(read.m_dHeight, static_cast<double>(c.stored)) << c.value;
    }
}

TEST(TextStyleRecord, EmptyNamesAreThreeBytesAndTheFlagIsNotSaved)
{
    CMXTextStyle style;
    const std::string bytes = Bytes([&](CMXRecordWriter& w) { style.Write(w); });
    // The number takes 2 bytes and the two sizes 16, so the names begin at 18. An empty name here
    // is a two-byte length and a closing zero, unlike a symbol's empty description.
    EXPECT_EQ(Hex(bytes.substr(18)), "000000000000");

    // A flagged style widens its texts' boxes; saved by the program it loses the flag.
    const std::string flagged = FromHex(kLayouts[2].hex);
    CMXRecordReader reader;
    reader.AttachBuffer(flagged.data(), flagged.size());
    CMXTextStyle read;
    ASSERT_EQ(read.ReadWithFlag(reader), MX_RESULT_SUCCESS);
    CMXText text;
    text.SetText("AB");
    text.m_vtInsertion = CMXVertex(0.0, 0.0, 0.0);
    // The same text is measured under both styles. They differ only in the flag, so the difference
    // in width below comes from the flag alone.
    text.UpdateMBR(&read);
    const double widened = text.m_mxMBR.GetWidth();
    const std::string saved = Bytes([&](CMXRecordWriter& w) { read.Write(w); });
    CMXRecordReader again;
    again.AttachBuffer(saved.data(), saved.size());
    CMXTextStyle reread;
    ASSERT_EQ(reread.Read(again), MX_RESULT_SUCCESS);
    EXPECT_EQ(reread.m_byFlag, 0);
    text.UpdateMBR(&reread);
    EXPECT_NEAR(widened - text.m_mxMBR.GetWidth(), 4.0 * 0.3 * 1.2356, 1e-9);
}

TEST(TextStyleList, OwnsItsStylesAndWalksWithTheCursor)
{
    CMXTextStyleList list;
    // A null style is refused with null and not stored; the count below is still 2 after the two
    // real ones.
    EXPECT_EQ(list.AddTail(nullptr), nullptr);
    // The list takes ownership and hands back a plain pointer, valid until the style is deleted.
    CMXTextStyle* first = list.AddTail(std::make_unique<CMXTextStyle>());
    CMXTextStyle* second = list.AddTail(std::make_unique<CMXTextStyle>());
    ASSERT_EQ(list.GetCount(), 2);
    list.MoveFirst();
    EXPECT_EQ(list.GetNext(), first);
    EXPECT_EQ(list.GetNext(), second);
    // Past the last style the cursor gives null, as GetAt does for an index equal to the count.
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(list.GetAt(1), second);
    EXPECT_EQ(list.GetAt(2), nullptr);
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}
