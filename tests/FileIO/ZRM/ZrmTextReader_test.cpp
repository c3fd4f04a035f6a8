#include "FileIO/ZRM/ZrmTextReader.h"

#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/ZrmBinaryFile.h"
#include "FileIO/ZRM/ZrmTextFile.h"
#include "Platform/FrameServices.h"
#include "ZrmTextTestSupport.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using ZrmTextReaderTest = ZrmTextTest;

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
    CZrmTextFile file;
    if (!file.Open(base, ZRM_TEXT_READ, true))
        return false;
    std::int32_t id = 0;
    std::string name;
    while (ZrmReadLayerHeader(file, id, name, ZRM_TEXT_GRAPHIC)) {
        CZrmSpatialLayer* layer = spatial.AddLayer(name, id);
        if (!ZrmReadLayerHeader(file, id, name, ZRM_TEXT_ATTRIBUTE))
            return false;
        CZrmAttributeTable* table = attributes.AddTable(name, id);
        if (!ZrmReadHeader(file, layer, nullptr) || !ZrmReadHeader(file, nullptr, table) ||
            !ZrmReadData(file, layer, table))
            return false;
        file.ReadToken(ZRM_TEXT_GRAPHIC);
        file.ReadToken(ZRM_TEXT_ATTRIBUTE);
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
    for (std::int32_t i = 0; i < spatial.GetLayerCount(); ++i) {
        const CZrmSpatialLayer* layer = spatial.GetLayer(i);
        const CZrmAttributeTable* table = attributes.GetTable(i);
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
    return file.Close() && ok;
}

ZrmGeometry Part(std::initializer_list<ZrmVertex2D> vertices)
{
    return ZrmMakeVertexList2D(std::vector<ZrmVertex2D>(vertices));
}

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
    layer.m_nKindMask = 0xFF;
    layer.m_bounds = ZrmBounds{0, -2, 0, 10.5, 20.125, 0};
    layer.m_strNodeName = "NODES";
    layer.AddPointRepresent(1, "STAR", 2.5, 255);
    layer.AddLineRepresent(2, "DASH", 3, 65280);
    layer.AddRegionRepresent(3, "SOLID", 1, 0, "HATCH", 16711680, -1);
    layer.AddTextRepresent(4, "굴림", 10, 0, 45, 0x84);
    AddRecord(layer, 10, ZrmMakePoint2D(1.25, -2), 1);
    const std::vector<ZrmVertex2D> line = {{0, 0}, {10.5, 20.125}};
    AddRecord(layer, 11, ZrmMakeLineString2D(line), 2);
    const std::vector<ZrmGeometry> rings = {Part({{0, 0}, {4, 0}, {4, 4}, {0, 0}}), Part({{1, 1}, {2, 1}, {1, 1}})};
    AddRecord(layer, 12, ZrmMakePolygon2D(rings), 3);
    AddRecord(layer, 13, ZrmMakeMultiPoint2D(line), 1);
    AddRecord(layer, 14, ZrmMakeMultiLineString2D(rings), 2);
    const std::vector<ZrmGeometry> polygons = {
        ZrmMakeRingSet2D(rings), ZrmMakeRingSet2D(std::vector<ZrmGeometry>{Part({{5, 5}, {6, 5}, {5, 5}})})};
    AddRecord(layer, 15, ZrmMakeMultiPolygon2D(polygons), 3);
    AddRecord(layer, 16, ZrmMakeText2D(3, 4, "지도 \"A\" C:\\x"), 4);
    AddRecord(layer, 17, ZrmMakeNetworkChain2D(7, 8, line), 2);

    CZrmAttributeTable& table = *attributes.AddTable("도로", 1);
    ZrmFieldDef field;
    field.Set("name", ZRM_FIELD_STRING, 20, 0, 1);
    table.AddField(field);
    field.Set("AREA", ZRM_FIELD_NUMERIC, 9, 2, 1);
    table.AddField(field);
    field.Set("Built", ZRM_FIELD_DATE, 8, 0, 0);
    table.AddField(field);
    const char* values[][3] = {
        {"Park", "1234.5", "20240131"}, {"서울 \"시청\"", "-3", ""}, {"two\nlines", "", "19991231"}};
    std::int32_t key = 10;
    for (const auto& row : values) {
        ZrmAttributeRecord* record = table.AddRecord(key++);
        std::int32_t offset = 0;
        for (std::int32_t i = 0; i < 3; ++i) {
            record->SetText(offset, *table.GetField(i), row[i]);
            offset += table.GetField(i)->m_nWidth;
        }
    }
}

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

std::string Golden(const char* const* lines, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text.append(lines[i]).append("\r\n");
    return text;
}

} // namespace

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
    EXPECT_EQ(ZrmGeometryText2D(layer.GetRecord(6)->m_geometry), "지도 \"A\" C:\\x");
    EXPECT_EQ(layer.GetTextRepresents().at(0).m_strFontName, "굴림");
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
