/*
 * Replaces entities in a data set by their edited copies, one at a time or as a batch, and adds
 * newly made ones. Each path keeps the new object in its unique_ptr while the data set is asked to
 * take it and releases it after success, so a refused object is freed on return. A single
 * replacement unlinks the old entity at once. A batch collects the old entities for Finish and
 * until then keeps its own record of which ones already count as gone.
 */
#include "Vector/Edit/MXEditedCopy.h"

#include "Platform/FrameServices.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXVectorEngine.h"

namespace {
constexpr const char* kCreateFailed = "개체생성중에 오류가 발생하였습니다.";
} // namespace

bool MXIsLinkedInDataSet(const CMXVectorEngine& dataSet, const CMXEntity& entity)
{
    const CMXSystemLayer* layer = dataSet.FindSystemLayerById(entity.m_nLayerId);
    // The comparison is of addresses, so an entity that merely shares its id with the one found
    // does not count as linked.
    return layer && layer->m_mxEntityList.FindById(entity.m_nId) == &entity;
}

bool MXIsUnchangedCopy(const CMXEntity& entity, const CMXEntity& copy)
{
    if (entity.GetType() != copy.GetType() || entity.m_nLayerId != copy.m_nLayerId ||
        entity.m_byFlags != copy.m_byFlags || entity.m_crLineColor != copy.m_crLineColor ||
        entity.m_nLineType != copy.m_nLineType || entity.m_nLineWidth != copy.m_nLineWidth)
        return false;
    // The record body holds the geometry and the type's own values, as a save writes them.
    CMXRecordWriter before;
    CMXRecordWriter after;
    entity.WriteBody(before);
    copy.WriteBody(after);
    return before.Bytes() == after.Bytes();
}

CMXEntity* MXPutEditedCopy(CMXVectorEngine& dataSet, CMXEntity& entity, std::unique_ptr<CMXEntity> copy)
{
    if (!copy || !MXIsLinkedInDataSet(dataSet, entity)) {
        MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
        return nullptr;
    }
    copy->m_nId = entity.m_nId;
    if (dataSet.InsertEntity(copy.get()) != MX_RESULT_SUCCESS) {
        MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
        return nullptr;
    }
    // In the entity's own layer the copy stands behind it, so the unlink by id takes the
    // entity; a copy moved to another layer is not in that layer at all.
    dataSet.RemoveEntity(&entity);
    return copy.release();
}

bool CMXEditedCopies::IsLinked(const CMXEntity& entity)
{
    if (m_put.count(&entity) != 0)
        return false;
    const CMXSystemLayer* layer = m_dataSet.FindSystemLayerById(entity.m_nLayerId);
    if (!layer)
        return false;
    // The first look at a layer fills its index in list order, and try_emplace ignores an id
    // already present, so the first entity of a pair wins.
    auto [found, bNew] = m_firstById.try_emplace(layer);
    if (bNew)
        for (const CMXEntity* each : layer->m_mxEntityList)
            if (each)
                found->second.try_emplace(each->m_nId, each);
    // The index still names the entity that was put, which stays in the list until Finish. With E1
    // and E2 both of id 7, putting E1 sends the next query for 7 through the list, where E1 is
    // skipped and E2 is found.
    if (m_putIds.count({layer, entity.m_nId}) != 0) {
        for (const CMXEntity* each : layer->m_mxEntityList)
            if (each && each->m_nId == entity.m_nId && m_put.count(each) == 0)
                return each == &entity;
        return false;
    }
    const auto first = found->second.find(entity.m_nId);
    return first != found->second.end() && first->second == &entity;
}

CMXEntity* CMXEditedCopies::Put(CMXEntity& entity, std::unique_ptr<CMXEntity> copy)
{
    if (!copy || !IsLinked(entity)) {
        MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
        return nullptr;
    }
    copy->m_nId = entity.m_nId;
    if (m_dataSet.InsertEntity(copy.get()) != MX_RESULT_SUCCESS) {
        MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
        return nullptr;
    }
    // As in MXPutEditedCopy, the copy stands behind the entity in its layer.
    m_put.insert(&entity);
    m_putIds.insert({m_dataSet.FindSystemLayerById(entity.m_nLayerId), entity.m_nId});
    m_replaced.push_back(&entity);
    return copy.release();
}

void CMXEditedCopies::Finish()
{
    if (m_replaced.empty())
        return;
    MXRemoveEntities(m_dataSet, m_replaced);
    // The emptied list makes the destructor's call do nothing after an explicit Finish. m_put
    // stays filled, so the replaced entities still count as unlinked.
    m_replaced.clear();
}

CMXEntity* MXAddMadeEntity(CMXVectorEngine& dataSet, std::unique_ptr<CMXEntity> entity)
{
    if (!entity || dataSet.AddEntity(entity.get()) != MX_RESULT_SUCCESS) {
        MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
        return nullptr;
    }
    return entity.release();
}
