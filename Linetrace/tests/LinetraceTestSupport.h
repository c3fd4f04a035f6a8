/*
 * Gives the tests a raster in memory, a host that records its calls and access to the private
 * steps of the vectorizer. A test draws ink into a BufferPixelSource, hands its address and, if
 * wanted, a RecordingHost to a CVectorizing, and then drives that directly or through
 * CVectorizingTestAccess. Afterwards it reads back the read counters, messages and lists. Source
 * and host are passed by pointer and must stay alive while the vectorizer works.
 */
#pragma once

#include "Linetrace/Vectorizing.h"

#include <cmath>
#include <string>
#include <vector>

// A white raster in memory on which tests draw black ink.
class BufferPixelSource : public IVectorizingPixelSource
{
public:
    static constexpr LinetraceColor kWhite = 0xFFFFFF;
    static constexpr LinetraceColor kBlack = 0x000000;

    BufferPixelSource(int width, int height) : m_width(width), m_height(height), m_pixels(width * height, kWhite) {}

    // Rows of text: '#' is ink, anything else paper.
    static BufferPixelSource FromRows(const std::vector<std::string>& rows)
    {
        // The first row sets the width, so no later row may be shorter; no rows at all give a
        // raster of 0 by 0.
        BufferPixelSource source(static_cast<int>(rows.empty() ? 0 : rows[0].size()), static_cast<int>(rows.size()));
        for (int y = 0; y < source.m_height; ++y) {
            for (int x = 0; x < source.m_width; ++x) {
                if (rows[y][x] == '#') {
                    source.Set(x, y);
                }
            }
        }
        return source;
    }

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    // A read outside the raster is answered with kInvalidColor and counted, so a test can demand
    // that none took place.
    LinetraceColor GetPixel(int x, int y) const override
    {
        ++reads;
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
            ++outOfBoundsReads;
            return kInvalidColor;
        }
        return m_pixels[static_cast<std::size_t>(y) * m_width + x];
    }

    // Pixels outside are dropped silently, which lets strokes and rings run over the edge of the
    // raster.
    void Set(int x, int y, LinetraceColor color = kBlack)
    {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height) {
            m_pixels[static_cast<std::size_t>(y) * m_width + x] = color;
        }
    }
    void Clear(int x, int y) { Set(x, y, kWhite); }

    // A stroke of the given width: every pixel within width/2 of the segment.
    void DrawLine(double x1, double y1, double x2, double y2, double width)
    {
        const double half = width / 2.0;
        // The box is one pixel larger than the stroke on all sides, so rounding cannot cut off
        // ink; the distance test below decides.
        const int minX = static_cast<int>(std::floor(std::min(x1, x2) - half - 1));
        const int maxX = static_cast<int>(std::ceil(std::max(x1, x2) + half + 1));
        const int minY = static_cast<int>(std::floor(std::min(y1, y2) - half - 1));
        const int maxY = static_cast<int>(std::ceil(std::max(y1, y2) + half + 1));
        const double lx = x2 - x1;
        const double ly = y2 - y1;
        const double length2 = lx * lx + ly * ly;
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                // t is the place of the nearest point along the segment, 0 at the first end and 1
                // at the second. A segment of no length would divide by zero, so it uses 0 and
                // draws a dot.
                double t = length2 > 0 ? ((x - x1) * lx + (y - y1) * ly) / length2 : 0.0;
                // Clamping measures pixels beyond an end from that end, which rounds the caps: a
                // stroke of width 13 starting at x = 150 already has ink at x = 144.
                t = std::max(0.0, std::min(1.0, t));
                const double dx = x - (x1 + t * lx);
                const double dy = y - (y1 + t * ly);
                // The limit itself counts as ink, so a level line on a whole row covers three rows
                // at width 2 as well as at width 3.
                if (dx * dx + dy * dy <= half * half) {
                    Set(x, y);
                }
            }
        }
    }

    // A ring of the given stroke width around (cx, cy).
    void DrawRing(double cx, double cy, double radius, double width)
    {
        const double half = width / 2.0;
        for (int y = static_cast<int>(cy - radius - width - 1); y <= cy + radius + width + 1; ++y) {
            for (int x = static_cast<int>(cx - radius - width - 1); x <= cx + radius + width + 1; ++x) {
                const double d = std::hypot(x - cx, y - cy);
                if (std::abs(d - radius) <= half) {
                    Set(x, y);
                }
            }
        }
    }

    // Mutable because GetPixel is const and still has to count.
    mutable long long reads = 0;
    mutable long long outOfBoundsReads = 0;

private:
    int m_width;
    int m_height;
    std::vector<LinetraceColor> m_pixels;
};

// Records what the vectorizer tells its host.
class RecordingHost : public IVectorizingHost
{
public:
    void OnTracePaused() override { ++pauses; }
    void OnTraceFiled(const std::string& message) override { filedMessages.push_back(message); }
    void OnError(const std::string& caption, const std::string& text) override
    {
        // Caption and text are joined with a colon and a space; tests compare the joined string.
        errors.push_back(caption + ": " + text);
    }

    int pauses = 0;
    std::vector<std::string> filedMessages;
    std::vector<std::string> errors;
};

// Opens the private steps of the vectorizer to the tests.
class CVectorizingTestAccess
{
public:
    // Keeps a reference, so the vectorizer must outlive this object.
    explicit CVectorizingTestAccess(CVectorizing& v) : v(v) {}

    _CIRCLE_MASK_ FullMask(int radius)
    {
        _CIRCLE_MASK_ mask;
        v.MakeMask(radius, mask);
        return mask;
    }
    _CIRCLE_MASK_ ArcMask(int radius, int angle, int span)
    {
        _CIRCLE_MASK_ mask;
        v.MakeMask(radius, angle, span, mask);
        return mask;
    }
    _ANGLE_VECTOR_* InitialViews(int x, int y, int radius) { return v.GetInitialView(x, y, radius); }
    // The span is fixed at 240 degrees, 120 to either side of the angle.
    _ANGLE_VECTOR_* ArcViews(int x, int y, int radius, int angle) { return v.GetViewList(x, y, radius, angle, 240); }
    _ANGLE_VECTOR_* ValidViews(int x, int y, int radius, int angle, int* count)
    {
        return v.GetValidView(nullptr, x, y, radius, angle, count);
    }
    void Free(_ANGLE_VECTOR_* list) { v.FreeAngleVector(list); }
    int PixelCheck(int x1, int y1, int x2, int y2, int* steps) { return v.PixelCheck(x1, y1, x2, y2, steps); }
    bool BackgroundCheck(int x1, int y1, int x2, int y2) { return v.BackgroundCheck(x1, y1, x2, y2); }
    int LinePixels(int x1, int y1, int x2, int y2, std::vector<LinetracePoint>& points)
    {
        return v.GetLineMaskCount(x1, y1, x2, y2, points);
    }
    int NextView(int x, int y, int angle, _ANGLE_VECTOR_*& next)
    {
        _ANGLE_VECTOR_ current{angle, v.m_nLineWidth, x, y, 0, 4, nullptr};
        // Sets the current position and angle to match the arguments, so the step does not start
        // from what an earlier call left behind.
        v.m_nCurX = x;
        v.m_nCurY = y;
        v.m_nCurAngle = angle;
        return v.GetNextView(&current, x, y, angle, next);
    }
    // Feeds the width in as a measured sample through CalculateAverage instead of writing
    // m_nLineWidth.
    void SetWidth(int width) { v.CalculateAverage(width); }
    void SetWorkRect(int w, int h)
    {
        v.m_ptWorkMin = {0, 0};
        // The upper corner is inclusive: 120 by 120 gives (119, 119).
        v.m_ptWorkMax = {w - 1, h - 1};
    }
    _JUNCTION_* NewJunction(int x, int y) { return v.AllocJunction(x, y); }
    bool ListJunction(_JUNCTION_* j) { return v.AddNewJunction(j); }
    void AddDirection(_JUNCTION_* j, int angle, LinetracePoint start, int used)
    {
        // The direction gets the current line width, so call SetWidth first if that matters.
        v.GetNewJunction(j, angle, start, v.m_nLineWidth, used);
    }
    void CalculateBranch(int angle, int x, int y) { v.CalculateBranch(angle, x, y); }
    int BranchDirection(_ANGLE_VECTOR_*& view, int& x, int& y) { return v.GetBranchDirection(view, x, y); }
    double LineWidth(const std::vector<_V_POINT_>& vertices)
    {
        // Passes the index of the last vertex, not the number of vertices: four vertices give 3.
        return v.GetLineWidth(vertices.data(), static_cast<int>(vertices.size()) - 1);
    }

private:
    CVectorizing& v;
};

inline int CountViews(const _ANGLE_VECTOR_* list)
{
    int n = 0;
    for (; list; list = list->next) {
        ++n;
    }
    return n;
}

inline int CountPoints(const _T_POINT_* list)
{
    int n = 0;
    for (; list; list = list->next) {
        ++n;
    }
    return n;
}
