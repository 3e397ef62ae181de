// MMMainEntryController: one job's mixed-media setup. It owns the ordered entries (page-range,
// blank and cover models), the chapter-start text and the finish-subsets-separately flag; gives
// the feature text for the job, saves and restores the setup through key/value callbacks, gives
// the summary lines, opens and closes the Mixed Media window, looks up the plug-in's strings
// and relays option changes to the host's constraint checker.
//
// Every dialog has its own controller; nothing here is process-wide.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/cf/CoreFoundation.h"
#include "plugins/quirepane/MMDataModel.h"
#include "plugins/quirepane/MMEntryWindow.h"
#include "plugins/quirepane/MMField.h"
#include "plugins/quirepane/MMSettingsIO.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VYRPPD;

// 1: feature comments; any other value: key=value lines (2 also names unset values "Preserve
// Document Setting").
enum MMOutputFormat : int32_t {
    kMMFeatureFormat = 1,
    kMMKeyValueFormat = 2,
};

// The largest setup a restore keeps: at most kMMMostEntries entries, whose page ranges hold at
// most kMMMostSetupPages pages and ranges in all. A setup is made by hand in the Mixed Media
// window, an entry per sheet with its pages typed into a field, and read there row by row: far
// fewer entries make any job, and a page range covers many pages in one item. The dialog spends
// about 10 KB on each restored entry (the model, the copy Sync saves into the ticket, its summary
// lines), so the largest setup stays far below 256 MB, where 100,000 entries took 1 GB
// (bench_mmrestore measures it).
constexpr int32_t kMMMostEntries = 10000;
constexpr int32_t kMMMostSetupPages = 10000;

// Called when the window's OK (1) or Cancel (0) is pressed.
typedef void (*MMCompletionProc)(void* userData, unsigned char ok);

// The host's constraint checker: sets made and deleted per model, and the check of a changed
// choice, which answers with SetTheseMMValues.
struct mmConstraintsStruct {
    void (*createSet)(MMDataModel* model) = nullptr;
    void (*deleteSet)(MMDataModel* model) = nullptr;
    void (*checkChoice)(MMDataModel* model, const MMFieldList& fields, void* userData) = nullptr;
};

class MMMainEntryController {
public:
    MMMainEntryController();
    // The PPD and the bundle are borrowed.
    MMMainEntryController(VYRPPD* ppd, MMOutputFormat format, CFBundleRef bundle);
    virtual ~MMMainEntryController();
    MMMainEntryController(const MMMainEntryController&) = delete;
    MMMainEntryController& operator=(const MMMainEntryController&) = delete;

    // ---- Fields ----
    virtual void SetPPDManager(VYRPPD* ppd) { mPPD = ppd; }
    VYRPPD* GetPPDManager() const { return mPPD; }
    virtual void SetOutputFormat(MMOutputFormat format) { mOutputFormat = format; }
    virtual MMOutputFormat GetOutputFormat() const { return mOutputFormat; }
    virtual void SetServerIPAddress(const std::string& address) { mServerAddress = address; }
    virtual const std::string& GetServerIPAddress() const { return mServerAddress; }
    virtual void SetChaptersString(const std::string& text) { mChapters = text; }
    virtual const std::string& GetChaptersString() const { return mChapters; }
    virtual void SetBundle(CFBundleRef bundle) { mBundle = bundle; }
    virtual CFBundleRef GetBundleRef() const { return mBundle; }
    virtual void SetFinishingSeperate(uint8_t separately) { mFinishSeparately = separately; }
    virtual uint8_t GetFinishingSeperate() const { return mFinishSeparately; }

    // The key's text in the bundle's "MMLocalizable" table, the key itself when missing; a new
    // string (null without key).
    virtual CFStringRef GetPluginLocalizedString(CFStringRef key) const;

    // ---- Window ----
    // How OpenUI makes the window.
    void SetWindowFactory(MMWindowFactory factory) { mWindowFactory = std::move(factory); }
    // Makes, opens and fills the window: 0; -108 when it cannot be made, or the window's error
    // (no window is kept then).
    virtual OSStatus OpenUI();
    // Closes and deletes the window if open.
    virtual void CloseUI();
    MMEntryWindow* GetWindow() const { return mWindow.get(); }
    virtual void SetCompletionCallback(MMCompletionProc routine, void* userData);
    virtual void CallCompletionRoutine(unsigned char ok);
    // The list cell of a position: column -1 the entry's page-range text; otherwise the display
    // value of the control titled in that column when the column belongs to the entry's type.
    // "" for an empty or unknown position.
    virtual std::string GetCellString(int32_t position, int32_t column) const;

    // ---- Entries ----
    // Takes the model over; adds its row when the window is open. The number of positions.
    virtual int32_t AddRange(std::unique_ptr<MMDataModel> model);
    // The model at the position; null for an empty or unknown position.
    virtual MMDataModel* GetNthRange(int32_t position) const;
    // Deletes the model and leaves its position empty (positions keep their numbers): 1, or 0
    // for an unknown position.
    virtual int32_t RemoveRange(int32_t position);
    // Whether the setup stays within what a restore keeps (kMMMostEntries, kMMMostSetupPages)
    // with the model as a new entry, or in place of the entry `replaced`. The window's sheets
    // save nothing the next restore would drop.
    bool CanKeep(const MMDataModel& model, const MMDataModel* replaced = nullptr) const;
    // The position of the model; -1 when it is not an entry.
    virtual int32_t GetItemIndex(const MMDataModel* model) const;
    virtual int32_t GetNumRanges() const;   // non-empty positions
    virtual int32_t GetMMArraySize() const; // all positions

    // ---- Job output, settings, summary ----
    virtual std::string GetCompleteOutput() const;
    // The non-empty entries as consecutive entries 0, 1, ... then chapters and flag; the first
    // failing status or 0.
    virtual OSStatus SaveSettings(const MMSaveFunc& save, const std::string& prefix) const;
    // Replaces the entries, chapters and flag by the saved ones; the status of the last read.
    // Kept are complete entries (MMDataModel::IsComplete) in saved order, one front and one back
    // cover, and no entry past kMMMostEntries or that would carry the page ranges' pages and
    // ranges past kMMMostSetupPages. Of a damaged count, at most kMMMostPages entries are read.
    virtual OSStatus RestoreSettings(const MMRestoreFunc& restore, const std::string& prefix);
    // Whether the last restore left out complete saved entries because the setup was full
    // (kMMMostEntries, kMMMostSetupPages); the entries it kept are the setup's.
    bool RestoreWasCut() const { return mRestoreCut; }
    virtual OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) const;

    // ---- Key=value export for a host ----
    virtual void GetFinishingKV(MMFieldList& list) const;
    virtual void GetChaptersOuputKV(MMFieldList& list) const;
    // Empties the list and fills it with the fields of the entry at the position.
    virtual void GetAllFieldsKV(int32_t position, MMFieldList& list) const;

    // ---- Constraint relay ----
    virtual void SetConstraintCallback(mmConstraintsStruct callbacks, void* userData = nullptr);
    virtual void CreateNewConstraintSet(MMDataModel* model);
    virtual void DeleteConstraintSet(MMDataModel* model);
    // 0 while another check runs; otherwise 1, having passed the view's model and the fields to
    // the checker (when one is installed).
    virtual int32_t CheckPPDChoice(const MMFieldList& fields, MMModelView* view);
    // The checker's answer: applies the fields to the model and refreshes the checked view's
    // popups, ending the check. Ignored when no check runs.
    virtual void SetTheseMMValues(MMDataModel* model, const MMFieldList& fields);
    // Appends the entry's values: 1, or 0 when the model is not an entry.
    virtual int32_t GetAllValuesInSet(const MMDataModel* model, MMFieldList& list) const;
    // A view going away ends a check it started, so the answer never reaches it.
    void ViewClosed(MMModelView* view);

    // The setup as it was when the Mixed Media window opened (MMTicketStorage.h); this
    // controller's own.
    CFRef<CFMutableDictionaryRef>& CancelCache() { return mCancelCache; }

    // ---- Output pieces ----
    virtual std::string GetStartString() const;
    virtual std::string GetSeperatorString() const;
    virtual std::string GetEndString() const;
    virtual std::string GetFinishing() const;
    virtual std::string GetChaptersOuput() const;
    virtual std::string GetOnePageRangeOuput(int32_t position) const;
    virtual std::string GetOneBlanksOutput(int32_t position) const;
    virtual std::string GetOneCoversOutput(int32_t position) const;

private:
    // One output entry: start, key, separator, value, "\n", end.
    std::string Entry(const std::string& key, const std::string& value) const;
    std::string RangeNumEntry(int32_t position, const std::string& value) const;
    std::string PropEntry(int32_t position, int32_t number, const std::string& value) const;
    // One "*RangeProp" entry per control with a choice, numbered from `firstProp`.
    std::string PropEntries(int32_t position, int32_t firstProp) const;
    std::string OneEntryOutput(int32_t position) const;
    // The type name, the model's own keys.
    OSStatus SerializeEntry(const MMDataModel& model, const MMSaveFunc& save,
                            const std::string& prefix) const;
    std::unique_ptr<MMDataModel> NewModel(const std::string& typeName);
    void AddEntrySummary(int32_t position, CFMutableArrayRef titles, CFMutableArrayRef values,
                         OSStatus& status) const;
    CFRef<CFStringRef> Localized(const char* key) const;

    MMOutputFormat mOutputFormat = kMMFeatureFormat;
    VYRPPD* mPPD = nullptr;
    std::unique_ptr<MMEntryWindow> mWindow;
    MMWindowFactory mWindowFactory;
    MMCompletionProc mCompletion = nullptr;
    mmConstraintsStruct mConstraints;
    void* mCompletionData = nullptr;
    void* mConstraintData = nullptr;
    std::string mChapters;
    std::string mServerAddress;
    uint8_t mFinishSeparately = 0;
    CFBundleRef mBundle = nullptr;
    std::vector<std::unique_ptr<MMDataModel>> mEntries; // a null entry is an empty position
    bool mRestoreCut = false;
    bool mCheckInProgress = false;
    MMModelView* mCheckingView = nullptr; // the view whose change is being checked
    CFRef<CFMutableDictionaryRef> mCancelCache;
};
