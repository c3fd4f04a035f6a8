#pragma once
// The attribute record an editing tool leaves for an entity it made: one value per field
// of the table of the entity's layer group, taken from the store when the entity already
// has a record there, else from the oldest history record of the entity, else
// empty. The record carries the operation code of a created entity (0x1030).
class CMXDBEngine;
class CMXEntity;
class CMXVectorEngine;

// 1 when a record was added to the engine's history; 0 without an engine, or when the
// entity's layer or its layer group is not in the data set.
int MXRecordNewEntityAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& entity);
// Makes the editing tools record through MXRecordNewEntityAttributes.
void MXInstallNewEntityAttributes();
