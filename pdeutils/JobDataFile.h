// The job-data file the vendor's filter reads: "/tmp/Vanta.temp" followed by a 32-bit random
// number, holding an XML property list whose root is one array of (integer site, data) pairs.
//
// The file is created exclusively and without following links, so that a file or link planted at
// the chosen name is never written through (another number is drawn instead), and written
// through its descriptor. Before any byte is written it is made readable by its owner and the
// print spooler's user only (mode 0600 and an access-list entry, see SpoolerAccess.h), whatever
// the file-creation mask: the records may hold passwords, and job data that another local user
// could rewrite would let them change the PostScript of the job.
//
// Where that entry cannot be set (the file system takes no access lists, the spooler's user does
// not exist or cannot be looked up), a file whose records carry a password is not written at
// all; any other file gets mode 0644 instead, so that the job still prints, and the caller is
// given the reason to tell the user (stderr says it too, once in the process).
#pragma once

#include "platform/cf/CoreFoundation.h"

constexpr const char* kJobDataFilePrefix = "/tmp/Vanta.temp";

// Registered with Gestalt by the first standard-error line about files readable by everyone:
// the registry is one per process, where each bundle carries its own copy of this library.
constexpr OSType kJobDataReadableWarnedSelector = 0x4B574A77; // 'KWJw'

// How many names are tried before giving up.
constexpr int kJobDataFileAttempts = 64;

// The job-data file was not written because only the owner and the spooler's user may read a
// file that carries a password, and that could not be arranged.
constexpr OSStatus kJobDataNotPrivateErr = -5000; // afpAccessDenied

// Whether the records carry a password.
enum class JobDataContent { kPlain, kCarriesPassword };

// Writes `data` to a new file "<prefix><number>" and returns its path in *path (a new string,
// the caller releases it). On failure nothing is left behind, *path is null and the result tells
// why: paramErr, memFullErr, dupFNErr (no free name), permErr, dskFulErr, ioErr or
// kJobDataNotPrivateErr. *openReason (when given) is null when the file was limited to its
// owner and the spooler's user; otherwise it says why not (a static English text), for a file
// written readable by everyone (noErr) or one refused (kJobDataNotPrivateErr).
OSStatus WriteJobDataFile(const char* prefix, CFDataRef data, JobDataContent content,
                          CFStringRef* path, const char** openReason = nullptr);

// Fault injection for tests: when set, called before each write with the number of bytes about
// to be written; returning false makes that write fail with the given errno-style code (ENOSPC
// gives dskFulErr). Null removes it.
typedef bool (*JobDataWriteHook)(size_t bytes, int* error);
void SetJobDataWriteHook(JobDataWriteHook hook);
