/*
 * Maps a regular file read-only and owns both the descriptor and the mapping until Close, which
 * the destructor, Open and move assignment all go through. The descriptor marks the open state,
 * since an empty file has no data pointer.
 */
#include "Platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

CMXMappedFile::~CMXMappedFile()
{
    Close();
}

// The source is left closed, so its destructor cannot unmap or close what now belongs to this
// object.
CMXMappedFile::CMXMappedFile(CMXMappedFile&& other) noexcept
    : m_nFd(std::exchange(other.m_nFd, -1)), m_pData(std::exchange(other.m_pData, nullptr)),
      m_nSize(std::exchange(other.m_nSize, 0)), m_strPath(std::move(other.m_strPath))
{
}

CMXMappedFile& CMXMappedFile::operator=(CMXMappedFile&& other) noexcept
{
    // Without this test a self-assignment would close the very mapping it is meant to keep.
    if (this != &other) {
        Close();
        m_nFd = std::exchange(other.m_nFd, -1);
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nSize = std::exchange(other.m_nSize, 0);
        m_strPath = std::move(other.m_strPath);
    }
    return *this;
}

bool CMXMappedFile::Open(const std::string& path)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    const unsigned char* data = nullptr;
    // mmap refuses a length of 0, so an empty file stays open with null data.
    if (size > 0) {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) {
            ::close(fd);
            return false;
        }
        data = static_cast<const unsigned char*>(mapped);
    }
    // Members change only once every step has succeeded; a failure above leaves the object closed.
    m_nFd = fd;
    m_pData = data;
    m_nSize = size;
    m_strPath = path;
    return true;
}

void CMXMappedFile::Close()
{
    if (m_pData)
        ::munmap(const_cast<unsigned char*>(m_pData), m_nSize);
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_nFd = -1;
    m_pData = nullptr;
    m_nSize = 0;
    m_strPath.clear();
}
