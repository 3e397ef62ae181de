// The corpus on disk and the command line shared by the corpus programs.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ppd/tests/corpus/CorpusModel.h"

namespace corpus {

// Searches in file order and returns the first option with this keyword, so with a repeated
// keyword the earliest entry wins; null when none matches.
const Option* Model::Find(const std::string& keyword) const {
    for (const Option& option : options)
        if (option.keyword == keyword)
            return &option;
    return nullptr;
}

std::string NormaliseCode(const char* bytes, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t n = 0; n < length; ++n) {
        // A CR followed by an LF is taken as one line end, so "a\r\nb\rc" becomes "a\nb\nc".
        if (bytes[n] == '\r') {
            out.push_back('\n');
            if (n + 1 < length && bytes[n + 1] == '\n')
                ++n;
        } else {
            out.push_back(bytes[n]);
        }
    }
    // Only trailing LFs are dropped, after the conversion: "x\r\n\r\n" gives "x", and input made
    // only of line ends gives an empty string.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::vector<std::string> ReadCorpusList(const std::string& dir) {
    std::vector<std::string> files;
    // When DIR/list.txt cannot be opened, the first getline fails and the list is empty; main
    // reports that as no corpus.
    std::ifstream list(dir + "/list.txt");
    std::string line;
    while (std::getline(list, line))
        if (!line.empty())
            files.push_back(dir + "/files/" + line);
    return files;
}

std::vector<std::string> Selection::Apply(const std::vector<std::string>& files) const {
    std::vector<std::string> chosen;
    size_t taken = 0;
    for (size_t n = 0; n < files.size(); ++n) {
        // Sampling uses the index in the full list, while sharding counts only the sampled files
        // through `taken`. With sample 2 and shard index 1 of 2 over six files, indices 0, 2 and 4
        // are sampled, and only index 2, the second sampled, is kept.
        if (n % sample != 0)
            continue;
        if (taken++ % shards == shard)
            chosen.push_back(files[n]);
    }
    return chosen;
}

std::string Selection::Describe(size_t total) const {
    std::ostringstream out;
    if (sample > 1)
        out << "every " << sample << "th file of " << total;
    else
        out << "all " << total << " files";
    if (shards > 1)
        out << ", shard " << shard + 1 << " of " << shards;
    return out.str();
}

bool ParseCommandLine(int argc, char** argv, std::vector<std::string>& dirs, Selection& selection,
                      std::vector<std::string>& rest) {
    for (int n = 1; n < argc; ++n) {
        const std::string arg = argv[n];
        // Both options take the next argument only when there is one; a trailing "--shard" with no
        // value falls through to the "--" branch and ends up in `rest`.
        if (arg == "--shard" && n + 1 < argc) {
            unsigned long shard = 0, shards = 0;
            // Both numbers must be read: "2/5" passes and is stored as shard 1 of 5, while "0/5",
            // "6/5" and "3" are refused.
            if (std::sscanf(argv[++n], "%lu/%lu", &shard, &shards) != 2 || shards == 0 ||
                shard < 1 || shard > shards) {
                std::fprintf(stderr, "--shard takes I/N with 1 <= I <= N\n");
                return false;
            }
            selection.shard = shard - 1;
            selection.shards = shards;
        } else if (arg == "--sample" && n + 1 < argc) {
            // strtol stops at the first non-digit and gives 0 when there are none, so "abc" is
            // refused by the check below and "3x" is taken as 3.
            const long sample = std::strtol(argv[++n], nullptr, 10);
            if (sample < 1) {
                std::fprintf(stderr, "--sample takes a positive number\n");
                return false;
            }
            selection.sample = static_cast<size_t>(sample);
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            rest.push_back(arg);
        } else {
            dirs.push_back(arg);
        }
    }
    if (dirs.empty()) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR... [--shard I/N] [--sample K]\n", argv[0]);
        return false;
    }
    return true;
}

std::string DisplayName(const std::string& dir, const std::string& path) {
    // For dir "corpora/set" and path "corpora/set/files/a/b.ppd" this gives "set:a/b.ppd"; a path
    // outside DIR/files is kept whole after the colon.
    const size_t slash = dir.find_last_of('/');
    const std::string base = slash == std::string::npos ? dir : dir.substr(slash + 1);
    const std::string prefix = dir + "/files/";
    return base + ":" +
           (path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path);
}

std::string FileBytes(const std::string& path) {
    // Binary mode keeps CR bytes, which ScanFile needs to count CR and CR LF line ends; a file
    // that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace corpus
