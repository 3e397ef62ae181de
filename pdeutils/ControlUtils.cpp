// Control sizing, titling, embedding and image drawing.
#include "pdeutils/ControlUtils.h"

#include <algorithm>
#include <cstring>

#include "pdeutils/PDEBundle.h"

namespace {

OSType kindOf(ControlRef control) {
    // The record starts zeroed, so a failed query gives kind 0, which matches none of the named
    // kinds the callers compare against.
    ControlKind kind{0, 0};
    GetControlKind(control, &kind);
    return kind.kind;
}

// The text's width in the control's measuring font; -1 when it cannot be measured.
SInt16 textWidth(ControlRef control, CFStringRef text) {
    // The style record is zeroed, so if the style cannot be read its size is 0 and the system font
    // is used. Only size 11 selects the small system font.
    ControlFontStyleRec style{};
    GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof style, &style,
                   nullptr);
    ThemeFontID font = style.size == 11 ? kThemeSmallSystemFont : kThemeSystemFont;
    Point size{0, 0};
    // A null text (nothing read from the control) and a failed measurement both give -1, which
    // SizeControl turns into paramErr.
    if (text == nullptr ||
        GetThemeTextDimensions(text, font, kThemeStateActive, false, &size, nullptr) != noErr) {
        return -1;
    }
    return size.h;
}

void setWidth(ControlRef control, long width) {
    Rect bounds;
    GetControlBounds(control, &bounds);
    // Only the right edge moves. It is capped at 32767 so the SInt16 cannot wrap: left 32700 plus
    // width 200 gives 32767 rather than a negative edge.
    bounds.right = static_cast<SInt16>(std::min<long>(bounds.left + width, 32767));
    SetControlBounds(control, &bounds);
}

} // namespace

OSStatus ControlUtils::setControlFontInfo(ControlRef control, SInt16 font, SInt16 size,
                                          SInt16 style, SInt16 just) {
    if (control == nullptr) {
        return paramErr;
    }
    ControlFontStyleRec rec{};
    OSStatus err = GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof rec,
                                  &rec, nullptr);
    if (err != noErr) {
        return err;
    }
    // A negative argument means keep this field: the field and its flag stay as read from the
    // control. So a call with size 11 and -1 elsewhere changes only the size.
    if (font >= 0) {
        rec.font = font;
        rec.flags |= kControlUseFontMask;
    }
    if (size >= 0) {
        rec.size = size;
        rec.flags |= kControlUseSizeMask;
    }
    if (style >= 0) {
        rec.style = style;
        rec.flags |= kControlUseFaceMask;
    }
    if (just >= 0) {
        rec.just = just;
        rec.flags |= kControlUseJustMask;
    }
    return SetControlFontStyle(control, &rec);
}

OSStatus ControlUtils::SetControlTitle(ControlRef control, CFStringRef string) {
    if (control == nullptr || string == nullptr) {
        return paramErr;
    }
    OSType kind = kindOf(control);
    // Static texts and radio groups hold their text as control data rather than as a title, so
    // they use the CFString tag. The size passed is that of the reference, not of the text.
    if (kind == kControlKindStaticText || kind == kControlKindRadioGroup) {
        return SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag,
                              sizeof string, &string);
    }
    return SetControlTitleWithCFString(control, string);
}

OSStatus ControlUtils::SetControlTitle(ControlRef control, ConstStr255Param string) {
    if (string == nullptr) {
        return paramErr;
    }
    // The Pascal string is converted as UTF-8, and nothing is set if conversion fails. The
    // temporary string is released after the CFString overload has used it.
    CFStringRef text = CFStringCreateWithPascalString(nullptr, string, kCFStringEncodingUTF8);
    if (text == nullptr) {
        return paramErr;
    }
    OSStatus err = SetControlTitle(control, text);
    CFRelease(text);
    return err;
}

OSStatus ControlUtils::SetRadioButtonText(ControlRef group, UInt16 index, CFStringRef text) {
    ControlRef button = nullptr;
    // `index` goes straight to GetIndexedSubControl. An index beyond the group's buttons comes
    // back as that call's error, and no button is touched.
    OSStatus err = GetIndexedSubControl(group, index, &button);
    return err != noErr ? err : SetControlTitleWithCFString(button, text);
}

OSStatus ControlUtils::ShowRadioButton(ControlRef group, UInt16 index) {
    ControlRef button = nullptr;
    OSStatus err = GetIndexedSubControl(group, index, &button);
    if (err == noErr) {
        ShowControl(button);
    }
    return err;
}

OSStatus ControlUtils::HideRadioButton(ControlRef group, UInt16 index) {
    ControlRef button = nullptr;
    OSStatus err = GetIndexedSubControl(group, index, &button);
    if (err == noErr) {
        HideControl(button);
    }
    return err;
}

OSStatus ControlUtils::SizeControl(ControlRef control, WindowRef, bool redraw) {
    if (control == nullptr) {
        return paramErr;
    }
    OSType kind = kindOf(control);
    long width = -1;
    // For example, a 180-pixel menu gives 180 + 24 = 204, which is capped to 190.
    if (kind == kControlKindPopupButton) {
        MenuRef menu = GetControlPopupMenuHandle(control);
        if (menu == nullptr) {
            return noErr;
        }
        width = std::min<long>(GetMenuWidth(menu) + kPopupMargin, kPopupMaxWidth);
    } else if (kind == kControlKindPushButton || kind == kControlKindCheckBox ||
               kind == kControlKindStaticText) {
        CFStringRef text = nullptr;
        if (kind == kControlKindStaticText) {
            GetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag,
                           sizeof text, &text, nullptr);
        } else {
            CopyControlTitleAsCFString(control, &text);
        }
        long measured = textWidth(control, text);
        // The text is released right after measuring, before the result is checked, so the
        // paramErr path releases it too.
        if (text != nullptr) {
            CFRelease(text);
        }
        if (measured < 0) {
            return paramErr;
        }
        if (kind == kControlKindPushButton) {
            // Worked widths: a push button with 250-pixel text gets min(250, 200) + 28 = 228. A
            // check box with 100-pixel text gets 120, and a static text with 100-pixel text gets
            // 128.
            width = std::min<long>(measured, kPushButtonMaxText) + kTextMargin;
        } else if (kind == kControlKindCheckBox) {
            width = measured + kCheckBoxMargin;
        } else {
            width = measured + kTextMargin;
        }
    } else {
        // Kinds not sized here succeed without any change, as does a popup without a menu.
        return noErr;
    }
    // Unlike adjustPopupItemSize, this always sets the bounds, even when the width is unchanged.
    setWidth(control, width);
    if (redraw) {
        Draw1Control(control);
    }
    return noErr;
}

OSStatus ControlUtils::DrawPNG(CGrafPtr port, ControlRef control, const char* name) {
    CFBundleRef bundle = PDEBundle::GetBundle();
    if (port == nullptr || control == nullptr || name == nullptr || bundle == nullptr) {
        return paramErr;
    }
    // The Resources folder is located from where the executable sits inside the bundle.
    CFURLRef executable = CFBundleCopyExecutableURL(bundle);
    if (executable == nullptr) {
        return paramErr;
    }
    char path[kImagePathSize];
    Boolean ok = CFURLGetFileSystemRepresentation(executable, true, reinterpret_cast<UInt8*>(path),
                                                  sizeof path);
    CFRelease(executable);
    if (!ok) {
        return paramErr;
    }
    // ".../Contents/MacOS/Exec" becomes ".../Contents/Resources/<name>".
    char* macos = std::strstr(path, "/MacOS");
    // If the path has no "/MacOS" component, the whole executable path is kept and
    // "/Resources/<name>" is appended to it.
    size_t stem = macos != nullptr ? static_cast<size_t>(macos - path) : std::strlen(path);
    static constexpr char kResources[] = "/Resources/";
    size_t nameLength = std::strlen(name);
    // The room check counts the 11 characters of "/Resources/", the name and its terminator. With
    // stem 1000 and a 12-byte name, 1000 + 11 + 12 + 1 = 1024, which fits the buffer exactly.
    if (stem + sizeof kResources - 1 + nameLength + 1 > sizeof path) {
        return paramErr;
    }
    std::memcpy(path + stem, kResources, sizeof kResources - 1);
    // Copying nameLength + 1 bytes brings the name's terminator along, which ends the path.
    std::memcpy(path + stem + sizeof kResources - 1, name, nameLength + 1);
    return DrawPNGFile(port, control, path);
}

OSStatus ControlUtils::DrawPNGFile(CGrafPtr port, ControlRef control, const char* path) {
    if (port == nullptr || control == nullptr || path == nullptr) {
        return paramErr;
    }
    // A file that cannot be opened and data that is not PNG both give fnfErr. The provider is
    // released at once because the image keeps its own reference.
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path);
    if (provider == nullptr) {
        return fnfErr;
    }
    CGImageRef image =
        CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (image == nullptr) {
        return fnfErr;
    }
    Rect bounds;
    GetControlBounds(control, &bounds);
    CGrafPtr saved = nullptr;
    // Drawing goes to `port`. The previous port is put back only when a swap actually happened.
    Boolean swapped = QDSwapPort(port, &saved);
    // The control's area is cleared in QuickDraw first, so the image is not drawn over what was
    // there.
    EraseRect(&bounds);
    CGContextRef context = nullptr;
    // If no CoreGraphics context can be had, the area stays erased. That error is returned after
    // the port is restored and the image released.
    OSStatus err = QDBeginCGContext(port, &context);
    if (err == noErr) {
        Rect portBounds;
        GetPortBounds(port, &portBounds);
        CGContextSaveGState(context);
        // CoreGraphics counts y upward from the bottom. Translating by the port height and scaling
        // y by -1 lets the QuickDraw bounds be used as they are: in a 400-high port, a top of 10
        // stays 10 from the top.
        CGContextTranslateCTM(context, 0, portBounds.bottom - portBounds.top);
        CGContextScaleCTM(context, 1, -1);
        CGContextDrawImage(context,
                           CGRectMake(bounds.left, bounds.top, bounds.right - bounds.left,
                                      bounds.bottom - bounds.top),
                           image);
        CGContextRestoreGState(context);
        // The context is ended only on the branch where it was begun, so each QDBeginCGContext has
        // exactly one end.
        QDEndCGContext(port, &context);
    }
    if (swapped) {
        SetPort(saved);
    }
    CGImageRelease(image);
    return err;
}

OSStatus ControlUtils::DrawResourcePicture(ControlRef control, SInt16 id) {
    // The control must have a window, because drawing uses that window's port.
    WindowRef window = control != nullptr ? GetControlOwner(control) : nullptr;
    if (window == nullptr) {
        return paramErr;
    }
    PicHandle picture = GetPicture(id);
    if (picture == nullptr) {
        return resNotFound;
    }
    Rect bounds;
    GetControlBounds(control, &bounds);
    CGrafPtr saved = nullptr;
    Boolean swapped = QDSwapPort(GetWindowPort(window), &saved);
    // The picture is scaled to fill the control's bounds.
    DrawPicture(picture, &bounds);
    if (swapped) {
        SetPort(saved);
    }
    KillPicture(picture);
    return noErr;
}

OSStatus adjustPopupItemSize(ControlRef control, MenuRef menu) {
    if (control == nullptr || menu == nullptr) {
        return paramErr;
    }
    // Fixed margin and cap: a 100-pixel menu gives 124 and a 300-pixel menu gives 200. The bounds
    // are set only when the width differs.
    long width = std::min<long>(GetMenuWidth(menu) + 24, 200);
    Rect bounds;
    GetControlBounds(control, &bounds);
    if (bounds.right - bounds.left != width) {
        setWidth(control, width);
    }
    return noErr;
}

OSStatus MyEmbedControl(WindowRef, ControlRef parent, ControlRef control, ControlRef* embedded) {
    // *embedded is cleared first, so every failure leaves it null.
    if (embedded != nullptr) {
        *embedded = nullptr;
    }
    if (parent == nullptr || control == nullptr) {
        return paramErr;
    }
    Rect outer, inner;
    GetControlBounds(parent, &outer);
    GetControlBounds(control, &inner);
    // The offset is half the spare room on each axis, floored at 0. A 60-wide control in a
    // 100-wide parent moves 20 right; a control wider than its parent lines up with the parent's
    // left edge.
    long dh = std::max<long>(0, ((outer.right - outer.left) - (inner.right - inner.left)) / 2);
    long dv = std::max<long>(0, ((outer.bottom - outer.top) - (inner.bottom - inner.top)) / 2);
    // The control moves to the parent's top-left plus the offset. The window argument is not used.
    MoveControl(control, static_cast<SInt16>(outer.left + dh), static_cast<SInt16>(outer.top + dv));
    ShowControl(control);
    // Embedding comes last, after the control is placed and shown.
    OSStatus err = EmbedControl(control, parent);
    if (err == noErr && embedded != nullptr) {
        *embedded = control;
    }
    return err;
}

OSStatus MyEmbedControl(WindowRef window, const ControlID& parentID, ControlRef control,
                        ControlRef* embedded) {
    if (embedded != nullptr) {
        *embedded = nullptr;
    }
    ControlRef parent = nullptr;
    // If the window has no control with that id, the lookup's error is returned here and *embedded
    // stays null.
    OSStatus err = GetControlByID(window, &parentID, &parent);
    if (err != noErr) {
        return err;
    }
    return MyEmbedControl(window, parent, control, embedded);
}
