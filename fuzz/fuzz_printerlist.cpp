// Arbitrary bytes as a plug-in's supported-printer list (PrinterList.plist beside its bundle's
// contents): read as the panels read it, then every PPD of the test data is checked against it
// by its *PCFileName, from the file and from memory, which must agree.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pdeutils/PrinterListFile.h"
#include "platform/cf/CFRef.h"
#include "ppd/PPDX.h"

namespace {

struct PPD {
    CFRef<CFURLRef> url;
    std::vector<unsigned char> head; // the bytes the check reads
};

std::vector<PPD> LoadPPDs() {
    std::vector<PPD> ppds;
    for (const char* name : {"sample.ppd", "forms.ppd", "constraints.ppd", "rolldown.ppd"}) {
        const std::string path = std::string(VYR_TESTDATA "/ppd/") + name;
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        if (bytes.size() > PPDX::kPCFileNameSearchSize)
            bytes.resize(PPDX::kPCFileNameSearchSize);
        ppds.push_back({CFRef<CFURLRef>(fuzzsupport::PathURL(path, false)), bytes});
    }
    return ppds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<PPD> ppds = LoadPPDs();
    const std::string contents = fuzzsupport::Folder() + "/Contents";
    fuzzsupport::WriteFile(contents + "/PrinterList.plist", data, size);
    CFURLRef url = fuzzsupport::PathURL(contents, true);
    for (CFOptionFlags mutability : {kCFPropertyListImmutable, kCFPropertyListMutableContainers}) {
        PrinterListFile printers(url, mutability);
        if (!printers.Valid())
            break;
        for (const PPD& ppd : ppds) {
            const bool byFile = PPDX::ValidateFileName(ppd.url.get(), printers.Get(), nullptr);
            const bool inMemory =
                PPDX::ValidatePCFileNameInBuffer(printers.Get(), ppd.head.data(), ppd.head.size());
            fuzzsupport::Check(byFile == inMemory);
        }
    }
    CFRelease(url);
    return 0;
}
