// Writing and removing the index entries of one field value under 1/F/W/R.
// Removals and merges go through the record calls; plain additions through
// an IndexWriter, which writes them where they go without a record call
// each.
#include "index/index_internal.h"
#include "index/index_queue.h"
#include "index/index_writer.h"
#include "records/record_calls.h"

namespace engine {

namespace {

constexpr uint8_t kIndexLevel = 1;

struct EntryWriter {
    uint16_t file;
    const TempHandle* spare;
    const uint8_t* record;
    const uint8_t* field;
    bool remove;
    IndexWriter* writer;

    void operator()(const uint8_t* word, uint8_t kind, bool merge) const {
        KeyPath path;
        path.Byte(kIndexLevel).Key(field).Word(word).Key(record);
        if (remove) return Remove(word, path);
        if (kind != kEntryBoth && merge) {
            uint8_t held[kEntryValueRoom];
            uint16_t length = 0;
            writer->Touched();
            WriteIndexQueueNow(file);  // the entries queued so far are read too
            if (LocalGet(file, path.data(), held, &length)) {
                const bool same = length == 0 || (length == 1 && held[0] == kind);
                if (!same) LocalPut(file, path.data(), nullptr, nullptr);
                return;
            }
        }
        writer->Put(path.data(), kind);
    }

    // Takes the record out of the word's sub-level, and the sub-level away
    // when no record is left in it: the level is read first, and when the
    // record is all it holds, it goes whole in one delete.
    void Remove(const uint8_t* word, const KeyPath& path) const {
        if (RemoveFound(path)) return;
        KeyPath level;
        level.Byte(kIndexLevel).Key(field).Word(word);
        if (!LocalGetPtr(file, level.data(), spare->get())) return;
        uint8_t key[kKeyRoom];
        uint8_t value[kEntryValueRoom];
        uint16_t length = 0;
        const bool only = LocalNext(spare->get(), key, value, &length) && key[1] == record[1] &&
                          std::memcmp(key + 2, record + 2, record[1]) == 0 &&
                          !LocalNext(spare->get(), key, value, &length);
        LocalDelete(file, only ? level.data() : path.data());
    }

    // The same in one search: the record's entry found, its neighbours in
    // the leaf tell whether the word's sub-level holds another record. False,
    // with nothing done, when the leaf does not tell (the sub-level begins
    // in a block before) or the entry is not found where a search leads.
    bool RemoveFound(const KeyPath& path) const {
        using namespace tree;
        CallScope call(file);
        if (!call.begun() || !WriteRefusal(call).ok()) return false;
        Path rel;
        if (!ParseKey(path.data(), &rel)) return false;
        const Path abs = call.place->level + rel;
        // A word's records go in ascending order: from where the last
        // removal from the word's sub-level left off.
        Found r;
        if (!FoundAfterDeleted(call.file, abs, &r)) r = FindKey(call, abs);
        if (!r.result.ok() || !r.found) return false;
        const BlockDesc* d = GetBlock(call.file, r.blk);
        Entry self, next;
        if (!d || !DecodeEntry(d->entries, d->used, r.off, &self) || self.state != kEntryPlain)
            return false;
        const bool follows = DecodeEntry(d->entries, d->used, self.nextOffset, &next);
        const auto take = [&] {
            if (DeleteFound(call, abs, r)) NoteDeletedAt(call.file, abs, r.blk, r.off);
            return true;
        };
        if (follows && next.state == kEntryPlain) return take();  // a record after it stays
        // The entry before it in the leaf: a record that stays, or the
        // sub-level's own open when it is the first record.
        Entry before{};
        bool any = false;
        for (uint16_t o = d->first; o < r.off; o = before.nextOffset) {
            if (!DecodeEntry(d->entries, d->used, o, &before)) return false;
            any = true;
        }
        if (!any || before.nextOffset != r.off) return false;
        if (before.state == kEntryPlain) return take();
        if (before.state != kEntrySubLevel || !follows || next.state != kEntryClose) return false;
        // The record is all the sub-level holds: it goes whole.
        Found open = r;
        open.off = before.offset;
        open.nextOff = before.nextOffset;
        open.state = kEntrySubLevel;
        open.matched = r.matched - 1;
        DeleteFound(call, ParentOf(abs), open);
        return true;
    }
};

}  // namespace

void IndexValue(uint16_t file, const uint8_t* record, const uint8_t* field, const TempHandle& spare,
                bool merge, bool remove, IndexScanContext* ctx) {
    IndexWriter writer(file);
    BreakValue(ctx, merge, EntryWriter{file, &spare, record, field, remove, &writer});
}

}  // namespace engine
