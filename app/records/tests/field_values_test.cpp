// Reading field values: stored, long, global, related, calculated, and the
// guest's record cache.
#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/records/field_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/records/calc_services.h"
#include "app/records/field_records.h"
#include "app/records/relation_table.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/scan_slots.h"
#include "app/support/memory_calls.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;

// These numbers serve both as field ids and, through FieldKey, as the last part of the storage
// paths, so the tests can write values straight to the slots.
constexpr uint8_t kName = 1, kMatch = 2, kGlobal = 3, kCalc = 4, kRel = 9;

// The first byte holds the length, so the text starts at t + 1 and can't exceed 255 bytes.
std::string Text(const uint8_t* t) {
    return std::string(t + 1, t + 1 + t[0]);
}

// Gives each test a document with a stored text field, a matching field, a global and an unstored
// calculation. The relation joins the document to itself: a record is related when its kMatch
// equals the name of the record one starts from.
class FieldValueTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("V.QZ3");
        Define(d_, kName, kFieldData, kFieldText);
        Define(d_, kMatch, kFieldData, kFieldText, true);
        Define(d_, kGlobal, kFieldGlobal, kFieldText);
        Define(d_, kCalc, kFieldUnstoredCalc, kFieldText);
        Relate(d_, kRel, kName, kMatch);
    }
    // Reads the field of record r into a 256-byte buffer.
    int16_t Read(uint32_t r, FieldRefRecord ref, std::string* out) {
        // The instance is opened on one record without a found set, and closed before returning,
        // so that the tests can expect no relations in use afterwards.
        RelationInstance* i = nullptr;
        EXPECT_TRUE(OpenRelationInstance(d_, RecordKey(r).data(), nullptr, 0, &i));
        uint8_t text[256] = {};
        FieldValueAccessor a{};
        // With a buffer and no handle, the value arrives as a length byte and text in the buffer.
        InitValueAccessor(text, nullptr, 0, &a);
        const int16_t e = GetFieldValue(i, &ref, &a);
        *out = Text(text);
        // In this mode the accessor's length is that of the text delivered, so a value cut to fit
        // reports its cut length.
        EXPECT_EQ(a.length, text[0]);
        CloseRelationInstance(&i);
        return e;
    }
    DocumentRecord* d_ = nullptr;
};

TEST_F(FieldValueTest, StoredGlobalRelatedAndUnreadableValues) {
    // The two records point at each other: name "alpha" of record 1 meets the match field of
    // record 2, and "zzz" of record 2 that of record 1.
    AddRecord(d_, 1, {{kName, "alpha"}, {kMatch, "zzz"}});
    AddRecord(d_, 2, {{kName, "zzz"}, {kMatch, "alpha"}});
    uint8_t global[] = {6, 'g', 'l', 'o', 'b', 'a', 'l'};
    // A global is kept once for the document, under 3, 8 and the field id, and not under a record.
    SlotPut(d_->writableFile, Join({FieldKey(3), FieldKey(8), FieldKey(kGlobal)}).data(), global);
    std::string v;
    EXPECT_EQ(Read(1, Ref(d_, kName), &v), 0);
    EXPECT_EQ(v, "alpha");
    EXPECT_EQ(Read(1, Ref(d_, kGlobal), &v), 0);
    EXPECT_EQ(v, "global");
    // Record 1's name "alpha" relates record 2; its match field read through it.
    EXPECT_EQ(Read(1, Ref(d_, kName, kRel), &v), 0);
    // This is record 2's name: the relation is followed from record 1 and the field is then read
    // in the record it reaches.
    EXPECT_EQ(v, "zzz");
    // Record 2's name "zzz" relates record 1.
    EXPECT_EQ(Read(2, Ref(d_, kMatch, kRel), &v), 0);
    EXPECT_EQ(v, "zzz");
    // A record without related records: 101 and empty; a related global reads anyway.
    AddRecord(d_, 3, {{kName, "nothing"}});
    // No record has "nothing" in its match field, so the relation leads nowhere.
    EXPECT_EQ(Read(3, Ref(d_, kName, kRel), &v), kNoRelatedRecord);
    EXPECT_EQ(v, "");
    EXPECT_EQ(Read(3, Ref(d_, kGlobal, kRel), &v), 0);
    EXPECT_EQ(v, "global");
    // A value missing from the node reads empty without error.
    EXPECT_EQ(Read(3, Ref(d_, kMatch), &v), 0);
    EXPECT_EQ(v, "");
    FieldRefRecord hidden = Ref(d_, kName);
    // Access is taken from the reference passed in. Clearing it in this copy blocks the read
    // although record 1 does hold a name.
    hidden.summary.access = 0;
    EXPECT_EQ(Read(1, hidden, &v), kFieldNotReadable);
    EXPECT_EQ(v, "");
    // Checked after the failed reads too: the error returns must give back their instances and
    // record nodes like the successful ones.
    EXPECT_EQ(RecordState().relationsInUse, 0);
    EXPECT_EQ(RecordState().recordNodesOpen, 0);
}

TEST_F(FieldValueTest, ALongValueThroughABufferAndThroughAHandle) {
    AddRecord(d_, 1, {{kName, "x"}});
    // 300 bytes is more than a length byte can count. The repeating alphabet set below makes a
    // shifted or wrongly joined piece show up, which a run of one letter would hide.
    std::string big(300, 'a');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
    Handle h = NewHandle(uint32_t(big.size()));
    std::memcpy(*h, big.data(), big.size());
    // Written over the short "x" at the field's own path: 5, the record, the field.
    SlotBigPut(d_->workingFile, Join({FieldKey(5), RecordKey(1), FieldKey(kName)}).data(), h,
               int32_t(big.size()));
    DisposeHandle(h);
    std::string v;
    EXPECT_EQ(Read(1, Ref(d_, kName), &v), 0);
    // The buffer takes the first 255 of the 300 bytes, and the cut is not reported as an error.
    EXPECT_EQ(v, big.substr(0, 255));

    RelationInstance* i = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(1).data(), nullptr, 0, &i));
    uint8_t text[256];
    FieldValueAccessor a{};
    // With a handle supplied, the value may be longer than the buffer. The handle starts empty and
    // is grown to 300 bytes, and text becomes null to show that the buffer doesn't hold the value.
    InitValueAccessor(text, NewHandle(0), 0, &a);
    FieldRefRecord ref = Ref(d_, kName);
    EXPECT_EQ(GetFieldValue(i, &ref, &a), 0);
    EXPECT_EQ(a.length, 300);
    EXPECT_EQ(a.text, nullptr);
    ASSERT_EQ(GetHandleSize(a.value), 300u);
    EXPECT_EQ(std::string(*a.value, *a.value + 300), big);
    // The mask leaves bit 0x80 out of the comparison, so the test holds with that bit set or
    // clear.
    EXPECT_EQ(a.styleWord & 0xFF7F, 15);  // no style record
    DisposeValueAccessor(&a);
    // The handle belongs to the caller: disposing the accessor leaves it alone, so it has to be
    // freed separately.
    DisposeHandle(a.value);
    CloseRelationInstance(&i);
}

// Evaluates each calculation by reading the field it names (itself), and
// notes the errors met on the way down.
class SelfReadingCalc : public CalcServices {
  public:
    void EvaluateFormula(RelationInstance* instance, FieldRefRecord* result,
                         FieldValueAccessor* value, Handle, uint8_t*, uint8_t, uint16_t, uint16_t,
                         uint16_t) override {
        // Counted before the nested read, so that the levels still waiting for their result are
        // counted as well.
        ++evaluations;
        FieldRefRecord again = *result;
        const int16_t e = GetFieldValue(instance, &again, value);
        // Zero results are not noted, so an error met at the deepest level survives while the
        // outer levels return successfully.
        if (e != 0) lastError = e;
    }
    int evaluations = 0;
    int16_t lastError = 0;
};

TEST_F(FieldValueTest, CalculationsRepetitionsAndASelfReadingChain) {
    AddRecord(d_, 1, {{kName, "x"}});
    std::string v;
    // No compiled formula.
    EXPECT_EQ(Read(1, Ref(d_, kCalc), &v), -1);
    // The compiled formula is stored with the field's definition. Until something is there, the
    // read above fails with -1 and no evaluation is tried.
    const KeyPath path = FieldRecordPath(FieldKey(kCalc).data(), kFieldCodeKind);
    Handle code = NewHandle(4);
    // The content of the code doesn't matter here, since SelfReadingCalc ignores the handle it is
    // given. The code just has to exist.
    std::memset(*code, 1, 4);
    SlotBigPut(d_->writableFile, path.data(), code, 4);
    DisposeHandle(code);
    SelfReadingCalc calc;
    // The services are shared by later reads and calc is a local object, so the previous services
    // must be put back before the test returns.
    CalcServices* previous = InstallCalcServices(&calc);
    FieldRefRecord second = Ref(d_, kCalc);
    second.repetition = 2;
    // The second repetition reads as empty without error, and the formula is not evaluated for it.
    EXPECT_EQ(Read(1, second, &v), 0);
    EXPECT_EQ(calc.evaluations, 0);
    EXPECT_EQ(v, "");
    // Reading itself ends on the stack guard instead of overflowing.
    EXPECT_EQ(Read(1, Ref(d_, kCalc), &v), 0);
    // The exact depth depends on the stack, so the test just asks for more than one evaluation.
    // The guard's error 2 is seen inside the chain, while the outermost read still answers 0.
    EXPECT_GT(calc.evaluations, 1);
    EXPECT_EQ(calc.lastError, 2);
    InstallCalcServices(previous);
    EXPECT_EQ(RecordState().relationsInUse, 0);
}

TEST_F(FieldValueTest, ModCountAndContainerReferences) {
    AddRecord(d_, 1, {{kName, "ab"}});
    RelationInstance* i = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(1).data(), nullptr, 0, &i));
    // 0xFFFF stands for a record that has no count stored.
    EXPECT_EQ(RecordModCount(i), 0xFFFF);
    // A length byte of 5, then five bytes. The count is read from the last two, high byte first:
    // 0x01, 0x02 gives 0x0102.
    const uint8_t count[] = {5, 0, 0, 0, 0x01, 0x02};
    SlotPut(d_->workingFile, Join({FieldKey(5), RecordKey(1), FieldKey(252)}).data(), count);
    EXPECT_EQ(RecordModCount(i), 0x0102);
    FieldRefRecord ref = Ref(d_, kName);
    DocumentRecord* owner = nullptr;
    uint8_t key[256];
    EXPECT_EQ(GetContainerReference(i, &ref, &owner, key), 0);
    EXPECT_EQ(owner, d_);
    // The value stored in the field is itself the key, returned together with the document that
    // holds it.
    EXPECT_EQ(Text(key), "ab");
    ref = Ref(d_, kMatch);
    // Record 1 was added without a match value, and an empty value can't serve as a key.
    EXPECT_EQ(GetContainerReference(i, &ref, &owner, key), kValueNotAKey);
    CloseRelationInstance(&i);
}

using GuestCacheTest = RecordSetTest;

TEST_F(GuestCacheTest, TheGuestsRecordCacheIsPurgedBeforeThe151stCopy) {
    DocumentRecord* host = File("G.QZ3");
    Define(host, kName, kFieldData, kFieldText);
    // One record more than the 150 copies the guest holds, so the last read has to trigger the
    // purge.
    for (uint32_t r = 1; r <= 151; ++r) AddRecord(host, r, {{kName, "n" + std::to_string(r)}});
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("G.QZ3", &guest), 0);
    // The copies go to the guest's database file. Were it the same as the working file, there
    // would be no cache to count.
    ASSERT_NE(guest->databaseFile, guest->workingFile);
    FieldRefRecord ref = Ref(guest, kName);
    for (uint32_t r = 1; r <= 151; ++r) {
        RelationInstance* i = nullptr;
        ASSERT_TRUE(OpenRelationInstance(guest, RecordKey(r).data(), nullptr, 0, &i));
        uint8_t text[256];
        FieldValueAccessor a{};
        InitValueAccessor(text, nullptr, 0, &a);
        ASSERT_EQ(GetFieldValue(i, &ref, &a), 0) << r;
        EXPECT_EQ(Text(text), "n" + std::to_string(r));
        CloseRelationInstance(&i);
        if (r == 150) {
            // At the limit nothing has been purged yet: even the first record's copy is still
            // there.
            EXPECT_EQ(guest->recordNodesCached, 150);
            EXPECT_TRUE(
                SlotKeyExists(guest->databaseFile, Join({FieldKey(5), RecordKey(1)}).data()));
        }
    }
    // The 151st copy came after the purge: it is the only one left.
    EXPECT_EQ(guest->recordNodesCached, 1);
    // The purge drops the whole cache, not just the oldest entry, so record 1 is gone and 151
    // stands alone.
    EXPECT_FALSE(SlotKeyExists(guest->databaseFile, Join({FieldKey(5), RecordKey(1)}).data()));
    EXPECT_TRUE(SlotKeyExists(guest->databaseFile, Join({FieldKey(5), RecordKey(151)}).data()));
    CloseDocumentFile(guest);
}

}  // namespace

namespace {

using namespace recordsettest;

TEST_F(FieldValueTest, ContainerNamesOfTheRecordThenOfTheGlobals) {
    constexpr uint8_t kPicture = 5, kOther = 6, kGlobalPicture = 7;
    Define(d_, kPicture, kFieldData, kFieldContainer);
    Define(d_, kOther, kFieldData, kFieldContainer);
    Define(d_, kGlobalPicture, kFieldGlobal, kFieldContainer);
    AddRecord(d_, 1, {{kName, "text"}, {kPicture, "P1"}, {kOther, "P2"}});
    const uint8_t global[] = {2, 'G', '1'};
    SlotPut(d_->writableFile, Join({FieldKey(3), FieldKey(8), FieldKey(kGlobalPicture)}).data(),
            global);
    RelationInstance* i = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(1).data(), nullptr, 0, &i));
    uint8_t field[256], name[256];
    std::vector<std::string> names;
    // The first call starts the walk with restart set, and the following ones continue it with
    // restart clear. Passing 1 again would begin anew and the loop wouldn't end.
    for (uint8_t restart = 1; NextRecordContainerName(i, field, name, restart); restart = 0)
        names.push_back(Text(name));
    // The text field is skipped although it has a value. The record's containers come in field
    // order, with the globals after them.
    EXPECT_EQ(names, (std::vector<std::string>{"P1", "P2", "G1"}));
    FieldRefRecord ref = Ref(d_, kPicture);
    FlavorList object;
    uint8_t key[256];
    // The field holds the name "P1", but no object was stored under that name, so there is nothing
    // to read.
    EXPECT_EQ(ReadContainerObject(i, &ref, key, &object), -1);
    CloseRelationInstance(&i);
}

}  // namespace

namespace {

using namespace recordsettest;

// Notes what a summary read hands the formula machinery.
class SummaryProbe : public CalcServices {
  public:
    // Supplies an empty summary and looks at the scan it was handed. Asking for the next key
    // reveals where the scan stands; next is cleared first, so a read without a scan leaves no key
    // from an earlier one.
    int16_t ComputeSummaryValue(DocumentRecord*, const uint8_t*, const uint8_t*, int16_t,
                                uint8_t* text, uint8_t, uint8_t, int16_t scan) override {
        text[0] = 0;
        scans.push_back(scan);
        next.clear();
        uint8_t key[kReturnedKeyRoom + 1] = {};
        int16_t depth = 0;
        if (scan != -1 && ScanNextKey(scan, 0, &depth, key)) next.assign(key, key + 1 + key[0]);
        return 0;
    }
    // Counts the call and passes it on, so the ordinary invalidation still takes place.
    void InvalidateSummaries(DocumentRecord* document) override {
        ++invalidations;
        CalcServices::InvalidateSummaries(document);
    }
    std::vector<int16_t> scans;
    Key next;  // the key after the scan's place
    int invalidations = 0;
};

TEST_F(FieldValueTest, SummariesSeeDeletionsAndTheSortedOrderAroundTheRecord) {
    constexpr uint8_t kTotal = 6;
    Define(d_, kTotal, kFieldSummary, kFieldNumber);
    for (uint32_t r = 1; r <= 5; ++r) AddRecord(d_, r, {{kName, "n"}});
    // The order is the reverse of the record numbers, so that a scan over the sorted order can be
    // told from one over the records themselves.
    PutSortedOrder(d_, {5, 4, 3, 2, 1});
    RelationInstance* all = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(3).data(), FieldKey(13).data(), 0, &all));
    SummaryProbe calc;
    CalcServices* previous = InstallCalcServices(&calc);
    FieldRefRecord total = Ref(d_, kTotal);
    uint8_t text[256];
    FieldValueAccessor a{};
    InitValueAccessor(text, nullptr, 0, &a);
    EXPECT_EQ(GetFieldValue(all, &total, &a), 0);
    EXPECT_EQ(calc.scans, std::vector<int16_t>{-1}) << "unsorted: no scan";
    // The scan is handed over once the document is marked sorted and names this instance as the
    // sorted one.
    d_->sorted = 1;
    d_->sortedInstance = all;
    EXPECT_EQ(GetFieldValue(all, &total, &a), 0);
    ASSERT_EQ(calc.scans.size(), 2u);
    EXPECT_NE(calc.scans[1], -1);
    // In the order 5, 4, 3, 2, 1 the key after record 3 is 2. In record order it would be 4, and
    // the position would be 3 either way, so this is the check that tells them apart.
    EXPECT_EQ(calc.next, RecordKey(2)) << "the scan stands on record 3, third in the order";
    EXPECT_EQ(all->position, 3);
    EXPECT_EQ(calc.invalidations, 0);
    // Records deleted since: the summaries are invalidated once, before the read.
    d_->recordsChangedSinceSummary = 1;
    EXPECT_EQ(GetFieldValue(all, &total, &a), 0);
    EXPECT_EQ(GetFieldValue(all, &total, &a), 0);
    // Two reads, one invalidation: the first read clears the mark, so the second finds nothing
    // changed.
    EXPECT_EQ(calc.invalidations, 1);
    EXPECT_EQ(d_->recordsChangedSinceSummary, 0);
    InstallCalcServices(previous);
    // The document must let go of the instance before it is closed, or it would keep a pointer to
    // a closed one.
    d_->sortedInstance = nullptr;
    CloseRelationInstance(&all);
}

}  // namespace
