// The in-field pop-up list window: placed, filled, opened, taken, closed.
#include "app/docwindow/popup_list_window.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/file_fonts.h"
#include "app/layout/object_records.h"
#include "app/records/value_list_texts.h"
#include "app/records/value_lists.h"
#include "app/support/drawing_calls.h"
#include "app/support/errors.h"
#include "app/support/pascal_strings.h"
#include "app/support/port_stack.h"
#include "app/support/progress.h"
#include "app/support/toolbox_context.h"
#include "toolbox/text_editor.h"
#include "win/windows.h"

namespace {

constexpr int32_t kRowPixels = 60;
constexpr int16_t kLeastRows = 5;
constexpr int16_t kGap = 3, kEdge = 2, kFrameExtra = 5;
constexpr int16_t kPopupWindowKind = 9;
constexpr uint16_t kCustomListStyle = 0x4108, kFieldListStyle = 0x0108;
constexpr int16_t kUndoListRow = 7;
constexpr const char* kListClassName = "QX3List";
// The window class the shell registers with the pop-up list's procedure.
constexpr const char* kPopupClassName = "QXPRO3POPUPLIST";

WindowRecord g_record{};
ListHandle g_list = nullptr;
Rect g_usableForTest{};

InFieldPopup OpenPopupQuery() {
    const WindowPtr w = InFieldPopupList();
    return InFieldPopup{w && g_list ? w->port.window : nullptr, g_list};
}

// The document window's local rectangle in screen coordinates.
Rect ToScreen(DocumentRecord* d, const Rect& local) {
    Point a = MakePoint(local.left, local.top), b = MakePoint(local.right, local.bottom);
    if (d && d->drawing.port) {
        PushPort();
        SetWindowPort(&d->drawing, kWholeWindowPart);
        LocalToGlobal(&a);
        LocalToGlobal(&b);
        PopPort();
    }
    return Rect{PointH(a), PointV(a), PointH(b), PointV(b)};
}

// The screen intersected with the frame's document area.
Rect UsableArea() {
    if (!EmptyRect(&g_usableForTest)) return g_usableForTest;
    Rect usable{0, 0, Clamp16(GetSystemMetrics(SM_CXSCREEN)),
                Clamp16(GetSystemMetrics(SM_CYSCREEN))};
    if (MdiClientWindow) {
        RECT client{};
        GetClientRect(MdiClientWindow, &client);
        POINT a{client.left, client.top}, b{client.right, client.bottom};
        ClientToScreen(MdiClientWindow, &a);
        ClientToScreen(MdiClientWindow, &b);
        usable.left = std::max<int16_t>(usable.left, Clamp16(a.x));
        usable.top = std::max<int16_t>(usable.top, Clamp16(a.y));
        usable.right = std::min<int16_t>(usable.right, Clamp16(b.x));
        usable.bottom = std::min<int16_t>(usable.bottom, Clamp16(b.y));
    }
    return usable;
}

bool StillWanted(void* busy, int32_t count) {
    return UpdateProgress(static_cast<ProgressRef>(busy), count) != 0;
}

// The windows and the list made for the placed rectangle (screen
// coordinates) and filled; false, the list disposed, on any failure.
bool MakeWindows(WindowPtr record, DocumentRecord* d, const Rect& placed,
                 const PopupListAttributes& attributes, ValueListReader* reader,
                 const std::vector<ValueListItem>& items, int32_t total, bool above,
                 ListHandle* list) {
    POINT at{placed.left, placed.top};
    if (MdiClientWindow) ScreenToClient(MdiClientWindow, &at);
    const int w = placed.right - placed.left, h = placed.bottom - placed.top;
    const HWND popup = CreateWindowExA(0, kPopupClassName, "", WS_CHILD | WS_BORDER, at.x, at.y, w,
                                       h, MdiClientWindow, nullptr, AppInstance, nullptr);
    if (!popup) return false;
    record->port.window = popup;
    RECT client{};
    GetClientRect(popup, &client);
    // The list's scroll bar is the list window's child: the list's own
    // painting (its class erases the whole client) must leave it alone.
    const HWND inner =
        CreateWindowExA(0, kListClassName, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                        client.right, client.bottom, popup, nullptr, AppInstance, nullptr);
    if (!inner) return false;
    Rect bounds{0, 0, Clamp16(client.right), Clamp16(client.bottom)};
    ListHandle made =
        NewListControl(popup, &bounds, 0, LoadFileFontTable(d, attributes.font), attributes.size,
                       attributes.face, shell::kListVerticalBar, true);
    if (!made) return false;
    // A field's values (as many as rows may be) are read as their rows
    // are drawn: the reader stays open as long as the list.
    bool filled = false;
    if (ValueListUsesField(reader) && total <= kItemRowsMost) {
        filled = LinkPopupRows(made, d, reader, total);
    } else {
        made->style = ValueListUsesField(reader) ? kFieldListStyle : kCustomListStyle;
        filled = FillPopupRows(made, items, total);
    }
    if (!filled) {
        DisposeListControl(&made);
        return false;
    }
    SetListRowCount(made, CountListRows(made));
    // The window fits the list's whole rows (the list's row height is its
    // font's, not the field's line height the placement used), its
    // border around them; above the field it keeps its bottom 3 pixels
    // over the field.
    const int32_t height = std::max<int32_t>(made->bounds.bottom - made->bounds.top, 0) + 2;
    const int32_t top = above ? at.y + h - height : at.y;
    SetWindowPos(popup, nullptr, at.x, top, w, height, SWP_NOZORDER | SWP_NOACTIVATE);
    *list = made;
    return true;
}

}  // namespace

int16_t PopupRowBudget(int32_t usableHeight) {
    return Clamp16(std::max<int32_t>(usableHeight, 0) / kRowPixels);
}

int16_t PopupRowCount(int16_t budget, int32_t items) {
    return std::max<int16_t>(kLeastRows, Clamp16(std::min<int32_t>(budget, items)));
}

Rect PlacePopupList(const Rect& anchor, const Rect& usable, int16_t rows, int16_t lineHeight,
                    int16_t widest, int16_t barWidth) {
    const int32_t line = std::max<int16_t>(lineHeight, 1);
    int32_t right = std::max<int32_t>(anchor.right + barWidth, anchor.left + widest + barWidth);
    right = std::min<int32_t>(right, anchor.left + (usable.right - usable.left));
    const int32_t room = std::max<int32_t>(anchor.top - usable.top, usable.bottom - anchor.bottom);
    const int32_t height = std::min<int32_t>(rows * line, line * std::max<int32_t>(room / line, 1));
    int32_t left = anchor.left, top = anchor.bottom + kGap;
    int32_t r = right + 1, bottom = top + height + kFrameExtra;
    // Back onto the usable area: leftwards as far as it overhangs on the
    // right, but never past the usable area's left edge.
    const int32_t shift = std::min<int32_t>(std::max<int32_t>(r + kEdge - usable.right, 0),
                                            left - usable.left - kEdge);
    left -= shift;
    r -= shift;
    const int32_t overhang = bottom - usable.bottom;
    if (overhang > (anchor.bottom - anchor.top) - line) {
        const int32_t up = bottom - (anchor.top - kGap);
        top -= up;
        bottom -= up;
    } else if (overhang > 0) {
        top -= overhang;
        bottom -= overhang;
    }
    return Rect{Clamp16(left), Clamp16(top), Clamp16(r), Clamp16(bottom)};
}

bool BuildPopupListWindow(WindowPtr record, const Rect& anchor,
                          const PopupListAttributes& attributes, ListHandle* list) {
    *list = nullptr;
    FieldEditState& s = EditState();
    DocumentRecord* d = s.editWindow;
    ValueListReader* reader = s.valueList;
    if (!d || !reader) return false;
    const Rect usable = UsableArea();
    const int16_t barWidth = int16_t(GetSystemMetrics(SM_CXVSCROLL));
    const int16_t budget = PopupRowBudget(usable.bottom - usable.top);
    // With the busy cursor: a field's values counted over the index alone
    // and only the first rows' texts read (the rest are read as drawn);
    // custom values, and a field's values past what rows may hold, read
    // whole, the rest counted.
    std::vector<ValueListItem> items;
    int32_t total = 0;
    ProgressRef busy = nullptr;
    BeginBusy(&busy, 1);
    bool read = true, whole = true;
    if (ValueListUsesField(reader)) {
        read = ReadValueListItemsCounted(reader, 0, &items, &total, StillWanted, busy);
        whole = total > kItemRowsMost;
        if (read && !whole) items = ReadValueListItems(reader, budget);
    }
    if (read && whole)
        read = ReadValueListItemsCounted(reader, kItemRowsMost, &items, &total, StillWanted, busy);
    EndProgress(&busy);
    if (!read) return false;
    // The widest of the first rows, measured in the field's font.
    int16_t widest = 0;
    if (CurrentPort) {
        TextFont(LoadFileFontTable(d, attributes.font));
        TextSize(attributes.size);
        TextFace(attributes.face);
        for (size_t i = 0; i < items.size() && i < size_t(budget); ++i) {
            uint8_t p[256];
            PStrFromText(items[i].shown, p);
            widest = std::max(widest, StringWidth(p));
        }
    }
    const int16_t rows = PopupRowCount(budget, total);
    const Rect field = ToScreen(d, anchor);
    const Rect placed =
        PlacePopupList(field, usable, rows, attributes.lineHeight, widest, barWidth);
    return MakeWindows(record, d, placed, attributes, reader, items, total, placed.top < field.top,
                       list);
}

void OpenPopupList(const Rect& anchor, const PopupListAttributes& attributes, bool selectAll) {
    if (InFieldPopupList()) return;
    FieldEditState& s = EditState();
    g_record = WindowRecord{};
    g_record.windowKind = kPopupWindowKind;
    g_record.visible = 1;
    shell::ListTypeAhead[0] = 0;
    ListHandle list = nullptr;
    if (!BuildPopupListWindow(&g_record, anchor, attributes, &list)) {
        if (g_record.port.window && IsWindow(g_record.port.window))
            DestroyWindow(g_record.port.window);
        g_record = WindowRecord{};
        SetInFieldPopupList(nullptr, nullptr);
        return;
    }
    g_list = list;
    SetInFieldPopupQuery(OpenPopupQuery);
    SetInFieldPopupList(&g_record, s.editWindow);
    const HWND popup = g_record.port.window;
    const bool active = GetActiveWindow() != nullptr;
    ShowWindow(popup, SW_SHOW);
    if (active) SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (const HWND inner = GetWindow(popup, GW_CHILD)) {
        ShowWindow(inner, SW_SHOW);
        if (active) SetFocus(inner);
    }
    int32_t row = -1;
    const std::string text = ActiveFieldText();
    if (!GetListSelection(list, &row) && selectAll && !text.empty()) {
        row = FindPopupRow(list, s.valueList, text);
        if (row >= 0) {
            SelectListRow(list, row, 1);
            if (s.editor) QTESetSelect(0, kQTEMaxText, s.editor);
        }
    }
}

void ShowPopupList(bool selectAll) {
    FieldEditState& s = EditState();
    DocumentRecord* d = s.editWindow;
    if (!s.editor || !d) return;
    if (selectAll) QTESetSelect(0, kQTEMaxText, s.editor);
    Rect anchor = s.textRect;
    const Rect content = d->contentRect;
    if (anchor.top < content.bottom && anchor.bottom > content.top) {
        anchor.top = std::max(anchor.top, content.top);
        anchor.bottom = std::min(anchor.bottom, content.bottom);
    }
    if (anchor.right - anchor.left < content.right - content.left) {
        Rect seen = anchor;
        seen.left = int16_t(seen.left - 1);
        ScrollRectIntoView(d, seen, false);
    }
    if (!s.valueList && (OpenActiveValueList() != 0 || !s.valueList)) return;
    PopupListAttributes a;
    a.font = s.text.font;
    a.size = ActiveFieldZoomedText().size;
    a.face = uint8_t(s.text.style >> 8);
    a.lineHeight = std::max<int16_t>(s.textLineHeight, 1);
    OpenPopupList(anchor, a, selectAll);
    if (InFieldPopupList() && !(QTEIsSelected(s.editor) & 0xFF)) QTEDeactivate(0, s.editor);
}

void ClosePopupList() {
    const WindowPtr w = InFieldPopupList();
    if (g_list) DisposeListControl(&g_list);
    g_list = nullptr;
    if (w && w->port.window && IsWindow(w->port.window)) DestroyWindow(w->port.window);
    SetInFieldPopupList(nullptr, nullptr);
    g_record = WindowRecord{};
    FieldEditState& s = EditState();
    if (s.editor && s.displayKind == kDisplayText) QTEActivate(s.editor);
}

void TakePopupListRow() {
    int32_t row = -1;
    FieldEditState& s = EditState();
    if (!g_list || !GetListSelection(g_list, &row)) {
        ClosePopupList();
        return;
    }
    // The row's whole item text: a row holds at most what the list keeps.
    ValueListItem item;
    if (row < kItemRowsMost && !ReadValueListItemAt(s.valueList, row, &item)) item = {};
    const std::string text = item.text;
    const bool edit = item.edit;
    ClosePopupList();
    if (row >= kItemRowsMost) return;  // the row that sums up the rest
    if (edit) {
        EditActiveValueList();
        return;
    }
    const int16_t error = SelectInActiveField(s.editWindow, text, kUndoListRow);
    if (error != 0) ReportError(error);
}

ListHandle OpenPopupListControl() {
    return g_list;
}

void SetPopupUsableAreaForTest(const Rect& usable) {
    g_usableForTest = usable;
}
