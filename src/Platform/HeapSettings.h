#pragma once
// How the program's heap takes and gives back memory. A map open or save makes and drops
// hundreds of megabytes in blocks of up to a few megabytes; by the allocator's defaults
// every such block is mapped from the system and given back when freed, so the next one
// takes fresh pages again (each zero-filled by the kernel on its first touch). The
// program keeps them in its heap instead, up to a limit, for the next block to reuse.
void MXApplyHeapSettings();
