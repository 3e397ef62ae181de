// The File pane's scheduled-print calendar.
#include "CTavrelOptions.h"

SInt16 CTavrelOptions::DoSchedulePrint() {
    return 1;
}
