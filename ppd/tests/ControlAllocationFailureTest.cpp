// A range control or job note whose code cannot be built for lack of memory gives no PostScript,
// never a feature block without its code, and builds it on the next call.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <string>

#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PointerList.h"
#include "ppd/tests/ModelTestSupport.h"

namespace {
std::atomic<std::size_t> gFailingSize{0};
} // namespace

// While gFailingSize is set, a block of exactly that size asked for without exceptions is not
// given.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (gFailingSize != 0 && size == gFailingSize) {
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

TEST(RangeControlAllocation, NoBlockWithoutItsCode) {
    const std::string pad(300, 'p');
    const std::string code = "% " + pad + "\n<*KWShiftX> VYRshift\n";
    PointerList flags;
    PPDXRangeControl range("*KWShiftX", CFSTR("Shift"), flags, modeltest::Block(code),
                           static_cast<SInt32>(code.size()), 0, 500, 10, 250, true);
    // The substituted code: the comment line, "250 VYRshift\n", and its terminator.
    gFailingSize = code.size() - std::string("<*KWShiftX>").size() + 3 + 1;
    EXPECT_EQ(range.PostScript(nullptr, 0), 0);
    gFailingSize = 0;
    EXPECT_EQ(modeltest::PostScriptOf(range),
              "%%BeginFeature: *KWShiftX 250\n% " + pad + "\n250 VYRshift\n%%EndFeature\n");
}

TEST(JobNoteAllocation, NoBlockWithoutItsCode) {
    const std::string pad(300, 'p');
    const std::string code = "% " + pad + "\n(<*Notes1>) VYRnote\n";
    PointerList flags;
    PPDXJobNote note("*Notes1", CFSTR("Note"), flags, modeltest::Block(code),
                     static_cast<SInt32>(code.size()), "hello", "ISOLatin1", true, 64, 0, 0);
    // The substituted code: the comment line, "(hello) VYRnote\n", and its terminator.
    gFailingSize = code.size() - std::string("<*Notes1>").size() + 5 + 1;
    EXPECT_EQ(note.PostScript(nullptr, 0), 0);
    gFailingSize = 0;
    EXPECT_EQ(modeltest::PostScriptOf(note),
              "%%BeginFeature: *Notes1 hello\n% " + pad + "\n(hello) VYRnote\n%%EndFeature\n");
}
