// A file's access list as text, one entry a line with names for ids ("user::rw-\nuser:lp:r--\n
// ..."); the text of its mode bits alone when it has no extended entries.
#pragma once

#include <acl/libacl.h>
#include <string>
#include <sys/acl.h>

inline std::string AccessListText(const std::string& path) {
    acl_t list = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (list == nullptr) {
        return "(no access list)";
    }
    char* text = acl_to_text(list, nullptr);
    std::string out = text != nullptr ? text : "";
    acl_free(text);
    acl_free(list);
    return out;
}
