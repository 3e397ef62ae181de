// Picture resources without resource forks. A bundle's picture table, Resources/Pictures.plist
// (an XML property list holding one dictionary), maps each picture's identifier, in decimal
// ("128"), to the name of a PNG file in the same Resources folder. Pictures are looked up along
// the resource chain of the string lists (StringLists.h): the open bundle maps, the most
// recently opened first, then the main bundle.
#pragma once

#include "platform/quickdraw/QDTypes.h"

typedef struct OpaquePicture* PicHandle;

CARBON_EXTERN_C_BEGIN

// The picture `picID` of the first table along the chain that names it, loaded; null when no
// table names it or its file is missing or no PNG. Freed with KillPicture.
CARBON_EXPORT PicHandle GetPicture(SInt16 picID);
// Draws the picture scaled into `dstRect` of the current port (an image item of its display
// list); nothing for a null picture or rectangle.
CARBON_EXPORT void DrawPicture(PicHandle myPicture, const Rect* dstRect);
CARBON_EXPORT void KillPicture(PicHandle myPicture);

CARBON_EXTERN_C_END
