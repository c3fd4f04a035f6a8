// The Q/A result navigator opening the result of a large check: Refresh of the real dialog
// on a map of n lines whose check found one error on each (marks made, error file written
// beside the map), in ms, for n = 10,000 and 40,000. Its peer in the same run is making the
// n marks (what the check itself spends on them). Each figure is the median of five runs
// on a map built afresh, so every refresh reads the file and circles every entity as the
// operator's first refresh does. A refresh that grows linearly takes about four times as
// long at 40,000 as at 10,000.
#include "Platform/Prompt.h"
#include "QA/QAErrorCode.h"
#include "QA/QAErrorFile.h"
#include "QA/QARecords.h"
#include "QA/ui/QAErrorNavigatorDlg.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_qa_navigator";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

std::string MapPath()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kartovia_bench_qa_navigator_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return (folder / "sheet.kvs").string();
}

// n short lines on a grid, one layer, and one error on each of them.
struct CheckedMap
{
    explicit CheckedMap(int nLines)
    {
        dataSet.m_pszFilePath = MapPath();
        auto* group = new CMXUserLayer;
        group->SetName("roads");
        dataSet.AddUserLayer(group);
        auto* layer = new CMXSystemLayer;
        layer->m_nUserLayerId = group->m_nLayerId;
        layer->SetName("A001");
        dataSet.AddSystemLayer(layer);
        for (int i = 0; i < nLines; ++i) {
            const double x = (i % 200) * 50.0;
            const double y = (i / 200) * 50.0;
            auto* line = new CMXLine;
            line->AddVertex(x, y, 0);
            line->AddVertex(x + 30, y + 10, 0);
            line->m_nLayerId = layer->m_nLayerId;
            line->UpdateMBR();
            dataSet.AddEntity(line);
            auto record = std::make_unique<CQAErrorRecord>();
            record->m_nCode = QA_ERR_OVER_SHOOT;
            record->m_nEntityId = line->m_nId;
            record->m_strText = "A001";
            record->m_vtPosition = CMXVertex(x, y, 0);
            errors.Add(std::move(record));
        }
    }

    CMXVectorEngine dataSet;
    CQAErrorList errors;
};

void MakeMarks(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto map = std::make_unique<CheckedMap>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        QAMakeErrorMarks(map->dataSet, map->errors, QAErrorMarkShape::ClosedLine);
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.counters["errors"] = static_cast<double>(state.range(0));
}

void NavigatorRefresh(benchmark::State& state)
{
    App();
    CMXScriptedPrompts prompts;
    CQAErrorNavigatorDlg navigator(nullptr);
    int nPairs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto map = std::make_unique<CheckedMap>(static_cast<int>(state.range(0)));
        QAMakeErrorMarks(map->dataSet, map->errors, QAErrorMarkShape::ClosedLine);
        QAWriteErrorFile(QAErrorFilePath(map->dataSet.m_pszFilePath),
                         QAErrorFileText(std::string(), map->errors, &QAGetErrorTypeName));
        state.ResumeTiming();
        navigator.Refresh(&map->dataSet);
        state.PauseTiming();
        nPairs = static_cast<int>(navigator.IdPairs().size());
        navigator.OnDocumentCleared();
        map.reset();
        state.ResumeTiming();
    }
    if (nPairs != state.range(0))
        state.SkipWithError("the navigator did not link every error");
    state.counters["errors"] = static_cast<double>(state.range(0));
    std::filesystem::remove_all(std::filesystem::path(MapPath()).parent_path());
}

// The two measured side by side: the marks, then the refresh, at each size.
BENCHMARK(MakeMarks)->Arg(10000)->Arg(40000)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(
    benchmark::kMillisecond);
BENCHMARK(NavigatorRefresh)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
