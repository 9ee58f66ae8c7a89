// Value-list readers over custom values: lines walked both ways, and
// definitions that cannot be read.
#include "app/calc/value_lists.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/records/named_objects.h"
#include "app/shell/memory_calls.h"
#include "app_fixture.h"

namespace {

using Name = std::array<uint8_t, objects::kNameRoom>;

class ValueListTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("V.QZ3");
        slots::Slot slot = slots::kNoSlot;
        NewSlot(&slot);
        ASSERT_TRUE(CreateFileSlot(slot, &doc_.spec, &doc_.openInfo));
        doc_.workingFile = doc_.databaseFile = doc_.scratchFile = doc_.perUserFile =
            doc_.writableFile = slot;
    }
    void TearDown() override {
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }
    // A kind-5 object with the two flavours.
    Name Store(std::vector<uint8_t> definition, const std::string& values) {
        FlavorList list;
        ClearFlavorList(&list);
        for (const auto& [type, data] :
             {std::pair<uint32_t, std::vector<uint8_t>>{0x56444546, definition},
              {0x4C495354, std::vector<uint8_t>(values.begin(), values.end())}}) {
            Handle h = NewHandle(uint32_t(data.size()));
            if (!data.empty()) std::memcpy(*h, data.data(), data.size());
            AddScrapFlavor(&list, type, reinterpret_cast<uintptr_t>(h), kFlavorHandle);
        }
        PrepareFlavorList(&list);
        FlavorList memory = list;
        Name name{};
        SaveNamedObject(&doc_, objects::kValueList, name.data(), &list, true, true);
        DisposeFlavorList(&memory);
        return name;
    }
    static std::string Text(const uint8_t* p) { return std::string(p + 1, p + 1 + p[0]); }

    DocumentRecord doc_;
};

TEST_F(ValueListTest, CustomValuesWalkedBothWays) {
    const Name name = Store(std::vector<uint8_t>(40), "Small\rMedium\r\rLarge\r");
    ValueListReader* reader = nullptr;
    ASSERT_EQ(OpenValueList(&doc_, &doc_, name.data(), &reader, nullptr), 0);
    std::vector<std::string> forward;
    uint8_t item[256];
    while (CollectValueListItems(reader, 1, item)) forward.push_back(Text(item));
    EXPECT_EQ(forward, (std::vector<std::string>{"Small", "Medium", "", "Large"}));
    std::vector<std::string> backward;
    while (StepValueListReader(reader, -1, item, nullptr, nullptr)) backward.push_back(Text(item));
    EXPECT_EQ(backward, (std::vector<std::string>{"Large", "", "Medium", "Small"}));
    ResetValueListReader(reader);
    ASSERT_TRUE(StepValueListReader(reader, 2, item, nullptr, nullptr));
    EXPECT_EQ(Text(item), "Medium");
    ASSERT_TRUE(StepValueListReader(reader, 0, item, nullptr, nullptr));
    EXPECT_EQ(Text(item), "Medium") << "the current item again";
    EXPECT_FALSE(StepValueListReader(reader, 3, item, nullptr, nullptr));
    CloseValueList(reader);
}

TEST_F(ValueListTest, UnreadableDefinitions) {
    struct Case {
        std::vector<uint8_t> definition;
        int16_t error;
    };
    std::vector<uint8_t> fromField(40);
    fromField[1] = 1;
    const Case cases[] = {
        {std::vector<uint8_t>(39), kValueListMissing},
        {std::vector<uint8_t>(41), kValueListMissing},
        {fromField, kValueListNoIndex},
    };
    for (const Case& c : cases) {
        const Name name = Store(c.definition, "x");
        ValueListReader* reader = nullptr;
        EXPECT_EQ(OpenValueList(&doc_, &doc_, name.data(), &reader, nullptr), c.error);
        EXPECT_EQ(reader, nullptr);
        EXPECT_EQ(LastValueListError, c.error);
    }
    const uint8_t absent[] = {2, 1, 99};
    ValueListReader* reader = nullptr;
    EXPECT_EQ(OpenValueList(&doc_, &doc_, absent, &reader, nullptr), kValueListMissing);
}

}  // namespace
