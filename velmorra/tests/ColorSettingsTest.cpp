// The colour server's settings: the key walk into keyword containers, the PPD popups made from
// them, colour-management sessions and device links.
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/tolv/tolvvyr_color.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/VYRPPD.h"
#include "velmorra/AsyncTicket.h"
#include "velmorra/ColrSession.h"
#include "velmorra/DeviceLinkHelper.h"
#include "velmorra/Localization.h"
#include "velmorra/TintSmithPPDManagers.h"
#include "velmorra/TintSmithSession.h"
#include "velmorra/Velmorra.h"
#include "velmorra/tests/VelmorraTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

std::string Name(CFStringRef text) {
    // A null string prints as "(null)", so an expectation can check for a missing name.
    return text != nullptr ? CFStringToUTF8(text) : "(null)";
}

std::unique_ptr<VYRPPD> SamplePPD() {
    const std::string path = std::string(VYR_TESTDATA) + "/ppd/sample.ppd";
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false));
    // The PPD is parsed fully from the shared test data, so it already holds controls of its own
    // in the colour group.
    return std::make_unique<VYRPPD>(url.get(), kParseAll, nullptr);
}

// The keywords of the colour roll-down's controls, in order.
std::vector<std::string> ColourControls(VYRPPD& ppd) {
    std::vector<std::string> keys;
    // The roll-down is found by the group name that the PPD managers add their popups to.
    auto* rollDown = dynamic_cast<PPDXRollDown*>(ppd.GetGroups()->Find("VKTintSmith", true));
    const PointerList& all = rollDown->Controls()->AllControls();
    for (ConstPointerListItr it = all.Begin(); it != all.End(); ++it)
        keys.push_back(static_cast<const PPDXControl*>(*it)->Keyword());
    return keys;
}

std::string Chosen(PPDXPopupControl* popup) {
    CFRef<CFStringRef> value(popup->GetCurrentControlValueString());
    return Name(value.get());
}

} // namespace

class ColorSettingsTest : public TolvTest {
protected:
    // A session of the set `name` with the localisation session open.
    TintSmithSession* Open(const char* name) {
        mClient = std::make_unique<Velmorra>("127.0.0.2", 0);
        EXPECT_TRUE(mClient->ConnectToServer(false));
        // The localisation session is opened so that keyword and option names come back
        // translated.
        EXPECT_EQ(mClient->GetLocalizationObject()->OpenSession(0), 0);
        TintSmithSession* s = mClient->GetTintSmithSession();
        EXPECT_EQ(s->OpenSession(name), 0);
        return s;
    }
    void TearDown() override {
        // The option is process-wide, so it is reset here to keep one test's setting from reaching
        // the next.
        ClientOptions().readMixedMediaKey = false;
        // The client is freed before the base teardown, taking its sessions with it.
        mClient.reset();
        TolvTest::TearDown();
    }

    std::unique_ptr<Velmorra> mClient;
};

TEST_F(ColorSettingsTest, KeysAreReadInKeywordOrderWithNamesDefaultsAndValues) {
    TintSmithSession* s = Open("Zul-ii Default");
    EXPECT_EQ(tolvsim::CallsNamed("CLDF_openSession"),
              std::vector<std::string>{"CLDF_openSession(h,Zul-ii Default,,,,,2,p,t)"});
    // A successful walk still ends with the status that stopped the cursor.
    EXPECT_EQ(s->GetColorSettings(), kTolvErrNotFound); // the end of the walk
    std::vector<std::string> keys;
    for (auto it = s->KeywordObjectBegin(); it != s->KeywordObjectEnd(); ++it)
        keys.push_back(it->first);
    // Keys come out of the map in byte-wise keyword order.
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "Zeta"}));

    KeywordContainer* alpha = s->GetKeywordObject("Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(Name(alpha->name.get()), "Alpha Tone");
    EXPECT_EQ(alpha->defaultItem, "a2");
    ASSERT_EQ(alpha->settings.size(), 2u);
    EXPECT_EQ(alpha->settings[0]->option, "a1");
    EXPECT_EQ(alpha->settings[0]->value, "a1");
    EXPECT_EQ(Name(alpha->settings[0]->name.get()), "First A");
    EXPECT_EQ(alpha->settings[1]->name.get(), nullptr); // no translation: kept, unnamed

    KeywordContainer* zeta = s->GetKeywordObject("Zeta");
    ASSERT_NE(zeta, nullptr);
    // Zeta has no translated name, so its name stays null. Its values are still read.
    EXPECT_EQ(zeta->name.get(), nullptr);
    EXPECT_EQ(zeta->settings.size(), 2u);
    EXPECT_EQ(s->GetKeywordObject("Beta"), nullptr);
    EXPECT_EQ(s->GetKeywordObject(nullptr), nullptr);
}

// A key met again replaces its container (the earlier one is freed: the leak check of the
// sanitizer run covers it). USEMIXEDMEDIA keeps only its default with the option.
TEST_F(ColorSettingsTest, AsynchronousOpenKeepsTheNameForLaterOpens) {
    mClient = std::make_unique<Velmorra>("127.0.0.2", 0);
    ASSERT_TRUE(mClient->ConnectToServer(false));
    TintSmithSession* s = mClient->GetTintSmithSession();
    std::unique_ptr<AsyncTicket> ticket(s->OpenSessionAsync("Zul-ii Default"));
    ASSERT_NE(ticket, nullptr);
    // The session stays in the opening state until the ticket finishes.
    EXPECT_EQ(s->GetState(), SessionBasedClass::kStateOpening);
    float percent = 0;
    int32_t error = -1;
    // Busy-waits on the ticket. error is filled only when the open ends.
    while (!s->IsDone(&percent, &error)) {
    }
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(s->IsOpen());
    EXPECT_EQ(s->CloseSession(), 0);
    // Called without a name, the open reuses the one stored by the asynchronous open.
    EXPECT_EQ(s->OpenSession(), 0); // the stored name
    EXPECT_EQ(s->GetColorSettingsName(), "Zul-ii Default");
    EXPECT_EQ(tolvsim::CallsNamed("CLDF_openSession").size(), 2u);
    // The failed open first closed the session that was open. That close is the second one logged,
    // and the session is left closed.
    EXPECT_EQ(s->OpenSession("Nope"), kTolvErrNotFound);
    EXPECT_FALSE(s->IsOpen());
    EXPECT_EQ(tolvsim::CallsNamed("CLDF_closeSession").size(), 2u); // the open one first
}

TEST_F(ColorSettingsTest, RepeatedKeyReplacesAndMixedMediaKeyIsOptional) {
    for (bool mixedMedia : {false, true}) {
        ClientOptions().readMixedMediaKey = mixedMedia;
        TintSmithSession* s = Open("Zul-ii Repeats");
        s->GetColorSettings();
        KeywordContainer* alpha = s->GetKeywordObject("Alpha");
        ASSERT_NE(alpha, nullptr);
        // Alpha appears twice in this set, and its last container, with default r2, is the one
        // kept.
        EXPECT_EQ(alpha->defaultItem, "r2");
        EXPECT_EQ(alpha->settings.size(), 2u);
        KeywordContainer* media = s->GetKeywordObject("USEMIXEDMEDIA");
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(media->defaultItem, "True");
        // With the option on, USEMIXEDMEDIA keeps its default but none of its two values.
        EXPECT_EQ(media->settings.size(), mixedMedia ? 0u : 2u) << mixedMedia;
        mClient.reset();
    }
}

TEST_F(ColorSettingsTest, AFailingCallEndsTheWalkWithItsStatusKeepingWhatWasRead) {
    TintSmithSession* s = Open("Zul-ii Default");
    tolvsim::InjectFault({"CLDF_getCurrentKey", -9, 2});
    // The injected status ends the walk and is returned as it is.
    EXPECT_EQ(s->GetColorSettings(), -9);
    // Zeta was read before the failing call and stays; Alpha, read after it, is missing.
    EXPECT_NE(s->GetKeywordObject("Zeta"), nullptr);
    EXPECT_EQ(s->GetKeywordObject("Alpha"), nullptr);
}

TEST_F(ColorSettingsTest, ServerKeysBecomePopupsInKeywordOrderAndAreReconciled) {
    TintSmithSession* s = Open("Zul-ii Default");
    s->GetColorSettings();
    auto ppd = SamplePPD();
    // The sample's own controls are counted first, so the new popups can be checked as appended
    // after them.
    const size_t before = ColourControls(*ppd).size();
    // Each of the two keys gets one popup, named keyword plus "Bidi" and added in keyword order.
    EXPECT_EQ(StTintSmithToPPDManager(*s, *ppd).Made(), 2);
    std::vector<std::string> keys = ColourControls(*ppd);
    ASSERT_EQ(keys.size(), before + 2);
    EXPECT_EQ(keys[before], "AlphaBidi");
    EXPECT_EQ(keys[before + 1], "ZetaBidi");

    PPDXPopupControl* alpha = ppd->GetControls()->FindPopup("AlphaBidi", true);
    PPDXPopupControl* zeta = ppd->GetControls()->FindPopup("ZetaBidi", true);
    EXPECT_STREQ(alpha->UserName(), "Alpha Tone");
    EXPECT_STREQ(zeta->UserName(), "Zeta"); // untranslated: the keyword, not dropped
    // The popup starts on the container's default.
    EXPECT_EQ(Chosen(alpha), "a2");
    EXPECT_STREQ(alpha->GetKeywordLocalName("a1"), "First A");
    // An option without a translation shows its value.
    EXPECT_STREQ(alpha->GetKeywordLocalName("a2"), "a2");

    alpha->SetKeywordSelect("a1", true);
    zeta->SetKeywordSelect("z2", true);
    KeywordContainer* container = s->GetKeywordObject("Zeta");
    // Dropping z2 from the container makes Zeta's current choice one that is no longer offered.
    container->settings.erase(container->settings.begin() + 1); // z2 no longer offered
    // Both popups already exist, so both are rebuilt and none is added.
    EXPECT_EQ(StResyncTintsmithToPPDManager(*s, *ppd).Reconciled(), 2);
    EXPECT_EQ(ColourControls(*ppd).size(), before + 2);
    EXPECT_EQ(Chosen(alpha), "a1"); // still offered: kept
    EXPECT_EQ(Chosen(zeta), "z1");  // gone: the default
    // The rebuilt Zeta offers only its remaining value.
    EXPECT_EQ(zeta->ItemCount(), 1u);
}

TEST_F(ColorSettingsTest, ColourManagementSessionMapsProfilesAndDeviceLinks) {
    mClient = std::make_unique<Velmorra>("127.0.0.2", 0);
    ASSERT_TRUE(mClient->ConnectToServer(false));
    ColrSession* c = mClient->GetColrSession();
    ASSERT_EQ(c->OpenSession("Zul-ii Default"), 0);
    // The whole call is checked as logged.
    EXPECT_EQ(tolvsim::CallsNamed("COLR_openSession"),
              std::vector<std::string>{
                  "COLR_openSession(h,Zul-ii Default,CSET,GUEST,en_US,MacVelmorra,***,p,t)"});
    char buffer[64];
    EXPECT_TRUE(c->DescriptionToProfileID("Press CMYK", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "prof-press");
    EXPECT_FALSE(c->DescriptionToProfileID("Nothing", buffer, sizeof buffer));
    // A description with no profile clears the buffer.
    EXPECT_STREQ(buffer, "");
    char tiny[4] = "xyz";
    EXPECT_FALSE(c->DescriptionToProfileID("Press CMYK", tiny, sizeof tiny)); // would not fit
    EXPECT_STREQ(tiny, "");

    CFStringRef name = nullptr;
    EXPECT_TRUE(c->GetDeviceLinkNameByKeywords("sRGB IEC61966-2.1", "Press CMYK", buffer,
                                               sizeof buffer, &name));
    // The returned name is owned by the caller, and CFRef releases it.
    CFRef<CFStringRef> held(name);
    EXPECT_STREQ(buffer, "sRGB to Press");
    EXPECT_EQ(Name(name), "sRGB to Press"); // localisation session not open: the link's name
    EXPECT_FALSE(
        c->GetDeviceLinkNameByProfileID("prof-press", "prof-srgb", buffer, sizeof buffer, &name));
    // When no link is found for the two IDs, name is left null.
    EXPECT_EQ(name, nullptr);
    c->CloseSession();
    EXPECT_EQ(tolvsim::CallsNamed("COLR_closeSession").size(), 1u);
}

TEST_F(ColorSettingsTest, DeviceLinkOfTwoSettingsAsksTheServerOnlyForOfferedValues) {
    TintSmithSession* s = Open("Zul-ii Profiles");
    s->GetColorSettings();
    ColrSession* c = mClient->GetColrSession();
    ASSERT_EQ(c->OpenSession("Zul-ii Profiles"), 0);
    // The helper works from the session's offered values and the colour-management session.
    DeviceLinkHelper helper(s, c);
    char buffer[64];
    CFStringRef name = nullptr;
    EXPECT_TRUE(helper.FindDeviceLink("KWRGBOverride", "sRGB IEC61966-2.1", "KWOutProfile",
                                      "Press CMYK", buffer, sizeof buffer, &name));
    CFRef<CFStringRef> held(name);
    EXPECT_STREQ(buffer, "sRGB to Press");
    // The localisation session is open here, so the link's name comes back translated.
    EXPECT_EQ(Name(name), "sRGB onto the press");

    tolvsim::ClearCallLog();
    EXPECT_FALSE(helper.FindDeviceLink("KWRGBOverride", "Adobe RGB", "KWOutProfile", "Press CMYK",
                                       buffer, sizeof buffer, &name));
    EXPECT_EQ(name, nullptr);
    // Adobe RGB is not among KWRGBOverride's offered values, so the helper fails before asking the
    // server anything.
    EXPECT_TRUE(tolvsim::CallsNamed("ICCM_doesDeviceLinkProfileExist").empty());
    EXPECT_TRUE(tolvsim::CallsNamed("ICCM_mapDescriptionToProfile").empty());
    // Offered, but the server has no profile for it.
    EXPECT_FALSE(helper.FindDeviceLink("KWRGBOverride", "Unknown RGB", "KWOutProfile", "Press CMYK",
                                       buffer, sizeof buffer, &name));
    // The description does not map to a profile, so the link itself is never checked.
    EXPECT_TRUE(tolvsim::CallsNamed("ICCM_doesDeviceLinkProfileExist").empty());
}
