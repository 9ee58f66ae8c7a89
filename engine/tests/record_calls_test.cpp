// The record calls over handles: get, put, delete, next, prev and the
// level handles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "record_test_support.h"

namespace {

using enginetest::Fill;

class RecordCalls : public enginetest::RecordTest {
  protected:
    // LocalNext / LocalPrev as (key, value) text, or "" at the level's end.
    std::string Step(uint16_t h, bool forward) {
        uint8_t key[70];
        std::vector<uint8_t> value(tree::kMaxValueBytes);
        uint16_t len = 0;
        const uint8_t ok =
            forward ? LocalNext(h, key, value.data(), &len) : LocalPrev(h, key, value.data(), &len);
        if (!ok) return "";
        // An empty value shows the entry's state.
        return KeyText(key) + "=" +
               (len ? std::string(value.begin(), value.begin() + len)
                    : std::string(1, char(value[0])));
    }
    std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }
};

TEST_F(RecordCalls, NextAfterAMissingKeyGivesTheNextGreaterOne) {
    for (const char* k : {"b", "d", "f"}) ASSERT_EQ(Put({k}, Text(k)), 0);
    EXPECT_FALSE(Get({"c"}, nullptr));
    EXPECT_EQ(Step(h_, true), "d=d");
    EXPECT_EQ(Step(h_, true), "f=f");
    EXPECT_EQ(Step(h_, true), "");
    EXPECT_EQ(Step(h_, false), "d=d");
    EXPECT_EQ(Step(h_, false), "b=b");
    // Before b comes the version record (the empty key), then the start.
    uint8_t key[70];
    ASSERT_TRUE(LocalPrev(h_, key, nullptr, nullptr));
    EXPECT_EQ(key[1], 0);
    EXPECT_EQ(Step(h_, false), "");
}

TEST_F(RecordCalls, LevelHandleWalksItsSubLevelOnly) {
    ASSERT_EQ(Put({"a"}, Text("1")), 0);
    ASSERT_EQ(Put({"s", "x"}, Text("2")), 0);
    ASSERT_EQ(Put({"s", "y", "deep"}, Text("3")), 0);
    ASSERT_EQ(Put({"t"}, Text("4")), 0);
    const uint16_t level = NewHandle();
    ASSERT_TRUE(LocalGetPtr(h_, KeyPath({"s"}).data(), level));
    EXPECT_EQ(Step(level, true), "x=2");
    // A sub-level comes back by its name with state 2, and is not entered.
    EXPECT_EQ(Step(level, true), std::string("y=") + char(2));
    EXPECT_EQ(Step(level, true), "");
    EXPECT_EQ(Step(level, false), "x=2");
    EXPECT_EQ(Step(level, false), "");
    // Keys are relative to the level.
    std::vector<uint8_t> v;
    ASSERT_TRUE(Get({"y", "deep"}, &v, level));
    EXPECT_EQ(v, Text("3"));
    EXPECT_FALSE(Get({"a"}, nullptr, level));
    LocalFreeId(level);
}

// A level just put is bound again without a search while its block stands;
// once an insert before it moves it, the binding must find it anew (here the
// entry left at its old place is another level, which a stale place would bind).
TEST_F(RecordCalls, ALevelJustPutIsBoundWhereItStandsNow) {
    const uint8_t emptyLevel[] = {3, 1, 'm', 0};  // m, then the empty key
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved);
        ASSERT_EQ(LocalPut(h_, emptyLevel, nullptr, nullptr), 0);
        if (moved) {
            ASSERT_EQ(Put({"a", "k"}, Text("other")), 0);
        }
        const uint16_t level = NewHandle();
        ASSERT_TRUE(LocalGetPtr(h_, KeyPath({"m"}).data(), level));
        ASSERT_EQ(Put({"y"}, Text("2"), level), 0);
        std::vector<uint8_t> v;
        EXPECT_TRUE(Get({"m", "y"}, &v));
        EXPECT_FALSE(Get({"a", "y"}, nullptr));
        EXPECT_FALSE(Get({"y"}, nullptr));
        ASSERT_TRUE(Delete({"m"}));
        LocalFreeId(level);
    }
    ExpectSound();
}

TEST_F(RecordCalls, ValueOutputsWithAndWithoutLength) {
    ASSERT_EQ(Put({"long"}, Fill(300, 'L')), 0);
    ASSERT_EQ(Put({"empty"}, {}), 0);
    std::vector<uint8_t> v;
    ASSERT_TRUE(Get({"long"}, &v));
    EXPECT_EQ(v.size(), 300u);
    uint8_t text[256];
    EXPECT_FALSE(LocalGet(h_, KeyPath({"long"}).data(), text, nullptr));
    ASSERT_TRUE(LocalGet(h_, KeyPath({"empty"}).data(), text, nullptr));
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(text[1], 1);  // the entry's state: a key without value
    const uint8_t pascal[] = {3, 'a', 'b', 'c'};
    ASSERT_EQ(LocalPut(h_, KeyPath({"p"}).data(), pascal, nullptr), 0);
    ASSERT_TRUE(LocalGet(h_, KeyPath({"p"}).data(), text, nullptr));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 4), "\3abc");
}

TEST_F(RecordCalls, SameLengthIsOverwrittenInPlaceOtherLengthsMove) {
    ASSERT_EQ(Put({"a"}, Text("1111")), 0);
    ASSERT_EQ(Put({"b"}, Text("2222")), 0);
    const uint32_t changes = file_.treeChanges;
    ASSERT_EQ(Put({"a"}, Text("9999")), 0);
    EXPECT_EQ(file_.treeChanges, changes);  // no entry moved
    ASSERT_EQ(Put({"a"}, Text("55")), 0);
    EXPECT_GT(file_.treeChanges, changes);
    std::vector<uint8_t> v;
    ASSERT_TRUE(Get({"a"}, &v));
    EXPECT_EQ(v, Text("55"));
    ASSERT_TRUE(Get({"b"}, &v));
    EXPECT_EQ(v, Text("2222"));
    ExpectSound();
}

TEST_F(RecordCalls, PathsCreateAndReplaceLevels) {
    // 02/08 where 02 does not exist: the sub-level 02 and the key 08 in it.
    ASSERT_EQ(Put({"\2", "\x08"}, Text("Pro 3.0")), 0);
    std::vector<uint8_t> v;
    ASSERT_TRUE(Get({"\2"}, &v));
    EXPECT_EQ(v, std::vector<uint8_t>{2});
    uint8_t version[256];
    LocalGetVersion(h_, version);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(version + 1), version[0]), "Pro 3.0");
    // A value under a key that had a sub-level replaces the sub-level, and
    // a path through a plain key makes it a sub-level.
    ASSERT_EQ(Put({"\2"}, Text("v")), 0);
    EXPECT_FALSE(Get({"\2", "\x08"}, nullptr));
    ASSERT_EQ(Put({"\2", "\x09"}, Text("w")), 0);
    ASSERT_TRUE(Get({"\2", "\x09"}, &v));
    ASSERT_TRUE(Get({"\2"}, &v));
    EXPECT_EQ(v, std::vector<uint8_t>{2});
    ExpectSound();
}

TEST_F(RecordCalls, DeleteTakesWholeSubLevels) {
    ASSERT_EQ(Put({"s", "a", "b"}, Text("1")), 0);
    ASSERT_EQ(Put({"s", "c"}, Text("2")), 0);
    ASSERT_EQ(Put({"t"}, Text("3")), 0);
    EXPECT_TRUE(Delete({"s"}));
    EXPECT_FALSE(Get({"s", "c"}, nullptr));
    EXPECT_FALSE(Get({"s"}, nullptr));
    EXPECT_FALSE(Delete({"s"}));
    EXPECT_FALSE(Delete({"nothing"}));
    EXPECT_EQ(LocalLastError(h_), 0);
    // The hint stands where the key was: next is the key after it.
    EXPECT_EQ(Step(h_, true), "t=3");
    ExpectSound();
}

TEST_F(RecordCalls, DeletesInKeyOrderMeetChangesOfTheirLeaves) {
    // Keys deleted in ascending order are found from where the delete before
    // left off, unless the leaf changed since: here it changes between them
    // by deletes, puts and replaces in the same level, and deletes go to
    // another level in between.
    std::map<std::string, std::string> model;
    const auto key = [](int i, const char* tail = "") {
        char k[16];
        std::snprintf(k, sizeof k, "k%04d%s", i, tail);
        return std::string(k);
    };
    const auto put = [&](const char* level, const std::string& k, size_t n) {
        const std::string v(n, char('a' + n % 26));
        ASSERT_EQ(Put({level, k.c_str()}, Text(v)), 0);
        model[std::string(level) + "/" + k] = v;
    };
    const auto del = [&](const char* level, const std::string& k) {
        const std::string at = std::string(level) + "/" + k;
        EXPECT_EQ(Delete({level, k.c_str()}), model.erase(at) == 1) << at;
    };
    for (int i = 0; i < 600; ++i) {
        put("L", key(i), 3 + size_t(i) % 17);
        put("M", key(i), 5);
    }
    for (int i = 0; i < 600; i += 2) {
        del("L", key(i));
        switch (i / 2 % 6) {
            case 0:  // one ahead, in the same leaf
                del("L", key(i + 3));
                break;
            case 1:  // one behind the place
                put("L", key(i, "x"), 9);
                break;
            case 2:  // the one at the place replaced by another length
                put("L", key(i + 1), 1 + size_t(i) % 40);
                break;
            case 3:  // one between the place and the next
                put("L", key(i + 2, "a"), 4);
                break;
            case 4:  // another level
                del("M", key(i));
                break;
            default:  // one behind replaced by another length, then the one at the place
                put("L", key(i - 1), 2 + size_t(i) % 29);
                del("L", key(i + 1));
                break;
        }
        if (i % 50 == 0) {  // read, then deleted
            std::vector<uint8_t> v;
            EXPECT_TRUE(Get({"M", key(i + 1).c_str()}, &v));
            del("M", key(i + 1));
        }
    }
    for (const char* level : {"L", "M"}) {
        const uint16_t h = NewHandle();
        ASSERT_TRUE(LocalGetPtr(h_, KeyPath({level}).data(), h));
        std::vector<std::string> walked, expected;
        for (std::string e = Step(h, true); !e.empty(); e = Step(h, true)) walked.push_back(e);
        for (const auto& [k, v] : model)
            if (k.compare(0, 2, std::string(level) + "/") == 0)
                expected.push_back(k.substr(2) + "=" + v);
        EXPECT_EQ(walked, expected) << level;
        LocalFreeId(h);
    }
    ExpectSound();
}

TEST_F(RecordCalls, ReadsInKeyOrderMeetChangesOfTheLeafTheyWereIn) {
    // A reader handle reads the records of a level in key order while
    // another handle changes the leaf the reader's last read was in, so the
    // reader's place no longer holds: each read must answer as a search
    // from the root would, whether the key lies in that leaf, the next one,
    // before it (a record read again) or nowhere (the next read walks on
    // from where that search stopped).
    std::map<std::string, std::string> model;
    const auto key = [](int i, const char* tail = "") {
        char k[16];
        std::snprintf(k, sizeof k, "r%04d%s", i, tail);
        return std::string(k);
    };
    const auto put = [&](const std::string& rec, const char* field, size_t n) {
        const std::string v(n, char('a' + n % 26));
        ASSERT_EQ(Put({"R", rec.c_str(), field}, Text(v)), 0);
        model[rec + "/" + field] = v;
    };
    for (int i = 0; i < 400; ++i)
        for (const char* f : {"f1", "f2", "f3"}) put(key(i), f, 6 + size_t(i) % 13);
    const uint16_t reader = NewHandle();
    LocalCopyPtr(h_, reader);
    const auto read = [&](const std::string& rec, const char* field) {
        const std::string at = rec + "/" + field;
        std::vector<uint8_t> v;
        const bool got = Get({"R", rec.c_str(), field}, &v, reader);
        const auto it = model.find(at);
        ASSERT_EQ(got, it != model.end()) << at;
        if (got) {
            EXPECT_EQ(std::string(v.begin(), v.end()), it->second) << at;
        }
    };
    for (int i = 0; i + 1 < 400; ++i) {
        read(key(i), "f2");
        switch (i % 5) {
            case 0:  // the record just read grows
                put(key(i), "f2", 30 + size_t(i) % 50);
                break;
            case 1:  // a record goes in after it
                put(key(i, "x"), "f1", 12);
                break;
            case 2:  // the next record goes
                ASSERT_TRUE(Delete({"R", key(i + 1).c_str()}));
                for (const char* f : {"f1", "f2", "f3"}) model.erase(key(i + 1) + "/" + f);
                break;
            case 3:  // another level
                ASSERT_EQ(Put({"T", key(i).c_str()}, Text("t")), 0);
                break;
            default:  // the record just read shrinks
                put(key(i), "f2", 1);
                break;
        }
        read(key(i + 1), "f2");
        read(key(i), "f0");  // missing, in the record read before
        if (model.count(key(i) + "/f1")) {
            uint8_t next[70];
            uint16_t len = 0;
            std::vector<uint8_t> value(tree::kMaxValueBytes);
            ASSERT_TRUE(LocalNext(reader, next, value.data(), &len)) << i;
            EXPECT_EQ(KeyText(next), "f1") << i;
        }
        if (i >= 20) read(key(i - 20), "f3");  // a record some leaves back
    }
    LocalFreeId(reader);
    ExpectSound();
}

TEST_F(RecordCalls, PutPtrEmptiesAndSetPtrFollowsTheLastEntry) {
    ASSERT_EQ(Put({"s", "a"}, Text("1")), 0);
    const uint16_t b = NewHandle(), c = NewHandle();
    ASSERT_EQ(LocalPutPtr(h_, KeyPath({"s"}).data(), b), 0);
    EXPECT_EQ(Step(b, true), "");
    ASSERT_EQ(Put({"n"}, Text("new"), b), 0);
    std::vector<uint8_t> v;
    ASSERT_TRUE(Get({"s", "n"}, &v));
    EXPECT_FALSE(Get({"s", "a"}, nullptr));
    // SetPtr after a get of the sub-level: c names it too.
    ASSERT_TRUE(Get({"s"}, nullptr));
    ASSERT_EQ(LocalSetPtr(h_, c), 0);
    EXPECT_TRUE(LocalEqPtr(b, c));
    EXPECT_EQ(Step(c, true), "n=new");
    EXPECT_FALSE(LocalEqPtr(b, h_));
    LocalCopyPtr(b, c);
    EXPECT_TRUE(LocalEqPtr(b, c));
    LocalFreeId(b);
    LocalFreeId(c);
}

TEST_F(RecordCalls, CopyOfAHandleIsEqualAndWalksOnFromItsHint) {
    for (const char* k : {"a", "b", "c"}) ASSERT_EQ(Put({k}, Text(k)), 0);
    ASSERT_TRUE(Get({"a"}, nullptr));
    const uint16_t copy = NewHandle();
    LocalCopyPtr(h_, copy);
    EXPECT_TRUE(LocalEqPtr(h_, copy));
    EXPECT_EQ(Step(copy, true), "b=b");
    EXPECT_EQ(Step(h_, true), "b=b");
    LocalFreeId(copy);
}

TEST_F(RecordCalls, TheLastHandleIsHandedOutThenTheTableIsFull) {
    std::vector<uint16_t> taken;
    uint16_t h = 0;
    while (LocalGetNewId(&h) == 0) taken.push_back(h);
    EXPECT_EQ(taken.size() + 1, 320u);  // the fixture holds one
    EXPECT_EQ(taken.back(), 320);
    EXPECT_EQ(h, 0);
    ASSERT_EQ(enginetest::Log().errors, std::vector<int16_t>{10023});
    // Handle 0 is refused by every call instead of standing for an entry.
    EXPECT_EQ(LocalPut(0, KeyPath({"k"}).data(), nullptr, nullptr), kRecordBadArgument);
    EXPECT_FALSE(LocalGet(0, KeyPath({"k"}).data(), nullptr, nullptr));
    EXPECT_FALSE(LocalGetPtr(h_, KeyPath({"k"}).data(), 0));
    for (uint16_t t : taken) LocalFreeId(t);
}

TEST_F(RecordCalls, MalformedPathsAndOversizedEntriesAreRefused) {
    const uint8_t overrun[] = {3, 5, 'a', 'b'};  // a segment past the path's end
    EXPECT_EQ(LocalPut(h_, overrun, nullptr, nullptr), kRecordBadArgument);
    const uint8_t empty[] = {0};
    EXPECT_EQ(LocalPut(h_, empty, nullptr, nullptr), kRecordBadArgument);
    EXPECT_EQ(Put({std::string(64, 'k')}, Text("v")), kRecordBadArgument);
    // The longest value that fits a block beside its entry header.
    const size_t longest = tree::kMaxValueBytes - 5;  // 0xFF, kind, key "k", 2-byte length
    EXPECT_EQ(Put({"k"}, Fill(longest + 1, 'x')), kRecordBadArgument);
    ASSERT_EQ(Put({"k"}, Fill(longest, 'x')), 0);
    std::vector<uint8_t> v;
    ASSERT_TRUE(Get({"k"}, &v));
    EXPECT_EQ(v.size(), longest);
    ExpectSound();
}

// Handles on sub-levels reach paths longer than one key path can name. Past
// the depth at which two index entries naming a block would not share one
// index block, puts are refused before anything is written, and the file
// stays sound and writable however many keys the deepest allowed level gets.
TEST_F(RecordCalls, PathsTooDeepForTheIndexAreRefusedAndTheFileStaysWritable) {
    std::vector<uint16_t> handles;
    uint16_t level = h_;
    int refusedAt = -1;
    for (int depth = 0; depth < 16 && refusedAt < 0; ++depth) {
        const uint16_t next = NewHandle();
        handles.push_back(next);
        const KeyPath key{std::string(62, char('A' + depth))};
        const int16_t r = LocalPutPtr(level, key.data(), next);
        if (r != 0) {
            ASSERT_EQ(r, kRecordBadArgument) << depth;
            refusedAt = depth;
            break;
        }
        level = next;
        for (int i = 0; i < 60; ++i) {
            std::string k(62, char('a' + i % 26));
            k[0] = char('0' + i / 26);
            const int16_t put = Put(KeyPath{k}, Fill(8, 'v'), level);
            ASSERT_TRUE(put == 0 || put == kRecordBadArgument) << depth << " " << i << " " << put;
        }
    }
    EXPECT_GT(refusedAt, 3);
    ExpectSound();
    EXPECT_EQ(Put({"after"}, Text("still writable")), 0);
    for (uint16_t h : handles) LocalFreeId(h);
}

}  // namespace
