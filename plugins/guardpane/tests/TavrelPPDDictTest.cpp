// The option record written into the PPD dictionary.
#include "CTavrelOptions.h"
#include "GuardpaneTestSupport.h"

#include <map>
#include <memory>
#include <string>

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"

namespace {

using guardpane_test::OpenedPPD;
using guardpane_test::TempHome;

using Entries = std::map<std::string, std::string>;

// Reads MediaTypes.plist from the resources directory and parses it; the caller owns the result,
// and a missing or unparsable file gives null, which SetUp's assertion catches.
CFDictionaryRef LoadMediaTypes() {
    const std::string path = std::string(VYR_GUARDPANE_RESOURCES) + "/MediaTypes.plist";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CFRef<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                       static_cast<CFIndex>(bytes.size())));
    // The result is cast without a type check, so the file's root must be a dictionary.
    return static_cast<CFDictionaryRef>(
        CFPropertyListCreateWithData(nullptr, data.get(), 0, nullptr, nullptr));
}

// Callback for CFDictionaryApplyFunction: the context is the Entries map, and every key and value
// is taken to be a CFString.
void Collect(const void* key, const void* value, void* context) {
    (*static_cast<Entries*>(context))[CFStringToUTF8(static_cast<CFStringRef>(key))] =
        CFStringToUTF8(static_cast<CFStringRef>(value));
}

class TavrelPPDDict : public ::testing::Test {
protected:
    void SetUp() override {
        // Queue Zul is set before CreateInstance so the panel is built for it.
        CModelInfo::SetTavrelPrinterName(nullptr, "Zul");
        mPanel.reset(CTavrelOptions::CreateInstance(nullptr, false));
        // The PPD is opened from the named file; Take hands it to the panel only after the null
        // check.
        OpenedPPD ppd("TavrelZul.ppd");
        ASSERT_NE(ppd.Get(), nullptr);
        mPanel->SetCUPSPPD(ppd.Take());
        CFRef<CFDictionaryRef> media(LoadMediaTypes());
        ASSERT_TRUE(media);
        mPanel->SetMediaTypes(media.get());
        // CFType callbacks retain keys and values; the one dictionary serves every Write in a
        // test, so entries from earlier writes stay unless the panel removes them.
        mDict.reset(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks));
    }

    Entries Write(SInt16 pane) {
        // The pane's keywords are added, replaced or removed, then the whole dictionary, older
        // entries included, is copied into a sorted map.
        mPanel->SetTavrelPPDDict(pane, mDict.get());
        Entries out;
        CFDictionaryApplyFunction(mDict.get(), Collect, &out);
        return out;
    }

    TavrelOptionsData& Data() { return mPanel->Data(); }

    TempHome mHome;
    std::unique_ptr<CTavrelOptions> mPanel;
    CFRef<CFMutableDictionaryRef> mDict;
};

// Defaults are not written as their numbers: processing mode 10 gives PrintDelete and faceDown 0
// gives True, while textGraphicsQuality and glossPrint, both 1, give False; KWPlainQuality appears
// because the default medium is Plain, and KWSP_TIFFDPI is absent while save-as is off.
TEST_F(TavrelPPDDict, AllDefaults) {
    const Entries expected = {
        {"KWSP_Processing", "PrintDelete"},
        // Extras
        {"KWSeparations", "Automatic"},
        {"KWPrintOwnColor", "False"},
        {"KWProgressives", "False"},
        {"KWSP_OutputSlug", "False"},
        {"KWColorPostflt", "False"},
        {"KWSP_SaveAs", "False"},
        {"KWSP_AutoBlack", "True"},
        {"KWSP_Mirror", "False"},
        {"KWSP_Invert", "False"},
        // Page
        {"KWDuplex", "False"},
        {"KWFaceDown", "True"},
        {"KWCollate", "True"},
        {"KWOutputOrder", "Forward"},
        {"KWUserRotate180", "False"},
        {"KWSP_Imposition", "None"},
        {"KWSP_SS_SecSize", "16"},
        {"KWSP_ImpPgSize", "Letter"},
        {"KWSP_ImpCrpMrk", "CopyMarksMedium"},
        {"KWSP_ImpOrient", "Portrait"},
        {"KWSP_SS_SRRows", "R1"},
        {"KWSP_SS_SRCols", "C1"},
        {"KWSP_ImpSc2Fit", "False"},
        {"KWMediaType", "Plain"},
        {"KWPlainQuality", "PlainNormal"},
        // Output
        {"KWOutputBin", "TopBin"},
        {"KWSP_FinishingType", "None"},
        {"KWOrientationOvr", "False"},
        {"KWStapler", "False"},
        {"KWOffsetJobs", "True"},
        {"KWPunchHoleType", "None"},
        {"KWPunchEdge", "Left"},
        {"KWFold", "None"},
        {"KWCopierBooklet", "FoldStaple"},
        {"KWSP_FoldSize", "FA4"},
        {"KWSP_Cover", "FrontCover"},
        {"KWSP_CoverMedia", "CGlossy"},
        {"KWSP_CoverTray", "Tray4"},
        {"KWSP_BookletImpose", "Off"},
        // Quality
        {"KWImageSmooth", "False"},
        {"KWTextGfxQual", "False"},
        {"KWSP_EdgeSmooth", "True"},
        {"KWTrapping", "False"},
        {"KWSP_SplProof", "False"},
        {"KWSP_CMYKOvPrnt", "False"},
        {"KWSP_GradSmooth", "False"},
        {"KWSP_PDFX3Compliant", "False"},
        {"KWSP_GlossPrint", "False"},
    };
    EXPECT_EQ(Write(kTavrelAllPanes), expected);
}

// One option value and the choice it writes.
struct ValueCase {
    // Becomes the instantiated test's name.
    const char* name;
    // Pointer to the SInt16 member this case sets, applied with .* to the panel's record.
    SInt16 TavrelOptionsData::*field;
    SInt16 value;
    const char* keyword;
    const char* choice; // null: the keyword is not in the dictionary
};

class TavrelPPDDictValues : public TavrelPPDDict,
                            public ::testing::WithParamInterface<ValueCase> {};

TEST_P(TavrelPPDDictValues, WriteTheirChoice) {
    const ValueCase& c = GetParam();
    // Only this field changes and all others keep their defaults, so the written choice follows
    // from this value alone.
    Data().*c.field = c.value;
    const Entries entries = Write(kTavrelAllPanes);
    // A null choice requires the keyword to be left out entirely, not written empty.
    if (c.choice == nullptr) {
        EXPECT_EQ(entries.count(c.keyword), 0u);
    } else {
        ASSERT_EQ(entries.count(c.keyword), 1u);
        EXPECT_EQ(entries.at(c.keyword), c.choice);
    }
}

using D = TavrelOptionsData;

// Values outside a table follow no single rule: separations 99 and finishing -1 write None, bins 0
// and 9 both write FinisherBin, duplex 5 writes ShortEdge and section size 9 writes 64, while crop
// marks 0, 7 and -2, folds 0 and 6 and media type 5 are left out; flags differ too, glossPrint 2
// giving True and trapping 2 False.
INSTANTIATE_TEST_SUITE_P(
    Choices, TavrelPPDDictValues,
    ::testing::Values(
        ValueCase{"SeparationsThree", &D::separations, 3, "KWSeparations", "None"},
        ValueCase{"SeparationsCanvas", &D::separations, 8, "KWSeparations", "Canvas"},
        ValueCase{"SeparationsOutOfTable", &D::separations, 99, "KWSeparations", "None"},
        ValueCase{"DuplexLong", &D::duplex, 2, "KWDuplex", "LongEdge"},
        ValueCase{"DuplexOther", &D::duplex, 5, "KWDuplex", "ShortEdge"},
        ValueCase{"FaceUp", &D::faceDown, 1, "KWFaceDown", "False"},
        ValueCase{"Reverse", &D::outputOrder, 1, "KWOutputOrder", "Reverse"},
        ValueCase{"SectionAll", &D::sectionSize, 1, "KWSP_SS_SecSize", "All"},
        ValueCase{"SectionOther", &D::sectionSize, 9, "KWSP_SS_SecSize", "64"},
        ValueCase{"CropNone", &D::impCropMarks, 6, "KWSP_ImpCrpMrk", "CopyMarksNone"},
        ValueCase{"CropZero", &D::impCropMarks, 0, "KWSP_ImpCrpMrk", nullptr},
        ValueCase{"CropPastTable", &D::impCropMarks, 7, "KWSP_ImpCrpMrk", nullptr},
        ValueCase{"CropNegative", &D::impCropMarks, -2, "KWSP_ImpCrpMrk", nullptr},
        ValueCase{"BinZero", &D::outputBin, 0, "KWOutputBin", "FinisherBin"},
        ValueCase{"BinNine", &D::outputBin, 9, "KWOutputBin", "FinisherBin"},
        ValueCase{"BinSeven", &D::outputBin, 7, "KWOutputBin", "Bin7"},
        ValueCase{"StaplerZero", &D::stapler, 0, "KWStapler", "False"},
        ValueCase{"StaplerNine", &D::stapler, 9, "KWStapler", "2Right"},
        ValueCase{"FinishingFolding", &D::finishingType, 4, "KWSP_FinishingType", "Folding"},
        ValueCase{"FinishingNegative", &D::finishingType, -1, "KWSP_FinishingType", "None"},
        ValueCase{"PunchEdgeZero", &D::punchEdge, 0, "KWPunchEdge", "None"},
        ValueCase{"PunchEdgeTop", &D::punchEdge, 3, "KWPunchEdge", "Top"},
        ValueCase{"PunchFour", &D::punchHoleType, 4, "KWPunchHoleType", "4Even"},
        ValueCase{"OrientationTwo", &D::orientationOverride, 2, "KWOrientationOvr", "False"},
        ValueCase{"FoldZ", &D::fold, 4, "KWFold", "ZFold"},
        ValueCase{"FoldPastChoices", &D::fold, 6, "KWFold", nullptr},
        ValueCase{"FoldZero", &D::fold, 0, "KWFold", nullptr},
        ValueCase{"CoverTrayFive", &D::coverTray, 5, "KWSP_CoverTray", "Tray5"},
        ValueCase{"GlossTwo", &D::glossPrint, 2, "KWSP_GlossPrint", "True"},
        ValueCase{"TextQualityZero", &D::textGraphicsQuality, 0, "KWTextGfxQual", "True"},
        ValueCase{"ProofAnyNonZero", &D::splitProof, 5, "KWSP_SplProof", "True"},
        ValueCase{"TrappingTwo", &D::trapping, 2, "KWTrapping", "False"},
        ValueCase{"MediaTypeGlossy", &D::mediaType, 2, "KWMediaType", "Glossy"},
        ValueCase{"MediaTypePastChoices", &D::mediaType, 5, "KWMediaType", nullptr}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST_F(TavrelPPDDict, ProcessingModesOutsideTheTableWriteNothing) {
    // Mode 9 has no name in the processing table, so no keyword is written.
    Data().processingMode = 9;
    EXPECT_EQ(Write(kTavrelFilePane).count("KWSP_Processing"), 0u);
    Data().processingMode = 16;
    EXPECT_EQ(Write(kTavrelFilePane).at("KWSP_Processing"), "SendAndHold");
    // Mode 17 is also outside the table; the panel neither writes nor removes the keyword, so the
    // SendAndHold written for 16 stays in the shared dictionary.
    Data().processingMode = 17;
    EXPECT_EQ(Write(kTavrelFilePane).at("KWSP_Processing"), "SendAndHold"); // left as it was
}

TEST_F(TavrelPPDDict, TheTIFFResolutionIsWrittenOnlyWhileSavingAsTIFF) {
    Data().saveAs = 1;
    Data().tiffDPI = 3;
    // With save-as on, resolution 3 writes Save600 and 2 writes Save300.
    EXPECT_EQ(Write(kTavrelExtrasPane).at("KWSP_TIFFDPI"), "Save600");
    Data().tiffDPI = 4; // past the table
    // Unlike the processing mode, a resolution past the table removes the Save600 left by the
    // previous write.
    EXPECT_EQ(Write(kTavrelExtrasPane).count("KWSP_TIFFDPI"), 0u);
    Data().tiffDPI = 2;
    EXPECT_EQ(Write(kTavrelExtrasPane).at("KWSP_TIFFDPI"), "Save300");
    Data().saveAs = 0;
    const Entries entries = Write(kTavrelExtrasPane);
    EXPECT_EQ(entries.at("KWSP_SaveAs"), "False");
    // Turning save-as off writes False and drops the resolution keyword whatever tiffDPI holds.
    EXPECT_EQ(entries.count("KWSP_TIFFDPI"), 0u); // the earlier resolution is taken out
}

TEST_F(TavrelPPDDict, ImpositionChoicesFollowTheTrayFlag) {
    // With the tray flag set, imposition 2 and page size 4 write PerfectBound and A4.
    Data().impositionTray = 1;
    Data().imposition = 2; // the menu leaves out the PPD's first choice
    Data().impPageSize = 4;
    Entries entries = Write(kTavrelPagePane);
    EXPECT_EQ(entries.at("KWSP_Imposition"), "PerfectBound");
    EXPECT_EQ(entries.at("KWSP_ImpPgSize"), "A4");
    // With the flag cleared, the same stored numbers write None and Letter.
    Data().impositionTray = 0;
    entries = Write(kTavrelPagePane);
    EXPECT_EQ(entries.at("KWSP_Imposition"), "None");
    EXPECT_EQ(entries.at("KWSP_ImpPgSize"), "Letter");
}

TEST_F(TavrelPPDDict, MediaQualityFollowsTheMediaTypeAndAnEarlierTypesQualityGoes) {
    Data().mediaType = 2; // Glossy
    // Only the quality keyword of the current medium is written, so Glossy's quality 3 gives
    // KWGlossyQuality and no Plain quality.
    Data().mediaQuality = 3;
    Entries entries = Write(kTavrelPagePane);
    EXPECT_EQ(entries.at("KWMediaType"), "Glossy");
    EXPECT_EQ(entries.at("KWGlossyQuality"), "GlossyPhoto");
    EXPECT_EQ(entries.count("KWPlainQuality"), 0u);

    // Transparency has no quality keyword, so the Glossy one from the previous write is removed
    // and none takes its place.
    Data().mediaType = 3; // Transparency: no quality menu
    Data().mediaQuality = 1;
    entries = Write(kTavrelPagePane);
    EXPECT_EQ(entries.at("KWMediaType"), "Transparency");
    EXPECT_EQ(entries.count("KWGlossyQuality"), 0u);
    EXPECT_EQ(entries.count("KWPlainQuality"), 0u);

    // Quality 3 is past Plain's choices, so no quality is written.
    Data().mediaType = 1; // Plain, with a quality past its choices
    Data().mediaQuality = 3;
    entries = Write(kTavrelPagePane);
    EXPECT_EQ(entries.count("KWPlainQuality"), 0u);
}

// A stored media type that names no choice of the PPD's four is refused: neither a media type
// nor a quality is written, and nothing past the choice list is read.
TEST_F(TavrelPPDDict, AStoredMediaTypeOutsideThePPDsChoicesWritesNone) {
    // Values are stored straight into the panel's preference domain, not through the panel's
    // setters.
    CFStringRef domain = mPanel->ModelInfo().GetTavrelPrefName();
    // Zero, negatives, one past the four choices and both SInt16 limits; each fits the field, and
    // the assertion below shows reading keeps it unchanged.
    for (SInt32 stored : {0, -1, 5, 32767, -32768}) {
        SCOPED_TRACE(stored);
        CFRef<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberSInt32Type, &stored));
        CFPreferencesSetAppValue(CFSTR("KWMediaType"), n.get(), domain);
        mPanel->GetPaneOptionsFromPrefs(kTavrelPagePane);
        ASSERT_EQ(Data().mediaType, stored);
        Data().mediaQuality = 1;
        // Cleared each round so a keyword left by an earlier round is not taken for one written
        // now.
        CFDictionaryRemoveAllValues(mDict.get());
        const Entries entries = Write(kTavrelPagePane);
        for (const char* keyword : {"KWMediaType", "KWPlainQuality", "KWGlossyQuality"}) {
            EXPECT_EQ(entries.count(keyword), 0u) << keyword;
        }
        // The rest of the Page pane is still written.
        EXPECT_EQ(entries.at("KWDuplex"), "False");
    }
}

TEST_F(TavrelPPDDict, WithoutAPPDTheChoicesOfThePPDAreLeftOut) {
    // Without a PPD, keywords whose choices come from the PPD are left out, while fixed ones such
    // as KWDuplex still go out.
    mPanel->SetCUPSPPD(nullptr);
    const Entries entries = Write(kTavrelAllPanes);
    for (const char* keyword : {"KWMediaType", "KWOutputBin", "KWFold", "KWSP_ImpOrient"}) {
        EXPECT_EQ(entries.count(keyword), 0u) << keyword;
    }
    EXPECT_EQ(entries.at("KWDuplex"), "False");
}

TEST_F(TavrelPPDDict, APaneNumberPastSevenWritesNothing) {
    // Panes past seven, negative panes and the accessories pane all leave the empty dictionary
    // empty.
    EXPECT_TRUE(Write(8).empty());
    EXPECT_TRUE(Write(-1).empty());
    EXPECT_TRUE(Write(kTavrelAccessoriesPane).empty());
}

} // namespace
