/*
 * Gathers the outcome of a run sheet by sheet and turns it into two reports for the operator.
 * AddSheet reduces an error list to counts per kind at once, and AddSkippedSheet stores a path
 * with its reason, both keeping the order of the calls. ResultLines and MessageText then only read
 * this state and take their opening totals from the same CountsText; the first lists every sheet,
 * while the second merges the kinds over the run and shortens long lists.
 */
#include "QA/QARunSummary.h"

#include "QA/QAErrorCode.h"
#include "QA/QARecords.h"

#include <numeric>

namespace {

// The message box names at most this many error files; the result window names them all.
constexpr std::size_t kFilesInMessage = 5;

std::string Count(int n)
{
    return std::to_string(n) + "개";
}

} // namespace

// The records are read here and not kept, so the list need not outlive the call. Codes to which
// typeName gives the same name share one count, and nErrors stays the sum of countsByKind because
// both grow together.
void CQARunSummary::AddSheet(const std::string& mapPath, const std::string& errorFilePath, const CQAErrorList& errors,
                             QAErrorTypeNamer typeName, QAMarksPlace marks)
{
    QASheetResult sheet;
    sheet.mapPath = mapPath;
    sheet.errorFilePath = errorFilePath;
    sheet.marks = marks;
    for (const auto& record : errors) {
        if (record->IsNote())
            continue;
        ++sheet.countsByKind[typeName(record->m_nCode)];
        ++sheet.nErrors;
    }
    m_sheets.push_back(std::move(sheet));
}

void CQARunSummary::AddSkippedSheet(const std::string& mapPath, const std::string& reason)
{
    // One line each: a message written for a box may break its lines.
    std::string line;
    // A line feed becomes a blank and a carriage return is dropped, so "a\r\nb" is stored as "a
    // b".
    for (const char c : reason)
        if (c == '\n')
            line += ' ';
        else if (c != '\r')
            line += c;
    m_skipped.emplace_back(mapPath, line);
}

void CQARunSummary::Clear()
{
    m_sheets.clear();
    m_skipped.clear();
    // The flag goes with the sheets; left set, it would mark the next run's reports as cancelled.
    m_bCancelled = false;
}

std::string CQARunSummary::CountsText() const
{
    std::string text = "검수한 도엽 " + Count(static_cast<int>(m_sheets.size()));
    if (!m_skipped.empty())
        text += ", 검수하지 못한 도엽 " + Count(static_cast<int>(m_skipped.size()));
    return text + ", 오류 " + Count(TotalErrors());
}

int CQARunSummary::TotalErrors() const
{
    return std::accumulate(m_sheets.begin(), m_sheets.end(), 0,
                           [](int n, const QASheetResult& sheet) { return n + sheet.nErrors; });
}

std::string CQARunSummary::FirstMarkedMap() const
{
    for (const QASheetResult& sheet : m_sheets)
        if (sheet.marks == QAMarksPlace::MapFile)
            return sheet.mapPath;
    return std::string();
}

std::vector<std::string> CQARunSummary::ResultLines() const
{
    std::vector<std::string> lines;
    lines.push_back("Q/A 결과: " + CountsText() + (m_bCancelled ? " (검수를 취소하였습니다)" : ""));
    for (const auto& [mapPath, reason] : m_skipped)
        lines.push_back(mapPath + ": 검수하지 못함 - " + reason);
    for (const QASheetResult& sheet : m_sheets) {
        // A sheet without errors still takes the longer form when it has an error file, so that
        // the file gets named.
        if (sheet.nErrors == 0 && sheet.errorFilePath.empty()) {
            lines.push_back(sheet.mapPath + ": 오류 없음");
            continue;
        }
        lines.push_back(sheet.mapPath + ": 오류 " + Count(sheet.nErrors) + ", 오류 파일 " +
                        (sheet.errorFilePath.empty() ? std::string("(기록하지 못함)") : sheet.errorFilePath));
        for (const auto& [kind, n] : sheet.countsByKind)
            lines.push_back("    " + kind + ": " + Count(n));
        if (sheet.marks != QAMarksPlace::None)
            lines.push_back(std::string("    오류 표시: ") +
                            (sheet.marks == QAMarksPlace::MapFile ? sheet.mapPath + " 파일의" : "열린 지도의") + " \"" +
                            QA_ERROR_GROUP_NAME + "\" 레이어 (검수 결과 탐색: Shift+N)");
    }
    return lines;
}

std::string CQARunSummary::MessageText() const
{
    std::string text = CountsText();
    if (m_bCancelled)
        text += "\n검수를 취소하였습니다.";
    if (!m_skipped.empty()) {
        text += "\n\n검수하지 못한 도엽:";
        // With 7 skipped sheets, 5 are named and the closing line counts the other 2.
        for (std::size_t i = 0; i < m_skipped.size() && i < kFilesInMessage; ++i)
            text += "\n  " + m_skipped[i].first + ": " + m_skipped[i].second;
        if (m_skipped.size() > kFilesInMessage)
            text += "\n  외 " + Count(static_cast<int>(m_skipped.size() - kFilesInMessage)) + " (결과창 참고)";
    }
    // Kinds are merged by name over the sheets: 2 of a kind in one sheet and 3 in another show as
    // 5.
    std::map<std::string, int> totals;
    for (const QASheetResult& sheet : m_sheets)
        for (const auto& [kind, n] : sheet.countsByKind)
            totals[kind] += n;
    if (!totals.empty()) {
        text += "\n\n종류별 오류:";
        for (const auto& [kind, n] : totals)
            text += "\n  " + kind + ": " + Count(n);
    }
    // Pointers into m_sheets, which hold as long as nothing is added to it; this const method adds
    // nothing.
    std::vector<const QASheetResult*> written;
    for (const QASheetResult& sheet : m_sheets)
        if (!sheet.errorFilePath.empty())
            written.push_back(&sheet);
    if (!written.empty()) {
        text += "\n\n오류 파일:";
        for (std::size_t i = 0; i < written.size() && i < kFilesInMessage; ++i)
            text += "\n  " + written[i]->errorFilePath;
        if (written.size() > kFilesInMessage)
            text += "\n  외 " + Count(static_cast<int>(written.size() - kFilesInMessage)) + " (결과창 참고)";
    }
    bool bInOpenMap = false;
    bool bInFiles = false;
    for (const QASheetResult& sheet : m_sheets) {
        bInOpenMap = bInOpenMap || sheet.marks == QAMarksPlace::OpenMap;
        bInFiles = bInFiles || sheet.marks == QAMarksPlace::MapFile;
    }
    // One sentence covers the whole run: once a sheet has its marks in its file, the files are
    // named, even if other marks are in the open map.
    if (bInOpenMap || bInFiles)
        text += std::string("\n\n오류 표시는 ") + (bInFiles ? "검수한 지도 파일의" : "열린 지도의") + " \"" +
                QA_ERROR_GROUP_NAME + "\" 레이어에 있습니다. 검수 결과 탐색(Shift+N)으로 살펴볼 수 있습니다.";
    return text;
}
