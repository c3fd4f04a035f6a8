/*
 * Tells the user, in ready-made sentences, what a CAD export of the data set will not keep as it
 * is. One pass over the entities of all user and system layers counts the affected kinds, then
 * each non-zero count becomes a sentence, in a fixed order. The data set is only read, and an
 * empty result means that nothing was found to report.
 */
#include "FileIO/Common/MXCadExportLosses.h"

#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXShapelessRecords.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdint>

std::vector<std::string> MXCadExportLosses(const CMXVectorEngine& dataSet, bool bPolygonsAsOutlines)
{
    int nPolygons = 0;
    int nStyledLines = 0;
    int nOrphans = 0;
    for (const CMXUserLayer* user : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : user->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList) {
                // A list may hold empty slots; the layer pointers themselves are used untested and
                // must not be null.
                if (entity == nullptr)
                    continue;
                switch (entity->GetType()) {
                case MX_ENTITY_POLYGON:
                    ++nPolygons;
                    break;
                case MX_ENTITY_USER_STYLE_LINE:
                    ++nStyledLines;
                    break;
                case MX_ENTITY_SYMBOL:
                    // A placement holds only its symbol's id, cut to 16 bits for the search, so it
                    // is an orphan when the data set has no symbol with that id.
                    if (dataSet.FindSymbolById(static_cast<std::uint16_t>(
                            static_cast<const CMXSymbolEntity*>(entity)->m_nSymbolId)) == nullptr)
                        ++nOrphans;
                    break;
                default:
                    break;
                }
            }
    std::vector<std::string> losses;
    // Polygons are counted in either case but are reported only when the caller's format writes
    // them as outlines.
    if (bPolygonsAsOutlines && nPolygons > 0)
        losses.push_back("면(폴리곤) " + std::to_string(nPolygons) + "개는 테두리마다 닫힌 선으로 저장됩니다.");
    if (nStyledLines > 0)
        losses.push_back("사용자 선형 객체 " + std::to_string(nStyledLines) + "개는 저장되지 않습니다.");
    if (nOrphans > 0)
        losses.push_back("심볼이 없는 심볼 배치 " + std::to_string(nOrphans) + "개는 저장되지 않습니다.");
    // This check scans the data set by itself and gives one finished sentence, empty when there is
    // no such loss.
    if (const std::string shapeless = MXShapelessRecordLoss(dataSet); !shapeless.empty())
        losses.push_back(shapeless);
    return losses;
}
