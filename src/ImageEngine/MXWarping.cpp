/*
 * Fits one of four plane transformations to point pairs by least squares and applies it to points.
 * Each pair gives two linear equations; solving them fills a coefficient block, which also
 * receives standard errors and the variance. Fit does this twice, source to target and target to
 * source, and the two transform methods evaluate the matching block. ShapeOf, FillRows and
 * Evaluate share one layout of columns and block positions for each model, so a change to one has
 * to be made in all three.
 */
#include "ImageEngine/MXWarping.h"

#include "GeoProcess/MXMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

struct ModelShape
{
    // Only the first nParameters entries of positions count; the rest are zero, and writing
    // through them would overwrite block position 0.
    std::uint32_t nParameters;
    // Block position of each parameter, in the column order of the design matrix.
    int positions[8];
};

const ModelShape& ShapeOf(int nModel)
{
    // For the affine model the columns are x, y, 1 for the target x and again for the target y;
    // the two constants go to positions 0 and 1, the factors to 2, 3, 5 and 6. Positions 4 and 7
    // hold the x * y factors of the pseudo-affine model and stay unused here.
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
    // An unknown model counts as affine, as it does in FillRows and Evaluate.
    default:
        return kAffine;
    }
}

std::size_t FewestPairs(int nModel)
{
    // Eight parameters could be solved from four pairs, but six are asked for, giving 12 equations
    // and four to spare. Three pairs give the affine model exactly its six equations.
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
        // The quotient is made linear by multiplying with its denominator, which brings the target
        // into the last two columns. From (2, 3) to (10, 20) the x row is 2, 3, 1, 0, 0, 0, -20,
        // -30 and the y row ends in -40, -60.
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
        // A point whose denominator is exactly zero has no image and is handed back unchanged.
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

// Least-squares fit of one direction into the positions of block that the model uses.
// Throws CMXMatrixEx when the normal equations cannot be solved.
void FitDirection(int nModel, const std::vector<CMXPoint2D>& from, const std::vector<CMXPoint2D>& to,
                  std::size_t nPairs, double* block)
{
    const ModelShape& shape = ShapeOf(nModel);
    const std::uint32_t u = shape.nParameters;
    const auto nRows = static_cast<std::uint32_t>(2 * nPairs);
    CMXMatrix<double> a(nRows, u, 0.0);
    CMXMatrix<double> l(nRows, 1, 0.0);
    for (std::size_t i = 0; i < nPairs; ++i) {
        const auto r = static_cast<std::uint32_t>(2 * i);
        double rowX[8] = {}, rowY[8] = {};
        FillRows(nModel, from[i], to[i], rowX, rowY);
        for (std::uint32_t j = 0; j < u; ++j) {
            a.At(r, j) = rowX[j];
            a.At(r + 1, j) = rowY[j];
        }
        l.At(r, 0) = to[i].x;
        l.At(r + 1, 0) = to[i].y;
    }
    const CMXMatrix<double> at = a.Transpose();
    // The inverse is kept because it serves twice: for the parameters and, by its diagonal, for
    // their standard errors.
    const CMXMatrix<double> nInverse = (at * a).Inverse();
    const CMXMatrix<double> parameters = nInverse * (at * l);

    double fitted[MX_WARP_COEFFICIENT_COUNT];
    // Starting from the present block preserves the positions this model does not use.
    std::copy(block, block + MX_WARP_COEFFICIENT_COUNT, fitted);
    for (std::uint32_t j = 0; j < u; ++j)
        fitted[shape.positions[j]] = parameters.At(j, 0);

    double dSquares = 0.0;
    for (std::size_t i = 0; i < nPairs; ++i) {
        // Residuals come from the evaluated transformation, so they are distances in the units of
        // the target, for the projective model too.
        const CMXPoint2D image = Evaluate(nModel, fitted, from[i]);
        dSquares += (to[i].x - image.x) * (to[i].x - image.x) + (to[i].y - image.y) * (to[i].y - image.y);
    }
    // Signed, so that too few equations cannot wrap around. Five affine pairs leave 10 - 6 = 4,
    // and squares summing to 2 give a variance of 0.5; three pairs leave 0, and the variance is
    // set to 0 instead of dividing by it.
    const long long nFreedom = static_cast<long long>(nRows) - u;
    const double dVariance = nFreedom >= 1 ? dSquares / static_cast<double>(nFreedom) : 0.0;
    for (std::uint32_t j = 0; j < u; ++j)
        fitted[shape.positions[j] + MX_WARP_STANDARD_ERROR_OFFSET] =
            std::sqrt(std::max(0.0, dVariance * nInverse.At(j, j)));
    fitted[MX_WARP_VARIANCE_INDEX] = dVariance;
    std::copy(fitted, fitted + MX_WARP_COEFFICIENT_COUNT, block);
}

} // namespace

CMXWarping::CMXWarping() = default;

CMXWarping::~CMXWarping() = default;

int CMXWarping::Fit()
{
    const std::size_t nPairs = m_arrSource.size();
    // Surplus targets are ignored, but each source needs its target.
    if (nPairs == 0 || m_arrTarget.size() < nPairs || nPairs < FewestPairs(m_nModel))
        return 0;
    // Both directions are fitted in local copies and stored together, so a failure in either keeps
    // the earlier coefficients.
    double forward[MX_WARP_COEFFICIENT_COUNT], inverse[MX_WARP_COEFFICIENT_COUNT];
    std::copy(std::begin(m_dForward), std::end(m_dForward), forward);
    std::copy(std::begin(m_dInverse), std::end(m_dInverse), inverse);
    try {
        FitDirection(m_nModel, m_arrSource, m_arrTarget, nPairs, forward);
        // The inverse is a fit of its own with the roles swapped, not the forward result inverted,
        // so with residuals a point sent there and back need not return exactly.
        FitDirection(m_nModel, m_arrTarget, m_arrSource, nPairs, inverse);
    } catch (const CMXMatrixEx&) {
        return 0;
    }
    std::copy(std::begin(forward), std::end(forward), m_dForward);
    std::copy(std::begin(inverse), std::end(inverse), m_dInverse);
    m_bFitted = true;
    return 1;
}

CMXPoint2D CMXWarping::TransformPoint(const CMXPoint2D& p) const
{
    // The block is read by the layout of the current m_nModel, which must still be the one Fit
    // used.
    return Evaluate(m_nModel, m_dForward, p);
}

CMXPoint2D CMXWarping::TransformPointInverse(const CMXPoint2D& p) const
{
    return Evaluate(m_nModel, m_dInverse, p);
}
