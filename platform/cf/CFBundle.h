// CFBundle: a directory with an information dictionary, resources and localised string tables.
//
// A bundle is either "Name.plugin/Contents/{Info.plist, MacOS/, Resources/}" or flat
// ("Name/{Info.plist, Resources/}"). Bundles are registered process-wide by their directory and
// by their identifier (CFBundleIdentifier); the registry keeps them until the process ends, so a
// bundle returned by a Get function stays valid. Creating a bundle for a directory already
// registered returns that bundle.
//
// Localised string tables are "<Table>.strings" files found in Resources/English.lproj,
// Resources/en.lproj, Resources/Base.lproj or Resources itself, in that order. A table is read
// once per bundle and kept. The file is the "key" = "value"; format (comments, escapes,
// `"key";` for a value equal to its key) in UTF-8 or in UTF-16 with a byte-order mark, or an
// XML property list holding one dictionary of strings. A table that cannot be read or parsed
// counts as empty.
#pragma once

#include "platform/cf/CFArray.h"
#include "platform/cf/CFBase.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFURL.h"

CF_EXTERN_C_BEGIN

typedef struct __CFBundle* CFBundleRef;

CF_EXPORT CFTypeID CFBundleGetTypeID(void);

// The bundle of the directory the URL names (retained for the caller); NULL when it is not a
// directory or its Info.plist exists but is not a dictionary property list.
CF_EXPORT CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// A registered bundle with that identifier (the first registered wins); not retained.
CF_EXPORT CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
// The application's bundle: the one set with _CFBundleSetMainBundle, else the directory of the
// running program (the bundle root when it runs from "X/Contents/MacOS"). Not retained.
CF_EXPORT CFBundleRef CFBundleGetMainBundle(void);
// Makes `bundle` the main bundle (retained); NULL goes back to the program's directory. For hosts
// and tests.
CF_EXPORT void _CFBundleSetMainBundle(CFBundleRef bundle);

CF_EXPORT CFStringRef CFBundleGetIdentifier(CFBundleRef bundle); // NULL when it has none
CF_EXPORT CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);

// New URLs (the caller releases them); NULL when the folder or file does not exist.
CF_EXPORT CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CF_EXPORT CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle); // Contents/
CF_EXPORT CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// Contents/MacOS/<CFBundleExecutable> (flat: <root>/<CFBundleExecutable>).
CF_EXPORT CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
// "<name>.<type>" (type may be NULL or empty) in subDirName (may be NULL) of Resources, then of
// the English localisation folders.
CF_EXPORT CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                           CFStringRef resourceType, CFStringRef subDirName);

// The text of `key` in table `tableName` (NULL: "Localizable"). A key the table lacks gives
// `value` when that is not NULL or empty, else the key itself. A new reference.
CF_EXPORT CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key,
                                                  CFStringRef value, CFStringRef tableName);

#define CFCopyLocalizedString(key, comment)                                                        \
    CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), NULL)
#define CFCopyLocalizedStringFromTable(key, tbl, comment)                                          \
    CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), (tbl))
#define CFCopyLocalizedStringFromTableInBundle(key, tbl, bundle, comment)                          \
    CFBundleCopyLocalizedString((bundle), (key), (key), (tbl))
#define CFCopyLocalizedStringWithDefaultValue(key, tbl, bundle, value, comment)                    \
    CFBundleCopyLocalizedString((bundle), (key), (value), (tbl))

// Parses the bytes of a string table (see above) into a new dictionary of strings; NULL for a
// malformed table, with *errorString (when given) a new string telling what and on which line.
CF_EXPORT CFDictionaryRef _CFBundleCreateStringsTableFromData(CFDataRef data,
                                                              CFStringRef* errorString);

CF_EXTERN_C_END
