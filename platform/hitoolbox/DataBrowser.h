// The data browser on the headless toolkit: a list view of rows (item ids chosen by the caller)
// and columns (property ids, 1024 and above), whose contents come from the caller's callbacks.
//
// Rows are shown in the order they were added, or, with a compare callback, sorted by it
// (stably) on the sort property. A row's cells lie under the column headers: the header is
// kDataBrowserHeaderHeight pixels high at the browser's top, rows are kDataBrowserRowHeight pixels
// each below it, columns from the browser's left edge in column order, each as wide as its width
// (a new column takes its minimum width). Rows that do not fit the browser's height are not drawn
// (there is no scrolling).
//
// Drawing (Draw1Control, DrawControls, UpdateDataBrowserItems) goes into the window's port: each
// column's title in the small system font in its header cell, then every row's cells: a custom
// column ('????') is drawn by the custom draw callback with the port current; a text column
// paints a selected row with the primary highlight brush (the secondary one when the browser is
// inactive, IsControlActive) and draws the text the item-data callback gives, in the views font,
// truncated to the cell's width less 2 pixels each side.
//
// Selection: SetDataBrowserSelectedItems does what it is told; the user (_ClickDataBrowserItem)
// selects as the selection flags say. Notifications go to the notification callback: an item
// added, removed, selected, deselected, double-clicked, and the selection set changed after any
// change of the selection. Main thread only, as on the Mac.
#pragma once

#include "platform/hitoolbox/CarbonBase.h"
#include "platform/hitoolbox/CarbonEvents.h"
#include "platform/hitoolbox/Controls.h"

CARBON_EXTERN_C_BEGIN

typedef UInt32 DataBrowserItemID;
typedef UInt32 DataBrowserPropertyID;
typedef OSType DataBrowserPropertyType;
typedef UInt32 DataBrowserPropertyFlags;
typedef UInt32 DataBrowserItemState;
typedef UInt32 DataBrowserItemNotification;
typedef UInt32 DataBrowserSelectionFlags;
typedef UInt32 DataBrowserSetOption;
typedef UInt16 DataBrowserSortOrder;
typedef UInt32 DataBrowserTableViewColumnIndex;
typedef OSType DataBrowserViewStyle;
typedef SInt16 DataBrowserTrackingResult;
// The item, property and value of one item-data request.
typedef struct OpaqueDataBrowserItemDataRef* DataBrowserItemDataRef;

enum : OSType {
    kControlKindDataBrowser = 0x64617462, // 'datb'
};

enum : DataBrowserViewStyle {
    kDataBrowserListView = 0x6C737476, // 'lstv'
};

enum : DataBrowserItemID {
    kDataBrowserNoItem = 0,
};

enum : DataBrowserPropertyID {
    kDataBrowserItemNoProperty = 0,
    kDataBrowserFirstClientProperty = 1024, // the first id a column may have
};

enum : DataBrowserPropertyType {
    kDataBrowserTextType = 0x74657874,   // 'text': the browser draws the item-data text
    kDataBrowserCustomType = 0x3F3F3F3F, // '????': the custom draw callback draws
};

enum : DataBrowserPropertyFlags {
    kDataBrowserDefaultPropertyFlags = 0,
    kDataBrowserListViewMovableColumn = 1U << 17,
    kDataBrowserListViewSortableColumn = 1U << 18,
};

enum : DataBrowserItemState {
    kDataBrowserItemNoState = 0,
    kDataBrowserItemIsSelected = 1U << 0,
    kDataBrowserItemAnyState = 0xFFFFFFFFU, // GetDataBrowserItemCount: every item
};

enum : DataBrowserItemNotification {
    kDataBrowserItemAdded = 1,
    kDataBrowserItemRemoved = 2,
    kDataBrowserItemSelected = 5,
    kDataBrowserItemDeselected = 6,
    kDataBrowserItemDoubleClicked = 7,
    kDataBrowserSelectionSetChanged = 12,
};

enum : DataBrowserSelectionFlags {
    kDataBrowserDragSelect = 1U << 0,          // recorded; dragging is not played
    kDataBrowserSelectOnlyOne = 1U << 1,       // a click selects one item only
    kDataBrowserResetSelection = 1U << 2,      // recorded; there is no empty-space click
    kDataBrowserCmdTogglesSelection = 1U << 3, // a command-click toggles its item
    kDataBrowserNoDisjointSelection = 1U << 4, // recorded
    kDataBrowserAlwaysExtendSelection = 1U << 5,
};

enum : DataBrowserSetOption {
    kDataBrowserItemsAdd = 0,
    kDataBrowserItemsAssign = 1,
    kDataBrowserItemsToggle = 2,
    kDataBrowserItemsRemove = 3,
};

enum : DataBrowserSortOrder {
    kDataBrowserOrderUndefined = 0,
    kDataBrowserOrderIncreasing = 1,
    kDataBrowserOrderDecreasing = 2,
};

enum : DataBrowserTrackingResult {
    kDataBrowserContentHit = 1,
    kDataBrowserNothingHit = 0,
    kDataBrowserStopTracking = -1,
};

enum : DataBrowserTableViewColumnIndex {
    kDataBrowserListViewAppendColumn = 0xFFFFFFFFU,
};

// Geometry of the list view.
enum : SInt16 {
    kDataBrowserHeaderHeight = 17,
    kDataBrowserRowHeight = 18,
};

enum : OSStatus {
    errDataBrowserNotConfigured = -4970, // the control is not a data browser
    errDataBrowserItemNotFound = -4971,
    errDataBrowserItemNotAdded = -4975,
    errDataBrowserPropertyNotFound = -4976,
    errDataBrowserInvalidPropertyData = -4978,
    errDataBrowserPropertyNotSupported = -4979,
};

typedef struct DataBrowserPropertyDesc {
    DataBrowserPropertyID propertyID;
    DataBrowserPropertyType propertyType;
    DataBrowserPropertyFlags propertyFlags;
} DataBrowserPropertyDesc;

enum : UInt32 { kDataBrowserListViewLatestHeaderDesc = 0 };

typedef struct DataBrowserListViewHeaderDesc {
    UInt32 version; // kDataBrowserListViewLatestHeaderDesc
    UInt16 minimumWidth;
    UInt16 maximumWidth;
    SInt16 titleOffset;
    CFStringRef
        titleString; // copied by the browser; GetDataBrowserListViewHeaderDesc gives a new one
    DataBrowserSortOrder initialOrder;
    ControlFontStyleRec btnFontStyle;
} DataBrowserListViewHeaderDesc;

typedef struct DataBrowserListViewColumnDesc {
    DataBrowserPropertyDesc propertyDesc;
    DataBrowserListViewHeaderDesc headerBtnDesc;
} DataBrowserListViewColumnDesc;

// ---- Callbacks ----

// Asked for the value of a cell (setValue false: put it into itemData) or to take one (true).
typedef OSStatus (*DataBrowserItemDataProcPtr)(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserPropertyID property,
                                               DataBrowserItemDataRef itemData, Boolean setValue);
// Whether itemOne goes before itemTwo when sorted on sortProperty.
typedef Boolean (*DataBrowserItemCompareProcPtr)(ControlRef browser, DataBrowserItemID itemOne,
                                                 DataBrowserItemID itemTwo,
                                                 DataBrowserPropertyID sortProperty);
typedef void (*DataBrowserItemNotificationProcPtr)(ControlRef browser, DataBrowserItemID item,
                                                   DataBrowserItemNotification message);
// Draws a custom cell into the current port.
typedef void (*DataBrowserDrawItemProcPtr)(ControlRef browser, DataBrowserItemID item,
                                           DataBrowserPropertyID property,
                                           DataBrowserItemState itemState, const Rect* theRect,
                                           SInt16 gdDepth, Boolean colorDevice);
// Whether a click at mouseRect inside the custom cell theRect touches the item.
typedef Boolean (*DataBrowserHitTestProcPtr)(ControlRef browser, DataBrowserItemID itemID,
                                             DataBrowserPropertyID property, const Rect* theRect,
                                             const Rect* mouseRect);
// Tracks a click in a custom cell: kDataBrowserContentHit selects the item,
// kDataBrowserNothingHit leaves the selection, kDataBrowserStopTracking ends the click.
typedef DataBrowserTrackingResult (*DataBrowserTrackingProcPtr)(ControlRef browser,
                                                                DataBrowserItemID itemID,
                                                                DataBrowserPropertyID property,
                                                                const Rect* theRect, Point startPt,
                                                                EventModifiers modifiers);

typedef DataBrowserItemDataProcPtr DataBrowserItemDataUPP;
typedef DataBrowserItemCompareProcPtr DataBrowserItemCompareUPP;
typedef DataBrowserItemNotificationProcPtr DataBrowserItemNotificationUPP;
typedef DataBrowserDrawItemProcPtr DataBrowserDrawItemUPP;
typedef DataBrowserHitTestProcPtr DataBrowserHitTestUPP;
typedef DataBrowserTrackingProcPtr DataBrowserTrackingUPP;

CARBON_EXPORT DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr p);
CARBON_EXPORT DataBrowserItemCompareUPP
NewDataBrowserItemCompareUPP(DataBrowserItemCompareProcPtr p);
CARBON_EXPORT DataBrowserItemNotificationUPP
NewDataBrowserItemNotificationUPP(DataBrowserItemNotificationProcPtr p);
CARBON_EXPORT DataBrowserDrawItemUPP NewDataBrowserDrawItemUPP(DataBrowserDrawItemProcPtr p);
CARBON_EXPORT DataBrowserHitTestUPP NewDataBrowserHitTestUPP(DataBrowserHitTestProcPtr p);
CARBON_EXPORT DataBrowserTrackingUPP NewDataBrowserTrackingUPP(DataBrowserTrackingProcPtr p);
CARBON_EXPORT void DisposeDataBrowserItemDataUPP(DataBrowserItemDataUPP u);
CARBON_EXPORT void DisposeDataBrowserItemCompareUPP(DataBrowserItemCompareUPP u);
CARBON_EXPORT void DisposeDataBrowserItemNotificationUPP(DataBrowserItemNotificationUPP u);
CARBON_EXPORT void DisposeDataBrowserDrawItemUPP(DataBrowserDrawItemUPP u);
CARBON_EXPORT void DisposeDataBrowserHitTestUPP(DataBrowserHitTestUPP u);
CARBON_EXPORT void DisposeDataBrowserTrackingUPP(DataBrowserTrackingUPP u);

enum : UInt32 {
    kDataBrowserLatestCallbacks = 0,
    kDataBrowserLatestCustomCallbacks = 0,
};

// NULL members are not called.
typedef struct DataBrowserCallbacks {
    UInt32 version; // kDataBrowserLatestCallbacks
    union {
        struct {
            DataBrowserItemDataUPP itemDataCallback;
            DataBrowserItemCompareUPP itemCompareCallback;
            DataBrowserItemNotificationUPP itemNotificationCallback;
        } v1;
    } u;
} DataBrowserCallbacks;

typedef struct DataBrowserCustomCallbacks {
    UInt32 version; // kDataBrowserLatestCustomCallbacks
    union {
        struct {
            DataBrowserDrawItemUPP drawItemCallback;
            DataBrowserHitTestUPP hitTestCallback;
            DataBrowserTrackingUPP trackingCallback;
        } v1;
    } u;
} DataBrowserCustomCallbacks;

// Empty callback records of the latest version.
CARBON_EXPORT OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks);
CARBON_EXPORT OSStatus InitDataBrowserCustomCallbacks(DataBrowserCustomCallbacks* callbacks);

// ---- The browser ----

// Calls on a control that is not a data browser give errDataBrowserNotConfigured; on a
// disposed one errInvalidControlRef.
CARBON_EXPORT OSStatus CreateDataBrowserControl(WindowRef window, const Rect* boundsRect,
                                                DataBrowserViewStyle style, ControlRef* outControl);
CARBON_EXPORT OSStatus SetDataBrowserCallbacks(ControlRef browser,
                                               const DataBrowserCallbacks* callbacks);
CARBON_EXPORT OSStatus SetDataBrowserCustomCallbacks(ControlRef browser,
                                                     const DataBrowserCustomCallbacks* callbacks);
CARBON_EXPORT OSStatus SetDataBrowserSelectionFlags(ControlRef browser,
                                                    DataBrowserSelectionFlags selectionFlags);
CARBON_EXPORT OSStatus GetDataBrowserSelectionFlags(ControlRef browser,
                                                    DataBrowserSelectionFlags* selectionFlags);

// Columns. A property id below kDataBrowserFirstClientProperty, one the browser has already, a
// type other than text or custom, or a header version other than the latest gives paramErr; a
// position past the end appends.
CARBON_EXPORT OSStatus AddDataBrowserListViewColumn(ControlRef browser,
                                                    DataBrowserListViewColumnDesc* columnDesc,
                                                    DataBrowserTableViewColumnIndex position);
CARBON_EXPORT OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser,
                                                        DataBrowserPropertyID column);
CARBON_EXPORT OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* numColumns);
// index from 0, in display order.
CARBON_EXPORT OSStatus GetDataBrowserTableViewColumnProperty(ControlRef browser,
                                                             DataBrowserTableViewColumnIndex index,
                                                             DataBrowserPropertyID* property);
CARBON_EXPORT OSStatus GetDataBrowserPropertyFlags(ControlRef browser,
                                                   DataBrowserPropertyID property,
                                                   DataBrowserPropertyFlags* flags);
CARBON_EXPORT OSStatus GetDataBrowserListViewHeaderDesc(ControlRef browser,
                                                        DataBrowserPropertyID column,
                                                        DataBrowserListViewHeaderDesc* desc);
// The width is kept within the column's minimum and maximum.
CARBON_EXPORT OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser,
                                                               DataBrowserPropertyID column,
                                                               UInt16 width);
CARBON_EXPORT OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser,
                                                               DataBrowserPropertyID column,
                                                               UInt16* width);
CARBON_EXPORT OSStatus SetDataBrowserSortProperty(ControlRef browser,
                                                  DataBrowserPropertyID property);
CARBON_EXPORT OSStatus GetDataBrowserSortProperty(ControlRef browser,
                                                  DataBrowserPropertyID* property);

// Items. The browser is flat: container must be kDataBrowserNoItem. With items NULL, the items
// 1 to numItems. Adding an item the browser has, or kDataBrowserNoItem, adds nothing for it and
// gives errDataBrowserItemNotAdded (the others are added). Removing with numItems 0 removes every
// item; an item the browser does not have gives errDataBrowserItemNotFound (the others are
// removed). preSortProperty is not used.
CARBON_EXPORT OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container,
                                           ItemCount numItems, const DataBrowserItemID* items,
                                           DataBrowserPropertyID preSortProperty);
CARBON_EXPORT OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container,
                                              ItemCount numItems, const DataBrowserItemID* items,
                                              DataBrowserPropertyID preSortProperty);
// Redraws the items' cells of `propertyID` (kDataBrowserItemNoProperty: all columns) into the
// window's port, when the browser is visible in a window.
CARBON_EXPORT OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container,
                                              ItemCount numItems, const DataBrowserItemID* items,
                                              DataBrowserPropertyID preSortProperty,
                                              DataBrowserPropertyID propertyID);
// The number of items in `state` (kDataBrowserItemAnyState: all).
CARBON_EXPORT OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container,
                                               Boolean recurse, DataBrowserItemState state,
                                               ItemCount* numItems);
// The item at row `index` (from 0) in display order; errDataBrowserItemNotFound past the end.
CARBON_EXPORT OSStatus _GetDataBrowserItemAtRow(ControlRef browser, ItemCount index,
                                                DataBrowserItemID* item);

// Selection.
CARBON_EXPORT OSStatus SetDataBrowserSelectedItems(ControlRef browser, ItemCount numItems,
                                                   const DataBrowserItemID* items,
                                                   DataBrowserSetOption operation);
CARBON_EXPORT Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item);
CARBON_EXPORT OSStatus GetDataBrowserItemState(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserItemState* state);
// The first and last selected items in display order; both kDataBrowserNoItem when none is.
CARBON_EXPORT OSStatus GetDataBrowserSelectionAnchor(ControlRef browser, DataBrowserItemID* first,
                                                     DataBrowserItemID* last);

// ---- Item data ----

CARBON_EXPORT OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData,
                                                  CFStringRef theData);
// The text given to the request (a new string for the caller); errDataBrowserInvalidPropertyData
// when none was.
CARBON_EXPORT OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData,
                                                  CFStringRef* theData);
CARBON_EXPORT OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef itemData,
                                                      DataBrowserPropertyID* theData);

// ---- Hosts and tests ----

// Asks the item-data callback for the text of a cell: the callback's status; *outText is the
// text it gave (new for the caller) or NULL.
CARBON_EXPORT OSStatus _CopyDataBrowserItemText(ControlRef browser, DataBrowserItemID item,
                                                DataBrowserPropertyID property,
                                                CFStringRef* outText);
// The rectangle of a cell in window coordinates; errDataBrowserItemNotFound or
// errDataBrowserPropertyNotFound for an item or column the browser does not have.
CARBON_EXPORT OSStatus _GetDataBrowserCellRect(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserPropertyID property, Rect* outRect);
// Clicks a cell as the user would (clickCount 2: a double click), with the modifier keys
// (cmdKey, shiftKey). Nothing happens while the browser cannot be used (disabled or hidden).
// A custom cell asks the hit-test callback, then the tracking callback (a refused hit or
// kDataBrowserNothingHit leaves the selection as it is; kDataBrowserStopTracking ends the click
// there). The item is then selected as the selection flags say: command with
// kDataBrowserCmdTogglesSelection toggles it; shift (or kDataBrowserAlwaysExtendSelection)
// without kDataBrowserSelectOnlyOne adds it; otherwise it becomes the only selected item. A
// double click then notifies kDataBrowserItemDoubleClicked. errDataBrowserItemNotFound or
// errDataBrowserPropertyNotFound as for _GetDataBrowserCellRect.
CARBON_EXPORT OSStatus _ClickDataBrowserItem(ControlRef browser, DataBrowserItemID item,
                                             DataBrowserPropertyID property, UInt32 clickCount,
                                             EventModifiers modifiers);

CARBON_EXTERN_C_END
