// QuickTime's graphics import of picture files, far enough to place and draw them: an importer
// is found for a file named by a URL data reference, reports the picture's natural size, and
// draws it (as a display-list image item) into a port at given bounds. TIFF and PNG files are
// recognised; their pixels are not decoded. Main thread only.
#pragma once

#include "platform/quickdraw/QDTypes.h"

CARBON_EXTERN_C_BEGIN

typedef struct ComponentInstanceRecord* ComponentInstance;
typedef ComponentInstance GraphicsImportComponent;
typedef SInt32 ComponentResult;

enum : OSType {
    URLDataHandlerSubType = 0x75726C20, // 'url ': the data reference holds URL text
};

enum : SInt32 {
    graphicsModeStraightAlpha = 256,
};

enum : OSErr {
    cantFindHandler = -2003, // no importer for the data: not a picture file it knows
};

enum : ComponentResult {
    badComponentInstance = (ComponentResult)0x80008001,
};

// dataRef: a handle holding the URL text of a file (a terminating NUL is allowed), of type
// URLDataHandlerSubType. fnfErr when the file cannot be read, cantFindHandler when it is not a
// TIFF or PNG picture with a readable size, paramErr for another data reference.
CARBON_EXPORT OSErr GetGraphicsImporterForDataRef(Handle dataRef, OSType dataRefType,
                                                  GraphicsImportComponent* gi);
CARBON_EXPORT ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent gi,
                                                             Rect* naturalBounds);
// The port to draw into (NULL: the current port at the time of drawing).
CARBON_EXPORT ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent gi, CGrafPtr port,
                                                      void* gdh);
// Where to draw; the natural bounds until set.
CARBON_EXPORT ComponentResult GraphicsImportSetBoundsRect(GraphicsImportComponent gi,
                                                          const Rect* bounds);
CARBON_EXPORT ComponentResult GraphicsImportSetGraphicsMode(GraphicsImportComponent gi,
                                                            SInt32 graphicsMode,
                                                            const RGBColor* opColor);
CARBON_EXPORT ComponentResult GraphicsImportDraw(GraphicsImportComponent gi);
CARBON_EXPORT OSErr CloseComponent(ComponentInstance aComponentInstance);

CARBON_EXTERN_C_END
