// File Manager over POSIX files.
//
// There is one volume (the whole file system). An FSSpec names a file by the id of its parent
// directory and a leaf name of at most 63 bytes. A directory's id is a 32-bit hash of its
// canonical absolute path, so the same directory gets the same id in every process; each process
// keeps a registry from ids back to paths, filled whenever an FSSpec is made. An FSSpec whose
// directory id this process has not seen resolves to fnfErr (callers then fall back to a URL or a
// path). The root directory has the id fsRtDirID.
//
// An FSRef holds a canonical absolute path. Open files are identified by 16-bit reference numbers
// from a process-wide table; the file mark is the descriptor's offset.
//
// Results: noErr, fnOpnErr (reference number not open), eofErr (read or position past the end,
// with the bytes that were available), posErr (position before the start), fnfErr (no such file,
// or an unknown directory id), dirNFErr (no such directory), bdNamErr (name too long or
// containing '/'), nsvErr (another volume), dupFNErr (file exists), wrPermErr / permErr (access),
// notAFileErr (a directory where a file is needed), tmfoErr (too many open files), paramErr.
#pragma once

#include <climits>

#include "platform/cf/CFURL.h"
#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

// The reference number of the one volume; 0 and kOnSystemDisk are accepted as aliases for it.
enum : SInt16 {
    kFSVolumeRefNum = -100,
    kOnSystemDisk = -32768,
};

// Directory ids with a fixed meaning.
enum : SInt32 {
    fsRtParID = 1, // the parent of the root
    fsRtDirID = 2, // the root directory
};

// Open permissions.
enum : SInt8 {
    fsCurPerm = 0, // read and write when allowed, else read only
    fsRdPerm = 1,
    fsWrPerm = 2,
    fsRdWrPerm = 3,
    fsRdWrShPerm = 4,
};

// Positioning modes (the low two bits of posMode / positionMode).
enum : UInt16 {
    fsAtMark = 0,
    fsFromStart = 1,
    fsFromLEOF = 2,
    fsFromMark = 3,
};

// A classic file location: 70 bytes, 2-byte packed, as kept in stored settings.
#pragma pack(push, 2)
struct FSSpec {
    SInt16 vRefNum;
    SInt32 parID;
    Str63 name; // length-prefixed
};
#pragma pack(pop)
typedef struct FSSpec FSSpec;
typedef FSSpec* FSSpecPtr;
static_assert(sizeof(FSSpec) == 70, "FSSpec is stored as 70 bytes");

// A file-system object named by its canonical absolute path (NUL-terminated).
struct FSRef {
    char path[PATH_MAX];
};
typedef struct FSRef FSRef;
typedef FSRef* FSRefPtr;

// Finder information. Linux files have no type or creator: both read as 0.
struct FInfo {
    OSType fdType;
    OSType fdCreator;
    UInt16 fdFlags;
    Point fdLocation;
    SInt16 fdFldr;
};
typedef struct FInfo FInfo;

struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};
typedef struct HFSUniStr255 HFSUniStr255;

typedef UInt32 FSCatalogInfoBitmap;
enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoRsrcSizes = 0x00008000,
};

enum : UInt16 {
    kFSNodeIsDirectoryMask = 0x0010,
};

// The fields this File Manager fills; the rest of the Mac's catalog information is not kept by
// Linux file systems. Resource fork sizes are always 0.
struct FSCatalogInfo {
    UInt16 nodeFlags;
    SInt16 volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
    UInt64 rsrcLogicalSize;
    UInt64 rsrcPhysicalSize;
};
typedef struct FSCatalogInfo FSCatalogInfo;

// Locations. FSMakeFSSpec fills *spec from a directory id (0: the current directory) and a name:
// a leaf name, a relative path with '/' separators, or an absolute path (the id is then ignored);
// an empty name names the directory itself. The result is noErr when the object exists and
// fnfErr when only its directory does (the spec is filled in both cases).
CARBON_EXPORT OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName,
                                 FSSpec* spec);
CARBON_EXPORT OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
CARBON_EXPORT OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// maxPathSize counts the terminator; errFSPathTooLong when the path does not fit.
CARBON_EXPORT OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// Any output may be NULL. fsSpec gives bdNamErr when the leaf name is longer than 63 bytes.
CARBON_EXPORT OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                                     FSCatalogInfo* catalogInfo, HFSUniStr255* outName,
                                     FSSpec* fsSpec, FSRef* parentRef);

// Bridges to CFURL: false / NULL when the URL is not a file URL or the object does not exist.
CARBON_EXPORT Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
CARBON_EXPORT CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);

// Files.
CARBON_EXPORT OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType,
                              ScriptCode scriptTag);
CARBON_EXPORT OSErr FSpDelete(const FSSpec* spec);
// notAFileErr for a directory.
CARBON_EXPORT OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo);

// Data forks.
CARBON_EXPORT OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
// *count bytes from the mark; on return *count holds the bytes transferred. A read that reaches
// the end delivers what was there and gives eofErr.
CARBON_EXPORT OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr);
CARBON_EXPORT OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr);
CARBON_EXPORT OSErr FSReadFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                               ByteCount requestCount, void* buffer, ByteCount* actualCount);
CARBON_EXPORT OSErr FSWriteFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                                ByteCount requestCount, const void* buffer, ByteCount* actualCount);
CARBON_EXPORT OSErr FSGetForkSize(SInt16 forkRefNum, SInt64* forkSize);
CARBON_EXPORT OSErr FSClose(SInt16 refNum);
CARBON_EXPORT OSErr GetEOF(SInt16 refNum, SInt32* logEOF);
CARBON_EXPORT OSErr SetEOF(SInt16 refNum, SInt32 logEOF);
CARBON_EXPORT OSErr GetFPos(SInt16 refNum, SInt32* filePos);
// A position before the start gives posErr and leaves the mark; one past the end moves the mark
// to the end and gives eofErr.
CARBON_EXPORT OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff);

CARBON_EXTERN_C_END
