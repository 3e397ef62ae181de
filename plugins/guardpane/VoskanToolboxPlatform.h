// The comm library's platform services over the toolkit: interface-builder windows of a bundle
// found by its identifier, controls, edit and password text, and the bundles' string lists.
// The plug-in installs one (SetVoskanPlatform) for as long as its dialogs may run; without it the
// comm library's window helpers find nothing.
#pragma once

#include "platform/hitoolbox/Carbon.h"
#include "voskan/VoskanPlatform.h"

class VoskanToolboxPlatform : public VoskanPlatform {
public:
    // String lists ('STR#') of the current resource file, or along the chain.
    SInt16 CurResFile() override;
    void UseResFile(SInt16 refNum) override;
    OSErr Get1Resource(ResType type, SInt16 id, std::vector<UInt8>* data) override;
    OSErr GetResource(ResType type, SInt16 id, std::vector<UInt8>* data) override;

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

private:
    // A file that could not be made current: nothing is read until another one is.
    bool mNoCurrentFile = false;
};
