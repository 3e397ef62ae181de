/*
 * Keeps one job's mixed-media setup as a vector of owned models in which a null slot is an empty
 * position, so RemoveRange never renumbers the positions that rows, output keys and GetItemIndex
 * use. Job output, summary and key=value export walk every position and skip empty ones.
 * SaveSettings renumbers the non-empty entries consecutively, and RestoreSettings reads them back
 * until the first missing type. The kEntryKinds table ties each model type to its settings name,
 * summary name and factory, and RestoreAdmission applies the same entry and page bounds that
 * CanKeep checks for the sheets.
 */
#include "plugins/quirepane/MMMainEntryController.h"

#include "platform/cf/CFStringUTF8.h"
#include "plugins/quirepane/MMBlankModel.h"
#include "plugins/quirepane/MMCoverModel.h"
#include "plugins/quirepane/MMPageRangeModel.h"
#include "plugins/quirepane/MMText.h"

#include <algorithm>

namespace {

constexpr size_t kMaxChapterText = 998;

// Instantiated once per kind so each kEntryKinds row can hold a plain function pointer as its
// factory.
template <typename Model>
std::unique_ptr<MMDataModel> Make(MMMainEntryController& controller, VYRPPD* ppd) {
    return std::make_unique<Model>(controller, ppd);
}

// The entry types the controller saves, restores and summarises.
struct EntryKind {
    MMDataModelType type;
    const char* typeName;    // the ".Type" value of the settings
    const char* summaryName; // the localised summary value
    std::unique_ptr<MMDataModel> (*make)(MMMainEntryController&, VYRPPD*);
};
// KindOf and KindNamed search this table in order. A type or name not listed makes SerializeEntry
// fail with paramErr and NewModel give null, so a model type is saved, restored and summarised
// only once it has a row here.
const EntryKind kEntryKinds[] = {
    {kMMPageRangeModel, "PageRangeModel", "Page Range", Make<MMPageRangeModel>},
    {kMMBlankModel, "Blank", "Blank", Make<MMBlankModel>},
    {kMMCoverModel, "Cover", "Cover", Make<MMCoverModel>},
};

const EntryKind* KindOf(MMDataModelType type) {
    for (const EntryKind& kind : kEntryKinds) {
        if (kind.type == type) {
            return &kind;
        }
    }
    return nullptr;
}

const EntryKind* KindNamed(const std::string& typeName) {
    for (const EntryKind& kind : kEntryKinds) {
        if (typeName == kind.typeName) {
            return &kind;
        }
    }
    return nullptr;
}

// The result is used as a localisation key for the summary line.
const char* YesOrNo(bool yes) {
    return yes ? "Yes" : "No";
}

const char* TrueOrFalse(bool yes) {
    return yes ? "True" : "False";
}

// The pages and ranges a model adds to the setup's page ranges.
int32_t PageItems(const MMDataModel& model) {
    // Only page-range models count toward kMMMostSetupPages, one for each item of Pages(); blanks
    // and covers cost 0.
    return model.GetDataType() == kMMPageRangeModel
               ? int32_t(static_cast<const MMPageRangeModel&>(model).Pages().size())
               : 0;
}

// Which restored models join the entries: complete ones, one front and one back cover, and no
// more entries and page-range pages than a setup keeps. It counts what it took, so every entry
// costs the same whatever came before, and notes a complete entry the bound left out.
class RestoreAdmission {
public:
    // An incomplete model is dropped without marking a cut. The page test is written as pages >
    // most - mPages so no sum can overflow: with 9,995 taken, a model of 6 is cut (6 > 5) and one
    // of 5 is kept. A second cover of a side fails only after the bound tests, so it neither
    // counts nor marks a cut.
    bool Admits(const MMDataModel& model) {
        if (!model.IsComplete()) {
            return false;
        }
        const int32_t pages = PageItems(model);
        if (Full() || pages > kMMMostSetupPages - mPages) {
            mCut = true;
            return false;
        }
        if (!TakeCover(model)) {
            return false;
        }
        ++mEntries;
        mPages += pages;
        return true;
    }
    // Only admitted models are counted, so rejected ones never bring the bound closer.
    bool Full() const { return mEntries >= kMMMostEntries; }
    // The setup was full while saved entries were left: they are cut.
    void CutRest() { mCut = true; }
    bool Cut() const { return mCut; }

private:
    // False for a second cover of a side.
    bool TakeCover(const MMDataModel& model) {
        if (model.GetDataType() != kMMCoverModel) {
            return true;
        }
        // The reference picks the flag of the model's side; setting it marks that side taken, and
        // first is true only for the side's first cover.
        bool& taken = static_cast<const MMCoverModel&>(model).isFrontCover() ? mFront : mBack;
        const bool first = !taken;
        taken = true;
        return first;
    }

    int32_t mEntries = 0;
    int32_t mPages = 0;
    bool mFront = false;
    bool mBack = false;
    bool mCut = false;
};

} // namespace

MMMainEntryController::MMMainEntryController() = default;

MMMainEntryController::MMMainEntryController(VYRPPD* ppd, MMOutputFormat format, CFBundleRef bundle)
    : mOutputFormat(format), mPPD(ppd), mBundle(bundle) {}

MMMainEntryController::~MMMainEntryController() {
    // The window is closed while every entry still exists; the entries are deleted after.
    CloseUI();
    mEntries.clear();
}

CFStringRef MMMainEntryController::GetPluginLocalizedString(CFStringRef key) const {
    if (key == nullptr) {
        return nullptr;
    }
    if (mBundle == nullptr) {
        // Without a bundle the key is returned as a new copy, so callers release the result the
        // same way in both cases.
        return CFStringCreateCopy(kCFAllocatorDefault, key);
    }
    return CFBundleCopyLocalizedString(mBundle, key, nullptr, CFSTR("MMLocalizable"));
}

CFRef<CFStringRef> MMMainEntryController::Localized(const char* key) const {
    // The new string is released with the CFRef; the temporary from MMCFString lives until the
    // lookup returns.
    return CFRef<CFStringRef>(GetPluginLocalizedString(MMCFString(key).get()));
}

// ---- Window ----

OSStatus MMMainEntryController::OpenUI() {
    // Any open window is closed first, so at most one window is held.
    CloseUI();
    mWindow = mWindowFactory ? mWindowFactory(*this) : nullptr;
    if (!mWindow) {
        // A missing factory and a factory giving null both end here.
        return memFullErr;
    }
    OSStatus status = mWindow->OpenUI();
    if (status != noErr) {
        mWindow.reset();
        return status;
    }
    // Restore is given every position, empty ones included, so row positions follow entry
    // positions.
    mWindow->Restore(GetMMArraySize());
    return noErr;
}

void MMMainEntryController::CloseUI() {
    if (mWindow) {
        mWindow->CloseUI();
        mWindow.reset();
    }
}

void MMMainEntryController::SetCompletionCallback(MMCompletionProc routine, void* userData) {
    mCompletion = routine;
    mCompletionData = userData;
}

void MMMainEntryController::CallCompletionRoutine(unsigned char ok) {
    if (mCompletion != nullptr) {
        mCompletion(mCompletionData, ok);
    }
}

std::string MMMainEntryController::GetCellString(int32_t position, int32_t column) const {
    MMDataModel* model = GetNthRange(position);
    if (model == nullptr) {
        return "";
    }
    // Column -1 needs no window: it is the entry's own page-range text.
    if (column == -1) {
        return model->GetPageRange();
    }
    // The upper bound keeps the shift below the width of uint32_t; column 3 tests mask bit 0x8.
    if (!mWindow || column < 0 || column >= 32) {
        return "";
    }
    uint32_t mask = mWindow->GetControlMap(model->GetDataType());
    if ((mask & (uint32_t(1) << column)) == 0) {
        return "";
    }
    // The column's own control, found by keyword: a control without column (a popup whose
    // default is "None") would shift any count of mask bits.
    return model->GetControlSelectionDisplayName(
        model->FindControl(mWindow->GetColumnKeyword(column)));
}

// ---- Entries ----

int32_t MMMainEntryController::AddRange(std::unique_ptr<MMDataModel> model) {
    mEntries.push_back(std::move(model));
    if (mWindow) {
        // AppendRow gets the new size, one past the new entry's position: the first entry added
        // gives id 1 for position 0.
        mWindow->AppendRow(GetMMArraySize());
    }
    return GetMMArraySize();
}

MMDataModel* MMMainEntryController::GetNthRange(int32_t position) const {
    return position >= 0 && position < GetMMArraySize() ? mEntries[size_t(position)].get()
                                                        : nullptr;
}

int32_t MMMainEntryController::RemoveRange(int32_t position) {
    if (position < 0 || position >= GetMMArraySize()) {
        return 0;
    }
    // Reset rather than erase keeps later positions and their rows numbered as before.
    mEntries[size_t(position)].reset();
    return 1;
}

bool MMMainEntryController::CanKeep(const MMDataModel& model, const MMDataModel* replaced) const {
    int32_t entries = 0;
    int32_t pages = 0;
    for (const auto& entry : mEntries) {
        // The entry being replaced is left out of the counts, so its new pages replace its old
        // ones. Example: other entries carrying 9,990 pages accept a model of 10 and refuse one of
        // 11.
        if (entry && entry.get() != replaced) {
            ++entries;
            pages += PageItems(*entry);
        }
    }
    return entries < kMMMostEntries && PageItems(model) <= kMMMostSetupPages - pages;
}

int32_t MMMainEntryController::GetItemIndex(const MMDataModel* model) const {
    // A null model ends the loop at once, so it never matches an empty position.
    for (int32_t i = 0; model != nullptr && i < GetMMArraySize(); ++i) {
        if (mEntries[size_t(i)].get() == model) {
            return i;
        }
    }
    return -1;
}

int32_t MMMainEntryController::GetNumRanges() const {
    int32_t count = 0;
    for (const auto& entry : mEntries) {
        count += entry ? 1 : 0;
    }
    return count;
}

int32_t MMMainEntryController::GetMMArraySize() const {
    return int32_t(mEntries.size());
}

// ---- Job output ----

std::string MMMainEntryController::GetStartString() const {
    // Format 1 wraps each entry as a feature comment; any other format gives bare key=value lines.
    return mOutputFormat == kMMFeatureFormat ? "%%BeginFeature: " : "";
}

std::string MMMainEntryController::GetSeperatorString() const {
    return mOutputFormat == kMMFeatureFormat ? " " : "=";
}

std::string MMMainEntryController::GetEndString() const {
    return mOutputFormat == kMMFeatureFormat ? "%%EndFeature\n" : "";
}

std::string MMMainEntryController::Entry(const std::string& key, const std::string& value) const {
    // Example: in format 1, key *RangeNum0 and value 1-3 give "%%BeginFeature: *RangeNum0
    // 1-3\n%%EndFeature\n"; otherwise "*RangeNum0=1-3\n".
    return GetStartString() + key + GetSeperatorString() + value + "\n" + GetEndString();
}

std::string MMMainEntryController::GetFinishing() const {
    // Only a stored 1 prints True; any other value prints False.
    return Entry("*SubsetFinishing", TrueOrFalse(mFinishSeparately == 1));
}

std::string MMMainEntryController::GetChaptersOuput() const {
    return Entry("*Chapters", MMJobSafeText(mChapters));
}

std::string MMMainEntryController::RangeNumEntry(int32_t position, const std::string& value) const {
    return Entry("*RangeNum" + std::to_string(position), value);
}

std::string MMMainEntryController::PropEntry(int32_t position, int32_t number,
                                             const std::string& value) const {
    return Entry("*RangeProp" + std::to_string(position) + "_" + std::to_string(number), value);
}

std::string MMMainEntryController::PropEntries(int32_t position, int32_t firstProp) const {
    // The position must hold an entry; the model is used without a null check. The Get...Ouput
    // callers below reach this only after their cast succeeded.
    const MMDataModel* model = GetNthRange(position);
    std::string text;
    // Prop numbers are the control index plus firstProp, so a control without a choice leaves a
    // gap: controls 0 and 2 set, with firstProp 1, give props 1 and 3.
    for (int32_t c = 0; c < model->GetNumPPDControls(); ++c) {
        std::string choice = model->GetControlSelection(c);
        if (!choice.empty()) {
            text +=
                PropEntry(position, c + firstProp, model->GetControlName(c, true) + ":" + choice);
        }
    }
    return text;
}

// Each gives "" for a position that holds no entry of its kind.
std::string MMMainEntryController::GetOnePageRangeOuput(int32_t position) const {
    auto* range = dynamic_cast<const MMPageRangeModel*>(GetNthRange(position));
    if (range == nullptr) {
        return "";
    }
    // Page ranges number their props from 0; blanks and covers number theirs from 1.
    return RangeNumEntry(position, range->GetPageRange()) + PropEntries(position, 0);
}

std::string MMMainEntryController::GetOneBlanksOutput(int32_t position) const {
    auto* blank = dynamic_cast<const MMBlankModel*>(GetNthRange(position));
    if (blank == nullptr) {
        return "";
    }
    // Prop 0 names the insert type. A blank at position 2 gives *RangeNum2, then *RangeProp2_0,
    // then its controls' props from *RangeProp2_1.
    return RangeNumEntry(position, blank->GetOuputText()) +
           PropEntry(position, 0, "KWMMInsType:Blank") + PropEntries(position, 1);
}

std::string MMMainEntryController::GetOneCoversOutput(int32_t position) const {
    auto* cover = dynamic_cast<const MMCoverModel*>(GetNthRange(position));
    if (cover == nullptr) {
        return "";
    }
    // A front cover is written as 1 and a back cover as -1.
    return RangeNumEntry(position, cover->isFrontCover() ? "1" : "-1") + PropEntries(position, 1);
}

std::string MMMainEntryController::OneEntryOutput(int32_t position) const {
    const MMDataModel* model = GetNthRange(position);
    // An empty position takes the base type and falls to the default, giving no text.
    switch (model != nullptr ? model->GetDataType() : kMMBaseModel) {
    case kMMPageRangeModel:
        return GetOnePageRangeOuput(position);
    case kMMBlankModel:
        return GetOneBlanksOutput(position);
    case kMMCoverModel:
        return GetOneCoversOutput(position);
    default:
        return "";
    }
}

std::string MMMainEntryController::GetCompleteOutput() const {
    // Keys carry the positions themselves, so positions emptied by RemoveRange leave gaps in the
    // RangeNum numbers; SaveSettings renumbers instead.
    std::string text = GetFinishing() + GetChaptersOuput();
    for (int32_t i = 0; i < GetMMArraySize(); ++i) {
        text += OneEntryOutput(i);
    }
    return text;
}

// ---- Settings ----

OSStatus MMMainEntryController::SerializeEntry(const MMDataModel& model, const MMSaveFunc& save,
                                               const std::string& prefix) const {
    const EntryKind* kind = KindOf(model.GetDataType());
    if (kind == nullptr) {
        // An unlisted type writes nothing.
        return paramErr;
    }
    // The type key goes first and the model's keys follow under the same prefix; the first error
    // of the two is returned.
    OSStatus status = MMSaveText(save, prefix + ".Type", kind->typeName);
    MMKeepFirstError(status, model.Serialize(save, prefix));
    return status;
}

OSStatus MMMainEntryController::SaveSettings(const MMSaveFunc& save,
                                             const std::string& prefix) const {
    // The count covers non-empty positions and k advances only for them, so the saved entries are
    // numbered 0 to count - 1 with no gaps.
    OSStatus status = MMSaveInt(save, prefix + ".NumDataModels", GetNumRanges());
    int32_t k = 0;
    for (const auto& entry : mEntries) {
        if (entry) {
            MMKeepFirstError(status,
                             SerializeEntry(*entry, save, prefix + "." + std::to_string(k++)));
        }
    }
    MMKeepFirstError(status, MMSaveText(save, prefix + ".ChapterString", mChapters));
    // Written as 1 only for a stored 1; RestoreSettings turns any non-zero value back into 1.
    MMKeepFirstError(status, MMSaveInt(save, prefix + ".FinishSeperately", mFinishSeparately == 1));
    return status;
}

std::unique_ptr<MMDataModel> MMMainEntryController::NewModel(const std::string& typeName) {
    const EntryKind* kind = KindNamed(typeName);
    // An unlisted name gives null; RestoreSettings then skips that entry and goes on reading.
    return kind != nullptr ? kind->make(*this, mPPD) : nullptr;
}

OSStatus MMMainEntryController::RestoreSettings(const MMRestoreFunc& restore,
                                                const std::string& prefix) {
    if (mWindow) {
        // The window drops its rows, and closes a sheet editing an entry, while the entries still
        // exist.
        mWindow->RemoveAll();
    }
    mEntries.clear();
    // One admission lives across the whole loop, so every kept entry counts against the same
    // bounds.
    RestoreAdmission admission;
    MMRead count = MMReadKey(restore, prefix + ".NumDataModels");
    // A missing count reads as 0 and a negative one runs no iteration, so no entry is restored in
    // either case; the min bounds the loop against a damaged count.
    const int32_t saved = std::min(count.Number().value_or(0), kMMMostPages);
    // The saved entries are numbered consecutively: the first missing type ends them, so a
    // damaged count cannot run the loop past what was saved.
    int32_t k = 0;
    // Reading stops as soon as the setup is full, so at most kMMMostEntries models are kept.
    for (; k < saved && !admission.Full(); ++k) {
        std::string entryPrefix = prefix + "." + std::to_string(k);
        MMRead type = MMReadKey(restore, entryPrefix + ".Type");
        if (!type.text) {
            break;
        }
        // An unknown type name gives null and only that entry is skipped. A known model is
        // restored, then kept only if admitted; otherwise it is destroyed at the end of the
        // iteration.
        std::unique_ptr<MMDataModel> model = NewModel(*type.text);
        if (model != nullptr) {
            model->Restore(restore, entryPrefix);
        }
        if (model != nullptr && admission.Admits(*model)) {
            mEntries.push_back(std::move(model));
        }
    }
    // A full setup reads no further entries; one more saved entry is enough to know that the
    // setup was cut.
    if (admission.Full() && k < saved) {
        // Only the type of entry k is read: a name from the table marks the setup cut, anything
        // else leaves the cut flag as it was.
        MMRead next = MMReadKey(restore, prefix + "." + std::to_string(k) + ".Type");
        if (next.text && KindNamed(*next.text) != nullptr) {
            admission.CutRest();
        }
    }
    // The flag stays readable through RestoreWasCut until the next restore.
    mRestoreCut = admission.Cut();
    MMRead chapters = MMReadKey(restore, prefix + ".ChapterString");
    if (chapters.text) {
        // A missing key leaves the current text; a read one passes through MMCutUTF8 with
        // kMaxChapterText.
        mChapters = MMCutUTF8(*chapters.text, kMaxChapterText);
    }
    MMRead flag = MMReadKey(restore, prefix + ".FinishSeperately");
    // A missing or non-numeric flag leaves the current value; any non-zero number becomes 1.
    if (std::optional<int32_t> value = flag.Number()) {
        mFinishSeparately = *value != 0 ? 1 : 0;
    }
    if (mWindow) {
        // The window is refilled from every position, as in OpenUI.
        mWindow->Restore(GetMMArraySize());
    }
    return flag.status;
}

// ---- Summary ----

void MMMainEntryController::AddEntrySummary(int32_t position, CFMutableArrayRef titles,
                                            CFMutableArrayRef values, OSStatus& status) const {
    const MMDataModel* model = GetNthRange(position);
    // An empty position or an unlisted type adds no line.
    const EntryKind* kind = model != nullptr ? KindOf(model->GetDataType()) : nullptr;
    if (kind == nullptr) {
        return;
    }
    // Position 2 gives " Item Number 3", using the localised words. It is paired with the kind's
    // localised summary name, and the model's status then replaces the caller's.
    std::string title =
        " " + CFStringToUTF8(Localized("Item Number").get()) + " " + std::to_string(position + 1);
    MMAddSummaryPair(titles, values, MMCFString(title).get(), Localized(kind->summaryName).get());
    status = model->GetSummaryText(titles, values);
}

OSStatus MMMainEntryController::GetSummaryText(CFMutableArrayRef titles,
                                               CFMutableArrayRef values) const {
    OSStatus status = noErr;
    // The loop stops after the first entry whose model reports an error; the chapter and flag
    // lines are added regardless.
    for (int32_t i = 0; i < GetMMArraySize() && status == noErr; ++i) {
        AddEntrySummary(i, titles, values, status);
    }
    MMAddSummaryPair(titles, values, Localized("Chapter Starts:").get(),
                     MMCFString(mChapters).get());
    MMAddSummaryPair(titles, values, Localized("Finish Seperately:").get(),
                     Localized(YesOrNo(mFinishSeparately == 1)).get());
    return status;
}

// ---- Key=value export ----

void MMMainEntryController::GetFinishingKV(MMFieldList& list) const {
    // The flag is spelled True or False, as in the job output.
    list.push_back({"MMSubSetFinishing", TrueOrFalse(mFinishSeparately == 1)});
}

void MMMainEntryController::GetChaptersOuputKV(MMFieldList& list) const {
    list.push_back({"MMChapterString", MMJobSafeText(mChapters)});
}

void MMMainEntryController::GetAllFieldsKV(int32_t position, MMFieldList& list) const {
    // The list is cleared first, so an empty position leaves it empty.
    list.clear();
    const MMDataModel* model = GetNthRange(position);
    if (model == nullptr) {
        return;
    }
    if (model->GetDataType() == kMMPageRangeModel) {
        list.push_back({"MMRangeType", "PageRange"});
        list.push_back({"MMBlankPageNumber", model->GetPageRange()});
    } else if (model->GetDataType() == kMMBlankModel) {
        auto* blank = static_cast<const MMBlankModel*>(model);
        // A blank gives MMRangeType Blank, its page number and Before or After; a cover gives only
        // its type and side.
        bool before = blank->BlankPageLocation() == MMBlankWhere::Before;
        list.push_back({"MMRangeType", "Blank"});
        list.push_back({"MMBlankPageNumber", MMJobSafeText(blank->BlankPageNum())});
        list.push_back({"MMBlankLocation", before ? "Before" : "After"});
    } else if (model->GetDataType() == kMMCoverModel) {
        bool front = static_cast<const MMCoverModel*>(model)->isFrontCover();
        list.push_back({"MMRangeType", "Cover"});
        list.push_back({"MMCoverLocation", front ? "Front" : "Back"});
    }
    // Control fields follow the type fields, named by GetControlName with false, where the job
    // output passes true.
    for (int32_t c = 0; c < model->GetNumPPDControls(); ++c) {
        std::string choice = model->GetControlSelection(c);
        if (!choice.empty()) {
            list.push_back({model->GetControlName(c, false), choice});
        }
    }
}

// ---- Constraint relay ----

void MMMainEntryController::SetConstraintCallback(mmConstraintsStruct callbacks, void* userData) {
    mConstraints = callbacks;
    mConstraintData = userData;
}

void MMMainEntryController::CreateNewConstraintSet(MMDataModel* model) {
    // Without a callback, creating or deleting a set does nothing.
    if (mConstraints.createSet != nullptr) {
        mConstraints.createSet(model);
    }
}

void MMMainEntryController::DeleteConstraintSet(MMDataModel* model) {
    if (mConstraints.deleteSet != nullptr) {
        mConstraints.deleteSet(model);
    }
}

int32_t MMMainEntryController::CheckPPDChoice(const MMFieldList& fields, MMModelView* view) {
    // A second check while one awaits its answer gets 0 and never reaches the checker.
    if (mCheckInProgress) {
        return 0;
    }
    if (mConstraints.checkChoice == nullptr) {
        // With no checker the change is accepted, and no check is marked running, so a later
        // SetTheseMMValues is ignored.
        return 1;
    }
    // The state is set before the checker is called, so an answer given from inside checkChoice
    // finds the check running.
    mCheckInProgress = true;
    mCheckingView = view;
    mConstraints.checkChoice(view != nullptr ? view->getDataModel() : nullptr, fields,
                             mConstraintData);
    return 1;
}

void MMMainEntryController::SetTheseMMValues(MMDataModel* model, const MMFieldList& fields) {
    if (!mCheckInProgress) {
        return;
    }
    // The check ends before the fields are applied, so a null model still ends it.
    MMModelView* view = mCheckingView;
    mCheckInProgress = false;
    mCheckingView = nullptr;
    if (model == nullptr) {
        return;
    }
    // Only the indexes the model reports as changed are refreshed in the view.
    std::vector<int32_t> changed = model->SetControlValue(fields);
    if (view != nullptr) {
        view->UpdateTheseControls(model, changed);
    }
}

int32_t MMMainEntryController::GetAllValuesInSet(const MMDataModel* model,
                                                 MMFieldList& list) const {
    // Only a model that is one of the entries is read; values are appended and the list is not
    // cleared.
    if (GetItemIndex(model) < 0) {
        return 0;
    }
    model->GetAllValues(list);
    return 1;
}

void MMMainEntryController::ViewClosed(MMModelView* view) {
    // Only the view that started the check ends it; another view closing leaves the check running.
    if (mCheckInProgress && mCheckingView == view) {
        mCheckInProgress = false;
        mCheckingView = nullptr;
    }
}
