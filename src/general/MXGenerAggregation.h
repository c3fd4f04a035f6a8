#pragma once
// "A&ggregation (집단화)": turns a dense group of buildings into one area. When the
// selected buildings (closed lines, polygons' outer rings) cover at least the ratio of
// their common convex hull, a polygon of that hull is added to the drawing layer; the
// buildings may go with it. One undo step.
#include "general/MXGenerCommand.h"

#include <vector>

class CMXGenerAggregation : public CMXGenerCommand
{
public:
    short Run(CMXSelect* pSelect) override;

    // Replaces the points by their convex hull ring (gift wrapping, closed, z 0) and
    // returns the hull's area.
    static double ComputeConvexHull(std::vector<CMXVertex>& points);
    // atan2 of the vector mapped into [0, 2pi); the zero vector gives 0.
    static double DirectionAngle(double dx, double dy);
};
