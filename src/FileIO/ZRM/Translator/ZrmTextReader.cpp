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
#include <vector>

namespace {

constexpr int GRAPHIC = ZRM_TEXT_GRAPHIC;
constexpr int ATTRIBUTE = ZRM_TEXT_ATTRIBUTE;

// Why the last attribute block failed, in the operator's words; set where the reading
// fails and taken by ZrmReadAttributeTables. Per thread: the tables of a map are read
// on a thread of their own.
thread_local std::string t_attributeProblem;
// The line the problem stands on; 0: where the reading stopped.
thread_local std::int64_t t_attributeLine = 0;

bool AttributeProblem(std::string problem, std::int64_t nLine = 0)
{
    t_attributeProblem = std::move(problem);
    t_attributeLine = nLine;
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
        const std::int32_t graphicAttribute = ReadGraphicAttribute();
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
    std::int32_t ReadGraphicAttribute()
    {
        Token();
        if (m_file.GetToken().find("GATTR") == std::string_view::npos) {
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
    int m_nCoordinates = 2;
    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(4096);
    std::size_t m_nUsed = 0;
    std::string m_line;
    std::string m_text;
};

// Counts a dropped record; the first few are named in the command window with their
// line (finding a line costs a pass over the file, so later ones are only counted).
void NoteDroppedRecord(CZrmTextFile& file, std::int32_t id, const std::string& badCoordinate)
{
    MXReadReport& report = MXCurrentReadReport();
    if (report.DroppedCount() >= static_cast<std::int64_t>(MXReadReport::kKeptPlaces)) {
        report.NoteDropped(0);
        return;
    }
    const std::string why =
        "레코드 " + std::to_string(id) + (badCoordinate.empty() ? ": 손상되어 읽지 않았습니다" : ": " + badCoordinate);
    report.NoteDropped(file.CurrentLine(GRAPHIC), why);
    file.Report(GRAPHIC, why);
}

bool ReadGraphicData(CZrmTextFile& file, CZrmSpatialLayer& layer, ZrmLayerTotals& totals)
{
    CRecordReader reader(file, layer, totals);
    while (!file.EndBlock(GRAPHIC)) {
        std::int32_t id = 0;
        // When this meets "<END>" the kind below is not a kind name.
        file.ReadRecordStart(id, GRAPHIC);
        file.ReadToken(GRAPHIC);
        const std::int16_t kind = ZrmKindFromName(file.GetToken());
        if (kind < 0)
            return false;
        file.SetCurrentKind(kind);
        if (!reader.Read(id, kind))
            NoteDroppedRecord(file, id, reader.BadCoordinate());
    }
    return true;
}

// The item lines of a header section, up to its "$END" line. `item` gets each line
// and gives false to fail the section. False when the stream ends first.
template <typename Item> bool ReadSection(CZrmTextFile& file, int selector, Item item)
{
    while (file.ReadHeaderLine(selector)) {
        const std::string_view line = file.GetLine();
        if (EqualsNoCase(line.substr(0, 4), "$END"))
            return true;
        if (!item())
            return false;
    }
    return false;
}

bool ReadMetadata(CZrmTextFile& file, CZrmSpatialLayer& layer)
{
    std::int32_t mask = 0;
    std::int32_t dimension = 0;
    std::optional<ZrmBounds> bounds;
    const bool ok = ReadSection(file, GRAPHIC, [&] {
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
bool ReadRepresentSection(CZrmTextFile& file, CZrmSpatialLayer& layer, std::string_view keyword, Add add)
{
    return ReadSection(file, GRAPHIC, [&] {
        std::size_t at = 0;
        const std::int32_t id = ZrmParseInt(file.NextField(at));
        if (file.NextField(at) != keyword)
            return true;
        std::string fields[6];
        for (std::string& field : fields)
            field = file.NextField(at);
        return add(layer, id, fields) == id;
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
    return ReadSection(file, GRAPHIC, [&] {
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
        return true;
    });
}

bool ReadFieldDefinitions(CZrmTextFile& file, CZrmAttributeTable& table)
{
    return ReadSection(file, ATTRIBUTE, [&] {
        std::size_t at = 0;
        if (file.NextField(at) != "ATTRIB")
            return true;
        const std::string name = file.NextField(at);
        const std::string type = file.NextField(at);
        const std::string width = file.NextField(at);
        const std::string decimals = file.NextField(at);
        const std::string flag = file.NextField(at);
        // A field takes at most what its stored width (16 bits) says: a wider one is not
        // taken for a narrower one, and the table is not read.
        const std::int32_t nWidth = ZrmParseInt(width);
        const std::int32_t nDecimals = ZrmParseInt(decimals);
        if (nWidth > ZRM_FIELD_WIDTH_MAX || nDecimals > ZRM_FIELD_WIDTH_MAX)
            return AttributeProblem("필드 " + std::string(std::string_view(CUtf8(name))) + "의 " +
                                    (nWidth > ZRM_FIELD_WIDTH_MAX ? "너비 " + width : "소수 자리 " + decimals) +
                                    "은(는) 필드가 담을 수 있는 " + std::to_string(ZRM_FIELD_WIDTH_MAX) +
                                    "바이트보다 큽니다");
        ZrmFieldDef field;
        field.Set(CUtf8(name), ZrmFieldTypeFromName(type), static_cast<std::int16_t>(nWidth),
                  static_cast<std::int16_t>(nDecimals), ZrmFlagFromName(flag));
        if (table.AddField(field) >= 0)
            return true;
        return AttributeProblem("필드 " + std::string(std::string_view(CUtf8(name))) +
                                "의 정의가 올바르지 않습니다 (형식 " + type + ", 너비 " + width + ", 소수 자리 " +
                                decimals + ")");
    });
}

bool ReadLayerSection(CZrmTextFile& file, CZrmSpatialLayer& layer, std::string_view keyword)
{
    if (keyword == "$GEOMETRIC_METADATA")
        return ReadMetadata(file, layer);
    if (keyword == "$POINT_REPRESENT")
        return ReadRepresentSection(file, layer, "SYMBOL", [](CZrmSpatialLayer& l, std::int32_t id, std::string* f) {
            return l.AddPointRepresent(id, CUtf8(f[0]), ZrmParseDouble(f[1]), ZrmParseInt(f[2]));
        });
    if (keyword == "$LINE_REPRESENT")
        return ReadRepresentSection(file, layer, "LINEATTR", [](CZrmSpatialLayer& l, std::int32_t id, std::string* f) {
            return l.AddLineRepresent(id, CUtf8(f[0]), Short(f[1]), ZrmParseInt(f[2]));
        });
    if (keyword == "$REGION_REPRESENT")
        return ReadRepresentSection(file, layer, "REGIONATTR",
                                    [](CZrmSpatialLayer& l, std::int32_t id, std::string* f) {
                                        return l.AddRegionRepresent(id, CUtf8(f[0]), Short(f[1]), ZrmParseInt(f[2]),
                                                                    CUtf8(f[3]), ZrmParseInt(f[4]), ZrmParseInt(f[5]));
                                    });
    if (keyword == "$TEXT_REPRESENT")
        return ReadRepresentSection(file, layer, "FONT", [](CZrmSpatialLayer& l, std::int32_t id, std::string* f) {
            return l.AddTextRepresent(id, CUtf8(f[0]), ZrmParseDouble(f[1]), ZrmParseInt(f[2]), ZrmParseDouble(f[3]),
                                      Short(f[4]));
        });
    if (keyword == "$REFERENCE_TAB")
        return ReadReferenceNames(file, layer);
    return false;
}

// Counts a row left out of the attribute file; the first few are named in the command
// window with their line (finding a line costs a pass over the file, so later ones are
// only counted). `nOffset` is where the row begins in the file.
void NoteDroppedRow(CZrmTextFile& file, std::int64_t nOffset, const std::string& why)
{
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

std::string AsText(std::string_view cp949)
{
    return std::string(std::string_view(CUtf8(cp949)));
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
        for (; row < m_rows.size(); ++row) {
            const Row& held = m_rows[row];
            ZrmAttributeRecord* record = m_table.AddRecord(held.key);
            if (record == nullptr)
                break;
            std::int32_t offset = 0;
            for (std::size_t i = 0; i < static_cast<std::size_t>(m_table.GetFieldCount()); ++i) {
                const ZrmFieldDef& field = *m_table.GetField(static_cast<std::int32_t>(i));
                if (i < held.count) {
                    const std::size_t value = held.first + i;
                    const std::size_t begin = value == 0 ? 0 : m_ends[value - 1];
                    record->SetStoredText(offset, field, std::string_view(m_bytes).substr(begin, m_ends[value] - begin),
                                          true);
                }
                offset += field.m_nWidth;
            }
        }
        const bool bStored = row == m_rows.size();
        m_rows.clear();
        m_ends.clear();
        m_bytes.clear();
        m_needs.clear();
        return bStored || AttributeProblem("레코드를 더할 수 없습니다 (메모리 부족)");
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
            NoteDroppedRow(file, nOffset,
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
            NoteDroppedRow(file, nOffset, "레코드 " + std::to_string(key) + ": " + why);
            return true;
        }
        return alone ? alone->Store(file) : true;
    }
    // A new record of a large table lies in memory that is still zero, so it costs
    // nothing to start blank, and no field needs its unused bytes written.
    ZrmAttributeRecord* record = table.AddRecord(key);
    if (record == nullptr)
        return AttributeProblem("레코드 " + std::to_string(key) + "을(를) 더할 수 없습니다 (메모리 부족)");
    std::int32_t offset = 0;
    for (std::size_t i = 0; i < fieldCount; ++i) {
        const ZrmFieldDef& field = *table.GetField(static_cast<std::int32_t>(i));
        if (i < used)
            record->SetStoredText(offset, field, values[i], true);
        offset += field.m_nWidth;
    }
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
        return AttributeProblem("데이터의 시작(<DATA>)이 없습니다");
    CHeldRows held(table);
    const CHeldRowsScope scope(held);
    const auto rowsKept = [&] { return static_cast<std::size_t>(table.GetRecordCount()) + held.Count(); };
    std::int64_t nLastRow = -1;
    bool bLastKept = false;
    while (!file.EndBlock(ATTRIBUTE)) {
        const std::int64_t nAt = file.ReadOffset(ATTRIBUTE);
        const std::size_t nBefore = rowsKept();
        if (!ZrmReadAttributeRow(file, table)) {
            // The problem of the row is the one to tell, whatever storing says.
            const std::string problem = t_attributeProblem;
            const std::int64_t nLine = t_attributeLine;
            held.Store(file);
            return AttributeProblem(problem, nLine);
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
    return AttributeProblem("데이터가 끝나기(<END>) 전에 파일이 끝났습니다",
                            nLastRow >= 0 ? file.LineAt(ATTRIBUTE, nLastRow) : 0);
}

} // namespace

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
    if (layer == nullptr && table == nullptr)
        return false;
    const int selector = layer != nullptr ? GRAPHIC : ATTRIBUTE;
    file.ReadToken(selector);
    if (!EqualsNoCase(file.GetToken(), "<HEADER>"))
        return AttributeProblem("헤더의 시작(<HEADER>) 자리에 '" + std::string(file.GetToken()) + "'이(가) 있습니다");
    for (;;) {
        if (!file.ReadToken(selector))
            return AttributeProblem("헤더가 끝나기(<END>) 전에 파일이 끝났습니다");
        const std::string keyword = ZrmUpperName(file.GetToken());
        if (keyword == "<END>")
            return true;
        if (keyword == "$VERSION") {
            file.ReadToken(selector);
            file.ReadToken(selector);
            continue;
        }
        if (layer == nullptr && keyword != "$ASPATIAL_FIELD_DEF")
            return AttributeProblem("헤더에 알 수 없는 항목 '" + keyword + "'이(가) 있습니다");
        t_attributeProblem.clear();
        const bool ok = layer != nullptr ? ReadLayerSection(file, *layer, keyword) : ReadFieldDefinitions(file, *table);
        if (!ok)
            return t_attributeProblem.empty() ? AttributeProblem("필드 정의가 끝나기($END) 전에 파일이 끝났습니다")
                                              : false;
    }
}

bool ZrmReadData(CZrmTextFile& file, CZrmSpatialLayer* layer, CZrmAttributeTable* table, ZrmLayerTotals* totals)
{
    if (layer != nullptr) {
        if (!file.BeginBlock("DATA", GRAPHIC))
            return false;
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
    // What stands where the record should start (the block's end test has put it back).
    const std::string next(file.GetToken());
    // Its line is counted only when it is not a record: counting is a walk from the
    // file's start.
    const std::int64_t nPlace = file.ReadOffset(ATTRIBUTE);
    std::int32_t key = 0;
    if (!file.ReadRecordStart(key, ATTRIBUTE)) {
        if (next.empty() || file.GetToken().empty())
            return AttributeProblem("데이터가 끝나기(<END>) 전에 파일이 끝났습니다");
        return AttributeProblem("레코드($RECORD)가 와야 할 자리에 '" + next + "'이(가) 있습니다",
                                file.LineAt(ATTRIBUTE, nPlace));
    }
    // The record start passes over anything before the next "$RECORD": what stood there
    // (a record whose start is damaged, with its values) is left out, and said.
    if (!next.empty() && next != "$RECORD")
        NoteDroppedRow(file, nPlace,
                       "레코드($RECORD)가 와야 할 자리에 '" + std::string(std::string_view(CUtf8(next))) +
                           "'이(가) 있어 다음 레코드까지 건너뛰었습니다");
    const std::int32_t fieldCount = table.GetFieldCount();
    if (fieldCount == 0)
        return AttributeProblem("테이블에 필드가 정의되어 있지 않습니다");
    std::size_t count = 0;
    if (!file.ReadValueLine(static_cast<std::size_t>(fieldCount), count) || count == 0)
        return AttributeProblem("레코드 " + std::to_string(key) + "의 값이 없습니다");
    // A value longer than any field can hold is never cut: its row is left out.
    if (file.ValueLineWasCut()) {
        NoteDroppedRow(file, nPlace,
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
        const std::int64_t nLine = t_attributeLine > 0 ? t_attributeLine : file.CurrentLine(ATTRIBUTE);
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
        t_attributeProblem.clear();
        t_attributeLine = 0;
        if (!ZrmReadHeader(file, nullptr, table)) {
            attributes.RemoveTableAt(attributes.GetTableCount() - 1);
            stop(name, t_attributeProblem);
            break;
        }
        t_attributeProblem.clear();
        t_attributeLine = 0;
        const bool bRead = ZrmReadData(file, nullptr, table);
        nRecords += table->GetRecordCount();
        if (table->GetRecordCount() > 0 && (!keep || keep(table->GetName())))
            table->UpdateDataSize();
        else
            attributes.RemoveTableAt(attributes.GetTableCount() - 1);
        if (!bRead) {
            stop(name, t_attributeProblem);
            break;
        }
        // Reading a block's end puts nothing back: a table ends with its "<LAYER_END>".
        if (!file.ReadToken(ATTRIBUTE) || !EqualsNoCase(file.GetToken(), "<LAYER_END>")) {
            t_attributeLine = 0;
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
