/*
 * Tests PPDXFloatRangeControl, the range control with a real value: clamping and snapping in
 * SetValue, the truncated whole number its PostScript carries, text conversion that ignores the
 * locale, and its round trip through Settings and PPDXControls. The constructor only takes whole
 * numbers, so MakeFloatRange builds a control from integers. WithIncrement then saves that
 * control, swaps its increment item and rebuilds it from the saved settings.
 */
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>

#include "platform/tests/DecimalCommaLocale.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXFloatRangeControl.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PointerList.h"
#include "ppd/Settings.h"
#include "ppd/VYRPPD.h"
#include "ppd/tests/ModelTestSupport.h"

namespace {

using modeltest::Block;
using modeltest::CFText;
using modeltest::PostScriptOf;

// The code block holds the placeholder <*KWGamma>, which the expected outputs below show replaced
// by the value.
const std::string kCode = "<*KWGamma> VYRgamma\n";

// Builds a visible control with an empty flag list, keyword *KWGamma and kCode as its code block.
std::unique_ptr<PPDXFloatRangeControl> MakeFloatRange(SInt32 minimum, SInt32 maximum,
                                                      SInt32 increment, SInt32 defaultValue) {
    PointerList flags;
    const bool visible = true;
    return std::make_unique<PPDXFloatRangeControl>("*KWGamma", CFSTR("Gamma"), flags, Block(kCode),
                                                   SInt32(kCode.size()), minimum, maximum,
                                                   increment, defaultValue, visible);
}

// The constructor takes whole numbers; a fractional increment reaches a control only through
// the store, as a restored control carries it.
std::unique_ptr<PPDXFloatRangeControl> WithIncrement(PPDXFloatRangeControl& control,
                                                     float increment) {
    Settings settings;
    // The control is saved to slot 5001, and its RCIn increment item is taken out there so a new
    // one can replace it.
    EXPECT_EQ(control.Save(settings, 5001), noErr);
    EXPECT_EQ(settings.Remove(PPDXTag("RCIn"), 5001), noErr);
    // The float's bit pattern is stored in the Int32 item, so a fractional increment survives
    // instead of being cut to a whole number.
    EXPECT_EQ(PPDXElement::AddInt32Item(settings, PPDXTag("RCIn"), 5001,
                                        std::bit_cast<SInt32>(increment)),
              noErr);
    // The new control is read back from slot 5001 and so carries the fractional increment.
    return std::make_unique<PPDXFloatRangeControl>(settings, 5001);
}

TEST(FloatRangeControl, SetValueClampsAndSnapsToTheIncrement) {
    auto base = MakeFloatRange(0, 10, 1, 0);
    auto range = WithIncrement(*base, 0.5f);
    ASSERT_EQ(range->Increment(), 0.5f);
    struct {
        float input, expected;
    } cases[] = {
        {11.0f, 10.0f}, {-1.0f, 0.0f}, {2.5f, 2.5f}, {2.7f, 2.7f}, // 5.4 steps: kept as given
        {3.002f, 3.0f},                                            // 6.004 steps: snapped
    };
    // 11 is clamped to the maximum 10 and -1 to the minimum 0. 3.002 is 6.004 increments of 0.5,
    // close enough to step 6 that it becomes 3.0.
    for (const auto& c : cases) {
        range->SetValue(c.input);
        EXPECT_FLOAT_EQ(range->GetValue(), c.expected) << c.input;
    }
}

TEST(FloatRangeControl, PostScriptCarriesTheValueTruncated) {
    auto base = MakeFloatRange(0, 10, 1, 0);
    auto range = WithIncrement(*base, 0.5f);
    range->SetValue(2.5f);
    // 2.5 appears as 2 in both the BeginFeature line and the substituted code, and 9.5 appears as
    // 9. The fraction is dropped, not rounded.
    EXPECT_EQ(PostScriptOf(*range), "%%BeginFeature: *KWGamma 2\n2 VYRgamma\n%%EndFeature\n");
    range->SetValue(9.5f);
    EXPECT_EQ(PostScriptOf(*range), "%%BeginFeature: *KWGamma 9\n9 VYRgamma\n%%EndFeature\n");
}

TEST(FloatRangeControl, IncrementZeroOnlyClamps) {
    // An increment of 0 turns off snapping: 3.3 is kept as given, while -7 is still clamped to the
    // minimum -5.
    auto range = MakeFloatRange(-5, 5, 0, 1);
    EXPECT_EQ(range->GetValue(), 1.0f);
    range->SetValue(3.3f);
    EXPECT_FLOAT_EQ(range->GetValue(), 3.3f);
    range->SetValue(-7.0f);
    EXPECT_EQ(range->GetValue(), -5.0f);
    // Reset goes back to the default of 1 given at construction.
    range->ResetToDefaultValue();
    EXPECT_EQ(range->GetValue(), 1.0f);
}

TEST(FloatRangeControl, ValueTextIsLocaleIndependent) {
    auto base = MakeFloatRange(0, 10, 1, 0);
    auto range = WithIncrement(*base, 0.5f);
    range->SetValue(2.5f);
    {
        DecimalCommaLocale comma;
        // The test stops if no decimal-comma locale can be set, since the checks below need one.
        ASSERT_TRUE(comma.Active()) << DecimalCommaLocale::kMissing;
        // Even under a comma locale the value is written with a point and six decimals, and "7.25"
        // with a point is parsed correctly.
        EXPECT_EQ(CFText(range->GetCurrentControlValueString()).Text(), "2.500000");
        range->SetCurrentControlWithCFString(CFText("7.25"));
        EXPECT_FLOAT_EQ(range->GetValue(), 7.25f);
    }
    // Text that is not a number, and "nan", both leave the value at 0.0, which here is also the
    // minimum.
    range->SetCurrentControlWithCFString(CFText("no number"));
    EXPECT_EQ(range->GetValue(), 0.0f);
    range->SetCurrentControlWithCFString(CFText("nan"));
    EXPECT_EQ(range->GetValue(), 0.0f);
}

TEST(FloatRangeControl, RestoresThroughTheControlListAsARealValuedRange) {
    PointerList flags;
    // An integer range at the head of the list checks that each saved control comes back as its
    // own class.
    auto* integer =
        new PPDXRangeControl("*KWShiftX", CFSTR("Shift"), flags, nullptr, 0, 0, 100, 1, 5, true);
    auto base = MakeFloatRange(0, 10, 1, 0);
    PPDXFloatRangeControl* real = WithIncrement(*base, 0.5f).release();
    real->SetValue(2.5f);
    PPDXControls controls;
    controls.Add(integer);
    controls.Add(real);
    Settings store;
    ASSERT_EQ(controls.Save(store), noErr);

    PPDXControls restored(store);
    ScopedDisplayOptions all;
    CNTL_TYPE type = kPPDXNoControl;
    auto* first = restored.Find("*KWShiftX", type, true);
    auto* second = restored.Find("*KWGamma", type, true);
    // Find reports the real-valued control with the same type as an integer range, kPPDXRange;
    // only the dynamic casts below tell the two apart.
    EXPECT_EQ(type, kPPDXRange);
    ASSERT_NE(dynamic_cast<PPDXRangeControl*>(first), nullptr);
    auto* restoredReal = dynamic_cast<PPDXFloatRangeControl*>(second);
    ASSERT_NE(restoredReal, nullptr);
    EXPECT_EQ(restoredReal->GetValue(), 2.5f);
    EXPECT_EQ(restoredReal->Increment(), 0.5f);
    EXPECT_EQ(restoredReal->MaxVal(), 10.0f);
    EXPECT_FALSE(PPDXElement::HasItem(store, PPDXTag("RngC"), 5002));

    // Restore reapplies the saved value to the existing control.
    real->SetValue(7.0f);
    EXPECT_EQ(controls.Restore(store), noErr);
    // Restore on the live list puts the saved 2.5 back over the 7.0 just set.
    EXPECT_EQ(real->GetValue(), 2.5f);
    // Neither list deletes its controls, so the test deletes the restored ones and the originals
    // itself.
    delete first;
    delete second;
    delete integer;
    delete real;
}

// A restored real-valued range is one of the list's ranges: counted, though no integer range.
TEST(FloatRangeControl, ARestoredRealValuedRangeIsCounted) {
    auto base = MakeFloatRange(0, 10, 1, 0);
    Settings store;
    // Tag 5000 at slot 5002 holds the control count, here 1, and the control itself is saved to
    // slot 5001.
    ASSERT_EQ(PPDXElement::AddInt32Item(store, 5000, 5002, 1), noErr);
    ASSERT_EQ(base->Save(store, 5001), noErr);

    PPDXControls restored(store);
    ScopedDisplayOptions all;
    EXPECT_EQ(restored.RangeCount(), 1u);
    EXPECT_EQ(restored.ControlCount(), 1u);
    EXPECT_FALSE(restored.NoRangeControls());
    EXPECT_FALSE(restored.Empty());
    EXPECT_EQ(restored.FirstRangeControl(), nullptr);
    CNTL_TYPE type = kPPDXNoControl;
    PPDXControl* control = restored.First(type);
    EXPECT_EQ(type, kPPDXRange);
    // First hands back the restored control, which the test owns and deletes.
    delete control;
}

} // namespace
