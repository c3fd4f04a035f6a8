#pragma once
// The exchange object that reads a DXF or DWG drawing into a fresh data set: drawing
// layers become system layers of the data set's first layer group, named blocks
// become symbols, and the entities of model space and then paper space become the
// program's entities (types 1 to 8), in world coordinates (entities drawn in their own
// plane are placed by their extrusion direction). Curves the data model cannot hold
// exactly are stroked within the chord tolerance. DXF is read by the program's own group reader
// (CMXDxfReader); DWG through GDAL's CAD driver, where that driver can read the file.
//
// One object serves one import: OpenDrawing, ReadLayers, ReadBlocks, ReadEntities.
// Everything is written into the data set given, which the caller merges and
// discards (MXCadImport.h); a failure therefore never touches the caller's map.
#include "FileIO/CAD/MXCadImport.h"
#include "FileIO/CAD/MXCadShape.h"
#include "FileIO/CAD/MXDxfReader.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CMXEntity;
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
    // Every block becomes a symbol of what it draws; a block placed inside a block is
    // drawn into the outer block's symbol (the data model keeps no symbols of symbols).
    bool ReadBlocks(CMXVectorEngine* dataSet);
    // False when the drawing's structure is damaged; GetLastError says where.
    bool ReadEntities(CMXVectorEngine* dataSet);
    const std::string& GetLastError() const { return m_strError; }
    bool IsDwg() const { return m_bDwg; }

    // What the import left out, for the operator: the entity kinds it does not import
    // with their counts ("MTEXT 3개, DIMENSION 2개는 가져오지 않았습니다."), the records
    // refused for a damaged value (which line, what was wrong) and blocks placed in
    // themselves. Empty when everything came in.
    std::string GetOmissionReport() const;
    const std::map<std::string, int>& GetNotImported() const { return m_notImported; }
    int GetDamagedCount() const { return m_nDamaged; }

    // The drawing import's colour of an AutoCAD colour index (red for a layer that is off).
    static std::uint32_t ColorFromIndex(int nIndex);
    static double RadiansToDegrees(double dValue);
    static double DegreesToRadians(double dValue);

    // The data set's entity count after ReadEntities.
    int m_nEntityCount = 0;
    // The shapes all blocks together may gather from the blocks placed in them.
    std::size_t m_nMaxExpandedShapes = MX_CAD_MAX_EXPANDED_SHAPES;

private:
    // A block of the drawing, converted once into shapes in its own coordinates.
    struct Block
    {
        const MXDxfBlock* source = nullptr;
        CMXVertex base{0.0, 0.0, 0.0};
        std::vector<MXCadShape> shapes;
        // Kinds left out, by this block and the blocks placed in it.
        std::map<std::string, int> notImported;
        std::vector<Block*> nested;
        CMXSymbol* symbol = nullptr;
        bool bConverted = false;
        bool bConverting = false;
        bool bCounted = false;
    };

    bool ConvertEntity(const MXDxfEntity& entity, CMXDxfShapeBuilder& builder, CMXVectorEngine* dataSet);
    void ConvertBlockEntity(const MXDxfEntity& entity, Block& block, CMXDxfShapeBuilder& builder, int nDepth);
    void ConvertBlock(Block& block, int nDepth);
    Block* FindBlock(const std::string& name);
    // A model-space INSERT: a placed symbol, or the block's drawing itself where a
    // placed symbol cannot show it (mirrored, tilted, turned by a fraction of a degree
    // that would move its far end).
    void PlaceInsert(const MXDxfEntity& entity, CMXVectorEngine* dataSet);
    // An INSERT with columns (group 70) and rows (group 71): one placement per cell.
    void PlaceArrayInsert(const MXDxfEntity& entity, CMXVectorEngine* dataSet);
    // Hands `place` each cell of an INSERT as a plain insert, row by row, the cells
    // spaced by groups 44 and 45 along the insert's turned axes, until `place` returns
    // false; an INSERT of one cell is its only cell. Of an array of more cells than are
    // placed only the first is handed, and a note from `where` says how many were left out.
    void ForEachArrayCell(const MXDxfEntity& entity, const std::string& where,
                          const std::function<bool(const MXDxfEntity&)>& place);
    // The entity of a shape (texts with their style); null when it shows nothing.
    std::unique_ptr<CMXEntity> MakeEntity(const MXCadShape& shape, CMXVectorEngine* dataSet);
    void AddToLayer(std::unique_ptr<CMXEntity> entity, CMXSystemLayer& layer, CMXVectorEngine* dataSet);
    // The text style of font "굴림" with the size, made when there is none.
    CMXTextStyle* TextStyleFor(double dHeight, double dWidth, CMXVectorEngine* dataSet);
    // The system layer of the drawing layer; one is made for a layer the table lacks.
    CMXSystemLayer* LayerFor(const std::string& name, CMXVectorEngine* dataSet);
    CMXSystemLayer* AddLayer(const std::string& name, int nColorIndex, CMXVectorEngine* dataSet);
    void NoteDamaged(const std::string& what);
    // Counts the kinds a used block leaves out, once per block.
    void CountBlockOmissions(Block& block);

    std::unique_ptr<CMXDxfReader> m_pReader;
    // A DWG drawing as GDAL gives it, in the reader's records.
    std::vector<MXDxfLayerEntry> m_dwgLayers;
    std::vector<MXDxfEntity> m_dwgEntities;
    bool m_bDwg = false;
    std::string m_strError;
    int m_nDecimalPlaces = 5;

    std::map<std::string, Block> m_blocks; // by symbol name (a leading '*' dropped)
    std::map<std::string, int> m_notImported;
    std::vector<std::string> m_damaged; // the first few, described
    int m_nDamaged = 0;
    std::vector<std::string> m_notes;
    // Shapes copied into blocks from the blocks placed in them, over all blocks: nesting
    // multiplies, so the whole tree has one limit besides each block's.
    std::size_t m_nExpandedShapes = 0;
    bool m_bExpansionCut = false;

    // Look-ups by name and size, so that each entity costs the same however large the
    // drawing's tables are.
    std::unordered_map<std::string, CMXSystemLayer*> m_layersByName; // lower-case names
    struct SizeHash
    {
        std::size_t operator()(const std::pair<double, double>& size) const;
    };
    std::unordered_map<std::pair<double, double>, CMXTextStyle*, SizeHash> m_stylesBySize;
    std::unordered_set<std::string> m_styleNames; // lower-case
};

// The name with A-Z lowered, as the data set compares names.
std::string MXLowerAscii(std::string text);
