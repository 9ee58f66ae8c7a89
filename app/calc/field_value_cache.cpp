// The stored field values kept for the record evaluated last.
#include "calc/field_value_cache.h"

#include <array>
#include <cstring>

#include "app/files/documents.h"
#include "app/records/access.h"
#include "app/records/relation_instance.h"
#include "app/records/relation_table.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"
#include "engine/block_cache.h"

namespace {

// Formulas name few fields; past this many the rest are read each time.
constexpr size_t kKeptFields = 16;

// What decides which stored values a read gives, besides the field.
struct ReadIdentity {
    const DocumentRecord* document = nullptr;
    const RelationInstance* instance = nullptr;
    // Values are kept for one record at a time, so a move to another record changes this key and
    // leaves nothing to be found.
    std::array<uint8_t, 8> recordKey{};
    int16_t editDepth = 0;
    int16_t recordsInEdit = 0;
    uint8_t editCopyTaken = 0;
    uint8_t directMode = 0;
    uint32_t stamp = 0;
    // All members take part, so one that differs is enough to miss. Whatever else comes to
    // influence a read has to be added here and filled in by IdentityOf.
    bool operator==(const ReadIdentity&) const = default;
};

// Field key and repetition together name an entry, so repetitions 1 and 2 of one field take two of
// the 16 places.
struct KeptEntry {
    std::array<uint8_t, 6> fieldKey{};
    int16_t repetition = 0;
    KeptFieldValue value;
};

// One identity stands for all entries. Only the first count entries mean anything; those beyond
// hold leftovers, since a reset merely sets count to 0.
struct KeptValues {
    ReadIdentity identity;
    size_t count = 0;
    std::array<KeptEntry, kKeptFields> entries;
};

KeptValues g_kept;

struct KeptReference {
    std::array<uint8_t, 256> operand{};
    FieldRefRecord ref;
};

struct KeptReferences {
    const DocumentRecord* document = nullptr;
    uint32_t stamp = 0;
    size_t count = 0;
    std::array<KeptReference, kKeptFields> entries;
};

KeptReferences g_references;

// Reads through r unchecked. PushFieldValue gets here only after KeepsValueOf has answered true,
// which rules out a null instance.
ReadIdentity IdentityOf(const RelationInstance* r, uint32_t stamp) {
    ReadIdentity i;
    i.document = r->document;
    i.instance = r;
    i.recordKey = r->recordKey;
    i.editDepth = r->editDepth;
    i.recordsInEdit = RecordState().recordsInEdit;
    i.editCopyTaken = r->editCopyTaken;
    i.directMode = r->directMode;
    i.stamp = stamp;
    return i;
}

// The change stamp follows writes to local files, so it cannot vouch for values that come from a
// guest slot.
bool Local(slots::Slot s) {
    return SlotEntry(s).kind != slots::SlotKind::kGuest;
}

}  // namespace

bool KeepsValueOf(const RelationInstance* from, const FieldRefRecord& ref) {
    const uint8_t fieldClass = ref.summary.fieldClass;
    if (fieldClass != kFieldData && fieldClass != kFieldStoredCalc && fieldClass != kFieldGlobal)
        return false;
    const DocumentRecord* d = from ? from->document : nullptr;
    // A null instance leaves d null, so this stops before from->requestMode is read.
    return d && ref.resolved == d && ref.relationKey[0] == 0 && !from->requestMode &&
           ref.summary.access != kAccessNone && !d->readHook && Local(d->workingFile) &&
           Local(d->databaseFile);
}

// The entry is handed out writable: TakeKept stores the parsed number and its format in it, and
// later formulas reuse them.
KeptFieldValue* KeptValueOf(const RelationInstance* from, const FieldRefRecord& ref) {
    if (!(g_kept.identity == IdentityOf(from, HBChangeStamp()))) return nullptr;
    for (size_t i = 0; i < g_kept.count; ++i) {
        KeptEntry& e = g_kept.entries[i];
        if (e.repetition == ref.repetition && e.fieldKey == ref.fieldKey) return &e.value;
    }
    return nullptr;
}

KeptFieldValue* KeepValue(const RelationInstance* from, const FieldRefRecord& ref, uint32_t stamp,
                          const uint8_t* text, DocumentRecord* document) {
    const ReadIdentity now = IdentityOf(from, HBChangeStamp());
    // The reset comes before the refusals below. If a read moves the stamp from 7 to 8, its value
    // is dropped, but the empty cache now stands at 8 and the next read can be kept.
    if (!(g_kept.identity == now)) {
        g_kept.identity = now;
        g_kept.count = 0;
    }
    if (now.stamp != stamp || g_kept.count == kKeptFields) return nullptr;
    // No search for a duplicate is made; the caller reads and keeps only after KeptValueOf found
    // nothing.
    KeptEntry& e = g_kept.entries[g_kept.count++];
    e.fieldKey = ref.fieldKey;
    e.repetition = ref.repetition;
    // Only the parts read while nothing is parsed yet are set.
    e.value.document = document;
    // The entry may still hold an earlier field's number and format. Left true, this flag would
    // let TakeKept use that number for the new text.
    e.value.parsed = false;
    // An empty value is kept too, as a lone length byte of 0, which spares reading the empty field
    // again.
    std::memcpy(e.value.text, text, text[0] + 1u);
    return &e.value;
}

const FieldRefRecord* KeptReferenceOf(const DocumentRecord* document, const uint8_t* operand) {
    // The pointer returned leads into the shared table, so callers copy the record before changing
    // its repetition.
    if (g_references.document != document || g_references.stamp != HBChangeStamp()) return nullptr;
    for (size_t i = 0; i < g_references.count; ++i) {
        const KeptReference& e = g_references.entries[i];
        // The length byte is compared along with the bytes, so an operand that merely begins like
        // a longer one does not match it.
        if (std::memcmp(e.operand.data(), operand, operand[0] + 1u) == 0) return &e.ref;
    }
    return nullptr;
}

void KeepReference(const DocumentRecord* document, const uint8_t* operand, uint32_t stamp,
                   const FieldRefRecord& ref) {
    const uint32_t now = HBChangeStamp();
    if (g_references.document != document || g_references.stamp != now) {
        g_references.document = document;
        g_references.stamp = now;
        g_references.count = 0;
    }
    if (now != stamp || g_references.count == kKeptFields || ref.relationKey[0] != 0 ||
        ref.resolved != document || ref.summary.fieldClass == kFieldNone)
        return;
    KeptReference& e = g_references.entries[g_references.count++];
    std::memcpy(e.operand.data(), operand, operand[0] + 1u);
    // PushFieldValue keeps the reference before it applies a repetition, so one entry serves all
    // repetitions of the field.
    e.ref = ref;
}
