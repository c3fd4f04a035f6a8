/*
 * Keeps a line string's vertices together with two values derived from them, the rectangle and the
 * 2D length. UpdateByType refreshes both from the vertices, while reading a body restores the
 * stored length and leaves the rectangle as it is.
 */
#include "Vector/Data/MXLine.h"

#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"

#include <utility>

CMXLine::CMXLine() : CMXEntity(MX_ENTITY_LINE) {}

std::unique_ptr<CMXEntity> CMXLine::Clone() const
{
    return std::make_unique<CMXLine>(*this);
}

int CMXLine::AddVertex(double dX, double dY, double dZ)
{
    m_mxVertices.AddXYZ(dX, dY, dZ);
    m_mxMBR.ExtendXY(dX, dY);
    return MX_RESULT_SUCCESS;
}

void CMXLine::ComputeLength()
{
    // Summed in a local, which stays in a register (every line of a map that is read
    // comes through here).
    const CMXVertex* vertices = m_mxVertices.m_arrVertex;
    double dLength = 0.0;
    // Comparing i + 1 with the count gives no pass for zero or one vertex, so the null array of an
    // empty line is not touched. The vertices (0,0), (3,4), (3,10) give 5 + 6 = 11.
    for (int i = 0; i + 1 < m_mxVertices.m_nCount; ++i)
        dLength += vertices[i].Distance2D(vertices[i + 1]);
    m_dLength = dLength;
}

void CMXLine::UpdateMBR()
{
    SetMBRFromVertices(m_mxVertices);
}

void CMXLine::UpdateByType()
{
    UpdateMBR();
    ComputeLength();
}

void CMXLine::Move(double dX, double dY, double dZ)
{
    m_mxVertices.Move(dX, dY, dZ);
    // A shift changes no distance between vertices, so the length needs no new sum.
    OffsetMBR(dX, dY, dZ);
}

void CMXLine::MoveByVertex(const CMXVertex& offset)
{
    Move(offset.x, offset.y, offset.z);
}

CMXVertex* CMXLine::GetLastVertex()
{
    if (m_mxVertices.m_nCount <= 0)
        return nullptr;
    return &m_mxVertices.m_arrVertex[m_mxVertices.m_nCount - 1];
}

void CMXLine::WriteBody(CMXRecordWriter& writer) const
{
    writer.WriteVertexList(m_mxVertices);
    writer.WriteDouble(m_dLength);
}

bool CMXLine::ReadBody(CMXRecordReader& reader)
{
    const std::size_t start = reader.GetOffset();
    CMXVertexList vertices;
    double dLength = 0.0;
    if (!reader.ReadVertexList(vertices) || !reader.ReadDouble(dLength)) {
        reader.Seek(start);
        return false;
    }
    // Reached only when both parts were read; the former vertices go into the local and are
    // released with it.
    std::swap(m_mxVertices, vertices);
    m_dLength = dLength;
    return true;
}
