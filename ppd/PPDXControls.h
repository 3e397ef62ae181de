// A collection of controls: the model keeps one with every control, every roll-down one with its
// own. Besides the list of all controls it keeps one list per kind. The lists do not own the
// controls (the model deletes them). Counts follow the display options and always reflect the
// controls' current parent and visibility.
#pragma once

#include "ppd/CountArray.h"
#include "ppd/PPDXControl.h"
#include "ppd/PointerList.h"

class PPDXPopupControl;
class PPDXBooleanControl;
class PPDXRangeControl;
class PPDXJobNote;
class PPDXSpecialOption;

class PPDXControls {
public:
    PPDXControls() = default;
    // Rebuilds the controls saved by Save: the count from (5000, 5002), capped by what the store
    // holds, then the control under each id 5001 + index, its kind told by its marker item
    // ('BlnC', 'JbNt', 'PopC', 'FRng' for a real-valued range, 'RngC', 'soCN'); ids without
    // marker are skipped. The controls
    // made here belong to the caller (the model).
    explicit PPDXControls(Settings& settings);
    virtual ~PPDXControls();

    PPDXControls(const PPDXControls&) = delete;
    PPDXControls& operator=(const PPDXControls&) = delete;

    void Add(PPDXControl* control); // null is ignored

    // Walk all controls that OkayToDisplay(VYRPPD::Options()); `type` receives the kind.
    PPDXControl* First(CNTL_TYPE& type);
    PPDXControl* Next(CNTL_TYPE& type);

    // Walk one kind in order of addition, whatever the display options.
    PPDXPopupControl* FirstPopupControl();
    PPDXPopupControl* NextPopupControl();
    PPDXBooleanControl* FirstBooleanControl();
    PPDXBooleanControl* NextBooleanControl();
    PPDXRangeControl* FirstRangeControl();
    PPDXRangeControl* NextRangeControl();
    PPDXJobNote* FirstJobNote();
    PPDXJobNote* NextJobNote();
    PPDXSpecialOption* FirstSpecialOption();
    PPDXSpecialOption* NextSpecialOption();

    // Among the controls First/Next would visit: the first whose keyword equals `keyword` (exact)
    // or contains it, ignoring case (not exact). Null for none or a null keyword. The Find
    // functions never move the First/Next cursors.
    PPDXControl* Find(const char* keyword, CNTL_TYPE& type, const bool& exact) const;
    // The same over one kind's list, whatever the display options.
    PPDXPopupControl* FindPopup(const char* keyword, const bool& exact) const;
    PPDXBooleanControl* FindBoolean(const char* keyword, const bool& exact) const;
    PPDXRangeControl* FindRangeControl(const char* keyword, const bool& exact) const;
    PPDXJobNote* FindJobNote(const char* keyword, const bool& exact) const;
    PPDXSpecialOption* FindSpecialOption(const char* keyword, const bool& exact) const;

    // Counts under the current display options (job notes as under option 1, special options
    // as under option 3). Ranges count the real-valued ones too.
    UInt32 PopupCount() const;
    UInt32 BooleanCount() const;
    UInt32 RangeCount() const;
    UInt32 JobNoteCount() const;
    UInt32 SpecialOptionsCount() const;
    UInt32 ControlCount() const; // popups + booleans + ranges + job notes
    // Option 0: total - orphans - hidden + hidden orphans; 1: total - hidden; 2: total - orphans;
    // 3 and any other value (which shows everything): total.
    static UInt32 Count(const CountArray& counts);

    bool NoPopups() const { return PopupCount() == 0; }
    bool NoBooleanControls() const { return BooleanCount() == 0; }
    bool NoRangeControls() const { return RangeCount() == 0; }
    bool NoJobNotes() const { return JobNoteCount() == 0; }
    bool NoSpecialOptions() const { return SpecialOptionsCount() == 0; }
    bool Empty() const;

    // (5000, 5002) with the number of controls, then every control under ids 5001, 5002, ...
    // whatever the display options; stops at the first failure and returns its result.
    OSErr Save(Settings& settings);
    // Reapplies the saved values to every control under ids 5001, 5002, ...; stops at the first
    // non-zero result and returns it.
    OSErr Restore(Settings& settings);

    // Every control in order of addition, whatever the display options.
    const PointerList& AllControls() const { return mAll; }

private:
    struct KindList {
        PointerList list;
        PointerListItr cursor;
    };
    static void* FirstOf(KindList& kind);
    static void* NextOf(KindList& kind);
    static void* FindIn(const PointerList& list, const char* keyword, bool exact);
    static CountArray Tally(const PointerList& list);
    PPDXControl* NextVisible(CNTL_TYPE& type);

    PointerList mAll;
    PointerListItr mCursor;
    KindList mPopups, mBooleans, mRanges, mJobNotes, mSpecialOptions;
    // The real-valued ranges: counted with the ranges, but not walked or found as integer ones.
    PointerList mRealRanges;
};
