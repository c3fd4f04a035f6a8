#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"

#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Platform/Prompt.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char ATTRIBUTE_MAGIC[] = "ZRM_BINARY_A";
constexpr char SPATIAL_MAGIC[] = "ZRM_BINARY_S";
constexpr std::size_t MAGIC_SIZE = 12;
constexpr std::int32_t VERSION = 1;
constexpr std::int32_t BYTE_ORDER_MARK = 1;

void ShowError(const std::string& text)
{
    MXMessageBox(text, "ERROR", MXPromptIcon::Error);
}

} // namespace

std::int16_t CZrmBinaryFile::SetMode(std::int16_t mode)
{
    const std::int16_t previous = m_nMode;
    m_nMode = mode;
    return previous;
}

ZrmResult CZrmBinaryFile::Open(const std::string& path)
{
    m_stream.Close();
    m_strPath = path;
    const bool open = m_nMode == ZRM_MODE_WRITE ? m_stream.OpenForWriting(path) : m_stream.OpenForReading(path);
    return open ? ZrmResult::Done : ZrmResult::NoStream;
}

ZrmResult CZrmBinaryFile::CloseStream()
{
    if (!m_stream.IsOpen())
        return ZrmResult::NoStream;
    return m_stream.Close() ? ZrmResult::Done : ZrmResult::PartWritten;
}

void CZrmBinaryFile::ResetBinary()
{
    m_nMode = ZRM_MODE_READ;
    m_strPath.clear();
    m_nHeaderPosition = 0;
    m_nHeaderElementCount = 0;
}

ZrmResult CZrmBinaryFile::WriteFileHeader(std::int32_t elementCount, bool rewrite)
{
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
    if (ZrmBytes::GetInt32(bytes + 16) != BYTE_ORDER_MARK) {
        ShowError("this translator do not support BIG_ENDIAN !!!");
        return ZrmResult::BigEndian;
    }
    m_nHeaderElementCount = ZrmBytes::GetInt32(bytes + 20);
    return ZrmResult::Done;
}

// ---------------------------------------------------------------- element list

template <typename Element> std::int32_t CZrmElementFile<Element>::IndexOf(std::string_view name) const
{
    const std::string wanted = ZrmElementName(name);
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i]->GetName() == wanted)
            return static_cast<std::int32_t>(i);
    return -1;
}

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
    return WriteFileHeader(GetTableCount(), rewrite);
}

ZrmResult CZrmAttributeFile::WriteAll()
{
    if (!m_stream.IsOpen())
        return ZrmResult::NoStream;
    for (const auto& table : m_elements) {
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
    if (result != ZrmResult::Done && m_strReadProblem.empty())
        m_strReadProblem = HeaderElementCount() < 0
                               ? "테이블 수 " + std::to_string(HeaderElementCount()) + "이(가) 음수입니다"
                               : "테이블 " + std::to_string(GetTableCount() + 1) + "의 머리부가 파일에 다 없습니다";
    return result;
}

// ---------------------------------------------------------------- spatial file

CZrmSpatialFile::CZrmSpatialFile() : CZrmElementFile(SPATIAL_MAGIC) {}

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
    const ZrmResult check = CheckLayers();
    if (check != ZrmResult::Done)
        return check;
    for (const auto& layer : m_elements) {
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
    return ReadElements([this](CZrmSpatialLayer& layer, const ZrmElementHeader& header) {
        ZrmResult result = layer.ReadMetadata(m_stream);
        if (result == ZrmResult::BadDimension)
            ShowError(ZrmDimensionMessage(layer.GetDimension()));
        if (result == ZrmResult::Done)
            result = layer.ReadRepresents(m_stream);
        if (result == ZrmResult::Done)
            result = layer.ReadReferenceNames(m_stream);
        if (result == ZrmResult::Done)
            result = layer.ReadRecords(m_stream, header);
        return result;
    });
}
