#pragma once
// What a check run found, sheet by sheet, told to the operator when it ends: the errors per
// kind, the error file of each sheet and where the marks are, in the result window and in
// a message box.
#include "QA/QAErrorFile.h"

#include <map>
#include <string>
#include <utility>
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
    // A sheet the run could not check, with why (a file that does not read, no sheet
    // outline): counted and named apart from the checked ones.
    void AddSkippedSheet(const std::string& mapPath, const std::string& reason);
    void SetCancelled() { m_bCancelled = true; }
    void Clear();

    const std::vector<QASheetResult>& Sheets() const { return m_sheets; }
    // The skipped sheets' maps with why each was skipped, in run order.
    const std::vector<std::pair<std::string, std::string>>& SkippedSheets() const { return m_skipped; }
    int TotalErrors() const;
    // The map of the first sheet whose marks were saved into its file; empty when none.
    std::string FirstMarkedMap() const;

    // The result window's lines: the totals, each sheet with its count and error file, the
    // counts per kind of each sheet, and where the marks are.
    std::vector<std::string> ResultLines() const;
    // The message box: the totals per kind over the run, the error files and the marks.
    std::string MessageText() const;

private:
    // The first line of both reports: the sheets checked and skipped, and the errors.
    std::string CountsText() const;

    std::vector<QASheetResult> m_sheets;
    std::vector<std::pair<std::string, std::string>> m_skipped;
    bool m_bCancelled = false;
};
