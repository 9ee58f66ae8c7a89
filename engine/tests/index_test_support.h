// Shared helpers of the index and find tests: a scan context loaded with a
// character table and the English format, index words written readably.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/character_tables.h"
#include "engine/field_defs.h"
#include "engine/find.h"
#include "engine/index_scan.h"
#include "engine/indexes.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "engine_fixture.h"
#include "intl_test_support.h"

namespace indextest {

// A context holding a value to scan, loaded with the table of `language`
// and the English format ("," thousands separator), for a field of `type`.
struct ScanFixture {
    explicit ScanFixture(uint8_t type = kFieldText, uint8_t language = 0) {
        std::memset(&ctx, 0, sizeof ctx);
        ctx.value = buffer.data();
        ctx.format = intltest::English();
        ctx.summary.fieldClass = kFieldData;
        ctx.summary.type = type;
        ctx.summary.indexFlags = kFieldIndexed;
        ctx.summary.indexLanguage = language;
        ctx.language = language;
        EXPECT_TRUE(LoadCharacterTable(language, ctx.table));
    }
    void Set(std::string_view text) {
        std::memcpy(buffer.data() + 1, text.data(), text.size());
        buffer[0] = static_cast<uint8_t>(text.size() < 255 ? text.size() : 255);
        ctx.length = static_cast<uint32_t>(text.size());
    }

    std::vector<uint8_t> buffer = std::vector<uint8_t>(70000);
    IndexScanContext ctx;
};

// An index word as text, its special bytes spelled out: 0x01 as "~", 0x02
// as "|", other bytes below 0x20 or above 0x7E as "<hh>".
inline std::string Show(const uint8_t* word) {
    std::string s;
    for (int i = 1; i <= word[0]; ++i) {
        const uint8_t b = word[i];
        if (b == 0x01) {
            s += '~';
        } else if (b == 0x02) {
            s += '|';
        } else if (b < 0x20 || b > 0x7E) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02x>", b);
            s += hex;
        } else {
            s += static_cast<char>(b);
        }
    }
    return s;
}

}  // namespace indextest

// ---- A database file with fields, records and their index ---------------------

namespace indextest {

inline std::vector<uint8_t> B(std::string_view s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A name of one to four words drawn from `words`, as the bulk tests' records
// hold them.
template <size_t N>
std::string RandomName(std::mt19937& random, const char* const (&words)[N]) {
    std::string name;
    for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n; ++i)
        name += (i ? " " : "") + std::string(words[random() % N]);
    return name;
}

// Every entry below the handle's level, depth first in key order, one line
// each: the keys from the level down (hex) and "=value" (hex), or "/" for a
// sub-level. What two files hold compares line by line, whatever their blocks.
inline void WalkLevel(uint16_t level, const std::string& above, std::vector<std::string>* out) {
    const auto hex = [](const uint8_t* p, size_t n) {
        std::string s;
        char b[4];
        for (size_t i = 0; i < n; ++i) s += (std::snprintf(b, sizeof b, "%02x", p[i]), b);
        return s;
    };
    uint16_t h = 0, inner = 0;
    LocalGetNewId(&h);
    LocalGetNewId(&inner);
    LocalCopyPtr(level, h);
    ReturnedKey key;
    uint8_t value[1024];
    uint16_t n = 0;
    // The lowest key first: LocalNext goes on from there.
    const KeyPath lowest{0};
    bool more = LocalGet(h, lowest.data(), value, &n);
    if (more) std::memcpy(key.data(), lowest.data(), lowest.bytes().size());
    if (!more) more = LocalNext(h, key.data(), value, &n);
    while (more) {
        const std::string path = above + hex(key.key()->data(), key.key()->size()) + ".";
        if (n == 0 && value[0] == 2) {
            out->push_back(path + "/");
            EXPECT_EQ(LocalSetPtr(h, inner), 0);
            WalkLevel(inner, path, out);
        } else {
            out->push_back(path + "=" + (n ? hex(value, n) : std::string(1, char('0' + value[0]))));
        }
        more = LocalNext(h, key.data(), value, &n);
    }
    LocalFreeId(inner);
    LocalFreeId(h);
}
inline std::vector<std::string> Walk(uint16_t level) {
    std::vector<std::string> out;
    WalkLevel(level, "", &out);
    return out;
}

// A file C:\INDEX.DB with the English format record, the definition cache
// running, and a scan context for the calls under test.
class IndexFile : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(FD_InitDefinitions());
        spec_ = enginetest::Spec("C:\\", "INDEX.DB");
        file_ = NewHandle();
        ASSERT_EQ(LocalCreate(file_, &spec_, &record_), 0);
        scratchSpec_ = enginetest::Spec("C:\\", "RESULTS.DB");
        scratch_ = NewHandle();
        ASSERT_EQ(LocalCreate(scratch_, &scratchSpec_, &scratchRecord_), 0);
        PutFormat(intltest::English());
        std::memset(&ctx_, 0, sizeof ctx_);
        ctx_.value = buffer_.data();
    }
    void TearDown() override {
        LocalFreeId(scratch_);
        LocalFreeId(file_);
        FD_DisposeDefinitions();
        EngineTest::TearDown();
    }

    void PutFormat(const IntlFormatRec& format) {
        uint8_t bytes[kIntlFormatBytes];
        const uint16_t n = static_cast<uint16_t>(WriteIntlFormatRec(&format, bytes));
        ASSERT_EQ(LocalPut(file_, KeyPath({{2}, {13}}).data(), bytes, &n), 0);
    }
    void Define(uint8_t field, uint8_t type, uint8_t flags = kFieldIndexed,
                uint8_t fieldClass = kFieldData, uint8_t language = 0) {
        FieldDefSummary s{};
        s.fieldClass = fieldClass;
        s.type = type;
        s.indexFlags = flags;
        s.indexLanguage = language;
        s.access = 1;
        FD_PutFieldDefinition(file_, KeyPath{field}.data(), &s);
    }
    // Stores a value of record R under the field key (the field id, maybe
    // with a repetition suffix) and lists R among the file's records.
    void SetValue(uint8_t record, const std::vector<uint8_t>& fieldKey, std::string_view value,
                  uint8_t level = 5) {
        const uint16_t n = static_cast<uint16_t>(value.size());
        const auto path = level == 5 ? KeyPath({{5}, {record}, fieldKey})
                                     : KeyPath({{2}, {3}, {record}, fieldKey});
        ASSERT_EQ(LocalPut(file_, path.data(), reinterpret_cast<const uint8_t*>(value.data()), &n),
                  0);
        if (level == 5) {
            ASSERT_EQ(LocalPut(file_, KeyPath({{13}, {record}}).data(), nullptr, nullptr), 0);
        }
    }
    void SetValue(uint8_t record, uint8_t field, std::string_view value) {
        SetValue(record, std::vector<uint8_t>{field}, value);
    }
    // A value kept in pieces of at most `piece` bytes (serials 1, 2, ...;
    // the total under 0xFF; a note under 0).
    void SetLongValue(uint8_t record, uint8_t field, std::string_view value, size_t piece = 300) {
        const uint16_t h = NewHandle();
        ASSERT_EQ(LocalPutPtr(file_, KeyPath({{5}, {record}, {field}}).data(), h), 0);
        const uint16_t noteLength = 4;
        LocalPut(h, KeyPath({{0}}).data(), reinterpret_cast<const uint8_t*>("note"), &noteLength);
        uint8_t serial = 1;
        for (size_t at = 0; at < value.size(); at += piece, ++serial) {
            const uint16_t n = static_cast<uint16_t>(std::min(piece, value.size() - at));
            ASSERT_EQ(LocalPut(h, KeyPath({{serial}}).data(),
                               reinterpret_cast<const uint8_t*>(value.data() + at), &n),
                      0);
        }
        const uint8_t total[] = {0, 0, 0, static_cast<uint8_t>(value.size() >> 8),
                                 static_cast<uint8_t>(value.size())};
        const uint16_t five = 5;
        LocalPut(h, KeyPath({{0xFF}}).data(), total, &five);
        LocalFreeId(h);
        ASSERT_EQ(LocalPut(file_, KeyPath({{13}, {record}}).data(), nullptr, nullptr), 0);
    }

    void Invert(uint8_t record) { LocalInvert(file_, KeyPath{record}.data(), nullptr, &ctx_); }
    void UnInvert(uint8_t record) { LocalUnInvert(file_, KeyPath{record}.data(), &ctx_); }

    // The index of a field as "word:K:R" (K: V, W or - for both), in order.
    std::vector<std::string> Entries(uint8_t field) {
        std::vector<std::string> out;
        const uint16_t index = NewHandle(), word = NewHandle();
        if (LocalGetPtr(file_, KeyPath({{1}, {field}}).data(), index)) {
            uint8_t key[70], value[1024];
            uint16_t n = 0;
            while (LocalNext(index, key, value, &n)) {
                EXPECT_TRUE(n == 0 && value[0] == 2) << "a word is a sub-level";
                EXPECT_EQ(LocalSetPtr(index, word), 0);
                uint8_t r[70], kind[1024];
                uint16_t m = 0;
                int records = 0;
                while (LocalNext(word, r, kind, &m)) {
                    ++records;
                    const char k = m == 0 ? '-' : static_cast<char>(kind[0]);
                    out.push_back(Show(key + 1) + ":" + k + ":" + std::to_string(r[2]));
                }
                EXPECT_GT(records, 0) << "a word without records stays: " << Show(key + 1);
            }
        }
        LocalFreeId(index);
        LocalFreeId(word);
        return out;
    }
    bool HasLevel(const KeyPath& path) {
        const uint16_t h = NewHandle();
        const bool found = LocalGetPtr(file_, path.data(), h);
        LocalFreeId(h);
        return found;
    }

    // The record numbers in a level (one-byte keys).
    static std::set<int> Records(uint16_t level) {
        std::set<int> out;
        const uint16_t h = NewHandle();
        LocalCopyPtr(level, h);
        ReturnedKey key;
        uint8_t value[1024];
        uint16_t n = 0;
        if (LocalGet(h, KeyPath{0}.data(), value, &n)) out.insert(0);
        while (LocalNext(h, key.data(), value, &n)) {
            EXPECT_EQ(key.key()->size(), 1u);
            out.insert(key.key()->front());
        }
        LocalFreeId(h);
        return out;
    }
    // A fresh, empty result level (in a file of its own) on a new handle.
    uint16_t NewResult() {
        const uint16_t h = NewHandle();
        EXPECT_EQ(LocalPutPtr(scratch_, KeyPath({{9}}).data(), h), 0);
        return h;
    }
    // LocalFind's result and the records found.
    std::pair<int, std::set<int>> Find(uint8_t field, std::string_view criterion) {
        const uint16_t result = NewResult();
        const auto text = intltest::P(criterion);
        const int r = LocalFind(file_, text.data(), KeyPath{field}.data(), result, &ctx_);
        auto found = Records(result);
        LocalFreeId(result);
        return {r, found};
    }
    // LocalMatch's result and the records found; `record` in and out.
    std::pair<int, std::set<int>> Match(uint8_t field, std::string_view value, int16_t mode,
                                        uint8_t* record = nullptr) {
        const uint16_t result = NewResult();
        const auto text = intltest::P(value);
        const int r =
            LocalMatch(file_, text.data(), KeyPath{field}.data(), result, record, mode, &ctx_);
        auto found = Records(result);
        LocalFreeId(result);
        return {r, found};
    }

    FileSpec spec_{}, scratchSpec_{};
    FileRecord record_{}, scratchRecord_{};
    uint16_t file_ = 0, scratch_ = 0;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kScanBuffer);
    IndexScanContext ctx_;

    static constexpr size_t kScanBuffer = 1 + 1024;
};

}  // namespace indextest
