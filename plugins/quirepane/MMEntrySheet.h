// MMEntrySheet: what the page-range and blank-insert sheets share. The sheet edits a working
// model: a copy of the entry it was opened for, or a new model. Save adds a copy of the working
// model as a new entry (the sheet stays open and from then on modifies that entry); Modify
// writes the working model into the entry; Close ends the sheet. The page field takes only the
// keys of page numbers; a page text the sheet refuses is never saved.
#pragma once

#include "plugins/quirepane/MMViewController.h"

#include <initializer_list>

class MMEntrySheet : public MMViewController {
public:
    ~MMEntrySheet() override;

    // The entry to edit; none (the default) makes a new one.
    void SetEntry(MMDataModel* entry) { mEntry = entry; }
    MMDataModel* GetEntry() const { return mEntry; }

protected:
    // The sheet's page field and Modify button.
    MMEntrySheet(MMMainEntryController& controller, SInt32 pageFieldID, SInt32 modifyID);

    // Makes the working model (`fresh` for a new entry), opens the window, lays the popups out
    // in the pane, moves the buttons below it and filters the page field's keys.
    OSStatus OpenSheet(CFStringRef file, CFStringRef window, std::unique_ptr<MMDataModel> fresh,
                       SInt32 paneID, std::initializer_list<SInt32> buttons);
    // The sheet's fields and popups into the working model, then: with addNew a copy becomes a
    // new entry, otherwise the entry takes the working model's data.
    virtual void Save(bool addNew) = 0;
    // After the working model is up to date: adds or modifies as Save says, enables Modify and
    // shows the entry's row again; refuses (and changes nothing) when the setup would grow past
    // what a restore keeps, and tells the user why.
    void CommitEntry(bool addNew);
    // Tells the user that what the sheet holds cannot be saved: a beep. The sheet stays open
    // with its fields as typed.
    static void Refuse();
    bool IsNewEntry() const { return mNewEntry; }
    OSStatus HandleEvent(EventRef event) override;

private:
    MMDataModel* mEntry = nullptr; // the controller's
    bool mNewEntry = true;
    SInt32 mPageFieldID;
    SInt32 mModifyID;
    ControlKeyFilterUPP mKeyFilterUPP = nullptr;
};
