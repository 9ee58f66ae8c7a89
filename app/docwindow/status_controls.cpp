// The Find and paused-script controls of the status area, the find
// symbols, and context help over the area's items.
#include "app/docwindow/status_controls.h"

#include <algorithm>
#include <string>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/status_book.h"
#include "app/docwindow/status_drawing.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/status_popups.h"
#include "app/docwindow/three_d_drawing.h"
#include "app/docwindow/typing_undo.h"
#include "app/docwindow/window_geometry.h"
#include "app/scripts/script_state.h"
#include "app/support/drawing_calls.h"
#include "app/support/errors.h"
#include "app/support/port_stack.h"
#include "app/support/resource_access.h"
#include "app/support/window_calls.h"
#include "toolbox/port_coords.h"

namespace {

// Draws the Find and paused-script controls of the status area, tracks clicks on them, and answers
// which cursor or help belongs to a point. VisibleModeControls is the common source: drawing,
// clicking and help all take their items from it, so a control cannot be clicked while it is not
// drawn. Item rectangles come from StatusGeometry() on each use. A click is tracked by
// TrackStatusButton and the resulting item is handed to the button and pop-up functions elsewhere.
// InsertFindSymbol stands apart and types a symbol into the field being edited.
constexpr int16_t kSymbolStrings = 300;
// Topics of the modes, Browse, Find, Layout, Preview.
constexpr uint16_t kModeTopics[] = {170, 172, 171, 173};
const RGBColor kBlack{0, 0, 0}, kWhite{0xFFFF, 0xFFFF, 0xFFFF};

Rect Item(uint8_t id) {
    return StatusGeometry().table.items[id];
}

// The text goes into a counted string, cut at 255 bytes. In a rectangle from 100 to 160, text 24
// wide starts at 118, with its baseline 4 above the bottom.
void Centred(const Rect& r, const std::string& text) {
    uint8_t s[256];
    s[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::copy_n(text.begin(), s[0], s + 1);
    MoveTo(int16_t(r.left + (r.right - r.left - StringWidth(s)) / 2), int16_t(r.bottom - 4));
    DrawString(s);
}

bool Paused() {
    return CurrentScript().paused != 0;
}

// The items a help click can name, by the mode and state.
std::vector<uint8_t> HelpItems(const DocumentRecord* d) {
    // The order matters, as the help search stops at the first item holding the point.
    std::vector<uint8_t> items;
    static constexpr uint8_t kBook[] = {0, 12, 13, 14, 15, 16, 17};
    static constexpr uint8_t kLayoutItems[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18, 19, 20};
    if (StatusAreaShown(d)) items.insert(items.end(), std::begin(kBook), std::end(kBook));
    if (d->windowMode == kModeLayout)
        items.insert(items.end(), std::begin(kLayoutItems), std::end(kLayoutItems));
    if (StatusAreaShown(d)) {
        const std::vector<uint8_t> controls = VisibleModeControls(d);
        items.insert(items.end(), controls.begin(), controls.end());
    }
    return items;
}

Rect Union(Rect a, const Rect& b) {
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
    return a;
}

// The partner of an item whose help rectangle is their union.
int PartnerOf(uint8_t id) {
    // Each pair works both ways, 13 giving 14 and 14 giving 13; an item in no pair gives -1.
    static constexpr uint8_t kPairs[][2] = {{13, 14}, {15, 16}, {2, 3},  {4, 5},
                                            {7, 9},   {8, 10},  {31, 32}};
    for (const auto& p : kPairs) {
        if (p[0] == id) return p[1];
        if (p[1] == id) return p[0];
    }
    return -1;
}

}  // namespace

std::vector<uint8_t> VisibleModeControls(const DocumentRecord* d) {
    std::vector<uint8_t> items;
    if (d->windowMode == kModeFind) {
        // A pause in whichever window removes the Find button, while the paused controls below
        // appear only in the window of the script's document.
        if (!Paused()) items.push_back(kItemFindButton);
        for (uint8_t id : {kItemOmitBox, kItemSymbolsLabel, kItemSymbolsPopUp}) items.push_back(id);
    }
    if (Paused() && CurrentScript().document == d) {
        items.push_back(kItemPausedLabel);
        items.push_back(kItemContinue);
        if (CurrentScript().allowAbort) items.push_back(kItemCancel);
    }
    return items;
}

void DrawModeControls(DocumentRecord* d) {
    for (uint8_t id : VisibleModeControls(d)) {
        const Rect r = Item(id);
        switch (id) {
            case kItemOmitBox: {
                // A 12-pixel box at scale 1, 2 in and 3 down, grown with the scale.
                const double scale = StatusGeometry().scale;
                // Each edge is scaled and truncated by itself. At scale 1.5 the offsets 2 and 14
                // become 3 and 21, and 3 and 15 become 4 and 22, so the box is 18 by 18.
                const auto at = [&](int v) { return int16_t(v * scale); };
                const Rect box{int16_t(r.left + at(2)), int16_t(r.top + at(3)),
                               int16_t(r.left + at(14)), int16_t(r.top + at(15))};
                FillRectSolid(&box, &kWhite);
                RGBForeColor(&kBlack);
                FrameRect(&box);
                if (RequestOmits(d)) {
                    // The cross ends one pixel inside because a rectangle's right and bottom edges
                    // lie outside its frame.
                    MoveTo(box.left, box.top);
                    LineTo(int16_t(box.right - 1), int16_t(box.bottom - 1));
                    MoveTo(box.left, int16_t(box.bottom - 1));
                    LineTo(int16_t(box.right - 1), box.top);
                }
                MoveTo(int16_t(box.right + at(4)), int16_t(box.bottom - at(2)));
                // The escape is the length byte of a counted string and must match the text. A
                // label starting with a hex digit would be swallowed by the escape.
                DrawString(reinterpret_cast<const uint8_t*>("\x04Omit"));
                break;
            }
            case kItemSymbolsLabel:
                RGBForeColor(&kBlack);
                MoveTo(r.left, int16_t(r.bottom - 4));
                DrawString(reinterpret_cast<const uint8_t*>("\x07Symbols"));
                break;
            case kItemPausedLabel:
                RGBForeColor(&kBlack);
                MoveTo(r.left, int16_t(r.bottom - 4));
                DrawString(reinterpret_cast<const uint8_t*>("\x06Paused"));
                break;
            default: {
                Draw3DButton(&r, false);
                RGBForeColor(&kBlack);
                static constexpr const char* kLabels[] = {"Find", "",         "",      "v",
                                                          "",     "Continue", "Cancel"};
                // The table is indexed from kItemFindButton. Its blanks stand for items without a
                // button label, so a new button needs its label at the matching place.
                Centred(r, kLabels[id - kItemFindButton]);
                break;
            }
        }
    }
}

// Returns the button under the mouse at release, which may differ from the one pressed, or
// kItemNone. Without a window nothing is inverted but the tracking still works.
uint8_t TrackStatusButton(DocumentRecord* d, const std::vector<StatusButtonAt>& buttons,
                          Point where) {
    const auto under = [&](Point p) -> const StatusButtonAt* {
        for (const StatusButtonAt& b : buttons)
            if (PtInRect(p, &b.rect)) return &b;
        return nullptr;
    };
    const bool draw = d->window != nullptr;
    if (draw) {
        PushPort();
        SetWindowPort(&d->drawing, kWholeWindowPart);
    }
    // Inverting twice restores the pixels, so each highlight needs exactly one matching call to
    // remove it. The inset leaves the outermost pixel of the button alone.
    const auto invert = [&](const StatusButtonAt* b) {
        if (!draw || !b) return;
        Rect inner = b->rect;
        InsetRect(&inner, 1, 1);
        InvertRect(&inner);
    };
    // The press point counts first; the mouse is read only while the
    // button is still down.
    Point mouse = where;
    const StatusButtonAt* shown = nullptr;
    for (;;) {
        const StatusButtonAt* now = under(mouse);
        if (now != shown) {
            invert(shown);
            invert(now);
            shown = now;
        }
        if (!StillDown()) break;
        GetMouse(&mouse);
    }
    invert(shown);
    if (draw) PopPort();
    return shown ? shown->id : uint8_t(kItemNone);
}

bool ModeControlsClick(DocumentRecord* d, Point where) {
    const std::vector<uint8_t> visible = VisibleModeControls(d);
    std::vector<StatusButtonAt> buttons;
    for (uint8_t id : visible)
        if (id != kItemSymbolsLabel && id != kItemSymbolsPopUp && id != kItemPausedLabel)
            buttons.push_back({id, Item(id)});
    // id is a copy, so it can take the tracked result without changing the list. The labels and
    // the symbols pop-up are not tracked and keep their own id.
    for (uint8_t id : visible) {
        const Rect r = Item(id);
        if (!PtInRect(where, &r)) continue;
        if (id != kItemSymbolsPopUp && id != kItemSymbolsLabel && id != kItemPausedLabel)
            id = TrackStatusButton(d, buttons, where);
        switch (id) {
            case kItemFindButton:
            case kItemContinue:
                // No flash is asked for, since the tracking has already shown the button pressed.
                ContinueButton(d, false);
                break;
            case kItemCancel:
                CancelButton(d, false);
                break;
            case kItemOmitBox:
                OmitBoxClick(d);
                break;
            case kItemSymbolsPopUp:
                SymbolsPopUp(d);
                break;
            default:
                break;
        }
        // The press landed on a control, so it counts as handled even if the release was outside
        // and nothing ran.
        return true;
    }
    return false;
}

// The symbols pop-up's literal-text item ("").
constexpr int16_t kLiteralTextSymbol = 12;

// An item outside 1 to 13 is ignored and returns 0, without an error report. The other refusals
// are both reported and returned.
int16_t InsertFindSymbol(DocumentRecord* d, int16_t item) {
    if (item < 1 || item > 13) return 0;
    if (FieldEntryKind() != 5 || !DocumentHoldsActiveField(d)) {
        ReportError(kNoFieldBeingEntered);
        return kNoFieldBeingEntered;
    }
    uint8_t s[256] = {};
    GetIndexedString(s, kSymbolStrings, item);
    std::string entry(reinterpret_cast<const char*>(s + 1), s[0]);
    // The symbol is the text before the tab.
    std::string symbol = entry.substr(0, entry.find('\t'));
    if (symbol.empty()) {
        ReportError(kInsertionRefused);
        return kInsertionRefused;
    }
    // The symbol replaces the selection, as typing it would.
    if (SelectInActiveField(d, symbol, kUndoKindTyping, false) != 0) {
        ReportError(kInsertionRefused);
        return kInsertionRefused;
    }
    // Literal text: the insertion point goes between the two quote marks.
    if (item == kLiteralTextSymbol) {
        if (QTEHandle editor = SharedFieldEditor()) {
            // Relies on the insertion point being just after the inserted pair: at 6, it moves
            // back to 5.
            const int32_t inside = QTEGetSelStart(editor) - 1;
            QTESetSelect(inside, inside, editor);
        }
    }
    return 0;
}

int16_t StatusAreaCursor(const DocumentRecord* d, Point where) {
    const auto in = [&](uint8_t id) {
        const Rect r = Item(id);
        return PtInRect(where, &r);
    };
    if (NumberEntryActive(d) && in(kItemNumberBox)) return kStatusIBeamCursor;
    if (d->windowMode == kModeLayout && StatusAreaShown(d) &&
        (in(kItemFieldTool) || in(kItemPartTool)))
        return kStatusToolCursor;
    return 0;
}

std::optional<StatusHelp> StatusAreaHelpAt(DocumentRecord* d, Point where, int16_t portBottom) {
    const StatusMetrics& m = StatusGeometry();
    // Modes above 3 share the last topic, which keeps the index inside the table.
    const uint16_t topic = kModeTopics[std::min<uint8_t>(d->windowMode, 3)];
    // The bottom row, always there: its zoom and mode items give Browse's
    // topic.
    const std::array<Rect, 8> row = PositionBottomStrip(d, portBottom);
    // row is indexed from kItemBottomRow, and the entries before the zoom box are skipped because
    // they give no help here.
    for (uint8_t i = kItemZoomBox - kItemBottomRow; i < 8; ++i) {
        const uint8_t id = uint8_t(kItemBottomRow + i);
        if (id == kItemPartLabel && d->windowMode != kModeLayout) continue;
        if (!PtInRect(where, &row[i])) continue;
        // The part label takes the topic of the mode, Layout by then; the other bottom items use
        // 170 in each mode.
        StatusHelp help{id == kItemPartLabel ? topic : uint16_t(170), m.helpIndex[id], row[i]};
        // The three zoom items answer with one rectangle around them all, wherever among them the
        // point lies.
        if (id >= kItemZoomBox && id <= kItemZoomIn)
            help.rect =
                Union(Union(row[kItemZoomBox - kItemBottomRow], row[kItemZoomOut - kItemBottomRow]),
                      row[kItemZoomIn - kItemBottomRow]);
        return help;
    }
    for (uint8_t id : HelpItems(d)) {
        const Rect r = Item(id);
        if (!PtInRect(where, &r)) continue;
        StatusHelp help{topic, m.helpIndex[id], r};
        if (const int partner = PartnerOf(id); partner >= 0)
            help.rect = Union(r, Item(uint8_t(partner)));
        return help;
    }
    if (d->windowMode == kModeLayout)
        for (size_t t = 0; t < kStatusToolCount; ++t) {
            if (!PtInRect(where, &m.table.tools[t])) continue;
            Rect r = m.table.tools[t];
            // Tools 3 to 5 share one help rectangle, the union of the first and the last.
            if (t >= 3 && t <= 5) r = Union(m.table.tools[3], m.table.tools[5]);
            return StatusHelp{171, 1, r};
        }
    return std::nullopt;
}
