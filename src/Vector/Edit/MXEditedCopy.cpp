#include "Vector/Edit/MXEditedCopy.h"

#include "Platform/FrameServices.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

namespace {
constexpr const char* kCreateFailed = "개체생성중에 오류가 발생하였습니다.";
} // namespace

bool MXIsLinkedInDataSet(const CMXVectorEngine& dataSet, const CMXEntity& entity)
{
    const CMXSystemLayer* layer = dataSet.FindSystemLayerById(entity.m_nLayerId);
    return layer && layer->m_mxEntityList.FindById(entity.m_nId) == &entity;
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

CMXEntity* MXAddMadeEntity(CMXVectorEngine& dataSet, std::unique_ptr<CMXEntity> entity)
{
    if (!entity || dataSet.AddEntity(entity.get()) != MX_RESULT_SUCCESS) {
        MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
        return nullptr;
    }
    return entity.release();
}
