/*
 * Finds why a file cannot be written by trying what a write needs, in order: the folder, the
 * existing target, a new file beside it, free space. The first obstacle found gives the reason,
 * and the message functions put that into text for the operator.
 */
#include "Platform/FileError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::string SystemText(int error)
{
    return std::strerror(error);
}

// Less room than this on the disk is taken for a full disk.
constexpr unsigned long long kLowSpace = 1024ULL * 1024ULL;

} // namespace

std::string MXWriteFailureReason(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target(path);
    // A bare name such as "a.txt" has no parent path, so the current folder is tested.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error))
        return folder.string() + ": " + SystemText(fs::exists(folder, error) ? ENOTDIR : ENOENT);
    if (fs::exists(target, error)) {
        if (fs::is_directory(target, error))
            return SystemText(EISDIR);
        if (::access(path.c_str(), W_OK) != 0)
            return SystemText(errno);
    }
    // The new file is written beside the target: the folder must take one.
    std::string probe = (folder / ".kartovia-write-XXXXXX").string();
    // mkstemp writes the chosen name into probe, which the unlink below needs.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return SystemText(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    struct statvfs space
    {
    };
    // Room is blocks times fragment size: 100 blocks of 4096 bytes make 409600, below 1048576, so
    // the disk counts as full.
    if (::statvfs(folder.c_str(), &space) == 0 &&
        static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < kLowSpace)
        return SystemText(ENOSPC);
    return std::string();
}

std::string MXSaveFailedMessage(const std::string& path)
{
    const std::string reason = MXWriteFailureReason(path);
    return path + " 파일을 저장하지 못했습니다." + (reason.empty() ? std::string() : "\n이유: " + reason);
}

std::string MXSaveDeclinedMessage(const std::string& path)
{
    return path + " 파일을 저장하지 않았습니다.";
}
