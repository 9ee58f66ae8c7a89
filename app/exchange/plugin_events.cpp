// The plug-ins' events, kept until plug-ins can be loaded.
#include "app/exchange/plugin_events.h"

#include <cstddef>

namespace {

// Only the newest events are kept, so that a long session does not grow
// the log without end; tests read a handful.
constexpr size_t kEventsKept = 1024;

std::vector<PluginEvent> g_log;
uint32_t g_idleCalls = 0;
void (*g_observer)(const PluginEvent&) = nullptr;

void Keep(const PluginEvent& e) {
    if (g_log.size() == kEventsKept) g_log.erase(g_log.begin(), g_log.begin() + kEventsKept / 2);
    g_log.push_back(e);
    if (g_observer) g_observer(e);
}

}  // namespace

void SendPluginEvent(int16_t event, DocumentRecord* document, const uint8_t* value) {
    PluginEvent e;
    e.event = event;
    e.document = document;
    if (value) e.value.assign(value, value + 1 + value[0]);
    Keep(e);
}

void SendPluginNumberEvent(int16_t event, DocumentRecord* document, int32_t number) {
    PluginEvent e;
    e.event = event;
    e.document = document;
    e.number = number;
    Keep(e);
}

const std::vector<PluginEvent>& PluginEventLog() {
    return g_log;
}

void ClearPluginEventLog() {
    g_log.clear();
    g_observer = nullptr;
}

void SetPluginEventObserver(void (*observer)(const PluginEvent&)) {
    g_observer = observer;
}

void SendPluginIdle(int16_t) {
    ++g_idleCalls;
}

uint32_t PluginIdleCalls() {
    return g_idleCalls;
}
