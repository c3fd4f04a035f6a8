/*
 * Looks up corrections for a position in degrees from two sources. The national grid has to be
 * filled through LoadGeocor or Decode first and is then interpolated between four nodes; the user
 * grid gives the value of one cell without interpolation. Both lookups zero their outputs before
 * testing the position, so an early return leaves no correction behind.
 */
#include "MXCorrectionGrid.h"

#include "MXCoordalMessage.h"
#include "MXGeodesy.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

using MXGeodesy::c60;

CMXNationalGrid::CMXNationalGrid() : m_north(ROWS * COLUMNS), m_east(ROWS * COLUMNS) {}

namespace {

double ReadLittleEndianDouble(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

bool CMXNationalGrid::Decode(const unsigned char* data, std::size_t size)
{
    // Nothing is written until the size matches, so a refused file leaves the earlier values in
    // place.
    if (data == nullptr || size != FILE_SIZE)
        return false;
    const std::size_t count = static_cast<std::size_t>(ROWS) * COLUMNS;
    // The file's layout is the memory layout of a little-endian host: copied whole there.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(m_north.data(), data, count * sizeof(double));
        std::memcpy(m_east.data(), data + count * sizeof(double), count * sizeof(double));
        return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        m_north[i] = ReadLittleEndianDouble(data + 8 * i);
        m_east[i] = ReadLittleEndianDouble(data + 8 * (count + i));
    }
    return true;
}

bool CMXNationalGrid::LoadGeocor(const std::string& folder)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += "geocor.dat";

    std::vector<unsigned char> bytes;
    std::ifstream file(path, std::ios::binary);
    if (file) {
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        if (size == static_cast<std::streamoff>(FILE_SIZE)) {
            bytes.resize(FILE_SIZE);
            file.seekg(0, std::ios::beg);
            if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(FILE_SIZE)))
                bytes.clear();
        }
    }
    // A missing, wrongly sized or half-read file arrives here as an empty buffer, so Decode's size
    // test catches all three.
    if (!Decode(bytes.data(), bytes.size())) {
        MXCoordalShowMessage("프로그램 실행에 필요한 요소를 찾을 수 없습니다.", "Kartovia");
        return false;
    }
    return true;
}

namespace {

// Smallest k in [1, last] for which isPast(k) holds, the predicate turning true once
// and staying true as k grows; 0 when none does. Starts from an estimate and walks to
// the exact step, so the answer is that of a scan from 1.
template <class Predicate> int FirstStep(double estimate, int last, Predicate isPast)
{
    int k = 1;
    if (estimate > 1)
        k = estimate < last ? static_cast<int>(estimate) : last;
    // Rounding can put the estimate a step off either way: go back while the previous k already
    // qualifies, then forward to the first that does.
    while (k > 1 && isPast(k - 1))
        --k;
    while (k <= last && !isPast(k))
        ++k;
    return k <= last ? k : 0;
}

} // namespace

bool CMXNationalGrid::GeocorCorrection(double phi, double lambda, double& dN, double& dE) const
{
    dN = 0;
    dE = 0;
    // The negated form refuses NaN as well. The limits fit the searches below: (38.2 - 34.35) * 60
    // = 231 and (130.0 - 124.6) * 60 = 324.
    if (!(phi > 34.35 && phi < 38.2 && lambda > 124.6 && lambda < 130.0))
        return false;

    // For phi = 37.99 the estimate is 12.6; the search starts at 12 and stops at r = 13, the cell
    // from 38.0 down to about 37.983.
    const int r = FirstStep((38.2 - phi) * 60.0, 231, [phi](int k) { return 38.2 - k * c60 - phi <= 0; });
    const int c = FirstStep((lambda - 124.6) * 60.0, 324, [lambda](int k) { return lambda - 124.6 - k * c60 <= 0; });
    if (r == 0 || c == 0)
        return false;

    const double Rs = phi - (38.2 - r * c60);
    const double Rn = (38.2 - (r - 1) * c60) - phi;
    const double Cw = lambda - (124.6 + (c - 1) * c60);
    const double Ce = (124.6 + c * c60) - lambda;
    // Rows are stored from the south but r counts from the north, so r = 13 uses rows 222 and 221.
    const int northRow = 235 - r;
    const int southRow = 234 - r;

    auto interpolate = [&](const std::vector<double>& grid) {
        const double NW = grid[northRow * COLUMNS + c - 1];
        const double NE = grid[northRow * COLUMNS + c];
        const double SW = grid[southRow * COLUMNS + c - 1];
        const double SE = grid[southRow * COLUMNS + c];
        // Mean of a north-south and an east-west linear blend. Each blend works on sums of two
        // nodes, hence 0.25: four nodes of 0.8 give 0.25 * (1.6 + 1.6) = 0.8.
        return 0.25 * ((Rs * (NW + NE) + Rn * (SW + SE)) / (Rs + Rn) + (Ce * (NW + SW) + Cw * (NE + SE)) / (Ce + Cw));
    };
    dN = MXGeodesy::RoundTo(interpolate(m_north), 10);
    dE = MXGeodesy::RoundTo(interpolate(m_east), 10);
    return true;
}

bool MXUserGrid::IsValidDescription(int rows, int columns, double northEdge, double westEdge, double interval)
{
    return rows >= 1 && rows <= MAX_CELLS && columns >= 1 && columns <= MAX_CELLS && std::isfinite(northEdge) &&
           std::isfinite(westEdge) && std::isfinite(interval) && interval > 0;
}

void MXUserGrid::UserGridCorrection(double lambda, double phi, double& cX, double& cY) const
{
    cX = 0;
    cY = 0;
    int i = 0;
    for (double d = dNorthEdge; i < nRows && phi < d; d -= dInterval)
        ++i;
    int j = 0;
    for (double d = dWestEdge; j < nColumns && lambda > d; d += dInterval)
        ++j;
    if (i == 0 || j == 0)
        return;
    // Rows lie MAX_CELLS apart however few columns are used, row 0 southernmost. With 4 rows,
    // north edge 38 and interval 0.5, phi = 37.2 gives i = 2 and so row 2.
    const int index = (nRows - i) * MAX_CELLS + (j - 1);
    cX = x[index];
    cY = y[index];
}
