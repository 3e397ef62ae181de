// MMMainViewController: the Mixed Media window. It lists the controller's entries (page ranges,
// blank inserts, covers) in a data browser with one column per PPD option entries can carry,
// and opens the sheets that make and edit them. OK and Cancel go to the controller's completion
// routine, whose owner closes the window.
//
// Rows: the default row (id 0xFFFFFFFF, in italics) shows what the job prints without entries;
// the entry at position i has id i + 1. Columns: property 2001 is the page range; 2002 + c is
// column c, which shows the control whose keyword the window recorded for it.
#pragma once

#include "plugins/quirepane/MMViewController.h"

#include <memory>
#include <string>
#include <vector>

class MMCoverModel;

class MMMainViewController : public MMViewController, public MMEntryWindow {
public:
    enum : SInt32 {
        kChaptersID = 300,
        kFinishSeparatelyID = 301,
        kNewCoverID = 302,
        kNewPageRangeID = 303,
        kNewBlankID = 304,
        kEditID = 305,
        kRemoveID = 306,
        kListID = 307,
    };
    static constexpr DataBrowserItemID kDefaultRow = 0xFFFFFFFFU;
    static constexpr DataBrowserPropertyID kPageRangeColumn = 2001;
    static constexpr DataBrowserPropertyID kFirstControlColumn = 2002;

    MMMainViewController(MMMainEntryController& controller, CFBundleRef bundle);
    ~MMMainViewController() override;

    // ---- MMEntryWindow ----
    OSStatus OpenUI() override;
    void CloseUI() override;
    void AppendRow(int32_t id) override;
    void Restore(int32_t count) override;
    void RemoveAll() override;
    uint32_t GetControlMap(MMDataModelType type) override;
    std::string GetColumnKeyword(int32_t column) override;

    // ---- For the sheets ----
    // Refreshes the row of every position holding the model.
    void UpdateRow(MMDataModel* model);
    // Enables (1) or disables the new-cover button.
    void EnableNewCovers(int enable);
    // Disabled while any entry is a cover.
    void UpdateCoversButton();

    ControlRef GetBrowser() const { return mBrowser; }
    // The open sheets.
    const std::vector<std::unique_ptr<MMViewController>>& Sheets() const { return mSheets; }
    // The default-row text of column property 2000 + i ("" for 0 or past the texts).
    std::string GetDefaultValue(size_t i) const;

    void EditSelected();
    void RemoveSelected();
    void EditPageRange(MMDataModel* model);
    void EditBlank(MMDataModel* model);
    void EditCover(MMCoverModel* model);

private:
    OSStatus HandleEvent(EventRef event) override;
    OSStatus ProcessCommand(EventRef event);
    OSStatus ProcessControlHit(ControlRef control);
    // Deletes the sheet that posted its close event.
    OSStatus ProcessViewClosed(EventRef event);
    void OpenSheet(std::unique_ptr<MMViewController> sheet);
    void CloseSheets();

    void InstallDataBrowserCallbacks();
    void SetupBrowserColumns();
    void AddColumn(DataBrowserPropertyID property, CFStringRef title, ATSUStyle measure);
    // Adds a column for the control when it is flagged for entries; its flags set the masks.
    void AddControlColumn(PPDXControl* control, ATSUStyle measure);
    // The cell text: the default row's text, or the entry's cell; false for a cell the list
    // does not have.
    bool CellText(DataBrowserItemID item, DataBrowserPropertyID property, std::string& text) const;
    // The position of the selected entry row; -1 when none (or the default row) is selected.
    int32_t SelectedPosition() const;

    static OSStatus ItemData(ControlRef browser, DataBrowserItemID item,
                             DataBrowserPropertyID property, DataBrowserItemDataRef itemData,
                             Boolean setValue);
    static Boolean CompareItems(ControlRef browser, DataBrowserItemID one, DataBrowserItemID two,
                                DataBrowserPropertyID property);
    static void ItemNotification(ControlRef browser, DataBrowserItemID item,
                                 DataBrowserItemNotification message);
    static void DrawItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                         DataBrowserItemState state, const Rect* rect, SInt16 depth,
                         Boolean colorDevice);
    static Boolean HitTest(ControlRef browser, DataBrowserItemID item,
                           DataBrowserPropertyID property, const Rect* rect, const Rect* mouse);
    static DataBrowserTrackingResult Tracking(ControlRef browser, DataBrowserItemID item,
                                              DataBrowserPropertyID property, const Rect* rect,
                                              Point start, EventModifiers modifiers);
    static MMMainViewController* Of(ControlRef browser);

    ATSUStyle mItalicStyle = nullptr;
    ATSUStyle mPlainStyle = nullptr;
    ControlRef mBrowser = nullptr;
    std::vector<std::string> mDefaultTexts; // one per column, from the page range's
    std::vector<std::string> mColumnKeywords;
    uint32_t mCoverMask = 0;
    uint32_t mBlankMask = 0;
    uint32_t mPageRangeMask = 0;
    std::vector<std::unique_ptr<MMViewController>> mSheets;
};
