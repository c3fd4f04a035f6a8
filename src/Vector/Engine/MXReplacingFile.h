#pragma once
// Saves a file without ever destroying the previous one before the new one is whole:
// the content goes to a new file beside the target, through a buffered record writer,
// and only when every write succeeded is that file renamed over the target. Anything
// that fails leaves the target exactly as it was and removes the new file.
#include "Vector/Data/MXRecordWriter.h"

#include <memory>
#include <string>

class CMXReplacingFile
{
public:
    CMXReplacingFile() = default;
    // Abandons a file that was not committed.
    ~CMXReplacingFile();
    CMXReplacingFile(const CMXReplacingFile&) = delete;
    CMXReplacingFile& operator=(const CMXReplacingFile&) = delete;

    // Creates the new file in the target's folder; false when it cannot be created.
    bool Open(const std::string& targetPath);
    bool IsOpen() const { return m_nFd >= 0; }
    // The writer of the new file; only while open.
    CMXRecordWriter& Writer() { return *m_pWriter; }
    // Flushes, syncs and closes the new file and renames it over the target (keeping
    // the target's permissions). False when any write, the sync or the rename failed;
    // the target is then untouched.
    bool Commit();
    // Closes and removes the new file.
    void Abandon();
    // Why the last Open or Commit failed, in words for the operator; empty when neither did.
    std::string GetErrorText() const;

    // The operator's words for a system error number.
    static std::string ErrorText(int nErrno);

private:
    std::string m_strTarget;
    std::string m_strWorking;
    int m_nFd = -1;
    int m_nErrno = 0;
    std::unique_ptr<CMXRecordWriter> m_pWriter;
};
