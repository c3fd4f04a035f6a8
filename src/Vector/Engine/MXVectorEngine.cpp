/*
 * Holds the contents of one vector data set: user layers that contain system layers that contain
 * entities, beside the lists of symbols, text styles and user line styles. An entity is placed by
 * finding its system layer by id, computing its box from the symbol or text style it refers to,
 * and then linking it, so layers and definitions must be present before the entities that use
 * them. For layers, symbols and text styles, the id and name forms of a removal find the object
 * and run the pointer form, so the same refusals apply. Extents are stored per system layer, per
 * user layer and for the data set; adding widens them, and shrinking them takes a recalculation.
 */
#include "Vector/Engine/MXVectorEngine.h"

#include "Platform/FrameServices.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXLayerSettingsAsRead.h"
#include "Vector/Engine/MXShapelessRecords.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <system_error>
#include <type_traits>
#include <vector>

namespace {

// Single-byte letters A-Z only; every other byte stays as it is.
void LowerAsciiInPlace(std::string& text)
{
    // Each capital moves up by 'a' - 'A' = 32, so 'M' (77) becomes 'm' (109).
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
}

// Name finds: a null or empty name finds nothing and a layer without a name never matches.
bool NameMatches(const std::string& stored, const char* pszName)
{
    // The null test has to come first, since the later terms read through the pointer.
    return pszName && *pszName && !stored.empty() && MXSameTextIgnoringCase(stored, pszName);
}

// The union of the extents of the user layer's system layers.
void RecalcUserLayerExtent(CMXUserLayer& userLayer)
{
    // Starting from an empty box is what lets the extent shrink; Union on the old box could only
    // widen it.
    userLayer.m_mxMBR.SetEmpty();
    for (const CMXSystemLayer* layer : userLayer.m_mxSystemLayerList)
        if (layer)
            userLayer.m_mxMBR.Union(layer->m_mxMBR);
}

// Unlinks the first item that is the pointer (by its number, which is how the lists
// unlink); nothing when the first item with that number is another object.
template <typename List, typename Item, typename Number>
bool UnlinkByNumber(List& list, Item* item, Number nNumber, Number Item::*member)
{
    // With two items numbered 7 and the second one asked for, the walk meets the first, sees
    // another object and gives up: removing by number 7 would unlink the wrong one.
    for (Item* candidate : list)
        if (candidate && candidate->*member == nNumber) {
            if (candidate != item)
                return false;
            // The walk ends right after the removal, because the list it was stepping through has
            // changed.
            list.RemoveByNumber(nNumber);
            return true;
        }
    return false;
}

// The operation on the object a find gave, or failure when it found nothing.
template <typename Object>
int OnFound(CMXVectorEngine& engine, Object* object, int (CMXVectorEngine::*operation)(Object*))
{
    // The pointer form does all the work and all the checking, so a removal by id or name can fail
    // either because nothing was found or because the operation itself refused.
    return object ? (engine.*operation)(object) : MX_RESULT_FAILURE;
}

// The first item of a list of pointers that is set and matches, or null.
template <typename List, typename Match>
auto FindFirst(const List& list, Match matches) -> std::remove_cvref_t<decltype(*std::begin(list))>
{
    // The return type is the list's own element type without reference or const, so one template
    // serves layers, symbols and line styles. Empty slots are skipped before the match runs, so a
    // match may take its argument by reference.
    for (auto* item : list)
        if (item && matches(*item))
            return item;
    return nullptr;
}

// The first system layer, over every user layer in list order, that matches, or null.
template <typename Match> CMXSystemLayer* FindFirstSystemLayer(const CMXUserLayerList& userLayers, Match matches)
{
    for (const CMXUserLayer* userLayer : userLayers)
        if (userLayer)
            if (CMXSystemLayer* layer = FindFirst(userLayer->m_mxSystemLayerList, matches))
                return layer;
    return nullptr;
}

// The first text style that matches, or null (the list holds no null styles).
template <typename Match> CMXTextStyle* FindFirstTextStyle(const CMXTextStyleList& styles, Match matches)
{
    for (int i = 0; i < styles.GetCount(); ++i)
        if (CMXTextStyle* style = styles.GetAt(i); matches(*style))
            return style;
    return nullptr;
}

// Takes the system layer out of its user layer and the priority list; false when
// its user layer does not hold it under its number.
bool UnlinkSystemLayer(CMXSystemLayer& layer)
{
    // Both the user layer and its engine must be set; the two callers check this first. The layer
    // is compared by address as well as by number, so another layer that carries the same number
    // is not unlinked in its place. The layer object itself is not freed here.
    CMXUserLayer& userLayer = *layer.m_pUserLayer;
    if (userLayer.FindSystemLayerByNumber(layer.m_nLayerId) != &layer)
        return false;
    userLayer.m_mxSystemLayerList.RemoveByNumber(layer.m_nLayerId);
    userLayer.m_pVectorEngine->m_mxPriorityList.RemoveNumber(layer.m_nLayerId);
    return true;
}

} // namespace

// The settings kept as read are dropped first, while the layers still exist. System layers are
// freed through their user layers, so this must happen before the user layers go; afterwards their
// lists could no longer be reached.
CMXVectorEngine::~CMXVectorEngine()
{
    MXForgetLayerSettingsAsRead(*this);
    for (CMXUserLayer* userLayer : m_mxUserLayerList)
        if (userLayer)
            userLayer->m_mxSystemLayerList.DeleteAll();
    m_mxUserLayerList.DeleteAll();
    m_mxSymbolList.DeleteAll();
    m_mxUserLineStyleList.DeleteAll();
    m_mxTextStyleList.DeleteAll();
    // The records without geometry kept beside the data set go with it.
    MXForgetShapelessRecords(*this);
}

// ---- Entities ----

bool CMXVectorEngine::PrepareEntity(CMXEntity& entity)
{
    // Brings the entity's box up to date before it is linked, because the callers widen the layer
    // extents with that box. A symbol or text entity whose definition is not in this data set is
    // refused, since its box cannot be computed without it.
    switch (entity.GetType()) {
    case MX_ENTITY_SYMBOL: {
        auto& placed = static_cast<CMXSymbolEntity&>(entity);
        // The id is read as unsigned 16 bit, as in the symbol search: a stored -25536 stands for
        // 40000.
        const CMXSymbol* symbol = FindSymbolById(static_cast<std::uint16_t>(placed.m_nSymbolId));
        if (!symbol)
            return false;
        placed.UpdateMBR(*symbol);
        return true;
    }
    case MX_ENTITY_TEXT: {
        auto& text = static_cast<CMXText&>(entity);
        CMXTextStyle* style = FindTextStyleById(text.m_nTextStyleId);
        if (!style)
            return false;
        // The entity keeps a direct pointer to the style beside the id, so it is set again each
        // time the entity is prepared.
        text.m_pTextStyle = style;
        text.UpdateMBR(style);
        return true;
    }
    default:
        entity.UpdateMBR();
        return true;
    }
}

namespace {

// Whether the two paths name one file.
bool SameFile(const std::string& a, const std::string& b)
{
    // Equal spellings are settled without touching the disk. Otherwise both paths are brought to
    // canonical form, which also works when the last parts do not exist yet; a path that cannot be
    // resolved counts as a different file.
    if (a == b)
        return true;
    std::error_code error;
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
    if (error)
        return false;
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
    return !error && first == second;
}

} // namespace

// Returns what was left out when the file was read, or an empty text when nothing is noted for it.
// The entries are compared as files and not as text, so another spelling of the same path finds
// the note too.
std::string CMXVectorEngine::ReadInPart(const std::string& path) const
{
    for (const auto& [file, left] : m_filesReadInPart)
        if (!path.empty() && SameFile(file, path))
            return left;
    return std::string();
}

// The empty path is ruled out first, because it would compare equal to the path of a data set that
// has none.
bool CMXVectorEngine::IsOwnFile(const std::string& path) const
{
    return !path.empty() && SameFile(m_pszFilePath, path);
}

// Removes every entry that names the file: entries are keyed by the path as it was spelled, so one
// file can have more than one.
void CMXVectorEngine::ForgetReadInPart(const std::string& path)
{
    std::erase_if(m_filesReadInPart, [&](const auto& entry) { return SameFile(entry.first, path); });
}

// Only a damaged read with a known path leaves a note. Newer losses go in front: noting A and then
// B gives "B, A", and noting A again changes nothing because the text already contains it.
void CMXVectorEngine::NoteReadInPart(const std::string& path, const MXReadReport& report)
{
    if (!report.IsDamaged() || path.empty())
        return;
    // Reads nest (a map's reader inside an opening that reports the same read): what one
    // of them noted is not noted twice.
    const std::string lost = MXLeftOutOfMap(report);
    std::string& leftOut = m_filesReadInPart[path];
    if (leftOut.find(lost) == std::string::npos)
        leftOut = lost + (leftOut.empty() ? "" : ", " + leftOut);
}

// Gives the entity a new id and links it at the end of its layer. On failure it is not linked, so
// it remains the caller's to free. The layer is looked up by the entity's m_nLayerId, which must
// be set beforehand.
int CMXVectorEngine::AddEntity(CMXEntity* entity)
{
    if (!entity)
        return MX_RESULT_FAILURE;
    CMXSystemLayer* layer = FindSystemLayerById(entity->m_nLayerId);
    if (!layer)
        return MX_RESULT_FAILURE;
    // The id is taken before the checks: a refused entity leaves a gap in the ids.
    entity->m_nId = static_cast<int>(m_nNextEntityId++);
    if (!PrepareEntity(*entity))
        return MX_RESULT_FAILURE;
    entity->m_pSystemLayer = layer;
    layer->m_mxEntityList.AddTail(entity);
    layer->m_mxMBR.Union(entity->m_mxMBR);
    m_mxMBR.Union(layer->m_mxMBR);
    SetModified();
    return MX_RESULT_SUCCESS;
}

// Links an entity under the id it already has, where AddEntity would number it anew. The extents
// are widened at all three levels, from the system layer up to the data set.
int CMXVectorEngine::InsertEntity(CMXEntity* entity)
{
    if (!entity)
        return MX_RESULT_FAILURE;
    CMXSystemLayer* layer = FindSystemLayerById(entity->m_nLayerId);
    if (!layer || !PrepareEntity(*entity))
        return MX_RESULT_FAILURE;
    entity->m_pSystemLayer = layer;
    layer->m_mxEntityList.AddTail(entity);
    layer->m_mxMBR.Union(entity->m_mxMBR);
    if (CMXUserLayer* userLayer = layer->m_pUserLayer) {
        userLayer->m_mxMBR.Union(entity->m_mxMBR);
        m_mxMBR.Union(userLayer->m_mxMBR);
    } else {
        m_mxMBR.Union(entity->m_mxMBR);
    }
    SetModified();
    return MX_RESULT_SUCCESS;
}

// The notice goes out before anything is unlinked, and also when the call then fails. No extent is
// recomputed here, so the stored boxes can stay wider than what is left.
int CMXVectorEngine::RemoveEntity(CMXEntity* entity)
{
    MXNotifyObjectsLeaving();
    if (!entity)
        return MX_RESULT_FAILURE;
    // The layer id decides; the entity's own layer pointer is used only when no layer has that id.
    CMXSystemLayer* layer = FindSystemLayerById(entity->m_nLayerId);
    if (!layer)
        layer = entity->m_pSystemLayer;
    if (!layer)
        return MX_RESULT_FAILURE;
    // The entity itself where the layer keeps it; otherwise the first with its id.
    if (!layer->m_mxEntityList.UnlinkAtPlace(entity))
        layer->m_mxEntityList.RemoveById(entity->m_nId);
    SetModified();
    return MX_RESULT_SUCCESS;
}

// Searches the layers in list order and takes the first entity with the id. The notice is sent
// only once a layer has been found, unlike in RemoveEntity.
int CMXVectorEngine::RemoveEntityById(int nId)
{
    CMXSystemLayer* layer = FindFirstSystemLayer(
        m_mxUserLayerList, [nId](const CMXSystemLayer& each) { return each.m_mxEntityList.FindById(nId) != nullptr; });
    if (!layer)
        return MX_RESULT_FAILURE;
    MXNotifyObjectsLeaving();
    layer->m_mxEntityList.RemoveById(nId);
    SetModified();
    return MX_RESULT_SUCCESS;
}

// Puts the new entity in the old one's slot, so the order within the layer stays the same. Returns
// the old entity, which the layer no longer holds, or null when nothing was replaced. The new
// entity is not prepared and no extent is widened: its box and text style must already be right.
CMXEntity* CMXVectorEngine::ReplaceEntity(CMXEntity* oldEntity, CMXEntity* newEntity)
{
    if (!oldEntity)
        return nullptr;
    CMXSystemLayer* layer = FindSystemLayerById(oldEntity->m_nLayerId);
    if (!layer)
        return nullptr;
    CMXCursorList& list = layer->m_mxEntityList;
    int nIndex = 0;
    for (CMXEntity* item : list) {
        if (item == oldEntity) {
            // Changing the slot during the walk works because the method returns before the walk
            // goes on.
            list.SetAt(nIndex, newEntity);
            if (newEntity)
                newEntity->m_pSystemLayer = layer;
            SetModified();
            return oldEntity;
        }
        ++nIndex;
    }
    return nullptr;
}

CMXEntity* CMXVectorEngine::FindEntityById(int nId) const
{
    // The match stores the entity it finds as a side effect, so the layer that the search returns
    // is not needed.
    CMXEntity* entity = nullptr;
    FindFirstSystemLayer(m_mxUserLayerList, [&](const CMXSystemLayer& layer) {
        entity = layer.m_mxEntityList.FindById(nId);
        return entity != nullptr;
    });
    return entity;
}

// Counted afresh on each call by visiting every layer; no total is kept that edits would have to
// maintain.
int CMXVectorEngine::GetEntityCount() const
{
    int nCount = 0;
    for (const CMXUserLayer* userLayer : m_mxUserLayerList)
        if (userLayer)
            for (const CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
                if (layer)
                    nCount += layer->m_mxEntityList.GetCount();
    return nCount;
}

void CMXVectorEngine::MoveAll(const CMXVertex& offset)
{
    for (CMXUserLayer* userLayer : m_mxUserLayerList)
        if (userLayer)
            userLayer->MoveEntities(offset);
}

// ---- System layers ----

int CMXVectorEngine::AddSystemLayer(CMXSystemLayer* layer)
{
    if (!layer)
        return MX_RESULT_FAILURE;
    // The user layer must already be in the data set, because it is found through the id the layer
    // carries. A failure returns before a number is used up.
    CMXUserLayer* userLayer = FindUserLayerById(layer->m_nUserLayerId);
    if (!userLayer)
        return MX_RESULT_FAILURE;
    layer->m_nLayerId = m_nNextSystemLayerId++;
    layer->m_pUserLayer = userLayer;
    userLayer->AddSystemLayer(layer);
    userLayer->m_mxMBR.Union(layer->m_mxMBR);
    m_mxMBR.Union(layer->m_mxMBR);
    // New layers enter at the head of the priority list, ahead of those already there.
    m_mxPriorityList.AddHead(layer->m_nLayerId);
    SetModified();
    return MX_RESULT_SUCCESS;
}

// Links a layer under the number it already has. Unlike AddSystemLayer, it does not itself touch
// the priority list, the extents or the modified mark, so a caller that needs them must see to
// them.
int CMXVectorEngine::AttachSystemLayer(CMXSystemLayer* layer)
{
    if (!layer)
        return MX_RESULT_FAILURE;
    CMXUserLayer* userLayer = FindUserLayerById(layer->m_nUserLayerId);
    if (!userLayer)
        return MX_RESULT_FAILURE;
    layer->m_pUserLayer = userLayer;
    userLayer->AddSystemLayer(layer);
    return MX_RESULT_SUCCESS;
}

// Takes the layer out without freeing it, so the caller has to keep or delete it. The user layer's
// extent is recomputed, but the data set's is not.
int CMXVectorEngine::DetachSystemLayer(CMXSystemLayer* layer)
{
    if (!layer || !layer->m_pUserLayer || !layer->m_pUserLayer->m_pVectorEngine)
        return MX_RESULT_FAILURE;
    CMXUserLayer& userLayer = *layer->m_pUserLayer;
    if (!UnlinkSystemLayer(*layer))
        return MX_RESULT_FAILURE;
    RecalcUserLayerExtent(userLayer);
    SetModified();
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::DetachSystemLayerById(short nId)
{
    return OnFound(*this, FindSystemLayerById(nId), &CMXVectorEngine::DetachSystemLayer);
}

int CMXVectorEngine::DetachSystemLayerByName(const char* pszName)
{
    return OnFound(*this, FindSystemLayerByName(pszName), &CMXVectorEngine::DetachSystemLayer);
}

int CMXVectorEngine::DeleteSystemLayer(CMXSystemLayer* layer)
{
    MXNotifyObjectsLeaving();
    if (!layer || !layer->m_pUserLayer || !layer->m_pUserLayer->m_pVectorEngine)
        return MX_RESULT_FAILURE;
    // The active layer is refused before anything is unlinked, so m_nActiveLayerId does not lose
    // its layer through this call.
    if (layer->m_nLayerId == m_nActiveLayerId) {
        MXFrameServices().AddCommandMessage("Active Layer는 지울 수 없습니다.", MX_COMMAND_ERROR);
        return MX_RESULT_FAILURE;
    }
    // The reference is taken now because the user layer is still needed after the system layer has
    // been deleted.
    CMXUserLayer& userLayer = *layer->m_pUserLayer;
    if (!UnlinkSystemLayer(*layer))
        return MX_RESULT_FAILURE;
    delete layer;

    // The old box is copied so that the data set's extent is rebuilt only when the user layer's
    // has changed. With layers spanning x 0 to 100 and 10 to 30, deleting the second leaves 0 to
    // 100 and nothing more is done; deleting the first leaves 10 to 30 and the total is rebuilt.
    const CMXMBR kept = userLayer.m_mxMBR;
    RecalcUserLayerExtent(userLayer);
    if (userLayer.m_mxMBR.GetRelation(kept) != MX_MBR_EQUAL) {
        m_mxMBR.SetEmpty();
        for (const CMXUserLayer* each : m_mxUserLayerList)
            if (each)
                m_mxMBR.Union(each->m_mxMBR);
    }
    SetModified();
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::DeleteSystemLayerById(short nId)
{
    return OnFound(*this, FindSystemLayerById(nId), &CMXVectorEngine::DeleteSystemLayer);
}

int CMXVectorEngine::DeleteSystemLayerByName(const char* pszName)
{
    return OnFound(*this, FindSystemLayerByName(pszName), &CMXVectorEngine::DeleteSystemLayer);
}

CMXSystemLayer* CMXVectorEngine::FindSystemLayerById(short nId) const
{
    for (const CMXUserLayer* userLayer : m_mxUserLayerList)
        if (userLayer)
            if (CMXSystemLayer* layer = userLayer->FindSystemLayerByNumber(nId))
                return layer;
    return nullptr;
}

CMXSystemLayer* CMXVectorEngine::FindSystemLayerByName(const char* pszName) const
{
    return FindFirstSystemLayer(
        m_mxUserLayerList, [pszName](const CMXSystemLayer& layer) { return NameMatches(layer.m_pszName, pszName); });
}

// ---- User layers ----

int CMXVectorEngine::AddUserLayer(CMXUserLayer* layer)
{
    if (!layer)
        return MX_RESULT_FAILURE;
    layer->m_nLayerId = m_nNextUserLayerId++;
    return AttachUserLayer(layer);
}

// Keeps the number the layer already has. The back pointer set here is needed later: detaching or
// deleting a system layer fails when its user layer has no engine.
int CMXVectorEngine::AttachUserLayer(CMXUserLayer* layer)
{
    if (!layer)
        return MX_RESULT_FAILURE;
    layer->m_pVectorEngine = this;
    m_mxUserLayerList.AddTail(layer);
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::DeleteUserLayer(CMXUserLayer* layer)
{
    MXNotifyObjectsLeaving();
    if (!layer)
        return MX_RESULT_FAILURE;
    // The user layer is refused when the active system layer belongs to it, since its system
    // layers are deleted with it.
    const CMXSystemLayer* active = FindSystemLayerById(m_nActiveLayerId);
    if (active && active->m_nUserLayerId == layer->m_nLayerId) {
        MXFrameServices().AddCommandMessage("Active Layer를 포함하는 User Layer는 지울 수 없습니다.", MX_COMMAND_ERROR);
        return MX_RESULT_FAILURE;
    }
    const int nIndex = [&] {
        int i = 0;
        for (const CMXUserLayer* each : m_mxUserLayerList) {
            if (each == layer)
                return i;
            ++i;
        }
        return -1;
    }();
    // The position serves only to prove that the layer is in this data set; a layer from elsewhere
    // is left untouched.
    if (nIndex < 0)
        return MX_RESULT_FAILURE;
    // The numbers must leave the priority list before DeleteAll, because they are read from the
    // system layers it frees.
    for (const CMXSystemLayer* systemLayer : layer->m_mxSystemLayerList)
        if (systemLayer)
            m_mxPriorityList.RemoveNumber(systemLayer->m_nLayerId);
    layer->m_mxSystemLayerList.DeleteAll();

    // The list unlinks by position: rebuild it without the layer, keeping the order.
    std::vector<CMXUserLayer*> kept;
    for (CMXUserLayer* each : m_mxUserLayerList)
        if (each != layer)
            kept.push_back(each);
    m_mxUserLayerList.RemoveAll();
    for (CMXUserLayer* each : kept)
        m_mxUserLayerList.AddTail(each);
    delete layer;
    SetModified();
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::DeleteUserLayerById(short nId)
{
    return OnFound(*this, FindUserLayerById(nId), &CMXVectorEngine::DeleteUserLayer);
}

int CMXVectorEngine::DeleteUserLayerByName(const char* pszName)
{
    return OnFound(*this, FindUserLayerByName(pszName), &CMXVectorEngine::DeleteUserLayer);
}

CMXUserLayer* CMXVectorEngine::FindUserLayerById(short nId) const
{
    return FindFirst(m_mxUserLayerList, [nId](const CMXUserLayer& layer) { return layer.m_nLayerId == nId; });
}

CMXUserLayer* CMXVectorEngine::FindUserLayerByName(const char* pszName) const
{
    return FindFirst(m_mxUserLayerList,
                     [pszName](const CMXUserLayer& layer) { return NameMatches(layer.m_pszName, pszName); });
}

bool CMXVectorEngine::EnsureDefaultLayer()
{
    // Safe to repeat: each layer is made only when it is not found. The user layer comes first
    // because AddSystemLayer looks it up by id.
    CMXUserLayer* userLayer = FindUserLayerByName("default");
    if (!userLayer) {
        auto made = std::make_unique<CMXUserLayer>();
        made->SetName("default");
        // The pointer is released only after the add succeeded, when the list holds the layer; on
        // failure the unique_ptr frees it.
        if (AddUserLayer(made.get()) != MX_RESULT_SUCCESS)
            return false;
        userLayer = made.release();
    }
    if (!userLayer->FindSystemLayerByName("0")) {
        auto layer = std::make_unique<CMXSystemLayer>();
        layer->m_nUserLayerId = userLayer->m_nLayerId;
        layer->SetName("0");
        layer->SetByLayer(true).SetFillPolygon(true);
        if (AddSystemLayer(layer.get()) != MX_RESULT_SUCCESS)
            return false;
        layer.release();
    }
    return true;
}

// ---- Symbols ----

int CMXVectorEngine::AddSymbol(CMXSymbol* symbol)
{
    if (!symbol)
        return MX_RESULT_FAILURE;
    // The number is stored as a short, so 40000 is kept as -25536; lookups cast it back to
    // unsigned 16 bit.
    symbol->m_nSymbolId = static_cast<short>(m_nNextSymbolId++);
    m_mxSymbolList.Add(symbol, false);
    SetModified();
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::RemoveSymbol(CMXSymbol* symbol)
{
    if (!symbol)
        return MX_RESULT_FAILURE;
    // Unlinks only when the first symbol with this id is the very object passed, as the list
    // removes by id. The symbol is not freed here, and success is returned even when it was not in
    // the list.
    if (FindSymbolById(static_cast<std::uint16_t>(symbol->m_nSymbolId)) == symbol)
        m_mxSymbolList.RemoveById(symbol->m_nSymbolId);
    SetModified();
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::RemoveSymbolById(std::uint16_t nId)
{
    return OnFound(*this, FindSymbolById(nId), &CMXVectorEngine::RemoveSymbol);
}

int CMXVectorEngine::RemoveSymbolByName(std::string& name)
{
    return OnFound(*this, FindSymbolByName(name), &CMXVectorEngine::RemoveSymbol);
}

CMXSymbol* CMXVectorEngine::FindSymbolById(std::uint16_t nId) const
{
    return FindFirst(m_mxSymbolList,
                     [nId](const CMXSymbol& symbol) { return static_cast<std::uint16_t>(symbol.m_nSymbolId) == nId; });
}

// The caller's string is itself changed to lower case, whether or not a symbol is found.
CMXSymbol* CMXVectorEngine::FindSymbolByName(std::string& name) const
{
    LowerAsciiInPlace(name);
    return FindFirst(m_mxSymbolList,
                     [&name](const CMXSymbol& symbol) { return NameMatches(symbol.m_pszName, name.c_str()); });
}

// ---- Text styles ----

int CMXVectorEngine::AddTextStyle(CMXTextStyle* style)
{
    if (!style)
        return MX_RESULT_FAILURE;
    style->m_nTextStyleId = m_nNextTextStyleId++;
    // The list owns the style from here on, so the caller must not free it.
    m_mxTextStyleList.AddTail(std::unique_ptr<CMXTextStyle>(style));
    SetModified();
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::RemoveTextStyle(CMXTextStyle* style)
{
    if (!style)
        return MX_RESULT_FAILURE;
    // The caller owns the style from now on.
    m_mxTextStyleList.Release(style).release();
    SetModified();
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::RemoveTextStyleById(short nId)
{
    return OnFound(*this, FindTextStyleById(nId), &CMXVectorEngine::RemoveTextStyle);
}

int CMXVectorEngine::RemoveTextStyleByName(const char* pszName)
{
    return OnFound(*this, FindTextStyleByName(pszName), &CMXVectorEngine::RemoveTextStyle);
}

CMXTextStyle* CMXVectorEngine::FindTextStyleById(short nId) const
{
    return FindFirstTextStyle(m_mxTextStyleList,
                              [nId](const CMXTextStyle& style) { return style.m_nTextStyleId == nId; });
}

// Compares the name exactly, including case; FindTextStyleByNameNoCase is the tolerant form.
CMXTextStyle* CMXVectorEngine::FindTextStyleByName(const char* pszName) const
{
    if (!pszName)
        return nullptr;
    return FindFirstTextStyle(m_mxTextStyleList,
                              [pszName](const CMXTextStyle& style) { return style.m_pszStyleName == pszName; });
}

CMXTextStyle* CMXVectorEngine::FindTextStyleByNameNoCase(const char* pszName) const
{
    if (!pszName)
        return nullptr;
    return FindFirstTextStyle(m_mxTextStyleList, [pszName](const CMXTextStyle& style) {
        return MXSameTextIgnoringCase(style.m_pszStyleName, pszName);
    });
}

// All three values must agree, and the sizes are compared without tolerance: a height of 2.5 does
// not find a style of 2.5001.
CMXTextStyle* CMXVectorEngine::FindTextStyleByFont(const char* pszFontName, double dHeight, double dWidth) const
{
    if (!pszFontName)
        return nullptr;
    return FindFirstTextStyle(m_mxTextStyleList, [&](const CMXTextStyle& style) {
        return style.m_pszFontName == pszFontName && style.m_dHeight == dHeight && style.m_dWidth == dWidth;
    });
}

// ---- User line styles ----

int CMXVectorEngine::AddUserLineStyle(CMXUserLineStyle* style)
{
    if (!style)
        return MX_RESULT_FAILURE;
    style->m_nLineStyleId = static_cast<std::int16_t>(m_nNextLineStyleId++);
    m_mxUserLineStyleList.AddTail(style);
    SetModified();
    return MX_RESULT_SUCCESS;
}

// Sets the modified mark only when the style was really unlinked, but reports success either way.
int CMXVectorEngine::RemoveUserLineStyle(CMXUserLineStyle* style)
{
    if (!style)
        return MX_RESULT_FAILURE;
    if (UnlinkByNumber(m_mxUserLineStyleList, style, style->m_nLineStyleId, &CMXUserLineStyle::m_nLineStyleId))
        SetModified();
    return MX_RESULT_SUCCESS;
}

CMXUserLineStyle* CMXVectorEngine::FindUserLineStyleById(std::uint16_t nId) const
{
    return FindFirst(m_mxUserLineStyleList, [nId](const CMXUserLineStyle& style) {
        return static_cast<std::uint16_t>(style.m_nLineStyleId) == nId;
    });
}

CMXUserLineStyle* CMXVectorEngine::FindUserLineStyleByName(std::string& name) const
{
    LowerAsciiInPlace(name);
    return FindFirst(m_mxUserLineStyleList,
                     [&name](const CMXUserLineStyle& style) { return NameMatches(style.m_pszName, name.c_str()); });
}

// Unlinks the symbol and keeps it in m_removedSymbols instead of freeing it here. Membership is
// checked first because RemoveSymbol reports success for a symbol it did not find; a second call
// for the same symbol therefore fails and does not store it twice.
int CMXVectorEngine::DeleteSymbol(CMXSymbol* symbol)
{
    if (!symbol || FindSymbolById(static_cast<std::uint16_t>(symbol->m_nSymbolId)) != symbol)
        return MX_RESULT_FAILURE;
    RemoveSymbol(symbol);
    m_removedSymbols.emplace_back(symbol);
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::DeleteTextStyle(CMXTextStyle* style)
{
    // Release hands over ownership and gives null for a style the list does not hold, so one call
    // serves as both the check and the removal.
    std::unique_ptr<CMXTextStyle> kept = style ? m_mxTextStyleList.Release(style) : nullptr;
    if (!kept)
        return MX_RESULT_FAILURE;
    SetModified();
    m_removedTextStyles.push_back(std::move(kept));
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::DeleteUserLineStyle(CMXUserLineStyle* style)
{
    // The same check as for symbols: RemoveUserLineStyle would not tell that the style was missing
    // from the list.
    if (!style || FindUserLineStyleById(static_cast<std::uint16_t>(style->m_nLineStyleId)) != style)
        return MX_RESULT_FAILURE;
    RemoveUserLineStyle(style);
    m_removedUserLineStyles.emplace_back(style);
    return MX_RESULT_SUCCESS;
}

// ---- The data set as a whole ----

void CMXVectorEngine::SetDescription(const char* pszDescription)
{
    // Null counts as an empty description. Setting the text it already has returns early, so the
    // data set is not marked as modified without a change.
    const std::string text = pszDescription ? pszDescription : "";
    if (text == m_pszDescription)
        return;
    m_pszDescription = text;
    SetModified();
}

// Goes straight to the system layers' boxes, so outdated user layer boxes do not matter. Those
// system layer boxes are taken as stored; the entities are not visited.
void CMXVectorEngine::RecalcExtent()
{
    m_mxMBR.SetEmpty();
    for (const CMXUserLayer* userLayer : m_mxUserLayerList)
        if (userLayer)
            for (const CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
                if (layer)
                    m_mxMBR.Union(layer->m_mxMBR);
}

void CMXVectorEngine::CheckLayerPriority()
{
    m_mxPriorityList.CheckLayerPriority(m_mxUserLayerList);
}
