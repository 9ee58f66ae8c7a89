// Editing an editor: typing with smart quotes and type-ahead, the delete
// keys, Clear, inserting and replacing, text and paragraph styles, and a
// change refused whole when memory runs out, the text grows too long or
// too tall.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "text/editor_edits.h"
#include "text/editor_keys.h"
#include "text/editor_typing.h"
#include "text/line_layout.h"
#include "text/tests/editor_fixture.h"
#include "toolbox/memory.h"
#include "win/messages.h"
#include "win/user.h"

namespace qxtest {
namespace {

using text::Of;

// Refuses any bottom past the limit, which it keeps.
int16_t& BottomLimit() {
    static int16_t limit = 0;
    return limit;
}
Boolean LimitedBottom(int16_t* bottom, uint8_t* permission) {
    if (*bottom <= BottomLimit()) {
        *permission = 1;
        return 1;
    }
    *bottom = BottomLimit();
    *permission = 0;
    return 1;
}

constexpr uint16_t kCommand = text::kCommandKey, kOption = text::kOptionKey;

class EditorEditing : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        Codes().clear();
    }
    void TearDown() override {
        MemFailGrowthForTest(0);
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        EditorTest::TearDown();
    }
    QTEHandle Editor(const std::string& s, int16_t width = 200) {
        QTEHandle e = New(width);
        Set(e, s, width);
        QTESetErrorProc(RecordCode, e);
        Codes().clear();
        return e;
    }
    void Type(QTEHandle e, const std::string& keys, uint16_t modifiers = 0) {
        for (char c : keys) QTEKey(int16_t(uint8_t(c)), modifiers, 0, e);
    }
    // The runs as (start, style): what a change must keep or give back.
    static std::vector<std::pair<int32_t, RunStyle>> Runs(QTEHandle e) {
        std::vector<std::pair<int32_t, RunStyle>> out;
        const text::StyleRunArray& runs = Of(e).styles;
        for (int32_t i = 0; i < runs.RunCount(); ++i)
            out.emplace_back(runs.RunAt(i).start, runs.GetStyle(runs.RunAt(i).entry));
        return out;
    }
    static std::vector<std::pair<int32_t, Fixed>> Paragraphs(QTEHandle e) {
        std::vector<std::pair<int32_t, Fixed>> out;
        const text::ParaRunArray& runs = Of(e).paras;
        for (int32_t i = 0; i < runs.RunCount(); ++i)
            out.emplace_back(runs.RunAt(i).start, runs.GetStyle(runs.RunAt(i).entry).leftMargin);
        return out;
    }
    // Lines as a fresh layout of the same text makes them.
    static void ExpectFreshLines(QTEHandle e) {
        const std::vector<text::LineRecord> now = Lines(e);
        text::Editor& ed = Of(e);
        ASSERT_TRUE(text::LayOutAll(ed));
        const std::vector<text::LineRecord> fresh = Lines(e);
        ASSERT_EQ(now.size(), fresh.size());
        for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i].start, fresh[i].start) << i;
    }
    TextStyle Bold() const {
        TextStyle b = style_;
        b.face = kFaceBold;
        return b;
    }
};

TEST_F(EditorEditing, SmartQuotesFollowThePreviousCharacter) {
    struct Case {
        const char* before;
        char typed;
        uint16_t modifiers;
        uint8_t expected;
    };
    const Case cases[] = {
        {"say ", '"', 0, 0xD2},      {"say", '"', 0, 0xD3}, {"\xD4", '"', 0, 0xD2},
        {"say", '"', kCommand, '"'}, {"", '"', 0, 0xD2},    {"(", '"', 0, 0xD2},
        {"\xCA", '\'', 0, 0xD4},     {"it", '\'', 0, 0xD5}, {"\xD2", '\'', 0, 0xD4},
        {"[", '\'', 0, 0xD4},        {"\t", '\'', 0, 0xD4}, {"x", 'a', 0, 'a'},
    };
    for (const Case& c : cases) {
        QTEHandle e = Editor(c.before);
        QTESmartQuotes(1, e);
        QTEKey(int16_t(uint8_t(c.typed)), c.modifiers, 0, e);
        const std::string s = Text(e);
        ASSERT_EQ(s.size(), std::string(c.before).size() + 1) << c.before;
        EXPECT_EQ(uint8_t(s.back()), c.expected) << "after \"" << c.before << "\"";
    }
    // Off, the quote is typed straight.
    QTEHandle e = Editor("say ");
    QTEKey('"', 0, 0, e);
    EXPECT_EQ(Text(e), "say \"");
    // The pure rule with the six characters.
    const uint8_t quotes[6] = {0x27, 0xD4, 0xD5, 0x22, 0xD2, 0xD3};
    EXPECT_EQ(text::SmartQuote('"', -1, quotes), 0xD2);
    EXPECT_EQ(text::SmartQuote('\'', '{', quotes), 0xD4);
    EXPECT_EQ(text::SmartQuote('\'', '<', quotes), 0xD4);
    EXPECT_EQ(text::SmartQuote('"', 'x', quotes), 0xD3);
}

TEST_F(EditorEditing, QuotesStayStraightInFontsWithoutOutlines) {
    int16_t screen = -1;
    for (int16_t f = 0; f < 200 && screen < 0; ++f) {
        int16_t type = -1;
        GetFontType(f, &type);
        if (type == kScreenFont || type == kPrinterFont) screen = f;
    }
    if (screen < 0) GTEST_SKIP() << "no font without outlines here";
    QTEHandle e = Editor("say ");
    QTESmartQuotes(1, e);
    TextStyle s = style_;
    s.font = screen;
    QTESetStyle(1, &s, e);  // the pending style at the caret
    QTEKey('"', 0, 0, e);
    EXPECT_EQ(Text(e), "say \"");
}

TEST_F(EditorEditing, TheEdgeCasesOfTyping) {
    // 100 bytes into 63,950 change nothing and report 5.
    {
        QTEHandle e = Editor(std::string(63950, 'x'));
        const std::string more(100, 'y');
        QTEInsert(more.data(), 100, nullptr, 0, e);
        EXPECT_EQ(QTEGetTextLen(e), 63950);
        EXPECT_EQ(Codes(), std::vector<int32_t>{5});
    }
    // A whole bold word that starts a run deleted, then typing: still bold.
    {
        QTEHandle e = Editor("plain bold rest");
        QTESetSelect(6, 10, e);
        const TextStyle bold = Bold();
        QTESetStyle(2, &bold, e);
        QTESetSelect(6, 10, e);
        QTEKey(8, 0, 0, e);
        EXPECT_EQ(Text(e), "plain  rest");
        Type(e, "new");
        EXPECT_EQ(Text(e), "plain new rest");
        ASSERT_GE(Runs(e).size(), 2u);
        EXPECT_EQ(Runs(e)[1].first, 6);
        EXPECT_EQ(Runs(e)[1].second.face, kFaceBold);
        EXPECT_EQ(Runs(e)[2].first, 9);
        EXPECT_EQ(Runs(e)[2].second.face, 0);
    }
    // Code 27 empties the editor and reports once.
    {
        QTEHandle e = Editor("gone\rwith it");
        QTEKey(27, 0, 0, e);
        EXPECT_EQ(QTEGetTextLen(e), 0);
        EXPECT_EQ(QTENumLines(e), 1);
        EXPECT_EQ(Codes(), std::vector<int32_t>{0});
    }
    // A style set at a caret goes to the typed text only.
    {
        QTEHandle e = Editor("abc def");
        const auto before = Runs(e);
        QTESetSelect(3, 3, e);
        const TextStyle bold = Bold();
        QTESetStyle(2, &bold, e);
        EXPECT_EQ(Runs(e), before);  // nothing drawn, no run changed
        TextStyle got{};
        QTEGetStyle(3, &got, e);
        EXPECT_EQ(got.face, kFaceBold);
        Type(e, "XY");
        EXPECT_EQ(Text(e), "abcXY def");
        const auto after = Runs(e);
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(after[0].first, 0);
        EXPECT_EQ(after[0].second.face, 0);
        EXPECT_EQ(after[1].first, 3);
        EXPECT_EQ(after[1].second.face, kFaceBold);
        EXPECT_EQ(after[2].first, 5);
        EXPECT_EQ(after[2].second.face, 0);
    }
    // A damaged scrap into a new editor: 6, and the text still has a style.
    {
        QTEHandle e = New();
        QTESetErrorProc(RecordCode, e);
        Codes().clear();
        Handle damaged = text::NewHandleOf(2);
        handles_.push_back(damaged);
        const int16_t count = 40;  // elements the handle does not hold
        std::memcpy(*damaged, &count, 2);
        QTEInsert("ab", 2, damaged, 0, e);
        EXPECT_EQ(Codes(), std::vector<int32_t>{6});
        EXPECT_EQ(Runs(e).size(), 1u);
        EXPECT_TRUE(Of(e).styles.Sound());
    }
    // Tab and return are text; a return clears the upper-line caret.
    {
        QTEHandle e = Editor("ab");
        Of(e).options |= kQTECaretUpper;
        Type(e, "\t\r");
        EXPECT_EQ(Text(e), "ab\t\r");
        EXPECT_FALSE(Of(e).options & kQTECaretUpper);
        EXPECT_EQ(QTEGetSelStart(e), 4);
    }
}

TEST_F(EditorEditing, DeleteKeysByCharacterWordAndLine) {
    // Two wrapped lines: "alpha beta gamma " | "delta".
    const std::string s = "alpha beta gamma delta";
    struct Case {
        int32_t caret;
        bool upper;
        uint8_t key;
        uint16_t modifiers;
        std::string expected;
    };
    QTEHandle probe = Editor(s, int16_t(Width("alpha beta gamma ") + 4));
    ASSERT_EQ(QTENumLines(probe), 2);
    const int32_t second = QTELineOffset(1, probe);
    ASSERT_EQ(second, 17);
    const Case cases[] = {
        {8, false, 8, 0, "alpha bta gamma delta"},
        {8, false, 127, 0, "alpha bea gamma delta"},
        {0, false, 8, 0, s},
        {22, false, 127, 0, s},
        {10, false, 8, kOption, "alpha  gamma delta"},
        {6, false, 127, kOption, "alpha  gamma delta"},
        {10, false, 8, kCommand, " gamma delta"},
        {6, false, 127, kCommand, "alpha delta"},
        // At the second line's start: as on the upper line, or on its own.
        {second, true, 8, kCommand, "delta"},
        {second, false, 8, kCommand, s},
        {second, true, 127, kCommand, s},
        {second, false, 127, kCommand, "alpha beta gamma "},
        {second, false, 8, 0, "alpha beta gammadelta"},
    };
    for (const Case& c : cases) {
        QTEHandle e = Editor(s, int16_t(Width("alpha beta gamma ") + 4));
        QTESetSelect(c.caret, c.caret, e);
        if (c.upper) Of(e).options |= kQTECaretUpper;
        QTEKey(c.key, c.modifiers, 0, e);
        EXPECT_EQ(Text(e), c.expected)
            << c.caret << " key " << int(c.key) << " mod " << c.modifiers << " upper " << c.upper;
    }
    // A range deletes itself whatever the modifiers.
    QTEHandle e = Editor(s);
    QTESetSelect(6, 11, e);
    QTEKey(127, kCommand, 0, e);
    EXPECT_EQ(Text(e), "alpha gamma delta");
    EXPECT_EQ(QTEGetSelStart(e), 6);
}

TEST_F(EditorEditing, TypeAheadTakesWaitingCharactersForTheFocusWindow) {
    QTEHandle e = Editor("");
    HWND window = current_->window;
    ASSERT_NE(window, nullptr);
    SetFocus(window);
    ASSERT_EQ(GetFocus(), window);
    // 20 waiting: one insertion of 15 with the typed one, six left.
    for (int i = 0; i < 20; ++i) PostMessageA(window, WM_CHAR, WPARAM('a' + i), 0);
    QTEKey('A', 0, 1, e);
    EXPECT_EQ(Text(e), "Aabcdefghijklmn");
    EXPECT_EQ(Codes().size(), 1u);
    int left = 0;
    MSG m;
    while (PeekMessageA(&m, window, WM_CHAR, WM_CHAR, PM_REMOVE)) ++left;
    EXPECT_EQ(left, 6);
    // A Home key stops the gathering and stays; a key-up before it goes.
    PostMessageA(window, WM_CHAR, 'x', 0);
    PostMessageA(window, WM_KEYUP, 'X', 0);
    PostMessageA(window, WM_KEYDOWN, VK_HOME, 0);
    PostMessageA(window, WM_CHAR, 'y', 0);
    QTEKey('B', 0, 1, e);
    EXPECT_EQ(Text(e), "AabcdefghijklmnBx");
    ASSERT_TRUE(PeekMessageA(&m, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(m.wParam, WPARAM(VK_HOME));
    ASSERT_TRUE(PeekMessageA(&m, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, WPARAM('y'));
    // A control character stops; gathered quotes follow the typed one.
    QTESmartQuotes(1, e);
    QTESetSelect(0, 100, e);
    PostMessageA(window, WM_CHAR, '"', 0);
    PostMessageA(window, WM_CHAR, 8, 0);
    QTEKey(' ', 0, 1, e);
    EXPECT_EQ(Text(e), " \xD2");
    ASSERT_TRUE(PeekMessageA(&m, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, WPARAM(8));
    // A character for another window stays in the queue.
    HWND other = Window(500, 10, 50, 50);
    SetFocus(window);
    PostMessageA(other, WM_CHAR, 'z', 0);
    QTEKey('C', 0, 1, e);
    EXPECT_EQ(Text(e),
              " \xD2"
              "C");
    ASSERT_TRUE(PeekMessageA(&m, other, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, WPARAM('z'));
}

TEST_F(EditorEditing, ReplaceSetsTheWholeTextAndReportsItsLimits) {
    QTEHandle e = Editor("old");
    const std::string big(70000, 'q');
    QTEReplace(big.data(), int32_t(big.size()), nullptr, nullptr, e);
    EXPECT_EQ(QTEGetTextLen(e), 64000);
    EXPECT_EQ(QTEGetSelStart(e), 64000);
    EXPECT_EQ(Codes(), std::vector<int32_t>{5});
    Codes().clear();
    QTEReplace("ab\rcd", 5, nullptr, nullptr, e);
    EXPECT_EQ(Text(e), "ab\rcd");
    EXPECT_EQ(QTENumLines(e), 2);
    EXPECT_EQ(Codes(), std::vector<int32_t>{0});
    ExpectFreshLines(e);
}

TEST_F(EditorEditing, ParagraphStylesGoToTheSelectedParagraphs) {
    QTEHandle e = Editor("one\rtwo\rthree");
    text::ParaStyle p = text::DefaultParaStyle();
    p.leftMargin = 10 << 16;
    uint8_t record[kParaStyleSize];
    text::WriteParaStyle(p, record);
    EXPECT_FALSE(QTEHasCustomMargin(e));
    QTESetSelect(5, 5, e);  // a caret in "two"
    QTESetParaStyle(0x10, record, e);
    EXPECT_EQ(Paragraphs(e),
              (std::vector<std::pair<int32_t, Fixed>>{{0, 0}, {4, 10 << 16}, {8, 0}}));
    EXPECT_TRUE(QTEHasCustomMargin(e));
    ExpectFreshLines(e);
    // A range ending just after a return leaves the next paragraph alone.
    QTESetSelect(0, 4, e);
    QTESetParaStyle(0x10, record, e);
    EXPECT_EQ(Paragraphs(e), (std::vector<std::pair<int32_t, Fixed>>{{0, 10 << 16}, {8, 0}}));
    // Continuity over the paragraphs of the selection.
    QTESetSelect(2, 10, e);
    int16_t mode = 0x11;
    uint8_t out[kParaStyleSize];
    EXPECT_FALSE(QTEContinuousParaStyle(&mode, out, e));
    EXPECT_EQ(mode, 0x01);
    EXPECT_EQ(text::ReadParaStyle(out).leftMargin, 10 << 16);
    // Justification of the empty text's paragraph.
    QTEHandle empty = Editor("");
    QTESetJust(1, empty);
    EXPECT_EQ(QTEGetJust(empty), 1);
    // Margins that leave no room are zeroed and sideways growth goes off.
    Of(e).expandOptions = 1;
    p.leftMargin = 500 << 16;
    text::WriteParaStyle(p, record);
    QTESetSelect(0, 0, e);
    QTESetParaStyle(0x10, record, e);
    EXPECT_EQ(Of(e).expandOptions, 0);
    EXPECT_EQ(Paragraphs(e).front().second, 0);
}

TEST_F(EditorEditing, ContinuousAndPendingStyles) {
    QTEHandle e = Editor("abcdef");
    QTESetSelect(2, 4, e);
    const TextStyle bold = Bold();
    QTESetStyle(2, &bold, e);
    QTESetSelect(0, 6, e);
    int16_t mode = 15;
    TextStyle got{};
    EXPECT_FALSE(QTEContinuousStyle(&mode, &got, e));
    EXPECT_EQ(mode, 13);
    QTESetSelect(2, 4, e);
    mode = 15;
    EXPECT_TRUE(QTEContinuousStyle(&mode, &got, e));
    EXPECT_EQ(got.face, kFaceBold);
    QTEGetStyle(0, &got, e);  // the run at the selection start
    EXPECT_EQ(got.face, kFaceBold);
}

// Every allocation of a change made to fail in turn: the change is either
// made whole or refused with 2, with text, runs and selection as before.
void AtEveryFailure(const std::function<void()>& setUp, const std::function<void()>& change,
                    const std::function<void(bool)>& check) {
    for (int32_t n = 1;; ++n) {
        setUp();
        Codes().clear();
        MemFailGrowthForTest(n);
        change();
        const int32_t growths = MemGrowthsForTest();
        MemFailGrowthForTest(0);
        check(growths < n);
        if (growths < n) break;
        ASSERT_LT(n, 200);
    }
}

TEST_F(EditorEditing, AFailedChangeLeavesEverythingAsItWas) {
    const std::string s = "plain bold and more plain text";
    const TextStyle bold = Bold();
    Handle scrap = nullptr;
    const std::string more(300, 'm');  // past the text's first 256 bytes of room
    // Typing over a styled selection.
    AtEveryFailure(
        [&] {
            QTEHandle e = Editor(s);
            QTESetSelect(6, 10, e);
            QTESetStyle(2, &bold, e);
            QTESetSelect(4, 8, e);
        },
        [&] { QTEKey('Z', 0, 0, editors_.back()); },
        [&](bool made) {
            QTEHandle e = editors_.back();
            if (made) {
                EXPECT_EQ(Text(e), "plaiZld and more plain text");
                return;
            }
            EXPECT_EQ(Codes(), std::vector<int32_t>{2});
            EXPECT_EQ(Text(e), s);
            EXPECT_EQ(QTEGetSelStart(e), 4);
            EXPECT_EQ(QTEGetSelEnd(e), 8);
            const auto runs = Runs(e);
            ASSERT_EQ(runs.size(), 3u);
            EXPECT_EQ(runs[1].first, 6);
            EXPECT_EQ(runs[1].second.face, kFaceBold);
            EXPECT_EQ(runs[2].first, 10);
            EXPECT_TRUE(Of(e).styles.Sound() && Of(e).paras.Sound());
            ExpectFreshLines(e);
        });
    // Inserting text with a style scrap at a caret.
    AtEveryFailure(
        [&] {
            QTEHandle e = Editor(s);
            QTESetSelect(5, 5, e);
            scrap = text::NewHandleOf(0);
            handles_.push_back(scrap);
            ASSERT_TRUE(text::MakePendingScrap(scrap, ToRunStyle(bold)));
        },
        [&] { QTEInsert(more.data(), int32_t(more.size()), scrap, 0, editors_.back()); },
        [&](bool made) {
            QTEHandle e = editors_.back();
            if (made) {
                EXPECT_EQ(Text(e), "plain" + more + " bold and more plain text");
                return;
            }
            EXPECT_EQ(Text(e), s);
            EXPECT_EQ(Runs(e).size(), 1u);
            EXPECT_EQ(QTEGetSelStart(e), 5);
            ExpectFreshLines(e);
        });
    // Setting the whole text keeps the old one.
    AtEveryFailure([&] { Editor("the old text"); },
                   [&] {
                       const std::string fresh(3000, 'n');
                       QTEReplace(fresh.data(), int32_t(fresh.size()), nullptr, nullptr,
                                  editors_.back());
                   },
                   [&](bool made) {
                       QTEHandle e = editors_.back();
                       if (made) {
                           EXPECT_EQ(QTEGetTextLen(e), 3000);
                           return;
                       }
                       EXPECT_EQ(Codes(), std::vector<int32_t>{2});
                       EXPECT_EQ(Text(e), "the old text");
                       EXPECT_EQ(Runs(e).size(), 1u);
                       ExpectFreshLines(e);
                   });
    // A style applied to a range.
    AtEveryFailure([&] { QTESetSelect(3, 12, Editor(s)); },
                   [&] { QTESetStyle(2, &bold, editors_.back()); },
                   [&](bool made) {
                       QTEHandle e = editors_.back();
                       EXPECT_EQ(Runs(e).size(), made ? 3u : 1u);
                       if (!made) {
                           EXPECT_EQ(Codes(), std::vector<int32_t>{2});
                       }
                   });
}

TEST_F(EditorEditing, TextTooTallForItsLimitIsUndone) {
    // The text's three lines fit; a fourth would not.
    QTEHandle e = New();
    const Rect r{0, 0, 200, 40};
    const std::string s = "one\rtwo\rthree end";
    QTESetRecord(&r, &r, 8000, s.data(), int32_t(s.size()), &style_, 0, 0, 0, 0, 0, 0, 0, nullptr,
                 nullptr, 0, 2, nullptr, 0, e);
    QTESetErrorProc(RecordCode, e);
    BottomLimit() = int16_t(QTEGetHeight(2, 0, e, 0) + 2);
    QTESetBotLmtProc(LimitedBottom, e);
    Codes().clear();
    QTESetSelect(3, 3, e);
    QTEKey(13, 0, 0, e);  // a fourth line: refused
    EXPECT_EQ(Codes(), std::vector<int32_t>{1});
    EXPECT_EQ(Text(e), s);  // the end is intact
    EXPECT_EQ(QTEGetSelStart(e), 3);
    EXPECT_EQ(QTENumLines(e), 3);
    EXPECT_FALSE(Of(e).expandOptions & 2);  // growing down is off
    ExpectFreshLines(e);
    // Setting the whole text keeps it whole and reports 1.
    QTESetExpandOpt(2, e);
    Codes().clear();
    const std::string tall = "a\rb\rc\rd\re\rf";
    QTEReplace(tall.data(), int32_t(tall.size()), nullptr, nullptr, e);
    EXPECT_EQ(Text(e), tall);
    EXPECT_EQ(Codes(), std::vector<int32_t>{1});
}

}  // namespace
}  // namespace qxtest
