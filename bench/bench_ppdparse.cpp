// Parsing the same PPD files with VYRPPD (as the plug-ins parse) and with libcups' ppdOpenFile,
// in one run: the sample PPD and a few large real files of the annotated corpus, in which every
// top-level UI block is declared to our parser. Reports bytes per second and, at the end, our
// time over libcups' for each file.
//
// Each benchmark runs several times (5 unless --benchmark_repetitions says otherwise) and the
// ratios are taken of the medians, so that a burst of other work on the machine during one run
// does not decide the figure.
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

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

// Console output as usual; at the end, for every file, the median time of VYRPPD over the
// median time of ppdOpenFile (the single run's times when there is one run).
class MedianRatioReporter : public benchmark::ConsoleReporter {
public:
    MedianRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                mTimes[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                mTimes[name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\ntime of VYRPPD / time of ppdOpenFile, medians (below 0.5 meets the target "
                    "of twice as fast):\n");
        for (const auto& [name, time] : mTimes) {
            static const std::string kOurs = "VYRPPD/";
            if (name.compare(0, kOurs.size(), kOurs) != 0)
                continue;
            const std::string file = name.substr(kOurs.size());
            auto partner = mTimes.find("ppdOpenFile/" + file);
            if (partner == mTimes.end() || partner->second <= 0)
                continue;
            std::printf("  %-40s %6.3f\n", file.c_str(), time / partner->second);
        }
    }

private:
    std::map<std::string, double> mTimes;
};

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
    // Five repetitions unless the command line asks for another number.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    bool given = false;
    for (int n = 1; n < argc; ++n)
        given = given || std::string(argv[n]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given) {
        args.push_back(repetitions.data());
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
