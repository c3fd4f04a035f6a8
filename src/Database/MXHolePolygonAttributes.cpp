/*
 * Carries an outer polygon's attribute values over to the hole polygon made from it, as two
 * entries in the engine's change history. Each polygon's layer group is looked up first because
 * the group's name is the table its record goes to. The install function registers the recorder
 * with the hole-polygon tool, which then reaches it through a function pointer.
 */
#include "Database/MXHolePolygonAttributes.h"

#include "Database/MXDBEngine.h"
#include "Database/MXEditEntityAttributes.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXMakeHolePolygon.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <string>
#include <vector>

namespace {

const CMXUserLayer* GroupOf(CMXVectorEngine& dataSet, const CMXEntity& entity)
{
    const CMXSystemLayer* layer = dataSet.FindSystemLayerById(entity.m_nLayerId);
    return layer ? dataSet.m_mxUserLayerList.FindById(layer->m_nUserLayerId) : nullptr;
}

} // namespace

int MXRecordHolePolygonAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& outer,
                                  const CMXEntity& made)
{
    const CMXUserLayer* outerGroup = GroupOf(dataSet, outer);
    const CMXUserLayer* madeGroup = GroupOf(dataSet, made);
    if (!pEngine || !outerGroup || !madeGroup)
        return 0;
    // Read once, before either record is added, so both records carry the same values.
    const std::vector<std::string> values = MXSourceAttributeValues(*pEngine, outerGroup->m_pszName, outer.m_nId);
    const auto nCode = static_cast<std::int16_t>(MX_MODE_HOLE_POLYGON);
    pEngine->m_history.AddRecordWithSource(outer.m_nId, made.m_nId, outerGroup->m_pszName, nCode, values);
    pEngine->m_history.AddRecordWithSource(made.m_nId, made.m_nId, madeGroup->m_pszName, nCode, values);
    return 1;
}

void MXInstallHolePolygonAttributes()
{
    MXSetHolePolygonAttributeRecorder(&MXRecordHolePolygonAttributes);
}
