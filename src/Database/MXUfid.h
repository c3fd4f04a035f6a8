#pragma once
// Unique feature identifiers: 4 characters of management operation code, 9 of map
// number, 4 of layer code, 1 of condition code, a 15-digit serial (the entity id) and
// a check value computed on the code-page bytes of everything before it.
//
// The identifiers go into the "UFID" field of each entity's attribute record; the
// entities themselves are not changed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CMXDBEngine;
class CMXDBEngineArray;
class CMXUndoManager;
class CMXVectorEngine;

// The entered map number cut to 9 characters and padded on the left with "0" to 9
// (counted in CP949 bytes, never cutting a character).
std::string MXPadUfidMapNumber(const std::string& text);
// The first 4 CP949 bytes of the layer name, padded on the right with "0" (UTF-8). A
// character that would be cut in half is left out and padded instead, so the code
// stays valid text.
std::string MXUfidLayerCode(const std::string& layerName);
// The check value of the bytes: the sum of each byte (signed) minus '0', folded while
// it is 10 or more into the sum of its first two decimal digits.
int MXComputeUfidCheckDigit(std::string_view bytes);
// Prefix (operation code + padded map number) + layer code + condition + serial +
// check value.
std::string MXBuildUfid(const std::string& prefix, const std::string& layerName, char chCondition, int nEntityId);

struct MXUfidRun
{
    // Management operation code (4 characters) and the map number as entered.
    std::string m_strOperationCode;
    std::string m_strMapNumber;
    // '1' entity id, '2' internal id.
    char m_chCondition = '1';
    // Drop and add the "UFID" field of every table first (its values are lost).
    bool m_bCreateField = false;
};

struct MXUfidOutcome
{
    // The prefix was not 13 characters: nothing was written.
    bool m_bInvalidCodes = false;
    // A "UFID" field the store cannot widen is too narrow for the identifiers: the run
    // was refused before anything was written, and this says why.
    std::string m_strRefusal;
    int m_nWritten = 0;
    int m_nFailed = 0;
    // Tables (user layers) with entities that have no "UFID" field, in data-set order.
    std::vector<std::string> m_tablesWithoutField;
    // Tables whose "UFID" field could not be made again.
    std::vector<std::string> m_tablesNotRecreated;
};

// Gives every entity of the data set its identifier in its record's "UFID" field (a
// row made for an entity that has none). Every identifier is stored whole: a field the
// store can widen is widened, one it cannot is checked first and the run refused before
// anything is written. With a history the run is one step Undo takes back.
// progress(done, total) is called now and then; it returns false to stop.
MXUfidOutcome MXCreateUfids(CMXDBEngine& engine, CMXVectorEngine& dataSet, const MXUfidRun& run,
                            const std::function<bool(int, int)>& progress = {},
                            const CMXDBEngineArray* pEngines = nullptr, CMXUndoManager* pHistory = nullptr);
// Whether every entity got its identifier.
bool MXUfidRunComplete(const MXUfidOutcome& outcome);
// The closing line of the run in the operator's words: how many records were written,
// and what was not and why.
std::string MXDescribeUfidOutcome(const MXUfidOutcome& outcome);
