// Saving the model into a Settings store and rebuilding it from one.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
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

namespace {

// A forest's entries, as runs of the lines of one key1 and option1 (the order ForEach visits
// them in): the mark "VYQ" and a digit, the bytes of each number ('1', '2' or '4': the fewest
// that hold every string index), then per run key1, option1, the number n of its pairs (at
// least 1) and n pairs key2, option2. Numbers are unsigned, most significant byte first.
// Anything else, such as the decimal text of earlier stores, gives no constraints.
constexpr char kEntriesMark[3] = {'V', 'Y', 'Q'};
constexpr size_t kEntriesHeader = 4;

void PutNumber(std::string& out, uint32_t value, size_t width) {
    for (size_t shift = 8 * width; shift > 0; shift -= 8)
        out += static_cast<char>((value >> (shift - 8)) & 0xFF);
}

template <size_t Width> uint32_t GetNumber(const unsigned char* p) {
    uint32_t value = 0;
    for (size_t n = 0; n < Width; ++n)
        value = (value << 8) | p[n];
    return value;
}

uint32_t GetNumber(const unsigned char* p, size_t width) {
    switch (width) {
    case 1:
        return GetNumber<1>(p);
    case 2:
        return GetNumber<2>(p);
    default:
        return GetNumber<4>(p);
    }
}

// The bytes per number of saved entries, 0 when the bytes are not saved entries.
size_t EntriesWidth(const unsigned char* bytes, size_t size) {
    if (size < kEntriesHeader || std::memcmp(bytes, kEntriesMark, sizeof kEntriesMark) != 0)
        return 0;
    switch (bytes[3]) {
    case '1':
        return 1;
    case '2':
        return 2;
    case '4':
        return 4;
    default:
        return 0;
    }
}

// Whether the runs after the header fill the bytes exactly.
bool EntriesWellFormed(const unsigned char* bytes, size_t size, size_t width) {
    size_t at = kEntriesHeader;
    while (at < size) {
        if (size - at < 3 * width)
            return false;
        const uint32_t pairs = GetNumber(bytes + at + 2 * width, width);
        at += 3 * width;
        if (pairs == 0 || pairs > (size - at) / (2 * width))
            return false;
        at += size_t(pairs) * 2 * width;
    }
    return true;
}

// An item's bytes in a new block; false when it is missing or empty.
bool ItemData(Settings& settings, UInt32 tag, SInt32 id, std::unique_ptr<unsigned char[]>& data,
              size_t& size) {
    SInt32 length = 0;
    if (settings.Get(tag, id, nullptr, length, false) != noErr || length <= 0)
        return false;
    data.reset(new (std::nothrow) unsigned char[size_t(length)]);
    if (!data)
        return false;
    SInt32 got = length;
    if (settings.Get(tag, id, data.get(), got, false) != noErr || got != length)
        return false;
    size = size_t(length);
    return true;
}

// Adds the runs of well-formed saved entries to a forest; `index` turns saved string indices
// into the model's. A run or pair naming a string the store does not hold is left out.
template <size_t Width>
void RestoreRuns(const unsigned char* bytes, size_t size, const std::vector<int32_t>& index,
                 ConstraintForest& forest) {
    auto lookup = [&index](const unsigned char* p, int32_t& model) {
        const uint32_t saved = GetNumber<Width>(p);
        if (saved >= index.size() || index[saved] < 0)
            return false;
        model = index[saved];
        return true;
    };
    std::vector<ItemConstraintList::Pair> pairs;
    for (size_t at = kEntriesHeader; at < size;) {
        int32_t key1 = 0, option1 = 0;
        const bool runKnown = lookup(bytes + at, key1) && lookup(bytes + at + Width, option1);
        const uint32_t count = GetNumber<Width>(bytes + at + 2 * Width);
        at += 3 * Width;
        pairs.clear();
        for (uint32_t n = 0; n < count; ++n, at += 2 * Width) {
            int32_t key2 = 0, option2 = 0;
            if (runKnown && lookup(bytes + at, key2) && lookup(bytes + at + Width, option2))
                pairs.emplace_back(key2, option2);
        }
        forest.insert(key1, option1, pairs.data(), pairs.size());
    }
}

} // namespace

// The interned strings (each followed by a NUL), then each forest's entries.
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
    const auto count = static_cast<uint32_t>(mConstraintStrings->size());
    const size_t width = count <= 0xFF ? 1 : count <= 0xFFFF ? 2 : 4;
    const uint32_t longestRun = width == 4 ? UINT32_MAX : (uint32_t(1) << (8 * width)) - 1;
    const struct {
        const ConstraintForest* forest;
        SInt32 id;
    } forests[] = {{mConstraints.get(), kConstraintEntriesId},
                   {mRequires.get(), kRequiresEntriesId}};
    for (const auto& f : forests) {
        if (f.forest == nullptr || f.forest->PairCount() == 0)
            continue;
        std::string entries(kEntriesMark, sizeof kEntriesMark);
        entries += static_cast<char>('0' + width);
        int32_t runKey = -1, runOption = -1;
        std::vector<ItemConstraintList::Pair> run;
        auto flush = [&] {
            if (run.empty())
                return;
            PutNumber(entries, uint32_t(runKey), width);
            PutNumber(entries, uint32_t(runOption), width);
            PutNumber(entries, uint32_t(run.size()), width);
            for (const auto& [key2, option2] : run) {
                PutNumber(entries, uint32_t(key2), width);
                PutNumber(entries, uint32_t(option2), width);
            }
            run.clear();
        };
        f.forest->ForEach([&](int32_t k1, int32_t o1, int32_t k2, int32_t o2) {
            if (k1 != runKey || o1 != runOption || run.size() == longestRun) {
                flush();
                runKey = k1;
                runOption = o1;
            }
            run.emplace_back(k2, o2);
        });
        flush();
        if (entries.size() > size_t(INT32_MAX) ||
            AddText(settings, kConstraintTag, f.id, entries) != noErr)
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
    // Groups by keyword, the first of a keyword winning as in PPDXGroups::Find.
    std::unordered_map<std::string_view, PPDXGroup*> groups;
    for (PPDXGroup* group = mGroups->First(); group != nullptr; group = mGroups->Next())
        if (group->Keyword() != nullptr)
            groups.emplace(group->Keyword(), group);
    auto groupNamed = [&groups](const char* keyword) -> PPDXGroup* {
        auto found = groups.find(keyword);
        return found != groups.end() ? found->second : nullptr;
    };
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
            if (auto* owner = dynamic_cast<PPDXScrollPane*>(groupNamed(parent))) {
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
        auto* rollDown = dynamic_cast<PPDXRollDown*>(groupNamed(parent));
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
        index.push_back(mConstraintStrings->Insert(strings.c_str() + start));
        start = end + 1;
    }
    const struct {
        ConstraintForest* forest;
        SInt32 id;
    } forests[] = {{mConstraints.get(), kConstraintEntriesId},
                   {mRequires.get(), kRequiresEntriesId}};
    for (const auto& f : forests) {
        std::unique_ptr<unsigned char[]> data;
        size_t size = 0;
        if (!ItemData(settings, kConstraintTag, f.id, data, size))
            continue;
        const unsigned char* bytes = data.get();
        const size_t width = EntriesWidth(bytes, size);
        if (width == 0 || !EntriesWellFormed(bytes, size, width))
            continue;
        switch (width) {
        case 1:
            RestoreRuns<1>(bytes, size, index, *f.forest);
            break;
        case 2:
            RestoreRuns<2>(bytes, size, index, *f.forest);
            break;
        default:
            RestoreRuns<4>(bytes, size, index, *f.forest);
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
