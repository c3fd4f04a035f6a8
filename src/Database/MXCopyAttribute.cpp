/*
 * A two-step map tool that copies the attribute values of one picked entity to others in a user
 * layer of the same name. The first left click stores the source entity, its layer name (used as
 * the table name) and the current engine; later left clicks copy to whatever is selected, the step
 * staying at 1 so one source can serve several picks. Each target is written through the engine of
 * its own data set, with one writer per engine so that a pick becomes one history step per store.
 * The entity pointers are not owned, so they are dropped when the data set observer reports that
 * objects are leaving.
 */
#include "Database/MXCopyAttribute.h"

#include "Database/MXAttributeUndo.h"
#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <map>
#include <memory>
#include <strings.h>

namespace {

constexpr char MSG_NOT_CONNECTED[] = "DataBase가 연결되어 있지 않습니다.";
constexpr char MSG_OTHER_GROUP[] = "레이어의 그룹이 다른 Entity입니다!";
constexpr char MSG_NO_VALUES[] = "속성값이 존재하지 않습니다.";
constexpr char MSG_OTHER_DATA_SET[] = "데이터베이스가 연결되지 않은 파일의 Entity에는 속성을 복사할 수 없습니다.";
constexpr char kUfidField[] = "UFID";

// Follows entity, system layer and user layer, giving null as soon as a link is missing, so
// callers need only one test.
const CMXUserLayer* UserLayerOf(const CMXEntity* pEntity)
{
    const CMXSystemLayer* layer = pEntity ? pEntity->m_pSystemLayer : nullptr;
    return layer ? layer->m_pUserLayer : nullptr;
}

bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

CMXVectorEngine* MXDataSetOfEntity(const CMXEntity* pEntity)
{
    const CMXUserLayer* group = UserLayerOf(pEntity);
    return group ? group->m_pVectorEngine : nullptr;
}

CMXCopyAttribute::CMXCopyAttribute()
{
    m_nMode = MX_MODE_ATTRIBUTE_COPY;
    // Registered for the object's whole life; the destructor must take it off again, or the
    // observer list would keep a dangling pointer.
    MXAddDataSetObserver(this);
}

CMXCopyAttribute::~CMXCopyAttribute()
{
    MXRemoveDataSetObserver(this);
}

void CMXCopyAttribute::OnObjectsLeaving()
{
    // The step goes back to 0 together with the pointers, so the next left click picks a new
    // source instead of copying from a freed entity.
    m_pSource = nullptr;
    m_pTarget = nullptr;
    m_nStep = 0;
    m_listPicked.RemoveAll();
}

void CMXCopyAttribute::Init(CMXMapFileSet* pMapFileSet, CMXUndoManager* pUndoManager, short nMode)
{
    m_pMapFileSet = pMapFileSet;
    m_pUndoManager = pUndoManager;
    m_nMode = nMode;
    m_pSource = nullptr;
    m_pTarget = nullptr;
    m_nStep = 0;
}

short CMXCopyAttribute::OnLButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t)
{
    return m_nStep == 0 ? TakeSource(select) : CopyToTargets(select);
}

short CMXCopyAttribute::OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t)
{
    if (m_nStep == 1) {
        m_pSource = nullptr;
        m_pTarget = nullptr;
        m_listPicked.RemoveAll();
    }
    return MX_TOOL_DONE;
}

short CMXCopyAttribute::TakeSource(CMXSelect& select)
{
    if (!m_pDBEngine) {
        MXMessageBox(MSG_NOT_CONNECTED);
        return MX_TOOL_NONE;
    }
    // The last selected entity becomes the source.
    for (CMXEntity* entity : select.m_listSelected) {
        // An entity without a user layer can't name a table, so it is passed over and an earlier
        // usable one stays the source.
        const CMXUserLayer* group = UserLayerOf(entity);
        if (!group)
            continue;
        m_pSource = entity;
        m_strTableName = group->m_pszName;
    }
    if (!m_pSource)
        return MX_TOOL_NONE;
    // The engine is kept with the source, so later copies read from the store that was current at
    // the pick even if m_pDBEngine is changed in between.
    m_pSourceEngine = m_pDBEngine;
    m_nStep = 1;
    return MX_TOOL_DONE;
}

// Targets are handled one by one: a wrong layer, a missing engine or a refused write skips just
// that target, while missing source values end the loop. Refusals are gathered and shown together
// at the end.
short CMXCopyAttribute::CopyToTargets(CMXSelect& select)
{
    if (!m_pSource || !m_pSourceEngine) {
        MXMessageBox(MSG_NOT_CONNECTED);
        return MX_TOOL_NONE;
    }
    const CMXVectorEngine* sourceSet = MXDataSetOfEntity(m_pSource);
    // One step of the edit history per store the pick wrote into.
    std::map<CMXDBEngine*, std::unique_ptr<CMXAttributeWriter>> writers;
    std::vector<std::string> refusals;
    for (CMXEntity* target : select.m_listSelected) {
        m_pTarget = target;
        const CMXUserLayer* group = UserLayerOf(target);
        if (!group || !SameName(group->m_pszName, m_strTableName)) {
            MXMessageBox(MSG_OTHER_GROUP);
            continue;
        }
        if (target == m_pSource)
            continue;
        // A record is keyed by the entity id only within its own data set's store: the
        // target is written through its own data set's engine.
        const CMXVectorEngine* targetSet = group->m_pVectorEngine;
        // Targets in the source's data set reuse the engine kept at the pick; others are looked up
        // by data set id, which needs m_pDBEngines.
        CMXDBEngine* engine = targetSet == sourceSet ? m_pSourceEngine : nullptr;
        if (!engine && m_pDBEngines && targetSet)
            engine = m_pDBEngines->FindByDataSetId(targetSet->m_nDataSetId);
        if (!engine) {
            MXMessageBox(MSG_OTHER_DATA_SET);
            continue;
        }
        // A reference into the map, so the writer made on an engine's first target is found again
        // by the following ones.
        std::unique_ptr<CMXAttributeWriter>& writer = writers[engine];
        if (!writer)
            writer = std::make_unique<CMXAttributeWriter>(*engine, m_pDBEngines, m_pUndoManager,
                                                          static_cast<short>(MX_MODE_ATTRIBUTE_COPY));
        std::string refusal;
        if (!CopyTo(*target, *writer, *engine, refusal)) {
            MXMessageBox(MSG_NO_VALUES);
            // The failure lies in the source's record, which is the same for every target, so
            // going on would only repeat the message.
            break;
        }
        if (!refusal.empty()) {
            refusals.push_back(refusal);
            continue;
        }
        // The values reach the store with the map's next save: closing must offer one.
        group->m_pVectorEngine->SetModified();
    }
    // Destroying the writers turns their changes into history steps, here before the refusal
    // message is shown.
    writers.clear();
    m_listPicked.RemoveAll();
    if (!refusals.empty()) {
        std::string text;
        for (const std::string& refusal : refusals)
            text += (text.empty() ? "" : "\n\n") + refusal;
        MXMessageBox(text, std::string(), MXPromptIcon::Warning);
    }
    return MX_TOOL_CHANGED;
}

// False means the source has no usable values. True covers both other outcomes: an empty refusal
// means the row holds the values, a filled one says why the target was refused.
bool CMXCopyAttribute::CopyTo(CMXEntity& target, CMXAttributeWriter& writer, CMXDBEngine& engine, std::string& refusal)
{
    CMXDBEngine& source = *m_pSourceEngine;
    const std::string& table = m_strTableName;
    const std::int16_t nCount = source.GetFieldCount(table);
    const std::unique_ptr<MXStringArray> names = source.GetFieldNames(table);
    const std::unique_ptr<MXStringArray> values =
        nCount > 0 ? source.GetRecordValues(table, m_pSource->m_nId, nCount) : nullptr;
    // Both lists must reach nCount entries, since the loop below indexes them by field number
    // without further checks.
    if (nCount <= 0 || !names || !values || values->empty() || names->size() < std::size_t(nCount) ||
        values->size() < std::size_t(nCount))
        return false;
    const std::unique_ptr<MXStringArray> targetNames = engine.GetFieldNames(table);
    // Fields are matched by name, not position, because the target's table may order them
    // differently. One it lacks is left out, as WriteFields would refuse the whole row over it.
    const auto targetHas = [&targetNames](const std::string& field) {
        return targetNames && std::any_of(targetNames->begin(), targetNames->end(),
                                          [&field](const std::string& name) { return SameName(name, field); });
    };
    // Every field but the id (where the table has one) and "UFID", the first field of a
    // dBase file too: the row takes all of them or none.
    MXStringArray fields;
    MXStringArray row;
    // With fields ID, UFID, NAME, USE and a key field, the loop starts at 1, skips UFID and
    // collects NAME and USE; without a key field it starts at 0.
    for (std::int16_t j = source.HasKeyField(table) ? 1 : 0; j < nCount; ++j) {
        const std::string& field = (*names)[std::size_t(j)];
        if (SameName(field, kUfidField) || !targetHas(field))
            continue;
        fields.push_back(field);
        row.push_back((*values)[std::size_t(j)]);
    }
    MXValueMisfit misfit;
    if (writer.WriteFields(table, target.m_nId, fields, row, misfit))
        return true;
    // A write can also be refused without a misfit, in which case a general message naming the
    // layer and entity id is given, so refusal is not left empty.
    refusal = misfit
                  ? MXMisfitMessage(table, misfit)
                  : "레이어 '" + table + "'의 객체 " + std::to_string(target.m_nId) + "에 속성을 복사하지 못했습니다.";
    return true;
}
