// Test-side checks of the index levels of a file of the current format,
// written from the format's rules: every index block, level by level from
// the root, and a descent from the root to the leaf of any path.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tree_files.h"

namespace treefiles {

// Block n of a file of the current format; null when the file is shorter.
inline const uint8_t* BlockAt(const ByteVec& file, uint32_t n) {
    const size_t at = (static_cast<size_t>(n) + 1) * 1024;
    return at + 1024 <= file.size() ? file.data() + at : nullptr;
}

// The levels named by a context prefix; false when it is not a run of
// open-level entries.
inline bool PrefixLevels(const Block& b, Path* levels) {
    levels->clear();
    if (b.first < 1 || b.first - 1u > b.area.size()) return false;
    for (size_t i = 0; i + 1 < b.first;) {
        Parsed e;
        if (!Parse(b.area.data() + i, b.first - 1 - i, &e) || e.kind != Parsed::kOpen) return false;
        levels->push_back(e.key);
        i += e.size;
    }
    return true;
}

// The index path of a block's first own entry: its context, then a key;
// FF FF for a close; for a sub-level its name and the segment for "inside
// it": 00, or the empty key when its first entry is the empty key or the
// block ends after the open; sub-levels named 00 right inside are followed
// down to the first other entry, which ends the path as a first own entry
// does. Entries after the first are read by their kind and key only.
inline bool FirstIndexPath(const Block& b, Path* out) {
    Path levels;
    Parsed e;
    size_t at = b.first - 1u;
    if (!PrefixLevels(b, &levels) || !Parse(b.area.data() + at, b.area.size() - at, &e))
        return false;
    at += e.size;
    // The entry at `at`: an open sub-level named 00, the empty key, or other.
    auto peek = [&](bool* zeroOpen, bool* emptyKey, Parsed* next) {
        *zeroOpen = *emptyKey = false;
        if (at >= b.area.size() || !Parse(b.area.data() + at, b.area.size() - at, next))
            return false;
        *zeroOpen = next->kind == Parsed::kOpen && next->key == ByteVec{0};
        *emptyKey = (next->kind == Parsed::kValue || next->kind == Parsed::kKeyOnly) &&
                    !next->oneByteForm && next->key.empty();
        return true;
    };
    auto inside = [&](Path* p) {
        bool zeroOpen, emptyKey;
        Parsed next;
        const bool any = peek(&zeroOpen, &emptyKey, &next);
        p->push_back(!any || emptyKey ? ByteVec{} : ByteVec{0});
    };
    *out = levels;
    if (e.kind != Parsed::kOpen) {
        *out = IndexPath(levels, e);
        return true;
    }
    out->push_back(e.key);
    for (bool followed = false;;) {
        bool zeroOpen, emptyKey;
        Parsed next;
        const bool any = peek(&zeroOpen, &emptyKey, &next);
        if (any && zeroOpen) {
            out->push_back(ByteVec{0});
            at += next.size;
            followed = true;
            continue;
        }
        if (!followed || !any) {
            out->push_back(!any || emptyKey ? ByteVec{} : ByteVec{0});
            return true;
        }
        at += next.size;
        if (next.kind != Parsed::kOpen) {
            *out = IndexPath(*out, next);
            return true;
        }
        out->push_back(next.key);
        inside(out);
        return true;
    }
}

struct IndexEntry {
    Path path;
    uint32_t child;
};

// The index entries of an index block, with the levels open at its end and
// whether it ended with the close of its top level (its last entry).
inline std::string IndexEntries(const Block& b, std::vector<IndexEntry>* out, Path* openAtEnd,
                                bool* closedTop) {
    Path levels;
    if (!PrefixLevels(b, &levels)) return "bad context prefix";
    *closedTop = false;
    for (size_t i = b.first - 1u; i < b.area.size();) {
        if (*closedTop) return "entries after the close of the top level";
        Parsed e;
        if (!Parse(b.area.data() + i, b.area.size() - i, &e)) return "entry past used";
        i += e.size;
        if (e.kind == Parsed::kOpen) {
            levels.push_back(e.key);
        } else if (e.kind == Parsed::kClose) {
            if (levels.empty())
                *closedTop = true;
            else
                levels.pop_back();
        } else if (e.kind == Parsed::kValue && e.value.size() == 4) {
            Path p = levels;
            p.push_back(e.key);
            out->push_back({p, Get(e.value.data(), 4)});
        } else {
            return "index entry without a 4-byte child";
        }
    }
    *openAtEnd = levels;
    return "";
}

// "" when blocks 2..lastLeaf are indexed soundly: the root in block 1
// (previous 0, next the highest block, the file exactly that long); each
// level's blocks consecutive after the level below, chained, used within
// 1010, each later block restating the levels open at the end of the one
// before, the last ending with the close of the top level; each child
// reached in order, the first by the empty key, the others by the path of
// their first own entry.
inline std::string CheckIndex(const ByteVec& file, uint32_t lastLeaf) {
    const uint8_t* r = BlockAt(file, 1);
    if (!r) return "no block 1";
    const Block root = Decode(r);
    if (root.level < 1 || root.prev != 0 || root.first != 1) return "bad root header";
    if (file.size() != (static_cast<size_t>(root.next) + 2) * 1024)
        return "root next is not the highest block";
    std::vector<uint32_t> blocks = {1};
    for (int16_t level = root.level; level >= 1; --level) {
        std::vector<IndexEntry> entries;
        Path openBefore;
        bool closedTop = false;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const std::string where =
                "level " + std::to_string(level) + " block " + std::to_string(blocks[i]) + ": ";
            const uint8_t* p = BlockAt(file, blocks[i]);
            if (!p) return where + "missing";
            const Block b = Decode(p);
            if (Get(p + 12, 2) > 1010) return where + "used above 1010";
            if (b.level != level) return where + "wrong level";
            if (level < root.level) {
                if (i > 0 && blocks[i] != blocks[i - 1] + 1) return where + "not consecutive";
                if (b.prev != (i ? blocks[i - 1] : 0)) return where + "bad previous";
                if (b.next != (i + 1 < blocks.size() ? blocks[i + 1] : 0))
                    return where + "bad next";
            }
            if (closedTop) return where + "follows the close of the top level";
            Path levels;
            if (!PrefixLevels(b, &levels)) return where + "bad prefix";
            if (i > 0 && levels != openBefore)
                return where + "prefix does not restate the open levels";
            const std::string bad = IndexEntries(b, &entries, &openBefore, &closedTop);
            if (!bad.empty()) return where + bad;
        }
        if (!closedTop) return "level " + std::to_string(level) + " does not end with its closes";
        std::vector<uint32_t> children;
        for (size_t j = 0; j < entries.size(); ++j) {
            const uint32_t c = entries[j].child;
            const std::string where = "level " + std::to_string(level) + " entry " +
                                      std::to_string(j) + " (child " + std::to_string(c) + "): ";
            if (j == 0 ? entries[j].path != Path{ByteVec{}} : false)
                return where + "first not the empty key";
            if (j > 0 && c != children.back() + 1) return where + "children not consecutive";
            const uint8_t* p = BlockAt(file, c);
            if (!p) return where + "missing";
            Path expected;
            if (j > 0 && (!FirstIndexPath(Decode(p), &expected) || expected != entries[j].path))
                return where + "path differs from the child's first entry";
            children.push_back(c);
        }
        if (level == 1 && (children.front() != 2 || children.back() != lastLeaf))
            return "level 1 does not cover leaves 2.." + std::to_string(lastLeaf);
        blocks = children;
    }
    return "";
}

// Searches like the tree code: at each index block, the child of the last
// entry whose path does not sort after the target; when there is none, the
// first entry's child in the first block of a level, else the last child of
// the block before it (a block whose first own entry opens a sub-level is
// keyed by the path of that level's start, which may sort before entries
// that lie in the previous block). Index blocks are parsed once.
class Searcher {
  public:
    explicit Searcher(const ByteVec& file) : file_(file) {}

    // The leaf a search for `target` reaches; 0 when the index cannot be followed.
    uint32_t Descend(const Path& target) {
        uint32_t n = 1;
        for (int depth = 0; depth < 64; ++depth) {
            const Node* node = Get(n);
            if (!node) return 0;
            if (node->level == 0) return n;
            uint32_t child = 0;
            for (const IndexEntry& e : node->entries)
                if (ComparePath(e.path, target) <= 0) child = e.child;
            if (child == 0 && node->prev == 0) child = node->entries.front().child;
            if (child == 0) {
                const Node* before = Get(node->prev);
                if (!before || before->level != node->level) return 0;
                child = before->entries.back().child;
            }
            n = child;
        }
        return 0;
    }

  private:
    struct Node {
        int16_t level;
        uint32_t prev;
        std::vector<IndexEntry> entries;
    };
    const Node* Get(uint32_t n) {
        auto it = nodes_.find(n);
        if (it != nodes_.end()) return &it->second;
        const uint8_t* p = BlockAt(file_, n);
        if (!p) return nullptr;
        const Block b = Decode(p);
        Node node{b.level, b.prev, {}};
        if (b.level > 0) {
            Path open;
            bool closed;
            if (!IndexEntries(b, &node.entries, &open, &closed).empty() || node.entries.empty())
                return nullptr;
        }
        return &nodes_.emplace(n, std::move(node)).first->second;
    }

    const ByteVec& file_;
    std::map<uint32_t, Node> nodes_;
};

// Whether leaf n holds an entry (with a value or key-only) at this path.
inline bool LeafHolds(const ByteVec& file, uint32_t n, const Path& target) {
    const uint8_t* p = BlockAt(file, n);
    if (!p) return false;
    const Block b = Decode(p);
    Path levels;
    if (!PrefixLevels(b, &levels)) return false;
    for (size_t i = b.first - 1u; i < b.area.size();) {
        Parsed e;
        if (!Parse(b.area.data() + i, b.area.size() - i, &e)) return false;
        i += e.size;
        if (e.kind == Parsed::kOpen) {
            levels.push_back(e.key);
        } else if (e.kind == Parsed::kClose) {
            if (!levels.empty()) levels.pop_back();
        } else {
            Path path = levels;
            path.push_back(e.key);
            if (path == target) return true;
        }
    }
    return false;
}

}  // namespace treefiles
