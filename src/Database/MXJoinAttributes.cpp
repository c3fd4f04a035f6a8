/*
 * Registers one adapter through which the join command reads field names and record values, looks
 * up the change history and leaves its change records. The adapter holds no state of its own: each
 * call names the engine it works on, so a single object serves all of them.
 */
#include "Database/MXJoinAttributes.h"

#include "Database/MXDBEngine.h"
#include "Vector/Edit/MXJoin.h"

namespace {

class CJoinAttributeStore : public IMXJoinAttributeStore
{
public:
    std::vector<std::string> GetFieldNames(CMXDBEngine& engine, const std::string& table) override
    {
        // A null list becomes an empty one, so the join sees a table without fields.
        std::unique_ptr<MXStringArray> names = engine.GetFieldNames(table);
        return names ? *names : std::vector<std::string>();
    }

    bool HasKeyField(CMXDBEngine& engine, const std::string& table) override { return engine.HasKeyField(table); }

    bool GetValue(CMXDBEngine& engine, const std::string& table, int nId, int nField, std::string& value) override
    {
        std::int16_t nFound = 0;
        // value is overwritten even when nothing is found; only the returned bool tells an empty
        // value from a missing record.
        value = engine.GetValueByIndex(nFound, table, nId, static_cast<std::int16_t>(nField));
        return nFound != 0;
    }

    bool GetHistoryValues(CMXDBEngine& engine, int nId, std::vector<std::string>& values) override
    {
        const CMXAttributeHistory& history = engine.m_history;
        // Only applied records are searched, and the one with the lowest index wins.
        for (int n = 0; n < history.GetAppliedCount(); ++n) {
            const CMXAttributeChangeRecord& record = history.GetRecord(n);
            if (record.m_nEntityId == nId) {
                values = record.m_arrValues;
                return true;
            }
        }
        return false;
    }

    void AddChangeRecord(CMXDBEngine& engine, int nEntityId, int nSecondId, const std::string& table, short nOperation,
                         const std::vector<std::string>& values) override
    {
        engine.m_history.AddRecordWithSource(nEntityId, nSecondId, table, nOperation, values);
        // The joined entity took its first source's row as it was made: the combined values
        // go into that row now (a row given only with the save takes them then).
        if (nEntityId == nSecondId)
            engine.ApplyJoinedValues(table, nEntityId);
    }
};

} // namespace

void MXInstallJoinAttributes()
{
    // Static, so the pointer handed over stays valid after this function returns.
    static CJoinAttributeStore store;
    MXSetJoinAttributeStore(&store);
}
