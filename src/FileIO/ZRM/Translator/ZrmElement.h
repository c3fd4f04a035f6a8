#pragma once
// The head that an attribute table and a spatial layer share: id, name, data size
// and record count, stored in binary files as the 140-byte element header.
#include "FileIO/ZRM/Translator/ZrmBinaryStream.h"

#include <cstdint>
#include <string>

constexpr std::size_t ZRM_ELEMENT_HEADER_SIZE = 140;

// An element header as read from a file.
struct ZrmElementHeader
{
    std::int32_t m_nId = 0;
    std::string m_strName;
    std::int32_t m_nDataSize = 0;
    std::int32_t m_nRecordCount = 0;
};

// Reads one 140-byte element header: Done, NoStream or Short.
ZrmResult ZrmReadElementHeader(CZrmBinaryStream& stream, ZrmElementHeader& header);

class CZrmElement
{
public:
    std::int32_t GetId() const { return m_nId; }
    // The upper-cased name.
    const std::string& GetName() const { return m_strName; }
    // Byte size of the element's records in a binary file, as last brought up to date.
    std::int32_t GetDataSize() const { return m_nDataSize; }

protected:
    CZrmElement() = default;
    void SetHead(std::int32_t id, std::string_view name);
    void ResetHead();
    // Writes the element header. Without rewrite the position is remembered first;
    // with rewrite the header goes back to that position and the stream then moves
    // on to its end.
    ZrmResult WriteElementHeader(CZrmBinaryStream& stream, bool rewrite, std::int32_t recordCount);
    void SetDataSize(std::int64_t size);

private:
    std::int32_t m_nId = 0;
    std::string m_strName;
    std::int32_t m_nDataSize = 0;
    std::int64_t m_nHeaderPosition = 0;
};

// Writes a header at `position` (rewrite) or remembers the current position in it
// (first write); shared by the file, element and layer metadata headers.
ZrmResult ZrmWriteAt(CZrmBinaryStream& stream, bool rewrite, std::int64_t& position, const std::uint8_t* bytes,
                     std::size_t size);
