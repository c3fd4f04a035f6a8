#pragma once
// The exchange object that reads a DXF or DWG drawing into a fresh data set: drawing
// layers become system layers of the data set's first layer group, named blocks
// become symbols, and the entities of model space and then paper space become the
// program's entities (types 1 to 8). DXF is read by the program's own group reader
// (CMXDxfReader); DWG through GDAL's CAD driver, where that driver can read the file.
//
// One object serves one import: OpenDrawing, ReadLayers, ReadBlocks, ReadEntities.
// Everything is written into the data set given, which the caller merges and
// discards (MXCadImport.h); a failure therefore never touches the caller's map.
#include "FileIO/CAD/MXDxfReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CMXEntity;
class CMXLine;
class CMXSymbol;
class CMXSystemLayer;
class CMXTextStyle;
class CMXVectorEngine;

// The entity count from which no progress is shown: the progress range is 16-bit.
constexpr int MX_CAD_PROGRESS_LIMIT = 32768;

class CMXImportExportCAD
{
public:
    CMXImportExportCAD();
    ~CMXImportExportCAD();
    CMXImportExportCAD(const CMXImportExportCAD&) = delete;
    CMXImportExportCAD& operator=(const CMXImportExportCAD&) = delete;

    // Reads the drawing: "dwg" as the path's last three characters (any case) selects
    // DWG, anything else DXF. False with "파일 읽기 오류 [<why>]" in the error text.
    bool OpenDrawing(const std::string& path, std::string& error);
    bool ReadLayers(CMXVectorEngine* dataSet);
    bool ReadBlocks(CMXVectorEngine* dataSet);
    // False when an entity's values are damaged; GetLastError says where.
    bool ReadEntities(CMXVectorEngine* dataSet);
    const std::string& GetLastError() const { return m_strError; }
    bool IsDwg() const { return m_bDwg; }

    // The drawing import's colour of an AutoCAD colour index (red for a layer that is off).
    static std::uint32_t ColorFromIndex(int nIndex);
    static double RadiansToDegrees(double dValue);
    static double DegreesToRadians(double dValue);

    // The data set's entity count after ReadEntities.
    int m_nEntityCount = 0;

private:
    bool ConvertEntity(const MXDxfEntity& entity, CMXVectorEngine* dataSet);
    bool ConvertBlockEntity(const MXDxfEntity& entity, CMXSymbol* symbol, CMXVectorEngine* dataSet);
    // The parts both conversions share; null when the record makes nothing.
    CMXEntity* MakeSimpleEntity(const MXDxfEntity& entity, bool bInBlock, CMXVectorEngine* dataSet);
    CMXEntity* MakeText(const MXDxfEntity& entity, CMXVectorEngine* dataSet);
    // POLYLINE, VERTEX and SEQEND; the finished line, or null.
    CMXLine* TakePolylineRecord(const MXDxfEntity& entity, bool bInBlock);
    CMXLine* MakeLwPolyline(const MXDxfEntity& entity, bool bInBlock);
    CMXLine* MakeSpline(const MXDxfEntity& entity);
    // The text style of font "굴림" with the size, made when there is none.
    CMXTextStyle* TextStyleFor(double dHeight, double dWidth, CMXVectorEngine* dataSet);
    // The system layer of the drawing layer; one is made for a layer the table lacks.
    CMXSystemLayer* LayerFor(const std::string& name, CMXVectorEngine* dataSet);
    CMXSystemLayer* AddLayer(const std::string& name, int nColorIndex, CMXVectorEngine* dataSet);
    CMXSymbol* FindSymbol(const std::string& name) const;

    std::unique_ptr<CMXDxfReader> m_pReader;
    // A DWG drawing as GDAL gives it, in the reader's records.
    std::vector<MXDxfLayerEntry> m_dwgLayers;
    std::vector<MXDxfEntity> m_dwgEntities;
    bool m_bDwg = false;
    std::string m_strError;

    // The line between a POLYLINE and its SEQEND.
    std::unique_ptr<CMXLine> m_pPendingLine;
    bool m_bPendingClosed = false;
    int m_nDecimalPlaces = 5;

    // Look-ups by name and size, so that each entity costs the same however large the
    // drawing's tables are.
    std::unordered_map<std::string, CMXSystemLayer*> m_layersByName; // lower-case names
    std::unordered_map<std::string, CMXSymbol*> m_symbolsByName;     // exact names
    struct SizeHash
    {
        std::size_t operator()(const std::pair<double, double>& size) const;
    };
    std::unordered_map<std::pair<double, double>, CMXTextStyle*, SizeHash> m_stylesBySize;
    std::unordered_set<std::string> m_styleNames; // lower-case
};

// The name with A-Z lowered, as the data set compares names.
std::string MXLowerAscii(std::string text);
