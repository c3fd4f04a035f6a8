/*
 * Holds the operations behind three cursor-driven lists: entity pointers, plain numbers, and
 * numbers with a flag. An entity can remember its node in one list, identified by that list's
 * stamp, which lets the list unlink it without a search. Operations that replace or remove nodes
 * must keep the cursor, the change count and these remembered places in step. Most number
 * reordering goes through one routine that rebuilds the list.
 */
#include "Vector/Data/MXCursorList.h"

#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXResultCode.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

// The sizes are compared first because this form of std::equal would read past the end of a
// shorter b.
bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    // Only single-byte letters have case; the bytes of Korean characters compare as they are.
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Counts from 1, leaving 0 free to mean that no place is kept. The counter is atomic, so two
// threads cannot draw the same stamp.
std::uint64_t MXNewListPlaceStamp()
{
    static std::atomic<std::uint64_t> s_nLast{0};
    return ++s_nLast;
}

std::uint64_t MXNewListId()
{
    static std::atomic<std::uint64_t> s_nLast{0};
    return ++s_nLast;
}

// The first place noted under a stamp stands: an entity added twice to one list keeps pointing at
// its first node. A different stamp overwrites the note, since an entity has room for only one.
void MXNoteListPlace(CMXEntity* entity, std::uint64_t nStamp, std::list<CMXEntity*>::iterator itNode)
{
    if (entity && entity->m_place.nStamp != nStamp) {
        entity->m_place.nStamp = nStamp;
        entity->m_place.itNode = itNode;
    }
}

// Clears the note only if it names this very node, so dropping a second occurrence leaves the
// first one's note intact. The stamp is tested first because iterators of different lists must not
// be compared.
void MXForgetListPlace(CMXEntity* entity, std::uint64_t nStamp, std::list<CMXEntity*>::iterator itNode)
{
    if (entity && entity->m_place.nStamp == nStamp && entity->m_place.itNode == itNode)
        entity->m_place.nStamp = 0;
}

bool MXHasListPlace(const CMXEntity* entity, std::uint64_t nStamp)
{
    return entity && nStamp && entity->m_place.nStamp == nStamp;
}

// False means only that the entity holds no note for this list; it may still be in it, for
// instance when another list has overwritten the note.
bool CMXCursorList::UnlinkAtPlace(CMXEntity* entity)
{
    if (!MXHasListPlace(entity, m_nPlaceStamp))
        return false;
    Erase(entity->m_place.itNode);
    return true;
}

int CMXCursorList::AppendList(CMXCursorList& other)
{
    // The count is fixed before the loop, so a list appended to itself doubles once instead of
    // chasing its own growing tail. The walk uses the other list's cursor, so any walk under way
    // there is lost.
    const int nCount = other.GetCount();
    other.MoveFirst();
    for (int i = 0; i < nCount; ++i)
        AddTail(other.GetNext());
    other.m_itCursor = other.m_items.end();
    return MX_RESULT_SUCCESS;
}

void CMXCursorList::AddUniqueId(CMXEntity* entity)
{
    if (!entity || FindById(entity->m_nId))
        return;
    AddTail(entity);
}

// The first holder of a UFID wins: "ab1" is dropped when "AB1" is present. Each call scans the
// list.
void CMXCursorList::AddUniqueUFID(CMXEntity* entity)
{
    if (!entity)
        return;
    for (CMXEntity* item : m_items)
        if (item && SameTextIgnoringCase(item->m_strUFID, entity->m_strUFID))
            return;
    AddTail(entity);
}

// Walks from the front, so indexing through a whole list costs quadratic time. Null means a bad
// index or a null item.
CMXEntity* CMXCursorList::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return *std::next(m_items.begin(), nIndex);
}

// Hands back the replaced entity without destroying it.
CMXEntity* CMXCursorList::SetAt(int nIndex, CMXEntity* entity)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    auto it = std::next(m_items.begin(), nIndex);
    CMXEntity* old = *it;
    // Forgetting must come before noting: if the same entity is set again, the reverse order would
    // skip the note as already present and then wipe it.
    if (m_nPlaceStamp)
        MXForgetListPlace(old, m_nPlaceStamp, it);
    *it = entity;
    // Counts as one removal and one addition.
    m_nChanges += 2;
    if (m_nPlaceStamp)
        MXNoteListPlace(entity, m_nPlaceStamp, it);
    return old;
}

CMXEntity* CMXCursorList::FindById(int nId) const
{
    for (CMXEntity* item : m_items)
        if (item && item->m_nId == nId)
            return item;
    return nullptr;
}

// Takes out every occurrence and reports success even when there was none, whereas RemoveById
// stops at the first match and fails without one.
int CMXCursorList::Remove(CMXEntity* entity)
{
    for (auto it = m_items.begin(); it != m_items.end();)
        it = (*it == entity) ? Erase(it) : std::next(it);
    return MX_RESULT_SUCCESS;
}

int CMXCursorList::RemoveById(int nId)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (*it && (*it)->m_nId == nId) {
            Erase(it);
            return MX_RESULT_SUCCESS;
        }
    }
    return MX_RESULT_FAILURE;
}

int CMXCursorList::DeleteEntityById(int nId)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (*it && (*it)->m_nId == nId) {
            // Saved before Erase, which invalidates the iterator; the entity is destroyed only
            // once its node is unlinked.
            CMXEntity* entity = *it;
            Erase(it);
            MXDestroyEntity(entity);
            return MX_RESULT_SUCCESS;
        }
    }
    return MX_RESULT_FAILURE;
}

void CMXCursorList::DeleteAllEntities()
{
    // Unlink first, so that no list item ever points at a destroyed entity.
    Items items = TakeAll();
    for (CMXEntity* entity : items)
        MXDestroyEntity(entity);
}

void CMXNumberList::MoveLast()
{
    m_itCursor = m_items.empty() ? m_items.end() : std::prev(m_items.end());
}

// Returns -1 when the cursor is at the end. After giving the first number the cursor moves to the
// end, so the next call ends the walk.
short CMXNumberList::GetPrev()
{
    if (m_itCursor == m_items.end())
        return -1;
    const short nNumber = *m_itCursor;
    m_itCursor = (m_itCursor == m_items.begin()) ? m_items.end() : std::prev(m_itCursor);
    return nNumber;
}

// Keeps the last occurrence of each number: 3, 1, 3, 2 becomes 1, 3, 2, and the change count rises
// by 4 + 3.
void CMXNumberList::RemoveDuplicates()
{
    Items kept;
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (std::find(std::next(it), m_items.end(), *it) == m_items.end())
            kept.push_back(*it);
    m_nChanges += m_items.size() + kept.size();
    m_items.swap(kept);
    // The old nodes now belong to the local list and die with it, so a cursor left on one would
    // dangle.
    m_itCursor = m_items.end();
}

// The rule receives the index, the full count, how many other numbers stood before the index, and
// how many remain. In 5, 7, 5, 9 MoveUp(2) leaves 7, 9 with one before, so 5 goes to position 0:
// 5, 7, 9.
int CMXNumberList::MoveNumber(int nIndex, PositionRule rule)
{
    const int nCount = GetCount();
    if (nIndex < 0 || nIndex >= nCount)
        return MX_RESULT_FAILURE;
    const short nNumber = *std::next(m_items.begin(), nIndex);
    // Every occurrence of the number leaves; the rule places it among the rest.
    Items rest;
    int nBefore = 0;
    int i = 0;
    for (short n : m_items) {
        if (n != nNumber) {
            rest.push_back(n);
            if (i < nIndex)
                ++nBefore;
        }
        ++i;
    }
    const int nRest = static_cast<int>(rest.size());
    // The clamp matters with duplicates: MoveUp(1) on 5, 5, 7 asks for position -1, and
    // MoveDown(0) on 5, 5 asks for 1 in an empty rest.
    const int nPosition = std::clamp(rule(nIndex, nCount, nBefore, nRest), 0, nRest);
    rest.insert(std::next(rest.begin(), nPosition), nNumber);
    m_nChanges += m_items.size() + rest.size();
    m_items.swap(rest);
    m_itCursor = m_items.end();
    return MX_RESULT_SUCCESS;
}

int CMXNumberList::MoveUp(int nIndex)
{
    // Before the element that preceded it; the first number goes to the back.
    return MoveNumber(nIndex, [](int nAt, int, int nBefore, int nRest) { return nAt == 0 ? nRest : nBefore - 1; });
}

int CMXNumberList::MoveDown(int nIndex)
{
    // One place further back; the last number goes to the front.
    return MoveNumber(nIndex,
                      [](int nAt, int nCount, int nBefore, int) { return nAt == nCount - 1 ? 0 : nBefore + 1; });
}

int CMXNumberList::MoveToFront(int nIndex)
{
    return MoveNumber(nIndex, [](int, int, int, int) { return 0; });
}

int CMXNumberList::MoveToBack(int nIndex)
{
    return MoveNumber(nIndex, [](int, int, int, int nRest) { return nRest; });
}

CMXNumberFlag* CMXNumberFlagList::GetNext()
{
    if (m_itCursor == m_items.end())
        return nullptr;
    // The cursor has already moved on when the caller gets the pointer, so that item may be
    // removed during the walk. The pointer is valid until then.
    return &*m_itCursor++;
}

int CMXNumberFlagList::Add(short nNumber, std::uint8_t byFlag)
{
    m_items.push_back(CMXNumberFlag{nNumber, byFlag});
    return MX_RESULT_SUCCESS;
}

void CMXNumberFlagList::AddTail(const CMXNumberFlag& item)
{
    m_items.push_back(item);
}

int CMXNumberFlagList::RemoveByNumber(short nNumber)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->m_nNumber == nNumber) {
            // Steps the cursor off the node about to be erased, so a walk continues with the
            // following item.
            if (it == m_itCursor)
                ++m_itCursor;
            m_items.erase(it);
            break;
        }
    }
    return MX_RESULT_SUCCESS;
}
