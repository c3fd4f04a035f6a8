#pragma once
// How the program's heap takes and gives back memory. A map open or save makes and drops
// hundreds of megabytes in blocks of up to a few megabytes; by the allocator's defaults
// every such block is mapped from the system and given back when freed, so the next one
// takes fresh pages again (each zero-filled by the kernel on its first touch). The
// program keeps them in its heap instead, up to a limit, for the next block to reuse,
// and grows its heap in large steps.
#include <cstddef>

void MXApplyHeapSettings();

// Makes the calling thread's heap hold at least `bytes` free, in one step. A worker
// thread's heap otherwise grows a page at a time, each step a call into the system
// that every thread of the program waits on; a worker about to make many entities
// calls this first. Costs nothing when the room is there already. Keep `bytes` below
// 32 MB: a larger block is mapped on its own, not taken from the heap.
void MXReserveThreadHeap(std::size_t bytes);

// Restarts the program, once, with the allocator asked to back its heaps with huge pages
// (glibc's malloc "hugetlb" setting, read only from the environment when a process
// starts), where the system gives huge pages on request only. Opening a large map touches
// hundreds of megabytes for the first time; in 4 KB pages that is tens of thousands of
// page faults, which cost more than reading the file. Call first thing in main, before
// any thread or window exists. Returns (without restarting) when the setting is there
// already, the system gives huge pages always or never, the variable KARTOVIA_NO_HUGE_HEAP
// is set, or the restart fails.
void MXRestartWithHugePageHeap(char** argv);
