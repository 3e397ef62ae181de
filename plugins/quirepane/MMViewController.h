// MMViewController: the base of the Mixed Media window and of its sheets. A view has a window of
// its own, the entry model it edits and one popup per PPD control of that model, laid out in a
// pane. A popup's choice goes into the model at once and is passed to the host's constraint
// checker through the controller.
//
// A sheet edits a working copy (its own model): the entry it was opened for changes only when
// the sheet saves. The last item of a popup ("Document Default") stands for an unset value; it
// is recognised by its position, never by its text.
#pragma once

#include "platform/hitoolbox/Carbon.h"
#include "plugins/quirepane/MMEntryWindow.h"

#include <memory>
#include <string>
#include <vector>

class MMMainEntryController;
class MMMainViewController;
class PPDXControl;

// The signature of every control of the Mixed Media window and its sheets.
constexpr OSType kMMControlSignature = 0x4D4D7569; // 'MMui'
// The event a sheet posts to its window when it is done: class 'JRmm', kind 1, the view in
// 'mmOb' (a pointer).
constexpr UInt32 kEventClassMMView = 0x4A526D6D; // 'JRmm'
constexpr UInt32 kEventMMViewClosed = 1;
constexpr EventParamName kEventParamMMView = 0x6D6D4F62; // 'mmOb'

// One popup of a view: the control, its menu and whether its last item means "unset". The
// popups of a pane have the ids (signature 'MMui') pane id x 100 + 1, + 2, ... in the model's
// order.
struct MMPopup {
    ControlRef control = nullptr;
    MenuRef menu = nullptr;
    bool hasUnsetItem = false;
};
using MMPopupList = std::vector<MMPopup>;

class MMViewController : public MMModelView {
public:
    explicit MMViewController(MMMainEntryController& controller);
    ~MMViewController() override;
    MMViewController(const MMViewController&) = delete;
    MMViewController& operator=(const MMViewController&) = delete;

    void setDataModel(MMDataModel* model) { mModel = model; }
    MMDataModel* getDataModel() override { return mModel; }
    MMMainEntryController& GetEntryController() const { return mController; }
    void setParent(MMMainViewController* parent) { mParent = parent; }
    MMMainViewController* getParent() const { return mParent; }
    void setPopupOffset(SInt32 offset) { mPopupOffset = offset; }
    SInt32 getPopupOffset() const { return mPopupOffset; }
    WindowRef GetWindow() const { return mWindow; }

    // Builds and shows the view: 0 or the error.
    virtual OSStatus OpenUI() { return noErr; }
    // A popup's hit: the value goes into the model and the checker is asked; 0. Another
    // control: eventNotHandledErr.
    virtual OSStatus ProcessMenuHit(EventRef event, ControlRef control);
    void UpdateTheseControls(MMDataModel* model, const std::vector<int32_t>& indexes) override;
    // The popups that show `model`: the view's own for its own model, none for another.
    virtual const MMPopupList* GetControlArrayForModel(MMDataModel* model);
    // The event target of the view's window; null without window.
    EventTargetRef GetMainWindowTarget() const;
    // Posts the close event to the parent's window, which deletes this view when it arrives.
    void sendParentCloseEvent();

    // Key filter of page fields: digits, ",", "-" and backspace, the keys of a page list.
    static ControlKeyFilterResult NumericKeyFilterProcPtr(ControlRef control, SInt16* keyCode,
                                                          SInt16* charCode, UInt16* modifiers);

protected:
    // Opens the window `name` of the interface-builder file `file` in the controller's bundle.
    OSStatus OpenWindow(CFStringRef file, CFStringRef name);
    // With a model, lays its popups out in `pane`; the extra height the view needs.
    SInt32 populateControlsPane(ControlRef pane);
    // One popup per control of `model` in `pane`, showing the model's values; installs the
    // view's control-hit handler and makes the model's constraint set. The extra height the
    // view needs: 50 per popup after the first, 150 from 5 popups on, never below 0.
    SInt32 populateControlsPaneWithModel(ControlRef pane, MMDataModel* model, MMPopupList& popups);
    // The popup of one PPD control at `rect`; an empty record when it cannot be made.
    MMPopup createMenu(PPDXControl* control, const Rect& rect);
    // Selects each popup's item for the model's value: unset selects the last item.
    void updateMenuSettings(MMDataModel* model, const MMPopupList& popups,
                            const std::vector<int32_t>* indexes = nullptr);
    // The popups' values into the model (the unset item gives unset).
    static void StorePopups(const MMPopupList& popups, MMDataModel& model);
    static void StorePopup(const MMPopup& popup, int32_t index, MMDataModel& model);
    // The popup's value into the model, and the choice to the constraint checker.
    void CheckChoice(const MMPopup& popup, int32_t index, MMDataModel& model);
    // The index of the popup in the list; -1 when it is not there.
    static int32_t PopupIndex(const MMPopupList& popups, ControlRef control);
    // Disposes of the popups and their menus.
    static void DisposePopups(MMPopupList& popups);
    ControlRef FindControl(SInt32 id) const;
    // Moves the controls down by `dy`.
    void MoveControlsDown(std::initializer_list<SInt32> ids, SInt32 dy);
    // Makes the window taller by `dy` (never smaller).
    void GrowWindow(SInt32 dy);
    // Installs the view's handler for these events on its window (once): they go to HandleEvent.
    void InstallViewHandler(const std::vector<EventTypeSpec>& events);
    // The view's events; by default a control hit goes to ProcessMenuHit.
    virtual OSStatus HandleEvent(EventRef event);
    // The command of a command-process event; 0 for another event.
    static UInt32 CommandOf(EventRef event);
    // The control of a control-hit event; null for another event.
    static ControlRef HitControl(EventRef event);
    // Shows the window as a sheet on the parent's window.
    void ShowAsSheet();
    // The events of a sheet: commands and control hits.
    static const std::vector<EventTypeSpec>& SheetEvents();
    // The view owns the models it makes (working copies, new entries) until it goes; the
    // result is the model.
    MMDataModel* TakeModel(std::unique_ptr<MMDataModel> model);

    MMMainEntryController& mController;
    MMMainViewController* mParent = nullptr;
    MMDataModel* mModel = nullptr;
    WindowRef mWindow = nullptr;
    SInt32 mPopupOffset = 0;
    MMPopupList mPopups;

private:
    static OSStatus ViewEventHandler(EventHandlerCallRef call, EventRef event, void* userData);

    // Declared first among the owned things: the models outlive the view's handler and sets.
    std::vector<std::unique_ptr<MMDataModel>> mOwnedModels;
    std::vector<MMDataModel*> mConstraintSets; // models whose constraint set the view made
    EventHandlerUPP mHandlerUPP = nullptr;
    EventHandlerRef mViewHandler = nullptr;
};

// The entry data of `from` (values, pages, blank position) into `to`, a model of the same kind.
void MMCopyEntryData(const MMDataModel& from, MMDataModel& to);
// The text of an edit field as UTF-8; "" when it cannot be read.
std::string MMControlText(ControlRef field);
void MMSetControlText(ControlRef field, const std::string& text);
