// The libcups side of the comparison: ppdOpenFile's view of a PPD's options and constraints.
#include <cstring>

#include "ppd/tests/corpus/CorpusModel.h"

// The PPD functions of libcups are deprecated as a whole; they are the reference here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace corpus {
namespace {

// Gives libcups' UI kinds the names Describe uses for VYRPPD controls; any other value becomes
// "Unknown", which never equals a kind produced by Describe.
const char* UiKind(ppd_ui_t ui) {
    switch (ui) {
    case PPD_UI_BOOLEAN:
        return "Boolean";
    case PPD_UI_PICKONE:
        return "PickOne";
    case PPD_UI_PICKMANY:
        return "PickMany";
    }
    return "Unknown";
}

// A group's own options are appended before those of its subgroups, recursively, so the model
// lists options depth first in group order.
void AddGroup(const ppd_group_t& group, Model& model) {
    for (int n = 0; n < group.num_options; ++n) {
        const ppd_option_t& o = group.options[n];
        Option option;
        option.keyword = o.keyword;
        option.kind = UiKind(o.ui);
        option.text = o.text;
        option.defaultChoice = o.defchoice;
        for (int c = 0; c < o.num_choices; ++c) {
            const ppd_choice_t& ch = o.choices[c];
            Choice choice;
            choice.name = ch.choice;
            choice.text = ch.text;
            // The translation is a character array, so an empty one counts as no translation.
            choice.hasText = ch.text[0] != '\0';
            // A choice without code keeps hasCode false and an empty code string.
            if (ch.code != nullptr) {
                choice.code = NormaliseCode(ch.code, std::strlen(ch.code));
                choice.hasCode = true;
            }
            option.choices.push_back(std::move(choice));
        }
        model.options.push_back(std::move(option));
    }
    for (int n = 0; n < group.num_subgroups; ++n)
        AddGroup(group.subgroups[n], model);
}

} // namespace

Model ReadWithCups(const std::string& path) {
    Model model;
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    if (ppd == nullptr) {
        int line = 0;
        // ppdLastError gives the status and line of the failed open; the message becomes
        // Model::error, which is reported under cups-refuses-file.
        const ppd_status_t status = ppdLastError(&line);
        model.error = std::string(ppdErrorString(status)) + " on line " + std::to_string(line);
        return model;
    }
    model.opened = true;
    for (int n = 0; n < ppd->num_groups; ++n)
        AddGroup(ppd->groups[n], model);
    for (int n = 0; n < ppd->num_consts; ++n) {
        const ppd_const_t& c = ppd->consts[n];
        // An empty choice field stands for "any", as the Constraint typedef expects.
        model.constraints.push_back({c.option1, c.choice1, c.option2, c.choice2});
    }
    // Every string has been copied into the Model before ppdClose frees the ppd_file_t.
    ppdClose(ppd);
    return model;
}

} // namespace corpus

#pragma GCC diagnostic pop
