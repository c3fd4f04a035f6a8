#pragma once
// A symbol's placement as a map: a drawing point p in the symbol's own coordinates is
// drawn at insertion + R(rotation) * S(scale) * (p - origin). Cell components in a DGN
// file are stored placed, symbols hold them unplaced; these move entities between the
// two. Whole-degree rotation, as the placed symbol keeps it.
#include "Vector/Data/MXVertex.h"

class CMXEntity;

struct MXDgnPlacement
{
    CMXVertex insertion{0.0, 0.0, 0.0};
    CMXVertex origin{0.0, 0.0, 0.0};
    double dScaleX = 1.0;
    double dScaleY = 1.0;
    int nRotation = 0;

    CMXVertex Place(const CMXVertex& local) const;
    // The inverse; a zero scale is taken as 1 (it cannot be undone).
    CMXVertex Unplace(const CMXVertex& placed) const;
};

// Places (or, with bInverse, unplaces) every coordinate of the entity: points and
// vertices, centres with their radii scaled and their rotation turned, text insertion
// points and angles, nested placed symbols. The entity's rectangle is recomputed.
void MXDgnTransformEntity(CMXEntity& entity, const MXDgnPlacement& placement, bool bInverse);
