// The named-object store: sharing of identical data, use counts, the
// checksum index, replacing data, copying and comparing objects.
#include "app/records/named_objects.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "app/files/documents.h"
#include "app/shell/memory_calls.h"
#include "slot_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Name = std::array<uint8_t, objects::kNameRoom>;

class NamedObjectTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        Open(&doc_, "A.QZ3");
    }
    void TearDown() override {
        CloseFileSlot(doc_.workingFile);  // before the document record goes
        AppTest::TearDown();
    }
    void Open(DocumentRecord* doc, const char* fileName) {
        // The engine keeps a pointer to the file spec while the file is open.
        doc->spec = Spec(fileName);
        const slots::Slot slot = slottest::New();
        ASSERT_TRUE(CreateFileSlot(slot, &doc->spec, &doc->openInfo));
        doc->workingFile = doc->databaseFile = doc->perUserFile = doc->writableFile = slot;
    }

    // A prepared list of one handle flavour per (type, data).
    static FlavorList List(std::initializer_list<std::pair<const char*, Bytes>> flavors) {
        FlavorList list;
        ClearFlavorList(&list);
        for (const auto& [type, data] : flavors) {
            Handle h = NewHandle(uint32_t(data.size()));
            if (!data.empty()) std::memcpy(*h, data.data(), data.size());
            uint32_t code = 0;
            for (int i = 0; i < 4; ++i) code = code << 8 | uint8_t(type[i]);
            AddScrapFlavor(&list, code, reinterpret_cast<uintptr_t>(h), kFlavorHandle);
        }
        PrepareFlavorList(&list);
        return list;
    }

    // Stores a new object (sharing on) and frees the caller's memory.
    Name Store(DocumentRecord* doc, uint8_t kind, FlavorList list, bool isNew = true,
               Name name = {}) {
        FlavorList memory = list;
        SaveNamedObject(doc, kind, name.data(), &list, isNew, false, true, false);
        DisposeFlavorList(&memory);
        return name;
    }

    FlavorList Entry(uint8_t kind, const Name& name, DocumentRecord* doc = nullptr) {
        FlavorList entry;
        EXPECT_TRUE(ReadObjectEntry(doc ? doc : &doc_, kind, name.data(), &entry));
        return entry;
    }

    Bytes Flavor(uint8_t kind, const Name& name, const char (&type)[5]) {
        Handle h = nullptr;
        int32_t length = 0;
        if (!ReadObjectFlavor(&doc_, kind, name.data(), FourChars(type), &h, &length, true))
            return {};
        Bytes b(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + length);
        DisposeHandle(h);
        return b;
    }

    DocumentRecord doc_{};
};

const Bytes kPicture(300, 7);
const Bytes kOther = {1, 2, 3};

TEST_F(NamedObjectTest, IdenticalDataSharesOneObject) {
    const Name first = Store(&doc_, objects::kLayoutPicture, List({{"PICT", kPicture}}));
    const Name second = Store(&doc_, objects::kContainer, List({{"PICT", kPicture}}));
    EXPECT_EQ(first, second);
    FlavorList entry = Entry(objects::kContainer, first);
    EXPECT_EQ(entry.useCount, 2u);
    EXPECT_EQ(entry.layoutUseCount, 1u);
    EXPECT_EQ(entry.count, 1);
    EXPECT_EQ(entry.items[0].data, kPicture.size());
    EXPECT_EQ(Flavor(objects::kContainer, first, "PICT"), kPicture);
    // Different data, or the same data under another flavour, is another object.
    EXPECT_NE(Store(&doc_, objects::kContainer, List({{"PICT", kOther}})), first);
    EXPECT_NE(Store(&doc_, objects::kContainer, List({{"TEXT", kPicture}})), first);
    // Other kinds keep stores of their own.
    const Name reference = Store(&doc_, objects::kFileReference, List({{"PICT", kPicture}}));
    EXPECT_EQ(Entry(objects::kFileReference, reference).useCount, 1u);
}

TEST_F(NamedObjectTest, LastReleaseDeletesObjectButNotItsChecksumNeighbours) {
    // Same checksum (length plus bytes), different data.
    const Name a = Store(&doc_, objects::kContainer, List({{"PICT", {1, 3}}}));
    const Name b = Store(&doc_, objects::kContainer, List({{"PICT", {2, 2}}}));
    ASSERT_NE(a, b);
    ASSERT_EQ(Entry(objects::kContainer, a).checksum, Entry(objects::kContainer, b).checksum);
    AddObjectUse(&doc_, objects::kContainer, a.data());
    ReleaseObjectUse(&doc_, objects::kContainer, a.data());
    EXPECT_EQ(Entry(objects::kContainer, a).useCount, 1u);
    ReleaseObjectUse(&doc_, objects::kContainer, a.data());
    FlavorList gone;
    EXPECT_FALSE(ReadObjectEntry(&doc_, objects::kContainer, a.data(), &gone));
    EXPECT_TRUE(Flavor(objects::kContainer, a, "PICT").empty());
    // b is still found by its data; a's data makes a new object.
    EXPECT_EQ(Store(&doc_, objects::kContainer, List({{"PICT", {2, 2}}})), b);
    EXPECT_EQ(Entry(objects::kContainer, b).useCount, 2u);
    ReleaseObjectUse(&doc_, objects::kContainer, b.data());
    ReleaseObjectUse(&doc_, objects::kContainer, b.data());
    EXPECT_NE(Store(&doc_, objects::kContainer, List({{"PICT", {2, 2}}})), b);
}

TEST_F(NamedObjectTest, ReplacingDataKeepsCountsAndRefilesChecksum) {
    const Name name = Store(&doc_, objects::kLayoutPicture, List({{"PICT", kOther}}));
    AddObjectUse(&doc_, objects::kLayoutPicture, name.data());
    Store(&doc_, objects::kLayoutPicture, List({{"PICT", kPicture}}), false, name);
    const FlavorList entry = Entry(objects::kLayoutPicture, name);
    EXPECT_EQ(entry.useCount, 2u);
    EXPECT_EQ(entry.layoutUseCount, 2u);
    EXPECT_EQ(entry.revision, 1);
    EXPECT_EQ(Flavor(objects::kLayoutPicture, name, "PICT"), kPicture);
    // Filed under the new data's checksum only.
    EXPECT_EQ(Store(&doc_, objects::kLayoutPicture, List({{"PICT", kPicture}})), name);
    EXPECT_NE(Store(&doc_, objects::kLayoutPicture, List({{"PICT", kOther}})), name);
}

TEST_F(NamedObjectTest, CopyToAnotherFileAndCompare) {
    DocumentRecord other{};
    Open(&other, "B.QZ3");
    const Name name =
        Store(&doc_, objects::kContainer, List({{"PICT", kPicture}, {"TEXT", kOther}}));
    Name copied{};
    ASSERT_TRUE(CopyNamedObject(&doc_, &other, objects::kContainer, name.data(), copied.data()));
    const FlavorList entry = Entry(objects::kContainer, copied, &other);
    EXPECT_EQ(entry.useCount, 1u);
    EXPECT_EQ(entry.count, 2);
    EXPECT_EQ(CompareContainers(&doc_, &other, objects::kContainer, name.data(), copied.data()), 0);
    CloseFileSlot(other.workingFile);

    // Equal lengths order by their bytes, consistently both ways; more data is larger.
    const Name low = Store(&doc_, objects::kContainer, List({{"PICT", {1, 9}}}));
    const Name high = Store(&doc_, objects::kContainer, List({{"PICT", {2, 1}}}));
    const Name longer = Store(&doc_, objects::kContainer, List({{"PICT", {0, 0, 0}}}));
    const struct {
        const Name* a;
        const Name* b;
        int16_t result;
    } cases[] = {{&low, &high, -1},
                 {&high, &low, 1},
                 {&longer, &high, 1},
                 {&low, &longer, -1},
                 {&low, &low, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CompareContainers(&doc_, &doc_, objects::kContainer, c.a->data(), c.b->data()),
                  c.result);
    Name missing{};
    missing[0] = 2, missing[1] = 1, missing[2] = 0x70;
    EXPECT_EQ(CompareContainers(&doc_, &doc_, objects::kContainer, low.data(), missing.data()), -2);
}

}  // namespace
