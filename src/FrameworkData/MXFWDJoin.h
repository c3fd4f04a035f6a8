#pragma once
// Joining framework features that were digitised sheet by sheet: at every sheet edge the
// lines and areas loaded from both sides are joined by the join engine and the result is
// written back (the joined feature takes the first piece's UFID prefix and attributes,
// the pieces are dropped); or, inside each sheet, the line pieces that meet. The work is
// done in a private scratch data set, never in the operator's map.
#include "Vector/Edit/MXJoin.h"

#include <memory>
#include <string>
#include <vector>

class CMXVectorEngine;
class CMXVertex;
class IMXOperationProgress;

constexpr char MX_FWD_JOIN_TABLE_HEADER[] = "## Mirox FRAMEWORK JOIN Table ##";

// One sheet edge: its four coordinate texts ("%lf"), the smaller x first.
struct MXFWDJoinRow
{
    std::string x1, y1, x2, y2;
    // The four texts joined by blanks.
    std::string Text() const { return x1 + " " + y1 + " " + x2 + " " + y2; }
    // The four texts, each cut to 10 characters, joined by blanks: edges of neighbouring
    // sheets that differ only further on count as one.
    std::string Key() const;
};

// The edge from a to b as a row: a segment always starts at its end with the smaller x
// (compared after formatting), and a vertical one runs from b to a.
MXFWDJoinRow MXFWDMakeJoinRow(const CMXVertex& a, const CMXVertex& b);

// The edges of the sheet frames of the data set (system layer "7334", else "H001"):
// every segment of every frame line or polygon's outer ring, an edge shared by two
// frames once. False when there is no frame layer.
bool MXFWDExtractJoinRows(const CMXVectorEngine& dataSet, std::vector<MXFWDJoinRow>& rows,
                          IMXOperationProgress* pProgress = nullptr);

// Reads a join table; false (rows untouched) when its first non-empty line is not the
// header. Tokens after the header are taken four at a time, whatever the line layout.
bool MXFWDParseJoinTable(const std::string& text, std::vector<MXFWDJoinRow>& rows);
std::string MXFWDFormatJoinTable(const std::vector<MXFWDJoinRow>& rows);

// "Index : %6ld \t Range : (%lf,%lf) - (%lf,%lf)" (or "Error Index ...") with two CR LF.
std::string MXFWDJoinLogEntry(long nIndex, double x1, double y1, double x2, double y2, bool bError);

class CMXFWDJoin
{
public:
    enum Mode
    {
        SheetJoin = 0,
        InnerJoin = 1
    };

    CMXFWDJoin();
    ~CMXFWDJoin();
    CMXFWDJoin(const CMXFWDJoin&) = delete;
    CMXFWDJoin& operator=(const CMXFWDJoin&) = delete;

    // Every edge in turn: the features crossing just beside it on either side are
    // loaded, joined and written back, one transaction each. False when cancelled.
    bool BatchSheetJoin(const std::vector<MXFWDJoinRow>& rows, IMXOperationProgress* pProgress = nullptr);
    // Every sheet (the distinct first 13 characters of the line UFIDs) in turn.
    bool BatchInnerJoin(IMXOperationProgress* pProgress = nullptr);

    // Joins what is loaded in the scratch data set: each layer group but "default".
    void RunJoin(Mode mode);
    // Empties the scratch data set and its history.
    void ClearLoadedEntities();
    // Appends the entry to the log file (made when missing); nothing when it cannot be
    // opened.
    void WriteLog(long nIndex, double x1, double y1, double x2, double y2, bool bError) const;

    CMXVectorEngine& ScratchDataSet() { return *m_pScratch; }

    // The log file; empty: no log.
    std::string m_strLogPath;
    // Steps done and steps that failed (logged as errors) in the last batch.
    int m_nSteps = 0;
    int m_nFailedSteps = 0;

private:
    bool Step(Mode mode, const std::string& sheetKey, const MXFWDJoinRow* pRow);

    class CScratch;
    std::unique_ptr<CMXVectorEngine> m_pScratch;
    std::unique_ptr<CScratch> m_pSets;
    std::unique_ptr<CMXUndoManager> m_pUndo;
    CMXJoin m_join;
};
