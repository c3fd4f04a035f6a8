#pragma once
// The drawing defaults that system layer and user layer records share, in record order:
// line colour, fill colour, line type, line width.
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"

#include <cstdint>

struct MXLayerStyleFields
{
    std::uint32_t crLineColor = 0;
    std::uint32_t crFillColor = 0;
    std::int32_t nLineType = 0;
    std::int32_t nLineWidth = 0;

    bool Read(CMXRecordReader& reader)
    {
        return reader.ReadUInt32(crLineColor) && reader.ReadUInt32(crFillColor) && reader.ReadInt32(nLineType) &&
               reader.ReadInt32(nLineWidth);
    }
    void Write(CMXRecordWriter& writer) const
    {
        writer.WriteUInt32(crLineColor);
        writer.WriteUInt32(crFillColor);
        writer.WriteInt32(nLineType);
        writer.WriteInt32(nLineWidth);
    }
    // From and into a layer's members of the same names.
    template <typename Layer> static MXLayerStyleFields From(const Layer& layer)
    {
        return {layer.m_crLineColor, layer.m_crFillColor, layer.m_nLineType, layer.m_nLineWidth};
    }
    template <typename Layer> void ApplyTo(Layer& layer) const
    {
        layer.m_crLineColor = crLineColor;
        layer.m_crFillColor = crFillColor;
        layer.m_nLineType = nLineType;
        layer.m_nLineWidth = nLineWidth;
    }
};
