#pragma once
// The attribute records of the hole-polygon tool: the new polygon takes over its outer
// polygon's values (MXSourceAttributeValues). Both the outer polygon and the new one get
// a record under 0x62 naming the new polygon as the other entity, each in the table of
// its own layer group and with its own id in the ID field.
class CMXDBEngine;
class CMXEntity;
class CMXVectorEngine;

// 1 when the records were added; 0 without an engine or when the outer polygon's layer
// or layer group is not in the data set.
int MXRecordHolePolygonAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& outer,
                                  const CMXEntity& made);
// Makes the hole-polygon tool record through this.
void MXInstallHolePolygonAttributes();
