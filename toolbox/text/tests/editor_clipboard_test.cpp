// The editor and the clipboard: copy, cut and paste with the style runs,
// the "QXST" override, untrusted clipboard bytes, and QTECopyData.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "plat/ui.h"
#include "text/editor_record.h"
#include "text/handle_array.h"
#include "text/style_scrap.h"
#include "text/tests/editor_fixture.h"
#include "toolbox/scrap.h"
#include "win/messages.h"

namespace qxtest {
namespace {

using text::Of;

// Starts count from the beginning of the range that was read, not from the beginning of the text.
// That is why runs read at 3 in one editor can equal runs read at 1 in another.
struct StyledRun {
    int32_t start;
    RunStyle style;
    friend bool operator==(const StyledRun&, const StyledRun&) = default;
};
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kBold = 0x0100, kItalic = 0x0200;

// Each test begins with an empty clipboard and no recorded codes. The clipboard is shared and
// outlives a test, so entries left by one would otherwise be read by the next.
class EditorClipboard : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_EQ(ML_ZeroScrap(nullptr), noErr);
        Codes().clear();
    }
    void TearDown() override {
        MSG m;
        // A null window takes the thread's messages for whichever window they were posted to, so
        // those still waiting do not reach a later test.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        EditorTest::TearDown();
    }
    // "plain bold italic" with the middle word bold and the last italic.
    // An editor of the text whose errors are recorded, the range selected.
    QTEHandle Reporting(const std::string& s, int32_t from, int32_t to) {
        QTEHandle e = New(400);
        Set(e, s, 400);
        QTESetErrorProc(RecordCode, e);
        QTESetSelect(from, to, e);
        // Cleared last, so that a test sees only the codes its own calls report and none from
        // setting the text or the selection.
        Codes().clear();
        return e;
    }
    // The offsets are fixed: 6 to 10 and 11 to 17 give four runs, starting at 0, 6, 10 and 11.
    // Another text must have at least 17 characters. The selection is left on the last word, so
    // callers select again.
    QTEHandle Styled(const std::string& s = "plain bold italic") {
        QTEHandle e = Reporting(s, 0, 0);
        Restyle(e, 6, 10, kBold);
        Restyle(e, 11, 17, kItalic);
        Codes().clear();
        return e;
    }
    // Goes through the selection, which stays on the range afterwards. Everything but the face
    // comes from the fixture's style.
    void Restyle(QTEHandle e, int32_t from, int32_t to, uint16_t face) {
        QTESetSelect(from, to, e);
        TextStyle s = style_;
        s.face = face;
        QTESetStyle(2, &s, e);
    }
    Handle Owned(int64_t size = 0) {
        Handle h = text::NewHandleOf(size);
        handles_.push_back(h);
        return h;
    }
    // The runs of [from, to) as QTECopyData gives them.
    std::vector<StyledRun> Runs(QTEHandle e, int32_t from, int32_t to) {
        Handle h = Owned();
        // Only the style handle is passed, so neither the clipboard nor the selection is needed to
        // read the runs.
        EXPECT_TRUE(QTECopyData(e, from, to, nullptr, h, nullptr));
        std::vector<StyledRun> out;
        for (const auto& r : text::ReadStyleScrap(h, to - from).runs)
            out.push_back({r.start, r.style});
        return out;
    }
    // An entry that is absent and one of no bytes both come back empty. The first call passes no
    // handle and only learns the size; the second fetches the bytes and must report the same size.
    static Bytes Clip(OSType type) {
        int32_t offset = 0;
        const int32_t n = ML_GetScrap(nullptr, nullptr, type, &offset);
        if (n < 0) return {};
        Handle h = text::NewHandleOf(0);
        EXPECT_EQ(ML_GetScrap(nullptr, h, type, &offset), n);
        // Copied out before the handle is disposed of, since the result must outlive it.
        Bytes out(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + n);
        MemDisposeHandle(h);
        return out;
    }
    // Adds an entry beside those already there. A failed assertion here leaves only this helper;
    // the calling test runs on, already marked as failed.
    static void Put(OSType type, const void* data, int32_t n) {
        ASSERT_EQ(ML_PutScrap(nullptr, n, type, data), noErr);
    }
    static std::pair<int32_t, int32_t> Sel(QTEHandle e) { return {Of(e).selStart, Of(e).selEnd}; }
};

TEST_F(EditorClipboard, CopyPutsTheTextItsRunsAndTheExtendedMarkAndPasteTakesThemBack) {
    QTEHandle from = Styled();
    QTESetSelect(3, 14, from);  // "in|bold|ita"
    // A Boolean result is one byte, so the mask limits the check to that byte.
    ASSERT_TRUE(QTECopy(from) & 0xFF);
    const std::string all = Text(from);
    EXPECT_EQ(Clip(ScrapType("TEXT")), Bytes(all.begin() + 3, all.begin() + 14));
    const int16_t mark = 256;
    Bytes expectedMark(2);
    // The mark is compared in the machine's own byte order, not in a fixed one.
    std::memcpy(expectedMark.data(), &mark, 2);
    EXPECT_EQ(Clip(ScrapType("xSTY")), expectedMark);
    const Bytes styl = Clip(ScrapType("styl"));
    ASSERT_EQ(styl.size(), size_t(text::StyleScrapBytes(4)));
    const std::vector<StyledRun> copied = Runs(from, 3, 14);
    ASSERT_EQ(copied.size(), 4u);  // plain, bold, plain, italic
    EXPECT_EQ(copied[1].style.face, kBold);

    // Pasted over a selection of another editor: the same text and runs.
    QTEHandle to = New(400);
    Set(to, "[xx]", 400);
    QTESetSelect(1, 3, to);
    EXPECT_TRUE(QTEStylPaste(nullptr, 1, to) & 0xFF);
    EXPECT_EQ(Text(to), "[" + Text(from).substr(3, 11) + "]");
    EXPECT_EQ(Runs(to, 1, 12), copied);
    // The 11 pasted characters replace the two at 1, so the caret ends at 1 + 11 = 12.
    EXPECT_EQ(Sel(to), std::make_pair(12, 12));
    // Without use styles: the text as typed at the selection.
    QTESetSelect(0, 1, to);
    EXPECT_TRUE(QTEStylPaste(nullptr, 0, to) & 0xFF);
    // The "styl" entry is still on the clipboard here, so a single run shows that it was passed
    // over and not that it was missing.
    EXPECT_EQ(Runs(to, 0, 11).size(), 1u);
}

TEST_F(EditorClipboard, CutDeletesOnlyAfterAFullCopy) {
    QTEHandle e = Styled();
    QTESetSelect(5, 10, e);
    EXPECT_TRUE(QTECut(e) & 0xFF);
    EXPECT_EQ(Text(e), "plain italic");
    EXPECT_EQ(Clip(ScrapType("TEXT")), Bytes({' ', 'b', 'o', 'l', 'd'}));
    // A caret: the clipboard is emptied, nothing deleted.
    QTESetSelect(2, 2, e);
    // Cutting at a caret counts as success, although it removes the " bold" that the cut before
    // had put there.
    EXPECT_TRUE(QTECut(e) & 0xFF);
    EXPECT_EQ(Text(e), "plain italic");
    EXPECT_TRUE(Clip(ScrapType("TEXT")).empty());

    // More runs than a "styl" count holds: nothing can be put whole, so
    // nothing is deleted.
    QTEHandle many = New(400);
    Set(many, std::string(34000, 'x'), 400);
    text::Editor& m = Of(many);
    // Only even offsets turn bold, so no two neighbours share a style and none can merge: 34000
    // characters make 34000 runs.
    for (int32_t i = 0; i < 34000; i += 2) {
        RunStyle bold = *m.styles.StyleAt(i);
        bold.face = kBold;
        ASSERT_TRUE(m.styles.ApplyStyle(i, i + 1, bold, 2));
    }
    // Makes sure the case is really reached; with fewer runs the refusals below would prove
    // nothing.
    ASSERT_GT(m.styles.RunCount(), text::kMaxScrapElements);
    QTESetSelect(0, 34000, many);
    EXPECT_FALSE(QTECopy(many) & 0xFF);
    EXPECT_FALSE(QTECut(many) & 0xFF);
    EXPECT_EQ(QTEGetTextLen(many), 34000);
}

TEST_F(EditorClipboard, PasteTakesTheClipboardsBytesAsUntrusted) {
    RunStyle bold = ToRunStyle(style_);
    bold.face = uint16_t(kBold | 0x04);  // with an extended flag
    Handle scrap = Owned();
    ASSERT_TRUE(text::MakePendingScrap(scrap, bold));
    const Bytes styl(reinterpret_cast<uint8_t*>(*scrap),
                     reinterpret_cast<uint8_t*>(*scrap) + text::StyleScrapBytes(1));
    Bytes damaged = styl;
    // The element count starts at byte 0 with its low byte first, so this one byte turns 1 into 5
    // while the size stays that of one element.
    damaged[0] = 5;  // five elements in a handle of one
    const int16_t xsty = 256;
    // Differs from the clipboard's style in both face and size, so the result shows which of the
    // two an override took.
    TextStyle italic = style_;
    italic.face = kItalic;
    italic.size = 20;

    constexpr uint16_t kFlagged = kBold | 4;
    // Without "TEXT" nothing is pasted; with it "XY" replaces "cd".
    struct Case {
        const char* name;
        bool text, xsty;
        int16_t qxst;  // -1: none
        const Bytes* styl;
        uint16_t wantFace;
        int16_t wantSize;
        int32_t wantCode;  // -1: none reported
    } const cases[] = {
        {"empty clipboard keeps the selection", false, false, -1, nullptr, 0, 12, -1},
        {"with the extended mark", true, true, -1, &styl, kFlagged, 12, 0},
        {"without it the flags go", true, false, -1, &styl, kBold, 12, 0},
        {"override 13: the face replaced", true, true, 13, &styl, kItalic, 12, 0},
        {"override 9: face and size", true, true, 9, &styl, kItalic, 20, 0},
        {"a QXST of 40 overrides nothing", true, true, 40, &styl, kFlagged, 12, 0},
        {"a damaged styl: unstyled, 6", true, true, -1, &damaged, 0, 12, 6},
    };
    for (const auto& c : cases) {
        // Emptied for each case, or an entry of the case before would still be found by this one.
        ASSERT_EQ(ML_ZeroScrap(nullptr), noErr);
        if (c.text) {
            ASSERT_EQ(ML_PutScrapTEXT(nullptr, 2, "XY"), noErr);
        }
        if (c.styl) Put(ScrapType("styl"), c.styl->data(), int32_t(c.styl->size()));
        if (c.xsty) Put(ScrapType("xSTY"), &xsty, 2);
        if (c.qxst >= 0) Put(ScrapType("QXST"), &c.qxst, 2);
        QTEHandle e = Reporting("abcdef", 2, 4);
        // Success depends on "TEXT" alone: the damaged "styl" still pastes its text and returns
        // true, and only the reported code tells of it.
        EXPECT_EQ((QTEStylPaste(&italic, 1, e) & 0xFF) != 0, c.text) << c.name;
        EXPECT_EQ(Text(e), c.text ? "abXYef" : "abcdef") << c.name;
        // A paste that goes through reports 0, which differs from reporting nothing, as with the
        // empty clipboard.
        EXPECT_EQ(Codes(),
                  c.wantCode < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.wantCode})
            << c.name;
        if (!c.text) {
            EXPECT_EQ(Sel(e), std::make_pair(2, 4)) << c.name;
        }
        // Offset 2 holds the pasted "X", or the untouched "c" when nothing was pasted, so one
        // range serves all the cases.
        const std::vector<StyledRun> runs = Runs(e, 2, 3);
        ASSERT_EQ(runs.size(), 1u) << c.name;
        EXPECT_EQ(runs[0].style.face, c.wantFace) << c.name;
        EXPECT_EQ(runs[0].style.size, c.wantSize) << c.name;
    }

    // Text that would pass the limit is refused whole: nothing deleted.
    const std::string hundred(100, 'b');
    ASSERT_EQ(ML_ZeroScrap(nullptr), noErr);
    ASSERT_EQ(ML_PutScrapTEXT(nullptr, 100, hundred.data()), noErr);
    // Replacing 10 of the 63950 characters with 100 would leave 64040.
    QTEHandle full = Reporting(std::string(63950, 'a'), 0, 10);
    EXPECT_FALSE(QTEStylPaste(nullptr, 1, full) & 0xFF);
    EXPECT_EQ(QTEGetTextLen(full), 63950);
    EXPECT_EQ(Codes(), std::vector<int32_t>{5});
}

TEST_F(EditorClipboard, CopyDataFillsTheCallersHandlesForTheClampedRange) {
    QTEHandle e = Styled("plain bold italic\rsecond");
    const int32_t n = QTEGetTextLen(e);
    struct Case {
        const char* name;
        int32_t start, end;
        int32_t wantFrom, wantTo;
        // Both count scrap elements. The range from 11 to the end crosses the return and still
        // expects one paragraph element, so returns are not what is counted.
        size_t runs, paragraphs;
    } const cases[] = {
        {"middle", 3, 14, 3, 14, 4, 1},
        {"an end past the text", 11, 99999, 11, n, 2, 1},
        {"a start below 0", -5, 4, 0, 4, 1, 1},
    };
    for (const auto& c : cases) {
        // The handles start larger than any result here, so the size checks below also show that
        // they are cut down to fit.
        Handle t = Owned(5000), s = Owned(5000), p = Owned(5000);
        EXPECT_TRUE(QTECopyData(e, c.start, c.end, t, s, p) & 0xFF) << c.name;
        EXPECT_EQ(std::string(*t, size_t(text::HandleBytes(t))),
                  Text(e).substr(size_t(c.wantFrom), size_t(c.wantTo - c.wantFrom)))
            << c.name;
        EXPECT_EQ(text::StyleScrapCount(s), int32_t(c.runs)) << c.name;
        EXPECT_EQ(text::HandleBytes(s), text::StyleScrapBytes(int64_t(c.runs))) << c.name;
        std::vector<int32_t> offsets;
        ASSERT_TRUE(text::ParaScrapOffsets(p, offsets)) << c.name;
        EXPECT_EQ(offsets.size(), c.paragraphs) << c.name;
        // Exactly the header and the elements, whatever the handle held.
        Handle fresh = Owned();
        ASSERT_TRUE(QTECopyData(e, c.start, c.end, nullptr, nullptr, fresh) & 0xFF) << c.name;
        EXPECT_EQ(text::HandleBytes(p), text::HandleBytes(fresh)) << c.name;
    }
    // Nothing asked for, nothing done; no editor, false.
    EXPECT_TRUE(QTECopyData(e, 0, 4, nullptr, nullptr, nullptr) & 0xFF);
    // A null editor fails even though there is a handle to fill, unlike the call above, which has
    // an editor but no handles.
    EXPECT_FALSE(QTECopyData(nullptr, 0, 4, Owned(), nullptr, nullptr) & 0xFF);
}

// What another program takes off the clipboard after a copy, read by a
// Python reader with struct written from the layouts: the "styl" runs are
// the selection's, "xSTY" is 256, and a "QXST" put beside them reads back.
TEST_F(EditorClipboard, AnotherProgramReadsTheStyleEntriesAsTheSelectionsRuns) {
    QTEHandle e = Styled();
    // Splits the bold word in three. The selection from 3 to 15 then has runs starting at 0, 3, 4,
    // 6, 7 and 8, counted from its own start.
    Restyle(e, 7, 9, kBold | kItalic);
    QTESetSelect(3, 15, e);
    ASSERT_TRUE(QTECopy(e) & 0xFF);
    const int16_t mode = 9;
    Put(ScrapType("QXST"), &mode, sizeof mode);
    const std::string path = ::testing::TempDir() + "clipboard_entries.txt";
    std::ofstream out(path);
    const std::pair<OSType, const char*> types[] = {
        {ScrapType("styl"), "styl"}, {ScrapType("xSTY"), "xSTY"}, {ScrapType("QXST"), "QXST"}};
    for (const auto& [scrapType, type] : types) {
        Boolean prefixed = 0;
        const UINT format = ML_MapMacToWinType(scrapType, &prefixed);
        // Read as another program would read it, by the Windows format and not through the scrap
        // calls, so the raw bytes are what gets checked.
        const auto bytes = plat::OtherProgramReadsClipboardData(format);
        ASSERT_TRUE(bytes.has_value()) << type;
        out << "entry " << type << " " << int(prefixed & 0xFF) << " ";
        // Room for two digits and the closing zero.
        char hex[3];
        for (BYTE b : *bytes) {
            std::snprintf(hex, sizeof hex, "%02x", b);
            out << hex;
        }
        out << "\n";
    }
    const std::vector<StyledRun> runs = Runs(e, 3, 15);
    ASSERT_EQ(runs.size(), 6u);  // plain, bold, bold italic, bold, plain, italic
    for (const StyledRun& r : runs)
        out << "run " << r.start << " " << r.style.font << " " << r.style.face << " "
            << r.style.size << " " << r.style.red << " " << r.style.green << " " << r.style.blue
            << "\n";
    out << "mode " << mode << "\n";
    // Closed before the script starts, since lines still in the stream's buffer would be missing
    // from the file it reads.
    out.close();
    std::string output;
    const int status = RunScript(std::string(QX_CLIPBOARD_ENTRIES) + " " + path, output);
    EXPECT_EQ(status, 0) << output;
    // Searching backwards from position 0 can match only there, so the output must begin with
    // these words.
    EXPECT_EQ(output.rfind("ok 6 runs", 0), 0u) << output;
}

}  // namespace
}  // namespace qxtest
