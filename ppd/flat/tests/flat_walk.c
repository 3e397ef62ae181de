/* Walks a PPD through the flat interface, from C: property pages and their roll-downs, the
 * groups, every control (popup items included, the walk checked control by control against the
 * sample's) and the errors; then sets a popup and a range and prints their PostScript. Exits
 * non-zero when the model is not what the sample PPD holds. */
#include <PPDXFlat.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Opens the PPD named on the command line, prints its errors, its property pages with their
   scroll-pane groups, its top-level groups and every control, then sets the *KWMediaType popup and
   the *KWImageFrontX range and prints their blocks. Each expectation goes through check, which
   writes a FAIL line to stderr and adds to failures rather than stopping, so one run reports every
   mismatch. main turns a non-zero count into exit status 1. The control walk is compared entry by
   entry with kSampleWalk, so that table must list controls in the order GetFirst and GetNext
   return them. */
static int failures = 0;

static void check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

/* Stands "(none)" in for a null string so printf and strcmp never get a null pointer; a control
   without a keyword is therefore compared as "(none)" and fails its match. */
static const char* text(const char* s) {
    return s != NULL ? s : "(none)";
}

static const char* kindName(CNTL_TYPE type) {
    /* The array is indexed by the CNTL_TYPE value, so its order must follow the enum's values from
       0 up to kPPDXSpecialOption. */
    static const char* const names[] = {"none",    "job note", "range",
                                        "boolean", "popup",    "special option"};
    /* Any value outside 0..kPPDXSpecialOption maps to "?" and is never used as an index. */
    return type >= 0 && type <= kPPDXSpecialOption ? names[type] : "?";
}

/* Prints a control's feature block through the two-call contract. */
static void printPostScript(const char* label, int32_t size, unsigned char* block) {
    /* The precision in %.*s prints exactly size bytes, so the output does not rely on a
       terminating NUL. */
    printf("%s (%d bytes):\n%.*s", label, (int)size, (int)size, (const char*)block);
}

static void walkItems(PPDXPopupControl* popup) {
    PopupItemInfo info;
    /* FirstItem and NextItem refill the same info and return false once no item is left. */
    for (bool more = FirstItem(popup, &info); more; more = NextItem(popup, &info))
        printf("      item %s%s\n", text(info.keyword), info.localName != NULL ? " (named)" : "");
}

/* What the control list's First and Next visit in the sample PPD (the default display options),
 * in order, with their kinds. */
static const struct {
    const char* keyword;
    CNTL_TYPE type;
} kSampleWalk[] = {
    {"*KWFinisher", kPPDXPopup},      {"*KWPunchUnit", kPPDXBoolean},
    {"*KWMediaType", kPPDXPopup},     {"*InputSlot", kPPDXPopup},
    {"*PageSize", kPPDXPopup},        {"*KWColorMode", kPPDXPopup},
    {"*KWImageSmooth", kPPDXPopup},   {"*KWRGBOverride", kPPDXPopup},
    {"*KWColorRendDict", kPPDXPopup}, {"*KWSimulation", kPPDXPopup},
    {"*KWOutProfile", kPPDXPopup},    {"*KWRGBSep", kPPDXPopup},
    {"*KWSimSpeed", kPPDXPopup},      {"*KWSpotColors", kPPDXPopup},
    {"*KWPureBlack", kPPDXPopup},     {"*KWBlkOvpCtrl", kPPDXPopup},
    {"*KWRGBOtherGamma", kPPDXPopup}, {"*KWRGBOtherWtPt", kPPDXPopup},
    {"*KWHTScreen", kPPDXPopup},      {"*KWImageFlag", kPPDXBoolean},
    {"*KWImageUnit", kPPDXPopup},     {"*KWImageAlign", kPPDXBoolean},
    {"*KWImageFrontX", kPPDXRange},   {"*KWImageFrontY", kPPDXRange},
    {"*KWImageBackX", kPPDXRange},    {"*KWImageBackY", kPPDXRange},
    {"*KWDuplex", kPPDXPopup},        {"*KWCollate", kPPDXBoolean},
    {"*KWMMCover", kPPDXPopup},       {"*KWAccount", kPPDXJobNote},
    {"*Notes1", kPPDXJobNote},        {"*Notes2", kPPDXJobNote},
    {"*Instruc", kPPDXJobNote},
};
/* walkControls requires the walk to visit exactly this many controls. */
static const size_t kSampleWalkLength = sizeof kSampleWalk / sizeof kSampleWalk[0];

/* Checks the n-th control of the GetFirst/GetNext walk against the sample's walk. */
static void checkWalked(size_t n, const char* keyword, CNTL_TYPE type) {
    /* snprintf cuts a longer message at 159 characters plus the NUL. */
    char what[160];
    /* Past the end of the table no control is expected, so every extra control fails and its
       message shows "(none)". */
    const bool expected = n < kSampleWalkLength;
    /* n counts from 0; the message counts from 1. */
    snprintf(what, sizeof what, "control %u of the walk is %s, a %s (got %s, a %s)",
             (unsigned)n + 1, expected ? kSampleWalk[n].keyword : "(none)",
             expected ? kindName(kSampleWalk[n].type) : "?", keyword, kindName(type));
    check(expected && strcmp(keyword, kSampleWalk[n].keyword) == 0 && type == kSampleWalk[n].type,
          what);
}

static void walkControls(PPDXControls* list) {
    /* GetFirst and GetNext store the returned control's kind here. */
    CNTL_TYPE type = kPPDXNoControl;
    size_t n = 0;
    /* ++n sits in the increment step, so it counts only controls actually returned; after the loop
       it is the number visited. */
    for (PPDXControl* c = GetFirst(list, &type); c != NULL; c = GetNext(list, &type), ++n) {
        PPDXElement* e = (PPDXElement*)c;
        printf("%s %s \"%s\"%s\n", kindName(type), text(Keyword(e)), text(UserName(e)),
               IsVisible(e) ? "" : " hidden");
        checkWalked(n, text(Keyword(e)), type);
        /* Only popups carry items; the cast follows the kind reported by the walk. */
        if (type == kPPDXPopup)
            walkItems((PPDXPopupControl*)c);
    }
    /* Both counts must agree: the table length and the list's own count. */
    check(n == kSampleWalkLength, "the walk visits every control of the sample");
    check(n == GetControlCount(list), "the walk visits as many controls as the list counts");
}

static void walkGroups(PPDXGroups* groups, const char* indent) {
    for (PPDXGroup* g = FirstGroup(groups); g != NULL; g = NextGroup(groups)) {
        PPDXElement* e = (PPDXElement*)g;
        printf("%sgroup %s \"%s\"%s\n", indent, text(Keyword(e)), text(UserName(e)),
               IsRollDown(e)     ? " (roll-down)"
               : IsScrollPane(e) ? " (scroll pane)"
                                 : "");
        /* Only a roll-down has a control list, so the cast to PPDXRollDown follows this test. */
        if (IsRollDown(e))
            printf("%s  %u controls\n", indent,
                   GetControlCount(GetRollDownControlList((PPDXRollDown*)g)));
    }
}

static void walkPages(PPDXProperties* pages) {
    printf("%u property pages\n", PropertyCount(pages));
    for (PPDXProperty* p = FirstProperty(pages); p != NULL; p = NextProperty(pages)) {
        PPDXElement* e = (PPDXElement*)p;
        check(IsPropertyPage(e), "a property page is a property page");
        printf("page %s \"%s\" print-dialog %d\n", text(Keyword(e)), text(UserName(e)),
               ShowPropInPrintProp(p));
        /* A page without a scroll pane prints no groups. */
        PPDXScrollPane* pane = GetPropertyScrollDown(p);
        if (pane != NULL)
            walkGroups(GetScrollPaneRollDowns(pane), "  ");
    }
}

static int walkErrors(PPDXErrors* errors) {
    int fatal = 0;
    printf("%u errors\n", ErrorCount(errors));
    for (PPDXErrorObj* e = FirstError(errors); e != NULL; e = NextError(errors)) {
        printf("error %s: %s%s\n", text(GetErrorKeyword(e)), text(GetErrorDescription(e)),
               IsErrorFatal(e) ? " (fatal)" : "");
        /* IsErrorFatal's result adds 0 or 1, so fatal ends as the number of fatal errors. */
        fatal += IsErrorFatal(e);
    }
    return fatal;
}

static void setAndPrintPopup(PPDXControls* controls) {
    const bool exact = true;
    /* exact is passed by address as the lookup's matching flag. */
    PPDXPopupControl* media = GetFindPopup(controls, "*KWMediaType", &exact);
    check(media != NULL, "the *KWMediaType popup is found");
    check(PopupItemCount(media) == 4, "the *KWMediaType popup has four items");
    /* The check below expects index 2 to pick the Heavy item. */
    SetPopupValue(media, 2);
    check(IsKeywordSelected(media, "Heavy"), "item 2 is Heavy");
    check(strcmp(text(GetKeywordLocalName(media, "Heavy")), "Heavy Paper") == 0,
          "Heavy's display name");
    /* A null buffer with size 0 asks only for the block's length; the second call fills a buffer
       of that length and must return the same count. */
    int32_t size = PopupPostScript(media, NULL, 0);
    /* One extra zeroed byte keeps the block NUL-terminated, so strstr below stops at its end. */
    unsigned char* block = calloc((size_t)size + 1, 1);
    /* block != NULL is tested first, so a failed allocation never reaches the second call. */
    check(block != NULL && PopupPostScript(media, block, size) == size, "two-call contract");
    printPostScript("popup *KWMediaType = Heavy", size, block);
    check(strstr((const char*)block, "%%BeginFeature: *KWMediaType Heavy\n"
                                     "<</MediaType (Heavy)>>setpagedevice") != NULL,
          "the popup's block carries the chosen item's code");
    free(block);
}

static void setAndPrintRange(PPDXControls* controls) {
    const bool exact = true;
    PPDXRangeControl* range = GetFindRangeControl(controls, "*KWImageFrontX", &exact);
    check(range != NULL, "the *KWImageFrontX range is found");
    const int32_t value = 250;
    /* SetRangeValue takes the value by address. */
    SetRangeValue(range, &value);
    check(GetRangeValue(range) == 250, "the range takes 250");
    int32_t size = RangePostScript(range, NULL, 0);
    unsigned char* block = calloc((size_t)size + 1, 1);
    check(block != NULL && RangePostScript(range, block, size) == size, "two-call contract");
    printPostScript("range *KWImageFrontX = 250", size, block);
    check(strstr((const char*)block, "userdict /VKFrontX 250 put") != NULL,
          "the range's code carries its value");
    free(block);
}

int main(int argc, char** argv) {
    /* Status 2 keeps a usage error apart from failed checks, which give 1. */
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.ppd\n", argv[0]);
        return 2;
    }
    VYRPPD* model = VYRPPDOpenFile(argv[1]);
    check(model != NULL, "the model opens");
    /* All errors are printed; only fatal ones fail the check. */
    check(walkErrors(VYRPPDGetErrors(model)) == 0, "no fatal errors");
    walkPages(VYRPPDGetProperties(model));
    walkGroups(VYRPPDGetGroups(model), "");
    PPDXControls* controls = VYRPPDGetControls(model);
    printf("%u controls (%u popups, %u booleans, %u ranges, %u job notes)\n",
           GetControlCount(controls), GetPopupCount(controls), GetBooleanCount(controls),
           GetRangeCount(controls), GetJobnoteCount(controls));
    walkControls(controls);
    setAndPrintPopup(controls);
    setAndPrintRange(controls);
    check(GetPageSizeShortcut(VYRPPDGetShortcuts(model)) != NULL, "a page-size shortcut");
    VYRPPDFree(model);
    /* Exit status is 0 only when no check failed. */
    return failures == 0 ? 0 : 1;
}
