// The job-data files one panel handed over during one dialog, and the hand-over itself.
//
// Each committing Sync writes a new job-data file and puts its path into the print settings
// ticket. The file it replaces there, when the same panel wrote it earlier in the same dialog,
// never reached a job: it is removed, so that a dialog leaves one file per panel rather than one
// per Sync. A file the panel did not write (named by the settings the dialog started from, or
// by another dialog's ticket) is never touched: it may belong to a job.
#pragma once

#include "platform/cf/CoreFoundation.h"
#include "platform/printcore/PMTicket.h"

#include <string>
#include <vector>

class JobDataFileHistory {
public:
    // Stores the new file's `path` under `key` (unlocked, for `client`). When the ticket takes
    // it, the file it replaced is removed if this history holds it; when the ticket refuses it,
    // the new file is removed (it would reach nobody) and the ticket is left as it was. The
    // ticket's status.
    OSStatus HandOver(PMTicketRef ticket, CFStringRef client, CFStringRef key, CFStringRef path);

    // The files handed over and still named, oldest first.
    const std::vector<std::string>& Files() const { return mFiles; }

private:
    std::vector<std::string> mFiles;
};
