#pragma once
// Geometry functions that take whole entities.
#include "Vector/Data/MXVertex.h"

class CMXLine;
class CMXPolygon;

// A label point inside the polygon's outer ring: among the midpoints of the ring's
// vertex pairs whose joining segment stays inside the ring, the one nearest (in whole
// map units) to the centre of the polygon's stored rectangle. (0, 0, 0) when no pair
// qualifies, the polygon has no rings or its outer ring has fewer than 3 vertices.
CMXVertex MXInteriorPointOfPolygon(const CMXPolygon* polygon);

// The width of the polygon across the line at the line's middle (half its stored
// length): twice the distance from the middle to where a probe of probeLength, sent
// to the left of the line, first meets the outer ring in ring order. 0 when the probe
// meets nothing, and when the line gives no direction at its middle (fewer than two
// vertices, or none apart from the middle).
double MXPolygonWidthAtLineMiddle(const CMXLine* line, const CMXPolygon* polygon, double probeLength);
