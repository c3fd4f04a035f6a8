#pragma once
// "&Single (단선)" removes selected lines shorter than a length that have a free end (an
// end meeting no end of another selected line); "&Multi (실폭)" removes selected closed
// outlines (closed lines, and polygons with an attribute record) whose long sides are
// shorter than a length. Both record one undo step of the removed entities.
#include "general/MXGenerRefine.h"

struct MXLengthMultiParams;

class CMXGenerRefinLengthSingle : public CMXGenerRefineCommand
{
public:
    short Run(CMXSelect* pSelect) override;
    // The removal itself, over the selected list in order.
    void Refine(const CMXCursorList& selected, double dLength);
};

class CMXGenerRefinLengthMulti : public CMXGenerRefineCommand
{
public:
    short Run(CMXSelect* pSelect) override;
    void Refine(const CMXCursorList& selected, const MXLengthMultiParams& params);

    // The feature length of a closed outline: the vertex walk adds each side to one of
    // two whole-number totals, switching sides at every corner sharper than the angle;
    // half the larger total (0 when they are equal). The side marker carries over from
    // one outline to the next within a run.
    static int FeatureLength(const CMXVertexList& outline, double dAngle, int& nSide);
};
