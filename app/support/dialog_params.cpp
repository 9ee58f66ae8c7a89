// Parameter texts ^0 to ^3: the global ones, each dialog's own copy, and
// their markers replaced in texts.
#include <cstring>

#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "support/dialog_records.h"
#include "win/windows.h"

namespace dialogs {
namespace {

// The markers of `text` replaced by `params`; false when it holds none.
bool Replace(const SavedParamTexts& params, const uint8_t* text, size_t length, std::string* out) {
    bool any = false;
    out->clear();
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '^' && i + 1 < length && text[i + 1] >= '0' && text[i + 1] <= '3') {
            // Byte 0 of a parameter text is its length, so with 3, 'A', 'b', 'c' in params[1] a
            // "^1" becomes "Abc". What is put in is not scanned again: a "^2" inside a parameter
            // text stays as written.
            const auto& p = params[size_t(text[i + 1] - '0')];
            out->append(reinterpret_cast<const char*>(p.data() + 1), p[0]);
            ++i;
            any = true;
        } else {
            *out += char(text[i]);
        }
    }
    return any;
}

SavedParamTexts TextsFor(DialogPtr dialog) {
    const DialogRecord* r = RecordOf(dialog);
    // The dialog's own copy counts only once the dialog carries its visible mark; until then the
    // global texts apply.
    if (r && DialogVisibleMark(dialog)) return r->params;
    SavedParamTexts global;
    SaveDialogParamText(&global);
    return global;
}

}  // namespace

void SubstituteInto(DialogPtr dialog, uint8_t* text) {
    std::string out;
    if (!Replace(TextsFor(dialog), text + 1, text[0], &out)) return;
    // The length byte holds at most 255, so a longer result is cut there. The buffer needs room
    // for 256 bytes, however short the text was on entry.
    text[0] = uint8_t(std::min<size_t>(out.size(), 255));
    std::memcpy(text + 1, out.data(), text[0]);
}

}  // namespace dialogs

using namespace dialogs;

void SetDialogParamText(const uint8_t* t0, const uint8_t* t1, const uint8_t* t2,
                        const uint8_t* t3) {
    ParamText(t0, t1, t2, t3);
    DialogPtr d = GetCurrentDialog();
    if (!RecordOf(d)) return;
    // The copy is taken from the global texts, so it must follow ParamText, and the redrawing
    // below must follow the copy.
    SaveDialogParamText(d);
    RenderGroupBoxes(d);
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (ItemTypeOf(c) == kStaticItemType) InvalidateRect(c, nullptr, TRUE);
}

void SaveDialogParamText(DialogPtr dialog) {
    if (DialogRecord* r = RecordOf(dialog)) SaveDialogParamText(&r->params);
}

void RestoreDialogParamText(DialogPtr dialog) {
    if (const DialogRecord* r = RecordOf(dialog)) RestoreDialogParamText(r->params);
}

Handle SubstituteParams(DialogPtr dialog, Handle text) {
    if (!text) return text;
    // Unlike TextsFor, this takes the dialog's own copy even before the dialog is marked visible.
    const SavedParamTexts params = RecordOf(dialog) ? RecordOf(dialog)->params : [] {
        SavedParamTexts global;
        SaveDialogParamText(&global);
        return global;
    }();
    std::string out;
    if (!Replace(params, reinterpret_cast<const uint8_t*>(*text), GetHandleSize(text), &out))
        return text;
    // The caller's handle stays as it was: the changed text is a new one.
    Handle made = NewHandle(uint32_t(out.size()));
    // Without memory the text goes back with its markers. A caller tells a new handle from its own
    // by comparing the two.
    if (!made) return text;
    if (!out.empty()) std::memcpy(*made, out.data(), out.size());
    return made;
}
