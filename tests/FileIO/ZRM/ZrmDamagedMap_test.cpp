// Damaged text maps: records that cannot be kept are dropped and counted with their
// line, a file of which nothing can be read is refused, and the data set of a
// refused read stays as it was.
#include "DamagedTextMaps.h"
#include "Database/MXDBEngine.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "ZrmTextTestSupport.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <string>

namespace {

// One layer "ROAD" of line strings, one per coordinate text; each record is six lines.
std::string MapText(const std::vector<std::string>& secondVertices)
{
    std::string text = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"ROAD\"\n$END\n<HEADER>\n"
                       "$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n";
    int id = 1;
    for (const std::string& vertex : secondVertices)
        text += "$RECORD " + std::to_string(id++) + "\nLINESTRING\n2\n0.0 0.0\n" + vertex + "\nLINEGATTR(1)\n";
    return text + "<END>\n<LAYER_END>\n";
}

class ZrmDamagedMapTest : public ZrmTextTest
{
protected:
    void SetUp() override
    {
        ZrmTextTest::SetUp();
        m_saved = MXAppSettings();
        MXAppSettings().ZRMTablePath.clear();
    }
    void TearDown() override
    {
        MXAppSettings() = m_saved;
        ZrmTextTest::TearDown();
    }

    std::string Write(const std::string& content)
    {
        const std::string path = Base() + ".zrm";
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Reads the map into a new m_dataSet; the report of the read goes to m_report.
    bool Read(const std::string& path)
    {
        m_pDataSet = std::make_unique<CMXVectorEngine>();
        CMXReadReportScope scope;
        CMXImportExportZRM reader;
        reader.m_pVectorEngine = m_pDataSet.get();
        const bool bRead = reader.ReadZrm(path);
        m_report = scope.Report();
        return bRead;
    }

    CMXAppSettings m_saved;
    CMXFrameServicesRecorder m_frame;
    CMXScriptedPrompts m_prompts;
    std::unique_ptr<CMXVectorEngine> m_pDataSet;
    MXReadReport m_report;
};

TEST_F(ZrmDamagedMapTest, RecordsWithUnusableCoordinatesAreDroppedWithTheirLineAndWhatWasWrong)
{
    // The first record's lines are 15 to 20, the second's 21 to 26: its bad vertex is on 25.
    const std::string good = "10.0 10.0";
    const struct
    {
        const char* vertex;
        // The token at fault as the reader names it (tokens are read upper-cased).
        const char* token;
        MXCoordinateFault fault;
    } cases[] = {
        // Letters inside, and numbers cut short: never read as their leading digits.
        {"46x7521.21000 5.0", "46X7521.21000", MXCoordinateFault::NotANumber},
        {"5.0 12e", "12E", MXCoordinateFault::NotANumber},
        {"- 1", "-", MXCoordinateFault::NotANumber},
        {"1.5.2 0", "1.5.2", MXCoordinateFault::NotANumber},
        {"0x10 1", "0X10", MXCoordinateFault::NotANumber},
        {"nan 5.0", "NAN", MXCoordinateFault::NotFinite},
        {"5.0 inf", "INF", MXCoordinateFault::NotFinite},
        {"-inf 1", "-INF", MXCoordinateFault::NotFinite},
        {"1e308 1.0", "1E308", MXCoordinateFault::OutOfRange},
        {"1.0 -2e12", "-2E12", MXCoordinateFault::OutOfRange},
        {"1e400 0", "1E400", MXCoordinateFault::OutOfRange},
        {"1e300 0", "1E300", MXCoordinateFault::OutOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vertex);
        m_frame.m_arrCommand.clear();
        const std::string path = Write(MapText({good, c.vertex, good}));
        ASSERT_TRUE(Read(path));
        EXPECT_EQ(m_pDataSet->GetEntityCount(), 2);
        EXPECT_EQ(m_pDataSet->FindEntityById(2), nullptr);
        EXPECT_EQ(m_report.DroppedCount(), 1);
        ASSERT_EQ(m_report.DroppedAt().size(), 1u);
        EXPECT_EQ(m_report.DroppedAt()[0], 25);
        const std::string why = "레이어 ROAD: 레코드 2: " + MXDescribeCoordinateFault(c.fault, c.token);
        EXPECT_EQ(m_report.DroppedWhy()[0], why);
        EXPECT_FALSE(m_report.HasStopped());
        EXPECT_NE(m_report.Summary().find("1개"), std::string::npos);
        EXPECT_NE(m_report.Summary().find("줄 25: " + why), std::string::npos);
        // The command window names the file and the line.
        EXPECT_EQ(m_frame.Errors(), std::vector<std::string>{path + " 25번째 줄: " + why});
        // The extent stays that of the kept records.
        EXPECT_LE(m_pDataSet->m_mxMBR.m_vtMax.x, 10.0);
    }
    // At the limit a coordinate is still map data.
    ASSERT_TRUE(Read(Write(MapText({"1e12 -1e12"}))));
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 1);
    EXPECT_FALSE(m_report.IsDamaged());
}

TEST_F(ZrmDamagedMapTest, AFileCutInTheMiddleKeepsWhatWasReadAndSaysWhereItStopped)
{
    const std::string whole = MapText({"1 1", "2 2", "3 3"});
    // Cut inside the third record's vertices.
    const std::string cut = whole.substr(0, whole.find("$RECORD 3") + 24);
    ASSERT_TRUE(Read(Write(cut)));
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 2);
    EXPECT_TRUE(m_report.IsDamaged());
    EXPECT_TRUE(m_report.HasStopped());
    EXPECT_EQ(m_report.DroppedCount(), 1);
}

TEST_F(ZrmDamagedMapTest, AFileWithoutAReadableRecordIsRefusedAndTheDataSetStaysAsItWas)
{
    const std::string whole = MapText({"1 1", "2 2"});
    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {
        {"random bytes", std::string("\x8f\x01zq<<\xff\xfe garbage 12 $$\n\x02\x03", 26)},
        {"cut inside the first record", whole.substr(0, whole.find("$RECORD 1") + 22)},
        {"only a damaged record", MapText({"nan nan"})},
        {"plain text", "This is a letter, not a map.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(Write(c.content)));
        EXPECT_TRUE(m_report.IsDamaged());
        EXPECT_EQ(m_pDataSet->GetEntityCount(), 0);
        EXPECT_EQ(m_pDataSet->m_mxUserLayerList.GetCount(), 0);
    }
}

} // namespace

// One damaged line of a map or its attribute file at a time: the reader keeps what it can
// read whole, puts no record into another layer and no row into another table, and says
// that the file was read in part, naming the damaged line.
TEST_F(ZrmDamagedMapTest, EveryOneLineDamageIsNamedWithItsLineAndNothingLandsInAnotherLayer)
{
    using namespace damaged_maps;
    for (const Damage& damage : Damages()) {
        SCOPED_TRACE(damage.name);
        const int nLine = WriteDamaged(Base(), damage);
        ASSERT_GT(nLine, 0);
        const std::string path = Base() + ".zrm";

        m_pDataSet = std::make_unique<CMXVectorEngine>();
        CMXDBEngine engine;
        engine.m_nKind = MX_DBKIND_ZRA;
        engine.m_strPath = Base() + ".zra";
        engine.m_strDriver = MX_DRIVER_ZRA;
        engine.m_pVectorEngine = m_pDataSet.get();
        CMXReadReportScope scope;
        CMXImportExportZRM reader;
        reader.m_pVectorEngine = m_pDataSet.get();
        reader.m_pDBEngine = &engine;
        ASSERT_TRUE(reader.ReadZrm(path));

        EXPECT_EQ(EntitiesInTheirLayers(*m_pDataSet), damage.records);
        EXPECT_EQ(RowsInTheirTables(engine.m_zraFile), damage.rows);
        // Read in part, and said with the line: the map's report, or the attribute file's.
        const std::string said = damage.bAttributes ? engine.GetOpenProblem() : scope.Report().Summary();
        EXPECT_TRUE(NamesLine(said, NamedLine(damage, nLine))) << said;
        if (damage.bAttributes)
            EXPECT_NE(m_pDataSet->ReadInPart(path), "");
        else
            EXPECT_TRUE(scope.Report().IsDamaged());
    }
}

namespace {

std::int32_t Int32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(value);
}

// Where each record of a .zrb ends, walking the file's layout: the file header, then per
// layer its header (record count at 136), metadata, four representation tables, reference
// names and the records (each its own size first).
std::vector<std::size_t> RecordEnds(const std::string& bytes)
{
    std::vector<std::size_t> ends;
    std::size_t at = 44;
    for (std::int32_t layer = 0; layer < Int32At(bytes, 20); ++layer) {
        const std::int32_t records = Int32At(bytes, at + 136);
        at += 140 + 38;
        for (const std::size_t entry : {36, 30, 58, 76})
            at += 4 + entry * static_cast<std::size_t>(Int32At(bytes, at));
        at += 384;
        for (std::int32_t r = 0; r < records; ++r) {
            at += static_cast<std::size_t>(Int32At(bytes, at));
            ends.push_back(at);
        }
    }
    return ends;
}

std::string WithThousands(std::size_t count)
{
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

} // namespace

// A binary map cut anywhere: what lies whole before the cut is read and the map is read in
// part, the place named (the layer, its record, where the file ends); one cut before its
// first whole record is refused, with that place named.
TEST_F(ZrmDamagedMapTest, ACutBinaryMapIsReadUpToWhereItEndsAndNamesThePlace)
{
    Write(damaged_maps::Text(damaged_maps::GraphicLines()));
    ASSERT_TRUE(Read(Base() + ".zrm"));
    const std::string whole = (m_dir / "whole.zrb").string();
    {
        CMXImportExportZRM writer;
        writer.m_pVectorEngine = m_pDataSet.get();
        ASSERT_TRUE(writer.WriteZrm(whole, 2));
    }
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::size_t> ends = RecordEnds(bytes);
    ASSERT_EQ(ends.size(), 4u);
    ASSERT_EQ(ends.back(), bytes.size());
    const std::vector<int> ids = {101, 102, 201, 202};
    std::vector<std::size_t> cuts = {20, 44, ends[1], ends[2] + 3, bytes.size() - 1};
    for (int percent = 10; percent < 100; percent += 10)
        cuts.push_back(bytes.size() * static_cast<std::size_t>(percent) / 100);
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(bytes.size()));
        const std::string path = (m_dir / "cut.zrb").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, cut);
        const auto kept = static_cast<std::size_t>(
            std::count_if(ends.begin(), ends.end(), [&](std::size_t end) { return end <= cut; }));
        m_pDataSet = std::make_unique<CMXVectorEngine>();
        CMXReadReportScope scope;
        CMXImportExportZRM reader;
        reader.m_pVectorEngine = m_pDataSet.get();
        EXPECT_EQ(reader.ReadZrb(path), kept > 0);
        const MXReadReport& report = scope.Report();
        ASSERT_TRUE(report.HasStopped());
        if (cut < 44) {
            EXPECT_EQ(report.StopReason(),
                      "파일 머리부(44바이트)가 다 없습니다 (파일 " + std::to_string(cut) + "바이트)");
            continue;
        }
        EXPECT_EQ(report.StoppedAt(), static_cast<std::int64_t>(kept) + 1);
        EXPECT_NE(report.StopReason().find("에서 파일이 끝납니다 (파일 " + WithThousands(cut) + "바이트 중"),
                  std::string::npos)
            << report.StopReason();
        std::set<int> read;
        for (const CMXUserLayer* group : m_pDataSet->m_mxUserLayerList)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                for (const CMXEntity* entity : layer->m_mxEntityList)
                    read.insert(entity->m_nId);
        EXPECT_EQ(read, std::set<int>(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(kept)));
    }
}
