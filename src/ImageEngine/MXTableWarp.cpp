/*
 * Warps a vector data set by a text table of point pairs. The text is cut into tokens, each sound
 * group of four becomes one vertex carrying source and target, and the vertex set is triangulated
 * into the caller's mapping, which then moves the data. The checks on the table all run before the
 * data set is touched, so a refusal needs no rollback. Bad pairs alone do not stop the warp as
 * long as the rest still span a triangle.
 */
#include "ImageEngine/MXTableWarp.h"

#include "ImageEngine/MXVectorWarp.h"
#include "Vector/Data/MXCoordinateRule.h"
#include "Vector/Draw/MXViewCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// A run of separators counts as one gap: "1,,2" yields two tokens with no empty field between
// them, so a forgotten number shifts the groups after it.
bool IsSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string NumberText(double d)
{
    // At most ten significant digits, so 1234567.8912 reads 1234567.891; with sign and exponent
    // the text still fits in 32 bytes.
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
    // Seven pairs give five in full and a note that 2 more follow.
    if (pairs.size() > kShown)
        text += " 외 " + std::to_string(pairs.size() - kShown) + "개";
    return text;
}

} // namespace

int MXParseWarpingTable(const std::string& text, CMXDelaunayVertexSet& vertices, std::vector<std::string>* pRefused)
{
    struct Token
    {
        // A view into the parsed text, which has to stay alive and unchanged while the tokens are
        // in use.
        std::string_view text;
        int nLine;
    };
    std::vector<Token> tokens;
    int nLine = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i])) {
            // CR LF counts once, at its LF, and a lone CR counts too, so the reported line is
            // right for each style of line ending.
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                ++nLine;
            ++i;
        }
        if (i >= text.size())
            break;
        std::size_t end = i;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        tokens.push_back({std::string_view(text).substr(i, end - i), nLine});
        i = end;
    }
    // Groups run across line ends: eleven tokens make two groups and the last three are dropped.
    // Refused groups still count in the returned number.
    const int nGroups = int(tokens.size() / 4);
    for (int g = 0; g < nGroups; ++g) {
        const Token* group = &tokens[std::size_t(g) * 4];
        double n[4] = {};
        std::string why;
        for (int k = 0; k < 4; ++k) {
            const MXCoordinateFault fault = MXParseCoordinate(group[k].text, n[k]);
            // Only the first fault of a group is kept, and it is reported at the line of the
            // group's first number.
            if (fault != MXCoordinateFault::None && why.empty())
                why = MXDescribeCoordinateFault(fault, group[k].text);
        }
        // A pair with a coordinate that breaks the rule would pull the map to a place
        // nobody measured: it is refused and named.
        if (!why.empty()) {
            if (pRefused)
                pRefused->push_back("줄 " + std::to_string(group[0].nLine) + ": " + why);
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
    // This also keeps begin and rbegin below off an empty set.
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
        // cross is length times the distance of v from the line a-b, so that distance must exceed
        // 1e-9 times the length, or 1e-9 for lengths under 1. With a (0, 0), b (1000, 0) and v
        // (500, 0.001), cross is 1 against a limit of 0.001: a triangle.
        if (std::abs(cross) > 1e-9 * length * std::max(length, 1.0))
            return true;
    }
    return false;
}

MXTableWarpResult MXWarpDataSetByTable(const std::string& path, CMXVectorEngine& dataSet, CMXDelaunay& mapping,
                                       CMXUndoManager* pUndoManager, std::string& message)
{
    // Cleared before anything can fail, so that a table that cannot be opened does not leave an
    // earlier mapping in use.
    mapping.Clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        message = path + " : 와핑 테이블 파일을 열 수 없습니다.";
        return MXTableWarpResult::CannotOpen;
    }
    std::stringstream text;
    text << in.rdbuf();
    CMXDelaunayVertexSet vertices;
    std::vector<std::string> refused;
    MXParseWarpingTable(text.str(), vertices, &refused);
    std::string refusals;
    for (const std::string& each : refused)
        refusals += "\n" + each;
    if (!refused.empty())
        refusals = "\n좌표가 잘못된 대응점을 읽지 않았습니다." + refusals;
    if (!MXHasWarpingTriangle(vertices)) {
        message = path +
                  " : 와핑 테이블로 삼각형을 만들 수 없습니다. 한 직선 위에 있지 않은 서로 다른 원점이 세 개 "
                  "이상 있어야 합니다. 데이터는 바뀌지 않았습니다." +
                  refusals;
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
        // triangle refers into mapping, so its corners are copied out before Clear.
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
    // Capturing mapping by reference is enough, because the warp calls the lambda only before it
    // returns.
    MXWarpVectorData(
        dataSet, [&mapping](const CMXPoint2D& p) { return mapping.MapPoint(p); }, pUndoManager, MX_MODE_WARPING);
    // Without refusals message keeps what the caller passed in, so a caller that tests it has to
    // pass it empty.
    if (!refused.empty())
        message = path + " : 나머지 대응점으로 와핑하였습니다." + refusals;
    return MXTableWarpResult::Done;
}
