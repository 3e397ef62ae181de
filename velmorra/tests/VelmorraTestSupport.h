// Shared set-up of the client's tests: the simulated servers of testdata/servers, a clean call
// log and fault list per test, and the check that every test leaves no interface allocation, no
// bad free and no open connection behind.
#pragma once

#include "platform/cf/CoreFoundation.h"
#include "platform/tolv/TolvSim.h"
#include "velmorra/VelmorraOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

void SetTestBundle(CFBundleRef bundle);

// A bundle of testdata/velmorra by folder name (registered for the process).
CFBundleRef TestBundle(const char* name);

class TolvTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The names of the logged calls, in order, without their arguments.
std::vector<std::string> CallNames();
// True when `names` appear in `log` in this order (other calls may come between).
bool InOrder(const std::vector<std::string>& log, const std::vector<std::string>& names);
