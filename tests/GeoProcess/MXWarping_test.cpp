/*
 * Fits coordinate mappings to point pairs and checks the result against formulas whose
 * coefficients are known. Source and target points are paired by index; Fit turns them into the
 * coefficient block and sets the fitted flag, and the transform calls then use that block. Each
 * formula belongs to one model, so an exact fit must reproduce it. Other tests cover the layout of
 * the coefficients, input that is refused, and use before fitting.
 */
#include "GeoProcess/MXWarping.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Mapping = CMXPoint2D (*)(const CMXPoint2D&);

// Only loads the model and the pairs; the caller must still call Fit. That lets a test alter the
// targets first or check that the fit is refused.
CMXWarping Fitted(int nModel, const std::vector<CMXPoint2D>& sources, Mapping mapping)
{
    CMXWarping warping;
    warping.m_nModel = nModel;
    for (const CMXPoint2D& p : sources) {
        warping.m_arrSource.push_back(p);
        warping.m_arrTarget.push_back(mapping(p));
    }
    return warping;
}

const std::vector<CMXPoint2D> kSixPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 7}, {8, 2}};

CMXPoint2D Identity(const CMXPoint2D& p)
{
    return p;
}

// Swapping x and y makes this a reflection with scale 2 (determinant -4), which no rotation with
// scaling can reproduce.
CMXPoint2D Mirror(const CMXPoint2D& p)
{
    return {2 * p.y + 5, 2 * p.x - 3};
}

CMXPoint2D Affine(const CMXPoint2D& p)
{
    return {1.5 * p.x - 0.25 * p.y + 100, 0.5 * p.x + 2 * p.y - 40};
}

// Both coordinates share the divisor w, which runs only from 1 to 1.03 over the six points, far
// from zero.
CMXPoint2D Projective(const CMXPoint2D& p)
{
    const double w = 0.001 * p.x + 0.002 * p.y + 1;
    return {(2 * p.x + p.y + 3) / w, (-p.x + 3 * p.y + 1) / w};
}

// The x * y term sets this apart from an affine mapping: (10, 10) goes to (18, 17).
CMXPoint2D PseudoAffine(const CMXPoint2D& p)
{
    return {p.x + 0.5 * p.y + 0.01 * p.x * p.y + 2, 2 * p.y - 0.02 * p.x * p.y - 1};
}

} // namespace

TEST(MXWarping, EachModelFitsItsOwnMappingExactlyBothWays)
{
    struct Case
    {
        int model;
        Mapping mapping;
    };
    // The last entry expects a model number of 7 to be fitted as affine.
    const Case cases[] = {{MX_WARP_AFFINE, Affine},
                          {MX_WARP_CONFORMAL, Mirror},
                          {MX_WARP_PROJECTIVE, Projective},
                          {MX_WARP_PSEUDO_AFFINE, PseudoAffine},
                          {7, Affine}};
    for (const Case& c : cases) {
        CMXWarping warping = Fitted(c.model, kSixPoints, c.mapping);
        ASSERT_EQ(warping.Fit(), 1) << c.model;
        EXPECT_TRUE(warping.m_bFitted);
        EXPECT_NEAR(warping.m_dForward[MX_WARP_VARIANCE_INDEX], 0.0, 1e-12) << c.model;
        for (const CMXPoint2D& p : kSixPoints) {
            const CMXPoint2D expected = c.mapping(p);
            const CMXPoint2D mapped = warping.TransformPoint(p);
            EXPECT_NEAR(mapped.x, expected.x, 1e-8) << c.model;
            EXPECT_NEAR(mapped.y, expected.y, 1e-8) << c.model;
            if (c.model != MX_WARP_PSEUDO_AFFINE) {
                // The inverse of a pseudo-affine mapping is not pseudo-affine itself.
                const CMXPoint2D back = warping.TransformPointInverse(expected);
                EXPECT_NEAR(back.x, p.x, 1e-8) << c.model;
                EXPECT_NEAR(back.y, p.y, 1e-8) << c.model;
            }
        }
    }
}

TEST(MXWarping, CoefficientLayout)
{
    CMXWarping conformal = Fitted(MX_WARP_CONFORMAL, {{0, 0}, {1, 0}, {0, 1}}, Mirror);
    ASSERT_EQ(conformal.Fit(), 1);
    // The two offsets of Mirror come first, then the pair 0 and 2 from which both of its rows are
    // built.
    const double expected[] = {5, -3, 0, 2};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(conformal.m_dForward[k], expected[k], 1e-12) << k;

    // Identity targets: projective c2 = c6 = 1, c8 = c9 = 0; affine from three pairs is
    // exact, so variance and standard errors are 0.
    CMXWarping projective = Fitted(MX_WARP_PROJECTIVE, kSixPoints, Identity);
    ASSERT_EQ(projective.Fit(), 1);
    const double identity[] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Starts at 2, so the first two entries of the expected list are not compared.
    for (int k = 2; k < 10; ++k)
        EXPECT_NEAR(projective.m_dForward[k], identity[k], 1e-9) << k;

    CMXWarping affine = Fitted(MX_WARP_AFFINE, {{0, 0}, {4, 1}, {1, 5}}, Affine);
    ASSERT_EQ(affine.Fit(), 1);
    // Three pairs give six equations for six unknowns. Nothing is left over to estimate an error
    // from, and a division by that zero surplus would give NaN, which fails this comparison.
    for (int k = MX_WARP_STANDARD_ERROR_OFFSET; k < MX_WARP_COEFFICIENT_COUNT; ++k)
        EXPECT_NEAR(affine.m_dForward[k], 0.0, 1e-9) << k;

    // Over-determined with noise: residuals give a positive variance and standard errors.
    CMXWarping noisy = Fitted(MX_WARP_AFFINE, kSixPoints, Affine);
    noisy.m_arrTarget[4].x += 0.5;
    ASSERT_EQ(noisy.Fit(), 1);
    EXPECT_GT(noisy.m_dForward[MX_WARP_VARIANCE_INDEX], 0.0);
    // The standard error of coefficient k is stored at k plus the offset.
    EXPECT_GT(noisy.m_dForward[2 + MX_WARP_STANDARD_ERROR_OFFSET], 0.0);
}

TEST(MXWarping, RefusalsLeaveBlocksAndFlagUnchanged)
{
    struct Case
    {
        int model;
        std::vector<CMXPoint2D> sources;
        int dropTargets;
    };
    const std::vector<CMXPoint2D> five(kSixPoints.begin(), kSixPoints.begin() + 5);
    // The sizes sit just below what a model needs: two pairs for conformal, five for projective
    // and pseudo-affine. The fifth case lacks one target and is refused, although the five
    // complete pairs would be enough for affine.
    const Case cases[] = {
        {MX_WARP_AFFINE, {}, 0},
        {MX_WARP_CONFORMAL, {{0, 0}, {1, 1}}, 0},
        {MX_WARP_PROJECTIVE, five, 0},
        {MX_WARP_PSEUDO_AFFINE, five, 0},
        {MX_WARP_AFFINE, kSixPoints, 1},
        // On one line the normal equations are singular.
        {MX_WARP_AFFINE, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0},
    };
    for (const Case& c : cases) {
        CMXWarping warping = Fitted(c.model, c.sources, Affine);
        warping.m_arrTarget.resize(warping.m_arrTarget.size() - c.dropTargets);
        // A marker in the first slot shows up any write by a refused fit; slot 2 must likewise
        // keep its initial 0.
        warping.m_dForward[0] = 42.0;
        EXPECT_EQ(warping.Fit(), 0) << c.model << " " << c.sources.size();
        EXPECT_FALSE(warping.m_bFitted);
        EXPECT_EQ(warping.m_dForward[0], 42.0);
        EXPECT_EQ(warping.m_dForward[2], 0.0);
    }
    // A longer target list: the surplus takes no part.
    CMXWarping surplus = Fitted(MX_WARP_AFFINE, {{0, 0}, {4, 1}, {1, 5}}, Affine);
    // A pair this far off would ruin the fit if it were used. Without it (2, 2) maps to x = 3 -
    // 0.5 + 100 = 102.5.
    surplus.m_arrTarget.push_back({1e6, -1e6});
    EXPECT_EQ(surplus.Fit(), 1);
    EXPECT_NEAR(surplus.TransformPoint({2, 2}).x, Affine({2, 2}).x, 1e-9);
}

TEST(MXWarping, UnfittedMapsToOriginAndCopiesMapAlike)
{
    const CMXWarping empty;
    EXPECT_EQ(empty.TransformPoint({5, 6}).x, 0.0);
    EXPECT_EQ(empty.TransformPointInverse({5, 6}).y, 0.0);

    CMXWarping fitted = Fitted(MX_WARP_PROJECTIVE, kSixPoints, Projective);
    ASSERT_EQ(fitted.Fit(), 1);
    CMXWarping copy;
    copy = fitted;
    // The copy is never fitted itself, so equal results, compared without tolerance, show that
    // assignment carries over the coefficients and the fitted state.
    const CMXPoint2D a = fitted.TransformPoint({4, 4}), b = copy.TransformPoint({4, 4});
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
}
