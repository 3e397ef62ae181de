// Finding the queue and fetching its PPD through libcups.
#include "CUPSQueue.h"

#include <cups/cups.h>

#include <cstring>
#include <unistd.h>

// Scans the destinations in order and stops at the first whose info, or whose name when it has
// none, equals printerInfo. The list is freed before returning.
std::string FindCUPSQueue(const char* printerInfo) {
    if (printerInfo == nullptr) {
        return "";
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests(&dests);
    std::string queue;
    for (int i = 0; i < count && queue.empty(); ++i) {
        const char* info = cupsGetOption("printer-info", dests[i].num_options, dests[i].options);
        if (std::strcmp(info != nullptr ? info : dests[i].name, printerInfo) == 0) {
            queue = dests[i].name;
        }
    }
    cupsFreeDests(count, dests);
    return queue;
}

CUPSQueuePPD::CUPSQueuePPD(const char* queue) {
    const char* path = queue != nullptr ? cupsGetPPD(queue) : nullptr;
    if (path == nullptr) {
        return;
    }
    // The path is kept before parsing so that the destructor can remove the file even when
    // ppdOpenFile fails.
    mPath = path;
    mPPD = ppdOpenFile(path);
    if (mPPD != nullptr) {
        // Marking defaults here makes every choice mark start from the PPD's defaults.
        ppdMarkDefaults(mPPD);
    }
}

CUPSQueuePPD::~CUPSQueuePPD() {
    if (mPPD != nullptr) {
        ppdClose(mPPD);
    }
    if (!mPath.empty()) {
        unlink(mPath.c_str());
    }
}

// After Take the destructor no longer closes the PPD, but it still removes the temporary file.
ppd_file_t* CUPSQueuePPD::Take() {
    ppd_file_t* ppd = mPPD;
    mPPD = nullptr;
    return ppd;
}
