#pragma once
// UFIDs from index frames: every area, line and point feature inside a map-sheet frame
// gets the UFID organisation code + the frame's sheet code + its class code + "1" + its
// UGID + a check digit, in its geometry row and in the attribute row of its own class.
#include <optional>
#include <string>

class CMXMBR;
class IMXOperationProgress;

// The class code of a framework class; empty for a class not in the table.
std::string MXFWDIndexClassCode(const std::string& className);

// "%04s%09s%04s1%015d" with '0' as padding, then the check digit: 34 characters. A
// part wider than its field would shift every later field and make a UFID of another
// length, so it gives nothing (as does a negative UGID).
std::optional<std::string> MXFWDComposeIndexUFID(const std::string& organisation, const std::string& sheet,
                                                 const std::string& classCode, int nUGID);

class CMXFWDInsertUFID
{
public:
    // Each returns 1 to go on, 0 to stop the run (a refused query, or the operator
    // cancelled). Every pass ends with its own commit.
    short UpdateAreas(const CMXMBR& frame, const std::string& sheet);
    short UpdateLines(const CMXMBR& frame, const std::string& sheet);
    short UpdatePoints(const CMXMBR& frame, const std::string& sheet);

    std::string m_strOrganisation = "1000";
    // Null: nothing shown, nothing cancels.
    IMXOperationProgress* m_pProgress = nullptr;
    // Features given a UFID, and features whose update the server refused.
    int m_nUpdated = 0;
    int m_nFailed = 0;
    // The server's text when a query stopped the run.
    std::string m_strError;

private:
    short UpdateTable(const char* table, const char* column, bool bWhollyInside, const CMXMBR& frame,
                      const std::string& sheet);
};
