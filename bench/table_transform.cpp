// The coordinate table dialog: converting a 100,000-row point table (Bessel TM to GRS80
// TM, 1/5,000 model) from the click on "변환" until the output list is filled, in ms.
// Beside it, the same 100,000 points through the library alone, the floor; DialogBesideLibrary
// runs both in turn and reports the rows per second of each and dialog_over_library.
#include "Control/MXFileDialog.h"
#include "Coordal/ITransformation.h"
#include "Dialog/MXTableTransformDlg.h"
#include "Platform/Profile.h"
#include "Utility/MXTransformationClient.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

// Shared by the table file and the library loops. At 400 points to a row of the grid this makes
// 250 rows: X runs from 150000.125 to 249750.125 and Y from 400000.5 to 599200.5.
constexpr int kRows = 100000;

// The argument count and array are static because QApplication keeps references to them for as
// long as it lives.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_table_transform";
    static char* argv[] = {name, nullptr};
    // Has to come before the QApplication is constructed, which is when the platform is chosen.
    // The final 0 leaves a value already set in the environment in force.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Kept to the end of the process: destroyed among the exit handlers it would outlive
    // the input devices it owns, and the program would crash after its figures.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Used by both the dialog's handler and the direct library calls, so the two convert with the same
// parameters. The two scales are not set here and stay as the caller's struct holds them.
void FillBesselToGrs80(MXCoordalDialogValues& v)
{
    v.nInEllipsoidType = MX_ELLIPSOID_BESSEL;
    v.nOutEllipsoidType = MX_ELLIPSOID_GRS80;
    v.nInCoordType = v.nOutCoordType = MX_COORD_TM;
    v.dInOriginLongitude = v.dOutOriginLongitude = 127;
    v.dInOriginLatitude = v.dOutOriginLatitude = 38;
    v.dInAddX = v.dOutAddX = 200000;
    v.dInAddY = v.dOutAddY = 500000;
    v.dDeltaX = -145.907;
    v.dDeltaY = 505.034;
    v.dDeltaZ = 685.756;
    v.dOmegaX = -1.162;
    v.dOmegaY = 2.347;
    v.dOmegaZ = 1.592;
    v.dScaleCorrect = 1.000006342;
    v.nModelScaleType = MX_MODEL_5000;
}

// Takes the place of the parameter dialog, so a conversion gets its values without waiting for
// input.
int ScriptedDialog(MXCoordalDialogValues* v)
{
    FillBesselToGrs80(*v);
    return 1;
}

// A profile of its own, with the library registered from the file this program loaded.
QTemporaryDir& Setup()
{
    static QTemporaryDir dir;
    static bool done = false;
    // Two benchmarks call this; the table is written and the library registered on the first call
    // only.
    if (!done) {
        done = true;
        // Set ahead of the steps below, so that anything they store through the profile goes to
        // the temporary folder.
        MXProfile::SetStoragePath((dir.path() + "/profile.ini").toStdString());
        Dl_info info{};
        // Looks up the loaded module that holds the factory function; its file name is what gets
        // registered, so no library path has to be configured.
        dladdr(reinterpret_cast<void*>(&CoordalCreateInstance), &info);
        CMXTransformationClient::RegisterServer(info.dli_fname);
        CMXTransformationClient::SetParameterDialogHandler(&ScriptedDialog);
        // Each row brings its own leading line break, so the file ends without one. Row 401 reads
        // P401, 150250.125, 400800.5; the fractions .125 and .5 are exact in binary, so the text
        // gives the same numbers as the library loops compute.
        std::string table = "## Kartovia Transformation Table ##\r\n측점명\tX(East)\tY(North)";
        for (int i = 0; i < kRows; ++i)
            table += "\r\nP" + std::to_string(i) + "\t" + std::to_string(150000 + (i % 400) * 250) + ".125\t" +
                     std::to_string(400000 + (i / 400) * 800) + ".5";
        QFile file(dir.path() + "/points.tbl");
        file.open(QIODevice::WriteOnly);
        file.write(table.data(), static_cast<qint64>(table.size()));
    }
    return dir;
}

// The application must exist before the dialog, which is a widget. Reading the table happens
// before the loop and is not timed.
void ConvertTable(benchmark::State& state)
{
    App();
    QTemporaryDir& dir = Setup();
    CMXTableTransformDlg dialog;
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath((dir.path() + "/points.tbl").toStdString());
        dialog.OnSelectInput();
    }
    for (auto _ : state) {
        dialog.OnTransform();
        benchmark::DoNotOptimize(dialog.RefusedCount());
    }
    state.counters["rows"] = static_cast<double>(dialog.OutputPoints().size());
}
BENCHMARK(ConvertTable)->Unit(benchmark::kMillisecond);

// Creates the transformation straight from the factory, so it needs neither the application nor
// the registration.
void LibraryAlone(benchmark::State& state)
{
    ITransformation* t = CoordalCreateInstance(CLSID_Transformation);
    MXCoordalDialogValues v;
    FillBesselToGrs80(v);
    t->SetParameter(v.nInEllipsoidType, v.nInCoordType, v.dInOriginLongitude, v.dInOriginLatitude, v.dInAddX, v.dInAddY,
                    v.dInScale, 0, v.nOutEllipsoidType, v.nOutCoordType, v.dOutOriginLongitude, v.dOutOriginLatitude,
                    v.dOutAddX, v.dOutAddY, v.dOutScale, 0, v.dDeltaX, v.dDeltaY, v.dDeltaZ, v.dOmegaX, v.dOmegaY,
                    v.dOmegaZ, v.dScaleCorrect, 0, 0, v.nModelScaleType);
    for (auto _ : state) {
        double x = 0, y = 0;
        // Computes the points of the table by the same formula, without parsing text or filling a
        // list.
        for (int i = 0; i < kRows; ++i)
            t->Transformation2D(150000 + (i % 400) * 250 + 0.125, 400000 + (i / 400) * 800 + 0.5, &x, &y);
        benchmark::DoNotOptimize(x);
    }
    t->Release();
}
BENCHMARK(LibraryAlone)->Unit(benchmark::kMillisecond);

// The benchmark's own time covers both halves together; the separate figures come from the clock
// readings added up below.
void DialogBesideLibrary(benchmark::State& state)
{
    App();
    QTemporaryDir& dir = Setup();
    CMXTableTransformDlg dialog;
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath((dir.path() + "/points.tbl").toStdString());
        dialog.OnSelectInput();
    }
    ITransformation* t = CoordalCreateInstance(CLSID_Transformation);
    MXCoordalDialogValues v;
    FillBesselToGrs80(v);
    t->SetParameter(v.nInEllipsoidType, v.nInCoordType, v.dInOriginLongitude, v.dInOriginLatitude, v.dInAddX, v.dInAddY,
                    v.dInScale, 0, v.nOutEllipsoidType, v.nOutCoordType, v.dOutOriginLongitude, v.dOutOriginLatitude,
                    v.dOutAddX, v.dOutAddY, v.dOutScale, 0, v.dDeltaX, v.dDeltaY, v.dDeltaZ, v.dOmegaX, v.dOmegaY,
                    v.dOmegaZ, v.dScaleCorrect, 0, 0, v.nModelScaleType);
    double dialogSeconds = 0, librarySeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        dialog.OnTransform();
        const auto middle = std::chrono::steady_clock::now();
        double x = 0, y = 0;
        // Runs right after the dialog in each iteration, so a change in the machine's load tends
        // to affect both halves.
        for (int i = 0; i < kRows; ++i)
            t->Transformation2D(150000 + (i % 400) * 250 + 0.125, 400000 + (i / 400) * 800 + 0.5, &x, &y);
        benchmark::DoNotOptimize(x);
        const auto end = std::chrono::steady_clock::now();
        dialogSeconds += std::chrono::duration<double>(middle - start).count();
        librarySeconds += std::chrono::duration<double>(end - middle).count();
    }
    t->Release();
    // Rows converted by each half over the whole run: 3 iterations of 100,000 make 300,000.
    const double rows = static_cast<double>(state.iterations()) * kRows;
    state.counters["rows"] = static_cast<double>(dialog.OutputPoints().size());
    state.counters["dialog_rows_per_s"] = rows / dialogSeconds;
    state.counters["library_rows_per_s"] = rows / librarySeconds;
    // A ratio of times, not of rates: 2.0 means the dialog took twice as long as the library
    // alone.
    state.counters["dialog_over_library"] = dialogSeconds / librarySeconds;
}
BENCHMARK(DialogBesideLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
