// The river network of a sheet: river lines of equal attributes form chains that must
// run one way and may meet other chains only end to end at a connection point; every
// connection point must join river lines of different attributes at their ends.
#include "GeoProcess/MXGeometry.h"
#include "QA/QA20Main.h"
#include "QA/QAChain.h"
#include "QA/QAEntityIndex.h"
#include "QA/QAErrorCode.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXUserLayer.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace {

using Place = std::tuple<double, double, double>;

// Builds an exact, sortable key from the coordinates for the sets of reported places. No tolerance
// applies and z counts too, so places that differ in the last digit of one coordinate are two
// keys.
Place PlaceOf(const CMXVertex& v)
{
    return {v.x, v.y, v.z};
}

// The cast is unchecked, so callers must have established that the type is MX_ENTITY_LINE.
const CMXVertexList& VerticesOf(const CMXEntity* line)
{
    return static_cast<const CMXLine*>(line)->m_mxVertices;
}

// The type test has to stay first, because VerticesOf may only be applied to a line.
bool IsLineWithVertices(const CMXEntity* entity)
{
    return entity->GetType() == MX_ENTITY_LINE && VerticesOf(entity).m_nCount > 0;
}

// Exactly on the segment's straight line, within its box (borders included).
bool LiesOnSegment(const CMXVertex& p, const CMXVertex& a, const CMXVertex& b)
{
    // The box test rejects points on the extended line beyond either end, which the product below
    // would accept: for a (0,0) and b (4,2), the point (6,3) is collinear but outside the box.
    if (p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x) || p.y < std::min(a.y, b.y) || p.y > std::max(a.y, b.y))
        return false;
    // The cross product is compared with zero without tolerance. For a (0,0) and b (4,2), p (2,1)
    // gives 4*1 - 2*2 = 0 and lies on the segment, while (2,1.1) gives about 0.4 and does not.
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) == 0.0;
}

} // namespace

// Condenses layer id and non-key values into one string, so that a line finds its chain by a hash
// lookup instead of a comparison with every chain. Layer 7 with the values "Han" and "20" gives
// "7", "han" and "20" joined by the separator. An empty result means that the fields or the record
// were not found; it must not be used as a key.
std::string CQA20Main::AttributeSignature(const CMXEntity* line)
{
    const std::string table = UserLayerName(line);
    const CQAAttributeCache::Strings* fields = m_attributes.FieldNames(table);
    const CQAAttributeCache::Strings* values = m_attributes.RecordValues(table, line->m_nId);
    if (!fields || !values)
        return std::string();
    std::string signature = std::to_string(line->m_nLayerId);
    for (std::size_t i = 0; i < fields->size(); ++i) {
        const std::string& name = (*fields)[i];
        // Key fields identify a single record; including them would keep lines with otherwise
        // equal attributes apart.
        if (MXSameTextIgnoringCase(name, "ID") || MXSameTextIgnoringCase(name, "UFID") ||
            MXSameTextIgnoringCase(name, "UGID"))
            continue;
        // The separator keeps the values "ab", "c" distinct from "a", "bc".
        signature += '\x1f';
        // A record with fewer values than fields reads as empty at the missing places, as in
        // HaveSameAttributes. Only ASCII capitals are folded; other bytes pass unchanged.
        for (char c : i < values->size() ? (*values)[i] : std::string())
            signature += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    return signature;
}

// Works in an order that must be kept: group the lines into chains, connect the links, compare the
// directions of neighbouring links, then look for crossings between chains. The later steps read
// m_pPrev, m_pNext and m_bReverse, which mean nothing before the links are connected.
void CQA20Main::CheckRiverFlow(const QAEntityList& list54, const QAEntityList& list55)
{
    if (list54.size() <= 1)
        return;
    const double dTolerance = JoinTolerance();

    // Chains of lines with equal attributes. Equal attributes are an equivalence, so the
    // first chain whose first line agrees is found by the lines' common signature.
    std::vector<std::unique_ptr<CQAChain>> chains;
    // Holds positions in chains, and only for the first chain created with each signature.
    std::unordered_map<std::string, std::size_t> chainOfSignature;
    for (CMXEntity* line : list54) {
        if (!IsLineWithVertices(line))
            continue;
        const std::string signature = AttributeSignature(line);
        // Lines without a signature (no record) agree with no line.
        CQAChain* chain = nullptr;
        if (const auto it = chainOfSignature.find(signature); !signature.empty() && it != chainOfSignature.end()) {
            chain = chains[it->second].get();
            // The signature only proposes a chain; this comparison decides. It also refuses two
            // lines with the same m_nId, and then all chains are tried in order of creation before
            // a new one is opened.
            if (!HaveSameAttributes(line->m_pSystemLayer, line, chain->GetLinks().front()->m_pLine, &m_attributes)) {
                chain = nullptr;
                for (const auto& existing : chains)
                    if (HaveSameAttributes(line->m_pSystemLayer, line, existing->GetLinks().front()->m_pLine,
                                           &m_attributes)) {
                        chain = existing.get();
                        break;
                    }
            }
        }
        if (!chain) {
            chains.push_back(std::make_unique<CQAChain>());
            chain = chains.back().get();
            // emplace leaves an existing entry alone, so a later chain with the same signature
            // does not displace the first.
            if (!signature.empty())
                chainOfSignature.emplace(signature, chains.size() - 1);
        }
        // The chain takes ownership of the link, whose m_pLine still refers to the caller's
        // entity.
        chain->Add(std::make_unique<CQAChainLink>(static_cast<const CMXLine*>(line)), dTolerance);
    }

    // Connecting starts only when every line is in its chain, so no link is matched against a
    // half-filled one. Links already flagged as connected are skipped.
    for (const auto& chain : chains)
        for (const auto& link : chain->GetLinks())
            if (!link->m_bConnect) {
                const CMXVertex* meet = nullptr;
                chain->Connect(link.get(), &meet);
            }

    for (const auto& chain : chains)
        for (const auto& link : chain->GetLinks()) {
            // Only reversed links are examined, each against both neighbours, so a change of
            // direction is found once, from its reversed side. With links forward, reversed,
            // reversed, only the first joint is reported, once for each of its two lines.
            const CQAChainLink* f = link.get();
            if (!f->m_bReverse)
                continue;
            if (const CQAChainLink* p = f->m_pPrev; p && !p->m_bReverse) {
                AddErrorAt(QA_ERR_RIVER_FLOW_MISS, p->m_pLine, p->GetEndPoint());
                AddErrorAt(QA_ERR_RIVER_FLOW_MISS, f->m_pLine, f->GetStartPoint());
            }
            if (const CQAChainLink* n = f->m_pNext; n && !n->m_bReverse) {
                AddErrorAt(QA_ERR_RIVER_FLOW_MISS, n->m_pLine, n->GetStartPoint());
                AddErrorAt(QA_ERR_RIVER_FLOW_MISS, f->m_pLine, f->GetEndPoint());
            }
        }

    FindChainCrossings(chains, list55);
}

// Intersects the segments of links from different chains. A crossing must lie near an end of both
// links, and then a connection point must stand there. The chains have to be connected already,
// since the links are reached from the head through m_pNext.
void CQA20Main::FindChainCrossings(const std::vector<std::unique_ptr<CQAChain>>& chains, const QAEntityList& list55)
{
    const double dTolerance = JoinTolerance();
    // The links of each chain from its head along the next links.
    struct Walked
    {
        std::size_t nChain;
        std::size_t nPosition;
        const CQAChainLink* link;
    };
    // walked and lines are filled in step, so a candidate number from the index is valid in both.
    std::vector<Walked> walked;
    QAEntityList lines;
    for (std::size_t c = 0; c < chains.size(); ++c) {
        std::size_t nPosition = 0;
        const std::size_t nLinks = chains[c]->GetLinks().size();
        // The bound on nPosition ends the walk when the links form a ring: with three links it
        // stops after the third instead of returning to the head.
        for (const CQAChainLink* link = chains[c]->GetHead(); link && nPosition < nLinks; link = link->m_pNext) {
            walked.push_back({c, nPosition++, link});
            lines.push_back(const_cast<CMXLine*>(link->m_pLine));
        }
    }
    // The pairs of links of different chains that may meet, in the order of a walk over
    // the first chain, the second chain, the first chain's links and the second's.
    const CQAEntityIndex index(lines);
    // The first four numbers give the sort order and the last two are positions in walked. Sorting
    // makes the order of the errors independent of the order in which the index returns
    // candidates.
    std::vector<std::tuple<std::size_t, std::size_t, std::size_t, std::size_t, std::size_t, std::size_t>> pairs;
    std::vector<int> candidates;
    for (std::size_t i = 0; i < walked.size(); ++i) {
        index.Query(lines[i]->m_mxMBR, candidates);
        for (int j : candidates) {
            const Walked& f = walked[i];
            const Walked& g = walked[static_cast<std::size_t>(j)];
            // Only equal chain numbers are dropped, so the same two links can come up in both
            // orders.
            if (f.nChain != g.nChain)
                pairs.emplace_back(f.nChain, g.nChain, f.nPosition, g.nPosition, i, static_cast<std::size_t>(j));
        }
    }
    std::sort(pairs.begin(), pairs.end());

    // Entities without a place point are skipped, so results of pointIndex are positions in
    // points, not in list55.
    std::vector<CMXMBR> pointBoxes;
    std::vector<const CMXVertex*> points;
    for (const CMXEntity* entity : list55)
        if (const CMXVertex* point = MXEntityPlacePoint(*entity)) {
            points.push_back(point);
            pointBoxes.emplace_back(point->x, point->y, point->x, point->y);
        }
    const CMXBoxGrid pointIndex(pointBoxes);
    // Starts with the places already recorded under entity id -1, so that they are not written
    // again.
    std::set<Place> unconnected;
    for (const auto& record : m_errorList)
        if (record->m_nCode == QA_ERR_RIVER_CONNECT_POINT_MISS && record->m_nEntityId == -1)
            unconnected.insert(PlaceOf(record->m_vtPosition));

    const auto nearEnd = [&](const CQAChainLink* link, const CMXVertex& c) {
        return MXVertexWithinDistance(c, link->GetStartPoint(), dTolerance) ||
               MXVertexWithinDistance(c, link->GetEndPoint(), dTolerance);
    };
    std::vector<int> found;
    for (const auto& pair : pairs) {
        const CQAChainLink* f = walked[std::get<4>(pair)].link;
        const CQAChainLink* g = walked[std::get<5>(pair)].link;
        const CMXVertexList& fv = f->m_pLine->m_mxVertices;
        const CMXVertexList& gv = g->m_pLine->m_mxVertices;
        // Segments run from k - 1 to k; a line with a single vertex has none and is passed over.
        for (int k = 1; k < fv.m_nCount; ++k)
            for (int m = 1; m < gv.m_nCount; ++m) {
                CMXVertex c(0.0, 0.0, 0.0);
                if (MXSegmentIntersectionPointV(&c, fv.m_arrVertex[k - 1], fv.m_arrVertex[k], gv.m_arrVertex[m - 1],
                                                gv.m_arrVertex[m]) != 1)
                    continue;
                // Must precede the 3D comparison and the use as a key below, both of which take z
                // into account.
                c.z = 0.0;
                // Each line is judged separately: where the end of f meets the middle of g, only g
                // gets a flow error.
                const bool bNearF = nearEnd(f, c);
                const bool bNearG = nearEnd(g, c);
                if (!bNearF)
                    AddErrorAt(QA_ERR_RIVER_FLOW_MISS, f->m_pLine, c);
                if (!bNearG)
                    AddErrorAt(QA_ERR_RIVER_FLOW_MISS, g->m_pLine, c);
                // A connection point is demanded only where both links meet at their ends.
                if (!bNearF || !bNearG)
                    continue;
                pointIndex.Query(CMXMBR(c.x, c.y, c.x, c.y), found);
                const bool bConnected = std::any_of(found.begin(), found.end(), [&](int p) {
                    return MXVertexEqual3D(*points[static_cast<std::size_t>(p)], c);
                });
                // The insertion runs only for an unconnected crossing, and succeeds once for each
                // exact place.
                if (!bConnected && unconnected.insert(PlaceOf(c)).second)
                    AddErrorAt(QA_ERR_RIVER_CONNECT_POINT_MISS, nullptr, c);
            }
    }
}

// Gathers the river lines ending at each connection point and reports the point unless at least
// two do and their attributes differ. Lines that pass through the point without ending there are
// reported themselves.
void CQA20Main::CheckRiverConnectPoint(const QAEntityList& list55, const QAEntityList& list54)
{
    const double dTolerance = JoinTolerance();
    const CQAEntityIndex index(list54);
    // Lines without two vertices are reported at every connection point.
    std::vector<int> shortLines;
    for (std::size_t i = 0; i < list54.size(); ++i)
        if (list54[i]->GetType() == MX_ENTITY_LINE && VerticesOf(list54[i]).m_nCount < 2)
            shortLines.push_back(static_cast<int>(i));
    // Keyed by entity and place, and filled from the existing records, so a point already reported
    // is not reported again.
    std::set<std::pair<int, Place>> reported;
    for (const auto& record : m_errorList)
        if (record->m_nCode == QA_ERR_RIVER_CONNECT_POINT_MISS)
            reported.emplace(record->m_nEntityId, PlaceOf(record->m_vtPosition));

    std::vector<int> candidates;
    std::vector<int> lines;
    for (CMXEntity* connection : list55) {
        const CMXVertex* place = MXEntityPlacePoint(*connection);
        if (!place)
            continue;
        const CMXVertex p = *place;
        index.QueryAround(p, dTolerance, candidates);
        lines.clear();
        // set_union needs both inputs in ascending order. shortLines is built that way and
        // candidates must arrive so. A short line that the index also returns is visited only
        // once.
        std::set_union(candidates.begin(), candidates.end(), shortLines.begin(), shortLines.end(),
                       std::back_inserter(lines));
        std::vector<CMXEntity*> joined;
        for (int i : lines) {
            CMXEntity* line = index.At(i);
            if (line->GetType() != MX_ENTITY_LINE)
                continue;
            const CMXVertexList& v = VerticesOf(line);
            if (v.m_nCount < 2) {
                // A line without any vertex has no place of its own: it is marked where it was met.
                if (v.m_nCount == 1)
                    AddError(QA_ERR_LAYER_MISS, line, 0);
                else
                    AddErrorAt(QA_ERR_LAYER_MISS, line, p);
                continue;
            }
            // A line touches the point if one of its vertices is within the join tolerance or the
            // point lies exactly on a segment; being merely close to a segment is not enough.
            bool bTouches = MXVertexWithinDistance(p, v.m_arrVertex[0], dTolerance);
            for (int m = 1; m < v.m_nCount && !bTouches; ++m)
                bTouches = MXVertexWithinDistance(p, v.m_arrVertex[m], dTolerance) ||
                           LiesOnSegment(p, v.m_arrVertex[m - 1], v.m_arrVertex[m]);
            if (!bTouches)
                continue;
            // The end test uses its own fixed limit. At 0.004 from the last vertex the line counts
            // as joined; at 0.02 from both ends it gets a flow error.
            if (p.Distance2D(v.m_arrVertex[0]) > 0.005 && p.Distance2D(v.m_arrVertex[v.m_nCount - 1]) > 0.005)
                AddErrorAt(QA_ERR_RIVER_FLOW_MISS, line, p);
            else
                joined.push_back(line);
        }
        bool bNeeded = joined.size() >= 2;
        if (bNeeded) {
            const CMXEntity* first = joined.front();
            // Comparing with the first line suffices, because one differing line is enough to
            // justify the point. A line without a record never compares equal and so counts as
            // different.
            bNeeded = !std::all_of(joined.begin() + 1, joined.end(), [&](const CMXEntity* other) {
                return HaveSameAttributes(first->m_pSystemLayer, first, other, &m_attributes);
            });
        }
        if (!bNeeded && reported.emplace(connection->m_nId, PlaceOf(p)).second)
            AddErrorAt(QA_ERR_RIVER_CONNECT_POINT_MISS, connection, p);
    }
}
