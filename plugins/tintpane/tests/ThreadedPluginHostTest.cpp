// The whole plug-in through the host: the print modes with and without a colour server, the
// expert dialog's OK and Cancel and the custom RGB dialog. The fetch runs on a worker thread, so
// the suite's name begins with "Threaded" (`make test-tsan` runs it).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pdehost/tests/HostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using pdehost::DialogResult;

// Choosing the colour server 127.0.0.2 through the address pane, and waiting for its features.
const std::vector<std::string> kWithServer = {
    "--set", "bidi:0=1", "--answer", "paed:0=127.0.0.2", "--answer", "ok", "--wait", "KWFe"};

class ThreadedTintpaneHost : public pdehost::testsupport::HostHomeTest {
protected:
    ThreadedTintpaneHost() : HostHomeTest("tintpane-home-") {}
    // Runs the dialog over Tintpane after its first fetch, with a fresh home of its own.
    DialogResult Run(std::vector<std::string> args) {
        fs::remove_all(mHome);
        fs::create_directories(mHome);
        args.insert(args.begin(), {"--home", mHome.string(), "--wait", "KWFe"});
        args.push_back(VYR_TINTPANE_BUNDLE);
        pdehost::HostOptions options;
        DialogResult result = pdehost::testsupport::RunHostDialog(args, options);
        pdehost::RemoveJobDataFiles(result);
        return result;
    }
    static std::string Summary(const DialogResult& result, const std::string& title) {
        return pdehost::testsupport::SummaryLine(result, title);
    }
    // The records of `site` whose bytes begin with `prefix`.
    static std::vector<std::string> Records(const DialogResult& result, SInt32 site,
                                            const std::string& prefix = "") {
        std::vector<std::string> found;
        for (const auto& file : result.jobData) {
            for (const auto& record : file.records) {
                if (record.site == site && record.bytes.rfind(prefix, 0) == 0) {
                    found.push_back(record.bytes);
                }
            }
        }
        return found;
    }
    static std::string Feature(const std::string& keyword, const std::string& option,
                               const std::string& code) {
        return "%%BeginFeature: " + keyword + " " + option + "\n" + code + "\n%%EndFeature\n";
    }
    static bool TicketHasMode(const DialogResult& result, int mode) {
        return result.ticketXML.find("<key>com.vanta.print.pde.Tintpane.ColorMode</key>\n\t"
                                     "<integer>" +
                                     std::to_string(mode) + "</integer>") != std::string::npos;
    }
};

TEST_F(ThreadedTintpaneHost, PrintModesWithAndWithoutAColourServer) {
    struct Mode {
        const char* radio; // the radio's --set, null for the mode the PPD starts in
        const char* title;
        int value;
        const char* colorMode; // the colour-mode option that prints
    };
    const Mode modes[] = {
        {nullptr, "Standard Color", 1, "CMYK"},
        {"sRd1:303=1", "Grayscale", 3, "Grayscale"},
        {"sRd1:302=1", "Expert Color", 2, "CMYK"}, // expert prints with CMYK, keeps value 2
    };
    for (bool server : {false, true}) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::string(mode.title) + (server ? " with server" : " without server"));
            std::vector<std::string> args = server ? kWithServer : std::vector<std::string>{};
            if (mode.radio != nullptr) {
                args.insert(args.end(), {"--set", mode.radio});
            }
            DialogResult result = Run(args);
            ASSERT_TRUE(result.panels.at(0).initialized);
            EXPECT_EQ(Summary(result, "Print Mode"), mode.title);
            EXPECT_TRUE(TicketHasMode(result, mode.value));
            EXPECT_EQ(Records(result, 70, "%%BeginFeature: *KWColorMode ").size(), 1u);
            EXPECT_EQ(Records(result, 70,
                              "%%BeginFeature: *KWColorMode " + std::string(mode.colorMode) + "\n")
                          .size(),
                      1u);
            const std::vector<std::string> keywords = Records(result, -9);
            EXPECT_EQ(keywords.at(0), "*KWColorMode");
            if (server) {
                EXPECT_EQ(Summary(result, "*KWSpotColors"), "On");
                EXPECT_EQ(Records(result, 70, "%%BeginFeature: *KWSpotColors").at(0),
                          Feature("*KWSpotColors", "On", "userdict /VKSpotColors true put"));
                EXPECT_EQ(std::count(keywords.begin(), keywords.end(), "*KWRGBSep"), 0);
            } else {
                EXPECT_EQ(Summary(result, "Spot Color Matching"), "On");
                EXPECT_EQ(std::count(keywords.begin(), keywords.end(), "*KWRGBSep"), 1);
                EXPECT_EQ(keywords.size(), 14u); // mode, two pane features, eleven expert
            }
        }
    }
}

TEST_F(ThreadedTintpaneHost, ExpertDialogOKKeepsAndCancelRestoresEveryFeature) {
    const std::vector<std::string> changes = {"--answer", "JXSE:201=3", "--answer", "JXSE:207=2",
                                              "--answer", "JXSE:208=1", "--answer", "JXSE:210=3"};
    const std::vector<std::pair<std::string, std::string>> before = Run({}).panels.at(0).summary;
    for (const char* button : {"ok", "not!"}) {
        std::vector<std::string> args = {"--click", "Cntl:108"};
        args.insert(args.end(), changes.begin(), changes.end());
        args.insert(args.end(), {"--answer", button});
        DialogResult result = Run(args);
        ASSERT_EQ(result.dialogs.size(), 5u) << button;
        EXPECT_EQ(Summary(result, "Print Mode"), "Expert Color");
        if (std::string(button) == "ok") {
            EXPECT_EQ(Summary(result, "RGB Source"), "None");
            EXPECT_EQ(Summary(result, "Spot Color Matching"), "Off");
            EXPECT_EQ(Summary(result, "Pure Black Text/Graphics"), "On");
            EXPECT_EQ(Summary(result, "RGB Gamma"), "2.2");
            // RGB source none disables RGB separation: it sends nothing.
            EXPECT_TRUE(Records(result, 70, "%%BeginFeature: *KWRGBSep").empty());
        } else {
            std::vector<std::pair<std::string, std::string>> after = result.panels.at(0).summary;
            after.at(0) = before.at(0); // the print mode changed: the dialog selects expert
            EXPECT_EQ(after, before);
            EXPECT_EQ(Records(result, 70, "%%BeginFeature: *KWRGBSep").size(), 1u);
        }
    }
}

TEST_F(ThreadedTintpaneHost, AnUnreachableServerIsToldAndThePPDsFeaturesFollow) {
    // No colour server answers at 127.0.0.250: the alert tells why and clears the two-way switch,
    // and the pane goes back to the PPD's own expert features.
    DialogResult result = Run({"--set", "bidi:0=1", "--answer", "paed:0=127.0.0.250", "--answer",
                               "ok", "--answer", "ok", "--wait", "KWFe", "--wait", "KWFe"});
    ASSERT_EQ(result.dialogs.size(), 3u);
    EXPECT_EQ(result.dialogs.at(2).operation,
              "\"The print server reported an error.\": --press ok");
    EXPECT_EQ(Summary(result, "Spot Color Matching"), "On");
    EXPECT_EQ(Records(result, -9).size(), 14u);
}

TEST_F(ThreadedTintpaneHost, CustomRGBCancelRestoresTheValuesOfItsOwnOpening) {
    // OTHER opens the custom RGB dialog: 2.2 is kept with OK. Away and back to OTHER opens it
    // again; there 1.0 is chosen and cancelled, which puts back 2.2, not the values the dialog
    // had when it was made.
    DialogResult result = Run({"--ppd",    VYR_TINTPANE_TESTDATA "/other-rgb.ppd",
                               "--click",  "Cntl:108",
                               "--answer", "JXSE:201=4",
                               "--answer", "RGBs:201=3",
                               "--answer", "ok",
                               "--answer", "JXSE:201=1",
                               "--answer", "JXSE:201=4",
                               "--answer", "RGBs:201=1",
                               "--answer", "RGBs:202=3",
                               "--answer", "not!",
                               "--answer", "ok"});
    ASSERT_EQ(result.dialogs.size(), 9u);
    EXPECT_EQ(result.dialogs.at(1).operation.substr(0, 14), "\"Custom RGB\": ");
    EXPECT_EQ(Summary(result, "RGB Source"), "Other");
    EXPECT_EQ(Summary(result, "RGB Gamma"), "2.2");
    EXPECT_EQ(Summary(result, "RGB White Point"), "6500 K");
}

} // namespace
