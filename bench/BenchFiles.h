// The files the PPD benchmarks read, and a reporter that prints the time ratios of paired runs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/cf/CoreFoundation.h"

namespace benchfiles {

struct File {
    std::string label; // short name for the benchmark
    std::string path;
    size_t size = 0;
};

inline size_t SizeOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<size_t>(in.tellg()) : 0;
}

// The sample PPD, then the largest annotated corpus file of each maker, the `count` largest of
// those that are not the same model under another maker's name.
inline std::vector<File> Files(size_t count = 4) {
    std::vector<File> files;
    const std::string sample = std::string(VYR_TESTDATA) + "/ppd/sample.ppd";
    files.push_back({"sample.ppd", sample, SizeOf(sample)});

    const std::string dir = VYR_PPD_ANNOTATED;
    std::ifstream list(dir + "/list.txt");
    std::map<std::string, File> largest; // by maker
    std::string line;
    while (std::getline(list, line)) {
        const std::string path = dir + "/files/" + line;
        const std::string maker = line.substr(0, line.find('/'));
        const size_t size = SizeOf(path);
        File& best = largest[maker];
        if (size > best.size)
            best = {line.substr(line.rfind('/') + 1), path, size};
    }
    std::vector<File> real;
    for (auto& [maker, file] : largest)
        real.push_back(file);
    std::sort(real.begin(), real.end(),
              [](const File& a, const File& b) { return a.size > b.size; });
    if (real.empty())
        std::fprintf(stderr, "no annotated corpus in %s: run `make bench` (it prepares one)\n",
                     dir.c_str());
    // Makers that sell one another's printers ship the same PPD under their own name prefix.
    std::vector<std::string> models;
    for (const File& file : real) {
        if (files.size() > count)
            break;
        const size_t dash = file.label.find_first_of("-_");
        const std::string model = dash == std::string::npos ? file.label : file.label.substr(dash);
        if (std::find(models.begin(), models.end(), model) != models.end())
            continue;
        models.push_back(model);
        files.push_back(file);
    }
    return files;
}

inline CFURLRef URLFor(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(nullptr,
                                                   reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), false);
}

// Console output as usual; at the end, for every benchmark "A/<file>" with a partner "B/<file>",
// the ratio of A's time to B's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(std::string numerator, std::string denominator, std::string title)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None),
          mNumerator(std::move(numerator)), mDenominator(std::move(denominator)),
          mTitle(std::move(title)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%s\n", mTitle.c_str());
        for (const auto& [name, time] : mTimes) {
            if (name.compare(0, mNumerator.size() + 1, mNumerator + "/") != 0)
                continue;
            const std::string file = name.substr(mNumerator.size() + 1);
            auto partner = mTimes.find(mDenominator + "/" + file);
            if (partner == mTimes.end() || partner->second <= 0)
                continue;
            std::printf("  %-40s %6.3f\n", file.c_str(), time / partner->second);
        }
    }

private:
    std::string mNumerator, mDenominator, mTitle;
    std::map<std::string, double> mTimes;
};

} // namespace benchfiles
