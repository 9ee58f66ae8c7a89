// Helpers of the tree and record tests: a database file made in the test's
// C: root, its record calls over key paths, and looks at its blocks.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "cache/cache.h"
#include "engine/key_path.h"
#include "engine_fixture.h"
#include "tree/tree.h"
#include "tree_dump.h"

namespace tree = engine::tree;

namespace enginetest {

inline std::vector<uint8_t> Fill(size_t n, uint8_t byte) {
    return std::vector<uint8_t>(n, byte);
}

class RecordTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        spec_ = Spec("C:\\", "TEST.DB");
        h_ = NewHandle();
        ASSERT_EQ(LocalCreate(h_, &spec_, &file_), 0);
    }
    void TearDown() override {
        if (h_) LocalFreeId(h_);
        EngineTest::TearDown();
    }

    int16_t Put(const KeyPath& key, const std::vector<uint8_t>& value, uint16_t h = 0) {
        const uint16_t len = static_cast<uint16_t>(value.size());
        return LocalPut(h ? h : h_, key.data(), value.data(), &len);
    }
    // The value bytes (for an empty value the entry's state: 1 a key
    // without value, 2 a sub-level); false when the key is missing.
    bool Get(const KeyPath& key, std::vector<uint8_t>* value, uint16_t h = 0) {
        std::vector<uint8_t> buf(tree::kMaxValueBytes);
        uint16_t len = 0;
        if (!LocalGet(h ? h : h_, key.data(), buf.data(), &len)) return false;
        buf.resize(len ? len : 1);
        if (value) *value = buf;
        return true;
    }
    bool Delete(const KeyPath& key, uint16_t h = 0) {
        return LocalDelete(h ? h : h_, key.data()) != 0;
    }
    // The key LocalNext / LocalPrev gave (in kReturnedKeyRoom bytes), as a string.
    static std::string KeyText(const uint8_t* key) {
        const auto k = OneSegmentKey({key, kReturnedKeyRoom});
        return k ? std::string(k->begin(), k->end()) : "<no key>";
    }

    void Reopen(uint8_t mode = 0) {
        LocalClose(h_);
        ASSERT_EQ(LocalOpen(h_, &spec_, &file_, mode), 0);
    }

    // Blocks of a level in chain order.
    std::vector<uint32_t> Chain(int level) {
        std::vector<uint32_t> out;
        for (uint32_t b = tree::FirstBlockOfLevel(&file_, level); b && out.size() < 100000;
             b = b == 1 ? 0 : engine::GetBlock(&file_, b)->next)
            out.push_back(b);
        return out;
    }
    engine::BlockDesc* Block(uint32_t n) { return engine::GetBlock(&file_, n); }
    // Which leaf holds the key.
    uint32_t LeafOf(std::initializer_list<std::string> key) {
        tree::Path p;
        for (const std::string& k : key)
            tree::AddSegment(&p, reinterpret_cast<const uint8_t*>(k.data()), int(k.size()));
        const tree::Found r = tree::Search(&file_, 0, p);
        return r.found ? r.blk : 0;
    }

    // The file as it is on disk once its blocks are written.
    qxdump::Image Image() {
        LocalFlushFile(h_);
        return qxdump::Image(EngineTest::Bytes("TEST.DB"));
    }
    // The structural check of the dump tool finds nothing.
    void ExpectSound() {
        std::string faults;
        for (const std::string& p : qxdump::CheckTree(Image())) faults += p + "\n";
        EXPECT_EQ(faults, "");
    }

    FileSpec spec_{};
    FileRecord file_{};
    uint16_t h_ = 0;
};

}  // namespace enginetest
