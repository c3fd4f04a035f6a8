/*
 * Replaces a group of files by renames so that an interrupted run can be undone. Run records the
 * group in a marker file, sets the old files aside, moves the new ones into place, and then
 * removes first the marker and after it the old files. A marker that is still there therefore
 * stands for an incomplete replacement: Settle, called later with the same marker path, puts the
 * old files back, and without a marker it only clears or restores files left aside. The shapefile
 * functions at the end fix the names of the marker, the temporary files and the group's members.
 */
#include "Platform/MXFileGroupCommit.h"

#include "Platform/MXPathUtil.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kMarkerTag[] = "kartovia-file-group";

std::string AsideOf(const std::string& target)
{
    return target + ".kvold";
}

// Looks at the link itself, so a symbolic link whose target is gone still counts as a file to set
// aside.
bool Exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// rename replaces an existing destination in one step but fails across file systems, so new files
// have to be made on the file system of their targets.
bool Move(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void Remove(const std::string& path)
{
    std::error_code error;
    fs::remove(path, error);
}

// Signal 0 delivers nothing and only asks whether the process exists; EPERM means it exists but
// may not be signalled. This process's own number counts as not running, so Settle must not be
// called here while Run is at work on the same marker.
bool ProcessRuns(long nPid)
{
    if (nPid <= 0 || nPid == static_cast<long>(::getpid()))
        return false;
    return ::kill(static_cast<pid_t>(nPid), 0) == 0 || errno == EPERM;
}

CMXFileGroupCommit::StepHook& Hook()
{
    static CMXFileGroupCommit::StepHook hook = nullptr;
    return hook;
}

std::string FileName(const std::string& path)
{
    return fs::path(path).filename().string();
}

} // namespace

CMXFileGroupCommit::CMXFileGroupCommit(std::string markerPath) : m_strMarker(std::move(markerPath)) {}

// An empty made path means that the target is to be gone afterwards: its old file is set aside and
// nothing takes its place.
void CMXFileGroupCommit::Add(std::string target, std::string made)
{
    m_targets.push_back({std::move(target), std::move(made), false});
}

bool CMXFileGroupCommit::WriteMarker() const
{
    // Tabs and line ends do not occur in the names the program gives its files.
    std::string text = std::string(kMarkerTag) + " " + std::to_string(::getpid()) + "\n";
    // One line per target, split by tabs: whether it had a file, its path, the new file. Run must
    // have set bHadFile before this.
    for (const Target& target : m_targets)
        text += std::string(target.bHadFile ? "1" : "0") + "\t" + target.path + "\t" + target.made + "\n";
    const int fd = ::open(m_strMarker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (std::size_t nDone = 0; ok && nDone < text.size();) {
        const ssize_t put = ::write(fd, text.data() + nDone, text.size() - nDone);
        if (put < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure, or the loop could go on for ever.
        ok = put > 0;
        if (ok)
            nDone += static_cast<std::size_t>(put);
    }
    // Not synced: a kill leaves the marker whole, and a journalling file system keeps the
    // order of its creation and the moves that follow. A sync here would first push out the
    // whole new files just written (on ext4, a save of a 155 MB table took 1.7 times as long).
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        Remove(m_strMarker);
    return ok;
}

void CMXFileGroupCommit::SetStepHook(StepHook hook)
{
    Hook() = hook;
}

bool CMXFileGroupCommit::Run()
{
    // Numbers the steps reported to the hook: one target with an old and a new file gives 1 set
    // aside, 2 placed, 3 marker removed, 4 old file removed.
    int nSteps = 0;
    const auto step = [&nSteps] {
        if (Hook())
            Hook()(++nSteps);
    };
    for (Target& target : m_targets)
        target.bHadFile = Exists(target.path);
    if (!WriteMarker())
        return false;
    std::vector<const Target*> aside;
    std::vector<const Target*> placed;
    bool ok = true;
    for (const Target& target : m_targets) {
        if (target.bHadFile) {
            Remove(AsideOf(target.path));
            if (!(ok = Move(target.path, AsideOf(target.path))))
                break;
            aside.push_back(&target);
            step();
        }
        if (!target.made.empty()) {
            if (!(ok = Move(target.made, target.path)))
                break;
            placed.push_back(&target);
            step();
        }
    }
    if (!ok) {
        // Every new file back where it was made, every old one in its place.
        for (const Target* target : placed)
            Move(target->path, target->made);
        // Only after the new files have moved back, since this move would otherwise overwrite
        // them.
        for (const Target* target : aside)
            Move(AsideOf(target->path), target->path);
        Remove(m_strMarker);
        return false;
    }
    // Complete: the marker goes first, so that what is set aside is never put back over
    // the new files.
    Remove(m_strMarker);
    step();
    for (const Target* target : aside) {
        Remove(AsideOf(target->path));
        step();
    }
    return true;
}

std::string CMXFileGroupCommit::Settle(const std::string& markerPath, const std::vector<std::string>& targets)
{
    std::ifstream marker(markerPath, std::ios::binary);
    if (!marker) {
        // A complete replacement whose files set aside were not all removed.
        std::string kept;
        for (const std::string& target : targets) {
            const std::string aside = AsideOf(target);
            if (!Exists(aside))
                continue;
            // With both present the new file stands and the old one is a remnant. With only the
            // old one, it is moved back and named in the message.
            if (Exists(target))
                Remove(aside);
            else if (Move(aside, target))
                kept += (kept.empty() ? "" : ", ") + FileName(target);
        }
        return kept.empty() ? std::string()
                            : "따로 놓여 있던 파일(" + kept + ")을 제자리로 옮겼습니다.";
    }
    std::string header;
    long nPid = 0;
    std::getline(marker, header);
    std::istringstream words(header);
    std::string tag;
    words >> tag >> nPid;
    if (tag != kMarkerTag)
        return std::string();
    // A process with the recorded number is running and is taken to be the writer, so its marker
    // and files are left alone.
    if (ProcessRuns(nPid))
        return std::string();
    std::string line;
    std::string failed;
    while (std::getline(marker, line)) {
        const std::size_t first = line.find('\t');
        const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos)
            continue;
        const bool bHadFile = line.substr(0, first) == "1";
        const std::string target = line.substr(first + 1, second - first - 1);
        const std::string made = line.substr(second + 1);
        const std::string aside = AsideOf(target);
        // A file set aside returns over whatever took its place. With none aside and bHadFile
        // true, the target was not moved or is already back, and it stays.
        if (Exists(aside)) {
            if (!Move(aside, target))
                failed += (failed.empty() ? "" : ", ") + FileName(aside);
        } else if (!bHadFile && !made.empty() && Exists(target)) {
            // Placed by the replacement over no file: the group before it had none.
            Remove(target);
        }
        if (!made.empty())
            Remove(made);
    }
    marker.close();
    // The marker stays, so the next call tries again; targets already restored have nothing aside
    // and are left as they are.
    if (!failed.empty())
        return "저장이 끝나기 전에 프로그램이 끝났습니다. 저장 전의 파일(" + failed +
               ")을 제자리로 옮기지 못했습니다: 폴더에 쓸 수 있는지 확인하십시오.";
    Remove(markerPath);
    return "저장이 끝나기 전에 프로그램이 끝나, 지도의 파일을 모두 저장 전의 것으로 되돌렸습니다.";
}

std::string MXShapefileSaveMarker(const std::string& shpPath)
{
    return MXReplaceExtension(shpPath, "kvcommit");
}

std::string MXSettleInterruptedShapefileSave(const std::string& shpPath)
{
    std::vector<std::string> targets;
    for (const char* extension : {"shp", "shx", "dbf", "cpg", "prj"})
        targets.push_back(MXReplaceExtension(shpPath, extension));
    return CMXFileGroupCommit::Settle(MXShapefileSaveMarker(shpPath), targets);
}

std::string MXShapefileSaveTempBase(const std::string& shpPath)
{
    return MXReplaceExtension(shpPath, "kvsaving");
}

std::vector<std::string> MXRemoveUnfinishedShapefileSave(const std::string& shpPath)
{
    std::vector<std::string> removed;
    // These are appended to the base name, hence the dots, unlike the list in
    // MXSettleInterruptedShapefileSave.
    for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".prj"}) {
        const std::string made = MXShapefileSaveTempBase(shpPath) + extension;
        std::error_code error;
        if (fs::is_regular_file(made, error) && fs::remove(made, error))
            removed.push_back(FileName(made));
    }
    return removed;
}
