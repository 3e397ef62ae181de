// Our side of the corpus tests: VYRPPD models as plain data.
#include "ppd/tests/corpus/VyrReader.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/cf/CFStringUTF8.h"
#include "platform/cf/CoreFoundation.h"
#include "ppd/CStringSoup.h"
#include "ppd/PPDErrorCodes.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXErrorObj.h"
#include "ppd/PPDXErrors.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/Settings.h"
#include "ppd/VYRPPD.h"
#include "ppd/tests/MemoryDataStream.h"

namespace corpus {
namespace {

// Converts a CoreFoundation string to UTF-8 so it can be compared byte for byte with libcups'
// text.
std::string Text(CFStringRef string) {
    return CFStringToUTF8(string);
}

// Strips one leading '*' so keywords match libcups' form; null gives an empty keyword.
std::string Keyword(const char* keyword) {
    if (keyword == nullptr)
        return {};
    return keyword[0] == '*' ? keyword + 1 : keyword;
}

// Builds a file URL from the path's bytes; the caller owns the result and releases it.
CFURLRef URLFor(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(nullptr,
                                                   reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), false);
}

// The code of one state of a boolean: its feature block without the wrapping lines.
bool BooleanCode(PPDXBooleanControl& control, bool state, std::string& code) {
    // The current state is restored at the end, so rendering both states leaves the control as the
    // caller found it.
    const bool was = control.IsTrue();
    control.SetValue(state);
    // The first call with a null buffer asks for the size and the second fills the block; a size
    // of zero or less leaves the block empty, and an empty block fails the shape check below.
    const SInt32 size = control.PostScript(nullptr, 0);
    std::string block(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        control.PostScript(reinterpret_cast<unsigned char*>(block.data()), size);
    control.SetValue(was);
    // The first line is the wrapping opener and the block must end with "%%EndFeature\n". For
    // "X\nabc\n%%EndFeature\n", start is 1, the body is "abc\n" and the code is "abc".
    const size_t start = block.find('\n');
    const std::string end = "%%EndFeature\n";
    if (start == std::string::npos || block.size() < start + 1 + end.size() ||
        block.compare(block.size() - end.size(), end.size(), end) != 0) {
        // A block of any other shape still counts as having code, so the choice is kept and the
        // marker text appears as its code in every comparison.
        code = "<malformed feature block>";
        return true;
    }
    const std::string body = block.substr(start + 1, block.size() - end.size() - start - 1);
    code = NormaliseCode(body.data(), body.size());
    // The code is already normalised, so a lone-LF body leaves an empty code and returns false.
    return body != "\n"; // a state without code yields a lone line feed
}

// The keyword is compared exactly as passed, so the caller must spell it as the error stores it,
// with or without '*'.
bool HasError(const std::vector<ParseError>& errors, int code, const std::string& keyword) {
    for (const ParseError& e : errors)
        if (e.code == code && e.keyword == keyword)
            return true;
    return false;
}

} // namespace

Model Describe(VYRPPD& ppd, const std::vector<ParseError>& errors) {
    // kDisplayAll is in force through this scoped object for the whole walk over controls and
    // constraints.
    ScopedDisplayOptions all(kDisplayAll);
    Model model;
    model.opened = ppd.IsParsed();
    if (PPDXControls* controls = ppd.GetControls()) {
        // `type` is handed to First and Next, and its value names the kind of any control that is
        // neither boolean nor popup.
        CNTL_TYPE type = kPPDXNoControl;
        for (PPDXControl* control = controls->First(type); control != nullptr;
             control = controls->Next(type)) {
            Option option;
            option.keyword = Keyword(control->Keyword());
            option.text = Text(control->CFStringUserName());
            // The current-value string is released here after it is copied; a null string is
            // skipped.
            CFStringRef current = control->GetCurrentControlValueString();
            option.current = Text(current);
            if (current != nullptr)
                CFRelease(current);
            if (auto* boolean = dynamic_cast<PPDXBooleanControl*>(control)) {
                option.kind = "Boolean";
                // When VYRPPD reported PPDErr_NoDefaultValueFlag for this control, the default
                // stays empty, as in libcups where the file gives none, rather than taking
                // DefaultState.
                if (!HasError(errors, PPDErr_NoDefaultValueFlag, control->Keyword()))
                    option.defaultChoice = boolean->DefaultState() ? "True" : "False";
                // True is added before False, which is why FileComparison sorts libcups' boolean
                // choices the same way. A state with neither text nor code is left out, so a
                // boolean can end up with one choice or none.
                for (bool state : {true, false}) {
                    Choice choice;
                    choice.name = state ? "True" : "False";
                    const char* text =
                        state ? boolean->TrueDisplayText() : boolean->FalseDisplayText();
                    choice.hasText = text != nullptr;
                    choice.text = text != nullptr ? text : "";
                    choice.hasCode = BooleanCode(*boolean, state, choice.code);
                    if (choice.hasText || choice.hasCode)
                        option.choices.push_back(std::move(choice));
                }
            } else if (auto* popup = dynamic_cast<PPDXPopupControl*>(control)) {
                option.kind = popup->CanSelectMultipleItems() ? "PickMany" : "PickOne";
                if (const char* def = popup->GetDefaultKeyword())
                    option.defaultChoice = def;
                // Items are listed in the popup's own order; an item without a keyword gets an
                // empty name.
                for (_PopupItem* item = popup->FirstItem(); item != nullptr;
                     item = popup->NextItem()) {
                    Choice choice;
                    if (item->keyword != nullptr)
                        choice.name = static_cast<const char*>(*item->keyword);
                    choice.hasText = item->localName != nullptr;
                    choice.text = Text(item->localName);
                    choice.hasCode = item->postScript != nullptr;
                    // A negative psLength is clamped to 0, which gives empty code.
                    choice.code = NormaliseCode(reinterpret_cast<const char*>(item->postScript),
                                                static_cast<size_t>(std::max(item->psLength, 0)));
                    option.choices.push_back(std::move(choice));
                }
            } else {
                // The numeric type never equals a libcups kind, so such a control shows up as a
                // "kind" finding.
                option.kind = "control type " + std::to_string(type);
            }
            model.options.push_back(std::move(option));
        }
    }
    ConstraintForest* forest = ppd.GetConstraintForest();
    CStringSoup* strings = ppd.GetConstraintStrings();
    if (forest != nullptr && strings != nullptr) {
        // An index the string table cannot resolve becomes "<bad index>", so the pair still shows
        // up in the comparison.
        auto text = [strings](int32_t index) {
            const char* s = strings->Find(index);
            return std::string(s != nullptr ? s : "<bad index>");
        };
        // The forest keeps its pairs by key and option; the comparison ignores order.
        forest->ForEach([&](int32_t k1, int32_t o1, int32_t k2, int32_t o2) {
            // Keywords lose a leading '*'; choices stay as stored, empty for "any".
            model.constraints.push_back(
                {Keyword(text(k1).c_str()), text(o1), Keyword(text(k2).c_str()), text(o2)});
        });
    }
    return model;
}

VyrRun ReadWithVyr(const std::string& path) {
    VyrRun run;
    CFURLRef url = URLFor(path);
    // The URL may be null and is passed on anyway; it is released only when non-null, because
    // CFRelease must not get null.
    run.ppd = std::make_unique<VYRPPD>(url, kParseAll, nullptr);
    if (url != nullptr)
        CFRelease(url);
    // The errors are collected before Describe runs, because Describe uses them to leave out
    // boolean defaults.
    run.parsed = run.ppd->IsParsed();
    run.valid = run.ppd->IsValidPPD();
    if (PPDXErrors* list = run.ppd->GetErrors()) {
        for (PPDXErrorObj* e = list->First(); e != nullptr; e = list->Next()) {
            ParseError error;
            error.code = e->Code();
            error.fatal = e->IsFatal();
            // A null keyword or description becomes an empty string, so the comparison and
            // messages never deal with null.
            error.keyword = e->Keyword() != nullptr ? e->Keyword() : "";
            error.description = e->Description() != nullptr ? e->Description() : "";
            error.line = e->Line();
            run.errors.push_back(std::move(error));
        }
    }
    run.model = Describe(*run.ppd, run.errors);
    return run;
}

void DestroyVyr(VyrRun& run) {
    // Frees the parsed VYRPPD and keeps the plain copy in run.model; RoundTripDifference must not
    // be called on the run after this.
    run.ppd.reset();
}

namespace {

// Options are compared by position and the function stops at the first mismatch, so one extra
// control is reported only as a different count.
std::string FirstDifference(const Model& a, const Model& b) {
    if (a.options.size() != b.options.size())
        return "number of controls " + std::to_string(a.options.size()) + " -> " +
               std::to_string(b.options.size());
    for (size_t n = 0; n < a.options.size(); ++n) {
        const Option& x = a.options[n];
        const Option& y = b.options[n];
        const std::string where = "*" + x.keyword + ": ";
        if (x.keyword != y.keyword)
            return where + "keyword -> " + y.keyword;
        if (x.kind != y.kind)
            return where + "kind " + x.kind + " -> " + y.kind;
        if (x.text != y.text)
            return where + "name \"" + x.text + "\" -> \"" + y.text + "\"";
        if (x.defaultChoice != y.defaultChoice)
            return where + "default " + x.defaultChoice + " -> " + y.defaultChoice;
        if (x.current != y.current)
            return where + "value " + x.current + " -> " + y.current;
        if (x.choices.size() != y.choices.size())
            return where + "number of choices " + std::to_string(x.choices.size()) + " -> " +
                   std::to_string(y.choices.size());
        for (size_t c = 0; c < x.choices.size(); ++c) {
            const Choice& p = x.choices[c];
            const Choice& q = y.choices[c];
            // Only name, text and code are compared; the hasText and hasCode flags play no part
            // here.
            if (p.name != q.name || p.text != q.text || p.code != q.code)
                return where + "choice " + p.name + " differs (name \"" + q.name + "\", text \"" +
                       q.text + "\", code " + std::to_string(q.code.size()) + " bytes)";
        }
    }
    // Each pair adds 1 for `a` and takes 1 for `b`, so duplicates count. A positive count means
    // `a` has more copies (lost), a negative one means `b` has more (added), and the first such
    // pair in map order is reported.
    std::map<Constraint, int> pairs;
    for (const Constraint& c : a.constraints)
        ++pairs[c];
    for (const Constraint& c : b.constraints)
        --pairs[c];
    for (const auto& [c, count] : pairs)
        if (count != 0)
            return "constraint *" + c[0] + " " + c[1] + " *" + c[2] + " " + c[3] +
                   (count > 0 ? " lost" : " added");
    return {};
}

} // namespace

std::string RoundTripDifference(VyrRun& run, const std::string& path) {
    // The steps must run in this order: save into settings, flatten to bytes, read them into a
    // fresh store, then rebuild; each failing step returns its own message.
    Settings settings;
    if (!run.ppd->Save(settings))
        return "Save failed";
    MemoryDataStream out;
    if (settings.Save(&out) != noErr)
        return "flattening the store failed";
    // Reading from a new stream over the flattened bytes checks that the store survives
    // serialisation, not only the store held in memory.
    MemoryDataStream in(out.Bytes().data(), out.Bytes().size());
    Settings restored;
    if (restored.Read(&in, 0) != noErr)
        return "reading the flattened store failed";
    CFURLRef url = URLFor(path);
    VYRPPD rebuilt(restored, url, nullptr);
    if (url != nullptr)
        CFRelease(url);
    if (!rebuilt.IsParsed() || !rebuilt.IsValidPPD())
        return "the rebuilt model is not a valid parsed model";
    // The rebuilt model is described with the original run's errors, so boolean defaults are left
    // out the same way on both sides.
    return FirstDifference(run.model, Describe(rebuilt, run.errors));
}

} // namespace corpus
