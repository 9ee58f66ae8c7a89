// The record of the events the least handlers received.
#include "app/support/window_events.h"

#include <cstdio>

namespace {

constexpr size_t kKept = 1024;

struct EventLog {
    std::vector<HandledEvent> events;
    HandledEventSink sink = nullptr;
};

EventLog& Log() {
    static EventLog log;
    return log;
}

}  // namespace

void RecordHandledEvent(std::string_view handler, const void* target, int32_t message,
                        uint16_t modifiers, int32_t value) {
    EventLog& log = Log();
    // The newest events are what a caller checks; a long run keeps no more.
    if (log.events.size() >= kKept)
        log.events.erase(log.events.begin(), log.events.begin() + kKept / 2);
    log.events.push_back(HandledEvent{std::string(handler), target, message, modifiers, value});
    if (!log.sink) return;
    char line[160];
    std::snprintf(line, sizeof line, "event %.*s 0x%04X 0x%04X %d", int(handler.size()),
                  handler.data(), unsigned(message), unsigned(modifiers), int(value));
    log.sink(line);
}

const std::vector<HandledEvent>& HandledEvents() {
    return Log().events;
}

void ClearHandledEvents() {
    Log().events.clear();
}

void SetHandledEventSink(HandledEventSink sink) {
    Log().sink = sink;
}
