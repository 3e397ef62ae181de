// The reader that refuses a "*OpenUIVYR" block: its error codes, where it stops, and the flag
// words it drops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ppd/PPDErrorCodes.h"
#include "ppd/PPDStream.h"
#include "ppd/PPDXErrorObj.h"
#include "ppd/PPDXErrors.h"
#include "ppd/VYRPPD.h"
#include "ppd/tests/ModelTestSupport.h"

namespace {

struct Refusal {
    std::vector<std::pair<int16_t, bool>> added; // code and fatality of each error added
    int16_t returned = 0;                        // code of the returned error, 0 for none
    bool returnedFatal = false;
    std::string next; // the line that follows the block, "" at the end of the text
    size_t flagsLeft = 0;
};

Refusal Refuse(const std::string& text) {
    VYRPPD model(kParseAll);
    PPDStream lines(text.data(), static_cast<int32_t>(text.size()));
    PointerList flags = modeltest::Flags({"Command", "Spooler"});
    Refusal result;
    PPDXErrorObj* error = model.ParseOpenUIVYR(lines, "*KWSecure", flags);
    if (error != nullptr) {
        result.returned = error->Code();
        result.returnedFatal = error->IsFatal();
        EXPECT_STREQ(error->Keyword(), "*KWSecure");
        delete error;
    }
    for (PPDXErrorObj* e = model.GetErrors()->First(); e != nullptr;
         e = model.GetErrors()->Next()) {
        result.added.emplace_back(e->Code(), e->IsFatal());
        EXPECT_STREQ(e->Keyword(), "*KWSecure");
    }
    char line[PPDStream::kMinLineBuffer] = {};
    lines.GetLine(line, sizeof line);
    result.next = line;
    result.flagsLeft = flags.Size();
    for (PointerListItr it = flags.Begin(); it != flags.End(); ++it)
        delete static_cast<CString*>(*it);
    return result;
}

TEST(OpenUIVYRRefusal, ClosedBlockIsSkippedWithANonFatalError) {
    const Refusal r = Refuse("*KWSecure On: \"1\"\n*KWSecure Off: \"0\"\n"
                             "*CloseUIVYR: *KWSecure\n*PageSize A4: \"\"\n");
    EXPECT_EQ(r.added, (std::vector<std::pair<int16_t, bool>>{{PPDErr_OpenUIVYRParsing2, false}}));
    EXPECT_EQ(r.returned, 0);
    EXPECT_EQ(r.next, "*PageSize A4: \"\"");
    EXPECT_EQ(r.flagsLeft, 0u);
}

TEST(OpenUIVYRRefusal, EndOfFileInsideTheBlockIsFatal) {
    const Refusal r = Refuse("*KWSecure On: \"1\"\n*CloseUI: *KWSecure\n*CloseUIVYRX\n");
    EXPECT_EQ(r.added, (std::vector<std::pair<int16_t, bool>>{{PPDErr_OpenUIVYRParsing2, false}}));
    EXPECT_EQ(r.returned, PPDErr_OpenUIVYRParsing1);
    EXPECT_TRUE(r.returnedFatal);
    EXPECT_EQ(r.next, "");
}

TEST(OpenUIVYRRefusal, OnlyALineThatBeginsWithTheCloserEndsTheBlock) {
    // The closer's text at the cut of an overlong line, or indented, is not a closer.
    const std::string longLine = "*KWSecure On: \"" + std::string(255 - 15, 'x') + "*CloseUIVYR\n";
    const Refusal r = Refuse(longLine + "  *CloseUIVYR\n*CloseUIVYR\n*Next: \"\"\n");
    EXPECT_EQ(r.returned, 0);
    EXPECT_EQ(r.next, "*Next: \"\"");
}

} // namespace
