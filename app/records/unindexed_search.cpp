// A scratch index of one field in a level of the document's third slot.
//
// The engine caches field summaries per file, not per level, and an index
// scan record keeps the format record of the file it last loaded. The
// scratch level lies in a file whose own summaries may be cached: its
// summary goes in through the cache (FD_PutFieldDefinition), the scan
// record forgets its format before and after, and the summary is dropped
// when done, so that neither a later scratch index nor the file itself
// reads a stale type or format.
#include "records/unindexed_search.h"

#include <array>
#include <cstring>

#include "app/files/documents.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/records/field_values.h"
#include "app/records/relation_table.h"
#include "app/records/value_accessors.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/find_buffers.h"
#include "app/slots/key_paths.h"
#include "app/support/memory_calls.h"
#include "app/support/progress.h"
#include "engine/field_defs.h"
#include "engine/find.h"
#include "engine/indexes.h"
#include "records/find_progress.h"
#include "records/object_store.h"

using namespace catalog;

namespace {

using slots::Slot;
using Key = std::array<uint8_t, kReturnedKeyRoom + 1>;

constexpr KeyPath kScratchLevel{scratch::kFindWork, find_work::kUnindexed};
constexpr KeyPath kFormatPath{top::kDocument, document::kFormats};
constexpr KeyPath kAllRecords{top::kAllRecords};

// 5/R/F with the repetition's suffix.
KeyPath ValuePath(const uint8_t* record, const uint8_t* field, uint16_t repetition) {
    std::array<uint8_t, 256> f{};
    CopyKey(f, field);
    AppendRepetitionSuffix(f.data(), repetition);
    return RecordPath(record).Add(KeyPathView::At(f.data()));
}

// Copies every repetition of the record's value into the scratch level. A
// record that cannot be read contributes nothing.
void CopyValues(DocumentRecord* d, const uint8_t* record, FieldRefRecord ref, uint16_t repetitions,
                Slot scratch) {
    RelationInstance* instance = nullptr;
    if (!OpenRelationInstance(d, record, nullptr, 0, &instance)) return;
    for (uint16_t r = 1; r <= repetitions; ++r) {
        ref.repetition = int16_t(r);
        uint8_t text[256] = {0};
        FieldValueAccessor value{};
        InitValueAccessor(text, NewHandle(0), 0, &value);
        if (GetFieldValue(instance, &ref, &value) == 0 && value.length > 0) {
            const uint8_t* bytes =
                value.text ? value.text + 1 : reinterpret_cast<const uint8_t*>(*value.value);
            const size_t n = std::min<size_t>(size_t(value.length), slots::kPutValueMax);
            SlotPutSized(scratch, ValuePath(record, ref.fieldKey.data(), r).data(),
                         std::span<const uint8_t>(bytes, n));
        }
        DisposeValueAccessor(&value);
        DisposeHandle(value.value);
    }
    CloseRelationInstance(&instance);
}

}  // namespace

uint8_t SearchUnindexed(DocumentRecord* d, const uint8_t* criterion, const uint8_t* field,
                        Slot into, ProgressRef progress) {
    FieldRefRecord ref{};
    if (!ResolveFieldRefByParts(d, kEmptyString, field, &ref) ||
        ref.summary.fieldClass == kFieldNone)
        return kFindInvalid;
    const uint16_t repetitions = GetFieldRepetitionCount(d, field);
    int32_t remaining = d->recordCount;
    SetProgressText(progress, kFindProgressTextItem, kFindStrings, kUnindexedText);
    SetProgressRange(progress, 0, remaining);

    WorkSlot scratch, list;
    SlotCreateLevel(d->scratchFile, kScratchLevel.data(), scratch.slot);
    const uint16_t h = SlotEntry(scratch.slot).handle;
    IndexScanContext* ctx = FindContext(ScanContext::kOwn);
    ctx->fileNumber = 0;
    FieldDefSummary s = ref.summary;
    s.fieldClass = kFieldData;
    s.indexFlags = kFieldIndexed;
    FD_PutFieldDefinition(h, field, &s);
    std::array<uint8_t, 256> format{};
    uint16_t formatLength = 0;
    if (SlotGetSized(d->workingFile, kFormatPath.data(), format, &formatLength) && formatLength)
        SlotPutSized(scratch.slot, kFormatPath.data(), std::span(format.data(), formatLength));

    uint8_t result = kFindNothing;
    if (SlotFindLevel(LevelSlotFor(d, kAllRecords.data()), kAllRecords.data(), list.slot)) {
        Key record{};
        while (SlotNextKey(list.slot, record.data())) {
            CopyValues(d, record.data(), ref, repetitions, scratch.slot);
            ++SlotState().hostBusyCount;
            LocalInvert(h, record.data(), field, ctx);
            --SlotState().hostBusyCount;
            if (!UpdateProgress(progress, std::max(--remaining, 0))) {
                result = kFindCancelled;
                break;
            }
        }
    }
    if (result != kFindCancelled) {
        ++SlotState().hostBusyCount;
        result = LocalFind(h, criterion, field, SlotEntry(into).handle, ctx);
        --SlotState().hostBusyCount;
    }
    ctx->fileNumber = 0;
    FD_FlushDefinitions(h, field);
    SlotDelete(d->scratchFile, kScratchLevel.data());
    SetProgressText(progress, kFindProgressTextItem, kFindStrings, kFindingText);
    SetProgressRange(progress, 0, 0);
    return result;
}
