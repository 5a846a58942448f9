// What ten background pictures of 2000 x 2000 (the most the import makes,
// each with its adjusted copy) cost the main window (offscreen) on a network
// of 100 pipes:
// - BM_CalculateStart: CALCULATE pressed until the results log is shown,
//   less the animation's deliberate pauses (beyond_ms), and the peak memory
//   in that time above the memory held at the press (peak_over_press_mb);
//   without the pictures (0) and with them (1).
// - BM_Redraw: one redraw of the window (RefreshScreen), and one step of
//   zoom in and back out.

#include "app/NetworkForm.h"
#include "app/Program_Folder.h"
#include "app/Results_Log_Form.h"
#include "bench/Answering_Dialogs.h"
#include "bench/Bench_Main.h"
#include "network/Network_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "tests/network/Benchmark_Networks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using namespace tessaran;

namespace {

using bench::AnsweringDialogs;

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

// Starts the peak over again from the memory held now.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A network of 100 pipes, saved to a file.
std::string networkFile(const QTemporaryDir &folder)
{
    std::unique_ptr<TNetwork> network = test::GridNetwork(100, 7, &SilentUserInterface());
    for (int id = network->GetNextNodeId(0); id > 0; id = network->GetNextNodeId(id)) {
        network->GetNode(id).x += 1000;
        network->GetNode(id).y += 1000;
    }
    const std::string file = folder.filePath("pipes.trz").toStdString();
    network->SaveToFile(file);
    return file;
}

// Ten pictures of 2000 x 2000 as the import makes them, on three layers.
// (A file holding them as the program saves them, 240 MB, is beyond what a
// network file may be, so they are put into the opened network.)
void addPictures(TNetwork &network)
{
    for (int i = 1; i <= TNetwork::MaxBackgroundImages; ++i) {
        TBitmap picture(2000, 2000);
        for (int y = 0; y < picture.Height(); ++y) {
            std::uint8_t *row = picture.ScanLine(y);
            for (int x = 0; x < picture.BytesPerLine(); ++x)
                row[x] = static_cast<std::uint8_t>((x * 7 + y * 3 + i * 11) & 0xFF);
        }
        TBackgroundImage &image = network.BackgroundImages[static_cast<std::size_t>(i)];
        image.Bitmap = std::make_unique<TBitmap>(picture);
        image.BitmapAdjusted = std::make_unique<TBitmap>(picture);
        image.ImageX = 500 + 300 * i;
        image.ImageY = 500 + 200 * i;
        image.ImageStretchWidth = image.ImageStretchHeight = 2000;
        image.DisplayLayer = 1 + i % 3;
        network.BackgroundImagesCount = i;
    }
}

struct TWindow {
    QTemporaryDir Folder;
    AnsweringDialogs Dialogs;
    TDialogService *Previous = nullptr;
    std::unique_ptr<TNetworkForm> Form;
    std::string File;

    TWindow()
    {
        SetProgramFolder(TESSARAN_SOURCE_DIR "/data");
        SetUserDataFolder(Folder.path().toStdString());
        Previous = InstallDialogs(&Dialogs);
        File = networkFile(Folder);
        Form = std::make_unique<TNetworkForm>();
        Form->show();
        Form->setGeometry(0, 0, 1366, 768);
        QApplication::processEvents();
    }
    ~TWindow()
    {
        Form.reset();
        InstallDialogs(Previous);
    }
};

void BM_CalculateStart(benchmark::State &state)
{
    TWindow window;
    TNetworkForm &form = *window.Form;
    using Clock = std::chrono::steady_clock;
    Clock::time_point shown;
    bool solved = false;
    double peak = 0;
    form.ResultsLogForm->ModalRunner = [&](TResultsLogForm &log) {
        shown = Clock::now();
        peak = statusMegabytes("VmHWM");
        solved = log.BitBtnViewDrawing->isVisibleTo(&log);
        log.BitBtnViewDrawing->click();
    };
    double beyond = 0, overPress = 0;
    for (auto _ : state) {
        form.LoadFileName(window.File);
        if (state.range(0) != 0)
            addPictures(*form.CurrentNetwork);
        form.RefreshScreen(true);
        QApplication::processEvents();
        const double deliberate =
            10 * TNetworkForm::CalculationAnimationDelay(form.CurrentNetwork->NodeLinksCount) / 1000.0;
        const double held = statusMegabytes("VmRSS");
        resetPeakMemory();
        const Clock::time_point pressed = Clock::now();
        form.BitBtnCalculate->click();
        const double wall = std::chrono::duration<double>(shown - pressed).count();
        state.SetIterationTime(wall);
        beyond += wall - deliberate;
        overPress += peak - held;
        if (!solved) {
            state.SkipWithError("not solved");
            break;
        }
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["beyond_ms"] = 1000 * beyond / rounds;
    state.counters["peak_over_press_mb"] = overPress / rounds;
}

void BM_Redraw(benchmark::State &state)
{
    TWindow window;
    TNetworkForm &form = *window.Form;
    form.LoadFileName(window.File);
    addPictures(*form.CurrentNetwork);
    form.RefreshScreen(true);
    QApplication::processEvents();
    const bool zoom = state.range(0) != 0;
    for (auto _ : state) {
        if (zoom) {
            form.ToolButtonZoomInClick();
            form.ToolButtonZoomOutClick();
        } else {
            form.RefreshScreen(true);
        }
    }
    state.counters["pictures"] = form.CurrentNetwork->BackgroundImagesCount;
}

BENCHMARK(BM_CalculateStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Redraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
