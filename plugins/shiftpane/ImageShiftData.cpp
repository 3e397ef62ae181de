/*
 * Keeps a pane's image-shift setup (a switch, front/back alignment, a unit and four offsets kept
 * as text in that unit) and moves it between the PPD, the print-settings ticket, the job and the
 * summary. Construction finds the first offset group whose four range controls exist; that search
 * also fills the limits in points. The shown values then follow from those limits and the current
 * unit's factor. Offsets go to the ticket as text under vendor-prefixed keys and come back
 * unchanged. For the job they become hundredths of a point, set on the group's controls and added
 * at the image-shift sites.
 */
#include "plugins/shiftpane/ImageShiftData.h"

#include "pdeutils/JobTicket.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/VYRJobTicket.h"
#include "platform/cf/CFStringUTF8.h"
#include "plugins/common/PDEPluginIdentity.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/VYRPPD.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Points to the shown unit. Nine-digit constants, as the pane has always shown them; the job
// output converts back with exactly 72 and 72/25.4.
constexpr double kInchesPerPoint = 0.013888889;
constexpr double kMillimetresPerPoint = 0.352777778;

// Groups tried in this order; the first one holding all four range controls is used.
const char* const kOffsetGroups[] = {"VKImageShift", "VKFinishing", "VKLayout"};

const char* const kFlagKeyword = "*KWImageFlag";
const char* const kUnitKeyword = "*KWImageUnit";
const char* const kAlignKeyword = "*KWImageAlign";

// The popup keyword of each unit code.
const char* UnitKeyword(SInt32 units) {
    switch (units) {
    case kImageShiftPoints:
        return "Points";
    case kImageShiftInches:
        return "Inches";
    case kImageShiftMillimetres:
        return "MM";
    default:
        return nullptr;
    }
}

// The localised text of a key of the default table; the key itself when it has none.
CFStringRef Localized(CFStringRef key) {
    // The caller releases what this returns, whether a localised string or the copy of the key.
    CFStringRef text = PDEBundle::GetLocalizedCFString(key);
    return text != nullptr ? text : CFStringCreateCopy(kCFAllocatorDefault, key);
}

void SetLocalized(CFMutableStringRef target, CFStringRef key) {
    CFStringRef text = Localized(key);
    if (text != nullptr) {
        CFStringReplaceAll(target, text);
        CFRelease(text);
    }
}

CFStringRef Zero() {
    return CFStringCreateWithCString(kCFAllocatorDefault, "0", kCFStringEncodingUTF8);
}

} // namespace

const char* const ImageShiftData::kRangeKeywords[4] = {"*KWImageFrontX", "*KWImageFrontY",
                                                       "*KWImageBackX", "*KWImageBackY"};

CFStringRef CreateImageShiftNumberString(double value) {
    if (!std::isfinite(value)) {
        value = 0;
    }
    // Fixed notation with two decimals, left-padded with spaces to five characters: 1.25 gives "
    // 1.25", and a non-finite value gives " 0.00".
    char digits[64];
    auto [end, error] =
        std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed, 2);
    std::string text = error == std::errc() ? std::string(digits, end) : std::string("0.00");
    while (text.size() < 5) {
        text.insert(text.begin(), ' ');
    }
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

double ReadImageShiftNumber(CFStringRef text) {
    std::string s = CFStringToUTF8(text);
    size_t i = 0;
    // std::from_chars takes neither leading white space nor a '+', so both are skipped here. "
    // +2.5mm" reads as 2.5, because text after the number is ignored.
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) {
        ++i;
    }
    if (i < s.size() && s[i] == '+') {
        ++i;
    }
    double value = 0;
    auto [ptr, error] = std::from_chars(s.data() + i, s.data() + s.size(), value);
    (void)ptr;
    // Text that does not parse, and NaN, read as 0.
    if (error != std::errc() || std::isnan(value)) {
        return 0;
    }
    return value;
}

CFStringRef ClampStringValue(CFStringRef text, double maximum, double minimum) {
    double value = ReadImageShiftNumber(text);
    // The maximum is applied first and the minimum last, so the minimum wins if the bounds cross:
    // "9" with bounds -5..5 gives " 5.00".
    value = std::min(maximum, value);
    value = std::max(minimum, value);
    return CreateImageShiftNumberString(value);
}

CFStringRef ImageShiftData::CreateTicketKey(const char* name) {
    // The caller releases the returned key.
    std::string key = std::string(kVYRVendorPrefix) + ".imageshift." + name;
    return CFStringCreateWithCString(kCFAllocatorDefault, key.c_str(), kCFStringEncodingUTF8);
}

ImageShiftData::ImageShiftData(VYRPPD& ppd) : mPPD(&ppd) {
    for (int i = 0; i < 4; ++i) {
        // Each offset starts as the text "0", so every slot holds a string even when the PPD has
        // no offset group.
        mShown[i] = kImageShiftUnset;
        mStepped[i] = kImageShiftUnset;
        mOffsets[i] = Zero();
    }
    // Besides choosing a group, FindOffsetGroup fills mLimits. Without a usable group, the switch,
    // unit, range boxes and presence flags are left as they were.
    if (FindOffsetGroup() == nullptr) {
        return;
    }
    PPDXControls* controls = ppd.GetControls();
    PPDXBooleanControl* flag =
        controls != nullptr ? controls->FindBoolean(kFlagKeyword, true) : nullptr;
    if (flag != nullptr) {
        mEnable = flag->IsTrue();
        mFlagPresent = true;
    }
    PPDXPopupControl* unit =
        controls != nullptr ? controls->FindPopup(kUnitKeyword, true) : nullptr;
    mUnits = kImageShiftPoints;
    // The unit popup's default picks the starting unit; any keyword other than "MM" or "Inches"
    // means points.
    if (unit != nullptr && unit->GetDefaultKeyword() != nullptr) {
        const char* keyword = unit->GetDefaultKeyword();
        if (std::strcmp(keyword, "MM") == 0) {
            mUnits = kImageShiftMillimetres;
        } else if (std::strcmp(keyword, "Inches") == 0) {
            mUnits = kImageShiftInches;
        }
    }
    mUnitsCopy = mUnits;
    mDefaultUnits = mUnits;
    SetRangeBoxesFromLimits();
    mControlsPresent = true;
}

void ImageShiftData::SetRangeBoxesFromLimits() {
    const double factor = GetCurrentUnitsMultiple();
    // Only the front X and back X limits are shown, converted to the current unit: -72..72 points
    // in inches gives "-1.00" and " 1.00".
    const double boxes[4] = {mLimits[kFrontX].minimum, mLimits[kFrontX].maximum,
                             mLimits[kBackX].minimum, mLimits[kBackX].maximum};
    for (int i = 0; i < 4; ++i) {
        mRangeBoxes[i] = boxes[i] * factor;
        CFStringRef text = CreateImageShiftNumberString(mRangeBoxes[i]);
        ReplaceString(mRangeBoxStrings[i], text);
        if (text != nullptr) {
            CFRelease(text);
        }
    }
}

ImageShiftData::~ImageShiftData() {
    for (int i = 0; i < 4; ++i) {
        if (mOffsets[i] != nullptr) {
            CFRelease(mOffsets[i]);
        }
        if (mRangeBoxStrings[i] != nullptr) {
            CFRelease(mRangeBoxStrings[i]);
        }
    }
}

PPDXRollDown* ImageShiftData::FindOffsetGroup() {
    PPDXGroups* groups = mPPD->GetGroups();
    if (groups == nullptr || groups->Empty()) {
        return nullptr;
    }
    for (const char* name : kOffsetGroups) {
        // A group that fails partway may already have overwritten some limits; a later group that
        // succeeds overwrites all four.
        auto* group = dynamic_cast<PPDXRollDown*>(groups->Find(name, true));
        if (group != nullptr && AreControlsPresent(group)) {
            return group;
        }
    }
    return nullptr;
}

bool ImageShiftData::AreControlsPresent(PPDXRollDown* group) {
    if (group == nullptr) {
        return false;
    }
    PPDXControls* controls = group->Controls();
    if (controls == nullptr) {
        // A group without a control list counts as present and leaves mLimits untouched.
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        PPDXRangeControl* range = controls->FindRangeControl(kRangeKeywords[i], true);
        if (range == nullptr) {
            return false;
        }
        // The range controls hold hundredths of a point, so the bounds are kept in points. The
        // increment and default are stored as the control gives them.
        mLimits[i].minimum = range->MinVal() / 100.0;
        mLimits[i].maximum = range->MaxVal() / 100.0;
        mLimits[i].increment = range->Increment();
        mLimits[i].defaultValue = range->DefaultValue();
    }
    return true;
}

SInt32 ImageShiftData::GetOneOffsetInPoints(int index) const {
    if (index < 0 || index > 3 || mOffsets[index] == nullptr) {
        return 0;
    }
    // The stored text is in the shown unit and is converted back with exact factors: "1.00" inches
    // or "25.4" mm both give 72 points, then 7200 hundredths.
    double value = ReadImageShiftNumber(mOffsets[index]);
    switch (mUnits) {
    case kImageShiftInches:
        value *= 72.0;
        break;
    case kImageShiftMillimetres:
        value = value * 72.0 / 25.4;
        break;
    default:
        break;
    }
    double hundredths = std::round(value * 100.0); // half away from zero, both signs
    constexpr double lowest = std::numeric_limits<SInt32>::min();
    constexpr double highest = std::numeric_limits<SInt32>::max();
    // Out-of-range results saturate; the negated test also sends NaN to the minimum.
    if (!(hundredths >= lowest)) {
        return std::numeric_limits<SInt32>::min();
    }
    if (hundredths > highest) {
        return std::numeric_limits<SInt32>::max();
    }
    return SInt32(hundredths);
}

double ImageShiftData::GetCurrentUnitsMultiple() const {
    // Converts points to the shown unit; an unknown unit code is treated as points.
    switch (mUnits) {
    case kImageShiftInches:
        return kInchesPerPoint;
    case kImageShiftMillimetres:
        return kMillimetresPerPoint;
    default:
        return 1.0;
    }
}

double ImageShiftData::GetMinAtIndex(int index) const {
    if (index < 0 || index > 3) {
        return 0;
    }
    return mLimits[index].minimum * GetCurrentUnitsMultiple();
}

double ImageShiftData::GetMaxAtIndex(int index) const {
    if (index < 0 || index > 3) {
        return 0;
    }
    return mLimits[index].maximum * GetCurrentUnitsMultiple();
}

double ImageShiftData::GetDefaultAtIndex(int index) const {
    const double factor = GetCurrentUnitsMultiple();
    // Indices 0 to 3 are the four controls' defaults; 4 to 7 follow the order of the range boxes:
    // front X minimum and maximum, then back X minimum and maximum.
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
        return mLimits[index].defaultValue * factor;
    case 4:
        return mLimits[kFrontX].minimum * factor;
    case 5:
        return mLimits[kFrontX].maximum * factor;
    case 6:
        return mLimits[kBackX].minimum * factor;
    case 7:
        return mLimits[kBackX].maximum * factor;
    default:
        return 0;
    }
}

double ImageShiftData::GetIncrementAtIndex(int index) const {
    // Inches and millimetres use fixed steps; only points use the PPD's increment.
    switch (mUnits) {
    case kImageShiftInches:
        return 0.01;
    case kImageShiftMillimetres:
        return 0.1;
    default:
        return index >= 0 && index <= 3 ? mLimits[index].increment : 0;
    }
}

CFStringRef ImageShiftData::unitsString() const {
    // The caller releases the result; an unknown unit gives null.
    switch (mUnits) {
    case kImageShiftPoints:
        return Localized(CFSTR("Points"));
    case kImageShiftInches:
        return Localized(CFSTR("Inches"));
    case kImageShiftMillimetres:
        return Localized(CFSTR("MM"));
    default:
        return nullptr;
    }
}

void ImageShiftData::setUnitsIndex(int units) {
    // Codes outside kImageShiftPoints..kImageShiftMillimetres are ignored. Neither the offsets nor
    // the range boxes are converted here.
    if (units >= kImageShiftPoints && units <= kImageShiftMillimetres) {
        mUnits = units;
        mUnitsCopy = units;
    }
}

void ImageShiftData::ReplaceString(CFStringRef& slot, CFStringRef text) {
    // The new string is retained before the old one is released, so storing the string already in
    // the slot keeps it alive. The slot owns its own reference.
    if (text != nullptr) {
        CFRetain(text);
    }
    if (slot != nullptr) {
        CFRelease(slot);
    }
    slot = text;
}

void ImageShiftData::SetClampedOffset(int index, CFStringRef text) {
    const double factor = GetCurrentUnitsMultiple();
    // The bounds are the index's limits in the current unit, so the stored text is already clamped
    // and in that unit.
    CFStringRef clamped =
        ClampStringValue(text, factor * mLimits[index].maximum, factor * mLimits[index].minimum);
    if (clamped == nullptr) {
        return;
    }
    ReplaceString(mOffsets[index], clamped);
    CFRelease(clamped);
}

OSStatus ImageShiftData::SaveNonPSSettings(PrintSettingsTicket* ticket, CFStringRef clientID) {
    // Needs both a ticket and a client; otherwise nothing is written.
    if (ticket == nullptr || clientID == nullptr) {
        return -1;
    }
    struct IntEntry {
        const char* name;
        SInt32 value;
    };
    // The switch, alignment and unit go first, then the four offsets. The first failure returns at
    // once, leaving any earlier keys written.
    const IntEntry ints[] = {
        {"ImageFlag", mEnable ? 1 : 0}, {"FrontBackAlign", mAlign ? 1 : 0}, {"Units", mUnits}};
    for (const IntEntry& entry : ints) {
        CFStringRef key = CreateTicketKey(entry.name);
        OSStatus status =
            key != nullptr ? ticket->Set(clientID, key, entry.value, false) : OSStatus(memFullErr);
        if (key != nullptr) {
            CFRelease(key);
        }
        if (status != noErr) {
            return status;
        }
    }
    const char* const names[4] = {"frontX", "frontY", "backX", "backY"};
    for (int i = 0; i < 4; ++i) {
        CFStringRef key = CreateTicketKey(names[i]);
        OSStatus status =
            key != nullptr ? ticket->Set(clientID, key, mOffsets[i], false) : OSStatus(memFullErr);
        if (key != nullptr) {
            CFRelease(key);
        }
        if (status != noErr) {
            return status;
        }
    }
    return noErr;
}

OSStatus ImageShiftData::RestoreNonPSSettings(PrintSettingsTicket* ticket) {
    if (ticket == nullptr) {
        return -1;
    }
    // A missing or unreadable key leaves the current value, so a partial ticket changes only what
    // it holds.
    auto readInt = [ticket](const char* name, SInt32& value) {
        CFStringRef key = CreateTicketKey(name);
        bool found = key != nullptr && ticket->GetInt(key, value) == noErr;
        if (key != nullptr) {
            CFRelease(key);
        }
        return found;
    };
    SInt32 value = 0;
    if (readInt("ImageFlag", value)) {
        // Any stored value other than 1 turns the switch off.
        mEnable = value == 1;
    }
    if (readInt("FrontBackAlign", value)) {
        mAlign = value == 1;
    }
    // A code from the ticket is used to choose names, factors and the PPD's unit option: one
    // that is not a unit is refused and the current unit stays.
    // The range boxes show the limits in the unit restored.
    if (readInt("Units", value) && value != mUnits) {
        setUnitsIndex(value);
        SetRangeBoxesFromLimits();
    }
    const char* const names[4] = {"frontX", "frontY", "backX", "backY"};
    for (int i = 0; i < 4; ++i) {
        CFStringRef key = CreateTicketKey(names[i]);
        CFStringRef text = nullptr;
        if (key != nullptr && ticket->Get(key, text) == noErr && text != nullptr) {
            // The offsets are copied as stored, without clamping to the PPD's limits.
            CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, text);
            if (copy != nullptr) {
                ReplaceString(mOffsets[i], copy);
                CFRelease(copy);
            }
        }
        if (key != nullptr) {
            CFRelease(key);
        }
    }
    return noErr;
}

bool ImageShiftData::AddKeyword(VYRJobTicket& jobTicket, const char* keyword) {
    // Adds the bare keyword text, without its terminating null, at the keyword site.
    return jobTicket.Add(kImageShiftKeywordSite, keyword, UInt32(std::strlen(keyword)));
}

OSStatus ImageShiftData::OutPostscriptData(VYRJobTicket& jobTicket) {
    if (!jobTicket.Valid()) {
        return paramErr;
    }
    // Searching again refreshes mLimits from the PPD before output.
    PPDXRollDown* group = FindOffsetGroup();
    if (group == nullptr) {
        return paramErr;
    }
    PPDXControls* controls = group->Controls();
    if (controls == nullptr) {
        return noErr;
    }

    if (mFlagPresent) {
        // The flag is looked up in the group's own controls here, whereas the constructor used the
        // whole PPD's controls; if the group lacks it, neither the flag nor the unit is written.
        if (PPDXBooleanControl* flag = controls->FindBoolean(kFlagKeyword, true)) {
            if (!AddKeyword(jobTicket, flag->Keyword())) {
                return memFullErr;
            }
            flag->SetValue(mEnable);
            if (!jobTicket.Add(kImageShiftPostScriptSite, flag)) {
                return memFullErr;
            }
            // The unit option is chosen by its keyword, wherever the PPD lists it.
            PPDXPopupControl* unit = controls->FindPopup(kUnitKeyword, true);
            const char* unitKeyword = UnitKeyword(mUnits);
            if (unit != nullptr && unitKeyword != nullptr &&
                unit->SetKeywordSelect(unitKeyword, true)) {
                if (!AddKeyword(jobTicket, unit->Keyword()) ||
                    !jobTicket.Add(kImageShiftPostScriptSite, unit)) {
                    return memFullErr;
                }
            }
        }
        // With the switch off, no alignment or offsets reach the job.
        if (!mEnable) {
            return noErr;
        }
    }

    int last = kBackY;
    if (PPDXBooleanControl* align = controls->FindBoolean(kAlignKeyword, true)) {
        if (!AddKeyword(jobTicket, align->Keyword())) {
            return memFullErr;
        }
        align->SetValue(mAlign);
        if (!jobTicket.Add(kImageShiftPostScriptSite, align)) {
            return memFullErr;
        }
        // With alignment on, the loop stops after the front Y offset, so the back offsets are not
        // written.
        last = mAlign ? kFrontY : kBackY;
    }

    for (int i = 0; i <= last; ++i) {
        PPDXRangeControl* range = controls->FindRangeControl(kRangeKeywords[i], true);
        if (range == nullptr) {
            // A range control missing from the group is skipped rather than failing the job.
            continue;
        }
        range->SetValue(GetOneOffsetInPoints(i));
        if (!jobTicket.Add(kImageShiftPostScriptSite, range)) {
            return memFullErr;
        }
    }
    return noErr;
}

bool ImageShiftData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value,
                                    bool& more) {
    // At most six lines per pass. When they are used up, the counter is reset, so the next call
    // starts a new pass.
    if (mSummaryCounter < 6 && ReportSummaryData(title, value)) {
        ++mSummaryCounter;
        more = true;
        return true;
    }
    mSummaryCounter = 0;
    more = false;
    return false;
}

bool ImageShiftData::ReportSummaryData(CFMutableStringRef title, CFMutableStringRef value) {
    if (mSummaryCounter == 0 && !mFlagPresent) {
        // Starting at 1 skips the switch line, so a PPD without the flag gives five lines.
        mSummaryCounter = 1; // no switch in the PPD: no line for it
    }
    static const char* const offsetTitles[4] = {"Front X Offset", "Front Y Offset", "Back X Offset",
                                                "Back Y Offset"};
    switch (mSummaryCounter) {
    case 0:
        SetLocalized(title, CFSTR("Enable Image Shift"));
        SetLocalized(value, mEnable ? CFSTR("Yes") : CFSTR("No"));
        break;
    case 1:
    case 2:
    case 3:
    case 4: {
        int index = mSummaryCounter - 1;
        CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, offsetTitles[index],
                                                    kCFStringEncodingUTF8);
        if (key != nullptr) {
            SetLocalized(title, key);
            CFRelease(key);
        }
        // The value is the stored text, then two spaces, then the unit name, for example " 1.25
        // Inches".
        CFStringReplaceAll(value, mOffsets[index] != nullptr ? mOffsets[index] : CFSTR(""));
        if (CFStringRef unit = unitsString()) {
            CFStringAppendCString(value, "  ", kCFStringEncodingUTF8);
            CFStringAppend(value, unit);
            CFRelease(unit);
        }
        break;
    }
    case 5:
        SetLocalized(title, CFSTR("Align front and back images"));
        SetLocalized(value, mAlign ? CFSTR("Yes") : CFSTR("No"));
        break;
    default:
        return false;
    }
    return true;
}
