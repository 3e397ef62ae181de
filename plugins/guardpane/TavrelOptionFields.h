// The option record's 16-bit fields as data: the pane each belongs to, its preference key (the
// PPD keyword without its asterisk) and its default. Defaults and preferences walk this table.
#pragma once

#include "TavrelOptionsData.h"

#include <span>

struct TavrelShortField {
    TavrelOptions pane;
    const char* key;
    SInt16 TavrelOptionsData::*field;
    SInt16 defaultValue;
    bool x3; // a quality default set by GetQualityX3Defaults rather than GetQualityPaneDefaults
};

std::span<const TavrelShortField> TavrelShortFields();

// The order in which "all panes" handles them.
inline constexpr TavrelOptions kTavrelPaneOrder[] = {
    kTavrelFilePane,    kTavrelExtrasPane, kTavrelPagePane,       kTavrelOutputPane,
    kTavrelQualityPane, kTavrelInfoPane,   kTavrelAccessoriesPane};

// Preference keys of the fields outside the table.
constexpr const char* kProcessingModeKey = "KWSP_Processing";
constexpr const char* kMediaTypeKey = "KWMediaType";
constexpr const char* kOwnerKey = "TavrelInfo_OwnerText";
constexpr const char* kPasswordKey = "TavrelInfo_PasswordText";
constexpr const char* kCommentKey = "TavrelInfo_CommentText";
constexpr const char* kAccountNumberKey = "TavrelInfo_AccountNumberText";
constexpr const char* kServerAddressKey = "TavrelInfo_ServerIPAddressText";
constexpr const char* kInitialConnectionKey = "TavrelInfo_InitialConnectionBoolean";
constexpr const char* kServerSyncKey = "TavrelInfo_ServerSync";

constexpr SInt32 kDefaultProcessingMode = 10;
