#pragma once
// Matrix arithmetic as the geometry code uses it (CMatrix, CMatrixException),
// homogeneous 2D transformations of vertices, a small 3D vector and free 2D tests.
//
// CMatrix is an interface of the one matrix implementation (MXMatrix.h). Every
// operation that makes a matrix returns a new one by value, so a result is never
// shared with, or overwritten by, a later operation.
#include <cstdint>
#include <string>
#include <vector>

class CMXVertex;
class CMXVertexList;

// Error codes of CMatrixException.
enum MXMatrixExceptionCode : int
{
    MX_MATRIX_EXCEPTION_MEMORY = 0,
    MX_MATRIX_EXCEPTION_NOT_SQUARE = 1,
    MX_MATRIX_EXCEPTION_OUT_OF_RANGE = 2,
    MX_MATRIX_EXCEPTION_NO_DATA = 3,
    MX_MATRIX_EXCEPTION_SIZE_MISMATCH = 4,
    MX_MATRIX_EXCEPTION_NO_DETERMINANT = 5,
    MX_MATRIX_EXCEPTION_TRACE_NOT_SQUARE = 6,
    // Inverse met a pivot not above its threshold: the matrix has no inverse.
    MX_MATRIX_EXCEPTION_SINGULAR = 7,
};

// The determinant of a matrix that has not been inverted.
constexpr double MX_MATRIX_NO_DETERMINANT = -999.0;

class CMatrixException
{
public:
    // 0 information, 1 warning, 2 and 3 error.
    CMatrixException(int nCode, int nSeverity) : m_nSeverity(nSeverity), m_nCode(nCode) {}

    // The message shown for the code.
    std::string GetMessage() const;
    // Shows the message to the operator in a box titled "MatrixException Handler",
    // with the icon of the severity. It never ends the program: an error in a matrix
    // operation is the calling command's failure, not the program's.
    void ReportError() const;

    int m_nSeverity;
    int m_nCode;
};

class CMatrix
{
public:
    // 0 x 0 without data.
    CMatrix() = default;
    // rows x cols of 0.0.
    CMatrix(std::uint32_t nRows, std::uint32_t nCols);
    // rows x cols taken from the array in row order.
    CMatrix(const double* pSource, std::uint32_t nRows, std::uint32_t nCols);
    // The column (x, y, 0).
    explicit CMatrix(const CMXVertex& vertex);
    CMatrix(const CMatrix& other) = default;
    CMatrix(CMatrix&& other) noexcept = default;
    CMatrix& operator=(const CMatrix& other) = default;
    CMatrix& operator=(CMatrix&& other) noexcept = default;
    ~CMatrix() = default;

    std::uint32_t GetRows() const { return m_nRows; }
    std::uint32_t GetCols() const { return m_nCols; }
    bool HasData() const { return !m_data.empty(); }

    // Takes the source's size, elements and determinant.
    void Copy(const CMatrix& source);
    // Gives the target this size and these elements; its determinant stays.
    void CopyTo(CMatrix& target) const;
    // rows x cols from the array in row order; the determinant stays.
    void SetData(const double* pSource, std::uint32_t nRows, std::uint32_t nCols);
    // rows x cols of 0.0 (the old elements are gone).
    void Allocate(std::uint32_t nRows, std::uint32_t nCols);
    // Drops the elements; the sizes stay.
    void Free() { m_data.clear(); }
    // The elements in row order; code 3 when there are none.
    const double* GetData() const;
    // Sets every element (i, j) with i below nRows and j below nCols; code 3 without data.
    void Fill(std::uint32_t nRows, std::uint32_t nCols, double dValue);
    // Code 2 outside the matrix, code 3 without data.
    double& ElementAt(std::uint32_t nRow, std::uint32_t nCol);
    double& ElementAt(std::uint32_t nIndex);
    double GetAt(std::uint32_t nRow, std::uint32_t nCol) const;
    // Exact comparison of every element; code 4 when the sizes differ.
    bool operator==(const CMatrix& other) const;
    // (element (0,0), element (1,0), element (2,0)).
    CMXVertex ToVertex() const;

    static CMatrix Identity(std::uint32_t n);
    // This matrix becomes the identity of size min(rows, cols) without a determinant.
    void SetIdentity();
    // Code 2 for an empty size.
    CMatrix Transpose() const;
    // Gauss elimination with partial pivoting. Code 1 unless square with at least 2 rows
    // and a threshold above 0. Stores the determinant (the product of the pivots, negated
    // once per row exchange) in this matrix and in the result. A pivot not above the
    // threshold means the matrix is singular: the determinant stored is 0 and code 7 is
    // thrown.
    CMatrix Inverse(double dThreshold);
    // The elements (i, i) and zeros elsewhere, same size; code 2 for an empty size.
    CMatrix Diagonal() const;
    // Code 2 for an empty size, code 6 when not square.
    double Trace() const;
    // Code 1 when not square, code 5 before an inversion.
    double GetDeterminant() const;
    // Row by row, each element in fixed notation with six decimals right-aligned in
    // nWidth characters, a space between elements and a line feed after each row, cut at
    // nWidth x (cols + 1) x rows characters; "empty Matrix\n" without data.
    std::string ToString(int nWidth) const;

private:
    void CheckData() const;

    double m_dDeterminant = MX_MATRIX_NO_DETERMINANT;
    std::uint32_t m_nCols = 0;
    std::uint32_t m_nRows = 0;
    std::vector<double> m_data;
};

// a x b; code 2 when a size is 0 or a's columns differ from b's rows.
CMatrix MXBasicMultiplyMatrices(const CMatrix& a, const CMatrix& b);

// ---- Homogeneous 2D transformations ---------------------------------------------------------
// The vertex becomes the column (x, y, 1) and is replaced by the product with the 3 x 3
// transformation, so its z becomes 1. The single forms return the product column.

CMatrix MXBasicTranslate(CMXVertex& vertex, double dTx, double dTy);
void MXBasicTranslateList(CMXVertexList& list, double dTx, double dTy);
CMatrix MXBasicScale(CMXVertex& vertex, double dSx, double dSy);
void MXBasicScaleList(CMXVertexList& list, double dSx, double dSy);
// x' = x cos t + y sin t, y' = -x sin t + y cos t (t in radians).
CMatrix MXBasicRotate(CMXVertex& vertex, double dAngle);
void MXBasicRotateList(CMXVertexList& list, double dAngle);
// Scales by |AC| / |AB| on both axes.
CMatrix MXBasicScaleByReference(CMXVertex& vertex, double dAx, double dAy, double dBx, double dBy, double dCx,
                                double dCy);
void MXBasicScaleListByReference(CMXVertexList& list, double dAx, double dAy, double dBx, double dBy, double dCx,
                                 double dCy);
// Rotates by the unsigned angle between the two vectors.
CMatrix MXBasicRotateByVectors(CMXVertex& vertex, double dX1, double dY1, double dX2, double dY2);
void MXBasicRotateListByVectors(CMXVertexList& list, double dX1, double dY1, double dX2, double dY2);

// ---- Scalar functions ---------------------------------------------------------------------------

// r = |AC| / |AB| as the vertex (r, r, 0).
CMXVertex MXBasicScaleRatio(double dAx, double dAy, double dBx, double dBy, double dCx, double dCy);
double MXBasicScaleLength(double dLength, double dAx, double dAy, double dBx, double dBy, double dCx, double dCy);
double MXBasicMultiply(double a, double b);
// Unsigned angle in radians, 0 to pi; 0 when either vector has no length.
double MXBasicAngleBetween(double dX1, double dY1, double dX2, double dY2);

// ---- 3D vector ------------------------------------------------------------------------------------

class CMXVector3D
{
public:
    CMXVector3D() = default;
    CMXVector3D(double dX, double dY, double dZ) : x(dX), y(dY), z(dZ) {}

    double Length() const;
    CMXVector3D Unit() const;
    CMXVector3D operator*(double dFactor) const { return {x * dFactor, y * dFactor, z * dFactor}; }
    CMXVector3D operator+(const CMXVector3D& other) const { return {x + other.x, y + other.y, z + other.z}; }
    CMXVector3D operator-(const CMXVector3D& other) const { return {x - other.x, y - other.y, z - other.z}; }
    double Dot(const CMXVector3D& other) const { return x * other.x + y * other.y + z * other.z; }
    CMXVector3D Cross(const CMXVector3D& other) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// ---- Free 2D functions ------------------------------------------------------------------------------

double MXBasicDistance2D(double dX1, double dY1, double dX2, double dY2);
double MXBasicDistanceVertices(const CMXVertex& a, const CMXVertex& b);
// With d = (A - P).(B - P): d >= 0 gives the nearer end's distance, otherwise the
// distance to the line through A and B. 0 exactly when P lies on the closed segment.
double MXBasicDistanceToSegment(double dPx, double dPy, double dAx, double dAy, double dBx, double dBy);
double MXBasicDistanceToSegment(double dPx, double dPy, const CMXVertex& a, const CMXVertex& b);
double MXBasicDistanceToSegment(const CMXVertex& p, const CMXVertex& a, const CMXVertex& b);
double MXBasicDistanceToSegment(const CMXVertex& p, double dX1, double dY1, double dX2, double dY2);
// 1 with the crossing point in out; 0 for parallel segments; -1 when the crossing lies
// outside either segment or is undefined (collinear segments).
short MXBasicSegmentIntersection(const CMXVertex& p1, const CMXVertex& p2, const CMXVertex& q1, const CMXVertex& q2,
                                 CMXVertex& out);
// P and A on the same side of the line through B and C, or on it.
bool MXBasicSameSide(const CMXVertex& p, const CMXVertex& a, const CMXVertex& b, const CMXVertex& c);
// Inside the triangle or on its border.
bool MXBasicPointInTriangle(const CMXVertex& p, const CMXVertex& a, const CMXVertex& b, const CMXVertex& c);
// Shortest distance between the segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4): 0 when
// they cross or touch, otherwise the smallest distance from an end to the other segment.
double MXBasicSegmentDistance(double dX1, double dY1, double dX2, double dY2, double dX3, double dY3, double dX4,
                              double dY4);
