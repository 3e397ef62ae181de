/*
 * Runs the colour-management session of the colour server. It maps profile descriptions to profile
 * identifiers and looks up the device link joining two profiles. Each lookup stores the interface
 * status in mLastError. Answer copies found text into the caller's buffer or empties it.
 * DisplayName supplies a localised name, falling back to a new copy of the link's own name.
 */
#include "velmorra/ColrSession.h"

#include "platform/tolv/tolvvyr_color.h"
#include "velmorra/Localization.h"
#include "velmorra/TextCopy.h"
#include "velmorra/TolvBlock.h"
#include "velmorra/Velmorra.h"

#include <string>

namespace {

// Copies a found text whole; anything else empties the buffer.
bool Answer(TolvStatus status, const char* text, char* buffer, size_t size) {
    // Found text that CopyText rejects is treated like a miss, and the buffer is emptied below.
    if (status == 0 && text != nullptr && CopyText(buffer, size, text)) {
        return true;
    }
    CopyText(buffer, size, "");
    return false;
}

const char* CurrentLocale(Velmorra* owner) {
    Localization* l = owner != nullptr ? owner->GetLocalizationObject() : nullptr;
    // Without a localisation object, the session is opened with an empty locale.
    return l != nullptr ? l->GetCurrentLocale() : "";
}

CFStringRef DisplayName(Velmorra* owner, const char* link) {
    Localization* l = owner != nullptr ? owner->GetLocalizationObject() : nullptr;
    CFStringRef text = l != nullptr ? l->GetKeywordString(link, nullptr) : nullptr;
    return text != nullptr ? text : CFStringCreateWithCString(nullptr, link, kCFStringEncodingUTF8);
}

} // namespace

ColrSession::ColrSession(Velmorra* owner) : TintSmithSession(owner) {}

ColrSession::~ColrSession() {
    CloseSession(); // before the base's destructor, which would close it as a CLDF session
}

TolvStatus ColrSession::OpenSession() {
    return OpenAndWait(OpenSessionAsync());
}

AsyncTicket* ColrSession::OpenSessionAsync() {
    // Any session already open is closed before StartOpen writes a new handle into mSession.
    CloseSession();
    return StartOpen([this](NBTicket t) {
        return COLR_openSession(Handle(), GetColorSettingsName().c_str(), "CSET", "GUEST",
                                CurrentLocale(mOwner), "MacVelmorra", "", &mSession, t);
    });
}

TolvStatus ColrSession::CloseSession() {
    return CloseWith(COLR_closeSession);
}

bool ColrSession::ProfileOf(const char* description, std::string& profile) {
    TolvText text;
    // A null description is rejected as a parameter error without asking the server.
    mLastError = description != nullptr
                     ? ICCM_mapDescriptionToProfile(mSession, description, text.out(), nullptr)
                     : kTolvErrParam;
    // The profile stays empty unless the call succeeded and returned text.
    profile = mLastError == 0 && text ? text.get() : "";
    return mLastError == 0 && text;
}

bool ColrSession::DescriptionToProfileID(const char* description, char* buffer, size_t size) {
    std::string profile;
    const bool found = ProfileOf(description, profile);
    // A missing profile is passed as not found, so Answer empties the buffer and returns false.
    return Answer(found ? 0 : kTolvErrNotFound, profile.c_str(), buffer, size);
}

bool ColrSession::GetDeviceLinkNameByProfileID(const char* source, const char* destination,
                                               char* buffer, size_t size, CFStringRef* name) {
    if (name != nullptr) {
        *name = nullptr;
    }
    TolvText link;
    mLastError = source != nullptr && destination != nullptr
                     ? ICCM_doesDeviceLinkProfileExist(mSession, source, destination, 0x7fffffff,
                                                       link.out(), nullptr)
                     : kTolvErrParam;
    // Answer both fills the buffer and decides success. The display name is made only after the
    // link's name was copied whole.
    if (!Answer(mLastError, link.get(), buffer, size)) {
        return false;
    }
    if (name != nullptr) {
        *name = DisplayName(mOwner, link.get());
    }
    return true;
}

bool ColrSession::GetDeviceLinkNameByKeywords(const char* sourceDescription,
                                              const char* destinationDescription, char* buffer,
                                              size_t size, CFStringRef* name) {
    std::string source;
    std::string destination;
    // The second description is looked up only when the first was found, so mLastError holds the
    // status of the lookup that failed.
    if (ProfileOf(sourceDescription, source) && ProfileOf(destinationDescription, destination)) {
        return GetDeviceLinkNameByProfileID(source.c_str(), destination.c_str(), buffer, size,
                                            name);
    }
    if (name != nullptr) {
        *name = nullptr;
    }
    // Clearing the outputs here matches the failure contract of GetDeviceLinkNameByProfileID.
    CopyText(buffer, size, "");
    return false;
}
