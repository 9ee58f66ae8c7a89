// Field summaries through the engine's definition cache.
#include "app/records/field_definitions.h"

#include <cstring>

#include "app/files/documents.h"
#include "app/records/catalog_keys.h"
#include "toolbox/intl_text.h"

namespace {
// The index language a field without a stored summary gets, until documents
// keep their own format record.
constexpr uint8_t kDefaultIndexLanguage = 0;
}  // namespace

void GetFieldDefinition(DocumentRecord* doc, const uint8_t* fieldKey, FieldDefSummary* summary) {
    uint8_t key[256];
    std::memcpy(key, fieldKey, size_t(fieldKey[0]) + 1);
    TrimSerialKey(key);
    if (FD_GetFieldDefinition(SlotEntry(doc->writableFile).handle, key, summary)) return;
    *summary = FieldDefSummary{};
    summary->indexLanguage = kDefaultIndexLanguage;
    summary->codeSet = uint8_t(OIUIndexLang2CodeSet(kDefaultIndexLanguage));
    summary->access = 1;
    summary->repetitions = 1;
}

void GetFieldClassType(DocumentRecord* doc, const uint8_t* fieldKey, uint8_t* fieldClass,
                       uint8_t* type) {
    FieldDefSummary summary;
    GetFieldDefinition(doc, fieldKey, &summary);
    *fieldClass = summary.fieldClass;
    *type = summary.type;
}
