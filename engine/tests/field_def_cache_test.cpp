// The field-definition cache over real files: reads served from the cache,
// writes going through, flushing, and eviction of the least recently used
// entry. A summary changed in the file behind the cache's back (a plain
// LocalPut) shows whether a read came from the cache or the file.
#include "values/field_def_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using Octets = std::vector<uint8_t>;
using enginetest::Spec;

// The key of a field: its id as a serial.
KeyPath F(uint32_t id) {
    return KeyPath{KeySegment::Serial(id)};
}

// Where a field's summary is stored: 3, 5, the field key, 2.
KeyPath SummaryPath(const KeyPath& key) {
    return KeyPath{3, 5}.Add(key.view()).Add(2);
}

FieldDefSummary Summary(uint16_t repetitions, uint8_t language = 0) {
    FieldDefSummary s{};
    s.fieldClass = kFieldData;
    s.type = kFieldText;
    s.indexFlags = kFieldIndexed;
    s.indexLanguage = language;
    s.codeSet = 0;
    s.access = 1;
    s.options1 = 0x0200;  // repeating
    s.options2 = 0x0018;
    s.repetitions = repetitions;
    return s;
}

bool operator==(const FieldDefSummary& a, const FieldDefSummary& b) {
    uint8_t x[kFieldDefBytes], y[kFieldDefBytes];
    WriteFieldDefSummary(&a, x);
    WriteFieldDefSummary(&b, y);
    return std::equal(x, x + kFieldDefBytes, y);
}

class FieldDefCache : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(FD_InitDefinitions(), 1);
        fs::create_directories(host("DB"));
        a_ = Create("A.QZ3", &specA_, &fileA_);
        b_ = Create("B.QZ3", &specB_, &fileB_);
    }
    void TearDown() override {
        FD_DisposeDefinitions();
        EngineTest::TearDown();
    }

    uint16_t Create(const char* name, FileSpec* spec, FileRecord* file) {
        *spec = Spec("C:\\DB\\", name);
        const uint16_t h = NewHandle();
        EXPECT_EQ(LocalCreate(h, spec, file), 0);
        return h;
    }

    // The stored bytes of a field's summary, and writing them past the cache.
    static Octets Stored(uint16_t file, const KeyPath& key) {
        uint8_t value[1024];
        uint16_t length = 0;
        if (!LocalGet(file, SummaryPath(key).data(), value, &length)) return {};
        return Octets(value, value + length);
    }
    static void StoreBehindTheCache(uint16_t file, const KeyPath& key, uint16_t repetitions) {
        uint8_t bytes[kFieldDefBytes];
        const FieldDefSummary s = Summary(repetitions);
        WriteFieldDefSummary(&s, bytes);
        const uint16_t length = kFieldDefBytes;
        ASSERT_EQ(LocalPut(file, SummaryPath(key).data(), bytes, &length), 0);
    }
    // The repetition count FD_GetFieldDefinition gives; -1 when not found.
    static int Repetitions(uint16_t file, const KeyPath& key) {
        FieldDefSummary s{};
        return FD_GetFieldDefinition(file, key.data(), &s) ? s.repetitions : -1;
    }

    FileSpec specA_{}, specB_{};
    FileRecord fileA_{}, fileB_{};
    uint16_t a_ = 0, b_ = 0;
};

TEST_F(FieldDefCache, APutIsReadBackWithoutReadingTheFile) {
    const KeyPath f = F(7);
    FieldDefSummary s = Summary(3, 12);
    const FieldDefSummary before = s;
    FD_PutFieldDefinition(a_, f.data(), &s);
    EXPECT_TRUE(s == before) << "the caller's record is left as it was";
    EXPECT_EQ(Stored(a_, f), (Octets{1, 1, 1, 12, 0, 1, 0x02, 0x00, 0x00, 0x18, 0x00, 0x03}));

    FieldDefSummary got{};
    ASSERT_EQ(FD_GetFieldDefinition(a_, f.data(), &got), 1);
    EXPECT_TRUE(got == s);

    s.repetitions = 0x0102;
    FD_PutFieldDefinition(a_, f.data(), &s);
    EXPECT_EQ(Stored(a_, f).back(), 0x02);
    EXPECT_EQ(Stored(a_, f)[10], 0x01);  // big-endian in the file

    StoreBehindTheCache(a_, f, 9);
    EXPECT_EQ(Repetitions(a_, f), 0x0102) << "served from the cache";
    FD_FlushDefinitions(a_, f.data());
    EXPECT_EQ(Repetitions(a_, f), 9) << "read from the file after the flush";
}

TEST_F(FieldDefCache, MissingSummariesAndBadArguments) {
    EXPECT_EQ(Repetitions(a_, F(5)), -1);
    FieldDefSummary s{};
    EXPECT_EQ(FD_GetFieldDefinition(a_, nullptr, &s), 0);
    const uint8_t empty[] = {0};
    EXPECT_EQ(FD_GetFieldDefinition(a_, empty, &s), 0);
    const uint16_t unbound = NewHandle();
    EXPECT_EQ(FD_GetFieldDefinition(unbound, F(5).data(), &s), 0);
    EXPECT_EQ(engine::CachedDefinitionCount(), 0);
    LocalFreeId(unbound);
}

// A field without a summary is remembered as such (records carry keys that
// name no field): a put replaces that with the summary it writes, a flush
// drops it; never counted as a summary.
TEST_F(FieldDefCache, AMissingSummaryIsRememberedUntilPutOrFlush) {
    ASSERT_EQ(Repetitions(a_, F(5)), -1);
    ASSERT_EQ(Repetitions(a_, F(6)), -1);
    StoreBehindTheCache(a_, F(5), 4);
    EXPECT_EQ(Repetitions(a_, F(5)), -1) << "served from the cache";
    EXPECT_EQ(Repetitions(b_, F(5)), -1) << "another file's field is its own";
    EXPECT_EQ(engine::CachedDefinitionCount(), 0);
    FD_FlushDefinitions(a_, F(5).data());
    EXPECT_EQ(Repetitions(a_, F(5)), 4) << "read from the file after the flush";

    FieldDefSummary s = Summary(3);
    FD_PutFieldDefinition(a_, F(6).data(), &s);
    StoreBehindTheCache(a_, F(6), 9);
    EXPECT_EQ(Repetitions(a_, F(6)), 3) << "the put's summary, cached";
}

// A stored record of another length is read into a buffer of its own:
// never past the caller's 12 bytes, the missing bytes 0.
TEST_F(FieldDefCache, StoredRecordsOfOtherLengths) {
    const Octets longer = {1, 2, 1, 7, 0, 1, 0, 0, 0, 0, 0, 4, 0xEE, 0xEE, 0xEE, 0xEE};
    const Octets shorter = {1, 3, 1, 12};
    for (const Octets& stored : {longer, shorter}) {
        const uint16_t length = static_cast<uint16_t>(stored.size());
        ASSERT_EQ(LocalPut(a_, SummaryPath(F(3)).data(), stored.data(), &length), 0);
        FD_FlushDefinitions(a_, nullptr);
        auto* out = new FieldDefSummary;  // exactly 12 bytes: ASan sees an overrun
        ASSERT_EQ(FD_GetFieldDefinition(a_, F(3).data(), out), 1);
        uint8_t bytes[kFieldDefBytes];
        WriteFieldDefSummary(out, bytes);
        Octets expected = stored;
        expected.resize(kFieldDefBytes);
        EXPECT_EQ(Octets(bytes, bytes + kFieldDefBytes), expected);
        delete out;
    }
}

TEST_F(FieldDefCache, FlushDropsTheMatchingEntries) {
    struct Row {
        const char* what;
        bool allFiles;   // else file A
        bool allFields;  // else field 1
        bool newA1, newA2, newB1;
    };
    const Row rows[] = {
        {"every file, every field", true, true, true, true, true},
        {"file A, every field", false, true, true, true, false},
        {"file A, field 1", false, false, true, false, false},
        {"every file, field 1", true, false, true, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (uint16_t file : {a_, b_})
            for (uint32_t id : {1, 2}) {
                StoreBehindTheCache(file, F(id), 1);
                FD_FlushDefinitions(file, F(id).data());
                ASSERT_EQ(Repetitions(file, F(id)), 1);
                StoreBehindTheCache(file, F(id), 2);  // seen only through a read
            }
        FD_FlushDefinitions(r.allFiles ? kAllFiles : a_, r.allFields ? nullptr : F(1).data());
        EXPECT_EQ(Repetitions(a_, F(1)), r.newA1 ? 2 : 1);
        EXPECT_EQ(Repetitions(a_, F(2)), r.newA2 ? 2 : 1);
        EXPECT_EQ(Repetitions(b_, F(1)), r.newB1 ? 2 : 1);
    }
}

TEST_F(FieldDefCache, A257thFieldEvictsTheLeastRecentlyUsed) {
    for (uint32_t id = 1; id <= 258; ++id) StoreBehindTheCache(a_, F(id), 1);
    for (uint32_t id = 1; id <= 257; ++id) ASSERT_EQ(Repetitions(a_, F(id)), 1) << id;
    for (uint32_t id : {1, 2, 257}) StoreBehindTheCache(a_, F(id), 2);
    EXPECT_EQ(Repetitions(a_, F(257)), 1) << "the newest is cached";
    EXPECT_EQ(Repetitions(a_, F(1)), 2) << "the first was dropped and is read again";
    EXPECT_EQ(Repetitions(a_, F(2)), 2) << "reading the first again dropped the second";
}

TEST_F(FieldDefCache, AReadKeepsAnEntryFromEviction) {
    for (uint32_t id = 1; id <= 257; ++id) StoreBehindTheCache(a_, F(id), 1);
    for (uint32_t id = 1; id <= 256; ++id) ASSERT_EQ(Repetitions(a_, F(id)), 1);
    ASSERT_EQ(Repetitions(a_, F(1)), 1);  // now the most recently used
    ASSERT_EQ(Repetitions(a_, F(257)), 1);
    for (uint32_t id : {1, 2}) StoreBehindTheCache(a_, F(id), 2);
    EXPECT_EQ(Repetitions(a_, F(1)), 1);
    EXPECT_EQ(Repetitions(a_, F(2)), 2);
}

// Keys are told apart whole, not by their last four bytes alone.
TEST_F(FieldDefCache, KeysSharingTheirLastFourBytesKeepTheirOwnSummaries) {
    const KeyPath x{Octets{0xE0, 0x01, 0x02, 0x03}};
    const KeyPath y{Octets{0xC0, 0xE0, 0x01, 0x02, 0x03}};
    FieldDefSummary s = Summary(4);
    FD_PutFieldDefinition(a_, x.data(), &s);
    s.repetitions = 5;
    FD_PutFieldDefinition(a_, y.data(), &s);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Repetitions(a_, x), 4);
        EXPECT_EQ(Repetitions(a_, y), 5);
    }
}

TEST_F(FieldDefCache, WithoutTheCacheEveryReadGoesToTheFile) {
    FD_DisposeDefinitions();
    FieldDefSummary s = Summary(3);
    FD_PutFieldDefinition(a_, F(1).data(), &s);
    EXPECT_EQ(Repetitions(a_, F(1)), 3);
    StoreBehindTheCache(a_, F(1), 4);
    EXPECT_EQ(Repetitions(a_, F(1)), 4);
    FD_FlushDefinitions(kAllFiles, nullptr);  // harmless
}

}  // namespace
