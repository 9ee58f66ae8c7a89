// Entering a field: the edit state filled, the shared editor placed over
// the field and loaded with its value.
#include "app/docwindow/field_activation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/container_actions.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/editor_styles.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_editors.h"
#include "app/docwindow/portal_scroll.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/value_list_controls.h"
#include "app/docwindow/value_list_menu.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/exchange/spell_checking.h"
#include "app/files/documents.h"
#include "app/layout/layout_menu_calls.h"
#include "app/layout/layout_objects.h"
#include "app/layout/layout_parts.h"
#include "app/layout/object_geometry.h"
#include "app/layout/object_records.h"
#include "app/records/field_values.h"
#include "app/records/record_edits.h"
#include "app/records/related_sets.h"
#include "app/records/value_lists.h"
#include "app/support/drawing_calls.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/port_stack.h"
#include "app/support/script_services.h"
#include "engine/field_defs.h"
#include "toolbox/datetime.h"
#include "toolbox/memory.h"
#include "toolbox/port_coords.h"

namespace {

FieldEntryEvent g_pending;
bool g_hasPending = false;

constexpr int16_t kFullTurn = 3600, kQuarterTurn = 900, kHalfTurn = 1800, kThreeQuarters = 2700;
constexpr uint8_t kContainerTypeByte = 5;
constexpr int16_t kEditorFailed = 2011;
constexpr uint16_t kShiftKey = 0x0200;

// The record drawing sets a value two pixels inside the field's text
// rectangle on either side; the editor draws a pixel inside its
// destination's left and against its right. Its rectangles are narrowed to
// match, so entering a field does not move its text.
Rect EditorTextRect(const Rect& text) {
    Rect r = text;
    if (r.right - r.left > 3) {
        r.left = int16_t(r.left + 1);
        r.right = int16_t(r.right - 2);
    }
    return r;
}

int32_t ZoomOf(const DocumentRecord* d) {
    return d && d->drawing.zoom > 0 ? d->drawing.zoom : 100;
}

// Layout units to window pixels of the record area, moved down by the
// pixels given.
Rect ToWindow(DocumentRecord* d, const Rect& units, int32_t down) {
    Rect area{};
    if (d) GetWindowPartRect(d, &area, nullptr, kRecordAreaPart);
    const int32_t h = area.left - (d ? d->drawing.scrollH : 0);
    const int32_t v = area.top - (d ? d->drawing.scrollV : 0) + down;
    return Rect{Clamp16(h + ZoomedLength(d, units.left)), Clamp16(v + ZoomedLength(d, units.top)),
                Clamp16(h + ZoomedLength(d, units.right)),
                Clamp16(v + ZoomedLength(d, units.bottom))};
}

// The pixels a field in a portal moves down for its record.
int32_t PortalShift(DocumentRecord* d, int16_t portal, int32_t record, bool inActivePortal) {
    if (portal < 0 || (record <= 1 && !inActivePortal)) return 0;
    Rect row{};
    int16_t rowHeight = 0;
    if (!GetPortalRowRect(d->currentLayout, portal, 0, 0, &row, &rowHeight)) return 0;
    const FieldEditState& s = EditState();
    if (inActivePortal && s.editWindow == d && s.portalIndex == portal)
        return ZoomedLength(d, int64_t(record - s.portalFirstShown) * rowHeight) +
               s.portalRemainder;
    return ZoomedLength(d, int64_t(record - 1) * rowHeight);
}

// The rectangle turned a quarter about its centre and moved inside the
// content.
Rect TurnedInside(const Rect& r, const Rect& content) {
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    const int32_t ch = (r.left + r.right) / 2, cv = (r.top + r.bottom) / 2;
    int32_t left = ch - h / 2, top = cv - w / 2;
    left = std::max<int32_t>(std::min<int32_t>(left, content.right - h), content.left);
    top = std::max<int32_t>(std::min<int32_t>(top, content.bottom - w), content.top);
    return Rect{Clamp16(left), Clamp16(top), Clamp16(left + h), Clamp16(top + w)};
}

// The document window's whole-window part current for the scope; the port
// and part before it come back at the end.
class WholeWindowPort {
  public:
    explicit WholeWindowPort(DocumentRecord* d) : pushed_(d && d->drawing.port) {
        if (!pushed_) return;
        PushPort();
        SetWindowPort(&d->drawing, kWholeWindowPart);
    }
    ~WholeWindowPort() {
        if (pushed_) PopPort();
    }
    WholeWindowPort(const WholeWindowPort&) = delete;
    WholeWindowPort& operator=(const WholeWindowPort&) = delete;

  private:
    bool pushed_;
};

bool Drawable(const DocumentRecord* d) {
    return d && !d->wholeContentInvalid && !EditState().noDraw;
}

void EraseAndInvalidate(DocumentRecord* d, const Rect& r) {
    (void)r;
    // The record display redraws the area with the field's part fill.
    if (d) d->wholeContentInvalid = 1;
}

// Step 5: a rotated field is edited unrotated; the click point follows.
void UnrotateField(DocumentRecord* d, FieldEntryEvent* event) {
    FieldEditState& s = EditState();
    const Rect content = d ? d->contentRect : Rect{};
    s.rotatedFrame = s.frame;
    s.rotatedText = s.textRect;
    s.object.entry.rotation = 0;
    const Rect inset{int16_t(s.textRect.left - s.frame.left), int16_t(s.textRect.top - s.frame.top),
                     int16_t(s.frame.right - s.textRect.right),
                     int16_t(s.frame.bottom - s.textRect.bottom)};
    const bool quarter = s.rotation == kQuarterTurn || s.rotation == kThreeQuarters;
    if (std::abs(s.repetitionsShown) >= 2) {
        EraseAndInvalidate(d, s.frame);
        s.frame = TurnedInside(s.frame, content);
        EraseAndInvalidate(d, s.frame);
    } else {
        const int32_t dh = PointH(event->where) - s.frame.left;
        const int32_t dv = PointV(event->where) - s.frame.top;
        if (quarter) {
            EraseAndInvalidate(d, s.frame);
            s.frame = TurnedInside(s.frame, content);
        }
        if (s.object.entry.kindBytes[3] == kContainerTypeByte) EraseAndInvalidate(d, s.frame);
        const Rect& f = s.frame;
        int32_t h = PointH(event->where), v = PointV(event->where);
        if (s.rotation == kQuarterTurn) {
            h = f.right - dv;
            v = f.top + dh;
        } else if (s.rotation == kHalfTurn) {
            h = f.right - dh;
            v = f.bottom - dv;
        } else if (s.rotation == kThreeQuarters) {
            h = f.left + dv;
            v = f.bottom - dh;
        }
        event->where = MakePoint(Clamp16(h), Clamp16(v));
    }
    s.textRect = Rect{int16_t(s.frame.left + inset.left), int16_t(s.frame.top + inset.top),
                      int16_t(s.frame.right - inset.right), int16_t(s.frame.bottom - inset.bottom)};
}

// The value list of a check-box or radio-button field, read on entry; a
// list that cannot be opened leaves the reader empty.
void OpenFieldValueList(DocumentRecord* d, const FieldRefRecord* ref) {
    FieldEditState& s = EditState();
    if (!d || s.object.index < 0) return;
    const uint16_t options = s.options;
    (void)OpenValueList(d, ref->resolved ? ref->resolved : d,
                        s.object.attributes + kObjectValueListAt, &s.valueList, &s.field,
                        uint8_t((options & kOptionOther) != 0),
                        uint8_t((options & kOptionEdit) != 0));
}

// A field without a fill of its own (pattern kind 1) takes the fill of the
// layout part beneath its top, when that part has one.
void TakePartFill(DocumentRecord* d, const LayoutObjectEntry& e) {
    FieldEditState& s = EditState();
    s.fillKind = 1;
    s.fillColour = 0xFFFFFF;
    if (!d || !d->layoutParts || !*d->layoutParts || s.object.index < 0) return;
    const auto* parts = reinterpret_cast<const LayoutPartEntry*>(*d->layoutParts);
    const int16_t top = SaneRect(e.bounds).top;
    for (int16_t i = 0; i < d->layoutPartCount; ++i) {
        if (top < parts[i].top || top >= parts[i].top + parts[i].height) continue;
        const PartRecord part = PartOfEntry(parts[i]);
        if (part.fillPattern > 1) {
            s.fillKind = part.fillPattern;
            s.fillColour = part.fillColor;
        }
        return;
    }
}

}  // namespace

void SetPendingFieldEntry(const FieldEntryEvent& event) {
    g_pending = event;
    g_hasPending = true;
}

FieldEntryEvent TakePendingFieldEntry() {
    FieldEntryEvent e = g_hasPending ? g_pending : FieldEntryEvent{};
    g_hasPending = false;
    g_pending = FieldEntryEvent{};
    return e;
}

DocumentRecord* ValueFormatWindow(DocumentRecord* d) {
    return d && (d->windowFlags & kWindowFlagUseSystemFormats) ? nullptr : d;
}

void BindEditWindow(DocumentRecord* d) {
    FieldEditState& s = EditState();
    s.editWindow = d;
    s.editKind = kEditField;
    s.relation = d ? d->currentInstance : nullptr;
}

void EndPortalEdit() {
    EndActivePortal(EditState().editWindow);
    ClearActivePortal();
    ClearEditState(true);
}

uint32_t SelectAllWindowTicks() {
    return GetDblTime() / 2;
}

bool SelectsAllOnEntry(uint16_t options, int16_t what, uint32_t elapsedTicks) {
    return (options & kOptionSelectAll) && what != kEntryConsumed &&
           elapsedTicks < SelectAllWindowTicks();
}

void PrepareActiveField(const FieldRefRecord* ref) {
    FieldEditState& s = EditState();
    DocumentRecord* d = s.editWindow ? s.editWindow : ActiveField().document;
    s.editWindow = d;
    s.field = *ref;
    s.field.layoutObject = nullptr;
    s.object = ref->layoutObject ? *ref->layoutObject : LayoutObjectRecord{};
    const LayoutObjectEntry& e = s.object.entry;
    const bool placed = s.object.index >= 0;
    if (s.valueList) CloseValueList(s.valueList);
    s.valueList = nullptr;
    // The previous field's pop-up menu and its font go with it.
    DisposeValueListMenu();
    s.focusedItem = 0;
    s.valueChanged = false;
    s.flags = 0;
    s.updateNesting = 0;
    s.lastContainerClick = 0;
    s.editKind = kEditField;
    s.fieldType = ref->summary.type;
    s.displayStyle = placed ? ObjectDisplayStyle(e) : uint8_t(kStyleStandard);
    s.options = placed ? FieldObjectOptions(e) : 0;
    s.rotation = placed ? ObjectRotation(e) : 0;
    s.repetitionsShown = placed ? FieldRepetitionsShown(e) : 1;
    s.objectPosition = s.object.index;
    if (s.fieldType == kFieldContainer) {
        s.displayKind = kDisplayContainer;
        s.editor = nullptr;
    } else {
        s.editor = SharedFieldEditor();
        if (s.fieldType != kFieldText) s.flags = kSmallBoxFlags;
        if (d && d->windowMode == kModeFind) s.flags |= kEditFindOrNotText;
        switch (s.displayStyle) {
            case kStyleScrollBar:
                s.displayKind = kDisplayText;
                if (std::abs(s.repetitionsShown) == 1) s.flags |= kEditOwnScrollBar;
                break;
            case kStyleCheckBoxes:
            case kStyleRadioButtons:
                s.displayKind = kDisplayControls;
                OpenFieldValueList(d, ref);
                break;
            case kStylePopUpMenu:
                s.displayKind = kDisplayPopUpMenu;
                break;
            default:
                s.displayKind = kDisplayText;
        }
    }
    ActiveField().editor = s.editor;
    s.relation = ActiveField().editInstance ? ActiveField().editInstance
                                            : (d ? d->currentInstance : nullptr);
    const bool container = s.fieldType == kFieldContainer;
    if (ref->summary.access != 1 || (s.relation && !RelationIsEditable(s.relation, container)))
        s.flags |= kEditReadOnly;
    TakePartFill(d, s.object.entry);
    s.text = ObjectTextAttributes(s.object);
    TextAttributes zoomed = s.text;
    zoomed.size = int16_t(std::clamp<int64_t>(int64_t(s.text.size) * ZoomOf(d) / 100, 1, 1020));
    const PortTextMetrics m = SetPortTextStyle(d, zoomed);
    s.textAscent = m.ascent;
    s.textLineHeight = m.lineHeight;
}

bool GetPortalRect(DocumentRecord* d, int16_t portal, Rect* rect) {
    *rect = Rect{};
    int16_t count = 0;
    Handle list = d ? GetLayoutObjectList(d->currentLayout, &count) : nullptr;
    if (!list || portal < 0 || portal >= count) return false;
    const int32_t down = ZoomedLength(d, d->listView ? d->currentRowOffset : 0);
    *rect = ToWindow(d, SaneRect(LayoutObjectAt(list, portal)->bounds), down);
    return rect->right > rect->left && rect->bottom > rect->top;
}

bool GetFieldRects(DocumentRecord* d, const FieldRefRecord* ref, int32_t record,
                   bool inActivePortal, Rect* text, Rect* frame, Rect* whole) {
    *text = *frame = Rect{};
    if (whole) *whole = Rect{};
    if (!d || !ref->layoutObject) return d && d == FrontDocument();
    const LayoutObjectRecord& o = *ref->layoutObject;
    const int16_t repetition = std::max<int16_t>(ref->repetition, 1);
    Rect framed{}, bare{};
    int16_t dh = 0, dv = 0;
    if (!GetObjectDrawBounds(d->currentLayout, o.index, true, repetition, &framed, &dh, &dv) ||
        !GetObjectDrawBounds(d->currentLayout, o.index, false, repetition, &bare, &dh, &dv))
        return d == FrontDocument();
    int16_t portal = -1;
    int16_t count = 0;
    if (Handle list = GetLayoutObjectList(d->currentLayout, &count); list && o.index < count)
        portal = ObjectPortalIndex(LayoutObjectAt(list, 0), count, o.entry);
    const int32_t down = ZoomedLength(d, d->listView ? d->currentRowOffset : 0) +
                         PortalShift(d, portal, record, inActivePortal);
    *frame = ToWindow(d, framed, down);
    *text = ToWindow(d, bare, down);
    if (whole && std::abs(FieldRepetitionsShown(o.entry)) > 1)
        *whole = ToWindow(d, SaneRect(o.entry.bounds), down);
    return d == FrontDocument();
}

void LoadActiveFieldValue() {
    FieldEditState& s = EditState();
    QTEHandle e = s.editor;
    if (s.displayKind == kDisplayContainer) {
        // The container's stored object is what leaving the field stores
        // back unless its actions change it.
        s.containerKey.fill(0);
        s.containerDocument = nullptr;
        uint8_t key[256] = {};
        if (s.relation &&
            GetContainerReference(s.relation, &s.field, &s.containerDocument, key) == 0)
            std::memcpy(s.containerKey.data(), key, std::min<size_t>(key[0], 5) + 1);
        return;
    }
    if (!e) return;
    DocumentRecord* d = s.editWindow;
    Handle bytes = NewHandle(0);
    FieldValueAccessor value{};
    InitValueAccessor(nullptr, bytes, 0, &value);
    value.document = d;
    int16_t error = bytes ? 0 : kEditorFailed;
    if (bytes && s.relation) {
        // The record's value, not the editor's own text through the live
        // read hook of a field already active.
        DocumentRecord* holder = s.relation->document;
        const ValueHook hook = holder ? holder->readHook : nullptr;
        if (holder) holder->readHook = nullptr;
        error = GetFieldValue(s.relation, &s.field, &value);
        if (holder) holder->readHook = hook;
    }
    // A read whose handle could not grow to the value reports no error:
    // the value is not whole.
    if (error == 0 && bytes && int64_t(GetHandleSize(bytes)) < int64_t(value.length))
        error = kEditorFailed;
    if (bytes && error == 0) {
        ApplyObjectTextStyle(d, &value, true);
        TranslateAccessorValue(ValueFormatWindow(d), s.fieldType, s.field.relationKey[0] != 0,
                               &value);
    }
    // A value the editor cannot hold whole is shown as far as it goes and
    // may not be changed: the next keystroke must never replace it.
    const bool tooLong = value.length > kQTEMaxText;
    if (tooLong) value.length = kQTEMaxText;
    TextAttributes zoomed = s.text;
    zoomed.size = int16_t(std::clamp<int64_t>(int64_t(s.text.size) * ZoomOf(d) / 100, 1, 1020));
    const int16_t mode =
        s.displayKind == kDisplayText && !(s.flags & kEditOwnScrollBar) ? kGrowDownMode : 0;
    s.editorError = 0;
    s.holdErrorReports = true;
    LoadFieldIntoEditor(e, d, &value, zoomed, s.object.index >= 0 ? &s.object : nullptr,
                        EditorTextRect(s.textRect), mode);
    s.holdErrorReports = false;
    const bool failed =
        error != 0 || tooLong || s.editorError == kQTENoMemory || s.editorError == kQTETooLong;
    if (failed) {
        s.flags |= kEditReadOnly;
        ReportError(kEditorFailed);
    } else if (s.editorError > kQTETooTall && s.editorError <= kQTEDamagedStyle) {
        // Damaged stored runs: the text went in unstyled and stays editable.
        ReportError(kEditorFailed);
    }
    s.emptyAtEntry = QTEGetTextLen(e) == 0;
    DisposeValueAccessor(&value);
    if (bytes) DisposeHandle(bytes);
}

void ActivateField(const FieldRefRecord* ref, FieldEntryEvent* event, int32_t record) {
    FieldEditState& s = EditState();
    ActiveFieldState& a = ActiveField();
    if (!s.editWindow) s.editWindow = a.document;
    DocumentRecord* d = s.editWindow;
    // The field's rectangles are whole-window points: the editor is set up
    // and draws in the whole window, whatever part the caller (a key in
    // the record area, a click, a command) had current.
    WholeWindowPort windowPort(d);
    EditorPortScope port;
    PrepareActiveField(ref);
    s.portalIndex = a.portalObject;
    s.portalRecord = a.portalObject >= 0 ? record : 0;
    // The row edited in a portal becomes the active portal's row, scrolled
    // into view before the field is placed over it; a field outside the
    // portal ends it.
    SetActivePortal(d, s.portalIndex, record);
    if (s.portalIndex >= 0) ScrollPortalRowIntoView(d);
    Rect whole{};
    s.frontWindow = GetFieldRects(d, ref, record, true, &s.textRect, &s.frame, &whole);
    if (s.rotation % kFullTurn != 0 && s.displayKind != kDisplayPortalRow) UnrotateField(d, event);
    // The editor's view starts where its text does (EditorTextRect); the
    // margins keep its bounds on the frame.
    const Rect view = EditorTextRect(s.textRect);
    s.margins = Rect{int16_t(view.left - s.frame.left), int16_t(view.top - s.frame.top),
                     int16_t(s.frame.right - view.right), int16_t(s.frame.bottom - view.bottom)};
    const bool draw = Drawable(d);
    LoadActiveFieldValue();
    const bool clicked = event->what == kEntryMouseDown;
    switch (s.displayKind) {
        case kDisplayText:
            SetFieldEditorBackground(nullptr, false, draw);
            QTESetEditDraw(draw, s.editor);
            QTEActivate(s.editor);
            MarkEditRuler(d);
            break;
        case kDisplayContainer:
            // The container shows its frame while it is active; undo
            // snapshots of what came before do not apply to it.
            if (draw) {
                PushPort();
                SetFieldPort();
                FrameRect(&s.frame);
                PopPort();
            }
            DiscardUndo(d);
            s.emptyAtEntry = s.containerKey[0] == 0;
            PrepareContainerField();
            break;
        case kDisplayControls:
            if (!clicked) s.focusedItem = 1;
            if (draw) DrawControls(true);
            break;
        case kDisplayPopUpMenu:
            QTESetEditDraw(0, s.editor);
            QTEDeactivate(0, s.editor);
            BuildValueListMenu();
            SetFieldEditorBackground(nullptr, true, false);
            break;
        default:
            break;
    }
    a.editorState = (s.flags & kEditReadOnly) ? 1 : 0;
    if (d) SetUndoAction(d, 0);
    s.entryTicks = TickCount();
    const bool multiRotated = s.rotation % kFullTurn != 0 && std::abs(s.repetitionsShown) >= 2;
    if (clicked && s.displayKind == kDisplayText && !multiRotated) {
        // The editor tracks a click only while it draws; what it draws
        // before the coming update is drawn again by it.
        const bool drew = QTEGetEditDraw(s.editor) & 0xFF;
        QTESetEditDraw(1, s.editor);
        QTEClick(event->where, (event->modifiers & kShiftKey) != 0, s.editor);
        QTESetEditDraw(drew, s.editor);
    }
    if (s.displayKind == kDisplayText) {
        if (event->what == kEntryMouseDown && (QTEIsSelected(s.editor) & 0xFF))
            event->what = kEntryConsumed;
        if (SelectsAllOnEntry(s.options, event->what, TickCount() - s.entryTicks)) {
            const bool drew = QTEGetEditDraw(s.editor) & 0xFF;
            QTESetEditDraw(draw, s.editor);
            QTESetSelect(0, kQTEMaxText, s.editor);
            QTESetEditDraw(drew, s.editor);
        }
    }
    const bool listOnEntry = s.displayStyle == kStylePopUpList ||
                             (s.displayStyle == kStylePopUpMenu && event->what == kEntryNoClick);
    if (listOnEntry) s.flags |= kEditShowValueList;
    // The list or menu opens at once, unless a script or the spelling
    // checker is going through the fields (the next idle then opens it).
    const bool scripted =
        InstalledServices<ScriptServices>::Installed() && Scripts().ScriptRunning();
    if (listOnEntry && !scripted && !SpellCheckerRunning()) FieldIdle();
}
