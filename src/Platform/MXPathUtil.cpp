/*
 * Derives file names from a path's text and handles the files behind them: it finds a companion
 * whatever its letter case, replaces a file by a whole copy and tells whether a file has changed.
 * The name functions share one rule for where an extension begins. Working copies go through one
 * table for the process, so a private name applies only after its store is registered, and lookups
 * need the same store text. File-system errors become return values or a fallback name.
 */
#include "Platform/MXPathUtil.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Position of the last "." of the file name, or npos.
std::size_t ExtensionDot(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot left of the last slash belongs to a folder: in "/maps.old/town" the dot is at 5 and
    // the slash at 9, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

} // namespace

std::string MXAbsolutePath(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(path, error);
    return error ? path : whole.lexically_normal().string();
}

std::string MXPathExtension(const std::string& path)
{
    const std::size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : LowerAscii(path.substr(dot + 1));
}

std::string MXReplaceExtension(const std::string& path, const std::string& extension)
{
    const std::size_t dot = ExtensionDot(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + "." + extension;
}

std::string MXFindCompanion(const std::string& path, const std::string& extension)
{
    namespace fs = std::filesystem;
    const std::string derived = MXReplaceExtension(path, extension);
    std::error_code error;
    if (fs::exists(derived, error))
        return derived;
    const fs::path derivedPath(derived);
    fs::path folder = derivedPath.parent_path();
    // A bare file name has no parent folder, so the current one is searched; the result is still
    // built on the empty parent and stays a bare name.
    if (folder.empty())
        folder = ".";
    const std::string wanted = LowerAscii(derivedPath.filename().string());
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (LowerAscii(it->path().filename().string()) == wanted && it->is_regular_file(error))
            return (derivedPath.parent_path() / it->path().filename()).string();
    }
    return derived;
}

std::string MXUnreadableFileReason(const std::string& path, bool bNeedContent)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        return "파일이 없습니다.";
    // Tested before the open below, because on Linux a folder can open as a stream without an
    // error.
    if (fs::is_directory(status))
        return "파일이 아니라 폴더입니다.";
    if (!std::ifstream(path, std::ios::binary).is_open())
        return "파일을 읽을 권한이 없습니다.";
    if (bNeedContent && fs::file_size(path, error) == 0 && !error)
        return "빈 파일(0 바이트)입니다.";
    return std::string();
}

bool MXCopyFileReplacing(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(from, to, error))
        return true;
    // A target that does not exist yet can leave an error here, which is no failure of the copy.
    error.clear();
    // Beside the target, the new file is on the same file system, so the rename can replace the
    // target in one step.
    const std::string working = to + ".kvtmp";
    fs::copy_file(from, working, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(working, to, error);
    if (error) {
        std::error_code ignored;
        fs::remove(working, ignored);
        return false;
    }
    return true;
}

namespace {

// Stores whose working copy has a name of this process's own, and that name.
std::map<std::string, std::string>& PrivateWorkingCopies()
{
    // The key is the store's path exactly as given: "town.mdb" and "./town.mdb" would be two
    // entries.
    static std::map<std::string, std::string> copies;
    return copies;
}

} // namespace

std::string MXWorkingCopyOf(const std::string& store)
{
    if (const auto found = PrivateWorkingCopies().find(store); found != PrivateWorkingCopies().end())
        return found->second;
    const std::string copy = MXReplaceExtension(store, "dbk");
    // A store already named "town.dbk" derives its own name; the empty result keeps a caller from
    // taking the store for its copy.
    return copy == store ? std::string() : copy;
}

void MXUsePrivateWorkingCopy(const std::string& store)
{
    // For process 4711, "/m/town.mdb" gets "/m/town.4711.dbk".
    if (!store.empty())
        PrivateWorkingCopies()[store] = MXReplaceExtension(store, std::to_string(::getpid()) + ".dbk");
}

void MXForgetPrivateWorkingCopy(const std::string& store)
{
    const auto found = PrivateWorkingCopies().find(store);
    if (found == PrivateWorkingCopies().end())
        return;
    // A copy that was never made or is already gone does not matter: the entry is dropped either
    // way.
    std::error_code error;
    std::filesystem::remove(found->second, error);
    PrivateWorkingCopies().erase(found);
}

bool MXStampFile(const std::string& path, MXFileStamp& stamp)
{
    struct stat info
    {
    };
    // stat follows a symbolic link, so the stamp is that of the file it leads to. On failure the
    // caller's stamp is left untouched.
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp.path = path;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

bool MXFileIsAsStamped(const MXFileStamp& stamp)
{
    MXFileStamp now;
    // A stamp never filled has an empty path, which MXStampFile refuses, so it does not count as
    // unchanged.
    return MXStampFile(stamp.path, now) && now == stamp;
}
