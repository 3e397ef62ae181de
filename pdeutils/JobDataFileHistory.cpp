// The job-data files a panel handed over.
#include "pdeutils/JobDataFileHistory.h"

#include "platform/cf/CFStringUTF8.h"

#include <algorithm>
#include <cstdio>

namespace {

// The path the ticket holds under `key`; empty when none.
std::string NamedPath(PMTicketRef ticket, CFStringRef key) {
    // An absent key and a failed read both give an empty text, so the caller cannot tell them
    // apart.
    CFStringRef path = nullptr;
    if (PMTicketGetCFString(ticket, key, &path) != noErr || path == nullptr) {
        return {};
    }
    return CFStringToUTF8(path);
}

} // namespace

OSStatus JobDataFileHistory::HandOver(PMTicketRef ticket, CFStringRef client, CFStringRef key,
                                      CFStringRef path) {
    // Read before the ticket is changed, because once the set succeeds the key names the new file
    // and the replaced path could no longer be found.
    const std::string previous = NamedPath(ticket, key);
    const std::string written = CFStringToUTF8(path);
    OSStatus status = PMTicketSetCFString(ticket, client, key, path, false);
    if (status != noErr) {
        // The refused file is deleted so that no written file is left without a ticket naming it.
        std::remove(written.c_str());
        return status;
    }
    auto earlier = std::find(mFiles.begin(), mFiles.end(), previous);
    // A file is deleted only when this history holds it. When the same path is handed over twice,
    // the two paths are equal and the live file is kept.
    if (earlier != mFiles.end() && previous != written) {
        std::remove(previous.c_str());
        mFiles.erase(earlier);
    }
    mFiles.push_back(written);
    return noErr;
}
