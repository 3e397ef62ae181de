// MMDataModel: one entry of a mixed-media job, a selection of pages (or an inserted sheet) with
// its own choice for each PPD control flagged for its kind of entry. Base of the page-range,
// blank-insert and cover models (and of the tab model and chapter list, which nothing creates).
//
// A model reaches its controller by reference for the plug-in's strings and the output format;
// the controller outlives every model made for it.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/cf/CoreFoundation.h"
#include "plugins/quirepane/MMField.h"
#include "plugins/quirepane/MMSettingsIO.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MMMainEntryController;
class PPDXControl;
class VYRPPD;

enum MMDataModelType : int32_t {
    kMMBaseModel = 1,
    kMMPageRangeModel = 2,
    kMMBlankModel = 3,
    kMMCoverModel = 4,
};

// A value of a control not set in the entry: the document's own setting stays in force.
constexpr int32_t kMMValueUnset = -1;
// What GetControlValue gives for an index without value.
constexpr int32_t kMMNoValue = -2;
// A boolean control's values.
constexpr int32_t kMMBooleanFalse = 1;
constexpr int32_t kMMBooleanTrue = 2;

// Appends a summary pair to the two parallel arrays when both strings exist.
void MMAddSummaryPair(CFMutableArrayRef titles, CFMutableArrayRef values, CFStringRef title,
                      CFStringRef value);

class MMDataModel {
public:
    virtual ~MMDataModel();
    MMDataModel(const MMDataModel&) = delete;
    MMDataModel& operator=(const MMDataModel&) = delete;

    // A new model of the same class on the same PPD with the same values and entry data.
    virtual std::unique_ptr<MMDataModel> Duplicate() const = 0;
    // Stores the PPD (borrowed) and reloads the control list.
    virtual void SetPPD(VYRPPD* ppd);
    // The PPD's popup and boolean controls flagged with this model's flag, in PPD order; empties
    // the values. Nothing without a PPD.
    virtual void LoadPPDControlArray();
    virtual int32_t GetNumPPDControls() const;
    virtual int32_t GetNumSavedValues() const;
    virtual PPDXControl* GetPPDControl(int32_t index) const; // null when out of range
    // The stored value; kMMNoValue outside the values.
    virtual int32_t GetControlValue(int32_t index) const;
    // Refused (1) for an index outside the controls; otherwise pads the values with unset up to
    // the index and stores the value, unset when it is not one of the control's items (popup
    // 1..n, boolean 1 false, 2 true). 0.
    virtual int32_t SetControlValue(int32_t index, int32_t value);
    // Appends this model's values to the target's (a freshly made model of the same PPD).
    virtual void CopyControlSettings(MMDataModel& target) const;
    // One field per value: the control's keyword and GetControlSelection.
    virtual void GetAllValues(MMFieldList& list) const;
    // The control's keyword, without its "*" when `strip`; "" out of range.
    virtual std::string GetControlName(int32_t index, bool strip) const;
    // The choice for the job: the popup item's option keyword, "False" or "True" for a boolean;
    // "" when out of range, unset or not an item.
    virtual std::string GetControlSelection(int32_t index) const;
    // The choice for the list: the item's display name, a boolean's true or false text, or for
    // an unset value the localised "Document Default" ("Preserve Document Setting" in output
    // format 2); "" out of range.
    virtual std::string GetControlSelectionDisplayName(int32_t index) const;
    virtual std::string GetPageRange() const;
    virtual void SetPageRange(const std::string& text);
    virtual MMDataModelType GetDataType() const { return mDataType; }
    // The checker's answer: each field's choice for the control of that keyword (a popup's
    // option keyword; a boolean "True" or anything else for false). The PPD's own controls are
    // not changed. Returns the indexes of the controls set.
    virtual std::vector<int32_t> SetControlValue(const MMFieldList& fields);
    // True when the control has a value set in this entry.
    virtual bool ShouldSaveValue(int32_t index) const;
    // Writes the values and the page-range text under `prefix`; the first failing status or 0.
    virtual OSStatus Serialize(const MMSaveFunc& save, const std::string& prefix) const;
    // Appends the model's summary pairs; 0.
    virtual OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) const;
    // Reads the values (unset for a missing key or a value that is not an item) and the
    // page-range text; the status of the last read.
    virtual OSStatus Restore(const MMRestoreFunc& restore, const std::string& prefix);
    // True when the entry says what it prints (a page range its pages, a blank its page); an
    // entry that does not is never kept.
    virtual bool IsComplete() const { return true; }

    const char* GetControlFlagName() const { return mControlFlagName; }
    VYRPPD* GetPPD() const { return mPPD; }
    MMMainEntryController& GetController() const { return mController; }
    // The index of the control with that keyword (with its "*"); -1 when none.
    int32_t FindControl(const std::string& keyword) const;

protected:
    // `loadControls` false: the model keeps no controls whatever its PPD.
    MMDataModel(MMMainEntryController& controller, VYRPPD* ppd, MMDataModelType type,
                const char* flagName, bool loadControls = true);

    // The plug-in's text for `key`, at most `maxBytes` bytes; "" when the lookup gives nothing.
    std::string Localized(const char* key, size_t maxBytes = 255) const;
    CFRef<CFStringRef> LocalizedCF(const char* key) const;

private:
    int32_t ItemLimit(int32_t index) const;
    int32_t Normalised(int32_t index, int32_t value) const;
    void StoreValue(int32_t index, int32_t value);
    int32_t ValueForChoice(int32_t index, const std::string& choice) const;

    MMMainEntryController& mController;
    MMDataModelType mDataType;
    const char* mControlFlagName;
    VYRPPD* mPPD;
    bool mLoadsControls;
    std::vector<PPDXControl*> mControls; // borrowed from the PPD model
    std::string mPageRangeText;
    std::vector<int32_t> mValues; // index-parallel to mControls
};
