// Walks a parsed or rebuilt PPD model the way the panels use it: every page, group and control,
// each control's PostScript by the two-call contract at every value, its value string, its
// constraint and requires lists, and a save of the whole model. Traps when a control writes a
// different number of bytes than it announced or writes into a buffer that is too small.
#pragma once

#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/cf/CoreFoundation.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXErrorObj.h"
#include "ppd/PPDXErrors.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXProperties.h"
#include "ppd/PPDXProperty.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/Settings.h"
#include "ppd/VYRPPD.h"
#include "ppd/tests/MemoryDataStream.h"

namespace fuzzwalk {

using fuzzsupport::Check;

// The two-call contract: a call with no buffer announces the size; then a buffer of that size must
// receive exactly that many bytes; then a buffer one byte short must be refused untouched.
inline void AskPostScript(PPDXControl& control) {
    const SInt32 size = control.PostScript(nullptr, 0);
    Check(size >= 0);
    // One extra 0xA5 sentinel byte follows the announced size; with size 10 the buffer holds 11
    // bytes and byte 10 must stay 0xA5.
    std::vector<unsigned char> buffer(static_cast<size_t>(size) + 1, 0xA5);
    Check(control.PostScript(buffer.data(), size) == size);
    Check(buffer[static_cast<size_t>(size)] == 0xA5); // nothing past the announced size
    if (size > 0) {
        // The vector holds the full size while only size-1 is offered, so a write that ignores the
        // limit stays inside the vector and shows up as a changed byte.
        std::vector<unsigned char> small(static_cast<size_t>(size), 0xA5);
        Check(control.PostScript(small.data(), size - 1) == kPPDXBufferTooSmall);
        for (unsigned char byte : small)
            Check(byte == 0xA5);
    }
}

inline void AskConstraints(VYRPPD& ppd, PPDXControl& control, int32_t value) {
    SharedConstraintRec* records = nullptr;
    const int32_t count = ppd.GetConstraintList(&control, value, &records);
    // A count of zero must come with no records, and a nonzero count with records.
    Check(count >= 0 && (count == 0) == (records == nullptr));
    for (int32_t n = 0; n < count; ++n)
        (void)records[n].control, (void)records[n].option;
    VYRPPD::ReleaseConstraintList(records);
    // The same pointer is reused for the requires list after the constraint list is released.
    const int32_t required = ppd.GetRequiresList(&control, value, &records);
    Check(required >= 0 && (required == 0) == (records == nullptr));
    VYRPPD::ReleaseRequiresList(records);
}

// Writes the control's own value string back into it, a round trip, and then releases the string.
inline void AskValueString(PPDXControl& control) {
    CFStringRef value = control.GetCurrentControlValueString();
    if (value != nullptr) {
        control.SetCurrentControlWithCFString(value);
        CFRelease(value);
    }
}

inline void WalkControl(VYRPPD& ppd, PPDXControl& control) {
    (void)control.UserName();
    for (const char* flag = control.FirstControlFlag(); flag != nullptr;
         flag = control.NextControlFlag())
        (void)flag;
    if (auto* popup = dynamic_cast<PPDXPopupControl*>(&control)) {
        const int32_t count = static_cast<int32_t>(popup->ItemCount());
        // Values run from 0 to two past the item count, capped at 64; three items give values 0
        // through 4.
        for (int32_t value = 0; value <= count + 1 && value <= 64; ++value) {
            popup->SetValue(value);
            AskPostScript(control);
            AskConstraints(ppd, control, value);
        }
        for (_PopupItem* item = popup->FirstItem(); item != nullptr; item = popup->NextItem())
            (void)item->displayName();
    } else if (auto* boolean = dynamic_cast<PPDXBooleanControl*>(&control)) {
        for (bool state : {false, true}) {
            boolean->SetValue(state);
            AskPostScript(control);
            AskConstraints(ppd, control, state ? 1 : 0);
        }
    } else if (auto* range = dynamic_cast<PPDXRangeControl*>(&control)) {
        // A range is set to its minimum, maximum and default, but its constraints are asked only
        // once, at value 0.
        for (SInt32 value : {range->MinVal(), range->MaxVal(), range->DefaultValue()}) {
            range->SetValue(value);
            AskPostScript(control);
        }
        AskConstraints(ppd, control, 0);
    } else if (auto* note = dynamic_cast<PPDXJobNote*>(&control)) {
        note->SetNotes("fuzz (note) text");
        AskPostScript(control);
        AskConstraints(ppd, control, 0);
    } else {
        AskPostScript(control);
    }
    AskValueString(control);
    // After the values tried above, the default state is written out and checked as well.
    control.ResetToDefaultValue();
    AskPostScript(control);
}

inline void WalkModel(VYRPPD& ppd) {
    // Held for the whole walk, including the save at the end.
    ScopedDisplayOptions all(kDisplayAll);
    (void)ppd.IsValidPPD();
    if (PPDXErrors* errors = ppd.GetErrors())
        for (PPDXErrorObj* e = errors->First(); e != nullptr; e = errors->Next())
            (void)e->Code(), (void)e->Description(), (void)e->Keyword();
    if (PPDXProperties* pages = ppd.GetProperties())
        for (PPDXProperty* page = pages->First(); page != nullptr; page = pages->Next())
            (void)page->UserName(), (void)page->GetScrollDown();
    if (PPDXGroups* groups = ppd.GetGroups())
        for (PPDXGroup* group = groups->First(); group != nullptr; group = groups->Next())
            (void)group->UserName(), (void)group->GetParent();
    if (PPDXControls* controls = ppd.GetControls()) {
        // The controls are collected first, so values are set only after the First/Next iteration
        // has finished.
        std::vector<PPDXControl*> list;
        CNTL_TYPE type = kPPDXNoControl;
        for (PPDXControl* c = controls->First(type); c != nullptr; c = controls->Next(type))
            list.push_back(c);
        for (PPDXControl* c : list)
            WalkControl(ppd, *c);
    }
    Settings settings;
    // The settings go to a memory stream only when the model saved into them; that save's result
    // is not checked.
    if (ppd.Save(settings)) {
        MemoryDataStream out;
        (void)settings.Save(&out);
    }
}

} // namespace fuzzwalk
