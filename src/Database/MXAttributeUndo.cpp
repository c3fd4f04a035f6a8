#include "Database/MXAttributeUndo.h"

#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXUndoSnapshot.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// An attribute row as it was before a write and as the write left it. While the write is
// applied the store holds the new values; undone, the old ones, or no row when the write
// made it.
class CAttributeRowSnapshot : public CMXUndoSnapshot
{
public:
    CAttributeRowSnapshot(const CMXDBEngineArray& engines, short nDataSetId, std::string table, int nId,
                          std::vector<std::string> names, std::vector<std::string> types,
                          std::vector<std::string> oldValues, bool bHadRow, std::vector<std::string> newValues)
        : m_engines(engines), m_nDataSetId(nDataSetId), m_strTable(std::move(table)), m_nId(nId),
          m_names(std::move(names)), m_types(std::move(types)), m_oldValues(std::move(oldValues)),
          m_newValues(std::move(newValues)), m_bHadRow(bHadRow)
    {}

    void Exchange(CMXVectorEngine*) override
    {
        CMXDBEngine* engine = m_engines.FindByDataSetId(m_nDataSetId);
        if (!engine)
            return;
        // A form that shows the row would show values that are no longer there.
        MXNotifyObjectsLeaving();
        MXValueMisfit misfit;
        if (m_bApplied && !m_bHadRow)
            engine->DeleteRecord(m_strTable, m_nId);
        else
            engine->WriteEntityRow(m_strTable, m_nId, m_names, m_types, m_bApplied ? m_oldValues : m_newValues, misfit);
        m_bApplied = !m_bApplied;
    }

private:
    const CMXDBEngineArray& m_engines;
    short m_nDataSetId;
    std::string m_strTable;
    int m_nId;
    std::vector<std::string> m_names;
    std::vector<std::string> m_types;
    std::vector<std::string> m_oldValues;
    std::vector<std::string> m_newValues;
    bool m_bHadRow;
    bool m_bApplied = true;
};

// A dBase file's record as it was before a write and as the write left it, byte for
// byte: Undo puts back exactly what the file held (a record the write made is marked
// deleted again), Redo what the write wrote.
class CDbaseRecordSnapshot : public CMXUndoSnapshot
{
public:
    CDbaseRecordSnapshot(const CMXDBEngineArray& engines, short nDataSetId, int nId, std::string oldBytes,
                         std::string newBytes)
        : m_engines(engines), m_nDataSetId(nDataSetId), m_nId(nId), m_oldBytes(std::move(oldBytes)),
          m_newBytes(std::move(newBytes))
    {}

    void Exchange(CMXVectorEngine*) override
    {
        CMXDBEngine* engine = m_engines.FindByDataSetId(m_nDataSetId);
        if (!engine)
            return;
        MXNotifyObjectsLeaving();
        std::string bytes = m_bApplied ? m_oldBytes : m_newBytes;
        // No record before the write: the one it made goes as a deleted record.
        if (bytes.empty() && !m_newBytes.empty()) {
            bytes = m_newBytes;
            bytes[0] = '*';
        }
        engine->WriteDbaseRecordBytes(m_nId, bytes);
        m_bApplied = !m_bApplied;
    }

private:
    const CMXDBEngineArray& m_engines;
    short m_nDataSetId;
    int m_nId;
    std::string m_oldBytes;
    std::string m_newBytes;
    bool m_bApplied = true;
};

} // namespace

int CMXAttributeHistoryFollower::Mark(short nDataSetId)
{
    const CMXDBEngine* engine = m_engines.FindByDataSetId(nDataSetId);
    return engine ? engine->m_history.GetAppliedCount() : -1;
}

int CMXAttributeHistoryFollower::StepBack(short nDataSetId, int nMark)
{
    CMXDBEngine* engine = m_engines.FindByDataSetId(nDataSetId);
    if (!engine || nMark < 0)
        return 0;
    int nSteps = 0;
    // The records past the mark are those the undone edit left.
    while (engine->m_history.GetAppliedCount() > nMark) {
        engine->m_history.StepBack();
        ++nSteps;
    }
    return nSteps;
}

void CMXAttributeHistoryFollower::StepForward(short nDataSetId, int nSteps)
{
    CMXDBEngine* engine = m_engines.FindByDataSetId(nDataSetId);
    for (int i = 0; engine && i < nSteps; ++i)
        engine->m_history.StepForward();
}

int MXWriteAttributeRow(CMXDBEngine& engine, const CMXDBEngineArray& engines, CMXUndoManager* pHistory,
                        short nDataSetId, const std::string& table, int nId, const std::vector<std::string>& names,
                        const std::vector<std::string>& types, const std::vector<std::string>& values,
                        MXValueMisfit& misfit, bool* pbChanged)
{
    bool bChangedHere = false;
    bool& bRowChanged = pbChanged ? *pbChanged : bChangedHere;
    bRowChanged = false;
    const auto nCount = static_cast<std::int16_t>(names.size());
    // A dBase file's own table is undone by its record's bytes.
    if (engine.IsDbaseFileTable(table)) {
        std::string oldBytes;
        engine.ReadDbaseRecordBytes(nId, oldBytes);
        const int nResult = engine.WriteEntityRow(table, nId, names, types, values, misfit);
        std::string newBytes;
        bRowChanged = nResult && engine.ReadDbaseRecordBytes(nId, newBytes) && newBytes != oldBytes;
        if (bRowChanged && pHistory)
            MXAddSnapshotRecord(*pHistory,
                                std::make_unique<CDbaseRecordSnapshot>(engines, nDataSetId, nId, std::move(oldBytes),
                                                                       std::move(newBytes)),
                                nDataSetId, static_cast<short>(MX_MODE_ATTRIBUTE_INPUT), MX_UNDO_ATTRIBUTES);
        return nResult;
    }
    std::int16_t nFound = 0;
    engine.GetValueByIndex(nFound, table, nId, nCount > 1 ? 1 : 0);
    const bool bHadRow = nFound != 0;
    std::vector<std::string> oldValues;
    for (std::int16_t i = 0; bHadRow && i < nCount; ++i)
        oldValues.push_back(engine.GetValueByIndex(nFound, table, nId, i));
    const int nResult = engine.WriteEntityRow(table, nId, names, types, values, misfit);
    // What the row holds now: a value the store laid out as its field holds it is undone
    // and redone in that form.
    std::vector<std::string> newValues;
    for (std::int16_t i = 0; nResult && i < nCount; ++i)
        newValues.push_back(engine.GetValueByIndex(nFound, table, nId, i));
    // Writing the values a row already holds changes nothing to undo (the id field is the
    // entity's own whatever its form).
    // A table without an id field compares its first field too.
    const std::ptrdiff_t nFirst = engine.HasKeyField(table) ? 1 : 0;
    const bool bChanged = !bHadRow || oldValues.size() != newValues.size() ||
                          !std::equal(oldValues.begin() + (oldValues.empty() ? 0 : nFirst), oldValues.end(),
                                      newValues.begin() + (newValues.empty() ? 0 : nFirst));
    bRowChanged = nResult && bChanged;
    if (nResult && pHistory && bChanged)
        MXAddSnapshotRecord(*pHistory,
                            std::make_unique<CAttributeRowSnapshot>(engines, nDataSetId, table, nId, names, types,
                                                                    std::move(oldValues), bHadRow,
                                                                    std::move(newValues)),
                            nDataSetId, static_cast<short>(MX_MODE_ATTRIBUTE_INPUT), MX_UNDO_ATTRIBUTES);
    return nResult;
}
