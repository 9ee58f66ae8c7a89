// The order of the repair steps of Recover: one row per step, run in this
// order while the user has not cancelled. Progress texts belong to the steps.
#include "app/recover/recover_repairs.h"
#include "app/recover/recovery.h"

namespace {

constexpr RecoverOrderEntry kRecoverOrder[] = {
    {"file status and settings", RepairFileStatus},
    {"records and global values", RebuildRecords},
    {"layouts", RebuildLayouts},
    {"fields, then the field-name index", RebuildFields},
    {"scripts (only when K17 exists)", RebuildScripts},
    {"font table", CheckFontTable},
    {"named objects of K31 (pictures and container data), with the use check",
     [](RecoveryRun& run) { RebuildObjectKind(run, kObjectStoreRepairs[0]); }},
    {"named objects of K251 (relationships)",
     [](RecoveryRun& run) { RebuildObjectKind(run, kObjectStoreRepairs[1]); }},
    {"named objects of K32 (file references)",
     [](RecoveryRun& run) { RebuildObjectKind(run, kObjectStoreRepairs[2]); }},
    {"named objects of K33 (value lists)",
     [](RecoveryRun& run) { RebuildObjectKind(run, kObjectStoreRepairs[3]); }},
    {"index level; records re-indexed when a field is indexed", RebuildIndexLevel},
};

}  // namespace

const RecoverOrderEntry* RecoverOrder(size_t* count) {
    *count = std::size(kRecoverOrder);
    return kRecoverOrder;
}
