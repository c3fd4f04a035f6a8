#pragma once
// Holds a file against other copies of the program while a document has it loaded
// (the active seed file). The hold is an advisory whole-file lock bound to this
// object's own open file description, so a second holder - in another process or in
// this one - is refused until Release. Programs that take no such locks are not kept
// out: they can still open and even replace the file.
#include <string>

class CMXFileLock
{
public:
    CMXFileLock() = default;
    ~CMXFileLock();
    CMXFileLock(const CMXFileLock&) = delete;
    CMXFileLock& operator=(const CMXFileLock&) = delete;

    // Releases any earlier hold, then takes the lock; false when the file is missing
    // or someone else holds it.
    bool Acquire(const std::string& path);
    void Release();
    bool IsHeld() const { return m_nFd >= 0; }

private:
    int m_nFd = -1;
};
