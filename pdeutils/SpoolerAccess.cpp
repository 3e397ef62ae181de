// Read access for the print spooler's user.
#include "pdeutils/SpoolerAccess.h"

#include <acl/libacl.h>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <strings.h>
#include <sys/acl.h>

namespace {

// cups-files.conf is a few kilobytes; more than this is not read.
constexpr std::streamsize kMaxConfBytes = 64 << 10;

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

bool SpoolerUserID(uid_t& uid) {
    const std::string name = SpoolerUserName(ReadConf(CupsFilesConfPath()));
    if (AllDigits(name)) {
        uid = static_cast<uid_t>(std::strtoul(name.c_str(), nullptr, 10));
        return true;
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwnam_r(name.c_str(), &entry, buffer, sizeof buffer, &found) != 0 ||
        found == nullptr) {
        return false;
    }
    uid = found->pw_uid;
    return true;
}

int GrantSpoolerRead(int fd) {
    uid_t uid = 0;
    if (!SpoolerUserID(uid)) {
        return ESRCH;
    }
    acl_t list = SpoolerReadList(uid);
    if (list == nullptr) {
        return errno != 0 ? errno : ENOMEM;
    }
    int error = ::acl_set_fd(fd, list) == 0 ? 0 : errno;
    ::acl_free(list);
    return error;
}
