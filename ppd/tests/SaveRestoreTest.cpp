// Saving a parsed model into a settings store and rebuilding it, as the panels do between the
// print dialog's calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ppd/Settings.h"
#include "ppd/tests/MemoryDataStream.h"
#include "ppd/tests/PPDTextTestSupport.h"
#include "ppd/tests/VYRPPDTestSupport.h"

using namespace vyrppdtest;

namespace {

// Moves every control away from its default so that the values saved are visible.
void ChangeValues(VYRPPD& ppd) {
    // Booleans are flipped, popups are set to their item count, ranges go to their maximum and job
    // notes get new text. Controls of any other kind keep their values.
    for (PPDXControl* control : AllControls(ppd)) {
        if (auto* b = dynamic_cast<PPDXBooleanControl*>(control))
            b->SetValue(!b->IsTrue());
        else if (auto* p = dynamic_cast<PPDXPopupControl*>(control))
            p->SetValue(static_cast<SInt32>(p->ItemCount()));
        else if (auto* r = dynamic_cast<PPDXRangeControl*>(control))
            r->SetValue(r->MaxVal());
        else if (auto* n = dynamic_cast<PPDXJobNote*>(control))
            n->SetNotes("changed text");
    }
}

// The store as the panels keep it: saved, flattened to bytes and read back.
std::unique_ptr<Settings> SaveThroughBytes(VYRPPD& ppd) {
    // EXPECT is used instead of ASSERT because gtest's fatal assertions only work in functions
    // that return void.
    Settings settings;
    EXPECT_TRUE(ppd.Save(settings));
    MemoryDataStream stream;
    EXPECT_EQ(settings.Save(&stream), noErr);
    // Reading from a fresh stream over the flattened bytes makes the rebuild depend on what
    // survives serialization, not on the in-memory store.
    MemoryDataStream bytes(stream.Bytes().data(), stream.Bytes().size());
    auto restored = std::make_unique<Settings>();
    EXPECT_EQ(restored->Read(&bytes, 0), noErr);
    return restored;
}

std::unique_ptr<VYRPPD> Rebuild(Settings& settings, const std::string& path,
                                CFArrayRef accepted = nullptr) {
    // The URL is only needed while the model is built, so it is released right after.
    CFURLRef url = URLFor(path);
    auto ppd = std::make_unique<VYRPPD>(settings, url, accepted);
    CFRelease(url);
    return ppd;
}

// Every answer of every constraint (or requires) query of the model, one line each.
std::string AllConstraints(VYRPPD& ppd, bool requiresList) {
    std::ostringstream out;
    for (PPDXControl* control : AllControls(ppd)) {
        auto* popup = dynamic_cast<PPDXPopupControl*>(control);
        // A popup is queried for values 0 through ItemCount+1, two more values than it has items,
        // and any other control for 0 and 1.
        const int32_t last = popup != nullptr ? static_cast<int32_t>(popup->ItemCount()) + 1 : 1;
        for (int32_t value = 0; value <= last; ++value)
            for (const auto& [keyword, option] : Query(ppd, control, value, requiresList))
                out << KeywordOf(control) << " " << value << ": " << keyword << " " << option
                    << "\n";
    }
    return out.str();
}

// Each instance runs with one fixture file name from the list below.
class SaveRestoreTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SaveRestoreTest, RebuildGivesTheSamePagesGroupsControlsValuesAndParents) {
    auto original = ParseFixture(GetParam());
    // Values are changed before saving so that a restore which silently kept the defaults would
    // fail the comparison.
    ChangeValues(*original);
    const std::string before = Describe(*original);
    auto settings = SaveThroughBytes(*original);
    auto rebuilt = Rebuild(*settings, Fixture(GetParam()));
    EXPECT_TRUE(rebuilt->IsParsed());
    EXPECT_TRUE(rebuilt->IsValidPPD());
    EXPECT_EQ(Describe(*rebuilt), before);
    // The original is untouched by its save.
    EXPECT_EQ(Describe(*original), before);
}

TEST_P(SaveRestoreTest, RebuiltModelKeepsItsConstraints) {
    auto original = ParseFixture(GetParam());
    auto settings = SaveThroughBytes(*original);
    auto rebuilt = Rebuild(*settings, Fixture(GetParam()));
    // The original and rebuilt controls are paired by position in AllControls, so both lists must
    // have the same length and order.
    const std::vector<PPDXControl*> controls = AllControls(*original);
    ASSERT_EQ(controls.size(), AllControls(*rebuilt).size());
    for (size_t n = 0; n < controls.size(); ++n) {
        PPDXControl* a = controls[n];
        PPDXControl* b = AllControls(*rebuilt)[n];
        auto* popup = dynamic_cast<PPDXPopupControl*>(a);
        const int32_t last = popup != nullptr ? static_cast<int32_t>(popup->ItemCount()) + 1 : 1;
        for (int32_t value = 0; value <= last; ++value)
            for (bool requiresList : {false, true})
                EXPECT_EQ(Query(*rebuilt, b, value, requiresList),
                          Query(*original, a, value, requiresList))
                    << KeywordOf(a) << " value " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SaveRestoreTest,
                         ::testing::Values("rolldown.ppd", "sample.ppd", "forms.ppd",
                                           "constraints.ppd", "pushback.ppd", "unclosed.ppd"));

// A store with no marker item leaves the model unparsed, invalid and without controls.
TEST(SaveRestoreEdgeTest, StoreWithoutMarkerRestoresNothing) {
    Settings empty;
    auto fromEmpty = Rebuild(empty, Fixture("sample.ppd"));
    EXPECT_FALSE(fromEmpty->IsParsed());
    EXPECT_FALSE(fromEmpty->IsValidPPD());
    EXPECT_TRUE(AllControls(*fromEmpty).empty());

    // A marker of the wrong size is no marker.
    auto ppd = ParseFixture("sample.ppd");
    Settings settings;
    ASSERT_TRUE(ppd->Save(settings));
    SInt16 shortMarker = 1024;
    // Replacing the marker with a 2-byte value makes the otherwise complete store unusable.
    ASSERT_EQ(settings.Add(PPDX::kRootTag, PPDX::kMarkerId, &shortMarker, sizeof shortMarker),
              noErr);
    auto wrongMarker = Rebuild(settings, Fixture("sample.ppd"));
    EXPECT_FALSE(wrongMarker->IsValidPPD());
    EXPECT_TRUE(AllControls(*wrongMarker).empty());
}

// The saved constraint entries are read only in the form this code writes; anything else gives
// no constraints rather than wrong ones.
TEST(SaveRestoreEdgeTest, DamagedConstraintEntriesGiveNoConstraintsNotWrongOnes) {
    auto original = ParseFixture("constraints.ppd");
    const std::string expected = AllConstraints(*original, false);
    const std::string requiresLines = AllConstraints(*original, true);
    ASSERT_FALSE(expected.empty());
    Settings saved;
    ASSERT_TRUE(original->Save(saved));
    SInt32 size = 0;
    // The two-call Get asks for the size with a null buffer first, then reads that many bytes.
    ASSERT_EQ(saved.Get(VYRPPD::kConstraintTag, VYRPPD::kConstraintEntriesId, nullptr, size, false),
              noErr);
    std::string entries(static_cast<size_t>(size), '\0');
    ASSERT_EQ(saved.Get(VYRPPD::kConstraintTag, VYRPPD::kConstraintEntriesId, entries.data(), size,
                        false),
              noErr);
    ASSERT_GE(entries.size(), 4u + 5u);
    const std::string mark = entries.substr(0, 4);
    const std::string runs = entries.substr(4);
    // The fourth byte of the mark is an ASCII digit that gives the byte width of every number in
    // the entries.
    const size_t width = static_cast<size_t>(mark[3] - '0');
    // Writes value in width bytes, most significant first.
    auto number = [width](uint32_t value) {
        std::string bytes;
        for (size_t n = width; n > 0; --n)
            bytes += static_cast<char>((value >> (8 * (n - 1))) & 0xFF);
        return bytes;
    };
    // With width 4, 1u << 32 would be undefined, so the all-ones value is written directly.
    const uint32_t none = width == 4 ? 0xFFFFFFFF : (1u << (8 * width)) - 1;
    struct Case {
        const char* name;
        std::string bytes;
        bool kept;
    } cases[] = {
        {"as saved", entries, true},
        {"runs and pairs naming no saved string are skipped",
         mark + number(none) + number(0) + number(1) + number(0) + number(0) + number(0) +
             number(0) + number(1) + number(none) + number(0) + runs,
         true},
        {"decimal text of earlier stores", "0 1 2 3\n1 0 2 0\n", false},
        {"mark only", mark, false},
        {"last run cut short", entries.substr(0, entries.size() - 1), false},
        {"a run of no pairs", mark + number(0) + number(0) + number(0) + runs, false},
        {"unknown number width", "VYQ3" + runs, false},
        {"no mark", runs, false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a copy of the intact store and puts its own bytes under the
        // constraint tag and id.
        Settings settings(saved);
        ASSERT_EQ(settings.Add(VYRPPD::kConstraintTag, VYRPPD::kConstraintEntriesId, c.bytes.data(),
                               static_cast<SInt32>(c.bytes.size())),
                  noErr);
        auto rebuilt = Rebuild(settings, Fixture("constraints.ppd"));
        ASSERT_TRUE(rebuilt->IsParsed());
        // Entries the reader accepts must reproduce every original answer; any other form must
        // yield no constraint answers at all.
        EXPECT_EQ(AllConstraints(*rebuilt, false), c.kept ? expected : "");
        // The requires answers do not depend on these entries, so damaging them leaves the
        // requires answers unchanged.
        EXPECT_EQ(AllConstraints(*rebuilt, true), requiresLines); // a forest of its own
    }
}

TEST(SaveRestoreEdgeTest, SavedStateOfAnotherPrintersPPDIsNotRestoredOverIt) {
    auto sample = ParseFixture("sample.ppd");
    auto settings = SaveThroughBytes(*sample);
    // The current printer's PPD is another file: the saved state is not its own.
    auto other = Rebuild(*settings, Fixture("rolldown.ppd"));
    EXPECT_FALSE(other->IsValidPPD());
    EXPECT_TRUE(AllControls(*other).empty());
    // The same file restores.
    auto same = Rebuild(*settings, Fixture("sample.ppd"));
    EXPECT_TRUE(same->IsValidPPD());
    // A file the plug-in does not serve is refused by its *PCFileName.
    CFArrayRef names = Names({"VKOTHER.PPD"});
    auto refused = Rebuild(*settings, Fixture("sample.ppd"), names);
    CFRelease(names);
    EXPECT_FALSE(refused->IsValidPrinterName());
    EXPECT_TRUE(AllControls(*refused).empty());
}

TEST(SaveRestoreEdgeTest, MovedPPDIsFoundAgainThroughTheURL) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    fs::create_directory(dir.PathOf("old"));
    fs::create_directory(dir.PathOf("new"));
    const std::string oldPath = dir.PathOf("old/printer.ppd");
    fs::copy_file(Fixture("sample.ppd"), oldPath);
    auto ppd = ParseFile(oldPath);
    const std::string before = Describe(*ppd);
    auto settings = SaveThroughBytes(*ppd);

    const std::string newPath = dir.PathOf("new/renamed.ppd");
    fs::rename(oldPath, newPath);
    // The rebuild is given only the new path, yet it restores the same description after the file
    // moved and was renamed.
    auto moved = Rebuild(*settings, newPath);
    EXPECT_TRUE(moved->IsValidPPD());
    EXPECT_EQ(Describe(*moved), before);

    // The saved file is gone and the URL names a PPD of another *PCFileName.
    const std::string otherPath = dir.PathOf("new/other.ppd");
    fs::copy_file(Fixture("rolldown.ppd"), otherPath);
    fs::remove(newPath);
    // With the saved file gone, a PPD of another *PCFileName at the given URL is not taken for it.
    auto other = Rebuild(*settings, otherPath);
    EXPECT_FALSE(other->IsValidPPD());
}

TEST(SaveRestoreEdgeTest, DisplayOptionsAreKeptAcrossSaveRebuildAndDelete) {
    // The display options are shared by every model, so the test saves them first and puts them
    // back at the end.
    const _DISPLAY_OPTIONS_ saved = VYRPPD::Options();
    VYRPPD::Options(kDisplayIncludeOrphans);
    {
        auto ppd = ParseFixture("forms.ppd");
        Settings settings;
        ASSERT_TRUE(ppd->Save(settings));
        EXPECT_EQ(VYRPPD::Options(), kDisplayIncludeOrphans);
        auto rebuilt = Rebuild(settings, Fixture("forms.ppd"));
        EXPECT_EQ(VYRPPD::Options(), kDisplayIncludeOrphans);
        // The hidden page and roll-down were saved although these options hide them.
        EXPECT_NE(rebuilt->GetProperties()->Find("PGH", true), nullptr);
        EXPECT_NE(GroupNamed(*rebuilt, "RDH"), nullptr);
    }
    EXPECT_EQ(VYRPPD::Options(), kDisplayIncludeOrphans);
    VYRPPD::Options(saved);
}

TEST(SaveRestoreEdgeTest, RestoreReappliesValuesOnlyToAModelOfTheSamePPD) {
    auto changed = ParseFixture("sample.ppd");
    ChangeValues(*changed);
    Settings settings;
    ASSERT_TRUE(changed->Save(settings));

    auto fresh = ParseFixture("sample.ppd");
    // Restore into a freshly parsed model of the same PPD applies the saved values and reproduces
    // the changed description.
    EXPECT_TRUE(fresh->Restore(settings));
    EXPECT_EQ(Describe(*fresh), Describe(*changed));

    // Values go by position: a store of another PPD is refused and changes nothing.
    auto other = ParseFixture("forms.ppd");
    const std::string before = Describe(*other);
    // Values are matched by position, so a store from another PPD is refused and the model's
    // description is unchanged.
    EXPECT_FALSE(other->Restore(settings));
    EXPECT_EQ(Describe(*other), before);
    Settings empty;
    EXPECT_FALSE(other->Restore(empty));
}

} // namespace
