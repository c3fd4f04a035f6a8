#pragma once
// The measuring tools of the map view: the angle at the middle one of three clicked
// points, the length of a chain of clicked points segment by segment with a running
// total, and the area of a clicked rectangle or polygon. They change nothing on the map.
// Each shows its result in a dialog of its own, reached through the interfaces below;
// values use x and y only, in map units (areas in square map units).
//
// The figure being measured (the clicked points and the line to the cursor) is drawn
// whole whenever the view composes its picture; a mouse move records the cursor and asks
// the view for that composition (NeedsFullRedraw).
#include "Vector/Data/MXVertexList.h"
#include "Vector/Edit/MXTool.h"

class IMXAngleResult
{
public:
    virtual ~IMXAngleResult() = default;
    // Degrees, 0 to 180; 0 clears.
    virtual void SetValue(double dAngle) = 0;
};

class IMXDistanceResult
{
public:
    virtual ~IMXDistanceResult() = default;
    // A row for one segment's length.
    virtual void AddDistance(double dDistance) = 0;
    virtual void SetCurrent(double dDistance) = 0;
    virtual void SetTotal(double dTotal) = 0;
    // No rows, current and total 0.
    virtual void Clear() = 0;
};

class IMXAreaResult
{
public:
    virtual ~IMXAreaResult() = default;
    virtual void SetValue(double dArea) = 0;
    // 0 rectangle, 1 polygon.
    virtual int GetKind() = 0;
};

// The base of the three: the clicked points and the cursor's last place.
class CMXMeasureTool : public CMXTool
{
public:
    void OnMouseMove(const CMXVertex& vtPoint) override;
    bool NeedsFullRedraw() const override { return m_bRubberMoved; }
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    virtual short OnClick(double x, double y) = 0;
    // Drops the measurement under way and clears the dialog; the tool stays.
    virtual short OnRightClick() = 0;

    const CMXVertexList& Points() const { return m_listPoint; }
    const CMXVertex& RubberPoint() const { return m_vtRubber; }

protected:
    void Start(CMXDraw* pDraw, short nMode);
    // The segments between consecutive clicked points, then the one from the last to the
    // cursor when bRubber is set.
    void DrawChain(bool bRubber) const;
    // Where the rubber line ends for the cursor at the point.
    virtual CMXVertex RubberTarget(const CMXVertex& vtCursor) const { return vtCursor; }
    virtual bool HasRubberBand() const { return m_listPoint.GetCount() > 0; }

    CMXVertexList m_listPoint;
    CMXVertex m_vtRubber;
    bool m_bRubberMoved = false;
};

// Mode 100: three clicks, the angle at the second.
class CMXAngleTool : public CMXMeasureTool
{
public:
    void Begin(CMXDraw* pDraw, short nMode = MX_MODE_ANGLE) { Start(pDraw, nMode); }
    void SetDialog(IMXAngleResult* pDialog) { m_pDialog = pDialog; }
    short OnClick(double x, double y) override;
    short OnRightClick() override;
    void DrawFeedback() override { DrawChain(true); }

private:
    IMXAngleResult* m_pDialog = nullptr;
};

// Mode 101: every click after the first adds the segment from the click before.
class CMXDistanceTool : public CMXMeasureTool
{
public:
    void Begin(CMXDraw* pDraw);
    void SetDialog(IMXDistanceResult* pDialog) { m_pDialog = pDialog; }
    short OnClick(double x, double y) override;
    short OnRightClick() override;
    // A cross over each clicked point and the segments between them.
    void DrawFeedback() override;
    double GetTotal() const { return m_dTotal; }

protected:
    bool HasRubberBand() const override { return false; }

private:
    IMXDistanceResult* m_pDialog = nullptr;
    double m_dTotal = 0;
};

// Mode 102: two opposite corners of an axis-parallel rectangle. Mode 103: a polygon,
// closed by a click near its first point.
class CMXAreaTool : public CMXMeasureTool
{
public:
    // Device pixels within which a click closes the polygon and the cursor snaps to its
    // first point.
    static constexpr int kCloseDistance = 10;

    void Begin(CMXDraw* pDraw, short nMode);
    void SetDialog(IMXAreaResult* pDialog) { m_pDialog = pDialog; }
    short OnClick(double x, double y) override;
    short OnRightClick() override;
    void DrawFeedback() override;

protected:
    CMXVertex RubberTarget(const CMXVertex& vtCursor) const override;

private:
    short CloseRectangle(const CMXVertex& click);
    short ClosePolygon();
    bool IsNearFirstPoint(const CMXVertex& point, int nPixels) const;

    IMXAreaResult* m_pDialog = nullptr;
};
