// Index updates of records, locally and from a guest through request 43 (a
// peer's malformed requests refused whole), and the lookup of one value.
#include "app/files/field_indexes.h"

#include <gtest/gtest.h>

#include "app/files/host_locks.h"
#include "app/records/find_requests.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;
using loopbacktest::Bytes;

// Follows record values into and out of a file's per-field index. Store writes values without
// indexing them, the update calls under test then change the index, and Indexed and WordsOf read
// the index tree in the host's own file. The updates start from the host's slots, from a guest's
// slots or as raw request bytes from a peer, and are judged at the host each time. The last test
// asks the index for a value on behalf of a record.
constexpr uint8_t kText = 1, kOther = 2, kNumber = 3;

class FieldIndexTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        host_ = File("I.QZ3");
        ASSERT_NE(host_, nullptr);
        Define(host_, kText, kFieldData, kFieldText, true);
        Define(host_, kOther, kFieldData, kFieldText, true);
        Define(host_, kNumber, kFieldData, kFieldNumber, true);
    }

    // The record's values stored and listed, not indexed.
    void Store(uint32_t r, const std::map<uint8_t, std::string>& values) {
        // Values go under 5, record, field. Only the fields in the map are written, so storing an
        // edited record again leaves its other values as they were.
        for (const auto& [field, text] : values) {
            const Key path = Join({FieldKey(5), RecordKey(r), FieldKey(field)});
            SlotPut(host_->workingFile, path.data(), Pascal(text).data());
        }
        SlotPutKey(host_->writableFile, Join({FieldKey(13), RecordKey(r)}).data());
    }
    static Key Pascal(const std::string& text) {
        // One length byte and then the text: "oak" becomes 3, o, a, k. The length has a single
        // byte, so a text may have at most 255 characters.
        Key v{uint8_t(text.size())};
        v.insert(v.end(), text.begin(), text.end());
        return v;
    }
    // Whether the field's index lists the record under the word.
    bool Indexed(uint8_t field, const std::string& word, uint32_t r) {
        // The word carries two lengths, the key's own and, inside it, the word's: "oak" becomes 4,
        // 3, o, a, k.
        Key w = {uint8_t(word.size() + 1), uint8_t(word.size())};
        w.insert(w.end(), word.begin(), word.end());
        const Key path = Join({FieldKey(1), FieldKey(field), w, RecordKey(r)});
        return SlotKeyExists(host_->workingFile, path.data());
    }
    int WordsOf(uint8_t field) {
        slots::Slot level = slots::kNoSlot;
        NewSlot(&level);
        int n = 0;
        // Counts the keys directly below 1, field. The key buffer starts with length 0, so the
        // walk begins at the first key, and each call moves on from the key it is given. A field
        // with no index level counts 0, and the borrowed slot is freed either way.
        if (SlotFindLevel(host_->workingFile, Join({FieldKey(1), FieldKey(field)}).data(), level)) {
            uint8_t key[kReturnedKeyRoom + 1] = {0};
            while (SlotNextKey(level, key)) ++n;
        }
        SlotFreeId(level);
        return n;
    }

    DocumentRecord* host_ = nullptr;
};

// Every update on a local slot and on a guest's slot changes the host's index
// alike, the old values saved in the file itself or in another.
TEST_F(FieldIndexTest, UpdatesReachTheIndexLocallyAndFromAGuest) {
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("I.QZ3", &guest), 0);
    enum Saved { kInFile, kInOtherFile, kAtGuest };
    for (const Saved where : {kInFile, kInOtherFile, kAtGuest}) {
        SCOPED_TRACE(int(where));
        const bool remote = where == kAtGuest;
        const slots::Slot slot = remote ? guest->workingFile : host_->workingFile;
        const slots::Slot source = remote                  ? guest->databaseFile
                                   : where == kInOtherFile ? host_->scratchFile
                                                           : host_->workingFile;
        // Each case has its own record, 1, 2 or 3, so entries made in one case can't satisfy the
        // checks of the next.
        const uint32_t r = 1 + uint32_t(where);
        Store(r, {{kText, "garden party"}, {kOther, "plum"}});
        // The single field is indexed before the whole record, while kText still has no entries
        // that could hide an update reaching too far.
        SlotInvertField(slot, RecordKey(r).data(), FieldKey(kOther).data());
        EXPECT_TRUE(Indexed(kOther, "plum", r));
        EXPECT_FALSE(Indexed(kText, "garden", r)) << "one field only";
        SlotInvertRecord(slot, RecordKey(r).data(), true);
        EXPECT_TRUE(Indexed(kText, "garden", r));
        // The record is edited; its old value waits under 2/3/R in the source.
        Store(r, {{kText, "orchard"}});
        const Key saved = Join({FieldKey(2), FieldKey(3), RecordKey(r), FieldKey(kText)});
        SlotPut(source, saved.data(), Pascal("garden party").data());
        // The stored record now holds only the new text, so the words to remove come from the
        // saved "garden party". "garden" goes and "orchard" comes in.
        SlotReInvertRecord(slot, source, RecordKey(r).data(), true);
        EXPECT_TRUE(Indexed(kText, "orchard", r));
        EXPECT_FALSE(Indexed(kText, "garden", r));
        EXPECT_TRUE(Indexed(kOther, "plum", r)) << "fields without saved values stay";
        // Values saved in the file itself go; another file's owner drops its own.
        if (!remote) {
            EXPECT_EQ(SlotKeyExists(source, saved.data()), where == kInOtherFile);
        }
        // Runs on the host's slot in the guest case as well, so it also clears what the guest's
        // requests indexed.
        SlotUnInvertRecord(host_->workingFile, RecordKey(r).data());
        EXPECT_FALSE(Indexed(kText, "orchard", r));
        EXPECT_FALSE(Indexed(kOther, "plum", r));
    }
    // The exclusive list lock was released each time: a guest can take it.
    EXPECT_TRUE(RequestHostLock(guest->workingFile, KeyPath{1}.data(), kLockExclusive));
    ReleaseHostLock(guest->workingFile, KeyPath{1}.data());
}

TEST_F(FieldIndexTest, AGuestIndexesABatchOfRecordsInOneRequest) {
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("I.QZ3", &guest), 0);
    std::vector<Key> keys;
    for (uint32_t r = 1; r <= 3; ++r) {
        Store(r, {{kText, "rose"}});
        keys.push_back(RecordKey(r));
    }
    std::vector<const uint8_t*> batch;
    // The batch holds pointers into the keys, so they must stay alive and unchanged until the call
    // returns.
    for (const Key& k : keys) batch.push_back(k.data());
    recordHex(TRUE);
    EXPECT_TRUE(SlotInvertFieldBatch(guest->workingFile, FieldKey(kText).data(), batch));
    recordHex(FALSE);
    for (uint32_t r = 1; r <= 3; ++r) EXPECT_TRUE(Indexed(kText, "rose", r)) << r;
    // Head, sub-operation 0, the first key, the field key, two more keys, the end.
    const std::vector<std::string> lines = Recorded();
    ASSERT_EQ(lines.size(), 2u);
    // 2B is 43. The two equal keys that follow are different things: record 1 and field kText are
    // both written 02 01 01.
    EXPECT_EQ(lines[0].substr(6),
              "2B00"
              "020101"
              "020101"
              "020102"
              "020103"
              "00");
    // The reply matches the two records listed after the field key; the peer test below gets 1 for
    // one such record and 0 for none.
    EXPECT_EQ(lines[1], "< 02");
}

// A peer's request 43: every key read within the bytes received.
TEST_F(FieldIndexTest, APeersIndexRequestIsReadWithinItsLength) {
    Store(1, {{kText, "tulip"}});
    Store(2, {{kText, "tulip"}});
    const uint16_t peer = RawConnect();
    const auto opened = RawOpen(peer, {0x80, 0x80, 0, 0, 5, 'I', '.', 'Q', 'Z', '3'});
    ASSERT_TRUE(opened && opened->size() == 6u);
    const uint8_t slot = (*opened)[0];
    // Builds the whole request: the slot as a sign-extended word with its low byte first, code 43,
    // the sub-operation, then the keys exactly as given, so a case can cut them short anywhere.
    auto request = [&](uint8_t op, const Bytes& rest) {
        Bytes r = {slot, uint8_t(slot & 0x80 ? 0xFF : 0), 43, op};
        r.insert(r.end(), rest.begin(), rest.end());
        return Raw(peer, r);
    };
    const struct {
        const char* what;
        uint8_t op;
        Bytes rest;
    } refused[] = {
        {"record key past the end", 0, {2, 1}},
        {"field key past the end", 0, {2, 1, 1, 2, 1}},
        {"list key past the end", 0, {2, 1, 1, 2, 1, 1, 2, 1}},
        {"list without its end", 0, {2, 1, 1, 2, 1, 1, 2, 1, 2}},
        {"unknown sub-operation", 3, {2, 1, 1}},
        {"no record key", 0, {}},
    };
    // Several cases begin with a complete key for record 1 and fail further on. That record must
    // still be unindexed, so nothing may be applied until the whole request has been read.
    for (const auto& c : refused) {
        EXPECT_EQ(request(c.op, c.rest), Bytes{}) << c.what;
        EXPECT_FALSE(Indexed(kText, "tulip", 1)) << c.what;
    }
    // The bytes of the "list without its end" case plus the closing 0, which is all that was
    // lacking.
    EXPECT_EQ(request(0, {2, 1, 1, 2, 1, 1, 2, 1, 2, 0}), Bytes{1});
    EXPECT_TRUE(Indexed(kText, "tulip", 1));
    EXPECT_TRUE(Indexed(kText, "tulip", 2));
    // Sub-operation 1 takes a record key alone, with no field key or list, and removes the record
    // from the index.
    EXPECT_EQ(request(1, {2, 1, 1}), Bytes{0});
    EXPECT_FALSE(Indexed(kText, "tulip", 1));
}

TEST_F(FieldIndexTest, ValueExistsInIndexAnswersWhetherAnotherRecordHoldsTheValue) {
    Store(1, {{kText, "oak"}, {kNumber, "7"}});
    Store(2, {{kText, "elm"}, {kNumber, "7"}});
    for (uint32_t r : {1u, 2u}) SlotInvertRecord(host_->workingFile, RecordKey(r).data(), false);
    // The answers are 0 for an empty value, 1 when no other record holds it and 2 when another
    // does. "oak" gives 1 for record 1, its only holder, but 2 for record 2. "7.0" finds the
    // stored "7", so numbers are matched by value and not by spelling.
    const struct {
        const char* value;
        uint8_t field;
        uint32_t record;
        uint8_t answer;
    } rows[] = {
        {"", kText, 1, 0},    {"oak", kText, 1, 1}, {"oak", kText, 2, 2},
        {"ash", kText, 1, 1}, {"7", kNumber, 1, 2}, {"7.0", kNumber, 3, 2},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ValueExistsInIndex(host_->workingFile, Pascal(row.value).data(),
                                     FieldKey(row.field).data(), 0, RecordKey(row.record).data()),
                  row.answer)
            << row.value << " " << row.record;
    }
    EXPECT_FALSE(SlotKeyExists(host_->workingFile, TemporaryLevelKey(0).data()))
        << "the temporary level goes";
    // "oak" and "elm" only: looking up "ash" added no word.
    EXPECT_EQ(WordsOf(kText), 2);
}

}  // namespace
