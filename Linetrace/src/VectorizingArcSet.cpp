// Arc sets: each filed trace as numbered nodes and arcs with a width value per arc.
#include "Linetrace/Vectorizing.h"

#include <cmath>

// Turns a filed trace record into a separate set of nodes and arcs that shares no memory with it.
// BuildArcSet leads: for each trace arc it copies the points, finds or makes the end nodes, then
// has ArcThinning measure the width. Arcs that meet at one junction point to the same node. The
// nodes must be in place before the measuring, because the vertex list starts and ends with them.
_ARC_SET_* CVectorizing::AllocArcSet()
{
    return new _ARC_SET_{nullptr, nullptr};
}

_LS_ARC_* CVectorizing::AllocArc()
{
    // A width of -1.0 means not measured yet; ArcThinning tests for exactly this value.
    return new _LS_ARC_{0, -1.0, nullptr, nullptr, nullptr, nullptr};
}

_ARC_INDEX_* CVectorizing::AllocArcIndex()
{
    return new _ARC_INDEX_{-1, nullptr};
}

_LS_NODE_* CVectorizing::AllocNode(const _JUNCTION_* junction, bool closedLine)
{
    _LS_NODE_* node = new _LS_NODE_{junction->number, junction->x, junction->y, nullptr, nullptr};
    _ARC_INDEX_** tail = &node->arcs;
    for (const _DIRECTION_* d = junction->directions; d; d = d->sibling) {
        // Directions with arcs 3, 3 and -1 give the indices 3 and 0 on a closed line, but 3 and -1
        // otherwise.
        const int arc = (closedLine && d->arc == -1) ? 0 : d->arc;
        bool seen = false;
        for (const _ARC_INDEX_* index = node->arcs; index; index = index->next) {
            if (index->arc == arc) {
                seen = true;
            }
        }
        if (seen) {
            continue;
        }
        *tail = AllocArcIndex();
        (*tail)->arc = arc;
        tail = &(*tail)->next;
    }
    return node;
}

// Writes from the head of arc->points, so the arc must not hold points yet.
int CVectorizing::PointTrans(_LS_ARC_* arc, const _TK_ARC_* traceArc)
{
    int copied = 0;
    _T_POINT_** tail = &arc->points;
    for (const _T_POINT_* p = traceArc->points; p; p = p->next) {
        *tail = new _T_POINT_{p->x, p->y, nullptr};
        tail = &(*tail)->next;
        ++copied;
    }
    return copied;
}

static bool NodeMatches(const _LS_NODE_* node, const _JUNCTION_* junction)
{
    return node->number == junction->number && node->x == junction->x && node->y == junction->y;
}

static void AppendNode(_ARC_SET_* set, _LS_NODE_* node)
{
    _LS_NODE_** tail = &set->nodes;
    while (*tail) {
        tail = &(*tail)->next;
    }
    *tail = node;
}

_ARC_SET_* CVectorizing::BuildArcSet(_TK_ARC_SET_* record)
{
    _ARC_SET_* set = AllocArcSet();
    _LS_ARC_** arcTail = &set->arcs;
    for (const _TK_ARC_* t = record->arcs; t; t = t->next) {
        _LS_ARC_* arc = AllocArc();
        // The 2 stands for the end vertices that ArcToPoint adds even when a node is missing, so 5
        // points give 7.
        arc->count = PointTrans(arc, t) + 2;
        if (t->from && t->to) {
            _LS_NODE_* from = nullptr;
            _LS_NODE_* to = nullptr;
            for (_LS_NODE_* node = set->nodes; node && !(from && to); node = node->next) {
                if (!from && NodeMatches(node, t->from)) {
                    from = node;
                }
                if (!to && NodeMatches(node, t->to)) {
                    to = node;
                }
            }
            const bool closed = t->from->number == t->to->number && t->from->x == t->to->x && t->from->y == t->to->y;
            // If the shared node is already in the set, the search has found it for both ends, so
            // just a new one needs this branch.
            if (closed && !from && !to) {
                from = to = AllocNode(t->from, true);
                AppendNode(set, from);
            } else {
                if (!from) {
                    from = AllocNode(t->from, false);
                    AppendNode(set, from);
                }
                if (!to) {
                    to = AllocNode(t->to, false);
                    AppendNode(set, to);
                }
            }
            arc->from = from;
            arc->to = to;
        }
        ArcThinning(arc);
        *arcTail = arc;
        arcTail = &arc->next;
    }
    // Just the first set built is kept here; later ones reach the caller through the return value.
    if (!m_pArcSet) {
        m_pArcSet = set;
    }
    return set;
}

void CVectorizing::ArcThinning(_LS_ARC_* arc)
{
    const std::vector<_V_POINT_> vertices = ArcToPoint(arc);
    if (arc->width == -1.0) {
        arc->width = GetLineWidth(vertices.data(), arc->count - 1);
    }
    ArcConvert(arc, vertices);
}

std::vector<_V_POINT_> CVectorizing::ArcToPoint(const _LS_ARC_* arc)
{
    // An end without a node has no position; it stands as (-1, -1) and is never sampled for the width.
    std::vector<_V_POINT_> vertices;
    vertices.reserve(arc->count);
    vertices.push_back(arc->from ? _V_POINT_{arc->from->x, arc->from->y} : _V_POINT_{-1, -1});
    for (const _T_POINT_* p = arc->points; p; p = p->next) {
        vertices.push_back({p->x, p->y});
    }
    vertices.push_back(arc->to ? _V_POINT_{arc->to->x, arc->to->y} : _V_POINT_{-1, -1});
    return vertices;
}

// Takes every sixth step between neighbouring inner points and returns 1.5 times the mean length.
// With 10 vertices m is 9, so steps 1 to 2 and 7 to 8 are used and neither end is touched; two
// lengths of 2 give 4 / (4 / 3) = 3. Fewer than two inner points give 0.0.
double CVectorizing::GetLineWidth(const _V_POINT_* vertices, int m)
{
    double sum = 0.0;
    int k = 0;
    for (int i = 1; i < m - 1; i += 6) {
        const double dx = vertices[i + 1].x - vertices[i].x;
        const double dy = vertices[i + 1].y - vertices[i].y;
        sum += std::sqrt(dx * dx + dy * dy);
        ++k;
    }
    if (k > 0 && sum > 0.0) {
        return sum / ((k + k) / 3.0);
    }
    return 0.0;
}

void CVectorizing::ArcConvert(_LS_ARC_* arc, const std::vector<_V_POINT_>& vertices)
{
    // BuildArcSet matches later arcs by node position, so a node moved away from its junction here
    // would no longer be found and would be made twice.
    if (arc->from) {
        arc->from->x = vertices.front().x;
        arc->from->y = vertices.front().y;
    }
    if (arc->to) {
        arc->to->x = vertices.back().x;
        arc->to->y = vertices.back().y;
    }
    std::size_t i = 1;
    for (_T_POINT_* p = arc->points; p && i + 1 < vertices.size(); p = p->next, ++i) {
        p->x = vertices[i].x;
        p->y = vertices[i].y;
    }
}
