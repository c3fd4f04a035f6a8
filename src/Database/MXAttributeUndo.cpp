#include "Database/MXAttributeUndo.h"

#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXUndoSnapshot.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <utility>

class CMXAttributeWriter::CRowsKept
{
public:
    void Add(const std::string& table, int nId)
    {
        if (m_named.size() < kNamed)
            m_named.push_back(MXFillPlaces(MSG_ROW, {table, std::to_string(nId)}));
        ++m_nCount;
    }
    // What the operator is told when rows kept what they held.
    void Tell(bool bUndo) const
    {
        if (m_nCount == 0)
            return;
        std::string text = MXFillPlaces(bUndo ? MSG_NOT_UNDONE : MSG_NOT_REDONE, {std::to_string(m_nCount)});
        for (const std::string& line : m_named)
            text += "\n" + line;
        if (m_nCount > m_named.size())
            text += "\n...";
        MXMessageBox(text, std::string(), MXPromptIcon::Warning);
    }

private:
    static constexpr std::size_t kNamed = 5;
    static constexpr char MSG_NOT_UNDONE[] =
        "%d개 객체의 속성은 이 명령 뒤에 다른 작업(가져오기, 내보내기, 저장 등)이 그 행이나 테이블을 바꾸어 "
        "되돌리지 않았습니다. 지금의 값을 그대로 둡니다.";
    static constexpr char MSG_NOT_REDONE[] =
        "%d개 객체의 속성은 되돌린 뒤에 다른 작업(가져오기, 내보내기, 저장 등)이 그 행이나 테이블을 바꾸어 "
        "다시 쓰지 않았습니다. 지금의 값을 그대로 둡니다.";
    static constexpr char MSG_ROW[] = "테이블 '%s'의 객체 %d";
    std::vector<std::string> m_named;
    std::size_t m_nCount = 0;
};

// One change a writer made to a store, which it can take back and make again. A row that
// no longer holds what the other direction left (changed since by work no step records)
// keeps what it holds and is named in `kept`.
class CMXAttributeWriter::CStep
{
public:
    virtual ~CStep() = default;
    virtual void Undo(CMXDBEngine& engine, CRowsKept& kept) = 0;
    virtual void Redo(CMXDBEngine& engine, CRowsKept& kept) = 0;
};

namespace {

using CStep = CMXAttributeWriter::CStep;
using CRowsKept = CMXAttributeWriter::CRowsKept;

// Elements kept in blocks of N that are filled in turn and never moved: what a run over a
// whole layer holds for each of its rows grows by a few large allocations, without
// copying what it holds already. The first block grows as it fills, so that a step of a
// few rows holds little.
template <class T, std::size_t N> class CBlocks
{
public:
    void push_back(const T& value)
    {
        Room();
        m_blocks.back().push_back(value);
        ++m_nSize;
    }
    // The n elements at p, one after the other.
    void append(const T* p, std::size_t n)
    {
        while (n > 0) {
            Room();
            std::vector<T>& block = m_blocks.back();
            const std::size_t nTaken = std::min(n, N - block.size());
            block.insert(block.end(), p, p + nTaken);
            m_nSize += nTaken;
            p += nTaken;
            n -= nTaken;
        }
    }
    const T& operator[](std::size_t i) const { return m_blocks[i / N][i % N]; }
    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }

private:
    // A block with room for one more element at least.
    void Room()
    {
        if (!m_blocks.empty() && m_blocks.back().size() < N)
            return;
        m_blocks.emplace_back();
        if (m_blocks.size() > 1)
            m_blocks.back().reserve(N);
    }

    std::vector<std::vector<T>> m_blocks;
    std::size_t m_nSize = 0;
};

// Byte strings one after the other: the values of many rows without an allocation for
// each.
class CValueRun
{
public:
    void Add(std::string_view value)
    {
        m_bytes.append(value.data(), value.size());
        m_ends.push_back(m_bytes.size());
    }
    std::string operator[](std::size_t i) const
    {
        std::string value;
        for (std::size_t at = i > 0 ? m_ends[i - 1] : 0; at < m_ends[i]; ++at)
            value += m_bytes[at];
        return value;
    }
    // The n values from the first.
    std::vector<std::string> Slice(std::size_t first, std::size_t n) const
    {
        std::vector<std::string> values;
        for (std::size_t i = first; i < first + n; ++i)
            values.push_back((*this)[i]);
        return values;
    }

private:
    CBlocks<char, 65536> m_bytes;
    CBlocks<std::size_t, 8192> m_ends;
};

// dBase records as they were before a command's writes and as the writes left them,
// byte for byte: Undo puts back exactly what the file held (a record a write made is
// marked deleted again), Redo what the write wrote. Each does so only where the record
// holds what the other left: a record changed since (a field taken out of the file, the
// file written again by a save) keeps what it holds.
class CDbaseRecordsStep final : public CStep
{
public:
    explicit CDbaseRecordsStep(std::string table) : m_strTable(std::move(table)) {}
    void Add(int nId, const std::string& before, const std::string& after)
    {
        m_ids.push_back(nId);
        m_before.Add(before);
        m_after.Add(after);
    }
    void Undo(CMXDBEngine& engine, CRowsKept& kept) override
    {
        for (std::size_t r = m_ids.size(); r-- > 0;) {
            if (Holds(engine, m_ids[r], m_after[r]))
                engine.WriteDbaseRecordBytes(m_ids[r], Undone(r));
            else
                kept.Add(m_strTable, m_ids[r]);
        }
    }
    void Redo(CMXDBEngine& engine, CRowsKept& kept) override
    {
        for (std::size_t r = 0; r < m_ids.size(); ++r) {
            std::string current;
            // A record a write made may be gone with the file's end (a field add undone
            // before it cuts the file to its old size): it is made again.
            const bool bGone = m_before[r].empty() && !engine.ReadDbaseRecordBytes(m_ids[r], current);
            if (bGone || Holds(engine, m_ids[r], Undone(r)))
                engine.WriteDbaseRecordBytes(m_ids[r], std::string(m_after[r]));
            else
                kept.Add(m_strTable, m_ids[r]);
        }
    }
    const std::string& Table() const { return m_strTable; }

private:
    // What Undo leaves: the old bytes, or no record before the write: the one it made,
    // marked deleted.
    std::string Undone(std::size_t r) const
    {
        std::string bytes(m_before[r]);
        if (bytes.empty() && !m_after[r].empty()) {
            bytes = m_after[r];
            bytes[0] = '*';
        }
        return bytes;
    }
    static bool Holds(const CMXDBEngine& engine, int nId, std::string_view expected)
    {
        std::string current;
        return engine.ReadDbaseRecordBytes(nId, current) && current == expected;
    }

    std::string m_strTable;
    CBlocks<int, 8192> m_ids;
    CValueRun m_before;
    CValueRun m_after;
};

bool SameLayout(const ZrmFieldDef& a, const ZrmFieldDef& b)
{
    return a.m_nType == b.m_nType && a.m_nWidth == b.m_nWidth && a.m_nDecimals == b.m_nDecimals;
}

// The bytes a field held in one layout, laid out for the field as it is now; false when
// it cannot hold them so that they read back the same.
bool LaidOut(const ZrmFieldDef& from, const ZrmFieldDef& to, std::string_view bytes, std::string& out)
{
    if (!SameLayout(from, to))
        return ZrmRelayFieldBytes(from, to, bytes, out);
    out = bytes;
    return true;
}

// Rows of a table in memory whose fields a command wrote, held field by field: each row's
// written fields as their record stored them before and after the write, with the
// layouts of those fields then, and the fields the writes widened. Undo and Redo find the
// fields by name and lay each value out for the field as it is then, so a table that
// gained rows or fields since still gets its values back; a row that does not hold what
// the other direction left keeps what it holds. A field a write widened takes its old
// layout back where every record's value reads back the same in it.
class CTableFieldsStep final : public CStep
{
public:
    CTableFieldsStep(std::string table, std::vector<int> fields, std::vector<std::string> names)
        : m_strTable(std::move(table)), m_fields(std::move(fields)), m_names(std::move(names))
    {}
    bool Takes(const std::string& table, const std::vector<int>& fields) const
    {
        return table == m_strTable && fields == m_fields;
    }
    void Add(CMXDBEngine& engine, int nId, const MXStoredWrite& write)
    {
        // The layouts change only where a write widens a field.
        std::uint32_t nBefore = m_nLast;
        std::uint32_t nAfter = m_nLast;
        if (m_layouts.empty() || !write.widened.empty()) {
            std::vector<ZrmFieldDef> after;
            engine.GetFieldDefinitions(m_strTable, m_fields, after);
            std::vector<ZrmFieldDef> before = after;
            for (const MXWidenedField& widened : write.widened) {
                m_widened.push_back({m_rows.size(), widened.m_after.m_strName, widened.m_before, widened.m_after});
                for (std::size_t k = 0; k < m_fields.size() && k < before.size(); ++k)
                    if (m_fields[k] == widened.m_nIndex)
                        before[k] = widened.m_before;
            }
            nBefore = Layout(std::move(before));
            nAfter = Layout(std::move(after));
            m_nLast = nAfter;
        }
        m_rows.push_back({nId, write.bHadRow, nBefore, nAfter});
        for (const std::string& bytes : write.before)
            m_before.Add(bytes);
        for (const std::string& bytes : write.after)
            m_after.Add(bytes);
    }
    void Undo(CMXDBEngine& engine, CRowsKept& kept) override
    {
        {
            // The rows the writes made go in one pass at the end, not one by one.
            const CMXDBEngine::CRemovalBatch removals(&engine);
            Fields fields;
            fields.Find(engine, *this);
            for (std::size_t r = m_rows.size(); r-- > 0;)
                if (!UndoRow(engine, fields, r))
                    kept.Add(m_strTable, m_rows[r].nId);
        }
        // Once every row holds its old value again, and those made are gone, the fields
        // take back their layouts, the newest widening first.
        for (auto widened = m_widened.rbegin(); widened != m_widened.rend(); ++widened)
            Relay(engine, widened->strField, widened->before);
    }
    void Redo(CMXDBEngine& engine, CRowsKept& kept) override
    {
        Fields fields;
        fields.Find(engine, *this);
        std::size_t w = 0;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            const bool bHolds = HoldsUndone(engine, fields, r);
            // A field is widened as the write widened it, whatever its row holds: a wider
            // field keeps every value.
            bool bRelaid = false;
            for (; w < m_widened.size() && m_widened[w].nRow == r; ++w)
                bRelaid = Relay(engine, m_widened[w].strField, m_widened[w].after) || bRelaid;
            if (bRelaid)
                fields.Find(engine, *this);
            if (!bHolds || !Write(engine, fields, r, m_after, m_rows[r].nAfter, !m_rows[r].bHadRow))
                kept.Add(m_strTable, m_rows[r].nId);
        }
    }

private:
    struct Row
    {
        int nId;
        bool bHadRow;
        std::uint32_t nBefore;
        std::uint32_t nAfter;
    };
    struct Widening
    {
        std::size_t nRow;
        std::string strField;
        ZrmFieldDef before;
        ZrmFieldDef after;
    };
    // The written fields as the table has them now.
    struct Fields
    {
        bool bFound = false;
        std::vector<int> indexes;
        std::vector<ZrmFieldDef> definitions;
        void Find(CMXDBEngine& engine, const CTableFieldsStep& step)
        {
            bFound = engine.FindFieldsInMemory(step.m_strTable, step.m_names, indexes) &&
                     engine.GetFieldDefinitions(step.m_strTable, indexes, definitions);
        }
    };

    // Index of the layout in m_layouts, added when it is not the last one.
    std::uint32_t Layout(std::vector<ZrmFieldDef> layout)
    {
        const auto same = [&layout](const std::vector<ZrmFieldDef>& other) {
            return std::equal(layout.begin(), layout.end(), other.begin(), other.end(), SameLayout);
        };
        if (m_layouts.empty() || !same(m_layouts.back()))
            m_layouts.push_back(std::move(layout));
        return static_cast<std::uint32_t>(m_layouts.size() - 1);
    }
    // Whether the row's written fields hold the values (of the row r, in its layout).
    bool Holds(const std::vector<std::string>& now, const Fields& fields, std::size_t r, const CValueRun& values,
               std::uint32_t nLayout) const
    {
        const std::vector<ZrmFieldDef>& layout = m_layouts[nLayout];
        if (layout.size() != m_fields.size() || now.size() != m_fields.size())
            return false;
        for (std::size_t k = 0; k < m_fields.size(); ++k) {
            std::string laid;
            if (!LaidOut(layout[k], fields.definitions[k], values[r * m_fields.size() + k], laid) || laid != now[k])
                return false;
        }
        return true;
    }
    bool HoldsUndone(CMXDBEngine& engine, const Fields& fields, std::size_t r) const
    {
        std::vector<std::string> now;
        const bool bHasRow = fields.bFound && engine.ReadFieldBytes(m_strTable, m_rows[r].nId, fields.indexes, now);
        if (!m_rows[r].bHadRow)
            return fields.bFound && !bHasRow;
        return bHasRow && Holds(now, fields, r, m_before, m_rows[r].nBefore);
    }
    bool UndoRow(CMXDBEngine& engine, const Fields& fields, std::size_t r) const
    {
        const Row& row = m_rows[r];
        std::vector<std::string> now;
        if (!fields.bFound || !engine.ReadFieldBytes(m_strTable, row.nId, fields.indexes, now) ||
            !Holds(now, fields, r, m_after, row.nAfter))
            return false;
        // A row the write made goes, unless something since gave it other values.
        if (!row.bHadRow)
            return engine.HoldsOnlyFields(m_strTable, row.nId, fields.indexes) &&
                   engine.DeleteRecord(m_strTable, row.nId) == 1;
        return Write(engine, fields, r, m_before, row.nBefore, false);
    }
    bool Write(CMXDBEngine& engine, const Fields& fields, std::size_t r, const CValueRun& values, std::uint32_t nLayout,
               bool bMake) const
    {
        if (!fields.bFound || m_layouts[nLayout].size() != m_fields.size())
            return false;
        std::vector<std::string> laid(m_fields.size());
        for (std::size_t k = 0; k < m_fields.size(); ++k)
            if (!LaidOut(m_layouts[nLayout][k], fields.definitions[k], values[r * m_fields.size() + k], laid[k]))
                return false;
        return engine.WriteFieldBytes(m_strTable, m_rows[r].nId, fields.indexes, laid, bMake) == 1;
    }
    bool Relay(CMXDBEngine& engine, const std::string& field, const ZrmFieldDef& definition) const
    {
        std::vector<int> index;
        return engine.FindFieldsInMemory(m_strTable, {field}, index) &&
               engine.RelayFieldInMemory(m_strTable, index[0], definition);
    }

    std::string m_strTable;
    // The fields as the writes gave them (indexes at the time), and their names.
    std::vector<int> m_fields;
    std::vector<std::string> m_names;
    // Layouts of the written fields, each row's before and after naming one.
    std::vector<std::vector<ZrmFieldDef>> m_layouts;
    std::uint32_t m_nLast = 0;
    CBlocks<Row, 4096> m_rows;
    // The written fields' bytes, row after row.
    CValueRun m_before;
    CValueRun m_after;
    std::vector<Widening> m_widened;
};

// Rows of a store the program reaches value by value (an ODBC database, a binary map's
// tables): the written fields' values before and after, found again by their names.
class CRowValuesStep final : public CStep
{
public:
    CRowValuesStep(std::string table, std::vector<int> fields, std::vector<std::string> names)
        : m_strTable(std::move(table)), m_fields(std::move(fields)), m_names(std::move(names))
    {}
    bool Takes(const std::string& table, const std::vector<int>& fields) const
    {
        return table == m_strTable && fields == m_fields;
    }
    void Add(int nId, bool bHadRow, const std::vector<std::string>& before, const std::vector<std::string>& after)
    {
        m_rows.push_back({nId, bHadRow});
        for (std::size_t k = 0; k < m_fields.size(); ++k) {
            m_before.Add(k < before.size() ? before[k] : std::string());
            m_after.Add(k < after.size() ? after[k] : std::string());
        }
    }
    void Undo(CMXDBEngine& engine, CRowsKept& kept) override
    {
        std::vector<int> fields;
        const bool bFound = Find(engine, fields);
        for (std::size_t r = m_rows.size(); r-- > 0;) {
            const Row& row = m_rows[r];
            MXValueMisfit misfit;
            const bool bDone = bFound && (row.bHadRow ? engine.WriteEntityFields(m_strTable, row.nId, fields,
                                                                                 Values(m_before, r), misfit) == 1
                                                      : engine.DeleteRecord(m_strTable, row.nId) == 1);
            if (!bDone)
                kept.Add(m_strTable, row.nId);
        }
    }
    void Redo(CMXDBEngine& engine, CRowsKept& kept) override
    {
        std::vector<int> fields;
        const bool bFound = Find(engine, fields);
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            MXValueMisfit misfit;
            if (!bFound || engine.WriteEntityFields(m_strTable, m_rows[r].nId, fields, Values(m_after, r), misfit) != 1)
                kept.Add(m_strTable, m_rows[r].nId);
        }
    }

private:
    struct Row
    {
        int nId;
        bool bHadRow;
    };
    bool Find(CMXDBEngine& engine, std::vector<int>& fields) const
    {
        fields.clear();
        const std::unique_ptr<MXStringArray> names = engine.GetFieldNames(m_strTable);
        for (const std::string& name : m_names) {
            const auto at =
                names ? std::find_if(names->begin(), names->end(),
                                     [&name](const std::string& other) { return MXSameTextIgnoringCase(other, name); })
                      : MXStringArray::const_iterator();
            if (!names || at == names->end())
                return false;
            fields.push_back(static_cast<int>(at - names->begin()));
        }
        return true;
    }
    std::vector<std::string> Values(const CValueRun& values, std::size_t r) const
    {
        return values.Slice(r * m_fields.size(), m_fields.size());
    }

    std::string m_strTable;
    std::vector<int> m_fields;
    std::vector<std::string> m_names;
    CBlocks<Row, 4096> m_rows;
    CValueRun m_before;
    CValueRun m_after;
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
    void Undo(CMXDBEngine& engine, CRowsKept&) override
    {
        std::string head;
        std::uint64_t nSize = 0;
        const bool bAsAdded = !engine.IsDbaseFileTable(m_strTable) || (engine.ReadDbaseFileHead(head, nSize) &&
                                                                       head == m_strAddedHead && nSize == m_nAddedSize);
        engine.RemoveAddedField(m_strTable, m_strField, bAsAdded ? m_strHead : std::string(), m_nSize);
    }
    void Redo(CMXDBEngine& engine, CRowsKept&) override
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
        CRowsKept kept;
        // A database takes the rows of a whole run in one transaction, not one each.
        const bool bTransaction = engine->BeginTrans() == 1;
        if (m_bApplied)
            for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
                (*it)->Undo(*engine, kept);
        else
            for (const std::unique_ptr<CStep>& step : m_steps)
                step->Redo(*engine, kept);
        if (bTransaction)
            engine->CommitTrans();
        kept.Tell(m_bApplied);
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
    : m_engine(engine), m_pEngines(pEngines), m_pHistory(pHistory), m_nOperation(nOperation),
      m_pStored(std::make_unique<MXStoredWrite>())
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
    MXResetMisfit(misfit);
    m_strMissingField.clear();
    if (pbChanged)
        *pbChanged = false;
    if (fields.size() != values.size())
        return 0;
    // A command writes the same fields row after row: they are looked up once.
    if (table != m_strLastTable || fields != m_lastFields) {
        const std::vector<std::string>* names = FieldNames(table);
        m_strLastTable.clear();
        m_lastIndexes.clear();
        for (const std::string& field : fields) {
            const auto at =
                names ? std::find_if(names->begin(), names->end(),
                                     [&field](const std::string& name) { return MXSameTextIgnoringCase(name, field); })
                      : std::vector<std::string>::const_iterator();
            if (!names || at == names->end()) {
                m_strMissingField = field;
                return 0;
            }
            m_lastIndexes.push_back(static_cast<int>(at - names->begin()));
        }
        m_strLastTable = table;
        m_lastFields = fields;
    }
    return WriteIndexes(table, nId, m_lastIndexes, values, misfit, pbChanged);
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
    bool bChanged = false;
    int nResult = 0;
    if (table != m_strStoreTable) {
        m_strStoreTable = table;
        m_nStore = engine.IsDbaseFileTable(table)                                     ? Store::DbaseFile
                   : engine.IsTableInMemory(table) && engine.m_nKind != MX_DBKIND_ZRN ? Store::InMemory
                                                                                      : Store::ValueByValue;
    }
    if (m_nStore == Store::DbaseFile) {
        // A dBase file's own table is undone by its records' bytes.
        std::string before;
        std::string after;
        nResult = engine.WriteDbaseFields(nId, fields, values, misfit, before, after);
        bChanged = nResult && after != before;
        if (bChanged)
            StepFor<CDbaseRecordsStep>([&](const CDbaseRecordsStep& step) { return step.Table() == table; },
                                       [&] { return std::make_unique<CDbaseRecordsStep>(table); })
                .Add(nId, before, after);
    } else if (m_nStore == Store::InMemory) {
        MXStoredWrite& stored = *m_pStored;
        nResult = engine.WriteEntityFields(table, nId, fields, values, misfit, &stored);
        bChanged = nResult && (!stored.bHadRow || !stored.widened.empty() || stored.after != stored.before);
        if (bChanged)
            StepFor<CTableFieldsStep>(
                [&](const CTableFieldsStep& step) { return step.Takes(table, fields); },
                [&] { return std::make_unique<CTableFieldsStep>(table, fields, NamesOf(table, fields)); })
                .Add(engine, nId, stored);
    } else {
        // A store reached value by value: the written fields' values before and after.
        std::vector<std::string> before;
        std::vector<std::string> after;
        bool bHadRow = false;
        nResult = engine.m_nKind == MX_DBKIND_ACCESS
                      ? WriteOdbcRow(table, nId, fields, values, bHadRow, before, after)
                      : WriteValueByValue(table, nId, fields, values, misfit, bHadRow, before, after);
        bChanged = nResult && (!bHadRow || after != before);
        if (bChanged)
            StepFor<CRowValuesStep>(
                [&](const CRowValuesStep& step) { return step.Takes(table, fields); },
                [&] { return std::make_unique<CRowValuesStep>(table, fields, NamesOf(table, fields)); })
                .Add(nId, bHadRow, before, after);
    }
    if (pbChanged)
        *pbChanged = bChanged;
    return nResult;
}

template <class Step, class Takes, class Make> Step& CMXAttributeWriter::StepFor(Takes takes, Make make)
{
    // The rows a command writes one after the other into the same fields are one step.
    Step* last = !m_steps.empty() && typeid(*m_steps.back()) == typeid(Step) ? static_cast<Step*>(m_steps.back().get())
                                                                             : nullptr;
    if (!last || !takes(*last)) {
        m_steps.push_back(make());
        last = static_cast<Step*>(m_steps.back().get());
    }
    return *last;
}

std::vector<std::string> CMXAttributeWriter::NamesOf(const std::string& table, const std::vector<int>& fields)
{
    const std::vector<std::string>* names = FieldNames(table);
    std::vector<std::string> named;
    for (const int field : fields)
        named.push_back(names && field >= 0 && static_cast<std::size_t>(field) < names->size()
                            ? (*names)[static_cast<std::size_t>(field)]
                            : std::string());
    return named;
}

int CMXAttributeWriter::WriteOdbcRow(const std::string& table, int nId, const std::vector<int>& fields,
                                     const std::vector<std::string>& values, bool& bHadRow,
                                     std::vector<std::string>& before, std::vector<std::string>& after)
{
    CMXDBEngine& engine = m_engine;
    const std::vector<std::string>* names = FieldNames(table);
    MXStringArray row;
    const int nRead = engine.ReadRowValues(table, nId, row);
    if (!names || names->empty() || nRead < 0)
        return 0;
    bHadRow = nRead == 1;
    const auto valuesOf = [&fields](const MXStringArray& read, std::vector<std::string>& out) {
        for (const int field : fields)
            out.push_back(static_cast<std::size_t>(field) < read.size() ? read[static_cast<std::size_t>(field)]
                                                                        : std::string());
    };
    if (bHadRow)
        valuesOf(row, before);
    // The id field and the fields written: the others keep their values.
    MXStringArray written{names->front()};
    MXStringArray types{FieldType(table, 0)};
    MXStringArray given{std::to_string(nId)};
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (fields[k] <= 0 || static_cast<std::size_t>(fields[k]) >= names->size())
            continue;
        written.push_back((*names)[static_cast<std::size_t>(fields[k])]);
        types.push_back(FieldType(table, fields[k]));
        given.push_back(values[k]);
    }
    if (!engine.WriteRowFields(table, bHadRow, written, types, given))
        return 0;
    // What the row holds now: a value the store keeps in a form of its own is undone and
    // redone in that form.
    if (engine.ReadRowValues(table, nId, row) == 1)
        valuesOf(row, after);
    return 1;
}

int CMXAttributeWriter::WriteValueByValue(const std::string& table, int nId, const std::vector<int>& fields,
                                          const std::vector<std::string>& values, MXValueMisfit& misfit, bool& bHadRow,
                                          std::vector<std::string>& before, std::vector<std::string>& after)
{
    CMXDBEngine& engine = m_engine;
    std::int16_t nFound = 0;
    engine.GetValueByIndex(nFound, table, nId, 0);
    bHadRow = nFound != 0;
    for (const int field : fields)
        before.push_back(engine.GetValueByIndex(nFound, table, nId, static_cast<std::int16_t>(field)));
    const int nResult = engine.WriteEntityFields(table, nId, fields, values, misfit);
    for (const int field : fields)
        after.push_back(engine.GetValueByIndex(nFound, table, nId, static_cast<std::int16_t>(field)));
    return nResult;
}

const std::string& CMXAttributeWriter::FieldType(const std::string& table, int nField)
{
    std::vector<std::string>& types = m_types[table];
    const std::vector<std::string>* names = FieldNames(table);
    if (names && types.size() != names->size()) {
        types.clear();
        for (const std::string& name : *names)
            types.push_back(m_engine.GetFieldType(table, name));
    }
    static const std::string none;
    return nField >= 0 && static_cast<std::size_t>(nField) < types.size() ? types[static_cast<std::size_t>(nField)]
                                                                          : none;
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
    m_types.erase(table);
    m_strLastTable.clear();
    m_strStoreTable.clear();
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
