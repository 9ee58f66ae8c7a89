// Deferred window updates, least form: the windows whose update was put aside.
#include "app/layout/deferred_updates.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<WindowPtr> g_deferred;

void Replay(WindowPtr w) {
    const Rect all = w->port.portRect;
    ML_InvalRect(w, &all);
}

}  // namespace

void DeferUpdateRegion(WindowPtr w) {
    if (!w) return;
    if (!HasDeferredUpdate(w)) g_deferred.push_back(w);
    // The update bracket with nothing drawn empties the update region and
    // validates the window.
    BeginUpdate(w);
    EndUpdate(w);
}

void FlushDeferredUpdates(WindowPtr w) {
    if (w) {
        const auto at = std::find(g_deferred.begin(), g_deferred.end(), w);
        if (at == g_deferred.end()) return;
        g_deferred.erase(at);
        Replay(w);
        return;
    }
    // Replaying may defer again (an update arriving meanwhile): take the list first.
    std::vector<WindowPtr> all;
    all.swap(g_deferred);
    for (WindowPtr each : all) Replay(each);
}

bool HasDeferredUpdate(WindowPtr w) {
    return std::find(g_deferred.begin(), g_deferred.end(), w) != g_deferred.end();
}

void ResetDeferredUpdatesForTest() {
    g_deferred.clear();
}
