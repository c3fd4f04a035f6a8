/*
 * Reads the circle and entity ids back out of an error file and circles the entities they name.
 * The pairs from QAReadErrorFileIdPairs can pass through QADropPairsAwayFromTheirMarks before
 * QALinkErrorCircles draws from them. Both of these steps find entities through a
 * CQAEntityIdIndex, which borrows its pointers from the data set, so an index must not be used
 * once entities it holds are deleted.
 */
#include "QA/QAErrorLinks.h"

#include "QA/QAErrorCode.h"
#include "QA/QAErrorFile.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace {

bool IsSeparatorLine(const std::string& line)
{
    // Ten hyphens are enough to know the separator; a shorter line, an empty one included,
    // compares unequal.
    return line.compare(0, 10, "----------") == 0;
}

bool IsDigit(char c)
{
    // isdigit is undefined for negative values, which CP949 bytes above 127 become where char is
    // signed.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The integer that ends just before `end` (digits with an optional minus sign in front);
// `end` moves to where it starts. None when no digit stands there.
std::optional<int> NumberEndingAt(const std::string& line, std::size_t& end)
{
    std::size_t start = end;
    while (start > 0 && IsDigit(line[start - 1]))
        --start;
    if (start == end)
        return std::nullopt;
    // The sign is taken along so that an entity id of -1 is read as -1, which QAReadErrorIdPairs
    // filters out, and not as 1.
    if (start > 0 && line[start - 1] == '-')
        --start;
    int nValue = 0;
    // Digits too large for an int, such as 99999999999, come back as an error and so as no number.
    // `end` has not moved in that case.
    const auto [ptr, error] = std::from_chars(line.data() + start, line.data() + end, nValue);
    if (error != std::errc() || ptr != line.data() + end)
        return std::nullopt;
    end = start;
    return nValue;
}

// "<name> <circle id> <entity id>(<layer>) ...": the two numbers before the "(".
std::optional<QAErrorIdPair> ReadErrorLine(const std::string& line)
{
    // The line is read from the bracket leftwards, since the error name in front varies in length
    // and may hold blanks or brackets. A "(" without a digit before it is passed over as part of
    // the name.
    std::size_t open = line.find('(');
    while (open != std::string::npos && (open == 0 || !IsDigit(line[open - 1])))
        open = line.find('(', open + 1);
    if (open == std::string::npos)
        return std::nullopt;
    std::size_t end = open;
    const std::optional<int> entityId = NumberEndingAt(line, end);
    // `end` now stands at the entity id's first character. The blank demanded before it rejects
    // text such as "A3(B)" in a note.
    if (!entityId || end == 0 || line[end - 1] != ' ')
        return std::nullopt;
    while (end > 0 && line[end - 1] == ' ')
        --end;
    // For "OVER SHOOT   12        3(A001)" the entity id 3 was read first, the blanks were
    // skipped, and this reads 12.
    const std::optional<int> circleId = NumberEndingAt(line, end);
    // The name's column ends in a blank (the format puts one after it, whatever its length).
    if (!circleId || end == 0 || line[end - 1] != ' ')
        return std::nullopt;
    return QAErrorIdPair{*circleId, *entityId};
}

CMXSystemLayer* FindOrMakeLinkLayer(CMXVectorEngine& dataSet, CMXUserLayer& group)
{
    if (CMXSystemLayer* layer = group.FindSystemLayerByName(QA_LINK_LAYER_NAME))
        return layer;
    auto layer = std::make_unique<CMXSystemLayer>();
    layer->SetName(QA_LINK_LAYER_NAME);
    layer->SetDescription(QA_LINK_LAYER_NAME);
    // AddSystemLayer gets only the layer, so the parent group has to be named in it beforehand.
    layer->m_nUserLayerId = group.m_nLayerId;
    if (dataSet.AddSystemLayer(layer.get()) != MX_RESULT_SUCCESS)
        return nullptr;
    return layer.release();
}

bool IsLinkCircle(const CMXEntity* entity)
{
    // The type test must come before the cast. Comparing the radius exactly works because
    // QALinkErrorCircles assigns this same constant; circles of another radius do not count as
    // link circles.
    return entity && entity->GetType() == MX_ENTITY_CIRCLE &&
           static_cast<const CMXCircle*>(entity)->m_dRadius == QA_LINK_CIRCLE_RADIUS;
}

bool HasBox(const CMXEntity& entity)
{
    // A rectangle whose minimum x exceeds its maximum is taken as empty; it has no centre or
    // overlap worth computing.
    return entity.m_mxMBR.m_vtMin.x <= entity.m_mxMBR.m_vtMax.x;
}

} // namespace

std::vector<QAErrorIdPair> QAReadErrorIdPairs(const std::string& bytes)
{
    std::vector<QAErrorIdPair> pairs;
    bool bInErrors = false;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // The last line may lack a line end, as the total line does.
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (IsSeparatorLine(line)) {
            // Stopping at the second separator keeps the total line from being parsed.
            if (bInErrors)
                break;
            bInErrors = true;
            continue;
        }
        if (!bInErrors)
            continue;
        const std::optional<QAErrorIdPair> pair = ReadErrorLine(line);
        // Only the entity id is tested: a pair whose circle id names no mark is still kept.
        if (pair && pair->nEntityId != -1)
            pairs.push_back(*pair);
    }
    return pairs;
}

bool QAReadErrorFileIdPairs(const std::string& path, std::vector<QAErrorIdPair>& pairs)
{
    // Binary mode keeps the bytes as they are, without line end translation or an early end at a
    // control character.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    // The caller's list is replaced only here, so a failed read leaves it untouched.
    pairs = QAReadErrorIdPairs(bytes);
    return true;
}

CQAEntityIdIndex::CQAEntityIdIndex(const CMXVectorEngine& dataSet)
{
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        if (group)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer)
                    for (CMXEntity* entity : layer->m_mxEntityList)
                        if (entity)
                            m_byId.emplace(entity->m_nId, entity);
}

CMXEntity* CQAEntityIdIndex::Find(int nId) const
{
    const auto found = m_byId.find(nId);
    return found == m_byId.end() ? nullptr : found->second;
}

void QADropPairsAwayFromTheirMarks(const CQAEntityIdIndex& index, std::vector<QAErrorIdPair>& pairs)
{
    std::erase_if(pairs, [&](const QAErrorIdPair& pair) {
        const CMXEntity* mark = index.Find(pair.nCircleId);
        const CMXEntity* entity = index.Find(pair.nEntityId);
        // A pair is kept whenever the test cannot decide: an unknown id, both ids naming one
        // entity, or an empty rectangle.
        if (!mark || !entity || mark == entity || !HasBox(*mark) || !HasBox(*entity))
            return false;
        return !CMXMBR::IsIntersectRelation(mark->m_mxMBR.GetRelation(entity->m_mxMBR));
    });
}

CMXSystemLayer* QALinkErrorCircles(CMXVectorEngine& dataSet, const std::vector<QAErrorIdPair>& pairs)
{
    // The temporary index lives until the call returns, and it is built before new circles are
    // added.
    return QALinkErrorCircles(dataSet, pairs, CQAEntityIdIndex(dataSet));
}

CMXSystemLayer* QALinkErrorCircles(CMXVectorEngine& dataSet, const std::vector<QAErrorIdPair>& pairs,
                                   const CQAEntityIdIndex& index)
{
    CMXUserLayer* group = QAFindOrMakeErrorGroup(dataSet);
    CMXSystemLayer* layer = group ? FindOrMakeLinkLayer(dataSet, *group) : nullptr;
    if (!layer)
        return nullptr;
    // The centres already circled, so each entity keeps one circle however often linked.
    std::set<std::pair<double, double>> circled;
    // Circles of earlier calls count too, so linking the same pairs again adds nothing.
    for (const CMXEntity* entity : layer->m_mxEntityList)
        if (IsLinkCircle(entity)) {
            const CMXVertex& centre = static_cast<const CMXCircle*>(entity)->m_vtCentre;
            circled.emplace(centre.x, centre.y);
        }
    for (const QAErrorIdPair& pair : pairs) {
        const CMXEntity* entity = index.Find(pair.nEntityId);
        if (!entity || !HasBox(*entity))
            continue;
        CMXVertex centre = entity->m_mxMBR.GetCentre();
        centre.z = 0.0;
        // Equal rectangles give exactly equal centres, so no tolerance is needed. Different
        // entities with one common centre share a circle.
        if (!circled.emplace(centre.x, centre.y).second)
            continue;
        auto circle = std::make_unique<CMXCircle>();
        circle->m_vtCentre = centre;
        circle->m_dRadius = QA_LINK_CIRCLE_RADIUS;
        circle->m_crLineColor = 255;
        circle->m_nLineType = 0;
        circle->m_nLineWidth = 1;
        circle->m_nLayerId = layer->m_nLayerId;
        circle->SetByLayer(true);
        circle->UpdateMBR();
        // Ownership passes to the data set only on success; a refused circle is deleted here.
        if (dataSet.AddEntity(circle.get()) == MX_RESULT_SUCCESS)
            circle.release();
    }
    return layer;
}
