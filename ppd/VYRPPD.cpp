/*
 * Builds and owns the parsed model of a PPD file. Build makes the containers, parses when there is
 * a file and a valid printer name, and reports a fully read model that has no property pages,
 * groups or controls. Display options and extension level are process-wide statics shared by every
 * model. Display names come from the model's TextConverter or from a lazily made fallback
 * converter, group names of keys not yet known are recorded for later lookup, and PlaceControl
 * adds every control it is given to the model's list, and to its roll-down group where one
 * applies. The destructor frees every element and container the model holds.
 */
#include "ppd/VYRPPD.h"

#include <cstring>

#include "ppd/CString.h"
#include "ppd/CStringSoup.h"
#include "ppd/KeywordTo_PPDControl.h"
#include "ppd/PPDErrorCodes.h"
#include "ppd/PPDFile.h"
#include "ppd/PPDXControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXErrorObj.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXProperties.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd/TextConverter.h"

// Static, so options set through one model affect every VYRPPD in the process.
_DISPLAY_OPTIONS_ VYRPPD::sDisplayOptions = kDisplayVisibleOnly;
UInt32 VYRPPD::sExtensionsSupport = 0xFFFFFFFF;

_DISPLAY_OPTIONS_ VYRPPD::Options() {
    return sDisplayOptions;
}

void VYRPPD::Options(_DISPLAY_OPTIONS_ options) {
    sDisplayOptions = options;
}

// Sets one bit and keeps the others; Options(options) replaces all of them.
void VYRPPD::IncludeOrphans() {
    sDisplayOptions |= kDisplayIncludeOrphans;
}

void VYRPPD::IncludeHidden() {
    sDisplayOptions |= kDisplayIncludeHidden;
}

void VYRPPD::ExcludeOrphans() {
    sDisplayOptions &= ~_DISPLAY_OPTIONS_(kDisplayIncludeOrphans);
}

void VYRPPD::ExcludeHidden() {
    sDisplayOptions &= ~_DISPLAY_OPTIONS_(kDisplayIncludeHidden);
}

UInt32 VYRPPD::GetExtensions() {
    return sExtensionsSupport;
}

void VYRPPD::SetExtensions(UInt32 level) {
    sExtensionsSupport = level;
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

VYRPPD::VYRPPD(CFURLRef file, const _PARSE_OPTIONS_& options, CFArrayRef acceptedNames)
    : PPDX(file, acceptedNames), mParseOptions(options) {
    Build();
}

VYRPPD::VYRPPD(const FSSpec& file, const _PARSE_OPTIONS_& options, CFArrayRef acceptedNames)
    : PPDX(file, acceptedNames), mParseOptions(options) {
    Build();
}

VYRPPD::VYRPPD(const _PARSE_OPTIONS_& options) : mParseOptions(options) {
    Build();
}

// With DeferBuild no Build runs, so the containers stay null until the caller calls Build.
VYRPPD::VYRPPD(CFURLRef file, const _PARSE_OPTIONS_& options, CFArrayRef acceptedNames, DeferBuild)
    : PPDX(file, acceptedNames), mParseOptions(options) {}

VYRPPD::~VYRPPD() {
    mConstraints.reset();
    mRequires.reset();
    mConstraintStrings.reset();
    mKeywordMap.reset();
    ClearGroupNames();
    {
        // Every element, whatever the caller's display options.
        ScopedDisplayOptions all(kDisplayAll);
        // Each element is deleted during the list walk, and the list itself afterwards.
        if (mProperties != nullptr) {
            for (PPDXProperty* page = mProperties->First(); page != nullptr;
                 page = mProperties->Next())
                delete page;
            delete mProperties;
        }
        if (mGroups != nullptr) {
            for (PPDXGroup* group = mGroups->First(); group != nullptr; group = mGroups->Next())
                delete group;
            delete mGroups;
        }
        if (mControls != nullptr) {
            CNTL_TYPE type;
            for (PPDXControl* control = mControls->First(type); control != nullptr;
                 control = mControls->Next(type))
                delete control;
            delete mControls;
        }
        delete mKWFileVersion;
        delete mKWVersion;
        delete mShortcuts;
    }
    // Deleted after the display-options scope ends; it is a converter, not a listed element.
    delete mFallbackConverter;
}

void VYRPPD::MakeContainers() {
    // Each container is made only when missing, so calling this again keeps existing contents.
    if (mProperties == nullptr)
        mProperties = new PPDXProperties;
    if (mGroups == nullptr)
        mGroups = new PPDXGroups;
    if (mControls == nullptr)
        mControls = new PPDXControls;
    // Each model interns its own constraint strings: indices never outlive their strings.
    if (!mConstraintStrings)
        mConstraintStrings = std::make_unique<CStringSoup>();
    if (!mKeywordMap)
        mKeywordMap = std::make_unique<KeywordTo_PPDControl>();
    if (!mConstraints)
        mConstraints = std::make_unique<ConstraintForest>();
    if (!mRequires)
        mRequires = std::make_unique<ConstraintForest>();
}

void VYRPPD::Build() {
    // mBuilt makes Build run once, even when a constructor has already called it.
    if (mBuilt)
        return;
    mBuilt = true;
    // The containers exist even when nothing is parsed, so that a caller that forgets the
    // validity tests walks empty lists.
    MakeContainers();
    // Without a file, or with an invalid printer name, nothing is parsed and nothing is reported.
    const bool parse = mFile != nullptr && mPrinterNameValid;
    if (parse) {
        Parse();
        // A model that was read to its end and holds nothing usable says so.
        if (mParsed && !mStop) {
            if (mProperties->Empty())
                Report(PPDErr_NoPropertyPages, nullptr);
            if (mGroups->Empty())
                Report(PPDErr_NoGroups, nullptr);
            if (mControls->Empty())
                Report(PPDErr_NoControls, nullptr);
        }
    }
    // Made whether or not parsing happened, so mShortcuts is non-null after Build.
    if (mShortcuts == nullptr)
        mShortcuts = new PPDXShortcuts;
}

// ---------------------------------------------------------------------------------------------
// Queries

const char* VYRPPD::KWFileVersion() const {
    // Null when the keyword was not read.
    return mKWFileVersion != nullptr ? static_cast<const char*>(*mKWFileVersion) : nullptr;
}

const char* VYRPPD::KWVersion() const {
    return mKWVersion != nullptr ? static_cast<const char*>(*mKWVersion) : nullptr;
}

// Returns false, leaving spec untouched, when the model has no file.
bool VYRPPD::GetFileSpec(FSSpec& spec) const {
    if (mFile == nullptr)
        return false;
    mFile->getFileInfo(&spec);
    return true;
}

// Models are equal only when both have files in the same volume and directory, with the same
// Pascal name (length byte, then that many bytes) and the same non-null PCFileName. A model
// without a file equals nothing, not even itself.
bool VYRPPD::operator==(const VYRPPD& other) const {
    FSSpec mine{}, theirs{};
    if (!GetFileSpec(mine) || !other.GetFileSpec(theirs))
        return false;
    if (mine.vRefNum != theirs.vRefNum || mine.parID != theirs.parID)
        return false;
    if (mine.name[0] != theirs.name[0] ||
        std::memcmp(mine.name + 1, theirs.name + 1, mine.name[0]) != 0)
        return false;
    const char* a = PCFileName();
    const char* b = other.PCFileName();
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// ---------------------------------------------------------------------------------------------
// Building blocks

CFStringRef VYRPPD::MakeDisplayName(const char* text) {
    // The model's own converter is used once it is set; before that, the fallback converter.
    TextConverter* converter = mTextConverter;
    if (converter == nullptr) {
        // Read before *LanguageEncoding: UTF-8 when the bytes are, else Latin 1.
        if (mFallbackConverter == nullptr)
            mFallbackConverter = new TextConverter(static_cast<const char*>(nullptr), nullptr,
                                                   TextConverter::GetCurrentEncoding());
        converter = mFallbackConverter;
    }
    return converter->ConvertToCFString(text != nullptr ? text : "");
}

void VYRPPD::RecordGroupName(const char* key, CFStringRef name, bool visible) {
    if (key == nullptr || mGroups == nullptr || mProperties == nullptr)
        return;
    // A key that already names a group or property page is not recorded.
    if (mGroups->Find(key, true) != nullptr || mProperties->Find(key, true) != nullptr)
        return;
    // Retained here and released in ClearGroupNames.
    if (name != nullptr)
        CFRetain(name);
    mGroupNames.push_back(GroupName{key, name, visible});
}

void VYRPPD::ClearGroupNames() {
    for (GroupName& entry : mGroupNames)
        if (entry.name != nullptr)
            CFRelease(entry.name);
    mGroupNames.clear();
}

// Linear search that returns the first matching entry in recording order, or null.
const VYRPPD::GroupName* VYRPPD::FindGroupName(const char* key) const {
    if (key == nullptr)
        return nullptr;
    for (const GroupName& entry : mGroupNames)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

// The group a control without declared group joins: the InstallableOptions roll-down while the
// parser is inside that group.
PPDXGroup* VYRPPD::GroupForControls(PPDXGroup* group) const {
    if (group == nullptr && mInInstallableOptions && mInstallableRollDown != nullptr)
        return mInstallableRollDown;
    return group;
}

void VYRPPD::PlaceControl(PPDXGroup* group, PPDXControl* control, bool report) {
    if (control == nullptr || mControls == nullptr)
        return;
    group = GroupForControls(group);
    // A control without a group goes only into the model's list; it is reported as an orphan only
    // when orphans are parsed and report is set.
    if (group == nullptr) {
        if (ParseOrphans() && report)
            Report(PPDErr_InvalidParent, control->Keyword());
        AddControl(control);
        return;
    }
    // A roll-down takes the control as a child only when it has a control list; either way the
    // control joins the model's list.
    if (auto* rollDown = dynamic_cast<PPDXRollDown*>(group)) {
        if (rollDown->Controls() != nullptr) {
            control->SetParent(rollDown);
            rollDown->Controls()->Add(control);
        }
        AddControl(control);
        return;
    }
    // Any other kind of group does not take the control: it is reported if asked and kept only in
    // the model's list.
    if (report)
        Report(PPDErr_InvalidParent, control->Keyword());
    AddControl(control);
}

// Adds a control to the model's list, remembering the first control of each keyword.
void VYRPPD::AddControl(PPDXControl* control) {
    // mControls must exist; PlaceControl checks it. A control without a keyword is not entered in
    // mControlKeys.
    mControls->Add(control);
    if (const char* keyword = control->Keyword())
        mControlKeys.emplace(keyword, control);
}
