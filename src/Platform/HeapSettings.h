#pragma once
// How the program's heap takes and gives back memory. A map open or save makes and drops
// hundreds of megabytes in blocks of up to a few megabytes; by the allocator's defaults
// every such block is mapped from the system and given back when freed, so the next one
// takes fresh pages again (each zero-filled by the kernel on its first touch). The
// program keeps them in its heap instead, up to a limit, for the next block to reuse,
// and grows its heap in large steps.
#include <cstddef>
#include <optional>
#include <string>

void MXApplyHeapSettings();

// The memory the program may still take without crowding out the rest of the system:
// what the system counts as available (MemAvailable), or less where a control group of
// the program (v2 or v1, its own or one above it) has a memory limit: that limit less what
// the group uses. The system's files are read below `root` (tests give a tree of their
// own). Empty when the system does not say.
std::optional<std::size_t> MXAvailableMemory(const std::string& root = std::string());

// Gives back to the system the free memory inside the program's heaps. The blocks of a
// map that another one has replaced lie below the new map's, out of reach of the trimming
// that the heap does at its top, so they would stay with the program until it ends.
// Freeing a few hundred megabytes of pages takes the system a good part of a second, so
// it is done on a thread of its own; a request while one runs has it run once more.
void MXGiveBackFreeMemory();

// Gives back one slice of the free memory of the calling thread's heap, and tells whether
// there is more: the window thread calls it between its events until it returns false,
// then MXGiveBackFreeMemory for what is left. The trimming above holds the heap, and with
// it every allocation of the window thread, while it frees the pages of a whole closed
// map; a slice takes free blocks of the heap as its own, a few tens of megabytes at a
// time, gives their pages back and keeps them until the last slice, so the window
// thread only ever waits for one slice. Used on the main thread (whose heap is the one
// that grows in place); a run goes on from where the last call left it.
bool MXGiveBackFreeMemorySlice();

// Makes the calling thread's heap hold at least `bytes` free, in one step. A worker
// thread's heap otherwise grows a page at a time, each step a call into the system
// that every thread of the program waits on; a worker about to make many entities
// calls this first. Costs nothing when the room is there already. Keep `bytes` below
// 32 MB: a larger block is mapped on its own, not taken from the heap.
void MXReserveThreadHeap(std::size_t bytes);

// While it lives, a thread of its own takes in, ahead of use, the memory that the main
// heap has just been given by the system, and asks for huge pages for it. A large open,
// save or seed load otherwise stops at each new page of its heap while the kernel clears
// it (on a virtual machine several times the work of the parsing itself); the watcher
// does that on another core instead. It only ever faults in pages of the heap's own
// mapping and never writes them, so what the program keeps there is untouched. Made on
// the thread that does the work (the main heap belongs to the main thread); nested
// scopes share one watcher. Huge pages are asked for only where the system gives them on
// request, and not when the variable KARTOVIA_NO_HUGE_HEAP is set.
class CMXHeapPrefault
{
public:
    CMXHeapPrefault();
    ~CMXHeapPrefault();
    CMXHeapPrefault(const CMXHeapPrefault&) = delete;
    CMXHeapPrefault& operator=(const CMXHeapPrefault&) = delete;
};

// Grows the main heap at once by about `bytes`, for a large read that is still to come,
// and has the watcher above take the new pages in on its own thread while the caller
// goes on with other work (the program builds its window while the map named on its
// command line waits to be read). Made on the main thread, before the read; the heap
// keeps the room until the scope ends, and then gives back to the system what is left
// beyond a few tens of megabytes (kept for the work that follows the read).
// The room is taken in whether or not the read comes to use it all, so it is never more
// than half the memory available (MXAvailableMemory; none when that is not known): the
// rest is left for the window, the mapped file and the other programs.
class CMXHeapReserve
{
public:
    explicit CMXHeapReserve(std::size_t bytes);
    // The same with the memory available as given.
    CMXHeapReserve(std::size_t bytes, std::optional<std::size_t> available);
    ~CMXHeapReserve();
    CMXHeapReserve(const CMXHeapReserve&) = delete;
    CMXHeapReserve& operator=(const CMXHeapReserve&) = delete;

private:
    // Started before the heap grows, so that it follows the growth.
    CMXHeapPrefault m_prefault;
    bool m_bGrown = false;
};
