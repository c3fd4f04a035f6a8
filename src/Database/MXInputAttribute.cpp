/*
 * Fills the attribute input form with the row of a picked entity and writes the operator's values
 * back. A pick loads its first entity and queues the rest, and each right click brings up the next
 * one until the queue runs out. Loading finds the engine of the entity's data set and keeps it for
 * the later write, so a write must follow a load. The data set observer calls keep this state
 * valid: entity pointers are dropped when objects leave, and typed values are offered for writing
 * or carried across when a store moves.
 */
#include "Database/MXInputAttribute.h"

#include "Database/MXAttributeUndo.h"
#include "Database/MXValueFit.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr char MSG_FIELD_MISSING[] = "%s 테이블 또는 %s 필드가 존재하지 않습니다.";
constexpr char MSG_TABLE_MISSING[] = "Table is not existed";
constexpr char MSG_NOT_WRITTEN[] = "레이어 '%s'의 속성을 저장하지 못했습니다. 속성 파일을 쓸 수 없습니다.";

std::string NamedText(const char* pattern, const std::string& value)
{
    // The pattern must contain %s: without it find gives npos and replace throws.
    std::string text = pattern;
    text.replace(text.find("%s"), 2, value);
    return text;
}

void ShowFieldMissing(const std::string& table, const std::string& field)
{
    std::string text = MSG_FIELD_MISSING;
    // The first replace uses up the first %s, so the same search now finds the second one. The
    // table therefore has to go in before the field.
    text.replace(text.find("%s"), 2, table);
    text.replace(text.find("%s"), 2, field);
    MXMessageBox(text);
}

// The pending values of an entity that has no record yet: the newest change record of
// the entity gives each position it has.
void ApplyHistory(const CMXAttributeHistory& history, int nEntityId, std::size_t nIndex, std::string& value)
{
    // Later records overwrite earlier ones position by position. If an entity has a record of five
    // values and then one of three, positions 0 to 2 come from the second and positions 3 and 4
    // keep those of the first.
    for (int i = 0; i < history.GetAppliedCount(); ++i) {
        const CMXAttributeChangeRecord& record = history.GetRecord(i);
        if (record.m_nEntityId == nEntityId && nIndex < record.m_arrValues.size())
            value = record.m_arrValues[nIndex];
    }
}

bool ParseId(const std::string& text, int& nId)
{
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good id. The range test matters where long is wider than 32 bits; text
    // without digits leaves end at the start.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return false;
    nId = static_cast<int>(value);
    return true;
}

} // namespace

void CMXAttributeInputForm::ClearFields()
{
    // Dropping the field names is what disables Apply, which returns 0 without them. Names, types
    // and values go together because they are matched by position.
    m_arrValue.clear();
    m_arrType.clear();
    m_pFieldNames.reset();
    m_bFirstFieldIsKey = true;
}

CMXInputAttribute::CMXInputAttribute()
{
    m_nMode = MX_MODE_ATTRIBUTE_INPUT;
    MXAddDataSetObserver(this);
}

CMXInputAttribute::~CMXInputAttribute()
{
    MXRemoveDataSetObserver(this);
}

void CMXInputAttribute::OnObjectsLeaving()
{
    // The queue and the current entity are plain pointers to objects about to go, so both are
    // dropped before the form is emptied and hidden.
    ClearQueue();
    if (m_pInputDlg) {
        m_pInputDlg->ClearFields();
        m_pInputDlg->HideForm();
    }
}

bool CMXInputAttribute::ShowsRowOf(const CMXVectorEngine& dataSet) const
{
    const CMXSystemLayer* layer = m_pEntity ? m_pEntity->m_pSystemLayer : nullptr;
    const CMXUserLayer* group = layer ? layer->m_pUserLayer : nullptr;
    return m_pInputDlg && group && group->m_pVectorEngine == &dataSet;
}

void CMXInputAttribute::OnStoreMoving(CMXVectorEngine& dataSet)
{
    // Values kept from an earlier move must not turn up in this one, whichever way this call ends.
    m_keptTyped.clear();
    if (!ShowsRowOf(dataSet) || !m_pInputDlg->m_pFieldNames)
        return;
    CMXAttributeInputForm& form = *m_pInputDlg;
    MXStringArray typed;
    // Values are compared by position, so a grid of another size cannot be matched with the loaded
    // row. A grid equal to that row has nothing pending and raises no question.
    if (!form.TypedValues(typed) || typed.size() != form.m_arrValue.size() || typed == form.m_arrValue)
        return;
    std::vector<std::pair<std::string, std::string>> changed;
    std::string fields;
    for (std::size_t i = 0; i < typed.size() && i < form.m_pFieldNames->size(); ++i)
        if (typed[i] != form.m_arrValue[i]) {
            changed.emplace_back((*form.m_pFieldNames)[i], typed[i]);
            fields += "\n- " + (*form.m_pFieldNames)[i] + ": " + typed[i];
        }
    const std::string question = "속성 입력 창에 적용하지 않은 값이 있습니다 (레이어 " + form.m_strLayerName + ", ID " +
                                 form.m_strId + "):" + fields + "\n\n" + dataSet.m_pszFilePath +
                                 " 지도의 속성 저장소를 옮기기 전에 이 값을 적용하시겠습니까?\n예: 적용합니다   "
                                 "아니요: 적용하지 않고 속성 입력 창에 그대로 둡니다";
    if (MXPromptDefaultNo(question, "속성 입력", MXPromptIcon::Question) == MXPromptAnswer::Yes) {
        const MXStringArray loaded = form.m_arrValue;
        // Apply writes m_arrValue, not the grid, so the typed values are put there first. If it
        // refuses, the loaded ones come back and the form still holds what was read from the
        // store.
        form.m_arrValue = typed;
        if (Apply())
            return;
        form.m_arrValue = loaded;
    }
    // Not applied (declined, or refused with its reason): the values stay typed.
    m_keptTyped = std::move(changed);
}

void CMXInputAttribute::OnStoreMoved(CMXVectorEngine& dataSet)
{
    std::vector<std::pair<std::string, std::string>> kept;
    // The swap empties the member before the first return, so the kept values are used for one
    // move at most.
    kept.swap(m_keptTyped);
    if (!ShowsRowOf(dataSet))
        return;
    // LoadEntity appends to the value and type lists, so they must be empty before the row is read
    // again from the moved store.
    m_pInputDlg->ClearFields();
    LoadEntity(m_pEntity);
    // The moved store may lay the fields out otherwise: each value goes back to its field
    // by name.
    const CMXAttributeInputForm& form = *m_pInputDlg;
    if (kept.empty() || !form.m_pFieldNames)
        return;
    // Starts from the freshly loaded row, so fields the operator did not touch show what the store
    // holds now. A kept field with no match by name is dropped.
    MXStringArray typed = form.m_arrValue;
    for (const auto& [field, value] : kept)
        for (std::size_t i = 0; i < typed.size() && i < form.m_pFieldNames->size(); ++i)
            if (MXSameTextIgnoringCase((*form.m_pFieldNames)[i], field))
                typed[i] = value;
    m_pInputDlg->ShowTypedValues(typed);
}

void CMXInputAttribute::Init(CMXAttributeInputForm* pDialog, CMXMapFileSet* pMapFileSet, CMXDBEngineArray* pEngines)
{
    m_pInputDlg = pDialog;
    m_pMapFileSet = pMapFileSet;
    m_pDBEngines = pEngines;
}

short CMXInputAttribute::OnLButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t)
{
    return SetEntities(select.m_listCandidate);
}

short CMXInputAttribute::OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t)
{
    return OnRButtonDown();
}

void CMXInputAttribute::ClearQueue()
{
    m_queue.RemoveAll();
    m_pEntity = nullptr;
}

short CMXInputAttribute::SetEntities(const CMXCursorList& entities)
{
    ClearQueue();
    if (m_pInputDlg)
        m_pInputDlg->ClearFields();
    bool bFirst = true;
    for (CMXEntity* entity : entities) {
        // With A, B and C picked, A is loaded at once and B and C wait in the queue for right
        // clicks.
        if (bFirst)
            LoadEntity(entity);
        else
            m_queue.AddTail(entity);
        bFirst = false;
    }
    // Puts the queue's cursor at its head, where the GetNext calls in OnRButtonDown start.
    m_queue.MoveFirst();
    return MX_TOOL_DONE;
}

short CMXInputAttribute::OnRButtonDown()
{
    if (!m_pInputDlg)
        return MX_TOOL_DONE;
    // Nothing was queued, as after a pick of one entity: the right click just closes the form. A
    // queue that has been run through ends in the else branch below, when GetNext gives null.
    if (m_queue.GetCount() == 0) {
        m_pInputDlg->HideForm();
        m_pEntity = nullptr;
        return MX_TOOL_DONE;
    }
    m_pInputDlg->ClearFields();
    if (CMXEntity* next = m_queue.GetNext()) {
        LoadEntity(next);
        m_pInputDlg->Activate();
    } else {
        m_pEntity = nullptr;
        m_pInputDlg->HideForm();
    }
    return MX_TOOL_DONE;
}

// Callers clear the form's fields first, since types and values are appended here. An entity
// without a layer, group or data set leaves everything as it was; one whose data set has no engine
// sets only the form's name, id and description and does not show it.
void CMXInputAttribute::LoadEntity(CMXEntity* pEntity)
{
    CMXSystemLayer* layer = pEntity ? pEntity->m_pSystemLayer : nullptr;
    CMXUserLayer* group = layer ? layer->m_pUserLayer : nullptr;
    CMXVectorEngine* dataSet = group ? group->m_pVectorEngine : nullptr;
    if (!dataSet || !m_pInputDlg)
        return;
    m_pEntity = pEntity;
    CMXAttributeInputForm& form = *m_pInputDlg;
    form.m_strLayerName = group->m_pszName;
    form.m_strId = std::to_string(pEntity->m_nId);
    form.m_strDescription = group->m_pszDescription;
    m_pCurrentEngine = m_pDBEngines ? m_pDBEngines->FindByDataSetId(dataSet->m_nDataSetId) : nullptr;
    if (!m_pCurrentEngine)
        return;
    CMXDBEngine& engine = *m_pCurrentEngine;
    const std::string& table = group->m_pszName;
    const std::int16_t nCount = engine.GetFieldCount(table);
    if (nCount > 0) {
        form.m_pFieldNames = engine.GetFieldNames(table);
        // Fewer names than the field count would make the indexing below run past the list, so the
        // form is shown without fields instead.
        if (!form.m_pFieldNames || form.m_pFieldNames->size() < std::size_t(nCount)) {
            form.ClearFields();
        } else {
            for (std::int16_t i = 0; i < nCount; ++i) {
                const std::string& field = (*form.m_pFieldNames)[std::size_t(i)];
                const std::string type = engine.GetFieldType(table, field);
                if (type.empty()) {
                    ShowFieldMissing(table, field);
                    form.ClearFields();
                    return;
                }
                form.m_arrType.push_back(type);
            }
            // A table without an id field (a dBase file's own) shows its first field too.
            const bool bKeyed = engine.HasKeyField(table);
            form.m_bFirstFieldIsKey = bKeyed;
            for (std::int16_t j = 0; j < nCount; ++j) {
                // The id column is filled from the entity itself, not the store, so it is right
                // even when the entity has no row yet.
                if (j == 0 && bKeyed) {
                    form.m_arrValue.push_back(form.m_strId);
                    continue;
                }
                std::int16_t nFound = 0;
                std::string value = engine.GetValueByIndex(nFound, table, pEntity->m_nId, j);
                // nFound stays 0 when the store has no value to give; the change history then
                // supplies it by the same field position.
                if (nFound == 0)
                    ApplyHistory(engine.m_history, pEntity->m_nId, std::size_t(j), value);
                form.m_arrValue.push_back(value);
            }
        }
    }
    form.ShowFilled();
}

int CMXInputAttribute::Apply()
{
    // A dialog cleared while shown (its entity or layer was removed) has no field list:
    // nothing is written.
    if (!m_pCurrentEngine || !m_pInputDlg || !m_pInputDlg->m_pFieldNames)
        return 0;
    CMXDBEngine& engine = *m_pCurrentEngine;
    CMXAttributeInputForm& form = *m_pInputDlg;
    const std::string& table = form.m_strLayerName;
    const std::int16_t nCount = engine.GetFieldCount(table);
    if (nCount <= 0) {
        MXMessageBox(MSG_TABLE_MISSING);
        return 0;
    }
    const MXStringArray& names = *form.m_pFieldNames;
    // The table may have changed since the form was filled. Both lists must cover the current
    // field count, as the loop and the copy below index up to it.
    if (names.size() < std::size_t(nCount) || form.m_arrValue.size() < std::size_t(nCount))
        return 0;
    // Each field is checked by name and position before anything is written, so a missing one
    // stops the whole row.
    for (std::int16_t i = 0; i < nCount; ++i) {
        if (engine.GetFieldTypeAt(table, names[std::size_t(i)], i).empty()) {
            ShowFieldMissing(table, names[std::size_t(i)]);
            return 0;
        }
    }
    int nId = 0;
    if (!ParseId(form.m_strId, nId))
        return 0;
    // The record is always the entity's own: an id field holds the entity id whatever the
    // grid shows; a table without one takes its first field as the operator gave it.
    MXStringArray values(form.m_arrValue.begin(), form.m_arrValue.begin() + nCount);
    if (engine.HasKeyField(table))
        values[0] = form.m_strId;
    // The write is a step of the edit history: Undo gives the row its old values back.
    CMXUndoManager* pHistory = m_pMapFileSet ? m_pMapFileSet->m_pUndoManager : nullptr;
    MXValueMisfit misfit;
    bool bChanged = false;
    const int nResult = MXWriteAttributeRow(engine, *m_pDBEngines, pHistory, table, nId, values, misfit, &bChanged);
    if (!nResult) {
        // A misfit names the value that the table cannot take; without one, the store itself
        // failed to write.
        MXMessageBox(misfit ? MXMisfitMessage(table, misfit) : NamedText(MSG_NOT_WRITTEN, table), std::string(),
                     MXPromptIcon::Warning);
        return 0;
    }
    // A changed row is an edit of the map (kept in memory, it reaches its store with the
    // next save): closing must offer one.
    if (CMXVectorEngine* dataSet = m_pMapFileSet ? m_pMapFileSet->FindById(engine.m_nDataSetId) : nullptr;
        dataSet && bChanged)
        dataSet->SetModified();
    return nResult;
}
