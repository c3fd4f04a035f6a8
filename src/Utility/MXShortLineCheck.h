#pragma once
// The short-line check: finds the segments of lines that are not longer than a length,
// and the lines that are not longer than it in all. With deletion on, the short segments
// lose their first vertex and the short lines leave the map; the changed lines get their
// rectangle and length anew, and the run is one undo step (the lines that left stay with
// the history). The user layer "Error" (exactly that name) is passed over.
#include <string>

class CMXUndoManager;
class CMXVectorEngine;
class IMXOperationProgress;

class CMXShortLineCheck
{
public:
    // The undo step's operation code (the command's id: the check has no tool mode).
    static constexpr short kOperation = 30806;

    // False when the operator cancelled: nothing is changed then.
    bool Run(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, IMXOperationProgress& progress);

    // Options (the dialog's controls).
    double m_dLength = 0.01;
    int m_bDelete = 0;

    // Results of the last run: short segments and short lines found (and, with deletion,
    // removed).
    int m_nVertexCount = 0;
    int m_nLineCount = 0;
};
