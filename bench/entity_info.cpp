// The entity-information pane: the time from a left click in the map view's
// entity-information mode to a filled pane (graphic grid, position lines and the
// attribute record), for a line whose record has 50 fields in a SQLite table of 100,000
// rows reached through ODBC. attribute_ms is the record read alone.
#include "Database/MXDBEngine.h"
#include "Database/MXEntityAttributes.h"
#include "Database/MXOdbcStore.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Xtreme/XTPEntityInfoDlg.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

// Builds one map line and its 50-field record in a temporary database, clicks the line through the
// view, and times how long the pane takes to fill. FillStore writes the table, PaneHost hands the
// view the pane to fill, and the benchmark links document, data set, engine and view before the
// first click. After the click loop it times the record read alone, against the same open engine.
constexpr int kRows = 100000;
constexpr int kFields = 50;
constexpr int kPickedId = 73421;

QApplication& App()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "bench_entity_info";
    static char* argv[] = {name, nullptr};
    // The final 0 keeps a platform already set in the environment. This has to precede the
    // QApplication, which reads it when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

class PaneHost : public IMXViewHost
{
public:
    explicit PaneHost(CXTPEntityInfoDlg& pane) : m_pane(pane) {}
    IMXEntityInfoPane* EntityInfoPane(bool) override { return &m_pane; }

private:
    CXTPEntityInfoDlg& m_pane;
};

// Table "Road": ID and 49 more fields of the four types, kRows rows made by one
// statement of the store's own SQL.
void FillStore(CMXDBEngine& engine)
{
    MXStringArray names{"ID"};
    MXStringArray types{"long"};
    static const char* const kTypes[] = {"string", "long", "short", "double"};
    // Parallel to kTypes: both are indexed by f % 4, so F1 is a long and the first string is F4.
    static const char* const kValues[] = {"'도로 ' || i", "i % 1000", "i % 100", "i * 0.5"};
    std::string select = "i";
    for (int f = 1; f < kFields; ++f) {
        names.push_back("F" + std::to_string(f));
        types.push_back(kTypes[f % 4]);
        select += std::string(", ") + kValues[f % 4];
    }
    engine.CreateTable("Road", names, types);
    // The recursion stops once i reaches kRows, so the IDs run from 1 to kRows without gaps.
    engine.ExecuteSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(kRows) + ") INSERT INTO \"Road\" SELECT " + select + " FROM n");
}

void BM_ClickToFilledPane(benchmark::State& state)
{
    App();
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/attr.mdb").toStdString();
    CMXOdbcStore::CreateEmptyStore(path);
    CKartoviaDoc doc;
    auto* dataSet = new CMXVectorEngine;
    auto* group = new CMXUserLayer;
    group->SetName("Road");
    dataSet->AddUserLayer(group);
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group->m_nLayerId;
    layer->SetName("center");
    dataSet->AddSystemLayer(layer);
    auto* line = new CMXLine;
    line->m_nLayerId = layer->m_nLayerId;
    line->AddVertex(0, 50, 0);
    line->AddVertex(200, 50, 0);
    line->UpdateMBR();
    dataSet->AddEntity(line);
    line->m_nId = kPickedId;
    doc.GetMapFileSet().Add(dataSet);
    // The window has the same 200 by 100 size as the view, so pixel (100, 50) falls on the middle
    // of the line at y = 50.
    dataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);

    auto engine = std::make_unique<CMXDBEngine>();
    engine->m_nKind = MX_DBKIND_ACCESS;
    engine->m_nDataSetId = dataSet->m_nDataSetId;
    engine->Open(path, MX_DRIVER_ACCESS, false);
    FillStore(*engine);
    doc.GetDBEngines().Add(engine.get());

    CXTPEntityInfoDlg pane;
    PaneHost host(pane);
    CKartoviaView view(&doc, &host);
    view.resize(200, 100);
    view.OnCommand(MX_ID_ENTITY_INFO);
    for (auto _ : state) {
        view.OnLButtonDown({}, QPoint(100, 50), Qt::LeftButton);
        if (pane.AttributeList().topLevelItemCount() != kFields)
            state.SkipWithError("the pane was not filled");
    }
    // Runs outside the benchmark's own timing; the counter is the mean of ten reads.
    constexpr int kRounds = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        benchmark::DoNotOptimize(MXReadEntityAttributes(*engine, "Road", kPickedId));
    const auto end = std::chrono::steady_clock::now();
    state.counters["attribute_ms"] = std::chrono::duration<double, std::milli>(end - start).count() / kRounds;
    doc.GetSelect().Reset();
    engine->Close();
    doc.GetDBEngines().RemoveByDataSetId(dataSet->m_nDataSetId);
}

} // namespace

// A fixed iteration count spares the library's trial runs, each of which would fill the table
// again.
BENCHMARK(BM_ClickToFilledPane)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
