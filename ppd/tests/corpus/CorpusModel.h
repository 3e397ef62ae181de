// What the corpus tests compare: a PPD's UI options as plain data, filled either from libcups'
// ppd_file_t or from a VYRPPD model, and the corpus of extracted files they run over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corpus {

struct Choice {
    std::string name; // option keyword of the choice ("Letter")
    std::string text; // translation, UTF-8
    std::string code; // PostScript, line ends normalised to LF, trailing line ends removed
    bool hasText = false;
    bool hasCode = false;
};

struct Option {
    std::string keyword; // without the leading "*"
    std::string kind;    // "Boolean", "PickOne", "PickMany", or another kind of control
    std::string text;
    std::string defaultChoice;
    std::vector<Choice> choices; // file order (booleans: True, then False)
    std::string current;         // current value (our models only)
};

// (key1, option1, key2, option2), keys without "*", an empty option for "any".
typedef std::array<std::string, 4> Constraint;

struct Model {
    bool opened = false;
    std::string error; // why the file was not opened, with its line
    std::vector<Option> options;
    std::vector<Constraint> constraints;

    const Option* Find(const std::string& keyword) const;
};

// CR LF and CR become LF; line ends at the end are dropped.
std::string NormaliseCode(const char* bytes, size_t length);

// ---- libcups (ppdOpenFile) ----
Model ReadWithCups(const std::string& path);

// ---- the corpus on disk ----

// The files of an extracted corpus (DIR/list.txt), as paths under DIR/files.
std::vector<std::string> ReadCorpusList(const std::string& dir);

// Which files of the list a run takes: every `sample`-th file, then those of shard `shard` of
// `shards` (files n with n % shards == shard).
struct Selection {
    size_t shard = 0;
    size_t shards = 1;
    size_t sample = 1;
    std::vector<std::string> Apply(const std::vector<std::string>& files) const;
    std::string Describe(size_t total) const;
};

// Reads the common command line of the corpus programs: CORPUS_DIR... [--shard I/N]
// [--sample K]; other "--" options go to `rest`. False (with a message on stderr) on a usage
// error.
bool ParseCommandLine(int argc, char** argv, std::vector<std::string>& dirs, Selection& selection,
                      std::vector<std::string>& rest);

// A file's name for messages: the corpus directory's last component and the file's path in it.
std::string DisplayName(const std::string& dir, const std::string& path);

std::string FileBytes(const std::string& path);

} // namespace corpus
