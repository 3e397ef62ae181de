// The table of the option record's 16-bit fields.
#include "TavrelOptionFields.h"

namespace {

using D = TavrelOptionsData;

// There are 49 entries, grouped by pane in the order Extras, Page, Output, Quality. Each gives a
// pane selector, a keyword string, the record's SInt16 as a pointer to member, a number from 0 to
// 4, and a flag that is true for five Quality entries only. The fields are those of the controls
// table in TavrelControls.cpp plus orientationOverride, which no control there names. Their order
// within a pane also differs from that table's, so the two tables cannot be matched by position.
constexpr TavrelShortField kFields[] = {
    {kTavrelExtrasPane, "KWSeparations", &D::separations, 1, false},
    {kTavrelExtrasPane, "KWPrintOwnColor", &D::printOwnColor, 0, false},
    {kTavrelExtrasPane, "KWProgressives", &D::progressives, 0, false},
    {kTavrelExtrasPane, "KWColorPostflt", &D::colorPostflight, 0, false},
    {kTavrelExtrasPane, "KWSP_SaveAs", &D::saveAs, 0, false},
    {kTavrelExtrasPane, "KWSP_TIFFDPI", &D::tiffDPI, 1, false},
    {kTavrelExtrasPane, "KWSP_OutputSlug", &D::outputSlug, 0, false},
    {kTavrelExtrasPane, "KWSP_AutoBlack", &D::autoBlack, 1, false},
    {kTavrelExtrasPane, "KWSP_Mirror", &D::mirror, 0, false},
    {kTavrelExtrasPane, "KWSP_Invert", &D::invert, 0, false},
    {kTavrelPagePane, "KWDuplex", &D::duplex, 1, false},
    {kTavrelPagePane, "KWFaceDown", &D::faceDown, 0, false},
    {kTavrelPagePane, "KWCollate", &D::collate, 1, false},
    {kTavrelPagePane, "KWOutputOrder", &D::outputOrder, 0, false},
    {kTavrelPagePane, "KWUserRotate180", &D::userRotate180, 0, false},
    {kTavrelPagePane, "TavrelTray_Imposition", &D::impositionTray, 0, false},
    {kTavrelPagePane, "KWSP_Imposition", &D::imposition, 1, false},
    {kTavrelPagePane, "KWSP_SS_SecSize", &D::sectionSize, 4, false},
    {kTavrelPagePane, "KWSP_ImpPgSize", &D::impPageSize, 1, false},
    {kTavrelPagePane, "KWSP_ImpCrpMrk", &D::impCropMarks, 3, false},
    {kTavrelPagePane, "KWSP_ImpSc2Fit", &D::impScaleToFit, 0, false},
    {kTavrelPagePane, "KWSP_ImpOrient", &D::impOrientation, 1, false},
    {kTavrelPagePane, "KWSP_SS_SRRows", &D::stepRepeatRows, 1, false},
    {kTavrelPagePane, "KWSP_SS_SRCols", &D::stepRepeatCols, 1, false},
    {kTavrelPagePane, "KWMediaType", &D::mediaType, 1, false},
    {kTavrelPagePane, "KWMediaQuality", &D::mediaQuality, 1, false},
    {kTavrelOutputPane, "KWOutputBin", &D::outputBin, 1, false},
    {kTavrelOutputPane, "KWSP_FinishingType", &D::finishingType, 1, false},
    {kTavrelOutputPane, "KWStapler", &D::stapler, 1, false},
    {kTavrelOutputPane, "KWOrientationOvr", &D::orientationOverride, 0, false},
    {kTavrelOutputPane, "KWOffsetJobs", &D::offsetJobs, 1, false},
    {kTavrelOutputPane, "KWPunchHoleType", &D::punchHoleType, 1, false},
    {kTavrelOutputPane, "KWPunchEdge", &D::punchEdge, 1, false},
    {kTavrelOutputPane, "KWFold", &D::fold, 1, false},
    {kTavrelOutputPane, "KWCopierBooklet", &D::copierBooklet, 1, false},
    {kTavrelOutputPane, "KWSP_FoldSize", &D::foldSize, 4, false},
    {kTavrelOutputPane, "KWSP_Cover", &D::cover, 2, false},
    {kTavrelOutputPane, "KWSP_CoverMedia", &D::coverMedia, 2, false},
    {kTavrelOutputPane, "KWSP_CoverTray", &D::coverTray, 4, false},
    {kTavrelOutputPane, "KWSP_BookletImpose", &D::bookletImpose, 1, false},
    {kTavrelQualityPane, "KWImageSmooth", &D::imageSmooth, 0, true},
    {kTavrelQualityPane, "KWSP_EdgeSmooth", &D::edgeSmooth, 1, true},
    {kTavrelQualityPane, "KWTrapping", &D::trapping, 0, false},
    {kTavrelQualityPane, "KWSP_SplProof", &D::splitProof, 0, false},
    {kTavrelQualityPane, "KWSP_CMYKOvPrnt", &D::cmykOverprint, 0, true},
    {kTavrelQualityPane, "KWSP_GradSmooth", &D::gradientSmooth, 0, true},
    {kTavrelQualityPane, "KWTextGfxQual", &D::textGraphicsQuality, 1, true},
    {kTavrelQualityPane, "KWSP_PDFX3Compliant", &D::pdfX3Compliant, 0, false},
    {kTavrelQualityPane, "KWSP_GlossPrint", &D::glossPrint, 1, false},
};

} // namespace

// The span covers the static constexpr array, so the span and its keyword strings stay valid for
// the program's life. No field appears twice, so code that walks the span reaches each listed
// field exactly once.
std::span<const TavrelShortField> TavrelShortFields() {
    return kFields;
}
