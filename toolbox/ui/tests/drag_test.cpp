// The drag manager over the least QXOLE: starting it, the blocks flavors
// travel in (read back also by a Python reader written from their
// description), the drop call-back's answers, handlers in window ports, and
// drags run by input from one document window to another.
#include "toolbox/drag.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "drag_targets.h"
#include "qxtest/images.h"
#include "toolbox/port_coords.h"
#include "ui/drag_internal.h"
#include "ui/tests/window_fixture.h"
#include "win/clipboard.h"
#include "win/input.h"
#include "win/memory.h"
#include "win/modules.h"
#include "win/profile.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;
using qxtools::drag::DropOnWindow;
using qxtools::drag::NewReceivedDrag;
using qxtools::drag::ResetDragManager;
using qxtools::drag::State;

// A flavor's bytes: 0x12 0x34, then a pattern that never spells "PICT".
Bytes FlavorBytes(size_t n) {
    Bytes b(n);
    // From index 2 on the values stay below 61: index 2 gives 14, and index 9 gives 63 % 61 = 2.
    // Since "P" is 80, the marker cannot turn up by chance.
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i == 0 ? 0x12 : i == 1 ? 0x34 : i * 7 % 61);
    return b;
}

// The block the drag's data object hands to any receiver for the format.
Bytes BlockOf(DragReference drag, const char* formatName) {
    IDataObject* data = nullptr;
    EXPECT_EQ(GetDragIDataObject(drag, &data), noErr);
    FORMATETC f{CLIPFORMAT(RegisterClipboardFormatA(formatName)), nullptr, DVASPECT_CONTENT, -1,
                TYMED_HGLOBAL};
    STGMEDIUM m{};
    // A format that cannot be had gives an empty result rather than a failure of its own, so
    // callers compare the size or the bytes.
    if (!data || data->GetData(&f, &m) != S_OK) return {};
    const size_t n = GlobalSize(m.hGlobal);
    Bytes out(n);
    if (n) {
        std::memcpy(out.data(), GlobalLock(m.hGlobal), n);
        GlobalUnlock(m.hGlobal);
    }
    // This gives up the block, so its bytes have been copied out by now.
    ReleaseStgMedium(&m);
    return out;
}

// Asks for the size first and then for the data of item 1. The size goes in as the room available
// and comes back as the length delivered, to which the result is cut. A negative size gives an
// empty buffer.
Bytes FlavorOf(DragReference drag, FlavorType type) {
    int32_t size = 0;
    EXPECT_EQ(GetFlavorDataSize(drag, 1, type, &size), noErr);
    Bytes out(size_t(size > 0 ? size : 0));
    EXPECT_EQ(GetFlavorData(drag, 1, type, out.data(), &size, 0), noErr);
    out.resize(size_t(size));
    return out;
}

// What a window's handlers saw: tracking messages ("T2", a run of "T3"
// logged once, ...) and receptions ("R"), and what the receive handler read.
struct Seen {
    OSErr trackAnswer = noErr;
    OSErr receiveAnswer = noErr;
    Strings log;
    std::string text;
    DragModifiers modifiers = 0;
    DragAttributes attributes = 0;
    Rect bounds{};
    FlavorType sent = 0;  // the type the send procedure was asked for

    // Drops only a repeat of the last entry, so T2, T3, T3, R, T4 is logged as T2, T3, R, T4. The
    // tests then need not know how many tracking messages a drag produced.
    void Note(const std::string& s) {
        if (log.empty() || log.back() != s) log.push_back(s);
    }
};

// Offers a copy even when its answer is a refusal, so that in the refusing cases only the answer
// differs.
OSErr Track(int16_t message, WindowPtr, void* refCon, DragReference, DWORD* effect) {
    auto* seen = static_cast<Seen*>(refCon);
    seen->Note("T" + std::to_string(message));
    *effect = DROPEFFECT_COPY;
    return seen->trackAnswer;
}

// Needed only as a second address, to try installing or removing a handler other than Track.
OSErr OtherTrack(int16_t, WindowPtr, void*, DragReference, DWORD*) {
    return noErr;
}

// Reads the flavor, modifiers, attributes and bounds while the drag is at hand, and before
// answering, so they are recorded for a refused drop as well.
OSErr Receive(WindowPtr, void* refCon, DragReference drag, DWORD* effect) {
    auto* seen = static_cast<Seen*>(refCon);
    seen->Note("R");
    const Bytes text = FlavorOf(drag, FlavorCode("TEXT"));
    seen->text.assign(text.begin(), text.end());
    GetDragModifiers(drag, &seen->modifiers, nullptr, nullptr);
    GetDragAttributes(drag, &seen->attributes);
    GetDragItemBounds(drag, 1, &seen->bounds);
    *effect = DROPEFFECT_COPY;
    return seen->receiveAnswer;
}

// Supplies every promised flavor as "promised text".
OSErr Send(FlavorType type, void* refCon, ItemReference item, DragReference drag) {
    static_cast<Seen*>(refCon)->sent = type;
    // 13 is the length of the text without its terminating zero.
    return SetDragItemFlavorData(drag, item, type, "promised text", 13, 0);
}

// Two document windows side by side (A left, B right) on a frame, QXOLE
// loaded and the drag manager on. A press in a window runs `onPress`.
class Drags : public qxtest::WindowTest {
  protected:
    // The order matters. DragInit turns the manager on only when QXOLE is already loaded, and the
    // reset before it drops what an earlier test left, since a manager that is on just answers 1
    // again. The windows come last, with current_ already set for their procedure.
    void SetUp() override {
        WindowTest::SetUp();
        current_ = this;
        ASSERT_EQ(OleInitialize(nullptr), S_OK);
        ole_ = LoadLibraryA("QXOLE.DLL");
        ASSERT_NE(ole_, nullptr);
        ResetDragManager();
        ASSERT_EQ(DragInit(), 1);
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "QxtDragDocument";
        RegisterClassA(&wc);
        a_ = NewDragWindow("A", {10, 10, 300, 250});
        b_ = NewDragWindow("B", {320, 10, 620, 250});
        ASSERT_TRUE(a_ && b_);
    }
    // Takes things down in the reverse of their making: handlers leave their windows, then the
    // drags go, then the manager's state, and only then the library they worked through. The base
    // fixture follows last.
    void TearDown() override {
        for (WindowPtr w : {a_, b_}) {
            if (!w) continue;
            // A tracking handler is removed only by naming the one installed, so it is read from
            // the port's record. The receive handler is not compared, so null will do for it.
            if (auto* t = static_cast<TrackingHandlerRecord*>(w->port.trackingHandler)) {
                EXPECT_EQ(RemoveTrackingHandler(t->handler, w), noErr);
            }
            if (w->port.receiveHandler) {
                EXPECT_EQ(RemoveReceiveHandler(nullptr, w), noErr);
            }
        }
        for (DragReference d : drags_) DisposeDrag(d);
        ResetDragManager();
        if (ole_) FreeLibrary(ole_);
        OleUninitialize();
        current_ = nullptr;
        WindowTest::TearDown();
    }

    WindowPtr NewDragWindow(const char* title, Rect bounds) {
        unsigned char text[256];
        // The title goes over as a length byte and then the characters, with no terminating zero,
        // so it can have at most 255 of them.
        text[0] = uint8_t(std::strlen(title));
        std::memcpy(text + 1, title, text[0]);
        WindowPtr w = ML_NewWindow(nullptr, "QxtDragDocument", nullptr, &bounds, client_, text,
                                   true, true, 0, kFrontmostWindow, 0);
        if (w) windows_.push_back(w);
        return w;
    }
    // The fixture keeps the drag and disposes of it in TearDown, so a test must not dispose of it
    // as well.
    DragReference MakeDrag() {
        DragReference d = nullptr;
        EXPECT_EQ(NewDrag(&d), noErr);
        if (d) drags_.push_back(d);
        return d;
    }
    // The handlers get `seen` as their refCon and write through it, so it has to live for as long
    // as drag messages can reach w.
    void Watch(WindowPtr w, Seen* seen, bool receive) {
        ASSERT_EQ(InstallTrackingHandler(Track, w, seen), noErr);
        if (receive) {
            ASSERT_EQ(InstallReceiveHandler(Receive, w, seen), noErr);
        }
    }
    static POINT On(WindowPtr w, int x, int y) {
        POINT p{x, y};
        ClientToScreen(w->port.window, &p);
        return p;
    }
    // A press in A starts a drag of what `fill` offers; the result and the
    // copied flag are kept.
    void DragFromA(std::function<void(DragReference)> fill) {
        // `fill` is captured by value because this runs later, from the window procedure, when
        // DragFromA has long returned.
        onPress_ = [this, fill](WindowPtr w) {
            DragReference d = MakeDrag();
            fill(d);
            // Where the press happened (the cursor is already where the
            // rest of the input left it).
            const DWORD at = GetMessagePos();
            // The casts to int16_t keep the sign of a coordinate left of or above the main screen.
            // TrackDrag returns only when the drag is over, so tracked_ and copied_ hold the
            // outcome once the press has been handled.
            tracked_ =
                TrackDrag(d, w->port.window, w, MakePoint(int16_t(LOWORD(at)), int16_t(HIWORD(at))),
                          nullptr, &copied_);
        };
    }

    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_CREATE) {
            // The window record arrives as the creation parameter. It is given its window handle
            // before its port is opened, and from then on GetWindowPtr can lead from the window to
            // the record.
            auto* record =
                static_cast<WindowPtr>(reinterpret_cast<const CREATESTRUCTA*>(lp)->lpCreateParams);
            record->port.window = w;
            ML_OpenPort(&record->port);
        }
        // The whole drag runs inside this message. Returning 0 keeps the press from the default
        // MDI handling.
        if (m == WM_LBUTTONDOWN && current_ && current_->onPress_) {
            current_->onPress_(GetWindowPtr(w));
            return 0;
        }
        return DefMDIChildProcA(w, m, wp, lp);
    }

    // The window procedure is a plain function with no fixture of its own, so it finds the running
    // test here. It is null between tests, and presses are then left to the default.
    static inline Drags* current_ = nullptr;
    HMODULE ole_ = nullptr;
    WindowPtr a_ = nullptr, b_ = nullptr;
    std::vector<DragReference> drags_;
    std::function<void(WindowPtr)> onPress_;
    // This and copied_ start at values other than noErr and 1, so a drag that never ran cannot
    // pass for one that succeeded.
    OSErr tracked_ = 1;
    Boolean copied_ = 7;
};

// ---- Starting ---------------------------------------------------------------

class DragStart : public qxtest::Sandbox {
  protected:
    void TearDown() override {
        ResetDragManager();
        Sandbox::TearDown();
    }
};

TEST_F(DragStart, OnOnlyWithAWholeQxoleAlreadyLoaded) {
    ResetDragManager();
    EXPECT_EQ(DragInit(), 0) << "QXOLE is not loaded";
    // Starts as a non-null value to show that a failed NewDrag sets it to null.
    DragReference drag = reinterpret_cast<DragReference>(1);
    EXPECT_EQ(NewDrag(&drag), memFullErr);
    EXPECT_EQ(drag, nullptr);

    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(length, 0u);
    std::string incomplete(path, length);
    // Keeps the test program's folder with its last backslash and adds the subfolder: "C:\t\x.exe"
    // gives "C:\t\OLE_INCOMPLETE\QXOLE.DLL".
    incomplete = incomplete.substr(0, incomplete.rfind('\\') + 1) + "OLE_INCOMPLETE\\QXOLE.DLL";
    HMODULE copy = LoadLibraryA(incomplete.c_str());
    ASSERT_NE(copy, nullptr) << incomplete;
    EXPECT_EQ(DragInit(), 0) << "a copy without its object descriptor entry";
    // Has to go before the real library is loaded below: a load by bare name can be answered with
    // a module of that name that is already in the process.
    FreeLibrary(copy);

    // Written before the manager starts, because the settings are read then. The delay and the
    // interval are not set here and are expected to be 50.
    WriteProfileStringA("windows", "DragScrollInset", "7");
    HMODULE ole = LoadLibraryA("QXOLE.DLL");
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(DragInit(), 1);
    EXPECT_EQ(DragInit(), 1) << "already on";
    EXPECT_EQ(State().scrollInset, 7);
    EXPECT_EQ(State().scrollDelay, 50);
    EXPECT_EQ(State().scrollInterval, 50);
    ResetDragManager();
    FreeLibrary(ole);
}

// ---- Flavors and their blocks ---------------------------------------------------

TEST_F(Drags, FlavorsTravelInTheirBlocksAndComeBackWhole) {
    constexpr FlavorType kText = FlavorCode("TEXT"), kPict = FlavorCode("PICT");
    struct Case {
        FlavorType type;
        size_t size;
        size_t block;  // bytes of the block a receiver gets
    };
    // Text: a 32-bit count and twice the data. Pictures: twice the data and
    // a six-byte trailer, except where the trailer cannot name them (below
    // two bytes, or beyond its 16-bit offset), where they go as they are.
    const Case cases[] = {
        {kText, 0, 4},         {kText, 1, 6},          {kText, 5, 14},
        {kText, 100, 204},     {kText, 65529, 131062}, {kText, 70000, 140004},
        {kPict, 0, 0},         {kPict, 1, 1},          {kPict, 5, 16},
        {kPict, 100, 206},     {kPict, 65529, 131064}, {kPict, 65530, 65530},
        {kPict, 70000, 70000},
    };
    const std::string folder = root() + "/drag_blocks";
    ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
    for (const Case& c : cases) {
        const std::string kind = c.type == kText ? "text" : "pict";
        SCOPED_TRACE(kind + " of " + std::to_string(c.size));
        DragReference drag = MakeDrag();
        const Bytes data = FlavorBytes(c.size);
        // Null data would promise the flavor: an empty one is given by address.
        const void* bytes = data.empty() ? static_cast<const void*>("") : data.data();
        ASSERT_EQ(AddDragItemFlavor(drag, 1, c.type, bytes, int32_t(c.size), 0), noErr);
        const Bytes block = BlockOf(drag, c.type == kText ? "Mac-TEXT" : "Mac-PICT");
        // Text of 5 bytes makes 4 + 2 * 5 = 14 and a picture of 5 makes 2 * 5 + 6 = 16. The
        // largest picture with a trailer has 65529 bytes, giving 131064; one byte more and it goes
        // as it is.
        EXPECT_EQ(block.size(), c.block);
        // The receiver's block is longer than the data, but reading the flavor back must give just
        // the bytes put in.
        EXPECT_EQ(FlavorOf(drag, c.type), data);
        // The reader gets two files with one stem for each case, such as text_5.block and
        // text_5.data: what a receiver is handed and what should come out of it.
        const std::string name = folder + "/" + kind + "_" + std::to_string(c.size);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the reader starts.
        std::ofstream(name + ".block", std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
        std::ofstream(name + ".data", std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    std::string output;
    // The reader's error output is joined to its normal output, so that a failure below can print
    // what it said.
    FILE* pipe = popen((std::string(QX_DRAG_BLOCKS) + " " + folder + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // Waits for the reader to end; a status of 0 is its word that the blocks read back correctly.
    EXPECT_EQ(pclose(pipe), 0) << output;
}

TEST_F(Drags, APictureKeepsItsFirstBytesBehindItsTrailerAndTextItsCountInFront) {
    DragReference drag = MakeDrag();
    const Bytes pict = FlavorBytes(100);
    ASSERT_EQ(AddDragItemFlavor(drag, 1, FlavorCode("PICT"), pict.data(), 100, 0), noErr);
    const Bytes block = BlockOf(drag, "Mac-PICT");
    ASSERT_EQ(block.size(), 206u);
    // The first two bytes are now the trailer's offset, high byte first: 0x0064 is 100. The bytes
    // they replaced, 0x12 0x34, stand behind "PICT" at 104, and the block is zero from 106 to its
    // end at 206.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 2), (Bytes{0x00, 0x64}));
    EXPECT_EQ(Bytes(block.begin() + 100, block.begin() + 106),
              (Bytes{'P', 'I', 'C', 'T', 0x12, 0x34}));
    EXPECT_EQ(Bytes(block.begin() + 106, block.end()), Bytes(100, 0));

    ASSERT_EQ(AddDragItemFlavor(drag, 1, FlavorCode("TEXT"), "hello", 5, 0), noErr);
    const Bytes text = BlockOf(drag, "Mac-TEXT");
    ASSERT_EQ(text.size(), 14u);
    // The count is a 32-bit number with its low byte first, followed by the text. The last 5 of
    // the 14 bytes are room to spare and are not compared.
    EXPECT_EQ(Bytes(text.begin(), text.begin() + 9), (Bytes{5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}));
}

TEST_F(Drags, ABlockFromElsewhereIsReadOnlyAsFarAsItGoes) {
    constexpr FlavorType kText = FlavorCode("TEXT"), kPict = FlavorCode("PICT");
    struct Case {
        const char* name;
        FlavorType type;
        Bytes block;
        // A std::string, because two of the expected values contain zero bytes and need their
        // length given.
        std::string flavor;
    };
    // The first count is 0x03E8, or 1000, over three bytes of text. For the pictures, offset 4
    // plus the trailer's 6 just fits a block of 10, so "ab" goes back to the front. Offset 6 would
    // need 12 bytes of 11, and offset 0 lies within the first two bytes, so both blocks come back
    // unchanged.
    const Case cases[] = {
        {"a count beyond its block gives what the block holds",
         kText,
         {0xE8, 0x03, 0, 0, 'a', 'b', 'c'},
         "abc"},
        {"a negative count gives nothing", kText, {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, ""},
        {"a block shorter than its count field gives nothing", kText, {3, 0}, ""},
        {"a trailer with its six bytes inside the block is honoured",
         kPict,
         {0x00, 0x04, 'x', 'y', 'P', 'I', 'C', 'T', 'a', 'b'},
         "abxy"},
        {"a trailer running past the block is not",
         kPict,
         {0x00, 0x06, 'x', 'y', 'z', 'w', 'P', 'I', 'C', 'T', '1'},
         std::string("\x00\x06xyzwPICT1", 11)},
        {"an offset inside the size field is not",
         kPict,
         {0x00, 0x00, 'I', 'C', 'T', 1, 2},
         std::string("\x00\x00ICT\x01\x02", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragReference drag = MakeDrag();
        const UINT format = RegisterClipboardFormatA(c.type == kText ? "Mac-TEXT" : "Mac-PICT");
        // The block goes straight into the data object instead of through AddDragItemFlavor, so
        // its layout is exactly the one written in the case.
        ASSERT_EQ(
            State().ole.SetData(drag->dataObject, format, c.block.data(), uint32_t(c.block.size())),
            1);
        const Bytes got = FlavorOf(drag, c.type);
        EXPECT_EQ(std::string(got.begin(), got.end()), c.flavor);
    }
}

TEST_F(Drags, FlavorTypesMapInReadingOrderBothWays) {
    // The program's types carry the first character in the high byte, the
    // scrap's in the low one: a custom type must reach its "Mac-" format
    // and come back to the send procedure unchanged.
    Seen seen;
    DragReference drag = MakeDrag();
    ASSERT_EQ(SetDragSendProc(drag, Send, &seen), noErr);
    // Null data of length 0 makes this a promise: the format is on offer at once, but its bytes
    // come from Send when somebody asks for them.
    ASSERT_EQ(AddDragItemFlavor(drag, 1, FlavorCode("ABCD"), nullptr, 0, 0), noErr);
    IDataObject* data = nullptr;
    ASSERT_EQ(GetDragIDataObject(drag, &data), noErr);
    FORMATETC f{CLIPFORMAT(RegisterClipboardFormatA("Mac-ABCD")), nullptr, DVASPECT_CONTENT, -1,
                TYMED_HGLOBAL};
    EXPECT_EQ(data->QueryGetData(&f), S_OK);
    // Starts at a value other than 0 to show that the call writes the flags.
    FlavorFlags flags = 9;
    EXPECT_EQ(GetFlavorFlags(drag, 1, FlavorCode("ABCD"), &flags), noErr);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(GetFlavorFlags(drag, 1, FlavorCode("DCBA"), &flags), kDragFlavorMissing);
    // Reading the flavor is what makes Send run, and the type it was asked for must be spelled as
    // the program spelled it.
    const Bytes got = FlavorOf(drag, FlavorCode("ABCD"));
    EXPECT_EQ(seen.sent, FlavorCode("ABCD"));
    EXPECT_EQ(std::string(got.begin(), got.end()), "promised text");
}

TEST_F(Drags, OleFlavorsNeedAnObjectThatTheLeastLibraryNeverTakes) {
    DragReference drag = MakeDrag();
    int object = 0;
    for (FlavorType type :
         {FlavorCode("EMBO"), FlavorCode("EMBS"), FlavorCode("OFN "), FlavorCode("LNKS")}) {
        SCOPED_TRACE(type);
        // The same type fails in two ways: with an object to take the answer is memFullErr, and
        // with none it is paramErr. Setting the data afterwards is paramErr even with an object.
        EXPECT_EQ(AddDragItemFlavor(drag, 1, type, &object, 4, 0), memFullErr);
        EXPECT_EQ(AddDragItemFlavor(drag, 1, type, nullptr, 0, 0), paramErr);
        EXPECT_EQ(SetDragItemFlavorData(drag, 1, type, &object, 4, 0), paramErr);
    }
    int32_t size = 0;
    // "ODES" counts as present with a size of -1, unlike a flavor that nobody added, which gives
    // kDragFlavorMissing and a size of 0.
    EXPECT_EQ(GetFlavorDataSize(drag, 1, FlavorCode("ODES"), &size), noErr);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(GetFlavorDataSize(drag, 1, FlavorCode("TEXT"), &size), kDragFlavorMissing);
    EXPECT_EQ(size, 0);
}

// ---- Handlers and the drop call-back ------------------------------------------------

TEST_F(Drags, AWindowKeepsItsFirstHandlerOfEachKind) {
    Seen seen;
    Watch(b_, &seen, true);
    EXPECT_EQ(InstallTrackingHandler(OtherTrack, b_, nullptr), kDragHandlerConflict);
    EXPECT_EQ(InstallReceiveHandler(Receive, b_, nullptr), kDragHandlerConflict);
    // Naming the wrong handler is a conflict and removes nothing, as the next check of the port
    // shows.
    EXPECT_EQ(RemoveTrackingHandler(OtherTrack, b_), kDragHandlerConflict);
    EXPECT_EQ(static_cast<TrackingHandlerRecord*>(b_->port.trackingHandler)->handler, Track);
    EXPECT_EQ(RemoveTrackingHandler(Track, b_), noErr);
    EXPECT_EQ(b_->port.trackingHandler, nullptr);
    // Removing from a window that has no handler left gives the same error as naming the wrong
    // one.
    EXPECT_EQ(RemoveTrackingHandler(Track, b_), kDragHandlerConflict);
    EXPECT_EQ(RemoveReceiveHandler(nullptr, b_), noErr) << "the handler is not compared";
    EXPECT_EQ(RemoveReceiveHandler(Receive, b_), kDragHandlerConflict);
}

TEST_F(Drags, ADropTakesEffectOnlyWhenTheReceiveHandlerAcceptsIt) {
    struct Case {
        const char* name;
        OSErr track;
        bool receiver;
        OSErr receive;
        BOOL answer;
        DWORD effect;
        Strings log;
    };
    // The tracking handler's answer decides only what the enter message returns. The first case
    // accepts there and still gets FALSE for the drop, while the last refuses there and still
    // takes it.
    const Case cases[] = {
        {"only a tracking handler, accepting",
         noErr,
         false,
         noErr,
         FALSE,
         DROPEFFECT_NONE,
         {"T2", "T3", "T4"}},
        {"only a tracking handler, refusing",
         -1,
         false,
         noErr,
         FALSE,
         DROPEFFECT_NONE,
         {"T2", "T3", "T4"}},
        {"a receive handler refusing",
         noErr,
         true,
         -1,
         FALSE,
         DROPEFFECT_NONE,
         {"T2", "T3", "R", "T4"}},
        {"a receive handler accepting",
         -1,
         true,
         noErr,
         TRUE,
         DROPEFFECT_COPY,
         {"T2", "T3", "R", "T4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        seen.trackAnswer = c.track;
        seen.receiveAnswer = c.receive;
        Watch(b_, &seen, c.receiver);
        // A drag from elsewhere: the incoming data object of another drag.
        DragReference source = MakeDrag();
        ASSERT_EQ(AddDragItemFlavor(source, 1, FlavorCode("TEXT"), "dropped", 7, 0), noErr);
        // The call-back finds its window through the tracking handler's record, passed as a
        // number. It is read anew in each case because the handler is installed anew.
        const auto reference = reinterpret_cast<intptr_t>(b_->port.trackingHandler);
        DWORD effect = 0;
        // In the call-back's numbering 0 is the enter, logged as T2, 1 is the move over the
        // window, logged as T3, and 3 is the drop, which runs the receive handler if there is one
        // and then logs T4.
        EXPECT_EQ(DropOnWindow(0, source->dataObject, reference, 0, &effect), c.track == noErr);
        for (int i = 0; i < 2; ++i) {
            effect = 0;
            DropOnWindow(1, source->dataObject, reference, MK_LBUTTON, &effect);
        }
        // Cleared because Track left a copy here, so the effect checked below is the one the drop
        // itself sets.
        effect = 0;
        EXPECT_EQ(DropOnWindow(3, source->dataObject, reference, MK_SHIFT | MK_ALT, &effect),
                  c.answer);
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(seen.log, c.log);
        if (c.receiver) {
            EXPECT_EQ(seen.text, "dropped");
            EXPECT_EQ(seen.modifiers, kDragShiftKey | kDragAltKey);
            // The next case uses the same window, which would refuse a second handler. Only a case
            // that installed a receiver may remove one, as removing none is an error.
            EXPECT_EQ(RemoveReceiveHandler(Receive, b_), noErr);
        }
        EXPECT_EQ(RemoveTrackingHandler(Track, b_), noErr);
    }
}

TEST_F(Drags, AReceivedDragCannotBeTrackedAndOtherMessagesCallNothing) {
    DragReference source = MakeDrag();
    // Made directly and not through MakeDrag, so the test has to dispose of it itself below.
    DragReference received = NewReceivedDrag(source->dataObject);
    ASSERT_NE(received, nullptr);
    Boolean copied = 0;
    EXPECT_EQ(TrackDrag(received, a_->port.window, a_, 0, nullptr, &copied), paramErr);
    // The flag is set to 1 although the drag was refused.
    EXPECT_EQ(copied, 1);
    DragAttributes attributes = 0;
    EXPECT_EQ(GetDragAttributes(received, &attributes), noErr);
    EXPECT_EQ(attributes, kDragHasLeftSenderWindow);
    Rect bounds{1, 1, 1, 1};
    EXPECT_EQ(GetDragItemBounds(received, 1, &bounds), paramErr);
    EXPECT_EQ(SetDragItemBounds(received, 1, &bounds), paramErr);
    EXPECT_EQ(DisposeDrag(received), noErr);

    Seen seen;
    Watch(b_, &seen, false);
    DWORD effect = 0;
    EXPECT_FALSE(DropOnWindow(4, source->dataObject,
                              reinterpret_cast<intptr_t>(b_->port.trackingHandler), 0, &effect));
    // This message does not create a drag by itself: only an enter does, and none has come for
    // this handler.
    EXPECT_FALSE(DropOnWindow(1, source->dataObject,
                              reinterpret_cast<intptr_t>(b_->port.trackingHandler), 0, &effect))
        << "over without an enter: no drag";
    EXPECT_TRUE(seen.log.empty());
}

// ---- Drags run by input ---------------------------------------------------------------

TEST_F(Drags, TextDraggedFromAToBReachesBsHandlers) {
    Seen seen;
    Watch(b_, &seen, true);
    // Runs at the press, inside the window procedure, and not at this line.
    DragFromA([](DragReference d) {
        ASSERT_EQ(AddDragItemFlavor(d, 1, FlavorCode("TEXT"), "dragged text", 12, 0), noErr);
        const Rect item{100, 100, 110, 120};
        ASSERT_EQ(SetDragItemBounds(d, 1, &item), noErr);
    });
    plat::MouseDown(plat::MouseButton::Left, On(a_, 50, 50));
    plat::MouseMove(On(b_, 20, 20));
    plat::MouseMove(On(b_, 40, 40));
    // Control goes down before the button comes up and is let go after it, so it is held at the
    // moment of the drop that Receive reports on.
    plat::KeyDown(VK_CONTROL);
    plat::MouseMove(On(b_, 50, 50));
    plat::MouseUp(plat::MouseButton::Left, On(b_, 60, 60));
    plat::KeyUp(VK_CONTROL);
    // All the input above is already waiting when this starts. The press begins the drag, and the
    // drag's own loop takes the rest.
    PumpUntilIdle();
    EXPECT_EQ(seen.log, (Strings{"T2", "T3", "R", "T4"}));
    EXPECT_EQ(seen.text, "dragged text");
    EXPECT_EQ(seen.modifiers, kDragControlKey);
    EXPECT_EQ(seen.attributes, kDragHasLeftSenderWindow) << "over B, outside A";
    // The item moved as far as the mouse from the press.
    const POINT from = On(a_, 50, 50), to = On(b_, 60, 60);
    // B stands 310 to the right of A at the same height, so from 50,50 in A to 60,60 in B the
    // mouse goes 320 across and 10 down. The item's left edge then moves from 100 to 420 and its
    // top from 100 to 110.
    const auto dh = int16_t(to.x - from.x), dv = int16_t(to.y - from.y);
    EXPECT_EQ(seen.bounds.left, 100 + dh);
    EXPECT_EQ(seen.bounds.top, 100 + dv);
    EXPECT_EQ(seen.bounds.right, 110 + dh);
    EXPECT_EQ(seen.bounds.bottom, 120 + dv);
    EXPECT_EQ(tracked_, noErr);
    EXPECT_EQ(copied_, 1);
}

TEST_F(Drags, APromisedFlavorIsSentWhenTheReceiverAsks) {
    // Two records, so that what the source was asked for stays apart from what the target read.
    Seen seen, sender;
    Watch(b_, &seen, true);
    DragFromA([&sender](DragReference d) {
        ASSERT_EQ(AddDragItemFlavor(d, 1, FlavorCode("TEXT"), nullptr, 0, 0), noErr);
        ASSERT_EQ(SetDragSendProc(d, Send, &sender), noErr);
    });
    plat::MouseDown(plat::MouseButton::Left, On(a_, 50, 50));
    plat::MouseMove(On(b_, 20, 20));
    plat::MouseUp(plat::MouseButton::Left, On(b_, 30, 30));
    PumpUntilIdle();
    EXPECT_EQ(sender.sent, FlavorCode("TEXT"));
    EXPECT_EQ(seen.text, "promised text");
    EXPECT_EQ(tracked_, noErr);
}

TEST_F(Drags, EscapeCancelsTheDrag) {
    Seen seen;
    Watch(b_, &seen, true);
    DragFromA([](DragReference d) {
        ASSERT_EQ(AddDragItemFlavor(d, 1, FlavorCode("TEXT"), "x", 1, 0), noErr);
    });
    plat::MouseDown(plat::MouseButton::Left, On(a_, 50, 50));
    plat::MouseMove(On(b_, 20, 20));
    // Escape comes before the release, so the drag has ended by the time the button comes up over
    // B.
    plat::KeyDown(VK_ESCAPE);
    plat::KeyUp(VK_ESCAPE);
    plat::MouseUp(plat::MouseButton::Left, On(b_, 30, 30));
    PumpUntilIdle();
    EXPECT_EQ(tracked_, kDragCancelled);
    // The single move over B makes the enter, and the cancel still sends the leave message, T4, so
    // a handler can undo its highlighting. The receive handler is not called.
    EXPECT_EQ(seen.log, (Strings{"T2", "T4"}));
}

// A picture of version 1: a 64 x 64 frame, a framed oval and a square
// painted in a grey pen pattern.
constexpr char kPictBytes[] =
    "\x00\x00"                                      // size (not read)
    "\x00\x00\x00\x00\x00\x40\x00\x40"              // frame: top, left, bottom, right
    "\x11\x01"                                      // version 1
    "\x01\x00\x0A\x00\x00\x00\x00\x00\x40\x00\x40"  // clip region: the frame
    "\x50\x00\x04\x00\x04\x00\x3C\x00\x3C"          // frame oval
    "\x09\xAA\x55\xAA\x55\xAA\x55\xAA\x55"          // pen pattern
    "\x31\x00\x14\x00\x14\x00\x2C\x00\x2C"          // paint rectangle
    "\xFF";
// The length is given because the picture is full of zero bytes; the 1 taken off is the literal's
// own terminating zero.
const std::string kPict(kPictBytes, sizeof kPictBytes - 1);

TEST_F(Drags, APictureDroppedOnQxdesksDropTargetIsDrawnThere) {
    std::string dropped;
    qxdesk::DropTarget target{{FlavorCode("PICT")},
                              [&dropped](FlavorType, const std::string& pict) { dropped = pict; }};
    ASSERT_EQ(qxdesk::AcceptDrops(b_, &target), noErr);
    // Set directly and not through DragFromA, since DragFlavors takes the flavors and the copied
    // flag itself and gives back the drag's result.
    onPress_ = [this](WindowPtr w) {
        tracked_ = qxdesk::DragFlavors(
            w, {{FlavorCode("PICT"), kPict}, {FlavorCode("TEXT"), "a square"}}, &copied_);
    };
    plat::MouseDown(plat::MouseButton::Left, On(a_, 50, 50));
    plat::MouseMove(On(b_, 20, 20));
    plat::MouseUp(plat::MouseButton::Left, On(b_, 40, 40));
    PumpUntilIdle();
    EXPECT_EQ(tracked_, noErr);
    // The target gets the picture as it was offered, without trailer or padding. A difference ends
    // the test here, before anything is drawn from it.
    ASSERT_EQ(dropped, kPict);
    // Any paint still due is done first, as it would otherwise erase the picture drawn next.
    UpdateWindow(b_->port.window);
    // The 64 by 64 frame goes into a rectangle of 128 by 128, so the picture is drawn at twice its
    // size.
    qxdesk::DrawPictData(&b_->port, dropped, Rect{10, 10, 138, 138});
    qxtest::ExpectImage(*plat::CaptureWindow(b_->port.window),
                        "toolbox/ui/tests/golden/drag_picture_dropped.png");
    // The target is a local of this test, so the window lets go of it before it goes out of scope.
    qxdesk::RefuseDrops(b_);
}

}  // namespace
