// Undo and redo in a document window: the Undo item's text by kind, a text
// undone and redone by the same command, fields the snapshot cannot hold, a
// snapshot that cannot be taken, the Duplicate offset, the part undo set,
// the container value swapped with its use counts, the layout objects
// swapped over the object lists, and the snapshot keys left in a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/docwindow/edit_commands.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_keys.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/typing_undo.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/undo_snapshots.h"
#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/files/undo_leftovers.h"
#include "app/layout/layout_lists.h"
#include "app/records/field_writes.h"
#include "app/records/named_objects.h"
#include "app/slots/work_slot.h"
#include "app/support/call_log.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "killed_copy.h"
#include "toolbox/memory.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// The error reporter's tall alert, which tells that a value was too long.
constexpr int16_t kTextTooLongAlert = 10000;
// The error reporter's alert for other codes.
constexpr int16_t kReporterAlert = 9999;

std::string UndoText(const DocumentRecord* d) {
    uint8_t text[256] = {};
    UndoItemText(d, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// qxdump's listing of the file (checked unless check is false); its exit
// code: 0 for a sound file.
int Dump(const std::string& path, bool check, std::string* listing) {
    const std::string command =
        std::string(QX_QXDUMP) + " --values 0 " + (check ? "" : "--no-verify ") + "'" + path + "'";
    FILE* out = popen((command + " 2>&1").c_str(), "r");
    if (!out) return -1;
    char line[512];
    while (std::fgets(line, sizeof line, out)) *listing += line;
    return pclose(out);
}
std::string Listing(const std::string& path, bool check) {
    std::string listing;
    Dump(path, check, &listing);
    return listing;
}
// Whether a leaf of the listing holds an entry of the top level keyed 62 or
// 63 (a value, or a level opened under it).
bool HasTopLevelUndoKey(const std::string& listing) {
    for (const char* key : {"\n  3E |>|", "\n  ( 3E |>|", "\n  3F |?|", "\n  ( 3F |?|"})
        if (listing.find(key) != std::string::npos) return true;
    return false;
}

class UndoTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ResetUndoForTest();
    }
    void TearDown() override {
        DiscardUndo(d_);
        ResetActiveFieldForTest();
        ResetUndoForTest();
        WindowTest::TearDown();
    }
    // One record with the name given and a form of the name and picture
    // fields; the window open.
    void Form(const std::string& name = "") {
        AddRecord(d_, 1, {{kName, name}});
        SetRecordCounter(d_, 1);
        name_ = PlaceField(kName);
        picture_ = PlaceField(kPicture);
        OpenWindow();
    }
    void Enter(int16_t object) {
        int16_t extra = 0;
        ASSERT_EQ(EnterFieldAt(d_, 1, object, 1, 1, &extra), 0);
    }
    void Type(const std::string& text) {
        for (const char c : text) FieldEditorKey(uint8_t(c), 0);
    }
    // The undo keys' records and levels in the window's file.
    bool UndoKeysPresent() {
        for (const uint8_t id : {kUndoKeyA, kUndoKeyB})
            if (SlotKeyExists(UndoFile(d_), KeyPath{id}.data())) return true;
        return false;
    }

    int16_t name_ = -1, picture_ = -1;
};

TEST_F(UndoTest, TheUndoItemSaysTheKindAndWhetherItRedoes) {
    const char* const kinds[kUndoKindCount] = {
        nullptr, "Typing", "New",    "Duplicate", "Delete",  "Formatting", "Cut",
        "Paste", "Clear",  "Resize", "Move",      "Reorder", "Group",      "Lock",
        "Align", "Import", "Copy",   "Move",      "Edit",    "OLE Object"};
    for (uint8_t kind = 0; kind <= kUndoKindCount; ++kind) {
        for (const int redo : {0, 1}) {
            d_->undoKind = kind;
            d_->undoIsRedo = uint8_t(redo);
            const std::string expected =
                kind == 0 || kind == kUndoKindCount
                    ? "Can't &Undo\tCtrl+Z"
                    : std::string(redo ? "&Redo " : "&Undo ") + kinds[kind] + "\tCtrl+Z";
            EXPECT_EQ(UndoText(d_), expected) << int(kind) << " " << int(redo);
        }
    }
    EXPECT_EQ(UndoText(nullptr), "Can't &Undo\tCtrl+Z");
}

TEST_F(UndoTest, UndoTwiceRestoresTheEditAndTheItemAlternates) {
    Form("Lyon");
    struct Case {
        const char* name;
        std::vector<uint8_t> keys;  // after the caret went to the end
        std::string edited;
        const char* undoText;
    };
    const std::vector<Case> cases = {
        {"typing", {'!', '!'}, "Lyon!!", "Typing\tCtrl+Z"},
        {"Backspace", {8, 8}, "Ly", "Delete\tCtrl+Z"},
        {"typing after Backspace is one run", {8, 'x'}, "Lyox", "Typing\tCtrl+Z"},
        {"the Clear key", {0x1B}, "", "Clear\tCtrl+Z"},
    };
    for (const Case& c : cases) {
        Enter(name_);
        QTEHandle e = EditState().editor;
        ASSERT_EQ(ActiveFieldText(), "Lyon") << c.name;
        QTESetSelect(4, 4, e);
        SetTypingRunFlag();
        for (const uint8_t k : c.keys) FieldEditorKey(k, 0);
        ASSERT_EQ(ActiveFieldText(), c.edited) << c.name;
        EXPECT_EQ(UndoText(d_), std::string("&Undo ") + c.undoText) << c.name;

        UndoLastEdit(d_);
        EXPECT_EQ(ActiveFieldText(), "Lyon") << c.name;
        int32_t start = 0, end = 0;
        QTEGetSelRange(&start, &end, e);
        EXPECT_EQ(start, 4) << c.name << ": the selection comes back with the text";
        EXPECT_EQ(UndoText(d_), std::string("&Redo ") + c.undoText) << c.name;
        UndoLastEdit(d_);
        EXPECT_EQ(ActiveFieldText(), c.edited) << c.name;
        EXPECT_EQ(UndoText(d_), std::string("&Undo ") + c.undoText) << c.name;
        UndoLastEdit(d_);
        EXPECT_EQ(ActiveFieldText(), "Lyon") << c.name;
        // The undone text is what the record keeps.
        ASSERT_TRUE(ExitCurrentField(1)) << c.name;
        EXPECT_EQ(NameOf(1), "Lyon") << c.name;
        EXPECT_EQ(UndoText(d_), "Can't &Undo\tCtrl+Z") << c.name << ": a stored field ends undo";
    }
}

TEST_F(UndoTest, StylesOfTheTextComeBackWithIt) {
    Form("abc");
    Enter(name_);
    QTEHandle e = EditState().editor;
    EditorPortScope port;
    TextStyle bold{};
    bold.face = 1;
    QTESetSelect(0, 3, e);
    QTESetStyle(2, &bold, e);
    QTESetSelect(3, 3, e);
    SetTypingRunFlag();
    FieldEditorKey('d', 0);
    QTESetSelect(0, 4, e);
    TextStyle plain{};
    QTESetStyle(2, &plain, e);  // not recorded: the snapshot is the typing's
    UndoLastEdit(d_);
    TextStyle at{};
    QTEGetStyle(1, &at, e);
    EXPECT_EQ(ActiveFieldText(), "abc");
    EXPECT_EQ(at.face & 0xFF, 1) << "the runs of the snapshot are put back";
}

TEST_F(UndoTest, AFieldTheSnapshotCannotHoldCannotBeUndone) {
    Form();
    RelationInstance* i = Open(d_, 1);
    ASSERT_EQ(StoreLong(i, Ref(d_, kName), std::string(70000, 'x')), 0);
    CloseRelationInstance(&i);
    responder.ExpectAlert(kTextTooLongAlert, 1);
    Enter(name_);
    Reported().clear();
    QTEHandle e = EditState().editor;
    ASSERT_EQ(QTEGetTextLen(e), kTextUndoLimit);
    EXPECT_EQ(SetUndoAction(d_, UndoByte(UndoKind::kTyping), e), 0);
    EXPECT_EQ(d_->undoKind, 0);
    EXPECT_EQ(UndoText(d_), "Can't &Undo\tCtrl+Z");
    UndoLastEdit(d_);
    EXPECT_EQ(QTEGetTextLen(e), kTextUndoLimit) << "nothing is cut by an undo";
}

TEST_F(UndoTest, ASnapshotThatCannotBeTakenRefusesTheKey) {
    Form("Lyon");
    Enter(name_);
    QTESetSelect(4, 4, EditState().editor);
    Type("s");
    SetTypingRunFlag();
    ASSERT_EQ(d_->undoKind, UndoByte(UndoKind::kTyping));
    const std::string snapshot = TypingUndoSnapshot().text;
    Reported().clear();
    responder.ExpectAlert(kReporterAlert, 1);
    MemFailGrowthForTest(1);
    FieldEditorKey('!', 0);
    MemFailGrowthForTest(0);
    EXPECT_EQ(ActiveFieldText(), "Lyons") << "the key is refused";
    EXPECT_EQ(Reported(), std::vector<int16_t>{kUndoSnapshotFailed});
    EXPECT_EQ(TypingUndoSnapshot().text, snapshot) << "the old snapshot stays";
    EXPECT_EQ(d_->undoKind, UndoByte(UndoKind::kTyping));
    UndoLastEdit(d_);
    EXPECT_EQ(ActiveFieldText(), "Lyon") << "and still undoes";
}

TEST_F(UndoTest, TheDuplicateOffsetIsKeptOnlyByDuplicateAndMove) {
    Form();
    d_->windowMode = kModeLayout;
    for (uint8_t kind = 0; kind < kUndoKindCount; ++kind) {
        KeepDuplicateOffset(true);
        ASSERT_EQ(SetUndoAction(d_, kind, nullptr), 0);
        const bool kept =
            kind == UndoByte(UndoKind::kDuplicate) || kind == UndoByte(UndoKind::kMove);
        EXPECT_EQ(DuplicateOffsetKept(), kept) << int(kind);
    }
}

TEST_F(UndoTest, ARecordedActionClearsThePartSetAndElement40UndoesThePart) {
    Form();
    d_->windowMode = kModeLayout;
    SetPartUndoElement(d_, kPartUndoElement, true);
    d_->undoIsRedo = 1;
    d_->layoutGrowth = 12;
    ASSERT_EQ(SetUndoAction(d_, UndoByte(UndoKind::kMove), nullptr), 0);
    EXPECT_FALSE(PartUndoElement(d_, kPartUndoElement));
    EXPECT_EQ(d_->undoIsRedo, 0);
    EXPECT_EQ(d_->layoutGrowth, 0);

    // The part code marks its action; the undo is the part code's and the
    // last part takes back the growth.
    SetPartUndoElement(d_, kPartUndoElement, true);
    d_->layoutGrowth = 12;
    SetCallLogRecording(true);
    ClearCallLog();
    UndoLastEdit(d_);
    UndoLastEdit(d_);
    EXPECT_EQ(CallLog(),
              (std::vector<std::string>{"UndoLastEdit", "UndoPartAction", "ResizePart -12",
                                        "UndoLastEdit", "UndoPartAction", "ResizePart 12"}));
    SetCallLogRecording(false);
}

// ---- Container values ------------------------------------------------------------------

// Every sequence of changes, undos and discards ends with each object
// counted once per field that names it: the records under the undo keys
// give their uses back.
TEST_F(UndoTest, UseCountsOfContainerValuesReturnAfterAnySequence) {
    struct Case {
        const char* name;
        std::string steps;  // s: store a new value, c: cut, u: undo, d: discard, e: re-enter
    };
    const Case cases[] = {
        {"store, undo", "su"},
        {"store, undo, redo", "suu"},
        {"store, undo, redo, undo", "suuu"},
        {"store twice, undo", "ssu"},
        {"store, discard", "sd"},
        {"store, undo, discard", "sud"},
        {"cut, undo", "cu"},
        {"cut, undo, redo", "cuu"},
        {"cut, store, undo, redo", "csuu"},
        {"store, re-enter, undo", "seu"},
        {"undo of nothing", "u"},
    };
    Form();
    for (const Case& c : cases) {
        Enter(picture_);
        RelationInstance* i = ActiveField().editInstance;
        FieldRefRecord ref = EditState().field;
        const std::vector<uint8_t> start = StorePicture(i, ref, std::string("start ") + c.name);
        std::map<std::vector<uint8_t>, int> made{{start, 0}};
        std::vector<uint8_t> shown = start, before;
        int n = 0;
        for (const char step : c.steps) {
            switch (step) {
                case 's':
                case 'c':
                    before = ObjectKey(i, ref);
                    ASSERT_EQ(SetUndoAction(d_, step == 's' ? 7 : 6, nullptr), 0) << c.name;
                    if (step == 's') {
                        shown = StorePicture(i, ref, std::string(c.name) + std::to_string(++n));
                        made[shown] = 0;
                    } else {
                        ASSERT_EQ(SetContainerReference(i, &ref, nullptr, 1), 0);
                        shown = {0};
                    }
                    break;
                case 'u':
                    UndoLastEdit(d_);
                    if (d_->undoKind) std::swap(shown, before);
                    break;
                case 'd':
                    DiscardUndo(d_);
                    d_->undoKind = 0;
                    break;
                case 'e':
                    ASSERT_TRUE(ExitCurrentField(1)) << c.name;
                    Enter(picture_);
                    i = ActiveField().editInstance;
                    break;
            }
            EXPECT_EQ(ObjectKey(i, ref), shown) << c.name << " after " << step;
        }
        ASSERT_TRUE(ExitCurrentField(1)) << c.name;
        DiscardUndo(d_);
        EXPECT_FALSE(UndoKeysPresent()) << c.name;
        for (const auto& [key, unused] : made) {
            const uint32_t expected = key == shown ? 1 : 0;
            EXPECT_EQ(Uses(d_, key.data()), expected) << c.name;
        }
        // The next case starts empty.
        Enter(picture_);
        ASSERT_EQ(SetContainerReference(ActiveField().editInstance, &ref, nullptr, 1), 0);
        ASSERT_TRUE(ExitCurrentField(1));
    }
}

// ---- Layout objects -------------------------------------------------------------------

class LayoutUndoTest : public UndoTest {
  protected:
    void SetUp() override {
        UndoTest::SetUp();
        Form();
        d_->windowMode = kModeLayout;
    }
    LayoutObjectEntry& Object(int16_t i) {
        int16_t count = 0;
        return *LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), i);
    }
    int16_t Count() {
        int16_t count = 0;
        GetLayoutObjectList(d_->currentLayout, &count);
        return count;
    }
    void Select(int16_t i) { Object(i).state |= kObjectSelectedBit; }
    // The object's stored attribute record, as the test writes it.
    std::string Record(int16_t i) {
        uint8_t value[256] = {};
        if (!SlotGet(LayoutAttributeSlot(d_->currentLayout), Object(i).ownKey, value)) return "";
        return std::string(reinterpret_cast<const char*>(value + 1), value[0]);
    }
    void PutRecord(int16_t i, const std::string& text) {
        uint8_t value[256] = {uint8_t(text.size())};
        std::memcpy(value + 1, text.data(), text.size());
        SlotPut(LayoutAttributeSlot(d_->currentLayout), Object(i).ownKey, value);
    }
    void GiveOwnKey(int16_t i, uint8_t n) {
        const uint8_t key[] = {2, 1, n};
        std::memcpy(Object(i).ownKey, key, sizeof key);
    }
};

TEST_F(LayoutUndoTest, AResizeSwappedTwiceStaysResized) {
    Select(name_);
    const Rect before = Object(name_).bounds;
    ASSERT_EQ(SetUndoAction(d_, UndoByte(UndoKind::kResize), nullptr), 0);
    ASSERT_EQ(d_->undoKind, UndoByte(UndoKind::kResize));
    Object(name_).bounds.right = int16_t(before.right + 40);
    UndoLastEdit(d_);
    EXPECT_EQ(Object(name_).bounds.right, before.right);
    EXPECT_EQ(UndoText(d_), "&Redo Resize\tCtrl+Z");
    UndoLastEdit(d_);
    EXPECT_EQ(Object(name_).bounds.right, before.right + 40);
    EXPECT_EQ(d_->selectedObjectCount, 1);
    DiscardUndo(d_);
    EXPECT_FALSE(UndoKeysPresent());
}

TEST_F(LayoutUndoTest, FormattingSwapsTheObjectsOwnRecords) {
    GiveOwnKey(name_, 9);
    PutRecord(name_, "plain");
    Select(name_);
    ASSERT_EQ(SetUndoAction(d_, UndoByte(UndoKind::kFormatting), nullptr), 0);
    PutRecord(name_, "bold");
    UndoLastEdit(d_);
    EXPECT_EQ(Record(name_), "plain");
    UndoLastEdit(d_);
    EXPECT_EQ(Record(name_), "bold");
}

TEST_F(LayoutUndoTest, ADeleteSwappedBackRestoresTheObjectsWithTheirRecords) {
    GiveOwnKey(name_, 9);
    PutRecord(name_, "kept");
    Select(name_);
    ASSERT_EQ(SetUndoAction(d_, UndoByte(UndoKind::kDelete), nullptr), 0);
    // The layout code's delete keeps the object for undo.
    Object(name_).state = kObjectKeptForUndo;
    UndoLastEdit(d_);
    EXPECT_EQ(Object(name_).state & (kObjectKeptForUndo | kObjectSelectedBit), kObjectSelectedBit);
    EXPECT_EQ(Record(name_), "kept");
    EXPECT_EQ(d_->selectedObjectCount, 1);
    UndoLastEdit(d_);
    EXPECT_EQ(Object(name_).state & kObjectKeptForUndo, kObjectKeptForUndo);
    // The next recorded action deletes it for good, with its records.
    const int16_t count = Count();
    const LayoutObjectEntry gone = Object(name_);
    ASSERT_EQ(SetUndoAction(d_, UndoByte(UndoKind::kNew), nullptr), 0);
    EXPECT_EQ(Count(), count - 1);
    uint8_t value[256] = {};
    EXPECT_FALSE(SlotGet(LayoutAttributeSlot(d_->currentLayout), gone.ownKey, value));
}

// ---- Keys left in the file ------------------------------------------------------------

TEST_F(UndoTest, LeftoverSnapshotKeysAreDeleted) {
    Form();
    const slots::Slot file = UndoFile(d_);
    const uint8_t name[] = {1, 7};
    SlotPut(file, KeyPath{kUndoKeyA}.data(), name);
    {
        WorkSlot level;
        SlotCreateLevel(file, KeyPath{kUndoKeyB}.data(), level.slot);
        SlotPut(level.slot, KeyPath{4}.data(), name);
    }
    ASSERT_TRUE(UndoKeysPresent());
    EXPECT_TRUE(DeleteUndoKeys(file));
    EXPECT_FALSE(UndoKeysPresent());
    EXPECT_FALSE(DeleteUndoKeys(file));
}

// A copy killed after a container edit leaves its snapshot in the file; the
// next open deletes it before the window shows, and the file checks sound.
TEST_F(UndoTest, SnapshotKeysLeftByAKilledCopyGoAtTheNextOpen) {
    Form();
    RelationInstance* i = Open(d_, 1);
    const std::vector<uint8_t> first = StorePicture(i, Ref(d_, kPicture), "first picture");
    CloseRelationInstance(&i);
    ASSERT_TRUE(CloseDocumentFile(d_));
    d_ = nullptr;
    ASSERT_TRUE(killedcopy::RunAndKill([this] {
        DocumentRecord* d = OpenWithActiveField("E.QZ3", kPicture);
        if (!d || SetUndoAction(d, UndoByte(UndoKind::kPaste), nullptr) != 0) return false;
        (void)StorePicture(ActiveField().editInstance, EditState().field, "second");
        // On the disk, as the record's next commit would leave it.
        LocalFlushFile(SlotEntry(d->workingFile).handle);
        return SlotKeyExists(UndoFile(d), KeyPath{kUndoKeyA}.data());
    })) << "the child stored a value with its snapshot and was killed";

    // The snapshot reached the disk: a top-level entry keyed 62.
    EXPECT_TRUE(HasTopLevelUndoKey(Listing(host("E.QZ3"), false))) << "the crash left it";

    responder.AnswerUnexpectedAlerts();  // the file was left open: it is checked
    FileSpec spec = Spec("E.QZ3");
    d_ = OpenFileFromSpec(&spec, nullptr, kOpenHidden, nullptr, nullptr);
    ASSERT_NE(d_, nullptr);
    EXPECT_FALSE(UndoKeysPresent());
    ASSERT_TRUE(CloseDocumentFile(d_));
    d_ = nullptr;
    std::string listing;
    EXPECT_EQ(Dump(host("E.QZ3"), true, &listing), 0) << listing.substr(0, 2000);
    EXPECT_FALSE(HasTopLevelUndoKey(listing));
}

}  // namespace
