/*
 * Connects the attribute engine to its store, either a database opened through m_odbcStore or a
 * dBase file bound by path, and clears that state again. A dBase file is bound in place or through
 * a CMXDbaseEdits working copy, and m_strDbaseWorking is empty exactly when no such copy is set
 * here. Binding a working copy may first ask the user about a journal of unsaved edits, and the
 * answer can stop the map from opening. A path noted in m_strWrittenDbase marks a file just saved,
 * whose row bookkeeping then starts afresh.
 */
#include "Database/MXDBEngine.h"

#include "Database/MXDbaseEdits.h"
#include "Platform/FrameServices.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <shapefil.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns 0 both for an empty table and for a file that cannot be opened, so callers cannot tell
// the two apart.
int RecordCountOf(const std::string& path)
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    // The default hooks must be filled in first, because Hooks takes them as its input and returns
    // the set shapelib then uses for its file access.
    hooks = CMXDbaseEdits::Hooks(hooks);
    DBFHandle handle = DBFOpenLL(path.c_str(), "rb", &hooks);
    if (!handle)
        return 0;
    const int nRecords = DBFGetRecordCount(handle);
    DBFClose(handle);
    return nRecords;
}

constexpr char kRestoreCaption[] = "저장하지 않은 편집";

} // namespace

int CMXDBEngine::OpenAccess(const std::string& path, const std::string& driver)
{
    m_strPath = path;
    m_strDriver = driver;
    // The path and driver are already stored at this point, so they stay set even when opening
    // fails.
    m_bOpen = m_odbcStore.Open(path);
    return m_bOpen ? 1 : 0;
}

int CMXDBEngine::CloseAccess()
{
    m_odbcStore.Close();
    m_bOpen = 0;
    return 1;
}

bool CMXDBEngine::BindDbaseFile(const std::string& path, bool bWorkingCopy)
{
    // A file just saved has to be bound anew although its path is unchanged, so it must not count
    // as the same file below.
    const bool bWritten = !path.empty() && path == m_strWrittenDbase;
    const bool bSameFile = path == m_strPath && !bWritten;
    // The edits the store already holds stay while they stand for this file.
    if (bSameFile && bWorkingCopy == !m_strDbaseWorking.empty()) {
        m_strPath = path;
        return true;
    }
    // The new edits stay local until nothing can fail any more; a refusal leaves the current path
    // and edits in place and the shared_ptr releases the new ones.
    std::shared_ptr<CMXDbaseEdits> edits;
    bool bRestored = false;
    if (bWorkingCopy) {
        std::string why;
        edits = CMXDbaseEdits::Open(path, why);
        if (!edits) {
            m_strOpenProblem = why;
            return false;
        }
        const std::string map = m_pVectorEngine ? m_pVectorEngine->m_pszFilePath : std::string();
        edits->SetMapPath(map);
        // A journal of the file that follows a save was this program's own, given up with
        // the save.
        if (!bWritten) {
            const int nTaken = TakeLeftEdits(*edits, map);
            if (nTaken < 0)
                return false;
            bRestored = nTaken > 0;
        }
    }
    DropDbaseWorkingCopy();
    m_pDbaseEdits = edits;
    m_strDbaseWorking = edits ? edits->Name() : std::string();
    m_bDbaseEditsRestored = bRestored;
    if (bWritten) {
        m_dbaseSharedRecords = std::move(m_writtenDbaseRecords);
        m_writtenDbaseRecords.clear();
        // Clearing the name makes the handover happen once: the next bind of this path is an
        // ordinary one and can return early.
        m_strWrittenDbase.clear();
        // The save wrote every made entity's row where the entity is.
        m_rowSources.clear();
        m_madeRows.clear();
    } else if (!bSameFile) {
        m_dbaseSharedRecords.clear();
    }
    m_strPath = path;
    m_nDbaseFileRecords = RecordCountOf(DbaseFile());
    // Rows of entities read from the file lie in the records of their ids until the reader
    // says otherwise (NoteDbaseRecordsRead); after a save, every record is an entity's.
    m_nDbaseOwnedRecords = m_nDbaseFileRecords;
    return true;
}

// Returns 1 when the edits were restored, 0 when binding goes on without them, and -1 when the map
// must not open, with the reason in m_strOpenProblem.
int CMXDBEngine::TakeLeftEdits(CMXDbaseEdits& edits, const std::string& map)
{
    CMXDbaseEdits::Journal journal = CMXDbaseEdits::LeftEdits(edits.BasePath(), map);
    using State = CMXDbaseEdits::Journal::State;
    switch (journal.state) {
    case State::None:
    case State::HeldByOther:
        // Another program's journal is its own: never offered, never removed.
        return 0;
    case State::Stale:
    case State::Unreadable: {
        const std::string why = journal.state == State::Stale
                                    ? "이 편집 내용을 기록한 뒤에 속성 파일이 바뀌어 되살릴 수 없습니다."
                                    : "기록이 손상되어 되살릴 수 있는 편집 내용이 없습니다.";
        if (MXPromptDefaultNo(edits.BasePath() + "\n저장하지 않은 속성 편집 기록이 남아 있습니다: " + journal.path +
                                  "\n" + why + "\n\n이 기록 파일을 지우시겠습니까?",
                              kRestoreCaption) == MXPromptAnswer::Yes)
            journal.Remove();
        return 0;
    }
    case State::Found:
        break;
    }
    const MXPromptAnswer answer =
        MXPromptKeeping(edits.BasePath() +
                            "\n이 지도의 속성 파일에 저장하지 않은 편집 내용이 남아 있습니다 (프로그램이 저장하지 않고 "
                            "끝났습니다).\n기록 파일: " +
                            journal.path +
                            "\n\n예: 편집 내용을 되살립니다. 지도는 수정된 상태로 열리고, 저장하면 파일에 씁니다.\n"
                            "아니요: 편집 내용을 버리고 기록 파일을 지웁니다.\n"
                            "취소: 지도를 열지 않습니다. 기록 파일은 그대로 둡니다.",
                        MXPromptButtons::YesNoCancel, MXPromptAnswer::Cancel, MXPromptAnswer::Yes, kRestoreCaption,
                        MXPromptIcon::Question);
    if (answer == MXPromptAnswer::Yes) {
        // The path is copied before the journal is moved away, since the message below still needs
        // it.
        const std::string path = journal.path;
        edits.TakeJournal(std::move(journal));
        MXFrameServices().AddCommandMessage(
            edits.BasePath() + ": 저장하지 않은 편집 내용을 되살렸습니다. 저장하면 파일에 씁니다 (기록 파일: " + path + ").",
            MX_COMMAND_INFO);
        return 1;
    }
    if (answer == MXPromptAnswer::No) {
        if (!journal.Remove())
            MXFrameServices().AddCommandMessage(journal.path + ": 기록 파일을 지우지 못했습니다.", MX_COMMAND_ERROR);
        else
            MXFrameServices().AddCommandMessage(
                edits.BasePath() + ": 저장하지 않은 편집 내용을 버리고 기록 파일을 지웠습니다.", MX_COMMAND_INFO);
        return 0;
    }
    // Any answer other than yes or no ends here, with the journal file untouched.
    m_strOpenProblem = journal.path + ": 저장하지 않은 편집 내용을 되살리지도 버리지도 않아 지도를 열지 않았습니다.";
    return -1;
}

// These three members change together, since other methods test the empty name to learn that the
// file is worked on in place.
void CMXDBEngine::DropDbaseWorkingCopy()
{
    m_pDbaseEdits.reset();
    m_strDbaseWorking.clear();
    m_bDbaseEditsRestored = false;
}

// Compares sizes first and then contents block by block, ignoring the header's date; a failed read
// counts as a difference.
bool CMXDBEngine::DbaseFileHolds(const std::string& path) const
{
    const std::string& own = DbaseFile();
    if (own == path)
        return true;
    // Edits of nothing over the very file, which no one changed since: nothing to compare.
    if (m_pDbaseEdits && !m_pDbaseEdits->HasEdits() && m_pDbaseEdits->BasePath() == path &&
        m_pDbaseEdits->BaseUnchanged())
        return true;
    std::uint64_t nSize = 0;
    std::error_code error;
    if (!MXStoreFileSize(own, nSize) || fs::file_size(path, error) != nSize || error)
        return false;
    std::ifstream theirs(path, std::ios::binary);
    std::vector<char> a(1 << 16);
    std::vector<char> b(1 << 16);
    for (std::uintmax_t nAt = 0; nAt < nSize;) {
        // The last block is cut to what remains, because reading past the end would fail the
        // stream: 150000 bytes go as 65536, 65536 and 18928.
        const auto nBlock = static_cast<std::streamsize>(std::min<std::uintmax_t>(a.size(), nSize - nAt));
        if (!MXReadStoreFile(own, nAt, a.data(), std::size_t(nBlock)) || !theirs.read(b.data(), nBlock))
            return false;
        // Bytes 1 to 3 of the header are the date of the last write.
        if (nAt == 0)
            for (std::size_t i = 1; i < 4 && i < std::size_t(nBlock); ++i)
                a[i] = b[i];
        // Only the first nBlock bytes are compared, as a short last block leaves older bytes
        // behind it in both buffers.
        if (!std::equal(a.begin(), a.begin() + nBlock, b.begin()))
            return false;
        nAt += std::uintmax_t(nBlock);
    }
    return true;
}

void CMXDBEngine::ForgetStore()
{
    Close();
    m_bOpen = 0;
    m_zraFile.Clear();
    ForgetIndexes();
    m_pZrnReader.reset();
    m_marked.clear();
    DropDbaseWorkingCopy();
    m_dbaseSharedRecords.clear();
    m_nDbaseFileRecords = 0;
    // Minus one cannot be mistaken for an empty table's count of 0; BindDbaseFile replaces it with
    // the counted records.
    m_nDbaseOwnedRecords = -1;
    m_rowSources.clear();
    m_madeRows.clear();
    m_sourceLayouts.clear();
    m_bOpenFailed = false;
    m_strOpenProblem.clear();
}

// Only marks the store open and reads no file; it needs the vector engine to be set beforehand and
// returns 0 without it.
int CMXDBEngine::OpenDbase()
{
    if (!m_pVectorEngine)
        return 0;
    m_bOpen = 1;
    return 1;
}
