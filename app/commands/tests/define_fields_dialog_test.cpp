// The Define Fields dialog and command driven by scripted item hits: fields
// created with their option dialogs, renamed, retyped, duplicated and
// deleted, the view order, the pending-change question and the window's
// refresh afterwards.
#include "app/commands/define_fields_dialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/calc/summary_fields.h"
#include "app/docwindow/redraw_calls.h"
#include "app/records/calc_services.h"
#include "app/records/field_catalog.h"
#include "app/records/field_definitions.h"
#include "app/records/field_lists.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/support/memory_calls.h"
#include "define_fields_fixture.h"
#include "menu_test_support.h"
#include "plat/control.h"
#include "win/input.h"

namespace {

using namespace definefieldstest;

// Each test queues answers to dialogs and alerts on the fixture, then runs the dialog or the whole
// command, which uses them up in order; the outcome is read from the document afterwards. The
// lambdas inspect or change the open dialog and return the number of the item to hit, so each one
// sees the effect of the hit before it. The script therefore has to be complete before the run
// starts. The last two tests go further: they add 10,000 records and compare what the defined
// fields deliver with SQLite queries over the same data.
TEST_F(DefineFieldsTest, FieldsAreMadeWithTheirOptionsAndTheWindowIsRefreshed) {
    Create("Name");
    Create("Amount", kNumber);
    Create("Total", kSummaryButton);
    driver_.Expect(kSummary, [](shell::Dialog& d) {
        apptest::PickRow(ItemList(d, 11), "Amount");
        return int16_t(1);
    });
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kName)->text, "Total");
        EXPECT_EQ(d.defaultItem, kOptions);  // a loaded field, unchanged
        return kDuplicate;
    });
    Done();
    DefineFieldsCommand(df_);
    EXPECT_EQ(Names(0), (std::vector<std::string>{"Name", "Amount", "Total", "Total Copy"}));
    EXPECT_EQ(TypeOf("Amount"), kFieldNumber);
    EXPECT_EQ(TypeOf("Total Copy"), kFieldNumber);  // a summary of a number
    const std::vector<RedrawCall> log = RedrawLog(df_);
    // Only the end of the log is fixed: the content is invalidated, then the scroll bars are
    // updated. The size check guards the indexing below.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], RedrawCall::kInvalidateContent);
    EXPECT_EQ(log.back(), RedrawCall::kUpdateScrollBars);
}

TEST_F(DefineFieldsTest, NamesAreLimitedAndBlanksRefused) {
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kName)->limit, kFieldNameMax);
        // A name of blanks alone is refused: Create brings up an alert and the field count stays
        // 0.
        Type(d, kName, "   ");
        return kCreate;
    });
    responder.ExpectAlert(kErrorAlert, 1);  // 3053
    Done();
    RunDefineFieldsDialog(df_);
    EXPECT_EQ(FieldCount(df_), 0);
}

TEST_F(DefineFieldsTest, ByNameAFieldBeforeTheLastSwitchesToCustomOrder) {
    // Order 1 is by name. A sorts before the existing C, so the view moves to order 3, which keeps
    // B, C, A as created; the popup shows order 3 as value 4.
    df_->fieldListOrder = 1;
    Create("B");
    Create("C");
    Create("A");
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kViewPopup)->value, 4);
        return kDone;
    });
    RunDefineFieldsDialog(df_);
    EXPECT_EQ(df_->fieldListOrder, 3);
    EXPECT_EQ(Names(3), (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(DefineFieldsTest, DeletingTheLastAndTheOnlyRow) {
    Create("A");
    Create("B");
    driver_.Expect(kDefineFields, [](shell::Dialog&) { return kDelete; });  // B, selected
    responder.ExpectAlert(kDeleteAlert, 1);
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kName)->text, "A");
        EXPECT_EQ(d.focus, kOptions);
        return kDelete;
    });
    responder.ExpectAlert(kDeleteAlert, 1);
    // With no row left, the name is empty and takes the focus, and there is nothing for Delete to
    // act on.
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kName)->text, "");
        EXPECT_EQ(d.focus, kName);
        EXPECT_FALSE(d.Item(kDelete)->enabled);
        return kDone;
    });
    RunDefineFieldsDialog(df_);
    EXPECT_EQ(FieldCount(df_), 0);
}

TEST_F(DefineFieldsTest, PendingNameChangeAsksAndCtrlSkipsTheQuestion) {
    Create("A");
    Create("B");
    // Loads A into the name box, since B, created last, would otherwise be the selected field.
    Click(0);
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        Type(d, kName, "A2");
        return apptest::ClickRow(ItemList(d, kList), 1);
    });
    // Cancel has to undo the click on row 1: A stays selected and A2 stays typed, as the next step
    // checks.
    responder.ExpectAlert(kSaveChangesAlert, 2);  // Cancel
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        int32_t row = -1;
        EXPECT_TRUE(GetListSelection(ItemList(d, kList), &row));
        EXPECT_EQ(row, 0);
        EXPECT_EQ(d.Item(kName)->text, "A2");
        EXPECT_TRUE(d.Item(kSave)->enabled);  // a free name for the selected field
        // With Ctrl held down, Done drops the pending name without asking, so no second alert is
        // queued.
        plat::SetKeyDown(VK_CONTROL, true);
        return kDone;
    });
    RunDefineFieldsDialog(df_);
    // The key state is set outside the dialog and would stay down after this test.
    plat::SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(Names(0), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DefineFieldsTest, TextToNumberAsksAndCancelKeepsTheType) {
    Create("T");
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        d.Item(kNumber)->value = 1;
        return kNumber;
    });
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        EXPECT_EQ(d.defaultItem, kSave);
        return kSave;
    });
    // Declining keeps the stored type but does not reset the button, so the change is still
    // pending and Done asks about it.
    responder.ExpectAlert(kQuestionAlert, 2);  // 3202 declined
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kNumber)->value, 1);  // as the user left it
        return kDone;
    });
    responder.ExpectAlert(kSaveChangesAlert, 3);  // Don't Save
    RunDefineFieldsDialog(df_);
    EXPECT_EQ(TypeOf("T"), kFieldText);
}

TEST_F(DefineFieldsTest, RenameAndRetypeAreSaved) {
    Create("T");
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        Type(d, kName, "Price");
        d.Item(kNumber)->value = 1;
        return kNumber;
    });
    driver_.Expect(kDefineFields, [](shell::Dialog&) { return kSave; });
    responder.ExpectAlert(kQuestionAlert, 1);  // 3202 confirmed
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        // Saving has settled the first change, so Options is the default again; typing the same
        // letters in capitals counts as a new change.
        EXPECT_EQ(d.defaultItem, kOptions);
        Type(d, kName, "PRICE");
        return kName;
    });
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        EXPECT_EQ(d.defaultItem, kSave);  // a change of case only
        return kSave;
    });
    Done();
    RunDefineFieldsDialog(df_);
    EXPECT_EQ(Names(0), std::vector<std::string>{"PRICE"});
    // The lookup ignores case, as the field is now called PRICE.
    EXPECT_EQ(TypeOf("Price"), kFieldNumber);
}

}  // namespace

namespace {

// A guest sharing the file: the command waits in dialog 530, and Cancel
// ends it before the dialog opens, with nothing changed or redrawn.
TEST_F(DefineFieldsTest, SharedFileWaitsForItsGuestsAndCancelChangesNothing) {
    HostParticipantRecord guest{};
    df_->hosted = 1;
    df_->guestSlots[3] = &guest;
    driver_.Expect(530, [](shell::Dialog&) { return int16_t(2); });  // Cancel
    DefineFieldsCommand(df_);
    EXPECT_TRUE(df_->hosted) << "cancelled: still hosted";
    // The slot points at a local record, so it is cleared before guest goes out of scope.
    df_->guestSlots[3] = nullptr;
    df_->hosted = 0;
    EXPECT_EQ(FieldCount(df_), 0);
    EXPECT_TRUE(RedrawLog(df_).empty());
}

}  // namespace

namespace {

// Fields defined through the dialogs compute what the dialogs say, through
// the services the program installs (no double): a calculation, and a
// Total and an Average over 10,000 records against SQLite's SUM and AVG.
TEST_F(DefineFieldsTest, DefinitionsComputeWhatTheDialogsStored) {
    constexpr int16_t kFormulaDialog = 5003, kFormulaBox = 6, kKind = 3, kAverageKind = 4;
    Create("Amount", kNumber);
    Create("Doubled", 15);
    driver_.Expect(kFormulaDialog, [](shell::Dialog& d) {
        Type(d, kFormulaBox, "Amount * 2");
        return kFormulaBox;
    });
    driver_.Expect(kFormulaDialog, [](shell::Dialog&) { return int16_t(1); });
    // Each summary takes two hits: one selects the kind's radio item, 3 or 4, and the next picks
    // Amount and presses OK.
    for (const auto& [name, kind] :
         {std::pair{"Total", kKind}, std::pair{"Average", kAverageKind}}) {
        Create(name, kSummaryButton);
        // A copy, because a lambda cannot capture a structured binding before C++20.
        const int16_t item = kind;
        driver_.Expect(kSummary, [item](shell::Dialog& d) {
            d.Item(item)->value = 1;
            return item;
        });
        driver_.Expect(kSummary, [](shell::Dialog& d) {
            apptest::PickRow(ItemList(d, 11), "Amount");
            return int16_t(1);
        });
    }
    Done();
    DefineFieldsCommand(df_);
    ASSERT_EQ(FieldCount(df_), 4);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(a REAL)", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto amount = IdOf("Amount");
    std::string inserts = "BEGIN;";
    for (uint32_t r = 1; r <= 10000; ++r) {
        // Every fourth record gets an extra half: record 1 gives 37 and record 4 gives 148.5. Each
        // remainder from 0 to 999 comes up ten times, so the sum is 4,995,000 + 1,250 = 4,996,250
        // and the average 499.625.
        const std::string value = std::to_string((r * 37) % 1000) + (r % 4 ? "" : ".5");
        AddRecord(df_, r, {{amount[2], value}});
        inserts += "INSERT INTO t VALUES(" + value + ");";
    }
    inserts += "COMMIT;";
    ASSERT_EQ(sqlite3_exec(db, inserts.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    double sum = 0, average = 0;
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT SUM(a), AVG(a) FROM t", -1, &q, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    sum = sqlite3_column_double(q, 0);
    average = sqlite3_column_double(q, 1);
    sqlite3_finalize(q);
    sqlite3_close(db);

    const auto summary = [&](const std::string& name) {
        uint8_t text[256] = {};
        ComputeSummaryValue(df_, recordsettest::RecordKey(1).data(), IdOf(name).data(), 0, text,
                            kSummaryAtLevel, kFieldNumber, -1);
        // The result is a Pascal string: the length in text[0], the characters after it.
        return std::strtod(std::string(text + 1, text + 1 + text[0]).c_str(), nullptr);
    };
    // Halves are exact in binary, so the total gets a tight absolute limit; the average, which
    // involves a division, gets a relative one, about 5e-11 here.
    EXPECT_NEAR(summary("Total"), sum, 1e-9);
    EXPECT_NEAR(summary("Average"), average, std::abs(average) * 1e-13);

    // The calculation's stored code, evaluated for record 4 (Amount 148.5).
    Handle code = nullptr, value = nullptr;
    ASSERT_GT(GetFieldBigRecord(df_, IdOf("Doubled").data(), kFieldCodeKind, &code), 0);
    RelationInstance* record = nullptr;
    ASSERT_TRUE(OpenRelationInstance(df_, recordsettest::RecordKey(4).data(), KeyPath{13}.data(), 0,
                                     &record));
    Calc().EvaluateCalculation(df_, code, record, &value);
    ASSERT_NE(value, nullptr);
    // The handle holds bare characters without a length byte, so its size is the text length;
    // 148.5 * 2 comes out with no decimal point.
    EXPECT_EQ(std::string(*value, *value + GetHandleSize(value)), "297");
    DisposeHandle(value);
    DisposeHandle(code);
    CloseRelationInstance(&record);
}

}  // namespace

namespace {

// A lookup defined through the dialogs (next lower value) copies, for each
// match value typed into a record, what SQLite's "largest key not above
// it" query returns over the same 10,000 related records.
TEST_F(DefineFieldsTest, NextLowerLookupAgreesWithSqlite) {
    constexpr int16_t kEntryOptions = 5000, kLookup = 5513, kLookedUp = 15, kNextLower = 9;
    constexpr uint8_t kRelation = 30;
    Create("Code");  // the first field: the relationship's match field here
    Create("Looked");
    driver_.Expect(kDefineFields, [](shell::Dialog&) { return kOptions; });
    driver_.Expect(kEntryOptions, [](shell::Dialog&) { return kLookedUp; });
    driver_.Expect(kLookup, [](shell::Dialog& d) {
        d.Item(3)->value = 1;  // the relationship
        return int16_t(3);
    });
    driver_.Expect(kLookup, [](shell::Dialog& d) {
        ListHandle list = ItemList(d, 6);
        // The row is found by the related file's field key, so the test does not depend on the
        // list's order. Asking for a cell past the last row ends the loop.
        const auto key = recordsettest::FieldKey(edittest::kName);
        uint8_t cell[256];
        for (int32_t row = 0; GetListCell(list, row, cell); ++row)
            if (SameKey(cell, key.data())) apptest::ClickRow(list, row);
        return kNextLower;
    });
    driver_.Expect(kLookup, [](shell::Dialog&) { return int16_t(1); });
    driver_.Expect(kEntryOptions, [](shell::Dialog&) { return int16_t(1); });
    Done();
    // The scripts above run only inside DefineFieldsCommand, so it is enough that the relationship
    // exists before that call.
    RelateFiles(df_, kRelation, d_, 0);  // Code to the edit file's match field
    apptest::PutOrderedObject(df_->workingFile, objects::kRelationship, kRelation, "Rel", 0);
    DefineFieldsCommand(df_);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    std::string sql = "CREATE TABLE t(k TEXT, v TEXT); BEGIN;";
    // Five digits with leading zeros make text order agree with number order: 00700 sorts before
    // 10000, while 700 would sort after it.
    const auto padded = [](uint32_t n) {
        char text[8];
        std::snprintf(text, sizeof text, "%05u", n);
        return std::string(text);
    };
    for (uint32_t r = 1; r <= 10000; ++r) {
        // Keys run from 00007 to 70000 in steps of 7. The modulus is above the largest product, so
        // no key repeats.
        const std::string k = padded(r * 7 % 70001), v = "v" + std::to_string(r);
        AddRecord(d_, r, {{edittest::kMatch, k}, {edittest::kName, v}});
        sql += "INSERT INTO t VALUES('" + k + "', '" + v + "');";
    }
    sql += "COMMIT;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT v FROM t WHERE k <= ? ORDER BY k DESC LIMIT 1", -1, &q,
                                 nullptr),
              SQLITE_OK);
    const auto code = IdOf("Code"), looked = IdOf("Looked");
    int copied = 0;
    for (uint32_t r = 1; r <= 200; ++r) {
        // Runs from 00353 to 70600. The first value falls between keys 00350 and 00357 and must
        // give v50; the seventh, 02471, equals a key and gives v353; the last lies above the
        // highest key and gives v10000.
        const std::string typed = padded(r * 353 % 80000);
        // A statement that has been stepped must be reset before a new value is bound.
        sqlite3_reset(q);
        sqlite3_bind_text(q, 1, typed.c_str(), -1, SQLITE_TRANSIENT);
        const std::string expected = sqlite3_step(q) == SQLITE_ROW
                                         ? reinterpret_cast<const char*>(sqlite3_column_text(q, 0))
                                         : "kept";
        // The prefilled text stands for a lookup that found no key low enough and so left the
        // field alone.
        AddRecord(df_, r, {{looked[2], "kept"}});
        RelationInstance* i = Open(df_, r);
        ASSERT_EQ(BeginRecordEdit(i, 0), 0);
        // Storing the match value is what sets off the lookup. The edit is ended and the record
        // closed before Looked is read back.
        ASSERT_EQ(Store(i, Ref(df_, code[2]), typed), 0);
        EndRecordEdit(i);
        CloseRelationInstance(&i);
        EXPECT_EQ(Stored(df_, r, looked[2]), expected) << typed;
        copied += expected != "kept";
    }
    EXPECT_GT(copied, 150);  // most typed values lie above the lowest key
    sqlite3_finalize(q);
    sqlite3_close(db);
}

}  // namespace
