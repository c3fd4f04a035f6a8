#pragma once
// Ordered lists with a built-in cursor, the one container shape of the data model.
//
// Callers walk a list with: n = GetCount(), MoveFirst(), then n calls of GetNext().
// The cursor is shared by everyone who uses the list: operations documented as moving
// it disturb an iteration in progress on the same list; the others walk a private
// position. Removing the item under the cursor moves the cursor on to the next item.
//
// A list of pointers does not own what they point to: clearing or destroying it only
// unlinks. Entities are deleted only by DeleteEntityById and DeleteAllEntities.
#include <cstdint>
#include <iterator>
#include <list>
#include <string>
#include <type_traits>

class CMXEntity;

// The bookkeeping of entity lists that keep places (see CMXCursorListOf::KeepPlaces).
// A stamp is never handed out twice, so a place recorded by a list that was emptied or
// destroyed can never be taken for a place in another list.
std::uint64_t MXNewListPlaceStamp();
// Records the node as the entity's place in the list of the stamp, unless the entity
// already has a place there (an entity linked twice keeps the place it had).
void MXNoteListPlace(CMXEntity* entity, std::uint64_t nStamp, std::list<CMXEntity*>::iterator itNode);
// Forgets the entity's place when it is that node of the list of the stamp.
void MXForgetListPlace(CMXEntity* entity, std::uint64_t nStamp, std::list<CMXEntity*>::iterator itNode);
// Whether the entity has a place in the list of the stamp.
bool MXHasListPlace(const CMXEntity* entity, std::uint64_t nStamp);
// A number that no other list was or will be given.
std::uint64_t MXNewListId();

template <typename T, T kEndValue = T{}> class CMXCursorListOf
{
public:
    CMXCursorListOf() = default;
    CMXCursorListOf(const CMXCursorListOf&) = delete;
    CMXCursorListOf& operator=(const CMXCursorListOf&) = delete;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    // What a cache of the list's items is checked against: the list (no other list there
    // ever was has its id) and how many items were linked into it or unlinked from it.
    std::uint64_t GetListId() const { return m_nListId; }
    std::uint64_t GetChangeCount() const { return m_nChanges; }
    void MoveFirst() { m_itCursor = m_items.begin(); }
    // The item under the cursor, which then moves on; kEndValue at the end (and again
    // on every call until the cursor is moved back).
    T GetNext()
    {
        if (m_itCursor == m_items.end())
            return kEndValue;
        return *m_itCursor++;
    }
    void AddTail(T item)
    {
        m_items.push_back(item);
        ++m_nChanges;
        if constexpr (kEntities)
            if (m_nPlaceStamp)
                MXNoteListPlace(item, m_nPlaceStamp, std::prev(m_items.end()));
    }
    // From now on the list records in each entity it links where it holds it, so that
    // the entity can be unlinked without a walk (CMXCursorList::UnlinkAtPlace). For the
    // data set's layers: an entity keeps the place of one list only.
    void KeepPlaces()
    {
        static_assert(kEntities, "only lists of entities keep places");
        if (m_nPlaceStamp)
            return;
        m_nPlaceStamp = MXNewListPlaceStamp();
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            MXNoteListPlace(*it, m_nPlaceStamp, it);
    }
    // Position of the first occurrence of the item; -1 when it is not there.
    int IndexOfItem(T item) const
    {
        int nIndex = 0;
        for (const T& each : m_items) {
            if (each == item)
                return nIndex;
            ++nIndex;
        }
        return -1;
    }
    // Puts the item before the one at the index (at the end when the index is not below
    // the count); the cursor stays on its item.
    void InsertItemAt(int nIndex, T item)
    {
        auto it = m_items.begin();
        for (int i = 0; i < nIndex && it != m_items.end(); ++i)
            ++it;
        it = m_items.insert(it, item);
        ++m_nChanges;
        if constexpr (kEntities)
            if (m_nPlaceStamp)
                MXNoteListPlace(item, m_nPlaceStamp, it);
    }
    // Unlinks the first occurrence of the item; false when it is not there.
    bool UnlinkItem(T item)
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (*it == item) {
                Erase(it);
                return true;
            }
        return false;
    }
    // Moves every item of the other list behind this list's items, in order, without
    // copying them; the other list is left empty. This list's cursor stays where it was.
    void SpliceTail(CMXCursorListOf& other)
    {
        m_nChanges += other.m_items.size();
        other.m_nChanges += other.m_items.size();
        if constexpr (kEntities) {
            if (other.m_nPlaceStamp)
                other.m_nPlaceStamp = MXNewListPlaceStamp();
            if (m_nPlaceStamp && !other.m_items.empty()) {
                auto itFirst = other.m_items.begin();
                m_items.splice(m_items.end(), other.m_items);
                for (auto it = itFirst; it != m_items.end(); ++it)
                    MXNoteListPlace(*it, m_nPlaceStamp, it);
                other.m_itCursor = other.m_items.end();
                return;
            }
        }
        m_items.splice(m_items.end(), other.m_items);
        other.m_itCursor = other.m_items.end();
    }
    // A read-only walk over the items that leaves the shared cursor where it is.
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }
    void RemoveAll()
    {
        ForgetPlaces();
        m_nChanges += m_items.size();
        m_items.clear();
        m_itCursor = m_items.end();
    }
    // The cursor past the last item: GetNext gives the end value until MoveFirst.
    void ParkCursor() { m_itCursor = m_items.end(); }

protected:
    static constexpr bool kEntities = std::is_same_v<T, CMXEntity*>;
    using Items = std::list<T>;
    // Every place recorded by the list becomes void (the list is about to let go of
    // its nodes all at once).
    void ForgetPlaces()
    {
        if constexpr (kEntities)
            if (m_nPlaceStamp)
                m_nPlaceStamp = MXNewListPlaceStamp();
    }
    typename Items::iterator Erase(typename Items::iterator it)
    {
        if constexpr (kEntities)
            if (m_nPlaceStamp)
                MXForgetListPlace(*it, m_nPlaceStamp, it);
        const bool bUnderCursor = it == m_itCursor;
        it = m_items.erase(it);
        ++m_nChanges;
        if (bUnderCursor)
            m_itCursor = it;
        return it;
    }
    // Unlinks the first item for which matches is true and returns it; T{} when none.
    template <typename Predicate> T UnlinkFirst(Predicate matches)
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (matches(*it)) {
                T item = *it;
                Erase(it);
                return item;
            }
        }
        return T{};
    }
    // Unlinks every item and hands them to the caller (the lists that delete their items).
    Items TakeAll()
    {
        ForgetPlaces();
        m_nChanges += m_items.size();
        Items items;
        items.swap(m_items);
        m_itCursor = m_items.end();
        return items;
    }

    Items m_items;
    typename Items::iterator m_itCursor = m_items.end();
    // The stamp of the places this list records; 0 when it keeps none.
    std::uint64_t m_nPlaceStamp = 0;
    std::uint64_t m_nListId = MXNewListId();
    // Items linked and unlinked so far (a replaced one counts twice).
    std::uint64_t m_nChanges = 0;
};

// The list of entities (of any type) used everywhere entities are collected.
class CMXCursorList : public CMXCursorListOf<CMXEntity*>
{
public:
    // Appends every item of the other list in order, walking it with its own cursor,
    // which then stands at its end; returns 1.
    int AppendList(CMXCursorList& other);
    // Appends unless an item with the same id is already there.
    void AddUniqueId(CMXEntity* entity);
    // Appends unless an item has the same UFID, letters compared regardless of case.
    void AddUniqueUFID(CMXEntity* entity);

    // Item at a 0-based index; null when the index is not below the count.
    CMXEntity* GetAt(int nIndex) const;
    // Replaces the item at the index and returns the old one; null and no change
    // when the index is not below the count.
    CMXEntity* SetAt(int nIndex, CMXEntity* entity);
    CMXEntity* FindById(int nId) const;

    // Unlinks the entity from the place the list keeps for it without walking the list
    // (an entity linked twice loses the node of its place); false, changing nothing,
    // when the list keeps no place for it.
    bool UnlinkAtPlace(CMXEntity* entity);
    // Unlinks every occurrence of the pointer; returns 1.
    int Remove(CMXEntity* entity);
    // Unlinks the first item with the id: MX_RESULT_SUCCESS, or MX_RESULT_FAILURE when none.
    int RemoveById(int nId);
    // Destroys the first entity with the id by its type code and unlinks it:
    // MX_RESULT_SUCCESS, or MX_RESULT_FAILURE when none has the id.
    int DeleteEntityById(int nId);
    // Destroys every entity by its type code (null items and unknown codes are only
    // unlinked) and empties the list.
    void DeleteAllEntities();
};

// 16-bit numbers held by value (system layer numbers in priority order). GetNext
// returns 0xFFFF (-1) at the end.
class CMXNumberList : public CMXCursorListOf<short, static_cast<short>(-1)>
{
public:
    void AddHead(short nNumber)
    {
        m_items.push_front(nNumber);
        ++m_nChanges;
    }
    void MoveLast();
    // The number under the cursor, which then moves one back; -1 once the cursor has
    // gone past the first number.
    short GetPrev();
    // Every number keeps only its last occurrence.
    void RemoveDuplicates();
    // Each moves the number at the index (every occurrence of it): MX_RESULT_FAILURE when
    // the index is not below the count, else MX_RESULT_SUCCESS.
    int MoveUp(int nIndex);
    int MoveDown(int nIndex);
    int MoveToFront(int nIndex);
    int MoveToBack(int nIndex);

private:
    // Where the moved number goes among the nRest others, given its index, the count and
    // how many others stood before it.
    using PositionRule = int (*)(int nIndex, int nCount, int nBefore, int nRest);
    int MoveNumber(int nIndex, PositionRule rule);
};

// An item of CMXNumberFlagList.
struct CMXNumberFlag
{
    short m_nNumber = 0;
    std::uint8_t m_byFlag = 0;
};

// Numbers with a flag byte each. The list keeps its items, so GetNext's pointers stay
// valid until the item is removed.
class CMXNumberFlagList
{
public:
    int GetCount() const { return static_cast<int>(m_items.size()); }
    void MoveFirst() { m_itCursor = m_items.begin(); }
    CMXNumberFlag* GetNext();
    // Appends a new item; returns 1.
    int Add(short nNumber, std::uint8_t byFlag);
    void AddTail(const CMXNumberFlag& item);
    // Removes the first item with the number; returns 1 also when none.
    int RemoveByNumber(short nNumber);

private:
    std::list<CMXNumberFlag> m_items;
    std::list<CMXNumberFlag>::iterator m_itCursor = m_items.end();
};

// The selection manager's records; what they hold, and who frees them, is the
// selection manager's business.
class CMXSelectionRecord;
class CMXSelectionList : public CMXCursorListOf<CMXSelectionRecord*>
{
public:
    // Appends the record; returns 1.
    int Add(CMXSelectionRecord* pRecord)
    {
        AddTail(pRecord);
        return 1;
    }
};
