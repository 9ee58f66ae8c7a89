/*
 * Keeps an in-memory log of call names, taken only while recording is on, beside a list of refused
 * names that can be looked up, all in one shared state whose clearing empties both lists and turns
 * recording on again.
 */
#include "app/support/call_log.h"

#include <algorithm>

namespace {

struct CallLogState {
    std::vector<std::string> calls;
    std::vector<std::string> refused;
    bool recording = true;
};

CallLogState& State() {
    static CallLogState state;
    return state;
}

}  // namespace

void LogCall(std::string_view name) {
    if (State().recording) State().calls.emplace_back(name);
}

void SetCallLogRecording(bool on) {
    State().recording = on;
}

const std::vector<std::string>& CallLog() {
    return State().calls;
}

void ClearCallLog() {
    State() = CallLogState{};
}

void RefuseCall(std::string_view name) {
    State().refused.emplace_back(name);
}

bool CallRefused(std::string_view name) {
    const auto& refused = State().refused;
    return std::find(refused.begin(), refused.end(), name) != refused.end();
}
