// A plug-in bundle for the dialog tests, made once per process in a private folder: the support
// library's own dialog resources (pdeutils/resources, as every bundle that shows the dialogs
// carries them) and a default table with the server-address dialog's title.
#pragma once

#include "TestSupport.h"

#include <cstdlib>
#include <fstream>

namespace testsupport {

constexpr const char* kDialogBundleID = "com.vanta.test.print.pde.DialogPane";

inline CFBundleRef DialogBundle() {
    // Kept for the process, since the registry keeps the bundle; its folder goes at exit.
    static TempDir* dir = [] {
        TempDir* made = new TempDir;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir->Path(), ec);
        });
        return made;
    }();
    static CFBundleRef bundle = [] {
        namespace fs = std::filesystem;
        fs::path contents = fs::path(dir->Path()) / "DialogPane.plugin" / "Contents";
        fs::create_directories(contents / "Resources");
        fs::copy(fs::path(VYR_SOURCE_DIR) / "pdeutils" / "resources", contents / "Resources",
                 fs::copy_options::recursive);
        std::ofstream(contents / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>"
            << kDialogBundleID
            << "</string><key>CFBundleName</key><string>DialogPane</string>"
               "<key>CFBundlePackageType</key><string>BNDL</string></dict></plist>\n";
        std::ofstream(contents / "Resources" / "English.lproj" / "Localizable.strings")
            << "\"TWO_WAY_TITLE\" = \"Two-Way Setup\";\n";
        CFURLRef url = FileURL((contents.parent_path()).string(), true);
        CFBundleRef made = CFBundleCreate(nullptr, url);
        CFRelease(url);
        return made;
    }();
    return bundle;
}

} // namespace testsupport
