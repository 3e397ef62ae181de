// A comm endpoint for protocol tests: Read hands out scripted chunks (a chunk larger than the
// request is handed out over several reads), then the end status; Write records what was sent.
#pragma once

#include <deque>
#include <string>

#include "voskan/CComm.h"

class ScriptedComm : public CComm {
public:
    ScriptedComm() : CComm(nullptr) {}

    CComm* Clone() override { return new ScriptedComm; }
    OSErr Open() override { return noErr; }
    void Close() override {}
    OSErr Read(char* buf, SInt32 max, SInt32* got) override {
        ++reads;
        *got = 0;
        if (chunks.empty())
            return endStatus;
        std::string& next = chunks.front();
        size_t n = std::min(next.size(), static_cast<size_t>(max));
        memcpy(buf, next.data(), n);
        next.erase(0, n);
        if (next.empty())
            chunks.pop_front();
        *got = static_cast<SInt32>(n);
        return noErr;
    }
    OSErr Write(const char* buf, SInt32 n) override {
        ++writes;
        if (writeStatus == noErr)
            sent.append(buf, static_cast<size_t>(n));
        return writeStatus;
    }

    std::deque<std::string> chunks;
    OSErr endStatus = kVoskanCommErr;
    std::string sent;
    OSErr writeStatus = noErr;
    int reads = 0;
    int writes = 0;
};
