// Applies one installable option to a CUPS queue with "lpadmin -p <queue> -o <option>=<choice>",
// on the scheduler libcups uses. lpadmin exits 0 for a choice the PPD does not offer and creates a
// queue for a name it does not know, so the queue and the choice are checked first, and the
// queue's default is read back afterwards: only a default the scheduler really holds counts.
// lpadmin writes the choice into the queue's PPD as it is given, so a choice holding a quote, a
// backslash or a blank (which libcups accepts in a PPD) is refused before lpadmin runs.
#pragma once

#include <chrono>
#include <string>

#include "platform/cf/MacTypes.h"

enum : OSStatus {
    kQueueOptionNoQueue = -9720,       // no such queue on the scheduler
    kQueueOptionNoChoice = -9721,      // the queue's PPD does not offer the option or the choice
    kQueueOptionNoCommand = -9722,     // lpadmin could not be found or run
    kQueueOptionCommandFailed = -9723, // lpadmin failed or outlived its time limit
    kQueueOptionNotTaken = -9724,      // lpadmin ran, but the queue's default did not change
    kQueueOptionUnsafeChoice = -9725,  // a quote, backslash or blank in the keyword or choice
};

class CQueueOptionSetter {
public:
    // `lpadmin`: the program's absolute path; "" takes the one of the CUPS installation
    // (DefaultLPAdmin).
    explicit CQueueOptionSetter(std::string lpadmin = "",
                                std::chrono::milliseconds limit = std::chrono::seconds(20));

    // Makes `choice` the queue's default for `keyword`: 0 when the queue holds it (already, or
    // after lpadmin ran once), else one of the statuses above.
    OSStatus SetServerOption(const char* queue, const char* keyword, const char* choice) const;
    // The queue's default choice of `keyword` as the scheduler has it ("" when unknown).
    static std::string QueueDefault(const char* queue, const char* keyword);
    const std::string& LPAdminPath() const { return mLPAdmin; }
    // lpadmin of the CUPS installation the panel was built with. The tests' build of the bundle
    // defines it otherwise (tests/recording), to put a recording script in front of it.
    static std::string DefaultLPAdmin();

private:
    OSStatus RunLPAdmin(const char* queue, const char* keyword, const char* choice) const;

    std::string mLPAdmin;
    std::chrono::milliseconds mLimit;
};
