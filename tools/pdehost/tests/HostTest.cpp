// The print-dialog host: its command line, its errors and its output files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "pdeutils/tests/PrivateRamfs.h"
#include "tools/pdehost/HostOptions.h"
#include "tools/pdehost/PrintDialog.h"

namespace {

namespace fs = std::filesystem;
using pdehost::HostAction;
using pdehost::HostOptions;

// exitCode stays -1 when the program could not be started or did not exit normally.
struct HostRun {
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Runs the pdehost program with the arguments (each quoted for the shell).
HostRun RunHost(const std::vector<std::string>& args) {
    // VYR_PDEHOST is the program to run. Each argument is wrapped in single quotes so that spaces
    // and shell characters reach it unchanged.
    std::string command = VYR_PDEHOST;
    for (const std::string& arg : args) {
        command += " '" + arg + "'";
    }
    // Standard error is merged into the pipe, because main writes its "pdehost: " messages to
    // std::cerr.
    command += " 2>&1";
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t n;
    // Reads in 4096-byte chunks until end of file, so output of any length is kept whole.
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        run.output.append(buffer, n);
    }
    int status = pclose(pipe);
    // pclose returns a wait status. A child ended by a signal is not WIFEXITED, so its code is
    // reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A directory named after the process id. Anything left by an earlier process with the same id is
// removed before use, and the whole tree is removed on destruction.
class TempDir {
public:
    TempDir() {
        mPath = fs::temp_directory_path() / ("pdehost-test-" + std::to_string(getpid()));
        fs::remove_all(mPath);
        fs::create_directories(mPath);
    }
    ~TempDir() { fs::remove_all(mPath); }
    // Gives the path of a file inside the directory, as a string ready to pass as an argument.
    std::string operator/(const std::string& name) const { return (mPath / name).string(); }

private:
    fs::path mPath;
};

// ---- Command line ----

TEST(HostOptionsTest, ActionsAndSettingsAreParsed) {
    HostOptions options;
    std::string error;
    // The trailing arguments that are not options become the bundles, and every option before them
    // is parsed into the fields checked below.
    ASSERT_TRUE(pdehost::ParseArguments({"--set",
                                         "ImSh:4203=1.50",
                                         "--click",
                                         "ImSh:4207:21@0.75",
                                         "--press",
                                         "past",
                                         "--type",
                                         "12",
                                         "--advance",
                                         "0.5",
                                         "--type",
                                         R"(\b\^\v\<\>\\1)",
                                         "--scrap",
                                         "-1.5",
                                         "--setting",
                                         "com.x.Units=int:-2",
                                         "--setting",
                                         "com.x.On=bool:true",
                                         "--setting",
                                         "com.x.Text=str:int:7",
                                         "--window-top",
                                         "61",
                                         "--sheet",
                                         "--orientation",
                                         "2",
                                         "--syncs",
                                         "0",
                                         "--reinit",
                                         "A.plugin",
                                         "B.plugin"},
                                        options, error))
        << error;
    EXPECT_EQ(options.bundles, (std::vector<std::string>{"A.plugin", "B.plugin"}));
    // Only --set, --click, --press, --type, --advance, --type and --scrap make actions (seven);
    // --setting and the flags go to their own fields.
    ASSERT_EQ(options.actions.size(), 7u);
    EXPECT_EQ(options.actions[0].kind, HostAction::kSetControl);
    EXPECT_EQ(options.actions[0].signature, 0x496D5368u); // 'ImSh'
    EXPECT_EQ(options.actions[0].id, 4203);
    EXPECT_EQ(options.actions[0].value, "1.50");
    EXPECT_EQ(options.actions[1].kind, HostAction::kClick);
    EXPECT_EQ(options.actions[1].part, 21);
    EXPECT_DOUBLE_EQ(options.actions[1].seconds, 0.75);
    EXPECT_EQ(options.actions[2].command, 0x70617374u); // 'past'
    EXPECT_EQ(options.actions[3].value, "12");
    EXPECT_DOUBLE_EQ(options.actions[4].seconds, 0.5);
    // Backspace, up, down, left, right, a backslash: the keys the toolkit types.
    EXPECT_EQ(options.actions[5].value, std::string("\x08\x1e\x1f\x1c\x1d\\1"));
    EXPECT_EQ(options.actions[6].kind, HostAction::kScrap);
    EXPECT_EQ(options.actions[6].value, "-1.5");
    ASSERT_EQ(options.settings.size(), 3u);
    // The first prefix names the type, so "str:int:7" is the text "int:7" and not an integer.
    EXPECT_EQ(options.settings[0].integer, -2);
    EXPECT_TRUE(options.settings[1].boolean);
    EXPECT_EQ(options.settings[2].text, "int:7");
    EXPECT_EQ(options.windowTop, 61);
    EXPECT_TRUE(options.sheet);
    EXPECT_EQ(options.orientation, 2);
    // Zero committing Syncs is an accepted count.
    EXPECT_EQ(options.syncCount, 0);
    EXPECT_TRUE(options.reinitialize);
}

// --in names the window of the actions after it, up to --in-dialog; --row clicks a row once or
// twice.
TEST(HostOptionsTest, ActionsGoToTheWindowNamedBeforeThem) {
    HostOptions options;
    std::string error;
    // Each --in sets the window for the actions after it, and --in-dialog returns to the dialog
    // window, written as "".
    ASSERT_TRUE(pdehost::ParseArguments(
        {"--press", "past", "--in", "Mixed Media", "--row", "MMui:307=2:2", "--in", "Page Range",
         "--set", "MMui:343=1", "--in-dialog", "--row", "MMui:307=0", "A.plugin"},
        options, error))
        << error;
    ASSERT_EQ(options.actions.size(), 4u);
    const char* windows[] = {"", "Mixed Media", "Page Range", ""};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(options.actions[i].window, windows[i]) << i;
    }
    EXPECT_EQ(options.actions[1].kind, HostAction::kRow);
    // "MMui:307=2:2" is row 2 clicked twice; "MMui:307=0" has no click count and gets the default
    // of one click.
    EXPECT_EQ(options.actions[1].row, 2u);
    EXPECT_EQ(options.actions[1].clicks, 2u);
    EXPECT_EQ(options.actions[3].row, 0u);
    EXPECT_EQ(options.actions[3].clicks, 1u);
}

TEST(HostOptionsTest, BadArgumentsAreRefusedWithTheReason) {
    // Each case must be refused, and the error only has to contain the reason fragment, so the
    // wording around it may change.
    struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{}, "no plug-in bundle"},
        {{"--bogus", "A.plugin"}, "unknown option --bogus"},
        {{"--ppd"}, "--ppd needs a value"},
        {{"--set", "ImSh4203=1", "A"}, "SIG:ID"},
        {{"--set", "ImSh:4203", "A"}, "--set needs SIG:ID=VALUE"},
        {{"--set", "Im:4203=1", "A"}, "SIG:ID"},
        {{"--click", "ImSh:x", "A"}, "SIG:ID"},
        {{"--click", "ImSh:4207:300", "A"}, "part is a number"},
        {{"--click", "ImSh:4207@-1", "A"}, "seconds from 0"},
        {{"--press", "paste", "A"}, "four-character"},
        {{"--advance", "soon", "A"}, "--advance needs seconds"},
        {{"--type", "1\\n", "A"}, "unknown escape"},
        {{"--type", "1\\", "A"}, "unknown escape"},
        {{"--setting", "K=int:1.5", "A"}, "not a 32-bit integer"},
        {{"--setting", "K=bool:yes", "A"}, "true or false"},
        {{"--setting", "=1", "A"}, "KEY=VALUE"},
        {{"--window-top", "-5", "A"}, "not a number from 0"},
        {{"--orientation", "9", "A"}, "not a number from 0 to 4"},
        {{"--answer", "toolong", "A"}, "one to four characters"},
        {{"--answer", "Im:1=x", "A"}, "SIG:ID"},
        {{"--wait", "KWFe@-1", "A"}, "seconds from 0 to 600"},
        {{"--wait", "KWFe@601", "A"}, "seconds from 0 to 600"},
        {{"--wait", "@5", "A"}, "CMD[@SECONDS]"},
        {{"--home"}, "--home needs a value"},
        {{"--row", "MMui:307", "A"}, "SIG:ID=ROW"},
        {{"--row", "MMui:307=x", "A"}, "the row is a number"},
        {{"--row", "MMui:307=1:3", "A"}, "clicks 1 or 2"},
        {{"--in"}, "--in needs a value"},
    };
    for (const auto& c : cases) {
        // A fresh HostOptions per case keeps one case's parse from affecting the next.
        HostOptions options;
        std::string error;
        EXPECT_FALSE(pdehost::ParseArguments(c.args, options, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// For each entry, the option must both parse with a bundle appended and appear in HelpText, so
// this list has to grow with the parser.
TEST(HostOptionsTest, HelpDocumentsEveryOption) {
    // Every option the parser takes, with a value where it needs one.
    const std::vector<std::vector<std::string>> options = {
        {"--ppd", "x"},
        {"--printer", "x"},
        {"--device-uri", "x"},
        {"--settings", "x"},
        {"--servers", "x"},
        {"--setting", "K=1"},
        {"--orientation", "1"},
        {"--sheet"},
        {"--window-top", "10"},
        {"--set", "ImSh:1=1"},
        {"--click", "ImSh:1"},
        {"--type", "x"},
        {"--press", "past"},
        {"--advance", "1"},
        {"--scrap", "1"},
        {"--reinit"},
        {"--syncs", "1"},
        {"--ticket-out", "x"},
        {"--answer", "ok"},
        {"--wait", "KWFe@1"},
        {"--home", "x"},
        {"--drawing"},
        {"--row", "MMui:307=0"},
        {"--in", "Mixed Media"},
        {"--in-dialog"},
        {"--help"},
        {"-h"},
    };
    const std::string help = pdehost::HelpText();
    for (const auto& option : options) {
        HostOptions parsed;
        std::string error;
        std::vector<std::string> args = option;
        args.push_back("A.plugin");
        EXPECT_TRUE(pdehost::ParseArguments(args, parsed, error)) << option[0] << ": " << error;
        // A plain substring search: an option counts as documented wherever its name occurs in the
        // help text.
        EXPECT_NE(help.find(option[0]), std::string::npos) << option[0] << " is not in --help";
    }
}

// ---- The program ----

TEST(HostProgramTest, ErrorsEndWithAClearMessageAndNonZeroStatus) {
    // Runs the built program. Exit code 2 comes from arguments ParseArguments refuses; 1 comes
    // from a run that fails after parsing, as main returns.
    const std::string shiftpane = VYR_SHIFTPANE_BUNDLE;
    struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"/nonexistent/Nothing.plugin"}, 1, "no plug-in bundle at /nonexistent/Nothing.plugin"},
        {{"--ppd", "/nonexistent/x.ppd", shiftpane}, 1, "no PPD file at /nonexistent/x.ppd"},
        {{"--settings", "/nonexistent/s.plist", shiftpane}, 1, "cannot read /nonexistent/s.plist"},
        {{"--set", "ImSh:9999=1", shiftpane}, 1, "no control ImSh:9999 in the dialog"},
        {{"--set", "bad", shiftpane}, 2, "--set needs SIG:ID=VALUE"},
        {{"--type", "12", shiftpane}, 1, "cannot type \"12\": no control has the keyboard focus"},
        {{"--type", "1\xff", shiftpane}, 1, "cannot type \"1\\xFF\": the text is not UTF-8"},
        {{}, 2, "no plug-in bundle given"},
        {{"--frobnicate", shiftpane}, 2, "unknown option --frobnicate"},
    };
    for (const auto& c : cases) {
        HostRun run = RunHost(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(std::string("pdehost: ") + c.message), std::string::npos)
            << run.output;
    }
    HostRun help = RunHost({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // --help prints exactly HelpText on standard output, with nothing added, and exits 0.
    EXPECT_EQ(help.output, pdehost::HelpText());
}

// Every bundle declares the one PDE plug-in type and the host asks for it: a bundle that lists
// its factory under another type is not loaded.
TEST(HostProgramTest, BundlesAreLoadedThroughTheOnePDEType) {
    // The built bundle's Info.plist must list this type as a key. A copy with the first occurrence
    // replaced by another UUID must then be refused.
    const std::string type = "BDB091F4-E57F-11D3-B5CC-0050E4603277";
    std::ifstream in(std::string(VYR_SHIFTPANE_BUNDLE) + "/Contents/Info.plist");
    std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(info.find("<key>" + type + "</key>"), std::string::npos);

    TempDir dir;
    const std::string bundle = dir / "Shiftpane.plugin";
    fs::copy(VYR_SHIFTPANE_BUNDLE, bundle, fs::copy_options::recursive);
    const std::string other = "72CEE0CB-0686-40E8-81A5-278B8FB64882";
    info.replace(info.find(type), type.size(), other);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the program reads it.
    std::ofstream(bundle + "/Contents/Info.plist", std::ios::trunc) << info;
    HostRun run = RunHost({bundle});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("lists no factory for the PDE plug-in type " + type),
              std::string::npos)
        << run.output;
}

TEST(HostProgramTest, TicketOutLeadsToTheJobDataFile) {
    TempDir dir;
    const std::string ticket = dir / "ticket.plist";
    // The --setting values give the panel settings to write into job data, and --ticket-out hands
    // the ticket to the caller.
    HostRun run =
        RunHost({"--setting", "com.vanta.imageshift.ImageFlag=int:1", "--setting",
                 "com.vanta.imageshift.frontX=str:2", "--setting",
                 "com.vanta.imageshift.Units=int:1", "--ticket-out", ticket, VYR_SHIFTPANE_BUNDLE});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Enable Image Shift: Yes"), std::string::npos) << run.output;

    std::ifstream in(ticket, std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(xml.empty());
    // The ticket file is an XML property list whose root must be a dictionary. The job-data path
    // is its value under the panel's VYR.PSData key.
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(xml.data()),
                                  CFIndex(xml.size()));
    auto dict = static_cast<CFDictionaryRef>(CFPropertyListCreateWithData(
        kCFAllocatorDefault, data, kCFPropertyListImmutable, nullptr, nullptr));
    CFRelease(data);
    ASSERT_NE(dict, nullptr);
    ASSERT_EQ(CFGetTypeID(dict), CFDictionaryGetTypeID());
    auto path = static_cast<CFStringRef>(
        CFDictionaryGetValue(dict, CFSTR("VYR.PSData.com.vanta.print.pde.Shiftpane")));
    ASSERT_NE(path, nullptr);
    char file[1024];
    // The path string belongs to the dictionary, so it is copied out before CFRelease(dict).
    ASSERT_TRUE(CFStringGetCString(path, file, sizeof(file), kCFStringEncodingUTF8));
    CFRelease(dict);

    pdehost::JobDataFile job = pdehost::ReadJobDataFile("key", file);
    // Removed by the test, because with --ticket-out pdehost leaves the file for the caller.
    std::remove(file);
    EXPECT_EQ(job.error, "");
    ASSERT_GE(job.records.size(), 4u);
    // The first record is at site -9 with the bytes "*KWImageFlag".
    EXPECT_EQ(job.records[0].site, -9);
    EXPECT_EQ(job.records[0].bytes, "*KWImageFlag");
    // The report shows the same records.
    EXPECT_NE(run.output.find("site 81: \"%%BeginFeature: *KWImageFrontX 200\\n"),
              std::string::npos)
        << run.output;
}

// Without --ticket-out nobody takes the job-data files: pdehost removes them when it exits.
TEST(HostProgramTest, WithoutTicketOutTheJobDataFilesGoAtExit) {
    // Three committing Syncs, and no --ticket-out, so main removes the named files at exit.
    HostRun run =
        RunHost({"--setting", "com.vanta.imageshift.ImageFlag=int:1", "--setting",
                 "com.vanta.imageshift.Units=int:1", "--syncs", "3", VYR_SHIFTPANE_BUNDLE});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string marker = "== Job data VYR.PSData.com.vanta.print.pde.Shiftpane = ";
    const size_t at = run.output.find(marker);
    ASSERT_NE(at, std::string::npos) << run.output;
    const size_t start = at + marker.size();
    // The path is the rest of the marker's line.
    const std::string path = run.output.substr(start, run.output.find('\n', start) - start);
    // rfind with position 0 checks a prefix: the file lies in /tmp and starts with Vanta.temp.
    EXPECT_EQ(path.rfind("/tmp/Vanta.temp", 0), 0u) << path;
    EXPECT_FALSE(fs::exists(path));
    // Collect reads the records before main removes the file, so the report still lists them.
    EXPECT_NE(run.output.find("site 81: "), std::string::npos) << "the records were read first";
}

// A job-data file named by the settings the run starts from is the caller's: it stays, also when
// the run fails.
TEST(HostProgramTest, JobDataFilesOfTheSettingsStay) {
    TempDir dir;
    const std::string settings = dir / "settings.plist";
    // A file named in the /tmp/Vanta.temp form used by the run's own job-data files, so only its
    // coming from the settings keeps it.
    const std::string file = "/tmp/Vanta.temp" + std::to_string(4000000000u + getpid() % 1000);
    std::ofstream(file) << "a saved job's data";
    std::ofstream(settings) << "<plist version=\"1.0\"><dict><key>VYR.PSData.com.vanta.x</key>"
                               "<string>" +
                                   file + "</string></dict></plist>";
    // The first bundle runs through. The second does not exist under dir, so that run fails; the
    // file must stay either way.
    for (const std::string& bundle : {std::string(VYR_SHIFTPANE_BUNDLE), dir / "None.plugin"}) {
        HostRun run = RunHost({"--settings", settings, bundle});
        EXPECT_TRUE(fs::exists(file)) << run.output;
    }
    // pdehost leaves this file, so the test removes it itself.
    std::remove(file.c_str());
}

// An item the ticket refuses (a string XML cannot carry) is named in the message.
TEST(HostProgramTest, ARefusedSettingsItemIsNamed) {
    TempDir dir;
    const std::string settings = dir / "settings.plist";
    // The string holds the byte 0x01, which an XML property list cannot carry.
    std::ofstream(settings) << "<plist version=\"1.0\"><dict><key>com.vanta.test.RefusedItem"
                               "</key><string>a\x01b</string></dict></plist>";
    HostRun run = RunHost({"--settings", settings, VYR_SHIFTPANE_BUNDLE});
    EXPECT_EQ(run.exitCode, 1);
    // The whole output is this one line, so nothing else is printed before the refusal, and the
    // exit code is 1.
    EXPECT_EQ(run.output, "pdehost: " + settings +
                              ": cannot put item com.vanta.test.RefusedItem into the ticket\n");
}

// ---- Reading and showing job data ----

// /tmp on a file system without access lists (ramfs, in a private mount name space): Shiftpane's
// job data holds no password, so it is written readable by everyone, and the user is told why,
// once.
TEST(HostProgramTest, WithoutAccessListsJobDataWithoutPasswordIsWrittenAndTheUserIsTold) {
    // The lambda runs with a ramfs mounted at /tmp in a private mount name space, and its own home
    // directory under it. The run is skipped where no such name space can be made.
    const ramfs_test::RamfsRun run = ramfs_test::RunWithRamfsAt("/tmp", [] {
        mkdir("/tmp/home", 0700);
        const int code =
            ramfs_test::RunProgram({VYR_PDEHOST, "--home", "/tmp/home", "--syncs", "2",
                                    "--ticket-out", "/tmp/ticket.plist", VYR_SHIFTPANE_BUNDLE});
        // PrintFileModes adds the mode of each Vanta.temp file to the output after pdehost's
        // report.
        ramfs_test::PrintFileModes("/tmp", "Vanta.temp");
        return code;
    });
    if (run.skipped) {
        GTEST_SKIP() << "no private mount name space here";
    }
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // --syncs 2 gives two Sync lines, each with status 0.
    EXPECT_NE(run.output.find("  Sync -> 0\n  Sync -> 0\n"), std::string::npos) << run.output;
    // Once in the dialog, not at each Sync.
    EXPECT_NE(run.output.find("\nAlerts:\n  The print job's settings can be read by every user of "
                              "this computer.\n\n"),
              std::string::npos)
        << run.output;
    // The pattern is anchored at the end of the output, so the mode line is the last thing
    // printed, with mode 644.
    EXPECT_TRUE(
        std::regex_search(run.output, std::regex("\nfile /tmp/Vanta\\.temp[0-9]+ mode 644\n$")))
        << run.output;
}

// The same for one dialog of the four panels, three of which write job data: the user is told
// once, and the standard-error line comes once, though each bundle carries its own copy of the
// support library.
TEST(HostProgramTest, WithoutAccessListsOneDialogOfFourPanelsTellsTheUserOnce) {
    // Four panels in one dialog, three of which write job data. This gives three files of mode
    // 644, one alert, and one standard-error line.
    const ramfs_test::RamfsRun run = ramfs_test::RunWithRamfsAt("/tmp", [] {
        mkdir("/tmp/home", 0700);
        const int code =
            ramfs_test::RunProgram({VYR_PDEHOST, "--home", "/tmp/home", "--ticket-out",
                                    "/tmp/ticket.plist", VYR_TINTPANE_BUNDLE, VYR_QUIREPANE_BUNDLE,
                                    VYR_GAUGEPANE_BUNDLE, VYR_SHIFTPANE_BUNDLE});
        ramfs_test::PrintFileModes("/tmp", "Vanta.temp");
        return code;
    });
    if (run.skipped) {
        GTEST_SKIP() << "no private mount name space here";
    }
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Counts the non-overlapping matches of the pattern in the whole output.
    auto count = [&run](const std::string& pattern) {
        const std::regex expression(pattern);
        return std::distance(std::sregex_iterator(run.output.begin(), run.output.end(), expression),
                             std::sregex_iterator());
    };
    EXPECT_EQ(count("file /tmp/Vanta\\.temp[0-9]+ mode 644\n"), 3) << run.output;
    EXPECT_EQ(count("The print job's settings can be read by every user of this computer\\."), 1)
        << run.output;
    EXPECT_EQ(count("Vanta: job-data files are readable by every local user"), 1) << run.output;
}

TEST(JobDataTest, MalformedFilesAreReportedNotMisread) {
    TempDir dir;
    struct {
        const char* content;
        const char* error;
        size_t records;
    } cases[] = {
        {"<plist version=\"1.0\"><dict/></plist>", "the root is not an array", 0},
        {"<plist version=\"1.0\"><array><integer>81</integer></array></plist>",
         "an odd number of entries", 0},
        {"<plist version=\"1.0\"><array><integer>81</integer><data>QQ==</data>"
         "<string>x</string><data>QQ==</data></array></plist>",
         "entry 2 is not a (site, data) pair", 1},
        {"not a property list", "is not a property list", 0},
    };
    for (const auto& c : cases) {
        std::string path = dir / "job";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        pdehost::JobDataFile file = pdehost::ReadJobDataFile("k", path);
        EXPECT_NE(file.error.find(c.error), std::string::npos) << file.error;
        EXPECT_EQ(file.records.size(), c.records);
    }
    // A file that does not exist is reported as "cannot read", not as a parse error.
    EXPECT_NE(pdehost::ReadJobDataFile("k", dir / "missing").error.find("cannot read"),
              std::string::npos);
}

TEST(JobDataTest, BytesAreQuotedSoThatEveryByteShows) {
    // A double quote and a backslash get a backslash each; \n, \r and \t are written by name.
    EXPECT_EQ(pdehost::QuoteBytes("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(pdehost::QuoteBytes("x\n\r\t"), "\"x\\n\\r\\t\"");
    // NUL, DEL and bytes above 0x7E, such as those of a multibyte UTF-8 sequence, each become \x
    // with two uppercase hex digits, byte by byte.
    EXPECT_EQ(pdehost::QuoteBytes(std::string("\0\x7F\xC3\xA9", 4)), "\"\\x00\\x7F\\xC3\\xA9\"");
}

// ---- Report ----

// A summary title is followed by ": " unless it brings its own colon.
TEST(HostReportTest, SummaryLinesShowEachTitleWithOneColon) {
    pdehost::DialogResult result;
    pdehost::PanelRun panel;
    // initialized is set as a successful Initialize would set it; it marks the panel as shown in
    // the dialog.
    panel.initialized = true;
    panel.summary = {{"Chapter Starts:", "5,9"}, {"Copies", "2"}, {"", "none"}};
    result.panels.push_back(panel);
    const std::string report = pdehost::FormatReport(HostOptions(), result);
    // "Chapter Starts:" keeps its single colon, "Copies" gains ": ", and an empty title still gets
    // ": " before its text.
    EXPECT_NE(report.find("\n  Summary:\n    Chapter Starts: 5,9\n    Copies: 2\n    : none\n"),
              std::string::npos)
        << report;
}

} // namespace
