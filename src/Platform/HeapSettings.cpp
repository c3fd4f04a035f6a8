#include "Platform/HeapSettings.h"

#include <malloc.h>

namespace {

// Blocks below this come from the heap (the largest value the allocator takes).
constexpr int HEAP_BLOCK_LIMIT = 32 * 1024 * 1024;
// Free memory at the heap's top is given back to the system beyond this.
constexpr int KEPT_FREE_MEMORY = 256 * 1024 * 1024;

} // namespace

void MXApplyHeapSettings()
{
    mallopt(M_MMAP_THRESHOLD, HEAP_BLOCK_LIMIT);
    mallopt(M_TRIM_THRESHOLD, KEPT_FREE_MEMORY);
}
