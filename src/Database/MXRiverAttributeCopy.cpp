// The river attribute copies of the attribute auto insertion: names from the centre
// lines into the river polygons around them, and name, alias and river code into the
// flow lines that match a centre line end to end.
#include "Database/MXAttributeAutoInsertion.h"

#include "Database/MXAttributeUndo.h"
#include "Database/MXDBEngine.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdio>

namespace {

// Names of the layers and of the one table this code works on. The polygons and flow lines are
// found as user layers, the centre lines as a system layer.
constexpr char kRiverPolygons[] = "E001";
constexpr char kMoreRiverPolygons[] = "E003";
constexpr char kFlowLines[] = "E010";
constexpr char kCentreLines[] = "2115";
// ChooseNameSource reads names from this table, and both copies first require its name field. The
// copied values themselves come from the table TableOf gives for the centre line.
constexpr char kCentreLineTable[] = "E002";
constexpr char kNameField[] = "이름";
// Each of these is read from the centre line's table and written to the flow line's table under
// the same field name.
constexpr const char* kFlowFields[] = {"이름", "별칭", "하천코드"};

constexpr char MSG_LAYERS_MISSING[] = "대상이나 원본 레이어가 존재 하지 않습니다";
constexpr char MSG_NOT_POLYGON[] = "하천 경계가 폴리곤이 아닙니다";
constexpr char MSG_NAMES_DONE[] = "속성 복사 완료";
constexpr char MSG_FLOW_DONE[] = "흐름 속성 복사 완료";
constexpr char MSG_NO_FIELD[] = "DB에 필드 명이 존재 하지 않습니다.";
constexpr char MSG_NO_RECORD[] = "DB RECORD가 존재 하지 않습니다.";

std::string Prefix(int nId)
{
    return "Entity ID = " + std::to_string(nId);
}

// Gives the text that RoundedPoint compares, so equality means equal after rounding and not within
// a distance: 1.234561 and 1.234564 both give "1.23456", while 1.234566 gives "1.23457".
std::string Coordinate(double d)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5f", d);
    return buffer;
}

// Points compared as their coordinates rounded to five decimals.
struct RoundedPoint
{
    std::string x;
    std::string y;
    explicit RoundedPoint(const CMXVertex& v) : x(Coordinate(v.x)), y(Coordinate(v.y)) {}
    bool Equals(const RoundedPoint& other) const { return x == other.x && y == other.y; }
    // Not the opposite of Equals, since both coordinates must differ: (1, 2) and (1, 3) are
    // neither equal nor apart.
    bool Apart(const RoundedPoint& other) const { return x != other.x && y != other.y; }
};

// First, second, second-to-last and last vertex of a line of at least two vertices.
struct LineEnds
{
    RoundedPoint s, s1, e1, e;
    // Reads vertex 1 and the last but one without a check, so callers test the count first. With
    // exactly two vertices s1 is the same point as e, and e1 the same as s.
    explicit LineEnds(const CMXVertexList& v)
        : s(v.m_arrVertex[0]), s1(v.m_arrVertex[1]), e1(v.m_arrVertex[v.m_nCount - 2]), e(v.m_arrVertex[v.m_nCount - 1])
    {}
};

// The first two cases accept lines that share both ends, in the same or the opposite direction.
// The other four accept one shared end when the far ends are apart and the vertex next to the
// shared end also coincides, so both lines run along the same segment there. A flow (0,0) (1,1)
// (5,5) matches a centre line (0,0) (1,1) (7,8), but not one ending at (5,8), because the equal x
// means the ends are not apart.
bool FlowMatches(const LineEnds& f, const LineEnds& c)
{
    return (f.s.Equals(c.s) && f.e.Equals(c.e)) || (f.s.Equals(c.e) && f.e.Equals(c.s)) ||
           (f.s.Equals(c.s) && f.e.Apart(c.e) && f.s1.Equals(c.s1)) ||
           (f.s.Equals(c.e) && f.e.Apart(c.s) && f.s1.Equals(c.e1)) ||
           (f.s.Apart(c.s) && f.e.Equals(c.e) && f.e1.Equals(c.e1)) ||
           (f.e.Equals(c.s) && f.s.Apart(c.e) && f.e1.Equals(c.s1));
}

} // namespace

// Walks the polygons of both groups and leaves the choice of a centre line for each to
// CopyRiverName. Entities that are no polygons are only logged.
void CMXDBAttributeAutoInsertion::OnCopyRiverNames()
{
    StartRun();
    if (!m_pVectorEngine || !m_pDBEngine)
        return;
    CMXSystemLayer* centreLines = m_pVectorEngine->FindSystemLayerByName(kCentreLines);
    for (const char* pszGroup : {kRiverPolygons, kMoreRiverPolygons}) {
        CMXUserLayer* group = m_pVectorEngine->FindUserLayerByName(pszGroup);
        // Tested for each group in turn, so the second can be missing after the first has already
        // been copied. The run then ends here without FinishRun.
        if (!group || !centreLines) {
            // What the first group took is still one step of the history.
            if (m_pWriter)
                m_pWriter->Commit();
            MXMessageBox(MSG_LAYERS_MISSING, std::string(), MXPromptIcon::Information);
            return;
        }
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList) {
                if (entity->GetType() == MX_ENTITY_POLYGON)
                    CopyRiverName(static_cast<const CMXPolygon&>(*entity), *centreLines);
                else
                    m_log.push_back(Prefix(entity->m_nId) + " " + MSG_NOT_POLYGON);
            }
    }
    FinishRun(m_pVectorEngine->m_pszFilePath, MSG_NAMES_DONE);
}

// Collects the centre lines that have a vertex inside the outer ring, and lets their number
// decide: one is copied, three or four go through ChooseNameSource, any other number is only
// logged.
void CMXDBAttributeAutoInsertion::CopyRiverName(const CMXPolygon& polygon, CMXSystemLayer& centreLines)
{
    // Without a ring the candidate list stays empty and the polygon is logged like one that holds
    // no centre line.
    const CMXVertexList* ring = polygon.GetRing(0);
    std::vector<const CMXEntity*> candidates;
    // The tests run from cheap to costly: type, then bounding boxes, then the vertices against the
    // ring. The type test must also come before the cast to a line. Candidates keep the order of
    // the layer, which ChooseNameSource relies on.
    if (ring)
        for (const CMXEntity* entity : centreLines.m_mxEntityList)
            if (entity->GetType() == MX_ENTITY_LINE &&
                entity->m_mxMBR.GetRelation(polygon.m_mxMBR) != MX_MBR_DISJOINT &&
                MXAnyVertexInsideRing(ring, static_cast<const CMXLine*>(entity)->m_mxVertices) == 1)
                candidates.push_back(entity);
    const std::string prefix = Prefix(polygon.m_nId);
    const std::size_t n = candidates.size();
    if (n == 0) {
        m_log.push_back(prefix + " E002를 포함 하고 있지 않다");
    } else if (n == 1) {
        CopyNameField(polygon, *candidates[0]);
    } else if (n == 2) {
        // Two candidates give no majority, so the polygon is logged for handling by hand and
        // nothing is copied.
        m_log.push_back(prefix + " 수작업 목록 입니다.");
    } else if (n <= 4) {
        if (const CMXEntity* source = ChooseNameSource(candidates, polygon))
            CopyNameField(polygon, *source);
        else
            m_log.push_back(prefix + " 복사할 엔티티가 존재 하지 않습니다.");
    } else if (n <= 7) {
        // Indexed by n - 5, which the branch keeps within 0 to 2: six candidates take entry 1.
        static const char* const kCounts[] = {"다섯개", "여섯개", "일곱개"};
        m_log.push_back(prefix + "포함 하는 엔티티 " + std::to_string(n));
        m_log.push_back(prefix + " " + kCounts[n - 5] + " 인접은 아직 처리되지 않았음");
    } else {
        m_log.push_back(prefix + " 일곱개 이상 인접은 아직 처리되지 않았음");
    }
}

// Returns the centre line whose name is to be copied, or null when there is no clear choice; the
// caller logs the null. Four candidates are settled by the polygon's group alone: in E003 the
// first in layer order wins, elsewhere none does. Three candidates are settled by a name that at
// least two of them share.
const CMXEntity* CMXDBAttributeAutoInsertion::ChooseNameSource(const std::vector<const CMXEntity*>& candidates,
                                                               const CMXPolygon& polygon)
{
    if (candidates.size() == 4) {
        const CMXSystemLayer* layer = polygon.m_pSystemLayer;
        const bool bE003 = layer && layer->m_pUserLayer && layer->m_pUserLayer->m_pszName == kMoreRiverPolygons;
        return bE003 ? candidates[0] : nullptr;
    }
    if (candidates.size() != 3)
        return nullptr;
    // The names read here only pick a candidate. CopyNameField reads the value again from that
    // line's own table and tests there whether it was found.
    std::string names[3];
    for (int i = 0; i < 3; ++i) {
        std::int16_t nFound = 0;
        names[i] = m_pDBEngine->GetValueByName(nFound, kCentreLineTable, candidates[std::size_t(i)]->m_nId, kNameField);
    }
    // Lines of a pair carry the same name, so the earlier one will do: A, B, A gives the first
    // candidate and B, A, A the second. Three different names are logged here and once more by the
    // caller.
    if (names[0] == names[1] || names[0] == names[2])
        return candidates[0];
    if (names[1] == names[2])
        return candidates[1];
    m_log.push_back(Prefix(polygon.m_nId) + " 같은게 없다.-0-");
    return nullptr;
}

// Checks the fields, then the polygon's record, then the centre line's record, and stores only
// when all are there. Each failure logs one line and leaves the row alone.
void CMXDBAttributeAutoInsertion::CopyNameField(const CMXPolygon& polygon, const CMXEntity& centreLine)
{
    const std::string prefix = Prefix(polygon.m_nId);
    const std::string source = TableOf(centreLine);
    const std::string target = TableOf(polygon);
    if (!HasField(kCentreLineTable, kNameField) || !HasField(source, kNameField) || !HasField(target, kNameField)) {
        m_log.push_back(prefix + " " + MSG_NO_FIELD + " (" + kNameField + ")");
        return;
    }
    if (!HasRecord(target, polygon.m_nId)) {
        m_log.push_back(prefix + MSG_NO_RECORD);
        return;
    }
    std::int16_t nFound = 0;
    const std::string value = m_pDBEngine->GetValueByName(nFound, source, centreLine.m_nId, kNameField);
    // The found mark, not the text, tells a missing record: an empty name that was found is still
    // stored and replaces the polygon's name.
    if (nFound == 0) {
        m_log.push_back(prefix + " " + MSG_NO_RECORD + " (" + std::to_string(centreLine.m_nId) + ")");
        return;
    }
    StoreValues(target, polygon.m_nId, {kNameField}, {value});
}

// Tries each line of the flow group against all centre lines. Entities of another type are passed
// over without a log entry.
void CMXDBAttributeAutoInsertion::OnCopyFlow()
{
    StartRun();
    if (!m_pVectorEngine || !m_pDBEngine)
        return;
    CMXUserLayer* flows = m_pVectorEngine->FindUserLayerByName(kFlowLines);
    CMXSystemLayer* centreLines = m_pVectorEngine->FindSystemLayerByName(kCentreLines);
    // No copy has run yet at this point, so unlike in OnCopyRiverNames there is nothing to commit
    // before leaving.
    if (!flows || !centreLines) {
        MXMessageBox(MSG_LAYERS_MISSING, std::string(), MXPromptIcon::Information);
        return;
    }
    for (const CMXSystemLayer* layer : flows->m_mxSystemLayerList)
        for (const CMXEntity* entity : layer->m_mxEntityList)
            if (entity->GetType() == MX_ENTITY_LINE)
                MatchFlowLine(static_cast<const CMXLine&>(*entity), *centreLines);
    FinishRun(m_pVectorEngine->m_pszFilePath, MSG_FLOW_DONE);
}

// Copies only when exactly one centre line matches. None, two, or more each get their own log
// text, and the row stays as it was.
void CMXDBAttributeAutoInsertion::MatchFlowLine(const CMXLine& flowLine, CMXSystemLayer& centreLines)
{
    const std::string prefix = Prefix(flowLine.m_nId);
    // Must come before LineEnds is built, which needs two vertices.
    if (flowLine.m_mxVertices.m_nCount < 2) {
        m_log.push_back(prefix + "일치하는 데이터 없음");
        return;
    }
    const LineEnds flow(flowLine.m_mxVertices);
    std::vector<const CMXEntity*> candidates;
    for (const CMXEntity* entity : centreLines.m_mxEntityList) {
        if (entity->GetType() != MX_ENTITY_LINE)
            continue;
        const CMXVertexList& vertices = static_cast<const CMXLine*>(entity)->m_mxVertices;
        // The count is tested first, so that LineEnds is never built from a centre line that is
        // too short.
        if (vertices.m_nCount >= 2 && FlowMatches(flow, LineEnds(vertices)))
            candidates.push_back(entity);
    }
    if (candidates.empty())
        m_log.push_back(prefix + "일치하는 데이터 없음");
    else if (candidates.size() == 1)
        CopyFlowFields(flowLine, *candidates[0]);
    else if (candidates.size() == 2)
        m_log.push_back(prefix + " 하천 중심선과 흐름 데이터가 맞지 않아 처리 하지 못함");
    else
        m_log.push_back(prefix + "default");
}

// Gathers the values that can be copied and stores them in one call. A field that cannot be copied
// does not stop the others.
void CMXDBAttributeAutoInsertion::CopyFlowFields(const CMXLine& flowLine, const CMXEntity& centreLine)
{
    const std::string prefix = Prefix(flowLine.m_nId);
    const std::string source = TableOf(centreLine);
    const std::string target = TableOf(flowLine);
    // Stops the whole copy when the centre line table lacks its name field, even if the alias or
    // river code could be copied.
    if (!HasField(kCentreLineTable, kNameField)) {
        m_log.push_back(prefix + " " + MSG_NO_FIELD + " (" + kNameField + ")");
        return;
    }
    if (!HasRecord(target, flowLine.m_nId)) {
        m_log.push_back(prefix + MSG_NO_RECORD);
        return;
    }
    // The fields go into the row together: all of them or, when one does not fit, none,
    // so that a row never mixes two rivers.
    MXStringArray fields;
    MXStringArray values;
    for (const char* pszField : kFlowFields) {
        // A field missing on either side is reported and left alone.
        if (!HasField(source, pszField) || !HasField(target, pszField)) {
            m_log.push_back(prefix + " " + MSG_NO_FIELD + " (" + pszField + ")");
            continue;
        }
        std::int16_t nFound = 0;
        const std::string value = m_pDBEngine->GetValueByName(nFound, source, centreLine.m_nId, pszField);
        // Name and value are added together, so entry i of one list belongs to entry i of the
        // other. A value not found is left out without a log entry.
        if (nFound != 0) {
            fields.push_back(pszField);
            values.push_back(value);
        }
    }
    if (!fields.empty())
        StoreValues(target, flowLine.m_nId, fields, values);
}
