#pragma once
// Carrying the edit history of the map over to the framework database: each edit record
// that created, deleted or changed features becomes inserts, deletions and geometry
// updates of framework rows. One apply is one transaction: it is committed and the
// history cleared only when every statement went through and no feature had been changed
// or deleted by someone else since this program read it (no edit is lost unseen).
#include <functional>
#include <string>
#include <vector>

class CMXEntity;
class CMXMapFileSet;
class CMXUndoManager;
class IMXOperationProgress;

// Length of a UFID: an 18-character prefix inherited from the source feature, a
// 15-character serial and a check digit.
constexpr std::size_t MX_UFID_LENGTH = 34;

// Writes the records of the undo stack, oldest first, to the connected database, then
// commits and clears the history. Nothing is written, the history stays and the operator
// is told why (false) when the server refuses a statement or a feature's row was changed
// or deleted by another user since this program read it (the features are named). An edit
// of a feature whose UFID is not 34 characters is not sent: its record stays in the history
// (with the records that build on it) while the rest is committed and leaves it, and the
// operator is told which features were held (false). Another feature that cannot be written
// for a reason of its own (a geometry the table cannot hold) is skipped and named. True when
// every edit reached the database (an empty history is cleared without a commit).
// fnBeforeClear runs just before the history is cleared: the attribute tables catch up
// with the edits there, so that none of them is dropped.
// pProgress, when given, is shown while the edits are sent; its Cancel stops a statement
// the server is slow at (or never answers) and the whole send is rolled back, the
// history kept. A COMMIT that goes unanswered is told as such (see MXFWDForgetUnknownSend).
bool MXFWDApplyEditRecords(CMXUndoManager& undo, const std::function<void()>& fnBeforeClear = {},
                           IMXOperationProgress* pProgress = nullptr);

// What went wrong in the steps of an apply.
struct MXFWDApplyProblems
{
    // The server refused a statement (its text is CMXSpatialDB::LastError).
    bool bRefused = false;
    // Features another user changed or deleted since they were read ("table UFID: why").
    std::vector<std::string> conflicts;
    // Features whose write the database passed over although nobody changed them (a
    // trigger or a rule): sent again once the database takes them.
    std::vector<std::string> passedOver;
    // Features left out for a reason of their own ("table UFID: why").
    std::vector<std::string> skipped;
};

// The step functions of an apply; each notes into *pProblems what went wrong (without
// it, nothing is noted). Texts, symbols and layers that are no framework class have no
// framework rows: they are passed over with a line in the error log.

// A new feature for the entity: a new UFID made from the source UFID (stored in the
// entity), its geometry row (points, lines and polygons) and, with a source, a copy of
// the source's attribute row.
bool CreateRecord(CMXEntity* entity, const std::string& table, const std::string& sourceUFID,
                  MXFWDApplyProblems* pProblems = nullptr);
// Drops the feature's geometry row of the type, when it is as this program read it
// (pReadAs: the feature as the map had it), and its attribute row. False for an empty
// UFID. bGoneIsDone: a geometry row already gone counts as deleted (a delete sent again
// after its commit was left unknown), not as another user's change.
bool DeleteRecord(const std::string& ufid, const std::string& table, int nTypeCode,
                  MXFWDApplyProblems* pProblems = nullptr, const CMXEntity* pReadAs = nullptr,
                  bool bGoneIsDone = false);
// Replaces the geometry of the row with the entity's UFID, when it is as this program
// read it. False for types other than point, line and polygon.
bool UpdateRecord(CMXEntity* entity, MXFWDApplyProblems* pProblems = nullptr, const CMXEntity* pReadAs = nullptr);
// A new UFID: the source padded with '0' to 34 characters (not bytes) keeps all but its
// last 16,
// then 15 random hexadecimal digits, then the check digit.
std::string MakeUFID(const std::string& sourceUFID);
// The check digit (0 to 9) of the first 33 characters.
int CalcUFIDCheckDigit(const std::string& ufid);
// Copies the source's attribute row in the class table under the new UFID and UGID.
// False when there is no source or no source row.
bool CopyAttributeRecord(const std::string& newUFID, int nUGID, const std::string& sourceUFID, const std::string& table,
                         MXFWDApplyProblems* pProblems = nullptr);
// The UFID of the geometry row with the UGID in 점객체 (1), 선객체 (2) or 면객체 (3);
// empty when there is none.
std::string GetUFID(int nUGID, int nKind);
// The length of a UFID in characters (UTF-8), as the operator counts them.
std::size_t MXFWDUfidLength(const std::string& ufid);
// The class table of a layer: its name with every "_FRAME" removed.
std::string MXFWDTableOfLayer(const std::string& layerName);

// Forgets the row versions the entities of the maps and of the edit history saw: they
// are about to be freed with the map window that holds them.
void MXFWDForgetRowVersions(const CMXMapFileSet& maps, const CMXUndoManager& undo);

// A send whose COMMIT went unanswered keeps its history: the next connection to the
// database (by any route to it) asks the server whether the commit was stored and says
// so; stored, the new features take their UFIDs and the records sent leave the history
// (or, when more were recorded since, are passed over by the next send), so nothing is
// written twice. Each history (map window) keeps its own unknown send, resolved by its
// own transaction's outcome. While no server has settled it, a send of the history asks
// the operator to keep waiting for the server it went to (the default: nothing is sent), to
// send it again to the server of the open connection, or to let it go (its edits leave the
// history unsent, the later ones go). This forgets such a send of the history (which is
// about to be freed).
void MXFWDForgetUnknownSend(const CMXUndoManager& undo);
// Whether a send of the history waits for the server to tell what became of its COMMIT.
bool MXFWDHasUnknownSend(const CMXUndoManager& undo);
