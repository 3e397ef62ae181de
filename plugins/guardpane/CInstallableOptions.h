// The queue's installable options: the first three options of the PPD group
// "InstallableOptions" in the panel's copy of the queue's PPD. A choice is applied to the queue
// with lpadmin (CQueueOptionSetter) and marked in the panel's PPD only once the scheduler holds
// it, so the finisher rules never follow a change that did not happen. The print server reports
// what is installed as attributes named after the options.
#pragma once

#include <cups/ppd.h>

#include <string>
#include <vector>

#include "CQueueOptionSetter.h"

class Velmorra;

class CInstallableOptions {
public:
    static constexpr int kMaxOptions = 3;
    static constexpr const char* kGroupName = "InstallableOptions";

    // Borrows the panel's PPD (null: no options) and the setter.
    CInstallableOptions(ppd_file_t* ppd, std::string queue, const CQueueOptionSetter& setter);

    // How many installable options the pane shows (0 to 3).
    int Count() const { return static_cast<int>(mOptions.size()); }
    ppd_option_t* Option(int index) const;
    // The 1-based number of the option's marked choice; 0 when none is marked.
    int MarkedChoice(int index) const;

    // Makes choice `choice` (1-based) of option `index` the installed one: nothing runs when it
    // is already marked; otherwise lpadmin runs once and the choice is marked when the queue took
    // it. The setter's status (noErr when the choice is in place).
    OSStatus Apply(int index, int choice);

    // Connects `client` and asks the server for each option's attribute of the same name: the
    // 1-based number of the PPD choice whose name the server gives, 0 when the server gives none
    // or names no choice of the option. Empty when the server cannot be reached.
    std::vector<int> ReadServerChoices(Velmorra& client) const;

private:
    ppd_file_t* mPPD;
    std::string mQueue;
    const CQueueOptionSetter& mSetter;
    std::vector<ppd_option_t*> mOptions;
};
