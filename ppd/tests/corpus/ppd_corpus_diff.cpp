// Compares what VYRPPD builds from the annotated corpus (every top-level UI block declared to
// our parser) with what libcups' ppdOpenFile builds from the same files: option keywords, kinds,
// names, choices in order, defaults, code and the *UIConstraints pairs; and checks that every
// model rebuilt from its saved settings equals the parsed one.
//
// Each difference is sorted into a category. Categories of libcups' own inventions, and of what
// was not declared to our parser, are classified and not counted; every other difference is a
// finding. Prints a summary of every category with examples; the full list of findings goes to
// the file given with --findings. Exit status 1 when there is any finding.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ppd/PPDErrorCodes.h"
#include "ppd/tests/corpus/CorpusModel.h"
#include "ppd/tests/corpus/VyrReader.h"

namespace {

using corpus::Choice;
using corpus::Constraint;
using corpus::Model;
using corpus::Option;

// ---------------------------------------------------------------------------------------------
// What the comparison needs to know of the file's text.

struct FileFacts {
    // Filled for every *JCLOpenUI, whatever its depth.
    std::set<std::string> jclKeys;      // *JCLOpenUI blocks
    // An *OpenUI met while any block is open.
    std::set<std::string> nestedKeys;   // *OpenUI inside another block
    // Only top-level *OpenUI lines are checked for a translation.
    std::set<std::string> untranslated; // *OpenUI without a translation
    std::set<std::string> customKeys;   // *Custom<Key> lines
    std::set<std::string> openedKeys;   // every top-level *OpenUI
    // Number of top-level *OpenUI lines per key; more than one marks a duplicate block.
    std::map<std::string, int> openCount;
    std::set<std::string> defaultOutside; // *Default<Key> lines outside the key's block
    // A multiset, so a pair written twice removes two matching libcups pairs.
    std::multiset<Constraint> nonUI;      // *NonUIConstraints pairs
    // Choices are tracked per key across all its blocks, so a key opened twice also repeats its
    // choices here.
    std::set<std::pair<std::string, std::string>> duplicateChoices; // (key, choice) seen twice
    std::set<std::pair<std::string, std::string>> untranslatedChoices;
    // Option lines whose value does not follow the first colon (a colon inside the translation).
    std::set<std::pair<std::string, std::string>> malformedChoices;
    // Set when an option line of a block in booleanKeys names a choice other than True or False.
    std::set<std::string> otherBooleanChoices; // Boolean blocks with choices but True and False
    std::set<std::string> booleanKeys;
    // Top-level blocks the file does not close: a line that cannot belong to a block (a group
    // border, a constraint line, another *OpenUI, a vendor declaration) comes before *CloseUI.
    std::set<std::string> unclosedKeys;
    // emplace keeps the line of the first opener for the key.
    std::map<std::string, int64_t> openLine; // line of the first top-level *OpenUI of a key
    // The last *LanguageEncoding line decides; a line with no value counts as unknown.
    bool knownEncoding = true;               // *LanguageEncoding names an encoding (or is absent)

    bool HasCustom(const std::string& key) const {
        // libcups gives *PageRegion the custom size of *PageSize as well.
        return customKeys.count(key) != 0 || (key == "PageRegion" && customKeys.count("PageSize"));
    }
};

// Removes exactly one leading '*'.
std::string StripStar(const std::string& s) {
    return !s.empty() && s[0] == '*' ? s.substr(1) : s;
}

// The words of a constraint line after its keyword, as libcups reads them.
Constraint ConstraintWords(const std::string& rest) {
    // Words are split on spaces and tabs. A word beginning with '*' is taken as a keyword, so an
    // option slot stays empty when a keyword follows directly: "*A x *B" gives (A, x, B, "") and
    // "*A *B y" gives (A, "", B, y).
    std::vector<std::string> words;
    size_t n = 0;
    while (n < rest.size()) {
        while (n < rest.size() && (rest[n] == ' ' || rest[n] == '\t'))
            ++n;
        size_t end = n;
        while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t')
            ++end;
        if (end > n)
            words.push_back(rest.substr(n, end - n));
        n = end;
    }
    Constraint c;
    size_t w = 0;
    c[0] = w < words.size() ? StripStar(words[w++]) : "";
    // Each stored word is non-empty, so reading its first character is in range.
    if (w < words.size() && words[w][0] != '*')
        c[1] = words[w++];
    c[2] = w < words.size() ? StripStar(words[w++]) : "";
    if (w < words.size() && words[w][0] != '*')
        c[3] = words[w++];
    return c;
}

// A line that our parser does not take into a UI block: the block ends before it.
bool EndsOpenBlock(const std::string& line, const std::string& word) {
    // Among "*%" lines only those beginning "*%VYR" end a block; other comment lines do not.
    static const std::set<std::string> kWords = {
        "*OpenUI",       "*JCLOpenUI",     "*OpenGroup",     "*CloseGroup",
        "*OpenSubGroup", "*CloseSubGroup", "*UIConstraints", "*NonUIConstraints"};
    return kWords.count(word) != 0 || line.compare(0, 5, "*%VYR") == 0;
}

// Walks the text line by line with a stack of open block keys, skipping continued quoted values,
// and records what the comparison needs: openers, defaults, custom lines, option lines and
// constraint lines.
FileFacts ScanFile(const std::string& text) {
    FileFacts facts;
    std::vector<std::string> open; // keys of the blocks we are in
    std::map<std::string, std::set<std::string>> choicesSeen;
    size_t pos = 0;
    int64_t lineNumber = 0;
    bool inValue = false; // inside a quoted value continued over lines
    while (pos < text.size()) {
        // CR, LF and CR LF each end one line, so line numbers count a CR LF once.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        ++lineNumber;
        pos = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++pos;
        // Lines inside a value are the value's, whatever they begin with.
        if (inValue) {
            // A continued value ends on the first line that holds a quote; no line inside it is
            // scanned for keywords.
            inValue = line.find('"') == std::string::npos;
            continue;
        }
        // Only lines starting with '*' that are at least two characters long are looked at.
        if (line.size() < 2 || line[0] != '*')
            continue;
        // "*%" lines never open a value. A value opens when the first non-blank after the first
        // colon is a quote with no second quote on that line.
        if (line[1] != '%') {
            const size_t colon = line.find(':');
            const size_t value =
                colon == std::string::npos ? colon : line.find_first_not_of(" \t", colon + 1);
            inValue = value != std::string::npos && line[value] == '"' &&
                      line.find('"', value + 1) == std::string::npos;
        }
        const size_t wordEnd = line.find_first_of(" \t:");
        const std::string word = line.substr(0, wordEnd);
        const std::string rest = wordEnd == std::string::npos ? "" : line.substr(wordEnd);
        // Only a top-level block is ended this way. It is recorded as unclosed and popped before
        // the line is handled, so an *OpenUI here starts a new top-level block; this runs before
        // "*%" lines are skipped, so "*%VYR" lines count.
        if (open.size() == 1 && EndsOpenBlock(line, word)) {
            facts.unclosedKeys.insert(open.back());
            open.pop_back();
        }
        if (line[1] == '%')
            continue;
        // The key ends at '/', ':' or a blank: "*OpenUI *PageSize/Media Size: PickOne" gives key
        // PageSize with a translation.
        if (word == "*OpenUI" || word == "*JCLOpenUI") {
            size_t k = rest.find_first_not_of(" \t");
            const size_t kEnd = k == std::string::npos ? k : rest.find_first_of("/: \t", k);
            const std::string key =
                k == std::string::npos ? "" : StripStar(rest.substr(k, kEnd - k));
            if (word == "*JCLOpenUI")
                facts.jclKeys.insert(key);
            else if (!open.empty())
                facts.nestedKeys.insert(key);
            else {
                // "Boolean" is looked for anywhere after the key, the translation included.
                if (rest.find("Boolean", kEnd == std::string::npos ? 0 : kEnd) != std::string::npos)
                    facts.booleanKeys.insert(key);
                facts.openLine.emplace(key, lineNumber);
                facts.openedKeys.insert(key);
                ++facts.openCount[key];
                // Untranslated when there is no slash, or a colon comes before the first slash.
                const size_t colon = rest.find(':', k == std::string::npos ? 0 : k);
                const size_t slash = rest.find('/', k == std::string::npos ? 0 : k);
                if (slash == std::string::npos || (colon != std::string::npos && colon < slash))
                    facts.untranslated.insert(key);
            }
            // Every opener pushes its key, JCL and nested ones too, so the matching close line
            // pops it.
            open.push_back(key);
        } else if (word == "*CloseUI" || word == "*JCLCloseUI") {
            // A close line pops the innermost block whatever keyword it names; with nothing open
            // it is ignored.
            if (!open.empty())
                open.pop_back();
        } else if (word.compare(0, 8, "*Default") == 0 && word.size() > 8) {
            const std::string key = word.substr(8);
            // Outside unless the innermost open block has this key, as with *DefaultPageSize
            // written before *OpenUI *PageSize.
            if (open.empty() || open.back() != key)
                facts.defaultOutside.insert(key);
        } else if (word.compare(0, 7, "*Custom") == 0 && word.size() > 7) {
            facts.customKeys.insert(word.substr(7));
        } else if (word == "*LanguageEncoding") {
            static const std::set<std::string> known = {"ISOLatin1",  "ISOLatin2",   "ISOLatin5",
                                                        "JIS83-RKSJ", "MacStandard", "WindowsANSI",
                                                        "UTF-8"};
            const size_t v = rest.find_first_not_of(" \t:");
            // The value skips leading blanks and the colon and drops trailing blanks before the
            // lookup.
            const size_t vEnd = v == std::string::npos ? v : rest.find_last_not_of(" \t");
            facts.knownEncoding =
                v != std::string::npos && known.count(rest.substr(v, vEnd - v + 1)) != 0;
        } else if (word == "*NonUIConstraints") {
            const size_t colon = rest.find(':');
            if (colon != std::string::npos)
                facts.nonUI.insert(ConstraintWords(rest.substr(colon + 1)));
        } else if (!open.empty() && StripStar(word) == open.back() &&
                   wordEnd != std::string::npos &&
                   (line[wordEnd] == ' ' || line[wordEnd] == '\t')) {
            // An option line of the current block.
            size_t c = line.find_first_not_of(" \t", wordEnd);
            // An option line is one whose keyword is that of the innermost block followed by a
            // blank; here c is the start of its choice.
            if (c != std::string::npos) {
                // The choice ends at the first '/' or ':' and trailing blanks are dropped:
                // "*PageSize A4/A4: ..." gives choice A4 with a translation.
                const size_t cEnd = line.find_first_of("/:", c);
                std::string choice = line.substr(c, cEnd == std::string::npos ? cEnd : cEnd - c);
                while (!choice.empty() && (choice.back() == ' ' || choice.back() == '\t'))
                    choice.pop_back();
                if (cEnd == std::string::npos || line[cEnd] != '/')
                    facts.untranslatedChoices.insert({open.back(), choice});
                if (facts.booleanKeys.count(open.back()) != 0 && choice != "True" &&
                    choice != "False")
                    facts.otherBooleanChoices.insert(open.back());
                const size_t colon = line.find(':', c);
                const size_t value =
                    colon == std::string::npos ? colon : line.find_first_not_of(" \t", colon + 1);
                // A value that starts with neither a quote nor '^' means the first colon lies
                // inside the translation: "*Res 300/300: dpi: \"...\"" is marked.
                if (value != std::string::npos && line[value] != '"' && line[value] != '^')
                    facts.malformedChoices.insert({open.back(), choice});
                // insert fails when the key already had this choice.
                if (!choicesSeen[open.back()].insert(choice).second)
                    facts.duplicateChoices.insert({open.back(), choice});
            }
        }
    }
    return facts;
}

// ---------------------------------------------------------------------------------------------
// Categories.

// Classified: libcups' own inventions and what was not declared to our parser; not counted.
// Explained: differences that follow from our grammar or from a file's own faults; printed and
// counted, not failures. Findings: everything else; each one fails the test.
enum Tier { kClassified, kExplained, kFinding };

// `id` is the key Report tallies under, `tier` decides how it is counted and printed, and
// `meaning` is printed beside the count.
struct Category {
    const char* id;
    Tier tier;
    const char* meaning;
};

// Table order is the print order within each tier. Every id given to Report::Add must appear here,
// because Count looks up each tallied id and uses the result directly.
const Category kCategories[] = {
    {"cups-custom-choice", kClassified, "libcups adds a \"Custom\" choice for a *Custom<Key>"},
    {"cups-invented-name", kClassified,
     "libcups invents a name where the file gives none (we use the keyword)"},
    {"cups-cut-text", kClassified, "libcups cuts names at 80 bytes"},
    {"cups-cut-keyword", kClassified, "libcups cuts keywords and choices at 40 bytes"},
    {"not-declared-jcl", kClassified, "a *JCLOpenUI block, which our parser has no opener for"},
    {"not-declared-nested", kClassified, "an *OpenUI inside another block, not declared"},
    {"nonui-constraint", kClassified, "a *NonUIConstraints pair (not a UI constraint line)"},
    {"cups-refuses-file", kClassified, "libcups cannot open the file; nothing to compare"},
    {"code-blank-lines", kExplained,
     "code differs only in empty lines between lines of code (none inside a PostScript string), "
     "which the PPD grammar we follow skips in a value continued over several lines"},
    {"unclosed-block", kExplained,
     "the file does not close a block before a line that cannot belong to it: reported (non-"
     "fatal, naming the *OpenUI line), the control kept and the line parsed"},
    {"text-replaced", kExplained,
     "a name holds bytes its declared encoding does not define: we put U+FFFD for each, libcups "
     "decodes them its own way"},
    {"name-blanks", kExplained, "a name differs only in blanks at its ends, which we trim"},
    {"boolean-not-true-false", kExplained,
     "a Boolean block with choices other than True and False: refused (error 9), libcups keeps "
     "it"},
    {"duplicate-block", kExplained,
     "the file opens a block for the same keyword twice: we keep the first and report error 23, "
     "libcups merges them"},
    {"text-undeclared-encoding", kExplained,
     "non-ASCII text in a file without a known *LanguageEncoding: libcups copies the bytes, we "
     "read them as Latin-1"},
    {"malformed-option-line", kExplained,
     "an option line with a colon inside its translation: the two parsers split it differently"},
    {"parse-fatal", kFinding, "our parse stops with a fatal error; the file is not compared"},
    {"parse-error", kFinding, "our parse reports an error"},
    {"missing-control", kFinding, "libcups has an option we made no control for"},
    {"extra-control", kFinding, "we made a control libcups has no option for"},
    {"kind", kFinding, "the kinds differ"},
    {"name", kFinding, "the option names differ"},
    {"default", kFinding, "the defaults differ"},
    {"choices", kFinding, "the choice lists differ (names or order)"},
    {"choice-name", kFinding, "a choice's name (translation) differs"},
    {"text-cut", kFinding,
     "our name stops where libcups' goes on: text cut at a byte our converter refused"},
    {"code", kFinding, "a choice's code differs"},
    {"constraint-missing", kFinding, "a libcups constraint pair we do not have"},
    {"constraint-extra", kFinding, "a constraint pair of ours libcups does not have"},
    {"rebuild", kFinding, "the model rebuilt from saved settings differs from the parsed one"},
};

// Linear lookup by id; null when the id is not in the table.
const Category* FindCategory(const std::string& id) {
    for (const Category& c : kCategories)
        if (id == c.id)
            return &c;
    return nullptr;
}

// Occurrences, the distinct files they came from, and the first kExamples message lines.
struct Tally {
    size_t count = 0;
    std::set<std::string> files;
    std::vector<std::string> examples;
};

class Report {
public:
    explicit Report(std::ofstream* findings) : mFindings(findings) {}

    // Every call is tallied. Only categories in the table that are not classified are written to
    // the findings file, one tab-separated line each.
    void Add(const std::string& category, const std::string& file, const std::string& what) {
        const Category* c = FindCategory(category);
        Tally& t = mTallies[category];
        ++t.count;
        t.files.insert(file);
        const std::string line = file + ": " + what;
        if (t.examples.size() < kExamples)
            t.examples.push_back(line);
        if (c != nullptr && c->tier != kClassified && mFindings != nullptr)
            *mFindings << category << "\t" << line << "\n";
    }

    // Sums the occurrences of every tallied category of the given tier.
    size_t Count(Tier tier) const {
        size_t n = 0;
        for (const auto& [id, t] : mTallies)
            if (FindCategory(id)->tier == tier)
                n += t.count;
        return n;
    }

    // Prints the tiers in enum order and, within each, the tallied categories in table order with
    // their examples, or "none".
    void Print() const {
        static const char* const kTitles[] = {"classified, not counted", "explained differences",
                                              "findings"};
        for (Tier tier : {kClassified, kExplained, kFinding}) {
            // kTitles is indexed by the enum value, 0 to 2.
            std::printf("\n%s:\n", kTitles[tier]);
            bool any = false;
            for (const Category& c : kCategories) {
                if (c.tier != tier)
                    continue;
                auto it = mTallies.find(c.id);
                if (it == mTallies.end())
                    continue;
                any = true;
                std::printf("  %-20s %7zu in %5zu files  %s\n", c.id, it->second.count,
                            it->second.files.size(), c.meaning);
                for (const std::string& e : it->second.examples)
                    std::printf("      %s\n", e.c_str());
            }
            if (!any)
                std::printf("  none\n");
        }
    }

private:
    static constexpr size_t kExamples = 4;
    std::map<std::string, Tally> mTallies;
    // Null when no --findings file was opened.
    std::ofstream* mFindings;
};

// ---------------------------------------------------------------------------------------------
// The comparison of one file.

std::string Quote(const std::string& s, size_t limit = 60) {
    // An LF is written as "\n" but counts as one character against the limit; "..." marks text
    // beyond the limit.
    std::string out = "\"";
    for (size_t n = 0; n < s.size() && n < limit; ++n)
        out += s[n] == '\n' ? std::string("\\n") : std::string(1, s[n]);
    if (s.size() > limit)
        out += "...";
    return out + "\"";
}

// Stops once the list passes 100 bytes and appends ",...".
std::string ChoiceNames(const std::vector<Choice>& choices) {
    std::string out;
    for (const Choice& c : choices) {
        if (!out.empty())
            out += ",";
        out += c.name;
        if (out.size() > 100) {
            out += ",...";
            break;
        }
    }
    return "[" + out + "]";
}

// True when no byte has its high bit set; an empty string counts as ASCII.
bool Ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// Trims spaces and tabs at both ends; a string of blanks only becomes empty.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Drops an LF at the start and any LF that follows another, then the trailing ones: "a\n\nb\n"
// becomes "a\nb".
std::string WithoutBlankLines(const std::string& code) {
    std::string out;
    for (char c : code)
        if (c != '\n' || (!out.empty() && out.back() != '\n'))
            out.push_back(c);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Whether an empty line of the code lies inside a PostScript string "(...)", where dropping it
// would change the string.
bool BlankLineInString(const std::string& code) {
    // Outside strings it skips '%' comments and looks for '('. Inside, a backslash skips the next
    // byte, parentheses nest, and two LFs in a row return true: "(a\n\nb)" gives true, while "%
    // (x\n\n" gives false.
    int depth = 0;
    bool comment = false;
    for (size_t n = 0; n < code.size(); ++n) {
        const char c = code[n];
        if (comment) {
            comment = c != '\n';
            continue;
        }
        if (depth == 0) {
            if (c == '%')
                comment = true;
            else if (c == '(')
                depth = 1;
            continue;
        }
        if (c == '\\')
            ++n;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == '\n' && n + 1 < code.size() && code[n + 1] == '\n')
            return true;
    }
    return false;
}

// `cut` must be a strict prefix of `whole` that is at least limit minus 4 bytes long: at limit 80,
// a 77-byte prefix of a 90-byte name passes and a 70-byte one does not.
bool CutAt(const std::string& cut, const std::string& whole, size_t limit) {
    return cut.size() < whole.size() && cut.size() + 4 >= limit &&
           whole.compare(0, cut.size(), cut) == 0;
}

// libcups' keywords are cut at 40 bytes: does `cups` name `ours`?
bool SameKeyword(const std::string& cups, const std::string& ours) {
    // Equal, or libcups' 40-byte form is a prefix of ours.
    return cups == ours || (cups.size() == 40 && ours.compare(0, 40, cups) == 0);
}

// The file text is scanned once, when the object is built, and its facts explain the differences
// that Compare finds.
class FileComparison {
public:
    FileComparison(const std::string& name, const std::string& text, Report& report)
        : mName(name), mFacts(ScanFile(text)), mReport(report) {}

    // A fatal error is recorded once and nothing else of the file is compared.
    void Compare(const Model& cups, const corpus::VyrRun& ours) {
        for (const corpus::ParseError& e : ours.errors) {
            if (e.fatal) {
                Add("parse-fatal", StripStar(e.keyword), Error(e));
                return;
            }
        }
        for (const corpus::ParseError& e : ours.errors) {
            const std::string key = StripStar(e.keyword);
            // Errors for an empty model are skipped only when the file has no top-level *OpenUI at
            // all.
            const bool emptyModel = e.code == PPDErr_NoPropertyPages || e.code == PPDErr_NoGroups ||
                                    e.code == PPDErr_NoControls;
            if (emptyModel && mFacts.openedKeys.empty())
                continue; // nothing was declared to our parser
            if (e.code == PPDErr_BooleanParsing && mFacts.otherBooleanChoices.count(key) != 0)
                continue; // reported with the control
            if (e.code == PPDErr_Duplicate && mFacts.openCount[key] > 1)
                continue; // reported with the control
            // An unclosed block is credited only when the error's line is the first opener line of
            // that key.
            if ((e.code == PPDErr_PopupParsing || e.code == PPDErr_BooleanParsing) &&
                mFacts.unclosedKeys.count(key) != 0 && e.line == mFacts.openLine[key]) {
                Add("unclosed-block", key, "line " + std::to_string(e.line));
                continue;
            }
            // A missing default is ignored when libcups has the option with no default either;
            // otherwise it is a parse-error.
            if (e.code == PPDErr_NoDefaultValueFlag) {
                const Option* c = cups.Find(key);
                if (c != nullptr && c->defaultChoice.empty())
                    continue; // no default for libcups either
            }
            Add("parse-error", key, Error(e));
        }

        // Each of our options pairs with at most one libcups option: the first unmatched one, in
        // our order, whose keyword matches allowing for the 40-byte cut.
        std::set<const Option*> matched;
        for (const Option& c : cups.options) {
            const std::string& key = c.keyword;
            // A JCL key is classified even if our parser has a control of that name.
            if (mFacts.jclKeys.count(key) != 0) {
                Add("not-declared-jcl", key, "");
                continue;
            }
            // A nested key is classified only when the file never opens it at top level.
            if (mFacts.nestedKeys.count(key) != 0 && mFacts.openedKeys.count(key) == 0) {
                Add("not-declared-nested", key, "");
                continue;
            }
            const Option* o = nullptr;
            for (const Option& candidate : ours.model.options)
                if (matched.count(&candidate) == 0 && SameKeyword(key, candidate.keyword)) {
                    o = &candidate;
                    break;
                }
            // An unmatched option is explained first as a refused boolean, then as a duplicate
            // block, otherwise it is a missing control.
            if (o == nullptr) {
                if (mFacts.otherBooleanChoices.count(key) != 0)
                    Add("boolean-not-true-false", key, ChoiceNames(c.choices));
                else if (mFacts.openCount[key] > 1)
                    Add("duplicate-block", key, "libcups keeps another option of this keyword");
                else
                    Add("missing-control", key, c.kind + ErrorsFor(ours, key));
                continue;
            }
            matched.insert(o);
            // Duplicate keys are recorded with their block count and not compared further, even
            // when matched.
            if (mFacts.openCount[key] > 1) {
                Add("duplicate-block", key, std::to_string(mFacts.openCount[key]) + " blocks");
                continue;
            }
            // Here the keywords can differ only by libcups' 40-byte cut.
            if (key != o->keyword)
                Add("cups-cut-keyword", key, o->keyword);
            CompareOption(c, *o);
        }
        // Any of our options left unmatched after the loop.
        for (const Option& o : ours.model.options)
            if (matched.count(&o) == 0)
                Add("extra-control", o.keyword, o.kind);
        CompareConstraints(cups.constraints, ours.model.constraints);
    }

    // Prefixes the message with "*key " when there is a key.
    void Add(const char* category, const std::string& key, const std::string& what) {
        mReport.Add(category, mName, (key.empty() ? "" : "*" + key + " ") + what);
    }

private:
    // Message form is error CODE "DESCRIPTION" line N.
    static std::string Error(const corpus::ParseError& e) {
        return "error " + std::to_string(e.code) + " \"" + e.description + "\" line " +
               std::to_string(e.line);
    }

    // For codes 9 and 23 this gives " (our errors: 9, 23)"; it is empty when no error names the
    // key.
    static std::string ErrorsFor(const corpus::VyrRun& ours, const std::string& key) {
        std::string out;
        for (const corpus::ParseError& e : ours.errors)
            if (StripStar(e.keyword) == key)
                out += (out.empty() ? " (our errors:" : ",") + std::string(" ") +
                       std::to_string(e.code);
        return out.empty() ? out : out + ")";
    }

    // The checks run in a fixed order and the first explanation that fits wins; only text that
    // none explains is reported under `category`.
    void CompareText(const char* category, const std::string& key, const std::string& cups,
                     const std::string& ours, bool untranslated, const std::string& name) {
        if (cups == ours)
            return;
        if (CutAt(cups, ours, 80)) {
            Add("cups-cut-text", key, Quote(ours, 100));
            return;
        }
        // We use the keyword, with or without '*', where the file has no translation and libcups
        // makes one up.
        if (untranslated && (ours == name || ours == "*" + name)) {
            Add("cups-invented-name", key, Quote(cups) + " for " + name);
            return;
        }
        if (Trim(cups) == Trim(ours)) {
            Add("name-blanks", key, "libcups " + Quote(cups) + ", ours " + Quote(ours));
            return;
        }
        // The searched bytes are the UTF-8 form of U+FFFD, which the text-replaced category refers
        // to.
        if (mFacts.knownEncoding && ours.find("\xEF\xBF\xBD") != std::string::npos) {
            Add("text-replaced", key, "libcups " + Quote(cups) + ", ours " + Quote(ours));
            return;
        }
        if (!mFacts.knownEncoding && (!Ascii(cups) || !Ascii(ours))) {
            Add("text-undeclared-encoding", key,
                "libcups " + Quote(cups) + ", ours " + Quote(ours));
            return;
        }
        // Our text is a non-empty prefix of libcups' longer non-ASCII text.
        if (!ours.empty() && cups.size() > ours.size() && cups.compare(0, ours.size(), ours) == 0 &&
            !Ascii(cups)) {
            Add("text-cut", key, "libcups " + Quote(cups) + ", ours " + Quote(ours));
            return;
        }
        Add(category, key, "libcups " + Quote(cups) + ", ours " + Quote(ours));
    }

    void CompareOption(const Option& c, const Option& o) {
        const std::string& key = o.keyword;
        if (c.kind != o.kind)
            Add("kind", key, "libcups " + c.kind + ", ours " + o.kind);
        // The option keyword is the fallback name when the *OpenUI line has no translation.
        CompareText("name", key, c.text, o.text, mFacts.untranslated.count(key) != 0, key);

        if (c.defaultChoice != o.defaultChoice) {
            // The default differs only by libcups' 40-byte cut.
            if (c.defaultChoice.size() == 40 &&
                o.defaultChoice.compare(0, 40, c.defaultChoice) == 0)
                Add("cups-cut-keyword", key, "default " + o.defaultChoice);
            else
                Add("default", key,
                    "libcups " + Quote(c.defaultChoice) + ", ours " + Quote(o.defaultChoice) +
                        (mFacts.defaultOutside.count(key) ? " (a *Default line outside the block)"
                                                          : ""));
        }

        std::vector<Choice> theirs;
        // libcups' "Custom" choice is dropped only when the file has a *Custom line for the key
        // (or *PageSize for PageRegion) and we have no "Custom" choice.
        for (const Choice& ch : c.choices) {
            if (ch.name == "Custom" && mFacts.HasCustom(key) &&
                std::none_of(o.choices.begin(), o.choices.end(),
                             [](const Choice& x) { return x.name == "Custom"; })) {
                Add("cups-custom-choice", key, "");
                continue;
            }
            theirs.push_back(ch);
        }
        // The stable sort moves True ahead and keeps every other choice in file order.
        if (c.kind == "Boolean") // our booleans have no order of their states
            std::stable_sort(theirs.begin(), theirs.end(), [](const Choice& a, const Choice& b) {
                return a.name == "True" && b.name != "True";
            });
        // Any difference in count, or in a name beyond the 40-byte cut, reports both whole lists
        // and ends this option's comparison.
        bool sameNames = theirs.size() == o.choices.size();
        for (size_t n = 0; sameNames && n < theirs.size(); ++n)
            sameNames = SameKeyword(theirs[n].name, o.choices[n].name);
        if (!sameNames) {
            Add("choices", key,
                "libcups " + ChoiceNames(theirs) + ", ours " + ChoiceNames(o.choices) +
                    ErrorsForChoices(key));
            return;
        }
        for (size_t n = 0; n < theirs.size(); ++n) {
            const Choice& a = theirs[n];
            const Choice& b = o.choices[n];
            if (a.name != b.name)
                Add("cups-cut-keyword", key, "choice " + b.name);
            CompareText("choice-name", key + " " + b.name, a.text, b.text,
                        mFacts.untranslatedChoices.count({key, b.name}) != 0, b.name);
            // Code that differs only in blank lines, none inside a string, is explained; otherwise
            // a malformed option line explains it; otherwise it is a finding.
            if (a.code != b.code && WithoutBlankLines(a.code) == WithoutBlankLines(b.code) &&
                !BlankLineInString(a.code))
                Add("code-blank-lines", key + " " + b.name,
                    "libcups " + std::to_string(a.code.size()) + " bytes, ours " +
                        std::to_string(b.code.size()));
            else if (a.code != b.code && mFacts.malformedChoices.count({key, b.name}) != 0)
                Add("malformed-option-line", key + " " + b.name, "");
            else if (a.code != b.code)
                Add("code", key + " " + b.name,
                    "libcups " + Quote(a.code) + " (" + std::to_string(a.code.size()) +
                        " bytes), ours " + Quote(b.code) + " (" + std::to_string(b.code.size()) +
                        " bytes)");
        }
    }

    // Names the first repeated choice of the key in set order, or nothing.
    std::string ErrorsForChoices(const std::string& key) const {
        for (const auto& [k, choice] : mFacts.duplicateChoices)
            if (k == key)
                return " (the file repeats choice " + choice + ")";
        return "";
    }

    // The file's *NonUIConstraints pairs are taken from libcups' pairs first, one for each copy.
    // Pairs on both sides then cancel one for one, and what is left on either side is reported.
    void CompareConstraints(const std::vector<Constraint>& cups,
                            const std::vector<Constraint>& ours) {
        std::multiset<Constraint> theirs(cups.begin(), cups.end());
        for (const Constraint& c : mFacts.nonUI) {
            auto it = theirs.find(c);
            if (it != theirs.end()) {
                theirs.erase(it);
                Add("nonui-constraint", c[0], "");
            }
        }
        std::multiset<Constraint> mine(ours.begin(), ours.end());
        for (auto it = theirs.begin(); it != theirs.end();) {
            auto found = mine.find(*it);
            if (found != mine.end()) {
                mine.erase(found);
                it = theirs.erase(it);
            } else {
                ++it;
            }
        }
        auto text = [](const Constraint& c) {
            // The first keyword is left out because Add puts it in front; an empty second choice
            // is left out.
            return c[1] + " *" + c[2] + (c[3].empty() ? "" : " " + c[3]);
        };
        for (const Constraint& c : theirs)
            Add("constraint-missing", c[0], text(c));
        for (const Constraint& c : mine)
            Add("constraint-extra", c[0], text(c));
    }

    std::string mName;
    FileFacts mFacts;
    Report& mReport;
};

} // namespace

// Exits with 2 on a usage error, 1 when there is no corpus or any finding, 0 otherwise.
int main(int argc, char** argv) {
    std::vector<std::string> dirs;
    corpus::Selection selection;
    std::vector<std::string> rest;
    if (!corpus::ParseCommandLine(argc, argv, dirs, selection, rest))
        return 2;
    // This program takes exactly one corpus directory, though ParseCommandLine accepts several.
    if (dirs.size() != 1) {
        std::fprintf(stderr, "one annotated corpus directory, please\n");
        return 2;
    }
    const std::string& dir = dirs[0];
    std::ofstream findingsFile;
    for (const std::string& arg : rest) {
        if (arg.compare(0, 11, "--findings=") == 0) {
            // Opens the path after the "=" as the findings file.
            findingsFile.open(arg.substr(11));
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    const std::vector<std::string> all = corpus::ReadCorpusList(dir);
    if (all.empty()) {
        std::fprintf(stderr, "no corpus in %s (run scripts/ppd-annotate)\n", dir.c_str());
        return 1;
    }
    const std::vector<std::string> files = selection.Apply(all);
    // When the findings file is not open, findings are only tallied and printed.
    Report report(findingsFile.is_open() ? &findingsFile : nullptr);

    size_t options = 0, controls = 0, constraints = 0, bytes = 0;
    std::chrono::duration<double> cupsTime{0}, ourTime{0};
    for (const std::string& path : files) {
        const std::string name = corpus::DisplayName(dir, path);
        const std::string text = corpus::FileBytes(path);
        bytes += text.size();
        // Our time includes building the Model through Describe, as libcups' time includes
        // AddGroup.
        auto t0 = std::chrono::steady_clock::now();
        const Model cups = corpus::ReadWithCups(path);
        auto t1 = std::chrono::steady_clock::now();
        corpus::VyrRun ours = corpus::ReadWithVyr(path);
        auto t2 = std::chrono::steady_clock::now();
        cupsTime += t1 - t0;
        ourTime += t2 - t1;
        FileComparison comparison(name, text, report);
        // A file libcups refuses is still round-tripped below when our parse succeeded.
        if (!cups.opened) {
            comparison.Add("cups-refuses-file", "", cups.error);
        } else {
            options += cups.options.size();
            constraints += cups.constraints.size();
            controls += ours.model.options.size();
            comparison.Compare(cups, ours);
        }
        if (ours.parsed) {
            const std::string difference = corpus::RoundTripDifference(ours, path);
            if (!difference.empty())
                comparison.Add("rebuild", "", difference);
        }
        // Destroyed only after the round trip, which needs the parsed VYRPPD.
        corpus::DestroyVyr(ours);
    }

    std::printf("ppd corpus differential: %zu annotated files compared (%s), %.1f MB\n",
                files.size(), selection.Describe(all.size()).c_str(), bytes / 1e6);
    std::printf("libcups: %zu options, %zu constraint pairs; ours: %zu controls\n", options,
                constraints, controls);
    std::printf("parse time with model walk: libcups %.2f s, ours %.2f s\n", cupsTime.count(),
                ourTime.count());
    report.Print();
    const size_t findings = report.Count(kFinding);
    std::printf("\nppd corpus differential: %zu explained differences, %zu findings\n",
                report.Count(kExplained), findings);
    // Explained differences are printed but never fail the run; only findings do.
    return findings == 0 ? 0 : 1;
}
