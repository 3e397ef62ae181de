// Shared pieces of the support library's tests: fixture paths, the test bundles, a session for a
// fixture PPD, a private temporary folder and HOME.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/printcore/PrintCore.h"

namespace testsupport {

// The bundle identifiers of the fixture bundles (the identity functions of the test program
// answer for the first).
constexpr const char* kTestBundleID = "com.vanta.test.print.pde.TestPane";
constexpr const char* kOtherBundleID = "com.vanta.test.print.pde.OtherPane";

inline std::string Fixture(const std::string& rel) {
    return std::string(VYR_TESTDATA) + "/pdeutils/" + rel;
}

inline CFURLRef FileURL(const std::string& path, bool directory = false) {
    return CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.data()), (CFIndex)path.size(), directory);
}

inline CFStringRef Str(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

inline std::string Text(CFStringRef s) {
    return CFStringToUTF8(s);
}

// Registers the fixture bundles (once; the registry keeps them).
inline void RegisterTestBundles() {
    for (const char* dir : {"TestPDE.plugin", "OtherPDE.plugin"}) {
        CFURLRef url = FileURL(Fixture(dir), true);
        CFBundleRef bundle = CFBundleCreate(nullptr, url);
        CFRelease(url);
        ASSERT_NE(bundle, nullptr) << dir;
        CFRelease(bundle);
    }
}

// A session whose printer's PPD is `ppdPath`; the caller releases it with PMRelease.
inline PMPrintSession SessionFor(const std::string& ppdPath,
                                 const char* deviceURI = "ipp://server/printers/q") {
    CFURLRef url = FileURL(ppdPath);
    CFStringRef uri = deviceURI ? Str(deviceURI) : nullptr;
    PMPrintSession session = nullptr;
    EXPECT_EQ(PCSessionCreateWithPPD(CFSTR("Office_Vanta"), url, uri, &session), noErr);
    CFRelease(url);
    if (uri != nullptr) {
        CFRelease(uri);
    }
    return session;
}

// A private temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pdeutils-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            mPath = pattern;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// HOME points at a private folder for the object's lifetime.
class ScopedHome {
public:
    ScopedHome() {
        const char* old = std::getenv("HOME");
        mHad = old != nullptr;
        if (mHad) {
            mOld = old;
        }
        setenv("HOME", mDir.Path().c_str(), 1);
    }
    ~ScopedHome() {
        if (mHad) {
            setenv("HOME", mOld.c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }
    const std::string& Path() const { return mDir.Path(); }

private:
    TempDir mDir;
    std::string mOld;
    bool mHad = false;
};

} // namespace testsupport
