// Committing records and moving the window between records, fields and
// portal rows, as scenarios through the headless window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/commands/found_sets.h"
#include "app/commands/record_commands.h"
#include "app/docwindow/portal_scroll.h"
#include "app/docwindow/record_commits.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/option_records.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/set_walks.h"
#include "app/support/asking_alerts.h"
#include "app/support/errors.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// Fixture for scenarios that move the window's current record and active field. The tests compare
// two views: the live window state (position, active field, active portal) and the stored records
// read by NameOf, so a typed value counts as committed only once NameOf returns it.
class CommitSelectTest : public WindowTest {
  protected:
    int32_t Position() { return RelationRecordPosition(d_->mainInstance); }
    // Hands back the error code unasserted, so that a test can expect a refusal as well as
    // success. The row matters for objects inside a portal; fields of the main record leave it at
    // 1.
    int16_t Enter(int16_t object, int32_t row = 1) {
        int16_t extra = 0;
        return EnterFieldAt(d_, row, object, 1, 1, &extra);
    }
    // A text field that a record must have a value in, checked at commit.
    void DefineRequiredField(uint8_t id) {
        Define(d_, id, kFieldData, kFieldText, false, 0, kValidateNotEmpty);
        // Besides the definition, a key joined from 22 and the field's id goes into the working
        // file. Both callers do this before adding records, so that the records lack a value the
        // field already requires.
        SlotPutKey(d_->workingFile, Join({FieldKey(22), FieldKey(id)}).data());
    }
};

TEST_F(CommitSelectTest, GoToRecordStaysInsideTheSet) {
    AddNamed({"A", "B", "C"});
    OpenWindow();
    struct Case {
        int32_t n;
        int16_t error;
        int32_t position;
    };
    // The cases run in order on one window, each starting where the last one ended. 0 and -4 land
    // on record 1 without an error, while 9 is refused and leaves the position at 3 from the case
    // before.
    const Case cases[] = {{2, 0, 2}, {0, 0, 1}, {3, 0, 3}, {9, kNoSuchRecord, 3}, {-4, 0, 1}};
    for (const Case& c : cases) {
        uint8_t keep = 0;
        EXPECT_EQ(GoToRecord(d_, c.n, nullptr, &keep, 1), c.error) << c.n;
        EXPECT_EQ(Position(), c.position) << c.n;
    }
}

TEST_F(CommitSelectTest, GoingToTheRecordShownKeepsTheInsertionPoint) {
    AddNamed({"A", "B"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    int16_t extra = 0;
    ASSERT_EQ(GotoRecordAndField(d_, 2, 1, name, 1, &extra), 0);
    ASSERT_TRUE(TypeIntoActiveField("typed"));
    // Record 2 is already current, so the call succeeds without leaving the field: the text stays
    // typed in the editor and the stored name is still B.
    EXPECT_TRUE(GotoRecordInDoc(d_, 2, 0));
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    EXPECT_TRUE(ActiveField().typed);
    EXPECT_EQ(NameOf(2), "B");  // nothing committed
    // Another record: the typed text is committed and the same field entered there.
    EXPECT_TRUE(GotoRecordInDoc(d_, 1, 0));
    EXPECT_EQ(NameOf(2), "typed");
    EXPECT_EQ(Position(), 1);
    EXPECT_EQ(ActiveField().object, name);
    EXPECT_FALSE(ActiveField().typed);
    // B was committed, then A entered: the previous record is B.
    EXPECT_EQ(Key(d_->lastRecordKey.begin(), d_->lastRecordKey.begin() + 3), RecordKey(2));
    // Only the first three bytes are compared, which is the whole length of what RecordKey yields
    // here. Both keys name record 2 although the window now stands on record 1.
    EXPECT_EQ(Key(d_->previousRecordKey.begin(), d_->previousRecordKey.begin() + 3), RecordKey(2));
}

TEST_F(CommitSelectTest, AfterCommittingATheLastRecordReadsA) {
    AddNamed({"A", "B"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    ASSERT_EQ(Enter(name), 0);
    ASSERT_TRUE(TypeIntoActiveField("A2"));
    int16_t extra = 0;
    // The same rule in the forward direction, through the call that names record and field
    // together: leaving record 1 stores A2 before record 2 is entered.
    ASSERT_EQ(GotoRecordAndField(d_, 2, 1, name, 1, &extra), 0);
    EXPECT_EQ(NameOf(1), "A2");
    EXPECT_EQ(Key(d_->previousRecordKey.begin(), d_->previousRecordKey.begin() + 3), RecordKey(1));
}

TEST_F(CommitSelectTest, FieldsEnteredInAnEmptySet) {
    const int16_t name = PlaceField(kName);
    const int16_t global = PlaceField(kGlobal);
    OpenWindow();
    // With no records an ordinary field has nothing to edit, so entering fails and must not leave
    // a half-active field behind.
    EXPECT_EQ(Enter(name), kNoSuchRecord);
    EXPECT_FALSE(DocumentHoldsActiveField(d_));
    ASSERT_EQ(Enter(global), 0);  // 101 and 301 tolerated
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    ASSERT_TRUE(TypeIntoActiveField("G"));
    EXPECT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(Read(d_->mainInstance, Ref(d_, kGlobal)), "G");
    // Only two objects were placed, so object 7 does not exist. That is reported as a missing
    // field, not as the missing record that the name field gave above.
    EXPECT_EQ(Enter(7), kFieldNotThere);
}

TEST_F(CommitSelectTest, PortalsOfferTheirRowsAndTakeEdits) {
    // Records 1-3 share match "m", records 1-7 number "5".
    for (uint32_t r = 1; r <= 7; ++r)
        AddRecord(d_, r,
                  {{kName, std::string(1, char('A' + r - 1))},
                   {kMatch, r <= 3 ? "m" : "x"},
                   {kNumber, "5"}});
    // The records were added under explicit numbers, so the counter is brought up to the highest
    // of them.
    SetRecordCounter(d_, 7);
    // Relation 7 finds records 1 to 3 from record 1 and may create records; relation 8 finds all
    // seven through the shared number.
    Relate(d_, 7, kMatch, kMatch, relations::kAllowCreation);
    Relate(d_, 8, kNumber, kNumber);
    const int16_t creating = PlacePortal(7, 5);
    const int16_t clipped = PlacePortal(8, 5);
    const int16_t scrolling = PlacePortal(8, 5, kPortalShowsAllRows);
    const int16_t related = PlaceField(kName, 7, creating);
    OpenWindow();
    struct Case {
        int16_t portal;
        int32_t rows;
    };
    // Relation 7 gives 3 related rows plus one for creating a record, so 4. Relation 8's 7 rows
    // are cut to the portal's 5 unless it shows all rows. A field inside a portal answers with
    // that portal's count, and -1, no portal, counts as one row.
    const Case cases[] = {{creating, 4}, {clipped, 5}, {scrolling, 7}, {related, 4}, {-1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(PortalRowCount(d_, c.portal, nullptr), c.rows) << c.portal;

    ASSERT_EQ(Enter(related, 2), 0);
    // A reference to the live state, not a snapshot: the checks after each exit below rely on
    // seeing it change.
    const ActiveFieldState& a = ActiveField();
    ASSERT_NE(a.portalInstance, nullptr);
    // The edit goes to the related record through the portal's own instance, so the main record is
    // not the one being changed.
    EXPECT_EQ(a.editInstance, a.portalInstance);
    EXPECT_EQ(a.portalObject, creating);
    EXPECT_EQ(a.portalRow, 2);
    EXPECT_EQ(RelationRecordPosition(a.portalInstance), 2);
    EXPECT_EQ(ActivePortal().portal, creating);
    EXPECT_EQ(ActivePortal().rowRecord, 2);
    ASSERT_TRUE(TypeIntoActiveField("b"));
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(NameOf(2), "b");
    EXPECT_EQ(a.portalInstance, nullptr);
    EXPECT_EQ(ActivePortal().portal, -1) << "the portal ends with the record's edit";
    // Row 6 lies beyond the 4 rows this portal offers, creation row included.
    EXPECT_EQ(Enter(related, 6), kNoSuchRecord);

    // A whole row selected, then left.
    int16_t extra = 0;
    EXPECT_TRUE(SelectPortalRow(d_, nullptr, 3, creating, &extra));
    EXPECT_EQ(a.objectKind, kObjectPortalRow);
    EXPECT_EQ(a.portalRow, 3);
    // The row is the active portal's, marked for its highlight.
    EXPECT_EQ(ActivePortal().portal, creating);
    EXPECT_EQ(ActivePortal().rowRecord, 3);
    EXPECT_TRUE(ActivePortal().highlighted);
    EXPECT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(ActivePortal().portal, -1);
    EXPECT_FALSE(ActivePortal().highlighted);
}

TEST_F(CommitSelectTest, AnInvalidRecordIsRevertedSilentlyOnlyWhenItIsTheOneGoing) {
    constexpr uint8_t kRequired = 10;
    DefineRequiredField(kRequired);
    AddNamed({"A", "B"});
    const int16_t name = PlaceField(kName);
    // The required field must be on the layout for the asking alert; the next test leaves it off
    // and gets the telling one. A and B have no value in it, so validation fails at commit.
    PlaceField(kRequired);
    OpenWindow();

    // Another commit asks: No keeps the record in edit with its field.
    ASSERT_EQ(Enter(name), 0);
    ASSERT_TRUE(TypeIntoActiveField("changed"));
    responder.ExpectAlert(kValidationAlertAsk, kValidationNo);
    EXPECT_FALSE(CommitRecord(1, 1, 1, nullptr));
    const std::string& asked = responder.shown().back().text;
    EXPECT_NE(asked.find("is defined to require a value. Allow this field to remain empty?"),
              std::string::npos)
        << asked;
    EXPECT_TRUE(RecordIsBeingEdited(d_->mainInstance));
    // The refused commit stored nothing; the typed name lives only in the edit.
    EXPECT_EQ(NameOf(1), "A");

    // The record about to be deleted or reverted: reverted without asking.
    EXPECT_TRUE(CommitRecord(1, 1, 1, d_->mainInstance));
    EXPECT_FALSE(RecordIsBeingEdited(d_->mainInstance));
    EXPECT_EQ(NameOf(1), "A");
    // Read goes through the window's instance and NameOf by record number, so both views must be
    // back to A.
    EXPECT_EQ(Read(d_->mainInstance, Ref(d_, kName)), "A");

    // Revert offered and taken: the empty field reverts, the commit goes on.
    ASSERT_EQ(Enter(name), 0);
    ASSERT_TRUE(TypeIntoActiveField("kept"));
    responder.ExpectAlert(kValidationAlertAsk, 3);  // Revert Field, the third button
    EXPECT_TRUE(CommitRecord(1, 1, 1, nullptr));
    // Only the failing field is reverted; the name typed in the same edit is stored.
    EXPECT_EQ(NameOf(1), "kept");
}

TEST_F(CommitSelectTest, ARequiredFieldOffTheLayoutIsToldAndTheCommitGoesOn) {
    constexpr uint8_t kRequired = 10;
    DefineRequiredField(kRequired);
    AddNamed({"A", "B"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    ASSERT_EQ(Enter(name), 0);
    ASSERT_TRUE(TypeIntoActiveField("changed"));
    responder.ExpectAlert(kValidationAlertTell, kValidationYes);
    EXPECT_TRUE(CommitRecord(1, 1, 1, nullptr));
    const shell::AlertRequest& shown = responder.shown().back();
    EXPECT_NE(shown.text.find("is defined to require a value, but it is not available on this "
                              "layout. Use another layout to assign a value to this field."),
              std::string::npos)
        << shown.text;
    EXPECT_TRUE(shown.hiddenButtons.empty());  // OK and Revert Field
    // The missing value does not hold back the rest of the record: the typed name is stored.
    EXPECT_EQ(NameOf(1), "changed");
}

TEST_F(CommitSelectTest, RangeBoundsLongerThanTwentyCharactersAreShortened) {
    constexpr uint8_t kRanged = 11;
    Define(d_, kRanged, kFieldData, kFieldText, false, 0, field_options::kValidateRange);
    RangeRecord range;
    // 21 is the shortest length over the limit of twenty, so the upper bound tests the edge and
    // the lower one a clearly longer text.
    const std::string from(25, 'm'), to(21, 'p');
    // Each bound keeps its length in byte 0 and its characters from byte 1 on.
    range.from[0] = uint8_t(from.size());
    std::memcpy(range.from.data() + 1, from.data(), from.size());
    range.to[0] = uint8_t(to.size());
    std::memcpy(range.to.data() + 1, to.data(), to.size());
    PutFieldRecord10(d_, FieldKey(kRanged).data(), &range);
    AddNamed({"A"});
    const int16_t ranged = PlaceField(kRanged);
    OpenWindow();
    ASSERT_EQ(Enter(ranged), 0);
    // "a" sorts before the lower bound of m's, so leaving the field must raise the range alert.
    ASSERT_TRUE(TypeIntoActiveField("a"));
    responder.ExpectAlert(kValidationAlertAsk, kValidationNo);
    ExitCurrentField(1);
    responder.VerifyDone();
    const std::string& text = responder.shown().back().text;
    // A shortened bound keeps 17 characters and adds three dots, which makes exactly 20.
    EXPECT_NE(text.find("values from \"" + std::string(17, 'm') + "...\" to \"" +
                        std::string(17, 'p') + "...\""),
              std::string::npos)
        << text;
}

TEST_F(CommitSelectTest, FieldsAreFoundByNameAndThroughRelatedRecords) {
    AddNamed({"A", "B", "C"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    int16_t object = 0, repetition = 0;
    EXPECT_EQ(FindFieldObject(d_, FieldKey(kName).data(), &object, &repetition), 0);
    EXPECT_EQ(object, name);
    EXPECT_EQ(FindFieldObject(d_, FieldKey(kNumber).data(), &object, &repetition), kFieldNotThere);
    const uint8_t none[] = {0};
    // A key that starts with zero names no field. That is no error: the object found before is
    // overwritten with -1.
    EXPECT_EQ(FindFieldObject(d_, none, &object, &repetition), 0);
    EXPECT_EQ(object, -1);

    // A separate instance on record 3. Going to a field through it must move the window itself,
    // which Position reads from the main instance.
    RelationInstance* third = Open(d_, 3);
    EXPECT_EQ(GoToFieldByName(third, 0, FieldKey(kName).data()), 0);
    EXPECT_EQ(Position(), 3);
    EXPECT_EQ(ActiveField().object, name);
    RelationInstance* first = Open(d_, 1);
    EXPECT_TRUE(GotoRelatedRecordCommand(first, 0, 0));
    EXPECT_EQ(Position(), 1);
    EXPECT_EQ(ActiveField().object, name);  // the same field, entered there
    // The test opened these instances and closes them itself.
    CloseRelationInstance(&third);
    CloseRelationInstance(&first);
}

TEST_F(CommitSelectTest, GoingToARecordOutsideTheFoundSetShowsAllOnlyWhenAsked) {
    AddNamed({"A", "B", "C"});
    OpenWindow();
    // Omitting works on the current record, so the window goes to B first.
    ASSERT_TRUE(GotoRelatedRecord(d_->mainInstance, 2));
    OmitCommand(d_, 0);  // B is left out
    ASSERT_EQ(d_->foundSubset, 1);
    RelationInstance* b = Open(d_, 2);
    // With the last argument 0 the call refuses and leaves the found set of A and C as it was;
    // with 1 it gives up the subset to reach B.
    EXPECT_FALSE(GotoRelatedRecordCommand(b, 0, 0));
    EXPECT_EQ(d_->foundSubset, 1);
    EXPECT_TRUE(GotoRelatedRecordCommand(b, 0, 1));
    EXPECT_EQ(d_->foundSubset, 0);
    // With all three records shown again, position and record number coincide, so the position can
    // be passed to NameOf.
    EXPECT_EQ(NameOf(Position()), "B");
    CloseRelationInstance(&b);
}

}  // namespace
