// Field summaries through the engine's definition cache.
#include "app/records/field_definitions.h"

#include <cstring>

#include "app/files/documents.h"
#include "app/slots/catalog_keys.h"
#include "app/support/languages.h"
#include "slots/slot_internal.h"

void GetFieldDefinition(DocumentRecord* doc, const uint8_t* fieldKey, FieldDefSummary* summary) {
    // A key with a repetition suffix is cut to its field's serial number;
    // most keys are that already and go as they are.
    const uint8_t* key = fieldKey;
    uint8_t cut[256];
    if (!IsSerialKey(fieldKey)) {
        std::memcpy(cut, fieldKey, size_t(fieldKey[0]) + 1);
        TrimSerialKey(cut);
        key = cut;
    }
    if (FD_GetFieldDefinition(slots::internal::Entry(doc->writableFile).handle, key, summary))
        return;
    // A missing field (class 0): the document's language when the language
    // list offers it, and the code set of the document's format record.
    *summary = FieldDefSummary{};
    summary->indexLanguage = CodeSetForLanguage(doc->format.language);
    summary->codeSet = doc->format.codeSet;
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
