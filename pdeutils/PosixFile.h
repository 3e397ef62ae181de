// Descriptor-level helpers shared by the files this library writes itself.
#pragma once

#include "platform/cf/CoreFoundation.h"

#include <cstddef>
#include <functional>
#include <string>

// The Mac result for a failed write, create or rename: dskFulErr, permErr, memFullErr, else
// ioErr. Callers that also open or read map their own lookup errors (ENOENT...) first.
OSStatus OSStatusFromWriteErrno(int error);

// Writes all `length` bytes through `fd` in pieces of at most `chunk` bytes, retrying
// interrupted writes; 0 or an errno value. `beforeWrite` (optional) is called with the size of
// each piece about to be written and fails it by returning an errno value other than 0;
// `afterWrite` (optional) is called with the bytes written so far.
int WriteAllBytes(int fd, const UInt8* bytes, size_t length, size_t chunk,
                  const std::function<int(size_t piece)>& beforeWrite = nullptr,
                  const std::function<void(size_t writtenSoFar)>& afterWrite = nullptr);

// Makes every missing folder of `dir`, mode 0700 (the folders hold per-user files, which others
// have no business listing); 0 or an errno value (ENOTDIR when a part of it is not a folder).
int MakeFolders(const std::string& dir);
