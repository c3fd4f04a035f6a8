#pragma once
// "Acre E&dit (경계조인)": makes the common boundary of two adjacent parcels identical. The
// operator picks one polygon, then the other, then clicks once more to confirm. Vertices
// of the two outer rings closer than 3.2 pair up and move to their midpoint; the free
// vertices of each ring lying within 0.8 of the joined boundary are dropped. Both
// polygons are replaced by new copies under the same ids, in one undo step.
//
// The tool is bound straight to the document's active data set and undo manager; the
// view calls Run on a left click when a point pick found something (selection state 4).
#include "Vector/Edit/MXTool.h"

#include <memory>
#include <vector>

class CMXPolygon;
class CMXVectorEngine;
class CMXVertexList;

class CMXAcreEdit : public CMXTool
{
public:
    CMXAcreEdit();
    ~CMXAcreEdit() override;

    // Step 0 and 1: MX_TOOL_NONE (picking restarts) unless the second polygon was taken,
    // then MX_TOOL_DONE (the view waits for the confirming click). Step 2: the join;
    // MX_TOOL_CHANGED when it was made, MX_TOOL_NONE when the rings do not pair.
    short Run(CMXSelect* pSelect);
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;

    void Reset();
    // 1 with m_pNewFirst and m_pNewSecond made, -1 when fewer than two vertex pairs match.
    int JoinBoundary(const CMXPolygon& first, const CMXPolygon& second);
    // From the start index, the next two matched vertices: the first index is taken only
    // while it is still -1. 1 when both were found.
    static int FindMatchedPair(int nStart, int& nFirst, int& nSecond, const std::vector<short>& marks, int nCount);

    static constexpr double kPairDistance = 3.2;
    static constexpr double kDropDistance = 0.8;

    int m_nStep = 0;
    CMXPolygon* m_pFirst = nullptr;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXPolygon* m_pSecond = nullptr;
    // The joined copies of the last JoinBoundary; handed to the data set by Run.
    std::unique_ptr<CMXPolygon> m_pNewFirst;
    std::unique_ptr<CMXPolygon> m_pNewSecond;
};
