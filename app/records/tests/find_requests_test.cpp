// Find requests run into a found set: AND within a request, OR across
// requests, omit requests, related criteria, fields without an index; the
// index built on first use (cancelled, and from a guest in batches); the
// checks of criterion text.
#include "app/records/find_requests.h"

#include <gtest/gtest.h>

#include <set>

#include "app/files/field_indexes.h"
#include "app/records/field_records.h"
#include "app/records/field_writes.h"
#include "app/records/find_criteria.h"
#include "app/records/record_creation.h"
#include "app/records/record_edits.h"
#include "app/support/progress.h"
#include "app/support/shell_strings.h"
#include "engine/find.h"
#include "find_support.h"
#include "plat/control.h"
#include "win/input.h"

namespace {

using namespace recordsettest;
using namespace findtest;

// Fields 1 and 2 start with an index, kLater may have one but does not yet, and the two kNoIndex
// fields refuse one, so each way a find can reach values has a field to test it.
constexpr uint8_t kWords = 1, kNumber = 2, kLater = 3, kNoIndex = 4, kNoIndexNumber = 5,
                  kRelation = 9;

// Every test starts from the same seven records. The helpers look at d_ when they are called, so a
// test that points d_ at a guest's document makes them work on the guest's files.
class FindTest : public FindRequestTest {
  protected:
    void SetUp() override {
        FindRequestTest::SetUp();
        d_ = File("F.QZ3");
        ASSERT_NE(d_, nullptr);
        Define(d_, kWords, kFieldData, kFieldText, true);
        Define(d_, kNumber, kFieldData, kFieldNumber, true);
        Define(d_, kLater, kFieldData, kFieldText);
        DefineNoIndex(kNoIndex, kFieldText);
        DefineNoIndex(kNoIndexNumber, kFieldNumber);
        // The file is related to itself by equal numbers. Records 3 and 7 both hold 15, so each is
        // related to the other as well as to itself.
        Relate(d_, kRelation, kNumber, kNumber);
        // The expected sets in the tests are worked out from these rows: "garden" is in 1, 2 and
        // 4, record 5 has no words, and record 6 holds exactly 100, so ">100" must leave it out.
        const struct {
            uint32_t r;
            const char *words, *number, *later;
        } rows[] = {
            {1, "garden party", "5", "apple"},
            {2, "rose garden", "150", "pear"},
            {3, "orchard", "15", "apple pie"},
            {4, "garden", "12", ""},
            {5, "", "200", "pear"},
            {6, "plum tree", "100", "fig"},
            {7, "lemon", "15", ""},
        };
        // The two fields without an index repeat the values of kLater and kNumber, so a search
        // record by record must give the same sets as a search through an index.
        for (const auto& row : rows)
            AddRecord(d_, row.r,
                      {{kWords, row.words},
                       {kNumber, row.number},
                       {kLater, row.later},
                       {kNoIndex, row.later},
                       {kNoIndexNumber, row.number}});
    }

    // Writes the summary directly, with the flag that forbids building an index on demand. It goes
    // to the writable file of whichever document d_ is at the time.
    void DefineNoIndex(uint8_t id, uint8_t type) {
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = type;
        s.access = 1;
        s.indexFlags = kFieldNoIndexOnDemand;
        FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(id).data(), &s);
    }

    // Builds the key of a field seen through kRelation. The first byte of ref is the length of the
    // rest, so the key is ref[0] + 1 bytes long, and 256 bytes hold the longest one.
    static Key Related(uint8_t field) {
        uint8_t ref[256];
        ComposeFieldRef(FieldKey(kRelation).data(), FieldKey(field).data(), 1, ref);
        return Key(ref, ref + ref[0] + 1);
    }

    // Tells only what the definition's flag says; HasIndexLevel looks for the index itself. A
    // build that stops halfway must leave neither, so tests ask both.
    bool Indexed(uint8_t field) {
        FieldDefSummary s{};
        FD_GetFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(field).data(), &s);
        return s.indexFlags & kFieldIndexed;
    }
    bool HasIndexLevel(uint8_t field) {
        return SlotKeyExists(d_->workingFile, Join({FieldKey(1), FieldKey(field)}).data());
    }
};

// Two of the cases traced: "garden" gives 1, 2, 4 and ">10" drops record 1, whose number is 5,
// which leaves 2 and 4. An omit request alone starts from all seven records, so taking out 1, 2
// and 4 leaves 3, 5, 6 and 7.
TEST_F(FindTest, RequestsCombineTheirCriteria) {
    const Key words = FieldKey(kWords), number = FieldKey(kNumber);
    const struct {
        const char* what;
        std::vector<Request> requests;
        std::set<uint32_t> found;
    } cases[] = {
        {"a word", {{false, {{words, "garden"}}}}, {1, 2, 4}},
        {"a range", {{false, {{number, "10...20"}}}}, {3, 4, 7}},
        {"greater", {{false, {{number, ">100"}}}}, {2, 5}},
        {"empty values", {{false, {{words, "="}}}}, {5}},
        {"AND within a request", {{false, {{words, "garden"}, {number, ">10"}}}}, {2, 4}},
        {"OR across requests",
         {{false, {{words, "garden"}}}, {false, {{number, ">100"}}}},
         {1, 2, 4, 5}},
        {"an omit request alone", {{true, {{words, "garden"}}}}, {3, 5, 6, 7}},
        {"a find, then an omit",
         {{false, {{words, "garden"}}}, {true, {{number, ">100"}}}},
         {1, 4}},
        {"a first criterion finding nothing skips the rest",
         {{false, {{words, "walnut"}, {number, ">100"}}}, {false, {{words, "orchard"}}}},
         {3}},
        {"a criterion left empty is no criterion", {{false, {{words, ""}, {number, "5"}}}}, {1}},
        {"a related criterion", {{false, {{Related(kWords), "orchard"}}}}, {3, 7}},
    };
    for (const auto& c : cases) {
        // Set anew for each case, so that an answer left by the case before cannot pass for this
        // one's.
        int16_t answer = -1;
        EXPECT_EQ(Find(c.requests, &answer), c.found) << c.what;
        EXPECT_EQ(answer, kFindRunDone) << c.what;
    }
}

// "=" lists every record of the file: records made by the record layer
// itself are in that list, not only those the fixture wrote.
TEST_F(FindTest, EmptyValuesFindRecordsTheRecordLayerMade) {
    SlotPut(d_->workingFile, FieldKey(0).data(), RecordKey(7).data());  // new ones follow 7
    RelationInstance* i = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(1).data(), FieldKey(13).data(), 0, &i));
    // The creation moves the instance on to the new record, as the check of Current shows, so the
    // value stored below goes into 8 and not into record 1, on which the instance was opened.
    ASSERT_EQ(CreateRecord(&i, 0, 0), 0);  // 8, given a word
    ASSERT_EQ(Current(i), RecordKey(8));
    // Length first, then the letters; the accessor takes its length from that first byte.
    uint8_t text[] = {5, 'h', 'e', 'd', 'g', 'e'};
    FieldValueAccessor value{};
    InitValueAccessor(text, nullptr, text[0], &value);
    FieldRefRecord ref = Ref(d_, kWords);
    ASSERT_EQ(StoreFieldValue(i, &ref, &value, 0, nullptr), 0);
    // The edit of record 8 has to end before the next creation moves the instance to record 9.
    EndRecordEdit(i);
    ASSERT_EQ(CreateRecord(&i, 0, 1), 0);  // 9, left empty
    ASSERT_EQ(Current(i), RecordKey(9));
    CloseRelationInstance(&i);
    int16_t answer = -1;
    // Record 8 must be missing here: storing "hedge" has to take it out of the list of empty
    // values, while 9, never given a word, stays in it beside 5.
    EXPECT_EQ(Find({{false, {{FieldKey(kWords), "="}}}}, &answer), (std::set<uint32_t>{5, 9}));
    EXPECT_EQ(answer, kFindRunDone);
    EXPECT_EQ(Find({{false, {{FieldKey(kWords), "hedge"}}}}, &answer), (std::set<uint32_t>{8}));
}

// Index words keep 20 letters: longer words found through them are checked
// against the values, so only the whole word (or a word beginning with a
// plain term) is found.
TEST_F(FindTest, WordsLongerThanTheIndexKeepsAreFoundWhole) {
    // The long words of 8 and 9 share their first 20 letters, a to t, and differ only after them,
    // so the index alone cannot tell the two records apart.
    AddRecord(d_, 8, {{kWords, "abcdefghijklmnopqrstuvwxyz"}});
    AddRecord(d_, 9, {{kWords, "our abcdefghijklmnopqrstXXXXXX"}});
    // The 22 letters ending in "uv" lead to both records through the index, and the check of the
    // values then drops 9. The last criterion has one letter more than record 8's word, so it
    // finds nothing although the index word is the same.
    const struct {
        const char* criterion;
        std::set<uint32_t> found;
    } cases[] = {
        {"=abcdefghijklmnopqrstuvwxyz", {8}}, {"=ABCDEFGHIJKLMNOPQRSTxxxxxx", {9}},
        {"abcdefghijklmnopqrstuv", {8}},      {"abcdefghijklmnopqrst", {8, 9}},
        {"our abcdefghijklmnopqrstX", {9}},   {"=abcdefghijklmnopqrstuvwxyzz", {}},
    };
    for (const auto& c : cases) {
        int16_t answer = -1;
        EXPECT_EQ(Find({{false, {{FieldKey(kWords), c.criterion}}}}, &answer), c.found)
            << c.criterion;
    }
}

TEST_F(FindTest, RequestsWithoutAValidCriterionFail) {
    int16_t answer = -1;
    // An empty criterion counts as none and the omit request has none at all, so the run has
    // nothing to search for. It must fail rather than find every record.
    EXPECT_TRUE(Find({{false, {{FieldKey(kWords), ""}}}, {true, {}}}, &answer).empty());
    EXPECT_EQ(answer, kFindRunFailed);
    // One criterion on a field that does not exist fails the whole run, even beside another
    // criterion in the same request.
    Find({{false, {{Related(kNumber), "5"}, {FieldKey(99), "x"}}}}, &answer);
    EXPECT_EQ(answer, kFindRunFailed) << "a missing field";
}

TEST_F(FindTest, AnUnindexedFieldGetsItsIndexOnce) {
    int16_t answer = -1;
    // The test means something only if the field starts without an index; the find itself has to
    // build it.
    ASSERT_FALSE(Indexed(kLater));
    EXPECT_EQ(Find({{false, {{FieldKey(kLater), "apple"}}}}, &answer), (std::set<uint32_t>{1, 3}));
    EXPECT_EQ(answer, kFindRunDone);
    EXPECT_TRUE(Indexed(kLater));
    uint8_t shown[256];
    GetIndexedString(shown, 284, 2);
    EXPECT_EQ(std::string(shown + 1, shown + 1 + shown[0]), "Records remaining to index:");
    // A key inside the field's own index level that must not be there once the build has finished.
    const Key building = Join({FieldKey(1), FieldKey(kLater), Key{2, 1, 0}});
    EXPECT_FALSE(SlotKeyExists(d_->workingFile, building.data()));
    // This second find meets the flag already set and must get its answer from the index the first
    // one built.
    EXPECT_EQ(Find({{false, {{FieldKey(kLater), "pear"}}}}, &answer), (std::set<uint32_t>{2, 5}));
}

// Fields that no index may serve are read record by record into a scratch
// index, one field after another in the same file.
TEST_F(FindTest, FieldsWithoutAnIndexAreSearchedRecordByRecord) {
    int16_t answer = -1;
    EXPECT_EQ(Find({{false, {{FieldKey(kNoIndex), "apple"}}}}, &answer),
              (std::set<uint32_t>{1, 3}));
    EXPECT_EQ(answer, kFindRunDone);
    EXPECT_EQ(Find({{false, {{FieldKey(kNoIndexNumber), "10...20"}}}}, &answer),
              (std::set<uint32_t>{3, 4, 7}));
    // A field read record by record still combines with an indexed one: "pear" gives 2 and 5,
    // "garden" gives 1, 2 and 4, and only 2 is in both.
    EXPECT_EQ(
        Find({{false, {{FieldKey(kNoIndex), "pear"}, {FieldKey(kWords), "garden"}}}}, &answer),
        (std::set<uint32_t>{2}));
    EXPECT_FALSE(HasIndexLevel(kNoIndex));
    EXPECT_FALSE(Indexed(kNoIndex));
    FieldDefSummary s{};
    // Read through the working file, where a definition left over from the scratch search would
    // show up with another class or other flags.
    FD_GetFieldDefinition(SlotEntry(d_->workingFile).handle, FieldKey(kNoIndexNumber).data(), &s);
    EXPECT_EQ(s.fieldClass, kFieldData);
    EXPECT_EQ(s.indexFlags, kFieldNoIndexOnDemand) << "the scratch summary was dropped";
}

TEST_F(FindTest, ACancelledBuildLeavesNoIndexAndNoFlag) {
    ProgressRef progress = nullptr;
    StartProgress(&progress, 1, 284, 0, 0);
    plat::AdvanceClock(200);
    // The key is down before the build starts, so the build meets the cancel by itself and the
    // test needs no timing.
    plat::SetKeyDown(VK_ESCAPE, true);  // the user holds Escape down
    EXPECT_EQ(BuildFieldIndex(d_->workingFile, FieldKey(kLater).data(), progress),
              kFindRunCancelled);
    // Released at once, so that the held key has no say in the calls that follow.
    plat::SetKeyDown(VK_ESCAPE, false);
    EndProgress(&progress);
    EXPECT_FALSE(HasIndexLevel(kLater));
    EXPECT_FALSE(Indexed(kLater));
    const KeyPath path = FieldRecordPath(FieldKey(kLater).data(), 2);
    // Read as raw bytes, past the summary that Indexed relies on. Byte 2 holds the index flags.
    std::array<uint8_t, kFieldDefBytes> stored{};
    ASSERT_TRUE(SlotGetFixed(d_->workingFile, path.data(), stored));
    EXPECT_EQ(stored[2] & kFieldIndexed, 0) << "the stored flag too";
    // A field that may not be indexed, and a slot that is no document's.
    EXPECT_EQ(BuildFieldIndex(d_->workingFile, FieldKey(kNoIndex).data(), nullptr),
              kFieldCannotBeIndexed);
    EXPECT_EQ(BuildFieldIndex(slots::kNoSlot, FieldKey(kLater).data(), nullptr), kFindNoDocument);
}

TEST_F(FindTest, AGuestIndexesInBatchesOf250) {
    DocumentRecord* host = File("G.QZ3");
    ASSERT_NE(host, nullptr);
    Define(host, kWords, kFieldData, kFieldText);
    // 600 records make two full batches of 250 and a last one of 100. Odd and even numbers get
    // different words, so exactly 300 records hold each.
    for (uint32_t r = 1; r <= 600; ++r) AddRecord(host, r, {{kWords, r % 2 ? "odd" : "even"}});
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("G.QZ3", &guest), 0);
    // The guest's own list of the file's records.
    const slots::Slot list = LevelSlotFor(guest, FieldKey(13).data());
    for (uint32_t r = 1; r <= 600; ++r) SlotPutKey(list, Join({FieldKey(13), RecordKey(r)}).data());
    // The count has to agree with the list filled by hand just above.
    guest->recordCount = 600;
    // Recording covers the build alone, so no message from the setup or from the search afterwards
    // gets into the counts.
    recordHex(TRUE);
    EXPECT_EQ(BuildFieldIndex(guest->workingFile, FieldKey(kWords).data(), nullptr), kFindRunDone);
    recordHex(FALSE);
    std::vector<std::string> counts;
    const std::vector<std::string> lines = Recorded();
    // Lines sent start with "> " and the answer is the line after, which is why the loop stops one
    // short of the end. Each answer is one less than its batch: 249 is F9 and 99 is 63 in
    // hexadecimal.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].compare(0, 2, "> ") == 0 && lines[i].substr(6, 2) == "2B")
            counts.push_back(lines[i + 1]);
    // The host answers the further keys of each batch: 249, 249, 99.
    EXPECT_EQ(counts, (std::vector<std::string>{"< F9", "< F9", "< 63"}));
    FieldDefSummary s{};
    // Asked of the host's file: an index built by a guest must be marked where everyone uses it.
    FD_GetFieldDefinition(SlotEntry(host->workingFile).handle, FieldKey(kWords).data(), &s);
    EXPECT_TRUE(s.indexFlags & kFieldIndexed);
    slots::Slot found = slots::kNoSlot;
    NewSlot(&found);
    // The search puts the records it finds into a level of the host's scratch file, reached
    // through this slot.
    SlotCreateLevel(host->scratchFile, FieldKey(200).data(), found);
    const uint8_t odd[] = {3, 'o', 'd', 'd'};
    EXPECT_EQ(FindOrMatch(host->workingFile, kFindOperation, odd, FieldKey(kWords).data(), nullptr,
                          found, nullptr),
              kFindFound);
    int n = 0;
    // An empty key starts the walk before the first entry, and each call then replaces it with the
    // next key.
    uint8_t key[kReturnedKeyRoom + 1] = {0};
    SlotCheckRootKey(found);
    while (SlotNextKey(found, key)) ++n;
    EXPECT_EQ(n, 300);
    SlotFreeId(found);
}

TEST_F(FindTest, AGuestFindsThroughItsHost) {
    d_->hosted = 1;
    // OpenGuest overwrites d_, so that Find and the helpers act as the guest from here on. The
    // host's document is kept to be put back at the end.
    DocumentRecord* host = d_;
    ASSERT_EQ(OpenGuest("F.QZ3", &d_), 0);
    // The guest's own list of the file's records.
    const slots::Slot list = LevelSlotFor(d_, FieldKey(13).data());
    for (uint32_t r = 1; r <= 7; ++r) SlotPutKey(list, Join({FieldKey(13), RecordKey(r)}).data());
    d_->recordCount = 7;
    // The summaries the guest keeps of the fields it reads itself.
    DefineNoIndex(kNoIndex, kFieldText);
    int16_t answer = -1;
    // The first request gives 2 and 4, as "garden" with ">10" leaves out record 1. The second adds
    // 6 from kLater, a field that has no index yet when the guest asks.
    EXPECT_EQ(Find({{false, {{FieldKey(kWords), "garden"}, {FieldKey(kNumber), ">10"}}},
                    {false, {{FieldKey(kLater), "fig"}}}},
                   &answer),
              (std::set<uint32_t>{2, 4, 6}));
    EXPECT_EQ(answer, kFindRunDone);
    EXPECT_EQ(Find({{false, {{FieldKey(kNoIndex), "pear"}}}}, &answer), (std::set<uint32_t>{2, 5}))
        << "read record by record through the host";
    EXPECT_EQ(answer, kFindRunDone);
    const uint8_t garden[] = {6, 'g', 'a', 'r', 'd', 'e', 'n'},
                  orchard[] = {7, 'o', 'r', 'c', 'h', 'a', 'r', 'd'};
    // The answer tells a shared value from a unique one: "garden" is also in 2 and 4 besides
    // record 1, which gives 2, while "orchard" is in record 3 alone, which gives 1.
    EXPECT_EQ(ValueExistsInIndex(d_->workingFile, garden, FieldKey(kWords).data(), 0,
                                 RecordKey(1).data()),
              2);
    EXPECT_EQ(ValueExistsInIndex(d_->workingFile, orchard, FieldKey(kWords).data(), 0,
                                 RecordKey(3).data()),
              1);
    d_ = host;
}

TEST_F(FindTest, CriterionTextIsCheckedByFieldType) {
    const IntlFormatRec& format = SystemFormat();
    // An operator is set aside before the rest is checked, so ">abc" fails as a number. "//" is
    // accepted alone for a date, but with "5" after it the criterion is refused with the general
    // error, not the date one.
    const struct {
        uint8_t type;
        const char* text;
        int16_t error;
    } rows[] = {
        {kFieldNumber, "12...20", 0},
        {kFieldNumber, ">abc", kBadNumberCriterion},
        {kFieldDate, "1/2/1995", 0},
        {kFieldDate, "14/45/1995", kBadDateCriterion},
        {kFieldDate, "//", 0},
        {kFieldDate, "//5", kBadCriterion},
        {kFieldTime, "10:30", 0},
        {kFieldTime, "ab:cd", kBadTimeCriterion},
        {kFieldText, "garden \"a b\"", 0},
        {kFieldNumber, "!", 0},
    };
    for (const auto& row : rows) {
        // Starts as a single byte holding the length; the characters are added after it.
        Key text{uint8_t(std::strlen(row.text))};
        text.insert(text.end(), row.text, row.text + text[0]);
        EXPECT_EQ(ValidateFindCriterion(row.type, format, text.data()), row.error) << row.text;
    }
    // The operator counts even when other text stands before it.
    const uint8_t duplicates[] = {3, 'a', ' ', '!'}, plain[] = {3, 'a', ' ', 'b'};
    EXPECT_TRUE(RequestHasDuplicatesOp(true, duplicates));
    EXPECT_FALSE(RequestHasDuplicatesOp(true, plain));
}

}  // namespace
