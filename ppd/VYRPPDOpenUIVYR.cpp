// The reader that refuses a "*OpenUIVYR" block.
#include <cstring>

#include "ppd/CString.h"
#include "ppd/PPDErrorCodes.h"
#include "ppd/PPDStream.h"
#include "ppd/PointerList.h"
#include "ppd/VYRPPD.h"

namespace {

// Whether the line's first word (up to a blank, tab or colon) is "*CloseUIVYR".
bool IsCloser(const char* line) {
    static constexpr char kCloser[] = "*CloseUIVYR";
    constexpr size_t length = sizeof kCloser - 1;
    if (std::strncmp(line, kCloser, length) != 0)
        return false;
    const char next = line[length];
    return next == '\0' || next == ' ' || next == '\t' || next == ':';
}

} // namespace

PPDXErrorObj* VYRPPD::ParseOpenUIVYR(PPDStream& lines, const char* key, PointerList& flags) {
    Report(PPDErr_OpenUIVYRParsing2, key);
    char line[PPDStream::kMinLineBuffer];
    bool atLineStart = true;
    for (;;) {
        size_t length = 0;
        const bool ended = lines.GetLine(line, sizeof line, &length);
        if (!ended && !lines.LineCut() && length == 0)
            return NewError(PPDErr_OpenUIVYRParsing1, key, true);
        // The rest of a line cut at its maximum length is no line of its own.
        if (atLineStart && IsCloser(line))
            break;
        atLineStart = !lines.LineCut();
    }
    for (PointerListItr it = flags.Begin(); it != flags.End(); ++it)
        delete static_cast<CString*>(*it);
    flags.MakeEmpty();
    return nullptr;
}
