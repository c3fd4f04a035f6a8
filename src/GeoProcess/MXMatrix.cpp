/*
 * Looks up the text and severity for the code that a matrix exception carries and passes both to
 * an error handler. Codes outside the table share one fallback entry.
 */
#include "GeoProcess/MXMatrix.h"

namespace {
struct MatrixErrorText
{
    const char* text;
    int severity;
};

// The code is the index here, so the order must follow MXMatrixErrorCode: code 3 gives the
// singular matrix text with severity 1.
constexpr MatrixErrorText kErrorTexts[] = {
    {"Can't allocate memory for matrix", 2}, {"Operation involves incompatible matrices", 1},
    {"Out-of-range index for matrix", 2},    {"Can't invert singular matrix", 1},
    {"Requested matrix too big", 2},         {"CMXMatrix row and column must be > 0", 2},
    {"CMXMatrix division by zero", 2},
};
constexpr MatrixErrorText kUnknownError = {"Unknown matrix exception", 3};

const MatrixErrorText& ErrorText(int nCode)
{
    constexpr int nKnown = static_cast<int>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]));
    return nCode >= 0 && nCode < nKnown ? kErrorTexts[nCode] : kUnknownError;
}
} // namespace

const char* CMXMatrixEx::GetText() const
{
    return ErrorText(m_nCode).text;
}

int CMXMatrixEx::GetSeverity() const
{
    return ErrorText(m_nCode).severity;
}

void CMXMatrixEx::Report(CMXErrorHandler& handler) const
{
    handler.HandleError(GetText(), GetSeverity());
}
