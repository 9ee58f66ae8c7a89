// The editor's containers: the handle array, the text buffer, 32-bit
// rectangles, patterns, scrap holders, shared strings, and the clipboard
// and resource wrappers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/handle_array.h"
#include "text/library_calls.h"
#include "text/scrap_holder.h"
#include "text/shared_string.h"
#include "text/style_scrap.h"
#include "text/text_buffer.h"
#include "text/text_geometry.h"
#include "text_fixture.h"
#include "toolbox/memory.h"
#include "toolbox/scrap.h"

namespace qxtest {
namespace {

using text::HandleArray;
using text::TextBuffer;

// Covers the used elements only; the spare places up to the capacity hold nothing defined.
std::vector<int32_t> Elements(const HandleArray& a) {
    return {a.At<int32_t>(0), a.At<int32_t>(0) + a.Used()};
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The growth step is
// 4, which the capacity checks rely on, and the caller must Dispose of the array.
HandleArray Numbers(std::initializer_list<int32_t> values) {
    HandleArray a;
    EXPECT_TRUE(a.Create(4, sizeof(int32_t)));
    // Append only makes places and raises the used count; the copy after it fills them. An empty
    // list appends nothing, so no room is taken.
    EXPECT_TRUE(a.Append(int32_t(values.size())));
    std::copy(values.begin(), values.end(), a.At<int32_t>(0));
    return a;
}

class TextContainersTest : public TextTest {};

TEST_F(TextContainersTest, HandleArrayMovesElementsByASignedDelta) {
    struct Case {
        const char* name;
        int32_t position;
        // A positive delta opens places from the position on. A negative one removes the elements
        // that end there: position 3 with -2 takes indexes 1 and 2 and leaves 1, 4, 5.
        int32_t delta;
        std::vector<int32_t> expected;  // 0 marks the opened places
    } cases[] = {
        {"an insertion opens places at the position", 2, 2, {1, 2, 0, 0, 3, 4, 5}},
        {"an insertion at the end appends", 5, 1, {1, 2, 3, 4, 5, 0}},
        {"a removal takes the elements just before the position", 3, -2, {1, 4, 5}},
        {"a removal at the end drops the last ones", 5, -1, {1, 2, 3, 4}},
        {"a zero delta changes nothing", 1, 0, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandleArray a = Numbers({1, 2, 3, 4, 5});
        ASSERT_TRUE(a.InsertOrRemove(c.position, c.delta));
        // Opened places have no promised contents, so they are cleared before the comparison.
        if (c.delta > 0)
            std::memset(a.At<int32_t>(c.position), 0, sizeof(int32_t) * size_t(c.delta));
        EXPECT_EQ(Elements(a), c.expected);
        EXPECT_GE(a.Capacity(), a.Used());
        a.Dispose();
    }
}

TEST_F(TextContainersTest, HandleArrayGrowsByItsStepAndGivesRoomBack) {
    HandleArray a = Numbers({});
    EXPECT_EQ(a.Capacity(), 0);
    ASSERT_TRUE(a.Append(1));
    EXPECT_EQ(a.Capacity(), 5);  // the need plus the growth step
    // Five elements just fill the capacity of 5, so nothing grows. The sixth needs room for 6, and
    // with the step of 4 that makes 10.
    ASSERT_TRUE(a.Append(4));
    EXPECT_EQ(a.Capacity(), 5);
    ASSERT_TRUE(a.Append(1));
    EXPECT_EQ(a.Capacity(), 10);
    ASSERT_TRUE(a.InsertOrRemove(6, -6));
    EXPECT_EQ(a.Capacity(), 4);  // shrunk to used + step
    // Reserve counts from the used elements: none used, 7 asked for and the step of 4 make 11.
    ASSERT_TRUE(a.Reserve(7));
    EXPECT_EQ(a.Capacity(), 11);
    a.Clear();
    // Clear drops the elements but keeps one step of room.
    EXPECT_EQ(a.Used(), 0);
    EXPECT_EQ(a.Capacity(), 4);
    a.Dispose();
}

TEST_F(TextContainersTest, FailedGrowthKeepsContentsAndCounts) {
    // Elements of 1 MB: 17 of them pass the largest handle.
    HandleArray a;
    ASSERT_TRUE(a.Create(4, 1 << 20));
    // Two elements and the step of 4 make a capacity of 6, thus a block of 6 MB, which the failed
    // calls below must leave as it is.
    ASSERT_TRUE(a.Append(2));
    std::memset(*a.Block(), 0x5A, 2u << 20);
    EXPECT_FALSE(a.Append(20));
    // Adding INT32_MAX to the two used elements passes the 32-bit range. It has to be refused; a
    // wrapped sum would look like a small or negative need.
    EXPECT_FALSE(a.InsertOrRemove(0, INT32_MAX));
    EXPECT_FALSE(a.EnsureCapacity(INT32_MAX));
    EXPECT_EQ(a.Used(), 2);
    EXPECT_EQ(a.Capacity(), 6);
    EXPECT_EQ(text::HandleBytes(a.Block()), 6 << 20);
    // The last byte of the second element shows that the contents survived to their end.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(*a.Block())[(2 << 20) - 1], 0x5A);
    a.Dispose();

    // A refused size answers null for handles and pointers alike. The sum is made in 64 bits, so
    // one byte past the limit arrives as such.
    EXPECT_EQ(text::NewHandleOf(int64_t(kMaxHandleSize) + 1), nullptr);
    EXPECT_EQ(text::NewPointerOf(-1), nullptr);
}

TEST_F(TextContainersTest, LocksAreCounted) {
    HandleArray a = Numbers({7});
    int8_t state = 0;
    // The handle's own state only tells locked from unlocked, so the number of locks is kept by
    // the array. After two Locks the first Unlock must leave the block locked, or a caller still
    // holding a pointer into it would lose it.
    a.Lock();
    a.Lock();
    MemGetHandleState(a.Block(), &state);
    EXPECT_EQ(state, 1);
    a.Unlock();
    MemGetHandleState(a.Block(), &state);
    EXPECT_EQ(state, 1);
    a.Unlock();
    MemGetHandleState(a.Block(), &state);
    EXPECT_EQ(state, 0);
    a.Dispose();
}

TEST_F(TextContainersTest, TextCapacityIsAWholeNumberOfQuanta) {
    const struct {
        int32_t length;
        // Capacity goes in steps of 256 and is never less than one step. A length of 256 still
        // fits the first, and 257 needs the second.
        int32_t capacity;
    } cases[] = {{0, 256}, {1, 256}, {256, 256}, {257, 512}, {512, 512}, {1000, 1024}};
    for (const auto& c : cases) {
        TextBuffer b;
        ASSERT_TRUE(b.Create());
        const std::string bytes(size_t(c.length), 'x');
        ASSERT_TRUE(b.Set(reinterpret_cast<const uint8_t*>(bytes.data()), c.length));
        EXPECT_EQ(b.Capacity(), c.capacity) << c.length;
        // The handle itself must have the size that Capacity reports; asking for the block with
        // false does not trim it.
        EXPECT_EQ(text::HandleBytes(b.Block(false)), c.capacity);
        b.Dispose();
    }
}

std::string Text(const TextBuffer& b) {
    // Takes the length from the buffer, as the bytes are not ended by a zero.
    return {reinterpret_cast<const char*>(b.Bytes()), size_t(b.Length())};
}

TEST_F(TextContainersTest, TextBufferEditsAndCopies) {
    TextBuffer b;
    ASSERT_TRUE(b.Create());
    ASSERT_TRUE(b.Set(reinterpret_cast<const uint8_t*>("hello world"), 11));
    ASSERT_TRUE(b.Insert(5, reinterpret_cast<const uint8_t*>(","), 1));
    EXPECT_EQ(Text(b), "hello, world");
    std::string long_(300, 'y');
    // 12 and 300 characters need 312, hence two steps. Deleting the 300 again must also give the
    // second step back.
    ASSERT_TRUE(b.Insert(0, reinterpret_cast<const uint8_t*>(long_.data()), 300));
    EXPECT_EQ(b.Capacity(), 512);
    b.Delete(0, 300);
    EXPECT_EQ(Text(b), "hello, world");
    EXPECT_EQ(b.Capacity(), 256);

    Handle copy = text::NewHandleOf(0);
    // The range from 7 to 12 is five bytes, and the empty handle is grown to take them.
    ASSERT_TRUE(b.CopyInto(7, 12, copy));
    EXPECT_EQ(std::string(*copy, 5), "world");
    MemDisposeHandle(copy);

    // Passing true trims the same handle to the text's length, so its size is then the length and
    // no longer the capacity.
    EXPECT_EQ(b.Block(true), b.Block(false));
    EXPECT_EQ(text::HandleBytes(b.Block(false)), 12);  // trimmed to the length
    // The trimmed handle has no spare byte left, so the insertion has to grow it again before
    // writing.
    ASSERT_TRUE(b.Insert(12, reinterpret_cast<const uint8_t*>("!"), 1));
    EXPECT_EQ(b.Capacity(), 256);
    EXPECT_EQ(Text(b), "hello, world!");

    ASSERT_TRUE(b.Set(nullptr, 3));  // only the length
    EXPECT_EQ(Text(b), "hel");
    b.Dispose();
}

TEST_F(TextContainersTest, ReversedDeleteIsACallerFault) {
    TextBuffer b;
    ASSERT_TRUE(b.Create());
    ASSERT_TRUE(b.Set(reinterpret_cast<const uint8_t*>("abc"), 3));
#if defined(QX_ASSERTS)
    // With asserts on, the call ends the process, so it runs in a child process and the pattern
    // names the condition that failed. This buffer is untouched and can still be disposed of.
    EXPECT_DEATH(b.Delete(2, 1), "from <= to");
    EXPECT_DEATH(b.Delete(1, 9), "to <= length_");
#else
    b.Delete(2, 1);  // clamped to nothing
    EXPECT_EQ(Text(b), "abc");
    // The end is held to the length of 3, so everything after the first character goes.
    b.Delete(1, 9);
    EXPECT_EQ(Text(b), "a");
#endif
    b.Dispose();
}

TEST_F(TextContainersTest, TabsSegmentsAndBlanks) {
    TextBuffer b;
    ASSERT_TRUE(b.Create());
    // By offset: the tab is at 2, the full stop at 4, the return at 8, f at 9, g at 12, h at 14,
    // and the text ends at 18.
    const std::string s = "ab\tc.d e\rf  g h   ";
    ASSERT_TRUE(b.Set(reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size())));

    int32_t end = 10;
    // On a tab the answer is 2 and end moves back to it. From 3 there is no tab before 10, so the
    // answer is 1 and end stays, although a return lies between.
    EXPECT_EQ(b.NextTab(0, end), 2);
    EXPECT_EQ(end, 2);
    end = 10;
    EXPECT_EQ(b.NextTab(3, end), 1);
    EXPECT_EQ(end, 10);

    EXPECT_EQ(b.TabSegmentEnd(3, 12, '.'), 4);   // the alignment character
    EXPECT_EQ(b.TabSegmentEnd(5, 12, '.'), 8);   // the return
    EXPECT_EQ(b.TabSegmentEnd(9, 12, '.'), 12);  // the limit

    const struct {
        // The third value is the offset just after the last character that is no blank, the fourth
        // the number of blanks before it. From 9 to 18 the last word ends at 15, with two blanks
        // after f and one after g.
        int32_t start, end, after, blanks;
    } cases[] = {
        {9, int32_t(s.size()), 15, 3},  // "f  g h   ": 3 between words, the end's not counted
        {0, 8, 8, 1},                   // stops at the tab: "c.d e" has one
        {9, 10, 10, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that a call that never sets the count cannot pass for one that found
        // none.
        int32_t blanks = -1;
        EXPECT_EQ(b.TrailingBlanks(c.start, c.end, blanks), c.after) << c.start << ".." << c.end;
        EXPECT_EQ(blanks, c.blanks) << c.start << ".." << c.end;
    }
    b.Dispose();
}

TEST_F(TextContainersTest, LongRectsAndPatterns) {
    using text::LongRect;
    const LongRect a{0, 0, 100, 200}, b{50, 150, 70000, 300};
    EXPECT_EQ(text::Intersect(a, b), (LongRect{50, 150, 100, 200}));
    // The rectangles only touch along 100. The result is all zeros, not an empty strip at that
    // edge, so empty results compare equal.
    EXPECT_EQ(text::Intersect(a, LongRect{100, 0, 200, 10}), (LongRect{0, 0, 0, 0}));
    // A rectangle without height is empty but still valid; only edges in the wrong order make it
    // invalid.
    EXPECT_TRUE((LongRect{5, 5, 5, 9}).IsEmpty());
    EXPECT_TRUE((LongRect{5, 5, 5, 9}).IsValid());
    EXPECT_FALSE((LongRect{6, 5, 5, 9}).IsValid());
    LongRect c = a;
    // The vertical part comes first, as in the rectangles: top and bottom move by 10, left and
    // right by -20.
    c.Offset({10, -20});
    EXPECT_EQ(c, (LongRect{10, -20, 110, 180}));
    EXPECT_EQ(c.TopLeft(), (text::LongPoint{10, -20}));
    const Rect r = text::ToRect(b);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.bottom, INT16_MAX);  // held, not wrapped
    EXPECT_EQ(r.right, 300);

    // The Windows call takes left, top, right, bottom, so 3 is the left edge and 40 the bottom.
    HRGN region = CreateRectRgn(3, 4, 30, 40);
    const Rect box = text::RegionBounds(region);
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.bottom, 40);
    DeleteObject(region);

    // A set bit is black. Grey has both kinds in each row, so it must fail the white test and the
    // black one.
    const uint8_t white[8] = {}, black[8] = {255, 255, 255, 255, 255, 255, 255, 255},
                  grey[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    EXPECT_TRUE(text::IsWhitePattern(text::MakePattern(white)));
    EXPECT_TRUE(text::IsBlackPattern(text::MakePattern(black)));
    EXPECT_FALSE(text::IsWhitePattern(text::MakePattern(grey)));
    EXPECT_FALSE(text::IsBlackPattern(text::MakePattern(grey)));
    EXPECT_TRUE(text::SamePattern(text::MakePattern(grey), text::MakePattern(grey)));
}

TEST_F(TextContainersTest, StyleScrapHolderSizesAndCounts) {
    text::StyleScrapHolder holder(text::NewHandleOf(0));
    ASSERT_TRUE(holder.Resize(3));
    EXPECT_EQ(text::HandleBytes(holder.Block()), 3 * 20 + 2);
    // Resize also writes the count, which keeps it in step with the size of the handle.
    EXPECT_EQ(text::StyleScrapCount(holder.Block()), 3);
    // The refusal leaves the old size and count in place, so the holder can still be used.
    EXPECT_FALSE(holder.Resize(40000));  // past the 16-bit count
    EXPECT_EQ(text::StyleScrapCount(holder.Block()), 3);
    // Elements run from 0 to 2. Index 3 is just past the last and answers -1, which cannot be
    // mistaken for a start.
    EXPECT_EQ(holder.ElementStart(3), -1);

    text::ParaScrapHolder para(text::NewHandleOf(4, true));
    // Paragraph elements vary in length, so a count says nothing about the bytes needed: the call
    // succeeds and the 4 bytes stay as they are.
    EXPECT_TRUE(para.Resize(9));
    EXPECT_EQ(text::HandleBytes(para.Block()), 4);
    Handle kept = para.Detach();
    para.Dispose();  // a detached handle is the caller's
    EXPECT_EQ(text::HandleBytes(kept), 4);
    MemDisposeHandle(kept);
}

TEST_F(TextContainersTest, SharedStringsShareUntilLocked) {
    using text::SharedString;
    SharedString a("hello");
    SharedString b = a;
    EXPECT_TRUE(b.SharesWith(a));
    EXPECT_EQ(a.References(), 2);

    const struct {
        int32_t n;
        const char* expected;
    } lefts[] = {{3, "hel"}, {5, "hello"}, {99, "hello"}, {0, ""}, {-4, ""}};
    // Lengths past the end are held to the whole string and negative ones to none.
    for (const auto& c : lefts) EXPECT_STREQ(a.Left(c.n).CStr(), c.expected) << c.n;
    // Nothing is cut off, so the same buffer is handed out again.
    EXPECT_TRUE(a.Left(99).SharesWith(a));
    EXPECT_TRUE(a.Left(-4).SharesWith(SharedString()));  // the one empty string

    char* chars = b.LockForWriting();  // b gets its own buffer
    EXPECT_FALSE(b.SharesWith(a));
    EXPECT_EQ(a.References(), 1);
    chars[0] = 'j';
    // The holder of the write pointer may still change the locked buffer, so sharing it would
    // change c behind its back.
    SharedString c = b;  // a locked string is copied
    EXPECT_FALSE(c.SharesWith(b));
    EXPECT_STREQ(c.CStr(), "jello");
    // The pointer from LockForWriting must stay good, so the characters are copied in and b does
    // not switch to a's buffer.
    b = a;  // copied into the locked buffer
    EXPECT_STREQ(b.CStr(), "hello");
    EXPECT_FALSE(b.SharesWith(a));
    b.Unlock();
    b.MakeEmpty();
    EXPECT_EQ(b.Length(), 0);
    EXPECT_STREQ(SharedString("abc", 2).CStr(), "ab");
}

TEST_F(TextContainersTest, ClipboardAndResourcesGoThroughTheStartUp) {
    // Starts from an empty clipboard, because text left by another program or test would spoil the
    // next check.
    ASSERT_EQ(text::ZeroClipboard(), noErr);
    EXPECT_FALSE(text::ClipboardHasText());
    ASSERT_EQ(text::PutClipboardText(5, "hello"), noErr);
    EXPECT_TRUE(text::ClipboardHasText());
    Handle h = text::NewHandleOf(0);
    // The answer is the number of bytes, and the handle, empty so far, is grown to hold them.
    EXPECT_EQ(text::GetClipboard(h, ScrapType("TEXT"), nullptr), 5);
    EXPECT_EQ(std::string(*h, 5), "hello");
    const uint8_t styl[2] = {0, 0};
    // A second type goes beside the text. The same handle is used for reading it, so the answer is
    // 2 and not the earlier 5.
    ASSERT_EQ(text::PutClipboard(2, ScrapType("styl"), styl), noErr);
    EXPECT_EQ(text::GetClipboard(h, ScrapType("styl"), nullptr), 2);
    MemDisposeHandle(h);

    // A resource that is not there gives null, and releasing null does nothing, so callers may
    // release without a check.
    EXPECT_EQ(text::GetLibraryResource(ScrapType("none"), 1), nullptr);
    text::ReleaseLibraryResource(nullptr);
}

}  // namespace
}  // namespace qxtest
