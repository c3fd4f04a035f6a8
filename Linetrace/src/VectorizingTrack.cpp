// Trace start, the tracking loop and the operator's answers.
#include "Linetrace/Vectorizing.h"

#include <cmath>
#include <cstdlib>

namespace {

// Steps one call of the tracking loop may take before it pauses and hands control back: a floor
// plus room for a line that runs several times across the raster.
constexpr int kMinStepsPerCall = 100000;
// A raster of 1000 by 500 pixels, for example, gets 100000 + 8 * 1500 = 112000 steps per call.
constexpr int kStepsPerRasterSide = 8;

// Selects where TrackFrom enters its first round. A fresh trace starts at kRecordStep, a resume
// from state 1 at kWidthBookkeeping and a resume from state 2 at kAfterStep, which passes the
// caution countdown and records its point in the next round.
enum LoopEntry
{
    kRecordStep,
    kWidthBookkeeping,
    kAfterStep
};

} // namespace

// Grows a circle around the given point until it crosses the line in exactly two views, one for
// each direction of the trace. Returns 2 when there is no usable start and 1 when FinalCheck finds
// dead ends both ways; otherwise the result is that of ScreenLineFollow.
int CVectorizing::CheckLineFollow(int x, int y)
{
    if (m_pDC) {
        m_ptWorkMin = {0, 0};
        m_ptWorkMax = {m_pDC->Width() - 1, m_pDC->Height() - 1};
    }
    _ANGLE_VECTOR_* views = nullptr;
    int radius = 3;
    for (; radius <= 50; ++radius) {
        int count = 0;
        views = GetValidView(nullptr, x, y, radius, -1, &count);
        if (count >= 3) {
            FreeAngleVector(views);
            m_pCurrentArc = nullptr;
            return 2;
        }
        if (count == 2) {
            break;
        }
        // With fewer than two views the radius grows by one. Resetting the pointer lets the test
        // after the loop tell an exhausted search from a break with two views in hand.
        FreeAngleVector(views);
        views = nullptr;
    }
    if (!views) {
        m_pCurrentArc = nullptr;
        return 2;
    }
    // FinalCheck derives its test circles from this radius, so it has to be set before that call.
    m_nStepRadius = radius;
    // May move x and y, which are passed by reference, so the start position is stored only
    // afterwards. CheckComeBack later measures against that stored start.
    CorrectStartPoint(views, x, y);
    m_nStartX = m_nCurX = x;
    m_nStartY = m_nCurY = y;
    const int check = FinalCheck(views);
    if (check == 0) {
        FreeAngleVector(views);
        m_pCurrentArc = nullptr;
        return 2;
    }
    if (check == 1) {
        FreeAngleVector(views);
        return 1;
    }
    InitGlobals();
    AddFront(x, y);
    _ANGLE_VECTOR_* first = views;
    // The second view is kept for the back side, which BurrWork hands out once the front side has
    // ended. It must be detached here because ScreenLineFollow frees whatever still hangs on the
    // view it is given.
    m_pBackStartView = first->next;
    first->next = nullptr;
    CalculateAverage(first->width);
    return ScreenLineFollow(first);
}

// Moves the start to the midpoint of the two views if that pixel lies on the line: views at
// (10,20) and (16,24) give (13,22). Lines up to 3 pixels wide keep the given point.
void CVectorizing::CorrectStartPoint(_ANGLE_VECTOR_* views, int& x, int& y)
{
    if (m_nLineWidth <= 3 || !views || !views->next) {
        return;
    }
    const int mx = (views->x + views->next->x) / 2;
    const int my = (views->y + views->next->y) / 2;
    if (IsLine(mx, my)) {
        x = mx;
        y = my;
    }
}

// Accepts a position only if the top byte is zero in all 25 pixels of the 5 by 5 square around it.
bool CVectorizing::SquareIsValid(int x, int y)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if ((ReadPixel(x + dx, y + dy) & 0xFF000000u) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Tests the surroundings of both start views. Returns 0 to reject the start, 1 when the line goes
// no further beyond either view, and 2 when it can be traced.
int CVectorizing::FinalCheck(_ANGLE_VECTOR_* views)
{
    const int r = m_nStepRadius;
    int deadEnds = 0;
    for (_ANGLE_VECTOR_* v = views; v; v = v->next) {
        if (!SquareIsValid(v->x, v->y)) {
            return 0;
        }
        // Both circles must cross the line exactly twice, which rules out a start close to a
        // branch or an end. A step radius of 5 gives test radii 7 and 15.
        for (const int radius : {static_cast<int>(1.5 * r), 3 * r}) {
            int count = 0;
            FreeAngleVector(GetValidView(nullptr, v->x, v->y, radius, -1, &count));
            if (count != 2) {
                return 0;
            }
        }
        int count = 0;
        // A real angle instead of -1 limits the search to the arc ahead, so the line behind the
        // view does not count as a continuation.
        _ANGLE_VECTOR_* ahead = GetValidView(nullptr, v->x, v->y, 2 * r, v->angle, &count);
        if (!ahead) {
            ++deadEnds;
            continue;
        }
        const bool valid = SquareIsValid(ahead->x, ahead->y);
        FreeAngleVector(ahead);
        if (!valid) {
            return 0;
        }
    }
    return deadEnds == 2 ? 1 : 2;
}

void CVectorizing::InitGlobals()
{
    ReleaseCurrentTrace();
    m_bBackStarted = 0;
    m_bBackSide = false;
    m_bBranchStart = false;
    m_bWaiting = false;
    m_nResumeState = -1;
}

// Sets both radii from one width, rounding 1.5 times the width to the nearest integer. Width 4
// gives 6 for both; width 2 gives a wide radius of 3, but the step radius stays at 5.
void CVectorizing::CalculateAverage(int width)
{
    m_nLineWidth = width;
    m_nWideRadius = static_cast<int>(1.5 * width + 0.5);
    m_nStepRadius = width < 3 ? 5 : m_nWideRadius;
}

// Takes the truncated mean of five widths: 4, 4, 5, 5, 5 sum to 23 and give 4. An unchanged mean
// leaves the radii alone. A mean of 5 gives 7.5, which rounds up to 8; the step radius never falls
// below 5 here.
void CVectorizing::UpdateRadius(const int* widths)
{
    const int average = (widths[0] + widths[1] + widths[2] + widths[3] + widths[4]) / 5;
    if (average == m_nLineWidth) {
        return;
    }
    m_nLineWidth = average;
    const double wide = 1.5 * average;
    m_nWideRadius = static_cast<int>(wide);
    if (wide - m_nWideRadius >= 0.5) {
        ++m_nWideRadius;
    }
    m_nStepRadius = m_nWideRadius < 5 ? 5 : m_nWideRadius;
}

bool CVectorizing::CheckComeBack(int x, int y)
{
    const double dx = x - m_nStartX;
    const double dy = y - m_nStartY;
    const int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    if (distance > m_nStepRadius) {
        return false;
    }
    int steps = 0;
    if (PixelCheck(m_nStartX, m_nStartY, x, y, &steps) == 0) {
        return false;
    }
    // Being near the start is not enough, since another stretch of line may pass close by. The
    // link may need a detour around a gap, but one of no more steps than the line is wide.
    return steps <= m_nLineWidth;
}

// Reports a sudden change of width between two nearby views, on which the loop pauses. At line
// width 5, widths 5 and 11 differ by 6 and count as a jump, while 5 and 10 do not. Views further
// apart than three step radii are not compared.
bool CVectorizing::CheckViewDistance(_ANGLE_VECTOR_* a, _ANGLE_VECTOR_* b)
{
    if (!a || !b) {
        return false;
    }
    if (std::abs(a->x - b->x) + std::abs(a->y - b->y) > 3 * m_nStepRadius) {
        return false;
    }
    const int tolerance = m_nLineWidth > 2 ? m_nLineWidth : 3;
    return std::abs(a->width - b->width) > tolerance;
}

void CVectorizing::RecordPoint(int x, int y)
{
    if (m_pCenterList) {
        AddCenter(x, y);
    } else if (m_bBackSide) {
        AddBack(x, y);
    } else {
        AddFront(x, y);
    }
}

// Starts a trace or resumes a paused one, depending on m_nResumeState. It takes over the view it
// is given, and returns -1 if the trace pauses again.
int CVectorizing::ScreenLineFollow(_ANGLE_VECTOR_* view)
{
    if (m_nResumeState == 1 || m_nResumeState == 2) {
        const int state = m_nResumeState;
        m_nResumeState = -1;
        // A view handed in with a resume is not part of the trace.
        if (view && view != m_pPausedView) {
            FreeAngleVector(view);
        }
        // AfterScreenDoModal frees the paused view, so the member is cleared first and cannot keep
        // a dangling pointer.
        _ANGLE_VECTOR_* paused = m_pPausedView;
        m_pPausedView = nullptr;
        _ANGLE_VECTOR_* current = AfterScreenDoModal(paused);
        if (!current) {
            ReleaseLooseViews();
            return 1;
        }
        // State 1 was set after the next view had been found but before its width was used, so the
        // trace re-enters at that point. m_bResumed makes the bookkeeping keep the view built from
        // the operator's answer.
        if (state == 1) {
            m_bResumed = 1;
            return TrackFrom(current, kWidthBookkeeping);
        }
        return TrackFrom(current, kAfterStep);
    }
    if (!view) {
        return 1;
    }
    m_nStepCount = 0;
    m_bReplaced = 0;
    m_nWidthCount = 0;
    m_bResumed = 0;
    m_nJunctionViews = 0;
    FreeAngleVector(view->next);
    view->next = nullptr;
    return TrackFrom(view, kRecordStep);
}

// The back side of a closed line runs round to where the front side ended and would go on along
// the traced front side for ever: it stops there for the operator instead.
bool CVectorizing::ReturnsToFrontEnd(int x, int y)
{
    if (!m_bBackSide || m_pCenterList || !m_pStartDirection || !m_pStartDirection->junction) {
        return false;
    }
    const _JUNCTION_* frontEnd = m_pStartDirection->junction;
    const double dx = x - frontEnd->x;
    const double dy = y - frontEnd->y;
    if (static_cast<int>(std::sqrt(dx * dx + dy * dy)) > m_nStepRadius) {
        return false;
    }
    return PixelCheck(frontEnd->x, frontEnd->y, x, y, nullptr) != 0;
}

// Owns `current`: each way out either frees it or hands it to Pause. A pause ends the call, and
// the step limit counts afresh on resume.
int CVectorizing::TrackFrom(_ANGLE_VECTOR_* current, int entry)
{
    const int stepLimit = kMinStepsPerCall + (m_pDC ? kStepsPerRasterSide * (m_pDC->Width() + m_pDC->Height()) : 0);
    for (int taken = 0;; ++taken) {
        if (entry == kRecordStep) {
            // A centre off the raster or a call that ran too long hands control back to the operator.
            if (taken >= stepLimit || !IsInsideRaster(current->x, current->y)) {
                return Pause(current, 2);
            }
            RecordPoint(current->x, current->y);
            if (taken > 0 && ReturnsToFrontEnd(current->x, current->y)) {
                return Pause(current, 2);
            }
            bool closed = CheckComeBack(current->x, current->y);
            // When the previous round swapped the view, the position before this one is tested as
            // well. m_nCurX and m_nCurY still hold it because they are updated further down.
            if (m_bReplaced && !closed) {
                closed = CheckComeBack(m_nCurX, m_nCurY);
            }
            // The first steps lie close to the start and would look like a closed loop, so closing
            // is possible only from the third recorded step on. m_bBackStarted keeps it from
            // happening twice.
            if (closed && !m_bBackStarted && m_nStepCount > 1) {
                FrontLineProc();
                _ANGLE_VECTOR_* branch = nullptr;
                GetBranchDirection(branch, m_nCurX, m_nCurY);
                FreeAngleVector(current);
                if (!branch) {
                    ReleaseLooseViews();
                    return GetNextArcSet();
                }
                m_bBackStarted = 1;
                current = branch;
            }
            if (m_nStepCount < 2) {
                ++m_nStepCount;
            }
            m_bReplaced = 0;
            m_nPrevX = m_nCurX;
            m_nPrevY = m_nCurY;
            m_nCurX = current->x;
            m_nCurY = current->y;
            m_nCurAngle = current->angle;
            FreeAngleVector(m_pNextView);
            m_pNextView = nullptr;
            const int code = GetNextView(current, m_nCurX, m_nCurY, m_nCurAngle, m_pNextView);
            if (code == 1) {
                m_bBranchStart = false;
                if (!m_pNextView) {
                    return Pause(current, 2);
                }
                FreeAngleVector(current);
                m_bReplaced = 1;
                current = m_pNextView;
                m_pNextView = nullptr;
            } else if (code == 2) {
                m_bBranchStart = false;
                if (CheckViewDistance(current, m_pNextView)) {
                    return Pause(current, 1);
                }
                // Falls through to the width bookkeeping in this same round. Codes 1 and 3 leave
                // `entry` unchanged and so skip it.
                entry = kWidthBookkeeping;
            } else if (code == 3) {
                _JUNCTION_* junction = FindNearJunctions(current->x, current->y);
                if (!junction) {
                    return Pause(current, 2);
                }
                int count = 0;
                m_pNextView = GetValidView(nullptr, m_nCurX, m_nCurY, m_nStepRadius, current->angle, &count);
                m_nJunctionViews = count;
                if (count > 1) {
                    m_pNextView = FindValidView(m_pNextView, current->angle);
                }
                if (m_pNextView && AngleDifference(m_pNextView->angle, m_nCurAngle) <= 45) {
                    FreeAngleVector(current);
                    current = m_pNextView;
                } else {
                    FreeAngleVector(m_pNextView);
                }
                m_pNextView = nullptr;
                CalculateBranch(m_nCurAngle, junction->x, junction->y);
                m_bBranchStart = false;
                _ANGLE_VECTOR_* branch = nullptr;
                int angle = GetBranchDirection(branch, m_nCurX, m_nCurY);
                // An angle without a view is a direction that cannot be followed. It is closed off
                // as an end point and the next one requested, until a view turns up or the angle
                // is negative.
                while (angle >= 0 && !branch) {
                    EndPointProc(m_nCurX, m_nCurY, angle);
                    angle = GetBranchDirection(branch, m_nCurX, m_nCurY);
                }
                FreeAngleVector(current);
                if (!branch) {
                    ReleaseLooseViews();
                    return GetNextArcSet();
                }
                m_nPrevX = m_nCurX;
                m_nPrevY = m_nCurY;
                m_bBranchStart = false;
                current = branch;
            } else {
                m_bBranchStart = false;
                return Pause(current, 2);
            }
        }
        if (entry == kWidthBookkeeping) {
            if (m_pNextView) {
                if (m_nWidthCount < 5) {
                    m_nRecentWidth[m_nWidthCount] = m_pNextView->width;
                    CalculateAverage((current->width + m_pNextView->width) / 2);
                    ++m_nWidthCount;
                } else {
                    // The radii follow the five widths before this one; the new width joins the
                    // window afterwards. A window of 4, 4, 5, 5, 5 followed by 6 becomes 4, 5, 5,
                    // 5, 6.
                    UpdateRadius(m_nRecentWidth);
                    for (int i = 0; i < 4; ++i) {
                        m_nRecentWidth[i] = m_nRecentWidth[i + 1];
                    }
                    m_nRecentWidth[4] = m_pNextView->width;
                }
                if (!m_bResumed) {
                    FreeAngleVector(current);
                    current = m_pNextView;
                } else {
                    FreeAngleVector(m_pNextView);
                }
                m_pNextView = nullptr;
            }
            m_bResumed = 0;
        }
        // The round that resumes a trace passes here too, so the 2 set by AfterScreenDoModal is
        // already 1 when the next point is recorded.
        if (m_nCaution > 0) {
            --m_nCaution;
        }
        entry = kRecordStep;
    }
}

// Keeps the view for the resume and returns -1. The view must not be null, and it must be stored
// before WaitUserInput, which reads its position.
int CVectorizing::Pause(_ANGLE_VECTOR_* view, int state)
{
    m_nResumeState = state;
    m_pPausedView = view;
    WaitUserInput();
    return -1;
}

void CVectorizing::WaitUserInput()
{
    m_bWaiting = true;
    m_ptLast = {m_pPausedView->x, m_pPausedView->y};
    // A proceed answer without guide clicks goes on in the direction the trace had.
    m_nLastAngle = m_nCurAngle;
    if (m_pView) {
        m_pView->OnTracePaused();
    }
}

_ANGLE_VECTOR_* CVectorizing::AfterScreenDoModal(_ANGLE_VECTOR_* paused)
{
    FreeAngleVector(paused);
    if (!m_bEndRequested) {
        m_nCaution = 2;
        _ANGLE_VECTOR_* view = AllocAngleVector();
        view->x = m_ptLast.x;
        view->y = m_ptLast.y;
        // Brings any angle into 0 to 359, for example -30 to 330 and 400 to 40. A negative angle
        // would make GetValidView search the full circle.
        view->angle = ((m_nLastAngle % 360) + 360) % 360;
        view->width = m_nLineWidth;
        m_nCurX = m_ptLast.x;
        m_nCurY = m_ptLast.y;
        return view;
    }
    _ANGLE_VECTOR_* view = nullptr;
    const int result = BurrWork(view, m_pBackStartView, m_ptLast.x, m_ptLast.y);
    if (result == 1) {
        // The back view now belongs to `view`; clearing the member leaves it with a single owner.
        m_pBackStartView = nullptr;
        EndPointProc(m_ptLast.x, m_ptLast.y, m_nLastAngle);
        // The back side leaves from the start of the trace, not from where the front side ended,
        // so both the current and the previous position return there.
        m_nCurX = m_nPrevX = m_nStartX;
        m_nCurY = m_nPrevY = m_nStartY;
        m_bBackSide = true;
        if (view) {
            return view;
        }
    } else if (result == 2) {
        return view;
    }
    GetNextArcSet();
    return nullptr;
}

// Decides what follows when the operator ends a stretch: 1 switches to the back side, 2 continues
// with a branch in `out`, and 0 means nothing is left. With 1, `out` is null if there was no back
// view.
int CVectorizing::BurrWork(_ANGLE_VECTOR_*& out, _ANGLE_VECTOR_* backView, int x, int y)
{
    if (!m_bBackStarted) {
        out = backView;
        m_bBackStarted = 1;
        // Without a centre list RecordPoint goes back to filling the front or back list.
        m_pCenterList = nullptr;
        return 1;
    }
    EndPointProc(x, y, m_nCurAngle);
    out = nullptr;
    int angle = GetBranchDirection(out, m_nCurX, m_nCurY);
    while (angle >= 0 && !out) {
        EndPointProc(m_nCurX, m_nCurY, angle);
        angle = GetBranchDirection(out, m_nCurX, m_nCurY);
    }
    return out ? 2 : 0;
}
