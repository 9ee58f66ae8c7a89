// Setting an editor up: QTESetRecord, the frame and background of
// QTESetInfo, expansion and vertical justification.
#include <algorithm>
#include <cstring>

#include "text/editor_drawing.h"
#include "text/editor_edits.h"
#include "text/editor_record.h"
#include "text/editor_selection.h"
#include "text/editor_start.h"
#include "text/line_layout.h"
#include "text/para_spacing.h"
#include "text/para_style.h"
#include "toolbox/fixed.h"
#include "toolbox/resource_loaders.h"

using namespace text;

namespace {

constexpr Fixed kDoubleSpacing = 2 << 16;

// An angle that exchanges width and height (900 or 2700, and their turns).
bool QuarterTurn(int32_t angle) {
    return ((angle % 1800) + 1800) % 1800 == 900;
}

// The rectangle with width and height exchanged about its top-left.
LongRect Turned(const LongRect& r) {
    return {r.top, r.left, r.top + (r.right - r.left), r.left + (r.bottom - r.top)};
}

// Copies the caller's paragraph scrap into copy with the margins that
// leave no room in the destination zeroed; false when the scrap fails its
// check (it is then used as given, and reported) or memory is short.
bool RoomyParaScrap(Handle scrap, const LongRect& destination, Handle copy) {
    std::vector<int32_t> offsets;
    if (!copy || !ParaScrapOffsets(scrap, offsets)) return false;
    const int64_t size = HandleBytes(scrap);
    if (!SetHandleBytes(copy, size)) return false;
    std::memcpy(*copy, *scrap, size_t(size));
    for (int32_t offset : offsets) {
        ParaStyle style = ReadParaElement(copy, offset);
        if (ClearCrampedMargins(style, destination.left, destination.right))
            RewriteParaElement(copy, offset, style);
    }
    return true;
}

// The colour kind of a background colour with the current pattern.
int32_t ColourKind(const Editor& e, const RGBColor& c) {
    if (e.patternKind == kWhiteKind) return kWhiteKind;
    if (c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF) return kWhiteKind;
    if (c.red || c.green || c.blue) return kOtherKind;
    return kBlackKind;
}

// Lays the whole text out again with the scroll procedure switched off.
void LayOutQuietly(Editor& e) {
    const QTEScrollProc scroll = e.procs.scroll;
    e.procs.scroll = nullptr;
    LayOutAll(e);
    e.procs.scroll = scroll;
}

}  // namespace

QXTOOLS_API void QTESetRecord(const Rect* destination, const Rect* view, int16_t maximumWidth,
                              const void* text, int32_t length, const TextStyle* style,
                              int16_t justification, int16_t lineSpacing, int32_t, int32_t angle,
                              int16_t autoView, int32_t pageHeight, int32_t pageOrigin,
                              Handle styleScrap, Handle paraScrap, int16_t verticalJustification,
                              int16_t expandOptions, QTEZoomProc zoom, intptr_t zoomReference,
                              QTEHandle editor) {
    if (!editor || !destination || !view) return;
    Editor& e = Of(editor);
    // 1. Rectangles; layout sets the destination's bottom.
    LongRect d{destination->top, destination->left, destination->bottom, destination->right};
    LongRect v{view->top, view->left, view->bottom, view->right};
    if (QuarterTurn(angle)) {
        d = Turned(d);
        v = Turned(v);
    }
    e.lastDestination = d;
    e.destination = {d.top, d.left, d.top, d.right};
    e.view = e.bounds = e.lastBounds = v;
    // 2. Options of the layout.
    e.expandOptions = expandOptions;
    e.verticalJustification = verticalJustification;
    e.maximumWidth = maximumWidth;
    e.angle = angle;
    e.pageHeight = pageHeight;
    e.pageOrigin = pageOrigin;
    e.growth = 0;
    e.frameKind = 0;
    e.options &= ~uint32_t(kQTEAutoView | kQTECaretUpper | kQTEFrameTouches | kQTECaretDrawn |
                           kQTEDragCaretDrawn);
    if (autoView & 1) e.options |= kQTEAutoView;
    // 3. The tab interval and line unit every editor shares.
    if (zoom && zoomReference)
        SetParaUnits(zoom(zoomReference, kStandardTabInterval),
                     zoom(zoomReference, kStandardLineUnit));
    else
        SetParaUnits(kStandardTabInterval, kStandardLineUnit);
    // 4. Styles and paragraphs.
    TemporaryHandle ownStyles, ownParagraphs;
    if (!styleScrap && style && ownStyles.Get() &&
        MakePendingScrap(ownStyles.Get(), ToRunStyle(*style)))
        styleScrap = ownStyles.Get();
    if (paraScrap) {
        if (RoomyParaScrap(paraScrap, e.destination, ownParagraphs.Get()))
            paraScrap = ownParagraphs.Get();
    } else {
        ParaStyle paragraph = DefaultParaStyle();
        paragraph.justification = justification;
        if (lineSpacing == 0 || lineSpacing == 1)
            paragraph.lineSpacing = lineSpacing ? kDoubleSpacing : kFixedOne;
        if (ownParagraphs.Get() && MakeParaScrap(ownParagraphs.Get(), paragraph))
            paraScrap = ownParagraphs.Get();
    }
    // 5. The text.
    SetWholeText(e, static_cast<const uint8_t*>(text), text ? length : 0, styleScrap, paraScrap);
    Report(e);
}

QXTOOLS_API void QTESetInfo(int16_t patternKind, const RGBColor* colour, const Rect* margins,
                            int16_t frameKind, int16_t report, QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    HighlightOff(e);
    // 1. The pattern.
    Pattern pattern{};
    if (patternKind == kBlackKind)
        std::memset(pattern.rows, 0xFF, sizeof pattern.rows);
    else if (patternKind != kWhiteKind)
        ML_GetIndPattern(qte::ResourceModule(), pattern.rows, qte::PatternList(), patternKind);
    // 2. and 3. The frame and the bounds.
    const Rect m = margins ? *margins : Rect{0, 0, 0, 0};
    e.frameKind = frameKind;
    const bool touches = frameKind != 0 && std::min({m.left, m.top, m.right, m.bottom}) <= 0;
    e.options = touches ? e.options | kQTEFrameTouches : e.options & ~uint32_t(kQTEFrameTouches);
    e.bounds = {e.view.top - m.top, e.view.left - m.left, e.view.bottom + m.bottom,
                e.view.right + m.right};
    e.lastBounds = e.bounds;
    // 4. and 5. The background.
    if (!SamePattern(pattern, e.pattern)) {
        e.pattern = pattern;
        e.patternKind = IsBlackPattern(pattern)   ? kBlackKind
                        : IsWhitePattern(pattern) ? kWhiteKind
                                                  : kOtherKind;
    }
    if (colour) e.background = *colour;
    e.backgroundKind = ColourKind(e, e.background);
    // 6. Scroll reports.
    e.options = report & 1 ? e.options | kQTEReportScroll : e.options & ~uint32_t(kQTEReportScroll);
    ReportToControl(e, 1);
    // 7. Everything drawn again with the new frame and background (the
    // highlight clipped to the new drawing area).
    if (e.options & kQTECalcAlways) PlaceSelection(e);
    DrawAll(e);
    Report(e);
}

QXTOOLS_API void QTESetBkColor(const RGBColor* colour, QTEHandle editor) {
    if (!editor || !colour) return;
    Editor& e = Of(editor);
    e.background = *colour;
    e.backgroundKind = ColourKind(e, *colour);
    DrawAll(e);
}

QXTOOLS_API void QTEGetBkColor(RGBColor* colour, QTEHandle editor) {
    if (editor && colour) *colour = Of(editor).background;
}

QXTOOLS_API void QTESetExpandOpt(int16_t options, QTEHandle editor) {
    if (!editor || Of(editor).expandOptions == options) return;
    Of(editor).expandOptions = options;
    HighlightOff(Of(editor));
    LayOutQuietly(Of(editor));
    PlaceSelection(Of(editor));
    DrawAll(Of(editor));
}

QXTOOLS_API void QTESetVertJust(QTEHandle editor, int16_t value) {
    if (!editor || Of(editor).verticalJustification == value) return;
    Of(editor).verticalJustification = value;
    HighlightOff(Of(editor));
    LayOutAll(Of(editor));
    PlaceSelection(Of(editor));
    DrawAll(Of(editor));
}

QXTOOLS_API int16_t QTEGetVertJust(QTEHandle editor) {
    return editor ? Of(editor).verticalJustification : 0;
}
