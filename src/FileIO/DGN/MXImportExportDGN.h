#pragma once
// Moves a data set from and to a MicroStation design file of format version 7 (DGN)
// through GDAL's DGN library: the library parses and builds the elements, this class
// decides which elements become which entities and back.
//
// Import: lines and line strings become lines (the components of a complex chain join
// one line), shapes and complex shapes polygons, a nameless cell of shapes (as GIS
// writers store a polygon with holes) polygons with their holes, ellipses and arcs
// their entities, texts texts with a style of the font "굴림" in the sizes stored, and
// each other cell a placed symbol of a symbol made from the first placement's
// components. Layers are named "LEVEL_<level>".
// Export: the file is made from a seed DGN file; lines and polygon rings are cut into
// pieces of at most 101 vertices (a complex chain when there are several), circles,
// ellipses, arcs and texts become their elements and placed symbols cells.
//
// A cell's components are stored in the file as drawn, that is already scaled, turned
// and moved to the cell's origin. A symbol holds its drawing unplaced, so the import
// takes each component back by the cell's placement and the export places it again.
#include "FileIO/Common/MXDgnLevelTable.h"
#include "Vector/Data/MXVertex.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMXEntity;
class CMXSymbol;
class CMXSymbolEntity;
class CMXSystemLayer;
class CMXVectorEngine;
class CMXVertexList;
struct DGNElemCore;

class CMXImportExportDGN
{
public:
    CMXImportExportDGN();
    virtual ~CMXImportExportDGN();
    CMXImportExportDGN(const CMXImportExportDGN&) = delete;
    CMXImportExportDGN& operator=(const CMXImportExportDGN&) = delete;

    // False when the program was built with a GDAL that lacks the DGN library.
    static bool IsAvailable();

    // Reads the file's elements into the data set. The whole file is read and checked
    // first: 5, with the data set unchanged and m_strError naming the file, the element
    // and the reason, when it cannot be opened as a DGN file or is damaged (cut short, an
    // element that does not fit its size or the file). An element whose values are not
    // finite or beyond the coordinate limit is left out with its complex element or
    // cell (a line of m_arrNotice says which); the rest reads. 1 otherwise. The level
    // table is not used: layers are named by level number alone.
    int Import(const std::string& path, const std::string& levelTablePath);
    // Writes the data set to a file made from the seed file. The new file is written
    // beside the target and renamed over it when whole. 1, or 5 when the file cannot be
    // made or written (m_strError says why; the target is then untouched). A level
    // table that cannot be read is not applied.
    int Export(const std::string& path, const std::string& seedFilePath, const std::string& levelTablePath);

    // The data set filled or written; set by the caller, not owned.
    CMXVectorEngine* m_pVectorEngine = nullptr;
    // Why the last Import or Export failed (Korean, naming the file); empty otherwise.
    std::string m_strError;
    // What an export changed to fit the format, one line each, for the caller to show:
    // a layer whose number (or table level) is outside the DGN levels 1..63 is written on
    // the lowest level no other layer takes (held to 1 or 63 when none is free). After an
    // import: the elements left out for damaged values.
    std::vector<std::string> m_arrNotice;

    // What an export of the data set leaves out or keeps in another form, one line
    // each, for the operator to see before writing; empty when the file holds it all.
    // (Attribute rows never go into a design file; the caller knows whether there are any.)
    static std::vector<std::string> ExportLosses(const CMXVectorEngine& dataSet);

    // The RGB of a colour index (0..255) as a COLORREF (red in the low byte): from the
    // file's colour table once one was read, else from the library's default table.
    std::uint32_t LookupColour(int nIndex) const;

private:
    void ConvertElement(DGNElemCore* element);
    void ConvertMultiPoint(DGNElemCore* element, CMXSystemLayer* layer);
    void ConvertArc(DGNElemCore* element, CMXSystemLayer* layer);
    void ConvertText(DGNElemCore* element, CMXSystemLayer* layer);
    void ConvertComplexHeader(DGNElemCore* element, CMXSystemLayer* layer);
    void ConvertCellHeader(DGNElemCore* element);
    // A nameless cell of closed shapes as polygons with holes; false when the cell is
    // something else (it is then converted as a cell).
    bool ConvertHolePolygon(DGNElemCore* header, const std::vector<DGNElemCore*>& components);
    void FinishComplex();
    void ReadColourTable(DGNElemCore* element);
    // Adds a converted entity: into the symbol being built (taken back from the cell's
    // placement) when the element is a cell component, else to the data set on the
    // element's layer (made by GetLevelLayer when missing).
    void AddConverted(std::unique_ptr<CMXEntity> entity, DGNElemCore* element, CMXSystemLayer* layer);
    CMXSystemLayer* GetLevelLayer(const std::string& text, DGNElemCore* element);

    void ExportSystemLayer(CMXSystemLayer& layer);
    void ExportEntity(CMXEntity& entity);
    void ExportLine(const CMXVertexList& vertices, bool bInCell, std::vector<DGNElemCore*>* cellElements);
    void ExportPlacedSymbol(CMXSymbolEntity& placed);
    // Element(s) of one entity in place; appended to the list (when given) or written.
    void ExportShape(CMXEntity& entity, std::vector<DGNElemCore*>* cellElements);
    // A text element whose sizes the file stores as more than 0 (noted when raised).
    DGNElemCore* CreateText(const std::string& text, int nJustification, double dWidth, double dHeight,
                            double dRotation, const CMXVertex& origin);
    // The point to hand the library for a position of the map: the library cuts the
    // position's figure toward zero, so it is handed the middle of the nearest position.
    CMXVertex StoredPosition(const CMXVertex& at) const;
    void SetElementSymbology(CMXEntity& entity);
    void ApplySymbology(DGNElemCore* element);
    // Writes and frees the element; a failed write is remembered.
    void WriteAndFree(DGNElemCore* element);
    // The levels that layer numbers or table rows in 1..63 take; the others are moved to
    // free levels by ClampLevel, one per layer, each reported once.
    void CollectUsedLevels();
    int ClampLevel(int nLevel, const std::string& layerName);

    int m_nDimension = 2;
    int m_nComplexType = 0;
    // The complex chain or shape whose components are being read; it becomes an entity
    // when the next element outside it comes.
    struct PendingComplex
    {
        int nType = 0;
        short nLayerId = 0;
        std::vector<CMXVertex> vertices;
    };
    std::unique_ptr<PendingComplex> m_pComplex;
    bool m_bBuildingSymbol = false;
    int m_nCellBytesLeft = 0;
    bool m_bInCell = false;
    CMXSymbolEntity* m_pPlacedSymbol = nullptr;
    CMXSymbol* m_pSymbol = nullptr;
    void* m_hDGN = nullptr;
    std::unique_ptr<std::array<std::uint32_t, 256>> m_pColorTable;
    bool m_bUseLevelTable = false;
    CMXDgnLevelTable m_levelTable;
    const MXDgnLevelRow* m_pLevelRow = nullptr;
    int m_nLevel = 0;
    int m_nColor = 0;
    int m_nWeight = 0;
    int m_nStyle = 0;
    bool m_bWriteFailed = false;
    // The map point at the design plane's zero (export).
    CMXVertex m_vtDesignOrigin{0.0, 0.0, 0.0};
    std::array<bool, 64> m_arrLevelUsed{};
    std::map<std::string, int> m_mapMovedLevel;
    // Import: drawing elements of the types the import does not convert, by type, so
    // that the operator is told what was left out and how much.
    std::map<int, int> m_mapSkippedTypes;
    void NoteSkippedElement(const DGNElemCore* element);
};
