// Drop targets registered for windows: kept as a window property, so a
// destroyed window's registration goes with it.
#include "ole/ole_state.h"

namespace plat::ole {
namespace {

constexpr char kTargetProperty[] = "QxOleDropTarget";

}  // namespace

IDropTarget* TargetOf(HWND window) {
    return static_cast<IDropTarget*>(GetPropA(window, kTargetProperty));
}

}  // namespace plat::ole

using namespace plat::ole;

extern "C" {

HRESULT WINAPI RegisterDragDrop(HWND hwnd, IDropTarget* pDropTarget) {
    if (!Initialized()) return E_OUTOFMEMORY;
    if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
    if (!pDropTarget) return E_INVALIDARG;
    if (TargetOf(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
    if (!SetPropA(hwnd, kTargetProperty, pDropTarget)) return E_OUTOFMEMORY;
    pDropTarget->AddRef();
    return S_OK;
}

HRESULT WINAPI RevokeDragDrop(HWND hwnd) {
    if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
    auto* target = static_cast<IDropTarget*>(RemovePropA(hwnd, kTargetProperty));
    if (!target) return DRAGDROP_E_NOTREGISTERED;
    target->Release();
    return S_OK;
}

}  // extern "C"
