// Styled Unicode text (ATSUI) on the fixed text metrics of the QuickDraw stand-in: styles carry a
// font, a size and the QuickDraw face attributes; a text layout holds UTF-16 text in runs of
// styles and is measured and drawn on one line. Each UTF-16 unit advances as QuickDraw's text of
// the run's size and face does (QDPort.h: (size + 1) / 2 pixels, one more when bold); the ascent
// is the size, the descent size / 4 + 1. A layout may have a line width and a truncation: a line
// wider than the width is then shortened with an ellipsis (U+2026) at its end, start or middle,
// for measuring and drawing alike. Drawing appends one text item per run to the current port's
// display list. The only font is "System Font" (the theme fonts' family, GetThemeFont). Main
// thread only.
#pragma once

#include "platform/cf/MacTypes.h"
#include "platform/hitoolbox/CarbonBase.h"
#include "platform/quickdraw/QDTypes.h"

CARBON_EXTERN_C_BEGIN

// 16.16 fixed-point numbers.
typedef SInt32 Fixed;
#define Long2Fix(n) ((Fixed)((SInt32)(n)*65536))
#define Fix2Long(f) ((SInt32)((f) / 65536))

typedef struct OpaqueATSUStyle* ATSUStyle;
typedef struct OpaqueATSUTextLayout* ATSUTextLayout;
typedef UInt32 ATSUFontID;
typedef UInt32 ATSUAttributeTag;
typedef void* ATSUAttributeValuePtr;
typedef const void* ConstATSUAttributeValuePtr;
typedef Fixed ATSUTextMeasurement;
typedef UInt32 UniCharArrayOffset;
typedef const UniChar* ConstUniCharArrayPtr;
typedef UInt32 ATSULineTruncation;
typedef UInt32 ATSUVerticalCharacterType;
typedef UInt32 FontNameCode;
typedef UInt32 FontPlatformCode;
typedef UInt32 FontScriptCode;
typedef UInt32 FontLanguageCode;

enum : ATSUAttributeTag {
    // Layout (line) controls.
    kATSULineWidthTag = 1,       // ATSUTextMeasurement; 0: no width
    kATSULineRotationTag = 2,    // Fixed: degrees counterclockwise about the line's origin
    kATSULineTruncationTag = 12, // ATSULineTruncation
    // Style attributes.
    kATSUQDItalicTag = 256,          // Boolean
    kATSUQDBoldfaceTag = 257,        // Boolean
    kATSUQDUnderlineTag = 258,       // Boolean
    kATSUQDCondensedTag = 259,       // Boolean
    kATSUQDExtendedTag = 260,        // Boolean
    kATSUFontTag = 261,              // ATSUFontID
    kATSUSizeTag = 262,              // Fixed, points
    kATSUVerticalCharacterTag = 284, // ATSUVerticalCharacterType
};

enum : ATSULineTruncation {
    kATSUTruncateNone = 0,
    kATSUTruncateStart = 1,
    kATSUTruncateEnd = 2,
    kATSUTruncateMiddle = 3,
};

enum : ATSUVerticalCharacterType {
    kATSUStronglyHorizontal = 0,
    kATSUStronglyVertical = 1,
};

enum : FontNameCode { kFontFullName = 4 };
enum : UInt32 {
    kFontNoPlatformCode = 0xFFFFFFFFU,
    kFontNoScriptCode = 0xFFFFFFFFU,
    kFontNoLanguageCode = 0xFFFFFFFFU,
};

// Offsets and lengths that stand for the whole text.
enum : UInt32 {
    kATSUFromTextBeginning = 0xFFFFFFFFU,
    kATSUToTextEnd = 0xFFFFFFFFU,
};

enum : ATSUFontID { kATSUInvalidFontID = 0 };

enum : OSStatus {
    kATSUInvalidTextLayoutErr = -8790,
    kATSUInvalidStyleErr = -8791,
    kATSUInvalidTextRangeErr = -8792,
    kATSUNotSetErr = -8793, // the attribute is not set (its default is given)
    kATSUInvalidAttributeValueErr = -8794,
    kATSUInvalidAttributeSizeErr = -8795,
    kATSUInvalidAttributeTagErr = -8796,
    kATSUInvalidFontErr = -8797,
};

// A new style: font "System Font", 12 points, plain, horizontal.
CARBON_EXPORT OSStatus ATSUCreateStyle(ATSUStyle* oStyle);
CARBON_EXPORT OSStatus ATSUDisposeStyle(ATSUStyle iStyle);
// Sets each tag to its value of the given size (the size of the tag's type exactly). Checks all
// first: an unknown tag, a wrong size or a bad value (an unknown font, a size not above 0) sets
// nothing.
CARBON_EXPORT OSStatus ATSUSetAttributes(ATSUStyle iStyle, ItemCount iAttributeCount,
                                         const ATSUAttributeTag iTag[],
                                         const ByteCount iValueSize[],
                                         const ATSUAttributeValuePtr iValue[]);
// The value of one attribute; kATSUNotSetErr (with the default value) when it was never set.
CARBON_EXPORT OSStatus ATSUGetAttribute(ATSUStyle iStyle, ATSUAttributeTag iTag,
                                        ByteCount iExpectedValueSize, ATSUAttributeValuePtr oValue,
                                        ByteCount* oActualValueSize);
// The font of that full name; kATSUInvalidFontErr when there is none.
CARBON_EXPORT OSStatus ATSUFindFontFromName(const void* iName, ByteCount iNameLength,
                                            FontNameCode iFontNameCode,
                                            FontPlatformCode iFontNamePlatform,
                                            FontScriptCode iFontNameScript,
                                            FontLanguageCode iFontNameLanguage,
                                            ATSUFontID* oFontID);

// A layout of iTextLength units of iText from iTextOffset (the text is copied), in runs whose
// lengths add up to iTextLength (kATSUToTextEnd as a run's length: the rest). The layout refers
// to the styles; they must outlive it.
CARBON_EXPORT OSStatus ATSUCreateTextLayoutWithTextPtr(
    ConstUniCharArrayPtr iText, UniCharArrayOffset iTextOffset, UniCharCount iTextLength,
    UniCharCount iTextTotalLength, ItemCount iNumberOfRuns, const UniCharCount iRunLengths[],
    ATSUStyle iStyles[], ATSUTextLayout* oTextLayout);
CARBON_EXPORT OSStatus ATSUDisposeTextLayout(ATSUTextLayout iTextLayout);
// Line controls: kATSULineWidthTag, kATSULineRotationTag and kATSULineTruncationTag.
CARBON_EXPORT OSStatus ATSUSetLayoutControls(ATSUTextLayout iTextLayout, ItemCount iAttributeCount,
                                             const ATSUAttributeTag iTag[],
                                             const ByteCount iValueSize[],
                                             const ATSUAttributeValuePtr iValue[]);
// The line's extent: *oTextAfter - *oTextBefore is its width (truncation applied); ascent and
// descent are of its largest style. Each output may be NULL.
CARBON_EXPORT OSStatus ATSUGetUnjustifiedBounds(
    ATSUTextLayout iTextLayout, UniCharArrayOffset iLineStart, UniCharCount iLineLength,
    ATSUTextMeasurement* oTextBefore, ATSUTextMeasurement* oTextAfter, ATSUTextMeasurement* oAscent,
    ATSUTextMeasurement* oDescent);
// Draws the line into the current port with the left end of its baseline at (iLocationX,
// iLocationY), port coordinates. A rotated line runs from there at its angle: each run's text item
// starts where the run before it ends, carries the angle, and its box is the bounding box of the
// rotated run.
CARBON_EXPORT OSStatus ATSUDrawText(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset,
                                    UniCharCount iLineLength, ATSUTextMeasurement iLocationX,
                                    ATSUTextMeasurement iLocationY);

CARBON_EXTERN_C_END
