/*
 * Turns the pdehost command line into a HostOptions record. ParseArguments walks the arguments
 * once, in order: plain options fill fields of the record, --setting and --server-fault append
 * parsed items, and the scripted actions (--set, --click, --type, --scrap, --press, --row, --wait,
 * --advance) are appended to options.actions in the order given. Each new action is tagged with
 * the window named by the latest --in. Dialog answers go to a separate options.answers list. The
 * helpers range-check integers, pack four-character codes, split SIG:ID control names and decode
 * --type escapes. The first failure stops parsing and returns false with a message in error.
 */
#include "tools/pdehost/HostOptions.h"
#include "tools/pdehost/ServerFaultOption.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>

namespace pdehost {

namespace {

// Accepts only text that is, as a whole, a decimal integer within [low, high]. For example, "12x"
// fails because from_chars stops at 'x', and "-5" fails when low is 0. A leading '+' or blank is
// refused by from_chars. On failure out is left unchanged.
bool ParseInt(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty()) {
        return false;
    }
    long long value = 0;
    // A value too large for long long makes from_chars report result_out_of_range, so the error
    // test below catches overflow before the range check.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// The text is split at the first '=', so the value may itself contain '='. For example,
// "copies=int:3" gives key "copies" and the integer 3, while "name=a=b" gives the string "a=b". A
// value with no known prefix is kept whole as a string.
bool ParseSetting(const std::string& text, HostSetting& setting, std::string& error) {
    size_t equals = text.find('=');
    // An '=' in the first position would leave the key empty, so it is refused like a missing '='.
    if (equals == std::string::npos || equals == 0) {
        error = "--setting needs KEY=VALUE, got \"" + text + "\"";
        return false;
    }
    setting.key = text.substr(0, equals);
    std::string value = text.substr(equals + 1);
    // rfind with position 0 can only match at the start, so this is a starts-with test.
    auto startsWith = [&value](const char* prefix) { return value.rfind(prefix, 0) == 0; };
    if (startsWith("int:")) {
        long long n = 0;
        // "int:" with nothing after it fails here, because ParseInt refuses empty text.
        if (!ParseInt(value.substr(4), INT32_MIN, INT32_MAX, n)) {
            error = "--setting " + setting.key + ": \"" + value.substr(4) +
                    "\" is not a 32-bit integer";
            return false;
        }
        setting.type = HostSetting::kInteger;
        setting.integer = SInt32(n);
    } else if (startsWith("bool:")) {
        std::string b = value.substr(5);
        // Only the exact lower-case words are accepted; "True" or "1" is an error.
        if (b != "true" && b != "false") {
            error = "--setting " + setting.key + ": a boolean is true or false";
            return false;
        }
        setting.type = HostSetting::kBoolean;
        setting.boolean = b == "true";
    } else if (startsWith("real:")) {
        std::string r = value.substr(5);
        double d = 0;
        auto [end, ec] = std::from_chars(r.data(), r.data() + r.size(), d);
        if (r.empty() || ec != std::errc() || end != r.data() + r.size()) {
            error = "--setting " + setting.key + ": \"" + r + "\" is not a number";
            return false;
        }
        setting.type = HostSetting::kReal;
        setting.real = d;
    } else {
        setting.type = HostSetting::kString;
        // The "str:" prefix lets a text that itself starts with a type prefix be stored as text:
        // "str:int:5" stores the string "int:5".
        setting.text = startsWith("str:") ? value.substr(4) : value;
    }
    return true;
}

// SIG:ID=VALUE, for --set and --answer.
bool ParseSetControl(const std::string& option, const std::string& text, HostAction& action,
                     std::string& error) {
    // kind and text are set before any check, so the action carries the raw argument even when
    // parsing fails. The value after the first '=' may be empty, as in "pdeh:1=".
    size_t equals = text.find('=');
    action.kind = HostAction::kSetControl;
    action.text = text;
    if (equals == std::string::npos) {
        error = option + " needs SIG:ID=VALUE, got \"" + text + "\"";
        return false;
    }
    // ParseControlID writes its own message into error; the option name is put in front of it so
    // the user sees which option failed.
    if (!ParseControlID(text.substr(0, equals), action.signature, action.id, error)) {
        error = option + ": " + error;
        return false;
    }
    action.value = text.substr(equals + 1);
    return true;
}

// CMD (one to four characters) or SIG:ID=VALUE.
bool ParseAnswer(const std::string& text, HostAction& action, std::string& error) {
    // Any '=' selects the control form, so a command code can never contain '='.
    if (text.find('=') != std::string::npos) {
        return ParseSetControl("--answer", text, action, error);
    }
    action.kind = HostAction::kCommand;
    action.text = text;
    // ParseCommandCode pads short codes with blanks: "ok" becomes 'ok  ' and "not!" stays as it
    // is.
    if (!ParseCommandCode(text, action.command)) {
        error = "--answer needs a command of one to four characters or SIG:ID=VALUE, got \"" +
                text + "\"";
        return false;
    }
    return true;
}

// CMD[@SECONDS]: the command (default seconds 30, at most 600).
bool ParseWait(const std::string& text, HostAction& action, std::string& error) {
    // The defaults are set first, so seconds stays 30 when there is no '@'.
    action.kind = HostAction::kWait;
    action.text = text;
    action.seconds = 30;
    size_t at = text.find('@');
    // substr(0, npos) yields the whole text when there is no '@'.
    std::string command = text.substr(0, at);
    if (at != std::string::npos) {
        std::string bound = text.substr(at + 1);
        // The bound is checked before the command, so "KWFe@" fails with the bound message (empty
        // bound), and "@5" passes the bound check but then fails the command check because the
        // command is empty.
        auto [end, ec] = std::from_chars(bound.data(), bound.data() + bound.size(), action.seconds);
        if (bound.empty() || ec != std::errc() || end != bound.data() + bound.size() ||
            action.seconds < 0 || action.seconds > 600) {
            error = "--wait: the bound is seconds from 0 to 600, got \"" + bound + "\"";
            return false;
        }
    }
    if (!ParseCommandCode(command, action.command)) {
        error = "--wait needs CMD[@SECONDS], got \"" + text + "\"";
        return false;
    }
    return true;
}

// SIG:ID=ROW[:CLICKS], for --row.
bool ParseRow(const std::string& text, HostAction& action, std::string& error) {
    action.kind = HostAction::kRow;
    action.text = text;
    size_t equals = text.find('=');
    // Because of short-circuiting, ParseControlID runs only when an '=' exists. Its own message is
    // then replaced by the generic --row usage.
    if (equals == std::string::npos ||
        !ParseControlID(text.substr(0, equals), action.signature, action.id, error)) {
        error = "--row needs SIG:ID=ROW[:CLICKS], got \"" + text + "\"";
        return false;
    }
    std::string row = text.substr(equals + 1);
    // The text before the first ':' is the row, from 0 upwards. The optional text after it is the
    // click count, 1 or 2, with 1 as the default. "list:5=3:2" gives row 3 with a double click,
    // and "list:5=3:" fails because the click count is empty.
    size_t colon = row.find(':');
    long long n = 0;
    long long clicks = 1;
    if (!ParseInt(row.substr(0, colon), 0, INT32_MAX, n) ||
        (colon != std::string::npos && !ParseInt(row.substr(colon + 1), 1, 2, clicks))) {
        error = "--row: the row is a number from 0 and the clicks 1 or 2, got \"" + row + "\"";
        return false;
    }
    action.row = UInt32(n);
    action.clicks = UInt32(clicks);
    return true;
}

} // namespace

// A non-empty PDEHOST_PPD overrides the path compiled in as VYR_DEFAULT_PPD; a set but empty
// variable is ignored.
std::string DefaultPPDPath() {
    if (const char* env = std::getenv("PDEHOST_PPD"); env != nullptr && *env != '\0') {
        return env;
    }
    return VYR_DEFAULT_PPD;
}

// Needs exactly four printable ASCII bytes (0x20 to 0x7E). They are packed with the first
// character in the high byte: "ok  " gives 0x6F6B2020. On failure code may hold a partly built
// value.
bool ParseFourCharCode(const std::string& text, UInt32& code) {
    if (text.size() != 4) {
        return false;
    }
    code = 0;
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
        code = (code << 8) | c;
    }
    return true;
}

std::string FourCharCodeText(UInt32 code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char c = static_cast<unsigned char>(code >> shift);
        text += (c >= 0x20 && c <= 0x7E) ? char(c) : '?';
    }
    return text;
}

// Codes of one to four characters are padded on the right with blanks. The size test comes before
// the padding, so 4 - size can never wrap around for longer text.
bool ParseCommandCode(const std::string& text, UInt32& code) {
    return !text.empty() && text.size() <= 4 &&
           ParseFourCharCode(text + std::string(4 - text.size(), ' '), code);
}

// Splits at the first colon. The id must be the whole rest of the text and may be negative.
// "pdeh:1" gives signature 'pdeh' and id 1, but "pdeh:1:10" fails, which is why --click removes
// its PART before calling this.
bool ParseControlID(const std::string& text, OSType& signature, SInt32& id, std::string& error) {
    size_t colon = text.find(':');
    long long n = 0;
    if (colon == std::string::npos || !ParseFourCharCode(text.substr(0, colon), signature) ||
        !ParseInt(text.substr(colon + 1), INT32_MIN, INT32_MAX, n)) {
        error = "a control is SIG:ID (four characters, a colon, a number), got \"" + text + "\"";
        return false;
    }
    id = SInt32(n);
    return true;
}

bool ParseArguments(const std::vector<std::string>& args, HostOptions& options,
                    std::string& error) {
    // This value persists across arguments until the next --in or --in-dialog. An empty value
    // means the actions go to the dialog itself.
    std::string window; // --in: where the following actions go
    for (size_t i = 0; i < args.size(); ++i) {
        // The action count is taken before this argument is handled, so the loop at the end of the
        // body tags only the actions this argument added.
        const size_t actionsBefore = options.actions.size();
        const std::string& arg = args[i];
        // Takes the next argument as this option's value by advancing i, so the outer loop skips
        // it. When no argument is left, error names the option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // Reads the next argument and range-checks it, putting the bounds into the message, for
        // example "--syncs: \"200\" is not a number from 0 to 100".
        auto number = [&](long long low, long long high, long long& out) {
            std::string text;
            if (!value(text)) {
                return false;
            }
            if (!ParseInt(text, low, high, out)) {
                error = arg + ": \"" + text + "\" is not a number from " + std::to_string(low) +
                        " to " + std::to_string(high);
                return false;
            }
            return true;
        };
        std::string text;
        long long n = 0;
        // Help only sets a flag and parsing goes on, so a later bad option still returns false.
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--ppd") {
            if (!value(options.ppd)) {
                return false;
            }
        } else if (arg == "--printer") {
            if (!value(options.printerName)) {
                return false;
            }
        } else if (arg == "--device-uri") {
            if (!value(options.deviceURI)) {
                return false;
            }
        } else if (arg == "--servers") {
            if (!value(options.servers)) {
                return false;
            }
        } else if (arg == "--server-fault") {
            tolvsim::Fault fault;
            if (!value(text) || !ParseServerFault(text, fault, error)) {
                return false;
            }
            options.serverFaults.push_back(fault);
        } else if (arg == "--settings") {
            if (!value(options.settingsFile)) {
                return false;
            }
        } else if (arg == "--setting") {
            HostSetting setting;
            if (!value(text) || !ParseSetting(text, setting, error)) {
                return false;
            }
            options.settings.push_back(setting);
        } else if (arg == "--set") {
            HostAction action;
            if (!value(text) || !ParseSetControl("--set", text, action, error)) {
                return false;
            }
            options.actions.push_back(action);
        } else if (arg == "--answer") {
            HostAction action;
            if (!value(text) || !ParseAnswer(text, action, error)) {
                return false;
            }
            // Answers are kept apart from the actions and are not tagged with the --in window;
            // each one is used in turn when a dialog waits.
            options.answers.push_back(action);
        } else if (arg == "--wait") {
            HostAction action;
            if (!value(text) || !ParseWait(text, action, error)) {
                return false;
            }
            options.actions.push_back(action);
        } else if (arg == "--in") {
            // --in changes the target only for the actions that follow; actions given earlier keep
            // the window they were tagged with.
            if (!value(window)) {
                return false;
            }
        } else if (arg == "--in-dialog") {
            window.clear();
        } else if (arg == "--row") {
            HostAction action;
            if (!value(text) || !ParseRow(text, action, error)) {
                return false;
            }
            options.actions.push_back(action);
        } else if (arg == "--home") {
            if (!value(options.home)) {
                return false;
            }
        } else if (arg == "--drawing") {
            options.drawing = true;
        } else if (arg == "--click") {
            if (!value(text)) {
                return false;
            }
            HostAction action;
            action.kind = HostAction::kClick;
            action.text = text;
            // SIG:ID[:PART][@SECONDS]
            std::string target = text;
            // The '@' part is split off first, then PART after a second colon, leaving SIG:ID. For
            // example, "pdeh:1:20@2" gives 2 seconds held, part 20, signature 'pdeh' and id 1.
            size_t at = target.find('@');
            if (at != std::string::npos) {
                std::string held = target.substr(at + 1);
                target = target.substr(0, at);
                auto [end, ec] =
                    std::from_chars(held.data(), held.data() + held.size(), action.seconds);
                if (held.empty() || ec != std::errc() || end != held.data() + held.size() ||
                    action.seconds < 0 || action.seconds > 3600) {
                    error =
                        "--click: the time held is seconds from 0 to 3600, got \"" + held + "\"";
                    return false;
                }
            }
            size_t first = target.find(':');
            // A second colon is searched for only after a first one; without any colon,
            // ParseControlID below reports the error.
            size_t second = first == std::string::npos ? first : target.find(':', first + 1);
            if (second != std::string::npos) {
                long long part = 0;
                if (!ParseInt(target.substr(second + 1), 0, 255, part)) {
                    error = "--click: the part is a number from 0 to 255, got \"" +
                            target.substr(second + 1) + "\"";
                    return false;
                }
                action.part = SInt16(part);
                target = target.substr(0, second);
            }
            if (!ParseControlID(target, action.signature, action.id, error)) {
                error = "--click: " + error;
                return false;
            }
            options.actions.push_back(action);
        } else if (arg == "--type") {
            HostAction action;
            action.kind = HostAction::kType;
            // action.text keeps the raw argument for the report, and action.value receives the
            // decoded key characters.
            if (!value(action.text) || !DecodeTypedKeys(action.text, action.value, error)) {
                return false;
            }
            options.actions.push_back(action);
        } else if (arg == "--scrap") {
            HostAction action;
            action.kind = HostAction::kScrap;
            if (!value(action.value)) {
                return false;
            }
            // The scrap text doubles as the action's display text, since it needs no decoding.
            action.text = action.value;
            options.actions.push_back(action);
        } else if (arg == "--advance") {
            if (!value(text)) {
                return false;
            }
            HostAction action;
            action.kind = HostAction::kAdvance;
            action.text = text;
            auto [end, ec] =
                std::from_chars(text.data(), text.data() + text.size(), action.seconds);
            if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
                action.seconds < 0 || action.seconds > 3600) {
                error = "--advance needs seconds from 0 to 3600, got \"" + text + "\"";
                return false;
            }
            options.actions.push_back(action);
        } else if (arg == "--press") {
            if (!value(text)) {
                return false;
            }
            HostAction action;
            action.kind = HostAction::kCommand;
            action.text = text;
            // Unlike --answer and --wait, --press does not pad short codes: "ok" is refused and
            // must be given as "ok  ".
            if (!ParseFourCharCode(text, action.command)) {
                error = "--press needs a four-character command code, got \"" + text + "\"";
                return false;
            }
            options.actions.push_back(action);
        } else if (arg == "--ticket-out") {
            if (!value(options.ticketOut)) {
                return false;
            }
        } else if (arg == "--sheet") {
            options.sheet = true;
        } else if (arg == "--window-top") {
            // These bounds are enforced by the number lambda; a value outside them ends parsing
            // with a range message.
            if (!number(0, 4000, n)) {
                return false;
            }
            options.windowTop = SInt16(n);
        } else if (arg == "--orientation") {
            if (!number(0, 4, n)) {
                return false;
            }
            options.orientation = SInt32(n);
        } else if (arg == "--reinit") {
            options.reinitialize = true;
        } else if (arg == "--syncs") {
            if (!number(0, 100, n)) {
                return false;
            }
            options.syncCount = int(n);
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + arg + " (see --help)";
            return false;
        } else {
            options.bundles.push_back(arg);
        }
        // The current --in window is stamped on every action this argument appended. Non-action
        // arguments append nothing, so the loop does not run for them.
        for (size_t a = actionsBefore; a < options.actions.size(); ++a) {
            options.actions[a].window = window;
        }
    }
    // A run needs at least one plug-in bundle. With --help, none is required.
    if (!options.help && options.bundles.empty()) {
        error = "no plug-in bundle given (see --help)";
        return false;
    }
    return true;
}

bool DecodeTypedKeys(const std::string& text, std::string& keys, std::string& error) {
    keys.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            keys += text[i];
            continue;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        static const struct {
            char escape;
            char key;
        } kKeys[] = {{'b', 8}, {'<', 28}, {'>', 29}, {'^', 30}, {'v', 31}, {'\\', '\\'}};
        const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                         [next](const auto& k) { return k.escape == next; });
        if (found == std::end(kKeys)) {
            error = "--type: unknown escape \"\\" + std::string(1, next) +
                    "\" (\\b, \\<, \\>, \\^, \\v or \\\\)";
            return false;
        }
        keys += found->key;
        // Skips the escape letter so that it is not copied as a key of its own.
        ++i;
    }
    return true;
}

// The raw string literal is returned exactly as written, so the option list and the defaults it
// states must be kept in step with ParseArguments by hand.
std::string HelpText() {
    return R"(usage: pdehost [options] BUNDLE.plugin...

Plays the print dialog for print-dialog extension (PDE) bundles. Loads each bundle, calls its
factory with the PDE plug-in type, asks for the PDE interface and drives it as the dialog does:
Retain, GetAPIVersion, Prologue, Initialize, Open, the scripted user actions, Sync,
GetSummaryText, Close, Terminate, Release, pumping the event queue between steps. All bundles
share one print session, whose printer has the given PPD. At the end it prints each panel's
summary lines, each action and dialog answer (a text with a line break quoted) with its
event's status and, at the end of its line, the beeps it caused ("; beeps: N", so that a
refused key shows), the print settings ticket as an XML property list and the decoded records
of every job-data file the ticket names; then it removes the job-data files its panels wrote,
unless --ticket-out hands them to the caller.

Printer and settings:
  --ppd FILE            the printer's PPD (default: the bundled testdata/ppd/sample.ppd, or
                        $PDEHOST_PPD when set)
  --printer NAME        the printer's name (default "Vanta Zul-ii")
  --device-uri URI      the printer's device URI (default ipp://localhost/printers/vanta)
  --settings FILE       an XML property list (a dictionary) whose items are put into the print
                        settings ticket before the panels start, as saved print settings are
  --setting KEY=VALUE   one such item; VALUE is int:N, bool:true|false, real:X, str:TEXT or
                        plain text (repeatable)
  --servers DIR         the folder of simulated print servers the panels reach (one XML
                        property list per server; default testdata/servers, or
                        $VYR_TOLV_SERVERS when set, which wins over this option)
  --server-fault CALL=FAULT[,FAULT...][@NTH]
                        make those servers slow, hung or failing for this run: the interface
                        call CALL (e.g. INIT_connect, FEAT_getFeatureList, CLDF_openSession,
                        NB_checkTicket) answers as FAULT says: delay:MS answers MS milliseconds
                        late (a call given a ticket: the ticket completes that late), hang
                        answers only when the panel cancels it, status:N fails with the status
                        N (a ticket's result), early (NB_block only) ends the wait at once with
                        its operation still running. With @NTH only the NTH such call of the
                        run (from 1), else every one (repeatable; e.g. FEAT_getFeatureList=hang)
  --orientation N       the page format's orientation: 1 portrait, 2 landscape, 3 reverse
                        portrait, 4 reverse landscape, 0 no page format (default 1)

Dialog window:
  --sheet               show the dialog as a sheet (a sheet is never moved)
  --window-top N        content top of the free dialog window (default 200)
                        The dialog has a default Print button, pdeh:1; clicking it (--click
                        pdeh:1) sends the command 'ok  ', which the report counts

Scripted user actions (applied in order while the panels are open):
  --set SIG:ID=VALUE    set the control with signature SIG and id ID as the user does: an
                        edit field is clicked, gets VALUE as its text and loses the focus; a
                        check box (0 or 1) is clicked when it differs; a radio group's button
                        VALUE is clicked; a popup's item VALUE is chosen; any other control
                        takes the number VALUE and reports a hit, which is handled when a
                        handler took it or the control has a command, which the hit sends (a
                        panel acts on the command and may leave it to the system)
  --click SIG:ID[:PART][@SECONDS]
                        click the control (PART 10, a button, by default; 20 and 21 are the
                        up and down arrows), holding the mouse SECONDS on the toolkit's clock
  --type TEXT           type TEXT into the focused control, one key at a time; \b is a
                        backspace, \< \> \^ \v the left, right, up and down arrow keys, \\ a
                        backslash
  --scrap TEXT          put TEXT on the scrap as text, for a paste (--press past)
  --press CMD           process the four-character command CMD in the dialog window
  --row SIG:ID=ROW[:CLICKS]
                        click row ROW (from 0, in the list's order) of the data browser
                        SIG:ID in its first column; CLICKS 2 is a double click (default 1)
  --in TITLE            the actions that follow go to the visible window titled TITLE (a
                        sheet, or a window a panel opened, e.g. "Mixed Media"), found when each
                        action runs; --in-dialog sends them to the dialog again
  --advance SECONDS     let SECONDS pass on the toolkit's clock (timers fire)
  --wait CMD[@SECONDS]  wait, up to SECONDS of real time (default 30, at most 600), until a
                        panel's background work has reported: until one more posted command
                        CMD (e.g. KWFe, a worker's completion) has reached the dialog than
                        earlier --wait CMD took; events are delivered meanwhile. A worker
                        that a panel cancelled (for a newer one) posts no completion. A wait
                        that runs out is reported (-9875) and the run goes on

Dialogs, alerts and sheets the panels show (they wait for the user in a modal loop):
  --answer STEP         the next answer, in order, each time a dialog waits: CMD presses the
                        button whose command is CMD (one to four characters, padded with
                        blanks: ok is 'ok  ', not! is Cancel), SIG:ID=VALUE sets a control of
                        the dialog as --set does (a field's text). One STEP is used each time
                        the dialog waits. With no answer left the host clicks the dialog's
                        Cancel button, then its default button (a window without them gets
                        the commands not! and ok); the report lists every dialog and what
                        answered it

Run:
  --home DIR            HOME for the run, so that the per-user files (the printer address list
                        Library/Preferences/VYR.TolvanePrinter.plist) have a home of their own
  --drawing             report what the dialog window's panes draw, and every other window
                        left open (a panel's windows and sheets), as text (one line per
                        rectangle, line, text or image, in window coordinates), after the actions
  --reinit              call Sync with reinitialisation after Initialize (as the dialog does
                        when the print settings are replaced)
  --syncs N             committing Syncs at the end (default 1)
  --ticket-out FILE     also write the final print settings ticket to FILE as an XML property
                        list (the job-data keys lead to the job-data files, which are then
                        left in place: removing them is the caller's task)
  -h, --help            this text

Exit status: 0 when the dialog ran; 1 when a bundle, the PPD, a settings file or a control of an
action could not be found or used; 2 for a usage error.
)";
}

} // namespace pdehost
