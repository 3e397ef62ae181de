// TintsmithData: Tintpane's model of one job's colour settings. It checks that the PPD has the
// colour features the panel needs, holds the colour-mode popup and its option keywords, owns the
// expert colour features and the per-user printer address list, keeps the colour mode in the
// print settings ticket (".ColorMode"), writes the colour job records (keywords at site -9,
// PostScript at site 70) and gives the summary lines.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/cf/CoreFoundation.h"
#include "platform/printcore/PMDefinitions.h"

#include <memory>
#include <string>

class ExpertColorFeatures;
class PPDXControl;
class PPDXPopupControl;
class PPDXRollDown;
class PrintSettingsTicket;
class PrinterInfoTicket;
class TintsmithPPDItemList;
class TintsmithPaneItemList;
class VYRJobTicket;
class VYRPPD;
class VYRTolvanePrinterPList;

constexpr SInt32 kColorKeywordSite = -9;
constexpr SInt32 kColorPostScriptSite = 70;

enum ColorModeValues : int {
    kColorModeStandard = 0,
    kColorModeGrayscale = 1,
    kColorModeExpert = 2,
};

class TintsmithData {
public:
    // Borrows the session and the PPD. Invalid without PPD, when the PPD lacks the colour
    // features, or when the expert features cannot be made.
    TintsmithData(PMPrintSession session, VYRPPD* ppd, bool refresh, const char* server);
    virtual ~TintsmithData();
    TintsmithData(const TintsmithData&) = delete;
    TintsmithData& operator=(const TintsmithData&) = delete;

    bool Valid() const { return mValid; }

    // The page "KWPPVantaPrint" and the roll-down "VKTintSmith" with a usable colour-mode popup.
    bool VerifyPPD(VYRPPD& ppd);
    bool VerifyPPDControls(PPDXRollDown* rollDown);
    // At least two options, each "CMYK", "Grayscale", "GRAY", "Expert" or "KWColorModeDEF";
    // standard and grayscale present.
    bool VerifyColorModeControl(PPDXPopupControl* popup);

    // The colour-mode value under the bundle identifier + ".ColorMode" (unlocked); nothing for a
    // negative value. The ticket's status.
    OSStatus SaveSettingsToJobTicket(PrintSettingsTicket* ticket, CFStringRef clientId);
    // Reads the value; on error it stays as it was.
    OSStatus RestoreSettingsFromJobTicket(PrintSettingsTicket* ticket);

    // Selects the mode's option in the colour-mode popup; expert without an "Expert" option
    // selects "CMYK"; other modes change nothing.
    void SetColorMode(int mode);
    // The chosen print mode's display text (copied; null changes nothing) and value.
    void SetColorModeValue(CFStringRef itemName, int value);
    void GetColorModeValue(int& value) const { value = mColorModeValue; }
    // The current option's keyword into `buffer` (size bytes) and the popup's value; 0 (nothing
    // copied) when the value is beyond the options.
    SInt32 GetColorModeValueKeyword(char* buffer, size_t size);
    void SetPrintModeTitle(CFStringRef title); // copied; null changes nothing
    CFStringRef GetPrintModeTitle() const { return mPrintModeTitle.get(); }

    // The site -9 records, then the site 70 records; always 0. A failed addition ends the output.
    OSStatus OutPostscriptData(VYRJobTicket& jobTicket);
    OSStatus SupressApplePostscript(VYRJobTicket& jobTicket);

    // One summary line per call: the print mode, then each pane feature, then each expert
    // feature. 1 while a line was made, 0 after the last; the next call begins again at the print
    // mode line.
    int GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more);

    // Reads the expert features again; the feature list.
    TintsmithPPDItemList* UpdateSettings(VYRPPD* ppd, bool refresh, const char* server);

    // The per-user printer address list (loaded afresh by Reset).
    void ResetTolvanePrinterList();
    // The printer's stored address (borrowed; null when none) and, when asked, its flag. A null
    // name means the current printer.
    CFStringRef GetTolvanePrinterAddress(CFStringRef name, bool* enabled) const;
    // Adds or updates the printer's entry and saves the list; false when either fails, and the
    // user is told why.
    bool SetTolvanePrinterAddress(CFStringRef name, CFStringRef address, bool enabled);
    bool SetIPAddressEnabled(bool enabled);

    ExpertColorFeatures* GetExpertColorFeatures() const { return mExpert.get(); }
    TintsmithPPDItemList* GetExpertColorFeaturesList() const;
    TintsmithPaneItemList* GetTintsmithPaneItemList() const;
    UInt32 GetTintsmithErr() const;
    SInt32 GetImageSmoothing() const; // the popup's value, 0 without one
    PPDXPopupControl* GetImageSmoothingPPDControl() const { return mImageSmoothing; }
    PPDXPopupControl* GetColorModeControl() const { return mColorMode; }
    const char* GetStandardColorKeyword() const { return mStandard.keyword.c_str(); }
    const char* GetGrayscaleColorKeyword() const { return mGrayscale.keyword.c_str(); }
    const char* GetExpertColorKeyword() const { return mExpertMode.keyword.c_str(); }
    bool ExpertColorDefinedInPPD() const { return !mExpertMode.keyword.empty(); }
    CFStringRef GetCurrentPrinterName() const { return mPrinterName.get(); }

private:
    struct ModeOption {
        std::string keyword;
        std::string display;
    };
    ModeOption* OptionSlot(const char* keyword);
    // Before the first fetch: the server popups of the saved settings, when two-way
    // communication is on for the printer.
    void UseSavedServerSettings();
    bool AddKeyword(VYRJobTicket& jobTicket, PPDXControl* control);
    bool AddExpertFeatures(VYRJobTicket& jobTicket);
    bool PrintModeLine(CFMutableStringRef title, CFMutableStringRef value);

    std::unique_ptr<PrinterInfoTicket> mPrinterInfo;
    VYRPPD* mPPD = nullptr;
    PPDXRollDown* mRollDown = nullptr;
    PPDXPopupControl* mColorMode = nullptr;
    ModeOption mStandard, mGrayscale, mExpertMode, mDefault;
    PPDXPopupControl* mImageSmoothing = nullptr;
    std::unique_ptr<ExpertColorFeatures> mExpert;
    CFRef<CFStringRef> mPrinterName;
    CFRef<CFStringRef> mServerAddress;
    std::unique_ptr<VYRTolvanePrinterPList> mAddresses;
    bool mValid = false;
    CFRef<CFStringRef> mColorModeText;
    CFRef<CFStringRef> mPrintModeTitle;
    SInt32 mColorModeValue = -1;
    int mSummaryPhase = 0; // per object: a summary never continues another's
};
