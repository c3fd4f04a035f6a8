// Circle masks, views, connectivity tests and view selectors.
#include "Linetrace/Vectorizing.h"

#include <cmath>
#include <cstdlib>

// Computes one octant with integer steps and mirrors it seven times, so that the points run round
// the circle from angle 0 with angles that do not decrease. Radius 3 gives the octant (3,0),
// (3,1), (2,2), hence k = 2 and 8 * 2 = 16 points.
int CVectorizing::GenerateCirclePoints(int radius, std::vector<int>& dx, std::vector<int>& dy, std::vector<int>& angle)
{
    dx.clear();
    dy.clear();
    angle.clear();
    if (radius < 1) {
        return 0;
    }
    std::vector<int> ox, oy, oa;
    int x = radius;
    int y = 0;
    // The sign of d decides the step: below zero only y grows, otherwise x shrinks as well. For
    // radius 3, d starts at -2, becomes 1 at (3,1), and so the next point is (2,2).
    int d = 1 - radius;
    int e = 3;
    int f = 5 - 2 * radius;
    auto emit = [&]() {
        ox.push_back(x);
        oy.push_back(y);
        // Angles are whole degrees, cut off rather than rounded: (3,1) lies at 18.4 degrees and is
        // stored as 18.
        oa.push_back(
            static_cast<int>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / 3.141592653589793));
    };
    emit();
    while (x > y) {
        if (d < 0) {
            d += e;
            e += 2;
            f += 2;
            y += 1;
        } else {
            d += f;
            e += 2;
            f += 4;
            y += 1;
            x -= 1;
        }
        emit();
    }
    const int k = static_cast<int>(ox.size()) - 1;
    dx.reserve(8 * k);
    dy.reserve(8 * k);
    angle.reserve(8 * k);
    for (int s = 0; s <= k; ++s) {
        dx.push_back(ox[s]);
        dy.push_back(oy[s]);
        angle.push_back(oa[s]);
    }
    auto put = [&](int px, int py, int pa) {
        dx.push_back(px);
        dy.push_back(py);
        angle.push_back(pa);
    };
    // Odd octants are read backwards to keep the direction of travel. Starting at 1 skips the
    // point shared with the octant before.
    for (int i = 1; i <= k; ++i) {
        const int s = k - i;
        put(oy[s], ox[s], 90 - oa[s]);
    }
    for (int i = 1; i <= k; ++i) {
        put(-oy[i], ox[i], oa[i] + 90);
    }
    for (int i = 1; i <= k; ++i) {
        const int s = k - i;
        put(-ox[s], oy[s], 180 - oa[s]);
    }
    for (int i = 1; i <= k; ++i) {
        put(-ox[i], -oy[i], oa[i] + 180);
    }
    for (int i = 1; i <= k; ++i) {
        const int s = k - i;
        put(-oy[s], -ox[s], 270 - oa[s]);
    }
    for (int i = 1; i <= k; ++i) {
        put(oy[i], -ox[i], oa[i] + 270);
    }
    // Stops one short because s = 0 would add the first point of the circle again.
    for (int i = 1; i <= k - 1; ++i) {
        const int s = k - i;
        put(ox[s], -oy[s], 360 - oa[s]);
    }
    return static_cast<int>(dx.size());
}

int CVectorizing::MakeMask(int radius, _CIRCLE_MASK_& mask)
{
    mask.count = GenerateCirclePoints(radius, mask.dx, mask.dy, mask.angle);
    return mask.count;
}

// Cuts an arc of `span` degrees centred on `angle` out of the full circle, in the same order and
// across angle 0 if needed. Angle 30 with span 240 gives lo = 270 and hi = 150; at radius 3 the
// arc holds 12 points, from 270 through 0 to 162.
int CVectorizing::MakeMask(int radius, int angle, int span, _CIRCLE_MASK_& mask)
{
    _CIRCLE_MASK_ circle;
    const int n = MakeMask(radius, circle);
    mask = _CIRCLE_MASK_();
    if (n == 0) {
        return 0;
    }
    const int half = span / 2;
    const int lo = ((angle - half) % 360 + 360) % 360;
    const int hi = ((angle + half) % 360 + 360) % 360;
    int start = 0;
    int last = -1; // no angle below hi (hi = 0): the arc ends at the point of angle 0
    for (int i = 0; i < n; ++i) {
        if (circle.angle[i] <= lo) {
            start = i;
        }
        if (circle.angle[i] < hi) {
            last = i;
        }
    }
    // Includes the first point at or past hi, so the arc reaches at least that far. The modulo
    // leads back to point 0 when no point lies beyond hi.
    const int end = (last + 1) % n;
    // Counting the points taken limits the walk to one full turn even if `end` were not met.
    for (int i = start, taken = 0; taken < n; i = (i + 1) % n, ++taken) {
        mask.dx.push_back(circle.dx[i]);
        mask.dy.push_back(circle.dy[i]);
        mask.angle.push_back(circle.angle[i]);
        if (i == end) {
            break;
        }
    }
    mask.count = static_cast<int>(mask.dx.size());
    return mask.count;
}

// Fills `flag` in step with the mask points. Returns false when no point hits the line, which
// includes an empty mask.
bool CVectorizing::DoMasking(int x, int y, const _CIRCLE_MASK_& mask, std::vector<char>& flag)
{
    flag.assign(mask.count, 0);
    bool any = false;
    for (int i = 0; i < mask.count; ++i) {
        if (IsLine(x + mask.dx[i], y + mask.dy[i])) {
            flag[i] = 1;
            any = true;
        }
    }
    return any;
}

// Turns each run of neighbouring line pixels on the mask into one view, in mask order. The caller
// owns the returned list, which is null when nothing was hit.
_ANGLE_VECTOR_* CVectorizing::MaskToViews(int x, int y, const _CIRCLE_MASK_& mask, bool mergeAcrossZero)
{
    std::vector<char> flag;
    if (!DoMasking(x, y, mask, flag)) {
        return nullptr;
    }
    const int n = mask.count;
    auto px = [&](int i) { return x + mask.dx[i]; };
    auto py = [&](int i) { return y + mask.dy[i]; };
    _ANGLE_VECTOR_* head = nullptr;
    _ANGLE_VECTOR_* tail = nullptr;
    _ANGLE_VECTOR_* beforeTail = nullptr;
    int runs = 0;
    int i = 0;
    while (i < n) {
        if (!flag[i]) {
            ++i;
            continue;
        }
        const int start = i;
        int end = i;
        int k = i + 1;
        bool brokenDiagonal = false;
        while (k < n && flag[k]) {
            // Two pixels touching only at a corner, with background on both sides, belong to
            // different strokes, so the run ends between them.
            if (!BackgroundCheck(px(k - 1), py(k - 1), px(k), py(k))) {
                brokenDiagonal = true;
                break;
            }
            end = k;
            ++k;
        }
        _ANGLE_VECTOR_* view = AllocAngleVector();
        const int mid = (start + end) / 2;
        view->angle = mask.angle[mid];
        view->width = end - start + 1;
        // The position is the middle of the chord between the run's ends, which lies inside the
        // circle for a wide run. If that pixel is background, the run's middle point on the circle
        // is used instead.
        view->x = x + (mask.dx[start] + mask.dx[end]) / 2;
        view->y = y + (mask.dy[start] + mask.dy[end]) / 2;
        if (!IsLine(view->x, view->y)) {
            view->x = px(mid);
            view->y = py(mid);
        }
        if (tail) {
            tail->next = view;
        } else {
            head = view;
        }
        beforeTail = tail;
        tail = view;
        ++runs;
        // After a broken diagonal, point k is a line pixel that must open the next run. Otherwise
        // k is background or past the end and can be skipped.
        i = brokenDiagonal ? k : k + 1;
    }
    // A stroke lying across angle 0 is cut into a first and a last run, which are joined here:
    // widths 3 and 2 make 5. More than one run is required so that beforeTail is set and a full
    // ring is not merged with itself.
    if (mergeAcrossZero && runs > 1 && flag[0] && flag[n - 1]) {
        head->width += tail->width;
        head->angle = mask.angle[0];
        head->x = px(0);
        head->y = py(0);
        beforeTail->next = nullptr;
        delete tail;
    }
    return head;
}

_ANGLE_VECTOR_* CVectorizing::GetInitialView(int x, int y, int radius)
{
    _CIRCLE_MASK_ mask;
    MakeMask(radius, mask);
    return MaskToViews(x, y, mask, true);
}

_ANGLE_VECTOR_* CVectorizing::GetViewList(int x, int y, int radius, int angle, int span)
{
    _CIRCLE_MASK_ mask;
    MakeMask(radius, angle, span, mask);
    // The two ends of an arc are not neighbours on the circle, so they are not merged.
    return MaskToViews(x, y, mask, false);
}

// Counts the views in the arc ahead without testing whether they are connected to (x, y), unlike
// the count from GetValidView.
int CVectorizing::GetViewCount(int x, int y, int angle)
{
    _ANGLE_VECTOR_* list = GetViewList(x, y, m_nStepRadius, angle, 240);
    int count = 0;
    for (_ANGLE_VECTOR_* v = list; v; v = v->next) {
        ++count;
    }
    FreeAngleVector(list);
    return count;
}

// Keeps the views that PixelCheck can connect to (x, y), in their old order, and frees the rest. A
// list passed in is consumed. Without one, a negative angle searches the full circle, while any
// other leaves out roughly the 120 degrees behind it.
_ANGLE_VECTOR_* CVectorizing::GetValidView(_ANGLE_VECTOR_* list, int x, int y, int radius, int angle, int* count)
{
    if (!list) {
        list = angle < 0 ? GetInitialView(x, y, radius) : GetViewList(x, y, radius, angle, 240);
    }
    _ANGLE_VECTOR_* head = nullptr;
    _ANGLE_VECTOR_* tail = nullptr;
    int kept = 0;
    while (list) {
        _ANGLE_VECTOR_* view = list;
        list = list->next;
        view->next = nullptr;
        int steps = 0;
        const int result = PixelCheck(x, y, view->x, view->y, &steps);
        if (result == 0) {
            delete view;
            continue;
        }
        view->connect = result;
        view->steps = steps;
        if (tail) {
            tail->next = view;
        } else {
            head = view;
        }
        tail = view;
        ++kept;
    }
    if (count) {
        *count = kept;
    }
    return head;
}

// Lists the pixels of a straight segment, both ends included, with integer error terms. From (0,0)
// to (4,2) it yields (0,0), (1,1), (2,1), (3,2), (4,2). Equal end points give one pixel, so the
// list is never empty.
int CVectorizing::GetLineMaskCount(int x1, int y1, int x2, int y2, std::vector<LinetracePoint>& points)
{
    const int adx = std::abs(x2 - x1);
    const int ady = std::abs(y2 - y1);
    const int sx = x2 - x1 >= 0 ? 1 : -1;
    const int sy = y2 - y1 >= 0 ? 1 : -1;
    points.clear();
    points.reserve((adx > ady ? adx : ady) + 1);
    int x = x1;
    int y = y1;
    if (2 * adx > 2 * ady) {
        int e = 2 * ady - adx;
        for (;;) {
            points.push_back({x, y});
            if (x == x2) {
                break;
            }
            if (e >= 0) {
                y += sy;
                e -= 2 * adx;
            }
            x += sx;
            e += 2 * ady;
        }
    } else {
        int e = 2 * adx - ady;
        for (;;) {
            points.push_back({x, y});
            if (y == y2) {
                break;
            }
            if (e >= 0) {
                x += sx;
                e -= 2 * ady;
            }
            y += sy;
            e += 2 * adx;
        }
    }
    return static_cast<int>(points.size());
}

// Tells whether two neighbouring pixels are joined by more than a corner. For (4,4) and (5,5),
// either (5,4) or (4,5) must be on the line. Pixels in one row or column pass at once, so callers
// should hand in adjacent ones.
bool CVectorizing::BackgroundCheck(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 || y1 == y2) {
        return true;
    }
    if (std::abs(x1 - x2) > 1 || std::abs(y1 - y2) > 1) {
        return false;
    }
    return IsLine(x2, y1) || IsLine(x1, y2);
}

// Follows the straight segment between two points and lets PathCheck find a way around each gap
// that closes on a line pixel. Returns 0 for no connection, 4 for one across pixel edges and 8 if
// corners are needed somewhere.
int CVectorizing::PixelCheck(int x1, int y1, int x2, int y2, int* steps)
{
    std::vector<LinetracePoint> points;
    const int n = GetLineMaskCount(x1, y1, x2, y2, points);
    int dummy = 0;
    int* stepOut = steps ? steps : &dummy;
    bool allLine = true;
    bool inGap = false;
    bool previousLine = false;
    LinetracePoint gapStart = points[0];
    int best = 0;
    for (int i = 0; i < n; ++i) {
        const bool line = IsLine(points[i].x, points[i].y);
        if (line) {
            if (inGap) {
                const int result = PathCheck(gapStart.x, gapStart.y, points[i].x, points[i].y, stepOut);
                if (result == 0) {
                    return 0;
                }
                // The weakest link counts: one gap that needs corners makes the whole connection
                // 8. The step count is that of the gap bridged last.
                if (result > best) {
                    best = result;
                }
                inGap = false;
            }
        } else {
            allLine = false;
            if (!inGap) {
                inGap = true;
                // A segment that begins on background bridges from its first pixel.
                gapStart = previousLine ? points[i - 1] : points[0];
            }
        }
        previousLine = line;
    }
    if (allLine) {
        *stepOut = 0;
        // Without gaps there is no detour, but a diagonal step between two background corners
        // still lowers the result to 8.
        for (int i = 1; i < n; ++i) {
            if (!BackgroundCheck(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y)) {
                return 8;
            }
        }
        return 4;
    }
    if (best == 0) {
        *stepOut = 0;
    }
    return best;
}

// Looks for a way from the first to the second point by walking along the outline of the line. It
// tries all four start directions with the outer side left and right, first accepting edge contact
// only and then corners too. Each walk ends after 7 line widths of moves, 35 at width 5 and at
// least 21.
int CVectorizing::PathCheck(int x1, int y1, int x2, int y2, int* steps)
{
    const int width = m_nLineWidth > 3 ? m_nLineWidth : 3;
    const int limit = 7 * width;
    for (int pass = 0; pass < 2; ++pass) {
        for (int start = 0; start < 4; ++start) {
            for (int side = 0; side < 2; ++side) {
                const bool outerLeft = side == 0;
                _T_ELEMENT_ e = GetStartElement(x1, y1, outerLeft, start);
                for (int n = 0; n < limit; ++n) {
                    const bool lineA = IsLine(e.a.x, e.a.y);
                    const bool lineB = IsLine(e.b.x, e.b.y);
                    // A is the pixel ahead of the walker and B the one beside A. With only A on
                    // the line the walker goes straight; with neither it turns on the spot towards
                    // the outer side.
                    if (lineA && !lineB) {
                        TurnForward(e);
                    } else if (!lineA && (!lineB || pass == 0)) {
                        // In the first pass a lone B counts as background, because reaching it
                        // would mean crossing a corner. The second pass steps onto it.
                        outerLeft ? CCW_TurnLeft(e) : CW_TurnRight(e);
                    } else if (!lineA) {
                        outerLeft ? CCW_TurnRight(e) : CW_TurnLeft(e);
                    } else {
                        outerLeft ? CCW_TurnRightNew(e) : CW_TurnLeftNew(e);
                    }
                    // Next to the target is close enough: an edge neighbour in the first pass, a
                    // corner neighbour as well in the second. The test follows the move, so
                    // arriving with the first move reports 0 steps.
                    const bool reached = pass == 1 ? std::abs(e.c.x - x2) <= 1 && std::abs(e.c.y - y2) <= 1
                                                   : CrossCheck(e.c.x, e.c.y, x2, y2);
                    if (reached) {
                        if (steps) {
                            *steps = n;
                        }
                        return pass == 1 ? 8 : 4;
                    }
                }
            }
        }
    }
    if (steps) {
        *steps = 0;
    }
    return 0;
}

// Places the walker C on the given pixel with A directly ahead. The code is the heading: 0 towards
// smaller y, 1 towards smaller x, 2 towards larger y, 3 towards larger x. The move tables rely on
// this numbering.
_T_ELEMENT_ CVectorizing::GetStartElement(int x, int y, bool outerLeft, int start)
{
    _T_ELEMENT_ e;
    e.c = {x, y};
    // The moves keep B beside A on the walker's right when the outer side is left (and on its left
    // otherwise); the start elements put B on that same side so that the walk follows the outline.
    const int side = outerLeft ? 1 : -1;
    switch (start) {
    case 0:
        e.a = {x, y - 1};
        e.b = {x + side, y - 1};
        e.code = 0;
        break;
    case 1:
        e.a = {x + 1, y};
        e.b = {x + 1, y + side};
        e.code = 3;
        break;
    case 2:
        e.a = {x - 1, y};
        e.b = {x - 1, y - side};
        e.code = 1;
        break;
    default:
        e.a = {x, y + 1};
        e.b = {x - side, y + 1};
        e.code = 2;
        break;
    }
    return e;
}

bool CVectorizing::CrossCheck(int x, int y, int tx, int ty)
{
    return (x == tx && std::abs(y - ty) <= 1) || (y == ty && std::abs(x - tx) <= 1);
}

namespace {

enum class WalkerTakes
{
    Nothing,
    A,
    B
};

// One walker move: where C goes, and per current code the shift of A and B and the new code.
struct WalkerMove
{
    WalkerTakes takes;
    // Indexed by the heading before the move. The shifts are relative to the old A and B, not to
    // C.
    int ax[4], ay[4], bx[4], by[4], code[4];
};

void ApplyMove(_T_ELEMENT_& e, const WalkerMove& m)
{
    const int c = e.code & 3;
    // C has to take its new place before A and B are shifted, otherwise it would land on the
    // shifted pixel.
    if (m.takes == WalkerTakes::A) {
        e.c = e.a;
    } else if (m.takes == WalkerTakes::B) {
        e.c = e.b;
    }
    e.a.x += m.ax[c];
    e.a.y += m.ay[c];
    e.b.x += m.bx[c];
    e.b.y += m.by[c];
    e.code = m.code[c];
}

//                                      A.x             A.y             B.x             B.y             code
const WalkerMove kTurnForward{WalkerTakes::A, {0, -1, 0, 1}, {-1, 0, 1, 0}, {0, -1, 0, 1}, {-1, 0, 1, 0}, {0, 1, 2, 3}};
// Turns on the spot: with C (5,5), A (5,4), B (6,4) and code 0, A becomes (4,5), B (4,4) and the
// code 1.
const WalkerMove kCcwTurnLeft{WalkerTakes::Nothing, {-1, 1, 1, -1}, {1, 1, -1, -1},
                              {-2, 0, 2, 0},        {0, 2, 0, -2},  {1, 2, 3, 0}};
// Steps diagonally onto B and turns right. From the same position C becomes (6,4), A (7,4), B
// (7,5) and the code 3.
const WalkerMove kCcwTurnRight{WalkerTakes::B, {2, 0, -2, 0},  {0, -2, 0, 2},
                               {1, 1, -1, -1}, {1, -1, -1, 1}, {3, 0, 1, 2}};
// Steps onto A and then faces the old B: C becomes (5,4), A (6,4), B (6,5) and the code 3.
const WalkerMove kCcwTurnRightNew{WalkerTakes::A, {1, 0, -1, 0}, {0, -1, 0, 1},
                                  {0, 1, 0, -1},  {1, 0, -1, 0}, {3, 0, 1, 2}};
// The clockwise moves mirror those above, with B on the other side. From C (5,5), A (5,4), B
// (4,4), this one gives A (6,5), B (6,4) and code 3.
const WalkerMove kCwTurnRight{WalkerTakes::Nothing, {1, 1, -1, -1}, {1, -1, -1, 1},
                              {2, 0, -2, 0},        {0, -2, 0, 2},  {3, 0, 1, 2}};
const WalkerMove kCwTurnLeft{WalkerTakes::B, {-2, 0, 2, 0},  {0, 2, 0, -2},
                             {-1, 1, 1, -1}, {1, 1, -1, -1}, {1, 2, 3, 0}};
const WalkerMove kCwTurnLeftNew{WalkerTakes::A, {-1, 0, 1, 0}, {0, 1, 0, -1},
                                {0, 1, 0, -1},  {1, 0, -1, 0}, {1, 2, 3, 0}};

} // namespace

void CVectorizing::TurnForward(_T_ELEMENT_& e)
{
    ApplyMove(e, kTurnForward);
}

void CVectorizing::CCW_TurnLeft(_T_ELEMENT_& e)
{
    ApplyMove(e, kCcwTurnLeft);
}

void CVectorizing::CCW_TurnRight(_T_ELEMENT_& e)
{
    ApplyMove(e, kCcwTurnRight);
}

void CVectorizing::CCW_TurnRightNew(_T_ELEMENT_& e)
{
    ApplyMove(e, kCcwTurnRightNew);
}

void CVectorizing::CW_TurnLeft(_T_ELEMENT_& e)
{
    ApplyMove(e, kCwTurnLeft);
}

void CVectorizing::CW_TurnLeftNew(_T_ELEMENT_& e)
{
    ApplyMove(e, kCwTurnLeftNew);
}

void CVectorizing::CW_TurnRight(_T_ELEMENT_& e)
{
    ApplyMove(e, kCwTurnRight);
}

// Takes the shorter way round: 350 and 10 differ by 340, which becomes 20. Both angles must lie
// within one turn.
int CVectorizing::AngleDifference(int a, int b)
{
    int d = std::abs(a - b);
    if (d > 180) {
        d = 360 - d;
    }
    return d;
}

int CVectorizing::Get4Count(_ANGLE_VECTOR_* list)
{
    int count = 0;
    for (; list; list = list->next) {
        if (list->connect == 4) {
            ++count;
        }
    }
    return count;
}

// Frees every view of the list except `keep`, which is returned alone.
static _ANGLE_VECTOR_* KeepOnly(_ANGLE_VECTOR_* list, _ANGLE_VECTOR_* keep)
{
    while (list) {
        _ANGLE_VECTOR_* next = list->next;
        if (list != keep) {
            delete list;
        }
        list = next;
    }
    if (keep) {
        // Cut off only after the loop, which still needs this link to reach the views behind
        // `keep`.
        keep->next = nullptr;
    }
    return keep;
}

// Picks the edge-connected view closest to `angle`, the first one on a tie, and frees the others.
// On a null result nothing has been freed and the list still belongs to the caller.
_ANGLE_VECTOR_* CVectorizing::GetMinAngle(_ANGLE_VECTOR_* list, int angle)
{
    _ANGLE_VECTOR_* best = nullptr;
    int bestDiff = 0;
    for (_ANGLE_VECTOR_* v = list; v; v = v->next) {
        const int diff = AngleDifference(v->angle, angle);
        if (v->connect == 4 && diff < 180 && (!best || diff < bestDiff)) {
            best = v;
            bestDiff = diff;
        }
    }
    return best ? KeepOnly(list, best) : nullptr;
}

// Does the same for views connected through corners, but only unlinks its choice. The list is
// passed by reference because its head changes when the first view is taken.
_ANGLE_VECTOR_* CVectorizing::GetMinAngle8(_ANGLE_VECTOR_*& list, int angle)
{
    _ANGLE_VECTOR_* best = nullptr;
    _ANGLE_VECTOR_* beforeBest = nullptr;
    int bestDiff = 0;
    _ANGLE_VECTOR_* previous = nullptr;
    for (_ANGLE_VECTOR_* v = list; v; previous = v, v = v->next) {
        const int diff = AngleDifference(v->angle, angle);
        if (v->connect == 8 && diff < 180 && (!best || diff < bestDiff)) {
            best = v;
            beforeBest = previous;
            bestDiff = diff;
        }
    }
    if (best) {
        // The others stay in the caller's list; the result leaves it.
        if (beforeBest) {
            beforeBest->next = best->next;
        } else {
            list = best->next;
        }
        best->next = nullptr;
    }
    return best;
}

// Ignores the kind of connection, so a list that is not empty always yields a view. On a tie the
// later view wins, and the others are freed.
_ANGLE_VECTOR_* CVectorizing::FindValidView(_ANGLE_VECTOR_* list, int angle)
{
    if (!list) {
        return nullptr;
    }
    _ANGLE_VECTOR_* best = list;
    int bestDiff = AngleDifference(list->angle, angle);
    for (_ANGLE_VECTOR_* v = list->next; v; v = v->next) {
        const int diff = AngleDifference(v->angle, angle);
        if (diff <= bestDiff) {
            best = v;
            bestDiff = diff;
        }
    }
    return KeepOnly(list, best);
}

// Finds the edge-connected view furthest from `angle`, then returns the one nearest to that. With
// angle 0 and views at 350, 40 and 90, the furthest is 90 and the result 40. Fewer than two such
// views give null and leave the list untouched.
_ANGLE_VECTOR_* CVectorizing::GetMiddleView(_ANGLE_VECTOR_* list, int angle)
{
    _ANGLE_VECTOR_* farthest = nullptr;
    int farDiff = -1;
    for (_ANGLE_VECTOR_* v = list; v; v = v->next) {
        const int diff = AngleDifference(v->angle, angle);
        if (v->connect == 4 && diff >= farDiff) {
            farthest = v;
            farDiff = diff;
        }
    }
    if (!farthest) {
        return nullptr;
    }
    _ANGLE_VECTOR_* best = nullptr;
    int bestDiff = 0;
    for (_ANGLE_VECTOR_* v = list; v; v = v->next) {
        if (v == farthest || v->connect != 4) {
            continue;
        }
        const int diff = AngleDifference(v->angle, farthest->angle);
        if (!best || diff <= bestDiff) {
            best = v;
            bestDiff = diff;
        }
    }
    return best ? KeepOnly(list, best) : nullptr;
}

// Up to three views pass unchecked. From four on, neighbours in the list must be at least 31
// degrees apart: 0, 40, 65, 200 fails on the 25 between 40 and 65. The last view is not compared
// with the first.
bool CVectorizing::ConfirmAngle(_ANGLE_VECTOR_* list)
{
    if (!list) {
        return false;
    }
    int count = 0;
    for (_ANGLE_VECTOR_* v = list; v; v = v->next) {
        ++count;
    }
    if (count <= 3) {
        return true;
    }
    for (_ANGLE_VECTOR_* v = list; v->next; v = v->next) {
        if (AngleDifference(v->angle, v->next->angle) < 31) {
            return false;
        }
    }
    return true;
}
