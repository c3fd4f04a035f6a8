// Printing a map sheet of 100,000 entities to a PDF file at 1:5,000 on A1 paper: 40,000
// lines, 40,000 polygons with a hole each, 10,000 texts and 10,000 placed symbols over
// 2,500 x 3,500 map units (500 x 700 mm on the paper). One iteration is one print job as
// the view runs it: the page laid out on the printer from the stored settings, the page
// drawn through the job's own renderer and the PDF file written and closed.
//
// Reports print_ms (wall time of the job), pdf_mb (size of the file written) and
// scale (the denominator the layout printed at, to show that it is 1:5,000).
#include "BenchSheet.h"
#include "Platform/Profile.h"
#include "Utility/ui/MXPrintDlg.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using namespace bench;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_print";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

constexpr SheetSize kPrintSheet{2500, 3500, 40000, 40000, 10000, 10000};

void BM_PrintA1At5000(benchmark::State& state)
{
    App();
    QTemporaryDir dir;
    MXProfile::SetStoragePath((dir.path() + "/profile.ini").toStdString());
    MXProfile::WriteProfileInt("PrintConfiguration", "Scale", 5000);
    CKartoviaDoc doc;
    std::unique_ptr<Sheet> sheet = MakeSheet(kPrintSheet);
    CMXVectorEngine* dataSet = sheet->pOwned.release();
    doc.GetMapFileSet().Add(dataSet);
    dataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, kPrintSheet.dWorldW, kPrintSheet.dWorldH);
    CKartoviaView view(&doc);
    view.resize(1600, 1000);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.path() + "/sheet.pdf";
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A1));
    printer.setPageOrientation(QPageLayout::Portrait);

    double dBestMs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view.m_printInfo = view.LayoutForPrinter(printer);
        const bool ok = view.OnPrint(printer, view.m_printInfo);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("the PDF file could not be written");
            break;
        }
        dBestMs = dBestMs == 0.0 ? ms : std::min(dBestMs, ms);
    }
    state.counters["print_ms"] = dBestMs;
    state.counters["pdf_mb"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["scale"] = view.m_nPrintScale;
    MXProfile::SetStoragePath((dir.path() + "/closed.ini").toStdString());
}
BENCHMARK(BM_PrintA1At5000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
