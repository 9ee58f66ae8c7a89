// Our style runs against a model written apart from them (style_runs.py:
// one style per byte of text, runs read off it), over 10,000 random
// insertions with and without scraps (some damaged), deletions, styles
// applied by every mode and toggled, and continuity queries. The model
// replays the trace we write and compares the answer, the runs and the
// number of table entries after every step.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "text/run_array.h"
#include "text/style_runs.h"
#include "text/style_scrap.h"
#include "text_fixture.h"
#include "toolbox/memory.h"

namespace qxtest {
namespace {

// The commas keep a style one word in a trace whose fields are split by spaces. Green and blue are
// left out; the generator leaves both at 0.
std::string Fmt(const RunStyle& s) {
    std::ostringstream out;
    out << s.font << ',' << s.size << ',' << s.face << ',' << s.red;
    return out.str();
}

// Each run is written with its style looked up, not its entry number, so the model need not number
// table entries the same way. Only their count is compared.
std::string State(const text::StyleRunArray& a) {
    std::ostringstream out;
    out << " ;";
    for (int32_t i = 0; i < a.RunCount(); ++i)
        out << ' ' << a.RunAt(i).start << ':' << Fmt(a.GetStyle(a.RunAt(i).entry));
    out << " ; " << a.EntryCount();
    return out.str();
}

class Generator {
  public:
    explicit Generator(uint32_t seed) : random_(seed) {}
    // Gives 0 to n - 1, and n must be above zero because it divides. Taking the remainder
    // directly, not through a library distribution, makes a seed give the same numbers with every
    // standard library.
    int32_t Below(int32_t n) { return int32_t(random_() % uint32_t(n)); }
    RunStyle Style() {
        static const int16_t sizes[] = {9, 12, 12, 0, -2};
        static const uint16_t reds[] = {0, 0, 0xFFFF};
        // Braces evaluate their values from left to right, so the draws happen in a fixed order
        // and the sequence is repeatable. The short lists make equal styles common, which gives
        // neighbouring runs a chance to match.
        return {int16_t(1 + Below(2)), sizes[Below(5)], Face(), reds[Below(3)], 0, 0};
    }
    uint16_t Face() {
        static const uint16_t bits[] = {kFaceBold,      kFaceItalic,      kFaceUnderline,
                                        kFaceCondense,  kFaceExtend,      kSuperscript,
                                        kSubscript,     kAllCaps,         kAllLowerCase,
                                        kWordUnderline, kDoubleUnderline, kStrikeThrough};
        uint16_t face = 0;
        // Up to two bits are drawn, and drawing the same one twice leaves a single bit.
        for (int n = Below(3); n > 0; --n) face = uint16_t(face | bits[Below(12)]);
        if (Below(8) == 0) face = uint16_t(face | kTitleCase);
        return face;
    }
    int16_t Mode() {
        static const int16_t modes[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x22, 0x0F, 0x12, 0x2A};
        return modes[Below(10)];
    }

  private:
    std::mt19937 random_;
};

// No port is current: entries are not measured, which keeps the run quick.
using StyleRunsModel = TextTest;

TEST_F(StyleRunsModel, TenThousandStepsEqualTheModel) {
    Generator g(20261216);
    const std::string trace = ::testing::TempDir() + "style_runs_trace.txt";
    std::ofstream out(trace);
    text::StyleRunArray a;
    ASSERT_TRUE(a.Create());
    {
        // The starting state is a scrap built by hand: a two-byte count of one, then one element
        // starting at 0. The trace records it first, so the model begins from the same 100 bytes.
        const RunStyle first{1, 12, 0, 0, 0, 0};
        Handle h = text::NewHandleOf(text::StyleScrapBytes(1));
        const int16_t one = 1;
        std::memcpy(*h, &one, 2);
        text::WriteStyleElement(h, 0, 0, first, 0, 0);
        a.SetFromScrap(h, 100);
        MemDisposeHandle(h);
        out << "set 100 " << Fmt(first) << " = -" << State(a) << '\n';
    }
    for (int step = 0; step < 10000; ++step) {
        const int32_t length = a.TextLength();
        // Adding one allows a position at the very end and keeps the divisor above zero when the
        // text is empty. Equal draws give an empty range.
        int32_t from = g.Below(length + 1), to = g.Below(length + 1);
        if (from > to) std::swap(from, to);
        int kind = g.Below(5);
        // Both kinds of insertion turn into a deletion above 400 bytes. As one insertion adds at
        // most 12, the text stays within 412.
        if (length > 400 && kind <= 1) kind = 2;  // keep the model's text small
        std::ostringstream op, answer;
        switch (kind) {
            case 0: {
                const int32_t n = 1 + g.Below(8);
                a.InsertText(from, n);
                op << "I " << from << ' ' << n;
                answer << '-';
                break;
            }
            case 1: {
                // A scrap of up to four runs; one in ten loses its tail, one in
                // ten has falling starts, one in ten starts late.
                const int32_t n = 1 + g.Below(12);
                const int16_t count = int16_t(1 + g.Below(4));
                std::vector<std::pair<int32_t, RunStyle>> elements;
                int32_t start = 0;
                // Starts begin at 0 and rise by 1 to 5, so the fourth can reach 15, past the end
                // of an insertion of at most 12 bytes.
                for (int16_t i = 0; i < count; ++i) {
                    elements.emplace_back(start, g.Style());
                    start += 1 + g.Below(5);
                }
                const int damage = g.Below(10);
                if (damage == 0 && count > 1) std::swap(elements[0].first, elements[1].first);
                // The late start of 1 to 3 can also pass the second element's, as in 3 followed by
                // 1.
                if (damage == 1) elements[0].first = 1 + g.Below(3);
                int64_t bytes = text::StyleScrapBytes(count);
                // The handle gets shorter while the count written into it still claims every
                // element.
                if (damage == 2) bytes -= 1 + g.Below(20);
                Handle h = text::NewHandleOf(bytes, true);
                std::memcpy(*h, &count, 2);
                op << "S " << from << ' ' << n << ' ' << count << ' ' << bytes;
                for (int16_t i = 0; i < count; ++i) {
                    // Stops at the first element that would run past the shortened handle. The
                    // trace then lists just the elements written, beside the claimed count and the
                    // real size.
                    if (text::StyleScrapBytes(i + 1) > bytes) break;
                    text::WriteStyleElement(h, i, elements[size_t(i)].first,
                                            elements[size_t(i)].second, 0, 0);
                    op << ' ' << elements[size_t(i)].first << ':'
                       << Fmt(elements[size_t(i)].second);
                }
                const text::InsertOutcome o = a.InsertText(from, n, h);
                answer << (o.runsAdded ? 1 : 0) << ' ' << o.error;
                // The test still owns the scrap after the insertion and frees it on each step.
                MemDisposeHandle(h);
                break;
            }
            case 2: {
                const auto pending = a.DeleteText(from, to);
                op << "D " << from << ' ' << to;
                answer << (pending ? Fmt(*pending) : "none");
                break;
            }
            case 3: {
                RunStyle values = g.Style();
                const int16_t mode = g.Mode();
                // With this bit the size is an amount to add, so the drawn size gives way to one
                // from -4 to 4.
                if (mode & text::kModeAddSize) values.size = int16_t(g.Below(9) - 4);
                text::ApplyTextStyle(a, from, to, values, mode);
                op << "A " << from << ' ' << to << ' ' << mode << ' ' << Fmt(values);
                answer << '-';
                break;
            }
            default: {
                int16_t mode = g.Mode();
                op << "C " << from << ' ' << to << ' ' << mode;
                RunStyle style{};
                // The mode was written to the trace before this call and goes into the answer
                // after it, so a change made by the call is compared too. The style starts zeroed,
                // so fields left alone print as 0.
                const bool all = text::ContinuousStyle(a, from, to, nullptr, mode, style);
                answer << (all ? 1 : 0) << ' ' << mode << ' ' << Fmt(style);
                break;
            }
        }
        // A failure here ends the test before the step reaches the trace, so the message carries
        // the operation itself.
        ASSERT_TRUE(a.Sound()) << "step " << step << ": " << op.str();
        out << op.str() << " = " << answer.str() << State(a) << '\n';
    }
    // The stream would otherwise stay open until the test returns, and the script could read a
    // trace with its end still buffered.
    out.close();

    std::string output;
    EXPECT_EQ(RunScript(std::string(QX_STYLE_RUNS) + " '" + trace + "'", output), 0) << output;
    std::printf("%s", output.c_str());
}

TEST_F(StyleRunsModel, StoredScrapsReadAndWriteByteForByteInPython) {
    // 50 runs of measured styles copied out, in stored order.
    Current("Arial", 12);
    Generator g(50);
    text::StyleRunArray a;
    ASSERT_TRUE(a.Create());
    Handle first = text::NewHandleOf(0);
    ASSERT_TRUE(text::MakePendingScrap(first, {1, 12, 0, 0, 0, 0}));
    a.SetFromScrap(first, 1000);
    MemDisposeHandle(first);
    // Each pass restyles the next nine bytes. The first splits one run into three and each later
    // one adds a run, so 50 are reached at i = 48, bytes 432 to 441 of 1000. The limit of 100 ends
    // the loop should runs merge.
    for (int32_t i = 1; a.RunCount() < 50 && i < 100; ++i) {
        RunStyle s = g.Style();
        s.size = int16_t(9 + i % 5);
        // A green that grows with i keeps the styles distinct; the last one used, 48000, still
        // fits 16 bits.
        s.green = uint16_t(i * 1000);
        text::ApplyTextStyle(a, i * 9, i * 9 + 9, s, text::kModeAll);
    }
    ASSERT_EQ(a.RunCount(), 50);
    text::StyleScrapHolder holder(text::NewHandleOf(0));
    ASSERT_TRUE(a.CopyToScrap(0, a.TextLength(), holder));
    const std::string expected = ::testing::TempDir() + "styl_expected.txt";
    {
        // The expected values must be read before the swap below, which reorders the same block in
        // place. The inner scope closes the file before the script opens it.
        std::ofstream out(expected);
        for (int32_t i = 0; i < 50; ++i) {
            const text::StyleElement e = text::ReadStyleElement(holder.Block(), i);
            out << e.start << ' ' << e.height << ' ' << e.ascent << ' ' << e.style.font << ' '
                << e.style.face << ' ' << e.style.size << ' ' << e.style.red << ' ' << e.style.green
                << ' ' << e.style.blue << '\n';
        }
    }
    text::SwapStyleScrap(holder.Block(), 0);
    const std::string stored = ::testing::TempDir() + "styl_stored.bin";
    // Binary mode keeps a byte equal to a line feed from being expanded on platforms that
    // translate line ends.
    std::ofstream(stored, std::ios::binary)
        .write(*holder.Block(), std::streamsize(text::HandleBytes(holder.Block())));
    std::string output;
    EXPECT_EQ(
        RunScript(std::string(QX_STYLE_SCRAP) + " '" + stored + "' '" + expected + "'", output), 0)
        << output;
    std::printf("%s", output.c_str());
}

}  // namespace
}  // namespace qxtest
