// Gaugepane given arbitrary print settings tickets (fuzz/panel_restore.h). Gaugepane restores no
// saved PPD state (it parses its PPD at every Initialize) and reads nothing else of the print
// settings ticket, so an input decides only what the ticket holds beside the panel: this covers
// the panel's Initialize on the sample PPD, its summary and a reinitialising Sync with whatever a
// host left in the ticket (a saved state under its identifier is left alone). The printer address
// list it reads is fuzzed by fuzz_addresslist, the server's answers by fuzz_velmorra and
// fuzz_tolvserver.
#include "fuzz/panel_restore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzpanel::Run(data, size, /*open=*/false);
}
