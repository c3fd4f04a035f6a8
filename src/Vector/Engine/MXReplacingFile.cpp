#include "Vector/Engine/MXReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

CMXReplacingFile::~CMXReplacingFile()
{
    Abandon();
}

bool CMXReplacingFile::Open(const std::string& targetPath)
{
    Abandon();
    if (targetPath.empty())
        return false;
    // A name no one else uses, in the target's folder so that the rename stays on one
    // file system.
    const std::string base = targetPath + ".saving-" + std::to_string(::getpid()) + "-";
    for (int n = 0; n < 1000; ++n) {
        const std::string candidate = base + std::to_string(n);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_strTarget = targetPath;
            m_strWorking = candidate;
            m_nFd = fd;
            m_pWriter = std::make_unique<CMXRecordWriter>(fd);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool CMXReplacingFile::Commit()
{
    if (m_nFd < 0)
        return false;
    bool ok = m_pWriter->Flush();
    struct stat target;
    if (ok && ::stat(m_strTarget.c_str(), &target) == 0)
        ok = ::fchmod(m_nFd, target.st_mode & 07777) == 0;
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // On disk before the rename, so a crash leaves the old file or the whole new one.
    // A fuzzing build writes thousands of throw-away files a second and skips it.
    ok = ok && ::fsync(m_nFd) == 0;
#endif
    m_pWriter.reset();
    ok = (::close(m_nFd) == 0) && ok;
    m_nFd = -1;
    ok = ok && std::rename(m_strWorking.c_str(), m_strTarget.c_str()) == 0;
    if (!ok)
        std::remove(m_strWorking.c_str());
    m_strWorking.clear();
    return ok;
}

void CMXReplacingFile::Abandon()
{
    if (m_nFd < 0)
        return;
    m_pWriter.reset();
    ::close(m_nFd);
    m_nFd = -1;
    std::remove(m_strWorking.c_str());
    m_strWorking.clear();
}
