#pragma once
// Records whose change a stand-in keeps, where linking and unlinking entities cannot say
// it: coordinates changed in place across a data set (a warp of its vector data), layers,
// layer groups or definitions removed together with their entities, attribute values
// written to a store. Such a record keeps, in its extra list, one stand-in entity of no
// type that never enters a layer and belongs to the record. Undo and redo alike exchange
// what the stand-in keeps with the model, so both are exact.
//
// A modify record may keep such a stand-in too, for settings changed in the same step as
// its entities (a restyle of layers that also replaces their lines).
//
// The record names the entities the change touched, for the tables that follow the edits:
// a removal those that left the model (its 'before' list, as a deletion), a change in
// place those that were changed (its 'after' list).
#include "Vector/Data/MXEntity.h"

#include <memory>

class CMXCursorList;
class CMXUndoManager;
class CMXUndoRecord;
class CMXVectorEngine;

// Coordinates changed in place.
constexpr int MX_UNDO_COORDINATES = 4;
// Layers, groups, symbols or text styles removed with the entities that belonged to them.
constexpr int MX_UNDO_STRUCTURE = 5;
// Attribute values of the data set's store.
constexpr int MX_UNDO_ATTRIBUTES = 6;

constexpr bool MXIsSnapshotKind(int nKind)
{
    return nKind >= MX_UNDO_COORDINATES && nKind <= MX_UNDO_ATTRIBUTES;
}

class CMXUndoSnapshot : public CMXEntity
{
public:
    // Swaps what is kept with the model of the data set (null when the data set is gone:
    // nothing happens) and brings its extents up to date. What the stand-in holds while
    // it is outside the model, it frees when it is destroyed.
    virtual void Exchange(CMXVectorEngine* pDataSet) = 0;
};

// Records a step of the kind for the data set, the stand-in holding the state before the
// change; the history owns the stand-in from then on. pNamed: the entities the change
// touched (copied). Returns the record.
const CMXUndoRecord* MXAddSnapshotRecord(CMXUndoManager& undo, std::unique_ptr<CMXUndoSnapshot> snapshot,
                                         short nDataSetId, short nOperation, int nKind = MX_UNDO_COORDINATES,
                                         const CMXCursorList* pNamed = nullptr);
