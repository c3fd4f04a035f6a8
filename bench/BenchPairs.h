#pragma once
// Paired runs of our operation and its peer on the same input: every benchmark iteration
// times both, one after the other, so that both see the machine in the same state. The
// figures are the medians over the runs: of our time, of the peer's, and of the per-run
// ratio (ours over the peer's), which is what a goal such as "at most 2x" is read from.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Milliseconds that a callable takes.
template <typename Work> double TimeMs(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class CPairedTimes
{
public:
    // One paired run; with manual time the iteration is given our time.
    void Add(benchmark::State& state, double dOursMs, double dPeerMs)
    {
        m_ours.push_back(dOursMs);
        m_peer.push_back(dPeerMs);
        m_ratios.push_back(dPeerMs > 0.0 ? dOursMs / dPeerMs : 0.0);
        state.SetIterationTime(dOursMs / 1e3);
    }

    // Counters "<name>_ms", "<peer>_ms" and "<name>_over_<peer>", the medians of the runs.
    void Report(benchmark::State& state, const std::string& name, const std::string& peer) const
    {
        state.counters[name + "_ms"] = Median(m_ours);
        state.counters[peer + "_ms"] = Median(m_peer);
        state.counters[name + "_over_" + peer] = Median(m_ratios);
    }

private:
    std::vector<double> m_ours;
    std::vector<double> m_peer;
    std::vector<double> m_ratios;
};

} // namespace bench
