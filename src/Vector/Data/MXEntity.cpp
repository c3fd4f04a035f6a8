/*
 * Holds what entities of every type share: copying, the by-layer flag, and the record header with
 * the hooks for the body. Write puts out the header and then calls the virtual WriteBody; Read
 * takes the same fields in the same order into a local EntityHeader, checks the type code, and
 * calls the virtual ReadBody before the header reaches the members. UpdateMBR likewise hands over
 * to the virtual UpdateByType.
 */
#include "Vector/Data/MXEntity.h"

#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXVertexList.h"

namespace {

// Holds a header apart from the entity until its type code has been compared, so a record of
// another type overwrites no member.
struct EntityHeader
{
    std::int32_t nType = 0;
    std::int32_t nId = 0;
    std::int16_t nLayerId = 0;
    std::uint8_t byFlags = 0;
    std::uint32_t crLineColor = 0;
    std::int32_t nLineType = 0;
    std::int32_t nLineWidth = 0;
    CMXMBR mbr;
};

bool ReadHeaderFields(CMXRecordReader& reader, EntityHeader& header)
{
    // One check covers every read below: the fields up to the line width take 23 bytes and the two
    // corners of the rectangle 48, together 71.
    if (reader.GetRemains() < MX_ENTITY_HEADER_SIZE)
        return false;
    reader.ReadInt32(header.nType);
    reader.ReadInt32(header.nId);
    reader.ReadInt16(header.nLayerId);
    reader.ReadByte(header.byFlags);
    reader.ReadUInt32(header.crLineColor);
    reader.ReadInt32(header.nLineType);
    reader.ReadInt32(header.nLineWidth);
    reader.ReadMBR(header.mbr);
    return true;
}

// The header fields that belong to the members (the type code is the class's).
void ApplyHeader(CMXEntity& entity, const EntityHeader& header)
{
    entity.m_nId = header.nId;
    entity.m_nLayerId = header.nLayerId;
    entity.m_byFlags = header.byFlags;
    entity.m_crLineColor = header.crLineColor;
    entity.m_nLineType = header.nLineType;
    entity.m_nLineWidth = header.nLineWidth;
    entity.m_mxMBR = header.mbr;
}

} // namespace

CMXEntity::CMXEntity() = default;

CMXEntity::CMXEntity(int nType) : m_nType(nType) {}

// The id and the list place are left out and keep their defaults, so a copy starts with id 0 and
// no recorded node, yet still points to the same system layer and has the same UFID.
CMXEntity::CMXEntity(const CMXEntity& other)
    : m_nLayerId(other.m_nLayerId), m_byFlags(other.m_byFlags), m_crLineColor(other.m_crLineColor),
      m_nLineType(other.m_nLineType), m_nLineWidth(other.m_nLineWidth), m_mxMBR(other.m_mxMBR),
      m_pSystemLayer(other.m_pSystemLayer), m_strUFID(other.m_strUFID), m_nType(other.m_nType)
{}

CMXEntity::~CMXEntity() = default;

std::unique_ptr<CMXEntity> CMXEntity::Clone() const
{
    // Plain new is used because the copy constructor is protected and std::make_unique could not
    // call it.
    return std::unique_ptr<CMXEntity>(new CMXEntity(*this));
}

CMXEntity& CMXEntity::SetByLayer(bool bByLayer)
{
    if (bByLayer)
        m_byFlags |= MX_ENTITY_FLAG_BYLAYER;
    else
        m_byFlags &= static_cast<std::uint8_t>(~MX_ENTITY_FLAG_BYLAYER);
    return *this;
}

int CMXEntity::Write(CMXRecordWriter& writer) const
{
    writer.WriteInt32(m_nType);
    writer.WriteInt32(m_nId);
    writer.WriteInt16(m_nLayerId);
    writer.WriteByte(m_byFlags);
    writer.WriteUInt32(m_crLineColor);
    writer.WriteInt32(m_nLineType);
    writer.WriteInt32(m_nLineWidth);
    writer.WriteMBR(m_mxMBR);
    WriteBody(writer);
    return MX_RESULT_SUCCESS;
}

int CMXEntity::ReadHeader(CMXRecordReader& reader)
{
    const std::size_t start = reader.GetOffset();
    EntityHeader header;
    // The type is compared after the header has been read, so the reader has already moved on and
    // must be set back.
    if (!ReadHeaderFields(reader, header) || header.nType != m_nType) {
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    ApplyHeader(*this, header);
    return MX_RESULT_SUCCESS;
}

int CMXEntity::Read(CMXRecordReader& reader)
{
    const std::size_t start = reader.GetOffset();
    EntityHeader header;
    // The order of the tests matters: the body is read only once the type code matches, since
    // ReadBody takes the bytes to be in its own type's layout.
    if (!ReadHeaderFields(reader, header) || header.nType != m_nType || !ReadBody(reader)) {
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    // The body is in; the header goes in only now, so a failed read changes nothing.
    ApplyHeader(*this, header);
    return MX_RESULT_SUCCESS;
}

void CMXEntity::UpdateMBR()
{
    // A call through a CMXEntity pointer reaches the type's own work only by way of this virtual
    // call; CMXEllipse's UpdateMBR, for example, is a separate method that its UpdateByType calls.
    UpdateByType();
}

void CMXEntity::OffsetByVertex(const CMXVertex&) {}

void CMXEntity::WriteBody(CMXRecordWriter&) const {}

bool CMXEntity::ReadBody(CMXRecordReader&)
{
    // Must be true: Read takes false as a failed record, and a record of type 0 is complete after
    // its header.
    return true;
}

void CMXEntity::UpdateByType() {}

void CMXEntity::OffsetMBR(double dX, double dY, double dZ)
{
    m_mxMBR.m_vtMin.Offset(dX, dY, dZ);
    m_mxMBR.m_vtMax.Offset(dX, dY, dZ);
}

void CMXEntity::SetMBRFromVertices(const CMXVertexList& vertices)
{
    // Built in a local rectangle, which the compiler keeps in registers: the member
    // could alias the vertices.
    CMXMBR box;
    for (int i = 0; i < vertices.m_nCount; ++i)
        box.Extend(vertices.m_arrVertex[i]);
    m_mxMBR = box;
}
