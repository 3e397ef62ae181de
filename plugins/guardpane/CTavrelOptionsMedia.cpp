// The Page pane's media quality menu and description, and the finishing pictures' URLs.
#include "CTavrelOptions.h"
#include "TavrelControls.h"
#include "platform/cf/CFStringUTF8.h"

#include <string>

namespace {

// Returns null for a null list, a missing key, or a value that is not a dictionary.
CFDictionaryRef SubDictionary(CFDictionaryRef list, CFStringRef key) {
    const void* value = list != nullptr ? CFDictionaryGetValue(list, key) : nullptr;
    return value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID()
               ? static_cast<CFDictionaryRef>(value)
               : nullptr;
}

// Returns null for a null dictionary or key, a missing entry, or a value that is not a string.
CFStringRef StringEntry(CFDictionaryRef dict, CFStringRef key) {
    const void* value =
        dict != nullptr && key != nullptr ? CFDictionaryGetValue(dict, key) : nullptr;
    return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID()
               ? static_cast<CFStringRef>(value)
               : nullptr;
}

// Two missing entries count as the same.
bool SameEntry(CFStringRef a, CFStringRef b) {
    return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && CFEqual(a, b));
}

// Picture tables: index -> file name.
struct ImageName {
    SInt16 index;
    const char* name;
};

// Each index is the option value it stands for. Staple values start at 1, while punch values start
// at 0.
constexpr ImageName kStapleImageList[] = {
    {1, "StapleNone"},           {2, "StapleSingleTopLeft"},     {3, "StapleSingleBottomLeft"},
    {4, "StapleSingleTopRight"}, {5, "StapleSingleBottomRight"}, {6, "StapleDoubleTop"},
    {7, "StapleDoubleBottom"},   {8, "StapleDoubleLeft"},        {9, "StapleDoubleRight"},
};

constexpr ImageName kPunchImageList[] = {
    {0, "Punch_None"},        {1, "Punch_2Hole70_Left"}, {2, "Punch_2Hole70_Right"},
    {3, "Punch_2Hole70_Top"}, {4, "Punch_3Hole_Left"},   {5, "Punch_3Hole_Right"},
    {6, "Punch_3Hole_Top"},   {7, "Punch_4Hole_Left"},   {8, "Punch_4Hole_Right"},
    {9, "Punch_4Hole_Top"},
};

constexpr ImageName kFoldImageList[] = {
    {1, "Fold_None"}, {2, "Fold_Saddle"}, {3, "Fold_TriFoldZ"}, {4, "Fold_Z"}, {5, "Fold_TriFoldC"},
};

constexpr ImageName kFastenImageList[] = {{1, "BookletFoldStaple"}, {2, "BookletFold"}};

// A landscape picture adds "_Landscape" to the name, so "Fold_Z" would become
// "Fold_Z_Landscape.png". The caller owns the returned URL.
CFURLRef CopyImageURL(CFBundleRef bundle, const char* name, bool landscape) {
    std::string file = std::string(name) + (landscape ? "_Landscape" : "");
    CFRef<CFStringRef> cf(CFStringCreateWithCString(nullptr, file.c_str(), kCFStringEncodingUTF8));
    return CFBundleCopyResourceURL(bundle, cf.get(), CFSTR("png"), nullptr);
}

// Every slot is cleared first, so a slot whose index is not in the list stays null. Each URL goes
// to the slot numbered by its table index.
template <size_t N, size_t M>
void Fill(std::array<CFRef<CFURLRef>, M>& slots, CFBundleRef bundle, const ImageName (&list)[N],
          bool landscape) {
    for (CFRef<CFURLRef>& slot : slots) {
        slot.reset();
    }
    for (const ImageName& image : list) {
        slots[size_t(image.index)].reset(CopyImageURL(bundle, image.name, landscape));
    }
}

template <size_t M> CFURLRef Slot(const std::array<CFRef<CFURLRef>, M>& slots, SInt16 index) {
    // An index outside the array gives null.
    return index >= 0 && size_t(index) < M ? slots[size_t(index)].get() : nullptr;
}

} // namespace

// The quality menu is rebuilt only when the media type changed or the menu was never built. Even
// then it is rebuilt only if the new type's QualityMenu entry differs from the old one. For
// example, two media types that share a quality option keep the menu and its selection.
void CTavrelOptions::RunMediaQuality() {
    OSStatus status = noErr;
    const SInt16 mediaType = GetTavrelControlValue(kPageSig, 32, &status);
    if (status != noErr) {
        return;
    }
    CFRef<CFStringRef> newName(
        mHelper->NamedOptionAndIndexToPPDKey(CFSTR("KWMediaType"), mediaType));
    if (mediaType != mData.mediaType || !mQualityMenuBuilt) {
        CFRef<CFStringRef> oldName(
            mHelper->NamedOptionAndIndexToPPDKey(CFSTR("KWMediaType"), mData.mediaType));
        SetControlAble(kPageSig, 35, true);
        if (CFDictionaryRef menu = SubDictionary(mMediaTypes.get(), CFSTR("QualityMenu"))) {
            CFStringRef oldEntry = StringEntry(menu, oldName.get());
            CFStringRef newEntry = StringEntry(menu, newName.get());
            if (!(mQualityMenuBuilt && SameEntry(oldEntry, newEntry))) {
                mQualityMenuBuilt = true;
                ControlRef popup = Control(kPageSig, 35);
                MenuRef items = popup != nullptr ? GetControlPopupMenuHandle(popup) : nullptr;
                // Without a quality option for the new media type, or without a popup menu,
                // control 35 is disabled instead of filled.
                if (newEntry != nullptr && items != nullptr) {
                    SetControl32BitMaximum(popup, mHelper->NamedOptionToMenu(newEntry, items));
                } else {
                    SetControlAble(kPageSig, 35, false);
                }
                // After a rebuild the quality popup always goes back to its first item.
                SetTavrelControlValue(kPageSig, 35, 1);
            }
        }
        // The new media type is stored even when the media list has no QualityMenu.
        mData.mediaType = mediaType;
    }
    // The description is set on every call. When the media type has no text, the previous
    // description stays.
    CFDictionaryRef texts = SubDictionary(mMediaTypes.get(), CFSTR("MediaTypeText"));
    if (CFStringRef text = StringEntry(texts, newName.get())) {
        if (ControlRef description = Control(kPageSig, 33)) {
            SetControlData(description, kControlEntireControl, kControlStaticTextCFStringTag,
                           sizeof text, &text);
        }
    }
}

void CTavrelOptions::LoadImageURLs(CFBundleRef bundle) {
    // Slot 0 holds portrait pictures and slot 1 landscape pictures; fold and fasten pictures exist
    // only in portrait.
    for (int landscape = 0; landscape < 2; ++landscape) {
        Fill(mStapleImages[landscape], bundle, kStapleImageList, landscape != 0);
        Fill(mPunchImages[landscape], bundle, kPunchImageList, landscape != 0);
    }
    Fill(mFoldImages, bundle, kFoldImageList, false);
    Fill(mFastenImages, bundle, kFastenImageList, false);
}

CFURLRef CTavrelOptions::StapleImage(SInt16 index, bool landscape) const {
    return Slot(mStapleImages[landscape ? 1 : 0], index);
}

CFURLRef CTavrelOptions::PunchImage(SInt16 index, bool landscape) const {
    return Slot(mPunchImages[landscape ? 1 : 0], index);
}

CFURLRef CTavrelOptions::FoldImage(SInt16 index) const {
    return Slot(mFoldImages, index);
}

CFURLRef CTavrelOptions::FastenImage(SInt16 index) const {
    return Slot(mFastenImages, index);
}

CFURLRef CTavrelOptions::CurrentStapleImage() const {
    // Landscape pictures are used only when orientationOverride is 1.
    return StapleImage(mData.stapler, mData.orientationOverride == 1);
}

CFURLRef CTavrelOptions::CurrentPunchImage() const {
    return PunchImage(PunchImageIndex(mData.punchHoleType, mData.punchEdge),
                      mData.orientationOverride == 1);
}
