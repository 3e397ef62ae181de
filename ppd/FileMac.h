// FileMac: a file named by the platform's classic location (FSSpec), with its data fork and
// (where the platform has one) its resource fork. Operations record and return the platform's
// result: 0 success, -38 a fork that is not open, -39 end of file, -43 no such file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/hitoolbox/Carbon.h"

class FileMac {
public:
    // Not valid.
    FileMac();
    // Valid when the name is not empty and fits a location (at most 63 bytes for a leaf name).
    FileMac(int16_t vRefNum, int32_t dirID, const char* name);
    // Always valid.
    explicit FileMac(const FSSpec& spec);
    virtual ~FileMac();
    FileMac(const FileMac&) = delete;
    FileMac& operator=(const FileMac&) = delete;

    bool valid() const { return mValid; }
    OSErr getError() const { return mLastError; }

    virtual void getFileInfo(FSSpec* spec) const;
    // Volume, directory and the name as NUL-terminated text (nameSize bytes, 64 hold any name).
    virtual void getFileInfo(int16_t* vRefNum, int32_t* dirID, char* name, size_t nameSize) const;
    virtual const FSSpec& getFileInfo() const { return mSpec; }
    virtual void getFileName(char* name, size_t nameSize) const;
    // True when the platform can read the file's finder information.
    virtual bool exists();

    virtual OSErr openDataFork(char permission);
    // -38 when the fork is not open.
    virtual OSErr closeDataFork();
    virtual OSErr createDataFork(uint32_t creator, uint32_t type);
    // -1 unless open.
    virtual int16_t getDataForkRefNum() const { return mDataForkOpen ? mDataRefNum : -1; }
    virtual bool dataForkOpen() const { return mDataForkOpen; }
    // Write or read at the fork's mark; -38 when the fork is not open. A read that reaches the
    // end delivers what was there (in *count) and gives -39.
    virtual OSErr dataForkWrite(const char* data, uint32_t count);
    virtual OSErr dataForkRead(char* buffer, uint32_t* count);
    // The data fork's length; 0 when it cannot be read.
    uint32_t dataForkSize();

    OSErr OpenResourceFork(char permission);
    bool ResourceForkOpen() const { return mResourceForkOpen; }
    void CloseResourceFork();
    int16_t GetResourceForkRefNum() const { return mResourceForkOpen ? mResourceRefNum : -1; }
    // Makes this file's open resource fork current, remembering the current one.
    bool Use();
    // Makes the remembered resource file current again; false when none was remembered.
    bool Restore();

protected:
    OSErr mLastError = noErr;
    bool mValid = false;
    FSSpec mSpec{};
    bool mResourceForkOpen = false;
    int16_t mResourceRefNum = -1;
    int16_t mPreviousResFile = -1;
    bool mDataForkOpen = false;
    int16_t mDataRefNum = -1;
};
