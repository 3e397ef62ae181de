/*
 * Defines the virtual destructor and a HandleMsgs that does nothing.
 */
#include "voskan/CProCon.h"

CProCon::~CProCon() = default;

void CProCon::HandleMsgs() {}
