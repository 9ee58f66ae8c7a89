// Movies in container fields: the "PATH" item reader (the reference form
// and older records, whose path is taken only when the item holds all of
// it), the placement of a picture or movie in its frame, and, through a
// movie platform double that opens real files, Import Movie and playing
// the active container's movie: by its file reference, a moved file asked
// for again (not in a read-only file), older records, the controller below
// the field and hidden while a script runs.
#include "app/docwindow/field_movies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/docwindow/browse_areas.h"
#include "app/docwindow/clipboard_targets.h"
#include "app/docwindow/container_actions.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_movie_calls.h"
#include "app/docwindow/movie_import.h"
#include "app/docwindow/movie_path_items.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/window_geometry.h"
#include "app/docwindow/window_startup.h"
#include "app/layout/layout_lists.h"
#include "app/layout/picture_placement.h"
#include "app/records/named_objects.h"
#include "app/support/drawing_calls.h"
#include "app/support/memory_calls.h"
#include "app/support/script_services.h"
#include "browse_form_support.h"
#include "test_port.h"
#include "win/files.h"
#include "win/gdi_objects.h"
#include "win/gdi_regions.h"
#include "win/modules.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// ---- The "PATH" item ------------------------------------------------------------------------

std::vector<uint8_t> OldRecord(const std::string& path, size_t cut = 0, int lengthByte = -1) {
    // The length byte is written before the tail is cut, so a cut record still claims its whole
    // path. For "C:\Movies\clip.mov" with a cut of 1 the byte says 18 while 17 characters remain.
    // A lengthByte of 0 or more replaces the true length, and the 0xEE fill makes sure no
    // untouched byte passes for a zero.
    std::vector<uint8_t> item(movie_path::kOldRecordLeast + path.size(), 0xEE);
    item[movie_path::kOldPathOffset] = uint8_t(lengthByte < 0 ? path.size() : lengthByte);
    std::memcpy(item.data() + movie_path::kOldRecordLeast, path.data(), path.size());
    item.resize(item.size() - cut);
    return item;
}

// Each row goes through ReadMoviePathItem, which has to give both the kind and the path. A damaged
// item gives an empty path, so no half-read name can reach a caller. The row with a zero inside
// passes the size 13 explicitly: the eight characters of the path, the zero and ".exe". Without
// that size the string would end at the zero and the row would test an ordinary path.
TEST(MoviePathItemTest, OlderRecordsAreReadOnlyWhenTheyHoldTheirWholeUsablePath) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        MoviePathKind kind;
        std::string path;
    } cases[] = {
        {"reference", {0, 0, 0, 0}, MoviePathKind::kReference, ""},
        {"empty", {}, MoviePathKind::kDamaged, ""},
        {"five bytes", {0, 0, 0, 0, 0}, MoviePathKind::kDamaged, ""},
        {"no length byte", std::vector<uint8_t>(156, 0), MoviePathKind::kDamaged, ""},
        {"drive path", OldRecord("C:\\Movies\\clip.mov"), MoviePathKind::kOldRecord,
         "C:\\Movies\\clip.mov"},
        {"network path", OldRecord("\\\\host\\share\\a.mov"), MoviePathKind::kOldRecord,
         "\\\\host\\share\\a.mov"},
        {"path cut short", OldRecord("C:\\Movies\\clip.mov", 1), MoviePathKind::kDamaged, ""},
        {"length past the item", OldRecord("C:\\a.mov", 0, 200), MoviePathKind::kDamaged, ""},
        {"bytes after the path",
         [] {
             // One byte more than the length byte counts is still accepted: the length ends the
             // path, not the end of the item.
             auto r = OldRecord("C:\\a.mov");
             r.push_back(0);
             return r;
         }(),
         MoviePathKind::kOldRecord, "C:\\a.mov"},
        {"empty path", OldRecord(""), MoviePathKind::kDamaged, ""},
        {"relative path", OldRecord("clip.mov"), MoviePathKind::kDamaged, ""},
        {"zero inside", OldRecord(std::string("C:\\a.mov\0.exe", 13)), MoviePathKind::kDamaged, ""},
        {"line break", OldRecord("C:\\a\n.mov"), MoviePathKind::kDamaged, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MoviePathItem item = ReadMoviePathItem(c.bytes);
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ(item.path, c.path);
    }
}

// ---- Placement ------------------------------------------------------------------------------

TEST(PicturePlacementTest, PicturesAndMoviesArePlacedByTheFormat) {
    // Rectangles are written left, top, right, bottom. In the first row 100 by 50 shrinks to 50 by
    // 25 to fit the width, and half of the 25 rows left over is 12.5, which rounds up to 13, hence
    // 13 to 38. The fourth row rounds the same way: (30 - 11) / 2 = 9.5 gives a top of 10. In the
    // last row the picture keeps its 80 pixels and runs out of the 40 pixel frame, since nothing
    // allows it to shrink.
    struct Case {
        const char* name;
        Rect picture, frame;
        uint16_t format;
        Rect placed;
    } cases[] = {
        {"reduced in proportion, centred",
         {0, 0, 100, 50},
         {0, 0, 50, 50},
         kPictureReduce | kPictureProportional,
         {0, 13, 50, 38}},
        {"enlarged without proportions fills",
         {0, 0, 10, 10},
         {5, 5, 45, 25},
         kPictureEnlarge | kPictureAlignLeft | kPictureAlignTop,
         {5, 5, 45, 25}},
        {"own size, right and bottom",
         {0, 0, 10, 10},
         {0, 0, 40, 30},
         kPictureAlignRight | kPictureAlignBottom,
         {30, 20, 40, 30}},
        {"own size, centred", {0, 0, 10, 11}, {0, 0, 40, 30}, 0, {15, 10, 25, 21}},
        {"too big, not reduced",
         {0, 0, 80, 10},
         {0, 0, 40, 30},
         kPictureAlignLeft,
         {0, 10, 80, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r = PlacePicture(c.picture, c.frame, c.format);
        EXPECT_EQ(r.left, c.placed.left);
        EXPECT_EQ(r.top, c.placed.top);
        EXPECT_EQ(r.right, c.placed.right);
        EXPECT_EQ(r.bottom, c.placed.bottom);
    }
    // A movie narrower and lower than five pixels gets five each way.
    const Rect thin = MovieRectangle({0, 0, 2, 1}, 100, {0, 0, 40, 30}, kPictureAlignLeft);
    // At 100 percent the 2 by 1 box stays below the least side both ways, so each side is raised
    // by itself and the proportions are given up.
    EXPECT_EQ(thin.right - thin.left, kLeastMovieSide);
    EXPECT_EQ(thin.bottom - thin.top, kLeastMovieSide);
    // The box is zoomed before it is placed.
    const Rect zoomed =
        MovieRectangle({3, 3, 23, 13}, 200, {0, 0, 100, 100}, kPictureAlignLeft | kPictureAlignTop);
    // The box is 20 by 10, so 200 percent makes it 40 by 20. Its own corner at 3,3 is dropped:
    // aligned left and top, it starts at the frame's 0,0.
    EXPECT_EQ(zoomed.right, 40);
    EXPECT_EQ(zoomed.bottom, 20);
}

// ---- Container movies -----------------------------------------------------------------------

class RunningScript final : public ScriptServices {
  public:
    // Running and not paused is the state in which the movie code keeps the controller out of
    // sight; the other answers are neutral.
    bool ScriptRunning() override { return true; }
    bool ScriptPaused() override { return false; }
    bool UserMayAbort() override { return true; }
    int16_t LastError() override { return 0; }
    void SetLastError(int16_t) override {}
};

// Fixture with one record, an active container field and the movie platform double. The tests act
// through Import, StoreValue and Play, then compare the double's call log with the movie state and
// the edit state.
class FieldMovieTest : public BrowseFormTest {
  protected:
    void SetUp() override {
        // The base builds the window d_ points to, so it comes first. The double's folder must be
        // current before BeginMovies starts the platform, and the form is entered only once movies
        // are known to be available.
        BrowseFormTest::SetUp();
        // The container actions open a stored movie by themselves; these
        // tests drive the movie code alone, one call at a time.
        savedCalls_ = InstallFieldMovieCalls(FieldMovieCalls{});
        UseMoviePlayer();
        BeginMovies();
        ASSERT_TRUE(MoviesAvailable());
        Form();
        WriteMovie("CLIP.MOV");
    }
    void TearDown() override {
        // Torn down in reverse: the movie is closed while the platform still runs, the platform
        // ended while the double is still loaded, and the window goes last because closing a movie
        // changes the edit state.
        CloseMovie();
        EndMovies();
        // Null when the set-up stopped before the double was loaded.
        if (player_) FreeLibrary(player_);
        ResetFieldMoviesForTest();
        InstallFieldMovieCalls(savedCalls_);
        BrowseFormTest::TearDown();
    }
    // The platform double's folder below the test program's is made the
    // current directory; the double stays loaded for its controls.
    void UseMoviePlayer() {
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
        ASSERT_GT(length, 0u);
        std::string dir(path, length);
        // Everything up to and including the last backslash is kept: "C:\T\TEST.EXE" becomes
        // "C:\T\FIELD_MOVIES".
        dir = dir.substr(0, dir.rfind('\\') + 1) + "FIELD_MOVIES";
        ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str())) << dir;
        // The bare name is found through the current directory set just above, so the two steps
        // cannot be swapped.
        player_ = LoadLibraryA("QTIM32.DLL");
        ASSERT_NE(player_, nullptr);
        // These exports belong to the double alone: its call log, and two setters that change how
        // its movies behave. The pointers are good only while player_ is loaded.
        calls_ = QxProcAs<const char* (*)()>(GetProcAddress(player_, "DoubleCalls"));
        playingIdles_ =
            QxProcAs<void (*)(int32_t)>(GetProcAddress(player_, "DoubleSetPlayingIdles"));
        stickyError_ = QxProcAs<void (*)(int16_t)>(GetProcAddress(player_, "DoubleSetStickyError"));
        ASSERT_NE(calls_, nullptr);
    }
    // The field gets its bounds before the body is measured and the window opened, so both see the
    // final size, 190 by 60. Entering the field comes last, because importing and playing work on
    // the active container and need the edit state to say so.
    void Form() {
        AddRecord(d_, 1, {{kName, "Clip"}});
        SetRecordCounter(d_, 1);
        DisposePartList(d_);
        AddPartOfKind(d_, kPartBody, 200);
        picture_ = PlaceField(kPicture);
        int16_t count = 0;
        Handle objects = GetLayoutObjectList(d_->currentLayout, &count);
        LayoutObjectAt(objects, picture_)->bounds = Rect{10, 40, 200, 100};
        ComputeBodyMetrics(d_);
        OpenWindow();
        port_ = std::make_unique<BitmapTestPort>(240, 160);
        DrawOnTestPort(d_, *port_, 240, 160);
        int16_t extra = 0;
        ASSERT_EQ(EnterFieldAt(d_, 1, picture_, 1, 1, &extra), 0);
        ASSERT_EQ(EditState().displayKind, kDisplayContainer);
    }
    // CREATE_ALWAYS empties a file left by an earlier test or pass. Every file gets the same four
    // bytes, so whether the double finds a movie in it cannot depend on the contents.
    static void WriteMovie(const char* name) {
        const std::string path = std::string("C:\\") + name;
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, "moov", 4, &written, nullptr);
        CloseHandle(file);
    }
    // What the platform was asked since the last look.
    std::string Calls() {
        const std::string all = calls_();
        const std::string fresh = all.substr(seen_);
        seen_ = all.size();
        return fresh;
    }
    // Reads the record's value under the active container's key, not a copy held by the test, so
    // it shows what was really stored. A failed read is reported and leaves an empty list.
    FlavorList Stored() {
        FlavorList list{};
        EXPECT_TRUE(
            ReadObjectEntry(d_, objects::kContainer, EditState().containerKey.data(), &list));
        return list;
    }
    // Spells each type from its high byte down and adds a space, in stored order, for example
    // "PICT NAME PATH ". Each entry takes five characters, which the tests use to look at the
    // first and the last.
    std::string Kinds(const FlavorList& list) {
        std::string kinds;
        for (uint16_t i = 0; i < list.count; ++i) {
            const OSType t = list.items[i].type;
            kinds += std::string{char(t >> 24), char(t >> 16), char(t >> 8), char(t)} + " ";
        }
        return kinds;
    }
    // The answer to the file dialog has to be queued first, because the command shows the dialog
    // and uses the answer before it returns.
    void Import(const char* name) {
        responder.ExpectFile(Spec(name));
        ImportQuickTimeCommand();
    }
    // The container's value replaced by these flavours (bytes each).
    void StoreValue(const std::vector<std::pair<OSType, std::vector<uint8_t>>>& items) {
        // Each flavour gets a handle of its own, passed as a number with kFlavorHandle to say how
        // to read it. Storing goes through the same path as a paste, undo kind included; the list
        // is disposed of only after that.
        FlavorList list{};
        for (const auto& [type, bytes] : items) {
            Handle h = NewHandle(uint32_t(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            AddScrapFlavor(&list, type, reinterpret_cast<uintptr_t>(h), kFlavorHandle);
        }
        ASSERT_EQ(StoreFlavoursInContainer(d_, &list, UndoByte(UndoKind::kPaste)), 0);
        DisposeFlavorList(&list);
    }
    // Plays whatever the record holds at this moment, so a value must have been imported or stored
    // before.
    void Play() {
        const FlavorList list = Stored();
        PlayMovieInField(&list);
    }
    // Needs both the movie and the controller flag. A false result can mean that just one of them
    // is gone.
    bool Open() const { return FieldMovies().movie && (EditState().flags & kEditMovieController); }

    FieldMovieCalls savedCalls_;
    HMODULE player_ = nullptr;
    const char* (*calls_)() = nullptr;
    void (*playingIdles_)(int32_t) = nullptr;
    void (*stickyError_)(int16_t) = nullptr;
    size_t seen_ = 0;
};

// The import leaves nothing open: the exact log shows the picture, the movie and the file released
// in turn. Playing then opens the file afresh from the stored value alone.
TEST_F(FieldMovieTest, ImportStoresPosterAndReferenceAndPlayOpensThroughIt) {
    Calls();
    Import("CLIP.MOV");
    ASSERT_EQ(responder.fileRequests().size(), 1u);
    EXPECT_EQ(responder.fileRequests()[0].templateId, kMovieDialogTemplate);
    EXPECT_EQ(responder.fileRequests()[0].prompt, "Import Movie");
    EXPECT_EQ(d_->undoKind, UndoByte(UndoKind::kImport));
    const FlavorList stored = Stored();
    const std::string kinds = Kinds(stored);
    // The order of the flavours matters here: the poster picture stands first and the movie's
    // reference last.
    EXPECT_EQ(kinds.substr(0, 5), "PICT ") << kinds;
    EXPECT_NE(kinds.find("NAME "), std::string::npos) << kinds;
    EXPECT_EQ(kinds.substr(kinds.size() - 5), "PATH ") << kinds;
    EXPECT_EQ(FindFlavor(stored, FourChars("PATH")), movie_path::kReferenceSize);
    EXPECT_EQ(Calls(),
              "OpenMovieFile C:\\CLIP.MOV 1\nNewMovieFromFile 7 id 0 flags 1\n"
              "GetMoviePosterPict\nGetPicturePalette\nDisposePicture\nDisposeMovie\n"
              "CloseMovieFile\n");

    // Taken before Play, which makes the frame taller to take in the controller's bar; the check
    // after closing needs the old bottom.
    const Rect field = EditState().frame;
    Play();
    ASSERT_TRUE(Open());
    const std::string calls = Calls();
    // The short reference form carries no path text, so this path was found through the reference.
    EXPECT_NE(calls.find("OpenMovieFile C:\\CLIP.MOV 1\n"), std::string::npos) << calls;
    // The controller is made over the field and its bar, then sits below it.
    const Rect bar{field.left, field.bottom, field.right,
                   int16_t(field.bottom + kControllerHeight)};
    EXPECT_EQ(EditState().frame.bottom, bar.bottom);
    EXPECT_EQ(FieldMovies().controllerRect.top, bar.top);
    EXPECT_NE(calls.find("NewMovieController"), std::string::npos) << calls;
    EXPECT_NE(calls.find(" 10\nMCSetControllerAttached"), std::string::npos) << calls;
    EXPECT_NE(calls.find("MCSetVisible 1\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("MCDoAction 14 256\n"), std::string::npos) << calls;

    CloseMovie();
    // Closing takes the bar out of the frame again, while the volume outlives the movie.
    EXPECT_FALSE(Open());
    EXPECT_EQ(EditState().frame.bottom, field.bottom);
    EXPECT_EQ(FieldMovies().volume, 0x80);  // kept from the movie with sound
}

// With the program's own container actions, a stored movie opens as soon as
// the field shows it, and closes when its value is about to change.
TEST_F(FieldMovieTest, TheContainerActionsOpenTheFieldsMovieThemselves) {
    // Puts back the calls SetUp took out. Play is not called in this test, so the movie can only
    // have been opened by the container actions.
    InstallFieldMovieCalls(savedCalls_);
    Import("CLIP.MOV");
    EXPECT_TRUE(Open()) << "prepared again after the import";
    const std::string calls = Calls();
    EXPECT_NE(calls.find("NewMovieController"), std::string::npos) << calls;
    // The new value has a sound and no "PATH" item, so nothing is there to be opened in place of
    // the closed movie.
    StoreValue({{FourChars("snd "), {1, 2, 3}}});
    EXPECT_FALSE(Open()) << "closed before the value changed";
    // Checked apart from Open(), which would also be false if only the flag had been cleared.
    EXPECT_EQ(FieldMovies().movie, nullptr);
}

// The window scrolled: the program's container actions place the open
// movie's controller again where the scroll puts the field.
TEST_F(FieldMovieTest, TheControllerFollowsTheWindowsScroll) {
    InstallFieldMovieCalls(savedCalls_);
    Import("CLIP.MOV");
    ASSERT_TRUE(Open());
    // A copy, since the live state is about to change. Scrolling down by 30 moves the field and
    // both rectangles up by 30.
    const FieldMovieState made = FieldMovies();
    Calls();
    d_->drawing.scrollV = 30;
    FollowContainerOnMove(d_);
    EXPECT_EQ(FieldMovies().controllerRect.top, made.controllerRect.top - 30);
    EXPECT_EQ(FieldMovies().movieRect.top, made.movieRect.top - 30);
    const std::string calls = Calls();
    EXPECT_NE(calls.find("MCPositionController"), std::string::npos) << calls;
}

TEST_F(FieldMovieTest, AFileHoldingNoMovieReportsTheNumberAndStoresNothing) {
    WriteMovie("NOTAMOVIE.MOV");
    Calls();
    responder.ExpectAlert(67, 1);
    Import("NOTAMOVIE.MOV");
    responder.VerifyDone();
    ASSERT_FALSE(responder.shown().empty());
    // The platform's own error number has to reach the user in the alert's text.
    EXPECT_NE(responder.shown().back().text.find("(-2048)"), std::string::npos);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kMovieImportFailed});
    EXPECT_EQ(EditState().containerKey[0], 0);
    // The file is closed even though no movie came of it, and no poster is asked for.
    EXPECT_EQ(Calls(),
              "OpenMovieFile C:\\NOTAMOVIE.MOV 1\nNewMovieFromFile 7 id 0 flags 1\n"
              "CloseMovieFile\n");
}

TEST_F(FieldMovieTest, AMovedFileIsAskedForAgainUnlessTheFileIsReadOnly) {
    struct Case {
        const char* name;
        bool readOnly;
    } cases[] = {{"writable", false}, {"read-only", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made again in each pass, because the pass before deleted it. Read-only is set only after
        // the import, which has to store a value, and is cleared again before the next pass.
        WriteMovie("CLIP.MOV");
        Import("CLIP.MOV");
        ASSERT_TRUE(DeleteFileA("C:\\CLIP.MOV"));
        WriteMovie("MOVED.MOV");
        d_->readOnly = c.readOnly;
        responder.ExpectAlert(1003, 1);  // 100: the file is not found
        if (!c.readOnly) responder.ExpectFile(Spec("MOVED.MOV"));
        // The import has already asked for a file, so the dialogs are counted from here: one more
        // when writable, none when read-only.
        const size_t dialogs = responder.fileRequests().size();
        Play();
        responder.VerifyDone();
        d_->readOnly = 0;
        EXPECT_EQ(responder.fileRequests().size(), dialogs + (c.readOnly ? 0 : 1));
        EXPECT_EQ(Open(), !c.readOnly);
        if (!c.readOnly) {
            EXPECT_NE(Calls().find("OpenMovieFile C:\\MOVED.MOV 1\nNewMovieFromFile"),
                      std::string::npos);
        }
        // The read-only pass gets here with no movie open; closing must do nothing then.
        CloseMovie();
    }
}

TEST_F(FieldMovieTest, OlderRecordsOpenTheirPathOrAskForTheFile) {
    const auto path = FourChars("PATH");
    StoreValue({{path, OldRecord("C:\\CLIP.MOV")}});
    Calls();
    Play();
    EXPECT_TRUE(Open());
    EXPECT_NE(Calls().find("OpenMovieFile C:\\CLIP.MOV 1\n"), std::string::npos);
    CloseMovie();

    // Cut short: its path is never opened; the user is asked and gives up.
    StoreValue({{path, OldRecord("C:\\CLIP.MOV", 3)}});
    // The record claims 11 characters and holds 8. No file name in the answer stands for a
    // cancelled dialog.
    responder.ExpectFile(std::nullopt);
    Play();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Calls().find("OpenMovieFile"), std::string::npos);
}

// The script is installed after the import and before Play, so only the opening and the playing
// happen under it. The frame keeps its height because a hidden controller needs no bar.
TEST_F(FieldMovieTest, WhileAScriptRunsTheControllerIsHiddenAndPlayWaitsForTheEnd) {
    Import("CLIP.MOV");
    RunningScript script;
    ScriptServices* before = InstallScriptServices(&script);
    const Rect field = EditState().frame;
    Calls();
    Play();
    ASSERT_TRUE(Open());
    EXPECT_EQ(EditState().frame.bottom, field.bottom);
    const std::string calls = Calls();
    EXPECT_NE(calls.find("MCSetVisible 0\n"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("MCSetVisible 1\n"), std::string::npos) << calls;

    playingIdles_(3);
    // The test gives the movie no idle time itself. A clear playing flag right after this call
    // therefore means the movie played to its end inside it.
    TogglePlay();
    EXPECT_FALSE(EditState().flags & kEditMoviePlaying);
    EXPECT_NE(Calls().find("MCDoAction play 65536\n"), std::string::npos);
    CloseMovie();
    EXPECT_EQ(EditState().frame.bottom, field.bottom);
    // The script object is local to this test, so the former services go back before it is
    // destroyed.
    InstallScriptServices(before);
}

TEST_F(FieldMovieTest, TheControllerFollowsTheFieldAndComesBackToWhereItWasMade) {
    Import("CLIP.MOV");
    Play();
    ASSERT_TRUE(Open());
    const FieldMovieState made = FieldMovies();
    // Only the rectangles move here; MoveMovie below moves them and also tells the platform. Its
    // 20 down cancels this 20 up, so the top is where it was made and only the 5 to the right
    // remains.
    OffsetMovieRects(-20);  // the portal scrolled
    EXPECT_EQ(FieldMovies().controllerRect.top, made.controllerRect.top - 20);
    EXPECT_EQ(FieldMovies().movieRect.bottom, made.movieRect.bottom - 20);
    Calls();
    MoveMovie(5, 20);
    const Rect& c = FieldMovies().controllerRect;
    EXPECT_EQ(c.left, made.controllerRect.left + 5);
    EXPECT_EQ(c.top, made.controllerRect.top);
    const std::string calls = Calls();
    EXPECT_NE(calls.find("MCPositionController"), std::string::npos) << calls;
    EXPECT_EQ(calls.substr(calls.size() - 3), " 2\n") << calls;  // reposition flags
    d_->drawing.scrollV = 30;
    // Starts from where the controller was made and takes off the scroll, rather than undoing
    // single moves: the 5 pixels are gone and the top is 30 higher.
    RestoreMovieRects();
    EXPECT_EQ(FieldMovies().controllerRect.left, made.controllerRect.left);
    EXPECT_EQ(FieldMovies().controllerRect.top, made.controllerRect.top - 30);
    d_->drawing.scrollV = 0;
}

TEST_F(FieldMovieTest, AMovieThatRanOutOfMemoryIsClosedAndReported) {
    Import("CLIP.MOV");
    const Rect field = EditState().frame;
    Play();
    ASSERT_TRUE(Open());
    responder.AnswerUnexpectedAlerts();
    // Emptied so that the comparison below sees only what the idle call reports.
    Reported().clear();
    // The double holds the error until MovieIdle asks for it. The idle call then closes the movie
    // and reports under a number of its own, not the platform's.
    stickyError_(kMovieOutOfMemory);
    MovieIdle();
    EXPECT_FALSE(Open());
    EXPECT_EQ(EditState().frame.bottom, field.bottom);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kMovieMemoryReported});
}

TEST_F(FieldMovieTest, PicturesDrawnThroughThePlatformGoAsACopyWithoutTheClip) {
    Handle pict = NewHandleClear(40);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port_->port());
    // The clip is smaller than the target, which reaches 64,45, so a clip left in place would cut
    // the picture off. GetClipRgn answers 1 for a clip and 0 for none, and needs an existing
    // region to copy into.
    const Rect clip{0, 0, 10, 10};
    ClipRect(&clip);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetClipRgn(port_->port()->dc, region), 1);
    Calls();
    EXPECT_EQ(DrawPictureThroughQuickTime(pict, Rect{4, 5, 64, 45}), noErr);
    EXPECT_EQ(GetClipRgn(port_->port()->dc, region), 0);  // none: the platform clips
    DeleteObject(region);
    SetPort(saved);
    DisposeHandle(pict);
    // The platform is handed a memory block with the picture's data, not the handle, at exactly
    // the given rectangle.
    EXPECT_EQ(Calls(), "DrawPicture block 4,5,64,45\n");
    // Without a picture there is nothing to copy, and the call gives the same error as a failed
    // allocation.
    EXPECT_EQ(DrawPictureThroughQuickTime(nullptr, Rect{0, 0, 1, 1}), kMovieOutOfMemory);
}

}  // namespace
