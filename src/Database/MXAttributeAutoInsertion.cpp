/*
 * Fills attribute records of map entities from the entities themselves, from fixed texts, from
 * texts or symbols lying on them, or from an Excel sheet. RunUserDefined and RunDefineTable go
 * through InsertRowValues, RunExcel through InsertFromExcelLayer and InsertExcelRecord; both ways
 * end in StoreValues, which writes one entity's row and counts it as stored or refused. StartRun
 * empties the counts, log and refusals that all these steps add to, and FinishRun commits the
 * writer, writes the log beside the source file and reports. A run therefore has to begin with the
 * one and end with the other.
 */
#include "Database/MXAttributeAutoInsertion.h"

#include "Database/MXAttributeUndo.h"
#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/Encoding.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXReplacingFile.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

constexpr char kDefineTableHeader[] = "Attribute Define Table";
constexpr char MSG_DONE[] = "속성입력을 완료하였습니다!";
constexpr char MSG_CANNOT_CREATE[] = "File을 생성할수 없습니다";
constexpr char MSG_EXCEL_FAILED[] = "Excel 파일연결을 실패하였습니다.";
// MXFillPlaces gets both counts as strings, the stored ones first and the refused ones second.
constexpr char MSG_NOT_ALL_STORED[] = "%d개 객체의 속성을 기록했고, %d개 객체는 기록하지 않았습니다.";
constexpr char MSG_SEE_ERROR_FILE[] = "모든 내용은 오류 파일 %s에 있습니다.";
// The refusals a closing line names one by one; the error file has them all.
constexpr std::size_t kRefusalsTold = 5;
// Half the side of the square around an insertion point in which another point counts as lying on
// it.
constexpr double kNearInsertion = 0.5;
// The least width ComputeRoadWidth gives once it has a road layer and a line of two vertices or
// more.
constexpr double kMinimumRoadWidth = 2.5;
constexpr double kProbeHalfSpan = 50.0;

std::string Format(const char* pszFormat, double dValue)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pszFormat, dValue);
    return buffer;
}

std::string FormatXY(const CMXVertex& v)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.2f, %.2f", v.x, v.y);
    return buffer;
}

// Middle(10, 4) is 4 + 6 / 2 = 7; the order of the arguments does not matter.
double Middle(double a, double b)
{
    return std::min(a, b) + std::fabs(a - b) / 2.0;
}

// The insertion points of the entities of one layer in a uniform grid, so that the
// entities lying on a target are found among the points in its box, not among all. The
// points of each cell lie together in one list, in the order of the layer.
class InsertionGrid
{
public:
    struct Item
    {
        double x = 0.0;
        double y = 0.0;
        // The position in the layer counted over entities of every type, so the numbers may have
        // gaps; they serve to compare, not to index.
        std::size_t m_nOrder = 0;
        // Not owned: the grid is usable as long as the layer keeps its entities.
        const CMXEntity* m_pEntity = nullptr;
    };

    InsertionGrid() = default;
    explicit InsertionGrid(std::vector<Item> items)
    {
        if (items.empty())
            return;
        for (const Item& item : items)
            m_box.ExtendXY(item.x, item.y);
        // The small lower limit keeps the cell size above zero when all points coincide.
        const double dSpan = std::max({m_box.GetWidth(), m_box.GetHeight(), 1e-9});
        // About as many cells as points if they fill a square. 100 points in a box of 50 by 20
        // give 10 cells along the longer side, a cell size of 5, and with the extra one for the
        // far edge 11 columns and 5 rows.
        const int nSide = std::clamp(int(std::sqrt(double(items.size()))), 1, 1024);
        m_dCell = dSpan / nSide;
        m_nColumns = int(m_box.GetWidth() / m_dCell) + 1;
        m_nRows = int(m_box.GetHeight() / m_dCell) + 1;
        // Each cell's points from m_starts[cell] to m_starts[cell + 1]: counted, then placed.
        std::vector<std::uint32_t> cells(items.size());
        m_starts.assign(std::size_t(m_nColumns) * std::size_t(m_nRows) + 1, 0);
        for (std::size_t i = 0; i < items.size(); ++i) {
            cells[i] = std::uint32_t(CellOf(Column(items[i].x), Row(items[i].y)));
            ++m_starts[cells[i] + 1];
        }
        // The running sum turns counts into start positions: cells with 2, 0 and 1 points get the
        // starts 0, 2, 2 and 3. An empty cell has the same start as the one after it.
        for (std::size_t c = 1; c < m_starts.size(); ++c)
            m_starts[c] += m_starts[c - 1];
        // A copy serves as the write positions, since the starts themselves must stay for First.
        // Placing the points in input order keeps each cell in layer order, which First relies on
        // to stop early.
        std::vector<std::uint32_t> next(m_starts.begin(), m_starts.end() - 1);
        m_items.resize(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            m_items[next[cells[i]]++] = items[i];
    }

    // The entity of the lowest order among the points in the box that accept() takes.
    template <class Accept> const CMXEntity* First(const CMXMBR& box, Accept accept) const
    {
        // Column and Row clamp to the grid, so a box wholly outside would otherwise be searched
        // for in the border cells.
        if (m_items.empty() || box.m_vtMax.x < m_box.m_vtMin.x || box.m_vtMin.x > m_box.m_vtMax.x ||
            box.m_vtMax.y < m_box.m_vtMin.y || box.m_vtMin.y > m_box.m_vtMax.y)
            return nullptr;
        const Item* best = nullptr;
        const int c0 = Column(box.m_vtMin.x), c1 = Column(box.m_vtMax.x);
        const int r0 = Row(box.m_vtMin.y), r1 = Row(box.m_vtMax.y);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const std::size_t cell = CellOf(c, r);
                // A cell's points are in the layer's order: its first taken is its best.
                for (std::uint32_t i = m_starts[cell]; i < m_starts[cell + 1]; ++i) {
                    const Item& item = m_items[i];
                    // The points that follow in this cell come later still in the layer, so none
                    // of them can replace the one already found.
                    if (best && best->m_nOrder < item.m_nOrder)
                        break;
                    const CMXVertex point(item.x, item.y, 0.0);
                    // The cells reach beyond the box, so each point is checked against the box
                    // before the costlier accept().
                    if (box.ContainsVertex(point) && accept(*item.m_pEntity, point)) {
                        best = &item;
                        break;
                    }
                }
            }
        return best ? best->m_pEntity : nullptr;
    }

private:
    // The clamp keeps a point on the far edge, or a search box reaching past the grid, within the
    // existing cells.
    int Column(double x) const { return std::clamp(int((x - m_box.m_vtMin.x) / m_dCell), 0, m_nColumns - 1); }
    int Row(double y) const { return std::clamp(int((y - m_box.m_vtMin.y) / m_dCell), 0, m_nRows - 1); }
    std::size_t CellOf(int c, int r) const { return std::size_t(r) * std::size_t(m_nColumns) + std::size_t(c); }

    std::vector<Item> m_items;
    std::vector<std::uint32_t> m_starts;
    CMXMBR m_box;
    double m_dCell = 1.0;
    int m_nColumns = 1;
    int m_nRows = 1;
};

// The texts (with a string, unless bEmptyToo) or the placed symbols of a layer, in list order.
InsertionGrid GridOf(const CMXSystemLayer& layer, int nType, bool bEmptyToo)
{
    std::vector<InsertionGrid::Item> items;
    // The count is a signed number; a negative one would turn into a huge size.
    items.reserve(std::size_t(std::max(layer.m_mxEntityList.GetCount(), 0)));
    std::size_t nOrder = 0;
    for (const CMXEntity* entity : layer.m_mxEntityList) {
        // Counted before the type is looked at, so that the order is the entity's place in the
        // whole layer.
        ++nOrder;
        if (entity->GetType() != nType)
            continue;
        // Every type other than text is handled as a placed symbol by the cast below, so callers
        // may pass these two types and no others.
        if (nType == MX_ENTITY_TEXT) {
            const auto* text = static_cast<const CMXText*>(entity);
            if (text->m_pszText.empty() && !bEmptyToo)
                continue;
            items.push_back({text->m_vtInsertion.x, text->m_vtInsertion.y, nOrder, entity});
        } else {
            const CMXVertex& at = static_cast<const CMXSymbolEntity*>(entity)->m_vtInsertion;
            items.push_back({at.x, at.y, nOrder, entity});
        }
    }
    return InsertionGrid(std::move(items));
}

// The box in which a point must lie to be on the entity; false for types nothing lies on.
bool SearchBoxOf(const CMXEntity& entity, CMXMBR& box)
{
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
    case MX_ENTITY_POLYGON:
        // IsPointOnEntity also refuses points outside this box, so searching the box loses none
        // that it would accept.
        box = entity.m_mxMBR;
        return true;
    case MX_ENTITY_SYMBOL:
    case MX_ENTITY_TEXT: {
        const CMXVertex& p = entity.GetType() == MX_ENTITY_SYMBOL
                                 ? static_cast<const CMXSymbolEntity&>(entity).m_vtInsertion
                                 : static_cast<const CMXText&>(entity).m_vtInsertion;
        // For an insertion point at (10, 20) the box runs from 9.5 to 10.5 and from 19.5 to 20.5.
        // It preselects; IsPointOnEntity then decides with a strict comparison.
        box = CMXMBR(p.x - kNearInsertion, p.y - kNearInsertion, p.x + kNearInsertion, p.y + kNearInsertion);
        return true;
    }
    default:
        return false;
    }
}

// A message as one line of the error file.
std::string OneLine(std::string text)
{
    // Each log entry becomes one line of the file, and a refusal message may hold line breaks of
    // its own.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// A define table's value as the rest of its line gives it: without the blanks around it,
// and without the double quotes around it when it has them.
std::string DefineTableValue(std::string_view rest)
{
    // The trailing blanks go first, because the closing quote is recognised as the last character.
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    // At least two characters are required, so that a lone quote is not taken for both the opening
    // and the closing one.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
        rest = rest.substr(1, rest.size() - 2);
    return std::string(rest);
}

// Blanks inside the value go too: "A 1 2" becomes "A12". Tabs stay.
std::string WithoutBlanks(std::string value)
{
    value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
    return value;
}

} // namespace

// The position of a text in MX_INSERT_TYPE_TEXTS is its type number, and InsertFieldValues uses
// the same table the other way round, so the table and the constants must keep the same order. The
// comparison is exact; an unknown text gives MX_INSERT_NONE.
int MXParseInsertType(const std::string& text)
{
    for (int i = 1; i < 5; ++i)
        if (text == MX_INSERT_TYPE_TEXTS[i])
            return i;
    return MX_INSERT_NONE;
}

// Reads the table as a stream of words, with a column counter telling what the next word is.
// Returns 0 when the file cannot be opened, -1 when it is empty or its first line with text lacks
// the header, and 1 otherwise. The rows of an earlier call are dropped in every case.
int MXReadDefineTable(const std::string& path, std::vector<MXDefineTableRow>& rows)
{
    rows.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = CMXEncoding::FromCp949(bytes.str());
    const std::size_t first = text.find_first_not_of("\r\n");
    if (first == std::string::npos)
        return -1;
    std::size_t end = text.find_first_of("\r\n", first);
    if (end == std::string::npos)
        end = text.size();
    if (text.substr(first, end - first).find(kDefineTableHeader) == std::string::npos)
        return -1;
    // Group, layer, field and type are single words; the value is the rest of the line
    // after the type (on the next line when the type ends its line), so that it keeps
    // its blanks. A value in double quotes keeps the blanks at its ends too.
    int nColumn = 0;
    std::size_t pos = end;
    // The line "G L F T A 1" gives group G, layer L, field F, type T and the value "A 1": four
    // words, then the rest of the line. The value step sets the counter back to 0, and the next
    // word opens a new row.
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(" \r\n", pos);
        if (start == std::string::npos)
            break;
        // The row is added at its first word, so a file that ends in the middle of a row leaves a
        // last row with empty members.
        if (nColumn == 0)
            rows.push_back({});
        // Fetched anew on each pass, because adding a row may move the earlier ones in memory.
        MXDefineTableRow& row = rows.back();
        if (nColumn == 4) {
            pos = text.find_first_of("\r\n", start);
            if (pos == std::string::npos)
                pos = text.size();
            row.m_strValue = DefineTableValue(std::string_view(text).substr(start, pos - start));
            nColumn = 0;
            continue;
        }
        pos = text.find_first_of(" \r\n", start);
        if (pos == std::string::npos)
            pos = text.size();
        std::string* columns[] = {&row.m_strGroup, &row.m_strLayer, &row.m_strField, &row.m_strType};
        *columns[nColumn] = text.substr(start, pos - start);
        ++nColumn;
    }
    return 1;
}

// Lower-cases the file name but not its folder and puts "err" in place of the last three
// characters: "C:/Data/MAP.DAT" becomes "C:/Data/map.err". A path of fewer than three characters
// gives just "err".
std::string MXErrorFilePath(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string result = path;
    // Letters outside A to Z are left alone, so the bytes of multi-byte characters in a name
    // survive.
    std::transform(result.begin() + std::ptrdiff_t(nameStart), result.end(), result.begin() + std::ptrdiff_t(nameStart),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    result.resize(result.size() >= 3 ? result.size() - 3 : 0);
    return result + "err";
}

// ---- Computed values and spatial tests ---------------------------------------------------

std::string CMXDBAttributeAutoInsertion::ComputeSelfValue(const CMXEntity& entity, const std::string& keyword)
{
    // The result is an empty string when the keyword is unknown or does not suit the entity's
    // type. InsertRowValues writes that empty string as the value, unlike a missing text or
    // symbol, which leaves the field untouched.
    const int nType = entity.GetType();
    const auto* line = nType == MX_ENTITY_LINE ? static_cast<const CMXLine*>(&entity) : nullptr;
    const CMXVertexList* vertices = line ? &line->m_mxVertices : nullptr;
    if (keyword == "MX_ANGLE") {
        if (nType == MX_ENTITY_SYMBOL)
            return Format("%4.2f", static_cast<const CMXSymbolEntity&>(entity).m_nRotation);
        if (nType == MX_ENTITY_TEXT)
            return Format("%4.2f", static_cast<const CMXText&>(entity).m_nAngle);
    } else if (keyword == "MX_AREA") {
        if (nType == MX_ENTITY_POLYGON)
            return Format("%.2f", static_cast<const CMXPolygon&>(entity).m_dArea);
    } else if (keyword == "MX_WIDTH") {
        // ComputeRoadWidth may answer -1, which would come out as "-1.00"; InsertRowValues tests
        // for that beforehand and skips the field.
        if (line)
            return Format("%.2f", ComputeRoadWidth(*line));
    } else if (keyword == "MX_LENGTH") {
        if (line)
            return Format("%.2f", line->m_dLength);
    } else if (keyword == "MX_LAYERCODE") {
        const CMXSystemLayer* layer =
            m_pVectorEngine ? m_pVectorEngine->FindSystemLayerById(entity.m_nLayerId) : nullptr;
        return layer ? layer->m_pszName : std::string();
    } else if (keyword == "MX_ZVALUE(symbol)") {
        if (nType == MX_ENTITY_SYMBOL)
            return Format("%.2f", static_cast<const CMXSymbolEntity&>(entity).m_vtInsertion.z);
    } else if (keyword == "MX_ZVALUE(contourLine)") {
        // The height of the first vertex stands for the whole line.
        if (vertices && vertices->m_nCount > 0)
            return Format("%.2f", vertices->m_arrVertex[0].z);
    } else if (keyword == "MX_ROAD(startPoint)") {
        if (vertices && vertices->m_nCount > 0)
            return FormatXY(vertices->m_arrVertex[0]);
    } else if (keyword == "MX_ROAD(endPoint)") {
        if (vertices && vertices->m_nCount > 0)
            return FormatXY(vertices->m_arrVertex[vertices->m_nCount - 1]);
    }
    return std::string();
}

// Decides whether a point, such as the insertion point of a text, belongs to the entity. It is the
// accept() test that InsertionGrid::First applies to the points within the box from SearchBoxOf.
bool CMXDBAttributeAutoInsertion::IsPointOnEntity(const CMXEntity& entity, const CMXVertex& point) const
{
    switch (entity.GetType()) {
    case MX_ENTITY_LINE: {
        if (!entity.m_mxMBR.ContainsVertex(point))
            return false;
        const CMXVertexList& vertices = static_cast<const CMXLine&>(entity).m_mxVertices;
        // The distance is measured to the line's vertices, not to the segments between them.
        for (int i = 0; i < vertices.m_nCount; ++i)
            if (MXDistance2D(vertices.m_arrVertex[i].x, vertices.m_arrVertex[i].y, point.x, point.y) <=
                double(m_fThreshold))
                return true;
        return false;
    }
    case MX_ENTITY_POLYGON: {
        const auto& polygon = static_cast<const CMXPolygon&>(entity);
        if (!entity.m_mxMBR.ContainsVertex(point) || polygon.GetRingCount() == 0)
            return false;
        // Ring 0 alone is tested; the polygon's other rings play no part.
        return MXPointInRing(polygon.GetRing(0), point.x, point.y) >= 0;
    }
    case MX_ENTITY_SYMBOL:
    case MX_ENTITY_TEXT: {
        const CMXVertex& at = entity.GetType() == MX_ENTITY_SYMBOL
                                  ? static_cast<const CMXSymbolEntity&>(entity).m_vtInsertion
                                  : static_cast<const CMXText&>(entity).m_vtInsertion;
        return std::fabs(at.x - point.x) < kNearInsertion && std::fabs(at.y - point.y) < kNearInsertion;
    }
    default:
        return false;
    }
}

// Gives the width of the road polygon a line runs in. The first polygon of the road layer that the
// line touches settles the result, and the search ends there. The answer is -1 without a road
// layer or with fewer than two vertices; in all other cases it is at least kMinimumRoadWidth.
double CMXDBAttributeAutoInsertion::ComputeRoadWidth(const CMXLine& line)
{
    CMXUserLayer* roads = m_pVectorEngine ? m_pVectorEngine->FindUserLayerByName(m_strRoadUserLayer.c_str()) : nullptr;
    if (!roads || line.m_mxVertices.m_nCount < 2)
        return -1.0;
    for (const CMXSystemLayer* layer : roads->m_mxSystemLayerList)
        for (const CMXEntity* entity : layer->m_mxEntityList) {
            if (entity->GetType() != MX_ENTITY_POLYGON)
                continue;
            const auto& polygon = static_cast<const CMXPolygon&>(*entity);
            if (!LineTouchesPolygon(line, polygon))
                continue;
            const double dWidth = MeasureWidthAcross(line, polygon);
            // A measured 6.4 is returned as it is, while 1.8 or the -1 of a failed measurement
            // becomes 2.5.
            return dWidth > kMinimumRoadWidth ? dWidth : kMinimumRoadWidth;
        }
    return kMinimumRoadWidth;
}

// Tells whether a line crosses the border of the polygon's ring 0 or lies inside it. Each segment
// is tried against each edge, so the work grows with the product of the two vertex counts.
bool CMXDBAttributeAutoInsertion::LineTouchesPolygon(const CMXLine& line, const CMXPolygon& polygon) const
{
    const CMXVertexList* ring = polygon.GetRing(0);
    const CMXVertexList& v = line.m_mxVertices;
    if (!ring || v.m_nCount == 0)
        return false;
    for (int i = 1; i < v.m_nCount; ++i)
        for (int j = 1; j < ring->m_nCount; ++j)
            if (MXSegmentsIntersectV(v.m_arrVertex[i - 1], v.m_arrVertex[i], ring->m_arrVertex[j - 1],
                                     ring->m_arrVertex[j]) != -1)
                return true;
    // Nothing crossed the ring, so a line inside it has both of its ends inside.
    return MXPointInRingV(ring, v.m_arrVertex[0]) == 1 && MXPointInRingV(ring, v.m_arrVertex[v.m_nCount - 1]) == 1;
}

// Lays a probe at right angles through the middle of the line's central segment and measures
// between the two places where it crosses the ring. It gives -1 when the segment has no length,
// when the probe misses the polygon, or when the count of crossings is not two.
double CMXDBAttributeAutoInsertion::MeasureWidthAcross(const CMXLine& line, const CMXPolygon& polygon) const
{
    const CMXVertexList& v = line.m_mxVertices;
    const CMXVertexList* ring = polygon.GetRing(0);
    if (!ring || v.m_nCount < 2)
        return -1.0;
    // With 2 vertices this picks the single segment, with 5 the one from the second to the third
    // vertex.
    const int m = v.m_nCount / 2;
    const CMXVertex a = v.m_arrVertex[m - 1];
    const CMXVertex b = v.m_arrVertex[m];
    CMXVertex r, q;
    if (a.x == b.x && a.y == b.y) {
        return -1.0;
    } else if (a.x == b.x) {
        const double midY = Middle(a.y, b.y);
        r = CMXVertex(b.x - kProbeHalfSpan, midY, 0.0);
        q = CMXVertex(b.x + kProbeHalfSpan, midY, 0.0);
    } else if (a.y == b.y) {
        const double midX = Middle(a.x, b.x);
        r = CMXVertex(midX, b.y - kProbeHalfSpan, 0.0);
        q = CMXVertex(midX, b.y + kProbeHalfSpan, 0.0);
    } else {
        // For a = (0, 0) and b = (4, 2) the slope is 0.5 and the middle (2, 1). The perpendicular
        // is y = -2x + 5, so the probe runs from (-48, 101) to (52, -99). The half span is counted
        // along x here, not along the probe.
        const double s = (b.y - a.y) / (b.x - a.x);
        const double c = b.y - s * b.x;
        const double midX = Middle(a.x, b.x);
        const double midY = s * midX + c;
        const double c2 = midY + midX / s;
        r = CMXVertex(midX - kProbeHalfSpan, -1.0 / s * (midX - kProbeHalfSpan) + c2, 0.0);
        q = CMXVertex(midX + kProbeHalfSpan, -1.0 / s * (midX + kProbeHalfSpan) + c2, 0.0);
    }
    CMXMBR probeBox(r.x, r.y, q.x, q.y);
    if (probeBox.GetRelation(polygon.m_mxMBR) == MX_MBR_DISJOINT)
        return -1.0;
    int nHits = 0;
    int nFirstEdge = -1;
    CMXVertex first, second;
    for (int i = 0; i + 1 < ring->m_nCount; ++i) {
        CMXVertex hit;
        if (MXSegmentIntersectionPointV(&hit, ring->m_arrVertex[i], ring->m_arrVertex[i + 1], r, q) != 1)
            continue;
        if (nFirstEdge < 0) {
            first = hit;
            nFirstEdge = i;
            ++nHits;
            continue;
        }
        // Holds the latest crossing, so it is the far side of the road when the count ends at two.
        second = hit;
        // The probe through the vertex shared by the first edge and the next is one crossing.
        if (i != nFirstEdge + 1)
            ++nHits;
    }
    // Any other count gives no single width, for instance where the probe leaves the polygon and
    // enters it again.
    return nHits == 2 ? MXDistance2D(first.x, first.y, second.x, second.y) : -1.0;
}

// ---- Filling fields ----------------------------------------------------------------------

std::string CMXDBAttributeAutoInsertion::TableOf(const CMXEntity& entity)
{
    // The table has the name of the user layer above the entity's system layer; an entity missing
    // either link gives an empty name.
    const CMXSystemLayer* layer = entity.m_pSystemLayer;
    return layer && layer->m_pUserLayer ? layer->m_pUserLayer->m_pszName : std::string();
}

bool CMXDBAttributeAutoInsertion::HasRecord(const std::string& table, int nId)
{
    // Starts at 0, so a call that leaves it unset reads as no record.
    std::int16_t nFound = 0;
    m_pDBEngine->GetValueByIndex(nFound, table, nId, 0);
    return nFound != 0;
}

// The field name must match exactly here, while InsertRowValues ignores case. A store that gives
// no names has no field.
bool CMXDBAttributeAutoInsertion::HasField(const std::string& table, const std::string& field)
{
    const std::unique_ptr<MXStringArray> names = m_pDBEngine->GetFieldNames(table);
    return names && std::find(names->begin(), names->end(), field) != names->end();
}

CMXDBAttributeAutoInsertion::CMXDBAttributeAutoInsertion() = default;

CMXDBAttributeAutoInsertion::~CMXDBAttributeAutoInsertion() = default;

// The writer is made at the first use with the engines and undo manager set at that moment, and is
// kept for later calls. m_pDBEngine is dereferenced, so it must be set by then.
CMXAttributeWriter& CMXDBAttributeAutoInsertion::Writer()
{
    if (!m_pWriter)
        m_pWriter = std::make_unique<CMXAttributeWriter>(*m_pDBEngine, m_pDBEngines, m_pUndoManager,
                                                         static_cast<short>(MX_MODE_ATTRIBUTE_INPUT));
    return *m_pWriter;
}

// Writes the given fields of one entity's row and keeps the run's books: one more stored row, or
// one more refused row with a message for the closing box and the same message for the error file.
// Field i takes value i, so both lists must have the same order.
bool CMXDBAttributeAutoInsertion::StoreValues(const std::string& table, int nId, const MXStringArray& fields,
                                              const MXStringArray& values)
{
    MXValueMisfit misfit;
    CMXAttributeWriter& writer = Writer();
    if (writer.WriteFields(table, nId, fields, values, misfit)) {
        ++m_nStored;
        return true;
    }
    std::string message;
    // The most precise reason goes first: a value that does not fit its field, then a field the
    // table lacks, then a general message.
    if (misfit)
        message = MXMisfitMessage(table, misfit);
    else if (!writer.GetMissingField().empty())
        message = "테이블 '" + table + "'에 필드 '" + writer.GetMissingField() + "'이(가) 없습니다.";
    else
        message = "레이어 '" + table + "'의 속성을 저장하지 못했습니다.";
    ++m_nRefused;
    m_refusals.push_back("Entity ID = " + std::to_string(nId) + " : " + message);
    m_log.push_back(OneLine(m_refusals.back()));
    return false;
}

// Has to come before the first row of a run; otherwise FinishRun would report the counts and
// refusals of the run before as well.
void CMXDBAttributeAutoInsertion::StartRun()
{
    m_log.clear();
    m_refusals.clear();
    m_nStored = 0;
    m_nRefused = 0;
}

// The form for a single field: the type set in m_nInsertType goes back into its text, which
// InsertRowValues parses again. It neither starts nor finishes a run, so its counts add to what is
// there.
void CMXDBAttributeAutoInsertion::InsertFieldValues(const std::string& value, const std::string& field,
                                                    CMXSystemLayer* layer)
{
    if (m_nInsertType == MX_INSERT_NONE)
        return;
    InsertRowValues(layer, {{field, MX_INSERT_TYPE_TEXTS[m_nInsertType], value}});
}

// Works in two passes. The first turns the inserts into sources, checking the table, fields and
// layers and building a grid for each layer that values come from; the second walks the entities,
// collects one value per source and hands the row to StoreValues. Refusals of a whole layer come
// in the first pass, before a transaction is open or any row is written.
void CMXDBAttributeAutoInsertion::InsertRowValues(CMXSystemLayer* layer, const std::vector<MXFieldInsert>& inserts)
{
    if (!m_pDBEngine || !m_pVectorEngine || !layer)
        return;
    const std::string table = layer->m_pUserLayer ? layer->m_pUserLayer->m_pszName : std::string();
    // A table or field the store does not have takes no row of any entity of the layer
    // (a row is written whole or not at all): one refusal names it for them all.
    const auto refuseLayer = [&](const std::string& logLine, const std::string& why) {
        const int nEntities = layer->m_mxEntityList.GetCount();
        // All entities of the layer count as refused, though the list gets a single message, so
        // m_nRefused may be larger than the number of refusals.
        m_nRefused += nEntities;
        m_refusals.push_back(why + " 레이어 '" + layer->m_pszName + "'의 객체 " + std::to_string(nEntities) +
                             "개의 속성을 입력하지 않았습니다.");
        m_log.push_back(logLine);
    };
    // Stores report a missing table as no fields or as -1.
    if (m_pDBEngine->GetFieldCount(table) <= 0) {
        refuseLayer("DB Table Not Found : " + table, "테이블 '" + table + "'이(가) 없습니다.");
        return;
    }
    const std::unique_ptr<MXStringArray> names = m_pDBEngine->GetFieldNames(table);
    // Where each field's value comes from; a later line for the same field replaces an
    // earlier one, as writing them one after the other would.
    struct Source
    {
        std::string field;
        int nType = MX_INSERT_NONE;
        std::string value;
        bool bWidth = false;
        int nSourceType = MX_ENTITY_TEXT;
        InsertionGrid grid;
    };
    std::vector<Source> sources;
    for (const MXFieldInsert& insert : inserts) {
        // An insert with an unknown type text is passed over without an entry in the log.
        const int nType = MXParseInsertType(insert.m_strType);
        if (nType == MX_INSERT_NONE)
            continue;
        const std::string& field = insert.m_strField;
        if (!names || std::none_of(names->begin(), names->end(),
                                   [&field](const std::string& name) { return MXSameTextIgnoringCase(name, field); })) {
            refuseLayer("DB Field Not Found : " + table + " " + field,
                        "테이블 '" + table + "'에 필드 '" + field + "'이(가) 없습니다.");
            return;
        }
        const bool bOther = nType == MX_INSERT_OTHER_TEXT || nType == MX_INSERT_OTHER_SYMBOL;
        CMXSystemLayer* from = bOther ? m_pVectorEngine->FindSystemLayerByName(insert.m_strValue.c_str()) : nullptr;
        // Without the layer the values come from there is no value to write: the field is
        // left as it was, as for an entity without a text on it.
        if (bOther && !from) {
            m_log.push_back("Layer Not found: " + insert.m_strValue);
            // The insert is dropped before the search for an earlier source of the same field, so
            // that earlier source stays in force.
            continue;
        }
        const bool bWidth = nType == MX_INSERT_SELF && insert.m_strValue == "MX_WIDTH";
        if (bWidth && !m_pVectorEngine->FindUserLayerByName(m_strRoadUserLayer.c_str())) {
            m_log.push_back("Road Layer Not found: " + m_strRoadUserLayer);
            continue;
        }
        Source source;
        source.field = field;
        source.nType = nType;
        source.value = insert.m_strValue;
        source.bWidth = bWidth;
        // Has a meaning for the two types that read another layer; fixed and self values do not
        // use it.
        source.nSourceType = nType == MX_INSERT_OTHER_TEXT ? MX_ENTITY_TEXT : MX_ENTITY_SYMBOL;
        // Built once per source rather than once per entity, so that each entity searches a few
        // cells instead of the whole layer.
        if (bOther)
            source.grid = GridOf(*from, source.nSourceType, false);
        const auto same = std::find_if(sources.begin(), sources.end(),
                                       [&](const Source& other) { return MXSameTextIgnoringCase(other.field, field); });
        if (same != sources.end())
            sources.erase(same);
        sources.push_back(std::move(source));
    }
    // With no source left nothing is written, and no entity counts as stored or refused.
    if (sources.empty())
        return;
    // The answer is kept so that the end of the method commits just a transaction that was begun
    // here. With any other answer the rows are still written.
    const bool bTransaction = m_pDBEngine->BeginTrans() == 1;
    MXStringArray fields;
    MXStringArray values;
    for (const CMXEntity* entity : layer->m_mxEntityList) {
        fields.clear();
        values.clear();
        for (const Source& source : sources) {
            std::string result;
            switch (source.nType) {
            case MX_INSERT_SELF:
                // A width that cannot be measured leaves the field as it was.
                if (source.bWidth && entity->GetType() == MX_ENTITY_LINE &&
                    ComputeRoadWidth(static_cast<const CMXLine&>(*entity)) < 0.0) {
                    // The road layer was found before this source was accepted, so what remains
                    // here is a line with fewer than two vertices. The continue belongs to the
                    // loop over the sources: this field is left out and the others still go in.
                    m_log.push_back("Road Width Failed : " + std::to_string(entity->m_nId));
                    continue;
                }
                result = ComputeSelfValue(*entity, source.value);
                break;
            case MX_INSERT_FIXED:
                result = source.value;
                break;
            default: {
                CMXMBR box;
                const CMXEntity* found = nullptr;
                if (SearchBoxOf(*entity, box))
                    found = source.grid.First(
                        box, [&](const CMXEntity&, const CMXVertex& p) { return IsPointOnEntity(*entity, p); });
                // Nothing lies on the entity, so the field is not part of the write and keeps its
                // stored value.
                if (!found)
                    continue;
                if (source.nSourceType == MX_ENTITY_TEXT) {
                    result = static_cast<const CMXText*>(found)->m_pszText;
                } else {
                    // The value taken from a symbol is the name of its definition; a definition
                    // that cannot be found gives an empty value, which is written.
                    const CMXSymbol* symbol = m_pVectorEngine->FindSymbolById(
                        std::uint16_t(static_cast<const CMXSymbolEntity*>(found)->m_nSymbolId));
                    result = symbol ? symbol->m_pszName : std::string();
                }
                break;
            }
            }
            // Applies to values of every kind, fixed and computed ones included: a road's start
            // point "12.00, 5.00" is stored as "12.00,5.00".
            if (m_bRemoveBlanks)
                result = WithoutBlanks(std::move(result));
            fields.push_back(source.field);
            values.push_back(std::move(result));
        }
        // The entity's row takes every value it has, all in one write, or none of them.
        if (!fields.empty())
            StoreValues(table, entity->m_nId, fields, values);
    }
    // Refused rows do not undo the others: the rows that were stored are committed.
    if (bTransaction)
        m_pDBEngine->CommitTrans();
}

// ---- Runs ------------------------------------------------------------------------------------

void CMXDBAttributeAutoInsertion::RunUserDefined(CMXSystemLayer* layer, const std::vector<MXFieldInsert>& fields)
{
    // Runs the inserts for one layer. Either branch below commits the writer once, through
    // FinishRun when rows were refused and directly otherwise; log entries that are not refusals,
    // such as a source layer that was not found, bring up no message here.
    StartRun();
    InsertRowValues(layer, fields);
    // A run that stored every row ends without a word; one that refused rows says so.
    if (m_nRefused > 0 && m_pVectorEngine)
        FinishRun(m_pVectorEngine->m_pszFilePath, nullptr);
    else if (m_pWriter)
        m_pWriter->Commit();
    if (m_pVectorEngine)
        m_pVectorEngine->SetModified();
}

// Runs a whole define table. For rows of the layers L1, L2, L1 the first row fills both fields of
// L1, the second fills L2 and the third is passed over. Without a vector engine it returns at
// once, without calling rowsDone.
void CMXDBAttributeAutoInsertion::RunDefineTable(const std::vector<MXDefineTableRow>& rows,
                                                 const std::function<void(int, int)>& progress,
                                                 const std::function<void()>& rowsDone)
{
    StartRun();
    if (!m_pVectorEngine)
        return;
    // The lines of one layer fill each entity's row together, at the first of them: the
    // row takes all their values in one write or none.
    std::vector<const CMXSystemLayer*> done;
    int nDone = 0;
    for (const MXDefineTableRow& row : rows) {
        // Called for each row, the skipped ones included, so the count reaches the total.
        if (progress)
            progress(++nDone, static_cast<int>(rows.size()));
        CMXSystemLayer* layer = m_pVectorEngine->FindSystemLayerByName(row.m_strLayer.c_str());
        if (!layer) {
            m_log.push_back("Layer not Found : " + row.m_strLayer);
            continue;
        }
        // A row of unknown type does not mark its layer as done, so a later valid row of the same
        // layer still starts the work.
        if (MXParseInsertType(row.m_strType) == MX_INSERT_NONE ||
            std::find(done.begin(), done.end(), layer) != done.end())
            continue;
        done.push_back(layer);
        std::vector<MXFieldInsert> inserts;
        // Searches the whole table and compares the layers found rather than the names written in
        // the rows. Table order is kept, so InsertRowValues lets a later row for the same field
        // win.
        for (const MXDefineTableRow& other : rows)
            if (m_pVectorEngine->FindSystemLayerByName(other.m_strLayer.c_str()) == layer)
                inserts.push_back({other.m_strField, other.m_strType, other.m_strValue});
        InsertRowValues(layer, inserts);
    }
    // Comes before FinishRun, which may open a message box and wait for the operator.
    if (rowsDone)
        rowsDone();
    FinishRun(m_pVectorEngine->m_pszFilePath, MSG_DONE);
}

// Ends a run: commits the writer, writes the log to the error file unless told not to, and then
// shows one box. The done message needs a run without refusals; log entries such as a layer that
// was not found do not prevent it.
void CMXDBAttributeAutoInsertion::FinishRun(const std::string& errorSourcePath, const char* pszDoneMessage,
                                            bool bErrorFile)
{
    if (m_pWriter)
        m_pWriter->Commit();
    const std::string errorFile = MXErrorFilePath(errorSourcePath);
    if (bErrorFile)
        WriteErrorLog(errorFile);
    if (m_nRefused == 0 && pszDoneMessage) {
        MXMessageBox(pszDoneMessage, std::string(), MXPromptIcon::Information);
    } else if (m_nRefused > 0) {
        std::string text = MXFillPlaces(MSG_NOT_ALL_STORED, {std::to_string(m_nStored), std::to_string(m_nRefused)});
        // With eight refusals the box lists the first five and then "...".
        for (std::size_t i = 0; i < m_refusals.size() && i < kRefusalsTold; ++i)
            text += "\n" + m_refusals[i];
        if (m_refusals.size() > kRefusalsTold)
            text += "\n...";
        if (bErrorFile)
            text += "\n" + MXFillPlaces(MSG_SEE_ERROR_FILE, {errorFile});
        MXMessageBox(text, std::string(), MXPromptIcon::Warning);
    }
    if (m_pVectorEngine)
        m_pVectorEngine->SetModified();
}

// Writes the log in code page 949, the encoding MXReadDefineTable reads, with one entry per line.
// An empty log is written too, as an empty file. Returns 1 on success; a failure to open or to
// commit shows a message and returns 0.
int CMXDBAttributeAutoInsertion::WriteErrorLog(const std::string& path)
{
    std::string text;
    for (const std::string& line : m_log)
        text += line + "\r\n";
    const std::string bytes = CMXEncoding::ToCp949(text);
    CMXReplacingFile file;
    if (path.empty() || !file.Open(path)) {
        MXMessageBox(MSG_CANNOT_CREATE);
        return 0;
    }
    file.Writer().WriteBytes(bytes.data(), bytes.size());
    if (!file.Commit()) {
        MXMessageBox(MSG_CANNOT_CREATE);
        return 0;
    }
    return 1;
}

// Fills the tables of all user layers from a workbook. A user layer takes part when the store has
// a table of its name, the workbook a sheet for it and the layer a system layer with its labels.
// The return value 1 means that the run went through, even if rows were refused.
int CMXDBAttributeAutoInsertion::RunExcel(const std::string& workbookPath)
{
    StartRun();
    if (!m_pVectorEngine || !m_pDBEngine)
        return 0;
    if (m_workbook.Open(workbookPath) != 1) {
        MXMessageBox(MSG_EXCEL_FAILED);
        m_pVectorEngine->SetModified();
        return 0;
    }
    const bool bTransaction = m_pDBEngine->BeginTrans() == 1;
    for (CMXUserLayer* group : m_pVectorEngine->m_mxUserLayerList) {
        const std::string& name = group->m_pszName;
        // A user layer without a table is passed over without a log entry.
        if (m_pDBEngine->GetFieldCount(name) <= 0)
            continue;
        // For a user layer ROAD the sheet is "ROAD$" and the label layer "ROAD_A".
        const std::string sheet = name + "$";
        if (m_workbook.GetFieldCount(sheet) < 1) {
            m_log.push_back(name + " Sheet Not Found!");
            continue;
        }
        const std::string labelName = name + "_A";
        CMXSystemLayer* labelLayer = group->FindSystemLayerByName(labelName.c_str());
        if (!labelLayer) {
            m_log.push_back(labelName + " System Layer Not Found!");
            continue;
        }
        InsertFromExcelLayer(*group, name, sheet, labelLayer);
    }
    if (bTransaction)
        m_pDBEngine->CommitTrans();
    // The error file goes beside the workbook here, not beside the drawing.
    FinishRun(workbookPath, MSG_DONE);
    return 1;
}

// Looks for the label text lying on each entity of the user layer and uses it as the id of the
// sheet row to store for that entity. Entities without a label are logged but not counted as
// refused.
void CMXDBAttributeAutoInsertion::InsertFromExcelLayer(CMXUserLayer& userLayer, const std::string& table,
                                                       const std::string& sheet, CMXSystemLayer* labelLayer)
{
    const std::unique_ptr<MXStringArray> names = m_pDBEngine->GetFieldNames(table);
    if (!names || !labelLayer)
        return;
    // Empty texts are taken in as well, so an entity under an empty label is looked up with an
    // empty id instead of being logged as having no label.
    const InsertionGrid labels = GridOf(*labelLayer, MX_ENTITY_TEXT, true);
    for (const CMXSystemLayer* layer : userLayer.m_mxSystemLayerList) {
        if (layer == labelLayer)
            continue;
        for (const CMXEntity* entity : layer->m_mxEntityList) {
            CMXMBR box;
            const CMXEntity* label = nullptr;
            if (SearchBoxOf(*entity, box))
                label = labels.First(box,
                                     [&](const CMXEntity&, const CMXVertex& p) { return IsPointOnEntity(*entity, p); });
            if (!label) {
                m_log.push_back("Label Entity Not Found : " + std::to_string(entity->m_nId));
                continue;
            }
            InsertExcelRecord(table, entity->m_nId, sheet, static_cast<const CMXText*>(label)->m_pszText, *names);
        }
    }
}

// Copies the sheet row with the label as its id into the entity's record. The values come back in
// the order of fieldNames, so one index serves both lists. Returns 1 when the row was stored.
int CMXDBAttributeAutoInsertion::InsertExcelRecord(const std::string& table, int nEntityId, const std::string& sheet,
                                                   const std::string& label, const MXStringArray& fieldNames)
{
    const std::unique_ptr<MXStringArray> values = m_workbook.GetValuesByFieldNames(sheet, label, fieldNames);
    // A label without a row of the sheet leaves its entity's row unwritten: counted so.
    if (!values) {
        m_log.push_back("Get Excel Record Failed! Excel Sheet : " + sheet + " , Excel ID : " + label);
        ++m_nRefused;
        m_refusals.push_back("Entity ID = " + std::to_string(nEntityId) + " : 시트 '" + sheet + "'에 ID가 '" + label +
                             "'인 행이 없습니다.");
        return 0;
    }
    // Every field the sheet has a column for, the first too unless it holds the entity
    // id; the others keep their values. The row takes them all or none.
    MXStringArray fields;
    MXStringArray row;
    // With the fields ID, NAME and WIDTH and ID as the key, copying starts at NAME, so the sheet
    // cannot overwrite the entity id.
    const std::size_t nFirst = m_pDBEngine->HasKeyField(table) ? 1 : 0;
    for (std::size_t i = nFirst; i < fieldNames.size() && i < values->size(); ++i)
        if (m_workbook.HasColumn(sheet, fieldNames[i])) {
            fields.push_back(fieldNames[i]);
            row.push_back((*values)[i]);
        }
    return StoreValues(table, nEntityId, fields, row) ? 1 : 0;
}
