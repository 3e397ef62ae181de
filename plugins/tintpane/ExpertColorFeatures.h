// The printer's expert colour features, either the PPD's own popups or (from a colour server)
// server popups made in the PPD, with the pane's own colour controls; their iteration, summary
// and PostScript.
//
// A fetch from a server leaves the current list, and what the job gets from it, in place until it
// has completed: a list from a successful fetch replaces it; a failed fetch keeps a list that came
// from the same server (or the PPD's own list, in place of another server's) and gives its error.
// Without a server (two-way off) the PPD's own list is taken at once. A fetch that has not ended
// within the bound is cancelled and reports the server as unreachable.
//
// Iteration keeps separate cursors for the expert dialog and job output (First/Next/Prev/Current
// and getPostscriptFeatureData), for the summary of the expert features and for the pane list, so
// that a summary never leaves the job output standing in the middle of the list, or the reverse.
#pragma once

#include "pdeutils/HostLookup.h"
#include "platform/cf/CoreFoundation.h"

#include <chrono>
#include <memory>
#include <string>

class ExpertColorFeaturesThread;
class TintsmithBIDIItemList;
class TintsmithItem;
class TintsmithProgressHandler;
class TintsmithItemList;
class TintsmithPPDItemList;
class TintsmithPaneItemList;
class VYRPPD;

class ExpertColorFeatures {
public:
    static constexpr std::chrono::milliseconds kDefaultFetchBound{10000};

    // Borrows the PPD. Without one the error is 2; a PPD without expert features gives that
    // list's error and nothing more is built. Otherwise the pane list is made and, with
    // `updateNow`, the features are read.
    // In asynchronous mode the features are read on a worker thread reporting to `handler`.
    ExpertColorFeatures(VYRPPD* ppd, bool refresh, const char* server, bool updateNow,
                        bool async = false, TintsmithProgressHandler* handler = nullptr);
    virtual ~ExpertColorFeatures();
    ExpertColorFeatures(const ExpertColorFeatures&) = delete;
    ExpertColorFeatures& operator=(const ExpertColorFeatures&) = delete;

    // A given PPD replaces the current one; the server name is kept only with `refresh` and a
    // name, else cleared; either change drops the feature list. With `update` the features are
    // read again.
    void updateTintsmithSettings(VYRPPD* ppd, bool refresh, const char* server, bool update);
    // Drops the list and builds it at once: the server's features when a server name is kept,
    // else the PPD's.
    void refreshFeatures();

    // Starts reading the features on a worker thread (a given handler replaces the stored one).
    // Asked while a worker reads from the same source (server name or the PPD), nothing more
    // is done; a worker reading from another source is cancelled first. 0, or the thread's
    // creation error.
    int getExpertColorFeaturesAsync(TintsmithProgressHandler* handler);
    // Cancels the worker (ending the server calls it waits on) and joins it; its result is
    // dropped.
    void cancelExpertColorFeaturesAsync();
    // Main thread, on the completion command: joins the worker and takes its result over (the
    // server popups go into the PPD here); a failed fetch keeps the list and sets the error.
    void completeFetch();
    // A worker was started and its result not yet taken over.
    bool isFetching() const { return mThread != nullptr; }
    // How long a worker's fetch may take before it is cancelled as unreachable.
    void setFetchBound(std::chrono::milliseconds bound) { mFetchBound = bound; }
    std::chrono::milliseconds fetchBound() const { return mFetchBound; }
    // How server names are looked up (the system's resolver when null).
    void setHostResolver(HostLookup::Resolver resolver) { mResolver = resolver; }
    void setAsyncMode(bool on) { mAsync = on; }
    bool isAsyncMode() const { return mAsync; }
    // Cancels a running worker first when the handler changes.
    void setProgressHandler(TintsmithProgressHandler* handler);
    TintsmithProgressHandler* getProgressHandler() const { return mHandler; }

    // Worker side: gathers the server's settings (nothing for the PPD's own features), within
    // the fetch bound.
    void fetchOnWorker(TintsmithProgressHandler* handler);
    // Any thread: ends the server calls of the running fetch.
    void cancelServerCalls();
    // Before the first fetch, with two-way communication on for `server`: the server popups the
    // PPD holds from saved settings become the list, so that the job carries the saved choices
    // until the server's own arrive. False (the list unchanged) when the PPD holds none.
    bool useSavedServerSettings(const char* server);
    // Two-way communication switched off: any running fetch cancelled, no server, and the
    // PPD's own features in place of a server's list.
    void switchToPPDFeatures();
    // Takes over a feature list built elsewhere; an invalid one gives its error and is dropped,
    // the current list staying.
    void adoptFeatureList(TintsmithPPDItemList* list);

    // The last complete list (also while a worker reads the next one).
    TintsmithPPDItemList* getExpertColorFeatures() const { return mFeatures.get(); }
    TintsmithPaneItemList* getTintsmithPaneItemList() const { return mPaneList.get(); }
    bool isValid() const;
    UInt32 getTintsmithErr() const { return mError; }
    void setPPD(VYRPPD* ppd);
    void setServerName(const char* server); // null clears; the list stays until a fetch
    const char* getServerName() const;
    void resetFeatures(); // drops the list
    bool getDeviceLinkInfo() const { return mDeviceLink; }
    // Whether the PPD has expert features; sets the error when not.
    bool verifyExpertColor();

    // The expert list: First resets to the first item, Next steps, Prev steps back (before the
    // first: none), Current answers without moving. getCurrent advances: the first item when
    // none is current, else the next; none after the last, then the first again.
    TintsmithItem* FirstExpertColorItem();
    TintsmithItem* NextExpertColorItem();
    TintsmithItem* PrevItem();
    TintsmithItem* CurrentExpertColorItem() const { return mExpert; }
    TintsmithItem* getCurrentExpertColorItem();
    // The item getCurrentExpertColorItem would give, without moving.
    TintsmithItem* peekExpertColorItem() const;
    // Back before the first item.
    void rewindExpertColorItems() { mExpert = nullptr; }
    // The same over the pane list.
    TintsmithItem* FirstTintsmithItem();
    TintsmithItem* NextTintsmithItem();
    TintsmithItem* CurrentTintsmithItem() const { return mPane; }
    TintsmithItem* getCurrentTintsmithItem();

    // The next expert (pane) feature's title and option name, replacing the strings' text, and
    // its enabled flag; items without both texts are passed over. False after the last (the
    // next call starts again at the first), or without list.
    bool getExpertColorFeatureInfo(CFMutableStringRef title, CFMutableStringRef value,
                                   bool& enabled);
    bool getTintsmithPaneFeatureInfo(CFMutableStringRef title, CFMutableStringRef value,
                                     bool& enabled);
    // Both summaries start again at their first feature.
    void restartSummary();

    // The PostScript of the next expert item (advancing), under the items' convention: a server
    // popup through getSpecialPostscript, any other item its own. When the size is asked (result
    // negative) without `advance`, the cursor steps back so that the next call sees the same item.
    SInt32 getPostscriptFeatureData(unsigned char* buffer, SInt32 size, bool advance);
    // A server item's PostScript: the PPD's own popup of that feature with the server's option
    // when it has one; else, for the RGB source, CMYK simulation and output profile, a feature
    // block with the profile line; else 0.
    SInt32 getSpecialPostscript(TintsmithItem* item, unsigned char* buffer, SInt32 size);
    bool currentFeatureUIEnabled() const; // the current item's flag; false without one
    bool setFeaturesToDefaults();         // false without a list
    // Which features take part, from the values (TintsmithFlowRules).
    void applyFlowRules();

private:
    static TintsmithItem* Advance(TintsmithItem*& cursor, const TintsmithItemList* list);
    static bool Summary(TintsmithItem*& cursor, const TintsmithItemList* list,
                        CFMutableStringRef title, CFMutableStringRef value, bool& enabled);
    void dropFeatures();
    UInt32 boundedFetch(TintsmithBIDIItemList& list, TintsmithProgressHandler* handler);
    void failWithoutThread();
    // The server the current list came from; empty for the PPD's own.
    std::string listSource() const;
    // The PPD's own list in place of a server's (or of none).
    void followPPD();
    void readDeviceLink();

    VYRPPD* mPPD = nullptr;
    std::unique_ptr<TintsmithPPDItemList> mFeatures;
    std::unique_ptr<TintsmithPaneItemList> mPaneList;
    std::string mServerName;                 // empty: none
    TintsmithItem* mExpert = nullptr;        // dialog and job output
    TintsmithItem* mExpertSummary = nullptr; // summary of the expert features
    TintsmithItem* mPane = nullptr;          // pane list
    TintsmithItem* mPaneSummary = nullptr;   // summary of the pane features
    UInt32 mError = 0;
    bool mDeviceLink = false;
    bool mAsync = false;
    std::chrono::milliseconds mFetchBound{kDefaultFetchBound};
    HostLookup::Resolver mResolver = nullptr;
    TintsmithProgressHandler* mHandler = nullptr;     // not owned
    std::unique_ptr<TintsmithBIDIItemList> mFetching; // the server list being fetched
    std::string mFetchSource;                         // its server name, empty for the PPD
    UInt32 mFetchError = 0;                           // written by the worker before 'KWFe'
    std::unique_ptr<ExpertColorFeaturesThread> mThread;
};
