#include "MXCorrectionGrid.h"
#include "MXGeodesy.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int ROWS = CMXNationalGrid::ROWS;
constexpr int COLUMNS = CMXNationalGrid::COLUMNS;

void PutLittleEndian(std::vector<unsigned char>& bytes, std::size_t index, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        bytes[8 * index + i] = static_cast<unsigned char>(bits >> (8 * i));
}

// Northing corrections equal to the row number, easting corrections to the column
// number, so a correction tells which cells were read.
std::vector<unsigned char> RowColumnGridFile()
{
    std::vector<unsigned char> bytes(CMXNationalGrid::FILE_SIZE);
    for (int row = 0; row < ROWS; ++row) {
        for (int column = 0; column < COLUMNS; ++column) {
            PutLittleEndian(bytes, row * COLUMNS + column, row);
            PutLittleEndian(bytes, ROWS * COLUMNS + row * COLUMNS + column, column);
        }
    }
    return bytes;
}

double RowLatitude(double row)
{
    return 34.3 + row / 60;
}
double ColumnLongitude(double column)
{
    return 124.6 + column / 60;
}

class NationalGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<unsigned char> bytes = RowColumnGridFile();
        ASSERT_TRUE(m_grid.Decode(bytes.data(), bytes.size()));
    }
    CMXNationalGrid m_grid;
};

TEST_F(NationalGridTest, InterpolatesBetweenTheFourSurroundingValues)
{
    // A quarter of a cell north of row 100 and east of column 200: the value is the
    // mean of the interpolation across the rows and the mean of the two rows.
    double dN = 0, dE = 0;
    ASSERT_TRUE(m_grid.GeocorCorrection(RowLatitude(100.25), ColumnLongitude(200.25), dN, dE));
    EXPECT_NEAR(dN, (100.25 + 100.5) / 2, 1e-9);
    EXPECT_NEAR(dE, (200.25 + 200.5) / 2, 1e-9);
}

TEST_F(NationalGridTest, PointOnARowBelongsToTheCellNorthOfIt)
{
    // 37.2° lies on row 174: it is the southern row of its pair (174 and 175).
    const double onRow = 38.2 - 60 * MXGeodesy::c60;
    double dN = 0, dE = 0;
    ASSERT_TRUE(m_grid.GeocorCorrection(onRow, ColumnLongitude(10.5), dN, dE));
    EXPECT_NEAR(dN, (174 + 174.5) / 2, 1e-9);
}

TEST_F(NationalGridTest, EdgesAreExclusiveAndTheLastCellsStayInside)
{
    const struct
    {
        double phi, lambda;
    } outside[] = {{34.35, 127}, {38.2, 127}, {36, 124.6}, {36, 130}, {30, 127}, {36, 140}};
    for (const auto& p : outside) {
        double dN = 1, dE = 1;
        EXPECT_FALSE(m_grid.GeocorCorrection(p.phi, p.lambda, dN, dE)) << p.phi << " " << p.lambda;
        EXPECT_EQ(dN, 0);
        EXPECT_EQ(dE, 0);
    }
    // Just inside every edge the outermost cells are used (each value is the mean of
    // the edge row's value and the cell's mean, hence the quarter).
    double dN = 0, dE = 0;
    ASSERT_TRUE(m_grid.GeocorCorrection(38.2 - 1e-9, 130 - 0.01, dN, dE));
    EXPECT_GE(dE, 323);
    EXPECT_LE(dE, 324);
    EXPECT_NEAR(dN, 233.75, 1e-3);
    ASSERT_TRUE(m_grid.GeocorCorrection(34.35 + 1e-9, 124.6 + 1e-9, dN, dE));
    EXPECT_NEAR(dN, 3.25, 1e-3);
    EXPECT_NEAR(dE, 0.25, 1e-3);
}

TEST(NationalGrid, RefusesFilesOfAnyOtherSize)
{
    CMXNationalGrid grid;
    std::vector<unsigned char> bytes = RowColumnGridFile();
    ASSERT_TRUE(grid.Decode(bytes.data(), bytes.size()));
    const std::vector<unsigned char> shorter(bytes.begin(), bytes.end() - 8);
    EXPECT_FALSE(grid.Decode(shorter.data(), shorter.size()));
    bytes.resize(bytes.size() + 8);
    EXPECT_FALSE(grid.Decode(bytes.data(), bytes.size()));
    EXPECT_FALSE(grid.Decode(nullptr, 0));
    // A refused file leaves the grid as it was.
    double dN = 0, dE = 0;
    ASSERT_TRUE(grid.GeocorCorrection(RowLatitude(100), ColumnLongitude(200.5), dN, dE));
    EXPECT_NEAR(dE, 200.5, 1e-9);
}

TEST(UserGrid, TakesTheCellHoldingThePointAndStaysInsideTheGrid)
{
    // 3 rows by 4 columns of 0.1°: north edge 37.3, west edge 127.0.
    MXUserGrid grid;
    grid.nRows = 3;
    grid.nColumns = 4;
    grid.dNorthEdge = 37.3;
    grid.dWestEdge = 127.0;
    grid.dInterval = 0.1;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            grid.x[row * MXUserGrid::MAX_CELLS + column] = 10 * row + column;
            grid.y[row * MXUserGrid::MAX_CELLS + column] = -(10 * row + column);
        }
    }
    const struct
    {
        double lambda, phi, cX;
    } cases[] = {
        {127.05, 37.25, 20}, // north-west cell: top row (2), column 0
        {127.35, 37.05, 3},  // south-east cell
        {127.15, 37.15, 11}, // middle
        {127.15, 36.0, 1},   // south of the grid: bottom row
        {128.5, 37.15, 13},  // east of the grid: last column
        {127.15, 37.5, 0},   // north of the grid: no cell
        {126.5, 37.15, 0},   // west of the grid: no cell
    };
    for (const auto& c : cases) {
        double cX = -1, cY = -1;
        grid.UserGridCorrection(c.lambda, c.phi, cX, cY);
        EXPECT_EQ(cX, c.cX) << c.lambda << " " << c.phi;
        EXPECT_EQ(cY, -c.cX) << c.lambda << " " << c.phi;
    }
}

TEST(UserGrid, DescriptionMustFitTheStoredGrid)
{
    EXPECT_TRUE(MXUserGrid::IsValidDescription(200, 200, 38, 126, 0.01));
    EXPECT_FALSE(MXUserGrid::IsValidDescription(201, 10, 38, 126, 0.01));
    EXPECT_FALSE(MXUserGrid::IsValidDescription(10, 201, 38, 126, 0.01));
    EXPECT_FALSE(MXUserGrid::IsValidDescription(0, 10, 38, 126, 0.01));
    EXPECT_FALSE(MXUserGrid::IsValidDescription(10, -1, 38, 126, 0.01));
    EXPECT_FALSE(MXUserGrid::IsValidDescription(10, 10, 38, 126, 0));
    EXPECT_FALSE(MXUserGrid::IsValidDescription(10, 10, NAN, 126, 0.01));
}

} // namespace
