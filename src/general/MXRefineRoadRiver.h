#pragma once
// Road and river clean-up ("도로/하천부정리"): clears the line work of a target layer group
// out of the road and river areas of a base layer group. First the lines of both groups
// are cut wherever they meet another line or a polygon outline of the two groups
// (polygons stay whole; one undo step of the intersection utility), then every target
// line or polygon lying inside a base polygon is deleted (a second undo step, code 54).
//
// The data set, the undo manager and the progress windows are borrowed.
#include "Vector/Data/MXCursorList.h"

#include <string>

class CMXUndoManager;
class CMXVectorEngine;
class IMXOperationProgress;

class CMXRefineRoadRiver
{
public:
    // The operation code of the deletion step.
    static constexpr short kOperation = 54;

    virtual ~CMXRefineRoadRiver() = default;

    void SetContext(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager);
    // Deletes every target that lies inside a base polygon: one whose box holds the
    // target's box (borders included) and whose outer ring has every vertex of the target
    // (of its outer ring, for a polygon) inside or on it; holes do not count. An entity is
    // never inside itself. 0 when done; -1 when the base list is empty or the operator cancelled,
    // in which case the targets taken out so far are recorded all the same.
    short Run(CMXCursorList& baseList, CMXCursorList& targetList);

    // The progress window; null shows nothing and never cancels.
    IMXOperationProgress* m_pProgress = nullptr;

private:
    CMXUndoManager* m_pUndoManager = nullptr;
    CMXVectorEngine* m_pDataSet = nullptr;
};

// What "Execute" of the clean-up dialog does with the two layer-group names: the look-ups
// and their messages, the cut, the deletion and the closing message. The first progress
// window serves the cut, the second the deletion (either may be null).
void MXRefineRoadRiverExecute(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager, const std::string& strBaseLayer,
                              const std::string& strTargetLayer, IMXOperationProgress* pCutProgress,
                              IMXOperationProgress* pProgress);
