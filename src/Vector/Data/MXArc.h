#pragma once
// Elliptical arc entity (type code 8). It runs counter-clockwise from the start angle
// to the end angle, both in whole degrees in the ellipse's own frame before its
// rotation; equal angles mean the whole ellipse, a start above the end wraps
// through 0.
#include "Vector/Data/MXEntity.h"

class CMXVertexList;

class CMXArc : public CMXEntity
{
public:
    CMXArc();
    CMXArc(const CMXArc& other) = default;
    std::unique_ptr<CMXEntity> Clone() const override;

    void Offset(double dX, double dY, double dZ);
    void OffsetByVertex(const CMXVertex& offset) override { Offset(offset.x, offset.y, offset.z); }
    // The rectangle of the sampled arc points, z 0.
    void UpdateMBR();

    void WriteBody(CMXRecordWriter& writer) const override;

    double m_dRadiusX = 0.0;
    double m_dRadiusY = 0.0;
    int m_nRotation = 0;
    int m_nStartAngle = 0;
    int m_nEndAngle = 0;
    CMXVertex m_vtCentre;

protected:
    bool ReadBody(CMXRecordReader& reader) override;
    void UpdateByType() override { UpdateMBR(); }
};

// The largest distance an outline of a curve may stray from the curve, in map units:
// drawings are imported to it (curves kept as arcs or stroked) and arcs outlined within it.
constexpr double MX_CHORD_TOLERANCE = 0.2617;
// The largest turn of one step of an arc's outline, in degrees.
constexpr int MX_ARC_STEP_DEGREES = 3;

// The largest turn, in radians, of a chord of a circle of the radius that strays at most
// MX_CHORD_TOLERANCE from it, and at most MX_ARC_STEP_DEGREES; 0 for an infinite radius.
double MXArcStepRadians(double dRadius);

// Into how many equal parts each 3-degree step of the outline of an ellipse (a circle
// when both radii are equal) is cut so that no chord strays from the curve by more than
// MX_CHORD_TOLERANCE: at least 1, at most 1000 (an ellipse all but flat is bounded).
int MXOutlineStepParts(double dRadiusX, double dRadiusY);

// Appends the arc's points from the start angle at 3-degree steps, each cut into equal
// parts when the radius needs it to keep within MX_CHORD_TOLERANCE, and the end angle
// itself; then moves every vertex of the list by the centre, so callers pass an empty
// list. Angles outside 0..360 are first brought into 0..359, which keeps any arc within
// two turns.
void MXVertexListAddArc(CMXVertexList& list, const CMXArc& arc);
