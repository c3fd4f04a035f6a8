/*
 * Keeps the tables or layers of a binary ZRM map in memory and moves them to and from disk as a
 * fixed header followed by the elements one after another. The caller sets the mode, opens a path
 * and calls the header method before the one for the elements: reading takes the element count
 * from the header, writing stores the current count there. The shared base class owns the stream
 * and the header code, while the attribute and spatial classes own their elements. A step that
 * does not give Done ends the pass, and its result goes back to the caller.
 */
#include "FileIO/ZRM/ZrmBinaryFile.h"

#include "FileIO/ZRM/ZrmNames.h"
#include "Platform/Prompt.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char ATTRIBUTE_MAGIC[] = "ZRM_BINARY_A";
constexpr char SPATIAL_MAGIC[] = "ZRM_BINARY_S";
// The twelve characters without the terminating zero, which is neither written nor compared.
constexpr std::size_t MAGIC_SIZE = 12;
constexpr std::int32_t VERSION = 1;
constexpr std::int32_t BYTE_ORDER_MARK = 1;

void ShowError(const std::string& text)
{
    MXMessageBox(text, "ERROR", MXPromptIcon::Error);
}

// Null for an index out of range. IndexOf gives -1 for an unknown name, so the Find methods can
// pass its result straight in.
template <typename Element> Element* At(std::vector<std::unique_ptr<Element>>& elements, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= elements.size())
        return nullptr;
    return elements[static_cast<std::size_t>(index)].get();
}

// Puts the wanted name through ZrmElementName before comparing, so the caller may pass it in any
// letter case. With repeated names the first element wins.
template <typename Element>
std::int32_t IndexOf(const std::vector<std::unique_ptr<Element>>& elements, std::string_view name)
{
    const std::string wanted = ZrmElementName(name);
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i]->GetName() == wanted)
            return static_cast<std::int32_t>(i);
    return -1;
}

// Destroys the element, so pointers to it become invalid. Later elements move down one index but
// keep their addresses, because the vector holds only pointers to them. The -1 of a failed IndexOf
// gives false.
template <typename Element> bool RemoveAt(std::vector<std::unique_ptr<Element>>& elements, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= elements.size())
        return false;
    elements.erase(elements.begin() + index);
    return true;
}

} // namespace

// Takes effect at the next Open; a stream that is already open goes on as it was.
std::int16_t CZrmBinaryFile::SetMode(std::int16_t mode)
{
    const std::int16_t previous = m_nMode;
    m_nMode = mode;
    return previous;
}

ZrmResult CZrmBinaryFile::Open(const std::string& path)
{
    // Closing finishes a file still being written, and its result is dropped here. Call
    // CloseStream first when that result matters.
    m_stream.Close();
    m_strPath = path;
    // Any mode other than ZRM_MODE_WRITE opens for reading.
    const bool open = m_nMode == ZRM_MODE_WRITE ? m_stream.OpenForWriting(path) : m_stream.OpenForReading(path);
    return open ? ZrmResult::Done : ZrmResult::NoStream;
}

ZrmResult CZrmBinaryFile::CloseStream()
{
    if (!m_stream.IsOpen())
        return ZrmResult::NoStream;
    return m_stream.Close() ? ZrmResult::Done : ZrmResult::PartWritten;
}

// Does not touch the stream. The mode falls back to reading, so a writer must call SetMode again
// before its next Open.
void CZrmBinaryFile::ResetBinary()
{
    m_nMode = ZRM_MODE_READ;
    m_strPath.clear();
    m_nHeaderPosition = 0;
    m_nHeaderElementCount = 0;
}

ZrmResult CZrmBinaryFile::WriteFileHeader(std::int32_t elementCount, bool rewrite)
{
    // Layout by byte offset: 0 magic, 12 version, 16 byte order mark, 20 element count. Bytes 24
    // to 43 stay zero.
    std::uint8_t bytes[ZRM_FILE_HEADER_SIZE] = {};
    std::memcpy(bytes, m_szMagic, MAGIC_SIZE);
    ZrmBytes::PutInt32(bytes + 12, VERSION);
    ZrmBytes::PutInt32(bytes + 16, BYTE_ORDER_MARK);
    ZrmBytes::PutInt32(bytes + 20, elementCount);
    m_nHeaderElementCount = elementCount;
    return ZrmWriteAt(m_stream, rewrite, m_nHeaderPosition, bytes, sizeof(bytes));
}

ZrmResult CZrmBinaryFile::ReadFileHeader(const char* versionMessage)
{
    if (!m_stream.IsOpen())
        return ZrmResult::NoStream;
    // Going back to the start lets the header be read at any time. Afterwards the stream stands at
    // byte 44, where ReadAll expects the first element.
    if (!m_stream.Seek(0))
        return ZrmResult::Short;
    std::uint8_t bytes[ZRM_FILE_HEADER_SIZE];
    const ZrmResult result = m_stream.Read(bytes, sizeof(bytes));
    if (result != ZrmResult::Done)
        return result;
    // Checked in this order, so a big-endian file is reported by its version.
    if (std::memcmp(bytes, m_szMagic, MAGIC_SIZE) != 0) {
        ShowError("this file is not ZRM Binary file!!!");
        return ZrmResult::NotZrmBinary;
    }
    // A 1 stored with its four bytes swapped reads as 16777216, so it already fails here.
    if (ZrmBytes::GetInt32(bytes + 12) != VERSION) {
        ShowError(versionMessage);
        return ZrmResult::BadVersion;
    }
    if (ZrmBytes::GetInt32(bytes + 16) != BYTE_ORDER_MARK) {
        ShowError("this translator do not support BIG_ENDIAN !!!");
        return ZrmResult::BigEndian;
    }
    // Stored only after the three checks have passed. The sign is not looked at here; ReadAll
    // refuses a negative count.
    m_nHeaderElementCount = ZrmBytes::GetInt32(bytes + 20);
    return ZrmResult::Done;
}

// ---------------------------------------------------------------- attribute file

CZrmAttributeFile::CZrmAttributeFile() : CZrmBinaryFile(ATTRIBUTE_MAGIC) {}

// Runs while the base class still holds the stream. A file still being written is closed here and
// the result is lost, so a writer should call CloseStream itself.
CZrmAttributeFile::~CZrmAttributeFile()
{
    Clear();
}

void CZrmAttributeFile::Init()
{
    m_tables.clear();
    ResetBinary();
}

void CZrmAttributeFile::Clear()
{
    m_tables.clear();
    CloseStream();
    Init();
}

// Does not look for a table of the same name: a second one can be reached by index, while
// FindTable gives the first.
CZrmAttributeTable* CZrmAttributeFile::AddTable(std::string_view name, std::int32_t id)
{
    auto table = std::make_unique<CZrmAttributeTable>();
    table->SetHead(id, name);
    m_tables.push_back(std::move(table));
    return m_tables.back().get();
}

CZrmAttributeTable* CZrmAttributeFile::GetTable(std::int32_t index)
{
    return At(m_tables, index);
}

CZrmAttributeTable* CZrmAttributeFile::FindTable(std::string_view name)
{
    return At(m_tables, IndexOf(m_tables, name));
}

bool CZrmAttributeFile::RemoveTableAt(std::int32_t index)
{
    return RemoveAt(m_tables, index);
}

bool CZrmAttributeFile::RemoveTable(std::string_view name)
{
    return RemoveAt(m_tables, IndexOf(m_tables, name));
}

// Stores the count of this moment. If tables are added or removed before WriteAll, the header must
// be written again to agree with what follows it.
ZrmResult CZrmAttributeFile::WriteHeader(bool rewrite)
{
    return WriteFileHeader(GetTableCount(), rewrite);
}

ZrmResult CZrmAttributeFile::WriteAll()
{
    if (!m_stream.IsOpen())
        return ZrmResult::NoStream;
    for (const auto& table : m_tables) {
        // The header goes out ahead of the data whose size it holds, so the size must be computed
        // first.
        table->UpdateDataSize();
        ZrmResult result = table->WriteHeader(m_stream, false);
        if (result == ZrmResult::Done)
            result = table->WriteFields(m_stream);
        if (result == ZrmResult::Done)
            result = table->WriteRecords(m_stream);
        if (result != ZrmResult::Done)
            return result;
    }
    return ZrmResult::Done;
}

ZrmResult CZrmAttributeFile::ReadHeader()
{
    return ReadFileHeader("zrn version is not mismatch !!!");
}

// Needs ReadHeader first, which sets the count and places the stream. Tables already in memory
// stay in front of the new ones, so call Clear or Init for a fresh start; both must come before
// Open and ReadHeader, since they reset the count.
ZrmResult CZrmAttributeFile::ReadAll()
{
    if (!m_stream.IsOpen())
        return ZrmResult::NoStream;
    if (HeaderElementCount() < 0)
        return ZrmResult::BadSize;
    for (std::int32_t i = 0; i < HeaderElementCount(); ++i) {
        ZrmElementHeader header;
        ZrmResult result = ZrmReadElementHeader(m_stream, header);
        if (result != ZrmResult::Done)
            return result;
        CZrmAttributeTable* table = AddTable(header.m_strName, header.m_nId);
        result = table->ReadFields(m_stream);
        if (result == ZrmResult::Done)
            result = table->ReadRecords(m_stream, header);
        if (result != ZrmResult::Done)
            return result;
    }
    return ZrmResult::Done;
}

// ---------------------------------------------------------------- spatial file

CZrmSpatialFile::CZrmSpatialFile() : CZrmBinaryFile(SPATIAL_MAGIC) {}

CZrmSpatialFile::~CZrmSpatialFile()
{
    Clear();
}

void CZrmSpatialFile::Init()
{
    m_layers.clear();
    ResetBinary();
}

void CZrmSpatialFile::Clear()
{
    m_layers.clear();
    CloseStream();
    Init();
}

CZrmSpatialLayer* CZrmSpatialFile::AddLayer(std::string_view name, std::int32_t id)
{
    auto layer = std::make_unique<CZrmSpatialLayer>();
    layer->SetHead(id, name);
    m_layers.push_back(std::move(layer));
    return m_layers.back().get();
}

CZrmSpatialLayer* CZrmSpatialFile::GetLayer(std::int32_t index)
{
    return At(m_layers, index);
}

CZrmSpatialLayer* CZrmSpatialFile::FindLayer(std::string_view name)
{
    return At(m_layers, IndexOf(m_layers, name));
}

bool CZrmSpatialFile::RemoveLayerAt(std::int32_t index)
{
    return RemoveAt(m_layers, index);
}

bool CZrmSpatialFile::RemoveLayer(std::string_view name)
{
    return RemoveAt(m_layers, IndexOf(m_layers, name));
}

// Both writing methods call this before their first byte, so a layer that cannot be written is
// found before any layer has gone out.
ZrmResult CZrmSpatialFile::CheckLayers()
{
    for (const auto& layer : m_layers) {
        const ZrmResult result = layer->CheckWritable();
        if (result == ZrmResult::Done)
            continue;
        // One message per refused write, however many steps the caller still tries.
        if (result == ZrmResult::BadDimension && !m_stream.HasFailed())
            ShowError(ZrmDimensionMessage(layer->GetDimension()));
        // Must follow the HasFailed test above, which uses this mark to see that a message was
        // already shown.
        m_stream.MarkFailed();
        return result;
    }
    return ZrmResult::Done;
}

ZrmResult CZrmSpatialFile::WriteHeader(bool rewrite)
{
    if (!m_stream.IsOpen())
        return ZrmResult::NoStream;
    const ZrmResult check = CheckLayers();
    if (check != ZrmResult::Done)
        return check;
    return WriteFileHeader(GetLayerCount(), rewrite);
}

ZrmResult CZrmSpatialFile::WriteAll()
{
    if (!m_stream.IsOpen())
        return ZrmResult::NoStream;
    // Checked again because layers may have changed since WriteHeader, or the caller may go on
    // after a refused header.
    const ZrmResult check = CheckLayers();
    if (check != ZrmResult::Done)
        return check;
    // The order of the five parts must stay the one in which ReadAll takes them back.
    for (const auto& layer : m_layers) {
        layer->ComputeDataSize();
        ZrmResult result = layer->WriteHeader(m_stream, false);
        if (result == ZrmResult::Done)
            result = layer->WriteMetadata(m_stream, false);
        if (result == ZrmResult::Done)
            result = layer->WriteRepresents(m_stream);
        if (result == ZrmResult::Done)
            result = layer->WriteReferenceNames(m_stream);
        if (result == ZrmResult::Done)
            result = layer->WriteRecords(m_stream);
        if (result != ZrmResult::Done)
            return result;
    }
    return ZrmResult::Done;
}

ZrmResult CZrmSpatialFile::ReadHeader()
{
    return ReadFileHeader("zrm version is not mismatch !!!");
}

ZrmResult CZrmSpatialFile::ReadAll()
{
    if (!m_stream.IsOpen())
        return ZrmResult::NoStream;
    if (HeaderElementCount() < 0)
        return ZrmResult::BadSize;
    for (std::int32_t i = 0; i < HeaderElementCount(); ++i) {
        ZrmElementHeader header;
        ZrmResult result = ZrmReadElementHeader(m_stream, header);
        if (result != ZrmResult::Done)
            return result;
        CZrmSpatialLayer* layer = AddLayer(header.m_strName, header.m_nId);
        result = layer->ReadMetadata(m_stream);
        // The message is shown here, then the result falls through the steps below, which run only
        // on Done, to the return.
        if (result == ZrmResult::BadDimension)
            ShowError(ZrmDimensionMessage(layer->GetDimension()));
        if (result == ZrmResult::Done)
            result = layer->ReadRepresents(m_stream);
        if (result == ZrmResult::Done)
            result = layer->ReadReferenceNames(m_stream);
        if (result == ZrmResult::Done)
            result = layer->ReadRecords(m_stream, header);
        if (result != ZrmResult::Done)
            return result;
    }
    return ZrmResult::Done;
}
