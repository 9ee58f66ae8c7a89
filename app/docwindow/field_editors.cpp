// Loading a field's styled value into an editor.
#include "app/docwindow/field_editors.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "app/docwindow/editor_styles.h"
#include "app/docwindow/field_edit_state.h"
#include "app/files/documents.h"
#include "app/layout/object_geometry.h"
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
