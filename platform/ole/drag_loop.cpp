// DoDragDrop: the modal drag loop, and the cursors it shows by default.
#include "ole/ole_state.h"
#include "plat/ui_input.h"
#include "user/icon_images.h"
#include "win/icons.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/modules.h"

namespace plat::ole {
namespace {

// The key state of the messages taken so far, as MK_ flags.
DWORD KeyState() {
    static constexpr struct {
        int vk;
        DWORD mk;
    } kKeys[] = {{VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON}, {VK_MBUTTON, MK_MBUTTON},
                 {VK_SHIFT, MK_SHIFT},     {VK_CONTROL, MK_CONTROL}, {VK_MENU, MK_ALT}};
    DWORD state = 0;
    for (const auto& k : kKeys)
        if (GetKeyState(k.vk) & 0x8000) state |= k.mk;
    return state;
}

// The registered target of the window under a screen point, or of its
// nearest ancestor that has one.
IDropTarget* TargetAt(POINT screen) {
    for (HWND w = WindowFromPoint(screen); w;) {
        if (IDropTarget* t = TargetOf(w)) return t;
        if (!(GetWindowLongA(w, GWL_STYLE) & WS_CHILD)) break;
        w = GetParent(w);
    }
    return nullptr;
}

// The invisible window that holds the capture while the loop runs.
HWND MakeTracker() {
    static const char kClass[] = "QxOleDragTracker";
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    if (!GetClassInfoA(instance, kClass, &wc)) {
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = instance;
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
    }
    return CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                           nullptr);
}

POINTL ToPointL(POINT p) {
    return POINTL{p.x, p.y};
}

// One drag: the target under the cursor (one reference held while it is)
// and the effect it chose last.
class Drag {
  public:
    Drag(IDataObject* data, IDropSource* source, DWORD allowed)
        : data_(data), source_(source), allowed_(allowed) {}
    ~Drag() { Leave(); }
    Drag(const Drag&) = delete;
    Drag& operator=(const Drag&) = delete;

    // The cursor is at `at` with the keys in `keys`: enter, leave or stay.
    void Over(POINT at, DWORD keys) {
        IDropTarget* now = TargetAt(at);
        if (now != target_) {
            Leave();
            if (now) {
                now->AddRef();
                target_ = now;
                DWORD e = allowed_;
                now->DragEnter(data_, keys, ToPointL(at), &e);
                effect_ = e & allowed_;
            }
        } else if (target_) {
            DWORD e = allowed_;
            target_->DragOver(keys, ToPointL(at), &e);
            effect_ = e & allowed_;
        }
        if (source_->GiveFeedback(effect_) == DRAGDROP_S_USEDEFAULTCURSORS)
            SetCursor(DragFeedbackCursor(effect_));
    }

    void Leave() {
        if (target_) {
            target_->DragLeave();
            target_->Release();
            target_ = nullptr;
        }
        effect_ = DROPEFFECT_NONE;
    }

    // Released at `at`: the target there takes the drop unless it chose no
    // effect. The effect taken.
    DWORD DropAt(POINT at, DWORD keys) {
        if (TargetAt(at) != target_) Over(at, keys);
        if (!target_ || effect_ == DROPEFFECT_NONE) {
            Leave();
            return DROPEFFECT_NONE;
        }
        IDropTarget* target = target_;
        target_ = nullptr;
        DWORD e = allowed_;
        target->Drop(data_, keys, ToPointL(at), &e);
        target->Release();
        effect_ = DROPEFFECT_NONE;
        return e & allowed_;
    }

  private:
    IDataObject* data_;
    IDropSource* source_;
    DWORD allowed_;
    IDropTarget* target_ = nullptr;
    DWORD effect_ = DROPEFFECT_NONE;
};

}  // namespace
}  // namespace plat::ole

namespace plat {

HCURSOR DragFeedbackCursor(DWORD effect) {
    static constexpr struct {
        DWORD effect;
        user::DragCursor cursor;
    } kCursors[] = {{DROPEFFECT_MOVE, user::DragCursor::Move},
                    {DROPEFFECT_COPY, user::DragCursor::Copy},
                    {DROPEFFECT_LINK, user::DragCursor::Link}};
    for (const auto& c : kCursors)
        if (effect & c.effect) return user::DragCursorHandle(c.cursor);
    return LoadCursorA(nullptr, IDC_NO);
}

}  // namespace plat

extern "C" HRESULT WINAPI DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource,
                                     DWORD dwOKEffects, DWORD* pdwEffect) {
    using namespace plat::ole;
    if (!pDataObj || !pDropSource || !pdwEffect) return E_INVALIDARG;
    *pdwEffect = DROPEFFECT_NONE;
    HWND tracker = MakeTracker();
    SetCapture(tracker);
    HRESULT result;
    {
        Drag drag(pDataObj, pDropSource, dwOKEffects);
        // The drag starts where the message that began it happened.
        const DWORD pos = GetMessagePos();
        drag.Over(POINT{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))},
                  KeyState());
        for (;;) {
            MSG m;
            const BOOL got = GetMessageA(&m, nullptr, 0, 0);
            if (got <= 0) {  // WM_QUIT ends the drag and is left for the program's loop
                if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
                drag.Leave();
                result = DRAGDROP_S_CANCEL;
                break;
            }
            const bool mouse = m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
            const bool key = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
            if (!mouse && !key) {
                DispatchMessageA(&m);
                continue;
            }
            const bool escape =
                (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == VK_ESCAPE;
            const DWORD keys = KeyState();
            const HRESULT go = pDropSource->QueryContinueDrag(escape ? TRUE : FALSE, keys);
            if (go == DRAGDROP_S_DROP) {
                *pdwEffect = drag.DropAt(m.pt, keys);
                result = DRAGDROP_S_DROP;
                break;
            }
            if (go != S_OK) {
                drag.Leave();
                result = go;
                break;
            }
            if (m.message != WM_MOUSEWHEEL) drag.Over(m.pt, keys);
        }
    }
    if (GetCapture() == tracker) ReleaseCapture();
    DestroyWindow(tracker);
    return result;
}
