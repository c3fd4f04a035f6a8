#pragma once
// Holds a map against other copies of the program while a document has it loaded, so that
// one program at a time writes it. The hold is an advisory lock on a small file beside the
// map (LockFileOf), bound to this object's own open file description: a second holder - in
// another process or in this one - is refused until Release, and reads from that file who
// holds the map (user, computer, process). The system drops the lock with its process,
// however that process ends, so a program that was killed blocks no one: the next holder
// takes its file over. Programs that take no such locks are not kept out.
#include <string>

class CMXFileLock
{
public:
    CMXFileLock() = default;
    ~CMXFileLock();
    CMXFileLock(const CMXFileLock&) = delete;
    CMXFileLock& operator=(const CMXFileLock&) = delete;

    // Releases any earlier hold, then takes the map at the path (which need not exist yet).
    // False when someone else holds it (IsHeldElsewhere, Holder) or when no lock file can be
    // made beside it (a folder that cannot be written: nobody can save the map there).
    bool Acquire(const std::string& path);
    // Gives the hold up and removes the lock file.
    void Release();
    bool IsHeld() const { return m_nFd >= 0; }
    // After a refused Acquire: whether another holder has the map, and who, in the
    // operator's words ("사용자 kim, 컴퓨터 ws01, 프로세스 1234 (... 부터)").
    bool IsHeldElsewhere() const { return !m_strHolder.empty(); }
    const std::string& Holder() const { return m_strHolder; }
    // After a refused Acquire: whether the holder is this very process (another hold of
    // the same map taken here).
    bool IsHeldByThisProcess() const { return m_bHolderIsThisProcess; }
    // The map the lock stands for (the path given to Acquire).
    const std::string& Path() const { return m_strPath; }

    // The lock file of a map: a hidden file beside it, named after it.
    static std::string LockFileOf(const std::string& path);
    // Whether the path names such a lock file.
    static bool IsLockFile(const std::string& path);

private:
    int m_nFd = -1;
    std::string m_strLockFile;
    std::string m_strPath;
    std::string m_strHolder;
    bool m_bHolderIsThisProcess = false;
};
