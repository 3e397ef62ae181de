// Parsing the same PPD files with VYRPPD (as the plug-ins parse) and with libcups' ppdOpenFile,
// in one run: the sample PPD and a few large real files of the annotated corpus, in which every
// top-level UI block is declared to our parser. Reports bytes per second and, at the end, our
// time over libcups' for each file.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchFiles.h"
#include "ppd/VYRPPD.h"

// The PPD functions of libcups are deprecated as a whole; they are the reference here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

void ParseVYRPPD(benchmark::State& state, const benchfiles::File& file) {
    CFURLRef url = benchfiles::URLFor(file.path);
    for (auto _ : state) {
        VYRPPD ppd(url, kParseAll, nullptr);
        benchmark::DoNotOptimize(ppd.GetControls());
        if (!ppd.IsParsed()) {
            state.SkipWithError("VYRPPD did not parse the file");
            break;
        }
    }
    CFRelease(url);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
}

void ParseLibcups(benchmark::State& state, const benchfiles::File& file) {
    for (auto _ : state) {
        ppd_file_t* ppd = ppdOpenFile(file.path.c_str());
        if (ppd == nullptr) {
            state.SkipWithError("ppdOpenFile refused the file");
            break;
        }
        benchmark::DoNotOptimize(ppd->num_groups);
        ppdClose(ppd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
}

} // namespace

#pragma GCC diagnostic pop

int main(int argc, char** argv) {
    const std::vector<benchfiles::File> files = benchfiles::Files();
    for (const benchfiles::File& file : files) {
        benchmark::RegisterBenchmark(("VYRPPD/" + file.label).c_str(), ParseVYRPPD, file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ppdOpenFile/" + file.label).c_str(), ParseLibcups, file)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchfiles::RatioReporter reporter("VYRPPD", "ppdOpenFile",
                                       "time of VYRPPD / time of ppdOpenFile (below 0.5 meets "
                                       "the target of twice as fast):");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
