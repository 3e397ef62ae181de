/*
 * Helpers over the VoskanPlatform layer for interface-builder windows and dialog controls. Every
 * control operation first finds the control by signature and id through GetControlRef. That call
 * reports a status and yields null on any failure. The value, radio-group and text helpers then
 * act only on a non-null control and pass the lookup status back. A radio group is a range of ids
 * sharing one signature, scanned one id at a time.
 */
#include "voskan/CUtilsPB.h"

#include <cstdio>
#include <cstring>

OSStatus CUtilsPB::GetWindowFromNIB(CFStringRef windowName, WindowRef* window, CFStringRef bundleID,
                                    CFStringRef nibName) {
    // created stays null unless the platform both succeeds and returns a window, so *window is set
    // to null on every failure.
    WindowRef created = nullptr;
    OSStatus status = paramErr;
    // Any null name gives paramErr without calling the platform; a success that yields no window
    // is turned into paramErr too.
    if (windowName && bundleID && nibName)
        status = GetVoskanPlatform().CreateWindowFromNib(bundleID, nibName, windowName, &created);
    if (status == noErr && !created)
        status = paramErr;
    if (status != noErr) {
        created = nullptr;
        fprintf(stderr, "Failure loading the Nib or retrieving the Window. Err: %d\n",
                static_cast<int>(status));
    }
    if (window)
        *window = created;
    return status;
}

ControlRef CUtilsPB::GetControlRef(OSType signature, SInt32 id, WindowRef window,
                                   OSStatus* status) {
    ControlRef control = nullptr;
    // A null window gives kVoskanNoControl without a lookup, and a lookup that succeeds but leaves
    // control null becomes kVoskanNoControl, so a non-null control always comes with noErr.
    OSStatus result = window ? GetVoskanPlatform().GetControlByID(window, signature, id, &control)
                             : kVoskanNoControl;
    if (result != noErr)
        control = nullptr;
    else if (!control)
        result = kVoskanNoControl;
    if (status)
        *status = result;
    return control;
}

SInt32 CUtilsPB::GetCtrlValue(OSType signature, SInt32 id, WindowRef window, OSStatus* status) {
    ControlRef control = GetControlRef(signature, id, window, status);
    return control ? GetVoskanPlatform().GetControl32BitValue(control) : -1;
}

OSStatus CUtilsPB::SetCtrlValue(OSType signature, SInt32 id, WindowRef window, SInt32 value) {
    OSStatus status;
    ControlRef control = GetControlRef(signature, id, window, &status);
    if (control)
        GetVoskanPlatform().SetControl32BitValue(control, value);
    return status;
}

void CUtilsPB::GetSelectedGroupRadioButtonID(SInt32* selected, SInt32 first, SInt32 last,
                                             OSType signature, WindowRef window) {
    if (!selected)
        return;
    *selected = -1;
    // id is 64-bit so the loop ends even when last is the largest SInt32. Later ids overwrite
    // earlier ones, so the highest id that is on wins, and an empty range (first > last) leaves
    // -1.
    for (SInt64 id = first; id <= last; ++id) {
        ControlRef control = GetControlRef(signature, static_cast<SInt32>(id), window, nullptr);
        if (control && GetVoskanPlatform().GetControl32BitValue(control) != 0)
            *selected = static_cast<SInt32>(id);
    }
}

void CUtilsPB::SelectGroupRadioButton(ControlRef button, SInt32 first, SInt32 last) {
    if (!button)
        return;
    VoskanPlatform& platform = GetVoskanPlatform();
    // The button is turned on before its window and id are looked up, so it stays on even when
    // those lookups fail and the other buttons are left as they are.
    platform.SetControl32BitValue(button, 1);
    OSType signature = 0;
    SInt32 id = 0;
    WindowRef window = platform.GetControlOwner(button);
    if (!window || platform.GetControlID(button, &signature, &id) != noErr)
        return;
    for (SInt64 other = first; other <= last; ++other) {
        ControlRef control = GetControlRef(signature, static_cast<SInt32>(other), window, nullptr);
        // Skipping button keeps it on; ids with no control in the window are passed over.
        if (control && control != button)
            platform.SetControl32BitValue(control, 0);
    }
}

OSStatus CUtilsPB::SelectGroupRadioButton(WindowRef window, OSType signature, SInt32 id,
                                          SInt32 first, SInt32 last) {
    OSStatus status;
    ControlRef button = GetControlRef(signature, id, window, &status);
    SelectGroupRadioButton(button, first, last);
    return status;
}

OSStatus CUtilsPB::GetTextEditFieldValue(OSType signature, SInt32 id, WindowRef window, Str255& out,
                                         bool password) {
    out[0] = 0;
    OSStatus status;
    ControlRef control = GetControlRef(signature, id, window, &status);
    if (!control)
        return status;
    // Room for a character that straddles the 255th byte, to see where it starts.
    char text[260];
    size_t length = 0;
    status = GetVoskanPlatform().GetEditText(control, password, text, sizeof text, &length);
    if (status != noErr)
        return status;
    // Forces a terminator so the strlen below cannot run past the buffer.
    text[sizeof text - 1] = '\0';
    size_t n = strnlen(text, 255);
    // A text cut at 255 bytes must not end inside a UTF-8 sequence.
    if (length > n || strlen(text) > n) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    memcpy(out + 1, text, n);
    out[0] = static_cast<unsigned char>(n);
    return noErr;
}

OSStatus CUtilsPB::SetTextEditFieldValue(OSType signature, SInt32 id, WindowRef window,
                                         CFStringRef text, bool password) {
    OSStatus status;
    ControlRef control = GetControlRef(signature, id, window, &status);
    if (!control)
        return status;
    // The platform's status is returned as it is.
    return GetVoskanPlatform().SetEditText(control, password, text);
}
