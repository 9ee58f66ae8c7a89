// The "Edit" class: single-line and multi-line text. A multi-line control
// ends its lines in CR LF and counts them as two characters; without
// ES_AUTOHSCROLL it wraps lines at blanks as DrawTextA with DT_WORDBREAK
// does (a word wider than the line breaks where it must). One level of undo.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "controls/control_drawing.h"
#include "controls/dialog_state.h"
#include "plat/assert.h"
#include "plat/window_services.h"
#include "win/char_case.h"
#include "win/clipboard.h"
#include "win/input.h"
#include "win/memory.h"
#include "win/menus.h"
#include "win/mul_div.h"
#include "win/scroll_bars.h"
#include "win/sound.h"
#include "win/system_colours.h"

namespace plat::controls {
namespace {

constexpr int kDefaultLimit = 32767;
constexpr int kLargestLimit = 0x7FFFFFFE;

struct Line {
    int start = 0;
    int length = 0;  // shown characters, the line break left out
    int next = 0;    // where the next line starts
};

struct Undo {
    std::string text;
    int anchor = 0, caret = 0;
};

struct Edit : WindowState {
    std::string text;
    int anchor = 0, caret = 0;  // the selection runs between them
    int limit = kDefaultLimit;
    bool modified = false;
    bool focused = false;
    bool tracking = false;
    char passwordChar = 0;
    HFONT font = nullptr;
    RECT format{};
    bool formatSet = false;  // EM_SETRECT fixed it
    int leftMargin = 0, rightMargin = 0;
    int xOffset = 0;    // pixels scrolled to the left
    int firstLine = 0;  // the top line shown
    DWORD bars = 0;     // WS_VSCROLL / WS_HSCROLL as created
    int goalX = -1;     // the column Up and Down keep
    std::vector<Line> lines;
    std::vector<INT> tabs;  // pixels
    bool fmtLines = false;
    bool canUndo = false;
    bool typing = false;  // the undo step is a run of typed characters still growing
    Undo undo;

    int SelStart() const { return std::min(anchor, caret); }
    int SelEnd() const { return std::max(anchor, caret); }
    int Length() const { return static_cast<int>(text.size()); }
};

LONG StyleOf(HWND w) {
    return GetWindowLongA(w, GWL_STYLE);
}
bool Multi(HWND w) {
    return (StyleOf(w) & ES_MULTILINE) != 0;
}
bool Wraps(HWND w) {
    const LONG s = StyleOf(w);
    return (s & ES_MULTILINE) && !(s & (ES_AUTOHSCROLL | WS_HSCROLL));
}
// Bars only serve a multi-line control.
DWORD Bars(HWND w, const Edit& e) {
    return Multi(w) ? e.bars : 0;
}

// A DC with the control's font, released when it goes.
class FontDc {
  public:
    FontDc(HWND w, HFONT font) : w_(w), dc_(GetDC(w)) { before_ = SelectFont(dc_, font); }
    ~FontDc() {
        SelectObject(dc_, before_);
        ReleaseDC(w_, dc_);
    }
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;
    HDC dc() const { return dc_; }
    int LineHeight() const {
        TEXTMETRICA tm{};
        GetTextMetricsA(dc_, &tm);
        return tm.tmHeight;
    }

  private:
    HWND w_;
    HDC dc_;
    HFONT before_;
};

// What is shown for the text: the password character in place of each one.
std::string Shown(HWND w, const Edit& e) {
    if ((StyleOf(w) & ES_PASSWORD) && e.passwordChar && !Multi(w))
        return std::string(e.text.size(), e.passwordChar);
    return e.text;
}

int Width(HDC dc, const Edit& e, const char* s, int n) {
    if (n <= 0) return 0;
    if (std::find(s, s + n, '\t') != s + n)
        return LOWORD(GetTabbedTextExtentA(dc, s, n, static_cast<int>(e.tabs.size()),
                                           e.tabs.empty() ? nullptr : e.tabs.data()));
    SIZE size{};
    GetTextExtentPoint32A(dc, s, n, &size);
    return size.cx;
}

void Layout(HWND w, Edit& e) {
    e.lines.clear();
    if (!Multi(w)) {
        e.lines.push_back(Line{0, e.Length(), e.Length()});
        return;
    }
    FontDc fdc(w, e.font);
    const bool wrap = Wraps(w);
    const int limit = e.format.right - e.format.left;
    const std::string& t = e.text;
    int pos = 0;
    for (;;) {
        size_t brk = t.find("\r\n", static_cast<size_t>(pos));
        const int end = brk == std::string::npos ? e.Length() : static_cast<int>(brk);
        // One paragraph: the longest run of words that fits, again and again.
        int at = pos;
        while (wrap && Width(fdc.dc(), e, t.data() + at, end - at) > limit) {
            int cut = 0;
            for (int i = 1; i <= end - at; ++i) {
                if (i < end - at && t[static_cast<size_t>(at + i)] != ' ') continue;
                if (Width(fdc.dc(), e, t.data() + at, i) > limit) break;
                cut = i;
            }
            if (cut == 0) {  // a word wider than the line: as many characters as fit
                cut = 1;
                while (cut < end - at && Width(fdc.dc(), e, t.data() + at, cut + 1) <= limit) ++cut;
            }
            int next = at + cut;
            while (next < end && t[static_cast<size_t>(next)] == ' ') ++next;
            if (next >= end) break;
            e.lines.push_back(Line{at, next - at, next});
            at = next;
        }
        if (brk == std::string::npos) {
            e.lines.push_back(Line{at, end - at, end});
            break;
        }
        e.lines.push_back(Line{at, end - at, end + 2});
        pos = end + 2;
    }
}

int LineOf(const Edit& e, int pos) {
    int line = 0;
    for (size_t i = 0; i < e.lines.size(); ++i)
        if (e.lines[i].start <= pos) line = static_cast<int>(i);
    return line;
}

int LineHeight(HWND w, const Edit& e) {
    FontDc fdc(w, e.font);
    return std::max(1, fdc.LineHeight());
}

int VisibleLines(HWND w, const Edit& e) {
    return std::max(1, (e.format.bottom - e.format.top) / LineHeight(w, e));
}

void DefaultFormat(HWND w, Edit& e) {
    if (e.formatSet) return;
    RECT client;
    GetClientRect(w, &client);
    e.format =
        RECT{client.left + e.leftMargin, client.top, client.right - e.rightMargin, client.bottom};
}

// The x where a line's text begins, before scrolling.
int LineOrigin(HWND w, const Edit& e, HDC dc, const Line& line, const std::string& shown) {
    const LONG style = StyleOf(w);
    const int width = Width(dc, e, shown.data() + line.start, line.length);
    const int room = e.format.right - e.format.left;
    if (style & ES_CENTER) return e.format.left + (room - width) / 2;
    if (style & ES_RIGHT) return e.format.right - width;
    return e.format.left;
}

POINT PosOf(HWND w, const Edit& e, int pos) {
    FontDc fdc(w, e.font);
    const std::string shown = Shown(w, e);
    const int index = LineOf(e, pos);
    const Line& line = e.lines[static_cast<size_t>(index)];
    const int inLine = std::min(pos, line.start + line.length) - line.start;
    const int x = LineOrigin(w, e, fdc.dc(), line, shown) +
                  Width(fdc.dc(), e, shown.data() + line.start, inLine) - e.xOffset;
    return POINT{x, e.format.top + (index - e.firstLine) * fdc.LineHeight()};
}

int CharAt(HWND w, const Edit& e, POINT p) {
    FontDc fdc(w, e.font);
    const std::string shown = Shown(w, e);
    const int height = std::max(1, fdc.LineHeight());
    int index = e.firstLine + (p.y - e.format.top) / height;
    if (p.y < e.format.top) index = e.firstLine - 1;
    index = std::clamp(index, 0, static_cast<int>(e.lines.size()) - 1);
    const Line& line = e.lines[static_cast<size_t>(index)];
    const int origin = LineOrigin(w, e, fdc.dc(), line, shown) - e.xOffset;
    int best = line.start, bestDistance = INT32_MAX;
    for (int i = 0; i <= line.length; ++i) {
        const int x = origin + Width(fdc.dc(), e, shown.data() + line.start, i);
        const int d = std::abs(x - p.x);
        if (d < bestDistance) {
            bestDistance = d;
            best = line.start + i;
        }
    }
    return best;
}

void PlaceCaret(HWND w, const Edit& e) {
    if (!e.focused) return;
    const POINT p = PosOf(w, e, e.caret);
    SetCaretPos(p.x, p.y);
}

// The widest line in pixels, for the horizontal bar's range.
int WidestLine(HWND w, const Edit& e) {
    FontDc fdc(w, e.font);
    const std::string shown = Shown(w, e);
    int widest = 0;
    for (const Line& line : e.lines)
        widest = std::max(widest, Width(fdc.dc(), e, shown.data() + line.start, line.length));
    return widest;
}

// A bar from 0 to `last`, greyed rather than hidden with nothing to scroll.
void SetBar(HWND w, int bar, int last, int page, int pos) {
    const SCROLLINFO si{sizeof si,
                        SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                        0,
                        last,
                        static_cast<UINT>(page),
                        pos,
                        0};
    SetScrollInfo(w, bar, &si, TRUE);
}

// The bars follow the view: the vertical one counts lines (the page is the
// lines shown, the position the first line shown), the horizontal one
// pixels (the page is the formatting width, the position the offset). They
// stay when there is nothing to scroll, greyed, so the client area and with
// it the wrapping never change under the text.
void UpdateBars(HWND w, const Edit& e) {
    const DWORD bars = Bars(w, e);
    if (bars & WS_VSCROLL) {
        const int visible = VisibleLines(w, e);
        const int lines = std::max(static_cast<int>(e.lines.size()), e.firstLine + visible);
        SetBar(w, SB_VERT, lines - 1, visible, e.firstLine);
    }
    if (bars & WS_HSCROLL) {
        const int room = std::max(1, static_cast<int>(e.format.right - e.format.left));
        const int widest = std::max(WidestLine(w, e), e.xOffset + room);
        SetBar(w, SB_HORZ, widest - 1, room, e.xOffset);
    }
}

// The control is drawn anew and its bars follow (nothing once it is gone:
// a notification may destroy it).
void Redraw(HWND w, const Edit& e) {
    if (!IsWindow(w)) return;
    InvalidateRect(w, nullptr, TRUE);
    UpdateBars(w, e);
}

// Scrolls so that the caret shows.
void ShowCaretPlace(HWND w, Edit& e) {
    bool moved = false;
    if (Multi(w)) {
        const int line = LineOf(e, e.caret);
        const int visible = VisibleLines(w, e);
        if (line < e.firstLine) {
            e.firstLine = line;
            moved = true;
        } else if (line >= e.firstLine + visible) {
            e.firstLine = line - visible + 1;
            moved = true;
        }
    }
    if (!Wraps(w)) {
        const POINT p = PosOf(w, e, e.caret);
        const int room = e.format.right - e.format.left;
        if (p.x > e.format.right) {
            e.xOffset += p.x - e.format.right + room / 3;
            moved = true;
        } else if (p.x < e.format.left) {
            e.xOffset = std::max(0, e.xOffset - (e.format.left - p.x) - room / 3);
            moved = true;
        }
    }
    if (moved) Redraw(w, e);
    PlaceCaret(w, e);
}

void Select(HWND w, Edit& e, int anchor, int caret) {
    anchor = std::clamp(anchor, 0, e.Length());
    caret = std::clamp(caret, 0, e.Length());
    if (anchor == e.anchor && caret == e.caret) return;
    e.anchor = anchor;
    e.caret = caret;
    e.typing = false;
    Redraw(w, e);
    PlaceCaret(w, e);
}

void Changed(HWND w, Edit& e) {
    Layout(w, e);
    NotifyParent(w, EN_UPDATE);
    if (!IsWindow(w)) return;  // the parent destroyed it
    Redraw(w, e);
    ShowCaretPlace(w, e);
    NotifyParent(w, EN_CHANGE);
}

bool TooWide(HWND w, const Edit& e) {
    const LONG style = StyleOf(w);
    if ((style & ES_MULTILINE) || (style & ES_AUTOHSCROLL)) return false;
    FontDc fdc(w, e.font);
    const std::string shown = Shown(w, e);
    return Width(fdc.dc(), e, shown.data(), e.Length()) > e.format.right - e.format.left;
}

// Replaces the selection; false when nothing could be put in. `typed`
// joins a run of typed characters into one undo step.
bool Replace(HWND w, Edit& e, std::string s, bool canUndo, bool typed = false) {
    QX_ASSERT(e.SelStart() >= 0 && e.SelEnd() <= e.Length());  // Select keeps it in the text
    if (!Multi(w)) {
        const size_t brk = s.find_first_of("\r\n");
        if (brk != std::string::npos) s.erase(brk);
    }
    const int start = e.SelStart(), end = e.SelEnd();
    const int room = e.limit - (e.Length() - (end - start));
    if (static_cast<int>(s.size()) > std::max(0, room)) {
        s.resize(static_cast<size_t>(std::max(0, room)));
        NotifyParent(w, EN_MAXTEXT);
        if (s.empty() && start == end) return false;
    }
    Undo before{e.text, e.anchor, e.caret};
    try {
        e.text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), s);
    } catch (const std::bad_alloc&) {
        NotifyParent(w, EN_ERRSPACE);
        return false;
    }
    e.anchor = e.caret = start + static_cast<int>(s.size());
    if (TooWide(w, e)) {
        e.text = before.text;
        e.anchor = before.anchor;
        e.caret = before.caret;
        NotifyParent(w, EN_MAXTEXT);
        return false;
    }
    if (canUndo && !(typed && e.typing)) {
        e.undo = std::move(before);
        e.canUndo = true;
    }
    e.typing = typed;
    e.modified = true;
    Changed(w, e);
    return true;
}

void UndoLast(HWND w, Edit& e) {
    if (!e.canUndo) return;
    Undo now{e.text, e.anchor, e.caret};
    e.text = e.undo.text;
    e.anchor = e.undo.anchor;
    e.caret = e.undo.caret;
    e.undo = std::move(now);  // a second undo takes it back
    e.typing = false;
    e.modified = true;
    Changed(w, e);
}

// The selection onto the clipboard as CF_TEXT; a password control gives
// nothing away. Whether something was put there.
bool CopySelection(HWND w, const Edit& e) {
    if (e.anchor == e.caret || (StyleOf(w) & ES_PASSWORD)) return false;
    const std::string text = e.text.substr(static_cast<size_t>(e.SelStart()),
                                           static_cast<size_t>(e.SelEnd() - e.SelStart()));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block) return false;
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (!OpenClipboard(w)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_TEXT, block) != nullptr;
    if (!put) GlobalFree(block);
    CloseClipboard();
    return put;
}

// CF_TEXT from the clipboard in place of the selection. Another program's
// text may hold anything: it ends at a zero byte or at the block's end, and
// Replace keeps to the limit (and a single-line control to the first line).
void Paste(HWND w, Edit& e) {
    if (StyleOf(w) & ES_READONLY) return;
    if (!OpenClipboard(w)) return;
    std::string text;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data) {
        const size_t size = GlobalSize(data);
        if (const auto* p = static_cast<const char*>(GlobalLock(data))) {
            text.assign(p, strnlen(p, size));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (data) Replace(w, e, text, true);
}

bool IsWordChar(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

int WordLeft(const Edit& e, int pos) {
    while (pos > 0 && !IsWordChar(e.text[static_cast<size_t>(pos - 1)])) --pos;
    while (pos > 0 && IsWordChar(e.text[static_cast<size_t>(pos - 1)])) --pos;
    return pos;
}

int WordRight(const Edit& e, int pos) {
    const int n = e.Length();
    if (pos < n && !IsWordChar(e.text[static_cast<size_t>(pos)])) {
        if (e.text.compare(static_cast<size_t>(pos), 2, "\r\n") == 0) return pos + 2;
        while (pos < n && (e.text[static_cast<size_t>(pos)] == ' ' ||
                           e.text[static_cast<size_t>(pos)] == '\t'))
            ++pos;
        return pos;
    }
    while (pos < n && IsWordChar(e.text[static_cast<size_t>(pos)])) ++pos;
    while (pos < n &&
           (e.text[static_cast<size_t>(pos)] == ' ' || e.text[static_cast<size_t>(pos)] == '\t'))
        ++pos;
    return pos;
}

// One character back or on; a line break is one step.
int StepBack(const Edit& e, int pos) {
    if (pos >= 2 && e.text.compare(static_cast<size_t>(pos - 2), 2, "\r\n") == 0) return pos - 2;
    return std::max(0, pos - 1);
}
int StepOn(const Edit& e, int pos) {
    if (e.text.compare(static_cast<size_t>(pos), 2, "\r\n") == 0) return pos + 2;
    return std::min(e.Length(), pos + 1);
}

int LineMove(HWND w, Edit& e, int lines) {
    const int from = LineOf(e, e.caret);
    const int to = std::clamp(from + lines, 0, static_cast<int>(e.lines.size()) - 1);
    const POINT now = PosOf(w, e, e.caret);
    if (e.goalX < 0) e.goalX = now.x;
    const int height = LineHeight(w, e);
    return CharAt(w, e, POINT{e.goalX, e.format.top + (to - e.firstLine) * height + height / 2});
}

void Beep() {
    MessageBeep(0);
}

void KeyDown(HWND w, Edit& e, int key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool multi = Multi(w);
    const bool selection = e.anchor != e.caret;
    int to = e.caret;
    const int keepGoal = e.goalX;
    e.goalX = -1;
    switch (key) {
        case VK_LEFT:
            to = ctrl ? WordLeft(e, e.caret)
                      : (!shift && selection ? e.SelStart() : StepBack(e, e.caret));
            break;
        case VK_RIGHT:
            to = ctrl ? WordRight(e, e.caret)
                      : (!shift && selection ? e.SelEnd() : StepOn(e, e.caret));
            break;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            const bool back = key == VK_UP || key == VK_PRIOR;
            if (!multi) {
                to = back ? StepBack(e, e.caret) : StepOn(e, e.caret);
                break;
            }
            e.goalX = keepGoal;
            const int count = (key == VK_UP || key == VK_DOWN) ? 1 : VisibleLines(w, e);
            if (key == VK_PRIOR || key == VK_NEXT) {
                const int most = std::max(0, static_cast<int>(e.lines.size()) - VisibleLines(w, e));
                e.firstLine = std::clamp(e.firstLine + (back ? -count : count), 0, most);
                Redraw(w, e);
            }
            to = LineMove(w, e, back ? -count : count);
            break;
        }
        case VK_HOME: {
            const Line& line = e.lines[static_cast<size_t>(LineOf(e, e.caret))];
            to = ctrl ? 0 : line.start;
            break;
        }
        case VK_END: {
            const Line& line = e.lines[static_cast<size_t>(LineOf(e, e.caret))];
            to = ctrl ? e.Length() : line.start + line.length;
            break;
        }
        case VK_DELETE:
            if (StyleOf(w) & ES_READONLY) return Beep();
            if (shift) {
                SendMessageA(w, WM_CUT, 0, 0);
            } else {
                if (!selection) e.caret = StepOn(e, e.caret);
                if (e.anchor != e.caret) Replace(w, e, "", true);
            }
            return;
        case VK_INSERT:
            if (ctrl)
                SendMessageA(w, WM_COPY, 0, 0);
            else if (shift)
                SendMessageA(w, WM_PASTE, 0, 0);
            return;
        default:
            return;
    }
    e.anchor = shift ? e.anchor : to;
    e.caret = to;
    e.typing = false;
    Redraw(w, e);
    ShowCaretPlace(w, e);
}

void Char(HWND w, Edit& e, char c) {
    const LONG style = StyleOf(w);
    const bool readOnly = (style & ES_READONLY) != 0;
    switch (c) {
        case 0x03:  // Ctrl+C
            SendMessageA(w, WM_COPY, 0, 0);
            return;
        case 0x16:  // Ctrl+V
            SendMessageA(w, WM_PASTE, 0, 0);
            return;
        case 0x18:  // Ctrl+X
            SendMessageA(w, WM_CUT, 0, 0);
            return;
        case 0x1A:  // Ctrl+Z
            SendMessageA(w, WM_UNDO, 0, 0);
            return;
        case 0x08:
            if (readOnly) return Beep();
            if (e.anchor == e.caret) e.caret = StepBack(e, e.caret);
            if (e.anchor != e.caret) Replace(w, e, "", true);
            return;
        case '\r':
        case '\n':
            if (!(style & ES_MULTILINE)) return;
            if (readOnly) return Beep();
            Replace(w, e, "\r\n", true, true);
            return;
        case '\t':
            if (!(style & ES_MULTILINE)) return;
            break;
        default:
            if (static_cast<BYTE>(c) < ' ') return;
            break;
    }
    if (readOnly) return Beep();
    if ((style & ES_NUMBER) && (c < '0' || c > '9')) return Beep();
    if (style & ES_UPPERCASE) CharUpperBuffA(&c, 1);
    if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    Replace(w, e, std::string(1, c), true, true);
}

// The text with soft line breaks as CR CR LF when EM_FMTLINES asked for them.
std::string TextOut(const Edit& e) {
    if (!e.fmtLines) return e.text;
    std::string out;
    for (const Line& line : e.lines) {
        out.append(e.text, static_cast<size_t>(line.start),
                   static_cast<size_t>(line.next - line.start));
        const bool soft =
            line.next < e.Length() &&
            !(line.next >= 2 && e.text.compare(static_cast<size_t>(line.next - 2), 2, "\r\n") == 0);
        if (soft) out += "\r\r\n";
    }
    return out;
}

void DrawRun(HDC dc, const Edit& e, int x, int y, const char* s, int n, bool selected,
             int* advance) {
    if (n <= 0) return;
    const int width = Width(dc, e, s, n);
    if (selected) {
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        SetBkMode(dc, OPAQUE);
    }
    TabbedTextOutA(dc, x, y, s, n, static_cast<int>(e.tabs.size()),
                   e.tabs.empty() ? nullptr : e.tabs.data(), x);
    *advance = width;
}

void Paint(HWND w, HDC dc, Edit& e) {
    const LONG style = StyleOf(w);
    const bool enabled = IsWindowEnabled(w);
    const HFONT before = SelectFont(dc, e.font);
    HBRUSH back = ControlColours(
        w, dc, (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    RECT client;
    GetClientRect(w, &client);
    FillRect(dc, &client, back);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const COLORREF text = GetTextColor(dc), paper = GetBkColor(dc);
    IntersectClipRect(dc, e.format.left, e.format.top, e.format.right, e.format.bottom);
    const std::string shown = Shown(w, e);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    const bool showSel = e.anchor != e.caret && (e.focused || (style & ES_NOHIDESEL));
    const int a = e.SelStart(), b = e.SelEnd();
    int y = e.format.top;
    for (size_t i = static_cast<size_t>(e.firstLine); i < e.lines.size() && y < e.format.bottom;
         ++i) {
        const Line& line = e.lines[i];
        int x = LineOrigin(w, e, dc, line, shown) - e.xOffset;
        const int end = line.start + line.length;
        // Three runs: before, inside and after the selection.
        const int cuts[4] = {line.start, std::clamp(showSel ? a : end, line.start, end),
                             std::clamp(showSel ? b : end, line.start, end), end};
        for (int k = 0; k < 3; ++k) {
            SetTextColor(dc, text);
            SetBkColor(dc, paper);
            SetBkMode(dc, TRANSPARENT);
            int advance = 0;
            DrawRun(dc, e, x, y, shown.data() + cuts[k], cuts[k + 1] - cuts[k], k == 1, &advance);
            x += advance;
        }
        y += tm.tmHeight;
    }
    SelectObject(dc, before);
}

void Focus(HWND w, Edit& e, bool gained) {
    e.focused = gained;
    if (gained) {
        CreateCaret(w, nullptr, 1, LineHeight(w, e));
        PlaceCaret(w, e);
        ShowCaret(w);
        NotifyParent(w, EN_SETFOCUS);
    } else {
        DestroyCaret();
        NotifyParent(w, EN_KILLFOCUS);
    }
    if (e.anchor != e.caret) Redraw(w, e);
}

void SetText(HWND w, Edit& e, const char* s) {
    e.text = s ? s : "";
    e.anchor = e.caret = 0;
    e.xOffset = 0;
    e.firstLine = 0;
    e.canUndo = false;
    e.typing = false;
    e.modified = false;
    Changed(w, e);
}

UINT DlgCode(HWND w, const MSG* m) {
    UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (!Multi(w)) return code;
    code |= DLGC_WANTALLKEYS;
    if (m && m->message == WM_KEYDOWN) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        if ((m->wParam == VK_RETURN && !(StyleOf(w) & ES_WANTRETURN)) || m->wParam == VK_ESCAPE ||
            (m->wParam == VK_TAB && !ctrl))
            code &= ~DLGC_WANTALLKEYS;
    }
    return code;
}

// Tab stops given in dialog units, as pixels.
void SetTabs(HWND w, Edit& e, int count, const INT* stops) {
    HWND dlg = OwningDialog(w);
    const std::shared_ptr<DialogState> s = dlg ? FindDialog(dlg) : nullptr;
    const int baseX = s ? s->baseX : LOWORD(GetDialogBaseUnits());
    e.tabs.clear();
    if (count == 0) return;
    if (count == 1 && stops) {
        e.tabs.push_back(MulDiv(stops[0], baseX, 4));
        return;
    }
    for (int i = 0; i < count && stops; ++i) e.tabs.push_back(MulDiv(stops[i], baseX, 4));
}

LRESULT LineLengthAt(const Edit& e, int pos) {
    if (pos >= 0) return e.lines[static_cast<size_t>(LineOf(e, std::min(pos, e.Length())))].length;
    // -1: the characters of the selection's lines that are not selected.
    const Line& first = e.lines[static_cast<size_t>(LineOf(e, e.SelStart()))];
    const Line& last = e.lines[static_cast<size_t>(LineOf(e, e.SelEnd()))];
    return (e.SelStart() - first.start) + std::max(0, last.start + last.length - e.SelEnd());
}

int AverageCharWidth(HWND w, const Edit& e) {
    FontDc fdc(w, e.font);
    TEXTMETRICA tm{};
    GetTextMetricsA(fdc.dc(), &tm);
    return std::max(1, static_cast<int>(tm.tmAveCharWidth));
}

// WM_VSCROLL / WM_HSCROLL of the control's own bars (SB_ codes; `thumb` is
// the thumb's position for SB_THUMBTRACK and SB_THUMBPOSITION). The arrows
// and the track tell the parent with EN_VSCROLL / EN_HSCROLL before the view
// moves; the thumb does not.
void BarScroll(HWND w, Edit& e, bool vertical, int code, int thumb) {
    if (!Multi(w)) return;
    const int room = std::max(1, static_cast<int>(e.format.right - e.format.left));
    const int page = vertical ? VisibleLines(w, e) : room;
    const int step = vertical ? 1 : AverageCharWidth(w, e);
    const int now = vertical ? e.firstLine : e.xOffset;
    const int end = vertical ? static_cast<int>(e.lines.size()) : WidestLine(w, e);
    const int most = std::max({0, end - page, now});
    int to = now;
    switch (code) {
        case SB_LINEUP:
            to = now - step;
            break;
        case SB_LINEDOWN:
            to = now + step;
            break;
        case SB_PAGEUP:
            to = now - page;
            break;
        case SB_PAGEDOWN:
            to = now + page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            to = thumb;
            break;
        case SB_TOP:
            to = 0;
            break;
        case SB_BOTTOM:
            to = std::max(0, end - page);
            break;
        default:
            return;
    }
    if (code <= SB_PAGEDOWN) NotifyParent(w, vertical ? EN_VSCROLL : EN_HSCROLL);
    if (!IsWindow(w)) return;  // the parent destroyed it
    to = std::clamp(to, 0, most);
    if (to == now) return;
    (vertical ? e.firstLine : e.xOffset) = to;
    Redraw(w, e);
    PlaceCaret(w, e);
}

// A key that moved the view tells the parent, as a click on the bars does.
void NotifyKeyedScroll(HWND w, const Edit& e, int lineBefore, int xBefore) {
    if (!IsWindow(w)) return;
    const bool vertical = e.firstLine != lineBefore;
    const bool horizontal = e.xOffset != xBefore;
    if (vertical) NotifyParent(w, EN_VSCROLL);
    if (horizontal && IsWindow(w)) NotifyParent(w, EN_HSCROLL);  // the first may destroy it
}

POINT PointOf(LPARAM lp) {
    return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
}

bool ReadOnly(HWND w) {
    return (StyleOf(w) & ES_READONLY) != 0;
}

// WM_CREATE: the text given at creation, ES_PASSWORD's '*', a pixel of
// margin inside WS_BORDER, and the bars asked for (multi-line only).
LRESULT OnCreate(Edit& e, WPARAM, LPARAM lp) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    if (cs->style & ES_PASSWORD) e.passwordChar = '*';
    if (cs->style & WS_BORDER) e.leftMargin = e.rightMargin = 1;
    e.bars = static_cast<DWORD>(cs->style) & (WS_VSCROLL | WS_HSCROLL);
    DefaultFormat(e.hwnd, e);
    e.text = cs->lpszName ? cs->lpszName : "";
    Layout(e.hwnd, e);
    UpdateBars(e.hwnd, e);
    return 0;
}

// WM_SIZE: the formatting rectangle follows the client area (unless
// EM_SETRECT fixed it), and the lines are wrapped anew.
LRESULT OnSize(Edit& e, WPARAM, LPARAM) {
    DefaultFormat(e.hwnd, e);
    Layout(e.hwnd, e);
    Redraw(e.hwnd, e);
    return 0;
}

// WM_GETDLGCODE: characters, arrows and EM_SETSEL on the focus; a
// multi-line control takes every key but the Enter (without ES_WANTRETURN),
// Escape and Tab the dialog needs.
LRESULT OnGetDlgCode(Edit& e, WPARAM, LPARAM lp) {
    return DlgCode(e.hwnd, reinterpret_cast<const MSG*>(lp));
}

// WM_SETFONT: the text is laid out and drawn in the font (NULL: the system
// font), the caret resized to its height.
LRESULT OnSetFont(Edit& e, WPARAM wp, LPARAM lp) {
    e.font = reinterpret_cast<HFONT>(wp);
    Layout(e.hwnd, e);
    if (e.focused) Focus(e.hwnd, e, true);
    if (LOWORD(lp)) Redraw(e.hwnd, e);
    return 0;
}

// WM_SETTEXT: the text is replaced, the selection and view at its start,
// the undo step and the modified flag cleared (EN_UPDATE, EN_CHANGE).
LRESULT OnSetText(Edit& e, WPARAM wp, LPARAM lp) {
    DefWindowProcA(e.hwnd, WM_SETTEXT, wp, lp);
    SetText(e.hwnd, e, reinterpret_cast<const char*>(lp));
    return TRUE;
}

// WM_GETTEXTLENGTH: the text's length (with EM_FMTLINES' soft breaks).
LRESULT OnGetTextLength(Edit& e, WPARAM, LPARAM) {
    return static_cast<LRESULT>(TextOut(e).size());
}

// WM_GETTEXT: as much of the text as the buffer holds, zero-terminated;
// the characters copied.
LRESULT OnGetText(Edit& e, WPARAM wp, LPARAM lp) {
    if (!lp || wp == 0) return 0;
    const std::string out = TextOut(e);
    const size_t n = std::min(out.size(), static_cast<size_t>(wp) - 1);
    std::copy_n(out.data(), n, reinterpret_cast<char*>(lp));
    reinterpret_cast<char*>(lp)[n] = '\0';
    return static_cast<LRESULT>(n);
}

// WM_ENABLE: the control is drawn anew, greyed or not.
LRESULT OnEnable(Edit& e, WPARAM, LPARAM) {
    Redraw(e.hwnd, e);
    return 0;
}

// WM_PAINT: the lines shown in the formatting rectangle, the selection
// highlighted while focused (or ES_NOHIDESEL).
LRESULT OnPaint(Edit& e, WPARAM, LPARAM) {
    return PaintControl(e.hwnd, [&](HDC dc) { Paint(e.hwnd, dc, e); });
}

// WM_SETFOCUS: a caret of the line's height at the insertion point, the
// selection shown, EN_SETFOCUS.
LRESULT OnSetFocus(Edit& e, WPARAM, LPARAM) {
    Focus(e.hwnd, e, true);
    return 0;
}

// WM_KILLFOCUS: the caret goes, the selection is hidden, EN_KILLFOCUS.
LRESULT OnKillFocus(Edit& e, WPARAM, LPARAM) {
    Focus(e.hwnd, e, false);
    return 0;
}

// WM_LBUTTONDOWN: a press takes the focus and the capture and puts the
// insertion point at the character nearest the pointer (Shift extends the
// selection to it).
LRESULT OnLButtonDown(Edit& e, WPARAM wp, LPARAM lp) {
    const HWND w = e.hwnd;
    if (GetFocus() != w) SetFocus(w);
    const int at = CharAt(w, e, PointOf(lp));
    Select(w, e, (wp & MK_SHIFT) ? e.anchor : at, at);
    e.goalX = -1;
    SetCapture(w);
    e.tracking = true;
    ShowCaretPlace(w, e);
    return 0;
}

// WM_MOUSEMOVE: a held button drags the selection's end, scrolling to it.
LRESULT OnMouseMove(Edit& e, WPARAM, LPARAM lp) {
    if (!e.tracking) return 0;
    Select(e.hwnd, e, e.anchor, CharAt(e.hwnd, e, PointOf(lp)));
    ShowCaretPlace(e.hwnd, e);
    return 0;
}

// WM_LBUTTONUP: the drag ends and the capture goes.
LRESULT OnLButtonUp(Edit& e, WPARAM, LPARAM) {
    if (e.tracking) {
        e.tracking = false;
        ReleaseCapture();
    }
    return 0;
}

// WM_CAPTURECHANGED: a drag that lost the capture ends where it was.
LRESULT OnCaptureChanged(Edit& e, WPARAM, LPARAM) {
    e.tracking = false;
    return 0;
}

// WM_LBUTTONDBLCLK: the word under the pointer is selected.
LRESULT OnLButtonDblClk(Edit& e, WPARAM, LPARAM lp) {
    const int at = CharAt(e.hwnd, e, PointOf(lp));
    int from = at, to = at;
    while (from > 0 && IsWordChar(e.text[static_cast<size_t>(from - 1)])) --from;
    while (to < e.Length() && IsWordChar(e.text[static_cast<size_t>(to)])) ++to;
    Select(e.hwnd, e, from, to);
    return 0;
}

// WM_KEYDOWN: the arrows, Home, End, Page Up and Down move the insertion
// point (Shift selecting, Ctrl by words or to the ends), Delete and the
// Shift and Ctrl Insert keys edit; a view the key scrolled is told to the
// parent (EN_VSCROLL, EN_HSCROLL).
LRESULT OnKeyDown(Edit& e, WPARAM wp, LPARAM) {
    const int lineBefore = e.firstLine, xBefore = e.xOffset;
    KeyDown(e.hwnd, e, static_cast<int>(wp));
    NotifyKeyedScroll(e.hwnd, e, lineBefore, xBefore);
    return 0;
}

// WM_CHAR: a character replaces the selection (ES_NUMBER digits only,
// ES_UPPERCASE and ES_LOWERCASE fold it; a read-only control beeps),
// Backspace deletes, Ctrl+C, V, X and Z copy, paste, cut and undo.
LRESULT OnChar(Edit& e, WPARAM wp, LPARAM) {
    const int lineBefore = e.firstLine, xBefore = e.xOffset;
    Char(e.hwnd, e, static_cast<char>(wp));
    NotifyKeyedScroll(e.hwnd, e, lineBefore, xBefore);
    return 0;
}

// WM_VSCROLL: the vertical bar scrolls the view by lines, pages or to the
// thumb.
LRESULT OnVScroll(Edit& e, WPARAM wp, LPARAM) {
    BarScroll(e.hwnd, e, true, LOWORD(wp), HIWORD(wp));
    return 0;
}

// WM_HSCROLL: the horizontal bar scrolls the view by characters, pages or
// to the thumb.
LRESULT OnHScroll(Edit& e, WPARAM wp, LPARAM) {
    BarScroll(e.hwnd, e, false, LOWORD(wp), HIWORD(wp));
    return 0;
}

// WM_MOUSEWHEEL: a multi-line control scrolls three lines a notch, telling
// the parent EN_VSCROLL first (as the list box scrolls); a single-line one
// passes the wheel on.
LRESULT OnMouseWheel(Edit& e, WPARAM wp, LPARAM lp) {
    const HWND w = e.hwnd;
    const int lines = -static_cast<SHORT>(HIWORD(wp)) / WHEEL_DELTA * 3;
    if (!Multi(w)) return DefWindowProcA(w, WM_MOUSEWHEEL, wp, lp);
    if (lines == 0) return 0;
    NotifyParent(w, EN_VSCROLL);
    if (!IsWindow(w)) return 0;  // the parent destroyed it
    const int most =
        std::max({0, static_cast<int>(e.lines.size()) - VisibleLines(w, e), e.firstLine});
    e.firstLine = std::clamp(e.firstLine + lines, 0, most);
    Redraw(w, e);
    PlaceCaret(w, e);
    return 0;
}

// WM_COPY: the selection goes to the clipboard as CF_TEXT (not from a
// password control).
LRESULT OnCopy(Edit& e, WPARAM, LPARAM) {
    CopySelection(e.hwnd, e);
    return 0;
}

// WM_CUT: the selection goes to the clipboard and out of the text (not in a
// read-only control).
LRESULT OnCut(Edit& e, WPARAM, LPARAM) {
    if (!ReadOnly(e.hwnd) && CopySelection(e.hwnd, e)) Replace(e.hwnd, e, "", true);
    return 0;
}

// WM_PASTE: the clipboard's CF_TEXT replaces the selection.
LRESULT OnPaste(Edit& e, WPARAM, LPARAM) {
    Paste(e.hwnd, e);
    return 0;
}

// WM_CLEAR: the selection is deleted (not in a read-only control).
LRESULT OnClear(Edit& e, WPARAM, LPARAM) {
    if (!ReadOnly(e.hwnd) && e.anchor != e.caret) Replace(e.hwnd, e, "", true);
    return 0;
}

// WM_UNDO and EM_UNDO: the last change is taken back (a second undo redoes
// it); FALSE when there is none.
LRESULT OnUndo(Edit& e, WPARAM, LPARAM) {
    if (!e.canUndo) return FALSE;
    UndoLast(e.hwnd, e);
    return TRUE;
}

// WM_CONTEXTMENU: the shortcut menu at the point (under the caret from the
// keyboard), each item enabled where it would do something; the chosen
// command is sent to the control as its own message.
LRESULT OnContextMenu(Edit& e, WPARAM, LPARAM lp) {
    const HWND w = e.hwnd;
    if (GetFocus() != w) SetFocus(w);
    const bool writable = !ReadOnly(w) && IsWindowEnabled(w);
    const bool selected = e.anchor != e.caret;
    const bool hidden = e.passwordChar != 0;
    struct Item {
        UINT id;  // the message sent, 0 a separator
        const char* text;
        bool enabled;
    };
    const Item items[] = {
        {WM_UNDO, "&Undo", writable && e.canUndo},
        {0, nullptr, false},
        {WM_CUT, "Cu&t", writable && selected && !hidden},
        {WM_COPY, "&Copy", selected && !hidden},
        {WM_PASTE, "&Paste", writable && IsClipboardFormatAvailable(CF_TEXT)},
        {WM_CLEAR, "&Delete", writable && selected},
        {0, nullptr, false},
        {EM_SETSEL, "Select &All", e.Length() > 0 && (e.SelStart() > 0 || e.SelEnd() < e.Length())},
    };
    HMENU menu = CreatePopupMenu();
    for (const Item& it : items)
        AppendMenuA(
            menu,
            it.id ? UINT{MF_STRING} | (it.enabled ? 0u : UINT{MF_GRAYED}) : UINT{MF_SEPARATOR},
            it.id, it.text);
    POINT at{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    if (lp == -1) {
        const POINT caret = PosOf(w, e, e.caret);
        at = POINT{caret.x, caret.y + LineHeight(w, e)};
        ClientToScreen(w, &at);
    }
    const auto chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, w, nullptr));
    DestroyMenu(menu);
    if (chosen == EM_SETSEL)
        SendMessageA(w, EM_SETSEL, 0, -1);
    else if (chosen)
        SendMessageA(w, chosen, 0, 0);
    return 0;
}

// EM_CANUNDO: whether there is a change to take back.
LRESULT OnCanUndo(Edit& e, WPARAM, LPARAM) {
    return e.canUndo;
}

// EM_EMPTYUNDOBUFFER: the change kept for undo is forgotten.
LRESULT OnEmptyUndoBuffer(Edit& e, WPARAM, LPARAM) {
    e.canUndo = false;
    e.typing = false;
    return 0;
}

// EM_GETSEL: the selection's start and end, through the pointers given and
// as two words of the result.
LRESULT OnGetSel(Edit& e, WPARAM wp, LPARAM lp) {
    if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(e.SelStart());
    if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(e.SelEnd());
    return MAKELONG(std::min(e.SelStart(), 0xFFFF), std::min(e.SelEnd(), 0xFFFF));
}

// EM_SETSEL: selects from wParam to lParam (-1 for the end); a start of -1
// leaves only the insertion point.
LRESULT OnSetSel(Edit& e, WPARAM wp, LPARAM lp) {
    const int start = static_cast<int>(wp), end = static_cast<int>(lp);
    if (start == -1)
        Select(e.hwnd, e, e.caret, e.caret);
    else
        Select(e.hwnd, e, start, end < 0 ? e.Length() : end);
    return 0;
}

// EM_REPLACESEL: the text replaces the selection, undoable when wParam
// says so.
LRESULT OnReplaceSel(Edit& e, WPARAM wp, LPARAM lp) {
    Replace(e.hwnd, e, lp ? reinterpret_cast<const char*>(lp) : "", wp != 0);
    return 0;
}

// EM_LIMITTEXT: the most characters the user may enter (0: the largest).
LRESULT OnLimitText(Edit& e, WPARAM wp, LPARAM) {
    e.limit = wp == 0 ? kLargestLimit : static_cast<int>(std::min<WPARAM>(wp, kLargestLimit));
    return 0;
}

// EM_GETLIMITTEXT: the limit on the characters entered.
LRESULT OnGetLimitText(Edit& e, WPARAM, LPARAM) {
    return e.limit;
}

// EM_GETLINECOUNT: the lines, wrapped ones counted.
LRESULT OnGetLineCount(Edit& e, WPARAM, LPARAM) {
    return static_cast<LRESULT>(e.lines.size());
}

// EM_LINEINDEX: where a line starts (-1: the insertion point's line); -1
// for a line past the last.
LRESULT OnLineIndex(Edit& e, WPARAM wp, LPARAM) {
    const int line = static_cast<int>(wp) == -1 ? LineOf(e, e.caret) : static_cast<int>(wp);
    if (line < 0 || line >= static_cast<int>(e.lines.size())) return -1;
    return e.lines[static_cast<size_t>(line)].start;
}

// EM_LINELENGTH: the length of the line holding a character (-1: the
// unselected characters of the selection's lines).
LRESULT OnLineLength(Edit& e, WPARAM wp, LPARAM) {
    return LineLengthAt(e, static_cast<int>(wp));
}

// EM_LINEFROMCHAR: the line holding a character (-1: the selection's
// start).
LRESULT OnLineFromChar(Edit& e, WPARAM wp, LPARAM) {
    return LineOf(
        e, static_cast<int>(wp) == -1 ? e.SelStart() : std::min(static_cast<int>(wp), e.Length()));
}

// EM_GETLINE: a line copied into the buffer, whose first word gives its
// size; the characters copied, not terminated.
LRESULT OnGetLine(Edit& e, WPARAM wp, LPARAM lp) {
    auto* buffer = reinterpret_cast<char*>(lp);
    if (!buffer) return 0;
    const int room = static_cast<BYTE>(buffer[0]) | (static_cast<BYTE>(buffer[1]) << 8);
    const size_t index = Multi(e.hwnd) ? static_cast<size_t>(wp) : 0;
    if (index >= e.lines.size()) return 0;
    const Line& line = e.lines[index];
    const int n = std::min(room, line.length);
    std::copy_n(e.text.data() + line.start, n, buffer);
    return n;
}

// EM_SCROLL: a multi-line control scrolls a line or a page up or down; the
// lines scrolled in the low word, TRUE in the high.
LRESULT OnScroll(Edit& e, WPARAM wp, LPARAM) {
    const HWND w = e.hwnd;
    if (!Multi(w)) return FALSE;
    const int page = VisibleLines(w, e);
    const int by[] = {-1, 1, -page, page};
    if (wp > SB_PAGEDOWN) return FALSE;
    const int before = e.firstLine;
    const int most = std::max(0, static_cast<int>(e.lines.size()) - 1);
    e.firstLine = std::clamp(e.firstLine + by[wp], 0, most);
    Redraw(w, e);
    PlaceCaret(w, e);
    return MAKELONG(static_cast<WORD>(e.firstLine - before), TRUE);
}

// EM_LINESCROLL: a multi-line control scrolls by lines (lParam) and, when
// it does not wrap, by average characters (wParam).
LRESULT OnLineScroll(Edit& e, WPARAM wp, LPARAM lp) {
    const HWND w = e.hwnd;
    if (!Multi(w)) return FALSE;
    const int most = std::max(0, static_cast<int>(e.lines.size()) - 1);
    e.firstLine = std::clamp(e.firstLine + static_cast<int>(lp), 0, most);
    if (!Wraps(w))
        e.xOffset = std::max(0, e.xOffset + static_cast<int>(wp) * AverageCharWidth(w, e));
    Redraw(w, e);
    PlaceCaret(w, e);
    return TRUE;
}

// EM_SCROLLCARET: the view scrolls until the insertion point shows.
LRESULT OnScrollCaret(Edit& e, WPARAM, LPARAM) {
    ShowCaretPlace(e.hwnd, e);
    return TRUE;
}

// EM_GETFIRSTVISIBLELINE: the top line shown (a single-line control: the
// first character shown).
LRESULT OnGetFirstVisibleLine(Edit& e, WPARAM, LPARAM) {
    if (Multi(e.hwnd)) return e.firstLine;
    return CharAt(e.hwnd, e, POINT{e.format.left, e.format.top});
}

// EM_SETREADONLY: sets or clears ES_READONLY.
LRESULT OnSetReadOnly(Edit& e, WPARAM wp, LPARAM) {
    const LONG style = StyleOf(e.hwnd);
    SetWindowLongA(e.hwnd, GWL_STYLE, wp ? style | ES_READONLY : style & ~ES_READONLY);
    Redraw(e.hwnd, e);
    return TRUE;
}

// EM_GETMODIFY: whether the text changed since created, set or cleared.
LRESULT OnGetModify(Edit& e, WPARAM, LPARAM) {
    return e.modified;
}

// EM_SETMODIFY: sets or clears the modified flag.
LRESULT OnSetModify(Edit& e, WPARAM wp, LPARAM) {
    e.modified = wp != 0;
    return 0;
}

// EM_SETPASSWORDCHAR: a single-line control shows the character in place
// of each one (0: the text itself), ES_PASSWORD following.
LRESULT OnSetPasswordChar(Edit& e, WPARAM wp, LPARAM) {
    if (Multi(e.hwnd)) return 0;
    e.passwordChar = static_cast<char>(wp);
    const LONG style = StyleOf(e.hwnd);
    SetWindowLongA(e.hwnd, GWL_STYLE, wp ? style | ES_PASSWORD : style & ~ES_PASSWORD);
    Redraw(e.hwnd, e);
    return 0;
}

// EM_GETPASSWORDCHAR: the character shown in place of the text, or 0.
LRESULT OnGetPasswordChar(Edit& e, WPARAM, LPARAM) {
    return static_cast<BYTE>(e.passwordChar);
}

// EM_GETRECT: the formatting rectangle.
LRESULT OnGetRect(Edit& e, WPARAM, LPARAM lp) {
    if (lp) *reinterpret_cast<RECT*>(lp) = e.format;
    return 0;
}

// The formatting rectangle given (NULL: back to the client area's), the
// lines wrapped anew.
void SetFormat(Edit& e, LPARAM lp) {
    e.formatSet = lp != 0;
    if (lp)
        e.format = *reinterpret_cast<const RECT*>(lp);
    else
        DefaultFormat(e.hwnd, e);
    Layout(e.hwnd, e);
}

// EM_SETRECT: the text is laid out in the rectangle given, and drawn anew.
LRESULT OnSetRect(Edit& e, WPARAM, LPARAM lp) {
    SetFormat(e, lp);
    Redraw(e.hwnd, e);
    return 0;
}

// EM_SETRECTNP: the same without drawing.
LRESULT OnSetRectNp(Edit& e, WPARAM, LPARAM lp) {
    SetFormat(e, lp);
    return 0;
}

// EM_SETMARGINS: the left and right margins (EC_USEFONTINFO: none), the
// formatting rectangle following them.
LRESULT OnSetMargins(Edit& e, WPARAM wp, LPARAM lp) {
    if (wp & EC_LEFTMARGIN) e.leftMargin = LOWORD(lp) == EC_USEFONTINFO ? 0 : LOWORD(lp);
    if (wp & EC_RIGHTMARGIN) e.rightMargin = HIWORD(lp) == EC_USEFONTINFO ? 0 : HIWORD(lp);
    e.formatSet = false;
    DefaultFormat(e.hwnd, e);
    Layout(e.hwnd, e);
    Redraw(e.hwnd, e);
    return 0;
}

// EM_GETMARGINS: the left margin in the low word, the right in the high.
LRESULT OnGetMargins(Edit& e, WPARAM, LPARAM) {
    return MAKELONG(e.leftMargin, e.rightMargin);
}

// EM_POSFROMCHAR: a character's top-left corner in client coordinates; -1
// past the text.
LRESULT OnPosFromChar(Edit& e, WPARAM wp, LPARAM) {
    if (static_cast<int>(wp) >= e.Length() || static_cast<int>(wp) < 0) return -1;
    const POINT p = PosOf(e.hwnd, e, static_cast<int>(wp));
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// EM_CHARFROMPOS: the character nearest a client point in the low word,
// its line in the high.
LRESULT OnCharFromPos(Edit& e, WPARAM, LPARAM lp) {
    const int at = CharAt(e.hwnd, e, PointOf(lp));
    return MAKELONG(at, LineOf(e, at));
}

// EM_SETTABSTOPS: tab stops in dialog units (none: every 32; one: every
// that many), the text laid out anew.
LRESULT OnSetTabStops(Edit& e, WPARAM wp, LPARAM lp) {
    SetTabs(e.hwnd, e, static_cast<int>(wp), reinterpret_cast<const INT*>(lp));
    Layout(e.hwnd, e);
    Redraw(e.hwnd, e);
    return TRUE;
}

// EM_FMTLINES: whether the text read back marks soft line breaks as CR CR
// LF.
LRESULT OnFmtLines(Edit& e, WPARAM wp, LPARAM) {
    e.fmtLines = wp != 0;
    return e.fmtLines;
}

constexpr Route<Edit> kRoutes[] = {
    {WM_CREATE, OnCreate},
    {WM_NCDESTROY, OnNcDestroy<Edit>},
    {WM_SIZE, OnSize},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, OnGetFont<Edit>},
    {WM_SETTEXT, OnSetText},
    {WM_GETTEXTLENGTH, OnGetTextLength},
    {WM_GETTEXT, OnGetText},
    {WM_ENABLE, OnEnable},
    {WM_ERASEBKGND, OnEraseBkgnd<Edit>},
    {WM_PAINT, OnPaint},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_LBUTTONUP, OnLButtonUp},
    {WM_CAPTURECHANGED, OnCaptureChanged},
    {WM_LBUTTONDBLCLK, OnLButtonDblClk},
    {WM_KEYDOWN, OnKeyDown},
    {WM_CHAR, OnChar},
    {WM_VSCROLL, OnVScroll},
    {WM_HSCROLL, OnHScroll},
    {WM_MOUSEWHEEL, OnMouseWheel},
    {WM_COPY, OnCopy},
    {WM_CUT, OnCut},
    {WM_PASTE, OnPaste},
    {WM_CLEAR, OnClear},
    {WM_UNDO, OnUndo},
    {EM_UNDO, OnUndo},
    {EM_CANUNDO, OnCanUndo},
    {WM_CONTEXTMENU, OnContextMenu},
    {EM_EMPTYUNDOBUFFER, OnEmptyUndoBuffer},
    {EM_GETSEL, OnGetSel},
    {EM_SETSEL, OnSetSel},
    {EM_REPLACESEL, OnReplaceSel},
    {EM_LIMITTEXT, OnLimitText},
    {EM_GETLIMITTEXT, OnGetLimitText},
    {EM_GETLINECOUNT, OnGetLineCount},
    {EM_LINEINDEX, OnLineIndex},
    {EM_LINELENGTH, OnLineLength},
    {EM_LINEFROMCHAR, OnLineFromChar},
    {EM_GETLINE, OnGetLine},
    {EM_SCROLL, OnScroll},
    {EM_LINESCROLL, OnLineScroll},
    {EM_SCROLLCARET, OnScrollCaret},
    {EM_GETFIRSTVISIBLELINE, OnGetFirstVisibleLine},
    {EM_SETREADONLY, OnSetReadOnly},
    {EM_GETMODIFY, OnGetModify},
    {EM_SETMODIFY, OnSetModify},
    {EM_SETPASSWORDCHAR, OnSetPasswordChar},
    {EM_GETPASSWORDCHAR, OnGetPasswordChar},
    {EM_GETRECT, OnGetRect},
    {EM_SETRECT, OnSetRect},
    {EM_SETRECTNP, OnSetRectNp},
    {EM_SETMARGINS, OnSetMargins},
    {EM_GETMARGINS, OnGetMargins},
    {EM_POSFROMCHAR, OnPosFromChar},
    {EM_CHARFROMPOS, OnCharFromPos},
    {EM_SETTABSTOPS, OnSetTabStops},
    {EM_FMTLINES, OnFmtLines},
};

}  // namespace

LRESULT CALLBACK EditProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    return Dispatch(kRoutes, w, msg, wp, lp);
}

}  // namespace plat::controls
