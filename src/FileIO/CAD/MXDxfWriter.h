#pragma once
// Writes one data set as an ASCII DXF file of release 12 ("AC1009"): header, line
// type, layer and style tables, one block per symbol, and the entities layer by
// layer. Every line ends with a single LF; names and texts are written in CP949, as the
// header's $DWGCODEPAGE (ANSI_949) says.
//
// The file is written beside the target and renamed over it only when every write
// succeeded, so a failed export leaves the previous file as it was. The data set is
// only read: names are cleaned (blanks to '_') in the written copies, never in the
// layers and symbols themselves.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMXArc;
class CMXCircle;
class CMXEllipse;
class CMXEntity;
class CMXLayerNameTable;
class CMXLine;
class CMXPoint;
class CMXPolygon;
class CMXReplacingFile;
class CMXSymbol;
class CMXSymbolEntity;
class CMXSystemLayer;
class CMXText;
class CMXVectorEngine;
class CMXVertex;
class CMXVertexList;

class CMXDxfWriter
{
public:
    CMXDxfWriter();
    ~CMXDxfWriter();
    CMXDxfWriter(const CMXDxfWriter&) = delete;
    CMXDxfWriter& operator=(const CMXDxfWriter&) = delete;

    // Writes the whole file: MX_RESULT_SUCCESS, or MX_RESULT_FAILURE when the file
    // cannot be created or any write fails (the target is then untouched).
    int Write(const std::string& path);
    // What a DXF file leaves out of the data set, one line each with how many: lines of
    // user line styles, placements of missing symbols, records without geometry. Empty
    // when the file holds everything.
    static std::vector<std::string> ExportLosses(const CMXVectorEngine& dataSet);

    // The data set to write and the optional layer-name table (null: none); set by the
    // caller, not owned.
    const CMXVectorEngine* m_pVectorEngine = nullptr;
    const CMXLayerNameTable* m_pLayerNameTable = nullptr;

private:
    int CreateOutputFile(const std::string& path);
    int WriteHeader();
    int WriteTables();
    int WriteLineTypeTable();
    int WriteLayerTable();
    int WriteStyleTable();
    int WriteBlocks();
    int WriteEntities();
    int CloseOutputFile();

    void WriteEntity(const CMXEntity& entity);
    void WriteLayerGroup();
    void WritePoint(const CMXPoint& point);
    void WriteLine(const CMXLine& line);
    void WritePolygon(const CMXPolygon& polygon);
    void WriteInsert(const CMXSymbolEntity& insert);
    void WriteText(const CMXText& text);
    void WriteCircle(const CMXCircle& circle);
    void WriteEllipse(const CMXEllipse& ellipse);
    void WriteArc(const CMXArc& arc);

    // A POLYLINE of the vertices; the flag line follows every vertex when not empty.
    void WritePolyline(const CMXVertex* vertices, int nCount, std::string_view vertexFlag);
    void WriteVertexList(const CMXVertexList& vertices, std::string_view vertexFlag);
    void WriteCoordinates(const CMXVertex& vertex);
    void Put(std::string_view text);
    // The code line and the value line of a group.
    void Group(std::string_view code, std::string_view value);

    // The name of the symbol whose block is being written (cleaned, CP949).
    std::string m_strCurrentSymbol;
    // The layer name written into the entities outside blocks (cleaned, CP949).
    std::string m_pszLayerName;
    std::unique_ptr<CMXReplacingFile> m_pFile;
    bool m_bInBlock = false;
    int m_nDecimalPlaces = 5;
    // Entities written so far, for the looks at the operator's Cancel.
    std::uint32_t m_nWritten = 0;
};

// A name as the DXF file carries it: CP949, with blanks, CR and LF replaced by '_'.
std::string MXDxfName(std::string_view utf8);
