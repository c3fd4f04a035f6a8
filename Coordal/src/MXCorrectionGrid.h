#pragma once
// The two correction grids that refine a Bessel/GRS80 datum shift: the national grid
// read from "geocor.dat" (interpolated) and the user distortion grid handed in by the
// client (the value of the containing cell). Both are looked up by latitude and
// longitude in decimal degrees; corrections are in metres.
#include <cstddef>
#include <string>
#include <vector>

class CMXNationalGrid
{
public:
    static constexpr int ROWS = 235;    // 34.3° to 38.2° north, one arc-minute apart
    static constexpr int COLUMNS = 325; // 124.6° to 130.0° east
    static constexpr std::size_t FILE_SIZE = 2u * ROWS * COLUMNS * 8u;

    CMXNationalGrid();

    // Reads "geocor.dat" from the folder. The file must have exactly FILE_SIZE bytes;
    // otherwise the operator is told and the grid keeps what it held.
    bool LoadGeocor(const std::string& folder);
    // Takes the grid from the file's bytes (northing grid then easting grid, rows
    // south to north, little-endian doubles); false unless exactly FILE_SIZE bytes.
    bool Decode(const unsigned char* data, std::size_t size);

    // Interpolated correction inside 34.35 < φ < 38.2 and 124.6 < λ < 130; outside,
    // zero corrections and false.
    bool GeocorCorrection(double phi, double lambda, double& dN, double& dE) const;

private:
    std::vector<double> m_north; // ROWS × COLUMNS, row 0 the southernmost
    std::vector<double> m_east;
};

// The user distortion grid as SetParam receives it.
struct MXUserGrid
{
    static constexpr int MAX_CELLS = 200; // rows and columns

    int nRows = 0;    // nCountX
    int nColumns = 0; // nCountY
    double dNorthEdge = 0;
    double dWestEdge = 0;
    double dInterval = 0;
    std::vector<double> x = std::vector<double>(MAX_CELLS * MAX_CELLS); // row-major, row 0 south
    std::vector<double> y = std::vector<double>(MAX_CELLS * MAX_CELLS);

    // True when the description fits the stored grid: 1..200 rows and columns, a
    // positive finite cell size and finite edges.
    static bool IsValidDescription(int rows, int columns, double northEdge, double westEdge, double interval);

    // Values of the cell holding the point. South of the grid the bottom row answers,
    // east of it the last column; north or west of it there is no cell (zeros).
    void UserGridCorrection(double lambda, double phi, double& cX, double& cY) const;
};
