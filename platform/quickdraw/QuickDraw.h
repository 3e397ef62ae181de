// The QuickDraw stand-in: drawing into recorded display lists with fixed text metrics, the
// CoreGraphics calls that draw PNG images, QuickTime's graphics import of picture files, and
// styled Unicode text (ATSUI).
#pragma once

#include "platform/quickdraw/ATSUnicode.h"
#include "platform/quickdraw/CGContext.h"
#include "platform/quickdraw/GraphicsImport.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDPort.h"
#include "platform/quickdraw/QDTypes.h"
