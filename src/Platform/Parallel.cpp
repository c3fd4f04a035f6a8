/*
 * Spreads indexed calls over threads that draw their next index from one shared atomic counter, so
 * a slow item holds up only its own thread.
 */
#include "Platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void MXRunInParallel(std::size_t n, const std::function<void(std::size_t)>& work, unsigned nThreads)
{
    // hardware_concurrency may return 0 for an unknown count; the clamp turns that into 1.
    if (nThreads == 0)
        nThreads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    nThreads = static_cast<unsigned>(std::min<std::size_t>(nThreads, n));
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i = next++; i < n; i = next++)
            work(i);
    };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < nThreads; ++i) {
        try {
            helpers.emplace_back(run);
        } catch (...) {
            break; // the threads there are take the rest
        }
    }
    run();
    for (std::thread& helper : helpers)
        helper.join();
}
