// Fuzz target: "styl" scraps as the clipboard, a stored field value or a
// layout object may hold them (any bytes), inserted into a run array over a
// text, then styles applied, toggled and asked for, text deleted and ranges
// copied back out and pasted. No step may read past a handle or fail, and
// after every step the run array's invariants hold: sorted runs from 0,
// distinct neighbours and entries, every reference count equal to the runs
// naming its entry.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "plat/control.h"
#include "text/run_array.h"
#include "text/scrap_holder.h"
#include "text/style_runs.h"
#include "text/style_scrap.h"
#include "toolbox/memory.h"
#include "toolbox/text_editor.h"

const long kFuzzReplayRuns = 8000;

namespace {

// Input: text length (16 bits), scrap size (16 bits), the scrap's bytes,
// then steps of 8 bytes: kind, from and to (16 bits each, taken modulo the
// text length + 1), font, size, face byte.
constexpr size_t kHeader = 4;
constexpr size_t kStep = 8;

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "style_scrap_fuzz: %s\n", what);
    std::abort();
}

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

FuzzInput Input(uint16_t length, const std::vector<uint8_t>& scrap,
                const std::vector<uint8_t>& steps) {
    FuzzInput in{uint8_t(length), uint8_t(length >> 8), uint8_t(scrap.size()),
                 uint8_t(scrap.size() >> 8)};
    in.insert(in.end(), scrap.begin(), scrap.end());
    in.insert(in.end(), steps.begin(), steps.end());
    return in;
}

std::vector<uint8_t> ScrapBytes(std::initializer_list<std::pair<int32_t, RunStyle>> runs,
                                int16_t count) {
    std::vector<uint8_t> bytes(size_t(text::StyleScrapBytes(int64_t(runs.size()))));
    Handle h = text::NewHandleOf(int64_t(bytes.size()));
    std::memcpy(*h, &count, 2);
    int32_t i = 0;
    for (const auto& [start, style] : runs) text::WriteStyleElement(h, i++, start, style, 0, 0);
    std::memcpy(bytes.data(), *h, bytes.size());
    MemDisposeHandle(h);
    return bytes;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    const RunStyle plain{1, 12, 0, 0, 0, 0}, bold{1, 12, kFaceBold, 0, 0, 0},
        big{2, 0, kSuperscript, 0xFFFF, 0, 0};
    const std::vector<uint8_t> steps = {0, 3, 0, 40, 0, 1, 24, 0x01,  //
                                        1, 5, 0, 9,  0, 2, 0,  0x02,  //
                                        2, 0, 0, 99, 0, 0, 0,  0,     //
                                        3, 2, 0, 30, 0, 0, 0,  0,     //
                                        4, 0, 0, 60, 0, 1, 12, 0x01};
    return {Input(64, ScrapBytes({{0, plain}, {10, bold}, {30, big}}, 3), steps),
            Input(64, ScrapBytes({{40, bold}, {44, plain}}, 2), steps),
            Input(20, ScrapBytes({{0, plain}, {10, bold}}, 9), steps),
            Input(500, ScrapBytes({{0, bold}, {7, plain}, {3, big}}, 3), steps)};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::ResetForTest(MakeFuzzRoot());
    WriteSeedsIfAsked();
    if (MemInitZone() != noErr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const int32_t length = U16(data) % 4096;
    const size_t scrapSize = std::min<size_t>(U16(data + 2), size - kHeader);
    Handle scrap = text::NewHandleOf(int64_t(scrapSize));
    if (!scrap) return 0;
    if (scrapSize) std::memcpy(*scrap, data + kHeader, scrapSize);

    text::StyleRunArray runs;
    Check(runs.Create(), "create");
    // The stored text's own styles first, then the scrap pasted into it.
    runs.SetFromScrap(scrap, length);
    Check(runs.Sound(), "set from a scrap");
    runs.InsertText(length / 2, std::max(length, 1), scrap);
    Check(runs.Sound(), "insert a scrap");
    Check(runs.TextLength() == length + std::max(length, 1), "text length");

    for (size_t at = kHeader + scrapSize; at + kStep <= size; at += kStep) {
        const uint8_t* s = data + at;
        const int32_t n = runs.TextLength() + 1;
        int32_t from = U16(s + 1) % n, to = U16(s + 3) % n;
        if (from > to) std::swap(from, to);
        const RunStyle values{
            int16_t(s[5] % 4), int16_t(int8_t(s[6])), uint16_t(s[7] << 4 | s[7]), 0, 0, 0};
        const int16_t mode = int16_t(s[6] & 0x3F);
        switch (s[0] % 6) {
            case 0:
                text::ApplyTextStyle(runs, from, to, values, mode);
                break;
            case 1:
                runs.DeleteText(from, to);
                break;
            case 2:
                runs.InsertText(from, to - from + 1, scrap);
                break;
            case 3:
                runs.InsertText(from, to - from + 1);
                break;
            case 4: {
                text::StyleScrapHolder copy(text::NewHandleOf(0));
                if (runs.CopyToScrap(from, to, copy)) {
                    QTEClearXStyle(copy.Block());
                    text::SwapStyleScrap(copy.Block(), 0);
                    text::SwapStyleScrap(copy.Block(), 1);
                    runs.InsertText(to, std::max(to - from, 1), copy.Block());
                }
                break;
            }
            default: {
                int16_t asked = mode;
                RunStyle style{};
                text::ContinuousStyle(runs, from, to, nullptr, asked, style);
                Check((asked & ~mode) == 0, "continuity adds no bits");
                break;
            }
        }
        Check(runs.Sound(), "invariants after a step");
        if (runs.TextLength() > 60000) break;
    }
    runs.Dispose();
    text::ApplyToStyleScrap(scrap, RunStyle{3, 2, kFaceItalic, 0, 0, 0}, text::kModeAll, false);
    QTEClearXStyle(scrap);
    MemDisposeHandle(scrap);
    return 0;
}
