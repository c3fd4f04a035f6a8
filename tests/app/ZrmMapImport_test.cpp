// File > Import of a ZRM map into an open map, as the operator runs it: every value of the
// imported rows arrives whole, into a ZRM map whose fields are narrower (they are widened,
// and the command window says so) and into a shapefile map (the rows of a new layer are
// kept beside its .dbf, which the import never changes), or the import is refused before
// anything changes, naming the table, the field and the value. Rows of an import into a
// map without an attribute file wait in memory for a save: a declined save leaves no file.
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "CommandWindowLines.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Platform/Encoding.h"
#include "ProgramTestSupport.h"
#include "Vector/Draw/MXViewCodes.h"
#include "app/KartoviaDoc.h"
#include "app/MainFrame.h"

#include <algorithm>
#include <fstream>

namespace {

constexpr int kImport = 30003;

std::string Crlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A layer of a hand-written ZRM map: its points (one per record id), and its table's
// field definitions and value lines (one per record, in the same order).
struct MapLayer
{
    std::string name;
    std::vector<int> ids;
    std::vector<std::string> fields;
    std::vector<std::string> rows;
};

std::string LayerStart(int id, const std::string& name)
{
    return Crlf({"<LAYER_START>", "$LAYER_ID", std::to_string(id), "$END", "$LAYER_NAME", "\"" + name + "\"", "$END"});
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes base.zrm and, when any layer has fields, base.zra (CP949).
void WriteZrmMap(const fs::path& base, const std::vector<MapLayer>& layers)
{
    fs::create_directories(base.parent_path());
    std::string graphic;
    std::string attributes;
    for (std::size_t n = 0; n < layers.size(); ++n) {
        const MapLayer& layer = layers[n];
        const int id = static_cast<int>(n) + 1;
        graphic += LayerStart(id, layer.name) +
                   Crlf({"<HEADER>", "$GEOMETRIC_METADATA", "MASK(POINT)", "DIM(2)", "$END", "<END>", "<DATA>"});
        for (std::size_t i = 0; i < layer.ids.size(); ++i)
            graphic += Crlf({"$RECORD " + std::to_string(layer.ids[i]), "POINT",
                             std::to_string(10 * layer.ids[i]) + ".0 " + std::to_string(5 * n) + ".0"});
        graphic += Crlf({"<END>", "<LAYER_END>"});
        if (layer.fields.empty())
            continue;
        attributes += LayerStart(id, layer.name) + Crlf({"<HEADER>", "$VERSION", "1", "$END", "$ASPATIAL_FIELD_DEF"});
        attributes += Crlf(layer.fields) + Crlf({"$END", "<END>", "<DATA>"});
        for (std::size_t i = 0; i < layer.rows.size(); ++i)
            attributes += Crlf({"$RECORD " + std::to_string(layer.ids[i]), layer.rows[i]});
        attributes += Crlf({"<END>", "<LAYER_END>"});
    }
    WriteBytes(base.string() + ".zrm", graphic);
    if (!attributes.empty())
        WriteBytes(base.string() + ".zra", CMXEncoding::ToCp949(attributes));
}

std::string Trimmed(const std::string& text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

// The road table of the imported map: wider than the target's, with a row of values the
// target's fields are too narrow for.
const MapLayer kImportedRoad = {"ROAD",
                                {1},
                                {"ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)", "ATTRIB(\"NAME\",STRING, 10, 0, TRUE)",
                                 "ATTRIB(\"AREA\",NUMERIC, 9, 2, TRUE)"},
                                {"1, \"abcdefghij\",  -12345.25"}};

class ZrmMapImport : public ProgramTest
{
protected:
    ZrmMapImport() { EXPECT_NE(Start({}), nullptr); }

    CKartoviaDoc* Open(const std::string& name)
    {
        m_pFrame->m_nOpenMode = 2;
        EXPECT_TRUE(m_pFrame->OpenDocumentFile(Path(name))) << name;
        return Document();
    }
    CMXDBEngine* Engine()
    {
        CKartoviaDoc* document = Document();
        return document && Active() ? document->GetDBEngines().FindByDataSetId(Active()->m_nDataSetId) : nullptr;
    }
    std::string Value(const std::string& table, int nId, const std::string& field)
    {
        std::int16_t found = 0;
        return Engine() ? Trimmed(Engine()->GetValueByName(found, table, nId, field)) : std::string();
    }
    // File > Import of the file, the file dialog answered with its path.
    void Import(const std::string& name)
    {
        CMXScriptedFileChooser files;
        files.PushPath(Path(name));
        Choose(kImport);
    }
    QString Lines() const { return PrintedCommandLines(*m_pFrame); }
};

} // namespace

TEST_F(ZrmMapImport, IntoANarrowerZrmMapEveryValueArrivesWholeAndTheWideningIsSaid)
{
    WriteZrmMap(m_dir / "target/t", {{"ROAD",
                                      {1, 2},
                                      {"ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)", "ATTRIB(\"NAME\",STRING, 4, 0, TRUE)",
                                       "ATTRIB(\"AREA\",NUMERIC, 6, 2, TRUE)"},
                                      {"1, \"ab\",    1.50", "2, \"cd\",  -22.25"}}});
    // A new table of the map: a real of 24 places and 15 decimals, a whole number beyond 32 bits.
    WriteZrmMap(m_dir / "source/s", {kImportedRoad,
                                     {"REAL",
                                      {5},
                                      {"ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)", "ATTRIB(\"RATIO\",NUMERIC, 24, 15, TRUE)",
                                       "ATTRIB(\"BIG\",NUMERIC, 19, 0, TRUE)"},
                                      {"5,         1.234567890123000, 1234567890123456789"}}});
    ASSERT_NE(Open("target/t.zrm"), nullptr);
    ASSERT_NE(Engine(), nullptr);
    m_prompts.Clear();
    Import("source/s.zrm");
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << m_prompts.ShownTexts().front();
    ASSERT_EQ(Active()->GetEntityCount(), 4);
    // The imported entities take the ids after the map's own.
    EXPECT_EQ(Value("ROAD", 3, "NAME"), "abcdefghij");
    EXPECT_EQ(Value("ROAD", 3, "AREA"), "-12345.25");
    EXPECT_EQ(Value("REAL", 4, "RATIO"), "1.234567890123000");
    EXPECT_EQ(Value("REAL", 4, "BIG"), "1234567890123456789");
    // The map's own rows keep their values; the widened fields are said.
    EXPECT_EQ(Value("ROAD", 1, "NAME"), "ab");
    EXPECT_EQ(Value("ROAD", 2, "AREA"), "-22.25");
    const QString lines = Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("ROAD 테이블: 가져온 값 'abcdefghij'을(를) 자르지 않도록 필드 NAME의 "
                                              "폭을 4에서 10(으)로 넓혔습니다")))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("필드 AREA의 폭을 6, 소수 2자리에서 8, 소수 2자리(으)로 넓혔습니다")))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("파일을 가져왔습니다: 객체 2개")));

    // Saved and opened again: every value, the map's and the imported ones.
    Choose(MX_ID_FILE_SAVE);
    const std::string saved = CMXEncoding::FromCp949(ReadFile(m_dir / "target/t.zra"));
    EXPECT_NE(saved.find("ATTRIB(\"RATIO\",NUMERIC, 24, 15, TRUE)"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ATTRIB(\"BIG\",NUMERIC, 19, 0, TRUE)"), std::string::npos) << saved;
    Choose(MX_ID_FILE_CLOSE);
    ASSERT_NE(Open("target/t.zrm"), nullptr);
    EXPECT_EQ(Value("ROAD", 1, "NAME"), "ab");
    EXPECT_EQ(Value("ROAD", 1, "AREA"), "1.50");
    EXPECT_EQ(Value("ROAD", 2, "AREA"), "-22.25");
    EXPECT_EQ(Value("ROAD", 3, "NAME"), "abcdefghij");
    EXPECT_EQ(Value("ROAD", 3, "AREA"), "-12345.25");
    EXPECT_EQ(Value("REAL", 4, "RATIO"), "1.234567890123000");
    EXPECT_EQ(Value("REAL", 4, "BIG"), "1234567890123456789");
}

TEST_F(ZrmMapImport, AValueTheTargetCannotHoldRefusesTheImportBeforeAnythingChanges)
{
    // The imported AREA is text ("abc"): the target's AREA is a number field.
    WriteZrmMap(m_dir / "target/t", {{"ROAD",
                                      {1},
                                      {"ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)", "ATTRIB(\"AREA\",NUMERIC, 6, 2, TRUE)"},
                                      {"1,    1.50"}}});
    WriteZrmMap(m_dir / "source/s", {{"ROAD",
                                      {1, 2},
                                      {"ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)", "ATTRIB(\"NAME\",STRING, 20, 0, TRUE)",
                                       "ATTRIB(\"AREA\",STRING, 10, 0, TRUE)"},
                                      {"1, \"a very long name\", \"12\"", "2, \"b\", \"abc\""}}});
    const std::string before = ReadFile(m_dir / "target/t.zra");
    ASSERT_NE(Open("target/t.zrm"), nullptr);
    m_prompts.Clear();
    Import("source/s.zrm");
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    const std::string said = m_prompts.ShownTexts()[0];
    EXPECT_NE(said.find("ROAD 테이블의 필드 AREA에 가져올 값 'abc'"), std::string::npos) << said;
    EXPECT_NE(said.find("숫자"), std::string::npos) << said;
    EXPECT_EQ(Active()->GetEntityCount(), 1);
    EXPECT_FALSE(Lines().contains(QStringLiteral("가져왔습니다")));
    // Nothing of the table changed: no field was added or widened.
    ASSERT_NE(Engine(), nullptr);
    EXPECT_EQ(Engine()->GetFieldCount("ROAD"), 2);
    EXPECT_EQ(Engine()->GetFieldWidth("ROAD", "AREA"), 6);
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(ReadFile(m_dir / "target/t.zra"), before);
}

TEST_F(ZrmMapImport, IntoAShapefileMapTheDbfIsNeverChangedAndTheRowsArriveWhole)
{
    // roads.shp, as other software writes it: NAME of 4 and AREA of 6 with 2 decimals.
    fs::create_directories(m_dir / "shp");
    {
        GDALAllRegister();
        GDALDatasetH file = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), Path("shp/roads.shp").c_str(), 0, 0, 0,
                                       GDT_Unknown, nullptr);
        ASSERT_NE(file, nullptr);
        OGRLayerH layer = GDALDatasetCreateLayer(file, "roads", nullptr, wkbPoint, nullptr);
        for (const OgrFieldDefinition& wanted :
             {OgrFieldDefinition{"NAME", OFTString, 4, 0}, OgrFieldDefinition{"AREA", OFTReal, 6, 2}}) {
            OGRFieldDefnH field = OGR_Fld_Create(wanted.name.c_str(), wanted.type);
            OGR_Fld_SetWidth(field, wanted.width);
            OGR_Fld_SetPrecision(field, wanted.precision);
            OGR_L_CreateField(layer, field, TRUE);
            OGR_Fld_Destroy(field);
        }
        for (const auto& [name, area] : {std::pair<const char*, double>{"ab", 1.5}, {"cd", -22.25}}) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGR_F_SetFieldString(feature, 0, name);
            OGR_F_SetFieldDouble(feature, 1, area);
            OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
            OGR_G_SetPoint_2D(point, 0, area, area);
            OGR_F_SetGeometryDirectly(feature, point);
            EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
            OGR_F_Destroy(feature);
        }
        GDALClose(file);
    }
    const OgrTable own = ReadOgrTable(Path("shp/roads.shp"));
    ASSERT_EQ(own.features.size(), 2u);
    const std::string dbf = ReadFile(m_dir / "shp/roads.dbf");

    // A layer named as the map's own: its rows would go into the .dbf, whose NAME is too
    // narrow. The import is refused and says why.
    WriteZrmMap(m_dir / "own/s", {{"ROADS",
                                   {1},
                                   {"ATTRIB(\"NAME\",STRING, 10, 0, TRUE)", "ATTRIB(\"AREA\",NUMERIC, 9, 2, TRUE)"},
                                   {"\"abcdefghij\",    7.25"}}});
    // A layer of its own: its rows go beside the .dbf.
    WriteZrmMap(m_dir / "new/s", {kImportedRoad});

    ASSERT_NE(Open("shp/roads.shp"), nullptr);
    const int nOwn = Active()->GetEntityCount();
    m_prompts.Clear();
    Import("own/s.zrm");
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("필드 NAME에 가져올 값 'abcdefghij'"), std::string::npos)
        << m_prompts.ShownTexts()[0];
    EXPECT_EQ(Active()->GetEntityCount(), nOwn);
    EXPECT_EQ(ReadFile(m_dir / "shp/roads.dbf"), dbf);

    m_prompts.Clear();
    Import("new/s.zrm");
    EXPECT_EQ(Active()->GetEntityCount(), nOwn + 1);
    EXPECT_EQ(ReadFile(m_dir / "shp/roads.dbf"), dbf) << "the map's own .dbf is not touched by the import";
    EXPECT_EQ(Value("ROAD", nOwn, "NAME"), "abcdefghij");

    // Saved: the map's own file as it was, read through GDAL; the new layer's beside it,
    // with its row whole.
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    const OgrTable saved = ReadOgrTable(Path("shp/roads.shp"));
    EXPECT_EQ(saved.fields, own.fields);
    EXPECT_EQ(saved.features, own.features);
    const OgrTable road = ReadOgrTable(Path("shp/ROAD.shp"));
    ASSERT_EQ(road.features.size(), 1u);
    const auto at = [&](const char* name) {
        const auto field = std::find_if(road.fields.begin(), road.fields.end(),
                                        [&](const OgrTable::Field& f) { return f.name == name; });
        return field == road.fields.end() ? std::string("(no field)")
                                          : road.features[0][static_cast<std::size_t>(field - road.fields.begin()) + 1];
    };
    EXPECT_EQ(at("NAME"), "abcdefghij");
    EXPECT_EQ(std::stod(at("AREA")), -12345.25);
}

TEST_F(ZrmMapImport, RowsImportedIntoAMapWithoutAttributeFileWaitForASaveAndADeclinedSaveLeavesNoFile)
{
    WriteZrmMap(m_dir / "target/t", {{"ROAD", {1}, {}, {}}});
    WriteZrmMap(m_dir / "source/s", {kImportedRoad});
    ASSERT_NE(Open("target/t.zrm"), nullptr);
    EXPECT_EQ(Engine(), nullptr);
    Import("source/s.zrm");
    ASSERT_EQ(Active()->GetEntityCount(), 2);
    EXPECT_EQ(Value("ROAD", 2, "NAME"), "abcdefghij");
    EXPECT_FALSE(fs::exists(m_dir / "target/t.zra")) << "nothing is written before a save";

    // Closed without saving: no file is left behind.
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::No);
    Choose(MX_ID_FILE_CLOSE);
    EXPECT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_FALSE(fs::exists(m_dir / "target/t.zra"));

    // Imported again and saved: the rows are in the map's attribute file.
    ASSERT_NE(Open("target/t.zrm"), nullptr);
    Import("source/s.zrm");
    Choose(MX_ID_FILE_SAVE);
    Choose(MX_ID_FILE_CLOSE);
    ASSERT_NE(Open("target/t.zrm"), nullptr);
    EXPECT_EQ(Value("ROAD", 2, "NAME"), "abcdefghij");
    EXPECT_EQ(Value("ROAD", 2, "AREA"), "-12345.25");
}
