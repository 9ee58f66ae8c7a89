// The usage statistics, window state and record count stored with a file.
#include "app/docwindow/document_state.h"

#include <cstring>

#include "app/slots/big_endian.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/typed_slots.h"
#include "engine/key_path.h"
#include "toolbox/datetime.h"

using namespace catalog;

namespace {

constexpr int32_t kNoLimit = 0x7FFFFFFF;
// The stored record count: its length byte 5, a byte not used, the count.
constexpr uint8_t kRecordCountLength = 5;

}  // namespace

void ReadDocumentState(slots::Slot slot, DocumentState* state) {
    uint8_t bytes[kDocumentStateBytes];
    uint16_t length = 0;
    if (SlotGetSized(slot, KeyPath{top::kDocument, document::kStatistics}.data(), bytes, &length) &&
        length == kDocumentStateBytes) {
        for (size_t i = 0; i < state->numbers.size(); ++i)
            state->numbers[i] = Stored32(bytes + 4 * i);
        return;
    }
    state->numbers.fill(0);
    state->numbers[kStateLimitA] = kNoLimit;
    state->numbers[kStateLowestSystem] = kNoLimit;
    uint32_t now = 0;
    GetDateTime(&now);
    state->numbers[kStateCreated] = int32_t(now);
}

void WriteDocumentState(slots::Slot slot, const DocumentState& state) {
    uint8_t bytes[kDocumentStateBytes];
    for (size_t i = 0; i < state.numbers.size(); ++i) Store32(bytes + 4 * i, state.numbers[i]);
    SlotPutSized(slot, KeyPath{top::kDocument, document::kStatistics}.data(), bytes);
}

int16_t WindowStateWord(const WindowState& state, size_t at) {
    int16_t v;
    std::memcpy(&v, state.data() + at, sizeof v);
    return v;
}
void SetWindowStateWord(WindowState* state, size_t at, int16_t value) {
    std::memcpy(state->data() + at, &value, sizeof value);
}
uint32_t WindowStateFlags(const WindowState& state) {
    uint32_t v;
    std::memcpy(&v, state.data() + window_state::kFlags, sizeof v);
    return v;
}
void SetWindowStateFlags(WindowState* state, uint32_t flags) {
    std::memcpy(state->data() + window_state::kFlags, &flags, sizeof flags);
}

void InitWindowState(WindowState* state) {
    using namespace window_state;
    state->fill(0);
    (*state)[0] = uint8_t(kWindowStateBytes - 1);
    // The MDI client's area: the frame window does not exist yet in this
    // build, so the rectangle stays empty and the window takes its default.
    std::memcpy(state->data() + kRectCopy, state->data() + kRect, 8);
    SetWindowStateFlags(state, kDefaultFlags);
    (*state)[24] = 0;  // ruler unit: not metric
    (*state)[25] = 2;
    SetWindowStateWord(state, 26, 6);   // grid spacing
    SetWindowStateWord(state, 28, 50);  // T-square: vertical, then horizontal
    SetWindowStateWord(state, 30, 40);
}

bool ReadWindowState(slots::Slot slot, WindowState* state) {
    state->fill(0);
    return SlotGetRectsRecord(slot, KeyPath{top::kDocument, document::kWindowState}.data(),
                              state->data()) &&
           (*state)[0] == kWindowStateBytes - 1;
}

void LoadWindowPlacement(slots::Slot slot, WindowState* state) {
    using namespace window_state;
    uint32_t flags = WindowStateFlags(*state);
    WindowState stored;
    if ((flags & kFormatsDiffer) && ReadWindowState(slot, &stored)) {
        const bool changed = ((WindowStateFlags(stored) ^ flags) & kUseSystemFormats) != 0;
        flags = changed ? flags | kFormatsCheckPending : flags & ~kFormatsCheckPending;
        SetWindowStateFlags(state, flags);
    }
    (*state)[0] = uint8_t(kWindowStateBytes - 1);
    (*state)[3] = 0;
    SlotPutRectsRecord(slot, KeyPath{top::kDocument, document::kWindowState}.data(), state->data());
}

void StoreWindowStateItem(slots::Slot slot, int32_t count) {
    uint8_t value[1 + kRecordCountLength] = {kRecordCountLength, 0};
    Store32(value + 2, count);
    SlotPut(slot, KeyPath{top::kDocument, document::kRecordCount}.data(), value);
}
