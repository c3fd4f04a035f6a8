#include "FileIO/ZRM/Translator/ZrmTextReader.h"

#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "FileIO/ZRM/Translator/ZrmBinaryStream.h"
#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "FileIO/ZRM/Translator/ZrmSpatialLayer.h"
#include "FileIO/ZRM/Translator/ZrmTextFile.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Vector/Data/MXReadReport.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

constexpr int GRAPHIC = ZRM_TEXT_GRAPHIC;
constexpr int ATTRIBUTE = ZRM_TEXT_ATTRIBUTE;

// Why the last reading function failed, in the operator's words; set where the reading
// fails and taken by the callers (ZrmReadProblem). Per thread: the tables of a map are
// read on a thread of their own.
thread_local std::string t_readProblem;
// The line the problem stands on; 0: where the reading stopped.
thread_local std::int64_t t_readLine = 0;

bool ReadProblem(std::string problem, std::int64_t nLine = 0)
{
    t_readProblem = std::move(problem);
    t_readLine = nLine;
    return false;
}

// The report of the attribute file being read on this thread, when its reader keeps one:
// the rows dropped on the way are noted there.
thread_local MXReadReport* t_tableReport = nullptr;

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
               return upper(x) == upper(y);
           });
}

// CP949 bytes of the file as UTF-8, without a copy for plain ASCII.
class CUtf8
{
public:
    explicit CUtf8(std::string_view cp949)
    {
        if (CMXEncoding::IsAscii(cp949)) {
            m_view = cp949;
        } else {
            m_converted = CMXEncoding::FromCp949(cp949);
            m_view = m_converted;
        }
    }
    operator std::string_view() const { return m_view; }

private:
    std::string_view m_view;
    std::string m_converted;
};

std::string AsText(std::string_view cp949)
{
    return std::string(std::string_view(CUtf8(cp949)));
}

// A geometry block may not exceed what a binary record can hold.
constexpr std::size_t BLOCK_LIMIT = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 64;

// Reads the records of one data block. Each record's block is built in one scratch
// buffer, straight from the tokens, and copied out once into the layer's block store:
// a record costs no allocation of its own whatever its number of parts.
class CRecordReader
{
public:
    CRecordReader(CZrmTextFile& file, CZrmSpatialLayer& layer, ZrmLayerTotals& totals)
        : m_file(file), m_layer(layer), m_totals(totals)
    {
        const std::int16_t dimension = layer.GetDimension();
        m_bKnownDimension = dimension == 2 || dimension == 3;
        m_nCoordinates = dimension == 3 ? 3 : 2;
    }

    // Reads the record after its kind name; a record that cannot be built is
    // dropped and its remaining tokens stay in the stream. False when dropped.
    bool Read(std::int32_t id, std::int16_t kind)
    {
        m_nUsed = 0;
        m_nVertices = 0;
        m_bounds = ZrmBounds();
        m_strBadCoordinate.clear();
        m_strWhy.clear();
        PutInt16(kind);
        bool built = false;
        switch (kind) {
        case ZRM_KIND_POINT:
            built = ReadVertex();
            break;
        case ZRM_KIND_LINESTRING:
            built = ReadLineString();
            break;
        case ZRM_KIND_POLYGON:
            built = ReadPolygon();
            break;
        case ZRM_KIND_MULTIPOINT:
            built = ReadPart();
            break;
        case ZRM_KIND_MULTILINESTRING:
            built = ReadMultiLineString();
            break;
        case ZRM_KIND_MULTIPOLYGON:
            built = ReadMultiPolygon();
            break;
        case ZRM_KIND_TEXT:
            built = ReadText();
            break;
        case ZRM_KIND_NETWORKCHAIN:
            built = ReadNetworkChain();
            break;
        default:
            break;
        }
        if (!built)
            return false;
        bool bAttributeRead = false;
        const std::int32_t graphicAttribute = ReadGraphicAttribute(bAttributeRead);
        // A record without its graphic attribute line is followed by the next record or
        // the block's end: anything else means the record was not what its lines say (a
        // count that is too small), and it is not kept. (After that line, what follows is
        // the next record's, and its start says so.)
        if (!bAttributeRead && Token() && !IsRecordBoundary()) {
            m_strWhy = "레코드 " + std::to_string(id) + ": 도형 뒤에 알 수 없는 '" + AsText(m_file.GetToken()) +
                       "'이(가) 있어 읽지 않았습니다";
            m_file.PutBackToken(GRAPHIC);
            return false;
        }
        if (!bAttributeRead)
            m_file.PutBackToken(GRAPHIC);
        ZrmSpatialRecord* record = m_layer.AddRecord(id);
        if (record == nullptr)
            return false;
        record->m_geometry = m_layer.KeepBlock(m_block.data(), m_nUsed);
        record->m_nGraphicAttribute = graphicAttribute;
        m_totals.Add(m_nUsed, m_bounds);
        return true;
    }

    // What was wrong with the coordinate the last record was dropped for; empty when
    // it was dropped for another reason.
    const std::string& BadCoordinate() const { return m_strBadCoordinate; }
    // Why the last record was dropped, when the reader can say more than that it was
    // damaged; empty otherwise.
    const std::string& Why() const { return m_strWhy; }

private:
    // Room for `bytes` more in the block; false when the block would grow too large.
    bool Reserve(std::size_t bytes)
    {
        if (bytes > BLOCK_LIMIT - m_nUsed)
            return false;
        if (m_nUsed + bytes > m_block.size())
            m_block.resize(std::max(m_nUsed + bytes, m_block.size() * 2));
        return true;
    }
    void PutInt16(std::int16_t value)
    {
        Reserve(2);
        ZrmBytes::PutInt16(m_block.data() + m_nUsed, value);
        m_nUsed += 2;
    }
    bool PutInt32(std::int32_t value)
    {
        if (!Reserve(4))
            return false;
        ZrmBytes::PutInt32(m_block.data() + m_nUsed, value);
        m_nUsed += 4;
        return true;
    }

    // False when the stream ended before the token.
    bool Token() { return m_file.ReadToken(GRAPHIC); }

    // The token just read starts the next record or is a block's mark.
    bool IsRecordBoundary() const
    {
        const std::string_view token = m_file.GetToken();
        return token == "$RECORD" || (!token.empty() && token.front() == '<');
    }

    // A count of at least 1, put into the block; false for a smaller one or the end
    // of the stream.
    bool Count(std::int32_t& count)
    {
        if (!Token())
            return false;
        count = ZrmParseInt(m_file.GetToken());
        return count >= 1 && PutInt32(count);
    }

    // Two or three number tokens by the layer's dimension. The record's bounds take
    // the vertex in as the blocks' bounds do (z is 0 in 2D).
    bool ReadVertex()
    {
        if (!Reserve(8 * static_cast<std::size_t>(m_nCoordinates)))
            return false;
        double v[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < m_nCoordinates; ++i) {
            double value = 0;
            MXCoordinateFault fault = MXCoordinateFault::None;
            if (!m_file.ReadNumberToken(GRAPHIC, value, fault))
                return false;
            if (fault != MXCoordinateFault::None) {
                m_strBadCoordinate = MXDescribeCoordinateFault(fault, m_file.GetToken());
                return false;
            }
            ZrmBytes::PutDouble(m_block.data() + m_nUsed, value);
            m_nUsed += 8;
            v[i] = value;
        }
        ZrmTakeVertex(m_bounds, m_nVertices++ == 0, v[0], v[1], v[2]);
        return true;
    }

    // `count` vertices; the block grows as they are read, so a count larger than
    // the file holds ends at the end of the stream without a large allocation.
    bool ReadVertices(std::int32_t count)
    {
        const std::size_t bytes = static_cast<std::size_t>(count) * 8 * static_cast<std::size_t>(m_nCoordinates);
        if (bytes > BLOCK_LIMIT - m_nUsed)
            return false;
        for (std::int32_t i = 0; i < count; ++i)
            if (!ReadVertex())
                return false;
        return true;
    }

    // A vertex count and its vertices.
    bool ReadPart()
    {
        std::int32_t count = 0;
        return Count(count) && ReadVertices(count);
    }

    bool ReadParts(std::int32_t count)
    {
        for (std::int32_t i = 0; i < count; ++i)
            if (!ReadPart())
                return false;
        return true;
    }

    // "NUMPARTS" and a part count; a missing keyword is put back.
    bool NumParts(std::int32_t& count)
    {
        Token();
        if (m_file.GetToken() != "NUMPARTS") {
            m_file.PutBackToken(GRAPHIC);
            return false;
        }
        return Count(count);
    }

    bool ReadLineString()
    {
        std::int32_t count = 0;
        return Count(count) && m_bKnownDimension && ReadVertices(count);
    }

    bool ReadPolygon()
    {
        std::int32_t count = 0;
        return NumParts(count) && m_bKnownDimension && ReadParts(count);
    }

    bool ReadMultiLineString()
    {
        std::int32_t count = 0;
        return Count(count) && ReadParts(count);
    }

    bool ReadMultiPolygon()
    {
        std::int32_t polygons = 0;
        if (!Count(polygons) || !m_bKnownDimension)
            return false;
        for (std::int32_t i = 0; i < polygons; ++i) {
            std::int32_t rings = 0;
            if (!NumParts(rings) || !ReadParts(rings))
                return false;
        }
        return true;
    }

    // The tokenizer has taken "TEXT" and the parenthesis after it: the rest of the
    // line is the quoted text and its closing quote and parenthesis. The block
    // holds the insertion vertex, the byte length and the text with its zero.
    bool ReadText()
    {
        bool cut = false;
        if (!m_file.ReadRestOfLine(GRAPHIC, m_line, ZRM_LINE_MAX, cut))
            return false;
        std::string_view quoted = m_line;
        quoted.remove_prefix(std::min<std::size_t>(1, quoted.size()));
        if (!cut)
            quoted.remove_suffix(std::min<std::size_t>(2, quoted.size()));
        m_text.clear();
        for (std::size_t i = 0; i < quoted.size();) {
            const char c = quoted[i];
            const bool doubleByte = static_cast<unsigned char>(c) >= 0x81 && i + 1 < quoted.size();
            const bool doubled = (c == '"' || c == '\\') && i + 1 < quoted.size() && quoted[i + 1] == c;
            const std::size_t take = doubleByte ? 2 : 1;
            if (m_text.size() + take > ZRM_TEXT_MAX) {
                cut = true;
                break;
            }
            m_text.append(quoted.substr(i, take));
            i += doubleByte || doubled ? 2 : 1;
        }
        if (cut)
            m_file.Report(GRAPHIC, std::to_string(ZRM_TEXT_MAX) + "바이트보다 긴 글자를 잘랐습니다");
        if (!ReadVertex() || !PutInt32(static_cast<std::int32_t>(m_text.size() + 1)) || !Reserve(m_text.size() + 1))
            return false;
        std::copy(m_text.begin(), m_text.end(), m_block.begin() + static_cast<std::ptrdiff_t>(m_nUsed));
        m_nUsed += m_text.size();
        m_block[m_nUsed++] = 0;
        return true;
    }

    // STARTID and ENDID with their node ids; a keyword that is missing gives the id
    // 0, and the token read in its place is lost.
    bool ReadNetworkChain()
    {
        const std::string_view keywords[2] = {"STARTID", "ENDID"};
        for (const std::string_view keyword : keywords) {
            std::int32_t nodeId = 0;
            Token();
            if (m_file.GetToken() == keyword && Token())
                nodeId = ZrmParseInt(m_file.GetToken());
            PutInt32(nodeId);
        }
        return ReadPart();
    }

    // The value after a ...GATTR keyword; 1 when there is none (the token is put back).
    std::int32_t ReadGraphicAttribute(bool& bRead)
    {
        Token();
        bRead = m_file.GetToken().find("GATTR") != std::string_view::npos;
        if (!bRead) {
            m_file.PutBackToken(GRAPHIC);
            return 1;
        }
        Token();
        return ZrmParseInt(m_file.GetToken());
    }

    CZrmTextFile& m_file;
    CZrmSpatialLayer& m_layer;
    ZrmLayerTotals& m_totals;
    // Vertices of the record being read, and their bounds.
    std::size_t m_nVertices = 0;
    ZrmBounds m_bounds;
    bool m_bKnownDimension = false;
    std::string m_strBadCoordinate;
    std::string m_strWhy;
    int m_nCoordinates = 2;
    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(4096);
    std::size_t m_nUsed = 0;
    std::string m_line;
    std::string m_text;
};

// Counts a record of the map left out, noted with the line `nOffset` lies on (0: the
// line being read); the first few are named in the command window with their line
// (finding a line costs a pass over the file, so later ones are only counted).
void NoteDroppedRecord(CZrmTextFile& file, const CZrmSpatialLayer& layer, const std::string& reason,
                       std::int64_t nOffset = 0)
{
    const std::string why = "레이어 " + layer.GetName() + ": " + reason;
    MXReadReport& report = MXCurrentReadReport();
    if (report.DroppedCount() >= static_cast<std::int64_t>(MXReadReport::kKeptPlaces)) {
        report.NoteDropped(0);
        return;
    }
    const std::int64_t nLine = nOffset > 0 ? file.LineAt(GRAPHIC, nOffset) : file.CurrentLine(GRAPHIC);
    report.NoteDropped(nLine, why);
    const CZrmTextStream* stream = file.GetGraphicStream();
    MXFrameServices().AddCommandMessage((stream ? stream->GetPath() : std::string()) + " " + std::to_string(nLine) +
                                            "번째 줄: " + why,
                                        MX_COMMAND_ERROR);
}

// What a record start passed over, in the operator's words: the record whose start is
// damaged, with its lines, is not read.
std::string PassedOverRecord(const CZrmTextFile& file, bool bRecordFound)
{
    return "레코드($RECORD)가 와야 할 자리에 '" + AsText(file.PassedOver()) + "'이(가) 있어 " +
           (bRecordFound ? "다음 레코드까지" : "데이터의 끝까지") + " 건너뛰었습니다";
}

// The mark a record start stopped at (put back): the block's "<END>" is taken and ends
// the block (true); any other mark, or the end of the stream, is damage.
bool TakeBlockEnd(CZrmTextFile& file, int selector)
{
    if (!file.ReadToken(selector))
        return ReadProblem("데이터가 끝나기(<END>) 전에 파일이 끝났습니다", file.CurrentLine(selector));
    if (EqualsNoCase(file.GetToken(), "<END>"))
        return true;
    return ReadProblem("데이터의 끝(<END>) 자리에 '" + AsText(file.GetToken()) + "'이(가) 있습니다",
                       file.CurrentLine(selector));
}

// A data block whose "<DATA>" is not where it must be: the block is not read.
bool NoDataBlock(CZrmTextFile& file, int selector)
{
    if (file.GetToken().empty())
        return ReadProblem("데이터의 시작(<DATA>)이 없습니다", file.CurrentLine(selector));
    return ReadProblem("데이터의 시작(<DATA>) 자리에 '" + AsText(file.GetToken()) + "'이(가) 있습니다",
                       file.CurrentLine(selector));
}

bool ReadGraphicData(CZrmTextFile& file, CZrmSpatialLayer& layer, ZrmLayerTotals& totals)
{
    CRecordReader reader(file, layer, totals);
    // A dropped record leaves its remaining tokens behind: they are passed over up to the
    // next record without a further word.
    bool bDropped = false;
    while (!file.EndBlock(GRAPHIC)) {
        std::int32_t id = 0;
        const bool bStart = file.ReadRecordStart(id, GRAPHIC);
        if (!file.PassedOver().empty() && !bDropped)
            NoteDroppedRecord(file, layer, PassedOverRecord(file, bStart), file.PassedOverAt());
        bDropped = false;
        if (!bStart)
            return TakeBlockEnd(file, GRAPHIC);
        if (!file.RecordIdIsNumber()) {
            NoteDroppedRecord(file, layer, "레코드 번호 '" + AsText(file.GetToken()) + "'이(가) 숫자가 아닙니다");
            bDropped = true;
            continue;
        }
        file.ReadToken(GRAPHIC);
        const std::int16_t kind = ZrmKindFromName(file.GetToken());
        if (kind < 0)
            return ReadProblem("레코드 " + std::to_string(id) + "의 도형 종류 '" + AsText(file.GetToken()) +
                                   "'을(를) 알 수 없습니다",
                               file.CurrentLine(GRAPHIC));
        file.SetCurrentKind(kind);
        if (!reader.Read(id, kind)) {
            const std::string why = !reader.Why().empty()
                                        ? reader.Why()
                                        : "레코드 " + std::to_string(id) +
                                              (reader.BadCoordinate().empty() ? ": 손상되어 읽지 않았습니다"
                                                                              : ": " + reader.BadCoordinate());
            NoteDroppedRecord(file, layer, why);
            bDropped = true;
        }
    }
    return true;
}

// The item lines of a header section, up to its "$END" line. `item` gets each line
// and gives false to fail the section. A keyword or a block's mark before the "$END"
// means the section's end is damaged: the section fails there, as it does when the
// stream ends first.
template <typename Item> bool ReadSection(CZrmTextFile& file, int selector, std::string_view section, Item item)
{
    while (file.ReadHeaderLine(selector)) {
        const std::string_view line = file.GetLine();
        if (EqualsNoCase(line.substr(0, 4), "$END"))
            return true;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && (line[first] == '$' || line[first] == '<'))
            return ReadProblem(std::string(section) + "의 끝($END) 자리에 '" + AsText(line) + "'이(가) 있습니다",
                               file.CurrentLine(selector));
        if (!item())
            return false;
    }
    return ReadProblem(std::string(section) + "이(가) 끝나기($END) 전에 파일이 끝났습니다");
}

// A line of a layer's header that is no item of its section: what it says is not in
// the map, and it is noted with its line. A blank line says nothing.
void PassOverHeaderLine(CZrmTextFile& file, const CZrmSpatialLayer& layer)
{
    const std::string_view line = file.GetLine();
    if (line.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return;
    const std::int64_t nLine = file.CurrentLine(GRAPHIC);
    const std::string why =
        "레이어 " + layer.GetName() + ": 헤더의 줄 '" + AsText(line) + "'을(를) 알 수 없어 읽지 않았습니다";
    MXCurrentReadReport().NotePassedOver(nLine, why);
    file.Report(GRAPHIC, why);
}

bool ReadMetadata(CZrmTextFile& file, CZrmSpatialLayer& layer)
{
    std::int32_t mask = 0;
    std::int32_t dimension = 0;
    std::optional<ZrmBounds> bounds;
    const bool ok = ReadSection(file, GRAPHIC, "$GEOMETRIC_METADATA", [&] {
        std::size_t at = 0;
        const std::string keyword = file.NextField(at);
        if (keyword == "MASK") {
            // The names up to the closing parenthesis.
            const std::string_view line = file.GetLine();
            for (;;) {
                while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == ',' || line[at] == '('))
                    ++at;
                if (at >= line.size() || line[at] == ')')
                    break;
                mask |= ZrmMaskBitFromName(file.NextField(at));
            }
        } else if (keyword == "DIM") {
            dimension = ZrmParseInt(file.NextField(at));
        } else if (keyword == "BOUND") {
            // Its corners are coordinates: one that breaks the rule refuses the line.
            ZrmBounds read = layer.m_bounds;
            std::string why;
            for (double* corner : {&read.minX, &read.minY, &read.maxX, &read.maxY}) {
                const std::string field = file.NextField(at);
                const MXCoordinateFault fault = MXParseCoordinate(field, *corner);
                if (fault != MXCoordinateFault::None && why.empty())
                    why = MXDescribeCoordinateFault(fault, field);
            }
            if (why.empty())
                bounds = read;
            else
                file.Report(GRAPHIC, "BOUND: " + why + " (읽지 않았습니다)");
        } else {
            PassOverHeaderLine(file, layer);
        }
        return true;
    });
    if (!ok)
        return false;
    layer.m_nKindMask = mask;
    layer.SetDimension(static_cast<std::int16_t>(std::clamp<std::int32_t>(
        dimension, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max())));
    if (bounds)
        layer.m_bounds = *bounds;
    return true;
}

// A representation section: "<id> <keyword> ..." lines; `add` takes the id and the
// fields after the keyword and gives the stored id.
template <typename Add>
bool ReadRepresentSection(CZrmTextFile& file, CZrmSpatialLayer& layer, std::string_view section,
                          std::string_view keyword, Add add)
{
    return ReadSection(file, GRAPHIC, section, [&] {
        std::size_t at = 0;
        const std::int32_t id = ZrmParseInt(file.NextField(at));
        if (file.NextField(at) != keyword) {
            PassOverHeaderLine(file, layer);
            return true;
        }
        std::string fields[6];
        for (std::string& field : fields)
            field = file.NextField(at);
        return add(layer, id, fields) == id || ReadProblem(std::string(section) + "의 번호 " + std::to_string(id) +
                                                               "은(는) 쓸 수 없습니다 (1 이상이어야 합니다)",
                                                           file.CurrentLine(GRAPHIC));
    });
}

// A 16-bit number of a representation (a line width, an alignment code): one beyond
// 16 bits is held at the nearest it can take rather than wrapped to another.
std::int16_t Short(std::string_view text)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(
        ZrmParseInt(text), std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

bool ReadReferenceNames(CZrmTextFile& file, CZrmSpatialLayer& layer)
{
    layer.m_strNodeName.clear();
    layer.m_strAreaName.clear();
    layer.m_strChainName.clear();
    return ReadSection(file, GRAPHIC, "$REFERENCE_TAB", [&] {
        std::size_t at = 0;
        const std::string keyword = file.NextField(at);
        std::string* name = nullptr;
        if (keyword == "NODE")
            name = &layer.m_strNodeName;
        else if (keyword == "AREA")
            name = &layer.m_strAreaName;
        else if (keyword == "CHAIN")
            name = &layer.m_strChainName;
        if (name != nullptr)
            *name = ZrmCutText(CUtf8(file.NextField(at)), ZRM_NAME_MAX);
        else
            PassOverHeaderLine(file, layer);
        return true;
    });
}

bool ReadFieldDefinitions(CZrmTextFile& file, CZrmAttributeTable& table)
{
    return ReadSection(file, ATTRIBUTE, "$ASPATIAL_FIELD_DEF", [&] {
        std::size_t at = 0;
        const std::string keyword = file.NextField(at);
        if (keyword != "ATTRIB") {
            // A field left out would put every later value into the field before it.
            if (keyword.empty() && file.GetLine().find_first_not_of(" \t") == std::string_view::npos)
                return true;
            return ReadProblem("필드 정의(ATTRIB) 자리에 '" + AsText(file.GetLine()) + "'이(가) 있습니다");
        }
        const std::string name = file.NextField(at);
        const std::string type = file.NextField(at);
        const std::string width = file.NextField(at);
        const std::string decimals = file.NextField(at);
        const std::string flag = file.NextField(at);
        // A field takes what its stored width (16 bits) says, from none up: a width beyond
        // that either way is not taken for another one, and the table is not read.
        for (const auto& [what, text] : {std::pair{"너비", &width}, {"소수 자리", &decimals}}) {
            const std::int32_t value = ZrmParseInt(*text);
            if (!ZrmIsWholeNumber(*text))
                return ReadProblem("필드 " + AsText(name) + "의 " + what + " '" + AsText(*text) +
                                   "'은(는) 숫자가 아닙니다");
            if (value < 0 || value > ZRM_FIELD_WIDTH_MAX)
                return ReadProblem("필드 " + AsText(name) + "의 " + what + " " + *text +
                                   "은(는) 필드가 담을 수 있는 범위(0~" + std::to_string(ZRM_FIELD_WIDTH_MAX) +
                                   "바이트)를 벗어납니다");
        }
        const std::int32_t nWidth = ZrmParseInt(width);
        const std::int32_t nDecimals = ZrmParseInt(decimals);
        ZrmFieldDef field;
        field.Set(CUtf8(name), ZrmFieldTypeFromName(type), static_cast<std::int16_t>(nWidth),
                  static_cast<std::int16_t>(nDecimals), ZrmFlagFromName(flag));
        if (table.AddField(field) >= 0)
            return true;
        return ReadProblem("필드 " + std::string(std::string_view(CUtf8(name))) + "의 정의가 올바르지 않습니다 (형식 " +
                           type + ", 너비 " + width + ", 소수 자리 " + decimals + ")");
    });
}

bool IsLayerSection(std::string_view keyword)
{
    for (const std::string_view section : {"$GEOMETRIC_METADATA", "$POINT_REPRESENT", "$LINE_REPRESENT",
                                           "$REGION_REPRESENT", "$TEXT_REPRESENT", "$REFERENCE_TAB"})
        if (keyword == section)
            return true;
    return false;
}

bool ReadLayerSection(CZrmTextFile& file, CZrmSpatialLayer& layer, std::string_view keyword)
{
    if (keyword == "$GEOMETRIC_METADATA")
        return ReadMetadata(file, layer);
    if (keyword == "$POINT_REPRESENT")
        return ReadRepresentSection(
            file, layer, keyword, "SYMBOL", [](CZrmSpatialLayer& l, std::int32_t id, std::string* f) {
                return l.AddPointRepresent(id, CUtf8(f[0]), ZrmParseDouble(f[1]), ZrmParseInt(f[2]));
            });
    if (keyword == "$LINE_REPRESENT")
        return ReadRepresentSection(file, layer, keyword, "LINEATTR",
                                    [](CZrmSpatialLayer& l, std::int32_t id, std::string* f) {
                                        return l.AddLineRepresent(id, CUtf8(f[0]), Short(f[1]), ZrmParseInt(f[2]));
                                    });
    if (keyword == "$REGION_REPRESENT")
        return ReadRepresentSection(file, layer, keyword, "REGIONATTR",
                                    [](CZrmSpatialLayer& l, std::int32_t id, std::string* f) {
                                        return l.AddRegionRepresent(id, CUtf8(f[0]), Short(f[1]), ZrmParseInt(f[2]),
                                                                    CUtf8(f[3]), ZrmParseInt(f[4]), ZrmParseInt(f[5]));
                                    });
    if (keyword == "$TEXT_REPRESENT")
        return ReadRepresentSection(file, layer, keyword, "FONT",
                                    [](CZrmSpatialLayer& l, std::int32_t id, std::string* f) {
                                        return l.AddTextRepresent(id, CUtf8(f[0]), ZrmParseDouble(f[1]),
                                                                  ZrmParseInt(f[2]), ZrmParseDouble(f[3]), Short(f[4]));
                                    });
    if (keyword == "$REFERENCE_TAB")
        return ReadReferenceNames(file, layer);
    return false;
}

// Counts a row left out of the attribute file; the first few are named in the command
// window with their line (finding a line costs a pass over the file, so later ones are
// only counted). `nOffset` is where the row begins in the file.
void NoteDroppedRow(CZrmTextFile& file, const CZrmAttributeTable& table, std::int64_t nOffset,
                    const std::string& reason)
{
    const std::string why = "테이블 " + table.GetName() + ": " + reason;
    MXReadReport& report = t_tableReport ? *t_tableReport : MXCurrentReadReport();
    if (report.DroppedCount() >= static_cast<std::int64_t>(MXReadReport::kKeptPlaces)) {
        report.NoteDropped(0);
        return;
    }
    const std::int64_t nLine = file.LineAt(ATTRIBUTE, nOffset);
    report.NoteDropped(nLine, why);
    const CZrmTextStream* stream = file.GetAttributeStream();
    MXFrameServices().AddCommandMessage((stream ? stream->GetPath() : std::string()) + " " + std::to_string(nLine) +
                                            "번째 줄: " + why,
                                        MX_COMMAND_ERROR);
}

// Whether a value of a NUMERIC field is damaged: numbers, however written, are printable
// ASCII; a control byte or a byte of a multibyte character is no part of one.
bool IsDamagedNumber(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte >= 0x7F;
    });
}

// The rows of a table from the first whose values outgrow their fields to the end of
// the table's data, held as read: every field is then widened once, to what its widest
// value needs, and the rows stored. (Widened row by row, a table whose values grow from
// row to row would be laid out again, every record read so far, at each of its rows.)
class CHeldRows
{
public:
    explicit CHeldRows(CZrmAttributeTable& table) : m_table(table) {}
    CHeldRows(const CHeldRows&) = delete;
    CHeldRows& operator=(const CHeldRows&) = delete;

    CZrmAttributeTable& Table() { return m_table; }
    bool IsHolding() const { return !m_rows.empty(); }
    std::size_t Count() const { return m_rows.size(); }
    template <typename Take> void ForEachKey(Take take) const
    {
        for (const Row& row : m_rows)
            take(row.key);
    }

    // The layout each field needs to hold the values whole, grown by the row's; false,
    // with nothing held, when a field cannot grow that far (the row is left out).
    // `values` are CP949 bytes; `nValuesRead` is where the row's values end in the file.
    bool Hold(std::int32_t key, const std::vector<std::string_view>& values, std::int64_t nValuesRead, std::string& why)
    {
        std::vector<Need> needs = m_needs;
        for (std::size_t i = needs.size(); i < static_cast<std::size_t>(m_table.GetFieldCount()); ++i) {
            const ZrmFieldDef& field = *m_table.GetField(static_cast<std::int32_t>(i));
            needs.push_back({field.m_nWidth - field.m_nDecimals, field.m_nDecimals, -1, std::string()});
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::int32_t width = 0;
            std::int32_t decimals = 0;
            const auto index = static_cast<std::int32_t>(i);
            m_table.LayoutToHold(index, values[i], width, decimals);
            Need& need = needs[i];
            const std::int64_t places = std::max<std::int64_t>(need.places, width - decimals);
            const std::int64_t fraction = std::max<std::int64_t>(need.decimals, decimals);
            if (places + fraction > std::numeric_limits<std::int16_t>::max()) {
                why = "필드 " + m_table.GetField(index)->m_strName + "에 담을 수 없는 긴 값(" +
                      std::to_string(values[i].size()) + "바이트)입니다";
                return false;
            }
            const ZrmFieldDef& field = *m_table.GetField(index);
            if (need.nOffset < 0 && (width > field.m_nWidth || decimals > field.m_nDecimals)) {
                need.nOffset = nValuesRead;
                need.value = std::string(values[i]);
            }
            need.places = static_cast<std::int32_t>(places);
            need.decimals = static_cast<std::int32_t>(fraction);
        }
        m_needs = std::move(needs);
        m_rows.push_back({key, m_ends.size(), values.size()});
        for (const std::string_view value : values) {
            m_bytes.append(value);
            m_ends.push_back(m_bytes.size());
        }
        return true;
    }

    // Widens every field to what its values need, says so, and adds the rows held; false
    // when memory runs out.
    bool Store(CZrmTextFile& file)
    {
        for (std::size_t i = 0; i < m_needs.size(); ++i) {
            const Need& need = m_needs[i];
            const auto index = static_cast<std::int32_t>(i);
            const ZrmFieldDef before = *m_table.GetField(index);
            const std::int32_t width = need.places + need.decimals;
            if (width <= before.m_nWidth && need.decimals <= before.m_nDecimals)
                continue;
            if (m_table.WidenField(index, static_cast<std::int16_t>(std::max<std::int32_t>(width, before.m_nWidth)),
                                   static_cast<std::int16_t>(need.decimals), true))
                Tell(file, before, need);
        }
        std::size_t row = 0;
        std::vector<std::string_view> values;
        for (; row < m_rows.size(); ++row) {
            const Row& held = m_rows[row];
            values.clear();
            for (std::size_t i = 0; i < held.count; ++i) {
                const std::size_t value = held.first + i;
                const std::size_t begin = value == 0 ? 0 : m_ends[value - 1];
                values.push_back(std::string_view(m_bytes).substr(begin, m_ends[value] - begin));
            }
            if (m_table.AddRecordOfValues(held.key, values) == nullptr)
                break;
        }
        const bool bStored = row == m_rows.size();
        m_rows.clear();
        m_ends.clear();
        m_bytes.clear();
        m_needs.clear();
        return bStored || ReadProblem("레코드를 더할 수 없습니다 (메모리 부족)");
    }

private:
    struct Need
    {
        // Integer places (a field without implied decimals: its whole width) and decimals.
        std::int32_t places;
        std::int32_t decimals;
        // The first value that outgrew the field, and where its value line ends; -1: none.
        std::int64_t nOffset;
        std::string value;
    };
    struct Row
    {
        std::int32_t key;
        std::size_t first;
        std::size_t count;
    };

    // One line for a field widened to hold its values: the file declares less room than
    // they take. The values are read whole; a save writes the field as declared.
    static void Tell(CZrmTextFile& file, const ZrmFieldDef& before, const Need& need)
    {
        const CZrmTextStream* stream = file.GetAttributeStream();
        std::string declared = std::to_string(before.DeclaredWidth());
        if (before.m_nType == ZRM_FIELD_NUMERIC && before.DeclaredDecimals() > 0)
            declared += ", 소수 " + std::to_string(before.DeclaredDecimals()) + "자리";
        MXFrameServices().AddCommandMessage(
            (stream ? stream->GetPath() : std::string()) + " " + std::to_string(file.LineAt(ATTRIBUTE, need.nOffset)) +
                "번째 줄: 필드 " + before.m_strName + "의 값 \"" + AsText(need.value) + "\"이(가) 파일에 적힌 너비(" +
                declared + ")보다 넓어, 필드를 넓혀 값을 자르지 않고 읽었습니다",
            MX_COMMAND_ERROR);
    }

    CZrmAttributeTable& m_table;
    std::vector<Need> m_needs;
    std::vector<Row> m_rows;
    // The held values one after another, and where each ends.
    std::string m_bytes;
    std::vector<std::size_t> m_ends;
};

// The held rows of the table whose data block is being read on this thread.
thread_local CHeldRows* t_heldRows = nullptr;

// The keys of the rows a table has kept, to tell a row whose key another row of the table
// holds already: the map binds one row to an entity, so a second would be lost without a
// word. Rows come in the order of their keys as a rule, and while they do the last key is
// all it takes; a key out of order gathers every key into a set.
class CRowKeys
{
public:
    explicit CRowKeys(const CZrmAttributeTable& table) : m_table(table), m_bGathered(false)
    {
        m_bOrdered = table.GetRecordCount() == 0;
    }

    bool Contains(std::int32_t key)
    {
        if (m_bOrdered) {
            if (!m_bAny || key > m_nLast)
                return false;
            if (key == m_nLast)
                return true;
            m_bOrdered = false;
        }
        if (!m_bGathered)
            Gather();
        return m_set.contains(key);
    }
    void Add(std::int32_t key)
    {
        if (m_bOrdered) {
            m_nLast = key;
            m_bAny = true;
        } else if (m_bGathered) {
            m_set.insert(key);
        }
    }

private:
    void Gather()
    {
        m_bGathered = true;
        m_set.reserve(static_cast<std::size_t>(m_table.GetRecordCount()) + (t_heldRows ? t_heldRows->Count() : 0));
        for (std::int32_t i = 0; i < m_table.GetRecordCount(); ++i)
            m_set.insert(m_table.GetRecord(i)->m_nKey);
        if (t_heldRows != nullptr && &t_heldRows->Table() == &m_table)
            t_heldRows->ForEachKey([this](std::int32_t key) { m_set.insert(key); });
    }

    const CZrmAttributeTable& m_table;
    bool m_bOrdered = true;
    bool m_bAny = false;
    bool m_bGathered;
    std::int32_t m_nLast = 0;
    std::unordered_set<std::int32_t> m_set;
};

// The keys of the table whose data block is being read on this thread.
thread_local CRowKeys* t_rowKeys = nullptr;

// Stores the `count` values of the value line just read as a new record with the key. A
// value is kept whole: a field too narrow for it is widened (its other records keep their
// values), and said; while a table's data block is read, the widening waits for its end
// (CHeldRows). A row that cannot be kept (a number field holding no number, a value wider
// than any field) is left out and noted; reading goes on. `nOffset` is where the row
// begins in the file, and where its values were read up to is the file's offset now.
bool StoreRow(CZrmTextFile& file, CZrmAttributeTable& table, std::int32_t key, std::size_t count, std::int64_t nOffset)
{
    const std::int64_t nValuesRead = file.ReadOffset(ATTRIBUTE);
    const std::size_t fieldCount = static_cast<std::size_t>(table.GetFieldCount());
    const std::size_t used = std::min(count, fieldCount);
    // Each value in its stored encoding: text that comes back unchanged from UTF-8 as it
    // is, other text through UTF-8, as any value goes.
    thread_local std::vector<std::string> converted;
    thread_local std::vector<std::string_view> values;
    converted.resize(std::max(converted.size(), used));
    values.assign(used, std::string_view());
    for (std::size_t i = 0; i < used; ++i) {
        const std::string_view value = file.GetValue(i);
        const ZrmFieldDef& field = *table.GetField(static_cast<std::int32_t>(i));
        if (field.m_nType == ZRM_FIELD_NUMERIC && IsDamagedNumber(value)) {
            NoteDroppedRow(file, table, nOffset,
                           "레코드 " + std::to_string(key) + ": 필드 " + field.m_strName + "의 값 '" + AsText(value) +
                               "'은(는) 숫자가 아닙니다 (손상된 바이트)");
            return true;
        }
        if (CMXEncoding::RoundTripsCp949(value)) {
            values[i] = value;
        } else {
            converted[i] = CMXEncoding::ToCp949(CUtf8(value));
            values[i] = converted[i];
        }
    }
    // A second row of a key is left out, and said: the map binds the first.
    CRowKeys* keys = t_rowKeys;
    if (keys != nullptr && keys->Contains(key)) {
        NoteDroppedRow(file, table, nOffset,
                       "레코드 " + std::to_string(key) + ": 같은 번호의 행이 앞에 있어 이 행은 읽지 않았습니다");
        return true;
    }
    CHeldRows* held = t_heldRows != nullptr && &t_heldRows->Table() == &table ? t_heldRows : nullptr;
    bool bOutgrows = false;
    for (std::size_t i = 0; i < used && !bOutgrows && (held == nullptr || !held->IsHolding()); ++i) {
        std::int32_t width = 0;
        std::int32_t decimals = 0;
        table.LayoutToHold(static_cast<std::int32_t>(i), values[i], width, decimals);
        const ZrmFieldDef& field = *table.GetField(static_cast<std::int32_t>(i));
        bOutgrows = width > field.m_nWidth || decimals > field.m_nDecimals;
    }
    if (bOutgrows || (held != nullptr && held->IsHolding())) {
        std::optional<CHeldRows> alone;
        if (held == nullptr)
            held = &alone.emplace(table);
        std::string why;
        if (!held->Hold(key, values, nValuesRead, why)) {
            NoteDroppedRow(file, table, nOffset, "레코드 " + std::to_string(key) + ": " + why);
            return true;
        }
        if (keys != nullptr)
            keys->Add(key);
        return alone ? alone->Store(file) : true;
    }
    // The record is kept packed as it is made: what it takes follows its values, not
    // the widths its file declares.
    if (table.AddRecordOfValues(key, values) == nullptr)
        return ReadProblem("레코드 " + std::to_string(key) + "을(를) 더할 수 없습니다 (메모리 부족)");
    if (keys != nullptr)
        keys->Add(key);
    return true;
}

// Holds the rows of the table whose data block is read while it lives.
class CHeldRowsScope
{
public:
    explicit CHeldRowsScope(CHeldRows& rows) : m_pOuter(t_heldRows) { t_heldRows = &rows; }
    ~CHeldRowsScope() { t_heldRows = m_pOuter; }
    CHeldRowsScope(const CHeldRowsScope&) = delete;
    CHeldRowsScope& operator=(const CHeldRowsScope&) = delete;

private:
    CHeldRows* m_pOuter;
};

// The data block of a table, up to its "<END>". The rows read are kept also when the
// block is damaged.
bool ReadAttributeData(CZrmTextFile& file, CZrmAttributeTable& table)
{
    if (!file.BeginBlock("DATA", ATTRIBUTE))
        return NoDataBlock(file, ATTRIBUTE);
    CHeldRows held(table);
    const CHeldRowsScope scope(held);
    CRowKeys keys(table);
    CRowKeys* const outerKeys = t_rowKeys;
    t_rowKeys = &keys;
    const struct Restore
    {
        CRowKeys* outer;
        ~Restore() { t_rowKeys = outer; }
    } restore{outerKeys};
    const auto rowsKept = [&] { return static_cast<std::size_t>(table.GetRecordCount()) + held.Count(); };
    std::int64_t nLastRow = -1;
    bool bLastKept = false;
    while (!file.EndBlock(ATTRIBUTE)) {
        const std::int64_t nAt = file.ReadOffset(ATTRIBUTE);
        const std::size_t nBefore = rowsKept();
        if (!ZrmReadAttributeRow(file, table)) {
            // The problem of the row is the one to tell, whatever storing says.
            const std::string problem = t_readProblem;
            const std::int64_t nLine = t_readLine;
            held.Store(file);
            return ReadProblem(problem, nLine);
        }
        nLastRow = nAt;
        bLastKept = rowsKept() > nBefore;
    }
    if (!held.Store(file))
        return false;
    if (EqualsNoCase(file.GetToken(), "<END>"))
        return true;
    // The file ends inside the block: it was cut, and its last record may be cut with it.
    if (bLastKept)
        table.RemoveRecordAt(table.GetRecordCount() - 1);
    return ReadProblem("데이터가 끝나기(<END>) 전에 파일이 끝났습니다",
                       nLastRow >= 0 ? file.LineAt(ATTRIBUTE, nLastRow) : 0);
}

} // namespace

const std::string& ZrmReadProblem()
{
    return t_readProblem;
}

std::int64_t ZrmReadProblemLine()
{
    return t_readLine;
}

bool ZrmReadLayerHeader(CZrmTextFile& file, std::int32_t& id, std::string& name, int selector)
{
    const auto expect = [&](std::string_view keyword) {
        file.ReadToken(selector);
        return EqualsNoCase(file.GetToken(), keyword);
    };
    if (!expect("<LAYER_START>") || !expect("$LAYER_ID"))
        return false;
    file.ReadToken(selector);
    id = ZrmParseInt(file.GetToken());
    if (!expect("$END") || !expect("$LAYER_NAME"))
        return false;
    file.ReadToken(selector);
    name = std::string(std::string_view(CUtf8(file.GetToken())));
    return expect("$END");
}

bool ZrmReadHeader(CZrmTextFile& file, CZrmSpatialLayer* layer, CZrmAttributeTable* table)
{
    t_readProblem.clear();
    t_readLine = 0;
    if (layer == nullptr && table == nullptr)
        return false;
    const int selector = layer != nullptr ? GRAPHIC : ATTRIBUTE;
    file.ReadToken(selector);
    if (!EqualsNoCase(file.GetToken(), "<HEADER>"))
        return ReadProblem("헤더의 시작(<HEADER>) 자리에 '" + AsText(file.GetToken()) + "'이(가) 있습니다",
                           file.CurrentLine(selector));
    for (;;) {
        if (!file.ReadToken(selector))
            return ReadProblem("헤더가 끝나기(<END>) 전에 파일이 끝났습니다");
        const std::string keyword = ZrmUpperName(file.GetToken());
        if (keyword == "<END>")
            return true;
        if (keyword == "$VERSION") {
            file.ReadToken(selector);
            file.ReadToken(selector);
            if (!EqualsNoCase(file.GetToken(), "$END"))
                return ReadProblem("$VERSION의 끝($END) 자리에 '" + AsText(file.GetToken()) + "'이(가) 있습니다",
                                   file.CurrentLine(selector));
            continue;
        }
        const bool bKnown = layer != nullptr ? IsLayerSection(keyword) : keyword == "$ASPATIAL_FIELD_DEF";
        if (!bKnown)
            return ReadProblem("헤더에 알 수 없는 항목 '" + AsText(keyword) + "'이(가) 있습니다",
                               file.CurrentLine(selector));
        t_readProblem.clear();
        t_readLine = 0;
        const bool ok = layer != nullptr ? ReadLayerSection(file, *layer, keyword) : ReadFieldDefinitions(file, *table);
        if (!ok)
            return false;
    }
}

bool ZrmReadData(CZrmTextFile& file, CZrmSpatialLayer* layer, CZrmAttributeTable* table, ZrmLayerTotals* totals)
{
    t_readProblem.clear();
    t_readLine = 0;
    if (layer != nullptr) {
        if (!file.BeginBlock("DATA", GRAPHIC))
            return NoDataBlock(file, GRAPHIC);
        ZrmLayerTotals unused;
        if (!ReadGraphicData(file, *layer, totals != nullptr ? *totals : unused))
            return false;
    }
    if (table != nullptr)
        return ReadAttributeData(file, *table);
    return true;
}

bool ZrmReadAttributeRow(CZrmTextFile& file, CZrmAttributeTable& table)
{
    // Where the row starts (its line is counted only for a message: counting is a walk
    // from the file's start).
    const std::int64_t nPlace = file.ReadOffset(ATTRIBUTE);
    std::int32_t key = 0;
    const bool bStart = file.ReadRecordStart(key, ATTRIBUTE);
    // The record start passes over anything before the next "$RECORD": what stood there
    // (a record whose start is damaged, with its values) is left out, and said.
    if (!file.PassedOver().empty())
        NoteDroppedRow(file, table, file.PassedOverAt(), PassedOverRecord(file, bStart));
    if (!bStart) {
        // The block's end is taken by the caller's loop.
        if (!TakeBlockEnd(file, ATTRIBUTE))
            return false;
        file.PutBackToken(ATTRIBUTE);
        return true;
    }
    const std::string keyText(file.GetToken());
    const std::int32_t fieldCount = table.GetFieldCount();
    if (fieldCount == 0)
        return ReadProblem("테이블에 필드가 정의되어 있지 않습니다");
    std::size_t count = 0;
    if (!file.ReadValueLine(static_cast<std::size_t>(fieldCount), count) || count == 0)
        return ReadProblem("레코드 " + std::to_string(key) + "의 값이 없습니다");
    // The row has no value line: what stands there is the file's structure, which its
    // values would otherwise take.
    if (file.ValueLineIsStructure())
        return ReadProblem("레코드 " + std::to_string(key) + "의 값이 없습니다 (값 자리에 '" +
                               AsText(file.GetValue(0)) + "'이(가) 있습니다)",
                           file.CurrentLine(ATTRIBUTE));
    if (!file.RecordIdIsNumber()) {
        NoteDroppedRow(file, table, nPlace, "레코드 번호 '" + AsText(keyText) + "'이(가) 숫자가 아닙니다");
        return true;
    }
    // A value longer than any field can hold is never cut: its row is left out.
    if (file.ValueLineWasCut()) {
        NoteDroppedRow(file, table, nPlace,
                       "레코드 " + std::to_string(key) + ": " + std::to_string(ZRM_VALUE_MAX) +
                           "바이트보다 긴 값은 필드에 담을 수 없습니다");
        return true;
    }
    return StoreRow(file, table, key, count, nPlace);
}

void ZrmReadAttributeTablesInPart(CZrmTextFile& file, CZrmAttributeFile& attributes,
                                  const std::function<bool(const std::string&)>& keep, MXReadReport& report)
{
    CZrmTextStream* stream = file.GetAttributeStream();
    if (!stream || !stream->IsOpen())
        return;
    MXReadReport* const outer = t_tableReport;
    t_tableReport = &report;
    const auto stop = [&](const std::string& table, const std::string& why) {
        const std::int64_t nLine = t_readLine > 0 ? t_readLine : file.CurrentLine(ATTRIBUTE);
        report.NoteStopped(nLine, (table.empty() ? std::string() : "테이블 " + table + ": ") + why);
    };
    std::int64_t nRecords = 0;
    while (!stream->HasReachedEnd()) {
        std::int32_t id = 0;
        std::string name;
        if (!ZrmReadLayerHeader(file, id, name, ATTRIBUTE)) {
            // Blanks after the last table end the file; anything else is damage.
            if (!file.GetToken().empty())
                stop(name, "테이블의 시작(<LAYER_START>)이 올바르지 않습니다 ('" + std::string(file.GetToken()) + "')");
            break;
        }
        CZrmAttributeTable* table = attributes.AddTable(name, id);
        if (!table) {
            stop(name, "테이블을 만들 수 없습니다 (이름이 비었거나 겹칩니다)");
            break;
        }
        t_readProblem.clear();
        t_readLine = 0;
        if (!ZrmReadHeader(file, nullptr, table)) {
            attributes.RemoveTableAt(attributes.GetTableCount() - 1);
            stop(name, t_readProblem);
            break;
        }
        t_readProblem.clear();
        t_readLine = 0;
        const bool bRead = ZrmReadData(file, nullptr, table);
        nRecords += table->GetRecordCount();
        if (table->GetRecordCount() > 0 && (!keep || keep(table->GetName())))
            table->UpdateDataSize();
        else
            attributes.RemoveTableAt(attributes.GetTableCount() - 1);
        if (!bRead) {
            stop(name, t_readProblem);
            break;
        }
        // Reading a block's end puts nothing back: a table ends with its "<LAYER_END>".
        if (!file.ReadToken(ATTRIBUTE) || !EqualsNoCase(file.GetToken(), "<LAYER_END>")) {
            t_readLine = 0;
            stop(name, "테이블이 끝나기(<LAYER_END>) 전에 파일이 끝났거나 손상되었습니다");
            break;
        }
    }
    report.NoteRead(nRecords);
    t_tableReport = outer;
}

bool ZrmReadAttributeTables(CZrmTextFile& file, CZrmAttributeFile& attributes,
                            const std::function<bool(const std::string&)>& keep, std::string& problem)
{
    problem.clear();
    MXReadReport report;
    ZrmReadAttributeTablesInPart(file, attributes, keep, report);
    if (!report.IsDamaged())
        return true;
    const CZrmTextStream* stream = file.GetAttributeStream();
    problem = ZrmDescribeAttributeDamage(stream ? stream->GetPath() : std::string(), report);
    attributes.Clear();
    return false;
}

std::string ZrmDescribeAttributeDamage(const std::string& path, const MXReadReport& report)
{
    if (!report.IsDamaged())
        return std::string();
    // Where the damage begins: the first row left out, or where the reading stopped.
    const bool bDroppedFirst =
        !report.DroppedAt().empty() &&
        (!report.HasStopped() || (report.DroppedAt()[0] > 0 && report.DroppedAt()[0] < report.StoppedAt()));
    const std::int64_t nLine = bDroppedFirst ? report.DroppedAt()[0] : report.StoppedAt();
    const std::string& why = bDroppedFirst ? report.DroppedWhy()[0] : report.StopReason();
    return path + ", 줄 " + std::to_string(nLine) + ": " + why;
}
