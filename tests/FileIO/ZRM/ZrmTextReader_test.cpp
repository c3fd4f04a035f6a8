/*
 * Checks the text form of a map, a .zrm file of shapes paired with a .zra file of attribute rows,
 * by printing it, reading it and comparing bytes, values and reported problems. ReadMap and
 * WriteMap run the whole sequence of layer start, header, data block and layer end, with the two
 * files advancing side by side. Other tests write small files by hand and call single steps on
 * them; a step relies on the tokens the step before it has consumed. Expected messages contain
 * line numbers counted from these hand-written lines, so adding or removing a line moves them.
 */
#include "FileIO/ZRM/Translator/ZrmTextReader.h"

#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "FileIO/ZRM/Translator/ZrmSpatialLayer.h"
#include "FileIO/ZRM/Translator/ZrmTextFile.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Vector/Data/MXReadReport.h"
#include "ZrmTextTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

using ZrmTextReaderTest = ZrmTextTest;

// The last line gets its line break too, so element n of the list is line n of the file and
// further text can be appended directly. The line numbers in the expected messages are counted
// this way.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text.append(line).append("\r\n");
    return text;
}

// Reads every layer block of a pair the way the map readers do.
bool ReadMap(const std::string& base, CZrmSpatialFile& spatial, CZrmAttributeFile& attributes)
{
    // The last argument true opens the .zra beside the .zrm; tests that read shapes alone pass
    // false.
    CZrmTextFile file;
    if (!file.Open(base, ZRM_TEXT_READ, true))
        return false;
    std::int32_t id = 0;
    std::string name;
    // The loop ends at the first layer header that cannot be read, and the end of the file looks
    // the same as a mismatch there. The result is then true with the layers read so far, so
    // callers check the layer or table count as well.
    while (ZrmReadLayerHeader(file, id, name, ZRM_TEXT_GRAPHIC)) {
        CZrmSpatialLayer* layer = spatial.AddLayer(name, id);
        // id and name are overwritten from the attribute file's own layer start, so the table gets
        // the values found there and not those of the layer.
        if (!ZrmReadLayerHeader(file, id, name, ZRM_TEXT_ATTRIBUTE))
            return false;
        CZrmAttributeTable* table = attributes.AddTable(name, id);
        // A header call takes one side: a layer with a null table reads the .zrm, a null layer
        // with a table reads the .zra. ZrmReadData then takes both data blocks in one call, which
        // works because each header call stopped right after its own <END>.
        if (!ZrmReadHeader(file, layer, nullptr) || !ZrmReadHeader(file, nullptr, table) ||
            !ZrmReadData(file, layer, table))
            return false;
        // ZrmReadData has taken the <END> of the data block, which leaves <LAYER_END> as the next
        // token in both files. Taking it here puts both at the next <LAYER_START>; without this
        // the next header call would meet <LAYER_END> and the loop would stop after one layer.
        file.ReadToken(ZRM_TEXT_GRAPHIC);
        file.ReadToken(ZRM_TEXT_ATTRIBUTE);
        // These work from the finished records, so they come after ZrmReadData. The test with
        // ZrmLayerTotals covers the other way, where size and bounds are gathered while reading.
        layer->ComputeDataSize();
        layer->ComputeBounds();
        table->UpdateDataSize();
    }
    return true;
}

// Writes every layer with its table the way the map writers do.
bool WriteMap(const std::string& base, CZrmSpatialFile& spatial, CZrmAttributeFile& attributes, int decimals)
{
    CZrmTextFile file;
    if (!file.Open(base, ZRM_TEXT_WRITE, true))
        return false;
    file.SetDecimals(decimals);
    bool ok = true;
    // Layer i and table i are paired by position, not by name or id, so the attribute file must
    // hold a table for each layer, in the same order.
    for (std::int32_t i = 0; i < spatial.GetLayerCount(); ++i) {
        const CZrmSpatialLayer* layer = spatial.GetLayer(i);
        const CZrmAttributeTable* table = attributes.GetTable(i);
        // Once a step has failed, the && chain skips the remaining ones, for this layer and those
        // after it, so nothing is printed behind a broken block. The header functions print their
        // own <END>, while DATA is closed here with EndBlock. LAYER_END goes through BeginBlock
        // because it is a lone keyword with no <END> of its own.
        ok = ok && ZrmWriteLayerStart(file, layer->GetId(), layer->GetName(), ZRM_TEXT_GRAPHIC) &&
             CMXImportExportZRM::WriteLayerHeader(layer, &file) && file.BeginBlock("DATA", ZRM_TEXT_GRAPHIC) &&
             (layer->GetDimension() == 3 ? CMXImportExportZRM::WriteRecords3D(layer, &file)
                                         : CMXImportExportZRM::WriteRecords(layer, &file)) &&
             file.EndBlock(ZRM_TEXT_GRAPHIC) && file.BeginBlock("LAYER_END", ZRM_TEXT_GRAPHIC);
        ok = ok && ZrmWriteLayerStart(file, table->GetId(), table->GetName(), ZRM_TEXT_ATTRIBUTE) &&
             CMXImportExportZRM::WriteTableHeader(table, &file) && file.BeginBlock("DATA", ZRM_TEXT_ATTRIBUTE) &&
             CMXImportExportZRM::WriteAttributeRows(table, &file) && file.EndBlock(ZRM_TEXT_ATTRIBUTE) &&
             file.BeginBlock("LAYER_END", ZRM_TEXT_ATTRIBUTE);
    }
    // Close stands first so that it runs even when a write has failed; with the two swapped, a
    // false ok would skip it.
    return file.Close() && ok;
}

// A plain vertex list that becomes a ring or a line, depending on the block that is built from it.
ZrmGeometry Part(std::initializer_list<ZrmVertex2D> vertices)
{
    return ZrmMakeVertexList2D(std::vector<ZrmVertex2D>(vertices));
}

// The block is taken by value and moved into the record, so passing a temporary copies no
// vertices. graphicAttribute is the number printed in the record's ...GATTR line.
void AddRecord(CZrmSpatialLayer& layer, std::int32_t id, ZrmGeometry block, std::int32_t graphicAttribute)
{
    ZrmSpatialRecord* record = layer.AddRecord(id);
    record->m_geometry = std::move(block);
    record->m_nGraphicAttribute = graphicAttribute;
}

// One layer of every kind with styles, and its table of three fields.
void BuildSample(CZrmSpatialFile& spatial, CZrmAttributeFile& attributes)
{
    CZrmSpatialLayer& layer = *spatial.AddLayer("도로", 1);
    // One bit stands for one geometry kind, and the eight set bits print as the eight names of the
    // golden MASK line. POINT, LINESTRING and POLYGON are the lowest three, 0x07, as the header
    // test shows.
    layer.m_nKindMask = 0xFF;
    // Minimum x, y, z, then maximum x, y, z. The values are the true extent of the records below:
    // x runs from 0 to 10.5, y from the -2 of record 10 to the 20.125 of the line. They must stay
    // so, because ReadMap works out bounds from the records and the second print is compared with
    // the first.
    layer.m_bounds = ZrmBounds{0, -2, 0, 10.5, 20.125, 0};
    layer.m_strNodeName = "NODES";
    // The first argument of a style is its id, and the records below carry the id that fits their
    // kind: 1 for points, 2 for lines, 3 for areas, 4 for text. The alignment 0x84 of the font
    // prints as 132.
    layer.AddPointRepresent(1, "STAR", 2.5, 255);
    layer.AddLineRepresent(2, "DASH", 3, 65280);
    layer.AddRegionRepresent(3, "SOLID", 1, 0, "HATCH", 16711680, -1);
    layer.AddTextRepresent(4, "굴림", 10, 0, 45, 0x84);
    AddRecord(layer, 10, ZrmMakePoint2D(1.25, -2), 1);
    const std::vector<ZrmVertex2D> line = {{0, 0}, {10.5, 20.125}};
    AddRecord(layer, 11, ZrmMakeLineString2D(line), 2);
    // An outer ring with a smaller one inside it, both closed by repeating their first vertex. The
    // same parts serve as the polygon of record 12, as two lines in record 14 and as the first
    // polygon of record 15.
    const std::vector<ZrmGeometry> rings = {Part({{0, 0}, {4, 0}, {4, 4}, {0, 0}}), Part({{1, 1}, {2, 1}, {1, 1}})};
    AddRecord(layer, 12, ZrmMakePolygon2D(rings), 3);
    AddRecord(layer, 13, ZrmMakeMultiPoint2D(line), 1);
    AddRecord(layer, 14, ZrmMakeMultiLineString2D(rings), 2);
    const std::vector<ZrmGeometry> polygons = {
        ZrmMakeRingSet2D(rings), ZrmMakeRingSet2D(std::vector<ZrmGeometry>{Part({{5, 5}, {6, 5}, {5, 5}})})};
    AddRecord(layer, 15, ZrmMakeMultiPolygon2D(polygons), 3);
    // Quotes and backslashes are special inside TEXT(...): the printer doubles both, so "A"
    // becomes ""A"" and C:\x becomes C:\\x, and the reader has to undo both.
    AddRecord(layer, 16, ZrmMakeText2D(3, 4, "지도 \"A\" C:\\x"), 4);
    AddRecord(layer, 17, ZrmMakeNetworkChain2D(7, 8, line), 2);

    CZrmAttributeTable& table = *attributes.AddTable("도로", 1);
    ZrmFieldDef field;
    // Set takes the name, type, width, decimals and a flag that prints as TRUE for 1 and FALSE for
    // 0. Names print in capitals: name becomes NAME and Built becomes BUILT.
    field.Set("name", ZRM_FIELD_STRING, 20, 0, 1);
    table.AddField(field);
    field.Set("AREA", ZRM_FIELD_NUMERIC, 9, 2, 1);
    table.AddField(field);
    field.Set("Built", ZRM_FIELD_DATE, 8, 0, 0);
    table.AddField(field);
    // The rows cover the printing of odd values: 1234.5 gains its second decimal, quotes are
    // doubled, a line break turns into a blank, a missing number prints as nothing between its
    // commas and a missing date as an empty pair of quotes.
    const char* values[][3] = {
        {"Park", "1234.5", "20240131"}, {"서울 \"시청\"", "-3", ""}, {"two\nlines", "", "19991231"}};
    // Keys 10 to 12 are the ids of the first three shapes; the other five shapes have no row.
    std::int32_t key = 10;
    for (const auto& row : values) {
        ZrmAttributeRecord* record = table.AddRecord(key++);
        // The values of a record lie one after the other in a single area, so a field starts at
        // the sum of the widths before it: NAME at 0, AREA at 20, BUILT at 29.
        std::int32_t offset = 0;
        for (std::int32_t i = 0; i < 3; ++i) {
            record->SetText(offset, *table.GetField(i), row[i]);
            offset += table.GetField(i)->m_nWidth;
        }
    }
}

// One element is one printed line. Coordinates have the 3 decimals passed to WriteMap, while
// BOUND, the symbol size and the font size print with 6 and the font angle with 2. Korean text
// stands as CP949 bytes. A \x escape takes in every hex digit that follows it, so a byte followed
// by a digit or a letter from a to f needs the literal split in two.
const char* const GOLDEN_ZRM[] = {
    "<LAYER_START>",
    "$LAYER_ID",
    "1",
    "$END",
    "$LAYER_NAME",
    "\"\xb5\xb5\xb7\xce\"",
    "$END",
    "<HEADER>",
    "$VERSION",
    "1",
    "$END",
    "$GEOMETRIC_METADATA",
    "MASK(POINT,LINESTRING,POLYGON,MULTIPOINT,MULTILINESTRING,MULTIPOLYGON,TEXT,NETWORKCHAIN)",
    "DIM(2)",
    "BOUND(0.000000, -2.000000, 10.500000, 20.125000)",
    "$END",
    "$POINT_REPRESENT",
    "1 SYMBOL(STAR, 2.500000, 255)",
    "$END",
    "$LINE_REPRESENT",
    "2 LINEATTR(DASH, 3, 65280)",
    "$END",
    "$REGION_REPRESENT",
    "3 REGIONATTR(SOLID, 1, 0, HATCH, 16711680, -1)",
    "$END",
    "$TEXT_REPRESENT",
    "4 FONT(\"\xb1\xbc\xb8\xb2\", 10.000000, 0, 45.00, 132)",
    "$END",
    "$REFERENCE_TAB",
    "NODE(\"NODES\")",
    "$END",
    "<END>",
    "<DATA>",
    "$RECORD 10",
    "POINT",
    "1.250 -2.000",
    "SYMBOLGATTR(1)",
    "$RECORD 11",
    "LINESTRING",
    "2",
    "0.000 0.000",
    "10.500 20.125",
    "LINEGATTR(2)",
    "$RECORD 12",
    "POLYGON",
    "NUMPARTS 2",
    "4",
    "0.000 0.000",
    "4.000 0.000",
    "4.000 4.000",
    "0.000 0.000",
    "3",
    "1.000 1.000",
    "2.000 1.000",
    "1.000 1.000",
    "REGIONGATTR(3)",
    "$RECORD 13",
    "MULTIPOINT 2",
    "0.000 0.000",
    "10.500 20.125",
    "SYMBOLGATTR(1)",
    "$RECORD 14",
    "MULTILINESTRING 2",
    "4",
    "0.000 0.000",
    "4.000 0.000",
    "4.000 4.000",
    "0.000 0.000",
    "3",
    "1.000 1.000",
    "2.000 1.000",
    "1.000 1.000",
    "LINEGATTR(2)",
    "$RECORD 15",
    "MULTIPOLYGON 2",
    "NUMPARTS 2",
    "4",
    "0.000 0.000",
    "4.000 0.000",
    "4.000 4.000",
    "0.000 0.000",
    "3",
    "1.000 1.000",
    "2.000 1.000",
    "1.000 1.000",
    "NUMPARTS 1",
    "3",
    "5.000 5.000",
    "6.000 5.000",
    "5.000 5.000",
    "REGIONGATTR(3)",
    "$RECORD 16",
    "TEXT(\"\xc1\xf6\xb5\xb5 \"\"A\"\" C:\\\\x\")",
    "3.000 4.000",
    "TEXTGATTR(4)",
    "$RECORD 17",
    "NETWORKCHAIN",
    "STARTID 7",
    "ENDID 8",
    "2",
    "0.000 0.000",
    "10.500 20.125",
    "LINEGATTR(2)",
    "<END>",
    "<LAYER_END>",
};

// The .zra repeats the layer start of the .zrm and goes on with field definitions and rows instead
// of styles and shapes. Strings and dates stand in quotes without padding, numbers are padded on
// the left. The text with a line break must stay on one line here, or the row would be split.
const char* const GOLDEN_ZRA[] = {
    "<LAYER_START>",
    "$LAYER_ID",
    "1",
    "$END",
    "$LAYER_NAME",
    "\"\xb5\xb5\xb7\xce\"",
    "$END",
    "<HEADER>",
    "$VERSION",
    "1",
    "$END",
    "$ASPATIAL_FIELD_DEF",
    "ATTRIB(\"NAME\",STRING, 20, 0, TRUE)",
    "ATTRIB(\"AREA\",NUMERIC, 9, 2, TRUE)",
    "ATTRIB(\"BUILT\",DATE, 8, 0, FALSE)",
    "$END",
    "<END>",
    "<DATA>",
    "$RECORD 10",
    "\"Park\",    1234.50, \"20240131\"",
    "$RECORD 11",
    "\"\xbc\xad\xbf\xef \"\"\xbd\xc3\xc3\xbb\"\"\",      -3.00, \"\"",
    "$RECORD 12",
    "\"two lines\", , \"19991231\"",
    "<END>",
    "<LAYER_END>",
};

// The count is passed along because an array handed over as a pointer no longer knows its length;
// std::size supplies it at the call.
std::string Golden(const char* const* lines, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text.append(lines[i]).append("\r\n");
    return text;
}

} // namespace

// Prints the sample, compares it with the golden text, reads it into fresh objects, compares those
// with the sample and prints them again. The last step catches what the single value checks pass
// over: whatever the reader loses and the printer needs changes the second pair of files.
TEST_F(ZrmTextReaderTest, PrintsTheGoldenTextAndReadsItBackToTheSameBytes)
{
    CZrmSpatialFile spatial;
    CZrmAttributeFile attributes;
    BuildSample(spatial, attributes);
    ASSERT_TRUE(WriteMap(Base(), spatial, attributes, 3));
    const std::string zrm = ReadFile(Base() + ".zrm");
    const std::string zra = ReadFile(Base() + ".zra");
    EXPECT_EQ(zrm, Golden(GOLDEN_ZRM, std::size(GOLDEN_ZRM)));
    EXPECT_EQ(zra, Golden(GOLDEN_ZRA, std::size(GOLDEN_ZRA)));

    CZrmSpatialFile spatialBack;
    CZrmAttributeFile attributesBack;
    ASSERT_TRUE(ReadMap(Base(), spatialBack, attributesBack));
    ASSERT_EQ(spatialBack.GetLayerCount(), 1);
    const CZrmSpatialLayer& layer = *spatialBack.GetLayer(0);
    EXPECT_EQ(layer.GetName(), "도로");
    EXPECT_EQ(layer.GetRecordCount(), 8);
    // Index 6 is record 16, the text whose quotes and backslash were escaped on the way out.
    EXPECT_EQ(ZrmGeometryText2D(layer.GetRecord(6)->m_geometry), "지도 \"A\" C:\\x");
    EXPECT_EQ(layer.GetTextRepresents().at(0).m_strFontName, "굴림");
    // The block bytes can match exactly because the sample's coordinates need no more than the 3
    // decimals printed: 20.125 comes back as the same double. A coordinate such as 0.0625 would be
    // rounded in the text and differ here.
    for (std::int32_t i = 0; i < layer.GetRecordCount(); ++i)
        EXPECT_EQ(layer.GetRecord(i)->m_geometry.Bytes(), spatial.GetLayer(0)->GetRecord(i)->m_geometry.Bytes())
            << "record " << i;
    const CZrmAttributeTable& table = *attributesBack.GetTable(0);
    ASSERT_EQ(table.GetRecordCount(), 3);
    std::string value;
    table.GetRecord(1)->GetText(0, *table.GetField(0), value, 100);
    EXPECT_EQ(value, "서울 \"시청\"");

    const std::string base2 = Base("again");
    ASSERT_TRUE(WriteMap(base2, spatialBack, attributesBack, 3));
    EXPECT_EQ(ReadFile(base2 + ".zrm"), zrm);
    EXPECT_EQ(ReadFile(base2 + ".zra"), zra);
}

TEST_F(ZrmTextReaderTest, HeaderSectionsReadInAnyOrderAndLetterCase)
{
    const std::string ordered =
        Lines({"<HEADER>", "$VERSION", "1", "$END", "$GEOMETRIC_METADATA", "MASK(LINESTRING,POLYGON,POINT)", "DIM(2)",
               "BOUND(1.5, 2, 30, 40)", "$END", "$TEXT_REPRESENT", "4 FONT(\"Gulim Bold\", 2.5, 255, 30.00, 132)",
               "$END", "<END>"});
    // The same content with sections and metadata lines in another order, keywords in small
    // letters, and a blank line and a plain sentence inside a section. Spacing and number format
    // vary too: 30 and 30.00 must give the same angle.
    const std::string shuffled =
        Lines({"<header>", "$text_represent", "", "4 font(\"gulim bold\",2.5,255,30,132)",
               "comment lines are passed over", "$end", "$Version", "1", "$End", "$geometric_metadata",
               "bound(1.5, 2, 30, 40)", "mask(linestring,polygon,point)", "dim(2)", "$END", "<end>"});
    for (const std::string& header : {ordered, shuffled}) {
        SCOPED_TRACE(header);
        // <DATA> follows the header so that the check at the end can tell where reading stopped: a
        // reader that took one token too many would have swallowed it.
        WriteFile(Base() + ".zrm", header + "<DATA>");
        CZrmSpatialFile spatial;
        CZrmSpatialLayer& layer = *spatial.AddLayer("L", 1);
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, false));
        ASSERT_TRUE(ZrmReadHeader(file, &layer, nullptr));
        // The MASK line names its kinds in an order that differs from their bits, so the value
        // must come from the names and not from their positions.
        EXPECT_EQ(layer.m_nKindMask, 0x07);
        EXPECT_EQ(layer.GetDimension(), 2);
        EXPECT_DOUBLE_EQ(layer.m_bounds.minX, 1.5);
        EXPECT_DOUBLE_EQ(layer.m_bounds.maxY, 40);
        ASSERT_EQ(layer.GetTextRepresents().size(), 1u);
        const ZrmTextRepresent& font = layer.GetTextRepresents()[0];
        EXPECT_EQ(font.m_nId, 4);
        // Header text is read in capitals even inside quotes, so both spellings end as GULIM BOLD.
        // Layer names behave differently: ZrmReadLayerHeader keeps their letter case.
        EXPECT_EQ(font.m_strFontName, "GULIM BOLD");
        EXPECT_DOUBLE_EQ(font.m_dSize, 2.5);
        EXPECT_EQ(font.m_nColor, 255);
        EXPECT_DOUBLE_EQ(font.m_dAngle, 30);
        EXPECT_EQ(font.m_nAlignment, 132);
        // The block's "<END>" was the last token the header took.
        ASSERT_TRUE(file.ReadToken(ZRM_TEXT_GRAPHIC));
        EXPECT_EQ(file.GetToken(), "<DATA>");
    }
}

TEST_F(ZrmTextReaderTest, ABoundLineWithADamagedCornerIsReportedAndNotTaken)
{
    // One value is bad in each line while the others are sound: not a number, infinite, a number
    // with a letter behind it, and 1e300, which a double can hold but a coordinate may not be.
    for (const char* bound :
         {"BOUND(nan, 2, 30, 40)", "BOUND(1.5, 2, inf, 40)", "BOUND(1.5, 2x, 30, 40)", "BOUND(1.5, 2, 30, 1e300)"}) {
        SCOPED_TRACE(bound);
        // Made anew in each round, so the single error counted below belongs to this bound line.
        CMXFrameServicesRecorder recorder;
        WriteFile(Base() + ".zrm",
                  Lines({"<HEADER>", "$GEOMETRIC_METADATA", "DIM(2)", bound, "$END", "<END>"}) + "<DATA>");
        CZrmSpatialFile spatial;
        CZrmSpatialLayer& layer = *spatial.AddLayer("L", 1);
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, false));
        // The header still succeeds as a whole; a bad BOUND costs the bounds and one message, not
        // the layer.
        ASSERT_TRUE(ZrmReadHeader(file, &layer, nullptr));
        // The four values are taken together or not at all: in BOUND(nan, 2, 30, 40) the 40 is
        // sound, yet maxY stays 0.
        EXPECT_EQ(layer.m_bounds.minX, 0);
        EXPECT_EQ(layer.m_bounds.maxY, 0);
        ASSERT_EQ(recorder.Errors().size(), 1u);
        EXPECT_NE(recorder.Errors()[0].find(Base() + ".zrm 4번째 줄: BOUND: 좌표"), std::string::npos)
            << recorder.Errors()[0];
    }
}

// A field's width and decimals take what 16 bits hold, from none up: anything beyond that
// either way, or not a number, is refused with the field and the value named, never
// wrapped into another width (-40,000 would read as 25,536, -65,520 as 16).
TEST_F(ZrmTextReaderTest, FieldWidthsAndDecimalsBeyondWhatAFieldHoldsEitherWayAreRefusedAndNamed)
{
    // Both edges of the range are covered: -1 and 32768 are refused, 0 and 32767 are taken. The
    // decimals 65538 would pass as 2 if cut to 16 bits. 99999999999 is past 32 bits as well, yet
    // the message must show it in full. The word two is quoted back as TWO because header text is
    // read in capitals.
    const struct
    {
        const char* width;
        const char* decimals;
        // The problem said; empty: the field is taken with the width and decimals.
        const char* problem;
    } cases[] = {
        {"-40000", "0", "필드 A의 너비 -40000은(는) 필드가 담을 수 있는 범위(0~32767바이트)를 벗어납니다"},
        {"-65520", "0", "필드 A의 너비 -65520은(는) 필드가 담을 수 있는 범위(0~32767바이트)를 벗어납니다"},
        {"-1", "0", "필드 A의 너비 -1은(는) 필드가 담을 수 있는 범위(0~32767바이트)를 벗어납니다"},
        {"32768", "0", "필드 A의 너비 32768은(는) 필드가 담을 수 있는 범위(0~32767바이트)를 벗어납니다"},
        {"99999999999", "0", "필드 A의 너비 99999999999은(는) 필드가 담을 수 있는 범위(0~32767바이트)를 벗어납니다"},
        {"9", "-40000", "필드 A의 소수 자리 -40000은(는) 필드가 담을 수 있는 범위(0~32767바이트)를 벗어납니다"},
        {"9", "65538", "필드 A의 소수 자리 65538은(는) 필드가 담을 수 있는 범위(0~32767바이트)를 벗어납니다"},
        {"9X", "0", "필드 A의 너비 '9X'은(는) 숫자가 아닙니다"},
        {"9", "two", "필드 A의 소수 자리 'TWO'은(는) 숫자가 아닙니다"},
        {"0", "0", ""},
        {"32767", "32767", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + ", " + c.decimals);
        // The attribute header is what gets read, but the files are opened as a pair, so an empty
        // .zrm is written beside it.
        WriteFile(Base() + ".zrm", "");
        WriteFile(Base() + ".zra",
                  Lines({"<HEADER>", "$ASPATIAL_FIELD_DEF",
                         ("ATTRIB(\"A\",NUMERIC, " + std::string(c.width) + ", " + c.decimals + ", TRUE)").c_str(),
                         "$END", "<END>"}));
        CZrmAttributeFile attributes;
        CZrmAttributeTable& table = *attributes.AddTable("L", 1);
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
        const bool bRead = ZrmReadHeader(file, nullptr, &table);
        EXPECT_EQ(bRead, std::string(c.problem).empty());
        // A refused field must not be left half added: the table has no fields afterwards, and the
        // reason is fetched with ZrmReadProblem right after the failed call.
        if (!bRead) {
            EXPECT_EQ(ZrmReadProblem(), c.problem);
            EXPECT_EQ(table.GetFieldCount(), 0);
            continue;
        }
        ASSERT_EQ(table.GetFieldCount(), 1);
        EXPECT_EQ(table.GetField(0)->m_nWidth, std::atoi(c.width));
        EXPECT_EQ(table.GetField(0)->m_nDecimals, std::atoi(c.decimals));
    }
}

TEST_F(ZrmTextReaderTest, HeaderFailsOnTheMismatchesThatEndIt)
{
    // A case holds the text of both files and a separate outcome for each, since the two headers
    // succeed or fail on their own. With representation id 0 the layer fails and the table
    // succeeds; with a bad field type it is the other way round.
    struct Case
    {
        const char* name;
        std::string zrm;
        std::string zra;
        bool layerOk;
        bool tableOk;
    } cases[] = {
        {"well formed", Lines({"<HEADER>", "$REFERENCE_TAB", "NODE(\"n\")", "AREA(a)", "$END", "<END>"}),
         Lines({"<HEADER>", "$ASPATIAL_FIELD_DEF", "ATTRIB(\"A\",STRING, 5, 0, TRUE)", "$END", "<END>"}), true, true},
        {"no header keyword", Lines({"$VERSION", "1", "$END", "<END>"}), Lines({"<DATA>"}), false, false},
        {"unknown section", Lines({"<HEADER>", "$COLOUR_TABLE", "$END", "<END>"}),
         Lines({"<HEADER>", "$GEOMETRIC_METADATA", "$END", "<END>"}), false, false},
        {"representation id 0", Lines({"<HEADER>", "$POINT_REPRESENT", "0 SYMBOL(S, 1, 2)", "$END", "<END>"}),
         Lines({"<HEADER>", "<END>"}), false, true},
        {"section not closed", Lines({"<HEADER>", "$LINE_REPRESENT", "1 LINEATTR(S, 1, 2)"}),
         Lines({"<HEADER>", "$ASPATIAL_FIELD_DEF", "ATTRIB(\"A\",STRING, 5, 0, TRUE)"}), false, false},
        {"bad field type", Lines({"<HEADER>", "<END>"}),
         Lines({"<HEADER>", "$ASPATIAL_FIELD_DEF", "ATTRIB(\"A\",MONEY, 5, 0, TRUE)", "$END", "<END>"}), true, false},
        // 16 bits hold a width: 83,648 is not taken for the 18,112 it wraps to.
        {"width beyond 16 bits", Lines({"<HEADER>", "<END>"}),
         Lines({"<HEADER>", "$ASPATIAL_FIELD_DEF", "ATTRIB(\"A\",NUMERIC, 83648, 2, TRUE)", "$END", "<END>"}), true,
         false},
        {"decimals beyond 16 bits", Lines({"<HEADER>", "<END>"}),
         Lines({"<HEADER>", "$ASPATIAL_FIELD_DEF", "ATTRIB(\"A\",NUMERIC, 9, 65538, TRUE)", "$END", "<END>"}), true,
         false},
        {"the widest field", Lines({"<HEADER>", "<END>"}),
         Lines({"<HEADER>", "$ASPATIAL_FIELD_DEF", "ATTRIB(\"A\",STRING, 32767, 0, TRUE)", "$END", "<END>"}), true,
         true},
        {"empty files", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Base() + ".zrm", c.zrm);
        WriteFile(Base() + ".zra", c.zra);
        CZrmSpatialFile spatial;
        CZrmAttributeFile attributes;
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
        // Both calls work on the same open pair. The first moves through the .zrm, so its failure
        // must not change what the second finds in the .zra.
        EXPECT_EQ(ZrmReadHeader(file, spatial.AddLayer("L", 1), nullptr), c.layerOk);
        EXPECT_EQ(ZrmReadHeader(file, nullptr, attributes.AddTable("L", 1)), c.tableOk);
        // With neither a layer nor a table there is nothing to fill, and that counts as a failure
        // even for the well-formed files.
        EXPECT_FALSE(ZrmReadHeader(file, nullptr, nullptr));
    }
    // The reference names and fields of the well-formed case.
    WriteFile(Base() + ".zrm", cases[0].zrm);
    WriteFile(Base() + ".zra", cases[0].zra);
    CZrmSpatialFile spatial;
    CZrmAttributeFile attributes;
    CZrmTextFile file;
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
    CZrmSpatialLayer& layer = *spatial.AddLayer("L", 1);
    // Filled beforehand because $REFERENCE_TAB in this case names a node and an area but no chain:
    // reading the header must clear the chain name rather than leave the old one in place.
    layer.m_strChainName = "stale";
    ASSERT_TRUE(ZrmReadHeader(file, &layer, nullptr));
    // NODE("n") and AREA(a) show that the quotes may be missing, and both names come back in
    // capitals.
    EXPECT_EQ(layer.m_strNodeName, "N");
    EXPECT_EQ(layer.m_strAreaName, "A");
    EXPECT_EQ(layer.m_strChainName, "");
    CZrmAttributeTable& table = *attributes.AddTable("L", 1);
    ASSERT_TRUE(ZrmReadHeader(file, nullptr, &table));
    ASSERT_EQ(table.GetFieldCount(), 1);
    EXPECT_EQ(table.GetField(0)->m_nWidth, 5);
    EXPECT_EQ(table.GetField(0)->m_nFlag, 1);
}

namespace {

// A layer header whose metadata gives the dimension line, then the data lines.
std::string Layer(const char* dimensionLine, const std::string& data)
{
    return Lines({"<HEADER>", "$GEOMETRIC_METADATA", "MASK(POINT)", dimensionLine, "$END", "<END>", "<DATA>"}) + data;
}

struct ReadLayer
{
    CZrmSpatialFile spatial;
    // Points at the layer held by spatial, so it must not be used once this object is gone.
    CZrmSpatialLayer* layer = nullptr;
    bool headerOk = false;
    bool dataOk = false;
};

// Results leave through out because the ASSERT macros of GoogleTest return without a value and so
// need a void function. If the file does not open, layer stays null and both flags stay false,
// which is why the callers assert a flag before they touch layer.
void ReadGraphicOnly(const std::string& base, ReadLayer& out)
{
    CZrmTextFile file;
    ASSERT_TRUE(file.Open(base, ZRM_TEXT_READ, false));
    out.layer = out.spatial.AddLayer("L", 1);
    out.headerOk = ZrmReadHeader(file, out.layer, nullptr);
    out.dataOk = ZrmReadData(file, out.layer, nullptr);
}

std::vector<std::int32_t> Ids(const CZrmSpatialLayer& layer)
{
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < layer.GetRecordCount(); ++i)
        ids.push_back(layer.GetRecord(i)->m_nId);
    return ids;
}

} // namespace

TEST_F(ZrmTextReaderTest, BadRecordsAreDroppedAndReadingGoesOn)
{
    // A dropped record must cost no more than itself: the reader finds its place again at the next
    // $RECORD. Records 1, 4, 5, 7 and 9 are dropped, while 2, 3, 6, 8 and 10 are kept. Record 11
    // ends the block, so the well-formed record 12 is not reached.
    const std::string data = Lines({"$RECORD 1",
                                    "LINESTRING",
                                    "0",
                                    "LINEGATTR(2)", // count below 1
                                    "$RECORD 2",
                                    "POINT",
                                    "1 2", // no attribute line: 1
                                    "$RECORD 3",
                                    "POINT",
                                    "3 4",
                                    "LINEGATTR(7)", // any ...GATTR keyword
                                    "$RECORD 4",
                                    "POLYGON",
                                    "3",
                                    "0 0",
                                    "1 0",
                                    "0 0",
                                    "REGIONGATTR(1)", // NUMPARTS missing
                                    "$RECORD 5",
                                    "POLYGON",
                                    "NUMPARTS 1",
                                    "0",
                                    "REGIONGATTR(1)", // empty ring
                                    "$RECORD 6",
                                    "MULTIPOINT 2",
                                    "1 1",
                                    "2 2",
                                    "SYMBOLGATTR(3)",
                                    "$RECORD 7",
                                    "MULTIPOLYGON 1",
                                    "NUMPARTS 0",
                                    "REGIONGATTR(1)", // no rings
                                    "$RECORD 8",
                                    "MULTILINESTRING 1",
                                    "2",
                                    "0 0",
                                    "5 5",
                                    "LINEGATTR(4)",
                                    "$RECORD 9",
                                    "NETWORKCHAIN",
                                    "STARTID 3",
                                    "ENDID 4",
                                    "0",
                                    "LINEGATTR(1)", // no vertices
                                    "$RECORD 10",
                                    "NETWORKCHAIN",
                                    "STARTID 3",
                                    "4",
                                    "1",
                                    "7 7",
                                    "LINEGATTR(1)", // no ENDID
                                    "$RECORD 11",
                                    "ARC",
                                    "1 1", // not a kind: the block ends
                                    "$RECORD 12",
                                    "POINT",
                                    "9 9",
                                    "SYMBOLGATTR(1)",
                                    "<END>"});
    WriteFile(Base() + ".zrm", Layer("DIM(2)", data));
    ReadLayer read;
    ReadGraphicOnly(Base(), read);
    ASSERT_TRUE(read.headerOk);
    // The unknown kind ARC makes the read return false, but the records stored before it stay in
    // the layer. A count below 1 or a missing NUMPARTS does not do that, as the next test shows
    // for a block whose last record is dropped.
    EXPECT_FALSE(read.dataOk);
    const CZrmSpatialLayer& layer = *read.layer;
    EXPECT_EQ(Ids(layer), (std::vector<std::int32_t>{2, 3, 6, 8, 10}));
    EXPECT_EQ(layer.GetRecord(0)->m_nGraphicAttribute, 1);
    EXPECT_EQ(layer.GetRecord(1)->m_nGraphicAttribute, 7);
    EXPECT_EQ(layer.GetRecord(2)->m_nGraphicAttribute, 3);
    // Without ENDID the end id is 0 and the token read in its place is lost.
    ASSERT_EQ(layer.GetRecordCount(), 5);
    // In a chain block the start id lies at byte 2, the end id at byte 6 and the vertex part at
    // byte 10. For record 10 the reader looks for ENDID and uses up the token 4 in its place, then
    // goes on with 1 as the vertex count and 7 7 as the one vertex.
    const ZrmGeometry& chain = layer.GetRecord(4)->m_geometry;
    EXPECT_EQ(chain.Int32At(2), 3);
    EXPECT_EQ(chain.Int32At(6), 0);
    EXPECT_EQ(ZrmPartVertexCount(chain, 10), 1);
}

TEST_F(ZrmTextReaderTest, DataBlockEndsAsItsLastRecordDecides)
{
    // ok and ids are separate expectations because a block can lose records and still succeed. The
    // large counts differ in scale: at 16 bytes a vertex, 100000000 asks for 1.6 billion bytes and
    // 2000000000 for 32 billion. In both cases the record must go while the read itself returns
    // true.
    struct Case
    {
        const char* name;
        const char* dimension;
        std::string data;
        bool ok;
        std::vector<std::int32_t> ids;
        // Bytes of one vertex in a stored block, 16 for two doubles and 24 for three. The
        // well-formed check needs it to step over the vertices.
        std::size_t vertexBytes;
    } cases[] = {
        // The dropped record's tokens are passed over up to the block's end, which ends
        // the block as usual.
        {"bad last record",
         "DIM(2)",
         Lines({"$RECORD 1", "POINT", "1 2", "$RECORD 2", "LINESTRING", "0", "LINEGATTR(1)", "<END>"}),
         true,
         {1},
         16},
        {"end of file ends the block", "DIM(2)", Lines({"$RECORD 1", "POINT", "1 2", "SYMBOLGATTR(1)"}), true, {1}, 16},
        // Without DIM the dimension is 0: vertices have two coordinates, and the
        // kinds that need a known dimension are dropped.
        {"no dimension",
         "",
         Lines(
             {"$RECORD 1",      "POINT",      "1 2",       "$RECORD 2", "LINESTRING", "1",           "1 2", "$RECORD 3",
              "MULTIPOINT 1",   "1 2",        "$RECORD 4", "POLYGON",   "NUMPARTS 1", "1",           "0 0", "$RECORD 5",
              "MULTIPOLYGON 1", "NUMPARTS 1", "1",         "0 0",       "$RECORD 6",  "TEXT(\"t\")", "1 2", "<END>"}),
         true,
         {1, 3, 6},
         16},
        {"three dimensions",
         "DIM(3)",
         Lines({"$RECORD 1", "POINT", "1 2 3", "$RECORD 2", "LINESTRING", "2", "1 2 3", "4 5 6", "<END>"}),
         true,
         {1, 2},
         24},
        // A count far beyond the file: the record is dropped at the end of the file.
        {"count beyond the end",
         "DIM(2)",
         Lines({"$RECORD 1", "POINT", "1 2", "$RECORD 2", "LINESTRING", "100000000", "1 2", "3 4"}),
         true,
         {1},
         16},
        // A block larger than a binary record can hold is never started.
        {"count beyond any block", "DIM(2)", Lines({"$RECORD 2", "LINESTRING", "2000000000", "<END>"}), true, {}, 16},
        {"parts beyond the end",
         "DIM(2)",
         Lines({"$RECORD 2", "MULTIPOLYGON 2000000000", "NUMPARTS 1", "1", "1 2"}),
         true,
         {},
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Base() + ".zrm", Layer(c.dimension, c.data));
        ReadLayer read;
        ReadGraphicOnly(Base(), read);
        ASSERT_TRUE(read.headerOk);
        EXPECT_EQ(read.dataOk, c.ok);
        EXPECT_EQ(Ids(*read.layer), c.ids);
        // An id in the list says little about the block behind it, so the stored bytes of the kept
        // records are checked as well.
        for (std::int32_t i = 0; i < read.layer->GetRecordCount(); ++i) {
            const ZrmGeometry& block = read.layer->GetRecord(i)->m_geometry;
            EXPECT_TRUE(ZrmIsWellFormedGeometry(block.Bytes().data(), block.Size(), c.vertexBytes));
        }
    }
}

TEST_F(ZrmTextReaderTest, TextRecordsKeepQuotesBackslashesAndBoundedLength)
{
    CMXFrameServicesRecorder recorder;
    const std::string longText(3000, 'x');
    // Once the C++ escapes are undone, the first text in the file reads a ""b"" c:\\d followed by
    // two CP949 bytes. Undoubling the quotes and the backslash and converting to UTF-8 gives the
    // value expected below.
    WriteFile(Base() + ".zrm", Layer("DIM(2)", Lines({"$RECORD 1", "TEXT(\"a \"\"b\"\" c:\\\\d \xb0\xa1\")", "1 2",
                                                      "TEXTGATTR(5)", "$RECORD 2", "TEXT(\"\")", "3 4", "$RECORD 3",
                                                      ("TEXT(\"" + longText + "\")").c_str(), "5 6", "<END>"})));
    ReadLayer read;
    ReadGraphicOnly(Base(), read);
    ASSERT_TRUE(read.dataOk);
    ASSERT_EQ(read.layer->GetRecordCount(), 3);
    EXPECT_EQ(ZrmGeometryText2D(read.layer->GetRecord(0)->m_geometry), "a \"b\" c:\\d 가");
    EXPECT_EQ(read.layer->GetRecord(0)->m_nGraphicAttribute, 5);
    EXPECT_EQ(ZrmGeometryText2D(read.layer->GetRecord(1)->m_geometry), "");
    // The cut must not throw the reader off: the rest of the long text is passed over and the
    // coordinates 5 6 still belong to record 3. The length here comes from ZRM_TEXT_MAX while the
    // message below spells out 1023, so a new limit has to be entered in both places.
    EXPECT_EQ(ZrmGeometryText2D(read.layer->GetRecord(2)->m_geometry), std::string(ZRM_TEXT_MAX, 'x'));
    EXPECT_EQ(read.layer->GetRecord(2)->m_geometry.Vertex2DAt(2).x, 5);
    ASSERT_EQ(recorder.Errors().size(), 1u);
    EXPECT_EQ(recorder.Errors()[0], Base() + ".zrm 16번째 줄: 1023바이트보다 긴 글자를 잘랐습니다");
}

TEST_F(ZrmTextReaderTest, AttributeRowsFillFieldsInOrder)
{
    const std::string header = Lines({"<HEADER>", "$ASPATIAL_FIELD_DEF", "ATTRIB(\"NAME\",STRING, 6, 0, TRUE)",
                                      "ATTRIB(\"AREA\",NUMERIC, 7, 2, TRUE)", "ATTRIB(\"NOTE\",STRING, 4, 0, TRUE)",
                                      "$END", "<END>", "<DATA>"});
    struct Case
    {
        const char* name;
        std::string rows;
        bool ok;
        // Field texts row by row. Numbers come back padded on the left with the declared decimals:
        // 12.5 in a field of width 7 with 2 decimals reads as three blanks and 12.50. That is 8
        // characters, because the width does not count the decimal point. Lake has its values on
        // the $RECORD line itself and lacks the third one, which reads as empty.
        std::vector<std::vector<std::string>> values;
    } cases[] = {
        {"rows",
         Lines({"$RECORD 5", "\"Park\", 12.5, \"n\"", "$RECORD 6 \"Lake\", -3", "<END>"}),
         true,
         {{"Park", "   12.50", "n"}, {"Lake", "   -3.00", ""}}},
        // A value wider than its field widens the field and is kept whole, a number with
        // every digit; each widened field is reported once, with the line of its first
        // value that needed more, and keeps the width its file declares.
        {"too long",
         Lines({"$RECORD 7", "\"Riverside\", 123456.7, \"long note\"", "<END>"}),
         true,
         {{"Riverside", "123456.70", "long note"}}},
        {"no values", Lines({"$RECORD 8", "", "", "<END>"}), false, {}},
        // A line where a record should start is left out (and noted); the block ends at
        // its end.
        {"no record keyword", Lines({"\"Park\", 1", "<END>"}), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXFrameServicesRecorder recorder;
        WriteFile(Base() + ".zrm", Lines({"<DATA>", "<END>"}));
        WriteFile(Base() + ".zra", header + c.rows);
        CZrmAttributeFile attributes;
        CZrmAttributeTable& table = *attributes.AddTable("L", 1);
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
        ASSERT_TRUE(ZrmReadHeader(file, nullptr, &table));
        EXPECT_EQ(ZrmReadData(file, nullptr, &table), c.ok);
        ASSERT_EQ(static_cast<std::size_t>(table.GetRecordCount()), c.values.size());
        for (std::size_t r = 0; r < c.values.size(); ++r) {
            // Offsets are summed from the widths after reading. In the case of long values NAME
            // has grown from 6 to 9, so AREA starts at byte 9 and no longer at 6.
            std::int32_t offset = 0;
            for (std::int32_t f = 0; f < 3; ++f) {
                std::string value;
                table.GetRecord(static_cast<std::int32_t>(r))->GetText(offset, *table.GetField(f), value, 100);
                EXPECT_EQ(value, c.values[r][static_cast<std::size_t>(f)]) << "row " << r << " field " << f;
                offset += table.GetField(f)->m_nWidth;
            }
        }
        // This string must match the name of the case above, or the checks inside are skipped. The
        // expected widths follow from the values: Riverside and long note have 9 characters, and
        // 123456.70 has 8 digits when its point is not counted.
        if (std::string(c.name) == "too long") {
            EXPECT_EQ(table.GetField(0)->m_nWidth, 9);
            EXPECT_EQ(table.GetField(1)->m_nWidth, 8);
            EXPECT_EQ(table.GetField(2)->m_nWidth, 9);
            EXPECT_EQ(table.GetField(1)->DeclaredWidth(), 7);
            EXPECT_EQ(table.GetField(1)->DeclaredDecimals(), 2);
            ASSERT_EQ(recorder.Errors().size(), 3u);
            // Messages come in field order, so index 1 is AREA. The value is quoted as the file
            // has it, 123456.7, without the decimal that storing adds.
            EXPECT_EQ(recorder.Errors()[1], Base() + ".zra 10번째 줄: 필드 AREA의 값 \"123456.7\"이(가) 파일에 적힌 "
                                                     "너비(7, 소수 2자리)보다 넓어, 필드를 넓혀 값을 자르지 않고 "
                                                     "읽었습니다");
        }
    }
    // A table without fields cannot take a row.
    WriteFile(Base() + ".zra", Lines({"<DATA>", "$RECORD 1", "1", "<END>"}));
    CZrmAttributeFile attributes;
    CZrmTextFile file;
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
    EXPECT_FALSE(ZrmReadData(file, nullptr, attributes.AddTable("L", 1)));
}

// Values that outgrow their fields row after row are read whole: each field is widened
// once, when the table's rows have been read, to what its widest value needs (a number
// with every decimal it has), is said once, with the line of its first value that needed
// more, and keeps the layout its file declares.
TEST_F(ZrmTextReaderTest, ValuesOutgrowingTheirFieldsRowAfterRowWidenEachFieldOnce)
{
    std::string text =
        Lines({"<LAYER_START>", "$LAYER_ID", "1", "$END", "$LAYER_NAME", "\"T\"", "$END", "<HEADER>",
               "$ASPATIAL_FIELD_DEF", "ATTRIB(\"NAME\",STRING, 2, 0, TRUE)", "ATTRIB(\"AREA\",NUMERIC, 5, 1, TRUE)",
               "ATTRIB(\"NOTE\",STRING, 8, 0, TRUE)", "$END", "<END>", "<DATA>"});
    // Row i: a name of i letters, an area of i thousand and (i mod 7) + 1 decimals.
    const auto area = [](int i) { return std::to_string(i * 1000) + "." + std::string(i % 7 + 1, '5'); };
    for (int i = 1; i <= 50; ++i)
        text += "$RECORD " + std::to_string(i) + "\r\n\"" + std::string(static_cast<std::size_t>(i), 'n') + "\", " +
                area(i) + ", \"note\"\r\n";
    text += Lines({"<END>", "<LAYER_END>"});
    CMXFrameServicesRecorder recorder;
    WriteFile(Base() + ".zrm", "");
    WriteFile(Base() + ".zra", text);
    CZrmAttributeFile attributes;
    MXReadReport report;
    {
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
        ZrmReadAttributeTablesInPart(file, attributes, nullptr, report);
    }
    EXPECT_FALSE(report.IsDamaged());
    ASSERT_EQ(attributes.GetTableCount(), 1);
    const CZrmAttributeTable& table = *attributes.GetTable(0);
    ASSERT_EQ(table.GetRecordCount(), 50);
    const ZrmFieldDef& name = *table.GetField(0);
    const ZrmFieldDef& number = *table.GetField(1);
    EXPECT_EQ(name.m_nWidth, 50);
    // 12 is 5 + 7: a number such as 48000.5555555 has five digits before the point and seven after
    // it, and the point itself is not counted.
    EXPECT_EQ(number.m_nWidth, 12);
    EXPECT_EQ(number.m_nDecimals, 7);
    EXPECT_EQ(table.GetField(2)->m_nWidth, 8);
    // m_nWidth is the widened width and DeclaredWidth the one from the file. In a field that was
    // not widened m_nDeclaredWidth stays at -1, which tells the two situations apart.
    EXPECT_EQ(name.DeclaredWidth(), 2);
    EXPECT_EQ(number.DeclaredWidth(), 5);
    EXPECT_EQ(number.DeclaredDecimals(), 1);
    EXPECT_EQ(table.GetField(2)->m_nDeclaredWidth, -1) << "a field its values fit is declared as it is";
    for (int i = 1; i <= 50; ++i) {
        const ZrmAttributeRecord& record = *table.GetRecord(i - 1);
        std::string value;
        record.GetText(0, name, value, 100);
        EXPECT_EQ(value, std::string(static_cast<std::size_t>(i), 'n'));
        // The second field starts where the widened first one ends, at byte 50 rather than at the
        // declared 2.
        record.GetText(name.m_nWidth, number, value, 100);
        // Blanks on the left are cut off before comparing. For a text of nothing but blanks
        // find_first_not_of gives npos, on which substr would throw, so min limits the start to
        // the length. The zeros fill up to seven decimals: row 1 has two, so 6 - 1 = 5 zeros
        // follow.
        EXPECT_EQ(value.substr(std::min(value.find_first_not_of(' '), value.size())),
                  area(i) + std::string(static_cast<std::size_t>(6 - i % 7), '0'))
            << "row " << i;
    }
    // One line for each widened field, at the value line of its first row that needed more.
    EXPECT_EQ(recorder.Errors(),
              (std::vector<std::string>{Base() + ".zra 21번째 줄: 필드 NAME의 값 \"nnn\"이(가) 파일에 적힌 너비(2)보다 "
                                                 "넓어, 필드를 넓혀 값을 자르지 않고 읽었습니다",
                                        Base() + ".zra 17번째 줄: 필드 AREA의 값 \"1000.55\"이(가) 파일에 적힌 너비(5, "
                                                 "소수 1자리)보다 넓어, 필드를 넓혀 값을 자르지 않고 읽었습니다"}));
}

// Fields of width 0 are widened to hold the values the rows give them; a row of blank
// values takes no bytes. The rows are read, written and read back.
TEST_F(ZrmTextReaderTest, FieldsOfNoWidthAreWidenedToHoldTheirValues)
{
    CMXFrameServicesRecorder recorder;
    WriteFile(Base() + ".zrm", Lines({"<DATA>", "<END>"}));
    WriteFile(Base() + ".zra",
              Lines({"<HEADER>", "$ASPATIAL_FIELD_DEF", "ATTRIB(\"NAME\",STRING, 0, 0, TRUE)",
                     "ATTRIB(\"COUNT\",NUMERIC, 0, 0, TRUE)", "ATTRIB(\"BUILT\",DATE, 0, 0, TRUE)", "$END", "<END>",
                     "<DATA>", "$RECORD 1", "\"Park\", 12, \"20240131\"", "$RECORD 2", "\"\", , ", "<END>"}));
    CZrmAttributeFile attributes;
    CZrmAttributeTable& table = *attributes.AddTable("L", 1);
    {
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
        ASSERT_TRUE(ZrmReadHeader(file, nullptr, &table));
        EXPECT_TRUE(ZrmReadData(file, nullptr, &table));
    }
    ASSERT_EQ(table.GetRecordCount(), 2);
    // One message for each field, all caused by the first row; the blank second row adds none.
    EXPECT_EQ(recorder.Errors().size(), 3u);
    const char* const expected[2][3] = {{"Park", "12", "20240131"}, {"", "", ""}};
    for (std::int32_t r = 0; r < 2; ++r) {
        std::int32_t offset = 0;
        for (std::int32_t f = 0; f < 3; ++f) {
            // Starts as a question mark so that an empty result shows GetText has written to it.
            std::string value = "?";
            table.GetRecord(r)->GetText(offset, *table.GetField(f), value, 100);
            EXPECT_EQ(value, expected[r][f]) << r << " " << f;
            offset += table.GetField(f)->m_nWidth;
        }
    }
    CZrmSpatialFile spatial;
    // WriteMap walks the layers and takes the table at the same index, so without this empty layer
    // the table would not be printed at all.
    spatial.AddLayer("L", 1);
    ASSERT_TRUE(WriteMap(Base() + "_again", spatial, attributes, 3));
    CZrmSpatialFile spatialAgain;
    CZrmAttributeFile attributesAgain;
    ASSERT_TRUE(ReadMap(Base() + "_again", spatialAgain, attributesAgain));
    ASSERT_EQ(attributesAgain.GetTableCount(), 1);
    EXPECT_EQ(attributesAgain.GetTable(0)->GetRecordCount(), 2);
}

TEST_F(ZrmTextReaderTest, LayerHeaderKeywordsIgnoreCaseAndStopAtTheFirstMismatch)
{
    // The second layer start has $NAME where $LAYER_NAME belongs. By then the id is already stored
    // and the name is not, so the failed call changes id from 42 to 7 and leaves name alone. A
    // caller must therefore not rely on either after false.
    WriteFile(Base() + ".zrm", Lines({"<layer_start>", "$Layer_Id", "42", "$END", "$LAYER_NAME", "\"Mixed Name\"",
                                      "$end", "<LAYER_START>", "$LAYER_ID", "7", "$NAME"}));
    CZrmTextFile file;
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, false));
    std::int32_t id = 0;
    std::string name;
    ASSERT_TRUE(ZrmReadLayerHeader(file, id, name, ZRM_TEXT_GRAPHIC));
    EXPECT_EQ(id, 42);
    EXPECT_EQ(name, "Mixed Name");
    name = "kept";
    EXPECT_FALSE(ZrmReadLayerHeader(file, id, name, ZRM_TEXT_GRAPHIC));
    EXPECT_EQ(id, 7);
    EXPECT_EQ(name, "kept");
}

TEST_F(ZrmTextReaderTest, RecordsPrintByTheLayerDimensionAndBlocksThatDoNotFitAreLeftOut)
{
    CZrmSpatialFile spatial;
    CZrmSpatialLayer& layer = *spatial.AddLayer("H", 1);
    layer.SetDimension(3);
    AddRecord(layer, 1, ZrmMakePoint3D(1, 2, 3), 1);
    const std::vector<ZrmVertex3D> line = {{0, 0, 5}, {1, 1, 6}};
    AddRecord(layer, 2, ZrmMakeLineString3D(line), 2);
    layer.AddRecord(3); // no geometry

    CMXFrameServicesRecorder recorder;
    CZrmTextFile file;
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_WRITE, false));
    file.SetDecimals(1);
    // The result is false because one record could not be printed, yet the two good ones are in
    // the file: leaving a record out does not stop the rest.
    EXPECT_FALSE(CMXImportExportZRM::WriteRecords3D(&layer, &file));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(Base() + ".zrm"), Lines({"$RECORD 1", "POINT", "1.0 2.0 3.0", "SYMBOLGATTR(1)", "$RECORD 2",
                                                "LINESTRING", "2", "0.0 0.0 5.0", "1.0 1.0 6.0", "LINEGATTR(2)"}));
    ASSERT_EQ(recorder.Errors().size(), 1u);
    EXPECT_EQ(recorder.Errors()[0], Base() + ".zrm: record 3 has no 3D geometry and was left out");

    // The 2D printer cannot print 3D blocks.
    recorder.m_arrCommand.clear();
    ASSERT_TRUE(file.Open(Base("flat"), ZRM_TEXT_WRITE, false));
    EXPECT_FALSE(CMXImportExportZRM::WriteRecords(&layer, &file));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(Base("flat") + ".zrm"), "");
    // One message for each of the three records: two have blocks of the other dimension and the
    // third has no block.
    EXPECT_EQ(recorder.Errors().size(), 3u);
    // For WriteRecords a null layer means nothing to print and counts as success, whereas
    // WriteLayerHeader treats a null file as a failure.
    EXPECT_TRUE(CMXImportExportZRM::WriteRecords(nullptr, &file));
    EXPECT_FALSE(CMXImportExportZRM::WriteLayerHeader(&layer, nullptr));
}

namespace {

// Rows read into a table large enough to take its pages from mapped blocks store every
// field as the way through UTF-8 stores it: plain and Korean text, bytes that are not
// CP949 or do not come back from UTF-8, numbers, missing values and values wider than
// their fields (which widen the fields). Every byte of every record is compared.
TEST_F(ZrmTextReaderTest, AttributeRowsStoreEveryValueAsThroughUtf8)
{
    const char* const values[] = {"plain",
                                  "\xC7\xD1\xB0\xAD",
                                  "\xB0\xA1\xFF\xFE",
                                  "a\xB0",
                                  "\xA2\xE6\xA2\xE7",
                                  "\xC9\xA1\xFE\xFE x",
                                  "\x81\x41\x81\x42",
                                  "",
                                  "\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0"};
    constexpr int ROWS = 9000;
    std::string zra =
        Lines({"<LAYER_START>", "$LAYER_ID", "1", "$END", "$LAYER_NAME", "\"T\"", "$END", "<HEADER>",
               "$ASPATIAL_FIELD_DEF", "ATTRIB(\"NAME\",STRING, 256, 0, TRUE)", "ATTRIB(\"SHORT\",STRING, 9, 0, TRUE)",
               "ATTRIB(\"N\",NUMERIC, 6, 2, TRUE)", "ATTRIB(\"K\",NUMERIC, 4, 0, TRUE)", "$END", "<END>", "<DATA>"});
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < ROWS; ++i) {
        const std::string text = values[i % std::size(values)];
        // The two text columns step through values at different speeds, i and i / 3, so their
        // pairs repeat only after 27 rows. Every fifth K is 123456, six digits for a declared
        // width of 4, which makes the reader widen that field.
        std::vector<std::string> row = {text, values[(i / 3) % std::size(values)], std::to_string(i % 1000) + ".5",
                                        i % 5 == 0 ? "123456" : std::to_string(i % 100)};
        // Every seventh row ends without its K, so missing values are spread among present ones
        // and the stored blank can be compared too.
        if (i % 7 == 0)
            row.pop_back();
        zra += "$RECORD " + std::to_string(i + 1) + "\r\n";
        for (std::size_t v = 0; v < row.size(); ++v)
            zra += (v ? ", " : "") + (v < 2 ? "\"" + row[v] + "\"" : row[v]);
        zra += "\r\n";
        rows.push_back(row);
    }
    zra += Lines({"<END>", "<LAYER_END>"});
    WriteFile(Base() + ".zra", zra);
    WriteFile(Base() + ".zrm", "");

    CMXFrameServicesRecorder frame;
    CZrmTextFile file;
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
    std::int32_t id = 0;
    std::string name;
    ASSERT_TRUE(ZrmReadLayerHeader(file, id, name, ZRM_TEXT_ATTRIBUTE));
    CZrmAttributeFile attributes;
    CZrmAttributeTable* table = attributes.AddTable(name, id);
    ASSERT_TRUE(ZrmReadHeader(file, nullptr, table));
    ASSERT_TRUE(ZrmReadData(file, nullptr, table));
    ASSERT_EQ(table->GetRecordCount(), ROWS);

    // The same values stored the old way, into records that were written before.
    CZrmAttributeTable expected;
    // Copied after reading, so these fields have the widened widths. With the declared ones the
    // longer values would not fit and the offsets would differ from those of the read records.
    for (std::int32_t f = 0; f < table->GetFieldCount(); ++f)
        expected.AddField(*table->GetField(f));
    // Records written and removed first, so that the new ones take slots that held bytes.
    const auto scribble = [&](int count) {
        // The offsets add up the declared widths: 256, then 256 + 9 = 265, then 265 + 6 = 271.
        for (int i = 0; i < count; ++i) {
            ZrmAttributeRecord* junk = expected.AddRecord(-1);
            junk->SetText(0, *expected.GetField(0), std::string(256, 'z'));
            junk->SetText(256, *expected.GetField(1), "zzzzzzzzz");
            junk->SetText(265, *expected.GetField(2), "99.99");
            junk->SetText(271, *expected.GetField(3), "9999");
        }
    };
    // The records go in two ways, many at once by a list of flags and then one by one from the
    // end, so that slots given back by either way are used again.
    scribble(300);
    expected.RemoveRecordsAt(std::vector<bool>(300, true));
    scribble(260);
    while (expected.GetRecordCount() > 0)
        expected.RemoveRecordAt(expected.GetRecordCount() - 1);
    for (int i = 0; i < ROWS; ++i) {
        ZrmAttributeRecord* record = expected.AddRecord(i + 1);
        std::int32_t offset = 0;
        for (std::int32_t f = 0; f < table->GetFieldCount(); ++f) {
            const ZrmFieldDef& field = *table->GetField(f);
            // The read table's fields were widened to hold every value whole.
            if (static_cast<std::size_t>(f) < rows[static_cast<std::size_t>(i)].size()) {
                EXPECT_TRUE(
                    record->SetText(offset, field, CMXEncoding::FromCp949(rows[static_cast<std::size_t>(i)][f])));
            }
            // The offset moves on for a missing value too, whose field stays as AddRecord made it.
            // If a reused slot still held the z bytes written above, the comparison of the field
            // areas would show it.
            offset += field.m_nWidth;
        }
        const ZrmAttributeRecord& read = *table->GetRecord(i);
        ASSERT_EQ(read.m_nKey, i + 1);
        // The whole area is compared, padding included, not just the values GetText would return.
        // ASSERT ends the test at the first differing row instead of printing up to 9000 of them.
        ASSERT_EQ(read.FieldArea(), record->FieldArea()) << i;
    }
}

} // namespace

// A layer read with its totals, in 2D and 3D: the blocks, across several chunks of the
// layer's store and one larger than half a chunk, hold the bytes the block makers give;
// records dropped for a bad coordinate or for damage leave nothing behind; the data size
// and bounds gathered while reading are those computed from the blocks, bit for bit
// (negative and positive zero in the bounds, node ids of a chain left out of them). A
// second data block read into the same layer with fresh totals makes the layer compute
// its own.
TEST_F(ZrmTextReaderTest, BlocksLieInTheLayerStoreAndTotalsEqualTheComputedOnes)
{
    for (const int dimension : {2, 3}) {
        SCOPED_TRACE(dimension);
        const bool b3D = dimension == 3;
        // A fixed seed for each dimension gives the same coordinates on every run, so a failure
        // can be repeated.
        std::mt19937 random(static_cast<unsigned>(dimension));
        std::string data;
        std::vector<std::int32_t> ids;
        std::vector<ZrmGeometry> expected;
        // One vertex line from its coordinate texts; the vertex as strtod reads them.
        std::vector<ZrmVertex3D> vertices;
        const auto vertex = [&](std::vector<std::string> texts) {
            // In 2D the third text is dropped, and in 3D a short list such as the one with 1e999
            // is filled up with 0. The expected doubles come from strtod on the same texts that go
            // into the file, so they can be compared bit for bit.
            texts.resize(static_cast<std::size_t>(dimension), "0");
            std::string line;
            double v[3] = {0, 0, 0};
            for (std::size_t i = 0; i < texts.size(); ++i) {
                line += (i ? " " : "") + texts[i];
                v[i] = std::strtod(texts[i].c_str(), nullptr);
            }
            vertices.push_back({v[0], v[1], v[2]});
            data += line + "\r\n";
        };
        const auto randomVertex = [&] {
            // The values run from 0.25 to 200000.25. A quarter is exact in a double, and none of
            // them reaches down to the zeros of records 1 and 2.
            const auto text = [&] { return std::to_string(random() % 200001) + ".25"; };
            vertex({text(), text(), text()});
        };
        const auto flat = [&] {
            std::vector<ZrmVertex2D> flat;
            for (const ZrmVertex3D& v : vertices)
                flat.push_back({v.x, v.y});
            return flat;
        };
        const auto vertexList = [&] { return b3D ? ZrmMakeVertexList3D(vertices) : ZrmMakeVertexList2D(flat()); };
        const auto line = [&] { return b3D ? ZrmMakeLineString3D(vertices) : ZrmMakeLineString2D(flat()); };
        // vertices gathers the coordinates of one block, and clearing it here starts the next one.
        // Dropped records do not come through here, so their ids and blocks are not expected in
        // the layer.
        const auto keep = [&](std::int32_t id, ZrmGeometry block) {
            ids.push_back(id);
            expected.push_back(std::move(block));
            vertices.clear();
        };

        data += "$RECORD 1\r\nPOINT\r\n";
        // Record 1 has x = 0 and y = -0, record 2 the reverse. The two zeros compare as equal, so
        // the later one does not replace the first, and the bounds must end with minX = 0 and minY
        // = -0.
        vertex({"0", "-0", "-0"});
        keep(1, b3D ? ZrmMakePoint3D(0.0, -0.0, -0.0) : ZrmMakePoint2D(0.0, -0.0));
        data += "SYMBOLGATTR(1)\r\n$RECORD 2\r\nPOINT\r\n";
        vertex({"-0", "0", "0"});
        keep(2, b3D ? ZrmMakePoint3D(-0.0, 0.0, 0.0) : ZrmMakePoint2D(-0.0, 0.0));
        for (std::int32_t id = 3; id < 2600; ++id) {
            data += "$RECORD " + std::to_string(id) + "\r\n";
            if (id == 500) {
                // Dropped for a coordinate too large, after some of its vertices.
                data += "LINESTRING\r\n3\r\n";
                // A sound vertex comes first, so the reader has already begun the block when
                // 1e999, which overflows a double, makes it drop the record. What it had gathered
                // by then must not reach the layer or the totals.
                randomVertex();
                vertex({"1e999", "1"});
                randomVertex();
                vertices.clear();
            } else if (id == 501) {
                data += "LINESTRING\r\n0\r\n"; // dropped: a count below 1
            } else if (id == 700) {
                // The ids lie far outside the coordinates on both sides, 900,000,000 against at
                // most 200,000.25, so a total that took them for coordinates would show up in the
                // bounds.
                data += "NETWORKCHAIN\r\nSTARTID 900000000\r\nENDID -900000000\r\n2\r\n";
                randomVertex();
                randomVertex();
                keep(id, b3D ? ZrmMakeNetworkChain3D(900000000, -900000000, vertices)
                             : ZrmMakeNetworkChain2D(900000000, -900000000, flat()));
            } else if (id == 800) {
                data += "POLYGON\r\nNUMPARTS 2\r\n";
                std::vector<ZrmGeometry> rings;
                for (int r = 0; r < 2; ++r) {
                    data += "4\r\n";
                    for (int v = 0; v < 4; ++v)
                        randomVertex();
                    // A polygon is built from its finished rings, so each ring is turned into a
                    // vertex list and vertices is emptied before the next ring is read into it.
                    rings.push_back(vertexList());
                    vertices.clear();
                }
                keep(id, ZrmMakePolygon2D(rings));
            } else {
                // A line larger than half a chunk once, else 20 to 40 vertices.
                const int count = id == 1000 ? 40000 : 20 + static_cast<int>(random() % 21);
                data += "LINESTRING\r\n" + std::to_string(count) + "\r\n";
                for (int v = 0; v < count; ++v)
                    randomVertex();
                keep(id, line());
            }
            data += "LINEGATTR(1)\r\n";
        }
        // A second data block follows the first <END>, for the second ZrmReadData call at the end
        // of the loop. Its record id 1 is already in the layer, and the record is added all the
        // same.
        WriteFile(Base() + ".zrm", Layer(b3D ? "DIM(3)" : "DIM(2)", data + "<END>\r\n<DATA>\r\n$RECORD 1\r\nPOINT\r\n" +
                                                                        (b3D ? "1 2 3" : "1 2") + "\r\n<END>\r\n"));

        CMXFrameServicesRecorder recorder;
        CMXReadReportScope scope;
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, false));
        CZrmSpatialFile spatial;
        CZrmSpatialLayer& layer = *spatial.AddLayer("L", 1);
        ASSERT_TRUE(ZrmReadHeader(file, &layer, nullptr));
        ZrmLayerTotals totals;
        ASSERT_TRUE(ZrmReadData(file, &layer, nullptr, &totals));
        ASSERT_EQ(Ids(layer), ids);
        std::size_t stored = 0;
        for (std::int32_t i = 0; i < layer.GetRecordCount(); ++i) {
            ASSERT_EQ(layer.GetRecord(i)->m_geometry.Bytes(), expected[static_cast<std::size_t>(i)].Bytes())
                << "record " << ids[static_cast<std::size_t>(i)];
            stored += layer.GetRecord(i)->m_geometry.Size();
        }
        // The small blocks alone fill more than one chunk.
        const std::size_t large =
            expected[static_cast<std::size_t>(std::find(ids.begin(), ids.end(), 1000) - ids.begin())].Size();
        ASSERT_GT(large, ZrmBlockStore::CHUNK_BYTES / 2);
        ASSERT_GT(stored - large, ZrmBlockStore::CHUNK_BYTES);
        // The two are records 500 and 501, with one message each.
        EXPECT_EQ(scope.Report().DroppedCount(), 2);
        EXPECT_EQ(recorder.Errors().size(), 2u);

        // The totals against the blocks.
        layer.m_bounds = ZrmBounds{7, 7, 7, 7, 7, 7};
        layer.SetTotals(totals);
        // Size and bounds from the totals are saved before the layer computes its own, so that the
        // two results can be compared.
        const std::int32_t dataSize = layer.GetDataSize();
        const ZrmBounds bounds = layer.m_bounds;
        // Every other coordinate is above 0: the first zero read stays the least.
        EXPECT_FALSE(std::signbit(bounds.minX));
        EXPECT_TRUE(std::signbit(bounds.minY));
        EXPECT_EQ(layer.ComputeDataSize(), dataSize);
        ZrmBounds computed;
        layer.m_bounds = ZrmBounds{7, 7, 7, 7, 7, 7};
        ASSERT_TRUE(layer.ComputeBounds(&computed));
        // memcmp instead of ==, because 0 and -0 are equal as numbers and differ in their bits.
        EXPECT_EQ(std::memcmp(&bounds, &computed, sizeof(ZrmBounds)), 0);

        // The second block: the fresh totals count one record of the layer's many.
        ZrmLayerTotals more;
        ASSERT_TRUE(ZrmReadData(file, &layer, nullptr, &more));
        EXPECT_EQ(more.m_nRecords, 1);
        // These totals count 1 record while the layer holds thousands, so they cannot describe the
        // whole layer and it has to compute size and bounds from its blocks.
        layer.SetTotals(more);
        // The new point has a block of 2 bytes plus 8 for each coordinate, and the record adds 12
        // more: 30 bytes in 2D and 38 in 3D. The point lies within the earlier bounds, so those
        // stay as they were.
        EXPECT_EQ(layer.GetDataSize(), dataSize + 2 + 8 * dimension + 12);
        EXPECT_EQ(layer.m_bounds.maxX, bounds.maxX);
        EXPECT_EQ(layer.m_bounds.minX, bounds.minX);
    }
}

// A damaged attribute file is read as far as it can be: a row whose record start or number
// is damaged is left out and noted with its line, a file cut short stops where the cut
// begins (the row it cuts is left out too), and every row before the damage stays. The
// reading for a store that takes no file in part refuses the file, naming it and the line.
TEST_F(ZrmTextReaderTest, ADamagedAttributeFileKeepsTheRowsBeforeTheDamageAndSaysWhereItIs)
{
    std::string whole =
        Lines({"<LAYER_START>", "$LAYER_ID", "1", "$END", "$LAYER_NAME", "\"T\"", "$END", "<HEADER>",
               "$ASPATIAL_FIELD_DEF", "ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)", "ATTRIB(\"NAME\",STRING, 20, 0, TRUE)",
               "ATTRIB(\"AREA\",NUMERIC, 9, 2, TRUE)", "$END", "<END>", "<DATA>"});
    for (int id = 1; id <= 4; ++id)
        whole += "$RECORD " + std::to_string(id) + "\r\n" + std::to_string(id) + ", \"row " + std::to_string(id) +
                 "\",     " + std::to_string(id) + ".25\r\n";
    whole += Lines({"<END>", "<LAYER_END>"});
    // Row 2 starts on line 18 (its "$RECORD") and row 4 on line 22.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct
    {
        const char* name;
        std::string text;
        std::vector<std::int32_t> keys;
        std::vector<std::int64_t> droppedAt;
        std::int64_t stoppedAt; // 0: read to the end
    } cases[] = {
        {"whole", whole, {1, 2, 3, 4}, {}, 0},
        {"a value line of garbage",
         replaced("2, \"row 2\",     2.25", "\x8f\x01zq<<\xff\xfe garbage 12 $$"),
         {1, 3, 4},
         {18},
         0},
        {"a number that is none", replaced("     3.25", " 3.2\x01\xb0\xa1"), {1, 2, 4}, {20}, 0},
        {"a damaged record start", replaced("$RECORD 2", "$REC#RD 2"), {1, 3, 4}, {18}, 0},
        // A value longer than any field can hold is never cut: its row is left out.
        {"a value longer than a field can be",
         replaced("\"row 3\"", "\"" + std::string(40000, 'x') + "\""),
         {1, 2, 4},
         {20},
         0},
        {"cut by 30 bytes", whole.substr(0, whole.size() - 30), {1, 2, 3}, {}, 22},
        {"cut inside a row", whole.substr(0, whole.find("row 3") + 2), {1, 2}, {}, 20},
        {"without its table end", whole.substr(0, whole.size() - 13), {1, 2, 3, 4}, {}, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMXFrameServicesRecorder recorder;
        WriteFile(Base() + ".zrm", "");
        WriteFile(Base() + ".zra", c.text);
        CZrmAttributeFile attributes;
        MXReadReport report;
        {
            CZrmTextFile file;
            ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
            ZrmReadAttributeTablesInPart(file, attributes, nullptr, report);
        }
        // The table is there in each case, damaged or not; only its rows differ.
        ASSERT_EQ(attributes.GetTableCount(), 1);
        std::vector<std::int32_t> keys;
        for (std::int32_t i = 0; i < attributes.GetTable(0)->GetRecordCount(); ++i)
            keys.push_back(attributes.GetTable(0)->GetRecord(i)->m_nKey);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(report.DroppedAt(), c.droppedAt);
        EXPECT_EQ(report.HasStopped(), c.stoppedAt != 0);
        if (c.stoppedAt != 0) {
            EXPECT_EQ(report.StoppedAt(), c.stoppedAt) << report.StopReason();
        }
        // Each row left out is named in the command window with its line.
        ASSERT_EQ(recorder.Errors().size(), c.droppedAt.size());
        // rfind with position 0 looks at the very start, so this asks whether the message begins
        // with the file and the line.
        for (std::size_t i = 0; i < c.droppedAt.size(); ++i)
            EXPECT_EQ(recorder.Errors()[i].rfind(Base() + ".zra " + std::to_string(c.droppedAt[i]) + "번째 줄: ", 0),
                      0u)
                << recorder.Errors()[i];

        // Read for a store that takes a file whole or not at all.
        CZrmAttributeFile refused;
        std::string problem;
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
        // This reader takes all or nothing: it must succeed exactly where the first reading
        // reported no damage. A single dropped row is enough for a refusal, and after one no table
        // is left in refused, not even with the rows that were sound.
        EXPECT_EQ(ZrmReadAttributeTables(file, refused, nullptr, problem), !report.IsDamaged());
        if (report.IsDamaged()) {
            EXPECT_EQ(problem.rfind(Base() + ".zra, 줄 ", 0), 0u) << problem;
            EXPECT_EQ(refused.GetTableCount(), 0);
        }
    }
}
