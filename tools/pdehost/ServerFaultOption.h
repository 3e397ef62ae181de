// --server-fault: a fault of the simulated print servers for one run of the dialog, so that a
// panel can be played against a slow, hung or failing server.
#pragma once

#include "platform/tolv/TolvSim.h"

#include <string>
#include <vector>

namespace pdehost {

// CALL=KIND[,KIND...][@NTH]: CALL is an interface call ("INIT_connect", "FEAT_getFeatureList",
// ...); each KIND is delay:MS (the call, or its ticket, answers MS milliseconds late), hang (it
// answers only when cancelled), status:N (it fails with N, a non-zero 16-bit status) or early
// (NB_block only: the wait ends at once, its operation still running); NTH
// (from 1) picks one call of the run, else every call has the fault. False, with a message,
// for anything else.
bool ParseServerFault(const std::string& text, tolvsim::Fault& fault, std::string& error);

// The faults of the run, in force from construction to destruction (all faults are cleared
// then, when there were any).
class ServerFaultsForRun {
public:
    explicit ServerFaultsForRun(const std::vector<tolvsim::Fault>& faults);
    ~ServerFaultsForRun();
    ServerFaultsForRun(const ServerFaultsForRun&) = delete;
    ServerFaultsForRun& operator=(const ServerFaultsForRun&) = delete;

private:
    bool mAny;
};

} // namespace pdehost
