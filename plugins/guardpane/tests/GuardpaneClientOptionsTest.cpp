// The built Guardpane bundle turns on Guardpane's variants of the server client.
#include "platform/cf/CFRef.h"
#include "platform/cf/CFURL.h"
#include "velmorra/VelmorraOptions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GuardpaneClientOptions, TheBundlesClientHasGuardpanesVariants) {
    const char* path = VYR_GUARDPANE_TEST_BUNDLE;
    // The length excludes the path's terminating null, and true marks the URL as a directory, as a
    // bundle is.
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path), CFIndex(std::strlen(path)), true));
    CFRef<CFBundleRef> bundle(CFBundleCreate(nullptr, url.get()));
    // Stops the test before ClientOptionsOfBundle could be given a null bundle.
    ASSERT_TRUE(bundle);
    VelmorraOptions options = ClientOptionsOfBundle(bundle.get());
    // EXPECT, not ASSERT, so each of the three variants is reported on its own.
    EXPECT_TRUE(options.negativeTrayLevelIsZero);
    EXPECT_TRUE(options.retryBadLocaleInEnglish);
    EXPECT_TRUE(options.readMixedMediaKey);
}

} // namespace
