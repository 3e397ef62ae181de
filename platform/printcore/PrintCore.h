// The print-system stand-in: include this one header.
#pragma once

#include "platform/printcore/PMDefinitions.h"
#include "platform/printcore/PMSession.h"
#include "platform/printcore/PMTicket.h"
