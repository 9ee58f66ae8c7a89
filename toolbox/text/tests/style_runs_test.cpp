// Style runs over a reference-counted style table: inserting, deleting and
// styling text, the style modes and toggling, continuity, and the "styl"
// scrap read, checked and written.
#include "text/style_runs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "text/run_array.h"
#include "text/scrap_holder.h"
#include "text/style_scrap.h"
#include "text_fixture.h"
#include "toolbox/memory.h"

namespace qxtest {
namespace {

using text::StyleRunArray;
using Runs = std::vector<std::pair<int32_t, RunStyle>>;

// Only red of the colour can be set; the two fields after it stay 0. Styles built here therefore
// differ in font, size, face or red and in nothing else, which keeps the equality checks easy to
// read.
RunStyle S(int16_t font, int16_t size, uint16_t face = 0, uint16_t red = 0) {
    return {font, size, face, red, 0, 0};
}
// Each of the other three differs from kPlain in one part only, the face or the size. A change by
// a single mode can therefore turn one into another, as kModeSize with kBig does to plain text.
const RunStyle kPlain = S(1, 12), kBold = S(1, 12, kFaceBold), kItalic = S(1, 12, kFaceItalic),
               kBig = S(1, 24);

// Looks up each run's entry in the style table and returns the style itself. Comparisons then
// don't depend on how table entries are numbered or shared; tests that care about sharing check
// EntryCount as well.
Runs Read(const StyleRunArray& a) {
    Runs out;
    for (int32_t i = 0; i < a.RunCount(); ++i)
        out.emplace_back(a.RunAt(i).start, a.GetStyle(a.RunAt(i).entry));
    return out;
}

// An array over a text of the given length holding exactly the runs.
void Make(StyleRunArray& a, int32_t length, const Runs& runs) {
    // An ASSERT in a helper leaves only the helper, so the calling test goes on after a failure
    // here and later failures may just follow from this one.
    ASSERT_TRUE(a.Create());
    Handle scrap = text::NewHandleOf(text::StyleScrapBytes(int64_t(runs.size())));
    // The scrap opens with a 16-bit count, so a single call can carry at most 32767 runs. The
    // largest caller passes 20000.
    const int16_t n = int16_t(runs.size());
    std::memcpy(*scrap, &n, 2);
    for (size_t i = 0; i < runs.size(); ++i)
        text::WriteStyleElement(scrap, int32_t(i), runs[i].first, runs[i].second, 0, 0);
    // The scrap holds only run starts, so the text length has to be passed beside it: the last run
    // reaches to that length.
    ASSERT_TRUE(a.SetFromScrap(scrap, length).runsAdded);
    // The array is checked and read after this, so it must hold its own copy of the runs and
    // styles.
    MemDisposeHandle(scrap);
    ASSERT_TRUE(a.Sound());
}

class StyleRunsTest : public TextTest {};

TEST_F(StyleRunsTest, FindingRunsAndRanges) {
    StyleRunArray a;
    Make(a, 30, {{0, kPlain}, {10, kBold}, {20, kItalic}});
    bool atStart = false;
    // The flag tells a position at the very start of a run from one inside it: 0 starts run 0,
    // while 15 lies within the run from 10 to 20.
    EXPECT_EQ(a.FindRun(0, &atStart), 0);
    EXPECT_TRUE(atStart);
    EXPECT_EQ(a.FindRun(15, &atStart), 1);
    EXPECT_FALSE(atStart);
    EXPECT_EQ(a.FindRun(99), 2);         // past the last start: the last run
    // The end of a range is exclusive. From 5 to 20 touches runs 0 and 1, since run 2 begins at
    // 20; one more character brings run 2 in.
    EXPECT_EQ(a.RunsOf(5, 20).last, 1);  // ends exactly at a run start
    EXPECT_EQ(a.RunsOf(5, 21).last, 2);
    // An empty range still answers with a run, so callers need no special case for a caret.
    EXPECT_EQ(a.RunsOf(0, 0).last, 0);
    EXPECT_EQ(*a.StyleAt(10), kBold);
    // A run ends where the next one starts, so the 99 plays no part for run 1. The last run has no
    // successor and ends at the length passed in.
    EXPECT_EQ(a.RunEnd(1, 99), 20);
    EXPECT_EQ(a.RunEnd(2, 25), 25);
    EXPECT_EQ(a.EntryCount(), 3);
}

TEST_F(StyleRunsTest, TypedTextJoinsByTheKindsRule) {
    // Text runs: at a run start the run before takes the text; paragraph
    // runs: the run starting there.
    const struct {
        // Three characters go in at this offset of a 20-character text with runs at 0 and 10. At
        // 10 the first style run grows to 13 and pushes bold along, while the paragraph run
        // starting at 10 takes the text and stays. At 0 there is no run before, so both kinds give
        // the text to the first run. At 15 and 20 the last run grows and no start moves.
        int32_t offset;
        Runs styled;
        std::vector<int32_t> paraStarts;
    } cases[] = {
        {10, {{0, kPlain}, {13, kBold}}, {0, 10}},
        {0, {{0, kPlain}, {13, kBold}}, {0, 13}},
        {15, {{0, kPlain}, {10, kBold}}, {0, 10}},
        {20, {{0, kPlain}, {10, kBold}}, {0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        StyleRunArray a;
        Make(a, 20, {{0, kPlain}, {10, kBold}});
        // Without a scrap the text only widens an existing run, so no runs are reported as added
        // although the length goes from 20 to 23.
        EXPECT_FALSE(a.InsertText(c.offset, 3).runsAdded);
        EXPECT_EQ(Read(a), c.styled);
        EXPECT_EQ(a.TextLength(), 23);

        text::ParaStyle wide = text::DefaultParaStyle();
        // The margin is 36 in the upper 16 bits. It sets this style apart from the default, so the
        // two paragraph runs cannot merge.
        wide.leftMargin = 36 << 16;
        // Two paragraphs: [0, 10) default, [10, 20) wide.
        text::ParaRunArray q;
        ASSERT_TRUE(q.Create());
        Handle scrap = text::NewHandleOf(0);
        ASSERT_TRUE(text::AppendParaElement(scrap, 0, text::DefaultParaStyle()));
        ASSERT_TRUE(text::AppendParaElement(scrap, 10, wide));
        ASSERT_TRUE(q.SetFromScrap(scrap, 20).runsAdded);
        MemDisposeHandle(scrap);
        q.InsertText(c.offset, 3);
        std::vector<int32_t> starts;
        // Only the starts are compared, because the rule under test decides which run grows and
        // leaves the styles alone.
        for (int32_t i = 0; i < q.RunCount(); ++i) starts.push_back(q.RunAt(i).start);
        EXPECT_EQ(starts, c.paraStarts);
        EXPECT_TRUE(q.Sound());
    }
}

TEST_F(StyleRunsTest, ParagraphRunsTravelInParagraphScraps) {
    text::ParaStyle wide = text::DefaultParaStyle();
    wide.leftMargin = 36 << 16;
    // The count says how many tabs are in use, and the stored length of a paragraph element
    // depends on it.
    wide.tabCount = 2;
    wide.tabs[0] = {1, '.', 0, 0, 72 << 16};
    wide.tabs[1] = {3, 0, ',', 0, 144 << 16};
    text::ParaRunArray p;
    ASSERT_TRUE(p.Create());
    Handle scrap = text::NewHandleOf(0);
    ASSERT_TRUE(text::AppendParaElement(scrap, 0, text::DefaultParaStyle()));
    ASSERT_TRUE(text::AppendParaElement(scrap, 10, wide));
    ASSERT_TRUE(p.SetFromScrap(scrap, 20).runsAdded);

    text::ParaScrapHolder holder(text::NewHandleOf(0));
    ASSERT_TRUE(p.CopyToScrap(5, 20, holder));
    // Starts in a scrap count from the start of the copied range. Copying from 5 clips the run at
    // 0 to 0 and turns the run at 10 into 5.
    EXPECT_EQ(holder.ElementStart(0), 0);
    EXPECT_EQ(holder.ElementStart(1), 5);
    std::vector<int32_t> offsets;
    // Paragraph elements differ in length with their tabs, so their places must be found by
    // walking the scrap and cannot be worked out from the index.
    ASSERT_TRUE(text::ParaScrapOffsets(holder.Block(), offsets));
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_TRUE(text::EqualParaStyle(text::ReadParaElement(holder.Block(), offsets[1]), wide));
    int16_t tabs = 0;
    std::memcpy(&tabs, *holder.Block() + 2, 2);
    EXPECT_EQ(tabs, 2);  // the header's total

    // A tab count past 20 fails the scrap: the runs stay, error 6.
    const int16_t tooMany = 21;
    // Passes the 4-byte header and the first element, 34 bytes long because the default style has
    // no tabs, then 32 bytes to the second element's tab count.
    std::memcpy(*scrap + 4 + 34 + 32, &tooMany, 2);
    const text::InsertOutcome out = p.InsertText(3, 4, scrap);
    EXPECT_FALSE(out.runsAdded);
    EXPECT_EQ(out.error, text::kDamagedStyleData);
    EXPECT_EQ(p.RunCount(), 2);
    EXPECT_TRUE(p.Sound());
    MemDisposeHandle(scrap);
}

TEST_F(StyleRunsTest, StylingARangeSplitsMergesAndDropsUnusedEntries) {
    StyleRunArray a;
    // The two plain runs are equal but not adjacent, so they stay separate runs while sharing one
    // table entry.
    Make(a, 30, {{0, kPlain}, {10, kBold}, {15, kItalic}, {20, kPlain}});
    // Everything between two plain runs made plain: one run, one entry.
    ASSERT_TRUE(text::ApplyTextStyle(a, 10, 20, kPlain, text::kModeAll));
    // Runs 10 and 15 become plain and then equal both neighbours, so all four collapse into the
    // run at 0. Nothing refers to bold or italic any more, and their entries must go too.
    EXPECT_EQ(Read(a), (Runs{{0, kPlain}}));
    EXPECT_EQ(a.EntryCount(), 1);
    EXPECT_TRUE(a.Sound());

    // Inside a run: split in three.
    ASSERT_TRUE(text::ApplyTextStyle(a, 5, 8, kBig, text::kModeSize));
    // Only the size is taken, and kBig differs from plain only there. The plain style has to start
    // again at 8, or the rest of the text would turn big; both plain runs use the same entry,
    // hence two entries for three runs.
    EXPECT_EQ(Read(a), (Runs{{0, kPlain}, {5, kBig}, {8, kPlain}}));
    EXPECT_EQ(a.EntryCount(), 2);
    EXPECT_TRUE(a.Sound());
}

TEST_F(StyleRunsTest, DeletingText) {
    StyleRunArray a;
    Make(a, 30, {{0, kBold}, {10, kPlain}, {20, kItalic}});
    // From a run start: that run's style is handed back for the pending style.
    auto pending = a.DeleteText(10, 25);
    // The whole plain run and the first five characters of the italic one are gone. Without the
    // returned style, text typed here next could not look like what was deleted.
    ASSERT_TRUE(pending);
    EXPECT_EQ(*pending, kPlain);
    // Italic keeps its last five characters, which now start at 10 where the deletion began. The
    // plain entry has lost its only run, so two entries are left.
    EXPECT_EQ(Read(a), (Runs{{0, kBold}, {10, kItalic}}));
    EXPECT_EQ(a.EntryCount(), 2);
    // Inside a run: nothing handed back.
    EXPECT_FALSE(a.DeleteText(2, 12));
    // The text was 15 long with italic from 10. Taking out 2 to 12 leaves two bold characters and
    // three italic ones, so italic starts at 2.
    EXPECT_EQ(Read(a), (Runs{{0, kBold}, {2, kItalic}}));
    // All of it: the first run's style stays for the empty text.
    pending = a.DeleteText(0, a.TextLength());
    ASSERT_TRUE(pending);
    EXPECT_EQ(*pending, kBold);
    // One run must outlive the text, since an empty text still needs a style to look up and to
    // give to what is typed next.
    EXPECT_EQ(Read(a), (Runs{{0, kBold}}));
    EXPECT_EQ(a.EntryCount(), 1);
    EXPECT_TRUE(a.Sound());
    a.InsertText(0, 4);
    EXPECT_EQ(*a.StyleAt(2), kBold);
}

TEST_F(StyleRunsTest, ChangingOneStyleByMode) {
    // Title case and all capitals have to be compared as whole case values. Toggling all capitals
    // on this style must replace title case and leave bold, not find capitals already there and
    // clear them.
    const RunStyle title = S(1, 12, kTitleCase | kFaceBold);
    const struct {
        const char* name;
        RunStyle style;
        RunStyle values;
        // The mode picks which parts of the values count. In the first case only the font is
        // taken, so the size 9 and the italic face are ignored. Adding a size is relative: 12 with
        // -4 gives 8.
        int16_t mode;
        RunStyle expected;
    } cases[] = {
        {"font only", kBold, S(3, 9, kFaceItalic), text::kModeFont, S(3, 12, kFaceBold)},
        {"size added", kBold, S(0, -4), text::kModeAddSize, S(1, 8, kFaceBold)},
        {"colour", kPlain, S(0, 0, 0, 0xFFFF), text::kModeColour, S(1, 12, 0, 0xFFFF)},
        {"face 0 makes plain", S(1, 12, kFaceBold | kSuperscript), S(0, 0, 0), text::kModeFace,
         kPlain},
        {"superscript clears subscript", S(1, 12, kSubscript), S(0, 0, kSuperscript),
         text::kModeFace, S(1, 12, kSuperscript)},
        {"underline clears word and double underline", S(1, 12, kWordUnderline | kDoubleUnderline),
         S(0, 0, kFaceUnderline), text::kModeFace, S(1, 12, kFaceUnderline)},
        {"extend clears condense", S(1, 12, kFaceCondense), S(0, 0, kFaceExtend), text::kModeFace,
         S(1, 12, kFaceExtend)},
        {"title case keeps both case bits", S(1, 12, kAllCaps), S(0, 0, kTitleCase),
         text::kModeFace, S(1, 12, kTitleCase)},
        {"toggle clears a bit present", S(1, 12, kFaceBold | kFaceItalic), S(0, 0, kFaceBold),
         text::kModeFace | text::kModeToggle, kItalic},
        {"toggle sets a bit absent", kItalic, S(0, 0, kFaceBold),
         text::kModeFace | text::kModeToggle, S(1, 12, kFaceBold | kFaceItalic)},
        {"title case does not count as all capitals present", title, S(0, 0, kAllCaps),
         text::kModeFace | text::kModeToggle, S(1, 12, kAllCaps | kFaceBold)},
        {"all of font, face, size and colour", kPlain, S(4, 18, kFaceShadow, 9), text::kModeAll,
         S(4, 18, kFaceShadow, 9)},
    };
    // ChangedStyle works on one style without an array, so the rules for faces that exclude each
    // other are checked here apart from splitting and merging runs.
    for (const auto& c : cases)
        EXPECT_EQ(text::ChangedStyle(c.style, c.values, c.mode), c.expected) << c.name;
}

TEST_F(StyleRunsTest, TogglingARangeByItsContinuousFace) {
    const RunStyle boldItalic = S(1, 12, kFaceBold | kFaceItalic);
    const int16_t toggle = text::kModeFace | text::kModeToggle;
    StyleRunArray a;
    // Both runs are bold and only the second is italic. Bold is what they share, so the toggle
    // takes bold from each and the italic of the second run survives.
    Make(a, 20, {{0, kBold}, {10, boldItalic}});
    ASSERT_TRUE(text::ApplyTextStyle(a, 0, 20, kBold, toggle));  // every run bold: removed
    EXPECT_EQ(Read(a), (Runs{{0, kPlain}, {10, kItalic}}));

    StyleRunArray b;
    // The decision is made once for the whole range. Toggling run by run would swap the styles to
    // plain, bold, plain; here the one plain run makes all of it bold, and the three runs merge.
    Make(b, 20, {{0, kBold}, {10, kPlain}, {15, kBold}});
    ASSERT_TRUE(text::ApplyTextStyle(b, 0, 20, kBold, toggle));  // one plain: set everywhere
    EXPECT_EQ(Read(b), (Runs{{0, kBold}}));
    EXPECT_EQ(b.EntryCount(), 1);
}

TEST_F(StyleRunsTest, ContinuityOverARangeAndAtACaret) {
    StyleRunArray a;
    Make(a, 30,
         {{0, S(1, 12, kFaceBold | kFaceItalic)}, {10, S(1, 14, kFaceBold)}, {20, S(1, 12, 0)}});
    const struct {
        int32_t from, to;
        // The mode goes in as the parts asked about and comes back as the parts that are the same
        // throughout. The call answers true only if none was lost. From 0 to 20 the sizes 12 and
        // 14 differ, so size drops out, while the face comes back as the shared bold.
        int16_t mode;
        bool all;
        int16_t kept;
        // Only the face bits that all the runs share are reported. It stays 0 when the face was
        // not asked for, as in the last case.
        uint16_t face;
    } cases[] = {
        {0, 20, text::kModeAll, false, text::kModeFont | text::kModeFace | text::kModeColour,
         kFaceBold},
        {0, 10, text::kModeAll, true, text::kModeAll, kFaceBold | kFaceItalic},
        {5, 25, text::kModeFace, false, 0, 0},
        {5, 25, text::kModeFont, true, text::kModeFont, 0},
    };
    for (const auto& c : cases) {
        // The call overwrites the mode, so it gets a copy and the table keeps what was asked.
        int16_t mode = c.mode;
        RunStyle style{};
        EXPECT_EQ(text::ContinuousStyle(a, c.from, c.to, nullptr, mode, style), c.all) << c.from;
        EXPECT_EQ(mode, c.kept) << c.from << ".." << c.to;
        EXPECT_EQ(style.face, c.face) << c.from << ".." << c.to;
    }
    // Case bits that differ do not spoil the rest of the face.
    StyleRunArray t;
    Make(t, 10, {{0, S(1, 12, kFaceBold | kTitleCase)}, {5, S(1, 12, kFaceBold | kAllCaps)}});
    int16_t mode = text::kModeFace;
    RunStyle style{};
    EXPECT_TRUE(text::ContinuousStyle(t, 0, 10, nullptr, mode, style));
    // The two kinds of case cancel out and bold, common to both runs, is still reported.
    EXPECT_EQ(style.face, kFaceBold);
    // Plain only when every run is.
    StyleRunArray p;
    // The runs differ in font but neither has any face bits. Having no bits in common then means
    // plain throughout and the face still counts as continuous, unlike the range from 5 to 25
    // above, where bold text was mixed with plain.
    Make(p, 10, {{0, kPlain}, {5, S(2, 12)}});
    mode = text::kModeFace;
    EXPECT_TRUE(text::ContinuousStyle(p, 0, 10, nullptr, mode, style));
    EXPECT_EQ(mode, text::kModeFace);

    // At a caret: the pending style, else the run before the caret.
    mode = text::kModeAll;
    // The run before the caret has size 12 and the one starting at it has 14, so the size shows
    // which was used.
    EXPECT_TRUE(text::ContinuousStyle(a, 10, 10, nullptr, mode, style));
    EXPECT_EQ(style.size, 12);
    EXPECT_EQ(mode, text::kModeAll);
    // No run lies before offset 0, so the first run answers.
    EXPECT_TRUE(text::ContinuousStyle(a, 0, 0, nullptr, mode, style));
    EXPECT_EQ(style.face, kFaceBold | kFaceItalic);
    const RunStyle pending = kBig;
    // A pending style wins over the runs on both sides.
    EXPECT_TRUE(text::ContinuousStyle(a, 10, 10, &pending, mode, style));
    EXPECT_EQ(style, kBig);
}

// ---- The scrap -------------------------------------------------------------------------

Handle ScrapOf(int16_t count, const std::vector<std::pair<int32_t, RunStyle>>& elements,
               int64_t bytes = -1) {
    // With no byte size given the handle fits the elements exactly. An explicit size lets a test
    // build a handle that disagrees with its count.
    Handle h = text::NewHandleOf(
        bytes >= 0 ? bytes : text::StyleScrapBytes(int64_t(elements.size())), true);
    // The count is written as given, without regard to the elements, which is how the damaged
    // scraps get their wrong counts.
    std::memcpy(*h, &count, 2);
    // An element is written only if it fits whole, so a small explicit size never makes this
    // helper write past the handle. The caller disposes of the result.
    for (size_t i = 0; i < elements.size(); ++i)
        if (text::StyleScrapBytes(int64_t(i) + 1) <= text::HandleBytes(h))
            text::WriteStyleElement(h, int32_t(i), elements[i].first, elements[i].second, 0, 0);
    return h;
}

TEST_F(StyleRunsTest, ScrapsCarryRunsBothWays) {
    StyleRunArray a;
    Make(a, 40, {{0, kPlain}, {10, kBold}, {20, kItalic}, {30, kBig}});
    text::StyleScrapHolder holder(text::NewHandleOf(0));
    // The range from 15 to 35 takes the end of bold, all of italic and the start of big. Measured
    // from 15 their starts are 0, 5 and 15.
    ASSERT_TRUE(a.CopyToScrap(15, 35, holder));
    ASSERT_EQ(text::StyleScrapCount(holder.Block()), 3);
    EXPECT_EQ(holder.ElementStart(0), 0);
    EXPECT_EQ(holder.ElementStart(1), 5);
    EXPECT_EQ(holder.ElementStart(2), 15);

    // Pasted at 5 of the array, 20 bytes long: the runs come back, shifted.
    ASSERT_TRUE(a.InsertText(5, 20, holder.Block()).runsAdded);
    // The plain run is cut at 5 and goes on at 25, after the 20 pasted characters. The later runs
    // move along by 20, from 10, 20 and 30 to 30, 40 and 50.
    EXPECT_EQ(Read(a), (Runs{{0, kPlain},
                             {5, kBold},
                             {10, kItalic},
                             {20, kBig},
                             {25, kPlain},
                             {30, kBold},
                             {40, kItalic},
                             {50, kBig}}));
    EXPECT_EQ(a.EntryCount(), 4);  // equal entries reused
    EXPECT_TRUE(a.Sound());

    // An empty text takes a scrap's first style.
    StyleRunArray empty;
    ASSERT_TRUE(empty.Create());
    // The scrap has three runs but there is no text for them to cover, so only the first style is
    // kept, and that is no error.
    EXPECT_EQ(empty.SetFromScrap(holder.Block(), 0).error, 0);
    EXPECT_EQ(Read(empty), (Runs{{0, kBold}}));

    // Equal to the neighbours: merged.
    Handle plain = ScrapOf(1, {{0, kPlain}});
    ASSERT_TRUE(a.InsertText(2, 3, plain).runsAdded);
    // Three plain characters inside the plain run equal both sides. The scrap counts as used, yet
    // the eight runs stay eight.
    EXPECT_EQ(a.RunCount(), 8);
    MemDisposeHandle(plain);
}

TEST_F(StyleRunsTest, ScrapsWithoutExtendedFlagsLoseThem) {
    Handle h =
        ScrapOf(2, {{0, S(1, 0, kFaceBold | kSuperscript)}, {4, S(2, -3, kDoubleUnderline)}});
    QTEClearXStyle(h);
    // Only the extended flags go, so bold stays. Sizes of 0 and -3 are no usable sizes and both
    // become 12.
    EXPECT_EQ(text::ReadStyleElement(h, 0).style, S(1, 12, kFaceBold));
    EXPECT_EQ(text::ReadStyleElement(h, 1).style, S(2, 12, 0));
    int16_t stored;
    // The raw bytes are read, 2 for the count and 12 into the first element, because
    // ReadStyleElement turns a size of 0 into 12 itself and would hide a value left unchanged.
    std::memcpy(&stored, *h + 2 + 12, 2);
    EXPECT_EQ(stored, 12);  // written back, not only read as 12
    MemDisposeHandle(h);
}

TEST_F(StyleRunsTest, DamagedScrapsAreNotUsed) {
    const struct {
        const char* name;
        // Each handle is made while the table is built and disposed of at the end of its turn in
        // the loop.
        Handle scrap;
        // Damage does not always mean the runs are lost. A count of 3 needs 62 bytes and the
        // handle has 61, so nothing is used. A first start of 40 is merely set to 0; the next
        // start, 42, lies past the four inserted characters and is dropped.
        bool used;
        Runs expected;
    } cases[] = {
        {"a count past the handle",
         ScrapOf(3, {{0, kBig}, {4, kItalic}}, 2 + 2 * 20 + 19),
         false,
         {{0, kBold}, {14, kPlain}}},
        {"a negative count", ScrapOf(-1, {}, 2), false, {{0, kBold}, {14, kPlain}}},
        {"falling starts",
         ScrapOf(2, {{0, kBig}, {0, kItalic}}),
         false,
         {{0, kBold}, {14, kPlain}}},
        {"a first run at 40 begins at 0",
         ScrapOf(2, {{40, kBig}, {42, kItalic}}),
         true,
         {{0, kBold}, {10, kBig}, {14, kPlain}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StyleRunArray a;
        Make(a, 20, {{0, kBold}, {10, kPlain}});
        // Typed inside the bold run's end: without runs it joins the bold run.
        const text::InsertOutcome out = a.InsertText(10, 4, c.scrap);
        // The error is the same whether or not the runs were used, so a caller has to look at
        // runsAdded to tell the two apart.
        EXPECT_EQ(out.error, text::kDamagedStyleData);
        EXPECT_EQ(out.runsAdded, c.used);
        EXPECT_EQ(Read(a), c.expected);
        EXPECT_TRUE(a.Sound());
        MemDisposeHandle(c.scrap);
    }
    // Starts at or past the inserted text are dropped, sizes of 0 read as 12.
    StyleRunArray a;
    Make(a, 10, {{0, kBold}});
    // Three characters are inserted, so only starts 0 to 2 can apply. The run at 3 is already out,
    // and the first one reads as plain through its size of 0.
    Handle h = ScrapOf(3, {{0, S(1, 0)}, {3, kItalic}, {9, kBig}});
    const text::InsertOutcome out = a.InsertText(10, 3, h);
    // Dropping runs that have no text is ordinary trimming and not damage.
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(Read(a), (Runs{{0, kBold}, {10, kPlain}}));
    MemDisposeHandle(h);
}

TEST_F(StyleRunsTest, CopyingMoreRunsThanAScrapCountsFails) {
    // Bold and plain alternating, one byte each: two halves, since one
    // scrap cannot carry them all.
    StyleRunArray a;
    Runs alternating;
    // Neighbours must differ or they would merge and the run count would fall short. The last
    // character, 19999, is bold and the copy starts plain, so nothing merges at the seam either
    // and the total is exactly 40000.
    for (int32_t i = 0; i < 20000; ++i) alternating.emplace_back(i, i % 2 ? kBold : kPlain);
    Make(a, 20000, alternating);
    text::StyleScrapHolder half(text::NewHandleOf(0));
    ASSERT_TRUE(a.CopyToScrap(0, 20000, half));
    ASSERT_TRUE(a.InsertText(20000, 20000, half.Block()).runsAdded);
    ASSERT_EQ(a.RunCount(), 40000);
    text::StyleScrapHolder holder(text::NewHandleOf(0));
    // The count in a scrap is 16 bits and signed. The copy must fail before writing, since a scrap
    // cut short would look complete.
    EXPECT_FALSE(a.CopyToScrap(0, 40000, holder));
    EXPECT_EQ(text::HandleBytes(holder.Block()), 0);  // nothing written
    // The largest count that fits, in the same holder, which is still usable after the refusal.
    EXPECT_TRUE(a.CopyToScrap(0, 32767, holder));
    EXPECT_EQ(text::StyleScrapCount(holder.Block()), 32767);
}

TEST_F(StyleRunsTest, ApplyingValuesToAScrapAndThePendingStyle) {
    Current("Arial", 12);
    Handle h = ScrapOf(2, {{0, kPlain}, {5, kBold}});
    // The values also hold font 0 and no face, but the mode takes only the size, so font 1 and
    // bold stay.
    text::ApplyToStyleScrap(h, S(0, 24), text::kModeSize, true);
    const text::StyleElement e = text::ReadStyleElement(h, 1);
    EXPECT_EQ(e.style, S(1, 24, kFaceBold));
    EXPECT_GT(e.ascent, 12);  // measured again at 24 points
    EXPECT_GT(e.height, e.ascent);

    // Colour has no effect on the measurements, so the ascent must be the one found for 24 points.
    text::ApplyToStyleScrap(h, S(0, 0, 0, 0xFFFF), text::kModeColour, true);
    EXPECT_EQ(text::ReadStyleElement(h, 1).ascent, e.ascent);  // colour: kept
    EXPECT_EQ(text::ReadStyleElement(h, 1).style.red, 0xFFFF);

    // The same handle is written over: two elements become one, starting at 0, as a pending style
    // belongs to no place in the text.
    ASSERT_TRUE(text::MakePendingScrap(h, kBig));
    EXPECT_EQ(text::StyleScrapCount(h), 1);
    EXPECT_EQ(text::ReadStyleElement(h, 0).start, 0);
    EXPECT_EQ(text::ReadStyleElement(h, 0).style, kBig);
    MemDisposeHandle(h);
}

TEST_F(StyleRunsTest, StoredScrapsAreBigEndian) {
    // Two runs written by hand from the format's table; the second bold with
    // superscript (the extended flags in the face word's second byte).
    const std::vector<uint8_t> stored = ReadHexFixture(QX_STYL_FIXTURE);
    // Two bytes of count and two elements of 20 bytes each. With any other size the checks below
    // would read the wrong fields.
    ASSERT_EQ(stored.size(), 42u);
    Handle h = text::NewHandleOf(int64_t(stored.size()));
    std::memcpy(*h, stored.data(), stored.size());
    // The flag gives the direction: 1 turns stored bytes into values the other calls can read, 0
    // turns them back. Until then the count cannot be read properly.
    text::SwapStyleScrap(h, 1);
    ASSERT_EQ(text::StyleScrapCount(h), 2);
    const text::StyleElement e = text::ReadStyleElement(h, 1);
    EXPECT_EQ(e.start, 7);
    EXPECT_EQ(e.height, 16);
    EXPECT_EQ(e.ascent, 12);
    EXPECT_EQ(e.style, (RunStyle{3, 24, kFaceBold | kSuperscript, 0xFFFF, 0, 0}));
    text::SwapStyleScrap(h, 0);
    // Comparing all the bytes after the way back also covers the fields that no check above reads.
    EXPECT_EQ(std::vector<uint8_t>(*h, *h + stored.size()), stored);
    MemDisposeHandle(h);
}

}  // namespace
}  // namespace qxtest
