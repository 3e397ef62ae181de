// String-list resources ('STR#') without resource forks. A bundle keeps its string lists in
// Resources/StringLists.plist (or an English localisation folder): an XML property list holding
// one dictionary that maps each list's identifier, in decimal ("231", "-8900"), to an array of
// strings, item 1 first. Items are UTF-8, the system encoding, at most 255 bytes.
//
// The resource chain holds the lists of the bundles whose resource maps are open, the most
// recently opened first, then those of the main bundle (the application's resource file).
// Lists are read from the file at each lookup. Thread-safe.
#pragma once

#include "platform/cf/CFBundle.h"
#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

// A bundle's resource map is its resource tables (StringLists, Pictures). Opening puts the
// bundle's tables at the head of the chain (the bundle is retained until closed) and returns the
// map's reference number (2 or more); kResFileNotOpened (-1) for a null bundle or a bundle
// without either table.
CARBON_EXPORT SInt16 CFBundleOpenBundleResourceMap(CFBundleRef bundle);
// Takes the map out of the chain; an unknown reference number is ignored.
CARBON_EXPORT void CFBundleCloseBundleResourceMap(CFBundleRef bundle, SInt16 refNum);

// Item `index` (from 1) of the first list `strListID` found along the chain, as a
// length-prefixed string. Empty when no list has that identifier, the index is out of range,
// or the item is not a string or is longer than 255 bytes.
CARBON_EXPORT void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);

CARBON_EXTERN_C_END
