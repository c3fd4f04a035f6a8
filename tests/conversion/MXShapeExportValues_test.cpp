// Every shapefile export writes each attribute value whole or names, before it writes,
// what its .dbf cannot hold: Shape Export (by layer group and kind, as the view's command
// runs it) and the converter's rows of "SHP(수치지도)" and "SHP(기본지리정보)". The map
// holds what a .dbf cannot take as it is: a text of 3,000 bytes, a number of 35 digits,
// dates of six and of eight digits, numbers of 20 places with 8 decimals, and field
// names over ten bytes that share their first ten. GDAL reads every written file back.
#include "conversion/MXMultiConvert.h"

#include "../TempFolderTest.h"
#include "Database/MXDBEngine.h"
#include "FileIO/SHP/MXShape.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gdal.h>
#include <ogr_api.h>
#include <shapefil.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

namespace fs = std::filesystem;

namespace {

// The 3,000-byte text: a letter, 1,499 syllables, a letter; cut at a byte count it would
// leave half a syllable.
std::string LongText()
{
    std::string text = "A";
    for (int i = 0; i < 1499; ++i)
        text += "가";
    return text + "B";
}

// The text's first characters that fit the bytes.
std::string LongTextCut(std::size_t nBytes)
{
    std::string text = "A";
    for (std::size_t n = 1; n + 2 <= nBytes; n += 2)
        text += "가";
    return text;
}

const std::string kBig = "12345678901234567890123456789012345";
const std::string kWideRatio = "-12345678901.12345678";

// A number as GDAL gives a real field of that many decimals: through a double.
std::string AsGdalReads(const std::string& number, int nDecimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", nDecimals, std::strtod(number.c_str(), nullptr));
    return text;
}

std::vector<std::string> TextMap(const std::vector<std::string>& body)
{
    std::vector<std::string> lines = {"<LAYER_START>", "$LAYER_ID", "1",        "$END", "$LAYER_NAME", "\"도로경계\"",
                                      "$END",          "<HEADER>",  "$VERSION", "1",    "$END"};
    lines.insert(lines.end(), body.begin(), body.end());
    return lines;
}

const std::vector<std::string> kGraphics = TextMap({
    "$GEOMETRIC_METADATA",
    "MASK(POLYGON)",
    "DIM(2)",
    "BOUND(0.000000, 0.000000, 20.000000, 20.000000)",
    "$END",
    "<END>",
    "<DATA>",
    "$RECORD 1",
    "POLYGON",
    "NUMPARTS 1",
    "4",
    "0.000 0.000",
    "4.000 0.000",
    "4.000 4.000",
    "0.000 0.000",
    "REGIONGATTR(1)",
    "$RECORD 2",
    "POLYGON",
    "NUMPARTS 1",
    "4",
    "10.000 10.000",
    "14.000 10.000",
    "14.000 14.000",
    "10.000 10.000",
    "REGIONGATTR(1)",
    "<END>",
    "<LAYER_END>",
});

const std::vector<std::string> kAttributes = TextMap({
    "$ASPATIAL_FIELD_DEF",
    "ATTRIB(\"NOTE\",STRING, 3000, 0, TRUE)",
    "ATTRIB(\"BIG\",NUMERIC, 35, 0, TRUE)",
    "ATTRIB(\"D6\",DATE, 6, 0, TRUE)",
    "ATTRIB(\"D8\",DATE, 8, 0, TRUE)",
    "ATTRIB(\"RATIO\",NUMERIC, 20, 8, TRUE)",
    "ATTRIB(\"가나다라마A\",STRING, 10, 0, TRUE)",
    "ATTRIB(\"가나다라마B\",STRING, 10, 0, TRUE)",
    "ATTRIB(\"ABCDEFGHIJK\",NUMERIC, 9, 0, TRUE)",
    "ATTRIB(\"ABCDEFGHIJL\",NUMERIC, 9, 0, TRUE)",
    "ATTRIB(\"X가나다라마\",STRING, 10, 0, TRUE)",
    "$END",
    "<END>",
    "<DATA>",
    "$RECORD 1",
    "\"" + LongText() + "\", " + kBig + ", \"240131\", \"20240131\", 1234.12345678, \"가\", \"나\", 1, 2, \"다\"",
    "$RECORD 2",
    "\"짧은 글\", 42, \"991231\", \"19991231\", " + kWideRatio + ", \"라\", \"마\", 3, 4, \"바\"",
    "<END>",
    "<LAYER_END>",
});

// Answers every question with one answer and notes, for each, whether the file the export
// writes was there when it was asked.
class AnsweredBeforeWriting : public IMXPromptResponder
{
public:
    AnsweredBeforeWriting(MXPromptAnswer answer, std::string watched)
        : m_answer(answer), m_watched(std::move(watched)), m_pPrevious(MXPromptResponder())
    {
        MXSetPromptResponder(this);
    }
    ~AnsweredBeforeWriting() override { MXSetPromptResponder(m_pPrevious); }
    AnsweredBeforeWriting(const AnsweredBeforeWriting&) = delete;
    AnsweredBeforeWriting& operator=(const AnsweredBeforeWriting&) = delete;

    MXPromptAnswer Answer(const MXPromptRequest& request) override
    {
        if (request.buttons == MXPromptButtons::Ok) {
            m_messages.push_back(request.text);
            return MXPromptAnswer::Ok;
        }
        m_questions.push_back(request.text);
        m_bWrittenWhenAsked = m_bWrittenWhenAsked || fs::exists(m_watched);
        return m_answer;
    }

    std::vector<std::string> m_questions;
    std::vector<std::string> m_messages;
    bool m_bWrittenWhenAsked = false;

private:
    MXPromptAnswer m_answer;
    std::string m_watched;
    IMXPromptResponder* m_pPrevious;
};

// What GDAL reads of a .dbf column: its name and its values in record order ("" unset).
struct ReadColumn
{
    std::string name;
    std::vector<std::string> values;
    bool operator==(const ReadColumn&) const = default;
    friend void PrintTo(const ReadColumn& column, std::ostream* out)
    {
        *out << column.name << " {";
        for (const std::string& value : column.values)
            *out << "\"" << (value.size() > 40 ? value.substr(0, 40) + "..." : value) << "\" ";
        *out << "}";
    }
};

std::vector<ReadColumn> ReadColumns(const std::string& shp)
{
    GDALAllRegister();
    std::vector<ReadColumn> columns;
    GDALDatasetH file = GDALOpenEx(shp.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!file)
        return columns;
    OGRLayerH layer = GDALDatasetGetLayer(file, 0);
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
    for (int i = 0; i < OGR_FD_GetFieldCount(definition); ++i)
        columns.push_back({OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(definition, i)), {}});
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        for (int i = 0; i < OGR_F_GetFieldCount(feature); ++i)
            columns[static_cast<std::size_t>(i)].values.emplace_back(
                OGR_F_IsFieldSetAndNotNull(feature, i) ? OGR_F_GetFieldAsString(feature, i) : "");
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
    return columns;
}

// The field names as the .dbf holds them (CP949).
std::vector<std::string> RawFieldNames(const std::string& dbf)
{
    std::vector<std::string> names;
    DBFHandle hDBF = DBFOpen(dbf.c_str(), "rb");
    for (int i = 0; hDBF && i < DBFGetFieldCount(hDBF); ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(hDBF, i, name, nullptr, nullptr);
        names.emplace_back(name);
    }
    if (hDBF)
        DBFClose(hDBF);
    return names;
}

// The bytes of a field of a record, blanks around them removed.
std::string RawValue(const std::string& dbf, const std::string& field, int nRecord)
{
    DBFHandle hDBF = DBFOpen(dbf.c_str(), "rb");
    if (!hDBF)
        return "(no file)";
    const int nField = DBFGetFieldIndex(hDBF, field.c_str());
    std::string value = nField >= 0 ? DBFReadStringAttribute(hDBF, nRecord, nField) : "(no field)";
    DBFClose(hDBF);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
}

class ShapeExportValuesTest : public CTempFolderTest
{
protected:
    ShapeExportValuesTest() : CTempFolderTest("kartovia_shpvalues_") {}

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    void WriteMap(const std::string& folder) const
    {
        fs::create_directories(Path(folder));
        for (const auto& [name, lines] : {std::pair{"map.zrm", kGraphics}, std::pair{"map.zra", kAttributes}}) {
            std::string text;
            for (const std::string& line : lines)
                text += line + "\r\n";
            WriteFile(Path(folder + "/" + name), CMXEncoding::ToCp949(text));
        }
    }

    // Shape Export of the map read as File > Open reads it, into the folder.
    int ShapeExport(const std::string& folder, std::vector<std::string>& told)
    {
        CMXVectorEngine dataSet;
        dataSet.m_pszFilePath = Path(folder + "/map.zrm");
        CMXDBEngine engine;
        EXPECT_EQ(dataSet.ImportZrm(&engine), MX_RESULT_SUCCESS);
        fs::create_directories(Path(folder + "/out"));
        CMXShape shape;
        shape.m_pVectorEngine = &dataSet;
        shape.m_pDBEngine = &engine;
        const int nResult = shape.ExportByKind(Path(folder + "/out"));
        told = shape.m_arrValueNotes;
        EXPECT_EQ(shape.m_bDeclined, nResult == 0);
        return nResult;
    }
    // The converter's row of the kind; its status text into m_status.
    bool Convert(int nKind, const std::string& folder)
    {
        m_status.clear();
        m_convert.m_nLevel = 1;
        m_convert.m_onStatusText = [this](const std::string& text) { m_status += text; };
        m_convert.Run(true, nKind, {Path(folder + "/map.zrm")}, std::time(nullptr));
        return m_convert.m_arrRowSucceeded == std::vector<bool>{true};
    }

    CMXMultiConvert m_convert;
    std::string m_status;
    CMXFrameServicesRecorder m_frame;
};

struct ExportCase
{
    const char* name;
    const char* folder;
    // The .shp written, in the case's folder.
    const char* shp;
    // Shape Export, or the converter's kind.
    int nKind;
    // The columns GDAL reads (the entity id column of the export by kind left out).
    std::vector<ReadColumn> columns;
    // Each must be named in the one question asked before anything is written.
    std::vector<std::string> named;
};

constexpr int kShapeExport = 0;

const std::vector<std::string> kNamesNamed = {
    "필드 가나다라마A: 이름이 10바이트를 넘어 가나다라마(으)로",
    "필드 가나다라마B: 이름이 10바이트를 넘어 가나다라_1(으)로",
    "필드 ABCDEFGHIJK: 이름이 10바이트를 넘어 ABCDEFGHIJ(으)로",
    "필드 ABCDEFGHIJL: 이름이 10바이트를 넘어 ABCDEFGH_1(으)로",
    "필드 X가나다라마: 이름이 10바이트를 넘어 X가나다라(으)로",
};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<ReadColumn> kNamedColumns = {
    {"가나다라마", {"가", "라"}}, {"가나다라_1", {"나", "마"}}, {"ABCDEFGHIJ", {"1", "3"}},
    {"ABCDEFGH_1", {"2", "4"}},   {"X가나다라", {"다", "바"}},
};

std::vector<ReadColumn> JoinedColumns(std::vector<ReadColumn> a, const std::vector<ReadColumn>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// By kind, the dates read as dates where they are days of the calendar; the six digits
// of the other date field stay as they are, in a text field. Texts keep their first 254
// whole characters, and the number of 35 digits stays empty: both named.
const std::vector<ReadColumn> kByKindColumns = JoinedColumns({{"NOTE", {LongTextCut(254), "짧은 글"}},
                                                              {"BIG", {"", "42"}},
                                                              {"D6", {"240131", "991231"}},
                                                              {"D8", {"2024/01/31", "1999/12/31"}},
                                                              {"RATIO", {"1234.12345678", AsGdalReads(kWideRatio, 8)}}},
                                                             kNamedColumns);
const std::vector<std::string> kByKindNamed = Joined(
    {"필드 NOTE: 1개", "254바이트까지만", "필드 BIG: 1개", "32자리를 넘거나", "필드 D6: 2개", "날짜로 읽히지 않아"},
    kNamesNamed);

const ExportCase kCases[] = {
    {"Shape Export", "se", "out/도로경계_polygon.shp", kShapeExport, kByKindColumns, kByKindNamed},
    {"SHP(수치지도)", "k83", "map/도로경계_polygon.shp", MX_CONVERT_EXPORT_SHP, kByKindColumns, kByKindNamed},
    // The framework layout keeps its 64-byte texts and five decimals, and has no date
    // field: what does not fit is named.
    {"SHP(기본지리정보)", "k86", "map_도로경계.shp", MX_CONVERT_EXPORT_FRAMEWORK_SHP,
     JoinedColumns({{"NOTE", {LongTextCut(64), "짧은 글"}},
                    {"BIG", {"", "42"}},
                    {"RATIO", {"1234.12346", AsGdalReads("-12345678901.12346", 5)}}},
                   kNamedColumns),
     Joined({"필드 NOTE: 1개", "64바이트까지만", "필드 BIG: 1개", "32자리를 넘거나", "필드 RATIO: 2개",
             "소수 5자리를 넘어 5자리로 반올림", "필드 D6: 2개", "필드 D8: 2개", "날짜 필드가 없어 저장되지 않습니다"},
            kNamesNamed)},
};

} // namespace

TEST_F(ShapeExportValuesTest, EveryExportWritesEachValueWholeOrNamesItBeforeWriting)
{
    for (const ExportCase& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteMap(c.folder);
        const std::string shp = Path(std::string(c.folder) + "/" + c.shp);
        const std::string dbf = shp.substr(0, shp.size() - 3) + "dbf";
        AnsweredBeforeWriting prompts(MXPromptAnswer::Ok, shp);
        std::vector<std::string> told;
        if (c.nKind == kShapeExport) {
            EXPECT_EQ(ShapeExport(c.folder, told), 1);
        } else {
            EXPECT_FALSE(Convert(c.nKind, c.folder)) << m_status;
            // The row is written, and says which values it could not hold instead of success.
            EXPECT_EQ(m_convert.m_arrRowValuesNotHeld, std::vector<bool>{true});
            EXPECT_EQ(m_status.find("Success"), std::string::npos) << m_status;
            EXPECT_NE(m_status.find("값이나 필드 이름을 그대로 담지 못함"), std::string::npos) << m_status;
        }
        EXPECT_EQ(prompts.m_questions.size(), 1u);
        EXPECT_FALSE(prompts.m_bWrittenWhenAsked);
        EXPECT_TRUE(prompts.m_messages.empty()) << prompts.m_messages.front();
        const std::string question = prompts.m_questions.empty() ? std::string() : prompts.m_questions[0];
        for (const std::string& named : c.named)
            EXPECT_NE(question.find(named), std::string::npos) << named << "\n" << question;
        if (c.nKind != kShapeExport) {
            // The status box and the log name each of them too.
            const std::string log = CMXEncoding::FromCp949(ReadFile(m_convert.m_strErrorLogPath));
            for (const std::string& named : c.named) {
                EXPECT_NE(m_status.find(named), std::string::npos) << named;
                EXPECT_NE(log.find(named), std::string::npos) << named << "\n" << log;
            }
        } else {
            // What the question named stays with the export, for its report.
            for (const std::string& note : told)
                EXPECT_NE(question.find(note), std::string::npos) << note;
        }

        std::vector<ReadColumn> columns = ReadColumns(shp);
        if (c.nKind != MX_CONVERT_EXPORT_FRAMEWORK_SHP && !columns.empty() && columns.front().name == "ID")
            columns.erase(columns.begin());
        EXPECT_EQ(columns, c.columns);
        // The 20 places of the wide number are in the file as they were, or rounded to
        // the five decimals named.
        EXPECT_EQ(RawValue(dbf, "RATIO", 1),
                  c.nKind == MX_CONVERT_EXPORT_FRAMEWORK_SHP ? "-12345678901.12346" : kWideRatio);
        // No two fields share a name, and none ends in half a character.
        std::set<std::string> seen;
        for (const std::string& name : RawFieldNames(dbf)) {
            std::string key = name;
            for (char& ch : key)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_TRUE(seen.insert(key).second) << CMXEncoding::FromCp949(name);
            EXPECT_TRUE(CMXEncoding::RoundTripsCp949(name)) << name;
        }
    }
}

TEST_F(ShapeExportValuesTest, CancelAtTheQuestionWritesNothingAndSaysSo)
{
    for (const ExportCase& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteMap(c.folder);
        const std::string shp = Path(std::string(c.folder) + "/" + c.shp);
        AnsweredBeforeWriting prompts(MXPromptAnswer::Cancel, shp);
        std::vector<std::string> told;
        if (c.nKind == kShapeExport) {
            EXPECT_EQ(ShapeExport(c.folder, told), 0);
            EXPECT_FALSE(told.empty());
        } else {
            EXPECT_FALSE(Convert(c.nKind, c.folder));
            EXPECT_EQ(m_convert.m_arrRowValuesNotHeld, std::vector<bool>{false});
            // The row names the operator's answer, not a file that could not be written.
            EXPECT_NE(m_status.find("취소하여 쓰지 않았습니다"), std::string::npos) << m_status;
            const std::string log = CMXEncoding::FromCp949(ReadFile(m_convert.m_strErrorLogPath));
            EXPECT_EQ(log.find("쓰거나 읽을 수 없음"), std::string::npos) << log;
        }
        EXPECT_EQ(prompts.m_questions.size(), 1u);
        EXPECT_FALSE(fs::exists(shp));
        EXPECT_FALSE(fs::exists(shp.substr(0, shp.size() - 3) + "dbf"));
    }
}
