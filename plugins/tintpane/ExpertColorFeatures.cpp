/*
 * Keeps the expert color feature list for a PPD, read from the PPD itself or, when a server name
 * is set, fetched from that server either on the calling thread (refreshFeatures) or on a worker
 * thread, alongside a separate pane item list. An async fetch builds its pending list in
 * mFetching; fetchOnWorker fills it through boundedFetch, and completeFetch, once the worker has
 * finished, joins it and adopts the result or handles the error. adoptFeatureList is where a new
 * list replaces the old one: invalid lists are rejected with their error, and accepted ones clear
 * the cursors and get flow rules applied. Cursor fields walk both lists for iteration, summaries
 * and PostScript output. Any running fetch is cancelled before the PPD, the handler or the pending
 * fetch changes.
 */
#include "plugins/tintpane/ExpertColorFeatures.h"

#include "platform/cf/CFRef.h"
#include "plugins/common/ItemPostScript.h"
#include "plugins/tintpane/ExpertColorFeaturesThread.h"
#include "plugins/tintpane/FetchWatchdog.h"
#include "plugins/tintpane/TintsmithBIDIItem.h"
#include "plugins/tintpane/TintsmithBIDIItemList.h"
#include "plugins/tintpane/TintsmithErrorCodes.h"
#include "plugins/tintpane/TintsmithFlowRules.h"
#include "plugins/tintpane/TintsmithKeywords.h"
#include "plugins/tintpane/TintsmithPPDItemList.h"
#include "plugins/tintpane/TintsmithPaneItemList.h"
#include "plugins/tintpane/TintsmithProgressHandler.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VYRPPD.h"

namespace {

// The profile line of the special feature block, by expert index.
const char* ProfileKind(int index) {
    // Each word keeps its trailing space because the value is appended right after it; any other
    // index gives nullptr, and the item then writes no PostScript.
    switch (index) {
    case kKWRGBOverride:
        return "RGBProfile ";
    case kKWSimulation:
        return "PressProfile ";
    case kKWOutProfile:
        return "OutputProfile ";
    default:
        return nullptr;
    }
}

// Leaves target as it was when either string is null, so a missing title or option keeps the
// caller's earlier text.
void Replace(CFMutableStringRef target, CFStringRef text) {
    if (target != nullptr && text != nullptr)
        CFStringReplaceAll(target, text);
}

// Only items of a server-fetched list whose control keyword is a bidi keyword take the special
// PostScript path; an item with no control counts as a plain item.
bool IsServerItem(TintsmithItem* item) {
    PPDXControl* control = item->getPPDXControl();
    return dynamic_cast<TintsmithBIDIItem*>(item) != nullptr && control != nullptr &&
           isBidiKeyword(control->Keyword());
}

} // namespace

// A null PPD sets kTintsmithPPDInitErr and builds no lists; a PPD failing the expert color probe
// keeps that error and builds no pane list, so isValid stays false. The server name is kept only
// when refresh is set.
ExpertColorFeatures::ExpertColorFeatures(VYRPPD* ppd, bool refresh, const char* server,
                                         bool updateNow, bool async,
                                         TintsmithProgressHandler* handler)
    : mPPD(ppd), mAsync(async), mHandler(handler) {
    if (ppd == nullptr) {
        mError = kTintsmithPPDInitErr;
        return;
    }
    readDeviceLink();
    if (!verifyExpertColor())
        return;
    mPaneList = std::make_unique<TintsmithPaneItemList>(ppd);
    updateTintsmithSettings(ppd, refresh, server, updateNow);
}

// Stops and joins any worker first, since the worker was given a pointer to this object.
ExpertColorFeatures::~ExpertColorFeatures() {
    cancelExpertColorFeaturesAsync();
}

// Builds a throwaway PPD list only to test validity; on failure its error goes to mError.
bool ExpertColorFeatures::verifyExpertColor() {
    TintsmithPPDItemList probe(mPPD, true);
    if (!probe.isValid())
        mError = probe.getTintsmithErr();
    return probe.isValid();
}

// False when there is no PPD, no controls, or no *DeviceLink special option.
void ExpertColorFeatures::readDeviceLink() {
    PPDXControls* controls = mPPD != nullptr ? mPPD->GetControls() : nullptr;
    mDeviceLink =
        controls != nullptr && controls->FindSpecialOption("*DeviceLink", true) != nullptr;
}

// The expert cursors point into mFeatures, so they are cleared with it.
void ExpertColorFeatures::dropFeatures() {
    mFeatures.reset();
    mExpert = mExpertSummary = nullptr;
}

// Switches PPD only for a different non-null one. With refresh false the server name is cleared,
// so an update loads the PPD's own features; with update false the settings are only recorded.
void ExpertColorFeatures::updateTintsmithSettings(VYRPPD* ppd, bool refresh, const char* server,
                                                  bool update) {
    if (ppd != nullptr && ppd != mPPD)
        setPPD(ppd);
    setServerName(refresh ? server : nullptr);
    if (update && mAsync)
        getExpertColorFeaturesAsync(nullptr);
    else if (update)
        refreshFeatures();
}

// The worker is stopped first because it fills a list built from the old PPD; then features, the
// device-link flag and the pane list follow the new PPD.
void ExpertColorFeatures::setPPD(VYRPPD* ppd) {
    cancelExpertColorFeaturesAsync();
    mPPD = ppd;
    dropFeatures();
    readDeviceLink();
    if (mPaneList != nullptr) {
        mPaneList->setPPD(ppd);
        mPaneList->initialize();
    }
    mPane = mPaneSummary = nullptr;
}

// An empty name stands for no server; getServerName turns it back into nullptr.
void ExpertColorFeatures::setServerName(const char* server) {
    mServerName = server != nullptr ? server : "";
}

const char* ExpertColorFeatures::getServerName() const {
    return mServerName.empty() ? nullptr : mServerName.c_str();
}

void ExpertColorFeatures::resetFeatures() {
    dropFeatures();
}

// Runs the whole fetch on the calling thread.
void ExpertColorFeatures::refreshFeatures() {
    cancelExpertColorFeaturesAsync();
    mError = kTintsmithNoErr;
    if (mServerName.empty()) {
        adoptFeatureList(new TintsmithPPDItemList(mPPD, true));
        return;
    }
    auto list =
        std::make_unique<TintsmithBIDIItemList>(mPPD, mServerName.c_str(), mHandler, mResolver);
    // On failure the list is still offered to adoptFeatureList uninitialized; the fetch error then
    // overrides whatever error adoption recorded, so a kTintsmithConnErr wins over a validity
    // error.
    const UInt32 error = boundedFetch(*list, mHandler);
    if (error == kTintsmithNoErr)
        list->initialize();
    adoptFeatureList(list.release());
    if (error != kTintsmithNoErr)
        mError = error;
}

// Returns 0 without restarting when a fetch for the same server is running and the handler is
// unchanged. Otherwise returns the worker's run status; nonzero means no worker and
// failWithoutThread reports it.
int ExpertColorFeatures::getExpertColorFeaturesAsync(TintsmithProgressHandler* handler) {
    if (isFetching() && mFetchSource == mServerName && (handler == nullptr || handler == mHandler))
        return 0; // that read is under way
    cancelExpertColorFeaturesAsync();
    mError = kTintsmithNoErr;
    if (handler != nullptr)
        mHandler = handler;
    if (mHandler != nullptr) {
        mHandler->user_cancel(); // what earlier fetches posted is no longer current
        mHandler->reset();
    }
    if (mServerName.empty())
        followPPD(); // two-way off: the PPD's own features at once, not a server's meanwhile
    mFetchError = kTintsmithNoErr;
    mFetchSource = mServerName;
    // With no server mFetching stays null, yet a worker still runs so completion arrives the same
    // way and completeFetch adopts the PPD list.
    if (!mServerName.empty())
        mFetching =
            std::make_unique<TintsmithBIDIItemList>(mPPD, mServerName.c_str(), mHandler, mResolver);
    mThread = std::make_unique<ExpertColorFeaturesThread>(this, mHandler);
    int status = mThread->run();
    if (status != 0)
        failWithoutThread();
    return status;
}

// The worker could not be created: the fetch ends at once with its error, reported and completed
// as a worker's own failure is, so that the pane tells the user.
void ExpertColorFeatures::failWithoutThread() {
    cancelExpertColorFeaturesAsync();
    mError = kTintsmithMemoryErr;
    if (mHandler != nullptr) {
        mHandler->reportError(ProgressArg(mError));
        mHandler->done();
    }
}

void ExpertColorFeatures::cancelExpertColorFeaturesAsync() {
    mThread.reset(); // cancelled and joined before the list it fills goes
    mFetching.reset();
}

// A running fetch reports to the old handler, so changing handler cancels it; passing the same
// handler keeps it.
void ExpertColorFeatures::setProgressHandler(TintsmithProgressHandler* handler) {
    if (handler != mHandler)
        cancelExpertColorFeaturesAsync();
    mHandler = handler;
}

// With no pending list it only initializes progress; otherwise the result waits in mFetchError for
// completeFetch.
void ExpertColorFeatures::fetchOnWorker(TintsmithProgressHandler* handler) {
    if (mFetching == nullptr) {
        if (handler != nullptr)
            handler->initProgress();
        return;
    }
    mFetchError = boundedFetch(*mFetching, handler);
}

// The fetch within the bound: unreachable when the bound passes first; not begun when no thread
// can watch it.
UInt32 ExpertColorFeatures::boundedFetch(TintsmithBIDIItemList& list,
                                         TintsmithProgressHandler* handler) {
    // The watchdog calls list.cancel if mFetchBound passes; capturing list by reference holds
    // because the watchdog is destroyed when this function returns, while list belongs to the
    // caller.
    FetchWatchdog watchdog(mFetchBound, [&list] { list.cancel(); });
    UInt32 error = kTintsmithMemoryErr;
    if (watchdog.started()) {
        error = list.fetch();
        if (watchdog.expired())
            error = kTintsmithConnErr; // no answer within the bound: unreachable
        else
            return error; // the list reported its own error
    }
    // A fetch ending within the bound has already returned, so only timeout and no-watchdog errors
    // are reported here.
    if (handler != nullptr)
        handler->reportError(ProgressArg(error));
    return error;
}

// Only asks the pending list to stop; the worker is not joined here.
void ExpertColorFeatures::cancelServerCalls() {
    if (mFetching != nullptr)
        mFetching->cancel();
}

void ExpertColorFeatures::completeFetch() {
    if (mThread == nullptr || !mThread->finished())
        return; // a completion of an earlier fetch

    // The worker is joined and freed before mFetching is taken, so nothing still writes to it.
    mThread->join();
    mThread.reset();
    std::unique_ptr<TintsmithBIDIItemList> fetched = std::move(mFetching);
    if (fetched == nullptr) {
        adoptFeatureList(new TintsmithPPDItemList(mPPD, true));
        return;
    }
    // Trace: current list from server A, failed fetch for B, so the PPD list is adopted; if the
    // current list was already B's, it stays. Either way mError ends as the fetch error.
    if (mFetchError != kTintsmithNoErr) {
        if (listSource() != mFetchSource)
            followPPD(); // another server's list is no fallback for this one
        mError = mFetchError;
        return;
    }
    fetched->initialize();
    adoptFeatureList(fetched.release());
}

// Empty for a PPD list or no list.
std::string ExpertColorFeatures::listSource() const {
    auto* server = dynamic_cast<const TintsmithBIDIItemList*>(mFeatures.get());
    return server != nullptr ? server->getServerName() : std::string();
}

// An existing PPD list is kept untouched; only a missing or server list is replaced.
void ExpertColorFeatures::followPPD() {
    if (mFeatures == nullptr || !listSource().empty())
        adoptFeatureList(new TintsmithPPDItemList(mPPD, true));
}

void ExpertColorFeatures::switchToPPDFeatures() {
    cancelExpertColorFeaturesAsync();
    setServerName(nullptr);
    followPPD();
}

// Refused for no PPD, a null or empty server, or while fetching. The list comes from saved
// settings with no progress handler, is adopted only if that succeeds, and mServerName is left
// unchanged.
bool ExpertColorFeatures::useSavedServerSettings(const char* server) {
    if (mPPD == nullptr || server == nullptr || *server == '\0' || isFetching())
        return false;
    auto saved = std::make_unique<TintsmithBIDIItemList>(mPPD, server, nullptr, mResolver);
    if (!saved->initializeFromSaved())
        return false;
    adoptFeatureList(saved.release());
    return true;
}

// Takes ownership of list. An invalid one is deleted and the current list kept; mError is not
// cleared on success.
void ExpertColorFeatures::adoptFeatureList(TintsmithPPDItemList* list) {
    if (list == nullptr)
        return;
    if (!list->isValid()) {
        mError = list->getTintsmithErr();
        delete list;
        return;
    }
    dropFeatures();
    mFeatures.reset(list);
    applyFlowRules();
}

void ExpertColorFeatures::applyFlowRules() {
    TintsmithFlowRules::Apply(mFeatures.get());
}

bool ExpertColorFeatures::isValid() const {
    return mFeatures != nullptr && mFeatures->isValid();
}

// ---- Iteration ----

TintsmithItem* ExpertColorFeatures::Advance(TintsmithItem*& cursor, const TintsmithItemList* list) {
    // A null cursor means before the first item, so the first call yields the list's first item
    // and later calls step forward.
    if (cursor != nullptr)
        cursor = TintsmithItemList::next(cursor);
    else
        cursor = list != nullptr ? list->first() : nullptr;
    return cursor;
}

TintsmithItem* ExpertColorFeatures::FirstExpertColorItem() {
    mExpert = mFeatures != nullptr ? mFeatures->first() : nullptr;
    return mExpert;
}

TintsmithItem* ExpertColorFeatures::NextExpertColorItem() {
    mExpert = TintsmithItemList::next(mExpert);
    return mExpert;
}

// Steps back one item so getPostscriptFeatureData can retry the same item.
TintsmithItem* ExpertColorFeatures::PrevItem() {
    mExpert = mExpert != nullptr ? static_cast<TintsmithItem*>(mExpert->prev()) : nullptr;
    return mExpert;
}

// Moves mExpert one step despite its name; peekExpertColorItem returns the same item from a copy
// without moving.
TintsmithItem* ExpertColorFeatures::getCurrentExpertColorItem() {
    return Advance(mExpert, mFeatures.get());
}

TintsmithItem* ExpertColorFeatures::peekExpertColorItem() const {
    TintsmithItem* cursor = mExpert;
    return Advance(cursor, mFeatures.get());
}

TintsmithItem* ExpertColorFeatures::FirstTintsmithItem() {
    mPane = mPaneList != nullptr ? mPaneList->first() : nullptr;
    return mPane;
}

TintsmithItem* ExpertColorFeatures::NextTintsmithItem() {
    mPane = TintsmithItemList::next(mPane);
    return mPane;
}

TintsmithItem* ExpertColorFeatures::getCurrentTintsmithItem() {
    return Advance(mPane, mPaneList.get());
}

// ---- Summary ----

bool ExpertColorFeatures::Summary(TintsmithItem*& cursor, const TintsmithItemList* list,
                                  CFMutableStringRef title, CFMutableStringRef value,
                                  bool& enabled) {
    // Items reporting no summary are skipped; the cursor stays on the first one found so the next
    // call continues after it. enabled is written by each item tried.
    while (TintsmithItem* item = Advance(cursor, list)) {
        CFStringRef name = nullptr;
        CFStringRef option = nullptr;
        const bool found = item->getFeatureSummaryInfo(name, option, enabled);
        // Both strings are held for this pass, found or not; Replace copies their text into the
        // caller's strings.
        CFRef<CFStringRef> heldName(name);
        CFRef<CFStringRef> heldOption(option);
        if (found) {
            Replace(title, name);
            Replace(value, option);
            return true;
        }
    }
    return false;
}

bool ExpertColorFeatures::getExpertColorFeatureInfo(CFMutableStringRef title,
                                                    CFMutableStringRef value, bool& enabled) {
    // Summaries use their own cursors, so they do not disturb iteration.
    return Summary(mExpertSummary, mFeatures.get(), title, value, enabled);
}

bool ExpertColorFeatures::getTintsmithPaneFeatureInfo(CFMutableStringRef title,
                                                      CFMutableStringRef value, bool& enabled) {
    return Summary(mPaneSummary, mPaneList.get(), title, value, enabled);
}

void ExpertColorFeatures::restartSummary() {
    mExpertSummary = mPaneSummary = nullptr;
}

// ---- PostScript ----

SInt32 ExpertColorFeatures::getPostscriptFeatureData(unsigned char* buffer, SInt32 size,
                                                     bool advance) {
    // Zero once the list is done. A negative result with advance false steps the cursor back, so
    // the next call gives the same item again.
    TintsmithItem* item = getCurrentExpertColorItem();
    if (item == nullptr)
        return 0;
    const SInt32 result = IsServerItem(item) ? getSpecialPostscript(item, buffer, size)
                                             : item->getFeaturePostScript(buffer, size);
    if (result < 0 && !advance)
        PrevItem();
    return result;
}

SInt32 ExpertColorFeatures::getSpecialPostscript(TintsmithItem* item, unsigned char* buffer,
                                                 SInt32 size) {
    const char* keyword = item != nullptr ? item->getFeatureKeyword() : nullptr;
    const char* value = item != nullptr ? item->getValueKeyword() : nullptr;
    const int index = findTintsmithKeywordIdx(keyword);
    // Index below 1 means an unknown keyword; no PostScript then.
    if (index < 1 || value == nullptr)
        return 0;
    PPDXControls* controls = mPPD != nullptr ? mPPD->GetControls() : nullptr;
    PPDXPopupControl* own =
        controls != nullptr ? controls->FindPopup(gTintsmithKeywords[index], true) : nullptr;
    // The PPD's own popup is preferred when it has data for the value; the call with a null buffer
    // and zero size only tests for that.
    if (own != nullptr && own->GetKeywordPSData(value, nullptr, 0) > 0)
        return ItemPostScript(
            [own, value](unsigned char* out, SInt32 capacity) {
                return own->GetKeywordPSData(value, out, capacity);
            },
            buffer, size);
    const char* kind = ProfileKind(index);
    if (kind == nullptr)
        return 0;
    // For kKWSimulation the inner line is "%%TAVREL: PressProfile " then OneLine(value) and a
    // newline, wrapped by ServerFeatureText with keyword and value.
    const std::string text =
        ServerFeatureText(keyword, value, std::string("%%TAVREL: ") + kind + OneLine(value) + "\n");
    return ItemPostScript(text.data(), text.size(), buffer, size);
}

bool ExpertColorFeatures::currentFeatureUIEnabled() const {
    return mExpert != nullptr && mExpert->isEnabled();
}

// False with no list; flow rules are reapplied so they hold on the defaults.
bool ExpertColorFeatures::setFeaturesToDefaults() {
    if (mFeatures == nullptr)
        return false;
    mFeatures->setToDefaults();
    applyFlowRules();
    return true;
}
