#pragma once
// Line closing: turns open lines into closed rings by appending each line's first vertex
// at its end. It works on lines picked in the map or on the lines of chosen layers, as
// the line-closing dialog says. A closed line keeps its id and UFID, so its attribute
// record stays with it, and one run is one undo step.
//
// Each closing puts the new version into the data set first and unlinks the old one only
// when the data set took the new one; a line the data set refuses stays as it was.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Edit/MXTool.h"

#include <vector>

class CMXLine;
class CMXSystemLayer;
class CMXVectorEngine;

// What the tool reads of its dialog.
class IMXLineCloseOptions
{
public:
    virtual ~IMXLineCloseOptions() = default;
    // Picked lines (true) or the lines of the chosen layers (false).
    virtual bool IsSelectionMode() = 0;
    // The chosen layers as they were looked up when the run started.
    virtual std::vector<CMXSystemLayer*> GetChosenLayers() = 0;
};

class CMXLineCloseTool : public CMXTool
{
public:
    // The ends of a line meet when they differ by less than this in x and in y.
    static constexpr double kClosedTolerance = 0.001;
    // The undo step's operation code (the view mode of the tool).
    static constexpr short kOperation = 105;

    // Binds the tool; the dialog is given afterwards. Returns 1.
    int Init(CMXVectorEngine* pDataSet, CMXDraw* pDraw, CMXUndoManager* pUndoManager);
    void ClearList();
    // The selection has selected something: from two entities on, its lines become the
    // lines of the next run (MX_TOOL_DONE); fewer are not taken (MX_TOOL_NONE).
    short OnSelect(const CMXCursorList& selected);
    // Closes the lines of the mode: 1 when it went through its lines, 0 when there were
    // none ("실행할 개체가 없습니다!.").
    short Run(int nSelectionMode);

    // The view's left click in the line-closing mode: a completed selection is taken.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;

    int m_nSelectionMode = 1;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXCursorList m_listLine;
    IMXLineCloseOptions* m_pDialog = nullptr;

private:
    enum class Outcome
    {
        Closed,
        // Closed already, or fewer than three vertices.
        LeftAlone,
        // Not a line of this data set's layers, or the data set refused the closed copy.
        Refused,
    };
    // Closes the line when it is open: the closed copy with the line's id goes in, then the
    // line goes out; both are appended to the undo step's lists.
    Outcome CloseLine(CMXLine& line, CMXCursorList& before, CMXCursorList& after);
};
