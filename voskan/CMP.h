// CMP: Resource Manager calls that may be made from any thread. The Resource Manager belongs to
// the main thread: a call made on another thread (a preemptive task) is run on the main thread
// through the platform (the caller waits for it), one made on the main thread runs directly.
#pragma once

#include <functional>
#include <vector>

#include "platform/cf/MacTypes.h"
#include "voskan/VoskanPlatform.h"

class CMP {
public:
    virtual ~CMP();

    // Whether the calling thread is not the main thread.
    static bool IsPreemptive();
    // Runs `work` where Resource Manager calls may run: on the main thread, waiting for it, when
    // called from another thread; directly otherwise.
    static void Run(const std::function<void()>& work);

    // The Resource Manager calls, each returning what the platform's call returns. Resource data
    // is copied out, so there is nothing to release afterwards.
    static SInt16 FSpOpenResFile(const FSSpec& spec, SInt8 permission);
    static void CloseResFile(SInt16 refNum);
    static void UseResFile(SInt16 refNum);
    static OSErr UpdateResFile(SInt16 refNum);
    static OSErr GetResource(ResType type, SInt16 id, std::vector<UInt8>* data);
    static OSErr Get1Resource(ResType type, SInt16 id, std::vector<UInt8>* data);
    static OSErr GetIndResource(ResType type, SInt16 index, std::vector<UInt8>* data);
    static OSErr Get1IndResource(ResType type, SInt16 index, std::vector<UInt8>* data);
    static OSErr GetNamedResource(ResType type, ConstStr255Param name, std::vector<UInt8>* data);
    static OSErr AddResource(ResType type, SInt16 id, const std::vector<UInt8>& data);
    // Item `index` (from 1) of the 'STR#' resource strListID along the chain; empty when there
    // is none.
    static void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);

private:
    // Runs a platform call through Run and hands back its result.
    template <typename Call> static auto Routed(Call call) {
        decltype(call(GetVoskanPlatform())) result{};
        Run([&] { result = call(GetVoskanPlatform()); });
        return result;
    }
};
