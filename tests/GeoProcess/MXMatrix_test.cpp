/*
 * Checks matrix inversion, element access, size limits and error reporting. Expected failures run
 * inside a lambda whose exception is reduced to its integer code, so one comparison covers both
 * throwing and not throwing. Inverses are judged by multiplying back to the identity, and error
 * texts by a handler that records what it is given.
 */
#include "GeoProcess/MXMatrix.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Values are row by row and must number nRows * nCols: from {1, 2, 3, 4} as 2 x 2, element (1, 0)
// is values[2] = 3.
CMXMatrix<double> MakeMatrix(std::uint32_t nRows, std::uint32_t nCols, std::vector<double> values)
{
    CMXMatrix<double> m(nRows, nCols);
    for (std::uint32_t i = 0; i < nRows; ++i)
        for (std::uint32_t j = 0; j < nCols; ++j)
            m(i, j) = values[i * nCols + j];
    return m;
}

// Gives -1 when nothing is thrown; an exception of another type passes through and fails the test.
int CodeOf(auto&& operation)
{
    try {
        operation();
    } catch (const CMXMatrixEx& ex) {
        return ex.GetCode();
    }
    return -1;
}

struct RecordingHandler : CMXErrorHandler
{
    void HandleError(const std::string& strText, int nSeverity) override
    {
        text = strText;
        severity = nSeverity;
    }
    std::string text;
    int severity = -1;
};

} // namespace

TEST(MXMatrix, InverseWithPivotingOfKnownMatrices)
{
    struct Case
    {
        std::vector<double> matrix;
        std::vector<double> inverse;
    };
    const Case cases[] = {
        {{0, 1, 1, 0}, {0, 1, 1, 0}},
        {{4, 7, 2, 6}, {0.6, -0.7, -0.2, 0.4}},
        // A zero first pivot needs the row exchange; the 3 x 3 checks against A x A^-1 below.
        {{0, 2, 1, 1, 1, 1, 2, 1, 0}, {}},
    };
    for (const Case& c : cases) {
        // Rounding rather than truncating keeps a root just below a whole number from losing a
        // row.
        const auto n = static_cast<std::uint32_t>(std::lround(std::sqrt(c.matrix.size())));
        const CMXMatrix<double> a = MakeMatrix(n, n, c.matrix);
        const CMXMatrix<double> inverse = a.Inverse();
        const CMXMatrix<double> product = a * inverse;
        for (std::uint32_t i = 0; i < n; ++i)
            for (std::uint32_t j = 0; j < n; ++j) {
                EXPECT_NEAR(product(i, j), i == j ? 1.0 : 0.0, 1e-12);
                if (!c.inverse.empty()) {
                    EXPECT_NEAR(inverse(i, j), c.inverse[i * n + j], 1e-12);
                }
            }
    }
}

TEST(MXMatrix, FailuresRaiseTheirCodes)
{
    const CMXMatrix<double> square = MakeMatrix(2, 2, {1, 2, 3, 4});
    const CMXMatrix<double> wide(2, 3, 1.0);
    EXPECT_EQ(CodeOf([] { CMXMatrix<double>(0, 3); }), MX_MATRIX_ZERO_SIZE);
    // 65536 x 65536 is 2^32 elements, which wraps to 0 in 32 bits, so the limit must be found
    // without relying on that product.
    EXPECT_EQ(CodeOf([] { CMXMatrix<double>(0x10000, 0x10000); }), MX_MATRIX_TOO_BIG);
    EXPECT_EQ(CodeOf([&] { (void)square(2, 0); }), MX_MATRIX_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { (void)square(1, 1); }), -1);
    EXPECT_EQ(CodeOf([&] { (void)(wide * wide); }), MX_MATRIX_INCOMPATIBLE);
    // A 1 x 1 matrix is refused like a non-square one, although 5 has a reciprocal.
    EXPECT_EQ(CodeOf([] { (void)CMXMatrix<double>(1, 1, 5.0).Inverse(); }), MX_MATRIX_INCOMPATIBLE);
    EXPECT_EQ(CodeOf([&] { (void)wide.Inverse(); }), MX_MATRIX_INCOMPATIBLE);
    // Singular also when only the last pivot is zero.
    EXPECT_EQ(CodeOf([] { (void)MakeMatrix(2, 2, {1, 2, 2, 4}).Inverse(); }), MX_MATRIX_SINGULAR);
    // Row two is twice row one; clearing the first column leaves (0, -2, -2) and a zero row, so
    // the last pivot is 0.
    EXPECT_EQ(CodeOf([] { (void)MakeMatrix(3, 3, {1, 2, 3, 2, 4, 6, 1, 0, 1}).Inverse(); }), MX_MATRIX_SINGULAR);
}

TEST(MXMatrix, ReportPassesTextAndSeverityOfTheCode)
{
    struct Case
    {
        int code;
        const char* text;
        int severity;
    };
    const Case cases[] = {{0, "Can't allocate memory for matrix", 2},
                          {3, "Can't invert singular matrix", 1},
                          {5, "CMXMatrix row and column must be > 0", 2},
                          {9, "Unknown matrix exception", 3},
                          {-1, "Unknown matrix exception", 3}};
    for (const Case& c : cases) {
        RecordingHandler handler;
        const CMXMatrixEx ex(c.code);
        const ExceptionBase& base = ex;
        base.Report(handler);
        EXPECT_EQ(handler.text, c.text);
        EXPECT_EQ(handler.severity, c.severity);
    }
}
