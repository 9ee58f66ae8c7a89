// Setup records: one 1570-byte long value per key, offsets fixed.
#include "app/files/setup_records.h"

#include <algorithm>
#include <cstring>

#include "app/slots/byte_order.h"
#include "app/slots/long_value_slots.h"
#include "toolbox/memory.h"

namespace {

// Converts between a stored setup record and a SetupRecord made of a 14-byte head and two file
// specs. The head's byte order is swapped in both directions. Reading tries the document's
// writable file first and then its database file; writing goes to the writable file alone, whose
// record therefore takes precedence. A handle from ReadSetupRecord belongs to the caller, who must
// dispose of it.
constexpr size_t kHeadSize = 14;
constexpr size_t kPathRoom = 260;  // zero-terminated
constexpr size_t kNameRoom = 256;  // length-prefixed
// The fields adjoin: 538 + 260 = 798, 798 + 256 = 1054, 1054 + 260 = 1314, and 1314 + 256 = 1570,
// the record's end.
constexpr size_t kFirstPathAt = 538, kFirstNameAt = 798;
constexpr size_t kSecondPathAt = 1054, kSecondNameAt = 1314;

uint32_t SizeOf(Handle h) {
    uint32_t size = 0;
    return MemGetHandleSize(h, &size) == 0 ? size : 0;
}

void ToSpec(const uint8_t* stored, size_t pathAt, size_t nameAt, FileSpec* spec) {
    std::memcpy(spec->bytes + file_spec::kName, stored + nameAt, kNameRoom);
    std::memcpy(spec->bytes + file_spec::kFolder, stored + pathAt, kPathRoom);
    // A stored path that fills all 260 bytes still gets its terminator.
    spec->bytes[file_spec::kFolder + kPathRoom - 1] = 0;
    spec->bytes[file_spec::kRefKey] = 0;
    spec->bytes[file_spec::kKind] = kFileSpecLocal;  // 16-bit 1, machine order
    spec->bytes[file_spec::kKind + 1] = 0;
}

void FromSpec(const FileSpec& spec, size_t pathAt, size_t nameAt, uint8_t* stored) {
    std::memcpy(stored + nameAt, spec.bytes + file_spec::kName, kNameRoom);
    std::memcpy(stored + pathAt, spec.bytes + file_spec::kFolder, kPathRoom);
    stored[pathAt + kPathRoom - 1] = 0;
}

}  // namespace

Handle ReadSetupRecord(DocumentRecord* document, const uint8_t* key) {
    Handle h = nullptr;
    int32_t length = 0;
    bool found = SlotBigGet(document->writableFile, key, &h, &length);
    if (!found && document->databaseFile != document->writableFile)
        found = SlotBigGet(document->databaseFile, key, &h, &length);
    // Both the reported length and the handle's real size must suffice, since callers read at
    // fixed offsets. Anything less is disposed of and the key deleted from the writable file.
    if (found && length >= int32_t(kSetupRecordSize) && SizeOf(h) >= kSetupRecordSize) return h;
    if (h) MemDisposeHandle(h);
    SlotDelete(document->writableFile, key);
    return nullptr;
}

bool GetSetupRecord(DocumentRecord* document, const uint8_t* key, SetupRecord* setup) {
    Handle h = ReadSetupRecord(document, key);
    if (!h) return false;
    const auto* stored = reinterpret_cast<const uint8_t*>(*h);
    ToSpec(stored, kFirstPathAt, kFirstNameAt, &setup->first);
    ToSpec(stored, kSecondPathAt, kSecondNameAt, &setup->second);
    uint8_t head[kHeadSize];
    std::memcpy(head, stored, kHeadSize);
    SwapSetupHead(head);
    std::memcpy(setup->head.data(), head, kHeadSize);
    MemDisposeHandle(h);
    return true;
}

void PutSetupRecord(DocumentRecord* document, const uint8_t* key, const SetupRecord& setup) {
    // Starting from the existing record preserves bytes 14 to 537, which nothing below writes.
    Handle h = ReadSetupRecord(document, key);
    if (!h && MemNewHandle(&h, kSetupRecordSize, 1) != 0) return;
    auto* stored = reinterpret_cast<uint8_t*>(*h);
    std::memcpy(stored, setup.head.data(), kHeadSize);
    SwapSetupHead(stored);
    FromSpec(setup.first, kFirstPathAt, kFirstNameAt, stored);
    FromSpec(setup.second, kSecondPathAt, kSecondNameAt, stored);
    SlotBigPut(document->writableFile, key, h, int32_t(kSetupRecordSize));
    MemDisposeHandle(h);
}
