// ppddump: parses the PPD files named on the command line with the PPD library, as the
// plug-ins do, and prints for each its errors and its model (document keywords, pages, groups,
// controls with their kind, choices, default, flags, current value and PostScript, constraints,
// shortcuts) in a stable form: indented "key: value" text, or JSON with --json.
//
// Exit status: 0 when every file was parsed into a valid model (no fatal error, and its
// *PCFileName accepted when --accept is given), 1 otherwise, 2 for a usage error.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/cf/CFStringUTF8.h"
#include "platform/cf/CoreFoundation.h"
#include "ppd/CString.h"
#include "ppd/PPDErrorCodes.h"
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

namespace {

// ---------------------------------------------------------------------------------------------
// A small ordered document, rendered as text or JSON.

struct Value {
    // kind chooses which of the members below holds the value. The scalar members are read only
    // for their own kind, items only for arrays, and keys and fields only for objects.
    enum Kind { kNull, kBool, kInt, kString, kArray, kObject } kind = kNull;
    bool boolean = false;
    long long integer = 0;
    std::string text; // bytes, any encoding
    std::vector<Value> items;
    // Object members as parallel lists (a pair holding the incomplete Value is not allowed).
    std::vector<std::string> keys;
    std::vector<Value> fields;

    static Value Null() { return Value(); }
    static Value Bool(bool b) {
        Value v;
        v.kind = kBool;
        v.boolean = b;
        return v;
    }
    static Value Int(long long n) {
        Value v;
        v.kind = kInt;
        v.integer = n;
        return v;
    }
    static Value Str(const std::string& s) {
        Value v;
        v.kind = kString;
        v.text = s;
        return v;
    }
    // A null pointer becomes a null value rather than an empty string, so a missing text and an
    // empty one stay distinct in the output.
    static Value Str(const char* s) { return s != nullptr ? Str(std::string(s)) : Null(); }
    static Value Array() {
        Value v;
        v.kind = kArray;
        return v;
    }
    static Value Object() {
        Value v;
        v.kind = kObject;
        return v;
    }
    Value& Set(const char* key, Value value) {
        keys.emplace_back(key);
        fields.push_back(std::move(value));
        return *this;
    }
    Value& Push(Value value) {
        items.push_back(std::move(value));
        return *this;
    }
};

// Each lead byte decides how many continuation bytes must follow: under 0x80 none, C2 to DF one,
// E0 to EF two, F0 to F4 three. Any other lead byte fails. For example, "é" as C3 A9 passes, while
// C3 at the very end fails because its continuation byte would lie past the end.
bool ValidUtf8(const std::string& s) {
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if ((c & 0xF0) == 0xE0)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // When extra is greater than 0, i + extra must still be a valid index. This keeps the
        // continuation loop from reading past the string.
        if (i + extra >= n && extra > 0)
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        // Jumps over the whole sequence, so only lead bytes are classified.
        i += extra + 1;
    }
    return true;
}

// Quotes a text with C-style escapes. A byte that is a control character, or any byte of a text
// that is not UTF-8, is written with `byteFormat` (JSON gives such bytes as Latin-1 characters).
std::string Quote(const std::string& s, const char* byteFormat) {
    // Validity is decided once for the whole text. In a valid UTF-8 text, bytes from 0x80 up are
    // copied through untouched, and in any other text every such byte is escaped.
    const bool utf8 = ValidUtf8(s);
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, byteFormat, c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string QuoteText(const std::string& s) {
    return Quote(s, "\\x%02X");
}

std::string QuoteJson(const std::string& s) {
    return Quote(s, "\\u%04X");
}

// Only the four scalar kinds produce text here. Arrays and objects yield an empty string, and the
// writers handle them separately.
std::string Scalar(const Value& v, bool json) {
    switch (v.kind) {
    case Value::kNull:
        return "null";
    case Value::kBool:
        return v.boolean ? "true" : "false";
    case Value::kInt:
        return std::to_string(v.integer);
    case Value::kString:
        return json ? QuoteJson(v.text) : QuoteText(v.text);
    default:
        return "";
    }
}

bool IsScalar(const Value& v) {
    return v.kind != Value::kArray && v.kind != Value::kObject;
}

void WriteText(FILE* out, const Value& v, int indent);

// Scalars and empty containers fit on the key's line as "key: value", "key: []" or "key: {}".
// Anything else puts the key alone on its line and nests the content two spaces deeper.
void WriteTextField(FILE* out, const std::string& key, const Value& v, int indent) {
    const std::string pad(static_cast<size_t>(indent), ' ');
    if (IsScalar(v)) {
        std::fprintf(out, "%s%s: %s\n", pad.c_str(), key.c_str(), Scalar(v, false).c_str());
    } else if (v.kind == Value::kArray && v.items.empty()) {
        std::fprintf(out, "%s%s: []\n", pad.c_str(), key.c_str());
    } else if (v.kind == Value::kObject && v.fields.empty()) {
        std::fprintf(out, "%s%s: {}\n", pad.c_str(), key.c_str());
    } else {
        std::fprintf(out, "%s%s:\n", pad.c_str(), key.c_str());
        WriteText(out, v, indent + 2);
    }
}

void WriteText(FILE* out, const Value& v, int indent) {
    const std::string pad(static_cast<size_t>(indent), ' ');
    if (v.kind == Value::kObject) {
        for (size_t n = 0; n < v.fields.size(); ++n)
            WriteTextField(out, v.keys[n], v.fields[n], indent);
    } else if (v.kind == Value::kArray) {
        // A scalar item is written as "- value". A nonempty object is written as a lone dash line
        // with its fields two spaces deeper, and empty containers as "- []" or "- {}". A nonempty
        // nested array falls into the last case too, so its items are not written.
        for (const Value& item : v.items) {
            if (IsScalar(item)) {
                std::fprintf(out, "%s- %s\n", pad.c_str(), Scalar(item, false).c_str());
            } else if (item.kind == Value::kObject && !item.fields.empty()) {
                // "- first: ..." then the other fields under it.
                std::fprintf(out, "%s-\n", pad.c_str());
                WriteText(out, item, indent + 2);
            } else {
                std::fprintf(out, "%s- %s\n", pad.c_str(),
                             item.kind == Value::kArray ? "[]" : "{}");
            }
        }
    } else {
        std::fprintf(out, "%s%s\n", pad.c_str(), Scalar(v, false).c_str());
    }
}

// No newline follows the closing bracket or brace, so the caller adds it. Commas go between
// members and never after the last one, and nested containers are indented two spaces per level.
void WriteJson(FILE* out, const Value& v, int indent) {
    const std::string pad(static_cast<size_t>(indent), ' ');
    const std::string inner(static_cast<size_t>(indent + 2), ' ');
    if (v.kind == Value::kObject) {
        if (v.fields.empty()) {
            std::fputs("{}", out);
            return;
        }
        std::fputs("{\n", out);
        for (size_t n = 0; n < v.fields.size(); ++n) {
            // Keys go through the same JSON quoting as values, so a key with control characters
            // still gives valid JSON text.
            std::fprintf(out, "%s%s: ", inner.c_str(), QuoteJson(v.keys[n]).c_str());
            WriteJson(out, v.fields[n], indent + 2);
            std::fputs(n + 1 < v.fields.size() ? ",\n" : "\n", out);
        }
        std::fprintf(out, "%s}", pad.c_str());
    } else if (v.kind == Value::kArray) {
        if (v.items.empty()) {
            std::fputs("[]", out);
            return;
        }
        std::fputs("[\n", out);
        for (size_t n = 0; n < v.items.size(); ++n) {
            std::fputs(inner.c_str(), out);
            WriteJson(out, v.items[n], indent + 2);
            std::fputs(n + 1 < v.items.size() ? ",\n" : "\n", out);
        }
        std::fprintf(out, "%s]", pad.c_str());
    } else {
        std::fputs(Scalar(v, true).c_str(), out);
    }
}

// ---------------------------------------------------------------------------------------------
// The model as a document.

const char* ErrorName(int16_t code) {
    // Maps the library's error codes to fixed names. Any code not listed, including codes from a
    // newer library, is reported as "Unknown" while its number is kept in the "code" field.
    switch (code) {
    case PPDErr_OutOfMemory:
        return "OutOfMemory";
    case PPDErr_PropPageParsing:
        return "PropPageParsing";
    case PPDErr_GroupParsing:
        return "GroupParsing";
    case PPDErr_JobNoteParsing:
        return "JobNoteParsing";
    case PPDErr_RangeParsing:
        return "RangeParsing";
    case PPDErr_OpenUIParsing:
        return "OpenUIParsing";
    case PPDErr_BooleanParsing:
        return "BooleanParsing";
    case PPDErr_OpenUIVYRParsing1:
        return "OpenUIVYRParsing1";
    case PPDErr_PopupParsing:
        return "PopupParsing";
    case PPDErr_GroupNameParsing:
        return "GroupNameParsing";
    case PPDErr_ParentParsingNoParent:
        return "ParentParsingNoParent";
    case PPDErr_ParentParsing:
        return "ParentParsing";
    case PPDErr_ControlParsing:
        return "ControlParsing";
    case PPDErr_FileError:
        return "FileError";
    case PPDErr_BadShortcut:
        return "BadShortcut";
    case PPDErr_NoParent:
        return "NoParent";
    case PPDErr_Duplicate:
        return "Duplicate";
    case PPDErr_NoPropertyPages:
        return "NoPropertyPages";
    case PPDErr_NoGroups:
        return "NoGroups";
    case PPDErr_NoControls:
        return "NoControls";
    case PPDErr_NotPPDFile:
        return "NotPPDFile";
    case PPDErr_InvalidParent:
        return "InvalidParent";
    case PPDErr_InvalidOpenUIType:
        return "InvalidOpenUIType";
    case PPDErr_UnsupportedJobNoteFlag:
        return "UnsupportedJobNoteFlag";
    case PPDErr_NoDefaultValueFlag:
        return "NoDefaultValueFlag";
    case PPDErr_OpenUIVYRParsing2:
        return "OpenUIVYRParsing2";
    case PPDErr_NoPostscript:
        return "NoPostscript";
    case PPDErr_BadConstraint:
        return "BadConstraint";
    default:
        return "Unknown";
    }
}

// A platform string as UTF-8; null stays null.
Value CFText(CFStringRef string) {
    if (string == nullptr)
        return Value::Null();
    return Value::Str(CFStringToUTF8(string));
}

// A platform string the caller owns, as UTF-8, released.
Value OwnedCFText(CFStringRef string) {
    // The value is copied into its own string before the release, so it stays valid after the
    // platform string is gone.
    Value v = CFText(string);
    if (string != nullptr)
        CFRelease(string);
    return v;
}

// A null buffer or a length of 0 or less gives null. Otherwise the bytes are copied as they are,
// including zero bytes, so their length is kept.
Value Bytes(const unsigned char* data, SInt32 length) {
    if (data == nullptr || length <= 0)
        return Value::Null();
    return Value::Str(
        std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)));
}

Value KeywordOf(const PPDXElement* element) {
    return element != nullptr ? Value::Str(element->Keyword()) : Value::Null();
}

const char* KindName(CNTL_TYPE type) {
    switch (type) {
    case kPPDXJobNote:
        return "jobnote";
    case kPPDXRange:
        return "range";
    case kPPDXBoolean:
        return "boolean";
    case kPPDXPopup:
        return "popup";
    case kPPDXSpecialOption:
        return "special";
    default:
        return "control";
    }
}

// The records of one constraint query.
Value Records(VYRPPD& ppd, PPDXControl* control, int32_t value, bool requiresList) {
    SharedConstraintRec* records = nullptr;
    const int32_t count = requiresList ? ppd.GetRequiresList(control, value, &records)
                                       : ppd.GetConstraintList(control, value, &records);
    Value list = Value::Array();
    for (int32_t n = 0; n < count; ++n) {
        Value record = Value::Object();
        record.Set("control", KeywordOf(records[n].control));
        record.Set("option", Value::Int(records[n].option));
        list.Push(std::move(record));
    }
    VYRPPD::ReleaseConstraintList(records);
    return list;
}

// Constraint and requires answers for every value the control can take.
void AddConstraints(VYRPPD& ppd, PPDXControl* control, Value& out) {
    // Popup values run from 1 to ItemCount, so a popup with three items is asked about 1, 2 and 3.
    // Booleans are asked about 0 and 1, and every other kind about 0 only.
    std::vector<int32_t> values;
    if (auto* popup = dynamic_cast<PPDXPopupControl*>(control)) {
        for (int32_t n = 1; n <= static_cast<int32_t>(popup->ItemCount()); ++n)
            values.push_back(n);
    } else if (dynamic_cast<PPDXBooleanControl*>(control) != nullptr) {
        values = {0, 1};
    } else {
        values = {0};
    }
    for (bool requiresList : {false, true}) {
        Value answers = Value::Array();
        for (int32_t value : values) {
            Value records = Records(ppd, control, value, requiresList);
            // Values with no records are left out, but the "constraints" and "requires" keys are
            // always set, possibly as empty arrays, so every control has the same shape.
            if (records.items.empty())
                continue;
            Value answer = Value::Object();
            answer.Set("value", Value::Int(value));
            answer.Set("records", std::move(records));
            answers.Push(std::move(answer));
        }
        out.Set(requiresList ? "requires" : "constraints", std::move(answers));
    }
}

Value DescribeControl(VYRPPD& ppd, PPDXControl* control, CNTL_TYPE type) {
    Value c = Value::Object();
    c.Set("kind", Value::Str(KindName(type)));
    c.Set("keyword", Value::Str(control->Keyword()));
    c.Set("name", CFText(control->CFStringUserName()));
    c.Set("visible", Value::Bool(control->IsVisible()));
    c.Set("parent", KeywordOf(control->GetParent()));
    c.Set("order", Value::Int(control->Order()));
    Value flags = Value::Array();
    for (const char* flag = control->FirstControlFlag(); flag != nullptr;
         flag = control->NextControlFlag())
        flags.Push(Value::Str(flag));
    c.Set("flags", std::move(flags));

    if (auto* boolean = dynamic_cast<PPDXBooleanControl*>(control)) {
        c.Set("default", Value::Bool(boolean->DefaultState()));
        c.Set("value", Value::Bool(boolean->IsTrue()));
        c.Set("trueText", Value::Str(boolean->TrueDisplayText()));
        c.Set("falseText", Value::Str(boolean->FalseDisplayText()));
        // The code of each state: its feature block without the wrapping lines.
        const bool was = boolean->IsTrue();
        for (bool state : {true, false}) {
            boolean->SetValue(state);
            // The first call with no buffer returns the size. The second call fills a buffer of
            // exactly that size, and an empty block gives null.
            const SInt32 size = boolean->PostScript(nullptr, 0);
            std::vector<unsigned char> block(static_cast<size_t>(size > 0 ? size : 0));
            if (size > 0)
                boolean->PostScript(block.data(), size);
            c.Set(state ? "truePostScript" : "falsePostScript",
                  Bytes(block.data(), static_cast<SInt32>(block.size())));
        }
        boolean->SetValue(was);
    } else if (auto* popup = dynamic_cast<PPDXPopupControl*>(control)) {
        c.Set("pickMany", Value::Bool(popup->CanSelectMultipleItems()));
        c.Set("default", Value::Str(popup->GetDefaultKeyword()));
        c.Set("defaultValue", Value::Int(popup->DefaultValue()));
        c.Set("value", Value::Int(popup->GetValue()));
        Value items = Value::Array();
        for (_PopupItem* item = popup->FirstItem(); item != nullptr; item = popup->NextItem()) {
            Value i = Value::Object();
            // The item keyword is read through its conversion to a C string, and an item without
            // one is written as null.
            i.Set("keyword", item->keyword != nullptr
                                 ? Value::Str(static_cast<const char*>(*item->keyword))
                                 : Value::Null());
            i.Set("name", CFText(item->localName));
            i.Set("selected", Value::Bool(item->selected != 0));
            i.Set("postScript", Bytes(item->postScript, item->psLength));
            items.Push(std::move(i));
        }
        c.Set("items", std::move(items));
    } else if (auto* range = dynamic_cast<PPDXRangeControl*>(control)) {
        c.Set("minimum", Value::Int(range->MinVal()));
        c.Set("maximum", Value::Int(range->MaxVal()));
        c.Set("increment", Value::Int(range->Increment()));
        c.Set("default", Value::Int(range->DefaultValue()));
        c.Set("value", Value::Int(range->GetValue()));
        c.Set("code", Bytes(control->PostScriptData(), control->PostScriptDataLength()));
    } else if (auto* note = dynamic_cast<PPDXJobNote*>(control)) {
        c.Set("maxLength", Value::Int(note->MaxLength()));
        c.Set("minLength", Value::Int(note->MinLength()));
        char flagsText[16];
        // The flags are given as 0x followed by six hexadecimal digits, for example 0x12 as
        // "0x000012". The 16-byte buffer holds that form with room to spare.
        std::snprintf(flagsText, sizeof flagsText, "0x%06" PRIX32, note->Flags());
        c.Set("noteFlags", Value::Str(flagsText));
        c.Set("default", Value::Str(note->GetDefaultNotes()));
        c.Set("value", Value::Str(note->GetNotes()));
        c.Set("code", Bytes(control->PostScriptData(), control->PostScriptDataLength()));
    } else if (auto* special = dynamic_cast<PPDXSpecialOption*>(control)) {
        c.Set("value", Value::Str(special->GetValue()));
    }
    c.Set("valueString", OwnedCFText(control->GetCurrentControlValueString()));

    // The current feature block, by the two-call contract.
    const SInt32 size = control->PostScript(nullptr, 0);
    Value ps = Value::Object();
    ps.Set("length", Value::Int(size));
    if (size > 0) {
        std::vector<unsigned char> block(static_cast<size_t>(size));
        const SInt32 written = control->PostScript(block.data(), size);
        ps.Set("text", Bytes(block.data(), written > 0 ? written : 0));
        // "written" appears only when the second call wrote a different count from the size the
        // first call returned, so its presence itself marks such a control.
        if (written != size)
            ps.Set("written", Value::Int(written));
    }
    c.Set("postScript", std::move(ps));
    AddConstraints(ppd, control, c);
    return c;
}

Value DescribeModel(VYRPPD& ppd) {
    // This object lives until the function returns, so whatever display options it sets cover
    // every query below.
    ScopedDisplayOptions all(kDisplayAll);
    Value m = Value::Object();
    m.Set("parsed", Value::Bool(ppd.IsParsed()));
    m.Set("validPPD", Value::Bool(ppd.IsValidPPD()));
    m.Set("validPrinterName", Value::Bool(ppd.IsValidPrinterName()));

    Value keywords = Value::Object();
    keywords.Set("FormatVersion", Value::Str(ppd.FormatVersion()));
    keywords.Set("FileVersion", Value::Str(ppd.FileVersion()));
    keywords.Set("PCFileName", Value::Str(ppd.PCFileName()));
    keywords.Set("LanguageVersion", Value::Str(ppd.LanguageVersion()));
    keywords.Set("LanguageEncoding", Value::Str(ppd.LanguageEncoding()));
    keywords.Set("ModelName", Value::Str(ppd.ModelName()));
    keywords.Set("KWFileVersion", Value::Str(ppd.KWFileVersion()));
    keywords.Set("KWVersion", Value::Str(ppd.KWVersion()));
    m.Set("keywords", std::move(keywords));

    Value errors = Value::Array();
    if (PPDXErrors* list = ppd.GetErrors()) {
        for (PPDXErrorObj* e = list->First(); e != nullptr; e = list->Next()) {
            Value error = Value::Object();
            error.Set("code", Value::Int(e->Code()));
            error.Set("name", Value::Str(ErrorName(e->Code())));
            error.Set("fatal", Value::Bool(e->IsFatal()));
            error.Set("keyword", Value::Str(e->Keyword()));
            // 0: the error concerns the model or the file as a whole, no line of it.
            error.Set("line", Value::Int(e->Line()));
            error.Set("description", Value::Str(e->Description()));
            errors.Push(std::move(error));
        }
    }
    m.Set("errors", std::move(errors));

    Value pages = Value::Array();
    if (PPDXProperties* list = ppd.GetProperties()) {
        for (PPDXProperty* page = list->First(); page != nullptr; page = list->Next()) {
            Value p = Value::Object();
            p.Set("keyword", Value::Str(page->Keyword()));
            p.Set("name", CFText(page->CFStringUserName()));
            p.Set("visible", Value::Bool(page->IsVisible()));
            p.Set("showInPrintProperties", Value::Bool(page->ShowInPrintProp()));
            p.Set("showInApplication", Value::Bool(page->ShowInApp()));
            p.Set("scrollPane", KeywordOf(page->GetScrollDown()));
            pages.Push(std::move(p));
        }
    }
    m.Set("pages", std::move(pages));

    Value groups = Value::Array();
    if (PPDXGroups* list = ppd.GetGroups()) {
        for (PPDXGroup* group = list->First(); group != nullptr; group = list->Next()) {
            Value g = Value::Object();
            // A scroll pane is checked before a roll-down, so a group that casts to both is
            // reported as "scrollpane", although it can still receive both member lists below.
            auto* pane = dynamic_cast<PPDXScrollPane*>(group);
            auto* rollDown = dynamic_cast<PPDXRollDown*>(group);
            g.Set("kind", Value::Str(pane ? "scrollpane" : rollDown ? "rolldown" : "group"));
            g.Set("keyword", Value::Str(group->Keyword()));
            g.Set("name", CFText(group->CFStringUserName()));
            g.Set("visible", Value::Bool(group->IsVisible()));
            g.Set("parent", KeywordOf(group->GetParent()));
            if (pane != nullptr && pane->RollDowns() != nullptr) {
                Value members = Value::Array();
                PPDXGroups* rollDowns = pane->RollDowns();
                for (PPDXGroup* r = rollDowns->First(); r != nullptr; r = rollDowns->Next())
                    members.Push(KeywordOf(r));
                g.Set("rollDowns", std::move(members));
            }
            if (rollDown != nullptr && rollDown->Controls() != nullptr) {
                Value members = Value::Array();
                const PointerList& controls = rollDown->Controls()->AllControls();
                // The keywords are taken in the order of the roll-down's control list.
                for (ConstPointerListItr it = controls.Begin(); it != controls.End(); ++it)
                    members.Push(KeywordOf(static_cast<const PPDXControl*>(*it)));
                g.Set("controls", std::move(members));
            }
            groups.Push(std::move(g));
        }
    }
    m.Set("groups", std::move(groups));

    Value controls = Value::Array();
    if (PPDXControls* list = ppd.GetControls()) {
        // Collected first: describing a control runs queries that walk lists of their own.
        std::vector<std::pair<PPDXControl*, CNTL_TYPE>> all;
        CNTL_TYPE type = kPPDXNoControl;
        // The list reports each control's kind through the type variable passed by reference, so
        // the kind must be stored alongside each control as it is returned.
        for (PPDXControl* c = list->First(type); c != nullptr; c = list->Next(type))
            all.emplace_back(c, type);
        for (auto& [control, kind] : all)
            controls.Push(DescribeControl(ppd, control, kind));
    }
    m.Set("controls", std::move(controls));

    Value shortcuts = Value::Array();
    if (PPDXShortcuts* list = ppd.GetShortcuts()) {
        for (PPDXPopupControl* s = list->First(); s != nullptr; s = list->Next())
            shortcuts.Push(KeywordOf(s));
    }
    m.Set("shortcuts", std::move(shortcuts));
    return m;
}

// ---------------------------------------------------------------------------------------------
// Files

struct Options {
    bool json = false;
    bool strict = false;
    // parse defaults to kParseAll and may be replaced by main with a value from 0 to 3. extensions
    // is passed to the library only when extensionsGiven is set, so its default of all bits is
    // never applied on its own.
    _PARSE_OPTIONS_ parse = kParseAll;
    bool extensionsGiven = false;
    UInt32 extensions = 0xFFFFFFFF;
    std::vector<std::string> accepted;
    std::vector<std::string> files;
};

void Usage(FILE* out) {
    std::fputs(
        "usage: ppddump [options] FILE.ppd...\n"
        "Parses each PPD file with the PPD library, as the print-dialog plug-ins do, and prints\n"
        "its errors and model: document keywords, pages, groups, controls (kind, choices,\n"
        "default, flags, current value and PostScript, constraints) and shortcuts.\n"
        "\n"
        "  --json            print one JSON document ({\"files\": [...]}) instead of text\n"
        "  --options N       parse options: bit 0 orphans, bit 1 hidden elements (default 3,\n"
        "                    what the plug-ins use)\n"
        "  --accept NAME     accept only PPDs whose *PCFileName is NAME (repeatable); without\n"
        "                    it every file is accepted\n"
        "  --extensions N    extension support level for job-note flags (default: all)\n"
        "  --strict          every error is fatal: parsing stops at the first one\n"
        "  --help            this text\n"
        "\n"
        "Exit status: 0 when every file parsed into a valid model, 1 when any did not,\n"
        "2 for a usage error.\n",
        out);
}

// Base 0 accepts decimal, 0x hexadecimal and leading-zero octal, so "3", "0x3" and "03" all give
// 3. Empty text, trailing characters and out-of-range values with ERANGE are rejected.
bool ParseNumber(const char* text, unsigned long& value) {
    if (text == nullptr || *text == '\0')
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoul(text, &end, 0);
    return errno == 0 && end != text && *end == '\0';
}

// The file system stand-in names files by a leaf of at most 63 bytes; a longer name is read
// through a short-named copy.
class ReadablePath {
public:
    // A leaf of up to 63 bytes is used as it is. A longer leaf is copied to file.ppd inside a new
    // directory under /tmp whose name replaces the six X characters. If the directory or the copy
    // fails, the original path is kept and read as it is.
    explicit ReadablePath(const std::string& path) : mPath(path) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (fs::path(path).filename().string().size() <= 63)
            return;
        char pattern[] = "/tmp/ppddump.XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        mDir = pattern;
        const std::string copy = mDir + "/file.ppd";
        if (fs::copy_file(path, copy, ec))
            mPath = copy;
    }
    // Only a directory this object created is removed, together with the copy inside it.
    ~ReadablePath() {
        if (!mDir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(mDir, ec);
        }
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
    std::string mDir;
};

// Returns the file's document: its path and parse options first, followed by every model field. ok
// is set only when both the printer-name check and the PPD check pass.
Value DumpFile(const std::string& path, const Options& options, bool& ok) {
    Value file = Value::Object();
    file.Set("file", Value::Str(path));
    file.Set("parseOptions", Value::Int(options.parse));

    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    // The absolute path is used when it can be formed. Otherwise the path as given is passed on.
    ReadablePath readable(ec ? path : absolute.string());
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(readable.Path().c_str()),
        static_cast<CFIndex>(readable.Path().size()), false);

    CFArrayRef accepted = nullptr;
    if (!options.accepted.empty()) {
        std::vector<CFStringRef> names;
        for (const std::string& name : options.accepted)
            names.push_back(CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(),
                                                      kCFStringEncodingUTF8));
        // The array's type callbacks keep their own reference to each name, so the local
        // references can be released straight away.
        accepted = CFArrayCreate(kCFAllocatorDefault, reinterpret_cast<const void**>(names.data()),
                                 static_cast<CFIndex>(names.size()), &kCFTypeArrayCallBacks);
        for (CFStringRef name : names)
            CFRelease(name);
    }

    // With building deferred, the strictness set next is already in force when Build parses the
    // file.
    auto* ppd = new VYRPPD(url, options.parse, accepted, VYRPPD::kDeferBuild);
    ppd->AllErrorsFatal(options.strict);
    ppd->Build();
    ok = ppd->IsValidPrinterName() && ppd->IsValidPPD();
    Value model = DescribeModel(*ppd);
    // The model's fields are moved into this file's object, one by one and in the same order,
    // after "file" and "parseOptions".
    for (size_t n = 0; n < model.fields.size(); ++n)
        file.Set(model.keys[n].c_str(), std::move(model.fields[n]));
    // The model is deleted before the name list and the URL it was given are released.
    delete ppd;
    if (accepted != nullptr)
        CFRelease(accepted);
    if (url != nullptr)
        CFRelease(url);
    return file;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // An option whose number is missing, unparsable or too large fails its own branch and falls
    // through to the unknown-option error. For example, "--options 4" exits with status 2.
    for (int n = 1; n < argc; ++n) {
        const std::string arg = argv[n];
        unsigned long number = 0;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--options" && n + 1 < argc && ParseNumber(argv[n + 1], number) &&
                   number <= 3) {
            options.parse = static_cast<_PARSE_OPTIONS_>(number);
            ++n;
        } else if (arg == "--extensions" && n + 1 < argc && ParseNumber(argv[n + 1], number) &&
                   number <= 0xFFFFFFFFul) {
            options.extensionsGiven = true;
            options.extensions = static_cast<UInt32>(number);
            ++n;
        } else if (arg == "--accept" && n + 1 < argc) {
            options.accepted.emplace_back(argv[++n]);
        } else if (arg == "--") {
            for (++n; n < argc; ++n)
                options.files.emplace_back(argv[n]);
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "ppddump: unknown or incomplete option %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        } else {
            options.files.push_back(arg);
        }
    }
    if (options.files.empty()) {
        Usage(stderr);
        return 2;
    }
    // Set once before the first file, so the level applies to every file of the run.
    if (options.extensionsGiven)
        VYRPPD::SetExtensions(options.extensions);

    bool allOk = true;
    Value files = Value::Array();
    for (const std::string& path : options.files) {
        bool ok = false;
        // A failure in one file is reported on stderr and counts against the exit status, but the
        // remaining files are still dumped.
        try {
            Value file = DumpFile(path, options, ok);
            // Text output is written file by file with a blank line after each. JSON is gathered
            // and written once at the end, so a run that ends early writes no JSON at all.
            if (!options.json) {
                WriteText(stdout, file, 0);
                std::fputs("\n", stdout);
            } else {
                files.Push(std::move(file));
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ppddump: %s: %s\n", path.c_str(), e.what());
            ok = false;
        }
        allOk = allOk && ok;
    }
    if (options.json) {
        Value document = Value::Object();
        document.Set("files", std::move(files));
        WriteJson(stdout, document, 0);
        std::fputs("\n", stdout);
    }
    // Any failed file gives 1. For example, two good files and one with a fatal parse error exit
    // with 1.
    return allOk ? 0 : 1;
}
