// The localisation session: locale from the plug-in's strings, keyword lookups and their
// retries, locale and encoding changes and lists.
#include "velmorra/Localization.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "velmorra/Velmorra.h"
#include "velmorra/tests/VelmorraTestSupport.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Hands s to a CFRef before converting it, and maps a null string to "(null)" so that the case
// tables can expect an absent result as ordinary text.
std::string Take(CFStringRef s) {
    CFRef<CFStringRef> held(s);
    return s == nullptr ? "(null)" : CFStringToUTF8(s);
}

} // namespace

// Each test owns at most one connected client in mClient, and every session object the test uses
// belongs to that client.
class LocalizationTest : public TolvTest {
protected:
    // Connects synchronously to address, opens the localisation session with value 0 and clears
    // the call log, so callers see only calls made after the session is open. The checks are
    // EXPECTs, so a failed connect does not stop the test.
    Localization* Open(const char* address = "127.0.0.2") {
        mClient = std::make_unique<Velmorra>(address, 0);
        EXPECT_TRUE(mClient->ConnectToServer(false));
        Localization* l = mClient->GetLocalizationObject();
        EXPECT_EQ(l->OpenSession(0), 0);
        tolvsim::ClearCallLog();
        return l;
    }
    void TearDown() override {
        // The client is destroyed before the base class tears down, so its own teardown still runs
        // under the fixture.
        mClient.reset();
        TolvTest::TearDown();
    }

    std::unique_ptr<Velmorra> mClient;
};

TEST_F(LocalizationTest, LocaleFromThePlugInsServerLanguage) {
    struct Case {
        const char* bundle;
        const char* locale;
    } cases[] = {
        {"FrenchPane", "fr_FR"}, // translated
        {"PlainPane", "en_US"},  // key not in the table
        {"AccentPane", ""},      // not ASCII
        {nullptr, "en_US"},      // no bundle
    };
    // One unconnected client serves all cases. A fresh Localization is built after each
    // SetTestBundle, so each case reads the bundle that is in place at construction.
    Velmorra v("127.0.0.2", 0);
    for (const Case& c : cases) {
        SetTestBundle(c.bundle != nullptr ? TestBundle(c.bundle) : nullptr);
        Localization l(&v);
        EXPECT_STREQ(l.GetCurrentLocale(), c.locale) << (c.bundle ? c.bundle : "none");
        // None of the four bundles gives an encoding, so the encoding stays empty whatever the
        // locale turned out to be.
        EXPECT_STREQ(l.GetCurrentEncoding(), "");
    }
}

// OpenSession without a value is refused with -1. A second OpenSession(7) on an open session
// returns 0 without contacting the server again, which leaves exactly one logged open carrying 7,
// fr_FR and an empty encoding.
TEST_F(LocalizationTest, OpenPassesLocaleAndValueOnce) {
    SetTestBundle(TestBundle("FrenchPane"));
    mClient = std::make_unique<Velmorra>("127.0.0.2", 0);
    ASSERT_TRUE(mClient->ConnectToServer(false));
    Localization* l = mClient->GetLocalizationObject();
    EXPECT_EQ(l->OpenSession(), -1);
    EXPECT_EQ(l->OpenSession(7), 0);
    EXPECT_TRUE(l->IsOpen());
    EXPECT_EQ(l->OpenSession(7), 0);
    EXPECT_EQ(tolvsim::CallsNamed("LOCL_openSession"),
              std::vector<std::string>{"LOCL_openSession(h,7,fr_FR,,p,t)"});
    // The open session answers in the bundle's language, so the "Plain" keyword comes back in
    // French.
    EXPECT_EQ(Take(l->GetKeywordString("Plain", nullptr)), "Papier ordinaire");
}

// A lookup with a context that finds nothing is repeated once with context 0. A lookup that is
// already context-free is made only once. A keyword missing under both gives null.
TEST_F(LocalizationTest, KeywordWithContextIsRetriedOnceWithout) {
    Localization* l = Open();
    struct Case {
        const char* keyword;
        const char* context;
        const char* text;
        std::vector<std::string> calls;
    } cases[] = {
        {"Fine", "Screening", "Fine screen", {"LOCL_getStringWithContext(s,Screening,Fine,0)"}},
        {"Plain",
         "Screening",
         "Plain Paper",
         {"LOCL_getStringWithContext(s,Screening,Plain,0)",
          "LOCL_getStringWithContext(s,0,Plain,0)"}},
        {"Nothing",
         "Screening",
         "(null)",
         {"LOCL_getStringWithContext(s,Screening,Nothing,0)",
          "LOCL_getStringWithContext(s,0,Nothing,0)"}},
        {"Nothing", nullptr, "(null)", {"LOCL_getStringWithContext(s,0,Nothing,0)"}},
    };
    for (const Case& c : cases) {
        // The log is cleared per row, so each row's expected call list covers its own lookup
        // alone.
        tolvsim::ClearCallLog();
        EXPECT_EQ(Take(l->GetKeywordString(c.keyword, c.context)), c.text) << c.keyword;
        EXPECT_EQ(tolvsim::CallsNamed("LOCL_getStringWithContext"), c.calls) << c.keyword;
    }
}

// GetOptionString never drops the context. "Plain" exists without a context (the Plain Paper row
// above), yet under Screening it gives null after a single call.
TEST_F(LocalizationTest, OptionStringTriesOnce) {
    Localization* l = Open();
    EXPECT_EQ(Take(l->GetOptionString("Screening", "Plain")), "(null)");
    EXPECT_EQ(tolvsim::CallsNamed("LOCL_getStringWithContext").size(), 1u);
    EXPECT_EQ(Take(l->GetOptionString("Screening", "Fine")), "Fine screen");
}

TEST_F(LocalizationTest, UnknownLocaleIsRetriedInEnglishOnlyWithTheOption) {
    for (bool retry : {false, true}) {
        // The option is set before Open builds a new client, so each pass tests a client created
        // under that option value.
        ClientOptions().retryBadLocaleInEnglish = retry;
        Localization* l = Open();
        // The unknown locale is accepted with 0. The difference between the two options only shows
        // at the first lookup.
        ASSERT_EQ(l->SetLocaleAndEncoding("xx_XX", nullptr), 0);
        std::string text = Take(l->GetKeywordString("Plain", nullptr));
        EXPECT_EQ(text, retry ? "Plain Paper" : "(null)");
        // With the retry, the English fallback also becomes the current locale, not just the
        // source of the one string.
        EXPECT_STREQ(l->GetCurrentLocale(), retry ? "en_US" : "xx_XX");
    }
}

TEST_F(LocalizationTest, SetLocaleAndEncoding) {
    Localization* l = Open();
    // Strings are cached first, so the reopen below can be seen caching them again.
    ASSERT_TRUE(l->CacheStrings());
    tolvsim::ClearCallLog();
    // en_US with no encoding matches the current settings, so the call returns 0 without touching
    // the server.
    EXPECT_EQ(l->SetLocaleAndEncoding("en_US", nullptr), 0);
    EXPECT_TRUE(tolvsim::CallLog().empty()) << "nothing changed";

    EXPECT_EQ(l->SetLocaleAndEncoding("fr_FR", "UTF-8"), 0);
    // A real change closes the session, reopens it and recaches its strings, in that order.
    EXPECT_TRUE(
        InOrder(CallNames(), {"LOCL_closeSession", "LOCL_openSession", "LOCL_cacheStrings"}));
    // The reopen keeps the value 0 given by Open's OpenSession(0) and passes the new locale and
    // encoding.
    EXPECT_EQ(tolvsim::CallsNamed("LOCL_openSession").back(),
              "LOCL_openSession(h,0,fr_FR,UTF-8,p,t)");

    // A 64-character locale is refused with kTolvErrParam, and the locale set just before stays
    // current.
    std::string tooLong(64, 'x');
    EXPECT_EQ(l->SetLocaleAndEncoding(tooLong.c_str(), nullptr), kTolvErrParam);
    EXPECT_STREQ(l->GetCurrentLocale(), "fr_FR");
}

TEST_F(LocalizationTest, RefusedChangeLeavesTheSessionAsItWas) {
    const std::string tooLong(64, 'x');
    // Every row has at least one 64-character field, including a null locale paired with an
    // overlong encoding.
    const struct {
        const char* locale;
        const char* encoding;
    } cases[] = {
        {"de_DE", tooLong.c_str()},
        {tooLong.c_str(), "UTF-8"},
        {tooLong.c_str(), tooLong.c_str()},
        {nullptr, tooLong.c_str()},
    };
    Localization* l = Open();
    // A pair different from the defaults is set first, so any partial update or revert would be
    // visible.
    ASSERT_EQ(l->SetLocaleAndEncoding("fr_FR", "MacRoman"), 0);
    for (const auto& c : cases) {
        tolvsim::ClearCallLog();
        EXPECT_EQ(l->SetLocaleAndEncoding(c.locale, c.encoding), kTolvErrParam);
        EXPECT_STREQ(l->GetCurrentLocale(), "fr_FR");
        EXPECT_STREQ(l->GetCurrentEncoding(), "MacRoman");
        // A refusal makes no server call at all, and both locale and encoding keep their previous
        // values.
        EXPECT_TRUE(tolvsim::CallLog().empty()) << "the session is not reopened";
    }
    // The session opened for fr_FR still serves French after all four refusals.
    EXPECT_EQ(Take(l->GetKeywordString("Plain", nullptr)), "Papier ordinaire");
}

TEST_F(LocalizationTest, LocaleAndEncodingLists) {
    // This bundle leaves the current locale empty, which lets the list's default fill it.
    SetTestBundle(TestBundle("AccentPane")); // no locale of its own
    mClient = std::make_unique<Velmorra>("127.0.0.2", 0);
    ASSERT_TRUE(mClient->ConnectToServer(false));
    Localization* l = mClient->GetLocalizationObject();
    // The list is fetched without an open session and holds four locales, with en_US first and
    // de_DE last.
    CFArrayRef locales = l->GetLocaleList();
    ASSERT_EQ(CFArrayGetCount(locales), 4);
    EXPECT_EQ(CFStringToUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(locales, 0))),
              "en_US");
    EXPECT_EQ(CFStringToUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(locales, 3))),
              "de_DE");
    EXPECT_STREQ(l->GetCurrentLocale(), "en_US") << "the default becomes current";
    // A second call returns the very same array, so the list is fetched once and then kept.
    EXPECT_EQ(l->GetLocaleList(), locales);
    EXPECT_EQ(CFArrayGetCount(l->GetEncodingList()), 3);
    // Reading the encoding list (three entries) also sets the current encoding to UTF-8.
    EXPECT_STREQ(l->GetCurrentEncoding(), "UTF-8");
}

// The server at this address offers a default locale that is too long to be taken. The fetch still
// succeeds, but the current locale stays empty.
TEST_F(LocalizationTest, OverlongDefaultLocaleIsNotTaken) {
    SetTestBundle(TestBundle("AccentPane"));
    mClient = std::make_unique<Velmorra>("127.0.0.3", 0);
    ASSERT_TRUE(mClient->ConnectToServer(false));
    Localization* l = mClient->GetLocalizationObject();
    ASSERT_TRUE(l->FetchValidLocaleList());
    EXPECT_STREQ(l->GetCurrentLocale(), "");
}

// Worker threads make localisation objects; the suite name lets the ThreadSanitizer run pick it.
TEST(ThreadedLocalization, LocaleReadFromWorkerThreads) {
    // The bundle is set before any worker starts, and workers only read it.
    SetTestBundle(TestBundle("FrenchPane"));
    Velmorra v("127.0.0.2", 0);
    std::vector<std::thread> workers;
    // Four workers add to the count concurrently, hence the atomic.
    std::atomic<int> french{0};
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            for (int n = 0; n < 25; ++n) {
                // Each iteration builds its own Localization on the shared unconnected client.
                Localization l(&v);
                french += std::string(l.GetCurrentLocale()) == "fr_FR";
            }
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    // 4 workers × 25 constructions = 100, so every single construction must have read fr_FR.
    EXPECT_EQ(french.load(), 100);
    // Clears the bundle so later tests do not inherit it.
    SetTestBundle(nullptr);
}
