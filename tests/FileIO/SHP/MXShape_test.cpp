#include "../../TempFolderTest.h"

#include "Coordal/ITransformation.h"
#include "Database/MXDBEngine.h"
#include "FileIO/SHP/MXShape.h"
#include "FileIO/SHP/MXShapeProgress.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/Encoding.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The data set of the tests: user layers, each with system layers, and an attribute
// engine whose tables are kept in memory.
class ShapeTest : public CTempFolderTest
{
protected:
    ShapeTest() : CTempFolderTest("kartovia_shp_") { m_engine.m_nKind = MX_DBKIND_ZRA; }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    CMXSystemLayer* AddLayer(CMXVectorEngine& dataSet, const std::string& user, const std::string& system)
    {
        CMXUserLayer* userLayer = dataSet.FindUserLayerByName(user.c_str());
        if (!userLayer) {
            userLayer = new CMXUserLayer;
            userLayer->SetName(user.c_str());
            dataSet.AddUserLayer(userLayer);
        }
        auto* layer = new CMXSystemLayer;
        layer->SetName(system.c_str());
        layer->m_pUserLayer = userLayer;
        layer->m_nUserLayerId = userLayer->m_nLayerId;
        dataSet.AddSystemLayer(layer);
        return layer;
    }

    static CMXEntity* Add(CMXVectorEngine& dataSet, CMXSystemLayer* layer, CMXEntity* entity)
    {
        entity->m_nLayerId = layer->m_nLayerId;
        EXPECT_EQ(dataSet.AddEntity(entity), 1);
        return entity;
    }
    static CMXPoint* Point(double x, double y, double z = 0.0)
    {
        auto* point = new CMXPoint;
        point->m_vtPoint = CMXVertex(x, y, z);
        return point;
    }
    static CMXLine* Line(std::initializer_list<CMXVertex> vertices)
    {
        auto* line = new CMXLine;
        for (const CMXVertex& v : vertices)
            line->AddVertex(v.x, v.y, v.z);
        return line;
    }
    static CMXPolygon* Polygon(std::initializer_list<std::initializer_list<CMXVertex>> rings)
    {
        auto* polygon = new CMXPolygon;
        for (const auto& ring : rings) {
            auto list = std::make_unique<CMXVertexList>();
            for (const CMXVertex& v : ring)
                list->AddVertex(v);
            polygon->m_ringList.push_back(std::move(list));
        }
        return polygon;
    }

    // Table "road": ID, 이름 (text), CODE (whole), AREA (decimal).
    void MakeRoadTable()
    {
        ASSERT_EQ(m_engine.CreateTable("road", {"ID", "이름", "CODE", "AREA"}, {"long", "string", "long", "double"}),
                  1);
    }

    void Prepare(CMXShape& shape, CMXVectorEngine& dataSet)
    {
        shape.m_pVectorEngine = &dataSet;
        shape.m_pDBEngine = &m_engine;
        shape.m_nDecimalPlace = 3;
    }

    CMXScriptedPrompts m_prompts;
    CMXDBEngine m_engine;
};

struct ShapeInfo
{
    int nCount = -1;
    int nType = -1;
};

ShapeInfo InfoOf(const std::string& path)
{
    ShapeInfo info;
    if (SHPHandle h = SHPOpen(path.c_str(), "rb")) {
        SHPGetInfo(h, &info.nCount, &info.nType, nullptr, nullptr);
        SHPClose(h);
    }
    return info;
}

// A feature as GDAL's own shapefile driver reads it: geometry as WKT, fields as text.
struct OgrFeature
{
    std::string wkt;
    std::vector<std::string> fields;
    std::vector<bool> set;
};

std::vector<OgrFeature> ReadWithOgr(const std::string& path, std::vector<std::string>* fieldNames = nullptr)
{
    GDALAllRegister();
    std::vector<OgrFeature> features;
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    if (!ds)
        return features;
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    if (fieldNames)
        for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
            fieldNames->push_back(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i)));
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        OgrFeature f;
        if (OGRGeometryH geometry = OGR_F_GetGeometryRef(feature)) {
            char* wkt = nullptr;
            OGR_G_ExportToIsoWkt(geometry, &wkt);
            f.wkt = wkt ? wkt : "";
            CPLFree(wkt);
        }
        for (int i = 0; i < OGR_F_GetFieldCount(feature); ++i) {
            f.set.push_back(OGR_F_IsFieldSetAndNotNull(feature, i));
            f.fields.emplace_back(OGR_F_GetFieldAsString(feature, i));
        }
        features.push_back(f);
        OGR_F_Destroy(feature);
    }
    GDALClose(ds);
    return features;
}

// Writes a shapefile of the type with the shapes given as parts of (x, y, z).
void WriteShapefile(const std::string& path, int nType, const std::vector<std::vector<std::vector<CMXVertex>>>& shapes)
{
    SHPHandle h = SHPCreate(path.c_str(), nType);
    ASSERT_NE(h, nullptr);
    for (const auto& parts : shapes) {
        std::vector<double> x, y, z;
        std::vector<int> starts;
        for (const auto& part : parts) {
            starts.push_back(static_cast<int>(x.size()));
            for (const CMXVertex& v : part) {
                x.push_back(v.x);
                y.push_back(v.y);
                z.push_back(v.z);
            }
        }
        SHPObject* object = parts.empty()
                                ? SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr)
                                : SHPCreateObject(nType, -1, static_cast<int>(starts.size()), starts.data(), nullptr,
                                                  static_cast<int>(x.size()), x.data(), y.data(), z.data(), nullptr);
        SHPWriteObject(h, -1, object);
        SHPDestroyObject(object);
    }
    SHPClose(h);
}

std::vector<CMXVertex> VerticesOf(const CMXVertexList& list)
{
    return std::vector<CMXVertex>(list.m_arrVertex, list.m_arrVertex + list.m_nCount);
}

std::vector<CMXEntity*> EntitiesOf(const CMXVectorEngine& dataSet, const std::string& layerName)
{
    std::vector<CMXEntity*> entities;
    if (CMXSystemLayer* layer = dataSet.FindSystemLayerByName(layerName.c_str()))
        for (CMXEntity* entity : layer->m_mxEntityList)
            entities.push_back(entity);
    return entities;
}

} // namespace

TEST_F(ShapeTest, ExportByKindRoundTripsEveryKindWithRowsPairedAndGdalReadsTheSame)
{
    MakeRoadTable();
    CMXVectorEngine dataSet;
    CMXSystemLayer* a = AddLayer(dataSet, "road", "road_a");
    CMXSystemLayer* b = AddLayer(dataSet, "road", "road_b");
    Add(dataSet, a, Point(1.23456, 2, 0));
    // The first line starts at z 0: the file is plain and later z values are dropped.
    Add(dataSet, a, Line({{0, 0, 0}, {10, 0, 5}}));
    // Its open outer ring is closed and turned clockwise; the hole stays as it is.
    Add(dataSet, a,
        Polygon({{{0, 0, 7}, {4, 0, 7}, {4, 4, 7}, {0, 4, 7}}, {{1, 1, 7}, {2, 1, 7}, {2, 2, 7}, {1, 1, 7}}}));
    auto* circle = new CMXCircle;
    circle->m_vtCentre = CMXVertex(100, 100, 0);
    circle->m_dRadius = 5;
    Add(dataSet, b, circle);
    // The second point set member comes from the other system layer, after the first.
    CMXEntity* unpaired = Add(dataSet, b, Point(-3, -4, 0));
    for (const CMXEntity* entity : EntitiesOf(dataSet, "road_a"))
        ASSERT_EQ(m_engine.InsertRecord("road", entity->m_nId,
                                        {std::to_string(entity->m_nId), "도로 " + std::to_string(entity->m_nId),
                                         std::to_string(entity->m_nId * 10), "1.25"}),
                  1);
    const std::string out = Path("Out");
    fs::create_directories(out);
    CMXShape shape;
    Prepare(shape, dataSet);
    ASSERT_EQ(shape.ExportByKind(out), 1);

    struct Expected
    {
        const char* file;
        int nType;
        int nCount;
    };
    for (const Expected& e :
         {Expected{"road_point.shp", MX_SHAPE_POINT, 2}, Expected{"road_line.shp", MX_SHAPE_ARC, 1},
          Expected{"road_polygon.shp", MX_SHAPE_POLYGONZ, 1}, Expected{"road_circle.shp", MX_SHAPE_ARC, 1}}) {
        const ShapeInfo info = InfoOf(out + "/" + e.file);
        EXPECT_EQ(info.nType, e.nType) << e.file;
        EXPECT_EQ(info.nCount, e.nCount) << e.file;
    }

    // GDAL's driver: rounding, shape n with row n, the id field left out, Korean text.
    std::vector<std::string> names;
    const std::vector<OgrFeature> points = ReadWithOgr(out + "/road_point.shp", &names);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(names, (std::vector<std::string>{"이름", "CODE", "AREA"}));
    EXPECT_EQ(points[0].wkt, "POINT (1.235 2.0)");
    EXPECT_EQ(points[0].fields[0], "도로 0");
    EXPECT_EQ(points[0].fields[1], "0");
    EXPECT_DOUBLE_EQ(std::stod(points[0].fields[2]), 1.25);
    // An entity without a row keeps an empty row beside its shape.
    EXPECT_EQ(points[1].wkt, "POINT (-3 -4)");
    EXPECT_FALSE(points[1].set[0] || points[1].set[1] || points[1].set[2]);
    EXPECT_EQ(unpaired->m_nId, 4);
    const std::vector<OgrFeature> lines = ReadWithOgr(out + "/road_line.shp");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].wkt, "LINESTRING (0 0,10 0)");
    EXPECT_EQ(lines[0].fields[0], "도로 1");
    const std::vector<OgrFeature> polygons = ReadWithOgr(out + "/road_polygon.shp");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].wkt, "POLYGON Z ((0 0 7,0 4 7,4 4 7,4 0 7,0 0 7),(1 1 7,2 1 7,2 2 7,1 1 7))");
    EXPECT_EQ(polygons[0].fields[1], "20");

    // The text in the .dbf itself is CP949.
    DBFHandle dbf = DBFOpen((out + "/road_point.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(std::string(DBFReadStringAttribute(dbf, 0, 0)), CMXEncoding::ToCp949("도로 0"));
    DBFClose(dbf);

    // Read back: the open ring is closed on import, the hole kept as stored, z kept.
    CMXVectorEngine back;
    CMXShape reader;
    Prepare(reader, back);
    ASSERT_EQ(reader.Import(out + "/road_polygon.shp"), 1);
    const std::vector<CMXEntity*> read = EntitiesOf(back, "road_polygon");
    ASSERT_EQ(read.size(), 1u);
    const auto* polygon = static_cast<const CMXPolygon*>(read[0]);
    ASSERT_EQ(polygon->GetRingCount(), 2);
    const std::vector<CMXVertex> outer = VerticesOf(*polygon->GetRing(0));
    ASSERT_EQ(outer.size(), 5u);
    EXPECT_EQ(outer.back().x, 0.0);
    EXPECT_EQ(outer.back().z, 7.0);
    EXPECT_EQ(polygon->GetRing(1)->m_nCount, 4);
    ASSERT_EQ(reader.Import(out + "/road_circle.shp"), 1);
    const std::vector<CMXEntity*> outline = EntitiesOf(back, "road_circle");
    ASSERT_EQ(outline.size(), 1u);
    const std::vector<CMXVertex> ring = VerticesOf(static_cast<const CMXLine*>(outline[0])->m_mxVertices);
    ASSERT_EQ(ring.size(), 121u);
    EXPECT_NEAR(ring.front().x, ring.back().x, 1e-9);
    EXPECT_NEAR(ring.front().y, ring.back().y, 1e-9);
}

TEST_F(ShapeTest, ExportByKindMakesSafeNamesInTheFolderAndARerunReplacesTheFiles)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* evil = AddLayer(dataSet, "../Up/Road", "x");
    CMXSystemLayer* dots = AddLayer(dataSet, "..", "y");
    Add(dataSet, evil, Point(1, 1));
    Add(dataSet, evil, Point(2, 2));
    Add(dataSet, dots, Line({{0, 0, 0}, {1, 1, 0}}));
    const std::string out = Path("Mixed/Case");
    fs::create_directories(out);
    CMXShape shape;
    Prepare(shape, dataSet);
    shape.m_pDBEngine = nullptr;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(shape.ExportByKind(out), 1);
        // Only the file name is lower-cased; the folder keeps its case.
        EXPECT_EQ(InfoOf(out + "/.._up_road_point.shp").nCount, 2) << run;
        EXPECT_EQ(InfoOf(out + "/____line.shp").nCount, 1) << run;
    }
    std::vector<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(m_dir))
        if (entry.is_regular_file())
            made.push_back(fs::relative(entry.path(), m_dir).string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"Mixed/Case/.._up_road_point.shp", "Mixed/Case/.._up_road_point.shx",
                                              "Mixed/Case/____line.shp", "Mixed/Case/____line.shx"}));
}

TEST_F(ShapeTest, SaveKeepsTheOldFilesWhenItFailsAndRefusesOtherLayers)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayer(dataSet, "parcel", "parcel");
    Add(dataSet, layer, Point(1, 1));
    const std::string path = Path("parcel.shp");
    CMXShape shape;
    Prepare(shape, dataSet);
    shape.m_pDBEngine = nullptr;
    ASSERT_EQ(shape.Save(path), 1);
    const std::string before = ReadFile(path);
    Add(dataSet, layer, Point(2, 2));

    // The new files cannot be made: the old ones stay as they were.
    fs::create_directories(Path("parcel.kvsaving.shp"));
    EXPECT_EQ(shape.Save(path), 0);
    EXPECT_EQ(ReadFile(path), before);
    fs::remove(Path("parcel.kvsaving.shp"));

    // Another layer holds entities: nothing is written and the operator is told.
    Add(dataSet, AddLayer(dataSet, "other", "other"), Point(3, 3));
    m_prompts.Shown();
    EXPECT_EQ(shape.Save(path), 0);
    EXPECT_EQ(ReadFile(path), before);
    ASSERT_FALSE(m_prompts.Shown().empty());
    EXPECT_NE(m_prompts.Shown().back().text.find("other"), std::string::npos);
}

TEST_F(ShapeTest, SaveSkipsEntitiesOfAnotherShapeWithTheirRowsAndSaysSoOnce)
{
    ASSERT_EQ(m_engine.CreateTable("parcel", {"ID", "N"}, {"long", "long"}), 1);
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayer(dataSet, "parcel", "parcel");
    for (CMXEntity* entity :
         {static_cast<CMXEntity*>(Point(1, 1)), static_cast<CMXEntity*>(Line({{0, 0, 0}, {1, 0, 0}})),
          static_cast<CMXEntity*>(Line({{0, 0, 0}, {2, 0, 0}})), static_cast<CMXEntity*>(Point(2, 2))}) {
        Add(dataSet, layer, entity);
        ASSERT_EQ(m_engine.InsertRecord("parcel", entity->m_nId,
                                        {std::to_string(entity->m_nId), std::to_string(100 + entity->m_nId)}),
                  1);
    }
    CMXShape shape;
    Prepare(shape, dataSet);
    const std::size_t shownBefore = m_prompts.Shown().size();
    ASSERT_EQ(shape.ExportLayer(Path("parcel.shp")), 1);
    ASSERT_EQ(m_prompts.Shown().size(), shownBefore + 1);
    EXPECT_NE(m_prompts.Shown().back().text.find("2개"), std::string::npos);
    const std::vector<OgrFeature> features = ReadWithOgr(Path("parcel.shp"));
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0].fields[0], "100");
    EXPECT_EQ(features[1].wkt, "POINT (2 2)");
    EXPECT_EQ(features[1].fields[0], "103");
}

TEST_F(ShapeTest, ImportNamesTheLayerByTheFileAndKeepsRecordNumbersAsIds)
{
    const std::string path = Path("road-center.shp");
    WriteShapefile(path, SHPT_ARCZ, {{{{0, 0, 1}, {1, 0, 2}}, {{5, 5, 3}, {6, 6, 4}}}, {}, {{{7, 7, 0}, {8, 8, 0}}}});
    CMXVectorEngine dataSet;
    CMXShape shape;
    Prepare(shape, dataSet);
    ASSERT_EQ(shape.Import(path), 1);
    ASSERT_NE(dataSet.FindUserLayerByName("road_center"), nullptr);
    const std::vector<CMXEntity*> entities = EntitiesOf(dataSet, "road_center");
    ASSERT_EQ(entities.size(), 2u);
    // A two-part arc is one line through both parts; the null record keeps its number.
    const std::vector<CMXVertex> first = VerticesOf(static_cast<CMXLine*>(entities[0])->m_mxVertices);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[2].x, 5.0);
    EXPECT_EQ(first[3].z, 4.0);
    EXPECT_EQ(entities[0]->m_nId, 0);
    EXPECT_EQ(entities[1]->m_nId, 2);
}

TEST_F(ShapeTest, ImportRefusesMultipointFilesWithTheBareNameAndChangesNothing)
{
    const std::string path = Path("wells.shp");
    WriteShapefile(path, SHPT_MULTIPOINT, {{{{1, 1, 0}, {2, 2, 0}}}});
    CMXVectorEngine dataSet;
    CMXShape shape;
    Prepare(shape, dataSet);
    EXPECT_EQ(shape.Import(path), 0);
    ASSERT_FALSE(m_prompts.Shown().empty());
    EXPECT_EQ(m_prompts.Shown().back().text, "Multi Point 타입의 Shape 파일(wells.shp)은 지원하지 않습니다.");
    EXPECT_EQ(dataSet.m_mxUserLayerList.GetCount(), 0);
    EXPECT_EQ(shape.Import(Path("missing.shp")), 0);
}

TEST_F(ShapeTest, ImportPutsTheDbaseRowsIntoTheDataSetsTable)
{
    const std::string path = Path("river.shp");
    WriteShapefile(path, SHPT_POINT, {{{{1, 1, 0}}}, {}, {{{3, 3, 0}}}});
    DBFHandle dbf = DBFCreateEx(Path("river.dbf").c_str(), "LDID/121");
    DBFAddField(dbf, CMXEncoding::ToCp949("이름").c_str(), FTString, 20, 0);
    DBFAddField(dbf, "LEN", FTDouble, 12, 2);
    for (int i = 0; i < 3; ++i) {
        DBFWriteStringAttribute(dbf, i, 0, CMXEncoding::ToCp949("강 " + std::to_string(i)).c_str());
        DBFWriteDoubleAttribute(dbf, i, 1, i + 0.5);
    }
    DBFClose(dbf);
    CMXVectorEngine dataSet;
    dataSet.m_nNextEntityId = 10;
    CMXShape shape;
    Prepare(shape, dataSet);
    ASSERT_EQ(shape.Import(path), 1);
    const std::vector<CMXEntity*> entities = EntitiesOf(dataSet, "river");
    ASSERT_EQ(entities.size(), 2u);
    ASSERT_EQ(m_engine.TableExists("river"), 1);
    // Row n of the file belongs to shape n: the third record's row goes with the second entity.
    std::int16_t nFound = 0;
    EXPECT_EQ(m_engine.GetValueByName(nFound, "river", entities[1]->m_nId, "이름"), "강 2");
    EXPECT_EQ(m_engine.GetValueByName(nFound, "river", entities[0]->m_nId, "이름"), "강 0");
}

namespace {

// Moves every point by (1000, 2000, 1); refuses points left of x = 0.
class FakeTransformation : public ITransformation
{
public:
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HRESULT SetParameterDialog() override { return S_OK; }
    HRESULT SetParameter(int, int, double, double, double, double, double, std::int32_t, int, int, double, double,
                         double, double, double, std::int32_t, double, double, double, double, double, double, double,
                         std::int32_t, std::int32_t, int) override
    {
        return S_OK;
    }
    HRESULT Transformation2D(double x, double y, double* ox, double* oy) override
    {
        *ox = x + 1000;
        *oy = y + 2000;
        return x < 0 ? E_POINTER : S_OK;
    }
    HRESULT Transformation3D(double x, double y, double z, double* ox, double* oy, double* oz) override
    {
        *oz = z + 1;
        return Transformation2D(x, y, ox, oy);
    }
    HRESULT TransTypeInfo(int*, int*, int*, int*) override { return S_OK; }
    HRESULT SetParam(int, int, double, double, double, double, double, std::int32_t, int, int, double, double, double,
                     double, double, std::int32_t, double, double, double, double, double, double, double, std::int32_t,
                     std::int32_t, int, int, int, double, double, double, const double*, const double*, const double*,
                     std::int64_t, const double*, std::int64_t) override
    {
        return S_OK;
    }
};

} // namespace

TEST_F(ShapeTest, TransformFileConvertsEveryTypeAndReportsRefusedPoints)
{
    fs::create_directories(Path("out"));
    struct Case
    {
        const char* file;
        int nType;
        std::vector<std::vector<std::vector<CMXVertex>>> shapes;
        int nRefused;
        std::vector<std::string> wkt;
    };
    const Case cases[] = {
        {"p.shp", SHPT_POINTZ, {{{{1, 2, 3}}}, {{{-1, 2, 3}}}}, 1, {"POINT Z (1001 2002 4)", ""}},
        {"a.shp",
         SHPT_ARC,
         {{{{0, 0, 0}, {1, 0, 0}}, {{2, 2, 0}, {3, 3, 0}}}},
         0,
         {"LINESTRING (1000 2000,1001 2000,1002 2002,1003 2003)"}},
        {"g.shp",
         SHPT_POLYGON,
         {{{{0, 0, 0}, {0, 4, 0}, {4, 4, 0}}}, {}},
         0,
         {"POLYGON ((1000 2000,1000 2004,1004 2004,1000 2000))", ""}},
        {"m.shp", SHPT_MULTIPOINT, {{{{0, 0, 0}, {1, 1, 0}}}}, 0, {""}},
    };
    FakeTransformation transformation;
    for (const Case& c : cases) {
        WriteShapefile(Path(c.file), c.nType, c.shapes);
        CMXShape shape;
        shape.m_strOutputFolder = Path("out");
        // A second run replaces the output of the first.
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(shape.TransformFile(Path(c.file), &transformation), 1) << c.file;
            EXPECT_EQ(shape.GetRefusedPointCount(), c.nRefused) << c.file;
        }
        const ShapeInfo info = InfoOf(Path(std::string("out/") + c.file));
        EXPECT_EQ(info.nType, c.nType) << c.file;
        EXPECT_EQ(info.nCount, static_cast<int>(c.shapes.size())) << c.file;
        // Each record keeps its place (a null shape where none could be made).
        std::vector<std::string> wkt;
        SHPHandle h = SHPOpen(Path(std::string("out/") + c.file).c_str(), "rb");
        ASSERT_NE(h, nullptr);
        for (int i = 0; i < info.nCount; ++i) {
            SHPObject* object = SHPReadObject(h, i);
            const bool bNull = !object || object->nSHPType == SHPT_NULL;
            SHPDestroyObject(object);
            wkt.push_back(bNull ? "" : "shape");
        }
        SHPClose(h);
        std::vector<std::string> expectedKinds;
        for (const std::string& w : c.wkt)
            expectedKinds.push_back(w.empty() ? "" : "shape");
        EXPECT_EQ(wkt, expectedKinds) << c.file;
        const std::vector<OgrFeature> features = ReadWithOgr(Path(std::string("out/") + c.file));
        for (std::size_t i = 0; i < features.size() && i < c.wkt.size(); ++i) {
            if (!c.wkt[i].empty()) {
                EXPECT_EQ(features[i].wkt, c.wkt[i]) << c.file;
            }
        }
    }
    ASSERT_FALSE(m_prompts.Shown().empty());
    EXPECT_NE(m_prompts.Shown().front().text.find("1개"), std::string::npos);
}

TEST(ShapeProgress, LargeCountsStepOncePerDivisor)
{
    struct Case
    {
        int nItems, nDivisor, nRange;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{32767, 1, 32767}, Case{32768, 2, 16384}, Case{100000, 4, 25000}}) {
        CMXShapeProgress progress;
        progress.Start("x", c.nItems);
        EXPECT_EQ(progress.Divisor(), c.nDivisor) << c.nItems;
        EXPECT_EQ(progress.Range(), c.nRange) << c.nItems;
    }
}

TEST(ShapeNames, TableNamesDropOnlyAnExactKindSuffix)
{
    EXPECT_EQ(CMXShape::TableNameOf("/out/road_line.dbf"), "road");
    EXPECT_EQ(CMXShape::TableNameOf("/out/road_lines.dbf"), "road_lines");
    EXPECT_EQ(CMXShape::TableNameOf("/data/parcel.dbf"), "parcel");
    EXPECT_EQ(CMXShape::TableNameOf("/out/a_Point.shp"), "a_Point");
}

TEST_F(ShapeTest, FolderOfShapefilesIsWrittenAsOneZrmMapWithTheirRowsUnderTheNewIds)
{
    const auto writeDbf = [&](const std::string& name, const std::vector<std::string>& values) {
        DBFHandle dbf = DBFCreateEx(Path(name).c_str(), "LDID/121");
        DBFAddField(dbf, "NAME", FTString, 20, 0);
        for (std::size_t i = 0; i < values.size(); ++i)
            DBFWriteStringAttribute(dbf, static_cast<int>(i), 0, values[i].c_str());
        DBFClose(dbf);
    };
    WriteShapefile(Path("river.shp"), SHPT_POINT, {{{{1, 1, 0}}}, {{{3, 3, 0}}}});
    writeDbf("river.dbf", {"r0", "r1"});
    WriteShapefile(Path("road.shp"), SHPT_ARC, {{{{0, 0, 0}, {5, 0, 0}}}});
    writeDbf("road.dbf", {"main"});

    CMXMapFileSet set;
    CMXDBEngineArray engines;
    ASSERT_EQ(set.ImportShapeFolder(m_dir.string(), &engines), 1);
    ASSERT_EQ(engines.GetSize(), 2);
    const std::string out = Path("one.zrm");
    const int result = set.WriteAsOneZrm(out, &engines, 2);
    for (int i = 0; i < engines.GetSize(); ++i)
        delete engines.GetAt(i);
    ASSERT_EQ(result, 1);

    CMXVectorEngine readBack;
    CMXDBEngine readEngine;
    readEngine.m_nKind = MX_DBKIND_ZRA;
    CMXImportExportZRM reader;
    reader.m_pVectorEngine = &readBack;
    reader.m_pDBEngine = &readEngine;
    ASSERT_TRUE(reader.ReadZrm(out));
    EXPECT_EQ(readBack.GetEntityCount(), 3);
    // The shapefiles are read in name order: river's two points, then road's line.
    std::int16_t nFound = 0;
    EXPECT_EQ(readBack.FindEntityById(1)->GetType(), MX_ENTITY_POINT);
    EXPECT_EQ(readBack.FindEntityById(2)->GetType(), MX_ENTITY_LINE);
    EXPECT_EQ(readEngine.GetValueByName(nFound, "RIVER", 1, "NAME").substr(0, 2), "r1");
    EXPECT_EQ(readEngine.GetValueByName(nFound, "ROAD", 2, "NAME").substr(0, 4), "main");
}
