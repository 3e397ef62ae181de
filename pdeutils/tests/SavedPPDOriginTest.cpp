// The digest that binds a saved PPD state to its PPD: SHA-256 from nettle, byte for byte the
// digest libcups' cupsHashData gave the states saved before, so those states still restore.
#include "TestSupport.h"

#include <cups/cups.h>

#include <fstream>
#include <iterator>
#include <string>

#include "pdeutils/SHA256Digest.h"
#include "pdeutils/SavedPPDOrigin.h"
#include "ppd/PPDXElement.h"
#include "ppd/Settings.h"

namespace {

using namespace testsupport;

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string CupsDigest(const std::string& bytes) {
    unsigned char hash[32];
    EXPECT_EQ(cupsHashData("sha2-256", bytes.data(), bytes.size(), hash, sizeof hash), 32);
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The published test vectors of SHA-256 (empty, one block, two blocks, a million bytes) and a
// PPD fixture; libcups gives the same for each it hashes.
TEST(SHA256Digest, GivesTheKnownDigestsAndTheDigestsOfLibcups) {
    struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        const std::string digest = SHA256Digest(c.message.data(), c.message.size());
        EXPECT_EQ(Hex(digest), c.digest) << c.message.size() << " bytes";
        if (!c.message.empty()) { // libcups refuses to hash nothing
            EXPECT_EQ(digest, CupsDigest(c.message)) << c.message.size() << " bytes";
        }
    }
    const std::string ppd = FileBytes(Fixture("ppd/vyrtest.ppd"));
    ASSERT_FALSE(ppd.empty());
    EXPECT_EQ(SHA256Digest(ppd.data(), ppd.size()), CupsDigest(ppd));
}

// A state whose origin items were made with libcups' digest is still taken as made from its
// PPD, and no longer once the PPD's bytes change.
TEST(SavedPPDOrigin, AStateStampedWithTheLibcupsDigestStillMatchesItsPPD) {
    TempDir dir;
    const std::string path = dir.Path() + "/printer.ppd";
    std::filesystem::copy_file(Fixture("ppd/vyrtest.ppd"), path);
    CFURLRef url = FileURL(path);
    const std::string digest = CupsDigest(FileBytes(path));
    Settings settings;
    const UInt32 tag = PPDXTag("PPDo");
    ASSERT_EQ(PPDXElement::AddItem(settings, tag, 1, path.data(), SInt32(path.size())), noErr);
    ASSERT_EQ(PPDXElement::AddItem(settings, tag, 2, digest.data(), SInt32(digest.size())), noErr);
    EXPECT_TRUE(MadeFromPPD(settings, url));

    std::ofstream(path, std::ios::app) << "*% changed\n";
    EXPECT_FALSE(MadeFromPPD(settings, url));
    CFRelease(url);
}

} // namespace
