#pragma once
// The whole-data-set coordinate operations of the coordinate dialog: exchanging x and
// y, negating x or y, and raising z by 117.96.
class CMXEntity;
class CMXVectorEngine;
class CMXVertex;

enum MXCoordinateOperation : int
{
    MX_COORD_SWAP_XY = 0,
    MX_COORD_NEGATE_X = 1,
    MX_COORD_NEGATE_Y = 2,
    MX_COORD_RAISE_Z = 3,
};

// Applies the operation to the point; 0 (and no change) for an unknown operation.
int MXTransformVertex(CMXVertex& vertex, int nOperation);
// Applies the operation to every coordinate the entity holds (the two radii of
// ellipses and arcs are exchanged along with x and y) and recomputes its rectangle.
void MXTransformEntity(CMXEntity& entity, int nOperation);
// Every entity of the data set; the extents are recomputed and the data set is marked
// modified. false for an unknown operation (nothing changes then).
bool MXTransformDataSet(CMXVectorEngine& dataSet, int nOperation);
