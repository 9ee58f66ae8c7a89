// Drag and drop into an editor: the drag caret under the point, and drops
// that copy or move text, whole or not at all.
#include <gtest/gtest.h>

#include <cstring>

#include "text/editor_record.h"
#include "text/editor_selection.h"
#include "text/tests/editor_fixture.h"
#include "toolbox/port_coords.h"

namespace qxtest {
namespace {

using text::Of;

const std::string kText = "abc DEF ghi";

class EditorDrag : public EditorTest {
  protected:
    void TearDown() override {
        MemFailGrowthForTest(0);
        EditorTest::TearDown();
    }
    QTEHandle Make(const std::string& s = kText) {
        QTEHandle e = New(400);
        Set(e, s, 400);
        QTESetErrorProc(RecordCode, e);
        QTEActivate(e);
        Codes().clear();
        return e;
    }
    static Point At(QTEHandle e, int32_t offset) {
        const text::LongRect r = text::CaretRectOf(Of(e), offset, false);
        return MakePoint(int16_t(r.left), int16_t((r.top + r.bottom) / 2));
    }
};

TEST_F(EditorDrag, TheDragCaretFollowsThePointAndLeaves) {
    QTEHandle e = Make();
    QTESetSelect(2, 2, e);
    QTEDragEnter(At(e, 8), e);
    EXPECT_EQ(QTEDoGetDragPosition(e), 8);
    EXPECT_TRUE(e->options & kQTEDragCaretDrawn);
    // Over the caret's own offset: placed, not drawn.
    QTEDragWithin(At(e, 2), e);
    EXPECT_EQ(QTEDoGetDragPosition(e), 2);
    EXPECT_FALSE(e->options & kQTEDragCaretDrawn);
    QTEDragWithin(At(e, 5), e);
    EXPECT_TRUE(e->options & kQTEDragCaretDrawn);
    // Leaving with edit-draw off still removes it, and edit-draw stays off.
    QTESetEditDraw(0, e);
    QTEDragLeave(e);
    EXPECT_EQ(QTEDoGetDragPosition(e), -1);
    EXPECT_FALSE(e->options & (kQTEDragCaretDrawn | kQTEEditDraw));
    // No drop position: a drop does nothing.
    QTEDrop("xy", 2, nullptr, 1, 0, e);
    EXPECT_EQ(Text(e), kText);
    QTEDragLeave(nullptr);
}

TEST_F(EditorDrag, DropsCopyOrMoveTheText) {
    struct Case {
        const char* name;
        int32_t drop;
        bool move;
        std::string want;
    } const cases[] = {
        {"copy at the start", 0, false, "DEFabc DEF ghi"},
        {"move after its selection lands at the caret", 11, true, "abc  ghiDEF"},
        {"move just after a blank after it", 8, true, "abc  DEFghi"},
        {"move before it", 0, true, "DEFabc  ghi"},
        {"move onto its own start", 4, true, kText},
        {"move onto its own end", 7, true, kText},
        {"move strictly inside it changes nothing", 5, true, kText},
    };
    for (const auto& c : cases) {
        QTEHandle e = Make();
        QTESetSelect(4, 7, e);
        QTEDragEnter(At(e, c.drop), e);
        ASSERT_EQ(QTEDoGetDragPosition(e), c.drop) << c.name;
        QTEDrop("DEF", 3, nullptr, 1, c.move, e);
        EXPECT_EQ(Text(e), c.want) << c.name;
        EXPECT_EQ(QTEDoGetDragPosition(e), -1) << c.name;
        EXPECT_TRUE(e->options & kQTEEditDraw) << c.name;
        EXPECT_FALSE(e->options & kQTEDragCaretDrawn) << c.name;
    }
}

TEST_F(EditorDrag, ARefusedMoveLeavesTheTextAsItWas) {
    // A move failing at each memory growth in turn: moved whole, or the
    // text, its runs and the selection exactly as before with code 2. The
    // dropped text is long, so that its insertion needs memory too.
    const std::string dropped = "DEF" + std::string(5000, 'x');
    QTEHandle probe = Make();
    QTESetSelect(4, 7, probe);
    TextStyle bold = style_;
    bold.face = 0x0100;
    QTESetStyle(2, &bold, probe);
    Handle before = text::NewHandleOf(0);
    handles_.push_back(before);
    ASSERT_TRUE(QTECopyData(probe, 0, 11, nullptr, before, nullptr));
    int failures = 0;
    for (int32_t n = 1; n <= 60; ++n) {
        QTEHandle e = Make();
        QTESetSelect(4, 7, e);
        QTESetStyle(2, &bold, e);
        Codes().clear();
        Handle scrap = text::NewHandleOf(0);
        handles_.push_back(scrap);
        ASSERT_TRUE(QTECopyData(e, 4, 7, nullptr, scrap, nullptr));
        Of(e).dropOffset = 11;
        MemFailGrowthForTest(n);
        QTEDrop(dropped.data(), int32_t(dropped.size()), scrap, 1, 1, e);
        MemFailGrowthForTest(0);
        if (Text(e) == "abc  ghi" + dropped) {
            EXPECT_EQ(Codes(), std::vector<int32_t>{0}) << n;
            continue;
        }
        ++failures;
        EXPECT_EQ(Text(e), kText) << n;
        EXPECT_EQ(Codes(), std::vector<int32_t>{2}) << n;
        EXPECT_EQ(std::make_pair(Of(e).selStart, Of(e).selEnd), std::make_pair(4, 7)) << n;
        Handle after = text::NewHandleOf(0);
        handles_.push_back(after);
        ASSERT_TRUE(QTECopyData(e, 0, 11, nullptr, after, nullptr));
        EXPECT_EQ(text::HandleBytes(after), text::HandleBytes(before)) << n;
        EXPECT_EQ(std::memcmp(*after, *before, size_t(text::HandleBytes(before))), 0) << n;
    }
    EXPECT_GT(failures, 0);

    // Past the limit: nothing, 5, for a copy and for a move whose
    // selection was already deleted.
    for (const bool move : {false, true}) {
        const std::string full = "abcDEF" + std::string(63980, 'a');
        QTEHandle e = Make(full);
        QTESetSelect(3, 6, e);
        Codes().clear();
        Of(e).dropOffset = 100;
        QTEDrop(dropped.data(), 20, nullptr, 0, move, e);
        EXPECT_EQ(Text(e), full) << move;
        EXPECT_EQ(Codes(), std::vector<int32_t>{5}) << move;
        EXPECT_EQ(std::make_pair(Of(e).selStart, Of(e).selEnd), std::make_pair(3, 6)) << move;
    }
}

}  // namespace
}  // namespace qxtest
