// Chasing arrows with a caption.
#include "pdeutils/UI_ChasingArrows.h"

#include "pdeutils/ControlUtils.h"

namespace {

constexpr SInt16 kArrowsSize = 16;
constexpr SInt16 kCaptionGap = 4;
constexpr SInt16 kCaptionSize = 10;

void embedIn(ControlRef control, ControlRef parent) {
    if (control != nullptr && parent != nullptr) {
        EmbedControl(control, parent);
    }
}

void setVisible(ControlRef control, bool visible) {
    if (control != nullptr) {
        // The final true redraws the control at once.
        SetControlVisibility(control, visible, true);
    }
}

} // namespace

UI_ChasingArrows::UI_ChasingArrows(WindowRef window, const Rect& bounds, bool visible,
                                   ControlRef parent, bool withCaption, CFStringRef caption)
    : mCaptionText(CFRef<CFStringRef>::Retain(caption)) {
    // If the bounds are too short, both controls stay null, and every other method checks for
    // that; the caption text is still kept.
    if (bounds.bottom - bounds.top <= 15) {
        return;
    }
    Rect arrows = {bounds.top, bounds.left, SInt16(bounds.top + kArrowsSize),
                   SInt16(bounds.left + kArrowsSize)};
    if (CreateChasingArrowsControl(window, &arrows, &mArrows) != noErr) {
        // Cleared so that the destructor and show/hide find nothing to act on; no caption is made
        // either.
        mArrows = nullptr;
        return;
    }
    embedIn(mArrows, parent);
    if (withCaption) {
        Rect text = {bounds.top, SInt16(arrows.right + kCaptionGap),
                     SInt16(bounds.top + kArrowsSize), bounds.right};
        if (CreateStaticTextControl(window, &text, caption ? caption : CFSTR(""), nullptr,
                                    &mCaption) == noErr) {
            // Only the point size is given. The -1 values are the ones setFontInfo passes for
            // settings left as they are.
            ControlUtils::setControlFontInfo(mCaption, -1, kCaptionSize, -1, -1);
            embedIn(mCaption, parent);
        } else {
            mCaption = nullptr;
        }
    }
    visible ? show() : hide();
}

UI_ChasingArrows::~UI_ChasingArrows() {
    // The validity check skips a handle that is already gone, such as one disposed together with a
    // parent it was embedded in.
    for (ControlRef control : {mCaption, mArrows}) {
        if (control != nullptr && IsValidControlHandle(control)) {
            DisposeControl(control);
        }
    }
}

void UI_ChasingArrows::show() {
    setVisible(mArrows, true);
    setVisible(mCaption, true);
}

void UI_ChasingArrows::hide() {
    setVisible(mArrows, false);
    setVisible(mCaption, false);
}

void UI_ChasingArrows::setCaption(CFStringRef caption, bool redraw) {
    // The text is kept even when no caption control exists to show it.
    mCaptionText = CFRef<CFStringRef>::Retain(caption);
    if (mCaption == nullptr) {
        return;
    }
    ControlUtils::SetControlTitle(mCaption, caption ? caption : CFSTR(""));
    if (redraw) {
        Draw1Control(mCaption);
    }
}
