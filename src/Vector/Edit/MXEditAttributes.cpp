/*
 * Holds one recorder pointer for the whole program; new entities are forwarded to it together with
 * their data set.
 */
#include "Vector/Edit/MXEditAttributes.h"

namespace {
MXNewEntityRecorder g_recorder = nullptr;
} // namespace

void MXSetNewEntityRecorder(MXNewEntityRecorder recorder)
{
    g_recorder = recorder;
}

int MXRecordNewEntity(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& entity)
{
    if (!pEngine || !g_recorder)
        return 0;
    return g_recorder(pEngine, dataSet, entity);
}
