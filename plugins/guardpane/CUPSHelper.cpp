// Lookups in libcups' parsed PPD.
#include "CUPSHelper.h"

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"

#include <cstring>

namespace {

// Pairs a PPD language encoding name with the CFStringEncoding used to read its texts.
struct EncodingName {
    const char* name;
    CFStringEncoding encoding;
};

// Searched by exact, case-sensitive comparison, which is why both spellings of UTF-8 are listed.
constexpr EncodingName kEncodings[] = {
    {"ISOLatin1", kCFStringEncodingISOLatin1},
    {"UTF-8", kCFStringEncodingUTF8},
    {"UTF8", kCFStringEncodingUTF8},
};

// The 1-based index of the last marked choice, 1 when none is marked.
SInt32 MarkedIndex(const ppd_option_t* option) {
    SInt32 marked = 1;
    for (int i = 0; i < option->num_choices; ++i) {
        // There is no early exit, so when several choices are marked the last one wins.
        if (option->choices[i].marked) {
            marked = i + 1;
        }
    }
    return marked;
}

} // namespace

// The encoding is computed once, so every text this helper creates uses the encoding of the PPD
// given here.
CUPSHelper::CUPSHelper(ppd_file_t* ppd)
    : mBaseFile(ppd),
      mFileStringEncoding(EncodingForLanguage(ppd != nullptr ? ppd->lang_encoding : nullptr)) {}

CUPSHelper::~CUPSHelper() = default;

CFStringEncoding CUPSHelper::EncodingForLanguage(const char* languageEncoding) {
    if (languageEncoding == nullptr) {
        return kCFStringEncodingUTF8;
    }
    for (const EncodingName& e : kEncodings) {
        if (std::strcmp(languageEncoding, e.name) == 0) {
            return e.encoding;
        }
    }
    return kCFStringEncodingMacRoman;
}

CFStringRef CUPSHelper::CreateText(const char* text) const {
    // A null text becomes an empty string, and the caller owns the result. Bytes not valid in the
    // encoding make CFStringCreateWithCString return null, which NamedOptionToMenu skips.
    return CFStringCreateWithCString(nullptr, text != nullptr ? text : "", mFileStringEncoding);
}

ppd_option_t* CUPSHelper::FindNamedOption(const char* keyword) const {
    if (mBaseFile == nullptr || keyword == nullptr) {
        return nullptr;
    }
    // libcups ignores case; PPD keywords do not.
    ppd_option_t* option = ppdFindOption(mBaseFile, keyword);
    // The exact strcmp rejects a match that differs only in case. For example, asking for KWFold
    // when the PPD has KWFOLD gives null.
    return option != nullptr && std::strcmp(option->keyword, keyword) == 0 ? option : nullptr;
}

ppd_option_t* CUPSHelper::FindNamedOption(CFStringRef keyword) const {
    return FindNamedOption(CFStringToUTF8(keyword).c_str());
}

CFStringRef CUPSHelper::NamedOptionAndIndexToPPDKey(CFStringRef keyword, SInt16 index) const {
    const ppd_option_t* option = FindNamedOption(keyword);
    // Index 1 maps to choices[0]; 0, negative indices and indices past num_choices give null. For
    // example, index 3 on a 3-choice option gives choices[2].choice.
    if (option == nullptr || index < 1 || index > option->num_choices) {
        return nullptr;
    }
    return CreateText(option->choices[index - 1].choice);
}

void CUPSHelper::NamedOptionToPopupControl(const char* keyword, ControlRef popup) const {
    const ppd_option_t* option = FindNamedOption(keyword);
    if (option == nullptr || popup == nullptr) {
        return;
    }
    CFRef<CFStringRef> text(CreateText(option->text));
    CFRef<CFStringRef> title(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@:"), text.get()));
    SetControlTitleWithCFString(popup, title.get());
    NamedOptionToMenu(keyword, GetControlPopupMenuHandle(popup));
    // The maximum is num_choices, not the number of items actually appended.
    SetControl32BitMaximum(popup, option->num_choices);
    SetControl32BitValue(popup, MarkedIndex(option));
}

void CUPSHelper::NamedOptionToPopupControl(CFStringRef keyword, ControlRef popup) const {
    NamedOptionToPopupControl(CFStringToUTF8(keyword).c_str(), popup);
}

UInt16 CUPSHelper::NamedOptionToMenu(const char* keyword, MenuRef menu) const {
    const ppd_option_t* option = FindNamedOption(keyword);
    if (option == nullptr || menu == nullptr) {
        return 0;
    }
    // All existing items are removed first, even when no choice can then be appended.
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    UInt16 appended = 0;
    for (int i = 0; i < option->num_choices; ++i) {
        CFRef<CFStringRef> text(CreateText(option->choices[i].text));
        // A choice whose text cannot be converted or appended is skipped and not counted. The
        // count can then be below num_choices, and later choices move up one menu position.
        if (text && AppendMenuItemTextWithCFString(menu, text.get(), 0, 0, nullptr) == noErr) {
            ++appended;
        }
    }
    return appended;
}

UInt16 CUPSHelper::NamedOptionToMenu(CFStringRef keyword, MenuRef menu) const {
    return NamedOptionToMenu(CFStringToUTF8(keyword).c_str(), menu);
}

// Groups are scanned in file order; the bool argument is ignored.
ppd_group_t* CUPSHelper::FindOptionGroup(const char* name, bool) const {
    if (mBaseFile == nullptr || name == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < mBaseFile->num_groups; ++i) {
        ppd_group_t* group = &mBaseFile->groups[i];
        const char* groupName = group->name[0] != '\0' ? group->name : group->text;
        if (std::strcmp(groupName, name) == 0) {
            return group;
        }
    }
    return nullptr;
}

ppd_option_t* CUPSHelper::FindOptionGroupAndOption(const char* group, const char* keyword,
                                                   bool) const {
    ppd_group_t* found = FindOptionGroup(group);
    if (found == nullptr || keyword == nullptr) {
        return nullptr;
    }
    // Only options directly in the group are searched, with exact keyword comparison; its
    // subgroups are not.
    for (int i = 0; i < found->num_options; ++i) {
        if (std::strcmp(found->options[i].keyword, keyword) == 0) {
            return &found->options[i];
        }
    }
    return nullptr;
}

int CUPSHelper::MarkOption(const char* keyword, const char* choice) {
    // With no PPD or a null argument it returns 0 without marking, the same result as a mark with
    // no conflicts.
    if (mBaseFile == nullptr || keyword == nullptr || choice == nullptr) {
        return 0;
    }
    return ppdMarkOption(mBaseFile, keyword, choice);
}
