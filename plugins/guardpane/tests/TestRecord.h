// A stand-in for the panel's option record in the secure-access tests.
#pragma once

#include <string>

#include "CSecureAccessClient.h"

struct TavrelOptionsData {
    std::string owner, password, account, serverAddress;
    bool firstConnection = false;
    WindowRef window = nullptr;
};
