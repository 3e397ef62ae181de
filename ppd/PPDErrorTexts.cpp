/*
 * Maps a parse error number to a fixed English sentence by scanning a constant table of code and
 * text pairs. The texts are string literals, so a returned pointer stays valid for the whole run
 * and must not be freed.
 */
#include "ppd/PPDErrorTexts.h"

#include "ppd/PPDErrorCodes.h"

namespace {

// The code is held as int16_t to match the parameter of PPDErrorDescription.
struct ErrorText {
    int16_t code;
    const char* text;
};

// Entry order does not affect lookup, but a code listed twice would only ever yield its first
// text. A new error number needs a pair here to get a description.
constexpr ErrorText kErrorTexts[] = {
    {PPDErr_OutOfMemory, "Not enough memory to read the printer description."},
    {PPDErr_PropPageParsing, "A property page line is malformed."},
    {PPDErr_GroupParsing, "A control's group line is malformed or names another control."},
    {PPDErr_JobNoteParsing, "A job note line is malformed."},
    {PPDErr_RangeParsing, "A range line is malformed."},
    {PPDErr_OpenUIParsing, "An OpenUI line has no option keyword."},
    {PPDErr_BooleanParsing, "A boolean control has an option other than True or False."},
    {PPDErr_OpenUIVYRParsing1, "An OpenUIVYR block is not closed before the end of the file."},
    {PPDErr_PopupParsing, "A pop-up control has a second default or is not closed."},
    {PPDErr_GroupNameParsing, "A group name line has no key."},
    {PPDErr_ParentParsingNoParent, "A group names a parent that does not exist."},
    {PPDErr_ParentParsing, "A parent line is malformed."},
    {PPDErr_ControlParsing, "A control declaration is malformed or not followed by its block."},
    {PPDErr_FileError, "The printer description file cannot be read."},
    {PPDErr_BadShortcut, "A shortcut names a control that does not exist."},
    {PPDErr_NoParent, "A control has no group."},
    {PPDErr_Duplicate, "An element with the same key was already defined."},
    {PPDErr_NoPropertyPages, "The printer description defines no property pages."},
    {PPDErr_NoGroups, "The printer description defines no groups."},
    {PPDErr_NoControls, "The printer description defines no controls."},
    {PPDErr_NotPPDFile, "The file is not a PPD file of version 4.3."},
    {PPDErr_InvalidParent, "A control's group cannot hold controls."},
    {PPDErr_InvalidOpenUIType, "An OpenUI line has an unknown type."},
    {PPDErr_UnsupportedJobNoteFlag, "A job note uses a flag this version does not support."},
    {PPDErr_NoDefaultValueFlag, "A control has no default value."},
    {PPDErr_OpenUIVYRParsing2, "An OpenUIVYR block was skipped."},
    {PPDErr_NoPostscript, "A control has no PostScript code."},
    {PPDErr_BadConstraint, "A constraint line is malformed."},
};

} // namespace

// A linear scan over the table; a code with no pair gives null, so callers must check the result
// before showing it.
const char* PPDErrorDescription(int16_t code) {
    for (const ErrorText& entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}
