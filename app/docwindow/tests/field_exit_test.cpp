// Leaving the active field: what is stored and how (empty stays empty,
// dates rewritten, values set from elsewhere), what is drawn again, and
// that nothing typed is lost when a store is refused, a check fails
// quietly or the window is closed.
#include "app/docwindow/field_exit.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "app/calc/display_formats.h"
#include "app/commands/menu_commands.h"
#include "app/docwindow/document_idle.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_keys.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/field_store.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/typing_undo.h"
#include "app/files/close_files.h"
#include "app/files/file_flushes.h"
#include "app/files/host_locks.h"
#include "app/files/open_files.h"
#include "app/records/field_options.h"
#include "app/records/field_writes.h"
#include "app/records/record_edits.h"
#include "app/records/relation_table.h"
#include "app/support/asking_alerts.h"
#include "app/support/script_services.h"
#include "killed_copy.h"
#include "plat/control.h"
#include "toolbox/memory.h"
#include "window_support.h"

namespace {

using namespace windowtest;

constexpr uint8_t kDateField = 12, kUniqueField = 13;
// The question while a lock is waited for.
constexpr int16_t kLockQuestion = 8202, kRecordInUseAlert = 1530;

// A running script that keeps the last error it is given.
class ScriptRecordingErrors final : public ScriptServices {
  public:
    ScriptRecordingErrors() { previous_ = InstallScriptServices(this); }
    ~ScriptRecordingErrors() override { InstallScriptServices(previous_); }
    bool ScriptRunning() override { return true; }
    bool ScriptPaused() override { return false; }
    bool UserMayAbort() override { return true; }
    int16_t LastError() override { return last; }
    void SetLastError(int16_t code) override { last = code; }
    int16_t last = 0;

  private:
    ScriptServices* previous_ = nullptr;
};

std::pair<int32_t, int32_t> ExitTestSelection() {
    int32_t start = -1, end = -1;
    QTEGetSelRange(&start, &end, EditState().editor);
    return {start, end};
}

class FieldExitTest : public WindowTest {
  protected:
    void TearDown() override {
        MemFailGrowthForTest(0);
        ResetActiveFieldForTest();
        WindowTest::TearDown();
    }
    // A text field whose values must differ between records.
    void DefineUniqueField() {
        Define(d_, kUniqueField, kFieldData, kFieldText, true, 0, field_options::kValidateUnique);
    }
    int16_t Enter(int16_t object, int32_t record = 1) {
        int16_t extra = 0;
        return GotoRecordAndField(d_, record, 1, object, 1, &extra);
    }
};

TEST_F(FieldExitTest, AnEmptyFieldLeftEmptyWritesNothing) {
    AddNamed({"", "Had a value"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    struct Case {
        int32_t record;
        const char* typed;
        bool modified;
        const char* stored;
    };
    const Case cases[] = {
        {1, "", false, ""},  // empty at entry, empty at exit
        {1, "new", true, "new"},
        {2, "", true, "<none>"},  // emptied: the record loses its value
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Enter(name, c.record), 0) << c.typed;
        ASSERT_TRUE(TypeIntoActiveField(c.typed));
        EXPECT_EQ(StoreActiveFieldValue(1, 1, 0), 0) << c.typed;
        EXPECT_EQ(RecordIsModified(d_->mainInstance), c.modified) << c.record << c.typed;
        ASSERT_TRUE(ExitCurrentField(1));
        EXPECT_EQ(Stored(d_, uint32_t(c.record), kName), c.stored) << c.record << c.typed;
    }
}

TEST_F(FieldExitTest, DatesTypedShortAreRewrittenAndOtherTextIsLeftAsTyped) {
    struct Case {
        const char* typed;
        const char* normal;
    };
    const Case cases[] = {
        {"3/4/96", "3/4/96"},
        {"03/04/1996", "3/4/1996"},
        {"12-31-1999", "12/31/1999"},
        {"3-4-96", "3/4/96"},
        {"hello", "hello"},
        {"13/45/1996", "13/45/1996"},
        {"", ""},
        {">3/4/96", ">3/4/96"},
    };
    for (const Case& c : cases) {
        for (const bool inHandle : {false, true}) {
            uint8_t text[256] = {};
            Handle h = inHandle ? NewHandle(uint32_t(std::strlen(c.typed))) : nullptr;
            FieldValueAccessor v{};
            if (inHandle) {
                std::memcpy(*h, c.typed, std::strlen(c.typed));
                InitValueAccessor(nullptr, h, int32_t(std::strlen(c.typed)), &v);
            } else {
                text[0] = uint8_t(std::strlen(c.typed));
                std::memcpy(text + 1, c.typed, text[0]);
                InitValueAccessor(text, nullptr, text[0], &v);
            }
            NormalizeDateText(&v);
            const std::string got = inHandle
                                        ? std::string(*h, *h + v.length)
                                        : std::string(reinterpret_cast<char*>(text + 1), text[0]);
            EXPECT_EQ(got, c.normal) << c.typed << (inHandle ? " (handle)" : "");
            if (inHandle) {
                EXPECT_EQ(int32_t(GetHandleSize(h)), v.length) << c.typed;
                DisposeHandle(h);
            }
        }
    }
}

// The record holds another form than the editor shows: the field is drawn
// again from the record.
TEST_F(FieldExitTest, ADateStoredShorterThanTypedRedrawsTheField) {
    Define(d_, kDateField, kFieldData, kFieldDate);
    AddNamed({"A"});
    const int16_t date = PlaceField(kDateField);
    const int16_t name = PlaceField(kName);
    OpenWindow();
    struct Case {
        int16_t object;
        uint8_t field;
        const char* typed;
        const char* stored;
        bool redrawn;
    };
    const Case cases[] = {
        {date, kDateField, "03/04/1996", "3/4/1996", true},
        {date, kDateField, "3/4/1996", "3/4/1996", false},
        {name, kName, "Plain", "Plain", false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Enter(c.object), 0) << c.typed;
        ASSERT_TRUE(TypeIntoActiveField(c.typed));
        const uint32_t before = FieldAreaInvalidations();
        EXPECT_EQ(StoreActiveFieldValue(1, 1, 0), 0) << c.typed;
        EXPECT_EQ(FieldAreaInvalidations() != before, c.redrawn) << c.typed;
        EXPECT_EQ(bool(EditState().editor->options & kQTEActive), !c.redrawn) << c.typed;
        ASSERT_TRUE(ExitCurrentField(1));
        EXPECT_EQ(Stored(d_, 1, c.field), c.stored) << c.typed;
    }
}

TEST_F(FieldExitTest, FormattedValuesAreDrawnAgainAtExitAndValuesAsEnteredAreNot) {
    uint8_t record[kObjectAttributeRoom] = {};
    NumberDisplayFormat number;
    DateDisplayFormat date;
    TimeDisplayFormat time;
    struct Case {
        uint8_t type;
        uint16_t numberOptions;
        uint8_t dateStyle;
        uint16_t timeOptions;
        bool redraw;
    };
    const Case cases[] = {
        {kFieldNumber, kNumberAsEntered, kDateAsEntered, kTimeAsEntered, false},
        {kFieldNumber, kNumberFixedPlaces, kDateAsEntered, kTimeAsEntered, true},
        {kFieldDate, kNumberFixedPlaces, kDateAsEntered, kTimeAsEntered, false},
        {kFieldDate, kNumberAsEntered, kDateNumeric, kTimeAsEntered, true},
        {kFieldTime, kNumberFixedPlaces, kDateNumeric, kTimeAsEntered, false},
        {kFieldTime, kNumberAsEntered, kDateAsEntered, 0, true},
        {kFieldText, kNumberFixedPlaces, kDateNumeric, 0, false},
    };
    for (const Case& c : cases) {
        number.options = c.numberOptions;
        number.places = 2;
        date.style = c.dateStyle;
        time.options = c.timeOptions;
        WriteNumberFormat(number, record);
        WriteDateFormat(date, record);
        WriteTimeFormat(time, record);
        EXPECT_EQ(FormatsRedrawValue(c.type, record), c.redraw) << int(c.type);
    }
    // The rule as asked of the active field; the answer is only ever added.
    AddNamed({"A"});
    const int16_t numberField = PlaceField(kNumber);
    OpenWindow();
    ASSERT_EQ(Enter(numberField), 0);
    for (const bool formatted : {true, false}) {
        number.options = formatted ? kNumberFixedPlaces : kNumberAsEntered;
        WriteNumberFormat(number, EditState().object.attributes);
        bool redraw = false;
        EXPECT_EQ(NeedsRedrawAtExit(&redraw), formatted);
        EXPECT_EQ(redraw, formatted);
        redraw = true;
        NeedsRedrawAtExit(&redraw);
        EXPECT_TRUE(redraw);
    }
}

TEST_F(FieldExitTest, UndoDoesNotReachAcrossLeavingAField) {
    AddNamed({"A"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    ASSERT_EQ(Enter(name), 0);
    ASSERT_TRUE(TypeIntoActiveField("typed"));
    SetUndoAction(d_, 1);
    d_->undoKind = 1;
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(ActiveField().undoKind, 0);
    EXPECT_EQ(d_->undoKind, 0);
    EXPECT_EQ(EditState().editKind, kEditNone);
    EXPECT_EQ(QTEGetTextLen(SharedFieldEditor()), 0);  // emptied and parked
    EXPECT_EQ(d_->readHook, nullptr);
    EXPECT_EQ(d_->storeHook, nullptr);
}

// While a field is edited the record layer reads its value from the editor,
// and a value stored into it from elsewhere (a calculation, a script step)
// replaces the editor's text with the caret kept in the field.
TEST_F(FieldExitTest, TheEditorAndTheRecordStayInStepWhileAFieldIsEdited) {
    AddNamed({"Stored", "Other"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    ASSERT_EQ(Enter(name), 0);
    ASSERT_TRUE(TypeIntoActiveField("typed"));
    EXPECT_EQ(Read(d_->mainInstance, Ref(d_, kName)), "typed");
    EXPECT_EQ(Read(d_->mainInstance, Ref(d_, kMatch)), "");  // another field: the record's
    QTESetSelect(2, 2, EditState().editor);

    EXPECT_EQ(Store(d_->mainInstance, Ref(d_, kName), "Set elsewhere"), 0);
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    EXPECT_EQ(ActiveFieldText(), "Set elsewhere");
    EXPECT_EQ(ExitTestSelection(), std::make_pair(2, 2));
    EXPECT_FALSE(EditState().valueChanged);  // stored at once
    ASSERT_TRUE(TypeIntoActiveField("typed after"));
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(NameOf(1), "typed after");
    EXPECT_EQ(NameOf(2), "Other");
    // With no field active the record layer reads and stores as usual.
    EXPECT_EQ(Store(d_->mainInstance, Ref(d_, kName), "Later"), 0);
    EXPECT_EQ(Read(d_->mainInstance, Ref(d_, kName)), "Later");
}

// A value stored from elsewhere into an active field the user may not
// change is drawn from the record; a lookup's value, whose relationship
// allows edits, is shown in the editor at once. Either way the record
// takes it and leaving the field stores nothing over it.
TEST_F(FieldExitTest, ALookupIntoAFieldTheUserMayNotChangeIsShownInItsEditor) {
    struct Case {
        bool lookup;
        std::string shown;
    };
    AddNamed({"Stored"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    for (const Case& c : {Case{false, "Stored"}, Case{true, "Looked up"}}) {
        ASSERT_EQ(Store(d_->mainInstance, Ref(d_, kName), "Stored"), 0);
        ASSERT_EQ(EndRecordEdit(d_->mainInstance), 0);
        ASSERT_EQ(Enter(name), 0);
        EditState().flags |= kEditReadOnly;
        FieldRefRecord ref = Ref(d_, kName);
        if (c.lookup) ref.summary.options1 |= field_options::kLookup;
        EXPECT_EQ(Store(d_->mainInstance, ref, "Looked up"), 0);
        EXPECT_EQ(ActiveFieldText(), c.shown) << c.lookup;
        ASSERT_TRUE(ExitCurrentField(1));
        EXPECT_EQ(NameOf(1), "Looked up") << c.lookup;
    }
}

// A container left keeps its object (entering and leaving counts no use
// and drops none); Clear empties it in the record at once, the field
// staying active, and the object loses the field's use.
TEST_F(FieldExitTest, AContainerLeftKeepsItsObjectAndClearEmptiesItAtOnce) {
    AddNamed({"a"});
    d_->hasContainerFields = 1;
    const int16_t picture = PlaceField(kPicture);
    OpenWindow();
    RelationInstance* i = d_->mainInstance;
    const std::vector<uint8_t> object = StorePicture(i, Ref(d_, kPicture), "pixels");
    ASSERT_EQ(EndRecordEdit(i), 0);
    ASSERT_EQ(Uses(d_, object.data()), 1u);

    ASSERT_EQ(Enter(picture), 0);
    ASSERT_EQ(EditState().displayKind, kDisplayContainer);
    SelectAllInField();  // an update of the container counts as a change
    UpdateActiveFieldDisplay();
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(ObjectKey(i, Ref(d_, kPicture)), object);
    EXPECT_EQ(Uses(d_, object.data()), 1u);

    ASSERT_EQ(Enter(picture), 0);
    ClearActiveField(kUndoKindDelete, true);
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    EXPECT_EQ(ObjectKey(i, Ref(d_, kPicture)), std::vector<uint8_t>{0});
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(ObjectKey(i, Ref(d_, kPicture)), std::vector<uint8_t>{0});
    EXPECT_EQ(Uses(d_, object.data()), 0u);
}

// Whatever allocation fails while a field is stored and its record
// committed, what was typed is either still in the active field (with its
// selection, the error told and the exit refused) or in the record, and a
// second exit stores it.
TEST_F(FieldExitTest, AStoreRefusedForWantOfMemoryKeepsTheTypedTextInTheField) {
    AddNamed({"A"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    const std::string typed(600, 'w');   // a long value: a handle and a big entry
    responder.AnswerUnexpectedAlerts();  // what failed is told
    int refusedWithTextKept = 0;
    for (int32_t n = 1; n <= 80; ++n) {
        ASSERT_EQ(Enter(name), 0) << n;
        ASSERT_TRUE(TypeIntoActiveField(typed + std::to_string(n)));
        QTESetSelect(3, 7, EditState().editor);
        Reported().clear();
        MemFailGrowthForTest(n);
        const bool left = ExitCurrentField(1);
        MemFailGrowthForTest(0);
        if (!left && DocumentHoldsActiveField(d_) && EditState().editor) {
            ++refusedWithTextKept;
            EXPECT_EQ(ActiveFieldText(), typed + std::to_string(n)) << n;
            EXPECT_EQ(ExitTestSelection(), std::make_pair(3, 7)) << n;
            EXPECT_FALSE(Reported().empty()) << n;
            EXPECT_TRUE(EditState().valueChanged) << n;
        }
        if (DocumentHoldsActiveField(d_)) {
            ASSERT_TRUE(ExitCurrentField(1)) << n;
        }
        EXPECT_EQ(Read(d_->mainInstance, Ref(d_, kName)), typed + std::to_string(n)) << n;
    }
    EXPECT_GT(refusedWithTextKept, 0);
}

// On a disk with no room left a long value cannot be stored: it stays
// typed in the field (the error told, the exit refused) until there is
// room, then the next exit stores it whole. Never a value cut short.
TEST_F(FieldExitTest, AValueThatTheFullDiskRefusesStaysInTheFieldUntilThereIsRoom) {
    AddNamed({"A"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    FlushAllFiles();
    responder.AnswerUnexpectedAlerts();  // the full disk is told
    std::string typed;
    for (int i = 0; i < 3000; ++i) typed += "line " + std::to_string(i) + "\r";
    ASSERT_EQ(Enter(name), 0);
    ASSERT_TRUE(TypeIntoActiveField(typed));
    plat::SetDiskFreeSpace('C', 0);
    EXPECT_FALSE(ExitCurrentField(1));
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    EXPECT_EQ(ActiveFieldText(), typed);
    EXPECT_FALSE(Reported().empty());
    plat::ResetDiskFreeSpace();
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(Read(d_->mainInstance, Ref(d_, kName)), typed);
}

// A record another user reads (a guest's lock on it) keeps the store
// waiting; a user who gives up at the question keeps the typed text in the
// field, and the exit is refused until the other lets the record go.
TEST_F(FieldExitTest, AStoreGivenUpAtTheLockQuestionKeepsTheTypedText) {
    AddNamed({"A"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("E.QZ3", &guest), 0);
    ASSERT_EQ(Enter(name), 0);
    ASSERT_TRUE(TypeIntoActiveField("typed here"));
    const Key record = Join({FieldKey(5), RecordKey(1)});
    ASSERT_TRUE(RequestHostLock(guest->workingFile, record.data(), kLockShared));
    SetLockRetryPollForTest([] { plat::AdvanceClock(17); });
    responder.ExpectAlert(kLockQuestion, 2);      // Cancel
    responder.ExpectAlert(kRecordInUseAlert, 1);  // entered again: told who holds it
    EXPECT_FALSE(ExitCurrentField(1));
    responder.VerifyDone();
    EXPECT_FALSE(EditState().flags & kEditReadOnly);
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    EXPECT_EQ(ActiveFieldText(), "typed here");
    EXPECT_EQ(Reported(), std::vector<int16_t>{kRecordInUse});
    ReleaseHostLock(guest->workingFile, record.data());
    SetLockRetryPollForTest(nullptr);
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(NameOf(1), "typed here");
}

// A quiet store (into the record the caller deletes or reverts) whose value
// fails a check answers a refusal of its own, not the user's revert: the
// stored value is shown again and a running script has the failure.
TEST_F(FieldExitTest, AQuietStoreThatFailsACheckIsRefusedNotReportedAsStored) {
    DefineUniqueField();
    AddRecord(d_, 1, {{kName, "A"}, {kUniqueField, "n"}});
    AddRecord(d_, 2, {{kName, "B"}, {kUniqueField, "taken"}});
    SetRecordCounter(d_, 2);
    const int16_t unique = PlaceField(kUniqueField);
    OpenWindow();

    struct Case {
        int16_t given;
        int16_t answer;
    };
    for (const Case& c : {Case{0, 0}, Case{503, kQuietlyRefused}, Case{509, kQuietlyRefused}}) {
        ScriptRecordingErrors script;
        int16_t code = c.given;
        QuietValidationAnswer(nullptr, &code);
        EXPECT_EQ(code, c.answer) << c.given;
        EXPECT_EQ(script.last, c.given) << c.given;
    }

    ScriptRecordingErrors script;
    ASSERT_EQ(Enter(unique), 0);
    ASSERT_TRUE(TypeIntoActiveField("o"));  // unique: stored within the record's edit
    ASSERT_EQ(StoreActiveFieldValue(0, 1, 1), 0);
    ASSERT_TRUE(TypeIntoActiveField("taken"));
    EXPECT_EQ(StoreActiveFieldValue(1, 1, 1), kQuietlyRefused);
    EXPECT_EQ(script.last, 504);
    EXPECT_EQ(ActiveFieldText(), "o");  // the stored value, not the one at the edit's start
    EXPECT_EQ(Read(d_->mainInstance, Ref(d_, kUniqueField)), "o");
    EXPECT_FALSE(EditState().valueChanged);
    // The record about to be deleted: the commit goes on without an alert.
    ASSERT_TRUE(TypeIntoActiveField("taken"));
    EXPECT_TRUE(CommitRecord(1, 1, 1, d_->mainInstance));
    EXPECT_FALSE(DocumentHoldsActiveField(d_));
    EXPECT_TRUE(Reported().empty());
    responder.VerifyDone();
}

// Closing the window or quitting leaves the field first; a refused exit
// stops the command with the typed text still in the field.
TEST_F(FieldExitTest, CloseAndQuitAreStoppedByAFieldThatCannotBeLeft) {
    DefineUniqueField();
    AddRecord(d_, 1, {{kName, "A"}});
    AddRecord(d_, 2, {{kName, "B"}, {kUniqueField, "zz"}});
    SetRecordCounter(d_, 2);
    const int16_t unique = PlaceField(kUniqueField);
    OpenWindow();
    for (const int16_t item : {kFileCloseItem, kFileExitItem}) {
        ASSERT_EQ(Enter(unique), 0);
        ASSERT_TRUE(TypeIntoActiveField("zz"));
        responder.ExpectAlert(kValidationAlertAsk, kValidationNo);
        FileMenuCommand(d_, item, false);
        responder.VerifyDone();
        EXPECT_TRUE(DocumentHoldsActiveField(d_)) << item;
        EXPECT_EQ(ActiveFieldText(), "zz") << item;
        EXPECT_NE(d_->workingFile, slots::kNoSlot) << item;
        ASSERT_TRUE(TypeIntoActiveField("n"));
    }
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(Stored(d_, 1, kUniqueField), "n");
}

// A value committed and followed by one idle pass is on the disk: a copy
// killed right after it leaves a file that holds it.
TEST_F(FieldExitTest, ACommittedValueSurvivesTheProgramBeingKilledAfterOneIdlePass) {
    AddNamed({"Before"});
    ASSERT_TRUE(CloseDocumentFile(d_));
    d_ = nullptr;
    ASSERT_TRUE(killedcopy::RunAndKill([this] {
        if (!OpenWithActiveField("E.QZ3", kName)) return false;
        if (!TypeIntoActiveField("Typed and committed") || !ExitCurrentField(1)) return false;
        IdleDocumentWindows();
        return true;
    })) << "the child typed, committed and idled, and was killed";

    responder.AnswerUnexpectedAlerts();  // the file was left open: it is checked
    FileSpec spec = Spec("E.QZ3");
    d_ = OpenFileFromSpec(&spec, nullptr, kOpenHidden, nullptr, nullptr);
    ASSERT_NE(d_, nullptr);
    EXPECT_EQ(NameOf(1), "Typed and committed");
}

}  // namespace
