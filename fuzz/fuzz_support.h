// What the fuzz targets share: a private folder for the files an input becomes (removed at exit,
// with everything written into it), a home folder inside it, and the input as a property list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/cf/CoreFoundation.h"

namespace fuzzsupport {

inline void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// Both null, or equal.
inline bool Same(CFTypeRef a, CFTypeRef b) {
    return a == b || (a != nullptr && b != nullptr && CFEqual(a, b));
}

inline std::string& FolderPath() {
    static std::string path;
    return path;
}

inline void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FolderPath(), ignored);
}

// The process's private folder, made on first use; HOME points at its "home" folder, so that the
// per-user files the code under test reads and writes stay inside.
inline const std::string& Folder() {
    if (FolderPath().empty()) {
        char name[] = "/tmp/vyr-fuzz.XXXXXX";
        if (mkdtemp(name) == nullptr)
            std::abort();
        FolderPath() = name;
        std::atexit(RemoveFolder);
        std::filesystem::create_directories(FolderPath() + "/home");
        setenv("HOME", (FolderPath() + "/home").c_str(), 1);
    }
    return FolderPath();
}

inline std::string Home() {
    return Folder() + "/home";
}

// Empties the home folder, so that no input sees what an earlier one left.
inline void ClearHome() {
    std::error_code ignored;
    std::filesystem::remove_all(Home(), ignored);
    std::filesystem::create_directories(Home(), ignored);
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    Check(size == 0 || std::fwrite(data, 1, size, file) == size);
    Check(std::fclose(file) == 0);
}

// The input read as a property list (XML or binary); null when it is none. Released by the caller.
inline CFPropertyListRef ReadPropertyList(const uint8_t* data, size_t size) {
    CFDataRef bytes = CFDataCreate(kCFAllocatorDefault, data, static_cast<CFIndex>(size));
    if (bytes == nullptr)
        return nullptr;
    CFPropertyListRef list = CFPropertyListCreateWithData(
        kCFAllocatorDefault, bytes, kCFPropertyListImmutable, nullptr, nullptr);
    CFRelease(bytes);
    return list;
}

inline CFURLRef PathURL(const std::string& path, bool folder) {
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                   reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), folder);
}

} // namespace fuzzsupport
