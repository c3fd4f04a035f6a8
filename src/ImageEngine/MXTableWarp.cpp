#include "ImageEngine/MXTableWarp.h"

#include "ImageEngine/MXVectorWarp.h"
#include "Vector/Draw/MXViewCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

bool IsSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

int MXParseWarpingTable(const std::string& text, CMXDelaunayVertexSet& vertices)
{
    std::vector<double> numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
        if (i >= text.size())
            break;
        std::size_t end = i;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        const std::string token = text.substr(i, end - i);
        numbers.push_back(std::strtod(token.c_str(), nullptr));
        i = end;
    }
    const int nGroups = int(numbers.size() / 4);
    for (int g = 0; g < nGroups; ++g) {
        const double* n = &numbers[std::size_t(g) * 4];
        CMXDelaunayVertex vertex;
        vertex.Init(n[0], n[1]);
        vertex.SetX2(n[2]);
        vertex.SetY2(n[3]);
        vertices.insert(vertex);
    }
    return nGroups;
}

bool MXHasWarpingTriangle(const CMXDelaunayVertexSet& vertices)
{
    if (vertices.size() < 3)
        return false;
    const CMXDelaunayVertex& a = *vertices.begin();
    const CMXDelaunayVertex& b = *vertices.rbegin();
    // The first and last in x order are the farthest apart along x (or y when x is
    // equal); a third point off their line makes a triangle.
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    for (const CMXDelaunayVertex& v : vertices) {
        const double cross = dx * (v.y - a.y) - dy * (v.x - a.x);
        if (std::abs(cross) > 1e-9 * length * std::max(length, 1.0))
            return true;
    }
    return false;
}

MXTableWarpResult MXWarpDataSetByTable(const std::string& path, CMXVectorEngine& dataSet, CMXDelaunay& mapping,
                                       CMXUndoManager* pUndoManager, std::string& message)
{
    mapping.Clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        message = path + " : 와핑 테이블 파일을 열 수 없습니다.";
        return MXTableWarpResult::CannotOpen;
    }
    std::stringstream text;
    text << in.rdbuf();
    CMXDelaunayVertexSet vertices;
    MXParseWarpingTable(text.str(), vertices);
    if (!MXHasWarpingTriangle(vertices)) {
        message = path + " : 와핑 테이블로 삼각형을 만들 수 없습니다. 한 직선 위에 있지 않은 서로 다른 원점이 세 개 "
                         "이상 있어야 합니다. 데이터는 바뀌지 않았습니다.";
        return MXTableWarpResult::NoTriangle;
    }
    mapping.Triangulate(vertices);
    if (mapping.GetTriangles().empty()) {
        message = path + " : 와핑 테이블로 삼각형을 만들 수 없습니다. 데이터는 바뀌지 않았습니다.";
        return MXTableWarpResult::NoTriangle;
    }
    MXWarpVectorData(
        dataSet, [&mapping](const CMXPoint2D& p) { return mapping.MapPoint(p); }, pUndoManager, MX_MODE_WARPING);
    return MXTableWarpResult::Done;
}
