// The list control's keys: navigation, Space on check columns, and
// type-ahead with its text search (halving in sorted lists, otherwise
// linear; long searches keep reading the keys the user types).
#include <algorithm>
#include <cstring>

#include "app/support/cursors.h"
#include "app/support/list_control.h"
#include "support/list_geometry.h"
#include "toolbox/datetime.h"
#include "toolbox/intl_text.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/user.h"

namespace {

using shell::ListRecord;

constexpr int32_t kQuietRows = 100;  // lists this short never poll keys
constexpr int32_t kSlowRows = 300;
constexpr int16_t kCancellableBusy = 3, kBusy = 4;
constexpr uint32_t kFirstLookTicks = 40;
constexpr int kGivenTextMost = 250;
constexpr uint8_t kSpace = 0x20, kLastTyped = 0x7E;

bool Stored(const ListRecord* list) {
    return list->style & shell::kListStoredRows;
}

// The old highlight goes, row becomes the selection, highlighted, and is
// scrolled into view.
void MoveSelection(ListRecord* list, int32_t row) {
    const int32_t before = list->selectedRow;
    list->selectedRow = row;
    HiliteListRow(list, row, false, true);
    if (before >= 0 && before != row) InvalListRow(list, before);
    ScrollListToSelection(list);
}

void StepSelection(ListRecord* list, int32_t by) {
    const int32_t selected = list->selectedRow;
    if (selected < 0 || selected >= list->rowCount) {
        MoveSelection(list, std::clamp(list->framedRow, 0, list->rowCount - 1));
        return;
    }
    ScrollListToSelection(list);
    const int32_t to = selected + by;
    if (to < 0 || to >= list->rowCount) return;
    list->selectedRow = to;
    list->framedRow = to;
    if (!IsListRowVisible(list, to) && list->verticalBar) {
        const uint8_t action = shell::ListLastAction;
        ScrollListBy(list, by);  // draws the row that comes into view
        shell::ListLastAction = action;
    } else {
        HiliteListRow(list, to, false, true);
    }
    InvalListRow(list, selected);
    shell::ListFrameOn(list);
}

void TypeAhead(uint8_t c, int32_t when, ListRecord* list) {
    uint8_t* typed = shell::ListTypeAhead;
    if (uint32_t(when - list->lastInputTime) > GetDblTime()) typed[0] = 0;
    if (typed[0] < shell::kTypeAheadMost) typed[++typed[0]] = c;
    list->lastInputTime = when;
}

// The text a row is compared by: its display text, in columns mode the
// cell of searchColumn (a missing cell compares as empty), without a
// leading "::". A stored row's text is read in place.
struct Compared {
    const uint8_t* text = nullptr;
    int length = 0;
    uint8_t copy[256];
};

void ComparedText(ListRecord* list, int32_t row, Compared& out) {
    // Read before the row's text: an owner's link may dispose of the list.
    const int16_t column = (list->style & shell::kListColumns) ? list->searchColumn : 0;
    const uint8_t* from;
    int length;
    if (Stored(list) && !list->dataLink) {
        const uint8_t* entry = shell::ListRowEntry(list, row);
        const int skip = entry[1] & shell::kRowHasValue ? 5 : 1;
        from = entry + 1 + skip;
        length = std::max(entry[0] - skip, 0);
    } else {
        RowDisplayText(list, row, out.copy);
        from = out.copy + 1;
        length = out.copy[0];
    }
    if (column > 0) {
        const uint8_t* text = from;
        const int total = length;
        int at = 0;
        length = 0;
        for (int cell = 1; at < total; ++cell) {
            if (text[at] == 255) {  // a bitmap cell: 255, resource, cell
                at += 4;
                continue;
            }
            const int cellLength = std::min<int>(text[at], total - at - 1);
            if (cell == column) {
                from = text + at + 1;
                length = cellLength;
                break;
            }
            at += 1 + cellLength;
        }
    }
    if (length >= 2 && from[0] == ':' && from[1] == ':') from += 2, length -= 2;
    out.text = from;
    out.length = std::max(length, 0);
}

bool AsciiLetterOrDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// Plain letters and digits order as their lower case, digits first, and
// equal but for case as equal ignoring case: where both texts hold only
// those up to their first difference, the international compares give
// the same answers and are spared.
uint8_t Folded(uint8_t c) {
    return c >= 'A' && c <= 'Z' ? uint8_t(c | 0x20) : c;
}

bool BeginsWith(const Compared& row, const uint8_t* text) {
    if (row.length < text[0]) return false;
    int i = 0;
    while (i < text[0] && AsciiLetterOrDigit(row.text[i]) && AsciiLetterOrDigit(text[1 + i]) &&
           Folded(row.text[i]) == Folded(text[1 + i]))
        ++i;
    if (i == text[0]) return true;
    if (AsciiLetterOrDigit(row.text[i]) && AsciiLetterOrDigit(text[1 + i])) return false;
    return IUMagIDString(row.text, text + 1, text[0], text[0]) == 0;
}

// The order of a row's text and a text: negative, positive, or 0 when
// the international compare must tell (it is then asked).
int16_t Order(const Compared& row, const uint8_t* text) {
    const int most = std::min<int>(row.length, text[0]);
    int i = 0;
    while (i < most && row.text[i] == text[1 + i] && AsciiLetterOrDigit(row.text[i])) ++i;
    if (i == most && row.length != text[0]) return row.length < text[0] ? -1 : 1;
    if (i < most && AsciiLetterOrDigit(row.text[i]) && AsciiLetterOrDigit(text[1 + i]) &&
        Folded(row.text[i]) != Folded(text[1 + i]))
        return Folded(row.text[i]) < Folded(text[1 + i]) ? -1 : 1;
    return IUMagString(row.text, text + 1, int16_t(row.length), text[0]);
}

// The key messages of the list window while a long search runs: false
// when Escape cancels it; restart set when typed characters lengthened the
// type-ahead text.
struct KeyLook {
    HWND window = nullptr;
    bool restart = false;
};

bool LookAtKeys(ListRecord* list, KeyLook& look, bool first) {
    const uint32_t start = TickCount();
    MSG m;
    for (;;) {
        // The first look goes on while keys keep coming, for 40 ticks at
        // most; later looks take what waits.
        if (first && TickCount() - start >= kFirstLookTicks) return true;
        // Looking at the queue runs what other processes sent: the list may
        // be gone after it.
        if (!PeekMessageA(&m, look.window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            return shell::ListAlive(list);
        if (!shell::ListAlive(list)) return false;
        if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == VK_ESCAPE)
            return false;
        if (m.message == WM_KEYDOWN) {
            TranslateMessage(&m);  // its character comes next
        } else if (m.message == WM_CHAR && m.wParam >= kSpace && m.wParam <= kLastTyped) {
            TypeAhead(uint8_t(m.wParam), int32_t(TickCount()), list);
            look.restart = true;
        }
    }
}

// False when the list went while an owner's code ran for a row's text.
bool StillThere(ListRecord* list, bool ownerText) {
    return !ownerText || shell::ListAlive(list);
}

int32_t HalvingSearch(ListRecord* list, const uint8_t* text, bool* equal, bool* gone) {
    const bool ownerText = list->dataLink != nullptr;
    const int32_t rows = list->rowCount;
    int32_t low = 0, high = rows;  // the first row not ordered before text
    Compared row;
    *equal = false;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        ComparedText(list, middle, row);
        if (!StillThere(list, ownerText)) {
            *gone = true;
            return -1;
        }
        const int16_t order = Order(row, text);
        if (order == 0) {
            *equal = true;
            return middle;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return std::min(low, rows - 1);
}

}  // namespace

bool FindListText(ListHandle list, const uint8_t* text, int32_t* number, bool slow) {
    uint8_t searched[256];
    const bool typed = text == nullptr;
    if (typed) {
        std::memcpy(searched, shell::ListTypeAhead, size_t(shell::ListTypeAhead[0]) + 1);
    } else {
        searched[0] = uint8_t(std::clamp(*number, 0, kGivenTextMost));
        std::memcpy(searched + 1, text + 1, searched[0]);
    }
    *number = -1;
    if (!list || !searched[0] || list->rowCount <= 0) return false;
    const int32_t rows = list->rowCount;
    const bool busy = rows > kQuietRows;
    if (busy) PushCursor(rows >= kSlowRows ? kCancellableBusy : kBusy);
    KeyLook look{list->port.window};
    const bool polls = slow && typed && busy && look.window;
    int32_t found = -1;
    bool equal = false, cancelled = false, gone = false;
    const bool ownerText = list->dataLink != nullptr;
    if (polls && !LookAtKeys(list, look, true)) cancelled = true, gone = !shell::ListAlive(list);
    for (bool again = !cancelled; again && !gone;) {
        again = false;
        if (typed) std::memcpy(searched, shell::ListTypeAhead, size_t(shell::ListTypeAhead[0]) + 1);
        if (list->sorted && typed) {
            found = HalvingSearch(list, searched, &equal, &gone);
            break;
        }
        const int32_t selected =
            list->selectedRow >= 0 && list->selectedRow < rows ? list->selectedRow : -1;
        const bool oneCharacter = typed && searched[0] == 1;
        int32_t row = selected < 0 ? 0 : (oneCharacter ? (selected + 1) % rows : selected);
        found = selected < 0 ? rows - 1 : selected;  // where a fruitless search ends
        equal = false;
        Compared compared;
        for (int32_t n = 0; n < rows; ++n, row = (row + 1) % rows) {
            if (polls && n && !LookAtKeys(list, look, false)) {
                cancelled = true;
                gone = !shell::ListAlive(list);
                break;
            }
            if (look.restart) {
                look.restart = false;
                again = true;
                break;
            }
            ComparedText(list, row, compared);
            if (!StillThere(list, ownerText)) {
                gone = true;
                break;
            }
            const bool match = typed ? BeginsWith(compared, searched)
                                     : IUMagString(compared.text, searched + 1,
                                                   int16_t(compared.length), searched[0]) == 0;
            if (match) {
                found = row;
                equal = true;
                break;
            }
        }
    }
    if (busy) PopCursor();
    // The list may have gone while the keys were read or an owner's code
    // ran: nothing is found, and the record is not read again.
    if (gone || cancelled) return false;
    if (!equal && !typed) return false;
    *number = equal ? found : -1;
    if (found >= 0 && found != list->selectedRow) MoveSelection(list, found);
    return equal;
}

void ListKey(ListHandle list, const shell::ListEvent* event) {
    if (!list || (event->modifiers & shell::kListCommandModifier) || list->rowCount <= 0) return;
    const auto c = uint8_t(event->message & 0xFF);
    const auto code = uint8_t((event->message >> 8) & 0xFF);
    const int32_t last = list->rowCount - 1;
    const int32_t framed = std::clamp(list->framedRow, 0, last);
    switch (code) {
        case shell::kListKeyHome:
            MoveSelection(list, 0);
            return;
        case shell::kListKeyEnd:
            MoveSelection(list, last);
            return;
        case shell::kListKeyPageUp:
            MoveSelection(list, std::max(0, framed - list->visibleRows));
            return;
        case shell::kListKeyPageDown:
            MoveSelection(list, std::min(last, framed + list->visibleRows));
            return;
        default:
            break;
    }
    if (c == shell::kListCharUp || c == shell::kListCharLeft) {
        StepSelection(list, -1);
        return;
    }
    if (c == shell::kListCharDown || c == shell::kListCharRight) {
        StepSelection(list, 1);
        return;
    }
    const int32_t selected = list->selectedRow;
    const bool hasSelection = selected >= 0 && selected < list->rowCount;
    if (c == kSpace && hasSelection && (list->style & shell::kListCheckColumn) && Stored(list) &&
        (list->checkOptions & 0x04) && !GetListRowFlag(list, selected, shell::kRowCheckFixed)) {
        const int32_t states = std::max<int16_t>(list->checkStates, 1);
        SetListRowFlag(list, selected, shell::kRowCheckState,
                       (GetListRowFlag(list, selected, shell::kRowCheckState) + 1) % states);
        list->changed = 1;
        if (IsListRowVisible(list, selected)) DrawListRows(list, selected, selected, 1);
        shell::ListLastAction = shell::kListCheckCycled;
        return;
    }
    if (c == kSpace && !hasSelection) {
        MoveSelection(list, framed);
        return;
    }
    if (c < kSpace || c > kLastTyped) return;
    TypeAhead(c, event->when, list);
    int32_t found = 0;
    FindListText(list, nullptr, &found, list->rowCount > kSlowRows);
}
