/*
 * Resolves two keyword options to profile descriptions through the borrowed session's keyword
 * containers. It then asks the colour-management session for the device link joining their
 * profiles.
 */
#include "velmorra/DeviceLinkHelper.h"

#include "velmorra/ColrSession.h"
#include "velmorra/TextCopy.h"

const char* DeviceLinkHelper::DescriptionOf(const char* keyword, const char* option) const {
    KeywordContainer* container =
        mSession != nullptr ? mSession->GetKeywordObject(keyword) : nullptr;
    const MenuItemsTriplet* setting =
        container != nullptr ? container->FindSetting(option) : nullptr;
    // Each of the three lookups may miss, and any miss gives null. The returned pointer lives
    // inside the setting's string.
    return setting != nullptr ? setting->value.c_str() : nullptr;
}

bool DeviceLinkHelper::FindDeviceLink(const char* keyword1, const char* value1,
                                      const char* keyword2, const char* value2, char* buffer,
                                      size_t size, CFStringRef* name) {
    if (name != nullptr) {
        *name = nullptr;
    }
    // Outputs are cleared first, so every false return leaves an empty buffer and a null name.
    CopyText(buffer, size, "");
    const char* first = DescriptionOf(keyword1, value1);
    const char* second = DescriptionOf(keyword2, value2);
    if (first == nullptr || second == nullptr || mColrSession == nullptr) {
        return false;
    }
    return mColrSession->GetDeviceLinkNameByKeywords(first, second, buffer, size, name);
}
