// The password scrambler: known forms, round trips and refused input.
#include "CTavrelOptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ScrambleCase {
    const char* clear;
    const char* scrambled;
};

class KnownScrambles : public ::testing::TestWithParam<ScrambleCase> {};

TEST_P(KnownScrambles, EncryptsAndDecryptsBack) {
    // Zeroed so the copied text is terminated; sizeof text hands all 64 bytes to the scrambler as
    // the room it may write into.
    char text[64] = {};
    std::strcpy(text, GetParam().clear);
    ASSERT_TRUE(CTavrelOptions::EncryptUserPassword(text, sizeof text));
    EXPECT_STREQ(text, GetParam().scrambled);
    ASSERT_TRUE(CTavrelOptions::DecryptUserPassword(text, sizeof text));
    EXPECT_STREQ(text, GetParam().clear);
}

// Each clear password has one fixed scrambled form with two symbols per character, and the empty
// password scrambles to itself.
INSTANTIATE_TEST_SUITE_P(Passwords, KnownScrambles,
                         ::testing::Values(ScrambleCase{"abc", "7D8J96"},
                                           ScrambleCase{"secret", "888M96A28E89"},
                                           ScrambleCase{"", ""}),
                         [](const ::testing::TestParamInfo<ScrambleCase>& info) {
                             // gtest needs a non-empty test name made of letters, digits and
                             // underscores, so the empty password is named "empty".
                             return info.param.clear[0] ? std::string(info.param.clear)
                                                        : std::string("empty");
                         });

TEST(PasswordScrambler, EveryLetterAndDigitRoundTripsThroughTheAlphabet) {
    std::string all;
    for (char c = '0'; c <= '9'; ++c)
        all += c;
    for (char c = 'A'; c <= 'Z'; ++c)
        all += c;
    for (char c = 'a'; c <= 'z'; ++c)
        all += c;
    // The 62 characters, at two symbols each plus the terminator, fill this buffer exactly, so the
    // tightest fit must still succeed.
    char text[2 * 62 + 1] = {};
    std::memcpy(text, all.data(), all.size());
    ASSERT_TRUE(CTavrelOptions::EncryptUserPassword(text, sizeof text));
    EXPECT_EQ(std::strlen(text), 2 * all.size());
    // Every scrambled symbol is a digit or one of the letters A to M.
    EXPECT_EQ(std::strspn(text, "0123456789ABCDEFGHIJKLM"), 2 * all.size());
    ASSERT_TRUE(CTavrelOptions::DecryptUserPassword(text, sizeof text));
    EXPECT_EQ(all, text);
}

TEST(PasswordScrambler, RefusesWhatItCannotScrambleAndLeavesItAlone) {
    // Accented UTF-8, a space, a hyphen, DEL and a high byte all fall outside letters and digits;
    // a refusal must leave the buffer as it was.
    const char* refused[] = {"caf\xc3\xa9", "a b", "pass-word", "\x7f", "\xff"};
    for (const char* clear : refused) {
        char text[32] = {};
        std::strcpy(text, clear);
        EXPECT_FALSE(CTavrelOptions::EncryptUserPassword(text, sizeof text)) << clear;
        EXPECT_STREQ(text, clear);
    }
}

TEST(PasswordScrambler, NeedsRoomForTheScrambledText) {
    char text[6] = "abc"; // 6 symbols and the terminator need 7 bytes
    EXPECT_FALSE(CTavrelOptions::EncryptUserPassword(text, sizeof text));
    EXPECT_STREQ(text, "abc");
}

TEST(PasswordScrambler, DecryptRefusesOddLengthsForeignSymbolsAndNonAlphanumericResults) {
    // An odd length, symbols outside the scrambled alphabet, and even-length text that uses only
    // alphabet symbols yet is still refused; each must leave the stored text untouched.
    const char* refused[] = {"7D8", "7Z", "zz", "00", "MM"};
    for (const char* stored : refused) {
        char text[16] = {};
        std::strcpy(text, stored);
        EXPECT_FALSE(CTavrelOptions::DecryptUserPassword(text, sizeof text)) << stored;
        EXPECT_STREQ(text, stored);
    }
}

} // namespace
