// The Lookup, Entry Options and Summary options dialogs driven by scripted
// item hits: what each refuses, what OK stores and what Cancel leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/commands/entry_options_dialog.h"
#include "app/commands/lookup_dialog.h"
#include "app/commands/summary_options_dialog.h"
#include "app/records/field_definitions.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/support/dialog_items.h"
#include "app/support/memory_calls.h"
#include "field_dialog_test.h"
#include "menu_test_support.h"

namespace {

using namespace edittest;
using namespace field_options;
using apptest::ItemList;
using apptest::Type;

constexpr int16_t kErrorAlert = 1510, kQuestionAlert = 6002;
constexpr int16_t kLookup = 5513, kEntryOptions = 5000, kSummary = 8110, kFormulaDialog = 5003;
constexpr uint8_t kRelated = 30, kOtherRelated = 31;
constexpr int16_t kOk = 1, kCancel = 2;

// Fixture for the three options dialogs. A test fills a FieldEditRecord, scripts the hits, runs
// one dialog on the record and then checks both the answer and the record.
class FieldOptionDialogsTest : public FieldDialogTest {
  protected:
    void SetUp() override {
        FieldDialogTest::SetUp();
        // The tab last used outlives a run of Entry Options, so the state is reset before and
        // after each test; otherwise one test would decide where the next one opens.
        ResetEntryOptionsState();
    }
    void TearDown() override {
        ResetEntryOptionsState();
        FieldDialogTest::TearDown();
    }
    // Clicks the row that holds the field's key.
    // The row that holds the field's key; -1 for none.
    static int32_t RowOf(ListHandle list, uint8_t id) {
        const Key key = FieldKey(id);
        // Room for a length byte and the longest text it can describe, 255 bytes. The loop ends at
        // the first row that has no cell.
        uint8_t cell[256];
        for (int32_t row = 0; GetListCell(list, row, cell); ++row)
            if (SameKey(cell, key.data())) return row;
        ADD_FAILURE() << "no row of field " << int(id);
        return -1;
    }
    // Clicks the row that holds the field's key.
    static void PickField(ListHandle list, uint8_t id) {
        // In a helper this returns from the helper only; the calling step goes on and still gives
        // its hit.
        ASSERT_NE(list, nullptr);
        const int32_t row = RowOf(list, id);
        if (row >= 0) apptest::ClickRow(list, row);
    }
    // Selects the row even where the dialog refuses it (what it was: the
    // answer), as no click could.
    static bool ForceSelect(ListHandle list, uint8_t id) {
        const int32_t row = RowOf(list, id);
        // The flag is read before it is cleared, because the answer tells whether the dialog had
        // barred the row. Clearing it lets a test reach the check that OK makes on its own.
        const bool refused = GetListRowFlag(list, row, shell::kRowNotSelectable);
        SetListRowFlag(list, row, shell::kRowNotSelectable, false);
        SelectListRow(list, row, 1);
        return refused;
    }
    // A relationship from this file's names to the other's match values,
    // stored under a name so that the pop-up lists it.
    void Relate(uint8_t id, DocumentRecord* to) {
        RelateFiles(d_, id, to, 0);
        apptest::PutOrderedObject(d_->workingFile, objects::kRelationship, id, "Rel", 0);
    }
    static bool Enabled(shell::Dialog& d, int16_t item) { return d.Item(item)->enabled; }
    static bool Visible(shell::Dialog& d, int16_t item) { return d.Item(item)->visible; }
    static void SetLookup(FieldEditRecord* r, uint8_t relation, uint8_t field, uint8_t flags) {
        // Starts from a fresh record, so an id of 0 leaves that key blank. A key is three bytes
        // here and the last is the field's id, which is why a later test can look at
        // copiedFrom[2].
        r->lookup = LookupRecord{.flags = flags};
        if (field) std::copy_n(FieldKey(field).data(), 3, r->lookup.copiedFrom.begin());
        if (relation) std::copy_n(FieldKey(relation).data(), 3, r->lookup.relationship.begin());
    }
};

// ---- Lookup -------------------------------------------------------------------------------

enum : int16_t {
    // Items of the Lookup dialog. The enums are unscoped, so that a step can return an item
    // directly as its int16_t hit.
    kLookupRelationship = 3,
    kLookupFields = 6,
    kDoNotCopy = 8,
    kNextLower = 9,
    kUseValue = 11,
    kLookupValue = 12,
    kCopyEmpty = 13,
    kMatchText = 19
};

TEST_F(FieldOptionDialogsTest, LookupMatchingOnTheFieldItselfIsRefused) {
    Relate(kRelated, d_);  // matches this file's kName
    FieldEditRecord r = Record(kName);
    SetLookup(&r, kRelated, kMatch, kLookupNextLower);
    // Compared again at the end: neither the refused OK nor the Cancel after it may change a byte
    // of the lookup.
    const auto before = StoredBytes(r.lookup);
    driver_.Expect(kLookup, [](shell::Dialog& d) {
        EXPECT_TRUE(Visible(d, kMatchText));
        EXPECT_EQ(d.Item(kNextLower)->value, 1);
        // The box is the opposite of the flag: it is on here because kLookupCopyEmpty is not set.
        // Hitting it, as the repetitions test does, switches it off and sets the flag.
        EXPECT_EQ(d.Item(kCopyEmpty)->value, 1);
        return kOk;
    });
    responder.ExpectAlert(kErrorAlert, 1);  // 3055
    // The refusal leaves the dialog open, so the script needs another hit to end it.
    driver_.Expect(kLookup, [](shell::Dialog&) { return kCancel; });
    EXPECT_FALSE(RunLookupDialog(&r));
    EXPECT_EQ(StoredBytes(r.lookup), before);
}

TEST_F(FieldOptionDialogsTest, LookupCancelAfterChoosingARelationshipRestoresTheRecord) {
    DocumentRecord* other = File("R.QZ3");
    DefineFields(other);
    Relate(kRelated, other);
    FieldEditRecord r = Record(kNumber);
    SetLookup(&r, 0, 0, 0);
    driver_.Expect(kLookup, [](shell::Dialog& d) {
        EXPECT_FALSE(Visible(d, kMatchText));
        EXPECT_FALSE(Enabled(d, kLookupFields));
        EXPECT_FALSE(Enabled(d, kOk));
        // Chooses the first entry of the pop-up, the "Rel" that Relate stored. The value is set
        // before the hit because the dialog reads the choice from the item.
        d.Item(kLookupRelationship)->value = 1;
        return kLookupRelationship;
    });
    driver_.Expect(kLookup, [](shell::Dialog& d) {
        EXPECT_TRUE(Visible(d, kMatchText));
        EXPECT_TRUE(Enabled(d, kLookupFields));
        PickField(ItemList(d, kLookupFields), kNumber);
        return kLookupFields;
    });
    // OK becomes available only now: the relationship alone enabled the list of fields, and the
    // field picked from it completes the lookup.
    driver_.Expect(kLookup, [](shell::Dialog& d) {
        EXPECT_TRUE(Enabled(d, kOk));
        return kCancel;
    });
    EXPECT_FALSE(RunLookupDialog(&r));
    // The choices made before Cancel must not reach the record, so it is still equal to an empty
    // LookupRecord.
    EXPECT_EQ(StoredBytes(r.lookup), StoredBytes(LookupRecord{}));
}

TEST_F(FieldOptionDialogsTest, LookupOfMoreRepetitionsAsksAndStores) {
    DocumentRecord* other = File("R.QZ3");
    DefineFields(other);
    Define(other, kNumber, kFieldData, kFieldNumber, true, kRepeating);
    FieldDefSummary s{};
    // The definition is read, changed and written back, so that only the number of repetitions
    // differs from what Define stored.
    GetFieldDefinition(other, FieldKey(kNumber).data(), &s);
    s.repetitions = 3;
    FD_PutFieldDefinition(SlotEntry(other->writableFile).handle, FieldKey(kNumber).data(), &s);
    Relate(kRelated, other);
    FieldEditRecord r = Record(kNumber);
    SetLookup(&r, kRelated, kNumber, 0);
    // The field being defined has 1 repetition and the one copied from has 3. Because 3 is more
    // than 1, OK asks the question expected below before it stores; with equal counts there would
    // be nothing to ask.
    SetEntryRepetitions(1);
    driver_.Expect(kLookup, [](shell::Dialog& d) {
        PickField(ItemList(d, kLookupFields), kNumber);
        d.Item(kLookupValue)->text = "0";
        return kUseValue;
    });
    driver_.Expect(kLookup, [](shell::Dialog& d) {
        EXPECT_TRUE(Enabled(d, kLookupValue));
        EXPECT_EQ(d.focus, kLookupValue);
        return kCopyEmpty;
    });
    driver_.Expect(kLookup, [](shell::Dialog&) { return kOk; });
    responder.ExpectAlert(kQuestionAlert, 1);  // 3205
    EXPECT_TRUE(RunLookupDialog(&r));
    // Flags started at 0. Hitting kUseValue set the first of these, and switching off the
    // kCopyEmpty box set the second.
    EXPECT_EQ(r.lookup.flags, kLookupUseText | kLookupCopyEmpty);
    EXPECT_EQ(Text(r.lookupText), "0");
    EXPECT_EQ(r.lookup.copiedFrom[2], kNumber);
}

TEST_F(FieldOptionDialogsTest, ContainerLookupShowsNothingAndStoresNoValue) {
    DocumentRecord* other = File("R.QZ3");
    DefineFields(other);
    Relate(kRelated, other);
    FieldEditRecord r = Record(kPicture);
    SetLookup(&r, kRelated, kPicture, kLookupUseText);
    // A length byte of 1 and its one character: a leftover value that a container cannot use.
    r.lookupText[0] = 1, r.lookupText[1] = 'x';
    driver_.Expect(kLookup, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kLookupValue)->text, "nothing");
        EXPECT_FALSE(Enabled(d, kLookupValue));
        PickField(ItemList(d, kLookupFields), kPicture);
        return kOk;
    });
    EXPECT_TRUE(RunLookupDialog(&r));
    // The choice to use a value is kept, but its text is emptied: for a container it stands for
    // "nothing", and the old "x" must not survive OK.
    EXPECT_EQ(r.lookup.flags, kLookupUseText);
    EXPECT_EQ(r.lookupText[0], 0);
}

// ---- Entry Options --------------------------------------------------------------------------

enum : int16_t { kTabs = 4, kStorageButton = 5, kRepeatBox = 6, kRepeatNumber = 9 };
// Items of the Auto Enter panel. The Validation panel below uses the same numbers again, for
// instance 13 for kData and for kExisting, so an item must be read only while its own tab is
// showing.
enum : int16_t {
    kThe = 10,
    kSerial = 11,
    kData = 13,
    kCalculated = 14,
    kVariable = 16,
    kNextValue = 25,
    kIncrement = 26,
    kDataText = 27
};
enum : int16_t {
    kOfType = 10,
    kUnique = 12,
    kExisting = 13,
    kMemberOf = 14,
    kInRange = 15,
    kValidated = 16,
    kTypePopup = 20
};

// A click on the tab.
int16_t ClickTab(shell::Dialog& d, int16_t tab) {
    // The new tab is put in the item's value before the hit, as a real click does; the dialog
    // learns from the value which panel to show.
    d.Item(kTabs)->value = tab;
    return kTabs;
}

TEST_F(FieldOptionDialogsTest, EntryOptionsKeepsAutoEnterAcrossTabsAndRemembersTheTab) {
    FieldEditRecord r = Record(kName);
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kTabs)->value, kAutoEnterTab);
        Type(d, kDataText, "hello");
        return kData;
    });
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        EXPECT_EQ(d.focus, kDataText);
        return ClickTab(d, kValidationTab);
    });
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        // Shows that the panels were really exchanged, since shared item numbers alone would not
        // tell them apart.
        EXPECT_EQ(d.Item(kTypePopup)->type, shell::ItemType::kPopup);  // the Validation panel
        return kInRange;
    });
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        Type(d, 30, "a");
        Type(d, 31, "m");
        return ClickTab(d, kAutoEnterTab);
    });
    // Coming back proves that what was typed on this tab was kept while the other panel took over
    // the items.
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kData)->value, 1);
        EXPECT_EQ(d.Item(kDataText)->text, "hello");
        return ClickTab(d, kValidationTab);
    });
    driver_.Expect(kEntryOptions, [](shell::Dialog&) { return kOk; });
    EXPECT_TRUE(RunEntryOptionsDialog(&r));
    // Masking with both bits checks two things at once: data entry is on and the serial number is
    // off.
    EXPECT_EQ(r.definition.options1 & (kAutoEnterData | kAutoEnterSerial), kAutoEnterData);
    EXPECT_EQ(Text(r.dataText), "hello");
    EXPECT_TRUE(r.definition.options2 & kValidateRange);
    EXPECT_EQ(LastEntryOptionsTab(), kValidationTab);
    // The next run opens on Validation.
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kTabs)->value, kValidationTab);
        // Item 30 is the lower end of the range. It is filled from the record that the first run's
        // OK wrote, while the tab comes from state kept outside the record.
        EXPECT_EQ(d.Item(30)->text, "a");
        return kCancel;
    });
    EXPECT_FALSE(RunEntryOptionsDialog(&r));
}

TEST_F(FieldOptionDialogsTest, EntryOptionsOfAContainerDisablesWhatCannotApply) {
    FieldEditRecord r = Record(kPicture);
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        // The casts are needed because kStorageButton belongs to a different enum from the other
        // two, and the list must have one element type. The loop on the next tab uses a single
        // enum and needs none.
        for (int16_t item : {int16_t(kThe), int16_t(kData), int16_t(kStorageButton)})
            EXPECT_FALSE(Enabled(d, item)) << item;
        return ClickTab(d, kValidationTab);
    });
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        for (int16_t item : {kOfType, kUnique, kExisting, kMemberOf, kInRange}) {
            EXPECT_FALSE(Enabled(d, item)) << item;
        }
        EXPECT_TRUE(Enabled(d, 11));  // Not empty
        return kCancel;
    });
    EXPECT_FALSE(RunEntryOptionsDialog(&r));
}

TEST_F(FieldOptionDialogsTest, EntryOptionsCorrectsTheKindAndResetsTheSerial) {
    Define(d_, 20, kFieldData, kFieldDate);
    FieldEditRecord date = Record(20);
    // A creator name does not fit a Date field, so the dialog must replace this kind when it
    // opens.
    date.autoEnter.variableKind = kAutoCreatorName;
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        // Entries of the pop-up count from 1 and the kinds from 0, hence the + 1.
        EXPECT_EQ(d.Item(kVariable)->value, kAutoCreationDate + 1);
        EXPECT_FALSE(Enabled(d, kSerial));  // Text and Number only
        return kCancel;
    });
    EXPECT_FALSE(RunEntryOptionsDialog(&date));
    // A serial number switched off: next value "1", increment 1.
    FieldEditRecord r = Record(kNumber);
    r.definition.options1 = kAutoEnterSerial;
    r.serialText[0] = 2, r.serialText[1] = '4', r.serialText[2] = '0';
    r.autoEnter.increment = 5;
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kNextValue)->text, "40");
        EXPECT_EQ(d.Item(kIncrement)->text, "5");
        // Serial was on when the dialog opened, so this hit switches it off. Its value and step
        // stay in the record until OK resets them from "40" and 5 to "1" and 1.
        return kSerial;
    });
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        EXPECT_FALSE(Enabled(d, kNextValue));
        return kOk;
    });
    EXPECT_TRUE(RunEntryOptionsDialog(&r));
    EXPECT_EQ(Text(r.serialText), "1");
    EXPECT_EQ(r.autoEnter.increment, 1);
    EXPECT_EQ(r.definition.options1 & kAutoEnterSerial, 0);
}

TEST_F(FieldOptionDialogsTest, CancelledFormulaUnchecksCalculatedValue) {
    FieldEditRecord r = Record(kNumber);
    // Checking the box opens the formula dialog at once, so that dialog's step must be scripted
    // between two steps of Entry Options.
    driver_.Expect(kEntryOptions, [](shell::Dialog&) { return kCalculated; });
    driver_.Expect(kFormulaDialog, [](shell::Dialog&) { return kCancel; });
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kCalculated)->value, 0);
        return kOk;
    });
    // OK still answers true after the cancelled formula; only the calculated value is given up,
    // with no flag set and no text made.
    EXPECT_TRUE(RunEntryOptionsDialog(&r));
    EXPECT_EQ(r.definition.options1 & kAutoEnterCalculation, 0);
    EXPECT_EQ(r.autoCalcText, nullptr);
}

TEST_F(FieldOptionDialogsTest, EntryRepetitionsReachTheRecordAndTheLookup) {
    FieldEditRecord r = Record(kName);
    driver_.Expect(kEntryOptions, [](shell::Dialog&) { return kRepeatBox; });
    driver_.Expect(kEntryOptions, [](shell::Dialog& d) {
        EXPECT_EQ(d.focus, kRepeatNumber);
        d.Item(kRepeatNumber)->text = "4";
        // Hitting another item makes the dialog take over the typed number, and also chooses the
        // variable entry that the last check looks for.
        return kThe;
    });
    driver_.Expect(kEntryOptions, [](shell::Dialog&) {
        // The count is already 4 before OK. It is the one a Lookup compares with, set by
        // SetEntryRepetitions in the test above.
        EXPECT_EQ(EntryRepetitions(), 4);
        return kOk;
    });
    EXPECT_TRUE(RunEntryOptionsDialog(&r));
    EXPECT_TRUE(r.definition.options1 & kRepeating);
    EXPECT_EQ(r.definition.repetitions, 4);
    EXPECT_TRUE(r.definition.options1 & kAutoEnterVariable);
}

// ---- Summary options --------------------------------------------------------------------------

enum : int16_t {
    kTotal = 3,
    kAverage = 4,
    kCount = 5,
    kMinimum = 6,
    kFraction = 9,
    kOption = 10,
    kSummarized = 11,
    kSecond = 12,
    kSecondLabel = 13,
    kSummaryRelationship = 22
};

class SummaryOptionsTest : public FieldOptionDialogsTest {
  protected:
    // The id of the summary field itself; the "itself" case of the kinds test uses the same 21.
    static constexpr uint8_t kTotalField = 21;
    // Defines the field anew on each call, so a loop can start every case from the same state. A
    // field of 0 leaves nothing summarized yet.
    FieldEditRecord Summary(uint8_t kind, uint8_t field) {
        Define(d_, kTotalField, kFieldSummary, kFieldNumber);
        FieldEditRecord r = Record(kTotalField);
        r.summary.kind = kind;
        if (field) std::copy_n(FieldKey(field).data(), 3, r.summary.field.begin());
        return r;
    }
    // A summary of the number with its option on and a second field of
    // another file, through a relationship.
    FieldEditRecord WithRelatedSecond(uint8_t kind, uint8_t second) {
        DocumentRecord* other = File("R.QZ3");
        DefineFields(other);
        Relate(kRelated, other);
        FieldEditRecord r = Summary(kind, kNumber);
        r.summary.option = 1;
        uint8_t ref[kFieldRefRoom];
        ComposeFieldRef(FieldKey(kRelated).data(), FieldKey(second).data(), 0, ref);
        // Copies the length byte and the ref[0] bytes after it. The reference holds a relationship
        // and a field, so it is longer than the three bytes of a plain key.
        std::copy_n(ref, ref[0] + 1u, r.summary.second.begin());
        return r;
    }
};

TEST_F(SummaryOptionsTest, KindsRefuseWhatTheyCannotSummarize) {
    struct Case {
        const char* what;
        int16_t kind;
        uint8_t field;
        bool accepted;
    };
    const Case cases[] = {
        {"itself", kTotal, 21, false},
        {"Total of Text", kTotal, kName, false},
        {"Count of Text", kCount, kName, true},
        {"Total of Number", kTotal, kNumber, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts as a Total with no field, so both the kind and the field that OK judges
        // come from the two steps below.
        FieldEditRecord r = Summary(kSummaryTotal, 0);
        const int16_t kind = c.kind;
        const uint8_t field = c.field;
        driver_.Expect(kSummary, [kind, field](shell::Dialog& d) {
            d.Item(kind)->value = 1;
            return kind;
        });
        driver_.Expect(kSummary, [field](shell::Dialog& d) {
            // Rows a kind refuses cannot be picked: the field is forced.
            ForceSelect(ItemList(d, kSummarized), field);
            return kOk;
        });
        if (!c.accepted) {
            // A refused case needs two more answers: the alert, and a Cancel, because the dialog
            // stays open. Queued for an accepted case they would be left over.
            responder.ExpectAlert(kErrorAlert, 1);
            driver_.Expect(kSummary, [](shell::Dialog&) { return kCancel; });
        }
        EXPECT_EQ(RunSummaryOptionsDialog(&r), c.accepted);
        if (c.accepted) {
            // The items of the kinds start at 3 and the stored kinds at 1: Total is 3 - 2 = 1 and
            // Count is 5 - 2 = 3.
            EXPECT_EQ(r.summary.kind, c.kind - 2);
        }
    }
}

TEST_F(SummaryOptionsTest, RowsFollowTheKindAndAnUnchangedOkAnswersFalse) {
    FieldEditRecord r = Summary(kSummaryTotal, kNumber);
    // OK compares with the summary stored in the file, so one equal to the record has to be there
    // first.
    PutFieldRecord5(d_, FieldKey(kTotalField).data(), r.summary);
    driver_.Expect(kSummary, [](shell::Dialog& d) {
        EXPECT_FALSE(Visible(d, kSecond));
        EXPECT_EQ(d.Item(kOption)->text, "&Running total");
        return kMinimum;
    });
    // Going through Minimum, which hides the option, and back to Total must leave the summary as
    // it was. False therefore means nothing to save, and not only Cancel.
    driver_.Expect(kSummary, [](shell::Dialog& d) {
        EXPECT_FALSE(Visible(d, kOption));
        return kTotal;
    });
    driver_.Expect(kSummary, [](shell::Dialog&) { return kOk; });
    EXPECT_FALSE(RunSummaryOptionsDialog(&r));  // the stored summary as it was
}

TEST_F(SummaryOptionsTest, WeightedAverageFallsBackToThisFile) {
    FieldEditRecord r = WithRelatedSecond(kSummaryAverage, kNumber);
    driver_.Expect(kSummary, [](shell::Dialog& d) {
        EXPECT_TRUE(Visible(d, kSecond));
        EXPECT_EQ(d.Item(kSecondLabel)->text, "Weighted by:");
        // The record names a second field through a relationship, yet the pop-up opens on this
        // file, so the list offers this file's own fields.
        EXPECT_EQ(d.Item(kSummaryRelationship)->value, 1);  // the current file
        PickField(ItemList(d, kSecond), kNumber);
        return kOk;
    });
    EXPECT_TRUE(RunSummaryOptionsDialog(&r));
    // The stored second field is now the plain key of this file's number; the relationship that
    // was in front of it is gone.
    EXPECT_TRUE(SameKey(r.summary.second.data(), FieldKey(kNumber).data()));
}

TEST_F(SummaryOptionsTest, SubtotaledByARelatedContainerIsRefused) {
    FieldEditRecord r = WithRelatedSecond(kSummaryFraction, kPicture);
    driver_.Expect(kSummary, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kSecondLabel)->text, "When sorted by:");
        // True means the row was barred to a click. Forcing it shows that OK checks the field
        // again and does not rely on the list alone.
        EXPECT_TRUE(ForceSelect(ItemList(d, kSecond), kPicture));
        return kOk;
    });
    responder.ExpectAlert(kErrorAlert, 1);  // 3058
    driver_.Expect(kSummary, [](shell::Dialog&) { return kCancel; });
    EXPECT_FALSE(RunSummaryOptionsDialog(&r));
}

}  // namespace
