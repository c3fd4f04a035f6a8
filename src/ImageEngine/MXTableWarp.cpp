#include "ImageEngine/MXTableWarp.h"

#include "ImageEngine/MXVectorWarp.h"
#include "Vector/Edit/MXViewCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

bool IsSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string NumberText(double d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", d);
    return text;
}

// "(x, y → x2, y2)" of each pair, the first few of them.
std::string PairsText(const std::vector<MXWarpingPair>& pairs)
{
    constexpr std::size_t kShown = 5;
    std::string text;
    for (std::size_t i = 0; i < pairs.size() && i < kShown; ++i) {
        const MXWarpingPair& p = pairs[i];
        text += (i ? ", (" : "(") + NumberText(p[0]) + ", " + NumberText(p[1]) + " → " + NumberText(p[2]) + ", " +
                NumberText(p[3]) + ")";
    }
    if (pairs.size() > kShown)
        text += " 외 " + std::to_string(pairs.size() - kShown) + "개";
    return text;
}

} // namespace

int MXParseWarpingTable(const std::string& text, CMXDelaunayVertexSet& vertices, std::vector<MXWarpingPair>* pNotFinite)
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
        if (!std::all_of(n, n + 4, [](double d) { return std::isfinite(d); })) {
            if (pNotFinite)
                pNotFinite->push_back({n[0], n[1], n[2], n[3]});
            continue;
        }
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
    std::vector<MXWarpingPair> notFinite;
    MXParseWarpingTable(text.str(), vertices, &notFinite);
    if (!notFinite.empty()) {
        message = path + " : 와핑 테이블의 점 " + PairsText(notFinite) +
                  "에 숫자가 아닌 좌표가 있습니다. 데이터는 바뀌지 않았습니다.";
        return MXTableWarpResult::BadPairs;
    }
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
    if (const std::size_t nUnfitted = mapping.GetUnfittedTriangles().size()) {
        // Every point of such a triangle would land on one line, or nowhere: name its
        // corners so that the operator can mend the table.
        const CMXDelaunayTriangle& triangle = mapping.GetTriangles()[mapping.GetUnfittedTriangles().front()];
        std::vector<MXWarpingPair> corners;
        for (std::size_t i = 0; i < triangle.m_arrSource.size() && i < triangle.m_arrTarget.size(); ++i)
            corners.push_back({triangle.m_arrSource[i].x, triangle.m_arrSource[i].y, triangle.m_arrTarget[i].x,
                               triangle.m_arrTarget[i].y});
        mapping.Clear();
        message =
            path + " : 와핑 테이블의 점 " + PairsText(corners) +
            "이 이루는 삼각형은 목표점이 한 직선 위에 있거나 너무 멀리 흩어져 있어 변환할 수 없습니다 (이런 삼각형 " +
            std::to_string(nUnfitted) + "개). 데이터는 바뀌지 않았습니다.";
        return MXTableWarpResult::BadPairs;
    }
    MXWarpVectorData(
        dataSet, [&mapping](const CMXPoint2D& p) { return mapping.MapPoint(p); }, pUndoManager, MX_MODE_WARPING);
    return MXTableWarpResult::Done;
}
