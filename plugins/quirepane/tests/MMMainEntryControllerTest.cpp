// The mixed-media controller: positions, the feature text in both formats, save and restore,
// the summary lines, the key=value export, the window it opens through the factory and the
// constraint relay.
#include "QuirepaneTestSupport.h"

#include "plugins/quirepane/MMBlankModel.h"
#include "plugins/quirepane/MMCoverModel.h"
#include "plugins/quirepane/MMPageRangeModel.h"

namespace {

using namespace quirepane_test;

// One feature block as the job text writes it. An empty value still leaves the space after the
// key, as *Chapters shows when no chapters are set.
std::string Feature(const std::string& key, const std::string& value) {
    return "%%BeginFeature: " + key + " " + value + "\n%%EndFeature\n";
}

// Each helper builds a model on the fixture PPD, sets it up and hands ownership to the controller
// with AddRange. It returns a pointer the test can use while the controller holds the entry.
class EntryControllerTest : public ControllerTest {
protected:
    MMPageRangeModel* AddPages(const char* text) {
        auto model = std::make_unique<MMPageRangeModel>(*mController, mPPD.get());
        // SetPagesFromText answers false for text it cannot parse; the expectation makes a bad
        // fixture fail here rather than later.
        EXPECT_TRUE(model->SetPagesFromText(text));
        MMPageRangeModel* added = model.get();
        mController->AddRange(std::move(model));
        return added;
    }
    MMBlankModel* AddBlank(const char* page, MMBlankWhere where) {
        auto model = std::make_unique<MMBlankModel>(*mController, mPPD.get());
        model->SetBlankPageNum(page);
        model->SetWhereBlankPage(int32_t(where));
        MMBlankModel* added = model.get();
        mController->AddRange(std::move(model));
        return added;
    }
    MMCoverModel* AddCover(bool front) {
        auto model = std::make_unique<MMCoverModel>(*mController, mPPD.get());
        front ? model->MakeFront() : model->MakeBack();
        MMCoverModel* added = model.get();
        mController->AddRange(std::move(model));
        return added;
    }
    // Judging by its output, the shared example holds pages "1-5,7" with media Heavy and punch on,
    // a blank before page 5 with punch off, and a front cover printing both sides. It also sets
    // chapters "1,10" and finishing on.
    void AddExample() { quirepane_test::AddExample(*mController); }
};

// With no entries the output still holds the finishing flag (False) and an empty chapter list;
// key/value format writes the same as "key=value" lines.
TEST_F(EntryControllerTest, AnEmptySetupGivesFinishingAndChaptersOnly) {
    EXPECT_EQ(mController->GetCompleteOutput(),
              "%%BeginFeature: *SubsetFinishing False\n%%EndFeature\n"
              "%%BeginFeature: *Chapters \n%%EndFeature\n");
    mController->SetOutputFormat(kMMKeyValueFormat);
    EXPECT_EQ(mController->GetCompleteOutput(), "*SubsetFinishing=False\n*Chapters=\n");
}

// The order is finishing, then chapters, then each entry by position. Each entry gives its page
// text as *RangeNum<position>, followed by a *RangeProp<position>_<n> for each value it has set. A
// blank's properties begin with KWMMInsType:Blank, and a front cover's page text is "1".
TEST_F(EntryControllerTest, FeatureTextOfEveryKindOfEntry) {
    AddExample();
    EXPECT_EQ(mController->GetCompleteOutput(),
              Feature("*SubsetFinishing", "True") + Feature("*Chapters", "1,10") +
                  Feature("*RangeNum0", "1-5,7") + Feature("*RangeProp0_0", "KWMediaType:Heavy") +
                  Feature("*RangeProp0_3", "KWPunch:True") + Feature("*RangeNum1", "^5") +
                  Feature("*RangeProp1_0", "KWMMInsType:Blank") +
                  Feature("*RangeProp1_3", "KWPunch:False") + Feature("*RangeNum2", "1") +
                  Feature("*RangeProp2_3", "KWMMCover:Both"));

    // Same content, one line per feature.
    mController->SetOutputFormat(kMMKeyValueFormat);
    EXPECT_EQ(mController->GetCompleteOutput(), "*SubsetFinishing=True\n"
                                                "*Chapters=1,10\n"
                                                "*RangeNum0=1-5,7\n"
                                                "*RangeProp0_0=KWMediaType:Heavy\n"
                                                "*RangeProp0_3=KWPunch:True\n"
                                                "*RangeNum1=^5\n"
                                                "*RangeProp1_0=KWMMInsType:Blank\n"
                                                "*RangeProp1_3=KWPunch:False\n"
                                                "*RangeNum2=1\n"
                                                "*RangeProp2_3=KWMMCover:Both\n");
}

TEST_F(EntryControllerTest, ABlankBeforePageFiveInKeyValueLines) {
    AddBlank("5", MMBlankWhere::Before);
    mController->SetOutputFormat(kMMKeyValueFormat);
    // A single blank's output on its own, with position 0 in its *RangeNum and *RangeProp keys.
    EXPECT_EQ(mController->GetOneBlanksOutput(0),
              "*RangeNum0=^5\n*RangeProp0_0=KWMMInsType:Blank\n");
}

// Each GetOne…Output answers only for an entry of its own kind. A cover at 0, a null entry at 1
// and nothing at 2 or -1 all give empty text for page ranges and blanks.
TEST_F(EntryControllerTest, OneEntrysOutputOnlyForItsOwnKind) {
    AddCover(true);
    mController->AddRange(nullptr);
    for (int32_t position : {0, 1, 2, -1}) {
        EXPECT_EQ(mController->GetOnePageRangeOuput(position), "") << position;
        EXPECT_EQ(mController->GetOneBlanksOutput(position), "") << position;
    }
    // The cover has no values set, so only its page text is written, and position 1 holds no
    // cover.
    EXPECT_EQ(mController->GetOneCoversOutput(0), Feature("*RangeNum0", "1"));
    EXPECT_EQ(mController->GetOneCoversOutput(1), "");
}

// A format value outside the named ones produces the same key=value lines. A blank after the last
// page gives "-1^", and a back cover gives "-1".
TEST_F(EntryControllerTest, EntriesWithoutValuesAndTheirSides) {
    AddBlank("-1", MMBlankWhere::After);
    AddCover(false);
    mController->SetOutputFormat(MMOutputFormat(3));
    EXPECT_EQ(mController->GetCompleteOutput(), "*SubsetFinishing=False\n*Chapters=\n"
                                                "*RangeNum0=-1^\n"
                                                "*RangeProp0_0=KWMMInsType:Blank\n"
                                                "*RangeNum1=-1\n");
}

// Chapter text from the user keeps page characters only. The 22 characters from the first newline
// to the end each become a space, so nothing can close the feature block early. The stored string
// is left as given.
TEST_F(EntryControllerTest, UserTextReachesTheJobAsPageCharactersOnly) {
    mController->SetChaptersString("1,5\n%%EndFeature\n(x) show");
    EXPECT_EQ(mController->GetChaptersOuput(), Feature("*Chapters", "1,5" + std::string(22, ' ')));
    EXPECT_EQ(mController->GetChaptersString(), "1,5\n%%EndFeature\n(x) show");
}

// RemoveRange empties a position without closing the gap. It answers 1 for any position in range,
// even one already empty, and 0 outside. GetNumRanges counts filled positions (2), GetMMArraySize
// counts all of them (3), and the output numbering keeps the gap.
TEST_F(EntryControllerTest, RemovedEntriesKeepTheirPositionsUntilSaved) {
    AddPages("1");
    AddPages("2");
    AddPages("3");
    EXPECT_EQ(mController->RemoveRange(1), 1);
    EXPECT_EQ(mController->RemoveRange(1), 1); // already empty: still a position
    EXPECT_EQ(mController->RemoveRange(3), 0);
    EXPECT_EQ(mController->RemoveRange(-1), 0);
    EXPECT_EQ(mController->GetNumRanges(), 2);
    EXPECT_EQ(mController->GetMMArraySize(), 3);
    EXPECT_EQ(mController->GetNthRange(1), nullptr);
    // GetItemIndex finds an entry's position by pointer; null finds none.
    EXPECT_EQ(mController->GetItemIndex(mController->GetNthRange(2)), 2);
    EXPECT_EQ(mController->GetItemIndex(nullptr), -1);
    EXPECT_EQ(mController->GetCompleteOutput(),
              Feature("*SubsetFinishing", "False") + Feature("*Chapters", "") +
                  Feature("*RangeNum0", "1") + Feature("*RangeNum2", "3"));

    KeyStore store;
    // Saving writes only filled positions, so the restored controller numbers the entries 0 and 1.
    mController->SaveSettings(store.Writer(), "P");
    MMMainEntryController restored(mPPD.get(), kMMFeatureFormat, ResourcesBundle());
    restored.RestoreSettings(store.Reader(), "P");
    EXPECT_EQ(restored.GetMMArraySize(), 2);
    EXPECT_EQ(restored.GetCompleteOutput(),
              Feature("*SubsetFinishing", "False") + Feature("*Chapters", "") +
                  Feature("*RangeNum0", "1") + Feature("*RangeNum1", "3"));
}

// Saving writes the entry count, each entry's type under its position and the finishing flag.
// Restoring into a fresh controller reproduces the same job text and replaces its earlier chapter
// string.
TEST_F(EntryControllerTest, SaveAndRestoreReproduceTheSetup) {
    AddExample();
    KeyStore store;
    EXPECT_EQ(mController->SaveSettings(store.Writer(), "P"), noErr);
    EXPECT_EQ(store.pairs["P.NumDataModels"], "3");
    EXPECT_EQ(store.pairs["P.1.Type"], "Blank");
    EXPECT_EQ(store.pairs["P.FinishSeperately"], "1");

    MMMainEntryController restored(mPPD.get(), kMMFeatureFormat, ResourcesBundle());
    restored.SetChaptersString("old");
    EXPECT_EQ(restored.RestoreSettings(store.Reader(), "P"), noErr);
    EXPECT_EQ(restored.GetCompleteOutput(), mController->GetCompleteOutput());
    EXPECT_EQ(restored.GetChaptersString(), "1,10");
    EXPECT_EQ(restored.GetNthRange(2)->GetPageRange(), "Front");
}

// Restore drops the entries already held and reads positions in order. An unknown type ("Tab") is
// skipped, and the first position with no type ends the list, so the cover at 3, after the gap, is
// never read. The chapter string is cut to 998 characters, and a saved finishing flag of 5 reads
// back as 1.
TEST_F(EntryControllerTest, RestoreSkipsUnknownTypesAndStopsWhereTheEntriesEnd) {
    KeyStore store;
    store.pairs = {{"P.NumDataModels", "2000000000"},
                   {"P.0.Type", "Tab"},
                   {"P.1.Type", "Blank"},
                   {"P.1.BlankPageNumber", "4"},
                   {"P.3.Type", "Cover"}, // after the gap: not an entry of this setup
                   {"P.ChapterString", std::string(1200, '7')},
                   {"P.FinishSeperately", "5"}};
    AddPages("9");
    mController->RestoreSettings(store.Reader(), "P");
    EXPECT_EQ(mController->GetMMArraySize(), 1);
    EXPECT_EQ(mController->GetNthRange(0)->GetDataType(), kMMBlankModel);
    EXPECT_EQ(mController->GetChaptersString().size(), 998u);
    EXPECT_EQ(mController->GetFinishingSeperate(), 1);

    // Without any key the controller starts empty.
    KeyStore empty;
    // Restoring from a reader with no keys leaves no entries.
    mController->RestoreSettings(empty.Reader(), "P");
    EXPECT_EQ(mController->GetMMArraySize(), 0);

    // A reader that finds every key, none of them a type: the count is cut to what a document
    // can hold.
    size_t reads = 0;
    // Every key, counts included, reads 2147483647 and no type matches. The count is clamped to
    // kMMMostPages, which keeps the reads within that number plus three.
    mController->RestoreSettings(
        [&reads](CFStringRef, CFStringRef* value) {
            ++reads;
            *value = MMCFString("2147483647").release();
            return OSStatus(noErr);
        },
        "P");
    EXPECT_EQ(mController->GetMMArraySize(), 0);
    EXPECT_LE(reads, size_t(kMMMostPages) + 3);
}

// Each filled position is titled " Item <position+1>" with its kind's name, followed by that
// entry's data lines, and the removed position 0 is left out. Unlike a model's own summary, no
// control lines appear for these entries, which have no values set. Chapters and finishing close
// the list.
TEST_F(EntryControllerTest, SummaryLinesOfEntriesChaptersAndFinishing) {
    AddPages("4");
    AddBlank("1", MMBlankWhere::After);
    mController->RemoveRange(0);
    AddCover(false);
    mController->SetChaptersString("1,10");
    Lines lines = Summary([&](CFMutableArrayRef t, CFMutableArrayRef v) {
        EXPECT_EQ(mController->GetSummaryText(t, v), noErr);
    });
    EXPECT_EQ(lines, (Lines{{" Item 2", "Blank Sheet"},
                            {"Blank Location:", "After"},
                            {"Page Number:", "First Page"},
                            {" Item 3", "Cover"},
                            {"Cover Location:", "Back"},
                            {"Chapter Starts:", "1,10"},
                            {"Finish Separately:", "No"}}));
}

// Strings are looked up in the bundle's table. A known key gives its text, an unknown key comes
// back as itself, null gives null, and a controller with no bundle answers the key.
TEST_F(EntryControllerTest, StringsComeFromTheMMLocalizableTable) {
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {{"Item Number", "Item"},
                          {"Finish Seperately:", "Finish Separately:"},
                          {"Blank", "Blank Sheet"},
                          {"No such key", "No such key"}};
    for (const Case& c : cases) {
        CFRef<CFStringRef> text(mController->GetPluginLocalizedString(MMCFString(c.key).get()));
        EXPECT_EQ(CFStringToUTF8(text.get()), c.text);
    }
    EXPECT_EQ(mController->GetPluginLocalizedString(nullptr), nullptr);
    MMMainEntryController bare;
    CFRef<CFStringRef> key(bare.GetPluginLocalizedString(CFSTR("Item Number")));
    EXPECT_EQ(CFStringToUTF8(key.get()), "Item Number");
}

// GetAllFieldsKV replaces the list, so the stale field goes. Each entry gives its type, its kind's
// data and then only its set values, with the range text under MMBlankPageNumber. A position with
// no entry gives an empty list.
TEST_F(EntryControllerTest, KeyValueExport) {
    AddExample();
    MMFieldList list = {{"stale", "x"}};
    mController->GetAllFieldsKV(0, list);
    EXPECT_EQ(list, (MMFieldList{{"MMRangeType", "PageRange"},
                                 {"MMBlankPageNumber", "1-5,7"},
                                 {"*KWMediaType", "Heavy"},
                                 {"*KWPunch", "True"}}));
    mController->GetAllFieldsKV(1, list);
    EXPECT_EQ(list, (MMFieldList{{"MMRangeType", "Blank"},
                                 {"MMBlankPageNumber", "5"},
                                 {"MMBlankLocation", "Before"},
                                 {"*KWPunch", "False"}}));
    mController->GetAllFieldsKV(2, list);
    EXPECT_EQ(list,
              (MMFieldList{
                  {"MMRangeType", "Cover"}, {"MMCoverLocation", "Front"}, {"*KWMMCover", "Both"}}));
    mController->GetAllFieldsKV(7, list);
    EXPECT_TRUE(list.empty());

    mController->GetFinishingKV(list);
    // GetChaptersOuputKV appends after the finishing field rather than replacing it.
    mController->GetChaptersOuputKV(list);
    EXPECT_EQ(list, (MMFieldList{{"MMSubSetFinishing", "True"}, {"MMChapterString", "1,10"}}));
}

// Every window the controller asks for is a FakeWindow that logs its calls into mLog; mWindow
// points at the latest one.
class WindowTest : public EntryControllerTest {
protected:
    void SetUp() override {
        EntryControllerTest::SetUp();
        // mOpenStatus is read when the factory runs, so a test can set it before OpenUI.
        mController->SetWindowFactory([this](MMMainEntryController&) {
            auto window = std::make_unique<FakeWindow>(&mLog);
            window->openStatus = mOpenStatus;
            mWindow = window.get();
            return window;
        });
    }
    // The window records into mLog: the controller must go first.
    void TearDown() override { mController.reset(); }

    std::vector<std::string> mLog;
    FakeWindow* mWindow = nullptr;
    OSStatus mOpenStatus = noErr;
};

// OpenUI opens the window and fills it with the position count, which is 2 because the removed
// position still counts. A later AddRange answers the new count (3) and appends a row. Restoring
// clears the window and refills it with the closed-up count (2), and a second CloseUI finds no
// window and logs nothing.
TEST_F(WindowTest, OpeningFillingAndClosingTheWindow) {
    AddPages("1");
    AddPages("2");
    mController->RemoveRange(0);
    EXPECT_EQ(mController->OpenUI(), noErr);
    EXPECT_EQ(mLog, (std::vector<std::string>{"OpenUI", "Restore 2"}));

    mLog.clear();
    EXPECT_EQ(mController->AddRange(std::make_unique<MMCoverModel>(*mController, mPPD.get())), 3);
    KeyStore store;
    mController->SaveSettings(store.Writer(), "P");
    mController->RestoreSettings(store.Reader(), "P");
    mController->CloseUI();
    mController->CloseUI();
    EXPECT_EQ(mLog, (std::vector<std::string>{"AppendRow 3", "RemoveAll", "Restore 2", "CloseUI",
                                              "deleted"}));
    EXPECT_EQ(mController->GetWindow(), nullptr);
}

// When the window fails to open, OpenUI passes the status on and deletes the window. A controller
// with no factory answers memFullErr.
TEST_F(WindowTest, AWindowThatCannotOpenIsNotKept) {
    mOpenStatus = -4;
    EXPECT_EQ(mController->OpenUI(), -4);
    EXPECT_EQ(mController->GetWindow(), nullptr);
    EXPECT_EQ(mLog, (std::vector<std::string>{"OpenUI", "deleted"}));

    MMMainEntryController noFactory;
    EXPECT_EQ(noFactory.OpenUI(), memFullErr);
}

// The completion callback gets its data pointer and the button flag; before one is set, the call
// does nothing.
TEST_F(WindowTest, CompletionRoutineGetsTheButton) {
    std::vector<int> calls;
    mController->CallCompletionRoutine(1); // none set: nothing happens
    mController->SetCompletionCallback(
        [](void* data, unsigned char ok) { static_cast<std::vector<int>*>(data)->push_back(ok); },
        &calls);
    mController->CallCompletionRoutine(1);
    mController->CallCompletionRoutine(0);
    EXPECT_EQ(calls, (std::vector<int>{1, 0}));
}

// Destroying the controller deletes an open window.
TEST_F(WindowTest, DeletingTheControllerClosesItsWindow) {
    ASSERT_EQ(mController->OpenUI(), noErr);
    mController.reset();
    EXPECT_EQ(mLog.back(), "deleted");
}

// Column -1 gives the entry's job page text. Other columns name a control keyword, and the cell
// shows that control's display name. A column past the list, a control the entry's kind lacks, or
// a position with no entry gives empty text.
TEST_F(WindowTest, CellsShowTheValueOfTheControlTitledInTheColumn) {
    MMPageRangeModel* range = AddPages("1-5,7");
    range->SetControlValue(0, 2); // *KWMediaType
    range->SetControlValue(5, 2); // *KWDuplex
    // Blank control 2 is *KWPunch, which shows in column 3.
    AddBlank("3", MMBlankWhere::Before)->SetControlValue(2, kMMBooleanTrue);
    ASSERT_EQ(mController->OpenUI(), noErr);
    // *KWStapler (default None) has no column, so *KWDuplex, the model's control 5, is column 4.
    mWindow->columns = {"*KWMediaType", "*InputSlot", "*PageSize", "*KWPunch", "*KWDuplex"};
    mWindow->masks = {{kMMPageRangeModel, 0x1F}, {kMMBlankModel, 0x0B}};
    struct Case {
        int32_t position;
        int32_t column;
        const char* text;
    };
    const Case cases[] = {
        {0, -1, "1-5,7"},
        {0, 0, "Heavy Paper"},
        {0, 1, "Document Default"},
        {0, 4, "Long Edge"},
        {0, 5, ""},
        {1, -1, "^3"},
        {1, 2, ""},
        {1, 3, "Punched"},
        {1, 4, ""},
        {2, -1, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mController->GetCellString(c.position, c.column), c.text)
            << c.position << "," << c.column;
    }
}

// A view for the constraint relay: its model, and the controls it was asked to show again.
struct RecordingView : MMModelView {
    // Model this view reports through getDataModel.
    MMDataModel* model = nullptr;
    // Indexes from the last UpdateTheseControls call.
    std::vector<int32_t> updated;
    MMDataModel* getDataModel() override { return model; }
    void UpdateTheseControls(MMDataModel*, const std::vector<int32_t>& indexes) override {
        updated = indexes;
    }
};

struct Checker {
    // Static log shared by every test, so each test clears it before use.
    static inline std::vector<std::string> calls;
    static void Create(MMDataModel*) { calls.push_back("create"); }
    static void Delete(MMDataModel*) { calls.push_back("delete"); }
    // Logs the first field's key, whether a model came with it (1 or 0) and the data string.
    static void Check(MMDataModel* model, const MMFieldList& fields, void* data) {
        calls.push_back("check " + fields.at(0).key + " " + std::to_string(model != nullptr) + " " +
                        static_cast<const char*>(data));
    }
};

// The relay runs one check at a time. With no checker installed, CheckPPDChoice answers 1 and
// nothing runs. Once a checker is installed, the first call starts a check and answers 1, and a
// second call while it runs answers 0 without calling the checker. SetTheseMMValues applies the
// answer to the view's model and passes the changed indexes to the view; after that no check is
// running and a further answer is ignored.
TEST_F(EntryControllerTest, ConstraintChecksRunOneAtATime) {
    RecordingView view;
    view.model = AddPages("1");
    MMFieldList change = {{"*KWMediaType", "Heavy"}};
    EXPECT_EQ(mController->CheckPPDChoice(change, &view), 1); // no checker installed
    // Creating a set before any checker is installed logs nothing.
    mController->CreateNewConstraintSet(view.model);

    Checker::calls.clear();
    static char tag[] = "data";
    mController->SetConstraintCallback({Checker::Create, Checker::Delete, Checker::Check}, tag);
    mController->CreateNewConstraintSet(view.model);
    EXPECT_EQ(mController->CheckPPDChoice(change, &view), 1);
    EXPECT_EQ(mController->CheckPPDChoice(change, &view), 0); // the first is still running
    mController->SetTheseMMValues(view.model,
                                  {{"*KWMediaType", "Transparency"}, {"*KWPunch", "True"}});
    EXPECT_EQ(view.updated, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(view.model->GetControlValue(0), 3);
    // No check running: an answer changes nothing.
    mController->SetTheseMMValues(view.model, {{"*KWMediaType", "Plain"}});
    EXPECT_EQ(view.model->GetControlValue(0), 3);
    mController->DeleteConstraintSet(view.model);
    EXPECT_EQ(Checker::calls,
              (std::vector<std::string>{"create", "check *KWMediaType 1 data", "delete"}));
}

// After the view closes, the pending answer is dropped and the model stores no value. The next
// check from another view is accepted again, and a checker set with null create and delete
// functions still runs checks.
TEST_F(EntryControllerTest, AClosedViewNeverGetsTheAnswer) {
    mController->SetConstraintCallback({nullptr, nullptr, Checker::Check}, (void*)"d");
    auto view = std::make_unique<RecordingView>();
    view->model = AddPages("1");
    MMDataModel* model = view->model;
    ASSERT_EQ(mController->CheckPPDChoice({{"*KWPunch", "True"}}, view.get()), 1);
    mController->ViewClosed(view.get());
    view.reset();
    mController->SetTheseMMValues(model, {{"*KWPunch", "True"}});
    EXPECT_EQ(model->GetControlValue(3), kMMNoValue);
    RecordingView next;
    next.model = model;
    EXPECT_EQ(mController->CheckPPDChoice({{"*KWPunch", "True"}}, &next), 1);
}

// GetAllValuesInSet answers 1 for an entry the controller holds and fills the list with its stored
// values (media unset as empty, slot item 2 as "Tray1"). For a model the controller does not hold,
// it answers 0 and leaves the list unchanged.
TEST_F(EntryControllerTest, AllValuesOnlyOfEntries) {
    MMPageRangeModel* range = AddPages("1");
    range->SetControlValue(1, 2);
    MMFieldList list;
    EXPECT_EQ(mController->GetAllValuesInSet(range, list), 1);
    EXPECT_EQ(list, (MMFieldList{{"*KWMediaType", ""}, {"*InputSlot", "Tray1"}}));
    MMPageRangeModel loose(*mController, mPPD.get());
    EXPECT_EQ(mController->GetAllValuesInSet(&loose, list), 0);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(EntryControllerTest, FieldsAreStoredAsGiven) {
    // A default controller uses the feature format, with no PPD and a finishing flag of 0. Setters
    // store values as given, even a flag of 7.
    MMMainEntryController controller;
    EXPECT_EQ(controller.GetOutputFormat(), kMMFeatureFormat);
    EXPECT_EQ(controller.GetPPDManager(), nullptr);
    EXPECT_EQ(controller.GetFinishingSeperate(), 0);
    controller.SetServerIPAddress("10.0.0.7");
    controller.SetFinishingSeperate(7);
    controller.SetPPDManager(mPPD.get());
    controller.SetBundle(ResourcesBundle());
    EXPECT_EQ(controller.GetServerIPAddress(), "10.0.0.7");
    EXPECT_EQ(controller.GetFinishingSeperate(), 7);
    EXPECT_EQ(controller.GetPPDManager(), mPPD.get());
    EXPECT_EQ(controller.GetBundleRef(), ResourcesBundle());
    // Only a flag of 1 counts as finishing separately.
    EXPECT_EQ(controller.GetFinishing(), Feature("*SubsetFinishing", "False"));
}

} // namespace
