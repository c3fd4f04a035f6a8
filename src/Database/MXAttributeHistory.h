#pragma once
// The attribute change log of a data set's editing tools: for each new entity an edit
// makes, the attribute values it is to carry and the operation code of the edit. The
// attribute input tool and the editing tools read it to find the values of entities
// that have no record in the store yet.
//
// The log steps back and forward with the edit history (Undo and Redo): the records up
// to the cursor are applied, those after it belong to undone edits and are not read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMXAttributeChangeRecord
{
public:
    std::int16_t m_nOpCode = 0;
    // The history cursor right after the record was added.
    int m_nSequence = 0;
    int m_nEntityId = 0;
    // The other entity of the edit that the record names (0 when none).
    int m_nSourceId = 0;
    // The entity's attribute table: its user layer's name.
    std::string m_strTable;
    std::uint8_t m_bApplied = 1;
    // Value texts in field order; element 0 is the entity id.
    std::vector<std::string> m_arrValues;
};

class CMXAttributeHistory
{
public:
    // Appends a record of the entity. Element 0 of the values (the caller's id value)
    // is replaced by the entity id in decimal; the rest are copied. Records of undone
    // edits after the cursor go first: a new edit ends what could be redone.
    void AddRecord(int nEntityId, const std::string& table, std::int16_t nOpCode,
                   const std::vector<std::string>& values);
    // The same, naming the edit's other entity as well.
    void AddRecordWithSource(int nEntityId, int nSourceId, const std::string& table, std::int16_t nOpCode,
                             const std::vector<std::string>& values);
    // Marks the newest applied record not applied and moves the cursor back / marks
    // the next record applied again and moves the cursor on.
    void StepBack();
    void StepForward();
    // Drops every record.
    void Clear();

    int GetCount() const { return static_cast<int>(m_arrRecords.size()); }
    // The records that are applied: those up to the cursor. Readers look at these only.
    int GetAppliedCount() const { return m_nCursor + 1; }
    const CMXAttributeChangeRecord& GetRecord(int nIndex) const
    {
        return *m_arrRecords[static_cast<std::size_t>(nIndex)];
    }

    // Index of the newest record; -1 when empty.
    int m_nCursor = -1;
    std::vector<std::unique_ptr<CMXAttributeChangeRecord>> m_arrRecords;
};
