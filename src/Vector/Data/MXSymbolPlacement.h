#pragma once
// How a symbol definition is placed: number, scales, rotation and point. Placed-symbol
// entities and the symbol elements of user line styles store it in the same body layout:
// number int16, scale x and y doubles, rotation int32, point (x, y, z).
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXVertex.h"

#include <cstdint>

struct MXSymbolPlacement
{
    static constexpr std::size_t kRecordSize = 2 + 8 + 8 + 4 + 24;

    std::int16_t nSymbolId = 0;
    double dScaleX = 1.0;
    double dScaleY = 1.0;
    std::int32_t nRotation = 0;
    CMXVertex point;

    // False, nothing consumed, when the body is not all there.
    bool Read(CMXRecordReader& reader)
    {
        if (!reader.HasRoomFor(1, kRecordSize))
            return false;
        const std::size_t start = reader.GetOffset();
        reader.ReadInt16(nSymbolId);
        reader.ReadDouble(dScaleX);
        reader.ReadDouble(dScaleY);
        reader.ReadInt32(nRotation);
        if (!reader.ReadPosition(point)) {
            reader.Seek(start);
            return false;
        }
        return true;
    }
    void Write(CMXRecordWriter& writer) const
    {
        writer.WriteInt16(nSymbolId);
        writer.WriteDouble(dScaleX);
        writer.WriteDouble(dScaleY);
        writer.WriteInt32(nRotation);
        writer.WriteVertex(point);
    }
};
