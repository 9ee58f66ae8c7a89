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
// Each Window > Styled Text opens another window (the first logs as
// "styled text", the others as "styled text#N"). A press in the selection
// that moves four pixels drags it ("TEXT" and "styl") through the drag
// manager: the drag caret follows the mouse over any Styled Text window,
// and the drop moves the text within its own window (Ctrl: copies) and
// copies it into another ("NAME dropped BYTES moved|copied").
// Format's Open Link hands the link at the selection to the desktop's
// opener and logs it ("styled text link TEXT RESULT", or "none"); with
// $QXDESK_RECORD_OPENS set the opener is not started and its argument is
// logged ("styled text opened ARGUMENT").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desk.h"
#include "drag_targets.h"
#include "editor_sampler.h"
#include "plat/control.h"
#include "text/editor_keys.h"
#include "text/editor_typing.h"
#include "text/para_style.h"
#include "toolbox/drag.h"
#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/port_coords.h"
#include "win/dialogs.h"
#include "win/input.h"
#include "win/mdi.h"
#include "win/scroll_bars.h"

namespace qxdesk {
namespace {

constexpr const char* kStyledTextClass = "QxDeskStyledText";
constexpr UINT_PTR kBlinkTimer = 1;

struct StyledText {
    HWND window = nullptr;
    WindowRecord record{};  // its port is the editor's; the drag manager's window
    QTEHandle editor = nullptr;
    int32_t range = 0;  // the control procedure's last range, pixels
    bool smartQuotes = false;
    int number = 1;  // in the order opened; names the window in the log
    // A press in the selection: a drag once the mouse moves four pixels,
    // else a click where it was pressed when the button comes up.
    bool pressed = false;
    POINT pressedAt{};  // client
};

struct Windows {
    GrafPtr* current = nullptr;
    std::vector<std::unique_ptr<StyledText>> open;
    StyledText* making = nullptr;   // the window WM_CREATE takes
    StyledText* calling = nullptr;  // whose editor call runs: its procedures' window
    int opened = 0;
};

Windows& All() {
    static Windows w;
    return w;
}

StyledText* Of(HWND w) {
    for (const auto& s : All().open)
        if (s->window == w) return s.get();
    return nullptr;
}

// The window whose editor call is running (the procedures have no editor
// argument); a record of no window when none is.
StyledText& Styled() {
    static StyledText none;
    return All().calling ? *All().calling : none;
}

std::string Name(const StyledText& s) {
    return s.number == 1 ? "styled text" : "styled text#" + std::to_string(s.number);
}

// The scroll bar follows the editor's range and position (pixels).
void ControlProc(int16_t code, int32_t range, int32_t position, Point, int16_t) {
    StyledText& s = Styled();
    if (!s.window) return;
    s.range = range;
    SetScrollRange(s.window, SB_VERT, 0, range, FALSE);
    SetScrollPos(s.window, SB_VERT, position, TRUE);
    Log(Name(s) + " control " + std::to_string(code) + " " + std::to_string(range) + " " +
        std::to_string(position));
}

// The window's port made current; its editor's procedures act on it.
void Use(StyledText& s) {
    All().calling = &s;
    *All().current = &s.record.port;
}

// Codes other than 0 are shown; every code is logged.
void ErrorProc(int32_t code) {
    Log(Name(Styled()) + " error " + std::to_string(code));
    if (code == 0 || !Styled().window) return;
    const std::string message = "The editor reported error " + std::to_string(code) + ".";
    MessageBoxA(Styled().window, message.c_str(), "Styled Text", MB_OK);
}

void LogText(const StyledText& s) {
    QTEHandle e = s.editor;
    Handle h = QTEGetText(e);
    std::string hex;
    char digits[3];
    for (int32_t i = 0; i < QTEGetTextLen(e); ++i) {
        std::snprintf(digits, sizeof digits, "%02x", uint8_t((*h)[i]));
        hex += digits;
    }
    Log(Name(s) + " bytes " + hex);
    Log(Name(s) + " selection " + std::to_string(QTEGetSelStart(e)) + " " +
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
    ML_GetMouse(&mouse, &s.record.port);
    Rect destination, view;
    QTEGetDVRects(&destination, &view, s.editor);
    constexpr int32_t kStep = 16;
    if (PointV(mouse) < view.top) QTEPinScroll(0, kStep, s.editor);
    if (PointV(mouse) >= view.bottom) QTEPinScroll(0, -kStep, s.editor);
    return 1;
}

// Cut ('x'), copy ('c') and paste ('v') with styles.
void ClipboardCommand(StyledText& s, char command) {
    Use(s);
    Boolean done = 0;
    if (command == 'x') done = QTECut(s.editor);
    if (command == 'c') done = QTECopy(s.editor);
    if (command == 'v') done = QTEStylPaste(nullptr, 1, s.editor);
    Log(Name(s) + " clipboard " + command + " " + std::to_string(done & 0xFF));
    LogText(s);
}

// The link at the selection opened; 0 when the opener was started.
void OpenLink(StyledText& s) {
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

// ---- Drags ----------------------------------------------------------------

constexpr FlavorType kTextFlavor = FlavorCode("TEXT");
constexpr FlavorType kStylFlavor = FlavorCode("styl");
constexpr int kDragDistance = 4;

// Within the window it came from a drag moves the text, unless Ctrl is
// held; into another window it copies.
bool Moves(DragReference drag) {
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    return (attributes & kDragInsideSenderWindow) && !(GetKeyState(VK_CONTROL) & 0x8000);
}

// The drag's mouse as a point of the window's client.
Point DragPoint(const StyledText& s, DragReference drag) {
    Point mouse = 0, pinned = 0;
    GetDragMouse(drag, &mouse, &pinned);
    POINT at{PointH(mouse), PointV(mouse)};
    ScreenToClient(s.window, &at);
    return MakePoint(int16_t(at.x), int16_t(at.y));
}

// The flavor's bytes; empty when the drag has none.
std::string Flavor(DragReference drag, FlavorType type) {
    int32_t size = 0;
    if (GetFlavorDataSize(drag, 1, type, &size) != noErr || size <= 0) return {};
    std::string data(size_t(size), '\0');
    if (GetFlavorData(drag, 1, type, data.data(), &size, 0) != noErr) return {};
    data.resize(size_t(size));
    return data;
}

OSErr TrackStyled(int16_t message, WindowPtr, void* refCon, DragReference drag, DWORD* effect) {
    StyledText& s = *static_cast<StyledText*>(refCon);
    FlavorFlags flags = 0;
    if (!s.editor || GetFlavorFlags(drag, 1, kTextFlavor, &flags) != noErr)
        return kDragFlavorMissing;
    Use(s);
    if (message == kDragLeaveWindow) {
        QTEDragLeave(s.editor);
        return noErr;
    }
    if (message == kDragEnterWindow)
        QTEDragEnter(DragPoint(s, drag), s.editor);
    else
        QTEDragWithin(DragPoint(s, drag), s.editor);
    *effect = Moves(drag) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    return noErr;
}

OSErr ReceiveStyled(WindowPtr, void* refCon, DragReference drag, DWORD* effect) {
    StyledText& s = *static_cast<StyledText*>(refCon);
    const std::string text = Flavor(drag, kTextFlavor);
    if (!s.editor || text.empty()) return kDragFlavorMissing;
    const std::string styl = Flavor(drag, kStylFlavor);
    Handle styles = nullptr;
    if (!styl.empty() && MemNewHandle(&styles, uint32_t(styl.size()), 0) == noErr)
        std::memcpy(*styles, styl.data(), styl.size());
    const bool move = Moves(drag);
    Use(s);
    QTEDrop(text.data(), int32_t(text.size()), styles, 1, move, s.editor);
    if (styles) MemDisposeHandle(styles);
    *effect = move ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    Log(Name(s) + " dropped " + std::to_string(text.size()) + (move ? " moved" : " copied"));
    LogText(s);
    return noErr;
}

// The selection dragged with its runs.
void DragSelection(StyledText& s) {
    const int32_t start = QTEGetSelStart(s.editor), end = QTEGetSelEnd(s.editor);
    Handle text = nullptr, styles = nullptr;
    MemNewHandle(&text, 0, 0);
    MemNewHandle(&styles, 0, 0);
    std::vector<std::pair<FlavorType, std::string>> flavors;
    if (text && styles && (QTECopyData(s.editor, start, end, text, styles, nullptr) & 0xFF)) {
        uint32_t textSize = 0, stylSize = 0;
        MemGetHandleSize(text, &textSize);
        MemGetHandleSize(styles, &stylSize);
        flavors.emplace_back(kTextFlavor, std::string(*text, textSize));
        flavors.emplace_back(kStylFlavor, std::string(*styles, stylSize));
    }
    for (Handle h : {text, styles})
        if (h) MemDisposeHandle(h);
    if (flavors.empty()) return;
    Boolean copied = 0;
    const OSErr err = DragFlavors(&s.record, flavors, &copied);
    Log(Name(s) + " dragged " + std::to_string(err));
}

LRESULT CALLBACK StyledTextProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    StyledText* found = Of(w);
    if (!found && message == WM_CREATE && All().making) {
        found = All().making;
        found->window = w;
    }
    if (!found) return DefMDIChildProcA(w, message, wParam, lParam);
    StyledText& s = *found;
    switch (message) {
        case WM_CREATE:
            s.record.port = GrafPort{};
            s.record.port.window = w;
            ML_OpenPort(&s.record.port);
            Use(s);
            s.editor = MakeSampleEditor(0);
            if (s.editor) QTESetCntrlProc(ControlProc, s.editor);
            if (s.editor) QTESetErrorProc(ErrorProc, s.editor);
            if (s.editor) QTESetClickProc(AutoScroll, 0, s.editor);
            SetTimer(w, kBlinkTimer, 250, nullptr);
            if (StartDrags()) {
                InstallTrackingHandler(TrackStyled, &s.record, &s);
                InstallReceiveHandler(ReceiveStyled, &s.record, &s);
            }
            LogClientOrigin(Name(s) + " at ", w);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(w, &ps);
            Use(s);
            if (s.editor) QTEUpdate(s.editor);
            EndPaint(w, &ps);
            return 0;
        }
        case WM_MOVE:
            LogClientOrigin(Name(s) + " at ", w);
            break;
        case WM_MDIACTIVATE:
            Use(s);
            if (s.editor && reinterpret_cast<HWND>(lParam) == w) QTEActivate(s.editor);
            if (s.editor && reinterpret_cast<HWND>(lParam) != w) QTEDeactivate(1, s.editor);
            break;
        case WM_TIMER:
            Use(s);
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
            Use(s);
            QTEKey(key, Modifiers(), 0, s.editor);
            LogText(s);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            if (!s.editor) break;
            Use(s);
            SetCapture(w);
            const Point at = MakePoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
            if (!(wParam & MK_SHIFT) && (QTEIsPtInSelection(at, s.editor) & 0xFF)) {
                s.pressed = true;
                s.pressedAt = POINT{PointH(at), PointV(at)};
                return 0;
            }
            QTEClick(at, (wParam & MK_SHIFT) ? 1 : 0, s.editor);
            if (GetCapture() == w) ReleaseCapture();
            LogText(s);
            return 0;
        }
        case WM_MOUSEMOVE: {
            const int x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
            if (!s.pressed || (std::abs(x - s.pressedAt.x) < kDragDistance &&
                               std::abs(y - s.pressedAt.y) < kDragDistance))
                break;
            s.pressed = false;
            if (GetCapture() == w) ReleaseCapture();
            DragSelection(s);
            return 0;
        }
        case WM_LBUTTONUP:
            if (!s.pressed) break;
            // Pressed in the selection without dragging: a click there.
            s.pressed = false;
            if (GetCapture() == w) ReleaseCapture();
            Use(s);
            QTEClick(MakePoint(int16_t(s.pressedAt.x), int16_t(s.pressedAt.y)), 0, s.editor);
            LogText(s);
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR: {
            if (s.editor && message == WM_CHAR && (wParam == 3 || wParam == 22 || wParam == 24)) {
                ClipboardCommand(s, wParam == 3 ? 'c' : wParam == 22 ? 'v' : 'x');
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
            Use(s);
            QTEKey(c, Modifiers(), c == text::kBackspaceKey ? 0 : 1, s.editor);
            LogText(s);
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
            Use(s);
            QTEPinScroll(0, at - to, s.editor);
            return 0;
        }
        case WM_DESTROY:
            KillTimer(w, kBlinkTimer);
            RemoveTrackingHandler(TrackStyled, &s.record);
            RemoveReceiveHandler(ReceiveStyled, &s.record);
            if (s.editor) QTEDispose(s.editor);
            s.editor = nullptr;
            ClosePort(&s.record.port);
            s.record.port = GrafPort{};
            break;
        case WM_NCDESTROY: {
            const LRESULT result = DefMDIChildProcA(w, message, wParam, lParam);
            auto& open = All().open;
            if (All().calling == &s) All().calling = nullptr;
            for (auto it = open.begin(); it != open.end(); ++it)
                if (it->get() == &s) {
                    open.erase(it);
                    break;
                }
            return result;
        }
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

bool StyledTextCommand(HWND active, UINT command) {
    if (command < kFormatBold || command > kFormatOpenLink) return false;
    StyledText* found = Of(active);
    if (!found || !found->editor) return true;
    StyledText& s = *found;
    Use(s);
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
        Log(Name(s) + " smart quotes " + (s.smartQuotes ? "on" : "off"));
    } else if (command == kFormatOpenLink) {
        OpenLink(s);
        return true;
    }
    LogText(s);
    return true;
}

bool StyledTextClipboard(HWND active, char command) {
    StyledText* s = Of(active);
    if (!s || !s->editor) return false;
    ClipboardCommand(*s, command);
    return true;
}

void OpenStyledText(HWND client, GrafPtr* current) {
    Windows& all = All();
    all.current = current;
    WNDCLASSA wc{};
    wc.lpfnWndProc = StyledTextProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kStyledTextClass;
    RegisterClassA(&wc);
    all.open.push_back(std::make_unique<StyledText>());
    all.making = all.open.back().get();
    all.making->number = ++all.opened;
    const int offset = 24 * (all.making->number - 1);
    const HWND w = CreateMDIWindowA(
        kStyledTextClass, "Styled Text", WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_VSCROLL, 70 + offset,
        60 + offset,
        kEditorSamplerWidth + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME),
        kEditorSamplerHeight + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION),
        client, nullptr, 0);
    if (!w) all.open.pop_back();
    all.making = nullptr;
}

}  // namespace qxdesk
