// Fuzz target: stored paragraph styles and paragraph scraps of any bytes, as
// a database file, a layout object or the clipboard may hold them. The style
// is swapped in, read, edited and measured; the scrap is swapped in both
// directions, checked, taken into a paragraph run array over a text of the
// input's length, converted to a style and back, zoomed and copied out
// again. Nothing may read or write outside the 272 bytes or the handle
// (AddressSanitizer sees the exact blocks), a read style is sound (0..20
// tabs in position order, kinds 0..3), line heights stay 1..32767, an
// accepted scrap swapped twice is unchanged, and the run array's invariants
// hold after every step.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "plat/control.h"
#include "text/handle_array.h"
#include "text/para_spacing.h"
#include "text/para_style.h"
#include "text/run_array.h"
#include "text/scrap_holder.h"
#include "text/tab_rules.h"
#include "toolbox/memory.h"
#include "toolbox/para_styles.h"

const long kFuzzReplayRuns = 30000;

namespace {

// Input: text length (16 bits, modulo 4096), scrap size (16 bits), the
// scrap's bytes in stored order, then the stored style's bytes (the rest,
// cut or padded with zeros to 272), its last bytes also choosing a mode.
constexpr size_t kHeader = 4;

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "para_scrap_fuzz: %s\n", what);
    std::abort();
}

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

std::vector<uint8_t> Bytes(Handle h) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return {p, p + text::HandleBytes(h)};
}

bool SoundStyle(const text::ParaStyle& s) {
    if (s.tabCount < 0 || s.tabCount > kParaStyleMaxTabs) return false;
    for (int i = 0; i < s.tabCount; ++i) {
        if (s.tabs[i].kind < kTabLeft || s.tabs[i].kind > kTabOnCharacter) return false;
        if (i > 0 && s.tabs[i].position < s.tabs[i - 1].position) return false;
    }
    return true;
}

Fixed Half(intptr_t, Fixed v) {
    return v / 2;
}

void StyleSteps(std::vector<uint8_t>& record, int16_t mode) {
    std::vector<uint8_t> swapped = record;
    QTESwapParaStyle(swapped.data());
    QTESwapParaStyle(swapped.data());
    Check(swapped == record, "a style swapped twice");
    QTESwapParaStyle(record.data());  // stored to the machine's order
    const text::ParaStyle s = text::ReadParaStyle(record.data());
    Check(SoundStyle(s), "a read style");
    Check(QTEEqualParaStyle(record.data(), record.data()), "a style equals itself");
    const int16_t height = QTEAdjustSpaceLeading(record.data() + kParaSpacingAt, int16_t(mode));
    Check(height >= 1 && height <= text::kMaxLineHeight, "a line height");
    Check(text::SpaceBeforePixels(s) >= 0 && text::SpaceAfterPixels(s) >= 0, "spaces");
    for (int16_t which = 0; which < 3; ++which)
        (void)QTEGetSpacingInfo(which, true, nullptr, record.data() + kParaSpacingAt);
    const Fixed x = Fixed(mode) << 8;
    const TabStop stop = text::FindTabStop(s, x, x + (100 << 16), mode & 1);
    Check(stop.kind >= kTabLeft && stop.kind <= kTabOnCharacter, "a stop's kind");
    const uint8_t line[] = {'1', '2', ',', '5', 9, 'x', 13};
    const int32_t end = text::TabSegmentEnd(line, 0, int32_t(sizeof line), stop);
    const Fixed width = text::SegmentWidth(0, end, text::TabSegmentNeed(stop, x),
                                           [](int32_t) { return Fixed(7 << 16); });
    Check(text::TabSpace(stop, x, x + (200 << 16), width) >= 0 || stop.kind == kTabLeft,
          "a tab's space");

    const TabStop tab{int16_t(mode & 3), 0, ',', 0, x};
    const int16_t at = QTEAddTab(record.data(), &tab);
    Check(at >= -1 && at < kParaStyleMaxTabs, "an added tab's index");
    QTEReplaceTab(int16_t(mode % 21), &tab, record.data());
    QTERemoveTab(int16_t(mode % 21), record.data());
    QTEZoomParaStyle(Half, 1, record.data());
    Check(SoundStyle(text::ReadParaStyle(record.data())), "an edited style");
}

void ScrapSteps(Handle scrap, int32_t length, const std::vector<uint8_t>& record, int16_t mode) {
    QTESwapParaScrap(scrap, 1);  // stored to the machine's order
    std::vector<int32_t> offsets;
    if (text::ParaScrapOffsets(scrap, offsets)) {
        const std::vector<uint8_t> accepted = Bytes(scrap);
        QTESwapParaScrap(scrap, 0);
        QTESwapParaScrap(scrap, 1);
        Check(Bytes(scrap) == accepted, "an accepted scrap swapped twice");
        for (int32_t offset : offsets)
            Check(SoundStyle(text::ReadParaElement(scrap, offset)), "an element");
    }
    text::ParaRunArray runs;
    Check(runs.Create(), "create");
    runs.SetFromScrap(scrap, length);
    Check(runs.Sound() && runs.TextLength() == length, "set from a scrap");
    runs.InsertText(length / 2, std::max(length, 1), scrap);
    Check(runs.Sound(), "insert a scrap");

    std::vector<uint8_t> style(kParaStyleSize);
    QTEParaScrapToParaStyle(scrap, style.data());
    Check(SoundStyle(text::ReadParaStyle(style.data())), "a scrap's style");
    (void)QTEIsDefaultParaScrap(scrap, 0, mode & 1);
    int16_t asked = mode;
    (void)QTEIsEqualParaScrap(scrap, record.data(), &asked);
    runs.ApplyStyle(0, runs.TextLength(), text::ReadParaStyle(record.data()), mode);
    Check(runs.Sound(), "a style applied");
    QTEZoomParaScrap(Half, 1, scrap);

    text::ParaScrapHolder copy(text::NewHandleOf(0));
    if (runs.CopyToScrap(0, runs.TextLength(), copy)) {
        Check(text::ParaScrapOffsets(copy.Block(), offsets), "a written scrap is accepted");
        const std::vector<uint8_t> written = Bytes(copy.Block());
        QTESwapParaScrap(copy.Block(), 0);
        QTESwapParaScrap(copy.Block(), 1);
        Check(Bytes(copy.Block()) == written, "a written scrap swapped twice");
        runs.InsertText(0, 3, copy.Block());
        Check(runs.Sound(), "a written scrap inserted");
    }
    Check(QTEParaScrapFromParaStyle(copy.Block(), style.data()), "a style's scrap");
    std::vector<uint8_t> back(kParaStyleSize);
    QTEParaScrapToParaStyle(copy.Block(), back.data());
    Check(QTEEqualParaStyle(back.data(), style.data()), "a style through a scrap");
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    std::vector<FuzzInput> seeds;
    std::vector<uint8_t> style(kParaStyleSize);
    text::ParaStyle s = text::DefaultParaStyle();
    s.leftMargin = 18 << 16, s.indent = -(9 << 16), s.units = 0x0123, s.tabCount = 2;
    s.tabs[0] = {kTabRight, '.', 0, 0, 72 << 16};
    s.tabs[1] = {kTabOnCharacter, 0, ',', 0, 144 << 16};
    text::WriteParaStyle(s, style.data());
    QTESwapParaStyle(style.data());
    Handle h = text::NewHandleOf(0);
    text::AppendParaElement(h, 0, s);
    text::AppendParaElement(h, 12, text::DefaultParaStyle());
    text::AppendParaElement(h, 30, s);
    QTESwapParaScrap(h, 0);
    const std::vector<uint8_t> scrap = Bytes(h);
    MemDisposeHandle(h);
    for (int length : {40, 0, 2000}) {
        FuzzInput in{uint8_t(length), uint8_t(length >> 8), uint8_t(scrap.size()),
                     uint8_t(scrap.size() >> 8)};
        in.insert(in.end(), scrap.begin(), scrap.end());
        in.insert(in.end(), style.begin(), style.end());
        seeds.push_back(in);
    }
    seeds[1][kHeader + 1] = 9;      // an element count past the handle
    seeds[2][kHeader + 4 + 3] = 5;  // a first start of 5
    // An empty scrap: no runs taken, and none copied out.
    FuzzInput empty{40, 0, 4, 0, 0, 0, 0, 0};
    empty.insert(empty.end(), style.begin(), style.end());
    seeds.push_back(empty);
    return seeds;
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
    std::vector<uint8_t> record(kParaStyleSize, 0);
    const size_t styleBytes = std::min<size_t>(size - kHeader - scrapSize, kParaStyleSize);
    std::memcpy(record.data(), data + kHeader + scrapSize, styleBytes);
    const int16_t mode = int16_t(record[270] | record[271] << 8);

    Handle scrap = text::NewHandleOf(int64_t(scrapSize));
    if (!scrap) return 0;
    if (scrapSize) std::memcpy(*scrap, data + kHeader, scrapSize);
    StyleSteps(record, mode);
    ScrapSteps(scrap, length, record, mode);
    MemDisposeHandle(scrap);
    return 0;
}
