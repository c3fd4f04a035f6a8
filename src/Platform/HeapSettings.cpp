#include "Platform/HeapSettings.h"

#include <cstdlib>
#include <malloc.h>

namespace {

// Blocks below this come from the heap (the largest value the allocator takes).
constexpr int HEAP_BLOCK_LIMIT = 32 * 1024 * 1024;
// Free memory at the heap's top is given back to the system beyond this.
constexpr int KEPT_FREE_MEMORY = 256 * 1024 * 1024;
// The main heap grows by at least this much at a time (address space only: pages are
// taken when first touched).
constexpr int HEAP_GROWTH = 16 * 1024 * 1024;

} // namespace

void MXApplyHeapSettings()
{
    mallopt(M_MMAP_THRESHOLD, HEAP_BLOCK_LIMIT);
    mallopt(M_TRIM_THRESHOLD, KEPT_FREE_MEMORY);
    mallopt(M_TOP_PAD, HEAP_GROWTH);
}

void MXReserveThreadHeap(std::size_t bytes)
{
    // Taken and given back at once: the room stays at the top of the thread's heap, and
    // the allocator keeps it (the kept free memory is larger than a thread's heap). The
    // pointer is volatile so that the pair is not left out.
    void* volatile room = std::malloc(bytes);
    std::free(room);
}
