// Fuzz target: a window state record as a file stores it (its length byte
// first), read from a buffer of exactly its bytes. What is accepted writes
// back to the same bytes (but the spare byte 3), brings into a window no
// flag bit it does not know nor the stored minimised or maximised state,
// and places a window either at its stored rectangle (of some size,
// meeting the area) or at the area itself; the record's second rectangle
// serves as the area.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "app/docwindow/document_state.h"
#include "app/files/documents.h"
#include "fuzz_target.h"

const long kFuzzReplayRuns = 50000;

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "window state: %s\n", what);
    std::abort();
}

bool Same(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    WindowStateRecord state;
    state.rect = {10, 20, 400, 300};
    state.rectCopy = {0, 0, 640, 480};
    state.flags = window_state::kDefaultFlags | window_state::kMaximised | (1u << 31);
    const auto bytes = WindowStateBytes(state);
    FuzzInput off(bytes.begin(), bytes.end());
    off[5] = 0x7F;  // a rectangle far off the area
    return {FuzzInput(bytes.begin(), bytes.end()), off, {33, 1, 2}};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> value(new uint8_t[size ? size : 1]);
    std::copy_n(data, size, value.get());
    WindowStateRecord state;
    if (!ParseWindowState(std::span<const uint8_t>(value.get(), size), &state)) return 0;
    const auto written = WindowStateBytes(state);
    for (size_t i = 0; i < written.size(); ++i)
        if (i != 3 && written[i] != data[i]) Fail("written back otherwise");
    auto document = std::make_unique<DocumentRecord>();
    ApplyWindowState(state, document.get());
    if (document->windowFlags & ~window_state::kKnownFlags)
        Fail("an unknown flag reached the window");
    if (document->windowFlags & (window_state::kMinimised | window_state::kMaximised))
        Fail("the stored minimised or maximised state reached the window");
    const Rect& area = state.rectCopy;
    const Rect placed = PlacedWindowRect(state.rect, area);
    if (!Same(placed, area)) {
        const bool sized = placed.right > placed.left && placed.bottom > placed.top;
        const bool meets = placed.left < area.right && placed.right > area.left &&
                           placed.top < area.bottom && placed.bottom > area.top;
        if (!Same(placed, state.rect) || !sized || !meets) Fail("a window placed off the area");
    }
    return 0;
}
