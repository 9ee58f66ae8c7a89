// The named-object store on a shared file: guests read through their local
// copies, fetching an object from the host once, and a guest that replaces
// an object makes the others drop their copies in idle time (notice 12).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "app/records/named_objects.h"
#include "app/support/memory_calls.h"
#include "loopback_support.h"

namespace {

using namespace loopbacktest;
using Name = std::array<uint8_t, objects::kNameRoom>;

constexpr uint8_t kKind = objects::kLayoutPicture;
constexpr OSType kPicture = FourChars("PICT");

class StoreGuestsTest : public LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        host_ = HostFile("H.QZ3");
        ASSERT_EQ(OpenGuest("H.QZ3", &a_), 0);
        ASSERT_EQ(OpenSecondGuest("H.QZ3", a_, &b_), 0);
        ASSERT_NE(a_, b_);
    }

    // Stores the bytes (a new object with sharing, or replacing name's data).
    static Name Store(DocumentRecord* d, const Bytes& data, bool isNew = true, Name name = {},
                      bool hostLock = true) {
        Handle h = NewHandle(uint32_t(data.size()));
        std::memcpy(*h, data.data(), data.size());
        FlavorList list;
        ClearFlavorList(&list);
        AddScrapFlavor(&list, kPicture, reinterpret_cast<uintptr_t>(h), kFlavorHandle);
        PrepareFlavorList(&list);
        SaveNamedObject(d, kKind, name.data(), &list, isNew, false, hostLock, false);
        DisposeHandle(h);
        return name;
    }
    static Bytes Read(DocumentRecord* d, const Name& name) {
        Handle h = nullptr;
        int32_t length = 0;
        if (!ReadObjectFlavor(d, kKind, name.data(), kPicture, &h, &length, true)) return {};
        Bytes b(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + length);
        DisposeHandle(h);
        return b;
    }
    static uint32_t Uses(DocumentRecord* d, const Name& name) {
        FlavorList entry;
        return ReadObjectEntry(d, kKind, name.data(), &entry) ? entry.useCount : 0;
    }
    // Whether the document's local copy holds the object's entry.
    static bool InLocalCopy(DocumentRecord* d, const Name& name) {
        Bytes key = {2, 1, 31, 1, 5};
        key.insert(key.end(), name.begin() + 1, name.begin() + 1 + name[0]);
        key.insert(key.end(), {1, 1});
        key[0] = uint8_t(key.size() - 1);
        return SlotKeyExists(d->databaseFile, key.data());
    }

    DocumentRecord* host_ = nullptr;
    DocumentRecord* a_ = nullptr;
    DocumentRecord* b_ = nullptr;
};

const Bytes kOld(2000, 'o');
const Bytes kNew(1500, 'n');

TEST_F(StoreGuestsTest, FirstReadCopiesTheObjectIntoTheLocalCopy) {
    const Name name = Store(host_, kOld);
    EXPECT_EQ(a_->recordsCached, 0);
    EXPECT_FALSE(InLocalCopy(a_, name));
    EXPECT_EQ(Uses(a_, name), 1u);
    EXPECT_TRUE(InLocalCopy(a_, name));
    EXPECT_EQ(a_->recordsCached, 1);
    EXPECT_EQ(Read(a_, name), kOld);
    EXPECT_EQ(a_->recordsCached, 1) << "read from the copy";
    // A flavour read alone fetches too.
    EXPECT_EQ(Read(b_, name), kOld);
    EXPECT_EQ(b_->recordsCached, 1);

    // A guest's stores reach the host's file: shared data raises the count
    // there, new data is stored there.
    EXPECT_EQ(Store(a_, kOld), name);
    EXPECT_EQ(Uses(host_, name), 2u);
    const Name added = Store(a_, kNew);
    EXPECT_NE(added, name);
    EXPECT_EQ(Read(host_, added), kNew);
    EXPECT_EQ(Store(b_, kNew), added);
    // Without the kind's lock too: the object must not stay in the local
    // copy alone.
    const Bytes unlocked(700, 'u');
    const Name third = Store(a_, unlocked, true, {}, false);
    EXPECT_EQ(Read(host_, third), unlocked);
}

TEST_F(StoreGuestsTest, NoticeTwelveMakesAnotherGuestDropItsCopyInIdleTime) {
    static DocumentRecord* listener = nullptr;
    static uint16_t listenerConnection = 0;
    static std::vector<uint16_t> heard;
    listener = b_;
    listenerConnection = SlotEntry(b_->workingFile).connection;
    heard.clear();
    // Standing in for the sharing client: notice 12 queues the key.
    sharing::SetHostNoticeHandler([](uint16_t connection, const uint8_t* n, uint16_t) {
        heard.push_back(connection);
        if (connection == listenerConnection && n[2] == 12) QueueCachedKeyDeletion(listener, n + 4);
    });

    const Name name = Store(host_, kOld);
    ASSERT_EQ(Read(a_, name), kOld);
    ASSERT_EQ(Read(b_, name), kOld);
    Store(a_, kNew, false, name);
    EXPECT_EQ(Read(host_, name), kNew);
    std::array<uint8_t, 256> value{};
    const Bytes any = {2, 1, 'x'};
    SlotGet(b_->workingFile, any.data(), value.data());  // notices come with a reply
    EXPECT_EQ(heard, (std::vector<uint16_t>{0, listenerConnection}))
        << "the host's own user and the other guest, not the sender";
    EXPECT_TRUE(b_->deletionsPending);
    EXPECT_EQ(Read(b_, name), kOld) << "until idle time";
    EXPECT_FALSE(IdleDeleteQueuedKeys(b_));
    EXPECT_FALSE(b_->deletionsPending);
    EXPECT_FALSE(InLocalCopy(b_, name));
    EXPECT_EQ(Read(b_, name), kNew);
    EXPECT_EQ(b_->recordsCached, 2);
    FlavorList entry;
    ASSERT_TRUE(ReadObjectEntry(b_, kKind, name.data(), &entry));
    EXPECT_EQ(entry.revision, 1);
}

}  // namespace
