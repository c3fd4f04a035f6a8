/*
 * Copies, moves, measures and stores a polygon made of rings it owns. WriteBody and ReadBody share
 * one layout: ring count, the rings, then the area. Reading replaces the rings and the area
 * together or not at all, and leaves the rectangle to UpdateMBR.
 */
#include "Vector/Data/MXPolygon.h"

#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"

CMXPolygon::CMXPolygon() : CMXEntity(MX_ENTITY_POLYGON) {}

CMXPolygon::CMXPolygon(const CMXPolygon& other) : CMXEntity(other), m_dArea(other.m_dArea)
{
    m_ringList.reserve(other.m_ringList.size());
    // Each ring is copied in depth, so changing a clone leaves the original alone; a null entry in
    // the list is not allowed.
    for (const auto& ring : other.m_ringList)
        m_ringList.push_back(std::make_unique<CMXVertexList>(*ring));
}

std::unique_ptr<CMXEntity> CMXPolygon::Clone() const
{
    return std::make_unique<CMXPolygon>(*this);
}

CMXVertexList* CMXPolygon::GetRing(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetRingCount())
        return nullptr;
    // The polygon stays the owner: the pointer holds until that ring is removed or the list is
    // replaced, and appending other rings does not disturb it.
    return m_ringList[static_cast<std::size_t>(nIndex)].get();
}

void CMXPolygon::UpdateMBR()
{
    if (m_ringList.empty())
        return;
    m_mxMBR.SetEmpty();
    for (const auto& ring : m_ringList)
        for (int i = 0; i < ring->m_nCount; ++i)
            m_mxMBR.Extend(ring->m_arrVertex[i]);
}

void CMXPolygon::UpdateByType()
{
    UpdateMBR();
    UpdateArea();
}

void CMXPolygon::Offset(double dX, double dY, double dZ)
{
    for (auto& ring : m_ringList)
        ring->Move(dX, dY, dZ);
    // The area needs no update, since shifting every ring alike does not change it.
    OffsetMBR(dX, dY, dZ);
}

void CMXPolygon::WriteBody(CMXRecordWriter& writer) const
{
    writer.WriteInt32(GetRingCount());
    for (const auto& ring : m_ringList)
        writer.WriteVertexList(*ring);
    writer.WriteDouble(m_dArea);
}

bool CMXPolygon::ReadBody(CMXRecordReader& reader)
{
    const std::size_t start = reader.GetOffset();
    std::int32_t nRings = 0;
    // Every ring takes at least its 4-byte count, which bounds what a count may claim.
    if (!reader.ReadInt32(nRings) || !reader.HasRoomFor(nRings, 4)) {
        reader.Seek(start);
        return false;
    }
    std::vector<std::unique_ptr<CMXVertexList>> rings;
    for (int i = 0; i < nRings; ++i) {
        auto ring = std::make_unique<CMXVertexList>();
        if (!reader.ReadVertexList(*ring)) {
            reader.Seek(start);
            return false;
        }
        // Stored rings of 4, 0 and 5 vertices become rings 0 and 1, so the count written back can
        // be lower than the one read.
        if (ring->m_nCount > 0)
            rings.push_back(std::move(ring));
    }
    double dArea = 0.0;
    if (!reader.ReadDouble(dArea)) {
        reader.Seek(start);
        return false;
    }
    // Nothing can fail from here on, so the polygon never holds half a record.
    m_ringList = std::move(rings);
    m_dArea = dArea;
    return true;
}
