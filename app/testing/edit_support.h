// Writing and editing records in tests: a file of text, number, container,
// global and calculated fields, values stored and read as strings, the
// revert buffer and the index entries of a field.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "app/exchange/plugin_events.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/named_objects.h"
#include "app/records/record_creation.h"
#include "app/records/record_edits.h"
#include "app/records/relationships.h"
#include "app/support/memory_calls.h"
#include "record_set_support.h"

namespace edittest {

using namespace recordsettest;

constexpr uint8_t kName = 1, kMatch = 2, kNumber = 3, kPicture = 4, kGlobal = 5, kStamp = 6;
constexpr uint8_t kSelf = 9;

inline std::string Text(const uint8_t* t) {
    return std::string(t + 1, t + 1 + t[0]);
}

class EditTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        ClearPluginEventLog();
        d_ = File("E.QZ3");
        DefineFields(d_);
    }

    static void DefineFields(DocumentRecord* d) {
        Define(d, kName, kFieldData, kFieldText, true);
        Define(d, kMatch, kFieldData, kFieldText, true);
        Define(d, kNumber, kFieldData, kFieldNumber, true);
        Define(d, kPicture, kFieldData, kFieldContainer);
        Define(d, kGlobal, kFieldGlobal, kFieldText);
        Define(d, kStamp, kFieldStoredCalc, kFieldText);
    }

    // Records made by hand, numbered up to n: new ones follow them.
    static void SetRecordCounter(DocumentRecord* d, uint32_t n) {
        SlotPut(d->workingFile, FieldKey(0).data(), RecordKey(n).data());
    }

    RelationInstance* Open(DocumentRecord* d, uint32_t r, const Key& level = {2, 1, 13}) {
        RelationInstance* i = nullptr;
        EXPECT_TRUE(OpenRelationInstance(d, RecordKey(r).data(), level.data(), 0, &i));
        return i;
    }

    // A relationship from one file's names to another's match values.
    static void RelateFiles(DocumentRecord* from, uint8_t id, DocumentRecord* to,
                            uint16_t options) {
        RelationshipRecord record;
        const uint8_t none[] = {0};
        FillRelationRecord(&record, FieldKey(kName).data(), none, FieldKey(kMatch).data(), nullptr,
                           options, true);
        SetRelationshipEntry(from, FieldKey(id).data(), record);
        // The entry resolves to the open document.
        DocumentRecord* target = nullptr;
        FindRelationship(from, FieldKey(id).data(), false, &target);
        if (target != to) {
            RelationshipEntry* entries = reinterpret_cast<RelationshipEntry*>(*from->relationships);
            for (int16_t i = 0; i < from->relationshipCount; ++i)
                if (entries[i].key[0] == 2 && entries[i].key[2] == id) {
                    entries[i].target = to;
                    entries[i].state = relations::kResolved;
                }
        }
    }
    // Stores a text (at most 255 bytes) through the text buffer.
    static int16_t Store(RelationInstance* i, FieldRefRecord ref, const std::string& text) {
        uint8_t buffer[256];
        buffer[0] = uint8_t(text.size());
        std::memcpy(buffer + 1, text.data(), text.size());
        FieldValueAccessor a{};
        InitValueAccessor(buffer, nullptr, int32_t(text.size()), &a);
        return StoreFieldValue(i, &ref, &a, 0, nullptr);
    }
    // Any length, through a handle.
    static int16_t StoreLong(RelationInstance* i, FieldRefRecord ref, const std::string& text,
                             Handle runs = nullptr) {
        Handle h = NewHandle(uint32_t(text.size()));
        std::memcpy(*h, text.data(), text.size());
        FieldValueAccessor a{};
        InitValueAccessor(nullptr, h, int32_t(text.size()), &a);
        a.styleRuns = runs;
        const int16_t e = StoreFieldValue(i, &ref, &a, 0, nullptr);
        DisposeValueAccessor(&a);
        DisposeHandle(a.value);
        return e;
    }
    static std::string Read(RelationInstance* i, FieldRefRecord ref) {
        Handle h = NewHandle(0);
        FieldValueAccessor a{};
        InitValueAccessor(nullptr, h, 0, &a);
        GetFieldValue(i, &ref, &a);
        std::string v(*a.value, *a.value + a.length);
        DisposeValueAccessor(&a);
        DisposeHandle(a.value);
        return v;
    }
    // The value of record r as the file itself holds it (first slot).
    static std::string Stored(DocumentRecord* d, uint32_t r, uint8_t field) {
        uint8_t v[256] = {};
        if (!SlotGet(d->workingFile, Join({FieldKey(5), RecordKey(r), FieldKey(field)}).data(), v))
            return "<none>";
        return Text(v);
    }
    // The revert buffer's entry of the field of record r.
    static std::string Saved(DocumentRecord* d, const Key& record, uint8_t field) {
        uint8_t v[256] = {};
        const Key path = Join({FieldKey(2), FieldKey(3), record, FieldKey(field)});
        if (!SlotGet(d->scratchFile, path.data(), v)) return "<none>";
        return Text(v);
    }
    // The (word, record) entries of a field's index.
    static std::set<std::pair<std::string, Key>> IndexEntries(DocumentRecord* d, uint8_t field) {
        std::set<std::pair<std::string, Key>> entries;
        slots::Slot words = slots::kNoSlot, records = slots::kNoSlot;
        NewSlot(&words);
        NewSlot(&records);
        if (SlotFindLevel(d->workingFile, Join({FieldKey(1), FieldKey(field)}).data(), words)) {
            uint8_t word[kReturnedKeyRoom + 1] = {};
            while (SlotNextKey(words, word)) {
                if (!SlotFindLevel(words, word, records)) continue;
                uint8_t r[kReturnedKeyRoom + 1] = {};
                while (SlotNextKey(records, r))
                    entries.insert(
                        {std::string(word + 2, word + 2 + word[1]), Key(r, r + r[0] + 1)});
            }
        }
        SlotFreeId(words);
        SlotFreeId(records);
        return entries;
    }
    static std::vector<int16_t> Events() {
        std::vector<int16_t> events;
        for (const PluginEvent& e : PluginEventLog()) events.push_back(e.event);
        return events;
    }

    DocumentRecord* d_ = nullptr;
};

// A container object of one flavour holding the text.
inline FlavorList Picture(const std::string& data) {
    FlavorList list;
    ClearFlavorList(&list);
    Handle h = NewHandle(uint32_t(data.size()));
    std::memcpy(*h, data.data(), data.size());
    AddScrapFlavor(&list, FourChars("PICT"), reinterpret_cast<uintptr_t>(h), kFlavorHandle);
    return list;
}

inline uint32_t Uses(DocumentRecord* d, const uint8_t* name) {
    FlavorList entry;
    return ReadObjectEntry(d, objects::kContainer, name, &entry) ? entry.useCount : 0;
}

inline std::vector<uint8_t> ObjectKey(RelationInstance* i, FieldRefRecord ref);

// A new object holding the data stored into the container field: its name.
inline std::vector<uint8_t> StorePicture(RelationInstance* i, FieldRefRecord ref,
                                         const std::string& data) {
    FlavorList scrap = Picture(data);
    EXPECT_EQ(StoreContainerObject(i, &ref, &scrap), 0);
    DisposeFlavorList(&scrap);
    return ObjectKey(i, ref);
}

inline std::vector<uint8_t> ObjectKey(RelationInstance* i, FieldRefRecord ref) {
    uint8_t key[256] = {};
    DocumentRecord* d = nullptr;
    GetContainerReference(i, &ref, &d, key);
    return std::vector<uint8_t>(key, key + key[0] + 1);
}

inline size_t EntriesOf(const std::set<std::pair<std::string, Key>>& entries, const Key& record) {
    size_t n = 0;
    for (const auto& e : entries) n += e.second == record ? 1 : 0;
    return n;
}

// The modes of the locks the host records on the path: for the guests
// only, or for its own user too.
inline std::vector<uint8_t> GuestLockModes(DocumentRecord* host, const Key& path,
                                           bool ownToo = false) {
    std::vector<uint8_t> modes;
    for (HostParticipantRecord* link : host->guestSlots)
        if (link && (ownToo || link->connection != 0))
            for (const HostLockEntry& e : link->locks)
                if (e.path[0] != 0 && Key(e.path.begin(), e.path.begin() + e.path[0] + 1) == path)
                    modes.push_back(e.mode);
    return modes;
}

}  // namespace edittest
