// The headless data browser: columns, rows, selection, callbacks and drawing.
#include "platform/hitoolbox/DataBrowser.h"
#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Appearance.h"
#include "platform/hitoolbox/ToolboxModel.h"
#include "platform/quickdraw/QDPort.h"

#include <algorithm>
#include <set>
#include <vector>

// The record handed to the item-data callback for one item and property; requestText builds it on
// the stack, the callback fills `text` through SetDataBrowserItemDataText, and requestText moves
// the text out afterwards.
struct OpaqueDataBrowserItemDataRef {
    DataBrowserItemID item = kDataBrowserNoItem;
    DataBrowserPropertyID property = kDataBrowserItemNoProperty;
    // Empty until a setter stores a copy; GetDataBrowserItemDataText reports
    // errDataBrowserInvalidPropertyData while it is empty.
    CFRef<CFStringRef> text;
};

namespace {

using ItemList = std::vector<DataBrowserItemID>;
using ItemSet = std::set<DataBrowserItemID>;

// One list-view column, keyed by desc.propertyID, which checkColumn keeps unique within a browser.
struct Column {
    DataBrowserPropertyDesc desc{};
    DataBrowserListViewHeaderDesc header{}; // its titleString is `title`
    CFRef<CFStringRef> title;
    // Current width in pixels; columnFrom starts it at the header's minimumWidth, and
    // SetDataBrowserTableViewNamedColumnWidth keeps it within minimumWidth..maximumWidth.
    UInt16 width = 0;
};

// Per-control state of a data browser, owned by the control's extension and found again through
// browserOf, so every call checks liveness and kind before touching it.
struct Browser : toolbox::ControlExtension {
    std::vector<Column> columns;
    ItemList items; // in the order added
    // Holds only ids that are in `items`: nextSelection skips unknown ids and
    // RemoveDataBrowserItems erases removed ones.
    ItemSet selected;
    DataBrowserSelectionFlags selectionFlags = 0;
    // May name no column; displayOrder then sorts increasing by it because no header gives an
    // order.
    DataBrowserPropertyID sortProperty = kDataBrowserItemNoProperty;
    DataBrowserCallbacks callbacks{};
    DataBrowserCustomCallbacks custom{};
};

// The browser behind a live data-browser control, else NULL.
Browser* browserOf(ControlRef c) {
    // dynamic_cast yields NULL when the extension belongs to another kind of control or is absent,
    // so a live push button answers NULL here just like a disposed control.
    return toolbox::liveControl(c) ? dynamic_cast<Browser*>(c->extension.get()) : nullptr;
}

// The status for a call on `c`: errInvalidControlRef for a disposed control,
// errDataBrowserNotConfigured for another kind.
OSStatus lookUp(ControlRef c, Browser** out) {
    *out = browserOf(c);
    if (*out != nullptr) {
        return noErr;
    }
    // Splits the NULL answer of browserOf into its two causes: a live control of another kind, or
    // a control that is no longer live.
    return toolbox::liveControl(c) ? OSStatus{errDataBrowserNotConfigured}
                                   : OSStatus{errInvalidControlRef};
}

// The same for a call that answers through `out`: paramErr when it is NULL.
OSStatus lookUp(ControlRef c, const void* out, Browser** b) {
    OSStatus err = lookUp(c, b);
    // The control is checked first, so a bad control with a NULL `out` still reports the control's
    // error rather than paramErr.
    return err == noErr && out == nullptr ? OSStatus{paramErr} : err;
}

// The same for a call on the items of `container`: the browser is flat, so only
// kDataBrowserNoItem names a container it has.
OSStatus lookUpContainer(ControlRef c, DataBrowserItemID container, Browser** b) {
    OSStatus err = lookUp(c, b);
    // Any container other than kDataBrowserNoItem is refused even on a valid browser, since items
    // are never nested.
    return err == noErr && container != kDataBrowserNoItem ? OSStatus{errDataBrowserItemNotFound}
                                                           : err;
}

bool has(const ItemList& items, DataBrowserItemID item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Linear search; returns the only match because checkColumn refuses duplicate property ids.
Column* columnOf(Browser& b, DataBrowserPropertyID property) {
    for (Column& col : b.columns) {
        if (col.desc.propertyID == property) {
            return &col;
        }
    }
    return nullptr;
}

// Rows in display order: as added, or stably sorted by the compare callback on the sort
// property (reversed when that column sorts decreasing).
ItemList displayOrder(ControlRef c, Browser& b) {
    // Works on a copy, so sorting never reorders `items`, which keeps the order of addition.
    ItemList rows = b.items;
    DataBrowserItemCompareUPP compare = b.callbacks.u.v1.itemCompareCallback;
    if (compare == nullptr) {
        return rows;
    }
    const Column* col = columnOf(b, b.sortProperty);
    const bool decreasing =
        col != nullptr && col->header.initialOrder == kDataBrowserOrderDecreasing;
    const DataBrowserPropertyID sort = b.sortProperty;
    std::stable_sort(rows.begin(), rows.end(), [&](DataBrowserItemID x, DataBrowserItemID y) {
        // The callback answers whether its first item comes before its second; swapping the
        // arguments reverses the order. Example: compare(1,2) true and decreasing set means the
        // lambda asks compare(2,1), so 2 sorts before 1. stable_sort keeps equal items in the
        // order they were added.
        return decreasing ? compare(c, y, x, sort) != 0 : compare(c, x, y, sort) != 0;
    });
    return rows;
}

void notify(ControlRef c, DataBrowserItemID item, DataBrowserItemNotification message) {
    // Looks the browser up again on each call because an earlier notification may have disposed of
    // it; once it is gone, later notifications are dropped.
    if (Browser* b = browserOf(c); b != nullptr && b->callbacks.u.v1.itemNotificationCallback) {
        b->callbacks.u.v1.itemNotificationCallback(c, item, message);
    }
}

void notifyEach(ControlRef c, const ItemList& items, DataBrowserItemNotification message) {
    for (DataBrowserItemID id : items) {
        notify(c, id, message);
    }
}

// Tells the callback, item by item in display order, what changed from `before` to the
// browser's selection now; a callback may change the browser meanwhile.
void notifySelectionChange(ControlRef c, const ItemList& order, const ItemSet& before) {
    Browser* b = browserOf(c);
    if (b == nullptr || b->selected == before) {
        return;
    }
    // Snapshot of the new selection, so a callback that changes the selection does not change
    // which notifications this pass sends.
    const ItemSet after = b->selected;
    // All deselections go out before any selection, each pass in display order, and one
    // kDataBrowserSelectionSetChanged follows. Example: before {1,2}, after {2,3}: Deselected 1,
    // Selected 3, then SetChanged.
    for (DataBrowserItemID id : order) {
        if (before.count(id) != 0 && after.count(id) == 0) {
            notify(c, id, kDataBrowserItemDeselected);
        }
    }
    for (DataBrowserItemID id : order) {
        if (before.count(id) == 0 && after.count(id) != 0) {
            notify(c, id, kDataBrowserItemSelected);
        }
    }
    notify(c, kDataBrowserNoItem, kDataBrowserSelectionSetChanged);
}

ItemSet nextSelection(const Browser& b, const ItemList& items, DataBrowserSetOption op) {
    // Assign starts from an empty set, so ids not named are dropped; Add, Remove and Toggle start
    // from the current selection.
    ItemSet next = op == kDataBrowserItemsAssign ? ItemSet{} : b.selected;
    for (DataBrowserItemID id : items) {
        // Ids that are not items of the browser are ignored, which keeps `selected` a subset of
        // `items`.
        if (!has(b.items, id)) {
            continue;
        }
        const bool on = next.count(id) != 0;
        // Remove always erases, Toggle erases what was on, and every other option inserts.
        // Example: selected {1,2}, items {2,3}, Toggle gives {1,3}; Add gives {1,2,3}; Remove
        // gives {1}.
        if (op == kDataBrowserItemsRemove || (op == kDataBrowserItemsToggle && on)) {
            next.erase(id);
        } else {
            next.insert(id);
        }
    }
    return next;
}

void select(ControlRef c, Browser& b, const ItemList& items, DataBrowserSetOption op) {
    const ItemSet before = b.selected;
    b.selected = nextSelection(b, items, op);
    // The display order is computed after the new selection is stored, so notifications follow the
    // row order the user sees.
    notifySelectionChange(c, displayOrder(c, b), before);
}

// The items a call names: `items`, or 1 to numItems when it is NULL.
ItemList itemsOf(ItemCount numItems, const DataBrowserItemID* items) {
    ItemList out;
    for (ItemCount i = 0; i < numItems; ++i) {
        // With a NULL list the ids are 1, 2, …, numItems, e.g. numItems 3 gives {1,2,3}; numItems
        // 0 gives an empty list either way.
        out.push_back(items != nullptr ? items[i] : static_cast<DataBrowserItemID>(i + 1));
    }
    return out;
}

DataBrowserItemState stateOf(const Browser& b, DataBrowserItemID item) {
    return b.selected.count(item) != 0 ? kDataBrowserItemIsSelected : kDataBrowserItemNoState;
}

// ---- Geometry ----

SInt16 columnLeft(const Browser& b, const Column* col, SInt16 left) {
    // Sums in 32 bits the widths of the columns before `col` and clamps only at the end. Example:
    // widths 100 and 80 before it and left 10 give 190.
    SInt32 x = left;
    for (const Column& other : b.columns) {
        if (&other == col) {
            break;
        }
        x += other.width;
    }
    // Only the upper end is clamped, since the column widths added here are unsigned.
    return static_cast<SInt16>(std::min<SInt32>(x, 32767));
}

Rect cellRect(ControlRef c, const Browser& b, const Column* col, size_t row) {
    // Row 0 begins just under the header, and each later row is one row height lower: row 2 starts
    // at bounds.top + kDataBrowserHeaderHeight + 2 * kDataBrowserRowHeight.
    const SInt32 top =
        c->bounds.top + kDataBrowserHeaderHeight + static_cast<SInt32>(row) * kDataBrowserRowHeight;
    const SInt16 left = columnLeft(b, col, c->bounds.left);
    // Many rows can push coordinates past the range of a QuickDraw coordinate, so each edge is
    // clamped into SInt16 instead of wrapping around.
    auto clamp = [](SInt32 v) { return static_cast<SInt16>(std::clamp<SInt32>(v, -32768, 32767)); };
    return Rect{clamp(top), left, clamp(top + kDataBrowserRowHeight), clamp(left + col->width)};
}

Rect headerRect(ControlRef c, const Browser& b, const Column* col) {
    const SInt16 left = columnLeft(b, col, c->bounds.left);
    return Rect{c->bounds.top, left, static_cast<SInt16>(c->bounds.top + kDataBrowserHeaderHeight),
                static_cast<SInt16>(std::min<SInt32>(left + col->width, 32767))};
}

// ---- Item data ----

OSStatus requestText(ControlRef c, Browser& b, DataBrowserItemID item,
                     DataBrowserPropertyID property, CFRef<CFStringRef>* out) {
    // Without an item-data callback no text can be asked for, so text cells draw empty.
    DataBrowserItemDataUPP get = b.callbacks.u.v1.itemDataCallback;
    if (get == nullptr) {
        return errDataBrowserPropertyNotSupported;
    }
    OpaqueDataBrowserItemDataRef data;
    data.item = item;
    data.property = property;
    // The final false asks the callback for the value rather than giving it one.
    OSStatus err = get(c, item, property, &data, false);
    *out = std::move(data.text);
    return err;
}

// ---- Drawing ----

void drawHeader(ControlRef c, const Browser& b, const Column& col) {
    const Rect r = headerRect(c, b, &col);
    SetThemePen(kThemeBrushBlack, 32, true);
    DrawThemeTextBox(col.title.get(), kThemeSmallSystemFont, kThemeStateActive, false, &r,
                     teFlushLeft, nullptr);
}

void drawTextCell(ControlRef c, Browser& b, DataBrowserItemID item, const Column& col,
                  const Rect& r) {
    // Selection highlight is painted first so the text is drawn on top; the inactive highlight
    // brush is used when the control is not active.
    if (b.selected.count(item) != 0) {
        SetThemePen(IsControlActive(c) ? kThemeBrushPrimaryHighlightColor
                                       : kThemeBrushSecondaryHighlightColor,
                    32, true);
        PaintRect(&r);
    }
    const DataBrowserPropertyID property = col.desc.propertyID;
    const SInt16 width = static_cast<SInt16>(col.width);
    CFRef<CFStringRef> text;
    // A failed request or a callback that set no text leaves the cell showing only its highlight.
    if (requestText(c, b, item, property, &text) != noErr || !text) {
        return;
    }
    CFRef<CFMutableStringRef> shown(CFStringCreateMutableCopy(nullptr, 0, text.get()));
    // The 4 pixels taken off the width match the 2-pixel inset applied to each side of the box
    // below, so the truncated text fits the inset box.
    TruncateThemeText(shown.get(), kThemeViewsFont, kThemeStateActive, width - 4, truncEnd,
                      nullptr);
    Rect box = r;
    InsetRect(&box, 2, 0);
    SetThemePen(kThemeBrushBlack, 32, true);
    DrawThemeTextBox(shown.get(), kThemeViewsFont, kThemeStateActive, false, &box, teFlushLeft,
                     nullptr);
}

void drawCell(ControlRef c, Browser& b, DataBrowserItemID item, const Column& col, const Rect& r) {
    // Text cells are drawn here; any other property type needs the custom draw callback, and with
    // none the cell stays blank.
    if (col.desc.propertyType == kDataBrowserTextType) {
        drawTextCell(c, b, item, col, r);
    } else if (DataBrowserDrawItemUPP draw = b.custom.u.v1.drawItemCallback) {
        draw(c, item, col.desc.propertyID, stateOf(b, item), &r, 32, true);
    }
}

// Draws the rows (all, or those in `only`) and, for a whole redraw, the headers, into the
// window's port. A callback may dispose of the browser: drawing then stops.
void drawRows(ControlRef c, const ItemSet* only, DataBrowserPropertyID property) {
    Browser* b = browserOf(c);
    // A free control (no owner window) or a hidden one draws nothing; this return comes before the
    // port swap, so no port needs restoring.
    if (b == nullptr || c->owner == nullptr || !IsControlVisible(c)) {
        return;
    }
    CGrafPtr old = nullptr;
    QDSwapPort(GetWindowPort(c->owner), &old);
    // Column ids are snapshotted so the loop can look each column up again after a callback
    // changes or removes columns; a vanished column is simply skipped.
    const std::vector<DataBrowserPropertyID> columns = [&] {
        std::vector<DataBrowserPropertyID> ids;
        for (const Column& col : b->columns) {
            if (property == kDataBrowserItemNoProperty || col.desc.propertyID == property) {
                ids.push_back(col.desc.propertyID);
            }
        }
        return ids;
    }();
    // Headers are drawn only on a whole redraw, for every column, whatever `property` names.
    if (only == nullptr) {
        for (const Column& col : b->columns) {
            drawHeader(c, *b, col);
        }
    }
    const ItemList rows = displayOrder(c, *b);
    for (size_t row = 0; row < rows.size(); ++row) {
        for (DataBrowserPropertyID id : columns) {
            // Looked up again before each cell because a data or draw callback may have disposed
            // of the browser or changed its columns.
            b = browserOf(c);
            const Column* col = b != nullptr ? columnOf(*b, id) : nullptr;
            if (col == nullptr) {
                continue;
            }
            const Rect r = cellRect(c, *b, col, row);
            // Once a cell would reach below the control's bottom edge the row is not drawn; later
            // rows lie lower still, so nothing further is drawn.
            if (r.bottom > c->bounds.bottom) {
                break;
            }
            if (only == nullptr || only->count(rows[row]) != 0) {
                drawCell(c, *b, rows[row], *col, r);
            }
        }
    }
    // Restores the port saved by QDSwapPort on every path that swapped it, including when the
    // browser vanished during the loop.
    SetPort(old);
}

OSStatus drawHandler(EventHandlerCallRef, EventRef event, void*) {
    ControlRef c = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof c, nullptr,
                      &c);
    // The handler sits on the control's own target, but a control whose browser is gone leaves the
    // event for other handlers.
    if (browserOf(c) == nullptr) {
        return eventNotHandledErr;
    }
    drawRows(c, nullptr, kDataBrowserItemNoProperty);
    return noErr;
}

// ---- Columns ----

OSStatus checkColumn(Browser& b, const DataBrowserListViewColumnDesc* desc) {
    const DataBrowserPropertyDesc& p = desc->propertyDesc;
    const bool knownType =
        p.propertyType == kDataBrowserTextType || p.propertyType == kDataBrowserCustomType;
    // Refused: property ids below the client range, an id another column already uses, types other
    // than text and custom, and header records of another version.
    if (p.propertyID < kDataBrowserFirstClientProperty || columnOf(b, p.propertyID) != nullptr ||
        !knownType || desc->headerBtnDesc.version != kDataBrowserListViewLatestHeaderDesc) {
        return paramErr;
    }
    return noErr;
}

Column columnFrom(const DataBrowserListViewColumnDesc* desc) {
    Column col;
    col.desc = desc->propertyDesc;
    col.header = desc->headerBtnDesc;
    // Raises maximumWidth to at least minimumWidth so the std::clamp in
    // SetDataBrowserTableViewNamedColumnWidth always has low <= high. Example: min 60, max 0
    // becomes max 60.
    col.header.maximumWidth = std::max(col.header.maximumWidth, col.header.minimumWidth);
    // The title is copied so the column owns it; a missing title becomes an empty string, so
    // drawHeader and GetDataBrowserListViewHeaderDesc always have a string.
    col.title =
        desc->headerBtnDesc.titleString != nullptr
            ? CFRef<CFStringRef>(CFStringCreateCopy(nullptr, desc->headerBtnDesc.titleString))
            : CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8));
    // The header's titleString points at the column's own copy and stays valid only as long as
    // `title` holds it.
    col.header.titleString = col.title.get();
    col.width = col.header.minimumWidth;
    return col;
}

// ---- Clicks ----

// Whether a click on a custom cell reaches its item: the hit test and the tracking agree.
bool customHit(ControlRef c, Browser& b, DataBrowserItemID item, const Column& col, const Rect& r,
               EventModifiers modifiers) {
    // The click is placed at the centre of the cell. Example: r = {10,0,30,100} gives centre v 20,
    // h 50 and the one-pixel mouse rect {20,50,21,51}.
    const Point centre{static_cast<SInt16>((r.top + r.bottom) / 2),
                       static_cast<SInt16>((r.left + r.right) / 2)};
    const Rect mouse{centre.v, centre.h, static_cast<SInt16>(centre.v + 1),
                     static_cast<SInt16>(centre.h + 1)};
    const DataBrowserPropertyID property = col.desc.propertyID;
    DataBrowserHitTestUPP hitTest = b.custom.u.v1.hitTestCallback;
    DataBrowserTrackingUPP tracking = b.custom.u.v1.trackingCallback;
    // A missing hit test counts as a hit; a hit test answering false stops the click before
    // tracking.
    if (hitTest != nullptr && !hitTest(c, item, property, &r, &mouse)) {
        return false;
    }
    // Tracking runs only if the browser survived the hit test, and the click reaches the item only
    // when tracking reports kDataBrowserContentHit; no tracking callback means a hit.
    return tracking == nullptr ||
           (browserOf(c) != nullptr &&
            tracking(c, item, property, &r, centre, modifiers) == kDataBrowserContentHit);
}

DataBrowserSetOption clickOption(const Browser& b, EventModifiers modifiers) {
    const DataBrowserSelectionFlags flags = b.selectionFlags;
    // Command toggles only when the selection flags allow it; otherwise it has no effect and the
    // shift and extend rules decide.
    if ((modifiers & cmdKey) != 0 && (flags & kDataBrowserCmdTogglesSelection) != 0) {
        return kDataBrowserItemsToggle;
    }
    const bool extend =
        (modifiers & shiftKey) != 0 || (flags & kDataBrowserAlwaysExtendSelection) != 0;
    // Extending by shift or the always-extend flag adds the item, unless the single-selection flag
    // is set; every other click replaces the selection with the item.
    return extend && (flags & kDataBrowserSelectOnlyOne) == 0 ? kDataBrowserItemsAdd
                                                              : kDataBrowserItemsAssign;
}

OSStatus locate(ControlRef c, Browser& b, DataBrowserItemID item, DataBrowserPropertyID property,
                const Column** col, Rect* r) {
    // Rows are found in display order, so the rectangle matches where the item is drawn after
    // sorting.
    const ItemList rows = displayOrder(c, b);
    auto row = std::find(rows.begin(), rows.end(), item);
    if (row == rows.end()) {
        return errDataBrowserItemNotFound;
    }
    *col = columnOf(b, property);
    if (*col == nullptr) {
        return errDataBrowserPropertyNotFound;
    }
    *r = cellRect(c, b, *col, static_cast<size_t>(row - rows.begin()));
    return noErr;
}

} // namespace

namespace toolbox {

void attachDataBrowser(ControlRef control) {
    // Replaces any earlier extension, so the browser state starts empty.
    control->extension = std::make_unique<Browser>();
    // Static because InstallEventHandler is handed a pointer to this spec; one spec serves every
    // browser.
    static const EventTypeSpec draw{kEventClassControl, kEventControlDraw};
    InstallEventHandler(GetControlEventTarget(control), drawHandler, 1, &draw, nullptr, nullptr);
}

} // namespace toolbox

// ---- Procedure pointers ----

DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr p) {
    // A UPP here is the procedure pointer itself, so each New function returns its argument and
    // each Dispose function below has nothing to free.
    return p;
}
DataBrowserItemCompareUPP NewDataBrowserItemCompareUPP(DataBrowserItemCompareProcPtr p) {
    return p;
}
DataBrowserItemNotificationUPP
NewDataBrowserItemNotificationUPP(DataBrowserItemNotificationProcPtr p) {
    return p;
}
DataBrowserDrawItemUPP NewDataBrowserDrawItemUPP(DataBrowserDrawItemProcPtr p) {
    return p;
}
DataBrowserHitTestUPP NewDataBrowserHitTestUPP(DataBrowserHitTestProcPtr p) {
    return p;
}
DataBrowserTrackingUPP NewDataBrowserTrackingUPP(DataBrowserTrackingProcPtr p) {
    return p;
}
void DisposeDataBrowserItemDataUPP(DataBrowserItemDataUPP) {}
void DisposeDataBrowserItemCompareUPP(DataBrowserItemCompareUPP) {}
void DisposeDataBrowserItemNotificationUPP(DataBrowserItemNotificationUPP) {}
void DisposeDataBrowserDrawItemUPP(DataBrowserDrawItemUPP) {}
void DisposeDataBrowserHitTestUPP(DataBrowserHitTestUPP) {}
void DisposeDataBrowserTrackingUPP(DataBrowserTrackingUPP) {}

OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks) {
    if (callbacks == nullptr) {
        return paramErr;
    }
    *callbacks = DataBrowserCallbacks{};
    callbacks->version = kDataBrowserLatestCallbacks;
    return noErr;
}

OSStatus InitDataBrowserCustomCallbacks(DataBrowserCustomCallbacks* callbacks) {
    if (callbacks == nullptr) {
        return paramErr;
    }
    *callbacks = DataBrowserCustomCallbacks{};
    // Same as above for the custom callbacks, with the version SetDataBrowserCustomCallbacks
    // checks.
    callbacks->version = kDataBrowserLatestCustomCallbacks;
    return noErr;
}

// ---- The browser ----

OSStatus CreateDataBrowserControl(WindowRef window, const Rect* boundsRect,
                                  DataBrowserViewStyle style, ControlRef* outControl) {
    if (outControl == nullptr) {
        return paramErr;
    }
    *outControl = nullptr;
    if (boundsRect == nullptr || style != kDataBrowserListView) {
        return paramErr;
    }
    // A NULL window is allowed and gives a free control; only a window that is not live is
    // refused.
    if (window != nullptr && !toolbox::liveWindow(window)) {
        return errInvalidWindowRef;
    }
    ControlRef c = toolbox::newControl(window, boundsRect, kControlKindDataBrowser);
    toolbox::attachDataBrowser(c);
    *outControl = c;
    return noErr;
}

OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, &b); err != noErr) {
        return err;
    }
    // The whole record is copied, so the caller's struct may be freed or reused afterwards;
    // records not prepared by InitDataBrowserCallbacks fail the version check.
    if (callbacks == nullptr || callbacks->version != kDataBrowserLatestCallbacks) {
        return paramErr;
    }
    b->callbacks = *callbacks;
    return noErr;
}

OSStatus SetDataBrowserCustomCallbacks(ControlRef browser,
                                       const DataBrowserCustomCallbacks* callbacks) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, &b); err != noErr) {
        return err;
    }
    if (callbacks == nullptr || callbacks->version != kDataBrowserLatestCustomCallbacks) {
        return paramErr;
    }
    b->custom = *callbacks;
    return noErr;
}

OSStatus SetDataBrowserSelectionFlags(ControlRef browser,
                                      DataBrowserSelectionFlags selectionFlags) {
    Browser* b = nullptr;
    OSStatus err = lookUp(browser, &b);
    if (err == noErr) {
        // Stored as given; clickOption reads the flags on the next click.
        b->selectionFlags = selectionFlags;
    }
    return err;
}

OSStatus GetDataBrowserSelectionFlags(ControlRef browser,
                                      DataBrowserSelectionFlags* selectionFlags) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, selectionFlags, &b); err != noErr) {
        return err;
    }
    *selectionFlags = b->selectionFlags;
    return noErr;
}

// ---- Columns ----

OSStatus AddDataBrowserListViewColumn(ControlRef browser, DataBrowserListViewColumnDesc* columnDesc,
                                      DataBrowserTableViewColumnIndex position) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, columnDesc, &b); err != noErr) {
        return err;
    }
    if (OSStatus err = checkColumn(*b, columnDesc); err != noErr) {
        return err;
    }
    // Positions past the end append; with 2 columns, position 5 inserts at index 2.
    const size_t at = std::min<size_t>(position, b->columns.size());
    b->columns.insert(b->columns.begin() + static_cast<std::ptrdiff_t>(at), columnFrom(columnDesc));
    return noErr;
}

OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser, DataBrowserPropertyID column) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, &b); err != noErr) {
        return err;
    }
    // The sort property and the selection are left unchanged when their column goes.
    auto it = std::find_if(b->columns.begin(), b->columns.end(),
                           [&](const Column& col) { return col.desc.propertyID == column; });
    if (it == b->columns.end()) {
        return errDataBrowserPropertyNotFound;
    }
    b->columns.erase(it);
    return noErr;
}

OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* numColumns) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, numColumns, &b); err != noErr) {
        return err;
    }
    *numColumns = static_cast<UInt32>(b->columns.size());
    return noErr;
}

OSStatus GetDataBrowserTableViewColumnProperty(ControlRef browser,
                                               DataBrowserTableViewColumnIndex index,
                                               DataBrowserPropertyID* property) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, property, &b); err != noErr) {
        return err;
    }
    // Index counts from 0 in column order, as shown left to right.
    if (index >= b->columns.size()) {
        return errDataBrowserPropertyNotFound;
    }
    *property = b->columns[index].desc.propertyID;
    return noErr;
}

namespace {

// The column of a browser for the calls that name one.
OSStatus columnFor(ControlRef browser, DataBrowserPropertyID property, const void* out,
                   Column** col) {
    Browser* b = nullptr;
    // Lookup errors come before the output pointer check, and a missing column after both.
    if (OSStatus err = lookUp(browser, out, &b); err != noErr) {
        return err;
    }
    *col = columnOf(*b, property);
    return *col != nullptr ? OSStatus{noErr} : OSStatus{errDataBrowserPropertyNotFound};
}

} // namespace

OSStatus GetDataBrowserPropertyFlags(ControlRef browser, DataBrowserPropertyID property,
                                     DataBrowserPropertyFlags* flags) {
    Column* col = nullptr;
    OSStatus err = columnFor(browser, property, flags, &col);
    if (err == noErr) {
        *flags = col->desc.propertyFlags;
    }
    return err;
}

OSStatus GetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserPropertyID column,
                                          DataBrowserListViewHeaderDesc* desc) {
    Column* col = nullptr;
    OSStatus err = columnFor(browser, column, desc, &col);
    if (err == noErr) {
        *desc = col->header;
        // The record's title is a fresh copy the caller must release, not the column's own string
        // that col->header points at.
        desc->titleString = CFStringCreateCopy(nullptr, col->title.get());
    }
    return err;
}

OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserPropertyID column,
                                                 UInt16 width) {
    Column* col = nullptr;
    // `&width` only satisfies the non-NULL check of columnFor; nothing is written through it.
    OSStatus err = columnFor(browser, column, &width, &col);
    if (err == noErr) {
        // Example: minimum 40, maximum 200 and a request of 300 give 200; a request of 10 gives
        // 40.
        col->width = std::clamp(width, col->header.minimumWidth, col->header.maximumWidth);
    }
    return err;
}

OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserPropertyID column,
                                                 UInt16* width) {
    Column* col = nullptr;
    OSStatus err = columnFor(browser, column, width, &col);
    if (err == noErr) {
        *width = col->width;
    }
    return err;
}

OSStatus SetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID property) {
    Browser* b = nullptr;
    OSStatus err = lookUp(browser, &b);
    if (err == noErr) {
        // Any id is accepted, including one no column has; displayOrder then compares by it in
        // increasing order.
        b->sortProperty = property;
    }
    return err;
}

OSStatus GetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID* property) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, property, &b); err != noErr) {
        return err;
    }
    *property = b->sortProperty;
    return noErr;
}

// ---- Items ----

OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount numItems,
                             const DataBrowserItemID* items, DataBrowserPropertyID) {
    Browser* b = nullptr;
    if (OSStatus err = lookUpContainer(browser, container, &b); err != noErr) {
        return err;
    }
    OSStatus result = noErr;
    ItemList added;
    for (DataBrowserItemID id : itemsOf(numItems, items)) {
        // kDataBrowserNoItem and ids already present, including one repeated earlier in the same
        // call, are refused one by one while the rest are added; the result is
        // errDataBrowserItemNotAdded if any was refused.
        if (id == kDataBrowserNoItem || has(b->items, id)) {
            result = errDataBrowserItemNotAdded;
            continue;
        }
        b->items.push_back(id);
        added.push_back(id);
    }
    // Notifications go out only after every id is added, in the order added, so a callback sees
    // the whole batch.
    notifyEach(browser, added, kDataBrowserItemAdded);
    return result;
}

OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID) {
    Browser* b = nullptr;
    if (OSStatus err = lookUpContainer(browser, container, &b); err != noErr) {
        return err;
    }
    const ItemSet before = b->selected;
    OSStatus result = noErr;
    ItemList removed;
    // numItems 0 names every item. The conditional yields a copy of b->items, so erasing from the
    // list inside the loop does not disturb this iteration.
    for (DataBrowserItemID id : numItems == 0 ? b->items : itemsOf(numItems, items)) {
        if (!has(b->items, id)) {
            result = errDataBrowserItemNotFound;
            continue;
        }
        b->items.erase(std::find(b->items.begin(), b->items.end(), id));
        b->selected.erase(id);
        removed.push_back(id);
    }
    // Removed items that were selected get no Deselected notification; only a single SetChanged
    // follows, and only if the browser survived the callbacks and its selection differs.
    notifyEach(browser, removed, kDataBrowserItemRemoved);
    if (Browser* now = browserOf(browser); now != nullptr && now->selected != before) {
        notify(browser, kDataBrowserNoItem, kDataBrowserSelectionSetChanged);
    }
    return result;
}

OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID,
                                DataBrowserPropertyID propertyID) {
    Browser* b = nullptr;
    if (OSStatus err = lookUpContainer(browser, container, &b); err != noErr) {
        return err;
    }
    const ItemList named = itemsOf(numItems, items);
    // kDataBrowserItemNoProperty as propertyID redraws every column of the named rows; headers are
    // not redrawn.
    const ItemSet only(named.begin(), named.end());
    drawRows(browser, &only, propertyID);
    return noErr;
}

OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean,
                                 DataBrowserItemState state, ItemCount* numItems) {
    Browser* b = nullptr;
    if (numItems == nullptr) {
        return paramErr;
    }
    *numItems = 0;
    if (OSStatus err = lookUpContainer(browser, container, &b); err != noErr) {
        return err;
    }
    for (DataBrowserItemID id : b->items) {
        // A specific state counts an item only when it has all its bits:
        // kDataBrowserItemIsSelected counts the selected items.
        if (state == kDataBrowserItemAnyState || (stateOf(*b, id) & state) == state) {
            ++*numItems;
        }
    }
    return noErr;
}

OSStatus _GetDataBrowserItemAtRow(ControlRef browser, ItemCount index, DataBrowserItemID* item) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, item, &b); err != noErr) {
        return err;
    }
    const ItemList rows = displayOrder(browser, *b);
    // Index counts from 0 in display order, so the answer follows the current sort.
    if (index >= rows.size()) {
        return errDataBrowserItemNotFound;
    }
    *item = rows[index];
    return noErr;
}

// ---- Selection ----

OSStatus SetDataBrowserSelectedItems(ControlRef browser, ItemCount numItems,
                                     const DataBrowserItemID* items,
                                     DataBrowserSetOption operation) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, &b); err != noErr) {
        return err;
    }
    // items may be NULL only for an empty list; options past kDataBrowserItemsRemove are refused.
    if ((numItems > 0 && items == nullptr) || operation > kDataBrowserItemsRemove) {
        return paramErr;
    }
    select(browser, *b, ItemList(items, items + numItems), operation);
    return noErr;
}

Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item) {
    Browser* b = browserOf(browser);
    return b != nullptr && b->selected.count(item) != 0;
}

OSStatus GetDataBrowserItemState(ControlRef browser, DataBrowserItemID item,
                                 DataBrowserItemState* state) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, state, &b); err != noErr) {
        return err;
    }
    if (!has(b->items, item)) {
        return errDataBrowserItemNotFound;
    }
    *state = stateOf(*b, item);
    return noErr;
}

OSStatus GetDataBrowserSelectionAnchor(ControlRef browser, DataBrowserItemID* first,
                                       DataBrowserItemID* last) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, &b); err != noErr) {
        return err;
    }
    if (first == nullptr || last == nullptr) {
        return paramErr;
    }
    *first = *last = kDataBrowserNoItem;
    // First and last are the first and last selected rows in display order; both stay
    // kDataBrowserNoItem when nothing is selected.
    for (DataBrowserItemID id : displayOrder(browser, *b)) {
        if (b->selected.count(id) != 0) {
            *last = id;
            if (*first == kDataBrowserNoItem) {
                *first = id;
            }
        }
    }
    return noErr;
}

// ---- Item data ----

OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef theData) {
    if (itemData == nullptr || theData == nullptr) {
        return paramErr;
    }
    // Stores a copy, so the caller keeps ownership of theData; a second call replaces the first
    // text.
    itemData->text.reset(CFStringCreateCopy(nullptr, theData));
    return noErr;
}

OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef* theData) {
    if (itemData == nullptr || theData == nullptr) {
        return paramErr;
    }
    *theData = nullptr;
    if (!itemData->text) {
        return errDataBrowserInvalidPropertyData;
    }
    *theData = CFStringCreateCopy(nullptr, itemData->text.get());
    return noErr;
}

OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef itemData,
                                        DataBrowserPropertyID* theData) {
    if (itemData == nullptr || theData == nullptr) {
        return paramErr;
    }
    *theData = itemData->property;
    return noErr;
}

// ---- Hosts and tests ----

OSStatus _CopyDataBrowserItemText(ControlRef browser, DataBrowserItemID item,
                                  DataBrowserPropertyID property, CFStringRef* outText) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, outText, &b); err != noErr) {
        return err;
    }
    CFRef<CFStringRef> text;
    OSStatus err = requestText(browser, *b, item, property, &text);
    *outText = text.release();
    return err;
}

OSStatus _GetDataBrowserCellRect(ControlRef browser, DataBrowserItemID item,
                                 DataBrowserPropertyID property, Rect* outRect) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, outRect, &b); err != noErr) {
        return err;
    }
    const Column* col = nullptr;
    return locate(browser, *b, item, property, &col, outRect);
}

OSStatus _ClickDataBrowserItem(ControlRef browser, DataBrowserItemID item,
                               DataBrowserPropertyID property, UInt32 clickCount,
                               EventModifiers modifiers) {
    Browser* b = nullptr;
    if (OSStatus err = lookUp(browser, &b); err != noErr) {
        return err;
    }
    const Column* col = nullptr;
    Rect r{};
    if (OSStatus err = locate(browser, *b, item, property, &col, &r); err != noErr) {
        return err;
    }
    // A click on a control the user cannot use is accepted but does nothing; the item and property
    // are still checked first so bad ones report an error.
    if (!toolbox::usableControl(browser)) {
        return noErr;
    }
    if (col->desc.propertyType == kDataBrowserCustomType &&
        !customHit(browser, *b, item, *col, r, modifiers)) {
        return noErr;
    }
    // The hit test and tracking callbacks may have disposed of the browser, so it is looked up
    // again before selecting.
    if ((b = browserOf(browser)) == nullptr) {
        return noErr;
    }
    select(browser, *b, ItemList{item}, clickOption(*b, modifiers));
    // The double-click notice follows the selection notifications and is sent only if the browser
    // and the item survived them.
    if (clickCount >= 2 && (b = browserOf(browser)) != nullptr && has(b->items, item)) {
        notify(browser, item, kDataBrowserItemDoubleClicked);
    }
    return noErr;
}
