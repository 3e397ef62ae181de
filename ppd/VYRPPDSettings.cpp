// Saving the model into a Settings store and rebuilding it from one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ppd/CString.h"
#include "ppd/CStringSoup.h"
#include "ppd/KeywordTo_PPDControl.h"
#include "ppd/PPDFile.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXProperties.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/PPDXScrollPane.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd/Settings.h"
#include "ppd/VYRPPD.h"

namespace {

bool SameSpec(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && a.name[0] == b.name[0] &&
           std::memcmp(a.name + 1, b.name + 1, a.name[0]) == 0;
}

bool HasMarker(Settings& settings) {
    SInt32 size = 0;
    return settings.Get(PPDX::kRootTag, PPDX::kMarkerId, nullptr, size, false) == noErr &&
           size == 4;
}

OSErr AddText(Settings& settings, UInt32 tag, SInt32 id, const std::string& text) {
    return settings.Add(tag, id, text.data(), static_cast<SInt32>(text.size()));
}

// The bytes of an item; false when it is missing.
bool GetBytes(Settings& settings, UInt32 tag, SInt32 id, std::string& bytes) {
    SInt32 size = 0;
    if (settings.Get(tag, id, nullptr, size, false) != noErr || size < 0)
        return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    if (size == 0)
        return true;
    return settings.Get(tag, id, bytes.data(), size, false) == noErr &&
           static_cast<size_t>(size) == bytes.size();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Save

bool VYRPPD::Save(Settings& settings) {
    if (!PPDX::Save(settings))
        return false;
    if (mKWFileVersion != nullptr && !mKWFileVersion->Empty() &&
        AddText(settings, kVersionTag, kKWFileVersionId,
                static_cast<const char*>(*mKWFileVersion)) != noErr)
        return false;
    if (mKWVersion != nullptr && !mKWVersion->Empty() &&
        AddText(settings, kVersionTag, kKWVersionId, static_cast<const char*>(*mKWVersion)) !=
            noErr)
        return false;

    ScopedDisplayOptions all(kDisplayAll);
    if (mProperties != nullptr && mProperties->Save(settings) != noErr)
        return false;
    if (mGroups != nullptr && mGroups->Save(settings) != noErr)
        return false;
    if (mControls != nullptr && mControls->Save(settings) != noErr)
        return false;
    if (mShortcuts != nullptr && mShortcuts->Save(settings) != noErr)
        return false;
    return SaveConstraints(settings);
}

// The interned strings, then each forest's entries as index quadruples in decimal text (free of
// byte order).
bool VYRPPD::SaveConstraints(Settings& settings) {
    if (!mConstraintStrings || mConstraintStrings->size() == 0)
        return true;
    std::string strings;
    for (int32_t i = 0; i < mConstraintStrings->size(); ++i) {
        strings += mConstraintStrings->Find(i);
        strings += '\0';
    }
    if (AddText(settings, kConstraintTag, kConstraintStringsId, strings) != noErr)
        return false;
    const struct {
        const ConstraintForest* forest;
        SInt32 id;
    } forests[] = {{mConstraints.get(), kConstraintEntriesId},
                   {mRequires.get(), kRequiresEntriesId}};
    for (const auto& f : forests) {
        if (f.forest == nullptr || f.forest->PairCount() == 0)
            continue;
        std::string entries;
        f.forest->ForEach([&entries](int32_t k1, int32_t o1, int32_t k2, int32_t o2) {
            char line[64];
            std::snprintf(line, sizeof line, "%d %d %d %d\n", k1, o1, k2, o2);
            entries += line;
        });
        if (AddText(settings, kConstraintTag, f.id, entries) != noErr)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rebuild

VYRPPD::VYRPPD(Settings& settings, CFURLRef file, CFArrayRef acceptedNames)
    : PPDX(settings, file, acceptedNames), mParseOptions(kParseAll) {
    mBuilt = true;
    if (HasMarker(settings) && mPrinterNameValid && SavedFromThisFile(settings, file))
        RebuildFromSettings(settings);
    // An unrestored model still has (empty) containers.
    MakeContainers();
    if (mShortcuts == nullptr)
        mShortcuts = new PPDXShortcuts;
}

// Whether the store was saved from the PPD the caller names: the same file, or, when the saved
// file is no longer there (moved), a file with the same *PCFileName. Without a URL the store's
// own location is used, and it is its own.
bool VYRPPD::SavedFromThisFile(Settings& settings, CFURLRef file) {
    if (file == nullptr || mFile == nullptr)
        return true;
    FSSpec saved{};
    SInt32 size = 0;
    const bool haveSaved = settings.Get(kRootTag, kFileSpecId, nullptr, size, false) == noErr &&
                           size == static_cast<SInt32>(sizeof(FSSpec)) &&
                           settings.Get(kRootTag, kFileSpecId, &saved, size, true) == noErr;
    FSSpec current{};
    mFile->getFileInfo(&current);
    if (haveSaved && SameSpec(saved, current))
        return true;
    if (haveSaved) {
        PPDFile savedFile(saved);
        if (savedFile.exists())
            return false; // another printer's PPD, still in place
    }
    const char* name = PCFileName();
    if (name == nullptr)
        return false;
    CFStringRef text =
        CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingMacRoman);
    if (text == nullptr)
        return false;
    const void* values[] = {text};
    CFArrayRef names = CFArrayCreate(kCFAllocatorDefault, values, 1, &kCFTypeArrayCallBacks);
    CFRelease(text);
    const bool same = names != nullptr && ValidateAgainstPCFilename(names, mFile);
    if (names != nullptr)
        CFRelease(names);
    return same;
}

void VYRPPD::RebuildFromSettings(Settings& settings) {
    delete mKWFileVersion;
    mKWFileVersion = GetSettingsString(settings, kVersionTag, kKWFileVersionId);
    delete mKWVersion;
    mKWVersion = GetSettingsString(settings, kVersionTag, kKWVersionId);

    ScopedDisplayOptions all(kDisplayAll);
    mProperties = new PPDXProperties(settings);
    mGroups = new PPDXGroups(settings);
    mControls = new PPDXControls(settings);
    mShortcuts = new PPDXShortcuts(settings, mControls);
    ResolveHierarchy();
    MakeContainers();
    for (ConstPointerListItr it = mControls->AllControls().Begin();
         it != mControls->AllControls().End(); ++it) {
        auto* control = static_cast<PPDXControl*>(const_cast<void*>(*it));
        // The parser maps every control kind but the special options.
        if (control->Type() != kPPDXSpecialOption && control->Keyword() != nullptr)
            mKeywordMap->insert(control->Keyword(), control);
        if (control->Keyword() != nullptr)
            mControlKeys.emplace(control->Keyword(), control);
    }
    mKeywordMap->EndInsertion();
    RestoreConstraints(settings);
    SetParsed(true);
}

// Each restored element names its parent by keyword; link them up again.
void VYRPPD::ResolveHierarchy() {
    for (PPDXGroup* group = mGroups->First(); group != nullptr; group = mGroups->Next()) {
        const char* parent = group->RestoredParentKeyword();
        if (parent == nullptr)
            continue;
        if (auto* pane = dynamic_cast<PPDXScrollPane*>(group)) {
            if (PPDXProperty* page = mProperties->Find(parent, true)) {
                pane->SetParent(page);
                page->SetScrollDown(pane);
            }
        } else if (auto* rollDown = dynamic_cast<PPDXRollDown*>(group)) {
            if (auto* owner = dynamic_cast<PPDXScrollPane*>(mGroups->Find(parent, true))) {
                rollDown->SetParent(owner);
                owner->RollDowns()->Add(rollDown);
            }
        }
        group->ForgetRestoredParentKeyword();
    }
    const PointerList& controls = mControls->AllControls();
    for (ConstPointerListItr it = controls.Begin(); it != controls.End(); ++it) {
        auto* control = static_cast<PPDXControl*>(const_cast<void*>(*it));
        const char* parent = control->RestoredParentKeyword();
        if (parent == nullptr)
            continue;
        auto* rollDown = dynamic_cast<PPDXRollDown*>(mGroups->Find(parent, true));
        if (rollDown != nullptr && rollDown->Controls() != nullptr) {
            control->SetParent(rollDown);
            rollDown->Controls()->Add(control);
        }
        control->ForgetRestoredParentKeyword();
    }
}

void VYRPPD::RestoreConstraints(Settings& settings) {
    std::string strings;
    if (!GetBytes(settings, kConstraintTag, kConstraintStringsId, strings))
        return;
    // Saved index -> index in this model's set.
    std::vector<int32_t> index;
    for (size_t start = 0; start < strings.size();) {
        const size_t end = strings.find('\0', start);
        if (end == std::string::npos)
            break; // a damaged tail
        index.push_back(mConstraintStrings->Insert(strings.substr(start, end - start).c_str()));
        start = end + 1;
    }
    const struct {
        ConstraintForest* forest;
        SInt32 id;
    } forests[] = {{mConstraints.get(), kConstraintEntriesId},
                   {mRequires.get(), kRequiresEntriesId}};
    for (const auto& f : forests) {
        std::string entries;
        if (!GetBytes(settings, kConstraintTag, f.id, entries))
            continue;
        size_t start = 0;
        while (start < entries.size()) {
            size_t end = entries.find('\n', start);
            if (end == std::string::npos)
                end = entries.size();
            const std::string line = entries.substr(start, end - start);
            start = end + 1;
            long values[4];
            int used = 0;
            if (std::sscanf(line.c_str(), "%ld %ld %ld %ld%n", &values[0], &values[1], &values[2],
                            &values[3], &used) != 4 ||
                static_cast<size_t>(used) != line.size())
                continue;
            bool inRange = true;
            for (long v : values)
                inRange = inRange && v >= 0 && static_cast<size_t>(v) < index.size();
            if (inRange)
                f.forest->insert(index[values[0]], index[values[1]], index[values[2]],
                                 index[values[3]]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Restoring values

bool VYRPPD::Restore(Settings& settings) {
    if (mControls == nullptr)
        return false;
    if (!HasMarker(settings))
        return false;
    // Values go by position: only a store of the same PPD may be applied.
    std::string savedName;
    const bool haveName = GetBytes(settings, kRootTag, kPCFileNameId, savedName);
    const char* name = PCFileName();
    if (haveName != (name != nullptr) || (haveName && savedName != name))
        return false;
    SInt32 count = 0;
    const UInt32 controls = mControls->AllControls().Size();
    if (PPDXElement::GetInt32Item(settings, 5000, 5002, count) != noErr) {
        if (controls != 0)
            return false;
    } else if (count < 0 || static_cast<UInt32>(count) != controls) {
        return false;
    }
    if (controls == 0)
        return true;
    ScopedDisplayOptions all(kDisplayAll);
    return mControls->Restore(settings) == noErr;
}
