// Junctions, branch directions, trace arcs and the filing of finished traces.
#include "Linetrace/Vectorizing.h"

#include <cstdlib>
#include <vector>

namespace {

// Keeps the network of the current trace: junctions, their branch directions, and arcs with the
// newest first. Untried directions wait in a queue; GetBranchDirection takes one and opens an arc
// for it, which is completed by CalculateBranch at a known junction, by EndPointProc at a new one
// or by FrontLineProc when the line closes. GetNextArcSet then files the lists and empties them.
// The methods share the current arc, the current and start directions and the back-side flag, so
// their order matters.
const char kNextWorkMessage[] = "다음 작업할 곳을 찾아 주십시오.";
const char kNoViewAtJunction[] = "정션점에서 원을 그려 뷰가 안나옴.";

} // namespace

// Numbering restarts at the base while no junction is listed, so list each junction before
// allocating the next, or both get the same number.
_JUNCTION_* CVectorizing::AllocJunction(int x, int y)
{
    if (!m_pJunctions) {
        m_nJunctionNo = m_nJunctionBase;
    }
    return new _JUNCTION_{x, y, 0, m_nJunctionNo++, nullptr, nullptr};
}

bool CVectorizing::AddNewJunction(_JUNCTION_* junction)
{
    junction->next = nullptr;
    if (!m_pJunctions) {
        m_pJunctions = junction;
        return true;
    }
    _JUNCTION_* previous = nullptr;
    _JUNCTION_* current = m_pJunctions;
    // Order is by x, then y. With (2, 5), (4, 1), (4, 7) listed, a new (4, 3) passes the first in
    // this loop and the second in the next one, and lands before (4, 7).
    while (current && current->x < junction->x) {
        previous = current;
        current = current->next;
    }
    while (current && current->x == junction->x && current->y < junction->y) {
        previous = current;
        current = current->next;
    }
    if (!current) {
        previous->next = junction;
        return true;
    }
    if (!previous) {
        junction->next = m_pJunctions;
        m_pJunctions = junction;
        return true;
    }
    if (current->x == junction->x && current->y == junction->y) {
        // Not listed: kept aside so that it is released with the object.
        junction->next = m_pUnlistedJunctions;
        m_pUnlistedJunctions = junction;
        return false;
    }
    junction->next = current;
    previous->next = junction;
    return true;
}

_DIRECTION_* CVectorizing::AllocDirection()
{
    return new _DIRECTION_{nullptr, nullptr, -1, 0, 0, 0, 0, 0, nullptr, nullptr};
}

_DIRECTION_* CVectorizing::AllocDirection(int angle)
{
    _DIRECTION_* direction = AllocDirection();
    direction->junction = m_pJunctions;
    direction->farJunction = m_pJunctions;
    direction->arc = m_nArcNo;
    direction->angle = angle;
    direction->used = 1;
    return direction;
}

static void AppendSibling(_JUNCTION_* junction, _DIRECTION_* direction)
{
    direction->sibling = nullptr;
    _DIRECTION_** tail = &junction->directions;
    while (*tail) {
        tail = &(*tail)->sibling;
    }
    *tail = direction;
    ++junction->count;
}

void CVectorizing::GetNewJunction(_JUNCTION_* junction, int angle, LinetracePoint start, int width, int used)
{
    _DIRECTION_* direction = AllocDirection();
    direction->junction = junction;
    direction->angle = angle;
    direction->x = start.x;
    direction->y = start.y;
    direction->width = width;
    direction->used = used;
    if (used) {
        // The first used direction of a trace becomes the start direction, which works only if
        // this runs before the junction is listed, as in EndPointProc.
        if (!m_pStartDirection && !m_pJunctions) {
            m_pStartDirection = direction;
        }
        if (!m_bBackSide) {
            if (m_pCurrentArc) {
                direction->farJunction = m_pCurrentArc->from;
                direction->arc = m_pCurrentArc->number;
            }
        } else {
            if (m_pJunctions && m_pStartDirection) {
                direction->farJunction = m_pStartDirection->junction;
            }
            // The closing arc does not exist yet; FrontBackProc will number it next, so current
            // arc 4 gives 5.
            direction->arc = m_pCurrentArc ? m_pCurrentArc->number + 1 : m_nArcNo;
        }
    }
    PushDirection(direction);
    AppendSibling(junction, direction);
}

void CVectorizing::PushDirection(_DIRECTION_* direction)
{
    direction->queueNext = nullptr;
    if (m_pDirTail) {
        m_pDirTail->queueNext = direction;
    } else {
        m_pDirHead = direction;
    }
    m_pDirTail = direction;
}

// Drops directions already marked as used, returns the oldest open one and marks it, so it is not
// started twice. Null means that no branch is left. Directions stay linked to their junctions;
// just the queue link is removed.
_DIRECTION_* CVectorizing::PopDirection()
{
    while (m_pDirHead && m_pDirHead->used) {
        m_pDirHead = m_pDirHead->queueNext;
    }
    if (!m_pDirHead) {
        m_pDirTail = nullptr;
        return nullptr;
    }
    _DIRECTION_* direction = m_pDirHead;
    m_pDirHead = direction->queueNext;
    if (!m_pDirHead) {
        // Without this, PushDirection would append to a direction that has left the queue.
        m_pDirTail = nullptr;
    }
    direction->queueNext = nullptr;
    direction->used = 1;
    return direction;
}

void CVectorizing::InitDirectionQ()
{
    m_pDirHead = nullptr;
    m_pDirTail = nullptr;
}

// Picks the unused branch that points back most against the arrival heading: arriving at 90, a
// branch at 260 (170 off) beats one at 100 (10 off). A difference of 0 never wins, so null is
// possible even with unused branches.
_DIRECTION_* CVectorizing::OneWayTicket(_DIRECTION_* directions, int angle)
{
    _DIRECTION_* best = nullptr;
    int bestDiff = 0;
    for (_DIRECTION_* d = directions; d; d = d->sibling) {
        if (d->used) {
            continue;
        }
        const int diff = AngleDifference(d->angle, angle);
        if (diff > bestDiff) {
            best = d;
            bestDiff = diff;
        }
    }
    return best;
}

// Candidates lie within one step radius in x and in y. Among several, a single one with a
// PixelCheck rating of 4 wins; otherwise the smallest sum of both distances decides, and a tie
// goes to the one listed first.
_JUNCTION_* CVectorizing::FindNearJunctions(int x, int y)
{
    std::vector<_JUNCTION_*> candidates;
    for (_JUNCTION_* j = m_pJunctions; j; j = j->next) {
        if (std::abs(x - j->x) <= m_nStepRadius && std::abs(y - j->y) <= m_nStepRadius) {
            candidates.push_back(j);
        }
    }
    if (candidates.empty()) {
        return nullptr;
    }
    if (candidates.size() == 1) {
        return candidates[0];
    }
    _JUNCTION_* clean = nullptr;
    int cleanCount = 0;
    for (_JUNCTION_* j : candidates) {
        if (PixelCheck(x, y, j->x, j->y, nullptr) == 4) {
            clean = j;
            ++cleanCount;
        }
    }
    if (cleanCount == 1) {
        return clean;
    }
    _JUNCTION_* nearest = nullptr;
    int nearestDistance = 0;
    for (_JUNCTION_* j : candidates) {
        const int distance = std::abs(x - j->x) + std::abs(y - j->y);
        if (!nearest || distance < nearestDistance) {
            nearest = j;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void CVectorizing::CalculateBranch(int angle, int x, int y)
{
    const int r = m_nLineWidth > 3 ? m_nLineWidth : 3;
    int count2 = 0;
    int count3 = 0;
    _ANGLE_VECTOR_* views2 = GetValidView(nullptr, x, y, 2 * r, -1, &count2);
    _ANGLE_VECTOR_* views3 = GetValidView(nullptr, x, y, 3 * r, -1, &count3);
    _ANGLE_VECTOR_* views = views2;
    // The larger circle wins only if its count differs and ConfirmAngle accepts it. The result
    // merely shows that there is a view at all, as it is freed before the junction lookup.
    if (count2 != count3 && ConfirmAngle(views3)) {
        views = views3;
        FreeAngleVector(views2);
    } else {
        FreeAngleVector(views3);
    }
    if (!views) {
        if (m_pView) {
            m_pView->OnError("Error", kNoViewAtJunction);
        }
        return;
    }
    FreeAngleVector(views);
    _JUNCTION_* junction = FindNearJunctions(x, y);
    if (!junction) {
        return;
    }
    if (m_bBackSide) {
        FrontBackProc(junction);
        m_bBackSide = false;
    } else {
        if (m_pCurrentArc) {
            m_pCurrentArc->to = junction;
        }
        if (m_pCurDirection) {
            m_pCurDirection->farJunction = junction;
            m_pCurDirection->arc = m_pCurrentArc ? m_pCurrentArc->number : -1;
        }
    }
    m_pCenterList = nullptr;
    _DIRECTION_* ticket = OneWayTicket(junction->directions, angle);
    if (ticket) {
        // The branch by which the trace arrived is marked as used, so the same line is not
        // followed again from this side.
        ticket->used = 1;
        ticket->farJunction = m_pCurrentArc ? m_pCurrentArc->from : nullptr;
        ticket->arc = m_pCurrentArc ? m_pCurrentArc->number : -1;
    }
}

void CVectorizing::EndPointProc(int x, int y, int angle)
{
    // Brings negative angles into 0 to 359: -30 becomes 330, and the direction stored for the way
    // back is then 150.
    angle = ((angle % 360) + 360) % 360;
    _JUNCTION_* junction = AllocJunction(x, y);
    GetNewJunction(junction, angle < 180 ? angle + 180 : angle - 180, {0, 0}, 0, 1);
    if (m_bBackSide) {
        FrontBackProc(junction);
        m_bBackSide = false;
    } else if (m_pJunctions && m_pCurrentArc && m_pCurDirection) {
        m_pCurDirection->farJunction = junction;
        m_pCurrentArc->to = junction;
        m_pCurDirection->arc = m_pCurrentArc->number;
    }
    m_pCenterList = nullptr;
    // Listed last, because GetNewJunction tests for an empty list and FrontBackProc takes the list
    // head as the far end of the first arc.
    AddNewJunction(junction);
}

// Hangs the front list behind the back list without copying. Both members are cleared, so the
// returned chain has one holder and the next trace starts empty.
_T_POINT_* CVectorizing::MergeLine2()
{
    _T_POINT_* points = m_pBackList;
    if (points) {
        _T_POINT_* tail = points;
        while (tail->next) {
            tail = tail->next;
        }
        tail->next = m_pFrontList;
    } else {
        points = m_pFrontList;
    }
    m_pBackList = nullptr;
    m_pFrontList = nullptr;
    return points;
}

_T_POINT_* CVectorizing::MergeLine()
{
    if (m_pCurrentArc) {
        return m_pCurrentArc->points;
    }
    return MergeLine2();
}

// Makes one arc of both halves of a line, from the given junction to that of the start direction.
// The first arc takes the head of the junction list instead, so the earlier end must be listed by
// then.
void CVectorizing::FrontBackProc(_JUNCTION_* junction)
{
    _T_POINT_* points = MergeLine2();
    const bool firstArc = m_pArcs == nullptr;
    if (firstArc) {
        m_nArcNo = m_nArcBase;
    }
    _TK_ARC_* arc = AllocTKArc();
    arc->from = junction;
    arc->points = points;
    arc->number = m_nArcNo;
    if (m_pJunctions) {
        arc->to = firstArc ? m_pJunctions : (m_pStartDirection ? m_pStartDirection->junction : nullptr);
        if (m_pStartDirection) {
            m_pStartDirection->farJunction = junction;
            m_pStartDirection->arc = arc->number;
        }
    }
    arc->next = m_pArcs;
    m_pArcs = arc;
    m_pCurrentArc = arc;
    ++m_nArcNo;
}

void CVectorizing::FrontLineProc()
{
    _T_POINT_* points = MergeLine();
    if (!m_pArcs) {
        m_nArcNo = m_nArcBase;
        _TK_ARC_* arc = AllocTKArc();
        if (m_pCurrentArc) {
            arc->from = m_pCurrentArc->from;
        } else {
            // A ring closed in one go: one junction at its first point.
            if (m_pJunctions) {
                _JUNCTION_* old = m_pJunctions;
                m_pJunctions = nullptr;
                while (old) {
                    _JUNCTION_* next = old->next;
                    old->next = m_pUnlistedJunctions;
                    m_pUnlistedJunctions = old;
                    old = next;
                }
            }
            _JUNCTION_* junction = new _JUNCTION_{
                points ? points->x : m_nStartX, points ? points->y : m_nStartY, 0, m_nJunctionBase, nullptr, nullptr};
            m_pJunctions = junction;
            // The junction took the base number directly instead of through AllocJunction, so the
            // counter has to be moved on here.
            m_nJunctionNo = m_nJunctionBase + 1;
            const int angle =
                points && points->next ? CalculateAngle(points->x, points->y, points->next->x, points->next->y) : 0;
            AppendSibling(junction, AllocDirection(angle));
            arc->from = junction;
        }
        arc->to = m_pJunctions;
        arc->number = m_nArcBase;
        arc->points = points;
        arc->next = m_pArcs;
        m_pArcs = arc;
        ++m_nArcNo;
    } else {
        // The closing stretch takes the place of the newest arc, which is the current one.
        _TK_ARC_* newest = m_pArcs;
        if (m_pCurrentArc) {
            newest->from = m_pCurrentArc->from;
        }
        if (m_pJunctions && m_pStartDirection) {
            newest->to = m_pStartDirection->junction;
            m_pStartDirection->farJunction = newest->from;
            m_pStartDirection->arc = m_nArcNo - 1;
        }
        newest->number = m_nArcNo - 1;
        // MergeLine returns the current arc's own points when there is one; freeing them here
        // would destroy the list that is to be kept.
        if (newest->points != points) {
            FreeTPoint(newest->points);
            newest->points = points;
        }
        if (m_pCurDirection) {
            m_pCurDirection->farJunction = m_pStartDirection ? m_pStartDirection->junction : nullptr;
            m_pCurDirection->arc = m_nArcNo - 1;
        }
    }
    m_pCenterList = nullptr;
}

// View and return value together tell the outcome: a view with -1 means follow that view, no view
// with an angle means start along that angle, and neither means that no branch was opened. x and y
// are set once a direction is taken from the queue.
int CVectorizing::GetBranchDirection(_ANGLE_VECTOR_*& view, int& x, int& y)
{
    view = nullptr;
    _DIRECTION_* direction = PopDirection();
    if (!direction) {
        return -1;
    }
    x = direction->x;
    y = direction->y;
    int count = 0;
    _ANGLE_VECTOR_* list = GetValidView(nullptr, x, y, m_nStepRadius, direction->angle, &count);
    if (count == 1 && !IsInsideWorkRect(x, y) && AngleDifference(list->angle, direction->angle) > 70) {
        FreeAngleVector(list);
        list = nullptr;
    } else if (count > 1) {
        _ANGLE_VECTOR_* chosen = GetMinAngle(list, direction->angle);
        if (!chosen) {
            FreeAngleVector(list);
            return -1;
        }
        list = chosen;
    }
    view = list;
    m_bBranchStart = true;
    m_pCenterList = nullptr;
    // AddCenter has to run between clearing the list and handing it to the new arc, so that the
    // arc starts at the branch point.
    AddCenter(x, y);
    m_pCurDirection = direction;
    if (!m_pArcs) {
        m_nArcNo = m_nArcBase;
    }
    _TK_ARC_* arc = AllocTKArc();
    arc->from = direction->junction;
    arc->number = m_nArcNo;
    arc->points = m_pCenterList;
    arc->next = m_pArcs;
    m_pArcs = arc;
    m_pCurrentArc = arc;
    ++m_nArcNo;
    return view ? -1 : direction->angle;
}

_TK_ARC_* CVectorizing::AllocTKArc()
{
    return new _TK_ARC_{nullptr, nullptr, nullptr, -1, nullptr};
}

_TK_ARC_SET_* CVectorizing::AllocTKArcSet()
{
    return new _TK_ARC_SET_{nullptr, nullptr, nullptr, nullptr};
}

int CVectorizing::GetNextArcSet()
{
    // The next trace numbers on from here: if arcs 0 to 4 are filed, its first arc is 5.
    m_nArcBase = m_nArcNo;
    m_nJunctionBase = m_nJunctionNo;
    _TK_ARC_SET_* record = AllocTKArcSet();
    record->arcs = m_pArcs;
    record->junctions = m_pJunctions;
    _TK_ARC_SET_** tail = &m_pArcSets;
    while (*tail) {
        tail = &(*tail)->next;
    }
    *tail = record;
    record->arcSet = BuildArcSet(record);
    // The filed records now belong to the trace record; m_pCurrentArc still shows the host its arc.
    m_pArcs = nullptr;
    m_pJunctions = nullptr;
    // Queued directions belong to the filed junctions and would otherwise be followed in the next
    // trace.
    InitDirectionQ();
    // The host is told last, when the working lists and the queue are already empty.
    if (m_pView) {
        m_pView->OnTraceFiled(kNextWorkMessage);
    }
    return 0;
}
