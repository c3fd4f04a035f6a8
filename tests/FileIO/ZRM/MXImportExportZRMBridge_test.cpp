/*
 * Checks the ZRM map readers and writers by passing small data sets through files on disk. A test
 * builds its input either as ZRM layers and attribute tables or as a vector engine with an
 * attribute engine, writes it under a base path, and reads the result into fresh engines or with
 * the plain file classes. Entities are then compared by id, attribute rows by table and key, and
 * raw files byte for byte. The fixtures share the application settings, a recorder of messages and
 * a queue of prompt answers; they save the settings before a test and put them back after it.
 * Tests choose the entity ids themselves, because the ids are what links graphics to rows.
 */
#include "Database/MXDBEngine.h"
#include "FileIO/Common/MXExportLosses.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/MXZrmSaveCheck.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "FileIO/ZRM/Translator/ZrmTextFile.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "ZrmTextTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace {

// Copies the braced vertices into one 2D vertex list, the form in which a ring goes into
// ZrmMakePolygon2D. Nothing is closed or dropped here: a ring listed without its first vertex at
// the end stays open, which the read test relies on.
ZrmGeometry Part(std::initializer_list<ZrmVertex2D> vertices)
{
    return ZrmMakeVertexList2D(std::vector<ZrmVertex2D>(vertices));
}

// Adds a record under the given id and moves the geometry into it. graphicAttribute is the number
// of a representation set up on the layer; the default 0 refers to none, so the reader has to use
// its own defaults for such a record.
void AddRecord(CZrmSpatialLayer& layer, std::int32_t id, ZrmGeometry block, std::int32_t graphicAttribute = 0)
{
    ZrmSpatialRecord* record = layer.AddRecord(id);
    record->m_geometry = std::move(block);
    record->m_nGraphicAttribute = graphicAttribute;
    // The kind is asked of the record, not of block, which has been moved from by now. The bits
    // are combined with OR, so a layer that holds both lines and polygons ends up with a bit for
    // both.
    layer.m_nKindMask |= ZrmKindMaskBit(record->m_geometry.Kind());
}

// A table with the fields (name, type, decimals) and rows key -> values.
CZrmAttributeTable& AddTable(CZrmAttributeFile& file, const std::string& name,
                             const std::vector<std::pair<std::string, std::int16_t>>& fields,
                             const std::map<std::int32_t, std::vector<std::string>>& rows)
{
    // The id is the number of tables so far plus one, so tables get the ids 1, 2, 3 in the order
    // of the calls.
    CZrmAttributeTable& table = *file.AddTable(name, file.GetTableCount() + 1);
    for (const auto& [fieldName, decimals] : fields) {
        ZrmFieldDef field;
        // Negative decimals choose a string field of width 20. Zero or more choose a numeric field
        // of width 9 with that many decimals, so KIND with -1 is text, KIND with 0 a whole number
        // and WIDTH with 2 a number with two decimals.
        if (decimals < 0)
            field.Set(fieldName, ZRM_FIELD_STRING, 20, 0, 1);
        else
            field.Set(fieldName, ZRM_FIELD_NUMERIC, 9, decimals, 1);
        table.AddField(field);
    }
    for (const auto& [key, values] : rows) {
        ZrmAttributeRecord* record = table.AddRecord(key);
        // Runs through the fixed-width fields of one row. With KIND numeric (width 9) and NAME
        // string (width 20), KIND is set at 0 and NAME at 9. The values are indexed without a
        // check, so a row has to bring at least one text for each field.
        std::int32_t offset = 0;
        for (std::int32_t i = 0; i < table.GetFieldCount(); ++i) {
            record->SetText(offset, *table.GetField(i), values[static_cast<std::size_t>(i)]);
            offset += table.GetField(i)->m_nWidth;
        }
    }
    table.UpdateDataSize();
    return table;
}

// Writes a text map straight from the block writers instead of through WriteZrm, so the read tests
// can choose the layers, ids and representations in the file. The graphic layers go first, the
// attribute tables after them. With attributes null the file is opened without an attribute part
// and the second loop does not run.
bool WriteTextMap(const std::string& base, CZrmSpatialFile& spatial, CZrmAttributeFile* attributes)
{
    CZrmTextFile file;
    if (!file.Open(base, ZRM_TEXT_WRITE, attributes != nullptr))
        return false;
    file.SetDecimals(5);
    // A failed step turns ok false, and the && chains then skip the remaining writes. The loops
    // still run to their end and the file is still closed.
    bool ok = true;
    for (std::int32_t i = 0; i < spatial.GetLayerCount(); ++i) {
        CZrmSpatialLayer* layer = spatial.GetLayer(i);
        // The geometry was put into the records after they were added to the layer, so the bounds
        // are worked out here, once the layer is complete and before its header is written.
        layer->ComputeBounds();
        // The order within a layer is its start, its header, the DATA block with the records, the
        // end of that block and LAYER_END. The layer's dimension picks the record writer:
        // dimension 3 goes through WriteRecords3D and carries z.
        ok = ok && ZrmWriteLayerStart(file, layer->GetId(), layer->GetName(), ZRM_TEXT_GRAPHIC) &&
             CMXImportExportZRM::WriteLayerHeader(layer, &file) && file.BeginBlock("DATA", ZRM_TEXT_GRAPHIC) &&
             (layer->GetDimension() == 3 ? CMXImportExportZRM::WriteRecords3D(layer, &file)
                                         : CMXImportExportZRM::WriteRecords(layer, &file)) &&
             file.EndBlock(ZRM_TEXT_GRAPHIC) && file.BeginBlock("LAYER_END", ZRM_TEXT_GRAPHIC);
    }
    for (std::int32_t i = 0; attributes && i < attributes->GetTableCount(); ++i) {
        const CZrmAttributeTable* table = attributes->GetTable(i);
        ok = ok && ZrmWriteLayerStart(file, table->GetId(), table->GetName(), ZRM_TEXT_ATTRIBUTE) &&
             CMXImportExportZRM::WriteTableHeader(table, &file) && file.BeginBlock("DATA", ZRM_TEXT_ATTRIBUTE) &&
             CMXImportExportZRM::WriteAttributeRows(table, &file) && file.EndBlock(ZRM_TEXT_ATTRIBUTE) &&
             file.BeginBlock("LAYER_END", ZRM_TEXT_ATTRIBUTE);
    }
    // Close stands first so that it runs after a failed write too. With the operands swapped, a
    // false ok would skip it and the file would not be closed here.
    return file.Close() && ok;
}

// What a data set holds, in a form to compare: per entity id its type, layer
// name, and coordinates.
struct EntitySummary
{
    int type;
    std::string systemLayer;
    std::vector<double> coordinates;
    std::string text;
    // Compares the doubles exactly, without a tolerance. The test data therefore has coordinates
    // that fit the decimals written: 0.12345 comes back equal with the fixture's five places,
    // while 0.123456 would not.
    bool operator==(const EntitySummary&) const = default;
};

// Walks from the user layers through their system layers to the entities and files each summary
// under the entity's id. If an id occurs twice, the one met last stays. An entity that none of the
// casts matches is still listed, with its type and layer but without coordinates.
std::map<int, EntitySummary> Summarize(CMXVectorEngine& dataSet)
{
    std::map<int, EntitySummary> result;
    for (CMXUserLayer* userLayer : dataSet.m_mxUserLayerList)
        for (CMXSystemLayer* systemLayer : userLayer->m_mxSystemLayerList)
            for (CMXEntity* entity : systemLayer->m_mxEntityList) {
                EntitySummary summary{entity->GetType(), systemLayer->m_pszName, {}, {}};
                // z is left out, so a changed height goes unnoticed in this comparison; the test
                // of dimension 3 compares heights on its own.
                const auto add = [&](const CMXVertex& v) {
                    summary.coordinates.push_back(v.x);
                    summary.coordinates.push_back(v.y);
                };
                if (auto* point = dynamic_cast<CMXPoint*>(entity))
                    add(point->m_vtPoint);
                if (auto* line = dynamic_cast<CMXLine*>(entity))
                    for (int i = 0; i < line->m_mxVertices.m_nCount; ++i)
                        add(line->m_mxVertices.m_arrVertex[i]);
                // The rings follow one another without a mark between them. The comparison sees
                // their vertices in order, but not where one ring ends and the next begins.
                if (auto* polygon = dynamic_cast<CMXPolygon*>(entity))
                    for (const auto& ring : polygon->m_ringList)
                        for (int i = 0; i < ring->m_nCount; ++i)
                            add(ring->m_arrVertex[i]);
                if (auto* text = dynamic_cast<CMXText*>(entity)) {
                    add(text->m_vtInsertion);
                    summary.text = text->m_pszText;
                }
                result[entity->m_nId] = summary;
            }
    return result;
}

// Finds or makes the user layer and then adds a new system layer below it. Calling it with ROAD,
// ROAD and later ROAD, BRIDGE gives one user layer with two system layers. The layers are handed
// to the data set and not freed here.
CMXSystemLayer* AddLayers(CMXVectorEngine& dataSet, const std::string& userName, const std::string& systemName)
{
    CMXUserLayer* userLayer = dataSet.FindUserLayerByName(userName.c_str());
    if (!userLayer) {
        userLayer = new CMXUserLayer;
        userLayer->SetName(userName.c_str());
        dataSet.AddUserLayer(userLayer);
    }
    auto* systemLayer = new CMXSystemLayer;
    systemLayer->SetName(systemName.c_str());
    // The system layer is tied to its user layer by id. The id is read after the user layer has
    // joined the data set, and the link is set before AddSystemLayer receives the layer.
    systemLayer->m_nUserLayerId = userLayer->m_nLayerId;
    dataSet.AddSystemLayer(systemLayer);
    return systemLayer;
}

// Adds an entity under an id the caller chooses and returns it, so that a test can go on to set
// its coordinates or colour. The id is forced by setting the data set's counter right before
// AddEntity, which lets ids come with gaps or in falling order, such as 41, 7, 3, 99.
template <typename Entity> Entity* Add(CMXVectorEngine& dataSet, CMXSystemLayer* layer, int id, Entity* entity)
{
    entity->m_nLayerId = layer->m_nLayerId;
    dataSet.m_nNextEntityId = static_cast<std::uint32_t>(id);
    EXPECT_EQ(dataSet.AddEntity(entity), MX_RESULT_SUCCESS);
    return entity;
}

CMXLine* MakeLine(std::initializer_list<CMXVertex> vertices)
{
    auto* line = new CMXLine;
    for (const CMXVertex& v : vertices)
        line->m_mxVertices.AddVertex(v);
    return line;
}

// Makes a polygon of one ring and keeps the vertices as given. A caller who wants a closed ring
// has to repeat the first vertex at the end; one test leaves it off to check that no real vertex
// is lost in writing.
CMXPolygon* MakePolygon(std::initializer_list<CMXVertex> ring)
{
    auto* polygon = new CMXPolygon;
    auto list = std::make_unique<CMXVertexList>();
    for (const CMXVertex& v : ring)
        list->AddVertex(v);
    polygon->m_ringList.push_back(std::move(list));
    return polygon;
}

// Base of the bridge tests. The recorder and the scripted prompts live as long as the test, so
// messages and questions raised while reading or writing end up in them and can be counted
// afterwards.
class ZrmBridgeTest : public ZrmTextTest
{
protected:
    void SetUp() override
    {
        ZrmTextTest::SetUp();
        // A full copy of the settings, so that TearDown can undo whatever a test changes, such as
        // the decimal places or the path of the import table.
        m_saved = MXAppSettings();
        MXAppSettings().ZRMTablePath.clear();
        // Five places are enough for the finest coordinate in the round trip data, 0.12345. Tests
        // that are about rounding lower the setting to 2 themselves.
        MXAppSettings().Setting_DecimalPlace = 5;
    }
    void TearDown() override
    {
        // The settings go back before the base fixture is taken down, the reverse of the order in
        // SetUp.
        MXAppSettings() = m_saved;
        ZrmTextTest::TearDown();
    }

    // The engine's in-memory tables, as the attribute texts per table and key.
    static std::map<std::string, std::map<int, MXStringArray>> Rows(CMXDBEngine& engine)
    {
        std::map<std::string, std::map<int, MXStringArray>> rows;
        for (std::int32_t t = 0; t < engine.m_zraFile.GetTableCount(); ++t) {
            const CZrmAttributeTable& table = *engine.m_zraFile.GetTable(t);
            for (std::int32_t r = 0; r < table.GetRecordCount(); ++r) {
                const std::int32_t key = table.GetRecord(r)->m_nKey;
                // The number of values asked for is the table's field count. If the engine gives
                // no row back, an empty array is stored under the key, so the failure shows up in
                // the comparison of rows and no null pointer is followed.
                const auto values = engine.GetRecordValues(table.GetName(), key, engine.GetFieldCount(table.GetName()));
                rows[table.GetName()][key] = values ? *values : MXStringArray{};
            }
        }
        return rows;
    }

    // Reads a text map into the data set, its tables into a ZRA-kind engine.
    static bool ReadWithTables(const std::string& path, CMXVectorEngine& dataSet, CMXDBEngine& engine)
    {
        // No attribute file is opened on the engine by the test. The engine is given its kind and
        // nothing else, and the reader fills its tables from the attribute file that belongs to
        // the map.
        engine.m_nKind = MX_DBKIND_ZRA;
        CMXImportExportZRM reader;
        reader.m_pVectorEngine = &dataSet;
        reader.m_pDBEngine = &engine;
        return reader.ReadZrm(path);
    }

    CMXAppSettings m_saved;
    CMXFrameServicesRecorder m_frame;
    // Holds answers pushed by a test and keeps the prompts that were shown. A prompt without a
    // pushed answer is still recorded and gets a default answer, which the save check test makes
    // use of.
    CMXScriptedPrompts m_prompts;
};

// Reads a map with two layers named ROAD and an empty one into a data set that is already in use.
// It covers how layers are joined by name, how rings are closed, which text defaults apply, and
// how the id counter moves on.
TEST_F(ZrmBridgeTest, ReadMapsLayersIdsAndStylesAndNextIdIsLargestPlusOne)
{
    CZrmSpatialFile spatial;
    CZrmSpatialLayer& road = *spatial.AddLayer("ROAD", 1);
    // Line and region representations are numbered apart from each other: both have a number 1
    // here. Attribute 1 on record 7, a line, therefore means the dashed green line, and on record
    // 3, a polygon, the filled region.
    road.AddLineRepresent(1, "dash", 3, 0x00FF00);
    road.AddRegionRepresent(1, "SOLID", 1, 0x0000FF, "SOLID100", 0x123456, 0x123456);
    road.AddTextRepresent(2, "Batang", 2.5, 0x445566, 30.7, 4);
    AddRecord(road, 7, ZrmMakeLineString2D(std::vector<ZrmVertex2D>{{0, 0}, {1, 1}}), 1);
    // One open ring, one stored closed: both end closed, none doubled.
    AddRecord(road, 3,
              ZrmMakePolygon2D(
                  std::vector<ZrmGeometry>{Part({{0, 0}, {4, 0}, {4, 4}}), Part({{1, 1}, {2, 1}, {2, 2}, {1, 1}})}),
              1);
    AddRecord(road, 9, ZrmMakeText2D(5, 6, "가나"), 2);
    // Has no representation, so the reader's defaults apply. They are checked at the end of the
    // test: font 굴림, height 10, alignment 0x82 and colour 1.
    AddRecord(road, 4, ZrmMakeText2D(1, 2, "plain"));
    // A multipoint is not turned into an entity by the reader; the last check of the test expects
    // no entity with id 2.
    AddRecord(road, 2, ZrmMakeMultiPoint2D(std::vector<ZrmVertex2D>{{0, 0}, {1, 1}}));
    spatial.AddLayer("EMPTY", 2);
    // A second layer of the same name, repeating id 7.
    AddRecord(*spatial.AddLayer("ROAD", 3), 7, ZrmMakePoint2D(8, 8));
    ASSERT_TRUE(WriteTextMap(Base(), spatial, nullptr));

    CMXVectorEngine dataSet;
    auto* existing = new CMXUserLayer;
    // Named in small letters on purpose. ROAD from the file has to join this layer, so names are
    // matched without regard to case and the number of user layers stays at one.
    existing->SetName("road");
    dataSet.AddUserLayer(existing);
    // Starts below the largest id in the file. After the read the counter has to stand at 9 + 1 =
    // 10; if it stayed at 5, the next entities drawn would soon reach ids already taken, such as
    // 7.
    dataSet.m_nNextEntityId = 5;
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    ASSERT_TRUE(bridge.ReadZrm(Base() + ".zrm"));

    EXPECT_EQ(dataSet.m_mxUserLayerList.GetCount(), 1);
    EXPECT_EQ(dataSet.FindUserLayerByName("EMPTY"), nullptr);
    ASSERT_EQ(existing->m_mxSystemLayerList.GetCount(), 1);
    CMXSystemLayer* systemLayer = existing->m_mxSystemLayerList.GetAt(0);
    EXPECT_EQ(systemLayer->m_pszName, "ROAD");
    EXPECT_TRUE(systemLayer->IsByLayer());
    EXPECT_TRUE(systemLayer->IsFillPolygon());
    // Records 7, 3, 9 and 4 of the first ROAD layer and the point of the second make five. The
    // multipoint is missing from the count, and the point with the repeated id 7 is kept.
    EXPECT_EQ(systemLayer->m_mxEntityList.GetCount(), 5);
    EXPECT_EQ(dataSet.m_nNextEntityId, 10u);
    EXPECT_EQ(m_frame.Errors().size(), 1u);

    auto* line = dynamic_cast<CMXLine*>(systemLayer->m_mxEntityList.GetAt(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_nId, 7);
    EXPECT_EQ(line->m_nLineType, 1);
    EXPECT_EQ(line->m_nLineWidth, 3);
    EXPECT_EQ(line->m_crLineColor, 0x00FF00u);
    // A record with a representation of its own keeps it rather than the layer's.
    EXPECT_FALSE(line->IsByLayer());

    auto* polygon = dynamic_cast<CMXPolygon*>(dataSet.FindEntityById(3));
    ASSERT_NE(polygon, nullptr);
    ASSERT_EQ(polygon->GetRingCount(), 2);
    EXPECT_EQ(polygon->GetRing(0)->m_nCount, 4);
    EXPECT_EQ(polygon->GetRing(1)->m_nCount, 4);
    EXPECT_EQ(polygon->GetRing(0)->m_arrVertex[3], CMXVertex(0, 0, 0));
    EXPECT_EQ(systemLayer->m_crFillColor, 0x123456u);

    auto* styled = dynamic_cast<CMXText*>(dataSet.FindEntityById(9));
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->m_pszText, "가나");
    EXPECT_EQ(styled->m_byAlignment, 0x44);
    // The representation's angle of 30.7 is cut to a whole number, not rounded up to 31.
    EXPECT_EQ(styled->m_nAngle, 30);
    EXPECT_EQ(styled->m_nLineWidth, 2);
    // The font name comes back in capitals: Batang in the file, BATANG in the style.
    EXPECT_EQ(dataSet.FindTextStyleById(styled->m_nTextStyleId)->m_pszFontName, "BATANG");
    auto* plain = dynamic_cast<CMXText*>(dataSet.FindEntityById(4));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_byAlignment, 0x82);
    EXPECT_EQ(plain->m_crLineColor, 1u);
    const CMXTextStyle* style = dataSet.FindTextStyleById(plain->m_nTextStyleId);
    EXPECT_EQ(style->m_pszFontName, "굴림");
    EXPECT_EQ(style->m_dHeight, 10.0);
    EXPECT_EQ(dataSet.FindEntityById(2), nullptr);
}

// An import table moves records to another layer by the value of an attribute field, and contours
// take their z from a height field. Both happen during the same read, with the attribute rows of
// the map as their source.
TEST_F(ZrmBridgeTest, ImportTablePlacesRecordsAndEachContourTakesItsOwnHeight)
{
    // A row names a layer of the map, a field value, the field, and the layer that takes the
    // matching records: a record of F001 whose KIND is 1 goes to F0011. The text is turned into
    // CP949 before it is written.
    WriteFile(Base("table") + ".tbl",
              CMXEncoding::ToCp949("ZRM Import Table\nF001 1 KIND F0011 OFF ON\nH004 01 CODE H0041 ON OFF\n"));
    MXAppSettings().ZRMTablePath = Base("table") + ".tbl";

    CZrmSpatialFile spatial;
    CZrmSpatialLayer& contour = *spatial.AddLayer("F001", 1);
    // Dimension 3 makes WriteTextMap use the 3D record writer. Without it the z values 7 to 12
    // would not reach the file and the checks on kept heights would have nothing to find.
    contour.SetDimension(3);
    const auto line3D = [](double z) { return ZrmMakeLineString3D(std::vector<ZrmVertex3D>{{0, 0, z}, {1, 1, z}}); };
    AddRecord(contour, 1, line3D(7));  // kind 1, height 125.5
    AddRecord(contour, 2, line3D(8));  // kind 2 (no row), height -5: keeps its own z
    AddRecord(contour, 3, line3D(9));  // no attribute row: keeps its own z
    AddRecord(contour, 4, line3D(10)); // kind 1, height 40
    AddRecord(contour, 7, line3D(11)); // kind 1, height no finite number: keeps its own z
    AddRecord(contour, 8, line3D(12)); // kind 1, height beyond any coordinate: keeps its own z
    CZrmSpatialLayer& trimmed = *spatial.AddLayer("H004", 2);
    AddRecord(trimmed, 5, ZrmMakePoint2D(1, 1));
    AddRecord(trimmed, 6, ZrmMakePoint2D(2, 2));
    CZrmAttributeFile attributes;
    // Record 3 has no row at all, and three of the heights are not usable: -5, nan and 1e300.
    // Together with the good values 125.5 and 40 they show that a bad height leaves the z from the
    // file in place.
    AddTable(attributes, "F001", {{"KIND", -1}, {"등고수치", 2}},
             {{1, {"1", "125.5"}}, {2, {"2", "-5"}}, {4, {"1", "40"}}, {7, {"1", "nan"}}, {8, {"1", "1e300"}}});
    AddTable(attributes, "H004", {{"CODE", -1}}, {{5, {"2101"}}, {6, {"2"}}});
    ASSERT_TRUE(WriteTextMap(Base(), spatial, &attributes));

    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    ASSERT_TRUE(bridge.ReadZrm(Base() + ".zrm"));

    // Placement and height are decided separately. Record 7 is placed in F0011 because its KIND is
    // 1, yet its height is nan, so its z stays 11. Record 2 has KIND 2, which the table does not
    // list, so it stays in F001.
    const struct
    {
        int id;
        const char* layer;
        double z;
    } cases[] = {{1, "F0011", 125.5}, {2, "F001", 8},   {3, "F001", 9},
                 {4, "F0011", 40},    {7, "F0011", 11}, {8, "F0011", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto* line = dynamic_cast<CMXLine*>(dataSet.FindEntityById(c.id));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->m_pSystemLayer->m_pszName, c.layer);
        EXPECT_EQ(line->m_mxVertices.m_arrVertex[0].z, c.z);
        EXPECT_EQ(line->m_mxVertices.m_arrVertex[1].z, c.z);
    }
    // 2101 is compared by its last two bytes; "2" whole.
    EXPECT_EQ(dataSet.FindEntityById(5)->m_pSystemLayer->m_pszName, "H0041");
    EXPECT_FALSE(dataSet.FindEntityById(5)->m_pSystemLayer->IsByLayer());
    EXPECT_EQ(dataSet.FindEntityById(6)->m_pSystemLayer->m_pszName, "H004");
    // The attribute tables stay with the engine.
    EXPECT_EQ(engine.m_zraFile.GetTableCount(), 2);
}

// An import table that cannot be read does not make the map unreadable. The read succeeds, the
// records stay in the layer they have in the file, and the user is told about the table.
TEST_F(ZrmBridgeTest, BadImportTableIsReportedOnceAndRecordsFallBackToTheirLayer)
{
    WriteFile(Base("table") + ".tbl", "not a table\n");
    MXAppSettings().ZRMTablePath = Base("table") + ".tbl";
    CZrmSpatialFile spatial;
    CZrmSpatialLayer& layer = *spatial.AddLayer("A001", 1);
    // Three records are used so that a report for each record would show up as three prompts where
    // one is expected.
    for (int id = 1; id <= 3; ++id)
        AddRecord(layer, id, ZrmMakePoint2D(id, id));
    CZrmAttributeFile attributes;
    AddTable(attributes, "A001", {{"KIND", 0}}, {{1, {"1"}}});
    ASSERT_TRUE(WriteTextMap(Base(), spatial, &attributes));

    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    ASSERT_TRUE(bridge.ReadZrm(Base() + ".zrm"));
    EXPECT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(dataSet.GetEntityCount(), 3);
    EXPECT_EQ(dataSet.FindEntityById(3)->m_pSystemLayer->m_pszName, "A001");
}

TEST_F(ZrmBridgeTest, FailedReadsLeaveTheDataSetAndFilesAlone)
{
    // A .zrb that is cut short, and a text map whose attribute block is broken.
    CZrmSpatialFile spatial;
    AddRecord(*spatial.AddLayer("A", 1), 1, ZrmMakePoint2D(1, 1));
    // The binary file is written in fixed steps: choose the mode, open, write the header, write
    // the content, close the stream. The stream has to be closed before the bytes are read back
    // and cut.
    spatial.SetMode(ZRM_MODE_WRITE);
    ASSERT_EQ(spatial.Open(Base() + ".zrb"), ZrmResult::Done);
    ASSERT_EQ(spatial.WriteHeader(false), ZrmResult::Done);
    ASSERT_EQ(spatial.WriteAll(), ZrmResult::Done);
    ASSERT_EQ(spatial.CloseStream(), ZrmResult::Done);
    std::string bytes = ReadFile(Base() + ".zrb");
    // Takes the last five bytes off the complete file, so the read fails on a file that starts out
    // correctly and then ends too early.
    bytes.resize(bytes.size() - 5);
    WriteFile(Base() + ".zrb", bytes);
    WriteFile(Base() + ".zrm", "garbage");

    for (const std::string& path : {Base() + ".zrb", Base("missing") + ".zrb", Base("missing") + ".zrm"}) {
        SCOPED_TRACE(path);
        // Each path gets a fresh data set, so a layer or a moved id counter left behind by a
        // failed read shows against the empty state.
        CMXVectorEngine dataSet;
        CMXImportExportZRM bridge;
        bridge.m_pVectorEngine = &dataSet;
        const bool read = path.ends_with(".zrb") ? bridge.ReadZrb(path) : bridge.ReadZrm(path);
        EXPECT_FALSE(read);
        EXPECT_EQ(dataSet.m_mxUserLayerList.GetCount(), 0);
        EXPECT_EQ(dataSet.m_nNextEntityId, 0u);
    }
    // The failed read must not have altered the damaged file either.
    EXPECT_EQ(ReadFile(Base() + ".zrb"), bytes);
}

// A data set of two user layers (ROAD with the system layers ROAD and BRIDGE,
// BUILDING with BUILDING) and an engine with their tables.
void BuildDataSet(CMXVectorEngine& dataSet, CMXDBEngine& engine, bool bWithBridge)
{
    // The ids are 4 and 2 in ROAD, 11 and 12 in BUILDING and, if asked for, 20 in BRIDGE. Adding 4
    // before 2 means that the records are not in id order, so a row matched by position in sorted
    // order would land on the wrong entity.
    CMXSystemLayer* road = AddLayers(dataSet, "ROAD", "ROAD");
    CMXSystemLayer* building = AddLayers(dataSet, "BUILDING", "BUILDING");
    Add(dataSet, road, 4, MakeLine({{0.12345, 1, 0}, {2, 3, 0}, {4, 5.5, 0}}));
    Add(dataSet, road, 2, new CMXPoint)->m_vtPoint = CMXVertex(7, 8, 0);
    // The ring is given closed because the reader returns rings closed. An open ring would come
    // back with one vertex more and the comparison of coordinates would fail.
    Add(dataSet, building, 11, MakePolygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}));
    auto* text = new CMXText;
    text->SetText("표지");
    text->m_vtInsertion = CMXVertex(3, 4, 0);
    text->m_byAlignment = 0x48;
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림");
    style->m_dHeight = style->m_dWidth = 2;
    dataSet.AddTextStyle(style);
    // The text refers to its style by id, which is taken after the style has joined the data set.
    text->m_nTextStyleId = style->m_nTextStyleId;
    Add(dataSet, building, 12, text);
    if (bWithBridge)
        Add(dataSet, AddLayers(dataSet, "ROAD", "BRIDGE"), 20, MakeLine({{1, 1, 0}, {2, 2, 0}}));

    engine.m_nKind = MX_DBKIND_ZRA;
    // A failing ASSERT returns from this helper and not from the test that called it. The test
    // would run on with an engine that lacks the tables, and its later checks would then fail as
    // well.
    ASSERT_EQ(engine.CreateTable("ROAD", {"ID", "NAME", "WIDTH"}, {"long", "string", "double"}), 1);
    ASSERT_EQ(engine.CreateTable("BUILDING", {"ID", "FLOORS"}, {"long", "long"}), 1);
    engine.InsertRecord("ROAD", 4, {"4", "큰길", "12.5"});
    engine.InsertRecord("ROAD", 2, {"2", "pole", "0.25"});
    engine.InsertRecord("BUILDING", 11, {"11", "3"});
    engine.InsertRecord("BUILDING", 12, {"12", "0"});
    // The row of the line in BRIDGE goes into the table ROAD: a table belongs to the user layer,
    // so all system layers below ROAD share it.
    if (bWithBridge)
        engine.InsertRecord("ROAD", 20, {"20", "다리", "7"});
}

TEST_F(ZrmBridgeTest, RoundTripKeepsEveryEntityAndAttributeRowForBothPairs)
{
    // The extension stands for a pair of files: .zrm goes with the attribute file .zra, .zrb with
    // .zrn. Both pass through the same checks.
    for (const char* extension : {".zrm", ".zrb"}) {
        SCOPED_TRACE(extension);
        CMXVectorEngine dataSet;
        CMXDBEngine engine;
        BuildDataSet(dataSet, engine, true);
        // An arc is not written, but its attribute row is.
        Add(dataSet, dataSet.FindSystemLayerByName("ROAD"), 30, new CMXArc);
        engine.InsertRecord("ROAD", 30, {"30", "arc", "1"});
        // Both pictures are taken before the write, so a writer that changed the data set or its
        // tables would show up as a difference too.
        const auto before = Summarize(dataSet);
        const auto rowsBefore = Rows(engine);

        CMXImportExportZRM writer;
        writer.m_pVectorEngine = &dataSet;
        writer.m_pDBEngine = &engine;
        ASSERT_TRUE(writer.WriteZrm(Base() + extension, 2));
        // The arc cannot be held by ZRM and is reported with its count.
        ASSERT_EQ(m_frame.Errors().size(), 1u);
        EXPECT_NE(m_frame.Errors()[0].find("사용자 선형 객체 1개는 저장하지 않았습니다."), std::string::npos)
            << m_frame.Errors()[0];
        // Drops the messages of this round. The next extension again expects exactly one error and
        // would otherwise count this one as well.
        m_frame.m_arrCommand.clear();

        CMXVectorEngine readBack;
        CMXDBEngine readEngine;
        // The engine is prepared with the kind and the path of the attribute file that belongs to
        // the map, .zrn for a binary map and .zra for a text map, before the reader gets it.
        readEngine.m_nKind = std::string(extension) == ".zrb" ? MX_DBKIND_ZRN : MX_DBKIND_ZRA;
        readEngine.m_strPath = Base() + (std::string(extension) == ".zrb" ? ".zrn" : ".zra");
        CMXImportExportZRM reader;
        reader.m_pVectorEngine = &readBack;
        reader.m_pDBEngine = &readEngine;
        ASSERT_TRUE(std::string(extension) == ".zrb" ? reader.ReadZrb(Base() + extension)
                                                     : reader.ReadZrm(Base() + extension));

        auto expected = before;
        // The arc is taken out of the expected entities, while its row 30 stays in the expected
        // rows: a row is written even if its entity has no record in the map.
        expected.erase(30);
        // Graphics go to the layer named after their system layer.
        for (auto& [id, summary] : expected)
            std::transform(summary.systemLayer.begin(), summary.systemLayer.end(), summary.systemLayer.begin(),
                           ::toupper);
        EXPECT_EQ(Summarize(readBack), expected);
        // The largest id among the graphics read is 20, so 21 comes next. The row with id 30 has
        // no entity in the map and does not push the counter on.
        EXPECT_EQ(readBack.m_nNextEntityId, 21u);
        auto rowsAfter = Rows(readEngine);
        for (auto& [table, rows] : rowsAfter)
            for (auto& [key, values] : rows)
                for (std::string& value : values)
                    value.erase(0, value.find_first_not_of(' '));
        auto rowsExpected = rowsBefore;
        for (auto& [table, rows] : rowsExpected)
            for (auto& [key, values] : rows)
                for (std::string& value : values)
                    value.erase(0, value.find_first_not_of(' '));
        EXPECT_EQ(rowsAfter, rowsExpected);
    }
}

TEST_F(ZrmBridgeTest, SaveAndReopenKeepEveryIdUfidAndRowInBothPairs)
{
    // Ids with gaps, as edits leave them, a UFID column, and an entity without a row.
    const auto build = [](CMXVectorEngine& dataSet, CMXDBEngine& engine) {
        CMXSystemLayer* road = AddLayers(dataSet, "ROAD", "ROAD");
        for (const int id : {41, 7, 3, 99})
            Add(dataSet, road, id, new CMXPoint)->m_vtPoint = CMXVertex(id, id + 1, 0);
        engine.m_nKind = MX_DBKIND_ZRA;
        ASSERT_EQ(engine.CreateTable("ROAD", {"ID", "UFID", "NAME"}, {"long", "string", "string"}), 1);
        // Entity 99 is left without a row. The UFID is built from the id, 111141 for entity 41, so
        // a row that ended up on another id would be noticed by its content and not just by its
        // key.
        for (const int id : {41, 7, 3})
            engine.InsertRecord("ROAD", id,
                                {std::to_string(id), "1111" + std::to_string(id), "road " + std::to_string(id)});
    };
    // Per table and id: the values, leading blanks dropped.
    const auto rows = [](CMXDBEngine& engine) {
        auto all = Rows(engine);
        for (auto& [table, byId] : all)
            for (auto& [id, values] : byId)
                for (std::string& value : values)
                    value.erase(0, value.find_first_not_of(' '));
        return all;
    };
    for (const char* extension : {".zrm", ".zrb"}) {
        SCOPED_TRACE(extension);
        // Decides three things together: the streaming writer or WriteZrm, the kind of the engine
        // that reads, and the attribute file .zrn or .zra. They have to match, as each map format
        // has its own attribute file.
        const bool bBinary = std::string(extension) == ".zrb";
        CMXVectorEngine dataSet;
        CMXDBEngine engine;
        build(dataSet, engine);
        CMXImportExportZRM writer;
        writer.m_pVectorEngine = &dataSet;
        writer.m_pDBEngine = &engine;
        // The saves of the two pairs with an attribute engine.
        ASSERT_TRUE(bBinary ? writer.WriteZrbStreaming(Base() + extension, 2) : writer.WriteZrm(Base() + extension, 2));

        CMXVectorEngine back;
        CMXDBEngine backEngine;
        backEngine.m_nKind = bBinary ? MX_DBKIND_ZRN : MX_DBKIND_ZRA;
        backEngine.m_strPath = Base() + (bBinary ? ".zrn" : ".zra");
        CMXImportExportZRM reader;
        reader.m_pVectorEngine = &back;
        reader.m_pDBEngine = &backEngine;
        ASSERT_TRUE(bBinary ? reader.ReadZrb(Base() + extension) : reader.ReadZrm(Base() + extension));
        auto expected = Summarize(dataSet);
        for (auto& [id, summary] : expected)
            summary.systemLayer = "ROAD";
        EXPECT_EQ(Summarize(back), expected);
        // The largest id is 99, so the next is 100. The gaps between 3, 7, 41 and 99 are neither
        // closed nor used again.
        EXPECT_EQ(back.m_nNextEntityId, 100u);
        auto expectedRows = rows(engine);
        // The entity without a row has an empty one now, under its own id.
        expectedRows["ROAD"][99] = {"99", "", ""};
        EXPECT_EQ(rows(backEngine), expectedRows);
    }
}

TEST_F(ZrmBridgeTest, AUserLayerWithoutATableKeepsItsGraphicsInEveryWriter)
{
    struct Case
    {
        const char* extension;
        // Selects WriteZrbStreaming. With false, WriteZrm is called, which takes the format from
        // the extension: .zrm gives the text pair and .zrb the binary pair.
        bool bStreaming;
    } cases[] = {{".zrm", false}, {".zrb", false}, {".zrb", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + (c.bStreaming ? " streamed" : ""));
        CMXVectorEngine dataSet;
        CMXDBEngine engine;
        BuildDataSet(dataSet, engine, false);
        // A text layer of its own, with no table in the attribute engine.
        auto* label = new CMXText;
        label->SetText("LABEL");
        label->m_vtInsertion = CMXVertex(5, 6, 0);
        // Uses the style that BuildDataSet has already added, so this text needs none of its own.
        label->m_nTextStyleId = dataSet.m_mxTextStyleList.GetAt(0)->m_nTextStyleId;
        Add(dataSet, AddLayers(dataSet, "LABEL", "LABEL"), 30, label);

        CMXImportExportZRM writer;
        writer.m_pVectorEngine = &dataSet;
        writer.m_pDBEngine = &engine;
        ASSERT_TRUE(c.bStreaming ? writer.WriteZrbStreaming(Base() + c.extension, 2)
                                 : writer.WriteZrm(Base() + c.extension, 2));

        CMXVectorEngine readBack;
        CMXDBEngine readEngine;
        const bool bBinary = std::string(c.extension) == ".zrb";
        readEngine.m_nKind = bBinary ? MX_DBKIND_ZRN : MX_DBKIND_ZRA;
        readEngine.m_strPath = Base() + (bBinary ? ".zrn" : ".zra");
        CMXImportExportZRM reader;
        reader.m_pVectorEngine = &readBack;
        reader.m_pDBEngine = &readEngine;
        ASSERT_TRUE(bBinary ? reader.ReadZrb(Base() + c.extension) : reader.ReadZrm(Base() + c.extension));
        const auto summary = Summarize(readBack);
        // Has to stop the test if the text is missing, because at(30) below would throw on a map
        // without that key.
        ASSERT_EQ(summary.count(30), 1u);
        EXPECT_EQ(summary.at(30).text, "LABEL");
        EXPECT_EQ(summary.at(30).systemLayer, "LABEL");
        // The other layers keep their rows.
        EXPECT_EQ(Rows(readEngine)["ROAD"].size(), 2u);
    }
}

// Looks at what the writer puts into the file: rounded coordinates, rings without a repeated
// closing vertex, and one representation shared by records that look alike.
TEST_F(ZrmBridgeTest, WriterRoundsDropsOnlyClosingVertexAndSharesRepresentations)
{
    // With two places 1.004 is written as 1.00 and 2.496 as 2.50, the values expected of the first
    // record below.
    MXAppSettings().Setting_DecimalPlace = 2;
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayers(dataSet, "L", "L");
    Add(dataSet, layer, 1, MakeLine({{1.004, 2.496, 0}, {3, 4, 0}}));
    Add(dataSet, layer, 2, MakeLine({{0, 0, 0}, {1, 1, 0}}));
    Add(dataSet, layer, 3, MakeLine({{0, 0, 0}, {1, 1, 0}}))->m_crLineColor = 7;
    dataSet.FindEntityById(3)->SetByLayer(false);
    Add(dataSet, layer, 4, MakePolygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    CMXImportExportZRM writer;
    writer.m_pVectorEngine = &dataSet;
    ASSERT_TRUE(writer.WriteZrm(Base() + ".zrb", 2));

    // The file is read with the plain file class, not with the bridge. The bridge closes rings
    // while reading, which would hide whether the writer had stored the closing vertex.
    CZrmSpatialFile spatial;
    ASSERT_EQ(spatial.Open(Base() + ".zrb"), ZrmResult::Done);
    ASSERT_EQ(spatial.ReadHeader(), ZrmResult::Done);
    ASSERT_EQ(spatial.ReadAll(), ZrmResult::Done);
    ASSERT_EQ(spatial.GetLayerCount(), 1);
    const CZrmSpatialLayer& written = *spatial.GetLayer(0);
    // The layer holds lines and a polygon but no point, and still has a point representation. The
    // at() call throws if the list is empty.
    EXPECT_EQ(written.GetPointRepresents().at(0).m_strSymbolName, "GM_0");
    const ZrmGeometry& first = written.GetRecord(0)->m_geometry;
    EXPECT_EQ(ZrmPartVertex2D(first, 2, 0).x, 1.0);
    EXPECT_EQ(ZrmPartVertex2D(first, 2, 0).y, 2.5);
    EXPECT_EQ(written.GetRecord(0)->m_nGraphicAttribute, 1);
    EXPECT_EQ(written.GetRecord(1)->m_nGraphicAttribute, 1);
    EXPECT_EQ(written.GetRecord(2)->m_nGraphicAttribute, 2);
    // An open ring keeps all three vertices.
    const ZrmGeometry& ring = written.GetRecord(3)->m_geometry;
    // The last vertex (1, 1) differs from the first (0, 0), so it is not a closing vertex. A
    // writer that dropped the last vertex without comparing would leave two here.
    EXPECT_EQ(ZrmPartVertexCount(ring, ZrmNextPart2D(ring, 0)), 3);
    // Two bits are set, as the layer holds records of two kinds, lines and a polygon.
    EXPECT_EQ(written.m_nKindMask, 0x06);
}

TEST_F(ZrmBridgeTest, PolygonsOfALayerDrawnWithoutFillReadBackWithoutFill)
{
    // Squares in a filled layer, in a layer of outlines, and in a group holding one of
    // each.
    CMXVectorEngine dataSet;
    // The calls give three user layers and four system layers: M1 and M2 both lie below MIXED, one
    // drawn without fill and one with it. This is the case in which writing by group and writing
    // by layer give different results.
    AddLayers(dataSet, "PARCEL", "PARCEL")->SetFillPolygon(true);
    AddLayers(dataSet, "FRAME", "FRAME")->SetFillPolygon(false);
    AddLayers(dataSet, "MIXED", "M1")->SetFillPolygon(false);
    AddLayers(dataSet, "MIXED", "M2")->SetFillPolygon(true);
    const char* layers[] = {"PARCEL", "FRAME", "M1", "M2"};
    // The squares get the ids 1 to 4 in the order of the layer names. Their rings are given
    // closed.
    for (int i = 0; i < 4; ++i)
        Add(dataSet, dataSet.FindSystemLayerByName(layers[i]), i + 1,
            MakePolygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}));
    const auto readBack = [](const std::string& path, CMXVectorEngine& back) {
        CMXImportExportZRM reader;
        reader.m_pVectorEngine = &back;
        return path.ends_with(".zrb") ? reader.ReadZrb(path) : reader.ReadZrm(path);
    };
    // The save writers keep a layer per layer (each comes back as it was drawn), the
    // streamed binary writer and the export a layer per group (a group of both kinds
    // comes back filled, as one layer cannot be both).
    const auto fillOf = [](const CMXVectorEngine& back, const char* name) {
        // Returns -1 for a layer that is not there. A missing layer thus matches neither 0 nor 1
        // and cannot pass for one without fill.
        const CMXSystemLayer* layer = back.FindSystemLayerByName(name);
        return layer ? (layer->IsFillPolygon() ? 1 : 0) : -1;
    };
    const struct
    {
        const char* name;
        std::string path;
        std::function<bool(CMXImportExportZRM&, const std::string&)> write;
        // Tells which layer names to expect after reading back: MIXED alone if the writer makes
        // one layer for each user layer, or M1 and M2 if it keeps the system layers apart.
        bool bByGroup;
    } writers[] = {
        {"text pair", Base() + ".zrm", [](auto& w, const auto& path) { return w.WriteZrm(path, 2); }, false},
        {"binary pair", Base() + ".zrb", [](auto& w, const auto& path) { return w.WriteZrm(path, 2); }, false},
        {"streamed binary pair", Base("streamed") + ".zrb",
         [](auto& w, const auto& path) { return w.WriteZrbStreaming(path, 2); }, true},
        {"export", Base("export") + ".zrm", [](auto& w, const auto& path) { return w.ExportZrm(path, 2); }, true},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        CMXImportExportZRM writer;
        writer.m_pVectorEngine = &dataSet;
        ASSERT_TRUE(w.write(writer, w.path));
        CMXVectorEngine back;
        ASSERT_TRUE(readBack(w.path, back));
        ASSERT_EQ(back.GetEntityCount(), 4);
        EXPECT_EQ(fillOf(back, "PARCEL"), 1);
        EXPECT_EQ(fillOf(back, "FRAME"), 0);
        if (w.bByGroup) {
            EXPECT_EQ(fillOf(back, "MIXED"), 1);
        } else {
            EXPECT_EQ(fillOf(back, "M1"), 0);
            EXPECT_EQ(fillOf(back, "M2"), 1);
        }
    }
    // The outlines' representation names its pattern; a filled one keeps the usual name.
    const std::string text = ReadFile(Base() + ".zrm");
    EXPECT_NE(text.find(", NONE, "), std::string::npos) << text;
    EXPECT_NE(text.find(", SOLID100, "), std::string::npos);
}

// The two binary writers have to agree to the last byte, for the graphics as well as for the
// attributes. Both get the same data set and engine, so a change to one of them has to be made in
// the other too.
TEST_F(ZrmBridgeTest, StreamedBinaryPairEqualsTheInMemoryOneByteForByte)
{
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    BuildDataSet(dataSet, engine, false);
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    ASSERT_TRUE(bridge.WriteZrm(Base("memory") + ".zrb", 2));
    ASSERT_TRUE(bridge.WriteZrbStreaming(Base("streamed") + ".zrb", 2));
    EXPECT_EQ(ReadFile(Base("streamed") + ".zrb"), ReadFile(Base("memory") + ".zrb"));
    EXPECT_EQ(ReadFile(Base("streamed") + ".zrn"), ReadFile(Base("memory") + ".zrn"));
    // Two empty results would also compare equal, so one of them is checked to hold something.
    EXPECT_FALSE(ReadFile(Base("streamed") + ".zrn").empty());
    // No temporary file stays behind.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        EXPECT_EQ(entry.path().filename().string().find("_savingdb"), std::string::npos);
}

TEST_F(ZrmBridgeTest, EveryBinaryWriterGivesAnEntityWithoutARowItsOwnIdInTheIdField)
{
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    BuildDataSet(dataSet, engine, false);
    // Entity 13 gets no row in BUILDING. The writers have to make one for it and put the number 13
    // into its ID field.
    Add(dataSet, dataSet.FindSystemLayerByName("BUILDING"), 13, new CMXPoint)->m_vtPoint = CMXVertex(1, 1, 0);
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    ASSERT_TRUE(bridge.WriteZrm(Base("memory") + ".zrb", 2));
    ASSERT_TRUE(bridge.WriteZrbStreaming(Base("streamed") + ".zrb", 2));
    ASSERT_TRUE(bridge.ExportZrm(Base("export") + ".zrb", 2));
    EXPECT_EQ(ReadFile(Base("streamed") + ".zrn"), ReadFile(Base("memory") + ".zrn"));
    for (const char* name : {"memory", "streamed", "export"}) {
        SCOPED_TRACE(name);
        CZrmAttributeFile attributes;
        attributes.SetMode(ZRM_MODE_READ);
        ASSERT_EQ(attributes.Open(Base(name) + ".zrn"), ZrmResult::Done);
        ASSERT_EQ(attributes.ReadHeader(), ZrmResult::Done);
        ASSERT_EQ(attributes.ReadAll(), ZrmResult::Done);
        // ReadAll has brought the records into memory, so the table can still be searched after
        // the stream is closed.
        attributes.CloseStream();
        // BuildDataSet creates ROAD first and BUILDING second, so BUILDING has the index 1.
        CZrmAttributeTable* buildings = attributes.GetTable(1);
        ASSERT_NE(buildings, nullptr);
        const ZrmAttributeRecord* record = buildings->FindRecord(13);
        ASSERT_NE(record, nullptr);
        std::string id;
        // ID is the first field and therefore starts at offset 0 of the row. The number comes back
        // with blanks in front, which the next line skips.
        record->GetText(0, *buildings->GetField(0), id, 64);
        EXPECT_EQ(id.substr(id.find_first_not_of(' ')), "13");
    }
}

// A write that cannot be completed has to be given up before it touches existing files. The field
// with the unknown type makes all three ways of writing fail, and the four old files serve as
// witnesses.
TEST_F(ZrmBridgeTest, AbandonedWritesLeaveTheFilesOnDiskUntouched)
{
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    BuildDataSet(dataSet, engine, false);
    // A field whose type the engine cannot report: a type code no writer knows, as a
    // damaged store could hold.
    CZrmAttributeTable* road = engine.m_zraFile.FindTable("ROAD");
    ZrmFieldDef built;
    built.Set("BUILT", ZRM_FIELD_STRING, 8, 0, 1);
    // AddField is given a valid string field first, and the type is changed afterwards in the
    // table's own copy. GetField returns a pointer to const, hence the cast.
    const_cast<ZrmFieldDef*>(road->GetField(road->AddField(built)))->m_nType = 9;
    // Base without an argument leads to the same stem, as the reads below show, so the writers
    // meet these four files as the old version of their own targets.
    WriteFile(Base("map") + ".zra", "old zra");
    WriteFile(Base("map") + ".zrm", "old zrm");
    WriteFile(Base("map") + ".zrb", "old zrb");
    WriteFile(Base("map") + ".zrn", "old zrn");

    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    EXPECT_FALSE(bridge.WriteZrm(Base() + ".zrm", 2));
    EXPECT_FALSE(bridge.WriteZrm(Base() + ".zrb", 2));
    EXPECT_FALSE(bridge.WriteZrbStreaming(Base() + ".zrb", 2));
    // One question for each of the three attempts. The text names the table and the field at
    // fault, so the user can find them.
    EXPECT_EQ(m_prompts.Shown().size(), 3u);
    EXPECT_EQ(m_prompts.Shown()[0].text, "ROAD 테이블 또는 BUILT 필드가 존재하지 않습니다.");
    EXPECT_EQ(ReadFile(Base() + ".zrm"), "old zrm");
    EXPECT_EQ(ReadFile(Base() + ".zrb"), "old zrb");
    EXPECT_EQ(ReadFile(Base() + ".zrn"), "old zrn");
    // The four files put there above are still the whole content of the directory: no temporary or
    // half-written file was left by the three attempts.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 4);

    // A text save keeps the .zrn of the binary map of the same name.
    CMXImportExportZRM plain;
    plain.m_pVectorEngine = &dataSet;
    ASSERT_TRUE(plain.WriteZrm(Base() + ".zrm", 2));
    EXPECT_EQ(ReadFile(Base() + ".zrn"), "old zrn");
    // Once the .zrb is gone, no binary map claims the .zrn any more, and the next text save
    // removes it. While the .zrb was there, the same save left the .zrn alone.
    std::filesystem::remove(Base() + ".zrb");
    ASSERT_TRUE(plain.WriteZrm(Base() + ".zrm", 2));
    EXPECT_FALSE(std::filesystem::exists(Base() + ".zrn"));
}

TEST_F(ZrmBridgeTest, ZrnTablesAreCopiedIntoExistingTablesOfTheEngine)
{
    CZrmAttributeFile file;
    AddTable(file, "ROAD A", {{"KIND", 0}, {"NAME", -1}}, {{5, {"1", "first"}}, {6, {"2", "second"}}});
    file.SetMode(ZRM_MODE_WRITE);
    ASSERT_EQ(file.Open(Base() + ".zrn"), ZrmResult::Done);
    ASSERT_EQ(file.WriteHeader(false), ZrmResult::Done);
    ASSERT_EQ(file.WriteAll(), ZrmResult::Done);
    ASSERT_EQ(file.CloseStream(), ZrmResult::Done);

    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    // The blank in the file's table name ROAD A becomes an underscore in the engine. The existing
    // table has ID in front of the file's own fields, and the import fills it with the row's key.
    ASSERT_EQ(engine.CreateTable("ROAD_A", {"ID", "KIND", "NAME"}, {"long", "long", "string"}), 1);
    CMXImportExportZRM bridge;
    bridge.m_pDBEngine = &engine;
    bridge.ImportZrnToDatabase(Base() + ".zrn");
    // The second import appends again without looking for keys already present: two rows each time
    // give the four expected below, and the keys 5 and 6 then occur twice.
    bridge.ImportZrnToDatabase(Base() + ".zrn");
    EXPECT_TRUE(m_prompts.Shown().empty());
    const CZrmAttributeTable* table = engine.m_zraFile.FindTable("ROAD_A");
    ASSERT_EQ(table->GetRecordCount(), 4);
    const auto values = engine.GetRecordValues("ROAD_A", 6, 3);
    ASSERT_EQ(values->size(), 3u);
    // Compares the first six characters, as a string from a fixed-width field may be followed by
    // blanks.
    EXPECT_EQ(values->at(2).substr(0, 6), "second");

    // A damaged file copies nothing.
    WriteFile(Base("bad") + ".zrn", "ZRM_BINARY_A junk");
    bridge.ImportZrnToDatabase(Base("bad") + ".zrn");
    EXPECT_EQ(table->GetRecordCount(), 4);
}

// A text map of the layers ROAD (records 1, 2), RIVER (3) and B001 (7), with the
// tables ROAD (KIND, NAME), RIVER (KIND) and B001 (ID, NAME).
void WriteThreeLayerMap(const std::string& base)
{
    CZrmSpatialFile spatial;
    CZrmSpatialLayer& road = *spatial.AddLayer("ROAD", 1);
    AddRecord(road, 1, ZrmMakePoint2D(1, 1));
    AddRecord(road, 2, ZrmMakeLineString2D(std::vector<ZrmVertex2D>{{0, 0}, {2, 2}}));
    AddRecord(*spatial.AddLayer("RIVER", 2), 3, ZrmMakePoint2D(3, 3));
    AddRecord(*spatial.AddLayer("B001", 3), 7, ZrmMakePoint2D(7, 7));
    CZrmAttributeFile attributes;
    // ROAD and RIVER have no ID field, while B001 starts with one. An import into a database adds
    // an ID column to the first two and takes over the one that B001 brings.
    AddTable(attributes, "ROAD", {{"KIND", 0}, {"NAME", -1}}, {{1, {"10", "first"}}, {2, {"20", "second"}}});
    AddTable(attributes, "RIVER", {{"KIND", 0}}, {{3, {"30"}}});
    AddTable(attributes, "B001", {{"ID", 0}, {"NAME", -1}}, {{7, {"7", "seventh"}}});
    ASSERT_TRUE(WriteTextMap(base, spatial, &attributes));
}

// Adds an attribute store on disk to the bridge fixture. Its tables live in the database and not
// in the engine's in-memory file, so these tests read rows through Values instead of Rows.
class ZrmBridgeStoreTest : public ZrmBridgeTest
{
protected:
    // An empty SQLite attribute store of kind 0.
    void OpenStore(CMXDBEngine& engine, const std::string& name = "attr")
    {
        const std::string path = Base(name) + ".mdb";
        // The store file is created before the engine opens it. The name can be given so that one
        // test can hold two stores side by side.
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(path));
        ASSERT_EQ(engine.Open(path, MX_DRIVER_ACCESS, true), 1);
        ASSERT_EQ(engine.m_nKind, MX_DBKIND_ACCESS);
    }
    static std::string Trimmed(std::string value)
    {
        // For a text of blanks alone the search returns npos and the erase empties the string. The
        // next search then returns npos as well, and npos + 1 wraps to 0, so erasing from 0 on the
        // empty string does nothing.
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        return value;
    }
    static MXStringArray Values(CMXDBEngine& engine, const std::string& table, int id)
    {
        const auto values = engine.GetRecordValues(table, id, engine.GetFieldCount(table));
        MXStringArray result;
        // If there is no row, the loop runs over an empty array and the result is empty. The
        // conditional yields a temporary array, which the range-based for keeps alive until the
        // loop ends.
        for (const std::string& value : values ? *values : MXStringArray())
            result.push_back(Trimmed(value));
        return result;
    }
};

TEST_F(ZrmBridgeStoreTest, SelectedLayersKeepOnlyMarkedLayersAndCreateTheirTables)
{
    WriteThreeLayerMap(Base());
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    OpenStore(engine);
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    // Of the four entries just the first selects a layer. Blanks and tabs around it and the case
    // of its letters do not matter, so it stands for ROAD. RIVER with N, B001 without a mark and
    // b001 with Y leave their layers out.
    ASSERT_TRUE(bridge.ReadZrmSelectedLayers(Base() + ".zrm", true, {"  road;u \t", "RIVER;N", "B001", "b001;Y"}));

    EXPECT_EQ(dataSet.m_mxUserLayerList.GetCount(), 1);
    EXPECT_NE(dataSet.FindEntityById(1), nullptr);
    EXPECT_NE(dataSet.FindEntityById(2), nullptr);
    EXPECT_EQ(dataSet.FindEntityById(3), nullptr);
    EXPECT_EQ(dataSet.FindEntityById(7), nullptr);
    // Only the marked table reaches the database, with an ID column of its keys.
    ASSERT_NE(engine.GetTableNames(), nullptr);
    EXPECT_EQ(*engine.GetTableNames(), MXStringArray{"ROAD"});
    EXPECT_EQ(*engine.GetFieldNames("ROAD"), (MXStringArray{"ID", "KIND", "NAME"}));
    EXPECT_EQ(Values(engine, "ROAD", 2), (MXStringArray{"2", "20", "second"}));
    EXPECT_EQ(Values(engine, "ROAD", 1), (MXStringArray{"1", "10", "first"}));
    // The table went into the database, and nothing of it stays in the engine's in-memory file.
    EXPECT_EQ(engine.m_zraFile.GetTableCount(), 0);
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(ZrmBridgeStoreTest, CopyAttributesPlacesByLayerAndPutsRowsOnTheirIds)
{
    WriteThreeLayerMap(Base());
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    OpenStore(engine);
    // RIVER exists already: its rows are appended; the others are made.
    ASSERT_EQ(engine.CreateTable("RIVER", {"ID", "KIND"}, {"long", "long"}), 1);
    ASSERT_EQ(engine.InsertRecord("RIVER", 99, {"99", "1"}), 1);

    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    EXPECT_FALSE(bridge.ReadZrmCopyAttributes(Base() + ".zrm")) << "needs an attribute engine";
    bridge.m_pDBEngine = &engine;
    ASSERT_TRUE(bridge.ReadZrmCopyAttributes(Base() + ".zrm"));

    EXPECT_EQ(dataSet.FindEntityById(1)->m_pSystemLayer->m_pszName, "ROAD");
    EXPECT_EQ(dataSet.FindEntityById(7)->m_pSystemLayer->m_pszName, "B001");
    // The largest entity id in the map is 7, so 8 comes next. The row 99 that was already in the
    // database has no influence on the counter.
    EXPECT_EQ(dataSet.m_nNextEntityId, 8u);
    EXPECT_EQ(Values(engine, "ROAD", 1), (MXStringArray{"1", "10", "first"}));
    EXPECT_EQ(Values(engine, "ROAD", 2), (MXStringArray{"2", "20", "second"}));
    EXPECT_EQ(Values(engine, "RIVER", 3), (MXStringArray{"3", "30"}));
    EXPECT_EQ(Values(engine, "RIVER", 99), (MXStringArray{"99", "1"}));
    // A table whose first field is ID gets no column of its own.
    EXPECT_EQ(*engine.GetFieldNames("B001"), (MXStringArray{"ID", "NAME"}));
    EXPECT_EQ(Values(engine, "B001", 7), (MXStringArray{"7", "seventh"}));
    EXPECT_EQ(engine.GetRecordCount("RIVER"), 2);
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(ZrmBridgeTest, GraphicsOnlyReadUsesTheEngineTablesAndLeavesThemAlone)
{
    WriteFile(Base("table") + ".tbl", CMXEncoding::ToCp949("ZRM Import Table\nF001 1 KIND F0011 OFF ON\n"));
    MXAppSettings().ZRMTablePath = Base("table") + ".tbl";
    CZrmSpatialFile spatial;
    CZrmSpatialLayer& contour = *spatial.AddLayer("F001", 1);
    contour.SetDimension(3);
    for (int id = 1; id <= 2; ++id)
        AddRecord(contour, id, ZrmMakeLineString3D(std::vector<ZrmVertex3D>{{0, 0, 5}, {1, 1, 5}}));
    // The .zra beside the map says otherwise; it must not be read.
    CZrmAttributeFile onDisk;
    // The kinds are the reverse of what the engine leads to, and both heights are 999. If this
    // file were read, record 2 would move to F0011 and a z of 999 would appear, so either mistake
    // is visible below.
    AddTable(onDisk, "F001", {{"KIND", -1}, {"등고수치", 2}}, {{1, {"2", "999"}}, {2, {"1", "999"}}});
    ASSERT_TRUE(WriteTextMap(Base(), spatial, &onDisk));

    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    // The engine has a row for record 1 and none for record 2. Record 1 is therefore placed in
    // F0011 at height 50, while record 2 stays in F001 with its own z of 5.
    AddTable(engine.m_zraFile, "F001", {{"KIND", -1}, {"등고수치", 2}}, {{1, {"1", "50"}}});
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    ASSERT_TRUE(bridge.ReadZrmGraphics(Base() + ".zrm"));

    auto* placed = dynamic_cast<CMXLine*>(dataSet.FindEntityById(1));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->m_pSystemLayer->m_pszName, "F0011");
    EXPECT_EQ(placed->m_mxVertices.m_arrVertex[1].z, 50.0);
    auto* unplaced = dynamic_cast<CMXLine*>(dataSet.FindEntityById(2));
    ASSERT_NE(unplaced, nullptr);
    EXPECT_EQ(unplaced->m_pSystemLayer->m_pszName, "F001");
    EXPECT_EQ(unplaced->m_mxVertices.m_arrVertex[0].z, 5.0);
    ASSERT_EQ(engine.m_zraFile.GetTableCount(), 1);
    EXPECT_EQ(engine.m_zraFile.GetTable(0)->GetRecordCount(), 1);
    std::int16_t nFound = 0;
    // stod skips blanks in front of the number, so the padded field value can be passed to it as
    // it is.
    EXPECT_EQ(std::stod(engine.GetValueByName(nFound, "F001", 1, "등고수치")), 50.0);
    EXPECT_EQ(m_frame.m_nStepCount, 0);
}

// The export writes one layer for each user layer, unlike WriteZrm, which keeps the system layers.
// The graphics of BRIDGE therefore come back in ROAD, next to the rows they share a table with.
TEST_F(ZrmBridgeTest, ExportZrmGivesOneLayerPerUserLayerAndKeysRecordsByTheirRow)
{
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    BuildDataSet(dataSet, engine, true);
    // A point without a row keeps its own id as key.
    Add(dataSet, dataSet.FindSystemLayerByName("BRIDGE"), 40, new CMXPoint)->m_vtPoint = CMXVertex(9, 9, 0);
    CMXImportExportZRM writer;
    writer.m_pVectorEngine = &dataSet;
    writer.m_pDBEngine = &engine;
    ASSERT_TRUE(writer.ExportZrm(Base() + ".zrm", 2));

    CMXVectorEngine readBack;
    CMXDBEngine readEngine;
    ASSERT_TRUE(ReadWithTables(Base() + ".zrm", readBack, readEngine));
    EXPECT_EQ(readBack.FindSystemLayerByName("BRIDGE"), nullptr);
    for (int id : {2, 4, 20, 40})
        EXPECT_EQ(readBack.FindEntityById(id)->m_pSystemLayer->m_pszName, "ROAD") << id;
    EXPECT_EQ(readBack.FindEntityById(12)->m_pSystemLayer->m_pszName, "BUILDING");
    // Exactly the engine's fields, the row's own id first.
    EXPECT_EQ(*readEngine.GetFieldNames("ROAD"), (MXStringArray{"ID", "NAME", "WIDTH"}));
    const auto rows = Rows(readEngine);
    EXPECT_EQ(rows.at("ROAD").at(20).at(1), "다리");
    EXPECT_EQ(rows.at("ROAD").at(4).at(1), "큰길");
    ASSERT_EQ(rows.at("ROAD").count(40), 1u);
    // The rows 2, 4 and 20 come from the engine, and the fourth is the one made for point 40.
    EXPECT_EQ(rows.at("ROAD").size(), 4u);
    EXPECT_EQ(rows.at("BUILDING").size(), 2u);
}

TEST_F(ZrmBridgeTest, ExportPerDatabaseTakesEachUserLayersTableFromTheDatabaseNamedLikeIt)
{
    CMXVectorEngine dataSet;
    Add(dataSet, AddLayers(dataSet, "ROAD", "ROAD"), 1, new CMXPoint)->m_vtPoint = CMXVertex(1, 1, 0);
    Add(dataSet, AddLayers(dataSet, "BUILDING", "BUILDING"), 2, new CMXPoint)->m_vtPoint = CMXVertex(2, 2, 0);
    Add(dataSet, AddLayers(dataSet, "RIVER", "RIVER"), 3, new CMXPoint)->m_vtPoint = CMXVertex(3, 3, 0);

    const auto makeEngine = [](const std::string& path, const std::string& table, const MXStringArray& names,
                               const MXStringArray& types, int id, const MXStringArray& values) {
        // The path is just a name here. The engine is filled in memory and no such file is opened,
        // since the search below needs the file name and not the file.
        auto engine = std::make_unique<CMXDBEngine>();
        engine->m_nKind = MX_DBKIND_ZRA;
        engine->m_strPath = path;
        EXPECT_EQ(engine->CreateTable(table, names, types), 1);
        EXPECT_EQ(engine->InsertRecord(table, id, values), 1);
        return engine;
    };
    // An engine of another name holds a ROAD table too; it is not chosen.
    const auto other = makeEngine("/data/other.zra", "ROAD", {"NAME"}, {"string"}, 1, {"wrong"});
    const auto road = makeEngine("/data/road.zra", "ROAD", {"NAME"}, {"string"}, 1, {"main"});
    const auto building =
        makeEngine("/maps/Building.zrn", "BUILDING", {"ID", "FLOORS"}, {"long", "long"}, 2, {"2", "5"});
    // The engine with the wrong ROAD table stands first. A search by table name would stop there
    // and export the value wrong instead of main.
    const std::vector<CMXDBEngine*> engines{other.get(), road.get(), building.get()};
    // The directory, the extension and the case of the letters do not count: building finds
    // /maps/Building.zrn.
    EXPECT_EQ(CMXImportExportZRM::FindDatabaseByFileName(engines, "building"), building.get());
    EXPECT_EQ(CMXImportExportZRM::FindDatabaseByFileName(engines, "RIVER"), nullptr);

    CMXImportExportZRM writer;
    writer.m_pVectorEngine = &dataSet;
    // The writer has no attribute engine of its own in this call; the list takes its place, and an
    // engine is picked from it for each user layer.
    ASSERT_TRUE(writer.ExportZrmPerDatabase(Base() + ".zrm", engines, 2));

    CMXVectorEngine readBack;
    CMXDBEngine readEngine;
    ASSERT_TRUE(ReadWithTables(Base() + ".zrm", readBack, readEngine));
    // RIVER has no database of its name and is left out.
    EXPECT_EQ(readBack.FindEntityById(3), nullptr);
    // The ROAD table has a NAME field and nothing else, so the export puts an ID field in front of
    // it. BUILDING brings its own ID and needs none added.
    EXPECT_EQ(*readEngine.GetFieldNames("ROAD"), (MXStringArray{"ID", "NAME"}));
    const auto rows = Rows(readEngine);
    EXPECT_EQ(rows.at("ROAD").at(1).at(1).substr(0, 4), "main");
    EXPECT_EQ(rows.at("BUILDING").at(2).at(1), "5");
    EXPECT_EQ(rows.size(), 2u);
}

TEST_F(ZrmBridgeTest, DimensionThreeTextPairKeepsEveryZAndTheBinaryPairRefusesIt)
{
    // Heights are rounded like the other coordinates: with two places 3.004 becomes 3.00 and 7.126
    // becomes 7.13.
    MXAppSettings().Setting_DecimalPlace = 2;
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayers(dataSet, "L", "L");
    Add(dataSet, layer, 1, new CMXPoint)->m_vtPoint = CMXVertex(1, 2, 3.004);
    Add(dataSet, layer, 2, MakeLine({{0, 0, 10.5}, {1, 1, -2.25}}));
    Add(dataSet, layer, 3, MakePolygon({{0, 0, 1}, {4, 0, 2}, {4, 4, 3}, {0, 0, 1}}));
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림");
    style->m_dHeight = style->m_dWidth = 2;
    dataSet.AddTextStyle(style);
    auto* text = new CMXText;
    text->SetText("z");
    text->m_vtInsertion = CMXVertex(5, 5, 7.126);
    text->m_nTextStyleId = style->m_nTextStyleId;
    Add(dataSet, layer, 4, text);
    // The symbol definition has a name but no drawing. It joins the data set before its id is read
    // for the placed symbol.
    auto* definition = new CMXSymbol;
    definition->SetName("TREE");
    dataSet.AddSymbol(definition);
    auto* symbol = new CMXSymbolEntity;
    symbol->m_nSymbolId = definition->m_nSymbolId;
    symbol->m_vtInsertion = CMXVertex(6, 6, 8.5);
    Add(dataSet, layer, 5, symbol);

    CMXImportExportZRM writer;
    writer.m_pVectorEngine = &dataSet;
    // The second argument is the dimension of the map. With 3 the text writer stores z for points,
    // lines, rings, texts and symbols.
    ASSERT_TRUE(writer.WriteZrm(Base() + ".zrm", 3));
    WriteFile(Base() + ".zrb", "old zrb");
    // The binary pair is refused for dimension 3, and the refusal has to come before the existing
    // file is opened for writing; the next check finds its old content.
    EXPECT_FALSE(writer.WriteZrm(Base() + ".zrb", 3));
    EXPECT_EQ(ReadFile(Base() + ".zrb"), "old zrb");

    CMXVectorEngine readBack;
    CMXImportExportZRM reader;
    reader.m_pVectorEngine = &readBack;
    ASSERT_TRUE(reader.ReadZrm(Base() + ".zrm"));
    std::map<int, std::vector<double>> heights;
    for (int id = 1; id <= 5; ++id) {
        CMXEntity* entity = readBack.FindEntityById(id);
        ASSERT_NE(entity, nullptr) << id;
        if (auto* point = dynamic_cast<CMXPoint*>(entity))
            heights[id].push_back(point->m_vtPoint.z);
        if (auto* line = dynamic_cast<CMXLine*>(entity))
            for (int i = 0; i < line->m_mxVertices.m_nCount; ++i)
                heights[id].push_back(line->m_mxVertices.m_arrVertex[i].z);
        if (auto* polygon = dynamic_cast<CMXPolygon*>(entity))
            for (int i = 0; i < polygon->m_ringList.at(0)->m_nCount; ++i)
                heights[id].push_back(polygon->m_ringList.at(0)->m_arrVertex[i].z);
        if (auto* read = dynamic_cast<CMXText*>(entity))
            heights[id].push_back(read->m_vtInsertion.z);
        // The placed symbol comes back as one, by its name, without the seed's drawing.
        if (auto* placed = dynamic_cast<CMXSymbolEntity*>(entity))
            heights[id].push_back(placed->m_vtInsertion.z);
    }
    const std::map<int, std::vector<double>> expected{
        {1, {3.0}}, {2, {10.5, -2.25}}, {3, {1, 2, 3, 1}}, {4, {7.13}}, {5, {8.5}}};
    EXPECT_EQ(heights, expected);
}

TEST_F(ZrmBridgeStoreTest, ZrnTablesAreCreatedInANewStoreAndAppendedTheSecondTime)
{
    CZrmAttributeFile file;
    AddTable(file, "ROAD A", {{"KIND", 0}, {"NAME", -1}}, {{5, {"1", "first"}}, {6, {"2", "second"}}});
    // The first field is called id in small letters and still serves as the ID column. The store
    // gets ID and WIDTH, without a second column for the keys.
    AddTable(file, "B001", {{"id", 0}, {"WIDTH", 2}}, {{8, {"8", "2.5"}}});
    // A field of its own named ID after the first: kept beside the entity ids.
    AddTable(file, "C002", {{"KIND", 0}, {"Id", 0}}, {{9, {"3", "77"}}});
    file.SetMode(ZRM_MODE_WRITE);
    ASSERT_EQ(file.Open(Base() + ".zrn"), ZrmResult::Done);
    ASSERT_EQ(file.WriteHeader(false), ZrmResult::Done);
    ASSERT_EQ(file.WriteAll(), ZrmResult::Done);
    ASSERT_EQ(file.CloseStream(), ZrmResult::Done);

    CMXDBEngine engine;
    OpenStore(engine);
    CMXImportExportZRM bridge;
    bridge.m_pDBEngine = &engine;
    // A recorder made here takes the messages from now on, so the count of one below covers the
    // first import and nothing that came before it.
    CMXFrameServicesRecorder frame;
    bridge.ImportZrnToDatabase(Base() + ".zrn");
    EXPECT_TRUE(m_prompts.Shown().empty());
    EXPECT_EQ(*engine.GetFieldNames("C002"), (MXStringArray{"ID", "KIND", "ID_1"}));
    // 9 is the key of the row, 3 its KIND, and 77 the value of the file's own Id field, which has
    // moved to ID_1 because ID is needed for the entity number.
    EXPECT_EQ(Values(engine, "C002", 9), (MXStringArray{"9", "3", "77"}));
    ASSERT_EQ(frame.m_arrCommand.size(), 1u);
    EXPECT_EQ(frame.m_arrCommand[0].text,
              "테이블 C002: 필드 ID은(는) ID_1(으)로 가져왔습니다. 필드 ID에는 지도의 객체 번호를 둡니다.");
    EXPECT_EQ(*engine.GetFieldNames("ROAD_A"), (MXStringArray{"ID", "KIND", "NAME"}));
    EXPECT_EQ(engine.GetFieldType("ROAD_A", "NAME"), "string");
    EXPECT_EQ(engine.GetFieldType("B001", "WIDTH"), "double");
    EXPECT_EQ(Values(engine, "ROAD_A", 6), (MXStringArray{"6", "2", "second"}));
    EXPECT_EQ(*engine.GetFieldNames("B001"), (MXStringArray{"ID", "WIDTH"}));
    // WIDTH was defined with two decimals, so 2.5 comes back as 2.50.
    EXPECT_EQ(Values(engine, "B001", 8), (MXStringArray{"8", "2.50"}));

    // The tables exist by now, so their rows are appended: ROAD_A goes from two rows to four and
    // B001 from one to two.
    bridge.ImportZrnToDatabase(Base() + ".zrn");
    EXPECT_TRUE(m_prompts.Shown().empty());
    EXPECT_EQ(engine.GetRecordCount("ROAD_A"), 4);
    EXPECT_EQ(engine.GetRecordCount("B001"), 2);
}

TEST_F(ZrmBridgeStoreTest, DatabaseTablesAreWrittenAsTheAttributeFileOnly)
{
    CMXDBEngine engine;
    OpenStore(engine);
    ASSERT_EQ(engine.CreateTable("Road", {"ID", "NAME", "LANES", "WIDTH"}, {"long", "string", "short", "double"}), 1);
    ASSERT_EQ(engine.InsertRecord("Road", 4, {"4", "큰길", "2", "12.5"}), 1);
    // A row with nothing but its id. It has to reach the file with all four fields, the last three
    // blank.
    ASSERT_EQ(engine.InsertRecord("Road", 9, {"9", "", "", ""}), 1);
    // A table without rows is left out of the file; the list of tables read back holds ROAD alone.
    ASSERT_EQ(engine.CreateTable("Empty", {"ID"}, {"long"}), 1);
    WriteFile(Base() + ".zrm", "old zrm");
    WriteFile(Base() + ".zrb", "old zrb");

    CMXImportExportZRM bridge;
    bridge.m_pDBEngine = &engine;
    for (const char* extension : {".zrm", ".zrb"}) {
        SCOPED_TRACE(extension);
        // The extension of the map selects the attribute file: .zrm leads to a .zra and .zrb to a
        // .zrn. The map files themselves stay as they are, which the last two checks confirm.
        ASSERT_TRUE(bridge.ExportDatabaseToZrmAttributes(Base() + extension));
        const bool bBinary = std::string(extension) == ".zrb";
        CMXDBEngine read;
        read.m_nKind = bBinary ? MX_DBKIND_ZRN : MX_DBKIND_ZRA;
        ASSERT_EQ(read.Open(Base() + (bBinary ? ".zrn" : ".zra"), bBinary ? "" : MX_DRIVER_ZRA, false), 1);
        EXPECT_EQ(*read.GetTableNames(), MXStringArray{"ROAD"});
        EXPECT_EQ(*read.GetFieldNames("ROAD"), (MXStringArray{"ID", "NAME", "LANES", "WIDTH"}));
        // The file has no separate short type, so LANES comes back as long. The table name Road
        // comes back in capitals.
        EXPECT_EQ(read.GetFieldType("ROAD", "LANES"), "long");
        EXPECT_EQ(read.GetFieldType("ROAD", "WIDTH"), "double");
        const auto row = read.GetRecordValues("ROAD", 4, 4);
        ASSERT_NE(row, nullptr);
        MXStringArray values;
        for (const std::string& value : *row)
            values.push_back(Trimmed(value));
        EXPECT_EQ(values, (MXStringArray{"4", "큰길", "2", "12.50"}));
        EXPECT_EQ(read.GetRecordValues("ROAD", 9, 4)->size(), 4u);
    }
    EXPECT_EQ(ReadFile(Base() + ".zrm"), "old zrm");
    EXPECT_EQ(ReadFile(Base() + ".zrb"), "old zrb");
}

// The batch converter's second step: a set of data sets, each with its own attribute
// engine, written as one text map with the entities renumbered across the set.
class ZrmOneMapTest : public ZrmBridgeTest
{
protected:
    // Builds an in-memory engine with one table and its rows. EXPECT is used because the function
    // returns a value, and the ASSERT macros can stand only in functions that return nothing.
    static std::unique_ptr<CMXDBEngine> Engine(const std::string& table, const MXStringArray& names,
                                               const MXStringArray& types, const std::map<int, MXStringArray>& rows)
    {
        auto engine = std::make_unique<CMXDBEngine>();
        engine->m_nKind = MX_DBKIND_ZRA;
        EXPECT_EQ(engine->CreateTable(table, names, types), 1);
        for (const auto& [id, values] : rows)
            EXPECT_EQ(engine->InsertRecord(table, id, values), 1);
        return engine;
    }
};

TEST_F(ZrmOneMapTest, RenumbersAcrossTheSetAndKeysEachRowByTheNewId)
{
    CMXMapFileSet set;
    auto* first = new CMXVectorEngine;
    set.Add(first);
    Add(*first, AddLayers(*first, "ROAD", "ROAD"), 10, new CMXPoint)->m_vtPoint = CMXVertex(1, 1, 0);
    // An arc has no ZRM record, but its row is still written under its new id.
    Add(*first, first->FindSystemLayerByName("ROAD"), 11, new CMXArc);
    AddLayers(*first, "EMPTY", "EMPTY");
    auto* second = new CMXVectorEngine;
    set.Add(second);
    // Id 10 is used in both data sets. In one common map the two would collide, which is why the
    // writer numbers the entities anew.
    Add(*second, AddLayers(*second, "BUILDING", "BUILDING"), 10, MakeLine({{0, 0, 0}, {5, 5, 0}}));
    Add(*second, AddLayers(*second, "RIVER", "RIVER"), 3, new CMXPoint)->m_vtPoint = CMXVertex(7, 7, 0);

    const auto road =
        Engine("ROAD", {"NAME", "WIDTH"}, {"string", "double"}, {{10, {"큰길", "3.5"}}, {11, {"arc", "1"}}});
    const auto building = Engine("BUILDING", {"ID", "FLOORS"}, {"long", "long"}, {{10, {"10", "4"}}});
    // The engines stand in the order of the data sets they belong to: the first holds the table
    // for ROAD, the second the one for BUILDING. RIVER has no table in either.
    CMXDBEngineArray engines;
    engines.Add(road.get());
    engines.Add(building.get());

    ASSERT_EQ(set.WriteAsOneZrm(Base() + ".zrm", &engines, 2), MX_RESULT_SUCCESS);
    // The ids of the set are now those written: 0.. in the order of the set.
    EXPECT_EQ(first->FindSystemLayerByName("ROAD")->m_mxEntityList.GetCount(), 2);
    EXPECT_NE(first->FindEntityById(0), nullptr);
    EXPECT_NE(first->FindEntityById(1), nullptr);
    EXPECT_EQ(second->FindEntityById(2)->GetType(), MX_ENTITY_LINE);
    EXPECT_EQ(second->FindEntityById(3)->GetType(), MX_ENTITY_POINT);
    EXPECT_EQ(m_frame.m_arrStatus,
              (std::vector<std::string>{"레이어 정보를 저장하고 있습니다.", "레이어 정보를 저장하고 있습니다.",
                                        "변환 중에 사용된 메모리를 정리합니다."}));

    CMXVectorEngine readBack;
    CMXDBEngine readEngine;
    ASSERT_TRUE(ReadWithTables(Base() + ".zrm", readBack, readEngine));
    EXPECT_EQ(readBack.FindEntityById(0)->GetType(), MX_ENTITY_POINT);
    // The arc has used up the number 1 although it is not in the map, so the graphics have a gap
    // there. Its row is still found under 1.
    EXPECT_EQ(readBack.FindEntityById(1), nullptr);
    EXPECT_EQ(readBack.FindEntityById(2)->GetType(), MX_ENTITY_LINE);
    EXPECT_EQ(readBack.FindEntityById(3)->GetType(), MX_ENTITY_POINT);
    EXPECT_EQ(readBack.FindUserLayerByName("EMPTY"), nullptr);
    EXPECT_EQ(*readEngine.GetFieldNames("ROAD"), (MXStringArray{"ID", "NAME", "WIDTH"}));
    const auto rows = Rows(readEngine);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at("ROAD").at(0).at(1).substr(0, 6), "큰길");
    EXPECT_DOUBLE_EQ(std::stod(rows.at("ROAD").at(0).at(2)), 3.5);
    EXPECT_EQ(rows.at("ROAD").at(1).at(1).substr(0, 3), "arc");
    // The engine stored 10 in the ID field of this row. The writer replaces it with the new id 2,
    // so the field and the key agree.
    EXPECT_EQ(rows.at("BUILDING").at(2), (MXStringArray{"2", "4"}));
}

TEST_F(ZrmOneMapTest, AFieldOfUnknownTypeStopsBeforeAnythingIsWritten)
{
    CMXMapFileSet set;
    auto* dataSet = new CMXVectorEngine;
    set.Add(dataSet);
    Add(*dataSet, AddLayers(*dataSet, "ROAD", "ROAD"), 1, new CMXPoint)->m_vtPoint = CMXVertex(1, 1, 0);
    const auto road = Engine("ROAD", {"NAME"}, {"string"}, {{1, {"a"}}});
    // A type code no writer knows, as a damaged store could hold.
    CZrmAttributeTable* table = road->m_zraFile.FindTable("ROAD");
    ZrmFieldDef built;
    built.Set("BUILT", ZRM_FIELD_STRING, 8, 0, 1);
    const_cast<ZrmFieldDef*>(table->GetField(table->AddField(built)))->m_nType = 9;
    CMXDBEngineArray engines;
    engines.Add(road.get());

    EXPECT_EQ(set.WriteAsOneZrm(Base() + ".zrm", &engines, 2), MX_RESULT_FAILURE);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"ROAD 테이블 또는 BUILT 필드가 존재하지 않습니다."}));
    EXPECT_FALSE(std::filesystem::exists(Base() + ".zrm"));
    EXPECT_FALSE(std::filesystem::exists(Base() + ".zra"));
    // The entity still has its id 1. A renumbering would have made it 0, so the failure comes
    // before the data set is changed as well as before the files are made.
    EXPECT_EQ(dataSet->FindEntityById(1)->GetType(), MX_ENTITY_POINT);
}

// A symbol named TREE drawn as one line, added to the data set.
CMXSymbol* AddTreeSymbol(CMXVectorEngine& dataSet)
{
    auto* definition = new CMXSymbol;
    definition->SetName("TREE");
    definition->m_vtOrigin = CMXVertex(0, 0, 0);
    // The single line in the drawing is what tells this TREE from a symbol that has the name
    // alone; the tests count the entities of the definition to tell which one a reader used.
    definition->AddEntity(MakeLine({{0, 0, 0}, {0, 3, 0}}));
    dataSet.AddSymbol(definition);
    return definition;
}

TEST_F(ZrmBridgeTest, TextsKeepTheirOwnColoursAndSymbolsKnownByTheSeedKeepTheirShape)
{
    for (const char* extension : {".zrm", ".zrb"}) {
        SCOPED_TRACE(extension);
        CMXVectorEngine dataSet;
        CMXSystemLayer* layer = AddLayers(dataSet, "L", "L");
        // User layer and system layer get the same colour, so the text drawn by layer has one
        // clear colour to come back with.
        dataSet.FindUserLayerByName("L")->m_crLineColor = layer->m_crLineColor = 0x202020;
        auto* style = new CMXTextStyle;
        style->SetFontName("굴림");
        style->m_dHeight = style->m_dWidth = 2;
        dataSet.AddTextStyle(style);
        // Three texts of their own colours in one layer, one drawn by layer.
        const std::map<int, std::uint32_t> colours{{1, 0x0000FF}, {2, 0x00FF00}, {3, 0xFF0000}, {4, 0x202020}};
        for (const auto& [id, colour] : colours) {
            auto* text = new CMXText;
            text->SetText("t");
            text->m_vtInsertion = CMXVertex(id, id, 0);
            text->m_nTextStyleId = style->m_nTextStyleId;
            // Text 4 has colour 1 stored but is drawn by layer, so its effective colour is the
            // layer's 0x202020. A writer that took the stored value would bring it back in the
            // wrong colour.
            text->m_crLineColor = id == 4 ? 1u : colour;
            Add(dataSet, layer, id, text)->SetByLayer(id == 4);
        }
        auto* placed = new CMXSymbolEntity;
        placed->m_nSymbolId = AddTreeSymbol(dataSet)->m_nSymbolId;
        placed->m_vtInsertion = CMXVertex(9, 9, 0);
        placed->m_dScaleX = placed->m_dScaleY = 2;
        placed->m_crLineColor = 5;
        Add(dataSet, layer, 10, placed)->SetByLayer(false);

        CMXImportExportZRM writer;
        writer.m_pVectorEngine = &dataSet;
        ASSERT_TRUE(writer.WriteZrm(Base() + extension, 2));

        // Read on a data set that knows TREE (as one made from the seed does) and on one that does not.
        for (const bool bSeeded : {true, false}) {
            SCOPED_TRACE(bSeeded ? "seeded" : "bare");
            CMXVectorEngine readBack;
            const short nTree = bSeeded ? AddTreeSymbol(readBack)->m_nSymbolId : 0;
            CMXImportExportZRM reader;
            reader.m_pVectorEngine = &readBack;
            ASSERT_TRUE(std::string(extension) == ".zrb" ? reader.ReadZrb(Base() + extension)
                                                         : reader.ReadZrm(Base() + extension));
            for (const auto& [id, colour] : colours) {
                const CMXEntity* text = readBack.FindEntityById(id);
                ASSERT_NE(text, nullptr) << id;
                EXPECT_EQ(text->GetEffectiveLineColor(), colour) << id;
            }
            // Without the seed's TREE the placed symbol still comes back, on a symbol of
            // that name without a drawing, with its size and colour.
            const CMXEntity* tree = readBack.FindEntityById(10);
            ASSERT_NE(tree, nullptr);
            ASSERT_EQ(tree->GetType(), MX_ENTITY_SYMBOL);
            const auto* symbol = static_cast<const CMXSymbolEntity*>(tree);
            const CMXSymbol* definition = readBack.FindSymbolById(static_cast<std::uint16_t>(symbol->m_nSymbolId));
            ASSERT_NE(definition, nullptr);
            EXPECT_EQ(definition->m_pszName, "TREE");
            // The file carries the symbol's name and not its drawing. The one line comes from the
            // TREE already in the data set; without that, the reader makes a definition with an
            // empty drawing.
            EXPECT_EQ(definition->m_mxEntityList.GetCount(), bSeeded ? 1 : 0);
            if (bSeeded) {
                // The placed symbol refers to the definition that was there before the read, so no
                // second TREE was made beside it.
                EXPECT_EQ(symbol->m_nSymbolId, nTree);
            }
            EXPECT_EQ(symbol->m_dScaleX, 2.0);
            EXPECT_EQ(symbol->m_vtInsertion.x, 9.0);
            EXPECT_EQ(symbol->GetEffectiveLineColor(), 5u);
        }
    }
}

TEST_F(ZrmBridgeTest, SaveCheckCountsSymbolShapesAndUserLineStylesTheMapCannotHold)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayers(dataSet, "L", "L");
    const short nTree = AddTreeSymbol(dataSet)->m_nSymbolId;
    auto* bare = new CMXSymbol;
    bare->SetName("NAMEONLY");
    dataSet.AddSymbol(bare);
    // TREE is placed twice (one shape), NAMEONLY has no shape to lose.
    for (const auto& [id, symbolId] :
         std::vector<std::pair<int, short>>{{1, nTree}, {2, nTree}, {3, bare->m_nSymbolId}}) {
        auto* placed = new CMXSymbolEntity;
        placed->m_nSymbolId = symbolId;
        placed->m_vtInsertion = CMXVertex(id, id, 0);
        Add(dataSet, layer, id, placed);
    }
    CMXLine* styled = Add(dataSet, layer, 4, MakeLine({{0, 0, 0}, {1, 1, 0}}));
    styled->SetByLayer(false);
    styled->m_nLineType = MX_FIRST_USER_LINE_STYLE;
    // A plain line beside the styled one, so the count of entities with a user line style has
    // something it must leave out.
    Add(dataSet, layer, 5, MakeLine({{0, 0, 0}, {2, 2, 0}}));

    CMXVectorEngine seedWithTree;
    AddTreeSymbol(seedWithTree);
    const CMXVectorEngine emptySeed;
    const struct
    {
        const char* name;
        const CMXVectorEngine* seed;
        // A shape counts as lost if the seed cannot supply it. With no seed, or one without TREE,
        // the shape is counted once although it is placed twice; with TREE in the seed nothing is
        // lost.
        int nShapes;
    } cases[] = {{"no seed", nullptr, 1}, {"seed without TREE", &emptySeed, 1}, {"seed with TREE", &seedWithTree, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MXZrmUnkept unkept = MXFindZrmUnkept(dataSet, c.seed);
        EXPECT_EQ(unkept.nSymbolShapes, c.nShapes);
        EXPECT_EQ(unkept.nUserLineStyleEntities, 1);
    }

    // The operator is asked before the save; batch runs write the map as asked.
    MXAppSettings().SeedFilePath.reset();
    CMXScriptedPrompts prompts;
    // Yes leads to saving in the seed form and Cancel gives the save up. The third call has no
    // answer waiting, and the default answer leads to writing the ZRM map.
    prompts.Push(MXPromptAnswer::Yes);
    EXPECT_EQ(MXConfirmZrmSave(dataSet, "a.zrm"), MXZrmSaveChoice::SaveSeedForm);
    prompts.Push(MXPromptAnswer::Cancel);
    EXPECT_EQ(MXConfirmZrmSave(dataSet, "a.zrm"), MXZrmSaveChoice::Cancel);
    EXPECT_EQ(MXConfirmZrmSave(dataSet, "a.zrm"), MXZrmSaveChoice::WriteZrm);
    ASSERT_EQ(prompts.Shown().size(), 3u);
    const std::string& text = prompts.Shown()[0].text;
    EXPECT_NE(text.find("기호 1개의 모양"), std::string::npos) << text;
    EXPECT_NE(text.find("사용자 선 스타일을 쓰는 객체 1개"), std::string::npos) << text;
    EXPECT_NE(text.find(".kvs"), std::string::npos) << text;
    // Nothing to lose: no question.
    CMXVectorEngine plain;
    Add(plain, AddLayers(plain, "L", "L"), 1, MakeLine({{0, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(MXConfirmZrmSave(plain, "b.zrm"), MXZrmSaveChoice::WriteZrm);
    // Still three prompts, so the plain data set was passed without a question.
    EXPECT_EQ(prompts.Shown().size(), 3u);
}

// Every write of a ZRM map through its writer (Save, Save As, Export, Save All, the
// converter) names in Korean what the map cannot hold, each kind with its count, before
// anything is written; declined, no file is made. A save that has asked already, with the
// seed form's offer, is not asked again; a map the file holds whole is not asked about.
TEST_F(ZrmBridgeTest, WritersNameWhatAZrmMapCannotHoldBeforeWriting)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayers(dataSet, "L", "L");
    // The loop gives out the ids 1 to 9, three for each round. The user style line and the point
    // then get the fixed ids 20 and 21, clear of that range.
    int nId = 1;
    for (int i = 0; i < 3; ++i) {
        auto* circle = new CMXCircle;
        circle->m_vtCentre = CMXVertex(10 * i, 0, 0);
        circle->m_dRadius = 2;
        Add(dataSet, layer, nId++, circle);
        auto* ellipse = new CMXEllipse;
        ellipse->m_vtCentre = CMXVertex(10 * i, 10, 0);
        ellipse->m_dRadiusX = 3;
        ellipse->m_dRadiusY = 1;
        Add(dataSet, layer, nId++, ellipse);
        auto* arc = new CMXArc;
        arc->m_vtCentre = CMXVertex(10 * i, 20, 0);
        arc->m_dRadiusX = arc->m_dRadiusY = 2;
        arc->m_nEndAngle = 90;
        Add(dataSet, layer, nId++, arc);
    }
    Add(dataSet, layer, 20, new CMXUserStyleLine);
    Add(dataSet, layer, 21, new CMXPoint)->m_vtPoint = CMXVertex(5, 5, 0);
    MXAppSettings().SeedFilePath.reset();
    const std::vector<std::string> expected = {"원 3개는 저장되지 않습니다.", "타원 3개는 저장되지 않습니다.",
                                               "호 3개는 저장되지 않습니다.",
                                               "사용자 선형 객체 1개는 저장되지 않습니다."};
    // One line for each kind of loss, in the order circle, ellipse, arc, user style line. The
    // point can be held by the map and does not appear.
    EXPECT_EQ(MXZrmLosses(dataSet), expected);

    const std::string path = Base() + ".zrm";
    for (const MXFormatOperation operation : {MXFormatOperation::Write, MXFormatOperation::Export}) {
        // Both operations have to ask the same question, so the prompts of the previous round are
        // cleared before the count of one is checked.
        m_prompts.Clear();
        m_prompts.Push(MXPromptAnswer::Cancel);
        EXPECT_EQ(MXRunFormatHandler(operation, "zrm", dataSet, nullptr, path), MX_RESULT_CANCELLED);
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_EQ(m_prompts.Shown()[0].buttons, MXPromptButtons::OkCancel);
        // The question is made of the path, a general sentence, one line starting with a dash for
        // each loss, and the closing question. It is compared whole, so a change of wording in the
        // product has to be made here too.
        std::string question = path + "\nZRM 파일에는 지도의 일부가 그대로 저장되지 않습니다.\n";
        for (const std::string& line : expected)
            question += "- " + line + "\n";
        EXPECT_EQ(m_prompts.Shown()[0].text, question + "계속 진행하시겠습니까?");
    }
    // Asked already: written at once, without the curves.
    m_prompts.Clear();
    {
        // Tells the handler that the losses of this data set and path have been asked about. The
        // braces end the object's life right after the write, so it does not cover the later
        // calls.
        const CMXExportLossesAsked asked(dataSet, path);
        EXPECT_EQ(MXRunFormatHandler(MXFormatOperation::Write, "zrm", dataSet, nullptr, path), MX_RESULT_SUCCESS);
    }
    EXPECT_TRUE(m_prompts.Shown().empty());
    CMXVectorEngine readBack;
    CMXImportExportZRM reader;
    reader.m_pVectorEngine = &readBack;
    ASSERT_TRUE(reader.ReadZrm(path));
    // Ten of the eleven entities, nine curves and the user style line, are not written. The point
    // with id 21 is what remains.
    EXPECT_EQ(readBack.GetEntityCount(), 1);
    ASSERT_NE(readBack.FindEntityById(21), nullptr);
    // Nothing lost, nothing asked.
    CMXVectorEngine whole;
    Add(whole, AddLayers(whole, "L", "L"), 1, MakeLine({{0, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(MXRunFormatHandler(MXFormatOperation::Write, "zrm", whole, nullptr, Base("whole") + ".zrm"),
              MX_RESULT_SUCCESS);
    EXPECT_TRUE(m_prompts.Shown().empty());
}

// A store that lays out no widths of its own (an attribute database) gets the map's
// default widths; every writer widens them to the values before its header is written,
// so a long text and numbers wider than the defaults come back whole from each.
TEST_F(ZrmBridgeStoreTest, EveryWriterWidensItsFieldsToTheValuesItWrites)
{
    // 150 times two syllables make 300 characters, or 600 bytes in CP949.
    const std::string longName = [] {
        std::string text;
        for (int i = 0; i < 150; ++i)
            text += "가나";
        return text;
    }();
    // The values are wide as well as long: COUNT has 10 digits, and WIDTH takes 13 characters with
    // its sign and point. The width of 9 used for numbers in the tables built above would hold
    // neither.
    const MXStringArray row{"4", longName, "1234567890", "-123456789.25"};
    const auto makeEngine = [&](CMXDBEngine& engine, const std::string& name) {
        OpenStore(engine, name);
        ASSERT_EQ(engine.CreateTable("ROAD", {"ID", "NAME", "COUNT", "WIDTH"}, {"long", "string", "long", "double"}),
                  1);
        ASSERT_EQ(engine.InsertRecord("ROAD", 4, row), 1);
    };
    const auto makeDataSet = [](CMXVectorEngine& dataSet) {
        CMXSystemLayer* layer = AddLayers(dataSet, "ROAD", "ROAD");
        Add(dataSet, layer, 4, new CMXPoint)->m_vtPoint = CMXVertex(1, 1, 0);
    };
    // Reads one row as trimmed texts from either kind of attribute file: a .zra through an engine,
    // a .zrn through the plain file class. A missing table or record gives an empty array, which
    // then fails the comparison with the row.
    const auto readBack = [](const std::string& path, int id) {
        MXStringArray values;
        if (path.ends_with(".zra")) {
            CMXDBEngine read;
            read.m_nKind = MX_DBKIND_ZRA;
            EXPECT_EQ(read.Open(path, MX_DRIVER_ZRA, false), 1);
            return Values(read, "ROAD", id);
        }
        CZrmAttributeFile attributes;
        attributes.SetMode(ZRM_MODE_READ);
        EXPECT_EQ(attributes.Open(path), ZrmResult::Done);
        EXPECT_EQ(attributes.ReadHeader(), ZrmResult::Done);
        EXPECT_EQ(attributes.ReadAll(), ZrmResult::Done);
        attributes.CloseStream();
        CZrmAttributeTable* table = attributes.FindTable("ROAD");
        const ZrmAttributeRecord* record = table ? table->FindRecord(id) : nullptr;
        if (!record)
            return values;
        // The offsets follow the widths stored in the file, which the writer has enlarged.
        // Stepping by fixed default widths would read the fields after NAME from the wrong place.
        std::int32_t offset = 0;
        for (std::int32_t i = 0; i < table->GetFieldCount(); ++i) {
            std::string value;
            record->GetText(offset, *table->GetField(i), value, 4096);
            values.push_back(Trimmed(value));
            offset += table->GetField(i)->m_nWidth;
        }
        return values;
    };

    CMXDBEngine engine;
    makeEngine(engine, "store");
    CMXVectorEngine dataSet;
    makeDataSet(dataSet);
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    ASSERT_TRUE(bridge.WriteZrm(Base("memory") + ".zrb", 2));
    ASSERT_TRUE(bridge.WriteZrbStreaming(Base("streamed") + ".zrb", 2));
    EXPECT_EQ(readBack(Base("memory") + ".zrn", 4), row);
    EXPECT_EQ(readBack(Base("streamed") + ".zrn", 4), row);
    // The rows are right in both files, and the widths have to agree too: a different width for
    // one field would change the bytes.
    EXPECT_EQ(ReadFile(Base("streamed") + ".zrn"), ReadFile(Base("memory") + ".zrn"));

    // The converter's map of a set renumbers its entities from 0.
    CMXDBEngine setEngine;
    makeEngine(setEngine, "set");
    CMXMapFileSet set;
    auto* member = new CMXVectorEngine;
    set.Add(member);
    makeDataSet(*member);
    CMXDBEngineArray engines;
    engines.Add(&setEngine);
    ASSERT_EQ(set.WriteAsOneZrm(Base("set") + ".zrm", &engines, 2), MX_RESULT_SUCCESS);
    MXStringArray renumbered = row;
    // Entity 4 is the first of the set and becomes 0, so its row is looked up under 0 and its ID
    // field reads 0 too. The other values stay as they were.
    renumbered[0] = "0";
    EXPECT_EQ(readBack(Base("set") + ".zra", 0), renumbered);
    // The part after << is evaluated only if the check fails, that is, when there is an error to
    // show. On an empty list front() is therefore not called.
    EXPECT_TRUE(m_frame.Errors().empty()) << m_frame.Errors().front();
}

} // namespace
