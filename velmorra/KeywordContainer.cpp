/*
 * Finds an allowed value by scanning the settings in server order; the first setting whose option
 * text equals `option` is returned.
 */
#include "velmorra/KeywordContainer.h"

const MenuItemsTriplet* KeywordContainer::FindSetting(const char* option) const {
    if (option == nullptr) {
        return nullptr;
    }
    for (const auto& setting : settings) {
        if (setting->option == option) {
            return setting.get();
        }
    }
    return nullptr;
}
