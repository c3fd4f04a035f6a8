/*
 * Keeps a styled line's vertices together with the rectangle and length derived from them, and
 * moves, copies and stores them as one entity. AddVertex keeps only the rectangle in step, so
 * UpdateLength has to follow the last added vertex. WriteBody and ReadBody must keep the same
 * field order.
 */
#include "Vector/Data/MXUserStyleLine.h"

#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXVertexListMeasure.h"

#include <utility>

CMXUserStyleLine::CMXUserStyleLine() : CMXEntity(MX_ENTITY_USER_STYLE_LINE) {}

std::unique_ptr<CMXEntity> CMXUserStyleLine::Clone() const
{
    // The copy constructor also duplicates the vertex array, so clone and original can be edited
    // independently.
    return std::make_unique<CMXUserStyleLine>(*this);
}

int CMXUserStyleLine::AddVertex(double dX, double dY, double dZ)
{
    m_mxVertices.AddXYZ(dX, dY, dZ);
    m_mxMBR.ExtendXY(dX, dY);
    return MX_RESULT_SUCCESS;
}

void CMXUserStyleLine::UpdateLength()
{
    m_dLength = MXVertexListLength2D(m_mxVertices);
}

void CMXUserStyleLine::UpdateMBR()
{
    SetMBRFromVertices(m_mxVertices);
}

void CMXUserStyleLine::UpdateByType()
{
    UpdateMBR();
    UpdateLength();
}

void CMXUserStyleLine::Offset(double dX, double dY, double dZ)
{
    m_vtPoint.Offset(dX, dY, dZ);
    m_mxVertices.Move(dX, dY, dZ);
    // Shifting the rectangle avoids a pass over the vertices. The length needs no update, since a
    // shift leaves the distances between vertices as they were.
    OffsetMBR(dX, dY, dZ);
}

void CMXUserStyleLine::WriteBody(CMXRecordWriter& writer) const
{
    writer.WriteInt16(m_nLineStyleId);
    writer.WriteVertex(m_vtPoint);
    writer.WriteVertexList(m_mxVertices);
    writer.WriteDouble(m_dLength);
}

bool CMXUserStyleLine::ReadBody(CMXRecordReader& reader)
{
    const std::size_t start = reader.GetOffset();
    std::int16_t nStyleId = 0;
    CMXVertex point;
    CMXVertexList vertices;
    double dLength = 0.0;
    if (!reader.ReadInt16(nStyleId) || !reader.ReadPosition(point) || !reader.ReadVertexList(vertices) ||
        !reader.ReadDouble(dLength)) {
        reader.Seek(start);
        return false;
    }
    m_nLineStyleId = nStyleId;
    m_vtPoint = point;
    m_mxVertices = std::move(vertices);
    m_dLength = dLength;
    return true;
}
