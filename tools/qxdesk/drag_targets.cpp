// qxdesk's drags (drag_targets.h).
#include "drag_targets.h"

#include <cstring>

#include "toolbox/memory.h"
#include "toolbox/pictures.h"
#include "toolbox/port_coords.h"
#include "win/input.h"
#include "win/modules.h"
#include "win/ole2.h"

namespace qxdesk {
namespace {

// The first of the target's types the drag offers, 0 when none (or when
// the drag is over the window it came from).
FlavorType Wanted(const DropTarget& target, DragReference drag) {
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    if (attributes & kDragInsideSenderWindow) return 0;
    FlavorFlags flags = 0;
    // The target's own order decides: with types A then B, a drag offering both gives A. Only item
    // 1 of the drag is asked.
    for (FlavorType type : target.types)
        if (GetFlavorFlags(drag, 1, type, &flags) == noErr) return type;
    return 0;
}

OSErr Track(int16_t, WindowPtr, void* refCon, DragReference drag, DWORD* effect) {
    if (!Wanted(*static_cast<DropTarget*>(refCon), drag)) return kDragFlavorMissing;
    *effect = DROPEFFECT_COPY;
    return noErr;
}

OSErr Receive(WindowPtr, void* refCon, DragReference drag, DWORD* effect) {
    auto* target = static_cast<DropTarget*>(refCon);
    // Chosen again by the same rule as in Track, so the two handlers agree without keeping state
    // between them.
    const FlavorType type = Wanted(*target, drag);
    if (!type) return kDragFlavorMissing;
    int32_t size = 0;
    OSErr err = GetFlavorDataSize(drag, 1, type, &size);
    // A failed or negative size gives an empty string; cast to size_t unclamped, -1 would ask for
    // a huge one.
    std::string data(size_t(size > 0 ? size : 0), '\0');
    if (err == noErr) err = GetFlavorData(drag, 1, type, data.data(), &size, 0);
    if (err != noErr) return err;
    // GetFlavorData had size by address, so the string is cut to the count it holds now.
    data.resize(size_t(size));
    target->take(type, data);
    *effect = DROPEFFECT_COPY;
    return noErr;
}

}  // namespace

bool StartDrags() {
    // A function static runs this once, on the first call; a failure is remembered too and not
    // tried again.
    static const bool on = [] {
        OleInitialize(nullptr);
        return LoadLibraryA("QXOLE.DLL") && DragInit() == 1;
    }();
    return on;
}

OSErr AcceptDrops(WindowPtr window, DropTarget* target) {
    const OSErr err = InstallTrackingHandler(Track, window, target);
    if (err != noErr) return err;
    return InstallReceiveHandler(Receive, window, target);
}

void RefuseDrops(WindowPtr window) {
    RemoveTrackingHandler(Track, window);
    RemoveReceiveHandler(Receive, window);
}

OSErr DragFlavors(WindowPtr window, const std::vector<std::pair<FlavorType, std::string>>& flavors,
                  Boolean* copied) {
    DragReference drag = nullptr;
    OSErr err = NewDrag(&drag);
    // After one failure the remaining flavors and the tracking are skipped. All go on item 1, the
    // one Wanted and Receive ask for.
    for (const auto& [type, data] : flavors)
        if (err == noErr)
            err = AddDragItemFlavor(drag, 1, type, data.data(), int32_t(data.size()), 0);
    if (err == noErr) {
        // The drag starts where the message that began it happened.
        const DWORD at = GetMessagePos();
        // The position packs x in the low word and y in the high one. The signed casts keep points
        // left of or above the main screen: 0xFFF6 becomes -10.
        err = TrackDrag(drag, window->port.window, window,
                        MakePoint(int16_t(LOWORD(at)), int16_t(HIWORD(at))), nullptr, copied);
    }
    // Reached on failure as well, with err still holding the first error.
    DisposeDrag(drag);
    return err;
}

void DrawPictData(GrafPtr port, const std::string& pict, const Rect& where) {
    Handle data = nullptr;
    if (pict.empty() || MemNewHandle(&data, uint32_t(pict.size()), 0) != noErr) return;
    std::memcpy(*data, pict.data(), pict.size());
    ML_DrawPicture(port, data, &where);
    MemDisposeHandle(data);
}

}  // namespace qxdesk
