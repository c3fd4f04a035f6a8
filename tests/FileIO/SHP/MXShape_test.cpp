#include "../../TempFolderTest.h"
#include "OgrShapefileFixture.h"

#include "Coordal/ITransformation.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "FileIO/SHP/MXShape.h"
#include "FileIO/SHP/MXShapeProgress.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/MXZrmSaveCheck.h"
#include "Platform/Encoding.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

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

// Reads a ZRM text map (with its .zra) into the data set, its tables into the engine.
bool ReadZrmMap(const std::string& path, CMXVectorEngine& dataSet, CMXDBEngine& engine)
{
    engine.m_nKind = MX_DBKIND_ZRA;
    CMXImportExportZRM reader;
    reader.m_pVectorEngine = &dataSet;
    reader.m_pDBEngine = &engine;
    return reader.ReadZrm(path);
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

    // GDAL's driver: rounding, shape n with row n, the entity id first and the table's
    // id field left out, Korean text.
    std::vector<std::string> names;
    const std::vector<OgrFeature> points = ReadWithOgr(out + "/road_point.shp", &names);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "이름", "CODE", "AREA"}));
    EXPECT_EQ(points[0].wkt, "POINT (1.235 2.0)");
    EXPECT_EQ(points[0].fields[0], "0");
    EXPECT_EQ(points[0].fields[1], "도로 0");
    EXPECT_EQ(points[0].fields[2], "0");
    EXPECT_DOUBLE_EQ(std::stod(points[0].fields[3]), 1.25);
    // An entity without a row keeps its id and an empty row beside its shape.
    EXPECT_EQ(points[1].wkt, "POINT (-3 -4)");
    EXPECT_EQ(points[1].fields[0], "4");
    EXPECT_FALSE(points[1].set[1] || points[1].set[2] || points[1].set[3]);
    EXPECT_EQ(unpaired->m_nId, 4);
    const std::vector<OgrFeature> lines = ReadWithOgr(out + "/road_line.shp");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].wkt, "LINESTRING (0 0,10 0)");
    EXPECT_EQ(lines[0].fields[1], "도로 1");
    const std::vector<OgrFeature> polygons = ReadWithOgr(out + "/road_polygon.shp");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].wkt, "POLYGON Z ((0 0 7,0 4 7,4 4 7,4 0 7,0 0 7),(1 1 7,2 1 7,2 2 7,1 1 7))");
    EXPECT_EQ(polygons[0].fields[2], "20");

    // The text in the .dbf itself is CP949, and its .cpg says so.
    DBFHandle dbf = DBFOpen((out + "/road_point.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(std::string(DBFReadStringAttribute(dbf, 0, 1)), CMXEncoding::ToCp949("도로 0"));
    DBFClose(dbf);
    EXPECT_EQ(ReadFile(out + "/road_point.cpg"), "949\n");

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
    EXPECT_EQ(made, (std::vector<std::string>{"Mixed/Case/.._up_road_point.cpg", "Mixed/Case/.._up_road_point.dbf",
                                              "Mixed/Case/.._up_road_point.shp", "Mixed/Case/.._up_road_point.shx",
                                              "Mixed/Case/____line.cpg", "Mixed/Case/____line.dbf",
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

    // Another layer holds entities: it goes beside the map's file, and the operator is
    // told where.
    Add(dataSet, AddLayer(dataSet, "other", "other"), Point(3, 3));
    EXPECT_EQ(shape.Save(path), 1);
    EXPECT_EQ(InfoOf(Path("other.shp")).nCount, 1);
    ASSERT_FALSE(m_prompts.Shown().empty());
    EXPECT_NE(m_prompts.Shown().back().text.find("other.shp"), std::string::npos);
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
    // Asked before any file is written: Cancel leaves none.
    m_prompts.Push(MXPromptAnswer::Cancel);
    EXPECT_EQ(shape.ExportLayer(Path("parcel.shp")), 0);
    EXPECT_FALSE(fs::exists(Path("parcel.shp")));
    EXPECT_FALSE(fs::exists(Path("parcel.dbf")));
    ASSERT_FALSE(m_prompts.Shown().empty());
    EXPECT_EQ(m_prompts.Shown().back().buttons, MXPromptButtons::OkCancel);
    EXPECT_NE(m_prompts.Shown().back().text.find("2개는 셰이프와 속성을 저장하지 않습니다."), std::string::npos)
        << m_prompts.Shown().back().text;
    const std::size_t shownBefore = m_prompts.Shown().size();
    ASSERT_EQ(shape.ExportLayer(Path("parcel.shp")), 1);
    ASSERT_EQ(m_prompts.Shown().size(), shownBefore + 1);
    EXPECT_NE(m_prompts.Shown().back().text.find("2개"), std::string::npos);
    const std::vector<OgrFeature> features = ReadWithOgr(Path("parcel.shp"));
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0].fields[0], "0");
    EXPECT_EQ(features[0].fields[1], "100");
    EXPECT_EQ(features[1].wkt, "POINT (2 2)");
    EXPECT_EQ(features[1].fields[0], "3");
    EXPECT_EQ(features[1].fields[1], "103");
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
    ASSERT_EQ(entities.size(), 3u);
    // A two-part arc is a line per part, with no segment between them; the null record
    // keeps its number and the further part takes the id after every record's.
    const std::vector<CMXVertex> first = VerticesOf(static_cast<CMXLine*>(entities[0])->m_mxVertices);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].z, 2.0);
    EXPECT_EQ(entities[0]->m_nId, 0);
    EXPECT_EQ(entities[1]->m_nId, 2);
    const std::vector<CMXVertex> second = VerticesOf(static_cast<CMXLine*>(entities[2])->m_mxVertices);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].x, 5.0);
    EXPECT_EQ(second[1].z, 4.0);
    EXPECT_EQ(entities[2]->m_nId, 3);
    EXPECT_EQ(dataSet.m_nNextEntityId, 4u);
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

// Whole numbers come in with every digit, however wide (never clamped to 64 bits); a row
// with a number wider than any table field is not stored, and the operator is told which
// record and why, once. The other rows and the entities stay.
TEST_F(ShapeTest, ImportKeepsEveryDigitOfWholeNumbersOrNamesTheRowsItCannotHold)
{
    const std::string path = Path("parcel.shp");
    WriteShapefile(path, SHPT_POINT, {{{{1, 1, 0}}}, {{{2, 2, 0}}}, {{{3, 3, 0}}}, {{{4, 4, 0}}}});
    DBFHandle dbf = DBFCreateEx(Path("parcel.dbf").c_str(), "LDID/121");
    ASSERT_GE(DBFAddField(dbf, "BIG", FTDouble, 40, 0), 0);
    ASSERT_GE(DBFAddField(dbf, "NAME", FTString, 10, 0), 0);
    const std::string tooWide(33, '7');
    const std::vector<std::string> numbers = {"1234567890", "-918273645546372819", "12345678901234567890", tooWide};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(DBFWriteAttributeDirectly(dbf, i, 0, std::string(numbers[static_cast<std::size_t>(i)]).data()));
        DBFWriteStringAttribute(dbf, i, 1, ("p" + std::to_string(i)).c_str());
    }
    DBFClose(dbf);
    CMXVectorEngine dataSet;
    CMXShape shape;
    Prepare(shape, dataSet);
    m_prompts.Clear();
    ASSERT_EQ(shape.Import(path), 1);
    const std::vector<CMXEntity*> entities = EntitiesOf(dataSet, "parcel");
    ASSERT_EQ(entities.size(), 4u) << "a refused row keeps its entity";
    std::int16_t nFound = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_engine.GetValueByName(nFound, "parcel", entities[i]->m_nId, "BIG"), numbers[i]) << i;
        EXPECT_EQ(m_engine.GetValueByName(nFound, "parcel", entities[i]->m_nId, "NAME"), "p" + std::to_string(i));
    }
    EXPECT_EQ(m_engine.GetValueByName(nFound, "parcel", entities[3]->m_nId, "NAME"), "")
        << "no part of the refused row is stored";
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    const std::string& told = m_prompts.Shown().back().text;
    EXPECT_NE(told.find("parcel.dbf"), std::string::npos) << told;
    EXPECT_NE(told.find("1개 (레코드 4)"), std::string::npos) << told;
    EXPECT_NE(told.find("'BIG'"), std::string::npos) << told;
    EXPECT_NE(told.find("33바이트"), std::string::npos) << told;
}

// A table read from a .dbf keeps the file's widths when written back; a value the operator
// made longer than its field widens the field instead of being cut, and the other rows
// keep their values.
TEST_F(ShapeTest, AValueEditedLongerThanItsFieldWidensTheFieldInsteadOfBeingCut)
{
    const std::string path = Path("river.shp");
    WriteShapefile(path, SHPT_POINT, {{{{1, 1, 0}}}, {{{2, 2, 0}}}});
    DBFHandle dbf = DBFCreateEx(Path("river.dbf").c_str(), "LDID/121");
    DBFAddField(dbf, "NAME", FTString, 6, 0);
    DBFAddField(dbf, "CODE", FTInteger, 3, 0);
    for (int i = 0; i < 2; ++i) {
        DBFWriteStringAttribute(dbf, i, 0, ("r" + std::to_string(i)).c_str());
        DBFWriteIntegerAttribute(dbf, i, 1, 7 + i);
    }
    DBFClose(dbf);
    CMXVectorEngine dataSet;
    CMXShape reader;
    Prepare(reader, dataSet);
    ASSERT_EQ(reader.Import(path), 1);
    const std::vector<CMXEntity*> entities = EntitiesOf(dataSet, "river");
    ASSERT_EQ(entities.size(), 2u);
    const std::string longer = "강 하류 제2 구간";
    ASSERT_EQ(m_engine.UpdateValue("river", "NAME", longer, entities[1]->m_nId), 1);
    ASSERT_EQ(m_engine.UpdateValue("river", "CODE", "123456", entities[1]->m_nId), 1);

    CMXShape writer;
    Prepare(writer, dataSet);
    ASSERT_EQ(writer.ExportLayer(Path("out.shp")), 1);
    const std::vector<OgrFeature> features = ReadWithOgr(Path("out.shp"));
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0].fields, (std::vector<std::string>{"0", "r0", "7"}));
    EXPECT_EQ(features[1].fields, (std::vector<std::string>{"1", longer, "123456"}));
}

// A file written by another GIS with a field of its own named ID: the table keeps the
// entity ids under ID and the file's values under the first free ID_<n>, and says so.
TEST_F(ShapeTest, ImportKeepsTheFilesOwnIdBesideTheEntityIdsAndSaysSo)
{
    const std::string path = Path("wells.shp");
    {
        GDALAllRegister();
        GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
        GDALDatasetH dataset = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(dataset, nullptr);
        OGRLayerH layer = GDALDatasetCreateLayer(dataset, "wells", nullptr, wkbPoint, nullptr);
        for (const auto& [name, type] : {std::pair{"id", OFTInteger}, {"ID_1", OFTString}, {"NAME", OFTString}}) {
            OGRFieldDefnH field = OGR_Fld_Create(name, type);
            ASSERT_EQ(OGR_L_CreateField(layer, field, TRUE), OGRERR_NONE);
            OGR_Fld_Destroy(field);
        }
        for (int i = 0; i < 2; ++i) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGR_F_SetFieldInteger(feature, 0, 700 + i);
            OGR_F_SetFieldString(feature, 1, ("k" + std::to_string(i)).c_str());
            OGR_F_SetFieldString(feature, 2, ("well " + std::to_string(i)).c_str());
            OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
            OGR_G_SetPoint_2D(point, 0, i, i);
            OGR_F_SetGeometryDirectly(feature, point);
            ASSERT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
            OGR_F_Destroy(feature);
        }
        GDALClose(dataset);
    }
    CMXVectorEngine dataSet;
    dataSet.m_nNextEntityId = 10;
    CMXShape shape;
    Prepare(shape, dataSet);
    ASSERT_EQ(shape.Import(path), 1);
    const std::vector<CMXEntity*> entities = EntitiesOf(dataSet, "wells");
    ASSERT_EQ(entities.size(), 2u);
    const auto names = m_engine.GetFieldNames("wells");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(*names, (MXStringArray{"ID", "ID_2", "ID_1", "NAME"}));
    for (int i = 0; i < 2; ++i) {
        std::int16_t nFound = 0;
        const int nId = entities[static_cast<std::size_t>(i)]->m_nId;
        EXPECT_EQ(m_engine.GetValueByName(nFound, "wells", nId, "ID"), std::to_string(nId));
        EXPECT_EQ(m_engine.GetValueByName(nFound, "wells", nId, "ID_2"), std::to_string(700 + i));
        EXPECT_EQ(m_engine.GetValueByName(nFound, "wells", nId, "ID_1"), "k" + std::to_string(i));
    }
    ASSERT_FALSE(m_prompts.Shown().empty());
    EXPECT_NE(m_prompts.Shown().back().text.find("테이블 wells: 필드 id은(는) ID_2(으)로 가져왔습니다."),
              std::string::npos)
        << m_prompts.Shown().back().text;
}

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
         {"MULTILINESTRING ((1000 2000,1001 2000),(1002 2002,1003 2003))"}},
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

    // An index whose header claims far more than the file holds is refused before shapelib
    // reads what it claims: nothing is written, and the operator is told why.
    WriteShapefile(Path("claims.shp"), SHPT_POINT, {{{{1, 2, 0}}}});
    {
        std::fstream shx(Path("claims.shx"), std::ios::binary | std::ios::in | std::ios::out);
        shx.seekp(24);
        shx.write("\x2f\xff\xff\xff", 4);
    }
    CMXShape shape;
    shape.m_strOutputFolder = Path("out");
    const std::size_t shownBefore = m_prompts.Shown().size();
    EXPECT_EQ(shape.TransformFile(Path("claims.shp"), &transformation), 0);
    EXPECT_FALSE(fs::exists(Path("out/claims.shp")));
    ASSERT_EQ(m_prompts.Shown().size(), shownBefore + 1);
    EXPECT_NE(m_prompts.Shown().back().text.find("색인 파일(claims.shx)의 머리부는"), std::string::npos)
        << m_prompts.Shown().back().text;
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
    ASSERT_TRUE(ReadZrmMap(out, readBack, readEngine));
    EXPECT_EQ(readBack.GetEntityCount(), 3);
    // The shapefiles are read in name order: river's two points, then road's line.
    std::int16_t nFound = 0;
    EXPECT_EQ(readBack.FindEntityById(1)->GetType(), MX_ENTITY_POINT);
    EXPECT_EQ(readBack.FindEntityById(2)->GetType(), MX_ENTITY_LINE);
    EXPECT_EQ(readEngine.GetValueByName(nFound, "RIVER", 1, "NAME").substr(0, 2), "r1");
    EXPECT_EQ(readEngine.GetValueByName(nFound, "ROAD", 2, "NAME").substr(0, 4), "main");
}

// A .dbf in the code page the declaration names (a .cpg text, or "LDID/<n>"), with a
// field CODE and a field 이름, one record per value.
void WriteDbf(const std::string& path, const char* declaration, const std::string& encoding,
              const std::vector<std::string>& names)
{
    DBFHandle dbf = DBFCreateEx(path.c_str(), declaration);
    ASSERT_NE(dbf, nullptr);
    const auto encode = [&](const std::string& utf8) {
        return encoding == "UTF-8" ? utf8 : CMXEncoding::ToCp949(utf8);
    };
    DBFAddField(dbf, "CODE", FTInteger, 6, 0);
    DBFAddField(dbf, encode("이름").c_str(), FTString, 30, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        DBFWriteIntegerAttribute(dbf, static_cast<int>(i), 0, static_cast<int>(100 + i));
        DBFWriteStringAttribute(dbf, static_cast<int>(i), 1, encode(names[i]).c_str());
    }
    DBFClose(dbf);
}

// The engine a shapefile data set has: its own .dbf as a dBase store.
void UseDbaseStore(CMXDBEngine& engine, const std::string& dbfPath)
{
    engine.m_nKind = MX_DBKIND_DBASE;
    engine.m_strDriver = MX_DRIVER_DBASE;
    engine.m_strPath = dbfPath;
}

std::string RawString(const std::string& dbfPath, int nRecord, int nField)
{
    DBFHandle dbf = DBFOpen(dbfPath.c_str(), "rb");
    if (!dbf)
        return "<none>";
    const char* text = DBFReadStringAttribute(dbf, nRecord, nField);
    const std::string value = text ? text : "";
    DBFClose(dbf);
    return value;
}

// A field's bytes as the file holds them, blanks kept.
std::string RawField(const std::string& dbfPath, int nRecord, int nField)
{
    DBFHandle dbf = DBFOpen(dbfPath.c_str(), "rb");
    if (!dbf)
        return "<none>";
    const char* tuple = nField < DBFGetFieldCount(dbf) ? DBFReadTuple(dbf, nRecord) : nullptr;
    const std::string value =
        tuple ? std::string(tuple + dbf->panFieldOffset[nField], static_cast<std::size_t>(dbf->panFieldSize[nField]))
              : "<none>";
    DBFClose(dbf);
    return value;
}

// Text in a .dbf follows the .cpg, else the language-driver byte, else CP949, through
// both ways a shapefile's rows are read: the dBase store of a shapefile data set and
// the import into another data set's table. A value written back keeps the file's code.
TEST_F(ShapeTest, AttributeTextFollowsTheCpgOrTheLanguageDriver)
{
    struct Case
    {
        const char* name;
        const char* declaration;
        const char* encoding;
    };
    const Case cases[] = {{"utf8", "UTF-8", "UTF-8"},   {"cp949", "CP949", "CP949"},   {"number", "949", "CP949"},
                          {"euckr", "EUC-KR", "CP949"}, {"ldid", "LDID/121", "CP949"}, {"ansi", "LDID/87", "CP949"},
                          {"none", "LDID/0", "CP949"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shp = Path(std::string(c.name) + ".shp");
        const std::string dbf = Path(std::string(c.name) + ".dbf");
        WriteShapefile(shp, SHPT_POINT, {{{{1, 1, 0}}}, {{{2, 2, 0}}}});
        WriteDbf(dbf, c.declaration, c.encoding, {"서울 한강", "부산"});

        CMXDBEngine store;
        UseDbaseStore(store, dbf);
        EXPECT_EQ(*store.GetFieldNames(dbf), (MXStringArray{"CODE", "이름"}));
        std::int16_t nFound = 0;
        EXPECT_EQ(store.GetValueByName(nFound, dbf, 0, "이름"), "서울 한강");
        ASSERT_EQ(store.UpdateValue(dbf, "이름", "대구 수성", 1), 1);
        const std::string written =
            std::string(c.encoding) == "UTF-8" ? "대구 수성" : CMXEncoding::ToCp949("대구 수성");
        EXPECT_EQ(RawString(dbf, 1, 1), written);

        CMXVectorEngine dataSet;
        dataSet.m_nNextEntityId = 7;
        CMXShape shape;
        Prepare(shape, dataSet);
        ASSERT_EQ(shape.Import(shp), 1);
        const std::vector<CMXEntity*> entities = EntitiesOf(dataSet, c.name);
        ASSERT_EQ(entities.size(), 2u);
        EXPECT_EQ(m_engine.GetValueByName(nFound, c.name, entities[0]->m_nId, "이름"), "서울 한강");
        EXPECT_EQ(m_engine.GetValueByName(nFound, c.name, entities[1]->m_nId, "이름"), "대구 수성");
    }
    EXPECT_TRUE(m_prompts.Shown().empty());
}

// A Date column reads as "YYYY-MM-DD" through the store, the import into a table and
// the batch import of a folder, with no message per value; the store writes it back.
TEST_F(ShapeTest, DateFieldsReadAsIsoDatesEverywhereAndWriteBack)
{
    fs::create_directories(Path("batch"));
    const std::string shp = Path("batch/bridge.shp");
    const std::string dbf = Path("batch/bridge.dbf");
    WriteShapefile(shp, SHPT_POINT, {{{{1, 1, 0}}}, {{{2, 2, 0}}}});
    DBFHandle h = DBFCreateEx(dbf.c_str(), "UTF-8");
    DBFAddField(h, "NAME", FTString, 10, 0);
    DBFAddNativeFieldType(h, "BUILT", 'D', 8, 0);
    DBFWriteStringAttribute(h, 0, 0, "a");
    DBFWriteAttributeDirectly(h, 0, 1, const_cast<char*>("20240131"));
    DBFWriteStringAttribute(h, 1, 0, "b");
    DBFWriteNULLAttribute(h, 1, 1);
    DBFClose(h);

    CMXDBEngine store;
    UseDbaseStore(store, dbf);
    EXPECT_EQ(store.GetFieldType(dbf, "BUILT"), "string");
    EXPECT_EQ(*store.GetRecordValues(dbf, 0, 2), (MXStringArray{"a", "2024-01-31"}));
    EXPECT_EQ(*store.GetRecordValues(dbf, 1, 2), (MXStringArray{"b", ""}));
    ASSERT_EQ(store.UpdateValue(dbf, "BUILT", "2025-02-03", 1), 1);
    EXPECT_EQ(RawString(dbf, 1, 1), "20250203");
    EXPECT_EQ(store.UpdateValue(dbf, "BUILT", "next week", 1), 0) << "no date: refused, the value stays";
    EXPECT_EQ(RawString(dbf, 1, 1), "20250203");

    CMXVectorEngine dataSet;
    CMXShape shape;
    Prepare(shape, dataSet);
    ASSERT_EQ(shape.Import(shp), 1);
    std::int16_t nFound = 0;
    EXPECT_EQ(m_engine.GetValueByName(nFound, "bridge", EntitiesOf(dataSet, "bridge")[0]->m_nId, "BUILT"),
              "2024-01-31");

    CMXMapFileSet set;
    CMXDBEngineArray engines;
    ASSERT_EQ(set.ImportShapeFolder(Path("batch"), &engines), 1);
    const std::string out = Path("bridge.zrm");
    const int result = set.WriteAsOneZrm(out, &engines, 2);
    for (int i = 0; i < engines.GetSize(); ++i)
        delete engines.GetAt(i);
    ASSERT_EQ(result, 1);
    CMXVectorEngine readBack;
    CMXDBEngine readEngine;
    ASSERT_TRUE(ReadZrmMap(out, readBack, readEngine));
    EXPECT_EQ(readEngine.GetValueByName(nFound, "BRIDGE", 0, "BUILT").substr(0, 10), "2024-01-31");
    EXPECT_EQ(readEngine.GetValueByName(nFound, "BRIDGE", 1, "BUILT").substr(0, 10), "2025-02-03");
    EXPECT_TRUE(m_prompts.Shown().empty());
}

// A shapefile data set keeps every entity's UFID and row through a save and a reopen,
// also after a deletion, an addition and a multi-part line whose further part shares its
// record's row. The records follow the entities' ids and an id no entity holds leaves
// no record: reopened, the entities' ids are their record numbers. GDAL reads the saved
// set as the live entities.
TEST_F(ShapeTest, SaveAndReopenKeepIdsUfidsAndRowsOfAShapefileDataSet)
{
    const std::string shp = Path("road.shp");
    const std::string dbf = Path("road.dbf");
    WriteShapefile(shp, SHPT_ARC,
                   {{{{0, 0, 0}, {1, 0, 0}}, {{5, 5, 0}, {6, 6, 0}}},
                    {{{0, 1, 0}, {1, 1, 0}}},
                    {{{0, 2, 0}, {1, 2, 0}}},
                    {{{0, 3, 0}, {1, 3, 0}}}});
    DBFHandle h = DBFCreateEx(dbf.c_str(), "UTF-8");
    DBFAddField(h, "UFID", FTString, 20, 0);
    DBFAddField(h, "NAME", FTString, 20, 0);
    for (int i = 0; i < 4; ++i) {
        DBFWriteStringAttribute(h, i, 0, ("U" + std::to_string(i)).c_str());
        DBFWriteStringAttribute(h, i, 1, ("도로 " + std::to_string(i)).c_str());
    }
    DBFClose(h);

    CMXVectorEngine dataSet;
    dataSet.m_pszFilePath = shp;
    CMXDBEngine store;
    UseDbaseStore(store, dbf);
    CMXShape reader;
    Prepare(reader, dataSet);
    reader.m_pDBEngine = &store;
    ASSERT_EQ(reader.Import(shp), 1);
    std::int16_t nFound = 0;
    // The further part of record 0 took id 4 and reads record 0's row.
    EXPECT_EQ(store.GetValueByName(nFound, dbf, 4, "NAME"), "도로 0");
    CMXEntity* removed = dataSet.FindEntityById(2);
    ASSERT_NE(removed, nullptr);
    ASSERT_EQ(dataSet.RemoveEntity(removed), 1);
    MXDestroyEntity(removed);
    ASSERT_EQ(store.DeleteRecord(dbf, 2), 1);
    CMXEntity* added = Add(dataSet, dataSet.FindSystemLayerByName("road"), Line({{0, 9, 0}, {1, 9, 0}}));
    ASSERT_EQ(added->m_nId, 5);
    ASSERT_EQ(store.InsertEmptyRecord(dbf, 5), 1);
    ASSERT_EQ(store.UpdateValue(dbf, "NAME", "새 도로", 5), 1);

    std::map<int, std::pair<std::string, std::string>> before;
    for (CMXEntity* entity : EntitiesOf(dataSet, "road"))
        before[entity->m_nId] = {store.GetValueByName(nFound, dbf, entity->m_nId, "UFID"),
                                 store.GetValueByName(nFound, dbf, entity->m_nId, "NAME")};
    ASSERT_EQ(before.size(), 5u);

    for (const std::string& target : {shp, Path("copy.shp")}) {
        SCOPED_TRACE(target);
        CMXShape writer;
        Prepare(writer, dataSet);
        writer.m_pDBEngine = &store;
        ASSERT_EQ(writer.Save(target), 1);
        // Entity 3 moved up into the deleted entity's record, the added one after it: the
        // writer tells where it put each row, and the store bound to the file written (its
        // own at once, as a save binds it) reads them there.
        const std::map<int, int> written{{3, 2}, {4, 0}, {5, 3}};
        EXPECT_EQ(store.m_writtenDbaseRecords, written);
        if (target == shp) {
            ASSERT_TRUE(store.BindDbaseFile(dbf));
            EXPECT_EQ(store.m_dbaseSharedRecords, written);
        }

        CMXVectorEngine reopened;
        CMXDBEngine reopenedStore;
        const std::string targetDbf = target.substr(0, target.size() - 3) + "dbf";
        UseDbaseStore(reopenedStore, targetDbf);
        CMXShape again;
        Prepare(again, reopened);
        again.m_pDBEngine = &reopenedStore;
        ASSERT_EQ(again.Import(target), 1);
        std::map<int, std::pair<std::string, std::string>> after;
        for (CMXEntity* entity : EntitiesOf(reopened, fs::path(target).stem().string()))
            after[entity->m_nId] = {reopenedStore.GetValueByName(nFound, targetDbf, entity->m_nId, "UFID"),
                                    reopenedStore.GetValueByName(nFound, targetDbf, entity->m_nId, "NAME")};
        // The two-part record is one record again: its further part comes back with an
        // id after every record's (4), every other entity with its record number.
        const std::map<int, std::pair<std::string, std::string>> expected = {
            {0, before[0]}, {1, before[1]}, {2, before[3]}, {3, before[5]}, {4, before[4]}};
        EXPECT_EQ(after, expected);
        const std::vector<OgrFeature> features = ReadWithOgr(target);
        ASSERT_EQ(features.size(), 4u);
        EXPECT_EQ(features[0].wkt, "MULTILINESTRING ((0 0,1 0),(5 5,6 6))");
    }
}

void Truncate(const std::string& path, std::uintmax_t nBytesOff)
{
    fs::resize_file(path, fs::file_size(path) - nBytesOff);
}

// Writes the shape type of the record (counted from 0) as the .shx places it.
void SetRecordType(const std::string& shpPath, int nRecord, int nType)
{
    std::ifstream shx(shpPath.substr(0, shpPath.size() - 1) + "x", std::ios::binary);
    shx.seekg(100 + 8 * nRecord);
    unsigned char offset[4] = {};
    shx.read(reinterpret_cast<char*>(offset), 4);
    const long nAt = 2L * ((offset[0] << 24) | (offset[1] << 16) | (offset[2] << 8) | offset[3]);
    std::fstream shp(shpPath, std::ios::binary | std::ios::in | std::ios::out);
    shp.seekp(nAt + 8);
    const char type[4] = {static_cast<char>(nType & 0xFF), static_cast<char>((nType >> 8) & 0xFF), 0, 0};
    shp.write(type, 4);
}

// Damaged files: what can be read is read and the operator is told how many records
// were lost and why; a file of which nothing can be read is refused and leaves the data
// set as it was. Coordinates that are no usable numbers refuse their record.
TEST_F(ShapeTest, DamagedFilesAreReadInPartWithAMessageOrRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<std::vector<CMXVertex>>> fourPoints = {
        {{{1, 1, 0}}}, {{{2, 2, 0}}}, {{{3, 3, 0}}}, {{{4, 4, 0}}}};
    struct Case
    {
        const char* name;
        std::function<void(const std::string& shp)> damage;
        int nResult;
        std::size_t nEntities;
        std::vector<std::string> told; // parts of the one message
    };
    const Case cases[] = {
        {"cut_shp",
         [](const std::string& shp) { Truncate(shp, 10); },
         1,
         3,
         {"레코드 4개 중 1개를 읽지 못했습니다", "레코드 4"}},
        {"cut_shx",
         [](const std::string& shp) { Truncate(shp.substr(0, shp.size() - 1) + "x", 4); },
         0,
         0,
         {"잘렸거나 손상되었습니다"}},
        {"no_shx",
         [](const std::string& shp) { fs::remove(shp.substr(0, shp.size() - 1) + "x"); },
         0,
         0,
         {"색인 파일(.shx)이 없습니다"}},
        // A header claiming far more than the .shx holds is refused before shapelib reads it.
        {"shx_claims_more",
         [](const std::string& shp) {
             std::fstream shx(shp.substr(0, shp.size() - 1) + "x", std::ios::binary | std::ios::in | std::ios::out);
             shx.seekp(24);
             shx.write("\x7f\xff\xff\xff", 4);
         },
         0,
         0,
         {"색인 파일(shx_claims_more.shx)의 머리부는 4294967294바이트", "파일은 132바이트"}},
        {"cut_dbf",
         [](const std::string& shp) {
             WriteDbf(shp.substr(0, shp.size() - 3) + "dbf", "UTF-8", "UTF-8", {"a", "b", "c", "d"});
             Truncate(shp.substr(0, shp.size() - 3) + "dbf", 50);
         },
         1,
         4,
         {"잘렸습니다", "4개 중 2개만"}},
        {"short_dbf",
         [](const std::string& shp) {
             WriteDbf(shp.substr(0, shp.size() - 3) + "dbf", "UTF-8", "UTF-8", {"a", "b", "c"});
         },
         1,
         4,
         {"1개 적습니다", "레코드 4부터"}},
        // A record of a type the format does not have is damaged, not a record without
        // geometry; one of a type no entity holds (a point with a measure) is not read either.
        {"type_99",
         [](const std::string& shp) { SetRecordType(shp, 1, 99); },
         1,
         3,
         {"레코드 2: 도형 종류 99은(는) 셰이프 파일의 도형 종류가 아닙니다"}},
        {"type_point_m",
         [](const std::string& shp) { SetRecordType(shp, 3, 21); },
         1,
         3,
         {"레코드 4: 도형 종류 21의 레코드는 지도에 읽을 수 없습니다"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shp = Path(std::string(c.name) + ".shp");
        WriteShapefile(shp, SHPT_POINT, fourPoints);
        c.damage(shp);
        CMXVectorEngine dataSet;
        CMXShape shape;
        Prepare(shape, dataSet);
        const std::size_t shownBefore = m_prompts.Shown().size();
        EXPECT_EQ(shape.Import(shp), c.nResult);
        EXPECT_EQ(EntitiesOf(dataSet, c.name).size(), c.nEntities);
        ASSERT_EQ(m_prompts.Shown().size(), shownBefore + 1);
        const std::string& text = m_prompts.Shown().back().text;
        EXPECT_NE(text.find(shp), std::string::npos) << text;
        for (const std::string& part : c.told)
            EXPECT_NE(text.find(part), std::string::npos) << text;
        // A record left out is what a save over the file would lose: the map is read in part.
        if (c.nResult == 1) {
            EXPECT_EQ(dataSet.ReadInPart(shp).empty(), c.nEntities == 4);
        }
    }

    // Records whose coordinates are no usable numbers are refused by number; the others read.
    const std::string bad = Path("bad.shp");
    WriteShapefile(bad, SHPT_POINTZ,
                   {{{{nan, 1, 0}}}, {{{1, inf, 0}}}, {{{1e300, 1, 0}}}, {{{1, 1, 2e12}}}, {{{5, 6, 7}}}});
    CMXVectorEngine dataSet;
    CMXShape shape;
    Prepare(shape, dataSet);
    ASSERT_EQ(shape.Import(bad), 1);
    const std::vector<CMXEntity*> kept = EntitiesOf(dataSet, "bad");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->m_nId, 4);
    EXPECT_NE(m_prompts.Shown().back().text.find("4개를 읽지 않았습니다 (레코드 1, 2, 3, 4)"), std::string::npos)
        << m_prompts.Shown().back().text;
    // Nothing usable at all: refused, no layer made.
    const std::string allBad = Path("all_bad.shp");
    WriteShapefile(allBad, SHPT_POINT, {{{{nan, 1, 0}}}});
    EXPECT_EQ(shape.Import(allBad), 0);
    EXPECT_EQ(dataSet.FindUserLayerByName("all_bad"), nullptr);
}

// The 152-byte shapefile of one polygon record without parts or points, which GDAL
// reads as a valid file, reads as a file without entities (it once read past the part
// list).
TEST_F(ShapeTest, AnEmptyPolygonRecordReadsAsNoEntity)
{
    // The header, then one record: type 5, a zero box, 0 parts, 0 points.
    const auto bigEndian = [](std::string& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    };
    const auto littleEndian = [](std::string& out, std::uint32_t v) {
        for (int shift = 0; shift <= 24; shift += 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    };
    const auto header = [&](std::uint32_t nBytes) {
        std::string out;
        bigEndian(out, 9994);
        out.append(20, '\0');
        bigEndian(out, nBytes / 2);
        littleEndian(out, 1000);
        littleEndian(out, 5);
        out.append(64, '\0');
        return out;
    };
    std::string shpBytes = header(152);
    bigEndian(shpBytes, 1);
    bigEndian(shpBytes, 22);
    littleEndian(shpBytes, 5);
    shpBytes.append(32, '\0');
    littleEndian(shpBytes, 0);
    littleEndian(shpBytes, 0);
    std::string shxBytes = header(108);
    bigEndian(shxBytes, 50);
    bigEndian(shxBytes, 22);
    const std::string shp = Path("empty_polygon.shp");
    std::ofstream(shp, std::ios::binary) << shpBytes;
    std::ofstream(Path("empty_polygon.shx"), std::ios::binary) << shxBytes;
    ASSERT_EQ(fs::file_size(shp), 152u);
    GDALAllRegister();
    GDALDatasetH ds = GDALOpenEx(shp.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(OGR_L_GetFeatureCount(GDALDatasetGetLayer(ds, 0), 1), 1);
    GDALClose(ds);

    CMXVectorEngine dataSet;
    CMXShape shape;
    Prepare(shape, dataSet);
    EXPECT_EQ(shape.Import(shp), 1);
    EXPECT_TRUE(EntitiesOf(dataSet, "empty_polygon").empty());
    EXPECT_TRUE(m_prompts.Shown().empty());
}

// Exports as other GIS read them: one .dbf record per shape with the entity id, texts
// with their string, height and angle, layers without a table too; the .prj names the
// map's coordinate system and the .cpg the code page of the text.
TEST_F(ShapeTest, ExportsGiveGdalOneRecordPerShapeWithIdTextAndCoordinateSystem)
{
    OGRSpatialReferenceH epsg5186 = OSRNewSpatialReference(nullptr);
    ASSERT_EQ(OSRImportFromEPSG(epsg5186, 5186), OGRERR_NONE);
    OGRSpatialReferenceH reference = OSRClone(epsg5186);
    OSRMorphToESRI(reference);
    char* esri = nullptr;
    OSRExportToWkt(reference, &esri);
    CMXVectorEngine dataSet;
    dataSet.m_strCoordinateSystem = esri;
    CPLFree(esri);

    auto* style = new CMXTextStyle;
    style->m_dHeight = 2.5;
    dataSet.AddTextStyle(style);
    CMXSystemLayer* label = AddLayer(dataSet, "label", "label");
    for (const char* word : {"한강", "남산"}) {
        auto* text = new CMXText;
        text->m_vtInsertion = CMXVertex(10, 20, 0);
        text->SetText(word);
        text->m_nAngle = 30;
        text->m_nTextStyleId = style->m_nTextStyleId;
        Add(dataSet, label, text);
    }
    CMXSystemLayer* curves = AddLayer(dataSet, "curve", "curve");
    auto* circle = new CMXCircle;
    circle->m_vtCentre = CMXVertex(0, 0, 0);
    circle->m_dRadius = 3;
    Add(dataSet, curves, circle);
    auto* arc = new CMXArc;
    arc->m_vtCentre = CMXVertex(0, 0, 0);
    arc->m_dRadiusX = arc->m_dRadiusY = 4;
    arc->m_nEndAngle = 90;
    ASSERT_EQ(arc->GetType(), MX_ENTITY_ARC);
    Add(dataSet, curves, arc);
    CMXSystemLayer* plain = AddLayer(dataSet, "plain", "plain");
    Add(dataSet, plain, Point(1, 2));
    Add(dataSet, plain, Point(3, 4));

    for (const bool bEngine : {true, false}) {
        SCOPED_TRACE(bEngine);
        const std::string out = Path(bEngine ? "with_engine" : "without_engine");
        fs::create_directories(out);
        CMXShape shape;
        Prepare(shape, dataSet);
        if (!bEngine)
            shape.m_pDBEngine = nullptr;
        ASSERT_EQ(shape.ExportByKind(out), 1);
        struct Expected
        {
            const char* file;
            std::vector<std::string> ids;
        };
        for (const Expected& e : {Expected{"label_text.shp", {"0", "1"}}, Expected{"curve_circle.shp", {"2"}},
                                  Expected{"curve_arc.shp", {"3"}}, Expected{"plain_point.shp", {"4", "5"}}}) {
            SCOPED_TRACE(e.file);
            std::vector<std::string> names;
            const std::vector<OgrFeature> features = ReadWithOgr(out + "/" + e.file, &names);
            ASSERT_EQ(features.size(), e.ids.size());
            ASSERT_FALSE(names.empty());
            EXPECT_EQ(names[0], "ID");
            for (std::size_t i = 0; i < features.size(); ++i)
                EXPECT_EQ(features[i].fields[0], e.ids[i]);
            GDALDatasetH ds = GDALOpenEx((out + "/" + e.file).c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
            ASSERT_NE(ds, nullptr);
            OGRSpatialReferenceH read = OGR_L_GetSpatialRef(GDALDatasetGetLayer(ds, 0));
            ASSERT_NE(read, nullptr);
            const char* criteria[] = {"CRITERION=EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS",
                                      "IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES", nullptr};
            EXPECT_TRUE(OSRIsSameEx(read, epsg5186, criteria));
            GDALClose(ds);
        }
        std::vector<std::string> names;
        const std::vector<OgrFeature> texts = ReadWithOgr(out + "/label_text.shp", &names);
        EXPECT_EQ(names, (std::vector<std::string>{"ID", "TEXT", "HEIGHT", "ANGLE"}));
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1].fields[1], "남산");
        EXPECT_DOUBLE_EQ(std::stod(texts[1].fields[2]), 2.5);
        EXPECT_EQ(texts[1].fields[3], "30");
    }

    // The first layer alone, a text layer, exported to one file.
    CMXVectorEngine labels;
    labels.m_strCoordinateSystem = dataSet.m_strCoordinateSystem;
    auto* onlyStyle = new CMXTextStyle;
    onlyStyle->m_dHeight = 1;
    labels.AddTextStyle(onlyStyle);
    CMXSystemLayer* only = AddLayer(labels, "only", "only");
    auto* text = new CMXText;
    text->m_nTextStyleId = onlyStyle->m_nTextStyleId;
    text->m_vtInsertion = CMXVertex(1, 1, 0);
    text->SetText("글자");
    Add(labels, only, text);
    CMXShape shape;
    Prepare(shape, labels);
    ASSERT_EQ(shape.ExportLayer(Path("only.shp")), 1);
    const std::vector<OgrFeature> one = ReadWithOgr(Path("only.shp"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].fields[1], "글자");
    EXPECT_EQ(ReadFile(Path("only.cpg")), "949\n");
    EXPECT_FALSE(ReadFile(Path("only.prj")).empty());
    OSRDestroySpatialReference(reference);
    OSRDestroySpatialReference(epsg5186);
}

// A .dbf that cannot be opened for writing (a read-only medium, another user's file)
// is read all the same: nothing of a read opens it for writing.
TEST_F(ShapeTest, AReadOnlyDbfIsRead)
{
    const std::string shp = Path("locked.shp");
    const std::string dbf = Path("locked.dbf");
    WriteShapefile(shp, SHPT_POINT, {{{{1, 1, 0}}}});
    WriteDbf(dbf, "UTF-8", "UTF-8", {"잠김"});
    fs::permissions(dbf, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    // Permission bits do not bind the superuser: the reads then run as another user.
    const auto readAll = [&]() {
        CMXDBEngine store;
        UseDbaseStore(store, dbf);
        std::int16_t nFound = 0;
        CMXVectorEngine dataSet;
        CMXShape shape;
        Prepare(shape, dataSet);
        const bool bImported =
            shape.Import(shp) == 1 &&
            m_engine.GetValueByName(nFound, "locked", EntitiesOf(dataSet, "locked")[0]->m_nId, "이름") == "잠김";
        return bImported && store.GetValueByName(nFound, dbf, 0, "이름") == "잠김" &&
               store.UpdateValue(dbf, "이름", "바뀜", 0) == 0;
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(readAll());
        return;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && readAll();
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Importing a shapefile into a map opened from another shapefile leaves that map's .dbf
// exactly as it is until something is saved: the imported rows wait beside it in a
// table of their own, and an export writes both layers' rows. A map opened from a
// drawing keeps the imported rows the same way.
TEST_F(ShapeTest, ImportIntoAShapefileMapNeverRewritesItsDbfAndKeepsTheImportedRows)
{
    const std::string roadShp = Path("road.shp");
    const std::string roadDbf = Path("road.dbf");
    WriteShapefile(roadShp, SHPT_ARC, {{{{0, 0, 0}, {1, 0, 0}}}, {{{0, 1, 0}, {1, 1, 0}}}});
    DBFHandle h = DBFCreateEx(roadDbf.c_str(), "UTF-8");
    DBFAddField(h, "NAME", FTString, 20, 0);
    for (int i = 0; i < 2; ++i)
        DBFWriteStringAttribute(h, i, 0, ("도로 " + std::to_string(i)).c_str());
    DBFClose(h);
    const std::string riverShp = Path("river.shp");
    WriteShapefile(riverShp, SHPT_POINT, {{{{5, 5, 0}}}, {{{6, 6, 0}}}, {{{7, 7, 0}}}});
    h = DBFCreateEx(Path("river.dbf").c_str(), "UTF-8");
    DBFAddField(h, "이름", FTString, 20, 0);
    DBFAddField(h, "LEN", FTDouble, 14, 4);
    for (int i = 0; i < 3; ++i) {
        DBFWriteStringAttribute(h, i, 0, ("강 " + std::to_string(i)).c_str());
        DBFWriteDoubleAttribute(h, i, 1, 123456.7891 + i);
    }
    DBFClose(h);
    const std::string roadBytes = ReadFile(roadDbf);
    const std::string riverBytes = ReadFile(Path("river.dbf"));

    CMXVectorEngine dataSet;
    dataSet.m_pszFilePath = roadShp;
    CMXDBEngine store;
    UseDbaseStore(store, roadDbf);
    for (const std::string& path : {roadShp, riverShp, riverShp}) {
        CMXShape reader;
        Prepare(reader, dataSet);
        reader.m_pDBEngine = &store;
        ASSERT_EQ(reader.Import(path), 1);
    }
    EXPECT_EQ(ReadFile(roadDbf), roadBytes);
    EXPECT_EQ(ReadFile(Path("river.dbf")), riverBytes);
    EXPECT_EQ(*store.GetFieldNames(roadDbf), (MXStringArray{"NAME"}));
    const std::vector<CMXEntity*> rivers = EntitiesOf(dataSet, "river");
    ASSERT_EQ(rivers.size(), 6u);
    std::int16_t nFound = 0;
    EXPECT_EQ(store.GetValueByName(nFound, "river", rivers[4]->m_nId, "이름"), "강 1");
    // Every digit of the file's reals is kept.
    EXPECT_NEAR(std::stod(store.GetValueByName(nFound, "river", rivers[5]->m_nId, "LEN")), 123458.7891, 1e-9);
    EXPECT_EQ(store.GetValueByName(nFound, roadDbf, 1, "NAME"), "도로 1");

    const std::string out = Path("out");
    fs::create_directories(out);
    CMXShape writer;
    Prepare(writer, dataSet);
    writer.m_pDBEngine = &store;
    ASSERT_EQ(writer.ExportByKind(out), 1);
    std::vector<std::string> roadFields;
    const std::vector<OgrFeature> roads = ReadWithOgr(out + "/road_line.shp", &roadFields);
    ASSERT_EQ(roads.size(), 2u);
    EXPECT_EQ(roadFields.back(), "NAME");
    EXPECT_EQ(roads[1].fields.back(), "도로 1");
    std::vector<std::string> riverFields;
    const std::vector<OgrFeature> riverRows = ReadWithOgr(out + "/river_point.shp", &riverFields);
    ASSERT_EQ(riverRows.size(), 6u);
    ASSERT_GE(riverFields.size(), 2u);
    EXPECT_EQ(riverFields[riverFields.size() - 2], "이름");
    EXPECT_EQ(riverRows[2].fields[riverFields.size() - 2], "강 2");
    EXPECT_NEAR(std::stod(riverRows[2].fields.back()), 123458.7891, 1e-3);
    EXPECT_EQ(ReadFile(roadDbf), roadBytes);

    // A map opened from a drawing has no store of its own: one in memory takes the rows.
    CMXVectorEngine drawing;
    drawing.m_pszFilePath = Path("map.dxf");
    CMXDBEngineArray engines;
    ASSERT_EQ(drawing.ImportShapefile(riverShp, &engines), 1);
    ASSERT_EQ(engines.GetSize(), 1);
    std::unique_ptr<CMXDBEngine> kept(engines.GetAt(0));
    const std::vector<CMXEntity*> drawn = EntitiesOf(drawing, "river");
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(kept->GetValueByName(nFound, "river", drawn[2]->m_nId, "이름"), "강 2");
    EXPECT_EQ(ReadFile(Path("river.dbf")), riverBytes);
}

// A shapefile holds one layer: the layers imported into a map opened from a shapefile
// keep their rows in memory until Save, which writes each beside the map's file with
// its rows. A file of that name the operator already has is replaced only when they
// say so; saying no saves nothing.
TEST_F(ShapeTest, SaveOfAShapefileMapWritesEveryImportedLayerBesideItWithItsRows)
{
    fs::create_directories(m_dir / "a");
    fs::create_directories(m_dir / "b");
    const auto writeSet = [](const std::string& stem, int nType, const std::vector<CMXVertex>& at,
                             const std::string& prefix) {
        std::vector<std::vector<std::vector<CMXVertex>>> shapes;
        for (const CMXVertex& v : at)
            shapes.push_back(nType == SHPT_POINT ? std::vector<std::vector<CMXVertex>>{{v}}
                                                 : std::vector<std::vector<CMXVertex>>{{v, {v.x + 1, v.y, 0}}});
        WriteShapefile(stem + ".shp", nType, shapes);
        DBFHandle h = DBFCreateEx((stem + ".dbf").c_str(), "UTF-8");
        DBFAddField(h, "이름", FTString, 20, 0);
        DBFAddField(h, "LEN", FTDouble, 14, 4);
        for (std::size_t i = 0; i < at.size(); ++i) {
            DBFWriteStringAttribute(h, static_cast<int>(i), 0, (prefix + std::to_string(i)).c_str());
            DBFWriteDoubleAttribute(h, static_cast<int>(i), 1, 1000.125 + static_cast<double>(i));
        }
        DBFClose(h);
    };
    const std::string road = Path("a/road");
    writeSet(road, SHPT_ARC, {{0, 0, 0}, {0, 1, 0}}, "도로 ");
    writeSet(Path("a/river"), SHPT_POINT, {{5, 5, 0}, {6, 6, 0}, {7, 7, 0}}, "강 ");
    writeSet(Path("b/lake"), SHPT_POINT, {{9, 9, 0}}, "호수 ");
    // Another file of the map's own name.
    writeSet(Path("b/road"), SHPT_ARC, {{3, 3, 0}}, "딴길 ");
    std::map<std::string, std::string> bytes;
    const auto files = [&] {
        std::map<std::string, std::string> now;
        for (const char* name : {"a/road", "a/river", "b/lake", "b/road"})
            for (const char* ext : {".shp", ".shx", ".dbf"})
                now[std::string(name) + ext] = ReadFile(Path(std::string(name) + ext));
        return now;
    };
    bytes = files();

    CMXVectorEngine dataSet;
    dataSet.m_pszFilePath = road + ".shp";
    CMXDBEngine store;
    UseDbaseStore(store, road + ".dbf");
    for (const std::string& path : {road + ".shp", Path("a/river.shp"), Path("b/lake.shp"), Path("b/road.shp")}) {
        CMXShape reader;
        Prepare(reader, dataSet);
        reader.m_pDBEngine = &store;
        ASSERT_EQ(reader.Import(path), 1);
    }
    EXPECT_EQ(files(), bytes);
    EXPECT_EQ(EntitiesOf(dataSet, "road").size(), 2u);
    EXPECT_EQ(EntitiesOf(dataSet, "road_2").size(), 1u);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("road_2"), std::string::npos);
    m_prompts.Clear();
    const auto save = [&](const std::string& path) {
        CMXShape writer;
        Prepare(writer, dataSet);
        writer.m_pDBEngine = &store;
        return writer.Save(path);
    };

    // river.shp beside the map is the operator's: kept when they say no, and then
    // nothing at all is written.
    m_prompts.Push(MXPromptAnswer::No);
    EXPECT_EQ(save(road + ".shp"), 0);
    EXPECT_EQ(files(), bytes);
    EXPECT_FALSE(fs::exists(Path("a/lake.shp")));
    ASSERT_GE(m_prompts.Shown().size(), 2u);
    EXPECT_EQ(m_prompts.Shown()[0].buttons, MXPromptButtons::YesNo);
    EXPECT_NE(m_prompts.Shown()[0].text.find("river.shp"), std::string::npos);

    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Yes);
    ASSERT_EQ(save(road + ".shp"), 1);
    EXPECT_EQ(ReadFile(Path("b/lake.dbf")), bytes["b/lake.dbf"]);
    ASSERT_EQ(m_prompts.Shown().size(), 2u);
    EXPECT_NE(m_prompts.Shown()[1].text.find("lake.shp"), std::string::npos);
    const auto check = [&](const std::string& folder) {
        SCOPED_TRACE(folder);
        std::vector<std::string> roadFields;
        const std::vector<OgrFeature> roads = ReadWithOgr(folder + "/road.shp", &roadFields);
        ASSERT_EQ(roads.size(), 2u);
        EXPECT_EQ(roads[1].wkt, "LINESTRING (0 1,1 1)");
        EXPECT_EQ(roads[1].fields[roadFields.size() - 2], "도로 1");
        for (const auto& [name, expected] : std::vector<std::pair<std::string, std::vector<std::string>>>{
                 {"river", {"강 0", "강 1", "강 2"}}, {"lake", {"호수 0"}}, {"road_2", {"딴길 0"}}}) {
            std::vector<std::string> fields;
            const std::vector<OgrFeature> features = ReadWithOgr(folder + "/" + name + ".shp", &fields);
            ASSERT_EQ(features.size(), expected.size()) << name;
            ASSERT_GE(fields.size(), 2u);
            EXPECT_EQ(fields[fields.size() - 2], "이름");
            EXPECT_EQ(fields.back(), "LEN");
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(features[i].fields[fields.size() - 2], expected[i]);
                EXPECT_NEAR(std::stod(features[i].fields.back()), 1000.125 + static_cast<double>(i), 1e-6);
            }
        }
    };
    check(Path("a"));

    // A later save replaces what the earlier one wrote without asking; Save As writes
    // every layer beside its new path.
    m_prompts.Clear();
    ASSERT_EQ(save(road + ".shp"), 1);
    EXPECT_TRUE(m_prompts.Shown().empty());
    fs::create_directories(m_dir / "c");
    CMXShape exporter;
    Prepare(exporter, dataSet);
    exporter.m_pDBEngine = &store;
    ASSERT_EQ(exporter.ExportLayer(Path("c/road.shp")), 1);
    check(Path("c"));
}

// Gives the .dbf's header room after its fields, as Visual FoxPro's 263-byte backlink
// does: the records move down, the header length says where they begin.
void PadDbfHeader(const std::string& path, int nPadding)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_GT(bytes.size(), 32u);
    const int nHeader = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    bytes.insert(static_cast<std::size_t>(nHeader), static_cast<std::size_t>(nPadding), '\0');
    const int nPadded = nHeader + nPadding;
    bytes[8] = static_cast<char>(nPadded & 0xFF);
    bytes[9] = static_cast<char>(nPadded >> 8);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the shape type both headers declare (byte 32 of the .shp and of the .shx).
void SetDeclaredType(const std::string& shpPath, int nType)
{
    for (const std::string& path : {shpPath, shpPath.substr(0, shpPath.size() - 3) + "shx"}) {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(32);
        file.put(static_cast<char>(nType));
    }
}

// A .dbf whose header has room after its fields saves like any other, its rows beside
// their shapes; a file whose header declares another type than its records are of is
// converted with those records as null shapes, told, not stopped on.
TEST_F(ShapeTest, PaddedDbfHeadersSaveAndRecordsOfAnotherTypeAreSkippedWithAMessage)
{
    const std::string shp = Path("road.shp");
    const std::string dbf = Path("road.dbf");
    WriteShapefile(shp, SHPT_ARC, {{{{0, 0, 0}, {1, 0, 0}}}, {{{0, 1, 0}, {1, 1, 0}}}, {{{0, 2, 0}, {1, 2, 0}}}});
    DBFHandle h = DBFCreateEx(dbf.c_str(), "UTF-8");
    DBFAddField(h, "NAME", FTString, 20, 0);
    DBFAddField(h, "LEN", FTDouble, 12, 3);
    for (int i = 0; i < 3; ++i) {
        DBFWriteStringAttribute(h, i, 0, ("도로 " + std::to_string(i)).c_str());
        DBFWriteDoubleAttribute(h, i, 1, i + 0.125);
    }
    DBFClose(h);
    PadDbfHeader(dbf, 263);
    ASSERT_EQ(ReadWithOgr(shp).size(), 3u);

    CMXVectorEngine dataSet;
    dataSet.m_pszFilePath = shp;
    CMXDBEngine store;
    UseDbaseStore(store, dbf);
    CMXShape reader;
    Prepare(reader, dataSet);
    reader.m_pDBEngine = &store;
    ASSERT_EQ(reader.Import(shp), 1);
    CMXEntity* removed = dataSet.FindEntityById(1);
    ASSERT_NE(removed, nullptr);
    ASSERT_EQ(dataSet.RemoveEntity(removed), 1);
    MXDestroyEntity(removed);
    ASSERT_EQ(store.DeleteRecord(dbf, 1), 1);
    for (const std::string& target : {Path("copy.shp"), shp}) {
        SCOPED_TRACE(target);
        CMXShape writer;
        Prepare(writer, dataSet);
        writer.m_pDBEngine = &store;
        ASSERT_EQ(writer.Save(target), 1);
        std::vector<std::string> names;
        const std::vector<OgrFeature> rows = ReadWithOgr(target, &names);
        EXPECT_EQ(names, (std::vector<std::string>{"NAME", "LEN"}));
        std::vector<std::string> kept;
        for (const OgrFeature& row : rows)
            if (!row.wkt.empty())
                kept.push_back(row.fields[0] + "|" + row.fields[1]);
        EXPECT_EQ(kept, (std::vector<std::string>{"도로 0|0.125", "도로 2|2.125"}));
    }

    WriteShapefile(Path("mixed.shp"), SHPT_POINT, {{{{1, 2, 0}}}, {{{3, 4, 0}}}});
    SetDeclaredType(Path("mixed.shp"), SHPT_ARC);
    fs::create_directories(Path("out"));
    m_prompts.Clear();
    FakeTransformation transformation;
    CMXShape shape;
    shape.m_strOutputFolder = Path("out");
    ASSERT_EQ(shape.TransformFile(Path("mixed.shp"), &transformation), 1);
    EXPECT_EQ(InfoOf(Path("out/mixed.shp")).nCount, 2);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("다른 형식의 레코드 2개"), std::string::npos);
}

// What other GIS read back from an export of a map opened from a shapefile is what the
// map had: a multi-part line is one record of its parts, the operator's own id column
// keeps its values (no entity numbers in its place), a date field stays a date field.
TEST_F(ShapeTest, ExportsKeepMultiPartRecordsTheOwnIdColumnAndDates)
{
    const std::string shp = Path("road.shp");
    WriteShapefile(shp, SHPT_ARC, {{{{0, 0, 0}, {1, 0, 0}}, {{5, 5, 0}, {6, 6, 0}}}, {{{0, 1, 0}, {1, 1, 0}}}});
    DBFHandle h = DBFCreateEx(Path("road.dbf").c_str(), "UTF-8");
    DBFAddField(h, "id", FTInteger, 6, 0);
    DBFAddNativeFieldType(h, "DAY", 'D', 8, 0);
    DBFAddField(h, "NAME", FTString, 20, 0);
    for (int i = 0; i < 2; ++i) {
        DBFWriteIntegerAttribute(h, i, 0, 101 + i);
        DBFWriteAttributeDirectly(h, i, 1, const_cast<char*>(i == 0 ? "20240517" : "19991231"));
        DBFWriteStringAttribute(h, i, 2, ("도로 " + std::to_string(i)).c_str());
    }
    DBFClose(h);
    CMXVectorEngine dataSet;
    dataSet.m_pszFilePath = shp;
    CMXDBEngine store;
    UseDbaseStore(store, Path("road.dbf"));
    CMXShape reader;
    Prepare(reader, dataSet);
    reader.m_pDBEngine = &store;
    ASSERT_EQ(reader.Import(shp), 1);
    ASSERT_EQ(EntitiesOf(dataSet, "road").size(), 3u);

    fs::create_directories(Path("out"));
    for (const std::string& target : {Path("out/road_line.shp"), Path("layer.shp")}) {
        SCOPED_TRACE(target);
        CMXShape writer;
        Prepare(writer, dataSet);
        writer.m_pDBEngine = &store;
        ASSERT_EQ(target == Path("layer.shp") ? writer.ExportLayer(target) : writer.ExportByKind(Path("out")), 1);
        std::vector<std::string> names;
        const std::vector<OgrFeature> features = ReadWithOgr(target, &names);
        EXPECT_EQ(names, (std::vector<std::string>{"id", "DAY", "NAME"}));
        ASSERT_EQ(features.size(), 2u);
        EXPECT_EQ(features[0].wkt, "MULTILINESTRING ((0 0,1 0),(5 5,6 6))");
        EXPECT_EQ(features[0].fields, (std::vector<std::string>{"101", "2024/05/17", "도로 0"}));
        EXPECT_EQ(features[1].fields, (std::vector<std::string>{"102", "1999/12/31", "도로 1"}));
        GDALDatasetH ds = GDALOpenEx(target.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        ASSERT_NE(ds, nullptr);
        OGRFeatureDefnH defn = OGR_L_GetLayerDefn(GDALDatasetGetLayer(ds, 0));
        EXPECT_EQ(OGR_Fld_GetType(OGR_FD_GetFieldDefn(defn, 1)), OFTDate);
        GDALClose(ds);
    }
}

// An export of a shapefile map copies the fields of its .dbf whose bytes already are what
// the export writes, and converts every other one as before: text with leading blanks,
// numbers with leading zeros or in another notation, a date that is none, a deleted row,
// and a field added to the table after the import (wider than an export field), whose
// values come from the store. GDAL reads the same values for copied and converted fields.
TEST_F(ShapeTest, ExportsCopyTheFieldsThatStandAndConvertTheOthers)
{
    const std::string shp = Path("road.shp");
    const std::string dbf = Path("road.dbf");
    WriteShapefile(shp, SHPT_ARC,
                   {{{{0, 0, 0}, {1, 0, 0}}},
                    {{{0, 1, 0}, {1, 1, 0}}},
                    {{{0, 2, 0}, {1, 2, 0}}},
                    {{{0, 3, 0}, {1, 3, 0}}},
                    {{{0, 4, 0}, {1, 4, 0}}}});
    struct Row
    {
        std::string name; // UTF-8; written in CP949
        const char* code;
        const char* width;
        const char* day;
        bool bDeleted;
    };
    const Row rows[] = {{"중앙로", "    12", "    4.50", "20240517", false},
                        {"  lead", "000012", " 4.5    ", "20241399", false},
                        {"x", "    -0", "   1.5e1", "20240517", false},
                        {"gone", "     9", "    9.00", "20240517", true},
                        {"시청길 2", "    -7", "   -1.25", "19991231", false}};
    DBFHandle h = DBFCreateEx(dbf.c_str(), "LDID/121");
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "NAME", FTString, 20, 0);
    DBFAddField(h, "CODE", FTInteger, 6, 0);
    DBFAddField(h, "WIDTH", FTDouble, 8, 2);
    DBFAddNativeFieldType(h, "DAY", 'D', 8, 0);
    for (int i = 0; i < 5; ++i) {
        const Row& row = rows[i];
        DBFWriteStringAttribute(h, i, 0, CMXEncoding::ToCp949(row.name).c_str());
        DBFWriteAttributeDirectly(h, i, 1, const_cast<char*>(row.code));
        DBFWriteAttributeDirectly(h, i, 2, const_cast<char*>(row.width));
        DBFWriteAttributeDirectly(h, i, 3, const_cast<char*>(row.day));
        if (row.bDeleted)
            DBFMarkRecordDeleted(h, i, 1);
    }
    DBFClose(h);

    CMXVectorEngine dataSet;
    dataSet.m_pszFilePath = shp;
    CMXDBEngine store;
    UseDbaseStore(store, dbf);
    CMXShape reader;
    Prepare(reader, dataSet);
    reader.m_pDBEngine = &store;
    ASSERT_EQ(reader.Import(shp), 1);
    ASSERT_EQ(EntitiesOf(dataSet, "road").size(), 5u);
    ASSERT_EQ(store.AddField(dbf, "NOTE", "string"), 1);
    ASSERT_EQ(store.UpdateValue(dbf, "NOTE", "비고", 4), 1);

    // A day the calendar lacks (2024-13-99) that the file holds is kept as it holds it:
    // only a value given to a store is refused for it.
    const std::vector<std::vector<std::string>> expected = {{"0", "중앙로", "12", "4.50", "2024/05/17", ""},
                                                            {"1", "lead", "12", "4.50", "2024/13/99", ""},
                                                            {"2", "x", "0", "15.00", "2024/05/17", ""},
                                                            {"3", "", "", "", "", ""},
                                                            {"4", "시청길 2", "-7", "-1.25", "1999/12/31", "비고"}};
    fs::create_directories(Path("out"));
    for (const std::string& target : {Path("out/road_line.shp"), Path("layer.shp")}) {
        SCOPED_TRACE(target);
        CMXShape writer;
        Prepare(writer, dataSet);
        writer.m_pDBEngine = &store;
        ASSERT_EQ(target == Path("layer.shp") ? writer.ExportLayer(target) : writer.ExportByKind(Path("out")), 1);
        std::vector<std::string> names;
        const std::vector<OgrFeature> features = ReadWithOgr(target, &names);
        EXPECT_EQ(names, (std::vector<std::string>{"ID", "NAME", "CODE", "WIDTH", "DAY", "NOTE"}));
        ASSERT_EQ(features.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(features[i].fields, expected[i]) << "row " << i;
        // GDAL reads loosely; the bytes show the fields that did not stand were rewritten.
        const std::string written = target.substr(0, target.size() - 3) + "dbf";
        EXPECT_EQ(RawField(written, 1, 1), "lead                ");
        EXPECT_EQ(RawField(written, 1, 2), "    12");
        EXPECT_EQ(RawField(written, 1, 3), "    4.50");
        EXPECT_EQ(RawField(written, 2, 2), "     0");
        EXPECT_EQ(RawField(written, 2, 3), "   15.00");
        EXPECT_EQ(RawField(written, 4, 1), CMXEncoding::ToCp949("시청길 2") + std::string(12, ' '));
    }
    EXPECT_TRUE(m_prompts.Shown().empty());
}

// A logical field of a .dbf (other GIS write them; GDAL reads them as booleans) stays a
// logical field in a table read into a map, written beside it or exported by kind; a
// ZRM map, which has no such field, names it, with the names it upper-cases, first.
TEST_F(ShapeTest, LogicalFieldsStayLogicalAndAZrmMapNamesWhatItCannotHold)
{
    const std::string shp = Path("gate.shp");
    WriteShapefile(shp, SHPT_POINT, {{{{1, 1, 0}}}, {{{2, 2, 0}}}, {{{3, 3, 0}}}});
    DBFHandle h = DBFCreateEx(Path("gate.dbf").c_str(), "UTF-8");
    DBFAddField(h, "Open", FTLogical, 1, 0);
    DBFAddField(h, "NAME", FTString, 8, 0);
    DBFWriteLogicalAttribute(h, 0, 0, 'T');
    DBFWriteLogicalAttribute(h, 1, 0, 'F');
    DBFWriteNULLAttribute(h, 2, 0);
    for (int i = 0; i < 3; ++i)
        DBFWriteStringAttribute(h, i, 1, ("g" + std::to_string(i)).c_str());
    DBFClose(h);
    const std::vector<OgrFeature> source = ReadWithOgr(shp);

    CMXVectorEngine dataSet;
    CMXShape reader;
    Prepare(reader, dataSet);
    ASSERT_EQ(reader.Import(shp), 1);
    fs::create_directories(Path("out"));
    CMXShape writer;
    Prepare(writer, dataSet);
    ASSERT_EQ(writer.ExportByKind(Path("out")), 1);
    std::vector<std::string> names;
    const std::vector<OgrFeature> exported = ReadWithOgr(Path("out/gate_point.shp"), &names);
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "Open", "NAME"}));
    ASSERT_EQ(exported.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        EXPECT_EQ(exported[i].fields[1], source[i].fields[0]) << i;
        EXPECT_EQ(exported[i].set[1], source[i].set[0]) << i;
    }
    DBFHandle out = DBFOpen(Path("out/gate_point.dbf").c_str(), "rb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(DBFGetNativeFieldType(out, 1), 'L');
    DBFClose(out);

    const std::vector<std::string> losses = MXZrmAttributeLosses(dataSet, &m_engine);
    ASSERT_EQ(losses.size(), 2u);
    EXPECT_EQ(losses[0], "필드 이름은 대문자로 저장됩니다: Open → OPEN");
    EXPECT_EQ(losses[1], "논리 필드는 문자(T/F) 필드로 저장됩니다: Open");
}

// Save As of a map opened from a shapefile writes the format its new name says: a
// shapefile, or a ZRM map whose rows are each entity's own with the operator's id kept;
// under any other name it is refused with a message before anything is written.
TEST_F(ShapeTest, SaveAsWritesTheFormatItsNameSaysOrRefuses)
{
    const std::string shp = Path("road.shp");
    WriteShapefile(shp, SHPT_ARC, {{{{0, 0, 0}, {1, 0, 0}}}, {{{0, 1, 0}, {1, 1, 0}}}});
    DBFHandle h = DBFCreateEx(Path("road.dbf").c_str(), "UTF-8");
    DBFAddField(h, "id", FTInteger, 9, 0);
    DBFAddField(h, "NAME", FTString, 12, 0);
    for (int i = 0; i < 2; ++i) {
        DBFWriteIntegerAttribute(h, i, 0, 501 + i);
        DBFWriteStringAttribute(h, i, 1, ("길 " + std::to_string(i)).c_str());
    }
    DBFClose(h);

    CMXMapFileSet set;
    auto* dataSet = new CMXVectorEngine;
    dataSet->m_pszFilePath = shp;
    set.Add(dataSet);
    set.m_nActiveId = dataSet->m_nDataSetId;
    CMXDBEngineArray engines;
    auto* store = new CMXDBEngine;
    UseDbaseStore(*store, Path("road.dbf"));
    store->m_nDataSetId = dataSet->m_nDataSetId;
    engines.Add(store);
    CMXShape reader;
    Prepare(reader, *dataSet);
    reader.m_pDBEngine = store;
    ASSERT_EQ(reader.Import(shp), 1);

    for (const char* name : {"road.kvs", "road.dxf", "road.dgn"}) {
        m_prompts.Clear();
        EXPECT_EQ(set.SaveActiveAs(Path(name), &engines, 0), 5) << name;
        EXPECT_FALSE(fs::exists(Path(name))) << name;
        ASSERT_EQ(m_prompts.Shown().size(), 1u) << name;
        EXPECT_NE(m_prompts.Shown()[0].text.find("셰이프 파일(.shp)이나 ZRM 지도(.zrm)로만"), std::string::npos);
        EXPECT_EQ(dataSet->m_pszFilePath, shp);
    }

    ASSERT_EQ(set.SaveActiveAs(Path("road.zrm"), &engines, 0), 1);
    EXPECT_EQ(dataSet->m_pszFilePath, Path("road.zrm"));
    CMXVectorEngine readBack;
    CMXDBEngine readEngine;
    ASSERT_TRUE(ReadZrmMap(Path("road.zrm"), readBack, readEngine));
    std::int16_t nFound = 0;
    for (int id = 0; id < 2; ++id) {
        EXPECT_EQ(readEngine.GetValueByName(nFound, "ROAD", id, "ID"), std::to_string(id));
        EXPECT_EQ(readEngine.GetValueByName(nFound, "ROAD", id, "SHP_ID"), std::to_string(501 + id));
        EXPECT_EQ(readEngine.GetValueByName(nFound, "ROAD", id, "NAME"), "길 " + std::to_string(id));
    }
    for (int i = 0; i < engines.GetSize(); ++i)
        delete engines.GetAt(i);
}

// Fields are made as wide as their rows before any row is written: a number of N(8,2)
// edited to 1234567.89, a text longer than C(10) and a whole number longer than N(4,0)
// come back whole from Save As, Shape Export and Save. A text over 254 bytes, which no
// .dbf field holds, is named with its field and count before anything is written.
TEST_F(ShapeTest, FieldsFitTheirRowsBeforeWritingAndTextsOverTheLimitAreNamedFirst)
{
    const std::string shp = Path("parcel.shp");
    {
        GDALAllRegister();
        GDALDatasetH file =
            GDALCreate(GDALGetDriverByName("ESRI Shapefile"), shp.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(file, nullptr);
        OGRLayerH layer = GDALDatasetCreateLayer(file, "parcel", nullptr, wkbPoint, nullptr);
        const OgrFieldDefinition fields[] = {
            {"NAME", OFTString, 10, 0}, {"AREA", OFTReal, 8, 2}, {"CODE", OFTInteger, 4, 0}};
        for (const OgrFieldDefinition& wanted : fields) {
            OGRFieldDefnH field = OGR_Fld_Create(wanted.name.c_str(), wanted.type);
            OGR_Fld_SetWidth(field, wanted.width);
            OGR_Fld_SetPrecision(field, wanted.precision);
            OGR_L_CreateField(layer, field, TRUE);
            OGR_Fld_Destroy(field);
        }
        for (int i = 0; i < 3; ++i) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGR_F_SetFieldString(feature, 0, ("p" + std::to_string(i)).c_str());
            OGR_F_SetFieldDouble(feature, 1, 12.5 + i);
            OGR_F_SetFieldInteger(feature, 2, 7 + i);
            OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
            OGR_G_SetPoint_2D(point, 0, i, i);
            OGR_F_SetGeometryDirectly(feature, point);
            EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
            OGR_F_Destroy(feature);
        }
        GDALClose(file);
    }
    CMXVectorEngine dataSet;
    CMXShape reader;
    Prepare(reader, dataSet);
    ASSERT_EQ(reader.Import(shp), 1);
    const std::vector<CMXEntity*> entities = EntitiesOf(dataSet, "parcel");
    ASSERT_EQ(entities.size(), 3u);
    const std::string name = "둘째 필지의 긴 이름";
    ASSERT_EQ(m_engine.UpdateValue("parcel", "AREA", "1234567.89", entities[1]->m_nId), 1);
    ASSERT_EQ(m_engine.UpdateValue("parcel", "NAME", name, entities[1]->m_nId), 1);
    ASSERT_EQ(m_engine.UpdateValue("parcel", "CODE", "123456", entities[1]->m_nId), 1);

    fs::create_directories(Path("kind"));
    const struct
    {
        const char* name;
        std::function<int(CMXShape&)> write;
        std::string target;
    } writers[] = {
        {"save as", [&](CMXShape& shape) { return shape.ExportLayer(Path("as.shp")); }, Path("as.shp")},
        {"shape export", [&](CMXShape& shape) { return shape.ExportByKind(Path("kind")); },
         Path("kind/parcel_point.shp")},
        {"save", [&](CMXShape& shape) { return shape.Save(Path("saved.shp")); }, Path("saved.shp")},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        CMXShape shape;
        Prepare(shape, dataSet);
        ASSERT_EQ(writer.write(shape), 1);
        const OgrTable table = ReadOgrTable(writer.target);
        ASSERT_EQ(table.features.size(), 3u);
        const std::size_t nFields = table.fields.size();
        ASSERT_GE(nFields, 3u);
        const std::vector<std::string> second(table.features[1].end() - 3, table.features[1].end());
        EXPECT_EQ(second, (std::vector<std::string>{name, "1234567.89", "123456"}));
        const std::vector<std::string> first(table.features[0].end() - 3, table.features[0].end());
        EXPECT_EQ(first, (std::vector<std::string>{"p0", "12.50", "7"}));
        EXPECT_EQ(table.fields[nFields - 2].precision, 2);
        EXPECT_TRUE(m_prompts.Shown().empty());
    }

    // Over 254 bytes: named before writing; Cancel leaves no file, OK writes the first
    // 254 bytes.
    const std::string tooLong(300, 'x');
    ASSERT_EQ(m_engine.UpdateValue("parcel", "NAME", tooLong, entities[2]->m_nId), 1);
    m_prompts.Push(MXPromptAnswer::Cancel);
    CMXShape refused;
    Prepare(refused, dataSet);
    EXPECT_EQ(refused.ExportLayer(Path("long.shp")), 0);
    EXPECT_FALSE(fs::exists(Path("long.shp")));
    EXPECT_FALSE(fs::exists(Path("long.dbf")));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    const std::string& text = m_prompts.Shown()[0].text;
    EXPECT_NE(text.find("필드 NAME: 1개"), std::string::npos) << text;
    EXPECT_NE(text.find("254바이트"), std::string::npos) << text;
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Ok);
    CMXShape written;
    Prepare(written, dataSet);
    ASSERT_EQ(written.ExportLayer(Path("long.shp")), 1);
    const OgrTable table = ReadOgrTable(Path("long.shp"));
    ASSERT_EQ(table.features.size(), 3u);
    EXPECT_EQ(table.features[2][table.features[2].size() - 3], tooLong.substr(0, 254));
}

// Deletes the engines an array holds when a test ends: the array does not own them, and an
// export may have swapped the map's store for one of its new kind.
struct EnginesDeleted
{
    CMXDBEngineArray& engines;
    ~EnginesDeleted()
    {
        for (int i = 0; i < engines.GetSize(); ++i)
            delete engines.GetAt(i);
    }
};

// A whole number of twenty digits (beyond 64 bits) in a shapefile's N(20,0) field goes
// whole through every path that carries it, never clamped: File > Export to ZRM of the
// shapefile map, Shape Export of it, Shape Import into a ZRM map and its save, and back
// out of that map by Shape Export. GDAL reads each written .dbf field as that number, and
// the field holds its digits.
TEST_F(ShapeTest, TwentyDigitWholeNumbersGoWholeThroughExportImportAndSave)
{
    const std::string big = "12345678901234567890";
    const std::string negative = "-9876543210987654321";
    const std::string shp = Path("parcel.shp");
    const std::string dbf = Path("parcel.dbf");
    WriteShapefile(shp, SHPT_POINT, {{{{1, 1, 0}}}, {{{2, 2, 0}}}});
    DBFHandle h = DBFCreateEx(dbf.c_str(), "LDID/121");
    ASSERT_GE(DBFAddField(h, "BIG", FTInteger, 20, 0), 0);
    ASSERT_GE(DBFAddField(h, "NAME", FTString, 10, 0), 0);
    ASSERT_TRUE(DBFWriteAttributeDirectly(h, 0, 0, std::string(big).data()));
    ASSERT_TRUE(DBFWriteAttributeDirectly(h, 1, 0, std::string(negative).data()));
    DBFWriteStringAttribute(h, 0, 1, "p0");
    DBFWriteStringAttribute(h, 1, 1, "p1");
    DBFClose(h);
    const std::vector<std::string> numbers = {big, negative};
    const auto trimmed = [](std::string text) {
        text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
        return text;
    };
    // The .dbf field's digits, and what GDAL reads of it.
    const auto expectDbf = [&](const std::string& path) {
        DBFHandle written = DBFOpen(path.c_str(), "rb");
        ASSERT_NE(written, nullptr) << path;
        const int nField = DBFGetFieldIndex(written, "BIG");
        DBFClose(written);
        ASSERT_GE(nField, 0) << path;
        const OgrTable table = ReadOgrTable(path.substr(0, path.size() - 3) + "shp");
        ASSERT_EQ(table.features.size(), 2u) << path;
        for (std::size_t r = 0; r < 2; ++r) {
            EXPECT_EQ(trimmed(RawField(path, static_cast<int>(r), nField)), numbers[r]) << path << " " << r;
            const std::string read = table.features[r][static_cast<std::size_t>(nField) + 1];
            EXPECT_DOUBLE_EQ(std::stod(read), std::stod(numbers[r])) << path << " " << read;
        }
    };

    // The shapefile map reads the digits.
    auto* map = new CMXVectorEngine;
    map->m_pszFilePath = shp;
    CMXMapFileSet files;
    files.Add(map);
    auto* store = new CMXDBEngine;
    UseDbaseStore(*store, dbf);
    store->m_nDataSetId = map->m_nDataSetId;
    store->m_pVectorEngine = map;
    CMXDBEngineArray engines;
    engines.Add(store);
    // The export hands the map a store of its new kind, deleting the old one.
    const EnginesDeleted deleted{engines};
    CMXShape reader;
    Prepare(reader, *map);
    reader.m_pDBEngine = store;
    ASSERT_EQ(reader.Import(shp), 1);
    std::int16_t nFound = 0;
    EXPECT_EQ(store->GetValueByName(nFound, dbf, 0, "BIG"), big);
    EXPECT_EQ(store->GetValueByName(nFound, dbf, 1, "BIG"), negative);

    // Shape Export of the shapefile map.
    fs::create_directories(Path("kind"));
    {
        CMXShape shape;
        Prepare(shape, *map);
        shape.m_pDBEngine = store;
        ASSERT_EQ(shape.ExportByKind(Path("kind")), 1);
        expectDbf(Path("kind/parcel_point.dbf"));
    }

    // File > Export to ZRM: the map goes on as the ZRM map, its rows in memory.
    const std::string zrm = Path("exported.zrm");
    ASSERT_EQ(files.ExportActive(zrm, &engines), MX_RESULT_SUCCESS);
    {
        CMXVectorEngine readBack;
        CMXDBEngine readEngine;
        ASSERT_TRUE(ReadZrmMap(zrm, readBack, readEngine));
        for (int nId = 0; nId < 2; ++nId)
            EXPECT_EQ(trimmed(readEngine.GetValueByName(nFound, "parcel", nId, "BIG")),
                      numbers[static_cast<std::size_t>(nId)]);
    }

    // Shape Import into a ZRM map, its save, and Shape Export from it.
    CMXVectorEngine zrmMap;
    CMXShape importer;
    Prepare(importer, zrmMap);
    ASSERT_EQ(importer.Import(shp), 1);
    const std::string saved = Path("imported.zrm");
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &zrmMap;
    bridge.m_pDBEngine = &m_engine;
    ASSERT_TRUE(bridge.WriteZrm(saved, 2));
    CMXVectorEngine reopened;
    CMXDBEngine reopenedEngine;
    ASSERT_TRUE(ReadZrmMap(saved, reopened, reopenedEngine));
    const std::vector<CMXEntity*> entities = EntitiesOf(reopened, "parcel");
    ASSERT_EQ(entities.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(trimmed(reopenedEngine.GetValueByName(nFound, "parcel", entities[i]->m_nId, "BIG")), numbers[i]);
    fs::create_directories(Path("again"));
    CMXShape exporter;
    Prepare(exporter, reopened);
    exporter.m_pDBEngine = &reopenedEngine;
    ASSERT_EQ(exporter.ExportByKind(Path("again")), 1);
    expectDbf(Path("again/parcel_point.dbf"));
    EXPECT_TRUE(m_prompts.Shown().empty()) << m_prompts.Shown().front().text;
}

// Shape Import of a UTF-8 layer into a map whose tables are CP949 (a ZRM map, and a
// shapefile map with its CP949 .dbf): a value or a field name with a character CP949 has
// no code for is refused with the message naming the layer, the field and the character,
// never stored as '?'; the other rows come in, and the map's own .dbf keeps its bytes.
TEST_F(ShapeTest, ImportOfAUtf8LayerRefusesCharactersCp949LacksInValuesAndFieldNames)
{
    const std::string emoji = "a\xF0\x9F\x98\x80"
                              "b";
    const std::string line = "\xE4\xB8\xA8"; // 丨
    const auto writeUtf8 = [&](const std::string& name, const std::string& field,
                               const std::vector<std::string>& rows) {
        WriteShapefile(Path(name + ".shp"), SHPT_POINT, {{{{1, 1, 0}}}, {{{2, 2, 0}}}});
        DBFHandle h = DBFCreateEx(Path(name + ".dbf").c_str(), "UTF-8");
        ASSERT_NE(h, nullptr);
        ASSERT_GE(DBFAddField(h, field.c_str(), FTString, 20, 0), 0);
        for (std::size_t i = 0; i < rows.size(); ++i)
            DBFWriteStringAttribute(h, static_cast<int>(i), 0, rows[i].c_str());
        DBFClose(h);
    };
    writeUtf8("names", "NAME", {emoji, "ok"});
    writeUtf8("fields", "f" + line, {"x", "y"});

    const std::string mapDbf = Path("map.dbf");
    DBFHandle h = DBFCreateEx(mapDbf.c_str(), "LDID/121");
    DBFAddField(h, "KIND", FTString, 10, 0);
    DBFWriteStringAttribute(h, 0, 0, "own");
    DBFClose(h);
    const std::string mapBytes = ReadFile(mapDbf);
    CMXDBEngine shapefileStore;
    UseDbaseStore(shapefileStore, mapDbf);

    for (CMXDBEngine* store : {&m_engine, &shapefileStore}) {
        SCOPED_TRACE(store->m_nKind);
        CMXVectorEngine dataSet;
        CMXShape shape;
        Prepare(shape, dataSet);
        shape.m_pDBEngine = store;
        m_prompts.Clear();
        ASSERT_EQ(shape.Import(Path("names.shp")), 1);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        std::string told = m_prompts.Shown()[0].text;
        for (const std::string part : {"names.dbf", "(레코드 1)", "레이어 'names'", "'NAME'", emoji.c_str(), "U+1F600"})
            EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
        const std::vector<CMXEntity*> entities = EntitiesOf(dataSet, "names");
        ASSERT_EQ(entities.size(), 2u);
        std::int16_t nFound = 0;
        EXPECT_EQ(store->GetValueByName(nFound, "names", entities[0]->m_nId, "NAME"), "");
        EXPECT_EQ(nFound, 0) << "no row with the character replaced";
        EXPECT_EQ(store->GetValueByName(nFound, "names", entities[1]->m_nId, "NAME"), "ok");

        m_prompts.Clear();
        ASSERT_EQ(shape.Import(Path("fields.shp")), 1);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        told = m_prompts.Shown()[0].text;
        for (const std::string& part :
             {std::string("fields.dbf"), std::string("레이어 'fields'"), "'f" + line + "'", std::string("U+4E28")})
            EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
        EXPECT_EQ(store->TableExists("fields"), 0) << "no table with a name written as another";
        EXPECT_EQ(ReadFile(mapDbf), mapBytes);
    }
}

// A shapefile map in UTF-8 may hold characters CP949 has no code for; the writers of
// CP949 files name them before anything is written and write none as another. Export to
// ZRM refuses the map (a value or a field name), naming the layer, the field and the
// character; Shape Export names the values with their count, asks, and leaves them empty
// when the operator goes on, and refuses a field name it cannot write.
TEST_F(ShapeTest, ExportsOfAUtf8MapNameTheCharactersCp949LacksAndReplaceNone)
{
    const std::string emoji = "a\xF0\x9F\x98\x80"
                              "b";
    const std::string line = "\xE4\xB8\xA8"; // 丨
    const auto writeUtf8 = [&](const std::string& name, const std::string& field,
                               const std::vector<std::string>& rows) {
        WriteShapefile(Path(name + ".shp"), SHPT_POINT, {{{{1, 1, 0}}}, {{{2, 2, 0}}}});
        DBFHandle h = DBFCreateEx(Path(name + ".dbf").c_str(), "UTF-8");
        ASSERT_NE(h, nullptr);
        ASSERT_GE(DBFAddField(h, field.c_str(), FTString, 20, 0), 0);
        for (std::size_t i = 0; i < rows.size(); ++i)
            DBFWriteStringAttribute(h, static_cast<int>(i), 0, rows[i].c_str());
        DBFClose(h);
    };
    writeUtf8("names", "NAME", {emoji, "ok"});
    writeUtf8("fields", "f" + line, {"x", "y"});
    const struct
    {
        const char* map;
        std::string field;
        const char* code;
    } maps[] = {{"names", "NAME", "U+1F600"}, {"fields", "f" + line, "U+4E28"}};
    for (const auto& m : maps) {
        SCOPED_TRACE(m.map);
        auto* dataSet = new CMXVectorEngine;
        dataSet->m_pszFilePath = Path(std::string(m.map) + ".shp");
        CMXMapFileSet files;
        files.Add(dataSet);
        auto* store = new CMXDBEngine;
        UseDbaseStore(*store, Path(std::string(m.map) + ".dbf"));
        store->m_nDataSetId = dataSet->m_nDataSetId;
        store->m_pVectorEngine = dataSet;
        CMXDBEngineArray engines;
        engines.Add(store);
        const EnginesDeleted deleted{engines};
        CMXShape reader;
        Prepare(reader, *dataSet);
        reader.m_pDBEngine = store;
        ASSERT_EQ(reader.Import(dataSet->m_pszFilePath), 1);

        m_prompts.Clear();
        const std::string zrm = Path(std::string(m.map) + "_out.zrm");
        EXPECT_EQ(files.ExportActive(zrm, &engines), MX_RESULT_FAILURE);
        ASSERT_FALSE(m_prompts.Shown().empty());
        const std::string refused = m_prompts.Shown().back().text;
        for (const std::string& part :
             {std::string("레이어 '") + m.map + "'", "'" + m.field + "'", std::string(m.code)})
            EXPECT_NE(refused.find(part), std::string::npos) << part << " in " << refused;
        EXPECT_FALSE(fs::exists(zrm));
        EXPECT_FALSE(fs::exists(Path(std::string(m.map) + "_out.zra")));

        const std::string folder = Path(std::string(m.map) + "_kind");
        fs::create_directories(folder);
        m_prompts.Clear();
        m_prompts.Push(MXPromptAnswer::Ok);
        CMXShape exporter;
        Prepare(exporter, *dataSet);
        exporter.m_pDBEngine = store;
        const int nExported = exporter.ExportByKind(folder);
        ASSERT_FALSE(m_prompts.Shown().empty());
        const std::string told = m_prompts.Shown().front().text;
        EXPECT_NE(told.find(m.code), std::string::npos) << told;
        if (m.field == "NAME") {
            ASSERT_EQ(nExported, 1);
            EXPECT_NE(told.find("필드 NAME: 1개"), std::string::npos) << told;
            const OgrTable table = ReadOgrTable(folder + "/" + m.map + "_point.shp");
            ASSERT_EQ(table.features.size(), 2u);
            EXPECT_EQ(table.features[0].back(), "") << "left empty, not 'a?b'";
            EXPECT_EQ(table.features[1].back(), "ok");
        } else {
            EXPECT_EQ(nExported, 0);
            EXPECT_TRUE(fs::is_empty(folder)) << "nothing written";
        }
    }

    // A database (the SQLite store of a seed-file map) keeps any character as well: its
    // ZRM map is refused the same way.
    CMXVectorEngine seedMap;
    CMXSystemLayer* road = AddLayer(seedMap, "ROAD", "ROAD");
    const CMXEntity* point = Add(seedMap, road, Point(1, 2));
    CMXDBEngine database;
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(Path("seed.mdb")));
    ASSERT_EQ(database.Open(Path("seed.mdb"), MX_DRIVER_ACCESS, false), 1);
    ASSERT_EQ(database.CreateTable("ROAD", {"ID", "NAME"}, {"long", "string"}), 1);
    ASSERT_EQ(database.InsertRecord("ROAD", point->m_nId, {std::to_string(point->m_nId), emoji}), 1);
    m_prompts.Clear();
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &seedMap;
    bridge.m_pDBEngine = &database;
    EXPECT_FALSE(bridge.WriteZrm(Path("seed.zrm"), 2));
    ASSERT_FALSE(m_prompts.Shown().empty());
    EXPECT_NE(m_prompts.Shown().back().text.find("U+1F600"), std::string::npos) << m_prompts.Shown().back().text;
    EXPECT_FALSE(fs::exists(Path("seed.zrm")));
}

} // namespace
