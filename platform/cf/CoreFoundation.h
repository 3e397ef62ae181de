// The CoreFoundation stand-in: include this one header.
#pragma once

#include "platform/cf/MacTypes.h"

#include "platform/cf/CFBase.h"

#include "platform/cf/CFArray.h"
#include "platform/cf/CFBundle.h"
#include "platform/cf/CFData.h"
#include "platform/cf/CFDate.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFError.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/CFPlugIn.h"
#include "platform/cf/CFPreferences.h"
#include "platform/cf/CFPropertyList.h"
#include "platform/cf/CFRunLoop.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFTimeZone.h"
#include "platform/cf/CFURL.h"
#include "platform/cf/CFUUID.h"
