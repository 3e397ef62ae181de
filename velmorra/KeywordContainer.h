// One colour-server keyword with its default and its allowed values, as TintSmithSession reads
// them from the server.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/cf/CoreFoundation.h"

#include <memory>
#include <string>
#include <vector>

// One allowed value: the option as the server names it, its localised name (null when the
// server has none) and the value itself.
struct MenuItemsTriplet {
    virtual ~MenuItemsTriplet() = default;
    std::string option;
    CFRef<CFStringRef> name;
    std::string value;
};

struct KeywordContainer {
    virtual ~KeywordContainer() = default;
    std::string keyword;
    CFRef<CFStringRef> name; // localised; null when the server has none
    std::string defaultItem;
    std::vector<std::unique_ptr<MenuItemsTriplet>> settings; // server order

    // The setting whose option is `option`; null when none.
    const MenuItemsTriplet* FindSetting(const char* option) const;
};
