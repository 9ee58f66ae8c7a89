// The program's edit items: the number filters, the length limit of typed
// and pasted text, the check of the item's range and length when the focus
// leaves it (with its alert), the keys the program takes for itself, and
// the re-creation of an item with its options.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/support/alerts.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/item_drawing.h"
#include "app/support/toolbox_context.h"
#include "support/item_classes.h"
#include "toolbox/intl_text.h"
#include "win/clipboard.h"
#include "win/controls.h"
#include "win/frames.h"
#include "win/input.h"
#include "win/memory.h"
#include "win/sound.h"
#include "win/user.h"

namespace dialogs {
namespace {

// Whatever an item without an options record is held to; current while
// such an item is typed into (never written).
DialogItemRecord& DefaultEditRecord() {
    static DialogItemRecord record = [] {
        DialogItemRecord r;
        r.kind = kEditRecord;
        r.flags = kItemEnabled;
        return r;
    }();
    return record;
}

constexpr char kMinus = '-';
constexpr int kSelectAllEnd = 49000;
// The Macintosh set's non-breaking space.
constexpr unsigned char kMacNonBreakingSpace = 0xCA;
// A real range's maximum is met within this factor: the extended value
// nearest to 1 + 1e-15 (1 + 9223 x 2^-63).
const long double kRealRangeSlack = 1.0L + std::ldexp(9223.0L, -63);

std::string TextOf(HWND w) {
    const int length = GetWindowTextLengthA(w);
    std::string text(size_t(length) + 1, '\0');
    GetWindowTextA(w, text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

struct Selection {
    DWORD start = 0, end = 0;
};

Selection SelectionOf(HWND w) {
    Selection s;
    SendMessageA(w, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start),
                 reinterpret_cast<LPARAM>(&s.end));
    return s;
}

// CR LF pairs in text[from, to).
size_t LineBreaks(const std::string& text, size_t from, size_t to) {
    size_t n = 0;
    for (size_t at = from; at + 1 < to && at + 1 < text.size(); ++at)
        if (text[at] == '\r' && text[at + 1] == '\n') ++n;
    return n;
}

// The record an edit window works with: the current edit record while one
// is current, else its own options or password record, else the default.
struct EditContext {
    HWND window;
    DialogItemRecord* record;  // null: the default record
    bool password;

    const DialogItemRecord& Options() const { return record ? *record : DefaultEditRecord(); }
    bool MultiLine() const { return (Options().flags & kItemMultiLine) != 0; }
};

EditContext ContextOf(HWND w) {
    DialogItemRecord* password = RecordOfWindow(w, kPasswordRecord);
    if (password) return {w, password, true};
    return {w, RecordOfWindow(w, kEditRecord), false};
}

// The text's and the selection's lengths, CR LF as one in multi-line items.
struct Lengths {
    long text = 0, selected = 0;
};

Lengths LengthsOf(const EditContext& e) {
    const std::string text = TextOf(e.window);
    const Selection s = SelectionOf(e.window);
    Lengths l{long(text.size()), long(s.end) - long(s.start)};
    if (e.MultiLine()) {
        l.text -= long(LineBreaks(text, 0, text.size()));
        l.selected -= long(LineBreaks(text, s.start, s.end));
    }
    return l;
}

// Text length less selection plus n.
long LengthAfter(const EditContext& e, size_t n) {
    const Lengths l = LengthsOf(e);
    return l.text - l.selected + long(n);
}

int16_t LimitOf(const EditContext& e) {
    return e.Options().limit > 0 ? e.Options().limit : kDefaultTextLimit;
}

void SetParamNumber(int16_t index, const std::string& text) {
    uint8_t texts[4][256] = {};
    for (int16_t n = 0; n < 4; ++n) GetParamTextCopy(n, texts[n]);
    texts[index][0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::memcpy(texts[index] + 1, text.data(), texts[index][0]);
    ParamText(texts[0], texts[1], texts[2], texts[3]);
}

// The length check of n characters typed (one) or pasted: true when they
// fit; otherwise the alert was shown and the input is to be dropped.
bool LengthFits(const EditContext& e, size_t n, bool typed) {
    const int16_t limit = LimitOf(e);
    if (LengthAfter(e, n) <= limit) return true;
    if (typed) SendMessageA(e.window, EM_SETSEL, 0, -1);
    SetParamNumber(0, std::to_string(limit));
    ShowEditAlert(e.window, kAlertTooLong);
    return false;
}

// The integer and real items' character filter.
bool CharacterPasses(const EditContext& e, unsigned char c) {
    const DialogItemRecord& r = e.Options();
    const bool real = r.flags & kItemRealRange, integer = r.flags & kItemIntegerRange;
    if (!real && !integer) return true;
    if (c <= 0x20 || (c >= '0' && c <= '9')) return true;
    const bool negative = real ? r.realMinimum < 0 : r.minimum < 0;
    const bool separator = real && c == static_cast<unsigned char>(DecimalSeparator());
    if (!separator && !(c == kMinus && negative)) return false;
    // Once only, unless its first occurrence is about to be replaced.
    const std::string text = TextOf(e.window);
    const size_t found = text.find(char(c));
    if (found == std::string::npos) return true;
    const Selection s = SelectionOf(e.window);
    const size_t p = found + 1;
    return s.start < p && p <= s.end;
}

std::string WithDecimals(double value, int16_t decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals >= 0 && decimals <= 18 ? decimals : 2, value);
    std::string s = text;
    if (const size_t dot = s.find('.'); dot != std::string::npos) s[dot] = DecimalSeparator();
    return s;
}

// The item's text as a real number: the system's separator, cut (not
// rounded) to the item's decimals.
double RealValueOf(HWND w, const DialogItemRecord& r) {
    std::string text = TextOf(w);
    const char separator = DecimalSeparator();
    const size_t p = text.find(separator);
    if (p != std::string::npos) {
        if (r.decimals >= 0 && r.decimals <= 18 && p + size_t(r.decimals) + 1 < text.size())
            text.resize(p + size_t(r.decimals) + 1);
        text[p] = '.';
    }
    return std::strtod(text.c_str(), nullptr);
}

// The decimal value of the text: a minus taken, other characters skipped.
int64_t IntegerValueOf(HWND w) {
    int64_t n = 0;
    bool negative = false;
    for (char c : TextOf(w)) {
        if (c == kMinus) negative = true;
        if (c >= '0' && c <= '9' && n < INT64_MAX / 20) n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

// The alert's own buttons answer it, whatever a program's change of the
// focus that led here turned off.
void AlertOverItem(int16_t alertId) {
    DialogState& s = State();
    const bool hits = s.itemHitsEnabled;
    s.itemHitsEnabled = true;
    Alert(alertId, kCautionIcon);
    s.itemHitsEnabled = hits;
}

enum class Verdict { Valid, Invalid, InvalidWithAlert };

struct Check {
    Verdict verdict = Verdict::Valid;
    int16_t alert = 0;
};

// Whether a Return typed into a multi-line item waits: a keypad Return is
// taken away and the item stays valid, a main keyboard's makes it invalid.
Check WaitingReturn(HWND w) {
    MSG m;
    if (!PeekMessageA(&m, w, WM_CHAR, WM_CHAR, PM_NOREMOVE) || m.wParam != '\r') return {};
    constexpr LPARAM kExtendedKey = 1 << 24;
    if (m.lParam & kExtendedKey) {
        PeekMessageA(&m, w, WM_CHAR, WM_CHAR, PM_REMOVE);
        return {};
    }
    return {Verdict::Invalid, 0};
}

Check Validate(const EditContext& e, HWND gaining) {
    DialogPtr dialog = GetParent(e.window);
    const DialogItemRecord& r = e.Options();
    const int16_t cancel = DialogCancelItem(dialog);
    // A dialog being taken down checks nothing.
    if (!DialogVisibleMark(dialog)) return {};
    const bool multiReturn = e.MultiLine() && State().returnPressed;
    if (cancel && !multiReturn &&
        (!(State().activation & kAppActive) || (gaining && gaining == GetDlgItem(dialog, cancel))))
        return {};
    Check check;
    if (r.flags & kItemRealRange) {
        const double value = RealValueOf(e.window, r);
        if (value < r.realMinimum ||
            static_cast<long double>(value) >
                static_cast<long double>(r.realMaximum) * kRealRangeSlack) {
            SetParamNumber(0, WithDecimals(r.realMinimum, r.decimals));
            SetParamNumber(1, WithDecimals(r.realMaximum, r.decimals));
            check = {Verdict::InvalidWithAlert, kAlertOutOfRange};
        }
    } else if (r.flags & kItemIntegerRange) {
        const int64_t value = IntegerValueOf(e.window);
        if (value < r.minimum || value > r.maximum) {
            SetParamNumber(0, std::to_string(r.minimum));
            SetParamNumber(1, std::to_string(r.maximum));
            check = {Verdict::InvalidWithAlert, kAlertOutOfRange};
        }
    }
    if (LengthsOf(e).text > LimitOf(e)) {
        SetParamNumber(0, std::to_string(LimitOf(e)));
        check = {Verdict::InvalidWithAlert, kAlertTooLong};
    }
    if (check.verdict != Verdict::Valid) {
        SendMessageA(e.window, EM_SETSEL, 0, -1);
        return check;
    }
    if (e.MultiLine()) return WaitingReturn(e.window);
    return {};
}

// ---- Messages -------------------------------------------------------------------

void MakeCurrent(const EditContext& e) {
    State().currentEdit = e.record ? e.record : &DefaultEditRecord();
}

LRESULT OnSetFocus(HWND w, WPARAM wParam, LPARAM lParam) {
    MakeCurrent(ContextOf(w));
    State().itemHitsEnabled = true;
    // Posted to give the focus back: taken for real, which comes here again.
    if (GetFocus() != w) {
        SetFocus(w);
        return 0;
    }
    return CallBaseClass(ItemClass::Edit, w, WM_SETFOCUS, wParam, lParam);
}

LRESULT OnKillFocus(HWND w, WPARAM wParam, LPARAM lParam) {
    DialogState& s = State();
    const EditContext e = ContextOf(w);
    MakeCurrent(e);
    const auto gaining = reinterpret_cast<HWND>(wParam);
    const Check check = s.validationEnabled && !e.password ? Validate(e, gaining) : Check{};
    if (check.verdict == Verdict::Valid) {
        s.currentEdit = nullptr;
        return CallBaseClass(ItemClass::Edit, w, WM_KILLFOCUS, wParam, lParam);
    }
    s.returnPressed = false;
    if (check.verdict == Verdict::Invalid) {
        if (gaining) PostMessageA(gaining, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w), 0);
        PostMessageA(w, WM_SETFOCUS, wParam, 0);
        return 0;
    }
    // The item being disabled, and the alert taking the focus, check
    // nothing again.
    s.validationEnabled = false;
    HideCaret(w);
    EnableWindow(w, FALSE);
    AlertOverItem(check.alert);
    // The click that moved the focus is no item hit.
    s.itemHitsEnabled = false;
    EnableWindow(w, TRUE);
    ShowCaret(w);
    s.validationEnabled = true;
    // Still the item typed into: the alert's own dialog let it go.
    MakeCurrent(e);
    PostMessageA(w, WM_SETFOCUS, 0, 0);
    return CallBaseClass(ItemClass::Edit, w, WM_KILLFOCUS, wParam, lParam);
}

// Takes away the character message a key down leaves waiting.
void DropWaitingCharacter(HWND w) {
    MSG m;
    PeekMessageA(&m, w, WM_CHAR, WM_CHAR, PM_REMOVE);
}

LRESULT OnKeyDown(HWND w, WPARAM key, LPARAM lParam) {
    if (!State().currentEdit) MakeCurrent(ContextOf(w));
    DialogPtr dialog = GetParent(w);
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (key == VK_ESCAPE) {
        if (DialogPtr current = GetCurrentDialog())
            PostMessageA(current, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    if (control && key == VK_RETURN) {
        DropWaitingCharacter(w);
        const int16_t button = DialogDefaultItem(dialog);
        if (HWND b = GetDlgItem(dialog, button)) {
            SetFocus(b);
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(b));
        }
        return 0;
    }
    if (control && key >= 'A' && key <= 'Z' && key != 'C' && key != 'V' && key != 'X') {
        DropWaitingCharacter(w);
        if (key == 'A') PostMessageA(w, EM_SETSEL, 0, kSelectAllEnd);
        return 0;
    }
    return CallBaseClass(ItemClass::Edit, w, WM_KEYDOWN, key, lParam);
}

void MarkChanged(const EditContext& e) {
    if (e.record) e.record->flags |= kItemChanged;
}

LRESULT OnChar(HWND w, WPARAM wParam, LPARAM lParam) {
    if (!State().currentEdit) MakeCurrent(ContextOf(w));
    const EditContext e = ContextOf(w);
    MarkChanged(e);
    auto c = static_cast<unsigned char>(wParam);
    if (c == ' ' && GetKeyState(VK_CONTROL) < 0) {
        c = kMacNonBreakingSpace;
        MapText(&c, 1, kMapMacToWin, 0);
    }
    if (e.password) {
        // Refused at the limit as other items refuse, so that what the user
        // types is what the item holds.
        if (c >= 0x20 && LengthAfter(e, 1) > LimitOf(e)) {
            MessageBeep(MB_OK);
            return 0;
        }
        return CallBaseClass(ItemClass::Edit, w, WM_CHAR, c, lParam);
    }
    if (!CharacterPasses(e, c)) {
        MessageBeep(MB_OK);
        return 0;
    }
    if (c >= 0x20 && !LengthFits(e, 1, true)) return 0;
    if (c == '\r' && e.MultiLine()) c = '\n';
    return CallBaseClass(ItemClass::Edit, w, WM_CHAR, c, lParam);
}

// The clipboard's text up to its first NUL.
std::string ClipboardText(HWND w) {
    std::string text;
    if (!OpenClipboard(w)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
            text.assign(bytes, strnlen(bytes, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

LRESULT OnPaste(HWND w, WPARAM wParam, LPARAM lParam) {
    if (!State().currentEdit) MakeCurrent(ContextOf(w));
    const EditContext e = ContextOf(w);
    std::string text = ClipboardText(w);
    if (e.password) {
        // Cut to the room left, with the beep.
        const long room = LimitOf(e) - LengthAfter(e, 0);
        if (long(text.size()) <= room)
            return CallBaseClass(ItemClass::Edit, w, WM_PASTE, wParam, lParam);
        MessageBeep(MB_OK);
        text.resize(size_t(std::max(room, 0L)));
        SendMessageA(w, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        return 0;
    }
    size_t n = 0;
    for (char c : text)
        if (c != '\n') ++n;
    if (!LengthFits(e, n, false)) return 0;
    return CallBaseClass(ItemClass::Edit, w, WM_PASTE, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK EditItemProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETFOCUS:
            return OnSetFocus(w, wParam, lParam);
        case WM_KILLFOCUS:
            return OnKillFocus(w, wParam, lParam);
        case WM_KEYDOWN:
            return OnKeyDown(w, wParam, lParam);
        case WM_CHAR:
            return OnChar(w, wParam, lParam);
        case WM_PASTE:
            return OnPaste(w, wParam, lParam);
        default:
            return CallBaseClass(ItemClass::Edit, w, message, wParam, lParam);
    }
}

}  // namespace dialogs

using namespace dialogs;

void ShowEditAlert(HWND edit, int16_t alertId) {
    DialogState& s = State();
    s.validationEnabled = false;
    HideCaret(edit);
    EnableWindow(edit, FALSE);
    AlertOverItem(alertId);
    EnableWindow(edit, TRUE);
    ShowCaret(edit);
    s.validationEnabled = true;
    SetFocus(edit);
}

bool RecreateEditItem(int16_t item) {
    DialogPtr dialog = GetCurrentDialog();
    HWND old = GetItemWindow(item);
    const int16_t type = ItemTypeOf(old);
    if (!old || (type != kEditItemType && type != kEditItemType + kDisabledItemMark)) return false;
    const DialogItemRecord* password = ItemRecord(dialog, item, kPasswordRecord, false);
    const DialogItemRecord* options = ItemRecord(dialog, item, kEditRecord, false);
    DWORD style = DWORD(GetWindowLongA(old, GWL_STYLE)) | WS_CHILD | WS_VISIBLE | WS_BORDER;
    DWORD exStyle = 0;
    if (password) {
        // A password is one line, scrolled sideways.
        style = (style & ~DWORD(ES_MULTILINE)) | ES_PASSWORD | ES_AUTOHSCROLL;
    } else if (options) {
        if (options->flags & kItemMultiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL;
        if (options->flags & kItemNoAutoScroll)
            style &= ~DWORD(ES_AUTOHSCROLL);
        else
            style |= ES_AUTOHSCROLL;
        if (options->flags & kItemReadOnly) style |= ES_READONLY;
        if (options->scrollBar) style |= WS_VSCROLL;
        if (NewShell()) exStyle |= WS_EX_CLIENTEDGE;
    }
    HWND made = RecreateItem(dialog, old, "QX3DlogEdit", style, exStyle, "");
    if (!made) return false;
    if (DialogFont) SendMessageA(made, WM_SETFONT, WPARAM(DialogFont), FALSE);
    if (password) SendMessageA(made, EM_LIMITTEXT, WPARAM(password->limit), 0);
    return true;
}
