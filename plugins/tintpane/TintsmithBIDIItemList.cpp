/*
 * Gathers a colour server's expert features in two phases. On the worker, fetch resolves the name,
 * connects, checks for colour support and a device name, and reads the colour settings, asking the
 * handler after each step whether to go on. On the main thread, initialize needs a successful
 * fetch; it pushes the settings into the PPD as server popups and builds one item per server
 * popup. initializeFromSaved builds the same items from popups the PPD already holds, without any
 * fetch. cancel ends both the lookup and the connection.
 */
#include "plugins/tintpane/TintsmithBIDIItemList.h"

#include "pdeutils/HostLookup.h"
#include "plugins/tintpane/TintsmithBIDIItem.h"
#include "plugins/tintpane/TintsmithErrorCodes.h"
#include "plugins/tintpane/TintsmithKeywords.h"
#include "plugins/tintpane/TintsmithProgressHandler.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRollDown.h"
#include "velmorra/Localization.h"
#include "velmorra/ServerFeatures.h"
#include "velmorra/ServerInfo.h"
#include "velmorra/TintSmithPPDManagers.h"
#include "velmorra/TintSmithSession.h"
#include "velmorra/Velmorra.h"

#include <cstring>

namespace {

constexpr size_t kDeviceNameMax = 255;
// The fetch's own bound ends a lookup earlier (by cancelling it); this one only keeps a lookup
// from waiting for ever when the list is used without that bound.
constexpr std::chrono::milliseconds kLookupBound{30000};
constexpr size_t kSuffixLength = 4; // "Bidi"

// The keyword without a trailing "Bidi".
std::string StripSuffix(const char* keyword) {
    std::string k = keyword != nullptr ? keyword : "";
    if (isBidiKeyword(keyword)) {
        k.resize(k.size() - kSuffixLength);
    }
    return k;
}

// Cut to at most `limit` bytes at a whole UTF-8 character.
std::string CutAtCharacter(std::string text, size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    size_t end = limit;
    // Steps back over UTF-8 continuation bytes so that the cut falls before a lead byte. For
    // example, "abc" + é (two bytes) + "d" is 6 bytes. With limit 4, text[4] is é's second byte,
    // so end becomes 3 and the result is "abc".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

// Whether the server does not offer colour settings: it lists features without that one, or it
// cannot give its list at all (which tells nothing of the feature). A server without features
// goes on.
bool LacksColourFeature(ServerFeatures* features) {
    if (features == nullptr) {
        return false;
    }
    if (!features->GetFeaturesList()) {
        return true;
    }
    return features->GetFeatureCount() > 0 && !features->SupportsTintSmith();
}

bool HasServerPopups(PPDXControls& controls) {
    for (PPDXPopupControl* p = controls.FirstPopupControl(); p != nullptr;
         p = controls.NextPopupControl()) {
        if (isBidiKeyword(p->Keyword())) {
            return true;
        }
    }
    return false;
}

} // namespace

TintsmithBIDIItemList::TintsmithBIDIItemList(VYRPPD* ppd, const char* server,
                                             TintsmithProgressHandler* handler,
                                             HostLookup::Resolver resolver)
    : TintsmithPPDItemList(ppd, false), mServer(server != nullptr ? server : ""), mLookup(resolver),
      mConnection(std::make_unique<Velmorra>()), mHandler(handler) {}

TintsmithBIDIItemList::~TintsmithBIDIItemList() = default;

UInt32 TintsmithBIDIItemList::setError(UInt32 error) {
    // The error is always stored, but only a nonzero one reaches the handler. Cancellation paths
    // assign mError directly, so the user is not shown an error for their own cancel.
    mError = error;
    if (error != kTintsmithNoErr && mHandler != nullptr) {
        mHandler->reportError(ProgressArg(error));
    }
    return error;
}

bool TintsmithBIDIItemList::step(UInt32 code) {
    // A nonzero answer from updateProgress means stop. It is kept in mStepAnswer so that
    // fetchServerData can return it. Without a handler, every step goes on.
    mStepAnswer = mHandler != nullptr ? UInt32(mHandler->updateProgress(ProgressArg(code))) : 0;
    return mStepAnswer == 0;
}

void TintsmithBIDIItemList::cancel() {
    mLookup.cancel();
    mConnection->Cancel();
}

UInt32 TintsmithBIDIItemList::connect() {
    std::string address;
    // A call to cancel() ends the lookup early as kCancelled, which is stored but not reported to
    // the handler.
    switch (mLookup.resolve(mServer, kLookupBound, address)) {
    case HostLookup::Result::kResolved:
        mConnection->SetTargetServer(address.c_str());
        return kTintsmithNoErr;
    case HostLookup::Result::kCancelled:
        return mError = kTintsmithUserCancelErr;
    case HostLookup::Result::kTooMany:
        return setError(kTintsmithConnErr); // the name server keeps too many lookups waiting
    case HostLookup::Result::kNoThread:
        return setError(kTintsmithMemoryErr);
    default:
        return setError(kTintsmithHostNotFoundErr);
    }
}

UInt32 TintsmithBIDIItemList::fetch() {
    mValid = false;
    if (mPPD == nullptr || mServer.empty()) {
        return setError(mPPD == nullptr ? kTintsmithPPDInitErr : kTintsmithServerNameErr);
    }
    if (UInt32 error = connect(); error != kTintsmithNoErr) {
        return error;
    }
    if (mHandler != nullptr) {
        mHandler->initProgress();
        if (mHandler->startProgress(kProgressProcessingData) != noErr) {
            return mError = kTintsmithUserCancelErr;
        }
    }
    if (UInt32 error = fetchServerData(); error != kTintsmithNoErr) {
        // Only kProgressCancelled becomes a silent user cancel; any other step answer or read
        // error is stored and reported.
        return error == kProgressCancelled ? mError = kTintsmithUserCancelErr : setError(error);
    }
    if (!step(kProgressProcessingData)) {
        return mError = kTintsmithUserCancelErr;
    }
    if (mHandler != nullptr) {
        mHandler->endProgress(5);
    }
    // initialize() builds items only once mFetched is set, and it is set only after every step has
    // succeeded.
    mFetched = true;
    return kTintsmithNoErr;
}

UInt32 TintsmithBIDIItemList::fetchServerData() {
    if (!step(kProgressConnecting)) {
        return mStepAnswer;
    }
    if (!mConnection->ConnectToServer(false)) {
        return kTintsmithConnErr;
    }
    if (!step(kProgressInitializing)) {
        return mStepAnswer;
    }
    if (UInt32 error = readFeatures(); error != kTintsmithNoErr) {
        return error;
    }
    if (!step(kProgressGettingFeatures)) {
        return mStepAnswer;
    }
    if (UInt32 error = readColorSettings(); error != kTintsmithNoErr) {
        return error;
    }
    return step(kProgressProcessingData) ? kTintsmithNoErr : mStepAnswer;
}

UInt32 TintsmithBIDIItemList::readFeatures() {
    if (LacksColourFeature(mConnection->GetFeaturesObject())) {
        return kTintsmithNotSupportedErr;
    }
    ServerInfo* info = mConnection->GetServerInfoObject();
    if (info == nullptr) {
        return kTintsmithTolvaneFeaturesErr;
    }
    if (!info->GetPrettyNames() || info->CountPrettyNames() < 1) {
        return kTintsmithDeviceErr;
    }
    // Only the first pretty name is used. It is cut to kDeviceNameMax bytes at a character
    // boundary before the session is opened with it.
    mDeviceName = CutAtCharacter(info->GetPrettyNameIndex(0), kDeviceNameMax);
    mConnection->GetEncodings();
    mConnection->GetLanguages();
    return kTintsmithNoErr;
}

UInt32 TintsmithBIDIItemList::readColorSettings() {
    TintSmithSession* session = mConnection->GetTintSmithSession();
    // A missing session or a nonzero OpenSession result fails the read. Localization is optional:
    // if it fails, the strings are simply not cached.
    if (session == nullptr || session->OpenSession(mDeviceName.c_str()) != 0) {
        return kTintsmithSesssionErr;
    }
    Localization* strings = mConnection->GetLocalizationObject();
    bool localized = strings != nullptr && strings->OpenSession(0) == 0;
    if (localized) {
        strings->CacheStrings();
    }
    session->GetColorSettings();
    if (localized) {
        strings->CloseSession();
    }
    session->CloseSession();
    return kTintsmithNoErr;
}

bool TintsmithBIDIItemList::initializeFromSaved() {
    resetFeatureList();
    // The remembered PPD controls are cleared along with the items, so a rebuild keeps no control
    // from an earlier layout.
    std::fill(std::begin(mControls), std::end(mControls), nullptr);
    PPDXRollDown* rollDown = findControls();
    if (rollDown == nullptr || !HasServerPopups(*rollDown->Controls())) {
        return false;
    }
    addServerItems(*rollDown->Controls());
    return finish();
}

// One server item per server popup of an expert feature; the PPD's own popups are kept by index.
void TintsmithBIDIItemList::addServerItems(PPDXControls& controls) {
    for (PPDXPopupControl* p = controls.FirstPopupControl(); p != nullptr;
         p = controls.NextPopupControl()) {
        // Keywords are looked up with any Bidi suffix removed, so a server popup and the PPD's own
        // popup of a feature share one expert index. Indices below 1 are skipped.
        const int index = findTintsmithKeywordIdx(StripSuffix(p->Keyword()).c_str());
        if (index < 1) {
            continue;
        }
        if (isBidiKeyword(p->Keyword())) {
            auto* item = new TintsmithBIDIItem(p);
            item->setIndex(index);
            add(item);
        } else {
            mControls[index] = p;
        }
    }
}

PPDXControl* TintsmithBIDIItemList::ppdControl(int index) const {
    return index >= 1 && index <= 11 ? mControls[index] : nullptr;
}

bool TintsmithBIDIItemList::initialize() {
    resetFeatureList();
    std::fill(std::begin(mControls), std::end(mControls), nullptr);
    if (!mFetched) {
        // An error left by the fetch is kept. Only when none was recorded does the error become
        // kTintsmithItemsNotInitialized.
        mError = mError != kTintsmithNoErr ? mError : kTintsmithItemsNotInitialized;
        return false;
    }
    PPDXRollDown* rollDown = findControls();
    if (rollDown == nullptr) {
        return false;
    }
    TintSmithSession& session = *mConnection->GetTintSmithSession();
    PPDXControls* controls = rollDown->Controls();
    // When the PPD already holds server popups, for example restored from saved settings, the
    // resync manager reconciles them with the session; otherwise the plain manager makes them.
    if (HasServerPopups(*controls)) {
        StResyncTintsmithToPPDManager(session, *mPPD);
    } else {
        StTintSmithToPPDManager(session, *mPPD);
    }
    // Items are added only after the managers have put the server popups into the PPD.
    addServerItems(*controls);
    return finish();
}
