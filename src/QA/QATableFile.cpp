/*
 * Reads and writes the text tables of the checks: one header line, then rows, in CP949. A load
 * takes the whole file through OpenTable as numbered lines, parses the raw bytes and converts the
 * names with FromFile. Damaged lines are gathered in DamagedLines and told at the end, except in
 * the index table, which is refused as a whole at its first bad value. A save turns each record
 * into a line in WriteRows, which writes nothing once a row is reported as unwritable. The graphic
 * and layer miss tables share one reader and one writer and differ in name, header and letter
 * column.
 */
#include "QA/QATableFile.h"

#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Platform/Encoding.h"
#include "Platform/Prompt.h"
#include "QA/QARecords.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Engine/MXReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The attribute, graphic and layer miss headers are only written; reading looks for the short
// names below anywhere in the first line. The command and index headers must match the whole first
// line.
constexpr char kAttributeHeader[] = "## Kartovia v1.0 Q/A Attribute Table ##";
constexpr char kGraphicHeader[] = "## Kartovia v1.0 Q/A Graphic Table ##";
constexpr char kLayerMissHeader[] = "## Kartovia v1.0 Q/A Layer Miss Table ##";
constexpr char kCommandHeader[] = "## Mirox V2.0 Q/A Command Table ##";
constexpr char kIndexHeader[] = "## Mirox V2.0 Q/A Index Table ##";
constexpr char kAttributeName[] = "Q/A Attribute Table";
constexpr char kGraphicName[] = "Q/A Graphic Table";
constexpr char kLayerMissName[] = "Q/A Layer Miss Table";

constexpr char MSG_NOT_TABLE[] = "올바른 Table File이 아닙니다!.";
constexpr char CAPTION_WARNING[] = "Warning!!";
// How many damaged lines one warning names.
constexpr std::size_t kNamedLines = 10;

// ---------------------------------------------------------------- reading

struct Line
{
    // Stays as it is when the first line is removed, so that warnings name the line as it stands
    // in the file.
    int nNumber = 0;
    std::string_view text;
};

// The file's lines, numbered from 1; a line ends at CR LF, LF or a lone CR.
std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    int nNumber = 1;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back({nNumber, text.substr(start)});
            break;
        }
        lines.push_back({nNumber++, text.substr(start, end - start)});
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return content;
}

enum class HeaderRule
{
    Contains,
    Equals
};

// The lines of a table file after its first line; none, after the warning for a wrong
// first line, when the file cannot be taken.
std::optional<std::vector<Line>> OpenTable(const std::string& path, std::string& content, HeaderRule rule,
                                           const char* pszHeader, QAHeaderTest test)
{
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    // The bytes move into the caller's string before they are split, because the lines are views
    // into it. The caller must keep content alive and unchanged while it uses them.
    content = std::move(*bytes);
    std::vector<Line> lines = SplitLines(content);
    if (test == QAHeaderTest::Test) {
        const std::string_view first = lines.empty() ? std::string_view() : lines.front().text;
        const bool bAccepted =
            rule == HeaderRule::Contains ? first.find(pszHeader) != std::string_view::npos : first == pszHeader;
        if (!bAccepted) {
            MXMessageBox(std::string(MSG_NOT_TABLE) + "\n" + path, CAPTION_WARNING, MXPromptIcon::Information);
            return std::nullopt;
        }
    }
    if (!lines.empty())
        lines.erase(lines.begin());
    return lines;
}

// The lines a reader had to pass over, told to the operator in one warning.
class DamagedLines
{
public:
    explicit DamagedLines(std::string path) : m_path(std::move(path)) { m_report.SetUnit(MXReadReport::Unit::Line); }
    // The warning waits for the end of the loader's scope, so it comes once, after the last row
    // read, and on a failing return as well. With 12 noted lines the first 10 are named and "..."
    // follows.
    ~DamagedLines()
    {
        if (m_lines.empty())
            return;
        std::string text = m_path + " 파일에 읽지 못했거나 일부만 읽은 줄이 있습니다.";
        for (std::size_t i = 0; i < m_lines.size() && i < kNamedLines; ++i)
            text += "\n" + m_report.Place(m_lines[i].first) + ": " + m_lines[i].second;
        if (m_lines.size() > kNamedLines)
            text += "\n...";
        MXMessageBox(text, CAPTION_WARNING, MXPromptIcon::Warning);
    }
    // A copy would show the same warning a second time.
    DamagedLines(const DamagedLines&) = delete;
    DamagedLines& operator=(const DamagedLines&) = delete;

    void Note(int nLine, std::string why) { m_lines.emplace_back(nLine, std::move(why)); }

private:
    std::string m_path;
    MXReadReport m_report;
    std::vector<std::pair<int, std::string>> m_lines;
};

// Called on pieces already cut from a line. The second byte of a CP949 character never equals ';',
// '=' or a blank, so cutting the raw bytes at these does not split a character.
std::string FromFile(std::string_view cp949)
{
    return CMXEncoding::FromCp949(cp949);
}

// ---------------------------------------------------------------- writing

// Why the text cannot stand in a table line so that it reads back the same; empty when it can.
std::string WhyNotWritable(const std::string& text, const char* pszSeparators, bool bMayBeEmpty)
{
    if (text.empty())
        return bMayBeEmpty ? std::string() : "이름이 비어 있습니다.";
    if (text.find_first_of("\r\n") != std::string::npos)
        return "줄바꿈 문자가 들어 있습니다: " + text;
    if (text.find_first_of(pszSeparators) != std::string::npos)
        return std::string("구분 문자(") + pszSeparators + ")가 들어 있습니다: " + text;
    // A character CP949 lacks does not survive the way there and back, so the comparison finds it
    // without a table of its own.
    if (CMXEncoding::FromCp949(CMXEncoding::ToCp949(text)) != text)
        return "CP949로 쓸 수 없는 글자가 들어 있습니다: " + text;
    return std::string();
}

void TellCannotSave(const std::string& path, const std::string& why)
{
    MXMessageBox(path + " 파일을 저장할 수 없습니다.\n" + why, CAPTION_WARNING, MXPromptIcon::Warning);
}

// The header, an empty line and one line per record, in CP949 with CR LF. rowOf gives a
// record's line (UTF-8, without its end) and puts into its second argument why the line
// would not read back as the record, if it would not; then nothing is written.
template <class List, class RowOf>
bool WriteRows(const std::string& path, const char* pszHeader, const List& list, RowOf rowOf)
{
    // The rows are gathered in memory and the file is opened only after the last one has passed,
    // so a bad row stops the save before anything at the path is touched.
    std::string bytes = std::string(pszHeader) + "\r\n\r\n";
    int nRow = 0;
    for (const auto& record : list) {
        ++nRow;
        std::string why;
        const std::string row = rowOf(*record, why);
        if (!why.empty()) {
            TellCannotSave(path, std::to_string(nRow) + "번째 행: " + why);
            return false;
        }
        bytes += CMXEncoding::ToCp949(row) + "\r\n";
    }
    CMXReplacingFile file;
    if (file.Open(path)) {
        file.Writer().WriteBytes(bytes.data(), bytes.size());
        if (file.Commit())
            return true;
    }
    TellCannotSave(path, file.GetErrorText());
    return false;
}

// ---------------------------------------------------------------- class letters

struct LetterClasses
{
    char cLetter;
    short nGraphic;
    short nLayerMiss;
};

// Both directions search this table from the top and take the first match. 'B' is class 39 in the
// graphic table and 2 in the layer miss table, so a class number means nothing without its table.
// A letter or a class number entered twice in a column would hide the later row.
constexpr LetterClasses kLetters[] = {
    {'L', 1, 1},   {'B', 39, 2},  {'P', 48, 3},  {'G', 4, 4},
    {'C', 32, 5},  {'D', 35, 6},  {'T', 37, 7},  {'W', 51, 8},
    {'H', 41, 9},  {'S', 40, 10}, {'Z', 11, 11}, {'M', 44, 12},
    {'K', 43, 13}, {'Q', 47, 14}, {'A', 33, 15}, {'E', 36, 16},
    {'F', 17, 17}, {'I', 34, 18}, {'J', 19, 19}, {'O', 46, 20},
    {'R', 49, 21}, {'N', 45, 22}, {'U', 38, 23}, {'V', 42, 24},
    {'X', 52, 25}, {'#', 53, 26}, {'Y', 50, 31}, {'|', 54, 54},
    {'@', 55, 55}, {'%', 56, 56}, {'$', 57, 57}, {'*', QA_CLASS_NOT_CHECKED, QA_CLASS_NONE},
};

short ClassIn(const LetterClasses& row, QALetterTable table)
{
    return table == QALetterTable::Graphic ? row.nGraphic : row.nLayerMiss;
}

// ---------------------------------------------------------------- graphic and layer miss tables

bool LoadClassTable(const std::string& path, CQAGraphicList& list, QAHeaderTest test, const char* pszName,
                    QALetterTable table)
{
    std::string content;
    const auto lines = OpenTable(path, content, HeaderRule::Contains, pszName, test);
    if (!lines)
        return false;
    DamagedLines damaged(path);
    for (const Line& line : *lines) {
        if (line.text.empty())
            continue;
        const std::size_t equals = line.text.find('=');
        const std::string written = FromFile(line.text.substr(0, equals));
        if (written.empty()) {
            damaged.Note(line.nNumber, "레이어 이름이 없습니다.");
            continue;
        }
        // Rows are added to the list as they are read. A duplicate ends the load with false while
        // the rows before it stay in the list, so a caller must not take a failed load for an
        // unchanged list.
        if (list.FindByName(written)) {
            MXMessageBox("'" + written +
                             "' 레이어의 중복 선언이 발견되었습니다.\n중복을 제거하고 다시 시도해주십시오.\n" + path +
                             " (" + MXReadReport().Place(line.nNumber) + ")",
                         std::string(), MXPromptIcon::Warning);
            return false;
        }
        auto record = std::make_unique<CQAGraphicRecord>();
        record->m_strLayerName = ZrmUpperName(written);
        if (equals == std::string_view::npos) {
            damaged.Note(line.nNumber, "'='와 분류 문자가 없어 분류 없이 읽었습니다.");
        } else {
            // Runs of "=" count as one; only the first character after them is read.
            const std::size_t letter = line.text.find_first_not_of('=', equals);
            // "ROAD==BX" is read with the letter B. "ROAD=" has no letter, and the record keeps
            // the class it was built with, without a warning.
            if (letter != std::string_view::npos)
                record->m_nClass = QAClassOfLetter(table, line.text[letter]);
        }
        list.Add(std::move(record));
    }
    return true;
}

bool SaveClassTable(const std::string& path, const CQAGraphicList& list, const char* pszHeader, QALetterTable table)
{
    return WriteRows(path, pszHeader, list, [table](const CQAGraphicRecord& record, std::string& why) {
        why = WhyNotWritable(record.m_strLayerName, "=", false);
        return record.m_strLayerName + "=" + QALetterOfClass(table, record.m_nClass);
    });
}

// ---------------------------------------------------------------- command table

bool EndsWithMapFile(const std::string& text, QACommandFiles files)
{
    if (text.size() < 4)
        return false;
    // The last four characters are compared in lower case, so "A.KVS" ends a map file name as
    // well. Only ASCII letters are folded, whatever the locale.
    std::string extension = text.substr(text.size() - 4);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension == ".kvs" || (files == QACommandFiles::SeedAndMapFiles && extension == ".zrm");
}

// The number at the front of the text as the C library's atoi reads it, held to the
// range of an int.
int LeadingInteger(const std::string& text)
{
    // "12abc" gives 12, and text without a leading number gives 0. The clamp matters where long is
    // wider than int: 99999999999 becomes 2147483647 instead of losing its upper bits.
    const long number = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(number, INT32_MIN, INT32_MAX));
}

// Reads one command line field by field as its characters come; the record, or null when
// the line names no map file. bComplete tells whether all six fields were there.
std::unique_ptr<CQACommandRecord> ReadCommandLine(std::string_view line, QACommandFiles files, bool& bComplete)
{
    std::unique_ptr<CQACommandRecord> record;
    std::string field;
    // The field being read: 1 is the target, 2 the index number, 3 to 6 the neighbours, and 7
    // means the line is complete. Paths may hold blanks, so a map file extension or "*" ends them,
    // not a blank. "a b.kvs 12 * c.kvs * *" gives the target "a b.kvs", the number 12 and "c.kvs"
    // in slot 1 of the neighbours.
    int nField = 1;
    for (const char c : line) {
        if (nField > 6)
            break;
        field += c;
        if (nField == 1) {
            // The target ends at the first map file name; one the dialog does not take
            // leaves the line without a row.
            if (EndsWithMapFile(field, QACommandFiles::SeedAndMapFiles)) {
                if (!EndsWithMapFile(field, files))
                    break;
                record = std::make_unique<CQACommandRecord>();
                record->m_strTarget = FromFile(field);
                field.clear();
                nField = 2;
            }
        } else if (field == " ") {
            // Blanks between fields.
            field.clear();
        } else if (nField == 2) {
            // The number is stored only when a blank follows it; a line that ends straight after
            // its digits leaves m_nIndex as it was built and counts as incomplete.
            if (field.back() == ' ') {
                field.erase(field.find_last_not_of(' ') + 1);
                record->m_nIndex = LeadingInteger(field);
                field.clear();
                nField = 3;
            }
        } else if (field == "*" || EndsWithMapFile(field, files)) {
            // Fields 3 to 6 go to slots 0 to 3. The record is not null here, since nField leaves 1
            // only after it has been made.
            record->m_arrReference[static_cast<std::size_t>(nField - 3)] = FromFile(field);
            field.clear();
            ++nField;
        }
    }
    bComplete = nField > 6;
    return record;
}

// The rows agree, a reference left unset counting as "*".
bool SameCommand(const CQACommandRecord& a, const CQACommandRecord& b)
{
    const auto reference = [](const std::string& path) { return path.empty() ? std::string("*") : path; };
    if (a.m_strTarget != b.m_strTarget || a.m_nIndex != b.m_nIndex)
        return false;
    for (std::size_t k = 0; k < a.m_arrReference.size(); ++k)
        if (reference(a.m_arrReference[k]) != reference(b.m_arrReference[k]))
            return false;
    return true;
}

// ---------------------------------------------------------------- index table

bool ParseInteger(std::string_view token, int& value)
{
    const std::string text(token);
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value must go
    // first. The range test below covers platforms where long is wider than int.
    errno = 0;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The whole token has to be the number: "12a" leaves end at the 'a' and is refused, where
    // LeadingInteger would take 12. On refusal value is left untouched.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

bool ParseCoordinate(std::string_view token, double& value)
{
    const std::string text(token);
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // Being a number to the last character is not enough, since strtod also takes words such as
    // "nan" and "inf"; the value must pass MXIsUsableCoordinate too.
    if (end == text.c_str() || *end != '\0' || !MXIsUsableCoordinate(number))
        return false;
    value = number;
    return true;
}

void RefuseIndexTable(const std::string& path, int nLine, const std::string& why)
{
    MXMessageBox(path + " 파일을 읽을 수 없습니다.\n" + MXReadReport().Place(nLine) + ": " + why, CAPTION_WARNING,
                 MXPromptIcon::Warning);
}

} // namespace

// ---------------------------------------------------------------- letters and kinds

short QAClassOfLetter(QALetterTable table, char cLetter)
{
    // Case counts: 'b' is not in the table and gives QA_CLASS_NONE, as other unknown letters do.
    for (const LetterClasses& row : kLetters)
        if (row.cLetter == cLetter)
            return ClassIn(row, table);
    return QA_CLASS_NONE;
}

char QALetterOfClass(QALetterTable table, short nClass)
{
    for (const LetterClasses& row : kLetters)
        if (ClassIn(row, table) == nClass)
            return row.cLetter;
    // For a class that has no letter. '-' is not in kLetters, so it reads back as QA_CLASS_NONE;
    // '*' in the layer miss table does so through its own row.
    return table == QALetterTable::Graphic ? '-' : '*';
}

const char* QAAttributeKindWord(short nKind)
{
    switch (nKind) {
    case QA_ATTRIBUTE_FIX:
        return "FIX";
    case QA_ATTRIBUTE_ADMIN:
        return "ADMIN";
    case QA_ATTRIBUTE_CON:
        return "CON";
    default:
        return "*";
    }
}

short QAAttributeKindOfWord(const std::string& word)
{
    // Compares with the words the writer uses, so both directions agree. A new kind has to be
    // added to this list as well as to the switch; other words, "*" included, give
    // QA_ATTRIBUTE_NONE.
    for (const short nKind : {QA_ATTRIBUTE_FIX, QA_ATTRIBUTE_ADMIN, QA_ATTRIBUTE_CON})
        if (word == QAAttributeKindWord(nKind))
            return nKind;
    return QA_ATTRIBUTE_NONE;
}

// ---------------------------------------------------------------- attribute table

bool QALoadAttributeTable(const std::string& path, CQAAttributeList& list, QAHeaderTest header)
{
    std::string content;
    const auto lines = OpenTable(path, content, HeaderRule::Contains, kAttributeName, header);
    if (!lines)
        return false;
    DamagedLines damaged(path);
    for (const Line& line : *lines) {
        if (line.text.empty())
            continue;
        const std::size_t first = line.text.find(';');
        // A missing first ';' passes its npos on, so the one test below catches lines with no ';'
        // and lines with a single one.
        const std::size_t second = first == std::string_view::npos ? first : line.text.find(';', first + 1);
        if (second == std::string_view::npos) {
            damaged.Note(line.nNumber, "';'로 나뉜 테이블 이름, 필드 이름과 구분이 없습니다.");
            continue;
        }
        if (first == 0 || second == first + 1) {
            damaged.Note(line.nNumber, "테이블 이름이나 필드 이름이 비어 있습니다.");
            continue;
        }
        auto record = std::make_unique<CQAAttributeRecord>();
        record->m_strTable = FromFile(line.text.substr(0, first));
        record->m_strField = FromFile(line.text.substr(first + 1, second - first - 1));
        const std::size_t third = line.text.find(';', second + 1);
        // Without a third ';' the length comes out huge and substr cuts it at the end of the line,
        // so "T;F;FIX" still gives FIX.
        record->m_nKind = QAAttributeKindOfWord(std::string(line.text.substr(second + 1, third - second - 1)));
        // "T;F;FIX;" ends at its third ';' and leaves m_values unset, while "T;F;FIX;a;" gives two
        // values, "a" and an empty one.
        if (third != std::string_view::npos && third + 1 < line.text.size()) {
            std::vector<std::string> values;
            std::size_t start = third + 1;
            for (;;) {
                const std::size_t end = line.text.find(';', start);
                values.push_back(FromFile(line.text.substr(start, end - start)));
                if (end == std::string_view::npos)
                    break;
                start = end + 1;
            }
            record->m_values = std::move(values);
        }
        list.Add(std::move(record));
    }
    return true;
}

bool QASaveAttributeTable(const std::string& path, const CQAAttributeList& list)
{
    return WriteRows(path, kAttributeHeader, list, [](const CQAAttributeRecord& record, std::string& why) {
        // The first reason found is kept, as later tests run only while why is empty. The row is
        // built all the same, and WriteRows drops it when there is a reason.
        why = WhyNotWritable(record.m_strTable, ";", false);
        if (why.empty())
            why = WhyNotWritable(record.m_strField, ";", false);
        // The ';' after the kind is written even without values; read back, it leaves m_values
        // unset again.
        std::string row = record.m_strTable + ";" + record.m_strField + ";" + QAAttributeKindWord(record.m_nKind) + ";";
        if (record.m_values) {
            for (std::size_t i = 0; i < record.m_values->size(); ++i) {
                const std::string& value = (*record.m_values)[i];
                if (why.empty())
                    why = WhyNotWritable(value, "", true);
                row += (i ? ";" : "") + value;
            }
        }
        return row;
    });
}

// ---------------------------------------------------------------- graphic and layer miss tables

bool QALoadGraphicTable(const std::string& path, CQAGraphicList& list, QAHeaderTest header)
{
    return LoadClassTable(path, list, header, kGraphicName, QALetterTable::Graphic);
}

bool QASaveGraphicTable(const std::string& path, const CQAGraphicList& list)
{
    return SaveClassTable(path, list, kGraphicHeader, QALetterTable::Graphic);
}

bool QALoadLayerMissTable(const std::string& path, CQAGraphicList& list, QAHeaderTest header)
{
    return LoadClassTable(path, list, header, kLayerMissName, QALetterTable::LayerMiss);
}

bool QASaveLayerMissTable(const std::string& path, const CQAGraphicList& list)
{
    return SaveClassTable(path, list, kLayerMissHeader, QALetterTable::LayerMiss);
}

// ---------------------------------------------------------------- command table

bool QALoadCommandTable(const std::string& path, CQACommandList& list, QACommandFiles files)
{
    std::string content;
    const auto lines = OpenTable(path, content, HeaderRule::Equals, kCommandHeader, QAHeaderTest::Test);
    if (!lines)
        return false;
    DamagedLines damaged(path);
    for (const Line& line : *lines) {
        // Lines of nothing but blanks are passed over without a warning, among them the empty line
        // the writer puts after the header.
        if (line.text.find_first_not_of(' ') == std::string_view::npos)
            continue;
        bool bComplete = false;
        std::unique_ptr<CQACommandRecord> record = ReadCommandLine(line.text, files, bComplete);
        if (!record) {
            damaged.Note(line.nNumber, files == QACommandFiles::SeedFiles ? "검수할 파일(.kvs)이 없습니다."
                                                                          : "검수할 파일(.kvs, .zrm)이 없습니다.");
            continue;
        }
        // A line without a target gives no row, but one that is merely short is noted and still
        // added with the fields it has.
        if (!bComplete)
            damaged.Note(line.nNumber, "번호나 인접 파일 항목이 모자랍니다.");
        list.Add(std::move(record));
    }
    return true;
}

bool QASaveCommandTable(const std::string& path, const CQACommandList& list)
{
    return WriteRows(path, kCommandHeader, list, [](const CQACommandRecord& record, std::string& why) {
        why = WhyNotWritable(record.m_strTarget, "", false);
        std::string row = record.m_strTarget + " " + std::to_string(record.m_nIndex);
        for (const std::string& reference : record.m_arrReference) {
            if (why.empty())
                why = WhyNotWritable(reference, "", true);
            // An empty reference would read as a separator: "*" says there is none.
            row += " " + (reference.empty() ? std::string("*") : reference);
        }
        // Paths end where a map file name ends: one that does not, or ends earlier as
        // well, would read back as another row.
        bool bComplete = false;
        // The row is parsed by the loader's own function and compared with the record before it is
        // accepted. A target "a.kvs.zrm" would end at "a.kvs" and leave ".zrm" to be taken for the
        // number, so it is refused. Both extensions are allowed here, since a save is not told
        // which of them the dialog takes.
        const auto readBack =
            why.empty() ? ReadCommandLine(CMXEncoding::ToCp949(row), QACommandFiles::SeedAndMapFiles, bComplete)
                        : nullptr;
        if (why.empty() && !(readBack && bComplete && SameCommand(*readBack, record)))
            why = "경로가 .kvs나 .zrm으로 끝나지 않거나 중간에도 그렇게 끝나는 곳이 있습니다: " + row;
        return row;
    });
}

// ---------------------------------------------------------------- index table

bool QALoadIndexTable(const std::string& path, CQAIndexList& list)
{
    std::string content;
    const auto lines = OpenTable(path, content, HeaderRule::Equals, kIndexHeader, QAHeaderTest::Test);
    if (!lines)
        return false;
    // The reader counts values, not lines: a row may run over several lines.
    std::vector<std::unique_ptr<CQAIndexRecord>> records;
    // The place within a row of nine values: 0 is the sheet number, then X and Y of the four
    // corners follow in turn. It is declared outside the loop over the lines so that a row can go
    // on in the next one.
    int nValue = 0;
    int nRowLine = 0;
    for (const Line& line : *lines) {
        std::size_t start = 0;
        while ((start = line.text.find_first_not_of(' ', start)) != std::string_view::npos) {
            const std::size_t end = line.text.find(' ', start);
            const std::string_view token = line.text.substr(start, end - start);
            start = end;
            if (nValue == 0) {
                records.push_back(std::make_unique<CQAIndexRecord>());
                nRowLine = line.nNumber;
                if (!ParseInteger(token, records.back()->m_nIndex)) {
                    RefuseIndexTable(path, line.nNumber, "도엽 번호가 정수가 아닙니다: " + FromFile(token));
                    return false;
                }
            } else {
                CQAIndexRecord& record = *records.back();
                // Values 1 and 2 belong to corner 0, and 7 and 8 to corner 3. Value 5 is the X of
                // corner 2, as (5 - 1) / 2 is 2 and 5 is odd; value 6 is its Y.
                const auto corner = static_cast<std::size_t>((nValue - 1) / 2);
                double& value = (nValue % 2 == 1) ? record.m_arrX[corner] : record.m_arrY[corner];
                if (!ParseCoordinate(token, value)) {
                    RefuseIndexTable(path, line.nNumber, "좌표가 숫자가 아닙니다: " + FromFile(token));
                    return false;
                }
            }
            nValue = (nValue + 1) % 9;
        }
    }
    // Anything but 0 here is a row cut off by the end of the file; the message names the line on
    // which that row began.
    if (nValue != 0) {
        RefuseIndexTable(path, nRowLine, "도엽 번호와 네 모서리 좌표 여덟 개가 다 있지 않습니다.");
        return false;
    }
    // The records reach the list only after the whole table has been parsed, so a refused table
    // leaves the list as it was.
    for (auto& record : records)
        list.Add(std::move(record));
    return true;
}
