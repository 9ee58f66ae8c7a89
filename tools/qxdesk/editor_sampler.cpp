// qxdesk's Styled Text window: a styled-text editor drawing itself.
#include "editor_sampler.h"

#include <cstring>
#include <string>

#include "text/editor_drawing.h"
#include "text/editor_record.h"
#include "text/editor_selection.h"
#include "text/para_style.h"
#include "text_sampler.h"
#include "toolbox/port_coords.h"

namespace qxdesk {
namespace {

// Paragraphs end with a return. The styling below finds its words by their first occurrence, so
// new wording must not put an earlier "Sub" or "word" before the one meant.
constexpr const char* kSample =
    "Plain, bold, italic and larger text.\r"
    "Strike Small Super Sub caps LOWER title word underline double\r"
    "A centred paragraph\r"
    "A right-aligned paragraph\r"
    "A fully justified paragraph whose words share the free room of every line that "
    "wraps.\r"
    "Tabs:\tleft\tright\tcentre\t3.25\r"
    "More lines to scroll through: one\r"
    "two\rthree\rfour\rfive\rsix\rseven\reight\rnine\rten";

// [from, to) of the first place the words stand in the sample.
std::pair<int32_t, int32_t> Find(const char* words) {
    // The words have to stand in the sample, as the offsets go straight into selections. "bold"
    // gives 7 and 11.
    const std::string s = kSample;
    const size_t at = s.find(words);
    return {int32_t(at), int32_t(at + std::strlen(words))};
}

// The port's point in the middle of the caret at the offset.
Point PointAt(QTEHandle e, int32_t offset) {
    Rect destination;
    QTEGetDestRect(&destination, e);
    // The caret's rectangle is added to the destination's corner: with a destination top of 8 and
    // a caret from 0 to 14, y is 15. The 2 puts x just right of the caret's left edge.
    const text::LongRect r = text::CaretRectOf(text::Of(e), offset, false);
    return MakePoint(int16_t(destination.left + r.left + 2),
                     int16_t(destination.top + (r.top + r.bottom) / 2));
}

// The mode says which fields of the style count, so callers pass 0 for the others. The words stay
// selected afterwards.
void Style(QTEHandle e, const char* words, int16_t mode, uint16_t face, int16_t size) {
    const auto [from, to] = Find(words);
    QTESetSelect(from, to, e);
    const TextStyle style{0, face, size, {0, 0, 0}};
    QTESetStyle(mode, &style, e);
}

// Goes to the editor's paragraph table directly, so unlike Style it leaves the selection alone.
void Paragraph(QTEHandle e, const char* words, const text::ParaStyle& style, int16_t mode) {
    const auto [from, to] = Find(words);
    (void)text::Of(e).paras.ApplyStyle(from, to, style, mode);
}

}  // namespace

QTEHandle MakeSampleEditor(int32_t angle) {
    const Rect& v = kEditorSamplerView;
    QTEHandle e = QTENew(&v, &v, nullptr);
    if (!e) return nullptr;
    const TextStyle plain{FontNumber("Arial"), 0, 12, {0, 0, 0}};
    QTESetRecord(&v, &v, 8000, kSample, int32_t(std::strlen(kSample)), &plain, 0, 0, 0, angle, 1, 0,
                 0, nullptr, nullptr, 0, 0, nullptr, 0, e);
    // Drawing is off while the styles go in, and on again once the whole editor is set up.
    QTESetEditDraw(0, e);
    // Four styles, then every extended flag on a word of its own.
    constexpr int16_t kFace = 2, kSize = 4;
    Style(e, "bold", kFace, kFaceBold, 0);
    Style(e, "italic", kFace, kFaceItalic, 0);
    Style(e, "larger", kSize, 0, 16);
    const std::pair<const char*, uint16_t> flags[] = {
        {"Strike", kStrikeThrough},  {"Small", kSmallCaps},
        {"Super", kSuperscript},     {"Sub", kSubscript},
        {"caps", kAllCaps},          {"LOWER", kAllLowerCase},
        {"title", kTitleCase},       {"word underline", kWordUnderline},
        {"double", kDoubleUnderline}};
    for (const auto& [words, face] : flags) Style(e, words, kFace, face, 0);
    // Centred, right and full paragraphs; tabs of each kind with leaders.
    text::ParaStyle para = text::DefaultParaStyle();
    // 1 centres, -1 sets right and 2 justifies fully. The mode limits each call to the
    // justification.
    for (const auto& [words, justification] :
         {std::pair{"A centred", 1}, std::pair{"A right-aligned", -1},
          std::pair{"A fully justified", 2}}) {
        para.justification = int16_t(justification);
        Paragraph(e, words, para, text::kParaJustification);
    }
    // Starts afresh, since para still holds the full justification of the loop's last round.
    para = text::DefaultParaStyle();
    // Positions are fixed point with 16 fraction bits, so 80 << 16 is 80. The sample line has four
    // tab characters, one for each stop, and "3.25" lines up on its point at 320.
    text::AddTab(para, {kTabLeft, '.', 0, 0, 80 << 16});
    text::AddTab(para, {kTabRight, '-', 0, 0, 190 << 16});
    text::AddTab(para, {kTabCentred, '_', 0, 0, 250 << 16});
    text::AddTab(para, {kTabOnCharacter, '.', '.', 0, 320 << 16});
    // The shift binds before the or: the tab index goes in the high byte, above the attribute in
    // the low one.
    Paragraph(e, "Tabs:", para, int16_t(text::kParaTabs | text::kAllTabsIndex << 8));
    // A grey frame over a pattern of dots that scrolls with the text.
    const Rect margins{3, 3, 3, 3};
    const RGBColor black{0, 0, 0};
    QTESetInfo(1, &black, &margins, 1, 1, e);
    text::Editor& r = text::Of(e);
    r.pattern = text::MakePattern({0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00});
    r.patternKind = text::kOtherKind;
    r.backgroundKind = text::kBlackKind;
    // Style left "double" selected; this puts the caret back at the start.
    QTESetSelect(0, 0, e);
    QTESetEditDraw(1, e);
    // Lines are worked out again after the changes made directly on the record and its paragraphs.
    QTECalText(e);
    QTEActivate(e);
    return e;
}

void DrawEditorSampler(GrafPtr* current, GrafPtr port, EditorShot shot) {
    *current = port;
    ML_EraseRect(port, &port->portRect);
    QTEHandle e = MakeSampleEditor(shot == EditorShot::kTurned900 ? 900 : 0);
    if (!e) return;
    // From 7 to 64, across the first return. The selection shots add 40 and end at 104, five
    // characters into the third paragraph.
    const auto [from, to] = Find("bold, italic and larger text.\rStrike Small Super Sub caps");
    switch (shot) {
        case EditorShot::kSelectionActive:
            QTESetSelect(from, to + 40, e);
            break;
        case EditorShot::kSelectionOutlined:
            QTESetSelect(from, to + 40, e);
            // 1 here keeps the selection as an outline, where the other shots pass 0.
            QTEDeactivate(1, e);
            break;
        case EditorShot::kScrolled:
            QTEDeactivate(0, e);
            // A negative amount moves the text up, which shows what lies further down.
            QTEPinScroll(0, -60, e);
            break;
        case EditorShot::kTyped: {
            // Typed key by key before "bold" in the first paragraph: smart
            // quotes and a tab; a word and a character taken back (option
            // and plain Backspace); then bold set at the caret and typed
            // with a return.
            QTESetSelect(from, from, e);
            // Must be on before the keys arrive, as the quotes are typed in one by one.
            QTESmartQuotes(1, e);
            auto type = [e](const char* keys, uint16_t modifiers) {
                for (const char* k = keys; *k; ++k) QTEKey(uint8_t(*k), modifiers, 0, e);
            };
            type("\"Typed\" it's\tdone wrongx", 0);
            type("\b", 0x0800);
            type("\b", 0);
            const TextStyle bold{0, kFaceBold, 0, {0, 0, 0}};
            // Nothing is selected, so the face waits at the caret for the keys typed next. 2 is
            // the face mode, as in MakeSampleEditor.
            QTESetStyle(2, &bold, e);
            type("bold\r", 0);
            QTEDeactivate(0, e);
            break;
        }
        case EditorShot::kParaStyles: {
            // The first paragraph centred; the second double spaced with a
            // left margin of 24 and a first-line indent of 12.
            QTESetSelect(from, from, e);
            QTESetJust(1, e);
            const auto [third, thirdEnd] = Find("Strike Small Super Sub caps");
            (void)thirdEnd;
            // Offset 37, the start of the second paragraph; the caret alone picks the paragraph to
            // style.
            QTESetSelect(third, third, e);
            text::ParaStyle p = text::DefaultParaStyle();
            p.lineSpacing = 2 << 16;
            p.leftMargin = 24 << 16;
            p.indent = 12 << 16;
            uint8_t record[kParaStyleSize];
            // QTESetParaStyle takes the style as a flat record, so it is written out into bytes
            // first.
            text::WriteParaStyle(p, record);
            QTESetParaStyle(0x52, record, e);
            QTEDeactivate(0, e);
            break;
        }
        case EditorShot::kWordSelected: {
            // Offset 15, inside "italic" (13 to 19). Both clicks use the same point, which makes
            // them a double click.
            const Point word = PointAt(e, Find("italic").first + 2);
            QTEClick(word, 0, e);
            QTEClick(word, 0, e);
            break;
        }
        case EditorShot::kDragCaret:
            QTESetSelect(Find("Plain").first, Find("Plain").second, e);
            // The drag enters and is not ended, so its caret is still showing when the picture is
            // complete.
            QTEDragEnter(PointAt(e, Find("word").first), e);
            break;
        case EditorShot::kPastedStyles: {
            const auto [pasteFrom, pasteTo] = Find("bold, italic and larger ");
            QTESetSelect(pasteFrom, pasteTo, e);
            // Only the low byte of the result is tested; when it is zero nothing is pasted.
            if (QTECopy(e) & 0xFF) {
                // The first "paragraph" with a return after it is in "A centred paragraph", at
                // 109. The empty selection there makes the paste an insertion that replaces
                // nothing.
                const int32_t at = Find("paragraph\r").first;
                QTESetSelect(at, at, e);
                (void)QTEStylPaste(nullptr, 1, e);
            }
            QTEDeactivate(0, e);
            break;
        }
        // The plain view and the turned editor come here and only lose their active look.
        default:
            QTEDeactivate(0, e);
            break;
    }
    // Every shot ends here, its drawing already done by the calls above.
    QTEDispose(e);
}

}  // namespace qxdesk
