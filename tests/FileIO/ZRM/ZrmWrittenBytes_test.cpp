// The bytes of written maps stay what they were: a small map with every kind of entity
// and attributes of every field type, written as the text pair, the binary pair and the
// streamed binary pair, against files kept under tests/data/zrm/written. A map read back
// and saved again gives the same bytes too.
//
// After an intended change of the written form, KARTOVIA_UPDATE_WRITTEN_MAPS=1 writes the
// kept files anew.
#include "../../TempFolderTest.h"
#include "Database/MXDBEngine.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/FrameServices.h"
#include "Utility/MXAppSettings.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const fs::path KEPT = fs::path(KARTOVIA_TEST_DATA_DIR) / "zrm" / "written";

CMXSystemLayer* AddLayer(CMXVectorEngine& dataSet, CMXDBEngine& engine, const char* name, const MXStringArray& fields,
                         const MXStringArray& types)
{
    auto* userLayer = new CMXUserLayer;
    userLayer->SetName(name);
    dataSet.AddUserLayer(userLayer);
    auto* systemLayer = new CMXSystemLayer;
    systemLayer->SetName(name);
    systemLayer->m_nUserLayerId = userLayer->m_nLayerId;
    dataSet.AddSystemLayer(systemLayer);
    engine.CreateTable(name, fields, types);
    return systemLayer;
}

template <typename Entity> Entity* Add(CMXVectorEngine& dataSet, CMXSystemLayer* layer, int id, Entity* entity)
{
    entity->m_nLayerId = layer->m_nLayerId;
    dataSet.m_nNextEntityId = static_cast<std::uint32_t>(id);
    dataSet.AddEntity(entity);
    return entity;
}

// Lines of several styles, polygons with a hole and with and without a closing vertex,
// Korean texts of two styles, symbols and a point; values with Korean text, long and
// cut strings, negative and fractional numbers, empty fields.
void BuildMap(CMXVectorEngine& dataSet, CMXDBEngine& engine)
{
    engine.m_nKind = MX_DBKIND_ZRA;
    CMXSystemLayer* roads = AddLayer(dataSet, engine, "ROAD", {"ID", "NAME", "LANES", "WIDTH", "NOTE"},
                                     {"long", "string", "long", "double", "string"});
    for (int i = 0; i < 12; ++i) {
        auto* line = new CMXLine;
        for (int v = 0; v < 2 + i % 5; ++v)
            line->m_mxVertices.AddVertex(
                CMXVertex(201234.56789 + i * 10.125 + v * 3.3333333, 451000.004999 - v * 1.25, 0));
        line->m_crLineColor = i % 3 == 0 ? 0xFF0000 : 0x00AA00;
        line->m_nLineWidth = 1 + i % 2;
        line->m_nLineType = i % 4;
        line->SetByLayer(false);
        Add(dataSet, roads, 100 + i, line);
        engine.InsertRecord("ROAD", 100 + i,
                            {std::to_string(100 + i), i % 2 ? "세종대로" : "Main street " + std::to_string(i),
                             std::to_string(i % 4 - 1), std::to_string(-3.5 + i * 1.125),
                             i == 3 ? std::string(300, 'x') : (i == 5 ? "" : "비고 " + std::to_string(i))});
    }
    CMXSystemLayer* buildings =
        AddLayer(dataSet, engine, "BUILDING", {"ID", "USE", "FLOORS", "AREA"}, {"long", "string", "long", "double"});
    buildings->m_crFillColor = 0xABCDEF;
    for (int i = 0; i < 6; ++i) {
        auto* polygon = new CMXPolygon;
        const double x = 202000.0 + i * 50.5, y = 452000.0 - i * 7.77;
        auto outer = std::make_unique<CMXVertexList>();
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {20.0, 0.0}, {20.0, 15.5}, {0.0, 15.5}})
            outer->AddVertex(CMXVertex(x + dx, y + dy, 0));
        if (i % 2 == 0)
            outer->AddVertex(CMXVertex(x, y, 0));
        polygon->m_ringList.push_back(std::move(outer));
        if (i % 3 == 0) {
            auto inner = std::make_unique<CMXVertexList>();
            for (const auto& [dx, dy] : {std::pair{5.0, 5.0}, {8.0, 5.0}, {8.0, 8.0}, {5.0, 5.0}})
                inner->AddVertex(CMXVertex(x + dx, y + dy, 0));
            polygon->m_ringList.push_back(std::move(inner));
        }
        polygon->m_crLineColor = 0x123456;
        polygon->SetByLayer(false);
        Add(dataSet, buildings, 200 + i, polygon);
        engine.InsertRecord(
            "BUILDING", 200 + i,
            {std::to_string(200 + i), i % 2 ? "주택" : "공장", std::to_string(i * 3), std::to_string(310.0 + i / 3.0)});
    }
    CMXSystemLayer* names = AddLayer(dataSet, engine, "NAME", {"ID", "TEXT"}, {"long", "string"});
    auto* gulim = new CMXTextStyle;
    gulim->SetFontName("굴림");
    gulim->SetStyleName("굴림");
    gulim->m_dHeight = gulim->m_dWidth = 2.5;
    dataSet.AddTextStyle(gulim);
    auto* batang = new CMXTextStyle;
    batang->SetFontName("바탕");
    batang->SetStyleName("바탕");
    batang->m_dHeight = batang->m_dWidth = 4.0;
    dataSet.AddTextStyle(batang);
    const char* labels[] = {"한강", "남산 타워", "A-1", "종로3가"};
    for (int i = 0; i < 4; ++i) {
        auto* text = new CMXText;
        text->SetText(labels[i]);
        text->m_vtInsertion = CMXVertex(203000.123456 + i, 453000.987654 - i, 0);
        text->m_nTextStyleId = i % 2 ? batang->m_nTextStyleId : gulim->m_nTextStyleId;
        text->m_nAngle = i * 30;
        text->m_byAlignment = static_cast<std::uint8_t>(i % 2 ? MX_TEXT_ALIGN_LEFT | MX_TEXT_ALIGN_TOP
                                                              : MX_TEXT_ALIGN_H_CENTER | MX_TEXT_ALIGN_BOTTOM);
        Add(dataSet, names, 300 + i, text);
        engine.InsertRecord("NAME", 300 + i, {std::to_string(300 + i), labels[i]});
    }
    CMXSystemLayer* marks = AddLayer(dataSet, engine, "MARK", {"ID", "CODE"}, {"long", "string"});
    auto* tree = new CMXSymbol;
    tree->SetName("TREE");
    dataSet.AddSymbol(tree);
    for (int i = 0; i < 3; ++i) {
        auto* symbol = new CMXSymbolEntity;
        symbol->m_nSymbolId = tree->m_nSymbolId;
        symbol->m_vtInsertion = CMXVertex(204000.5 + i, 454000.25, 0);
        symbol->m_dScaleX = 1.0 + i * 0.5;
        Add(dataSet, marks, 400 + i, symbol);
        engine.InsertRecord("MARK", 400 + i, {std::to_string(400 + i), "S10" + std::to_string(i)});
    }
    Add(dataSet, marks, 410, new CMXPoint)->m_vtPoint = CMXVertex(204100.0, 454100.0, 0);
}

class ZrmWrittenBytesTest : public CTempFolderTest
{
protected:
    ZrmWrittenBytesTest() : CTempFolderTest("kartovia_written_") {}

    void SetUp() override
    {
        CTempFolderTest::SetUp();
        m_nDecimals = MXAppSettings().Setting_DecimalPlace;
        MXAppSettings().Setting_DecimalPlace = 3;
    }
    void TearDown() override
    {
        MXAppSettings().Setting_DecimalPlace = m_nDecimals;
        CTempFolderTest::TearDown();
    }

    // Compares each written file with its kept twin (or keeps it, when asked to).
    void ExpectKept(const std::string& base, const std::string& keptName, std::initializer_list<const char*> extensions)
    {
        const bool bUpdate = std::getenv("KARTOVIA_UPDATE_WRITTEN_MAPS") != nullptr;
        for (const char* extension : extensions) {
            const std::string written = ReadFile(base + extension);
            const fs::path kept = KEPT / (keptName + extension);
            if (bUpdate) {
                fs::create_directories(KEPT);
                WriteFile(kept.string(), written);
                continue;
            }
            ASSERT_TRUE(fs::exists(kept)) << kept;
            EXPECT_FALSE(written.empty()) << base << extension;
            EXPECT_TRUE(written == ReadFile(kept.string())) << base << extension << " differs from " << kept;
        }
    }

    int m_nDecimals = 5;
    CMXFrameServicesRecorder m_frame;
};

TEST_F(ZrmWrittenBytesTest, TextAndBinaryPairsKeepTheirBytesAndReadBackToTheSameBytes)
{
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    BuildMap(dataSet, engine);
    CMXImportExportZRM writer;
    writer.m_pVectorEngine = &dataSet;
    writer.m_pDBEngine = &engine;
    const std::string base = (m_dir / "map").string();
    ASSERT_TRUE(writer.WriteZrm(base + ".zrm", 2));
    ASSERT_TRUE(writer.WriteZrm(base + ".zrb", 2));
    ExpectKept(base, "map", {".zrm", ".zra", ".zrb", ".zrn"});
    const std::string streamed = (m_dir / "streamed").string();
    ASSERT_TRUE(writer.WriteZrbStreaming(streamed + ".zrb", 2));
    ExpectKept(streamed, "streamed", {".zrb", ".zrn"});

    // Each pair read into a data set of its own and saved again, as an operator does.
    for (const bool binary : {false, true}) {
        CMXVectorEngine readBack;
        CMXDBEngine readEngine;
        readEngine.m_nKind = binary ? MX_DBKIND_ZRN : MX_DBKIND_ZRA;
        readEngine.m_strPath = base + (binary ? ".zrn" : ".zra");
        CMXImportExportZRM bridge;
        bridge.m_pVectorEngine = &readBack;
        bridge.m_pDBEngine = &readEngine;
        ASSERT_TRUE(binary ? bridge.ReadZrb(base + ".zrb") : bridge.ReadZrm(base + ".zrm"));
        const std::string again = (m_dir / (binary ? "again_binary" : "again_text")).string();
        ASSERT_TRUE(binary ? bridge.WriteZrbStreaming(again + ".zrb", 2) : bridge.WriteZrm(again + ".zrm", 2));
        if (binary)
            ExpectKept(again, "again_binary", {".zrb", ".zrn"});
        else
            ExpectKept(again, "again_text", {".zrm", ".zra"});
    }
}

// The tables of a text pair are read beside its layers; what the table reader reports
// reaches the command window after the layers' lines, and a broken table file leaves
// the data set as it was.
TEST_F(ZrmWrittenBytesTest, TableLinesFollowTheLayersAndABrokenTableFileReadsNothing)
{
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    BuildMap(dataSet, engine);
    CMXImportExportZRM writer;
    writer.m_pVectorEngine = &dataSet;
    writer.m_pDBEngine = &engine;
    const std::string base = (m_dir / "map").string();
    ASSERT_TRUE(writer.WriteZrm(base + ".zrm", 2));
    const std::string table = ReadFile(base + ".zra");
    const std::string graphic = ReadFile(base + ".zrm");

    // A lane count too long for its field, and a layer name longer than a token.
    std::string damaged = table;
    const std::size_t lanes = damaged.find("\"Main street 0\", -1,");
    ASSERT_NE(lanes, std::string::npos);
    damaged.replace(damaged.find("-1,", lanes), 2, "123456789012");
    WriteFile(base + ".zra", damaged);
    std::string renamed = graphic;
    renamed.replace(renamed.find("\"MARK\""), 6, "\"" + std::string(200, 'M') + "\"");
    WriteFile(base + ".zrm", renamed);
    {
        CMXFrameServicesRecorder frame;
        CMXVectorEngine readBack;
        CMXDBEngine readEngine;
        readEngine.m_nKind = MX_DBKIND_ZRA;
        CMXImportExportZRM reader;
        reader.m_pVectorEngine = &readBack;
        reader.m_pDBEngine = &readEngine;
        ASSERT_TRUE(reader.ReadZrm(base + ".zrm"));
        EXPECT_EQ(readBack.GetEntityCount(), dataSet.GetEntityCount());
        std::vector<std::string> lines;
        for (const auto& line : frame.m_arrCommand)
            lines.push_back(line.text);
        ASSERT_GE(lines.size(), 2u);
        const auto isTableLine = [](const std::string& line) { return line.find(".zra, line ") != std::string::npos; };
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), isTableLine));
        EXPECT_TRUE(lines.front().find(".zrm, line ") != std::string::npos) << lines.front();
        // Every table line comes after every layer line.
        const auto firstTable = std::find_if(lines.begin(), lines.end(), isTableLine);
        EXPECT_TRUE(std::none_of(firstTable, lines.end(), [](const std::string& line) {
            return line.find(".zrm, line ") != std::string::npos;
        }));
    }

    // The table file ends inside a field definition.
    WriteFile(base + ".zrm", graphic);
    WriteFile(base + ".zra", table.substr(0, table.find("ATTRIB(\"NAME\"") + 9));
    CMXVectorEngine readBack;
    CMXDBEngine readEngine;
    readEngine.m_nKind = MX_DBKIND_ZRA;
    CMXImportExportZRM reader;
    reader.m_pVectorEngine = &readBack;
    reader.m_pDBEngine = &readEngine;
    EXPECT_FALSE(reader.ReadZrm(base + ".zrm"));
    EXPECT_EQ(readBack.GetEntityCount(), 0);
    EXPECT_EQ(readBack.m_mxUserLayerList.GetCount(), 0);
    EXPECT_EQ(readEngine.m_zraFile.GetTableCount(), 0);
}

} // namespace
