// tolvvyr_color: the vendor's colour-server interface (colour-setting sets, profiles, device
// links), answered by the simulated servers of TolvSim.h. Conventions as in tolv10.h.
//
// Key walk of a CLDF session: CLDF_setNextKey makes the next key current and returns 0, or returns
// non-zero (kTolvErrNotFound) after the last key, which ends the walk. CLDF_getNextValue returns
// the current key's next value with 0, and non-zero once the values are used up.
#pragma once

#include "platform/tolv/tolv10.h"

extern "C" {

TOLV_EXPORT TolvStatus CLDF_openSession(TolvHandle handle, const char* name, const char* reserved1,
                                        const char* reserved2, const char* reserved3,
                                        const char* reserved4, int32_t mode, TolvSession* session,
                                        NBTicket ticket);
TOLV_EXPORT TolvStatus CLDF_closeSession(TolvSession session, int32_t flags);
TOLV_EXPORT TolvStatus CLDF_setNextKey(TolvSession session, int32_t flags);
TOLV_EXPORT TolvStatus CLDF_getCurrentKey(TolvSession session, char** key, int32_t flags);
TOLV_EXPORT TolvStatus CLDF_getDefaultValue(TolvSession session, char** value, int32_t flags);
TOLV_EXPORT TolvStatus CLDF_getNextValue(TolvSession session, char** value, int32_t flags);

TOLV_EXPORT TolvStatus COLR_openSession(TolvHandle handle, const char* name, const char* kind,
                                        const char* user, const char* locale, const char* client,
                                        const char* password, TolvSession* session,
                                        NBTicket ticket);
TOLV_EXPORT TolvStatus COLR_closeSession(TolvSession session, int32_t flags);

TOLV_EXPORT TolvStatus ICCM_mapDescriptionToProfile(TolvSession session, const char* description,
                                                    char** profile, NBTicket ticket);
// The name of the device link joining the two profiles; kTolvErrNotFound when there is none.
TOLV_EXPORT TolvStatus ICCM_doesDeviceLinkProfileExist(TolvSession session, const char* source,
                                                       const char* destination, int32_t maxLength,
                                                       char** name, NBTicket ticket);

} // extern "C"
