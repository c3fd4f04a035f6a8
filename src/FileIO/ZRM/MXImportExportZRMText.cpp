#include "FileIO/ZRM/MXImportExportZRM.h"

#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "FileIO/ZRM/Translator/ZrmBinaryStream.h"
#include "FileIO/ZRM/Translator/ZrmSpatialLayer.h"
#include "FileIO/ZRM/Translator/ZrmTextFile.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int GRAPHIC = ZRM_TEXT_GRAPHIC;
constexpr int ATTRIBUTE = ZRM_TEXT_ATTRIBUTE;

std::string Number(const char* format, std::int32_t value)
{
    char text[48];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Prints the records of a layer whose blocks hold vertices of `vertexBytes` (16 in
// 2D, 24 in 3D). A block has been checked whole before it is walked.
class CRecordPrinter
{
public:
    CRecordPrinter(CZrmTextFile& file, std::size_t vertexBytes) : m_file(file), m_nVertexBytes(vertexBytes) {}

    bool Print(const ZrmSpatialRecord& record)
    {
        const ZrmGeometry& block = record.m_geometry;
        if (block.IsNull() || !ZrmIsWellFormedGeometry(block.Bytes().data(), block.Size(), m_nVertexBytes)) {
            // A "$RECORD" line without a kind would end the reading of the layer
            // there, so the record is left out.
            const CZrmTextStream* stream = m_file.GetGraphicStream();
            MXFrameServices().AddCommandMessage((stream ? stream->GetPath() + ": " : std::string()) + "record " +
                                                    std::to_string(record.m_nId) + " has no " +
                                                    (m_nVertexBytes == 24 ? "3D" : "2D") + " geometry and was left out",
                                                MX_COMMAND_ERROR);
            return false;
        }
        m_block = &block;
        const std::int16_t kind = block.Kind();
        m_file.WriteRecordStart(record.m_nId, GRAPHIC);
        m_file.WriteKind(kind);
        std::size_t at = 2;
        switch (kind) {
        case ZRM_KIND_POINT:
            Vertex(at);
            break;
        case ZRM_KIND_LINESTRING:
            Part(at, false);
            break;
        case ZRM_KIND_MULTIPOINT:
            Part(at, true);
            break;
        case ZRM_KIND_POLYGON:
            m_file.WriteNumParts(Count(at));
            Parts(at);
            break;
        case ZRM_KIND_MULTILINESTRING:
            m_file.WriteCountOnLine(Count(at));
            Parts(at);
            break;
        case ZRM_KIND_MULTIPOLYGON: {
            const std::int32_t polygons = Count(at);
            m_file.WriteCountOnLine(polygons);
            for (std::int32_t i = 0; i < polygons; ++i) {
                m_file.WriteNumParts(Count(at));
                Parts(at);
            }
            break;
        }
        case ZRM_KIND_TEXT: {
            const std::size_t vertex = at;
            at += m_nVertexBytes;
            const std::int32_t length = Count(at);
            const auto* text = reinterpret_cast<const char*>(block.Bytes().data() + at);
            m_file.WriteQuotedTextBytes(std::string_view(text, strnlen(text, static_cast<std::size_t>(length))));
            Vertex(vertex);
            break;
        }
        case ZRM_KIND_NETWORKCHAIN: {
            m_file.WriteRawLine("", GRAPHIC);
            m_file.WriteRawLine(Number("STARTID %d", Count(at)), GRAPHIC);
            m_file.WriteRawLine(Number("ENDID %d", Count(at)), GRAPHIC);
            Part(at, false);
            break;
        }
        default:
            break;
        }
        m_file.WriteGraphicAttribute(record.m_nGraphicAttribute);
        return true;
    }

private:
    std::int32_t Count(std::size_t& at)
    {
        const std::int32_t count = m_block->Int32At(at);
        at += 4;
        return count;
    }

    void Vertex(std::size_t at)
    {
        if (m_nVertexBytes == 24) {
            const ZrmVertex3D v = m_block->Vertex3DAt(at);
            m_file.WriteVertex(v.x, v.y, v.z);
        } else {
            const ZrmVertex2D v = m_block->Vertex2DAt(at);
            m_file.WriteVertex(v.x, v.y);
        }
    }

    // A vertex count and its vertices; the count of a MULTIPOINT stands on its kind's line.
    void Part(std::size_t& at, bool countOnKindLine)
    {
        const std::int32_t count = Count(at);
        if (countOnKindLine)
            m_file.WriteCountOnLine(count);
        else
            m_file.WriteCount(count);
        for (std::int32_t i = 0; i < count; ++i, at += m_nVertexBytes)
            Vertex(at);
    }

    // A part count (already printed) and its parts.
    void Parts(std::size_t& at)
    {
        const std::int32_t parts = m_block->Int32At(at - 4);
        for (std::int32_t i = 0; i < parts; ++i)
            Part(at, false);
    }

    CZrmTextFile& m_file;
    std::size_t m_nVertexBytes;
    const ZrmGeometry* m_block = nullptr;
};

// Records printed by one task of PrintRecords; a large layer is printed as pieces of
// this many records at once.
constexpr std::int32_t RECORDS_PER_PIECE = 8192;
// Pieces printed ahead of the one being written, at most.
constexpr std::int32_t PIECES_AHEAD = 6;

// The records [first, last) printed into memory, with the command-window lines they gave.
struct CPrintedPiece
{
    std::string m_bytes;
    CMXDeferredCommandMessages m_messages;
    std::int16_t m_nLastKind = 0;
    bool m_bOk = true;
    bool m_bDone = false;
    // Placed: its room in the file is known (m_nOffset), or it was written in order
    // (m_nOffset -1).
    bool m_bPlaced = false;
    std::int64_t m_nOffset = -1;
};

void PrintPiece(const CZrmSpatialLayer& layer, const std::string& path, int decimals, std::size_t vertexBytes,
                std::int32_t first, std::int32_t last, CPrintedPiece& piece)
{
    const CMXThreadFrameServicesScope deferred(piece.m_messages);
    CZrmTextFile memory;
    memory.OpenGraphicInMemory(path);
    memory.SetDecimals(decimals);
    // A record prints in under twice its block's bytes, and a few for its lines.
    std::size_t expected = 0;
    for (std::int32_t i = first; i < last; ++i)
        expected += 2 * layer.GetRecord(i)->m_geometry.Size() + 64;
    memory.GetGraphicStream()->ReserveMemory(expected);
    CRecordPrinter printer(memory, vertexBytes);
    for (std::int32_t i = first; i < last; ++i)
        piece.m_bOk = printer.Print(*layer.GetRecord(i)) && piece.m_bOk;
    piece.m_nLastKind = memory.GetCurrentKind();
    piece.m_bytes = memory.GetGraphicStream()->TakeWritten();
}

// A large layer is printed in pieces by a few threads, each into memory. This thread
// places the pieces in order, as they are done: each takes the room in the file after
// the one before, and the thread that printed it writes it there, so that the copies
// into the file run side by side too. The bytes and the command-window lines are those
// of a print in one go.
bool PrintRecordsInPieces(const CZrmSpatialLayer& layer, CZrmTextFile& file, std::size_t vertexBytes)
{
    CZrmTextStream& stream = *file.GetGraphicStream();
    const std::int32_t count = layer.GetRecordCount();
    const std::int32_t pieces = (count + RECORDS_PER_PIECE - 1) / RECORDS_PER_PIECE;
    std::vector<CPrintedPiece> printed(static_cast<std::size_t>(pieces));
    std::mutex mutex;
    std::condition_variable changed;
    std::int32_t nextToPrint = 0;
    std::int32_t nextToPlace = 0;
    std::int32_t written = 0;
    const auto print = [&](std::int32_t piece) {
        PrintPiece(layer, stream.GetPath(), file.GetDecimals(), vertexBytes, piece * RECORDS_PER_PIECE,
                   std::min(count, (piece + 1) * RECORDS_PER_PIECE), printed[static_cast<std::size_t>(piece)]);
    };
    // A placed piece into its room (one written in order is there already); its bytes go.
    const auto write = [&](CPrintedPiece& piece) {
        if (piece.m_nOffset >= 0)
            stream.WriteAt(piece.m_nOffset, piece.m_bytes);
        std::string().swap(piece.m_bytes);
    };
    const auto work = [&] {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return nextToPrint >= pieces || nextToPrint < nextToPlace + PIECES_AHEAD; });
            if (nextToPrint >= pieces)
                return;
            const std::int32_t piece = nextToPrint++;
            CPrintedPiece& result = printed[static_cast<std::size_t>(piece)];
            lock.unlock();
            print(piece);
            lock.lock();
            result.m_bDone = true;
            changed.notify_all();
            changed.wait(lock, [&] { return result.m_bPlaced; });
            lock.unlock();
            write(result);
            lock.lock();
            ++written;
            changed.notify_all();
        }
    };
    const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1;
    std::vector<std::jthread> threads;
    for (unsigned i = 0; i < helpers && i + 1 < static_cast<unsigned>(pieces); ++i)
        threads.emplace_back(work);
    bool ok = true;
    for (std::int32_t piece = 0; piece < pieces; ++piece) {
        CPrintedPiece& result = printed[static_cast<std::size_t>(piece)];
        bool bOwn = false;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return result.m_bDone || nextToPrint <= piece; });
            if (!result.m_bDone) {
                // Nobody has taken it yet: this thread prints it.
                nextToPrint = piece + 1;
                bOwn = true;
            }
        }
        if (bOwn)
            print(piece);
        // A stream that cannot leave room takes the piece in order, here.
        result.m_nOffset = stream.Reserve(result.m_bytes.size());
        if (result.m_nOffset < 0)
            stream.Write(result.m_bytes);
        result.m_messages.Replay();
        if (result.m_nLastKind != 0)
            file.SetCurrentKind(result.m_nLastKind);
        ok = result.m_bOk && ok;
        if (bOwn)
            write(result);
        std::lock_guard lock(mutex);
        result.m_bPlaced = true;
        nextToPlace = piece + 1;
        written += bOwn ? 1 : 0;
        changed.notify_all();
    }
    // Every piece is in the file before anything is written after them.
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return written == pieces; });
    return ok;
}

bool PrintRecords(const CZrmSpatialLayer* layer, CZrmTextFile* file, std::size_t vertexBytes)
{
    if (layer == nullptr)
        return true;
    if (file == nullptr || file->GetMode() != ZRM_TEXT_WRITE || file->GetGraphicStream() == nullptr)
        return false;
    if (layer->GetRecordCount() > 2 * RECORDS_PER_PIECE)
        return PrintRecordsInPieces(*layer, *file, vertexBytes);
    CRecordPrinter printer(*file, vertexBytes);
    bool ok = true;
    for (std::int32_t i = 0; i < layer->GetRecordCount(); ++i)
        ok = printer.Print(*layer->GetRecord(i)) && ok;
    return ok;
}

// A section of representation entries: keyword, one line per entry, "$END"; nothing
// when there are none.
template <typename Entry, typename PrintEntry>
bool PrintRepresentSection(CZrmTextFile& file, const char* keyword, const std::vector<Entry>& entries, PrintEntry print)
{
    if (entries.empty())
        return true;
    bool ok = file.WriteKeyword(keyword, GRAPHIC);
    for (const Entry& entry : entries)
        ok = ok && print(entry);
    return ok && file.WriteEnd(GRAPHIC);
}

bool PrintVersion(CZrmTextFile& file, int selector)
{
    return file.WriteKeyword("VERSION", selector) && file.WriteRawLine("1", selector) && file.WriteEnd(selector);
}

void AppendValue(std::string& line, const std::string& utf8, const ZrmFieldDef& field)
{
    ZrmAppendValueText(line, CMXEncoding::ToCp949(utf8), field);
}

} // namespace

int CMXImportExportZRM::ReadImportTable(const std::string& path)
{
    return m_ImportTable.ReadFile(path);
}

bool CMXImportExportZRM::WriteLayerHeader(const CZrmSpatialLayer* layer, CZrmTextFile* file)
{
    if (layer == nullptr || file == nullptr || !file->BeginBlock("HEADER", GRAPHIC))
        return false;
    bool ok = PrintVersion(*file, GRAPHIC) && file->WriteKeyword("GEOMETRIC_METADATA", GRAPHIC) &&
              file->WriteMetadata(layer->m_nKindMask, layer->GetDimension(), layer->m_bounds) &&
              file->WriteEnd(GRAPHIC);
    ok = ok && PrintRepresentSection(*file, "POINT_REPRESENT", layer->GetPointRepresents(),
                                     [&](const ZrmPointRepresent& e) { return file->WritePointRepresent(e); });
    ok = ok && PrintRepresentSection(*file, "LINE_REPRESENT", layer->GetLineRepresents(),
                                     [&](const ZrmLineRepresent& e) { return file->WriteLineRepresent(e); });
    ok = ok && PrintRepresentSection(*file, "REGION_REPRESENT", layer->GetRegionRepresents(),
                                     [&](const ZrmRegionRepresent& e) { return file->WriteRegionRepresent(e); });
    ok = ok && PrintRepresentSection(*file, "TEXT_REPRESENT", layer->GetTextRepresents(),
                                     [&](const ZrmTextRepresent& e) { return file->WriteTextRepresent(e); });
    if (ok && (layer->m_nKindMask & 0x80) != 0) {
        ok = file->WriteKeyword("REFERENCE_TAB", GRAPHIC) &&
             (layer->m_strNodeName.empty() || file->WriteNodeName(layer->m_strNodeName)) && file->WriteEnd(GRAPHIC);
    }
    return ok && file->EndBlock(GRAPHIC);
}

bool CMXImportExportZRM::WriteTableHeader(const CZrmAttributeTable* table, CZrmTextFile* file)
{
    if (table == nullptr || file == nullptr || !file->BeginBlock("HEADER", ATTRIBUTE))
        return false;
    bool ok = PrintVersion(*file, ATTRIBUTE) && file->WriteKeyword("ASPATIAL_FIELD_DEF", ATTRIBUTE);
    for (std::int32_t i = 0; ok && i < table->GetFieldCount(); ++i)
        ok = file->WriteFieldDef(*table->GetField(i));
    return ok && file->WriteEnd(ATTRIBUTE) && file->EndBlock(ATTRIBUTE);
}

bool CMXImportExportZRM::WriteRecords(const CZrmSpatialLayer* layer, CZrmTextFile* file)
{
    return PrintRecords(layer, file, 16);
}

bool CMXImportExportZRM::WriteRecords3D(const CZrmSpatialLayer* layer, CZrmTextFile* file)
{
    return PrintRecords(layer, file, 24);
}

bool CMXImportExportZRM::WriteAttributeRows(const CZrmAttributeTable* table, CZrmTextFile* file)
{
    if (table == nullptr)
        return true;
    bool ok = true;
    for (std::int32_t i = 0; ok && i < table->GetRecordCount(); ++i)
        ok = WriteAttributeRow(table, table->GetRecord(i), file);
    return ok;
}

bool CMXImportExportZRM::WriteAttributeRow(const CZrmAttributeTable* table, const ZrmAttributeRecord* record,
                                           CZrmTextFile* file)
{
    if (table == nullptr || record == nullptr)
        return true;
    if (file == nullptr || !file->WriteRecordStart(record->m_nKey, ATTRIBUTE))
        return false;
    std::string line;
    std::string value;
    std::int32_t offset = 0;
    for (std::int32_t i = 0; i < table->GetFieldCount(); ++i) {
        const ZrmFieldDef& field = *table->GetField(i);
        record->GetText(offset, field, value, ZRM_WHOLE_VALUE);
        if (i > 0)
            line.append(", ");
        AppendValue(line, value, field);
        offset += field.m_nWidth;
    }
    return file->WriteRawLine(line, ATTRIBUTE);
}

namespace {

// A number of a field widened to hold its file's values, as that file declares the field:
// the integer part right-aligned in the declared integer places (more when it needs
// them), then the declared decimals and every further one the value has. The value is
// given as the field lays it out, its integer part right-aligned, its decimals after a
// point.
std::string AsDeclaredNumber(std::string_view value, const ZrmFieldDef& field)
{
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::string();
    value.remove_prefix(first);
    const std::size_t point = value.find('.');
    const std::string_view integer = value.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
    const auto declaredDecimals = static_cast<std::size_t>(std::max<std::int16_t>(field.DeclaredDecimals(), 0));
    while (fraction.size() > declaredDecimals && fraction.back() == '0')
        fraction.remove_suffix(1);
    const auto places = static_cast<std::size_t>(std::max(field.DeclaredWidth() - field.DeclaredDecimals(), 0));
    std::string text(places > integer.size() ? places - integer.size() : 0, ' ');
    text.append(integer);
    if (!fraction.empty())
        text.append(".").append(fraction);
    return text;
}

} // namespace

void ZrmAppendValueText(std::string& line, std::string_view cp949, const ZrmFieldDef& field)
{
    std::string declared;
    if (field.m_nType == ZRM_FIELD_NUMERIC && field.m_nDecimals > 0 && field.m_nDeclaredWidth >= 0) {
        declared = AsDeclaredNumber(cp949, field);
        cp949 = declared;
    }
    std::string_view value = cp949;
    const bool quoted = field.m_nType != ZRM_FIELD_NUMERIC;
    // A text keeps its trailing blanks inside its quotes, where a reader keeps them too;
    // a number's blanks only align it.
    if (!quoted)
        value.remove_suffix(value.size() - (value.find_last_not_of(' ') + 1));
    if (quoted)
        line.push_back('"');
    for (const char c : value) {
        if (c == '\n' || c == '\r') {
            line.push_back(' ');
            continue;
        }
        if (c == '"' && quoted)
            line.push_back('"');
        line.push_back(c);
    }
    if (quoted)
        line.push_back('"');
}

bool ZrmWriteLayerStart(CZrmTextFile& file, std::int32_t id, const std::string& name, int selector)
{
    return file.BeginBlock("LAYER_START", selector) && file.WriteKeyword("LAYER_ID", selector) &&
           file.WriteRawLine(Number("%d", id), selector) && file.WriteEnd(selector) &&
           file.WriteKeyword("LAYER_NAME", selector) && file.WriteQuotedName(name, "layer name", selector) &&
           file.WriteEnd(selector);
}
