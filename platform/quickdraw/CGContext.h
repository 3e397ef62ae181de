// The CoreGraphics calls that draw PNG images into controls: a context over a QuickDraw port,
// its transformation, data providers over files, and PNG images.
//
// A context from QDBeginCGContext draws into the port's display list. Its space has the origin
// at the port's bottom-left corner and y growing upwards, as CoreGraphics has it; the current
// transformation (translate, scale) applies on top. An image drawn into a rectangle is recorded
// in port coordinates, with `flipped` set when the transformation mirrors it vertically.
//
// Images are read far enough to know that they are PNG files and their size; the pixels are not
// decoded. Main thread only.
#pragma once

#include "platform/cf/CFURL.h"
#include "platform/quickdraw/QDTypes.h"

CARBON_EXTERN_C_BEGIN

typedef double CGFloat;

typedef struct CGPoint {
    CGFloat x;
    CGFloat y;
} CGPoint;

typedef struct CGSize {
    CGFloat width;
    CGFloat height;
} CGSize;

typedef struct CGRect {
    CGPoint origin;
    CGSize size;
} CGRect;

typedef struct CGAffineTransform {
    CGFloat a, b, c, d;
    CGFloat tx, ty;
} CGAffineTransform;

static inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    CGRect r = {{x, y}, {width, height}};
    return r;
}
static inline CGPoint CGPointMake(CGFloat x, CGFloat y) {
    CGPoint p = {x, y};
    return p;
}
static inline CGSize CGSizeMake(CGFloat width, CGFloat height) {
    CGSize s = {width, height};
    return s;
}

typedef struct CGContext* CGContextRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGImage* CGImageRef;

typedef SInt32 CGColorRenderingIntent;
enum : CGColorRenderingIntent { kCGRenderingIntentDefault = 0 };

// ---- Contexts over ports ----

// paramErr for an invalid port or a NULL out-parameter.
CARBON_EXPORT OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef* outContext);
// Ends the context (it must be the one begun on the port); *inoutContext is cleared.
CARBON_EXPORT OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef* inoutContext);

CARBON_EXPORT void CGContextSaveGState(CGContextRef c);
CARBON_EXPORT void CGContextRestoreGState(CGContextRef c);
CARBON_EXPORT void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
CARBON_EXPORT void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
// Records the image in the rectangle (in the context's space) as a display-list image item.
CARBON_EXPORT void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);
CARBON_EXPORT void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green,
                                            CGFloat blue, CGFloat alpha);
// Records a painted rectangle in the fill colour.
CARBON_EXPORT void CGContextFillRect(CGContextRef c, CGRect rect);

// ---- Data providers and images ----

// The bytes of a file (read when the provider is made; at most 64 MiB). NULL when it cannot be
// read. CF-style reference counting: the caller releases.
CARBON_EXPORT CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
CARBON_EXPORT CGDataProviderRef CGDataProviderCreateWithFilename(const char* filename);
CARBON_EXPORT void CGDataProviderRelease(CGDataProviderRef provider);

// NULL unless the provider's bytes begin with the PNG signature and a well-formed header chunk
// with a width and height of at least 1.
CARBON_EXPORT CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source,
                                                          const CGFloat* decode,
                                                          Boolean shouldInterpolate,
                                                          CGColorRenderingIntent intent);
CARBON_EXPORT size_t CGImageGetWidth(CGImageRef image);
CARBON_EXPORT size_t CGImageGetHeight(CGImageRef image);
CARBON_EXPORT void CGImageRelease(CGImageRef image);
// The file name the image was read from (last path component), for display lists; "" if none.
CARBON_EXPORT const char* _CGImageGetName(CGImageRef image);

CARBON_EXTERN_C_END
