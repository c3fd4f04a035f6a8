#include "Database/MXUfid.h"

#include "Database/MXAttributeUndo.h"
#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "Platform/Encoding.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdio>

namespace {

constexpr char kUfidField[] = "UFID";
constexpr std::size_t kPrefixLength = 13;

// Bytes a CP949 character starting with the byte takes.
std::size_t Cp949CharLength(unsigned char byte)
{
    return byte >= 0x81 ? 2 : 1;
}

int EntityCount(const CMXVectorEngine& dataSet)
{
    int n = 0;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            n += layer->m_mxEntityList.GetCount();
    return n;
}

bool HasUfidField(CMXDBEngine& engine, const std::string& table)
{
    return !engine.GetFieldType(table, kUfidField).empty();
}

// Makes the "UFID" field of every table again; true when a field was dropped (its
// values are gone, which no undo gives back).
bool RecreateUfidFields(CMXDBEngine& engine, CMXAttributeWriter& writer, MXUfidOutcome& outcome)
{
    const std::unique_ptr<MXStringArray> tables = engine.GetTableNames();
    if (!tables)
        return false;
    // A store that cannot drop fields keeps its "UFID" field; the run overwrites its values.
    const bool bCanDelete = (engine.GetFieldOperations() & MX_FIELD_DELETE) != 0;
    bool bDropped = false;
    for (const std::string& table : *tables) {
        if (HasUfidField(engine, table)) {
            if (!bCanDelete)
                continue;
            if (!engine.DeleteField(table, kUfidField)) {
                outcome.m_tablesNotRecreated.push_back(table);
                continue;
            }
            bDropped = true;
        }
        std::string reason;
        if (!writer.AddField(table, kUfidField, "string", reason) || !HasUfidField(engine, table))
            outcome.m_tablesNotRecreated.push_back(table);
    }
    return bDropped;
}

// The identifier each entity of the group gets, in list order.
struct UfidRow
{
    int nId = 0;
    std::string ufid;
};

} // namespace

namespace {

// The longest start of the text that takes at most nBytes CP949 bytes without cutting a
// character, and the bytes it takes.
std::string CutToCp949Bytes(const std::string& text, std::size_t nBytes, std::size_t& nTaken)
{
    const std::string bytes = CMXEncoding::ToCp949(text);
    nTaken = 0;
    while (nTaken < bytes.size()) {
        const std::size_t length = Cp949CharLength(static_cast<unsigned char>(bytes[nTaken]));
        if (nTaken + length > nBytes)
            break;
        nTaken += length;
    }
    return CMXEncoding::FromCp949(bytes.substr(0, nTaken));
}

} // namespace

std::string MXPadUfidMapNumber(const std::string& text)
{
    std::size_t nTaken = 0;
    const std::string number = CutToCp949Bytes(text, 9, nTaken);
    return std::string(9 - nTaken, '0') + number;
}

std::string MXUfidLayerCode(const std::string& layerName)
{
    std::size_t nTaken = 0;
    const std::string code = CutToCp949Bytes(layerName, 4, nTaken);
    return code + std::string(4 - nTaken, '0');
}

int MXComputeUfidCheckDigit(std::string_view bytes)
{
    int s = 0;
    for (const char byte : bytes)
        s += static_cast<signed char>(byte) - '0';
    while (s >= 10) {
        const std::string digits = std::to_string(s);
        s = (digits[0] - '0') + (digits[1] - '0');
    }
    return s;
}

std::string MXBuildUfid(const std::string& prefix, const std::string& layerName, char chCondition, int nEntityId)
{
    char serial[32];
    std::snprintf(serial, sizeof serial, "%015d", nEntityId);
    const std::string body = prefix + MXUfidLayerCode(layerName) + chCondition + serial;
    return body + std::to_string(MXComputeUfidCheckDigit(CMXEncoding::ToCp949(body)));
}

MXUfidOutcome MXCreateUfids(CMXDBEngine& engine, CMXVectorEngine& dataSet, const MXUfidRun& run,
                            const std::function<bool(int, int)>& progress, const CMXDBEngineArray* pEngines,
                            CMXUndoManager* pHistory)
{
    MXUfidOutcome outcome;
    const std::string prefix = run.m_strOperationCode + MXPadUfidMapNumber(run.m_strMapNumber);
    if (CMXEncoding::Cp949Length(prefix) != kPrefixLength) {
        outcome.m_bInvalidCodes = true;
        return outcome;
    }
    // The identifiers of every group first: a field the store cannot widen must hold the
    // longest of them before anything is written.
    std::vector<std::pair<std::string, std::vector<UfidRow>>> groups;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList) {
        std::vector<UfidRow> rows;
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                rows.push_back(
                    {entity->m_nId, MXBuildUfid(prefix, group->m_pszName, run.m_chCondition, entity->m_nId)});
        groups.emplace_back(group->m_pszName, std::move(rows));
    }
    const auto checkFits = [&]() {
        for (const auto& [table, rows] : groups) {
            const UfidRow* longest = nullptr;
            for (const UfidRow& row : rows)
                if (!longest || row.ufid.size() > longest->ufid.size())
                    longest = &row;
            MXValueMisfit misfit;
            if (longest && HasUfidField(engine, table) &&
                !engine.CanHoldValue(table, kUfidField, longest->ufid, misfit)) {
                outcome.m_strRefusal = MXMisfitMessage(table, misfit);
                return false;
            }
        }
        return true;
    };
    // Without a new field the existing ones are checked before any change; a new field
    // ("string") holds every identifier.
    if (!run.m_bCreateField && !checkFits())
        return outcome;
    CMXAttributeWriter writer(engine, pEngines, pHistory, static_cast<short>(MX_MODE_ATTRIBUTE_INPUT));
    // A dropped field's values are gone: no step could give them back, so none is recorded.
    if (run.m_bCreateField && RecreateUfidFields(engine, writer, outcome))
        writer.DiscardHistory();
    if (run.m_bCreateField && !checkFits()) {
        writer.Commit();
        return outcome;
    }
    const int nTotal = EntityCount(dataSet);
    int nDone = 0;
    // One transaction for the whole run where the store has them: a statement each
    // would otherwise be committed on its own.
    const bool bTransaction = engine.BeginTrans() == 1;
    bool bStopped = false;
    for (const auto& [table, rows] : groups) {
        const bool bHasField = HasUfidField(engine, table);
        bool bReported = false;
        for (const UfidRow& row : rows) {
            if (progress && nDone % 1000 == 0 && !progress(nDone, nTotal)) {
                bStopped = true;
                break;
            }
            ++nDone;
            if (!bHasField) {
                if (!bReported)
                    outcome.m_tablesWithoutField.push_back(table);
                bReported = true;
                ++outcome.m_nFailed;
                continue;
            }
            MXValueMisfit misfit;
            if (writer.WriteFields(table, row.nId, {kUfidField}, {row.ufid}, misfit) == 1)
                ++outcome.m_nWritten;
            else
                ++outcome.m_nFailed;
        }
        if (bStopped)
            break;
    }
    if (bTransaction)
        engine.CommitTrans();
    writer.Commit();
    if (progress && !bStopped)
        progress(nTotal, nTotal);
    dataSet.SetModified();
    return outcome;
}

bool MXUfidRunComplete(const MXUfidOutcome& outcome)
{
    return !outcome.m_bInvalidCodes && outcome.m_strRefusal.empty() && outcome.m_nFailed == 0 &&
           outcome.m_tablesNotRecreated.empty();
}

std::string MXDescribeUfidOutcome(const MXUfidOutcome& outcome)
{
    std::string text;
    for (const std::string& table : outcome.m_tablesNotRecreated)
        text += "\"" + table + "\" 테이블의 UFID 필드를 다시 만들지 못했습니다.\n";
    if (!outcome.m_strRefusal.empty())
        return text + outcome.m_strRefusal + "\nUFID를 기록하지 않았습니다.";
    for (const std::string& table : outcome.m_tablesWithoutField)
        text += "\"" + table + "\" 테이블에 UFID 필드가 없습니다.\n";
    text += std::to_string(outcome.m_nWritten) + "개 객체에 UFID를 기록했습니다.";
    if (outcome.m_nFailed > 0)
        text += " " + std::to_string(outcome.m_nFailed) + "개 객체에는 기록하지 못했습니다.";
    return text;
}
