// Fuzz target: Recover's repair of layouts, scripts, the font table and the
// named-object stores, on a small sound file that each input then damages.
// An input is a run of writes: a place (one of the levels the repair
// walks), a key segment, and a value (0xFF: an empty level instead; place
// 0xFF: the bytes become layout 1's stored object list). The repair steps
// then run over the file; none may crash or read outside its buffers, and
// the file must check sound afterwards.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/layout/layout_lists.h"
#include "app/layout/object_records.h"
#include "app/records/flavor_lists.h"
#include "app/recover/recover_repairs.h"
#include "app/shell/test_reset.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/slots.h"
#include "app/support/memory_calls.h"
#include "engine/file_layer.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "testing/records_fuzz_start.h"
#include "toolbox/memory.h"

const long kFuzzReplayRuns = 3000;

namespace {

using Bytes = std::vector<uint8_t>;
using slots::Slot;

Slot file = slots::kNoSlot;
RecoveryRun run;
FileSpec spec{};
FileRecord record{};

Bytes Path(std::initializer_list<uint8_t> ids) {
    Bytes p{0};
    for (uint8_t id : ids) p.insert(p.end(), {1, id});
    p[0] = uint8_t(p.size() - 1);
    return p;
}

// The levels an input writes into (catalogue ids and 1-byte serial ids).
const std::array<Bytes, 18> kPlaces = {
    Path({4, 5}),       Path({4, 5, 1}), Path({4, 5, 1, 10}), Path({4, 3}),
    Path({4, 5, 1, 3}), Path({17, 5}),   Path({17, 5, 1}),    Path({17, 5, 1, 5}),
    Path({17, 3}),      Path({25}),      Path({31, 5}),       Path({31, 5, 1}),
    Path({251, 5, 1}),  Path({251, 3}),  Path({251, 31}),     Path({33, 3}),
    Path({2}),          Bytes{0},
};

void Put(const Bytes& path, const Bytes& value) {
    SlotPutSized(file, path.data(), value);
}
void PutKey(Bytes path) {
    SlotPutKey(file, path.data());
}
Bytes Join(const Bytes& path, std::initializer_list<uint8_t> segment) {
    Bytes p = path;
    p.insert(p.end(), segment);
    p[0] = uint8_t(p.size() - 1);
    return p;
}

void PutObjectList(const uint8_t* bytes, size_t size) {
    Handle h = NewHandle(uint32_t(size));
    if (!h) return;
    if (size) std::memcpy(*h, bytes, size);
    SlotBigPut(file, Path({4, 5, 1, 4}).data(), h, int32_t(size));
    DisposeHandle(h);
}

LayoutObjectEntry Object(uint8_t kind, uint8_t own) {
    LayoutObjectEntry e{};
    e.kind = kind;
    e.ownKey[0] = 2, e.ownKey[1] = 1, e.ownKey[2] = own;
    return e;
}

// A sound file: one layout with a field, a text, a picture and a group;
// one script; a font table; a picture used once; two relationships.
void BuildFile() {
    if (file != slots::kNoSlot) {
        CloseFileSlot(file);
        OSDelete(&spec);
    } else {
        NewSlot(&file);
    }
    if (!CreateFileSlot(file, &spec, &record)) std::abort();
    run.newFile = file;
    Put(Path({4, 5, 1, 1}), {'F', 'o', 'r', 'm'});
    Put(Path({4, 5, 1, 2}), Bytes(15, 0));
    for (uint8_t own : std::initializer_list<uint8_t>{1, 2}) Put(Path({4, 5, 1, 3, own}), {'a'});
    PutKey(Join(Path({4, 5, 1, 5}), {0}));
    std::vector<LayoutObjectEntry> objects = {Object(8, 0), Object(0, 1), Object(1, 2),
                                              Object(2, 1), Object(9, 0)};
    const uint8_t field[] = {2, 1, 7}, none[] = {0};
    SetFieldObjectKeys(&objects[1], field, none);
    const int16_t list = CreateLayoutLevel(file, Path({4, 5, 1}).data(), Path({4}).data(), false);
    for (const auto& o : objects) AddLayoutObject(list, o);
    SaveLayoutObjects(list);
    DisposeLayoutObjectList(list);
    Put(Path({4, 5, 1, 10, 1, 2}), Bytes(31, 0));
    Put(Join(Path({4, 3}), {2, 0, 1}), {1, 1});
    Put(Path({17, 5, 1, 1}), {'S'});
    Put(Join(Path({17, 5, 1, 5}), {2, 0, 1}), {35, 0, 0, 0});
    Put(Join(Path({17, 3}), {2, 0, 1}), {1, 1});
    Put(Join(Path({25}), {2, 0, 0}), {'G', 'e', 'n', 'e', 'v', 'a'});
    Put(Join(Path({25}), {2, 0, 1}), {'T', 'i', 'm', 'e', 's'});
    FlavorList entry;
    ClearFlavorList(&entry);
    std::array<uint8_t, 256> stored{};
    const size_t n = StoreFlavorList(entry, std::span<uint8_t>(stored.data(), stored.size()));
    Put(Path({31, 5, 1, 1}), Bytes(stored.begin(), stored.begin() + long(n)));
    for (uint8_t name : std::initializer_list<uint8_t>{1, 2}) Put(Path({251, 5, name, 1}), {'r'});
    Put(Path({251, 31, 1}), {'R'});
    Put(Join(Path({251, 3}), {4, 0, 0, 0, 0}), {1, 1});
}

// Applies the input's writes, up to one that the input cuts short.
void Damage(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t place = data[at++];
        if (place == 0xFF) {
            const size_t wanted = data[at++];
            const size_t n = std::min(wanted, size - at);
            PutObjectList(data + at, n);
            at += n;
            continue;
        }
        Bytes path = kPlaces[place % kPlaces.size()];
        const uint8_t keyLength = std::min<uint8_t>(data[at++], 62);
        if (at + keyLength + 1 > size) return;
        if (keyLength) {
            path.push_back(keyLength);
            path.insert(path.end(), data + at, data + at + keyLength);
            path[0] = uint8_t(path.size() - 1);
        }
        at += keyLength;
        const uint8_t valueLength = data[at++];
        const size_t n = valueLength == 0xFF ? 0 : std::min<size_t>(valueLength, size - at);
        const Bytes value(data + at, data + at + n);
        at += n;
        if (path[0] == 0) continue;  // the root itself
        if (valueLength == 0xFF)
            PutKey(Join(path, {0}));
        else
            Put(path, value);
    }
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {
        {0, 2, 1, 2, 3, 'x', 'y', 'z'},                      // layout 2 a plain value
        {1, 2, 1, 3, 3, 'b', 'a', 'd'},                      // layout 1's K3 a value
        {0xFF, 7, 1, 2, 3, 4, 5, 6, 7},                      // a list cut short
        {9, 2, 0x13, 0x89, 1, 'F', 3, 4, 0, 0, 0, 9, 1, 9},  // a font past 5000; an order entry
        {10, 1, 2, 0xFF, 11, 1, 1, 2, 0, 1, 12, 1, 1, 0},    // objects without entries
        {7, 2, 0, 2, 1, 36, 8, 2, 0, 2, 1, 5, 14, 1, 9, 1, 'N'},
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartRecordsLayerForFuzz();
    const char name[] = "R.QZ3";
    spec.bytes[0] = uint8_t(std::strlen(name));
    std::memcpy(spec.bytes + 1, name, spec.bytes[0]);
    SetFileSpecKind(&spec, kFileSpecLocal);
    SetFileSpecFolder(&spec, "C:\\");
    NewSlot(&run.libraryUses);
    NewSlot(&run.libraryItems);
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BuildFile();
    Damage(data, size);
    const uint8_t lib[] = {4, 3, 'L', 'i', 'b'};
    SlotCreateLevel(file, lib, run.libraryUses);
    SlotOpenLevel(file, Path({31, 5}).data(), run.libraryItems);
    const uint8_t picture[] = {2, 1, 1};
    CountLibraryUse(run, picture, 0);
    run.aborted = false;
    RebuildLayouts(run);
    RebuildScripts(run);
    CheckFontTable(run);
    for (const ObjectStoreRepair& store : kObjectStoreRepairs) RebuildObjectKind(run, store);
    if (!SlotVerify(file)) {
        std::fprintf(stderr, "the repaired file no longer checks sound\n");
        std::abort();
    }
    return 0;
}
