// Restoring a mixed-media setup from saved print settings, on the largest tickets the restore
// keeps and on larger ones it cuts. Each ticket is written once as an XML property list (as
// `pdehost --settings` reads saved settings), then:
//   Host/<ticket>     pdehost runs Quirepane on the mixed-media fixture PPD with those settings:
//                     restore, Sync, summary and report, as a user meets them;
//   Alone/<ticket>    pdehost with the same settings file on a printer Quirepane does not serve,
//                     so the panel stays empty: the peer, everything but the setup;
//   Parse/<ticket>    the settings file read into a property list, in this process;
//   Restore/<ticket>  the parsed dictionary restored into a controller, in this process.
// The host runs report the child's peak memory (peak_MB). At the end: each ticket's host and
// restore times over their peers', and the time of many entries then many covers over that of
// as many entries of one kind.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/cf/CFRef.h"
#include "platform/cf/CoreFoundation.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMPageData.h"
#include "plugins/quirepane/MMSettingsIO.h"
#include "ppd/VYRPPD.h"

extern char** environ;

namespace {

constexpr const char* kPresetsKey = "com.vanta.print.pde.Quirepane.MixedMediaKey";
constexpr const char* kPrefix = "SaveNum0";

// One saved entry: its keys after "SaveNum0.<k>." and their texts.
using EntryKeys = std::vector<std::pair<std::string, std::string>>;

struct Ticket {
    std::string label;
    std::string path; // the settings file
};

EntryKeys Blank(int i) {
    return {
        {"Type", "Blank"}, {"BlankPageNumber", std::to_string(i % 50 + 1)}, {"blankWhere", "1"}};
}

EntryKeys Cover(int) {
    return {{"Type", "Cover"}};
}

EntryKeys OnePage(int i) {
    return {{"Type", "PageRangeModel"},
            {"PageRangeArraySize", "1"},
            {"PageRangeStart.0", std::to_string(i % 50 + 1)},
            {"PageRangeEnd.0", "-5"}};
}

EntryKeys ManyPages(int count) {
    EntryKeys keys = {{"Type", "PageRangeModel"}, {"PageRangeArraySize", std::to_string(count)}};
    for (int j = 0; j < count; ++j) {
        keys.emplace_back("PageRangeStart." + std::to_string(j), std::to_string(j + 1));
        keys.emplace_back("PageRangeEnd." + std::to_string(j), "-5");
    }
    return keys;
}

void Append(std::vector<EntryKeys>& entries, int count, EntryKeys (*make)(int)) {
    for (int i = 0; i < count; ++i) {
        entries.push_back(make(i));
    }
}

std::string SettingsText(const std::vector<EntryKeys>& entries) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                       "<dict>\n<key>" +
                       std::string(kPresetsKey) + "</key>\n<dict>\n";
    auto item = [&text](const std::string& key, const std::string& value) {
        text +=
            "<key>" + std::string(kPrefix) + "." + key + "</key><string>" + value + "</string>\n";
    };
    item("NumDataModels", std::to_string(entries.size()));
    for (size_t k = 0; k < entries.size(); ++k) {
        for (const auto& [key, value] : entries[k]) {
            item(std::to_string(k) + "." + key, value);
        }
    }
    return text + "</dict>\n</dict>\n</plist>\n";
}

// `count` entries of one kind.
struct Part {
    int count;
    EntryKeys (*make)(int);
};

// Writes the settings file of the parts' entries, in order.
Ticket MakeTicket(const std::string& label, const std::vector<Part>& parts) {
    std::vector<EntryKeys> entries;
    for (const Part& part : parts) {
        Append(entries, part.count, part.make);
    }
    Ticket ticket{label, std::string(VYR_BENCH_DIR) + "/mmrestore-" + label + ".plist"};
    std::ofstream(ticket.path) << SettingsText(entries);
    return ticket;
}

EntryKeys MostPages(int) {
    return ManyPages(kMMMostSetupPages);
}

std::vector<Ticket> Tickets() {
    return {
        // Many entries, then many covers, beside as many entries of one kind: within the
        // bound, and as large as the restore once took (beyond it, cut to kMMMostEntries).
        MakeTicket("10000-blanks", {{10000, Blank}}),
        MakeTicket("5000-blanks-then-5000-covers", {{5000, Blank}, {5000, Cover}}),
        MakeTicket("60000-blanks", {{60000, Blank}}),
        MakeTicket("30000-blanks-then-30000-covers", {{30000, Blank}, {30000, Cover}}),
        // The largest setups kept: the most entries, each a page range of one page (as many
        // pages as all page ranges may hold); all those pages in one entry.
        MakeTicket("most-entries-one-page-each", {{kMMMostEntries, OnePage}}),
        MakeTicket("most-pages-in-one-entry", {{1, MostPages}}),
        // 100,000 entries of one page, which once restored whole.
        MakeTicket("100000-one-page-entries", {{100000, OnePage}}),
    };
}

// Runs pdehost over Quirepane with the settings on the PPD, its output thrown away: the wall
// time in seconds and the child's peak memory in MB; a negative time when it failed.
std::pair<double, double> RunHost(const std::string& ppd, const std::string& settings) {
    std::vector<std::string> args = {VYR_PDEHOST, "--ppd",
                                     ppd,         "--settings",
                                     settings,    std::string(VYR_BUNDLES) + "/Quirepane.plugin"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return {-1, 0};
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), double(usage.ru_maxrss) / 1024.0};
}

// Starts pdehost from a small process forked before this one grows: Linux carries the peak
// memory of the process that calls exec into the new program's, so a child started from here,
// after the tickets and parses, would report this process's peak instead of its own.
class Spawner {
public:
    Spawner() {
        int requests[2];
        int answers[2];
        if (pipe(requests) != 0 || pipe(answers) != 0) {
            return;
        }
        mPid = fork();
        if (mPid == 0) {
            close(requests[1]);
            close(answers[0]);
            Serve(requests[0], answers[1]);
            _exit(0);
        }
        close(requests[0]);
        close(answers[1]);
        mRequests = fdopen(requests[1], "w");
        mAnswers = answers[0];
    }
    ~Spawner() {
        if (mRequests != nullptr) {
            fclose(mRequests);
            waitpid(mPid, nullptr, 0);
        }
    }

    std::pair<double, double> Run(const std::string& ppd, const std::string& settings) {
        std::pair<double, double> answer{-1, 0};
        if (mRequests == nullptr) {
            return answer;
        }
        std::fprintf(mRequests, "%s\n%s\n", ppd.c_str(), settings.c_str());
        std::fflush(mRequests);
        if (read(mAnswers, &answer, sizeof answer) != ssize_t(sizeof answer)) {
            return {-1, 0};
        }
        return answer;
    }

private:
    static void Serve(int requests, int answers) {
        FILE* in = fdopen(requests, "r");
        char ppd[4096];
        char settings[4096];
        while (std::fgets(ppd, sizeof ppd, in) != nullptr &&
               std::fgets(settings, sizeof settings, in) != nullptr) {
            ppd[strcspn(ppd, "\n")] = 0;
            settings[strcspn(settings, "\n")] = 0;
            std::pair<double, double> answer = RunHost(ppd, settings);
            if (write(answers, &answer, sizeof answer) != ssize_t(sizeof answer)) {
                break;
            }
        }
    }

    pid_t mPid = -1;
    FILE* mRequests = nullptr;
    int mAnswers = -1;
};

Spawner* gSpawner = nullptr;

void Host(benchmark::State& state, const std::string& ppd, const Ticket& ticket) {
    double peak = 0;
    for (auto _ : state) {
        auto [seconds, megabytes] = gSpawner->Run(ppd, ticket.path);
        if (seconds < 0) {
            state.SkipWithError("pdehost failed");
            break;
        }
        state.SetIterationTime(seconds);
        peak = std::max(peak, megabytes);
    }
    state.counters["peak_MB"] = peak;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The ticket's mixed-media dictionary, parsed from the settings file's bytes.
CFRef<CFPropertyListRef> ParseSettings(const std::string& bytes) {
    CFRef<CFDataRef> data(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    return CFRef<CFPropertyListRef>(CFPropertyListCreateWithData(
        nullptr, data.get(), kCFPropertyListImmutable, nullptr, nullptr));
}

void Parse(benchmark::State& state, const Ticket& ticket) {
    const std::string bytes = FileBytes(ticket.path);
    for (auto _ : state) {
        CFRef<CFPropertyListRef> settings = ParseSettings(bytes);
        benchmark::DoNotOptimize(settings.get());
    }
}

VYRPPD& FixturePPD() {
    static VYRPPD* ppd = [] {
        CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(VYR_MM_PPD), CFIndex(strlen(VYR_MM_PPD)),
            false));
        return new VYRPPD(url.get(), kParseAll, nullptr);
    }();
    return *ppd;
}

void Restore(benchmark::State& state, const Ticket& ticket) {
    CFRef<CFPropertyListRef> settings = ParseSettings(FileBytes(ticket.path));
    CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, kPresetsKey, kCFStringEncodingUTF8));
    auto presets = static_cast<CFDictionaryRef>(
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(settings.get()), key.get()));
    int32_t kept = 0;
    for (auto _ : state) {
        MMMainEntryController controller(&FixturePPD(), kMMFeatureFormat, nullptr);
        controller.RestoreSettings(MMDictionaryReader(presets), kPrefix);
        kept = controller.GetMMArraySize();
    }
    state.counters["entries"] = kept;
}

// Console output as usual; at the end the ratios of paired runs.
class RestoreReporter : public benchmark::ConsoleReporter {
public:
    RestoreReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\ntime over the peer's (Host / Alone, Restore / Parse):\n");
        for (const auto& [name, time] : mTimes) {
            Ratio(name, "Host", "Alone");
            Ratio(name, "Restore", "Parse");
        }
        std::printf("\nmany entries then many covers over as many entries of one kind (about 1 "
                    "or less: every entry costs the same):\n");
        for (const char* kind : {"Host", "Restore"}) {
            for (auto [mixed, plain] :
                 {std::pair{"5000-blanks-then-5000-covers", "10000-blanks"},
                  std::pair{"30000-blanks-then-30000-covers", "60000-blanks"}}) {
                Print(std::string(kind) + "/" + mixed, Find(kind, mixed), Find(kind, plain));
            }
        }
    }

private:
    double Find(const std::string& kind, const std::string& ticket) const {
        auto it = mTimes.lower_bound(kind + "/" + ticket);
        return it != mTimes.end() && it->first.rfind(kind + "/" + ticket, 0) == 0 ? it->second : 0;
    }
    void Ratio(const std::string& name, const std::string& kind, const std::string& peer) {
        if (name.rfind(kind + "/", 0) != 0) {
            return;
        }
        const std::string ticket = name.substr(kind.size() + 1);
        Print(kind + "/" + ticket, mTimes[name], Find(peer, ticket.substr(0, ticket.find('/'))));
    }
    static void Print(const std::string& what, double time, double peer) {
        if (peer > 0 && time > 0) {
            std::printf("  %-60s %8.2f\n", what.c_str(), time / peer);
        }
    }

    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char** argv) {
    Spawner spawner;
    gSpawner = &spawner;
    static const std::vector<Ticket> tickets = Tickets();
    for (const Ticket& ticket : tickets) {
        benchmark::RegisterBenchmark(("Host/" + ticket.label).c_str(), Host, VYR_MM_PPD, ticket)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Alone/" + ticket.label).c_str(), Host, VYR_OTHER_PPD, ticket)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Parse/" + ticket.label).c_str(), Parse, ticket)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Restore/" + ticket.label).c_str(), Restore, ticket)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RestoreReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
