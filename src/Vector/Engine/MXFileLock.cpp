#include "Vector/Engine/MXFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

CMXFileLock::~CMXFileLock()
{
    Release();
}

bool CMXFileLock::Acquire(const std::string& path)
{
    Release();
    // A write lock needs write access; a file we may only read is held with a read
    // lock, which still refuses anyone who wants to write it.
    short lockType = F_WRLCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        lockType = F_RDLCK;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        return false;
    struct flock lock
    {
    };
    lock.l_type = lockType;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return false;
    }
    m_nFd = fd;
    return true;
}

void CMXFileLock::Release()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_nFd = -1;
}
