/*
 * Gathers up to three options from the PPD's installable-options group at construction and serves
 * them by 0-based index, with choices numbered from 1 so that 0 can mean none. Apply hands a
 * change to the setter and marks the borrowed PPD only after the setter reports success, so
 * MarkedChoice follows the queue. ReadServerChoices instead asks the print server through a
 * Velmorra client session and turns each option's attribute text into a choice number.
 */
#include "CInstallableOptions.h"

#include "CUPSHelper.h"

#include <cstring>

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "velmorra/Attributes.h"
#include "velmorra/Localization.h"
#include "velmorra/Velmorra.h"

namespace {

constexpr int32_t kServerDevice = 0;

int choiceNumber(const ppd_option_t* option, const std::string& name) {
    for (int c = 0; c < option->num_choices; ++c) {
        if (name == option->choices[c].choice) {
            // One past the index, so the third choice gives 3 and 0 stays free for no match.
            return c + 1;
        }
    }
    return 0;
}

// The server's text for `key`, "" without one.
std::string serverText(Attributes& attributes, const char* key) {
    attributes.GetAttributeSingleAsInt(key, kServerDevice);
    CFRef<CFStringRef> text(attributes.GetAttributeSingleAsCFString(key, kServerDevice, false));
    return text ? CFStringToUTF8(text.get()) : "";
}

} // namespace

CInstallableOptions::CInstallableOptions(ppd_file_t* ppd, std::string queue,
                                         const CQueueOptionSetter& setter)
    : mPPD(ppd), mQueue(std::move(queue)), mSetter(setter) {
    ppd_group_t* group = CUPSHelper(ppd).FindOptionGroup(kGroupName);
    // A missing group leaves the list empty; options past the third are ignored, and the pointers
    // stay valid only while the PPD does.
    for (int i = 0; group != nullptr && i < group->num_options && i < kMaxOptions; ++i) {
        mOptions.push_back(&group->options[i]);
    }
}

ppd_option_t* CInstallableOptions::Option(int index) const {
    // An index outside 0..Count()-1 gives null, which MarkedChoice turns into 0 and Apply into
    // kQueueOptionNoChoice.
    return index >= 0 && index < Count() ? mOptions[index] : nullptr;
}

int CInstallableOptions::MarkedChoice(int index) const {
    ppd_option_t* option = Option(index);
    ppd_choice_t* marked = option != nullptr ? ppdFindMarkedChoice(mPPD, option->keyword) : nullptr;
    // The pointer difference is the 0-based position: a marked choices[1] gives 2.
    return marked != nullptr ? static_cast<int>(marked - option->choices) + 1 : 0;
}

OSStatus CInstallableOptions::Apply(int index, int choice) {
    ppd_option_t* option = Option(index);
    if (option == nullptr || choice < 1 || choice > option->num_choices) {
        return kQueueOptionNoChoice;
    }
    // Compared against the panel's PPD, so an already marked choice never starts lpadmin.
    if (MarkedChoice(index) == choice) {
        return noErr;
    }
    const char* name = option->choices[choice - 1].choice;
    OSStatus status = mSetter.SetServerOption(mQueue.c_str(), option->keyword, name);
    if (status == noErr) {
        // Marking waits for noErr, so a refused or failed change leaves the panel's PPD as it was.
        CUPSHelper(mPPD).MarkOption(option->keyword, name);
    }
    return status;
}

std::vector<int> CInstallableOptions::ReadServerChoices(Velmorra& client) const {
    if (!client.ConnectToServer(false)) {
        // An empty result, unlike a list of zeros, tells the caller the server was never asked.
        return {};
    }
    Attributes attributes(&client);
    if (Localization* localization = client.GetLocalizationObject()) {
        localization->OpenSession(0);
    }
    std::vector<int> choices;
    if (attributes.OpenSession() != 0) {
        return choices;
    }
    attributes.GetTrayCount(kServerDevice); // primes the server's attribute cache
    for (ppd_option_t* option : mOptions) {
        // One entry per option in list order, so entry i belongs to Option(i).
        choices.push_back(choiceNumber(option, serverText(attributes, option->keyword)));
    }
    attributes.CloseSession();
    return choices;
}
