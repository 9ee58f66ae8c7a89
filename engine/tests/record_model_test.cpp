// The randomized model test: puts, gets and deletes of nested keys with
// values of every length class, each checked against an ordered map; whole
// walks every few thousand steps; then the file is closed, reopened, walked
// forwards and backwards and verified.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/pack.h"
#include "record_test_support.h"

namespace {

using Path = std::vector<std::string>;

constexpr int kSteps = 100000;
constexpr int kWalkEvery = 10000;
constexpr int kCheckFileEvery = 5000;

// What the file should hold: every key path, a sub-level or a value.
struct Node {
    bool level = false;
    std::string value;
};
using Model = std::map<Path, Node>;

bool Below(const Path& p, const Path& root) {
    return p.size() > root.size() && std::equal(root.begin(), root.end(), p.begin());
}

void ModelPut(Model& m, const Path& p, const std::string& value) {
    for (auto it = m.lower_bound(p); it != m.end() && (it->first == p || Below(it->first, p));)
        it = m.erase(it);
    for (size_t n = 1; n < p.size(); ++n) m[Path(p.begin(), p.begin() + long(n))] = Node{true, ""};
    m[p] = Node{false, value};
}

bool ModelDelete(Model& m, const Path& p) {
    const bool found = m.count(p) > 0;
    for (auto it = m.lower_bound(p); it != m.end() && (it->first == p || Below(it->first, p));)
        it = m.erase(it);
    return found;
}

class RecordModel : public enginetest::RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        ASSERT_EQ(InitCachePart2(), 1);  // the full cache instead of 14 buffers
    }

    // The level's entries walked with LocalNext (or LocalPrev from its end),
    // sub-levels entered through level handles, against the model.
    void Walk(uint16_t h, const Path& at, const Model& m, bool forward, std::string* diff) {
        std::vector<std::pair<std::string, Node>> expected;
        for (auto it = m.upper_bound(at); it != m.end() && Below(it->first, at); ++it)
            if (it->first.size() == at.size() + 1)
                expected.push_back({it->first.back(), it->second});
        if (!forward) std::reverse(expected.begin(), expected.end());
        if (!forward) {
            // From the level's end: a get past every key leaves the hint at the close.
            LocalGet(h, KeyPath{0xFF}.data(), nullptr, nullptr);
        }
        ReturnedKey key;
        std::vector<uint8_t> value(tree::kMaxValueBytes);
        size_t i = 0;
        for (;;) {
            uint16_t len = 0;
            const uint8_t ok = forward ? LocalNext(h, key.data(), value.data(), &len)
                                       : LocalPrev(h, key.data(), value.data(), &len);
            if (!ok) break;
            const std::string k(key.text());
            if (at.empty() && k.empty()) continue;  // the version record
            if (i >= expected.size() || expected[i].first != k) {
                *diff += "unexpected key " + k + " in level of depth " + std::to_string(at.size()) +
                         "\n";
                return;
            }
            const Node& n = expected[i++].second;
            if (n.level != (len == 0 && value[0] == 2) ||
                (!n.level && std::string(value.begin(), value.begin() + len) != n.value))
                *diff += "wrong value under " + k + "\n";
            if (n.level) {
                const uint16_t sub = NewHandle();
                const auto kp = KeyPath({k});
                if (!LocalGetPtr(h, kp.data(), sub)) *diff += "no sub-level " + k + "\n";
                Path inner = at;
                inner.push_back(k);
                Walk(sub, inner, m, forward, diff);
                LocalFreeId(sub);
            }
        }
        if (i != expected.size())
            *diff += "walk ended early at depth " + std::to_string(at.size()) + "\n";
    }

    // Puts the value under p (its last key may be empty) through LocalUnpack
    // on the top level, p's levels given as the levels open.
    int16_t UnpackValue(const Path& p, const std::string& v) {
        std::vector<uint8_t> state{0};
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            state.push_back(uint8_t(p[i].size()));
            state.insert(state.end(), p[i].begin(), p[i].end());
        }
        state[0] = uint8_t(state.size() - 1);
        state.resize(256);
        std::vector<uint8_t> entry;
        if (v.size() > 255) entry.push_back(0xFF);  // a two-byte length follows the key
        entry.push_back(uint8_t(p.back().size()));
        entry.insert(entry.end(), p.back().begin(), p.back().end());
        if (v.size() > 255) entry.push_back(uint8_t(v.size() >> 8));
        entry.push_back(uint8_t(v.size()));
        entry.insert(entry.end(), v.begin(), v.end());
        LocalUnpack(entry.data(), 0, int16_t(entry.size()), state.data(), h_);
        return LocalLastError(h_);
    }

    // After a reopen the opening handle stands before the top level's first entry.
    void WalkAll(const Model& m, bool forward) {
        Reopen();
        const uint16_t top = NewHandle();
        LocalCopyPtr(h_, top);
        std::string diff;
        Walk(top, {}, m, forward, &diff);
        LocalFreeId(top);
        ASSERT_EQ(diff, "");
    }
};

TEST_F(RecordModel, RandomEditsMatchAnOrderedMap) {
    std::mt19937 rng(20260101);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    // Keys from a small alphabet so that puts replace and deletes hit; the
    // byte 00 makes sub-levels named 00, and FE tests unsigned order.
    static const char kKeyBytes[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 1, 0, char(0xFE)};
    auto key = [&]() {
        std::string k(size_t(1 + pick(pick(4) == 0 ? 12 : 3)), 'a');
        for (char& c : k) c = kKeyBytes[pick(10)];
        return k;
    };
    auto value = [&](const Path& p) {
        size_t context = 0;
        for (size_t i = 0; i + 1 < p.size(); ++i) context += 1 + p[i].size();
        const size_t longest = tree::kMaxValueBytes - context - 5 - p.back().size();
        size_t len = 0;
        switch (pick(4)) {
            case 0:
                len = 0;
                break;
            case 1:
                len = size_t(1 + pick(63));
                break;
            case 2:
                len = size_t(64 + pick(192));
                break;
            default:
                len = 256 + size_t(pick(int(longest - 255)));
                break;
        }
        std::string v(len, 'x');
        for (char& c : v) c = char(rng());
        return v;
    };

    Model model;
    const uint16_t level = NewHandle();  // a level handle on a top-level key, now and then
    Path levelPath;
    for (int step = 1; step <= kSteps; ++step) {
        Path p(size_t(1 + pick(3)));
        for (std::string& k : p) k = key();
        // Through the level handle when it still names a sub-level.
        const bool viaLevel = !levelPath.empty() && p[0] == levelPath[0] && p.size() > 1 &&
                              model.count(levelPath) && model[levelPath].level;
        const uint16_t h = viaLevel ? level : h_;
        const auto k = KeyPath(std::span(p).subspan(viaLevel ? 1 : 0));
        const int op = pick(10);
        if (op < 5 && p.size() > 1 && pick(8) == 0) {
            // An empty last key, which only unpacking (and conversion and
            // rebuild) can write.
            p.back().clear();
            const std::string v = value(p);
            ASSERT_EQ(UnpackValue(p, v), 0) << "step " << step;
            ModelPut(model, p, v);
        } else if (op < 5) {
            const std::string v = value(p);
            const uint16_t len = uint16_t(v.size());
            ASSERT_EQ(LocalPut(h, k.data(), reinterpret_cast<const uint8_t*>(v.data()), &len), 0)
                << "step " << step;
            ModelPut(model, p, v);
        } else if (op < 8) {
            std::vector<uint8_t> out(tree::kMaxValueBytes);
            uint16_t len = 0;
            const bool found = LocalGet(h, k.data(), out.data(), &len);
            const auto it = model.find(p);
            ASSERT_EQ(found, it != model.end()) << "step " << step;
            if (found && it->second.level) {
                ASSERT_EQ(out[0], 2) << "step " << step;
            } else if (found) {
                ASSERT_EQ(std::string(out.begin(), out.begin() + len), it->second.value)
                    << "step " << step;
            }
        } else {
            ASSERT_EQ(LocalDelete(h, k.data()) != 0, ModelDelete(model, p)) << "step " << step;
        }
        if (pick(500) == 0) {
            levelPath = {key()};
            if (!LocalGetPtr(h_, KeyPath(levelPath).data(), level)) levelPath.clear();
        }
        if (step % kWalkEvery == 0) {
            ASSERT_NO_FATAL_FAILURE(WalkAll(model, true)) << "step " << step;
            levelPath.clear();  // the reopen unbound the level handle
        }
        if (step % kCheckFileEvery == 0) {
            ASSERT_NO_FATAL_FAILURE(ExpectSound()) << "step " << step;
        }
    }
    LocalFreeId(level);

    ASSERT_NO_FATAL_FAILURE(WalkAll(model, true));
    ASSERT_NO_FATAL_FAILURE(WalkAll(model, false));
    EXPECT_EQ(LocalVerify(h_), kVerifySound);
    ExpectSound();
}

}  // namespace
