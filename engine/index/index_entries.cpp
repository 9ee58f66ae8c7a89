// Writing and removing the index entries of one field value under 1/F/W/R.
// Removals and merges go through the record calls; plain additions through
// an IndexWriter, which writes them where they go without a record call
// each.
#include "index/index_internal.h"
#include "index/index_queue.h"
#include "index/index_writer.h"

namespace engine {

namespace {

constexpr uint8_t kIndexLevel = 1;

struct EntryWriter {
    uint16_t file;
    uint16_t spare;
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
        KeyPath level;
        level.Byte(kIndexLevel).Key(field).Word(word);
        if (!LocalGetPtr(file, level.data(), spare)) return;
        uint8_t key[kKeyRoom];
        uint8_t value[kEntryValueRoom];
        uint16_t length = 0;
        const bool only = LocalNext(spare, key, value, &length) && key[1] == record[1] &&
                          std::memcmp(key + 2, record + 2, record[1]) == 0 &&
                          !LocalNext(spare, key, value, &length);
        LocalDelete(file, only ? level.data() : path.data());
    }
};

}  // namespace

void IndexValue(uint16_t file, const uint8_t* record, const uint8_t* field, uint16_t spare,
                bool merge, bool remove, IndexScanContext* ctx) {
    IndexWriter writer(file);
    BreakValue(ctx, merge, EntryWriter{file, spare, record, field, remove, &writer});
}

}  // namespace engine
