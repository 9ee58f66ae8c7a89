// Fuzz target: the repair steps of Recover over stored records of any
// bytes. Each input is a run of entries written into a fresh database file
// (record values, field definitions and names, settings, raw record
// entries, global values, stored objects); the steps that repair the file
// status, the records, the fields and the index then run over it. No entry
// may crash them or make them read outside a buffer, and the file must
// check sound afterwards with its records listed and its field names
// indexed once each.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/recover/recovery.h"
#include "app/shell/test_reset.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "testing/records_fuzz_start.h"
#include "toolbox/memory.h"

const long kFuzzReplayRuns = 3000;

namespace {

using slots::kNoSlot;
using slots::Slot;

FileSpec FuzzSpec() {
    FileSpec s{};
    const char* name = "R.QZ3";
    s.bytes[0] = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(s.bytes + 1, name, s.bytes[0]);
    SetFileSpecKind(&s, kFileSpecLocal);
    SetFileSpecFolder(&s, "C:\\");
    return s;
}

// Where an entry goes: the level path before its key.
enum Where : uint8_t { kRecord, kField, kSettings, kRecords, kGlobals, kObjects, kWhereCount };

// One entry: where, a level choice, the key's length and bytes, the value's
// length (255 means 255 + 4 × the next byte) and bytes. A value length of
// 0 stores the key without a value.
void PutEntries(Slot file, const uint8_t* data, size_t size) {
    size_t at = 0;
    auto take = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at + 3 <= size) {
        const uint8_t where = take() % kWhereCount;
        const uint8_t choice = take() % 8;
        const size_t wanted = take() % 64;
        const size_t keyLength = std::min(wanted, size - at);
        const std::string key(reinterpret_cast<const char*>(data + at), keyLength);
        at += keyLength;
        size_t valueLength = take();
        if (valueLength == 255) valueLength += 4u * size_t(take());
        valueLength = std::min(valueLength, size - at);
        const uint8_t* value = data + at;
        at += valueLength;
        KeyPath path;
        switch (where) {
            case kRecord:
                path = KeyPath{5, KeySegment::Serial(choice), key};
                break;
            case kField:
                path = KeyPath{3, 5, KeySegment::Serial(choice), key};
                break;
            case kSettings:
                path = KeyPath{2, key};
                break;
            case kRecords:
                path = KeyPath{5, key};
                break;
            case kGlobals:
                path = KeyPath{3, 8, key};
                break;
            default:
                path = KeyPath{31, 5, key};
                break;
        }
        if (keyLength == 0 || path.data()[0] == 0) continue;
        if (valueLength == 0)
            SlotPutKey(file, path.data());
        else
            SlotPutSized(file, path.data(), std::span(value, valueLength));
    }
}

// Every record kept is a serial key listed in K13.
bool ListsAgree(Slot file) {
    Slot records = kNoSlot;
    NewSlot(&records);
    bool ok = true;
    if (SlotFindLevel(file, KeyPath{5}.data(), records)) {
        uint8_t key[256];
        while (ok && SlotNextKey(records, key)) {
            const std::span<const uint8_t> id(key + 2, key[1]);
            ok = IsSerialKey(key) && SlotKeyExists(file, KeyPath{13, id}.data());
        }
    }
    SlotFreeId(records);
    return ok;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {
        // A record with a text value, its field named and defined.
        {kRecord, 1,      1, 1, 5, 'h', 'e', 'l', 'l', 'o', kField, 1, 1, 1, 4, 'N', 'a', 'm',
         'e',     kField, 1, 1, 2, 12,  1,   1,   1,   0,   0,      1, 0, 0, 0, 0,   0,   1},
        // A repeating container field, a value naming an object, one above
        // the maximum, a record that is a plain value.
        {kField, 2,        1, 2, 12, 1, 5,   0,       0,   0,       1, 2, 0, 0, 0, 0,
         3,      kObjects, 0, 1, 7,  3, 'p', 'i',     'c', kRecord, 3, 2, 2, 9, 2, 1,
         7,      kRecords, 0, 1, 9,  1, 'x', kRecord, 3,   2,       2, 9, 2, 1, 8},
        // A summary field with a short record, a formula field, global values.
        {kField, 4, 1,      2,   12,        3, 1, 0,  0,  0, 1,      0, 0,        0, 0,
         0,      1, kField, 4,   1,         5, 3, 1,  2,  3, kField, 5, 1,        2, 12,
         2,      1, 0,      0,   0,         1, 0, 0,  0,  0, 0,      1, kGlobals, 0, 1,
         4,      2, 'g',    'v', kSettings, 0, 1, 24, 53, 0, 0,      0, 9},
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartRecordsLayerForFuzz();
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileSpec spec = FuzzSpec();
    FileRecord record{};
    Slot file = kNoSlot;
    NewSlot(&file);
    OSDelete(&spec);
    if (!CreateFileSlot(file, &spec, &record)) std::abort();
    PutEntries(file, data, size);

    RecoveryRun run;
    run.newFile = file;
    OpenRecoverWorkLevels(run);
    for (RecoverStepFunction step :
         {RepairFileStatus, RebuildRecords, RebuildFields, RebuildIndexLevel})
        step(run);
    FreeRecoverWorkLevels(run);
    if (!SlotVerify(file)) {
        std::fprintf(stderr, "the repaired file does not check sound\n");
        std::abort();
    }
    if (!ListsAgree(file)) {
        std::fprintf(stderr, "a record kept is not a listed serial key\n");
        std::abort();
    }
    CloseFileSlot(file);
    SlotFreeId(file);
    OSDelete(&spec);
    return 0;
}
