/* The PPD library's flat query interface, for callers that cannot use its classes (C, other
 * languages, plug-in hosts). Exported by the shared library libVYRPPD.
 *
 * Every function forwards to one member operation of a model class. The first argument is the
 * object; the others are the member's, in its order, references becoming pointers.
 *
 * Null arguments: a null object never reaches the member. Functions returning a count, a value,
 * a pointer or a bool then return 0, null or false; the emptiness tests (GetEmpty, GetNoPopups,
 * GetNoBooleanControls, GetNoRangeControls, GetNoJobNotes, IsShortcutsListEmpty,
 * IsGrouPointerListEmpty, IsPropertyListEmpty, ErrorListIsEmpty) and IsOrphan return true;
 * functions without result do nothing. A null pointer given for a value the member takes by
 * reference gives the same empty answer (and sets nothing).
 *
 * Returned texts and objects belong to the model: the caller frees none of them. The walks
 * (First.../Next...) keep their position in the object: one walk per object at a time.
 *
 * The model's classes derive from one another (a roll-down and a scroll pane are groups, every
 * group, control and property page is an element); in C, pass such an object to a function of
 * its base by casting the pointer. IsRollDown, IsScrollPane and IsPropertyPage tell which class
 * an element is before casting it down.
 *
 * Where a member's signature differs from the original flat interface, the flat function
 * follows the member:
 *  - GetPostScript, BooleanPostScript, PopupPostScript, RangePostScript and GetKeywordPSData take
 *    the buffer's capacity after the buffer. A null buffer returns the block's exact size; a
 *    buffer of at least that size receives exactly that many bytes, without terminator; a
 *    smaller one is left untouched and -1 is returned.
 *  - Values that were the platform's `long` are 32-bit: int32_t (values) and uint32_t (counts).
 *
 * The functions after "Reaching a model" are this library's own additions: the original
 * interface had no way to open a model from C.
 */
#ifndef VYR_PPDX_FLAT_H
#define VYR_PPDX_FLAT_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VYRPPD VYRPPD;
typedef struct PPDXElement PPDXElement;
typedef struct PPDXControl PPDXControl;
typedef struct PPDXBooleanControl PPDXBooleanControl;
typedef struct PPDXPopupControl PPDXPopupControl;
typedef struct PPDXRangeControl PPDXRangeControl;
typedef struct PPDXJobNote PPDXJobNote;
typedef struct PPDXControls PPDXControls;
typedef struct PPDXShortcuts PPDXShortcuts;
typedef struct PPDXGroup PPDXGroup;
typedef struct PPDXGroups PPDXGroups;
typedef struct PPDXRollDown PPDXRollDown;
typedef struct PPDXScrollPane PPDXScrollPane;
typedef struct PPDXProperties PPDXProperties;
typedef struct PPDXProperty PPDXProperty;
typedef struct PPDXErrors PPDXErrors;
typedef struct PPDXErrorObj PPDXErrorObj;
typedef const struct __CFString* CFStringRef;

/* Control kinds, 32 bits. In C++ the model's own enumeration of the same name. */
#ifdef __cplusplus
enum CNTL_TYPE : int32_t;
#else
typedef int32_t CNTL_TYPE;
enum {
    kPPDXNoControl = 0,
    kPPDXJobNote = 1,
    kPPDXRange = 2,
    kPPDXBoolean = 3,
    kPPDXPopup = 4,
    kPPDXSpecialOption = 5
};
#endif

/* One item of a popup, filled by FirstItem and NextItem. */
typedef struct PopupItemInfo {
    const char* keyword;   /* the item's keyword, null when it has none */
    CFStringRef localName; /* the item's display name, owned by the item; null when none */
} PopupItemInfo;

/* ---- Control (any kind) */
uint32_t GetControlFlagCount(PPDXControl* control);
const char* GetFirstControlFlag(PPDXControl* control);
const char* GetNextControlFlag(PPDXControl* control);
bool IsCommandControl(PPDXControl* control);
bool IsSpoolerControl(PPDXControl* control);
bool IsSetupControl(PPDXControl* control);
bool IsMacVJNControl(PPDXControl* control);
bool IsMacImgShiftControl(PPDXControl* control);
/* The control kind's own feature block. */
int32_t GetPostScript(PPDXControl* control, unsigned char* buffer, int32_t capacity);
void ResetControlToDefault(PPDXControl* control);
/* Whether `keyword` may serve as a shortcut; false for a null control. */
bool IsValidControlKeyword(PPDXControl* control, const char* keyword);

/* ---- Boolean control */
bool IsTrue(PPDXBooleanControl* control);
void SetValue(PPDXBooleanControl* control, const bool* value);
int32_t BooleanPostScript(PPDXBooleanControl* control, unsigned char* buffer, int32_t capacity);
const char* TrueDisplayText(PPDXBooleanControl* control);
const char* FalseDisplayText(PPDXBooleanControl* control);
bool DefaultState(PPDXBooleanControl* control);

/* ---- Popup control */
bool CanSelectMultipleItems(PPDXPopupControl* popup);
const char* GetDefaultKeyword(PPDXPopupControl* popup);
const char* GetKeywordLocalName(PPDXPopupControl* popup, const char* keyword);
int32_t GetKeywordPSData(PPDXPopupControl* popup, const char* keyword, unsigned char* buffer,
                         int32_t capacity);
bool IsKeywordSelected(PPDXPopupControl* popup, const char* keyword);
bool SetKeywordSelect(PPDXPopupControl* popup, const char* keyword, const bool* on);
uint32_t PopupItemCount(PPDXPopupControl* popup);
/* Both fields of `info` are cleared first; true when there was an item, false at the end of the
 * list (and for a null popup or info). */
bool FirstItem(PPDXPopupControl* popup, PopupItemInfo* info);
bool NextItem(PPDXPopupControl* popup, PopupItemInfo* info);
int32_t PopupPostScript(PPDXPopupControl* popup, unsigned char* buffer, int32_t capacity);
int32_t GetPopupValue(PPDXPopupControl* popup);
void SetPopupValue(PPDXPopupControl* popup, int32_t value);
int32_t GetPopupDefaultValue(PPDXPopupControl* popup);

/* ---- Range control */
int32_t GetRangeValue(PPDXRangeControl* range);
void SetRangeValue(PPDXRangeControl* range, const int32_t* value);
int32_t GetRangeMinimum(PPDXRangeControl* range);
int32_t GetRangeMaximum(PPDXRangeControl* range);
int32_t GetRangeIncrement(PPDXRangeControl* range);
int32_t GetRangeDefaultVal(PPDXRangeControl* range);
int32_t RangePostScript(PPDXRangeControl* range, unsigned char* buffer, int32_t capacity);

/* ---- Control list */
uint32_t GetControlCount(PPDXControls* list);
uint32_t GetPopupCount(PPDXControls* list);
uint32_t GetBooleanCount(PPDXControls* list);
uint32_t GetRangeCount(PPDXControls* list);
uint32_t GetJobnoteCount(PPDXControls* list);
PPDXControl* Find(PPDXControls* list, const char* keyword, CNTL_TYPE* type, const bool* exact);
PPDXControl* GetFirst(PPDXControls* list, CNTL_TYPE* type);
PPDXControl* GetNext(PPDXControls* list, CNTL_TYPE* type);
PPDXPopupControl* GetFirstPopupControl(PPDXControls* list);
PPDXPopupControl* GetNextPopupControl(PPDXControls* list);
PPDXPopupControl* GetFindPopup(PPDXControls* list, const char* keyword, const bool* exact);
PPDXBooleanControl* GetFirstBooleanControl(PPDXControls* list);
PPDXBooleanControl* GetNextBooleanControl(PPDXControls* list);
PPDXBooleanControl* GetFindBoolean(PPDXControls* list, const char* keyword, const bool* exact);
PPDXRangeControl* GetFirstRangeControl(PPDXControls* list);
PPDXRangeControl* GetNextRangeControl(PPDXControls* list);
PPDXRangeControl* GetFindRangeControl(PPDXControls* list, const char* keyword, const bool* exact);
PPDXJobNote* GetFirstJobNote(PPDXControls* list);
PPDXJobNote* GetNextJobNote(PPDXControls* list);
PPDXJobNote* GetFindJobNote(PPDXControls* list, const char* keyword, const bool* exact);
bool GetEmpty(PPDXControls* list);
bool GetNoPopups(PPDXControls* list);
bool GetNoBooleanControls(PPDXControls* list);
bool GetNoRangeControls(PPDXControls* list);
bool GetNoJobNotes(PPDXControls* list);

/* ---- Shortcuts */
bool IsShortcutsListEmpty(PPDXShortcuts* shortcuts);
uint32_t GetShortcutCount(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetPageSizeShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetInputSlotShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetDuplexShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetOrientationShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetTintsmithShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetMediaSourceShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* FindShortcut(PPDXShortcuts* shortcuts, const char* keyword, const bool* exact);
PPDXPopupControl* FirstShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* NextShortcut(PPDXShortcuts* shortcuts);

/* ---- Groups */
PPDXGroup* FirstGroup(PPDXGroups* groups);
PPDXGroup* NextGroup(PPDXGroups* groups);
PPDXGroup* FindGroup(PPDXGroups* groups, const char* keyword, const bool* exact);
bool IsGrouPointerListEmpty(PPDXGroups* groups);
uint32_t GroupCount(PPDXGroups* groups);

/* ---- Roll-down and scroll pane */
PPDXControls* GetRollDownControlList(PPDXRollDown* rollDown);
bool IsRollDown(PPDXElement* element);
PPDXGroups* GetScrollPaneRollDowns(PPDXScrollPane* pane);
bool IsScrollPane(PPDXElement* element);

/* ---- Property pages */
PPDXProperty* FirstProperty(PPDXProperties* pages);
PPDXProperty* NextProperty(PPDXProperties* pages);
PPDXProperty* FindProperty(PPDXProperties* pages, const char* keyword, const bool* exact);
bool IsPropertyListEmpty(PPDXProperties* pages);
uint32_t PropertyCount(PPDXProperties* pages);
bool ShowPropInPrintProp(PPDXProperty* page);
bool ShowPropInApp(PPDXProperty* page);
PPDXScrollPane* GetPropertyScrollDown(PPDXProperty* page);
/* Nothing happens when either is null. */
void SetPropertyScrollDown(PPDXProperty* page, PPDXScrollPane* pane);
bool IsPropertyPage(PPDXElement* element);

/* ---- Element (any group, control or page) */
const char* Keyword(PPDXElement* element);
const char* UserName(PPDXElement* element);
bool IsVisible(PPDXElement* element);
bool IsOrphan(PPDXElement* element);
PPDXElement* GetParent(PPDXElement* element);
/* Both keywords exist and are equal; false when either element is null. */
bool EqualsElement(PPDXElement* element, PPDXElement* other);
bool EqualsKeyWord(PPDXElement* element, const char* keyword);

/* ---- Errors */
PPDXErrorObj* FirstError(PPDXErrors* errors);
PPDXErrorObj* NextError(PPDXErrors* errors);
bool ErrorListIsEmpty(PPDXErrors* errors);
uint32_t ErrorCount(PPDXErrors* errors);
const char* GetErrorKeyword(PPDXErrorObj* error);
const char* GetErrorDescription(PPDXErrorObj* error);
bool IsErrorFatal(PPDXErrorObj* error);

/* ---- Reaching a model (this library's own additions) */

/* Parses the PPD file at `path` (every element, orphans and hidden ones included) and returns
 * the model, to be freed with VYRPPDFree. A file that cannot be read or is no PPD still gives a
 * model, whose error list tells why. Null only for a null path or when memory runs out. */
VYRPPD* VYRPPDOpenFile(const char* path);
/* The model's lists; null for a null model. */
PPDXControls* VYRPPDGetControls(VYRPPD* model);
PPDXGroups* VYRPPDGetGroups(VYRPPD* model);
PPDXProperties* VYRPPDGetProperties(VYRPPD* model);
PPDXShortcuts* VYRPPDGetShortcuts(VYRPPD* model);
PPDXErrors* VYRPPDGetErrors(VYRPPD* model);
/* Frees the model and everything it holds; null is ignored. */
void VYRPPDFree(VYRPPD* model);

#ifdef __cplusplus
}
#endif

#endif
