/*
 * Writes and reads the file header, the tables and the layers of the two binary map files, and
 * turns a failed read into a message for the operator. A pass starts with SetMode and Open; the
 * header then goes before the elements, because ReadAll takes its element count from what
 * ReadHeader stored. Both file kinds share one header routine and differ in magic, version message
 * and element body. Results travel back as ZrmResult, and the first one that is not Done ends the
 * pass, leaving the elements handled so far in place.
 */
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"

#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Platform/Prompt.h"

#include <algorithm>
#include <cstring>

namespace {

// The base class keeps only a pointer to its magic, so these arrays need static storage.
constexpr char ATTRIBUTE_MAGIC[] = "ZRM_BINARY_A";
constexpr char SPATIAL_MAGIC[] = "ZRM_BINARY_S";
// Leaves out the terminating zero: the arrays are 13 bytes long, the magic in the file is 12.
constexpr std::size_t MAGIC_SIZE = 12;
constexpr std::int32_t VERSION = 1;
constexpr std::int32_t BYTE_ORDER_MARK = 1;

void ShowError(const std::string& text)
{
    MXMessageBox(text, "ERROR", MXPromptIcon::Error);
}

} // namespace

// Takes effect at the next Open; a stream that is already open keeps its direction. The returned
// mode lets a caller put the old one back.
std::int16_t CZrmBinaryFile::SetMode(std::int16_t mode)
{
    const std::int16_t previous = m_nMode;
    m_nMode = mode;
    return previous;
}

ZrmResult CZrmBinaryFile::Open(const std::string& path)
{
    // An earlier stream is closed first and its result dropped, so a caller who needs to know
    // whether a written file was finished must call CloseStream before reopening.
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

// Leaves the stream alone, which is why ClearElements closes it before calling this.
void CZrmBinaryFile::ResetBinary()
{
    m_nMode = ZRM_MODE_READ;
    m_strPath.clear();
    m_nHeaderPosition = 0;
    m_nHeaderElementCount = 0;
}

ZrmResult CZrmBinaryFile::WriteFileHeader(std::int32_t elementCount, bool rewrite)
{
    // Zero-filled because only bytes 0 to 23 get values: magic at 0, version at 12, byte order
    // mark at 16, count at 20. Bytes 24 to 43 go out as zeros.
    std::uint8_t bytes[ZRM_FILE_HEADER_SIZE] = {};
    std::memcpy(bytes, m_szMagic, MAGIC_SIZE);
    ZrmBytes::PutInt32(bytes + 12, VERSION);
    ZrmBytes::PutInt32(bytes + 16, BYTE_ORDER_MARK);
    ZrmBytes::PutInt32(bytes + 20, elementCount);
    // Stored before the write, so HeaderElementCount gives the new count even when the write
    // fails.
    m_nHeaderElementCount = elementCount;
    return ZrmWriteAt(m_stream, rewrite, m_nHeaderPosition, bytes, sizeof(bytes));
}

ZrmResult CZrmBinaryFile::ReadFileHeader(const char* versionMessage)
{
    if (!m_stream.IsOpen())
        return ZrmResult::NoStream;
    // Reading from the start makes the call independent of where the stream stood.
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
    if (ZrmBytes::GetInt32(bytes + 12) != VERSION) {
        ShowError(versionMessage);
        return ZrmResult::BadVersion;
    }
    // A 1 stored in the opposite byte order would read as 16777216.
    if (ZrmBytes::GetInt32(bytes + 16) != BYTE_ORDER_MARK) {
        ShowError("this translator do not support BIG_ENDIAN !!!");
        return ZrmResult::BigEndian;
    }
    // Set only after the checks above pass, so a refused header leaves the previous count. The
    // sign is not checked here; ReadElements answers a negative count with BadSize.
    m_nHeaderElementCount = ZrmBytes::GetInt32(bytes + 20);
    return ZrmResult::Done;
}

// ---------------------------------------------------------------- element list

template <typename Element> std::int32_t CZrmElementFile<Element>::IndexOf(std::string_view name) const
{
    // The argument gets the same form as the stored names, once before the loop. With duplicate
    // names the lowest index wins, and the -1 for no match is refused by ElementAt and
    // RemoveElementAt, so FindTable then gives null.
    const std::string wanted = ZrmElementName(name);
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i]->GetName() == wanted)
            return static_cast<std::int32_t>(i);
    return -1;
}

// IndexOf is defined only in this source file and the header declares these instantiations extern,
// so a further element type needs its own line here to link.
template class CZrmElementFile<CZrmAttributeTable>;
template class CZrmElementFile<CZrmSpatialLayer>;

// ---------------------------------------------------------------- attribute file

CZrmAttributeFile::CZrmAttributeFile() : CZrmElementFile(ATTRIBUTE_MAGIC) {}

std::vector<std::uint64_t> CZrmAttributeFile::GetEditMarks() const
{
    std::vector<std::uint64_t> marks;
    marks.reserve(m_elements.size());
    for (const auto& table : m_elements)
        marks.push_back(table->GetEditMark());
    return marks;
}

ZrmResult CZrmAttributeFile::WriteHeader(bool rewrite)
{
    // Records the number of tables at the time of the call; when tables are added or removed
    // later, the header has to be written again with rewrite set.
    return WriteFileHeader(GetTableCount(), rewrite);
}

ZrmResult CZrmAttributeFile::WriteAll()
{
    if (!m_stream.IsOpen())
        return ZrmResult::NoStream;
    for (const auto& table : m_elements) {
        // Must come before WriteHeader, which writes the data size ahead of the fields and records
        // it covers.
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

ZrmResult CZrmAttributeFile::ReadAll()
{
    // Has to be empty at the start: after the pass, an empty text tells that the failure came
    // before any table body was read.
    m_strReadProblem.clear();
    m_nTablesReadWhole = 0;
    const ZrmResult result = ReadElements([this](CZrmAttributeTable& table, const ZrmElementHeader& header) {
        std::string why;
        ZrmResult read = table.ReadFields(m_stream, &why);
        if (read == ZrmResult::Done) {
            read = table.ReadRecords(m_stream, header);
            if (read == ZrmResult::Short)
                why = "파일이 머리부의 레코드 " + std::to_string(header.m_nRecordCount) + "개를 다 담기 전에 끝납니다";
            else if (read == ZrmResult::BadSize)
                why = "레코드 수 " + std::to_string(header.m_nRecordCount) + "이(가) 음수입니다";
            else if (read == ZrmResult::NoMemory)
                why = "필드가 없는 테이블에 레코드가 있거나 메모리가 모자랍니다";
        }
        if (read != ZrmResult::Done)
            m_strReadProblem = "테이블 " + table.GetName() + ": " + why;
        else
            ++m_nTablesReadWhole;
        return read;
    });
    // No table is appended until its header has been read, so the failing one is the count plus
    // one: with two tables in the list, a cut third header is reported as table 3.
    if (result != ZrmResult::Done && m_strReadProblem.empty())
        m_strReadProblem = HeaderElementCount() < 0
                               ? "테이블 수 " + std::to_string(HeaderElementCount()) + "이(가) 음수입니다"
                               : "테이블 " + std::to_string(GetTableCount() + 1) + "의 머리부가 파일에 다 없습니다";
    return result;
}

// ---------------------------------------------------------------- spatial file

CZrmSpatialFile::CZrmSpatialFile() : CZrmElementFile(SPATIAL_MAGIC) {}

// Returns the first refusal and marks the stream failed. HasFailed is asked before MarkFailed,
// otherwise the dimension message would never appear.
ZrmResult CZrmSpatialFile::CheckLayers()
{
    for (const auto& layer : m_elements) {
        const ZrmResult result = layer->CheckWritable();
        if (result == ZrmResult::Done)
            continue;
        // One message per refused write, however many steps the caller still tries.
        if (result == ZrmResult::BadDimension && !m_stream.HasFailed())
            ShowError(ZrmDimensionMessage(layer->GetDimension()));
        m_stream.MarkFailed();
        return result;
    }
    return ZrmResult::Done;
}

ZrmResult CZrmSpatialFile::WriteHeader(bool rewrite)
{
    // Tested before CheckLayers, so that without an open stream no message is shown and no failure
    // marked.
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
    // Goes through the whole list before the first byte is written; checking inside the loop below
    // would leave earlier layers in the file when a later one is refused.
    const ZrmResult check = CheckLayers();
    if (check != ZrmResult::Done)
        return check;
    for (const auto& layer : m_elements) {
        layer->ComputeDataSize();
        // The order of the parts must match the one ReadAll reads them in, since the reader moves
        // straight from one part to the next.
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

namespace {

// What a result of the reading says of the file, in the operator's words.
std::string ReadFault(ZrmResult result)
{
    // The texts are sentence endings, joined after the place where reading stopped.
    switch (result) {
    case ZrmResult::Short:
        return "파일이 끝납니다";
    case ZrmResult::BadSize:
        return "크기나 개수가 올바르지 않습니다";
    case ZrmResult::BadKind:
        return "도형 종류가 올바르지 않습니다";
    case ZrmResult::KindNotInMask:
        return "레이어가 담지 않는 종류의 도형입니다";
    case ZrmResult::BadDimension:
        return "2차원이 아닙니다";
    case ZrmResult::NoMemory:
        return "메모리가 모자랍니다";
    default:
        return "읽을 수 없습니다";
    }
}

// Groups the digits from the right, so an insertion never shifts the positions still to come:
// 1234567 becomes 1234,567 and then 1,234,567. The test is at > 3, not >=, so 123 gets no leading
// comma.
std::string Bytes(std::uint64_t count)
{
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits + "바이트";
}

} // namespace

std::int64_t CZrmSpatialFile::GetRecordsPassed() const
{
    std::int64_t nPassed = 0;
    for (const auto& layer : m_elements)
        nPassed += layer->GetRecordsPassed();
    return nPassed;
}

ZrmResult CZrmSpatialFile::ReadAll()
{
    m_strReadProblem.clear();
    const ZrmResult result = ReadElements([this](CZrmSpatialLayer& layer, const ZrmElementHeader& header) {
        // Where in the layer the reading is, for the problem of a layer that ends in it.
        std::string part = "머리부";
        ZrmResult result = layer.ReadMetadata(m_stream);
        if (result == ZrmResult::BadDimension)
            ShowError(ZrmDimensionMessage(layer.GetDimension()));
        if (result == ZrmResult::Done) {
            part = "표현";
            result = layer.ReadRepresents(m_stream);
        }
        if (result == ZrmResult::Done) {
            part = "참조 이름";
            result = layer.ReadReferenceNames(m_stream);
        }
        if (result == ZrmResult::Done) {
            result = layer.ReadRecords(m_stream, header);
            // Set after the read, unlike the parts before, because only then is the number of
            // records passed known: with 41 passed, the message names record 42.
            part = "레코드 " + std::to_string(layer.GetRecordsPassed() + 1) + "(머리부의 " +
                   std::to_string(header.m_nRecordCount) + "개 중)";
        }
        if (result != ZrmResult::Done)
            m_strReadProblem = "레이어 " + layer.GetName() + "의 " + part + "에서 " + ReadFault(result);
        return result;
    });
    // Still empty when the count was negative or a layer header failed, as the body reader above
    // sets a text for each failure of its own.
    if (result != ZrmResult::Done && m_strReadProblem.empty())
        m_strReadProblem =
            HeaderElementCount() < 0
                ? "레이어 수 " + std::to_string(HeaderElementCount()) + "이(가) 음수입니다"
                : "레이어 " + std::to_string(GetLayerCount() + 1) + "번째의 머리부에서 " + ReadFault(result);
    // Where the file stands: a cut file ends where it was cut.
    if (result != ZrmResult::Done)
        m_strReadProblem += " (파일 " + Bytes(m_stream.Size()) + " 중 " +
                            Bytes(static_cast<std::uint64_t>(std::max<std::int64_t>(m_stream.Tell(), 0))) +
                            "째까지 읽음)";
    return result;
}
