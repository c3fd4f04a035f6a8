/*
 * Keeps a symbol's entities, works out the frame and origin for placing it, and moves it to and
 * from its binary record. Write and Read must agree on the order: id, origin, name, description,
 * entity count, then the entities. A symbol deletes its entities when it is destroyed, while a
 * symbol list deletes symbols only through DeleteById and DeleteAll. The list also hands out ids,
 * and its searches by name and id move the cursor it shares with its callers.
 */
#include "Vector/Data/MXSymbol.h"

#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXListAccess.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The smallest entity record (the header alone), to check a count before reading.
constexpr std::size_t kSmallestEntityRecord = MX_ENTITY_HEADER_SIZE;

} // namespace

CMXSymbol::~CMXSymbol()
{
    m_mxEntityList.DeleteAllEntities();
}

void CMXSymbol::SetName(const char* pszName)
{
    m_pszName = pszName ? pszName : "";
}

void CMXSymbol::SetDescription(const char* pszDescription)
{
    m_pszDescription = pszDescription ? pszDescription : "";
}

CMXMBR CMXSymbol::SourceFrame() const
{
    // Null entries are passed over; with no entity at all the default box is returned without
    // widening.
    CMXMBR frame;
    bool bAny = false;
    for (const CMXEntity* entity : m_mxEntityList)
        if (entity) {
            frame.Union(entity->m_mxMBR);
            bAny = true;
        }
    if (!bAny)
        return frame;
    // A frame with no width or height is widened by 1 on both sides, so x from 5 to 5 becomes 4 to
    // 6 and a caller can divide by the extent.
    if (frame.m_vtMin.x == frame.m_vtMax.x) {
        frame.m_vtMin.x -= 1.0;
        frame.m_vtMax.x += 1.0;
    }
    if (frame.m_vtMin.y == frame.m_vtMax.y) {
        frame.m_vtMin.y -= 1.0;
        frame.m_vtMax.y += 1.0;
    }
    return frame;
}

CMXVertex CMXSymbol::PlacementOrigin(const CMXMBR& frame) const
{
    // Read takes the origin with ReadVertex, which does not refuse odd coordinates, so they are
    // tested here. An x or y that is not finite, or is -DBL_MAX, counts as unset; z is not looked
    // at.
    if (std::isfinite(m_vtOrigin.x) && std::isfinite(m_vtOrigin.y) && m_vtOrigin.x > -DBL_MAX &&
        m_vtOrigin.y > -DBL_MAX)
        return m_vtOrigin;
    // A box whose minimum x lies above its maximum is taken as empty and has no centre, so the
    // origin falls back to zero. Otherwise x from 10 to 30 gives 20.
    if (frame.m_vtMin.x > frame.m_vtMax.x)
        return CMXVertex(0.0, 0.0, 0.0);
    return CMXVertex((frame.m_vtMin.x + frame.m_vtMax.x) / 2, (frame.m_vtMin.y + frame.m_vtMax.y) / 2, 0.0);
}

void CMXSymbol::AddEntity(CMXEntity* entity)
{
    if (!entity)
        return;
    // Brings the entity's box up to date first, because SourceFrame relies on the stored boxes.
    // The symbol owns the entity from here on.
    entity->UpdateMBR();
    m_mxEntityList.AddTail(entity);
}

int CMXSymbol::Write(CMXRecordWriter& writer) const
{
    writer.WriteInt16(m_nSymbolId);
    writer.WriteVertex(m_vtOrigin);
    writer.WriteOptionalCountedString(m_pszName);
    writer.WriteOptionalCountedString(m_pszDescription);
    // Null entries are left out of the count just as the loop below skips them; a count that
    // included them would make Read look for records that are not there.
    std::int32_t nCount = 0;
    for (const CMXEntity* entity : m_mxEntityList)
        nCount += entity ? 1 : 0;
    writer.WriteInt32(nCount);
    for (const CMXEntity* entity : m_mxEntityList)
        if (entity)
            entity->Write(writer);
    // Does not reflect a failed file write; the writer's IsGood or Flush tells that.
    return MX_RESULT_SUCCESS;
}

int CMXSymbol::Read(CMXRecordReader& reader)
{
    // Everything is read into locals and the symbol changes only at the end, so a failed read
    // leaves it as it was and puts the reader back here.
    const std::size_t start = reader.GetOffset();
    std::int16_t nSymbolId = 0;
    CMXVertex origin;
    std::string name;
    std::string description;
    std::int32_t nCount = 0;
    bool ok = reader.ReadInt16(nSymbolId) && reader.ReadVertex(origin) && reader.ReadOptionalCountedString(name) &&
              reader.ReadOptionalCountedString(description) && reader.ReadInt32(nCount) &&
              reader.HasRoomFor(nCount, kSmallestEntityRecord);
    std::vector<std::unique_ptr<CMXEntity>> entities;
    for (std::int32_t i = 0; ok && i < nCount; ++i) {
        // A record of a type no reader knows cannot be measured: the drawing keeps the
        // entities before it, and the read stops at that record for the caller.
        if (reader.GetRemains() >= sizeof(std::int32_t) && !MXCreateEntity(MXPeekEntityType(reader)))
            break;
        std::unique_ptr<CMXEntity> entity;
        ok = MXReadEntity(reader, entity) == MX_RESULT_SUCCESS;
        if (ok)
            entities.push_back(std::move(entity));
    }
    // Stopping at an unknown type leaves ok true: the call succeeds with fewer entities than the
    // count, and the reader stands at that record.
    if (!ok) {
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    m_nSymbolId = nSymbolId;
    m_vtOrigin = origin;
    m_pszName = std::move(name);
    m_pszDescription = std::move(description);
    // The old entities go only now that their replacements are complete. The new ones are added
    // without the UpdateMBR call that AddEntity makes.
    m_mxEntityList.DeleteAllEntities();
    for (auto& entity : entities)
        m_mxEntityList.AddTail(entity.release());
    return MX_RESULT_SUCCESS;
}

int CMXSymbolList::Add(CMXSymbol* symbol, bool bAssign)
{
    // A null symbol is appended too but uses up no id. Without bAssign the symbol keeps its own id
    // and the counter does not move.
    if (symbol && bAssign)
        symbol->m_nSymbolId = m_nNextSymbolId++;
    AddTail(symbol);
    return MX_RESULT_SUCCESS;
}

CMXSymbol* CMXSymbolList::GetAt(int nIndex) const
{
    return MXItemAt(m_items, nIndex);
}

CMXSymbol* CMXSymbolList::FindByName(const char* pszName)
{
    // Null searches for the empty name, so it finds the first unnamed symbol.
    const std::string_view name = pszName ? pszName : "";
    const int nCount = GetCount();
    // The search restarts the list's cursor, so a caller walking the list with GetNext loses its
    // place.
    MoveFirst();
    for (int i = 0; i < nCount; ++i) {
        CMXSymbol* symbol = GetNext();
        if (symbol && symbol->m_pszName == name)
            return symbol;
    }
    return nullptr;
}

CMXSymbol* CMXSymbolList::FindById(short nNumber)
{
    const int nCount = GetCount();
    MoveFirst();
    for (int i = 0; i < nCount; ++i) {
        CMXSymbol* symbol = GetNext();
        if (symbol && static_cast<std::uint16_t>(symbol->m_nSymbolId) == static_cast<std::uint16_t>(nNumber))
            return symbol;
    }
    return nullptr;
}

int CMXSymbolList::DeleteById(short nNumber)
{
    // Success is returned even when no symbol has the id; deleting null does nothing.
    delete UnlinkFirst([nNumber](const CMXSymbol* symbol) { return symbol && symbol->m_nSymbolId == nNumber; });
    return MX_RESULT_SUCCESS;
}

int CMXSymbolList::RemoveById(short nNumber)
{
    // The symbol is unlinked but not deleted, so the caller needs its own pointer to it
    // beforehand.
    UnlinkFirst([nNumber](const CMXSymbol* symbol) { return symbol && symbol->m_nSymbolId == nNumber; });
    return MX_RESULT_SUCCESS;
}

void CMXSymbolList::DeleteAll()
{
    for (CMXSymbol* symbol : TakeAll())
        delete symbol;
}
