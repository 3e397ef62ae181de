// The option record as PPD-dictionary entries: PPD main keyword -> choice name.
#include "CTavrelOptions.h"

#include "TavrelOptionFields.h"
#include "platform/cf/CFStringUTF8.h"

#include <span>
#include <string>
#include <vector>

namespace {

// Each table is indexed by the option value. An empty string marks a value that has no choice,
// which Lookup turns into null.
constexpr const char* kTIFFDPIPPDKeys[] = {"", "Save72", "Save300", "Save600"};
constexpr const char* kCropMarkPPDKeys[] = {"",
                                            "CopyMarksVeryLong",
                                            "CopyMarksLong",
                                            "CopyMarksMedium",
                                            "CopyMarksShort",
                                            "CopyMarksVeryShort",
                                            "CopyMarksNone"};
constexpr const char* kFinishingPPDKeys[] = {"", "None", "StaplePunch", "Booklet", "Folding"};
constexpr const char* kStaplePPDKeys[] = {"",          "False",      "1UpLeftS", "1LowLeftS",
                                          "1UpRightS", "1LowRightS", "2Up",      "2Low",
                                          "2Left",     "2Right"};
constexpr const char* kPunchPPDKeys[] = {"", "None", "2Even", "3Even", "4Even"};
constexpr const char* kPunchPosPPDKeys[] = {"None", "Left", "Right", "Top"};

// Separations choice by value; any value not listed is "None".
constexpr const char* kSeparations[] = {"None",      "Automatic",    "SinglePage",
                                        "None",      "QuarkXPress4", "QuarkXPress3",
                                        "PageMaker", "FreeHand",     "Canvas"};
// Section values 1..5 are listed here; SetPagePaneOptionsInPPDDict writes "64" for 0 and for any
// other value.
constexpr const char* kSectionSizes[] = {"", "All", "4", "8", "16", "32"}; // others "64"

// The table's entry for value; null outside the table or for an empty entry.
const char* Lookup(std::span<const char* const> table, SInt32 value) {
    // For example, Lookup(kTIFFDPIPPDKeys, 2) gives "Save300", while 0, 4 and -1 give null.
    if (value < 0 || static_cast<size_t>(value) >= table.size() || table[value][0] == '\0') {
        return nullptr;
    }
    return table[value];
}

// value when it lies in 1..last, else the fallback (the range test of the writers).
SInt16 InRangeOr(SInt16 value, SInt16 last, SInt16 fallback) {
    // For example, InRangeOr(8, 7, 3) gives 3, and InRangeOr(5, 7, 3) gives 5.
    return value >= 1 && value <= last ? value : fallback;
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// A null choice removes the keyword instead of storing an empty value.
void SetKey(CFMutableDictionaryRef dict, const char* keyword, CFStringRef choice) {
    CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, keyword, kCFStringEncodingUTF8));
    if (choice != nullptr) {
        CFDictionarySetValue(dict, key.get(), choice);
    } else {
        CFDictionaryRemoveValue(dict, key.get());
    }
}

// Sets keyword to choice; a missing choice removes the keyword, so that no empty or stale choice
// reaches the job.
void SetChoice(CFMutableDictionaryRef dict, const char* keyword, const char* choice) {
    CFRef<CFStringRef> value(choice != nullptr
                                 ? CFStringCreateWithCString(nullptr, choice, kCFStringEncodingUTF8)
                                 : nullptr);
    SetKey(dict, keyword, value.get());
}

// field points to an SInt16 member of TavrelOptionsData, so one loop can write many keywords from
// a table.
struct KeywordField {
    const char* keyword;
    SInt16 TavrelOptionsData::*field;
};

// "True" when the field is 1 (or, with nonZero, not 0), else "False".
void SetFlags(CFMutableDictionaryRef dict, const TavrelOptionsData& data,
              std::span<const KeywordField> entries, bool nonZero) {
    for (const KeywordField& e : entries) {
        const SInt16 v = data.*e.field;
        SetChoice(dict, e.keyword, TrueFalse(nonZero ? v != 0 : v == 1));
    }
}

using D = TavrelOptionsData;

} // namespace

// Uses the helper to find the PPD choice for position n of keyword. If the helper gives no choice,
// SetKey removes the keyword.
void CTavrelOptions::SetNthChoice(CFMutableDictionaryRef dict, const char* keyword,
                                  SInt16 n) const {
    CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, keyword, kCFStringEncodingUTF8));
    CFRef<CFStringRef> choice(mHelper->NamedOptionAndIndexToPPDKey(key.get(), n));
    SetKey(dict, keyword, choice.get());
}

// Rejects values outside 0..kTavrelAccessoriesPane. For kTavrelAllPanes it writes every pane in
// kTavrelPaneOrder, keeps going after a failure, and returns the first failing status.
OSStatus CTavrelOptions::SetTavrelPPDDict(SInt16 pane, CFMutableDictionaryRef dict) {
    if (dict == nullptr || pane < 0 || pane > kTavrelAccessoriesPane) {
        return paramErr;
    }
    if (pane != kTavrelAllPanes) {
        return SetPanePPDDict(static_cast<TavrelOptions>(pane), dict);
    }
    OSStatus status = noErr;
    for (TavrelOptions p : kTavrelPaneOrder) {
        const OSStatus paneStatus = SetPanePPDDict(p, dict);
        status = status != noErr ? status : paneStatus;
    }
    return status;
}

// Only the Info pane can fail. The default branch writes the Accessories pane for any pane not
// listed above.
OSStatus CTavrelOptions::SetPanePPDDict(TavrelOptions pane, CFMutableDictionaryRef dict) {
    switch (pane) {
    case kTavrelFilePane:
        SetFilePaneOptionsInPPDDict(dict);
        break;
    case kTavrelExtrasPane:
        SetExtrasPaneOptionsInPPDDict(dict);
        break;
    case kTavrelPagePane:
        SetPagePaneOptionsInPPDDict(dict);
        break;
    case kTavrelInfoPane:
        // Its failure leaves the ticket as it was; the job must not go without its records.
        return SetInfoPaneOptionsInPPDDict(dict);
    case kTavrelOutputPane:
        SetOutputPaneOptionsInPPDDict(dict);
        break;
    case kTavrelQualityPane:
        SetQualityPaneOptionsInPPDDict(dict);
        break;
    default:
        SetAccessoriesPaneOptionsInPPDDict(dict);
        break;
    }
    return noErr;
}

void CTavrelOptions::SetFilePaneOptionsInPPDDict(CFMutableDictionaryRef dict) {
    // An unknown processing mode leaves any earlier KWSP_Processing entry in place; other unmapped
    // values remove their keyword through SetChoice.
    const char* name = ProcessingModeName(mData.processingMode);
    if (name != nullptr) {
        SetChoice(dict, "KWSP_Processing", name);
    }
}

void CTavrelOptions::SetExtrasPaneOptionsInPPDDict(CFMutableDictionaryRef dict) {
    static constexpr KeywordField kOnes[] = {{"KWPrintOwnColor", &D::printOwnColor},
                                             {"KWProgressives", &D::progressives},
                                             {"KWSP_OutputSlug", &D::outputSlug},
                                             {"KWColorPostflt", &D::colorPostflight}};
    static constexpr KeywordField kLast[] = {{"KWSP_AutoBlack", &D::autoBlack},
                                             {"KWSP_Mirror", &D::mirror},
                                             {"KWSP_Invert", &D::invert}};
    // Values 0 and 3, and any value outside the table, all write "None".
    const char* separations = Lookup(kSeparations, mData.separations);
    SetChoice(dict, "KWSeparations", separations != nullptr ? separations : "None");
    // The kOnes and kLast flags are "True" only when the value is exactly 1.
    SetFlags(dict, mData, kOnes, false);
    SetChoice(dict, "KWSP_SaveAs", TrueFalse(mData.saveAs != 0));
    // Without a TIFF file there is no TIFF resolution: an earlier one is taken out.
    SetChoice(dict, "KWSP_TIFFDPI",
              mData.saveAs != 0 ? Lookup(kTIFFDPIPPDKeys, mData.tiffDPI) : nullptr);
    SetFlags(dict, mData, kLast, false);
}

void CTavrelOptions::SetPagePaneOptionsInPPDDict(CFMutableDictionaryRef dict) {
    // Duplex 1 gives "False" and 2 gives "LongEdge"; 0 and every other value give "ShortEdge".
    static constexpr const char* kDuplex[] = {"", "False", "LongEdge"}; // others "ShortEdge"
    const char* duplex = Lookup(kDuplex, mData.duplex);
    SetChoice(dict, "KWDuplex", duplex != nullptr ? duplex : "ShortEdge");
    // The face-down flag is inverted: it is "True" unless faceDown is 1.
    SetChoice(dict, "KWFaceDown", TrueFalse(mData.faceDown != 1));
    SetChoice(dict, "KWCollate", TrueFalse(mData.collate == 1));
    SetChoice(dict, "KWOutputOrder", mData.outputOrder == 1 ? "Reverse" : "Forward");
    SetChoice(dict, "KWUserRotate180", TrueFalse(mData.userRotate180 == 1));
    const bool tray = mData.impositionTray != 0;
    if (tray) {
        // The pane's menu leaves out the PPD's first choice.
        SetNthChoice(dict, "KWSP_Imposition", static_cast<SInt16>(mData.imposition + 1));
    } else {
        SetChoice(dict, "KWSP_Imposition", "None");
    }
    const char* section = Lookup(kSectionSizes, mData.sectionSize);
    SetChoice(dict, "KWSP_SS_SecSize", section != nullptr ? section : "64");
    // Without an imposition tray, the page size is forced to the first PPD choice.
    SetNthChoice(dict, "KWSP_ImpPgSize", tray ? mData.impPageSize : 1);
    // Crop mark value 0, or any value outside the table, removes the keyword.
    SetChoice(dict, "KWSP_ImpCrpMrk", Lookup(kCropMarkPPDKeys, mData.impCropMarks));
    SetNthChoice(dict, "KWSP_ImpOrient", mData.impOrientation);
    SetNthChoice(dict, "KWSP_SS_SRRows", mData.stepRepeatRows);
    SetNthChoice(dict, "KWSP_SS_SRCols", mData.stepRepeatCols);
    SetChoice(dict, "KWSP_ImpSc2Fit", TrueFalse(mData.impScaleToFit == 1));
    CFRef<CFStringRef> mediaType(
        mHelper->NamedOptionAndIndexToPPDKey(CFSTR("KWMediaType"), mData.mediaType));
    SetKey(dict, "KWMediaType", mediaType.get());
    // The media type is written first; its key then selects which quality option SetMediaQuality
    // sets.
    SetMediaQuality(dict, mediaType.get());
}

// The media type's quality option (from the "QualityMenu" of the "MediaTypes" list) gets the
// chosen quality; the quality options of the other media types are taken out, so that the
// quality of an earlier media type does not stay in the dictionary.
void CTavrelOptions::SetMediaQuality(CFMutableDictionaryRef dict, CFStringRef mediaType) const {
    // Does nothing when mMediaTypes is null or its QualityMenu entry is not a dictionary.
    const void* menu =
        mMediaTypes ? CFDictionaryGetValue(mMediaTypes.get(), CFSTR("QualityMenu")) : nullptr;
    if (menu == nullptr || CFGetTypeID(menu) != CFDictionaryGetTypeID()) {
        return;
    }
    auto qualities = static_cast<CFDictionaryRef>(menu);
    const CFIndex count = CFDictionaryGetCount(qualities);
    std::vector<const void*> keys(count), values(count);
    CFDictionaryGetKeysAndValues(qualities, keys.data(), values.data());
    CFTypeRef chosen = mediaType != nullptr ? CFDictionaryGetValue(qualities, mediaType) : nullptr;
    for (CFIndex i = 0; i < count; ++i) {
        // Non-string values are skipped. A quality keyword that equals the chosen one survives
        // even when several media types share it. For example, with type A mapped to Q1, type B
        // mapped to Q2 and B chosen, Q1 is removed and Q2 is set below.
        if (CFGetTypeID(values[i]) == CFStringGetTypeID() && !CFEqual(values[i], chosen)) {
            CFDictionaryRemoveValue(dict, values[i]);
        }
    }
    if (chosen != nullptr && CFGetTypeID(chosen) == CFStringGetTypeID()) {
        const std::string keyword = CFStringToUTF8(static_cast<CFStringRef>(chosen));
        // The chosen quality keyword gets its mediaQuality-th choice.
        SetNthChoice(dict, keyword.c_str(), mData.mediaQuality);
    }
}

// Out-of-range values fall back to a fixed choice: bin 3, finishing "None", stapler "False", punch
// "None" and edge "None". For example, a stapler value of 12 writes "False".
void CTavrelOptions::SetOutputPaneOptionsInPPDDict(CFMutableDictionaryRef dict) {
    SetNthChoice(dict, "KWOutputBin", InRangeOr(mData.outputBin, 7, 3));
    SetChoice(dict, "KWSP_FinishingType", kFinishingPPDKeys[InRangeOr(mData.finishingType, 4, 1)]);
    SetChoice(dict, "KWOrientationOvr", TrueFalse(mData.orientationOverride == 1));
    SetChoice(dict, "KWStapler", kStaplePPDKeys[InRangeOr(mData.stapler, 9, 1)]);
    SetChoice(dict, "KWOffsetJobs", TrueFalse(mData.offsetJobs != 0));
    SetChoice(dict, "KWPunchHoleType", kPunchPPDKeys[InRangeOr(mData.punchHoleType, 4, 1)]);
    SetChoice(dict, "KWPunchEdge", kPunchPosPPDKeys[InRangeOr(mData.punchEdge, 3, 0)]);
    SetNthChoice(dict, "KWFold", mData.fold);
    // copierBooklet counts from 0 while choices count from 1, so value 0 writes the first choice.
    SetNthChoice(dict, "KWCopierBooklet", static_cast<SInt16>(mData.copierBooklet + 1));
    static constexpr KeywordField kNth[] = {{"KWSP_FoldSize", &D::foldSize},
                                            {"KWSP_Cover", &D::cover},
                                            {"KWSP_CoverMedia", &D::coverMedia},
                                            {"KWSP_CoverTray", &D::coverTray},
                                            {"KWSP_BookletImpose", &D::bookletImpose}};
    for (const KeywordField& e : kNth) {
        SetNthChoice(dict, e.keyword, mData.*e.field);
    }
}

// The kOnes flags are "True" only at 1 and the kNonZero flags for any nonzero value. Text-graphics
// quality is "True" unless it is 1, and gloss print is "True" only at 2.
void CTavrelOptions::SetQualityPaneOptionsInPPDDict(CFMutableDictionaryRef dict) {
    static constexpr KeywordField kOnes[] = {{"KWSP_EdgeSmooth", &D::edgeSmooth},
                                             {"KWTrapping", &D::trapping}};
    static constexpr KeywordField kNonZero[] = {{"KWSP_SplProof", &D::splitProof},
                                                {"KWSP_CMYKOvPrnt", &D::cmykOverprint},
                                                {"KWSP_GradSmooth", &D::gradientSmooth},
                                                {"KWSP_PDFX3Compliant", &D::pdfX3Compliant}};
    SetChoice(dict, "KWImageSmooth", TrueFalse(mData.imageSmooth == 1));
    SetChoice(dict, "KWTextGfxQual", TrueFalse(mData.textGraphicsQuality != 1));
    SetFlags(dict, mData, kOnes, false);
    SetFlags(dict, mData, kNonZero, true);
    SetChoice(dict, "KWSP_GlossPrint", TrueFalse(mData.glossPrint == 2));
}

// The Accessories pane adds no keywords, so the dictionary is left as it was.
void CTavrelOptions::SetAccessoriesPaneOptionsInPPDDict(CFMutableDictionaryRef) {}
