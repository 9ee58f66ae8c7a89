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

// File offset of block n as the file layer takes it; false beyond its
// 32-bit reach.
bool OffsetOf(uint32_t n, int32_t* offset) {
    const int64_t at = BlockOffset(n);
    if (at > std::numeric_limits<int32_t>::max()) return false;
    *offset = static_cast<int32_t>(at);
    return true;
}

class Builder {
  public:
    Builder(HANDLE ref, uint32_t lastLeaf, ProgressRef progress, int32_t count, ProgressPoll poll)
        : ref_(ref), progress_(progress), count_(count), poll_(poll), highest_(lastLeaf) {}

    int16_t Run() {
        for (;;) {
            const uint32_t levelBase = highest_;
            written_ = 0;
            lastWritten_ = 0;
            StartOutput();
            for (uint32_t n = readPoint_ + 1;; ++n) {
                if (!poll_(progress_, count_)) return 1;
                ++count_;
                if (const int16_t r = ReadChild(n)) return r;
                readPoint_ = n;
                if (const int16_t r = AddChild(n)) return r;
                if (Get32(in_ + 6) == 0) break;  // the level's last child
            }
            AppendCloses(openCount_ + 1);  // the open levels and the top level
            if (written_ == 0) return WriteBlock(1, 0, highest_);  // the root
            if (const int16_t r = WriteOutput(0)) return r;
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

    int16_t ReadChild(uint32_t n) {
        int32_t offset;
        if (!OffsetOf(n, &offset)) return -39;
        int32_t count = kChildReadSize;
        return OSRead(ref_, in_, &count, offset);
    }

    // The child's index entry, from its context prefix and first own entry.
    int16_t FullFormOf(uint32_t n, FullForm* e) const {
        const uint8_t* area = in_ + kBlockHeaderSize;
        const uint16_t first = Get16(in_ + 10);
        const uint16_t used = Get16(in_ + 12);
        if (first < 1 || first > used || used > kEntryAreaSize) return kDamagedBlock;
        const int prefix = first - 1;
        EntryInfo info{};
        info.position = static_cast<int16_t>(prefix);
        if (ScanEntry(&info, area, used) != 0) return kDamagedBlock;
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
        const uint8_t* entry = area + kindAt;
        const int keyLength = info.keyLength;
        bool fits = true;
        switch (info.kind) {
            case 0x00:  // key with a value, as stored
                fits = AddUnit(e, entry, 1 + keyLength);
                break;
            case 0x40:  // one-byte key, as stored
                fits = AddUnit(e, entry, 1);
                break;
            case 0x80: {  // key without a value: indexed in the 00 form
                uint8_t unit[64];
                unit[0] = static_cast<uint8_t>(keyLength);
                std::memcpy(unit + 1, entry + 1, static_cast<size_t>(keyLength));
                fits = AddUnit(e, unit, 1 + keyLength);
                break;
            }
            default:
                if (keyLength == 0) {  // a close: the key FF FF sorts after every real key
                    static const uint8_t kCloseKey[] = {0x02, 0xFF, 0xFF};
                    fits = AddUnit(e, kCloseKey, 3);
                } else {  // opens sub-level K: the path K, then the one-byte key 0
                    static const uint8_t kZeroKey[] = {0x40};
                    if (keyLength == 63) return kDamagedBlock;
                    fits = AddUnit(e, entry, 1 + keyLength) && AddUnit(e, kZeroKey, 1);
                }
                break;
        }
        if (!fits || !AddChildNumber(e, n)) return kDamagedBlock;
        return 0;
    }

    int16_t AddChild(uint32_t n) {
        if (written_ == 0 && used_ == 0) {  // the level's first child: the empty key
            static const uint8_t kEmptyKey[] = {0x00};
            prev_ = FullForm{};
            AddUnit(&prev_, kEmptyKey, 1);
            AddChildNumber(&prev_, n);
            Append(prev_.bytes, prev_.length);
            openCount_ = 0;
            return 0;
        }
        FullForm e;
        if (const int16_t r = FullFormOf(n, &e)) return r;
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
        if (const int16_t r = WriteOutput(highest_ + 2)) return r;
        StartOutput();
        Append(e.bytes, e.length);
        first_ = static_cast<uint16_t>(1 + e.unitAt[shared]);  // restates the shared levels
        return 0;
    }

    // The output block as the next block of the level being built.
    int16_t WriteOutput(uint32_t next) {
        const uint32_t n = highest_ + 1;
        if (const int16_t r = WriteBlock(n, lastWritten_, next)) return r;
        lastWritten_ = n;
        highest_ = n;
        ++written_;
        return 0;
    }

    int16_t WriteBlock(uint32_t n, uint32_t prev, uint32_t next) {
        if (!poll_(progress_, count_)) return 1;
        Put16(out_, static_cast<uint16_t>(level_));
        Put32(out_ + 2, prev);
        Put32(out_ + 6, next);
        Put16(out_ + 10, first_);
        Put16(out_ + 12, used_);
        int32_t offset;
        if (!OffsetOf(n, &offset)) return -39;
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

int16_t BuildIndexLevels(HANDLE ref, uint32_t lastLeaf, ProgressRef progress, int32_t count,
                         ProgressPoll poll) {
    Builder builder(ref, lastLeaf, progress, count, poll);
    return builder.Run();
}

}  // namespace engine
