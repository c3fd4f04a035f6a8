/*
 * Keeps attribute records in step with undo and redo by moving a cursor over one list instead of
 * removing entries. Adding drops the records after the cursor, then appends; stepping only flips
 * the applied mark and moves the cursor, and does nothing at either end.
 */
#include "Database/MXAttributeHistory.h"

void CMXAttributeHistory::AddRecord(int nEntityId, const std::string& table, std::int16_t nOpCode,
                                    const std::vector<std::string>& values)
{
    AddRecordWithSource(nEntityId, 0, table, nOpCode, values);
}

void CMXAttributeHistory::AddRecordWithSource(int nEntityId, int nSourceId, const std::string& table,
                                              std::int16_t nOpCode, const std::vector<std::string>& values)
{
    // With 5 records and the cursor at 2, the list shrinks to 3 and the new record lands at index
    // 3, where the cursor then points.
    m_arrRecords.resize(static_cast<std::size_t>(m_nCursor + 1));
    ++m_nCursor;
    auto record = std::make_unique<CMXAttributeChangeRecord>();
    record->m_nOpCode = nOpCode;
    record->m_nSequence = m_nCursor;
    record->m_nEntityId = nEntityId;
    record->m_nSourceId = nSourceId;
    record->m_strTable = table;
    record->m_arrValues.reserve(values.empty() ? 1 : values.size());
    record->m_arrValues.push_back(std::to_string(nEntityId));
    // The first value is skipped because the id has taken its place; an empty list still yields
    // the id.
    if (values.size() > 1)
        record->m_arrValues.insert(record->m_arrValues.end(), values.begin() + 1, values.end());
    m_arrRecords.push_back(std::move(record));
}

void CMXAttributeHistory::StepBack()
{
    if (m_nCursor < 0 || m_nCursor >= GetCount())
        return;
    CMXAttributeChangeRecord& record = *m_arrRecords[static_cast<std::size_t>(m_nCursor)];
    record.m_bApplied = 0;
    --record.m_nSequence;
    --m_nCursor;
}

void CMXAttributeHistory::StepForward()
{
    if (m_nCursor + 1 >= GetCount())
        return;
    ++m_nCursor;
    CMXAttributeChangeRecord& record = *m_arrRecords[static_cast<std::size_t>(m_nCursor)];
    record.m_bApplied = 1;
    ++record.m_nSequence;
}

void CMXAttributeHistory::Clear()
{
    m_arrRecords.clear();
    m_nCursor = -1;
}
