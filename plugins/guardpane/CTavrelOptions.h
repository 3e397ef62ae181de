// Guardpane's panel object and option model: the option record with its defaults, the
// per-queue preferences, the PPD-dictionary output and the job-information records.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <string_view>

#include "CModelInfo.h"
#include "CUPSHelper.h"
#include "TavrelOptionsData.h"
#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/printcore/PrintCore.h"

class CDateInfo;
class VYRTolvanePrinterPList;

// The print settings ticket's key for Guardpane's job-data file, and the client it is set for.
constexpr const char* kTavrelJobDataKey = "VYR.PSData.Tavrel";
constexpr const char* kTavrelJobDataClient = "com.vanta.printingmanager";

// Injection sites of the job-information records.
enum : SInt32 { kTavrelJobInfoSite = 30, kTavrelPrintTimeSite = 81 };

class CTavrelOptions {
public:
    // A new object for the user pane (which may be null in a headless setting).
    static CTavrelOptions* CreateInstance(ControlRef userPane, bool secureAccess);
    virtual ~CTavrelOptions();
    CTavrelOptions(const CTavrelOptions&) = delete;
    CTavrelOptions& operator=(const CTavrelOptions&) = delete;

    // Takes the CUPS PPD (closed with the object).
    void SetCUPSPPD(ppd_file_t* ppd);
    ppd_file_t* GetCUPSPPD() const { return mCupsPPD; }
    const CUPSHelper& Helper() const { return *mHelper; }
    void SetPrintSettingsTicket(PMTicketRef ticket) { mPrintSettingsTicket = ticket; }
    void SetPPDDict(CFMutableDictionaryRef dict) { mPPDDict = dict; }
    // Keeps a reference to the "MediaTypes" property list.
    void SetMediaTypes(CFDictionaryRef mediaTypes);

    TavrelOptionsData& Data() { return mData; }
    const TavrelOptionsData& Data() const { return mData; }
    bool IsSecureAccessOn() const { return mSecureAccess; }
    const CModelInfo& ModelInfo() const { return mModelInfo; }
    // The print dialog's window that holds the user pane (null without one).
    WindowRef GetWindow() const { return mWindow; }
    VYRTolvanePrinterPList& PrinterList() { return *mPrinterList; }

    // --- defaults and preferences
    // The defaults of one pane (0: all).
    void GetPaneDefaults(SInt16 pane);
    void GetFilePaneDefaults();
    void GetExtrasPaneDefaults();
    void GetPagePaneDefaults();
    void GetOutputPaneDefaults();
    void GetQualityPaneDefaults();
    void GetQualityX3Defaults();
    void GetInfoPaneDefaults();
    void GetAccessoriesPaneDefaults();
    // The stored preferences of one pane (0: all) over the values held; missing keys leave them.
    void GetPaneOptionsFromPrefs(SInt16 pane);
    // Stores one pane's values (0: all) and synchronises the domain; false when it cannot be
    // written.
    bool SetTavrelPreferences(SInt16 pane);
    // In secure-access mode the stored owner, password and account number are removed and the
    // three fields emptied.
    void ConfigureInfoPaneForSecureAccess();
    // The server address of this printer from the per-user printer address list.
    void LoadBiDiInfo();
    // The "KWMediaType" preference also asks the Page pane to rebuild its quality menu.
    bool QualityMenuBuilt() const { return mQualityMenuBuilt; }
    void SetQualityMenuBuilt(bool built) { mQualityMenuBuilt = built; }

    // --- values the dialogs set
    // Refuses (false, nothing changed) a text of more than `max` bytes for the field's limit.
    static bool SetText(Str255 field, std::string_view text, SInt16 max);
    // Letters and digits only, at most 32.
    bool SetSecurePrintPassword(std::string_view password);
    // Refuses a moment the record's 32-bit seconds cannot hold.
    bool SetPrintTime(const CDateInfo& when);
    void ClearPrintTime() { mData.printTime = 0; }

    // --- PPD dictionary and job information
    void SetTavrelPPDDict(SInt16 pane, CFMutableDictionaryRef dict);
    void SetFilePaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    void SetExtrasPaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    void SetPagePaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    void SetOutputPaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    void SetQualityPaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    // Writes the job-information records to a new job-data file and stores its path in the print
    // settings ticket; the result tells whether it was handed over (nothing changes otherwise).
    OSStatus SetInfoPaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    void SetAccessoriesPaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    // The records of the job-data file: (site number, line bytes) pairs; a new array.
    CFArrayRef CreateJobInfoRecords() const;
    // The processing mode's choice name, null for a code outside 10..16.
    static const char* ProcessingModeName(SInt32 mode);

    // Encodes apostrophe, comma, CR and LF as "<27>", "<2C>", "<0D>", "<0A>" within the buffer of
    // `size` bytes. False when the encoded text does not fit: it then ends before the first
    // character that did not fit whole.
    static bool SwitchCUPSProblemChars(char* text, size_t size);
    // Scramble and unscramble in place. Encrypt accepts only ASCII letters and digits and needs
    // size >= 2 x length + 1; Decrypt only pairs of the scrambler's symbols that give letters or
    // digits. False (text unchanged) otherwise.
    static bool EncryptUserPassword(char* text, size_t size);
    static bool DecryptUserPassword(char* text, size_t size);

private:
    CTavrelOptions(ControlRef userPane, bool secureAccess);
    void GetInfoPaneOptionsFromPrefs();
    void SetInfoPaneOptionsInTavrelPrefs();
    void GetOnePaneDefaults(TavrelOptions pane);
    void SetPanePPDDict(TavrelOptions pane, CFMutableDictionaryRef dict);
    void SetNthChoice(CFMutableDictionaryRef dict, const char* keyword, SInt16 n) const;
    void SetMediaQuality(CFMutableDictionaryRef dict, CFStringRef mediaType) const;

    TavrelOptionsData mData{};
    bool mSecureAccess;
    bool mQualityMenuBuilt = false;
    ControlRef mUserPane;
    WindowRef mWindow;
    ppd_file_t* mCupsPPD = nullptr;
    std::unique_ptr<CUPSHelper> mHelper;
    PMTicketRef mPrintSettingsTicket = kPMNoTicket;
    CFMutableDictionaryRef mPPDDict = nullptr; // borrowed from the ticket
    CFRef<CFDictionaryRef> mMediaTypes;
    std::unique_ptr<VYRTolvanePrinterPList> mPrinterList;
    CModelInfo mModelInfo;
};
