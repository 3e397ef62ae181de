// Carry a colour-settings session's keywords into a parsed PPD: each keyword becomes (or
// updates) the pick-one popup keyword + "Bidi" in the group "VKTintSmith", its choices the
// keyword's allowed values, its default the keyword's default. Each object does its work in its
// constructor.
#pragma once

class TintSmithSession;
class VYRPPD;

// The suffix of a server popup's keyword and the group of the server popups.
constexpr const char* kServerKeywordSuffix = "Bidi";
constexpr const char* kServerPopupGroup = "VKTintSmith";

// Adds one popup per keyword, in keyword order.
class StTintSmithToPPDManager {
public:
    StTintSmithToPPDManager(TintSmithSession& session, VYRPPD& ppd);
    int Made() const { return mCount; } // popups made
private:
    int mCount = 0;
};

// Rebuilds the existing popup of each keyword (a keyword without one is passed over).
class StResyncTintsmithToPPDManager {
public:
    StResyncTintsmithToPPDManager(TintSmithSession& session, VYRPPD& ppd);
    int Reconciled() const { return mCount; } // popups rebuilt
private:
    int mCount = 0;
};
