#pragma once
// File-name helpers shared by the map formats and the attribute stores: extensions,
// companion files beside a map, the working copy of a store, and copying a file over
// another without leaving a half-written target.
#include <cstdint>
#include <string>

// The path whole: a relative one taken from the current folder, with "." and ".." worked
// out, so that it names the same file from any folder later. Empty stays empty.
std::string MXAbsolutePath(const std::string& path);
// The extension of a path: the text after the last "." of its file name, lower-cased
// (A-Z only); empty when the name has none.
std::string MXPathExtension(const std::string& path);
// The path with its extension replaced by the given one (appended after a "." when
// the name has none).
std::string MXReplaceExtension(const std::string& path, const std::string& extension);
// The companion of a path with the given extension: MXReplaceExtension, or, when that
// file is missing, a file in the same folder whose name differs from it only in the
// case of its letters. The derived name when neither exists.
std::string MXFindCompanion(const std::string& path, const std::string& extension);

// Why the file cannot be opened for reading ("파일이 없습니다." and the like); empty when it
// can. An empty file counts as unreadable when bNeedContent is set.
std::string MXUnreadableFileReason(const std::string& path, bool bNeedContent);

// Copies a file over another through a new file beside the target, renamed over it
// only when the copy is whole; true at once when both name the same file.
bool MXCopyFileReplacing(const std::string& from, const std::string& to);
// The working copy of an attribute store: its name with the "dbk" extension; empty
// when that would be the store itself. A store registered with MXUsePrivateWorkingCopy
// has its copy under a name of this process's own instead.
std::string MXWorkingCopyOf(const std::string& store);
// A program that opened a map another program holds keeps its working copy of the map's
// store under a name of its own (beside the store, with the process number in it), so that
// the holder's working copy is never touched. From this call on MXWorkingCopyOf names that
// copy, until MXForgetPrivateWorkingCopy, which also removes the copy.
void MXUsePrivateWorkingCopy(const std::string& store);
void MXForgetPrivateWorkingCopy(const std::string& store);

// How a file stood on disk: which file it was (device and inode), its size and the time
// it was last written. A file written since, or another file put in its place, stands
// otherwise.
struct MXFileStamp
{
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const MXFileStamp&) const = default;
};
// The stamp of the file at the path now; false when there is no such file.
bool MXStampFile(const std::string& path, MXFileStamp& stamp);
// Whether the file at the stamp's path stands as it did when stamped.
bool MXFileIsAsStamped(const MXFileStamp& stamp);
