#pragma once
// The 2D geometry library: free functions that compare coordinates within fixed
// tolerances, measure, test points and segments against boxes, rings and each other,
// and construct points. Unless a function says otherwise they work in x and y, keep no
// state, report no errors and never give NaN: degenerate input gives the result stated
// beside the function.
//
// Tolerances (absolute, map units unless said): 1e-6 for coordinate equality, box
// borders and shared segment ends; 1e-5 for collinearity in MXOrientation; 1e-12 for a
// degenerate axis in MXSlope; 0.001 for the segment-box allowance. Tests answer 1
// (inside, crossing), 0 (on the boundary, touching) or -1 (outside, apart).
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Data/MXVertexVector.h"

#include <list>

class CMXVertexList;
struct CMXVListItem;

// ---- Tolerance and equality tests ------------------------------------------------------

bool MXNearlyEqual(double a, double b, double tol);
bool MXVertexEqual2D(const CMXVertex& a, const CMXVertex& b);
bool MXVertexEqual3D(const CMXVertex& a, const CMXVertex& b);
// Strictly closer than tol.
bool MXVertexWithinDistance(const CMXVertex& a, const CMXVertex& b, double tol);
bool MXPointsWithinDistance(double x1, double y1, double x2, double y2, double tol);

// ---- Distances ----------------------------------------------------------------------------

double MXDistance2D(double x1, double y1, double x2, double y2);
// Distance to the infinite line through the two points; when the points coincide, the
// distance to that point.
double MXDistancePointToLineXY(double px, double py, double x1, double y1, double x2, double y2);
double MXDistancePointToLine(const CMXVertex& a, const CMXVertex& b, const CMXVertex& p);
double MXDistancePointToLineEx(const CMXVListItem& a, const CMXVListItem& b, const CMXVListItem& p);
// Distance to the segment by projection: beyond an end it is the distance to that end.
double MXDistancePointToSegment(double px, double py, double x1, double y1, double x2, double y2);
// Distance to the segment by its box: the line distance when the point lies in the
// segment's box (borders included), otherwise the distance to the nearer end. A point
// beside an axis-parallel segment therefore measures to an end.
double MXDistancePointToSegmentV(const CMXVertex& a, const CMXVertex& b, double px, double py);
// True as soon as a segment of the list is at most tol away (projection rule); false for
// lists of fewer than two vertices.
bool MXIsPointNearVertexList(const CMXVertex& p, const CMXVertexList* list, double tol);

// ---- Boxes ------------------------------------------------------------------------------------

// Borders count as inside, and so does a point less than 1e-6 outside them.
bool MXMBRContainsPoint(const CMXMBR& box, const CMXVertex& p);
bool MXMBRContainsXY(const CMXMBR* box, double x, double y);
// Both corners agree in x and y within 1e-6.
bool MXMBREqual(const CMXMBR& a, const CMXMBR& b);
// 1 when min <= point <= max on x and y (exact, borders included), else 0.
short MXPointInBox(const CMXMBR& box, double x, double y);
// Moves each of the six coordinates out to the point where it lies beyond (z included).
void MXExtendMBRByVertex(CMXMBR* box, const CMXVertex& v);
void MXExtendMBRByXYZ(CMXMBR* box, double x, double y, double z);
// Per axis: inside the segment's closed range, or within 0.001 of both ends at once.
bool MXPointWithinSegmentBox(const CMXVertex& p, const CMXVertex& a, const CMXVertex& b);
bool MXBoxesApart(const CMXVertex& minA, const CMXVertex& maxA, const CMXVertex& minB, const CMXVertex& maxB,
                  double tol);

// ---- Orientation, slope and angles ------------------------------------------------------

// 1 when c lies left of a->b, -1 right, 0 when twice the triangle's area is under 1e-5.
int MXOrientation(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c);
// Strict, no tolerance: collinear points give false.
bool MXIsCounterClockwise(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c);
// 0 for vertical and for horizontal pairs (an axis difference under 1e-12).
double MXSlope(double x1, double y1, double x2, double y2);
// Degrees in (-90, 270]; vertical up 90, vertical down and a point to itself 270.
double MXDirectionAngle(const CMXVertex& a, const CMXVertex& b);
// Degrees in [0, 360); a point to itself gives 0.
double MXDirectionAngleXY(double x1, double y1, double x2, double y2);
double MXDirectionAngleInt(int x1, int y1, int x2, int y2);
// Angle at (x2, y2) in degrees, 0 to 180; 180 when an end coincides with the vertex.
double MXAngleAtVertex(double x1, double y1, double x2, double y2, double x3, double y3);
double MXAngleAtVertexV(const CMXVertex& p1, const CMXVertex& p2, const CMXVertex& p3);

// ---- Intersections ----------------------------------------------------------------------------

// 2 when both the x and the y extents of the segments are identical (same ends in some
// order per axis, exact), 0 when exactly one of them is, else 1 when the segments meet
// and -1 when they do not (parallel segments are -1). Other tools rely on the 2 and 0
// codes; a true crossing test is MXIsSimpleVertexList's.
short MXSegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
short MXSegmentsIntersectV(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d);
// True when the segments share an end exactly or the ends of each lie on different sides
// of the other (strict counter-clockwise test).
bool MXSegmentsCrossCCW(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d);
// 2 for identical segments, 1 for other MXSegmentsCrossCCW pairs, -1 otherwise.
short MXSegmentsIntersectCCW(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d);
// True when the closed segments a-b and c-d have any point in common: a proper crossing,
// an end on the other segment, or a collinear overlap. No tolerance.
bool MXSegmentsShareAPoint(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d);
// 0 when the segments touch or overlap (an end on the other's line within its x range),
// -1 otherwise, proper crossings included.
int MXSegmentsTouchByOrientation(CMXVertex a, CMXVertex b, CMXVertex c, CMXVertex d);
// 1 when the segments cross properly: the ends of each lie strictly on either side of the
// other (MXOrientation's rule); 0 when they touch, run collinear or stay apart.
int MXSegmentsCrossByOrientation(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d);
// Intersection of the two infinite lines: 1 with the point written, 0 (outputs untouched)
// for parallel, coincident or doubly vertical lines.
short MXLineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                         double* outX, double* outY);
// Writes out's x and y; z is untouched.
short MXLineIntersectionV(CMXVertex* out, const CMXVertex& a, const CMXVertex& b, const CMXVertex& c,
                          const CMXVertex& d);
// The line intersection by the point-slope forms. Lines without a single crossing point
// (parallel, both horizontal or both vertical) give 0 and leave the outputs untouched;
// otherwise 1.
short MXLineIntersectionUnchecked(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                  double y4, double* outX, double* outY);
short MXLineIntersectionUncheckedV(CMXVertex* out, const CMXVertex& a, const CMXVertex& b, const CMXVertex& c,
                                   const CMXVertex& d);
// Crossing point of two segments: 1 when the segments share an end (x, y and z within
// 1e-6; the first segment's end is written) or the lines' crossing lies in both segments'
// boxes (exact); 0 otherwise. When the lines cross outside the boxes the outputs hold that
// crossing; parallel and doubly vertical segments leave them untouched.
short MXSegmentIntersectionPoint(double* outX, double* outY, double x1, double y1, double z1, double x2, double y2,
                                 double z2, double x3, double y3, double z3, double x4, double y4, double z4);
short MXSegmentIntersectionPointV(CMXVertex* out, const CMXVertex& a, const CMXVertex& b, const CMXVertex& c,
                                  const CMXVertex& d);
// How far the segment c-d, extended beyond d, runs from c until it meets the segment a-b;
// -1.0 when it does not. out receives the lines' crossing point.
double MXExtendToSegmentDistance(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d,
                                 CMXVertex* out);

// ---- Rings, areas and offsets -----------------------------------------------------------
// A ring is a closed vertex list: its last vertex repeats the first.

// 1 inside, 0 on the boundary (within 1e-5 radians of an edge's line and within its
// extent, 1e-6 allowance at the ends), -1 outside; either ring direction. A ring of fewer
// than two vertices has no edges: -1.
short MXPointInRing(const CMXVertexList* ring, double x, double y);
short MXPointInRingV(const CMXVertexList* ring, const CMXVertex& p);
// Crossing-number test over all edges, the closing one included.
bool MXPointInRingEvenOdd(const CMXVertexList* ring, double x, double y);
// Samples the segment at whole map units (both ends included): 1 when no sample lies
// outside the ring, -1 otherwise.
int MXSegmentInsideRing(const CMXVertexList* ring, const CMXVertex& a, const CMXVertex& b);
// 1 when every vertex lies strictly inside (an empty list too), else 0.
short MXVertexListInsideRing(const CMXVertexList* list, const CMXVertexList* ring);
// 1 as soon as a vertex lies strictly inside; otherwise the code of the last vertex
// (0 or -1); -1 for an empty list.
short MXAnyVertexInsideRing(const CMXVertexList* ring, const CMXVertexList& list);
// A label point: of the diagonals that lie inside the ring (sampled at whole units) and
// whose midpoint lies strictly inside, the midpoint nearest the ring's box centre; the box
// centre when none qualifies; (0, 0, 0) below three vertices.
CMXVertex MXInteriorPointOfRing(const CMXVertexList* ring);
// Shoelace area with the closing edge; open and closed rings give the same area.
double MXRingArea(const CMXVertexList* ring);
// Sum of trapezoids against y = 0 without the closing edge.
double MXRingAreaTrapezoid(const CMXVertexList* ring);
// Area centroid, z of the first vertex. A ring of zero area gives the mean of its
// distinct vertices (the closing vertex left out).
CMXVertex MXRingCentroid(const CMXVertexList* ring);
// Centre of the consecutive vertex triangles weighted by their signed doubled area; the
// mean of the distinct vertices when the total weight is not above 0.001.
CMXVertex MXTriangleWeightedCentre(const std::list<CMXVertex>& vertices);
// 1 when no two segments that are not neighbours in the list have a point in common
// (the first and last segments of a closed list are neighbours; repeated consecutive
// vertices are taken once); 0 when some do, or below three vertices.
short MXIsSimpleVertexList(const CMXVertexList* list);
// 1 convex, -1 concave, 0 below three vertices or all collinear.
int MXRingConvexity(const CMXVertexList* ring);
// 1 counter-clockwise, -1 clockwise.
int MXRingOrientation(const CMXVertexList* ring);
// True when the lists have the same count (not 0) and match within 0.001 in x and y both
// forwards and against the reversed second list.
bool MXVertexListsMatchBothWays(const CMXVertexList* a, const CMXVertexList* b);
// Appends to out every crossing point of a segment of a with a segment of b (in the order
// of a's segments, then b's), with the z of a's segment start. out is not emptied first.
void MXIntersectVertexLists(CMXVertexList* out, const CMXVertexList& a, const CMXVertexList& b);
// Moves the segment sideways by distance: to the left of a->b when side is 1, to the right
// otherwise; z of both outputs 0. A zero-length segment stays where it is.
void MXOffsetSegment(const CMXVertex& a, const CMXVertex& b, CMXVertex* outA, CMXVertex* outB, double distance,
                     int side);

// ---- Projections and constructions --------------------------------------------------

// Foot of the perpendicular from p on the line a-b (not clamped to the segment); z is
// interpolated along x between a and b, and 0 on vertical segments. Always 1.
short MXPerpendicularFoot(CMXVertex* out, const CMXVertex& a, const CMXVertex& b, const CMXVertex& p);
// Point of the segment nearest to c with a's z, or the nearer end whole with its own z.
CMXVertex MXClosestPointOnSegment(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c);
// Index of the segment holding the closest point, which goes to out (z from the foot's
// interpolation or from the end vertex). One vertex: out = that vertex, 0. An empty list:
// -1, out untouched.
int MXClosestPointOnVertexList(CMXVertex* out, const CMXVertexList* list, double x, double y);
// Index of the nearest segment by the box rule of MXDistancePointToSegmentV, the first on
// ties; 0 for two vertices; -1 for fewer than two.
int MXNearestSegmentIndex(const CMXVertexList* list, double x, double y);
// As MXNearestSegmentIndex and writes the distance; below two vertices -1 and the
// distance is left untouched.
int MXNearestSegmentWithDistance(const CMXVertexList* list, double x, double y, double* outDistance);
// Mirror image of (px, py) across the line; a vertical mirror line (|x2 - x1| < 1e-12)
// mirrors x. Always 1.
short MXReflectPointAcrossLine(double x1, double y1, double x2, double y2, double px, double py, double* outX,
                               double* outY);
// Centre of the circle through three points: 1 with the centre written, 0 (outputs
// untouched) when the points are collinear.
short MXCircleCentreFrom3Points(double* outX, double* outY, double x1, double y1, double x2, double y2, double x3,
                                double y3);
// The point dividing a->b in the ratio m : n, with a's z; a itself when m + n is 0.
CMXVertex MXDividePoint(const CMXVertex& a, const CMXVertex& b, double m, double n);
CMXVertex MXMidpoint(const CMXVertex& a, const CMXVertex& b);
// The point at the distance from a towards b (beyond either end for distances outside
// 0..length), z 0; a's x and y for a zero-length segment.
CMXVertex MXPointAlongSegment(const CMXVertex& a, const CMXVertex& b, double distance);
// The point at the distance along the list from its first vertex, z 0; (0, 0, 0) when the
// distance exceeds the length or the list has fewer than two vertices.
CMXVertex MXPointAlongVertexList(const CMXVertexList* list, double distance);
// angle in radians; z of the origin.
CMXVertex MXPolarPoint(const CMXVertex& origin, double angle, double distance);
void MXSwapDoubles(double* a, double* b);
CMXVertexVector MXCrossProduct(const CMXVertexVector& u, const CMXVertexVector& v);
// Twice the triangle's area (3D), negative when it runs clockwise seen from above.
double MXSignedCrossLength(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c);
