/*
 * Carries out layer edits that touch several parts of a data set. Deletions are handed to a
 * removal step made for the one call, while a move between groups detaches the layer, changes its
 * group number, attaches it again and restores its place in the priority list. The undo snapshot
 * of such moves runs the same move function backwards, so both directions keep the drawing order.
 */
#include "Vector/Engine/MXLayerEdit.h"

#include "Platform/Encoding.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXRemovalStep.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <fstream>
#include <sstream>

int MXDeleteSystemLayerWithEntities(CMXVectorEngine& dataSet, CMXSystemLayer* layer, CMXUndoManager* history)
{
    return CMXRemovalStep(dataSet, history).RemoveSystemLayer(layer);
}

int MXDeleteUserLayerWithEntities(CMXVectorEngine& dataSet, CMXUserLayer* group, CMXUndoManager* history)
{
    return CMXRemovalStep(dataSet, history).RemoveUserLayer(group);
}

int MXRelinkSystemLayer(CMXVectorEngine& dataSet, CMXSystemLayer* layer, CMXUserLayer* group)
{
    if (!layer || !group || group->m_pVectorEngine != &dataSet || !layer->m_pUserLayer ||
        layer->m_pUserLayer->m_pVectorEngine != &dataSet)
        return MX_RESULT_FAILURE;
    if (layer->m_pUserLayer == group)
        return MX_RESULT_SUCCESS;
    // Detaching takes the number out of the priority list: remember its place.
    const int nPlace = dataSet.m_mxPriorityList.IndexOf(layer->m_nLayerId);
    // Kept so that a refused attach can be rolled back to the group the layer came from.
    const short nOldGroup = layer->m_nUserLayerId;
    if (dataSet.DetachSystemLayer(layer) != MX_RESULT_SUCCESS)
        return MX_RESULT_FAILURE;
    // AttachSystemLayer is given no group, so the number must name the new one before the call.
    layer->m_nUserLayerId = group->m_nLayerId;
    if (dataSet.AttachSystemLayer(layer) != MX_RESULT_SUCCESS) {
        layer->m_nUserLayerId = nOldGroup;
        dataSet.AttachSystemLayer(layer);
    }
    // With 7 at place 2 of 3, 5, 7, 9, detaching leaves 3, 5, 9, and inserting at 2 puts it back
    // before 9. A negative place means the layer was not listed, so it goes last.
    if (nPlace >= 0)
        dataSet.m_mxPriorityList.InsertAt(nPlace, layer->m_nLayerId);
    else
        dataSet.m_mxPriorityList.AddTail(layer->m_nLayerId);
    dataSet.SetModified();
    // After a rollback the number is the old group's again, which is how a refused attach is
    // reported as failure.
    return layer->m_nUserLayerId == group->m_nLayerId ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

namespace {

class CRelinkSnapshot : public CMXUndoSnapshot
{
public:
    explicit CRelinkSnapshot(std::vector<std::pair<short, short>> layerGroups) : m_layerGroups(std::move(layerGroups))
    {}
    // Swaps in place: for the pair (7, 4) with layer 7 now in group 6, the layer moves to 4 and
    // the pair becomes (7, 6), ready for the next exchange. A pair whose layer or group is not
    // found, or whose move fails, stays as it was.
    void Exchange(CMXVectorEngine* pDataSet) override
    {
        if (!pDataSet)
            return;
        for (auto& [nLayer, nGroup] : m_layerGroups) {
            CMXSystemLayer* layer = pDataSet->FindSystemLayerById(nLayer);
            CMXUserLayer* group = pDataSet->FindUserLayerById(nGroup);
            if (!layer || !group)
                continue;
            const short nNow = layer->m_nUserLayerId;
            if (MXRelinkSystemLayer(*pDataSet, layer, group) == MX_RESULT_SUCCESS)
                nGroup = nNow;
        }
    }

private:
    std::vector<std::pair<short, short>> m_layerGroups;
};

} // namespace

std::unique_ptr<CMXUndoSnapshot> MXRelinkUndo(std::vector<std::pair<short, short>> layerGroups)
{
    return std::make_unique<CRelinkSnapshot>(std::move(layerGroups));
}

int MXApplyColorTable(CMXVectorEngine& dataSet, const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return -1;
    int nCount = 0;
    std::string name;
    long long red = 0;
    long long green = 0;
    long long blue = 0;
    while (file >> name >> red >> green >> blue) {
        // A name is at most 199 characters, as the records were always written.
        name = CMXEncoding::FromCp949(name.substr(0, 199));
        CMXUserLayer* group = dataSet.FindUserLayerByName(name.c_str());
        if (!group)
            continue;
        // Red goes in the lowest byte: 255 128 0 gives 0x0080FF. The mask wraps numbers out of
        // range, so 256 counts as 0.
        const std::uint32_t color = static_cast<std::uint32_t>(red & 0xFF) |
                                    (static_cast<std::uint32_t>(green & 0xFF) << 8) |
                                    (static_cast<std::uint32_t>(blue & 0xFF) << 16);
        group->m_crLineColor = color;
        group->m_crFillColor = color;
        ++nCount;
    }
    if (nCount > 0)
        dataSet.SetModified();
    return nCount;
}

void MXSetIndexView(CMXMapFileSet* fileSet, CMXSystemLayer& layer, int bIndexView)
{
    layer.m_bIndexView = bIndexView;
    if (!fileSet)
        return;
    const std::string name = layer.m_pszName;
    for (CMXVectorEngine* dataSet : fileSet->m_dataSets) {
        // In the data set with the active id, only the layer passed in gets the switch.
        if (!dataSet || dataSet->m_nDataSetId == fileSet->GetActiveId())
            continue;
        if (CMXSystemLayer* same = dataSet->FindSystemLayerByName(name.c_str()))
            same->m_bIndexView = bIndexView;
    }
}
