#pragma once
// The attribute records that editing tools leave for the entities they make. The
// attribute engine belongs to the database side, which installs the recorder (as the
// frame services are installed); until it does, tools record nothing, and the entities
// are made all the same.
class CMXDBEngine;
class CMXEntity;
class CMXVectorEngine;

// Records the new entity of the data set in the engine's attribute history; 1 when a
// record was added, else 0.
using MXNewEntityRecorder = int (*)(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& entity);

// Installs the recorder (nullptr: none).
void MXSetNewEntityRecorder(MXNewEntityRecorder recorder);
// 0 without an engine or without an installed recorder.
int MXRecordNewEntity(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& entity);
