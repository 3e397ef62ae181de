// The progress indicator the panels' progress handlers drive: chasing arrows with a caption
// beside them. Main thread only.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Carbon.h"

class UI_ChasingArrows {
public:
    // Builds nothing when `bounds` is 15 pixels tall or less. Otherwise arrows 16 pixels tall at
    // the top left of the bounds and, with a caption, a 10-point static text beside them (empty
    // for a null caption); both embedded in `parent` when given, shown or hidden as `visible`
    // says.
    UI_ChasingArrows(WindowRef window, const Rect& bounds, bool visible, ControlRef parent,
                     bool withCaption, CFStringRef caption);
    ~UI_ChasingArrows();
    UI_ChasingArrows(const UI_ChasingArrows&) = delete;
    UI_ChasingArrows& operator=(const UI_ChasingArrows&) = delete;

    void show();
    void hide();
    // Sets the caption (empty for null), drawing it when asked.
    void setCaption(CFStringRef caption, bool redraw);

    ControlRef arrows() const { return mArrows; }
    ControlRef captionControl() const { return mCaption; }

private:
    CFRef<CFStringRef> mCaptionText;
    ControlRef mArrows = nullptr;
    ControlRef mCaption = nullptr;
};
