// The Styled Text window: the sample editor (editor_sampler.h) in an MDI
// child with a vertical scroll bar fed by the editor's control procedure,
// typing (the characters waiting join each keystroke), the arrow and delete
// keys with Shift, Ctrl (command) and Alt (option), Clear, the Format menu,
// the caret blinking on a timer, and the selection outlined while another
// child is active. The editor's error codes other than 0 show in a message
// box; after each key the text is logged as hexadecimal Macintosh bytes.
// Clicks select (rapid clicks a word, a line, a paragraph, everything;
// Shift extends; dragging past the view scrolls), and Ctrl+X, Ctrl+C,
// Ctrl+V and the frame's Copy and Paste go through the scrap with styles.
// Format's Open Link hands the link at the selection to the desktop's
// opener and logs it ("styled text link TEXT RESULT", or "none"); with
// $QXDESK_RECORD_OPENS set the opener is not started and its argument is
// logged ("styled text opened ARGUMENT").
#include <cstdio>
#include <cstdlib>

#include "desk.h"
#include "editor_sampler.h"
#include "plat/control.h"
#include "text/editor_keys.h"
#include "text/editor_typing.h"
#include "text/para_style.h"
#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/port_coords.h"
#include "win/dialogs.h"
#include "win/mdi.h"
#include "win/scroll_bars.h"

namespace qxdesk {
namespace {

constexpr const char* kStyledTextClass = "QxDeskStyledText";
constexpr UINT_PTR kBlinkTimer = 1;

struct StyledText {
    HWND window = nullptr;
    GrafPort port{};
    GrafPtr* current = nullptr;
    QTEHandle editor = nullptr;
    int32_t range = 0;  // the control procedure's last range, pixels
    bool smartQuotes = false;
};

StyledText& Styled() {
    static StyledText s;
    return s;
}

// The scroll bar follows the editor's range and position (pixels).
void ControlProc(int16_t code, int32_t range, int32_t position, Point, int16_t) {
    StyledText& s = Styled();
    if (!s.window) return;
    s.range = range;
    SetScrollRange(s.window, SB_VERT, 0, range, FALSE);
    SetScrollPos(s.window, SB_VERT, position, TRUE);
    Log("styled text control " + std::to_string(code) + " " + std::to_string(range) + " " +
        std::to_string(position));
}

// The port the editor draws on made current.
void UsePort() {
    *Styled().current = &Styled().port;
}

// Codes other than 0 are shown; every code is logged.
void ErrorProc(int32_t code) {
    Log("styled text error " + std::to_string(code));
    if (code == 0 || !Styled().window) return;
    const std::string message = "The editor reported error " + std::to_string(code) + ".";
    MessageBoxA(Styled().window, message.c_str(), "Styled Text", MB_OK);
}

void LogText() {
    QTEHandle e = Styled().editor;
    Handle h = QTEGetText(e);
    std::string hex;
    char digits[3];
    for (int32_t i = 0; i < QTEGetTextLen(e); ++i) {
        std::snprintf(digits, sizeof digits, "%02x", uint8_t((*h)[i]));
        hex += digits;
    }
    Log("styled text bytes " + hex);
    Log("styled text selection " + std::to_string(QTEGetSelStart(e)) + " " +
        std::to_string(QTEGetSelEnd(e)));
}

uint16_t Modifiers() {
    uint16_t m = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000) m |= text::kShiftKey;
    if (GetKeyState(VK_CONTROL) & 0x8000) m |= text::kCommandKey;
    if (GetKeyState(VK_MENU) & 0x8000) m |= text::kOptionKey;
    return m;
}

// Called every tracking round of a click: a mouse held above or below the
// view scrolls toward it.
Boolean AutoScroll() {
    StyledText& s = Styled();
    if (!s.editor) return 1;
    Point mouse = 0;
    ML_GetMouse(&mouse, &s.port);
    Rect destination, view;
    QTEGetDVRects(&destination, &view, s.editor);
    constexpr int32_t kStep = 16;
    if (PointV(mouse) < view.top) QTEPinScroll(0, kStep, s.editor);
    if (PointV(mouse) >= view.bottom) QTEPinScroll(0, -kStep, s.editor);
    return 1;
}

// Cut ('x'), copy ('c') and paste ('v') with styles.
void ClipboardCommand(char command) {
    StyledText& s = Styled();
    UsePort();
    Boolean done = 0;
    if (command == 'x') done = QTECut(s.editor);
    if (command == 'c') done = QTECopy(s.editor);
    if (command == 'v') done = QTEStylPaste(nullptr, 1, s.editor);
    Log(std::string("styled text clipboard ") + command + " " + std::to_string(done & 0xFF));
    LogText();
}

// The link at the selection opened; 0 when the opener was started.
void OpenLink() {
    StyledText& s = Styled();
    if (std::getenv("QXDESK_RECORD_OPENS")) plat::RecordShellOpens(true);
    Handle link = nullptr;
    if (MemNewHandle(&link, 0, 0) != 0) return;
    if (QTEGetURLText(s.editor, link) & 0xFF) {
        uint32_t size = 0;
        MemGetHandleSize(link, &size);
        const int16_t result = XOpenURL(*link, int32_t(size));
        Log("styled text link " + std::string(*link, size) + " " + std::to_string(result));
        for (const std::string& opened : plat::TakeShellOpens())
            Log("styled text opened " + opened);
    } else {
        Log("styled text link none");
    }
    MemDisposeHandle(link);
}

LRESULT CALLBACK StyledTextProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    StyledText& s = Styled();
    switch (message) {
        case WM_CREATE:
            s.window = w;
            s.port = GrafPort{};
            s.port.window = w;
            ML_OpenPort(&s.port);
            UsePort();
            s.editor = MakeSampleEditor(0);
            if (s.editor) QTESetCntrlProc(ControlProc, s.editor);
            if (s.editor) QTESetErrorProc(ErrorProc, s.editor);
            if (s.editor) QTESetClickProc(AutoScroll, 0, s.editor);
            SetTimer(w, kBlinkTimer, 250, nullptr);
            LogClientOrigin("styled text at ", w);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(w, &ps);
            UsePort();
            if (s.editor) QTEUpdate(s.editor);
            EndPaint(w, &ps);
            return 0;
        }
        case WM_MDIACTIVATE:
            UsePort();
            if (s.editor && reinterpret_cast<HWND>(lParam) == w) QTEActivate(s.editor);
            if (s.editor && reinterpret_cast<HWND>(lParam) != w) QTEDeactivate(1, s.editor);
            break;
        case WM_TIMER:
            UsePort();
            if (s.editor) QTEIdle(s.editor);
            return 0;
        case WM_KEYDOWN: {
            // Keys without characters of their own: the arrows, Delete and
            // the keypad's Clear. Escape does nothing.
            uint8_t key = 0;
            if (wParam >= VK_LEFT && wParam <= VK_DOWN) {
                const uint8_t arrows[] = {text::kLeftArrow, text::kUpArrow, text::kRightArrow,
                                          text::kDownArrow};
                key = arrows[wParam - VK_LEFT];
            }
            if (wParam == VK_DELETE) key = text::kForwardDeleteKey;
            if (wParam == VK_CLEAR) key = text::kClearKey;
            if (!s.editor || key == 0) break;
            UsePort();
            QTEKey(key, Modifiers(), 0, s.editor);
            LogText();
            return 0;
        }
        case WM_LBUTTONDOWN: {
            if (!s.editor) break;
            UsePort();
            SetCapture(w);
            const Point at = MakePoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
            QTEClick(at, (wParam & MK_SHIFT) ? 1 : 0, s.editor);
            if (GetCapture() == w) ReleaseCapture();
            LogText();
            return 0;
        }
        case WM_CHAR:
        case WM_SYSCHAR: {
            if (s.editor && message == WM_CHAR && (wParam == 3 || wParam == 22 || wParam == 24)) {
                ClipboardCommand(wParam == 3 ? 'c' : wParam == 22 ? 'v' : 'x');
                return 0;
            }
            // Backspace comes as 8 (with Alt as a system character) and as
            // 127 with Ctrl; tab and return are text; other control
            // characters and Escape do nothing.
            if (!s.editor || wParam > 255) break;
            uint8_t c = uint8_t(wParam);
            if (c == 127) c = text::kBackspaceKey;
            if (message == WM_SYSCHAR && c != text::kBackspaceKey) break;
            if (c < 32 && c != 9 && c != 13 && c != text::kBackspaceKey) return 0;
            if (c >= 32) MapText(&c, 1, kMapWinToMac, 0);
            UsePort();
            QTEKey(c, Modifiers(), c == text::kBackspaceKey ? 0 : 1, s.editor);
            LogText();
            return 0;
        }
        case WM_VSCROLL: {
            if (!s.editor) break;
            Rect destination, view;
            QTEGetDVRects(&destination, &view, s.editor);
            const int32_t at = view.top - destination.top;
            int32_t to = at;
            switch (LOWORD(wParam)) {
                case SB_LINEUP:
                    to -= 16;
                    break;
                case SB_LINEDOWN:
                    to += 16;
                    break;
                case SB_PAGEUP:
                    to -= view.bottom - view.top;
                    break;
                case SB_PAGEDOWN:
                    to += view.bottom - view.top;
                    break;
                case SB_THUMBPOSITION:
                case SB_THUMBTRACK:
                    to = static_cast<int16_t>(HIWORD(wParam));
                    break;
                default:
                    break;
            }
            UsePort();
            QTEPinScroll(0, at - to, s.editor);
            return 0;
        }
        case WM_DESTROY:
            KillTimer(w, kBlinkTimer);
            if (s.editor) QTEDispose(s.editor);
            s.editor = nullptr;
            ClosePort(&s.port);
            s.port = GrafPort{};
            s.window = nullptr;
            break;
        default:
            break;
    }
    return DefMDIChildProcA(w, message, wParam, lParam);
}

// The face bit a Format command toggles, or 0.
uint16_t FaceOf(UINT command) {
    switch (command) {
        case kFormatBold:
            return kFaceBold;
        case kFormatItalic:
            return kFaceItalic;
        case kFormatUnderline:
            return kFaceUnderline;
        case kFormatSmallCaps:
            return kSmallCaps;
        case kFormatSuperscript:
            return kSuperscript;
        default:
            return 0;
    }
}

}  // namespace

bool StyledTextCommand(UINT command) {
    StyledText& s = Styled();
    if (command < kFormatBold || command > kFormatOpenLink) return false;
    if (!s.editor) return true;
    UsePort();
    if (const uint16_t face = FaceOf(command)) {
        const TextStyle style{0, face, 0, {0, 0, 0}};
        QTESetStyle(0x20, &style, s.editor);  // toggled
    } else if (command >= kFormatLeft && command <= kFormatFull) {
        const int16_t justification[] = {0, 1, -1, 2};
        QTESetJust(justification[command - kFormatLeft], s.editor);
    } else if (command == kFormatSingle || command == kFormatDouble) {
        text::ParaStyle p = text::DefaultParaStyle();
        p.lineSpacing = command == kFormatDouble ? 2 << 16 : 1 << 16;
        uint8_t record[kParaStyleSize];
        text::WriteParaStyle(p, record);
        QTESetParaStyle(0x02, record, s.editor);
    } else if (command == kFormatSmartQuotes) {
        s.smartQuotes = !s.smartQuotes;
        QTESmartQuotes(s.smartQuotes, s.editor);
        Log(std::string("styled text smart quotes ") + (s.smartQuotes ? "on" : "off"));
    } else if (command == kFormatOpenLink) {
        OpenLink();
        return true;
    }
    LogText();
    return true;
}

bool StyledTextClipboard(HWND active, char command) {
    StyledText& s = Styled();
    if (!s.editor || !s.window || active != s.window) return false;
    ClipboardCommand(command);
    return true;
}

void OpenStyledText(HWND client, GrafPtr* current) {
    StyledText& s = Styled();
    if (s.window && IsWindow(s.window)) return;
    s.current = current;
    WNDCLASSA wc{};
    wc.lpfnWndProc = StyledTextProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kStyledTextClass;
    RegisterClassA(&wc);
    CreateMDIWindowA(
        kStyledTextClass, "Styled Text", WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_VSCROLL, 70, 60,
        kEditorSamplerWidth + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME),
        kEditorSamplerHeight + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION),
        client, nullptr, 0);
}

}  // namespace qxdesk
