// An active container field as the user works it: Delete empties it (an OLE
// object's as well) and Undo brings the value back; Space in an empty field
// records a sound through the Sound Record dialog on the headless input,
// stored, played back, undone, and read back by sox; two quick clicks on a
// movie play it, two slow ones start drags; the context menu's items by
// what the field holds, a link opened only through the desktop's opener
// (a file link after the user agreed), and what a drag out takes.
#include "app/docwindow/container_actions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/clipboard_targets.h"
#include "app/docwindow/container_kinds.h"
#include "app/docwindow/edit_commands.h"
#include "app/docwindow/field_clicks.h"
#include "app/docwindow/field_context_menu.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_movie_calls.h"
#include "app/docwindow/undo_actions.h"
#include "app/layout/layout_lists.h"
#include "app/records/named_objects.h"
#include "app/support/memory_calls.h"
#include "app/support/menu_calls.h"
#include "app/support/sound_calls.h"
#include "app/support/toolbox_context.h"
#include "browse_form_support.h"
#include "plat/control.h"
#include "plat/sound.h"
#include "plat/ui.h"
#include "plat/ui_input.h"
#include "toolbox/datetime.h"
#include "toolbox/menus.h"
#include "win/windows.h"

namespace {

using namespace windowtest;

// The movie code's part, played by a stand-in that keeps what it was asked.
std::vector<std::string>& MovieCalls() {
    static std::vector<std::string> calls;
    return calls;
}
FieldMovieCalls RecordingMovies() {
    FieldMovieCalls c;
    c.available = [] { return true; };
    // As the movie code does: an open movie's controller is active.
    c.open = [](DocumentRecord*) {
        MovieCalls().push_back("open");
        EditState().flags |= kEditMovie | kEditMovieController;
    };
    c.play = [](const WindowEvent*) { MovieCalls().push_back("play"); };
    c.close = [] {
        MovieCalls().push_back("close");
        EditState().flags &= uint16_t(~(kEditMovie | kEditMovieController));
    };
    c.draw = [] { MovieCalls().push_back("draw"); };
    return c;
}

// The drags started, by the region's box.
std::vector<RECT>& Drags() {
    static std::vector<RECT> drags;
    return drags;
}

constexpr uint16_t kKeyDelete = 127, kKeyBackspace = 8, kKeyClear = 27, kKeySpace = 32;
constexpr uint16_t kEscapeKey = 53 << 8 | 27;
constexpr int kRecordButton = 101, kStopButton = 102;
// The alert every reported error shows.
constexpr int16_t kReporterAlert = 9999;

class ContainerActionsTest : public BrowseFormTest {
  protected:
    void SetUp() override {
        BrowseFormTest::SetUp();
        savedMovies_ = InstallFieldMovieCalls(RecordingMovies());
        MovieCalls().clear();
        Drags().clear();
        SetSelectionDragStarter([](const WindowEvent*, HRGN local, HRGN) {
            RECT box{};
            GetRgnBox(local, &box);
            Drags().push_back(box);
        });
        frame_ = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
        FrameWindow = frame_;
        SetSoundCaps(WinSoundInit());
        ASSERT_EQ(InitShellMenus(nullptr, frame_), noErr);
    }
    void TearDown() override {
        SetSelectionDragStarter(nullptr);
        InstallFieldMovieCalls(savedMovies_);
        DisposeShellMenus();
        FrameWindow = nullptr;
        DestroyWindow(frame_);
        SetSoundCaps(0);
        BrowseFormTest::TearDown();
    }
    // The container's value made of items of the codes (a few bytes each).
    void Store(const std::vector<const char*>& codes) {
        FlavorList list{};
        ClearFlavorList(&list);
        for (const char* code : codes) {
            Handle h = NewHandle(16);
            std::memset(*h, 0, 16);
            const ContainerKind k{{code[0], code[1], code[2], code[3], 0}};
            ASSERT_TRUE(
                AddScrapFlavor(&list, k.list(), reinterpret_cast<uint64_t>(h), kFlavorHandle));
        }
        ASSERT_EQ(PasteFlavorsIntoContainer(&list, UndoByte(UndoKind::kPaste)), 0);
        DisposeFlavorList(&list);
        d_->undoKind = 0;
    }
    static void Key(uint16_t key, uint16_t modifiers = 0) {
        WindowEvent e;
        e.what = 3;
        e.message = key;
        e.modifiers = modifiers;
        e.when = TickCount();
        ContainerKey(key, &e);
    }
    Point InPicture() const {
        const Rect& f = EditState().frame;
        return MakePoint(int16_t((f.left + f.right) / 2), int16_t((f.top + f.bottom) / 2));
    }
    void Click(Point where, uint32_t when, uint16_t modifiers = 0) {
        WindowEvent e;
        e.what = kMouseDownEvent;
        e.where = where;
        e.when = when;
        e.modifiers = modifiers;
        ASSERT_TRUE(FieldClick(d_, &e));
    }
    // Plays the user in the Sound Record dialog: Record, the clock moved
    // on by millis, Stop, then the closing button.
    void AnswerRecorder(uint32_t millis, int closing) {
        plat::SetIdleHook([this, millis, closing](const plat::IdleState& state) {
            if (state.title != "Sound Record") return false;
            const auto press = [&](int item) {
                SendMessageA(state.active, WM_COMMAND, MAKEWPARAM(item, BN_CLICKED),
                             LPARAM(GetDlgItem(state.active, item)));
            };
            if (recorderStep_ == 0) {
                press(kRecordButton);
            } else if (recorderElapsed_ < millis) {
                plat::AdvanceClock(50);
                recorderElapsed_ += 50;
                return true;
            } else if (recorderStep_ == 1) {
                press(kStopButton);
            } else {
                press(closing);
            }
            ++recorderStep_;
            return true;
        });
    }

    FieldMovieCalls savedMovies_;
    HWND frame_ = nullptr;
    int recorderStep_ = 0;
    uint32_t recorderElapsed_ = 0;
};

std::vector<std::string> StoredKinds(DocumentRecord* d) {
    std::vector<std::string> out;
    FlavorList l{};
    ClearFlavorList(&l);
    if (!ReadObjectEntry(d, objects::kContainer, EditState().containerKey.data(), &l)) return out;
    for (uint16_t i = 0; i < l.count; ++i) {
        const OSType t = l.items[i].type;
        out.push_back({char(t >> 24), char(t >> 16), char(t >> 8), char(t)});
    }
    return out;
}

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out;
}

// Backspace, Delete and Clear empty the field whatever it holds (an OLE
// object too, released first), as one Delete that Undo takes back; the
// Escape key (character 27 as well) is no Clear: it beeps and keeps it.
TEST_F(ContainerActionsTest, DeleteKeysEmptyTheFieldUndoably) {
    Form("");
    Enter(picture_);
    struct Case {
        const char* what;
        std::vector<const char*> value;
        uint16_t key;
        bool empties;
    };
    const Case cases[] = {
        {"Delete of an OLE object", {"OLER", "EMBO", "PICT"}, kKeyDelete, true},
        {"Backspace of a picture", {"PICT"}, kKeyBackspace, true},
        {"Clear of a sound", {"snd "}, kKeyClear, true},
        {"the Escape key keeps a picture", {"PICT"}, kEscapeKey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.value);
        const auto key = EditState().containerKey;
        const unsigned beeps = plat::MessageBeepCount();
        Key(c.key);
        if (!c.empties) {
            EXPECT_EQ(EditState().containerKey, key);
            EXPECT_EQ(plat::MessageBeepCount(), beeps + 1);
            continue;
        }
        EXPECT_EQ(EditState().containerKey[0], 0);
        EXPECT_EQ(EditState().flags & (kEditOleObject | kEditMovie), 0);
        EXPECT_EQ(d_->undoKind, UndoByte(UndoKind::kDelete));
        UndoLastEdit(d_);
        EXPECT_EQ(EditState().containerKey, key) << "Undo brings the value back";
        EXPECT_EQ(StoredKinds(d_), std::vector<std::string>(c.value.begin(), c.value.end()));
        const bool object = std::string(c.value[1 % c.value.size()]) == "EMBO";
        EXPECT_EQ((EditState().flags & kEditOleObject) != 0, object) << "shown again";
    }
    EXPECT_TRUE(Reported().empty());
}

// A field that may not be changed refuses new content with 201, and a
// text field is no container.
TEST_F(ContainerActionsTest, StoringIntoAFieldThatTakesNoContainerIsRefused) {
    Form("text");
    FlavorList list{};
    ClearFlavorList(&list);
    Enter(name_);
    EXPECT_EQ(PasteFlavorsIntoContainer(&list, UndoByte(UndoKind::kPaste)), kNotModifiable);
    ASSERT_TRUE(ExitCurrentField(0));
    Enter(picture_);
    EditState().flags |= kEditReadOnly;
    EXPECT_EQ(PasteFlavorsIntoContainer(&list, UndoByte(UndoKind::kPaste)), kNotModifiable);
    responder.ExpectAlert(kReporterAlert, 1);
    Key(kKeyDelete);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kNotModifiable});
}

// What a drag out takes: the selected text of a text field, nothing
// (3000) once no field is active.
TEST_F(ContainerActionsTest, TheActiveValueIsTheSelectionOrNothing) {
    Form("Cafe noir");
    Enter(name_);
    {
        EditorPortScope port;
        QTESetSelect(0, 4, EditState().editor);
    }
    Handle bytes = NewHandle(0);
    FieldValueAccessor value{};
    InitValueAccessor(nullptr, bytes, 0, &value);
    ASSERT_EQ(ReadActiveFieldValue(&value), 0);
    EXPECT_EQ(std::string(*bytes, *bytes + value.length), "Cafe");
    DisposeValueAccessor(&value);
    ASSERT_TRUE(ExitCurrentField(1));
    InitValueAccessor(nullptr, bytes, 0, &value);
    EXPECT_EQ(ReadActiveFieldValue(&value), kNoActiveValue);
    DisposeValueAccessor(&value);
    DisposeHandle(bytes);
}

// Space in the empty field opens the recorder; the take becomes the value
// (undo kind Paste, undone and redone), plays back as recorded, and sox
// reads its rate and length from the wave the field gives out. A cancelled
// take stores nothing.
TEST_F(ContainerActionsTest, SpaceInAnEmptyFieldRecordsASoundThatCanBeUndone) {
    Form("");
    Enter(picture_);
    std::vector<uint8_t> fed(20000);
    for (size_t i = 0; i < fed.size(); ++i) fed[i] = uint8_t(0x40 + (i * 7) % 0x80);
    AnswerRecorder(600, IDCANCEL);
    Key(kKeySpace);
    EXPECT_EQ(EditState().containerKey[0], 0) << "cancelled: nothing stored";
    recorderStep_ = 0;
    recorderElapsed_ = 0;
    plat::SupplyWaveInput(fed);
    AnswerRecorder(600, IDOK);
    Key(kKeySpace);
    ASSERT_EQ(StoredKinds(d_), std::vector<std::string>{"snd "});
    EXPECT_EQ(d_->undoKind, UndoByte(UndoKind::kPaste));
    EXPECT_TRUE(Reported().empty());

    // Played back: the samples recorded, in order (the clock moved on
    // meanwhile, as the sound plays to its end before the call returns).
    (void)plat::TakeWaveOutput();
    {
        std::atomic<bool> played{false};
        std::thread clock([&played] {
            while (!played) {
                plat::AdvanceClock(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        PlayContainerSound();
        played = true;
        clock.join();
    }
    const std::vector<uint8_t> heard = plat::TakeWaveOutput().bytes;
    ASSERT_GT(heard.size(), 0u);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), fed.begin()));

    // The wave the field gives out, as another program reads it.
    Handle wave = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(
        ContainerAsWave(d_, objects::kContainer, EditState().containerKey.data(), &wave, &size));
    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / "recorded_container.wav";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(*wave), size);
    }
    DisposeHandle(wave);
    EXPECT_EQ(Shell("sox --i -r " + path.string()), "11025\n");
    EXPECT_EQ(Shell("sox --i -s " + path.string()), std::to_string(heard.size()) + "\n");
    std::filesystem::remove(path);

    const auto recorded = EditState().containerKey;
    UndoLastEdit(d_);
    EXPECT_EQ(EditState().containerKey[0], 0) << "undone";
    UndoLastEdit(d_);
    EXPECT_EQ(EditState().containerKey, recorded) << "redone";
    EXPECT_TRUE(Reported().empty());
}

// Two clicks on a movie within the double-click time play it; two
// farther apart each start a drag of the field's frame while the mouse
// moves with the button down, and do nothing when it was let go. The movie
// draws itself in its frame and is closed when the field is left.
TEST_F(ContainerActionsTest, QuickClicksPlayAMovieSlowOnesStartDrags) {
    Form("");
    Enter(picture_);
    Store({"moov", "PICT"});
    ASSERT_NE(EditState().flags & kEditMovie, 0);
    const uint32_t dbl = GetDblTime();
    struct Case {
        const char* what;
        uint32_t apart;  // ticks
        bool held;
        std::vector<std::string> movie;
        size_t drags;
    };
    const Case cases[] = {
        {"quick clicks play", dbl - 1, false, {"play"}, 0},
        {"slow clicks, the mouse let go", dbl + 1, false, {}, 0},
        {"slow clicks, the mouse dragged", dbl + 1, true, {}, 2},
    };
    const Point at = InPicture();
    POINT screen{PointH(at), PointV(at)};
    ClientToScreen(d_->window, &screen);
    uint32_t when = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieCalls().clear();
        Drags().clear();
        when += 10 * dbl;  // long after the last case's clicks
        for (int click = 0; click < 2; ++click) {
            if (c.held) {
                plat::MouseDown(plat::MouseButton::Left, screen);
                plat::MouseMove(POINT{screen.x + 20, screen.y + 20});
            }
            Click(at, when + uint32_t(click) * c.apart);
            if (c.held) plat::MouseUp(plat::MouseButton::Left, POINT{screen.x + 20, screen.y + 20});
        }
        EXPECT_EQ(MovieCalls(), c.movie);
        ASSERT_EQ(Drags().size(), c.drags);
        const Rect& f = EditState().frame;
        for (const RECT& r : Drags())
            EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                      (std::vector<LONG>{f.left, f.top, f.right, f.bottom}));
    }
    // A redraw of the record leaves the movie's frame to the movie.
    MovieCalls().clear();
    SavedFieldClip saved;
    ASSERT_TRUE(ProtectActiveFieldForUpdate(d_, &saved, true));
    const Rect& f = EditState().frame;
    EXPECT_EQ(
        (std::vector<int16_t>{saved.box.left, saved.box.top, saved.box.right, saved.box.bottom}),
        (std::vector<int16_t>{f.left, f.top, f.right, f.bottom}));
    RestoreAfterUpdate(d_, &saved, true);
    EXPECT_EQ(MovieCalls(), std::vector<std::string>{"draw"});
    // Leaving the field closes the movie.
    MovieCalls().clear();
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(MovieCalls(), std::vector<std::string>{"close"});
}

// The menu's own items by what the active field holds: the link under the
// click first and default, the container's action first and default
// (enabled as the machine allows), nothing of its own for a picture.
std::string ItemText(MenuHandle menu, int16_t item) {
    Str255 text{};
    GetItem(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST_F(ContainerActionsTest, TheMenuOffersWhatTheFieldHolds) {
    struct Case {
        const char* what;
        std::string text;                // typed into the name field; empty: the picture field
        std::vector<const char*> value;  // the picture field's
        bool canRecord;
        std::string first;
        int16_t entry;  // 0: no item of its own
        bool enabled;
    };
    const Case cases[] = {
        {"a link",
         "http://example.com/page",
         {},
         true,
         "Open http://example.com/page",
         kOpenLinkItem,
         true},
        {"plain text", "no link here", {}, true, "", 0, false},
        {"an empty container", "", {}, true, "Record Sound", kRecordSoundItem, true},
        {"no sound input", "", {}, false, "Record Sound", kRecordSoundItem, false},
        {"a sound", "", {"snd "}, true, "Play Sound", kPlaySoundItem, true},
        {"a movie", "", {"moov", "PICT"}, true, "Play Movie", kPlayMovieItem, true},
        {"a picture", "", {"PICT"}, true, "", 0, false},
    };
    Form("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text.empty()) {
            Enter(picture_);
            if (c.value.empty())
                Key(kKeyDelete);
            else
                Store(c.value);
        } else {
            Enter(name_);
            ASSERT_TRUE(TypeIntoActiveField(c.text));
        }
        SetSoundCaps(c.canRecord ? kSoundInitDone | kSoundCanRecord : kSoundInitDone);
        const Rect& r = EditState().textRect;
        ContextMenu menu;
        Handle link = nullptr;
        BuildFieldContextMenu(menu, d_, MakePoint(int16_t(r.left + 12), int16_t(r.top + 6)), &link);
        if (c.entry == 0) {
            EXPECT_EQ(menu.count(), 0);
        } else {
            ASSERT_EQ(menu.count(), 2) << "the item and a separator";
            EXPECT_EQ(ItemText(menu.menu(), 1), c.first);
            EXPECT_EQ(menu.entries()[0], (ContextEntry{kContextMenuId, kOwnContextItem, c.entry}));
            // Bold once it is listed, as when it pops up.
            ASSERT_EQ(M_InsertMenu(menu.menu(), -1, 0), noErr);
            EXPECT_EQ(GetMenuDefaultItem(ML_GetWinMenuHandle(menu.menu()), TRUE, GMDI_USEDISABLED),
                      0u);
            EXPECT_EQ(ItemEnabled(menu.menu(), 1) != 0, c.enabled);
        }
        EXPECT_EQ(link != nullptr, c.entry == kOpenLinkItem);
        if (link) DisposeHandle(link);
        ASSERT_TRUE(ExitCurrentField(1));
    }
    EXPECT_TRUE(Reported().empty());
}

// A Control-click on a link: Open and the link come first; chosen, the
// desktop's opener is started with the link as its one argument.
TEST_F(ContainerActionsTest, AControlClickOnALinkOpensItThroughTheDesktopsOpener) {
    Form("http://example.com/a&b");
    Enter(name_);
    (void)plat::TakeShellOpens();
    bool chosen = false;
    plat::SetIdleHook([&](const plat::IdleState&) {
        if (chosen) return false;
        chosen = true;
        plat::PressKey(VK_DOWN);
        plat::PressKey(VK_RETURN);
        return true;
    });
    const Rect& r = EditState().textRect;
    Click(MakePoint(int16_t(r.left + 12), int16_t(r.top + 6)), TickCount(), kControlModifier);
    EXPECT_TRUE(chosen) << "the menu was shown";
    EXPECT_EQ(plat::TakeShellOpens(), std::vector<std::string>{"http://example.com/a&b"});
}

// A file link is opened only when the user agrees; what is no link is
// never handed on, and the user hears so.
TEST_F(ContainerActionsTest, OnlyLinksAreOpenedAndFileLinksAfterAQuestion) {
    (void)plat::TakeShellOpens();
    const std::string file = (std::filesystem::path(::testing::TempDir()) / "notes.txt").string();
    std::ofstream(file) << "notes";
    const std::string fileLink = "file://" + file;
    struct Case {
        const char* what;
        std::string link;
        int16_t answer;  // to the question; 0: none asked
        std::vector<std::string> opened;
        bool beeps;
    };
    const Case cases[] = {
        {"a file link, the user agrees", fileLink, 1, {file}, false},
        {"a file link, the user declines", fileLink, 2, {}, false},
        {"a mail link", "mailto:someone@example.com", 0, {"mailto:someone@example.com"}, false},
        {"no link at all", "/bin/sh", 0, {}, true},
        {"an option in disguise", "-e http://example.com", 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.answer) responder.ExpectAlert(kOpenFileLinkAlert, c.answer);
        const unsigned beeps = plat::MessageBeepCount();
        EXPECT_EQ(
            OpenLinkWithSystem(reinterpret_cast<const uint8_t*>(c.link.data()), c.link.size()),
            !c.opened.empty());
        EXPECT_EQ(plat::TakeShellOpens(), c.opened);
        // (The question beeps as every caution alert does.)
        if (c.answer == 0) {
            EXPECT_EQ(plat::MessageBeepCount() != beeps, c.beeps);
        }
        responder.VerifyDone();
    }
    std::filesystem::remove(file);
}

}  // namespace
