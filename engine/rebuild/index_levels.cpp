// The one-pass index builder. Each level is built by reading the first 512
// bytes of every block of the level below, in block order, and appending one
// index entry per child to an output block; a full output block is written
// after the highest block so far and the next one restates, as its context
// prefix, the levels still open at the end of the block before it.
#include "rebuild/index_levels.h"

#include <cstring>
#include <limits>

#include "base/block_format.h"
#include "rebuild/entry_scan.h"

namespace engine {
namespace {

constexpr int32_t kChildReadSize = 512;
constexpr int kChildAreaRead = kChildReadSize - static_cast<int>(kBlockHeaderSize);  // 498

// An index entry written out with every level that encloses it: the child's
// context prefix (open-level entries), its key as one or two units, then 04
// and the child's number. A unit is one open-level entry or the last key;
// entries are compared unit by unit, never inside the value. Entries of up to
// 255 bytes are kept: the callers' leaves have context prefixes under 127
// bytes and keys of at most 63, so theirs stay below 200.
constexpr int kMaxFullForm = 255;
constexpr int kMaxUnits = kMaxFullForm / 2 + 2;

struct FullForm {
    uint8_t bytes[kMaxFullForm];
    int length = 0;
    int unitAt[kMaxUnits + 1];  // start of each unit; unitAt[units] is the value's start
    int units = 0;
    int opens = 0;  // units that are open-level entries
};

bool IsOpenLevel(uint8_t b) {
    return (b & 0xC0) == 0xC0 && (b & 0x3F) != 0;
}

bool AddUnit(FullForm* e, const uint8_t* p, int n) {
    if (e->units >= kMaxUnits || e->length + n > kMaxFullForm) return false;
    e->unitAt[e->units++] = e->length;
    std::memcpy(e->bytes + e->length, p, static_cast<size_t>(n));
    e->length += n;
    if (IsOpenLevel(p[0])) ++e->opens;
    return true;
}

bool AddChildNumber(FullForm* e, uint32_t child) {
    if (e->length + 5 > kMaxFullForm) return false;
    e->unitAt[e->units] = e->length;
    e->bytes[e->length] = 4;
    Put32(e->bytes + e->length + 1, child);
    e->length += 5;
    return true;
}

bool SameUnit(const FullForm& a, const FullForm& b, int i) {
    const int n = a.unitAt[i + 1] - a.unitAt[i];
    return n == b.unitAt[i + 1] - b.unitAt[i] &&
           std::memcmp(a.bytes + a.unitAt[i], b.bytes + b.unitAt[i], static_cast<size_t>(n)) == 0;
}

// File offset of block n as the file layer takes it; -39 (a short read or
// write) beyond its 32-bit reach.
Result OffsetOf(uint32_t n, int32_t* offset) {
    const int64_t at = BlockOffset(n);
    if (at > std::numeric_limits<int32_t>::max()) return -39;
    *offset = static_cast<int32_t>(at);
    return {};
}

constexpr uint8_t kEmptyKey[] = {0x00};  // the empty key, in the 00 form
constexpr uint8_t kZeroKey[] = {0x40};   // the one-byte key 00

// Whether the kind byte at p begins an entry with the empty key (the 00 or
// 10 form with no key bytes).
bool IsEmptyKey(const uint8_t* p) {
    return p[0] == 0x00 || p[0] == 0x80;
}

// The units of a first own entry's key (kind byte at entry, its form's bits
// in kind): a key as stored (an entry without value in the 00 form), FF FF
// for a close (it sorts after every key), a sub-level's open entry.
bool AddKey(FullForm* e, const uint8_t* entry, uint8_t kind, int keyLength) {
    switch (kind) {
        case 0x00:  // key with a value, as stored
            return AddUnit(e, entry, 1 + keyLength);
        case 0x40:  // one-byte key, as stored
            return AddUnit(e, entry, 1);
        case 0x80: {  // key without a value: indexed in the 00 form
            uint8_t unit[64];
            unit[0] = static_cast<uint8_t>(keyLength);
            std::memcpy(unit + 1, entry + 1, static_cast<size_t>(keyLength));
            return AddUnit(e, unit, 1 + keyLength);
        }
        default:
            if (keyLength == 0) {
                static const uint8_t kCloseKey[] = {0x02, 0xFF, 0xFF};
                return AddUnit(e, kCloseKey, 3);
            }
            return keyLength < 63 && AddUnit(e, entry, 1 + keyLength);
    }
}

// The entries after a first own entry are looked at by their kind byte
// and key only (their values may lie past the bytes read of the child).
// The kind byte of the entry at p (after its 0xFF prefix), or -1 when its
// kind byte and key do not lie within the bytes read.
int KindAt(const uint8_t* area, int p) {
    const int k = p < kChildAreaRead && area[p] == 0xFF ? p + 1 : p;
    if (k >= kChildAreaRead) return -1;
    const int keyBytes = (area[k] >> 6) == 1 ? 0 : area[k] & 0x3F;
    return k + 1 + keyBytes <= kChildAreaRead ? k : -1;
}

// After the open entry of a first own sub-level, ending at p: the segment
// for "inside it", 00, or the empty key when its first entry is the empty
// key or the block ends after the open; sub-levels named 00 right inside
// are followed down to the first other entry, which ends the path as a
// first own entry does (a sub-level with its own "inside" segment).
bool AddInside(FullForm* e, const uint8_t* area, uint16_t used, int p) {
    for (bool followed = false;;) {
        if (p >= used) return AddUnit(e, kEmptyKey, 1);
        const int k = KindAt(area, p);
        if (k < 0) return false;
        const uint8_t* entry = area + k;
        const uint8_t kind = entry[0] & 0xC0;
        const int keyLength = (entry[0] >> 6) == 1 ? 0 : entry[0] & 0x3F;
        if (kind == 0xC0 && keyLength == 1 && entry[1] == 0) {
            if (!AddUnit(e, entry, 2)) return false;
            p = k + 2;
            followed = true;
            continue;
        }
        if (!followed) return AddUnit(e, IsEmptyKey(entry) ? kEmptyKey : kZeroKey, 1);
        if (!AddKey(e, entry, kind, keyLength)) return false;
        if (kind != 0xC0 || keyLength == 0) return true;
        p = k + 1 + keyLength;  // the sub-level's inside, not followed further
        if (p >= used) return AddUnit(e, kEmptyKey, 1);
        const int inner = KindAt(area, p);
        return inner >= 0 && AddUnit(e, IsEmptyKey(area + inner) ? kEmptyKey : kZeroKey, 1);
    }
}

class Builder {
  public:
    Builder(HANDLE ref, uint32_t lastLeaf, ProgressRef progress, int32_t count, ProgressPoll poll)
        : ref_(ref), progress_(progress), count_(count), poll_(poll), highest_(lastLeaf) {}

    Result Run() {
        for (;;) {
            const uint32_t levelBase = highest_;
            written_ = 0;
            lastWritten_ = 0;
            StartOutput();
            for (uint32_t n = readPoint_ + 1;; ++n) {
                if (!poll_(progress_, count_)) return 1;
                ++count_;
                if (const Result r = ReadChild(n); !r.ok()) return r;
                readPoint_ = n;
                if (const Result r = AddChild(n); !r.ok()) return r;
                if (Get32(in_ + 6) == 0) break;  // the level's last child
            }
            AppendCloses(openCount_ + 1);  // the open levels and the top level
            if (written_ == 0) return WriteBlock(1, 0, highest_);  // the root
            if (const Result r = WriteOutput(0); !r.ok()) return r;
            readPoint_ = levelBase;
            ++level_;
        }
    }

  private:
    void StartOutput() {
        std::memset(out_, 0, sizeof out_);
        first_ = 1;
        used_ = 0;
    }
    void Append(const uint8_t* p, int n) {
        std::memcpy(out_ + kBlockHeaderSize + used_, p, static_cast<size_t>(n));
        used_ = static_cast<uint16_t>(used_ + n);
    }
    void AppendCloses(int n) {
        std::memset(out_ + kBlockHeaderSize + used_, 0xC0, static_cast<size_t>(n));
        used_ = static_cast<uint16_t>(used_ + n);
    }

    Result ReadChild(uint32_t n) {
        int32_t offset;
        if (const Result r = OffsetOf(n, &offset); !r.ok()) return r;
        int32_t count = kChildReadSize;
        return OSRead(ref_, in_, &count, offset);
    }

    // The child's index entry, from its context prefix and first own entry.
    Result FullFormOf(uint32_t n, FullForm* e) const {
        const uint8_t* area = in_ + kBlockHeaderSize;
        const uint16_t first = Get16(in_ + 10);
        const uint16_t used = Get16(in_ + 12);
        if (first < 1 || first > used || used > kEntryAreaSize) return kDamagedBlock;
        const int prefix = first - 1;
        EntryInfo info{};
        info.position = static_cast<int16_t>(prefix);
        if (!ScanEntry(&info, area, used).ok()) return kDamagedBlock;
        const int kindAt = prefix + info.longForm;
        if (kindAt + 1 + info.keyLength > kChildAreaRead) return kDamagedBlock;
        for (int i = 0; i < prefix;) {
            const uint8_t b = area[i];
            const int size = 1 + (b & 0x3F);
            // A sub-level name of 63 bytes (kind byte 0xFF) cannot be stored.
            if (!IsOpenLevel(b) || b == 0xFF || i + size > prefix || !AddUnit(e, area + i, size))
                return kDamagedBlock;
            i += size;
        }
        bool fits = AddKey(e, area + kindAt, info.kind, info.keyLength);
        if (fits && info.kind == 0xC0 && info.keyLength > 0)
            fits = AddInside(e, area, used, info.position);
        if (!fits || !AddChildNumber(e, n)) return kDamagedBlock;
        return 0;
    }

    Result AddChild(uint32_t n) {
        if (written_ == 0 && used_ == 0) {  // the level's first child: the empty key
            prev_ = FullForm{};
            AddUnit(&prev_, kEmptyKey, 1);
            AddChildNumber(&prev_, n);
            Append(prev_.bytes, prev_.length);
            openCount_ = 0;
            return 0;
        }
        FullForm e;
        if (const Result r = FullFormOf(n, &e); !r.ok()) return r;
        // Leading units equal in both are shared levels; every unit of e
        // before its last key is an open-level entry. The new part begins at
        // the first unit that differs, and at the last key at the latest.
        int shared = 0;
        while (shared < e.units - 1 && shared < prev_.units && SameUnit(e, prev_, shared)) ++shared;
        const int closes = prev_.opens - shared;
        const int newStart = e.unitAt[shared];
        const int adding = closes + e.length - newStart;
        prev_ = e;
        openCount_ = e.opens;
        // Room is kept for the closes that end the level.
        if (used_ + adding + openCount_ + 1 <= kEntryAreaSize) {
            AppendCloses(closes);
            Append(e.bytes + newStart, e.length - newStart);
            return 0;
        }
        AppendCloses(closes);
        if (const Result r = WriteOutput(highest_ + 2); !r.ok()) return r;
        StartOutput();
        Append(e.bytes, e.length);
        first_ = static_cast<uint16_t>(1 + e.unitAt[shared]);  // restates the shared levels
        return 0;
    }

    // The output block as the next block of the level being built.
    Result WriteOutput(uint32_t next) {
        const uint32_t n = highest_ + 1;
        if (const Result r = WriteBlock(n, lastWritten_, next); !r.ok()) return r;
        lastWritten_ = n;
        highest_ = n;
        ++written_;
        return 0;
    }

    Result WriteBlock(uint32_t n, uint32_t prev, uint32_t next) {
        if (!poll_(progress_, count_)) return 1;
        Put16(out_, static_cast<uint16_t>(level_));
        Put32(out_ + 2, prev);
        Put32(out_ + 6, next);
        Put16(out_ + 10, first_);
        Put16(out_ + 12, used_);
        int32_t offset;
        if (const Result r = OffsetOf(n, &offset); !r.ok()) return r;
        return OSWrite(ref_, out_, kBlockSize, offset);
    }

    HANDLE ref_;
    ProgressRef progress_;
    int32_t count_;
    ProgressPoll poll_;
    int16_t level_ = 1;
    uint32_t highest_;          // highest block written so far
    uint32_t readPoint_ = 1;    // the block before the next child to read
    uint32_t written_ = 0;      // blocks written at the level being built
    uint32_t lastWritten_ = 0;  // the last of them, 0 none
    FullForm prev_;             // the index entry of the previous child
    int openCount_ = 0;         // open-level units in prev_
    uint8_t out_[kBlockSize];
    uint16_t first_ = 1, used_ = 0;
    uint8_t in_[kBlockSize] = {};  // the first 512 bytes of the child; the rest stays zero
};

}  // namespace

Result BuildIndexLevels(HANDLE ref, uint32_t lastLeaf, ProgressRef progress, int32_t count,
                        ProgressPoll poll) {
    Builder builder(ref, lastLeaf, progress, count, poll);
    return builder.Run();
}

}  // namespace engine
