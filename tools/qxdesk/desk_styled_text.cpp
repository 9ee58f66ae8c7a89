// The Styled Text window: the sample editor (editor_sampler.h) in an MDI
// child with a vertical scroll bar fed by the editor's control procedure,
// the arrow keys with Shift, Ctrl (command) and Alt (option), the caret
// blinking on a timer, and the selection outlined while another child is
// active.
#include "desk.h"
#include "editor_sampler.h"
#include "text/editor_keys.h"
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

uint16_t Modifiers() {
    uint16_t m = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000) m |= text::kShiftKey;
    if (GetKeyState(VK_CONTROL) & 0x8000) m |= text::kCommandKey;
    if (GetKeyState(VK_MENU) & 0x8000) m |= text::kOptionKey;
    return m;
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
            SetTimer(w, kBlinkTimer, 250, nullptr);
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
            const uint8_t keys[] = {0, text::kLeftArrow, text::kUpArrow, text::kRightArrow,
                                    text::kDownArrow};
            if (!s.editor || wParam < VK_LEFT || wParam > VK_DOWN) break;
            UsePort();
            text::MoveByKey(text::Of(s.editor), keys[wParam - VK_LEFT + 1], Modifiers());
            Log("styled text selection " + std::to_string(QTEGetSelStart(s.editor)) + " " +
                std::to_string(QTEGetSelEnd(s.editor)));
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

}  // namespace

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
