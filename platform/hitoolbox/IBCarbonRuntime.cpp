// Window-description files: reading and checking them, and building windows and menus.
#include "platform/hitoolbox/IBCarbonRuntime.h"

#include "platform/cf/CFStringUTF8.h"
#include "platform/cf/CoreFoundation.h"
#include "platform/hitoolbox/ClockControl.h"
#include "platform/hitoolbox/DataBrowser.h"
#include "platform/hitoolbox/ToolboxModel.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// A bare string in an Items array gives an item with these defaults: no command (0) and enabled.
struct MenuItemDesc {
    std::string title;
    UInt32 command = 0;
    bool enabled = true;
};

struct MenuDesc {
    MenuID id = 0;
    std::string title;
    std::vector<MenuItemDesc> items;
};

// The widths default to 20 and 500 when the file omits them. width stays empty unless "Width" is
// given, and only then is the column resized after it is appended.
struct ColumnDesc {
    DataBrowserPropertyID property = 0;
    DataBrowserPropertyType type = kDataBrowserTextType;
    std::string title;
    SInt64 minimumWidth = 20;
    SInt64 maximumWidth = 500;
    std::optional<SInt64> width;
};

// The optional fields tell "absent" apart from zero, so buildControl calls a setter only for
// values the file gives. menuName and menu never both carry a value, because the reader rejects
// Menu together with MenuItems or MenuID. children are built recursively under this control.
struct ControlDesc {
    OSType kind = 0;
    ControlID id{0, 0};
    Rect bounds{0, 0, 0, 0};
    std::optional<std::string> title;
    std::optional<std::string> text;
    std::optional<SInt32> value, minimum, maximum;
    UInt32 command = 0;
    bool enabled = true;
    bool visible = true;
    bool autoToggle = true;
    bool isDefault = false;
    bool isCancel = false;
    bool embedding = true;
    bool password = false;
    std::string menuName;         // a menu of the file
    std::optional<MenuDesc> menu; // or one of its own
    std::vector<ControlDesc> children;
    std::vector<ColumnDesc> columns; // data browsers
};

// windowClass stays the document class when the file has no "Class".
struct WindowDesc {
    WindowClass windowClass = kDocumentWindowClass;
    Rect bounds{0, 0, 0, 0};
    std::string title;
    std::vector<ControlDesc> controls;
};

// Kept per thread, so _CopyNibLoadError reports the last failure on the calling thread. load,
// CreateWindowFromNib and CreateMenuFromNib clear it when they succeed.
thread_local std::string tLastError;

// The only names "Class" accepts; any other name fails with "unknown window class".
const std::map<std::string, WindowClass>& windowClasses() {
    static const std::map<std::string, WindowClass> classes{
        {"document", kDocumentWindowClass},         {"modal", kModalWindowClass},
        {"movableModal", kMovableModalWindowClass}, {"alert", kAlertWindowClass},
        {"movableAlert", kMovableAlertWindowClass}, {"floating", kFloatingWindowClass},
        {"utility", kUtilityWindowClass},           {"sheet", kSheetWindowClass},
        {"sheetAlert", kSheetAlertWindowClass},     {"plain", kPlainWindowClass},
    };
    return classes;
}

// The only kinds a control's "Kind" accepts; any other four characters fail as an unknown kind.
const std::set<OSType>& controlKinds() {
    static const std::set<OSType> kinds{
        kControlKindPushButton,    kControlKindCheckBox,
        kControlKindRadioButton,   kControlKindRadioGroup,
        kControlKindStaticText,    kControlKindPopupButton,
        kControlKindUserPane,      kControlKindEditUnicodeText,
        kControlKindEditText,      kControlKindLittleArrows,
        kControlKindChasingArrows, kControlKindGroupBox,
        kControlKindBevelButton,   kControlKindPicture,
        kControlKindImageView,     kControlKindSeparator,
        kControlKindTabs,          kControlKindDataBrowser,
        kControlKindClock,
    };
    return kinds;
}

// Returns a new string that the caller releases, as every use in this file does.
CFStringRef cfString(const std::string& s) {
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(s.data()),
                                   static_cast<CFIndex>(s.size()), kCFStringEncodingUTF8, false);
}

// The inverse of Reader::fourCC: bytes come out most significant first, so 0x61626364 gives
// "abcd". Used to name a kind in error messages.
std::string fourCCText(OSType t) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        s += static_cast<char>((t >> shift) & 0xFF);
    }
    return s;
}

// Reads the parts of a description, keeping the first fault with where it is.
class Reader {
public:
    // True once any fault has been recorded.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Only the first fault is kept. Later calls cannot overwrite it, even those that cascade after
    // a caller breaks out of a loop. Returning false lets callers write `return fail(...)`.
    bool fail(const std::string& where, const std::string& what) {
        if (error_.empty()) {
            error_ = where + ": " + what;
        }
        return false;
    }

    // A NULL value fails as well, so a required key is checked by passing the dictionary lookup
    // straight in; a missing key then reads as "not a dictionary".
    CFDictionaryRef dictionary(CFTypeRef v, const std::string& where) {
        if (v == nullptr || CFGetTypeID(v) != CFDictionaryGetTypeID()) {
            fail(where, "not a dictionary");
            return nullptr;
        }
        return static_cast<CFDictionaryRef>(v);
    }

    CFArrayRef array(CFTypeRef v, const std::string& where) {
        if (v == nullptr || CFGetTypeID(v) != CFArrayGetTypeID()) {
            fail(where, "not an array");
            return nullptr;
        }
        return static_cast<CFArrayRef>(v);
    }

    bool string(CFTypeRef v, const std::string& where, std::string* out) {
        if (v == nullptr || CFGetTypeID(v) != CFStringGetTypeID()) {
            return fail(where, "not a string");
        }
        *out = CFStringToUTF8(static_cast<CFStringRef>(v));
        return true;
    }

    // Floating numbers are rejected even when whole, such as 3.0. The range is inclusive: with
    // -32768 to 32767, 40000 fails with "out of range (-32768 to 32767)".
    bool integer(CFTypeRef v, const std::string& where, SInt64 lo, SInt64 hi, SInt64* out) {
        if (v == nullptr || CFGetTypeID(v) != CFNumberGetTypeID() ||
            CFNumberIsFloatType(static_cast<CFNumberRef>(v))) {
            return fail(where, "not an integer");
        }
        SInt64 n = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt64Type, &n);
        if (n < lo || n > hi) {
            return fail(where,
                        "out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
        }
        *out = n;
        return true;
    }

    bool boolean(CFTypeRef v, const std::string& where, bool* out) {
        if (v == nullptr || CFGetTypeID(v) != CFBooleanGetTypeID()) {
            return fail(where, "not a boolean");
        }
        *out = CFBooleanGetValue(static_cast<CFBooleanRef>(v));
        return true;
    }

    // The string must be exactly four bytes of UTF-8, each 0x20 to 0x7E, so a multibyte character
    // fails. The bytes are packed first byte highest, so "abcd" becomes 0x61626364.
    bool fourCC(CFTypeRef v, const std::string& where, OSType* out) {
        std::string s;
        if (!string(v, where, &s)) {
            return false;
        }
        if (s.size() != 4) {
            return fail(where, "\"" + s + "\" is not four characters");
        }
        OSType t = 0;
        for (unsigned char c : s) {
            if (c < 0x20 || c > 0x7E) {
                return fail(where, "\"" + s + "\" holds a character other than printable ASCII");
            }
            t = (t << 8) | c;
        }
        *out = t;
        return true;
    }

    // A command: a four-character string or an integer.
    bool command(CFTypeRef v, const std::string& where, UInt32* out) {
        if (v != nullptr && CFGetTypeID(v) == CFNumberGetTypeID()) {
            SInt64 n = 0;
            if (!integer(v, where, 0, 0xFFFFFFFFLL, &n)) {
                return false;
            }
            *out = static_cast<UInt32>(n);
            return true;
        }
        return fourCC(v, where, out);
    }

    // The order is top, left, bottom, right, each fitting SInt16. An empty rectangle (bottom equal
    // to top) passes; [10, 20, 5, 40] fails because 5 is above 10.
    bool rect(CFTypeRef v, const std::string& where, Rect* out) {
        CFArrayRef a = array(v, where);
        if (a == nullptr) {
            return false;
        }
        if (CFArrayGetCount(a) != 4) {
            return fail(where, "not four integers (top, left, bottom, right)");
        }
        SInt64 n[4];
        for (CFIndex i = 0; i < 4; ++i) {
            if (!integer(CFArrayGetValueAtIndex(a, i), where, -32768, 32767, &n[i])) {
                return false;
            }
        }
        if (n[2] < n[0] || n[3] < n[1]) {
            return fail(where, "bottom above top or right left of left");
        }
        *out = Rect{static_cast<SInt16>(n[0]), static_cast<SInt16>(n[1]), static_cast<SInt16>(n[2]),
                    static_cast<SInt16>(n[3])};
        return true;
    }

    // Every key of the dictionary must be one of `known`.
    bool keys(CFDictionaryRef d, const std::string& where, const std::set<std::string>& known) {
        CFIndex n = CFDictionaryGetCount(d);
        std::vector<const void*> ks(static_cast<size_t>(n)), vs(static_cast<size_t>(n));
        CFDictionaryGetKeysAndValues(d, ks.data(), vs.data());
        for (const void* k : ks) {
            std::string key;
            if (!string(k, where, &key)) {
                return false;
            }
            if (known.count(key) == 0) {
                return fail(where, "unknown key \"" + key + "\"");
            }
        }
        return true;
    }

    // ID and Items are required, because a missing value fails integer or array. A missing Title
    // leaves the title empty.
    bool menu(CFTypeRef v, const std::string& where, MenuDesc* out) {
        CFDictionaryRef d = dictionary(v, where);
        if (d == nullptr || !keys(d, where, {"ID", "Title", "Items"})) {
            return false;
        }
        SInt64 id = 0;
        if (!integer(CFDictionaryGetValue(d, CFSTR("ID")), where + ": ID", -32768, 32767, &id)) {
            return false;
        }
        out->id = static_cast<MenuID>(id);
        if (CFTypeRef t = CFDictionaryGetValue(d, CFSTR("Title"));
            t != nullptr && !string(t, where + ": Title", &out->title)) {
            return false;
        }
        return items(CFDictionaryGetValue(d, CFSTR("Items")), where + ": Items", &out->items);
    }

    // Each element is either a bare string (the title alone) or a dictionary with a required
    // Title. Positions in messages count from 1, as in "Items 3: Title".
    bool items(CFTypeRef v, const std::string& where, std::vector<MenuItemDesc>* out) {
        CFArrayRef a = array(v, where);
        if (a == nullptr) {
            return false;
        }
        for (CFIndex i = 0; i < CFArrayGetCount(a); ++i) {
            const std::string at = where + " " + std::to_string(i + 1);
            CFTypeRef item = CFArrayGetValueAtIndex(a, i);
            MenuItemDesc desc;
            if (item != nullptr && CFGetTypeID(item) == CFStringGetTypeID()) {
                string(item, at, &desc.title);
            } else {
                CFDictionaryRef d = dictionary(item, at);
                if (d == nullptr || !keys(d, at, {"Title", "Command", "Enabled"}) ||
                    !string(CFDictionaryGetValue(d, CFSTR("Title")), at + ": Title", &desc.title)) {
                    return false;
                }
                if (CFTypeRef c = CFDictionaryGetValue(d, CFSTR("Command"));
                    c != nullptr && !command(c, at + ": Command", &desc.command)) {
                    return false;
                }
                if (CFTypeRef e = CFDictionaryGetValue(d, CFSTR("Enabled"));
                    e != nullptr && !boolean(e, at + ": Enabled", &desc.enabled)) {
                    return false;
                }
            }
            out->push_back(desc);
        }
        return !failed();
    }

    // Kind and Bounds are required. The optional keys are then checked one by one, and keys that
    // belong to one kind (Text, Password, the menu keys, Columns, Controls) fail on any other
    // kind. On failure, out may be partly filled; callers discard it.
    bool control(CFTypeRef v, const std::string& where, const std::set<std::string>& menus,
                 ControlDesc* out) {
        CFDictionaryRef d = dictionary(v, where);
        if (d == nullptr ||
            !keys(d, where,
                  {"Kind",       "Bounds",   "Signature", "ID",        "Title",   "Text",
                   "Value",      "Minimum",  "Maximum",   "Command",   "Enabled", "Visible",
                   "AutoToggle", "Default",  "Cancel",    "Embedding", "Menu",    "MenuItems",
                   "MenuID",     "Controls", "Columns",   "Password"})) {
            return false;
        }
        if (!fourCC(CFDictionaryGetValue(d, CFSTR("Kind")), where + ": Kind", &out->kind) ||
            !rect(CFDictionaryGetValue(d, CFSTR("Bounds")), where + ": Bounds", &out->bounds)) {
            return false;
        }
        const OSType kind = out->kind;
        if (controlKinds().count(kind) == 0) {
            return fail(where + ": Kind", "unknown kind \"" + fourCCText(kind) + "\"");
        }
        // The keys come from C strings inside the loops below, so each lookup makes a temporary
        // key and releases it at once. The returned value belongs to the dictionary.
        auto get = [&](const char* key) {
            CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
            CFTypeRef value = CFDictionaryGetValue(d, k);
            CFRelease(k);
            return value;
        };
        const std::string at = where + ": ";
        if (CFTypeRef x = get("Signature"); x && !fourCC(x, at + "Signature", &out->id.signature)) {
            return false;
        }
        SInt64 n = 0;
        // The full SInt32 range is allowed. Without "ID" or "Signature", the id stays {0, 0}.
        if (CFTypeRef x = get("ID"); x) {
            if (!integer(x, at + "ID", INT32_MIN, INT32_MAX, &n)) {
                return false;
            }
            out->id.id = static_cast<SInt32>(n);
        }
        std::string s;
        if (CFTypeRef x = get("Title"); x) {
            if (!string(x, at + "Title", &s)) {
                return false;
            }
            out->title = s;
        }
        if (CFTypeRef x = get("Text"); x) {
            if (kind != kControlKindStaticText && kind != kControlKindEditText &&
                kind != kControlKindEditUnicodeText) {
                return fail(at + "Text", "only static and edit texts have a text");
            }
            if (!string(x, at + "Text", &s)) {
                return false;
            }
            out->text = s;
        }
        // Each of the three values is stored only when present. Their order against each other and
        // against the kind's own maximum is settled in buildControl.
        for (auto [key, slot] :
             {std::pair{"Value", &out->value}, std::pair{"Minimum", &out->minimum},
              std::pair{"Maximum", &out->maximum}}) {
            if (CFTypeRef x = get(key); x) {
                if (!integer(x, at + key, INT32_MIN, INT32_MAX, &n)) {
                    return false;
                }
                *slot = static_cast<SInt32>(n);
            }
        }
        if (CFTypeRef x = get("Command"); x && !command(x, at + "Command", &out->command)) {
            return false;
        }
        for (auto [key, slot] :
             {std::pair{"Enabled", &out->enabled}, std::pair{"Visible", &out->visible},
              std::pair{"AutoToggle", &out->autoToggle}, std::pair{"Default", &out->isDefault},
              std::pair{"Cancel", &out->isCancel}, std::pair{"Embedding", &out->embedding}}) {
            if (CFTypeRef x = get(key); x && !boolean(x, at + key, slot)) {
                return false;
            }
        }
        if (CFTypeRef x = get("Password"); x) {
            if (kind != kControlKindEditText && kind != kControlKindEditUnicodeText) {
                return fail(at + "Password", "only edit texts can be password fields");
            }
            if (!boolean(x, at + "Password", &out->password)) {
                return false;
            }
        }
        // Menu names a menu in the file's Menus. MenuItems and MenuID describe a menu of the
        // popup's own; MenuID alone gives an empty menu with that ID.
        CFTypeRef menuName = get("Menu");
        CFTypeRef menuItems = get("MenuItems");
        CFTypeRef menuID = get("MenuID");
        if ((menuName || menuItems || menuID) && kind != kControlKindPopupButton) {
            return fail(at + "Menu", "only popup buttons have a menu");
        }
        if (menuName && (menuItems || menuID)) {
            return fail(at + "Menu", "give either Menu or MenuItems, not both");
        }
        if (menuName) {
            if (!string(menuName, at + "Menu", &out->menuName)) {
                return false;
            }
            // menus holds only the menus read successfully before the windows, which is why load
            // reads Menus first.
            if (menus.count(out->menuName) == 0) {
                return fail(at + "Menu", "no menu \"" + out->menuName + "\" in Menus");
            }
        }
        if (menuItems || menuID) {
            MenuDesc m;
            if (menuID) {
                if (!integer(menuID, at + "MenuID", -32768, 32767, &n)) {
                    return false;
                }
                m.id = static_cast<MenuID>(n);
            }
            if (menuItems && !items(menuItems, at + "MenuItems", &m.items)) {
                return false;
            }
            out->menu = m;
        }
        if (CFTypeRef x = get("Columns"); x) {
            if (kind != kControlKindDataBrowser) {
                return fail(at + "Columns", "only data browsers have columns");
            }
            if (!columns(x, at + "Columns", &out->columns)) {
                return false;
            }
        }
        // Only containers may embed. A user pane may embed only while Embedding is true, and that
        // flag was already read above, so "Embedding": false together with Controls fails here.
        if (CFTypeRef x = get("Controls"); x) {
            const bool embeds = kind == kControlKindRadioGroup || kind == kControlKindGroupBox ||
                                kind == kControlKindTabs ||
                                (kind == kControlKindUserPane && out->embedding);
            if (!embeds) {
                return fail(at + "Controls",
                            "a \"" + fourCCText(kind) + "\" control cannot embed controls");
            }
            if (!controls(x, at + "Controls", menus, &out->children)) {
                return false;
            }
        }
        return true;
    }

    // Property is required and must not be below kDataBrowserFirstClientProperty. Type is limited
    // to text or custom. The widths stay within 0 to 65535, so the UInt16 casts in buildColumns
    // keep their values.
    bool column(CFTypeRef v, const std::string& where, ColumnDesc* out) {
        CFDictionaryRef d = dictionary(v, where);
        if (d == nullptr ||
            !keys(d, where,
                  {"Property", "Type", "Title", "MinimumWidth", "MaximumWidth", "Width"})) {
            return false;
        }
        const std::string at = where + ": ";
        if (!command(CFDictionaryGetValue(d, CFSTR("Property")), at + "Property", &out->property)) {
            return false;
        }
        if (out->property < kDataBrowserFirstClientProperty) {
            return fail(at + "Property", "below 1024 (the browser's own properties)");
        }
        if (CFTypeRef t = CFDictionaryGetValue(d, CFSTR("Type")); t != nullptr) {
            if (!fourCC(t, at + "Type", &out->type)) {
                return false;
            }
            if (out->type != kDataBrowserTextType && out->type != kDataBrowserCustomType) {
                return fail(at + "Type", "neither \"text\" nor \"????\"");
            }
        }
        if (CFTypeRef t = CFDictionaryGetValue(d, CFSTR("Title"));
            t != nullptr && !string(t, at + "Title", &out->title)) {
            return false;
        }
        for (auto [key, slot] : {std::pair{CFSTR("MinimumWidth"), &out->minimumWidth},
                                 std::pair{CFSTR("MaximumWidth"), &out->maximumWidth}}) {
            // The key is a constant string and is turned back into UTF-8 only to name the field in
            // the message.
            if (CFTypeRef n = CFDictionaryGetValue(d, key);
                n != nullptr && !integer(n, at + CFStringToUTF8(key), 0, 65535, slot)) {
                return false;
            }
        }
        if (CFTypeRef n = CFDictionaryGetValue(d, CFSTR("Width")); n != nullptr) {
            SInt64 w = 0;
            if (!integer(n, at + "Width", 0, 65535, &w)) {
                return false;
            }
            out->width = w;
        }
        return true;
    }

    // Property identifies a column, so a repeat fails: two columns with Property 1024 fail at "…
    // Columns 2: Property".
    bool columns(CFTypeRef v, const std::string& where, std::vector<ColumnDesc>* out) {
        CFArrayRef a = array(v, where);
        if (a == nullptr) {
            return false;
        }
        std::set<DataBrowserPropertyID> seen;
        for (CFIndex i = 0; i < CFArrayGetCount(a); ++i) {
            ColumnDesc c;
            const std::string at = where + " " + std::to_string(i + 1);
            if (!column(CFArrayGetValueAtIndex(a, i), at, &c)) {
                return false;
            }
            if (!seen.insert(c.property).second) {
                return fail(at + ": Property", "the browser has a column with it already");
            }
            out->push_back(std::move(c));
        }
        return true;
    }

    // Stops at the first bad control. Positions count from 1 and nest, so a fault reads like "…:
    // Controls 2: Controls 1: Kind: …".
    bool controls(CFTypeRef v, const std::string& where, const std::set<std::string>& menus,
                  std::vector<ControlDesc>* out) {
        CFArrayRef a = array(v, where);
        if (a == nullptr) {
            return false;
        }
        for (CFIndex i = 0; i < CFArrayGetCount(a); ++i) {
            ControlDesc c;
            if (!control(CFArrayGetValueAtIndex(a, i), where + " " + std::to_string(i + 1), menus,
                         &c)) {
                return false;
            }
            out->push_back(std::move(c));
        }
        return true;
    }

    // Bounds is required; Class, Title and Controls are optional. The menu names are passed down
    // so popups at any depth can be checked.
    bool window(CFTypeRef v, const std::string& where, const std::set<std::string>& menus,
                WindowDesc* out) {
        CFDictionaryRef d = dictionary(v, where);
        if (d == nullptr || !keys(d, where, {"Class", "Bounds", "Title", "Controls"})) {
            return false;
        }
        if (CFTypeRef c = CFDictionaryGetValue(d, CFSTR("Class")); c != nullptr) {
            std::string name;
            if (!string(c, where + ": Class", &name)) {
                return false;
            }
            auto it = windowClasses().find(name);
            if (it == windowClasses().end()) {
                return fail(where + ": Class", "unknown window class \"" + name + "\"");
            }
            out->windowClass = it->second;
        }
        if (!rect(CFDictionaryGetValue(d, CFSTR("Bounds")), where + ": Bounds", &out->bounds)) {
            return false;
        }
        if (CFTypeRef t = CFDictionaryGetValue(d, CFSTR("Title"));
            t != nullptr && !string(t, where + ": Title", &out->title)) {
            return false;
        }
        if (CFTypeRef c = CFDictionaryGetValue(d, CFSTR("Controls"));
            c != nullptr && !controls(c, where + ": Controls", menus, &out->controls)) {
            return false;
        }
        return true;
    }

private:
    std::string error_;
};

// The names and values of a dictionary, names as UTF-8.
std::vector<std::pair<std::string, CFTypeRef>> entries(CFDictionaryRef d, Reader& r,
                                                       const std::string& where) {
    CFIndex n = CFDictionaryGetCount(d);
    std::vector<const void*> ks(static_cast<size_t>(n)), vs(static_cast<size_t>(n));
    CFDictionaryGetKeysAndValues(d, ks.data(), vs.data());
    std::vector<std::pair<std::string, CFTypeRef>> out;
    for (CFIndex i = 0; i < n; ++i) {
        std::string name;
        if (!r.string(ks[static_cast<size_t>(i)], where, &name)) {
            return {};
        }
        out.emplace_back(name, vs[static_cast<size_t>(i)]);
    }
    return out;
}

} // namespace

// The checked descriptions, keyed by their names in the file. Each CreateWindowFromNib or
// CreateMenuFromNib call builds new objects from them, so one reference can make the same window
// many times.
struct OpaqueIBNibRef {
    std::map<std::string, WindowDesc> windows;
    std::map<std::string, MenuDesc> menus;
};

namespace {

// Records the message for _CopyNibLoadError and passes the status through, so failures read as
// `return failWith(...)`.
OSStatus failWith(OSStatus status, const std::string& why) {
    tLastError = why;
    return status;
}

// Reads the whole file, parses it as a property list, then checks and copies everything into a new
// OpaqueIBNibRef. A fault anywhere deletes it, so *outNibRef is set only on noErr. A missing or
// unreadable file gives kIBCarbonRuntimeCantFindNibFile; anything wrong with its content gives
// kIBCarbonRuntimeObjectNotOfRequestedType.
OSStatus load(const std::string& path, IBNibRef* outNibRef) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return failWith(kIBCarbonRuntimeCantFindNibFile, path + ": cannot be opened");
    }
    std::vector<UInt8> bytes;
    UInt8 buffer[65536];
    size_t n;
    constexpr size_t kMaxSize = 16u << 20;
    // Reading stops once more than kMaxSize bytes are held, so an oversized file costs at most one
    // 64 KiB chunk past the limit. A file of exactly 16 MiB is accepted.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() <= kMaxSize) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        return failWith(kIBCarbonRuntimeCantFindNibFile, path + ": cannot be read");
    }
    if (bytes.size() > kMaxSize) {
        return failWith(kIBCarbonRuntimeObjectNotOfRequestedType, path + ": larger than 16 MiB");
    }
    CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
    CFErrorRef parseError = nullptr;
    CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, &parseError);
    CFRelease(data);
    if (plist == nullptr) {
        std::string why = path + ": not a property list";
        if (parseError != nullptr) {
            if (CFStringRef d = CFErrorCopyDescription(parseError)) {
                why += " (" + CFStringToUTF8(d) + ")";
                CFRelease(d);
            }
            CFRelease(parseError);
        }
        return failWith(kIBCarbonRuntimeObjectNotOfRequestedType, why);
    }
    Reader r;
    auto* nib = new OpaqueIBNibRef;
    CFDictionaryRef top = r.dictionary(plist, path);
    // Menus are read before Windows so that a popup's "Menu" can be checked against menuNames.
    if (top != nullptr && r.keys(top, path, {"Windows", "Menus"})) {
        std::set<std::string> menuNames;
        if (CFTypeRef m = CFDictionaryGetValue(top, CFSTR("Menus")); m != nullptr) {
            if (CFDictionaryRef menus = r.dictionary(m, path + ": Menus")) {
                for (auto& [name, value] : entries(menus, r, path + ": Menus")) {
                    MenuDesc desc;
                    if (!r.menu(value, path + ": menu \"" + name + "\"", &desc)) {
                        // The fault is recorded, so the remaining menus are skipped, and the
                        // window step below is skipped too because r.failed() is then true.
                        break;
                    }
                    nib->menus[name] = desc;
                    menuNames.insert(name);
                }
            }
        }
        CFTypeRef w = CFDictionaryGetValue(top, CFSTR("Windows"));
        // Windows is required. Testing failed() first keeps an earlier menu fault as the reported
        // one.
        if (!r.failed() && w == nullptr) {
            r.fail(path, "no Windows");
        }
        if (!r.failed()) {
            if (CFDictionaryRef windows = r.dictionary(w, path + ": Windows")) {
                for (auto& [name, value] : entries(windows, r, path + ": Windows")) {
                    WindowDesc desc;
                    if (!r.window(value, path + ": window \"" + name + "\"", menuNames, &desc)) {
                        break;
                    }
                    nib->windows[name] = std::move(desc);
                }
            }
        }
    }
    // The descriptions hold their own std::string copies and numbers, so the property list can go
    // now.
    CFRelease(plist);
    if (r.failed()) {
        delete nib;
        return failWith(kIBCarbonRuntimeObjectNotOfRequestedType, r.error());
    }
    tLastError.clear();
    *outNibRef = nib;
    return noErr;
}

// CreateNewMenu's own title is replaced by the file's title, which is empty when Title is absent.
// Items are appended in file order, and the index each append returns is the one disabled. NULL
// when the menu cannot be made.
MenuRef buildMenu(const MenuDesc& desc) {
    MenuRef menu = nullptr;
    if (CreateNewMenu(desc.id, 0, &menu) != noErr) {
        return nullptr;
    }
    CFStringRef title = cfString(desc.title);
    CFRelease(menu->title);
    menu->title = title;
    for (const MenuItemDesc& item : desc.items) {
        CFStringRef text = cfString(item.title);
        MenuItemIndex index = 0;
        AppendMenuItemTextWithCFString(menu, text, 0, item.command, &index);
        CFRelease(text);
        if (!item.enabled) {
            DisableMenuItem(menu, index);
        }
    }
    return menu;
}

// Columns are appended in file order. A width is applied only after its column exists, addressed
// by its property.
void buildColumns(ControlRef browser, const std::vector<ColumnDesc>& columns) {
    for (const ColumnDesc& c : columns) {
        CFStringRef title = cfString(c.title);
        DataBrowserListViewColumnDesc desc{};
        desc.propertyDesc = {c.property, c.type, kDataBrowserDefaultPropertyFlags};
        desc.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
        desc.headerBtnDesc.minimumWidth = static_cast<UInt16>(c.minimumWidth);
        desc.headerBtnDesc.maximumWidth = static_cast<UInt16>(c.maximumWidth);
        desc.headerBtnDesc.titleString = title;
        desc.headerBtnDesc.initialOrder = kDataBrowserOrderIncreasing;
        AddDataBrowserListViewColumn(browser, &desc, kDataBrowserListViewAppendColumn);
        CFRelease(title);
        if (c.width) {
            SetDataBrowserTableViewNamedColumnWidth(browser, c.property,
                                                    static_cast<UInt16>(*c.width));
        }
    }
}

// Each step prepares the next. The links to window and parent come first; the clock and
// data-browser parts are attached before the columns are added. Each kind's own maximum and a
// popup's first-item value are set before the file's Minimum, Maximum and Value, so explicit
// values override them. Children are built after their parent is complete, depth-first in file
// order.
void buildControl(const OpaqueIBNibRef& nib, WindowRef window, ControlRef parent,
                  const ControlDesc& desc) {
    // Made without a window; the owner, parent and child links are set by hand below.
    ControlRef c = toolbox::newControl(nullptr, &desc.bounds, desc.kind);
    c->owner = window;
    c->parent = parent;
    parent->children.push_back(c);
    c->id = desc.id;
    if (desc.kind == kControlKindUserPane) {
        c->embedder = desc.embedding;
    }
    c->password = desc.password;
    if (desc.kind == kControlKindClock) {
        toolbox::attachClock(c);
    }
    if (desc.kind == kControlKindDataBrowser) {
        toolbox::attachDataBrowser(c);
        buildColumns(c, desc.columns);
    }
    if (desc.title) {
        CFStringRef t = cfString(*desc.title);
        SetControlTitleWithCFString(c, t);
        CFRelease(t);
    }
    if (desc.text) {
        CFStringRef t = cfString(*desc.text);
        SetControlData(c, kControlEntireControl, kControlStaticTextCFStringTag, sizeof t, &t);
        CFRelease(t);
    }
    if (desc.kind == kControlKindCheckBox) {
        // Value 2 then stays within range, so a file can set a check box to mixed.
        c->maximum = 2; // check boxes also have "mixed"
    } else if (desc.kind == kControlKindRadioButton) {
        c->maximum = 1;
    } else if (desc.kind == kControlKindRadioGroup) {
        // The range covers one value per embedded button: a group with three radio buttons can
        // take Value 3.
        c->maximum = static_cast<SInt32>(desc.children.size());
    }
    if (desc.kind == kControlKindPopupButton) {
        const MenuDesc* m = nullptr;
        if (!desc.menuName.empty()) {
            // The name was checked against Menus during load, so at() finds it.
            m = &nib.menus.at(desc.menuName);
        } else if (desc.menu) {
            m = &*desc.menu;
        }
        if (m != nullptr) {
            if (MenuRef menu = buildMenu(*m)) {
                SetControlPopupMenuHandle(c, menu);
                // The control takes the menu built here rather than sharing one, so each window
                // gets its own copy.
                c->ownsMenu = true;
                SetControl32BitValue(c, 1);
            }
        }
    }
    if (desc.minimum) {
        SetControl32BitMinimum(c, *desc.minimum);
    }
    if (desc.maximum) {
        SetControl32BitMaximum(c, *desc.maximum);
    }
    if (desc.value) {
        SetControl32BitValue(c, *desc.value);
    }
    c->command = desc.command;
    c->enabled = desc.enabled;
    c->visible = desc.visible;
    c->autoToggle = desc.autoToggle;
    // When several controls are marked Default (or Cancel), the one built last wins.
    if (desc.isDefault) {
        window->defaultButton = c;
    }
    if (desc.isCancel) {
        window->cancelButton = c;
    }
    for (const ControlDesc& child : desc.children) {
        buildControl(nib, window, c, child);
    }
}

} // namespace

namespace {

// Every reference handed out and not yet disposed. Never freed, like the Gestalt registry.
std::set<IBNibRef>& liveNibs() {
    static auto* nibs = new std::set<IBNibRef>;
    return *nibs;
}

// Lets the calls below ignore or reject pointers that were never returned by
// _CreateNibReferenceWithURL, or were already disposed, instead of dereferencing them.
bool liveNib(IBNibRef nib) {
    return nib != nullptr && liveNibs().count(nib) != 0;
}

// Looks among the bundle's resources for a file named after inNibName with the extension
// "nib.plist", then loads it through the URL path so it is registered as live.
OSStatus loadResource(CFBundleRef bundle, CFStringRef name, IBNibRef* outNibRef) {
    if (outNibRef == nullptr) {
        return paramErr;
    }
    *outNibRef = nullptr;
    if (bundle == nullptr || name == nullptr) {
        return failWith(kIBCarbonRuntimeCantFindNibFile, "no bundle or no file name");
    }
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, CFSTR("nib.plist"), nullptr);
    if (url == nullptr) {
        return failWith(kIBCarbonRuntimeCantFindNibFile,
                        CFStringToUTF8(name) + ".nib.plist: not among the bundle's resources");
    }
    OSStatus err = _CreateNibReferenceWithURL(url, outNibRef);
    CFRelease(url);
    return err;
}

} // namespace

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef inBundle, CFStringRef inNibName,
                                        IBNibRef* outNibRef) {
    return loadResource(inBundle, inNibName, outNibRef);
}

// The URL must turn into a file-system path that fits 4096 bytes; otherwise the result is
// kIBCarbonRuntimeCantFindNibFile.
OSStatus _CreateNibReferenceWithURL(CFURLRef inFileURL, IBNibRef* outNibRef) {
    if (outNibRef == nullptr) {
        return paramErr;
    }
    *outNibRef = nullptr;
    char path[4096];
    if (inFileURL == nullptr || !CFURLGetFileSystemRepresentation(
                                    inFileURL, true, reinterpret_cast<UInt8*>(path), sizeof path)) {
        return failWith(kIBCarbonRuntimeCantFindNibFile, "not a file location");
    }
    OSStatus err = load(path, outNibRef);
    if (err == noErr) {
        // Only successful loads are registered; a failed load has already deleted its object.
        liveNibs().insert(*outNibRef);
    }
    return err;
}

// An unknown or already disposed reference is ignored, so a second dispose does nothing.
void DisposeNibReference(IBNibRef inNibRef) {
    if (liveNib(inNibRef)) {
        liveNibs().erase(inNibRef);
        delete inNibRef;
    }
}

// Each call makes a new window with the standard handler, gives it the file's title, and builds
// the top-level controls into its root control in file order. A CreateNewWindow failure returns
// that call's status.
OSStatus CreateWindowFromNib(IBNibRef inNibRef, CFStringRef inName, WindowRef* outWindow) {
    if (outWindow == nullptr) {
        return paramErr;
    }
    *outWindow = nullptr;
    if (!liveNib(inNibRef) || inName == nullptr) {
        return failWith(paramErr, "no interface-builder file or no window name");
    }
    auto it = inNibRef->windows.find(CFStringToUTF8(inName));
    if (it == inNibRef->windows.end()) {
        return failWith(kIBCarbonRuntimeCantFindObject,
                        "no window \"" + CFStringToUTF8(inName) + "\"");
    }
    const WindowDesc& desc = it->second;
    WindowRef window = nullptr;
    OSStatus err =
        CreateNewWindow(desc.windowClass, kWindowStandardHandlerAttribute, &desc.bounds, &window);
    if (err != noErr) {
        return failWith(err, "the window cannot be made");
    }
    CFStringRef title = cfString(desc.title);
    SetWindowTitleWithCFString(window, title);
    CFRelease(title);
    for (const ControlDesc& c : desc.controls) {
        buildControl(*inNibRef, window, window->root, c);
    }
    tLastError.clear();
    *outWindow = window;
    return noErr;
}

// Each call builds a new menu from the description. Any CreateNewMenu failure is reported as
// memFullErr.
OSStatus CreateMenuFromNib(IBNibRef inNibRef, CFStringRef inName, MenuRef* outMenuRef) {
    if (outMenuRef == nullptr) {
        return paramErr;
    }
    *outMenuRef = nullptr;
    if (!liveNib(inNibRef) || inName == nullptr) {
        return failWith(paramErr, "no interface-builder file or no menu name");
    }
    auto it = inNibRef->menus.find(CFStringToUTF8(inName));
    if (it == inNibRef->menus.end()) {
        return failWith(kIBCarbonRuntimeCantFindObject,
                        "no menu \"" + CFStringToUTF8(inName) + "\"");
    }
    MenuRef menu = buildMenu(it->second);
    if (menu == nullptr) {
        return failWith(memFullErr, "the menu cannot be made");
    }
    tLastError.clear();
    *outMenuRef = menu;
    return noErr;
}

// A new string the caller releases. NULL when the last call on this thread succeeded or none has
// failed yet.
CFStringRef _CopyNibLoadError(void) {
    return tLastError.empty() ? nullptr : cfString(tLastError);
}
