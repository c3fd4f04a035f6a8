#pragma once
// The elevation model shown under the map: a regular grid of heights. It is loaded from
// a grid file (GeoTIFF, ASCII grid or any single-band raster GDAL reads, and the
// program's own ".sdm" file, a single-band GeoTIFF of doubles) or built from the heights
// of map entities (spot heights and contour lines) by Delaunay triangulation.
//
// Node (i, j) lies at (origin x + i * cell size x, origin y + j * cell size y): rows go
// north, columns east. A grid file's pixel (i, j) holds the height of node (i, j) at the
// pixel's centre, so the extent (GetMBR) is the cells around the nodes, half a cell
// beyond them on every side. A node without a height is marked in the validity mask;
// no height value stands for "none".
// No window logic here: the frame, the child frame, the view and the relief renderer
// share the object.
#include "Vector/Data/MXMBR.h"

#include <cstdint>
#include <string>
#include <vector>

class CMXEntity;
class CMXVectorEngine;
class IMXOperationProgress;

// Result codes of the model's file and build operations.
enum MXSDMResult : short
{
    MX_SDM_OK = 1,
    MX_SDM_NOT_A_GRID = 2,
    MX_SDM_FAILED = 5,
};

// A height sample handed to the builder.
struct MXHeightPoint
{
    double x;
    double y;
    double z;
};

class CSDM
{
public:
    CSDM();
    ~CSDM();
    CSDM(const CSDM&) = delete;
    CSDM& operator=(const CSDM&) = delete;

    // Empties the model and the builder's input; afterwards m_bLoaded is 0.
    void Init();
    // Loads a grid file. MX_SDM_NOT_A_GRID (and an empty model) when the file is not a
    // single-band raster grid; GetLastError tells why.
    short SDMOpen(const char* pszPath);
    // Writes the grid as the program's own grid file: written beside the target, then
    // renamed over it. False, with the reason, when it cannot be written. With a progress
    // window the bar moves from nFromPos to 100 and Cancel is asked after every row: a
    // cancelled write removes what it wrote (WasCancelled then tells).
    bool SDMSave(const std::string& strPath, IMXOperationProgress* pProgress = nullptr, int nFromPos = 0);

    // The extent of the grid; the empty rectangle when no model is loaded.
    CMXMBR GetMBR() const;
    // The path of the loaded model; null when none is loaded.
    const char* GetDEMPath() const;
    // The path of the model that is to be built.
    void SetDEMPath(const char* pszPath);

    // Hands one entity's heights to the builder: the position of a point and the
    // vertices of a line. Other kinds, and entities with every z at 0 (plain 2D data
    // such as buildings), carry no height and are passed over.
    void EntityAdd(const CMXEntity* pEntity);
    void AddHeightPoint(const MXHeightPoint& point) { m_arrInput.push_back(point); }
    std::size_t GetInputCount() const { return m_arrInput.size(); }
    // The heights handed over that lie in the area set by SetValues (0 before).
    std::size_t GetInputCountInArea() const;
    // The area of the model to build; MX_SDM_FAILED for an empty or degenerate area.
    short SetValues(const CMXMBR& area);
    // Builds the grid over the area from the heights handed over and writes it to the
    // path set for the build (when there is one). The cells tile the area exactly, a node
    // at the centre of each, so the model's extent is the area: the cell size follows the
    // density of the samples (at most kMaxBuildSide cells a side); each node takes the
    // height of the triangle of samples that holds it, and a node outside every triangle
    // that of the nearest node that has one, smoothed with its neighbours'.
    // MX_SDM_FAILED (and no model) when fewer than three samples that are not on one line
    // lie in the area. The progress window shows every stage from the first; Cancel
    // stops the build at once and leaves no model and no file.
    short MakeDEMData(IMXOperationProgress* pProgress = nullptr);
    // The same with cells of at most the caller's size (shrunk to tile the area).
    short MakeDEMData(double dCellSize, IMXOperationProgress* pProgress = nullptr);

    // Takes a grid made elsewhere (row 0 south, NaN for no height) as the loaded model.
    // False, and nothing changed, when the sizes do not agree or a cell size is not
    // positive.
    bool Assign(int nColumns, int nRows, double dOriginX, double dOriginY, double dCellX, double dCellY,
                const std::vector<double>& heights, const std::string& strPath);

    // Bounds-checked access to the nodes.
    bool IsValid(int i, int j) const;
    // The node's height; 0 for a node outside the grid or without a height.
    double GetHeight(int i, int j) const;
    const std::uint8_t* GetValidity() const { return m_arrValid.empty() ? nullptr : m_arrValid.data(); }

    const std::string& GetLastError() const { return m_strLastError; }
    // Whether the last build stopped because the operator cancelled it.
    bool WasCancelled() const { return m_bCancelled; }

    static constexpr int kMaxBuildSide = 4000;

    // Non-zero while a model is loaded.
    int m_bLoaded = 0;
    // The data set whose entities the model was built from; null for a model read from
    // a file, or none. The model leaves the map with that data set. Init clears it.
    const CMXVectorEngine* m_pBuiltFrom = nullptr;
    // The grid, row after row, row 0 at the origin's y; null when there is no model.
    double* m_pHeights = nullptr;
    double m_dOriginX = 0.0;
    double m_dOriginY = 0.0;
    double m_dCellSizeX = 0.0;
    double m_dCellSizeY = 0.0;
    int m_nColumns = 0;
    int m_nRows = 0;

private:
    void SetGrid(int nColumns, int nRows, double dOriginX, double dOriginY, double dCellX, double dCellY);

    std::vector<double> m_arrHeights;
    std::vector<std::uint8_t> m_arrValid; // 1 where the node has a height
    std::string m_strPath;                // of the loaded model
    std::string m_strBuildPath;           // of the model to build
    std::vector<MXHeightPoint> m_arrInput;
    CMXMBR m_mbrArea;
    bool m_bAreaSet = false;
    std::string m_strLastError;
    bool m_bCancelled = false;
};
