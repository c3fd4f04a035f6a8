#pragma once
// Ellipse entity (type code 7): centre, semi-axes along its own x and y, and a
// rotation in whole degrees counter-clockwise.
#include "Vector/Data/MXEntity.h"

class CMXVertexList;

class CMXEllipse : public CMXEntity
{
public:
    CMXEllipse();
    CMXEllipse(const CMXEllipse& other) = default;
    std::unique_ptr<CMXEntity> Clone() const override;

    void Offset(double dX, double dY, double dZ);
    void OffsetByVertex(const CMXVertex& offset) override { Offset(offset.x, offset.y, offset.z); }
    // The rectangle of the outline (which may lie slightly inside the true ellipse when
    // it is rotated), z 0.
    void UpdateMBR();

    void WriteBody(CMXRecordWriter& writer) const override;

    double m_dRadiusX = 0.0;
    double m_dRadiusY = 0.0;
    int m_nRotation = 0;
    CMXVertex m_vtCentre;

protected:
    bool ReadBody(CMXRecordReader& reader) override;
    void UpdateByType() override { UpdateMBR(); }
};

// Replaces the list's contents by the ellipse's outline, rotated and moved by the centre:
// points at polar angles from 0 to 360 degrees at 3-degree steps (121 points), each step
// cut into equal parts when the axes need it to keep every chord within the chord
// tolerance of arcs, as an arc's outline is.
void MXVertexListSetEllipse(CMXVertexList& list, const CMXEllipse& ellipse);

// The point of an ellipse centred at the origin at polar angle dDegrees (0..360, before
// the rotation), rotated by nRotation degrees; z 0. The axis points are exact.
CMXVertex MXEllipsePointAtAngle(double dRadiusX, double dRadiusY, int nRotation, double dDegrees);
