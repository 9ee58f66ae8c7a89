// The Edit menu's clipboard commands on a field: Copy, Cut, Paste and
// Clear of the text (with the outside world's CF_TEXT read and written),
// styles kept or dropped, Undo after each, a clipboard that cannot be
// opened (2, nothing to undo); and on a container field: paste by the
// order of preference, Cut of an empty container, the flavour list's
// limit, Select All playing its sound; the Size palette following the
// layout's selection; the Paste item's source name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/docwindow/browse_areas.h"
#include "app/docwindow/clipboard_targets.h"
#include "app/docwindow/container_kinds.h"
#include "app/docwindow/edit_commands.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/typing_undo.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_tools.h"
#include "app/layout/size_palette_values.h"
#include "app/records/named_objects.h"
#include "app/support/alerts.h"
#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"
#include "app/support/scrap_calls.h"
#include "app/support/sound_calls.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_events.h"
#include "browse_form_support.h"
#include "plat/control.h"
#include "plat/sound.h"
#include "plat/ui.h"
#include "test_port.h"
#include "toolbox/port_coords.h"
#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/memory.h"
#include "win/windows.h"

namespace {

using namespace windowtest;

// What another program reads as CF_TEXT (Windows ANSI, CR LF), without the
// terminating zero.
std::string OutsideText() {
    const auto bytes = plat::OtherProgramReadsClipboardData(CF_TEXT);
    if (!bytes) return "<none>";
    std::string s(bytes->begin(), bytes->end());
    return s.substr(0, s.find('\0'));
}
// Another program puts CF_TEXT.
void OutsidePuts(const std::string& text) {
    ASSERT_TRUE(plat::OtherProgramEmptiesClipboard());
    std::vector<BYTE> bytes(text.begin(), text.end());
    bytes.push_back(0);
    ASSERT_TRUE(plat::OtherProgramPutsClipboardData(CF_TEXT, bytes));
}

class ClipboardCommandTest : public BrowseFormTest {
  protected:
    void TearDown() override {
        if (clipboardHeld_) CloseClipboard();
        BrowseFormTest::TearDown();
    }
    QTEHandle Editor() { return EditState().editor; }
    void Select(int32_t from, int32_t to) { QTESetSelect(from, to, Editor()); }
    // Another window holds the clipboard open: every put and empty fails.
    void HoldClipboard() { clipboardHeld_ = OpenClipboard(nullptr) != 0; }

    bool clipboardHeld_ = false;
};

// Copy, Cut, Paste and Clear of the field's text, each then undone and
// redone; what another program reads after Copy and Cut.
TEST_F(ClipboardCommandTest, TextCommandsChangeTheFieldAndUndoInTurn) {
    Form("Caf\x8E noir");  // "Café noir" in the Macintosh set
    Enter(name_);
    struct Case {
        const char* what;
        int32_t from, to;
        void (*command)(DocumentRecord*);
        std::string after, outside;
        uint8_t undoKind;
    };
    const Case cases[] = {
        {"Copy", 0, 4, [](DocumentRecord* w) { CopySelection(w); }, "Caf\x8E noir", "Caf\xE9", 0},
        {"Cut", 0, 5, CutCommand, "noir", "Caf\xE9 ", UndoByte(UndoKind::kCut)},
        {"Paste over the selection", 5, 9, [](DocumentRecord* w) { PasteCommand(w, false); },
         "Caf\x8E Caf\x8E", "Caf\xE9", UndoByte(UndoKind::kPaste)},
        {"Clear", 3, 9, [](DocumentRecord* w) { ClearCommand(w, kClearSelection); }, "Caf",
         "Caf\xE9", UndoByte(UndoKind::kClear)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TypeIntoActiveField("Caf\x8E noir"));
        if (std::string(c.what) == "Paste over the selection") OutsidePuts("Caf\xE9");
        d_->undoKind = 0;
        Select(c.from, c.to);
        c.command(d_);
        EXPECT_EQ(ActiveFieldText(), c.after);
        EXPECT_EQ(OutsideText(), c.outside);
        EXPECT_EQ(d_->undoKind, c.undoKind);
        EXPECT_TRUE(Reported().empty());
        if (c.undoKind == 0) continue;
        UndoLastEdit(d_);
        EXPECT_EQ(ActiveFieldText(), "Caf\x8E noir") << "undone";
        UndoLastEdit(d_);
        EXPECT_EQ(ActiveFieldText(), c.after) << "redone";
    }
}

// Text put by another program with accents comes in unchanged, in the
// Macintosh set inside; and goes out again as it came.
TEST_F(ClipboardCommandTest, AccentedTextRoundTripsThroughTheOutsideClipboard) {
    Form("");
    Enter(name_);
    const std::string windows = "Jos\xE9 M\xFCller \xC5ngstr\xF6m",
                      mac = "Jos\x8E M\x9Fller \x81ngstr\x9Am";
    OutsidePuts(windows);
    PasteCommand(d_, false);
    EXPECT_EQ(ActiveFieldText(), mac);
    OutsidePuts("-");
    Select(0, kQTEMaxText);
    CopySelection(d_);
    EXPECT_EQ(OutsideText(), windows);
}

// A styled paste keeps the copied runs' face; Shift (plain), and Find
// mode or a field not of type text, take the field's own style.
TEST_F(ClipboardCommandTest, PlainPasteDropsTheCopiedStyles) {
    Form("bold rest");
    Enter(name_);
    Select(0, 4);
    TextStyle bold{};
    bold.face = kFaceBold;
    ASSERT_TRUE(QTESetStyle(2, &bold, Editor()));  // the face alone
    CopySelection(d_);
    EXPECT_TRUE(TestScrap(ScrapType("QXST"))) << "the style mode word beside the runs";
    struct Case {
        const char* what;
        bool plain, findOrNotText;
        bool boldAfter;
    };
    const Case cases[] = {
        {"styled", false, false, true},
        {"Shift: plain", true, false, false},
        {"Find mode: always plain", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t flags = EditState().flags;
        if (c.findOrNotText) EditState().flags |= kEditFindOrNotText;
        Select(9, 9);
        PasteCommand(d_, c.plain);
        TextStyle at{};
        QTEGetStyle(10, &at, Editor());
        EXPECT_EQ((at.face & kFaceBold) != 0, c.boldAfter);
        EditState().flags = flags;
        UndoLastEdit(d_);
        EXPECT_EQ(ActiveFieldText(), "bold rest");
    }
}

// A clipboard that cannot be opened: Copy and Cut report 2, nothing is
// cut, and the window has nothing to undo.
TEST_F(ClipboardCommandTest, AClipboardFailureReportsTwoAndLeavesNothingToUndo) {
    Form("Oslo");
    Enter(name_);
    HoldClipboard();
    ASSERT_TRUE(clipboardHeld_);
    SetNoAlertsMode(true);
    for (void (*command)(DocumentRecord*) : {CopySelection, CutCommand}) {
        Reported().clear();
        d_->undoKind = UndoByte(UndoKind::kTyping);
        Select(0, 4);
        command(d_);
        EXPECT_EQ(Reported(), std::vector<int16_t>{kClipboardFailed});
        EXPECT_EQ(d_->undoKind, 0);
        EXPECT_EQ(ActiveFieldText(), "Oslo");
    }
    SetNoAlertsMode(false);
}

// Paste As offers the text kinds for a field and pastes the chosen one;
// a clipboard that changed while the dialog was open reports 3950 and
// pastes nothing.
TEST_F(ClipboardCommandTest, PasteAsPastesTheChosenKindUnlessTheClipboardChanged) {
    Form("x");
    Enter(name_);
    OutsidePuts("chosen");
    ScanClipboardFlavours();
    const std::vector<PasteAsEntry> entries = SetupPasteAsList(d_, ClipboardFlavours());
    std::vector<OSType> codes;
    for (const PasteAsEntry& e : entries) codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<OSType>{kinds::kText.scrap(), kinds::kWinText.scrap()}));
    struct Case {
        const char* what;
        PasteAsChooser chooser;
        std::string after;
        std::vector<int16_t> reported;
    };
    const Case cases[] = {
        {"plain text chosen",
         [](const std::vector<PasteAsEntry>&, bool, PasteAsChoice* c) -> int16_t {
             c->code = kinds::kWinText.scrap();
             return kPasteAsChosen;
         },
         "chosen",
         {}},
        {"the clipboard changed meanwhile",
         [](const std::vector<PasteAsEntry>&, bool, PasteAsChoice* c) -> int16_t {
             OutsidePuts("other");
             c->code = kinds::kWinText.scrap();
             return kPasteAsChosen;
         },
         "x",
         {kPasteAsChangedError}},
        {"cancelled", nullptr, "x", {}},
    };
    SetNoAlertsMode(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TypeIntoActiveField("x"));
        Reported().clear();
        const PasteAsChooser saved = InstallPasteAsChooser(c.chooser);
        Select(0, 1);
        PasteAsCommand(d_);
        InstallPasteAsChooser(saved);
        EXPECT_EQ(ActiveFieldText(), c.after);
        EXPECT_EQ(Reported(), c.reported);
        OutsidePuts("chosen");
    }
    SetNoAlertsMode(false);
}

// ---- Containers ---------------------------------------------------------------------------

// The kinds of the active container's stored value, in order.
std::vector<std::string> StoredKinds(DocumentRecord* d) {
    std::vector<std::string> out;
    FlavorList l{};
    ClearFlavorList(&l);
    if (!ReadContainerValue(d, objects::kContainer, EditState().containerKey.data(), &l))
        return out;
    for (uint16_t i = 0; i < l.count; ++i) {
        const OSType t = l.items[i].type;
        out.push_back({char(t >> 24), char(t >> 16), char(t >> 8), char(t)});
    }
    DisposeFlavorList(&l);
    return out;
}

void PutItems(const std::vector<const char*>& codes) {
    ASSERT_EQ(ZeroScrap(), noErr);
    // A PICT of an empty frame: size, frame, version 1, end.
    const uint8_t pict[] = {0, 14, 0, 0, 0, 0, 0, 8, 0, 8, 0x11, 0x01, 0xFF, 0};
    for (const char* code : codes) {
        const ContainerKind k{{code[0], code[1], code[2], code[3], 0}};
        ASSERT_EQ(PutScrap(sizeof pict, k.scrap(), pict), noErr) << code;
    }
}

TEST_F(ClipboardCommandTest, ContainerPasteTakesTheKindsInOrderOfPreference) {
    Form("");
    Enter(picture_);
    struct Case {
        const char* what;
        std::vector<const char*> offered;
        bool compatible, bitmapFirst;
        std::vector<std::string> stored;
    };
    const std::vector<Case> cases = {
        {"GIF with compatible graphics", {"GIFf", "PICT"}, true, false, {"GIFf", "PICT"}},
        {"GIF without them", {"GIFf", "PICT"}, false, false, {"GIFf"}},
        {"JPEG with compatible graphics", {"JPEG", "PICT"}, true, false, {"JPEG", "PICT"}},
        {"PICT and EPS", {"PICT", "EPS "}, true, false, {"PICT", "EPS "}},
        {"a document reference wins", {"PTFR", "PICT", "GIFf"}, true, false, {"PTFR"}},
        {"a movie path and a sound",
         {"PATH", "snd ", "PICT"},
         true,
         false,
         {"PATH", "snd ", "PICT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutItems(c.offered);
        d_->documentOptions = c.compatible ? 0 : kNoCompatibleGraphics;
        PasteCommand(d_, c.bitmapFirst);
        EXPECT_EQ(StoredKinds(d_), c.stored);
        EXPECT_EQ(d_->undoKind, UndoByte(UndoKind::kPaste));
        EXPECT_TRUE(Reported().empty());
    }
    d_->documentOptions = 0;
}

// Cut of an empty container cuts nothing: the clipboard keeps its text and
// there is nothing to undo. Cut of a full one empties the field, and Undo
// brings the value back.
TEST_F(ClipboardCommandTest, CutOfAnEmptyContainerKeepsTheClipboard) {
    Form("");
    Enter(picture_);
    OutsidePuts("kept");
    d_->undoKind = UndoByte(UndoKind::kTyping);
    CutCommand(d_);
    EXPECT_EQ(OutsideText(), "kept");
    EXPECT_EQ(d_->undoKind, 0);
    PutItems({"GIFf"});
    PasteCommand(d_, false);
    ASSERT_EQ(StoredKinds(d_), std::vector<std::string>{"GIFf"});
    const auto key = EditState().containerKey;
    OutsidePuts("replaced");
    CutCommand(d_);
    EXPECT_EQ(EditState().containerKey[0], 0);
    EXPECT_TRUE(TestScrap(kinds::kGif.scrap()));
    EXPECT_FALSE(TestScrap(kinds::kText.scrap()));
    EXPECT_EQ(d_->undoKind, UndoByte(UndoKind::kCut));
    UndoLastEdit(d_);
    EXPECT_EQ(EditState().containerKey, key) << "the value is back";
    // Leaving the field keeps the value the undo brought back.
    ASSERT_TRUE(ExitCurrentField(1));
    Enter(picture_);
    EXPECT_EQ(StoredKinds(d_), std::vector<std::string>{"GIFf"});
    EXPECT_TRUE(Reported().empty());
}

// Copy of a container: a value with a PICT and a metafile offers the
// metafile alone; one with a JPEG and no PICT offers the JPEG and a PICT
// made from it.
TEST_F(ClipboardCommandTest, ContainerCopyOffersTheKindsByTheValuesRules) {
    Form("");
    Enter(picture_);
    HDC recorder = CreateMetaFileA(nullptr);
    ASSERT_NE(recorder, nullptr);
    Rectangle(recorder, 0, 0, 100, 50);
    const METAFILEPICT picture{8, 2540, 1270, CloseMetaFile(recorder)};
    struct Case {
        const char* what;
        bool metafile;
        std::vector<const char*> items;
        std::vector<const char*> offered, absent;
    };
    const std::vector<Case> cases = {
        {"PICT and META", true, {}, {"META"}, {"PICT"}},
        {"JPEG alone", false, {"JPEG"}, {"JPEG", "PICT"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlavorList list{};
        ClearFlavorList(&list);
        if (c.metafile) {
            ASSERT_EQ(AddMetafileFlavours(&picture, &list, false), noErr);
        }
        for (const char* code : c.items) {
            Handle h = NewHandle(4);
            std::memcpy(*h, "\xFF\xD8\xFF\xD9", 4);
            const ContainerKind k{{code[0], code[1], code[2], code[3], 0}};
            ASSERT_TRUE(
                AddScrapFlavor(&list, k.list(), reinterpret_cast<uint64_t>(h), kFlavorHandle));
        }
        ASSERT_EQ(StoreFlavoursInContainer(d_, &list, UndoByte(UndoKind::kPaste)), 0);
        DisposeFlavorList(&list);
        CopySelection(d_);
        for (const char* code : c.offered)
            EXPECT_TRUE(TestScrap(ContainerKind{{code[0], code[1], code[2], code[3], 0}}.scrap()))
                << code;
        for (const char* code : c.absent)
            EXPECT_FALSE(TestScrap(ContainerKind{{code[0], code[1], code[2], code[3], 0}}.scrap()))
                << code;
        EXPECT_TRUE(Reported().empty());
    }
    DeleteMetaFile(picture.hMF);
}

// A paste that would gather more flavours than a list holds is refused
// with 2 before anything is stored.
TEST_F(ClipboardCommandTest, AGatherPastTheListsLimitIsRefused) {
    Form("");
    Enter(picture_);
    FlavorList list{};
    ClearFlavorList(&list);
    for (uint16_t i = 0; i < kMaxFlavors; ++i)
        ASSERT_TRUE(AddScrapFlavor(&list, FourChars("TEXT"),
                                   reinterpret_cast<uint64_t>(NewHandle(1)), kFlavorHandle));
    PutItems({"GIFf"});
    EXPECT_EQ(AddClipboardFlavour(&list, kinds::kGif.scrap(), d_), kClipboardFailed);
    EXPECT_EQ(list.count, kMaxFlavors);
    DisposeFlavorList(&list);
}

// Select All while a container is active activates it: a sound is played
// and the value stays; an empty container without a recording device
// stays empty.
TEST_F(ClipboardCommandTest, SelectAllOnAContainerPlaysItsSound) {
    Form("");
    Enter(picture_);
    HWND frame = CreateWindowExA(0, "STATIC", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
    FrameWindow = frame;
    SoundCaps() = SoundCapabilities{true, false, true};
    SelectAllCommand(d_, false);
    EXPECT_EQ(EditState().containerKey[0], 0) << "no recording without a device";
    // 64 rising samples, 8 bits, one channel, 11025 Hz.
    std::vector<uint8_t> samples(64);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(0x40 + i);
    const auto le = [](std::vector<uint8_t>& out, uint32_t v, int bytes) {
        for (int b = 0; b < bytes; ++b) out.push_back(uint8_t(v >> (8 * b)));
    };
    std::vector<uint8_t> wave = {'R', 'I', 'F', 'F'};
    le(wave, uint32_t(36 + samples.size()), 4);
    for (const char c : std::string("WAVEfmt ")) wave.push_back(uint8_t(c));
    le(wave, 16, 4);
    le(wave, 1, 2);
    le(wave, 1, 2);
    le(wave, 11025, 4);
    le(wave, 11025, 4);
    le(wave, 1, 2);
    le(wave, 8, 2);
    for (const char c : std::string("data")) wave.push_back(uint8_t(c));
    le(wave, uint32_t(samples.size()), 4);
    wave.insert(wave.end(), samples.begin(), samples.end());
    FlavorList list{};
    ClearFlavorList(&list);
    ASSERT_EQ(AddWaveFlavours(wave.data(), int32_t(wave.size()), &list), noErr);
    ASSERT_EQ(StoreFlavoursInContainer(d_, &list, UndoByte(UndoKind::kPaste)), 0);
    DisposeFlavorList(&list);
    const auto key = EditState().containerKey;
    const uint8_t undo = d_->undoKind;
    plat::UseMachineClock();  // the headless device plays in real time
    (void)plat::TakeWaveOutput();
    SelectAllCommand(d_, false);
    EXPECT_EQ(plat::TakeWaveOutput().bytes, samples);
    EXPECT_EQ(EditState().containerKey, key);
    EXPECT_EQ(d_->undoKind, undo);
    EXPECT_TRUE(Reported().empty());
    SoundCaps() = SoundCapabilities{};
    FrameWindow = nullptr;
    DestroyWindow(frame);
}

// The Size palette shows the selection's bounds (points from the page's
// corner) after every change of it, and nothing while it is closed.
TEST_F(ClipboardCommandTest, TheSizePaletteFollowsTheSelection) {
    Form("Ann");  // the name at 10,10-200,30 and the picture at 10,40-200,100
    d_->windowMode = kModeLayout;
    SetSizePaletteOpen(true);
    struct Case {
        const char* what;
        void (*change)(DocumentRecord*);
        SizeValues shown;
    };
    const Case cases[] = {
        {"a click on the picture",
         [](DocumentRecord* w) { (void)SelectLayoutObjectAt(w, MakePoint(50, 60), false); },
         {10, 40, 200, 100, 190, 60}},
        {"Shift and a click on the name adds it",
         [](DocumentRecord* w) { (void)SelectLayoutObjectAt(w, MakePoint(50, 20), true); },
         {10, 10, 200, 100, 190, 90}},
        {"Shift and a click on the picture takes it away",
         [](DocumentRecord* w) { (void)SelectLayoutObjectAt(w, MakePoint(50, 60), true); },
         {10, 10, 200, 30, 190, 20}},
        {"a click on nothing",
         [](DocumentRecord* w) { (void)SelectLayoutObjectAt(w, MakePoint(230, 110), false); },
         {}},
        {"Select All",
         [](DocumentRecord* w) { SelectAllCommand(w, false); },
         {10, 10, 200, 100, 190, 90}},
        {"Select All, then Clear",
         [](DocumentRecord* w) {
             SelectAllCommand(w, false);
             ClearCommand(w, kClearSelection);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(d_);
        EXPECT_EQ(SizePaletteShown(), c.shown);
    }
    SetSizePaletteOpen(false);
    UndoLastEdit(d_);  // the cleared objects back
    SelectAllCommand(d_, false);
    EXPECT_TRUE(SizePaletteAllZero());
}

// The Paste item's source name: the OLE object's type, "Linked " before a
// link offered alone, in the program's set, at most 255 characters.
TEST_F(ClipboardCommandTest, ThePasteSourceNameNamesTheClipboardsObject) {
    ASSERT_TRUE(ResourceInstance != nullptr || LoadResourceLibrary());
    const auto offering = [](std::initializer_list<FlavourIndex> kinds) {
        FlavourSet set;
        for (const FlavourIndex k : kinds) set.Add(k);
        return set;
    };
    struct Case {
        const char* what;
        FlavourSet offered;
        std::string type, name;
    };
    const std::vector<Case> cases = {
        {"an embedded object", offering({kFlavourEmbedded}), "Paintbrush Picture",
         "Paintbrush Picture"},
        {"a link alone", offering({kFlavourLinkSource}), "Paintbrush Picture",
         "Linked Paintbrush Picture"},
        {"a link with an object", offering({kFlavourLinkSource, kFlavourEmbedSource}), "Sheet",
         "Sheet"},
        {"a link with a file name", offering({kFlavourLinkSource, kFlavourFileName}), "Sheet",
         "Sheet"},
        {"no object", offering({kFlavourLinkSource}), "", ""},
        {"Windows ANSI", offering({kFlavourEmbedded}), "Caf\xE9", "Caf\x8E"},
        {"a long type", offering({kFlavourLinkSource}), std::string(300, 'x'),
         "Linked " + std::string(248, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PasteSourceNameFor(c.offered, c.type), c.name);
    }
}

// Select All's kind mask by tool: the pointer selects every kind, the line
// tool lines and their kin together, Shift the kinds selected now.
TEST(SelectAllKindMaskTest, ToolsAndShiftChooseTheKinds) {
    struct Case {
        uint8_t tool;
        bool same;
        uint32_t selected, mask;
    };
    const Case cases[] = {
        {1, false, 0, 0},
        {2, false, 0, 1u << 1},
        {3, false, 0, 1u << 3 | 1u << 4},
        {4, false, 0, 1u << 5},
        {4, true, 1u << 3, 1u << 3 | 1u << 4},
        {1, true, 1u << 0 | 1u << 7, 1u << 0 | 1u << 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectAllKindMask(c.tool, c.same, c.selected), c.mask) << int(c.tool) << c.same;
}

}  // namespace
