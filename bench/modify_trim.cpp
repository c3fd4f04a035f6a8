// Trimming 500 lines at once with a line-string fence on a sheet of 50,000 lines: one
// iteration is the trim tool's cutting click after the fence pick and the confirming
// click that replaces the 500 lines by their pieces (ms per trim). The undo that puts
// the sheet back between iterations is not timed.
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXModifyEntity.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kColumns = 200;
constexpr int kRows = 250;
constexpr int kLayers = 20;

// 200 columns of 250 horizontal lines, 30 units long, spread over 20 layers; a base
// line running down through column 0 and up through column 1 crosses 500 of them.
struct Sheet
{
    Sheet()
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
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r) {
                auto* line = new CMXLine;
                line->m_nLayerId = layers[std::size_t((c * kRows + r) % kLayers)];
                line->AddVertex(c * 40.0, r * 10.0, 0.0);
                line->AddVertex(c * 40.0 + 30.0, r * 10.0, 0.0);
                data->AddEntity(line);
                if (c < 2)
                    crossed.push_back(line);
            }
        base = new CMXLine;
        base->m_nLayerId = layers[0];
        for (const CMXVertex& v : {CMXVertex(15, -5, 0), CMXVertex(15, kRows * 10.0, 0), CMXVertex(55, kRows * 10.0, 0),
                                   CMXVertex(55, -5, 0)})
            base->AddVertex(v.x, v.y, 0.0);
        data->AddEntity(base);
        fileSet.Add(data);
        fileSet.m_nActiveId = data->m_nDataSetId;
        undo.m_pMapFileSet = &fileSet;
        select.m_pMapFileSet = &fileSet;
    }

    CMXMapFileSet fileSet;
    CMXUndoManager undo;
    CMXSelect select;
    CMXVectorEngine* data = nullptr;
    CMXLine* base = nullptr;
    std::vector<CMXEntity*> crossed;
};

// The selection a line-string fence leaves: the 500 lines and its vertices, which cross
// column 0 at x = 5 and column 1 at x = 45.
void FencePick(Sheet& sheet)
{
    CMXSelect& select = sheet.select;
    select.Restart();
    select.m_nShape = 3;
    for (CMXEntity* line : sheet.crossed)
        select.m_listSelected.AddTail(line);
    for (const CMXVertex& v : {CMXVertex(5, -5, 0), CMXVertex(5, kRows * 10.0 + 1, 0),
                               CMXVertex(45, kRows * 10.0 + 1, 0), CMXVertex(45, -5, 0)})
        select.m_listPick.AddVertex(v);
    select.m_nSelectState = MX_SELECT_DONE;
}

void BM_TrimByLineString(benchmark::State& state)
{
    Sheet sheet;
    CMXModifyEntity tool;
    tool.Init(sheet.data, nullptr, &sheet.undo, MX_MODE_TRIM);
    sheet.select.Restart();
    sheet.select.m_listCandidate.AddTail(sheet.base);
    sheet.select.m_listSelected.AddTail(sheet.base);
    sheet.select.m_nSelectState = MX_SELECT_PICKED;
    tool.OnLButtonDown(CMXVertex(15, 0, 0), sheet.select, 0);
    int nTrimmed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FencePick(sheet);
        state.ResumeTiming();
        tool.OnLButtonDown(CMXVertex(45, -5, 0), sheet.select, 0);
        nTrimmed = tool.m_mapPieces.GetCount();
        // The confirming click goes back to step 0; the base stays chosen for the next.
        CMXEntity* base = tool.m_pBase;
        tool.OnLButtonDown(CMXVertex(0, 0, 0), sheet.select, 0);
        state.PauseTiming();
        sheet.undo.Undo();
        tool.m_pBase = base;
        tool.m_nStep = 1;
        state.ResumeTiming();
    }
    state.counters["lines_trimmed"] = nTrimmed;
    state.counters["sheet_lines"] = sheet.data->GetEntityCount();
}

} // namespace

BENCHMARK(BM_TrimByLineString)->Unit(benchmark::kMillisecond);
