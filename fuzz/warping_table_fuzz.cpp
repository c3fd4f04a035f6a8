// Warping tables: any bytes as the table text, triangulated and used to map points both
// ways, then to warp a small data set through the table file. A refused table says why
// and leaves the data set as it was; a warp never touches heights.
#include "FuzzFile.h"
#include "ImageEngine/MXTableWarp.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void MapSomePoints(const CMXDelaunay& mapping, const CMXDelaunayVertexSet& vertices)
{
    int n = 0;
    for (const CMXDelaunayVertex& v : vertices) {
        if (++n > 16)
            break;
        mapping.MapPoint(CMXPoint2D(v.x, v.y));
        mapping.MapPointInverse(CMXPoint2D(v.x2, v.y2));
    }
    for (const CMXPoint2D& p : {CMXPoint2D(0, 0), CMXPoint2D(-1e9, 3e9), CMXPoint2D(1e300, -1e300)}) {
        mapping.MapPoint(p);
        mapping.MapPointInverse(p);
    }
}

CMXLine* AddLine(CMXVectorEngine& dataSet, short nLayerId)
{
    auto* line = new CMXLine;
    line->m_nLayerId = nLayerId;
    line->AddVertex(0.0, 0.0, 7.0);
    line->AddVertex(50.0, 20.0, 7.0);
    line->AddVertex(100.0, 100.0, 7.0);
    dataSet.AddEntity(line);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile table("warping.txt");
    const std::string text(reinterpret_cast<const char*>(data), size);
    CMXDelaunayVertexSet vertices;
    MXParseWarpingTable(text, vertices);
    if (vertices.size() > 2000)
        return 0;
    {
        CMXDelaunay mapping;
        mapping.Triangulate(vertices);
        MapSomePoints(mapping, vertices);
    }

    if (!table.Write(data, size))
        return 0;
    CMXVectorEngine dataSet;
    auto* group = new CMXUserLayer;
    group->SetName("group");
    dataSet.AddUserLayer(group);
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group->m_nLayerId;
    layer->SetName("layer");
    dataSet.AddSystemLayer(layer);
    CMXLine* line = AddLine(dataSet, layer->m_nLayerId);
    CMXDelaunay mapping;
    std::string message;
    const MXTableWarpResult result = MXWarpDataSetByTable(table.Path(), dataSet, mapping, nullptr, message);
    // Only positions move, and a refused table says why and leaves the line alone.
    const double before[3][2] = {{0.0, 0.0}, {50.0, 20.0}, {100.0, 100.0}};
    for (int i = 0; i < line->m_mxVertices.GetCount(); ++i) {
        const CMXVertex& v = line->GetVertices()[i];
        if (v.z != 7.0)
            __builtin_trap();
        if (result != MXTableWarpResult::Done && (v.x != before[i][0] || v.y != before[i][1]))
            __builtin_trap();
    }
    if (result != MXTableWarpResult::Done && message.empty())
        __builtin_trap();
    return 0;
}
