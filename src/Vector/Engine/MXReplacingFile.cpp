#include "Vector/Engine/MXReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
    m_nErrno = 0;
    if (targetPath.empty()) {
        m_nErrno = ENOENT;
        return false;
    }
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
        if (errno != EEXIST) {
            m_nErrno = errno;
            return false;
        }
    }
    m_nErrno = EEXIST;
    return false;
}

bool CMXReplacingFile::Commit()
{
    if (m_nFd < 0)
        return false;
    m_nErrno = 0;
    // Keeps the reason of the first step that failed.
    const auto step = [this](bool bDone) {
        if (!bDone && m_nErrno == 0)
            m_nErrno = errno != 0 ? errno : EIO;
        return bDone;
    };
    bool ok = m_pWriter->Flush();
    if (!ok)
        m_nErrno = m_pWriter->GetErrorNumber() != 0 ? m_pWriter->GetErrorNumber() : EIO;
    struct stat target;
    if (ok && ::stat(m_strTarget.c_str(), &target) == 0)
        ok = step(::fchmod(m_nFd, target.st_mode & 07777) == 0);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // On disk before the rename, so a crash leaves the old file or the whole new one.
    // A fuzzing build writes thousands of throw-away files a second and skips it.
    ok = ok && step(::fsync(m_nFd) == 0);
#endif
    m_pWriter.reset();
    ok = step(::close(m_nFd) == 0) && ok;
    m_nFd = -1;
    ok = ok && step(std::rename(m_strWorking.c_str(), m_strTarget.c_str()) == 0);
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

std::string CMXReplacingFile::GetErrorText() const
{
    return m_nErrno != 0 ? ErrorText(m_nErrno) : std::string();
}

std::string CMXReplacingFile::ErrorText(int nErrno)
{
    switch (nErrno) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return "디스크 공간이 부족합니다.";
    case EACCES:
    case EPERM:
        return "쓰기 권한이 없습니다.";
    case ENOENT:
    case ENOTDIR:
        return "폴더가 존재하지 않습니다.";
    case EROFS:
        return "읽기 전용 장치입니다.";
    case EISDIR:
        return "같은 이름의 폴더가 있습니다.";
    default:
        return std::string("파일을 쓸 수 없습니다 (") + std::strerror(nErrno) + ").";
    }
}
