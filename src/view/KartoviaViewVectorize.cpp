// Raster line tracing in the map view: the command, the clicks, the step bar's answers and
// the traced lines.
#include "ImageEngine/MXImgEngine.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXVectorizeBar.h"
#include "view/MXVectorizeTool.h"
#include "view/MXViewHost.h"

#include <QCursor>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int MX_ID_VECTORIZING = 33082;
} // namespace

void CKartoviaView::OnVectorize()
{
    // A second press while the tool is in its slot changes nothing, so a trace under way is not
    // lost.
    if (Tool(MXToolSlot::Vectorizer))
        return;
    EndCurrentTool();
    CMXImgEngine* engine = Host().ImageEngine();
    if (!m_pDoc || !engine || engine->GetImageCount() == 0)
        return;
    // Image 0 is the one prepared for tracing. If that fails, the message names its path, or
    // leaves the path blank when the image itself cannot be had.
    if (!engine->PrepareScreenCopy(0)) {
        CMXImage* image = engine->GetImage(0);
        MXMessageBox((image ? image->m_strPath : std::string()) + " 파일을 읽을 수 없어 벡터화할 수 없습니다.");
        return;
    }
    // Set after the checks above, so a refused start does not leave the view in vectorize mode.
    m_nMode = MX_MODE_VECTORIZE;
    // The vectorizer tells of a pause from inside its own call: the answer comes later,
    // as a posted message would.
    QPointer<CKartoviaView> self(this);
    // The queued call runs from the event loop, once the vectorizer's own call has returned. The
    // guarded pointer becomes null when the view is destroyed, so a late pause does not reach a
    // dead view.
    auto tool = std::make_unique<CMXVectorizeTool>(*engine, [self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->HandleUserMessage(UWM_MX_VECTORIZE_PAUSED, 0, 0);
            },
            Qt::QueuedConnection);
    });
    tool->m_pDraw = &m_draw;
    tool->m_pMapFileSet = &m_pDoc->GetMapFileSet();
    tool->m_pUndoManager = &m_pDoc->GetUndoManager();
    tool->Vectorizer().m_crBackground = 0xFFFFFF;
    // Taken before the tool is moved into its slot. The move hands over the pointer and leaves the
    // tool where it is in memory, so the reference still holds afterwards.
    CMXVectorizeBar& bar = tool->Bar(this);
    SetTool(MXToolSlot::Vectorizer, std::move(tool));
    // The buttons stay off until the trace pauses, as there is no question to answer before that.
    bar.EnableButtons(false);
    bar.show();
    // Comes after show(), because the frame geometry used for the placing includes the window
    // frame only once the bar has been shown.
    PlaceStepBar();
    UpdateCursor();
}

void CKartoviaView::PlaceStepBar()
{
    auto* tool = dynamic_cast<CMXVectorizeTool*>(Tool(MXToolSlot::Vectorizer));
    CMXVectorizeBar* bar = tool ? tool->ExistingBar() : nullptr;
    if (m_nMode != MX_MODE_VECTORIZE || !bar)
        return;
    // Puts the bar's lower left corner on the view's. With the view's lower left at (100, 650) on
    // the screen and a bar 40 pixels high, frame included, the bar moves to (100, 610).
    const QPoint lowerLeft = mapToGlobal(QPoint(0, height()));
    bar->move(lowerLeft.x(), lowerLeft.y() - bar->frameGeometry().height());
}

// A click has two meanings: during a pause it adds a guide point and centres the map there,
// otherwise it starts a new trace. A start that fails asks the operator to pick again.
void CKartoviaView::VectorizeClick(const CMXVertex& point)
{
    auto* tool = dynamic_cast<CMXVectorizeTool*>(Tool(MXToolSlot::Vectorizer));
    if (!tool)
        return;
    if (tool->IsWaiting()) {
        tool->AddGuidePoint(point);
        CentreMapOn(point);
        return;
    }
    if (!tool->StartTrace(point)) {
        MXMessageBox("다시 지정하여 주십시오");
        return;
    }
    // A trace that closed on itself is filed at once.
    AddTracedLine();
}

std::intptr_t CKartoviaView::OnVectorizeMessage(int id)
{
    auto* tool = dynamic_cast<CMXVectorizeTool*>(Tool(MXToolSlot::Vectorizer));
    if (!tool)
        return 0;
    CVectorizing& vectorizer = tool->Vectorizer();
    switch (id) {
    case UWM_MX_VECTORIZE_PAUSED: {
        // The pause message is queued, so the tool may have stopped waiting by the time it
        // arrives; it is then dropped and the buttons stay as they are.
        if (!tool->IsWaiting())
            return 0;
        if (CMXVectorizeBar* bar = tool->ExistingBar())
            bar->EnableButtons(true);
        const LinetracePoint centre = vectorizer.GetImageCenter();
        CentreMapOn(tool->PixelToWorld(centre.x, centre.y));
        return 0;
    }
    case UWM_MX_VECTORIZE_PROCEED:
    case UWM_MX_VECTORIZE_END:
        // Proceed and end share this path and differ in the flag given to Answer, true for end.
        // The buttons go off first and come back with the next pause message. AddTracedLine then
        // files whatever trace the answer finished.
        if (!tool->IsWaiting())
            return 0;
        if (CMXVectorizeBar* bar = tool->ExistingBar())
            bar->EnableButtons(false);
        tool->Answer(id == UWM_MX_VECTORIZE_END);
        AddTracedLine();
        return 0;
    case UWM_MX_VECTORIZE_BACK:
        tool->TakeBack();
        // The last point is read after the step back, through a reference to the live vectorizer,
        // so the map centres on the point that is last now.
        CentreMapOn(tool->PixelToWorld(vectorizer.m_ptLast.x, vectorizer.m_ptLast.y));
        return 0;
    case UWM_MX_VECTORIZE_BACKGROUND:
        tool->FlipBackground();
        return 0;
    default:
        return 0;
    }
}

void CKartoviaView::AddTracedLine()
{
    auto* tool = dynamic_cast<CMXVectorizeTool*>(Tool(MXToolSlot::Vectorizer));
    CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    // Tested before the trace is taken, so that a missing data set does not cost the tool its
    // finished trace.
    if (!tool || !dataSet)
        return;
    const std::vector<CMXVertex> points = tool->TakeFiledTrace();
    // Called after each successful start and each answer, so finding no finished trace is an
    // ordinary case. One point alone does not make a line.
    if (points.size() < 2)
        return;
    auto line = std::make_unique<CMXLine>();
    for (const CMXVertex& p : points)
        line->AddVertex(p.x, p.y, 0.0);
    line->m_crLineColor = dataSet->m_crLineColor;
    // A plain line cannot draw a user line style.
    line->m_nLineType = dataSet->m_nLineType < MX_FIRST_USER_LINE_STYLE ? dataSet->m_nLineType : 0;
    line->m_nLineWidth = dataSet->m_nLineWidth;
    line->m_nLayerId = dataSet->m_nActiveLayerId;
    line->SetByLayer(false);
    // The length and the bounding box come from the vertices, so both are worked out after the
    // last one is added and before the data set receives the line.
    line->ComputeLength();
    line->UpdateMBR();
    // The line is still owned here while it is being added: if the data set refuses it, the return
    // frees it. After success release() gives up ownership, and the same pointer goes into the
    // undo record.
    if (dataSet->AddEntity(line.get()) != MX_RESULT_SUCCESS) {
        MXMessageBox("추적한 선을 활성 레이어에 추가할 수 없습니다.");
        return;
    }
    CMXCursorList added;
    added.AddTail(line.release());
    m_pDoc->GetUndoManager().AddRecord(MX_UNDO_ADDED, &added, MX_MODE_VECTORIZE);
    MarkStale();
    Invalidate();
}

void CKartoviaView::CentreMapOn(const CMXVertex& point)
{
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return;
    // The shift is measured on the active data set and applied to the window of each data set, so
    // they stay aligned and keep their scale. With the middle at (100, 200) and the point at (130,
    // 180), the windows move by 30 and -20.
    const CMXVertex middle = active->m_mxPriorityList.m_mxViewWindow.GetCentre();
    const double dx = point.x - middle.x;
    const double dy = point.y - middle.y;
    for (CMXVectorEngine* dataSet : DataSets()) {
        CMXMBR& window = dataSet->m_mxPriorityList.m_mxViewWindow;
        window.m_vtMin.x += dx;
        window.m_vtMax.x += dx;
        window.m_vtMin.y += dy;
        window.m_vtMax.y += dy;
    }
    MarkStale();
    Invalidate();
}

void CKartoviaView::DrawVectorizeFeedback(CMXPainterDC& dc)
{
    auto* tool = dynamic_cast<CMXVectorizeTool*>(Tool(MXToolSlot::Vectorizer));
    if (!tool)
        return;
    const CVectorizing& vectorizer = tool->Vectorizer();
    QPainter* painter = &dc.Painter();
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setPen(QPen(QColor(255, 0, 0), 1));
    painter->setBrush(QColor(0, 255, 0));
    // Trace points are image pixels; going through world coordinates keeps the feedback on the
    // raster when the map is moved or zoomed.
    auto device = [&](int x, int y) { return m_draw.WorldToDevice(tool->PixelToWorld(x, y)); };
    // The two lists are drawn as separate strips, with no line between their heads. An empty list
    // is a null head and draws nothing.
    for (const _T_POINT_* list : {vectorizer.m_pFrontList, vectorizer.m_pBackList}) {
        QPoint previous;
        bool bFirst = true;
        for (const _T_POINT_* p = list; p; p = p->next) {
            const QPoint d = device(p->x, p->y);
            if (!bFirst)
                painter->drawLine(previous, d);
            // A square of 4 pixels around the point: for (100, 50) it starts at (98, 48). It is
            // drawn after the line into the point, so it lies over that line's end.
            painter->drawRect(d.x() - 2, d.y() - 2, 4, 4);
            previous = d;
            bFirst = false;
        }
    }
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    // A rubber band from the last traced point to the cursor, left out when there is no front list
    // or the cursor is outside the view.
    if (vectorizer.m_pFrontList && rect().contains(cursor))
        painter->drawLine(device(vectorizer.m_ptLast.x, vectorizer.m_ptLast.y), cursor);
    painter->restore();
}

// Takes the vectorize command itself and leaves other ids to OnSheetCommand, whose false means
// that neither knew the id.
bool CKartoviaView::OnAddOnCommand(int id)
{
    if (id == MX_ID_VECTORIZING) {
        OnVectorize();
        return true;
    }
    return OnSheetCommand(id);
}

bool CKartoviaView::OnUpdateAddOnCommand(int id, bool& bEnabled, bool& bChecked)
{
    if (id != MX_ID_VECTORIZING)
        return false;
    CMXImgEngine* engine = Host().ImageEngine();
    // The same needs as OnVectorize has to start: a document and at least one loaded image.
    bEnabled = m_pDoc && engine && engine->GetImageCount() > 0;
    bChecked = m_nMode == MX_MODE_VECTORIZE;
    return true;
}
