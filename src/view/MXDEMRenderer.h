#pragma once
// Draws the loaded elevation model under the vector data, into the view's off-screen
// picture: either as shaded relief (flat-shaded facets lit by one directional light
// from the south-west, above) or as cells in the colours of the elevation legend.
//
// Only what is visible is computed: the world window clipped to the grid, sampled at
// whole pixels (never finer than the grid's cells), and of that only the part inside
// the device rectangle to fill.
#include "Vector/Data/MXVertex.h"

#include <cstdint>
#include <vector>

class CMXDraw;
class CMXLegendTable;
class CSDM;
class QImage;
class QRect;

// The heights of the visible part of a grid sampled at the drawing's resolution.
struct MXReliefSamples
{
    int nPixelsPerSample = 1; // L
    double dStep = 0.0;       // s = L world pixels, in world units
    int nColumns = 0;         // N
    int nRows = 0;            // Q
    double dMinX = 0.0;       // world position of sample (0, 0)
    double dMinY = 0.0;
    double dMaxX = 0.0;   // the far corner of the sampled part: the last samples lie up to a
    double dMaxY = 0.0;   // step beyond it, and the relief is cut there
    std::vector<float> z; // heights in pixel units, row after row from the south
    std::vector<std::uint8_t> valid;
    float At(int r, int c) const { return z[std::size_t(r) * std::size_t(nColumns) + std::size_t(c)]; }
    bool IsValid(int r, int c) const { return valid[std::size_t(r) * std::size_t(nColumns) + std::size_t(c)] != 0; }
};

class CMXDEMRenderer
{
public:
    CMXDEMRenderer() = default;
    virtual ~CMXDEMRenderer();

    // Shaded relief into the pixels of the device rectangle; the rest is untouched.
    void DrawRelief(QImage& surface, const CMXDraw& draw, const QRect& client) const;
    // The legend colour of the node below and left of each pixel's centre (white where
    // no range holds the height; nodes without a height are left as they are). 1 when
    // drawn, 0 when no grid is loaded.
    short DrawLegendCells(QImage& surface, const CMXDraw& draw, const QRect& client,
                          const CMXLegendTable& legend) const;

    // Pixels per sample: the smaller cell size over the world width of one pixel,
    // truncated, at least 1.
    static int PixelsPerSample(double dMinCellSize, double dPixelWidth);
    // The grid's height at a world position, interpolated on the two triangles of its
    // cell; false outside the grid or where a node it needs has no height.
    static bool InterpolateHeight(const CSDM& grid, double x, double y, double& z);
    // Samples the world window (clipped to the grid) for the relief; false when nothing
    // of the grid is visible.
    static bool SampleWindow(const CSDM& grid, const CMXDraw& draw, MXReliefSamples& samples);
    // The grey level (0..1) of a facet with the unit normal: global ambient 0.2, the
    // light's ambient 0.1 and its diffuse 0.8 on a white material.
    static double ShadeOf(const CMXVertex& normal);

    static CMXVertex FaceNormal(const CMXVertex& p1, const CMXVertex& p2, const CMXVertex& p3);
    static CMXVertex Normalize(const CMXVertex& v);

    // Not owned; set by the view before drawing.
    CSDM* m_pDEM = nullptr;
};
