// Guardpane's panel object and option model: the option record with its defaults, the
// per-queue preferences, the PPD-dictionary output and the job-information records.
#pragma once

#include <cups/ppd.h>

#include <array>
#include <memory>
#include <span>
#include <string_view>

#include "CInstallableOptions.h"
#include "CModelInfo.h"
#include "CQueueOptionSetter.h"
#include "CServerList.h"
#include "CUPSHelper.h"
#include "TavrelOptionsData.h"
#include "pdeutils/JobDataFileHistory.h"
#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/printcore/PrintCore.h"

class CDateInfo;
class CSecureAccessClient;
struct TavrelTextControl;
struct TavrelPPDPopup;
class VYRTolvanePrinterPList;
class Velmorra;

// The print settings ticket's key for Guardpane's job-data file, and the client it is set for.
constexpr const char* kTavrelJobDataKey = "VYR.PSData.Tavrel";
constexpr const char* kTavrelJobDataClient = "com.vanta.printingmanager";

// Injection sites of the job-information records.
enum : SInt32 { kTavrelJobInfoSite = 30, kTavrelPrintTimeSite = 81 };

// The preferences could not be written (the folder or file is not writable, or a value cannot be
// stored).
enum : OSStatus { kTavrelPreferencesNotSaved = -9726 };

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
    // The same, telling the user when the preferences cannot be written:
    // kTavrelPreferencesNotSaved then.
    OSStatus SaveTavrelPreferences(SInt16 pane);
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
    // Refuses a moment on a day the record's 32-bit seconds cannot hold whole (from 6 February
    // 2040 on), so that the refusal names a day.
    bool SetPrintTime(const CDateInfo& when);
    void ClearPrintTime() { mData.printTime = 0; }

    // --- PPD dictionary and job information
    // Writes the pane's (or all panes') choices into the dictionary, and the Info pane's
    // job-information records into the job; the status of the records' job-data file.
    OSStatus SetTavrelPPDDict(SInt16 pane, CFMutableDictionaryRef dict);
    void SetFilePaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    void SetExtrasPaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    void SetPagePaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    void SetOutputPaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    void SetQualityPaneOptionsInPPDDict(CFMutableDictionaryRef dict);
    // Writes the job-information records to a new job-data file and stores its path in the print
    // settings ticket; the result tells whether it was handed over (nothing changes otherwise).
    // A file that carries a password is only written readable by the owner and the spooler's
    // user (else kJobDataNotPrivateErr); each failure to write it is told to the user, and so is,
    // once, a file without password written readable by everyone.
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
    // Why an Info field's text cannot go into the record (a localised message's key), null when it
    // can: a password must be letters and digits, every text one the preferences can store and
    // within the field's limit of `limit` bytes.
    static CFStringRef InfoTextRefusal(ConstStr255Param text, bool password, SInt16 limit);

    // --- the panel's controls
    ControlRef GetUserPane() const { return mUserPane; }
    void SetTavrelResourceRefNum(SInt16 refNum) { mResFile = refNum; }
    // The bundle's finishing pictures, portrait and landscape.
    void LoadImageURLs(CFBundleRef bundle);
    // Builds the tabs in the user pane; the first failing status.
    OSStatus InstallTavrelControlsInUI();
    bool ControlsInstalled() const { return mControlsInstalled; }
    // Removes the handlers the panel installed on the print dialog's window and default button.
    void RemoveDefaultButtonHandler();
    // Shows one pane's values (0: all) after taking them from the defaults or the preferences
    // (kOptionTypeCurrent: the values held).
    void SetTavrelOptionsInUI(SInt16 pane, OptionType type);
    // Reads the panes, saves the preferences and writes the PPD dictionary (null: none);
    // kTavrelPreferencesNotSaved when the preferences could not be written, else the status of
    // the job-information records' file (the user was told of either failure).
    OSStatus GetTavrelOptionsFromUI(SInt16 pane, CFMutableDictionaryRef dict);
    // The window "name" of the "Tavrel" interface-builder file; prints why on failure.
    static OSStatus GetWindowFromNIB(CFStringRef name, WindowRef* window);
    // -1 (status errUnknownControl) for a missing control.
    SInt16 GetTavrelControlValue(OSType signature, SInt32 number, OSStatus* status) const;
    OSStatus SetTavrelControlValue(OSType signature, SInt32 number, SInt32 value);
    OSStatus SetTavrelTextEditField(OSType signature, SInt32 number, std::string_view text,
                                    bool password);
    OSStatus GetTavrelTextEditField(OSType signature, SInt32 number, Str255 out,
                                    bool password) const;
    void SelectTab(SInt32 index);
    static SInt32 LastTab();
    // The finishing and page rules.
    void SetOutputPaneUIConstraints();
    void SetPagePaneUIConstraints();
    void SetExtrasPaneUIConstraints();
    void SetQualityPaneUIConstraints();
    void SetOrientation(SInt16 flag);
    // The finisher the queue has installed: any, booklet-capable, fold-capable.
    struct FinisherFlags {
        bool any = false;
        bool booklet = false;
        bool fold = false;
    };
    FinisherFlags GetFinisherFlags() const;
    // The picture URL of a finishing image slot (null when none).
    CFURLRef StapleImage(SInt16 index, bool landscape) const;
    CFURLRef PunchImage(SInt16 index, bool landscape) const;
    CFURLRef FoldImage(SInt16 index) const;
    CFURLRef FastenImage(SInt16 index) const;
    static SInt16 PunchImageIndex(SInt16 holeType, SInt16 edge);
    // The image each icon shows now.
    CFURLRef CurrentStapleImage() const;
    CFURLRef CurrentPunchImage() const;
    // The picture the image control ('outp' number) shows now: staple, punch, fasten, fold, and
    // the staple picture again in the image view 999 (null when none).
    CFURLRef IconImage(SInt32 number) const;
    // Erases the image control's bounds and draws its picture scaled into them, in `port`.
    OSStatus DrawIcon(CGrafPtr port, ControlRef control) const;
    // --- the dialogs
    OSStatus DoSecurePrintPasswordDlg();
    SInt16 DoSchedulePrint();
    bool DoSecureAccess();
    // The secure-access server's port (0: the client's default).
    void SetSecureAccessPort(UInt16 port) { mSecureAccessPort = port; }
    void DoBiDiAddressDialog();

    // --- the Accessories pane: the print server, the servers found on the network, and the
    // queue's installable options
    void SetAccessoriesPaneOptionsInUI();
    void SetAccessoriesPaneUIConstraints();
    // Stores the typed address for this printer; with synchronisation on, reads the options.
    void GrabIPAddressFromEntryField();
    void ToggleSynchServerOptions();
    // Applies installable-option popup `control` (100-102) to the queue; a failure is reported
    // and the popup shows the queue's choice again.
    OSStatus ChangeInstalledOptions(SInt32 control);
    void GetInstallableOptionsFromServer(const char* address);
    // Makes `choice` the queue's default for `keyword` (the address is not needed).
    OSStatus SetServerOption(const char* address, const char* keyword, const char* choice);
    // The lpadmin runner (tests give their own).
    void SetQueueOptionSetter(std::unique_ptr<CQueueOptionSetter> setter);
    CServerList* ServerList() const { return mServers.get(); }
    OSStatus LastInstallStatus() const { return mLastInstallStatus; }
    void SetSecureAccessInfo();

private:
    CTavrelOptions(ControlRef userPane, bool secureAccess);
    ControlRef Control(OSType signature, SInt32 number) const;
    UInt16 SecureAccessPort() const;
    void SetControlAble(OSType signature, SInt32 number, bool enabled);
    void SetControlShown(OSType signature, SInt32 number, bool shown);
    void LoadMenus();
    void PlaceTabs(ControlRef tabs);
    void ConfigureTavrelControls();
    void ConfigurePagePaneControls();
    void ConfigureOutputPaneControls();
    void InstallIconDrawHandlers();
    void ConfigureInfoPaneControls();
    void ConfigureAccessoriesPaneControls();
    void ConfigureInstallablePopups();
    const CQueueOptionSetter& QueueOptionSetter();
    void ServerSelected(CFStringRef address);
    void ReportInstallFailure(int index, OSStatus status);
    void FillPopups(std::span<const TavrelPPDPopup> popups);
    void SetPaneOptionsInUI(TavrelOptions pane);
    void SetInfoPaneOptionsInUI();
    void ReadInfoPaneFromUI();
    // Copies an Info text into its record field unless InfoTextRefusal refuses it: the user is
    // then told and the record keeps its value (false).
    bool TakeInfoText(ConstStr255Param text, const TavrelTextControl& control);
    // The same for the text read from the Info pane's field, refused when the field holds more
    // than its limit (the text read is cut to 255 bytes).
    bool TakeWholeInfoText(ConstStr255Param text, const TavrelTextControl& control);
    void TakeUserInfo(const CSecureAccessClient& client);
    void ReadPaneFromUI(TavrelOptions pane);
    void SetSecurePrintButtonTitle();
    void InstallTabHandler(ControlRef tabs);
    void InstallPaneHandlers(ControlRef tabs);
    void InstallDefaultButtonHandler();
    void InstallPasteHandler();
    void DrawPane(TavrelOptions pane);
    void RunPageStapling();
    void RunMediaQuality();
    void MenuItemAble(OSType signature, SInt32 number, MenuItemIndex item, bool enabled);
    void StapleAndPunchRules(SInt16 punchType, SInt16 punchEdge);
    void BookletRules();
    void ImpositionRules();
    void GetInfoPaneOptionsFromPrefs();
    void SetInfoPaneOptionsInTavrelPrefs();
    void GetOnePaneDefaults(TavrelOptions pane);
    OSStatus SetPanePPDDict(TavrelOptions pane, CFMutableDictionaryRef dict);
    // Whether the job-information records carry a password (job or secure-print).
    bool JobInfoCarriesPassword() const;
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
    JobDataFileHistory mJobDataFiles;          // the job-data files handed over in this dialog
    bool mToldStoredTextCut = false;           // the user knows a stored text was cut to its record
    bool mToldStoredPasswordLeft = false;      // ... that a stored password could not be taken
    CFMutableDictionaryRef mPPDDict = nullptr; // borrowed from the ticket
    CFRef<CFDictionaryRef> mMediaTypes;
    std::unique_ptr<VYRTolvanePrinterPList> mPrinterList;
    CModelInfo mModelInfo;
    SInt16 mResFile = -1;
    UInt16 mSecureAccessPort = 0;
    bool mControlsInstalled = false;
    ControlRef mTabs = nullptr;
    std::array<MenuRef, 4> mMenus{}; // "Menu1000" to "Menu1003", owned
    EventHandlerRef mDefaultButtonHandler = nullptr;
    EventHandlerRef mPasteHandler = nullptr;
    // Finishing pictures by index (0-9); [1] landscape.
    std::array<std::array<CFRef<CFURLRef>, 10>, 2> mStapleImages;
    std::array<std::array<CFRef<CFURLRef>, 10>, 2> mPunchImages;
    std::array<CFRef<CFURLRef>, 10> mFoldImages;
    std::array<CFRef<CFURLRef>, 10> mFastenImages;
    // The stapling memory of the Page pane: the stapler value the rules last saw and the face-up
    // and collate states from before stapling forced them.
    SInt16 mPreviousStapler = 1;
    SInt16 mSavedFaceUp = 0;
    SInt16 mSavedCollate = 1;
    // The Accessories pane.
    std::unique_ptr<CQueueOptionSetter> mQueueOptionSetter;
    std::unique_ptr<CInstallableOptions> mInstallable;
    std::unique_ptr<Velmorra> mVelmorra;
    std::unique_ptr<CServerList> mServers;
    OSStatus mLastInstallStatus = noErr;
};

// The scheduled-print calendar: fills the dialog for the shown month (a date on day 1) and the
// chosen date, and takes the clock's hour and minute and the marked day back into `chosen`.
void DateTimeToCalendarDisplay(WindowRef window, const CDateInfo& shownMonth,
                               const CDateInfo& chosen);
void CaptureTimeDialogState(WindowRef window, const CDateInfo& shownMonth, CDateInfo& chosen);
// The caution alert for a print time in the past: true when the user accepts it (an alert that
// cannot be shown accepts nothing).
bool DoPastTimeDialog(WindowRef window);
