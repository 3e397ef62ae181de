// Read access for the print spooler's user to a file that holds job data: the spooler's filter
// runs as the user the CUPS installation names (`User` in cups-files.conf, "lp" when it names
// none), and only it and the file's owner may read the file.
#pragma once

#include <pwd.h>
#include <string>
#include <sys/types.h>

// The spooler's user as cups-files.conf text names it: the value of its last `User` directive
// (directive names compared without regard to case, comments and blank lines skipped), "lp"
// when there is none.
std::string SpoolerUserName(const std::string& cupsFilesConf);

// The installation's cups-files.conf: $CUPS_SERVERROOT/cups-files.conf, else
// /etc/cups/cups-files.conf.
std::string CupsFilesConfPath();

// What a look-up of the spooler's user found: the user, no such user, or nothing, because the
// name service failed (then `error` holds why: EIO, EAGAIN, ENOMEM, ...). A passing failure of
// the name service is not "no such user".
enum class SpoolerLookup { kFound, kNotFound, kFailed };

// The spooler's user id, read from the installation's cups-files.conf (a missing file names
// "lp"); a name of digits only is taken as an id. An entry larger than the first buffer is
// looked up again with a larger one.
SpoolerLookup SpoolerUserID(uid_t& uid, int& error);

// How the access list of a job-data file could be set.
enum class SpoolerAccess {
    kGranted,       // owner read-write, the spooler's user read, nobody else anything
    kNoAccessLists, // the file system takes no access lists
    kNoSuchUser,    // the spooler's user does not exist
    kLookupFailed,  // the spooler's user could not be looked up (error: why)
    kFailed,        // another failure (error: the errno value)
};
struct SpoolerGrant {
    SpoolerAccess access = SpoolerAccess::kGranted;
    int error = 0;
};

// Gives the file open on `fd` the access list owner read-write, the spooler's user read, nobody
// else anything (mode bits 0600 plus the entry), or tells why it could not.
SpoolerGrant GrantSpoolerRead(int fd);

// Fault injection for tests: the user look-up in place of getpwnam_r (same contract: 0 with
// *result null for no such user, ERANGE when the buffer is too small for the entry, another
// errno value for a failure of the name service). Null restores getpwnam_r.
typedef int (*PasswordLookup)(const char* name, struct passwd* entry, char* buffer, size_t size,
                              struct passwd** result);
void SetPasswordLookup(PasswordLookup lookup);
