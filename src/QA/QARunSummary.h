#pragma once
// What a check run found, sheet by sheet, told to the operator when it ends: the errors per
// kind, the error file of each sheet and where the marks are, in the result window and in
// a message box.
#include "QA/QAErrorFile.h"

#include <map>
#include <string>
#include <vector>

class CQAErrorList;

// Where a sheet's error marks are.
enum class QAMarksPlace
{
    None,    // no marks were kept (no errors, or the sheet could not be finished)
    OpenMap, // in the map open in the program, not yet saved
    MapFile, // saved into the checked map file
};

struct QASheetResult
{
    // The checked map: its "QA_Error" layers hold the marks.
    std::string mapPath;
    // The error file written beside it; empty when none was written.
    std::string errorFilePath;
    // Errors per kind, by the name the error file gives them; notes are not counted.
    std::map<std::string, int> countsByKind;
    int nErrors = 0;
    QAMarksPlace marks = QAMarksPlace::None;
};

class CQARunSummary
{
public:
    // Counts the errors of the list by kind (named as the error file names them) for the sheet.
    void AddSheet(const std::string& mapPath, const std::string& errorFilePath, const CQAErrorList& errors,
                  QAErrorTypeNamer typeName, QAMarksPlace marks);
    void SetCancelled() { m_bCancelled = true; }
    void Clear();

    const std::vector<QASheetResult>& Sheets() const { return m_sheets; }
    int TotalErrors() const;
    // The map of the first sheet whose marks were saved into its file; empty when none.
    std::string FirstMarkedMap() const;

    // The result window's lines: the totals, each sheet with its count and error file, the
    // counts per kind of each sheet, and where the marks are.
    std::vector<std::string> ResultLines() const;
    // The message box: the totals per kind over the run, the error files and the marks.
    std::string MessageText() const;

private:
    std::vector<QASheetResult> m_sheets;
    bool m_bCancelled = false;
};
