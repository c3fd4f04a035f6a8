#pragma once
// Line string drawn with a user line style (type code 9); the line input tool makes one
// in place of a plain line when the current line type is 5 or more.
#include "Vector/Data/MXDatatype.h"
#include "Vector/Data/MXEntity.h"

#include <cstdint>

class CMXUserStyleLine : public CMXEntity
{
public:
    CMXUserStyleLine();
    CMXUserStyleLine(const CMXUserStyleLine& other) = default;
    std::unique_ptr<CMXEntity> Clone() const override;

    // Appends the vertex and extends the rectangle by it; the length stays as it was.
    // MX_RESULT_SUCCESS.
    int AddVertex(double dX, double dY, double dZ);
    // Sum of the 2D distances between consecutive vertices; 0 below two vertices.
    void UpdateLength();
    // The rectangle of the vertices' x and y (empty for none); the length is left alone.
    void UpdateMBR();

    // Move the extra point, every vertex and both rectangle corners.
    void Offset(double dX, double dY, double dZ);
    void OffsetByVertex(const CMXVertex& offset) override { Offset(offset.x, offset.y, offset.z); }

    void WriteBody(CMXRecordWriter& writer) const override;

    // Number of the user line style (5 or more).
    std::int16_t m_nLineStyleId = 0;
    // A point carried with the line (copied, moved and stored) that the system never
    // places; unset when made.
    CMXVertex m_vtPoint;
    CMXVertexList m_mxVertices;
    // 2D length as last computed or read; 0 when made.
    double m_dLength = 0.0;

protected:
    bool ReadBody(CMXRecordReader& reader) override;
    void UpdateByType() override;
};
