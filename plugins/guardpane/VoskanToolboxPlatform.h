// The comm library's platform services over the toolkit: interface-builder windows of a bundle
// found by its identifier, controls, edit and password text, and the bundles' string lists.
// The plug-in installs one (SetVoskanPlatform) for as long as its dialogs may run; without it the
// comm library's window helpers find nothing.
#pragma once

#include "platform/hitoolbox/Carbon.h"
#include "voskan/VoskanPlatform.h"

class VoskanToolboxPlatform : public VoskanPlatform {
public:
    OSStatus CreateWindowFromNib(CFStringRef bundleID, CFStringRef nibName, CFStringRef windowName,
                                 WindowRef* window) override;
    OSStatus GetControlByID(WindowRef window, OSType signature, SInt32 id,
                            ControlRef* control) override;
    OSStatus GetControlID(ControlRef control, OSType* signature, SInt32* id) override;
    WindowRef GetControlOwner(ControlRef control) override;
    SInt32 GetControl32BitValue(ControlRef control) override;
    void SetControl32BitValue(ControlRef control, SInt32 value) override;
    OSStatus GetEditText(ControlRef control, bool password, char* buf, size_t size,
                         size_t* length) override;
    OSStatus SetEditText(ControlRef control, bool password, CFStringRef text) override;
};
