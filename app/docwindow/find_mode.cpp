// The find requests of a window and the set its current instance works on.
#include "app/docwindow/find_mode.h"

#include "app/docwindow/record_commits.h"
#include "app/records/record_creation.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/slots/work_slot.h"

// Chooses which instance currentInstance points at, going by windowMode, so the mode has to be set
// first. Only Find mode also counts the requests and closes the row instance.
void SelectModeRecordSet(DocumentRecord* d) {
    if (d->windowMode != kModeFind) {
        d->currentInstance = d->mainInstance;
        return;
    }
    d->currentInstance = d->requestInstance;
    d->requestWarningArmed = 1;
    CountFindRequests(d, 1);
    CloseRelationInstance(&d->rowInstance);
}

// Does nothing unless windowMode is still kModeFind, so it has to run before the mode is changed.
void LeaveFindState(DocumentRecord* d) {
    if (d->windowMode != kModeFind) return;
    CountFindRequests(d, 1);
    CloseRelationInstance(&d->rowInstance);
}

void CountFindRequests(DocumentRecord* d, uint8_t create) {
    RelationInstance* requests = d->requestInstance;
    if (!requests) return;
    // An open edit is committed before the walk, which reads the file and not the instance.
    if (RecordIsBeingEdited(requests)) CommitRecord(1, 1, 1, requests);
    d->requestCount = 0;
    d->requestsHaveCriteria = 0;
    {
        WorkSlot walk, request;
        if (SlotFindLevel(d->writableFile, kFindRequestsPath.data(), walk.slot)) {
            uint8_t key[256] = {};
            while (SlotNextKey(walk.slot, key)) {
                ++d->requestCount;
                // After the first request that holds a key, the rest are only counted: with three
                // requests and the first key in the second, the count is 3 and the third is not
                // opened.
                if (d->requestsHaveCriteria) continue;
                uint8_t inner[256] = {};
                d->requestsHaveCriteria =
                    SlotFindLevel(walk.slot, key, request.slot) && SlotNextKey(request.slot, inner);
            }
        }
    }
    if (d->requestCount == 0) {
        if (create && CreateRecord(&d->requestInstance, 0, 1) == 0) d->requestCount = 1;
        return;
    }
    GotoRelatedRecord(requests, 0);
    GotoRelatedRecord(requests, 1);
}
