// A host's progress display that records every call, for the tests of the
// long operations (rebuild, conversion): what was shown, each poll's count,
// and a poll that answers "stop".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/file_layer.h"
#include "engine_fixture.h"

namespace enginetest {

struct ProgressLog {
    std::vector<std::string> events;  // start, busy, window, text, range, end
    std::vector<int32_t> updates;     // the count passed to each poll
    int stopAt = -1;                  // the poll (0-based) that answers stop
};

inline ProgressLog& Progress() {
    static ProgressLog log;
    return log;
}

namespace progress {

inline const ProgressRef kRef = reinterpret_cast<ProgressRef>(0x540);

inline void Record(std::string event) { Progress().events.push_back(std::move(event)); }

inline void WINAPI BeginBusy(ProgressRef* out, uint8_t) {
    Record("busy");
    *out = nullptr;
}
inline void WINAPI Start(ProgressRef* out, uint8_t kind, int16_t dialog, int32_t current,
                         int32_t maximum) {
    *out = kRef;
    Record("start " + std::to_string(kind) + " " + std::to_string(dialog) + " " +
           std::to_string(current) + " " + std::to_string(maximum));
}
inline void WINAPI End(ProgressRef* ref) {
    Record(*ref == kRef ? "end" : "end of another display");
    *ref = nullptr;
}
inline uint8_t WINAPI Update(ProgressRef ref, int32_t current) {
    if (ref != kRef) Record("update of another display");
    Progress().updates.push_back(current);
    return static_cast<int>(Progress().updates.size()) - 1 != Progress().stopAt;
}
inline void WINAPI SetRange(ProgressRef, int32_t current, int32_t maximum) {
    Record("range " + std::to_string(current) + " " + std::to_string(maximum));
}
inline void WINAPI SetText(ProgressRef, int16_t item, int16_t list, int16_t index) {
    Record("text " + std::to_string(item) + " " + std::to_string(list) + " " +
           std::to_string(index));
}
inline void WINAPI SetParamTexts(ProgressRef, const uint8_t*, const uint8_t*, const uint8_t*,
                                 const uint8_t*) {
    Record("param texts");
}
inline HWND WINAPI Window(ProgressRef) {
    Record("window");
    return nullptr;
}

}  // namespace progress

inline const AssistsCallbacks kRecordingAssists = {
    progress::BeginBusy, progress::Start,   progress::End,           progress::Update,
    progress::SetRange,  progress::SetText, progress::SetParamTexts, progress::Window};

// An engine test whose host shows progress through the recorder, emptied
// before each test.
class ProgressTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Progress() = ProgressLog{};
        InitAssistsCallbacks(&kRecordingAssists);
    }
    void TearDown() override {
        InitAssistsCallbacks(nullptr);
        EngineTest::TearDown();
    }
};

}  // namespace enginetest
