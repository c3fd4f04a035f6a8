#pragma once
// Removing layers, layer groups, symbols or text styles together with the entities that
// belong to them, as one step of the edit history: Undo puts everything back where it
// was (the same objects, in their places in their lists and in the drawing order), Redo
// takes it out again. The step is recorded as a deletion of the entities that left, so
// that the attribute tables and the framework database follow it when they catch up
// with the edits; nothing that waits for them in the history is dropped.
//
// Without a history the removal is for good: layers and entities are freed at once.
#include <memory>

class CMXCursorList;
struct CMXRemovalPiece;
class CMXSymbol;
class CMXSystemLayer;
class CMXTextStyle;
class CMXUndoManager;
class CMXUserLayer;
class CMXVectorEngine;

class CMXRemovalStep
{
public:
    CMXRemovalStep(CMXVectorEngine& dataSet, CMXUndoManager* pHistory);
    // Commit.
    ~CMXRemovalStep();
    CMXRemovalStep(const CMXRemovalStep&) = delete;
    CMXRemovalStep& operator=(const CMXRemovalStep&) = delete;

    // The layer leaves with its entities. The active layer is refused with the data set's
    // own message, a layer of another data set without one; nothing changes then.
    // MX_RESULT_SUCCESS / MX_RESULT_FAILURE.
    int RemoveSystemLayer(CMXSystemLayer* layer);
    // The group leaves with its layers and their entities; the group that holds the
    // active layer is refused as above.
    int RemoveUserLayer(CMXUserLayer* group);
    // The entities (of this data set) leave their layers.
    void RemoveEntities(const CMXCursorList& entities);
    // The definition leaves its list; failure when it is not in this data set's list.
    int RemoveSymbol(CMXSymbol* symbol);
    int RemoveTextStyle(CMXTextStyle* style);

    // Records what was removed as one step (nothing when nothing was removed), or frees
    // it without a history. Further removals start a new step.
    void Commit();

private:
    class CRemoval;
    CRemoval& Removal();
    int Take(CMXRemovalPiece piece);
    CMXVectorEngine& m_dataSet;
    CMXUndoManager* m_pHistory;
    std::unique_ptr<CRemoval> m_removal;
};
