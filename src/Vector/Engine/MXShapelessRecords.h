#pragma once
// Records of shapefiles without geometry (legal null shapes) that a map holds with their
// rows: nothing draws them, the shapefile writers give them back as null shapes with their
// rows in their places, and a format that cannot hold them is named before anything is
// written. They are kept beside the data set, per system layer, until the data set goes.
#include <string>
#include <vector>

class CMXSystemLayer;
class CMXVectorEngine;

struct MXShapelessRecords
{
    // The ids keying their attribute rows, ascending.
    std::vector<int> ids;
    // The shape type of the file they came from (0: none).
    int nShapeType = 0;
};

// The records of the layer of the data set (none when it holds none).
MXShapelessRecords MXShapelessRecordsOf(const CMXVectorEngine& dataSet, const CMXSystemLayer& layer);
// Adds a record of the id to the layer; the first record fixes the shape type.
void MXAddShapelessRecord(const CMXVectorEngine& dataSet, const CMXSystemLayer& layer, int nId, int nShapeType);
// How many the data set's layers hold.
int MXShapelessRecordCount(const CMXVectorEngine& dataSet);
// The line naming them as a loss of an export; empty when there are none.
std::string MXShapelessRecordLoss(const CMXVectorEngine& dataSet);
// Forgets them: the map lives on in a file that does not hold them, or is gone.
void MXForgetShapelessRecords(const CMXVectorEngine& dataSet);
