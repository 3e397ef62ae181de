// Parses every PPD file of the extracted corpora (the files as shipped, and their annotated
// copies) with VYRPPD, as the plug-ins do, and checks that each parse ends without a fatal error,
// unless the file is really malformed (libcups refuses it too) or refused by design (its header
// version); such an error must say why and name the line. Crashes and sanitizer findings end the
// program. Prints the number of files parsed and a summary of the errors met.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ppd/PPDErrorCodes.h"
#include "ppd/tests/corpus/CorpusModel.h"
#include "ppd/tests/corpus/VyrReader.h"

namespace {

struct CodeCount {
    size_t errors = 0;
    size_t files = 0;
    std::string example; // file and keyword of the first one
};

bool HeaderIs43(const std::string& bytes) {
    // "*PPD-Adobe: "4.3"" at the start, blanks allowed before the value.
    const std::string key = "*PPD-Adobe:";
    if (bytes.compare(0, key.size(), key) != 0)
        return false;
    size_t n = key.size();
    while (n < bytes.size() && (bytes[n] == ' ' || bytes[n] == '\t'))
        ++n;
    return bytes.compare(n, 5, "\"4.3\"") == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> dirs;
    corpus::Selection selection;
    std::vector<std::string> rest;
    if (!corpus::ParseCommandLine(argc, argv, dirs, selection, rest) || !rest.empty())
        return 2;

    size_t total = 0, bytes = 0, failures = 0, refused = 0, malformed = 0;
    std::vector<std::pair<std::string, std::string>> files; // (name, path)
    for (const std::string& dir : dirs) {
        const std::vector<std::string> all = corpus::ReadCorpusList(dir);
        if (all.empty()) {
            std::fprintf(stderr, "no corpus in %s (run scripts/extract-ppd-corpus)\n", dir.c_str());
            return 1;
        }
        total += all.size();
        for (const std::string& path : selection.Apply(all))
            files.emplace_back(corpus::DisplayName(dir, path), path);
    }

    std::map<int, CodeCount> codes;
    std::chrono::duration<double> parsing{0};
    for (const auto& [name, path] : files) {
        const std::string text = corpus::FileBytes(path);
        bytes += text.size();
        const auto start = std::chrono::steady_clock::now();
        corpus::VyrRun run = corpus::ReadWithVyr(path);
        corpus::DestroyVyr(run);
        parsing += std::chrono::steady_clock::now() - start;

        std::map<int, bool> seen;
        const corpus::ParseError* fatal = nullptr;
        for (const corpus::ParseError& e : run.errors) {
            CodeCount& c = codes[e.code];
            ++c.errors;
            if (!seen[e.code]) {
                seen[e.code] = true;
                ++c.files;
            }
            if (c.example.empty())
                c.example = name + (e.keyword.empty() ? "" : " " + e.keyword);
            if (e.fatal && fatal == nullptr)
                fatal = &e;
        }
        if (fatal == nullptr) {
            if (!run.parsed) {
                ++failures;
                std::printf("FAIL %s: not parsed, and no fatal error says why\n", name.c_str());
            }
            continue;
        }
        std::string why;
        if (fatal->description.empty())
            why = "the error has no description";
        else if (fatal->line < 1)
            why = "the error does not name its line";
        if (fatal->code == PPDErr_NotPPDFile && !HeaderIs43(text)) {
            ++refused;
        } else {
            const corpus::Model cups = corpus::ReadWithCups(path);
            if (cups.opened) {
                why = "libcups reads the file" + (why.empty() ? "" : "; " + why);
            } else {
                ++malformed;
                std::printf("     %s: malformed (libcups: %s)\n", name.c_str(), cups.error.c_str());
            }
        }
        std::printf("%s %s: fatal error %d \"%s\" (keyword %s) on line %lld%s%s\n",
                    why.empty() ? "    " : "FAIL", name.c_str(), fatal->code,
                    fatal->description.c_str(),
                    fatal->keyword.empty() ? "none" : fatal->keyword.c_str(),
                    static_cast<long long>(fatal->line), why.empty() ? "" : ": ", why.c_str());
        if (!why.empty())
            ++failures;
    }

    const double seconds = parsing.count();
    std::printf("\nppd corpus: %zu files parsed (%s), %.1f MB in %.2f s of parsing (%.0f MB/s)\n",
                files.size(), selection.Describe(total).c_str(), bytes / 1e6, seconds,
                seconds > 0 ? bytes / 1e6 / seconds : 0.0);
    std::printf("refused by design (header version): %zu; malformed (libcups agrees): %zu\n",
                refused, malformed);
    std::printf("errors by code (code: errors in files, first at):\n");
    for (const auto& [code, c] : codes)
        std::printf("  %3d: %zu in %zu files, first %s\n", code, c.errors, c.files,
                    c.example.c_str());
    std::printf("ppd corpus: %zu files without a fault, %zu with one\n", files.size() - failures,
                failures);
    return failures == 0 ? 0 : 1;
}
