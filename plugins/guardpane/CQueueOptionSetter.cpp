/*
 * Checks, runs and confirms one lpadmin change. SetServerOption makes sure the queue exists, that
 * its PPD offers the choice and that neither name holds a character lpadmin would misplace, and it
 * returns at once when the choice is already the default. Only then does RunLPAdmin start the
 * program by absolute path within the time limit, and the queue's PPD is opened again to see
 * whether the default really changed.
 */
#include "CQueueOptionSetter.h"

#include <cups/cups.h>

#include <cstring>

#include "CUPSQueue.h"
#include "ExternalCommand.h"

namespace {

bool queueExists(const char* queue) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue, nullptr);
    // With no destination the count passed is 0.
    cupsFreeDests(dest != nullptr ? 1 : 0, dest);
    return dest != nullptr;
}

// The queue's PPD offers `choice` for `keyword` (names compared whole).
bool offersChoice(ppd_file_t* ppd, const char* keyword, const char* choice) {
    ppd_option_t* option = ppd != nullptr ? ppdFindOption(ppd, keyword) : nullptr;
    // The extra comparison requires the option's keyword to match the requested one exactly.
    if (option == nullptr || std::strcmp(option->keyword, keyword) != 0) {
        return false;
    }
    for (int i = 0; i < option->num_choices; ++i) {
        if (std::strcmp(option->choices[i].choice, choice) == 0) {
            return true;
        }
    }
    return false;
}

// lpadmin stores "-o keyword=choice" in the queue's PPD as it stands: a quote or backslash ends or
// escapes the PPD's string early, and a blank splits it.
bool safeForLPAdmin(const char* text) {
    // The blanks refused are space, tab, CR, LF, form feed and vertical tab.
    return std::strpbrk(text, "\"\\ \t\r\n\f\v") == nullptr;
}

std::string markedChoice(ppd_file_t* ppd, const char* keyword) {
    ppd_choice_t* marked = ppd != nullptr ? ppdFindMarkedChoice(ppd, keyword) : nullptr;
    // An option with no marked choice, or a PPD that could not be had, gives "".
    return marked != nullptr ? marked->choice : "";
}

} // namespace

CQueueOptionSetter::CQueueOptionSetter(std::string lpadmin, std::chrono::milliseconds limit)
    : mLPAdmin(lpadmin.empty() ? DefaultLPAdmin() : std::move(lpadmin)), mLimit(limit) {}

std::string CQueueOptionSetter::QueueDefault(const char* queue, const char* keyword) {
    CUPSQueuePPD ppd(queue);
    return markedChoice(ppd.Get(), keyword);
}

OSStatus CQueueOptionSetter::SetServerOption(const char* queue, const char* keyword,
                                             const char* choice) const {
    if (queue == nullptr || keyword == nullptr || choice == nullptr || !queueExists(queue)) {
        return kQueueOptionNoQueue;
    }
    {
        // The block closes this copy of the PPD before lpadmin runs, so the read-back below opens
        // a fresh one showing lpadmin's change.
        CUPSQueuePPD ppd(queue);
        if (!offersChoice(ppd.Get(), keyword, choice)) {
            return kQueueOptionNoChoice;
        }
        if (!safeForLPAdmin(keyword) || !safeForLPAdmin(choice)) {
            return kQueueOptionUnsafeChoice;
        }
        // An existing default returns noErr without running lpadmin.
        if (markedChoice(ppd.Get(), keyword) == choice) {
            return noErr;
        }
    }
    if (OSStatus status = RunLPAdmin(queue, keyword, choice); status != noErr) {
        return status;
    }
    // lpadmin's exit status alone is not trusted: the default read back must equal the choice.
    return QueueDefault(queue, keyword) == choice ? OSStatus(noErr)
                                                  : OSStatus(kQueueOptionNotTaken);
}

OSStatus CQueueOptionSetter::RunLPAdmin(const char* queue, const char* keyword,
                                        const char* choice) const {
    // A relative path or an empty one is refused rather than looked up.
    if (mLPAdmin.empty() || mLPAdmin[0] != '/') {
        return kQueueOptionNoCommand;
    }
    std::string setting = std::string(keyword) + "=" + choice;
    CommandResult result =
        RunExternalCommand(mLPAdmin, {"lpadmin", "-p", queue, "-o", setting}, mLimit);
    // A program that never started is told apart from one that ran and failed.
    if (!result.started) {
        return kQueueOptionNoCommand;
    }
    return result.Succeeded() ? OSStatus(noErr) : OSStatus(kQueueOptionCommandFailed);
}
