// Fuzz target: text styles as stored data gives them (any font number,
// size, face word and colour) with angles, justifications and texts, fed
// to the width and drawing calls on an off-screen port. No call may fail,
// a width is never negative, and a drawn run leaves the pen on the
// baseline it started from.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_port.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "toolbox/font_table.h"
#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"
#include "toolbox/settings.h"
#include "toolbox/text_editor.h"
#include "toolbox/text_measure.h"
#include "win/gdi.h"

const long kFuzzReplayRuns = 1500;

namespace {

// Input: the 12-byte style, angle, justification, then the text.
constexpr size_t kHeader = 16;

GrafPtr gCurrent = nullptr;

FuzzInput Input(int16_t font, uint16_t face, int16_t size, int16_t angle, int16_t justification,
                const char* text) {
    FuzzInput in(kHeader + std::strlen(text));
    const TextStyle style{font, face, size, {0x1234, 0xFFFF, 0}};
    std::memcpy(in.data(), &style, sizeof style);
    std::memcpy(in.data() + 12, &angle, 2);
    std::memcpy(in.data() + 14, &justification, 2);
    std::memcpy(in.data() + kHeader, text, std::strlen(text));
    return in;
}

// Names the broken promise on standard error before failing the input.
void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "style_measure_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {Input(2, kSmallCaps | kWordUnderline, 12, 0, 0, "small caps words  "),
            Input(3, kSuperscript | kStrikeThrough, 9, 900, -1, "E=mc2"),
            Input(5000, kTitleCase | kDoubleUnderline, 0, 1800, 1, "title \xCA case\r"),
            Input(1, 0x0100 | kSubscript | kAllCaps, -7, 2700, 2, "h2o \x8A\x9A"),
            Input(4, kAllLowerCase | kFaceCondense, 30, 450, 0, "LOWER"),
            Input(0, 0, 8, 0, 0, "plain")};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gCurrent = StartTextFuzzing(160, 80);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    TextStyle style;
    std::memcpy(&style, data, sizeof style);
    int16_t angle, justification;
    std::memcpy(&angle, data + 12, 2);
    std::memcpy(&justification, data + 14, 2);
    const uint8_t* text = data + kHeader;
    const int32_t count = int32_t(std::min<size_t>(size - kHeader, 48));
    GrafPtr port = gCurrent;
    // Sizes stay small enough for a quick run (a glyph of thousands of
    // points takes seconds to draw); the font number is as given.
    style.size = int16_t(std::clamp<int>(style.size, -8, 36));
    ML_TextFont(port, style.font);
    ML_TextSize(port, style.size);
    ML_TextFace(port, 0);

    const uint16_t face = style.face;
    Check(OTBTextWidth(text, 0, int16_t(count), &face) >= 0, "text width");
    Check(OTBCharWidth(count ? text[0] : 0, &face) >= 0, "character width");
    uint8_t string[256];
    string[0] = uint8_t(count);
    std::memcpy(string + 1, text, size_t(count));
    Check(OTBStringWidth(string, &face) >= 0, "string width");
    int16_t info[4];
    OTBGetFontInfo(&face, info);

    const Rect rect{10, 10, 150, 70};
    OTBDrawStringPtr(string, &rect, justification, 20, 14, &face, style.font, 1, 0, 0);

    SetUpRunPort(SubsystemPortRef(), ToRunStyle(style), face & 1);
    ML_MoveTo(port, 5, 40);
    const StyledRun run{text, count, face, port->txSize, 14, 6, 5, 40, rect, angle};
    const int32_t width = DrawStyledRun(port, run);
    if (angle % 3600 == 0) Check(port->pnLoc == MakePoint(int16_t(5 + width), 40), "pen");
    ResetRunPort(port);
    FillWithLeader(port, count ? text[count - 1] : '.', face, 100);
    return 0;
}
