#pragma once
// Placed symbol entity (type code 4): shows a symbol definition of the data set at an
// insertion point. The entity holds the symbol's number; operations that need the
// definition itself are handed it by the caller.
#include "Vector/Data/MXEntity.h"

#include <cstdint>

class CMXCursorList;
class CMXSymbol;

class CMXSymbolEntity : public CMXEntity
{
public:
    CMXSymbolEntity();
    CMXSymbolEntity(const CMXSymbolEntity& other) = default;
    std::unique_ptr<CMXEntity> Clone() const override;

    // Move the insertion point and both rectangle corners, z included.
    void Offset(double dX, double dY, double dZ);
    void OffsetByVertex(const CMXVertex& offset) override { Offset(offset.x, offset.y, offset.z); }

    // The type dispatch (CMXEntity::UpdateMBR) only extends the rectangle by the
    // insertion point; this one gives the rectangle PlacedRectangle.
    using CMXEntity::UpdateMBR;
    void UpdateMBR(const CMXSymbol& symbol);
    // What the placed symbol covers on the map, as it is drawn: the symbol's frame with
    // its placement origin on the insertion point, stretched by the scales and turned by
    // the rotation about the insertion point. For a symbol without entities (known by
    // name only, drawn as a dot) the insertion point; empty while it is unset.
    CMXMBR PlacedRectangle(const CMXSymbol& symbol) const;

    // Appends to out a copy of every entity of the symbol (types 1 to 9; others are
    // skipped), moved by insertion point minus symbol origin and given this entity's
    // flag byte, layer number and line colour. Scale and rotation are not applied. The
    // caller owns the copies (a cursor list only links them).
    void Explode(const CMXSymbol& symbol, CMXCursorList& out) const;

    void WriteBody(CMXRecordWriter& writer) const override;

    std::int16_t m_nSymbolId = 0;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    // Whole degrees, counter-clockwise.
    int m_nRotation = 0;
    // Unset (-DBL_MAX, -DBL_MAX, 0) until placed.
    CMXVertex m_vtInsertion;

protected:
    bool ReadBody(CMXRecordReader& reader) override;
    void UpdateByType() override;
};
