#pragma once
// The attribute records the entity edit tool leaves: a copy takes over its source's
// values (from the store when the source has a record there, else from the oldest history
// record of the source, else empty) under the copy's id with 0x1030; a deletion leaves an
// empty record under 0x36. The table is that of the layer group of the copy's or the
// deleted entity's layer.
#include <string>
#include <vector>

class CMXDBEngine;
class CMXEntity;
class CMXVectorEngine;

// The values an entity made from the source takes over, in field order: the source's
// record in the table; else, from the first field that has none, the values of the
// source's oldest history record; else an empty text for each field.
std::vector<std::string> MXSourceAttributeValues(CMXDBEngine& engine, const std::string& table, int nSourceId);

// 1 when a record was added to the engine's history; 0 without an engine, or when the
// entity's layer or its layer group is not in the data set.
int MXRecordCopiedEntityAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& source,
                                   const CMXEntity& copy);
int MXRecordDeletedEntityAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& entity);
// The pieces of the modify tool (trim, break, explode): for each, the replaced entity's
// row gathered as for a copy, recorded under the piece's id with the operation code,
// naming the replaced entity as the source with bNameSource. The table is that of the
// replaced entity's layer group. Returns the number of records added.
int MXRecordPieceAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& replaced,
                            const std::vector<const CMXEntity*>& pieces, short nOperation, bool bNameSource);
// Makes the edit and modify tools record through these.
void MXInstallEditEntityAttributes();
