// Loading a scan context for a call on one field of one file: the file's
// format record, the field's summary and its language's character table
// are kept in the context and read again only when they change.
#include <algorithm>
#include <bit>

#include "engine/records.h"
#include "intl/word_scanner.h"

namespace engine {
namespace {

constexpr uint8_t kFormatPath[] = {4, 1, 2, 1, 13};  // 2, 13
constexpr uint16_t kRecordRoom = 1024;               // any stored record fits
constexpr int kSerialMaxBytes = 8;

bool LoadFormat(uint16_t file, uint32_t fileNumber, IndexScanContext* c) {
    uint8_t value[kRecordRoom];
    uint16_t length = 0;
    if (!LocalGet(file, kFormatPath, value, &length) || length == 0) {
        c->fileNumber = 0;
        return false;
    }
    ReadIntlFormatRec(value, length, &c->format);
    c->fileNumber = fileNumber;
    return true;
}

}  // namespace

void CutToFieldId(uint8_t* key) {
    if (key[0] < 2 || key[1] < 1) return;
    const int n = std::min(std::countl_one(key[2]) + 1, kSerialMaxBytes);
    if (key[1] <= n) return;
    key[0] = static_cast<uint8_t>(1 + n);
    key[1] = static_cast<uint8_t>(n);
}

bool PrepareScanContext(uint16_t file, const uint8_t* fieldKey, IndexScanContext* c) {
    const FileRecord* record = LocalGetFilePtr(file);
    if (!record) return false;
    if (c->fileNumber != record->fileNumber && !LoadFormat(file, record->fileNumber, c))
        return false;
    if (fieldKey && fieldKey[0] != 0 && !FD_GetFieldDefinition(file, fieldKey, &c->summary))
        return false;
    if (c->summary.indexLanguage != c->language) {
        if (!LoadCharacterTable(c->summary.indexLanguage, c->table)) {
            c->language = kNoLanguage;
            return false;
        }
        c->language = c->summary.indexLanguage;
    }
    return true;
}

}  // namespace engine
