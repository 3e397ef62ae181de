// The controls the PPD names as shortcuts. Only popups are visited; other and empty entries are
// kept (they count) but skipped. The controls are not owned.
#pragma once

#include "platform/cf/MacTypes.h"
#include "ppd/PointerList.h"

class PPDXControls;
class PPDXPopupControl;
class PPDXControl;
class Settings;

class PPDXShortcuts {
public:
    PPDXShortcuts() = default;
    // Copies the list of PPDXControl* the parser collected.
    explicit PPDXShortcuts(PointerList& controls);
    // Reads the count ('StCt', 6000; capped by what the store holds) and the keyword of each
    // entry ('StCt', 6001 + index) and looks each up exactly in `controls` (an entry stays empty
    // when none matches). Without a control collection it stays empty.
    PPDXShortcuts(Settings& settings, PPDXControls* controls);
    virtual ~PPDXShortcuts();

    PPDXShortcuts(const PPDXShortcuts&) = delete;
    PPDXShortcuts& operator=(const PPDXShortcuts&) = delete;

    bool Empty() const;
    UInt32 Count() const; // entries, including skipped ones
    PPDXPopupControl* First();
    PPDXPopupControl* Next();
    // Over the popups: keyword equal (exact) or containing `keyword` ignoring case (not exact).
    PPDXPopupControl* Find(const char* keyword, const bool& exact) const;

    PPDXPopupControl* PageSize() const;                       // "*PageSize"
    PPDXPopupControl* InputSlot() const;                      // "*InputSlot"
    PPDXPopupControl* Duplex() const;                         // "*KWDuplex"
    PPDXPopupControl* Orientation() const;                    // "*KW_PAPER_ORIENTATION"
    PPDXPopupControl* MediaSource() const { return nullptr; } // no keyword assigned
    PPDXPopupControl* Tintsmith() const { return nullptr; }   // no keyword assigned

    // The number of entries, then the keyword of each popup entry in order ('StCt', 6000 and
    // 6001 + n); stops at the first failure and returns its result.
    OSErr Save(Settings& settings);

private:
    static PPDXPopupControl* AsPopup(void* entry);

    PointerList mControls;
    PointerListItr mCursor;
};
