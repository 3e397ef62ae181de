/*
 * Turns the --server-fault text CALL=KIND[,KIND...][@NTH] into one tolvsim::Fault, and keeps a
 * run's faults in force for a scope. ParseServerFault resets the fault, splits off the call name
 * and the optional call number, then passes each comma-separated kind to ParseKind. ParseKind
 * finds the kind's name in kKinds and lets that entry's setter fill its field. All kinds write
 * into the same fault, so a repeated kind overwrites the earlier one. ServerFaultsForRun injects
 * every fault when it is built and clears all faults when it goes, but only if it injected any.
 */
#include "tools/pdehost/ServerFaultOption.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>

namespace pdehost {

namespace {

// from_chars must use up the whole text, so "12x" fails because end stops short, and "" fails the
// emptiness test. Both bounds are inclusive.
bool ParseNumber(const std::string& text, long low, long high, long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= low &&
           out <= high;
}

// The field is written even when the argument fails. Only the returned flag says whether the
// argument fit: "600000" passes, "600001" fails.
bool SetDelay(const std::string& arg, tolvsim::Fault& fault) {
    long ms = 0;
    bool ok = ParseNumber(arg, 0, 600000, ms);
    fault.delayMs = int(ms);
    return ok;
}

// Only an empty argument is accepted. "hang:" yields an empty argument and passes just as "hang"
// does, while "hang:1" fails.
bool SetHang(const std::string& arg, tolvsim::Fault& fault) {
    fault.hang = true;
    return arg.empty();
}

bool SetEarly(const std::string& arg, tolvsim::Fault& fault) {
    fault.early = true;
    return arg.empty();
}

bool SetStatus(const std::string& arg, tolvsim::Fault& fault) {
    long status = 0;
    // Zero is refused because the call must fail. For example "status:-50" sets -50.
    bool ok = ParseNumber(arg, INT16_MIN, INT16_MAX, status) && status != 0;
    fault.status = TolvStatus(status);
    return ok;
}

// name is compared exactly with the text before the colon. form is what the error message says the
// kind should look like.
struct FaultKind {
    const char* name;
    bool (*set)(const std::string& arg, tolvsim::Fault& fault);
    const char* form;
};

const FaultKind kKinds[] = {
    {"delay", SetDelay, "delay:MS (0 to 600000)"},
    {"hang", SetHang, "hang"},
    {"status", SetStatus, "status:N (a non-zero status from -32768 to 32767)"},
    {"early", SetEarly, "early"},
};

// One KIND of the list: NAME or NAME:ARG.
bool ParseKind(const std::string& text, tolvsim::Fault& fault, std::string& error) {
    // Without a colon, substr(0, npos) takes the whole text as the name and the argument is empty.
    size_t colon = text.find(':');
    std::string name = text.substr(0, colon);
    std::string arg = colon == std::string::npos ? "" : text.substr(colon + 1);
    const auto* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const FaultKind& k) { return name == k.name; });
    if (kind == std::end(kKinds)) {
        error =
            "--server-fault: unknown fault \"" + text + "\" (delay:MS, hang, status:N or early)";
        return false;
    }
    // A false result from the setter means the argument did not fit the kind's form.
    if (!kind->set(arg, fault)) {
        error = "--server-fault: \"" + text + "\" is not " + kind->form;
        return false;
    }
    return true;
}

} // namespace

bool ParseServerFault(const std::string& text, tolvsim::Fault& fault, std::string& error) {
    // The fault is cleared so that fields from an earlier parse into the same object cannot carry
    // over.
    fault = {};
    size_t equals = text.find('=');
    // The '@' is looked for only from the '=' on, so an '@' inside CALL is not taken for NTH.
    size_t at = text.find('@', equals == std::string::npos ? 0 : equals);
    if (equals == std::string::npos || equals == 0) {
        error = "--server-fault needs CALL=FAULT[,FAULT...][@NTH], got \"" + text + "\"";
        return false;
    }
    fault.call = text.substr(0, equals);
    long nth = 0;
    // nth stays 0 when there is no '@'. Example: "FEAT_getFeatureList=hang@2" gives call
    // FEAT_getFeatureList and nth 2.
    if (at != std::string::npos && !ParseNumber(text.substr(at + 1), 1, INT_MAX, nth)) {
        error = "--server-fault: the call to fail is a number from 1, got \"" +
                text.substr(at + 1) + "\"";
        return false;
    }
    fault.nth = int(nth);
    // The kinds run from just after '=' to just before '@'. For "X=delay:5,early@3", equals is 1
    // and at is 15, so the length is 13 and the text is "delay:5,early". With no '@', the npos
    // length reaches the end.
    std::string kinds = text.substr(equals + 1, at == std::string::npos ? at : at - equals - 1);
    // Looping while start <= size makes an empty list ("X=") or a trailing comma ("delay:5,")
    // parse one empty kind, which is unknown and fails. The loop ends once start passes the size.
    for (size_t start = 0; start <= kinds.size();) {
        // min turns npos into the size, so the last kind runs to the end of the text.
        size_t comma = std::min(kinds.find(',', start), kinds.size());
        if (!ParseKind(kinds.substr(start, comma - start), fault, error)) {
            return false;
        }
        start = comma + 1;
    }
    return true;
}

ServerFaultsForRun::ServerFaultsForRun(const std::vector<tolvsim::Fault>& faults)
    : mAny(!faults.empty()) {
    for (const tolvsim::Fault& fault : faults) {
        tolvsim::InjectFault(fault);
    }
}

ServerFaultsForRun::~ServerFaultsForRun() {
    if (mAny) {
        tolvsim::ClearFaults();
    }
}

} // namespace pdehost
