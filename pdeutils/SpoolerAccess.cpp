// Read access for the print spooler's user.
#include "pdeutils/SpoolerAccess.h"

#include <acl/libacl.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/acl.h>
#include <vector>

namespace {

// cups-files.conf is a few kilobytes; more than this is not read.
constexpr std::streamsize kMaxConfBytes = 64 << 10;

// The first buffer for a user entry, and the largest one tried: an entry with a long member
// list or home path may not fit the first.
constexpr size_t kFirstEntryBytes = 4096;
constexpr size_t kMaxEntryBytes = 1 << 20;
constexpr int kMaxInterruptions = 8;

std::atomic<PasswordLookup> gLookup{nullptr};

// The errors getpwnam_r gives for a name that is not there (besides 0 with no entry).
bool MeansNotFound(int error) {
    return error == ENOENT || error == ESRCH || error == EBADF || error == EPERM;
}

// Looks `name` up, with a larger buffer as long as the entry does not fit, up to the limit.
SpoolerLookup LookUpUser(const std::string& name, uid_t& uid, int& error) {
    PasswordLookup lookup = gLookup.load();
    if (lookup == nullptr) {
        lookup = ::getpwnam_r;
    }
    std::vector<char> buffer(kFirstEntryBytes);
    for (int interrupted = 0;;) {
        struct passwd entry;
        struct passwd* found = nullptr;
        error = lookup(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < kMaxEntryBytes) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error == EINTR && ++interrupted < kMaxInterruptions) {
            continue;
        }
        if (error == 0 && found != nullptr) {
            uid = found->pw_uid;
            return SpoolerLookup::kFound;
        }
        if (error == 0 || MeansNotFound(error)) {
            error = 0;
            return SpoolerLookup::kNotFound;
        }
        return SpoolerLookup::kFailed;
    }
}

// The directive's value when `line` is a `User` directive.
bool UserDirective(const std::string& line, std::string& value) {
    std::istringstream words(line);
    std::string directive;
    std::string word;
    if (!(words >> directive >> word) || ::strcasecmp(directive.c_str(), "User") != 0) {
        return false;
    }
    value = word;
    return true;
}

std::string ReadConf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<size_t>(kMaxConfBytes), '\0');
    in.read(text.data(), kMaxConfBytes);
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.size() < 10 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

// user::rw- user:<uid>:r-- group::--- mask::r-- other::---
acl_t SpoolerReadList(uid_t uid) {
    const std::string text = "u::rw-,u:" + std::to_string(uid) + ":r--,g::---,m::r--,o::---";
    return ::acl_from_text(text.c_str());
}

} // namespace

std::string SpoolerUserName(const std::string& cupsFilesConf) {
    std::istringstream lines(cupsFilesConf);
    std::string line;
    std::string user = "lp";
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        UserDirective(line, user);
    }
    return user;
}

std::string CupsFilesConfPath() {
    const char* root = std::getenv("CUPS_SERVERROOT");
    return std::string(root != nullptr && root[0] != '\0' ? root : "/etc/cups") +
           "/cups-files.conf";
}

SpoolerLookup SpoolerUserID(uid_t& uid, int& error) {
    error = 0;
    const std::string name = SpoolerUserName(ReadConf(CupsFilesConfPath()));
    if (AllDigits(name)) {
        uid = static_cast<uid_t>(std::strtoul(name.c_str(), nullptr, 10));
        return SpoolerLookup::kFound;
    }
    return LookUpUser(name, uid, error);
}

SpoolerGrant GrantSpoolerRead(int fd) {
    uid_t uid = 0;
    int error = 0;
    switch (SpoolerUserID(uid, error)) {
    case SpoolerLookup::kNotFound:
        return {SpoolerAccess::kNoSuchUser, 0};
    case SpoolerLookup::kFailed:
        return {SpoolerAccess::kLookupFailed, error};
    case SpoolerLookup::kFound:
        break;
    }
    acl_t list = SpoolerReadList(uid);
    if (list == nullptr) {
        return {SpoolerAccess::kFailed, errno != 0 ? errno : ENOMEM};
    }
    error = ::acl_set_fd(fd, list) == 0 ? 0 : errno;
    ::acl_free(list);
    if (error == 0) {
        return {};
    }
    // ENOTSUP is the same value on Linux.
    return {error == EOPNOTSUPP ? SpoolerAccess::kNoAccessLists : SpoolerAccess::kFailed, error};
}

void SetPasswordLookup(PasswordLookup lookup) {
    gLookup.store(lookup);
}
