#include "GeoProcess/MXWarping.h"

#include "GeoProcess/MXMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

struct ModelShape
{
    std::uint32_t nParameters;
    // Block position of each parameter, in the column order of the design matrix.
    int positions[8];
};

const ModelShape& ShapeOf(int nModel)
{
    static const ModelShape kAffine = {6, {2, 3, 0, 5, 6, 1}};
    static const ModelShape kConformal = {4, {2, 3, 0, 1}};
    static const ModelShape kProjective = {8, {2, 3, 4, 5, 6, 7, 8, 9}};
    static const ModelShape kPseudoAffine = {8, {2, 3, 4, 0, 5, 6, 7, 1}};
    switch (nModel) {
    case MX_WARP_CONFORMAL:
        return kConformal;
    case MX_WARP_PROJECTIVE:
        return kProjective;
    case MX_WARP_PSEUDO_AFFINE:
        return kPseudoAffine;
    default:
        return kAffine;
    }
}

std::size_t FewestPairs(int nModel)
{
    return ShapeOf(nModel).nParameters == 8 ? 6 : 3;
}

// The two equations (rows of the design matrix) of one pair.
void FillRows(int nModel, const CMXPoint2D& from, const CMXPoint2D& to, double* pRowX, double* pRowY)
{
    const double x = from.x, y = from.y;
    switch (nModel) {
    case MX_WARP_CONFORMAL: {
        const double rowX[] = {x, y, 1, 0}, rowY[] = {-y, x, 0, 1};
        std::copy(std::begin(rowX), std::end(rowX), pRowX);
        std::copy(std::begin(rowY), std::end(rowY), pRowY);
        break;
    }
    case MX_WARP_PROJECTIVE: {
        const double rowX[] = {x, y, 1, 0, 0, 0, -x * to.x, -y * to.x};
        const double rowY[] = {0, 0, 0, x, y, 1, -x * to.y, -y * to.y};
        std::copy(std::begin(rowX), std::end(rowX), pRowX);
        std::copy(std::begin(rowY), std::end(rowY), pRowY);
        break;
    }
    case MX_WARP_PSEUDO_AFFINE: {
        const double rowX[] = {x, y, x * y, 1, 0, 0, 0, 0}, rowY[] = {0, 0, 0, 0, x, y, x * y, 1};
        std::copy(std::begin(rowX), std::end(rowX), pRowX);
        std::copy(std::begin(rowY), std::end(rowY), pRowY);
        break;
    }
    default: {
        const double rowX[] = {x, y, 1, 0, 0, 0}, rowY[] = {0, 0, 0, x, y, 1};
        std::copy(std::begin(rowX), std::end(rowX), pRowX);
        std::copy(std::begin(rowY), std::end(rowY), pRowY);
        break;
    }
    }
}

CMXPoint2D Evaluate(int nModel, const double* c, const CMXPoint2D& p)
{
    const double x = p.x, y = p.y;
    switch (nModel) {
    case MX_WARP_CONFORMAL:
        return {c[2] * x + c[3] * y + c[0], c[3] * x - c[2] * y + c[1]};
    case MX_WARP_PROJECTIVE: {
        const double dDenominator = c[8] * x + c[9] * y + 1.0;
        if (dDenominator == 0.0)
            return p;
        return {(c[2] * x + c[3] * y + c[4]) / dDenominator, (c[5] * x + c[6] * y + c[7]) / dDenominator};
    }
    case MX_WARP_PSEUDO_AFFINE:
        return {c[2] * x + c[3] * y + c[4] * x * y + c[0], c[5] * x + c[6] * y + c[7] * x * y + c[1]};
    default:
        return {c[2] * x + c[3] * y + c[0], c[5] * x + c[6] * y + c[1]};
    }
}

// The parameters of the model in full coordinates as an affine function p = T q + t of
// the parameters q fitted in coordinates moved to the centroids (x0, y0 of the points
// mapped from, X0, Y0 of their images). Fitting full map coordinates directly squares
// their size in the normal equations and loses the digits that the control points
// need to map exactly; the projective model, whose parameters do not move this way,
// is fitted in full coordinates.
void CentringTransform(int nModel, double x0, double y0, double dX0, double dY0, CMXMatrix<double>& t,
                       CMXMatrix<double>& shift)
{
    const std::uint32_t u = t.GetRows();
    for (std::uint32_t i = 0; i < u; ++i)
        t.At(i, i) = 1.0;
    // Rows of T that differ from the identity, as (row, column, value), and the shifts.
    const auto set = [&t](std::uint32_t r, std::uint32_t c, double v) { t.At(r, c) = v; };
    switch (nModel) {
    case MX_WARP_PROJECTIVE:
        break;
    case MX_WARP_CONFORMAL:
        set(2, 0, -x0), set(2, 1, -y0), shift.At(2, 0) = dX0;
        set(3, 0, y0), set(3, 1, -x0), shift.At(3, 0) = dY0;
        break;
    case MX_WARP_PSEUDO_AFFINE:
        for (std::uint32_t k : {0u, 4u}) {
            set(k, k + 2, -y0);
            set(k + 1, k + 2, -x0);
            set(k + 3, k, -x0), set(k + 3, k + 1, -y0), set(k + 3, k + 2, x0 * y0);
            shift.At(k + 3, 0) = k == 0 ? dX0 : dY0;
        }
        break;
    default:
        set(2, 0, -x0), set(2, 1, -y0), shift.At(2, 0) = dX0;
        set(5, 3, -x0), set(5, 4, -y0), shift.At(5, 0) = dY0;
        break;
    }
}

// Least-squares fit of one direction into the positions of block that the model uses.
// Throws CMXMatrixEx when the normal equations cannot be solved.
void FitDirection(int nModel, const std::vector<CMXPoint2D>& from, const std::vector<CMXPoint2D>& to,
                  std::size_t nPairs, double* block)
{
    const ModelShape& shape = ShapeOf(nModel);
    const std::uint32_t u = shape.nParameters;
    double x0 = 0.0, y0 = 0.0, dX0 = 0.0, dY0 = 0.0;
    if (nModel != MX_WARP_PROJECTIVE) {
        for (std::size_t i = 0; i < nPairs; ++i) {
            x0 += from[i].x, y0 += from[i].y, dX0 += to[i].x, dY0 += to[i].y;
        }
        const auto n = static_cast<double>(nPairs);
        x0 /= n, y0 /= n, dX0 /= n, dY0 /= n;
    }
    const auto nRows = static_cast<std::uint32_t>(2 * nPairs);
    CMXMatrix<double> a(nRows, u, 0.0);
    CMXMatrix<double> l(nRows, 1, 0.0);
    for (std::size_t i = 0; i < nPairs; ++i) {
        const auto r = static_cast<std::uint32_t>(2 * i);
        const CMXPoint2D source(from[i].x - x0, from[i].y - y0), target(to[i].x - dX0, to[i].y - dY0);
        double rowX[8] = {}, rowY[8] = {};
        FillRows(nModel, source, target, rowX, rowY);
        for (std::uint32_t j = 0; j < u; ++j) {
            a.At(r, j) = rowX[j];
            a.At(r + 1, j) = rowY[j];
        }
        l.At(r, 0) = target.x;
        l.At(r + 1, 0) = target.y;
    }
    const CMXMatrix<double> at = a.Transpose();
    const CMXMatrix<double> nInverse = (at * a).Inverse();
    CMXMatrix<double> t(u, u, 0.0), shift(u, 1, 0.0);
    CentringTransform(nModel, x0, y0, dX0, dY0, t, shift);
    const CMXMatrix<double> q = nInverse * (at * l);
    const CMXMatrix<double> parameters = t * q;
    // Cofactors of the parameters in full coordinates: T N^-1 T'.
    const CMXMatrix<double> cofactors = t * nInverse * t.Transpose();

    double fitted[MX_WARP_COEFFICIENT_COUNT];
    std::copy(block, block + MX_WARP_COEFFICIENT_COUNT, fitted);
    for (std::uint32_t j = 0; j < u; ++j)
        fitted[shape.positions[j]] = parameters.At(j, 0) + shift.At(j, 0);

    double dSquares = 0.0;
    for (std::size_t i = 0; i < nPairs; ++i) {
        const CMXPoint2D image = Evaluate(nModel, fitted, from[i]);
        dSquares += (to[i].x - image.x) * (to[i].x - image.x) + (to[i].y - image.y) * (to[i].y - image.y);
    }
    const long long nFreedom = static_cast<long long>(nRows) - u;
    const double dVariance = nFreedom >= 1 ? dSquares / static_cast<double>(nFreedom) : 0.0;
    for (std::uint32_t j = 0; j < u; ++j)
        fitted[shape.positions[j] + MX_WARP_STANDARD_ERROR_OFFSET] =
            std::sqrt(std::max(0.0, dVariance * cofactors.At(j, j)));
    fitted[MX_WARP_VARIANCE_INDEX] = dVariance;
    std::copy(fitted, fitted + MX_WARP_COEFFICIENT_COUNT, block);
}

} // namespace

CMXWarping::CMXWarping() = default;

CMXWarping::~CMXWarping() = default;

int CMXWarping::Fit()
{
    const std::size_t nPairs = m_arrSource.size();
    if (nPairs == 0 || m_arrTarget.size() < nPairs || nPairs < FewestPairs(m_nModel))
        return 0;
    double forward[MX_WARP_COEFFICIENT_COUNT], inverse[MX_WARP_COEFFICIENT_COUNT];
    std::copy(std::begin(m_dForward), std::end(m_dForward), forward);
    std::copy(std::begin(m_dInverse), std::end(m_dInverse), inverse);
    try {
        FitDirection(m_nModel, m_arrSource, m_arrTarget, nPairs, forward);
        FitDirection(m_nModel, m_arrTarget, m_arrSource, nPairs, inverse);
    } catch (const CMXMatrixEx&) {
        return 0;
    }
    std::copy(std::begin(forward), std::end(forward), m_dForward);
    std::copy(std::begin(inverse), std::end(inverse), m_dInverse);
    m_bFitted = true;
    return 1;
}

std::size_t CMXWarping::PairsNeeded(int nModel)
{
    return FewestPairs(nModel);
}

CMXPoint2D CMXWarping::TransformPoint(const CMXPoint2D& p) const
{
    return Evaluate(m_nModel, m_dForward, p);
}

CMXPoint2D CMXWarping::TransformPointInverse(const CMXPoint2D& p) const
{
    return Evaluate(m_nModel, m_dInverse, p);
}
