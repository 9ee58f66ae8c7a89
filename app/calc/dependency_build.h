// The steps of a dependency build and the state they share (the build
// context). A build owns the dependency level of the file (slot A) and its
// index in the scratch file (slot B, catalogue key 254) until it ends.
//
// In B's level:
//   list key + field key   the entry number of the field in that list
//   {2,1,254} + list key   the lists already closed
//   {2,1,250} + field key  calculations found unstorable
//   {2,1,253} + field key  the found-set dependents, written to A last
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/calc/field_dependencies.h"
#include "app/calc/formula_code.h"
#include "app/files/documents.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"

namespace dependency_keys {
inline constexpr KeyPath kLevel{catalog::top::kDependencies};
inline constexpr KeyPath kNewRecordList{catalog::dependencies::kWholeRecord};
inline constexpr KeyPath kRecalcList{catalog::dependencies::kAnyChange};
inline constexpr KeyPath kRelatedIndex{catalog::dependencies::kRelatedIndex};
inline constexpr KeyPath kModificationList{catalog::dependencies::kModStamps};
inline constexpr KeyPath kTodayList{catalog::dependencies::kToday};
inline constexpr KeyPath kSingleValueSet{catalog::dependencies::kSingleValueSet};
inline constexpr KeyPath kMasterList{catalog::dependencies::kMaster};
inline constexpr KeyPath kFoundSetDependents{std::array<uint8_t, 2>{0xFF, 0x00}};
inline constexpr KeyPath kCommitChecks{catalog::top::kRecordChecks};
// In the scratch file.
inline constexpr KeyPath kBuildIndex{catalog::scratch::kDependencyBuild};
inline constexpr KeyPath kWorkLevel{std::array<uint8_t, 3>{'E', 'x', 'p'}};
// In the build index's level.
inline constexpr KeyPath kClosedSet{catalog::dependency_build::kClosed};
inline constexpr KeyPath kUnstorableSet{catalog::dependency_build::kUnstorable};
inline constexpr KeyPath kFoundSetCollected{catalog::dependency_build::kFoundSetCollected};
}  // namespace dependency_keys

// A key of at most 63 bytes, length-prefixed.
using DepKey = std::array<uint8_t, 64>;
DepKey ToKey(const uint8_t* key);
// Two paths joined (empty when too long).
KeyPath JoinKeys(const uint8_t* a, const uint8_t* b);
// The first data byte of a one-component key (0 for an empty key).
inline uint8_t FirstKeyByte(const uint8_t* key) {
    return key[0] >= 2 ? key[2] : 0;
}

struct DependencyBuild {
    explicit DependencyBuild(DocumentRecord* document);
    ~DependencyBuild();
    DependencyBuild(const DependencyBuild&) = delete;
    DependencyBuild& operator=(const DependencyBuild&) = delete;

    DocumentRecord* document;
    ProgressRef progress = nullptr;
    int32_t progressCount = 0;
    WorkSlot level;  // A: the dependency level
    WorkSlot index;  // B: the build index
    WorkSlot list;   // the list last appended to
    WorkSlot work;   // the work level while a list closes
    DepKey lastList{};
    uint16_t lastNumber = 0;
    // Entries put since the build began (the closing budget scales with them).
    int32_t appended = 0;
    int32_t budget = 0;

    void Tick();
};

// A new dependency level and build index (both emptied first).
void BeginDependencyBuild(DependencyBuild* build);

// Appends (mode, key) to the list (created when missing); a field already
// listed moves to the end with the merged mode, a relationship entry
// replaces its old one. The mode the entry got.
uint8_t AddDependent(DependencyBuild* build, const uint8_t* list, const uint8_t* key, uint8_t mode);
// Entries of a list under a positioned dependency-level slot.
std::vector<DependencyEntry> ListEntries(slots::Slot level, const uint8_t* list);
// The value of an entry: {length, mode, key with its length byte}.
void EntryValue(uint8_t mode, const uint8_t* key, uint8_t* value);

// The direct lists: without onlyField every definition; onlyField's own
// references are replaced by an entry in intoList. full adds lookups,
// auto-enter entries and (without intoList) the commit checks.
void BuildDirectDependencies(DependencyBuild* build, const uint8_t* onlyField,
                             const uint8_t* intoList, bool full);
// Closes the list: false on a circular definition or when the budget runs out.
bool ExpandDependencyList(DependencyBuild* build, const uint8_t* list);
// The single-value set and the master list's modes, then FixWholeFieldModes.
void ClassifyMasterList(DependencyBuild* build);
void FixWholeFieldModes(DependencyBuild* build);
void ResetUnstoredIndexes(DependencyBuild* build);
void BuildRelatedReferenceIndex(DependencyBuild* build);

// Walks a calculation's code: calls visit(opcode, reference) for every
// instruction (reference: the operand of 7 and 8, length byte first, else
// null); stops at an instruction that runs past the end.
template <typename Visit>
void WalkFormula(std::span<const uint8_t> code, Visit visit) {
    for (size_t at = 0; at < code.size();) {
        const size_t length = InstructionLength(code, at);
        if (length == 0) return;
        const uint8_t op = code[at];
        visit(op, op == kOpField || op == kOpFieldAlone ? &code[at + 1] : nullptr);
        at += length;
    }
}
// A field's compiled code (kind 6) or auto-enter code.
std::vector<uint8_t> FieldCode(DocumentRecord* document, const uint8_t* field, uint8_t kind);
uint8_t FieldClass(DocumentRecord* document, const uint8_t* field);
