// Read access for the print spooler's user to a file that holds job data: the spooler's filter
// runs as the user the CUPS installation names (`User` in cups-files.conf, "lp" when it names
// none), and only it and the file's owner may read the file.
#pragma once

#include <string>
#include <sys/types.h>

// The spooler's user as cups-files.conf text names it: the value of its last `User` directive
// (directive names compared without regard to case, comments and blank lines skipped), "lp"
// when there is none.
std::string SpoolerUserName(const std::string& cupsFilesConf);

// The installation's cups-files.conf: $CUPS_SERVERROOT/cups-files.conf, else
// /etc/cups/cups-files.conf.
std::string CupsFilesConfPath();

// The spooler's user id, read from the installation's cups-files.conf (a missing file names
// "lp"); a name of digits only is taken as an id. False when no such user exists.
bool SpoolerUserID(uid_t& uid);

// Gives the file open on `fd` the access list owner read-write, the spooler's user read, nobody
// else anything (mode bits 0600 plus the entry). 0, or the errno value that prevented it:
// EOPNOTSUPP (or ENOTSUP) when the file system takes no access lists, ESRCH when the spooler's
// user does not exist.
int GrantSpoolerRead(int fd);
