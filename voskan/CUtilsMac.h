// Resource Manager and platform utilities of the comm library. Every Resource Manager operation
// runs through CMP (on the main thread when called from another), with the given resource file
// made current for it and the previous one made current again after it.
//
// String lists are 'STR#' resources: a 16-bit big-endian count, then that many length-prefixed
// strings. Multi-byte values in resources are big-endian. resNotFound (-192) means the file
// reference was -1, or the resource or string was not found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/cf/MacTypes.h"
#include "platform/hitoolbox/Files.h"

struct PixMap;

// The international number, currency, date and time conventions of a locale, laid out as the
// Mac's 'itl0' resource.
struct Intl0Rec {
    char decimalPt, thousSep, listSep; // thousSep 0 when the locale groups no digits
    char currSym1, currSym2, currSym3; // the currency symbol in Mac Roman, 0 after its end
    UInt8 currFmt;                     // kCurrSymLead, kCurrLeadingZ, kCurrTrailingZ
    UInt8 dateOrder;                   // kMDY, kDMY, kYMD, ...
    UInt8 shrtDateFmt;                 // kCentury, kMonthLeadingZ, kDayLeadingZ
    char dateSep;
    UInt8 timeCycle;            // kTimeCycle24 or kTimeCycle12
    UInt8 timeFmt;              // kSecLeadingZ, kMinLeadingZ, kHourLeadingZ
    char mornStr[4], eveStr[4]; // the AM and PM texts, cut to 4 bytes, 0 after their end
    char timeSep;
    char timeSuffixes[8];
    UInt8 metricSys; // 255 metric, 0 not
    SInt16 intl0Vers;

    enum : UInt8 { kMDY = 0, kDMY = 1, kYMD = 2, kMYD = 3, kDYM = 4, kYDM = 5 };
    enum : UInt8 { kCentury = 128, kMonthLeadingZ = 64, kDayLeadingZ = 32 };
    enum : UInt8 { kTimeCycle24 = 0, kTimeCycle12 = 255 };
    enum : UInt8 { kSecLeadingZ = 128, kMinLeadingZ = 64, kHourLeadingZ = 32 };
    enum : UInt8 { kCurrSymLead = 16, kCurrTrailingZ = 64, kCurrLeadingZ = 128 };
};

class CUtilsMac {
public:
    static constexpr ResType kStringListType = 0x53545223; // 'STR#'
    static constexpr SInt16 kUnitStringList = 7049;        // byte-count units, items 2 to 5

    // ---- Strings
    // The index-th string (1-based) of the 'STR#' resource id: in the file resFile / along the
    // resource chain / in the file `file` (opened for the lookup and closed after it). resNotFound
    // and an empty out when the file cannot be used, the resource is missing or index is not one
    // of its strings.
    static OSErr GetPString(SInt16 resFile, Str255& out, SInt16 id, SInt16 index);
    static OSErr GetPString(Str255& out, SInt16 id, SInt16 index);
    static OSErr GetPString(const FSSpec& file, Str255& out, SInt16 id, SInt16 index);
    // The same as zero-terminated text in `out` of `size` bytes (cut to fit).
    static OSErr GetCString(SInt16 resFile, char* out, size_t size, SInt16 id, SInt16 index);
    static OSErr GetCString(char* out, size_t size, SInt16 id, SInt16 index);
    static OSErr GetCString(const FSSpec& file, char* out, size_t size, SInt16 id, SInt16 index);
    // The number of strings of the 'STR#' resource id in resFile; 0 when it is missing.
    static SInt16 GetStringCount(SInt16 resFile, SInt16 id);

    // ---- Reading resources
    // Copies the resource (type, id) into `buffer` of `size` bytes: of the file resFile
    // (ReadLocalRes), along the chain (ReadChainRes) or of the file `file` (ReadRes). At most
    // `size` bytes are copied; *length (when given) receives the resource's whole size.
    static OSErr ReadLocalRes(SInt16 resFile, ResType type, SInt16 id, void* buffer, size_t size,
                              size_t* length = nullptr);
    static OSErr ReadChainRes(ResType type, SInt16 id, void* buffer, size_t size,
                              size_t* length = nullptr);
    static OSErr ReadRes(const FSSpec& file, ResType type, SInt16 id, void* buffer, size_t size,
                         size_t* length = nullptr);
    // Typed forms: a big-endian 16- or 32-bit value (resNotFound when the resource is shorter),
    // or the whole data.
    static OSErr ReadLocalRes(SInt16 resFile, ResType type, SInt16 id, SInt16& value);
    static OSErr ReadLocalRes(SInt16 resFile, ResType type, SInt16 id, SInt32& value);
    static OSErr ReadLocalRes(SInt16 resFile, ResType type, SInt16 id, std::vector<UInt8>& data);
    static OSErr ReadChainRes(ResType type, SInt16 id, SInt16& value);
    static OSErr ReadChainRes(ResType type, SInt16 id, SInt32& value);
    static OSErr ReadChainRes(ResType type, SInt16 id, std::vector<UInt8>& data);

    // ---- Changing resources
    // Replaces the resource (type, id) of the file resFile / of the file `file` with a copy of
    // `size` bytes of `data`: an existing one is removed, the copy added and the file written.
    static OSErr WriteLocalRes(SInt16 resFile, ResType type, SInt16 id, const void* data,
                               size_t size);
    static OSErr WriteRes(const FSSpec& file, ResType type, SInt16 id, const void* data,
                          size_t size);
    // The number of resources of a type in resFile (0 when it cannot be used).
    static SInt16 CountRes(SInt16 resFile, ResType type);
    // Removes the resource (type, id) / every resource of a type from resFile and writes it.
    static OSErr DeleteRes(SInt16 resFile, ResType type, SInt16 id);
    static OSErr DeleteAllRes(SInt16 resFile, ResType type);

    // ---- Platform utilities
    // The four characters of a type code, zero-terminated.
    static void OSTypeToCStr(OSType type, char (&out)[5]);
    // Whether two FSSpecs name the same file (volume, folder and name, exactly).
    static bool FSpCompare(const FSSpec& a, const FSSpec& b);
    // Whether the command / option key is held down now.
    static bool CheckCommandKey();
    static bool CheckOptionKey();
    // Keeping the machine awake is the session's business on Linux: both do nothing.
    static void DisableSleep();
    static void EnableSleep();
    static void MemMove(void* dst, const void* src, size_t count);
    static void Clear(void* dst, size_t count);
    // A byte count as text with a unit, "." as decimal point whatever the locale: below 1024 the
    // count in whole bytes ("%d%s"); otherwise in the largest of KB, MB and GB that keeps the
    // number at 1 or more, with two decimals below 10, one below 100, none above ("%.2f%s",
    // "%.1f%s", "%.0f%s"). The units are items 2 to 5 of 'STR#' 7049 along the chain (each at
    // most 31 characters; none when missing). `out` holds `size` bytes (cut to fit).
    static void GetMBString(uint64_t bytes, char* out, size_t size);
    // Rotates `src` into `dst` about their centres by `degrees` (clockwise on screen, where
    // rows run downward):
    // each destination pixel takes the source pixel it comes from (nearest), and keeps its value
    // when that lies outside the source. -1 when the two depths differ or are below one byte;
    // 0 (and nothing done) for an empty destination or source.
    static OSErr RotatePixMap(const PixMap& src, PixMap& dst, double degrees);
    // Draws the length-prefixed text (Mac Roman) in the current port's size and style, rotated
    // by `degrees` (clockwise on screen, as RotatePixMap turns) about the pen position, where
    // its baseline starts; the pen stays. The toolkit draws it as one rotated line.
    static void DrawRotatedString(ConstStr255Param text, double degrees);
    // The conventions of the locale `localeName` ("" : the user's, from LC_ALL, LC_* and LANG).
    // paramErr (and `out` untouched) for a locale the system does not have.
    static OSErr GetIntl0Rec(Intl0Rec& out, const char* localeName = "");
};
