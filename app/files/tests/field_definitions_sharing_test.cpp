// Cached field summaries of a shared file: a guest that changed a field
// asks the host to drop that field's cached summaries, so that the host's
// own document reads the stored definition again.
#include <gtest/gtest.h>

#include <string>

#include "app/files/host_locks.h"
#include "app/records/field_names.h"
#include "engine/field_defs.h"
#include "loopback_support.h"

namespace {

using namespace loopbacktest;

// Tells a cached field summary from the stored one by giving them different types. Setup opens one
// file as host and as guest, caches a text type for two fields, then writes a number type into the
// slot behind the cache. From then on a read at the host that gives kFieldText came from the
// cache, and one that gives kFieldNumber came from the file after a drop. The tests drop a field
// through the guest, through a peer's raw bytes or at the host.
const uint8_t kField[] = {2, 1, 4};
const uint8_t kOther[] = {2, 1, 5};

FieldDefSummary Summary(uint8_t type) {
    FieldDefSummary s{};
    s.fieldClass = kFieldData;
    s.type = type;
    s.access = 1;
    return s;
}

// Writes the stored summary behind the engine's cache.
void StoreBehindCache(slots::Slot slot, const uint8_t* field, uint8_t type) {
    // The leading 8 counts the bytes after it, four parts of a length byte and one value byte.
    // Only field[1] and field[2] are copied, so the field key must be {2, 1, n}: kField gives 1 3,
    // 1 5, 1 4, 1 2.
    const uint8_t path[] = {8, 1, 3, 1, 5, field[1], field[2], 1, 2};
    uint8_t bytes[kFieldDefBytes];
    const FieldDefSummary s = Summary(type);
    WriteFieldDefSummary(&s, bytes);
    ASSERT_TRUE(SlotPutSized(slot, path, bytes));
}

uint8_t CachedType(DocumentRecord* d, const uint8_t* field) {
    FieldDefSummary s{};
    FD_GetFieldDefinition(SlotEntry(d->writableFile).handle, field, &s);
    return s.type;
}

class FieldDefinitionSharingTest : public LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        host_ = HostFile("D.QZ3");
        ASSERT_NE(host_, nullptr);
        ASSERT_EQ(OpenGuest("D.QZ3", &guest_), 0);
        ASSERT_TRUE(IsCachedDoc(guest_));
        const uint16_t file = SlotEntry(host_->writableFile).handle;
        for (const uint8_t* f : {kField, kOther}) {
            const FieldDefSummary s = Summary(kFieldText);
            FD_PutFieldDefinition(file, f, &s);
            ASSERT_EQ(CachedType(host_, f), kFieldText);
            // The cache must be filled before this write; otherwise the first read would already
            // find the number type and no later check could show a drop.
            StoreBehindCache(host_->workingFile, f, kFieldNumber);
            ASSERT_EQ(CachedType(host_, f), kFieldText) << "read from the cache";
        }
    }
    DocumentRecord* host_ = nullptr;
    DocumentRecord* guest_ = nullptr;
};

TEST_F(FieldDefinitionSharingTest, AGuestDropsOneFieldAtItsHost) {
    recordHex(TRUE);
    FlushFieldDefinitions(guest_, kField);
    const auto lines = Recorded();
    // One request and one reply. The substr(6) below skips the two-character direction mark and
    // the slot word's four hex digits.
    ASSERT_EQ(lines.size(), 2u);
    // Slot word, code 40, spare byte, the key; the reply is empty.
    EXPECT_EQ(lines[0].substr(6),
              "28000201"
              "04");
    EXPECT_EQ(lines[1], "< ");
    EXPECT_EQ(CachedType(host_, kField), kFieldNumber) << "dropped and read again";
    EXPECT_EQ(CachedType(host_, kOther), kFieldText) << "another field stays cached";
}

TEST_F(FieldDefinitionSharingTest, AGuestAsksNothingWithoutAField) {
    recordHex(TRUE);
    const uint8_t empty[] = {0};
    FlushFieldDefinitions(guest_, empty);
    FlushFieldDefinitions(guest_, nullptr);
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(CachedType(host_, kField), kFieldText);
}

// A peer's request 40 whose key runs past the bytes received drops nothing.
TEST_F(FieldDefinitionSharingTest, APeersKeyIsReadWithinItsLength) {
    const uint16_t peer = RawConnect();
    const auto opened = RawOpen(peer, {0x80, 0x80, 0, 0, 5, 'D', '.', 'Q', 'Z', '3'});
    ASSERT_TRUE(opened && opened->size() == 6u);
    const uint8_t slot = (*opened)[0];
    // The slot travels as a 16-bit word, low byte first, so its sign is extended: 0x85 is sent as
    // 85 FF.
    const uint8_t high = slot & 0x80 ? 0xFF : 0;
    // This key claims two bytes but brings one, and the next request has no key. Both replies are
    // empty, just like a successful one, so only the cached type shows whether anything was
    // dropped.
    EXPECT_EQ(Raw(peer, {slot, high, 40, 0, 2, 1}), Bytes{});
    EXPECT_EQ(Raw(peer, {slot, high, 40, 0}), Bytes{});
    EXPECT_EQ(CachedType(host_, kField), kFieldText) << "nothing dropped";
    EXPECT_EQ(Raw(peer, {slot, high, 40, 0, 2, 1, 4}), Bytes{});
    EXPECT_EQ(CachedType(host_, kField), kFieldNumber);
    EXPECT_EQ(CachedType(host_, kOther), kFieldText);
}

TEST_F(FieldDefinitionSharingTest, TheHostDropsItsOwnDirectly) {
    recordHex(TRUE);
    FlushFieldDefinitions(host_, kField);
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(CachedType(host_, kField), kFieldNumber);
    EXPECT_EQ(CachedType(host_, kOther), kFieldText);
    // At the host a null field names no single field, and kOther is dropped too; from a guest the
    // same call sends nothing.
    FlushFieldDefinitions(host_, nullptr);
    EXPECT_EQ(CachedType(host_, kOther), kFieldNumber);
}

}  // namespace
