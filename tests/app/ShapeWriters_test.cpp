// Every writer of a map opened from a shapefile keeps what it read, as GDAL reads it back:
// Save, Save As, the layer written beside the map, File > Export to .zrm (and the map
// reopened), the multi-format conversion SHP -> ZRM -> SHP and Shape Export. A value a
// ZRM map cannot hold as it is is named to the operator before anything is written.
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Platform/MXPathUtil.h"
#include "ProgramTestSupport.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXFileLock.h"
#include "app/ChildFrame.h"
#include "app/KartoviaDoc.h"
#include "app/MXFrameLayout.h"
#include "app/MainFrame.h"
#include "conversion/MXMultiConvert.h"

#include <QAction>

#include <shapefil.h>

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

class ShapeWriters : public ProgramTest
{
protected:
    ShapeWriters()
    {
        EXPECT_NE(Start({}), nullptr);
        fs::create_directories(Path("src"));
        EXPECT_TRUE(WriteRoadFixture(Path("src/road.shp")));
        m_source = ReadOgrTable(Path("src/road.shp"));
    }

    // Copies the fixture into the folder (as road.shp and its companions).
    void CopyFixture(const std::string& folder)
    {
        fs::create_directories(Path(folder));
        for (const char* extension : {"shp", "shx", "dbf", "cpg"})
            fs::copy_file(Path(std::string("src/road.") + extension), Path(folder + "/road." + extension),
                          fs::copy_options::overwrite_existing);
    }
    // Copies the fixture into the folder and opens its .shp as the map.
    CKartoviaDoc* OpenCopy(const std::string& folder)
    {
        CopyFixture(folder);
        return Open(folder + "/road.shp");
    }
    CKartoviaDoc* Open(const std::string& name)
    {
        m_pFrame->m_nOpenMode = 2;
        EXPECT_TRUE(m_pFrame->OpenDocumentFile(Path(name))) << name;
        return Document();
    }
    // Opens the map, imports every shapefile of the folder into it (Shape Import) and
    // marks it edited; the prompts so far are forgotten.
    void OpenAndImport(const std::string& map, const std::string& folder)
    {
        ASSERT_NE(Open(map), nullptr);
        m_chooser.PushPath(Path(folder));
        Choose(MX_ID_SHAPE_IMPORT);
        Active()->m_bModified = 1;
        m_prompts.Clear();
    }

    CMXScriptedFileChooser m_chooser;

    OgrTable m_source;
};

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The table as a ZRM map gives it back: names upper-cased.
OgrTable ThroughZrm(OgrTable table)
{
    for (OgrTable::Field& field : table.fields)
        field.name = Upper(field.name);
    return table;
}

void ExpectSameTable(const OgrTable& written, const OgrTable& expected, const std::string& writer)
{
    EXPECT_EQ(written.fields, expected.fields) << writer;
    ASSERT_EQ(written.features.size(), expected.features.size()) << writer;
    for (std::size_t i = 0; i < expected.features.size(); ++i)
        for (std::size_t j = 0; j < expected.features[i].size(); ++j)
            EXPECT_EQ(j < written.features[i].size() ? written.features[i][j] : "(none)", expected.features[i][j])
                << writer << ", feature " << i << ", value " << j;
}

// Three lines with a name each, written through shapelib; the second record's shape
// type is then overwritten with 99, a type the format does not have.
void WriteShapefileWithBadType(const std::string& shp)
{
    SHPHandle shapes = SHPCreate(shp.c_str(), SHPT_ARC);
    DBFHandle rows = DBFCreate((shp.substr(0, shp.size() - 3) + "dbf").c_str());
    DBFAddField(rows, "NAME", FTString, 12, 0);
    for (int i = 0; i < 3; ++i) {
        const double x[] = {10.0 * i, 10.0 * i + 5}, y[] = {0, 10};
        SHPObject* line = SHPCreateSimpleObject(SHPT_ARC, 2, x, y, nullptr);
        SHPWriteObject(shapes, -1, line);
        SHPDestroyObject(line);
        DBFWriteStringAttribute(rows, i, 0, ("line " + std::to_string(i)).c_str());
    }
    SHPClose(shapes);
    DBFClose(rows);
    // The records follow the 100-byte header; each has an 8-byte head and holds its type,
    // the box, the part and point counts, one part start and two points (80 bytes).
    std::fstream file(shp, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(100 + (8 + 80) + 8);
    file.write("\x63\0\0\0", 4);
}

bool Mentions(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

} // namespace

TEST_F(ShapeWriters, EveryWriterGivesBackTheSourceTableOrNamesWhatItCannotHold)
{
    // The fixture as GDAL reads it: the wide Korean text, fifteen decimals, a number
    // beyond 2^53, a date, a logical field and a record of two parts.
    ASSERT_EQ(m_source.features.size(), 3u);
    EXPECT_EQ(m_source.features[0][2], LongKoreanText());
    EXPECT_EQ(m_source.features[0][4], "9007199254740993");
    EXPECT_EQ(m_source.features[1][0], "MULTILINESTRING ((20 20,30 30),(40 40,50 55))");

    // Save, unedited and edited (a line moved and moved back).
    CKartoviaDoc* document = OpenCopy("save");
    CMXVectorEngine* map = document->GetActiveVectorEngine();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetEntityCount(), 4);
    Choose(MX_ID_FILE_SAVE);
    ExpectSameTable(ReadOgrTable(Path("save/road.shp")), m_source, "Save");
    map->m_bModified = 1;
    Choose(MX_ID_FILE_SAVE);
    ExpectSameTable(ReadOgrTable(Path("save/road.shp")), m_source, "Save of an edited map");

    // Save As offers the map's own format: another name is refused before anything is
    // written, and no shapefile is written under it.
    for (const char* name : {"saved-as.kvs", "saved-as.zrm", "saved-as.dxf"}) {
        m_prompts.Clear();
        m_chooser.PushPath(Path(std::string("save/") + name));
        Choose(MX_ID_FILE_SAVE_AS);
        EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), "이 형식으로는 저장할 수 없습니다")) << name;
        EXPECT_FALSE(fs::exists(Path(std::string("save/") + name))) << name;
        EXPECT_FALSE(fs::exists(Path(std::string("save/") + name + ".shp"))) << name;
    }
    m_chooser.PushPath(Path("save/saved-as.shp"));
    Choose(MX_ID_FILE_SAVE_AS);
    ExpectSameTable(ReadOgrTable(Path("save/saved-as.shp")), m_source, "Save As");

    // Save As of the file set (as the batch converter calls it) under a .zrm name writes
    // a ZRM map, which opens with every row; under a seed name it refuses with a message.
    document = OpenCopy("saveaszrm");
    m_prompts.Clear();
    EXPECT_EQ(document->GetMapFileSet().SaveActiveAs(Path("saveaszrm/road.kvs"), &document->GetDBEngines(),
                                                     MX_SEED_VERSION_CURRENT),
              MX_RESULT_FAILURE);
    EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), "셰이프 파일 지도는"));
    EXPECT_FALSE(fs::exists(Path("saveaszrm/road.kvs")));
    ASSERT_EQ(document->GetMapFileSet().SaveActiveAs(Path("saveaszrm/road.zrm"), &document->GetDBEngines(),
                                                     MX_SEED_VERSION_CURRENT),
              MX_RESULT_SUCCESS);
    Choose(MX_ID_FILE_CLOSE);
    ASSERT_NE(Open("saveaszrm/road.zrm"), nullptr);
    fs::create_directories(Path("saveaszrm/out"));
    m_chooser.PushPath(Path("saveaszrm/out"));
    Choose(MX_ID_SHAPE_EXPORT);
    ExpectSameTable(ReadOgrTable(Path("saveaszrm/out/road_line.shp")), ThroughZrm(m_source), "Save As under .zrm");

    // Shape Export.
    document = OpenCopy("export");
    fs::create_directories(Path("export/out"));
    m_chooser.PushPath(Path("export/out"));
    Choose(MX_ID_SHAPE_EXPORT);
    ExpectSameTable(ReadOgrTable(Path("export/out/road_line.shp")), m_source, "Shape Export");

    // File > Export to .zrm: what the map cannot hold is named first; each entity keeps
    // its own row and the operator's id, and the map reopened gives the same table back
    // through Shape Export.
    m_prompts.Clear();
    m_chooser.PushPath(Path("export/road.zrm"));
    Choose(MX_ID_FILE_EXPORT);
    const std::vector<std::string> told = m_prompts.ShownTexts();
    for (const char* part : {"RoadName → ROADNAME", "Ratio → RATIO", "SHP_ID"})
        EXPECT_TRUE(Mentions(told, part)) << part;
    document = Open("export/road.zrm");
    ASSERT_NE(document, nullptr);
    map = document->GetActiveVectorEngine();
    CMXDBEngine* engine = document->GetDBEngines().FindByDataSetId(map->m_nDataSetId);
    ASSERT_NE(engine, nullptr);
    std::int16_t nFound = 0;
    EXPECT_EQ(engine->GetValueByName(nFound, "ROAD", 0, "SHP_ID"), "101");
    EXPECT_EQ(engine->GetValueByName(nFound, "ROAD", 0, "ROADNAME"), LongKoreanText());
    EXPECT_EQ(engine->GetValueByName(nFound, "ROAD", 2, "SHP_ID"), "103");
    fs::create_directories(Path("export/again"));
    m_chooser.PushPath(Path("export/again"));
    Choose(MX_ID_SHAPE_EXPORT);
    ExpectSameTable(ReadOgrTable(Path("export/again/road_line.shp")), ThroughZrm(m_source), "Export to .zrm, reopened");

    // The multi-format conversion, SHP -> ZRM -> SHP.
    CopyFixture("convert/sheet");
    std::string status;
    CMXMultiConvert run;
    run.m_onStatusText = [&](const std::string& text) { status += text; };
    run.Run(false, MX_CONVERT_IMPORT_SHP, {Path("convert/sheet")}, 0);
    EXPECT_NE(status.find("RoadName → ROADNAME"), std::string::npos) << status;
    fs::remove_all(Path("convert/sheet"));
    run.Run(true, MX_CONVERT_EXPORT_SHP, {Path("convert/sheet.zrm")}, 0);
    ExpectSameTable(ReadOgrTable(Path("convert/sheet/road_line.shp")), ThroughZrm(m_source), "SHP -> ZRM -> SHP");
}

TEST_F(ShapeWriters, ALayerWrittenBesideKeepsItsSourceAndReplacesItOnlyWithAWholeCopy)
{
    // A map of its own, into which the fixture is imported from another folder: Save
    // writes the layer beside the map as it was read.
    fs::create_directories(Path("map"));
    WriteRoadFixture(Path("map/base.shp"));
    OpenAndImport("map/base.shp", "src");
    Choose(MX_ID_FILE_SAVE);
    ExpectSameTable(ReadOgrTable(Path("map/road.shp")), m_source, "the layer written beside");

    // Imported from the map's own folder, the layer replaces its source only when the
    // operator says so, and then with a copy that holds all of it.
    CopyFixture("own");
    WriteRoadFixture(Path("own/base.shp"));
    OpenAndImport("own/base.shp", "own");
    m_prompts.Push(MXPromptAnswer::Yes);
    Choose(MX_ID_FILE_SAVE);
    EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), "바꾸어 쓰시겠습니까?"));
    ExpectSameTable(ReadOgrTable(Path("own/road.shp")), m_source, "the source replaced by its layer");

    // A source read only in part is never replaced by the layer: the map is not saved.
    {
        std::string shp = ReadFile(Path("own/road.shp"));
        shp.resize(shp.size() - 20);
        WriteFile(Path("own/road.shp"), shp);
    }
    const std::string before = ReadFile(Path("own/road.shp"));
    OpenAndImport("own/base.shp", "own");
    m_prompts.Push(MXPromptAnswer::Yes);
    Choose(MX_ID_FILE_SAVE);
    EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), "일부만 읽었으므로"));
    EXPECT_EQ(ReadFile(Path("own/road.shp")), before);
}

namespace {

// The bytes of every file of a map's set, by name.
std::map<std::string, std::string> SetBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (!CMXFileLock::IsLockFile(entry.path().string())) // the hold on an open map
            files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

} // namespace

TEST_F(ShapeWriters, AMapReadInPartIsNeverWrittenOverWithoutAsking)
{
    // A shapefile whose .shp is cut (the last record's shape is gone, its row is whole),
    // one whose second record has a shape type the format does not have, and a ZRM map
    // with a damaged record beside its .zra.
    CopyFixture("cut");
    fs::create_directories(Path("type99"));
    WriteShapefileWithBadType(Path("type99/road.shp"));
    std::string shp = ReadFile(Path("cut/road.shp"));
    shp.resize(shp.size() - 30);
    WriteFile(Path("cut/road.shp"), shp);

    fs::create_directories(Path("zrm"));
    ASSERT_NE(OpenCopy("zrmsource"), nullptr);
    m_chooser.PushPath(Path("zrm/road.zrm"));
    Choose(MX_ID_FILE_EXPORT);
    Choose(MX_ID_FILE_CLOSE);
    std::string zrm = ReadFile(Path("zrm/road.zrm"));
    const std::size_t second = zrm.find("$RECORD 2");
    ASSERT_NE(second, std::string::npos);
    const std::size_t vertex = zrm.find("5.00000 5.00000", second);
    ASSERT_NE(vertex, std::string::npos);
    zrm.replace(vertex, 7, "5.0x000");
    WriteFile(Path("zrm/road.zrm"), zrm);

    // What the open names: the file, and where and why it could not read.
    const struct
    {
        const char* map;
        std::vector<std::string> told;
    } maps[] = {{"cut/road.shp", {"읽지 못"}},
                {"type99/road.shp", {"손상된 레코드 1개", "레코드 2: 도형 종류 99"}},
                {"zrm/road.zrm", {"일부만 읽"}}};
    for (const auto& [map, told] : maps) {
        SCOPED_TRACE(map);
        const fs::path folder = fs::path(Path(map)).parent_path();
        const std::map<std::string, std::string> before = SetBytes(folder);
        m_prompts.Clear();
        CKartoviaDoc* document = Open(map);
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), Path(map))) << "the open names the file";
        for (const std::string& part : told)
            EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), part)) << "the open tells what it could not read: " << part;

        // Unedited, Save writes nothing.
        m_prompts.Clear();
        Choose(MX_ID_FILE_SAVE);
        EXPECT_TRUE(m_prompts.ShownTexts().empty());
        EXPECT_EQ(SetBytes(folder), before);

        // Edited, Save names what would be lost and offers Save As; No leaves every byte.
        CMXVectorEngine* active = document->GetActiveVectorEngine();
        auto* line = new CMXLine;
        line->m_nLayerId = active->m_nActiveLayerId;
        line->AddVertex(60, 60, 0);
        line->AddVertex(70, 65, 0);
        ASSERT_EQ(active->AddEntity(line), MX_RESULT_SUCCESS);
        m_prompts.Push(MXPromptAnswer::No);
        Choose(MX_ID_FILE_SAVE);
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        const std::string question = m_prompts.ShownTexts()[0];
        EXPECT_NE(question.find("없어집니다"), std::string::npos) << question;
        EXPECT_NE(question.find("속성 행"), std::string::npos) << question;
        EXPECT_NE(question.find("다른 이름으로 저장"), std::string::npos) << question;
        EXPECT_EQ(SetBytes(folder), before);

        // Yes takes the operator to Save As; the file read in part stays as it was.
        const std::string other = folder.string() + "/whole." + MXPathExtension(map);
        m_prompts.Push(MXPromptAnswer::Yes);
        m_chooser.PushPath(other);
        Choose(MX_ID_FILE_SAVE);
        EXPECT_TRUE(fs::exists(other));
        std::map<std::string, std::string> after = SetBytes(folder);
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(after[name], bytes) << name;
        Choose(MX_ID_FILE_CLOSE);
    }
}

TEST_F(ShapeWriters, ALineDrawnIntoAShapefileMapLeavesNoHoleRecord)
{
    // Four lines, as other software writes them.
    fs::create_directories(Path("draw"));
    {
        GDALDatasetH file = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), Path("draw/lines.shp").c_str(), 0, 0, 0,
                                       GDT_Unknown, nullptr);
        ASSERT_NE(file, nullptr);
        OGRLayerH layer = GDALDatasetCreateLayer(file, "lines", nullptr, wkbLineString, nullptr);
        OGRFieldDefnH field = OGR_Fld_Create("NAME", OFTString);
        OGR_L_CreateField(layer, field, TRUE);
        OGR_Fld_Destroy(field);
        for (int i = 0; i < 4; ++i) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGR_F_SetFieldString(feature, 0, ("line " + std::to_string(i)).c_str());
            OGRGeometryH line = OGR_G_CreateGeometry(wkbLineString);
            OGR_G_AddPoint_2D(line, 10.0 * i, 0);
            OGR_G_AddPoint_2D(line, 10.0 * i + 5, 10);
            OGR_F_SetGeometryDirectly(feature, line);
            EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
            OGR_F_Destroy(feature);
        }
        GDALClose(file);
    }
    const OgrTable source = ReadOgrTable(Path("draw/lines.shp"));
    ASSERT_NE(Open("draw/lines.shp"), nullptr);
    CMXVectorEngine* active = Active();
    ASSERT_NE(active, nullptr);
    Choose(30404);
    Click(2, 1);
    Click(20, 2);
    Click(20, 9);
    Click(20, 9, Qt::RightButton);
    ASSERT_EQ(active->GetEntityCount(), 5);
    Choose(MX_ID_FILE_SAVE);
    const OgrTable saved = ReadOgrTable(Path("draw/lines.shp"));
    ASSERT_EQ(saved.features.size(), 5u) << "one record per entity of the map";
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(saved.features[i], source.features[i]);
    EXPECT_EQ(saved.features[4][0].rfind("LINESTRING (", 0), 0u) << saved.features[4][0];
}

// A record without geometry (a legal null shape) comes in with its row and goes out again
// in its place from Save, Save As and Shape Export, as GDAL reads the file; the map is not
// read in part for it, so an edited map saves in place without a question. File > Export
// to .zrm, which cannot hold it, names it before anything is written.
TEST_F(ShapeWriters, ARecordWithoutGeometryKeepsItsRowThroughEveryWriter)
{
    fs::create_directories(Path("null"));
    {
        GDALDatasetH file = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), Path("null/road.shp").c_str(), 0, 0, 0,
                                       GDT_Unknown, nullptr);
        ASSERT_NE(file, nullptr);
        OGRLayerH layer = GDALDatasetCreateLayer(file, "road", nullptr, wkbLineString, nullptr);
        OGRFieldDefnH field = OGR_Fld_Create("NAME", OFTString);
        OGR_Fld_SetWidth(field, 12);
        OGR_L_CreateField(layer, field, TRUE);
        OGR_Fld_Destroy(field);
        for (const char* wkt : {"LINESTRING (0 0,1 1)", "", "LINESTRING (2 2,3 4)", "LINESTRING (5 5,6 7)"}) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGR_F_SetFieldString(feature, 0, *wkt ? wkt + 11 : "no geometry");
            if (*wkt) {
                OGRGeometryH geometry = nullptr;
                char* text = const_cast<char*>(wkt);
                OGR_G_CreateFromWkt(&text, nullptr, &geometry);
                OGR_F_SetGeometryDirectly(feature, geometry);
            }
            EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
            OGR_F_Destroy(feature);
        }
        GDALClose(file);
    }
    const OgrTable source = ReadOgrTable(Path("null/road.shp"));
    ASSERT_EQ(source.features.size(), 4u);
    ASSERT_EQ(source.features[1][0], "");

    CKartoviaDoc* document = Open("null/road.shp");
    ASSERT_NE(document, nullptr);
    CMXVectorEngine* map = document->GetActiveVectorEngine();
    EXPECT_EQ(map->GetEntityCount(), 3);
    EXPECT_TRUE(map->ReadInPart(Path("null/road.shp")).empty());
    m_prompts.Clear();
    map->m_bModified = 1;
    Choose(MX_ID_FILE_SAVE);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    ExpectSameTable(ReadOgrTable(Path("null/road.shp")), source, "Save");
    m_chooser.PushPath(Path("null/saved-as.shp"));
    Choose(MX_ID_FILE_SAVE_AS);
    const OgrTable savedAs = ReadOgrTable(Path("null/saved-as.shp"));
    ASSERT_EQ(savedAs.features.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(savedAs.features[i].front(), source.features[i].front()) << i;
        EXPECT_EQ(savedAs.features[i].back(), source.features[i].back()) << i;
    }
    fs::create_directories(Path("null/out"));
    m_chooser.PushPath(Path("null/out"));
    Choose(MX_ID_SHAPE_EXPORT);
    const OgrTable exported = ReadOgrTable(Path("null/out/road_line.shp"));
    ASSERT_EQ(exported.features.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(exported.features[i].front(), source.features[i].front()) << i;
        EXPECT_EQ(exported.features[i].back(), source.features[i].back()) << i;
    }

    m_prompts.Clear();
    m_chooser.PushPath(Path("null/road.zrm"));
    Choose(MX_ID_FILE_EXPORT);
    EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), "도형이 없는 레코드 1개는 속성 행과 함께 저장되지 않습니다"));
    EXPECT_TRUE(fs::exists(Path("null/road.zrm")));
}
