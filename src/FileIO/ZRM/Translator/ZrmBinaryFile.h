#pragma once
// The two files of a binary ZRM map: the spatial file (.zrb, magic "ZRM_BINARY_S")
// holding layers and the attribute file (.zrn, magic "ZRM_BINARY_A") holding
// tables. Each is a 44-byte header followed by its elements, written and read in
// one sequential pass.
#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "FileIO/ZRM/Translator/ZrmBinaryStream.h"
#include "FileIO/ZRM/Translator/ZrmSpatialLayer.h"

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

// The element list of a file (tables or layers) in creation order. Element
// pointers stay valid until that element is removed.
template <typename Element> class CZrmElementFile : public CZrmBinaryFile
{
protected:
    explicit CZrmElementFile(const char* magic) : CZrmBinaryFile(magic) {}
    ~CZrmElementFile() { ClearElements(); }

    void InitElements()
    {
        m_elements.clear();
        ResetBinary();
    }
    void ClearElements()
    {
        m_elements.clear();
        CloseStream();
        ResetBinary();
    }
    // Appends an element with the id and the name (cut to 127 CP949 bytes, upper-cased).
    Element* AddElement(std::string_view name, std::int32_t id)
    {
        auto element = std::make_unique<Element>();
        element->SetHead(id, name);
        m_elements.push_back(std::move(element));
        return m_elements.back().get();
    }
    Element* ElementAt(std::int32_t index) const
    {
        return IsIndex(index) ? m_elements[static_cast<std::size_t>(index)].get() : nullptr;
    }
    // Index of the first element with the name, compared upper-cased; -1 when none has it.
    std::int32_t IndexOf(std::string_view name) const;
    bool RemoveElementAt(std::int32_t index)
    {
        if (!IsIndex(index))
            return false;
        m_elements.erase(m_elements.begin() + index);
        return true;
    }
    std::int32_t ElementCount() const { return static_cast<std::int32_t>(m_elements.size()); }
    // Reads the elements the header announced: each element header, a new element,
    // then its body. The first failure ends the pass; what was read stays.
    template <typename ReadBody> ZrmResult ReadElements(ReadBody readBody)
    {
        if (!m_stream.IsOpen())
            return ZrmResult::NoStream;
        if (HeaderElementCount() < 0)
            return ZrmResult::BadSize;
        for (std::int32_t i = 0; i < HeaderElementCount(); ++i) {
            ZrmElementHeader header;
            ZrmResult result = ZrmReadElementHeader(m_stream, header);
            if (result == ZrmResult::Done)
                result = readBody(*AddElement(header.m_strName, header.m_nId), header);
            if (result != ZrmResult::Done)
                return result;
        }
        return ZrmResult::Done;
    }

    std::vector<std::unique_ptr<Element>> m_elements;

private:
    bool IsIndex(std::int32_t index) const { return index >= 0 && static_cast<std::size_t>(index) < m_elements.size(); }
};

class CZrmAttributeFile : public CZrmElementFile<CZrmAttributeTable>
{
public:
    CZrmAttributeFile();

    // Empty file, mode read; an open stream is left alone.
    void Init() { InitElements(); }
    // Drops every table, closes the stream, then Init.
    void Clear() { ClearElements(); }

    CZrmAttributeTable* AddTable(std::string_view name, std::int32_t id) { return AddElement(name, id); }
    CZrmAttributeTable* GetTable(std::int32_t index) const { return ElementAt(index); }
    CZrmAttributeTable* FindTable(std::string_view name) const { return ElementAt(IndexOf(name)); }
    bool RemoveTableAt(std::int32_t index) { return RemoveElementAt(index); }
    bool RemoveTable(std::string_view name) { return RemoveElementAt(IndexOf(name)); }
    std::int32_t GetTableCount() const { return ElementCount(); }
    // The edit mark of every table, in order: marks that are what they were name the same
    // tables, unchanged since.
    std::vector<std::uint64_t> GetEditMarks() const;

    ZrmResult WriteHeader(bool rewrite);
    // Writes every table: header (with its data size brought up to date), fields, records.
    ZrmResult WriteAll();
    ZrmResult ReadHeader();
    // Appends the tables the header announced. On failure the tables read so far
    // stay, the failing one partly filled, and GetReadProblem says which and why.
    ZrmResult ReadAll();
    const std::string& GetReadProblem() const { return m_strReadProblem; }
    // How many of the tables the last ReadAll appended were read whole (the first ones).
    std::int32_t GetTablesReadWhole() const { return m_nTablesReadWhole; }

private:
    std::string m_strReadProblem;
    std::int32_t m_nTablesReadWhole = 0;
};

class CZrmSpatialFile : public CZrmElementFile<CZrmSpatialLayer>
{
public:
    CZrmSpatialFile();

    void Init() { InitElements(); }
    void Clear() { ClearElements(); }

    // Appends a layer (dimension 2) with the id and the name.
    CZrmSpatialLayer* AddLayer(std::string_view name, std::int32_t id) { return AddElement(name, id); }
    CZrmSpatialLayer* GetLayer(std::int32_t index) const { return ElementAt(index); }
    CZrmSpatialLayer* FindLayer(std::string_view name) const { return ElementAt(IndexOf(name)); }
    bool RemoveLayerAt(std::int32_t index) { return RemoveElementAt(index); }
    bool RemoveLayer(std::string_view name) { return RemoveElementAt(IndexOf(name)); }
    std::int32_t GetLayerCount() const { return ElementCount(); }

    // The header is written only when every layer can be written (2D, records the
    // reader accepts); otherwise nothing is written and the refusal is returned.
    ZrmResult WriteHeader(bool rewrite);
    // Writes every layer: header (with its data size brought up to date), metadata,
    // representations, reference names, records. Refused before writing anything as
    // WriteHeader is.
    ZrmResult WriteAll();
    ZrmResult ReadHeader();
    // Appends the layers the header announced. On failure the layers read so far stay,
    // the failing one with the records read whole before the failure, and GetReadProblem
    // says where the reading ended (the layer, its record, the place in the file) and why.
    ZrmResult ReadAll();
    const std::string& GetReadProblem() const { return m_strReadProblem; }
    // Records of the file the last ReadAll went through, in all its layers.
    std::int64_t GetRecordsPassed() const;

private:
    // The first refusal among the layers; shows the dimension message for BadDimension.
    ZrmResult CheckLayers();

    std::string m_strReadProblem;
};

extern template class CZrmElementFile<CZrmAttributeTable>;
extern template class CZrmElementFile<CZrmSpatialLayer>;
