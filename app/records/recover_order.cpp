// The order of the repair steps of Recover: one row per step, run in this
// order while the user has not cancelled. Progress texts belong to the steps.
#include "app/records/recovery.h"

namespace {

constexpr RecoverOrderEntry kRecoverOrder[] = {
    {"file status and settings", RepairFileStatus},
    {"records and global values", RebuildRecords},
    {"fields, then the field-name index", RebuildFields},
    {"index level; records re-indexed when a field is indexed", RebuildIndexLevel},
};

}  // namespace

const RecoverOrderEntry* RecoverOrder(size_t* count) {
    *count = std::size(kRecoverOrder);
    return kRecoverOrder;
}
