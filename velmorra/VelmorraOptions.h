// Behaviour that differs between the plug-ins using the client. Each bundle carries its own copy
// of the client and so of these options; a bundle sets them once when it loads, before any
// thread uses the client.
#pragma once

struct VelmorraOptions {
    // A negative tray level is set to 0 (with a "limiting" line) instead of being ignored.
    bool negativeTrayLevelIsZero = false;
    // A localised lookup failing with kTolvErrBadLocale is retried once with "en_US".
    bool retryBadLocaleInEnglish = false;
    // The colour-settings walk keeps the key "USEMIXEDMEDIA" as a container holding only its
    // default (Guardpane reads the mixed-media switch from it).
    bool readMixedMediaKey = false;
};

VelmorraOptions& ClientOptions();
