// A ZRM map's attribute file as the program reads and writes it: an unedited Save gives
// back every value and every field width byte for byte (fifteen decimals, a number of
// eight integer digits, a negative number below the last decimal's half, long texts; a
// file another system wrote: no ID field first, an ID field of the operator's, values
// wider than their fields), an edited Save changes only the value edited, and a damaged
// attribute file is read in part: the open names it and what could not be read, and
// nothing is written over the map without the operator's word.
#include "CommandWindowLines.h"
#include "Database/MXDBEngine.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/Encoding.h"
#include "ProgramTestSupport.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXFileLock.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "app/MainFrame.h"

#include <QAction>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace {

std::string Crlf(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The long note: Korean and ASCII, 280 bytes in CP949, longer than the 256 bytes a text
// field takes by default.
std::string LongNote()
{
    std::string note;
    for (int i = 0; i < 100; ++i)
        note += "가";
    return note + std::string(80, 'x');
}

// The value lines of the three parcels, as the program prints them: numbers right-aligned
// in their fields' integer places, texts quoted.
const char* const AREA_1 = "        1.234567890123000";
const char* const AREA_2 = " 12345678.123456789000000";
const char* const AREA_3 = "       -0.000000000000001";

std::string ValueLine(int id, const std::string& area, const std::string& price, const std::string& note,
                      const std::string& name)
{
    return std::to_string(id) + ", " + area + ", " + price + ", \"" + note + "\", \"" + name + "\"";
}

// The attribute file in CP949, as the program writes it.
std::string AttributeFile()
{
    const std::string text = Crlf({"<LAYER_START>",
                                   "$LAYER_ID",
                                   "1",
                                   "$END",
                                   "$LAYER_NAME",
                                   "\"PARCEL\"",
                                   "$END",
                                   "<HEADER>",
                                   "$VERSION",
                                   "1",
                                   "$END",
                                   "$ASPATIAL_FIELD_DEF",
                                   "ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)",
                                   "ATTRIB(\"AREA\",NUMERIC, 24, 15, TRUE)",
                                   "ATTRIB(\"PRICE\",NUMERIC, 10, 2, TRUE)",
                                   "ATTRIB(\"NOTE\",STRING, 300, 0, TRUE)",
                                   "ATTRIB(\"NAME\",STRING, 20, 0, TRUE)",
                                   "$END",
                                   "<END>",
                                   "<DATA>",
                                   "$RECORD 1",
                                   ValueLine(1, AREA_1, "    1234.50", "짧은 비고", "세종로"),
                                   "$RECORD 2",
                                   ValueLine(2, AREA_2, "12345678.90", "", "Main street"),
                                   "$RECORD 3",
                                   ValueLine(3, AREA_3, "      -0.25", LongNote(), ""),
                                   "<END>",
                                   "<LAYER_END>"});
    return CMXEncoding::ToCp949(text);
}

std::string GraphicFile()
{
    return Crlf({"<LAYER_START>", "$LAYER_ID",   "1",
                 "$END",          "$LAYER_NAME", "\"PARCEL\"",
                 "$END",          "<HEADER>",    "$GEOMETRIC_METADATA",
                 "MASK(POINT)",   "DIM(2)",      "$END",
                 "<END>",         "<DATA>",      "$RECORD 1",
                 "POINT",         "10.0 20.0",   "$RECORD 2",
                 "POINT",         "30.0 40.0",   "$RECORD 3",
                 "POINT",         "50.0 60.0",   "<END>",
                 "<LAYER_END>"});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The lines of a file split at its line ends.
std::vector<std::string> LinesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

// The bytes of every file of a folder, by name.
std::map<std::string, std::string> SetBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (!CMXFileLock::IsLockFile(entry.path().string())) // the hold on an open map
            files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

bool Mentions(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

class ZrmAttributeFiles : public ProgramTest
{
protected:
    ZrmAttributeFiles() { EXPECT_NE(Start({}), nullptr); }

    // Writes the map into the folder (graphic file, and the attribute bytes when given).
    void WriteMap(const std::string& folder, const std::string* attributes)
    {
        fs::create_directories(Path(folder));
        WriteFile(Path(folder + "/parcel.zrm"), GraphicFile());
        if (attributes)
            WriteFile(Path(folder + "/parcel.zra"), *attributes);
    }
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
};

} // namespace

TEST_F(ZrmAttributeFiles, AnUneditedSaveGivesBackEveryValueAndWidthAndAnEditChangesOnlyItsValue)
{
    const std::string attributes = AttributeFile();
    WriteMap("map", &attributes);
    ASSERT_NE(Open("map/parcel.zrm"), nullptr);
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << "a whole file opens without a word";
    CMXDBEngine* engine = Engine();
    ASSERT_NE(engine, nullptr);
    std::int16_t found = 0;
    EXPECT_EQ(engine->GetValueByName(found, "PARCEL", 2, "AREA"), AREA_2);
    EXPECT_EQ(engine->GetValueByName(found, "PARCEL", 3, "NOTE"), LongNote());

    // Unedited: every value, every width, byte for byte.
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(ReadFile(Path("map/parcel.zra")), attributes);

    // Edited: the price of parcel 2 is the one value that changes.
    ASSERT_EQ(engine->UpdateValue("PARCEL", "PRICE", "7.25", 2), 1);
    Active()->m_bModified = 1;
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    const std::vector<std::string> before = LinesOf(attributes);
    const std::vector<std::string> after = LinesOf(ReadFile(Path("map/parcel.zra")));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == CMXEncoding::ToCp949(ValueLine(2, AREA_2, "12345678.90", "", "Main street")))
            EXPECT_EQ(after[i], CMXEncoding::ToCp949(ValueLine(2, AREA_2, "       7.25", "", "Main street")));
        else
            EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
    }
}

TEST_F(ZrmAttributeFiles, ANumberWiderThanItsFieldIsReadWholeAndSavedAsTheFileDeclaresIt)
{
    // The file holds 123456.789 in a field of width 7 and 2 decimals: the value is read
    // whole, every digit of it (the field makes room for it and says so), and a save
    // writes the field as the file declares it, with the value whole.
    std::string attributes = AttributeFile();
    const std::string narrow = "ATTRIB(\"PRICE\",NUMERIC, 10, 2, TRUE)";
    attributes.replace(attributes.find(narrow), narrow.size(), "ATTRIB(\"PRICE\",NUMERIC, 7, 2, TRUE)");
    const std::string price = "12345678.90";
    attributes.replace(attributes.find(price), price.size(), "123456.789");
    WriteMap("wide", &attributes);
    ASSERT_NE(Open("wide/parcel.zrm"), nullptr);
    CMXDBEngine* engine = Engine();
    ASSERT_NE(engine, nullptr);
    std::int16_t found = 0;
    EXPECT_EQ(engine->GetValueByName(found, "PARCEL", 2, "PRICE"), "123456.789");
    EXPECT_EQ(engine->GetValueByName(found, "PARCEL", 1, "PRICE"), "  1234.500");
    EXPECT_TRUE(PrintedCommandLines(*m_pFrame).contains(QStringLiteral("필드를 넓혀 값을 자르지 않고 읽었습니다")));

    Active()->m_bModified = 1;
    Choose(MX_ID_FILE_SAVE);
    const std::string saved = ReadFile(Path("wide/parcel.zra"));
    EXPECT_NE(saved.find("ATTRIB(\"PRICE\",NUMERIC, 7, 2, TRUE)"), std::string::npos);
    EXPECT_NE(saved.find(", 123456.789, "), std::string::npos);
    EXPECT_NE(saved.find(",  1234.50, "), std::string::npos);
}

namespace {

// A .zra of one table PARCEL with the field definitions and one value line for each of
// the records 1, 2 and 3, in CP949, laid out as the format lays it out.
std::string HandWrittenAttributes(const std::vector<std::string>& fields, const std::vector<std::string>& rows)
{
    std::vector<std::string> lines = {"<LAYER_START>", "$LAYER_ID",  "1",    "$END",
                                      "$LAYER_NAME",   "\"PARCEL\"", "$END", "<HEADER>",
                                      "$VERSION",      "1",          "$END", "$ASPATIAL_FIELD_DEF"};
    lines.insert(lines.end(), fields.begin(), fields.end());
    lines.insert(lines.end(), {"$END", "<END>", "<DATA>"});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        lines.push_back("$RECORD " + std::to_string(i + 1));
        lines.push_back(rows[i]);
    }
    lines.insert(lines.end(), {"<END>", "<LAYER_END>"});
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return CMXEncoding::ToCp949(text);
}

ino_t InodeOf(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST_F(ZrmAttributeFiles, AnAttributeFileWrittenByAnotherSystemComesBackByteForByteFromAnUneditedSave)
{
    const struct
    {
        const char* name;
        std::vector<std::string> fields;
        std::vector<std::string> rows;
        // A value as the open reads it: field, record, value without its blanks.
        const char* field;
        int nRecord;
        const char* value;
    } cases[] = {
        {"no ID field first",
         {"ATTRIB(\"NAME\",STRING, 20, 0, TRUE)", "ATTRIB(\"AREA\",NUMERIC, 9, 2, TRUE)"},
         {"\"세종로\",    1234.50", "\"Main street\",   12345.00", "\"\",      -0.25"},
         "NAME",
         2,
         "Main street"},
        {"an ID field of the operator's in the middle",
         {"ATTRIB(\"NAME\",STRING, 10, 0, TRUE)", "ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)",
          "ATTRIB(\"CODE\",NUMERIC, 4, 0, TRUE)"},
         {"\"a\", 555, 7", "\"b\", 556, 8", "\"c\", 557, 9"},
         "ID",
         1,
         "555"},
        {"a number with more decimals than its field declares",
         {"ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)", "ATTRIB(\"PRICE\",NUMERIC, 7, 2, TRUE)"},
         {"1,     1.239", "2,     2.50", "3,   -12.00"},
         "PRICE",
         1,
         "1.239"},
        {"values wider than their fields",
         {"ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)", "ATTRIB(\"NAME\",STRING, 4, 0, TRUE)",
          "ATTRIB(\"AREA\",NUMERIC, 6, 2, TRUE)"},
         {"1, \"abcdefghij\", -12345.25", "2, \"ab\",    1.50", "3, \"abcd\",   10.00"},
         "AREA",
         1,
         "-12345.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = "hand_" + std::to_string(&c - cases);
        const std::string attributes = HandWrittenAttributes(c.fields, c.rows);
        WriteMap(folder, &attributes);
        const std::string zra = Path(folder + "/parcel.zra");
        m_prompts.Clear();
        ASSERT_NE(Open(folder + "/parcel.zrm"), nullptr);
        EXPECT_TRUE(m_prompts.ShownTexts().empty()) << m_prompts.ShownTexts().front();
        CMXDBEngine* engine = Engine();
        ASSERT_NE(engine, nullptr);
        std::int16_t found = 0;
        QString read = QString::fromStdString(engine->GetValueByName(found, "PARCEL", c.nRecord, c.field));
        EXPECT_EQ(read.trimmed().toStdString(), c.value);

        // Saved unedited, the file is left as it was: not written at all.
        const ino_t before = InodeOf(zra);
        Choose(MX_ID_FILE_SAVE);
        EXPECT_EQ(InodeOf(zra), before) << "an unedited save writes nothing";
        EXPECT_EQ(ReadFile(zra), attributes);

        // Opened again, the map reads the same values.
        Choose(MX_ID_FILE_CLOSE);
        ASSERT_NE(Open(folder + "/parcel.zrm"), nullptr);
        ASSERT_NE(Engine(), nullptr);
        read = QString::fromStdString(Engine()->GetValueByName(found, "PARCEL", c.nRecord, c.field));
        EXPECT_EQ(read.trimmed().toStdString(), c.value);
        Choose(MX_ID_FILE_CLOSE);
    }
}

namespace {

// 3,000 bytes in CP949: Korean and ASCII.
std::string LongText()
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "가";
    return text + std::string(1000, 'n');
}

// A map another program wrote its own way: LF line ends, no $VERSION block, field
// definitions and values without blanks after their commas (or with them), numbers
// unpadded and with leading zeros, records out of order, and values at the edges: an ID
// field of the table's own (ids 1007 to 1009 for the keys 1 to 3), a 3,000-byte text, a
// DATE field of six places and one of ten, trailing blanks, a 20-digit whole number.
const char* const FIELDS[] = {"ID", "NOTE", "DAY", "WHEN", "TAG", "COUNT", "PRICE", "BIG"};

std::string LfLines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string ForeignAttributes()
{
    return CMXEncoding::ToCp949(LfLines({
        "<LAYER_START>",
        "$LAYER_ID",
        "1",
        "$END",
        "$LAYER_NAME",
        "\"PARCEL\"",
        "$END",
        "<HEADER>",
        "$ASPATIAL_FIELD_DEF",
        "ATTRIB(\"ID\",NUMERIC,9,0,TRUE)",
        "ATTRIB(\"NOTE\",STRING,3000,0,TRUE)",
        "ATTRIB(\"DAY\",DATE,6,0,TRUE)",
        "ATTRIB(\"WHEN\",DATE,10,0,TRUE)",
        "ATTRIB(\"TAG\",STRING,20,0,TRUE)",
        "ATTRIB(\"COUNT\",NUMERIC,9,0,TRUE)",
        "ATTRIB(\"PRICE\",NUMERIC,9,2,TRUE)",
        "ATTRIB(\"BIG\",NUMERIC,20,0,TRUE)",
        "$END",
        "<END>",
        "<DATA>",
        "$RECORD 3",
        "1009,\"\",\"991231\",\"1999-12-31\",\"c\",007,-0.5,1",
        "$RECORD 1",
        "1007,\"" + LongText() + "\",\"240131\",\"2024-01-31\",\"trailing  \",42,1234.5,12345678901234567890",
        "$RECORD 2",
        "1008, \"짧은 비고\", \"250228\", \"2025-02-28\", \"  both  \", 0, 3, -1234567890123456789",
        "<END>",
        "<LAYER_END>",
    }));
}

// Its points, and a layer of hand-written lines (unpadded coordinates, records out of
// order) without a table.
std::string ForeignGraphics()
{
    return LfLines({"<LAYER_START>",
                    "$LAYER_ID",
                    "1",
                    "$END",
                    "$LAYER_NAME",
                    "\"PARCEL\"",
                    "$END",
                    "<HEADER>",
                    "$GEOMETRIC_METADATA",
                    "MASK(POINT)",
                    "DIM(2)",
                    "$END",
                    "<END>",
                    "<DATA>",
                    "$RECORD 1",
                    "POINT",
                    "10 20",
                    "$RECORD 2",
                    "POINT",
                    "30.5 40",
                    "$RECORD 3",
                    "POINT",
                    "50 60.25",
                    "<END>",
                    "<LAYER_END>",
                    "<LAYER_START>",
                    "$LAYER_ID",
                    "2",
                    "$END",
                    "$LAYER_NAME",
                    "\"ROAD\"",
                    "$END",
                    "<HEADER>",
                    "$GEOMETRIC_METADATA",
                    "MASK(LINESTRING)",
                    "DIM(2)",
                    "$END",
                    "<END>",
                    "<DATA>",
                    "$RECORD 5",
                    "LINESTRING",
                    "3",
                    "0 0",
                    "10.5 5",
                    "20 0",
                    "LINEGATTR(1)",
                    "$RECORD 4",
                    "LINESTRING",
                    "2",
                    "1 1",
                    "2 2.25",
                    "<END>",
                    "<LAYER_END>"});
}

using Values = std::map<std::pair<int, std::string>, std::string>;

Values ValuesOf(CMXDBEngine& engine)
{
    Values values;
    for (int id = 1; id <= 3; ++id)
        for (const char* field : FIELDS) {
            std::int16_t found = 0;
            values[{id, field}] = engine.GetValueByName(found, "PARCEL", id, field);
            EXPECT_NE(found, 0) << id << " " << field;
        }
    return values;
}

} // namespace

TEST_F(ZrmAttributeFiles, AMapAnotherProgramWroteKeepsItsBytesUneditedAndEveryValueAsReadEdited)
{
    fs::create_directories(Path("foreign"));
    const std::string zrm = Path("foreign/parcel.zrm"), zra = Path("foreign/parcel.zra");
    WriteFile(zrm, ForeignGraphics());
    WriteFile(zra, ForeignAttributes());
    ASSERT_NE(Open("foreign/parcel.zrm"), nullptr);
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << m_prompts.ShownTexts().front();
    ASSERT_NE(Engine(), nullptr);
    const Values read = ValuesOf(*Engine());
    // Every value whole, as the file holds it.
    EXPECT_EQ(read.at({1, "ID"}), "1007");
    EXPECT_EQ(read.at({1, "NOTE"}), LongText());
    EXPECT_EQ(read.at({1, "DAY"}), "240131");
    EXPECT_EQ(read.at({1, "WHEN"}), "2024-01-31");
    EXPECT_EQ(read.at({1, "TAG"}), "trailing  ");
    EXPECT_EQ(read.at({2, "TAG"}), "  both  ");
    EXPECT_EQ(read.at({3, "COUNT"}), "007");
    EXPECT_EQ(read.at({1, "BIG"}), "12345678901234567890");
    EXPECT_EQ(read.at({2, "BIG"}), "-1234567890123456789");

    // Unedited, Save leaves both files as they were, not written at all; so does a second.
    const ino_t graphicInode = InodeOf(zrm), attributeInode = InodeOf(zra);
    for (int i = 0; i < 2; ++i) {
        Choose(MX_ID_FILE_SAVE);
        EXPECT_EQ(ReadFile(zrm), ForeignGraphics());
        EXPECT_EQ(ReadFile(zra), ForeignAttributes());
        EXPECT_EQ(InodeOf(zrm), graphicInode);
        EXPECT_EQ(InodeOf(zra), attributeInode);
    }

    // Edited, Save writes the map again: the value edited changes, every other keeps
    // the value read (the ids their own, the dates their text, the long text whole).
    ASSERT_EQ(Engine()->UpdateValue("PARCEL", "COUNT", "43", 2), 1);
    Active()->m_bModified = 1;
    Choose(MX_ID_FILE_SAVE);
    EXPECT_NE(ReadFile(zra), ForeignAttributes());
    Values edited = read;
    edited[{2, "COUNT"}] = "43";
    EXPECT_EQ(ValuesOf(*Engine()), edited);
    Choose(MX_ID_FILE_CLOSE);
    ASSERT_NE(Open("foreign/parcel.zrm"), nullptr);
    ASSERT_NE(Engine(), nullptr);
    EXPECT_EQ(ValuesOf(*Engine()), edited);
    // Saved again unedited, the map's own layout now stays as written.
    const std::string saved = ReadFile(zra);
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(ReadFile(zra), saved);
    Choose(MX_ID_FILE_CLOSE);
}

namespace {

std::string LittleEndian(std::uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return text;
}

struct ZrnField
{
    const char* name;
    int type;
    int width;
    int decimals;
};

// A table of a .zrn, byte for byte: its header, its field definitions and its records
// (each a key and the bytes of its field area).
std::string ZrnTable(int id, const std::string& name, const std::vector<ZrnField>& fields,
                     const std::vector<std::pair<int, std::string>>& records)
{
    std::string bytes = LittleEndian(static_cast<std::uint32_t>(id), 4) + name + std::string(128 - name.size(), '\0') +
                        LittleEndian(0, 4) + LittleEndian(static_cast<std::uint32_t>(records.size()), 4) +
                        LittleEndian(static_cast<std::uint32_t>(fields.size()), 4);
    for (const ZrnField& field : fields)
        bytes += field.name + std::string(128 - std::strlen(field.name), '\0') +
                 LittleEndian(static_cast<std::uint32_t>(field.type), 2) +
                 LittleEndian(static_cast<std::uint32_t>(field.width), 2) +
                 LittleEndian(static_cast<std::uint32_t>(field.decimals), 2) + LittleEndian(1, 2);
    for (const auto& [key, area] : records)
        bytes += LittleEndian(static_cast<std::uint32_t>(key), 4) + area;
    return bytes;
}

std::string Zrn(int tables, const std::string& bytes)
{
    return std::string("ZRM_BINARY_A") + LittleEndian(1, 4) + LittleEndian(1, 4) +
           LittleEndian(static_cast<std::uint32_t>(tables), 4) + std::string(20, '\0') + bytes;
}

// A .zra of the table PARCEL with one NUMERIC field N of the width and 2 decimals and the
// rows 1 and 2 (LF line ends): at 16,400 places a record is wider than the first room
// the table makes for records. With bSecond a table ROAD of one field of that width
// follows a table PARCEL of an ID field.
std::string WideFieldAttributes(const std::string& width, bool bSecond)
{
    const std::string head = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"PARCEL\"\n$END\n<HEADER>\n"
                             "$VERSION\n1\n$END\n$ASPATIAL_FIELD_DEF\n";
    const std::string rows = "<DATA>\n$RECORD 1\n1\n$RECORD 2\n2\n<END>\n<LAYER_END>\n";
    if (!bSecond)
        return head + "ATTRIB(\"N\",NUMERIC, " + width + ",2,TRUE)\n$END\n<END>\n" + rows;
    return head + "ATTRIB(\"ID\",NUMERIC,9,0,TRUE)\n$END\n<END>\n" + rows +
           "<LAYER_START>\n$LAYER_ID\n2\n$END\n$LAYER_NAME\n\"ROAD\"\n$END\n<HEADER>\n$ASPATIAL_FIELD_DEF\n"
           "ATTRIB(\"N\",NUMERIC," +
           width + ",2,TRUE)\n$END\n<END>\n" + rows;
}

} // namespace

TEST_F(ZrmAttributeFiles, AFieldOfAnyWidthAFieldHoldsReadsWholeAndAWiderOneReadsTheMapInPart)
{
    // 16,400 places: every record packs to more than the first room for records; both
    // rows read whole, and an unedited save leaves the file as it was.
    const std::string wide = WideFieldAttributes("16400", false);
    EXPECT_EQ(wide.size(), 196u);
    WriteMap("wide", &wide);
    ASSERT_NE(Open("wide/parcel.zrm"), nullptr);
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << m_prompts.ShownTexts().front();
    ASSERT_NE(Engine(), nullptr);
    std::int16_t found = 0;
    EXPECT_EQ(Engine()->GetValueByName(found, "PARCEL", 2, "N"), std::string(16397, ' ') + "2.00");
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(ReadFile(Path("wide/parcel.zra")), wide);
    Choose(MX_ID_FILE_CLOSE);

    // 83,648 places are more than a field holds (its width has 16 bits): the table is not
    // read, those before it are, and the open names the file, the field and its width.
    const std::string wider = WideFieldAttributes("83648", true);
    WriteMap("wider", &wider);
    m_prompts.Clear();
    ASSERT_NE(Open("wider/parcel.zrm"), nullptr);
    EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), Path("wider/parcel.zra") + " 파일의 일부만 읽었습니다"));
    EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), "필드 N의 너비 83648"));
    ASSERT_NE(Engine(), nullptr);
    EXPECT_EQ(Engine()->GetValueByName(found, "PARCEL", 2, "ID"), "2");
    EXPECT_EQ(Engine()->TableExists("ROAD"), 0);
    Choose(MX_ID_FILE_CLOSE);

    // The binary pair of the same kinds: graphics written from the text map, attribute
    // files byte for byte.
    fs::create_directories(Path("binary"));
    {
        CMXVectorEngine graphics;
        CMXImportExportZRM bridge;
        bridge.m_pVectorEngine = &graphics;
        ASSERT_TRUE(bridge.ReadZrm(Path("wide/parcel.zrm")));
        ASSERT_TRUE(bridge.WriteZrm(Path("binary/parcel.zrb"), 2));
    }
    const std::string number = std::string(16397, ' ') + "100";
    const std::string second = std::string(16397, ' ') + "200";
    const std::string wideZrn = Zrn(1, ZrnTable(1, "PARCEL", {{"N", 1, 16400, 2}}, {{1, number}, {2, second}}));
    WriteFile(Path("binary/parcel.zrn"), wideZrn);
    m_prompts.Clear();
    ASSERT_NE(Open("binary/parcel.zrb"), nullptr);
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << m_prompts.ShownTexts().front();
    ASSERT_NE(Engine(), nullptr);
    EXPECT_EQ(Engine()->GetValueByName(found, "PARCEL", 2, "N"), std::string(16397, ' ') + "2.00");
    Choose(MX_ID_FILE_CLOSE);
    // A width a field cannot hold: 0xFFFF read as 16 bits is -1.
    WriteFile(Path("binary/parcel.zrn"),
              Zrn(2, ZrnTable(1, "PARCEL", {{"ID", 1, 9, 0}},
                              {{1, "1" + std::string(8, '\0')}, {2, "2" + std::string(8, '\0')}}) +
                         ZrnTable(2, "ROAD", {{"N", 1, 0xFFFF, 2}}, {})));
    m_prompts.Clear();
    ASSERT_NE(Open("binary/parcel.zrb"), nullptr);
    EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), Path("binary/parcel.zrn") + " 파일의 일부만 읽었습니다"))
        << (m_prompts.ShownTexts().empty() ? std::string("(nothing shown)") : m_prompts.ShownTexts().back());
    EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), "테이블 ROAD: 필드 N의 정의(형식 1, 너비 -1, 소수 자리 2)"));
    ASSERT_NE(Engine(), nullptr);
    EXPECT_EQ(Engine()->TableExists("ROAD"), 0);
    Choose(MX_ID_FILE_CLOSE);
}

TEST_F(ZrmAttributeFiles, ADamagedAttributeFileIsReadInPartAndNeverWrittenOverWithoutAsking)
{
    const std::string whole = AttributeFile();
    const std::string secondRow = CMXEncoding::ToCp949(ValueLine(2, AREA_2, "12345678.90", "", "Main street"));
    std::string garbage = whole;
    garbage.replace(garbage.find(secondRow), secondRow.size(), "\x8f\x01zq<<\xff\xfe garbage 12 $$");
    const struct
    {
        const char* name;
        std::string attributes;
        // Parcels whose row was read.
        std::vector<int> rows;
    } cases[] = {
        {"cut by 30 bytes", whole.substr(0, whole.size() - 30), {1, 2}},
        {"cut in half", whole.substr(0, whole.size() / 2), {1}},
        {"a garbage record", garbage, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("damaged_") + std::to_string(&c - cases);
        WriteMap(folder, &c.attributes);
        const std::map<std::string, std::string> before = SetBytes(Path(folder));
        m_prompts.Clear();
        CKartoviaDoc* document = Open(folder + "/parcel.zrm");
        ASSERT_NE(document, nullptr);
        // The open names the attribute file and says it was read only in part.
        EXPECT_TRUE(Mentions(m_prompts.ShownTexts(), Path(folder + "/parcel.zra") + " 파일의 일부만 읽었습니다"))
            << (m_prompts.ShownTexts().empty() ? std::string("(nothing shown)") : m_prompts.ShownTexts().back());
        CMXDBEngine* engine = Engine();
        ASSERT_NE(engine, nullptr);
        for (int id = 1; id <= 3; ++id) {
            std::int16_t found = 0;
            engine->GetValueByName(found, "PARCEL", id, "NAME");
            EXPECT_EQ(found != 0, std::find(c.rows.begin(), c.rows.end(), id) != c.rows.end()) << "parcel " << id;
        }

        // Unedited, Save writes nothing.
        m_prompts.Clear();
        Choose(MX_ID_FILE_SAVE);
        EXPECT_EQ(SetBytes(Path(folder)), before);

        // Edited, Save names what would be lost; No leaves every byte.
        Active()->m_bModified = 1;
        m_prompts.Push(MXPromptAnswer::No);
        Choose(MX_ID_FILE_SAVE);
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        EXPECT_NE(m_prompts.ShownTexts()[0].find("parcel.zra"), std::string::npos) << m_prompts.ShownTexts()[0];
        EXPECT_NE(m_prompts.ShownTexts()[0].find("없어집니다"), std::string::npos) << m_prompts.ShownTexts()[0];
        EXPECT_EQ(SetBytes(Path(folder)), before);
        Active()->m_bModified = 0;
        Choose(MX_ID_FILE_CLOSE);
    }
}

TEST_F(ZrmAttributeFiles, AMapWithoutItsAttributeFileSaysSoAndItsSaveMakesNoAttributeFile)
{
    WriteMap("missing", nullptr);
    ASSERT_NE(Open("missing/parcel.zrm"), nullptr);
    EXPECT_TRUE(PrintedCommandLines(*m_pFrame).contains(
        QString::fromStdString(Path("missing/parcel.zra") + " 속성 파일이 없어 지도를 속성 없이 열었습니다.")));
    EXPECT_EQ(Engine(), nullptr);
    Choose(MX_ID_FILE_SAVE);
    EXPECT_FALSE(fs::exists(Path("missing/parcel.zra")));
    EXPECT_EQ(Active()->GetEntityCount(), 3);
}
