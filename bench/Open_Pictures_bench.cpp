// What a network file with pictures costs to open in the main window
// (offscreen): the wall time from the open to the drawn window, and the peak
// memory of the process that opened it. Each open runs in a child process of
// its own, so that its peak is its own; the counter rss_mb is that peak, and
// over_empty_mb the peak less that of the same window opening a file without
// pictures. A picture beyond the limits is left out unread and costs what
// none does.
//
// The pictures are run-length bitmaps of a few bytes that decode into the
// declared size, and JPEG logos and sheets whose headers declare their size.

#include "app/NetworkForm.h"
#include "app/Program_Folder.h"
#include "bench/Bench_Main.h"
#include "network/Network_Class.h"
#include "platform/Jpeg_Image.h"
#include "platform/Stream.h"
#include "platform/qt/Dialog_Service.h"
#include "tests/network/Network_Fixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessaran;

namespace {

class SilentDialogs : public TDialogService {
public:
    TDialogButton ShowMessageBox(const TMessageBoxRequest &) override { return DialogOk; }
    std::optional<QString> OpenFileName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> SaveFileName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> OpenPictureName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> SavePictureName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QColor> ChooseColour(const QColor &, QWidget *) override { return std::nullopt; }
    bool OpenWithDesktop(const QString &) override { return false; }
};

void putInt32(std::vector<std::uint8_t> &bytes, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

// A run-length BMP of the given size whose data ends at once.
std::vector<std::uint8_t> runLengthBmp(std::int32_t width, std::int32_t height)
{
    std::vector<std::uint8_t> bmp = {'B', 'M'};
    putInt32(bmp, 14 + 40 + 4 + 2);
    putInt32(bmp, 0);
    putInt32(bmp, 14 + 40 + 4);
    putInt32(bmp, 40);
    putInt32(bmp, width);
    putInt32(bmp, height);
    bmp.insert(bmp.end(), {1, 0, 8, 0});
    putInt32(bmp, 1); // run-length, 8 bits
    for (int i = 0; i < 3; ++i)
        putInt32(bmp, 0);
    putInt32(bmp, 1); // one colour
    putInt32(bmp, 0);
    putInt32(bmp, 0); // the colour
    bmp.insert(bmp.end(), {0, 1}); // end of bitmap
    return bmp;
}

// A small JPEG whose frame header declares width x height.
std::vector<std::uint8_t> jpegDeclaring(int width, int height)
{
    TBitmap small(8, 8);
    small.Fill(0x808080);
    std::vector<std::uint8_t> jpeg = EncodeJpeg(small, 90, false);
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    return jpeg;
}

// A network of `pumps` pumped pipes in a row (one plain pipe when 0), each
// pump with the digitiser's sheet of 932 x 569 and the tallest logo the
// logo import takes, 1000 x 4000, and `pictures` background pictures of
// width x height, each with an adjusted copy of the same size, all drawn.
std::vector<std::uint8_t> networkFile(int width, int height, int pictures, int pumps)
{
    auto n = std::make_unique<TNetwork>();
    n->UserInterface = &SilentUserInterface();
    int previous = test::AddJoint(*n, 1000, 1000, Tank);
    for (int i = 1; i <= std::max(pumps, 1); ++i) {
        const int next = test::AddJoint(*n, 1000 + 15 * i, 1000 + 10 * (i % 2),
                                        i == std::max(pumps, 1) ? EndPressure : Joint);
        TPipe &pipe = n->GetPipe(test::AddPipeBetween(*n, previous, next));
        if (i <= pumps) {
            pipe.PumpCount = 1;
            pipe.Pump.AddPumpCurvePointFlowm3s(0.0, 40, 0, 1, 998);
            pipe.Pump.AddPumpCurvePointFlowm3s(0.01, 35, 60, 2, 998);
            pipe.Pump.AddPumpCurvePointFlowm3s(0.02, 25, 70, 3, 998);
            pipe.Pump.ImportedPumpSheet.SaveImportedBitmap = true;
            pipe.Pump.ImportedPumpSheet.PumpSheetBitmap.LoadFromBytesDeferred(jpegDeclaring(932, 569));
            pipe.Pump.ImportedLogoLoaded = true;
            pipe.Pump.ImportedLogoBitmap.LoadFromBytesDeferred(jpegDeclaring(1000, 4000));
        }
        previous = next;
    }
    TMemoryStream saved;
    n->Save(saved);
    // The background pictures close the file: their count, then each pair.
    std::vector<std::uint8_t> bytes(saved.Bytes().begin(), saved.Bytes().end() - 4);
    putInt32(bytes, pictures);
    const std::vector<std::uint8_t> picture = runLengthBmp(width, height);
    for (int i = 0; i < pictures; ++i) {
        for (int copy = 0; copy < 2; ++copy) {
            putInt32(bytes, static_cast<std::int32_t>(picture.size()));
            bytes.insert(bytes.end(), picture.begin(), picture.end());
        }
        for (const std::int32_t field : {1000 + 100 * i, 1000 + 50 * i, width, height, 1, 100}) // above the grid
            putInt32(bytes, field);
        bytes.insert(bytes.end(), {0, 0});
    }
    return bytes;
}

struct TOpened {
    double Seconds = 0;
    double PeakMegabytes = 0;
};

// Opens the file in a main window of a child process; its wall time and peak.
TOpened openInChild(const std::string &file)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        int argc = 1;
        char name[] = "Open_Pictures_bench";
        char *argv[] = {name, nullptr};
        QApplication application(argc, argv);
        SilentDialogs dialogs;
        InstallDialogs(&dialogs);
        double seconds = 0;
        {
            TNetworkForm form;
            form.show();
            form.setGeometry(0, 0, 1366, 768);
            QApplication::processEvents();
            const auto start = std::chrono::steady_clock::now();
            form.LoadFileName(file);
            form.repaint();
            QApplication::processEvents();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        [[maybe_unused]] const auto written = ::write(channel[1], &seconds, sizeof seconds);
        ::_exit(0);
    }
    ::close(channel[1]);
    TOpened opened;
    [[maybe_unused]] const auto got = ::read(channel[0], &opened.Seconds, sizeof opened.Seconds);
    ::close(channel[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    opened.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return opened;
}

// range(2) background pictures of range(0) x range(1), each with its
// adjusted copy; range(3) pumps with a sheet and a logo each.
void BM_OpenNetworkWithPictures(benchmark::State &state)
{
    QTemporaryDir folder;
    SetProgramFolder(TESSARAN_SOURCE_DIR "/data");
    SetUserDataFolder(folder.path().toStdString());
    const std::string empty = folder.filePath("empty.trz").toStdString();
    const std::string file = folder.filePath("pictures.trz").toStdString();
    SaveFileAtomically(empty, networkFile(0, 0, 0, 0));
    SaveFileAtomically(file, networkFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                         static_cast<int>(state.range(2)), static_cast<int>(state.range(3))));
    const TOpened baseline = openInChild(empty);
    TOpened opened;
    for (auto _ : state) {
        opened = openInChild(file);
        state.SetIterationTime(opened.Seconds);
    }
    state.counters["rss_mb"] = opened.PeakMegabytes;
    state.counters["over_empty_mb"] = opened.PeakMegabytes - baseline.PeakMegabytes;
    state.counters["file_kb"] = static_cast<double>(ReadWholeFile(file).size()) / 1024.0;
}

BENCHMARK(BM_OpenNetworkWithPictures)
    ->Args({10000, 10000, 1, 0}) // beyond the limit per picture: left out
    ->Args({2000, 2000, 1, 0})   // the largest picture the import makes
    ->Args({2000, 2000, 10, 0})  // ten of them with their copies: all a file may decode, all drawn
    ->Args({0, 0, 0, 999})       // a pump on each of 999 pipes with a sheet and a logo, not shown
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // No display is needed: the window is drawn offscreen. The application
    // object is made in each child, never here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::RunBenchmarks(argc, argv);
}
