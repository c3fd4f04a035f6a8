/*
 * Holds the drawing order as bare layer numbers, stores and loads it, and edits it by number or by
 * position. Nothing ties a number to a layer until CheckLayerPriority runs, so after Read or
 * InsertAt the list can hold duplicates and numbers without a layer.
 */
#include "Vector/Data/MXLayerPriority.h"

#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"

#include <unordered_set>

#include <cstdint>
#include <vector>

int CMXLayerPriorityList::Write(CMXRecordWriter& writer) const
{
    writer.WriteInt32(GetCount());
    for (short nNumber : *this)
        writer.WriteInt32(nNumber);
    return MX_RESULT_SUCCESS;
}

int CMXLayerPriorityList::Read(CMXRecordReader& reader)
{
    const std::size_t start = reader.GetOffset();
    std::int32_t nCount = 0;
    // The room check comes before the first append, so a short record leaves the list untouched
    // and the loop need not test its reads.
    if (!reader.ReadInt32(nCount) || !reader.HasRoomFor(nCount, 4)) {
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    for (std::int32_t i = 0; i < nCount; ++i) {
        std::uint32_t value = 0;
        reader.ReadUInt32(value);
        // Undoes the widening of Write: -2 is stored as 0xFFFFFFFE, cut to 0xFFFE and turned back
        // into -2.
        AddTail(static_cast<short>(static_cast<std::uint16_t>(value & 0xFFFF)));
    }
    return MX_RESULT_SUCCESS;
}

int CMXLayerPriorityList::RemoveNumber(short nNumber)
{
    int nRemoved = 0;
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (*it == nNumber) {
            it = Erase(it);
            ++nRemoved;
        } else {
            ++it;
        }
    }
    return nRemoved;
}

void CMXLayerPriorityList::CheckLayerPriority(const CMXUserLayerList& userLayers)
{
    std::vector<short> layerNumbers;
    for (const CMXUserLayer* userLayer : userLayers)
        if (userLayer)
            for (const CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
                if (layer)
                    layerNumbers.push_back(layer->m_nLayerId);
    const std::unordered_set<short> existing(layerNumbers.begin(), layerNumbers.end());

    RemoveDuplicates();
    m_items.remove_if([&](short nNumber) { return existing.count(nNumber) == 0; });
    std::unordered_set<short> listed(m_items.begin(), m_items.end());
    // Adding to the set along the way keeps a number shared by two layers from being appended
    // twice.
    for (short nNumber : layerNumbers)
        if (listed.insert(nNumber).second)
            m_items.push_back(nNumber);
    // The cursor may have stood on a node that was just removed, so it is put at the end.
    m_itCursor = m_items.end();
}

int CMXLayerPriorityList::IndexOf(short nNumber) const
{
    int nIndex = 0;
    for (const short each : m_items) {
        if (each == nNumber)
            return nIndex;
        ++nIndex;
    }
    return -1;
}

void CMXLayerPriorityList::InsertAt(int nIndex, short nNumber)
{
    auto it = m_items.begin();
    // A negative index makes no pass and inserts at the front.
    for (int i = 0; i < nIndex && it != m_items.end(); ++i)
        ++it;
    m_items.insert(it, nNumber);
}
