#pragma once

#include "Linetrace/LinetraceExport.h"
#include "Linetrace/VectorizingHost.h"
#include "Linetrace/VectorizingRecords.h"

#include <vector>

// Offsets and angles of the points of one digital circle, in increasing angle order.
struct _CIRCLE_MASK_
{
    int count = 0;
    std::vector<int> dx;
    std::vector<int> dy;
    std::vector<int> angle;
};

// Contour walker: A is the pixel ahead, B the pixel ahead on the outer side, C the walker's own
// pixel; code 0 up (-y), 1 left (-x), 2 down (+y), 3 right (+x).
struct _T_ELEMENT_
{
    LinetracePoint a;
    LinetracePoint b;
    LinetracePoint c;
    int code = 0;
};

// Follows a line of a raster from a start point, one circular view at a time, pauses for the
// operator where the way is doubtful and files finished traces as arcs and arc sets.
// Every record reached from a member is owned by the object. The pixel source and the host are
// borrowed: they must outlive the object (or be replaced before they go).
class LINETRACE_EXPORT CVectorizing
{
public:
    CVectorizing();
    CVectorizing(IVectorizingPixelSource* pDC, IVectorizingHost* pView);
    virtual ~CVectorizing();
    CVectorizing(const CVectorizing&) = delete;
    CVectorizing& operator=(const CVectorizing&) = delete;

    bool FindStartPoint(LinetracePoint pt, LinetracePoint& out);
    int CheckLineFollow(int x, int y);
    int ScreenLineFollow(_ANGLE_VECTOR_* view);
    void AddFront(int x, int y);
    void AddBack(int x, int y);
    void AddCenter(int x, int y);
    int CalculateAngle(int x1, int y1, int x2, int y2);
    LinetracePoint GetImageCenter();

    // The host's side of a pause, kept here because the point records belong to this object:
    // a guide click adds a point to the side being extended; a take-back removes the newest one.
    void AddGuidePoint(int x, int y);
    void TakeBack();

private:
    friend class CVectorizingTestAccess;

    // Pixels
    LinetraceColor ReadPixel(int x, int y) const;
    bool IsLine(int x, int y) const;
    bool IsInsideRaster(int x, int y) const;
    bool IsInsideWorkRect(int x, int y) const;

    // Circle masks and views
    int GenerateCirclePoints(int radius, std::vector<int>& dx, std::vector<int>& dy, std::vector<int>& angle);
    int MakeMask(int radius, _CIRCLE_MASK_& mask);
    int MakeMask(int radius, int angle, int span, _CIRCLE_MASK_& mask);
    bool DoMasking(int x, int y, const _CIRCLE_MASK_& mask, std::vector<char>& flag);
    _ANGLE_VECTOR_* MaskToViews(int x, int y, const _CIRCLE_MASK_& mask, bool mergeAcrossZero);
    _ANGLE_VECTOR_* GetInitialView(int x, int y, int radius);
    _ANGLE_VECTOR_* GetViewList(int x, int y, int radius, int angle, int span);
    int GetViewCount(int x, int y, int angle);
    _ANGLE_VECTOR_* GetValidView(_ANGLE_VECTOR_* list, int x, int y, int radius, int angle, int* count);

    // Connectivity
    int GetLineMaskCount(int x1, int y1, int x2, int y2, std::vector<LinetracePoint>& points);
    bool BackgroundCheck(int x1, int y1, int x2, int y2);
    int PixelCheck(int x1, int y1, int x2, int y2, int* steps);
    int PathCheck(int x1, int y1, int x2, int y2, int* steps);
    _T_ELEMENT_ GetStartElement(int x, int y, bool outerLeft, int start);
    bool CrossCheck(int x, int y, int tx, int ty);
    void TurnForward(_T_ELEMENT_& e);
    void CCW_TurnLeft(_T_ELEMENT_& e);
    void CCW_TurnRight(_T_ELEMENT_& e);
    void CCW_TurnRightNew(_T_ELEMENT_& e);
    void CW_TurnLeft(_T_ELEMENT_& e);
    void CW_TurnLeftNew(_T_ELEMENT_& e);
    void CW_TurnRight(_T_ELEMENT_& e);

    // Selectors
    int AngleDifference(int a, int b);
    int Get4Count(_ANGLE_VECTOR_* list);
    _ANGLE_VECTOR_* GetMinAngle(_ANGLE_VECTOR_* list, int angle);
    _ANGLE_VECTOR_* GetMinAngle8(_ANGLE_VECTOR_*& list, int angle);
    _ANGLE_VECTOR_* FindValidView(_ANGLE_VECTOR_* list, int angle);
    _ANGLE_VECTOR_* GetMiddleView(_ANGLE_VECTOR_* list, int angle);
    bool ConfirmAngle(_ANGLE_VECTOR_* list);

    // Start of a trace
    void CorrectStartPoint(_ANGLE_VECTOR_* views, int& x, int& y);
    int FinalCheck(_ANGLE_VECTOR_* views);
    bool SquareIsValid(int x, int y);
    void InitGlobals();
    void CalculateAverage(int width);
    _ANGLE_VECTOR_* AllocAngleVector();
    void FreeAngleVector(_ANGLE_VECTOR_* list);

    // Tracking loop
    int TrackFrom(_ANGLE_VECTOR_* view, int entry);
    int Pause(_ANGLE_VECTOR_* view, int state);
    void WaitUserInput();
    _ANGLE_VECTOR_* AfterScreenDoModal(_ANGLE_VECTOR_* paused);
    int BurrWork(_ANGLE_VECTOR_*& out, _ANGLE_VECTOR_* backView, int x, int y);
    bool CheckComeBack(int x, int y);
    bool ReturnsToFrontEnd(int x, int y);
    bool CheckViewDistance(_ANGLE_VECTOR_* a, _ANGLE_VECTOR_* b);
    void UpdateRadius(const int* widths);
    void RecordPoint(int x, int y);
    void ReleaseLooseViews();

    // Next-view decision
    int GetNextView(_ANGLE_VECTOR_* view, int x, int y, int a, _ANGLE_VECTOR_*& next);
    int SubNextView(_ANGLE_VECTOR_* cand, int x, int y, int a, _ANGLE_VECTOR_*& next, _ANGLE_VECTOR_* hint);
    _ANGLE_VECTOR_* VerifyEndPoint(int x, int y, int a);
    int DetectCenterView(_ANGLE_VECTOR_* view, LinetracePoint p, _ANGLE_VECTOR_*& hint);
    int JunctionDetect(int x, int y, int a, LinetracePoint p, _ANGLE_VECTOR_*& hint);

    // Junctions, directions and trace arcs
    _JUNCTION_* AllocJunction(int x, int y);
    bool AddNewJunction(_JUNCTION_* junction);
    void GetNewJunction(_JUNCTION_* junction, int angle, LinetracePoint start, int width, int used);
    _DIRECTION_* AllocDirection();
    _DIRECTION_* AllocDirection(int angle);
    void PushDirection(_DIRECTION_* direction);
    _DIRECTION_* PopDirection();
    void InitDirectionQ();
    _DIRECTION_* OneWayTicket(_DIRECTION_* directions, int angle);
    _JUNCTION_* FindNearJunctions(int x, int y);
    void CalculateBranch(int angle, int x, int y);
    void EndPointProc(int x, int y, int angle);
    void FrontBackProc(_JUNCTION_* junction);
    void FrontLineProc();
    _T_POINT_* MergeLine();
    _T_POINT_* MergeLine2();
    int GetBranchDirection(_ANGLE_VECTOR_*& view, int& x, int& y);
    int GetNextArcSet();
    _TK_ARC_* AllocTKArc();
    _TK_ARC_SET_* AllocTKArcSet();

    // Arc sets
    _ARC_SET_* BuildArcSet(_TK_ARC_SET_* record);
    _ARC_SET_* AllocArcSet();
    _LS_ARC_* AllocArc();
    _LS_NODE_* AllocNode(const _JUNCTION_* junction, bool closedLine);
    _ARC_INDEX_* AllocArcIndex();
    int PointTrans(_LS_ARC_* arc, const _TK_ARC_* traceArc);
    void ArcThinning(_LS_ARC_* arc);
    std::vector<_V_POINT_> ArcToPoint(const _LS_ARC_* arc);
    double GetLineWidth(const _V_POINT_* vertices, int m);
    void ArcConvert(_LS_ARC_* arc, const std::vector<_V_POINT_>& vertices);
    void FreeTPoint(_T_POINT_* list);

    // Releasing records
    void FreeJunctions(_JUNCTION_* list);
    void FreeTKArcs(_TK_ARC_* list);
    void FreeArcSet(_ARC_SET_* set);
    void ReleaseCurrentTrace();

public:
    _ANGLE_VECTOR_* m_pBackStartView = nullptr;
    _TK_ARC_SET_* m_pArcSets = nullptr;
    _TK_ARC_* m_pArcs = nullptr;
    _DIRECTION_* m_pDirHead = nullptr;
    _DIRECTION_* m_pDirTail = nullptr;
    _DIRECTION_* m_pCurDirection = nullptr;
    _DIRECTION_* m_pStartDirection = nullptr;
    _ANGLE_VECTOR_* m_pNextView = nullptr;
    _ANGLE_VECTOR_* m_pPausedView = nullptr;
    // Working rectangle in pixels: the bounds of the pixel source, set at each trace start.
    LinetracePoint m_ptWorkMin;
    LinetracePoint m_ptWorkMax;
    int m_nStartX = 0;
    int m_nStartY = 0;
    int m_nCurX = 0;
    int m_nCurY = 0;
    int m_nCurAngle = 0;
    int m_nWideRadius = 0;
    int m_nArcBase = 0;
    int m_nJunctionBase = 0;
    int m_nJunctionNo = 0;
    int m_nArcNo = 0;
    int m_nStepRadius = 5;
    int m_nPrevX = 0;
    int m_nPrevY = 0;
    int m_bBackStarted = 0;
    int m_nCaution = 0;
    int m_nStepCount = 0;
    int m_bReplaced = 0;
    int m_nWidthCount = 0;
    int m_bResumed = 0;
    int m_nRecentWidth[5] = {0, 0, 0, 0, 0};
    int m_nJunctionViews = 0;
    bool m_bBranchStart = false;
    LinetraceColor m_crBackground = 0xFFFFFF;
    _T_POINT_* m_pFrontList = nullptr;
    _T_POINT_* m_pBackList = nullptr;
    _T_POINT_* m_pCenterList = nullptr; // points of the current branch arc; that arc owns them
    _TK_ARC_* m_pCurrentArc = nullptr;
    _ARC_SET_* m_pArcSet = nullptr; // the first arc set; owned through m_pArcSets
    _JUNCTION_* m_pJunctions = nullptr;
    IVectorizingHost* m_pView = nullptr;
    IVectorizingPixelSource* m_pDC = nullptr;
    int m_nImageHeight = 0;
    int m_nImageWidth = 0;
    int m_nLineWidth = 1; // estimated by each trace; carries over to the next
    int m_nResumeState = -1;
    double m_dImageMinX = 0.0;
    double m_dImageMinY = 0.0;
    double m_dImageMaxX = 0.0;
    double m_dImageMaxY = 0.0;
    bool m_bBackSide = false;
    bool m_bWaiting = false;
    bool m_bEndRequested = false;
    LinetracePoint m_ptLast;
    int m_nLastAngle = 0;

private:
    // Junctions left out of m_pJunctions because one already sits at their position; their
    // directions may still be queued, so they are released with the object.
    _JUNCTION_* m_pUnlistedJunctions = nullptr;
    // Last points of m_pFrontList and m_pCenterList while those are not empty.
    _T_POINT_* m_pFrontTail = nullptr;
    _T_POINT_* m_pCenterTail = nullptr;
};
