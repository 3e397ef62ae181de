// Helpers shared by the parser, constraint and save/restore tests: parsing a fixture, reading the
// error list, finding elements, and a canonical text of a whole model (everything a caller can
// see, no addresses) so that two models can be compared.
#pragma once

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cf/CFStringUTF8.h"
#include "platform/cf/CoreFoundation.h"
#include "ppd/CString.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXErrorObj.h"
#include "ppd/PPDXErrors.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXProperties.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/PPDXScrollPane.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd/VYRPPD.h"

namespace vyrppdtest {

// VYR_TESTDATA must be defined for the build; fixtures are looked up under its "ppd" folder.
inline std::string Fixture(const std::string& name) {
    return std::string(VYR_TESTDATA) + "/ppd/" + name;
}

// A new file URL for a path (released by the caller).
inline CFURLRef URLFor(const std::string& path) {
    // The final false marks the path as a file, not a directory.
    return CFURLCreateFromFileSystemRepresentation(nullptr,
                                                   reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), false);
}

// An array of accepted *PCFileName values (released by the caller).
inline CFArrayRef Names(const std::vector<std::string>& names) {
    // Each string created here is owned by this function until the array, using
    // kCFTypeArrayCallBacks, retains it.
    std::vector<CFStringRef> strings;
    for (const std::string& name : names)
        strings.push_back(CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
    CFArrayRef array = CFArrayCreate(nullptr, reinterpret_cast<const void**>(strings.data()),
                                     static_cast<CFIndex>(strings.size()), &kCFTypeArrayCallBacks);
    // The array now holds its own retains, so these are released and the array alone keeps the
    // strings alive.
    for (CFStringRef s : strings)
        CFRelease(s);
    return array;
}

// The URL is released once the model has been constructed; the model goes to the caller in a
// unique_ptr.
inline std::unique_ptr<VYRPPD> ParseFile(const std::string& path,
                                         _PARSE_OPTIONS_ options = kParseAll,
                                         CFArrayRef accepted = nullptr) {
    CFURLRef url = URLFor(path);
    auto ppd = std::make_unique<VYRPPD>(url, options, accepted);
    CFRelease(url);
    return ppd;
}

inline std::unique_ptr<VYRPPD> ParseFixture(const std::string& name,
                                            _PARSE_OPTIONS_ options = kParseAll) {
    return ParseFile(Fixture(name), options);
}

// Comparable and printable, so a test can EXPECT_EQ a whole vector of errors and see a readable
// difference on failure.
struct Error {
    int16_t code;
    std::string keyword;
    bool fatal;
    bool operator==(const Error& other) const {
        return code == other.code && keyword == other.keyword && fatal == other.fatal;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Error& e) {
    return out << "{" << e.code << ", \"" << e.keyword << "\"" << (e.fatal ? ", fatal" : "") << "}";
}

// Returns an empty vector when the model has no error list; a null keyword is recorded as "".
inline std::vector<Error> Errors(VYRPPD& ppd) {
    std::vector<Error> errors;
    if (PPDXErrors* list = ppd.GetErrors())
        for (PPDXErrorObj* e = list->First(); e != nullptr; e = list->Next())
            errors.push_back(
                {e->Code(), e->Keyword() != nullptr ? e->Keyword() : "", e->IsFatal()});
    return errors;
}

// "<null>" marks a missing string, distinct from an empty one.
inline std::string Text(CFStringRef string) {
    return string == nullptr ? "<null>" : CFStringToUTF8(string);
}

inline std::string Str(const char* text) {
    return text != nullptr ? text : "<null>";
}

inline std::string KeywordOf(const PPDXElement* element) {
    return element != nullptr ? Str(element->Keyword()) : "<none>";
}

// Every control of the model, whatever the display options.
inline std::vector<PPDXControl*> AllControls(VYRPPD& ppd) {
    std::vector<PPDXControl*> controls;
    if (PPDXControls* list = ppd.GetControls()) {
        // The list holds untyped pointers, cast here to PPDXControl.
        const PointerList& all = list->AllControls();
        for (ConstPointerListItr it = all.Begin(); it != all.End(); ++it)
            controls.push_back(static_cast<PPDXControl*>(const_cast<void*>(*it)));
    }
    return controls;
}

// A linear search that returns the first control whose keyword matches, or null.
inline PPDXControl* ControlNamed(VYRPPD& ppd, const std::string& keyword) {
    for (PPDXControl* control : AllControls(ppd))
        if (Str(control->Keyword()) == keyword)
            return control;
    return nullptr;
}

// Null when there is no such control or it is not of type T.
template <typename T> T* Named(VYRPPD& ppd, const std::string& keyword) {
    return dynamic_cast<T*>(ControlNamed(ppd, keyword));
}

inline PPDXGroup* GroupNamed(VYRPPD& ppd, const std::string& key) {
    // Null when the model has no groups.
    return ppd.GetGroups() != nullptr ? ppd.GetGroups()->Find(key.c_str(), true) : nullptr;
}

// The keywords of a roll-down's controls, in order.
inline std::vector<std::string> RollDownControls(VYRPPD& ppd, const std::string& key) {
    std::vector<std::string> keys;
    auto* rollDown = dynamic_cast<PPDXRollDown*>(GroupNamed(ppd, key));
    // An empty result covers both a key that is not a roll-down and a roll-down without a control
    // list.
    if (rollDown == nullptr || rollDown->Controls() == nullptr)
        return keys;
    const PointerList& all = rollDown->Controls()->AllControls();
    for (ConstPointerListItr it = all.Begin(); it != all.End(); ++it)
        keys.push_back(KeywordOf(static_cast<const PPDXControl*>(*it)));
    return keys;
}

// The control's current feature block, by the two-call contract.
inline std::string PostScriptOf(PPDXControl& control) {
    // The first call with no buffer asks only for the size; zero or a negative result gives an
    // empty string.
    const SInt32 size = control.PostScript(nullptr, 0);
    if (size <= 0)
        return {};
    std::vector<unsigned char> block(static_cast<size_t>(size));
    // The second call must write exactly the size the first one reported.
    const SInt32 written = control.PostScript(block.data(), size);
    EXPECT_EQ(written, size);
    return std::string(block.begin(), block.end());
}

inline std::string Bytes(const unsigned char* data, SInt32 length) {
    return data != nullptr && length > 0
               ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length))
               : std::string("<none>");
}

// Everything a caller can read from the model, one line per element.
inline std::string Describe(VYRPPD& ppd) {
    // Held for the whole description, so what is listed does not depend on the display options
    // that were set beforehand.
    ScopedDisplayOptions all(kDisplayAll);
    std::ostringstream out;
    // The output runs in a fixed order (keywords, pages, groups, controls, shortcuts), so equal
    // models give equal strings.
    out << "keywords " << Str(ppd.FormatVersion()) << "|" << Str(ppd.FileVersion()) << "|"
        << Str(ppd.PCFileName()) << "|" << Str(ppd.LanguageVersion()) << "|"
        << Str(ppd.LanguageEncoding()) << "|" << Str(ppd.ModelName()) << "|"
        << Str(ppd.KWFileVersion()) << "|" << Str(ppd.KWVersion()) << "\n";
    if (PPDXProperties* pages = ppd.GetProperties())
        for (PPDXProperty* p = pages->First(); p != nullptr; p = pages->Next())
            out << "page " << KeywordOf(p) << " '" << Text(p->CFStringUserName()) << "' visible "
                << p->IsVisible() << " print " << p->ShowInPrintProp() << " app " << p->ShowInApp()
                << " pane " << KeywordOf(p->GetScrollDown()) << "\n";
    if (PPDXGroups* groups = ppd.GetGroups())
        for (PPDXGroup* g = groups->First(); g != nullptr; g = groups->Next()) {
            auto* pane = dynamic_cast<PPDXScrollPane*>(g);
            auto* rollDown = dynamic_cast<PPDXRollDown*>(g);
            // Tested in this order, the more specific kinds are named before the plain "group".
            out << (pane       ? "scrollpane "
                    : rollDown ? "rolldown "
                               : "group ")
                << KeywordOf(g) << " '" << Text(g->CFStringUserName()) << "' visible "
                << g->IsVisible() << " parent " << KeywordOf(g->GetParent());
            if (pane != nullptr)
                for (PPDXGroup* r = pane->RollDowns()->First(); r != nullptr;
                     r = pane->RollDowns()->Next())
                    out << " " << KeywordOf(r);
            if (rollDown != nullptr)
                for (const std::string& key : RollDownControls(ppd, Str(g->Keyword())))
                    out << " " << key;
            out << "\n";
        }
    for (PPDXControl* c : AllControls(ppd)) {
        out << "control " << c->Type() << " " << KeywordOf(c) << " '" << Text(c->CFStringUserName())
            << "' visible " << c->IsVisible() << " parent " << KeywordOf(c->GetParent())
            << " order " << c->Order() << " flags";
        for (const char* f = c->FirstControlFlag(); f != nullptr; f = c->NextControlFlag())
            out << " " << f;
        if (auto* b = dynamic_cast<PPDXBooleanControl*>(c)) {
            out << " value " << b->IsTrue() << " default " << b->DefaultState() << " texts "
                << Str(b->TrueDisplayText()) << "/" << Str(b->FalseDisplayText());
        } else if (auto* p = dynamic_cast<PPDXPopupControl*>(c)) {
            out << " value " << p->GetValue() << " default " << Str(p->GetDefaultKeyword())
                << " many " << p->CanSelectMultipleItems() << " items";
            for (_PopupItem* i = p->FirstItem(); i != nullptr; i = p->NextItem())
                out << " [" << (i->keyword ? static_cast<const char*>(*i->keyword) : "<null>")
                    << "|" << Text(i->localName) << "|" << i->selected << "|"
                    << Bytes(i->postScript, i->psLength) << "]";
        } else if (auto* r = dynamic_cast<PPDXRangeControl*>(c)) {
            out << " value " << r->GetValue() << " range " << r->MinVal() << ".." << r->MaxVal()
                << " step " << r->Increment() << " default " << r->DefaultValue();
        } else if (auto* n = dynamic_cast<PPDXJobNote*>(c)) {
            out << " notes " << Str(n->GetNotes()) << " default " << Str(n->GetDefaultNotes())
                << " length " << n->MinLength() << ".." << n->MaxLength() << " flags "
                << n->Flags();
        } else if (auto* s = dynamic_cast<PPDXSpecialOption*>(c)) {
            out << " value " << Str(s->GetValue());
        }
        // Both the stored data and the block built by the two-call PostScript are included, so a
        // difference in either one shows.
        out << " data " << Bytes(c->PostScriptData(), c->PostScriptDataLength()) << " ps "
            << PostScriptOf(*c) << "\n";
    }
    if (PPDXShortcuts* shortcuts = ppd.GetShortcuts()) {
        out << "shortcuts " << shortcuts->Count();
        for (PPDXPopupControl* s = shortcuts->First(); s != nullptr; s = shortcuts->Next())
            out << " " << KeywordOf(s);
        out << "\n";
    }
    return out.str();
}

// The answer of a constraint query as (keyword, option) pairs.
typedef std::vector<std::pair<std::string, int>> Records;

// With requiresList the query asks what the chosen option requires; otherwise it asks what
// constrains it. Each record becomes a pair of its control's keyword and its option.
inline Records Query(VYRPPD& ppd, PPDXControl* control, int32_t value, bool requiresList) {
    SharedConstraintRec* records = nullptr;
    const int32_t count = requiresList ? ppd.GetRequiresList(control, value, &records)
                                       : ppd.GetConstraintList(control, value, &records);
    Records result;
    for (int32_t n = 0; n < count; ++n)
        result.emplace_back(KeywordOf(records[n].control), records[n].option);
    // An empty answer must also leave the list pointer null.
    if (count == 0) {
        EXPECT_EQ(records, nullptr);
    }
    // Called in every case, including a null list, after the pairs have been copied out.
    VYRPPD::ReleaseConstraintList(records);
    return result;
}

} // namespace vyrppdtest
