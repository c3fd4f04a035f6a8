#pragma once
// The operator's request to stop a long operation, as the readers and writers of the
// data core see it. The thread that runs the operation installs the question the window
// answers (CMXCancelScope); a reader or writer asks MXCancelRequested where it can stop
// cleanly (a buffer, a record, an entity), gives up there and returns its failure, and
// its caller tells the stop apart from a damaged file by asking once more. A thread that
// the operation starts inside one call takes the question along (MXCurrentCancelCheck).
// Without a scope nothing cancels.
#include <functional>

// Answers whether to stop; it may be asked from any thread of the operation.
using MXCancelCheck = std::function<bool()>;

// Installs the check for the calling thread for the scope's lifetime; an empty check
// leaves the thread without one.
class CMXCancelScope
{
public:
    explicit CMXCancelScope(MXCancelCheck check);
    ~CMXCancelScope();
    CMXCancelScope(const CMXCancelScope&) = delete;
    CMXCancelScope& operator=(const CMXCancelScope&) = delete;

private:
    MXCancelCheck m_check;
    const MXCancelCheck* m_pPrevious;
};

// Whether the operation the calling thread works for is to stop.
bool MXCancelRequested();
// The calling thread's check (empty without one), for a thread it starts.
MXCancelCheck MXCurrentCancelCheck();

// A look into the long operations at their looks at Cancel: called on the thread that
// looks, before it hears the answer, whenever a scope is installed there. It may be
// called from several threads of one operation at once. Tests install one to act while
// an operation is inside its work.
class IMXCancelWatch
{
public:
    virtual ~IMXCancelWatch() = default;
    virtual void OnCancelCheck() = 0;
};

// The process's watch (null: none). The caller keeps it alive until it sets null again.
void MXSetCancelWatch(IMXCancelWatch* pWatch);
