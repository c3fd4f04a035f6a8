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
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "FileIO/ZRM/Translator/ZrmGeometry.h"
#include "FileIO/ZRM/Translator/ZrmSpatialLayer.h"
#include "FileIO/ZRM/Translator/ZrmTextFile.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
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
#include <functional>
#include <gtest/gtest.h>
#include <map>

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

// The number with two decimals, the rest cut off: what a field of two decimals holds.
std::string TwoDecimals(double value)
{
    const std::string text = std::to_string(value);
    return text.substr(0, text.find('.') + 3);
}

// Lines of several styles, polygons with a hole and with and without a closing vertex,
// Korean texts of two styles, symbols and a point; values with Korean text, long strings
// and one that fills its field, negative and fractional numbers, empty fields.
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
                             std::to_string(i % 4 - 1), TwoDecimals(-3.5 + i * 1.125),
                             i == 3 ? std::string(256, 'x') : (i == 5 ? "" : "비고 " + std::to_string(i))});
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
            {std::to_string(200 + i), i % 2 ? "주택" : "공장", std::to_string(i * 3), TwoDecimals(310.0 + i / 3.0)});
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
        // The graphics come back as they were written, symbols the reading data set does
        // not define included (by name, size and colour).
        EXPECT_TRUE(ReadFile(again + (binary ? ".zrb" : ".zrm")) ==
                    ReadFile(binary ? streamed + ".zrb" : base + ".zrm"))
            << (binary ? "binary" : "text");
    }
}

// Attribute values in every stored form the stores can hold, saved as a text pair: tables
// read from a .zra whose fields are narrower or wider than the written ones by default
// (every field keeps its width and decimals, widened where the file holds a value wider
// than the field or with more decimals, so no value is cut or re-rounded), numbers
// in forms other than the printed one, Korean text, long texts, bytes that are not CP949,
// empty fields (written empty) and an entity without a row; and the same tables read back
// from a .zrn holding such bytes.
TEST_F(ZrmWrittenBytesTest, AttributeValuesOfEveryStoredFormSaveAsBefore)
{
    // The layer's graphics: a point per row, and one without a row.
    {
        CMXVectorEngine dataSet;
        auto* userLayer = new CMXUserLayer;
        userLayer->SetName("PLACE");
        dataSet.AddUserLayer(userLayer);
        auto* systemLayer = new CMXSystemLayer;
        systemLayer->SetName("PLACE");
        systemLayer->m_nUserLayerId = userLayer->m_nLayerId;
        dataSet.AddSystemLayer(systemLayer);
        for (int id = 1; id <= 12; ++id)
            Add(dataSet, systemLayer, id, new CMXPoint)->m_vtPoint = CMXVertex(200000.0 + id, 450000.0 - id, 0);
        CMXImportExportZRM writer;
        writer.m_pVectorEngine = &dataSet;
        ASSERT_TRUE(writer.WriteZrm((m_dir / "odd.zrm").string(), 2));
    }
    // id, NAME (12), NOTE (300), COUNT (12), RATIO (12, 4 decimals), SCORE (9, 2 decimals), TAG (256).
    const char* const rows[] = {
        R"(1, "한강", "", 42, 3.14159, 12.5, "plain")",
        R"(2, "서울특별시청사", "x", "  42", -0.0001, -0.50, "  trailing  ")",
        R"(3, "abcdefghijklm", "", -0, 123456.7891, 1234567.89, "say ""hi""")",
        R"(4, "", "", +7, -12.5, -123456.78, "")",
        R"(5, "A", "", 007, 99999999.9999, 0.00, "한글 태그")",
        R"(6, "B", "", 1234567890, 0, "", "tab	here")",
        R"(7, "C", "", 99999999999, "", 5, "end")",
        R"(8, "D", "", "", 1.995, 2.999, "zero")",
        R"(9, "E", "", -2147483648, -0, -0.00, " ")",
        R"(10, "F", "", "4 2", "  -3.5", 12345678.9, "갈")",
        R"(11, "G", "", 2147483647, .5, -.25, "last")",
    };
    std::string zra = "<LAYER_START>\r\n$LAYER_ID\r\n1\r\n$END\r\n$LAYER_NAME\r\n\"PLACE\"\r\n$END\r\n<HEADER>\r\n"
                      "$VERSION\r\n1\r\n$END\r\n$ASPATIAL_FIELD_DEF\r\n"
                      "ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)\r\nATTRIB(\"NAME\",STRING, 12, 0, TRUE)\r\n"
                      "ATTRIB(\"NOTE\",STRING, 300, 0, TRUE)\r\nATTRIB(\"COUNT\",NUMERIC, 12, 0, TRUE)\r\n"
                      "ATTRIB(\"RATIO\",NUMERIC, 12, 4, TRUE)\r\nATTRIB(\"SCORE\",NUMERIC, 9, 2, TRUE)\r\n"
                      "ATTRIB(\"TAG\",STRING, 256, 0, TRUE)\r\n$END\r\n<END>\r\n<DATA>\r\n";
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i)
        zra += "$RECORD " + std::to_string(i + 1) + "\r\n" + CMXEncoding::ToCp949(rows[i]) + "\r\n";
    zra += "<END>\r\n<LAYER_END>\r\n";
    const std::string base = (m_dir / "odd").string();
    WriteFile(base + ".zra", zra);

    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    engine.m_strPath = base + ".zra";
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    {
        CMXFrameServicesRecorder frame;
        ASSERT_TRUE(bridge.ReadZrm(base + ".zrm"));
        // The values wider than their fields in the file widened them once the rows were
        // read, each field said with the line of its first such value: NAME to 14 bytes
        // ("서울특별시청사"), RATIO to 5 decimals ("3.14159"), SCORE to 8 integer places
        // ("12345678.9") and 3 decimals ("2.999").
        const auto wider = [&](int nLine, const char* field, const char* value, const char* declared) {
            return base + ".zra " + std::to_string(nLine) + "번째 줄: 필드 " + field + "의 값 \"" + value +
                   "\"이(가) 파일에 적힌 너비(" + declared + ")보다 넓어, 필드를 넓혀 값을 자르지 않고 읽었습니다";
        };
        const std::vector<std::string> said = {wider(26, "NAME", "서울특별시청사", "12"),
                                               wider(24, "RATIO", "3.14159", "12, 소수 4자리"),
                                               wider(38, "SCORE", "2.999", "9, 소수 2자리")};
        EXPECT_EQ(frame.Errors(), said);
    }
    EXPECT_EQ(engine.GetFieldWidth("PLACE", "NAME"), 14);
    EXPECT_EQ(engine.GetFieldWidth("PLACE", "RATIO"), 13);
    EXPECT_EQ(engine.GetFieldWidth("PLACE", "SCORE"), 11);
    // Texts longer than the default width (256 bytes), one ending inside a character there:
    // the written field keeps the table's width of 300, and they are written whole.
    std::string korean;
    for (int i = 0; i < 145; ++i)
        korean += "가";
    std::string korean257 = "a";
    for (int i = 0; i < 128; ++i)
        korean257 += "각";
    ASSERT_TRUE(engine.UpdateValue("PLACE", "NOTE", std::string(280, 'y'), 1));
    ASSERT_TRUE(engine.UpdateValue("PLACE", "NOTE", korean, 2));
    ASSERT_TRUE(engine.UpdateValue("PLACE", "NOTE", korean257, 3));

    const std::string saved = (m_dir / "odd_text").string();
    ASSERT_TRUE(bridge.WriteZrm(saved + ".zrm", 2));
    ExpectKept(saved, "odd_text", {".zrm", ".zra"});
    const std::string exported = (m_dir / "odd_export").string();
    ASSERT_TRUE(bridge.ExportZrm(exported + ".zrm", 2));
    ExpectKept(exported, "odd_export", {".zra"});

    // The same tables as a binary pair, with stored bytes no text reader makes: numbers
    // with leading zeros or blanks and text that is not CP949.
    const std::string binary = (m_dir / "odd_binary").string();
    ASSERT_TRUE(bridge.WriteZrm(binary + ".zrb", 2));
    std::string zrn = ReadFile(binary + ".zrn");
    // Field offsets in a record after its 4-byte key: the binary pair holds the written
    // widths, those of the table (NAME 14, NOTE 300, COUNT 12, RATIO 13 with 5 decimals,
    // SCORE 11 with 3 decimals).
    const std::size_t name = 9, count = name + 14 + 300, ratio = count + 12, score = ratio + 13, tag = score + 11;
    const auto patch = [&](const std::string& tagValue, std::size_t offset, const std::string& bytes) {
        const std::size_t at = zrn.find(tagValue + std::string(1, '\0'));
        ASSERT_NE(at, std::string::npos) << tagValue;
        zrn.replace(at - tag + offset, bytes.size(), bytes);
    };
    patch("plain", name,
          std::string("\x81\x20"
                      "ab\xC8",
                      5) +
              std::string(7, '\0'));
    patch("plain", count, std::string("00042") + std::string(7, '\0'));
    patch("plain", score, "00000012500");
    patch("end", count, "   -17      ");
    patch("end", ratio, "-000012500000");
    patch("end", tag, std::string("\xB0\xA1\xFF\xFE\xA4", 5));
    patch("zero", score, "      -0 50");
    patch("zero", count, std::string("-0") + std::string(10, '0'));
    patch("last", name, std::string("\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1", 14));
    patch("last", score, std::string("12\0\0\0\0\0\0\0\0\0", 11));
    WriteFile(binary + ".zrn", zrn);
    CMXVectorEngine binaryDataSet;
    CMXDBEngine binaryEngine;
    binaryEngine.m_nKind = MX_DBKIND_ZRN;
    binaryEngine.m_strPath = binary + ".zrn";
    CMXImportExportZRM binaryBridge;
    binaryBridge.m_pVectorEngine = &binaryDataSet;
    binaryBridge.m_pDBEngine = &binaryEngine;
    ASSERT_TRUE(binaryBridge.ReadZrb(binary + ".zrb"));
    const std::string fromBinary = (m_dir / "odd_from_binary").string();
    ASSERT_TRUE(binaryBridge.WriteZrm(fromBinary + ".zrm", 2));
    ExpectKept(fromBinary, "odd_from_binary", {".zra"});
}

// Values at the edges of what a .zra holds, in a table another program wrote its own way
// (LF line ends, no $VERSION block, no blanks after commas, unpadded numbers, records out
// of order): an ID field of its own values, a 3,000-byte text, dates of six and of ten
// places, trailing blanks, a 20-digit whole number. Saved unedited over its files they are
// left as they were; written edited by every writer, each value comes back as read.
TEST_F(ZrmWrittenBytesTest, ValuesAtTheEdgesComeBackAsReadThroughEveryWriter)
{
    std::string note;
    for (int i = 0; i < 1000; ++i)
        note += "가";
    note += std::string(1000, 'n');
    const std::string base = (m_dir / "edge").string();
    const std::string graphic = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"PARCEL\"\n$END\n<HEADER>\n"
                                "$GEOMETRIC_METADATA\nMASK(POINT)\nDIM(2)\n$END\n<END>\n<DATA>\n"
                                "$RECORD 1\nPOINT\n10 20\n$RECORD 2\nPOINT\n30.5 40\n$RECORD 3\nPOINT\n50 60.25\n"
                                "<END>\n<LAYER_END>\n";
    const std::string attributes = CMXEncoding::ToCp949(
        "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"PARCEL\"\n$END\n<HEADER>\n$ASPATIAL_FIELD_DEF\n"
        "ATTRIB(\"ID\",NUMERIC,9,0,TRUE)\nATTRIB(\"NOTE\",STRING,3000,0,TRUE)\nATTRIB(\"DAY\",DATE,6,0,TRUE)\n"
        "ATTRIB(\"WHEN\",DATE,10,0,TRUE)\nATTRIB(\"TAG\",STRING,20,0,TRUE)\nATTRIB(\"COUNT\",NUMERIC,9,0,TRUE)\n"
        "ATTRIB(\"PRICE\",NUMERIC,9,2,TRUE)\nATTRIB(\"BIG\",NUMERIC,20,0,TRUE)\n$END\n<END>\n<DATA>\n"
        "$RECORD 3\n1009,\"\",\"991231\",\"1999-12-31\",\"c\",007,-0.5,1\n"
        "$RECORD 1\n1007,\"" +
        note +
        "\",\"240131\",\"2024-01-31\",\"trailing  \",42,1234.5,12345678901234567890\n"
        "$RECORD 2\n1008, \"짧은 비고\", \"250228\", \"2025-02-28\", \"  both  \", 0, 3, -1234567890123456789\n"
        "<END>\n<LAYER_END>\n");
    WriteFile(base + ".zrm", graphic);
    WriteFile(base + ".zra", attributes);
    const char* const fields[] = {"ID", "NOTE", "DAY", "WHEN", "TAG", "COUNT", "PRICE", "BIG"};
    using Values = std::map<std::pair<int, std::string>, std::string>;
    const auto valuesOf = [&](CMXDBEngine& engine, const std::vector<int>& keys) {
        Values values;
        for (std::size_t k = 0; k < keys.size(); ++k)
            for (const char* field : fields) {
                std::int16_t found = 0;
                values[{static_cast<int>(k) + 1, field}] = engine.GetValueByName(found, "PARCEL", keys[k], field);
                EXPECT_NE(found, 0) << keys[k] << " " << field;
            }
        return values;
    };
    const auto read = [&](const std::string& path, CMXVectorEngine& dataSet, CMXDBEngine& engine) {
        engine.m_nKind = path.ends_with(".zrb") ? MX_DBKIND_ZRN : MX_DBKIND_ZRA;
        engine.m_strPath = path.substr(0, path.size() - 4) + (path.ends_with(".zrb") ? ".zrn" : ".zra");
        CMXImportExportZRM reader;
        reader.m_pVectorEngine = &dataSet;
        reader.m_pDBEngine = &engine;
        return path.ends_with(".zrb") ? reader.ReadZrb(path) : reader.ReadZrm(path);
    };

    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    ASSERT_TRUE(read(base + ".zrm", dataSet, engine));
    const Values values = valuesOf(engine, {1, 2, 3});
    EXPECT_EQ(values.at({1, "ID"}), "1007");
    EXPECT_EQ(values.at({1, "NOTE"}), note);
    EXPECT_EQ(values.at({1, "DAY"}), "240131");
    EXPECT_EQ(values.at({1, "TAG"}), "trailing  ");
    EXPECT_EQ(values.at({3, "COUNT"}), "007");
    EXPECT_EQ(values.at({1, "BIG"}), "12345678901234567890");

    CMXImportExportZRM writer;
    writer.m_pVectorEngine = &dataSet;
    writer.m_pDBEngine = &engine;
    // Unedited over its own files: nothing is written.
    dataSet.m_bModified = 0;
    const fs::file_time_type written = fs::last_write_time(base + ".zra");
    ASSERT_TRUE(writer.WriteZrm(base + ".zrm", 2));
    EXPECT_EQ(ReadFile(base + ".zrm"), graphic);
    EXPECT_EQ(ReadFile(base + ".zra"), attributes);
    EXPECT_EQ(fs::last_write_time(base + ".zra"), written);
    // Edited, or under other names: every writer writes every value as read.
    dataSet.m_bModified = 1;
    const struct
    {
        const char* name;
        std::function<bool(const std::string&)> write;
        std::vector<int> keys;
    } writers[] = {
        {"text pair", [&](const std::string& path) { return writer.WriteZrm(path + ".zrm", 2); }, {1, 2, 3}},
        {"binary pair", [&](const std::string& path) { return writer.WriteZrm(path + ".zrb", 2); }, {1, 2, 3}},
        {"streamed binary pair",
         [&](const std::string& path) { return writer.WriteZrbStreaming(path + ".zrb", 2); },
         {1, 2, 3}},
        // The export keys each row by its own id.
        {"export", [&](const std::string& path) { return writer.ExportZrm(path + ".zrm", 2); }, {1007, 1008, 1009}},
    };
    for (const auto& each : writers) {
        SCOPED_TRACE(each.name);
        const std::string path = (m_dir / (std::string("edge_") + std::to_string(&each - writers))).string();
        ASSERT_TRUE(each.write(path));
        const bool binary = fs::exists(path + ".zrb");
        CMXVectorEngine again;
        CMXDBEngine againEngine;
        ASSERT_TRUE(read(path + (binary ? ".zrb" : ".zrm"), again, againEngine));
        EXPECT_EQ(valuesOf(againEngine, each.keys), values);
    }
}

// The tables of a text pair are read beside its layers; what the table reader reports
// reaches the command window after the layers' lines, and a broken table file leaves
// the data set as it was.
TEST_F(ZrmWrittenBytesTest, TableLinesFollowTheLayersAndABrokenTableFileLeavesTheMapWithoutAttributes)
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
        const auto isTableLine = [](const std::string& line) { return line.find(".zra ") != std::string::npos; };
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), isTableLine));
        EXPECT_TRUE(lines.front().find(".zrm ") != std::string::npos) << lines.front();
        // Every table line comes after every layer line.
        const auto firstTable = std::find_if(lines.begin(), lines.end(), isTableLine);
        EXPECT_TRUE(std::none_of(firstTable, lines.end(),
                                 [](const std::string& line) { return line.find(".zrm ") != std::string::npos; }));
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
    // The map is read; the broken table file leaves the engine closed, with the reason.
    EXPECT_TRUE(reader.ReadZrm(base + ".zrm"));
    EXPECT_GT(readBack.GetEntityCount(), 0);
    EXPECT_EQ(readEngine.m_zraFile.GetTableCount(), 0);
    EXPECT_FALSE(readEngine.IsOpen());
    EXPECT_FALSE(readEngine.CanSaveStore());
    EXPECT_NE(readEngine.GetOpenProblem().find(".zra, 줄 "), std::string::npos) << readEngine.GetOpenProblem();
}

} // namespace

namespace {

// A large layer is printed in pieces side by side, each written into its room in the file;
// its bytes and its command-window lines are those of the same records printed as small
// layers, one record after another, between the lines written before and after them.
TEST_F(ZrmWrittenBytesTest, ALargeLayerPrintsAsItsRecordsOneAfterAnother)
{
    constexpr int RECORDS = 60000;
    constexpr int SMALL = 4000;
    const auto fill = [](CZrmSpatialLayer& layer, int first, int last) {
        for (int i = first; i < last; ++i) {
            ZrmSpatialRecord* record = layer.AddRecord(i + 1);
            record->m_nGraphicAttribute = i % 7;
            const double x = 200000.0 + i * 0.0625, y = 450000.0 - i * 1.0005;
            // Two records without geometry, far apart, are left out with a line each.
            if (i == 9001 || i == 47002)
                continue;
            if (i % 3 == 0) {
                record->m_geometry = ZrmMakePoint2D(x, y);
            } else if (i % 3 == 1) {
                std::vector<ZrmVertex2D> vertices;
                for (int v = 0; v < 2 + i % 5; ++v)
                    vertices.push_back({x + v * 0.3333, y - v});
                record->m_geometry = ZrmMakeLineString2D(vertices);
            } else {
                record->m_geometry = ZrmMakeText2D(x, y, i % 2 ? "\xC7\xD1\xB0\xAD" : "A \"q\"");
            }
        }
    };
    const auto print = [&](const std::string& base, int layers, std::vector<std::string>& lines) {
        CMXFrameServicesRecorder frame;
        CZrmSpatialFile spatial;
        const int each = RECORDS / layers;
        for (int l = 0; l < layers; ++l)
            fill(*spatial.AddLayer("L" + std::to_string(l), l + 1), l * each, (l + 1) * each);
        CZrmTextFile file;
        EXPECT_TRUE(file.Open(base, ZRM_TEXT_WRITE, false));
        file.SetDecimals(4);
        // Lines before and after the records, which the pieces must fit between.
        EXPECT_TRUE(file.WriteRawLine("<DATA>", ZRM_TEXT_GRAPHIC));
        bool ok = true;
        for (int l = 0; l < layers; ++l)
            ok = CMXImportExportZRM::WriteRecords(spatial.GetLayer(l), &file) && ok;
        EXPECT_TRUE(file.WriteRawLine("<END>", ZRM_TEXT_GRAPHIC));
        EXPECT_FALSE(ok);
        EXPECT_TRUE(file.Close());
        for (const auto& line : frame.m_arrCommand)
            lines.push_back(line.text);
        return ReadFile(base + ".zrm");
    };
    std::vector<std::string> oneLines, smallLines;
    const std::string one = print((m_dir / "big").string(), 1, oneLines);
    const std::string small = print((m_dir / "big").string(), RECORDS / SMALL, smallLines);
    EXPECT_GT(one.size(), 1000000u);
    EXPECT_TRUE(one == small);
    EXPECT_EQ(one.substr(0, 8), "<DATA>\r\n");
    EXPECT_EQ(one.substr(one.size() - 7), "<END>\r\n");
    EXPECT_EQ(oneLines, smallLines);
    ASSERT_EQ(oneLines.size(), 2u);
    EXPECT_NE(oneLines[0].find("record 9002 "), std::string::npos) << oneLines[0];
    EXPECT_NE(oneLines[1].find("record 47003 "), std::string::npos) << oneLines[1];
}

} // namespace
