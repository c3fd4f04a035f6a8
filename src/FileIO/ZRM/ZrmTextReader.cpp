/*
 * Parses the text form of a ZRM map into a spatial layer, an attribute table or both, working on
 * tokens and lines that CZrmTextFile supplies. The caller reads the layer header, then the header
 * sections, then the data, because the records depend on the dimension and the fields that the
 * sections set. Each geometry is built whole from scratch arrays before a record is added for it,
 * so a broken one leaves no half-filled record. Names and texts are converted from CP949 to UTF-8
 * on their way into the layer or table, while keywords are compared as raw bytes.
 */
#include "FileIO/ZRM/ZrmTextReader.h"

#include "FileIO/ZRM/ZrmAttributeTable.h"
#include "FileIO/ZRM/ZrmNames.h"
#include "FileIO/ZRM/ZrmSpatialLayer.h"
#include "FileIO/ZRM/ZrmTextFile.h"
#include "Platform/Encoding.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr int GRAPHIC = ZRM_TEXT_GRAPHIC;
constexpr int ATTRIBUTE = ZRM_TEXT_ATTRIBUTE;

// The sizes are compared first because std::equal reads as many bytes of b as a has. Only a to z
// are folded, independent of the locale.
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
    // For ASCII input only a view is kept, so the source bytes must outlive this object. Use it as
    // a temporary inside one expression: the view may also point into its own m_converted, which a
    // copy would not follow.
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
constexpr std::int64_t BLOCK_LIMIT = std::numeric_limits<std::int32_t>::max() - 64;

// Builders by vertex type.
ZrmGeometry Point(const ZrmVertex2D& v)
{
    return ZrmMakePoint2D(v.x, v.y);
}
ZrmGeometry Point(const ZrmVertex3D& v)
{
    return ZrmMakePoint3D(v.x, v.y, v.z);
}
// A vector of vertices converts only to the span of its own vertex type, so the compiler picks the
// 2D or 3D builder and CRecordReader needs no branch for it.
ZrmGeometry LineString(std::span<const ZrmVertex2D> v)
{
    return ZrmMakeLineString2D(v);
}
ZrmGeometry LineString(std::span<const ZrmVertex3D> v)
{
    return ZrmMakeLineString3D(v);
}
ZrmGeometry MultiPoint(std::span<const ZrmVertex2D> v)
{
    return ZrmMakeMultiPoint2D(v);
}
ZrmGeometry MultiPoint(std::span<const ZrmVertex3D> v)
{
    return ZrmMakeMultiPoint3D(v);
}
ZrmGeometry VertexList(std::span<const ZrmVertex2D> v)
{
    return ZrmMakeVertexList2D(v);
}
ZrmGeometry VertexList(std::span<const ZrmVertex3D> v)
{
    return ZrmMakeVertexList3D(v);
}
ZrmGeometry Text(const ZrmVertex2D& v, std::string_view text)
{
    return ZrmMakeText2D(v.x, v.y, text);
}
ZrmGeometry Text(const ZrmVertex3D& v, std::string_view text)
{
    return ZrmMakeText3D(v.x, v.y, v.z, text);
}
ZrmGeometry NetworkChain(std::int32_t start, std::int32_t end, std::span<const ZrmVertex2D> v)
{
    return ZrmMakeNetworkChain2D(start, end, v);
}
ZrmGeometry NetworkChain(std::int32_t start, std::int32_t end, std::span<const ZrmVertex3D> v)
{
    return ZrmMakeNetworkChain3D(start, end, v);
}

// Reads the records of one data block. The scratch arrays live as long as the
// block, so the records after the first need no new buffers.
template <typename Vertex> class CRecordReader
{
public:
    // The dimension is looked at once, when the block starts, so it must be set on the layer
    // before its data is read.
    CRecordReader(CZrmTextFile& file, CZrmSpatialLayer& layer) : m_file(file), m_layer(layer)
    {
        const std::int16_t dimension = layer.GetDimension();
        m_bKnownDimension = dimension == 2 || dimension == 3;
    }

    // Reads the record after its kind name; a record that cannot be built is
    // dropped and its remaining tokens stay in the stream.
    void Read(std::int32_t id, std::int16_t kind)
    {
        // The size count starts over for each record; the reading methods add to it as they learn
        // their counts.
        m_nBlockBytes = 2;
        std::optional<ZrmGeometry> block;
        switch (kind) {
        case ZRM_KIND_POINT:
            block = ReadPoint();
            break;
        case ZRM_KIND_LINESTRING:
            block = ReadLineString();
            break;
        case ZRM_KIND_POLYGON:
            block = ReadPolygon();
            break;
        case ZRM_KIND_MULTIPOINT:
            block = ReadMultiPoint();
            break;
        case ZRM_KIND_MULTILINESTRING:
            block = ReadMultiLineString();
            break;
        case ZRM_KIND_MULTIPOLYGON:
            block = ReadMultiPolygon();
            break;
        case ZRM_KIND_TEXT:
            block = ReadText();
            break;
        case ZRM_KIND_NETWORKCHAIN:
            block = ReadNetworkChain();
            break;
        // A kind without a case here leaves the block empty, and the record is dropped like one
        // that failed to parse.
        default:
            break;
        }
        if (!block)
            return;
        // Read before AddRecord, so the stream stands after the whole record even when the layer
        // refuses it.
        const std::int32_t graphicAttribute = ReadGraphicAttribute();
        ZrmSpatialRecord* record = m_layer.AddRecord(id);
        if (record == nullptr)
            return;
        record->m_geometry = std::move(*block);
        record->m_nGraphicAttribute = graphicAttribute;
    }

private:
    // False when the stream ended before the token.
    bool Token() { return m_file.ReadToken(GRAPHIC); }

    // False means only that no token came; the text of the token is not checked here.
    bool Number(double& value)
    {
        if (!Token())
            return false;
        value = ZrmParseDouble(m_file.GetToken());
        return true;
    }

    // A count of at least 1; false for a smaller one or the end of the stream.
    bool Count(std::int32_t& count)
    {
        if (!Token())
            return false;
        count = ZrmParseInt(m_file.GetToken());
        // The token is used up even when the count is refused.
        return count >= 1;
    }

    bool ReadVertex(Vertex& v)
    {
        // The choice is made at compile time by the size of the vertex type. The && keeps the
        // order x, y, z of the stream and stops at the first missing number.
        if constexpr (sizeof(Vertex) == sizeof(ZrmVertex3D))
            return Number(v.x) && Number(v.y) && Number(v.z);
        else
            return Number(v.x) && Number(v.y);
    }

    // Reads a vertex count and its vertices into m_vertices; false when the count is
    // below 1, the block would grow too large, or the stream ends first.
    bool ReadPart()
    {
        std::int32_t count = 0;
        return Count(count) && ReadVertices(count);
    }

    bool ReadVertices(std::int32_t count)
    {
        // Computed in 64 bits so that a huge count cannot overflow before the test. With vertices
        // of 16 bytes, a line string of 3 comes to 2 + 4 + 48 = 54 bytes. The largest accepted
        // count is then 134217723, which gives 2147483574 against the limit of 2147483583.
        m_nBlockBytes += 4 + static_cast<std::int64_t>(count) * static_cast<std::int64_t>(sizeof(Vertex));
        if (m_nBlockBytes > BLOCK_LIMIT)
            return false;
        // Starts with at most 65536 vertices and doubles as they really arrive, so a wrong count
        // in a short file does not take gigabytes. For 100000 vertices the array grows from 65536
        // to 131072 and is cut to 100000 at the end.
        m_vertices.resize(static_cast<std::size_t>(std::min<std::int32_t>(count, 1 << 16)));
        for (std::int32_t i = 0; i < count; ++i) {
            if (static_cast<std::size_t>(i) == m_vertices.size())
                m_vertices.resize(m_vertices.size() * 2);
            if (!ReadVertex(m_vertices[static_cast<std::size_t>(i)]))
                return false;
        }
        // The builders take the whole array as the geometry, so the spare room from doubling must
        // go.
        m_vertices.resize(static_cast<std::size_t>(count));
        return true;
    }

    // "NUMPARTS" and a part count; a missing keyword is put back.
    bool NumParts(std::int32_t& count)
    {
        // The result can be ignored because the comparison of the token decides.
        Token();
        if (m_file.GetToken() != "NUMPARTS") {
            m_file.PutBackToken(GRAPHIC);
            return false;
        }
        return Count(count);
    }

    // `count` parts gathered into m_parts.
    bool ReadParts(std::int32_t count)
    {
        // Cleared here, so each call replaces the parts of the one before. The size count is not
        // reset and runs on over the parts of the record.
        m_parts.clear();
        for (std::int32_t i = 0; i < count; ++i) {
            if (!ReadPart())
                return false;
            // The part is built at once, since the next ReadPart overwrites m_vertices.
            m_parts.push_back(VertexList(m_vertices));
        }
        return true;
    }

    std::optional<ZrmGeometry> ReadPoint()
    {
        Vertex v;
        if (!ReadVertex(v))
            return std::nullopt;
        return Point(v);
    }

    std::optional<ZrmGeometry> ReadLineString()
    {
        std::int32_t count = 0;
        // The count is read before the dimension is tested, so a layer of unknown dimension still
        // uses up that token.
        if (!Count(count) || !m_bKnownDimension || !ReadVertices(count))
            return std::nullopt;
        return LineString(m_vertices);
    }

    std::optional<ZrmGeometry> ReadPolygon()
    {
        std::int32_t count = 0;
        // A polygon has a keyword before its count, as in "NUMPARTS 1 4" followed by four
        // vertices, where 1 is the number of rings and 4 the vertices of the first.
        if (!NumParts(count) || !m_bKnownDimension || !ReadParts(count))
            return std::nullopt;
        return ZrmMakePolygon2D(m_parts);
    }

    std::optional<ZrmGeometry> ReadMultiPoint()
    {
        if (!ReadPart())
            return std::nullopt;
        return MultiPoint(m_vertices);
    }

    std::optional<ZrmGeometry> ReadMultiLineString()
    {
        std::int32_t count = 0;
        // No keyword here, unlike a polygon: "2 3" means two lines, the first with three vertices.
        if (!Count(count) || !ReadParts(count))
            return std::nullopt;
        return ZrmMakeMultiLineString2D(m_parts);
    }

    std::optional<ZrmGeometry> ReadMultiPolygon()
    {
        std::int32_t polygons = 0;
        // This first count is the number of polygons; each of them then brings its own NUMPARTS
        // and rings.
        if (!Count(polygons) || !m_bKnownDimension)
            return std::nullopt;
        m_ringSets.clear();
        for (std::int32_t i = 0; i < polygons; ++i) {
            std::int32_t rings = 0;
            m_nBlockBytes += 4;
            if (!NumParts(rings) || !ReadParts(rings))
                return std::nullopt;
            // Must be built before the next polygon, whose ReadParts clears m_parts.
            m_ringSets.push_back(ZrmMakeRingSet2D(m_parts));
        }
        return ZrmMakeMultiPolygon2D(m_ringSets);
    }

    // The tokenizer has taken "TEXT" and the parenthesis after it: the rest of the
    // line is the quoted text and its closing quote and parenthesis.
    std::optional<ZrmGeometry> ReadText()
    {
        bool cut = false;
        if (!m_file.ReadRestOfLine(GRAPHIC, m_line, ZRM_LINE_MAX, cut))
            return std::nullopt;
        std::string_view quoted = m_line;
        // Drops the opening quote. The min keeps an empty or very short line from being cut beyond
        // its size.
        quoted.remove_prefix(std::min<std::size_t>(1, quoted.size()));
        // A cut line did not reach its closing quote and parenthesis, so its last two bytes are
        // text and stay.
        if (!cut)
            quoted.remove_suffix(std::min<std::size_t>(2, quoted.size()));
        m_text.clear();
        // Copies the text while turning a doubled quote or backslash into one. The line "a""b") is
        // first stripped to a""b; the pair in the middle has length 2 but take 1, which gives a"b.
        for (std::size_t i = 0; i < quoted.size();) {
            const char c = quoted[i];
            std::size_t length = 1;
            // A byte from 0x81 up starts a two-byte CP949 character. Both bytes are taken
            // together, so the length limit cannot split it; one at the very end of the line is
            // taken alone.
            if (static_cast<unsigned char>(c) >= 0x81 && i + 1 < quoted.size())
                length = 2;
            else if ((c == '"' || c == '\\') && i + 1 < quoted.size() && quoted[i + 1] == c)
                length = 2;
            const std::size_t take = static_cast<unsigned char>(c) >= 0x81 ? length : 1;
            // Tested before appending, so the text never exceeds ZRM_TEXT_MAX, counted in CP949
            // bytes and not in the UTF-8 bytes stored later.
            if (m_text.size() + take > ZRM_TEXT_MAX) {
                cut = true;
                break;
            }
            m_text.append(quoted.substr(i, take));
            i += length;
        }
        if (cut)
            m_file.Report(GRAPHIC, "a text longer than " + std::to_string(ZRM_TEXT_MAX) + " bytes was cut");
        // The position follows the text, so it must be read even when the text was cut.
        Vertex v;
        if (!ReadVertex(v))
            return std::nullopt;
        return Text(v, CUtf8(m_text));
    }

    std::optional<ZrmGeometry> ReadNetworkChain()
    {
        std::int32_t ids[2] = {0, 0};
        const std::string_view keywords[2] = {"STARTID", "ENDID"};
        // An id stays 0 when its keyword is not met, and the token read in its place is not put
        // back. "STARTID 5 ENDID 9" gives 5 and 9.
        for (int i = 0; i < 2; ++i) {
            Token();
            if (m_file.GetToken() == keywords[i] && Token())
                ids[i] = ZrmParseInt(m_file.GetToken());
        }
        // Two ids of four bytes each, counted before ReadPart tests the size.
        m_nBlockBytes += 8;
        if (!ReadPart())
            return std::nullopt;
        return NetworkChain(ids[0], ids[1], m_vertices);
    }

    // The value after a ...GATTR keyword; 1 when there is none (the token is put back).
    std::int32_t ReadGraphicAttribute()
    {
        Token();
        // The keyword may have anything around GATTR, so one test covers the names used by
        // different kinds. A token without it belongs to what follows and must go back, or the
        // next record would lose its start.
        if (m_file.GetToken().find("GATTR") == std::string_view::npos) {
            m_file.PutBackToken(GRAPHIC);
            return 1;
        }
        Token();
        return ZrmParseInt(m_file.GetToken());
    }

    CZrmTextFile& m_file;
    CZrmSpatialLayer& m_layer;
    // When false, line strings, polygons and multipolygons are refused; the other kinds are still
    // read, with the vertex type chosen in ZrmReadData.
    bool m_bKnownDimension = false;
    // Bytes the current geometry would take in a binary record, kept as 64 bits and compared with
    // BLOCK_LIMIT.
    std::int64_t m_nBlockBytes = 0;
    std::vector<Vertex> m_vertices;
    std::vector<ZrmGeometry> m_parts;
    std::vector<ZrmGeometry> m_ringSets;
    std::string m_line;
    std::string m_text;
};

// Reads records until EndBlock reports the end of the block. A dropped record does not fail the
// block by itself, but its leftover tokens are then taken as the next record start, and a token
// there that is no kind name gives false.
template <typename Vertex> bool ReadGraphicData(CZrmTextFile& file, CZrmSpatialLayer& layer)
{
    CRecordReader<Vertex> reader(file, layer);
    while (!file.EndBlock(GRAPHIC)) {
        std::int32_t id = 0;
        // When this meets "<END>" the kind below is not a kind name.
        file.ReadRecordStart(id, GRAPHIC);
        file.ReadToken(GRAPHIC);
        const std::int16_t kind = ZrmKindFromName(file.GetToken());
        if (kind < 0)
            return false;
        file.SetCurrentKind(kind);
        reader.Read(id, kind);
    }
    return true;
}

// The item lines of a header section, up to its "$END" line. `item` gets each line
// and gives false to fail the section. False when the stream ends first.
template <typename Item> bool ReadSection(CZrmTextFile& file, int selector, Item item)
{
    while (file.ReadHeaderLine(selector)) {
        const std::string_view line = file.GetLine();
        // Any line that starts with these four characters ends the section, whatever follows them.
        if (EqualsNoCase(line.substr(0, 4), "$END"))
            return true;
        if (!item())
            return false;
    }
    return false;
}

// Collects the values in local variables and stores them only after "$END" was met, so a section
// broken off halfway leaves the layer unchanged. Without a DIM line the dimension passed on is 0.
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
                // Each name adds its bit, so "MASK (POINT, TEXT)" sets two, and several MASK lines
                // add up.
                mask |= ZrmMaskBitFromName(file.NextField(at));
            }
        } else if (keyword == "DIM") {
            dimension = ZrmParseInt(file.NextField(at));
        } else if (keyword == "BOUND") {
            // Starts from the bounds the layer has, so whatever the line does not give keeps its
            // value. With several BOUND lines the last one counts.
            ZrmBounds read = layer.m_bounds;
            read.minX = ZrmParseDouble(file.NextField(at));
            read.minY = ZrmParseDouble(file.NextField(at));
            read.maxX = ZrmParseDouble(file.NextField(at));
            read.maxY = ZrmParseDouble(file.NextField(at));
            bounds = read;
        }
        return true;
    });
    if (!ok)
        return false;
    layer.m_nKindMask = mask;
    // Clamped because a plain cast would wrap: 65538 would turn into 2 and pass as a 2D layer,
    // while the clamp gives 32767.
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
        // A line with another keyword is skipped, not an error.
        if (file.NextField(at) != keyword)
            return true;
        // Six is what the region representation uses; the other sections leave the last fields
        // unread.
        std::string fields[6];
        for (std::string& field : fields)
            field = file.NextField(at);
        // The file's records refer to representations by id, so a layer that stores the line under
        // another id fails the section.
        return add(layer, id, fields) == id;
    });
}

std::int16_t Short(std::string_view text)
{
    return static_cast<std::int16_t>(ZrmParseInt(text));
}

bool ReadReferenceNames(CZrmTextFile& file, CZrmSpatialLayer& layer)
{
    // Cleared first, so a name the section does not list ends up empty instead of keeping an older
    // value.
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
        // The fields are taken in separate statements because each call moves `at` on; as
        // arguments of one call their order would not be fixed.
        const std::string name = file.NextField(at);
        const std::string type = file.NextField(at);
        const std::string width = file.NextField(at);
        const std::string decimals = file.NextField(at);
        const std::string flag = file.NextField(at);
        ZrmFieldDef field;
        field.Set(CUtf8(name), ZrmFieldTypeFromName(type), Short(width), Short(decimals), ZrmFlagFromName(flag));
        // A field that the table refuses fails the whole section, since the values of the rows are
        // matched to the fields by position.
        return table.AddField(field) >= 0;
    });
}

// Hands the section to its parser by keyword, which must already be in upper case. An unknown
// keyword gives false and so ends the header.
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

// Returns a copy, since reading a section moves the file on to other tokens. Bytes inside CP949
// characters may change too, which does not matter for a comparison with ASCII keywords.
std::string UpperToken(std::string_view token)
{
    std::string upper(token);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

} // namespace

// Expects exactly the order <LAYER_START>, $LAYER_ID, id, $END, $LAYER_NAME, name, $END, with the
// keywords in any letter case. The id and name may already be set when a later keyword is wrong,
// so use them only after true.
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
    // Copied into a string at once, because the view ends with the temporary CUtf8 and the next
    // token follows.
    name = std::string(std::string_view(CUtf8(file.GetToken())));
    return expect("$END");
}

// Reads the sections between "<HEADER>" and "<END>" in whatever order they come. When both a layer
// and a table are given, only the layer is filled, from the graphic file; the table needs a call
// of its own.
bool ZrmReadHeader(CZrmTextFile& file, CZrmSpatialLayer* layer, CZrmAttributeTable* table)
{
    if (layer == nullptr && table == nullptr)
        return false;
    const int selector = layer != nullptr ? GRAPHIC : ATTRIBUTE;
    file.ReadToken(selector);
    if (!EqualsNoCase(file.GetToken(), "<HEADER>"))
        return false;
    for (;;) {
        file.ReadToken(selector);
        const std::string keyword = UpperToken(file.GetToken());
        if (keyword == "<END>")
            return true;
        if (keyword == "$VERSION") {
            // Skips the version value and its "$END"; the version is not checked.
            file.ReadToken(selector);
            file.ReadToken(selector);
            continue;
        }
        const bool ok = layer != nullptr ? ReadLayerSection(file, *layer, keyword)
                                         : keyword == "$ASPATIAL_FIELD_DEF" && ReadFieldDefinitions(file, *table);
        if (!ok)
            return false;
    }
}

// Unlike ZrmReadHeader, this handles both objects in one call, the layer's block first. A failure
// there leaves the table's block unread, and with two null pointers it gives true without reading.
bool ZrmReadData(CZrmTextFile& file, CZrmSpatialLayer* layer, CZrmAttributeTable* table)
{
    if (layer != nullptr) {
        if (!file.BeginBlock("DATA", GRAPHIC))
            return false;
        // Any dimension other than 3 is read with two numbers for each vertex.
        const bool ok = layer->GetDimension() == 3 ? ReadGraphicData<ZrmVertex3D>(file, *layer)
                                                   : ReadGraphicData<ZrmVertex2D>(file, *layer);
        if (!ok)
            return false;
    }
    if (table != nullptr) {
        if (!file.BeginBlock("DATA", ATTRIBUTE))
            return false;
        while (!file.EndBlock(ATTRIBUTE))
            if (!ZrmReadAttributeRow(file, *table))
                return false;
    }
    return true;
}

// Reads one row: its key, then a line of values for the fields in table order. The field
// definitions must have been read before, as a table without fields gives false.
bool ZrmReadAttributeRow(CZrmTextFile& file, CZrmAttributeTable& table)
{
    std::int32_t key = 0;
    if (!file.ReadRecordStart(key, ATTRIBUTE))
        return false;
    const std::int32_t fieldCount = table.GetFieldCount();
    if (fieldCount == 0)
        return false;
    std::size_t count = 0;
    // The field count is passed as the limit, which keeps the GetField calls below within the
    // table.
    if (!file.ReadValueLine(static_cast<std::size_t>(fieldCount), count) || count == 0)
        return false;
    ZrmAttributeRecord* record = table.AddRecord(key);
    if (record == nullptr)
        return false;
    std::int32_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ZrmFieldDef& field = *table.GetField(static_cast<std::int32_t>(i));
        const std::string_view value = file.GetValue(i);
        // A value that does not fit is only reported; the row stays and its other values are still
        // stored.
        if (!record->SetText(offset, field, CUtf8(value)))
            file.Report(ATTRIBUTE, "the value \"" + CMXEncoding::FromCp949(value) + "\" does not fit the field " +
                                       field.m_strName);
        // The fields lie one after another in the record, so widths 10 and 4 give offsets 0 and
        // 10. It moves on after a refused value too, or the later ones would land in the wrong
        // field.
        offset += field.m_nWidth;
    }
    return true;
}
