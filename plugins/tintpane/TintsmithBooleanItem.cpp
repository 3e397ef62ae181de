/*
 * Presents a PPD boolean control as an item with options 1 (false) and 2 (true). getValue and
 * getDefaultValue give 0 when the control is not a boolean one. A single cursor walks both the
 * display names and the keywords.
 */
#include "plugins/tintpane/TintsmithBooleanItem.h"

#include "plugins/common/ItemPostScript.h"
#include "ppd/PPDXBooleanControl.h"

namespace {

constexpr int kFalse = 1;
constexpr int kTrue = 2;
// The array is indexed by option, so slot 0 is unused and options 1 and 2 map to False and True.
const char* const kKeywords[] = {nullptr, "False", "True"};

} // namespace

TintsmithBooleanItem::TintsmithBooleanItem(PPDXControl* control)
    : mBoolean(dynamic_cast<PPDXBooleanControl*>(control)) {}

SInt32 TintsmithBooleanItem::getValue() {
    return mBoolean == nullptr ? 0 : mBoolean->IsTrue() ? kTrue : kFalse;
}

SInt32 TintsmithBooleanItem::getDefaultValue() {
    return mBoolean == nullptr ? 0 : mBoolean->DefaultState() ? kTrue : kFalse;
}

const char* TintsmithBooleanItem::getFeatureDisplayName() {
    return mBoolean != nullptr ? mBoolean->UserName() : nullptr;
}

const char* TintsmithBooleanItem::getFeatureKeyword() {
    return mBoolean != nullptr ? mBoolean->Keyword() : nullptr;
}

void TintsmithBooleanItem::setValue(SInt32 value) {
    // Any other value, 0 included, leaves the control unchanged.
    if (mBoolean != nullptr && (value == kFalse || value == kTrue))
        mBoolean->SetValue(value == kTrue);
}

SInt32 TintsmithBooleanItem::getFeaturePostScript(unsigned char* buffer, SInt32 size) {
    return ItemPostScript(mBoolean, buffer, size);
}

const char* TintsmithBooleanItem::KeywordAt(int option) const {
    return mBoolean != nullptr && (option == kFalse || option == kTrue) ? kKeywords[option]
                                                                        : nullptr;
}

// The PPD's display text of the option; its keyword when the PPD has none.
const char* TintsmithBooleanItem::NameAt(int option) const {
    // KeywordAt also checks mBoolean, so the control is dereferenced below only for a boolean
    // control and option 1 or 2.
    if (KeywordAt(option) == nullptr)
        return nullptr;
    const char* text = option == kTrue ? mBoolean->TrueDisplayText() : mBoolean->FalseDisplayText();
    return text != nullptr ? text : KeywordAt(option);
}

const char* TintsmithBooleanItem::getFirstItem() {
    mCursor = kFalse;
    return NameAt(mCursor);
}

const char* TintsmithBooleanItem::getNextItem() {
    // For example, getFirstItem sets the cursor to 1 and gives False's name. The next call gives
    // 2, True's name. The call after that reaches 3, which answers null and ends the walk.
    return NameAt(++mCursor);
}

PPDXControl* TintsmithBooleanItem::getPPDXControl() {
    return mBoolean;
}

const char* TintsmithBooleanItem::getFirstKeyword() {
    mCursor = kFalse;
    return KeywordAt(mCursor);
}

const char* TintsmithBooleanItem::getNextKeyword() {
    return KeywordAt(++mCursor);
}
