// Records of a shapefile without geometry (legal null shapes): they come in with their
// rows, go out again as null shapes with their rows from every shapefile writer, and a
// format that cannot hold them names how many it leaves out before anything is written.
#include "../../TempFolderTest.h"
#include "OgrShapefileFixture.h"

#include "Database/MXDBEngine.h"
#include "FileIO/CAD/MXDxfWriter.h"
#include "FileIO/SHP/MXShape.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXShapelessRecords.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A shapefile written through GDAL: one feature per WKT (empty: no geometry) with a text
// and a number of three decimals.
void WriteOgrShapefile(const std::string& path, OGRwkbGeometryType type, const std::vector<std::string>& wkts,
                       const std::string& prefix)
{
    GDALAllRegister();
    GDALDatasetH file = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(file, nullptr);
    char** options = CSLSetNameValue(nullptr, "ENCODING", "CP949");
    OGRLayerH layer = GDALDatasetCreateLayer(file, "layer", nullptr, type, options);
    CSLDestroy(options);
    OGRFieldDefnH name = OGR_Fld_Create("NAME", OFTString);
    OGR_Fld_SetWidth(name, 20);
    OGR_L_CreateField(layer, name, TRUE);
    OGR_Fld_Destroy(name);
    OGRFieldDefnH value = OGR_Fld_Create("VAL", OFTReal);
    OGR_Fld_SetWidth(value, 12);
    OGR_Fld_SetPrecision(value, 3);
    OGR_L_CreateField(layer, value, TRUE);
    OGR_Fld_Destroy(value);
    for (std::size_t i = 0; i < wkts.size(); ++i) {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGR_F_SetFieldString(feature, 0, (prefix + std::to_string(i)).c_str());
        OGR_F_SetFieldDouble(feature, 1, 100.125 + static_cast<double>(i));
        if (!wkts[i].empty()) {
            OGRGeometryH geometry = nullptr;
            char* wkt = const_cast<char*>(wkts[i].c_str());
            OGR_G_CreateFromWkt(&wkt, nullptr, &geometry);
            OGR_F_SetGeometryDirectly(feature, geometry);
        }
        EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
}

// The features of a table with the lead columns an export puts first left out: the
// geometry and the last nFields values.
std::vector<std::vector<std::string>> Tail(const OgrTable& table, std::size_t nFields)
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& feature : table.features) {
        std::vector<std::string> row{feature.front()};
        row.insert(row.end(), feature.end() - static_cast<std::ptrdiff_t>(nFields), feature.end());
        rows.push_back(row);
    }
    return rows;
}

class ShapelessRecordsTest : public CTempFolderTest
{
protected:
    ShapelessRecordsTest() : CTempFolderTest("kartovia_shapeless_") {}

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // A shapefile map: road.shp (five lines, the third without geometry) as its own
    // file with its dBase store, and river.shp of another folder (three points, the
    // first without geometry) imported into it.
    void OpenMap()
    {
        fs::create_directories(m_dir / "a");
        fs::create_directories(m_dir / "b");
        WriteOgrShapefile(
            Path("a/road.shp"), wkbLineString,
            {"LINESTRING (0 0,1 1)", "LINESTRING (2 2,3 3)", "", "LINESTRING (4 4,5 6)", "LINESTRING (7 7,8 9)"},
            "도로 ");
        WriteOgrShapefile(Path("b/river.shp"), wkbPoint, {"", "POINT (1 2)", "POINT (3 4)"}, "강 ");
        m_road = ReadOgrTable(Path("a/road.shp"));
        m_river = ReadOgrTable(Path("b/river.shp"));
        ASSERT_EQ(m_road.features.size(), 5u);
        ASSERT_EQ(m_road.features[2][0], "");
        m_dataSet.m_pszFilePath = Path("a/road.shp");
        m_store.m_nKind = MX_DBKIND_DBASE;
        m_store.m_strDriver = MX_DRIVER_DBASE;
        m_store.m_strPath = Path("a/road.dbf");
        for (const std::string& path : {Path("a/road.shp"), Path("b/river.shp")}) {
            CMXShape reader;
            Prepare(reader);
            ASSERT_EQ(reader.Import(path), 1);
        }
    }

    void Prepare(CMXShape& shape)
    {
        shape.m_pVectorEngine = &m_dataSet;
        shape.m_pDBEngine = &m_store;
        shape.m_nDecimalPlace = 3;
    }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_frame;
    CMXVectorEngine m_dataSet;
    CMXDBEngine m_store;
    OgrTable m_road;
    OgrTable m_river;
};

// The open keeps every record: the entities, and the records without geometry with their
// ids, saying how many; the file is not read in part for holding them.
TEST_F(ShapelessRecordsTest, OpenKeepsThemWithTheirRowsAndSaysHowMany)
{
    OpenMap();
    const CMXSystemLayer* road = m_dataSet.FindSystemLayerByName("road");
    const CMXSystemLayer* river = m_dataSet.FindSystemLayerByName("river");
    ASSERT_NE(road, nullptr);
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(road->m_mxEntityList.GetCount(), 4);
    EXPECT_EQ(MXShapelessRecordsOf(m_dataSet, *road).ids, std::vector<int>{2});
    EXPECT_EQ(MXShapelessRecordsOf(m_dataSet, *road).nShapeType, 3);
    EXPECT_EQ(river->m_mxEntityList.GetCount(), 2);
    const std::vector<int> riverIds = MXShapelessRecordsOf(m_dataSet, *river).ids;
    ASSERT_EQ(riverIds.size(), 1u);
    std::int16_t nFound = 0;
    EXPECT_EQ(m_store.GetValueByName(nFound, "road", 2, "NAME"), "도로 2");
    EXPECT_EQ(m_store.GetValueByName(nFound, "river", riverIds[0], "NAME"), "강 0");
    EXPECT_TRUE(m_dataSet.ReadInPart(Path("a/road.shp")).empty());
    EXPECT_TRUE(m_dataSet.ReadInPart(Path("b/river.shp")).empty());
    EXPECT_TRUE(m_prompts.Shown().empty());
    std::vector<std::string> told;
    for (const auto& line : m_frame.m_arrCommand)
        if (line.text.find("도형이 없는 레코드 1개") != std::string::npos)
            told.push_back(line.text);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find("road.shp"), std::string::npos);
    EXPECT_NE(told[1].find("river.shp"), std::string::npos);
}

// Save, Save As and Shape Export give GDAL the same features with the same values as the
// files read, the records without geometry in their places; so does the layer written
// beside the map.
TEST_F(ShapelessRecordsTest, EveryShapefileWriterGivesThemBackAsNullShapesWithTheirRows)
{
    OpenMap();
    struct Case
    {
        const char* name;
        std::function<int(CMXShape&)> write;
        std::string road; // the .shp GDAL reads for each layer
        std::string river;
    };
    fs::create_directories(m_dir / "c");
    fs::create_directories(m_dir / "d");
    const Case cases[] = {
        {"save", [&](CMXShape& shape) { return shape.Save(Path("a/road.shp")); }, "a/road.shp", "a/river.shp"},
        {"save as", [&](CMXShape& shape) { return shape.ExportLayer(Path("c/road.shp")); }, "c/road.shp",
         "c/river.shp"},
        {"shape export", [&](CMXShape& shape) { return shape.ExportByKind(Path("d")); }, "d/road_line.shp",
         "d/river_point.shp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXShape writer;
        Prepare(writer);
        ASSERT_EQ(c.write(writer), 1);
        const OgrTable road = ReadOgrTable(Path(c.road));
        const OgrTable river = ReadOgrTable(Path(c.river));
        ASSERT_EQ(road.features.size(), 5u);
        ASSERT_EQ(river.features.size(), 3u);
        EXPECT_EQ(Tail(road, 2), Tail(m_road, 2));
        EXPECT_EQ(Tail(river, 2), Tail(m_river, 2));
        EXPECT_EQ(road.fields.back(), m_road.fields.back());
    }
    // The map's own .dbf was not rewritten: nothing in it was edited.
    EXPECT_EQ(ReadOgrTable(Path("a/road.shp")).features, m_road.features);
}

// ZRM and DXF cannot hold them: the operator hears how many stay behind before anything
// is written, and a No writes nothing. A DXF export names the lines of user line styles
// it leaves out the same way.
TEST_F(ShapelessRecordsTest, FormatsThatCannotHoldThemNameHowManyBeforeWriting)
{
    OpenMap();
    for (const char* extension : {"zrm", "dxf"}) {
        SCOPED_TRACE(extension);
        const std::string target = Path(std::string("out.") + extension);
        m_prompts.Clear();
        m_prompts.Push(MXPromptAnswer::Cancel);
        EXPECT_EQ(MXRunFormatHandler(MXFormatOperation::Export, extension, m_dataSet, &m_store, target),
                  MX_RESULT_CANCELLED);
        EXPECT_FALSE(fs::exists(target));
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_EQ(m_prompts.Shown()[0].buttons, MXPromptButtons::OkCancel);
        EXPECT_NE(m_prompts.Shown()[0].text.find("도형이 없는 레코드 2개"), std::string::npos)
            << m_prompts.Shown()[0].text;

        m_prompts.Clear();
        m_prompts.Push(MXPromptAnswer::Ok);
        EXPECT_EQ(MXRunFormatHandler(MXFormatOperation::Export, extension, m_dataSet, &m_store, target),
                  MX_RESULT_SUCCESS);
        EXPECT_TRUE(fs::exists(target));
    }
}

} // namespace
