/*
 * Parses an ASCII DXF held whole in memory as pairs of lines, a group code and its value. Open
 * loads the text, and ScanSections checks it once from start to end, notes where the sections lie,
 * then reads header, tables and blocks in that order. ReadEntities later walks the remembered
 * ENTITIES range and passes records to a callback. The passes share m_text, the line counter
 * m_nLine and m_error, and whoever moves an offset back must move m_nLine back with it. Structural
 * damage stops the reading, while a bad number inside an entity only marks that record.
 */
#include "FileIO/CAD/MXDxfReader.h"

#include "Platform/Encoding.h"
#include "Platform/MXCancel.h"
#include "Vector/Data/MXReadReport.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// The longest text the conversion keeps; the rest of a longer one is dropped.
constexpr std::size_t kMaxTextBytes = 2048;
// How many groups are read between two looks at the operator's Cancel.
constexpr std::size_t kGroupsPerCancelCheck = 16384;

// Returns a view into the caller's text, so it copies nothing and lives only as long as that text.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 32) : a[i];
        const char y = (b[i] >= 'a' && b[i] <= 'z') ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// Has no four-byte form, as its callers pass four hex digits at most (0xFFFF). For example, 0xAC00
// becomes EA B0 80.
void AppendUtf8(std::string& out, unsigned long codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Drawings of release 2000 to 2004 write characters outside their code page as
// "\U+XXXX"; they become the characters themselves.
std::string DecodeUnicodeEscapes(const std::string& text)
{
    if (text.find("\\U+") == std::string::npos)
        return text;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // The length test covers the reads up to text[i + 6]. An escape with fewer than four hex
        // digits fails the test and stays in the text as written.
        if (i + 7 <= text.size() && text.compare(i, 3, "\\U+") == 0 && IsHex(text[i + 3]) && IsHex(text[i + 4]) &&
            IsHex(text[i + 5]) && IsHex(text[i + 6])) {
            const unsigned long codePoint = std::stoul(text.substr(i + 3, 4), nullptr, 16);
            // A lone surrogate half is no character.
            if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
                AppendUtf8(out, 0xFFFD);
            else
                AppendUtf8(out, codePoint);
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Why the text is no number a drawing may hold: null when it is one. A number is wholly
// a number (a cut or run-together value is damage, not the part before the damage),
// finite and within the coordinate limit.
const char* NumberDamage(std::string_view text, double& value, bool bLimit)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars does not accept a leading plus sign, so "+5" has to lose it first.
    if (first != last && *first == '+')
        ++first;
    // "12abc" stops at the 'a', so end differs from last and the value is refused, although 12 has
    // already been stored in value. "nan" and "inf" do parse, which is why finiteness is tested
    // separately below.
    const auto [end, ec] = std::from_chars(first, last, value);
    if (text.empty() || end != last || ec == std::errc::invalid_argument)
        return "숫자가 아닌 값";
    if (ec == std::errc::result_out_of_range || !std::isfinite(value))
        return "유한한 수가 아닌 값";
    if (bLimit && !MXIsUsableCoordinate(value))
        return "허용 범위(±1e12)를 벗어난 값";
    return nullptr;
}

// A value as a message may show it: printable ASCII, at most 32 characters.
std::string Shown(std::string_view value)
{
    std::string shown;
    for (const char c : value.substr(0, 32))
        shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (value.size() > 32)
        shown += "...";
    return shown;
}

// The iconv name of a drawing's $DWGCODEPAGE: "ANSI_1252" is CP1252, "DOS437" CP437,
// "ISO8859-1" ISO-8859-1; other names are tried as they stand.
std::string IconvName(const std::string& codePage)
{
    std::string upper;
    for (const char c : codePage)
        upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    // The rest after the prefix must be digits only: "ansi_1252" leaves "1252" and gives "CP1252",
    // while a name with letters there falls through to the later rules.
    for (const char* prefix : {"ANSI_", "DOS_", "DOS"})
        if (upper.rfind(prefix, 0) == 0 && upper.size() > std::strlen(prefix) &&
            upper.find_first_not_of("0123456789", std::strlen(prefix)) == std::string::npos)
            return "CP" + upper.substr(std::strlen(prefix));
    if (upper.rfind("ISO8859-", 0) == 0)
        return "ISO-8859-" + upper.substr(8);
    if (upper == "KSC5601")
        return "CP949";
    return upper;
}

} // namespace

// Constructor and destructor are defined here because the header only declares CMXCodePageDecoder,
// and unique_ptr needs the complete type to delete it.
CMXDxfReader::CMXDxfReader() = default;
CMXDxfReader::~CMXDxfReader() = default;

// Callers reuse one entity for many records, so every field must return to its default here; one
// left out would carry its value into the next record. Clearing the vectors keeps their capacity
// for that reuse.
void MXDxfEntity::Reset()
{
    kind.clear();
    layer = "0";
    name.clear();
    text.clear();
    for (int i = 0; i < 4; ++i) {
        point[i] = CMXVertex(0, 0, 0);
        hasPoint[i] = false;
    }
    for (double& value : real)
        value = 0.0;
    realSet = 0;
    angle[0] = angle[1] = 0.0;
    elevation = 0.0;
    flags = 0;
    for (int& value : integer)
        value = 0;
    paperSpace = false;
    invisible = false;
    extrusion = CMXVertex(0.0, 0.0, 1.0);
    vertices.clear();
    bulges.clear();
    fitPoints.clear();
    knots.clear();
    weights.clear();
    line = 0;
    damage.clear();
}

bool CMXDxfReader::Stopped()
{
    m_error = m_path + ": 읽기를 취소하였습니다.";
    return false;
}

// Returns false so that callers can write "return Fail(...)". The line reported is that of the
// group code, one above its value.
bool CMXDxfReader::Fail(const Group& group, const char* pszWhy)
{
    m_error = m_path + " " + std::to_string(group.line) + "번째 줄: " + pszWhy;
    return false;
}

// False has two meanings that callers tell apart by m_error: empty at the normal end of the text,
// set when a group is damaged. The value is a view into m_text, so m_text must not change while a
// group is in use.
bool CMXDxfReader::NextGroup(std::size_t& offset, Group& group)
{
    // A line ends at CR or LF; CR LF and LF CR each end one line (the kit's rule, so
    // that drawings with any of the usual line ends read alike).
    const auto takeLine = [this, &offset]() {
        // In "0\r\nLINE" the search stops at index 1; the CR and then the LF are skipped, and the
        // next line starts at index 3. Two equal characters, as in "\n\n", count as two line ends,
        // the second closing an empty line.
        const std::size_t end = m_text.find_first_of("\r\n", offset);
        const std::size_t stop = end == std::string::npos ? m_text.size() : end;
        const std::string_view line(m_text.data() + offset, stop - offset);
        offset = stop;
        if (end != std::string::npos) {
            ++offset;
            const char other = m_text[end] == '\r' ? '\n' : '\r';
            if (offset < m_text.size() && m_text[offset] == other)
                ++offset;
        }
        // A complete group therefore adds exactly 2 to m_nLine, the amount the callers subtract
        // when they step back over one.
        ++m_nLine;
        return line;
    };
    if (offset >= m_text.size())
        return false;
    group.line = m_nLine + 1;
    const std::string_view codeText = Trim(takeLine());
    // Blank lines after the last group are no group.
    if (codeText.empty() &&
        Trim(std::string_view(m_text).substr(offset)).find_first_not_of("\r\n") == std::string_view::npos) {
        offset = m_text.size();
        return false;
    }
    const auto [end, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), group.code);
    if (ec != std::errc() || end != codeText.data() + codeText.size() || codeText.empty())
        return Fail(group, "그룹 코드가 숫자가 아닙니다.");
    // Only a missing line is an error. An empty value that has its own line end is accepted as an
    // empty string.
    if (offset >= m_text.size())
        return Fail(group, "그룹 코드 뒤에 값이 없습니다. 파일이 잘렸습니다.");
    // The value is left untrimmed because leading blanks can be part of a text; users of names and
    // numbers trim it themselves.
    group.value = takeLine();
    return true;
}

// The strict counterpart of EntityReal: damage ends the whole read through Fail, and the
// coordinate limit is not applied.
bool CMXDxfReader::ToReal(const Group& group, double& value)
{
    if (NumberDamage(Trim(group.value), value, false) != nullptr)
        return Fail(group, "숫자여야 할 값이 숫자가 아닙니다.");
    return true;
}

void CMXDxfReader::EntityReal(const Group& group, MXDxfEntity& entity, double& value)
{
    const std::string_view text = Trim(group.value);
    const char* pszWhy = NumberDamage(text, value, true);
    if (pszWhy == nullptr)
        return;
    // A partly parsed number may already have been stored, so it is put back to zero.
    value = 0.0;
    // The first damage of a record names it; the value sits on the line after its code.
    if (entity.damage.empty())
        entity.damage = "줄 " + std::to_string(group.line + 1) + ", " + entity.kind + " (그룹 " +
                        std::to_string(group.code) + "): " + pszWhy + " \"" + Shown(text) + "\"";
}

void CMXDxfReader::EntityInt(const Group& group, MXDxfEntity& entity, int& value)
{
    const std::string_view text = Trim(group.value);
    // "1.0" stops at the point and goes on to the real form below, which gives 1. "1.5" parses
    // there but differs from its truncated value, so the record is marked as holding no integer.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty())
        return;
    // Some writers put whole numbers in the real form ("1.0").
    double real = 0.0;
    const char* pszWhy = NumberDamage(text, real, false);
    // The range is tested before the cast, because converting a double that does not fit into an
    // int is undefined.
    if (pszWhy == nullptr && real >= INT_MIN && real <= INT_MAX && real == std::trunc(real)) {
        value = static_cast<int>(real);
        return;
    }
    value = 0;
    if (entity.damage.empty())
        entity.damage = "줄 " + std::to_string(group.line + 1) + ", " + entity.kind + " (그룹 " +
                        std::to_string(group.code) + "): " + (pszWhy ? pszWhy : "정수가 아닌 값") + " \"" +
                        Shown(text) + "\"";
}

// Accepts the same spellings as EntityInt, but a bad value ends the read; it serves the layer
// table, where there is no entity record to mark.
bool CMXDxfReader::ToInt(const Group& group, int& value)
{
    const std::string_view text = Trim(group.value);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty())
        return true;
    // Some writers put whole numbers in the real form ("1.0").
    double real = 0.0;
    if (!ToReal(group, real))
        return false;
    if (real < INT_MIN || real > INT_MAX || real != std::trunc(real))
        return Fail(group, "정수여야 할 값이 정수가 아닙니다.");
    value = static_cast<int>(real);
    return true;
}

// Gives right results only once the header has been read, since ChooseCodePage sets the decoder
// used here. Escapes are decoded last, when the bytes around them are already UTF-8. With neither
// the UTF-8 flag nor a decoder set, the bytes are read as CP949.
std::string CMXDxfReader::ToUtf8(std::string_view raw) const
{
    if (CMXEncoding::IsAscii(raw))
        return DecodeUnicodeEscapes(std::string(raw));
    // Bytes that are no character of the drawing's code page are kept as stand-ins, which
    // a save writes back as the same bytes.
    if (m_bUtf8)
        return DecodeUnicodeEscapes(CMXEncoding::KeepInvalidUtf8(raw));
    if (m_pDecoder)
        return DecodeUnicodeEscapes(m_pDecoder->Decode(raw));
    return DecodeUnicodeEscapes(CMXEncoding::FromCp949(raw));
}

void CMXDxfReader::ChooseCodePage(const std::string& codePage)
{
    m_pDecoder.reset();
    // With the length fixed at six and the "AC" prefix checked, string order equals release order:
    // "AC1015" is below "AC1021" and "AC1032" above it.
    const bool bNewRelease = m_version.size() == 6 && m_version.compare(0, 2, "AC") == 0 && m_version >= "AC1021";
    m_bUtf8 = bNewRelease || EqualsNoCase(codePage, "UTF-8") || EqualsNoCase(codePage, "UTF8");
    if (m_bUtf8 || codePage.empty())
        return;
    const std::string name = IconvName(codePage);
    // Leaves the decoder null, which ToUtf8 takes as CP949.
    if (name == "CP949")
        return;
    auto decoder = std::make_unique<CMXCodePageDecoder>(name);
    // A code page iconv does not know is read as the program's own.
    if (decoder->IsKnown())
        m_pDecoder = std::move(decoder);
}

bool CMXDxfReader::Open(const std::string& path, std::string& error)
{
    m_path = path;
    m_error.clear();
    // Binary mode keeps the line ends as they are in the file, which NextGroup handles itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + " 파일을 열 수 없습니다.";
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        error = path + " 파일을 읽을 수 없습니다.";
        return false;
    }
    m_text = std::move(content).str();
    if (m_text.compare(0, 18, "AutoCAD Binary DXF") == 0) {
        error = path + ": 이진 DXF 파일은 읽을 수 없습니다. ASCII DXF로 저장하여 주십시오.";
        return false;
    }
    if (!ScanSections()) {
        error = m_error;
        return false;
    }
    return true;
}

// Works in two stages, because sections are used in a fixed order whatever their order in the
// file. The first pass only records byte ranges and proves that every group is well formed; the
// contents are read after it.
bool CMXDxfReader::ScanSections()
{
    struct Section
    {
        std::size_t begin = 0, end = 0, line = 0;
        bool found = false;
    };
    Section header, tables, blocks, entities;
    std::size_t offset = 0;
    m_nLine = 0;
    Group group;
    bool bAnySection = false;
    while (NextGroup(offset, group)) {
        if (group.code == 999)
            continue;
        if (group.code == 0 && Trim(group.value) == "EOF")
            break;
        if (group.code != 0 || Trim(group.value) != "SECTION")
            return Fail(group, "SECTION이 있어야 할 곳에 다른 그룹이 있습니다.");
        // Keeps the group that opened the section, so that a missing name or ENDSEC is reported at
        // the line where the section starts.
        const Group start = group;
        if (!NextGroup(offset, group))
            return m_error.empty() ? Fail(start, "섹션 이름이 없습니다. 파일이 잘렸습니다.") : false;
        // An empty section (ended at once, or by the end of the drawing) holds nothing.
        if (group.code == 0 && Trim(group.value) == "ENDSEC")
            continue;
        if (group.code == 0 && Trim(group.value) == "EOF")
            break;
        if (group.code != 2)
            return Fail(group, "섹션 이름이 없습니다.");
        bAnySection = true;
        const std::string_view name = Trim(group.value);
        Section section;
        // Offset and line count are saved together just after the name group, so a later pass can
        // start there and still report correct line numbers.
        section.begin = offset;
        section.line = m_nLine;
        section.found = true;
        bool bEnded = false;
        // Trails one group behind the loop. When ENDSEC is read it still holds the offset of
        // ENDSEC itself, so the section's range excludes it; a section without contents gets end
        // equal to begin.
        std::size_t before = offset;
        std::size_t nGroups = 0;
        while (NextGroup(offset, group)) {
            if (group.code == 0 && Trim(group.value) == "ENDSEC") {
                bEnded = true;
                break;
            }
            if (++nGroups % kGroupsPerCancelCheck == 0 && MXCancelRequested())
                return Stopped();
            before = offset;
        }
        // The loop also ends on a damaged group, whose own message must not be replaced by the one
        // about a missing ENDSEC.
        if (!m_error.empty())
            return false;
        if (!bEnded)
            return Fail(start, "섹션이 끝나지 않았습니다(ENDSEC 없음). 파일이 잘렸습니다.");
        // Sections of other names have been checked but are not kept. If a name occurs twice, the
        // later section replaces the earlier one.
        section.end = before;
        if (name == "HEADER")
            header = section;
        else if (name == "TABLES")
            tables = section;
        else if (name == "BLOCKS")
            blocks = section;
        else if (name == "ENTITIES")
            entities = section;
    }
    if (!m_error.empty())
        return false;
    if (!bAnySection) {
        m_error = m_path + ": DXF 파일이 아닙니다(섹션이 없습니다).";
        return false;
    }
    // The header decides the text encoding of everything after it.
    if (header.found) {
        m_nLine = header.line;
        if (!ReadHeader(header.begin, header.end))
            return false;
    }
    if (tables.found) {
        m_nLine = tables.line;
        if (!ReadTables(tables.begin, tables.end))
            return false;
    }
    if (blocks.found) {
        m_nLine = blocks.line;
        if (!ReadBlocks(blocks.begin, blocks.end))
            return false;
    }
    // Without an ENTITIES section these are all zero, and ReadEntities then succeeds without
    // calling its function.
    m_nEntitiesBegin = entities.begin;
    m_nEntitiesEnd = entities.end;
    m_nEntitiesLine = entities.line;
    return true;
}

bool CMXDxfReader::ReadHeader(std::size_t offset, std::size_t end)
{
    Group group;
    std::string variable;
    std::string codePage;
    // Group 9 names a variable and the groups after it hold its value, so the name stays in force
    // until the next group 9.
    while (offset < end && NextGroup(offset, group)) {
        if (group.code == 9)
            variable = Trim(group.value);
        else if (variable == "$ACADVER" && group.code == 1)
            m_version = Trim(group.value);
        else if (variable == "$DWGCODEPAGE" && group.code == 3)
            codePage = Trim(group.value);
        else if (variable == "$TEXTSIZE" && group.code == 40) {
            // A size that is no usable number leaves the default.
            double value = 0.0;
            if (NumberDamage(Trim(group.value), value, true) == nullptr && value > 0.0)
                m_dTextSize = value;
        }
    }
    if (!m_error.empty())
        return false;
    // Waits for the end of the header because the choice needs both the release and the code page
    // name, whichever comes first.
    ChooseCodePage(codePage);
    return true;
}

// An empty table name means that TABLE was seen but its name was not yet: the first group 2 fills
// it, and later ones cannot change it. Records count only when both the table and the record are
// named LAYER.
bool CMXDxfReader::ReadTables(std::size_t offset, std::size_t end)
{
    Group group;
    std::string table;
    while (offset < end && NextGroup(offset, group)) {
        if (group.code == 0 && Trim(group.value) == "TABLE") {
            table.clear();
            continue;
        }
        if (group.code == 2 && table.empty()) {
            table = Trim(group.value);
            continue;
        }
        if (group.code != 0 || table != "LAYER" || Trim(group.value) != "LAYER")
            continue;
        MXDxfLayerEntry entry;
        // The entry's groups up to the next group 0.
        while (offset < end) {
            const std::size_t before = offset;
            if (!NextGroup(offset, group))
                break;
            if (group.code == 0) {
                // Steps back over the group 0 just read, offset and two lines alike, so that the
                // outer loop sees it again. Otherwise the LAYER record that follows would be lost.
                offset = before;
                m_nLine -= 2;
                break;
            }
            if (group.code == 2)
                entry.name = ToUtf8(Trim(group.value));
            else if (group.code == 62 && !ToInt(group, entry.colour))
                return false;
            else if (group.code == 70 && !ToInt(group, entry.flags))
                return false;
        }
        if (!m_error.empty())
            return false;
        m_layers.push_back(std::move(entry));
    }
    return m_error.empty();
}

bool CMXDxfReader::ReadBlocks(std::size_t offset, std::size_t end)
{
    Group group;
    MXDxfBlock* block = nullptr;
    MXDxfEntity entity;
    while (offset < end && NextGroup(offset, group)) {
        if (group.code != 0)
            continue;
        const std::string kind(Trim(group.value));
        // Reads every record, also those outside a block, because this is what moves the offset on
        // to the next group 0.
        if (!ReadEntity(kind, offset, end, entity))
            return false;
        if (kind == "BLOCK") {
            m_blocks.emplace_back();
            // The pointer is taken anew after each emplace_back, which may move the blocks in
            // memory; an older pointer is never used after that.
            block = &m_blocks.back();
            block->name = entity.name;
            block->flags = entity.flags;
        }
        // Entities outside a BLOCK ... ENDBLK frame belong to no block.
        if (block == nullptr)
            continue;
        // Stores a copy, as entity is reused for the next record. BLOCK and ENDBLK themselves are
        // stored too, ENDBLK before the block is closed.
        block->entities.push_back(entity);
        if (kind == "ENDBLK")
            block = nullptr;
    }
    return m_error.empty();
}

bool CMXDxfReader::ReadEntity(std::string_view kind, std::size_t& offset, std::size_t end, MXDxfEntity& entity)
{
    entity.Reset();
    entity.kind = kind;
    // The group 0 that names the record was the last group read.
    entity.line = m_nLine > 1 ? m_nLine - 1 : 1;
    Group group;
    // Reaching end is as good as meeting a group 0: it is how the last record of a section
    // finishes.
    while (offset < end) {
        const std::size_t before = offset;
        if (!NextGroup(offset, group))
            break;
        if (group.code == 0) {
            // Gives the next record's group 0 back to the caller, with the line counter to match.
            offset = before;
            m_nLine -= 2;
            return true;
        }
        if (!SetGroup(group, entity))
            return false;
    }
    return m_error.empty();
}

// Stores one group in the record's field. Codes it does not handle are ignored, and bad numbers
// are noted in entity.damage, so it returns true on every path.
bool CMXDxfReader::SetGroup(const Group& group, MXDxfEntity& entity)
{
    const int code = group.code;
    const bool bLw = entity.kind == "LWPOLYLINE";
    const bool bSpline = entity.kind == "SPLINE";
    if (code == 8) {
        entity.layer = ToUtf8(Trim(group.value));
    } else if (code == 2) {
        entity.name = ToUtf8(Trim(group.value));
    } else if (code == 1) {
        // The limit counts raw bytes, before the text is converted to UTF-8.
        std::string_view raw = group.value.substr(0, kMaxTextBytes);
        // The length 2 is given explicitly because a plain literal would end at its leading zero
        // byte.
        const std::size_t stop = raw.find_first_of(std::string_view("\0\1", 2));
        if (stop != std::string_view::npos)
            raw = raw.substr(0, stop);
        entity.text = ToUtf8(raw);
    } else if (code >= 10 && code <= 33 && code % 10 <= 3) {
        double value = 0.0;
        EntityReal(group, entity, value);
        // Tens give the axis and units the point: code 21 gives axis 1 (y) and index 1, the y of
        // point[1].
        const int axis = code / 10 - 1; // 0 x, 1 y, 2 z
        const int index = code % 10;
        std::vector<CMXVertex>* list = nullptr;
        // These kinds repeat the same codes for each vertex, so the values go into lists; in
        // point[] each would overwrite the one before.
        if ((bLw || bSpline) && index == 0)
            list = &entity.vertices;
        else if (bSpline && index == 1)
            list = &entity.fitPoints;
        if (list != nullptr) {
            // An x starts the next vertex; a y or z before any x has none to go to.
            if (axis == 0) {
                list->emplace_back(value, 0.0, 0.0);
                // One zero bulge per vertex keeps bulges the same length as vertices, and a group
                // 42 that follows replaces the last one.
                if (bLw)
                    entity.bulges.push_back(0.0);
            } else if (!list->empty()) {
                (axis == 1 ? list->back().y : list->back().z) = value;
            }
            return true;
        }
        CMXVertex& point = entity.point[index];
        (axis == 0 ? point.x : axis == 1 ? point.y : point.z) = value;
        // Any one coordinate marks the point as present; the others stay 0.
        entity.hasPoint[index] = true;
    } else if (code == 38) {
        EntityReal(group, entity, entity.elevation);
    } else if (code >= 40 && code <= 49) {
        double value = 0.0;
        EntityReal(group, entity, value);
        if (bSpline && code == 40) {
            entity.knots.push_back(value);
        } else if (bSpline && code == 41) {
            entity.weights.push_back(value);
        } else if (bLw && code == 42) {
            // The bulge of the segment from the vertex just read.
            if (!entity.bulges.empty())
                entity.bulges.back() = value;
        } else {
            entity.real[code - 40] = value;
            // The bit tells a value that was read as 0 from one that is absent: code 42 sets bit
            // 2, and Real(2, fallback) then returns real[2] instead of the fallback.
            entity.realSet |= 1U << (code - 40);
        }
    } else if (code == 50 || code == 51) {
        EntityReal(group, entity, entity.angle[code - 50]);
    } else if (code == 67) {
        int value = 0;
        EntityInt(group, entity, value);
        entity.paperSpace = value == 1;
    } else if (code == 60) {
        int value = 0;
        EntityInt(group, entity, value);
        entity.invisible = value == 1;
    } else if (code == 70) {
        EntityInt(group, entity, entity.flags);
    } else if (code >= 71 && code <= 79) {
        // Code 71 goes to integer[0] and 79 to integer[8].
        EntityInt(group, entity, entity.integer[code - 71]);
    } else if (code == 210 || code == 220 || code == 230) {
        double value = 0.0;
        EntityReal(group, entity, value);
        (code == 210 ? entity.extrusion.x : code == 220 ? entity.extrusion.y : entity.extrusion.z) = value;
    }
    return true;
}

// Needs a successful Open. It restarts from the saved offset and line, so it can be called again.
// The entity passed to the function is reused for the next record, so a reference to it must not
// be kept after the call.
bool CMXDxfReader::ReadEntities(const std::function<void(const MXDxfEntity&)>& onEntity, std::string& error)
{
    struct Start
    {
        std::size_t offset, line;
    };
    std::vector<Start> paper;
    MXDxfEntity entity;
    Group group;
    m_error.clear();
    std::size_t offset = m_nEntitiesBegin;
    m_nLine = m_nEntitiesLine;
    std::size_t nGroups = 0;
    while (offset < m_nEntitiesEnd) {
        // Taken before group 0 is read, so that the second loop can read the same record again
        // from its first line.
        const Start start{offset, m_nLine};
        if (!NextGroup(offset, group))
            break;
        // The counter advances once for a whole record here, since ReadEntity consumes the groups
        // that belong to it.
        if (++nGroups % kGroupsPerCancelCheck == 0 && MXCancelRequested()) {
            Stopped();
            break;
        }
        if (group.code != 0)
            continue;
        if (!ReadEntity(Trim(group.value), offset, m_nEntitiesEnd, entity))
            break;
        // Only the position of a paper space record is remembered, which costs far less memory
        // than keeping the record until the model space is done.
        if (entity.paperSpace)
            paper.push_back(start);
        else
            onEntity(entity);
    }
    // Skipped when the first loop ended with damage or Cancel.
    for (std::size_t i = 0; i < paper.size() && m_error.empty(); ++i) {
        offset = paper[i].offset;
        m_nLine = paper[i].line;
        if (NextGroup(offset, group) && ReadEntity(Trim(group.value), offset, m_nEntitiesEnd, entity))
            onEntity(entity);
    }
    // Entities handed out before the failure are not taken back, so the caller has to deal with a
    // partial result.
    if (!m_error.empty()) {
        error = m_error;
        return false;
    }
    return true;
}
