/*
 * Holds one mixed-media entry as two parts: a list of PPD controls picked by a flag name, and a
 * parallel list of 1-based choice values, plus a free page-range text. Values come in from the
 * panel's popups, from a copy of another model, from the checker's keyword answers or from the
 * saved store. The panel, copy and checker paths end in StoreValue, which pads and normalises. Out
 * go the job's option keywords, the list's display names, the summary pairs and the saved keys,
 * all looked up by the same index.
 */
#include "plugins/quirepane/MMDataModel.h"

#include "platform/cf/CFStringUTF8.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMText.h"
#include "ppd/CString.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VYRPPD.h"

namespace {

constexpr size_t kMaxPageRangeText = 498;

PPDXPopupControl* AsPopup(PPDXControl* control) {
    return control != nullptr && control->Type() == kPPDXPopup
               ? static_cast<PPDXPopupControl*>(control)
               : nullptr;
}

PPDXBooleanControl* AsBoolean(PPDXControl* control) {
    return control != nullptr && control->Type() == kPPDXBoolean
               ? static_cast<PPDXBooleanControl*>(control)
               : nullptr;
}

// Item n (from 1) of the popup; null when there is none.
_PopupItem* NthItem(PPDXPopupControl* popup, int32_t n) {
    int32_t i = 1;
    // Counting starts at 1 to match the stored values, so n = 1 is the first item and n = 0 finds
    // nothing.
    for (_PopupItem* item = popup->FirstItem(); item != nullptr; item = popup->NextItem(), ++i) {
        if (i == n) {
            return item;
        }
    }
    return nullptr;
}

// The 1-based position of the option keyword; 0 when absent.
int32_t ItemPosition(PPDXPopupControl* popup, const std::string& keyword) {
    int32_t i = 1;
    for (_PopupItem* item = popup->FirstItem(); item != nullptr; item = popup->NextItem(), ++i) {
        // Items with no keyword are skipped and can never match.
        if (item->keyword != nullptr && *item->keyword == keyword.c_str()) {
            return i;
        }
    }
    return 0;
}

std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

} // namespace

void MMAddSummaryPair(CFMutableArrayRef titles, CFMutableArrayRef values, CFStringRef title,
                      CFStringRef value) {
    // Both arrays grow together or not at all, which keeps them index-parallel.
    if (title != nullptr && value != nullptr) {
        CFArrayAppendValue(titles, title);
        CFArrayAppendValue(values, value);
    }
}

MMDataModel::MMDataModel(MMMainEntryController& controller, VYRPPD* ppd, MMDataModelType type,
                         const char* flagName, bool loadControls)
    : mController(controller), mDataType(type), mControlFlagName(flagName), mPPD(ppd),
      mLoadsControls(loadControls) {
    // This runs inside the base constructor, so C++ calls the base version of LoadPPDControlArray
    // even when building a subclass.
    LoadPPDControlArray();
}

MMDataModel::~MMDataModel() = default;

void MMDataModel::SetPPD(VYRPPD* ppd) {
    mPPD = ppd;
    LoadPPDControlArray();
}

void MMDataModel::LoadPPDControlArray() {
    // Without a PPD, or in a model built with loadControls false, any earlier lists are left as
    // they are.
    if (mPPD == nullptr || !mLoadsControls) {
        return;
    }
    mControls.clear();
    mValues.clear();
    PPDXControls* controls = mPPD->GetControls();
    if (controls == nullptr) {
        return;
    }
    const PointerList& all = controls->AllControls();
    for (ConstPointerListItr it = all.Begin(); it != all.End(); ++it) {
        auto* control = static_cast<PPDXControl*>(const_cast<void*>(*it));
        bool kind = AsPopup(control) != nullptr || AsBoolean(control) != nullptr;
        // Only popups and booleans carrying the flag are kept. Their order follows the PPD's list,
        // and that order fixes every index used elsewhere.
        if (kind && control->FindControlFlag(mControlFlagName)) {
            mControls.push_back(control);
        }
    }
}

int32_t MMDataModel::GetNumPPDControls() const {
    return int32_t(mControls.size());
}

int32_t MMDataModel::GetNumSavedValues() const {
    return int32_t(mValues.size());
}

PPDXControl* MMDataModel::GetPPDControl(int32_t index) const {
    return index >= 0 && index < GetNumPPDControls() ? mControls[size_t(index)] : nullptr;
}

int32_t MMDataModel::GetControlValue(int32_t index) const {
    return index >= 0 && index < GetNumSavedValues() ? mValues[size_t(index)] : kMMNoValue;
}

int32_t MMDataModel::ItemLimit(int32_t index) const {
    PPDXControl* control = GetPPDControl(index);
    if (PPDXPopupControl* popup = AsPopup(control)) {
        return int32_t(popup->ItemCount());
    }
    return AsBoolean(control) != nullptr ? kMMBooleanTrue : 0;
}

int32_t MMDataModel::Normalised(int32_t index, int32_t value) const {
    // Example: for a popup of 3 items, 2 stays 2 while 0 or 4 becomes -1. A boolean accepts only 1
    // and 2. An index with no control has a limit of 0, so every value stored there becomes unset.
    return value >= 1 && value <= ItemLimit(index) ? value : kMMValueUnset;
}

void MMDataModel::StoreValue(int32_t index, int32_t value) {
    // Example: storing at index 3 when there are two values gives [v0, v1, -1, value]. Callers
    // pass only indexes within the control list.
    if (size_t(index) >= mValues.size()) {
        mValues.resize(size_t(index) + 1, kMMValueUnset);
    }
    mValues[size_t(index)] = Normalised(index, value);
}

int32_t MMDataModel::SetControlValue(int32_t index, int32_t value) {
    if (GetPPDControl(index) == nullptr) {
        return 1;
    }
    StoreValue(index, value);
    return 0;
}

void MMDataModel::CopyControlSettings(MMDataModel& target) const {
    // Each value goes to the target's next free index and is normalised again against the target's
    // control there. Copying stops at the first index where the target has no control.
    for (int32_t value : mValues) {
        int32_t index = target.GetNumSavedValues();
        if (target.SetControlValue(index, value) != 0) {
            break;
        }
    }
}

void MMDataModel::GetAllValues(MMFieldList& list) const {
    for (int32_t i = 0; i < GetNumSavedValues(); ++i) {
        // Every saved value yields a field, even an unset one, whose selection is then "".
        list.push_back({GetControlName(i, false), GetControlSelection(i)});
    }
}

std::string MMDataModel::GetControlName(int32_t index, bool strip) const {
    PPDXControl* control = GetPPDControl(index);
    std::string name = control != nullptr ? Text(control->Keyword()) : "";
    if (strip && !name.empty() && name[0] == '*') {
        name.erase(0, 1);
    }
    return name;
}

bool MMDataModel::ShouldSaveValue(int32_t index) const {
    // Both kMMValueUnset and kMMNoValue are below 1, so unset and missing values are never saved.
    return GetPPDControl(index) != nullptr && GetControlValue(index) >= 1;
}

std::string MMDataModel::GetControlSelection(int32_t index) const {
    if (!ShouldSaveValue(index)) {
        return "";
    }
    PPDXControl* control = GetPPDControl(index);
    int32_t value = GetControlValue(index);
    if (PPDXPopupControl* popup = AsPopup(control)) {
        _PopupItem* item = NthItem(popup, value);
        return item != nullptr && item->keyword != nullptr ? Text(*item->keyword) : "";
    }
    if (AsBoolean(control) == nullptr) {
        return "";
    }
    return value == kMMBooleanTrue ? "True" : "False";
}

std::string MMDataModel::GetControlSelectionDisplayName(int32_t index) const {
    PPDXControl* control = GetPPDControl(index);
    if (control == nullptr) {
        return "";
    }
    if (!ShouldSaveValue(index)) {
        // In kMMKeyValueFormat output, an unset value is shown as keeping the document's setting.
        bool preserve = mController.GetOutputFormat() == kMMKeyValueFormat;
        return Localized(preserve ? "Preserve Document Setting" : "Document Default");
    }
    int32_t value = GetControlValue(index);
    if (PPDXPopupControl* popup = AsPopup(control)) {
        _PopupItem* item = NthItem(popup, value);
        return item != nullptr ? CFStringToUTF8(item->localName) : "";
    }
    PPDXBooleanControl* boolean = AsBoolean(control);
    if (boolean == nullptr) {
        return "";
    }
    return Text(value == kMMBooleanTrue ? boolean->TrueDisplayText() : boolean->FalseDisplayText());
}

std::string MMDataModel::GetPageRange() const {
    return mPageRangeText;
}

void MMDataModel::SetPageRange(const std::string& text) {
    mPageRangeText = text;
}

int32_t MMDataModel::FindControl(const std::string& keyword) const {
    for (int32_t i = 0; i < GetNumPPDControls(); ++i) {
        if (GetControlName(i, false) == keyword) {
            return i;
        }
    }
    return -1;
}

int32_t MMDataModel::ValueForChoice(int32_t index, const std::string& choice) const {
    PPDXControl* control = GetPPDControl(index);
    if (PPDXPopupControl* popup = AsPopup(control)) {
        return ItemPosition(popup, choice);
    }
    // Any control that is not a popup gets 2 for exactly "True" and 1 for any other text.
    return choice == "True" ? kMMBooleanTrue : kMMBooleanFalse;
}

std::vector<int32_t> MMDataModel::SetControlValue(const MMFieldList& fields) {
    std::vector<int32_t> changed;
    for (const MMField& field : fields) {
        for (int32_t i = 0; i < GetNumPPDControls(); ++i) {
            // Every control with that keyword is set, and a later field for the same keyword
            // overwrites an earlier one, so an index can appear twice in the result. A popup
            // choice that is not among its items gives 0 and is skipped.
            int32_t value =
                GetControlName(i, false) == field.key ? ValueForChoice(i, field.value) : 0;
            if (value >= 1) {
                StoreValue(i, value);
                changed.push_back(i);
            }
        }
    }
    return changed;
}

OSStatus MMDataModel::Serialize(const MMSaveFunc& save, const std::string& prefix) const {
    // The count written is the number of values, but the value keys are named by control keyword,
    // not by index, and at most one is written per control.
    OSStatus status = MMSaveInt(save, prefix + ".DataModelArraySize", GetNumSavedValues());
    for (int32_t i = 0; i < GetNumSavedValues() && i < GetNumPPDControls(); ++i) {
        std::string key = prefix + ".ControlValue." + GetControlName(i, false);
        MMKeepFirstError(status, MMSaveInt(save, key, mValues[size_t(i)]));
    }
    MMKeepFirstError(status, MMSaveText(save, prefix + ".PageRangeString", GetPageRange()));
    return status;
}

OSStatus MMDataModel::Restore(const MMRestoreFunc& restore, const std::string& prefix) {
    // A model with no controls first tries again to load them from its PPD.
    if (mControls.empty()) {
        LoadPPDControlArray();
    }
    // Values are rebuilt for every control in order, so afterwards there is one value per control.
    // A missing key or a non-number stores unset, and a number that is not an item is normalised
    // to unset.
    mValues.clear();
    for (int32_t i = 0; i < GetNumPPDControls(); ++i) {
        MMRead read = MMReadKey(restore, prefix + ".ControlValue." + GetControlName(i, false));
        StoreValue(i, read.Number().value_or(kMMValueUnset));
    }
    MMRead text = MMReadKey(restore, prefix + ".PageRangeString");
    if (text.text) {
        // The text is cut to at most 498 bytes; a missing key leaves the current text in place.
        mPageRangeText = MMCutUTF8(*text.text, kMaxPageRangeText);
    }
    // Only the status of the page-range read is returned; failures reading the control keys are
    // not reported.
    return text.status;
}

OSStatus MMDataModel::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) const {
    for (int32_t i = 0; i < GetNumSavedValues() && i < GetNumPPDControls(); ++i) {
        // MMAddSummaryPair drops the pair when the control's user name or the display string is
        // null.
        CFRef<CFStringRef> value = MMCFString(GetControlSelectionDisplayName(i));
        MMAddSummaryPair(titles, values, GetPPDControl(i)->CFStringUserName(), value.get());
    }
    return noErr;
}

std::string MMDataModel::Localized(const char* key, size_t maxBytes) const {
    // Example: Localized("Front", 99) gives the plug-in's text for "Front", cut to at most 99
    // bytes.
    return MMCutUTF8(CFStringToUTF8(LocalizedCF(key).get()), maxBytes);
}

CFRef<CFStringRef> MMDataModel::LocalizedCF(const char* key) const {
    return CFRef<CFStringRef>(mController.GetPluginLocalizedString(MMCFString(key).get()));
}
