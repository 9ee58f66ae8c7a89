// The plug-in event log that stands in for the plug-ins.
#include "app/exchange/plugin_events.h"

#include <algorithm>
#include <cstring>

namespace {

std::vector<PluginEvent> g_log;

}  // namespace

void SendPluginEvent(int16_t event, DocumentRecord* document, const uint8_t* recordKey) {
    PluginEvent e;
    e.event = event;
    e.document = document;
    if (recordKey) {
        const size_t n = std::min<size_t>(recordKey[0], e.recordKey.size() - 1);
        e.recordKey[0] = uint8_t(n);
        std::memcpy(e.recordKey.data() + 1, recordKey + 1, n);
    }
    g_log.push_back(e);
}

const std::vector<PluginEvent>& PluginEventLog() {
    return g_log;
}

void ClearPluginEventLog() {
    g_log.clear();
}
