// Fuzz target: the clipboard as another program may leave it. Random
// "TEXT", "styl", "xSTY" and "QXST" bytes (each present or not, the style
// scrap's count and starts sometimes made plausible) are put on the
// clipboard and pasted, with and without styles and an override style,
// into an editor with a random selection, and dropped at random points as
// copies and as moves of the selection. After every step the editor's
// invariants hold.
#include <cstring>
#include <vector>

#include "editor_invariants.h"
#include "fuzz_port.h"
#include "fuzz_target.h"
#include "text/handle_array.h"
#include "toolbox/memory.h"
#include "toolbox/port_coords.h"
#include "toolbox/scrap.h"
#include "toolbox/text_editor.h"
#include "win/messages.h"

const long kFuzzReplayRuns = 800;

namespace {

constexpr const char* kTarget = "paste_fuzz";

uint8_t TextByte(uint8_t b) {
    static const uint8_t kAlphabet[] = {'a', 'b', ' ', 13, 'w', 0xD2, '.', 9};
    return b < 0xC0 ? kAlphabet[b % sizeof kAlphabet] : b;
}

// Up to 255 bytes of the input, or 300 times as many text bytes (past the
// editor's limit at the top).
std::vector<uint8_t> Bytes(FuzzReader& in, bool text) {
    const uint8_t n = in.Byte();
    std::vector<uint8_t> out(text && (n & 0x80) ? size_t(n) * 300 : n);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = text ? TextByte(in.Byte() ^ uint8_t(i)) : in.Byte();
    return out;
}

// A "styl" scrap: random bytes, or a count and 20-byte elements whose
// starts rise in random steps (the rest of each element random).
std::vector<uint8_t> StyleScrap(FuzzReader& in) {
    if (in.Byte() & 1) return Bytes(in, false);
    const int16_t count = int16_t(in.Byte() % 6);
    std::vector<uint8_t> out(2 + size_t(count) * 20);
    std::memcpy(out.data(), &count, 2);
    int32_t start = 0;
    for (int16_t j = 0; j < count; ++j) {
        uint8_t* element = out.data() + 2 + j * 20;
        for (int k = 4; k < 20; ++k) element[k] = in.Byte();
        std::memcpy(element, &start, 4);
        start += in.Byte() % 9;
    }
    return out;
}

void PutOnClipboard(FuzzReader& in) {
    ML_ZeroScrap(nullptr);
    const uint8_t present = in.Byte();
    if (present & 1) {
        const std::vector<uint8_t> text = Bytes(in, true);
        ML_PutScrap(nullptr, int32_t(text.size()), ScrapType("TEXT"), text.data());
    }
    if (present & 2) {
        const std::vector<uint8_t> styl = StyleScrap(in);
        ML_PutScrap(nullptr, int32_t(styl.size()), ScrapType("styl"), styl.data());
    }
    if (present & 4) {
        const int16_t mark = (present & 0x10) ? 256 : int16_t(in.Word());
        ML_PutScrap(nullptr, 2, ScrapType("xSTY"), &mark);
    }
    if (present & 8) {
        const std::vector<uint8_t> mode =
            (present & 0x20) ? std::vector<uint8_t>{in.Byte(), 0} : Bytes(in, false);
        ML_PutScrap(nullptr, int32_t(mode.size()), ScrapType("QXST"), mode.data());
    }
}

// The clipboard's type into a new handle (null when it is not there).
Handle Taken(OSType type) {
    int32_t offset = 0;
    if (ML_GetScrap(nullptr, nullptr, type, &offset) < 0) return nullptr;
    Handle h = text::NewHandleOf(0);
    offset = 0;
    if (h && ML_GetScrap(nullptr, h, type, &offset) < 0) {
        MemDisposeHandle(h);
        return nullptr;
    }
    return h;
}

void DropClipboard(FuzzReader& in, QTEHandle e) {
    Handle text = Taken(ScrapType("TEXT"));
    Handle styl = (in.Byte() & 1) ? Taken(ScrapType("styl")) : nullptr;
    const Point at = MakePoint(int16_t(in.Byte() * 2 - 20), int16_t(in.Byte() * 2 - 20));
    QTEDragEnter(at, e);
    if (in.Byte() & 1) QTEDragWithin(MakePoint(int16_t(in.Byte()), int16_t(in.Byte())), e);
    const uint8_t how = in.Byte();
    if (how & 1) QTEDragLeave(e);
    const int32_t length = text ? int32_t(text::HandleBytes(text)) : 0;
    QTEDrop(text ? *text : "", length, styl, int16_t(how >> 1 & 1), Boolean(how >> 2 & 1), e);
    for (Handle h : {text, styl})
        if (h) MemDisposeHandle(h);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)StartTextFuzzing(320, 240);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    const Rect r{10, 10, int16_t(60 + in.Byte()), 200};
    QTEHandle e = QTENew(&r, &r, nullptr);
    FuzzCheck(e != nullptr, kTarget, "new editor");
    const std::vector<uint8_t> start = Bytes(in, true);
    QTEInsert(start.data(), int32_t(start.size()), nullptr, 1, e);
    for (int step = 0; step < 12 && !in.Done(); ++step) {
        const int32_t n = QTEGetTextLen(e);
        const int32_t a = n ? in.Word() % (n + 1) : 0, b = n ? in.Word() % (n + 1) : 0;
        QTESetSelect(a, b, e);
        const uint8_t op = in.Byte();
        if (op & 0x40) PutOnClipboard(in);
        if (op & 0x80) QTECopy(e);
        switch (op % 3) {
            case 0: {
                const TextStyle style{int16_t(in.Byte() % 4),
                                      uint16_t(in.Word()),
                                      int16_t(in.Byte() % 40 - 8),
                                      {in.Word(), in.Word(), in.Word()}};
                QTEStylPaste((op & 8) ? &style : nullptr, Boolean(op >> 4 & 1), e);
                break;
            }
            case 1:
                DropClipboard(in, e);
                break;
            default:
                QTECut(e);
                break;
        }
        CheckEditor(e, kTarget);
        MSG m;  // the clipboard's notices
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    QTEDispose(e);
    return 0;
}

std::vector<FuzzInput> FuzzSeeds() {
    return {
        // "ab ab" selected 1..3; a clipboard of every type pasted with styles.
        {100, 5, 1, 2, 3, 4, 5, 1, 0, 3, 0, 0x48, 0x3F, 4, 'x', 'y', 'z', 'w', 0, 2,   0, 0,
         0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 12,  0,   0,   0,   0, 0,   0, 0,
         0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0,    0,    0, 0,   0,   0,   0,   0, 0x18},
        // A selection moved by a drop after itself.
        {80, 8, 1, 2, 3, 4, 5, 6, 7, 8, 2, 0, 5, 0, 0x81, 1, 60, 12, 1, 20, 12, 4},
        // A drop as a copy, then a cut.
        {80, 6, 9, 9, 9, 9, 9, 9, 0, 0, 6, 0, 1, 0, 30, 10, 0, 0, 0, 0, 0, 0, 2},
    };
}
