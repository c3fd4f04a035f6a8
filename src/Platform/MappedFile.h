#pragma once
// A whole file mapped read-only into memory (record files are read through it).
#include <cstddef>
#include <string>

class CMXMappedFile
{
public:
    CMXMappedFile() = default;
    ~CMXMappedFile();
    CMXMappedFile(const CMXMappedFile&) = delete;
    CMXMappedFile& operator=(const CMXMappedFile&) = delete;
    CMXMappedFile(CMXMappedFile&& other) noexcept;
    CMXMappedFile& operator=(CMXMappedFile&& other) noexcept;

    // Maps the file; false when it cannot be opened or mapped. An empty file maps to size 0.
    bool Open(const std::string& path);
    void Close();

    bool IsOpen() const { return m_nFd >= 0; }
    const unsigned char* Data() const { return m_pData; }
    std::size_t Size() const { return m_nSize; }
    const std::string& Path() const { return m_strPath; }

private:
    int m_nFd = -1;
    const unsigned char* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::string m_strPath;
};
