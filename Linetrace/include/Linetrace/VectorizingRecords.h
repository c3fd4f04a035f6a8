#pragma once

// Records of the vectorizer. They are plain structures chained by `next`; every record reachable
// from a CVectorizing member is owned by that object (allocated with new, released by it).

struct _T_POINT_
{
    int x;
    int y;
    _T_POINT_* next;
};

// A view: one run of line pixels on a circle around a centre.
struct _ANGLE_VECTOR_
{
    int angle; // whole degrees, clockwise as displayed
    int width; // number of circle points in the run
    int x;     // centre of the run
    int y;
    int steps;   // contour steps of the connectivity test
    int connect; // 4, 8, or -1 before testing
    _ANGLE_VECTOR_* next;
};

struct _DIRECTION_;

struct _JUNCTION_
{
    int x;
    int y;
    int count;  // number of directions
    int number; // junction number
    _DIRECTION_* directions;
    _JUNCTION_* next;
};

struct _DIRECTION_
{
    _JUNCTION_* junction;    // the junction it leaves
    _JUNCTION_* farJunction; // junction at the other end of its arc
    int arc;                 // arc number, -1 none
    int width;
    int angle;
    int used; // nonzero when it is not, or no longer, to be traced
    int x;    // where tracing along it starts
    int y;
    _DIRECTION_* sibling;   // next direction of the same junction
    _DIRECTION_* queueNext; // next direction of the branch queue (the queue owns nothing)
};

struct _TK_ARC_
{
    _JUNCTION_* from;
    _JUNCTION_* to;
    _T_POINT_* points;
    int number; // -1 until numbered
    _TK_ARC_* next;
};

struct _ARC_SET_;

// A filed trace: its arcs, its junctions and the arc set built from them.
struct _TK_ARC_SET_
{
    _TK_ARC_* arcs;
    _JUNCTION_* junctions;
    _ARC_SET_* arcSet;
    _TK_ARC_SET_* next;
};

struct _ARC_INDEX_
{
    int arc; // -1 until set
    _ARC_INDEX_* next;
};

struct _LS_NODE_
{
    int number;
    int x; // -1 until set from a junction
    int y;
    _ARC_INDEX_* arcs;
    _LS_NODE_* next;
};

struct _LS_ARC_
{
    int count;    // vertices including both end nodes
    double width; // -1.0 until computed
    _LS_NODE_* from;
    _LS_NODE_* to;
    _T_POINT_* points; // inner vertices
    _LS_ARC_* next;
};

struct _ARC_SET_
{
    _LS_NODE_* nodes;
    _LS_ARC_* arcs;
};

struct _V_POINT_
{
    int x;
    int y;
};
