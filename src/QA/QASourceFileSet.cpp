/*
 * Walks the rows of a source file set before a batch and stops at the first thing that would keep
 * a row from running, telling it in one warning box. Each row is tested for its index number, then
 * its target, then its neighbours; the class table comes last, after all rows have passed.
 */
#include "QA/QASourceFileSet.h"

#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"
#include "QA/QARecords.h"

#include <array>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool IsFile(const std::string& path)
{
    // With the error_code the lookup reports a failure instead of throwing, so a path that cannot
    // be looked up counts as no file, as a directory does.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

void Refuse(const std::string& text)
{
    MXMessageBox(text, std::string(), MXPromptIcon::Warning);
}

} // namespace

bool QACheckSourceFileSet(const CQACommandList& commands, const CQAIndexList& index, bool bFrameFromMap,
                          const CQAGraphicList& classes, IMXOperationProgress& progress)
{
    if (commands.IsEmpty()) {
        Refuse("Table File이 없습니다.");
        return false;
    }
    progress.SetRange(0, commands.GetCount());
    progress.SetStep(1);
    // The target first, then the neighbours below, left, right and above.
    constexpr std::array<int, 4> kSides = {CQACommandRecord::Below, CQACommandRecord::Left, CQACommandRecord::Right,
                                           CQACommandRecord::Above};
    for (const auto& row : commands) {
        progress.StepIt();
        if (!bFrameFromMap && !index.FindByNumber(row->m_nIndex)) {
            Refuse(std::to_string(row->m_nIndex) + "번 Index가 존재하지 않습니다.");
            return false;
        }
        const std::string target = QATrimmedPath(row->m_strTarget);
        if (!IsFile(target)) {
            Refuse(target + "파일이 존재하지 않습니다.");
            return false;
        }
        for (const int nSide : kSides) {
            if (!row->HasReference(nSide))
                continue;
            // The side constant is also the slot in m_arrReference, so the order of kSides only
            // decides which missing neighbour is named first.
            const std::string path = QATrimmedPath(row->m_arrReference[static_cast<std::size_t>(nSide)]);
            if (path != "*" && !IsFile(path)) {
                Refuse(path + "파일이 존재하지 않습니다.");
                return false;
            }
        }
    }
    if (classes.IsEmpty()) {
        Refuse("그래픽 검수 조건이 존재하지 않습니다.");
        return false;
    }
    return true;
}
