// The frame, its menu bar, its MDI client and the children that draw.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "desk.h"
#include "drag_targets.h"
#include "line_sampler.h"
#include "picture_viewer.h"
#include "plat/display.h"
#include "shape_sampler.h"
#include "style_sampler.h"
#include "text_sampler.h"
#include "toolbox/intl_text.h"
#include "toolbox/menus.h"
#include "toolbox/scrap.h"
#include "toolbox/settings.h"
#include "toolbox/text_editor.h"
#include "win/frames.h"
#include "win/hooks.h"
#include "win/mdi.h"
#include "win/mmsystem.h"

namespace qxdesk {
namespace {

constexpr const char* kFrameClass = "QxDeskFrame";
constexpr const char* kChildClass = "QxDeskChild";

struct State {
    HWND frame = nullptr;
    HWND client = nullptr;
    HWND shapes = nullptr;
    HWND pad = nullptr;
    std::string padText;
    std::vector<std::string> textsAtClose;
    GrafPort lines{};          // the Lines window's port, open while it is
    GrafPort toolboxShapes{};  // the Toolbox shapes window's, likewise
    GrafPort toolboxText{};    // the Toolbox text window's, likewise
    WindowRecord picture{};    // the Picture window's port, likewise, and its drag handlers
    WindowRecord padRecord{};  // the pad's port (for a dropped picture) and drag handlers
    GrafPort textStyles{};     // the Text Styles window's, likewise
    std::string pict;          // the Picture window's PICT data, read once or dropped
    std::string padPict;       // the picture last dropped on the pad
    DropTarget padTarget, pictureTarget;
    HWND pressedIn = nullptr;       // the pad or Picture while the left button is down there
    POINT pressedAt{};              // where it went down, on the screen
    GrafPtr currentPort = nullptr;  // the styled text's current port
    HWND pictureWindow = nullptr;
    ScrapRecord* scrap = nullptr;  // the frame's, made at the first picture copy or paste
};

State& Desk() {
    static State s;
    return s;
}

void PaintShapes(HDC dc) {
    HBRUSH red = CreateSolidBrush(RGB(200, 40, 40));
    HBRUSH blue = CreateSolidBrush(RGB(40, 60, 200));
    HPEN green = CreatePen(PS_SOLID, 3, RGB(20, 150, 40));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    HGDIOBJ oldPen = SelectObject(dc, green);
    Rectangle(dc, 10, 10, 90, 70);
    SelectObject(dc, blue);
    Ellipse(dc, 100, 10, 190, 80);
    RoundRect(dc, 10, 85, 110, 140, 20, 20);
    const POINT star[] = {{150, 90}, {165, 140}, {125, 110}, {175, 110}, {135, 140}};
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Polygon(dc, star, 5);
    MoveToEx(dc, 10, 150, nullptr);
    LineTo(dc, 190, 150);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(green);
}

void PaintText(HDC dc) {
    static constexpr const char* kFaces[] = {"Arial",         "Times New Roman", "Courier New",
                                             "MS Sans Serif", "Symbol",          "Wingdings"};
    int y = 4;
    for (const char* face : kFaces) {
        HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                                 0, 0, 0, face);
        HGDIOBJ old = SelectObject(dc, font);
        const std::string line = std::string(face) + ": Hello, w\xF6rld 123";
        TextOutA(dc, 6, y, line.c_str(), static_cast<int>(line.size()));
        SelectObject(dc, old);
        DeleteObject(font);
        y += 20;
    }
}

void PaintBitmaps(HDC dc) {
    // An 8 x 8 chequer drawn into a bitmap, then copied and stretched.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(memory, x, y, (x + y) % 2 ? RGB(250, 200, 0) : RGB(0, 90, 160));
    BitBlt(dc, 10, 10, 8, 8, memory, 0, 0, SRCCOPY);
    StretchBlt(dc, 30, 10, 64, 64, memory, 0, 0, 8, 8, SRCCOPY);
    StretchBlt(dc, 110, 10, 64, 32, memory, 0, 0, 8, 8, NOTSRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    if (HBITMAP close = LoadBitmapA(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES))) {
        HDC system = CreateCompatibleDC(dc);
        HGDIOBJ before = SelectObject(system, close);
        BitBlt(dc, 10, 90, 52, 39, system, 0, 0, SRCCOPY);
        SelectObject(system, before);
        DeleteDC(system);
        DeleteObject(close);
    }
}

// The Lines and Toolbox shapes windows draw through a port on themselves,
// opened at the first paint and closed with the window.
GrafPtr PortOn(HWND w, GrafPort& port) {
    if (port.window != w) {
        port = GrafPort{};
        port.window = w;
        ML_OpenPort(&port);
    }
    return &port;
}

// The window's port, or null when it draws without one.
GrafPtr OpenPortOf(HWND w) {
    for (GrafPort* port : {&Desk().lines, &Desk().toolboxShapes, &Desk().toolboxText,
                           &Desk().picture.port, &Desk().padRecord.port, &Desk().textStyles})
        if (port->window == w) return port;
    return nullptr;
}

constexpr size_t kPadShown = 2048;

void PaintPad(HWND w, HDC dc) {
    RECT r;
    GetClientRect(w, &r);
    r.left += 4;
    r.top += 4;
    // Its end: a paste may have brought megabytes.
    const std::string& text = Desk().padText;
    const size_t from = text.size() > kPadShown ? text.size() - kPadShown : 0;
    DrawTextA(dc, text.c_str() + from, static_cast<int>(text.size() - from), &r,
              DT_LEFT | DT_WORDBREAK);
    // A dropped picture fills the lower half.
    if (!Desk().padPict.empty()) {
        GrafPtr port = PortOn(w, Desk().padRecord.port);
        const Rect& all = port->portRect;
        const Rect lower{int16_t(all.left + 4), int16_t((all.top + all.bottom) / 2),
                         int16_t(all.right - 4), int16_t(all.bottom - 4)};
        DrawPictData(port, Desk().padPict, lower);
    }
}

std::string TypeName(FlavorType type) {
    const char name[4] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
    return std::string(name, 4);
}

// What the pad and the Picture window take when dropped on them.
void TakeOnPad(FlavorType type, const std::string& data) {
    if (type == FlavorCode("PICT"))
        Desk().padPict = data;
    else
        Desk().padText += data;
    InvalidateRect(Desk().pad, nullptr, TRUE);
    Log("dropped " + TypeName(type) + " " + std::to_string(data.size()) + " on the pad");
}

void TakeOnPicture(FlavorType type, const std::string& data) {
    Desk().pict = data;
    InvalidateRect(Desk().pictureWindow, nullptr, TRUE);
    Log("dropped " + TypeName(type) + " " + std::to_string(data.size()) + " on the picture");
}

// The pad and the Picture window take drops once their ports are open.
void AcceptDropsOn(HWND w, WindowRecord& record, DropTarget& target) {
    PortOn(w, record.port);
    const OSErr err = StartDrags() ? AcceptDrops(&record, &target) : OSErr(memFullErr);
    if (err != noErr) Log("drops refused " + std::to_string(err));
}

// A press that moves four pixels starts a drag of what the pressed window
// shows: the pad's text and dropped picture, the Picture window's picture
// with a line of text about it. `at` is a client point of `over`, which the
// input reached (the pressed window, or whatever lay under the mouse when
// the input came before the press was taken).
void MaybeDrag(HWND over, POINT at) {
    State& s = Desk();
    ClientToScreen(over, &at);
    if (!s.pressedIn || (std::abs(at.x - s.pressedAt.x) < 4 && std::abs(at.y - s.pressedAt.y) < 4))
        return;
    const HWND w = s.pressedIn;
    s.pressedIn = nullptr;
    if (GetCapture() == w) ReleaseCapture();
    std::vector<std::pair<FlavorType, std::string>> flavors;
    WindowRecord* from = w == s.pad ? &s.padRecord : &s.picture;
    const std::string& pict = w == s.pad ? s.padPict : s.pict;
    if (w == s.pad && !s.padText.empty()) flavors.emplace_back(FlavorCode("TEXT"), s.padText);
    if (!pict.empty()) flavors.emplace_back(FlavorCode("PICT"), pict);
    if (w != s.pad && !pict.empty())
        flavors.emplace_back(FlavorCode("TEXT"),
                             "A picture of " + std::to_string(pict.size()) + " bytes. ");
    if (flavors.empty()) return;
    Boolean copied = 0;
    const OSErr err = DragFlavors(from, flavors, &copied);
    Log("dragged " + std::to_string(err) + " copied " + std::to_string(copied));
}

void CopyPad() {
    const std::string& text = Desk().padText;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block) return;
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (!OpenClipboard(Desk().frame)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    Log("copied " + Sized(text));
}

void PastePad() {
    if (!OpenClipboard(Desk().frame)) return;
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            text.assign(p, strnlen(p, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    Desk().padText += text;
    InvalidateRect(Desk().pad, nullptr, TRUE);
    Log("pasted " + Sized(text));
}

// The frame's scrap (the frame owns what the Picture window copies).
const ScrapRecord* Scrap() {
    if (!Desk().scrap) ML_InitWinScrap(&Desk().scrap, Desk().frame, nullptr);
    return Desk().scrap;
}

HWND ActiveChild() {
    return reinterpret_cast<HWND>(SendMessageA(Desk().client, WM_MDIGETACTIVE, 0, 0));
}

bool PictureActive() {
    return Desk().pictureWindow && ActiveChild() == Desk().pictureWindow;
}

// Copy and Paste: the Picture window's drawing goes through the scrap, the
// pad's text straight through the clipboard.
void Copy() {
    if (StyledTextClipboard(ActiveChild(), 'c')) return;
    if (!PictureActive()) return CopyPad();
    const OSErr result = CopyPictureViewer(&Desk().picture.port, Scrap());
    Log("copied picture " + std::to_string(result));
}

void Paste() {
    if (StyledTextClipboard(ActiveChild(), 'v')) return;
    if (!PictureActive()) return PastePad();
    std::string pict = PastedPict(Scrap());
    Log("pasted picture " + std::to_string(pict.size()));
    if (pict.empty()) return;
    Desk().pict = std::move(pict);
    InvalidateRect(Desk().pictureWindow, nullptr, TRUE);
}

LRESULT CALLBACK ChildProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            // The client numbers its children itself: they are told apart
            // by what they show, kept in their user data.
            switch (static_cast<UINT>(GetWindowLongA(w, GWL_USERDATA))) {
                case kShapes:
                    PaintShapes(dc);
                    break;
                case kText:
                    PaintText(dc);
                    break;
                case kBitmaps:
                    PaintBitmaps(dc);
                    break;
                case kLines:
                    DrawLineSampler(PortOn(w, Desk().lines));
                    break;
                case kToolboxShapes:
                    DrawShapeSampler(PortOn(w, Desk().toolboxShapes));
                    break;
                case kToolboxText:
                    DrawTextSampler(PortOn(w, Desk().toolboxText));
                    break;
                case kPicture:
                    DrawPictureViewer(PortOn(w, Desk().picture.port), Desk().pict);
                    break;
                case kTextStyles: {
                    GrafPtr port = PortOn(w, Desk().textStyles);
                    DrawStyleSampler(&Desk().currentPort, port);
                    DrawAngleSampler(&Desk().currentPort, port, kAngleSamplerTop);
                    break;
                }
                default:
                    PaintPad(w, dc);
                    break;
            }
            EndPaint(w, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (w == Desk().pad) SetFocus(w);
            if (w == Desk().pad || w == Desk().pictureWindow) {
                Desk().pressedIn = w;
                Desk().pressedAt =
                    POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
                ClientToScreen(w, &Desk().pressedAt);
                SetCapture(w);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (wParam & MK_LBUTTON)
                MaybeDrag(w, POINT{static_cast<SHORT>(LOWORD(lParam)),
                                   static_cast<SHORT>(HIWORD(lParam))});
            break;
        case WM_LBUTTONUP:
            Desk().pressedIn = nullptr;
            if (GetCapture() == w) ReleaseCapture();
            break;
        case WM_SIZE:
            // The port's rectangle and visible region follow the window.
            if (GrafPtr port = OpenPortOf(w)) UpdateGrafPort(port);
            break;
        case WM_DESTROY:
            if (w == Desk().pad) RefuseDrops(&Desk().padRecord);
            if (w == Desk().pictureWindow) RefuseDrops(&Desk().picture);
            if (GrafPtr port = OpenPortOf(w)) {
                ClosePort(port);
                *port = GrafPort{};
            }
            break;
        case WM_CHAR:
            if (w != Desk().pad) break;
            if (wParam == 3) {
                CopyPad();
            } else if (wParam == 0x1B) {
                PostMessageA(Desk().frame, WM_CLOSE, 0, 0);
            } else if (wParam == 0x16) {
                PastePad();
            } else if (wParam == '\b') {
                if (!Desk().padText.empty()) Desk().padText.pop_back();
            } else if (wParam >= ' ' || wParam == '\r') {
                Desk().padText += static_cast<char>(wParam);
            }
            InvalidateRect(w, nullptr, TRUE);
            return 0;
        case WM_MOVE: {
            char name[64] = "";
            GetWindowTextA(w, name, sizeof name);
            RECT r;
            GetWindowRect(w, &r);
            POINT at{r.left, r.top};
            ScreenToClient(GetParent(w), &at);
            Log("moved \"" + std::string(name) + "\" " + std::to_string(at.x) + " " +
                std::to_string(at.y));
            break;
        }
        case WM_EXITSIZEMOVE: {
            // The moving loop has let the mouse go: a script's next click
            // reaches the window under it, not this one's capture.
            char name[64] = "";
            GetWindowTextA(w, name, sizeof name);
            Log("move ends \"" + std::string(name) + "\"");
            break;
        }
        default:
            break;
    }
    return DefMDIChildProcA(w, message, wParam, lParam);
}

// The Text Styles window, opened from the Window menu (not at start, so
// that the desk the display tests know stays as it is); once.
// Defined with the desk below.
HWND Child(const char* title, UINT what, int x, int y, int width, int height);

// The case tables of the resource library, for the case changes. Loaded
// when a styled-text window first opens rather than at start: with the
// library loaded at start the pad's clipboard checks of the display test
// fail (not yet understood).
void LoadTextTables() {
    static const bool tables = [] {
        HMODULE resources = LoadLibraryA("QXRSRC.DLL");
        return resources && SetQXToolsResourceInstance(resources) && OIULoadTextTables();
    }();
    (void)tables;
}

void ShowTextStyles() {
    static HWND shown = nullptr;
    if (shown && IsWindow(shown)) return;
    LoadTextTables();
    shown = Child("Text Styles", kTextStyles, 40, 44,
                  kStyleSamplerWidth + 2 * GetSystemMetrics(SM_CXFRAME),
                  kAngleSamplerTop + kAngleSamplerHeight + 2 * GetSystemMetrics(SM_CYFRAME) +
                      GetSystemMetrics(SM_CYCAPTION));
}

LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    // The clipboard messages, once the frame has its scrap.
    if (Desk().scrap && ScrapOwnerMessage(Desk().scrap, message, wParam, lParam)) return 0;
    switch (message) {
        case WM_MEASUREITEM:
            if (reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlType == ODT_MENU)
                return MenuHandleMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            break;
        case WM_DRAWITEM:
            if (reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->CtlType == ODT_MENU)
                return MenuHandleDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            break;
        case WM_COMMAND:
            if (FontMenuCommand(UINT(LOWORD(wParam)))) return 0;
            if (StyledTextCommand(ActiveChild(), UINT(LOWORD(wParam)))) return 0;
            Log("command " + std::to_string(LOWORD(wParam)));
            if (LOWORD(wParam) == kCopy) Copy();
            if (LOWORD(wParam) == kPaste) Paste();
            if (LOWORD(wParam) == kExit) DestroyWindow(w);
            if (LOWORD(wParam) == kCascade) SendMessageA(Desk().client, WM_MDICASCADE, 0, 0);
            if (LOWORD(wParam) == kTile)
                SendMessageA(Desk().client, WM_MDITILE, MDITILE_VERTICAL, 0);
            if (LOWORD(wParam) == kControls) ShowControls(w);
            if (LOWORD(wParam) == kOpen) ShowOpen(w);
            if (LOWORD(wParam) == kMessage) ShowMessage(w);
            if (LOWORD(wParam) == kSound) RecordAndPlay(w);
            if (LOWORD(wParam) == kStdFileExplorer) ShowStdFile(w, false);
            if (LOWORD(wParam) == kStdFileOlder) ShowStdFile(w, true);
            if (LOWORD(wParam) == kAbout) ShowAbout(w);
            if (LOWORD(wParam) == kTextStyles) ShowTextStyles();
            if (LOWORD(wParam) == kDocument) OpenDocument(Desk().client);
            if (LOWORD(wParam) == kStyledText) {
                LoadTextTables();
                OpenStyledText(Desk().client, &Desk().currentPort);
            }
            break;
        case MM_WOM_DONE:
            SoundDone(w);
            return 0;
        case WM_INITMENUPOPUP:
            Log("popup");
            break;
        case WM_ENTERIDLE:
            // A modal dialog waits for input: told once per dialog, so that
            // a script knows when its keys reach the dialog.
            if (wParam == MSGF_DIALOGBOX) {
                static LPARAM told = 0;
                if (lParam != told) Log("dialog waits");
                told = lParam;
            }
            break;
        case WM_EXITMENULOOP:
            Log("menu loop ends");
            break;
        case WM_SIZE:
            if (wParam == SIZE_MAXIMIZED) Log("frame maximised");
            break;
        case WM_EXITSIZEMOVE:
            Log("move ends \"qxdesk\"");
            break;
        case WM_DISPLAYCHANGE: {
            // Windows fit the new screen before they hear of it.
            RECT r;
            GetWindowRect(w, &r);
            Log("display " + std::to_string(LOWORD(lParam)) + " " + std::to_string(HIWORD(lParam)) +
                " frame at " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                std::to_string(r.right) + " " + std::to_string(r.bottom));
            LogClientOrigin("pad at ", Desk().pad);
            break;
        }
        case WM_CLOSE:
            Log("close");
            Desk().textsAtClose = WindowTexts();
            DestroyWindow(w);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefFrameProcA(w, Desk().client, message, wParam, lParam);
}

// One menu's items in order; a null text is a separator.
struct MenuItem {
    UINT id;
    const char* text;
};

HMENU PopupOf(HMENU menu, std::initializer_list<MenuItem> items) {
    for (const MenuItem& item : items)
        AppendMenuA(menu, item.text ? MF_STRING : MF_SEPARATOR, item.id, item.text);
    return menu;
}

HMENU MenuBar(HMENU window) {
    // The dialog of every control first: a test clicks the first item.
    HMENU file = PopupOf(CreatePopupMenu(), {{kControls, "Con&trols..."},
                                             {kOpen, "&Open..."},
                                             {kMessage, "&Message..."},
                                             {kSound, "&Sound"},
                                             {kStdFileExplorer, "Standard &File..."},
                                             {kStdFileOlder, "Standard File (Ol&der Look)..."},
                                             {kAbout, "&About..."},
                                             {0, nullptr},
                                             {kCopy, "&Copy\tCtrl+C"},
                                             {kPaste, "&Paste\tCtrl+V"},
                                             {0, nullptr},
                                             {kExit, "E&xit"}});
    PopupOf(window, {{kCascade, "&Cascade"},
                     {kTile, "&Tile"},
                     {kTextStyles, "Te&xt Styles"},
                     {kDocument, "&Document"},
                     {kStyledText, "St&yled Text"}});
    HMENU format = PopupOf(CreatePopupMenu(), {{kFormatBold, "&Bold"},
                                               {kFormatItalic, "&Italic"},
                                               {kFormatUnderline, "&Underline"},
                                               {kFormatSmallCaps, "S&mall Capitals"},
                                               {kFormatSuperscript, "Su&perscript"},
                                               {0, nullptr},
                                               {kFormatLeft, "&Left"},
                                               {kFormatCentre, "&Centre"},
                                               {kFormatRight, "&Right"},
                                               {kFormatFull, "&Full"},
                                               {0, nullptr},
                                               {kFormatSingle, "&Single Spacing"},
                                               {kFormatDouble, "&Double Spacing"},
                                               {0, nullptr},
                                               {kFormatSmartQuotes, "Smart &Quotes"},
                                               {0, nullptr},
                                               {kFormatOpenLink, "Open Lin&k"}});
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(window), "&Window");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(format), "F&ormat");
    return bar;
}

// An MDI child showing `what` (a Command of the children).
HWND Child(const char* title, UINT what, int x, int y, int width, int height) {
    HWND w = CreateMDIWindowA(kChildClass, title, WS_VISIBLE | WS_OVERLAPPEDWINDOW, x, y, width,
                              height, Desk().client, nullptr, 0);
    SetWindowLongA(w, GWL_USERDATA, static_cast<LONG>(what));
    return w;
}

}  // namespace

std::string& PictPath() {
    static std::string path;
    return path;
}

void CollectTexts(HWND w, int depth, std::vector<std::string>& out) {
    char cls[64] = "", text[256] = "";
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, text, sizeof text);
    out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + cls + " \"" + text + "\"");
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        CollectTexts(c, depth + 1, out);
}

HWND CreateDesk() {
    WNDCLASSA frame{};
    frame.lpfnWndProc = FrameProc;
    frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frame.lpszClassName = kFrameClass;
    RegisterClassA(&frame);
    WNDCLASSA child = frame;
    child.lpfnWndProc = ChildProc;
    child.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    child.lpszClassName = kChildClass;
    RegisterClassA(&child);

    State& s = Desk();
    HMENU window = CreatePopupMenu();
    s.frame = CreateWindowExA(0, kFrameClass, "qxdesk", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                              640, 480, nullptr, MenuBar(window), nullptr, nullptr);
    // Without an edge, so that the children's client points are the
    // frame's client points.
    CLIENTCREATESTRUCT mdi{window, kFirstChild};
    RECT area;
    GetClientRect(s.frame, &area);
    s.client = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0,
                               0, area.right, area.bottom, s.frame, nullptr, nullptr, &mdi);
    // The styled text draws into the port this variable names.
    ML_QTEInit(&s.currentPort, const_cast<ScrapRecord*>(Scrap()), nullptr, 0, 0);
    // Made first, so the others lie in front of them until a user brings
    // one forward (the Window menu, or a click).
    Child("Toolbox text", kToolboxText, 30, 34,
          kTextSamplerWidth + 2 * GetSystemMetrics(SM_CXFRAME),
          kTextSamplerHeight + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));
    Child("Toolbox shapes", kToolboxShapes, 20, 24,
          kShapeSamplerWidth + 2 * GetSystemMetrics(SM_CXFRAME),
          kShapeSamplerHeight + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));
    s.shapes = Child("Shapes", kShapes, 10, 10, 210, 200);
    Child("Text", kText, 240, 10, 360, 170);
    Child("Bitmaps", kBitmaps, 10, 230, 210, 150);
    // Under the pad, which stays in front with the focus.
    const int linesWidth = kLineSamplerWidth + 2 * GetSystemMetrics(SM_CXFRAME);
    const int linesHeight =
        kLineSamplerHeight + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    Child("Lines", kLines, 300, 16, linesWidth, linesHeight);
    s.pad = Child("Pad", kPad, 240, 200, 360, 180);
    s.padTarget = {{FlavorCode("PICT"), FlavorCode("TEXT")}, TakeOnPad};
    AcceptDropsOn(s.pad, s.padRecord, s.padTarget);
    if (!PictPath().empty()) {
        s.pict = ReadPictFile(PictPath());
        s.pictureWindow = Child("Picture", kPicture, 200, 150, 420, 260);
        s.pictureTarget = {{FlavorCode("PICT")}, TakeOnPicture};
        AcceptDropsOn(s.pictureWindow, s.picture, s.pictureTarget);
    }
    AddResourceMenus(s.frame);
    ShowWindow(s.frame, SW_SHOW);
    UpdateWindow(s.frame);
    SetFocus(s.pad);
    // Asked for on the command line, so in front of every other child; the
    // pad keeps the focus.
    if (s.pictureWindow)
        SetWindowPos(s.pictureWindow, HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return s.frame;
}

void LogPlaces() {
    LogClientOrigin("pad at ", Desk().pad);
    if (Desk().pictureWindow) LogClientOrigin("picture at ", Desk().pictureWindow);
    // The menus built from resource menus stand before File in the bar.
    const HMENU bar = GetMenu(Desk().frame);
    for (int p = 0; p < GetMenuItemCount(bar); ++p) {
        char text[32] = "";
        GetMenuStringA(bar, UINT(p), text, sizeof text, MF_BYPOSITION);
        const std::string name = text;
        const char* what = name == "&File" ? "file" : name == "F&ormat" ? "format" : nullptr;
        RECT title;
        if (what && GetMenuItemRect(Desk().frame, bar, UINT(p), &title))
            Log(std::string(what) + " menu at " + std::to_string((title.left + title.right) / 2) +
                " " + std::to_string((title.top + title.bottom) / 2) + " " +
                std::to_string(title.bottom));
    }
    RECT r;
    GetWindowRect(Desk().frame, &r);
    Log("frame caption at " + std::to_string((r.left + r.right) / 2) + " " +
        std::to_string(r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2));
    GetWindowRect(Desk().shapes, &r);
    Log("caption at " + std::to_string((r.left + r.right) / 2) + " " +
        std::to_string(r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2));
}

HWND Frame() {
    return Desk().frame;
}

HWND Client() {
    return Desk().client;
}

HWND Pad() {
    return Desk().pad;
}

std::string PadText() {
    return Desk().padText;
}

std::vector<std::string> WindowTexts() {
    if (!IsWindow(Desk().frame)) return Desk().textsAtClose;
    std::vector<std::string> out;
    CollectTexts(Desk().frame, 0, out);
    out.push_back("pad text " + Sized(Desk().padText));
    for (const std::string& line : ControlTexts()) out.push_back(line);
    return out;
}

}  // namespace qxdesk
