// Inverting records: adding, removing and replacing the index entries of a
// record's field values (LocalInvert, LocalUnInvert, LocalReInvert).
//
// A record's values are read before any entry is written: a walk whose file
// changes under it has to find its place again at every step.
#include <utility>
#include <vector>

#include "index/index_internal.h"
#include "index/index_queue.h"
#include "index/index_tails.h"
#include "records/record_calls.h"

namespace engine {

namespace {

constexpr uint8_t kRecordsLevel = 5;  // 5/R: the level of record R
constexpr uint8_t kSavedLevel = 2;    // 2/3/R: old values waiting for reinversion
constexpr uint8_t kSavedValues = 3;

// A value of a record as read, its bytes in the reader's store: its key,
// its field id, and its characters after a spare length byte (the
// scanner's value buffer layout) and before a closing 0.
struct StoredValue {
    uint32_t key = 0, field = 0;  // length-prefixed, at these places in the store
    uint32_t bytes = 0;           // the spare byte, then `length` characters and the 0
    uint32_t length = 0;
    bool repeated = false;
};

// The storage of readers that are done, taken up by the next ones: once
// grown to a record's values, a record read allocates nothing. A list, not
// one store: a reinversion reads through two readers at once.
struct ReaderStore {
    std::vector<StoredValue> values;
    std::vector<uint8_t> bytes;
};
std::vector<ReaderStore> spareStores;

class ValueReader {
  public:
    ValueReader() {
        if (spareStores.empty()) {
            // Room for a record's values as most have them.
            values.reserve(16);
            store_.reserve(2048);
            return;
        }
        values = std::move(spareStores.back().values);
        store_ = std::move(spareStores.back().bytes);
        spareStores.pop_back();
    }
    ~ValueReader() {
        Clear();
        spareStores.push_back(ReaderStore{std::move(values), std::move(store_)});
    }
    ValueReader(const ValueReader&) = delete;
    ValueReader& operator=(const ValueReader&) = delete;
    // The entry just read by `walker` (key as LocalNext gives it).
    void Take(uint16_t walker, const uint8_t* key, uint16_t length) {
        if (length == 0 && buffer_[0] == kStateLevel) {
            StoredValue& v = Begin(key);
            store_.resize(v.bytes + 1 + kJoinedValueRoom);
            v.length = static_cast<uint32_t>(
                ReadPieces(walker, pieces_.get(), store_.data() + v.bytes + 1, kJoinedValueRoom));
            store_.resize(v.bytes + 1 + v.length);
            store_.push_back(0);  // ends the text; the scanner peeks one past an empty value
        } else {
            TakeBytes(key, buffer_, length);
        }
    }
    // A value as it lies in a leaf (not in pieces).
    void TakeBytes(const uint8_t* key, const uint8_t* bytes, uint16_t length) {
        StoredValue& v = Begin(key);
        v.length = length;
        store_.resize(v.bytes + 1u + length + 1u);
        std::memcpy(store_.data() + v.bytes + 1, bytes, length);
    }
    // Every entry of the level from the walker's hint on.
    void All(uint16_t walker) {
        uint8_t key[kKeyRoom];
        uint16_t length = 0;
        while (LocalNext(walker, key, buffer_, &length)) Take(walker, key, length);
    }
    // The entries of field F (a field id): F itself, then the keys that
    // continue it with a repetition suffix.
    void Field(uint16_t walker, const uint8_t* field) {
        uint16_t length = 0;
        if (LocalGet(walker, field, buffer_, &length)) {
            uint8_t key[kKeyRoom];
            std::memcpy(key, field, field[0] + 1u);
            Take(walker, key, length);
        }
        uint8_t key[kKeyRoom];
        uint8_t id[256];
        while (LocalNext(walker, key, buffer_, &length)) {
            FieldIdOf(key, id);
            if (CompareWords(id + 1, field + 1) != 0) break;
            Take(walker, key, length);
        }
    }
    void Clear() {
        values.clear();
        store_.clear();
    }

    const uint8_t* Key(const StoredValue& v) const { return store_.data() + v.key; }
    const uint8_t* FieldOf(const StoredValue& v) const { return store_.data() + v.field; }
    // The spare byte, the characters and the closing 0.
    uint8_t* Bytes(const StoredValue& v) { return store_.data() + v.bytes; }
    // Whether two values have the same key and characters.
    bool Same(const StoredValue& v, const ValueReader& other, const StoredValue& w) const {
        return std::memcmp(Key(v), other.Key(w), Key(v)[0] + 1u) == 0 && v.length == w.length &&
               std::memcmp(store_.data() + v.bytes + 1, other.store_.data() + w.bytes + 1,
                           v.length) == 0;
    }

    std::vector<StoredValue> values;

  private:
    // A new value with its key and field id stored; its bytes start with
    // the spare byte.
    StoredValue& Begin(const uint8_t* key) {
        StoredValue& v = values.emplace_back();
        // The key, then the key again cut to its field id in place, then
        // the spare byte.
        const size_t at = store_.size(), keyBytes = key[0] + 1u;
        store_.resize(at + 2 * keyBytes + 1);
        uint8_t* const p = store_.data() + at;
        std::memcpy(p, key, keyBytes);
        std::memcpy(p + keyBytes, key, keyBytes);
        CutToFieldId(p + keyBytes);
        const size_t fieldBytes = p[keyBytes] + 1u;
        v.repeated = fieldBytes != keyBytes;
        store_.resize(at + keyBytes + fieldBytes + 1);
        v.key = static_cast<uint32_t>(at);
        v.field = static_cast<uint32_t>(at + keyBytes);
        v.bytes = static_cast<uint32_t>(at + keyBytes + fieldBytes);
        return v;
    }

    uint8_t buffer_[kEntryValueRoom];
    TempHandle pieces_;
    std::vector<uint8_t> store_;
};

// Adds or removes the entries of a value of record R, when its field is
// indexed.
void Index(uint16_t file, const uint8_t* record, ValueReader& read, const StoredValue& v,
           bool remove, IndexScanContext* ctx, const TempHandle& spare) {
    const uint8_t* field = read.FieldOf(v);
    if (!PrepareContext(file, field, ctx) || !IsIndexable(ctx->summary)) return;
    uint8_t* const buffer = ctx->value;
    ctx->value = read.Bytes(v);
    ctx->length = v.length;
    IndexValue(file, record, field, spare, v.repeated, remove, ctx);
    ctx->value = buffer;
}

// Reads every value of record R straight from the leaves, starting where
// the record read before ended when R's level follows it, and leaves the
// file handle as LocalGetPtr on R's level leaves it. False (nothing read or
// changed) when the record calls are needed: a value kept in pieces, a
// missing level, a damaged tree.
bool ReadInLeaves(uint16_t file, const uint8_t* record, ValueReader& read) {
    using namespace tree;
    CallScope call(file);
    if (!call.begun() || record[0] < 2 || record[1] + 1 != record[0]) return false;
    FileRecord* f = call.file;
    Path records = call.place->level;
    const uint8_t recordsKey = kRecordsLevel;
    AddSegment(&records, &recordsKey, 1);
    Path abs = records;
    AddSegment(&abs, record + 2, record[1]);
    IndexTails& places = IndexTails::Of(f);
    uint32_t blk;
    uint16_t off;
    if (!places.NextRecord(records, record + 2, record[1], &blk, &off)) {
        // Records deleted in key order: from where the last level went;
        // else from the handle's hint, left on the record's level by the
        // write that went before.
        Found r;
        if (!FoundAfterDeleted(f, abs, &r)) r = FindKey(call, abs);
        if (!r.result.ok() || !r.found || r.state != kEntrySubLevel) return false;
        blk = r.blk;
        off = r.off;
    }
    Walker w(f, blk, off);
    if (!w.Next() || w.e.state != kEntrySubLevel) return false;
    NoteLevelPlace(f, abs, w.entryBlk, w.e.offset);
    const uint32_t openBlk = w.entryBlk;
    const uint16_t openOff = w.e.offset, inside = w.off;
    uint8_t key[kKeyRoom];
    for (;;) {
        // A value in pieces, or a chain that cannot be followed: the record
        // calls read the record again.
        if (!w.Next() || w.e.state == kEntrySubLevel) {
            read.Clear();
            return false;
        }
        if (w.e.state == kEntryClose) break;
        CopyKeyOut(w.e, key);
        read.TakeBytes(key, w.Desc(w.entryBlk)->entries + w.e.valueOffset - 1, w.e.valueLength);
    }
    places.NoteRecord(records, w.blk, w.off);
    places.Stamp();
    HintAt(call, abs, openBlk, openOff, inside, kEntrySubLevel);
    // The hint stays good while the level's block stands: the next record
    // (a new one goes after this one) is mostly searched from here.
    KeepBlockVersion(call, GetBlock(f, openBlk));
    KeyPath level;
    level.Byte(kRecordsLevel).Key(record);
    KeepCachedKey(call, level.data());
    return true;
}

void InvertRecord(uint16_t file, const uint8_t* record, const uint8_t* field, bool remove,
                  IndexScanContext* ctx) {
    if (!PrepareContext(file, nullptr, ctx)) return;
    TempHandle spare;
    ValueReader read;
    if (!(field && field[0]) && ReadInLeaves(file, record, read)) {
        for (const StoredValue& v : read.values) Index(file, record, read, v, remove, ctx, spare);
        return;
    }
    TempHandle walker;
    KeyPath level;
    level.Byte(kRecordsLevel).Key(record);
    if (!LocalGetPtr(file, level.data(), walker.get())) return;
    if (field && field[0]) {
        uint8_t id[256];
        FieldIdOf(field, id);
        read.Field(walker.get(), id);
    } else {
        read.All(walker.get());
    }
    for (const StoredValue& v : read.values) Index(file, record, read, v, remove, ctx, spare);
}

// Replaces the entries of R's fields whose old values are saved under 2/3/R
// of `source` (a handle on the file itself or on another file). Every value
// is read before any entry is written; the saved values are deleted when
// they lie in the file itself.
void ReInvertRecord(uint16_t file, uint16_t source, const uint8_t* record, IndexScanContext* ctx) {
    if (!PrepareContext(file, nullptr, ctx)) return;
    TempHandle saved, current, spare;
    KeyPath savedLevel, recordLevel;
    savedLevel.Byte(kSavedLevel).Byte(kSavedValues).Key(record);
    recordLevel.Byte(kRecordsLevel).Key(record);
    if (!LocalGetPtr(source, savedLevel.data(), saved.get()) ||
        !LocalGetPtr(file, recordLevel.data(), current.get()))
        return;
    ValueReader old;
    old.All(saved.get());
    // The current values of the indexed fields among them, each field once.
    ValueReader now;
    const uint8_t* last = nullptr;
    for (const StoredValue& v : old.values) {
        const uint8_t* field = old.FieldOf(v);
        if (!PrepareContext(file, field, ctx) || !IsIndexable(ctx->summary)) continue;
        if (last && CompareWords(last + 1, field + 1) == 0) continue;
        now.Field(current.get(), field);
        last = field;
    }
    // The old values' entries go (saved values of fields without an index
    // are passed over), the current ones come; a field whose values are all
    // as they were keeps its entries as they stand.
    std::vector<bool> keepOld(old.values.size()), keepNow(now.values.size());
    // Whether value a (of ra) is of the field of b, an old value.
    const auto sameField = [&](const ValueReader& ra, const StoredValue& a, const StoredValue& b) {
        return CompareWords(ra.FieldOf(a) + 1, old.FieldOf(b) + 1) == 0;
    };
    for (size_t i = 0; i < old.values.size();) {
        const StoredValue& first = old.values[i];
        size_t n = 1;
        while (i + n < old.values.size() && sameField(old, old.values[i + n], first)) ++n;
        size_t j = 0;  // the field's current values lie together
        while (j < now.values.size() && !sameField(now, now.values[j], first)) ++j;
        size_t m = 0;
        while (j + m < now.values.size() && sameField(now, now.values[j + m], first)) ++m;
        bool same = m == n;
        for (size_t k = 0; same && k < n; ++k)
            same = old.Same(old.values[i + k], now, now.values[j + k]);
        for (size_t k = 0; same && k < n; ++k) keepOld[i + k] = keepNow[j + k] = true;
        i += n;
    }
    for (size_t i = 0; i < old.values.size(); ++i)
        if (!keepOld[i]) Index(file, record, old, old.values[i], true, ctx, spare);
    for (size_t j = 0; j < now.values.size(); ++j)
        if (!keepNow[j]) Index(file, record, now, now.values[j], false, ctx, spare);
    if (source == file) LocalDelete(file, savedLevel.data());
}

}  // namespace

}  // namespace engine

QX_EXPORT void WINAPI LocalInvert(uint16_t file, const uint8_t* record, const uint8_t* field,
                                  IndexScanContext* ctx) {
    // The record's values and field definitions are read between entries
    // queued: they never lie under an index path.
    const engine::IndexQueueHold hold;
    engine::InvertRecord(file, record, field, false, ctx);
}

QX_EXPORT void WINAPI LocalUnInvert(uint16_t file, const uint8_t* record, IndexScanContext* ctx) {
    engine::InvertRecord(file, record, nullptr, true, ctx);
}

QX_EXPORT void WINAPI LocalReInvert(uint16_t file, const uint8_t* record, IndexScanContext* ctx) {
    engine::ReInvertRecord(file, file, record, ctx);
}

QX_EXPORT void WINAPI LocalReInvertFrom(uint16_t file, uint16_t saved, const uint8_t* record,
                                        IndexScanContext* ctx) {
    engine::ReInvertRecord(file, saved, record, ctx);
}
