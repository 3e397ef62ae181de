/*
 * Moves a mixed-media setup between the controller and CF dictionaries. Presets are saved as one
 * dictionary in the job ticket under the client's mixed-media key and restored from it. A cache
 * dictionary held by the controller takes a snapshot of the setup, so a cancel can bring it back.
 * CacheCurrentMMSettings must run before ResetMMFromCache, or the reset returns kNoCache. The
 * complete output is added to a job ticket.
 */
#include "plugins/quirepane/MMTicketStorage.h"

#include "pdeutils/PDEIdentity.h"
#include "pdeutils/VYRJobTicket.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMSetupAlerts.h"

namespace {

// Returned by ResetMMFromCache when nothing is cached.
constexpr OSStatus kNoCache = -1;

CFRef<CFMutableDictionaryRef> NewDictionary() {
    return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

MMSaveFunc WriterInto(CFMutableDictionaryRef dictionary) {
    return [dictionary](CFStringRef key, CFStringRef value) {
        // The dictionary retains key and value through the CFType callbacks, so the caller may
        // release its strings.
        CFDictionarySetValue(dictionary, key, value);
        return OSStatus(noErr);
    };
}

// Restores the setup saved in the dictionary; a restore that cut it is told, once.
OSStatus RestoreFrom(MMMainEntryController& controller, CFDictionaryRef dictionary,
                     const char* prefix) {
    OSStatus status = controller.RestoreSettings(MMDictionaryReader(dictionary), prefix);
    // The alert is shown once, after the whole restore.
    if (controller.RestoreWasCut()) {
        MMTellRestoreCut(controller);
    }
    return status;
}

} // namespace

CFStringRef CreateMixedMediaKey() {
    return CreateClientIdentifier(CFSTR(".MixedMediaKey"));
}

OSStatus SaveMMPresets(const MMMainEntryController& controller, JobTicket& ticket,
                       CFStringRef client) {
    CFRef<CFMutableDictionaryRef> presets = NewDictionary();
    CFRef<CFStringRef> key(CreateMixedMediaKey());
    if (!presets || !key) {
        return memFullErr;
    }
    // The ticket is written even if saving failed; status keeps the first failure.
    OSStatus status = controller.SaveSettings(WriterInto(presets.get()), kMMPresetsPrefix);
    MMKeepFirstError(status, ticket.Set(client, key.get(), presets.get(), false));
    return status;
}

OSStatus RestoreMMPresets(MMMainEntryController& controller, JobTicket& ticket) {
    CFRef<CFStringRef> key(CreateMixedMediaKey());
    CFDictionaryRef presets = nullptr;
    OSStatus status = key ? ticket.Get(key.get(), presets) : memFullErr;
    // A ticket without presets is no error and restores nothing; the result is the status of the
    // ticket read.
    if (status == noErr && presets != nullptr) {
        RestoreFrom(controller, presets, kMMPresetsPrefix);
    }
    return status;
}

void CacheCurrentMMSettings(MMMainEntryController& controller) {
    CFRef<CFMutableDictionaryRef>& cache = controller.CancelCache();
    // Replaces any earlier snapshot; if creation fails, the cache stays null and a later reset
    // returns kNoCache.
    cache = NewDictionary();
    if (cache) {
        controller.SaveSettings(WriterInto(cache.get()), kMMCachePrefix);
    }
}

OSStatus ResetMMFromCache(MMMainEntryController& controller) {
    CFRef<CFMutableDictionaryRef>& cache = controller.CancelCache();
    if (!cache) {
        return kNoCache;
    }
    // The cache is kept after a reset, so it can be applied again until it is erased.
    return RestoreFrom(controller, cache.get(), kMMCachePrefix);
}

void EraseCachedMMSettings(MMMainEntryController& controller) {
    controller.CancelCache().reset();
}

OSStatus OutMMPostscriptData(const MMMainEntryController& controller, VYRJobTicket& jobTicket) {
    if (!jobTicket.Valid()) {
        return paramErr;
    }
    std::string output = controller.GetCompleteOutput();
    // The output's byte count is passed as UInt32.
    if (!jobTicket.Add(kMMPostScriptSite, output.data(), UInt32(output.size()))) {
        return memFullErr;
    }
    return noErr;
}
