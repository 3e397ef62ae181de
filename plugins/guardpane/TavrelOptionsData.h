// Guardpane's option record: one value for every job option the panel offers, by pane. Popup
// values are 1-based menu indexes, check boxes 0 or 1. Texts are length-prefixed (UTF-8).
#pragma once

#include "platform/cf/MacTypes.h"

// Pane selector.
enum TavrelOptions : SInt16 {
    kTavrelAllPanes = 0,
    kTavrelFilePane = 1,
    kTavrelExtrasPane = 2,
    kTavrelPagePane = 3,
    kTavrelInfoPane = 4,
    kTavrelOutputPane = 5,
    kTavrelQualityPane = 6,
    kTavrelAccessoriesPane = 7,
};

// Where values shown in the panes come from.
enum OptionType : SInt16 {
    kOptionTypeDefaults = 0,
    kOptionTypePreferences = 1,
    kOptionTypeCurrent = 2,
};

// Longest texts of the Info pane's fields, in bytes.
enum : SInt16 {
    kOwnerTextMax = 24,
    kPasswordTextMax = 8,
    kCommentTextMax = 254,
    kAccountNumberTextMax = 32,
    kServerAddressTextMax = 63,
    kSecurePasswordTextMax = 32,
};

struct TavrelOptionsData {
    // File
    SInt32 processingMode;
    UInt32 printTime; // seconds since 1904, local time; 0 = not scheduled
    // Extras
    SInt16 separations, printOwnColor, progressives, colorPostflight, saveAs, tiffDPI, outputSlug,
        autoBlack, mirror, invert;
    // Page
    SInt16 duplex, faceDown, collate, outputOrder, userRotate180, impositionTray, imposition,
        sectionSize, impPageSize, impCropMarks, impScaleToFit, impOrientation, stepRepeatRows,
        stepRepeatCols, mediaType, mediaQuality;
    // Output
    SInt16 outputBin, finishingType, stapler, orientationOverride, offsetJobs, punchHoleType,
        punchEdge, fold, copierBooklet, foldSize, cover, coverMedia, coverTray, bookletImpose;
    // Quality
    SInt16 imageSmooth, edgeSmooth, trapping, splitProof, cmykOverprint, gradientSmooth,
        textGraphicsQuality, pdfX3Compliant, glossPrint;
    // Info
    Str255 owner, password, comment, accountNumber, serverAddress;
    bool initialConnection;
    Str255 securePassword; // the secure-print password; never in the preferences
    // Accessories
    bool serverSync;
};
