#include "Database/MXNewEntityAttributes.h"

#include "Database/MXEditEntityAttributes.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Edit/MXEditAttributes.h"

int MXRecordNewEntityAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& entity)
{
    // A new entity is recorded as a copy of itself.
    return MXRecordCopiedEntityAttributes(pEngine, dataSet, entity, entity);
}

void MXInstallNewEntityAttributes()
{
    MXSetNewEntityRecorder(&MXRecordNewEntityAttributes);
}
