#include "velmorra/VelmorraOptions.h"

VelmorraOptions& ClientOptions() {
    static VelmorraOptions options;
    return options;
}
