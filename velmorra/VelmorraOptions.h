// Behaviour that differs between the plug-ins using the client. Each bundle carries its own copy
// of the client and so of these options; a bundle turns them on in its Info.plist, under
// "VYRServerClientOptions" (an array of the option names below), and its copy reads them there on
// first use.
#pragma once

#include "platform/cf/CFBundle.h"

struct VelmorraOptions {
    // "NegativeTrayLevelIsZero": a negative tray level is set to 0 (with a "limiting" line)
    // instead of being ignored.
    bool negativeTrayLevelIsZero = false;
    // "RetryBadLocaleInEnglish": a localised lookup failing with kTolvErrBadLocale is retried once
    // with "en_US".
    bool retryBadLocaleInEnglish = false;
    // "ReadMixedMediaKey": the colour-settings walk keeps the key "USEMIXEDMEDIA" as a container
    // holding only its default (Guardpane reads the mixed-media switch from it).
    bool readMixedMediaKey = false;
};

// The options `bundle` names in its Info.plist (none for a null bundle; unknown names are
// ignored).
VelmorraOptions ClientOptionsOfBundle(CFBundleRef bundle);

// This copy's options: on first use those of the plug-in's own bundle (GetBundleRef).
VelmorraOptions& ClientOptions();
