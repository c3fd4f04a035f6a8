#pragma once
// Smoothing of a drawing's spline: the line's vertices are taken as the control
// polygon of a curve of quadratic pieces, and each piece is flattened into points by
// repeated halving until it lies within a tolerance of its chords. Knots and weights
// are not used.
#include "Vector/Data/MXVertex.h"

#include <vector>

class CMXLine;

// The points of the last smoothing, in curve order. The caller takes them and empties
// the array; it is empty between uses.
extern std::vector<CMXVertex> g_arrSplinePoints;

// Appends the smoothed curve of the line's vertices to g_arrSplinePoints; false, with
// the array untouched, when the line has fewer than 3 vertices. The line is not changed.
// A polygon whose first and last vertices agree within 1e-6 in x, y and z is closed.
bool MXSmoothSpline(const CMXLine* line, double dTolerance);
// Appends the points of the quadratic piece that starts at A, has the control point B
// and ends halfway between B and C. A distance equal to the tolerance counts as flat.
void MXFlattenSplinePiece(CMXVertex a, CMXVertex b, CMXVertex c, double dTolerance);
