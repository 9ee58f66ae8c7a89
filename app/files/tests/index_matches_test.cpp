// Whole-value matches into a caller's level, locally and through a guest's
// host (request 4), and the host's checks of a peer's request.
#include "app/files/index_matches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;

constexpr uint8_t kName = 1, kMatch = 2;

// Holds five records chosen around the value "red": records 1, 3 and 4 match it, differing in case
// or in a second line, while 2 and 5 do not. Each test opens M.QZ3 again through the loopback host
// or talks to that host as a raw peer.
class IndexMatchTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("M.QZ3");
        Define(d_, kMatch, kFieldData, kFieldText, true);
        AddRecord(d_, 1, {{kMatch, "red"}});
        AddRecord(d_, 2, {{kMatch, "blue"}});
        AddRecord(d_, 3, {{kMatch, "Red"}});
        AddRecord(d_, 4, {{kMatch, "red\rgreen"}});
        AddRecord(d_, 5, {{kMatch, "red wine"}});
    }
    // The keys of the level, in order.
    static std::vector<Key> Keys(slots::Slot file, const Key& level) {
        // Each key keeps its leading length byte, so the results compare directly with RecordKey.
        // A missing level gives an empty list, just as an empty level does.
        std::vector<Key> keys;
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        if (SlotFindLevel(file, level.data(), s)) {
            uint8_t key[kReturnedKeyRoom + 1] = {};
            while (SlotNextKey(s, key)) keys.emplace_back(key, key + 1 + key[0]);
        }
        SlotFreeId(s);
        return keys;
    }
    // Builds a length-prefixed string: "red" becomes {3, 'r', 'e', 'd'} and "" becomes {0}. The
    // length is a single byte, so the text must stay within 255 characters.
    static Key Text(const std::string& t) {
        Key k{uint8_t(t.size())};
        k.insert(k.end(), t.begin(), t.end());
        return k;
    }
    // Counts over the whole slot table, both ends included, so a slot left behind by the caller or
    // by the host shows up alike.
    static int SlotsInUse() {
        int n = 0;
        for (int s = slots::kFirstSlot; s <= slots::kLastSlot; ++s)
            n += SlotEntry(slots::Slot(s)).kind != slots::SlotKind::kFree;
        return n;
    }
    DocumentRecord* d_ = nullptr;
};

TEST_F(IndexMatchTest, MatchesAreAddedToTheLevelLocallyAndThroughTheHost) {
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("M.QZ3", &guest), 0);
    // Into a level of the guest's own scratch file either way.
    const slots::Slot into = guest->scratchFile;
    const Key level = Join({FieldKey(15), FieldKey(1)});
    // Taken once the guest is open, so that the slots its connection holds belong to the baseline.
    const int slotsBefore = SlotsInUse();
    // Both passes search the same hosted file, first through its own slot and then through the
    // guest's, and must give the same results.
    for (const slots::Slot file : {d_->workingFile, guest->workingFile}) {
        SCOPED_TRACE(file == d_->workingFile ? "local" : "guest");
        // Clears what the previous pass added; otherwise the guest pass could succeed on the local
        // pass's keys.
        SlotDelete(into, level.data());
        // No record 9 exists in the file, so this key can't come from a search. Its survival shows
        // that matches are added and the level is not replaced.
        SlotPutKey(into, Join({level, RecordKey(9)}).data());
        EXPECT_EQ(FindMatchingRecords(file, Text("").data(), FieldKey(kMatch).data(), into,
                                      level.data(), nullptr),
                  kNoMatchingRecord);
        EXPECT_EQ(FindMatchingRecords(file, Text("grey").data(), FieldKey(kMatch).data(), into,
                                      level.data(), nullptr),
                  kNoMatchingRecord);
        // Neither the empty text nor a value that no record holds may touch the level.
        EXPECT_EQ(Keys(into, level), std::vector<Key>{RecordKey(9)});
        EXPECT_EQ(FindMatchingRecords(file, Text("RED").data(), FieldKey(kMatch).data(), into,
                                      level.data(), nullptr),
                  0);
        // Added beside what the level held: every whole value "red", not
        // "red wine", and the first line only of "red\rgreen".
        EXPECT_EQ(Keys(into, level),
                  (std::vector<Key>{RecordKey(1), RecordKey(3), RecordKey(4), RecordKey(9)}));
    }
    EXPECT_EQ(SlotsInUse(), slotsBefore) << "the work slots and the host's level freed";
    CloseDocumentFile(guest);
}

TEST_F(IndexMatchTest, RequestFourTravelsAsLaidOutAndGivesTheKeyFound) {
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("M.QZ3", &guest), 0);
    recordHex(TRUE);
    // The buffer serves both ways: it carries record 5's key out and receives the key found. It is
    // widened from 3 to 8 bytes, room for a length byte and a key of 7.
    Key record = RecordKey(5);
    record.resize(8);
    slots::Slot result = slots::kNoSlot;
    EXPECT_EQ(GuestFind(guest->workingFile, 2, Text("red").data(), FieldKey(kMatch).data(),
                        record.data(), &result),
              1);
    const auto lines = Recorded();
    // One request and its reply. The request is compared from its seventh character on, past the
    // direction mark and the slot, which can differ between runs.
    ASSERT_EQ(lines.size(), 2u);
    // Code 4, operation 2, the text, the field key, the record key: 9 + 3 + 2 + 2 bytes.
    EXPECT_EQ(lines[0].substr(6),
              "0400"
              "0200"
              "03726564"
              "020102"
              "020105");
    // Result 1, no level kept for mode 2, the first key found.
    EXPECT_EQ(lines[1],
              "< 0100"
              "8080"
              "020101");
    // Record 5's key has been overwritten with record 1's, the first of the matches 1, 3 and 4.
    EXPECT_EQ(Key(record.begin(), record.begin() + 3), RecordKey(1));
    EXPECT_EQ(result, slots::kNoSlot);
    // Mode 1 keeps the level on the host for the guest: a slot on it.
    recordHex(FALSE);
    EXPECT_EQ(GuestFind(guest->workingFile, 1, Text("blue").data(), FieldKey(kMatch).data(),
                        nullptr, &result),
              1);
    // The calls below read through this slot, so the test can't go on without it.
    ASSERT_NE(result, slots::kNoSlot);
    uint8_t key[kReturnedKeyRoom + 1] = {};
    ASSERT_TRUE(SlotNextKey(result, key));
    EXPECT_EQ(Key(key, key + 1 + key[0]), RecordKey(2));
    // The level kept by mode 1 is the caller's to free.
    SlotFreeId(result);
    // A record key longer than 7 bytes goes as {1, 0x00}: nothing is left out.
    Key longKey(9, 1);
    // The length byte says 8 and eight bytes follow, one more than the longest key that is sent.
    longKey[0] = 8;
    recordHex(TRUE);
    EXPECT_EQ(GuestFind(guest->workingFile, 0, Text("blue").data(), FieldKey(kMatch).data(),
                        longKey.data(), nullptr),
              1);
    EXPECT_EQ(Recorded()[0].substr(6),
              "0400"
              "0000"
              "04626C7565"
              "020102"
              "0100");
    CloseDocumentFile(guest);
}

TEST_F(IndexMatchTest, APeersRequestWhoseFieldsRunPastItIsRefused) {
    // Counts only slots owned by the given connection, so those of the fixture's own files don't
    // disturb the comparison.
    auto owned = [](uint16_t connection) {
        int n = 0;
        for (int s = slots::kFirstSlot; s <= slots::kLastSlot; ++s)
            n += SlotEntry(slots::Slot(s)).kind != slots::SlotKind::kFree &&
                 SlotEntry(slots::Slot(s)).owner == connection;
        return n;
    };
    // A raw peer sends bytes of the test's choosing, which GuestFind would not produce.
    const uint16_t peer = RawConnect();
    const auto opened = RawOpen(peer, {0x80, 0x80, 0, 0, 5, 'M', '.', 'Q', 'Z', '3'});
    ASSERT_TRUE(opened && opened->size() == 6u);
    // The open reply begins with the slot's low byte; the requests below rebuild the high byte
    // from it.
    const uint8_t slot = (*opened)[0];
    const int base = owned(peer);
    auto request = [&](const loopbacktest::Bytes& rest) {
        // The slot goes as a signed 16-bit number, low byte first, so a low byte of 0x80 or more
        // is followed by 0xFF. Code 4 comes next in the same byte order.
        loopbacktest::Bytes r = {slot, uint8_t(slot & 0x80 ? 0xFF : 0), 4, 0};
        r.insert(r.end(), rest.begin(), rest.end());
        return Raw(peer, r);
    };
    const struct {
        const char* what;
        // Starts at the operation's two bytes, followed by the text, the field key and the record
        // key, each behind its length. "Text past the end", for instance, announces 9 bytes and
        // supplies 3.
        loopbacktest::Bytes rest;
    } refused[] = {
        {"no fields", {1, 0}},
        {"text past the end", {1, 0, 9, 'r', 'e', 'd'}},
        {"field key past the end", {1, 0, 3, 'r', 'e', 'd', 4, 1, 2}},
        {"no record key", {1, 0, 3, 'r', 'e', 'd', 2, 1, 2}},
        {"record key past the end", {1, 0, 3, 'r', 'e', 'd', 2, 1, 2, 2, 1}},
        {"record key over 7 bytes", {1, 0, 3, 'r', 'e', 'd', 2, 1, 2, 8, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"unknown operation", {7, 0, 3, 'r', 'e', 'd', 2, 1, 2, 0}},
    };
    // A refusal is an empty reply and not a lost connection, so all the cases can run over the
    // same peer.
    for (const auto& c : refused) EXPECT_EQ(request(c.rest), loopbacktest::Bytes{}) << c.what;
    // Checked after the whole table: a slot leaked by any one of the refusals would still be
    // counted.
    EXPECT_EQ(owned(peer), base);
    // Well formed: whether another record than record 1 holds "red".
    const auto other = request({0, 0, 3, 'r', 'e', 'd', 2, 1, 2, 2, 1, 1});
    // Records 3 and 4 also hold "red", so the result is 1 even with record 1 left out. Operation 0
    // returns neither a level, hence 0x80 0x80, nor a key, hence the closing 0.
    EXPECT_EQ(other, (loopbacktest::Bytes{1, 0, 0x80, 0x80, 0}));
    EXPECT_EQ(owned(peer), base) << "the temporary level's slot freed";
}

}  // namespace
