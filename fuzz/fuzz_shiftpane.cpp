// Shiftpane restored from saved settings: arbitrary print settings tickets (fuzz/panel_restore.h),
// holding the saved PPD state and its offsets, units and switch (com.vanta.imageshift.*).
#include "fuzz/panel_restore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzpanel::Run(data, size, /*open=*/true);
}
