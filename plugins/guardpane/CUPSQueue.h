// The CUPS queue of the dialog's printer and the queue's PPD, with every libcups resource
// released: the destination list after the search, the parsed PPD unless it was handed on, and
// the temporary copy that cupsGetPPD makes, which is also removed.
#pragma once

#include <cups/ppd.h>

#include <string>

// The name of the queue whose "printer-info" is `printerInfo` (a queue without that option is
// matched by its name); the whole text is compared. "" when no queue matches.
std::string FindCUPSQueue(const char* printerInfo);

class CUPSQueuePPD {
public:
    // Fetches the queue's PPD and opens it with its defaults marked; Get() is null on failure.
    explicit CUPSQueuePPD(const char* queue);
    ~CUPSQueuePPD();
    CUPSQueuePPD(const CUPSQueuePPD&) = delete;
    CUPSQueuePPD& operator=(const CUPSQueuePPD&) = delete;

    ppd_file_t* Get() const { return mPPD; }
    // The temporary copy, while the object lives ("" when none was fetched).
    const std::string& Path() const { return mPath; }
    // Hands the parsed PPD to the caller, who closes it with ppdClose.
    ppd_file_t* Take();

private:
    std::string mPath;
    ppd_file_t* mPPD = nullptr;
};
