// Interface-builder files: windows and menus described in our own window-description files and
// built on demand. An interface-builder file "Name" is the XML property list "Name.nib.plist"
// in a bundle's Resources folder:
//
//   <dict>
//     <key>Windows</key> <dict> name -> window </dict>
//     <key>Menus</key>   <dict> name -> menu </dict>           (optional)
//   </dict>
//
//   window:  Class     string: document (default), modal, movableModal, alert, movableAlert,
//                      floating, utility, sheet, sheetAlert, plain
//            Bounds    array of four integers: top, left, bottom, right (content, global)
//            Title     string (optional)
//            Controls  array of controls (optional)
//   control: Kind      four-character string: push cbox rdio rgrp stxt popb upan eutx etxt larr
//                      carr grpb bevl pict imag sepa tabs datb (a list-view data browser),
//                      clck (a clock: date and time)
//            Bounds    four integers in window coordinates
//            Signature four-character string, ID integer (both optional, 0 when absent)
//            Title, Text              strings (Text: static and edit texts)
//            Value, Minimum, Maximum  integers (optional)
//            Command   four-character string or integer: sent when the control is hit
//            Enabled, Visible, AutoToggle  booleans (default true)
//            Default, Cancel          booleans: the window's default / cancel button
//            Embedding boolean, user panes: whether controls can be embedded (default true)
//            Password  boolean, edit texts: a password field (default false)
//            Menu      string: a menu of Menus, for a popup button; or
//            MenuItems array of items, with MenuID integer (default 0)
//            Controls  array of controls embedded in this one (a user pane, radio group,
//                      group box or tab control)
//            Columns   array of columns, data browsers, in display order
//   column:  Property  four-character string or integer, 1024 and above, one per browser
//            Type      "text" (default) or "????" (drawn by the custom draw callback)
//            Title     string (optional)
//            MinimumWidth, MaximumWidth  integers (default 20, 500); Width integer (default:
//                      the minimum), kept within them
//   menu:    ID integer, Title string (optional), Items array
//   item:    a string (its text), or a dictionary: Title string, Command four-character string
//            or integer, Enabled boolean
//
// The whole file is checked when the reference is made; a file that does not follow this form is
// refused, and _CopyNibLoadError tells where. A popup button owns the menu built for it: the menu
// is disposed of with the control. Main thread only.
#pragma once

#include "platform/cf/CFBundle.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFURL.h"
#include "platform/hitoolbox/CarbonBase.h"
#include "platform/hitoolbox/MacWindows.h"
#include "platform/hitoolbox/Menus.h"

CARBON_EXTERN_C_BEGIN

typedef struct OpaqueIBNibRef* IBNibRef;

enum : OSStatus {
    kIBCarbonRuntimeCantFindNibFile = -10960,
    kIBCarbonRuntimeObjectNotOfRequestedType = -10961, // a file that is not a window description
    kIBCarbonRuntimeCantFindObject = -10962,           // no window or menu of that name
};

// The file "<inNibName>.nib.plist" of the application's main bundle / of `inBundle`.
CARBON_EXPORT OSStatus CreateNibReferenceWithCFBundle(CFBundleRef inBundle, CFStringRef inNibName,
                                                      IBNibRef* outNibRef);
// A window-description file anywhere (hosts and tests).
CARBON_EXPORT OSStatus _CreateNibReferenceWithURL(CFURLRef inFileURL, IBNibRef* outNibRef);
CARBON_EXPORT void DisposeNibReference(IBNibRef inNibRef);

// A new hidden window with its controls (the caller disposes of it).
CARBON_EXPORT OSStatus CreateWindowFromNib(IBNibRef inNibRef, CFStringRef inName,
                                           WindowRef* outWindow);
// A new menu (the caller disposes of it).
CARBON_EXPORT OSStatus CreateMenuFromNib(IBNibRef inNibRef, CFStringRef inName,
                                         MenuRef* outMenuRef);

// A new string telling why the calling thread's last failed Create...Nib... call failed; NULL
// when the last one succeeded.
CARBON_EXPORT CFStringRef _CopyNibLoadError(void);

CARBON_EXTERN_C_END
