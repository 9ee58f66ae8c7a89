// Text styles between layout objects, stored values and the shared editor.
#include "app/docwindow/editor_styles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/text_format_calls.h"
#include "app/files/documents.h"
#include "app/files/file_fonts.h"
#include "app/layout/layout_menu_calls.h"
#include "app/support/call_log.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/font_sizes.h"
#include "app/support/memory_calls.h"
#include "app/support/toolbox_context.h"
#include "toolbox/fixed.h"
#include "toolbox/memory.h"
#include "toolbox/para_styles.h"

namespace {

// When off, ApplyObjectTextStyle leaves run sizes and paragraphs unscaled in Layout mode at zooms
// other than 100%.
bool g_textScaling = true;

// A style-run element: start, line height, ascent, font, face, size, RGB
// (20 bytes; the count word before the first).
constexpr size_t kRunHead = 2, kRunSize = 20;
// Offsets from the start of an element: the start takes bytes 0 to 3, and the six colour bytes
// from 14 fill it up to 20.
constexpr size_t kRunHeightAt = 4, kRunAscentAt = 6, kRunFontAt = 8, kRunFaceAt = 10,
                 kRunSizeAt = 12, kRunColourAt = 14;
// The justification and the spacing block inside a ParaStyle record.
constexpr size_t kParaJustAt = 26;
// The palette entry whose text colour on a white field swaps to the
// alternate background.
constexpr int16_t kWhiteOnWhiteEntry = 30;
constexpr int16_t kPlainFace = 0;
// The size modes of the editor's QTESetStyle beyond the four attributes.
constexpr int16_t kStyleAddSize = 0x10, kStyleToggleFace = 0x20;
// Paragraph modes of the attribute kinds.
constexpr int16_t kParaJustMode = 1, kParaSpacingModes = 14, kParaTabsMode = int16_t(0x8080),
                  kParaIndentModes = 0x70, kParaAllButTabs = 0x7F;
// These bits share a result word with the character attribute bits, so they keep to the high byte;
// the first two together make the third.
constexpr uint16_t kParaScrapDiffers = 0x7F00, kParaTabsDiffer = 0x8000, kParaAllDiffer = 0xFF00;
// The bits sent in to ask for every comparison. On return the low seven stand for everything but
// tabs, and 0x80 for tabs.
constexpr int16_t kCompareAllPara = int16_t(0x80FF);

// Never returns zero or less, which the divisions by zoom below rely on; no document, or an unset
// zoom, counts as 100.
int32_t ZoomOf(const DocumentRecord* d) {
    return d && d->drawing.zoom > 0 ? d->drawing.zoom : 100;
}

// The stored count is held to what the handle has room for: 42 bytes hold (42 - 2) / 20 = 2 runs
// even if the count says 5. A negative count or a handle too short for the count word gives 0.
int32_t RunCount(Handle runs) {
    if (!runs || !*runs) return 0;
    const auto size = int32_t(GetHandleSize(runs));
    if (size < int32_t(kRunHead)) return 0;
    int16_t count = 0;
    std::memcpy(&count, *runs, sizeof count);
    const int32_t room = (size - int32_t(kRunHead)) / int32_t(kRunSize);
    return std::clamp<int32_t>(count, 0, room);
}

// The index must be below RunCount. The address comes from the handle's current block, so fetch it
// again after anything that may move or resize the handle.
uint8_t* RunAt(Handle runs, int32_t i) {
    return reinterpret_cast<uint8_t*>(*runs) + kRunHead + kRunSize * size_t(i);
}

// Copies bytes instead of casting the pointer, so a field need not be aligned for its type.
template <typename T>
T Read(const uint8_t* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
template <typename T>
void Write(uint8_t* at, T v) {
    std::memcpy(at, &v, sizeof v);
}

// Takes only the font, face, size and colour. Line height and ascent follow from these and are
// measured again where needed.
TextStyle RunStyleAt(Handle runs, int32_t i) {
    const uint8_t* r = RunAt(runs, i);
    TextStyle s{};
    s.font = Read<int16_t>(r + kRunFontAt);
    s.face = Read<uint16_t>(r + kRunFaceAt);
    s.size = Read<int16_t>(r + kRunSizeAt);
    std::memcpy(&s.colour, r + kRunColourAt, sizeof s.colour);
    return s;
}

bool SameColour(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The attributes in which a run differs from the default style.
uint16_t Differences(const TextStyle& run, const TextStyle& base) {
    uint16_t mode = 0;
    if (run.font != base.font) mode |= kModeFont;
    if (run.face != base.face) mode |= kModeFace;
    if (run.size != base.size) mode |= kModeSize;
    if (!SameColour(run.colour, base.colour)) mode |= kModeColour;
    return mode;
}

// Truncates but never goes below 1: size 9 at 150% is 13.
int16_t Zoomed(int32_t units, int32_t zoom) {
    return int16_t(std::clamp<int64_t>(int64_t(units) * zoom / 100, 1, INT16_MAX));
}
// Rounds to the nearest unit so that truncation in Zoomed is mostly undone: 13 at 150% is (1300 +
// 75) / 150 = 9, where plain division would give 8.
int16_t Unzoomed(int32_t pixels, int32_t zoom) {
    return int16_t(std::clamp<int64_t>((int64_t(pixels) * 100 + zoom / 2) / zoom, 1, INT16_MAX));
}

// A ParaStyle record from the attributes with the justification of their
// flags.
std::array<uint8_t, kParaStyleSize> ParagraphOf(const TextAttributes& a) {
    // Works on a copy; the justification stored in the attributes' own record is overridden by the
    // flags, not changed.
    std::array<uint8_t, kParaStyleSize> record = a.paragraphStyle;
    Write<int16_t>(record.data() + kParaJustAt, ObjectJust(a.paragraphFlags));
    return record;
}

}  // namespace

// Single spacing wins if both flags are set. The -1 says that neither flag applies, so spacing has
// to come from the paragraph record.
int16_t ObjectLineSpacing(uint16_t flags) {
    if (flags & kParaSingleSpacing) return 0;
    if (flags & kParaDoubleSpacing) return 1;
    return -1;
}

int16_t ObjectVerticalAlignment(uint16_t flags) {
    if (flags & kParaVerticalCentre) return 1;
    if (flags & kParaVerticalBottom) return 2;
    return 0;
}

// The flags outrank the spacing block: a 14-pixel line with the double flag gives 28 whatever
// paraSpacing holds. With neither flag the block decides, and without a block the height is kept.
// The result is at least 1.
int16_t ObjectLineHeight(uint16_t flags, int16_t lineHeight, const void* paraSpacing) {
    int32_t h = lineHeight;
    if (flags & kParaSingleSpacing)
        h = lineHeight;
    else if (flags & kParaDoubleSpacing)
        h = 2 * int32_t(lineHeight);
    else if (paraSpacing)
        h = QTEAdjustSpaceLeading(paraSpacing, lineHeight);
    return int16_t(std::clamp<int32_t>(h, 1, INT16_MAX));
}

// At 200% the limit is 16000, and at 800% the 64000 is cut to 32760. Below 100% the product falls
// under 8000 and the widest value is used instead of a narrower one.
int16_t FieldMaximumWidth(int32_t zoom) {
    constexpr int32_t kWidestUnits = 8000, kWidestPixels = 32760;
    const int64_t zoomed = int64_t(kWidestUnits) * (zoom > 0 ? zoom : 100) / 100;
    return zoomed >= kWidestUnits ? int16_t(std::min<int64_t>(zoomed, kWidestPixels))
                                  : int16_t(kWidestPixels);
}

// Has the form of the callback QTEZoomParaScrap takes, so the document pointer arrives as an
// integer. The product is formed in 64 bits and then held to the range of Fixed.
Fixed ZoomToWindow(intptr_t window, Fixed value) {
    const int32_t zoom = ZoomOf(reinterpret_cast<const DocumentRecord*>(window));
    return Fixed(std::clamp<int64_t>(int64_t(value) * zoom / 100, INT32_MIN + 1, INT32_MAX));
}

// The reverse callback. Both directions truncate, so a value taken there and back can lose a
// little.
Fixed UnzoomFromWindow(intptr_t window, Fixed value) {
    const int32_t zoom = ZoomOf(reinterpret_cast<const DocumentRecord*>(window));
    return Fixed(std::clamp<int64_t>(int64_t(value) * 100 / zoom, INT32_MIN + 1, INT32_MAX));
}

// Leaves the port set to this style and returns its measurements. The size is used as given, so
// callers working at a zoom must scale it first, as portStyle in ApplyTextAttribute does.
PortTextMetrics SetPortTextStyle(DocumentRecord* d, const TextAttributes& a) {
    // Headless: no port to set or measure.
    if (!CurrentPort) return {};
    TextFont(LoadFileFontTable(d, a.font));
    TextSize(std::max<int16_t>(a.size, 1));
    // The port takes the high byte of the style word, while OTBGetFontInfo below gets the whole
    // word.
    TextFace(uint8_t(a.style >> 8));
    TextMode(1);
    const uint16_t face = a.style;
    int16_t info[4] = {};
    OTBGetFontInfo(&face, info);
    // The line height is ascent plus descent plus leading, skipping info[2], the widest character:
    // 11, 3 and 1 give 15.
    return {info[0], int16_t(std::max(1, info[0] + info[1] + info[3]))};
}

// Turns stored attributes into what the editor holds: a font loaded from the file's table and a
// zoomed size. Size 10 at 200% becomes 20; a size of zero or less counts as 12 before zooming.
TextStyle EditorStyleOf(DocumentRecord* d, const TextAttributes& a, int32_t zoom) {
    TextStyle s{};
    s.font = LoadFileFontTable(d, a.font);
    s.face = a.style;
    s.size = Zoomed(a.size > 0 ? a.size : 12, zoom);
    RGBFromColorRef(a.colour & 0xFFFFFF, &s.colour);
    return s;
}

// Compares a scrap's styles with the attributes and returns a word of differences, characters in
// the low bits and paragraphs in the high byte. With update set, a single run is copied into the
// attributes instead of being reported. Several runs are only compared, even with update, since no
// one style stands for them all.
uint16_t SetEditorStyleFromObject(DocumentRecord* d, Handle runs, Handle paraScrap,
                                  TextAttributes* a, const LayoutObjectRecord* object,
                                  bool update) {
    uint16_t result = 0;
    const int32_t zoom = ZoomOf(d);
    const int32_t count = RunCount(runs);
    if (update && count == 1) {
        const TextStyle run = RunStyleAt(runs, 0);
        a->font = FileFontIndex(d, run.font);
        a->style = run.face;
        a->size = Unzoomed(run.size, zoom);
        a->colour = ColorRefFromRGB(&run.colour);
        // The attributes keep the unzoomed size while the port needs the run's own: at 200% a run
        // of 24 is stored as 12 but measured at 24.
        TextAttributes zoomed = *a;
        zoomed.size = run.size;
        SetPortTextStyle(d, zoomed);
    } else {
        const TextStyle base = EditorStyleOf(d, *a, zoom);
        // The bits add up over the runs, so one differing run is enough to report an attribute.
        for (int32_t i = 0; i < count; ++i) result |= Differences(RunStyleAt(runs, i), base);
    }
    // Cleared before the comparison and set again at the end if the paragraphs differ, so an old
    // value cannot survive.
    if (update) a->paragraphFlags &= uint16_t(~kParaNotDefault);
    if (paraScrap && *paraScrap &&
        !(QTEIsDefaultParaScrap(paraScrap, ObjectJust(a->paragraphFlags),
                                ObjectLineSpacing(a->paragraphFlags)) &
          0xFF)) {
        // With an object to compare against, tabs are reported apart from the other paragraph
        // settings; without one, a scrap that is not default counts as differing in everything.
        if (object) {
            const auto style = ParagraphOf(*a);
            int16_t same = kCompareAllPara;
            QTEIsEqualParaScrap(paraScrap, style.data(), &same);
            if ((same & kParaAllButTabs) != kParaAllButTabs) result |= kParaScrapDiffers;
            if (!(same & 0x80)) result |= kParaTabsDiffer;
        } else {
            result |= kParaAllDiffer;
        }
    }
    if (update && (result & 0xFF00)) a->paragraphFlags |= kParaNotDefault;
    return result;
}

// Rescales the accessor's runs and paragraphs in place: zoomIn goes from stored sizes to window
// sizes, and false goes back. Calling it twice in the same direction scales twice, so the calls
// must be paired.
void ApplyObjectTextStyle(DocumentRecord* d, FieldValueAccessor* accessor, bool zoomIn) {
    const int32_t zoom = ZoomOf(d);
    if (d && d->windowMode == kModeLayout && zoom != 100 && !g_textScaling) return;
    const int32_t count = RunCount(accessor->styleRuns);
    GrafPtr port = CurrentPort;
    if (count > 0) {
        // Measuring changes the port's font, size and face, so they are kept here and put back
        // after the loop.
        const int16_t font = port ? port->txFont : 0;
        const int16_t size = port ? port->txSize : 0;
        const uint8_t face = port ? port->txFace : 0;
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* r = RunAt(accessor->styleRuns, i);
            const int16_t old = std::max<int16_t>(Read<int16_t>(r + kRunSizeAt), 1);
            // At 150%, size 12 becomes 18, and back again (1800 + 75) / 150 = 12.
            const int16_t now = zoomIn ? Zoomed(old, zoom) : Unzoomed(old, zoom);
            Write<int16_t>(r + kRunSizeAt, now);
            // Without a port the size is still rescaled, but the ascent and line height keep their
            // old values because nothing can measure them.
            if (!port) continue;
            const uint16_t runFace = Read<uint16_t>(r + kRunFaceAt);
            TextFont(Read<int16_t>(r + kRunFontAt));
            TextSize(now);
            TextFace(uint8_t(runFace >> 8));
            int16_t info[4] = {};
            OTBGetFontInfo(&runFace, info);
            // Both are measured at the new size; left at the old one, lines would be spaced for
            // text of another zoom.
            Write<int16_t>(r + kRunAscentAt, info[0]);
            Write<int16_t>(r + kRunHeightAt, int16_t(info[0] + info[1] + info[3]));
        }
        if (port) {
            TextFont(font);
            TextSize(size);
            TextFace(face);
        }
    }
    if (accessor->paragraphs && *accessor->paragraphs)
        QTEZoomParaScrap(zoomIn ? ZoomToWindow : UnzoomFromWindow, reinterpret_cast<intptr_t>(d),
                         accessor->paragraphs);
}

void SetFieldEditorBackground(const TextAttributes* attributes, bool withoutKindBits, bool draw) {
    FieldEditState& s = EditState();
    QTEHandle e = s.editor;
    if (!e) return;
    // The low byte holds the drawing state. It is kept so that the caller's draw choice applies
    // only while QTESetInfo runs.
    const bool drew = QTEGetEditDraw(e) & 0xFF;
    QTESetEditDraw(draw, e);
    int16_t mode = 0;
    // The mode is 2 for a field, 1 for layout text and 0 for anything else or when the kind bits
    // are not wanted.
    if (!withoutKindBits) mode = s.editKind == kEditField ? 2 : s.editKind == kEditLayoutText;
    int16_t kind = s.fillKind;
    RGBColor colour{};
    RGBFromColorRef(s.fillColour & 0xFFFFFF, &colour);
    // Without attributes, the colour of the text being edited decides. Only the low 24 bits are
    // compared.
    const uint32_t textColour = attributes ? attributes->colour : s.text.colour;
    if (kind == 1 && (textColour & 0xFFFFFF) == (PaletteColor(kWhiteOnWhiteEntry) & 0xFFFFFF)) {
        kind = 2;
        colour = Colours().textColors[1];
    }
    QTESetInfo(kind, &colour, &s.margins, mode, (s.flags & kEditOwnScrollBar) ? 1 : 0, e);
    QTESetEditDraw(drew, e);
}

void DeleteEditorSelection(QTEHandle e) {
    // The scope lasts until the function returns, so restoring the drawing state still happens in
    // the editor's port.
    EditorPortScope port;
    const bool drew = QTEGetEditDraw(e) & 0xFF;
    QTESetEditDraw(0, e);
    QTEDelete(0, e);
    QTESetEditDraw(drew, e);
}

bool TextScalingPreference() {
    return g_textScaling;
}

void SetTextScalingPreference(bool on) {
    g_textScaling = on;
}

// Applies one group of the current text attributes to the editor's selection, chosen by kind.
// Values are read from CurrentTextAttributes, so the caller must store the new choice there first.
// An unknown kind returns before the ruler is marked.
void ApplyTextAttribute(DocumentRecord* d, QTERecord* e, int16_t kind) {
    LogCall("ApplyTextAttribute " + std::to_string(kind));
    if (!e) return;
    EditorPortScope port;
    const TextAttributes& a = CurrentTextAttributes();
    const int32_t zoom = ZoomOf(d);
    TextStyle style = EditorStyleOf(d, a, zoom);
    // Captures style by reference, so the port gets the size as a case last set it, already
    // zoomed.
    auto portStyle = [&] {
        TextAttributes zoomed = a;
        zoomed.size = style.size;
        SetPortTextStyle(d, zoomed);
    };
    auto paragraph = [&](int16_t mode) {
        const auto record = ParagraphOf(a);
        QTESetParaStyle(mode, record.data(), e);
    };
    switch (kind) {
        case 12:
            QTESetStyle(kModeFont, &style, e);
            portStyle();
            break;
        case 13:
            QTESetStyle(kModeSize, &style, e);
            portStyle();
            break;
        case 14:
            // Here the size is an amount to add and may be negative, so it is worked out again
            // without the lower limit and the default of 12: -2 at 200% is -4.
            style.size = int16_t(int64_t(a.size) * zoom / 100);
            QTESetStyle(kStyleAddSize, &style, e);
            portStyle();
            break;
        case 15:
            QTESetStyle(kModeFace, &style, e);
            break;
        case 16:
            QTESetStyle(kModeFace | kStyleToggleFace, &style, e);
            break;
        case 17:
            paragraph(kParaJustMode);
            break;
        case 18: {
            const uint16_t f = a.paragraphFlags;
            QTESetVertJust(e, (f & kParaVerticalCentre) ? 1 : !(f & kParaVerticalBottom) ? 0 : 2);
            break;
        }
        case 19: {
            auto record = ParagraphOf(a);
            // The spacing block is rewritten from the flags, one line unless double is set, and
            // only the spacing modes are applied, leaving justification and tabs alone.
            const Fixed lines = (a.paragraphFlags & kParaDoubleSpacing) ? 2 * kFixedOne : kFixedOne;
            QTESetSpacingInfo(lines, kSpacingLine, kParaUnitLines, record.data() + kParaSpacingAt);
            QTESetParaStyle(kParaSpacingModes, record.data(), e);
            break;
        }
        case 20:
            QTESetStyle(kModeColour, &style, e);
            break;
        case 21:
            paragraph(kParaTabsMode);
            break;
        case 22:
            paragraph(kParaIndentModes);
            break;
        case 23:
            paragraph(kParaAllButTabs);
            break;
        case 24: {
            // The face is first reset to plain with drawing off, so the halfway state is not
            // shown; then the whole style is set with the old drawing state back.
            const bool drew = QTEGetEditDraw(e) & 0xFF;
            QTESetEditDraw(0, e);
            TextStyle plain = style;
            plain.face = kPlainFace;
            QTESetStyle(kModeFace, &plain, e);
            QTESetEditDraw(drew, e);
            QTESetStyle(kModeAllCharacter, &style, e);
            portStyle();
            break;
        }
        default:
            return;
    }
    MarkEditRuler(d);
}

// Reads the selection back into attributes, the reverse of ApplyTextAttribute. A setting that
// varies is marked in mixed rather than given a value. Without withCharacter the character
// attributes stay as the caller passed them.
void GetSelectionTextStyle(DocumentRecord* d, QTERecord* e, TextAttributes* a, bool withCharacter) {
    if (!e) return;
    EditorPortScope port;
    a->mixed = {};
    if (withCharacter) {
        // Goes in asking about every attribute and comes back with only those that are the same
        // throughout the selection.
        int16_t mode = kModeAllCharacter;
        TextStyle style{};
        QTEContinuousStyle(&mode, &style, e);
        if (mode & kModeFont)
            a->font = FileFontIndex(d, style.font);
        else
            a->mixed[0] |= kMixedFont;
        if (mode & kModeFace) {
            a->style = style.face;
        } else {
            // A varying face is also cleared to 0, while a varying font, size or colour keeps the
            // value it had.
            a->mixed[0] |= kMixedStyle;
            a->style = 0;
        }
        if (mode & kModeSize)
            a->size = Unzoomed(style.size, ZoomOf(d));
        else
            a->mixed[0] |= kMixedSize;
        if (mode & kModeColour)
            a->colour = ColorRefFromRGB(&style.colour);
        else
            a->mixed[1] |= kMixedColour;
    }
    // Only the not-default flag survives; the others are built afresh below, so an old alignment
    // cannot remain beside the new one.
    uint16_t flags = a->paragraphFlags & kParaNotDefault;
    const int16_t just = QTEGetJust(e);
    if (just == kJustLeft) flags |= kParaAlignLeft;
    if (just == kJustCentre) flags |= kParaAlignCentre;
    if (just == kJustRight) flags |= kParaAlignRight;
    // The value -2 stands for a mixture; the attributes then keep their earlier justification.
    if (just == -2) a->mixed[1] |= kMixedHorizontal;
    if (just != -2) a->justification = just;
    const int16_t vertical = QTEGetVertJust(e);
    if (vertical == 1) flags |= kParaVerticalCentre;
    if (vertical == 2) flags |= kParaVerticalBottom;
    // Any spacing other than 0, 1 or -2 sets neither flag, which ObjectLineSpacing reports as -1.
    const int16_t spacing = QTEGetSpacing(e);
    if (spacing == 0) flags |= kParaSingleSpacing;
    if (spacing == 1) flags |= kParaDoubleSpacing;
    if (spacing == -2) a->mixed[1] |= kMixedSpacing;
    const FontSizeTable& sizes = FontSizes();
    // A size missing from the table counts as custom: 11 when the table holds 10 and 12. If the
    // size was mixed or not asked for, the test uses the one the caller passed in.
    if (std::find(sizes.sizes, sizes.sizes + sizes.count, a->size) == sizes.sizes + sizes.count)
        flags |= kParaCustomSize;
    a->paragraphFlags = flags;
}
