#pragma once
// The records both Q/A engines, the Q/A table editors and the intersection check share:
// the rows of the command, index, graphic (and layer miss) and attribute tables, and the
// errors a check run finds. Text is UTF-8 here; the table and error files hold CP949.
//
// Each collection owns its records (they are deleted with it or by RemoveAll/Remove),
// keeps them in insertion order and answers positions outside the list with null.
// GetNext walks with the collection's own cursor: n = GetCount(), MoveFirst(), then
// n calls of GetNext(); at the end it keeps answering null until MoveFirst.
#include "Vector/Data/MXVertex.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The record of a note line between the errors of an error file (a heading, a message).
constexpr short QA_NOTE_CODE = 99;
// The check class of a graphic or layer miss table row that gives no class.
constexpr short QA_CLASS_NONE = 255;
// The graphic table's class of layers that are not checked at all (letter "*").
constexpr short QA_CLASS_NOT_CHECKED = 254;
// The check class of the layer that holds the sheet frame (letter "Z" in both tables).
constexpr short QA_CLASS_SHEET_FRAME = 11;

// One row of a command table: a map sheet to check and its four neighbouring sheets.
class CQACommandRecord
{
public:
    // Positions of the neighbours in m_arrReference (the order of the table's columns and
    // of the engines' data sets 1 to 4).
    enum Side
    {
        Below = 0,
        Right = 1,
        Above = 2,
        Left = 3
    };

    // 0 the target, 1 to 4 the references below, right, above and left; empty otherwise.
    const std::string& GetPath(int nPosition) const;
    // The neighbour is a file to load: set, and not the "*" that stands for none.
    bool HasReference(int nSide) const;

    // Path of the map file to check; empty until set.
    std::string m_strTarget;
    // Key of the sheet's row in the index table.
    int m_nIndex = 0;
    // Paths of the neighbouring sheets; "*" for none, empty when the row did not set it.
    std::array<std::string, 4> m_arrReference;
};

// One row of an index table: a sheet's outline by its index number.
class CQAIndexRecord
{
public:
    // Corner 0 to 3 (lower left, lower right, upper right, upper left) with z 0.
    CMXVertex GetCorner(int nCorner) const;

    int m_nIndex = 0;
    std::array<double, 4> m_arrX{};
    std::array<double, 4> m_arrY{};
};

// One row of a graphic or layer miss table: a layer name and the check class it gets.
class CQAGraphicRecord
{
public:
    // Stored in upper case (ASCII letters only, so Korean names keep their characters).
    std::string m_strLayerName;
    short m_nClass = QA_CLASS_NONE;
};

// Kinds of an attribute table row.
enum QAAttributeKind : short
{
    QA_ATTRIBUTE_NONE = 0,
    QA_ATTRIBUTE_FIX = 1,
    QA_ATTRIBUTE_ADMIN = 2,
    QA_ATTRIBUTE_CON = 3,
};

// One row of an attribute table: which field of which table is checked, and how.
class CQAAttributeRecord
{
public:
    std::string m_strTable;
    std::string m_strField;
    short m_nKind = QA_ATTRIBUTE_NONE;
    // The row's values; none when the row lists no values.
    std::optional<std::vector<std::string>> m_values;
};

// One error found by a check run, or (code QA_NOTE_CODE) one note line of the error file.
class CQAErrorRecord
{
public:
    bool IsNote() const { return m_nCode == QA_NOTE_CODE; }

    short m_nCode = 0;
    // Id of the error circle drawn for the error; 0 until it is drawn.
    int m_nCircleId = 0;
    // Id of the entity at fault; -1 when the error belongs to no single entity.
    int m_nEntityId = 0;
    // The system layer of the entity at fault, or the note's text; none for an error
    // without an entity (the error file shows "(null)").
    std::optional<std::string> m_strText;
    // Where the error lies: the centre of its circle.
    CMXVertex m_vtPosition{0.0, 0.0, 0.0};
};

// The owning, ordered list every collection is built on.
template <class T> class CQARecordListOf
{
public:
    CQARecordListOf() = default;
    CQARecordListOf(const CQARecordListOf&) = delete;
    CQARecordListOf& operator=(const CQARecordListOf&) = delete;

    int GetCount() const { return static_cast<int>(m_records.size()); }
    bool IsEmpty() const { return m_records.empty(); }
    // Appends at the tail and takes the record over; returns the record.
    T* Add(std::unique_ptr<T> record)
    {
        m_records.push_back(std::move(record));
        return m_records.back().get();
    }
    // The record at the 0-based position; null outside the list.
    T* GetAt(int nPosition) const
    {
        if (nPosition < 0 || nPosition >= GetCount())
            return nullptr;
        return std::next(m_records.begin(), nPosition)->get();
    }
    void MoveFirst() { m_itCursor = m_records.begin(); }
    T* GetNext()
    {
        if (m_itCursor == m_records.end())
            return nullptr;
        return (m_itCursor++)->get();
    }
    // Deletes the record when the list holds it; false otherwise. A cursor standing on
    // it moves on to the next record.
    bool Remove(const T* record)
    {
        for (auto it = m_records.begin(); it != m_records.end(); ++it) {
            if (it->get() == record) {
                const bool bUnderCursor = it == m_itCursor;
                it = m_records.erase(it);
                if (bUnderCursor)
                    m_itCursor = it;
                return true;
            }
        }
        return false;
    }
    // Deletes every record.
    void RemoveAll()
    {
        m_records.clear();
        m_itCursor = m_records.end();
    }

    // A read-only walk that leaves the cursor alone; the items are owning pointers.
    auto begin() const { return m_records.cbegin(); }
    auto end() const { return m_records.cend(); }

private:
    std::list<std::unique_ptr<T>> m_records;
    typename std::list<std::unique_ptr<T>>::iterator m_itCursor = m_records.end();
};

class CQACommandList : public CQARecordListOf<CQACommandRecord>
{
};

// A path of a command row without the blanks and line ends around it, as the engines
// open it.
std::string QATrimmedPath(const std::string& path);

class CQAIndexList : public CQARecordListOf<CQAIndexRecord>
{
public:
    // The first row with the number; null when none.
    const CQAIndexRecord* FindByNumber(int nIndex) const;
};

class CQAGraphicList : public CQARecordListOf<CQAGraphicRecord>
{
public:
    // The first row of the class; null when none.
    const CQAGraphicRecord* FindByCode(short nClass) const;
    // The first row whose layer name equals the name, both upper-cased; null when none.
    const CQAGraphicRecord* FindByName(const std::string& name) const;
    // The class of FindByName's row; 0 when none (not QA_CLASS_NONE).
    short GetCodeByName(const std::string& name) const;
    // The layer name of the first row of QA_CLASS_SHEET_FRAME; none when there is none.
    std::optional<std::string> GetSheetFrameLayerName() const;
};

class CQAErrorList : public CQARecordListOf<CQAErrorRecord>
{
};

class CQAAttributeList : public CQARecordListOf<CQAAttributeRecord>
{
public:
    // The first row of the kind; null when none.
    const CQAAttributeRecord* FindFirstByKind(short nKind) const;
};
