// MMField: a keyword/selection pair ("*KWMediaType", "Heavy") passed between the mixed-media
// models, the controller and the host's constraint checker.
#pragma once

#include <string>
#include <vector>

struct MMField {
    std::string key;
    std::string value;

    bool operator==(const MMField&) const = default;
};

using MMFieldList = std::vector<MMField>;
