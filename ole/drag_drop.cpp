// Drag and drop: the drop target that passes the platform's drop calls to
// the caller's call-back, the drop source of the drag loop, and the loop.
#include <new>

#include "counted.h"
#include "ole/qxole.h"
#include "win/messages.h"

struct QxOleDropTarget final : qxole::Counted<IDropTarget, IID_IDropTarget> {
    QxOleDropTarget(HWND w, QxOleDropProc p, intptr_t r) : window(w), proc(p), reference(r) {}

    HRESULT WINAPI DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
        current = data;
        keyState = keys;
        *effect = Notify(0);
        return S_OK;
    }
    HRESULT WINAPI DragOver(DWORD keys, POINTL, DWORD* effect) override {
        keyState = keys;
        *effect = Notify(1);
        return S_OK;
    }
    HRESULT WINAPI DragLeave() override {
        Notify(2);
        current = nullptr;
        return S_OK;
    }
    HRESULT WINAPI Drop(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
        current = data;
        keyState = keys;
        *effect = Notify(3);
        current = nullptr;
        return S_OK;
    }

    // The call-back's effect when it answered non-zero, else none. The
    // effect the source allows is not passed on.
    DWORD Notify(int32_t message) {
        DWORD effect = DROPEFFECT_NONE;
        return proc(message, current, reference, keyState, &effect) ? effect : DROPEFFECT_NONE;
    }

    HWND window;
    QxOleDropProc proc;
    intptr_t reference;
    IDataObject* current = nullptr;  // the drag's, without a reference of ours
    DWORD keyState = 0;
    bool registered = false;  // the window's target (its registration succeeded)
};

namespace {

// Escape cancels; the drag goes on while the left button is down, and its
// release drops.
struct DropSource final : qxole::Counted<IDropSource, IID_IDropSource> {
    HRESULT WINAPI QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT WINAPI GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

}  // namespace

QX_EXPORT int32_t WINAPI QxOleDoDragDrop(int32_t, int32_t, IDataObject* data) {
    if (!data) return kQxOleDragFailed;
    DropSource source;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    if (result == S_OK || result == DRAGDROP_S_DROP)
        return effect == DROPEFFECT_MOVE ? kQxOleDropMoved : kQxOleDropCopied;
    return result == DRAGDROP_S_CANCEL ? kQxOleDragCancelled : kQxOleDragFailed;
}

QX_EXPORT QxOleDropTarget* WINAPI QxOleRegisterDragTarget(HWND window, QxOleDropProc proc,
                                                          intptr_t reference) {
    auto* target = new (std::nothrow) QxOleDropTarget(window, proc, reference);
    if (target && RegisterDragDrop(window, target) == S_OK) {
        target->registered = true;
        CoLockObjectExternal(target, TRUE, TRUE);
    }
    return target;
}

QX_EXPORT void WINAPI QxOleUnRegisterDragTarget(QxOleDropTarget* target) {
    if (!target) return;
    // A target whose window already had another keeps that one registered.
    if (target->registered) {
        CoLockObjectExternal(target, FALSE, TRUE);
        RevokeDragDrop(target->window);
    }
    delete target;
}
