// LocalSortKey on files: the field's summary read through the definition
// cache, the file's format record, the character table following the
// field's language, and the empty key for every failure.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/key_path.h"
#include "engine/sort_keys.h"
#include "engine_fixture.h"
#include "intl_test_support.h"

namespace {

using Octets = std::vector<uint8_t>;

const Octets kEmptyKey = {0x00, 0x02};

Octets B(std::string_view s) {
    return Octets(s.begin(), s.end());
}

// A file holding a format record and the summaries of a few fields.
class SortKeyFile : public enginetest::EngineTest {
  protected:
    enum : uint8_t { kEnglishText = 1, kSwedishText = 2, kNumbers = 3, kMissing = 9 };

    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(FD_InitDefinitions(), 1);
        std::filesystem::create_directories(host("DB"));
        file_ = Create("S.QZ3", &spec_, &record_);
        uint8_t format[kIntlFormatBytes];
        const IntlFormatRec continental = intltest::Continental();
        const uint16_t length = static_cast<uint16_t>(WriteIntlFormatRec(&continental, format));
        ASSERT_EQ(LocalPut(file_, KeyPath{2, 13}.data(), format, &length), 0);
        Define(kEnglishText, kFieldText, 0);
        Define(kSwedishText, kFieldText, 7);
        Define(kNumbers, kFieldNumber, 0);
        bare_ = Create("BARE.QZ3", &bareSpec_, &bareRecord_);  // no format record
        context_.language = kNoLanguage;
    }
    void TearDown() override {
        FD_DisposeDefinitions();
        EngineTest::TearDown();
    }

    uint16_t Create(const char* name, FileSpec* spec, FileRecord* record) {
        *spec = enginetest::Spec("C:\\DB\\", name);
        const uint16_t h = NewHandle();
        EXPECT_EQ(LocalCreate(h, spec, record), 0);
        return h;
    }
    void Define(uint8_t id, uint8_t type, uint8_t language) {
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = type;
        s.indexLanguage = language;
        s.access = 1;
        FD_PutFieldDefinition(file_, KeyPath{id}.data(), &s);
    }

    // The sort key of a Mac Roman value as field `key` of `file` sorts it.
    Octets Key(uint16_t file, const KeyPath& fieldKey, std::string_view value) {
        buffer_.assign(1, 0);
        buffer_.insert(buffer_.end(), value.begin(), value.end());
        context_.value = buffer_.data();
        context_.length = static_cast<uint32_t>(value.size());
        uint8_t out[1 + kSortKeyMax];
        LocalSortKey(file, fieldKey.data(), out, &context_);
        return Octets(out + 1, out + 1 + out[0]);
    }
    Octets Key(uint8_t id, std::string_view value) { return Key(file_, {id}, value); }

    FileSpec spec_{}, bareSpec_{};
    FileRecord record_{}, bareRecord_{};
    uint16_t file_ = 0, bare_ = 0;
    IndexScanContext context_{};
    std::vector<uint8_t> buffer_;
};

TEST_F(SortKeyFile, ReadsTheFieldsDefinitionAndTheFilesFormat) {
    EXPECT_EQ(Key(kEnglishText, "\xCBPPLE"), B("apple"));
    EXPECT_EQ(Key(file_, {std::array<uint8_t, 2>{kEnglishText, 5}}, "Apple"), B("apple"))
        << "repetition 5";
    // The table follows the field's language from call to call.
    EXPECT_LT(Key(kEnglishText, "\x9Ara"), Key(kEnglishText, "zorn"));  // öra
    EXPECT_GT(Key(kSwedishText, "\x9Ara"), Key(kSwedishText, "zorn"));
    EXPECT_LT(Key(kEnglishText, "\x9Ara"), Key(kEnglishText, "zorn"));
    // Numbers by value, read with the file's format (decimal comma).
    EXPECT_LT(Key(kNumbers, "9"), Key(kNumbers, "10"));
    EXPECT_EQ(Key(kNumbers, "1,5"), Key(kNumbers, "1,50"));
    EXPECT_LT(Key(kNumbers, "1,5"), Key(kNumbers, "2"));
    EXPECT_EQ(context_.fileNumber, record_.fileNumber);
}

TEST_F(SortKeyFile, EveryFailureGivesTheEmptyKey) {
    EXPECT_EQ(Key(kEnglishText, ""), kEmptyKey);
    EXPECT_EQ(Key(kMissing, "apple"), kEmptyKey) << "no summary";
    EXPECT_EQ(Key(bare_, {kEnglishText}, "apple"), kEmptyKey) << "no format record";
    EXPECT_EQ(context_.fileNumber, 0u);
    const uint16_t unbound = NewHandle();
    EXPECT_EQ(Key(unbound, {kEnglishText}, "apple"), kEmptyKey);
    LocalFreeId(unbound);
    EXPECT_EQ(Key(kEnglishText, "apple"), B("apple")) << "and the context recovers";
}

}  // namespace
