#pragma once
// The two files of a binary ZRM map: the spatial file (.zrb, magic "ZRM_BINARY_S")
// holding layers and the attribute file (.zrn, magic "ZRM_BINARY_A") holding
// tables. Each is a 44-byte header followed by its elements, written and read in
// one sequential pass.
#include "FileIO/ZRM/ZrmAttributeTable.h"
#include "FileIO/ZRM/ZrmBinaryStream.h"
#include "FileIO/ZRM/ZrmSpatialLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t ZRM_FILE_HEADER_SIZE = 44;
constexpr std::int16_t ZRM_MODE_READ = 0;
constexpr std::int16_t ZRM_MODE_WRITE = 1;

// What both files share: the mode, the open stream and the file header.
class CZrmBinaryFile
{
public:
    CZrmBinaryFile(const CZrmBinaryFile&) = delete;
    CZrmBinaryFile& operator=(const CZrmBinaryFile&) = delete;

    // Sets the mode of the next Open (ZRM_MODE_READ or ZRM_MODE_WRITE); the previous mode.
    std::int16_t SetMode(std::int16_t mode);
    // Opens the path for reading, or in write mode for writing (beside the path
    // until the stream is closed). Done, or NoStream when the file does not open.
    ZrmResult Open(const std::string& path);
    // Closes the stream: Done; NoStream when none is open; PartWritten when a
    // written file could not be finished (the previous file is then kept).
    ZrmResult CloseStream();
    const std::string& GetPath() const { return m_strPath; }
    // The open stream, for writers that write element by element.
    CZrmBinaryStream& GetStream() { return m_stream; }

protected:
    explicit CZrmBinaryFile(const char* magic) : m_szMagic(magic) {}
    ~CZrmBinaryFile() = default;
    void ResetBinary();
    // Writes the file header with the element count; rewrite works as for elements.
    ZrmResult WriteFileHeader(std::int32_t elementCount, bool rewrite);
    // Reads and checks the header from the start of the stream; the version
    // message is the one of this file kind.
    ZrmResult ReadFileHeader(const char* versionMessage);
    // Element count of the header last read.
    std::int32_t HeaderElementCount() const { return m_nHeaderElementCount; }

    CZrmBinaryStream m_stream;

private:
    const char* m_szMagic;
    std::int16_t m_nMode = ZRM_MODE_READ;
    std::string m_strPath;
    std::int64_t m_nHeaderPosition = 0;
    std::int32_t m_nHeaderElementCount = 0;
};

class CZrmAttributeFile : public CZrmBinaryFile
{
public:
    CZrmAttributeFile();
    ~CZrmAttributeFile();

    // Empty file, mode read; an open stream is left alone.
    void Init();
    // Drops every table, closes the stream, then Init.
    void Clear();

    // Appends a table with the id and the name (cut to 127 CP949 bytes, upper-cased).
    // Table pointers stay valid until that table is removed.
    CZrmAttributeTable* AddTable(std::string_view name, std::int32_t id);
    CZrmAttributeTable* GetTable(std::int32_t index);
    // The first table with the name, compared upper-cased.
    CZrmAttributeTable* FindTable(std::string_view name);
    bool RemoveTableAt(std::int32_t index);
    bool RemoveTable(std::string_view name);
    std::int32_t GetTableCount() const { return static_cast<std::int32_t>(m_tables.size()); }

    ZrmResult WriteHeader(bool rewrite);
    // Writes every table: header (with its data size brought up to date), fields, records.
    ZrmResult WriteAll();
    ZrmResult ReadHeader();
    // Appends the tables the header announced. On failure the tables read so far
    // stay, the failing one partly filled.
    ZrmResult ReadAll();

private:
    std::vector<std::unique_ptr<CZrmAttributeTable>> m_tables;
};

class CZrmSpatialFile : public CZrmBinaryFile
{
public:
    CZrmSpatialFile();
    ~CZrmSpatialFile();

    void Init();
    void Clear();

    // Appends a layer (dimension 2) with the id and the name.
    CZrmSpatialLayer* AddLayer(std::string_view name, std::int32_t id);
    CZrmSpatialLayer* GetLayer(std::int32_t index);
    CZrmSpatialLayer* FindLayer(std::string_view name);
    bool RemoveLayerAt(std::int32_t index);
    bool RemoveLayer(std::string_view name);
    std::int32_t GetLayerCount() const { return static_cast<std::int32_t>(m_layers.size()); }

    // The header is written only when every layer can be written (2D, records the
    // reader accepts); otherwise nothing is written and the refusal is returned.
    ZrmResult WriteHeader(bool rewrite);
    // Writes every layer: header (with its data size brought up to date), metadata,
    // representations, reference names, records. Refused before writing anything as
    // WriteHeader is.
    ZrmResult WriteAll();
    ZrmResult ReadHeader();
    ZrmResult ReadAll();

private:
    // The first refusal among the layers; shows the dimension message for BadDimension.
    ZrmResult CheckLayers();

    std::vector<std::unique_ptr<CZrmSpatialLayer>> m_layers;
};
