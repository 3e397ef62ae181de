// ImageShiftData: Shiftpane's data model. The limits of the four offsets (front X, front Y,
// back X, back Y) come from the PPD's range controls, the units and the switch from its
// *KWImageUnit and *KWImageFlag controls; the offsets are kept as texts in the current unit.
// The model stores its settings in the print settings ticket, gives the panel's summary lines
// and writes the job records (keywords at site -9, PostScript at site 81).
#pragma once

#include "platform/cf/CoreFoundation.h"

class PPDXRollDown;
class PrintSettingsTicket;
class VYRJobTicket;
class VYRPPD;

// Unit codes.
enum : SInt32 {
    kImageShiftPoints = 1,
    kImageShiftInches = 2,
    kImageShiftMillimetres = 3,
};

// Offset indexes.
enum : int {
    kFrontX = 0,
    kFrontY = 1,
    kBackX = 2,
    kBackY = 3,
};

// The mark of a field value not yet set.
constexpr double kImageShiftUnset = -99999.999;

// Injection sites of the job records.
constexpr SInt32 kImageShiftKeywordSite = -9;
constexpr SInt32 kImageShiftPostScriptSite = 81;

// A new string of the value as "%5.2f" writes it (always with "." as decimal point).
CFStringRef CreateImageShiftNumberString(double value);
// The number at the start of `text` (leading blanks skipped); 0 when there is none.
double ReadImageShiftNumber(CFStringRef text);
// A new "%5.2f" string of the text's number clamped to [minimum, maximum].
CFStringRef ClampStringValue(CFStringRef text, double maximum, double minimum);

class ImageShiftData {
public:
    struct Limits {
        double minimum = 0;      // points
        double maximum = 0;      // points
        double defaultValue = 0; // the PPD's number as it stands
        double increment = 0;    // the PPD's number as it stands
    };

    // Builds the model from the PPD; the caller tests ControlsPresent(). The PPD is borrowed: it
    // must outlive the model.
    explicit ImageShiftData(VYRPPD& ppd);
    virtual ~ImageShiftData();
    ImageShiftData(const ImageShiftData&) = delete;
    ImageShiftData& operator=(const ImageShiftData&) = delete;

    // Whether `group` holds the four range controls; fills the limits from them.
    bool AreControlsPresent(PPDXRollDown* group);
    bool ControlsPresent() const { return mControlsPresent; }
    bool FlagPresent() const { return mFlagPresent; }

    // The offset in hundredths of a point, rounded half away from zero (so that -x gives exactly
    // minus what x gives); 0 for another index. Clamped to the 32-bit range.
    SInt32 GetOneOffsetInPoints(int index) const;

    // Limits of an offset in the current unit; 0 for another index.
    double GetMinAtIndex(int index) const;
    double GetMaxAtIndex(int index) const;
    // 0-3: the offset's default; 4-7: front X minimum and maximum, back X minimum and maximum;
    // each in the current unit. 0 for another index.
    double GetDefaultAtIndex(int index) const;
    // The step of the arrows in the current unit: points the PPD's increment, inches 0.01,
    // millimetres 0.1.
    double GetIncrementAtIndex(int index) const;
    const Limits& GetLimits(int index) const { return mLimits[index & 3]; }

    // Points to the current unit: 1.0, 0.013888889 or 0.352777778 (1.0 for another code).
    double GetCurrentUnitsMultiple() const;
    double GetValueInCurrentUnits(double points) const {
        return points * GetCurrentUnitsMultiple();
    }
    // A new localised name of the current unit; null for a code without name.
    CFStringRef unitsString() const;

    SInt32 Units() const { return mUnits; }
    SInt32 DefaultUnits() const { return mDefaultUnits; }
    // Takes codes 1 to 3; ignores any other.
    void setUnitsIndex(int units);

    bool Enable() const { return mEnable; }
    void SetEnable(bool on) { mEnable = on; }
    bool Align() const { return mAlign; }
    void SetAlign(bool on) { mAlign = on; }

    // The offset texts (borrowed) and their clamping setters (the text's number clamped to the
    // offset's own limits in the current unit, stored as "%5.2f").
    CFStringRef GetOffsetString(int index) const { return mOffsets[index & 3]; }
    void setFrontXString(CFStringRef text) { SetClampedOffset(kFrontX, text); }
    void setFrontYString(CFStringRef text) { SetClampedOffset(kFrontY, text); }
    void setBackXString(CFStringRef text) { SetClampedOffset(kBackX, text); }
    void setBackYString(CFStringRef text) { SetClampedOffset(kBackY, text); }

    // The range boxes of the pane: front minimum, front maximum, back minimum, back maximum.
    CFStringRef GetRangeBoxString(int index) const { return mRangeBoxStrings[index & 3]; }
    double GetRangeBoxValue(int index) const { return mRangeBoxes[index & 3]; }
    void SetRangeBoxValue(int index, double value) { mRangeBoxes[index & 3] = value; }
    void setFrontRangeMinBoxStr(CFStringRef text) { ReplaceString(mRangeBoxStrings[0], text); }
    void setFrontRangeMaxBoxStr(CFStringRef text) { ReplaceString(mRangeBoxStrings[1], text); }
    void setBackRangeMinBoxStr(CFStringRef text) { ReplaceString(mRangeBoxStrings[2], text); }
    void setBackRangeMaxBoxStr(CFStringRef text) { ReplaceString(mRangeBoxStrings[3], text); }
    static void GenerateRangeString(double value, CFStringRef& out) {
        out = CreateImageShiftNumberString(value);
    }

    // What the pane keeps per offset field: the value shown, the value last reached by
    // stepping, and the unit in which the shown value was entered.
    double ShownValue(int index) const { return mShown[index & 3]; }
    void SetShownValue(int index, double value) { mShown[index & 3] = value; }
    double SteppedValue(int index) const { return mStepped[index & 3]; }
    void SetSteppedValue(int index, double value) { mStepped[index & 3] = value; }
    SInt32 EntryUnits(int index) const { return mEntryUnits[index & 3]; }
    void SetEntryUnits(int index, SInt32 units) { mEntryUnits[index & 3] = units; }
    // The unit group's value at the pane's last control hit.
    SInt32 UnitGroupAtLastHit() const { return mUnitGroupAtHit; }
    void SetUnitGroupAtLastHit(SInt32 value) { mUnitGroupAtHit = value; }

    // The seven ticket entries under the client identifier: 0, -1 without ticket or client, or
    // the first failing status.
    OSStatus SaveNonPSSettings(PrintSettingsTicket* ticket, CFStringRef clientID);
    // Reads the entries that are present; a unit code outside 1 to 3 is refused. 0, or -1
    // without ticket.
    OSStatus RestoreNonPSSettings(PrintSettingsTicket* ticket);

    // The job records. 0; -50 for an invalid job ticket or a PPD without the offset group;
    // -108 when a record cannot be added.
    OSStatus OutPostscriptData(VYRJobTicket& jobTicket);

    // The summary lines, one per call: true with `more` set while there is a line; after the
    // last, false (more cleared) and the next call starts again at the first line.
    bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more);
    bool ReportSummaryData(CFMutableStringRef title, CFMutableStringRef value);

    // The PPD range keywords in offset order.
    static const char* const kRangeKeywords[4];
    // The ticket keys (vendor prefix + ".imageshift." + name).
    static CFStringRef CreateTicketKey(const char* name);

private:
    // The first of "VKImageShift", "VKFinishing", "VKLayout" that holds the four range controls
    // (rereading the limits); null when none does.
    PPDXRollDown* FindOffsetGroup();
    void SetClampedOffset(int index, CFStringRef text);
    // The range boxes: front X and back X limits in the current unit.
    void SetRangeBoxesFromLimits();
    static void ReplaceString(CFStringRef& slot, CFStringRef text);
    bool AddKeyword(VYRJobTicket& jobTicket, const char* keyword);

    double mShown[4];
    double mStepped[4];
    SInt32 mEntryUnits[4] = {0, 0, 0, 0};
    SInt32 mUnitsCopy = kImageShiftPoints;
    SInt32 mUnitGroupAtHit = 0;
    double mRangeBoxes[4] = {0, 0, 0, 0};
    Limits mLimits[4];
    CFStringRef mOffsets[4] = {nullptr, nullptr, nullptr, nullptr};         // owned
    CFStringRef mRangeBoxStrings[4] = {nullptr, nullptr, nullptr, nullptr}; // owned
    bool mAlign = false;
    bool mFlagPresent = false;
    bool mEnable = true;
    SInt32 mUnits = kImageShiftPoints;
    SInt32 mDefaultUnits = kImageShiftPoints;
    SInt32 mSummaryCounter = 0;
    VYRPPD* mPPD;
    bool mControlsPresent = false;
};
