// A hosted file with fields and records for the tests of instances, related
// sets, walks and value reads: records are stored as the record layer keeps
// them (5/R in the first slot, 13/R in the fifth) and indexed.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/records/field_refs.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/sort_orders.h"
#include "app/records/value_accessors.h"
#include "app/slots/find_buffers.h"
#include "app/slots/scan_slots.h"
#include "app/support/memory_calls.h"
#include "engine/field_defs.h"
#include "engine/indexes.h"
#include "engine/key_path.h"
#include "field_file_support.h"
#include "loopback_support.h"

namespace recordsettest {

using Key = std::vector<uint8_t>;

inline Key RecordKey(uint32_t r) {
    const KeyPath p({KeySegment::Serial(r)});
    return Key(p.data(), p.data() + p.data()[0] + 1);
}
inline Key FieldKey(uint8_t id) {
    return {2, 1, id};
}
// Paths joined into one.
inline Key Join(std::initializer_list<Key> parts) {
    Key path{0};
    for (const Key& p : parts) {
        path.insert(path.end(), p.begin() + 1, p.end());
        path[0] = uint8_t(path[0] + p[0]);
    }
    return path;
}
inline Key Current(const RelationInstance* r) {
    return Key(r->recordKey.begin(), r->recordKey.begin() + r->recordKey[0] + 1);
}

// One-component key path of a text.
inline Key TextKey(const std::string& s) {
    Key k{uint8_t(s.size() + 1), uint8_t(s.size())};
    k.insert(k.end(), s.begin(), s.end());
    return k;
}
// The group of a sorted order that holds its i-th record (from 0).
inline Key OrderGroup(size_t i) {
    char group[16];
    std::snprintf(group, sizeof group, "g%04zu", i);
    return TextKey(group);
}
// The node of the document's sorted order (K8 of its fifth slot).
inline Key OrderNode() {
    return Join({FieldKey(8), TextKey("A")});
}
// The document's sorted order: one node whose groups each hold one of the
// records, in the order given.
inline void PutSortedOrder(DocumentRecord* d, const std::vector<uint32_t>& records) {
    slots::Slot node = slots::kNoSlot, leaf = slots::kNoSlot;
    NewSlot(&node);
    NewSlot(&leaf);
    SlotCreateLevel(d->writableFile, OrderNode().data(), node);
    for (size_t i = 0; i < records.size(); ++i) {
        SlotCreateLevel(node, OrderGroup(i).data(), leaf);
        SlotPutKey(leaf, RecordKey(records[i]).data());
    }
    SlotFreeId(node);
    SlotFreeId(leaf);
}
// The record keys of the document's sorted order, walked from its first.
inline std::vector<Key> SortedOrder(DocumentRecord* d) {
    std::vector<Key> keys;
    int16_t scan = kNoScan;
    AllocScanSlot(&scan);
    uint8_t key[kReturnedKeyRoom + 1] = {};
    int16_t depth = 0;
    for (bool more = OpenScanFirst(d->writableFile, FieldKey(8).data(), scan, key); more;
         more = ScanNextKey(scan, 0, &depth, key))
        keys.emplace_back(key, key + 1 + key[0]);
    FreeScanSlot(scan);
    return keys;
}

// The relationship's stored sort order (its "SORT" flavour): one entry.
inline void PutRelationshipSortEntry(DocumentRecord* d, uint8_t relation,
                                     const std::array<uint8_t, kSortEntryBytes>& entry) {
    Handle h = NewHandle(kSortEntryBytes);
    std::copy(entry.begin(), entry.end(), reinterpret_cast<uint8_t*>(*h));
    FlavorList list;
    ClearFlavorList(&list);
    AddScrapFlavor(&list, FourChars("SORT"), reinterpret_cast<uintptr_t>(h), kFlavorHandle);
    PrepareFlavorList(&list);
    WriteObject(d->databaseFile, objects::kRelationship, FieldKey(relation).data(), &list);
    DisposeHandle(h);
}

class RecordSetTest : public loopbacktest::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        InitRelationTables();
    }

    DocumentRecord* File(const std::string& name) {
        DocumentRecord* d = HostFile(name);
        EXPECT_NE(d, nullptr);
        if (d) fieldtest::PutFormatRecord(d->writableFile);
        return d;
    }

    static void Define(DocumentRecord* d, uint8_t id, uint8_t fieldClass, uint8_t type,
                       bool indexed = false, uint16_t options1 = 0, uint16_t options2 = 0) {
        FieldDefSummary s{};
        s.fieldClass = fieldClass;
        s.type = type;
        s.access = 1;
        s.indexFlags = indexed ? kFieldIndexed : 0;
        s.options1 = options1;
        s.options2 = options2;
        FD_PutFieldDefinition(SlotEntry(d->writableFile).handle, FieldKey(id).data(), &s);
    }

    // A data field that never gets an index, not even on demand.
    static void DefineNeverIndexed(DocumentRecord* d, uint8_t id, uint8_t type) {
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = type;
        s.access = 1;
        s.indexFlags = kFieldNoIndexOnDemand;
        FD_PutFieldDefinition(SlotEntry(d->writableFile).handle, FieldKey(id).data(), &s);
    }

    // Record r with its values (field id to text), listed and indexed.
    static void AddRecord(DocumentRecord* d, uint32_t r,
                          const std::map<uint8_t, std::string>& values) {
        const Key key = RecordKey(r);
        for (const auto& [field, text] : values) {
            const Key path = Join({FieldKey(5), key, FieldKey(field)});
            uint8_t value[256];
            value[0] = uint8_t(text.size());
            std::memcpy(value + 1, text.data(), text.size());
            SlotPut(d->workingFile, path.data(), value);
        }
        const Key listed = Join({FieldKey(13), key});
        SlotPutKey(d->writableFile, listed.data());
        ++d->recordCount;
        LocalInvert(SlotEntry(d->workingFile).handle, key.data(), nullptr,
                    FindContext(ScanContext::kOwn));
    }

    // A relationship of the file to itself: field `here` to field `there`.
    static void Relate(DocumentRecord* d, uint8_t id, uint8_t here, uint8_t there,
                       uint16_t options = 0) {
        RelationshipRecord record;
        const uint8_t none[] = {0};
        FillRelationRecord(&record, FieldKey(here).data(), none, FieldKey(there).data(), nullptr,
                           options, true);
        SetRelationshipEntry(d, FieldKey(id).data(), record);
    }

    static FieldRefRecord Ref(DocumentRecord* d, uint8_t field, uint8_t relation = 0,
                              int16_t repetition = 1) {
        FieldRefRecord ref;
        const Key rel = relation ? FieldKey(relation) : Key{0};
        Key f = FieldKey(field);
        if (repetition > 1) {
            f.resize(256);
            AppendRepetitionSuffix(f.data(), uint16_t(repetition));
        }
        ResolveFieldRefByParts(d, rel.data(), f.data(), &ref);
        return ref;
    }
};

}  // namespace recordsettest
