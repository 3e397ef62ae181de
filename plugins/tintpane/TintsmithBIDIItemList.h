// TintsmithBIDIItemList: the colour server's expert features. The fetch (worker thread) resolves
// the server's name, connects and reads the server's colour settings into the client's keyword
// containers, reporting each step to the progress handler; it touches neither the PPD nor the
// lists. On the main thread, once the fetch is done, build() carries the settings into the PPD as
// server popups (made, or reconciled when the PPD has them already) and makes one server item
// per server popup of an expert feature.
#pragma once

#include "pdeutils/HostLookup.h"
#include "plugins/tintpane/TintsmithPPDItemList.h"

#include <memory>
#include <string>

class PPDXControl;
class PPDXControls;
class TintsmithProgressHandler;
class Velmorra;

class TintsmithBIDIItemList : public TintsmithPPDItemList {
public:
    // The server's name is looked up with `resolver` (the system's when null).
    TintsmithBIDIItemList(VYRPPD* ppd, const char* server, TintsmithProgressHandler* handler,
                          HostLookup::Resolver resolver = nullptr);
    ~TintsmithBIDIItemList() override;

    // Worker side: the server's colour settings. 0, or the error (also reported to the handler).
    UInt32 fetch();
    // From any thread: ends every call the fetch waits on, the server name's lookup included.
    void cancel();
    // Main thread, after fetch() returned 0: the server popups into the PPD and the items.
    bool initialize() override;
    // Main thread, without a fetch: the items of the server popups the PPD already holds (as
    // restored from saved settings), with the values saved in them. False when it holds none.
    bool initializeFromSaved();
    const std::string& getServerName() const { return mServer; }

    const char* getDeviceName() const { return mDeviceName.c_str(); }
    // The PPD's own control of expert index 1 to 11; null when none.
    PPDXControl* ppdControl(int index) const;

private:
    void addServerItems(PPDXControls& controls);
    UInt32 connect();
    UInt32 fetchServerData();
    UInt32 readFeatures();
    UInt32 readColorSettings();
    UInt32 setError(UInt32 error);
    bool step(UInt32 code);

    std::string mServer;
    HostLookup mLookup;
    std::unique_ptr<Velmorra> mConnection;
    TintsmithProgressHandler* mHandler;
    std::string mDeviceName; // at most 255 bytes
    PPDXControl* mControls[12] = {};
    bool mFetched = false;
    UInt32 mStepAnswer = 0;
};
