#pragma once
// Carrying the edit history of the map over to the framework database: each edit record
// that created, deleted or changed features becomes inserts, deletions and geometry
// updates of framework rows. One apply is one transaction: it is committed and the
// history cleared only when every statement went through.
#include <functional>
#include <string>

class CMXEntity;
class CMXUndoManager;

// Length of a UFID: an 18-character prefix inherited from the source feature, a
// 15-character serial and a check digit.
constexpr std::size_t MX_UFID_LENGTH = 34;

// Writes the records of the undo stack, oldest first, to the connected database. On
// success the transaction is committed and the history cleared (an empty history is
// cleared without a commit). When the server refuses a statement everything of this run
// is rolled back, the history stays, the failure is reported to the operator and false
// is returned. fnBeforeClear runs just before the history is cleared: the attribute
// tables catch up with the edits there, so that none of them is dropped.
bool MXFWDApplyEditRecords(CMXUndoManager& undo, const std::function<void()>& fnBeforeClear = {});

// The step functions of an apply. Each sets *pFailed when the server refused one of its
// statements (the caller then rolls back); a feature that cannot be written for a reason
// of its own (a UFID of the wrong length, a layer that is no framework class) is skipped
// with a logged error and does not count as a failure.

// A new feature for the entity: a new UFID made from the source UFID (stored in the
// entity), its geometry row (points, lines and polygons) and, with a source, a copy of
// the source's attribute row.
bool CreateRecord(CMXEntity* entity, const std::string& table, const std::string& sourceUFID, bool* pFailed = nullptr);
// Drops the feature's attribute row and its geometry row of the type. False for an
// empty UFID.
bool DeleteRecord(const std::string& ufid, const std::string& table, int nTypeCode, bool* pFailed = nullptr);
// Replaces the geometry of the row with the entity's UFID. False for types other than
// point, line and polygon.
bool UpdateRecord(CMXEntity* entity, bool* pFailed = nullptr);
// A new UFID: the source padded with '0' to 34 characters keeps all but its last 16,
// then 15 random hexadecimal digits, then the check digit.
std::string MakeUFID(const std::string& sourceUFID);
// The check digit (0 to 9) of the first 33 characters.
int CalcUFIDCheckDigit(const std::string& ufid);
// Copies the source's attribute row in the class table under the new UFID and UGID.
// False when there is no source or no source row.
bool CopyAttributeRecord(const std::string& newUFID, int nUGID, const std::string& sourceUFID, const std::string& table,
                         bool* pFailed = nullptr);
// The UFID of the geometry row with the UGID in 점객체 (1), 선객체 (2) or 면객체 (3);
// empty when there is none.
std::string GetUFID(int nUGID, int nKind);
// The class table of a layer: its name with every "_FRAME" removed.
std::string MXFWDTableOfLayer(const std::string& layerName);
