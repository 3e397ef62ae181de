// VYRPPD: the parsed PPD of one printer. A PPDX root that reads the vendor's extension keywords
// and builds property pages, groups (scroll panes, roll-downs), controls, shortcuts and UI
// constraints from them, saves its state into a Settings store and is rebuilt from one.
//
// The class also holds the process-wide display options that every model container consults
// when it walks its elements, and the extension support level that limits job-note flags.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ppd/ConstraintForest.h"
#include "ppd/PPDX.h"
#include "ppd/PPDXElement.h"

class CString;
class CStringSoup;
class KeywordTo_PPDControl;
class PPDFileStream;
class PPDStream;
class PPDXControl;
class PPDXControls;
class PPDXErrorObj;
class PPDXGroup;
class PPDXGroups;
class PPDXPopupControl;
class PPDXProperties;
class PPDXRollDown;
class PPDXShortcuts;
class PointerList;
class Settings;
class TextConverter;

// What the parser builds: bit 0 orphans (controls and groups without a parent), bit 1 hidden
// elements. The plug-ins parse with kParseAll.
typedef UInt32 _PARSE_OPTIONS_;
enum : _PARSE_OPTIONS_ {
    kParseOrphans = 0x1,
    kParseHidden = 0x2,
    kParseAll = 0x3,
};

class VYRPPD : public PPDX {
public:
    // The display options in force for every container walk in the process (initially 0:
    // visible, parented elements only). Not locked: used from the main thread.
    static _DISPLAY_OPTIONS_ Options();
    static void Options(_DISPLAY_OPTIONS_ options);
    static void IncludeOrphans();
    static void IncludeHidden();
    static void ExcludeOrphans();
    static void ExcludeHidden();

    // The extension support level: which job-note flag words the parser accepts (level 0 the
    // words 0-8 of the flag table, 1 the words 0-11, 2 the words 0-14, any other value all).
    static UInt32 GetExtensions();
    static void SetExtensions(UInt32 level);

    // Parses the file the URL (or location) names, unless `acceptedNames` is given and the
    // file's *PCFileName is not among them (IsValidPrinterName() then false, nothing parsed).
    VYRPPD(CFURLRef file, const _PARSE_OPTIONS_& options, CFArrayRef acceptedNames);
    VYRPPD(const FSSpec& file, const _PARSE_OPTIONS_& options, CFArrayRef acceptedNames);
    // An empty model without file.
    explicit VYRPPD(const _PARSE_OPTIONS_& options);
    // Rebuilds a model saved by Save. `file` is the current printer's PPD: a store saved from
    // another PPD file is not restored (the model stays unparsed and invalid).
    VYRPPD(Settings& settings, CFURLRef file, CFArrayRef acceptedNames);
    // As the first constructor, but leaves Build() to the caller, who may set the model up
    // first (AllErrorsFatal, for one).
    enum DeferBuild { kDeferBuild };
    VYRPPD(CFURLRef file, const _PARSE_OPTIONS_& options, CFArrayRef acceptedNames, DeferBuild);
    ~VYRPPD() override;

    VYRPPD(const VYRPPD&) = delete;
    VYRPPD& operator=(const VYRPPD&) = delete;

    // Makes the containers and the constraint store; parses the file when there is one and its
    // name was accepted; then reports a model without pages, groups or controls. Runs once.
    void Build();
    void Parse() override;
    // The vendor's document keywords (*%KWFileVersion, *%KWVersion, the InstallableOptions
    // group), then the root's.
    PPDXErrorObj* ParsePSKeywords(PPDStream& stream, const char* keyword) override;

    // ---- Choices defined by a server at run time (VYRPPDServerPopups.cpp) ----

    // A new visible pick-one popup `keyword` named `displayName` (system-encoding text) with
    // `items` (_PopupItem*) and `defaultOption`, placed in the roll-down `groupKey` names, else
    // as an orphan. The items and the default are always taken over (deleted when nothing is
    // made). Null without group key, display name or text converter. The popup is in the
    // model's control list but not in the keyword map.
    virtual PPDXPopupControl* PPDCreatePopupMenu(const char* groupKey, const char* keyword,
                                                 const char* displayName, PointerList& items,
                                                 CString* defaultOption);
    // Rebuilds the popup whose keyword is exactly `keyword` (PPDXPopupControl::Rebuild). False
    // when there is no such popup; the items and the default are taken over either way.
    virtual bool PPDReconcilePopupMenu(const char* keyword, const char* displayName,
                                       PointerList& items, CString* defaultOption);

    PPDXControls* GetControls() const { return mControls; }
    PPDXGroups* GetGroups() const { return mGroups; }
    PPDXProperties* GetProperties() const { return mProperties; }
    PPDXShortcuts* GetShortcuts() const { return mShortcuts; }
    _PARSE_OPTIONS_ GetParseOptions() const { return mParseOptions; }
    bool ParseOrphans() const { return (mParseOptions & kParseOrphans) != 0; }
    bool ParseHidden() const { return (mParseOptions & kParseHidden) != 0; }
    const char* KWFileVersion() const; // *%KWFileVersion, null when absent
    const char* KWVersion() const;     // *%KWVersion, null when absent

    // The PPD file's location; false when the model has no file.
    bool GetFileSpec(FSSpec& spec) const;
    // Same file (volume, directory, name) and same *PCFileName text.
    bool operator==(const VYRPPD& other) const;

    // ---- Save and restore ----

    // The root's items, the vendor version texts, then (with every element visited) the pages,
    // groups, controls, shortcuts and the constraint lines. False at the first failure.
    bool Save(Settings& settings);
    // Reapplies the saved control values to this model's controls. False, changing nothing,
    // when the store was not saved from a model of the same PPD (marker, *PCFileName and the
    // number of controls must match). True when the model has no controls.
    bool Restore(Settings& settings);

    // Settings keys of the vendor model (besides the root's 1000 and the containers' own).
    static constexpr UInt32 kVersionTag = 2000;
    static constexpr SInt32 kKWFileVersionId = 2001;
    static constexpr SInt32 kKWVersionId = 2002;
    // Constraint lines: the interned strings (each followed by a NUL), then the entries of each
    // forest as binary runs of string indices (VYRPPDSettings.cpp describes the form).
    static constexpr UInt32 kConstraintTag = 7000;
    static constexpr SInt32 kConstraintStringsId = 7001;
    static constexpr SInt32 kConstraintEntriesId = 7002;
    static constexpr SInt32 kRequiresEntriesId = 7003;

    // ---- UI constraints ----

    // The records of the controls and options that `control` with `value` (popup: 1-based
    // item number; boolean: non-zero true) rules out: those stored for that option, then those
    // stored for any option of the control. Returns their number and sets *out to a new array
    // (null for none), freed with ReleaseConstraintList.
    int32_t GetConstraintList(void* control, int32_t value, SharedConstraintRec** out);
    // The same over the requires lines; the two-argument form asks for value 0.
    int32_t GetRequiresList(void* control, SharedConstraintRec** out);
    int32_t GetRequiresList(void* control, int32_t value, SharedConstraintRec** out);
    static void ReleaseConstraintList(SharedConstraintRec*& list);
    static void ReleaseRequiresList(SharedConstraintRec*& list);

    // Diagnostic listing of a forest (one of the two below); returns the number of map entries.
    int32_t DumpConstraintMap(FILE* out, ConstraintForest* forest, const char* title);

    ConstraintForest* GetConstraintForest() const { return mConstraints.get(); }
    ConstraintForest* GetRequiresForest() const { return mRequires.get(); }
    KeywordTo_PPDControl* GetKeywordMap() const { return mKeywordMap.get(); }
    CStringSoup* GetConstraintStrings() const { return mConstraintStrings.get(); }

    // Process-wide counts of the constraint and requires lines stored by every parse.
    static UInt32 ConstraintLinesStored();
    static UInt32 RequiresLinesStored();

    // ---- Building blocks shared with run-time additions to the model ----

    // Places a made control: in `group` when it is a roll-down, else by the orphan rules (the
    // InstallableOptions roll-down while inside that group); adds it to the model's controls.
    // With `report`, a control left without a suitable group adds PPDErr_InvalidParent.
    void PlaceControl(PPDXGroup* group, PPDXControl* control, bool report);
    // Records a group name for later group declarations, unless a group or page already has
    // that key. `name` is retained.
    void RecordGroupName(const char* key, CFStringRef name, bool visible);
    // A new platform string of a display text read from the file, through the PPD's text
    // converter (never null).
    CFStringRef MakeDisplayName(const char* text);

    // A reader that refuses a "*OpenUIVYR" block instead of reading it: it reports
    // PPDErr_OpenUIVYRParsing2 (not fatal) naming `key`, skips the lines of `lines` up to one
    // whose first word is "*CloseUIVYR" and deletes the flag words in `flags`. When the lines
    // end first it returns a new PPDErr_OpenUIVYRParsing1 error (fatal, naming `key`) for the
    // caller to add; otherwise null. The parser reads these blocks like "*OpenUI" blocks and
    // does not call it.
    PPDXErrorObj* ParseOpenUIVYR(PPDStream& lines, const char* key, PointerList& flags);

private:
    class LineSource;
    struct GroupName {
        std::string key;
        CFStringRef name; // retained
        bool visible;
    };
    // How a UI block ended.
    enum class BlockEnd { kClosed, kUnclosed, kEndOfFile };

    void MakeContainers();

    // ---- Parsing (VYRPPDParse.cpp) ----
    bool ReadLine(char* buffer, size_t size, bool* complete = nullptr);
    bool ReadDeclarationLine(char* buffer, size_t size);
    void PushBackTerminator();
    int32_t ReadPostScript(PPDStream& line, std::string& out, int16_t code, const char* key);
    // The next line of a UI block with a first token other than "*OrderDependency": `token`
    // holds it and `line` reads on after it. False at the block's end, which `end` then tells.
    bool NextBlockLine(char* text, size_t size, char* token, PPDStream& line, BlockEnd& end);
    // The parser's one error sink: adds the error; a fatal one, or any in all-errors-fatal mode,
    // stops the parse.
    void Raise(PPDXErrorObj* error);
    void Report(int16_t code, const char* keyword, bool fatal = false);
    PPDXErrorObj* NewError(int16_t code, const char* keyword, bool fatal = false);
    bool StopRequested() const { return mStop; }

    // The flag words of a control declaration, owned until a control adopts them.
    using OwnedFlags = std::vector<std::unique_ptr<CString>>;

    PPDXErrorObj* ParseLine(const char* token, PPDStream& line);
    PPDXErrorObj* ParsePropertyPage(PPDStream& line);
    PPDXErrorObj* ParseGroupName(PPDStream& line);
    PPDXErrorObj* ParseParent(PPDStream& line);
    PPDXErrorObj* ParseControlDeclaration(PPDStream& line);
    PPDXErrorObj* ParseGroupPlacement(PPDStream& line, const char* key, OwnedFlags& flags);
    PPDXErrorObj* ParseUIBlock(PPDStream& line, const char* key, OwnedFlags& flags,
                               PPDXGroup* group);
    PPDXErrorObj* ParseBooleanBlock(const char* key, CFStringRef name, OwnedFlags& flags,
                                    PPDXGroup* group);
    PPDXErrorObj* ParsePopupBlock(const char* key, CFStringRef name, OwnedFlags& flags,
                                  PPDXGroup* group, bool pickMany);
    PPDXErrorObj* ParseRange(PPDStream& line, const char* key, OwnedFlags& flags, PPDXGroup* group);
    PPDXErrorObj* ParseJobNote(PPDStream& line, const char* key, OwnedFlags& flags,
                               PPDXGroup* group, bool topLevel);
    PPDXErrorObj* ParseSpecialOption(PPDStream& line);
    PPDXErrorObj* ParseShortcut(PPDStream& line);
    PPDXErrorObj* ParseConstraint(PPDStream& line, bool requiresLine);
    void ResolveShortcuts();
    void CollectOrphanGroups();
    void ClearGroupNames();
    const GroupName* FindGroupName(const char* key) const;
    PPDXGroup* GroupForControls(PPDXGroup* group) const;
    void AddControl(PPDXControl* control);

    // ---- Rebuild (VYRPPDSettings.cpp) ----
    bool SavedFromThisFile(Settings& settings, CFURLRef file);
    void RebuildFromSettings(Settings& settings);
    void ResolveHierarchy();
    bool SaveConstraints(Settings& settings);
    void RestoreConstraints(Settings& settings);

    // ---- Constraints (VYRPPDConstraints.cpp) ----
    int32_t QueryConstraints(ConstraintForest* forest, void* control, int32_t value,
                             SharedConstraintRec** out);
    uint16_t RecordOption(PPDXControl* control, const char* option) const;

    static _DISPLAY_OPTIONS_ sDisplayOptions;
    static UInt32 sExtensionsSupport;
    static UInt32 sConstraintLines;
    static UInt32 sRequiresLines;

    _PARSE_OPTIONS_ mParseOptions = 0;
    PPDXProperties* mProperties = nullptr;
    PPDXGroups* mGroups = nullptr;
    PPDXControls* mControls = nullptr;
    PPDXShortcuts* mShortcuts = nullptr;
    bool mInInstallableOptions = false;
    PPDXRollDown* mInstallableRollDown = nullptr; // owned by the group list
    CString* mKWFileVersion = nullptr;
    CString* mKWVersion = nullptr;
    std::vector<std::pair<std::string, int32_t>> mShortcutKeys; // (key, line), parsing only
    std::vector<GroupName> mGroupNames;                         // during parsing only
    std::unique_ptr<KeywordTo_PPDControl> mKeywordMap;
    std::unique_ptr<ConstraintForest> mConstraints;
    std::unique_ptr<ConstraintForest> mRequires;
    std::unique_ptr<CStringSoup> mConstraintStrings;

    bool mBuilt = false;
    // Parse state.
    LineSource* mLines = nullptr;
    bool mStop = false;
    // The interned words of the last constraint line (key1, option1, key2, option2).
    int32_t mLastConstraintWords[4] = {-1, -1, -1, -1};
    std::unordered_map<std::string, PPDXControl*> mControlKeys; // first control per keyword
    TextConverter* mFallbackConverter = nullptr; // display texts read before the PPD's own
};

// Sets the display options for the lifetime of the object and puts the previous value back when
// it goes out of scope (save, restore and teardown walk every element under options 3).
class ScopedDisplayOptions {
public:
    explicit ScopedDisplayOptions(_DISPLAY_OPTIONS_ options = kDisplayAll)
        : mSaved(VYRPPD::Options()) {
        VYRPPD::Options(options);
    }
    ~ScopedDisplayOptions() { VYRPPD::Options(mSaved); }
    ScopedDisplayOptions(const ScopedDisplayOptions&) = delete;
    ScopedDisplayOptions& operator=(const ScopedDisplayOptions&) = delete;

private:
    _DISPLAY_OPTIONS_ mSaved;
};
