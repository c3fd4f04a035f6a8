#pragma once
// The entity input tool: one object serves every input mode of the map view (point,
// line, line string, rectangle, orthogonal line string, polygon, rectangle polygon,
// orthogonal polygon, circle by centre and by three points, ellipse, arc, symbol and
// text). It collects the clicked vertices, shows a rubber band in XOR while the mouse
// moves, and builds the mode's entity with the active data set's drawing attributes.
// Each new entity is added to the active data set, recorded with the undo manager as an
// added entity (the mode is the operation code; a line string finished with the right
// button is recorded with 6) and given an attribute history record.
//
// An entity the data set refuses (its layer missing, its symbol or text style gone) is
// deleted at once with an error line in the command window; it leaves no undo step and
// no history record. Input that defines no entity (a rectangle without area, a polygon
// that crosses itself, three points on one line for a circle, an axis, start or end
// point on the centre) is refused with a message, and no rubber figure is drawn for it.
//
// The option dialogs are borrowed; the tool reads them at every use.
#include "Vector/Data/MXVertexList.h"
#include "Vector/Edit/MXInputOptions.h"
#include "Vector/Edit/MXTool.h"

#include <memory>

class CMXVectorEngine;

class CMXCreateEntity : public CMXTool
{
public:
    CMXCreateEntity();
    ~CMXCreateEntity() override;

    // Binds the tool to the document and the view's renderer in the mode; pending input
    // is dropped. The circle dialog and the attribute engine are kept; the symbol and
    // text dialogs are cleared. Returns 1.
    int Init(CMXMapFileSet* pMapFileSet, CMXDraw* pDraw, CMXUndoManager* pUndoManager, short nMode);

    // The tool results of the view's dispatcher (MXToolResult); a right click that
    // leaves the view nothing to do answers 1.
    short OnLButtonDown(const CMXVertex& vtPoint, std::uint8_t byByLayer);
    short OnRButtonDown(const CMXVertex& vtPoint, std::uint8_t byByLayer);
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    void OnMouseMove(const CMXVertex& vtPoint) override;
    // After the view repainted: the fixed segments of the collected vertices, the guide
    // of an arc and the text preview.
    void DrawFeedback() override;
    // Backspace: drops the last of two or more collected vertices; 1 when one was dropped.
    int RemoveLastVertex() override;
    // The first collected vertex, so that a polygon can be snapped shut; null when none.
    const CMXVertex* GetFirstVertex() const;
    // The attribute history record of a new entity; 1 when one was added.
    int RecordAttributeHistory(CMXEntity* pEntity);
    // Orthogonal modes: the previous segment (m_vtPrevious to m_vtAnchor) moved sideways
    // to the cursor's side by the cursor's distance from its line. Outputs have z 0.
    void OffsetLastSegment(CMXVertex* pOutPrevious, CMXVertex* pOutAnchor) const;

    IMXSymbolInputOptions* m_pSymbolDlg = nullptr;
    IMXTextInputOptions* m_pTextDlg = nullptr;
    IMXCircleInputOptions* m_pCircleDlg = nullptr;
    // The last fixed vertex (the centre in the curve modes, the second point in mode 9).
    CMXVertex m_vtAnchor;
    // The collected vertices in click order.
    CMXVertexList m_listVertex;
    // The moving end of the rubber band as last drawn (the constructed vertex in the
    // orthogonal modes).
    CMXVertex m_vtCursor;
    // The vertex before the anchor (orthogonal modes).
    CMXVertex m_vtPrevious;
    // The active data set, read again from the file set before every creation.
    CMXVectorEngine* m_pVectorEngine = nullptr;

private:
    int Count() const { return m_listVertex.GetCount(); }
    const CMXVertex& Vertex(int nIndex) const { return m_listVertex.m_arrVertex[nIndex]; }
    CMXVertex Last() const { return Vertex(Count() - 1); }
    void Collect(const CMXVertex& vtPoint) { m_listVertex.AddVertex(vtPoint); }
    // Collects the vertex, makes it the anchor and the cursor, and waits for the next click.
    short TakeAnchor(const CMXVertex& vtPoint);
    void DropInput();
    CMXVectorEngine* ActiveDataSet();

    // ---- Drawing (every call checks that there is a device to draw on) ----
    bool CanDraw() const;
    void XorSegment(const CMXVertex& a, const CMXVertex& b);
    void XorFixedSegments();
    // The mode's rubber figure for the anchor, the collected vertices and the cursor.
    void DrawRubber();
    // Removes the rubber figure when it is on the screen.
    void EraseRubber();
    // Mouse move: the cursor member for the mouse point (the polygon's first vertex when
    // near it, the constructed vertex of the orthogonal modes).
    CMXVertex CursorFor(const CMXVertex& vtMouse) const;
    bool NearInPixels(const CMXVertex& a, const CMXVertex& b, int nPixels) const;

    // ---- Creation ----
    // The common steps: attributes, add, undo record, attribute record, drawing. False
    // (and the entity gone) when the data set refused it.
    bool Create(std::unique_ptr<CMXEntity> entity, std::uint8_t byByLayer, short nOperation);
    void SetAttributes(CMXEntity& entity, std::uint8_t byByLayer, bool bLineType) const;
    std::unique_ptr<CMXEntity> MakeLine(const CMXVertexList& vertices) const;
    short Refuse(const char* pszMessage);

    // ---- Modes ----
    short PointClick(const CMXVertex& p, std::uint8_t by);
    short LineClick(const CMXVertex& p, std::uint8_t by);
    short LineStringClick(const CMXVertex& p);
    short RectangleClick(const CMXVertex& p, std::uint8_t by);
    short PolygonClick(const CMXVertex& p, std::uint8_t by);
    short OrthogonalClick(const CMXVertex& p, std::uint8_t by);
    short CircleClick(const CMXVertex& p, std::uint8_t by);
    short ThreePointCircleClick(const CMXVertex& p, std::uint8_t by);
    short EllipseClick(const CMXVertex& p, std::uint8_t by);
    short ArcClick(const CMXVertex& p, std::uint8_t by);
    short SymbolClick(const CMXVertex& p, std::uint8_t by);
    short TextClick(const CMXVertex& p, std::uint8_t by);
    short FinishLineString(std::uint8_t by);
    // The closed ring must not cross itself; the results for a made and a refused polygon.
    short ClosePolygon(CMXVertexList ring, std::uint8_t by, short nOperation, short nSimple, short nNotSimple);
};

// Geometry of the curve and placement modes, shared by the tool and its tests.
// The radius of mode 8 for the second point: the dialog's radius when set, else the 2D
// distance.
double MXInputCircleRadius(IMXCircleInputOptions* pOptions, const CMXVertex& centre, const CMXVertex& point);
// The angle of a point about a centre in whole degrees 0..359, truncated.
int MXInputPointAngle(const CMXVertex& centre, const CMXVertex& point);
// The ellipse rotation for an axis point, in whole degrees truncated (-90..90).
int MXInputEllipseRotation(const CMXVertex& centre, const CMXVertex& axis);
