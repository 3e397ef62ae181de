// The job-data file the vendor's filter reads: "/tmp/Vanta.temp" followed by a 32-bit random
// number, holding an XML property list whose root is one array of (integer site, data) pairs.
//
// The file is created exclusively and without following links, so that a file or link planted at
// the chosen name is never written through (another number is drawn instead), and written
// through its descriptor. Before any byte is written it is made readable by its owner and the
// print spooler's user only (mode 0600 and an access-list entry, see SpoolerAccess.h), whatever
// the file-creation mask: the records hold passwords, and job data that another local user could
// rewrite would let them change the PostScript of the job. Where the file system takes no access
// list the file gets mode 0644 instead, so that the job still prints, and stderr says so once.
#pragma once

#include "platform/cf/CoreFoundation.h"

constexpr const char* kJobDataFilePrefix = "/tmp/Vanta.temp";

// How many names are tried before giving up.
constexpr int kJobDataFileAttempts = 64;

// Writes `data` to a new file "<prefix><number>" and returns its path in *path (a new string,
// the caller releases it). On failure nothing is left behind, *path is null and the result tells
// why: paramErr, memFullErr, dupFNErr (no free name), permErr, dskFulErr or ioErr.
OSStatus WriteJobDataFile(const char* prefix, CFDataRef data, CFStringRef* path);

// Fault injection for tests: when set, called before each write with the number of bytes about
// to be written; returning false makes that write fail with the given errno-style code (ENOSPC
// gives dskFulErr). Null removes it.
typedef bool (*JobDataWriteHook)(size_t bytes, int* error);
void SetJobDataWriteHook(JobDataWriteHook hook);
