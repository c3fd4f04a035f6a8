#pragma once
// The cut/fill tool: draws the map symbols of earthwork slopes straight into the active
// data set.
// - Hatch strip (mode 193): two clicks give a base side, a third click the width; the
//   tool makes the closed outline and a hatch line parallel to the base every 2 units.
// - Fill and cut slopes (modes 194, 195): the operator draws a first line and right
//   clicks, draws a second line from the first one's end and right clicks; every 10
//   units along the second line a triangle reaches across to the first line, its apex on
//   the second line (fill) or on the first (cut).
// Every run of made entities is one undo step. A switch between fill and cut (Attach
// again) keeps the first line, so the second line may be drawn in the other mode.
#include "Vector/Data/MXVertexList.h"
#include "Vector/Edit/MXTool.h"

#include <memory>
#include <vector>

class CMXVectorEngine;

// The cut/fill dialog's choice, which the command reads when it starts the tool.
class IMXCutFillOptions
{
public:
    virtual ~IMXCutFillOptions() = default;
    // 0 fill (성토), 1 cut (절토).
    virtual int GetKind() = 0;
};

class CMXCutFillTool : public CMXTool
{
public:
    CMXCutFillTool();

    // Binds the tool to the file set's active data set in the mode (193, 194 or 195).
    // The line being drawn is dropped; the kept first line and the right-click step stay.
    // Returns 1.
    short Attach(CMXMapFileSet* pMapFileSet, CMXDraw* pDraw, CMXUndoManager* pUndoManager, short nMode);

    // byFlag: the by-layer flag the made entities get.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnLButtonDown(double x, double y, std::uint8_t byLayer);
    short OnRButtonDown(double x, double y, std::uint8_t byLayer);
    void OnMouseMove(const CMXVertex& vtPoint) override;
    // Draws the line being drawn (and the kept first line) after a repaint.
    void DrawFeedback() override;
    int GetStep() const override { return m_nStep; }

    // The base side (base point -> last point) moved sideways through the mouse point.
    void GetOffsetSegment(CMXVertex* a, CMXVertex* b) const;

    // The entities of one hatch strip on the base side p0 -> p1 reaching to the click:
    // the closed outline first, then the hatch lines. Empty when the click lies on the
    // base side's line (no width).
    static std::vector<CMXVertexList> HatchStrip(const CMXVertex& p0, const CMXVertex& p1, const CMXVertex& click);
    // The rings of the slope triangles between the first line and the second (mode 194
    // fill, 195 cut). Empty when either line has fewer than two vertices.
    static std::vector<CMXVertexList> SlopeTriangles(const CMXVertexList& first, const CMXVertexList& second,
                                                     short nMode);

    // 0 until the first line is kept, 1 after (modes 194 and 195).
    int m_nStep = 0;
    CMXVertex m_vtLast;
    CMXVertexList m_listCurrent;
    CMXVertexList m_listFirst;
    CMXVertex m_vtMouse;
    CMXVertex m_vtBase;
    // The file set's active data set at Attach; borrowed.
    CMXVectorEngine* m_pVectorEngine = nullptr;

private:
    bool CanDraw() const;
    void XorSegment(const CMXVertex& a, const CMXVertex& b);
    // Takes the rubber band off the screen when one is drawn.
    void EraseRubber();
    void XorLine(const CMXVertexList& list);
    short HatchClick(const CMXVertex& click, std::uint8_t byLayer);
    short BuildTriangles(std::uint8_t byLayer);
    // Adds the entities to the data set, draws them and records them as one undo step;
    // an entity the data set refuses is deleted and left out.
    void AddMade(std::vector<std::unique_ptr<CMXEntity>> made, short nOperation);
    void SetAttributes(CMXEntity& entity, std::uint8_t byLayer, bool bLineType) const;
};
