/*
 * Provides a dense matrix of doubles that reports errors by throwing CMatrixException, and plane
 * geometry on vertices: transformations, distances, intersection and containment. CMatrix keeps
 * its elements row by row and passes transposition, products and inversion to CMXMatrix through a
 * copy each way. The vertex transformations build a 3 x 3 homogeneous matrix and apply it
 * directly; their variants by reference points or vectors first work out a ratio or an angle and
 * then call the plain ones. A determinant is not computed on request: Inverse has to run first and
 * stores it.
 */
#include "GeoProcess/BasicMath.h"

#include "GeoProcess/MXGeometry.h"
#include "GeoProcess/MXMatrix.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Data/MXVertexList.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <new>
#include <sstream>

namespace {

// ReportError shows severity 1 with the warning icon and anything above it, so also 3, with the
// error icon.
constexpr int kSeverityWarning = 1;
constexpr int kSeverityError = 3;

// Turns a failed allocation into the matrix exception, so callers have one type to catch for it.
// The elements start at zero.
std::vector<double> AllocateElements(std::size_t nCount)
{
    try {
        return std::vector<double>(nCount, 0.0);
    } catch (const std::bad_alloc&) {
        throw CMatrixException(MX_MATRIX_EXCEPTION_MEMORY, kSeverityError);
    }
}

// The matrix arithmetic itself lives in CMXMatrix; these two carry a CMatrix over and back.
CMXMatrix<double> ToMXMatrix(const CMatrix& matrix)
{
    CMXMatrix<double> result(matrix.GetRows(), matrix.GetCols());
    // Throws for a matrix without elements, so the conversion yields no result for an empty one.
    const double* pData = matrix.GetData();
    for (std::uint32_t i = 0; i < matrix.GetRows(); ++i)
        for (std::uint32_t j = 0; j < matrix.GetCols(); ++j)
            result.At(i, j) = pData[std::size_t(i) * matrix.GetCols() + j];
    // The index above is widened before multiplying, since rows times columns can pass 32 bits.
    return result;
}

// Takes the elements in the order Data gives them, so they must lie there row by row, as they do
// in CMatrix.
CMatrix FromMXMatrix(const CMXMatrix<double>& matrix)
{
    return CMatrix(matrix.Data(), matrix.GetRows(), matrix.GetCols());
}

void ThrowIfEmptySize(const CMatrix& matrix)
{
    if (matrix.GetRows() < 1 || matrix.GetCols() < 1)
        throw CMatrixException(MX_MATRIX_EXCEPTION_OUT_OF_RANGE, kSeverityWarning);
}

// A 3 x 3 transformation of homogeneous 2D points, row by row.
struct Homogeneous
{
    // Row i starts at t[i * 3]; t[2] and t[5] hold the translation, which the 1 in the column
    // brings into the sum.
    double t[9];
};

// The vertex as (x, y, 1) multiplied by the transformation.
CMatrix ApplyHomogeneous(CMXVertex& vertex, const Homogeneous& transform)
{
    // Saved before the vertex is overwritten. The vertex's own z takes no part; it is set from the
    // third component, which is 1 for the transformations built here.
    const double column[3] = {vertex.x, vertex.y, 1.0};
    CMatrix product(3, 1);
    for (std::uint32_t i = 0; i < 3; ++i)
        product.ElementAt(i, 0) =
            transform.t[i * 3] * column[0] + transform.t[i * 3 + 1] * column[1] + transform.t[i * 3 + 2] * column[2];
    vertex.Set(product.GetAt(0, 0), product.GetAt(1, 0), product.GetAt(2, 0));
    return product;
}

void ApplyToList(CMXVertexList& list, const Homogeneous& transform)
{
    for (int i = 0; i < list.m_nCount; ++i)
        ApplyHomogeneous(list.m_arrVertex[i], transform);
}

// Translating (2, 3) by 10 and 20 gives (12, 23).
Homogeneous TranslationOf(double dTx, double dTy)
{
    return {{1, 0, dTx, 0, 1, dTy, 0, 0, 1}};
}

// Scales about the origin, so a figure away from it also moves: (2, 3) by 2 and 0.5 gives (4,
// 1.5).
Homogeneous ScalingOf(double dSx, double dSy)
{
    return {{dSx, 0, 0, 0, dSy, 0, 0, 0, 1}};
}

// The angle is in radians. With x to the right and y up, a positive one turns clockwise about the
// origin: a quarter turn takes (1, 0) to (0, -1).
Homogeneous RotationOf(double dAngle)
{
    const double c = std::cos(dAngle);
    const double s = std::sin(dAngle);
    return {{c, s, 0, -s, c, 0, 0, 0, 1}};
}

} // namespace

// ---- CMatrixException ---------------------------------------------------------------------------

std::string CMatrixException::GetMessage() const
{
    switch (m_nCode) {
    case MX_MATRIX_EXCEPTION_MEMORY:
        return "Memory allocation error.";
    // Inverse also throws this code for a 1 x 1 matrix and for a threshold that is not above zero.
    case MX_MATRIX_EXCEPTION_NOT_SQUARE:
        return "역행렬은 정방행렬일 때만 성립합니다.\n정방행렬(NxN)이 아니므로 행렬식을 구할 수 없습니다.";
    case MX_MATRIX_EXCEPTION_OUT_OF_RANGE:
        return "Row, Col값을 초과 하였습니다.";
    case MX_MATRIX_EXCEPTION_NO_DATA:
        return "행렬이 없습니다.";
    case MX_MATRIX_EXCEPTION_SIZE_MISMATCH:
        return "두 행렬간 연산을 하기위해서는 \r\n두행렬의 각 ROW와 COL의 갯수가 일치하여야 합니다.";
    case MX_MATRIX_EXCEPTION_NO_DETERMINANT:
        return "행렬식을 구하기 전에 역행렬을 먼저 수행해야 합니다.\r\n";
    case MX_MATRIX_EXCEPTION_TRACE_NOT_SQUARE:
        return "정방행렬이 아닙니다. 따라서 이 연산을 수행할 수 없습니다.\r\n";
    case MX_MATRIX_EXCEPTION_SINGULAR:
        return "행렬식이 0이므로 역행렬을 구할 수 없습니다.";
    default:
        return "귀찮아서 정의하지 않은 오류 입니다.-.-+";
    }
}

void CMatrixException::ReportError() const
{
    MXPromptIcon icon = MXPromptIcon::Error;
    if (m_nSeverity <= 0)
        icon = MXPromptIcon::Information;
    else if (m_nSeverity == 1)
        icon = MXPromptIcon::Warning;
    MXMessageBox(GetMessage(), "MatrixException Handler", icon);
}

// ---- CMatrix ----------------------------------------------------------------------------------------

CMatrix::CMatrix(std::uint32_t nRows, std::uint32_t nCols)
{
    Allocate(nRows, nCols);
}

CMatrix::CMatrix(const double* pSource, std::uint32_t nRows, std::uint32_t nCols)
{
    SetData(pSource, nRows, nCols);
}

// The third element is 0, neither the vertex's z nor a homogeneous 1, so ToVertex gives back x and
// y but not z.
CMatrix::CMatrix(const CMXVertex& vertex)
{
    const double column[3] = {vertex.x, vertex.y, 0.0};
    SetData(column, 3, 1);
}

void CMatrix::Copy(const CMatrix& source)
{
    *this = source;
}

// Replaces the target's size and elements but puts its stored determinant back, whereas Copy
// assigns the whole object.
void CMatrix::CopyTo(CMatrix& target) const
{
    const double dDeterminant = target.m_dDeterminant;
    target = *this;
    target.m_dDeterminant = dDeterminant;
}

// A null source gives zeros; any other must hold nRows * nCols values. The new elements are
// complete before a member changes, so a failed allocation leaves the matrix as it was, and the
// source may lie in its own data.
void CMatrix::SetData(const double* pSource, std::uint32_t nRows, std::uint32_t nCols)
{
    std::vector<double> data = AllocateElements(std::size_t(nRows) * nCols);
    if (pSource)
        std::copy(pSource, pSource + data.size(), data.begin());
    m_data = std::move(data);
    m_nRows = nRows;
    m_nCols = nCols;
}

void CMatrix::Allocate(std::uint32_t nRows, std::uint32_t nCols)
{
    SetData(nullptr, nRows, nCols);
}

void CMatrix::CheckData() const
{
    if (m_data.empty())
        throw CMatrixException(MX_MATRIX_EXCEPTION_NO_DATA, kSeverityError);
}

const double* CMatrix::GetData() const
{
    CheckData();
    return m_data.data();
}

// Fills the top left block of the given size. A block larger than the matrix throws part way: on a
// 2 x 2 matrix, one row by three columns sets two elements and then fails at the third.
void CMatrix::Fill(std::uint32_t nRows, std::uint32_t nCols, double dValue)
{
    CheckData();
    for (std::uint32_t i = 0; i < nRows; ++i)
        for (std::uint32_t j = 0; j < nCols; ++j)
            ElementAt(i, j) = dValue;
}

// The range test comes first, so an empty matrix reports out of range here rather than no data. A
// negative index converted to unsigned becomes huge and fails the same test. The reference is good
// until the elements are replaced.
double& CMatrix::ElementAt(std::uint32_t nRow, std::uint32_t nCol)
{
    if (nRow >= m_nRows || nCol >= m_nCols)
        throw CMatrixException(MX_MATRIX_EXCEPTION_OUT_OF_RANGE, kSeverityWarning);
    CheckData();
    return m_data[std::size_t(nRow) * m_nCols + nCol];
}

// Counts row by row: in a 2 x 3 matrix, index 4 is row 1, column 1.
double& CMatrix::ElementAt(std::uint32_t nIndex)
{
    if (std::size_t(nIndex) >= std::size_t(m_nRows) * m_nCols)
        throw CMatrixException(MX_MATRIX_EXCEPTION_OUT_OF_RANGE, kSeverityWarning);
    CheckData();
    return m_data[nIndex];
}

// The cast lets reading share ElementAt's checks; that method changes nothing itself, and the
// value leaves here as a copy.
double CMatrix::GetAt(std::uint32_t nRow, std::uint32_t nCol) const
{
    return const_cast<CMatrix*>(this)->ElementAt(nRow, nCol);
}

// Matrices of different size throw instead of comparing unequal. Elements are compared exactly,
// without tolerance, and a NaN makes the result false.
bool CMatrix::operator==(const CMatrix& other) const
{
    if (m_nRows != other.m_nRows || m_nCols != other.m_nCols)
        throw CMatrixException(MX_MATRIX_EXCEPTION_SIZE_MISMATCH, kSeverityWarning);
    return m_data == other.m_data;
}

// Needs three rows and at least one column; with fewer rows GetAt throws.
CMXVertex CMatrix::ToVertex() const
{
    return CMXVertex(GetAt(0, 0), GetAt(1, 0), GetAt(2, 0));
}

CMatrix CMatrix::Identity(std::uint32_t n)
{
    CMatrix result(n, n);
    // The diagonal lies n + 1 elements apart: 0, 4 and 8 for n = 3.
    for (std::uint32_t i = 0; i < n; ++i)
        result.m_data[std::size_t(i) * n + i] = 1.0;
    return result;
}

// The result is square with the smaller dimension, so a 2 x 3 matrix becomes 2 x 2.
void CMatrix::SetIdentity()
{
    *this = Identity(std::min(m_nRows, m_nCols));
}

CMatrix CMatrix::Transpose() const
{
    ThrowIfEmptySize(*this);
    return FromMXMatrix(ToMXMatrix(*this).Transpose());
}

// Works on a copy, which Decompose turns into its triangular factors; the elements of this matrix
// stay as they are. It is not const because it stores the determinant.
CMatrix CMatrix::Inverse(double dThreshold)
{
    // Written as a negation so that a NaN threshold is refused as well.
    if (m_nRows < 2 || m_nRows != m_nCols || !(dThreshold > 0.0))
        throw CMatrixException(MX_MATRIX_EXCEPTION_NOT_SQUARE, kSeverityWarning);
    CMXMatrix<double> factors = ToMXMatrix(*this);
    int nExchanges = 0;
    // A placeholder, because the permutation is needed after the try block that fills it.
    CMXMatrix<int> permutation(1, 1);
    try {
        permutation = factors.Decompose(dThreshold, &nExchanges);
    } catch (const CMXMatrixEx&) {
        // Decompose gave up on the matrix, so 0 is recorded as its determinant before the refusal
        // is passed on as a CMatrixException.
        m_dDeterminant = 0.0;
        throw CMatrixException(MX_MATRIX_EXCEPTION_SINGULAR, kSeverityWarning);
    }
    // The determinant is the product of the factors' diagonal, its sign turned by each row
    // exchange: one exchange and a diagonal of 4 and 0.5 give -2.
    double dDeterminant = nExchanges % 2 == 0 ? 1.0 : -1.0;
    for (std::uint32_t i = 0; i < m_nRows; ++i)
        dDeterminant *= factors.At(i, i);
    CMatrix result = FromMXMatrix(factors.InverseFromLU(permutation));
    // Stored only once the inversion has succeeded, and in both matrices: each then holds the
    // determinant of the matrix that was inverted.
    m_dDeterminant = dDeterminant;
    result.m_dDeterminant = dDeterminant;
    return result;
}

// Keeps the size of the matrix, which need not be square; everything off the diagonal is zero.
CMatrix CMatrix::Diagonal() const
{
    ThrowIfEmptySize(*this);
    CMatrix result(m_nRows, m_nCols);
    for (std::uint32_t i = 0; i < std::min(m_nRows, m_nCols); ++i)
        result.ElementAt(i, i) = GetAt(i, i);
    return result;
}

double CMatrix::Trace() const
{
    ThrowIfEmptySize(*this);
    if (m_nRows != m_nCols)
        throw CMatrixException(MX_MATRIX_EXCEPTION_TRACE_NOT_SQUARE, kSeverityWarning);
    double dSum = 0.0;
    for (std::uint32_t i = 0; i < m_nRows; ++i)
        dSum += GetAt(i, i);
    return dSum;
}

// Returns what an earlier Inverse stored and throws when there is none yet.
double CMatrix::GetDeterminant() const
{
    if (m_nRows != m_nCols)
        throw CMatrixException(MX_MATRIX_EXCEPTION_NOT_SQUARE, kSeverityWarning);
    if (m_dDeterminant == MX_MATRIX_NO_DETERMINANT)
        throw CMatrixException(MX_MATRIX_EXCEPTION_NO_DETERMINANT, kSeverityWarning);
    return m_dDeterminant;
}

std::string CMatrix::ToString(int nWidth) const
{
    if (m_data.empty())
        return "empty Matrix\n";
    std::ostringstream text;
    text << std::fixed;
    for (std::uint32_t i = 0; i < m_nRows; ++i)
        for (std::uint32_t j = 0; j < m_nCols; ++j)
            text << std::setw(nWidth) << std::right << m_data[std::size_t(i) * m_nCols + j]
                 << (j + 1 < m_nCols ? ' ' : '\n');
    std::string result = text.str();
    // Caps the text at width * (columns + 1) * rows characters. A 2 x 2 matrix at width 10 takes
    // 44 of its 60; at width 1 each "1.000000" overruns its column, and the 36 characters are cut
    // to 6. A width of zero or less leaves an empty text.
    const long long nLimit = static_cast<long long>(std::max(nWidth, 0)) * (m_nCols + 1LL) * m_nRows;
    if (static_cast<long long>(result.size()) > nLimit)
        result.resize(static_cast<std::size_t>(nLimit));
    return result;
}

CMatrix MXBasicMultiplyMatrices(const CMatrix& a, const CMatrix& b)
{
    // The inner sizes must agree: 2 x 3 times 3 x 1 gives 2 x 1. A mismatch is reported as out of
    // range, not as a size mismatch.
    if (a.GetRows() == 0 || a.GetCols() == 0 || b.GetRows() == 0 || b.GetCols() == 0 || a.GetCols() != b.GetRows())
        throw CMatrixException(MX_MATRIX_EXCEPTION_OUT_OF_RANGE, kSeverityWarning);
    return FromMXMatrix(ToMXMatrix(a) * ToMXMatrix(b));
}

// ---- Transformations --------------------------------------------------------------------------------

CMatrix MXBasicTranslate(CMXVertex& vertex, double dTx, double dTy)
{
    return ApplyHomogeneous(vertex, TranslationOf(dTx, dTy));
}

void MXBasicTranslateList(CMXVertexList& list, double dTx, double dTy)
{
    ApplyToList(list, TranslationOf(dTx, dTy));
}

CMatrix MXBasicScale(CMXVertex& vertex, double dSx, double dSy)
{
    return ApplyHomogeneous(vertex, ScalingOf(dSx, dSy));
}

void MXBasicScaleList(CMXVertexList& list, double dSx, double dSy)
{
    ApplyToList(list, ScalingOf(dSx, dSy));
}

CMatrix MXBasicRotate(CMXVertex& vertex, double dAngle)
{
    return ApplyHomogeneous(vertex, RotationOf(dAngle));
}

void MXBasicRotateList(CMXVertexList& list, double dAngle)
{
    ApplyToList(list, RotationOf(dAngle));
}

CMatrix MXBasicScaleByReference(CMXVertex& vertex, double dAx, double dAy, double dBx, double dBy, double dCx,
                                double dCy)
{
    // The points supply only the ratio; the scaling itself is about the origin, not about A.
    const double r = MXBasicScaleRatio(dAx, dAy, dBx, dBy, dCx, dCy).x;
    return MXBasicScale(vertex, r, r);
}

void MXBasicScaleListByReference(CMXVertexList& list, double dAx, double dAy, double dBx, double dBy, double dCx,
                                 double dCy)
{
    const double r = MXBasicScaleRatio(dAx, dAy, dBx, dBy, dCx, dCy).x;
    MXBasicScaleList(list, r, r);
}

CMatrix MXBasicRotateByVectors(CMXVertex& vertex, double dX1, double dY1, double dX2, double dY2)
{
    return MXBasicRotate(vertex, MXBasicAngleBetween(dX1, dY1, dX2, dY2));
}

void MXBasicRotateListByVectors(CMXVertexList& list, double dX1, double dY1, double dX2, double dY2)
{
    MXBasicRotateList(list, MXBasicAngleBetween(dX1, dY1, dX2, dY2));
}

// ---- Scalars and vectors ----------------------------------------------------------------------------

CMXVertex MXBasicScaleRatio(double dAx, double dAy, double dBx, double dBy, double dCx, double dCy)
{
    // The distance A to C over the distance A to B: with A (0, 0), B (2, 0) and C (6, 0) it is 3.
    // A and B must differ, or the division is by zero.
    const double r = MXBasicDistance2D(dAx, dAy, dCx, dCy) / MXBasicDistance2D(dAx, dAy, dBx, dBy);
    return CMXVertex(r, r, 0.0);
}

double MXBasicScaleLength(double dLength, double dAx, double dAy, double dBx, double dBy, double dCx, double dCy)
{
    return dLength * MXBasicScaleRatio(dAx, dAy, dBx, dBy, dCx, dCy).x;
}

double MXBasicMultiply(double a, double b)
{
    return a * b;
}

// The angle is unsigned, from 0 to pi, and the same in either order of the vectors: (1, 0) and (0,
// 1) give pi / 2. A vector of zero length has no direction and gives 0.
double MXBasicAngleBetween(double dX1, double dY1, double dX2, double dY2)
{
    const double dLengths = std::hypot(dX2, dY2) * std::hypot(dX1, dY1);
    if (dLengths == 0.0)
        return 0.0;
    // Rounding can take the cosine of (anti)parallel vectors just past 1.
    return std::acos(std::clamp((dX1 * dX2 + dY1 * dY2) / dLengths, -1.0, 1.0));
}

double CMXVector3D::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

// The vector must not be zero, since its length is the divisor.
CMXVector3D CMXVector3D::Unit() const
{
    const double dLength = Length();
    return {x / dLength, y / dLength, z / dLength};
}

// Follows the right-hand rule: x cross y is z. For two vectors in the plane only the z component
// can differ from zero, which MXBasicSameSide relies on.
CMXVector3D CMXVector3D::Cross(const CMXVector3D& o) const
{
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
}

// ---- Free 2D functions ------------------------------------------------------------------------------

double MXBasicDistance2D(double dX1, double dY1, double dX2, double dY2)
{
    return std::sqrt((dX2 - dX1) * (dX2 - dX1) + (dY2 - dY1) * (dY2 - dY1));
}

// Measures in the plane; the z values are ignored.
double MXBasicDistanceVertices(const CMXVertex& a, const CMXVertex& b)
{
    return MXBasicDistance2D(a.x, a.y, b.x, b.y);
}

double MXBasicDistanceToSegment(double dPx, double dPy, double dAx, double dAy, double dBx, double dBy)
{
    const double d = (dAx - dPx) * (dBx - dPx) + (dAy - dPy) * (dBy - dPy);
    if (d >= 0.0)
        return std::min(MXBasicDistance2D(dPx, dPy, dAx, dAy), MXBasicDistance2D(dPx, dPy, dBx, dBy));
    // Reached only when d is negative, which cannot happen with A equal to B, so the divisor is
    // not zero. Twice the area of the triangle over its base is its height: P (1, 0.5) over A (0,
    // 0) and B (2, 0) gives 1 / 2 = 0.5.
    return std::fabs((dBy - dAy) * (dPx - dAx) - (dBx - dAx) * (dPy - dAy)) / MXBasicDistance2D(dAx, dAy, dBx, dBy);
}

double MXBasicDistanceToSegment(double dPx, double dPy, const CMXVertex& a, const CMXVertex& b)
{
    return MXBasicDistanceToSegment(dPx, dPy, a.x, a.y, b.x, b.y);
}

double MXBasicDistanceToSegment(const CMXVertex& p, const CMXVertex& a, const CMXVertex& b)
{
    return MXBasicDistanceToSegment(p.x, p.y, a.x, a.y, b.x, b.y);
}

double MXBasicDistanceToSegment(const CMXVertex& p, double dX1, double dY1, double dX2, double dY2)
{
    return MXBasicDistanceToSegment(p.x, p.y, dX1, dY1, dX2, dY2);
}

// Returns 1 when the segments meet, ends included, 0 when they are parallel on different lines and
// -1 otherwise, also for segments on one line. Only a result of 1 writes to out, and then just its
// x and y.
short MXBasicSegmentIntersection(const CMXVertex& p1, const CMXVertex& p2, const CMXVertex& q1, const CMXVertex& q2,
                                 CMXVertex& out)
{
    const double a = p1.x, b = p1.y, c = p2.x, d = p2.y;
    const double e = q1.x, f = q1.y, g = q2.x, h = q2.y;
    const double dDen = (h - f) * (c - a) - (g - e) * (d - b);
    const double dNumA = (b - f) * (g - e) - (a - e) * (h - f);
    const double dNumB = (b - f) * (c - a) - (a - e) * (d - b);
    if (dDen == 0.0 && dNumA != 0.0)
        return 0;
    // ua and ub are the positions along p and q, from 0 at the first end to 1 at the second. For
    // (0, 0)-(2, 2) and (0, 2)-(2, 0) the denominator is -8 and both numerators are -4, so both
    // are 0.5 and the crossing is (1, 1).
    const double ua = dNumA / dDen;
    const double ub = dNumB / dDen;
    // Written so that NaN (0/0 of collinear segments) also fails.
    if (!(ua >= 0.0 && ua <= 1.0 && ub >= 0.0 && ub <= 1.0))
        return -1;
    out.x = a + (c - a) * ua;
    out.y = b + (d - b) * ua;
    return 1;
}

bool MXBasicSameSide(const CMXVertex& p, const CMXVertex& a, const CMXVertex& b, const CMXVertex& c)
{
    const CMXVector3D edge(c.x - b.x, c.y - b.y, 0.0);
    const CMXVector3D toP(p.x - b.x, p.y - b.y, 0.0);
    const CMXVector3D toA(a.x - b.x, a.y - b.y, 0.0);
    // Each cross product has a z whose sign tells the side of the line through b and c, so the dot
    // product is negative only for opposite sides. A point on the line itself counts as on the
    // same side.
    return edge.Cross(toP).Dot(edge.Cross(toA)) >= 0.0;
}

bool MXBasicPointInTriangle(const CMXVertex& p, const CMXVertex& a, const CMXVertex& b, const CMXVertex& c)
{
    if (MXBasicDistanceToSegment(p, a, b) == 0.0 || MXBasicDistanceToSegment(p, a, c) == 0.0 ||
        MXBasicDistanceToSegment(p, b, c) == 0.0)
        return true;
    // Inside means that, for each side of the triangle, p lies on the same side of it as the
    // remaining corner.
    return MXBasicSameSide(p, a, b, c) && MXBasicSameSide(p, b, a, c) && MXBasicSameSide(p, c, a, b);
}

double MXBasicSegmentDistance(double dX1, double dY1, double dX2, double dY2, double dX3, double dY3, double dX4,
                              double dY4)
{
    const CMXVertex p1(dX1, dY1, 0.0), p2(dX2, dY2, 0.0), q1(dX3, dY3, 0.0), q2(dX4, dY4, 0.0);
    CMXVertex crossing;
    // Only 1 settles the distance; both 0 and -1 go on to the ends. The crossing point itself is
    // not used.
    if (MXBasicSegmentIntersection(p1, p2, q1, q2, crossing) == 1)
        return 0.0;
    // Apart (or overlapping along one line, where an end lies on the other segment and
    // measures 0): the nearest pair always involves an end of one of them.
    return std::min({MXDistancePointToSegment(dX1, dY1, dX3, dY3, dX4, dY4),
                     MXDistancePointToSegment(dX2, dY2, dX3, dY3, dX4, dY4),
                     MXDistancePointToSegment(dX3, dY3, dX1, dY1, dX2, dY2),
                     MXDistancePointToSegment(dX4, dY4, dX1, dY1, dX2, dY2)});
}
