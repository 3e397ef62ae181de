// Our side of the corpus tests: a VYRPPD parse of a file as plain data, its errors, and the
// model rebuilt from its saved settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ppd/VYRPPD.h"
#include "ppd/tests/corpus/CorpusModel.h"

namespace corpus {

struct ParseError {
    int code = 0;
    bool fatal = false;
    std::string keyword;
    std::string description;
    int64_t line = 0; // the file line the error concerns (from 1), 0 when it names none
};

struct VyrRun {
    std::unique_ptr<VYRPPD> ppd;
    bool parsed = false;
    bool valid = false;
    std::vector<ParseError> errors;
    Model model;
};

// Parses the file as the plug-ins do (orphans and hidden elements included).
VyrRun ReadWithVyr(const std::string& path);
void DestroyVyr(VyrRun& run);

// The model's controls and constraint lines as plain data.
Model Describe(VYRPPD& ppd, const std::vector<ParseError>& errors);

// Saves the model into a settings store, flattens it to bytes, rebuilds a model from them and
// returns the first difference between the two ("" when there is none).
std::string RoundTripDifference(VyrRun& run, const std::string& path);

} // namespace corpus
