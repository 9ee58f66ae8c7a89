// Test-side serialization of trees into blocks and whole files, written from
// the file format's tables (not from the engine's code): entries, streams of
// entries cut into leaves with context prefixes, old 512-byte files with a
// root of 2-byte children, and current files whose leaves start at block 2.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace treefiles {

using ByteVec = std::vector<uint8_t>;

// ---- Entries ---------------------------------------------------------------

inline ByteVec operator+(ByteVec a, const ByteVec& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline ByteVec& operator+=(ByteVec& a, const ByteVec& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A key with a value, in the form writers choose: no value gives the
// key-only form, a one-byte key below 64 the one-byte form, a value of 256
// bytes or more the 0xFF prefix.
inline ByteVec Value(const ByteVec& key, const ByteVec& value) {
    ByteVec e;
    if (value.empty()) {
        e.push_back(static_cast<uint8_t>(0x80 | key.size()));
        return e + key;
    }
    if (value.size() >= 256) e.push_back(0xFF);
    if (key.size() == 1 && key[0] < 64) {
        e.push_back(static_cast<uint8_t>(0x40 | key[0]));
    } else {
        e.push_back(static_cast<uint8_t>(key.size()));
        e = e + key;
    }
    if (value.size() >= 256) e.push_back(static_cast<uint8_t>(value.size() >> 8));
    e.push_back(static_cast<uint8_t>(value.size()));
    return e + value;
}
inline ByteVec Open(const ByteVec& key) {
    return ByteVec{static_cast<uint8_t>(0xC0 | key.size())} + key;
}
inline ByteVec Close() {
    return ByteVec{0xC0};
}
inline ByteVec Text(const std::string& s) {
    return ByteVec(s.begin(), s.end());
}

inline ByteVec VersionRecord(char digit) {
    return ByteVec{0x00, 0x0E, 0x00} + Text(std::string("VEZE") + digit + "016AUG95");
}

// One entry of a block, decoded.
struct Parsed {
    enum Kind { kValue, kKeyOnly, kOpen, kClose } kind;
    ByteVec key;  // for the one-byte form: that byte
    ByteVec value;
    bool oneByteForm = false;
    size_t size = 0;  // bytes taken, prefix included
};

// False when the entry does not lie whole within [p, p + avail).
inline bool Parse(const uint8_t* p, size_t avail, Parsed* e) {
    size_t at = 0;
    const bool longForm = avail > 0 && p[0] == 0xFF;
    if (longForm) ++at;
    if (at >= avail) return false;
    const uint8_t kind = p[at++];
    const size_t n = kind & 0x3F;
    *e = Parsed{};
    if ((kind >> 6) == 1) {
        e->key = {static_cast<uint8_t>(n)};
        e->oneByteForm = true;
    } else {
        if (at + n > avail) return false;
        e->key.assign(p + at, p + at + n);
        at += n;
    }
    switch (kind >> 6) {
        case 0:
        case 1: {
            const size_t w = longForm ? 2 : 1;
            if (at + w > avail) return false;
            const size_t len = longForm ? (p[at] << 8 | p[at + 1]) : p[at];
            at += w;
            if (at + len > avail) return false;
            e->value.assign(p + at, p + at + len);
            at += len;
            e->kind = Parsed::kValue;
            break;
        }
        case 2:
            e->kind = Parsed::kKeyOnly;
            break;
        default:
            e->kind = n ? Parsed::kOpen : Parsed::kClose;
            break;
    }
    e->size = at;
    return true;
}

// ---- Paths -----------------------------------------------------------------

// A path as segments: the keys of the enclosing levels, then the last key.
using Path = std::vector<ByteVec>;

// Key order: bytes unsigned, a key that begins another sorts first; paths
// compare segment by segment, one that runs out first sorts first.
inline int ComparePath(const Path& a, const Path& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return (a.size() > b.size()) - (a.size() < b.size());
}

// The path by which the index reaches a block whose first own entry is e,
// inside the levels `levels`: the entry's key; for a sub-level K, K then the
// one-byte key 0; for a close, FF FF.
inline Path IndexPath(const Path& levels, const Parsed& e) {
    Path p = levels;
    if (e.kind == Parsed::kOpen) {
        p.push_back(e.key);
        p.push_back({0});
    } else if (e.kind == Parsed::kClose) {
        p.push_back({0xFF, 0xFF});
    } else {
        p.push_back(e.key);
    }
    return p;
}

// ---- Blocks ----------------------------------------------------------------

struct Block {
    int16_t level = 0;
    uint32_t prev = 0, next = 0;
    uint16_t first = 1;
    ByteVec area;  // the used bytes: context prefix, then own entries
};

inline void Put(ByteVec& b, size_t at, uint32_t v, int width) {
    for (int i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
}
inline uint32_t Get(const uint8_t* p, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v = v << 8 | p[i];
    return v;
}

// 1024 bytes (fields 2, 4, 4, 2, 2) or, old, 512 bytes (all fields 2).
inline ByteVec Encode(const Block& b, bool old = false) {
    const int link = old ? 2 : 4;
    const size_t header = old ? 10 : 14;
    ByteVec out(old ? 512 : 1024, 0);
    Put(out, 0, static_cast<uint16_t>(b.level), 2);
    Put(out, 2, b.prev, link);
    Put(out, 2 + link, b.next, link);
    Put(out, 2 + 2 * link, b.first, 2);
    Put(out, 4 + 2 * link, static_cast<uint32_t>(b.area.size()), 2);
    std::copy(b.area.begin(), b.area.end(), out.begin() + static_cast<long>(header));
    return out;
}
inline Block Decode(const uint8_t* p, bool old = false) {
    const int link = old ? 2 : 4;
    Block b;
    b.level = static_cast<int16_t>(Get(p, 2));
    b.prev = Get(p + 2, link);
    b.next = Get(p + 2 + link, link);
    b.first = static_cast<uint16_t>(Get(p + 2 + 2 * link, 2));
    const size_t used = Get(p + 4 + 2 * link, 2);
    const uint8_t* area = p + (old ? 10 : 14);
    b.area.assign(area, area + std::min<size_t>(used, old ? 502 : 1010));
    return b;
}

// ---- Streams cut into blocks -------------------------------------------------

// The entries of a tree in order, the close of the top level last.
using Stream = std::vector<ByteVec>;

struct Cut {
    std::vector<Block> blocks;     // chained: prev and next are block numbers from firstBlock
    std::vector<Path> firstPaths;  // the index path of each block's first own entry
};

// Cuts the stream before the entries at `starts` (ascending, the first 0):
// every block after the first begins with the open-level entries of the
// levels open at its start. Blocks are numbered from firstBlock.
inline Cut CutAt(const Stream& s, const std::vector<size_t>& starts, int16_t level = 0,
                 uint32_t firstBlock = 2) {
    Cut cut;
    std::vector<ByteVec> open;  // open-level entries
    Path levels;
    size_t next = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (next < starts.size() && starts[next] == i) {
            Block b;
            b.level = level;
            for (const ByteVec& o : open) b.area += o;
            b.first = static_cast<uint16_t>(b.area.size() + 1);
            cut.blocks.push_back(b);
            Parsed e;
            Parse(s[i].data(), s[i].size(), &e);
            cut.firstPaths.push_back(IndexPath(levels, e));
            ++next;
        }
        cut.blocks.back().area += s[i];
        Parsed e;
        Parse(s[i].data(), s[i].size(), &e);
        if (e.kind == Parsed::kOpen) {
            open.push_back(s[i]);
            levels.push_back(e.key);
        } else if (e.kind == Parsed::kClose && !open.empty()) {
            open.pop_back();
            levels.pop_back();
        }
    }
    for (size_t i = 0; i < cut.blocks.size(); ++i) {
        cut.blocks[i].prev = i == 0 ? 0 : firstBlock + static_cast<uint32_t>(i) - 1;
        cut.blocks[i].next =
            i + 1 == cut.blocks.size() ? 0 : firstBlock + static_cast<uint32_t>(i) + 1;
    }
    return cut;
}

// Cuts the stream into blocks of at most `room` used bytes.
inline Cut Pack(const Stream& s, size_t room, int16_t level = 0, uint32_t firstBlock = 2) {
    std::vector<size_t> starts;
    size_t used = 0, prefix = 0;
    std::vector<size_t> open;
    for (size_t i = 0; i < s.size(); ++i) {
        if (starts.empty() || used + s[i].size() > room) {
            starts.push_back(i);
            prefix = 0;
            for (size_t o : open) prefix += o;
            used = prefix;
        }
        used += s[i].size();
        if ((s[i][0] & 0xC0) == 0xC0 && s[i][0] != 0xC0 && s[i][0] != 0xFF)
            open.push_back(s[i].size());
        if (s[i][0] == 0xC0 && !open.empty()) open.pop_back();
    }
    return CutAt(s, starts, level, firstBlock);
}

// The index entries over children with these paths (the first reached by
// the empty key), as a stream with the top level's close, each value the
// child's number in `width` bytes.
inline Stream IndexStream(const std::vector<Path>& paths, uint32_t firstChild, int width) {
    Stream s;
    Path open;
    for (size_t i = 0; i < paths.size(); ++i) {
        const Path levels = i == 0 ? Path{} : Path(paths[i].begin(), paths[i].end() - 1);
        const ByteVec key = i == 0 ? ByteVec{} : paths[i].back();
        size_t shared = 0;
        while (shared < open.size() && shared < levels.size() && open[shared] == levels[shared])
            ++shared;
        for (size_t c = shared; c < open.size(); ++c) s.push_back(Close());
        for (size_t o = shared; o < levels.size(); ++o) s.push_back(Open(levels[o]));
        open = levels;
        ByteVec child(static_cast<size_t>(width));
        Put(child, 0, firstChild + static_cast<uint32_t>(i), width);
        s.push_back(
            key.size() == 1 && key[0] < 64
                ? ByteVec{static_cast<uint8_t>(0x40 | key[0]), static_cast<uint8_t>(width)} + child
                : ByteVec{static_cast<uint8_t>(key.size())} + key +
                      ByteVec{static_cast<uint8_t>(width)} + child);
    }
    for (size_t c = 0; c <= open.size(); ++c) s.push_back(Close());
    return s;
}

// ---- Whole files -------------------------------------------------------------

// An old small-block file: block 1 the root, the leaves from block 2 on, and
// as many index levels as needed between them (2-byte children).
inline ByteVec OldFile(const Cut& leaves) {
    std::vector<std::vector<Block>> levels;  // index levels, lowest first
    std::vector<Path> paths = leaves.firstPaths;
    uint32_t firstChild = 2;
    uint32_t nextFree = 2 + static_cast<uint32_t>(leaves.blocks.size());
    for (int16_t level = 1;; ++level) {
        const Stream s = IndexStream(paths, firstChild, 2);
        Cut cut = Pack(s, 502, level, nextFree);
        if (cut.blocks.size() == 1) {
            cut.blocks[0].next = nextFree - 1;
            levels.push_back({cut.blocks[0]});
            break;
        }
        levels.push_back(cut.blocks);
        firstChild = nextFree;
        nextFree += static_cast<uint32_t>(cut.blocks.size());
        paths = cut.firstPaths;
    }
    ByteVec file = Encode(levels.back()[0], true);  // block 1
    for (const Block& b : leaves.blocks) file += Encode(b, true);
    for (size_t l = 0; l + 1 < levels.size(); ++l)
        for (const Block& b : levels[l]) file += Encode(b, true);
    return file;
}

// A file of the current format holding only leaves 2 to L after a zero
// header region and a zero block 1.
inline ByteVec LeavesOnlyFile(const std::vector<Block>& leaves) {
    ByteVec file(2048 + 1024, 0);
    for (const Block& b : leaves) file += Encode(b);
    return file;
}

// ---- Generated trees -----------------------------------------------------------

// A database-like tree: the version record, 02 {08 "Pro 3.0"}, and under 05
// `records` record levels, each holding field values of random sizes (some
// of 256 bytes or more, some empty) and now and then a nested sub-level.
// Keys are ascending within each level; some are long.
inline Stream RandomTree(unsigned seed, int records, char digit = '2', size_t maxValue = 300) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto bytes = [&](size_t n) {
        ByteVec b(n);
        for (auto& x : b) x = static_cast<uint8_t>(pick(0, 255));
        return b;
    };
    Stream s = {VersionRecord(digit), Open({2}), Value({8}, Text("Pro 3.0")), Close(), Open({5})};
    for (int r = 0; r < records; ++r) {
        ByteVec record = {static_cast<uint8_t>(0x80 | (r >> 8)), static_cast<uint8_t>(r)};
        if (r % 7 == 3) record = record + bytes(static_cast<size_t>(pick(10, 40)));  // long name
        s.push_back(Open(record));
        const int fields = pick(1, 6);
        for (int f = 1; f <= fields; ++f) {
            const ByteVec key = f == 4 ? ByteVec{40, 1, 2} : ByteVec{static_cast<uint8_t>(f * 10)};
            if (f == 5) {  // a nested level with a few values
                s.push_back(Open(key));
                for (int k = 0; k < pick(1, 3); ++k)
                    s.push_back(
                        Value({static_cast<uint8_t>(k)}, bytes(static_cast<size_t>(pick(1, 20)))));
                s.push_back(Close());
                continue;
            }
            const int size = pick(0, 9) == 0 ? 0 : pick(1, static_cast<int>(maxValue));
            s.push_back(Value(key, bytes(static_cast<size_t>(size))));
        }
        s.push_back(Close());
    }
    s.push_back(Close());  // 05
    s.push_back(Value({9}, Text("after the records")));
    s.push_back(Close());  // the top level
    return s;
}

// Every entry with a value or key-only, with its path, in stream order.
struct Record {
    Path path;
    Parsed entry;
};
inline std::vector<Record> Records(const Stream& s) {
    std::vector<Record> out;
    Path levels;
    for (const ByteVec& b : s) {
        Parsed e;
        Parse(b.data(), b.size(), &e);
        if (e.kind == Parsed::kOpen) {
            levels.push_back(e.key);
        } else if (e.kind == Parsed::kClose) {
            if (!levels.empty()) levels.pop_back();
        } else if (!(levels.empty() && e.key.empty())) {  // not the version record
            Path p = levels;
            p.push_back(e.key);
            out.push_back({p, e});
        }
    }
    return out;
}

}  // namespace treefiles
