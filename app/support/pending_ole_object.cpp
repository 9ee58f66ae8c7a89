// The pending OLE object and its disposal.
#include "app/support/pending_ole_object.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kKindLength = 5;

struct PendingOleObject {
    HWND window = nullptr;
    QxOleObject* object = nullptr;
    uint8_t kind[kKindLength + 1] = {};
};

PendingOleObject& Pending() {
    static PendingOleObject p;
    return p;
}

}  // namespace

void SetPendingOleObject(HWND window, QxOleObject* object, const uint8_t* kind) {
    PendingOleObject& p = Pending();
    // The same object again stays: disposing of it would leave the new
    // value naming freed memory.
    if (p.object && p.object != object)
        InstalledServices<OleObjectServices>::Get().DisposeObject(p.object);
    p.window = window;
    p.object = object;
    const uint8_t length = kind ? std::min(kind[0], kKindLength) : 0;
    p.kind[0] = length;
    if (length) std::memcpy(p.kind + 1, kind + 1, length);
}

void GetPendingOleObject(HWND* window, QxOleObject** object, uint8_t* kind) {
    const PendingOleObject& p = Pending();
    if (window) *window = p.window;
    if (object) *object = p.object;
    if (kind) std::memcpy(kind, p.kind, p.kind[0] + 1u);
}

void ClearPendingOleObject() {
    Pending() = PendingOleObject{};
}
