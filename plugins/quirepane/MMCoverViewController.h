// The cover sheet ("Cover Media"): the front and back covers, each switched on by its check box
// (321, 322) with one popup per cover option; 320 links them, so that the two sides keep the
// same choices. Save stores each side that is on and closes the sheet.
#pragma once

#include "plugins/quirepane/MMViewController.h"

class MMCoverModel;

class MMCoverViewController : public MMViewController {
public:
    enum : SInt32 {
        kLinkID = 320,
        kFrontID = 321,
        kBackID = 322,
        kFrontPaneID = 323,
        kBackPaneID = 324,
        kSaveID = 325,
        kCancelID = 326,
    };

    explicit MMCoverViewController(MMMainEntryController& controller);
    ~MMCoverViewController() override;

    // The cover entries to edit; none makes new ones.
    void SetFrontDataModel(MMCoverModel* entry) { mFrontEntry = entry; }
    void SetBackDataModel(MMCoverModel* entry) { mBackEntry = entry; }
    MMCoverModel* GetFrontEntry() const { return mFrontEntry; }
    MMCoverModel* GetBackEntry() const { return mBackEntry; }
    OSStatus OpenUI() override;
    OSStatus ProcessMenuHit(EventRef event, ControlRef control) override;
    const MMPopupList* GetControlArrayForModel(MMDataModel* model) override;
    OSStatus ProcessControlHit(ControlRef control);
    // Each side that is on: its popups into its model, which goes to its entry or becomes one.
    // A new cover the full setup cannot take is refused: a beep and an alert.
    void SaveCurrentSettings();
    // With 320 on (or missing), the other side's popup of the same index takes the value.
    void MakeOtherCoverControlMatch(ControlRef popup);
    // One side takes the other's values: the back the front's, unless only the back is on.
    void AlignFrontBackControls();
    void ActivateCoverControls(bool front, bool enable);

protected:
    OSStatus HandleEvent(EventRef event) override;

private:
    bool IsOn(SInt32 id) const;
    void SetOn(SInt32 id, bool on);
    // A side's check box changed: its popups follow it, and with 320 on the other side too.
    void SideChanged(bool front);
    // The side's popups into its working model, then into its entry or a new entry: false when
    // the setup is too full to take a new entry.
    bool SaveSide(const MMPopupList& popups, MMCoverModel& work, MMCoverModel*& entry);

    MMCoverModel* mFrontEntry = nullptr; // the controller's
    MMCoverModel* mBackEntry = nullptr;
    MMCoverModel* mFrontWork = nullptr; // the view's
    MMCoverModel* mBackWork = nullptr;
    MMPopupList mFrontPopups;
    MMPopupList mBackPopups;
};
