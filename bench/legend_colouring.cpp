// Colouring a 4,000 x 4,000 elevation grid through a legend of 50 classes: the table's
// indexed lookup, with the walk over the classes in table order (the lookup the
// legend defines) measured in the same run as the peer figure. IndexedBesideWalking runs
// both in turn on the same grid and reports the cells per second of each, walking_over_indexed
// (how many times faster the indexed lookup is) and whether both gave the same colours.
#include "ImageEngine/MXLegendTable.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 4000;
constexpr int kClasses = 50;

// Elevations from -50 m to 1,950 m: rolling terrain with some noise, so cells fall in
// every class and a few below the first.
const std::vector<float>& Grid()
{
    static const std::vector<float> grid = [] {
        std::vector<float> heights(static_cast<std::size_t>(kSide) * kSide);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-20.0f, 20.0f);
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column < kSide; ++column)
                heights[static_cast<std::size_t>(row) * kSide + column] =
                    950.0f + 900.0f * std::sin(row * 0.0015f) * std::cos(column * 0.0011f) + noise(random);
        return heights;
    }();
    return grid;
}

// 50 classes of 40 m from 0 m, listed from the highest down (as legends often are).
CMXLegendTable Legend()
{
    CMXLegendTable table;
    for (int i = kClasses - 1; i >= 0; --i)
        table.Add(CMXLegendItem(i * 40.0, (i + 1) * 40.0, "", static_cast<std::uint32_t>(i * 0x050403)));
    return table;
}

void ColourGridIndexed(benchmark::State& state)
{
    const std::vector<float>& grid = Grid();
    const CMXLegendTable table = Legend();
    std::vector<std::uint32_t> colours(grid.size());
    for (auto _ : state) {
        for (std::size_t k = 0; k < grid.size(); ++k)
            colours[k] = table.ColorOf(grid[k]);
        benchmark::DoNotOptimize(colours.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.size()));
}

void ColourGridWalkingTheClasses(benchmark::State& state)
{
    const std::vector<float>& grid = Grid();
    const CMXLegendTable table = Legend();
    std::vector<std::uint32_t> colours(grid.size());
    for (auto _ : state) {
        for (std::size_t k = 0; k < grid.size(); ++k) {
            const double value = grid[k];
            std::uint32_t colour = MX_LEGEND_NO_COLOR;
            for (int i = 0; i < table.GetCount(); ++i) {
                if (table.GetMin(i) <= value && value < table.GetMax(i)) {
                    colour = table.GetColor(i);
                    break;
                }
            }
            colours[k] = colour;
        }
        benchmark::DoNotOptimize(colours.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.size()));
}

std::uint32_t WalkedColour(const CMXLegendTable& table, double value)
{
    for (int i = 0; i < table.GetCount(); ++i)
        if (table.GetMin(i) <= value && value < table.GetMax(i))
            return table.GetColor(i);
    return MX_LEGEND_NO_COLOR;
}

void IndexedBesideWalking(benchmark::State& state)
{
    const std::vector<float>& grid = Grid();
    const CMXLegendTable table = Legend();
    std::vector<std::uint32_t> indexed(grid.size()), walked(grid.size());
    double indexedSeconds = 0, walkedSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < grid.size(); ++k)
            indexed[k] = table.ColorOf(grid[k]);
        benchmark::DoNotOptimize(indexed.data());
        const auto middle = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < grid.size(); ++k)
            walked[k] = WalkedColour(table, grid[k]);
        benchmark::DoNotOptimize(walked.data());
        const auto end = std::chrono::steady_clock::now();
        indexedSeconds += std::chrono::duration<double>(middle - start).count();
        walkedSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double cells = static_cast<double>(state.iterations()) * static_cast<double>(grid.size());
    state.counters["indexed_cells_per_s"] = cells / indexedSeconds;
    state.counters["walking_cells_per_s"] = cells / walkedSeconds;
    state.counters["walking_over_indexed"] = walkedSeconds / indexedSeconds;
    state.counters["same_colours"] = indexed == walked ? 1 : 0;
}

} // namespace

BENCHMARK(IndexedBesideWalking)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ColourGridIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(ColourGridWalkingTheClasses)->Unit(benchmark::kMillisecond);
