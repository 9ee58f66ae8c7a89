// The recalculation of the fields that read today's date, once a day.
#include <array>

#include "app/calc/dependent_refresh.h"
#include "app/files/today_marks.h"
#include "app/records/record_edits.h"
#include "app/records/record_loops.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/host_call.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"

namespace {

constexpr int16_t kTodayProgressDialog = 522;
constexpr uint8_t kTodayRequest = 41;

int16_t RecalcTodayRoutine(RelationInstance* r, void*) {
    return RecalcTodayForRecord(r);
}

}  // namespace

int16_t RecalcTodayForRecord(RelationInstance* r) {
    if (const int16_t error = BeginRecordEdit(r, 0); error != 0) return error;
    const KeyPath today{catalog::dependencies::kToday};
    RecalcDependents(r, today.data(), 0, 1, 0, 0);
    EndRecordEdit(r);
    return 0;
}

void RecalcTodayAllRecords(DocumentRecord* d) {
    const KeyPath all{catalog::top::kAllRecords};
    int32_t failed = 0;
    (void)RunRecordLoop(d, all.data(), nullptr, kTodayProgressDialog, kLoopKeyOrder | kLoopNoRecalc,
                        RecalcTodayRoutine, nullptr, &failed);
}

void CheckTodayChanged(DocumentRecord* d) {
    if (AdvanceTodayMark(d)) RecalcTodayAllRecords(d);
}

void AskHostTodayChanged(DocumentRecord* d) {
    std::array<uint8_t, hostcall::kTransferBufferSize> request{};
    uint16_t length = 4;
    HostCall(request, d->workingFile, kTodayRequest, &length);
    if (length == 1 && request[0] != 0) RecalcTodayAllRecords(d);
}
