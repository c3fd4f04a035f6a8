/*
 * Checks the conversion of whole maps between ZRM, ZRB, KVS, DXF and shapefiles, row by row. The
 * fixture builds a small map in memory, writes it as a source file, runs the converter on it and
 * then reads the output back with the map readers, shapelib or GDAL. The converter reports through
 * callbacks, which the fixture gathers as status text and messages, so the cases can judge the
 * files and the wording alike. Further cases compare two maps directly through the verification,
 * damage an output on purpose, cancel at a set moment, and copy chosen layers with their records.
 * Status and messages pile up over several runs unless a case clears them.
 */
#include "conversion/MXMultiConvert.h"

#include "../TempFolderTest.h"
#include "Database/MXDBEngine.h"
#include "FileIO/CAD/MXCadImport.h"
#include "FileIO/CAD/MXDxfWriter.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/MXCancel.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>
#include <shapefil.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Supplies the small map, its writers and a converter wired to collecting callbacks. The builders
// are static, so a case can fill as many separate data sets as it needs.
class MultiConvertTest : public CTempFolderTest
{
protected:
    MultiConvertTest() : CTempFolderTest("kartovia_multiconv_") {}

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    static CMXSystemLayer* AddLayer(CMXVectorEngine& dataSet, const std::string& user, const std::string& system)
    {
        // A group is created only when its name is new, which lets several layers share one. The
        // group's id is read after the group is in the data set, and it ties the layer to its
        // group. The objects are handed over as raw pointers and are not deleted here.
        CMXUserLayer* userLayer = dataSet.FindUserLayerByName(user.c_str());
        if (!userLayer) {
            userLayer = new CMXUserLayer;
            userLayer->SetName(user.c_str());
            dataSet.AddUserLayer(userLayer);
        }
        auto* layer = new CMXSystemLayer;
        layer->SetName(system.c_str());
        layer->m_nUserLayerId = userLayer->m_nLayerId;
        dataSet.AddSystemLayer(layer);
        return layer;
    }
    static CMXEntity* Add(CMXVectorEngine& dataSet, CMXSystemLayer* layer, CMXEntity* entity)
    {
        // The layer id has to be set before the entity is added, since the entity carries no other
        // link to its layer. The result is checked with EXPECT because the ASSERT macros return
        // without a value and cannot stand in a function that returns a pointer.
        entity->m_nLayerId = layer->m_nLayerId;
        EXPECT_EQ(dataSet.AddEntity(entity), MX_RESULT_SUCCESS);
        return entity;
    }
    static CMXLine* Line(std::initializer_list<CMXVertex> vertices)
    {
        auto* line = new CMXLine;
        for (const CMXVertex& v : vertices)
            line->AddVertex(v.x, v.y, v.z);
        return line;
    }
    static CMXPolygon* Square(double x, double y)
    {
        auto* polygon = new CMXPolygon;
        // The ring repeats its first vertex at the end, so a square of side 5 has five vertices.
        // Vertex counts in the verification include that closing one.
        auto ring = std::make_unique<CMXVertexList>();
        for (const CMXVertex& v : {CMXVertex(x, y, 0), CMXVertex(x + 5, y, 0), CMXVertex(x + 5, y + 5, 0),
                                   CMXVertex(x, y + 5, 0), CMXVertex(x, y, 0)})
            ring->AddVertex(v);
        polygon->m_ringList.push_back(std::move(ring));
        return polygon;
    }
    static CMXText* Text(CMXVectorEngine& dataSet, const std::string& string, double x, double y)
    {
        auto* text = new CMXText;
        text->SetText(string.c_str());
        text->m_vtInsertion = CMXVertex(x, y, 0);
        // Takes the first text style of the data set, so a style must have been added before a
        // text is made.
        text->m_nTextStyleId = dataSet.m_mxTextStyleList.GetAt(0)->m_nTextStyleId;
        return text;
    }

    // The map: layer group ROAD with the layers ROAD (two lines) and LABEL (a text),
    // group RIVER with the layer RIVER (a square). Tables ROAD and RIVER.
    static void BuildMap(CMXVectorEngine& dataSet, CMXDBEngine* engine)
    {
        // The style comes first because Text() looks it up. The entities are added in a fixed
        // order and get the ids 0 and 1 for the lines, 2 for the text and 3 for the square; the
        // expected error logs name these ids.
        auto* style = new CMXTextStyle;
        style->SetStyleName("STANDARD");
        style->SetFontName("Gulim");
        style->m_dHeight = 2;
        style->m_dWidth = 2;
        dataSet.AddTextStyle(style);
        CMXSystemLayer* road = AddLayer(dataSet, "ROAD", "ROAD");
        CMXSystemLayer* label = AddLayer(dataSet, "ROAD", "LABEL");
        CMXSystemLayer* river = AddLayer(dataSet, "RIVER", "RIVER");
        const CMXEntity* first = Add(dataSet, road, Line({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
        const CMXEntity* second = Add(dataSet, road, Line({{20, 0, 0}, {30, 0, 0}}));
        Add(dataSet, label, Text(dataSet, "Main", 1, 1));
        const CMXEntity* water = Add(dataSet, river, Square(50, 50));
        dataSet.RecalcExtent();
        // With no engine the map is a drawing without attributes, which is what the DXF and KVS
        // sources need.
        if (!engine)
            return;
        // A table bears the name of its layer group, and its first column repeats the entity id.
        // LABEL gets no records, so the map also covers a layer without attributes. A failed
        // ASSERT leaves this helper only, not the case that called it.
        ASSERT_EQ(engine->CreateTable("ROAD", {"ID", "NAME"}, {"long", "string"}), 1);
        ASSERT_EQ(engine->CreateTable("RIVER", {"ID", "NAME"}, {"long", "string"}), 1);
        ASSERT_EQ(engine->InsertRecord("ROAD", first->m_nId, {std::to_string(first->m_nId), "first"}), 1);
        ASSERT_EQ(engine->InsertRecord("ROAD", second->m_nId, {std::to_string(second->m_nId), "second"}), 1);
        ASSERT_EQ(engine->InsertRecord("RIVER", water->m_nId, {std::to_string(water->m_nId), "water"}), 1);
    }

    // Writes the map as a ZRM text pair at the path.
    static void WriteZrmMap(const std::string& path)
    {
        CMXVectorEngine dataSet;
        CMXDBEngine engine;
        // The engine's kind is chosen before BuildMap creates tables in it. The engine and the
        // data set are both handed to the bridge, so the attributes are written along with the
        // drawing.
        engine.m_nKind = MX_DBKIND_ZRA;
        BuildMap(dataSet, &engine);
        dataSet.m_pszFilePath = path;
        CMXImportExportZRM bridge;
        bridge.m_pVectorEngine = &dataSet;
        bridge.m_pDBEngine = &engine;
        ASSERT_TRUE(bridge.WriteZrm(path, 2));
    }

    static std::map<std::string, int> LayerCounts(const CMXVectorEngine& dataSet)
    {
        // Layers are counted by name over all groups, so layers of the same name in different
        // groups would be added together.
        std::map<std::string, int> counts;
        for (CMXUserLayer* group : dataSet.m_mxUserLayerList)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                counts[layer->m_pszName] += layer->m_mxEntityList.GetCount();
        return counts;
    }

    CMXMultiConvert m_convert;
    // Pieces of status text are appended as they come, without a separator; the line ends in the
    // expected strings are therefore the converter's own.
    std::string m_status;
    std::vector<std::string> m_messages;
    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_frame;

    void SetUp() override
    {
        // The base class has to prepare the temporary folder before anything uses it. The
        // callbacks capture this, which is sound because the converter is a member and lives no
        // longer than the fixture.
        CTempFolderTest::SetUp();
        m_convert.m_onStatusText = [this](const std::string& text) { m_status += text; };
        m_convert.m_onMessage = [this](const std::string& text) { m_messages.push_back(text); };
    }
};

// Must agree with BuildMap; an entity added there needs its count changed here.
const std::map<std::string, int> kMapCounts = {{"ROAD", 2}, {"LABEL", 1}, {"RIVER", 1}};

TEST_F(MultiConvertTest, EachKindWritesItsOutputAndTheOutputReadsBack)
{
    struct Case
    {
        bool bExport;
        int nKind;
        const char* source; // in its own folder
        const char* output; // what must exist afterwards
        // False for the two kinds whose status shows no " - Success." even though a checking level
        // is set.
        bool bVerifiedLine; // a result line follows the conversion line
    } cases[] = {
        {true, MX_CONVERT_EXPORT_DXF, "map.zrm", "map.dxf", true},
        {true, MX_CONVERT_EXPORT_ZRB, "map.zrm", "map.zrb", false},
        {true, MX_CONVERT_EXPORT_KVS, "map.zrm", "map.kvs", false},
        {true, MX_CONVERT_EXPORT_SHP, "map.zrm", "map/road_line.shp", true},
        {false, MX_CONVERT_IMPORT_DXF, "map.dxf", "map.zrm", true},
        {false, MX_CONVERT_IMPORT_KVS, "map.kvs", "map.zrm", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nKind);
        // A folder for each kind keeps the outputs apart; otherwise a map.zrm written as one
        // case's source could pass for another case's output.
        const fs::path folder = m_dir / std::to_string(c.nKind);
        fs::create_directories(folder);
        const std::string source = (folder / c.source).string();
        // The source is made with the writer of the format that the row reads: a DXF, a seed file
        // or a ZRM pair. The two import sources carry no attributes.
        if (c.nKind == MX_CONVERT_IMPORT_DXF) {
            CMXVectorEngine dataSet;
            BuildMap(dataSet, nullptr);
            CMXDxfWriter writer;
            writer.m_pVectorEngine = &dataSet;
            ASSERT_EQ(writer.Write(source), MX_RESULT_SUCCESS);
        } else if (c.nKind == MX_CONVERT_IMPORT_KVS) {
            CMXMapFileSet fileSet;
            auto* dataSet = new CMXVectorEngine;
            BuildMap(*dataSet, nullptr);
            dataSet->m_pszFilePath = source;
            fileSet.Add(dataSet);
            ASSERT_EQ(fileSet.SaveSeedFileOf(dataSet, false), MX_RESULT_SUCCESS);
        } else {
            WriteZrmMap(source);
        }
        m_status.clear();
        m_convert.m_nLevel = 2;
        m_convert.Run(c.bExport, c.nKind, {source}, std::time(nullptr));
        ASSERT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{true}) << m_status;
        EXPECT_TRUE(fs::exists(folder / c.output)) << c.output;
        // Compares two truth values, so a result line that appears where none is expected fails
        // just like a missing one.
        EXPECT_EQ(m_status.find(" - Success.\r\n") != std::string::npos, c.bVerifiedLine) << m_status;
        EXPECT_EQ(m_status.find("fail"), std::string::npos) << m_status;

        // The written map holds the layers with their entities.
        CMXVectorEngine output;
        output.m_pszFilePath = (folder / c.output).string();
        // Starts as a failure, so a seed file that cannot be opened keeps that value and stops at
        // the check below. The shapefile output takes the last branch and is not read back here.
        int nRead = MX_RESULT_FAILURE;
        if (std::string(c.output) == "map.zrm")
            nRead = output.ImportZrm(nullptr);
        else if (std::string(c.output) == "map.zrb")
            nRead = output.ImportZrb(nullptr);
        else if (std::string(c.output) == "map.dxf")
            nRead = MXImportDxf(output, output.m_pszFilePath, std::string());
        else if (std::string(c.output) == "map.kvs") {
            CMXRecordReader reader;
            nRead = reader.Open(output.m_pszFilePath) == MX_RESULT_SUCCESS ? output.ReadSeed(reader) : nRead;
        } else
            continue;
        ASSERT_EQ(nRead, MX_RESULT_SUCCESS);
        std::map<std::string, int> counts = LayerCounts(output);
        // Every layer arrives, the text layer too, which has no attribute table.
        for (const auto& [name, nCount] : kMapCounts)
            EXPECT_EQ(counts[name], nCount) << name;
    }
}

TEST_F(MultiConvertTest, AFailingRowIsReportedAndTheRunGoesOn)
{
    // The bad row stands between two good ones, so the third output proves that the run went on
    // after the failure.
    const std::vector<std::string> rows = {Path("one.dxf"), Path("bad.dxf"), Path("three.dxf")};
    for (const std::string& row : {rows[0], rows[2]}) {
        CMXVectorEngine dataSet;
        BuildMap(dataSet, nullptr);
        CMXDxfWriter writer;
        writer.m_pVectorEngine = &dataSet;
        ASSERT_EQ(writer.Write(row), MX_RESULT_SUCCESS);
    }
    WriteFile(rows[1], "this is no drawing");
    m_convert.m_nLevel = 0;
    m_convert.Run(false, MX_CONVERT_IMPORT_DXF, rows, std::time(nullptr));
    // One entry for each row, in the order given, a failed row included.
    EXPECT_EQ(m_convert.m_arrRowSucceeded, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(fs::exists(Path("one.zrm")));
    EXPECT_FALSE(fs::exists(Path("bad.zrm")));
    EXPECT_TRUE(fs::exists(Path("three.zrm")));
    // At level 0 no result follows a conversion line; each entry has a line of its own.
    EXPECT_EQ(m_status, "변환 : [one.dxf]->[one.zrm]\r\n변환 : [bad.dxf]->[bad.zrm]\r\n"
                        "변환 : [bad.dxf] file open Error\r\n변환 : [three.dxf]->[three.zrm]\r\n");

    // A map that cannot be read is not exported.
    m_convert.Run(true, MX_CONVERT_EXPORT_DXF, {Path("broken.zrm")}, std::time(nullptr));
    EXPECT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{false});
    EXPECT_FALSE(fs::exists(Path("broken.dxf")));
    EXPECT_EQ(m_messages, std::vector<std::string>{"Fail Import zrm file."});
}

TEST_F(MultiConvertTest, CancelEndsTheRunAfterTheCurrentRow)
{
    WriteZrmMap(Path("a.zrm"));
    WriteZrmMap(Path("b.zrm"));
    int nRows = 0;
    // Returning true asks the run to stop. The counter makes that happen after the first row, when
    // its output is complete.
    m_convert.m_onRowDone = [&] { return ++nRows == 1; };
    m_convert.Run(true, MX_CONVERT_EXPORT_DXF, {Path("a.zrm"), Path("b.zrm")}, std::time(nullptr));
    EXPECT_TRUE(m_convert.m_bCancelled);
    // A row that was never begun has no entry at all, so the list is shorter than the list of
    // sources.
    EXPECT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{true});
    EXPECT_TRUE(fs::exists(Path("a.dxf")));
    EXPECT_FALSE(fs::exists(Path("b.dxf")));
}

// A seed file that is refused names, in a line after its row's, what is wrong and where.
TEST_F(MultiConvertTest, ARefusedSeedFileRowNamesTheFaultAndItsPlace)
{
    // The file ends after nine characters, inside the identifier that opens a seed file, so the
    // fault is reported at offset 0.
    WriteFile(Path("short.kvs"), "Mirox v2.");
    m_convert.Run(false, MX_CONVERT_IMPORT_KVS, {Path("short.kvs")}, std::time(nullptr));
    EXPECT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{false});
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // beginning of the text. The end of the line is checked separately, which leaves the wording
    // of the reason open.
    EXPECT_EQ(m_status.rfind("변환 : [short.kvs]->[short.zrm]\r\n변환 : [short.kvs] file open Error: 식별자: ", 0), 0u)
        << m_status;
    EXPECT_NE(m_status.find("(오프셋 0바이트)\r\n"), std::string::npos) << m_status;
    EXPECT_FALSE(fs::exists(Path("short.zrm")));
}

// Cancel that comes while a row writes its output (a map of many entities, written in
// parts): the files the row made are gone, the row counts as not converted, and no
// failure is reported for it.
TEST_F(MultiConvertTest, CancelWhileARowWritesLeavesNoOutputAndNoFailure)
{
    {
        CMXVectorEngine dataSet;
        BuildMap(dataSet, nullptr);
        const short nLayer = dataSet.FindSystemLayerByName("ROAD")->m_nLayerId;
        for (int i = 0; i < 5000; ++i) {
            auto* point = new CMXPoint;
            // The points fill a grid 50 wide and 100 high: number 0 lies at (100, 200) and number
            // 4999 at (149, 299). Thousands of entities make the writing long enough to be
            // cancelled part way.
            point->m_vtPoint = CMXVertex(100 + i % 50, 200 + i / 50, 0);
            point->m_nLayerId = nLayer;
            ASSERT_EQ(dataSet.AddEntity(point), MX_RESULT_SUCCESS);
        }
        CMXDxfWriter writer;
        writer.m_pVectorEngine = &dataSet;
        ASSERT_EQ(writer.Write(Path("drawing.dxf")), MX_RESULT_SUCCESS);
        CMXImportExportZRM bridge;
        bridge.m_pVectorEngine = &dataSet;
        ASSERT_TRUE(bridge.WriteZrm(Path("many.zrm"), 2));
    }
    const struct
    {
        bool bExport;
        int nKind;
        const char* source;
        // Both files of a pair are listed, since a cancelled row must take away the companion file
        // as well as the map.
        std::vector<const char*> outputs;
    } cases[] = {{false, MX_CONVERT_IMPORT_DXF, "drawing.dxf", {"drawing.zrm", "drawing.zra"}},
                 {true, MX_CONVERT_EXPORT_ZRB, "many.zrm", {"many.zrb", "many.zrn"}},
                 {true, MX_CONVERT_EXPORT_KVS, "many.zrm", {"many.kvs", "many.mdb"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string sourceBytes = ReadFile(Path(c.source));
        // Cancel comes once the row's step is the writing of its output.
        std::atomic<bool> bWriting{false};
        CMXWorkerFrameServices frame(
            [&bWriting](const std::string& text) {
                // The phrase means "is writing" and is the signal that the output step has begun.
                // If the converter's wording changes, the flag is never set and the run ends
                // without being cancelled, which the checks below report.
                if (text.find("쓰고 있습니다") != std::string::npos)
                    bWriting = true;
            },
            nullptr);
        // Both scopes need names, since an unnamed temporary would end at its own semicolon. They
        // are declared after the objects they refer to, so they are gone before those are
        // destroyed at the end of each pass.
        const CMXThreadFrameServicesScope frameScope(frame);
        const CMXCancelScope cancel([&bWriting] { return bWriting.load(); });
        m_status.clear();
        m_messages.clear();
        m_convert.Run(c.bExport, c.nKind, {Path(c.source)}, std::time(nullptr));
        EXPECT_TRUE(m_convert.m_bCancelled);
        // Unlike a row that was never begun, a row cancelled while it ran has an entry, and the
        // entry is false.
        EXPECT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{false});
        for (const char* output : c.outputs)
            EXPECT_FALSE(fs::exists(Path(output))) << output;
        EXPECT_EQ(ReadFile(Path(c.source)), sourceBytes);
        EXPECT_EQ(m_status.find("fail"), std::string::npos) << m_status;
        EXPECT_EQ(m_status.find("Error"), std::string::npos) << m_status;
        EXPECT_NE(m_status.find(" - 취소 : [" + std::string(c.source) + "] "), std::string::npos) << m_status;
        EXPECT_TRUE(m_messages.empty());
    }
}

TEST_F(MultiConvertTest, VerificationLogsDifferencesByLevel)
{
    CMXVectorEngine source;
    BuildMap(source, nullptr);
    source.m_pszFilePath = Path("a.zrm");
    // The output: ROAD's second line gained a vertex, LABEL's text moved and changed,
    // RIVER is missing.
    CMXVectorEngine output;
    // Both maps come from the same builder and so start with equal ids, counts and coordinates;
    // the differences are exactly the changes made below.
    BuildMap(output, nullptr);
    output.DeleteUserLayerByName("RIVER");
    CMXSystemLayer* road = output.FindSystemLayerByName("ROAD");
    // Entity 1 has two vertices in the source and three here after this. The casts rely on
    // BuildMap having put lines on ROAD and a text on LABEL.
    static_cast<CMXLine*>(road->m_mxEntityList.GetAt(1))->AddVertex(40, 0, 0);
    auto* text = static_cast<CMXText*>(output.FindSystemLayerByName("LABEL")->m_mxEntityList.GetAt(0));
    text->SetText("Other");
    text->m_vtInsertion.x += 1;

    std::tm when{};
    when.tm_year = 126;
    // Months count from 0, so 2 is March and the time gives the stamp 0304_0506.
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 5;
    when.tm_min = 6;
    // A negative value lets mktime decide whether daylight saving applies, so the local hour stays
    // 5 wherever this runs.
    when.tm_isdst = -1;
    const std::time_t now = std::mktime(&when);
    struct Case
    {
        int nLevel;
        // A higher level keeps the lines of the lower ones and adds its own: entity counts and
        // missing layers at 1, vertex counts at 2, details and positions at 3. A missing layer
        // gives two lines, and so does the one text that was both changed and moved. The numbers
        // follow the order of the log, so RIVER's lines move from 1 and 2 to 4 and 5.
        const char* lines;
    } cases[] = {
        {1, "\r\n1. [레이어 객체 갯수 오류] [레이어:RIVER] [원본:1] [대상:0]"
            "\r\n2. [해당 레이어 존재하지 않음] [레이어:RIVER]"},
        {2, "\r\n1. [객체 정점 갯수 오류] [레이어:ROAD] [원본 ID:1]"
            "\r\n2. [레이어 객체 갯수 오류] [레이어:RIVER] [원본:1] [대상:0]"
            "\r\n3. [해당 레이어 존재하지 않음] [레이어:RIVER]"},
        {3, "\r\n1. [객체 정점 갯수 오류] [레이어:ROAD] [원본 ID:1]"
            "\r\n2. [정점 세부 정보 오류] [레이어:LABEL] [원본 ID:2]"
            "\r\n3. [정점 위치 정보 오류] [레이어:LABEL] [원본 ID:2]"
            "\r\n4. [레이어 객체 갯수 오류] [레이어:RIVER] [원본:1] [대상:0]"
            "\r\n5. [해당 레이어 존재하지 않음] [레이어:RIVER]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLevel);
        m_convert.m_nLevel = c.nLevel;
        // The time is fixed, so the passes share one file name. Removing the file first makes the
        // exact comparison below see this level's lines alone; on the first pass there is nothing
        // to remove, which is no error.
        fs::remove(Path("ErrLog_0304_0506.txt"));
        m_convert.StartErrorLog(m_dir.string(), now);
        EXPECT_EQ(m_convert.m_strErrorLogPath, Path("ErrLog_0304_0506.txt"));
        // Layers are visited in the source's order, ROAD, LABEL, RIVER, and this decides the order
        // of the expected lines.
        for (CMXUserLayer* group : source.m_mxUserLayerList)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                m_convert.CheckSystemLayer(*layer, output);
        EXPECT_EQ(CMXEncoding::FromCp949(ReadFile(m_convert.m_strErrorLogPath)),
                  std::string(";Kartovia 포맷 변환 오류 검사 로그.\r\n;0304_0506") + c.lines);
    }

    // An output that cannot be read back fails the verification.
    m_convert.StartErrorLog(m_dir.string(), now);
    // The output path does not exist, so the verification fails before it can compare anything.
    // The log names both files in a heading and numbers the errors below it from 1.
    EXPECT_EQ(m_convert.VerifyConversion(MX_CONVERT_IMPORT_DXF, source, nullptr, Path("missing.zrm")),
              MX_RESULT_FAILURE);
    EXPECT_NE(CMXEncoding::FromCp949(ReadFile(m_convert.m_strErrorLogPath))
                  .find("# Convert File [a.zrm] to [missing.zrm]\r\n1. [대상 파일을 쓰거나 읽을 수 없음]"),
              std::string::npos);
    // A suffix is removed when it names a kind of geometry. "BANK" does not, and the empty result
    // tells the caller that the name has no such suffix.
    EXPECT_EQ(CMXMultiConvert::StripGeometrySuffix("ROAD_line"), "ROAD");
    EXPECT_EQ(CMXMultiConvert::StripGeometrySuffix("ROAD_BANK"), "");
    // Only the last extension is replaced, so a dot inside the name stays.
    EXPECT_EQ(CMXMultiConvert::ChangeExtension("/m/plan.old.dxf", "zrm"), "/m/plan.old.zrm");
}

TEST_F(MultiConvertTest, LayerOptionsCopyOnlyTheNamedLayersWithTheirRecords)
{
    CMXVectorEngine source;
    CMXDBEngine sourceAttributes;
    sourceAttributes.m_nKind = MX_DBKIND_ZRA;
    BuildMap(source, &sourceAttributes);
    // A group without a table keeps its entities, without records.
    Add(source, AddLayer(source, "NOTABLE", "NOTABLE"), Line({{0, 0, 0}, {1, 1, 0}}));
    CMXVectorEngine destination;
    CMXDBEngine destinationAttributes;
    destinationAttributes.m_nKind = MX_DBKIND_ZRA;
    CMXLayerOptions options;
    // A row is a layer name and a kind letter. U takes a whole group, so "ROAD;U" brings LABEL
    // along, while S takes a single layer. Blanks around a row and the case of the name and letter
    // do not matter, as " river;s " shows. MISSING matches nothing and X is no known kind.
    options.m_arrRows = {" river;s ", "ROAD;U", "ROAD;u", "NOTABLE;U", "MISSING;U", "ROAD;X"};
    std::vector<std::string> warnings;
    options.m_onWarning = [&](const std::string& text) { warnings.push_back(text); };
    // Texts refer to their style by id, so the styles are put into the destination before the
    // entities are copied.
    CMXLayerOptions::CopySymbolsAndTextStyles(destination, source);
    ASSERT_TRUE(options.ApplyLayerOptions(source, destination, &sourceAttributes, &destinationAttributes));

    // Each layer once, though ROAD is named twice.
    EXPECT_EQ(LayerCounts(destination),
              (std::map<std::string, int>{{"ROAD", 2}, {"LABEL", 1}, {"RIVER", 1}, {"NOTABLE", 1}}));
    EXPECT_EQ(warnings.size(), 1u);
    // Records under the new ids, in the destination's engine only.
    for (const char* table : {"ROAD", "RIVER"}) {
        // The tables are named like these layers, so one name finds both the entities and their
        // records. The lookup uses the copied entity's id, which fails if a record kept an old id
        // that no longer fits.
        CMXSystemLayer* layer = destination.FindSystemLayerByName(table);
        for (CMXEntity* entity : layer->m_mxEntityList) {
            const auto values = destinationAttributes.GetRecordValues(table, entity->m_nId, 2);
            ASSERT_TRUE(values) << table << entity->m_nId;
            EXPECT_EQ((*values)[1], std::string(table) == "RIVER"
                                        ? "water"
                                        : (entity == layer->m_mxEntityList.GetAt(0) ? "first" : "second"));
        }
    }
    // Still two tables on either side: LABEL and NOTABLE have none and must not cause an empty one
    // to be made.
    EXPECT_EQ(sourceAttributes.GetTableCount(), 2);
    EXPECT_EQ(destinationAttributes.GetTableCount(), 2);
}

TEST_F(MultiConvertTest, OptionTableRoundTripsAndTakesBothHeaders)
{
    CMXLayerOptions options;
    // The second row has a semicolon inside the layer's name. The kind is split off at the last
    // one, so "a;b;S" gives the name "a;b" and the kind S.
    options.m_arrRows = {"도로;U", "a;b;S"};
    ASSERT_EQ(options.SaveOptionTable(Path("cf.tbl")), 1);
    // The saved form is a heading, an empty line and then the rows, in CP949 with CR LF line ends.
    EXPECT_EQ(ReadFile(Path("cf.tbl")),
              "## Mirox V2.0 CF Table ##\r\n\r\n" + CMXEncoding::ToCp949("도로;U") + "\r\na;b;S\r\n");
    CMXLayerOptions loaded;
    ASSERT_EQ(loaded.LoadOptionTable(Path("cf.tbl")), 1);
    EXPECT_EQ(loaded.m_arrRows, options.m_arrRows);
    EXPECT_EQ(CMXLayerOptions::LayerNameOf("a;b;S"), "a;b");
    EXPECT_EQ(CMXLayerOptions::KindOf("도로;u"), 'U');

    // This heading is accepted too, here with bare LF line ends and no empty line after it.
    WriteFile(Path("new.tbl"), "## Kartovia v1.0 CF Table ##\nX;S\n");
    ASSERT_EQ(loaded.LoadOptionTable(Path("new.tbl")), 1);
    // The object held two rows from the earlier load; a successful load replaces them and does not
    // append.
    EXPECT_EQ(loaded.m_arrRows, std::vector<std::string>{"X;S"});
    bool bWrongHeader = false;
    WriteFile(Path("other.tbl"), "## Something else ##\r\nX;S\r\n");
    EXPECT_EQ(loaded.LoadOptionTable(Path("other.tbl"), &bWrongHeader), 0);
    EXPECT_TRUE(bWrongHeader);
    // The flag is still true from the call before. A file that cannot be opened must set it back
    // to false, so that the caller can tell an unreadable file from one with a foreign heading.
    EXPECT_EQ(loaded.LoadOptionTable(Path("none.tbl"), &bWrongHeader), 0);
    EXPECT_FALSE(bWrongHeader);
}

// A folder of shapefiles becomes a map that keeps the heights, the shapefile's own "id"
// values (beside the map's entity ids) and the decimals its table stores (up to the
// seven a map's record holds).
TEST_F(MultiConvertTest, ShapeFolderImportKeepsHeightsTheSourceIdsAndDecimals)
{
    const std::string folder = Path("wells");
    fs::create_directories(folder);
    SHPHandle shp = SHPCreate((folder + "/well.shp").c_str(), SHPT_POINTZ);
    ASSERT_NE(shp, nullptr);
    for (int i = 0; i < 2; ++i) {
        const double x = 100 + i, y = 200 + i, z = 35.25 + i;
        // The heights are 35.25 and 36.25, fractions that binary numbers hold exactly. In the
        // calls below, -1 appends the shape as a new record, and the object still has to be freed
        // by its maker.
        SHPObject* object = SHPCreateSimpleObject(SHPT_POINTZ, 1, &x, &y, &z);
        SHPWriteObject(shp, -1, object);
        SHPDestroyObject(object);
    }
    SHPClose(shp);
    DBFHandle dbf = DBFCreate((folder + "/well.dbf").c_str());
    // This name clashes with the ID column that a map's table has for its own entity ids, apart
    // from case. The source values 501 and 502 are expected under SHP_ID instead.
    DBFAddField(dbf, "id", FTInteger, 10, 0);
    DBFAddField(dbf, "DEPTH", FTDouble, 20, 8);
    for (int i = 0; i < 2; ++i) {
        DBFWriteIntegerAttribute(dbf, i, 0, 501 + i);
        DBFWriteDoubleAttribute(dbf, i, 1, 1.2345678 + i);
    }
    DBFClose(dbf);

    m_convert.Run(false, MX_CONVERT_IMPORT_SHP, {folder}, std::time(nullptr));
    ASSERT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{true}) << m_status;
    CMXVectorEngine output;
    // The map is written beside the folder and takes the folder's name.
    output.m_pszFilePath = folder + ".zrm";
    CMXDBEngine engine;
    ASSERT_EQ(output.ImportZrm(&engine), MX_RESULT_SUCCESS);
    // Ids start at 0, so id 1 is the second record: height 36.25, source id 502 and depth
    // 2.2345678.
    const CMXEntity* second = output.FindEntityById(1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetType(), MX_ENTITY_POINT);
    EXPECT_DOUBLE_EQ(static_cast<const CMXPoint*>(second)->m_vtPoint.z, 36.25);
    std::int16_t nFound = 0;
    EXPECT_EQ(engine.GetValueByName(nFound, "WELL", 1, "ID"), "1");
    EXPECT_EQ(engine.GetValueByName(nFound, "WELL", 1, "SHP_ID"), "502");
    // Compared as a number, because the stored text may be padded or carry more zeros.
    EXPECT_DOUBLE_EQ(std::stod(engine.GetValueByName(nFound, "WELL", 1, "DEPTH")), 2.2345678);
}

// A whole number of twenty digits (beyond 64 bits) goes whole through the folder
// conversion of shapefiles to a ZRM map, which says " - Success." only then, and back
// out through the map's conversion to shapefiles: GDAL reads the written field as that
// number, and the field holds its digits.
TEST_F(MultiConvertTest, TwentyDigitWholeNumbersGoWholeIntoAZrmMapAndBackOut)
{
    // Larger than 9223372036854775807, the greatest signed 64-bit value, so a step that goes
    // through such an integer cannot keep it.
    const std::string big = "12345678901234567890";
    const std::string folder = Path("parcels");
    fs::create_directories(folder);
    SHPHandle shp = SHPCreate((folder + "/parcel.shp").c_str(), SHPT_POINT);
    ASSERT_NE(shp, nullptr);
    const double x = 10, y = 20;
    SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
    SHPWriteObject(shp, -1, point);
    SHPDestroyObject(point);
    SHPClose(shp);
    DBFHandle dbf = DBFCreateEx((folder + "/parcel.dbf").c_str(), "LDID/121");
    DBFAddField(dbf, "BIG", FTInteger, 20, 0);
    // Puts the characters into the field as they are; the integer and double writers of shapelib
    // could not carry all twenty digits. The call wants a writable pointer, hence the temporary
    // copy, which lives until the statement ends.
    ASSERT_TRUE(DBFWriteAttributeDirectly(dbf, 0, 0, std::string(big).data()));
    DBFClose(dbf);

    m_convert.m_nLevel = 1;
    m_convert.Run(false, MX_CONVERT_IMPORT_SHP, {folder}, std::time(nullptr));
    ASSERT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{true}) << m_status;
    EXPECT_NE(m_status.find(" - Success.\r\n"), std::string::npos) << m_status;
    CMXVectorEngine output;
    output.m_pszFilePath = folder + ".zrm";
    CMXDBEngine engine;
    ASSERT_EQ(output.ImportZrm(&engine), MX_RESULT_SUCCESS);
    std::int16_t nFound = 0;
    std::string value = engine.GetValueByName(nFound, "PARCEL", 0, "BIG");
    // Numeric fields may be padded with blanks on the left. For an all-blank value the search
    // gives npos, which min turns into the length, so the whole text is removed.
    value.erase(0, std::min(value.find_first_not_of(' '), value.size()));
    EXPECT_EQ(value, big);

    // Cleared so that a failure message below shows the text of the export alone.
    m_status.clear();
    m_convert.Run(true, MX_CONVERT_EXPORT_SHP, {folder + ".zrm"}, std::time(nullptr));
    ASSERT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{true}) << m_status;
    // The export goes into the folder named after the map, which here is the source folder itself.
    // The suffix for the kind of geometry keeps parcel_point apart from the original parcel files.
    const std::string written = folder + "/parcel_point.dbf";
    DBFHandle back = DBFOpen(written.c_str(), "rb");
    ASSERT_NE(back, nullptr);
    const int nField = DBFGetFieldIndex(back, "BIG");
    ASSERT_GE(nField, 0);
    // The pointer returned belongs to the open handle, so the text is copied into a string before
    // the file is closed.
    std::string digits = DBFReadStringAttribute(back, 0, nField);
    DBFClose(back);
    digits.erase(0, std::min(digits.find_first_not_of(' '), digits.size()));
    EXPECT_EQ(digits, big);
    GDALAllRegister();
    GDALDatasetH file = GDALOpenEx(written.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    ASSERT_NE(file, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(file, 0);
    OGRFeatureH feature = OGR_L_GetNextFeature(layer);
    ASSERT_NE(feature, nullptr);
    // A double holds about 16 digits, so this shows only that GDAL takes the field for the right
    // number. The exact digits were compared as text above.
    EXPECT_DOUBLE_EQ(OGR_F_GetFieldAsDouble(feature, OGR_F_GetFieldIndex(feature, "BIG")), 12345678901234567890.0);
    OGR_F_Destroy(feature);
    GDALClose(file);
}

// The check of a shapefile export reads back the files the conversion wrote and no
// others: the operator's own shapefile of a layer's name in the output folder, its
// .dbf a record short, is no part of the output and fails nothing.
TEST_F(MultiConvertTest, ShapeExportCheckReadsOnlyTheFilesTheConversionWrote)
{
    const std::string source = Path("map.zrm");
    WriteZrmMap(source);
    fs::create_directories(Path("map"));
    // The conversion writes road_line, label_text and river_polygon into this folder, so the name
    // road collides with none of them.
    SHPHandle hSHP = SHPCreate(Path("map/road.shp").c_str(), SHPT_POINT);
    ASSERT_NE(hSHP, nullptr);
    for (int i = 0; i < 3; ++i) {
        double x = i;
        double y = i;
        SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
        SHPWriteObject(hSHP, -1, point);
        SHPDestroyObject(point);
    }
    SHPClose(hSHP);
    DBFHandle hDBF = DBFCreate(Path("map/road.dbf").c_str());
    DBFAddField(hDBF, "NAME", FTString, 10, 0);
    // Records 1 and 2 are never written, which leaves the table with one record against three
    // shapes. Reading this pair as output would therefore make the check fail.
    DBFWriteStringAttribute(hDBF, 0, 0, "mine");
    DBFClose(hDBF);

    m_convert.m_nLevel = 2;
    m_convert.Run(true, MX_CONVERT_EXPORT_SHP, {source}, std::time(nullptr));
    ASSERT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{true}) << m_status;
    EXPECT_NE(m_status.find(" - Success.\r\n"), std::string::npos) << m_status;
    EXPECT_EQ(m_status.find("fail"), std::string::npos) << m_status;
}

// A map whose attribute file is missing is converted with its drawing; the status says
// why the .dbf files hold the entity numbers only.
TEST_F(MultiConvertTest, ShapeExportOfAMapWithoutItsAttributeFileKeepsTheDrawingAndSaysSo)
{
    const std::string source = Path("bare.zrm");
    WriteZrmMap(source);
    // Both files were written together; removing the attribute file leaves a map whose drawing can
    // still be read.
    ASSERT_TRUE(fs::remove(Path("bare.zra")));
    m_convert.m_nLevel = 1;
    m_convert.Run(true, MX_CONVERT_EXPORT_SHP, {source}, std::time(nullptr));
    ASSERT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{true}) << m_status;
    // The lack of attributes is told in the status text and raises no message, and the row still
    // counts as converted.
    EXPECT_TRUE(m_messages.empty());
    EXPECT_NE(m_status.find("속성 파일(bare.zra)이 없어 도형만 변환합니다"), std::string::npos) << m_status;
    EXPECT_EQ(m_status.find("fail"), std::string::npos) << m_status;
    // Each layer group's kinds, with one .dbf record per shape.
    for (const auto& [name, nCount] :
         std::map<std::string, int>{{"road_line", 2}, {"label_text", 1}, {"river_polygon", 1}}) {
        SCOPED_TRACE(name);
        SHPHandle hSHP = SHPOpen(Path("bare/" + name + ".shp").c_str(), "rb");
        // The folder's listing serves only to explain a failure, when the expected shapefile is
        // not there.
        std::string written;
        for (const auto& entry : fs::directory_iterator(Path("bare")))
            written += entry.path().filename().string() + " ";
        ASSERT_NE(hSHP, nullptr) << written;
        int nShapes = 0;
        SHPGetInfo(hSHP, &nShapes, nullptr, nullptr, nullptr);
        SHPClose(hSHP);
        EXPECT_EQ(nShapes, nCount);
        DBFHandle hDBF = DBFOpen(Path("bare/" + name + ".dbf").c_str(), "rb");
        ASSERT_NE(hDBF, nullptr);
        // One record per shape is required even without attributes, because shapes and records are
        // matched by position.
        EXPECT_EQ(DBFGetRecordCount(hDBF), nCount);
        DBFClose(hDBF);
    }
}

// A DXF holds each ring of a polygon as a polyline of its own and a layer name with '_'
// for its blanks: a complete drawing passes the check at every level, and a drawing that
// lost a ring or a ring's vertex does not.
TEST_F(MultiConvertTest, DxfExportCheckCountsEachPolygonRingAsAPolyline)
{
    const auto build = [](CMXVectorEngine& dataSet, int nRings, int nHoleVertices) {
        BuildMap(dataSet, nullptr);
        CMXSystemLayer* bank = AddLayer(dataSet, "RIVER", "RIVER BANK");
        CMXPolygon* lake = Square(100, 100);
        auto hole = std::make_unique<CMXVertexList>();
        // With three vertices the hole runs (101,101), (102,101), (101,102) and is then closed,
        // four in all; with two it lacks the last corner and has three. The comparisons add 0 or 1
        // to the coordinate.
        for (int i = 0; i < nHoleVertices; ++i)
            hole->AddVertex(CMXVertex(101 + (i % 3 == 1), 101 + (i % 3 == 2), 0));
        hole->AddVertex(CMXVertex(101, 101, 0));
        // With one ring the hole is left out and the lake is a plain square. The layer RIVER BANK
        // thus holds two polygons but either 3 or 2 rings.
        if (nRings > 1)
            lake->m_ringList.push_back(std::move(hole));
        Add(dataSet, bank, lake);
        Add(dataSet, bank, Square(200, 200));
        dataSet.RecalcExtent();
    };
    const std::string source = Path("lake.zrm");
    {
        CMXVectorEngine dataSet;
        build(dataSet, 2, 3);
        dataSet.m_pszFilePath = source;
        CMXImportExportZRM bridge;
        bridge.m_pVectorEngine = &dataSet;
        ASSERT_TRUE(bridge.WriteZrm(source, 2));
    }
    for (int nLevel : {1, 2, 3}) {
        SCOPED_TRACE(nLevel);
        m_status.clear();
        m_convert.m_nLevel = nLevel;
        // Each level writes the same lake.dxf anew, and the last one is the file that GDAL opens
        // below.
        m_convert.Run(true, MX_CONVERT_EXPORT_DXF, {source}, std::time(nullptr));
        ASSERT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{true})
            << m_status << CMXEncoding::FromCp949(ReadFile(m_convert.m_strErrorLogPath));
        EXPECT_NE(m_status.find(" - Success.\r\n"), std::string::npos) << m_status;
        EXPECT_EQ(m_status.find("fail"), std::string::npos) << m_status;
    }
    // GDAL reads three polylines on the layer: the lake's two rings and the square.
    GDALAllRegister();
    const char* const drivers[] = {"DXF", nullptr};
    GDALDatasetH drawing = GDALOpenEx(Path("lake.dxf").c_str(), GDAL_OF_VECTOR, drivers, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    // GDAL puts all the drawing's entities into one layer and gives the DXF layer name as a field,
    // hence the filter. It uses the underscore because that is how the name stands in the file.
    OGRLayerH entities = GDALDatasetGetLayer(drawing, 0);
    OGR_L_SetAttributeFilter(entities, "Layer = 'RIVER_BANK'");
    EXPECT_EQ(OGR_L_GetFeatureCount(entities, TRUE), 3);
    GDALClose(drawing);

    // Drawings that lost something are reported against what the DXF should hold.
    struct Case
    {
        const char* name;
        int nLevel, nRings, nHoleVertices;
        double dTextHeight;
        const char* line;
    } cases[] = {
        {"a ring lost", 2, 1, 3, 2, "[레이어 객체 갯수 오류] [레이어:RIVER BANK] [원본:3] [대상:2]"},
        {"a vertex lost", 2, 2, 2, 2, "[객체 정점 갯수 오류] [레이어:RIVER BANK] [원본 ID:"},
        {"a text of another height", 3, 2, 3, 3, "[정점 세부 정보 오류] [레이어:LABEL] [원본 ID:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXVectorEngine original;
        build(original, 2, 3);
        original.m_pszFilePath = source;
        CMXVectorEngine damaged;
        build(damaged, c.nRings, c.nHoleVertices);
        // The text itself is the same in both maps. Its height comes from the style, so changing
        // the style is enough to make the level 3 check differ in the third case; the others keep
        // the source's 2.
        damaged.m_mxTextStyleList.GetAt(0)->m_dHeight = c.dTextHeight;
        CMXDxfWriter writer;
        writer.m_pVectorEngine = &damaged;
        ASSERT_EQ(writer.Write(Path("damaged.dxf")), MX_RESULT_SUCCESS);
        m_convert.m_nLevel = c.nLevel;
        m_convert.StartErrorLog(m_dir.string(), std::time(nullptr));
        EXPECT_EQ(m_convert.VerifyConversion(MX_CONVERT_EXPORT_DXF, original, nullptr, Path("damaged.dxf")),
                  MX_RESULT_FAILURE);
        const std::string log = CMXEncoding::FromCp949(ReadFile(m_convert.m_strErrorLogPath));
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(log.find("[레이어:RIVER BANK] [원본:1]"), std::string::npos) << log;
        // RIVER BANK must still be matched with RIVER_BANK in the drawing; a comparison of the
        // bare names would report the layer as missing.
        EXPECT_EQ(log.find("해당 레이어 존재하지 않음"), std::string::npos) << log;
    }
}

// SHP -> ZRM -> SHP of a folder whose first record is a line of two parts, before other
// records, and of one whose second record has no geometry: GDAL reads every record back,
// and the check of every level passes the correct result. The ZRM map cannot hold the
// record without geometry: the import row says how many it leaves out.
TEST_F(MultiConvertTest, ShapeRoundTripWithATwoPartLineFirstPassesTheCheck)
{
    const std::string folder = Path("sheet");
    fs::create_directories(folder);
    GDALAllRegister();
    // Writes one line shapefile with a NAME field and one record for each text. An empty text
    // makes a record without geometry.
    const auto write = [&](const std::string& name, const std::vector<const char*>& wkts) {
        GDALDatasetH file = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), (folder + "/" + name + ".shp").c_str(), 0,
                                       0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(file, nullptr);
        OGRLayerH layer = GDALDatasetCreateLayer(file, name.c_str(), nullptr, wkbMultiLineString, nullptr);
        OGRFieldDefnH field = OGR_Fld_Create("NAME", OFTString);
        OGR_Fld_SetWidth(field, 10);
        OGR_L_CreateField(layer, field, TRUE);
        OGR_Fld_Destroy(field);
        for (std::size_t i = 0; i < wkts.size(); ++i) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGR_F_SetFieldString(feature, 0, ("r" + std::to_string(i)).c_str());
            if (*wkts[i]) {
                OGRGeometryH geometry = nullptr;
                // The function moves this pointer past what it has read but does not write to the
                // text, so the cast does no harm to the literal.
                char* wkt = const_cast<char*>(wkts[i]);
                OGR_G_CreateFromWkt(&wkt, nullptr, &geometry);
                // The feature takes over the geometry, so it must not be destroyed separately. The
                // feature itself stays with the caller and is destroyed after the layer has stored
                // it.
                OGR_F_SetGeometryDirectly(feature, geometry);
            }
            EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
            OGR_F_Destroy(feature);
        }
        // Closing writes the remaining data to disk, so it has to come before the converter reads
        // the folder.
        GDALClose(file);
    };
    write("road",
          {"MULTILINESTRING ((0 0,1 0,2 1),(5 5,6 6))", "LINESTRING (10 10,11 12)", "LINESTRING (20 20,21 21,22 23)"});
    write("river", {"LINESTRING (30 30,31 31)", "", "LINESTRING (40 40,41 42)"});

    m_convert.m_nLevel = 3;
    m_convert.Run(false, MX_CONVERT_IMPORT_SHP, {folder}, std::time(nullptr));
    ASSERT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{true}) << m_status;
    // Only river has a record without geometry, so the note names that file and the count 1.
    EXPECT_NE(m_status.find("river.shp: 도형이 없는 레코드 1개는 속성 행과 함께 저장되지 않습니다."), std::string::npos)
        << m_status;
    for (const int nLevel : {1, 2, 3}) {
        SCOPED_TRACE(nLevel);
        m_status.clear();
        m_convert.m_nLevel = nLevel;
        m_convert.Run(true, MX_CONVERT_EXPORT_SHP, {folder + ".zrm"}, std::time(nullptr));
        ASSERT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{true}) << m_status;
        EXPECT_NE(m_status.find(" - Success.\r\n"), std::string::npos) << m_status;
        EXPECT_EQ(m_status.find("fail"), std::string::npos) << m_status;
    }
    GDALDatasetH road = GDALOpenEx((folder + "/road_line.shp").c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_NE(road, nullptr);
    // The line of two parts must come back as one record. Had it been split into a record for each
    // part, the count would be 4.
    EXPECT_EQ(OGR_L_GetFeatureCount(GDALDatasetGetLayer(road, 0), 1), 3);
    OGRFeatureH first = OGR_L_GetFeature(GDALDatasetGetLayer(road, 0), 0);
    ASSERT_NE(first, nullptr);
    // Record 0 is the two-part line. The geometry reference belongs to the feature, so only the
    // feature is destroyed.
    EXPECT_EQ(OGR_G_GetGeometryCount(OGR_F_GetGeometryRef(first)), 2);
    OGR_F_Destroy(first);
    GDALClose(road);
}

// Rows the conversion makes keep every digit of a whole number of 10 to 18 digits and
// every date, in each store it writes (the seed file's SQLite store, the .zrn of a binary
// map, the tables of the layer options), as each reads back. A value the SQLite store
// cannot hold (beyond 64 bits) stops the row with the message that names it, and the
// conversion says it failed.
TEST_F(MultiConvertTest, ConvertedRowsKeepWideWholeNumbersAndDates)
{
    const std::string digits = "918273645546372819";
    const auto buildWideMap = [&](CMXVectorEngine& dataSet, CMXDBEngine& engine, const std::string& extra,
                                  std::map<int, MXStringArray>& rows) {
        CMXSystemLayer* parcel = AddLayer(dataSet, "PARCEL", "PARCEL");
        ASSERT_EQ(engine.CreateTable("PARCEL", {"ID", "CODE", "DAY"}, {"long", "long(12)", "date"}), 1);
        // The code has n digits and a minus sign when n is odd: n = 10 gives 9182736455 and the
        // day 2010-02-15, n = 11 gives -91827364554 and 2011-03-15. The month n % 9 + 1 stays
        // between 1 and 9, so one leading zero is enough. The declared width of 12 must not
        // shorten the longer codes.
        for (std::size_t n = 10; n <= 18; ++n) {
            const double x = static_cast<double>(n) * 10;
            const CMXEntity* line = Add(dataSet, parcel, Line({{x, 0, 0}, {x + 5, 5, 0}}));
            const std::string code = (n % 2 ? "-" : "") + digits.substr(0, n);
            const std::string day = "20" + std::to_string(n) + "-0" + std::to_string(n % 9 + 1) + "-15";
            ASSERT_EQ(engine.InsertRecord("PARCEL", line->m_nId, {std::to_string(line->m_nId), code, day}), 1);
            rows[line->m_nId] = {std::to_string(line->m_nId), code, day};
        }
        // The extra value is stored in the map but not added to rows, since it serves the case
        // that has to fail.
        if (!extra.empty()) {
            const CMXEntity* line = Add(dataSet, parcel, Line({{0, 50, 0}, {5, 55, 0}}));
            ASSERT_EQ(engine.InsertRecord("PARCEL", line->m_nId, {std::to_string(line->m_nId), extra, ""}), 1);
        }
        dataSet.RecalcExtent();
    };
    const auto trimmed = [](std::string text) {
        // An all-blank text gives npos here, and erasing that many characters simply empties it.
        text.erase(0, text.find_first_not_of(' '));
        return text;
    };
    const auto expectRows = [&](CMXDBEngine& engine, const std::map<int, MXStringArray>& rows,
                                const std::string& where) {
        for (const auto& [nId, expected] : rows) {
            const auto values = engine.GetRecordValues("PARCEL", nId, 3);
            ASSERT_TRUE(values) << where;
            ASSERT_EQ(values->size(), 3u) << where << " " << nId;
            EXPECT_EQ(trimmed((*values)[1]), expected[1]) << where << " " << nId;
            EXPECT_EQ(trimmed((*values)[2]), expected[2]) << where << " " << nId;
        }
    };
    const auto writeMap = [&](const std::string& path, const std::string& extra, std::map<int, MXStringArray>& rows) {
        CMXVectorEngine dataSet;
        CMXDBEngine engine;
        engine.m_nKind = MX_DBKIND_ZRA;
        buildWideMap(dataSet, engine, extra, rows);
        dataSet.m_pszFilePath = path;
        CMXImportExportZRM bridge;
        bridge.m_pVectorEngine = &dataSet;
        bridge.m_pDBEngine = &engine;
        ASSERT_TRUE(bridge.WriteZrm(path, 2));
    };

    for (const int nKind : {MX_CONVERT_EXPORT_KVS, MX_CONVERT_EXPORT_ZRB}) {
        SCOPED_TRACE(nKind);
        const fs::path folder = m_dir / std::to_string(nKind);
        fs::create_directories(folder);
        std::map<int, MXStringArray> rows;
        writeMap((folder / "wide.zrm").string(), std::string(), rows);
        m_messages.clear();
        m_convert.Run(true, nKind, {(folder / "wide.zrm").string()}, std::time(nullptr));
        ASSERT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{true}) << m_status;
        // The part after the check is evaluated only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        CMXMapFileSet reopened;
        CMXDBEngineArray engines;
        const std::string output = (folder / (nKind == MX_CONVERT_EXPORT_KVS ? "wide.kvs" : "wide.zrb")).string();
        ASSERT_EQ(reopened.OpenFile(output, &engines, true), MX_RESULT_SUCCESS);
        // The opened file's data set and its attribute engine are matched by the data set's id.
        CMXDBEngine* engine = engines.FindByDataSetId(reopened.GetActive()->m_nDataSetId);
        ASSERT_NE(engine, nullptr);
        expectRows(*engine, rows, output);
        // The array holds plain pointers to the engines made while opening the file, and they are
        // released here once the rows have been compared.
        for (int i = 0; i < engines.GetSize(); ++i)
            delete engines.GetAt(i);
    }

    // A whole number of 20 digits goes into a ZRM map but not into a 64-bit column.
    {
        const fs::path folder = m_dir / "beyond";
        fs::create_directories(folder);
        std::map<int, MXStringArray> rows;
        writeMap((folder / "wide.zrm").string(), "12345678901234567890", rows);
        m_messages.clear();
        m_convert.Run(true, MX_CONVERT_EXPORT_KVS, {(folder / "wide.zrm").string()}, std::time(nullptr));
        EXPECT_EQ(m_convert.m_arrRowSucceeded, std::vector<bool>{false});
        // One message and no more: the run stops at the first value that does not fit, and the
        // text names both the column and the value.
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find("'CODE'"), std::string::npos) << m_messages[0];
        EXPECT_NE(m_messages[0].find("12345678901234567890"), std::string::npos) << m_messages[0];
        EXPECT_NE(m_status.find("fail"), std::string::npos) << m_status;
    }

    // The layer options copy the rows into tables in memory, whole.
    CMXVectorEngine source;
    CMXDBEngine sourceAttributes;
    sourceAttributes.m_nKind = MX_DBKIND_ZRA;
    std::map<int, MXStringArray> rows;
    buildWideMap(source, sourceAttributes, std::string(), rows);
    CMXVectorEngine destination;
    CMXDBEngine destinationAttributes;
    destinationAttributes.m_nKind = MX_DBKIND_ZRA;
    CMXLayerOptions options;
    options.m_arrRows = {"PARCEL;U"};
    std::vector<std::string> warnings;
    options.m_onWarning = [&](const std::string& text) { warnings.push_back(text); };
    ASSERT_TRUE(options.ApplyLayerOptions(source, destination, &sourceAttributes, &destinationAttributes));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // The copies are numbered anew in the destination, in the source's order.
    std::map<int, MXStringArray> copied;
    // Ids in the destination may differ from the source's, so rows are paired by position. The map
    // is sorted by id, which is the order of creation, and the copied layer keeps that order; the
    // expected rows are then keyed by the new ids.
    auto next = rows.begin();
    for (CMXEntity* entity : destination.FindSystemLayerByName("PARCEL")->m_mxEntityList)
        copied[entity->m_nId] = (next++)->second;
    ASSERT_EQ(copied.size(), rows.size());
    expectRows(destinationAttributes, copied, "layer options");
}

} // namespace
