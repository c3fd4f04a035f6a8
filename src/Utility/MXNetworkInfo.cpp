/*
 * Finds which lines of one user layer meet at their ends and marks the neighbours of a clicked
 * line. Build collects the layer's entities, IndexCandidates files both ends of each line under a
 * cell key, and BuildRecord asks CandidatesAt for the lines at each end and stores their ids as
 * text in a new record. The index holds positions in m_arrCandidates, so the two must change
 * together. CMXNetworkDisplay looks a record up by entity id and turns its links into coloured
 * marks.
 */
#include "Utility/MXNetworkInfo.h"

#include "Platform/Prompt.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kNoNetwork = "Network 정보를 가지고 있지 않습니다!";
// Cells twice the tolerance wide: a touching end is in the point's cell or a neighbour.
constexpr double kCellSize = 2 * CMXNetworkInfo::kTolerance;
// Stays below 2^31 (2147483648), so a column or row and its neighbours one step away still fit the
// 32 bits KeyOf gives each.
constexpr double kLargestCell = 2.0e9;

bool CellOf(double dX, double dY, std::int64_t& nColumn, std::int64_t& nRow)
{
    // floor, not truncation, keeps the cells around zero as wide as the rest: 0.05 falls in cell
    // 2, -0.01 in cell -1. The negated test below also turns away NaN.
    const double dColumn = std::floor(dX / kCellSize), dRow = std::floor(dY / kCellSize);
    if (!(std::fabs(dColumn) < kLargestCell && std::fabs(dRow) < kLargestCell))
        return false;
    nColumn = static_cast<std::int64_t>(dColumn);
    nRow = static_cast<std::int64_t>(dRow);
    return true;
}

std::uint64_t KeyOf(std::int64_t nColumn, std::int64_t nRow)
{
    // The row is cut to 32 bits first; widened straight from a negative number, its sign bits
    // would overwrite the column. Column 1, row -1 gives 0x00000001FFFFFFFF.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(nColumn)) << 32) | static_cast<std::uint32_t>(nRow);
}

bool Touches(const CMXVertex& end, double dX, double dY)
{
    return std::fabs(end.x - dX) < CMXNetworkInfo::kTolerance && std::fabs(end.y - dY) < CMXNetworkInfo::kTolerance;
}

const CMXVertexList* VerticesOfLine(const CMXEntity* entity)
{
    // The type is checked before the cast, and a line without vertices counts as none, so callers
    // may read the first and last vertex of a non-null result.
    if (!entity || entity->GetType() != MX_ENTITY_LINE)
        return nullptr;
    const CMXVertexList& vertices = static_cast<const CMXLine*>(entity)->m_mxVertices;
    return vertices.m_nCount > 0 ? &vertices : nullptr;
}

} // namespace

// ---- CMXNetworkRecord --------------------------------------------------------------------------

short CMXNetworkRecord::AddStartLink(const std::string& id)
{
    m_arrStartLinks.push_back(id);
    return 1;
}

short CMXNetworkRecord::AddEndLink(const std::string& id)
{
    m_arrEndLinks.push_back(id);
    return 1;
}

void CMXNetworkRecord::ClearLinks()
{
    m_arrStartLinks.clear();
    m_arrEndLinks.clear();
}

std::unique_ptr<CMXNetworkRecord> MXCreateNetworkRecord(double dStartX, double dStartY, double dEndX, double dEndY,
                                                        const std::string& id)
{
    auto record = std::make_unique<CMXNetworkRecord>();
    record->m_dStartX = dStartX;
    record->m_dStartY = dStartY;
    record->m_dEndX = dEndX;
    record->m_dEndY = dEndY;
    record->m_strId = id;
    return record;
}

// ---- CMXNetworkInfo ----------------------------------------------------------------------------

CMXNetworkInfo::~CMXNetworkInfo()
{
    Clear();
}

void CMXNetworkInfo::Clear()
{
    for (auto& record : m_arrRecords)
        record->ClearLinks();
    m_arrRecords.clear();
    m_byId.clear();
}

CMXNetworkRecord* CMXNetworkInfo::GetRecord(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetRecordCount())
        return nullptr;
    return m_arrRecords[static_cast<std::size_t>(nIndex)].get();
}

CMXNetworkRecord* CMXNetworkInfo::AddRecord(double dStartX, double dStartY, double dEndX, double dEndY,
                                            const std::string& id)
{
    m_arrRecords.push_back(MXCreateNetworkRecord(dStartX, dStartY, dEndX, dEndY, id));
    // emplace leaves an existing entry alone, so a repeated id keeps leading to its first record.
    // The stored index holds because records are only appended here or all cleared.
    m_byId.emplace(id, m_arrRecords.size() - 1);
    return m_arrRecords.back().get();
}

void CMXNetworkInfo::IndexCandidates()
{
    m_endCells.clear();
    for (std::size_t n = 0; n < m_arrCandidates.size(); ++n) {
        const CMXVertexList* vertices = VerticesOfLine(m_arrCandidates[n]);
        if (!vertices)
            continue;
        for (const CMXVertex* end : {&vertices->m_arrVertex[0], &vertices->m_arrVertex[vertices->m_nCount - 1]}) {
            std::int64_t nColumn, nRow;
            if (CellOf(end->x, end->y, nColumn, nRow)) {
                std::vector<int>& cell = m_endCells[KeyOf(nColumn, nRow)];
                // Both ends of a closed or very short line can share a cell. n only rises, so
                // comparing with the last entry is enough to avoid a repeat.
                if (cell.empty() || cell.back() != static_cast<int>(n))
                    cell.push_back(static_cast<int>(n));
            }
        }
    }
    m_bIndexed = true;
}

void CMXNetworkInfo::CandidatesAt(double dX, double dY, std::vector<int>& out) const
{
    out.clear();
    std::int64_t nColumn, nRow;
    if (!CellOf(dX, dY, nColumn, nRow))
        return;
    // 0.019 lies in cell 0 and 0.021 in cell 1, yet they touch; the point's own cell alone would
    // miss that. Cells only narrow the search, Touches decides.
    for (std::int64_t c = nColumn - 1; c <= nColumn + 1; ++c)
        for (std::int64_t r = nRow - 1; r <= nRow + 1; ++r) {
            const auto it = m_endCells.find(KeyOf(c, r));
            if (it == m_endCells.end())
                continue;
            for (int n : it->second) {
                // Not null as long as the line is unchanged since indexing, because
                // IndexCandidates enters only lines that have vertices.
                const CMXVertexList* vertices = VerticesOfLine(m_arrCandidates[static_cast<std::size_t>(n)]);
                if (Touches(vertices->m_arrVertex[0], dX, dY) ||
                    Touches(vertices->m_arrVertex[vertices->m_nCount - 1], dX, dY))
                    out.push_back(n);
            }
        }
    // A line with both ends near the point may come up from two cells. Sorting brings the repeats
    // together for unique and restores candidate order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

short CMXNetworkInfo::BuildRecord(const CMXVertex& start, const CMXVertex& end, const std::string& id)
{
    if (!m_bIndexed)
        IndexCandidates();
    CMXNetworkRecord* record = AddRecord(start.x, start.y, end.x, end.y, id);
    const long nOwnId = std::strtol(id.c_str(), nullptr, 10);
    std::vector<int> touching;
    CandidatesAt(start.x, start.y, touching);
    // During Build the line itself is a candidate and touches its own ends, so its id is left out;
    // a closed line does not link to itself.
    for (int n : touching)
        if (m_arrCandidates[static_cast<std::size_t>(n)]->m_nId != nOwnId)
            record->AddStartLink(std::to_string(m_arrCandidates[static_cast<std::size_t>(n)]->m_nId));
    CandidatesAt(end.x, end.y, touching);
    for (int n : touching)
        if (m_arrCandidates[static_cast<std::size_t>(n)]->m_nId != nOwnId)
            record->AddEndLink(std::to_string(m_arrCandidates[static_cast<std::size_t>(n)]->m_nId));
    return 1;
}

short CMXNetworkInfo::Build(const std::string& chosenText)
{
    // "Pipe ( water )" gives "Pipe" once the blanks are cut. Without a "(" substr returns the
    // whole text, which the next test empties, so no layer is looked up.
    std::string name = chosenText.substr(0, chosenText.find('('));
    if (chosenText.find('(') == std::string::npos)
        name.clear();
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    m_strLayerName = name;
    m_arrCandidates.clear();
    // The old cells hold positions in the list just emptied; with the flag down, BuildRecord
    // indexes again even after the early return below.
    m_bIndexed = false;
    CMXUserLayer* group = m_pUserLayerList && !name.empty() ? m_pUserLayerList->FindByName(name.c_str()) : nullptr;
    if (!group)
        return 0;
    for (const CMXSystemLayer* layer : group->m_mxSystemLayerList) {
        if (!layer)
            continue;
        for (CMXEntity* entity : layer->m_mxEntityList) {
            // Ends only this system layer; the next one is still read.
            if (!entity)
                break;
            if (entity->GetType() != MX_ENTITY_SYMBOL)
                m_arrCandidates.push_back(entity);
        }
    }
    IndexCandidates();
    for (const CMXEntity* entity : m_arrCandidates) {
        const CMXVertexList* vertices = VerticesOfLine(entity);
        if (!vertices)
            continue;
        const CMXVertex& first = vertices->m_arrVertex[0];
        const CMXVertex& last = vertices->m_arrVertex[vertices->m_nCount - 1];
        BuildRecord(CMXVertex(first.x, first.y, 0.0), CMXVertex(last.x, last.y, 0.0), std::to_string(entity->m_nId));
    }
    return 0;
}

CMXNetworkRecord* CMXNetworkInfo::FindRecordById(const std::string& id) const
{
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : m_arrRecords[it->second].get();
}

CMXNetworkRecord* CMXNetworkInfo::FindRecordByEndPoint(double dX, double dY, int& which) const
{
    // Each record's start is tested before its end, in build order: if record 0 ends where record
    // 1 starts, record 0 comes back with which = 2. On null, which is left as it was.
    for (const auto& record : m_arrRecords)
        if (Touches(CMXVertex(record->m_dStartX, record->m_dStartY, 0.0), dX, dY)) {
            which = 1;
            return record.get();
        } else if (Touches(CMXVertex(record->m_dEndX, record->m_dEndY, 0.0), dX, dY)) {
            which = 2;
            return record.get();
        }
    return nullptr;
}

// ---- CMXNetworkDisplay -------------------------------------------------------------------------

void CMXNetworkDisplay::Attach(CMXVectorEngine* pDataSet, CMXNetworkInfo* pNetworkInfo, CMXSelect* pSelect)
{
    m_pDataSet = pDataSet;
    m_pNetworkInfo = pNetworkInfo;
    m_pSelect = pSelect;
}

bool CMXNetworkDisplay::Highlight(const CMXCursorList& selected, int)
{
    const CMXEntity* clicked = selected.GetCount() > 0 ? *selected.begin() : nullptr;
    const CMXNetworkRecord* record =
        clicked && m_pNetworkInfo ? m_pNetworkInfo->FindRecordById(std::to_string(clicked->m_nId)) : nullptr;
    if (!record) {
        MXMessageBox(kNoNetwork);
        return false;
    }
    auto mark = [this](const std::vector<std::string>& links, std::uint32_t crColor) {
        for (const std::string& link : links) {
            const int nId = static_cast<int>(std::strtol(link.c_str(), nullptr, 10));
            // The network outlives its build, so an id may no longer have an entity; such a link
            // gets no mark.
            if (m_pDataSet && m_pDataSet->FindEntityById(nId))
                m_arrMarks.push_back(Mark{nId, crColor});
        }
    };
    // A line touching both ends gets two marks, the start colour first.
    mark(record->m_arrStartLinks, kStartColor);
    mark(record->m_arrEndLinks, kEndColor);
    return true;
}

void CMXNetworkDisplay::Reset()
{
    m_arrMarks.clear();
}
