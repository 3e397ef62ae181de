/*
 * Drives the Mixed Media window: OpenUI loads the window, builds the data browser's columns from
 * the PPD's popup and boolean controls flagged for entries, and shows a default row, while the
 * controller's entries appear as rows whose ids are their positions plus one. Cell text comes from
 * CellText, which the static data-browser callbacks reach through the browser's control reference
 * pointing back at this object. Button hits open page-range, blank or cover sheets, which mSheets
 * owns until each posts its close event. CloseSheets runs before entries are removed or replaced.
 * OK and Cancel hand control to the controller's completion routine.
 */
#include "plugins/quirepane/MMMainViewController.h"

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "plugins/quirepane/MMBlankViewController.h"
#include "plugins/quirepane/MMCoverModel.h"
#include "plugins/quirepane/MMCoverViewController.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMPageRangeViewController.h"
#include "plugins/quirepane/MMStyledText.h"
#include "plugins/quirepane/MMText.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VYRPPD.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UInt32 kOKCommand = 0x6F6B2020;                        // 'ok  '
constexpr UInt32 kCancelCommand = 0x6E6F7421;                    // 'not!'
constexpr UInt32 kPasteCommand = 0x70617374;                     // 'past'
constexpr DataBrowserPropertyID kPlaceholderColumn = 0x64756D79; // 'dumy'
constexpr DataBrowserSelectionFlags kListSelection = 15;
constexpr DataBrowserPropertyFlags kColumnFlags =
    kDataBrowserListViewMovableColumn | kDataBrowserListViewSortableColumn;
constexpr UInt16 kColumnMargin = 20;
constexpr UInt16 kMostColumnWidth = 280;
// OK cuts the chapters field's text to this many bytes before storing it.
constexpr size_t kMostChapterBytes = 498;
// Each control column needs its own bit of a 32-bit mask, so this cap also keeps the shift in
// AddControlColumn in range.
constexpr size_t kMostMappedColumns = 32;
constexpr SInt16 kCellInset = 2;

// The flags that put a control into the list, and the mask each one sets.
const char* const kEntryFlags[] = {"MixedMedia", "MMCover", "MMInsertion"};

// True only for a non-null flag equal to one of kEntryFlags; AddControlColumn skips a control's
// flags until the first one for which this holds.
bool IsEntryFlag(const char* flag) {
    return flag != nullptr && std::any_of(std::begin(kEntryFlags), std::end(kEntryFlags),
                                          [flag](const char* f) { return !std::strcmp(f, flag); });
}

// Gives the UTF-8 text of the controller's plugin string for the key, or an empty string when the
// lookup returns nothing.
std::string Localized(const MMMainEntryController& controller, CFStringRef key) {
    CFRef<CFStringRef> text(controller.GetPluginLocalizedString(key));
    return text ? CFStringToUTF8(text.get()) : "";
}

} // namespace

MMMainViewController::MMMainViewController(MMMainEntryController& controller,
                                           [[maybe_unused]] CFBundleRef bundle)
    : MMViewController(controller) {}

MMMainViewController::~MMMainViewController() {
    // The sheets go before the window they are shown on.
    CloseSheets();
    // With the reference cleared, Of returns null, so a data-browser callback that still arrives
    // for this browser returns early instead of reaching this deleted object.
    if (mBrowser != nullptr && IsValidControlHandle(mBrowser)) {
        SetControlReference(mBrowser, 0);
    }
    for (ATSUStyle style : {mItalicStyle, mPlainStyle}) {
        if (style != nullptr) {
            ATSUDisposeStyle(style);
        }
    }
}

OSStatus MMMainViewController::OpenUI() {
    // The italic style draws the default row and the plain style the entry rows; the destructor
    // disposes both even when OpenWindow fails below.
    MakeThemeATSUIStyle(kThemeSystemFont, true, &mItalicStyle);
    MakeThemeATSUIStyle(kThemeViewsFont, false, &mPlainStyle);
    OSStatus status = OpenWindow(CFSTR("MMMainWindow"), CFSTR("Mixed Media"));
    if (status != noErr) {
        return status;
    }
    mBrowser = FindControl(kListID);
    if (mBrowser != nullptr) {
        // The static callbacks find this object through this reference.
        SetControlReference(mBrowser, SRefCon(this));
        // The window's placeholder column is dropped before the real columns are appended.
        RemoveDataBrowserTableViewColumn(mBrowser, kPlaceholderColumn);
        // Callbacks are installed before columns and rows, so the browser can ask for cell data as
        // soon as items exist.
        InstallDataBrowserCallbacks();
        SetupBrowserColumns();
        const DataBrowserItemID defaultRow = kDefaultRow;
        AddDataBrowserItems(mBrowser, kDataBrowserNoItem, 1, &defaultRow,
                            kDataBrowserItemNoProperty);
    }
    // Control hits, clicks and focus changes reach HandleEvent through HitControl; commands and
    // the sheets' close events are routed by event class.
    InstallViewHandler({
        {kEventClassControl, kEventControlHit},
        {kEventClassControl, kEventControlClick},
        {kEventClassControl, kEventControlSetFocusPart},
        {kEventClassCommand, kEventCommandProcess},
        {kEventClassMMView, kEventMMViewClosed},
    });
    UpdateCoversButton();
    ShowWindow(mWindow);
    return noErr;
}

void MMMainViewController::CloseUI() {
    CloseSheets();
}

void MMMainViewController::CloseSheets() {
    // A sheet's destructor may reach the controller; take the list first.
    std::vector<std::unique_ptr<MMViewController>> sheets = std::move(mSheets);
    // A moved-from vector is left in an unspecified state; clearing it makes mSheets empty before
    // any sheet is destroyed.
    mSheets.clear();
    // The sheets are destroyed here, outside mSheets, so a destructor that looks at the sheet list
    // finds it already empty.
    sheets.clear();
}

// ---- Events ----

OSStatus MMMainViewController::HandleEvent(EventRef event) {
    if (GetEventClass(event) == kEventClassCommand) {
        return ProcessCommand(event);
    }
    if (GetEventClass(event) == kEventClassMMView && GetEventKind(event) == kEventMMViewClosed) {
        return ProcessViewClosed(event);
    }
    // Every other event the view handler receives is a control event; one that names no control is
    // passed on as not handled.
    ControlRef control = HitControl(event);
    return control != nullptr ? ProcessControlHit(control) : OSStatus(eventNotHandledErr);
}

OSStatus MMMainViewController::ProcessCommand(EventRef event) {
    switch (CommandOf(event)) {
    case kOKCommand:
        // When the window has no chapters field, the stored chapters string is left as it was.
        if (ControlRef field = FindControl(kChaptersID)) {
            mController.SetChaptersString(MMCutUTF8(MMControlText(field), kMostChapterBytes));
        }
        // The routine's owner closes this window: nothing of it may be used afterwards.
        mController.CallCompletionRoutine(1);
        return noErr;
    case kCancelCommand:
        mController.CallCompletionRoutine(0);
        return noErr;
    // Paste is consumed without action, so no later handler acts on it.
    case kPasteCommand:
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

OSStatus MMMainViewController::ProcessControlHit(ControlRef control) {
    ControlID id{};
    // Only controls carrying this plugin's signature are handled; any other falls through as not
    // handled.
    if (GetControlID(control, &id) != noErr || id.signature != kMMControlSignature) {
        return eventNotHandledErr;
    }
    switch (id.id) {
    case kFinishSeparatelyID:
        // Any nonzero checkbox value is stored as exactly 1.
        mController.SetFinishingSeperate(GetControl32BitValue(control) != 0 ? 1 : 0);
        return noErr;
    case kNewCoverID:
        EditCover(nullptr);
        return noErr;
    case kNewPageRangeID:
        EditPageRange(nullptr);
        return noErr;
    case kNewBlankID:
        EditBlank(nullptr);
        return noErr;
    case kEditID:
        EditSelected();
        return noErr;
    case kRemoveID:
        RemoveSelected();
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

OSStatus MMMainViewController::ProcessViewClosed(EventRef event) {
    MMViewController* view = nullptr;
    if (GetEventParameter(event, kEventParamMMView, typeVoidPtr, nullptr, sizeof view, nullptr,
                          &view) != noErr) {
        return eventNotHandledErr;
    }
    // Only a sheet still open is deleted: a close event that arrives late names nothing.
    auto found = std::find_if(mSheets.begin(), mSheets.end(),
                              [view](const auto& sheet) { return sheet.get() == view; });
    // Moving the sheet out before erasing keeps it alive to the end of this block, so it is
    // destroyed only after it has left mSheets.
    if (found != mSheets.end()) {
        std::unique_ptr<MMViewController> sheet = std::move(*found);
        mSheets.erase(found);
    }
    // A late event for a sheet no longer listed is still reported as handled.
    return noErr;
}

// ---- Entries ----

void MMMainViewController::OpenSheet(std::unique_ptr<MMViewController> sheet) {
    // The parent is set before OpenUI, so the sheet already has it while it opens.
    sheet->setParent(this);
    MMViewController* opened = sheet.get();
    // The sheet is listed before it opens; if OpenUI fails, pop_back removes and destroys it,
    // which relies on OpenUI leaving it last in the list.
    mSheets.push_back(std::move(sheet));
    if (opened->OpenUI() != noErr) {
        mSheets.pop_back();
    }
}

void MMMainViewController::EditPageRange(MMDataModel* model) {
    // A null model opens the sheet for a new page range; otherwise the sheet edits the given
    // entry.
    auto sheet = std::make_unique<MMPageRangeViewController>(mController);
    sheet->SetEntry(model);
    OpenSheet(std::move(sheet));
}

void MMMainViewController::EditBlank(MMDataModel* model) {
    auto sheet = std::make_unique<MMBlankViewController>(mController);
    sheet->SetEntry(model);
    OpenSheet(std::move(sheet));
}

void MMMainViewController::EditCover(MMCoverModel* model) {
    auto sheet = std::make_unique<MMCoverViewController>(mController);
    if (model != nullptr) {
        const bool front = model->isFrontCover();
        for (int32_t i = 0; i < mController.GetMMArraySize(); ++i) {
            auto* cover = dynamic_cast<MMCoverModel*>(mController.GetNthRange(i));
            if (cover == nullptr) {
                continue;
            }
            // The given cover is its side's; every other cover the other side's.
            const bool asFront = cover == model ? front : !front;
            asFront ? sheet->SetFrontDataModel(cover) : sheet->SetBackDataModel(cover);
        }
    }
    OpenSheet(std::move(sheet));
}

int32_t MMMainViewController::SelectedPosition() const {
    DataBrowserItemID first = kDataBrowserNoItem;
    DataBrowserItemID last = kDataBrowserNoItem;
    if (mBrowser == nullptr || GetDataBrowserSelectionAnchor(mBrowser, &first, &last) != noErr ||
        first == kDataBrowserNoItem || first == kDefaultRow) {
        return -1;
    }
    // Row ids are positions plus one: item 3 gives position 2.
    return int32_t(first - 1);
}

void MMMainViewController::EditSelected() {
    const int32_t position = SelectedPosition();
    MMDataModel* model = position >= 0 ? mController.GetNthRange(position) : nullptr;
    if (model == nullptr) {
        return;
    }
    switch (model->GetDataType()) {
    case kMMPageRangeModel:
        EditPageRange(model);
        break;
    case kMMBlankModel:
        EditBlank(model);
        break;
    case kMMCoverModel:
        // The cast relies on the type tag: only a model reporting kMMCoverModel reaches it.
        EditCover(static_cast<MMCoverModel*>(model));
        break;
    default:
        break;
    }
}

void MMMainViewController::RemoveSelected() {
    const int32_t position = SelectedPosition();
    if (position >= 0) {
        // A sheet may be editing the entry that goes.
        CloseSheets();
        // The row goes only when the controller reports the removal with 1; its id is position +
        // 1, so position 0 removes item 1.
        if (mController.RemoveRange(position) == 1) {
            const DataBrowserItemID id = DataBrowserItemID(position) + 1;
            RemoveDataBrowserItems(mBrowser, kDataBrowserNoItem, 1, &id,
                                   kDataBrowserItemNoProperty);
        }
    }
    // Runs even with nothing selected, so the new-cover button tracks the entries after every
    // removal attempt.
    UpdateCoversButton();
}

void MMMainViewController::AppendRow(int32_t id) {
    ItemCount rows = 0;
    // Ids start at 1 because 0 is the browser's no-item value; the row count includes the default
    // row.
    if (mBrowser == nullptr || id <= 0 ||
        GetDataBrowserItemCount(mBrowser, kDataBrowserNoItem, false, kDataBrowserItemAnyState,
                                &rows) != noErr) {
        return;
    }
    // A row is added only while the browser is not ahead of the controller: with 3 entries and the
    // default row plus 2 rows, 3 >= 3 adds the third; a second call sees 3 < 4 and adds nothing.
    if (ItemCount(mController.GetNumRanges()) >= rows) {
        const DataBrowserItemID item = DataBrowserItemID(id);
        AddDataBrowserItems(mBrowser, kDataBrowserNoItem, 1, &item, kDataBrowserItemNoProperty);
    }
    UpdateCoversButton();
}

void MMMainViewController::Restore(int32_t count) {
    if (mBrowser != nullptr) {
        // The default row goes first, then id i + 1 for each of the first count positions that
        // holds an entry, all in one AddDataBrowserItems call.
        std::vector<DataBrowserItemID> rows{kDefaultRow};
        for (int32_t i = 0; i < count; ++i) {
            if (mController.GetNthRange(i) != nullptr) {
                rows.push_back(DataBrowserItemID(i) + 1);
            }
        }
        AddDataBrowserItems(mBrowser, kDataBrowserNoItem, rows.size(), rows.data(),
                            kDataBrowserItemNoProperty);
    }
    // The chapters field and finish-separately box are set from the controller even when the list
    // is absent.
    MMSetControlText(FindControl(kChaptersID), mController.GetChaptersString());
    if (ControlRef box = FindControl(kFinishSeparatelyID)) {
        SetControl32BitValue(box, mController.GetFinishingSeperate() == 1 ? 1 : 0);
    }
    UpdateCoversButton();
}

void MMMainViewController::RemoveAll() {
    // The entries are about to be replaced: no sheet may keep editing one.
    CloseSheets();
    if (mBrowser != nullptr) {
        // With no item list, the call removes every row under the root, the default row included;
        // Restore adds a default row back with its entries.
        RemoveDataBrowserItems(mBrowser, kDataBrowserNoItem, 0, nullptr,
                               kDataBrowserItemNoProperty);
    }
}

void MMMainViewController::UpdateRow(MMDataModel* model) {
    // Positions run over the whole array, so a model held at two positions refreshes both rows; a
    // null model matches nothing, yet the covers button is still updated.
    for (int32_t i = 0; mBrowser != nullptr && i < mController.GetMMArraySize(); ++i) {
        if (model != nullptr && mController.GetNthRange(i) == model) {
            const DataBrowserItemID id = DataBrowserItemID(i) + 1;
            UpdateDataBrowserItems(mBrowser, kDataBrowserNoItem, 1, &id, kDataBrowserItemNoProperty,
                                   kDataBrowserItemNoProperty);
        }
    }
    UpdateCoversButton();
}

void MMMainViewController::EnableNewCovers(int enable) {
    if (ControlRef button = FindControl(kNewCoverID)) {
        enable == 1 ? EnableControl(button) : DisableControl(button);
    }
}

void MMMainViewController::UpdateCoversButton() {
    bool anyCover = false;
    for (int32_t i = 0; i < mController.GetMMArraySize(); ++i) {
        MMDataModel* model = mController.GetNthRange(i);
        anyCover = anyCover || (model != nullptr && model->GetDataType() == kMMCoverModel);
    }
    // EnableNewCovers takes 1 to enable, so finding any cover passes 0.
    EnableNewCovers(anyCover ? 0 : 1);
}

// Bit c of the returned mask is set when column c, property 2002 + c, applies to entries of this
// type; other types get 0.
uint32_t MMMainViewController::GetControlMap(MMDataModelType type) {
    switch (type) {
    case kMMPageRangeModel:
        return mPageRangeMask;
    case kMMBlankModel:
        return mBlankMask;
    case kMMCoverModel:
        return mCoverMask;
    default:
        return 0;
    }
}

std::string MMMainViewController::GetColumnKeyword(int32_t column) {
    // Out-of-range columns, negative ones included, give an empty keyword.
    return column >= 0 && size_t(column) < mColumnKeywords.size() ? mColumnKeywords[size_t(column)]
                                                                  : "";
}

std::string MMMainViewController::GetDefaultValue(size_t i) const {
    return i >= 1 && i <= mDefaultTexts.size() ? mDefaultTexts[i - 1] : "";
}

// ---- The list ----

void MMMainViewController::InstallDataBrowserCallbacks() {
    DataBrowserCallbacks callbacks;
    InitDataBrowserCallbacks(&callbacks);
    // The standard callbacks supply cell text, row order and double clicks; the custom ones draw
    // cells and keep the default row from being hit or tracked.
    callbacks.u.v1.itemDataCallback = ItemData;
    callbacks.u.v1.itemCompareCallback = CompareItems;
    callbacks.u.v1.itemNotificationCallback = ItemNotification;
    SetDataBrowserCallbacks(mBrowser, &callbacks);
    DataBrowserCustomCallbacks custom;
    InitDataBrowserCustomCallbacks(&custom);
    custom.u.v1.drawItemCallback = DrawItem;
    custom.u.v1.hitTestCallback = HitTest;
    custom.u.v1.trackingCallback = Tracking;
    SetDataBrowserCustomCallbacks(mBrowser, &custom);
}

void MMMainViewController::AddColumn(DataBrowserPropertyID property, CFStringRef title,
                                     ATSUStyle measure) {
    DataBrowserListViewColumnDesc column{};
    column.propertyDesc = {property, kDataBrowserCustomType, kColumnFlags};
    // The minimum width is the title's width in the bold measuring style plus kColumnMargin: a
    // title measuring 60 gives 80.
    const SInt32 width = MMTextWidth(CFStringToUTF8(title), measure) + kColumnMargin;
    column.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
    // Clamped so a very wide title cannot wrap around in UInt16.
    column.headerBtnDesc.minimumWidth = UInt16(std::min<SInt32>(width, UINT16_MAX));
    column.headerBtnDesc.maximumWidth = kMostColumnWidth;
    column.headerBtnDesc.titleString = title;
    column.headerBtnDesc.initialOrder = kDataBrowserOrderIncreasing;
    AddDataBrowserListViewColumn(mBrowser, &column, kDataBrowserListViewAppendColumn);
    // Each column starts at its minimum width.
    SetDataBrowserTableViewNamedColumnWidth(mBrowser, property, column.headerBtnDesc.minimumWidth);
}

void MMMainViewController::AddControlColumn(PPDXControl* control, ATSUStyle measure) {
    const char* flag = control->FirstControlFlag();
    // If none of the control's flags is an entry flag, flag ends null and the control gets no
    // column.
    while (flag != nullptr && !IsEntryFlag(flag)) {
        flag = control->NextControlFlag();
    }
    auto* popup = control->Type() == kPPDXPopup ? static_cast<PPDXPopupControl*>(control) : nullptr;
    const char* defaultKeyword = popup != nullptr ? popup->GetDefaultKeyword() : nullptr;
    // A popup defaulting to None gets no column, nor does any control once kMostMappedColumns
    // columns exist.
    if (flag == nullptr || mColumnKeywords.size() >= kMostMappedColumns ||
        (defaultKeyword != nullptr && std::strcmp(defaultKeyword, "None") == 0)) {
        return;
    }
    // The bit is the new column's index: the third control column (index 2) sets the bit worth 4
    // in each mask its flags name.
    const uint32_t bit = 1U << mColumnKeywords.size();
    // The scan resumes from the first entry flag, so a control flagged MMCover and MixedMedia sets
    // the bit in both the cover and page-range masks.
    for (; flag != nullptr; flag = control->NextControlFlag()) {
        uint32_t* mask = !std::strcmp(flag, "MMCover")       ? &mCoverMask
                         : !std::strcmp(flag, "MMInsertion") ? &mBlankMask
                         : !std::strcmp(flag, "MixedMedia")  ? &mPageRangeMask
                                                             : nullptr;
        if (mask != nullptr) {
            *mask |= bit;
        }
    }
    CFStringRef name = control->CFStringUserName();
    // The default row shows a popup's localized default choice, otherwise the control's own user
    // name.
    CFStringRef shown = popup != nullptr && defaultKeyword != nullptr
                            ? popup->GetKeywordCFLocalName(defaultKeyword)
                            : name;
    // mDefaultTexts and mColumnKeywords grow together after the page range's text, so default text
    // c + 1 and keyword c belong to column c.
    mDefaultTexts.push_back(shown != nullptr ? CFStringToUTF8(shown) : "");
    mColumnKeywords.push_back(control->Keyword() != nullptr ? control->Keyword() : "");
    // The column's property is kFirstControlColumn plus its index, which is how CellText maps it
    // back to a column.
    AddColumn(kFirstControlColumn + DataBrowserPropertyID(mColumnKeywords.size() - 1),
              name != nullptr ? name : CFSTR(""), measure);
}

void MMMainViewController::SetupBrowserColumns() {
    SetDataBrowserSelectionFlags(mBrowser, kListSelection);
    ATSUStyle measure = nullptr;
    // The bold system font measures titles; if it cannot be made, no columns are added, not even
    // the page range.
    if (MakeThemeATSUIStyle(kThemeSystemFont, false, &measure) != noErr) {
        return;
    }
    SetStyleBold(measure, true);
    CFRef<CFStringRef> title(mController.GetPluginLocalizedString(CFSTR("Page Range")));
    AddColumn(kPageRangeColumn, title ? title.get() : CFSTR(""), measure);
    // The page range's default text goes first, so it sits at mDefaultTexts[0] ahead of every
    // control column's.
    mDefaultTexts.push_back(Localized(mController, CFSTR("Body")));
    VYRPPD* ppd = mController.GetPPDManager();
    PPDXControls* controls = ppd != nullptr ? ppd->GetControls() : nullptr;
    if (controls != nullptr) {
        const PointerList& all = controls->AllControls();
        for (ConstPointerListItr it = all.Begin(); it != all.End(); ++it) {
            auto* control = static_cast<PPDXControl*>(const_cast<void*>(*it));
            // Only popup and boolean controls can become columns.
            if (control->Type() == kPPDXPopup || control->Type() == kPPDXBoolean) {
                AddControlColumn(control, measure);
            }
        }
    }
    ATSUDisposeStyle(measure);
}

bool MMMainViewController::CellText(DataBrowserItemID item, DataBrowserPropertyID property,
                                    std::string& text) const {
    // Properties below the page-range column, and kDataBrowserCustomType, are cells the list does
    // not have.
    if (property < kPageRangeColumn || property == kDataBrowserCustomType) {
        return false;
    }
    if (item == kDefaultRow) {
        // Property 2001 gives GetDefaultValue(1), mDefaultTexts[0]; column c at 2002 + c gives
        // GetDefaultValue(c + 2), mDefaultTexts[c + 1].
        text = GetDefaultValue(property - (kPageRangeColumn - 1));
    } else {
        // Entry rows map id to position id - 1 and property to column property - 2002, so the
        // page-range column passes -1: item 3 in property 2001 asks GetCellString(2, -1).
        text = mController.GetCellString(int32_t(item) - 1,
                                         int32_t(property) - int32_t(kFirstControlColumn));
    }
    return true;
}

MMMainViewController* MMMainViewController::Of(ControlRef browser) {
    // Null before OpenUI sets the reference and after the destructor clears it.
    return reinterpret_cast<MMMainViewController*>(GetControlReference(browser));
}

OSStatus MMMainViewController::ItemData(ControlRef browser, DataBrowserItemID item,
                                        DataBrowserPropertyID property,
                                        DataBrowserItemDataRef itemData, Boolean setValue) {
    MMMainViewController* self = Of(browser);
    std::string text;
    // The list is read-only: a set request, a cell the list lacks or a browser without its window
    // is refused.
    if (self == nullptr || setValue || !self->CellText(item, property, text)) {
        return errDataBrowserPropertyNotSupported;
    }
    return SetDataBrowserItemDataText(itemData, MMCFString(text).get());
}

// A strict order: default and 3 gives true, 3 and default gives false, equal ids give false; the
// property is ignored, so every column sorts the same way.
Boolean MMMainViewController::CompareItems(ControlRef, DataBrowserItemID one, DataBrowserItemID two,
                                           DataBrowserPropertyID) {
    // The default row first, then the list's order.
    return one != two && (one == kDefaultRow || (two != kDefaultRow && one < two));
}

void MMMainViewController::ItemNotification(ControlRef browser, DataBrowserItemID,
                                            DataBrowserItemNotification message) {
    MMMainViewController* self = Of(browser);
    // A double click opens the sheet for the selected entry, as the Edit button does.
    if (self != nullptr && message == kDataBrowserItemDoubleClicked) {
        self->EditSelected();
    }
}

void MMMainViewController::DrawItem(ControlRef browser, DataBrowserItemID item,
                                    DataBrowserPropertyID property, DataBrowserItemState state,
                                    const Rect* rect, SInt16 depth, Boolean colorDevice) {
    MMMainViewController* self = Of(browser);
    std::string text;
    if (self == nullptr || rect == nullptr || !self->CellText(item, property, text)) {
        return;
    }
    // A selected cell is painted with the primary highlight while the list is active and the
    // secondary one otherwise.
    if (state & kDataBrowserItemIsSelected) {
        SetThemePen(IsControlActive(browser) ? kThemeBrushPrimaryHighlightColor
                                             : kThemeBrushSecondaryHighlightColor,
                    depth, colorDevice);
        PaintRect(rect);
    }
    // The text in black, on the highlight too.
    SetThemePen(kThemeBrushBlack, depth, colorDevice);
    // Without its style a cell keeps only its highlight and shows no text.
    ATSUStyle style = item == kDefaultRow ? self->mItalicStyle : self->mPlainStyle;
    if (style != nullptr) {
        // The text starts kCellInset in from the left, and its width is the cell's width less an
        // inset on each side.
        MMDrawText(text, style, SInt16(rect->left + kCellInset), SInt16(rect->bottom - 5),
                   SInt16(rect->right - rect->left - 2 * kCellInset));
    }
}

Boolean MMMainViewController::HitTest(ControlRef, DataBrowserItemID item, DataBrowserPropertyID,
                                      const Rect*, const Rect*) {
    // The default row reports no hit, so clicks on it are not taken as content.
    return item != kDefaultRow;
}

DataBrowserTrackingResult MMMainViewController::Tracking(ControlRef, DataBrowserItemID item,
                                                         DataBrowserPropertyID, const Rect*, Point,
                                                         EventModifiers) {
    // Tracking stops at once on the default row; entry rows report a content hit.
    return item == kDefaultRow ? kDataBrowserStopTracking : kDataBrowserContentHit;
}
