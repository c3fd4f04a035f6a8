#include "Database/MXAttributeUndo.h"

#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXUndoSnapshot.h"

#include <algorithm>
#include <memory>
#include <utility>

// One change a writer made to a store, which it can take back and make again.
class CMXAttributeWriter::CStep
{
public:
    virtual ~CStep() = default;
    virtual void Undo(CMXDBEngine& engine) = 0;
    virtual void Redo(CMXDBEngine& engine) = 0;
};

namespace {

using CStep = CMXAttributeWriter::CStep;

// A dBase file's record as it was before a write and as the write left it, byte for
// byte: Undo puts back exactly what the file held (a record the write made is marked
// deleted again), Redo what the write wrote. Each does so only where the record holds
// what the other left: a record changed since by a change no step records (a field
// taken out of the file) keeps what it holds rather than take bytes of another layout.
class CDbaseRecordStep : public CStep
{
public:
    CDbaseRecordStep(int nId, std::string oldBytes, std::string newBytes)
        : m_nId(nId), m_oldBytes(std::move(oldBytes)), m_newBytes(std::move(newBytes))
    {}
    void Undo(CMXDBEngine& engine) override
    {
        if (Holds(engine, m_newBytes))
            engine.WriteDbaseRecordBytes(m_nId, Undone());
    }
    void Redo(CMXDBEngine& engine) override
    {
        std::string current;
        // A record the write made may be gone with the file's end (a field add undone
        // before it cuts the file to its old size): it is made again.
        const bool bGone = m_oldBytes.empty() && !engine.ReadDbaseRecordBytes(m_nId, current);
        if (bGone || Holds(engine, Undone()))
            engine.WriteDbaseRecordBytes(m_nId, m_newBytes);
    }

private:
    // What Undo leaves: the old bytes, or no record before the write: the one it made,
    // marked deleted.
    std::string Undone() const
    {
        std::string bytes = m_oldBytes;
        if (bytes.empty() && !m_newBytes.empty()) {
            bytes = m_newBytes;
            bytes[0] = '*';
        }
        return bytes;
    }
    bool Holds(const CMXDBEngine& engine, const std::string& expected) const
    {
        std::string current;
        return engine.ReadDbaseRecordBytes(m_nId, current) && current == expected;
    }

    int m_nId;
    std::string m_oldBytes;
    std::string m_newBytes;
};

// A row of a table in memory as its record held it before a write, with the fields the
// write widened as they were: Undo gives back the record's bytes and the fields' widths,
// Redo writes the values again (widening as the write did). Each acts only where the
// record holds what the other left (its bytes, and so its table's layout): a table whose
// fields were changed since by a change no step records keeps what it holds.
class CRecordAreaStep : public CStep
{
public:
    CRecordAreaStep(std::string table, int nId, bool bHadRow, std::vector<std::uint8_t> area,
                    std::vector<std::uint8_t> written, std::vector<MXWidenedField> widened, std::vector<int> fields,
                    std::vector<std::string> values)
        : m_strTable(std::move(table)), m_nId(nId), m_bHadRow(bHadRow), m_area(std::move(area)),
          m_written(std::move(written)), m_widened(std::move(widened)), m_fields(std::move(fields)),
          m_values(std::move(values))
    {}
    void Undo(CMXDBEngine& engine) override
    {
        std::vector<std::uint8_t> current;
        if (engine.ReadRecordArea(m_strTable, m_nId, current) && current == m_written)
            engine.RestoreRecordArea(m_strTable, m_nId, m_bHadRow, m_area, m_widened);
    }
    void Redo(CMXDBEngine& engine) override
    {
        std::vector<std::uint8_t> current;
        const bool bHasRow = engine.ReadRecordArea(m_strTable, m_nId, current);
        if (bHasRow != m_bHadRow || (bHasRow && current != m_area))
            return;
        MXValueMisfit misfit;
        engine.WriteEntityFields(m_strTable, m_nId, m_fields, m_values, misfit, &m_widened);
        engine.ReadRecordArea(m_strTable, m_nId, m_written);
    }

private:
    std::string m_strTable;
    int m_nId;
    bool m_bHadRow;
    std::vector<std::uint8_t> m_area;
    std::vector<std::uint8_t> m_written;
    std::vector<MXWidenedField> m_widened;
    std::vector<int> m_fields;
    std::vector<std::string> m_values;
};

// A row of a store the program reaches value by value (an ODBC database): the written
// fields' values before and after.
class CRowValuesStep : public CStep
{
public:
    CRowValuesStep(std::string table, int nId, bool bHadRow, std::vector<int> fields,
                   std::vector<std::string> oldValues, std::vector<std::string> newValues)
        : m_strTable(std::move(table)), m_nId(nId), m_bHadRow(bHadRow), m_fields(std::move(fields)),
          m_oldValues(std::move(oldValues)), m_newValues(std::move(newValues))
    {}
    void Undo(CMXDBEngine& engine) override
    {
        MXValueMisfit misfit;
        if (!m_bHadRow)
            engine.DeleteRecord(m_strTable, m_nId);
        else
            engine.WriteEntityFields(m_strTable, m_nId, m_fields, m_oldValues, misfit);
    }
    void Redo(CMXDBEngine& engine) override
    {
        MXValueMisfit misfit;
        engine.WriteEntityFields(m_strTable, m_nId, m_fields, m_newValues, misfit);
    }

private:
    std::string m_strTable;
    int m_nId;
    bool m_bHadRow;
    std::vector<int> m_fields;
    std::vector<std::string> m_oldValues;
    std::vector<std::string> m_newValues;
};

// A field added to a table: Undo takes it out again (a dBase file becomes what it was,
// byte for byte, where it is still as the add left it; otherwise only the field goes, the
// records keeping what else they hold), Redo adds it again.
class CFieldAddStep : public CStep
{
public:
    CFieldAddStep(std::string table, std::string field, std::string type, std::string head, std::uint64_t nSize)
        : m_strTable(std::move(table)), m_strField(std::move(field)), m_strType(std::move(type)),
          m_strHead(std::move(head)), m_nSize(nSize)
    {}
    // What a dBase file was when the field had been added.
    void NoteAdded(CMXDBEngine& engine)
    {
        m_strAddedHead.clear();
        m_nAddedSize = 0;
        if (engine.IsDbaseFileTable(m_strTable))
            engine.ReadDbaseFileHead(m_strAddedHead, m_nAddedSize);
    }
    void Undo(CMXDBEngine& engine) override
    {
        std::string head;
        std::uint64_t nSize = 0;
        const bool bAsAdded = !engine.IsDbaseFileTable(m_strTable) || (engine.ReadDbaseFileHead(head, nSize) &&
                                                                       head == m_strAddedHead && nSize == m_nAddedSize);
        engine.RemoveAddedField(m_strTable, m_strField, bAsAdded ? m_strHead : std::string(), m_nSize);
    }
    void Redo(CMXDBEngine& engine) override
    {
        if (engine.AddField(m_strTable, m_strField, m_strType) == 1)
            NoteAdded(engine);
    }

private:
    std::string m_strTable;
    std::string m_strField;
    std::string m_strType;
    std::string m_strHead;
    std::uint64_t m_nSize;
    std::string m_strAddedHead;
    std::uint64_t m_nAddedSize = 0;
};

// The changes of one command, in the order they were made: undone newest first.
class CAttributeStepsSnapshot : public CMXUndoSnapshot
{
public:
    CAttributeStepsSnapshot(CMXDBEngine& engine, const CMXDBEngineArray* pEngines, short nDataSetId,
                            std::vector<std::unique_ptr<CStep>> steps)
        : m_engine(engine), m_pEngines(pEngines), m_nDataSetId(nDataSetId), m_steps(std::move(steps))
    {}

    void Exchange(CMXVectorEngine*) override
    {
        CMXDBEngine* engine = m_pEngines ? m_pEngines->FindByDataSetId(m_nDataSetId) : &m_engine;
        if (!engine)
            return;
        // A form that shows a row would show values that are no longer there.
        MXNotifyObjectsLeaving();
        if (m_bApplied)
            for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
                (*it)->Undo(*engine);
        else
            for (const std::unique_ptr<CStep>& step : m_steps)
                step->Redo(*engine);
        m_bApplied = !m_bApplied;
    }

private:
    CMXDBEngine& m_engine;
    const CMXDBEngineArray* m_pEngines;
    short m_nDataSetId;
    std::vector<std::unique_ptr<CStep>> m_steps;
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

CMXAttributeWriter::CMXAttributeWriter(CMXDBEngine& engine, const CMXDBEngineArray* pEngines, CMXUndoManager* pHistory,
                                       short nOperation)
    : m_engine(engine), m_pEngines(pEngines), m_pHistory(pHistory), m_nOperation(nOperation)
{}

CMXAttributeWriter::~CMXAttributeWriter()
{
    Commit();
}

void CMXAttributeWriter::Commit()
{
    if (m_steps.empty())
        return;
    std::vector<std::unique_ptr<CStep>> steps = std::move(m_steps);
    m_steps.clear();
    if (m_pHistory)
        MXAddSnapshotRecord(
            *m_pHistory,
            std::make_unique<CAttributeStepsSnapshot>(m_engine, m_pEngines, m_engine.m_nDataSetId, std::move(steps)),
            m_engine.m_nDataSetId, m_nOperation, MX_UNDO_ATTRIBUTES);
}

void CMXAttributeWriter::DiscardHistory()
{
    m_pHistory = nullptr;
    m_steps.clear();
}

const std::vector<std::string>* CMXAttributeWriter::FieldNames(const std::string& table)
{
    auto found = m_names.find(table);
    if (found == m_names.end()) {
        const std::unique_ptr<MXStringArray> names = m_engine.GetFieldNames(table);
        if (!names)
            return nullptr;
        found = m_names.emplace(table, *names).first;
    }
    return &found->second;
}

int CMXAttributeWriter::WriteFields(const std::string& table, int nId, const std::vector<std::string>& fields,
                                    const std::vector<std::string>& values, MXValueMisfit& misfit, bool* pbChanged)
{
    misfit = MXValueMisfit();
    m_strMissingField.clear();
    if (pbChanged)
        *pbChanged = false;
    const std::vector<std::string>* names = FieldNames(table);
    if (fields.size() != values.size())
        return 0;
    std::vector<int> indexes;
    for (const std::string& field : fields) {
        const auto at =
            names ? std::find_if(names->begin(), names->end(),
                                 [&field](const std::string& name) { return MXSameTextIgnoringCase(name, field); })
                  : std::vector<std::string>::const_iterator();
        if (!names || at == names->end()) {
            m_strMissingField = field;
            return 0;
        }
        indexes.push_back(static_cast<int>(at - names->begin()));
    }
    return WriteIndexes(table, nId, indexes, values, misfit, pbChanged);
}

int CMXAttributeWriter::WriteRow(const std::string& table, int nId, const std::vector<std::string>& values,
                                 MXValueMisfit& misfit, bool* pbChanged)
{
    misfit = MXValueMisfit();
    m_strMissingField.clear();
    if (pbChanged)
        *pbChanged = false;
    const std::vector<std::string>* names = FieldNames(table);
    if (!names || values.size() < names->size())
        return 0;
    std::vector<int> indexes;
    for (std::size_t i = 0; i < names->size(); ++i)
        indexes.push_back(static_cast<int>(i));
    return WriteIndexes(
        table, nId, indexes,
        std::vector<std::string>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(names->size())), misfit,
        pbChanged);
}

int CMXAttributeWriter::WriteIndexes(const std::string& table, int nId, const std::vector<int>& fields,
                                     const std::vector<std::string>& values, MXValueMisfit& misfit, bool* pbChanged)
{
    CMXDBEngine& engine = m_engine;
    std::unique_ptr<CStep> step;
    bool bChanged = false;
    int nResult = 0;
    if (engine.IsDbaseFileTable(table)) {
        // A dBase file's own table is undone by its record's bytes.
        std::string oldBytes;
        engine.ReadDbaseRecordBytes(nId, oldBytes);
        nResult = engine.WriteEntityFields(table, nId, fields, values, misfit);
        std::string newBytes;
        bChanged = nResult && engine.ReadDbaseRecordBytes(nId, newBytes) && newBytes != oldBytes;
        if (bChanged)
            step = std::make_unique<CDbaseRecordStep>(nId, std::move(oldBytes), std::move(newBytes));
    } else if (engine.IsTableInMemory(table) && engine.m_nKind != MX_DBKIND_ZRN) {
        std::vector<std::uint8_t> oldArea;
        const bool bHadRow = engine.ReadRecordArea(table, nId, oldArea);
        std::vector<MXWidenedField> widened;
        nResult = engine.WriteEntityFields(table, nId, fields, values, misfit, &widened);
        std::vector<std::uint8_t> newArea;
        bChanged = nResult && engine.ReadRecordArea(table, nId, newArea) &&
                   (!bHadRow || !widened.empty() || newArea != oldArea);
        if (bChanged)
            step = std::make_unique<CRecordAreaStep>(table, nId, bHadRow, std::move(oldArea), std::move(newArea),
                                                     std::move(widened), fields, values);
    } else {
        // A store reached value by value: the written fields' values before and after.
        std::int16_t nFound = 0;
        engine.GetValueByIndex(nFound, table, nId, 0);
        const bool bHadRow = nFound != 0;
        std::vector<std::string> oldValues;
        for (const int field : fields)
            oldValues.push_back(engine.GetValueByIndex(nFound, table, nId, static_cast<std::int16_t>(field)));
        nResult = engine.WriteEntityFields(table, nId, fields, values, misfit);
        std::vector<std::string> newValues;
        for (const int field : fields)
            newValues.push_back(engine.GetValueByIndex(nFound, table, nId, static_cast<std::int16_t>(field)));
        bChanged = nResult && (!bHadRow || newValues != oldValues);
        if (bChanged)
            step = std::make_unique<CRowValuesStep>(table, nId, bHadRow, fields, std::move(oldValues),
                                                    std::move(newValues));
    }
    if (pbChanged)
        *pbChanged = bChanged;
    if (step)
        m_steps.push_back(std::move(step));
    return nResult;
}

int CMXAttributeWriter::AddField(const std::string& table, const std::string& field, const std::string& type,
                                 std::string& reason)
{
    reason = m_engine.CheckNewField(table, field, type);
    if (!reason.empty())
        return 0;
    std::string head;
    std::uint64_t nSize = 0;
    if (m_engine.IsDbaseFileTable(table) && !m_engine.ReadDbaseFileHead(head, nSize)) {
        reason = m_engine.m_strPath + ": 파일을 읽을 수 없습니다.";
        return 0;
    }
    if (!m_engine.AddField(table, field, type)) {
        reason = "필드를 추가하지 못했습니다: " + field;
        return 0;
    }
    m_names.erase(table);
    auto step = std::make_unique<CFieldAddStep>(table, field, type, std::move(head), nSize);
    step->NoteAdded(m_engine);
    m_steps.push_back(std::move(step));
    return 1;
}

int MXWriteAttributeRow(CMXDBEngine& engine, const CMXDBEngineArray& engines, CMXUndoManager* pHistory,
                        const std::string& table, int nId, const std::vector<std::string>& values,
                        MXValueMisfit& misfit, bool* pbChanged)
{
    CMXAttributeWriter writer(engine, &engines, pHistory, static_cast<short>(MX_MODE_ATTRIBUTE_INPUT));
    return writer.WriteRow(table, nId, values, misfit, pbChanged);
}
