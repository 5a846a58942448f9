#pragma once
// The benchmarks' own entry, for those whose main must first do set-up of
// its own (a child process to measure, an application object).

#include <benchmark/benchmark.h>

namespace tessaran::bench {

// Reads the benchmark options, runs the benchmarks chosen and reports them;
// 1 for an option it does not know.
inline int RunBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tessaran::bench
