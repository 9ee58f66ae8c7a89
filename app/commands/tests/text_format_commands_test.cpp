// The text formatting commands through the dispatcher: the value each
// writes into the current text attributes, the attribute kind it applies
// and where (the text being edited, the selected layout objects, nothing),
// the custom size, the keyboard's size steps; and every style, size,
// alignment and spacing case against the commands written out apart
// (text_format_reference.py).
#include "app/commands/text_format_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/menu_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/layout/layout_menu_calls.h"
#include "app/layout/text_attributes.h"
#include "app/shell/menu_bar.h"
#include "app/support/call_log.h"
#include "app/support/colours.h"
#include "app/support/menu_calls.h"
#include "menu_command_fixture.h"
#include "reference_script.h"

namespace {

using menutest::Calls;

class TextFormatTest : public menutest::MenuCommandTest {
  protected:
    void SetUp() override {
        MenuCommandTest::SetUp();
        OpenWindow();
    }
    void TearDown() override {
        ActiveField().editorKind = kEditorNone;
        ActiveField().document = nullptr;
        MenuCommandTest::TearDown();
    }
    // Layout mode; objects selected or not.
    void InLayout(int16_t selected) {
        d_->windowMode = kModeLayout;
        d_->selectedObjectCount = selected;
    }
    static TextAttributes& A() { return CurrentTextAttributes(); }
    static std::string ItemText(int16_t menu, int16_t item) {
        uint8_t text[256] = {};
        GetItem(MenuHandles(menu), item, text);
        return std::string(text + 1, text + 1 + text[0]);
    }
};

// Where a formatting command goes: to the text being edited (with undo
// Formatting and the Format menu recomputed), to the selected objects in
// Layout mode, or nowhere.
TEST_F(TextFormatTest, AnAttributeGoesToTheEditedTextOrTheLayoutsObjects) {
    EXPECT_EQ(Run(kTextStyleMenu, 2), Calls{}) << "Browse mode, nothing edited";
    InLayout(1);
    A().style = 0;
    EXPECT_EQ(Run(kTextStyleMenu, 2), Calls{"ArrangeLayoutObjects 15"});
    ActiveField().document = d_;
    ActiveField().editorKind = kEditorField;
    EXPECT_EQ(Run(kTextColorMenu, 3), Calls{"ApplyTextAttribute 20"});
    EXPECT_EQ(ActiveField().undoKind, 5);
    EXPECT_EQ(A().colour, PaletteItemColor(3));
    // A field's text in Browse mode stays in editing and takes it too.
    d_->windowMode = kModeBrowse;
    EXPECT_EQ(Run(kTextSizeMenu, 5), Calls{"ApplyTextAttribute 13"});
    EXPECT_EQ(ActiveField().editorKind, kEditorField);
}

TEST_F(TextFormatTest, StyleItemsAddRemoveAndExclude) {
    struct Case {
        const char* what;
        uint16_t style;
        uint8_t mixed;
        int16_t selected;
        int16_t item;
        uint16_t field;
        int16_t kind;
    };
    const Case cases[] = {
        {"Bold on all-bold text removes it", 0x0100, 0, 1, 2, 0x0100, 16},
        {"Bold on mixed text adds it", 0x0100, kMixedStyle, 1, 2, 0x0100, 15},
        {"UPPERCASE on Title Case leaves upper case only", 0x0030, 0, 0, 12, 0x0010, 15},
        {"lowercase on Title Case leaves lower case only", 0x0030, 0, 0, 13, 0x0020, 15},
        {"Word Underline replaces Underline", 0x0400, 0, 0, 5, 0x0040, 15},
        {"Bold with nothing selected keeps the other bits", 0x0201, 0, 0, 2, 0x0301, 15},
        {"Bold off with nothing selected keeps the other bits", 0x0301, 0, 0, 2, 0x0201, 16},
        {"Plain Text", 0x0301, 0, 1, 1, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InLayout(c.selected);
        A().style = c.style;
        A().mixed[0] = c.mixed;
        EXPECT_EQ(Run(kTextStyleMenu, c.item),
                  Calls{"ArrangeLayoutObjects " + std::to_string(c.kind)});
        EXPECT_EQ(A().style, c.field);
    }
}

// The keyboard's steps: one point within 1 to 500, the next standard size
// up or down; with none larger (smaller) the size stays.
TEST_F(TextFormatTest, SizeStepsStayWithinTheirBounds) {
    struct Case {
        int16_t size, item, expected;
        bool custom;
    };
    const Case cases[] = {
        {500, kSizeStepUp, 500, true},    {12, kSizeStepUp, 13, true},
        {13, kSizeStepDown, 12, false},   {1, kSizeStepDown, 1, true},
        {6, kSizeStepSmaller, 6, false},  {100, kSizeStepLarger, 100, true},
        {12, kSizeStepLarger, 14, false}, {13, kSizeStepSmaller, 12, false},
    };
    InLayout(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " item " + std::to_string(c.item));
        A().size = c.size;
        ClearCallLog();
        StepTextSize(d_, c.item);
        EXPECT_EQ(A().size, c.expected);
        EXPECT_EQ((A().paragraphFlags & kParaCustomSize) != 0, c.custom);
        EXPECT_EQ(CallLog(), Calls{"ArrangeLayoutObjects 13"});
    }
}

TEST_F(TextFormatTest, CustomSizeStartsFromTheLastOneAndRewritesIt) {
    InLayout(1);
    A().size = 24;
    // Cancelled: the size stays, and is applied again.
    EXPECT_EQ(Run(kTextSizeMenu, kCustomSizeItem),
              (Calls{"CustomSizeDialog 16 Point", "ArrangeLayoutObjects 13"}));
    EXPECT_EQ(A().size, 24);
    SetCustomSizeAnswer(17);
    EXPECT_EQ(Run(kTextSizeMenu, kCustomSizeItem),
              (Calls{"CustomSizeDialog 16 Point", "ArrangeLayoutObjects 13"}));
    EXPECT_EQ(A().size, 17);
    EXPECT_TRUE(A().paragraphFlags & kParaCustomSize);
    EXPECT_EQ(ItemText(kTextSizeMenu, kLastCustomSizeItem), "17 Point");
    // A standard size clears the flag; the last custom size comes back
    // without the dialog.
    Run(kTextSizeMenu, 5);
    EXPECT_EQ(A().size, 12);
    EXPECT_FALSE(A().paragraphFlags & kParaCustomSize);
    EXPECT_EQ(Run(kTextSizeMenu, kLastCustomSizeItem), Calls{"ArrangeLayoutObjects 13"});
    EXPECT_EQ(A().size, 17);
    EXPECT_TRUE(A().paragraphFlags & kParaCustomSize);
}

TEST_F(TextFormatTest, AlignAndSpacingWriteTheParagraphFlags) {
    InLayout(1);
    A().paragraphFlags = kParaAlignCentre | kParaSingleSpacing | kParaVerticalBottom;
    EXPECT_EQ(Run(kAlignTextMenu, 12), Calls{"ArrangeLayoutObjects 17"});
    EXPECT_EQ(A().paragraphFlags & kParaHorizontalBits, 0);
    EXPECT_EQ(A().justification, kJustFull);
    EXPECT_EQ(Run(kAlignTextMenu, 6), Calls{"ArrangeLayoutObjects 18"});
    EXPECT_EQ(A().paragraphFlags & kParaVerticalBits, 0);
    // Left, single and top again: the default paragraph.
    Run(kAlignTextMenu, 1);
    EXPECT_EQ(Run(kLineSpacingMenu, 1), Calls{"ArrangeLayoutObjects 19"});
    EXPECT_FALSE(A().paragraphFlags & kParaNotDefault);
    Run(kLineSpacingMenu, 2);
    EXPECT_TRUE(A().paragraphFlags & kParaNotDefault);
    // Custom...: the dialog applies by itself.
    EXPECT_EQ(Run(kLineSpacingMenu, 4), Calls{"LineSpacingDialog 0"});
}

TEST_F(TextFormatTest, FormatMenuItems) {
    EXPECT_EQ(Run(kFormatMenu, kFormatTextItem), Calls{"TextFormatDialog"});
    EXPECT_EQ(Run(kFormatMenu, kFormatTextRulerItem),
              (Calls{"MarkRulerForUpdate", "SetViewOption 12 1 0", "MarkRulerForUpdate"}));
    // Use System Formats only where the file's formats differ.
    d_->formatFlags = 0;
    Run(kFormatMenu, kUseSystemFormatsItem);
    EXPECT_EQ(d_->formatFlags, 0u);
    d_->formatFlags = kDocFormatsDiffer;
    Run(kFormatMenu, kUseSystemFormatsItem);
    EXPECT_EQ(d_->formatFlags, kDocFormatsDiffer | kDocUseSystemFormats);
}

// Every Style item over every combination of the style bits (mixed or
// not, objects selected or not), every size from 1 to 500 through the four
// steps, every Align Text and Line Spacing item over every paragraph flag.
using TextFormatReferenceCheck = TextFormatTest;

TEST_F(TextFormatReferenceCheck, CommandsAgreeWithTheirTranscription) {
    const std::vector<uint16_t> bits = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040,
                                        0x0080, 0x0100, 0x0200, 0x0400, 0x2000, 0x4000};
    const std::vector<int16_t> styleItems = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16, 17};
    std::string input;
    std::vector<std::string> runs;
    // Every style as the default style changed; every 7th with objects
    // selected or a mixed selection (where the other bits only ride along).
    const auto step = [](int mixed, int selected) { return mixed || selected ? 7u : 1u; };
    for (int16_t item : styleItems)
        for (int mixed = 0; mixed < 2; ++mixed)
            for (int selected = 0; selected < 2; ++selected)
                runs.push_back("style " + std::to_string(item) + " " + std::to_string(mixed) + " " +
                               std::to_string(selected) + " " +
                               std::to_string(step(mixed, selected)));
    for (int16_t item = kSizeStepUp; item <= kSizeStepSmaller; ++item)
        for (int size = 1; size <= 500; ++size)
            runs.push_back("size " + std::to_string(item) + " " + std::to_string(size));
    for (int16_t item = 1; item <= 16; ++item)
        for (int flags = 0; flags < 0x200; ++flags)
            runs.push_back("align " + std::to_string(item) + " " + std::to_string(flags));
    for (int16_t item = 1; item <= 4; ++item)
        for (int flags = 0; flags < 0x200; ++flags)
            runs.push_back("spacing " + std::to_string(item) + " " + std::to_string(flags));
    for (const std::string& r : runs) input += r + "\n";
    const auto expected =
        ReferenceLines(QX_TEST_SCRIPTS "/text_format_reference.py", input, runs.size());
    ASSERT_EQ(expected.size(), runs.size());

    // The kind the last command applied to the selected objects (0: none).
    const auto kind = [] {
        const Calls& log = CallLog();
        const std::string head = "ArrangeLayoutObjects ";
        return log.empty() || log.back().rfind(head, 0) ? 0
                                                        : std::stoi(log.back().substr(head.size()));
    };
    int mismatches = 0;
    const auto check = [&](size_t i, const std::string& got) {
        const auto& e = expected[i];
        std::string want;
        for (size_t f = 0; f < e.size(); ++f) want += (f ? "\t" : "") + e[f];
        if (got != want && ++mismatches <= 10)
            ADD_FAILURE() << runs[i] << ": " << got << " against " << want;
    };
    size_t i = 0;
    d_->windowMode = kModeLayout;
    const std::string added = "ArrangeLayoutObjects 15";
    for (int16_t item : styleItems)
        for (int mixed = 0; mixed < 2; ++mixed)
            for (int selected = 0; selected < 2; ++selected, ++i) {
                d_->selectedObjectCount = int16_t(selected);
                uint64_t digest = 0;
                for (uint32_t index = 0; index < (1u << bits.size());
                     index += step(mixed, selected)) {
                    uint16_t current = 0;
                    for (size_t k = 0; k < bits.size(); ++k)
                        if (index >> k & 1) current = uint16_t(current | bits[k]);
                    A().style = current;
                    A().mixed[0] = mixed ? kMixedStyle : 0;
                    ClearCallLog();
                    StyleMenuCommand(d_, item);
                    const int applied = CallLog().back() == added ? 15 : 16;
                    digest = digest * 1000003u + uint64_t(A().style) * 32u + uint64_t(applied);
                }
                check(i, std::to_string(digest));
            }
    d_->selectedObjectCount = 1;
    for (int16_t item = kSizeStepUp; item <= kSizeStepSmaller; ++item)
        for (int size = 1; size <= 500; ++size, ++i) {
            A().size = int16_t(size);
            A().paragraphFlags = 0;
            StepTextSize(d_, item);
            check(i, std::to_string(A().size) + "\t" +
                         std::to_string(int((A().paragraphFlags & kParaCustomSize) != 0)));
        }
    for (int16_t item = 1; item <= 16; ++item)
        for (int flags = 0; flags < 0x200; ++flags, ++i) {
            A().paragraphFlags = uint16_t(flags);
            A().justification = ObjectJust(uint16_t(flags));
            ClearCallLog();
            AlignMenuCommand(d_, item);
            check(i, std::to_string(A().paragraphFlags) + "\t" + std::to_string(A().justification) +
                         "\t" + std::to_string(kind()));
        }
    for (int16_t item = 1; item <= 4; ++item)
        for (int flags = 0; flags < 0x200; ++flags, ++i) {
            A().paragraphFlags = uint16_t(flags);
            A().justification = ObjectJust(uint16_t(flags));
            ClearCallLog();
            LineSpacingMenuCommand(d_, item);
            check(i, std::to_string(A().paragraphFlags) + "\t" + std::to_string(kind()));
        }
}

}  // namespace
