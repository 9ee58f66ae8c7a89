// Loading a field's styled value into an editor.
#include "app/docwindow/field_editors.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "app/docwindow/editor_styles.h"
#include "app/docwindow/field_edit_state.h"
#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "app/layout/object_geometry.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/support/memory_calls.h"
#include "engine/field_defs.h"
#include "toolbox/memory.h"
#include "toolbox/para_styles.h"

namespace {

// The object flag the editor keeps in its reserved place.
constexpr uint16_t kObjectFlagBit3 = 0x0008;
// Paragraph modes of an object's own paragraph style.
constexpr uint16_t kWholeParagraph = 0x80FF, kTabsOnly = 0x8080;
constexpr uint16_t kStoredParagraphBits = 0x7F00, kStoredTabsBit = 0x8000;
constexpr int32_t kAllText = kQTEMaxText;

// Drawing and lay-out-always switched off for a load, restored after.
class QuietEditor {
  public:
    explicit QuietEditor(QTEHandle e)
        : e_(e), calc_(QTESetCalcAlways(0, e) & 0xFF), draw_(QTEGetEditDraw(e) & 0xFF) {
        QTESetEditDraw(0, e);
    }
    ~QuietEditor() {
        QTESetCalcAlways(calc_, e_);
        QTECalText(e_);
        QTESetEditDraw(draw_, e_);
    }
    QuietEditor(const QuietEditor&) = delete;
    QuietEditor& operator=(const QuietEditor&) = delete;

  private:
    QTEHandle e_;
    int16_t calc_;
    int16_t draw_;
};

int16_t WordOf(const uint8_t* record, size_t at) {
    int16_t v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}

// A field attribute record's text flags and colour (memory order).
constexpr size_t kObjectFlagsAt = 8, kObjectColourAt = 10;

// The paragraph mode of the object's own style: everything, or only the
// tabs when the stored text fixes its other paragraph attributes, none
// when it fixes its tabs too.
uint16_t OwnParagraphMode(uint16_t styleWord) {
    uint16_t mode = (styleWord & kStoredParagraphBits) ? kTabsOnly : kWholeParagraph;
    if (styleWord & kStoredTabsBit) mode &= uint16_t(~kTabsOnly);
    return mode;
}

}  // namespace

void LoadFieldIntoEditor(QTEHandle e, DocumentRecord* d, FieldValueAccessor* a,
                         const TextAttributes& attributes, const LayoutObjectRecord* object,
                         const Rect& rect, int16_t mode) {
    if (!e || !a) return;
    EditorPortScope port;
    QuietEditor quiet(e);
    const uint16_t flags = attributes.paragraphFlags;
    const FieldEditState& s = EditState();
    const bool live = e == s.editor && (s.editKind == kEditField || s.editKind == kEditLayoutText);
    int16_t just = ObjectJust(flags);
    // A number aligned by default stands at the right, as the record
    // drawing draws it.
    if (live && s.editKind == kEditField && just == kJustFull && s.fieldType == kFieldNumber)
        just = kJustRight;
    const int16_t spacing = ObjectLineSpacing(flags);
    const int16_t vertical = ObjectVerticalAlignment(flags);
    const int32_t objectFlag = object && (object->entry.flags & kObjectFlagBit3) ? 1 : 0;
    const int32_t rotation = object ? ObjectRotation(object->entry) : 0;
    // The size comes zoomed for the call.
    const TextStyle style = EditorStyleOf(d, attributes, 100);

    // The text: the short buffer, or the handle's bytes (copied when the
    // handle is the editor's own, which the editor empties as it starts).
    const int32_t length = std::max<int32_t>(a->length, 0);
    const void* text = nullptr;
    std::vector<uint8_t> copy;
    bool locked = false;
    if (a->text) {
        text = a->text + 1;
    } else if (a->value && *a->value) {
        const int32_t held = std::min<int32_t>(length, GetHandleSize(a->value));
        if (a->value == QTEGetTextHandle(e)) {
            copy.assign(reinterpret_cast<uint8_t*>(*a->value),
                        reinterpret_cast<uint8_t*>(*a->value) + held);
            text = copy.data();
        } else {
            HLock(a->value);
            locked = true;
            text = *a->value;
        }
    }
    const int32_t n = a->text ? std::min<int32_t>(length, a->text[0])
                              : (a->value ? std::min<int32_t>(length, GetHandleSize(a->value)) : 0);
    const int32_t zoom = d && d->drawing.zoom > 0 ? d->drawing.zoom : 100;
    QTESetRecord(&rect, &rect, FieldMaximumWidth(zoom), text, text ? n : 0, &style, just, spacing,
                 objectFlag, rotation, live ? 1 : 0, 0, 0, a->styleRuns, a->paragraphs, vertical,
                 mode, ZoomToWindow, reinterpret_cast<intptr_t>(d), e);
    if (locked) HUnlock(a->value);

    if (object && (flags & kParaNotDefault)) {
        const uint16_t paragraphMode = OwnParagraphMode(a->styleWord);
        if (paragraphMode != 0) {
            std::array<uint8_t, kParaStyleSize> own = attributes.paragraphStyle;
            std::memcpy(own.data() + 26, &just, sizeof just);
            QTEZoomParaStyle(ZoomToWindow, reinterpret_cast<intptr_t>(d), own.data());
            QTESetSelect(0, kAllText, e);
            QTESetParaStyle(int16_t(paragraphMode), own.data(), e);
            QTESetSelect(kAllText, kAllText, e);
        }
    }
    const uint16_t fixed = a->styleWord & 0xFF;
    if (a->styleRuns && fixed != kModeAllCharacter) {
        QTESetSelect(0, kAllText, e);
        QTESetStyle(int16_t(kModeAllCharacter - (fixed & kModeAllCharacter)), &style, e);
        QTESetSelect(kAllText, kAllText, e);
    }
}

TextAttributes ObjectTextAttributes(const LayoutObjectRecord& o) {
    TextAttributes a;
    const int16_t size = WordOf(o.attributes, kObjectSizeAt);
    if (o.index < 0 || size <= 0) return a;
    a.font = WordOf(o.attributes, kObjectFontAt);
    a.size = size;
    a.style = uint16_t(WordOf(o.attributes, kObjectFaceAt));
    a.paragraphFlags = uint16_t(WordOf(o.attributes, kObjectFlagsAt));
    std::memcpy(&a.colour, o.attributes + kObjectColourAt, sizeof a.colour);
    return a;
}

bool LoadTextObjectIntoEditor(QTEHandle e, DocumentRecord* d, const LayoutObjectRecord& object,
                              const Rect& rect) {
    if (!e || !d) return false;
    const EditorPortScope port;
    const slots::Slot texts = LayoutTextSlot(d->currentLayout);
    Handle bytes = NewHandle(0);
    if (!bytes) return false;
    FieldValueAccessor value{};
    InitValueAccessor(nullptr, bytes, 0, &value);
    value.document = d;
    if (texts != slots::kNoSlot && HasOwnKey(object.entry))
        ReadStoredFieldValue(d, texts, object.entry.ownKey, &value);
    // A text the handle could not take whole is not edited: saving it
    // would cut the stored text.
    const bool whole =
        int64_t(GetHandleSize(bytes)) >= int64_t(value.length) && value.length <= kQTEMaxText;
    if (whole) {
        ApplyObjectTextStyle(d, &value, true);
        TextAttributes zoomed = ObjectTextAttributes(object);
        const int32_t zoom = d->drawing.zoom > 0 ? d->drawing.zoom : 100;
        zoomed.size = int16_t(std::clamp<int64_t>(int64_t(zoomed.size) * zoom / 100, 1, 1020));
        LoadFieldIntoEditor(e, d, &value, zoomed, &object, rect, kGrowDownMode);
    }
    DisposeValueAccessor(&value);
    DisposeHandle(bytes);
    return whole;
}

bool SaveEditorToTextObject(QTEHandle e, DocumentRecord* d, const LayoutObjectRecord& object) {
    const slots::Slot texts = d ? LayoutTextSlot(d->currentLayout) : slots::kNoSlot;
    if (!e || texts == slots::kNoSlot || !HasOwnKey(object.entry)) return false;
    const EditorPortScope port;
    Handle bytes = NewHandle(0), runs = NewHandle(0), paragraphs = NewHandle(0);
    FieldValueAccessor value{};
    InitValueAccessor(nullptr, bytes, 0, &value);
    value.document = d;
    const int32_t length = std::min<int32_t>(QTEGetTextLen(e), kAllText);
    const bool copied =
        bytes && runs && paragraphs && (QTECopyData(e, 0, length, bytes, runs, paragraphs) & 0xFF);
    if (copied) {
        value.length = length;
        value.styleRuns = runs;
        value.paragraphs = paragraphs;
        value.stylesMapped = 1;
        value.paragraphsSwapped = 1;
        if (GetHandleSize(runs) >= 2) {
            const auto* r = reinterpret_cast<const uint8_t*>(*runs);
            value.styleWord = uint16_t(r[0] << 8 | r[1]);
        }
        // Unzoomed first, so the runs compare with the object's own sizes.
        ApplyObjectTextStyle(d, &value, false);
        TextAttributes attributes = ObjectTextAttributes(object);
        const uint16_t mode =
            SetEditorStyleFromObject(d, runs, paragraphs, &attributes, &object, false);
        MapStyleRunFonts(d, &value);
        // Runs that only repeat the object's own style are not kept.
        if (mode == 0) DisposeValueAccessor(&value);
    } else {
        // The runs could not be copied: the plain text alone is stored.
        if (runs) DisposeHandle(runs);
        if (paragraphs) DisposeHandle(paragraphs);
        runs = paragraphs = nullptr;
        Handle text = QTEGetTextHandle(e);
        if (bytes && text && *text) {
            SetHandleSize(bytes, uint32_t(length));
            if (GetHandleSize(bytes) == uint32_t(length)) BlockMoveData(*text, *bytes, length);
        }
        if (!bytes || !text || GetHandleSize(bytes) != uint32_t(length)) {
            if (bytes) DisposeHandle(bytes);
            return false;
        }
        value.length = length;
    }
    const int16_t error = WriteStoredValue(d, texts, object.entry.ownKey, &value);
    DisposeValueAccessor(&value);
    DisposeHandle(bytes);
    return error == 0;
}
