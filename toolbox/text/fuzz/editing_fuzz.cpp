// Fuzz target: an editor driven by random operations — keys of every code
// with every modifier, insertions with random "styl" bytes, deletions,
// replacements of the whole text, text and paragraph styles by random
// modes, growths of memory refused at random, a bottom limit that refuses
// at random heights. After every step the style and paragraph runs cover
// the text soundly, the lines equal a full layout of the text, the
// selection lies within the text and the text within its 64000 bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "editor_invariants.h"
#include "fuzz_port.h"
#include "fuzz_target.h"
#include "text/editor_record.h"
#include "text/handle_array.h"
#include "text/para_style.h"
#include "toolbox/memory.h"
#include "toolbox/text_editor.h"

// Reads the input as a small program for one editor. The first bytes choose its rectangle, an
// optional bottom limit and smart quotes; then each step takes an operation byte and its operands,
// and CheckEditor examines the result before the next step. Two values outlive the code that sets
// them: gLimit, which the Limit callback reads, and the refusal count, which one step sets for the
// following one.
const long kFuzzReplayRuns = 2000;

namespace {

using namespace text;

using Reader = FuzzReader;

// Bytes below 0xC0 are folded onto twelve characters, so blanks, tabs, returns and quotes come up
// often; 5 gives a return, and so does 17. Higher bytes pass unchanged.
uint8_t TextByte(uint8_t b) {
    static const uint8_t kAlphabet[] = {'a', 'b', ' ', ' ', 9, 13, '"', '\'', 0xD2, 'i', '.', 0xCA};
    return b < 0xC0 ? kAlphabet[b % sizeof kAlphabet] : b;
}

void Check(bool condition, const char* what) {
    FuzzCheck(condition, "editing_fuzz", what);
}

// Set before the callback is installed and constant for the rest of the input.
int16_t gLimit = 0;
Boolean Limit(int16_t* bottom, uint8_t* permission) {
    *permission = *bottom <= gLimit ? 1 : 0;
    // A refusal hands back the limit as the bottom that would be allowed. With a limit of 100, a
    // bottom of 120 is refused and becomes 100.
    if (!*permission) *bottom = gLimit;
    return 1;
}

// A handle of random bytes (a scrap as untrusted as a clipboard's), or
// none.
Handle RandomBytes(Reader& in) {
    const uint8_t kind = in.Byte();
    // A third of the kinds give no handle, a third a size that fits 0 to 3 records of 20 bytes
    // after a 2-byte count, and a third raw bytes of any length up to 255.
    if (kind % 3 == 0) return nullptr;
    const int32_t n = kind % 3 == 1 ? 2 + 20 * (in.Byte() % 4) : in.Byte();
    Handle h = NewHandleOf(n);
    if (!h) return nullptr;
    for (int32_t i = 0; i < n; ++i) (*h)[i] = char(in.Byte());
    // Gives the random bytes a count that matches their size, so that the records get read rather
    // than the whole handle rejected for its count. For 42 bytes the count is 2. The starts begin
    // at 0 but need not ascend: the second may be 7 and the third 0.
    if (kind % 3 == 1 && n >= 2) {
        const int16_t count = int16_t((n - 2) / 20);
        std::memcpy(*h, &count, 2);
        for (int32_t j = 0; j < count; ++j) {
            int32_t start = j * (in.Byte() % 8);
            std::memcpy(*h + 2 + j * 20, &start, 4);
        }
    }
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)StartTextFuzzing(320, 240);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    const Rect r{10, 10, int16_t(60 + in.Byte()), 200};
    QTEHandle e = QTENew(&r, &r, nullptr);
    Check(e != nullptr, "new editor");
    const uint8_t set = in.Byte();
    if (set & 1) {
        QTESetExpandOpt(2, e);
        gLimit = int16_t(20 + in.Byte());
        QTESetBotLmtProc(Limit, e);
    }
    if (set & 2) QTESmartQuotes(1, e);
    [[maybe_unused]] int32_t refused = 0;  // the growth the next operation refuses, 0 none
    // Stops after 40 steps or when the input runs out, which bounds the cost of a long input.
    for (int step = 0; step < 40 && !in.Done(); ++step) {
        const int32_t n = QTEGetTextLen(e);
        const uint8_t op = in.Byte();
#if defined(QX_TEST_CONTROLS)
        // Arms the refusal chosen by the step before; clearing the variable right after limits it
        // to this one operation.
        MemFailGrowthForTest(refused);
#endif
        refused = 0;
        // Two of the nine cases are keys, so they come up twice as often as any other operation.
        switch (op % 9) {
            case 0:
            case 1: {
                const uint16_t modifiers = uint16_t((in.Byte() & 0x0B) << 8);
                // With takeMore 0 the message queue is not read, so the outcome does not hang on
                // waiting window messages.
                QTEKey(int16_t(in.Byte()), modifiers, 0, e);
                break;
            }
            case 2: {
                std::vector<uint8_t> bytes(in.Byte() % 40);
                for (uint8_t& b : bytes) b = TextByte(in.Byte());
                Handle scrap = RandomBytes(in);
                QTEInsert(bytes.data(), int32_t(bytes.size()), scrap, int16_t(in.Byte() % 8 == 0),
                          e);
                // The handle still belongs to this function after the insertion, so it is released
                // here.
                if (scrap) MemDisposeHandle(scrap);
                break;
            }
            case 3:
                QTEDelete(int16_t(in.Byte() % 8 == 0), e);
                break;
            case 4: {
                // With the top bit of op set the length reaches 255 * 300 = 76500, beyond the
                // 64000 bytes an editor holds; otherwise it stays at 255 or less.
                std::vector<uint8_t> bytes(in.Byte() * (op & 0x80 ? 300 : 1));
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = TextByte(in.Byte() ^ uint8_t(i));
                Handle styles = RandomBytes(in);
                Handle paras = RandomBytes(in);
                QTEReplace(bytes.data(), int32_t(bytes.size()), styles, paras, e);
                for (Handle h : {styles, paras})
                    if (h) MemDisposeHandle(h);
                break;
            }
            case 5: {
                // Sizes run from -8 to 31, so zero and negative ones are stored too.
                TextStyle style{int16_t(in.Byte() % 4),
                                uint16_t(in.Byte() & 0x3F),
                                int16_t(in.Byte() % 40 - 8),
                                {in.Word(), in.Word(), in.Word()}};
                QTESetStyle(int16_t(in.Byte() & 0x3F), &style, e);
                break;
            }
            case 6: {
                ParaStyle p = DefaultParaStyle();
                p.leftMargin = (in.Byte() % 60) << 16;
                p.indent = (in.Byte() % 40 - 10) << 16;
                p.rightMargin = (in.Byte() % 60) << 16;
                // Gives a half, one or one and a half in 16.16 fixed point.
                p.lineSpacing = (1 + in.Byte() % 3) << 15;
                p.spaceBefore = (in.Byte() % 10) << 16;
                p.justification = int16_t(in.Byte() % 4 - 1);
                uint8_t record[kParaStyleSize];
                WriteParaStyle(p, record);
                QTESetParaStyle(int16_t(in.Word()), record, e);
                break;
            }
            case 7: {
                // The modulus is n + 1 so that the end of the text can be chosen. The two ends
                // come in either order.
                const int32_t a = n ? in.Word() % (n + 1) : 0, b = n ? in.Word() % (n + 1) : 0;
                QTESetSelect(a, b, e);
                break;
            }
            default:
                refused = 1 + in.Byte() % 12;
                break;
        }
#if defined(QX_TEST_CONTROLS)
        // Lifted before the check and the final disposal, so that only the operation itself meets
        // refused memory.
        MemFailGrowthForTest(0);
#endif
        CheckEditor(e, "editing_fuzz");
    }
    QTEDispose(e);
    return 0;
}

// Seeds are decoded by position, so reading one byte more or less anywhere above shifts the
// meaning of all that follows. In the third, the set byte 2 asks for no limit byte, so 132 is the
// first operation: 132 % 9 = 6, a paragraph style.
std::vector<FuzzInput> FuzzSeeds() {
    return {
        {100, 3, 0, 0, 'a', 1, 0, '"', 2, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0,
         0,   0, 0, 0, 0,   0, 0, 0,   7, 2,  0, 5, 0, 0, 0, 0, 0, 1, 8, 0,  8, 3, 3, 0},
        {30, 1,  200, 2,  20, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
         13, 13, 13,  13, 13, 0,  0,  0,  0,  8,  3,  0,  13, 1,  0,  13, 0,  8,  1},
        {180, 2, 132, 50, 0, 0, 6, 10, 20,   5, 9, 4,  2, 1,  0x7F, 0,  8, 5, 5, 1, 2,    30,
         0,   0, 0,   0,  0, 0, 0, 2,  0x1B, 0, 1, 27, 6, 30, 30,   30, 0, 1, 1, 1, 0x10, 0},
    };
}
