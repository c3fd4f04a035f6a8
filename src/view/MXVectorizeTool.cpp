/*
 * Connects the line vectorizer to the raster engine's screen copy and turns its traces into map
 * points. The public methods take map points and pass pixels on to the vectorizer, which calls
 * back through the two private interfaces for pixels, pauses, filed traces and errors. A filed
 * trace only sets m_bFiled; the points are converted when TakeFiledTrace is called, so they must
 * be fetched before the next trace starts.
 */
#include "view/MXVectorizeTool.h"

#include "ImageEngine/MXImgEngine.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "view/MXVectorizeBar.h"

namespace {
constexpr LinetraceColor kWhite = 0xFFFFFF;
constexpr LinetraceColor kBlack = 0;
} // namespace

CMXVectorizeTool::CMXVectorizeTool(CMXImgEngine& engine, std::function<void()> fnPaused)
    : m_engine(engine), m_fnPaused(std::move(fnPaused))
{
    m_nMode = 107;
    // The interfaces are private bases, so these conversions compile only inside the class;
    // make_unique could not make them.
    IVectorizingPixelSource* source = this;
    IVectorizingHost* host = this;
    m_pVectorizer = std::make_unique<CVectorizing>(source, host);
    CVectorizing& v = *m_pVectorizer;
    // Size and extent are copied once here, while GetPixel asks the engine's copy at each call.
    v.m_nImageWidth = m_engine.m_nCopyWidth;
    v.m_nImageHeight = m_engine.m_nCopyHeight;
    const CMXMBR& extent = m_engine.m_mbrCopyWindow;
    v.m_dImageMinX = extent.m_vtMin.x;
    v.m_dImageMinY = extent.m_vtMin.y;
    v.m_dImageMaxX = extent.m_vtMax.x;
    v.m_dImageMaxY = extent.m_vtMax.y;
}

CMXVectorizeTool::~CMXVectorizeTool()
{
    m_pBar.reset();
    // The vectorizer reads the copy until it goes.
    m_pVectorizer.reset();
    // Members are destroyed after this body, so without the reset above the vectorizer would
    // outlive the copy.
    m_engine.ReleaseScreenCopy();
}

// The target counts only in the call that makes the bar; later calls return the same bar.
CMXVectorizeBar& CMXVectorizeTool::Bar(IMXUserMessageTarget* pTarget)
{
    if (!m_pBar)
        m_pBar = std::make_unique<CMXVectorizeBar>(pTarget);
    return *m_pBar;
}

void CMXVectorizeTool::WorldToPixel(const CMXVertex& point, int& x, int& y) const
{
    m_engine.WorldToPixel(point.x, point.y, x, y);
}

CMXVertex CMXVectorizeTool::PixelToWorld(int x, int y) const
{
    CMXVertex point(0, 0, 0);
    m_engine.PixelToWorld(x, y, point.x, point.y);
    return point;
}

bool CMXVectorizeTool::StartTrace(const CMXVertex& point)
{
    LinetracePoint pixel;
    WorldToPixel(point, pixel.x, pixel.y);
    LinetracePoint start;
    if (!m_pVectorizer->FindStartPoint(pixel, start))
        return false;
    // Cleared before the trace runs, so a filing during the call is kept. When no start point is
    // found, an earlier filed trace stays available.
    m_bFiled = false;
    m_pVectorizer->CheckLineFollow(start.x, start.y);
    return true;
}

void CMXVectorizeTool::AddGuidePoint(const CMXVertex& point)
{
    int x = 0;
    int y = 0;
    WorldToPixel(point, x, y);
    m_pVectorizer->AddGuidePoint(x, y);
}

void CMXVectorizeTool::Answer(bool bEndHere)
{
    CVectorizing& v = *m_pVectorizer;
    if (!v.m_bWaiting)
        return;
    v.m_bEndRequested = bEndHere;
    // Cleared before the trace resumes; clearing it afterwards would wipe out a wait set during
    // the call.
    v.m_bWaiting = false;
    v.ScreenLineFollow(nullptr);
}

void CMXVectorizeTool::TakeBack()
{
    m_pVectorizer->TakeBack();
}

void CMXVectorizeTool::FlipBackground()
{
    LinetraceColor& background = m_pVectorizer->m_crBackground;
    // A background that is not white, whatever its colour, becomes white.
    background = background == kWhite ? kBlack : kWhite;
}

std::vector<CMXVertex> CMXVectorizeTool::TakeFiledTrace()
{
    std::vector<CMXVertex> points;
    if (!m_bFiled)
        return points;
    // Cleared before the arc is looked at, so a trace is handed out once, even when no arc is left
    // and the list is empty.
    m_bFiled = false;
    const _TK_ARC_* arc = m_pVectorizer->m_pCurrentArc;
    for (const _T_POINT_* p = arc ? arc->points : nullptr; p; p = p->next)
        points.push_back(PixelToWorld(p->x, p->y));
    return points;
}

int CMXVectorizeTool::Width() const
{
    return m_engine.GetScreenCopy().nWidth;
}

int CMXVectorizeTool::Height() const
{
    return m_engine.GetScreenCopy().nHeight;
}

LinetraceColor CMXVectorizeTool::GetPixel(int x, int y) const
{
    // The vectorizer sees just two colours, the same two that FlipBackground switches between.
    return m_engine.GetScreenCopy().IsWhite(x, y) ? kWhite : kBlack;
}

void CMXVectorizeTool::OnTracePaused()
{
    if (m_fnPaused)
        m_fnPaused();
}

void CMXVectorizeTool::OnTraceFiled(const std::string& message)
{
    m_bFiled = true;
    MXFrameServices().AddCommandMessage(message, MX_COMMAND_INFO);
}

void CMXVectorizeTool::OnError(const std::string& caption, const std::string& text)
{
    MXMessageBox(text, caption);
}
