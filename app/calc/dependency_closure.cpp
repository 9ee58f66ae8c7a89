// Closing the lists, classifying the master list, the related reference
// index and the full rebuild.
#include <algorithm>
#include <cstring>

#include "app/records/field_catalog.h"
#include "app/records/field_records.h"
#include "app/slots/slots.h"
#include "app/support/progress.h"
#include "calc/dependency_build.h"

using slots::Slot;
namespace keys = dependency_keys;

namespace {

// Without this floor a file with few entries would get so small a budget that a legitimate chain
// could exhaust it.
constexpr int32_t kLeastBudget = 10000;
constexpr int16_t kRebuildDialog = 292;
constexpr KeyPath kSummaryFieldList{catalog::top::kFields, catalog::fields::kCategories,
                                    catalog::field_category::kSummary};
// Field keys lie below these first bytes; the special lists above.
constexpr uint8_t kFirstSpecialByte = 250;
constexpr uint8_t kFirstSetByte = 254;

// Zero stops nothing, as the steps count from 1. The value stays in force for later rebuilds until
// it is set again.
int g_stopAfterStep = 0;

bool InBuildSet(DependencyBuild* b, const uint8_t* set, const uint8_t* key) {
    return SlotKeyExists(b->index.slot, JoinKeys(set, key).data());
}
void PutInBuildSet(DependencyBuild* b, const uint8_t* set, const uint8_t* key) {
    SlotPutKey(b->index.slot, JoinKeys(set, key).data());
}

// The keys of a level under parent in order, from after `after` (none: the first) up to
// the first whose first data byte is `stop` or more.
std::vector<DepKey> LevelKeys(Slot parent, const uint8_t* level, const uint8_t* after,
                              uint8_t stop) {
    // The keys are copied out first, so callers may add, delete or rewrite entries under the level
    // while they loop over the result. A missing level gives no keys.
    std::vector<DepKey> out;
    WorkSlot s;
    if (!SlotFindLevel(parent, level, s.slot)) return out;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    if (after) {
        std::memcpy(key, after, 1u + after[0]);
        // Only the position matters here, so the key in after need not exist. It is not part of
        // the result itself.
        SlotKeyExists(s.slot, key);
    }
    while (SlotNextKey(s.slot, key) && FirstKeyByte(key) < stop) out.push_back(ToKey(key));
    return out;
}

// The work level's first field and its mode; false when it is empty.
bool FirstWorkField(Slot work, uint8_t* key, uint8_t* mode) {
    // The walk restarts at the root on each call because the level changes between calls. Fields
    // therefore come out in key order, not in the order they were found.
    SlotCheckRootKey(work);
    uint8_t value[256] = {};
    if (!SlotNext(work, key, value)) return false;
    *mode = value[0] >= 1 ? value[1] : 0;
    return true;
}

// The field is the key, so one that already waits is not queued twice; it just gets the newer
// mode.
void PutWorkField(Slot work, const uint8_t* key, uint8_t mode) {
    const uint8_t value[] = {1, mode};
    SlotPut(work, key, value);
}

// Takes over D's entries into the closing list L; D's unvisited dependents
// go to the work level. Whether D was closed already.
bool TakeOverList(DependencyBuild* b, const uint8_t* list, const uint8_t* field, uint8_t mode) {
    // A closed list already names its indirect dependents, so copying its entries is enough and
    // nothing is queued. Entries of a list still open are queued as well, so that their own
    // dependents are reached in turn.
    const bool closed = InBuildSet(b, keys::kClosedSet.data(), field);
    const bool unstorable = InBuildSet(b, keys::kUnstorableSet.data(), field);
    for (const DependencyEntry& e : ListEntries(b->level.slot, field)) {
        // The mode by which the closing list reaches this field is combined with the mode of the
        // next link. Reached by kEntrySameRepetition, an entry with kEntryWholeField is taken over
        // as kEntryWholeField.
        const uint8_t m = CombineEntryModes(mode, e.mode);
        AddDependent(b, list, e.key.data(), m);
        b->Tick();
        // A relationship entry is carried along in the list but leads to no further list, so it is
        // never queued.
        if (e.mode == kEntryRelationship) continue;
        // A calculation that uses an unstorable one is unstorable too. The mark moves one link at
        // a time, and goes further when the marked field's own list is taken over.
        if (unstorable) {
            const uint8_t c = FieldClass(b->document, e.key.data());
            if (c >= kFieldStoredCalc && c <= kFieldGlobal)
                PutInBuildSet(b, keys::kUnstorableSet.data(), e.key.data());
        }
        if (!closed) PutWorkField(b->work.slot, e.key.data(), m);
    }
    return closed;
}

// The entry keeps its number, so the list order and the numbers in the build index stay valid.
void RewriteEntryMode(Slot list, const DependencyEntry& e, uint8_t mode) {
    uint8_t value[256];
    EntryValue(mode, e.key.data(), value);
    SlotPut(list, NumberedKey(e.number).data(), value);
}

// Every opcode-7 reference names a field of the single-value set.
bool IsSingleValued(DependencyBuild* b, const uint8_t* field) {
    // A calculation without opcode-7 references passes, as does one with no code. The walk cannot
    // be cut short, so after the first failure the remaining instructions are merely skipped.
    bool single = true;
    WalkFormula(FieldCode(b->document, field, kFieldCodeKind),
                [&](uint8_t op, const uint8_t* operand) {
                    if (op != kOpField || !single) return;
                    KeyPath listed(keys::kSingleValueSet);
                    single = operand[0] != 0 && operand[1] != 0 &&
                             SlotKeyExists(b->level.slot, AddCountedKey(listed, operand).data());
                });
    return single;
}

}  // namespace

// Works through a queue of fields: each one taken out adds its dependents to the list, and to the
// queue if its own list is still open. The list is closed when the queue is empty. Progress relies
// on the work level, which is emptied at the start and dropped at the end, so two lists cannot be
// closed at once.
bool ExpandDependencyList(DependencyBuild* b, const uint8_t* list) {
    DocumentRecord* d = b->document;
    SlotDelete(d->scratchFile, keys::kWorkLevel.data());
    SlotCreateLevel(d->scratchFile, keys::kWorkLevel.data(), b->work.slot);
    for (const DependencyEntry& e : ListEntries(b->level.slot, list))
        if (e.mode != kEntryRelationship) PutWorkField(b->work.slot, e.key.data(), e.mode);
    int32_t budget = std::max(kLeastBudget, b->budget);
    bool ok = true;
    uint8_t field[kReturnedKeyRoom + 1] = {};
    uint8_t mode = 0;
    while (ok && FirstWorkField(b->work.slot, field, &mode)) {
        // Reaching the list's own field means a cycle through it. A cycle elsewhere never matches:
        // closing A over A to B, B to C and C to B would queue B and C for ever, and only the
        // budget ends that.
        if (SameKey(field, list) || budget <= 0) {
            ok = false;
            break;
        }
        SlotDelete(b->work.slot, field);
        // A field with no list has no dependents, and costs no budget.
        if (!SlotKeyExists(b->level.slot, field)) continue;
        if (!TakeOverList(b, list, field, mode)) --budget;
    }
    // Marked as closed even after a failure, so later lists copy the entries it has and do not run
    // into the same cycle again.
    PutInBuildSet(b, keys::kClosedSet.data(), list);
    SlotDelete(d->scratchFile, keys::kWorkLevel.data());
    return ok;
}

void ClassifyMasterList(DependencyBuild* b) {
    // The set is emptied and created again before the walk, so that it exists even when no
    // calculation qualifies and holds no answers from an earlier pass.
    SlotDelete(b->level.slot, keys::kSingleValueSet.data());
    {
        WorkSlot set;
        SlotCreateLevel(b->level.slot, keys::kSingleValueSet.data(), set.slot);
    }
    WorkSlot master;
    if (SlotFindLevel(b->level.slot, keys::kMasterList.data(), master.slot)) {
        // The order matters, because IsSingleValued looks in the set while it is being filled. If
        // A has no opcode-7 reference and B refers only to A, B qualifies when A comes first.
        // AddDependent helps by moving a field that is reached again to the end.
        for (const DependencyEntry& e : ListEntries(b->level.slot, keys::kMasterList.data())) {
            const uint8_t c = FieldClass(b->document, e.key.data());
            uint8_t mode = e.mode;
            if (c == kFieldStoredCalc || c == kFieldUnstoredCalc) {
                const bool single = IsSingleValued(b, e.key.data());
                if (single)
                    SlotPutKey(b->level.slot,
                               JoinKeys(keys::kSingleValueSet.data(), e.key.data()).data());
                mode = single ? kEntryWholeField : kEntryAllRepetitions;
            } else if (c == kFieldSummary) {
                mode = kEntrySummary;
            }
            if (mode != e.mode) RewriteEntryMode(master.slot, e, mode);
        }
    }
    FixWholeFieldModes(b);
}

// A mode of kEntryWholeField may stand only on fields of the single-value set; elsewhere it
// becomes kEntryAllRepetitions. The set must therefore be complete before this runs. The related
// index is skipped because it holds nested levels, not numbered entries.
void FixWholeFieldModes(DependencyBuild* b) {
    for (const DepKey& list :
         LevelKeys(b->document->databaseFile, keys::kLevel.data(), nullptr, kFirstSetByte)) {
        if (SameKey(list.data(), keys::kRecalcList.data()) ||
            SameKey(list.data(), keys::kRelatedIndex.data()))
            continue;
        WorkSlot s;
        if (!SlotFindLevel(b->level.slot, list.data(), s.slot)) continue;
        for (const DependencyEntry& e : ListEntries(b->level.slot, list.data()))
            if (e.mode == kEntryWholeField &&
                !SlotKeyExists(b->level.slot,
                               JoinKeys(keys::kSingleValueSet.data(), e.key.data()).data()))
                RewriteEntryMode(s.slot, e, kEntryAllRepetitions);
    }
}

// The marks live in the build index, so this has to run after the lists have spread them and
// before the build ends.
void ResetUnstoredIndexes(DependencyBuild* b) {
    for (const DepKey& field : LevelKeys(b->index.slot, keys::kUnstorableSet.data(), nullptr, 0xFF))
        ResetFieldIndexKey(b->document, field.data());
}

void BuildRelatedReferenceIndex(DependencyBuild* b) {
    namespace ri = catalog::related_index;
    // Each reference is stored twice, under its related field and under kAll, so a reader can ask
    // for one related field or for the whole relationship.
    constexpr KeyPath all{ri::kAll};
    const KeyPath handledSet = KeyPath(keys::kRelatedIndex).Add(ri::kHandled);
    const KeyPath collectedSet = KeyPath(keys::kRelatedIndex).Add(ri::kCollected);
    const Slot a = b->level.slot;
    const auto store = [&](const uint8_t* relation, const uint8_t* related, const uint8_t* field) {
        const uint8_t value[] = {1, FieldClass(b->document, field)};
        for (const uint8_t* under : {related, all.data()}) {
            KeyPath path = JoinKeys(keys::kRelatedIndex.data(), relation);
            path.Add(*KeyPathView::At(under)).Add(*KeyPathView::At(field));
            SlotPut(a, path.data(), value);
        }
    };
    for (const DepKey& relation : LevelKeys(a, keys::kRelatedIndex.data(), nullptr, 253)) {
        const KeyPath r = JoinKeys(keys::kRelatedIndex.data(), relation.data());
        {
            WorkSlot level;
            SlotOpenLevel(a, KeyPath(r).Add(ri::kAll).data(), level.slot);
        }
        for (const DepKey& related : LevelKeys(a, r.data(), nullptr, kFirstSpecialByte)) {
            const KeyPath rg = JoinKeys(r.data(), related.data());
            // The collected set belongs to one related field. Left over from the one before, it
            // would credit this field with dependents it does not have.
            SlotDelete(a, collectedSet.data());
            for (const DepKey& field : LevelKeys(a, rg.data(), nullptr, 0xFF)) {
                if (FieldClass(b->document, field.data()) == kFieldUnstoredCalc &&
                    !SlotKeyExists(a, JoinKeys(handledSet.data(), field.data()).data())) {
                    // An unstored calculation may stand under several related fields. The mark
                    // makes it expand the first time only; afterwards its list is read as it
                    // stands.
                    SlotPutKey(a, JoinKeys(handledSet.data(), field.data()).data());
                    // A failure ends the walk for this related field, but the dependents collected
                    // so far are still stored below.
                    if (!ExpandDependencyList(b, field.data())) break;
                }
                for (const DependencyEntry& e : ListEntries(a, field.data()))
                    if (e.mode != kEntryRelationship)
                        SlotPutKey(a, JoinKeys(collectedSet.data(), e.key.data()).data());
                store(relation.data(), related.data(), field.data());
            }
            for (const DepKey& field : LevelKeys(a, collectedSet.data(), nullptr, 0xFF))
                store(relation.data(), related.data(), field.data());
        }
    }
    // Both helper sets sit inside the related index itself and must not stay there among the
    // relationships.
    SlotDelete(a, handledSet.data());
    SlotDelete(a, collectedSet.data());
}

void RebuildFieldDependencies(DocumentRecord* d) {
    DependencyBuild b(d);
    StartProgress(&b.progress, 1, kRebuildDialog, 0, 0);
    // Leaving early needs only the progress closed here; the destructor of the build clears the
    // scratch levels.
    const auto stop = [&](int step) {
        if (g_stopAfterStep != step) return false;
        EndProgress(&b.progress);
        return true;
    };
    // 1, 2: the direct lists.
    BeginDependencyBuild(&b);
    if (stop(1)) return;
    BuildDirectDependencies(&b, nullptr, nullptr, true);
    b.budget = 4 * b.appended;
    if (stop(2)) return;
    // 3: the summaries start the found-set dependents, collected in scratch.
    for (const DepKey& field : LevelKeys(d->databaseFile, kSummaryFieldList.data(), nullptr, 0xFF))
        PutInBuildSet(&b, keys::kFoundSetCollected.data(), field.data());
    if (stop(3)) return;
    // 4: every field's list; a list that cannot close is reported once.
    bool damaged = false;
    for (const DepKey& list : LevelKeys(d->databaseFile, keys::kLevel.data(),
                                        keys::kNewRecordList.data(), kFirstSpecialByte)) {
        // A failure is noted and the loop goes on, so one cycle does not leave the other fields
        // without lists. Each list closed here can be copied by the later ones without spending
        // budget.
        if (!ExpandDependencyList(&b, list.data())) damaged = true;
        if (FieldClass(d, list.data()) == kFieldSummary)
            for (const DependencyEntry& e : ListEntries(b.level.slot, list.data()))
                if (e.mode != kEntryRelationship)
                    PutInBuildSet(&b, keys::kFoundSetCollected.data(), e.key.data());
        b.Tick();
    }
    if (stop(4)) return;
    // 5: the special lists.
    for (const uint8_t* list : {keys::kNewRecordList.data(), keys::kModificationList.data(),
                                keys::kTodayList.data(), keys::kMasterList.data()})
        if (!ExpandDependencyList(&b, list)) damaged = true;
    if (stop(5)) return;
    // 6: classification, unstored indexes, related references.
    ClassifyMasterList(&b);
    ResetUnstoredIndexes(&b);
    BuildRelatedReferenceIndex(&b);
    if (stop(6)) return;
    // 7: the found-set dependents, last: their presence marks a whole build.
    {
        WorkSlot set;
        // Created even when no field is collected, since RebuildDependenciesAtOpen looks for the
        // level itself and not for its contents.
        SlotCreateLevel(b.level.slot, keys::kFoundSetDependents.data(), set.slot);
        for (const DepKey& field :
             LevelKeys(b.index.slot, keys::kFoundSetCollected.data(), nullptr, 0xFF))
            SlotPutKey(set.slot, field.data());
    }
    EndProgress(&b.progress);
    ReportFileAlert(!damaged, d->databaseFile);
    UpdateDocumentFieldFlags(d);
}

void RebuildDependenciesAtOpen(DocumentRecord* d) {
    // A rebuild writes to the file, so a read-only document or a guest keeps the lists it has.
    if (d->readOnly || SlotEntry(d->workingFile).kind == slots::SlotKind::kGuest) return;
    WorkSlot set;
    // The level is missing after a rebuild that was broken off, and also after CheckDependencies,
    // which recreates the dependency level without it. Both cases lead to a full rebuild here.
    if (SlotFindLevel(d->databaseFile,
                      JoinKeys(keys::kLevel.data(), keys::kFoundSetDependents.data()).data(),
                      set.slot))
        return;
    RebuildFieldDependencies(d);
}

void SetDependencyRebuildStopForTest(int step) {
    g_stopAfterStep = step;
}
