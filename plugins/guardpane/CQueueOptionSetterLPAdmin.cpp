// The lpadmin the shipped panel runs: the one of the CUPS installation it was built with, by its
// absolute path. Nothing outside the bundle can choose another.
#include "CQueueOptionSetter.h"

std::string CQueueOptionSetter::DefaultLPAdmin() {
    return VYR_CUPS_LPADMIN;
}
