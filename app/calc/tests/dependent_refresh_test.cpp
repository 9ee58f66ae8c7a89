// The refresh of dependent fields on a hosted file: chains of stored
// calculations and their repetitions, auto-enter values of new and edited
// records, lookups by their match rules, the today recalculation and the
// host's answer to request 41.
#include "app/calc/dependent_refresh.h"

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/calc/field_dependencies.h"
#include "app/docwindow/redraw_calls.h"
#include "app/files/sharing.h"
#include "app/files/today_marks.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/related_sets.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/host_call.h"
#include "app/slots/typed_slots.h"
#include "app/support/settings_calls.h"
#include "dependency_test_support.h"
#include "edit_support.h"
#include "reference_script.h"

namespace {

using namespace edittest;
namespace fo = field_options;

// Field ids above the edit fixture's own.
constexpr uint8_t kA = 10, kB = 11, kC = 12, kD = 13, kE = 14;
constexpr uint8_t kSerial = 20, kCreated = 21, kModified = 22, kFixed = 23, kFromA = 24;
constexpr uint8_t kCode = 31, kKey = 32, kValue = 33, kLooked = 34, kPictureLookup = 35;
constexpr uint8_t kRelation = 30;
constexpr uint8_t kTodayCalc = 40;

// Reads one repetition's stored text directly from the record, so a value that was never written
// can be told from an empty one.
std::string RepetitionText(DocumentRecord* d, uint32_t r, uint8_t field, uint16_t repetition) {
    Key f = FieldKey(field);
    // The suffix is appended in place and raises the length byte, so the key first gets the
    // largest room a length byte can describe. It is then cut back to f[0] + 1 bytes, because Join
    // must see only the real key.
    f.resize(256);
    AppendRepetitionSuffix(f.data(), repetition);
    f.resize(size_t(f[0]) + 1);
    uint8_t v[256] = {};
    if (!SlotGet(d->workingFile, Join({FieldKey(5), RecordKey(r), f}).data(), v)) return "<none>";
    return Text(v);
}

// The usual path through these tests is to define fields, call Rebuild so the dependency lists
// match the definitions, add raw records, edit them between BeginRecordEdit and EndRecordEdit, and
// then compare the stored text. Skipping Rebuild after a change of definition leaves the refresh
// working from lists that do not know the change.
class RefreshTest : public EditTest {
  protected:
    void Calc(uint8_t id, std::initializer_list<std::string> tokens, uint16_t repetitions = 1,
              uint8_t type = kFieldNumber) {
        // Define takes no repetition count, so only the repeating option is set here and Repeat
        // writes the count afterwards. The option stays off for a count of 1.
        Define(d_, id, kFieldStoredCalc, type, false, repetitions > 1 ? fo::kRepeating : 0);
        Repeat(id, repetitions);
        // The assembler is shared with the dependency tests, so both speak the same token
        // language.
        Code(id, deptest::Asm(tokens));
    }
    void Code(uint8_t id, const std::vector<uint8_t>& code) {
        Handle h = NewHandle(int32_t(code.size()));
        if (!code.empty()) std::memcpy(*h, code.data(), code.size());
        PutFieldBigRecord(d_, FieldKey(id).data(), kFieldCodeKind, h);
        DisposeHandle(h);
    }
    // The definition is read, changed in one member and written back, which keeps the class, type
    // and options that Define stored. The field must therefore be defined first.
    void Repeat(uint8_t id, uint16_t repetitions) {
        FieldDefSummary s{};
        FD_GetFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(id).data(), &s);
        s.repetitions = repetitions;
        FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(id).data(), &s);
    }
    // One record serves both kinds of automatic value: a serial field passes kind 0 and its step,
    // a variable field its kind and step 0.
    void Entry(uint8_t id, uint8_t variableKind, int16_t increment) {
        SlotPutRecord18(d_->databaseFile,
                        FieldRecordPath(FieldKey(id).data(), kFieldAutoEnterKind).data(),
                        AutoEnterRecord{.variableKind = variableKind, .increment = increment});
    }
    void PutText(uint8_t id, uint8_t kind, const std::string& text) {
        uint8_t t[256];
        // The text is stored behind a one-byte length, so it may hold at most 255 characters.
        t[0] = uint8_t(text.size());
        std::memcpy(t + 1, text.data(), text.size());
        PutFieldRecord(d_, FieldKey(id).data(), kind, t);
    }
    // Source field and relationship are the same for each lookup made here; only the match flags
    // differ. Calling it again for the same field replaces the flags, and Rebuild has to follow.
    void Lookup(uint8_t id, uint8_t flags) {
        LookupRecord record{.flags = flags};
        const Key from = FieldKey(kValue), relation = FieldKey(kRelation);
        std::copy(from.begin(), from.end(), record.copiedFrom.begin());
        std::copy(relation.begin(), relation.end(), record.relationship.begin());
        PutFieldRecord(d_, FieldKey(id).data(), kFieldLookupKind, StoredBytes(record).data());
    }
    void Rebuild() { RebuildFieldDependencies(d_); }
    // The expected mark comes from the application's own date formatting, so the comparison holds
    // on whatever day the clock gives.
    static std::string Today() {
        uint8_t t[256];
        FormatTodayShort(t);
        return Text(t);
    }
    static std::string Mark(DocumentRecord* d) {
        uint8_t v[256] = {};
        if (!SlotGet(d->databaseFile, KeyPath{catalog::top::kTodayStamp}.data(), v))
            return "<none>";
        return Text(v);
    }
};

TEST_F(RefreshTest, AnEditRefreshesChainsInOrderAndByRepetition) {
    Define(d_, kA, kFieldData, kFieldNumber, false, fo::kRepeating);
    Repeat(kA, 3);
    Calc(kB, {"7:10", "#2", "*"}, 3);  // per repetition of A
    Calc(kC, {"7:10", "#1", "+"});     // not repeating: A's first repetition
    Calc(kD, {"7:11", "7:12", "+"});   // through B and C
    Calc(kE, {"7:13", "#10", "*"});    // and on through D
    Rebuild();
    AddRecord(d_, 1, {{kA, "1"}});
    RelationInstance* i = Open(d_, 1);
    ASSERT_EQ(BeginRecordEdit(i, 0), 0);
    // Only A's third repetition changes, so B's third becomes 7 * 2 = 14 while its first stays
    // unwritten.
    ASSERT_EQ(Store(i, Ref(d_, kA, 0, 3), "7"), 0);
    EndRecordEdit(i);
    EXPECT_EQ(RepetitionText(d_, 1, kB, 3), "14") << "the edited repetition";
    EXPECT_EQ(RepetitionText(d_, 1, kB, 1), "<none>") << "only the edited repetition";
    ASSERT_EQ(BeginRecordEdit(i, 0), 0);
    // With A's first repetition at 5, B is 5 * 2 = 10 and C is 5 + 1 = 6, so D is 10 + 6 = 16 and
    // E is 16 * 10 = 160. Computing D before both B and C were renewed would give another number.
    ASSERT_EQ(Store(i, Ref(d_, kA), "5"), 0);
    EndRecordEdit(i);
    CloseRelationInstance(&i);
    EXPECT_EQ(Stored(d_, 1, kB), "10");
    EXPECT_EQ(Stored(d_, 1, kC), "6");
    // D and E follow B and C, whatever the order the chain was defined in.
    EXPECT_EQ(Stored(d_, 1, kD), "16");
    EXPECT_EQ(Stored(d_, 1, kE), "160");
}

TEST_F(RefreshTest, ANewRecordTakesItsCreationValuesAndAnEditOnlyTheModificationOnes) {
    Define(d_, kA, kFieldData, kFieldNumber);
    Define(d_, kSerial, kFieldData, kFieldText, false, fo::kAutoEnterSerial);
    Entry(kSerial, 0, 1);
    // The serial text mixes a prefix with zero-padded digits. Adding the step of 1 to 0099 has to
    // carry into the next digit and keep the width, giving INV-0100.
    PutText(kSerial, kFieldSerialTextKind, "INV-0099");
    Define(d_, kCreated, kFieldData, kFieldText, false, fo::kAutoEnterVariable);
    Entry(kCreated, fo::kAutoCreatorName, 0);
    Define(d_, kModified, kFieldData, kFieldText, false, fo::kAutoEnterVariable);
    Entry(kModified, fo::kAutoModificationDate, 0);
    Define(d_, kFixed, kFieldData, kFieldText, false, fo::kAutoEnterData);
    PutText(kFixed, kFieldDataTextKind, "fixed");
    Define(d_, kFromA, kFieldData, kFieldNumber, false,
           fo::kAutoEnterCalculation | fo::kEvaluateAlways);
    // A is empty in a record just created, and the formula still yields a result, with the empty
    // operand counting as 0: 0 + 1 = 1.
    Code(kFromA, deptest::Asm({"7:10", "#1", "+"}));
    Rebuild();
    ASSERT_TRUE(d_->hasCreationDependents);
    ASSERT_TRUE(d_->hasModificationDependents);
    AddRecord(d_, 1, {{kA, "1"}});
    // With the counter at 1, the record created below becomes number 2, the one all later reads
    // use.
    SetRecordCounter(d_, 1);
    // The name is a length-prefixed string; it has to be in the preferences before the record is
    // created, since the creator field takes it at that moment.
    const uint8_t user[] = {3, 'A', 'n', 'n'};
    WritePrefString("4.0 Preferences", "User Name", user);

    RelationInstance* i = Open(d_, 1);
    // The instance is passed by address and afterwards stands on the new record, so the later edit
    // through i changes record 2 and not record 1.
    ASSERT_EQ(CreateRecord(&i, 0, 0), 0);
    EndRecordEdit(i);
    EXPECT_EQ(Stored(d_, 2, kSerial), "INV-0099");
    uint8_t next[256] = {};
    // The field's own record holds the serial to be given next. Creating record 2 used INV-0099
    // and moved this on by the step.
    GetFieldRecord12(d_, FieldKey(kSerial).data(), next);
    EXPECT_EQ(Text(next), "INV-0100");
    EXPECT_EQ(Stored(d_, 2, kCreated), "Ann");
    EXPECT_NE(Stored(d_, 2, kModified), "<none>");
    EXPECT_EQ(Stored(d_, 2, kFixed), "fixed");
    EXPECT_EQ(Stored(d_, 2, kFromA), "1") << "computed into the empty field";

    // A later edit: only the modification values change, and the auto-enter
    // calculation keeps the value the field holds.
    ASSERT_EQ(BeginRecordEdit(i, 0), 0);
    // The date at creation and the date of this edit may be the same day, so a plain comparison
    // would prove nothing. Storing "old" first shows that the commit really writes the field
    // again.
    ASSERT_EQ(Store(i, Ref(d_, kModified), "old"), 0);
    ASSERT_EQ(Store(i, Ref(d_, kFixed), "edited"), 0);
    // A recalculation would now give 41 + 1 = 42, so the 1 expected below proves that the
    // auto-enter formula did not run again.
    ASSERT_EQ(Store(i, Ref(d_, kA), "41"), 0);
    EndRecordEdit(i);
    CloseRelationInstance(&i);
    EXPECT_NE(Stored(d_, 2, kModified), "old");
    EXPECT_EQ(Stored(d_, 2, kFixed), "edited");
    EXPECT_EQ(Stored(d_, 2, kSerial), "INV-0099");
    EXPECT_EQ(Stored(d_, 2, kFromA), "1");
}

TEST_F(RefreshTest, LookupsFollowTheirMatchRules) {
    Define(d_, kCode, kFieldData, kFieldNumber, true);
    Define(d_, kKey, kFieldData, kFieldNumber, true);
    Define(d_, kValue, kFieldData, kFieldText, true);
    Define(d_, kLooked, kFieldData, kFieldText, false, fo::kLookup);
    Define(d_, kPictureLookup, kFieldData, kFieldContainer, false, fo::kLookup);
    // The relationship stays within one file: kCode of the edited record 4 is matched against kKey
    // of records 1 to 3.
    Relate(d_, kRelation, kCode, kKey);
    // This lookup is in place for the whole loop too, so each edit of kCode also meets a target
    // that cannot take text.
    Lookup(kPictureLookup, 0);
    AddRecord(d_, 1, {{kKey, "10"}, {kValue, "ten"}});
    AddRecord(d_, 2, {{kKey, "20"}, {kValue, "twenty"}});
    // An empty source value on a key that does match separates "nothing found" from "found, but
    // empty".
    AddRecord(d_, 3, {{kKey, "30"}, {kValue, ""}});
    AddRecord(d_, 4, {{kName, "four"}});
    struct Case {
        const char* name;
        uint8_t flags;
        const char* code;
        const char* expected;
    };
    // The keys present are 10, 20 and 30. Code 25 has no exact match, and its next lower key is
    // 20; code 15 goes up to 20; code 5 has no key below it. Codes 25 and 5 in the failing cases
    // leave the old value, while 99 takes the substitute text only because its flag asks for it.
    const Case cases[] = {
        {"exact", 0, "20", "twenty"},
        {"no match keeps the value", 0, "25", "kept"},
        {"next lower", fo::kLookupNextLower, "25", "twenty"},
        {"next higher", fo::kLookupNextHigher, "15", "twenty"},
        {"nothing lower", fo::kLookupNextLower, "5", "kept"},
        {"use the lookup text", fo::kLookupUseText, "99", "none"},
        {"an empty value is not copied", 0, "30", "kept"},
        {"unless asked", fo::kLookupCopyEmpty, "30", "<none>"},
        {"an empty match value matches nothing", fo::kLookupNextLower, "", "kept"},
    };
    // The substitute text is present in every case, so those that expect "kept" also show that it
    // is ignored without kLookupUseText.
    PutText(kLooked, kFieldLookupTextKind, "none");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lookup(kLooked, c.flags);
        // The flags were just rewritten, so the lists are built again before the edit relies on
        // them.
        Rebuild();
        ASSERT_TRUE(HasDependentDataField(d_, FieldKey(kCode).data()));
        RelationInstance* i = Open(d_, 4);
        ASSERT_EQ(BeginRecordEdit(i, 0), 0);
        // This overwrites what the previous case left behind. Afterwards "kept" can only mean that
        // the lookup copied nothing.
        ASSERT_EQ(Store(i, Ref(d_, kLooked), "kept"), 0);
        ASSERT_EQ(Store(i, Ref(d_, kCode), c.code), 0);
        EndRecordEdit(i);
        EXPECT_EQ(Stored(d_, 4, kLooked), c.expected);
        CloseRelationInstance(&i);
    }
    // A change of the match field triggers the lookup, a change of the field it copies from does
    // not: copied values are not kept in step with their source.
    EXPECT_FALSE(HasDependentDataField(d_, FieldKey(kValue).data()));
    // Text into a container: nothing is stored.
    RelationInstance* i = Open(d_, 4);
    ASSERT_EQ(BeginRecordEdit(i, 0), 0);
    // Code 20 has a matching record with text in it, so the refusal below comes from the container
    // type and not from a missing match.
    ASSERT_EQ(Store(i, Ref(d_, kCode), "20"), 0);
    EndRecordEdit(i);
    FieldRefRecord picture = Ref(d_, kPictureLookup);
    // An edit does not report the outcome of a lookup, so it is called directly here to see its
    // result code.
    EXPECT_EQ(PerformLookup(i, &picture, true), kLookupCannotCopy);
    EXPECT_EQ(Stored(d_, 4, kPictureLookup), "<none>");
    CloseRelationInstance(&i);
}

TEST_F(RefreshTest, TheTodayListRunsOncePerDayAndTheHostTellsOnlyItsFirstGuest) {
    Calc(kTodayCalc, {"Today"}, 1, kFieldDate);
    Rebuild();
    // A recomputed record trades the stand-in value "x" for today's date
    // (the test clock's day).
    AddRecord(d_, 1, {{kName, "one"}, {kTodayCalc, "x"}});
    AddRecord(d_, 2, {{kName, "two"}, {kTodayCalc, "x"}});
    // The literal is split because a hex escape takes every hex digit that follows; unsplit, the 1
    // of the date would be read as part of \x06. The 6 is the length of "1/1/99".
    SlotPut(d_->databaseFile, KeyPath{catalog::top::kTodayStamp}.data(),
            reinterpret_cast<const uint8_t*>("\x06"
                                             "1/1/99"));
    const KeyPath todayList{catalog::dependencies::kToday};
    // With exactly one entry in the list, the date written below can only come from kTodayCalc.
    ASSERT_EQ(ReadDependencyList(d_, todayList.data()).size(), 1u);
    CheckTodayChanged(d_);
    EXPECT_EQ(Mark(d_), Today());
    EXPECT_EQ(Stored(d_, 1, kTodayCalc), "1/2/2026") << "every record";
    EXPECT_EQ(Stored(d_, 2, kTodayCalc), "1/2/2026");
    // Putting "x" back makes a second run visible. The mark already holds today, so the next check
    // must leave the record alone.
    AddRecord(d_, 2, {{kTodayCalc, "x"}});
    CheckTodayChanged(d_);
    EXPECT_EQ(Stored(d_, 2, kTodayCalc), "x") << "once a day";

    // Request 41 on the host: the first asker of a new day is told.
    SlotPut(d_->databaseFile, KeyPath{catalog::top::kTodayStamp}.data(),
            reinterpret_cast<const uint8_t*>("\x06"
                                             "1/1/99"));
    std::vector<uint8_t> buffer(hostcall::kTransferBufferSize);
    // Both turns ask the same file without resetting the mark: the first answer is 1 and uses up
    // the new day, so the second is 0.
    for (const int expected : {1, 0}) {
        // The length goes in as the size of the request and comes back as the size of the answer,
        // so it is set anew on each turn.
        uint16_t length = 4;
        ASSERT_TRUE(ExecuteHostRequest(nullptr, buffer, d_->workingFile, 41, &length));
        ASSERT_EQ(length, 1);
        EXPECT_EQ(buffer[0], expected);
    }

    // A file without a today list never runs it but keeps the day.
    DocumentRecord* plain = File("PLAIN.QZ3");
    // The mark is removed first, so the value read afterwards must have been written by this
    // check.
    SlotDelete(plain->databaseFile, KeyPath{catalog::top::kTodayStamp}.data());
    CheckTodayChanged(plain);
    EXPECT_EQ(Mark(plain), Today());
}

}  // namespace

namespace {

// A document whose relationship points at this one is told of changes by
// the three cases: the record as a whole, its match field, another field.
TEST_F(RefreshTest, RelatingDocumentsAreToldByWhatChanged) {
    DocumentRecord* relating = File("RELATING.QZ3");
    DefineFields(relating);
    RelateFiles(relating, kRelation, d_, 0);
    // The document has to know who points at it before it can notify anyone; the count of 1
    // asserted below confirms that the relating file was found.
    UpdateBackReferences(d_, true, false);
    AddRecord(relating, 1, {{kName, "m"}});
    AddRecord(d_, 1, {{kMatch, "m"}, {kName, "one"}});
    relating->mainInstance = Open(relating, 1);
    RelationInstance* changed = Open(d_, 1);
    RelationInstance* related = nullptr;
    // The related set is opened before the notifications, so there is a cached set whose stale
    // mark can be watched.
    ASSERT_EQ(OpenRelationByName(relating->mainInstance, FieldKey(kRelation).data(), 1, &related),
              0);
    ASSERT_EQ(d_->backReferenceCount, 1);

    // Opening the records may have logged redraws already, and the checks below need to see only
    // what the notifications cause.
    ClearRedrawLog();
    NotifyRelatedFieldChange(d_, changed, FieldKey(kMatch).data(), 1, 0);
    EXPECT_TRUE(RedrawLog(relating).empty()) << "a match field changes the sets, not the display";
    EXPECT_EQ(related->cacheStale, 1);

    // The log was just found empty, so it needs no clearing before this call, and the comparison
    // can demand exactly one entry.
    NotifyRelatedFieldChange(d_, changed, FieldKey(kName).data(), 1, 0);
    EXPECT_EQ(RedrawLog(relating), std::vector<RedrawCall>{RedrawCall::kRefreshRelatedDisplay});

    ClearRedrawLog();
    // No record and no field means that the document changed as a whole. The relating document
    // must redraw, the changed one is not told about itself.
    NotifyRelatedFieldChange(d_, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(RedrawLog(relating).empty()) << "every set through the relationship dropped";
    EXPECT_TRUE(RedrawLog(d_).empty());

    // The related set was opened from the main instance, so it is closed before it.
    CloseRelationInstance(&related);
    CloseRelationInstance(&changed);
    CloseRelationInstance(&relating->mainInstance);
}

// 30 stored calculations in chains and fan-outs over 5 data fields of 20
// records; after each of 5,000 random edits the edited record's stored
// values equal what refresh_check.py computes from its data fields.
class RefreshPythonCheck : public RefreshTest {};

TEST_F(RefreshPythonCheck, StoredValuesFollowEveryEdit) {
    constexpr uint8_t kFirstData = 10, kData = 5, kFirstCalc = 50, kCalcs = 30;
    constexpr uint32_t kRecords = 20;
    // The prefix follows from the id alone: below 50 is a data field such as f12, from 50 on a
    // calculation such as c57. The script sees these names in formulas and states alike.
    const auto name = [](uint8_t id) { return (id < kFirstCalc ? "f" : "c") + std::to_string(id); };
    // The seed is fixed and the draws use a plain remainder, so a failing run can be repeated.
    std::mt19937 random(71);
    std::ostringstream out;
    for (uint8_t id = kFirstData; id < kFirstData + kData; ++id)
        Define(d_, id, kFieldData, kFieldNumber);
    for (uint8_t id = kFirstCalc; id < kFirstCalc + kCalcs; ++id) {
        // Operands among the data fields and the calculations before it.
        const auto pick = [&] {
            // The range grows with each calculation, which rules out cycles. For id 52, n is 5 + 2
            // = 7: k from 0 to 4 picks fields 10 to 14, and 5 or 6 picks calculation 50 or 51.
            const uint32_t n = kData + uint32_t(id - kFirstCalc);
            const uint32_t k = uint32_t(random() % n);
            return uint8_t(k < kData ? kFirstData + k : kFirstCalc + (k - kData));
        };
        // Both operands are drawn even when the chosen form uses only one, so the number of draws
        // does not depend on the form.
        const uint8_t x = pick(), y = pick();
        const std::string a = "7:" + std::to_string(x), b = "7:" + std::to_string(y);
        std::string expression;
        switch (random() % 4) {
            case 0:
                Calc(id, {a, b, "+"});
                expression = name(x) + " + " + name(y);
                break;
            case 1:
                // Operand order matters here: the first token is the left side, matching the text
                // x - y given to the script.
                Calc(id, {a, b, "-"});
                expression = name(x) + " - " + name(y);
                break;
            case 2:
                Calc(id, {a, "#2", "*"});
                expression = name(x) + " * 2";
                break;
            default:
                Calc(id, {a, "#3", "+"});
                expression = name(x) + " + 3";
                break;
        }
        // Each formula is written once, before any state, so the script can compute the
        // calculations on its own.
        out << "calc\t" << name(id) << '\t' << expression << '\n';
    }
    Rebuild();
    // An ASSERT in here leaves only the lambda, not the test; the failure is recorded and the loop
    // goes on.
    const auto edit = [&](uint32_t r, uint8_t field, int value) {
        RelationInstance* i = Open(d_, r);
        ASSERT_EQ(BeginRecordEdit(i, 0), 0);
        ASSERT_EQ(Store(i, Ref(d_, field), std::to_string(value)), 0);
        EndRecordEdit(i);
        CloseRelationInstance(&i);
    };
    for (uint32_t r = 1; r <= kRecords; ++r) {
        AddRecord(d_, r, {{kName, "r"}});
        // Starting values go through real edits, so the calculations are filled before the first
        // state is written. Field 12 of record 3 starts at 15.
        for (uint8_t f = kFirstData; f < kFirstData + kData; ++f) edit(r, f, int(r + f));
    }
    for (int n = 1; n <= 5000; ++n) {
        const uint32_t r = 1 + uint32_t(random() % kRecords);
        // The remainder of 101 less 50 gives values from -50 to 50, so signs and zero occur as
        // well.
        edit(r, uint8_t(kFirstData + random() % kData), int(random() % 101) - 50);
        out << "state\t" << n;
        // The data fields are read back from the record, so each line stands alone and the script
        // needs no history of the edits.
        for (uint8_t id = kFirstData; id < kFirstData + kData; ++id)
            out << '\t' << name(id) << '=' << Stored(d_, r, id);
        for (uint8_t id = kFirstCalc; id < kFirstCalc + kCalcs; ++id)
            out << '\t' << name(id) << '=' << Stored(d_, r, id);
        out << '\n';
    }
    const ReferenceCheck check = RunReferenceCheck(QX_TEST_SCRIPTS "/refresh_check.py", out.str());
    EXPECT_EQ(check.status, 0) << check.output;
    // The exit status alone would not show that input was cut short, so the number of states
    // checked is compared too.
    EXPECT_NE(check.output.find("checked 5000 states, 0 disagree"), std::string::npos)
        << check.output;
}

}  // namespace
