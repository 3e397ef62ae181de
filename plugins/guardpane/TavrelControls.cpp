// The tables of the panel's controls.
#include "TavrelControls.h"

namespace {

using D = TavrelOptionsData;

// One entry per tab, in the order TavrelPanes hands out; tabPaneID runs from 129 to 135, and each
// pane's controls carry its signature. FindTavrelPane scans this table, so a selector without an
// entry gets null.
constexpr TavrelPane kPanes[] = {
    {129, kFileSig, kTavrelFilePane},
    {130, kPageSig, kTavrelPagePane},
    {131, kOutputSig, kTavrelOutputPane},
    {132, kQualitySig, kTavrelQualityPane},
    {133, kExtrasSig, kTavrelExtrasPane},
    {134, kInfoSig, kTavrelInfoPane},
    {135, kAccessoriesSig, kTavrelAccessoriesPane},
};

// Each entry names a control by pane signature and number, together with the record's SInt16 that
// it shows, as a pointer to member. One loop can then move every value with data.*entry.field. No
// number repeats within a signature, so a signature and number pair matches at most one entry.
constexpr TavrelControlField kFields[] = {
    {kExtrasSig, 10, &D::separations},    {kExtrasSig, 29, &D::printOwnColor},
    {kExtrasSig, 11, &D::progressives},   {kExtrasSig, 28, &D::colorPostflight},
    {kExtrasSig, 16, &D::outputSlug},     {kExtrasSig, 12, &D::saveAs},
    {kExtrasSig, 13, &D::tiffDPI},        {kExtrasSig, 22, &D::autoBlack},
    {kExtrasSig, 23, &D::mirror},         {kExtrasSig, 14, &D::invert},
    {kPageSig, 10, &D::duplex},           {kPageSig, 14, &D::faceDown},
    {kPageSig, 15, &D::collate},          {kPageSig, 16, &D::outputOrder},
    {kPageSig, 17, &D::userRotate180},    {kPageSig, 18, &D::impositionTray},
    {kPageSig, 19, &D::imposition},       {kPageSig, 20, &D::sectionSize},
    {kPageSig, 21, &D::impPageSize},      {kPageSig, 22, &D::impCropMarks},
    {kPageSig, 23, &D::impOrientation},   {kPageSig, 25, &D::stepRepeatRows},
    {kPageSig, 24, &D::stepRepeatCols},   {kPageSig, 29, &D::impScaleToFit},
    {kPageSig, 32, &D::mediaType},        {kPageSig, 35, &D::mediaQuality},
    {kOutputSig, 10, &D::outputBin},      {kOutputSig, 29, &D::finishingType},
    {kOutputSig, 11, &D::stapler},        {kOutputSig, 22, &D::offsetJobs},
    {kOutputSig, 14, &D::punchHoleType},  {kOutputSig, 15, &D::punchEdge},
    {kOutputSig, 27, &D::fold},           {kOutputSig, 17, &D::copierBooklet},
    {kOutputSig, 23, &D::foldSize},       {kOutputSig, 24, &D::cover},
    {kOutputSig, 25, &D::coverMedia},     {kOutputSig, 26, &D::coverTray},
    {kOutputSig, 28, &D::bookletImpose},  {kQualitySig, 1, &D::imageSmooth},
    {kQualitySig, 2, &D::edgeSmooth},     {kQualitySig, 3, &D::trapping},
    {kQualitySig, 4, &D::splitProof},     {kQualitySig, 5, &D::cmykOverprint},
    {kQualitySig, 6, &D::gradientSmooth}, {kQualitySig, 8, &D::textGraphicsQuality},
    {kQualitySig, 9, &D::pdfX3Compliant}, {kQualitySig, 34, &D::glossPrint},
};

// The five Info text fields, each with its control number, the record's Str255 it edits, its
// k...TextMax limit, and whether it is the password field; only the password entry sets that flag.
constexpr TavrelTextControl kTexts[] = {
    {kOwnerField, &D::owner, kOwnerTextMax, false},
    {kPasswordField, &D::password, kPasswordTextMax, true},
    {kCommentField, &D::comment, kCommentTextMax, false},
    {kAccountNumberField, &D::accountNumber, kAccountNumberTextMax, false},
    {kServerAddressField, &D::serverAddress, kServerAddressTextMax, false},
};

} // namespace

// The spans over these static arrays stay valid for the whole program.
std::span<const TavrelPane> TavrelPanes() {
    return kPanes;
}

const TavrelPane* FindTavrelPane(TavrelOptions selector) {
    for (const TavrelPane& pane : kPanes) {
        if (pane.selector == selector) {
            return &pane;
        }
    }
    return nullptr;
}

std::span<const TavrelControlField> TavrelControlFields() {
    return kFields;
}

std::span<const TavrelTextControl> TavrelTextControls() {
    return kTexts;
}

// An unknown number falls back to the owner field's entry. The caller therefore always gets a
// reference, but never any sign that the number was not found.
const TavrelTextControl& FindTavrelTextControl(SInt32 number) {
    for (const TavrelTextControl& t : kTexts) {
        if (t.number == number) {
            return t;
        }
    }
    return kTexts[0];
}
