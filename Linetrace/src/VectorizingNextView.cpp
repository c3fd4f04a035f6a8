// Where the line goes from the current centre: step, replace, junction or stop.
#include "Linetrace/Vectorizing.h"

#include <cstdlib>

namespace {

// Decides where a trace goes from its current centre by looking at the line on circles round that
// point. GetNextView sorts the cases and returns one of these codes; a view comes back in next
// only with a step or a replacement. Bends go to SubNextView, possible ends to VerifyEndPoint, and
// wide or branching places to DetectCenterView, which asks JunctionDetect and then checks a
// junction answer along the direction of travel. View lists are heap chains passed between the
// methods, so each hand-over also decides who frees them.
enum NextViewCode
{
    kReplace = 1,
    kStep = 2,
    kJunction = 3,
    kStop = 4
};

} // namespace

int CVectorizing::GetNextView(_ANGLE_VECTOR_* view, int x, int y, int a, _ANGLE_VECTOR_*& next)
{
    next = nullptr;
    const int w = m_nLineWidth > 3 ? m_nLineWidth : 3;
    const int n = GetViewCount(x, y, a);
    int c = 0;
    _ANGLE_VECTOR_* list = GetValidView(nullptr, x, y, m_nStepRadius, a, &c);
    const int f = Get4Count(list);

    if (c >= 2 && f >= 2) {
        FreeAngleVector(list);
        return kStop;
    }
    // This test has to come before the code below reads list->angle, as an empty circle has no
    // first view.
    if (c == 0) {
        next = VerifyEndPoint(x, y, a);
        return next ? kStep : kStop;
    }
    if (m_bBranchStart && AngleDifference(a, list->angle) > 60) {
        FreeAngleVector(list);
        return kStop;
    }
    if (c >= 2 && f == 1) {
        for (_ANGLE_VECTOR_* v = list; v; v = v->next) {
            if (v->connect == 4 && AngleDifference(v->angle, a) <= 90) {
                FreeAngleVector(list);
                return kStop;
            }
        }
    }
    if (c >= 2 && f == 0) {
        // m is used after the list is freed, so GetMinAngle8 has to hand back a view outside that
        // list. GetMinAngle is treated differently: its callers free the list only when it returns
        // null.
        _ANGLE_VECTOR_* m = GetMinAngle8(list, a);
        FreeAngleVector(list);
        if (!m) {
            return kStop;
        }
        if (m->steps > m_nStepRadius) {
            FreeAngleVector(m);
            return kJunction;
        }
        // The chosen view counts as a step only if the old heading still shows a view from there;
        // otherwise a circle of radius 4 gets a last try.
        if (GetViewCount(m->x, m->y, a) > 0) {
            next = m;
            return kStep;
        }
        FreeAngleVector(m);
        _ANGLE_VECTOR_* around = GetValidView(nullptr, x, y, 4, -1, nullptr);
        _ANGLE_VECTOR_* closest = GetMinAngle8(around, a);
        FreeAngleVector(around);
        // Without an 8-connected view on the small circle there is no way on.
        next = closest;
        return closest ? kStep : kStop;
    }
    if (n == 1 && c == 1 && list->width < m_nWideRadius) {
        // The only view points backwards, so nine centres up to a pixel away are tried. One that
        // shows two views more than 90 degrees apart replaces the list.
        if (AngleDifference(list->angle, a) > 90) {
            const int r = w;
            int largest = 0;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    int count = 0;
                    _ANGLE_VECTOR_* shifted =
                        GetValidView(GetInitialView(x + dx, y + dy, 2 * r), x, y, 2 * r, -1, &count);
                    if (count > largest) {
                        largest = count;
                    }
                    if (count == 2 && AngleDifference(shifted->angle, shifted->next->angle) > 90) {
                        FreeAngleVector(list);
                        return SubNextView(FindValidView(shifted, a), x, y, a, next, nullptr);
                    }
                    FreeAngleVector(shifted);
                }
            }
            if (largest <= 1) {
                FreeAngleVector(list);
                return kStop;
            }
        }
        return SubNextView(list, x, y, a, next, nullptr);
    }
    if (list->width < m_nWideRadius && n < 2) {
        FreeAngleVector(list);
        return kStop;
    }
    _ANGLE_VECTOR_* hint = nullptr;
    int d = 0;
    // A single wide view is examined at its own position, with the current centre passed as p; an
    // x of -1 tells the callee that there is no such point.
    if (list->width >= m_nWideRadius && c == 1) {
        d = DetectCenterView(list, {view->x, view->y}, hint);
    } else {
        d = DetectCenterView(view, {-1, -1}, hint);
    }
    // Here 1 means an end, 2 a line that goes on, 3 or 4 a junction and 0 no answer, which falls
    // through to the stop below.
    if (d == 1) {
        FreeAngleVector(list);
        FreeAngleVector(hint);
        next = VerifyEndPoint(x, y, a);
        return next ? kStep : kStop;
    }
    if (d >= 3) {
        FreeAngleVector(list);
        FreeAngleVector(hint);
        return kJunction;
    }
    if (d == 2) {
        _ANGLE_VECTOR_* candidate = (c == 1 && f == 1) ? list : FindValidView(list, a);
        if (!candidate) {
            FreeAngleVector(hint);
            return kStop;
        }
        return SubNextView(candidate, x, y, a, next, hint);
    }
    FreeAngleVector(list);
    FreeAngleVector(hint);
    return kStop;
}

// Takes over cand and hint: each path frees them or hands one out through next. Turns under 30
// degrees pass at once unless hint bends by 45 or more; sharper ones are judged by the view one
// step further on, which is hint when given.
int CVectorizing::SubNextView(_ANGLE_VECTOR_* cand, int x, int y, int a, _ANGLE_VECTOR_*& next, _ANGLE_VECTOR_* hint)
{
    (void)x;
    (void)y;
    next = nullptr;
    if (!cand) {
        FreeAngleVector(hint);
        return kStop;
    }
    const int h = hint ? AngleDifference(a, hint->angle) : 0;
    if (AngleDifference(a, cand->angle) < 30 && h < 45) {
        FreeAngleVector(hint);
        next = cand;
        return kStep;
    }
    // A pending caution allows no sharp turn and is used up by this stop.
    if (m_nCaution != 0) {
        m_nCaution = 0;
        FreeAngleVector(cand);
        FreeAngleVector(hint);
        return kStop;
    }
    _ANGLE_VECTOR_* u = hint;
    if (!u) {
        int count = 0;
        _ANGLE_VECTOR_* ahead = GetValidView(nullptr, cand->x, cand->y, m_nStepRadius, cand->angle, &count);
        if (count == 0) {
            next = cand;
            return kStep;
        }
        if (count == 1) {
            u = ahead;
        } else {
            u = GetMinAngle(ahead, cand->angle);
            if (!u) {
                FreeAngleVector(ahead);
                FreeAngleVector(cand);
                return kStop;
            }
        }
    }
    // With a = 90 and cand at 130, a further view at 100 shows that the heading returns, so cand
    // is kept. One at 150 is 60 degrees off and takes the place of cand.
    if (AngleDifference(a, u->angle) < 45) {
        FreeAngleVector(u);
        next = cand;
        return kStep;
    }
    FreeAngleVector(cand);
    next = u;
    return kReplace;
}

// Tries circles round the point and its eight neighbours and returns the first view that
// PixelCheck rates non-zero from the unshifted x, y and that lies at most 70 degrees off the
// heading. The caller owns the result; null means none was found.
_ANGLE_VECTOR_* CVectorizing::VerifyEndPoint(int x, int y, int a)
{
    const int r = m_nLineWidth > 3 ? m_nLineWidth : 3;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            _ANGLE_VECTOR_* list = GetViewList(x + dx, y + dy, 2 * r, a, 240);
            while (list) {
                _ANGLE_VECTOR_* v = list;
                list = list->next;
                // Cut loose first, so that freeing the rest leaves the returned view alone.
                v->next = nullptr;
                int steps = 0;
                const int rating = PixelCheck(x, y, v->x, v->y, &steps);
                if (rating != 0 && AngleDifference(a, v->angle) < 71) {
                    v->connect = rating;
                    v->steps = steps;
                    FreeAngleVector(list);
                    return v;
                }
                delete v;
            }
        }
    }
    return nullptr;
}

int CVectorizing::DetectCenterView(_ANGLE_VECTOR_* view, LinetracePoint p, _ANGLE_VECTOR_*& hint)
{
    if (!view) {
        return 0;
    }
    const int r = JunctionDetect(view->x, view->y, view->angle, p, hint);
    if (r <= 2) {
        return r;
    }
    const int w = m_nLineWidth > 3 ? m_nLineWidth : 3;
    const LinetracePoint c = p.x > 0 ? p : LinetracePoint{view->x, view->y};
    const LinetracePoint q{m_nPrevX, m_nPrevY};
    // The probe runs on for twice the last move: q (10, 10) and c (14, 12) give e (22, 16).
    // Without p it starts at the midpoint (12, 11), otherwise at c.
    const LinetracePoint e{c.x + 2 * (c.x - q.x), c.y + 2 * (c.y - q.y)};
    const LinetracePoint s = p.x > 0 ? c : LinetracePoint{(c.x + q.x) / 2, (c.y + q.y) / 2};
    std::vector<LinetracePoint> probe;
    const int n = GetLineMaskCount(s.x, s.y, e.x, e.y, probe);
    int i = 0;
    while (i < n && !IsLine(probe[i].x, probe[i].y)) {
        ++i;
    }
    if (i == n) {
        return 0;
    }
    int largest = 0;
    int junctionPixels = 0;
    for (; i < n && IsLine(probe[i].x, probe[i].y); ++i) {
        int count = 0;
        FreeAngleVector(GetValidView(nullptr, probe[i].x, probe[i].y, 2 * w, -1, &count));
        if (count == 0) {
            break;
        }
        if (count > largest) {
            largest = count;
        }
        if (count > 2) {
            ++junctionPixels;
        }
    }
    if (largest == 2) {
        FreeAngleVector(hint);
        hint = nullptr;
        return 2;
    }
    // A width of 5 gives h = 2, so three pixels with more than two views confirm the junction;
    // fewer leave it to one larger circle.
    const int h = m_nLineWidth / 2 > 1 ? m_nLineWidth / 2 : 1;
    if (junctionPixels > h) {
        return 4;
    }
    const int middle = n / 2;
    int found = -1;
    if (IsLine(probe[middle].x, probe[middle].y)) {
        found = middle;
    }
    // Works outwards from the middle, later pixel first: n = 9 tries 4, then 5, 3, 6, 2, 7, 1.
    for (int k = 1; found < 0 && k < middle; ++k) {
        if (middle + k < n && IsLine(probe[middle + k].x, probe[middle + k].y)) {
            found = middle + k;
        } else if (IsLine(probe[middle - k].x, probe[middle - k].y)) {
            found = middle - k;
        }
    }
    if (found < 0) {
        return 0;
    }
    int count = 0;
    FreeAngleVector(GetValidView(nullptr, probe[found].x, probe[found].y, 4 * w, -1, &count));
    return count == 2 ? 2 : 4;
}

// Returns 1, 2 or 3 as GetNextView reads them, from a circle of 2 * w and, if that does not
// decide, from one of 3 * w. The old hint is freed wherever a new one is set.
int CVectorizing::JunctionDetect(int x, int y, int a, LinetracePoint p, _ANGLE_VECTOR_*& hint)
{
    const int w = m_nLineWidth > 3 ? m_nLineWidth : 3;
    int c1 = 0;
    _ANGLE_VECTOR_* l1 = GetValidView(nullptr, x, y, 2 * w, -1, &c1);
    if (c1 <= 1) {
        FreeAngleVector(l1);
        FreeAngleVector(hint);
        hint = nullptr;
        return 1;
    }
    const int n4a = Get4Count(l1);
    int widthGap = 0;
    if (n4a == 2) {
        // Two places are enough only because Get4Count has just reported two views and the loop
        // takes those with connect 4.
        int widths[2] = {0, 0};
        int k = 0;
        for (_ANGLE_VECTOR_* v = l1; v; v = v->next) {
            if (v->connect == 4) {
                widths[k++] = v->width;
            }
        }
        widthGap = std::abs(widths[0] - widths[1]);
    }
    _ANGLE_VECTOR_* decided = nullptr;
    if (c1 == 2 && n4a <= 1) {
        if (AngleDifference(l1->angle, l1->next->angle) >= 70) {
            decided = FindValidView(l1, a);
        }
    } else if (n4a == 2 && widthGap <= m_nStepRadius - m_nLineWidth) {
        decided = GetMinAngle(l1, a);
    }
    if (decided) {
        FreeAngleVector(hint);
        // hint is meant to lie one step beyond the candidate. When p is given, x and y are already
        // the candidate's position, so the decided view serves as it is.
        if (p.x < 1) {
            int count = 0;
            _ANGLE_VECTOR_* ahead =
                GetValidView(nullptr, decided->x, decided->y, m_nStepRadius, decided->angle, &count);
            if (count == 1) {
                hint = ahead;
            } else {
                hint = GetMinAngle(ahead, decided->angle);
                if (!hint) {
                    FreeAngleVector(ahead);
                }
            }
            FreeAngleVector(decided);
        } else {
            hint = decided;
        }
        return 2;
    }
    FreeAngleVector(l1);
    int c2 = 0;
    _ANGLE_VECTOR_* l2 = GetValidView(nullptr, x, y, 3 * w, -1, &c2);
    if (c2 < 2) {
        FreeAngleVector(l2);
        FreeAngleVector(hint);
        hint = nullptr;
        return 1;
    }
    const int n4b = Get4Count(l2);
    if (c2 == 2 && n4b < 2 && AngleDifference(l2->angle, l2->next->angle) > 70) {
        FreeAngleVector(hint);
        hint = FindValidView(l2, a);
        return 2;
    }
    if (n4b == 2) {
        FreeAngleVector(hint);
        hint = GetMinAngle(l2, a);
        if (!hint) {
            FreeAngleVector(l2);
        }
        return 2;
    }
    if (!IsInsideWorkRect(x, y)) {
        FreeAngleVector(l2);
        return 2;
    }
    if (n4b == 1) {
        // Look one circle further along the closest and along the farthest clean branch.
        _ANGLE_VECTOR_* copy = nullptr;
        // GetMinAngle below uses up l2, while the farthest view and the replacement hints still
        // need the whole list, hence a copy.
        _ANGLE_VECTOR_** tail = &copy;
        for (_ANGLE_VECTOR_* v = l2; v; v = v->next) {
            *tail = new _ANGLE_VECTOR_(*v);
            (*tail)->next = nullptr;
            tail = &(*tail)->next;
        }
        auto goesOn = [&](const _ANGLE_VECTOR_* from) {
            if (!from) {
                return false;
            }
            _ANGLE_VECTOR_* ahead = GetValidView(nullptr, from->x, from->y, 3 * w, from->angle, nullptr);
            bool within = false;
            for (_ANGLE_VECTOR_* v = ahead; v; v = v->next) {
                if (AngleDifference(v->angle, from->angle) <= 90) {
                    within = true;
                }
            }
            const bool result = Get4Count(ahead) > 0 && within;
            FreeAngleVector(ahead);
            return result;
        };
        _ANGLE_VECTOR_* closest = GetMinAngle(l2, a);
        if (!closest) {
            FreeAngleVector(l2);
        }
        const bool ahead1 = goesOn(closest);
        FreeAngleVector(closest);
        // Points into copy, so it is not freed by itself and must be tested before copy is passed
        // on or freed.
        _ANGLE_VECTOR_* farthest = nullptr;
        int farDiff = -1;
        for (_ANGLE_VECTOR_* v = copy; v; v = v->next) {
            if (v->connect == 4 && AngleDifference(v->angle, a) > farDiff) {
                farthest = v;
                farDiff = AngleDifference(v->angle, a);
            }
        }
        const bool ahead2 = goesOn(farthest);
        if (!ahead1) {
            FreeAngleVector(hint);
            hint = GetMiddleView(copy, a);
            if (!hint) {
                FreeAngleVector(copy);
            }
            return 2;
        }
        if (!ahead2) {
            FreeAngleVector(hint);
            hint = GetMinAngle(copy, a);
            if (!hint) {
                FreeAngleVector(copy);
            }
            return 2;
        }
        FreeAngleVector(copy);
    } else {
        FreeAngleVector(l2);
    }
    FreeAngleVector(hint);
    hint = nullptr;
    // With n4a = 1 and n4b = 3 this is a junction; with n4a = 0 and three views on the larger
    // circle it is not, and 1 is returned with a new hint.
    if ((n4b != 0 && n4a != 0) || c2 < 3) {
        return 3;
    }
    _ANGLE_VECTOR_* around = GetValidView(nullptr, x, y, 2 * w, -1, nullptr);
    hint = GetMinAngle(around, a);
    if (!hint) {
        FreeAngleVector(around);
    }
    return 1;
}
