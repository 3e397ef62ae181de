// Parsing a PPD against rebuilding its model from the saved settings, as a panel does between
// the print dialog's calls: the flattened store (as the print ticket holds it) read back into a
// settings store and a model rebuilt from it. The same files as bench_ppdparse. Reports, at the
// end, the rebuild time over the parse time for each file.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchFiles.h"
#include "ppd/Settings.h"
#include "ppd/VYRPPD.h"
#include "ppd/tests/MemoryDataStream.h"

namespace {

void Parse(benchmark::State& state, const benchfiles::File& file) {
    CFURLRef url = benchfiles::URLFor(file.path);
    for (auto _ : state) {
        VYRPPD ppd(url, kParseAll, nullptr);
        benchmark::DoNotOptimize(ppd.GetControls());
    }
    CFRelease(url);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
}

void Rebuild(benchmark::State& state, const benchfiles::File& file) {
    CFURLRef url = benchfiles::URLFor(file.path);
    MemoryDataStream saved;
    {
        VYRPPD ppd(url, kParseAll, nullptr);
        Settings settings;
        if (!ppd.Save(settings) || settings.Save(&saved) != noErr) {
            state.SkipWithError("the model could not be saved");
            CFRelease(url);
            return;
        }
    }
    for (auto _ : state) {
        MemoryDataStream bytes(saved.Bytes().data(), saved.Bytes().size());
        Settings settings;
        if (settings.Read(&bytes, 0) != noErr) {
            state.SkipWithError("the saved store could not be read");
            break;
        }
        VYRPPD ppd(settings, url, nullptr);
        benchmark::DoNotOptimize(ppd.GetControls());
        if (!ppd.IsParsed()) {
            state.SkipWithError("the model was not rebuilt");
            break;
        }
    }
    CFRelease(url);
    state.counters["store_bytes"] = static_cast<double>(saved.Bytes().size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<benchfiles::File> files = benchfiles::Files();
    for (const benchfiles::File& file : files) {
        benchmark::RegisterBenchmark(("Rebuild/" + file.label).c_str(), Rebuild, file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Parse/" + file.label).c_str(), Parse, file)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchfiles::RatioReporter reporter("Rebuild", "Parse",
                                       "time of rebuilding / time of parsing (below 0.2 meets "
                                       "the target of five times as fast):");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
