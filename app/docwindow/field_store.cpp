// Storing the active field's value and the hooks that keep the editor and
// the stored value in step.
#include "app/docwindow/field_store.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/calc/document_formats.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/editor_styles.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_exit.h"
#include "app/docwindow/validation_failure.h"
#include "app/exchange/spell_as_you_type.h"
#include "app/exchange/spell_checking.h"
#include "app/records/field_options.h"
#include "app/records/field_writes.h"
#include "app/records/record_edits.h"
#include "app/records/relation_table.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "engine/intl.h"
#include "toolbox/memory.h"

namespace {

constexpr uint8_t kTwoDigitYearsIn1900s = 1;
constexpr int16_t kUndoNone = 0;

bool StoresValues(const FieldEditState& s) {
    return s.editKind == kEditField && s.displayKind >= kDisplayText &&
           s.displayKind <= kDisplayPopUpMenu;
}

// The reference a store of the active field writes through: a portal
// row's field into the related record itself.
FieldRefRecord StoreReference(const ActiveFieldState& a) {
    FieldRefRecord ref = a.field;
    ref.layoutObject = nullptr;
    if (a.portalInstance && a.editInstance == a.portalInstance) {
        ref.relationKey.fill(0);
        ref.context = ref.resolved;
    }
    return ref;
}

// The accessor's bytes: its handle, else its short buffer.
std::string AccessorBytes(const FieldValueAccessor& v) {
    if (v.value && *v.value) {
        const int32_t n = std::clamp<int32_t>(v.length, 0, int32_t(GetHandleSize(v.value)));
        return std::string(reinterpret_cast<const char*>(*v.value), size_t(n));
    }
    if (v.text) return std::string(reinterpret_cast<const char*>(v.text + 1), v.text[0]);
    return {};
}

bool SameField(const FieldRefRecord& a, const FieldRefRecord& b) {
    return a.fieldKey == b.fieldKey && a.relationKey == b.relationKey &&
           std::max<int16_t>(a.repetition, 1) == std::max<int16_t>(b.repetition, 1);
}

void DropStyles(FieldValueAccessor* v) {
    if (v->styleRuns) DisposeHandle(v->styleRuns);
    if (v->paragraphs) DisposeHandle(v->paragraphs);
    v->styleRuns = v->paragraphs = nullptr;
    v->styleWord = 0;
}

// The stored value shown again: the editor reloaded from the record with
// its caret kept as far as the value reaches, the field redrawn.
void ShowStoredValue() {
    FieldEditState& s = EditState();
    if (!s.editor) {
        // A container: its stored object is taken again.
        LoadActiveFieldValue();
        InvalidateFieldArea(true);
        return;
    }
    int32_t start = 0, end = 0;
    QTEGetSelRange(&start, &end, s.editor);
    const bool drew = QTEGetEditDraw(s.editor) & 0xFF;
    LoadActiveFieldValue();
    const int32_t length = QTEGetTextLen(s.editor);
    QTESetEditDraw(0, s.editor);
    QTESetSelect(std::min(start, length), std::min(end, length), s.editor);
    QTESetEditDraw(drew, s.editor);
    InvalidateFieldArea(true);
}

// The value becomes the editor's text; the caret stays where it was as
// far as the new text reaches. The editor's error is left in editorError.
void ShowValueInEditor(const FieldValueAccessor& accessor) {
    FieldEditState& s = EditState();
    EditorPortScope port;
    const std::string text = AccessorBytes(accessor);
    int32_t start = 0, end = 0;
    QTEGetSelRange(&start, &end, s.editor);
    const bool drew = QTEGetEditDraw(s.editor) & 0xFF;
    QTESetEditDraw(0, s.editor);
    s.editorError = 0;
    QTEInsert(text.data(), int32_t(text.size()), nullptr, 1, s.editor);
    const int32_t length = QTEGetTextLen(s.editor);
    QTESetSelect(std::min(start, length), std::min(start, length), s.editor);
    QTESetEditDraw(drew, s.editor);
}

// The write hook is taken off the edit's document for the store (its own
// store must not come back into it) and put back as it was.
class WriteHookPause {
  public:
    explicit WriteHookPause(RelationInstance* r) : d_(r ? r->document : nullptr) {
        if (!d_) return;
        saved_ = d_->storeHook;
        d_->storeHook = nullptr;
    }
    ~WriteHookPause() {
        if (d_) d_->storeHook = saved_;
    }
    WriteHookPause(const WriteHookPause&) = delete;
    WriteHookPause& operator=(const WriteHookPause&) = delete;

  private:
    DocumentRecord* d_;
    ValueHook saved_ = nullptr;
};

// The text held in the editor stored through the record layer: 0 or the
// store's code.
int16_t StoreEditorText(uint8_t mode, ErrorCallBack callBack) {
    FieldEditState& s = EditState();
    ActiveFieldState& a = ActiveField();
    Handle bytes = nullptr;
    uint8_t shortText[256] = {};
    const bool text = s.fieldType == kFieldText;
    if (text) {
        bytes = NewHandle(0);
        if (!bytes) return kEditorCopyFailed;
    }
    FieldValueAccessor value{};
    InitValueAccessor(text ? nullptr : shortText, bytes, 0, &value);
    int16_t error = ReadEditorValueInto(&value, false);
    const int32_t typed = s.editor ? QTEGetTextLen(s.editor) : 0;
    if (error == 0 && (typed > 0 || !s.emptyAtEntry)) {
        FieldRefRecord ref = StoreReference(a);
        if (ref.summary.fieldClass != kFieldGlobal) error = BeginRecordEdit(a.editInstance, 0);
        if (error == 0) {
            value.document = a.document;
            error = StoreFieldValue(a.editInstance, &ref, &value, mode, callBack);
        }
        const int32_t stored = value.text ? value.text[0] : value.length;
        if (error == 0 && s.editor && stored != QTEGetTextLen(s.editor)) {
            // The record holds another form (a date rewritten, a value cut
            // or filled in): the field is drawn from the record.
            QTEDeactivate(0, s.editor);
            InvalidateFieldArea(true);
        }
        if (error == 0) s.emptyAtEntry = false;
    }
    DisposeValueAccessor(&value);
    if (bytes) DisposeHandle(bytes);
    return error;
}

// The container's value (its object's key and file) stored through the
// record layer's container store: 0 or the store's code. An OLE object's
// key is set once more after the store, which may have copied it.
int16_t StoreContainerValue(uint8_t mode, ErrorCallBack callBack) {
    FieldEditState& s = EditState();
    ActiveFieldState& a = ActiveField();
    uint8_t key[256] = {};
    std::memcpy(key, s.containerKey.data(), std::min<size_t>(s.containerKey[0], 5) + 1);
    FieldValueAccessor value{};
    InitValueAccessor(key, nullptr, key[0], &value);
    value.document = s.containerDocument;
    FieldRefRecord ref = StoreReference(a);
    int16_t error = 0;
    if (ref.summary.fieldClass != kFieldGlobal) error = BeginRecordEdit(a.editInstance, 0);
    if (error == 0) error = StoreFieldValue(a.editInstance, &ref, &value, mode, callBack);
    if (error == 0 && s.oleObject && key[0] != 0 &&
        (!s.containerDocument || s.containerDocument == ref.resolved))
        error = SetContainerReference(a.editInstance, &ref, key, 0);
    DisposeValueAccessor(&value);
    return error;
}

}  // namespace

int16_t StoreActiveFieldValue(uint8_t finish, uint8_t mode, uint8_t quiet) {
    FieldEditState& s = EditState();
    ActiveFieldState& a = ActiveField();
    const bool container = s.displayKind == kDisplayContainer;
    if (!StoresValues(s) || !a.editInstance || (!s.editor && !container) ||
        !(s.valueChanged || a.typed))
        return 0;
    int16_t error = 0;
    {
        EditorPortScope port;
        WriteHookPause pause(a.editInstance);
        const ErrorCallBack callBack = quiet ? QuietValidationAnswer : HandleValidationFailure;
        error = container ? StoreContainerValue(mode, callBack) : StoreEditorText(mode, callBack);
    }
    if (error == 0) {
        // The word typed last is checked once the field is left.
        if (finish && !container && IsSpellableEditor(s.editWindow)) SpellCheckLastWord();
        // An OLE object keeps its undo record across the store.
        if (finish && !(container && s.oleObject)) SetUndoAction(a.document, kUndoNone);
        s.valueChanged = a.typed = false;
    } else if (error == 1 || error == kQuietlyRefused) {
        // The record keeps (or went back to) its stored value: so does the
        // screen.
        s.valueChanged = a.typed = false;
        ShowStoredValue();
    }
    // A failed check leaves the field active to be corrected. Any other
    // refusal (a full disk, a refusing host, memory) keeps the text and its
    // selection as typed and the flag set, so the exit is refused and the
    // next one stores again.
    return error;
}

int16_t ReadEditorValueInto(FieldValueAccessor* v, bool selectionOnly) {
    FieldEditState& s = EditState();
    v->document = ValueFormatWindow(s.editWindow);
    QTEHandle e = s.editor;
    if (!e) {
        v->length = 0;
        if (v->text) v->text[0] = 0;
        return 0;
    }
    int32_t start = 0, end = kQTEMaxText;
    if (selectionOnly) QTEGetSelRange(&start, &end, e);
    const int32_t whole = QTEGetTextLen(e);
    end = std::min(end, whole);
    start = std::clamp<int32_t>(start, 0, end);
    const bool textField = s.fieldType == kFieldText;
    Handle source = QTEGetTextHandle(e);
    if (!v->value || (!textField && v->text)) {
        const int32_t n = std::min<int32_t>(end - start, 255);
        if (v->text) {
            v->text[0] = uint8_t(n);
            if (n > 0 && source && *source) std::memcpy(v->text + 1, *source + start, size_t(n));
        }
        v->length = n;
        if (s.fieldType == kFieldDate && n > 0) NormalizeDateText(v);
        return 0;
    }
    const bool styled = end > start && textField;
    Handle runs = styled ? NewHandle(0) : nullptr;
    Handle paragraphs = styled ? NewHandle(0) : nullptr;
    const bool copied = QTECopyData(e, start, end, v->value, runs, paragraphs) & 0xFF;
    DropStyles(v);
    if (!copied) {
        if (runs) DisposeHandle(runs);
        if (paragraphs) DisposeHandle(paragraphs);
        const bool lost = end > start;
        v->length = 0;
        return lost ? kEditorCopyFailed : 0;
    }
    if (v->text) v->text[0] = 0;
    v->length = end - start;
    v->styleRuns = runs;
    v->paragraphs = paragraphs;
    v->stylesMapped = 1;
    v->paragraphsSwapped = 1;
    if (runs && GetHandleSize(runs) >= 2) {
        const auto* r = reinterpret_cast<const uint8_t*>(*runs);
        v->styleWord = uint16_t(r[0] << 8 | r[1]);
    }
    if (styled) {
        ApplyObjectTextStyle(s.editWindow, v, false);
        TextAttributes attributes = s.text;
        const uint16_t mode =
            SetEditorStyleFromObject(s.editWindow, runs, paragraphs, &attributes,
                                     s.object.index >= 0 ? &s.object : nullptr, false);
        // The field's own style throughout: stored as plain text.
        if (mode == 0) DropStyles(v);
    }
    if (s.fieldType == kFieldDate && v->length > 0) NormalizeDateText(v);
    return 0;
}

void NormalizeDateText(FieldValueAccessor* v) {
    uint8_t text[256] = {};
    const bool inHandle = !v->text && v->value && *v->value;
    if (v->text) {
        std::memcpy(text, v->text, size_t(v->text[0]) + 1);
    } else if (inHandle) {
        const int32_t n = std::clamp<int32_t>(v->length, 0, 255);
        text[0] = uint8_t(n);
        std::memcpy(text + 1, *v->value, size_t(n));
    } else {
        return;
    }
    const IntlFormatRec& format = v->document ? FormatInUse(v->document) : SystemFormat();
    DRec date{};
    Intl_DateStrToDRec(text, &date, &format, kTwoDigitYearsIn1900s);
    // Valid, or valid with only the year assumed.
    if (date.state > kDateYearFilledIn) return;
    uint8_t out[256] = {};
    Intl_DRecToDateStr(&date, out, &format);
    if (v->text) {
        std::memcpy(v->text, out, size_t(out[0]) + 1);
        v->length = out[0];
        return;
    }
    const int32_t rest = std::max<int32_t>(v->length - text[0], 0);
    const int32_t length = out[0] + rest;
    if (GetHandleSize(v->value) < uint32_t(length) || v->exactSize) {
        // The bytes after the first 255 move with the new length.
        std::string tail(reinterpret_cast<const char*>(*v->value) + text[0], size_t(rest));
        SetHandleSize(v->value, uint32_t(length));
        if (MemError() != 0) return;
        std::memcpy(*v->value + out[0], tail.data(), tail.size());
    } else if (rest > 0) {
        std::memmove(*v->value + out[0], *v->value + text[0], size_t(rest));
    }
    std::memcpy(*v->value, out + 1, out[0]);
    v->length = length;
}

void QuietValidationAnswer(FieldRefRecord*, int16_t* code) {
    if (*code == 0) return;
    RecordQuietError(*code);
    *code = kQuietlyRefused;
}

bool LiveFieldValueCallback(RelationInstance* holder, FieldRefRecord* ref,
                            FieldValueAccessor* accessor, int16_t* error) {
    const FieldEditState& s = EditState();
    const ActiveFieldState& a = ActiveField();
    if (s.displayKind == kDisplayContainer || !s.editor || s.editKind != kEditField) return true;
    if (!a.editInstance || !SameRelationInstance(holder, a.editInstance) ||
        !SameField(*ref, a.field))
        return true;
    *error = ReadEditorValueInto(accessor, false);
    return false;
}

bool FieldValueChangedCallback(RelationInstance* holder, FieldRefRecord* ref,
                               FieldValueAccessor* accessor, int16_t* error) {
    FieldEditState& s = EditState();
    ActiveFieldState& a = ActiveField();
    if (!a.editInstance || !SameRelationInstance(holder, a.editInstance) ||
        !SameField(*ref, a.field) || s.editKind != kEditField)
        return true;
    const bool readOnly = s.flags & kEditReadOnly;
    if (readOnly || !s.editor) {
        // A container (or a field the user may not change) is stored as
        // usual; the field is drawn again from the record. A lookup may
        // fill a field the user may not change when its relationship
        // allows edits: the editor shows the value the record takes.
        const bool lookup = (ref->summary.options1 & field_options::kLookup) != 0;
        if (s.editor && lookup && RelationIsEditable(holder, 0)) ShowValueInEditor(*accessor);
        InvalidateFieldArea(true);
        return true;
    }
    ShowValueInEditor(*accessor);
    // Undo does not reach behind a value set from elsewhere.
    SetUndoAction(a.document, kUndoNone);
    if (s.editorError != 0) {
        *error = int16_t(s.editorError);
        return false;
    }
    s.valueChanged = true;
    a.typed = true;
    InvalidateFieldArea(false);
    *error = StoreActiveFieldValue(0, 1, 0);
    return false;
}

void InstallFieldValueCallbacks(bool install) {
    // The document that holds them: taken off that one, whatever instance
    // the edit has moved to since (a portal row's record).
    static DocumentRecord* hooked = nullptr;
    if (hooked) {
        if (hooked->readHook == LiveFieldValueCallback) hooked->readHook = nullptr;
        if (hooked->storeHook == FieldValueChangedCallback) hooked->storeHook = nullptr;
        hooked = nullptr;
    }
    if (!install) return;
    const FieldEditState& s = EditState();
    RelationInstance* r = ActiveField().editInstance ? ActiveField().editInstance : s.relation;
    if (!r || !r->document) return;
    hooked = r->document;
    SetRelationCallback(r, 1, LiveFieldValueCallback);
    SetRelationCallback(r, 0, FieldValueChangedCallback);
}

int16_t StoreActiveField(uint8_t store, uint8_t validate, uint8_t same) {
    return StoreActiveFieldValue(store, validate, same);
}
