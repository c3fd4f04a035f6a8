#pragma once
// How many cores a benchmark gets on a shared machine, so that wall times of parallel
// work can be read against it: as many threads as the machine has spin for a while,
// and the processor time they receive is divided by the wall time they spin.
#include <QThread>

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace bench {

inline double FreeCores()
{
    const int nThreads = QThread::idealThreadCount();
    constexpr double kSpinMs = 300;
    std::vector<double> received(std::size_t(nThreads), 0.0);
    std::vector<std::thread> threads;
    for (int i = 0; i < nThreads; ++i)
        threads.emplace_back([&received, i] {
            auto cpuMs = [] {
                timespec t{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
                return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
            };
            const double start = cpuMs();
            const auto wallStart = std::chrono::steady_clock::now();
            volatile unsigned sink = 0;
            while (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count() <
                   kSpinMs)
                for (int k = 0; k < 10000; ++k)
                    sink = sink + unsigned(k);
            received[std::size_t(i)] = cpuMs() - start;
        });
    for (std::thread& t : threads)
        t.join();
    double total = 0;
    for (double ms : received)
        total += ms;
    return total / kSpinMs;
}

} // namespace bench
