#pragma once
// Dense row-major matrices and the exception their operations raise. This is the one
// matrix implementation of the program: the least-squares fits use it directly and
// CMatrix (BasicMath.h) is the interface of it that the geometry code sees.
//
// Every operation returns a new matrix by value; operands are never changed except by
// Decompose, which works in place.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Receives the report of a matrix failure.
class CMXErrorHandler
{
public:
    virtual ~CMXErrorHandler() = default;
    virtual void HandleError(const std::string& strText, int nSeverity) = 0;
};

class ExceptionBase
{
public:
    virtual ~ExceptionBase() = default;
    virtual void Report(CMXErrorHandler& handler) const = 0;
};

enum MXMatrixErrorCode : int
{
    MX_MATRIX_NO_MEMORY = 0,
    MX_MATRIX_INCOMPATIBLE = 1,
    MX_MATRIX_OUT_OF_RANGE = 2,
    MX_MATRIX_SINGULAR = 3,
    MX_MATRIX_TOO_BIG = 4,
    MX_MATRIX_ZERO_SIZE = 5,
    MX_MATRIX_DIVISION_BY_ZERO = 6,
};

class CMXMatrixEx : public ExceptionBase
{
public:
    explicit CMXMatrixEx(int nCode) : m_nCode(nCode) {}

    int GetCode() const { return m_nCode; }
    // The text and severity that belong to the code.
    const char* GetText() const;
    int GetSeverity() const;
    void Report(CMXErrorHandler& handler) const override;

private:
    int m_nCode;
};

template <typename T> class CMXMatrix
{
public:
    // Both sizes must be above 0 (code 5) and their product must fit 32 bits (code 4).
    CMXMatrix(std::uint32_t nRows, std::uint32_t nCols, T value = T{}) : m_nRows(nRows), m_nCols(nCols)
    {
        if (nRows == 0 || nCols == 0)
            throw CMXMatrixEx(MX_MATRIX_ZERO_SIZE);
        const std::uint32_t nCount = nRows * nCols;
        if (nCount / nCols != nRows)
            throw CMXMatrixEx(MX_MATRIX_TOO_BIG);
        try {
            m_data.assign(nCount, value);
        } catch (const std::bad_alloc&) {
            throw CMXMatrixEx(MX_MATRIX_NO_MEMORY);
        }
    }
    CMXMatrix(const CMXMatrix& other) : m_nRows(other.m_nRows), m_nCols(other.m_nCols)
    {
        try {
            m_data = other.m_data;
        } catch (const std::bad_alloc&) {
            throw CMXMatrixEx(MX_MATRIX_NO_MEMORY);
        }
    }
    CMXMatrix(CMXMatrix&&) noexcept = default;
    CMXMatrix& operator=(const CMXMatrix& other)
    {
        if (this != &other) {
            CMXMatrix copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    CMXMatrix& operator=(CMXMatrix&&) noexcept = default;

    std::uint32_t GetRows() const { return m_nRows; }
    std::uint32_t GetCols() const { return m_nCols; }
    int GetCount() const { return static_cast<int>(m_data.size()); }

    T& operator()(std::uint32_t nRow, std::uint32_t nCol)
    {
        CheckIndex(nRow, nCol);
        return At(nRow, nCol);
    }
    const T& operator()(std::uint32_t nRow, std::uint32_t nCol) const
    {
        CheckIndex(nRow, nCol);
        return At(nRow, nCol);
    }
    // Unchecked access for the algorithms.
    T& At(std::uint32_t nRow, std::uint32_t nCol) { return m_data[std::size_t(nRow) * m_nCols + nCol]; }
    const T& At(std::uint32_t nRow, std::uint32_t nCol) const { return m_data[std::size_t(nRow) * m_nCols + nCol]; }
    const T* Data() const { return m_data.data(); }

    CMXMatrix Transpose() const
    {
        CMXMatrix result(m_nCols, m_nRows);
        for (std::uint32_t i = 0; i < m_nRows; ++i)
            for (std::uint32_t j = 0; j < m_nCols; ++j)
                result.At(j, i) = At(i, j);
        return result;
    }

    // The product this x other; code 1 unless this matrix's columns equal the other's rows.
    CMXMatrix operator*(const CMXMatrix& other) const
    {
        if (m_nCols != other.m_nRows)
            throw CMXMatrixEx(MX_MATRIX_INCOMPATIBLE);
        CMXMatrix result(m_nRows, other.m_nCols);
        for (std::uint32_t i = 0; i < m_nRows; ++i)
            for (std::uint32_t k = 0; k < m_nCols; ++k) {
                const T a = At(i, k);
                for (std::uint32_t j = 0; j < other.m_nCols; ++j)
                    result.At(i, j) += a * other.At(k, j);
            }
        return result;
    }

    // LU decomposition in place with partial pivoting (the first of equal magnitudes is
    // the pivot). Every pivot, the last one included, must be larger in magnitude than
    // dThreshold, else code 3 with the matrix partly eliminated. Returns the row
    // permutation; pnExchanges, when given, receives the number of row exchanges.
    CMXMatrix<int> Decompose(double dThreshold = 0.0, int* pnExchanges = nullptr) requires std::floating_point<T>
    {
        CheckSquare();
        const std::uint32_t n = m_nRows;
        CMXMatrix<int> permutation(n, 1);
        for (std::uint32_t i = 0; i < n; ++i)
            permutation.At(i, 0) = static_cast<int>(i);
        int nExchanges = 0;
        for (std::uint32_t j = 0; j < n; ++j) {
            std::uint32_t nPivot = j;
            double dMax = 0.0;
            for (std::uint32_t i = j; i < n; ++i) {
                const double dValue = std::fabs(static_cast<double>(At(i, j)));
                if (dValue > dMax) {
                    dMax = dValue;
                    nPivot = i;
                }
            }
            // NaN never passes the comparison, so a matrix holding one is singular too.
            if (!(dMax > dThreshold))
                throw CMXMatrixEx(MX_MATRIX_SINGULAR);
            if (nPivot != j) {
                ++nExchanges;
                std::swap(permutation.At(j, 0), permutation.At(nPivot, 0));
                for (std::uint32_t k = 0; k < n; ++k)
                    std::swap(At(j, k), At(nPivot, k));
            }
            for (std::uint32_t i = j + 1; i < n; ++i) {
                At(i, j) /= At(j, j);
                for (std::uint32_t k = j + 1; k < n; ++k)
                    At(i, k) -= At(i, j) * At(j, k);
            }
        }
        if (pnExchanges)
            *pnExchanges = nExchanges;
        return permutation;
    }

    // Solves LU x = P b for one column b with the factors of Decompose; code 1 when the
    // row counts differ.
    CMXMatrix Solve(const CMXMatrix<int>& permutation, const CMXMatrix& b) const requires std::floating_point<T>
    {
        const std::uint32_t n = m_nRows;
        if (m_nCols != n || permutation.GetRows() != n || b.GetRows() != n)
            throw CMXMatrixEx(MX_MATRIX_INCOMPATIBLE);
        CMXMatrix x(n, 1);
        for (std::uint32_t i = 0; i < n; ++i) {
            const int nSource = permutation.At(i, 0);
            if (nSource < 0 || static_cast<std::uint32_t>(nSource) >= n)
                throw CMXMatrixEx(MX_MATRIX_OUT_OF_RANGE);
            T dSum = b.At(static_cast<std::uint32_t>(nSource), 0);
            for (std::uint32_t k = 0; k < i; ++k)
                dSum -= At(i, k) * x.At(k, 0);
            x.At(i, 0) = dSum;
        }
        for (std::uint32_t i = n; i-- > 0;) {
            T dSum = x.At(i, 0);
            for (std::uint32_t k = i + 1; k < n; ++k)
                dSum -= At(i, k) * x.At(k, 0);
            x.At(i, 0) = dSum / At(i, i);
        }
        return x;
    }

    CMXMatrix InverseFromLU(const CMXMatrix<int>& permutation) const requires std::floating_point<T>
    {
        const std::uint32_t n = m_nRows;
        CMXMatrix result(n, n);
        CMXMatrix unit(n, 1);
        for (std::uint32_t i = 0; i < n; ++i) {
            unit.At(i, 0) = 1;
            const CMXMatrix column = Solve(permutation, unit);
            unit.At(i, 0) = 0;
            for (std::uint32_t r = 0; r < n; ++r)
                result.At(r, i) = column.At(r, 0);
        }
        return result;
    }

    // Code 1 unless square with at least 2 rows; code 3 when singular.
    CMXMatrix Inverse() const requires std::floating_point<T>
    {
        CheckSquare();
        CMXMatrix factors(*this);
        const CMXMatrix<int> permutation = factors.Decompose();
        return factors.InverseFromLU(permutation);
    }

private:
    void CheckIndex(std::uint32_t nRow, std::uint32_t nCol) const
    {
        if (nRow >= m_nRows || nCol >= m_nCols)
            throw CMXMatrixEx(MX_MATRIX_OUT_OF_RANGE);
    }
    void CheckSquare() const
    {
        if (m_nRows < 2 || m_nRows != m_nCols)
            throw CMXMatrixEx(MX_MATRIX_INCOMPATIBLE);
    }

    std::uint32_t m_nRows;
    std::uint32_t m_nCols;
    std::vector<T> m_data;
};
