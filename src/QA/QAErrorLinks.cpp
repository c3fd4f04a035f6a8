#include "QA/QAErrorLinks.h"

#include "QA/QAErrorCode.h"
#include "QA/QAErrorFile.h"
#include "Vector/Data/MXCircle.h"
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

namespace {

bool IsSeparatorLine(const std::string& line)
{
    return line.compare(0, 10, "----------") == 0;
}

bool IsDigit(char c)
{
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
    if (start > 0 && line[start - 1] == '-')
        --start;
    int nValue = 0;
    const auto [ptr, error] = std::from_chars(line.data() + start, line.data() + end, nValue);
    if (error != std::errc() || ptr != line.data() + end)
        return std::nullopt;
    end = start;
    return nValue;
}

// "<name> <circle id> <entity id>(<layer>) ...": the two numbers before the "(".
std::optional<QAErrorIdPair> ReadErrorLine(const std::string& line)
{
    std::size_t open = line.find('(');
    while (open != std::string::npos && (open == 0 || !IsDigit(line[open - 1])))
        open = line.find('(', open + 1);
    if (open == std::string::npos)
        return std::nullopt;
    std::size_t end = open;
    const std::optional<int> entityId = NumberEndingAt(line, end);
    if (!entityId || end == 0 || line[end - 1] != ' ')
        return std::nullopt;
    while (end > 0 && line[end - 1] == ' ')
        --end;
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
    layer->m_nUserLayerId = group.m_nLayerId;
    if (dataSet.AddSystemLayer(layer.get()) != MX_RESULT_SUCCESS)
        return nullptr;
    return layer.release();
}

bool IsCircleAt(const CMXEntity* entity, const CMXVertex& centre)
{
    if (!entity || entity->GetType() != MX_ENTITY_CIRCLE)
        return false;
    const auto* circle = static_cast<const CMXCircle*>(entity);
    return circle->m_vtCentre.x == centre.x && circle->m_vtCentre.y == centre.y &&
           circle->m_dRadius == QA_LINK_CIRCLE_RADIUS;
}

bool HasCircleAt(const CMXSystemLayer& layer, const CMXVertex& centre)
{
    for (const CMXEntity* entity : layer.m_mxEntityList)
        if (IsCircleAt(entity, centre))
            return true;
    return false;
}

} // namespace

std::vector<QAErrorIdPair> QAReadErrorIdPairs(const std::string& bytes)
{
    std::vector<QAErrorIdPair> pairs;
    bool bInErrors = false;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (IsSeparatorLine(line)) {
            if (bInErrors)
                break;
            bInErrors = true;
            continue;
        }
        if (!bInErrors)
            continue;
        const std::optional<QAErrorIdPair> pair = ReadErrorLine(line);
        if (pair && pair->nEntityId != -1)
            pairs.push_back(*pair);
    }
    return pairs;
}

bool QAReadErrorFileIdPairs(const std::string& path, std::vector<QAErrorIdPair>& pairs)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    pairs = QAReadErrorIdPairs(bytes);
    return true;
}

CMXSystemLayer* QALinkErrorCircles(CMXVectorEngine& dataSet, const std::vector<QAErrorIdPair>& pairs)
{
    CMXUserLayer* group = QAFindOrMakeErrorGroup(dataSet);
    CMXSystemLayer* layer = group ? FindOrMakeLinkLayer(dataSet, *group) : nullptr;
    if (!layer)
        return nullptr;
    for (const QAErrorIdPair& pair : pairs) {
        const CMXEntity* entity = dataSet.FindEntityById(pair.nEntityId);
        if (!entity || entity->m_mxMBR.m_vtMin.x > entity->m_mxMBR.m_vtMax.x)
            continue;
        CMXVertex centre = entity->m_mxMBR.GetCentre();
        centre.z = 0.0;
        if (HasCircleAt(*layer, centre))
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
        if (dataSet.AddEntity(circle.get()) == MX_RESULT_SUCCESS)
            circle.release();
    }
    return layer;
}
