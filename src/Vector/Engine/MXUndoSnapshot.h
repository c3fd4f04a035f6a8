#pragma once
// Records of coordinates changed in place across a data set (a warp of its vector data).
// Such a record (kind MX_UNDO_COORDINATES) keeps, in its extra list, one snapshot: a
// stand-in entity of no type that never enters a layer and belongs to the record. Undo
// and redo alike exchange the kept coordinates with the model's, so both are exact.
#include "Vector/Data/MXEntity.h"

#include <memory>

class CMXUndoManager;
class CMXUndoRecord;
class CMXVectorEngine;

constexpr int MX_UNDO_COORDINATES = 4;

class CMXUndoSnapshot : public CMXEntity
{
public:
    // Swaps the kept coordinates with those of the data set (null when the data set is
    // gone: nothing happens) and brings its extents up to date.
    virtual void Exchange(CMXVectorEngine* pDataSet) = 0;
};

// Records kind 4 for the data set, the snapshot holding the coordinates before the
// change; the history owns the snapshot from then on. Returns the record.
const CMXUndoRecord* MXAddSnapshotRecord(CMXUndoManager& undo, std::unique_ptr<CMXUndoSnapshot> snapshot,
                                         short nDataSetId, short nOperation);
