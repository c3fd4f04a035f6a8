/*
 * Turns mouse input in one drawing mode into new entities of the active data set. Clicks collect
 * vertices until the mode has enough; the finished entity then goes through Create, which sets
 * attributes, checks, adds, records the undo step and draws. Between clicks a rubber figure,
 * defined by mode, vertices, anchor and cursor, follows the mouse in XOR mode; m_nState is 0 once
 * it has been drawn and 1 when there is none to remove. Drawing it a second time removes it, so it
 * has to be erased before the values that define it change.
 */
#include "Vector/Edit/MXCreateEntity.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Edit/MXEditAttributes.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Within this many device pixels of the first vertex (in x and in y) a click closes a
// polygon / an orthogonal polygon.
constexpr int kPolygonClose = 10;
constexpr int kOrthogonalClose = 4;
// A second orthogonal click this close to the first in both directions is ignored;
// closer in one direction only, it snaps to the exact horizontal or vertical.
constexpr int kOrthogonalSnap = 2;

const char* const kPolygonRefused = "폴리곤을 생성할수가 없습니다.";
const char* const kRectangleRefused = "사각형을 생성할수가 없습니다.";
const char* const kCircleRefused = "원을 생성할수가 없습니다.";
const char* const kEllipseRefused = "타원을 생성할수가 없습니다.";
const char* const kArcRefused = "호를 생성할수가 없습니다.";

const CMXVertex kOrigin(0.0, 0.0, 0.0);
// A line string finished with the right button is recorded with this operation code,
// whichever of the two line string modes drew it.
constexpr short kLineStringOperation = 6;

// Polygon rings from collected vertices, arc centres and previews go through this, so the z that a
// click carried does not reach them.
CMXVertex Flat(const CMXVertex& v)
{
    return CMXVertex(v.x, v.y, 0.0);
}

bool SameXY(const CMXVertex& a, const CMXVertex& b)
{
    // Exact comparison without tolerance: it catches identical coordinates, not points that merely
    // look the same on screen.
    return a.x == b.x && a.y == b.y;
}

double Distance(const CMXVertex& a, const CMXVertex& b)
{
    return MXDistance2D(a.x, a.y, b.x, b.y);
}

// The centre of the circle through three points; false for points on one line.
bool CircleCentre(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, CMXVertex& centre)
{
    double x = 0;
    double y = 0;
    if (!MXCircleCentreFrom3Points(&x, &y, a.x, a.y, b.x, b.y, c.x, c.y))
        return false;
    // Written only on success; otherwise the caller's centre keeps its value.
    centre = CMXVertex(x, y, 0.0);
    return true;
}

// Why the data set would refuse the entity; null when it takes it.
const char* RefusalReason(const CMXVectorEngine& dataSet, const CMXEntity& entity)
{
    // Reads the layer id from the entity, so SetAttributes has to have run before.
    if (!dataSet.FindSystemLayerById(entity.m_nLayerId))
        return "활성 레이어가 없어 객체를 추가할 수 없습니다.";
    // The id is stored signed but looked up unsigned: 40000 is kept as -25536, and the cast turns
    // it back into 40000.
    if (entity.GetType() == MX_ENTITY_SYMBOL &&
        !dataSet.FindSymbolById(std::uint16_t(static_cast<const CMXSymbolEntity&>(entity).m_nSymbolId)))
        return "심볼이 없어 객체를 추가할 수 없습니다.";
    if (entity.GetType() == MX_ENTITY_TEXT &&
        !dataSet.FindTextStyleById(static_cast<const CMXText&>(entity).m_nTextStyleId))
        return "글자 스타일이 없어 객체를 추가할 수 없습니다.";
    return nullptr;
}

bool CollectsSegments(short nMode)
{
    // These modes leave fixed XOR segments between the collected vertices. Whoever drops the
    // vertices has to draw those segments once more first, or they stay on the screen.
    return nMode == MX_MODE_POLYLINE || nMode == MX_MODE_ORTHO_POLYLINE || nMode == MX_MODE_POLYGON ||
           nMode == MX_MODE_ORTHO_RECTANGLE;
}

bool IsOrthogonal(short nMode)
{
    return nMode == MX_MODE_ORTHO_POLYLINE || nMode == MX_MODE_ORTHO_RECTANGLE;
}

// The segment previous -> anchor moved sideways to the cursor's side by the cursor's
// distance from its line; the moved anchor is the next orthogonal vertex.
void OffsetTowardsCursor(const CMXVertex& previous, const CMXVertex& anchor, const CMXVertex& cursor,
                         CMXVertex* pOutPrevious, CMXVertex* pOutAnchor)
{
    // For previous (0,0), anchor (10,0) and cursor (13,4) the distance is 4 and the moved anchor
    // is (10,4), so anchor to new vertex is at a right angle to the segment. For a cursor on the
    // line the side does not matter, as the distance is 0.
    const double d = MXDistancePointToLine(previous, anchor, cursor);
    const int side = MXOrientation(previous, anchor, cursor);
    MXOffsetSegment(previous, anchor, pOutPrevious, pOutAnchor, d, side == 1 ? 1 : -1);
}

} // namespace

double MXInputCircleRadius(IMXCircleInputOptions* pOptions, const CMXVertex& centre, const CMXVertex& point)
{
    // A radius set in the dialog wins over the mouse position. It is passed on unchecked, so
    // callers have to test that it is above 0.
    if (pOptions && pOptions->IsSetRadius())
        return pOptions->GetRadius();
    return Distance(centre, point);
}

int MXInputPointAngle(const CMXVertex& centre, const CMXVertex& point)
{
    // Measures from a ray pointing to +x and mirrors points below the centre: centre (0,0) with
    // point (0,-5) gives 90, then 360 - 90 = 270. The cast cuts the fraction, so 44.9 becomes 44.
    double angle = MXAngleAtVertex(centre.x + 1.0, centre.y, centre.x, centre.y, point.x, point.y);
    if (point.y < centre.y)
        angle = 360.0 - angle;
    return static_cast<int>(angle);
}

int MXInputEllipseRotation(const CMXVertex& centre, const CMXVertex& axis)
{
    const double dx = axis.x - centre.x;
    const double dy = axis.y - centre.y;
    // Tested before the division below; two equal points therefore give 90 and never divide by
    // zero.
    if (std::fabs(dx) < 1e-12)
        return 90;
    if (std::fabs(dy) < 1e-12)
        return 0;
    // atan of the quotient ignores which end of the axis was clicked, which suits an ellipse: dx
    // 10, dy 5 and dx -10, dy -5 both give 26.57, cut to 26.
    return static_cast<int>(std::atan(dy / dx) * 180.0 / kPi);
}

CMXCreateEntity::CMXCreateEntity() = default;

CMXCreateEntity::~CMXCreateEntity() = default;

int CMXCreateEntity::Init(CMXMapFileSet* pMapFileSet, CMXDraw* pDraw, CMXUndoManager* pUndoManager, short nMode)
{
    m_nMode = nMode;
    m_pMapFileSet = pMapFileSet;
    m_pDraw = pDraw;
    m_pUndoManager = pUndoManager;
    m_pVectorEngine = pMapFileSet ? pMapFileSet->GetActive() : nullptr;
    // Nothing is erased here; a figure left on the screen counts as gone from now on.
    m_nState = 1;
    if (Count() > 0) {
        m_listVertex.RemoveAll();
        m_vtAnchor = kOrigin;
    }
    // The symbol and text dialogs have to be assigned again after each Init, while m_pCircleDlg
    // and m_pDBEngine keep their values.
    m_pSymbolDlg = nullptr;
    m_pTextDlg = nullptr;
    return 1;
}

CMXVectorEngine* CMXCreateEntity::ActiveDataSet()
{
    // Asks the map file set again and stores the answer, null included. Create relies on this
    // before SetAttributes, which dereferences m_pVectorEngine without a test.
    m_pVectorEngine = m_pMapFileSet ? m_pMapFileSet->GetActive() : nullptr;
    return m_pVectorEngine;
}

short CMXCreateEntity::TakeAnchor(const CMXVertex& vtPoint)
{
    // The point becomes both a collected vertex and the start of the next rubber segment. Erase
    // the old figure before calling: with the anchor moved it can no longer be redrawn in place.
    Collect(vtPoint);
    m_vtAnchor = m_vtCursor = vtPoint;
    m_nState = 1;
    return MX_TOOL_DONE;
}

void CMXCreateEntity::DropInput()
{
    // Only forgets the input and draws nothing. Erasing needs the vertices and the anchor, so it
    // has to come before this call.
    m_listVertex.RemoveAll();
    m_vtAnchor = m_vtCursor = kOrigin;
    m_nState = 1;
}

const CMXVertex* CMXCreateEntity::GetFirstVertex() const
{
    // Points into the vertex array, so the result holds only until the list changes.
    return Count() > 0 ? &m_listVertex.m_arrVertex[0] : nullptr;
}

// ---------------------------------------------------------------- drawing

bool CMXCreateEntity::CanDraw() const
{
    return m_pDraw && m_pDraw->m_pDC;
}

bool CMXCreateEntity::NearInPixels(const CMXVertex& a, const CMXVertex& b, int nPixels) const
{
    // Without a drawing object there is no pixel scale: no point counts as near, and a polygon
    // cannot be closed by a click.
    if (!m_pDraw)
        return false;
    const QPoint pa = m_pDraw->WorldToDevice(a);
    const QPoint pb = m_pDraw->WorldToDevice(b);
    // Tests a square, not a circle, and excludes the limit: with 10 pixels, an offset of (9,9) is
    // near and (10,0) is not.
    return std::abs(pa.x() - pb.x()) < nPixels && std::abs(pa.y() - pb.y()) < nPixels;
}

void CMXCreateEntity::XorSegment(const CMXVertex& a, const CMXVertex& b)
{
    if (!CanDraw())
        return;
    // The same call shows a segment and, made again, removes it. XOR mode is switched off
    // afterwards because finished entities are drawn through the same object.
    m_pDraw->SetXorMode(true);
    m_pDraw->DrawSegment(a, b);
    m_pDraw->SetXorMode(false);
}

void CMXCreateEntity::XorFixedSegments()
{
    for (int i = 1; i < Count(); ++i)
        XorSegment(Vertex(i - 1), Vertex(i));
}

void CMXCreateEntity::DrawRubber()
{
    if (!CanDraw())
        return;
    // Called in pairs, once to show and once to remove. Both calls have to see the same anchor,
    // cursor, vertices and dialog values, or the second leaves traces of the first.
    const CMXVertex& a = m_vtAnchor;
    const CMXVertex& c = m_vtCursor;
    const int n = Count();
    m_pDraw->SetXorMode(true);
    switch (m_nMode) {
    case MX_MODE_LINE:
    case MX_MODE_POLYLINE:
    case MX_MODE_ORTHO_POLYLINE:
    case MX_MODE_POLYGON:
    case MX_MODE_ORTHO_RECTANGLE:
        if (n >= 1)
            m_pDraw->DrawSegment(a, c);
        break;
    case MX_MODE_RECTANGLE:
    case MX_MODE_FILLED_RECTANGLE:
        // A rectangle without area is refused, so it gets no rubber figure either.
        if (n == 1 && a.x != c.x && a.y != c.y) {
            const CMXVertex b(a.x, c.y, 0.0);
            const CMXVertex d(c.x, a.y, 0.0);
            m_pDraw->DrawSegment(a, b);
            m_pDraw->DrawSegment(b, c);
            m_pDraw->DrawSegment(c, d);
            m_pDraw->DrawSegment(d, a);
        }
        break;
    case MX_MODE_CIRCLE:
        if (n == 1) {
            CMXCircle circle;
            circle.m_vtCentre = a;
            circle.m_dRadius = MXInputCircleRadius(m_pCircleDlg, a, c);
            if (circle.m_dRadius > 0)
                m_pDraw->DrawCircleGeometry(circle, false);
            // With a radius set in the dialog the mouse does not decide the size, so the guide
            // line from the centre is left out.
            if (!(m_pCircleDlg && m_pCircleDlg->IsSetRadius()))
                m_pDraw->DrawSegment(a, c);
        }
        break;
    case MX_MODE_CIRCLE_2: {
        CMXCircle circle;
        // The circle exists only once two points are collected and the cursor supplies the third.
        // Its radius may be measured to either collected point, as the centre is equally far from
        // all three.
        if (n == 2 && CircleCentre(Vertex(0), Vertex(1), c, circle.m_vtCentre)) {
            circle.m_dRadius = Distance(circle.m_vtCentre, Vertex(0));
            m_pDraw->DrawCircleGeometry(circle, false);
        }
        break;
    }
    case MX_MODE_ELLIPSE:
    case MX_MODE_ARC:
        // The second click of both modes fixes a distance from the centre, shown as a circle
        // through the cursor.
        if (n == 1) {
            CMXCircle circle;
            circle.m_vtCentre = a;
            circle.m_dRadius = Distance(a, c);
            if (circle.m_dRadius > 0)
                m_pDraw->DrawCircleGeometry(circle, false);
            m_pDraw->DrawSegment(a, c);
        } else if (n == 2 && m_nMode == MX_MODE_ELLIPSE) {
            // The second vertex has fixed one radius and the rotation; the cursor adds the other
            // by its distance from the axis line. Centre (0,0), axis (10,0) and cursor (3,4) give
            // radii 10 and 4 and rotation 0. EllipseClick computes the same values, so change both
            // together to keep the preview true.
            const CMXVertex& axis = Vertex(1);
            CMXEllipse ellipse;
            ellipse.m_vtCentre = Vertex(0);
            ellipse.m_dRadiusX = Distance(ellipse.m_vtCentre, axis);
            ellipse.m_dRadiusY = MXDistancePointToLine(ellipse.m_vtCentre, axis, c);
            ellipse.m_nRotation = MXInputEllipseRotation(ellipse.m_vtCentre, axis);
            m_pDraw->DrawEllipseGeometry(ellipse, false);
            m_pDraw->DrawSegment(ellipse.m_vtCentre, c);
        } else if (n == 2) {
            // A cursor on the centre has no direction and so no end angle.
            if (!SameXY(a, c)) {
                CMXArc arc;
                arc.m_vtCentre = a;
                arc.m_dRadiusX = arc.m_dRadiusY = Distance(a, Vertex(1));
                arc.m_nStartAngle = MXInputPointAngle(a, Vertex(1));
                arc.m_nEndAngle = MXInputPointAngle(a, c);
                m_pDraw->DrawArcGeometry(arc, false);
            }
            m_pDraw->DrawSegment(a, c);
        }
        break;
    case MX_MODE_SYMBOL: {
        CMXVectorEngine* dataSet = ActiveDataSet();
        const int nSymbol = m_pSymbolDlg ? m_pSymbolDlg->GetSelectedSymbol() : -1;
        if (dataSet && nSymbol >= 0 && dataSet->FindSymbolById(std::uint16_t(nSymbol)) && c.x != -DBL_MAX) {
            CMXSymbolEntity preview;
            preview.m_nSymbolId = std::int16_t(nSymbol);
            preview.m_nRotation = static_cast<int>(m_pSymbolDlg->GetAngle());
            preview.m_dScaleX = m_pSymbolDlg->GetScaleX();
            preview.m_dScaleY = m_pSymbolDlg->GetScaleY();
            preview.m_vtInsertion = Flat(c);
            m_pDraw->m_pCurrentEngine = dataSet;
            m_pDraw->DrawSymbolGeometry(preview);
        }
        break;
    }
    default:
        break;
    }
    m_pDraw->SetXorMode(false);
}

void CMXCreateEntity::EraseRubber()
{
    // Draws only if a figure was drawn before, since one XOR pass too many would leave it on the
    // screen. A second call in a row therefore does nothing.
    if (m_nState == 0)
        DrawRubber();
    m_nState = 1;
}

void CMXCreateEntity::OffsetLastSegment(CMXVertex* pOutPrevious, CMXVertex* pOutAnchor) const
{
    OffsetTowardsCursor(m_vtPrevious, m_vtAnchor, m_vtCursor, pOutPrevious, pOutAnchor);
}

CMXVertex CMXCreateEntity::CursorFor(const CMXVertex& vtMouse) const
{
    // The rubber line snaps to the first vertex as soon as there is one, although PolygonClick
    // closes the ring only from three vertices on.
    if (m_nMode == MX_MODE_POLYGON && Count() >= 1 && NearInPixels(vtMouse, Vertex(0), kPolygonClose))
        return Vertex(0);
    // Uses the same offset as OrthogonalClick, so the rubber segment ends at the corner that a
    // click here would add.
    if (IsOrthogonal(m_nMode) && Count() >= 2) {
        CMXVertex q;
        CMXVertex b;
        OffsetTowardsCursor(m_vtPrevious, m_vtAnchor, vtMouse, &q, &b);
        return b;
    }
    return vtMouse;
}

void CMXCreateEntity::OnMouseMove(const CMXVertex& vtPoint)
{
    if (m_nMode == MX_MODE_POINT)
        return;
    // Text gets no XOR figure. The move stores the cursor and invalidates an area around the text,
    // and DrawFeedback draws the text at the stored cursor.
    if (m_nMode == MX_MODE_TEXT) {
        if (!m_pTextDlg)
            return;
        m_vtCursor = vtPoint;
        CMXVectorEngine* dataSet = ActiveDataSet();
        if (!dataSet || !m_pDraw || !m_pDraw->m_fnInvalidateRect || m_pTextDlg->GetText().empty())
            return;
        CMXText preview;
        preview.m_nTextStyleId = static_cast<std::int16_t>(m_pTextDlg->GetTextStyle());
        preview.SetText(m_pTextDlg->GetText().c_str());
        preview.SetAlignment(m_pTextDlg->GetAlignment());
        preview.m_vtInsertion = Flat(vtPoint);
        preview.m_nAngle = static_cast<int>(m_pTextDlg->GetAngle());
        const CMXTextStyle* style = dataSet->FindTextStyleById(preview.m_nTextStyleId);
        // Without the style there is no box to compute, and so no area to invalidate.
        if (!style)
            return;
        preview.UpdateMBR(style);
        // Wide enough that the text drawn at the previous cursor is covered as well.
        const CMXMBR& box = preview.m_mxMBR;
        const QPoint a = m_pDraw->WorldToDevice(CMXVertex(box.m_vtMin.x - 100, box.m_vtMin.y - 100, 0));
        const QPoint b = m_pDraw->WorldToDevice(CMXVertex(box.m_vtMax.x + 100, box.m_vtMax.y + 100, 0));
        // normalized() orders the corners whichever way WorldToDevice maps the axes.
        m_pDraw->m_fnInvalidateRect(QRect(a, b).normalized());
        return;
    }
    if (!CanDraw()) {
        m_vtCursor = CursorFor(vtPoint);
        return;
    }
    // On the first move after a click there is no figure to remove. On later moves the old one is
    // removed while m_vtCursor still has its old value; setting the cursor first would leave a
    // trail.
    if (m_nState == 1)
        m_nState = 0;
    else
        DrawRubber();
    m_vtCursor = CursorFor(vtPoint);
    DrawRubber();
}

void CMXCreateEntity::DrawFeedback()
{
    if (!CanDraw())
        return;
    // Draws each fixed segment once, which shows it on a repainted surface but would remove it
    // from one where it still stands.
    if (CollectsSegments(m_nMode))
        XorFixedSegments();
    // The arc's guide from the centre to the start point stays while the end is chosen.
    if (m_nMode == MX_MODE_ARC && Count() == 2)
        XorSegment(m_vtAnchor, Vertex(1));
    if (m_nMode != MX_MODE_TEXT || !m_pTextDlg || m_vtCursor.x == -DBL_MAX)
        return;
    CMXVectorEngine* dataSet = ActiveDataSet();
    const std::string text = m_pTextDlg->GetText();
    if (!dataSet || text.empty())
        return;
    CMXText preview;
    preview.m_nTextStyleId = static_cast<std::int16_t>(m_pTextDlg->GetTextStyle());
    preview.SetText(text.c_str());
    preview.SetAlignment(m_pTextDlg->GetAlignment());
    preview.m_vtInsertion = Flat(m_vtCursor);
    preview.m_nAngle = static_cast<int>(m_pTextDlg->GetAngle());
    m_pDraw->m_pCurrentEngine = dataSet;
    m_pDraw->OutputText(preview, false);
}

int CMXCreateEntity::RemoveLastVertex()
{
    // The first vertex cannot be taken back this way; with fewer than two the input stays and 0 is
    // returned.
    if (!CollectsSegments(m_nMode) || Count() < 2)
        return 0;
    m_listVertex.RemoveAt(Count() - 1);
    // The new last vertex becomes the anchor. Nothing is erased here although m_nState goes to 1,
    // so the picture is right only after a repaint.
    m_vtAnchor = m_vtCursor = Flat(Last());
    // The next right angle is built on the segment m_vtPrevious to m_vtAnchor: from A, B, C
    // without C, these become A and B. With one vertex left there is no segment, and the next
    // accepted click sets m_vtPrevious.
    if (IsOrthogonal(m_nMode) && Count() >= 2)
        m_vtPrevious = Flat(Vertex(Count() - 2));
    m_nState = 1;
    return 1;
}

// ---------------------------------------------------------------- creation

void CMXCreateEntity::SetAttributes(CMXEntity& entity, std::uint8_t byByLayer, bool bLineType) const
{
    // Needs a data set; Create calls this only after ActiveDataSet has returned one.
    const CMXVectorEngine& dataSet = *m_pVectorEngine;
    entity.m_crLineColor = dataSet.m_crLineColor;
    entity.m_nLineWidth = dataSet.m_nLineWidth;
    entity.m_nLayerId = dataSet.m_nActiveLayerId;
    entity.SetByLayer(byByLayer != 0);
    // Only lines draw with a user line style; other entities take the plain line type.
    if (bLineType || dataSet.m_nLineType < MX_FIRST_USER_LINE_STYLE)
        entity.m_nLineType = dataSet.m_nLineType;
    else
        entity.m_nLineType = 0;
}

std::unique_ptr<CMXEntity> CMXCreateEntity::MakeLine(const CMXVertexList& vertices) const
{
    // One number serves both purposes: below MX_FIRST_USER_LINE_STYLE it is a plain line type,
    // from there on the id of a user line style.
    const int nLineType = m_pVectorEngine ? m_pVectorEngine->m_nLineType : 0;
    // A user line style that the data set does not have gives a plain line.
    if (nLineType >= MX_FIRST_USER_LINE_STYLE && m_pVectorEngine->FindUserLineStyleById(std::uint16_t(nLineType))) {
        auto line = std::make_unique<CMXUserStyleLine>();
        line->m_nLineStyleId = std::int16_t(nLineType);
        for (int i = 0; i < vertices.GetCount(); ++i)
            line->AddVertex(vertices.m_arrVertex[i].x, vertices.m_arrVertex[i].y, vertices.m_arrVertex[i].z);
        line->UpdateLength();
        return line;
    }
    auto line = std::make_unique<CMXLine>();
    for (int i = 0; i < vertices.GetCount(); ++i)
        line->AddVertex(vertices.m_arrVertex[i].x, vertices.m_arrVertex[i].y, vertices.m_arrVertex[i].z);
    return line;
}

bool CMXCreateEntity::Create(std::unique_ptr<CMXEntity> entity, std::uint8_t byByLayer, short nOperation)
{
    // All modes add their entities through here. Attributes come first because the refusal check
    // reads the layer id, and the undo record and drawing come last so that a refused entity
    // leaves neither behind.
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet) {
        MXFrameServices().AddCommandMessage("활성 지도가 없어 객체를 추가할 수 없습니다.", MX_COMMAND_ERROR);
        return false;
    }
    const int nType = entity->GetType();
    SetAttributes(*entity, byByLayer, nType == MX_ENTITY_LINE || nType == MX_ENTITY_USER_STYLE_LINE);
    // A plain line type on a user-style line would draw it without its style.
    if (nType == MX_ENTITY_LINE && entity->m_nLineType >= MX_FIRST_USER_LINE_STYLE)
        entity->m_nLineType = 0;
    entity->UpdateMBR();
    // Checked before the data set numbers the entity, so that a refusal changes nothing.
    if (const char* reason = RefusalReason(*dataSet, *entity)) {
        MXFrameServices().AddCommandMessage(reason, MX_COMMAND_ERROR);
        return false;
    }
    // The unique_ptr stays the owner until AddEntity reports success. A failed add thus frees the
    // entity on return, and the release below keeps an added one from being freed twice.
    CMXEntity* added = entity.get();
    if (dataSet->AddEntity(added) != MX_RESULT_SUCCESS) {
        MXFrameServices().AddCommandMessage("객체를 추가할 수 없습니다.", MX_COMMAND_ERROR);
        return false;
    }
    entity.release();
    if (m_pUndoManager) {
        CMXCursorList list;
        list.AddTail(added);
        m_pUndoManager->AddRecord(MX_UNDO_ADDED, &list, nOperation);
    }
    // The result is not used: the entity stays added whether or not a history entry was made.
    RecordAttributeHistory(added);
    if (CanDraw()) {
        // Drawn in normal mode, so the entity stays when rubber figures are later drawn across it.
        m_pDraw->SetXorMode(false);
        m_pDraw->m_pCurrentEngine = dataSet;
        m_pDraw->DrawEntity(added, false);
    }
    return true;
}

int CMXCreateEntity::RecordAttributeHistory(CMXEntity* pEntity)
{
    if (!pEntity || !m_pDBEngine || !m_pVectorEngine)
        return 0;
    return MXRecordNewEntity(m_pDBEngine, *m_pVectorEngine, *pEntity);
}

short CMXCreateEntity::Refuse(const char* pszMessage)
{
    // Rubber figure and fixed segments are removed while the vertices still exist; then the input
    // is dropped. The message comes last, when the tool is already back at its start.
    EraseRubber();
    if (CollectsSegments(m_nMode))
        XorFixedSegments();
    DropInput();
    MXMessageBox(pszMessage);
    return MX_TOOL_REDRAW;
}

// ---------------------------------------------------------------- clicks

short CMXCreateEntity::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect&, std::uint8_t byFlag)
{
    return OnLButtonDown(vtPoint, byFlag);
}

short CMXCreateEntity::OnRButtonDown(const CMXVertex& vtPoint, CMXSelect&, std::uint8_t byFlag)
{
    return OnRButtonDown(vtPoint, byFlag);
}

short CMXCreateEntity::OnLButtonDown(const CMXVertex& p, std::uint8_t by)
{
    switch (m_nMode) {
    case MX_MODE_POINT:
        return PointClick(p, by);
    case MX_MODE_LINE:
        return LineClick(p, by);
    case MX_MODE_POLYLINE:
        return LineStringClick(p);
    case MX_MODE_RECTANGLE:
    case MX_MODE_FILLED_RECTANGLE:
        return RectangleClick(p, by);
    case MX_MODE_POLYGON:
        return PolygonClick(p, by);
    case MX_MODE_ORTHO_POLYLINE:
    case MX_MODE_ORTHO_RECTANGLE:
        return OrthogonalClick(p, by);
    case MX_MODE_CIRCLE:
        return CircleClick(p, by);
    case MX_MODE_CIRCLE_2:
        return ThreePointCircleClick(p, by);
    case MX_MODE_ELLIPSE:
        return EllipseClick(p, by);
    case MX_MODE_ARC:
        return ArcClick(p, by);
    case MX_MODE_SYMBOL:
        return SymbolClick(p, by);
    case MX_MODE_TEXT:
        return TextClick(p, by);
    default:
        return MX_TOOL_DONE;
    }
}

short CMXCreateEntity::OnRButtonDown(const CMXVertex&, std::uint8_t by)
{
    switch (m_nMode) {
    case MX_MODE_POLYLINE:
    case MX_MODE_ORTHO_POLYLINE: {
        const short nResult = m_nMode == MX_MODE_POLYLINE ? MX_TOOL_CHANGED : MX_TOOL_REDRAW;
        if (Count() == 0)
            return 1;
        // One vertex makes no line, so it is dropped and no entity is created.
        if (Count() == 1) {
            EraseRubber();
            DropInput();
            return nResult;
        }
        FinishLineString(by);
        return nResult;
    }
    case MX_MODE_TEXT:
        if (!m_pTextDlg)
            return 1;
        // Ends the preview as well, because DrawFeedback draws nothing for an empty string.
        m_pTextDlg->ClearText();
        return MX_TOOL_REDRAW;
    case MX_MODE_POINT:
    case MX_MODE_SYMBOL:
        return 1;
    default:
        // Every other mode drops what was collected.
        if (Count() == 0)
            return 1;
        EraseRubber();
        if (CollectsSegments(m_nMode))
            XorFixedSegments();
        // ArcClick drew this guide as a fixed segment when the start point was chosen; drawing it
        // again removes it.
        if (m_nMode == MX_MODE_ARC && Count() == 2)
            XorSegment(m_vtAnchor, Vertex(1));
        DropInput();
        return 1;
    }
}

short CMXCreateEntity::PointClick(const CMXVertex& p, std::uint8_t by)
{
    // One click makes a whole point, so no vertex is collected and there is no figure to erase.
    // The z of the click is kept.
    auto point = std::make_unique<CMXPoint>();
    point->m_vtPoint = p;
    return Create(std::move(point), by, MX_MODE_POINT) ? MX_TOOL_CHANGED : MX_TOOL_REDRAW;
}

short CMXCreateEntity::LineClick(const CMXVertex& p, std::uint8_t by)
{
    if (Count() == 0) {
        return TakeAnchor(p);
    }
    EraseRubber();
    CMXVertexList vertices;
    vertices.AddVertex(m_vtAnchor);
    vertices.AddVertex(p);
    std::unique_ptr<CMXEntity> line = MakeLine(vertices);
    // Has to be asked before the move into Create, after which line is empty.
    const bool bUserStyle = line->GetType() == MX_ENTITY_USER_STYLE_LINE;
    const bool bCreated = Create(std::move(line), by, MX_MODE_LINE);
    m_nState = 1;
    if (!bCreated || !bUserStyle) {
        DropInput();
        return bCreated ? MX_TOOL_CHANGED : MX_TOOL_REDRAW;
    }
    // User-style lines chain: the next click continues from this one.
    m_listVertex.RemoveAll();
    // The click ends one line and starts the next, so a chain from A over B to C gives two
    // entities, each with its own undo step.
    Collect(p);
    m_vtAnchor = m_vtCursor = p;
    return MX_TOOL_REDRAW;
}

short CMXCreateEntity::LineStringClick(const CMXVertex& p)
{
    if (Count() == 0) {
        return TakeAnchor(p);
    }
    EraseRubber();
    Collect(p);
    // Replaces the rubber segment by a fixed one to the clicked point, which need not be the last
    // cursor position. It stays until XorFixedSegments draws it again.
    XorSegment(m_vtAnchor, p);
    m_vtAnchor = m_vtCursor = p;
    m_nState = 1;
    return MX_TOOL_CHANGED;
}

short CMXCreateEntity::FinishLineString(std::uint8_t by)
{
    // The XOR segments go before Create draws the finished line in normal mode; removed
    // afterwards, they would damage that line.
    EraseRubber();
    XorFixedSegments();
    const bool bCreated = Create(MakeLine(m_listVertex), by, kLineStringOperation);
    DropInput();
    return bCreated ? MX_TOOL_CHANGED : MX_TOOL_REDRAW;
}

short CMXCreateEntity::RectangleClick(const CMXVertex& p, std::uint8_t by)
{
    if (Count() == 0) {
        return TakeAnchor(p);
    }
    const CMXVertex a = Vertex(0);
    // A shared x or y means no area. This comes before EraseRubber because Refuse erases the
    // figure itself.
    if (a.x == p.x || a.y == p.y)
        return Refuse(m_nMode == MX_MODE_RECTANGLE ? kRectangleRefused : kPolygonRefused);
    EraseRubber();
    bool bCreated = false;
    bool bUserStyle = false;
    if (m_nMode == MX_MODE_RECTANGLE) {
        // The outline is a line of five vertices that returns to its start: corners (0,0) and
        // (4,3) give (0,0), (4,0), (4,3), (0,3), (0,0).
        CMXVertexList vertices;
        vertices.AddXYZ(a.x, a.y, 0);
        vertices.AddXYZ(p.x, a.y, 0);
        vertices.AddXYZ(p.x, p.y, p.z);
        vertices.AddXYZ(a.x, p.y, 0);
        vertices.AddXYZ(a.x, a.y, 0);
        std::unique_ptr<CMXEntity> line = MakeLine(vertices);
        bUserStyle = line->GetType() == MX_ENTITY_USER_STYLE_LINE;
        bCreated = Create(std::move(line), by, MX_MODE_RECTANGLE);
    } else {
        auto polygon = std::make_unique<CMXPolygon>();
        auto ring = std::make_unique<CMXVertexList>();
        ring->AddXYZ(a.x, a.y, p.z);
        ring->AddXYZ(p.x, a.y, p.z);
        ring->AddXYZ(p.x, p.y, p.z);
        ring->AddXYZ(a.x, p.y, p.z);
        ring->AddXYZ(a.x, a.y, p.z);
        polygon->m_ringList.push_back(std::move(ring));
        bCreated = Create(std::move(polygon), by, MX_MODE_FILLED_RECTANGLE);
    }
    DropInput();
    // An outline in a user line style reports MX_TOOL_REDRAW even when it was created.
    return bCreated && !bUserStyle ? MX_TOOL_CHANGED : MX_TOOL_REDRAW;
}

short CMXCreateEntity::ClosePolygon(CMXVertexList ring, std::uint8_t by, short nOperation, short nSimple,
                                    short nNotSimple)
{
    // The ring is taken by value because DropInput empties the list it was built from. The caller
    // erases the rubber figure and passes its own result codes for a ring that passes the check
    // and for one that does not.
    XorFixedSegments();
    DropInput();
    if (!MXIsSimpleVertexList(&ring)) {
        MXMessageBox(kPolygonRefused);
        return nNotSimple;
    }
    auto polygon = std::make_unique<CMXPolygon>();
    polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(std::move(ring)));
    return Create(std::move(polygon), by, nOperation) ? nSimple : static_cast<short>(MX_TOOL_REDRAW);
}

short CMXCreateEntity::PolygonClick(const CMXVertex& p, std::uint8_t by)
{
    // A ring needs three vertices. The closing click is not added; the first vertex is repeated
    // instead, so A, B, C becomes A, B, C, A and the ring closes exactly.
    if (Count() >= 3 && NearInPixels(p, Vertex(0), kPolygonClose)) {
        EraseRubber();
        CMXVertexList ring;
        for (int i = 0; i < Count(); ++i)
            ring.AddVertex(Flat(Vertex(i)));
        ring.AddVertex(Flat(Vertex(0)));
        return ClosePolygon(std::move(ring), by, MX_MODE_POLYGON, MX_TOOL_CHANGED, MX_TOOL_REDRAW);
    }
    if (Count() > 0) {
        EraseRubber();
        // Starts at the last vertex, so it has to be drawn before TakeAnchor makes p the last one.
        XorSegment(Last(), p);
    }
    return TakeAnchor(p);
}

short CMXCreateEntity::OrthogonalClick(const CMXVertex& click, std::uint8_t by)
{
    if (Count() == 0) {
        return TakeAnchor(click);
    }
    // The first segment may run in any direction and sets the one for all later right angles. With
    // the anchor at pixel (100,50), a click at (101,80) takes the anchor's x and becomes exactly
    // vertical, while one at (101,51) is ignored.
    if (Count() == 1) {
        CMXVertex p = click;
        if (m_pDraw) {
            const QPoint da = m_pDraw->WorldToDevice(m_vtAnchor);
            const QPoint dp = m_pDraw->WorldToDevice(p);
            const bool bSameX = std::abs(da.x() - dp.x()) < kOrthogonalSnap;
            const bool bSameY = std::abs(da.y() - dp.y()) < kOrthogonalSnap;
            if (bSameX && bSameY)
                return MX_TOOL_DONE;
            if (bSameX)
                p.x = m_vtAnchor.x;
            if (bSameY)
                p.y = m_vtAnchor.y;
        } else if (SameXY(p, m_vtAnchor)) {
            return MX_TOOL_DONE;
        }
        EraseRubber();
        XorSegment(m_vtAnchor, p);
        m_vtPrevious = Flat(Vertex(0));
        return TakeAnchor(p);
    }
    // From the third vertex on, only the click's side and distance from the last segment count,
    // not the point itself. The figure is erased first because the lines below change the anchor
    // and cursor that define it.
    EraseRubber();
    m_vtPrevious = Flat(Vertex(Count() - 2));
    m_vtAnchor = Flat(Last());
    m_vtCursor = click;
    CMXVertex q;
    CMXVertex b;
    OffsetLastSegment(&q, &b);
    // A click on the previous segment's line turns nowhere: it would make a segment of
    // no length, from which no later right angle could be built.
    if (SameXY(b, m_vtAnchor)) {
        // The rubber segment is already erased, so the cursor returns to the anchor and the next
        // move starts from an empty figure.
        m_vtCursor = m_vtAnchor;
        return MX_TOOL_DONE;
    }
    // Nearness is tested with the click itself, not with the computed corner b. The ring takes
    // both b and the first vertex: A, B, C becomes A, B, C, b, A.
    if (m_nMode == MX_MODE_ORTHO_RECTANGLE && Count() >= 3 && NearInPixels(click, Vertex(0), kOrthogonalClose)) {
        CMXVertexList ring;
        for (int i = 0; i < Count(); ++i)
            ring.AddVertex(Flat(Vertex(i)));
        ring.AddVertex(b);
        ring.AddVertex(Flat(Vertex(0)));
        return ClosePolygon(std::move(ring), by, MX_MODE_ORTHO_RECTANGLE, MX_TOOL_REDRAW, MX_TOOL_CHANGED);
    }
    XorSegment(m_vtAnchor, b);
    // Has to be stored before TakeAnchor moves the anchor on to b, as the next right angle is
    // built on this segment.
    m_vtPrevious = m_vtAnchor;
    return TakeAnchor(b);
}

short CMXCreateEntity::CircleClick(const CMXVertex& p, std::uint8_t by)
{
    if (Count() == 0) {
        return TakeAnchor(p);
    }
    const double dRadius = MXInputCircleRadius(m_pCircleDlg, m_vtAnchor, p);
    // Written as a negation so that a radius that is not a number is refused too, along with zero
    // and negative ones from the dialog.
    if (!(dRadius > 0))
        return Refuse(kCircleRefused);
    EraseRubber();
    auto circle = std::make_unique<CMXCircle>();
    circle->m_vtCentre = Vertex(0);
    circle->m_dRadius = dRadius;
    Create(std::move(circle), by, MX_MODE_CIRCLE);
    DropInput();
    return MX_TOOL_REDRAW;
}

short CMXCreateEntity::ThreePointCircleClick(const CMXVertex& p, std::uint8_t by)
{
    if (Count() == 0) {
        Collect(p);
        m_nState = 1;
        return MX_TOOL_DONE;
    }
    if (Count() == 1) {
        // With one point collected DrawRubber shows nothing in this mode, so there is no figure to
        // erase.
        Collect(p);
        m_vtAnchor = m_vtCursor = p;
        return MX_TOOL_DONE;
    }
    auto circle = std::make_unique<CMXCircle>();
    if (!CircleCentre(Vertex(0), Vertex(1), p, circle->m_vtCentre))
        return Refuse(kCircleRefused);
    EraseRubber();
    circle->m_dRadius = Distance(circle->m_vtCentre, Vertex(0));
    const bool bCreated = Create(std::move(circle), by, MX_MODE_CIRCLE_2);
    DropInput();
    return bCreated ? MX_TOOL_CHANGED : MX_TOOL_REDRAW;
}

short CMXCreateEntity::EllipseClick(const CMXVertex& p, std::uint8_t by)
{
    if (Count() == 0) {
        return TakeAnchor(p);
    }
    // An axis end on the centre gives neither a radius nor a direction. Only the second click is
    // tested for this.
    if (SameXY(p, Vertex(0)) && Count() == 1)
        return Refuse(kEllipseRefused);
    EraseRubber();
    if (Count() == 1) {
        Collect(p);
        // The anchor stays at the centre instead of moving to the click, since the remaining
        // radius is measured from the axis through it.
        m_vtAnchor = Vertex(0);
        m_vtCursor = p;
        return MX_TOOL_DONE;
    }
    const CMXVertex centre = Vertex(0);
    const CMXVertex axis = Vertex(1);
    auto ellipse = std::make_unique<CMXEllipse>();
    ellipse->m_vtCentre = centre;
    ellipse->m_dRadiusX = Distance(centre, axis);
    ellipse->m_dRadiusY = MXDistancePointToLine(centre, axis, p);
    ellipse->m_nRotation = MXInputEllipseRotation(centre, axis);
    Create(std::move(ellipse), by, MX_MODE_ELLIPSE);
    DropInput();
    return MX_TOOL_REDRAW;
}

short CMXCreateEntity::ArcClick(const CMXVertex& p, std::uint8_t by)
{
    if (Count() == 0) {
        return TakeAnchor(p);
    }
    const CMXVertex centre = Flat(Vertex(0));
    if (SameXY(p, centre)) {
        // Refuse knows nothing of the guide to the start point, so it is removed here. EraseRubber
        // has set m_nState to 1 by then, and the call within Refuse draws nothing more.
        if (Count() == 2) {
            EraseRubber();
            XorSegment(centre, Vertex(1));
        }
        return Refuse(kArcRefused);
    }
    EraseRubber();
    if (Count() == 1) {
        Collect(p);
        m_vtAnchor = centre;
        m_vtCursor = p;
        // This guide stays while the end is chosen. The third click, a refusal and the right
        // button each draw it once more to remove it.
        XorSegment(centre, p);
        return MX_TOOL_DONE;
    }
    const CMXVertex start = Vertex(1);
    XorSegment(centre, start);
    auto arc = std::make_unique<CMXArc>();
    arc->m_vtCentre = centre;
    // Only the start point sets the radius; the last click gives just the end angle. Centre (0,0),
    // start (5,0) and a click at (0,9) make an arc of radius 5 from 0 to 90 degrees.
    arc->m_dRadiusX = arc->m_dRadiusY = Distance(centre, start);
    arc->m_nRotation = 0;
    arc->m_nStartAngle = MXInputPointAngle(centre, start);
    arc->m_nEndAngle = MXInputPointAngle(centre, p);
    Create(std::move(arc), by, MX_MODE_ARC);
    DropInput();
    return MX_TOOL_REDRAW;
}

short CMXCreateEntity::SymbolClick(const CMXVertex& p, std::uint8_t by)
{
    if (!m_pSymbolDlg)
        return MX_TOOL_DONE;
    CMXVectorEngine* dataSet = ActiveDataSet();
    const int nSymbol = m_pSymbolDlg->GetSelectedSymbol();
    // Create would refuse a missing symbol too, but here the user gets a message box before an
    // entity is built.
    if (!dataSet || nSymbol < 0 || !dataSet->FindSymbolById(std::uint16_t(nSymbol))) {
        MXMessageBox("선택되지 않았거나 Symbol이 존재하지 않습니다.");
        return MX_TOOL_CHANGED;
    }
    auto symbol = std::make_unique<CMXSymbolEntity>();
    symbol->m_nSymbolId = std::int16_t(nSymbol);
    symbol->m_nRotation = static_cast<int>(m_pSymbolDlg->GetAngle());
    symbol->m_vtInsertion = p;
    symbol->m_dScaleX = m_pSymbolDlg->GetScaleX();
    symbol->m_dScaleY = m_pSymbolDlg->GetScaleY();
    Create(std::move(symbol), by, MX_MODE_SYMBOL);
    m_vtCursor = p;
    // The repaint takes the preview away.
    m_nState = 1;
    return MX_TOOL_REDRAW;
}

short CMXCreateEntity::TextClick(const CMXVertex& p, std::uint8_t by)
{
    if (!m_pTextDlg)
        return MX_TOOL_DONE;
    auto text = std::make_unique<CMXText>();
    // The style is not tested here; Create refuses the text if the data set lacks it. The string
    // stays in the dialog, so further clicks place it again until the right button clears it.
    text->m_nTextStyleId = static_cast<std::int16_t>(m_pTextDlg->GetTextStyle());
    text->SetText(m_pTextDlg->GetText().c_str());
    text->SetAlignment(m_pTextDlg->GetAlignment());
    text->m_vtInsertion = p;
    text->m_nAngle = static_cast<int>(m_pTextDlg->GetAngle());
    Create(std::move(text), by, MX_MODE_TEXT);
    return MX_TOOL_REDRAW;
}
