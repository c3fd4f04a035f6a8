/*
 * Keeps the switches, colours and record of a layer, and deletes or unlinks layers in their list.
 * Drawing colours are resolved on each call, either from the layer itself or from the user layer
 * it points to. Write and Read share one field order, with the visibility field depending on the
 * format version. Entities do not go away with their layer, so the code that deletes layers has to
 * deal with them separately.
 */
#include "Vector/Data/MXSystemLayer.h"

#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXLayerRecord.h"
#include "Vector/Data/MXListAccess.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXUserLayer.h"

#include <utility>

// ---- CMXSystemLayer ----

CMXSystemLayer& CMXSystemLayer::SetByLayer(bool bByLayer)
{
    // The complement is computed as int, hence the cast back to a byte. Only the one bit changes:
    // clearing 0x08 in 0x88 leaves 0x80.
    if (bByLayer)
        m_byFlags |= MX_LAYER_FLAG_BYLAYER;
    else
        m_byFlags &= static_cast<std::uint8_t>(~MX_LAYER_FLAG_BYLAYER);
    return *this;
}

CMXSystemLayer& CMXSystemLayer::SetFillPolygon(bool bFill)
{
    if (bFill)
        m_byFlags |= MX_LAYER_FLAG_FILL_POLYGON;
    else
        m_byFlags &= static_cast<std::uint8_t>(~MX_LAYER_FLAG_FILL_POLYGON);
    return *this;
}

void CMXSystemLayer::SetName(const char* pszName)
{
    // Assigning a null pointer to a std::string is undefined, so null is turned into the empty
    // text first.
    m_pszName = pszName ? pszName : "";
}

void CMXSystemLayer::SetDescription(const char* pszDescription)
{
    m_pszDescription = pszDescription ? pszDescription : "";
}

int CMXSystemLayer::DeleteEntityById(int nId)
{
    m_mxEntityList.DeleteEntityById(nId);
    return MX_RESULT_SUCCESS;
}

int CMXSystemLayer::RemoveEntityById(int nId)
{
    m_mxEntityList.RemoveById(nId);
    return MX_RESULT_SUCCESS;
}

void CMXSystemLayer::MoveEntities(const CMXVertex& offset)
{
    for (CMXEntity* entity : m_mxEntityList)
        if (entity)
            entity->OffsetByVertex(offset);
}

std::uint32_t CMXSystemLayer::GetEffectiveLineColor() const
{
    // The pointer decides here, not m_nUserLayerId. Read fills in the number only, so a by-layer
    // layer gives white until m_pUserLayer is set.
    if (!IsByLayer())
        return m_crLineColor;
    return m_pUserLayer ? m_pUserLayer->m_crLineColor : MX_COLOR_WHITE;
}

std::uint32_t CMXSystemLayer::GetEffectiveFillColor() const
{
    if (!IsByLayer())
        return m_crFillColor;
    return m_pUserLayer ? m_pUserLayer->m_crFillColor : MX_COLOR_WHITE;
}

bool CMXSystemLayer::HasVisibilityField(int nVersionMajor, int nVersionMinor)
{
    // Version 2.0 gives false and 2.1 gives true; a major version other than 2 gives false
    // whatever the minor one is.
    return nVersionMajor == 2 && nVersionMinor > 0;
}

int CMXSystemLayer::Write(CMXRecordWriter& writer) const
{
    writer.WriteInt16(m_nLayerId);
    writer.WriteInt16(m_nUserLayerId);
    MXLayerStyleFields::From(*this).Write(writer);
    writer.WriteByte(m_byFlags);
    writer.WriteMBR(m_mxMBR);
    // Written unconditionally, so the record can be read back in step only with a version for
    // which HasVisibilityField is true.
    writer.WriteInt32(m_bOn);
    writer.WriteOptionalCountedString(m_pszName);
    writer.WriteOptionalCountedString(m_pszDescription);
    return MX_RESULT_SUCCESS;
}

int CMXSystemLayer::Read(CMXRecordReader& reader, int nVersionMajor, int nVersionMinor)
{
    const std::size_t start = reader.GetOffset();
    std::int16_t nLayerId = 0;
    std::int16_t nUserLayerId = 0;
    MXLayerStyleFields style;
    std::uint8_t byFlags = 0;
    CMXMBR mbr;
    // Starts from the current value, so a record without the field leaves the switch as it was.
    std::int32_t bOn = m_bOn;
    std::string name;
    std::string description;
    // The && chain stops at the first failed read, and its order must match the order in Write.
    // Everything goes into locals so that a record cut off halfway changes nothing in the layer.
    bool ok = reader.ReadInt16(nLayerId) && reader.ReadInt16(nUserLayerId) && style.Read(reader) &&
              reader.ReadByte(byFlags) && reader.ReadMBR(mbr);
    if (ok && HasVisibilityField(nVersionMajor, nVersionMinor))
        ok = reader.ReadInt32(bOn);
    ok = ok && reader.ReadOptionalCountedString(name) && reader.ReadOptionalCountedString(description);
    if (!ok) {
        // Puts the reader back at the layer number, so the caller can tell where the bad record
        // began.
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    m_nLayerId = nLayerId;
    m_nUserLayerId = nUserLayerId;
    style.ApplyTo(*this);
    m_byFlags = byFlags;
    m_mxMBR = mbr;
    m_bOn = bOn;
    m_pszName = std::move(name);
    m_pszDescription = std::move(description);
    return MX_RESULT_SUCCESS;
}

// ---- CMXSystemLayerList ----

CMXSystemLayer* CMXSystemLayerList::GetAt(int nIndex) const
{
    return MXItemAt(m_items, nIndex);
}

void CMXSystemLayerList::DeleteAll()
{
    // The loop runs over the items taken out of the list, so the list no longer refers to layers
    // while they are being deleted.
    for (CMXSystemLayer* layer : TakeAll()) {
        if (!layer)
            continue;
        // Must come before the delete: destroying the layer leaves its entities alive, and the
        // list that leads to them would be gone.
        layer->m_mxEntityList.DeleteAllEntities();
        delete layer;
    }
}

int CMXSystemLayerList::DeleteByNumber(short nNumber)
{
    // Null entries are skipped before the number is compared. Entities still in the layer are not
    // deleted, so they must be held elsewhere or removed beforehand.
    delete UnlinkFirst([nNumber](const CMXSystemLayer* layer) { return layer && layer->m_nLayerId == nNumber; });
    return MX_RESULT_SUCCESS;
}

int CMXSystemLayerList::RemoveByNumber(short nNumber)
{
    UnlinkFirst([nNumber](const CMXSystemLayer* layer) { return layer && layer->m_nLayerId == nNumber; });
    return MX_RESULT_SUCCESS;
}
