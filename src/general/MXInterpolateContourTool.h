#pragma once
// The contour interpolation tool: for every two consecutive lines of the selection (in
// the order they were selected) it lays a number of new contour lines evenly between
// them, each one elevation step further from the first line of the pair than the one
// before. The two lines are first given each other's vertices (every vertex of one is
// projected onto the other), so that the new lines follow both shapes; lines digitised
// in opposite directions are paired end to end. One undo step covers a run.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Edit/MXTool.h"

#include <vector>

class CMXLine;
class CMXVectorEngine;

// What the tool reads from its dialog at every run.
class IMXContourAutoOptions
{
public:
    virtual ~IMXContourAutoOptions() = default;
    // Lines to make between two selected lines, 0 to 100.
    virtual int GetCount() = 0;
    // The elevation step from one new line to the next.
    virtual double GetInterval() = 0;
};

class CMXInterpolateContourTool : public CMXTool
{
public:
    // The values the dialog starts with; the tool uses them while it has no dialog.
    static constexpr int kDefaultCount = 4;
    static constexpr double kDefaultInterval = 5.0;

    // Binds the tool to the data set it adds to. Returns 1.
    int Init(CMXVectorEngine* pVectorEngine, CMXDraw* pDraw, CMXUndoManager* pUndoManager);

    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    // Makes the lines for the selected entities (the click point is not used):
    // MX_TOOL_CHANGED, or MX_TOOL_NONE with a message when fewer than two are selected.
    short Run(double x, double y, CMXCursorList* pSelected);
    // Nothing to do: MX_TOOL_NONE.
    short OnRightClick(double x, double y, CMXCursorList* pSelected);

    // The vertices of the nCount lines between the pair, the one nearest the first line
    // first.
    static std::vector<CMXVertexList> IntermediateLines(const CMXVertexList& first, const CMXVertexList& second,
                                                        int nCount, double dInterval);

    IMXContourAutoOptions* m_pAutoDlg = nullptr;
    CMXVectorEngine* m_pVectorEngine = nullptr;
    // The lines made by the current run (borrowed from the data set).
    CMXCursorList m_listNew;
};
