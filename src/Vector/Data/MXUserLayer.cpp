/*
 * Searches, counts and moves across the system layers of a group, stores the group's own record,
 * and looks groups up in their list. Write and Read share one field order, so a change to one
 * needs the same change in the other; neither handles the system layers. The lookups inside a
 * group iterate directly, whereas GetEntityCount and the group list's two searches walk with the
 * list's cursor and must not run inside another cursor walk of the same list.
 */
#include "Vector/Data/MXUserLayer.h"

#include "Vector/Data/MXLayerRecord.h"
#include "Vector/Data/MXListAccess.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXTextCompare.h"

#include <utility>

// ---- CMXUserLayer ----

int CMXUserLayer::AddSystemLayer(CMXSystemLayer* layer)
{
    return m_mxSystemLayerList.AddTail(layer);
}

CMXSystemLayer* CMXUserLayer::FindSystemLayerByName(const char* pszName) const
{
    // A null name is compared as the empty text, so it matches the first layer without a name.
    const std::string_view name = pszName ? pszName : "";
    for (CMXSystemLayer* layer : m_mxSystemLayerList)
        if (layer && MXSameTextIgnoringCase(layer->m_pszName, name))
            return layer;
    return nullptr;
}

CMXSystemLayer* CMXUserLayer::FindSystemLayerByNumber(short nNumber) const
{
    for (CMXSystemLayer* layer : m_mxSystemLayerList)
        if (layer && layer->m_nLayerId == nNumber)
            return layer;
    return nullptr;
}

int CMXUserLayer::DeleteSystemLayerByNumber(short nNumber)
{
    return m_mxSystemLayerList.DeleteByNumber(nNumber);
}

int CMXUserLayer::GetEntityCount()
{
    int nCount = 0;
    const int nLayers = m_mxSystemLayerList.GetCount();
    m_mxSystemLayerList.MoveFirst();
    // The walk is bounded by the count taken beforehand, because a null entry has to be skipped
    // and must not be taken for the end of the list.
    for (int i = 0; i < nLayers; ++i)
        if (CMXSystemLayer* layer = m_mxSystemLayerList.GetNext())
            nCount += layer->m_mxEntityList.GetCount();
    return nCount;
}

void CMXUserLayer::MoveEntities(const CMXVertex& offset)
{
    for (CMXSystemLayer* layer : m_mxSystemLayerList)
        if (layer)
            layer->MoveEntities(offset);
}

void CMXUserLayer::SetName(const char* pszName)
{
    m_pszName = pszName ? pszName : "";
}

void CMXUserLayer::SetDescription(const char* pszDescription)
{
    m_pszDescription = pszDescription ? pszDescription : "";
}

int CMXUserLayer::Write(CMXRecordWriter& writer) const
{
    writer.WriteInt16(m_nLayerId);
    MXLayerStyleFields::From(*this).Write(writer);
    writer.WriteMBR(m_mxMBR);
    writer.WriteOptionalCountedString(m_pszName);
    writer.WriteOptionalCountedString(m_pszDescription);
    return MX_RESULT_SUCCESS;
}

int CMXUserLayer::Read(CMXRecordReader& reader)
{
    const std::size_t start = reader.GetOffset();
    std::int16_t nLayerId = 0;
    MXLayerStyleFields style;
    CMXMBR mbr;
    std::string name;
    std::string description;
    // Evaluation stops at the first read that fails. Everything goes into locals until the last
    // field is in, which is what keeps the layer unchanged on a short record.
    if (!reader.ReadInt16(nLayerId) || !style.Read(reader) || !reader.ReadMBR(mbr) ||
        !reader.ReadOptionalCountedString(name) || !reader.ReadOptionalCountedString(description)) {
        // Earlier fields may already have been consumed, so the reader has to be moved back.
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    m_nLayerId = nLayerId;
    style.ApplyTo(*this);
    m_mxMBR = mbr;
    m_pszName = std::move(name);
    m_pszDescription = std::move(description);
    return MX_RESULT_SUCCESS;
}

// ---- CMXUserLayerList ----

CMXUserLayer* CMXUserLayerList::GetAt(int nIndex) const
{
    return MXItemAt(m_items, nIndex);
}

void CMXUserLayerList::DeleteAll()
{
    // Each group's system layer list goes with it, so system layers reachable only through the
    // group have to be dealt with before this call.
    for (CMXUserLayer* layer : TakeAll())
        delete layer;
}

CMXUserLayer* CMXUserLayerList::FindById(short nNumber)
{
    const int nCount = GetCount();
    MoveFirst();
    for (int i = 0; i < nCount; ++i) {
        CMXUserLayer* layer = GetNext();
        // A match ends the walk early and leaves the cursor where it stopped; call MoveFirst
        // before starting another walk.
        if (layer && layer->m_nLayerId == nNumber)
            return layer;
    }
    return nullptr;
}

CMXUserLayer* CMXUserLayerList::FindByName(const char* pszName)
{
    const std::string_view name = pszName ? pszName : "";
    const int nCount = GetCount();
    MoveFirst();
    for (int i = 0; i < nCount; ++i) {
        CMXUserLayer* layer = GetNext();
        if (layer && MXSameTextIgnoringCase(layer->m_pszName, name))
            return layer;
    }
    return nullptr;
}
