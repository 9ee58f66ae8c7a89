// Pending field changes: the flags each definition change notes, the
// options it drops, and the questions asked before data is lost.
#include "app/records/field_changes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/records/calc_services.h"
#include "app/records/field_definition_edits.h"
#include "app/records/field_definitions.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/support/memory_calls.h"
#include "field_catalog_support.h"
#include "slot_test_support.h"

namespace {

using Flags = std::set<int>;

// Calculation services whose listing check returns a flag the test sets, so one test can run both
// outcomes. The document reads it through calc_, and it stays false unless a test changes it.
class ListingAnswers final : public CalcServices {
  public:
    bool listing = false;
    bool CheckCalculationListing(DocumentRecord*, const uint8_t*) override { return listing; }
};

class FieldChangeTest : public fieldtest::CatalogueDocumentTest<ListingAnswers> {
  protected:
    FieldChangeTest() : CatalogueDocumentTest("P.QZ3") {}

    // The field's edit record loaded as the dialog loads it.
    FieldEditRecord Load(uint8_t* id) {
        FieldEditRecord r;
        LoadFieldEditRecord(&doc_, id, &r);
        LoadFieldOptionRecords(&r);
        // Set after both loads so that neither can overwrite it.
        r.report = ReportNamedError;
        return r;
    }
    // The pending record's flags that are set (bytes 5 to 18), and its
    // initial bytes.
    Flags PendingFlags(const uint8_t* id, uint8_t* initial = nullptr) {
        // Byte 0 of a pending record is its length, bytes 1 to 4 are the initial values and the
        // flags follow. So initial[1] is pending[2], the field's type before its first change.
        uint8_t pending[kPendingChangeSize];
        GetPendingFieldChange(&doc_, id, 0, 0, 0, 0, pending);
        if (initial) std::copy(pending + 1, pending + 5, initial);
        Flags out;
        // Any nonzero byte counts and goes into the set by its index. Tests that compare the whole
        // set therefore also fail on a flag they did not expect.
        for (int i = kPendingRemoveValues; i <= kPendingDeleted; ++i)
            if (pending[i]) out.insert(i);
        return out;
    }
    // Reads the definition back from the document, so a test sees what was stored and not what its
    // edit record still holds.
    FieldDefSummary Stored(const uint8_t* id) {
        FieldDefSummary s{};
        GetFieldDefinition(&doc_, id, &s);
        return s;
    }
    // A summary field "Total" (kind Total) of the field.
    void NewTotal(const uint8_t* of, uint8_t* total) {
        uint8_t name[256];
        fieldtest::PStr("Total", name);
        // An empty id loads the record as a new field. The tests use this same buffer as the
        // field's id after CreateField, so it needs kFieldIdRoom bytes.
        total[0] = 0;
        FieldEditRecord r;
        LoadFieldEditRecord(&doc_, total, &r);
        // The edit record points at this local buffer, so the field has to be created before the
        // method returns.
        r.name = name;
        r.definition = {kFieldSummary, kFieldNumber, 0, 0, 0, 1, 0, 0, 1};
        r.summary.kind = 1;
        // Copies the whole id room whatever the id's length, so the source must be a full
        // kFieldIdRoom buffer too.
        std::copy(of, of + kFieldIdRoom, r.summary.field.begin());
        CreateField(&r);
    }
    // Makes a handle of exactly the given bytes. Once it is put in an edit record,
    // DisposeFieldEditHandles releases it.
    static Handle Bytes(std::vector<uint8_t> bytes) {
        Handle h = NewHandle(uint32_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(*h));
        return h;
    }
};

TEST_F(FieldChangeTest, TextToNumberToDateConvertsOnce) {
    uint8_t id[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Note", kFieldData, kFieldText, id);
    // Each round loads the field again, so the second change starts from the stored Number and not
    // from Text.
    for (const uint8_t type : {kFieldNumber, kFieldDate}) {
        FieldEditRecord r = Load(id);
        r.definition.type = type;
        ApplyFieldChange(&r);
    }
    uint8_t initial[4];
    const Flags flags = PendingFlags(id, initial);
    // Still Text after two changes: the pending record keeps the type the values were entered
    // under, not the Number in between.
    EXPECT_EQ(initial[1], kFieldText);
    EXPECT_EQ(flags, (Flags{kPendingOneLine, kPendingTypeChanged, kPendingDependenciesChanged,
                            kPendingClassTypeChanged}));
    EXPECT_EQ(Stored(id).type, kFieldDate);
}

TEST_F(FieldChangeTest, IndexedNumberBecomesContainer) {
    uint8_t id[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Amount", kFieldData, kFieldNumber, id, kFieldIndexed);
    FieldEditRecord r = Load(id);
    // 0x0408 | 0x0100 is 0x0508. The assertion below proves that a Number field stored all three
    // bits; without it, the later check for cleared bits could pass on bits that were never there.
    r.definition.options1 = 0x0408 | 0x0100;  // calculated, looked up, bit 8
    ApplyFieldChange(&r);
    ASSERT_EQ(Stored(id).options1, 0x0508);
    r = Load(id);
    r.definition.type = kFieldContainer;
    ApplyFieldChange(&r);
    const Flags flags = PendingFlags(id);
    // Checks just these three flags; others may be set as well.
    for (const int f : {kPendingRemoveValues, kPendingRemoveReferences, kPendingIndexDropped})
        EXPECT_TRUE(flags.count(f)) << f;
    const FieldDefSummary s = Stored(id);
    EXPECT_EQ(s.indexFlags & kFieldIndexed, 0);
    EXPECT_EQ(s.options1 & 0x0408, 0);  // no calculated or looked-up value
    // The type change also marks the document itself, not only the field's own records.
    EXPECT_TRUE(doc_.hasStoredContainerFields);
}

TEST_F(FieldChangeTest, AutoEnteredTimeBecomesDate) {
    struct Case {
        uint8_t kind;
        uint16_t expected;
    };
    // 0x0205 is 0x0200 + 0x0004 + 0x0001. A creation time cannot fill a Date field, so the two low
    // bits go and 0x0200 is left; a creation date still fits, so all three stay.
    const Case cases[] = {
        {kAutoCreationTime, 0x0200},  // only the repeating bit stays
        {kAutoCreationDate, 0x0205},  // a date kind keeps the options
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        uint8_t id[kFieldIdRoom];
        // The document is shared by both cases, so each needs a field name of its own: T0, then
        // T1.
        fieldtest::NewField(&doc_, "T" + std::to_string(n++), kFieldData, kFieldTime, id);
        FieldEditRecord r = Load(id);
        r.definition.options1 = 0x0205;  // auto-enter value, data, repeating
        r.definition.repetitions = 2;
        r.autoEnter.variableKind = c.kind;
        ApplyFieldChange(&r);
        // The second change works on the options and auto-enter kind read back from the document,
        // so the first change must have stored them.
        r = Load(id);
        r.definition.type = kFieldDate;
        ApplyFieldChange(&r);
        EXPECT_EQ(Stored(id).options1, c.expected);
    }
}

TEST_F(FieldChangeTest, StoredCalculationFormulaEdit) {
    for (const bool listing : {false, true}) {
        SCOPED_TRACE(listing);
        calc_.listing = listing;
        uint8_t id[kFieldIdRoom];
        fieldtest::NewField(&doc_, listing ? "C1" : "C0", kFieldStoredCalc, kFieldNumber, id);
        FieldEditRecord r = Load(id);
        r.formulaText = Bytes({'1'});
        // The second edit below differs from this in its text and in the last byte of its code,
        // which is enough to count as a new formula.
        r.formulaCode = Bytes({1, 2, 3});
        ApplyFieldChange(&r);
        DisposeFieldEditHandles(&r);
        // A length byte followed by zeros: no flags and no initial values. Storing it wipes what
        // creation and the first formula noted, so the flags checked next come from the second
        // edit alone.
        uint8_t pending[kPendingChangeSize] = {kPendingChangeSize - 1, 0};
        PutPendingFieldChange(&doc_, id, pending);  // a new Define Fields run
        r = Load(id);
        r.formulaText = Bytes({'2'});
        r.formulaCode = Bytes({1, 2, 4});
        ApplyFieldChange(&r);
        DisposeFieldEditHandles(&r);
        Flags expected{kPendingRecompute, kPendingFormulaChanged, kPendingDependenciesChanged};
        // The same edit gains this flag when the listing check answers true.
        if (listing) expected.insert(kPendingBecameComputed);
        EXPECT_EQ(PendingFlags(id), expected);
        // The same formula again changes nothing.
        PutPendingFieldChange(&doc_, id, pending);
        r = Load(id);
        // Fills the edit record with the stored formula, so the comparison finds it equal. The
        // dependencies flag is still set, but neither recompute nor formula changed.
        LoadFieldFormulaHandles(&r, false);
        ApplyFieldChange(&r);
        DisposeFieldEditHandles(&r);
        EXPECT_EQ(PendingFlags(id), Flags{kPendingDependenciesChanged});
    }
}

TEST_F(FieldChangeTest, UnchangedSummarySetsNothing) {
    uint8_t amount[kFieldIdRoom], total[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Amount", kFieldData, kFieldNumber, amount);
    NewTotal(amount, total);
    FieldEditRecord r;
    uint8_t cleared[kPendingChangeSize] = {kPendingChangeSize - 1, 0};
    // Drops whatever creating the summary noted, so the empty set below speaks for the unchanged
    // apply.
    PutPendingFieldChange(&doc_, total, cleared);
    r = Load(total);
    GetFieldRecord5(&doc_, total, false, &r.summary);
    ApplyFieldChange(&r);
    EXPECT_EQ(PendingFlags(total), Flags{});
    // The record is reused without a reload. The apply before it set no flags, so both flags below
    // come from the change of kind from 1 to 3.
    r.summary.kind = 3;  // now a Count: a Number result, recomputed
    ApplyFieldChange(&r);
    EXPECT_EQ(PendingFlags(total), (Flags{kPendingRecompute, kPendingFormulaChanged}));
}

// After a type change, each summary takes the type its own record gives:
// here its summarized field's new one.
TEST_F(FieldChangeTest, SummariesTakeTheirFieldsNewType) {
    uint8_t stamp[kFieldIdRoom], total[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Stamp", kFieldData, kFieldDate, stamp);
    NewTotal(stamp, total);
    FieldDefSummary s = Stored(stamp);
    s.type = kFieldTime;
    // Written straight to the definition, past ApplyFieldChange, so the summary's type is left for
    // UpdateSummaryResultTypes. The summary was made with Number over a Date field, so Time can
    // come only from that update.
    PutFieldDefinition(&doc_, stamp, &s);
    UpdateSummaryResultTypes(&doc_);
    EXPECT_EQ(Stored(total).type, kFieldTime);
}

TEST_F(FieldChangeTest, TypeChangeQuestions) {
    struct Case {
        uint8_t fromClass, fromType, toClass, toType;
        int16_t alert;
        int16_t code;
    };
    // An alert of 0 means that no question may appear; the code is what a declined question
    // returns. Number to Date and a stored calculation made global pass without asking.
    const Case cases[] = {
        {kFieldData, kFieldText, kFieldData, kFieldNumber, 6002, 3202},
        {kFieldData, kFieldNumber, kFieldData, kFieldContainer, 6002, 3204},
        {kFieldData, kFieldNumber, kFieldGlobal, kFieldNumber, 6002, 3206},
        {kFieldData, kFieldText, kFieldStoredCalc, kFieldText, 6002, 3203},
        {kFieldData, kFieldNumber, kFieldData, kFieldDate, 0, 0},
        {kFieldStoredCalc, kFieldNumber, kFieldGlobal, kFieldNumber, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        uint8_t id[kFieldIdRoom];
        fieldtest::NewField(&doc_, "Q" + std::to_string(n++), c.fromClass, c.fromType, id);
        // The check is repeated on a freshly loaded record. For Text to Number, button 2 returns
        // 3202 and button 1 returns 0; rows without an alert return 0 both times.
        for (const int16_t button : {int16_t(2), int16_t(1)}) {  // declined, then accepted
            FieldEditRecord r = Load(id);
            r.definition.fieldClass = c.toClass;
            r.definition.type = c.toType;
            // The answer has to be queued before the check runs, and VerifyDone then shows that it
            // was used.
            if (c.alert) responder.ExpectAlert(c.alert, button);
            EXPECT_EQ(CheckFieldTypeChange(&r), button == 2 ? c.code : 0);
            responder.VerifyDone();
        }
    }
}

TEST_F(FieldChangeTest, ASummaryRefusesTypeChangesOfItsField) {
    uint8_t key[kFieldIdRoom], total[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Key", kFieldData, kFieldNumber, key);
    NewTotal(key, total);
    FieldEditRecord r = Load(key);
    r.definition.type = kFieldText;
    // This is a refusal and not a question: button 1, which accepts a change elsewhere, still ends
    // in error 3057 here.
    responder.ExpectAlert(1510, 1);
    EXPECT_EQ(CheckFieldTypeChange(&r), 3057);
    responder.VerifyDone();
    EXPECT_EQ(responder.shown().back().text,
              "The field type of \"Key\" cannot be changed because \"Key\" is used by \"Total\".");
}

TEST_F(FieldChangeTest, UnstoredAndStaleDependencies) {
    uint8_t id[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Calc", kFieldStoredCalc, kFieldNumber, id, kFieldIndexed);
    uint8_t cleared[kPendingChangeSize] = {kPendingChangeSize - 1, 0};
    // Clears the flags left by creation so that the set below shows what the conversion noted.
    PutPendingFieldChange(&doc_, id, cleared);
    MakeCalculationUnstored(&doc_, id);
    EXPECT_EQ(Stored(id).fieldClass, kFieldUnstoredCalc);
    EXPECT_EQ(Stored(id).indexFlags, 0);
    EXPECT_EQ(PendingFlags(id),
              (Flags{kPendingRemoveValues, kPendingRecompute, kPendingClassTypeChanged}));
    // A separate key from the field's own. Its record is not cleared first, so the flag may date
    // from the field's creation or from the conversion.
    const uint8_t global[] = {2, 1, 0};
    EXPECT_EQ(PendingFlags(global), Flags{kPendingFormulaChanged});
    // The field is already unstored, so a second call must leave its class alone.
    MakeCalculationUnstored(&doc_, id);  // only stored calculations
    EXPECT_EQ(Stored(id).fieldClass, kFieldUnstoredCalc);
}

// The scratch definition a new field loads is reset to the defaults, and
// the option records read theirs.
TEST_F(FieldChangeTest, ANewFieldLoadsTheDefaults) {
    const uint8_t scratch[] = {2, 1, 0};
    FieldDefSummary left{};
    // A class and a repetition count that differ from the defaults, so they would show in the
    // loaded record if the reset left them in place.
    left.fieldClass = kFieldStoredCalc;
    left.repetitions = 5;
    PutFieldDefinition(&doc_, scratch, &left);
    ResetFieldAuxRecord(&doc_);
    uint8_t id[kFieldIdRoom] = {0};
    FieldEditRecord r = Load(id);
    EXPECT_EQ(r.definition.fieldClass, kFieldNone);
    EXPECT_EQ(r.definition.repetitions, 1);
    EXPECT_EQ(fieldtest::Text(r.serialText), "1");
    EXPECT_EQ(StoredBytes(r.range)[0], 0x81);
    EXPECT_EQ(r.range.from[0], 0);
    // The three length bytes are summed, so zero means that all three texts are empty.
    EXPECT_EQ(r.dataText[0] + r.lookupText[0] + r.message[0], 0);
}

// For a data field the type picks the button, and type 6 gives 0. The other classes listed have a
// fixed button: a Date and a Text calculation both give 6. A class of kFieldNone gives 0 even with
// a valid type.
TEST(FieldOptionsTest, ClassAndTypeGiveTheTypeButton) {
    using field_options::TypeButton;
    const struct {
        uint8_t fieldClass, type, button;
    } cases[] = {
        {kFieldData, kFieldText, 1},
        {kFieldData, kFieldContainer, 5},
        {kFieldData, 6, 0},
        {kFieldStoredCalc, kFieldDate, 6},
        {kFieldUnstoredCalc, kFieldText, 6},
        {kFieldSummary, kFieldNumber, 7},
        {kFieldGlobal, kFieldTime, 9},
        {kFieldNone, kFieldText, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeButton(c.fieldClass, c.type), c.button)
            << int(c.fieldClass) << "/" << int(c.type);
}

}  // namespace
