#pragma once
// The user distortion grid as the parameter dialog reads it from three text files:
// the info file (counts, north and west edges, cell size) and the dx and dy files
// (east-west and north-south corrections, row 0 the southernmost). The grids start as
// zeros; a file that cannot be read, or does not fit the 200 × 200 grid, leaves
// them as they were.
#include "MXCorrectionGrid.h"

#include <string>

class CMXDistortionGrid
{
public:
    // Each returns 0 on success and -1 after telling the operator what failed.
    int ReadDistortionInfo(const std::string& path);
    int ReadDistortionDx(const std::string& path);
    int ReadDistortionDy(const std::string& path);

    // Counts, edges and interval of the last info file read, and both grids.
    const MXUserGrid& Grid() const { return m_grid; }

private:
    int ReadCorrections(const std::string& path, std::vector<double>& grid);

    MXUserGrid m_grid;
};
