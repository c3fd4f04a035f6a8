#pragma once
// Raster line tracing as one of the view's tools: the Linetrace vectorizer over the raster
// engine's screen copy of the first image, the step bar, and the conversion of a finished
// trace into a line of the active data set. The view dispatches the clicks and the step
// bar's answers; this object keeps the vectorizer and answers the vectorizer's calls.
#include "Linetrace/Vectorizing.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Edit/MXTool.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMXImgEngine;
class CMXVectorizeBar;
class IMXUserMessageTarget;

class CMXVectorizeTool : public CMXTool, private IVectorizingPixelSource, private IVectorizingHost
{
public:
    // The engine's screen copy must be prepared; it is released with the tool. fnPaused
    // is called from inside the vectorizer and must only queue the pause notice.
    CMXVectorizeTool(CMXImgEngine& engine, std::function<void()> fnPaused);
    ~CMXVectorizeTool() override;

    CVectorizing& Vectorizer() { return *m_pVectorizer; }
    // The bar is made on demand; the target gets its answers.
    CMXVectorizeBar& Bar(IMXUserMessageTarget* pTarget);
    CMXVectorizeBar* ExistingBar() const { return m_pBar.get(); }

    // Screen-copy pixel of a map point and back (the engine's formulas).
    void WorldToPixel(const CMXVertex& point, int& x, int& y) const;
    CMXVertex PixelToWorld(int x, int y) const;

    // A click while no trace waits: a new trace from the line pixel nearest the point.
    // False when there is none within reach.
    bool StartTrace(const CMXVertex& point);
    // A click while the trace waits: a guide point for the side being extended.
    void AddGuidePoint(const CMXVertex& point);
    // The step bar's "진행" (false) or "끝" (true).
    void Answer(bool bEndHere);
    // The step bar's "취소": the newest point of the side being extended goes.
    void TakeBack();
    // The step bar's list: white and black background swap.
    void FlipBackground();

    // The map points of the trace filed since the last call (z 0), in trace order; empty
    // when none was filed or the filed trace left no current arc.
    std::vector<CMXVertex> TakeFiledTrace();
    bool IsWaiting() const { return m_pVectorizer->m_bWaiting; }

private:
    int Width() const override;
    int Height() const override;
    LinetraceColor GetPixel(int x, int y) const override;
    void OnTracePaused() override;
    void OnTraceFiled(const std::string& message) override;
    void OnError(const std::string& caption, const std::string& text) override;

    CMXImgEngine& m_engine;
    std::function<void()> m_fnPaused;
    std::unique_ptr<CVectorizing> m_pVectorizer;
    std::unique_ptr<CMXVectorizeBar> m_pBar;
    // A trace was filed while the vectorizer ran: its current arc becomes a line once.
    bool m_bFiled = false;
};
