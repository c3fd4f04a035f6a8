#include "Database/MXUfid.h"

#include "Database/MXDBEngine.h"
#include "Platform/Encoding.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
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

void RecreateUfidFields(CMXDBEngine& engine, MXUfidOutcome& outcome)
{
    const std::unique_ptr<MXStringArray> tables = engine.GetTableNames();
    if (!tables)
        return;
    // A store that cannot drop fields keeps its "UFID" field; the run overwrites its values.
    const bool bCanDelete = (engine.GetFieldOperations() & MX_FIELD_DELETE) != 0;
    for (const std::string& table : *tables) {
        if (HasUfidField(engine, table)) {
            if (!bCanDelete)
                continue;
            if (!engine.DeleteField(table, kUfidField)) {
                outcome.m_tablesNotRecreated.push_back(table);
                continue;
            }
        }
        if (!engine.AddField(table, kUfidField, "string") || !HasUfidField(engine, table))
            outcome.m_tablesNotRecreated.push_back(table);
    }
}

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
                            const std::function<bool(int, int)>& progress)
{
    MXUfidOutcome outcome;
    const std::string prefix = run.m_strOperationCode + MXPadUfidMapNumber(run.m_strMapNumber);
    if (CMXEncoding::Cp949Length(prefix) != kPrefixLength) {
        outcome.m_bInvalidCodes = true;
        return outcome;
    }
    if (run.m_bCreateField)
        RecreateUfidFields(engine, outcome);
    const int nTotal = EntityCount(dataSet);
    int nDone = 0;
    // One transaction for the whole run where the store has them: a statement each
    // would otherwise be committed on its own.
    const bool bTransaction = engine.BeginTrans() == 1;
    bool bStopped = false;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList) {
        const std::string& table = group->m_pszName;
        const bool bHasField = HasUfidField(engine, table);
        bool bReported = false;
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            for (const CMXEntity* entity : layer->m_mxEntityList) {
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
                std::int16_t nFound = 0;
                engine.GetValueByIndex(nFound, table, entity->m_nId, 0);
                if (nFound == 0 && !engine.InsertEmptyRecord(table, entity->m_nId)) {
                    ++outcome.m_nFailed;
                    continue;
                }
                const std::string ufid = MXBuildUfid(prefix, table, run.m_chCondition, entity->m_nId);
                if (engine.UpdateValue(table, kUfidField, ufid, entity->m_nId) == 1)
                    ++outcome.m_nWritten;
                else
                    ++outcome.m_nFailed;
            }
            if (bStopped)
                break;
        }
        if (bStopped)
            break;
    }
    if (bTransaction)
        engine.CommitTrans();
    if (progress && !bStopped)
        progress(nTotal, nTotal);
    dataSet.SetModified();
    return outcome;
}

std::string MXDescribeUfidOutcome(const MXUfidOutcome& outcome)
{
    std::string text;
    for (const std::string& table : outcome.m_tablesNotRecreated)
        text += "\"" + table + "\" 테이블의 UFID 필드를 다시 만들지 못했습니다.\n";
    for (const std::string& table : outcome.m_tablesWithoutField)
        text += "\"" + table + "\" 테이블에 UFID 필드가 없습니다.\n";
    if (outcome.m_nFailed > 0)
        text += std::to_string(outcome.m_nWritten) + "개 객체에 UFID를 기록했고, " + std::to_string(outcome.m_nFailed) +
                "개 객체에는 기록하지 못했습니다.";
    return text;
}
