// The origin items of a saved PPD state: ('PPDo', 1) the file's path, ('PPDo', 2) its SHA-256.
#include "pdeutils/SavedPPDOrigin.h"

#include <fstream>
#include <iterator>
#include <string>

#include "pdeutils/SHA256Digest.h"
#include "ppd/PPDXElement.h"
#include "ppd/Settings.h"

namespace {

constexpr UInt32 kOriginTag = PPDXTag("PPDo");
constexpr SInt32 kPathId = 1;
constexpr SInt32 kFingerprintId = 2;
// The SHA-256 digest length in bytes; a stored fingerprint of any other length never matches.
constexpr size_t kFingerprintSize = 32;

// Empty when the URL is null or its path does not fit 4096 bytes.
std::string FilePath(CFURLRef url) {
    char path[4096];
    if (url == nullptr ||
        !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

// The SHA-256 of the file's bytes; empty when it cannot be read.
std::string Fingerprint(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file)
        return {};
    // The whole file is read into memory; bad() marks a read error, while reaching end of file is
    // normal.
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return {};
    return SHA256Digest(bytes.data(), bytes.size());
}

std::string Item(Settings& settings, SInt32 id) {
    SInt32 length = 0;
    // GetBlockItem hands back an array the caller frees with delete[]; a missing item gives an
    // empty string.
    unsigned char* bytes = PPDXElement::GetBlockItem(settings, kOriginTag, id, length);
    std::string text = bytes != nullptr ? std::string(reinterpret_cast<char*>(bytes), length) : "";
    delete[] bytes;
    return text;
}

OSErr AddText(Settings& settings, SInt32 id, const std::string& text) {
    return PPDXElement::AddItem(settings, kOriginTag, id, text.data(), SInt32(text.size()));
}

} // namespace

bool RecordPPDOrigin(Settings& settings, CFURLRef url) {
    const std::string path = FilePath(url);
    // The fingerprint is taken before anything is added, so an unreadable file adds no items.
    const std::string fingerprint = Fingerprint(path);
    return !fingerprint.empty() && AddText(settings, kPathId, path) == noErr &&
           AddText(settings, kFingerprintId, fingerprint) == noErr;
}

bool MadeFromPPD(Settings& settings, CFURLRef url) {
    const std::string path = FilePath(url);
    const std::string fingerprint = Item(settings, kFingerprintId);
    // The stored path must equal this file's path; the file is rehashed only when a full-length
    // fingerprint is stored, and a PPD replaced at the same path fails on the hash.
    return !path.empty() && Item(settings, kPathId) == path &&
           fingerprint.size() == kFingerprintSize && Fingerprint(path) == fingerprint;
}
