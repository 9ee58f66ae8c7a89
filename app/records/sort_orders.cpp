// Sort keys through the engine, inverted keys, custom value-list orders and
// the sort work level.
#include "app/records/sort_orders.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/records/value_accessors.h"
#include "app/records/value_lists.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/find_buffers.h"
#include "app/slots/key_paths.h"
#include "plat/assert.h"
#include "slots/slot_internal.h"

namespace {

// Bytes of a custom-order key kept after the three position bytes, so that
// the finished key stays within the record sort's 60.
constexpr uint8_t kCustomKeyCut = 57;
constexpr uint8_t kUnlisted = 0xFE;
// 240/8/s: the sort work levels, one per prepared sort order.
constexpr uint8_t kSortWorkLevels = catalog::sort_work::kSetSorts;

void CopyCounted(const uint8_t* from, uint8_t* to, size_t room) {
    const size_t n = std::min<size_t>(from[0], room - 1);
    to[0] = uint8_t(n);
    std::memcpy(to + 1, from + 1, n);
}

uint16_t LocalHandle(slots::Slot slot, bool* local) {
    const slots::FileSlot& s = slots::internal::Entry(slot);
    *local = slots::internal::IsLocal(s);
    return s.handle;
}

}  // namespace

SortEntry ReadSortEntry(std::span<const uint8_t, kSortEntryBytes> bytes) {
    SortEntry e;
    e.language = bytes[0];
    e.flags = bytes[1];
    CopyCounted(&bytes[2], e.fieldKey.data(), e.fieldKey.size());
    CopyCounted(&bytes[8], e.relationKey.data(), e.relationKey.size());
    CopyCounted(&bytes[14], e.valueListKey.data(), e.valueListKey.size());
    return e;
}

size_t WriteSortEntry(const SortEntry& e, std::span<uint8_t, kSortEntryBytes> out) {
    std::fill(out.begin(), out.end(), uint8_t(0));
    out[0] = e.language;
    out[1] = e.flags;
    CopyCounted(e.fieldKey.data(), &out[2], 6);
    CopyCounted(e.relationKey.data(), &out[8], 6);
    CopyCounted(e.valueListKey.data(), &out[14], 6);
    return kSortEntryFixedBytes + out[14];
}

void DisposeSortDescriptors(SortFieldDescriptor** list) {
    while (*list) {
        SortFieldDescriptor* next = (*list)->next;
        delete *list;
        *list = next;
    }
}

void SlotSortKey(slots::Slot slot, const uint8_t* fieldKey, const uint8_t* value, uint8_t* out) {
    bool local = false;
    const uint16_t handle = LocalHandle(slot, &local);
    if (!local) {
        std::memcpy(out, kNoWordSortKey.data(), kNoWordSortKey.size());
        return;
    }
    IndexScanContext* c = FindContext(ScanContext::kSortKeys);
    c->value = const_cast<uint8_t*>(value);  // the scanner reads value[1..length] only
    c->length = value[0];
    LocalSortKey(handle, fieldKey, out, c);
}

bool HasSortKey(DocumentRecord* document, const uint8_t* fieldKey, const uint8_t* value) {
    uint8_t key[kSortKeyRoom];
    SlotSortKey(document->databaseFile, fieldKey, value, key);
    return key[0] > 0 && key[1] != 0;
}

void InvertSortKey(uint8_t* key, uint8_t kind) {
    uint8_t n = key[0];
    for (uint8_t i = 1; i <= n; ++i) key[i] = uint8_t(0xFF - key[i]);
    if (kind == kFieldText) {
        key[++n] = 0xFF;
    } else if (kind == kFieldNumber && n > 0) {
        if (n == 1 && key[1] == 0x7F) {
            key[1] = 0x80;
        } else if (key[n] == 0) {
            --n;
        } else if ((key[n] & 0x0F) != 0x0F) {
            key[++n] = 0xFF;
        }
    }
    key[0] = n;
}

namespace {

// The engine's key of a value as the sort field sorts it: the field's
// summary (with the entry's language when it overrides) placed in the
// sort-key context.
void FieldSortKey(const SortFieldDescriptor& field, const uint8_t* text, uint32_t length,
                  uint8_t* out) {
    bool local = false;
    const uint16_t handle = LocalHandle(field.document->databaseFile, &local);
    if (!local) {
        std::memcpy(out, kNoWordSortKey.data(), kNoWordSortKey.size());
        return;
    }
    // The scanner wants a byte before the characters for a length byte; a
    // short value is copied behind one, a long one into a buffer of its own.
    static uint8_t shortValue[1 + 1024];
    std::vector<uint8_t> longValue;
    uint8_t* value = shortValue;
    if (length >= sizeof shortValue) {
        longValue.resize(length + 1u);
        value = longValue.data();
    }
    value[0] = uint8_t(std::min<uint32_t>(length, 255));
    if (length) std::memcpy(value + 1, text, length);

    IndexScanContext* c = FindContext(ScanContext::kSortKeys);
    c->value = value;
    c->length = length;
    c->summary = field.summary;
    if (field.flags & kSortOverride) c->summary.indexLanguage = field.language;
    // With no field key the engine keeps the summary placed here; the file's
    // format record is loaded when the context's file number is another's.
    LocalSortKey(handle, nullptr, out, c);
}

}  // namespace

void SortKeyOfValue(const SortFieldDescriptor& field, const uint8_t* text, uint32_t length,
                    uint8_t* out) {
    FieldSortKey(field, text, length, out);
    if (field.flags & kSortDescending) return InvertSortKey(out, field.summary.type);
    if (!(field.flags & kSortByValueList) || field.orderLevel[0] == 0) return;
    KeyPath path;
    AddCountedKey(path.Add(KeyPathView::At(field.orderLevel.data())), out);
    uint8_t position[256];
    const bool listed = path.ok() && path.bytes()[0] <= kKeyMaxBytes &&
                        SlotGet(field.document->scratchFile, path.data(), position) &&
                        position[0] == 3;
    const uint8_t n = std::min(out[0], kCustomKeyCut);
    std::memmove(out + 4, out + 1, n);
    out[0] = uint8_t(n + 3);
    for (int i = 0; i < 3; ++i) out[1 + i] = listed ? position[1 + i] : kUnlisted;
}

void BuildCustomOrder(SortFieldDescriptor* field, const uint8_t* level,
                      std::span<const std::span<const uint8_t>> items) {
    // A level path past the descriptor's room (a long entry key read from
    // the file) builds no table: the field sorts by its plain keys.
    if (level[0] >= field->orderLevel.size()) return;
    const slots::Slot third = field->document->scratchFile;
    slots::Slot work = slots::kNoSlot;
    NewSlot(&work);
    SlotCreateLevel(third, level, work);
    CopyKey(field->orderLevel, level);
    uint16_t position = 0;
    for (std::span<const uint8_t> item : items) {
        ++position;
        uint8_t key[kSortKeyRoom];
        FieldSortKey(*field, item.data(), uint32_t(item.size()), key);
        KeyPath component;
        const uint8_t stored[] = {3, 0, uint8_t(position >> 8), uint8_t(position)};
        SlotPut(work, AddCountedKey(component, key).data(), stored);
    }
    SlotFreeId(work);
}

void NewSortWorkLevel(DocumentRecord* document, uint8_t* workKey) {
    const slots::Slot third = document->scratchFile;
    slots::Slot work = slots::kNoSlot;
    NewSlot(&work);
    SlotOpenLevel(third, KeyPath{catalog::scratch::kSortWork}.data(), work);
    SlotOpenLevel(work, KeyPath{kSortWorkLevels}.data(), work);
    uint8_t serial[16] = {0};
    do {
        if (!IncrementSerialValue(serial)) break;
    } while (SlotKeyExists(work, serial));
    SlotCreateLevel(work, serial, work);
    SlotFreeId(work);
    const KeyPath path =
        KeyPath{catalog::scratch::kSortWork, kSortWorkLevels}.Add(KeyPathView::At(serial));
    // Two one-byte keys and a serial of at most 8 bytes: 14 bytes.
    QX_ASSERT(path.ok() && path.bytes().size() <= kSortWorkKeyRoom);
    CopyKey(std::span(workKey, kSortWorkKeyRoom), path.data());
}

void PrepareSortOrder(DocumentRecord* document, SortFieldDescriptor** list, slots::Slot sortOrder) {
    NewSortWorkLevel(document, document->sortWorkKey.data());
    SortFieldDescriptor** tail = list;
    while (*tail) tail = &(*tail)->next;
    uint8_t key[kReturnedKeyRoom];
    std::array<uint8_t, kSortEntryBytes> raw{};
    for (raw.fill(0); SlotNextFixed(sortOrder, key, raw); raw.fill(0)) {
        const SortEntry e = ReadSortEntry(raw);
        if (e.flags & kSortSkip) continue;
        FieldRefRecord ref;
        if (!ResolveFieldRefByParts(document, e.relationKey.data(), e.fieldKey.data(), &ref))
            continue;
        const FieldDefSummary& s = ref.summary;
        if (s.type == 0 || s.type == kFieldContainer || s.fieldClass == kFieldGlobal) continue;
        auto* d = new SortFieldDescriptor;
        d->flags = e.flags;
        if (e.flags & kSortOverride) d->language = e.language;
        d->document = ref.resolved;
        std::memcpy(d->fieldKey.data(), ref.fieldKey.data(), ref.fieldKey[0] + 1u);
        d->summary = s;
        const bool stored = s.fieldClass == kFieldData || s.fieldClass == kFieldStoredCalc;
        d->sortsByKeys = stored && s.type >= kFieldText && s.type <= kFieldTime;
        d->relationKey = e.relationKey;
        d->ref = ref;
        // A read hook must see every value, so its file's values are read the long way.
        d->directRead = stored && e.relationKey[0] == 0 && !ref.resolved->readHook;
        if (e.flags & kSortByValueList) {
            // The field's custom order level: the work level, then the entry's key.
            const KeyPath level = KeyPath{}
                                      .Add(KeyPathView::At(document->sortWorkKey.data()))
                                      .Add(KeyPathView::At(key));
            ValueListReader* reader = nullptr;
            if (OpenValueList(document, ref.resolved, e.valueListKey.data(), &reader, &ref, 0, 0) ==
                0) {
                std::vector<std::vector<uint8_t>> items;
                uint8_t item[256];
                while (CollectValueListItems(reader, 1, item))
                    items.emplace_back(item + 1, item + 1 + item[0]);
                CloseValueList(reader);
                std::vector<std::span<const uint8_t>> spans(items.begin(), items.end());
                BuildCustomOrder(d, level.data(), spans);
            }
        }
        *tail = d;
        tail = &d->next;
    }
}
