#pragma once
// Line string entity (type code 2).
#include "Vector/Data/MXDatatype.h"
#include "Vector/Data/MXEntity.h"

class CMXLine : public CMXEntity
{
public:
    CMXLine();
    CMXLine(const CMXLine& other) = default;
    std::unique_ptr<CMXEntity> Clone() const override;

    // Appends the vertex and extends the rectangle; the length stays as it was until
    // ComputeLength runs. MX_RESULT_SUCCESS.
    int AddVertex(double dX, double dY, double dZ);
    // Sum of the 2D distances between consecutive vertices; 0 below two vertices.
    void ComputeLength();
    // The rectangle of the vertices' x and y (empty for no vertices); the length is left alone.
    void UpdateMBR();

    void Move(double dX, double dY, double dZ);
    void MoveByVertex(const CMXVertex& offset);
    void OffsetByVertex(const CMXVertex& offset) override { MoveByVertex(offset); }

    // The vertex array itself; null for a line without vertices.
    CMXVertex* GetVertices() { return m_mxVertices.m_arrVertex; }
    CMXVertex* GetLastVertex();

    void WriteBody(CMXRecordWriter& writer) const override;

    CMXVertexList m_mxVertices;
    // 2D length as last computed or read; 0 when made.
    double m_dLength = 0.0;

protected:
    bool ReadBody(CMXRecordReader& reader) override;
    void UpdateByType() override;
};
