/*
 * Opens one settings set on the colour server and walks its keys into the keyword map.
 * GetColorSettings moves the server's key cursor with CLDF_setNextKey. ReadCurrentKey then reads
 * the current key's name and default, and ReadValues reads its allowed values. mSession,
 * mLastError and mKeywords are shared by these steps, so a walk needs an open session. Opening
 * again closes the current session before the new open starts. Localised names come from the
 * owning connection's localisation object when it has one.
 */
#include "velmorra/TintSmithSession.h"

#include "platform/tolv/tolvvyr_color.h"
#include "velmorra/Localization.h"
#include "velmorra/TolvBlock.h"
#include "velmorra/Velmorra.h"
#include "velmorra/VelmorraOptions.h"

namespace {

constexpr const char* kMixedMediaKey = "USEMIXEDMEDIA";

// The connection's localisation session; null without a connection.
Localization* LocalizationOf(Velmorra* owner) {
    // A null owner, or a connection that has no localisation object, gives null, so keyword and
    // option names stay unset.
    return owner != nullptr ? owner->GetLocalizationObject() : nullptr;
}

} // namespace

TintSmithSession::TintSmithSession(Velmorra* owner) : SessionBasedClass(owner) {}

TintSmithSession::~TintSmithSession() {
    CloseSession();
}

void TintSmithSession::SetName(const char* name) {
    if (name != nullptr) {
        mName = name;
    }
}

TolvStatus TintSmithSession::OpenSession() {
    return OpenAndWait(OpenSessionAsync());
}

TolvStatus TintSmithSession::OpenSession(const char* name) {
    SetName(name);
    return OpenSession();
}

AsyncTicket* TintSmithSession::OpenSessionAsync(const char* name) {
    SetName(name);
    return OpenSessionAsync();
}

AsyncTicket* TintSmithSession::OpenSessionAsync() {
    CloseSession(); // another set may be asked for: the open session is not left behind
    return StartOpen([this](NBTicket t) {
        // The open fills mSession, which the key walk and CloseSession use later. The set's name
        // is always the stored mName, so a null name given to OpenSessionAsync reuses the previous
        // name.
        return CLDF_openSession(Handle(), mName.c_str(), "", "", "", "", 2, &mSession, t);
    });
}

TolvStatus TintSmithSession::CloseSession() {
    return CloseWith(CLDF_closeSession);
}

TolvStatus TintSmithSession::GetColorSettings() {
    // Each pass moves to the next key. The first non-zero status ends the walk and is returned,
    // for example kTolvErrNotFound once every key has been read. Containers stored before that
    // stay.
    while ((mLastError = CLDF_setNextKey(mSession, 0)) == 0) {
        std::unique_ptr<KeywordContainer> container = ReadCurrentKey();
        if (container == nullptr) {
            return mLastError;
        }
        // The key is copied out before the move empties container. Assigning through operator[]
        // frees any container already stored under that keyword, so the last one met wins.
        std::string key = container->keyword;
        mKeywords[key] = std::move(container);
    }
    return mLastError;
}

// The container of the current key; null (status in mLastError) when the key cannot be read.
std::unique_ptr<KeywordContainer> TintSmithSession::ReadCurrentKey() {
    TolvText key;
    // A non-zero status or a null key text gives no container, and the walk stops there.
    if ((mLastError = CLDF_getCurrentKey(mSession, key.out(), 0)) != 0 || !key) {
        return nullptr;
    }
    auto container = std::make_unique<KeywordContainer>();
    container->keyword = key.get();
    if (Localization* l = LocalizationOf(mOwner)) {
        container->name.reset(l->GetKeywordString(key.get(), nullptr));
    }
    TolvText defaultValue;
    // A missing default leaves defaultItem as constructed. This call's status is not kept in
    // mLastError.
    if (CLDF_getDefaultValue(mSession, defaultValue.out(), 0) == 0 && defaultValue) {
        container->defaultItem = defaultValue.get();
    }
    // With readMixedMediaKey on, the USEMIXEDMEDIA container keeps its default but gets no
    // settings. Every other key reads its values.
    if (!(ClientOptions().readMixedMediaKey && container->keyword == kMixedMediaKey)) {
        ReadValues(*container);
    }
    return container;
}

void TintSmithSession::ReadValues(KeywordContainer& container) {
    Localization* l = LocalizationOf(mOwner);
    TolvText value;
    // out() frees the previous text before each read. Reading stops at the first non-zero status
    // or null text. Each value is used as both option and value, and its name stays null when no
    // translation comes back.
    while (CLDF_getNextValue(mSession, value.out(), 0) == 0 && value) {
        auto triplet = std::make_unique<MenuItemsTriplet>();
        triplet->option = value.get();
        triplet->value = value.get();
        if (l != nullptr) {
            triplet->name.reset(l->GetOptionString(container.keyword.c_str(), value.get()));
        }
        container.settings.push_back(std::move(triplet));
    }
}

KeywordContainer* TintSmithSession::GetKeywordObject(const char* keyword) const {
    if (keyword == nullptr) {
        return nullptr;
    }
    auto it = mKeywords.find(keyword);
    // An unknown keyword gives null, as does a null keyword.
    return it != mKeywords.end() ? it->second.get() : nullptr;
}
