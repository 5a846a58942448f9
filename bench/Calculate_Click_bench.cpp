// What a person waits for after pressing CALCULATE: the main window (Qt,
// offscreen) with a network of about 1000 pipes loaded from its file, the
// button pressed, and the clock stopped when the results log window is shown
// and painted. Each round loads the file again, so every press is the first
// calculation of a network as drawn; questions are answered Yes.
//
// The start animation sleeps on purpose between its frames; that sleep is
// reported as the counter deliberate_ms and taken off the wall time in
// beyond_ms. cpu_ms is the main thread's CPU time from the press to the
// shown log, which a loaded machine disturbs least; plays counts the plays of
// the drawing onto the screen image in that time.

#include "app/NetworkForm.h"
#include "app/Program_Folder.h"
#include "app/Results_Log_Form.h"
#include "bench/Answering_Dialogs.h"
#include "bench/Bench_Main.h"
#include "network/Network_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "tests/network/Benchmark_Networks.h"
#include "tests/network/Gas_Grid_Network.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

using namespace tessaran;

namespace {

using bench::AnsweringDialogs;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// range(0) pipes, range(1) 0 for the liquid grid, 1 for the irregular
// network, 2 for the gas grid (its engine questions answered Yes).
void BM_CalculateClickToResultsLog(benchmark::State &state)
{
    QTemporaryDir folder;
    SetProgramFolder(TESSARAN_SOURCE_DIR "/data");
    SetUserDataFolder(folder.path().toStdString());

    const std::string file = folder.filePath("bench.trz").toStdString();
    {
        const int pipes = static_cast<int>(state.range(0));
        std::unique_ptr<TNetwork> network;
        if (state.range(1) == 0)
            network = test::GridNetwork(pipes, 7, &SilentUserInterface());
        else if (state.range(1) == 1)
            network = test::IrregularNetwork(pipes, 11, &SilentUserInterface());
        else
            network = test::GasGridNetwork({.Pipes = pipes}, &SilentUserInterface());
        // The generators place tanks left of the origin; a file keeps its
        // nodes on the drawing sheet.
        for (int id = network->GetNextNodeId(0); id > 0; id = network->GetNextNodeId(id)) {
            network->GetNode(id).x += 1000;
            network->GetNode(id).y += 1000;
        }
        network->SaveToFile(file);
    }

    AnsweringDialogs dialogs;
    TDialogService *previous = InstallDialogs(&dialogs);
    {
        TNetworkForm form;
        form.show();
        form.setGeometry(0, 0, 1366, 768);
        QApplication::processEvents();

        using Clock = std::chrono::steady_clock;
        Clock::time_point shown;
        double cpuShown = 0;
        std::size_t logLines = 0;
        int playsShown = 0;
        bool solved = false;
        form.ResultsLogForm->ModalRunner = [&](TResultsLogForm &log) {
            // Shown and painted, as the modal loop would before the user
            // can read it.
            log.show();
            QApplication::processEvents();
            shown = Clock::now();
            cpuShown = threadCpuSeconds();
            playsShown = form.NetworkImagePlays;
            logLines = static_cast<std::size_t>(log.MemoLog->blockCount());
            solved = log.BitBtnViewDrawing->isVisibleTo(&log);
            log.BitBtnViewDrawing->click();
        };

        double cpuTotal = 0, deliberateTotal = 0, beyondTotal = 0;
        int boxes = 0, plays = 0;
        for (auto _ : state) {
            form.LoadFileName(file);
            QApplication::processEvents();
            const int boxesBefore = dialogs.Boxes;
            const double deliberate =
                10 * TNetworkForm::CalculationAnimationDelay(form.CurrentNetwork->NodeLinksCount) / 1000.0;

            const Clock::time_point pressed = Clock::now();
            const double cpuPressed = threadCpuSeconds();
            const int playsPressed = form.NetworkImagePlays;
            form.BitBtnCalculate->click();
            const double wall = std::chrono::duration<double>(shown - pressed).count();
            state.SetIterationTime(wall);

            cpuTotal += cpuShown - cpuPressed;
            deliberateTotal += deliberate;
            beyondTotal += wall - deliberate;
            boxes = dialogs.Boxes - boxesBefore;
            plays = playsShown - playsPressed;
            if (!solved) {
                state.SkipWithError("not solved");
                break;
            }
        }
        const double rounds = static_cast<double>(state.iterations());
        state.counters["cpu_ms"] = 1000 * cpuTotal / rounds;
        state.counters["deliberate_ms"] = 1000 * deliberateTotal / rounds;
        state.counters["beyond_ms"] = 1000 * beyondTotal / rounds;
        state.counters["boxes"] = boxes;
        state.counters["plays"] = plays;
        state.counters["log_lines"] = static_cast<double>(logLines);
        state.counters["pipes"] = form.CurrentNetwork->GetPipeCount();
    }
    InstallDialogs(previous);
}

BENCHMARK(BM_CalculateClickToResultsLog)
    ->Args({1000, 0})
    ->Args({950, 1})
    ->Args({990, 2})
    ->Args({100, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // No display is needed: the window is drawn offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
