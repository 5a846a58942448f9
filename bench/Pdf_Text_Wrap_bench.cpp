// The PDF document engine laying out Latin text, where every line is
// wrapped by the widths it is drawn at: report paragraphs, and the table of
// a customised report of a 300-pipe network with Latin names, each cell
// wrapped to its column. The document is written to the temporary folder.

#include "docexport/Pdf_Engine.h"
#include "platform/Codepage1252.h"
#include "platform/Font_Services.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tessaran;

namespace {

const char *const Sentences[] = {
    "The network calculation finds the steady flows, velocities and the pressure at every node from the length, "
    "diameter and roughness of each pipe. ",
    "Pump curves are fitted to the maker's data and valve losses follow their resistance coefficients. ",
    "When the calculation is done, the program checks that the pressure at every node stays above the vapour "
    "pressure of the liquid, and lists every warning in the report. ",
};

std::string BenchFile(const char *name)
{
    return (std::filesystem::temp_directory_path() / (std::string("tessaran_bench_") + name + "_" +
                                                      std::to_string(::getpid())))
        .string();
}

void Prepare(TdeCustomPDFEngine &engine, const std::string &path)
{
    engine.Preferences().SetShowSetupDialog(false);
    engine.Preferences().SetOpenAfterCreate(false);
    engine.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfSubset;
    engine.SetMeasurementUnit(TdeUnitType::muPixels);
    engine.SetFileName(path);
    engine.Font().Name = "Arial";
    engine.Font().Size = 10;
}

// 200 paragraphs of three to five sentences.
void LatinParagraphs(benchmark::State &state)
{
    const std::string path = BenchFile("paragraphs");
    for (auto _ : state) {
        TdeCustomPDFEngine engine;
        Prepare(engine, path);
        engine.BeginDoc();
        for (int p = 0; p < 200; ++p) {
            std::string text;
            for (int s = 0; s < 3 + p % 3; ++s)
                text += Sentences[(p + s) % 3];
            engine.BeginPara();
            engine.TextOut(Utf8ToUtf16(text));
            engine.EndPara();
        }
        engine.EndDoc();
    }
    std::filesystem::remove(path + ".pdf");
}
BENCHMARK(LatinParagraphs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A row a pipe: its name, the nodes it joins, its size and its results, in
// columns narrow enough that the longer names wrap.
void LatinTable300Rows(benchmark::State &state)
{
    const std::string path = BenchFile("table");
    const char *const streets[] = {"Main Street feeder", "Harbour Road riser", "North Industrial Estate loop",
                                   "Station Avenue", "Old Mill Lane cross-connection"};
    for (auto _ : state) {
        TdeCustomPDFEngine engine;
        Prepare(engine, path);
        engine.BeginDoc();
        TdeTableSettings table;
        table.SetColumnWidth(110);
        table.SetRowHeight(18);
        table.SetInternalMargin(TdeRect{4, 2, 4, 2});
        engine.SetTableSettings(table);
        engine.BeginTable(0, 0, 6);
        for (int row = 0; row < 300; ++row) {
            engine.NewRow();
            const std::string name = "P-" + std::to_string(101 + row) + " " + streets[row % 5];
            engine.TextOut(0, Utf8ToUtf16(name));
            engine.TextOut(1, Utf8ToUtf16("J-" + std::to_string(row + 1) + " Junction " + streets[(row + 2) % 5]));
            engine.TextOut(2, Utf8ToUtf16("J-" + std::to_string(row + 2)));
            engine.TextOut(3, Utf8ToUtf16(std::to_string(150 + row % 7 * 25) + " mm ductile iron"));
            engine.TextOut(4, Utf8ToUtf16(std::to_string(12.5 + row * 0.37).substr(0, 6) + " m3/h"));
            engine.TextOut(5, Utf8ToUtf16(std::to_string(3.2 + row * 0.011).substr(0, 5) + " bar g"));
        }
        engine.EndTable();
        engine.EndDoc();
    }
    std::filesystem::remove(path + ".pdf");
}
BENCHMARK(LatinTable300Rows)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// For comparison: 60 paragraphs of Chinese and of Thai with punctuation,
// whose lines are shaped and fall back to faces of their own.
void ChineseAndThaiParagraphs(benchmark::State &state)
{
    const std::string path = BenchFile("scripts");
    const char *const texts[] = {
        "管网计算程序根据每条管道的长度、直径和粗糙度，求出稳态流量、流速和各节点的压力。泵站的扬程曲线由制造商提供的"
        "数据拟合而成，阀门的局部损失按照阻力系数计算。",
        "โปรแกรมคำนวณโครงข่ายท่อจะหาอัตราการไหล ความเร็วและความดันที่แต่ละจุดต่อ (จากความยาว, เส้นผ่านศูนย์กลาง) "
        "เส้นโค้งของปั๊มได้มาจากข้อมูลของผู้ผลิต และการสูญเสียที่วาล์วคำนวณจากค่าสัมประสิทธิ์ความต้านทาน",
    };
    // The shaper's runs a paragraph costs, in its wrap and in all, and the
    // processor time of a document's wraps once its faces are read.
    std::uint64_t wrapRuns = 0;
    std::clock_t laterWrapsCpu = 0;
    const std::uint64_t before = ShaperRuns();
    for (auto _ : state) {
        TdeCustomPDFEngine engine;
        Prepare(engine, path);
        engine.BeginDoc();
        for (int p = 0; p < 60; ++p) {
            engine.BeginPara();
            const std::uint64_t wrapStart = ShaperRuns();
            const std::clock_t wrapClock = std::clock();
            engine.TextOut(Utf8ToUtf16(texts[p % 2]));
            // The first paragraph of each script reads its faces' files.
            if (p >= 2)
                laterWrapsCpu += std::clock() - wrapClock;
            wrapRuns += ShaperRuns() - wrapStart;
            engine.EndPara();
        }
        engine.EndDoc();
    }
    const double paragraphs = static_cast<double>(state.iterations()) * 60;
    state.counters["wrap_shapings_per_paragraph"] = static_cast<double>(wrapRuns) / paragraphs;
    state.counters["later_wraps_cpu_ms"] = 1000.0 * static_cast<double>(laterWrapsCpu) / CLOCKS_PER_SEC /
                                           static_cast<double>(state.iterations());
    state.counters["shapings_per_paragraph"] = static_cast<double>(ShaperRuns() - before) / paragraphs;
    std::filesystem::remove(path + ".pdf");
}
BENCHMARK(ChineseAndThaiParagraphs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
