#pragma once
// Work over independent items spread on a few threads, for passes over a whole map that
// wait on memory more than they compute (a layer at a time, say).
#include <cstddef>
#include <functional>

// Calls work(i) once for every i below n, on up to nThreads threads (the caller's among
// them; 0 takes as many as the machine has cores, at most eight), each taking the next
// item as it finishes one. Returns when every call has returned. Small counts stay on
// the calling thread.
void MXRunInParallel(std::size_t n, const std::function<void(std::size_t)>& work, unsigned nThreads = 0);
