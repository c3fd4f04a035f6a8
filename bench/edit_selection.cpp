// The editing tools on a large selection: 10,000 and 50,000 of the 500,000 lines of a
// sheet (200 columns of 2,500 lines, 30 units long, over 20 layers; the selection is the
// lines of the first 4 or 20 columns) deleted, moved, and trimmed against a base line
// that crosses them, each as the operator does it (the tool's clicks on a finished
// selection), in ms per operation. The undo that puts the sheet back after each
// operation is not timed. Each benchmark also reports how many lines the operation
// replaced or removed, and the time per selected line in microseconds, which stays the
// same from 10,000 to 50,000 lines when the tool is linear in the selection.
//
// BM_MoveFewLines and BM_DeleteFewLines hold the selection at 100 lines and vary the
// sheet instead (125,000 to 1,000,000 lines, the same 200 columns over 20 layers): an
// edit that costs what it touches takes the same time on every sheet.
//
// BM_UndoMoveFewLines times the Undo and the Redo of such a move of 100 lines, each of
// the run's steps on its own (undo_1_ms, redo_1_ms, ...) besides the mean and the
// largest: a step that costs what the record holds takes the same time on every sheet,
// and no step of the run is slower than the others.
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXEditEntity.h"
#include "Vector/Edit/MXModifyEntity.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kColumns = 200;
constexpr int kRows = 2500;
constexpr int kLayers = 20;
// The selection: the lines of the first columns, at most this many.
constexpr int kSelectedColumns = 20;
constexpr double kTop = kRows * 10.0;

struct Sheet
{
    explicit Sheet(int nRows = kRows)
    {
        data = new CMXVectorEngine;
        auto* group = new CMXUserLayer;
        group->SetName("g");
        data->AddUserLayer(group);
        std::vector<short> layers;
        for (int i = 0; i < kLayers; ++i) {
            auto* layer = new CMXSystemLayer;
            layer->m_nUserLayerId = group->m_nLayerId;
            layer->SetName(("l" + std::to_string(i)).c_str());
            data->AddSystemLayer(layer);
            layers.push_back(layer->m_nLayerId);
        }
        // Row by row, so that each layer's list holds the selected lines spread among the others.
        for (int r = 0; r < nRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                auto* line = new CMXLine;
                line->m_nLayerId = layers[std::size_t((c * nRows + r) % kLayers)];
                line->AddVertex(c * 40.0, r * 10.0, 0.0);
                line->AddVertex(c * 40.0 + 30.0, r * 10.0, 0.0);
                data->AddEntity(line);
                if (c < kSelectedColumns)
                    selectable.push_back({c, line});
            }
        // Down and up through the selected columns at x = 15 within each: it crosses every
        // selected line, and its steps from column to column run above and below them.
        base = new CMXLine;
        base->m_nLayerId = layers[0];
        for (int c = 0; c < kSelectedColumns; ++c) {
            const double x = c * 40.0 + 15.0;
            base->AddVertex(x, c % 2 ? kTop : -5.0, 0.0);
            base->AddVertex(x, c % 2 ? -5.0 : kTop, 0.0);
        }
        data->AddEntity(base);
        fileSet.Add(data);
        fileSet.m_nActiveId = data->m_nDataSetId;
        undo.m_pMapFileSet = &fileSet;
        select.m_pMapFileSet = &fileSet;
    }

    // The lines of the first nColumns columns, selected as a finished fence or window
    // leaves them.
    void Select(int nShape, int nColumns)
    {
        select.Restart();
        select.m_nShape = nShape;
        nSelected = 0;
        for (const auto& [column, line] : selectable)
            if (column < nColumns) {
                select.m_listSelected.AddTail(line);
                ++nSelected;
            }
        select.m_nSelectState = MX_SELECT_DONE;
    }

    CMXMapFileSet fileSet;
    CMXUndoManager undo;
    CMXSelect select;
    CMXVectorEngine* data = nullptr;
    CMXLine* base = nullptr;
    std::vector<std::pair<int, CMXEntity*>> selectable;
    int nSelected = 0;
};

Sheet& GetSheet()
{
    static Sheet sheet;
    return sheet;
}

// A sheet of nEntities lines, kept until a sheet of another size is asked for.
Sheet& GetSheetOf(int nEntities)
{
    static std::unique_ptr<Sheet> sheet;
    static int nHeld = 0;
    if (!sheet || nHeld != nEntities) {
        sheet.reset();
        sheet = std::make_unique<Sheet>(nEntities / kColumns);
        nHeld = nEntities;
    }
    return *sheet;
}

// The first nLines lines of the first column (spread over its layers), selected.
void SelectLines(Sheet& sheet, int nLines)
{
    sheet.select.Restart();
    sheet.select.m_nShape = 2;
    sheet.nSelected = 0;
    for (const auto& [column, line] : sheet.selectable)
        if (column == 0 && sheet.nSelected < nLines) {
            sheet.select.m_listSelected.AddTail(line);
            ++sheet.nSelected;
        }
    sheet.select.m_nSelectState = MX_SELECT_DONE;
}

constexpr int kFewLines = 100;

// Moves (or deletes) kFewLines lines of a sheet of range(0) lines, as the tool's clicks
// do; the undo that puts the sheet back is not timed.
void EditFewLines(benchmark::State& state, short nMode)
{
    Sheet& sheet = GetSheetOf(static_cast<int>(state.range(0)));
    CMXEditEntity tool;
    tool.Init(&sheet.fileSet, nullptr, &sheet.undo, nMode);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SelectLines(sheet, kFewLines);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        tool.OnLButtonDown(CMXVertex(0, 0, 0), sheet.select, 0);
        if (nMode == MX_MODE_MOVE)
            tool.OnLButtonDown(CMXVertex(2.5, 1.0, 0), sheet.select, 0);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        sheet.undo.Undo();
        state.ResumeTiming();
    }
    state.counters["lines_selected"] = sheet.nSelected;
    state.counters["sheet_entities"] = sheet.data->GetEntityCount();
    state.counters["ms_per_edit"] = total / double(state.iterations());
}

void BM_MoveFewLines(benchmark::State& state)
{
    EditFewLines(state, MX_MODE_MOVE);
}

void BM_DeleteFewLines(benchmark::State& state)
{
    EditFewLines(state, MX_MODE_DELETE);
}

constexpr int kUndoSteps = 8;

void BM_UndoMoveFewLines(benchmark::State& state)
{
    Sheet& sheet = GetSheetOf(static_cast<int>(state.range(0)));
    CMXEditEntity tool;
    tool.Init(&sheet.fileSet, nullptr, &sheet.undo, MX_MODE_MOVE);
    std::vector<double> undos;
    std::vector<double> redos;
    for (auto _ : state) {
        state.PauseTiming();
        SelectLines(sheet, kFewLines);
        tool.OnLButtonDown(CMXVertex(0, 0, 0), sheet.select, 0);
        tool.OnLButtonDown(CMXVertex(2.5, 1.0, 0), sheet.select, 0);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        sheet.undo.Undo();
        undos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        start = std::chrono::steady_clock::now();
        sheet.undo.Redo();
        redos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        // The sheet as it was, for the next move.
        sheet.undo.Undo();
        state.ResumeTiming();
    }
    double dUndoSum = 0, dUndoMax = 0, dRedoSum = 0, dRedoMax = 0;
    for (std::size_t i = 0; i < undos.size(); ++i) {
        state.counters["undo_" + std::to_string(i + 1) + "_ms"] = undos[i];
        state.counters["redo_" + std::to_string(i + 1) + "_ms"] = redos[i];
        dUndoSum += undos[i];
        dRedoSum += redos[i];
        dUndoMax = std::max(dUndoMax, undos[i]);
        dRedoMax = std::max(dRedoMax, redos[i]);
    }
    const double dSteps = std::max<double>(1, static_cast<double>(undos.size()));
    state.counters["undo_mean_ms"] = dUndoSum / dSteps;
    state.counters["undo_max_ms"] = dUndoMax;
    state.counters["redo_mean_ms"] = dRedoSum / dSteps;
    state.counters["redo_max_ms"] = dRedoMax;
    state.counters["lines_moved"] = sheet.nSelected;
    state.counters["sheet_entities"] = sheet.data->GetEntityCount();
}

void Report(benchmark::State& state, double dMilliseconds, int nChanged)
{
    state.counters["lines_selected"] = GetSheet().nSelected;
    state.counters["lines_changed"] = nChanged;
    state.counters["sheet_entities"] = GetSheet().data->GetEntityCount();
    state.counters["us_per_line"] = dMilliseconds * 1e3 / GetSheet().nSelected;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_DeleteSelection(benchmark::State& state)
{
    Sheet& sheet = GetSheet();
    CMXEditEntity tool;
    tool.Init(&sheet.fileSet, nullptr, &sheet.undo, MX_MODE_DELETE);
    int nChanged = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sheet.Select(2, static_cast<int>(state.range(0)));
        const int before = sheet.data->GetEntityCount();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        tool.OnLButtonDown(CMXVertex(0, 0, 0), sheet.select, 0);
        total += Since(start);
        state.PauseTiming();
        nChanged = before - sheet.data->GetEntityCount();
        sheet.undo.Undo();
        state.ResumeTiming();
    }
    Report(state, total / double(state.iterations()), nChanged);
}

void BM_MoveSelection(benchmark::State& state)
{
    Sheet& sheet = GetSheet();
    CMXEditEntity tool;
    tool.Init(&sheet.fileSet, nullptr, &sheet.undo, MX_MODE_MOVE);
    int nChanged = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sheet.Select(2, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        tool.OnLButtonDown(CMXVertex(0, 0, 0), sheet.select, 0);
        tool.OnLButtonDown(CMXVertex(2.5, 1.0, 0), sheet.select, 0);
        total += Since(start);
        state.PauseTiming();
        nChanged = sheet.undo.GetUndoList().empty() ? 0 : sheet.undo.GetUndoList().back()->m_mxAfterList.GetCount();
        sheet.undo.Undo();
        state.ResumeTiming();
    }
    Report(state, total / double(state.iterations()), nChanged);
}

// The fence runs down and up through the selected columns at x = 5: every selected line
// loses its part left of the base line.
void BM_TrimSelection(benchmark::State& state)
{
    Sheet& sheet = GetSheet();
    CMXModifyEntity tool;
    tool.Init(sheet.data, nullptr, &sheet.undo, MX_MODE_TRIM);
    int nChanged = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sheet.select.Restart();
        sheet.select.m_listCandidate.AddTail(sheet.base);
        sheet.select.m_listSelected.AddTail(sheet.base);
        sheet.select.m_nSelectState = MX_SELECT_PICKED;
        tool.OnLButtonDown(CMXVertex(15, 0, 0), sheet.select, 0);
        const int nColumns = static_cast<int>(state.range(0));
        sheet.Select(3, nColumns);
        for (int c = 0; c < nColumns; ++c) {
            const double x = c * 40.0 + 5.0;
            sheet.select.m_listPick.AddVertex(CMXVertex(x, c % 2 ? kTop + 1 : -5.0, 0));
            sheet.select.m_listPick.AddVertex(CMXVertex(x, c % 2 ? -5.0 : kTop + 1, 0));
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The cutting click after the fence pick, then the confirming click.
        tool.OnLButtonDown(CMXVertex(5, -5, 0), sheet.select, 0);
        nChanged = tool.m_mapPieces.GetCount();
        tool.OnLButtonDown(CMXVertex(0, 0, 0), sheet.select, 0);
        total += Since(start);
        state.PauseTiming();
        sheet.undo.Undo();
        state.ResumeTiming();
    }
    Report(state, total / double(state.iterations()), nChanged);
}

} // namespace

BENCHMARK(BM_DeleteSelection)->ArgName("columns")->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MoveSelection)->ArgName("columns")->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TrimSelection)->ArgName("columns")->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MoveFewLines)
    ->ArgName("sheet_entities")
    ->Arg(125000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_UndoMoveFewLines)
    ->ArgName("sheet_entities")
    ->Arg(125000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kUndoSteps);
BENCHMARK(BM_DeleteFewLines)
    ->ArgName("sheet_entities")
    ->Arg(125000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
