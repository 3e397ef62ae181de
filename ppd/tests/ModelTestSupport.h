// Helpers shared by the model tests: platform strings, byte blocks, flag lists and the two-call
// PostScript read with guard bytes around the buffer.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/cf/CoreFoundation.h"
#include "ppd/CString.h"
#include "ppd/PPDXControl.h"
#include "ppd/PointerList.h"

namespace modeltest {

// A platform string released at the end of the scope.
class CFText : public CFRef<CFStringRef> {
public:
    explicit CFText(const char* text)
        : CFRef(CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8)) {}
    explicit CFText(CFStringRef adopted) : CFRef(adopted) {}
    operator CFStringRef() const { return get(); }
    std::string Text() const { return get() == nullptr ? "<null>" : CFStringToUTF8(get()); }
};

// A new[] copy of the bytes (what the controls take over); null for an empty text.
inline unsigned char* Block(const std::string& bytes) {
    if (bytes.empty())
        return nullptr;
    auto* block = new unsigned char[bytes.size()];
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// A list of new CString flag words, as the parser hands them to a control.
inline PointerList Flags(std::initializer_list<const char*> words) {
    PointerList list;
    for (const char* word : words)
        list.PushBack(new CString(word));
    return list;
}

constexpr unsigned char kGuard = 0xA5;
constexpr size_t kGuardBytes = 32;

// The block a control writes under the two-call contract: asks the size, writes into a buffer of
// exactly that size framed by guard bytes, and checks that both calls agree, that nothing was
// written outside the buffer and that a buffer one byte short is refused untouched.
template <typename Produce> std::string TwoCall(Produce produce) {
    const SInt32 size = produce(nullptr, 0);
    EXPECT_GE(size, 0);
    if (size < 0)
        return {};
    std::vector<unsigned char> frame(size_t(size) + 2 * kGuardBytes, kGuard);
    unsigned char* buffer = frame.data() + kGuardBytes;
    const SInt32 written = produce(buffer, size);
    EXPECT_EQ(written, size);
    for (size_t i = 0; i < kGuardBytes; ++i) {
        EXPECT_EQ(frame[i], kGuard) << "written before the buffer";
        EXPECT_EQ(frame[kGuardBytes + size_t(size) + i], kGuard) << "written past the buffer";
    }
    if (size > 0) {
        std::vector<unsigned char> small(size_t(size) - 1 + kGuardBytes, kGuard);
        EXPECT_EQ(produce(small.data(), size - 1), kPPDXBufferTooSmall);
        for (unsigned char c : small)
            EXPECT_EQ(c, kGuard) << "a short buffer was written";
    }
    return std::string(reinterpret_cast<const char*>(buffer), size_t(size));
}

inline std::string PostScriptOf(PPDXControl& control) {
    return TwoCall([&](unsigned char* b, SInt32 c) { return control.PostScript(b, c); });
}

inline std::string FeatureBlock(const std::string& keyword, const std::string& option,
                                const std::string& code) {
    return "%%BeginFeature: " + keyword + " " + option + "\n" + code + "%%EndFeature\n";
}

} // namespace modeltest
