/*
 * Turns type codes into entity objects and back into the classes behind them. One table pairs each
 * code with a creating function; MXCreateEntity and MXReadEntity build through it, and
 * MXDestroyEntity deletes only what it lists. The two functions at the end cast by type code to
 * reach the geometry inside an entity. A new entity class needs a table entry before it can be
 * read or destroyed here.
 */
#include "Vector/Data/MXEntityTypes.h"

#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"

namespace {

// Gives the creating functions one common signature, returning the base class, so that the table
// can hold their addresses.
template <typename T> std::unique_ptr<CMXEntity> Make()
{
    return std::make_unique<T>();
}

struct EntityClass
{
    int nType;
    std::unique_ptr<CMXEntity> (*create)();
};

// Every entity class with its type code.
constexpr EntityClass kEntityClasses[] = {
    {MX_ENTITY_POINT, &Make<CMXPoint>},
    {MX_ENTITY_LINE, &Make<CMXLine>},
    {MX_ENTITY_POLYGON, &Make<CMXPolygon>},
    {MX_ENTITY_SYMBOL, &Make<CMXSymbolEntity>},
    {MX_ENTITY_TEXT, &Make<CMXText>},
    {MX_ENTITY_CIRCLE, &Make<CMXCircle>},
    {MX_ENTITY_ELLIPSE, &Make<CMXEllipse>},
    {MX_ENTITY_ARC, &Make<CMXArc>},
    {MX_ENTITY_USER_STYLE_LINE, &Make<CMXUserStyleLine>},
};

const EntityClass* FindClass(int nType)
{
    for (const auto& entry : kEntityClasses)
        if (entry.nType == nType)
            return &entry;
    return nullptr;
}

} // namespace

std::unique_ptr<CMXEntity> MXCreateEntity(int nType)
{
    const EntityClass* entry = FindClass(nType);
    return entry ? entry->create() : nullptr;
}

int MXReadEntity(CMXRecordReader& reader, std::unique_ptr<CMXEntity>& entity)
{
    // Whatever the caller held is destroyed first, so after a failure the pointer is null and not
    // a leftover from the previous record.
    entity.reset();
    std::unique_ptr<CMXEntity> read = MXCreateEntity(MXPeekEntityType(reader));
    if (!read || read->Read(reader) != MX_RESULT_SUCCESS)
        return MX_RESULT_FAILURE;
    entity = std::move(read);
    return MX_RESULT_SUCCESS;
}

bool MXDestroyEntity(CMXEntity* entity)
{
    // False means nothing was deleted and the pointer is still the caller's to deal with. That
    // covers null and codes outside the table, such as a plain entity of type 0.
    if (!entity || !FindClass(entity->GetType()))
        return false;
    delete entity;
    return true;
}

// The result points into the entity, so it is valid only as long as the entity lives. Lines and
// polygons, which have no single placing point, give null.
const CMXVertex* MXEntityPlacePoint(const CMXEntity& entity)
{
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        return &static_cast<const CMXPoint&>(entity).m_vtPoint;
    case MX_ENTITY_SYMBOL:
        return &static_cast<const CMXSymbolEntity&>(entity).m_vtInsertion;
    case MX_ENTITY_TEXT:
        return &static_cast<const CMXText&>(entity).m_vtInsertion;
    case MX_ENTITY_CIRCLE:
        return &static_cast<const CMXCircle&>(entity).m_vtCentre;
    case MX_ENTITY_ELLIPSE:
        return &static_cast<const CMXEllipse&>(entity).m_vtCentre;
    case MX_ENTITY_ARC:
        return &static_cast<const CMXArc&>(entity).m_vtCentre;
    default:
        return nullptr;
    }
}

const CMXVertexList* MXEntityOutline(const CMXEntity& entity)
{
    if (entity.GetType() == MX_ENTITY_LINE)
        return &static_cast<const CMXLine&>(entity).m_mxVertices;
    if (entity.GetType() == MX_ENTITY_POLYGON) {
        const auto& polygon = static_cast<const CMXPolygon&>(entity);
        // Only ring 0 is returned, so further rings are not seen by the caller; a polygon without
        // rings gives null.
        return polygon.GetRingCount() > 0 ? polygon.GetRing(0) : nullptr;
    }
    return nullptr;
}
