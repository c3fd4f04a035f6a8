#pragma once
// A plane-to-plane transformation fitted by least squares to control-point pairs: source
// point i in m_arrSource goes with target point i in m_arrTarget. Fit estimates the
// forward (source to target) and, separately, the inverse (target to source) mapping of
// the model in m_nModel.
#include "GeoProcess/MXPoint2D.h"

#include <cstddef>
#include <vector>

enum MXWarpModel : int
{
    MX_WARP_AFFINE = 0,
    MX_WARP_CONFORMAL = 1,
    MX_WARP_PROJECTIVE = 2,
    MX_WARP_PSEUDO_AFFINE = 3,
};

// Layout of a coefficient block: c0..c9 the model's coefficients, c10..c19 the standard
// error of c0..c9, c20 the variance of unit weight.
constexpr int MX_WARP_COEFFICIENT_COUNT = 21;
constexpr int MX_WARP_STANDARD_ERROR_OFFSET = 10;
constexpr int MX_WARP_VARIANCE_INDEX = 20;

class CMXWarping
{
public:
    CMXWarping();
    CMXWarping(const CMXWarping& other) = default;
    CMXWarping(CMXWarping&& other) noexcept = default;
    CMXWarping& operator=(const CMXWarping& other) = default;
    CMXWarping& operator=(CMXWarping&& other) noexcept = default;
    virtual ~CMXWarping();

    // 1 when both directions were fitted. 0, with blocks and flag unchanged, when there
    // are no source points, fewer targets than sources, fewer pairs than the model needs
    // (3 for affine and conformal, 6 for projective and pseudo-affine) or the pairs do not
    // determine the model (points on one line, repeated points). Targets beyond the
    // number of sources take no part.
    int Fit();
    // The fewest control-point pairs the model's fit takes.
    static std::size_t PairsNeeded(int nModel);

    // p mapped with the forward or inverse block by the formula of m_nModel (any code
    // other than 1, 2, 3 maps as affine). A point on the projective vanishing line has no
    // image and is returned unchanged.
    CMXPoint2D TransformPoint(const CMXPoint2D& p) const;
    CMXPoint2D TransformPointInverse(const CMXPoint2D& p) const;

    bool m_bFitted = false;
    int m_nModel = MX_WARP_AFFINE;
    double m_dForward[MX_WARP_COEFFICIENT_COUNT] = {};
    double m_dInverse[MX_WARP_COEFFICIENT_COUNT] = {};
    std::vector<CMXPoint2D> m_arrSource;
    std::vector<CMXPoint2D> m_arrTarget;
};
